// The board window's sends, user data files, timers and LED display editor.
#include "BoardWindow.h"
#include "CounterDialog.h"

#include "DiggerFile.h"
#include "ErrorDisplay.h"
#include "BoardFile.h"
#include "EventLog.h"
#include "QuorvelError.h"
#include "TimedMessage.h"
#include "ValuesFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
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

namespace {
DateTimeValue nowValue() { return DateTimeText::fromQDateTime(QDateTime::currentDateTime()); }
constexpr int kLedMaxChars = 200;

// The start gate of the automatic readings: the start time of day still ahead today, and the
// start date today or later.
bool beforeStart(DateTimeValue horaIni, DateTimeValue fechaIni, const QDateTime& now) {
    const int startMs = DateTimeText::timePart(horaIni).msecsSinceStartOfDay();
    const int nowMs = now.time().msecsSinceStartOfDay();
    return startMs - nowMs > 1 && DateTimeText::datePart(fechaIni) >= now.date();
}
} // namespace

// ---- Snapshot and sending -------------------------------------------------------------------

QList<std::pair<int, int>> BoardWindow::NumValueCells() const {
    QList<std::pair<int, int>> cells;
    for (int r = 1; r <= qMin(Config.NumRen, sgN->rowCount() - 1); ++r)
        for (int j = 1; j <= Config.NumCol && 2 * j < sgN->columnCount(); ++j)
            if (cells.size() < kMaxCampos)
                cells.append({r, 2 * j});
    return cells;
}

QList<std::pair<int, int>> BoardWindow::MAValueCells() const {
    QList<std::pair<int, int>> cells;
    for (int p = 1; 2 * p < sgMA->columnCount(); ++p)
        for (int r = 1; r <= 2; ++r)
            if (cells.size() < kMaxCampos)
                cells.append({r, 2 * p});
    return cells;
}

SendOps::SendContext BoardWindow::Snapshot() const {
    SendOps::SendContext c;
    c.board = Config;
    c.in.clock = Frames::ClockTimes::of(CurrentBoardConfig);
    c.currentActPorSenal = CurrentBoardConfig.ActPorSenal;
    c.currentAltFormat = (CurrentBoardConfig.ElemEL & elLedAltFormat) != 0;
    for (int r = 1; r <= qMin(Config.NumLineas, sgP->rowCount() - 1); ++r) {
        QStringList row;
        for (int k = 1; k < sgP->columnCount(); ++k)
            row << sgP->cellText(r, k);
        c.in.texts << row;
    }
    for (const auto& [r, col] : NumValueCells())
        c.in.numCells << sgN->cellText(r, col);
    if (Config.MAs == 1) {
        // The goal/actual grid, row by row, as the one-set frames read it.
        for (int r = 1; r <= qMin(Config.MANumRen, 2); ++r)
            for (int j = 1; j <= Config.MANumCol && 2 * j < sgMA->columnCount(); ++j)
                c.in.maValues << sgMA->cellText(r, 2 * j);
    } else {
        for (const auto& [r, col] : MAValueCells())
            c.in.maValues << sgMA->cellText(r, col);
    }
    if (Config.MultiDSA > 1) {
        c.in.allCounters = false;
        for (int i = 0; i < m_programar.size(); ++i)
            if (m_programar[i]->isChecked())
                c.in.counters << i + 1;
    }
    // The text board takes the first editor, each line with the size at its start.
    for (QTextBlock b = reLedDsply[0]->document()->begin(); b.isValid(); b = b.next()) {
        QTextCursor cur(b);
        const double pt = cur.charFormat().fontPointSize();
        c.in.ledLines << Frames::LedText{b.text(), pt > 0 ? qRound(pt) : 8};
    }
    c.in.withClock = tbHora->isChecked();
    if (MailerFactory)
        c.mail = MailerFactory();
    QFile font(u"F16.fnt"_s);
    if (font.open(QIODevice::ReadOnly)) {
        c.in.fontFile = font.readAll();
        if (c.in.fontFile.isNull())
            c.in.fontFile = QByteArray("");
    }
    return c;
}

bool BoardWindow::collectNumValues(Kind kind) {
    // The values are collected from the grid: the data file first, when the board names one. A
    // missing file leaves the grid as it is; a file that could not be used sends nothing.
    if (!Config.NumUsrFile.isEmpty() && (kind == Kind::Numbers || Config.NumAutoRead == 1))
        if (readNumFile() == NumRead::Failed)
            return false;
    for (const auto& [r, col] : NumValueCells()) {
        QString cell = sgN->cellText(r, col);
        const QString before = cell;
        Frames::CollectNumValue(cell);
        if (cell != before)
            sgN->setCellText(r, col, cell);
    }
    return true;
}

