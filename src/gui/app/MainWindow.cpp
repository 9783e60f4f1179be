#include "gui/app/MainWindow.h"
#include "core/Clock.h"
#include "gui/app/Prompter.h"

#include "core/QuorvelError.h"
#include "core/board/BoardCommands.h"
#include "core/board/DailyClockSync.h"
#include "core/config/Cp1252.h"
#include "core/config/EventLog.h"
#include "core/link/LinkThread.h"
#include "core/mail/Mail.h"
#include "core/net/NetworkModule.h"
#include "core/protocol/SendOps.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/GeneralSettingsDialog.h"
#include "gui/app/NewBoardDialog.h"
#include "gui/app/SendRunner.h"
#include "gui/board/BoardWindow.h"
#include "gui/board/TimedMessage.h"
#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/mail/CredentialStore.h"
#include "gui/net/DeviceLists.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;

// ---- About box ------------------------------------------------------------------------------

AboutBox::AboutBox(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(u"AboutBox"_s);
    setWindowTitle(u"Acerca de Quorvel"_s);
    auto* l = new QVBoxLayout(this);
    auto* product = new QLabel(u"Quorvel-Pro"_s, this);
    product->setObjectName(u"ProductName"_s);
    QFont f = product->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 6);
    product->setFont(f);
    auto* version = new QLabel(u"Version 1.1"_s, this);
    version->setObjectName(u"Version"_s);
    auto* code = new QLabel(this);
    code->setObjectName(u"CodeVersion"_s);
    code->setText(u"0.21.B.22"_s);
    auto* ok = new QPushButton(u"Ok"_s, this);
    ok->setObjectName(u"OKButton"_s);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    for (QWidget* w : {static_cast<QWidget*>(product), static_cast<QWidget*>(version),
                       static_cast<QWidget*>(code), static_cast<QWidget*>(ok)})
        l->addWidget(w, 0, Qt::AlignHCenter);
}

