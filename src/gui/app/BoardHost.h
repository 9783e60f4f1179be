#pragma once
// What the device lists and the command runner need of the window that holds the boards: they
// know it through this, not through the main window's header.
#include <QList>

class BoardWindow;
class DevicePanel;
class NetworkModule;
class QAction;
class QMdiArea;
class QProgressBar;
class QWidget;
class SendRunner;

class BoardHost {
public:
    virtual ~BoardHost() = default;
    // The window itself: the parent of messages, the wait cursor, what a command runner searches.
    virtual QWidget* HostWindow() = 0;
    virtual BoardWindow* ActiveBoard() const = 0;
    virtual QList<BoardWindow*> BoardWindows() const = 0;
    virtual QMdiArea* mdiArea() const = 0;
    virtual NetworkModule* NetConfig() const = 0;
    virtual DevicePanel* Devices() const = 0;
    virtual SendRunner* Runner() = 0;
    // The search command ("Busca equipos") and the progress bar of the tool bar.
    virtual QAction* SearchAction() const = 0;
    virtual QProgressBar* ProgressBar() const = 0;
};
