/*
 * Builds the network side panel: a hideable list of every present device and four category pages,
 * each listing one device kind, all rebuilt from the host's device registry after each search.
 * Each row keeps its device's MAC in user data, so its caption can be rewritten or edited in place
 * and the registry entry is still found by MAC. The popup menu runs the per-device commands. IP
 * and WLAN assignments chain queued module requests, a settings dialog that waits for any open
 * one, a timed progress bar and a closing search, then emit assignmentDone.
 */
#include "gui/net/DeviceLists.h"
#include "gui/app/Prompter.h"

#include "core/QuorvelError.h"
#include "core/config/BoardFile.h"
#include "core/net/NetworkModule.h"
#include "gui/app/BoardHost.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/board/BoardWindow.h"
#include "gui/net/DeviceNetworkDialog.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The four arrays are indexed alike by page: entry p gives page p's device kind, list name, button
// name and caption, and FillLists matches a device's Tipo against kTypes.
const char* kTypes[4] = {"R", "T", "A", "C"};
const char* kLists[4] = {"lvEquiposRel", "lvEquiposTi", "lvEquiposAlfa", "lvEquiposCont"};
const char* kPages[4] = {"lopRelojes", "lopTabInd", "lopAlfa", "lopCont"};
const char* kCaptions[4] = {"Relojes", "Tableros Industriales", "Alfanumericos", "Contadores"};
// The image of a list item, by device kind (src/gui/icons).
const char* kImages[4] = {"device-clock", "device-industrial", "device-text", "device-counter"};

// A strip that reacts to a click.
class Strip : public QLabel {
public:
    // The callback runs on every mouse press, unchecked, so it must not be empty.
    Strip(const QString& text, std::function<void()> click, QWidget* parent)
        : QLabel(text, parent), m_click(std::move(click)) {}

protected:
    void mousePressEvent(QMouseEvent*) override { m_click(); }
    void enterEvent(QEnterEvent*) override { setCursor(Qt::PointingHandCursor); }

private:
    std::function<void()> m_click;
};
} // namespace

DeviceList::DeviceList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    // Names, MACs and addresses are read whole; a narrow panel scrolls rather than cut them.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    // Editing starts from the edit key or a click on an already selected row; the panel routes
    // double clicks through editItem.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

// Reads the MAC that FillLists stored under Qt::UserRole in column 0; a null item gives an empty
// string.
QString DeviceList::macOf(QTreeWidgetItem* item) const {
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

bool DeviceList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only a trigger that starts an edit asks: the view also calls this for every change of the
    // current item (a search makes one current), which edits nothing here.
    const bool starts = trigger == AllEditTriggers || (editTriggers() & trigger);
    // Only the caption column is editable. An unset mayEdit allows every edit; a set one is asked
    // only when an edit really starts, and a false answer refuses it.
    if (index.column() != 0 || (starts && mayEdit && !mayEdit())) return false;
    return QTreeWidget::edit(index, trigger, event);
}

void DeviceList::commitData(QWidget* editor) {
    // The flag brackets the base commit, during which the model stores the editor text and
    // itemChanged fires synchronously, so the panel's handler sees it set.
    m_committing = true;
    QTreeWidget::commitData(editor);
    m_committing = false;
}

