/*
 * Checks the byte frames sent to the display boards, built from a board's settings and values: the
 * shared sums and codes, digit cells, time texts, and the clock, alarm, line, numeric,
 * goal/actual, counter, timer, LED and signal frames. Most expectations are written as hex with
 * quoted ASCII pieces and end in a sum and a closing byte, so a wrong length, sum or field order
 * shows up as a byte mismatch. Frames that carry a time are given a fixed instant, so their text
 * is fixed too.
 */
#include "core/QuorvelError.h"
#include "core/config/Cp1252.h"
#include "core/protocol/Frames.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace Frames;

namespace {
// "01 01 01 FF" -> bytes; "'text'" pieces are taken as ASCII.
QByteArray hex(const char* spec) {
    // Spaces are skipped, a quoted piece is copied as it stands, and anything else is read as two
    // hex digits making one byte.
    QByteArray out;
    const QByteArray s(spec);
    for (qsizetype i = 0; i < s.size();) {
        if (s[i] == ' ') {
            ++i;
        } else if (s[i] == '\'') {
            // The closing quote is searched from the byte after the opening one, and the text
            // between them goes in without its quotes.
            const qsizetype end = s.indexOf('\'', i + 1);
            out += s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            out += static_cast<char>(s.mid(i, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return out;
}

QDateTime at(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}
// A Wednesday afternoon, 5 March 2025 at 14:30:07 in the computer's local time, shared by the
// frames that carry a time.
const QDateTime kWed = at(2025, 3, 5, 14, 30, 7);
DateTimeValue hm(int h, int m) {
    return DateTimeText::fromTime(QTime(h, m));
}
} // namespace

class TestFrames : public QObject {
    Q_OBJECT
private slots:
    void sharedPieces() {
        // 0x01 + 0x02 + 0xFF = 1 + 2 + 255 = 258: a plain sum that does not wrap to a byte.
        QCOMPARE(SumBytes(hex("01 02 FF")), 258);
        // 0x02 + 0x57 + 0x4C + 0x03 = 168 = 0xA8, written as four uppercase hex digits with
        // leading zeros.
        QCOMPARE(SumHex4(hex("02 57 4C 03")), QByteArray("00A8"));
        // 300 bytes of 255 sum to 76500 = 0x12AD4, so the text grows past four digits instead of
        // being cut.
        QCOMPARE(SumHex4(QByteArray(300, '\xFF')), QByteArray("12AD4")); // above FFFF: five digits
        // The expected values match a sum of every byte after the first: 1 + 2 = 3, and a lone
        // byte gives 0.
        QCOMPARE(int(LineChecksum(hex("FF 01 02"))), 3);
        QCOMPARE(int(LineChecksum(hex("FF"))), 0);
        QCOMPARE(GetDisplayAddress(5, 0), QByteArray("05"));
        QCOMPARE(GetDisplayAddress(1, 2), QByteArray("20"));
        QCOMPARE(GetDisplayAddress(15, 15), QByteArray("FE"));
        QCOMPARE(GetDisplayAddress(16, 0), QByteArray("10"));
        QCOMPARE(FontCode(5), hex("FE 41"));
        QCOMPARE(FontCode(7), hex("FE 45"));
        QCOMPARE(FontCode(10), hex("FE 4F"));
        QCOMPARE(FontCode(15), hex("FE 53"));
        QCOMPARE(FontCode(24), hex("FE 57"));
        // A size with no code of its own gives an empty code, so frames built with it carry no
        // font bytes.
        QCOMPARE(FontCode(16), QByteArray());
        QCOMPARE(ColorCode(0), hex("FD 42"));
        QCOMPARE(ColorCode(1), hex("FD 46"));
        QCOMPARE(ColorCode(2), hex("FD 43"));
        // An unknown colour keeps the lead byte but has no second byte.
        QCOMPARE(ColorCode(7), hex("FD"));
        QCOMPARE(kPrefixA0, hex("41 30 43 33 39 37 46 30 30 30 30 32 33 35 39 FF FF FF 33"));
        QCOMPARE(kPrefixA1, hex("41 31 43 33 39 37 46 30 30 30 30 32 33 35 39 FF FF FF 33"));
    }

    void characterTables() {
        // The two tables map ñ differently, so text frames and line frames cannot share one
        // mapping.
        QCOMPARE(MapCharsText(Cp1252::encode(u"Año"_s)), hex("41 A5 6F"));
        QCOMPARE(MapCharsLine(Cp1252::encode(u"Año"_s)), hex("41 1D 6F"));
        QCOMPARE(MapCharsText(Cp1252::encode(u"áéíóúÜüÑñÁÉ"_s)), hex("A1 83 A2 A3 A4 82 9B A6 A5 C1 C9"));
        // The line table puts these fourteen letters on consecutive bytes, in the order given.
        QCOMPARE(MapCharsLine(Cp1252::encode(u"ÁÉÍÓÚáéíóúÜüÑñ"_s)),
                 hex("10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D"));
    }

    void digitCells_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("cells");
        QTest::addColumn<QByteArray>("expected");
        // Text is right-aligned in its cells and each character takes two bytes; "123" in 4 cells
        // starts with one blank cell.
        QTest::newRow("123 in 4") << QByteArray("123") << 4 << hex("20 80 31 80 32 80 33 80");
        // The point takes no cell of its own but changes the second byte of the digit before it,
        // so "12.5" fits in 3 cells.
        QTest::newRow("12.5 in 3") << QByteArray("12.5") << 3 << hex("31 80 32 01 35 80");
        QTest::newRow("empty in 2") << QByteArray() << 2 << hex("20 80 20 80");
        // A leading point gets a zero digit to sit on.
        QTest::newRow(".5 in 2") << QByteArray(".5") << 2 << hex("30 01 35 80");
        // Text wider than its cells is sent whole, not cut.
        QTest::newRow("longer than the cells")
            << QByteArray("12345") << 2 << hex("31 80 32 80 33 80 34 80 35 80");
    }
    void digitCells() {
        QFETCH(QByteArray, text);
        QFETCH(int, cells);
        QFETCH(QByteArray, expected);
        QCOMPARE(DigitCells(text, cells), expected);
    }

    void timeTexts() {
        // Format 0 is a 12-hour clock with A or P, and format 1 a 24-hour clock with M; the date
        // follows as ddMMyy.
        QCOMPARE(TimeDateText(kWed, 0), QByteArray("023007P050325"));
        QCOMPARE(TimeDateText(kWed, 1), QByteArray("143007M050325"));
        // The midnight hour shows as 12 with A, and noon as 12 with P.
        QCOMPARE(TimeDateText(at(2025, 3, 5, 0, 5, 0), 0), QByteArray("120500A050325"));
        QCOMPARE(TimeDateText(at(2025, 3, 5, 12, 0, 0), 0), QByteArray("120000P050325"));
        // Sunday is 7, as in QDate::dayOfWeek.
        QCOMPARE(int(WeekdayByte(QDate(2025, 3, 9))), 7); // Sunday
    }

    void clockFrames() {
        const ClockTimes t{8, 2, 3, -15};
        // The format-1 time text follows the command, then the first three ClockTimes values as
        // decimal digits (8, 2, 3 gives "823"; 12, 0, 9 gives "1209"), then one sum byte.
        QCOMPARE(TimeFrame(1, 1, t, kWed), hex("01 01 01 FF 01 54 03 '143007M050325823' F1"));
        QCOMPARE(TimeFrame(3, 0, {12, 0, 9, 5}, kWed), hex("01 01 01 FF 03 54 03 '023007P0503251209' 05"));
    }

    void zoneOffsets_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("seconds");
        // The offset is read from the "(UTC±hh:mm)" head of the name with its minutes kept; a bare
        // "(UTC)" gives 0.
        QTest::newRow("default zone")
            << u"(UTC-06:00) Guadalajara, Ciudad de México, Monterrey"_s << -6 * 3600;
        QTest::newRow("half hour kept")
            << u"(UTC+05:30) Chennai, Kolkata, Mumbai, New Delhi"_s << 5 * 3600 + 1800;
        QTest::newRow("plain UTC") << u"(UTC) Coordinated Universal Time"_s << 0;
        QTest::newRow("minus five") << u"(UTC-05:00) Bogota"_s << -5 * 3600;
    }
    void zoneOffsets() {
        QFETCH(QString, zone);
        QFETCH(int, seconds);
        QCOMPARE(ZoneOffsetSeconds(zone), seconds);
    }

    void zoneFrames() {
        const ClockTimes t{8, 2, 0, 0};
        // A computer in UTC-6: the default zone shows its own local time.
        const QDateTime local(QDate(2025, 3, 5), QTime(14, 30, 7), QTimeZone(-6 * 3600));
        // 14:30:07 on 05/03/25 in 24-hour form, then 8 and 2 from the ClockTimes values; the frame
        // ends with the byte sum and a carriage return.
        const QByteArray body = "143007M05032582";
        QCOMPARE(ZoneTimeFrame(1, 1, t, u"(UTC-06:00) Guadalajara"_s, local),
                 hex("01 01 01 FF 01 54 03") + body + char(SumBytes(body)) + '\r');
        // The same instant seen from a computer in UTC+1 gives the same zone frames.
        QCOMPARE(ZoneTimeFrame(1, 1, t, u"(UTC-06:00) Guadalajara"_s, local.toOffsetFromUtc(3600)),
                 ZoneTimeFrame(1, 1, t, u"(UTC-06:00) Guadalajara"_s, local));
        // At 23:30 in UTC-6 a zone at -5 is already on the next day (Thursday).
        const QDateTime late(QDate(2025, 3, 5), QTime(23, 30, 0), QTimeZone(-6 * 3600));
        // 23:30 at UTC-6 is 05:30 UTC on the sixth, which is 00:30 at UTC-5, so both the date and
        // the byte after the command, 3 on Wednesday, move on to 4.
        const QByteArray next = ZoneTimeFrame(4, 1, t, u"(UTC-05:00) Bogota"_s, late);
        QCOMPARE(next.mid(4, 3), hex("04 54 04"));
        QCOMPARE(next.mid(7, 13), QByteArray("003000M060325"));
        // Half an hour is kept: 20:30 UTC is 02:00 in India.
        QCOMPARE(ZoneTimeFrame(2, 1, t, u"(UTC+05:30) Chennai"_s, late).mid(7, 13),
                 QByteArray("110000M060325"));
        // A name without the "(UTC" head has no offset to read, so the call throws.
        QVERIFY_THROWS_EXCEPTION(QuorvelError, ZoneTimeFrame(1, 1, t, u"Hora del centro"_s, late));
    }

    void alarmFrame() {
        BoardConfig c;
        c.Tiempo = 8, c.Mode = 1;
        // The braces fill a name, the time, the day mask and the two numbers of one alarm row.
        c.Alarma[1] = {u"Entrada"_s, hm(7, 5), 0x1F, 20, 1};
        c.Alarma[30] = {u"Salida"_s, hm(23, 59), 0x40, 300, 0};
        const QByteArray f = AlarmFrame(c);
        // Seven head bytes, among them Tiempo 8, then five bytes for each of 30 alarms, then one
        // byte and the closing 0x0D: 7 + 150 + 2 = 159.
        QCOMPARE(f.size(), 159);
        QCOMPARE(f.left(12), hex("01 01 01 FF 01 41 08 07 05 1F 14 01"));
        // Alarm 2 was never set, so its five bytes are all zero.
        QCOMPARE(f.mid(12, 5), hex("00 00 00 00 00"));
        // 23:59 is 0x17 0x3B, and 300 - 256 = 44 = 0x2C.
        QCOMPARE(f.right(7), hex("17 3B 40 2C 00 01 0D")); // 300 sent as its low byte
    }

    void lineFrames_data() {
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("color");
        QTest::addColumn<int>("iniAdr");
        QTest::addColumn<int>("grupo");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        // Every line frame starts with these eight bytes, followed by two address characters.
        const QByteArray head = hex("00 00 00 00 00 01 46 46");
        QTest::newRow("HOLA, font 7, red") << 7 << 0 << 1 << 0 << 1 << u"HOLA"_s
                                           << hex("00 00 00 00 00 01 46 46 30 31 02 41 30 43 33 39 37 46 30 "
                                                  "30 30 30 32 33 35 39 FF FF FF 33 "
                                                  "FE 45 FD 42 48 4F 4C 41 03 30 41 30 42 04");
        const QByteArray body16 = '\x02' + kPrefixA0 + hex("FD 43 'X'") + '\x03';
        // Font 16 has no font code, so only the colour code comes before the text.
        QTest::newRow("font 16 has no font code")
            << 16 << 2 << 1 << 0 << 1 << u"X"_s << head + "01" + body16 + SumHex4(body16) + '\x04';
        // ñ goes through the text table (A5), not the line table.
        const QByteArray bodyN = '\x02' + kPrefixA0 + hex("FE 57 FD 46 'A' A5 'o'") + '\x03';
        // The frame ends with the four-digit hex sum of the body, from 0x02 to 0x03, and then
        // 0x04.
        QTest::newRow("grupo 1, second line, ñ")
            << 24 << 1 << 3 << 1 << 2 << u"Año"_s << head + "13" + bodyN + SumHex4(bodyN) + '\x04';
    }
    void lineFrames() {
        QFETCH(int, font);
        QFETCH(int, color);
        QFETCH(int, iniAdr);
        QFETCH(int, grupo);
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        BoardConfig c;
        c.NumColumnas = 1, c.AnchoCol[1] = 20, c.AlfaIniAdr = iniAdr, c.grupo = grupo;
        c.Font[line] = font, c.Color[line] = color;
        QCOMPARE(LineFrame(c, line, {text}), expected);
    }

    void lineTextCutsColumns() {
        BoardConfig c;
        c.NumColumnas = 3, c.AnchoCol[1] = 20, c.AnchoCol[2] = 5, c.AnchoCol[3] = 15;
        // Each column is cut to its width and not padded: "123456" in a width of 5 gives "12345",
        // and "ABC" stays three characters.
        QCOMPARE(LineText(c, {u"ABC"_s, u"123456"_s, u"XY"_s}), QByteArray("ABC12345XY"));
    }

    void numericFields() {
        BoardConfig c;
        c.NumCampos = 1, c.NumIniAdr = 1, c.CDig[1] = u"4"_s;
        // The byte before the cells is their length, 8, and the byte before 0x0D is the low byte
        // of their sum: 0x20 + 0x31 + 0x32 + 0x33 = 182 = 0xB6, because the four 0x80 bytes add
        // 512 and wrap away.
        QCOMPARE(FieldFrame(c, 1, u"123"_s), hex("01 01 01 FF 01 00 08 20 80 31 80 32 80 33 80 B6 0D"));
        // A cell of only "-" becomes 8; "-12" is sent as 12; empty as 0.
        QString cell = u"-"_s;
        QCOMPARE(CollectNumValue(cell), u"8"_s);
        // The replacement is written back into the caller's string as well as returned.
        QCOMPARE(cell, u"8"_s);
        QString neg = u"-12"_s, empty;
        QCOMPARE(ValueDigits(c, 1, CollectNumValue(neg)), hex("20 80 20 80 31 80 32 80"));
        QCOMPARE(CollectNumValue(empty), u"0"_s);
        c.CDig[1] = u"x"_s;
        // A digit count that is not a number throws instead of building a frame.
        QVERIFY_THROWS_EXCEPTION(QuorvelError, FieldFrame(c, 1, u"1"_s));
    }

    void allFieldsFrame_data() {
        QTest::addColumn<int>("limites");
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        // Two digits, low limit 10, high limit 90.
        QTest::newRow("no limits, steady") << 0 << 0 << "5" << hex("01 01 01 FF 02 53 04 20 80 35 80 55 0D");
        // Display mode 0 puts 0x53 before the length and mode 1 puts 0x46; other modes put nothing
        // there. The sum 0x55 is 0x20 + 0x35, with the two 0x80 bytes wrapping away.
        QTest::newRow("no limits, blinking")
            << 0 << 1 << "5" << hex("01 01 01 FF 02 46 04 20 80 35 80 55 0D");
        QTest::newRow("other display mode") << 0 << 2 << "5" << hex("01 01 01 FF 02 04 20 80 35 80 55 0D");
        // A low limit adds its own cells after the value's and raises the length from 4 to 8; with
        // both limits the length is 12, low limit first.
        QTest::newRow("low limit") << 1 << 0 << "5"
                                   << hex("01 01 01 FF 02 53 08 20 80 35 80 31 80 30 80 B6 0D");
        QTest::newRow("high limit") << 2 << 0 << "5"
                                    << hex("01 01 01 FF 02 53 08 20 80 35 80 39 80 30 80 BE 0D");
        QTest::newRow("both limits") << 3 << 0 << "5"
                                     << hex("01 01 01 FF 02 53 0C 20 80 35 80 31 80 30 80 39 80 30 80 1F 0D");
    }
    void allFieldsFrame() {
        QFETCH(int, limites);
        QFETCH(int, modo);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        BoardConfig c;
        c.NumCampos = 1, c.NumIniAdr = 2, c.CDig[1] = u"2"_s, c.NumLimites = limites, c.ModoDisplay = modo;
        c.LimB[1] = u" 10"_s, c.LimA[1] = u"90 "_s; // trimmed together: 1090
        QCOMPARE(AllFieldsFrame(c, {value}), expected);
    }

    void highLimitWithoutText() {
        BoardConfig c;
        c.NumCampos = 2, c.NumIniAdr = 1, c.CDig[1] = u"2"_s, c.CDig[2] = u"2"_s, c.NumLimites = 2;
        const QByteArray f = AllFieldsFrame(c, {u"-12"_s, u"7"_s});
        // Field 1: 12 then 12 + 1; field 2: 7 then 7 again.
        QCOMPARE(f.mid(7, 16), hex("31 80 32 80 31 80 33 80 20 80 37 80 20 80 37 80"));
    }

    // Kind 0 gives 0 without reading the value, so text that is no number passes; kind 1 reads the
    // value and throws on such text, as colorOfTextThatIsNoNumber shows.
    void colorCodes_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("code");
        // Limits: upper red 90, upper amber 80, lower amber 20, lower red 10.
        QTest::newRow("none") << 0 << "abc" << 0;
        // Kind 1 checks only the upper red limit and kind 2 only the lower one; a value exactly at
        // the limit already gives 0.
        QTest::newRow("1 below") << 1 << "89.9" << 1;
        QTest::newRow("1 at red") << 1 << "90" << 0;
        QTest::newRow("2 above") << 2 << "11" << 1;
        QTest::newRow("2 at red") << 2 << "10" << 0;
        // Kind 3 adds the upper amber band: 79 gives 1, and 85, between 80 and 90, gives 3.
        QTest::newRow("3 green") << 3 << "79" << 1;
        QTest::newRow("3 amber") << 3 << "85" << 3;
        QTest::newRow("3 red") << 3 << "90" << 0;
        QTest::newRow("4 green") << 4 << "21" << 1;
        QTest::newRow("4 amber") << 4 << "15" << 3;
        QTest::newRow("4 red") << 4 << "10" << 0;
        // Kind 5 gives 1 inside the two red limits and 0 outside; kind 6 uses all four limits,
        // with amber on both sides.
        QTest::newRow("5 inside") << 5 << "50" << 1;
        QTest::newRow("5 outside") << 5 << "95" << 0;
        QTest::newRow("6 95") << 6 << "95" << 0;
        QTest::newRow("6 85") << 6 << "85" << 3;
        QTest::newRow("6 50") << 6 << "50" << 1;
        QTest::newRow("6 15") << 6 << "15" << 3;
        QTest::newRow("6 5") << 6 << "5" << 0;
        QTest::newRow("unknown kind") << 9 << "50" << 0;
    }
    void colorCodes() {
        QFETCH(int, tipo);
        QFETCH(QString, value);
        QFETCH(int, code);
        BoardConfig c;
        c.LimTipo[1] = tipo, c.LimSR[1] = 90, c.LimSA[1] = 80, c.LimIA[1] = 20, c.LimIR[1] = 10;
        QCOMPARE(int(FieldColorCode(c, 1, value)), code);
    }

    void colorOfTextThatIsNoNumber() {
        BoardConfig c;
        c.LimTipo[1] = 1;
        try {
            FieldColorCode(c, 1, u"1a"_s);
            QFAIL("no error");
        } catch (const QuorvelError& e) {
            // The message is compared word for word.
            QCOMPARE(e.message(), u"'1a' is not a valid floating point value"_s);
        }
    }

    void goalBlock() {
        IdxArray<int, 0, 23> meta;
        meta[0] = 75;
        meta[23] = 12345;
        IdxArray<Cycle, 1, kMaxCiclos> ciclos;
        ciclos[1] = {hm(6, 0), hm(14, 0), true, true};
        ciclos[2] = {0, 0, true, true}; // empty
        ciclos[3] = {hm(14, 0), hm(22, 0), true, false};
        ciclos[4] = {hm(22, 0), 1.0, false, true}; // to 24:00
        ciclos[5] = {0, 1.0, true, true};          // 00:00 to 24:00 is not empty
        const QByteArray b = GoalBlock(meta, ciclos);
        // Four characters for each of the 24 values and six bytes for each of 9 cycles; the extra
        // 1 is the fifth digit of 12345, because values are right-aligned in four characters and
        // never cut.
        QCOMPARE(b.size(), 24 * 4 + 1 + 9 * 6);
        QCOMPARE(b.left(4), QByteArray("  75"));
        QCOMPARE(b.mid(92, 5), QByteArray("12345")); // wider values are not cut
        // The cycles start at 97, right after the wide value, so a wider value shifts everything
        // after it.
        const QByteArray cyc = b.mid(97);
        // A cycle whose two times are both zero is empty and fills its six bytes with 0xFF; 00:00
        // to 24:00 is not empty, and 24:00 is written as 00 00.
        QCOMPARE(cyc.left(30), hex("06 00 01 0E 00 00 FF FF FF FF FF FF 0E 00 09 16 00 02 16 00 03 00 00 00 "
                                   "00 00 11 00 00 00"));
    }

    void metActFrames() {
        BoardConfig c;
        c.MAs = 1, c.MANumCampos = 2, c.MADig[1] = u"3"_s, c.MADig[2] = u"3"_s;
        c.IncMet = 1, c.IncAct = 2, c.Ambar = 80, c.Verde = 90, c.MetaDinam = 1, c.MetaMode = 1;
        c.Meta[8] = 75;
        const QStringList values{u"12"_s, u" 7 "_s};
        // Each value is trimmed and right-aligned in three cells, so " 7 " becomes two blanks and
        // a 7.
        const QByteArray d = hex("20 80 31 80 32 80 20 80 20 80 37 80");
        // After the cells come their length 0x0C, IncMet 1, IncAct 2, Ambar 80 (0x50) and Verde 90
        // (0x5A), one more byte, and the goal block of the board's own goals.
        const QByteArray data = d + hex("0C 01 02 50 5A 03") + GoalBlock(c.Meta, c.Ciclo);
        QCOMPARE(MetActSetFrame(c, values), CommandFrame(1, '1', data));
        QCOMPARE(MetActSetFrame(c, values).left(7), hex("01 01 01 FF 01 31") + char(data.size()));
        // The values frame carries the same cells under 0x32 with a one-byte sum, but no goal
        // data.
        QCOMPARE(MetActValuesFrame(c, values), hex("01 01 01 FF 01 32 0C") + d + char(SumBytes(d)) + '\r');
    }

    void metActBoardFrames() {
        BoardConfig c;
        c.MAs = 2, c.MANumCampos = 4;
        for (int m = 1; m <= 6; ++m)
            c.MADig[m] = u"2"_s;
        c.IncMet = 0, c.IncAct = 1, c.MetaDinam = 2, c.MetaMode = 0;
        c.MetaSet[2].Ambar = 70, c.MetaSet[2].Verde = 95, c.MetaSet[2].Meta[1] = 9;
        const QStringList values{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
        // With four fields over two sets, set 2 takes fields 3 and 4, each in two cells.
        const QByteArray d = hex("20 80 33 80 20 80 34 80");
        // The goals, Ambar 70 (0x46) and Verde 95 (0x5F) are those of MetaSet[2], not the board's
        // own.
        const QByteArray data =
            d + hex("08 00 01 46 5F 04") + GoalBlock(c.MetaSet[2].Meta, c.MetaSet[2].Ciclo);
        // The set frame puts the 24-hour time text between the command and the data length.
        QCOMPARE(MetActBoardSetFrame(c, 2, values, kWed), hex("01 01 01 FF 02 31 '143007M050325'") +
                                                              char(data.size()) + data +
                                                              char(SumBytes(data)) + '\r');
        QCOMPARE(MetActBoardValuesFrame(c, 2, values),
                 hex("01 01 01 FF 02 32 08") + d + char(SumBytes(d)) + '\r');
        // Board 3 of a two-set board still gets a frame, with empty values.
        QCOMPARE(MetActBoardValuesFrame(c, 3, values),
                 hex("01 01 01 FF 03 32 08 20 80 20 80 20 80 20 80 80 0D"));
    }

    void counterFrames_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("hasPrevious");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QByteArray>("expected");
        // Counter digits are padded with zeros, not blanks, and take one byte each: 0x30 + 0x30 +
        // 0x32 + 0x37 = 201 = 0xC9.
        QTest::newRow("27 at 5") << 27 << false << false << hex("01 01 01 FF 05 44 04 30 30 32 37 C9 0D");
        // The previous record 365 follows as four more digits, and the length becomes 8.
        QTest::newRow("with previous record")
            << 27 << true << false
            << hex("01 01 01 FF 05 44 08 '00270365'") + char(SumBytes("00270365")) + '\r';
        // The time 07:30 follows the digits as "0730", yet the length stays 4 and the sum stays
        // 0xC9.
        QTest::newRow("with time") << 27 << false << true
                                   << hex("01 01 01 FF 05 44 04 30 30 32 37 30 37 33 30 C9 0D");
        QTest::newRow("wider than the digits")
            << 12345 << false << false
            << hex("01 01 01 FF 05 44 04 '12345'") + char(SumBytes("12345")) + '\r';
    }
    void counterFrames() {
        QFETCH(int, value);
        QFETCH(bool, hasPrevious);
        QFETCH(bool, hasTime);
        QFETCH(QByteArray, expected);
        QCOMPARE(CounterFrame(5, 4, value, 365, hasPrevious, hasTime, hm(7, 30)), expected);
    }

    void cronoFrame() {
        BoardConfig c;
        c.TimeRegre = DateTimeText::fromTime(QTime(0, 30, 0));
        c.ProgreRegre = 1, c.GoNeg = true, c.Colores = true, c.CroColor = 0;
        c.TimeVde = hm(0, 20), c.TimeAma = hm(0, 10), c.TimeRjo = hm(0, 5);
        const QByteArray data = "0030000111B002000100005";
        // The timer data is plain text followed by its byte sum and a carriage return, with no
        // length byte.
        QCOMPARE(CronoFrame(c), hex("01 01 01 FF 01 43") + data + char(SumBytes(data)) + '\r');
        c.CroColor = 5;
        QCOMPARE(CronoFrame(c).mid(6, 10), QByteArray("0030000111"));
        // CroColor 0 puts the letter B at offset 16; a colour without a letter puts '0' there.
        QCOMPARE(CronoFrame(c).at(16), '0'); // no colour letter
    }

    void ledFrames() {
        // Row 2 of LedAddr 1 in the alternate format.
        const QByteArray alt = LedLineFrame(1 + 2, true, 8, u"Hola"_s, u"Año"_s);
        // The alternate format starts with three zero bytes instead of three 0x01 bytes.
        QCOMPARE(alt.left(6), hex("00 00 00 FF 33 74"));
        const QByteArray text = hex("'CHola' 0D 41 1D 6F 0D");
        QCOMPARE(alt.mid(6), text + char(LineChecksum(text)) + '\x04');
        QCOMPARE(LedLineFrame(1, false, 20, u"X"_s, {}).left(7), hex("01 01 01 FF 01 74 41"));
        // 12 points: no height letter, so the checksum leaves out the first character of line 1.
        const QByteArray noLetter = LedLineFrame(1, false, 12, u"AB"_s, {});
        // With no height letter the checksum covers 0x42 and the two carriage returns, but not the
        // first byte, 0x41.
        QCOMPARE(noLetter, hex("01 01 01 FF 01 74 41 42 0D 0D") + char(0x42 + 0x0D + 0x0D) + '\x04');
        QCOMPARE(BrightnessFrame(2, 3), hex("01 01 01 FF 02 62 3C"));
        // The speed byte falls as the speed rises: 100 gives 10, and 10 gives 100.
        QCOMPARE(SpeedFrame(100), hex("01 01 01 FF 01 76 0A"));
        QCOMPARE(SpeedFrame(10), hex("01 01 01 FF 01 76 64"));
        // The stream's length, 2000 = 0x07D0, goes low byte first; the 2000 bytes follow an
        // eight-byte head.
        QCOMPARE(FontStream(QByteArray(2000, 'x')).left(8), hex("01 01 01 FF 01 66 D0 07"));
        QCOMPARE(FontStream(QByteArray(2000, 'x')).size(), 2008);
    }

    void ledTextBoard() {
        // Its sum 00A8 is the one worked in sharedPieces, taken over the body 02 57 4C 03.
        QCOMPARE(LedWLFrame(), hex("00 00 00 00 00 01 46 46 30 31 02 57 4C 03 30 30 41 38 04"));
        const QByteArray wa = LedWAFrame(kWed);
        // The WA frame carries the time as yyyyMMddhhmmss, followed by one more digit.
        QCOMPARE(wa.mid(11, 17), QByteArray("WA202503051430071"));
        QCOMPARE(wa.mid(29, 4), QByteArray("038E"));
        const QByteArray clock = '\x02' + kPrefixA0 + hex("FE 53 FD 42 FA 43") + '\x03';
        QCOMPARE(LedClockFrame(), hex("00 00 00 00 00 01 46 46 30 31") + clock + SumHex4(clock) + '\x04');
        const QByteArray body = kPrefixA1 + hex("FD 42 FE 45 'Linea' 7F FE 53 'Ma' A5 'ana'");
        // Each line gets its colour and font codes before its text, lines are joined by 0x7F, and
        // ñ goes through the text table.
        QCOMPARE(LedTextFrame({{u"Linea"_s, 8}, {u"Mañana"_s, 14}}), BlockFrame("01", body));
    }

    void semaphoreAndDigger() {
        BoardConfig c;
        // Without Semaf the address is 1, and with it ContAddr 7 is used; the one data byte is
        // repeated as its own sum.
        QCOMPARE(SemaphoreFrame(c, 1), hex("01 01 01 FF 01 4C 01 31 31 0D"));
        c.Semaf = true, c.ContAddr = 7;
        QCOMPARE(SemaphoreFrame(c, 0), hex("01 01 01 FF 07 4C 01 30 30 0D"));
        // The request letter is the single data byte, and it is repeated as its own sum.
        QCOMPARE(DiggerRequest('P'), hex("01 01 01 FF 01 49 01 50 50 0D"));
        QCOMPARE(DiggerRequest('E'), hex("01 01 01 FF 01 49 01 45 45 0D"));
    }
};

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
