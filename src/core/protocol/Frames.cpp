/*
 * Builds the byte frames the boards receive, each from a board record, the values to show and a
 * date-time passed in. Most frames take one of two shapes. One is CommandFrame's head, address,
 * command, length, data, sum and CR. The other is BlockFrame's zero-padded block with a
 * four-hex-digit sum. The clock, counter, crono and LED builders assemble their own variants from
 * the same pieces. Text is Cp1252-encoded and then passed through one of two byte-mapping tables,
 * and digits are laid out by DigitCells. Record text is converted with ToInt and ToFloat, which
 * throw before any frame is returned.
 */
#include "core/protocol/Frames.h"

#include "core/QuorvelError.h"
#include "core/config/Cp1252.h"
#include "core/config/IniFile.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace Frames {

namespace {
const QByteArray kHead("\x01\x01\x01\xFF", 4);

// Keeps only the low 8 bits, so 300 becomes 44 and -1 becomes 0xFF; lengths and sums above 255
// rely on this wrap.
char byteOf(int v) {
    return static_cast<char>(v & 0xFF);
}
QByteArray dec(int v) {
    return QByteArray::number(v);
}
// Pads to at least two digits: 7 gives "07", while 123 stays "123".
QByteArray two(int v) {
    return QByteArray::number(v).rightJustified(2, '0');
}
// Four digits, hours then minutes: 09:05 gives "0905".
QByteArray hhnn(DateTimeValue v) {
    const QTime t = DateTimeText::timePart(v);
    return two(t.hour()) + two(t.minute());
}

// Each byte found in a table row's first column is replaced by the byte beside it. The break stops
// at the first matching row, so a replaced byte is not mapped again by a later row. Bytes in no
// row pass through unchanged.
QByteArray mapChars(const QByteArray& text, const unsigned char (*table)[2], int n) {
    QByteArray out = text;
    for (char& ch : out)
        for (int i = 0; i < n; ++i)
            if (static_cast<unsigned char>(ch) == table[i][0]) {
                ch = static_cast<char>(table[i][1]);
                break;
            }
    return out;
}

const unsigned char kTable1[][2] = {{0xE1, 0xA1}, {0xE9, 0x83}, {0xED, 0xA2}, {0xF3, 0xA3}, {0xFA, 0xA4},
                                    {0xDC, 0x82}, {0xFC, 0x9B}, {0xD1, 0xA6}, {0xF1, 0xA5}};
const unsigned char kTable2[][2] = {{0xC1, 0x10}, {0xC9, 0x11}, {0xCD, 0x12}, {0xD3, 0x13}, {0xDA, 0x14},
                                    {0xE1, 0x15}, {0xE9, 0x16}, {0xED, 0x17}, {0xF3, 0x18}, {0xFA, 0x19},
                                    {0xDC, 0x1A}, {0xFC, 0x1B}, {0xD1, 0x1C}, {0xF1, 0x1D}};
} // namespace

// The two prefixes differ only in their second character.
const QByteArray kPrefixA0 = QByteArray("A0C397F00002359") + QByteArray("\xFF\xFF\xFF", 3) + '3';
const QByteArray kPrefixA1 = QByteArray("A1C397F00002359") + QByteArray("\xFF\xFF\xFF", 3) + '3';

// Adds bytes as unsigned values, so 0xFF counts 255 rather than -1. The total is an int; byteOf
// masks it for one-byte sums and SumHex4 prints it whole.
int SumBytes(const QByteArray& bytes) {
    int sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    return sum;
}

// Uppercase hex of the whole sum, left-padded to four: a sum of 0x1A3 gives "01A3". rightJustified
// does not truncate, so a sum above 0xFFFF yields more than four characters.
QByteArray SumHex4(const QByteArray& bytes) {
    return QByteArray::number(SumBytes(bytes), 16).toUpper().rightJustified(4, '0');
}

