// The board window's sends, user data files, timers and LED display editor.
#include "gui/app/Prompter.h"
#include "gui/board/BoardWindow.h"
#include "gui/dialogs/CounterDialog.h"

#include "core/QuorvelError.h"
#include "core/board/BoardCommands.h"
#include "core/board/DiggerFile.h"
#include "core/board/ValuesFiles.h"
#include "core/config/BoardFile.h"
#include "core/config/EventLog.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/board/TimedMessage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using SendPlans::Kind;

// ---- Snapshot and sending -------------------------------------------------------------------

QList<std::pair<int, int>> BoardWindow::NumValueCells() const {
    QList<std::pair<int, int>> cells;
    for (int r = 1; r <= qMin(Config.NumRen, sgN->rowCount() - 1); ++r)
        for (int j = 1; j <= Config.NumCol && 2 * j < sgN->columnCount(); ++j)
            if (cells.size() < kMaxCampos) cells.append({r, 2 * j});
    return cells;
}

QList<std::pair<int, int>> BoardWindow::MAValueCells() const {
    QList<std::pair<int, int>> cells;
    for (int p = 1; 2 * p < sgMA->columnCount(); ++p)
        for (int r = 1; r <= 2; ++r)
            if (cells.size() < kMaxCampos) cells.append({r, 2 * p});
    return cells;
}

QList<std::pair<int, int>> BoardWindow::maSendCells() const {
    if (Config.MAs != 1) return MAValueCells();
    // The goal/actual grid, row by row, as the one-set frames read it.
    QList<std::pair<int, int>> cells;
    for (int r = 1; r <= qMin(Config.MANumRen, 2); ++r)
        for (int j = 1; j <= Config.MANumCol && 2 * j < sgMA->columnCount(); ++j)
            cells.append({r, 2 * j});
    return cells;
}

SendOps::SendContext BoardWindow::Snapshot() const {
    SendOps::SendContext c = SendOps::ContextFor(Config, {});
    for (int r = 1; r <= qMin(Config.NumLineas, sgP->rowCount() - 1); ++r) {
        QStringList row;
        for (int k = 1; k < sgP->columnCount(); ++k)
            row << sgP->cellText(r, k);
        c.in.texts << row;
    }
    for (const auto& [r, col] : NumValueCells())
        c.in.numCells << sgN->cellText(r, col);
    for (const auto& [r, col] : maSendCells())
        c.in.maValues << sgMA->cellText(r, col);
    if (Config.MultiDSA > 1) {
        c.in.allCounters = false;
        for (int i = 0; i < m_programar.size(); ++i)
            if (m_programar[i]->isChecked()) c.in.counters << i + 1;
    }
    // The text board takes the first editor, each line with the size at its start.
    for (QTextBlock b = reLedDsply[0]->document()->begin(); b.isValid(); b = b.next()) {
        QTextCursor cur(b);
        const double pt = cur.charFormat().fontPointSize();
        c.in.ledLines << Frames::LedText{b.text(), pt > 0 ? qRound(pt) : 8};
    }
    c.in.withClock = tbHora->isChecked();
    if (MailerFactory) c.mail = MailerFactory();
    QFile font(u"F16.fnt"_s);
    if (font.open(QIODevice::ReadOnly)) {
        c.in.fontFile = font.readAll();
        if (c.in.fontFile.isNull()) c.in.fontFile = QByteArray("");
    }
    return c;
}

bool BoardWindow::collectNumValues(Kind) {
    // The values are collected from the grid, which the session has filled from the data file.
    for (const auto& [r, col] : NumValueCells()) {
        QString cell = sgN->cellText(r, col);
        const QString before = cell;
        Frames::CollectNumValue(cell);
        if (cell != before) sgN->setCellText(r, col, cell);
    }
    return true;
}

bool BoardWindow::RunKind(Kind kind, Completion done, const SendOps::SendContext* prepared) {
    const bool started = Session->RunKind(kind, std::move(done), prepared);
    // What goes to the board is kept at once, so a crash does not take it. The writer's thread
    // does the disk work; a write error there is left to the close, which writes again and asks.
    if (started && !KeptPath().isEmpty()) {
        if (!m_keptWriter) m_keptWriter = std::make_unique<KeptValuesWriter>(nullptr);
        m_keptWriter->Keep(KeptPath(), Typed().toJson());
    }
    return started;
}

void BoardWindow::EnviaSemaforo(int light) {
    SendOps::SendContext c = Snapshot();
    c.in.light = light;
    if (RunKind(Kind::Semaphore, {}, &c)) Config.SemafValor = light;
    // The buttons show the light sent, not the one clicked: a send refused (the link busy)
    // leaves the board, the record and the buttons on the light before.
    ShowSemaforo();
}

