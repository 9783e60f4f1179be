/*
 * Decides whether a board can take a command and which send plan carries it, and checks texts and
 * digit counts before anything is sent. KindFor joins Missing, which names the element the board
 * lacks, with KindOf, which picks the plan from the board's settings. The text checks find control
 * characters and characters that Windows-1252 cannot encode, and trim pasted text to fit an LED
 * row.
 */
#include "core/board/BoardCommands.h"

#include "core/config/Cp1252.h"
#include "core/config/IniFile.h"

using namespace Qt::StringLiterals;
using SendPlans::Kind;

namespace BoardCommands {

std::optional<Kind> KindFor(Command command, const BoardConfig& b) {
    // A plan is only chosen for a board that has the element, so callers get nullopt rather than a
    // plan the board cannot run.
    if (!Missing(command, b).isEmpty()) return std::nullopt;
    return KindOf(command, b);
}

Kind KindOf(Command command, const BoardConfig& b) {
    switch (command) {
    case Command::Texts:
        return Kind::Texts;
    case Command::Numbers:
        // A NumLimites of zero or less picks the plain Numbers plan; any positive count picks
        // NumFields.
        return b.NumLimites <= 0 ? Kind::Numbers : Kind::NumFields;
    case Command::GoalActual:
        return Kind::MetActSet; // one set: the clock time, then the set frame
    case Command::Time:
        // The erMulti bit of ElemER switches the clock command to the TimeMulti plan.
        return (b.ElemER & erMulti) ? Kind::TimeMulti : Kind::Time;
    case Command::Alarms:
        return Kind::Alarms;
    case Command::Counters:
        return Kind::Counters;
    case Command::Crono:
        return Kind::Crono;
    case Command::LedBoard:
        return Kind::LedBoard;
    case Command::Semaphore:
        return Kind::Semaphore;
    }
    // Reached only for a value outside the enum, which falls back to the Time plan.
    return Kind::Time;
}

QString Missing(Command command, const BoardConfig& b) {
    switch (command) {
    case Command::Texts:
        return b.has(elAlfa) ? QString() : u"el tablero no tiene textos"_s;
    case Command::Numbers:
        return b.has(elNum) ? QString() : u"el tablero no tiene campos numericos"_s;
    case Command::GoalActual:
        return b.has(elMetAct) ? QString() : u"el tablero no tiene meta-actual"_s;
    case Command::Time:
    case Command::Alarms:
        // Alarms need the clock element too, so both commands share one check.
        return b.has(elReloj) ? QString() : u"el tablero no tiene reloj"_s;
    case Command::Counters:
        return b.has(elCont) ? QString() : u"el tablero no tiene contadores"_s;
    case Command::Crono:
        return b.has(elCrono) ? QString() : u"el tablero no tiene cronometro"_s;
    case Command::LedBoard:
        // LedBoard and Semaphore test the separate ElemEL and ElemES bit sets directly instead of
        // has().
        return (b.ElemEL & elLed) ? QString() : u"el tablero no es un letrero LED"_s;
    case Command::Semaphore:
        return (b.ElemES & esSemaf) ? QString() : u"el tablero no tiene semaforo"_s;
    }
    // An unknown command yields no reason, so KindFor treats it as available.
    return {};
}

std::optional<QChar> ControlCharacter(const QString& text) {
    for (const QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || (ch.unicode() >= 0x80 && ch.unicode() < 0xA0))
            return ch;
    return std::nullopt;
}

QString CheckShownText(const QString& text, const QString& where) {
    const std::optional<QChar> ch = ControlCharacter(text);
    if (!ch) return {};
    // A tab in text gives "where: caracter de control 0x09"; the hex is padded to two digits and
    // upper-cased.
    return u"%1: caracter de control 0x%2"_s.arg(
        where, QString::number(ch->unicode(), 16).rightJustified(2, u'0').toUpper());
}

QString Unshowable(const QStringList& texts) {
    QString found;
    for (const QString& t : texts)
        for (const QChar ch : t)
            if (ch != u'?' && Cp1252::encode(QString(ch)) == "?" && !found.contains(ch)) found += ch;
    return found;
}

QString Unshowable(const SendPlans::SendInputs& in) {
    QStringList texts;
    for (const QStringList& row : in.texts)
        texts << row;
    for (const Frames::LedText& l : in.ledLines)
        texts << l.text;
    return Unshowable(texts);
}

QString UnshowableQuestion(const QString& characters, bool saving) {
    return (saving ? u"El archivo de textos no puede guardar estos caracteres: %1. Se guardaran como \"?\". "
                     u"Guardar de todos modos?"_s
                   : u"El tablero no puede mostrar estos caracteres: %1. Se enviaran como \"?\". "
                     u"Enviar de todos modos?"_s)
        .arg(characters);
}

QString CheckDigits(const BoardConfig& board) {
    // The text is trimmed before parsing, so " 4 " passes as 4.
    const auto bad = [](const QString& text) { return !IniFile::parseInteger(text.trimmed()).has_value(); };
    // Checks fields 1 up to the lesser of NumCampos and kMaxCampos, and returns the first bad one,
    // numbers before meta-actual.
    if (board.has(elNum))
        for (int k = 1; k <= qMin(board.NumCampos, kMaxCampos); ++k)
            if (bad(board.CDig[k]))
                return u"CDig%1: '%2' is not a valid integer value"_s.arg(k).arg(board.CDig[k]);
    if (board.has(elMetAct))
        for (int k = 1; k <= qMin(board.MANumCampos, kMaxCampos); ++k)
            if (bad(board.MADig[k]))
                return u"MADig%1: '%2' is not a valid integer value"_s.arg(k).arg(board.MADig[k]);
    return {};
}

QString LedInsertable(const QString& text, int charsLeft, int breaksLeft) {
    QString t = text;
    // CR LF is replaced before a lone CR, so each pair becomes one break instead of two.
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u'\r', u'\n');
    t.replace(QChar::LineSeparator, u'\n');
    t.replace(QChar::ParagraphSeparator, u'\n');
    QString out;
    // Control characters are dropped without counting, and the first character or break beyond its
    // budget ends the text. With "AB\r\nCD", 3 characters and 1 break left, the result is "AB\nC".
    for (const QChar ch : std::as_const(t)) {
        if (ch == u'\n') {
            if (breaksLeft <= 0) break; // what follows would be a line the row does not have
            --breaksLeft;
            out += ch;
        } else if (!ControlCharacter(QString(ch))) {
            if (charsLeft <= 0) break;
            --charsLeft;
            out += ch;
        }
    }
    return out;
}

} // namespace BoardCommands
