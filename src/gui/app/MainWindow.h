#pragma once
#include "core/config/BoardFile.h"
#include "core/config/GeneralSettings.h"
#include "gui/app/BoardHost.h"

#include <QDateTime>
#include <QDialog>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class QTreeWidget;
class LinkThread;
class BoardWindow;
class NetworkModule;
class DevicePanel;
class BoardConfigDialog;
class NewBoardDialog;
class GeneralSettingsDialog;
class CredentialStore;
class DailyClockSync;
class QGroupBox;
class QLineEdit;
class QPushButton;
struct MailServerSettings;

// The about box.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

// The main window: the frame of the board windows, the commands, the tray icon.
class MainWindow : public QMainWindow, public BoardHost {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- Boards ----
    // Reads each file into a record of its own and opens a window for it; each board's folder is
    // its own file's. Stops at the first file that cannot be read (the error is shown).
    void OpenBoards(const QStringList& files);
    BoardWindow* CreateBoardWindow(const BoardConfig& record, const QString& name);
    enum class TieRule { ByAddress, ByMac };
    void TieToDevice(BoardWindow* window, TieRule rule);
    static QString WindowTitle(const QString& name);
    QList<BoardWindow*> BoardWindows() const override;
    BoardWindow* ActiveBoard() const override;

    // ---- Commands ----
    void EnableBoardCommands(bool on);
    void Cascada();
    void Horizontal();
    void Vertical();
    void ArrangeAtOwnSize();
    // The tool bar follows the board that became active.
    void AdaptToolBar(const BoardConfig& board);
    // The send a board is mostly sent with (Ctrl+Return); nullptr when it has none.
    QAction* MainCommand(const BoardConfig& board) const;
    // The status bar's name of a send, by its kind's code ("texts": "Textos").
    static QString SendCaption(const QString& kind);
    static QString ApplicationTitle();

    // The main window's send commands: nothing without a board window or when the active
    // board lacks the element; the action is disabled while the send runs.
    void SendCommand(QAction* action);
    // The data-file commands of the active board; chooseFile asks the operator for a file
    // (tests answer instead): save true for a save dialog.
    std::function<QString(bool save)> ChooseTextsFile;
    void NumLeeDatosCommand();
    // Configures the active board: its file is read, the dialog edits the record, the file is
    // written and the window rebuilt.
    void actConfiguraVaradexExecute();
    BoardConfigDialog* Configuracion() const { return m_configuracion; }

    // ---- New boards, general settings, automatic opening, daily synchronisation ----
    void actFileNewVaradex1Execute();
    void ConfiguracionGeneral1Click();
    void tAutoAbreTimer();
    void AutoAbre();
    void tRelojesAutoSyncTimer();
    // The time frame to every device of the latest search, over the main link; done runs after.
    void SincronizaRelojes(std::function<void()> done = {});
    QString GeneralSettingsPath() const { return m_programDir + QStringLiteral("ConfigGeneral.qvb"); }
    // Where a program installed under a system prefix keeps its files instead of beside itself.
    static QString ProgramDirFor(const QString& applicationDir);
    NewBoardDialog* NuevoVaradex() const { return m_nuevo; }
    GeneralSettingsDialog* ConfigGeneral() const { return m_configGeneral; }
    std::function<bool(NewBoardDialog&)> ShowNuevo;
    std::function<void(GeneralSettingsDialog&)> ShowGeneral;
    DailyClockSync* DailySync() const { return m_dailySync; }

    // ---- Mail ----
    CredentialStore* Secrets() const { return m_secrets; }
    MailServerSettings MailSettings() const;
    void btnLeeMensajesClick();
    void btnEnviaComandoClick();

signals:
    void mailboxDone();

public:
    std::function<void(BoardConfigDialog&)> ShowConfiguracion;
    void NumSalvaDatosCommand(bool reset);
    void TextosCommand(bool save);
    SendRunner* Runner() override;

