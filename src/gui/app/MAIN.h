#pragma once
#include <QMainWindow>

// The main window: the frame every board window lives in.
class TfMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfMain(QWidget* parent = nullptr);
};