// Stacks Panel1 (the Red list with its hide strip, or the show strip) over the group of four page
// buttons, each above its list, at stretch 1 and 2. Every list then gets the same edit guard,
// rename and double-click handling, and the panel starts on page 0 with the Red list hidden.
DevicePanel::DevicePanel(BoardHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(u"pnlRed"_s);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_s);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    gbRed = new QGroupBox(Panel1);
    gbRed->setObjectName(u"gbRed"_s);
    auto* red = new QVBoxLayout(gbRed);
    red->setContentsMargins(0, 0, 0, 0);
    red->setSpacing(0);
    pnlOculta = new Strip(
        u"\u25BE Ocultar la red"_s, [this] { Oculta(); }, gbRed);
    pnlOculta->setObjectName(u"pnlOculta"_s);
    pnlOculta->setToolTip(u"Oculta la lista de todos los equipos de la red"_s);
    red->addWidget(pnlOculta);
    lvEquipos = new DeviceList(gbRed);
    lvEquipos->setObjectName(u"lvEquipos"_s);
    lvEquipos->setHeaderLabels({u"Equipo"_s, u"MAC"_s, u"IP"_s});
    red->addWidget(lvEquipos);
    pnlMuestra = new Strip(
        u"\u25B8 Red: todos los equipos"_s, [this] { Muestra(); }, Panel1);
    pnlMuestra->setObjectName(u"pnlMuestra"_s);
    pnlMuestra->setToolTip(u"Muestra la lista de todos los equipos de la red"_s);
    row->addWidget(gbRed, 1);
    row->addWidget(pnlMuestra);
    l->addWidget(Panel1, 1);

    gbEquipos = new QGroupBox(u"Equipos en Red"_s, this);
    gbEquipos->setObjectName(u"gbEquipos"_s);
    auto* eq = new QVBoxLayout(gbEquipos);
    eq->setContentsMargins(0, 0, 0, 0);
    eq->setSpacing(0);
    pmEquipos = new QMenu(this);
    pmEquipos->setObjectName(u"pmEquipos"_s);
    auto act = [this](const char* name, const QString& text, void (DevicePanel::*slot)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        pmEquipos->addAction(a);
        return a;
    };
    actVerIP = act("actVerIP", u"Ver IP"_s, &DevicePanel::VerIP);
    actVerMAC = act("actVerMAC", u"Ver MAC"_s, &DevicePanel::VerMAC);
    actVerNombre = act("actVerNombre", u"Ver Nombre"_s, &DevicePanel::VerNombre);
    actAsignaEquipoAction = act("actAsignaEquipo", u"Asigna Equipo"_s, &DevicePanel::actAsignaEquipo);
    pmEquipos->addSeparator();
    actAsignaIPAction = act("actAsignaIP", u"Configura IP"_s, &DevicePanel::actAsignaIP);
    actAsignaWLANAction = act("actAsignaWLAN", u"Configura WLAN"_s, &DevicePanel::actAsignaWLAN);
    for (int p = 0; p < 4; ++p) {
        pageButtons[p] = new QPushButton(QString::fromLatin1(kCaptions[p]), gbEquipos);
        pageButtons[p]->setObjectName(QString::fromLatin1(kPages[p]));
        pageButtons[p]->setFlat(true);
        connect(pageButtons[p], &QPushButton::clicked, this, [this, p] {
            m_pageChosen = true;
            SetActivePage(p);
        });
        lists[p] = new DeviceList(gbEquipos);
        lists[p]->setObjectName(QString::fromLatin1(kLists[p]));
        lists[p]->setHeaderLabels({u"Equipo"_s, u"MAC"_s, u"IP"_s, u"Tipo"_s});
        lists[p]->setContextMenuPolicy(Qt::CustomContextMenu);
        // Before the menu pops up at the click point, its actions are enabled by the active list's
        // current row.
        connect(lists[p], &QWidget::customContextMenuRequested, this, [this, p](const QPoint& pos) {
            pmEquiposPopup();
            pmEquipos->popup(lists[p]->viewport()->mapToGlobal(pos));
        });
        eq->addWidget(pageButtons[p]);
        eq->addWidget(lists[p], 1);
    }
    l->addWidget(gbEquipos, 2);

    for (DeviceList* list : {lvEquipos, lists[0], lists[1], lists[2], lists[3]}) {
        // A rename writes to the active board, so editing needs at least one board window open;
        // otherwise the operator is told why.
        list->mayEdit = [this] {
            if (!m_host->BoardWindows().isEmpty()) return true;
            Prompter::Inform(this, u"No hay archivos abiertos para establecer otro nombre"_s);
            return false;
        };
        // Only a committed edit of the caption column becomes a Rename; the item already holds the
        // new text.
        connect(list, &QTreeWidget::itemChanged, this, [this, list](QTreeWidgetItem* item, int column) {
            if (column == 0 && list->committingEdit()) Rename(item, item->text(0));
        });
        // editItem reaches DeviceList::edit with AllEditTriggers, so a double click still asks
        // mayEdit.
        connect(list, &QTreeWidget::itemDoubleClicked, this, [list](QTreeWidgetItem* item, int col) {
            if (col == 0) list->editItem(item, 0);
        });
    }

    ShowDialog = [](DeviceNetworkDialog& d) { return d.exec() == QDialog::Accepted; };
    SetActivePage(0);
    Oculta();
}

