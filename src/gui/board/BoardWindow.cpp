/*
 * Builds and lays out the board window: title and status line, clock strip, text and numeric
 * grids, goal/actual panel, counter, chronometer, semaphore and LED group, all stacked in one
 * vertical layout. BoardGrid carries hooks (canSelect, beforeSelect, editMask, charFilter,
 * onCommitKey) that the window fills in to set each grid's typing rules, and BoardDelegate paints
 * and edits cells in the board's colours and fonts, read from Config at paint time. BuildView
 * shows and sizes each section from Config and starts the session's readings. The constructor must
 * build every widget before connecting the session and the buttons, and only then set Config and
 * rebuild. Sends go through WindowSender to the window's Runner.
 */
#include "gui/board/BoardWindow.h"

#include "core/Clock.h"

#include "core/board/BoardCommands.h"
#include "core/protocol/Frames.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/board/GridRules.h"
#include "gui/board/TimedMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// An LED row's editor: a paste or a drop takes what typing could (two lines, 200 characters,
// nothing the row cannot show), in the row's own format; what does not fit is left out with a
// beep, as a key press beyond the limit.
class LedEditor : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    // Any source with text is accepted here; how much of it goes in is decided in
    // insertFromMimeData.
    bool canInsertFromMimeData(const QMimeData* source) const override { return source->hasText(); }
    void insertFromMimeData(const QMimeData* source) override {
        if (!source->hasText()) return;
        QTextCursor c = textCursor();
        // One edit block makes removing the selection and inserting the new text a single undo
        // step.
        c.beginEditBlock();
        // The selection goes first, so the room it frees counts toward what may be inserted.
        c.removeSelectedText();
        const QTextDocument* d = document();
        // The length counts the first two blocks only, the same count the key filter in
        // BoardWindow::eventFilter uses, so a paste and typing reach the same limit.
        int length = static_cast<int>(d->firstBlock().text().size());
        if (d->blockCount() > 1) length += static_cast<int>(d->firstBlock().next().text().size());
        // What the text would give with no limit: comparing its size with the fitted text tells
        // whether anything was left out.
        const QString all = BoardCommands::LedInsertable(source->text(), INT_MAX, INT_MAX);
        // Room left is the character limit minus what is already there, and the line limit minus
        // the blocks there. For example, with a 200-character limit and 150 characters present, at
        // most 50 more may go in.
        const QString fits =
            BoardCommands::LedInsertable(source->text(), BoardCommands::kLedMaxChars - length,
                                         BoardCommands::kLedMaxLines - d->blockCount());
        // Each newline in the fitted text becomes a new block rather than a line break inside a
        // block, so the block count stays the line count the limits rely on.
        const QStringList lines = fits.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) c.insertBlock();
            c.insertText(lines[i]);
        }
        c.endEditBlock();
        // The caret ends after the inserted text.
        setTextCursor(c);
        // The beep only sounds when the limits cut something, not on every paste.
        if (fits.size() < all.size()) QApplication::beep();
    }
};
} // namespace

namespace {
// The digits of a field as the grid uses them; a text that is no number counts as none.
int IniDigits(const QString& text) {
    // For example, " 5 " gives 5, and "" or "x" gives 0, so a field with bad digits gets no mask.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

// ---- Fonts ----------------------------------------------------------------------------------

namespace BoardFonts {

namespace {
QString sevenSegmentFamily() {
    // The static local is initialised once, so the font files are registered at most once and
    // every later call returns the cached family.
    static const QString family = [] {
        // The DSEG fonts of the system, when installed; a monospaced font otherwise.
        for (const char* path : {"/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf",
                                 "/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf"}) {
            // addApplicationFont gives -1 when a file is missing or cannot be loaded; the bold
            // face is tried before the regular one.
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
            if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
                return QFontDatabase::applicationFontFamilies(id).first();
        }
        // With neither file usable, the system's fixed-width font stands in, so the segment
        // displays still line up.
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return family;
}

// All dot-matrix faces are bold at the size the caller gives.
QFont dotFont(const QString& family, int pointSize) {
    QFont f(family, pointSize, QFont::Bold);
    f.setStyleHint(QFont::Monospace); // the dot-matrix faces fall back to a fixed face
    return f;
}
} // namespace

// A line's font code picks its face and size: 5 or 7 give the small dots at 14, 10 or 15 the
// medium dots at 24, and 24 the large dots at 32. Any other code keeps the grid's own font. The
// three groups match the single, double and triple row heights of lineRowHeight.
QFont LineFont(int code, const QFont& gridFont) {
    switch (code) {
    case 5:
    case 7:
        return dotFont(u"DOTS 7"_s, 14);
    case 10:
    case 15:
        return dotFont(u"DOTS 16"_s, 24);
    case 24:
        return dotFont(u"DOTS 24"_s, 32);
    default:
        return gridFont;
    }
}

// Used for every red numeric readout: value cells, clock, counter and chronometer.
QFont SevenSegment(int pointSize) {
    QFont f(sevenSegmentFamily(), pointSize);
    f.setStyleHint(QFont::Monospace);
    return f;
}

// Colour code 1 gives orange, 2 gives green, and anything else gives red.
QColor LineColor(int code) {
    switch (code) {
    case 1:
        return QColor(0xFF, 0x80, 0x00);
    case 2:
        return QColor(0x00, 0xFF, 0x00);
    default:
        return QColor(0xFF, 0x00, 0x00); // red, also for codes outside the table
    }
}

} // namespace BoardFonts

// ---- Grid -----------------------------------------------------------------------------------

BoardGrid::BoardGrid(QWidget* parent) : QTableWidget(parent) {
    // Without headers, row 0 and column 0 act as the fixed cells that the delegate paints as
    // buttons.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a double click, on any typed key, or on the platform's edit key.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
    // A zero minimum lets a section be set to 0 or 1 pixel, as buildNum and buildMetAct do to
    // collapse name columns and row 0.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    // The black base fills any area to the right or below the last cell.
    QPalette p = palette(); // the board look: whatever no cell covers is black too
    p.setColor(QPalette::Base, Qt::black);
    setPalette(p);
}

// A cell that was never given an item reads as empty.
QString BoardGrid::cellText(int row, int col) const {
    const QTableWidgetItem* i = item(row, col);
    return i ? i->text() : QString();
}

// Items are created on demand, so callers can write any cell inside the grid's current size.
void BoardGrid::setCellText(int row, int col, const QString& text) {
    QTableWidgetItem* i = item(row, col);
    if (!i) {
        i = new QTableWidgetItem;
        setItem(row, col, i);
    }
    i->setText(text);
    // Cells in row 0 or column 0 are set enabled only, each time they are written, so they can be
    // neither selected nor edited.
    if (row == 0 || col == 0) i->setFlags(Qt::ItemIsEnabled); // the fixed cells
}

// Gives the open line editor's text only while the grid is editing; otherwise it is empty, and
// charFilter then judges a key against empty text.
QString BoardGrid::editorText() const {
    auto* line = qobject_cast<QLineEdit*>(m_editor.data());
    return line && state() == QAbstractItemView::EditingState ? line->text() : QString();
}

// beforeSelect runs even when the cell is then refused. A row or column of 0 is always refused,
// and canSelect can refuse further cells.
bool BoardGrid::trySelect(int row, int col) {
    if (beforeSelect) beforeSelect();
    if (row < 1 || col < 1 || (canSelect && !canSelect(row, col))) return false;
    setCurrentCell(row, col);
    return true;
}

// A press outside every cell goes to the base class; a press on a refused cell is swallowed, so
// neither the selection nor editing start.
void BoardGrid::mousePressEvent(QMouseEvent* e) {
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (idx.isValid() && !trySelect(idx.row(), idx.column())) return; // the selection stays where it was
    QTableWidget::mousePressEvent(e);
}

// The base move may land on a refused cell; it is made current for a moment so the next base move
// continues from it. For example, in sgN only even columns are allowed, so Right from (1,2) gives
// (1,3), which is refused, and then (1,4).
QModelIndex BoardGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex from = currentIndex();
    QModelIndex to = QTableWidget::moveCursor(action, modifiers);
    // Step over cells that cannot take the selection (names, fixed cells).
    for (int guard = 0; to.isValid() && guard < columnCount() * rowCount(); ++guard) {
        if (to.row() >= 1 && to.column() >= 1 && (!canSelect || canSelect(to.row(), to.column()))) break;
        setCurrentIndex(to);
        const QModelIndex next = QTableWidget::moveCursor(action, modifiers);
        // When the base move cannot go further (the edge of the grid), the cursor goes back to
        // where it started.
        if (next == to) {
            to = from;
            break;
        }
        to = next;
    }
    // beforeSelect only runs when the cursor really moves.
    if (beforeSelect && to != from) beforeSelect();
    return to;
}

// These keys reach the grid only while no editor is open; an open editor's keys go through
// eventFilter instead.
void BoardGrid::keyPressEvent(QKeyEvent* e) {
    const QModelIndex idx = currentIndex();
    // The commit callback runs before the base class moves the cursor, so it still sees the cell
    // that was current.
    if (idx.isValid() && onCommitKey && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
        onCommitKey(idx.row(), idx.column(), e->key());
    if (idx.isValid() && onCommitKey && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down))
        onCommitKey(idx.row(), idx.column(), e->key());
    // A printable key refused by charFilter is dropped here, before AnyKeyPressed could open an
    // editor with it.
    if (idx.isValid() && charFilter && !e->text().isEmpty() && e->text()[0].isPrint() &&
        !charFilter(idx.row(), idx.column(), e->text()[0]))
        return; // a typed character that would start editing is filtered too
    QTableWidget::keyPressEvent(e);
}

bool BoardGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Fixed and refused cells never open an editor, whatever the trigger.
    if (index.row() < 1 || index.column() < 1 || (canSelect && !canSelect(index.row(), index.column())))
        return false;
    const bool started = QTableWidget::edit(index, trigger, event);
    if (started) {
        // The editor is found as the cell's index widget or, failing that, as the focus widget; it
        // is remembered for editorText.
        if (auto* line = qobject_cast<QLineEdit*>(indexWidget(index) ? indexWidget(index) : focusWidget())) {
            m_editor = line;
            // The length limit is one less than the mask: a mask of 6 characters allows 5.
            const QString mask = editMask ? editMask(index.row(), index.column()) : QString();
            // An empty mask is stored too, so an editor reused from another cell does not keep
            // that cell's mask.
            line->setProperty("editMask", mask);
            if (!mask.isEmpty()) line->setMaxLength(static_cast<int>(mask.size()) - 1);
            // The filter lets eventFilter catch the commit keys and filter characters while
            // editing.
            line->installEventFilter(this);
        }
    }
    return started;
}

bool BoardGrid::eventFilter(QObject* o, QEvent* e) {
    auto* line = qobject_cast<QLineEdit*>(o);
    if (line && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QModelIndex idx = currentIndex();
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Up ||
            k->key() == Qt::Key_Down) {
            // The text goes into the cell before the editor closes, so onCommitKey reads the
            // committed text with cellText.
            setCellText(idx.row(), idx.column(), line->text());
            closeEditor(line, QAbstractItemDelegate::NoHint);
            if (onCommitKey) onCommitKey(idx.row(), idx.column(), k->key());
            // Up and Down then go to the base class's key handler, not to
            // BoardGrid::keyPressEvent, so the cursor moves without onCommitKey running a second
            // time.
            if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) QTableWidget::keyPressEvent(k);
            return true;
        }
        // Inside the editor as well, a printable key refused by charFilter is eaten.
        if (charFilter && !k->text().isEmpty() && k->text()[0].isPrint() &&
            !charFilter(idx.row(), idx.column(), k->text()[0]))
            return true;
    }
    return QTableWidget::eventFilter(o, e);
}