// Sums every byte but the first and keeps the low 8 bits; a text of fewer than two bytes gives 0.
uint8_t LineChecksum(const QByteArray& bytes) {
    return bytes.size() < 2 ? 0 : static_cast<uint8_t>(SumBytes(bytes.mid(1)) & 0xFF);
}

// Group 0 uses n directly; otherwise the address is 16 * grupo + n - 1, in two uppercase hex
// digits. For n 3 and grupo 2 that is 34, giving "22"; for n 3 and grupo 0 it gives "03".
QByteArray GetDisplayAddress(int n, int grupo) {
    const int v = grupo == 0 ? n : 16 * grupo + n - 1;
    return QByteArray::number(v, 16).toUpper().rightJustified(2, '0');
}

// Heights other than 5, 7, 10, 15 and 24 return an empty code, so the frame then carries no font
// selection.
QByteArray FontCode(int height) {
    switch (height) {
    case 5:
        return "\xFE"
               "A";
    case 7:
        return "\xFE"
               "E";
    case 10:
        return "\xFE"
               "O";
    case 15:
        return "\xFE"
               "S";
    case 24:
        return "\xFE"
               "W";
    default:
        return {};
    }
}

// Indexes 0 to 2 give a two-byte code; any other index gives the lead byte alone.
QByteArray ColorCode(int index) {
    switch (index) {
    case 0:
        return "\xFD"
               "B";
    case 1:
        return "\xFD"
               "F";
    case 2:
        return "\xFD"
               "C";
    default:
        return "\xFD";
    }
}

// The first table serves the block-frame texts (LineText, LedBoardText); the second serves the LED
// row text of LedRowText.
QByteArray MapCharsText(const QByteArray& text) {
    return mapChars(text, kTable1, std::size(kTable1));
}
QByteArray MapCharsLine(const QByteArray& text) {
    return mapChars(text, kTable2, std::size(kTable2));
}

// Each character becomes a two-byte cell: the character then 0x80, or the character then 0x01 when
// a point follows it. For "1.5": '1', then 0x01 for the point, then '5' with no 0x80 because a
// point precedes it, then the closing 0x80, giving two cells. A leading point gets a '0' first.
// The result is padded at the front with blank " \x80" cells up to 2 * n bytes, and longer input
// is not cut. Empty input gives n blank cells.
QByteArray DigitCells(const QByteArray& s, int n) {
    QByteArray out;
    if (!s.isEmpty()) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char ch = s[i];
            if (ch == '.') {
                if (i == 0) out += '0';
                out += '\x01';
            } else {
                if (i > 0 && s[i - 1] != '.') out += '\x80';
                out += ch;
            }
        }
        out += '\x80';
    }
    while (out.size() < 2 * n)
        out.prepend(" \x80", 2);
    return out;
}

// Mode 0 shows hours 0 and 12 as 12, with A before noon and P from 12:00 on, so 13:05:09 gives
// "010509P" followed by ddmmyy. Every other mode uses 24-hour time and the letter M.
QByteArray TimeDateText(const QDateTime& t, int modoReloj) {
    const QTime tm = t.time();
    const QDate d = t.date();
    const QByteArray date = two(d.day()) + two(d.month()) + two(d.year() % 100);
    if (modoReloj == 0) {
        const int h12 = tm.hour() % 12 == 0 ? 12 : tm.hour() % 12;
        return two(h12) + two(tm.minute()) + two(tm.second()) + (tm.hour() < 12 ? 'A' : 'P') + date;
    }
    return two(tm.hour()) + two(tm.minute()) + two(tm.second()) + 'M' + date;
}

// QDate::dayOfWeek counts 1 for Monday to 7 for Sunday.
uint8_t WeekdayByte(const QDate& d) {
    return static_cast<uint8_t>(d.dayOfWeek());
}

// The sum covers only the data, not the head, address, command or length. The length byte is
// masked, so data over 255 bytes wraps it.
QByteArray CommandFrame(int address, char command, const QByteArray& data) {
    return kHead + byteOf(address) + command + byteOf(static_cast<int>(data.size())) + data +
           byteOf(SumBytes(data)) + '\r';
}