void BoardWindow::ShowSemaforo() {
    QToolButton* const lights[] = {tbApagado, tbRjo, tbAma, tbVde};
    const int v = Config.SemafValor;
    if (v >= 0 && v <= 3) lights[v]->setChecked(true);
}

void BoardWindow::SolicitaDatosClick() {
    Session->RequestDigger();
}

void BoardWindow::SolicitaCuentaClick() {
    RunKind(Kind::DiggerCount, Completion(pnlContCaption, [this](const QByteArray& reply, bool) {
                if (!reply.isEmpty()) pnlContCaption->setText(QString::fromLatin1(reply));
            }));
}

void BoardWindow::HoraClick() {
    SendOps::SendContext c = Snapshot();
    c.board.RljAddr = Config.LedAddr; // for this send only
    RunKind(Kind::Time, {}, &c);
}

void BoardWindow::EnviaLedLineaClick() {
    const int row = m_ledRow < 0 ? 0 : m_ledRow;
    SendOps::SendContext c = Snapshot();
    c.in.row = row;
    c.in.ledLines.clear();
    QTextEdit* e = reLedDsply[row];
    for (QTextBlock b = e->document()->begin(); b.isValid() && c.in.ledLines.size() < 2; b = b.next())
        c.in.ledLines << Frames::LedText{b.text(), LedSize(e)};
    if (const QString bad = BoardCommands::Unshowable(c.in); !bad.isEmpty())
        if (!Prompter::Confirm(this, BoardCommands::UnshowableQuestion(bad, false))) return;
    RunKind(Kind::LedLine, {}, &c);
}

void BoardWindow::EnviaLedBrilloClick(int row) {
    const int level = updwnBright[row]->value();
    pbarBright[row]->setValue(level);
    SendOps::SendContext c = Snapshot();
    c.in.row = row;
    c.in.level = level;
    QSpinBox* control = updwnBright[row];
    if (RunKind(Kind::Brightness,
                Completion(control, [control](const QByteArray&, bool) { control->setEnabled(true); }), &c))
        control->setEnabled(false);
}

// ---- User data files ------------------------------------------------------------------------

bool BoardWindow::NumLeeDatos() {
    return Session->ReadNumFile() == BoardSession::NumRead::Read;
}

void BoardWindow::MALeeDatos() {
    Session->ReadMAFile();
}

// After the session has read a values file: the status line, and the value cells from the slots.
// A numeric slot the file left empty keeps its cell; a goal/actual cell always shows its slot.
void BoardWindow::showValuesRead(const QString& file, BoardGrid* grid,
                                 const QList<std::pair<int, int>>& cells,
                                 const IdxArray<QString, 1, kMaxCampos>& values, bool numeric) {
    sbPanel1->setText(QFileInfo(file).fileName() + u" leido a las "_s +
                      QLocale().toString(QTime::currentTime(), QLocale::LongFormat));
    int k = 1;
    for (const auto& [r, col] : cells) {
        if (numeric) {
            if (!values[k].isEmpty())
                grid->setCellText(r, col,
                                  ValuesFiles::NumCellText(values[k], Config.CDig[k].trimmed().toInt()));
        } else {
            bool ok = false;
            const int digits = Config.MADig[k].trimmed().toInt(&ok);
            grid->setCellText(r, col, ValuesFiles::MACellText(values[k], ok ? digits : 0));
        }
        ++k;
    }
}

void BoardWindow::NumSalvaDatos(const QString& name) {
    int k = 1;
    for (const auto& [r, col] : NumValueCells())
        NumValores[k++] = sgN->cellText(r, col).trimmed();
    QStringList out;
    for (int i = 1; i <= qMin(Config.NumCampos, kMaxCampos); ++i)
        out << NumValores[i];
    ValuesFiles::WriteValuesFile(dataPath(name), out);
}

void BoardWindow::NumReset(const QString& name) {
    int k = 1;
    for (const auto& [r, col] : NumValueCells()) {
        sgN->setCellText(r, col, u"0"_s);
        NumValores[k++] = u"0"_s;
    }
    QStringList out;
    for (int i = 1; i <= qMin(Config.NumCampos, kMaxCampos); ++i) {
        NumValores[i] = u"0"_s;
        out << NumValores[i];
    }
    ValuesFiles::WriteValuesFile(dataPath(name), out);
}

void BoardWindow::TextosAbre(const QString& name) {
    const auto lines = ValuesFiles::ReadTextLines(name);
    if (!lines) throw QuorvelError(u"Cannot open file \"%1\"."_s.arg(name));
    int n = 0;
    for (int r = 1; r <= qMin(Config.NumLineas, sgP->rowCount() - 1); ++r)
        for (int k = 1; k <= Config.NumColumnas && k < sgP->columnCount(); ++k)
            sgP->setCellText(r, k, lines->value(n++));
}

