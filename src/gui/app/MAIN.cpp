/*
 * Builds the bare main window around an MDI area, making the main link at construction and the
 * shared board link only on its first request.
 */
#include "MAIN.h"

#include "LinkThread.h"

#include <QMdiArea>
#include <QStatusBar>

using namespace Qt::StringLiterals;

TfMain::TfMain(QWidget* parent) : QMainWindow(parent), m_mainLink(new TLinkThread(this)) {
    setObjectName(u"fMain"_s);
    setWindowTitle(u"Quorvel-Pro"_s);
    auto* mdi = new QMdiArea(this);
    mdi->setObjectName(u"mdiArea"_s);
    setCentralWidget(mdi);
    statusBar()->setObjectName(u"sbMain"_s);
    resize(1024, 700);
}

TLinkThread& TfMain::BoardLink() {
    if (!m_boardLink)
        m_boardLink = new TLinkThread(this);
    return *m_boardLink;
}