// ---- Main window ----------------------------------------------------------------------------

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      TrayAvailable(QSystemTrayIcon::isSystemTrayAvailable()), m_mainLink(nullptr) {
    setObjectName(u"MainForm"_s);
    setWindowTitle(u"Quorvel-Pro"_s);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(u"mdiArea"_s);
    // Boards past the area's edge are scrolled to, not cut off.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &MainWindow::onSubWindowActivated);

    m_net = new NetworkModule(this);
    m_devices = new DevicePanel(this, this);
    m_configuracion = new BoardConfigDialog(this);
    m_nuevo = new NewBoardDialog(this);
    m_secrets = new CredentialStore(this);
    m_configGeneral = new GeneralSettingsDialog(General, ProgramRecord, this);
    m_configGeneral->Secrets = m_secrets;
    ShowNuevo = [](NewBoardDialog& d) { return d.exec() == QDialog::Accepted; };
    ShowGeneral = [](GeneralSettingsDialog& d) { d.exec(); };
    ShowConfiguracion = [](BoardConfigDialog& d) { d.exec(); };
    lvEquipos = m_devices->lvEquipos;
    lvEquipos->setObjectName(u"lvEquipos"_s);
    // The device panel and the boards share the window; the operator moves the line between them.
    auto* central = new QSplitter(Qt::Horizontal, this);
    central->setObjectName(u"splitter"_s);
    central->setChildrenCollapsible(false);
    auto* leftColumn = new QWidget(central);
    auto* left = new QVBoxLayout(leftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    m_devices->setMinimumWidth(180);
    left->addWidget(m_devices, 1);
    // The mailbox: created hidden and disabled; nothing in the program shows it.
    gbxMailInbox = new QGroupBox(u"MailBox "_s, leftColumn);
    gbxMailInbox->setObjectName(u"gbxMailInbox"_s);
    auto* mb = new QFormLayout(gbxMailInbox);
    edtAsunto = new QLineEdit;
    edtAsunto->setObjectName(u"edtAsunto"_s);
    edtHrFe = new QLineEdit;
    edtHrFe->setObjectName(u"edtHrFe"_s);
    edtBody = new QLineEdit;
    edtBody->setObjectName(u"edtBody"_s);
    mb->addRow(u"Para:"_s, edtAsunto);
    mb->addRow(u"Hora/Fecha"_s, edtHrFe);
    mb->addRow(u"Cmd:"_s, edtBody);
    btnLeeMensajes = new QPushButton(u"Lee mensajes"_s);
    btnLeeMensajes->setObjectName(u"btnLeeMensajes"_s);
    btnEnviaComando = new QPushButton(u"Envia comando"_s);
    btnEnviaComando->setObjectName(u"btnEnviaComando"_s);
    mb->addRow(btnLeeMensajes, btnEnviaComando);
    connect(btnLeeMensajes, &QPushButton::clicked, this, &MainWindow::btnLeeMensajesClick);
    connect(btnEnviaComando, &QPushButton::clicked, this, &MainWindow::btnEnviaComandoClick);
    gbxMailInbox->hide();
    gbxMailInbox->setEnabled(false);
    gbxMailInbox->setFixedWidth(230);
    left->addWidget(gbxMailInbox);
    central->addWidget(leftColumn);
    central->addWidget(m_mdi);
    central->setStretchFactor(1, 1);
    central->setSizes({270, 1000});
    setCentralWidget(central);
    statusBar()->setObjectName(u"sbMain"_s);

    makeActions();
    buildToolBar();
    connectActions();
    buildMenus();

    // Tray icon and its menu.
    puMenu = new QMenu(this);
    puMenu->setObjectName(u"puMenu"_s);
    puMenu->addAction(actMostrar);
    puMenu->addAction(actOcultar);
    puMenu->addAction(actSalir);
    if (TrayAvailable) {
        m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
        m_tray->setToolTip(QCoreApplication::applicationName().left(63));
        connect(m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason r) { TrayActivated(r, QCursor::pos()); });
        m_tray->show();
    }

    m_programDir = ProgramDirFor(QCoreApplication::applicationDirPath());
    m_configGeneral->ProgramDir = m_programDir;
    EnableBoardCommands(false);
    ProgramRecord.puerto = 0;
    ProgramRecord.bps = 2;
    m_mainLink = new LinkThread(this);

    tAutoAbre = new QTimer(this);
    tAutoAbre->setObjectName(u"tAutoAbre"_s);
    tAutoAbre->setInterval(3000);
    connect(tAutoAbre, &QTimer::timeout, this, &MainWindow::tAutoAbreTimer);
    tAutoAbre->start();
    m_dailySync = new DailyClockSync(this);
    tRelojesAutoSync = m_dailySync->Timer();
    m_dailySync->Settings = [this] {
        return DailyClockSync::Day{General.AutoSync, DateTimeText::datePart(General.SyncDate),
                                   General.SyncDone};
    };
    m_dailySync->Today = [] { return Clock::Now().date(); };
    m_dailySync->Search = [this](std::function<void(bool)> next) {
        m_devices->actFindLeds([next] { next(true); });
    };
    m_dailySync->Searched = [this] { // the bar to its end while the devices settle
        pbEnviaTextos->setRange(0, 100);
        pbEnviaTextos->setValue(pbEnviaTextos->maximum());
    };
    m_dailySync->SendTimes = [this](std::function<void()> next) { SincronizaRelojes(std::move(next)); };
    m_dailySync->RecordDay = [this] {
        General.SyncDone = true;
        General.SyncDate = DateTimeText::fromDate(Clock::Now().date());
        try {
            SaveGeneralSettings(GeneralSettingsPath(), General, ProgramRecord);
            return true;
        } catch (const QuorvelError& e) {
            ErrorDisplay::Show(this, e.message());
            return false; // the check stays stopped
        }
    };
    m_dailySync->Ended = [this] { pbEnviaTextos->setValue(pbEnviaTextos->minimum()); };
    try {
        const DateTimeValue now = DateTimeText::fromQDateTime(Clock::Now());
        LoadGeneralSettings(m_programDir + u"ConfigGeneral.qvb"_s, General, ProgramRecord, now);
        m_secrets->Load();
        m_configuracion->SerialDevices = General.SerialDevices;
        m_net->Settings.broadcast = QHostAddress(General.BroadcastAddress);
        m_net->Settings.port = static_cast<quint16>(General.BroadcastPort);
        if (General.AutoSync && DateTimeText::datePart(now) > DateTimeText::datePart(General.SyncDate) &&
            General.SyncDone)
            General.SyncDone = false;
        m_dailySync->Start(30000);
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
    }

    resize(1024, 720);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

MainWindow::~MainWindow() {
    // The board windows go with the MDI area after this body has run, when this is no longer a
    // main window: nothing of theirs may reach its slots then.
    disconnect(m_mdi, nullptr, this, nullptr);
    for (QMdiSubWindow* s : m_mdi->subWindowList())
        disconnect(s, nullptr, this, nullptr);
    if (m_tray) m_tray->hide();
}

// What the operator calls a send, by its kind's code (the codes are the service's and the
// command line's).
QString MainWindow::SendCaption(const QString& kind) {
    static const QHash<QString, QString> captions{{u"time"_s, u"Hora/Fecha"_s},
                                                  {u"time-multi"_s, u"Hora de las regiones"_s},
                                                  {u"alarms"_s, u"Alarmas"_s},
                                                  {u"texts"_s, u"Textos"_s},
                                                  {u"numbers"_s, u"Numericos"_s},
                                                  {u"numfields"_s, u"Campos numericos"_s},
                                                  {u"metact-set"_s, u"Metas"_s},
                                                  {u"metact-values"_s, u"Meta-Actual"_s},
                                                  {u"counters"_s, u"Contador"_s},
                                                  {u"crono"_s, u"Timer"_s},
                                                  {u"led-board"_s, u"Led Display"_s},
                                                  {u"led-line"_s, u"Linea del Led Display"_s},
                                                  {u"brightness"_s, u"Brillo"_s},
                                                  {u"speed"_s, u"Velocidad"_s},
                                                  {u"font"_s, u"Fuente"_s},
                                                  {u"semaphore"_s, u"Semaforo"_s},
                                                  {u"digger-data"_s, u"Datos del Digger"_s},
                                                  {u"digger-count"_s, u"Cuenta del Digger"_s}};
    return captions.value(kind, kind);
}

LinkThread& MainWindow::BoardLink() {
    if (!m_boardLink) {
        m_boardLink = new LinkThread(this);
        m_boardLink->SetSerialDevices(General.SerialDevices);
    }
    return *m_boardLink;
}

SendRunner* MainWindow::Runner() {
    if (!m_runner) {
        m_runner = new SendRunner(BoardLink(), pbEnviaTextos, this);
        // Every send's outcome is seen: in the status bar, and a notice that closes by itself
        // when the board did not take it (an error box already said the errors it raised).
        connect(m_runner, &SendRunner::outcome, this,
                [this](const QString& board, const QString& kind, const QString& result, bool shown) {
                    const QString said = result == "ok"_L1 ? u"enviado"_s : result;
                    const QString line = kind.isEmpty() ? u"%1: %2"_s.arg(board, said)
                                                        : u"%1: %2: %3"_s.arg(board, SendCaption(kind), said);
                    statusBar()->showMessage(line, result == "ok"_L1 ? 10000 : 0);
                    if (result != "ok"_L1 && !shown)
                        TimedMessage::Instance()->ShowTimed(u"Error"_s, 1, 8000, line);
                });
    }
    return m_runner;
}

void MainWindow::SendCommand(QAction* action) {
    BoardWindow* w = ActiveBoard();
    if (!w) return;
    const BoardConfig& b = w->Config;
    using C = BoardCommands::Command;
    const QList<std::pair<QAction*, C>> commands = {
        {actEnviaTextos, C::Texts},     {actEnviaNum, C::Numbers},      {actEnviaMetAct, C::GoalActual},
        {actEnviaHora, C::Time},        {actEnviaAlarmas, C::Alarms},   {actEnviaCntdr, C::Counters},
        {actEnviaCronoTimer, C::Crono}, {actEnviaLedDsply, C::LedBoard}};
    std::optional<SendPlans::Kind> kind;
    for (const auto& [a, command] : commands)
        if (a == action) kind = BoardCommands::KindFor(command, b);
    if (!kind) return;
    // Texts the board cannot show are said before they go; the operator's text stays as typed.
    if (action == actEnviaTextos || action == actEnviaLedDsply)
        if (const QString bad = BoardCommands::Unshowable(w->Snapshot().in); !bad.isEmpty())
            if (!Prompter::Confirm(this, BoardCommands::UnshowableQuestion(bad, false))) return;
    // The goal/actual reading timer rests while its own command sends.
    const bool pauseMA = action == actEnviaMetAct && b.MAAutoRead == 1 && w->tMATmrAutoRd->isActive();
    if (pauseMA) w->tMATmrAutoRd->stop();
    QPointer<BoardWindow> guard(w);
    action->setEnabled(false);
    auto finish = [this, action, guard, pauseMA](const QByteArray&, bool) {
        action->setEnabled(true);
        if (BoardWindow* active = ActiveBoard()) AdaptToolBar(active->Config);
        pbEnviaTextos->setValue(0);
        if (pauseMA && guard) guard->tMATmrAutoRd->start();
    };
    if (!w->RunKind(*kind, Completion(this, finish))) finish({}, false); // busy: nothing was sent
}

void MainWindow::actConfiguraVaradexExecute() {
    BoardWindow* w = ActiveBoard();
    if (!w) {
        Prompter::Inform(this, u"No hay Varadex abiertos para configurar"_s);
        return;
    }
    // The dialog edits a copy of this board's record, read again from its own file. What it
    // hands back goes to that file and that window, whatever opens, closes or takes the focus
    // while it is open.
    QPointer<BoardWindow> board(w);
    BoardConfig record = w->Config;
    try {
        ReadBoardFile(record, record.Nombre, DateTimeText::fromQDateTime(Clock::Now()));
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
        return;
    }
    m_configuracion->Record = record;
    m_configuracion->Cancelled = false;
    ShowConfiguracion(*m_configuracion);
    record = m_configuracion->Record;
    m_configuracion->Record = BoardConfig{};
    if (m_configuracion->Cancelled) return; // the board and its file stay as they were
    try {
        WriteBoardFile(record, record.Nombre); // whether or not anything changed
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
        return;
    }
    if (!board) return; // closed meanwhile: its file has what was accepted
    board->Config = record;
    board->BuildView();
    board->FitSize(); // more lines or fields: the window grows with them
}

void MainWindow::NumLeeDatosCommand() {
    if (BoardWindow* w = ActiveBoard(); w && !w->Config.NumUsrFile.isEmpty()) w->NumLeeDatos();
}

void MainWindow::NumSalvaDatosCommand(bool reset) {
    BoardWindow* w = ActiveBoard();
    if (!w) return;
    QString name = w->Config.NumUsrFile;
    if (name.isEmpty()) name = ChooseTextsFile(true);
    if (name.isEmpty()) return; // a cancelled dialog writes nothing
    try {
        reset ? w->NumReset(name) : w->NumSalvaDatos(name);
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
    }
}

void MainWindow::TextosCommand(bool save) {
    BoardWindow* w = ActiveBoard();
    if (!w) return;
    const QString name = ChooseTextsFile(save);
    if (name.isEmpty()) return;
    if (save)
        if (const QString bad = BoardCommands::Unshowable(w->TextLines()); !bad.isEmpty())
            if (!Prompter::Confirm(this, BoardCommands::UnshowableQuestion(bad, true))) return;
    try {
        save ? w->TextosGuarda(name) : w->TextosAbre(name);
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
    }
}

namespace {
QAction* makeAction(QObject* parent, const char* name, const QString& text, const QString& hint = {}) {
    auto* a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    const QString tip = hint.isEmpty() ? text : hint;
    a->setIconText(tip); // the tool bar shows the hint; the menus show the entry text
    a->setToolTip(tip);
    a->setStatusTip(tip);
    return a;
}
} // namespace

// The commands, each with its icon.
void MainWindow::makeActions() {
    actFindLeds = makeAction(this, "actFindLeds", u"Busca equipos"_s);
    actArchivoNuevo = makeAction(this, "actArchivoNuevo", u"Varadex"_s, u"Nuevo Varadex"_s);
    actArchivoAbrirVaradex = makeAction(this, "actArchivoAbrirVaradex", u"Varadex"_s, u"Abrir Varadex"_s);
    actConfigura = makeAction(this, "actConfigura", u"Configura Varadex"_s, u"Configura"_s);
    actArchivoAbrirTextos = makeAction(this, "actArchivoAbrirTextos", u"Textos"_s, u"Abre Textos"_s);
    actFileSaveTextos = makeAction(this, "actFileSaveTextos", u"Guardar Textos"_s, u"Guarda Textos"_s);
    actNumLeeDatos = makeAction(this, "actNumLeeDatos", u"Lee Datos Numericos"_s);
    actNumSalvaDatos = makeAction(this, "actNumSalvaDatos", u"Guarda Datos Numericos"_s);
    actNumReset = makeAction(this, "actNumReset", u"Reset Datos Numericos"_s);
    actCorta = makeAction(this, "actCorta", u"Cortar"_s);
    actCopia = makeAction(this, "actCopia", u"Copiar"_s);
    actPega = makeAction(this, "actPega", u"Pegar"_s);
    actArchivoNuevo->setShortcut(QKeySequence(u"Ctrl+N"_s));
    actArchivoAbrirVaradex->setShortcut(QKeySequence(u"Ctrl+O"_s));
    actFileSaveTextos->setShortcut(QKeySequence(u"Ctrl+S"_s));
    actCorta->setShortcut(QKeySequence(u"Ctrl+X"_s));
    actCopia->setShortcut(QKeySequence(u"Ctrl+C"_s));
    actPega->setShortcut(QKeySequence(u"Ctrl+V"_s));
    actCascada = makeAction(this, "actCascada", u"Cascada"_s);
    actHorizontal = makeAction(this, "actHorizontal", u"Horizontal"_s);
    actVertical = makeAction(this, "actVertical", u"Vertical"_s);
    actEnviaLedDsply = makeAction(this, "actEnviaLedDsply", u"Envia Mensaje al Led Display"_s);
    actEnviaCronoTimer = makeAction(this, "actEnviaCronoTimer", u"Envia Timer"_s);
    actEnviaHora = makeAction(this, "actEnviaHora", u"Envia Hora/Fecha"_s);
    actEnviaAlarmas = makeAction(this, "actEnviaAlarmas", u"Envia Alarmas"_s);
    actEnviaNum = makeAction(this, "actEnviaNum", u"Envía numéricos"_s);
    actEnviaMetAct = makeAction(this, "actEnviaMetAct", u"Envia Meta-Actual"_s);
    actEnviaTextos = makeAction(this, "actEnviaTextos", u"Envia Textos"_s);
    actEnviaCntdr = makeAction(this, "actEnviaCntdr", u"Envia Datos Contador"_s);
    actEnviaPrincipal =
        makeAction(this, "actEnviaPrincipal", u"Enviar"_s, u"Envia lo principal del tablero activo"_s);
    actEnviaPrincipal->setShortcut(QKeySequence(u"Ctrl+Return"_s));
    actMostrar = makeAction(this, "actMostrar", u"Mostrar Quorvel"_s);
    actOcultar = makeAction(this, "actOcultar", u"Ocultar"_s);
    actSalir = makeAction(this, "actSalir", u"Salir"_s);
    actSalir->setShortcut(QKeySequence(u"Ctrl+Q"_s));
    actAcercaDe = makeAction(this, "actAcercaDe", u"Acerca de "_s);
    actAcercaDe->setShortcut(QKeySequence(u"F1"_s));
    actConfiguracionGeneral = makeAction(this, "actConfiguracionGeneral", u"Configuracion General"_s);
    // Every command has its icon, built into the program (src/gui/icons), so the look does not
    // depend on the desktop's theme; the tool bar shows the icons, the hints are tooltips and
    // status-bar texts.
    const std::pair<QAction*, const char*> icons[] = {{actFindLeds, "search"},
                                                      {actArchivoNuevo, "board-new"},
                                                      {actArchivoAbrirVaradex, "board-open"},
                                                      {actConfigura, "board-configure"},
                                                      {actArchivoAbrirTextos, "texts-open"},
                                                      {actFileSaveTextos, "texts-save"},
                                                      {actNumLeeDatos, "values-read"},
                                                      {actNumSalvaDatos, "values-save"},
                                                      {actNumReset, "values-reset"},
                                                      {actCorta, "cut"},
                                                      {actCopia, "copy"},
                                                      {actPega, "paste"},
                                                      {actCascada, "windows-cascade"},
                                                      {actHorizontal, "windows-horizontal"},
                                                      {actVertical, "windows-vertical"},
                                                      {actEnviaLedDsply, "send-led"},
                                                      {actEnviaCronoTimer, "send-crono"},
                                                      {actEnviaHora, "send-time"},
                                                      {actEnviaAlarmas, "send-alarms"},
                                                      {actEnviaNum, "send-numbers"},
                                                      {actEnviaMetAct, "send-goals"},
                                                      {actEnviaTextos, "send-texts"},
                                                      {actEnviaCntdr, "send-counters"},
                                                      {actEnviaPrincipal, "send-texts"},
                                                      {actMostrar, "show"},
                                                      {actOcultar, "size-down"},
                                                      {actSalir, "quit"},
                                                      {actAcercaDe, "about"},
                                                      {actConfiguracionGeneral, "settings"}};
    for (const auto& [a, name] : icons)
        a->setIcon(QIcon(u":/icons/%1.svg"_s.arg(QLatin1StringView(name))));
}

// The tool bar: the commands' buttons in their groups, the send progress and the clock.
void MainWindow::buildToolBar() {
    m_toolBar = addToolBar(u"Comandos"_s);
    m_toolBar->setObjectName(u"ToolBar"_s);
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(24, 24));
    auto add = [this](QAction* a, const char* tb) {
        m_toolBar->addAction(a);
        if (QWidget* w = m_toolBar->widgetForAction(a)) w->setObjectName(QString::fromLatin1(tb));
    };
    add(actFindLeds, "tbFindLeds");
    m_toolBar->addSeparator();
    add(actArchivoNuevo, "tbArchivoNuevo");
    add(actArchivoAbrirVaradex, "tbArchivoAbrir");
    add(actConfigura, "tbConfigura");
    tbAlfaSeparador = m_toolBar->addSeparator();
    tbAlfaSeparador->setObjectName(u"tbAlfaSeparador"_s);
    add(actArchivoAbrirTextos, "tbAbreTextos");
    add(actFileSaveTextos, "tbGuardaTextos");
    tbNumSeparador = m_toolBar->addSeparator();
    tbNumSeparador->setObjectName(u"tbNumSeparador"_s);
    add(actNumLeeDatos, "tbNumLeeDatos");
    add(actNumSalvaDatos, "tbNumSalvaDatos");
    add(actNumReset, "tbNumReset");
    tbEditSeparador = m_toolBar->addSeparator();
    tbEditSeparador->setObjectName(u"tbEditSeparador"_s);
    add(actCorta, "tbCorta");
    add(actCopia, "tbCopia");
    add(actPega, "tbPega");
    m_toolBar->addSeparator();
    add(actCascada, "tbCascada");
    add(actHorizontal, "tbHorizontal");
    add(actVertical, "tbVertical");
    m_toolBar->addSeparator();
    add(actEnviaLedDsply, "tbEnviaLedDsply");
    add(actEnviaCronoTimer, "tbEnviaCronoTimer");
    add(actEnviaHora, "tbEnviaHora");
    add(actEnviaAlarmas, "tbEnviaAlarmas");
    add(actEnviaNum, "tbEnviaNum");
    add(actEnviaMetAct, "tbEnviaMetAct");
    add(actEnviaTextos, "tbEnviaTextos");
    add(actEnviaCntdr, "tbEnviaCntdr");
    pbEnviaTextos = new QProgressBar(m_toolBar);
    pbEnviaTextos->setObjectName(u"pbEnviaTextos"_s);
    pbEnviaTextos->setMaximumWidth(90);
    pbEnviaTextos->setValue(0);
    m_toolBar->addWidget(pbEnviaTextos);
    m_clock = new QLabel(m_toolBar);
    m_clock->setObjectName(u"Reloj"_s);
    m_toolBar->addWidget(m_clock);
    // Date and time, short enough that the tool bar keeps every button in view at 1024 px.
    const auto showTime = [this] { m_clock->setText(Clock::Now().toString(u" dd/MM/yy HH:mm "_s)); };
    showTime();
    auto* tick = new QTimer(this);
    connect(tick, &QTimer::timeout, this, showTime);
    tick->start(1000);

    m_boardCommands = {actArchivoAbrirTextos, actFileSaveTextos,  actNumLeeDatos, actNumSalvaDatos,
                       actNumReset,           actEnviaCronoTimer, actEnviaHora,   actEnviaAlarmas,
                       actEnviaMetAct,        actEnviaCntdr,      actEnviaNum,    actEnviaLedDsply,
                       actEnviaTextos,        actEnviaPrincipal};
}

