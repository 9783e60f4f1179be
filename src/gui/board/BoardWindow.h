#pragma once
#include "core/board/BoardSession.h"
#include "core/board/KeptValues.h"
#include "core/config/BoardConfig.h"
#include "core/protocol/SendOps.h"
#include "gui/app/SendRunner.h"

#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// A grid whose cells are indexed as the board's layout numbers them: row 0 and column 0 are
// the fixed header cells, lines and fields start at 1. canSelect decides which cells may take
// the selection; beforeSelect runs on every attempt.
class BoardGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit BoardGrid(QWidget* parent = nullptr);
    QString cellText(int row, int col) const;
    void setCellText(int row, int col, const QString& text);
    std::function<bool(int row, int col)> canSelect;
    std::function<void()> beforeSelect;
    // Filters a typed character (masked text of the cell, character): false drops it.
    std::function<bool(int row, int col, QChar ch)> charFilter;
    // Enter, or an arrow key up or down, on a value cell.
    std::function<void(int row, int col, int key)> onCommitKey;
    // The edit mask of a cell (empty: none) and the number of characters it takes.
    std::function<QString(int row, int col)> editMask;

    bool trySelect(int row, int col); // as a click does
    // The text of the in-place editor while a cell is being edited, else empty.
    QString editorText() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QPointer<QWidget> m_editor;
};

// The window of one open board.
class BoardWindow : public QWidget {
    Q_OBJECT
public:
    // A view of the board whose record is given; the window's session owns it from here on.
    explicit BoardWindow(const BoardConfig& record = {}, QWidget* parent = nullptr);
    ~BoardWindow() override;

    // What the window shows and sends runs in its session; the window is its view.
    BoardSession* Session;
    BoardConfig& Config; // the window's copy of the record
    IdxArray<QString, 1, kMaxCampos>& NumValores;
    IdxArray<QString, 1, kMaxCampos>& MAValores;

    void BuildView();
    void FitWidth();
    // The window at the size its content needs: FitWidth, widened where a grid or a caption
    // needs more, and as high as its sections.
    void FitSize();
    int ContentWidth() const;
    void SetPNombre(const QString& v) { Config.DisplNombre = v; }
    void SetIpA(const QString& v) { Config.ipa = v; }
    void SetMac(const QString& v) { Config.MacAddr = v; }
    QString GetDisplayAddress(int index) const;

    // Tidies the current numeric cell and checks it against its field's maximum.
    void ValidaCampoNum(const QString& text);
    // Which numeric field a value cell of sgN holds.
    int NumFieldOf(int row, int col) const { return (row - 1) * Config.NumCol + col / 2; }

    // The "Programar" boxes of several counters, by row (1..MultiDSA).
    QList<QCheckBox*> ProgramarBoxes() const { return m_programar; }

    // ---- Sending through the board link ----
    SendRunner* Runner = nullptr;
    // Mails one counter frame for the "Internet" interface (set by the main window).
    using MailFn = std::function<void(const QString& subject, const QByteArray& frame)>;
    // Gives the mailer of one send, with the mail settings of that moment (set by the main window).
    std::function<MailFn()> MailerFactory;
    // What a send takes from the window, taken now on the GUI thread.
    SendOps::SendContext Snapshot() const;
    // Runs the operation of kind as the window's command does; false (nothing sent) when the
    // link is busy. done runs when it has ended.
    bool RunKind(SendPlans::Kind kind, Completion done = {}, const SendOps::SendContext* prepared = nullptr);
    void EnviaSemaforo(int light);
    void ShowSemaforo(); // the button of the light in the record
    void SolicitaDatosClick();
    void SolicitaCuentaClick();
    void HoraClick();          // tbHora: the time to the LED display's address
    void EnviaLedLineaClick(); // tbLDEnviaTexto: the focused row
    void EnviaLedBrilloClick(int row);

    // ---- User data files ----
    bool NumLeeDatos();
    void MALeeDatos();
    void NumSalvaDatos(const QString& name);
    void NumReset(const QString& name);
    void TextosAbre(const QString& name);
    void TextosGuarda(const QString& name);
    QStringList TextLines() const; // the text grid's cells, line by line, as the texts file holds them
    // The value cells of sgN and sgMA in slot order (row, column).
    QList<std::pair<int, int>> NumValueCells() const;
    QList<std::pair<int, int>> MAValueCells() const;

    // ---- What was typed, kept across close and restart ----
    // The window's lines, values and LED rows as they stand.
    KeptValues Typed() const;
    // Keeps them in the board's kept file; on a write error, asks whether to go on without them.
    // false: the operator keeps the window (nothing is lost).
    bool KeepTyped();
    QString KeptPath() const;

