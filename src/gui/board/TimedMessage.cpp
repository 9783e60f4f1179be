/*
 * One shared modal dialog shows a titled message with an icon and closes itself through accept
 * when its timer runs out or OK is pressed. ShowTimed fills the dialog and starts the timer for
 * the given interval. When a handler has been set for tests, ShowTimed passes the message to it
 * and touches no widget.
 */
#include "gui/board/TimedMessage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A function-local static, so the handler exists before its first use from any translation unit.
std::function<void(const QString&, int, int, const QString&)>& handler() {
    static std::function<void(const QString&, int, int, const QString&)> h;
    return h;
}
} // namespace

TimedMessage::TimedMessage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TimedDlg"));
    setFixedSize(292, 128);
    setModal(true);
    auto* l = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(64, 64);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setBackgroundRole(QPalette::Button);
    row->addWidget(Image1);
    row->addWidget(Memo1, 1);
    l->addLayout(row);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    l->addWidget(Button1, 0, Qt::AlignHCenter);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Only a default: ShowTimed restarts the timer with its own interval.
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // Stopped first so the dialog is accepted once per showing.
        Timer1->stop();
        accept();
    });
}

TimedMessage* TimedMessage::Instance() {
    // Made on the first call; every later call returns the same dialog.
    static TimedMessage* dlg = new TimedMessage;
    return dlg;
}

void TimedMessage::SetHandlerForTests(std::function<void(const QString&, int, int, const QString&)> h) {
    handler() = std::move(h);
}

void TimedMessage::ShowTimed(const QString& title, int kind, int intervalMs, const QString& text) {
    // With a handler set, no window is shown and title, icon and text stay as they were.
    if (handler()) {
        handler()(title, kind, intervalMs, text);
        return;
    }
    setWindowTitle(title);
    static const QStyle::StandardPixmap icons[] = {
        QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxInformation};
    // A kind outside 0..2 leaves the previous icon in place.
    if (kind >= 0 && kind <= 2) Image1->setPixmap(style()->standardIcon(icons[kind]).pixmap(48, 48));
    Memo1->setPlainText(text);
    // A second ShowTimed while the dialog is open restarts the countdown with the new interval.
    Timer1->start(intervalMs);
    // Modal to the windows behind it, without a nested event loop: timers and sends go on.
    show();
    raise();
}