// What each command does.
void MainWindow::connectActions() {
    connect(actArchivoAbrirVaradex, &QAction::triggered, this, &MainWindow::actArchivoAbrirVaradexExecute);
    connect(actFindLeds, &QAction::triggered, this, [this] { m_devices->actFindLeds(); });
    for (QAction* a : {actEnviaTextos, actEnviaNum, actEnviaMetAct, actEnviaHora, actEnviaAlarmas,
                       actEnviaCntdr, actEnviaCronoTimer, actEnviaLedDsply})
        connect(a, &QAction::triggered, this, [this, a] { SendCommand(a); });
    connect(actNumLeeDatos, &QAction::triggered, this, &MainWindow::NumLeeDatosCommand);
    connect(actConfigura, &QAction::triggered, this, &MainWindow::actConfiguraVaradexExecute);
    connect(actArchivoNuevo, &QAction::triggered, this, &MainWindow::actFileNewVaradex1Execute);
    connect(actConfiguracionGeneral, &QAction::triggered, this, &MainWindow::ConfiguracionGeneral1Click);
    connect(actNumSalvaDatos, &QAction::triggered, this, [this] { NumSalvaDatosCommand(false); });
    connect(actNumReset, &QAction::triggered, this, [this] { NumSalvaDatosCommand(true); });
    connect(actArchivoAbrirTextos, &QAction::triggered, this, [this] { TextosCommand(false); });
    connect(actFileSaveTextos, &QAction::triggered, this, [this] { TextosCommand(true); });
    ChooseTextsFile = [this](bool save) {
        QFileDialog d(this, QString(), QString(), u"Textos *.txt (*.txt)"_s);
        d.setObjectName(save ? u"SaveDialogTextos"_s : u"OpenDialogTextos"_s);
        d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d.setDefaultSuffix(u"txt"_s);
        if (!save) d.setFileMode(QFileDialog::ExistingFile);
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                             : QString();
    };
    connect(actCascada, &QAction::triggered, this, &MainWindow::Cascada);
    connect(actHorizontal, &QAction::triggered, this, &MainWindow::Horizontal);
    connect(actVertical, &QAction::triggered, this, &MainWindow::Vertical);
    connect(actMostrar, &QAction::triggered, this, [this] {
        show();
        raise();
        activateWindow();
    });
    connect(actOcultar, &QAction::triggered, this, &QWidget::hide);
    // "Salir" ends the program (after its question), tray or not; the close box only hides it.
    connect(actSalir, &QAction::triggered, this, [this] {
        m_leaving = true;
        close();
        m_leaving = false;
    });
    connect(actEnviaPrincipal, &QAction::triggered, this, [this] {
        if (BoardWindow* w = ActiveBoard())
            if (QAction* a = MainCommand(w->Config); a && a->isEnabled()) a->trigger();
    });
    connect(actAcercaDe, &QAction::triggered, this, [this] {
        AboutBox box(this);
        box.exec();
    });
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* archivo = bar->addMenu(u"&Archivo"_s);
    archivo->setObjectName(u"mnArchivo"_s);
    QMenu* nuevo = archivo->addMenu(u"&Nuevo"_s);
    nuevo->addAction(actArchivoNuevo);
    QMenu* abrir = archivo->addMenu(u"A&brir"_s);
    abrir->addAction(menuEntry(actArchivoAbrirTextos));
    abrir->addAction(actArchivoAbrirVaradex);
    actCerrar = makeAction(this, "actCerrar", u"Cerrar"_s);
    actCerrar->setIcon(QIcon(u":/icons/close.svg"_s));
    // Ctrl+W is the board window's own (its window menu), so the entry carries no second one.
    connect(actCerrar, &QAction::triggered, m_mdi, &QMdiArea::closeActiveSubWindow);
    m_boardCommands << actCerrar;
    archivo->addAction(actCerrar);
    archivo->addAction(menuEntry(actFileSaveTextos));
    archivo->addSeparator();
    archivo->addAction(actSalir);
    QMenu* editar = bar->addMenu(u"&Editar"_s);
    editar->setObjectName(u"mnEditar"_s);
    editar->addAction(menuEntry(actCorta));
    editar->addAction(menuEntry(actCopia));
    editar->addAction(menuEntry(actPega));
    // The sends, each in one place: enabled where the active board has it.
    QMenu* comandos = bar->addMenu(u"&Comandos"_s);
    comandos->setObjectName(u"mnComandos"_s);
    comandos->addAction(actEnviaPrincipal);
    comandos->addSeparator();
    for (QAction* a : {actEnviaTextos, actEnviaNum, actEnviaMetAct, actEnviaCntdr, actEnviaCronoTimer,
                       actEnviaHora, actEnviaAlarmas, actEnviaLedDsply})
        comandos->addAction(a);
    comandos->addSeparator();
    comandos->addAction(actFindLeds);
    m_ventana = bar->addMenu(u"&Ventana"_s);
    m_ventana->setObjectName(u"mnVentana"_s);
    connect(m_ventana, &QMenu::aboutToShow, this, &MainWindow::fillWindowMenu);
    fillWindowMenu();
    QMenu* config = bar->addMenu(u"C&onfiguracion"_s);
    config->addAction(actConfiguracionGeneral);
    config->addAction(actConfigura);
    QMenu* ayuda = bar->addMenu(u"A&yuda"_s);
    ayuda->addAction(actAcercaDe);
}