// ---- Lists ----------------------------------------------------------------------------------

DeviceList* DevicePanel::ActiveList() const {
    return lists[m_active];
}

bool DevicePanel::PageVisible(int page) const {
    return m_pageVisible[page];
}

// Hidden pages lose both button and list; of the visible pages only the chosen one shows its list.
void DevicePanel::SetActivePage(int page) {
    m_active = page;
    for (int p = 0; p < 4; ++p) {
        pageButtons[p]->setVisible(m_pageVisible[p]);
        lists[p]->setVisible(m_pageVisible[p] && p == page);
    }
}

// Returns the registry entry for the MAC of the active list's current row, or null with no current
// row or an unregistered MAC. The pointer is into the host's registry, so it lasts only until that
// registry is replaced.
NetworkDevice* DevicePanel::selectedDevice() const {
    QTreeWidgetItem* item = ActiveList()->currentItem();
    const QString mac = ActiveList()->macOf(item);
    auto& eq = m_host->NetConfig()->Equipos;
    return item && eq.contains(mac) ? &eq[mac] : nullptr;
}

void DevicePanel::actFindLeds(std::function<void()> done) {
    QAction* action = m_host->SearchAction();
    NetworkModule* net = m_host->NetConfig();
    // A search asked for while the module is busy runs after what is under way; every one
    // runs its continuation once, whatever the search gave.
    action->setEnabled(false);
    // Each call disables the search action and adds one to the count; only the callback that
    // brings it back to zero re-enables it: two overlapping searches count 1, 2, 1, 0.
    ++m_searches;
    // The search is seen while it runs: a line in the status bar, then what it found.
    auto* main = qobject_cast<QMainWindow*>(m_host->HostWindow());
    if (main) main->statusBar()->showMessage(u"Buscando..."_s);
    net->QueueSearch(this, [this, action, done, main](const QString& error) {
        const QString remembered = ActiveList()->macOf(ActiveList()->currentItem());
        FillLists();
        if (!m_host->NetConfig()->Equipos.isEmpty()) {
            // With nothing selected before, the registry's first key is tried; it matches a row
            // only if that device is present.
            const QString want = remembered.isEmpty() ? m_host->NetConfig()->Equipos.firstKey() : remembered;
            for (int i = 0; i < ActiveList()->topLevelItemCount(); ++i)
                if (ActiveList()->macOf(ActiveList()->topLevelItem(i)) == want)
                    ActiveList()->setCurrentItem(ActiveList()->topLevelItem(i));
            // last starts at the current page; each page with rows becomes visible and last ends
            // on the highest one. Example: devices only on pages 0 and 2, operator on page 1: page
            // 1 hides and page 2 becomes active.
            int last = m_active;
            for (int p = 0; p < 4; ++p) {
                m_pageVisible[p] = lists[p]->topLevelItemCount() > 0;
                if (m_pageVisible[p]) last = p;
            }
            // The page the operator chose stays while it has devices; otherwise the last one with some.
            SetActivePage(m_pageChosen && m_pageVisible[m_active] ? m_active : last);
        }
        if (main) {
            int found = 0;
            for (const NetworkDevice& e : std::as_const(m_host->NetConfig()->Equipos))
                found += e.Presente;
            main->statusBar()->showMessage(
                found == 1 ? u"1 equipo encontrado"_s : u"%1 equipos encontrados"_s.arg(found), 10000);
        }
        if (--m_searches == 0) action->setEnabled(true);
        // Errors are shown after the lists are refilled from whatever the search left in the
        // registry.
        if (!error.isEmpty()) ErrorDisplay::Show(m_host->HostWindow(), error);
        if (done) done();
        emit searchDone();
    });
}