    // ---- Timers ----
    void tNumTmrAutoRdTimer();
    void tMATmrAutoRdTimer();
    void tDiggTmrAutoTimer();
    void tRelojTmrAutoSyncTimer();
    // The main window's goal/actual command, disabled while the goal/actual timer reads.
    QAction* MetActAction = nullptr;
    // The counter dialog cycle (double click on pnlCont): board file -> record, window over it,
    // the dialog, record -> board file -> window. Errors of the board file are shown.
    void ConfigContadorCycle();
    std::function<void(class CounterDialog&)> ShowConfigContador;

    // ---- LED display editor ----
    int FocusedLedRow() const { return m_ledRow; }
    void LedFontStep(bool up);
    void BorraTexto();
    static int LedSize(class QTextEdit* e);

    // The session's timers.
    QTimer *tNumTmrAutoRd, *tMATmrAutoRd, *tDiggTmrAuto, *tRelojTmrAutoSync;

    static constexpr int kDefaultRowHeight = 20;
    static constexpr int kGridLineWidth = 1;
    static constexpr int kLedGroupDesignHeight = 169;

signals:
    void activated(BoardWindow* self);

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    BoardGrid* sgP;
    BoardGrid* sgN;
    BoardGrid* sgMA;
    BoardGrid* sgMultiCont;
    BoardGrid* sgRljMultiReg;
    QStatusBar* sbChild;
    QLabel* sbPanel0;
    QLabel* sbPanel1;
    QLabel* lTitulo;
    QFrame* chClockPanel;
    QLabel* chClock;
    QLabel* pnlRljAlfa;
    QWidget* pnlMetaActual;
    QWidget* Panel5;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *eIncMet, *eIncAct, *eAmbar, *eVerde;
    QPushButton* btnSolicitaDatos;
    QFrame* pnlContador;
    QFrame* pnlCont = nullptr;
    QLabel* pnlContCaption;
    QLabel* pnlContValor;
    QPushButton* bbtnRefreshCount;
    QCheckBox* CheckBox1;
    QLabel* pnlContSec1;
    QLabel* pnlContSec2;
    QLabel* pnlCronoTimer;
    QWidget* pnlClockMulti;
    QWidget* pnlSemaforo;
    QToolBar* tbSemaforo;
    QToolButton *tbRjo, *tbAma, *tbVde, *tbApagado;
    QWidget *tbSeparador1, *tbSeparador2;
    QGroupBox* gbLedDsply;
    // Null until built: the event filter sees events of the controls built before them.
    QWidget* pnlLedDsply[4] = {};
    QTextEdit* reLedDsply[4] = {};
    QSpinBox* updwnBright[4] = {};
    QProgressBar* pbarBright[4] = {};
    QToolBar* ToolBar1;
    QToolButton *tbBorra, *tbLDFontUp, *tbLDFontDown, *tbHora, *tbLDEnviaTexto, *tbLDEnviaFont;
    QSpinBox* seLEDEnviaSpeed;
    std::pair<int, int> m_numBuilt{0, 0}; // the rows and columns the numeric grid was built with
    void sizeNamePanel();
    QWidget* windowFrame(); // the MDI sub-window around this, or this
    bool collectNumValues(SendPlans::Kind kind);
    void showValuesRead(const QString& file, BoardGrid* grid, const QList<std::pair<int, int>>& cells,
                        const IdxArray<QString, 1, kMaxCampos>& values, bool numeric);
    void buildClock();
    void buildAlfa();
    void buildNum();
    // The window's sections, made once by the constructor.
    void makeTitleAndStatus(QVBoxLayout* layout);
    void makeClockStrip(QVBoxLayout* layout);
    void makeGrids(QVBoxLayout* layout);
    void makeGoalActualPanel(QVBoxLayout* layout);
    void makeCounterPanel(QVBoxLayout* layout);
    void makeChronoAndRegions(QVBoxLayout* layout);
    void makeSemaphoreStrip(QVBoxLayout* layout);
    void makeLedGroup(QVBoxLayout* layout);
    void connectSession();
    void connectButtons();
    void buildMetAct();
    void buildCounter();
    void buildLed();
    void tidyNumCells();
    QList<std::pair<int, int>> maSendCells() const; // the goal/actual cells a send reads, in order
    void restoreTyped();
    void updateClock();
    bool eventFilter(QObject* o, QEvent* e) override;
    QString dataPath(const QString& name) const { return Session->DataPath(name); }
    void logEvent(int code) { Session->LogEvent(code); }

    std::unique_ptr<SessionSender> m_sender;
    // Writes the kept file when a send starts, off the window's thread; made at the first send.
    std::unique_ptr<KeptValuesWriter> m_keptWriter;
    int m_ledRow = -1;
    QTimer* m_clockTick;
    QList<QCheckBox*> m_programar;
};

// Fonts of the board look: the LED line fonts and the seven-segment values, with fallbacks.
namespace BoardFonts {
QFont LineFont(int fontCode, const QFont& gridFont);
QFont SevenSegment(int pointSize);
QColor LineColor(int colorCode);
} // namespace BoardFonts