// The menu entry of a command whose tool-bar button follows the active board: an action of its
// own, so that hiding the button never takes the entry out of its menu. It runs the command's
// handlers, carries its shortcut and is enabled with the board commands.
QAction* MainWindow::menuEntry(QAction* command) {
    auto* entry = new QAction(command->icon(), command->text(), this);
    entry->setObjectName(command->objectName() + u"Menu"_s);
    entry->setStatusTip(command->statusTip());
    entry->setShortcut(command->shortcut());
    command->setShortcut({});
    entry->setEnabled(command->isEnabled());
    connect(entry, &QAction::triggered, command, [command] { emit command->triggered(); });
    if (m_boardCommands.contains(command)) m_boardCommands << entry;
    return entry;
}

void MainWindow::fillWindowMenu() {
    m_ventana->clear();
    m_ventana->addAction(actCascada);
    m_ventana->addAction(actHorizontal);
    m_ventana->addAction(actVertical);
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList();
    if (!subs.isEmpty()) m_ventana->addSeparator();
    for (QMdiSubWindow* s : subs) {
        QAction* a = m_ventana->addAction(s->windowTitle());
        a->setCheckable(true);
        a->setChecked(s == m_mdi->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, s] { m_mdi->setActiveSubWindow(s); });
    }
}

