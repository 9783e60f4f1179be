#include "Automation.h"

#include "CHILDWIN.h"
#include "ErrorDisplay.h"
#include "MAIN.h"
#include "SendRunner.h"
#include "TimedDlgU.h"
#include "dNetConfig.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

TAutomation::TAutomation(TMainForm& main, const QStringList& steps) : QObject(&main), m_main(main), m_steps(steps) {}

void TAutomation::report(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void TAutomation::Start() {
    ErrorDisplay::SetHandlerForTests([this](const QString& m) {
        ++m_errors;
        report(u"error: "_s + m);
    });
    TTimedDlg::SetHandlerForTests([this](const QString&, int, int, const QString& text) {
        ++m_errors;
        report(u"error: "_s + text);
    });
    QTimer::singleShot(0, this, [this] { next(); });
}

void TAutomation::next() {
    if (m_index == m_steps.size()) {
        report(u"done: %1 steps, %2 errors"_s.arg(m_steps.size()).arg(m_errors));
        QCoreApplication::exit(m_errors == 0 ? 0 : 1);
        return;
    }
    const QString step = m_steps[m_index++];
    const QString board = step.section(u':', 0, 0), name = step.section(u':', 1);
    auto later = [this] { QTimer::singleShot(0, this, [this] { next(); }); };
    report(u"step: "_s + step);

    TMDIChild* window = nullptr;
    if (!board.isEmpty()) {
        for (QMdiSubWindow* sub : m_main.mdiArea()->subWindowList()) {
            auto* w = qobject_cast<TMDIChild*>(sub->widget());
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

    if (name == "actFindLeds"_L1) {
        // The search ends with the registry filled: it is listed for the caller.
        TdmNetConfig* net = m_main.NetConfig();
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(net, &TdmNetConfig::searchFinished, this, [this, net, conn, later] {
            disconnect(*conn);
            for (const TLedSettings& e : net->Equipos)
                report(u"device: %1 %2 %3"_s.arg(e.Mac, e.Ip, e.Tipo));
            later();
        });
    }
    QAction* action = m_main.findChild<QAction*>(name);
    QAbstractButton* button = window ? window->findChild<QAbstractButton*>(name) : nullptr;
    if (!action && !button) {
        ++m_errors;
        report(u"error: no command "_s + name);
        later();
        return;
    }
    if (action)
        action->trigger();
    else
        button->click();
    if (name == "actFindLeds"_L1)
        return;
    TSendRunner* runner = m_main.Runner();
    if (!runner->Busy()) {
        later();
        return;
    }
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(runner, &TSendRunner::finished, this, [conn, later] {
        QObject::disconnect(*conn);
        later();
    });
}