// The four-hex sum covers the bytes from 0x02 through 0x03 inclusive, after five leading zero
// bytes.
QByteArray BlockFrame(const QByteArray& address, const QByteArray& body) {
    const QByteArray checked = '\x02' + body + '\x03';
    return QByteArray(5, '\0') + '\x01' + "FF" + address + checked + SumHex4(checked) + '\x04';
}

// Throws with the text the operator sees rather than returning a default.
int ToInt(const QString& text) {
    const auto v = IniFile::parseInteger(text);
    if (!v) throw QuorvelError(u"'%1' is not a valid integer value"_s.arg(text));
    return *v;
}

double ToFloat(const QString& text) {
    const auto v = DateTimeText::parseFloat(text);
    if (!v) throw QuorvelError(u"'%1' is not a valid floating point value"_s.arg(text));
    return *v;
}

// ---- Clock ----------------------------------------------------------------------------------

QByteArray TimeFrame(int address, int modoReloj, const ClockTimes& t, const QDateTime& now) {
    // The three durations are unpadded decimal text, so their width varies. The frame ends with
    // the Ajsttemp byte and carries no sum or CR.
    return kHead + byteOf(address) + 'T' + char(WeekdayByte(now.date())) + TimeDateText(now, modoReloj) +
           dec(t.Tiempohora) + dec(t.Tiempofecha) + dec(t.Tiempotemp) + byteOf(t.Ajsttemp);
}

int ZoneOffsetSeconds(const QString& zoneText) {
    // The text must begin with "(UTC" or "(GMT", then an optional sign with h:mm or hh:mm, then
    // ")". "(UTC-05:30) ..." gives -(5 * 3600 + 30 * 60) = -19800, and "(UTC) ..." gives 0.
    static const QRegularExpression re(u"^\\((?:UTC|GMT)(?:([+-])(\\d{1,2}):(\\d{2}))?\\)"_s);
    const auto m = re.match(zoneText);
    if (!m.hasMatch()) throw QuorvelError(u"'%1' is not a valid integer value"_s.arg(zoneText.mid(4, 3)));
    if (m.captured(1).isEmpty()) return 0;
    const int secs = m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60;
    return m.captured(1) == "-"_L1 ? -secs : secs;
}

QByteArray ZoneTimeFrame(int address, int modoReloj, const ClockTimes& t, const QString& zoneText,
                         const QDateTime& now) {
    // Rebuilding from the date and time drops the UTC tag, so the weekday and the text follow the
    // shifted wall clock rather than the computer's local time.
    const QDateTime utc = now.toUTC().addSecs(ZoneOffsetSeconds(zoneText));
    const QDateTime z(utc.date(), utc.time()); // the zone's wall clock
    // The sum covers only the time text and the two durations; Tiempotemp and Ajsttemp are not
    // sent in this frame.
    const QByteArray checked = TimeDateText(z, modoReloj) + dec(t.Tiempohora) + dec(t.Tiempofecha);
    return kHead + byteOf(address) + 'T' + char(WeekdayByte(z.date())) + checked + byteOf(SumBytes(checked)) +
           '\r';
}

QByteArray AlarmFrame(const BoardConfig& c) {
    // Always addressed to 1. Each alarm from 1 to kMaxAlarmas adds five bytes, followed by the
    // board Mode and a CR; no sum is added.
    QByteArray f = kHead + '\x01' + 'A' + byteOf(c.Tiempo);
    for (int i = 1; i <= kMaxAlarmas; ++i) {
        const Alarm& a = c.Alarma[i];
        const QTime t = DateTimeText::timePart(a.Alrm);
        f += byteOf(t.hour());
        f += byteOf(t.minute());
        f += byteOf(a.Dias);
        f += byteOf(a.Tiempo);
        f += byteOf(a.Mode);
    }
    return f + byteOf(c.Mode) + '\r';
}