namespace {
// Lines is the text grid; Values covers the numeric and the goal/actual grids.
enum class GridKind { Lines, Values };

// Cells are painted on black with the board's colours and fonts, from the window's Config at each
// paint, so a rebuilt Config shows at the next repaint.
class BoardDelegate : public QStyledItemDelegate {
public:
    BoardDelegate(BoardWindow* w, GridKind kind, QObject* parent)
        : QStyledItemDelegate(parent), m_w(w), m_kind(kind) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
        const int row = idx.row(), col = idx.column();
        const QString text = idx.data().toString();
        const QRect r = opt.rect;
        const QColor face = QApplication::palette().color(QPalette::Button);
        p->save();
        p->setClipRect(r);
        // Fixed cells look like buttons: the button face with black text.
        if (row == 0 || col == 0) {
            p->fillRect(r, face);
            p->setPen(Qt::black);
            p->setFont(QFont(u"MS Sans Serif"_s, 10));
            p->drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        } else if (m_kind == GridKind::Lines) {
            const BoardConfig& c = m_w->Config;
            // Columns beyond kMaxColumnas count as 0 wide.
            const int width = col <= kMaxColumnas ? c.AnchoCol[col] : 0;
            // The row is clamped into 1..kMaxLineas before it indexes the Color and Font arrays.
            const int line = qBound(1, row, kMaxLineas);
            p->fillRect(r, Qt::black);
            p->setPen(BoardFonts::LineColor(c.Color[line]));
            p->setFont(BoardFonts::LineFont(c.Font[line], opt.font));
            // A width of 20 or less cuts the text to that many characters: width 8 shows
            // "ABCDEFGH" of "ABCDEFGHIJ", and 0 or less shows nothing. Over 20 the whole text
            // shows, matching the 320-pixel cap in buildAlfa.
            p->drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                        width <= 20 ? text.left(qMax(0, width)) : text);
        } else {
            p->fillRect(r, Qt::black);
            // In a values grid, odd columns hold names in white and even columns hold values in
            // red segments.
            if (col % 2) {
                p->setPen(Qt::white);
                p->setFont(QFont(u"MS Sans Serif"_s, 10));
            } else {
                p->setPen(Qt::red);
                p->setFont(BoardFonts::SevenSegment(16));
            }
            p->drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        }
        // The focused cell gets a yellow dotted frame over its board colours.
        if (opt.state & QStyle::State_HasFocus) {
            p->setPen(QPen(Qt::yellow, 1, Qt::DotLine));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }

    // What is typed shows as the board will show it: the cell's colour and font on black.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt,
                          const QModelIndex& idx) const override {
        // Editors that are not line edits are returned unchanged.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, opt, idx);
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) return editor;
        QColor ink;
        QFont font;
        if (m_kind == GridKind::Lines) {
            // The same row clamp as in paint, so the editor's colour and font are those the cell
            // shows.
            const int row = qBound(1, idx.row(), kMaxLineas);
            ink = BoardFonts::LineColor(m_w->Config.Color[row]);
            font = BoardFonts::LineFont(m_w->Config.Font[row], opt.font);
        } else if (idx.column() % 2) {
            ink = Qt::white;
            font = QFont(u"MS Sans Serif"_s, 10);
        } else {
            ink = Qt::red;
            font = BoardFonts::SevenSegment(16);
        }
        QPalette p = line->palette();
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Text, ink);
        line->setPalette(p);
        line->setFont(font);
        line->setFrame(false);
        return editor;
    }

private:
    // The delegate does not own the window; the grid it is set on is its Qt parent.
    BoardWindow* m_w;
    GridKind m_kind;
};

QLabel* label(QWidget* parent, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The hint serves as tooltip, status tip and text; iconOnly later hides the text.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& hint, bool checkable = false) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setText(hint);
    b->setCheckable(checkable);
    bar->addWidget(b);
    return b;
}

// A lamp of the semaphore: a lit disc of its colour, or a dark one for "Apagado".
QIcon lampIcon(const QColor& color) {
    // The lamp is a 26-pixel disc with a 2-pixel black outline, on a transparent 32 by 32 image.
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(color);
    painter.drawEllipse(QRectF(3, 3, 26, 26));
    return QIcon(p);
}

// A button of the board window's tool bars that shows its icon; the hint stays its tooltip.
void iconOnly(QToolButton* b, const QIcon& icon) {
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

// A widget that takes exactly the height it is given and none when hidden.
void fixHeight(QWidget* w, int h) {
    // A negative height is clamped to 0; min and max both become h, so minimumHeight later reads
    // back this height.
    w->setFixedHeight(qMax(0, h));
}
} // namespace