QStringList BoardWindow::TextLines() const {
    QStringList out;
    for (int r = 1; r <= qMin(Config.NumLineas, sgP->rowCount() - 1); ++r)
        for (int k = 1; k <= Config.NumColumnas && k < sgP->columnCount(); ++k)
            out << sgP->cellText(r, k);
    return out;
}

void BoardWindow::TextosGuarda(const QString& name) {
    ValuesFiles::WriteTextLines(name, TextLines());
}

// ---- What was typed, kept across close and restart ------------------------------------------

// Next to the board's file, apart from the service's file for the same board: what an operator
// typed and what a service last sent are not the same thing.
QString BoardWindow::KeptPath() const {
    if (Config.BoardDir.isEmpty() || Config.Nombre.isEmpty()) return {};
    return KeptValuesFile::PathFor(Config.BoardDir, QFileInfo(Config.Nombre).completeBaseName(), u".typed"_s);
}

KeptValues BoardWindow::Typed() const {
    KeptValues k;
    if (Config.has(elAlfa))
        for (int r = 1; r <= qMin(Config.NumLineas, sgP->rowCount() - 1); ++r) {
            QStringList row;
            for (int c = 1; c < sgP->columnCount(); ++c)
                row << sgP->cellText(r, c);
            k.texts << row;
        }
    if (Config.has(elNum))
        for (const auto& [r, c] : NumValueCells())
            k.values << sgN->cellText(r, c);
    if (Config.has(elMetAct))
        for (const auto& [r, c] : maSendCells())
            k.goals << sgMA->cellText(r, c);
    if (Config.ElemEL & elLed)
        for (QTextEdit* row : reLedDsply)
            if (row) {
                k.ledLines << row->toPlainText();
                k.ledSize = LedSize(row);
            }
    return k;
}

bool BoardWindow::KeepTyped() {
    const QString path = KeptPath();
    if (path.isEmpty()) return true;
    // A state still waiting from a send is older than this one: it goes first, so that it can
    // never land after it.
    if (m_keptWriter) m_keptWriter->Flush();
    const KeptValues typed = Typed();
    if (typed == KeptValues{} && !QFileInfo::exists(path)) return true; // nothing typed, nothing kept
    const auto error = KeptValuesFile::Write(path, typed.toJson());
    if (!error) return true;
    return Prompter::Confirm(this,
                             u"No se pudo guardar lo escrito en %1 (%2): %3.\nCerrar y perderlo?"_s.arg(
                                 Config.Nombre, path, *error),
                             true);
}

// The kept lines and values go back in their cells when the board opens; the board's own file
// still decides how many there are, so a kept file from an older layout fills what still fits.
void BoardWindow::restoreTyped() {
    const QString path = KeptPath();
    if (path.isEmpty()) return;
    bool unreadable = false;
    const auto state = KeptValuesFile::Read(path, &unreadable);
    if (unreadable)
        ErrorDisplay::Show(this,
                           u"Lo escrito guardado en %1 no se puede leer: se empieza sin ello"_s.arg(path));
    if (!state) return;
    const KeptValues k = KeptValues::fromJson(*state);
    if (Config.has(elAlfa))
        for (int r = 1; r <= qMin<qsizetype>(k.texts.size(), qMin(Config.NumLineas, sgP->rowCount() - 1));
             ++r)
            for (int c = 1; c < sgP->columnCount() && c <= k.texts[r - 1].size(); ++c)
                sgP->setCellText(r, c, k.texts[r - 1][c - 1]);
    if (Config.has(elNum)) {
        const auto cells = NumValueCells();
        for (int i = 0; i < qMin(cells.size(), k.values.size()); ++i)
            sgN->setCellText(cells[i].first, cells[i].second, k.values[i]);
    }
    if (Config.has(elMetAct)) {
        const auto cells = maSendCells();
        for (int i = 0; i < qMin(cells.size(), k.goals.size()); ++i)
            sgMA->setCellText(cells[i].first, cells[i].second, k.goals[i]);
    }
    if (Config.ElemEL & elLed)
        for (int i = 0; i < qMin<qsizetype>(4, k.ledLines.size()); ++i)
            if (reLedDsply[i]) {
                reLedDsply[i]->setPlainText(k.ledLines[i]);
                QTextCursor all(reLedDsply[i]->document());
                all.select(QTextCursor::Document);
                QTextCharFormat size;
                size.setFontPointSize(k.ledSize);
                all.mergeCharFormat(size);
            }
}