bool BoardWindow::RunKind(Kind kind, SendRunner::Done done, const SendOps::SendContext* prepared) {
    if (!Runner || Runner->Busy())
        return false;
    if ((kind == Kind::Numbers || kind == Kind::NumFields) && !collectNumValues(kind))
        return false;
    SendOps::SendContext c = prepared ? *prepared : Snapshot();
    if (Config.MAs == 1 && (kind == Kind::MetActSet || kind == Kind::MetActValues))
        for (int i = 0; i < c.in.maValues.size() && i < kMaxCampos; ++i)
            MAValores[i + 1] = c.in.maValues[i];
    return Runner->Run(this, Config,
                       [c, kind](ILinkOps& l, ISendReport& r) { return SendOps::RunCommand(kind, c, l, r); },
                       std::move(done));
}

void BoardWindow::EnviaSemaforo(int light) {
    SendOps::SendContext c = Snapshot();
    c.in.light = light;
    if (RunKind(Kind::Semaphore, {}, &c))
        Config.SemafValor = light;
}

void BoardWindow::SolicitaDatosClick() {
    RunKind(Kind::DiggerData, [this](const QByteArray& reply, bool) {
        if (reply.isEmpty())
            return;
        try {
            WriteDiggerReply(dataPath(Config.DiggFile), reply, Config.DiggAgrega, Config.DiggEstampa, nowValue());
        } catch (const QuorvelError& e) {
            ErrorDisplay::Show(this, e.message());
        }
    });
}

void BoardWindow::SolicitaCuentaClick() {
    RunKind(Kind::DiggerCount, [this](const QByteArray& reply, bool) {
        if (!reply.isEmpty())
            pnlContCaption->setText(QString::fromLatin1(reply));
    });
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
    RunKind(Kind::LedLine, {}, &c);
}

void BoardWindow::EnviaLedBrilloClick(int row) {
    const int level = updwnBright[row]->value();
    pbarBright[row]->setValue(level);
    SendOps::SendContext c = Snapshot();
    c.in.row = row;
    c.in.level = level;
    QSpinBox* control = updwnBright[row];
    if (RunKind(Kind::Brightness, [control](const QByteArray&, bool) { control->setEnabled(true); }, &c))
        control->setEnabled(false);
}

// ---- User data files ------------------------------------------------------------------------

QString BoardWindow::dataPath(const QString& name) const { return ValuesFiles::DataFilePath(Config.BoardDir, name); }

void BoardWindow::logEvent(int code) {
    try {
        EventLog::LogEvent(Config, code, nowValue());
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
    }
}

bool BoardWindow::NumLeeDatos() { return readNumFile() == NumRead::Read; }

BoardWindow::NumRead BoardWindow::readNumFile() {
    std::optional<QStringList> values;
    try {
        values = ValuesFiles::ReadValuesFile(dataPath(Config.NumUsrFile), Config.NumCampos);
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message()); // there, but unreadable: its own cause, not "missing"
        return NumRead::Failed;
    }
    if (!values) {
        logEvent(EventLog::NoExiste);
        TimedMessage::Instance()->ShowTimed(u"Error"_s, 1, 5000,
                                         u"El archivo de datos \"%1\" no existe"_s.arg(Config.NumUsrFile));
        return NumRead::Missing;
    }
    // A digit count that is no number cannot place a value: said once, before anything changes.
    for (int k = 1; k <= qMin<int>(values->size(), kMaxCampos); ++k) {
        bool ok = false;
        Config.CDig[k].trimmed().toInt(&ok);
        if (!values->at(k - 1).isEmpty() && !ok) {
            ErrorDisplay::Show(this, u"'%1' is not a valid integer value"_s.arg(Config.CDig[k]));
            return NumRead::Failed;
        }
    }
    sbPanel1->setText(QFileInfo(Config.NumUsrFile).fileName() + u" leido a las "_s +
                      QLocale().toString(QTime::currentTime(), QLocale::LongFormat));
    // Slots the file does not reach keep this window's own values.
    for (int k = 1; k <= qMin<int>(values->size(), kMaxCampos); ++k)
        NumValores[k] = values->at(k - 1);
    int k = 1;
    for (const auto& [r, col] : NumValueCells()) {
        if (!NumValores[k].isEmpty())
            sgN->setCellText(r, col, ValuesFiles::NumCellText(NumValores[k], Config.CDig[k].trimmed().toInt()));
        ++k;
    }
    return NumRead::Read;
}