// ---- Alphanumeric lines ---------------------------------------------------------------------

QByteArray LineText(const BoardConfig& c, const QStringList& cells) {
    // Each cell is cut to its AnchoCol width, with negative widths taken as 0, and missing cells
    // add nothing. Cells are not padded, so a short cell moves the later columns left.
    QString text;
    for (int j = 1; j <= qMin(c.NumColumnas, kMaxColumnas); ++j) {
        const QString cell = j - 1 < cells.size() ? cells[j - 1] : QString();
        text += cell.left(qMax(0, c.AnchoCol[j]));
    }
    return MapCharsText(Cp1252::encode(text));
}

QByteArray LineFrame(const BoardConfig& c, int k, const QStringList& cells) {
    const QByteArray body = kPrefixA0 + FontCode(c.Font[k]) + ColorCode(c.Color[k]) + LineText(c, cells);
    return BlockFrame(GetDisplayAddress(c.AlfaIniAdr + k - 1, c.grupo), body);
}

// ---- Numeric fields -------------------------------------------------------------------------

QString CollectNumValue(QString& cell) {
    // The class is 0 to 8, so a 9 does not count as a digit here. "--" becomes "-8" and "9-"
    // becomes "98".
    static const QRegularExpression digits(u"[0-8]"_s);
    if (!cell.contains(digits) && cell.contains(u'-')) {
        cell.chop(1);
        cell += u'8';
    }
    return cell.isEmpty() ? u"0"_s : cell;
}

QByteArray ValueDigits(const BoardConfig& c, int i, const QString& value) {
    // When the trimmed text contains a minus anywhere, its first character is dropped, so "-12" is
    // sent as "12". The width comes from CDig[i], converted with ToInt.
    QString v = value.trimmed();
    if (v.contains(u'-')) v.remove(0, 1);
    return DigitCells(Cp1252::encode(v), ToInt(c.CDig[i]));
}

QByteArray AllFieldsFrame(const BoardConfig& c, const QStringList& values) {
    QByteArray data;
    for (int i = 1; i <= qMin(c.NumCampos, kMaxCampos); ++i) {
        const QString value = i - 1 < values.size() ? values[i - 1] : u"0"_s;
        const int dig = ToInt(c.CDig[i]);
        data += ValueDigits(c, i, value);
        // NumLimites 1 appends LimB. NumLimites 2 appends LimA, or when LimA is empty the value
        // without its first character plus one for a minus value ("-4" gives 5), or else the value
        // itself. NumLimites 3 appends LimB and LimA joined, at double width. Any other count
        // appends nothing.
        switch (c.NumLimites) {
        case 1:
            data += DigitCells(Cp1252::encode(c.LimB[i].trimmed()), dig);
            break;
        case 2:
            if (!c.LimA[i].isEmpty())
                data += DigitCells(Cp1252::encode(c.LimA[i].trimmed()), dig);
            else if (value.contains(u'-'))
                data += DigitCells(QByteArray::number(ToInt(value.trimmed().mid(1)) + 1), dig);
            else
                data += DigitCells(Cp1252::encode(value.trimmed()), dig);
            break;
        case 3:
            data += DigitCells(Cp1252::encode((c.LimB[i] + c.LimA[i]).trimmed()), 2 * dig);
            break;
        default:
            break;
        }
    }
    // ModoDisplay 0 adds the command S and 1 adds F; any other mode adds no command byte before
    // the length.
    QByteArray f = kHead + byteOf(c.NumIniAdr);
    if (c.ModoDisplay == 0)
        f += 'S';
    else if (c.ModoDisplay == 1)
        f += 'F';
    return f + byteOf(static_cast<int>(data.size())) + data + byteOf(SumBytes(data)) + '\r';
}