// Empties every list and rebuilds them from present devices only. A row's caption is the device's
// ListCaption, or its IP when that is empty. A device whose Tipo matches a kind also goes to that
// page with the kind's icon; every present device goes to the Red list.
void DevicePanel::FillLists() {
    for (DeviceList* l : {lvEquipos, lists[0], lists[1], lists[2], lists[3]})
        l->clear();
    for (const NetworkDevice& e : m_host->NetConfig()->Equipos) {
        if (!e.Presente) continue;
        const QString caption = e.ListCaption().isEmpty() ? e.Ip : e.ListCaption();
        QIcon image(u":/icons/device-network.svg"_s);
        for (int p = 0; p < 4; ++p)
            if (e.Tipo == QLatin1StringView(kTypes[p]))
                image = QIcon(u":/icons/%1.svg"_s.arg(QLatin1StringView(kImages[p])));
        for (int p = 0; p < 4; ++p)
            if (e.Tipo == QLatin1StringView(kTypes[p])) {
                auto* item = new QTreeWidgetItem(lists[p], {caption, e.Mac, e.Ip, e.Tipo});
                item->setIcon(0, image);
                item->setData(0, Qt::UserRole, e.Mac);
                item->setFlags(item->flags() | Qt::ItemIsEditable);
            }
        auto* item = new QTreeWidgetItem(lvEquipos, {caption, e.Mac, e.Ip});
        item->setIcon(0, image);
        item->setData(0, Qt::UserRole, e.Mac);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

void DevicePanel::pmEquiposPopup() {
    const bool any = ActiveList()->currentItem() != nullptr;
    for (QAction* a : pmEquipos->actions())
        a->setEnabled(any);
}

namespace {
// Rewrites column 0 of each row from the entry found by the row's MAC; rows with an unregistered
// MAC keep their text. These are no committed edits, so no rename follows.
void caption(DeviceList* list, const std::function<QString(const NetworkDevice&)>& text,
             const DeviceRegistry& eq) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        const QString mac = list->macOf(item);
        if (eq.contains(mac)) item->setText(0, text(eq[mac]));
    }
}
} // namespace

void DevicePanel::VerIP() {
    caption(
        ActiveList(), [](const NetworkDevice& e) { return e.Ip; }, m_host->NetConfig()->Equipos);
}
void DevicePanel::VerMAC() {
    caption(
        ActiveList(), [](const NetworkDevice& e) { return e.Mac; }, m_host->NetConfig()->Equipos);
}
// The names the operator gave; a device without one says so (its MAC is in its own column).
void DevicePanel::VerNombre() {
    caption(
        ActiveList(), [](const NetworkDevice& e) { return e.Alias.isEmpty() ? u"(sin nombre)"_s : e.Alias; },
        m_host->NetConfig()->Equipos);
}

// Saves the active board's configuration under its own Nombre; a QuorvelError is shown and gives
// false. Callers check first that an active board exists.
bool DevicePanel::writeActiveBoard() {
    const BoardWindow* w = m_host->ActiveBoard();
    try {
        WriteBoardFile(w->Config, w->Config.Nombre);
        return true;
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(m_host->HostWindow(), e.message());
        return false;
    }
}

// Copies the selected device's IP, MAC and list caption into the active board and saves it; with
// no selection nothing changes.
void DevicePanel::actAsignaEquipo() {
    BoardWindow* w = m_host->ActiveBoard();
    if (!w) {
        Prompter::Inform(this, u"No hay archivos abiertos para asignar"_s);
        return;
    }
    const NetworkDevice* d = selectedDevice();
    if (!d) return;
    w->SetIpA(d->Ip);
    w->SetMac(d->Mac);
    w->SetPNombre(d->ListCaption());
    writeActiveBoard();
}