// ---- Window ---------------------------------------------------------------------------------

namespace {
// The window's sends go through the main window's runner, which refuses while the board link is
// busy and shows the hourglass, the progress and the errors on this window.
class WindowSender : public SessionSender {
public:
    explicit WindowSender(BoardWindow* w) : m_window(w) {}
    // With no Runner set, the link counts as busy, so the session does not start a send.
    bool Busy() const override { return !m_window->Runner || m_window->Runner->Busy(); }
    bool Run(const BoardConfig& board, const QString& kind, SendJob job, Done done) override {
        // The window goes to the Runner with the job, so the hourglass, progress and errors show
        // on it.
        return m_window->Runner &&
               m_window->Runner->Run(m_window, board, std::move(job), std::move(done), kind);
    }

private:
    BoardWindow* m_window;
};
} // namespace

// Config, NumValores and MAValores are initialised from the session's members of the same names,
// before any widget exists.
BoardWindow::BoardWindow(const BoardConfig& record, QWidget* parent)
    : QWidget(parent), Session(new BoardSession(this)), Config(Session->Config),
      NumValores(Session->NumValores), MAValores(Session->MAValores) {
    setObjectName(u"MDIChild"_s);
    // Closing deletes the window, unless closeEvent ignores the close because what was typed could
    // not be kept.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    makeTitleAndStatus(layout);
    makeClockStrip(layout);
    makeGrids(layout);
    makeGoalActualPanel(layout);
    makeCounterPanel(layout);
    makeChronoAndRegions(layout);
    makeSemaphoreStrip(layout);
    makeLedGroup(layout);
    connectSession();
    connectButtons();

    m_clockTick = new QTimer(this);
    connect(m_clockTick, &QTimer::timeout, this, &BoardWindow::updateClock);
    // The clock labels are refreshed once a second.
    m_clockTick->start(1000);

    resize(366, 833);
    // The record is set only after every widget exists, because BuildView shows and sizes them
    // from it.
    Config = record;
    BuildView();
    // restoreTyped follows BuildView, because the kept values go into cells whose number the
    // rebuilt layout decides.
    restoreTyped();
}

BoardWindow::~BoardWindow() {
    // The session holds the sender as a raw pointer to m_sender, which goes with this window's
    // members.
    Session->Sender = nullptr; // the session's timers may still be stopped by its own destruction
}

// The window's own status line and the board's title.
void BoardWindow::makeTitleAndStatus(QVBoxLayout* layout) {
    sbChild = new QStatusBar(this);
    sbChild->setObjectName(u"sbChild"_s);
    sbChild->setSizeGripEnabled(false);
    sbPanel0 = label(sbChild, "sbPanel0");
    sbPanel1 = label(sbChild, "sbPanel1");
    sbChild->addWidget(sbPanel0, 0);
    // The status line's second panel takes the stretch; the first gets a fixed width from
    // sizeNamePanel.
    sbChild->addWidget(sbPanel1, 1);
    fixHeight(sbChild, 19);
    layout->addWidget(sbChild);

    lTitulo = label(this, "lTitulo");
    lTitulo->setFont(QFont(u"MS Sans Serif"_s, 10));
    fixHeight(lTitulo, 16);
    layout->addWidget(lTitulo);
}

// The clock strip: the time in segments and, on a clock with a text part, the date.
void BoardWindow::makeClockStrip(QVBoxLayout* layout) {
    chClockPanel = new QFrame(this);
    chClockPanel->setObjectName(u"chClockPanel"_s);
    chClockPanel->setStyleSheet(u"background: black;"_s);
    fixHeight(chClockPanel, 41);
    auto* clockRow = new QHBoxLayout(chClockPanel);
    clockRow->setContentsMargins(4, 0, 4, 0);
    chClock = label(chClockPanel, "chClock");
    chClock->setFont(BoardFonts::SevenSegment(18));
    chClock->setStyleSheet(u"color: red; background: black;"_s);
    pnlRljAlfa = label(chClockPanel, "pnlRljAlfa");
    pnlRljAlfa->setStyleSheet(u"color: red; background: black; font-weight: bold;"_s);
    clockRow->addWidget(chClock);
    clockRow->addWidget(pnlRljAlfa);
    layout->addWidget(chClockPanel);
}

// The text lines and the numeric fields, with the typing rules of each value cell.
void BoardWindow::makeGrids(QVBoxLayout* layout) {
    sgP = new BoardGrid(this);
    sgP->setObjectName(u"sgP"_s);
    sgP->setItemDelegate(new BoardDelegate(this, GridKind::Lines, sgP));
    layout->addWidget(sgP);

    sgN = new BoardGrid(this);
    sgN->setObjectName(u"sgN"_s);
    sgN->setItemDelegate(new BoardDelegate(this, GridKind::Values, sgN));
    // Only even columns take the selection: odd columns hold the names.
    sgN->canSelect = [](int, int col) { return col % 2 == 0; };
    // Every value cell is tidied before the selection moves, so a cell left is shown tidied.
    sgN->beforeSelect = [this] { tidyNumCells(); };
    sgN->editMask = [this](int row, int col) {
        const int k = NumFieldOf(row, col);
        // A cell outside 1..kMaxCampos gets no mask.
        return k >= 1 && k <= kMaxCampos ? GridRules::EditMask(IniDigits(Config.CDig[k])) : QString();
    };
    sgN->charFilter = [this](int row, int col, QChar ch) {
        const int k = NumFieldOf(row, col);
        const int digits = k >= 1 && k <= kMaxCampos ? IniDigits(Config.CDig[k]) : 0;
        // The key is judged against the open editor's text masked to the field's digits.
        return GridRules::NumCharAllowed(GridRules::Masked(sgN->editorText(), digits), ch);
    };
    sgN->onCommitKey = [this](int row, int col, int) {
        // Only value cells below row 0 are validated on Enter, Up or Down.
        if (col % 2 == 0 && row >= 1) ValidaCampoNum(sgN->cellText(row, col));
    };
    layout->addWidget(sgN);
}

// The goal/actual fields and the increments and indicator limits below them.
void BoardWindow::makeGoalActualPanel(QVBoxLayout* layout) {
    pnlMetaActual = new QWidget(this);
    pnlMetaActual->setObjectName(u"pnlMetaActual"_s);
    auto* maLayout = new QVBoxLayout(pnlMetaActual);
    maLayout->setContentsMargins(0, 0, 0, 0);
    maLayout->setSpacing(0);
    sgMA = new BoardGrid(pnlMetaActual);
    sgMA->setObjectName(u"sgMA"_s);
    sgMA->setItemDelegate(new BoardDelegate(this, GridKind::Values, sgMA));
    sgMA->canSelect = [](int, int col) { return col % 2 == 0; };
    sgMA->editMask = [this](int row, int col) {
        // Goal/actual cells are numbered row by row: with MANumCol 3, row 2 column 4 is field
        // (2-1)*3 + 4/2 = 5.
        const int k = (row - 1) * Config.MANumCol + col / 2;
        return k >= 1 && k <= kMaxCampos ? GridRules::EditMask(IniDigits(Config.MADig[k])) : QString();
    };
    sgMA->charFilter = [this](int row, int col, QChar ch) {
        const int k = (row - 1) * Config.MANumCol + col / 2;
        const int digits = k >= 1 && k <= kMaxCampos ? IniDigits(Config.MADig[k]) : 0;
        return GridRules::MACharAllowed(GridRules::Masked(sgMA->editorText(), digits), ch);
    };
    sgMA->onCommitKey = [this](int row, int col, int key) {
        // On Enter the trailing spaces are dropped; Up and Down leave the text as typed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QString t = sgMA->cellText(row, col);
            while (t.endsWith(u' '))
                t.chop(1);
            sgMA->setCellText(row, col, t);
        }
    };
    maLayout->addWidget(sgMA);
    Panel5 = new QWidget(pnlMetaActual);
    Panel5->setObjectName(u"Panel5"_s);
    fixHeight(Panel5, 62);
    auto* p5 = new QGridLayout(Panel5);
    Label1 = label(Panel5, "Label1", u"Incremento META"_s);
    Label2 = label(Panel5, "Label2", u"Incremento ACTUAL"_s);
    Label3 = label(Panel5, "Label3", u"Indicador Ambar %"_s);
    Label4 = label(Panel5, "Label4", u"Indicador Verde %"_s);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(Panel5);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(60);
        return e;
    };
    eIncMet = edit("eIncMet");
    eIncAct = edit("eIncAct");
    eAmbar = edit("eAmbar");
    eVerde = edit("eVerde");
    p5->addWidget(Label1, 0, 0);
    p5->addWidget(eIncMet, 0, 1);
    p5->addWidget(Label3, 0, 2);
    p5->addWidget(eAmbar, 0, 3);
    p5->addWidget(Label2, 1, 0);
    p5->addWidget(eIncAct, 1, 1);
    p5->addWidget(Label4, 1, 2);
    p5->addWidget(eVerde, 1, 3);
    // The request button stays hidden and disabled; buildMetAct keeps it so on every rebuild.
    btnSolicitaDatos = new QPushButton(u"i"_s, Panel5);
    btnSolicitaDatos->setObjectName(u"btnSolicitaDatos"_s);
    btnSolicitaDatos->hide();
    btnSolicitaDatos->setEnabled(false);
    p5->addWidget(btnSolicitaDatos, 0, 4);
    maLayout->addWidget(Panel5);
    layout->addWidget(pnlMetaActual);
}