// ---- Closing and the tray -------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* e) {
    // While visible (and a tray can bring the window back), closing only hides it.
    if (isVisible() && TrayAvailable && !m_leaving) {
        hide();
        e->ignore();
        return;
    }
    if (!Prompter::Confirm(this, u"Seguro de cerrar Quorvel?"_s)) {
        e->ignore();
        return;
    }
    // Each board keeps what was typed in it; one that cannot, and whose operator wants it, stays.
    for (BoardWindow* w : BoardWindows())
        if (!w->KeepTyped()) {
            e->ignore();
            return;
        }
    m_reallyQuit = true;
    e->accept();
    QCoreApplication::exit(0); // not quit(): that would close (and ask) once more
}

void MainWindow::TrayActivated(QSystemTrayIcon::ActivationReason reason, const QPoint& cursor) {
    if (reason == QSystemTrayIcon::Trigger) { // a left click shows the window, or hides it
        if (isVisible() && !isMinimized()) {
            hide();
        } else {
            showNormal();
            raise();
            activateWindow();
        }
        return;
    }
    if (reason != QSystemTrayIcon::Context) return;
    activateWindow();
    puMenu->popup(TrayMenuPos(cursor));
}

bool MainWindow::event(QEvent* e) {
    // The board commands turn off once no board window is left, at the next repaint.
    if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest ||
        e->type() == QEvent::LayoutRequest)
        if (m_mdi && m_mdi->subWindowList().isEmpty()) EnableBoardCommands(false);
    return QMainWindow::event(e);
}