// Runs after an in-place edit is committed: the new caption becomes the active board's name and,
// if the row's MAC is registered, that device's alias; then the board is saved.
void DevicePanel::Rename(QTreeWidgetItem* item, const QString& text) {
    BoardWindow* w = m_host->ActiveBoard();
    if (!w) {
        Prompter::Inform(this, u"No hay archivos abiertos para establecer este nombre"_s);
        return;
    }
    w->SetPNombre(text);
    const QString mac = item->data(0, Qt::UserRole).toString();
    if (m_host->NetConfig()->Equipos.contains(mac)) m_host->NetConfig()->Equipos[mac].Alias = text;
    writeActiveBoard();
}

void DevicePanel::Oculta() {
    // Hidden, the "Red" list is one labelled line: the category pages have the rest of the column.
    if (auto* column = qobject_cast<QBoxLayout*>(layout())) column->setStretchFactor(Panel1, 0);
    gbRed->setTitle(QString());
    gbRed->hide();
    lvEquipos->hide();
    pnlMuestra->show();
    Panel1->setFixedHeight(pnlMuestra->sizeHint().height() + 4);
}

void DevicePanel::Muestra() {
    if (auto* column = qobject_cast<QBoxLayout*>(layout())) column->setStretchFactor(Panel1, 1);
    // setFixedHeight in Oculta set both limits, so both are lifted before Panel1 can stretch
    // again.
    Panel1->setMinimumHeight(0);
    Panel1->setMaximumHeight(QWIDGETSIZE_MAX);
    pnlMuestra->hide();
    gbRed->setTitle(u"Red"_s);
    gbRed->show();
    lvEquipos->show();
}

// ---- IP and WLAN ----------------------------------------------------------------------------

void DevicePanel::runBar(int tailMs, std::function<void()> then) {
    // Sets values 0 to 9, StepMs apart, then waits tailMs * StepMs / 500 ms, resets the bar and
    // runs then. With StepMs 500 and tailMs 2000: ten 500 ms steps, then 2000 ms; with StepMs 10
    // the wait is 40 ms.
    QProgressBar* bar = m_host->ProgressBar();
    bar->setRange(0, 9);
    bar->setValue(0);
    // The step function holds its own shared pointer so each timer can call the next step; the
    // timers use the panel as context, so none fires after it is destroyed.
    auto step = std::make_shared<std::function<void(int)>>();
    *step = [this, bar, tailMs, then, step](int n) {
        if (n <= 9) {
            bar->setValue(n);
            QTimer::singleShot(StepMs, this, [step, n] { (*step)(n + 1); });
            return;
        }
        QTimer::singleShot(tailMs * StepMs / 500, this, [bar, then, step] {
            bar->setValue(0);
            then();
            *step = nullptr; // break the self-reference
        });
    };
    (*step)(0);
}

void DevicePanel::whenNoDialog(std::function<void()> show) {
    if (!m_dialogOpen) {
        show();
        return;
    }
    m_waitingDialogs.append(std::move(show));
}

bool DevicePanel::runDialog(DeviceNetworkDialog& d) {
    // m_dialogOpen is true exactly while the dialog runs, so a read that ends inside its event
    // loop queues its dialog instead of opening a second one.
    m_dialogOpen = true;
    const bool ok = ShowDialog(d);
    m_dialogOpen = false;
    // What waited for this dialog runs once it is gone, one at a time.
    QTimer::singleShot(0, this, [this] {
        while (!m_dialogOpen && !m_waitingDialogs.isEmpty())
            m_waitingDialogs.takeFirst()();
    });
    return ok;
}

namespace {
// The working values of one assignment: what its dialog shows and hands back.
struct Assignment {
    QByteArray ip;
    WlanFields wlan;
};
} // namespace