uint8_t FieldColorCode(const BoardConfig& c, int i, const QString& value) {
    // The code returned becomes the command byte of FieldFrame. A tipo outside 1 to 6 gives Rojo
    // without parsing the value. Tipo 6 with sr 100, sa 80, ia 20 and ir 10 maps 90 to Ambar, 50
    // to Verde, 15 to Ambar and 5 to Rojo.
    enum : uint8_t { Rojo = 0x00, Verde = 0x01, Ambar = 0x03 };
    const int tipo = c.LimTipo[i];
    if (tipo < 1 || tipo > 6) return Rojo;
    const double x = ToFloat(value);
    const double sr = c.LimSR[i], sa = c.LimSA[i], ia = c.LimIA[i], ir = c.LimIR[i];
    switch (tipo) {
    case 1:
        return x >= sr ? Rojo : Verde;
    case 2:
        return x > ir ? Verde : Rojo;
    case 3:
        return x < sa ? Verde : (x >= sr ? Rojo : Ambar);
    case 4:
        return x > ia ? Verde : (x > ir ? Ambar : Rojo);
    case 5:
        return (x < sr && x > ir) ? Verde : Rojo;
    default:
        if (x >= sr) return Rojo;
        if (x >= sa) return Ambar;
        if (x <= ir) return Rojo;
        return x > ia ? Verde : Ambar;
    }
}

// Field i gets its own address, NumIniAdr + i - 1, so field 1 sits at NumIniAdr.
QByteArray FieldFrame(const BoardConfig& c, int i, const QString& value) {
    const uint8_t color = FieldColorCode(c, i, value);
    return CommandFrame(c.NumIniAdr + i - 1, static_cast<char>(color), ValueDigits(c, i, value));
}

// ---- Meta-actual ----------------------------------------------------------------------------

QByteArray GoalBlock(const IdxArray<int, 0, 23>& meta, const IdxArray<Cycle, 1, kMaxCiclos>& ciclos) {
    QByteArray out;
    // The 24 hourly goals come first, each right-aligned in four characters, making 96 bytes; a
    // value wider than four characters is not cut.
    for (int h = 0; h <= 23; ++h)
        out += QByteArray::number(meta[h]).rightJustified(4, ' ');
    // Counts cycles flagged CicloIt, so the first such cycle gets start byte 1, the second 9 and
    // the third 17; an unflagged start gets 3.
    int started = 0;
    for (int j = 1; j <= kMaxCiclos; ++j) {
        const Cycle& c = ciclos[j];
        if (c.isEmpty()) {
            out += QByteArray(6, '\xFF');
            continue;
        }
        const QTime ti = DateTimeText::timePart(c.CicloI), tf = DateTimeText::timePart(c.CicloF);
        out += byteOf(ti.hour());
        out += byteOf(ti.minute());
        out += c.CicloIt ? byteOf(8 * started++ + 1) : '\x03';
        out += byteOf(tf.hour());
        out += byteOf(tf.minute());
        out += c.CicloFt ? '\x00' : '\x02';
    }
    return out;
}

namespace {
QByteArray maDigits(const BoardConfig& c, int m, const QStringList& values) {
    // Values are read at m - 1; a missing one is empty, which DigitCells turns into blank cells of
    // width MADig[m].
    const QString v = m - 1 < values.size() ? values[m - 1].trimmed() : QString();
    return DigitCells(Cp1252::encode(v), ToInt(c.MADig[m]));
}

QByteArray allMaDigits(const BoardConfig& c, const QStringList& values) {
    QByteArray d;
    for (int m = 1; m <= qMin(c.MANumCampos, kMaxCampos); ++m)
        d += maDigits(c, m, values);
    return d;
}

QByteArray boardDigits(const BoardConfig& c, int k, const QStringList& values) {
    // Board k shows values 2k - 1 and 2k, so board 2 gets values 3 and 4.
    return maDigits(c, 2 * k - 1, values) + maDigits(c, 2 * k, values);
}

QByteArray goalHeader(const QByteArray& d, int incMet, int incAct, int ambar, int verde, int metaDinam,
                      int metaMode) {
    // The length byte counts only the digit cells and follows them. The last byte packs MetaDinam
    // one bit left, ORed with MetaMode, so 1 and 1 give 3.
    return d + byteOf(static_cast<int>(d.size())) + byteOf(incMet) + byteOf(incAct) + byteOf(ambar) +
           byteOf(verde) + byteOf((2 * metaDinam) | metaMode);
}
} // namespace