// The counter: its caption and count, the multi-counter list, the two second lines.
void BoardWindow::makeCounterPanel(QVBoxLayout* layout) {
    pnlContador = new QFrame(this);
    pnlContador->setObjectName(u"pnlContador"_s);
    pnlContador->setFont(QFont(u"Arial"_s, 18));
    fixHeight(pnlContador, 105);
    auto* contLayout = new QVBoxLayout(pnlContador);
    contLayout->setContentsMargins(0, 0, 0, 0);
    contLayout->setSpacing(0);
    pnlCont = new QFrame(pnlContador);
    pnlCont->setObjectName(u"pnlCont"_s);
    // The window's eventFilter opens the counter dialog on a double click here.
    pnlCont->installEventFilter(this); // double click: the counter dialog
    fixHeight(pnlCont, 50);
    auto* contRow = new QHBoxLayout(pnlCont);
    contRow->setContentsMargins(0, 0, 0, 0);
    sgMultiCont = new BoardGrid(pnlCont);
    sgMultiCont->setObjectName(u"sgMultiCont"_s);
    sgMultiCont->setFont(QFont(u"Arial"_s, 10));
    pnlContCaption = label(pnlCont, "pnlContCaption");
    pnlContCaption->setAlignment(Qt::AlignCenter);
    // The refresh button stays hidden; its click would ask the board for its count.
    bbtnRefreshCount = new QPushButton(pnlCont);
    bbtnRefreshCount->setObjectName(u"bbtnRefreshCount"_s);
    bbtnRefreshCount->hide();
    CheckBox1 = new QCheckBox(u"Programar"_s, pnlCont);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    CheckBox1->hide();
    // The multi-counter list is shown only when there is more than one counter; buildCounter
    // chooses between it and the caption with the count.
    contRow->addWidget(sgMultiCont, 0, Qt::AlignLeft);
    // The count itself, as the board shows it.
    pnlContValor = label(pnlCont, "pnlContValor");
    pnlContValor->setFont(BoardFonts::SevenSegment(20));
    pnlContValor->setStyleSheet(u"color: red; background: black; padding: 0 6px;"_s);
    pnlContValor->setAlignment(Qt::AlignCenter);
    contRow->addWidget(pnlContCaption, 1);
    contRow->addWidget(pnlContValor);
    contRow->addWidget(bbtnRefreshCount);
    contLayout->addWidget(pnlCont);
    pnlContSec1 = label(pnlContador, "pnlContSec1", u"Contador Sec1"_s);
    pnlContSec2 = label(pnlContador, "pnlContSec2", u"Contador Sec2"_s);
    for (QLabel* l : {pnlContSec1, pnlContSec2}) {
        l->setFont(QFont(u"Arial"_s, 16));
        l->setAlignment(Qt::AlignCenter);
        fixHeight(l, 25);
        contLayout->addWidget(l);
    }
    layout->addWidget(pnlContador);
}

// The chronometer's time and the multi-region clock list.
void BoardWindow::makeChronoAndRegions(QVBoxLayout* layout) {
    pnlCronoTimer = label(this, "pnlCronoTimer", u"00:00 Crono"_s);
    pnlCronoTimer->setFont(BoardFonts::SevenSegment(14));
    fixHeight(pnlCronoTimer, 41);
    layout->addWidget(pnlCronoTimer);

    pnlClockMulti = new QWidget(this);
    pnlClockMulti->setObjectName(u"pnlClockMulti"_s);
    auto* multiLayout = new QVBoxLayout(pnlClockMulti);
    multiLayout->setContentsMargins(0, 0, 0, 0);
    sgRljMultiReg = new BoardGrid(pnlClockMulti);
    sgRljMultiReg->setObjectName(u"sgRljMultiReg"_s);
    multiLayout->addWidget(sgRljMultiReg);
    fixHeight(pnlClockMulti, 50);
    layout->addWidget(pnlClockMulti);
}

// The semaphore's four lights.
void BoardWindow::makeSemaphoreStrip(QVBoxLayout* layout) {
    pnlSemaforo = new QWidget(this);
    pnlSemaforo->setObjectName(u"pnlSemaforo"_s);
    fixHeight(pnlSemaforo, 48);
    auto* semLayout = new QHBoxLayout(pnlSemaforo);
    semLayout->setContentsMargins(0, 0, 0, 0);
    tbSemaforo = new QToolBar(pnlSemaforo);
    tbSemaforo->setObjectName(u"tbSemaforo"_s);
    // The separators' fixed 60-pixel widths are counted by FitWidth for a board with a semaphore.
    tbSeparador1 = new QWidget(tbSemaforo);
    tbSeparador1->setObjectName(u"tbSeparador1"_s);
    tbSeparador1->setFixedWidth(60);
    tbSemaforo->addWidget(tbSeparador1);
    tbRjo = toolButton(tbSemaforo, "tbRjo", u"Luz roja"_s, true);
    tbAma = toolButton(tbSemaforo, "tbAma", u"Luz ambar"_s, true);
    tbVde = toolButton(tbSemaforo, "tbVde", u"Luz verde"_s, true);
    tbApagado = toolButton(tbSemaforo, "tbApagado", u"Apagado"_s, true);
    iconOnly(tbRjo, lampIcon(QColor(0xE0, 0x10, 0x10)));
    iconOnly(tbAma, lampIcon(QColor(0xF0, 0xA0, 0x00)));
    iconOnly(tbVde, lampIcon(QColor(0x10, 0xC0, 0x20)));
    iconOnly(tbApagado, lampIcon(QColor(0x30, 0x30, 0x30)));
    for (QToolButton* b : {tbRjo, tbAma, tbVde, tbApagado}) {
        // Auto-exclusive buttons keep one light checked at a time; ShowSemaforo checks the one
        // recorded in Config.
        b->setAutoExclusive(true);
        b->setFixedSize(43, 39);
    }
    tbSeparador2 = new QWidget(tbSemaforo);
    tbSeparador2->setObjectName(u"tbSeparador2"_s);
    tbSeparador2->setFixedWidth(60);
    tbSemaforo->addWidget(tbSeparador2);
    semLayout->addWidget(tbSemaforo);
    layout->addWidget(pnlSemaforo);
}