// ---- Commands -------------------------------------------------------------------------------

void MainWindow::EnableBoardCommands(bool on) {
    for (QAction* a : m_boardCommands)
        a->setEnabled(on);
    pbEnviaTextos->setEnabled(on);
    if (BoardWindow* w = ActiveBoard(); on && w) AdaptToolBar(w->Config);
}

void MainWindow::Cascada() {
    m_mdi->cascadeSubWindows();
}
void MainWindow::Horizontal() {
    tile(Qt::Vertical);
} // one above the other
void MainWindow::Vertical() {
    tile(Qt::Horizontal);
} // side by side

void MainWindow::tile(Qt::Orientation o) {
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList();
    if (subs.isEmpty()) return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = static_cast<int>(subs.size());
    for (int i = 0; i < n; ++i) {
        QRect r = o == Qt::Horizontal ? QRect(area.width() * i / n, 0, area.width() / n, area.height())
                                      : QRect(0, area.height() * i / n, area.width(), area.height() / n);
        subs[i]->showNormal();
        subs[i]->setGeometry(r);
    }
}

QString MainWindow::ApplicationTitle() {
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    name = name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    return name.isEmpty() ? name : name.left(1) + name.mid(1).toLower();
}

void MainWindow::AdaptToolBar(const BoardConfig& b) {
    // Every button keeps its place: what the active board does not have is disabled, not
    // hidden, so the others do not move as boards are activated.
    auto show = [](QAction* a, bool on) { a->setEnabled(on); };
    const QList<QAction*> edit{actCorta, actCopia, actPega};
    for (QAction* a : edit)
        show(a, !b.has(elReloj) && !b.has(elCrono));
    show(actEnviaHora, b.has(elReloj));
    show(actEnviaAlarmas, b.has(elReloj) && (b.ElemER & (erAlarmas | erAlarmasNw)) != 0);
    show(actEnviaCronoTimer, b.has(elCrono));
    for (QAction* a : {actEnviaTextos, actArchivoAbrirTextos, actFileSaveTextos})
        show(a, b.has(elAlfa));
    for (QAction* a : {actNumLeeDatos, actNumSalvaDatos, actNumReset, actEnviaNum})
        show(a, b.has(elNum));
    show(actEnviaMetAct, b.has(elMetAct));
    show(actEnviaCntdr, b.has(elCont));
    show(actEnviaLedDsply, (b.ElemEL & elLed) != 0);
    actEnviaPrincipal->setEnabled(MainCommand(b) != nullptr);
}

// The send a board is mostly sent with: the one Ctrl+Return runs.
QAction* MainWindow::MainCommand(const BoardConfig& b) const {
    if (b.ElemEL & elLed) return actEnviaLedDsply;
    const std::pair<int, QAction*> order[] = {{elAlfa, actEnviaTextos},      {elNum, actEnviaNum},
                                              {elMetAct, actEnviaMetAct},    {elCont, actEnviaCntdr},
                                              {elCrono, actEnviaCronoTimer}, {elReloj, actEnviaHora}};
    for (const auto& [element, action] : order)
        if (b.has(element)) return action;
    return nullptr;
}

// ---- Boards ---------------------------------------------------------------------------------

QString MainWindow::WindowTitle(const QString& name) {
    QString n = name;
    n.replace(u'\\', u'/');
    n = n.mid(n.lastIndexOf(u'/') + 1);
    return n.contains(u'.') ? n.left(n.size() - 4) : n;
}

QList<BoardWindow*> MainWindow::BoardWindows() const {
    QList<BoardWindow*> out;
    for (QMdiSubWindow* s : m_mdi->subWindowList())
        if (auto* c = qobject_cast<BoardWindow*>(s->widget())) out << c;
    return out;
}

BoardWindow* MainWindow::ActiveBoard() const {
    QMdiSubWindow* s = m_mdi->activeSubWindow();
    return s ? qobject_cast<BoardWindow*>(s->widget()) : nullptr;
}

BoardWindow* MainWindow::CreateBoardWindow(const BoardConfig& record, const QString& name) {
    auto* child = new BoardWindow(record);
    child->Runner = Runner();
    // Counter frames of "Internet" boards go by mail, with the settings and the password as they
    // are when the send starts (the window asks on the GUI thread; the mail goes on the worker).
    child->MailerFactory = [this]() -> BoardWindow::MailFn {
        return [s = MailSettings(), pw = m_secrets->Get(QString::fromLatin1(CredentialStore::kSmtp))](
                   const QString& subject, const QByteArray& frame) {
            Mail::SendMail(s, pw, frame, s.mailbox, subject);
        };
    };
    child->MetActAction = actEnviaMetAct;
    QMdiSubWindow* sub = m_mdi->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(WindowTitle(name));
    connect(sub, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { update(); }); });
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    return child;
}

void MainWindow::TieToDevice(BoardWindow* window, TieRule rule) {
    for (int i = 0; i < lvEquipos->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvEquipos->topLevelItem(i);
        const QString mac = item->data(0, Qt::UserRole).toString();
        if (!m_net->Equipos.contains(mac)) continue;
        NetworkDevice& d = m_net->Equipos[mac];
        const bool match =
            rule == TieRule::ByAddress ? d.Ip == window->Config.ipa : d.Mac == window->Config.MacAddr;
        if (match) {
            item->setText(0, window->Config.DisplNombre);
            d.Alias = window->Config.DisplNombre;
        }
    }
}