QByteArray MetActSetFrame(const BoardConfig& c, const QStringList& values) {
    const QByteArray data =
        goalHeader(allMaDigits(c, values), c.IncMet, c.IncAct, c.Ambar, c.Verde, c.MetaDinam, c.MetaMode) +
        GoalBlock(c.Meta, c.Ciclo);
    return CommandFrame(1, '1', data);
}

QByteArray MetActValuesFrame(const BoardConfig& c, const QStringList& values) {
    return CommandFrame(1, '2', allMaDigits(c, values));
}

QByteArray MetActBoardSetFrame(const BoardConfig& c, int k, const QStringList& values, const QDateTime& now) {
    const GoalActualSet& set = c.MetaSet[k];
    const QByteArray data = goalHeader(boardDigits(c, k, values), c.IncMet, c.IncAct, set.Ambar, set.Verde,
                                       c.MetaDinam, c.MetaMode) +
                            GoalBlock(set.Meta, set.Ciclo);
    // Uses its own layout rather than CommandFrame, because the 24-hour date text from mode 1 sits
    // between the command and the length. The length and sum still cover only the data.
    return kHead + byteOf(k) + '1' + TimeDateText(now, 1) + byteOf(static_cast<int>(data.size())) + data +
           byteOf(SumBytes(data)) + '\r';
}

QByteArray MetActBoardValuesFrame(const BoardConfig& c, int k, const QStringList& values) {
    return CommandFrame(k, '2', boardDigits(c, k, values));
}

// ---- Counter and crono-timer ----------------------------------------------------------------

QByteArray CounterFrame(int address, int dig, int value, int previous, bool hasPrevious, bool hasTime,
                        DateTimeValue time) {
    // The value and the previous value are each zero-padded to dig digits, so dig 4 and value 37
    // give "0037". The hhmm text after the digits is counted in neither the length nor the sum.
    QByteArray digits = QByteArray::number(value).rightJustified(dig, '0');
    if (hasPrevious) digits += QByteArray::number(previous).rightJustified(dig, '0');
    const int length = hasPrevious ? 2 * dig : dig;
    const QByteArray hm = hasTime ? hhnn(time) : QByteArray();
    return kHead + byteOf(address) + 'D' + byteOf(length) + digits + hm + byteOf(SumBytes(digits)) + '\r';
}

QByteArray CounterFrameOf(const BoardConfig& c, int i) {
    // A single counter uses the board-level fields at ContAddr; with several, counter i uses
    // DSA[i] at ContAddr + i - 1.
    if (c.MultiDSA <= 1)
        return CounterFrame(c.ContAddr, c.Dig, c.Valor, c.Ant, c.HayAnt, c.ContHrsMin, c.HrsMin);
    const DayCounter& d = c.DSA[i];
    return CounterFrame(c.ContAddr + i - 1, c.Dig, d.Valor, d.Old, d.Hasold, d.Hashrsmin, d.Hrsmin);
}

QByteArray CronoFrame(const BoardConfig& c) {
    const QTime r = DateTimeText::timePart(c.TimeRegre);
    // The flag characters follow hhmmss and '0'. The color letter is present only for CroColor 0
    // to 2, and the three hhmm times close the text.
    QByteArray checked = two(r.hour()) + two(r.minute()) + two(r.second()) + '0';
    checked += c.ProgreRegre == 1 ? '1' : '0';
    checked += c.GoNeg ? '1' : '0';
    checked += c.Colores ? '1' : '0';
    static const char colors[] = {'B', 'H', 'C'};
    if (c.CroColor >= 0 && c.CroColor <= 2) checked += colors[c.CroColor];
    checked += hhnn(c.TimeVde) + hhnn(c.TimeAma) + hhnn(c.TimeRjo);
    return kHead + '\x01' + 'C' + checked + byteOf(SumBytes(checked)) + '\r';
}