void BoardWindow::closeEvent(QCloseEvent* e) {
    if (!KeepTyped()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// ---- Timers: the session's ---------------------------------------------------------------

void BoardWindow::tNumTmrAutoRdTimer() {
    Session->tNumTmrAutoRdTimer();
}
void BoardWindow::tMATmrAutoRdTimer() {
    Session->tMATmrAutoRdTimer();
}
void BoardWindow::tDiggTmrAutoTimer() {
    Session->tDiggTmrAutoTimer();
}
void BoardWindow::tRelojTmrAutoSyncTimer() {
    Session->tRelojTmrAutoSyncTimer();
}

// ---- LED display editor ---------------------------------------------------------------------

int BoardWindow::LedSize(QTextEdit* e) {
    const double pt = e->currentCharFormat().fontPointSize();
    return pt > 0 ? qRound(pt) : e->font().pointSize();
}

void BoardWindow::BorraTexto() {
    if (m_ledRow < 0 || !reLedDsply[m_ledRow]->hasFocus()) return;
    QTextEdit* e = reLedDsply[m_ledRow];
    e->clear(); // drops the paragraph format with the text: the row stays centred
    e->setAlignment(Qt::AlignCenter);
}

void BoardWindow::LedFontStep(bool up) {
    if (m_ledRow < 0 || !reLedDsply[m_ledRow]->hasFocus())
        return; // as "Borra texto": only the editor that has the focus
    QTextEdit* e = reLedDsply[m_ledRow];
    QTextCursor cur = e->textCursor();
    if (cur.blockNumber() != 0) return; // only with the caret on the first line
    const int size = LedSize(e);
    const int next = up ? (size == 8 ? 14 : 20) : (size == 20 ? 14 : 8);
    const QString text = e->document()->firstBlock().text();
    QTextCursor line(e->document()->firstBlock());
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    line.removeSelectedText();
    QTextCharFormat f;
    f.setFontPointSize(next);
    line.setCharFormat(f);
    line.insertText(text, f);
    e->setTextCursor(line);
    e->setCurrentCharFormat(f);
}

void BoardWindow::ConfigContadorCycle() {
    // The dialog edits a copy of this board's record; what it hands back goes to this board's
    // file, and to this window while it is still open.
    QPointer<BoardWindow> self(this);
    QPointer<CounterDialog> d = new CounterDialog(this);
    d->Record = Config;
    if (ShowConfigContador)
        ShowConfigContador(*d);
    else
        d->exec();
    if (!d) return; // the window went while the dialog was open, and took the dialog with it
    const BoardConfig edited = d->Record;
    const bool cancelled = d->Cancelled;
    delete d;
    if (cancelled) return; // "Cancelar": the board and its file stay as they were
    try {
        WriteBoardFile(edited, edited.Nombre);
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(self, e.message());
        return; // the window keeps the record its file still has
    }
    if (!self) return;
    Config = edited;
    BuildView();
}

bool BoardWindow::eventFilter(QObject* o, QEvent* ev) {
    if (o == pnlCont && ev->type() == QEvent::MouseButtonDblClick) {
        ConfigContadorCycle();
        return true;
    }
    for (int k = 0; k < 4; ++k) {
        if (o != reLedDsply[k]) continue;
        QTextEdit* e = reLedDsply[k];
        if (ev->type() == QEvent::FocusIn) {
            m_ledRow = k;
            for (int j = 0; j < 4; ++j) {
                QPalette p = reLedDsply[j]->palette();
                p.setColor(QPalette::Base,
                           j == k ? QApplication::palette().color(QPalette::Base) : QColor(212, 208, 200));
                reLedDsply[j]->setPalette(p);
            }
        } else if (ev->type() == QEvent::FocusOut) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, QColor(212, 208, 200));
            e->setPalette(p);
        } else if (ev->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(ev);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const bool typed = enter || key->key() == Qt::Key_Backspace ||
                               (!key->text().isEmpty() && key->text()[0].isPrint());
            if (!typed) return false; // Delete, arrows and the like are not characters
            const QTextDocument* d = e->document();
            int length = 0;
            if (!d->isEmpty()) {
                length = static_cast<int>(d->firstBlock().text().size());
                if (d->blockCount() > 1) length += static_cast<int>(d->firstBlock().next().text().size());
            }
            if (length >= BoardCommands::kLedMaxChars) {
                QApplication::beep();
                return true;
            }
            if (enter && d->blockCount() >= BoardCommands::kLedMaxLines) return true;
            if (enter && (key->modifiers() & Qt::ShiftModifier)) {
                // Shift+Enter would break the line inside the first row's paragraph, out of
                // reach of the two-line limit: every line break starts a new line.
                e->textCursor().insertBlock();
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, ev);
}