// The LED display's four rows with their brightness, and its tool bar.
void BoardWindow::makeLedGroup(QVBoxLayout* layout) {
    gbLedDsply = new QGroupBox(u"Led Display"_s, this);
    gbLedDsply->setObjectName(u"gbLedDsply"_s);
    auto* ledLayout = new QVBoxLayout(gbLedDsply);
    ledLayout->setContentsMargins(2, 2, 2, 2);
    ledLayout->setSpacing(0);
    for (int k = 0; k < 4; ++k) {
        pnlLedDsply[k] = new QWidget(gbLedDsply);
        pnlLedDsply[k]->setObjectName(u"pnlLedDsply%1"_s.arg(k));
        auto* row = new QHBoxLayout(pnlLedDsply[k]);
        row->setContentsMargins(0, 0, 0, 0);
        // LedEditor limits pastes and drops; the window's eventFilter limits typing.
        reLedDsply[k] = new LedEditor(pnlLedDsply[k]);
        reLedDsply[k]->setObjectName(u"reLedDsply%1"_s.arg(k));
        // Long lines scroll sideways rather than wrap on screen.
        reLedDsply[k]->setLineWrapMode(QTextEdit::NoWrap);
        reLedDsply[k]->setAlignment(Qt::AlignCenter);
        updwnBright[k] = new QSpinBox(pnlLedDsply[k]);
        updwnBright[k]->setObjectName(u"updwnBright%1"_s.arg(k));
        // The spin box and the vertical bar share the 0..5 range; EnviaLedBrilloClick copies the
        // value into the bar.
        updwnBright[k]->setRange(0, 5);
        updwnBright[k]->setToolTip(u"Brillo renglon %1"_s.arg(k + 1));
        pbarBright[k] = new QProgressBar(pnlLedDsply[k]);
        pbarBright[k]->setObjectName(u"pbarBright%1"_s.arg(k));
        pbarBright[k]->setOrientation(Qt::Vertical);
        pbarBright[k]->setRange(0, 5);
        pbarBright[k]->setValue(0);
        pbarBright[k]->setTextVisible(false);
        pbarBright[k]->setToolTip(u"Brillo renglon %1"_s.arg(k + 1));
        row->addWidget(reLedDsply[k], 1);
        row->addWidget(updwnBright[k]);
        row->addWidget(pbarBright[k]);
        ledLayout->addWidget(pnlLedDsply[k]);
    }
    ToolBar1 = new QToolBar(gbLedDsply);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    tbBorra = toolButton(ToolBar1, "tbBorra", u"Borra texto"_s);
    tbLDFontUp = toolButton(ToolBar1, "tbLDFontUp", u"Aumenta tamaño de letra"_s);
    tbLDFontDown = toolButton(ToolBar1, "tbLDFontDown", u"Disminuye tamaño de letra"_s);
    tbHora = toolButton(ToolBar1, "tbHora", u"Envía Hora"_s, true);
    tbLDEnviaTexto = toolButton(ToolBar1, "tbLDEnviaTexto", u"Envia texto"_s);
    tbLDEnviaFont = toolButton(ToolBar1, "tbLDEnviaFont", u"Envia Font"_s);
    iconOnly(tbBorra, QIcon(u":/icons/values-reset.svg"_s));
    iconOnly(tbLDFontUp, QIcon(u":/icons/size-up.svg"_s));
    iconOnly(tbLDFontDown, QIcon(u":/icons/size-down.svg"_s));
    iconOnly(tbHora, QIcon(u":/icons/send-time.svg"_s));
    iconOnly(tbLDEnviaTexto, QIcon(u":/icons/send-texts.svg"_s));
    // Sending a font stays disabled, and its button is hidden through its action below.
    tbLDEnviaFont->setEnabled(false);
    seLEDEnviaSpeed = new QSpinBox(ToolBar1);
    seLEDEnviaSpeed->setObjectName(u"seLEDEnviaSpeed"_s);
    seLEDEnviaSpeed->setRange(10, 100);
    seLEDEnviaSpeed->setValue(10);
    seLEDEnviaSpeed->setEnabled(false);
    // addWidget gives back the action holding the speed box; hiding the action hides the box in
    // the tool bar.
    ToolBar1->addWidget(seLEDEnviaSpeed)->setVisible(false);
    // A widget on a tool bar is shown or hidden through its action, so the font button's action is
    // found and hidden.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == tbLDEnviaFont) a->setVisible(false);
    ledLayout->addWidget(ToolBar1);
    // Because fixHeight pins the minimum, buildLed reads this height back as the starting point
    // for a board without row 1.
    fixHeight(gbLedDsply, kLedGroupDesignHeight); // where a board without row 1 starts
    layout->addWidget(gbLedDsply);
    layout->addStretch(1);
}

// What the session asks of the window: the frames' sender, the values, the messages.
void BoardWindow::connectSession() {
    // The window's timer pointers name the session's timers, so buildClock can stop the clock sync
    // one.
    tNumTmrAutoRd = Session->tNumTmrAutoRd;
    tMATmrAutoRd = Session->tMATmrAutoRd;
    tDiggTmrAuto = Session->tDiggTmrAuto;
    tRelojTmrAutoSync = Session->tRelojTmrAutoSync;
    m_sender = std::make_unique<WindowSender>(this);
    Session->Sender = m_sender.get();
    // Each send reads the cells as they are at that moment, through Snapshot.
    Session->Snapshot = [this] { return Snapshot(); };
    Session->Prepare = [this](SendPlans::Kind kind) { return collectNumValues(kind); };
    Session->ShowError = [this](const QString& message) { ErrorDisplay::Show(this, message); };
    Session->ShowNotice = [](const QString& title, const QString& text) {
        // Notices close by themselves after 5000 ms.
        TimedMessage::Instance()->ShowTimed(title, 1, 5000, text);
    };
    // Read values go into the cells in NumValueCells order, slot 1 into the first cell.
    Session->NumValuesRead = [this] {
        showValuesRead(Config.NumUsrFile, sgN, NumValueCells(), NumValores, true);
    };
    Session->MAValuesRead = [this] {
        // Goal/actual values use the pairs layout of MAValueCells, not the one-set order that
        // sends use.
        showValuesRead(Config.MAUsrFile, sgMA, MAValueCells(), MAValores, false);
    };
    Session->MetActTick = [this](bool starts) {
        // While the session reports a start, the goal/actual action is disabled.
        if (MetActAction) MetActAction->setEnabled(!starts);
    };
}

// The LED rows' and the buttons' commands.
void BoardWindow::connectButtons() {
    for (int k = 0; k < 4; ++k) {
        // 8 points is the starting size, the same one LedSize falls back to and the smallest step
        // of LedFontStep.
        reLedDsply[k]->setFont(QFont(u"MS Sans Serif"_s, 8));
        reLedDsply[k]->setFontPointSize(8);
        reLedDsply[k]->installEventFilter(this);
        // valueChanged also fires on a value set from code, so any change of the spin box sends
        // the brightness.
        connect(updwnBright[k], &QSpinBox::valueChanged, this, [this, k](int) { EnviaLedBrilloClick(k); });
    }
    connect(tbBorra, &QToolButton::clicked, this, &BoardWindow::BorraTexto);
    connect(tbLDFontUp, &QToolButton::clicked, this, [this] { LedFontStep(true); });
    connect(tbLDFontDown, &QToolButton::clicked, this, [this] { LedFontStep(false); });
    connect(tbHora, &QToolButton::clicked, this, &BoardWindow::HoraClick);
    connect(tbLDEnviaTexto, &QToolButton::clicked, this, &BoardWindow::EnviaLedLineaClick);
    // Light numbers: 0 off, 1 red, 2 amber, 3 green, matching the order ShowSemaforo indexes.
    connect(tbRjo, &QToolButton::clicked, this, [this] { EnviaSemaforo(1); });
    connect(tbAma, &QToolButton::clicked, this, [this] { EnviaSemaforo(2); });
    connect(tbVde, &QToolButton::clicked, this, [this] { EnviaSemaforo(3); });
    connect(tbApagado, &QToolButton::clicked, this, [this] { EnviaSemaforo(0); });
    connect(btnSolicitaDatos, &QPushButton::clicked, this, &BoardWindow::SolicitaDatosClick);
    connect(bbtnRefreshCount, &QPushButton::clicked, this, &BoardWindow::SolicitaCuentaClick);
}

QString BoardWindow::GetDisplayAddress(int index) const {
    return QString::fromLatin1(Frames::GetDisplayAddress(index, Config.grupo));
}