void BoardWindow::MALeeDatos() {
    std::optional<QStringList> values;
    try {
        values = ValuesFiles::ReadValuesFile(dataPath(Config.MAUsrFile), Config.MANumCampos);
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
    }
    sbPanel1->setText(QFileInfo(Config.MAUsrFile).fileName() + u" leido a las "_s +
                      QLocale().toString(QTime::currentTime(), QLocale::LongFormat));
    if (values)
        for (int k = 1; k <= qMin<int>(values->size(), kMaxCampos); ++k)
            MAValores[k] = values->at(k - 1);
    int k = 1;
    for (const auto& [r, col] : MAValueCells()) {
        bool ok = false;
        const int digits = Config.MADig[k].trimmed().toInt(&ok);
        sgMA->setCellText(r, col, ValuesFiles::MACellText(MAValores[k], ok ? digits : 0));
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
    if (!lines)
        throw QuorvelError(u"Cannot open file \"%1\"."_s.arg(name));
    int n = 0;
    for (int r = 1; r <= qMin(Config.NumLineas, sgP->rowCount() - 1); ++r)
        for (int k = 1; k <= Config.NumColumnas && k < sgP->columnCount(); ++k)
            sgP->setCellText(r, k, lines->value(n++));
}

void BoardWindow::TextosGuarda(const QString& name) {
    QStringList out;
    for (int r = 1; r <= qMin(Config.NumLineas, sgP->rowCount() - 1); ++r)
        for (int k = 1; k <= Config.NumColumnas && k < sgP->columnCount(); ++k)
            out << sgP->cellText(r, k);
    ValuesFiles::WriteTextLines(name, out);
}

// ---- Timers ---------------------------------------------------------------------------------

void BoardWindow::tNumTmrAutoRdTimer() {
    tNumTmrAutoRd->stop();
    if (Config.NumUsrFile.isEmpty() || Config.NumAutoRead != 1)
        return;
    if (beforeStart(Config.NumHoraIni, Config.NumFechaIni, Clock())) {
        tNumTmrAutoRd->start(1000);
        return;
    }
    try {
        if (!NumLeeDatos())
            return; // reading ends until the window is rebuilt
        if (!Runner || !Runner->Busy())
            RunKind(Config.NumLimites <= 0 ? Kind::Numbers : Kind::NumFields);
        if (Config.NumTmrAutoRd > 0) // a period of 0 (a hand-edited file) means stopped
            tNumTmrAutoRd->start(Config.NumTmrAutoRd);
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message()); // and the timer stays stopped
    }
}

void BoardWindow::tMATmrAutoRdTimer() {
    tMATmrAutoRd->stop();
    if (MetActAction)
        MetActAction->setEnabled(false);
    int interval = tMATmrAutoRd->interval();
    try {
        if (!Config.MAUsrFile.isEmpty() && Config.MAAutoRead == 1) {
            if (beforeStart(Config.MAHoraIni, Config.MAFechaIni, Clock())) {
                interval = 1000;
            } else {
                MALeeDatos();
                if (Runner && !Runner->Busy()) {
                    if (Config.MAs == 1) {
                        RunKind(Kind::MetActValues);
                    } else {
                        // Boards 1 to 3, then the numeric fields: one job, so nothing slips between.
                        // The numeric values are collected as their own command does.
                        const bool numbers = Config.has(elNum);
                        if (numbers && !collectNumValues(Kind::Numbers))
                            throw SkipTick{};
                        SendOps::SendContext c = Snapshot();
                        Runner->Run(this, Config, [c, numbers](ILinkOps& l, ISendReport& r) {
                            SendOps::EnviaMetActTableros(c, 1, l, r);
                            if (numbers)
                                SendOps::EnviaNumeros(c, l, r);
                            return QByteArray();
                        });
                    }
                }
                interval = Config.MATmrAutoRd;
            }
        }
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
    } catch (const SkipTick&) {
        interval = Config.MATmrAutoRd; // already said; the next period tries again
    }
    if (interval > 0) // a period of 0 (a hand-edited file) means stopped
        tMATmrAutoRd->start(interval);
    if (MetActAction)
        MetActAction->setEnabled(true);
}