    LinkThread* MainLink() const { return m_mainLink; }
    LinkThread& BoardLink();
    NetworkModule* NetConfig() const override { return m_net; }
    DevicePanel* Devices() const override { return m_devices; }
    QMdiArea* mdiArea() const override { return m_mdi; }
    QWidget* HostWindow() override { return this; }
    QAction* SearchAction() const override { return actFindLeds; }
    QProgressBar* ProgressBar() const override { return pbEnviaTextos; }
    QString ProgramDir() const { return m_programDir; }
    void SetProgramDir(const QString& dir) { m_programDir = dir.endsWith(u'/') ? dir : dir + u'/'; }

    GeneralSettings General;
    QStringList& AutoAbreLista = General.AutoAbreLista;
    // What every board read by this program starts from: the serial defaults and the general
    // settings' clock display values, which a board without a clock of its own keeps. Each open
    // board has its own record, in its window's session; this is nobody's board.
    BoardConfig ProgramRecord;
    // The record of the board file at path as this program reads it: the program's record, then
    // the file, with its folder as the board's folder. Throws QuorvelError as reading does.
    BoardConfig ReadBoardRecord(const QString& path) const;

    // Asks the operator Yes or No; tests answer instead.
    // Whether the desktop offers a tray; when it does not, closing asks at once.
    bool TrayAvailable;
    // Where the tray menu opens for a right click at pos (80 pixels above the pointer).
    static QPoint TrayMenuPos(const QPoint& cursor) { return cursor - QPoint(0, 80); }
    void TrayActivated(QSystemTrayIcon::ActivationReason reason, const QPoint& cursor);

    QMenu* puMenu;
    QTimer* tAutoAbre;
    QTimer* tRelojesAutoSync;
    QAction *actFindLeds, *actArchivoNuevo, *actArchivoAbrirVaradex, *actConfigura, *actArchivoAbrirTextos,
        *actFileSaveTextos, *actNumLeeDatos, *actNumSalvaDatos, *actNumReset, *actCorta, *actCopia, *actPega,
        *actCascada, *actHorizontal, *actVertical, *actEnviaLedDsply, *actEnviaCronoTimer, *actEnviaHora,
        *actEnviaAlarmas, *actEnviaNum, *actEnviaMetAct, *actEnviaTextos, *actEnviaCntdr, *actMostrar,
        *actOcultar, *actSalir, *actAcercaDe, *actConfiguracionGeneral, *actEnviaPrincipal, *actCerrar;
    QAction *tbEditSeparador, *tbAlfaSeparador, *tbNumSeparador;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    QGroupBox* gbxMailInbox;
    QLineEdit *edtAsunto, *edtHrFe, *edtBody;
    QPushButton *btnLeeMensajes, *btnEnviaComando;
    QProgressBar* pbEnviaTextos;
    QTreeWidget* lvEquipos;
    void buildMenus();
    QAction* menuEntry(QAction* command);
    void makeActions();
    void buildToolBar();
    void connectActions();
    void actArchivoAbrirVaradexExecute();
    void onSubWindowActivated(QMdiSubWindow* sub);
    void fillWindowMenu();
    void tile(Qt::Orientation o);

    QMdiArea* m_mdi;
    QToolBar* m_toolBar;
    QMenu* m_ventana;
    QLabel* m_clock;
    QSystemTrayIcon* m_tray = nullptr;
    LinkThread* m_mainLink;
    LinkThread* m_boardLink = nullptr;
    class SendRunner* m_runner = nullptr;
    NetworkModule* m_net;
    DevicePanel* m_devices = nullptr;
    BoardConfigDialog* m_configuracion = nullptr;
    NewBoardDialog* m_nuevo = nullptr;
    GeneralSettingsDialog* m_configGeneral = nullptr;
    CredentialStore* m_secrets = nullptr;
    DailyClockSync* m_dailySync = nullptr;
    QString m_programDir;
    QList<QAction*> m_boardCommands;
    bool m_reallyQuit = false;
    bool m_leaving = false; // "Salir": the close ends the program, tray or not
};
