#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// A message window that closes itself after a given time.
class TimedMessage : public QDialog {
    Q_OBJECT
public:
    explicit TimedMessage(QWidget* parent = nullptr);
    // kind: 0 warning, 1 error, 2 information icon; any other keeps the image.
    void ShowTimed(const QString& title, int kind, int intervalMs, const QString& text);

    static TimedMessage* Instance();
    // Tests see the messages instead of a window.
    static void
    SetHandlerForTests(std::function<void(const QString& title, int kind, int ms, const QString& text)> h);

    QTimer* Timer1;

private:
    QLabel* Image1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
};