bool BoardWindow::event(QEvent* e) {
    // activated is emitted before the base class handles the activation.
    if (e->type() == QEvent::WindowActivate) emit activated(this);
    return QWidget::event(e);
}

void BoardWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The name panel is resized after the base class has taken the new size.
    sizeNamePanel();
}

// The status bar spans the window, so half the window is half the bar, also before the first
// layout has given the bar its width; kept in step when the window is resized.
void BoardWindow::sizeNamePanel() {
    // For example, a window 366 wide gives a name panel 183 wide, and never less than 1.
    sbPanel0->setFixedWidth(qMax(1, width() / 2));
}

// The clock shows what the board shows: the time, and on a board with a text part the date in
// Spanish beside it.
void BoardWindow::updateClock() {
    // A board with no clock leaves the labels as they are.
    if (!Config.has(elReloj)) return;
    const QDateTime now = Clock::Now();
    // ModoReloj 1 gives the 24-hour "14:05"; any other value gives the 12-hour form with AM/PM.
    const QString time = Config.ModoReloj == 1 ? now.toString(u"HH:mm"_s) : now.toString(u"hh:mm AP"_s);
    // Only labels not explicitly hidden are written.
    if (!chClock->isHidden()) chClock->setText(time);
    // The date uses the Spanish locale whatever the system's, with the abbreviated day and month
    // before the time.
    if (!pnlRljAlfa->isHidden())
        pnlRljAlfa->setText(QLocale(QLocale::Spanish).toString(now.date(), u"ddd d MMM yyyy"_s) + u"  "_s +
                            time);
}

// ---- BuildView ------------------------------------------------------------------------------

void BoardWindow::BuildView() {
    // The session is told first, so timers of elements the record no longer has stop before the
    // sections are rebuilt.
    Session->FollowElements(); // a rebuilt board may have lost an element that had a timer
    // 1. Status bar
    sizeNamePanel();
    // The board's name goes in the first status panel.
    sbPanel0->setText(Config.Nombre);

    buildClock();
    buildAlfa();
    buildNum();
    buildMetAct();
    buildCounter();
    // The chronometer label is shown only for a board that has a chronometer.
    pnlCronoTimer->setVisible(Config.has(elCrono));
    pnlSemaforo->setVisible((Config.ElemES & esSemaf) != 0);
    // The lights are set after the strip's visibility, so a rebuilt record shows its stored light.
    ShowSemaforo();
    buildLed();

    // The digger starts last, once every section has been built from the record.
    Session->StartDigger();
}

void BoardWindow::buildClock() {
    // Without a clock, every clock widget is hidden and the sync timer is stopped; the sync is not
    // started again.
    if (!Config.has(elReloj)) {
        chClockPanel->hide();
        chClock->hide();
        pnlRljAlfa->hide();
        pnlClockMulti->hide();
        tRelojTmrAutoSync->stop();
        return;
    }
    if (Config.ElemER & erMulti) {
        // Zones are clamped to 0..kMaxZonas; the panel is 30 pixels per zone and row 0 holds the
        // headers.
        const int n = qBound(0, Config.MultiNumero, kMaxZonas);
        pnlClockMulti->show();
        fixHeight(pnlClockMulti, 30 * n);
        sgRljMultiReg->setRowCount(n + 1);
        sgRljMultiReg->setColumnCount(2);
        sgRljMultiReg->setColumnWidth(0, 120);
        sgRljMultiReg->setColumnWidth(1, 320);
        sgRljMultiReg->setCellText(0, 0, u"Nombre"_s);
        sgRljMultiReg->setCellText(0, 1, u"Zona Horaria"_s);
        for (int i = 1; i <= n; ++i) {
            sgRljMultiReg->setCellText(i, 0, Config.Zona[i].N);
            sgRljMultiReg->setCellText(i, 1, Config.Zona[i].R);
            // The zone name and region cells are editable, unlike the header row.
            sgRljMultiReg->item(i, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                                Qt::ItemIsEditable);
            sgRljMultiReg->item(i, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                                Qt::ItemIsEditable);
        }
    } else if (Config.ElemER & erAlfaMask) {
        chClockPanel->show();
        chClock->hide();
        pnlClockMulti->hide();
        pnlRljAlfa->show();
        updateClock();
    } else {
        chClockPanel->show();
        chClock->show();
        pnlRljAlfa->hide();
        pnlClockMulti->hide();
        updateClock();
    }
    // The sync starts for each clock kind that reaches here.
    Session->StartClockSync();
}

namespace {
// Row heights follow LineFont's groups: codes 5 or 7 take one default row plus two grid lines, 10
// or 15 two rows, 24 three, and any other code the plain default.
int lineRowHeight(int font) {
    const int d = BoardWindow::kDefaultRowHeight, g = BoardWindow::kGridLineWidth;
    switch (font) {
    case 5:
    case 7:
        return d + 2 * g;
    case 10:
    case 15:
        return 2 * d + 2 * g;
    case 24:
        return 3 * d + 2 * g;
    default:
        return d;
    }
}
} // namespace

void BoardWindow::buildAlfa() {
    // The text grid is hidden for a board without text lines.
    if (!Config.has(elAlfa) || Config.NumLineas <= 0) {
        sgP->hide();
        return;
    }
    // Lines are capped at kMaxLineas (the check above keeps them positive); columns are clamped
    // into 0..kMaxColumnas.
    const int lines = qMin(Config.NumLineas, kMaxLineas), cols = qBound(0, Config.NumColumnas, kMaxColumnas);
    sgP->show();
    // One more column and row for the fixed name cells.
    sgP->setColumnCount(cols + 1);
    sgP->setRowCount(lines + 1);
    sgP->setFont(QFont(u"DOTS 7"_s, 10));
    int height = kDefaultRowHeight;
    sgP->setRowHeight(0, kDefaultRowHeight);
    for (int i = 1; i <= lines; ++i) {
        // Tall enough for the line's font whole, letters' descenders too.
        const QFontMetrics metrics(BoardFonts::LineFont(Config.Font[i], sgP->font()));
        // The taller of the code's row height and the font's real height plus 4 is used.
        const int h = qMax(lineRowHeight(Config.Font[i]), metrics.height() + 4);
        sgP->setRowHeight(i, h);
        height += h;
        sgP->setCellText(i, 0, QString::number(i));
        for (int k = 1; k <= cols; ++k)
            if (!sgP->item(i, k)) sgP->setItem(i, k, new QTableWidgetItem);
    }
    sgP->setColumnWidth(0, 24);
    for (int k = 1; k <= cols; ++k) {
        // Columns are 16 pixels per character, capped at 320 above 20 characters: width 8 gives
        // 128 pixels and the header "8c".
        sgP->setColumnWidth(k, Config.AnchoCol[k] > 20 ? 320 : 16 * Config.AnchoCol[k]);
        sgP->setCellText(0, k, QString::number(Config.AnchoCol[k]) + u'c');
    }
    sgP->setCellText(0, 0, QString());
    // The fixed height is every row plus both frame edges.
    fixHeight(sgP, height + 2 * sgP->frameWidth()); // every line whole inside the frame
}

