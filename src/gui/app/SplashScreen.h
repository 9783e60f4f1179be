#pragma once
#include <QWidget>

// The start-up window: borderless, centred, the name drawn twice as a shadow.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
