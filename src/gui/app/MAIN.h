#pragma once
#include <QMainWindow>

class TLinkThread;

// The main window: the frame every board window lives in.
class TfMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfMain(QWidget* parent = nullptr);

    // The main link: the daily clock synchronisation and the mailbox relay go through it. It
    // lives as long as the main window.
    TLinkThread* MainLink() const { return m_mainLink; }
    // The board link shared by all board windows: made by the first one that asks, kept to the end.
    TLinkThread& BoardLink();

private:
    TLinkThread* m_mainLink;
    TLinkThread* m_boardLink = nullptr;
};
