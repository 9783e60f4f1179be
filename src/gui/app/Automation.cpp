/*
 * Runs the application from a list of scripted steps, one at a time, printing each step and every
 * error to stdout and exiting with code 0, or 1 if any error was counted. Steps read "board:name".
 * "set:field=value" queues a value for the next dialog, and "device:mac" selects a device.
 * "board:field=value" types into a field, and "board:command" triggers an action or clicks a
 * button; an empty board means the main window. Each step schedules the next through a zero-delay
 * timer once it is over: at once, when the SendRunner finishes, or when the search or assignment
 * signal arrives. A watchdog ends a hung run, and a 100 ms poll fills and accepts any modal dialog
 * a command opens.
 */
#include "gui/app/Automation.h"

#include "core/net/NetworkModule.h"
#include "gui/app/BoardHost.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/SendRunner.h"
#include "gui/board/BoardWindow.h"
#include "gui/board/TimedMessage.h"
#include "gui/net/DeviceLists.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// Puts a value into a field as typing or ticking would; false when the field is of no known kind.
bool setValue(QWidget* w, const QString& value) {
    // The casts are tried in this order. A spin box takes value.toInt(), so non-numeric text gives
    // 0, and any button is ticked only by exactly "1". A null widget matches none of the casts and
    // yields false.
    if (auto* e = qobject_cast<QTextEdit*>(w))
        e->setPlainText(value);
    else if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(value.toInt());
    else if (auto* l = qobject_cast<QLineEdit*>(w))
        l->setText(value);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentText(value);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setChecked(value == "1"_L1);
    else
        return false;
    return true;
}
} // namespace

Automation::Automation(BoardHost& main, const QStringList& steps)
    : QObject(main.HostWindow()), m_main(main), m_steps(steps) {
    // A step that never ends (a send or search that never reports back) stops the run.
    m_watchdog = new QTimer(this);
    // next() restarts it for each step, so the 180000 ms count from the start of the current step.
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(180000);
    connect(m_watchdog, &QTimer::timeout, this, [this] {
        // m_index has already moved past the running step, hence m_index - 1.
        report(u"error: step %1 did not end"_s.arg(m_steps.value(m_index - 1)));
        QCoreApplication::exit(1);
    });
    m_filler = new QTimer(this);
    connect(m_filler, &QTimer::timeout, this, [this] {
        // The poll stops itself once a modal widget appears, so each start fills at most one
        // dialog.
        if (QApplication::activeModalWidget()) {
            m_filler->stop();
            fillDialog();
        }
    });
}