void MainWindow::actArchivoAbrirVaradexExecute() {
    QFileDialog dialog(this, QString(), QString(), u"Quorvel Board Files (*.qvb)"_s);
    dialog.setObjectName(u"OpenDialogVaradex"_s);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted) return;
    OpenBoards(dialog.selectedFiles());
}

BoardConfig MainWindow::ReadBoardRecord(const QString& path) const {
    const QFileInfo fi(path);
    BoardConfig record = ProgramRecord;
    record.BoardDir = fi.absolutePath() + u'/';
    record.Nombre = fi.fileName();
    ReadBoardFile(record, record.Nombre, DateTimeText::fromQDateTime(Clock::Now()));
    return record;
}

void MainWindow::OpenBoards(const QStringList& files) {
    if (files.isEmpty()) return;
    for (const QString& file : files) {
        try {
            const BoardConfig record = ReadBoardRecord(file);
            BoardWindow* w = CreateBoardWindow(record, record.Nombre);
            if (!BoardWindows().isEmpty()) {
                EnableBoardCommands(true);
                w->FitSize();
                TieToDevice(w, TieRule::ByAddress);
            }
        } catch (const QuorvelError& e) {
            ErrorDisplay::Show(this, e.message());
            return;
        }
    }
    if (files.size() > 1) ArrangeAtOwnSize();
}

// Every board window at its own size, in rows from the top left; a row that is full starts the
// next one. Where the rows run out of height, the rest cascade from the top left, still at their
// own size, so that no window is squeezed below what its content needs.
// The boards side by side in rows at their own size, none over another; what does not fit the
// area below is reached by scrolling it.
void MainWindow::ArrangeAtOwnSize() {
    const QRect area = m_mdi->viewport()->rect();
    int x = 0, y = 0, rowHeight = 0;
    for (QMdiSubWindow* s : m_mdi->subWindowList()) {
        s->showNormal();
        const QSize size = s->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        s->move(x, y);
        x += size.width();
        rowHeight = qMax(rowHeight, size.height());
    }
}

void MainWindow::onSubWindowActivated(QMdiSubWindow* sub) {
    auto* child = sub ? qobject_cast<BoardWindow*>(sub->widget()) : nullptr;
    if (!child) return;
    if (ApplicationTitle() != "Quorvelclock"_L1) AdaptToolBar(child->Config);
}

// ---- New boards -----------------------------------------------------------------------------

QString MainWindow::ProgramDirFor(const QString& applicationDir) {
    // Run from its build or unpacked folder the program keeps its files beside itself; an
    // installed program never writes into a system folder.
    for (const char* prefix : {"/usr/", "/opt/", "/bin", "/sbin"})
        if ((applicationDir + u'/').startsWith(QLatin1StringView(prefix)))
            return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/';
    return applicationDir + u'/';
}

void MainWindow::actFileNewVaradex1Execute() {
    // A new board starts from the active board's record as a template of how boards are
    // reached, or from the program's; never with another board's identity (its address,
    // hardware address and display name), which would tie it to that board's device.
    BoardWindow* active = ActiveBoard();
    BoardConfig start = active ? active->Config : ProgramRecord;
    start.ipa.clear();
    start.MacAddr.clear();
    start.DisplNombre.clear();
    // The first name that is neither a file beside the program's boards nor an open window.
    auto taken = [this](const QString& name) {
        if (QFileInfo::exists(m_programDir + CompleteBoardName(name))) return true;
        for (QMdiSubWindow* s : m_mdi->subWindowList())
            if (s->windowTitle() == WindowTitle(name)) return true;
        return false;
    };
    int n = BoardWindows().size() + 1;
    while (taken(u"Varadex %1"_s.arg(n)))
        ++n;
    start.Nombre = u"Varadex %1"_s.arg(n);
    m_nuevo->Record = start;
    if (!ShowNuevo(*m_nuevo)) return;
    BoardConfig c = m_nuevo->Record;
    // A name the operator typed may be an existing board's: it is replaced only when asked.
    const QString file = m_programDir + CompleteBoardName(PlainFileName(c.Nombre));
    if (QFileInfo::exists(file) &&
        !Prompter::Confirm(this, u"Ya existe el tablero %1. Reemplazarlo?"_s.arg(QFileInfo(file).fileName())))
        return;
    if (c.has(elAlfa)) {
        c.AnchoLinea = 40, c.NumLineas = 8, c.NumColumnas = 3;
        static const int widths[kMaxColumnas] = {20, 5, 15, 1, 1, 1, 1, 1, 1};
        for (int j = 1; j <= kMaxColumnas; ++j)
            c.AnchoCol[j] = widths[j - 1];
        for (int k = 1; k <= kMaxLineas; ++k)
            c.Color[k] = k % 2 ? 1 : 2;
    }
    if (c.has(elNum)) {
        c.TitTab = u"Titulo del Tablero"_s;
        c.NumCampos = 9, c.NumRen = 3, c.NumCol = 3, c.NumIniAdr = 1;
        for (int k = 1; k <= 9; ++k)
            c.CNom[k] = u"Campo %1"_s.arg(k), c.CDig[k] = u"4"_s;
    }
    if (c.has(elMetAct)) {
        if (c.MAs < 1 || c.MAs > kMaxMetaSets)
            c.MAs = 1; // a new goal/actual board has its one goal set, or nothing of it is stored
        c.MANumCampos = 2, c.MANumRen = 2, c.MANumCol = 2;
        c.MANom[1] = u"META"_s, c.MANom[2] = u"ACTUAL"_s, c.MADig[1] = u"4"_s, c.MADig[2] = u"4"_s;
        c.MetaDinam = 0, c.MetaMode = 1;
        c.Ciclo[1] = {0, 1.0, true, true};
    }
    c.BoardDir = m_programDir;
    try {
        QDir().mkpath(m_programDir);
        WriteBoardFile(c, c.Nombre);
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
        return; // no window for a board that could not be written
    }
    CreateBoardWindow(c, CompleteBoardName(c.Nombre));
    if (!BoardWindows().isEmpty()) EnableBoardCommands(true);
    actConfiguraVaradexExecute();
}

// ---- Automatic opening ----------------------------------------------------------------------