void BoardWindow::buildNum() {
    // The numeric grid's title goes with it.
    if (!Config.has(elNum) || Config.NumCampos <= 0) {
        sgN->hide();
        lTitulo->hide();
        return;
    }
    const int ren = qBound(0, Config.NumRen, kMaxCampos), ncol = qBound(0, Config.NumCol, kMaxCampos);
    // What is typed goes with its field, not its place: read by field under the layout the grid
    // was built with, put back by field under the new one.
    QStringList byField;
    // m_numBuilt holds the rows and columns of the last build; the values are read field by field
    // in that layout. For example, a 2 by 2 build holds fields 1..4 at (1,2),(1,4),(2,2),(2,4);
    // rebuilt as 1 by 4 they return at (1,2),(1,4),(1,6),(1,8).
    for (int r = 1; r <= m_numBuilt.first && r < sgN->rowCount(); ++r)
        for (int j = 1; j <= m_numBuilt.second && 2 * j < sgN->columnCount(); ++j)
            byField << sgN->cellText(r, 2 * j);
    // Every value cell is cleared first, so no value stays at an old place that now belongs to
    // another field.
    for (int r = 1; r < sgN->rowCount(); ++r)
        for (int j = 1; 2 * j < sgN->columnCount(); ++j)
            if (QTableWidgetItem* it = sgN->item(r, 2 * j)) it->setText(QString());
    sgN->show();
    lTitulo->show();
    lTitulo->setText(Config.TitTab);
    // Name and value columns alternate after the fixed column: ncol fields across need 2*ncol+1
    // columns.
    sgN->setColumnCount(2 * ncol + 1);
    sgN->setRowCount(ren + 1);
    sgN->setFont(QFont(u"MS Sans Serif"_s, 10));
    for (int r = 0; r <= ren; ++r)
        sgN->setRowHeight(r, kDefaultRowHeight + 2 * kGridLineWidth);
    for (int r = 1; r <= ren; ++r)
        for (int j = 1; j <= ncol; ++j) {
            if (!sgN->item(r, 2 * j)) sgN->setItem(r, 2 * j, new QTableWidgetItem);
            if (!sgN->item(r, 2 * j - 1)) sgN->setItem(r, 2 * j - 1, new QTableWidgetItem);
            // Name cells are enabled only, so they can be neither selected nor edited.
            sgN->item(r, 2 * j - 1)->setFlags(Qt::ItemIsEnabled);
        }
    // The height is every row at the default height plus grid lines, less one pixel.
    fixHeight(sgN, (kDefaultRowHeight + 2 * kGridLineWidth) * (ren + 1) - 1);
    m_numBuilt = {ren, ncol};
    {
        int i = 0;
        for (const auto& [r, col] : NumValueCells())
            if (i < byField.size()) sgN->setCellText(r, col, byField[i++]);
    }
    // NomUsar 0: each value has its name beside it, and row 0 and column 0 collapse to 1 pixel;
    // name columns are 9 pixels per character and value columns 18.
    if (Config.NomUsar == 0) {
        sgN->setRowHeight(0, 1);
        sgN->setColumnWidth(0, 1);
        for (int j = 1; j <= ncol; ++j) {
            sgN->setColumnWidth(2 * j - 1, 9 * Config.NumTitMaxWidth);
            sgN->setColumnWidth(2 * j, 18 * Config.NumMaxWidth);
        }
        for (int r = 1; r <= ren; ++r)
            for (int j = 1; j <= ncol; ++j) {
                const int i = (r - 1) * ncol + j;
                // Names are numbered row by row: with ncol 3, row 2 column 1 is field 4.
                if (i <= kMaxCampos) sgN->setCellText(r, 2 * j - 1, Config.CNom[i]);
                sgN->item(r, 2 * j - 1)->setFlags(Qt::ItemIsEnabled);
            }
    } else if (Config.NomUsar == 1) {
        sgN->setRowHeight(0, 20);
        sgN->setColumnWidth(0, 180);
        for (int j = 1; j <= ncol; ++j) {
            sgN->setColumnWidth(2 * j - 1, 0);
            sgN->setColumnWidth(2 * j, 18 * Config.NumMaxWidth);
            sgN->setCellText(0, 2 * j, Config.NomCol[j]);
        }
        for (int r = 1; r <= ren; ++r)
            sgN->setCellText(r, 0, Config.NomRen[r]);
    }
    // The status line keeps its last read message only when the grid is read automatically from a
    // file.
    if (Config.NumAutoRead != 1 || Config.NumUsrFile.isEmpty()) sbPanel1->clear();
    Session->StartNumReading();
}

void BoardWindow::buildMetAct() {
    if (!Config.has(elMetAct)) {
        pnlMetaActual->hide();
        return;
    }
    btnSolicitaDatos->setEnabled(false);
    btnSolicitaDatos->hide();
    pnlMetaActual->show();
    // Sets are clamped into 0..kMaxMetaSets, one name/value column pair each.
    const int pairs = qBound(0, Config.MAs, kMaxMetaSets);
    // Three rows: row 0 collapsed, then goal and actual.
    sgMA->setColumnCount(2 * pairs + 1);
    sgMA->setRowCount(3);
    for (int r = 0; r < 3; ++r)
        sgMA->setRowHeight(r, kDefaultRowHeight + 2 * kGridLineWidth);
    fixHeight(sgMA, (kDefaultRowHeight + 2 * kGridLineWidth) * 3 - 1);
    // Only a single set shows the increments and indicator limits, all read-only.
    if (Config.MAs == 1) {
        Panel5->show();
        for (auto [e, v] : {std::pair{eIncMet, Config.IncMet}, std::pair{eIncAct, Config.IncAct},
                            std::pair{eAmbar, Config.Ambar}, std::pair{eVerde, Config.Verde}}) {
            e->setText(QString::number(v));
            e->setEnabled(false);
            e->show();
        }
    } else {
        Panel5->hide();
        for (QLineEdit* e : {eIncMet, eIncAct, eAmbar, eVerde}) {
            e->hide();
            e->setEnabled(false);
        }
    }
    // With the panel below it the section is 120 high; otherwise it is the grid's own height.
    fixHeight(pnlMetaActual, Config.MAs == 1 ? 120 : sgMA->height());
    sgMA->setRowHeight(0, 1);
    sgMA->setColumnWidth(0, 1);
    for (int k = 1; k <= pairs; ++k) {
        sgMA->setColumnWidth(2 * k - 1, 9 * Config.MANumTitMaxWidth);
        sgMA->setColumnWidth(2 * k, 18 * Config.MANumMaxWidth);
        // Set k takes names 2k-1 and 2k, one for its goal row and one for its actual row.
        sgMA->setCellText(1, 2 * k - 1, Config.MANom[2 * k - 1]);
        sgMA->setCellText(2, 2 * k - 1, Config.MANom[2 * k]);
        sgMA->item(1, 2 * k - 1)->setFlags(Qt::ItemIsEnabled);
        sgMA->item(2, 2 * k - 1)->setFlags(Qt::ItemIsEnabled);
        for (int r = 1; r <= 2; ++r)
            if (!sgMA->item(r, 2 * k)) sgMA->setItem(r, 2 * k, new QTableWidgetItem);
    }
    // The status line keeps its message only when the values are read automatically from a file.
    if (Config.MAUsrFile.isEmpty() || Config.MAAutoRead != 1) sbPanel1->clear();
    Session->StartMAReading();
    // These run after the loop above, so without dynamic goals the increment labels and fields end
    // hidden; the indicator fields stay as set there.
    const bool dinam = Config.MetaDinam == 1;
    Label1->setVisible(dinam);
    Label2->setVisible(dinam);
    eIncMet->setVisible(dinam && Config.MAs == 1);
    eIncAct->setVisible(dinam && Config.MAs == 1);
}