// ---- LED display ----------------------------------------------------------------------------

QByteArray LedRowText(int pointSize, const QString& line1, const QString& line2) {
    QByteArray text;
    if (pointSize == 8)
        text += 'C';
    else if (pointSize == 14)
        text += 'B';
    else if (pointSize == 20)
        text += 'A';
    text += Cp1252::encode(line1) + '\r' + Cp1252::encode(line2) + '\r';
    return MapCharsLine(text);
}

QByteArray LedLineFrame(int address, bool alternate, int pointSize, const QString& line1,
                        const QString& line2) {
    const QByteArray text = LedRowText(pointSize, line1, line2);
    // The alternate format uses a different head and sends the address as a character offset by
    // 0x30, so address 1 goes out as '1'. Both forms end with 0x04, not CR.
    const QByteArray head =
        alternate ? QByteArray("\x00\x00\x00\xFF", 4) + byteOf(address + 0x30) : kHead + byteOf(address);
    return head + 't' + text + char(LineChecksum(text)) + '\x04';
}

QByteArray BrightnessFrame(int address, int level) {
    // The level is scaled by 20 and then masked, so level 5 gives 100.
    return kHead + byteOf(address) + 'b' + byteOf(level * 20);
}

QByteArray SpeedFrame(int speed) {
    // Speed 100 gives 10 and speed 40 gives 70. Speeds equally far above and below 100 give the
    // same byte, so 90 and 110 both give 20.
    return kHead + '\x01' + 'v' + byteOf(std::abs(100 - speed) + 10);
}

QByteArray FontStream(const QByteArray& fontFile) {
    const auto size = static_cast<int>(fontFile.size());
    // The size is sent low byte first: 1000 bytes give 0xE8 then 0x03. Only the low 16 bits of the
    // size are sent.
    return kHead + '\x01' + 'f' + byteOf(size % 256) + byteOf((size / 256) % 256) + fontFile;
}

QByteArray LedWLFrame() {
    return BlockFrame("01", "WL");
}

QByteArray LedWAFrame(const QDateTime& now) {
    const QDate d = now.date();
    const QTime t = now.time();
    // A four-digit year, then month, day, hour, minute and second, each in two digits, then '1'.
    return BlockFrame("01", "WA" + QByteArray::number(d.year()).rightJustified(4, '0') + two(d.month()) +
                                two(d.day()) + two(t.hour()) + two(t.minute()) + two(t.second()) + '1');
}

QByteArray LedClockFrame() {
    return BlockFrame("01", kPrefixA0 + FontCode(15) + ColorCode(0) +
                                "\xFA"
                                "C");
}

QByteArray LedBoardText(const QList<LedText>& lines) {
    QByteArray text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Lines are separated by 0x7F. Point size 8 selects the height-7 font and any other size
        // the height-15 font.
        if (i > 0) text += '\x7F';
        text += FontCode(lines[i].pointSize == 8 ? 7 : 15) + Cp1252::encode(lines[i].text);
    }
    return MapCharsText(text);
}

QByteArray LedTextFrame(const QList<LedText>& lines) {
    return BlockFrame("01", kPrefixA1 + ColorCode(0) + LedBoardText(lines));
}

// ---- Semaphore and digger -------------------------------------------------------------------

QByteArray SemaphoreFrame(const BoardConfig& c, int light) {
    // With Semaf set the frame goes to ContAddr, otherwise to address 1; the light number is sent
    // as decimal text.
    return CommandFrame(c.Semaf ? c.ContAddr : 1, 'L', QByteArray::number(light));
}

QByteArray DiggerRequest(char letter) {
    return CommandFrame(1, 'I', QByteArray(1, letter));
}

} // namespace Frames