void MainWindow::tAutoAbreTimer() {
    const int names = static_cast<int>(AutoAbreLista.size());
    auto openStep = [this, names] {
        if (BoardWindows().size() < names) {
            tAutoAbre->setInterval(10000);
            statusBar()->clearMessage();
            AutoAbre();
            ArrangeAtOwnSize();
        }
    };
    if (lvEquipos->topLevelItemCount() < names) {
        tAutoAbre->setInterval(10000);
        statusBar()->showMessage(u"Buscando..."_s);
        m_devices->actFindLeds([this, openStep] {
            statusBar()->clearMessage();
            for (BoardWindow* w : BoardWindows())
                for (NetworkDevice& d : m_net->Equipos)
                    if (d.Presente && d.Ip == w->Config.ipa) d.Alias = w->Config.DisplNombre;
            openStep();
        });
        return;
    }
    openStep();
}

void MainWindow::AutoAbre() {
    tAutoAbre->stop(); // for good
    for (const QString& entry : AutoAbreLista) {
        try {
            const QString name = PlainFileName(entry);
            bool open = false;
            for (QMdiSubWindow* s : m_mdi->subWindowList())
                open = open || s->windowTitle() == WindowTitle(name);
            if (open) continue;
            const BoardConfig record = ReadBoardRecord(m_programDir + name);
            BoardWindow* w = CreateBoardWindow(record, record.Nombre);
            if (!BoardWindows().isEmpty()) {
                EnableBoardCommands(true);
                w->FitSize();
                TieToDevice(w, TieRule::ByMac);
            }
        } catch (const QuorvelError& e) {
            ErrorDisplay::Show(this, e.message());
            return;
        }
    }
}

// ---- General settings and the daily synchronisation -----------------------------------------

void MainWindow::SincronizaRelojes(std::function<void()> done) {
    QStringList ips;
    for (int i = 0; i < lvEquipos->topLevelItemCount(); ++i) {
        const QString mac = lvEquipos->topLevelItem(i)->data(0, Qt::UserRole).toString();
        if (m_net->Equipos.contains(mac)) ips << m_net->Equipos[mac].Ip;
    }
    // The program's values, not whichever board was last looked at: the run is everybody's.
    const int contAddr = ProgramRecord.ContAddr, modo = ProgramRecord.ModoReloj;
    const Frames::ClockTimes clock = Frames::ClockTimes::of(ProgramRecord);
    const QString logDir = m_programDir;
    // One job for the whole run, queued behind whatever the main link is doing. Each device's
    // log line is written on the worker as soon as that device is done, stamped with that
    // moment, so a run cut short keeps the lines of the devices it reached. The device's log is
    // named by its address, beside the program's boards. Failures to write come back to be shown.
    m_mainLink->Enqueue<QStringList>(
        this,
        [ips, contAddr, modo, clock, logDir](ILinkOps& link, ISendReport&) {
            return SendOps::SincronizaEquipos(ips, logDir, contAddr, modo, clock, link);
        },
        [this, done](const QStringList& errors, const QString& error) {
            for (const QString& e : errors)
                ErrorDisplay::Show(this, e);
            if (!error.isEmpty()) ErrorDisplay::Show(this, error);
            if (done) done();
        });
}

void MainWindow::tRelojesAutoSyncTimer() {
    m_dailySync->Check();
}

void MainWindow::ConfiguracionGeneral1Click() {
    try {
        LoadGeneralSettings(GeneralSettingsPath(), General, ProgramRecord,
                            DateTimeText::fromQDateTime(Clock::Now()));
        m_configGeneral->ProgramDir = m_programDir;
        const BoardWindow* active = ActiveBoard();
        m_configGeneral->GoalBoardActive = active && active->Config.has(elMetAct);
        ShowGeneral(*m_configGeneral);
        if (m_boardLink) // the serial mapping as the dialog left it
            m_boardLink->SetSerialDevices(General.SerialDevices);
        m_configuracion->SerialDevices = General.SerialDevices;
        QDir().mkpath(m_programDir);
        SaveGeneralSettings(GeneralSettingsPath(), General, ProgramRecord);
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
        return;
    }
    // Boards without a clock of their own take the program's clock values, as reading them does.
    for (BoardWindow* w : BoardWindows())
        if (!w->Config.has(elReloj)) {
            w->Config.ModoReloj = ProgramRecord.ModoReloj;
            w->Config.Tiempohora = ProgramRecord.Tiempohora;
            w->Config.Tiempofecha = ProgramRecord.Tiempofecha;
            w->Config.SincRel = ProgramRecord.SincRel;
        }
    if (General.AutoSync)
        m_dailySync->RunNow(false); // at once; the day's record is left as it is
    else
        m_dailySync->Stop();
}

// ---- Mail -----------------------------------------------------------------------------------

MailServerSettings MainWindow::MailSettings() const {
    MailServerSettings s;
    s.smtpServer = General.SmtpServer;
    s.smtpPort = General.SmtpPort;
    s.smtpLogin = General.SmtpLogin;
    s.mailbox = General.Mailbox;
    s.pop3Server = General.Pop3Server;
    s.pop3Port = General.Pop3Port;
    return s;
}

void MainWindow::btnLeeMensajesClick() {
    const MailServerSettings s = MailSettings();
    const QString pw = m_secrets->Get(QString::fromLatin1(CredentialStore::kPop3));
    // The mailbox is read off the GUI thread, on the main link's worker, after whatever the
    // link is doing.
    using Last = std::optional<Mail::MailMessage>;
    m_mainLink->Enqueue<Last>(
        this,
        [s, pw](ILinkOps&, ISendReport&) -> Last {
            const QList<Mail::MailMessage> all = Mail::ReadMailbox(s, pw);
            const Mail::MailMessage* m = Mail::LastFromMailbox(all, s); // only the mailbox's own messages
            return m ? Last(*m) : std::nullopt;
        },
        [this](const Last& m, const QString& error) {
            if (!error.isEmpty()) {
                ErrorDisplay::Show(this, error);
            } else if (m) {
                edtAsunto->setText(m->subject);
                edtHrFe->setText(QLocale().toString(m->date.toLocalTime(), QLocale::ShortFormat));
                edtBody->setText(m->firstLine);
            }
            emit mailboxDone();
        });
}

void MainWindow::btnEnviaComandoClick() {
    const QString host = edtAsunto->text();
    const QByteArray command = Cp1252::encode(edtBody->text()) + '\r';
    QPointer<MainWindow> self(this);
    m_mainLink->Enqueue(
        [host, command](ILinkOps& link, ISendReport&) {
            link.ConnectTcp(host, 10001);
            link.WriteTcp(command);
            link.DisconnectTcp();
            return QByteArray();
        },
        [self](const QByteArray&, const QString& error) {
            if (!self) return;
            if (!error.isEmpty()) ErrorDisplay::Show(self, error); // shown, not logged
            emit self->mailboxDone();
        });
}