void BoardWindow::buildCounter() {
    // The boxes belong to their cells: the grid deletes each one it gives up.
    for (int r = 1; r < sgMultiCont->rowCount(); ++r)
        sgMultiCont->removeCellWidget(r, 3);
    // The list holds the boxes just deleted, so it is emptied with them.
    m_programar.clear();
    if (!Config.has(elCont)) {
        pnlContador->hide();
        return;
    }
    pnlContador->show();
    // A single counter shows its caption and count. The second line shows only with the first, so
    // with both the panel is 50 + 25 + 25 = 100 high.
    if (Config.MultiDSA == 1) {
        sgMultiCont->hide();
        pnlContCaption->show();
        pnlContCaption->setText(Config.ContTxt);
        pnlContValor->show();
        pnlContValor->setText(QString::number(Config.Valor));
        fixHeight(pnlCont, 50);
        const bool sec1 = (Config.ElemES & esContSec1) != 0, sec2 = (Config.ElemES & esContSec2) != 0;
        pnlContSec1->setVisible(sec1);
        pnlContSec1->setText(Config.Cont1Txt);
        pnlContSec2->setVisible(sec1 && sec2);
        pnlContSec2->setText(Config.Cont2Txt);
        fixHeight(pnlContador, 50 + (sec1 ? 25 : 0) + (sec1 && sec2 ? 25 : 0));
        return;
    }
    // Counters are clamped into 0..kMaxDSA, one grid row each below row 0.
    const int n = qBound(0, Config.MultiDSA, kMaxDSA);
    sgMultiCont->show();
    pnlContCaption->hide();
    pnlContValor->hide();
    pnlContSec1->hide();
    pnlContSec2->hide();
    sgMultiCont->setRowCount(n + 1);
    sgMultiCont->setColumnCount(4);
    // The row height follows the list's font so each caption fits.
    const int rowH = QFontMetrics(sgMultiCont->font()).height() + 2 * kGridLineWidth;
    for (int r = 0; r <= n; ++r)
        sgMultiCont->setRowHeight(r, rowH);
    sgMultiCont->setRowHeight(0, 1);
    sgMultiCont->setColumnWidth(0, 1);
    sgMultiCont->setColumnWidth(1, 200);
    sgMultiCont->setColumnWidth(2, 60);
    sgMultiCont->setColumnWidth(3, 100);
    // For example, 3 counters with 18-pixel rows give 3*18 + 1 = 55 pixels.
    const int gridH = rowH * n + 1; // row 0 is 1 high
    // The list is as wide as its three visible columns plus 20.
    sgMultiCont->setFixedSize(200 + 60 + 100 + 20, gridH);
    fixHeight(pnlCont, gridH + 2 * kGridLineWidth);
    fixHeight(pnlContador, pnlCont->height() + 2 * kGridLineWidth);
    for (int i = 1; i <= n; ++i) {
        sgMultiCont->setCellText(i, 1, Config.DSA[i].Txt);
        sgMultiCont->setCellText(i, 2, QString::number(Config.DSA[i].Valor));
        auto* box = new QCheckBox(u"Programar"_s);
        box->setObjectName(u"Programar%1"_s.arg(i));
        box->setFont(QFont(box->font().family(), 8));
        box->setStyleSheet(u"background: white;"_s);
        // Each box starts checked, and Snapshot sends to every counter whose box is checked.
        box->setChecked(true);
        sgMultiCont->setCellWidget(i, 3, box);
        m_programar << box;
    }
}

void BoardWindow::buildLed() {
    // A board without the LED display hides the whole group.
    if (!(Config.ElemEL & elLed)) {
        gbLedDsply->hide();
        return;
    }
    gbLedDsply->show();
    // Row 1 sets the group to 110; without it the group keeps the height it had. Every further
    // row adds 50.
    int height = (Config.ElemEL & elLedRow1) ? 110 : gbLedDsply->minimumHeight();
    for (int k = 0; k < 4; ++k) {
        const bool present = (Config.ElemEL & (elLedRow1 << k)) != 0;
        pnlLedDsply[k]->setVisible(present);
        // An absent row keeps 5 pixels.
        fixHeight(pnlLedDsply[k], present ? 50 : 5);
        if (k > 0 && present) height += 50;
    }
    // The design heights leave no room for the group's title, margins and spacing on every
    // style: never less than what the rows and the tool bar need, so no row overlaps another.
    gbLedDsply->setMinimumHeight(0);
    gbLedDsply->setMaximumHeight(QWIDGETSIZE_MAX);
    // The layout is invalidated so the size hint counts the rows as they are shown now.
    gbLedDsply->layout()->invalidate();
    fixHeight(gbLedDsply, qMax(height, gbLedDsply->minimumSizeHint().height()));
}

// ---- FitWidth, cells ------------------------------------------------------------------------

void BoardWindow::FitWidth() {
    // Text lines need 16 pixels per character plus 60; a semaphore replaces that width rather than
    // adding to it.
    int w1 = Config.has(elAlfa) ? 16 * Config.AnchoLinea + 60 : 0;
    if (Config.ElemES & esSemaf)
        w1 = tbRjo->width() + tbAma->width() + tbVde->width() + tbSeparador1->width() +
             tbSeparador2->width() + 20;
    int w2 = Config.has(elNum) ? 18 * Config.NumMaxWidth + 9 * Config.NumTitMaxWidth + 20 : 0;
    // With goal/actual fields, the right edge of the last indicator field plus 20 replaces the
    // numeric width.
    if (Config.has(elMetAct)) w2 = eVerde->mapTo(this, QPoint(0, 0)).x() + eVerde->width() + 20;
    int w3 = Config.has(elCont) ? 18 * static_cast<int>(pnlContCaption->text().size()) : 0;
    // A single counter shows its count beside the caption, so the count's width is added.
    if (w3 > 0 && Config.MultiDSA == 1) w3 += pnlContValor->sizeHint().width(); // the count beside it
    const int w4 = (Config.ElemEL & elLed) ? 400 : 0;
    int w = qMax(w1, w2);
    if (w3 > w) w = w3;
    if (w4 > w) w = w4;
    QWidget* frame = windowFrame();
    // The frame keeps its own border width on top of the content width.
    frame->resize(w + frame->width() - width(), frame->height());
}

QWidget* BoardWindow::windowFrame() {
    // Inside an MDI sub-window, the sub-window is what gets resized; otherwise the window itself.
    return parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
}

int BoardWindow::ContentWidth() const {
    // What the visible sections need across: every column of every grid, the counter's caption.
    int need = 0;
    for (const BoardGrid* g : {sgP, sgN, sgMA, sgMultiCont, sgRljMultiReg}) {
        // isVisibleTo gives the right answer before the window is first shown.
        if (!g->isVisibleTo(this)) continue;
        int columns = 0;
        for (int c = 0; c < g->columnCount(); ++c)
            columns += g->columnWidth(c);
        // Every column plus both frame edges and 4 pixels.
        need = qMax(need, columns + 2 * g->frameWidth() + 4);
    }
    if (pnlContCaption->isVisibleTo(this))
        need = qMax(need, pnlContCaption->fontMetrics().horizontalAdvance(pnlContCaption->text()) + 24);
    if (Panel5->isVisibleTo(this)) need = qMax(need, Panel5->minimumSizeHint().width());
    for (const QLabel* l : {chClock, pnlRljAlfa})
        if (l->isVisibleTo(this)) need = qMax(need, l->fontMetrics().horizontalAdvance(l->text()) + 24);
    // The name panel is half the status bar: the board's name whole in it.
    need = qMax(need, 2 * (sbPanel0->fontMetrics().horizontalAdvance(Config.Nombre) + 12));
    return qMax(need, minimumSizeHint().width());
}

void BoardWindow::FitSize() {
    // FitWidth sets the design width first; the content width below can only widen it.
    FitWidth();
    QWidget* frame = windowFrame();
    const int extraW = frame->width() - width(), extraH = frame->height() - height();
    // The layout is activated so its minimum size reflects the sections shown now.
    layout()->activate();
    const int width = qMax(frame->width() - extraW, ContentWidth());
    const int height = qMax(layout()->minimumSize().height(), sizeHint().height());
    frame->resize(width + extraW, height + extraH);
}

void BoardWindow::tidyNumCells() {
    // Every value cell of the numeric grid is tidied, not only the current one.
    for (int r = 1; r <= qMin(Config.NumRen, sgN->rowCount() - 1); ++r)
        for (int j = 1; j <= Config.NumCol && 2 * j < sgN->columnCount(); ++j)
            if (QTableWidgetItem* it = sgN->item(r, 2 * j)) it->setText(GridRules::Tidy(it->text()));
}

void BoardWindow::ValidaCampoNum(const QString& text) {
    // The result goes to the current cell, which the commit key left on the cell just edited.
    const int row = sgN->currentRow(), col = sgN->currentColumn();
    const QString t = GridRules::Tidy(text);
    if (row >= 1 && col >= 1) sgN->setCellText(row, col, t);
    // An empty cell is accepted and checked no further.
    if (t.isEmpty()) return;
    bool ok = false;
    // The C locale is used whatever the system's, so the decimal separator is a point.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok) {
        ErrorDisplay::Show(this, u"'%1' is not a valid floating point value"_s.arg(t));
        return;
    }
    const int k = NumFieldOf(row, col);
    // Only a value above the field's maximum is cleared; one equal to it is kept.
    if (k >= 1 && k <= kMaxCampos && v > Config.MaxVal[k]) {
        sgN->setCellText(row, col, QString());
        ErrorDisplay::Show(this, u"El valor es mayor que el máximo definido"_s);
    }
}