void DevicePanel::actAsignaIP() {
    const NetworkDevice* selected = selectedDevice();
    if (!selected) return;
    // The device is held by its hardware address: a search that ends while the dialog is open
    // replaces the registry.
    const QString mac = selected->Mac;
    // The working values are shared so they outlive this call; the dialog edits a->ip through its
    // reference, which holds the new address only if accepted.
    auto a = std::make_shared<Assignment>();
    a->ip = selected->Ip.toLatin1();
    whenNoDialog([this, mac, a] {
        NetworkModule* net = m_host->NetConfig();
        DeviceNetworkDialog d(a->ip, a->wlan, this);
        d.ModoIP = true;
        // A cancelled dialog ends here: no request is sent and no signal emitted.
        if (!runDialog(d)) return;
        net->IpEquipo = a->ip;
        if (!net->Equipos.contains(mac)) return;
        // The device is addressed by its current registry IP; whatever the answer, the bar runs,
        // then a search refreshes the lists before assignmentDone.
        net->QueueSetDeviceIp(this, net->Equipos[mac].Ip, a->ip, [this](bool, const QString& error) {
            if (!error.isEmpty()) ErrorDisplay::Show(m_host->HostWindow(), error);
            runBar(2000, [this] { actFindLeds([this] { emit assignmentDone(); }); });
        });
    });
}

// Reads the selected device's WLAN settings, shows them in the WLAN dialog, writes the accepted
// values to the device, saves the board and searches again, each stage a callback of the one
// before. assignmentDone is emitted at every exit after the read.
void DevicePanel::actAsignaWLAN() {
    const NetworkDevice* d = selectedDevice();
    if (!d) return;
    NetworkModule* net = m_host->NetConfig();
    BoardWindow* w = m_host->ActiveBoard();
    if (!w) {
        Prompter::Inform(this, u"No hay archivos abiertos para asignar"_s);
        return;
    }
    auto a = std::make_shared<Assignment>();
    a->ip = d->Ip.toLatin1();
    m_host->HostWindow()->setCursor(Qt::WaitCursor);
    const QString ip = d->Ip;
    // QPointer turns a board closed while a request runs into null, which each stage checks.
    QPointer<BoardWindow> board(w);
    // The read answers this request only; its values go to this assignment's dialog and board.
    net->QueueReadWlan(
        this, ip, [this, net, ip, board, a](bool, const WlanFields& read, const QString& error) {
            auto end = [this] { m_host->HostWindow()->unsetCursor(); };
            if (!error.isEmpty()) ErrorDisplay::Show(m_host->HostWindow(), error);
            if (!board) {
                end();
                emit assignmentDone();
                return;
            }
            // The read values go to the dialog's working copy, the module and the board
            // configuration; the board file is saved only after an accepted dialog.
            a->wlan = read;
            net->Wlan = read;
            board->Config.ssid = read.WlanSsid;
            board->Config.seg = read.WlanSeguridad;
            board->Config.encrip = read.WlanEncripcion;
            if (read.WlanSsid.isEmpty()) {
                end(); // the device did not answer: no message
                emit assignmentDone();
                return;
            }
            end();
            whenNoDialog([this, net, ip, board, a, end] {
                DeviceNetworkDialog dialog(a->ip, a->wlan, this);
                dialog.ModoWLAN = true;
                // The board is checked again, since the dialog may have waited for another to
                // close.
                if (!board || !runDialog(dialog)) {
                    emit assignmentDone();
                    return;
                }
                net->Wlan = a->wlan;
                m_host->HostWindow()->setCursor(Qt::WaitCursor);
                net->QueueWriteWlan(this, ip, a->wlan, [this, board, end](const QString& error) {
                    if (!error.isEmpty()) ErrorDisplay::Show(m_host->HostWindow(), error);
                    runBar(3000, [this, board, end] {
                        if (board) {
                            try {
                                // The board is saved even when the write reported an error; a
                                // failed save is shown and the search still runs.
                                WriteBoardFile(board->Config, board->Config.Nombre);
                            } catch (const QuorvelError& e) {
                                ErrorDisplay::Show(m_host->HostWindow(), e.message());
                            }
                        }
                        end();
                        actFindLeds([this] { emit assignmentDone(); });
                    });
                });
            });
        });
}