void BoardWindow::tDiggTmrAutoTimer() {
    tDiggTmrAuto->stop();
    int interval = tDiggTmrAuto->interval();
    if (!Config.DiggFile.isEmpty() && Config.DiggAuto) {
        const QDateTime now = Clock();
        const int startMs = DateTimeText::timePart(Config.DiggHoraIni).msecsSinceStartOfDay();
        if (now.time().msecsSinceStartOfDay() < startMs - 1 && now.date() <= DateTimeText::datePart(Config.DiggFechaIni)) {
            interval = 1000; // not started yet
        } else {
            if (!Runner || !Runner->Busy())
                SolicitaDatosClick();
            interval = Config.DiggTmrAuto;
        }
    }
    if (interval > 0) // started again whatever happened, unless the period is 0: stopped
        tDiggTmrAuto->start(interval);
}

void BoardWindow::tRelojTmrAutoSyncTimer() {
    tRelojTmrAutoSync->stop();
    const SendOps::AutoSyncPlan d = SendOps::AutoSyncDecision(Config, Clock().date());
    if (d.sync) {
        // A busy link reports "not done": the next tick tries again.
        if (RunKind(Kind::Time, [this](const QByteArray&, bool) { logEvent(EventLog::Sincronizados); }))
            Config.SyncDone = true; // a board that did not answer still counts as done for the day
    }
    if (d.clearDone)
        Config.SyncDone = false;
    tRelojTmrAutoSync->start(3600000);
}

// ---- LED display editor ---------------------------------------------------------------------

int BoardWindow::LedSize(QTextEdit* e) {
    const double pt = e->currentCharFormat().fontPointSize();
    return pt > 0 ? qRound(pt) : e->font().pointSize();
}

void BoardWindow::BorraTexto() {
    if (m_ledRow < 0 || !reLedDsply[m_ledRow]->hasFocus())
        return;
    QTextEdit* e = reLedDsply[m_ledRow];
    e->clear(); // drops the paragraph format with the text: the row stays centred
    e->setAlignment(Qt::AlignCenter);
}

void BoardWindow::LedFontStep(bool up) {
    if (m_ledRow < 0 || !reLedDsply[m_ledRow]->hasFocus())
        return; // as "Borra texto": only the editor that has the focus
    QTextEdit* e = reLedDsply[m_ledRow];
    QTextCursor cur = e->textCursor();
    if (cur.blockNumber() != 0)
        return; // only with the caret on the first line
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
    try {
        CurrentBoardConfig.Nombre = Config.Nombre;
        ReadBoardFile(CurrentBoardConfig, CurrentBoardConfig.Nombre, DateTimeText::fromQDateTime(Clock()));
        StoreBoardConfig();
        CounterDialog& d = *CounterDialog::Instance();
        if (ShowConfigContador)
            ShowConfigContador(d);
        else
            d.exec();
        WriteBoardFile(CurrentBoardConfig, CurrentBoardConfig.Nombre);
        LoadBoardConfig();
        BuildView();
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
    }
}

bool BoardWindow::eventFilter(QObject* o, QEvent* ev) {
    if (o == pnlCont && ev->type() == QEvent::MouseButtonDblClick) {
        ConfigContadorCycle();
        return true;
    }
    for (int k = 0; k < 4; ++k) {
        if (o != reLedDsply[k])
            continue;
        QTextEdit* e = reLedDsply[k];
        if (ev->type() == QEvent::FocusIn) {
            m_ledRow = k;
            for (int j = 0; j < 4; ++j) {
                QPalette p = reLedDsply[j]->palette();
                p.setColor(QPalette::Base, j == k ? QApplication::palette().color(QPalette::Base) : QColor(212, 208, 200));
                reLedDsply[j]->setPalette(p);
            }
        } else if (ev->type() == QEvent::FocusOut) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, QColor(212, 208, 200));
            e->setPalette(p);
        } else if (ev->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(ev);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const bool typed = enter || key->key() == Qt::Key_Backspace || (!key->text().isEmpty() && key->text()[0].isPrint());
            if (!typed)
                return false; // Delete, arrows and the like are not characters
            const QTextDocument* d = e->document();
            int length = 0;
            if (!d->isEmpty()) {
                length = static_cast<int>(d->firstBlock().text().size());
                if (d->blockCount() > 1)
                    length += static_cast<int>(d->firstBlock().next().text().size());
            }
            if (length >= kLedMaxChars) {
                QApplication::beep();
                return true;
            }
            if (enter && d->blockCount() >= 2)
                return true;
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