void Automation::report(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void Automation::Start() {
    // Error dialogs and timed messages are reported instead of shown, each one counting as an
    // error, so no message box blocks the run.
    ErrorDisplay::SetHandlerForTests([this](const QString& m) {
        ++m_errors;
        report(u"error: "_s + m);
    });
    TimedMessage::SetHandlerForTests([this](const QString&, int, int, const QString& text) {
        ++m_errors;
        report(u"error: "_s + text);
    });
    // The first step runs only once the event loop turns.
    QTimer::singleShot(0, this, [this] { next(); });
}

void Automation::next() {
    // A dialog watch left over from the previous step ends here.
    m_filler->stop();
    m_watchdog->start();
    if (m_index == m_steps.size()) {
        m_watchdog->stop();
        report(u"done: %1 steps, %2 errors"_s.arg(m_steps.size()).arg(m_errors));
        QCoreApplication::exit(m_errors == 0 ? 0 : 1);
        return;
    }
    const QString step = m_steps[m_index++];
    // The board is the text before the first colon and the name is everything after it; a step
    // with no colon gets an empty name.
    const QString board = step.section(u':', 0, 0), name = step.section(u':', 1);
    // Deferring to the event loop lets the current step's calls unwind before the next step
    // begins.
    auto later = [this] { QTimer::singleShot(0, this, [this] { next(); }); };
    report(u"step: "_s + step);

    if (board == "set"_L1) {
        // The split is at the first '=', so the value may itself contain '='.
        m_fields << std::pair{name.section(u'=', 0, 0), name.section(u'=', 1)};
        later();
        return;
    }
    if (board == "device"_L1) {
        if (!selectDevice(name)) {
            ++m_errors;
            report(u"error: no device "_s + name);
        }
        later();
        return;
    }

    BoardWindow* window = nullptr;
    if (!board.isEmpty()) {
        // Windows match by the base name of their record's Nombre; when several match, the last
        // one stays active and is used.
        for (QMdiSubWindow* sub : m_main.mdiArea()->subWindowList()) {
            auto* w = qobject_cast<BoardWindow*>(sub->widget());
            if (w && QFileInfo(w->Config.Nombre).completeBaseName() == board) {
                m_main.mdiArea()->setActiveSubWindow(sub);
                window = w;
            }
        }
        if (!window) {
            ++m_errors;
            report(u"error: no board window "_s + board);
            later();
            return;
        }
    }

    // If the runner is idle, the script moves on at once; otherwise it waits for a single finished
    // signal, through a connection that removes itself.
    auto waitForSend = [this, later] {
        SendRunner* runner = m_main.Runner();
        if (!runner->Busy()) {
            later();
            return;
        }
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(runner, &SendRunner::finished, this, [conn, later] {
            QObject::disconnect(*conn);
            later();
        });
    };

    if (name.contains(u'=')) {
        // A value typed into a field of the window, as an operator would; a field whose change
        // sends (the LED brightness) sends now.
        const QString field = name.section(u'=', 0, 0), value = name.section(u'=', 1);
        // With no board, the field is looked up in the host window.
        QWidget* root = window ? static_cast<QWidget*>(window) : m_main.HostWindow();
        if (!setValue(root->findChild<QWidget*>(field), value)) {
            ++m_errors;
            report(u"error: no field "_s + field);
        }
        // Setting a value may start a send, so the step waits for the runner.
        waitForSend();
        return;
    }

    if (name == "actFindLeds"_L1) {
        // The search ends with the registry filled: it is listed for the caller.
        NetworkModule* net = m_main.NetConfig();
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(net, &NetworkModule::searchFinished, this, [this, net, conn, later] {
            disconnect(*conn);
            for (const NetworkDevice& e : net->Equipos)
                report(u"device: %1 %2 %3"_s.arg(e.Mac, e.Ip, e.Tipo));
            later();
        });
    }
    // Actions are looked up in the host window and buttons only in the board window; an action is
    // preferred when both exist.
    QAction* action = m_main.HostWindow()->findChild<QAction*>(name);
    QAbstractButton* button = window ? window->findChild<QAbstractButton*>(name) : nullptr;
    if (!action && !button) {
        ++m_errors;
        report(u"error: no command "_s + name);
        later();
        return;
    }
    // A dialog that the command opens, now or when its answer comes, gets the queued fields and
    // is accepted; the watch ends with the step.
    m_filler->start(100);
    // These two commands end on the device panel's assignmentDone signal, not on the runner.
    const bool assignment = name == "actAsignaIP"_L1 || name == "actAsignaWLAN"_L1;
    if (assignment) {
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(m_main.Devices(), &DevicePanel::assignmentDone, this, [conn, later] {
            QObject::disconnect(*conn);
            later();
        });
    }
    if (action)
        action->trigger();
    else
        button->click();
    // Searches and assignments advance from their own signals, so they must not also wait for the
    // runner.
    if (name == "actFindLeds"_L1 || assignment) return;
    waitForSend();
}

bool Automation::selectDevice(const QString& mac) {
    DevicePanel* panel = m_main.Devices();
    // The four device lists are searched page by page; the first item with a matching MAC is
    // selected and its page shown.
    for (int p = 0; p < 4; ++p) {
        DeviceList* list = panel->lists[p];
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->macOf(list->topLevelItem(i)) != mac) continue;
            panel->SetActivePage(p);
            list->setCurrentItem(list->topLevelItem(i));
            return true;
        }
    }
    return false;
}

void Automation::fillDialog() {
    QWidget* dialog = QApplication::activeModalWidget();
    // Every queued field goes into this dialog, and the queue is then emptied, so each value is
    // used once.
    for (const auto& [name, value] : std::as_const(m_fields)) {
        if (!setValue(dialog->findChild<QWidget*>(name), value)) {
            ++m_errors;
            report(u"error: no field "_s + name);
        }
    }
    m_fields.clear();
    // The dialog is accepted only through a button named bAceptar; a dialog without one is left
    // open for the check below.
    if (auto* ok = dialog->findChild<QAbstractButton*>(u"bAceptar"_s)) ok->click();
    // A dialog that refuses its fields stays open: it is closed, and the step reports it.
    QTimer::singleShot(200, this, [this, dialog = QPointer<QWidget>(dialog)] {
        if (dialog && dialog->isVisible()) {
            ++m_errors;
            report(u"error: the dialog did not accept its fields"_s);
            if (auto* d = qobject_cast<QDialog*>(dialog.data())) d->reject();
        }
    });
}
