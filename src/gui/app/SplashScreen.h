#pragma once
#include <QWidget>

// The start-up window: borderless, centred, the name drawn twice as a shadow.
class TfSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfSplash(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
