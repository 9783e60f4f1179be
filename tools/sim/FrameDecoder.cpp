/*
 * Decodes one frame from the front of a byte buffer into a Result that holds a status, a kind
 * name, an address, JSON fields and how many bytes to consume or drop. Decode tells command frames
 * (01 01 01 FF, or 00 00 00 FF for the alternate header) from block frames (five 00 bytes), and
 * commandFrame then dispatches on the command byte at index 5. Most commands share withLength,
 * which handles the length byte, the 8-bit checksum and the 0D terminator. Each parser returns an
 * empty Result while the buffer is too short, an invalid Result with the number of bytes to drop,
 * or a completed one with the frame length. Passing final marks that no more bytes will come,
 * which turns a frame that is still waiting into a cut-frame error.
 */
#include "FrameDecoder.h"

#include <QJsonArray>

#include <functional>

using namespace Qt::StringLiterals;

namespace SimDecoder {

namespace {

using u8 = unsigned char;
// Returns the byte as 0..255 so that comparisons with values such as 0x80 or 0xFE work; callers
// check the size before calling.
u8 at(const QByteArray& b, qsizetype i) {
    return static_cast<u8>(b[i]);
}

// Keeps only the low 8 bits of the plain sum, e.g. 0xF0 + 0x20 = 0x110 gives 0x10; an empty range
// gives 0.
int sum8(const QByteArray& b, qsizetype from, qsizetype to) { // [from, to)
    int s = 0;
    for (qsizetype i = from; i < to; ++i)
        s += at(b, i);
    return s & 0xFF;
}

bool isDigit(u8 c) {
    return c >= '0' && c <= '9';
}

// Returned whenever the buffer ends before the frame can be judged; the fields keep their
// defaults.
Result needMore() {
    return {};
}
// drop is 1 when the frame start is wrong, so a resync can retry at the next byte, and the whole
// frame length when the frame was delimited but its contents were bad.
Result invalid(qsizetype drop, const QString& why) {
    Result r;
    r.status = Status::Invalid;
    r.consumed = drop;
    r.error = why;
    return r;
}
// consumed is the full frame length including its terminator, so the next frame starts at that
// index.
Result done(const QString& kind, int address, const QJsonObject& fields, qsizetype consumed) {
    Result r;
    r.status = Status::Complete;
    r.kind = kind;
    r.address = address;
    r.fields = fields;
    r.consumed = consumed;
    return r;
}

// Maps each byte to the code point of the same value, so conversion never fails, e.g. byte 0x41
// gives 'A'.
QString latin(const QByteArray& b) {
    QString s;
    for (char c : b)
        s += QChar(char16_t(static_cast<u8>(c)));
    return s;
}

// Reads "hhnnss" + ('A'|'P'|'M') + "ddmmyy" into fields.
bool timeText(const QByteArray& t, QJsonObject& f) {
    if (t.size() != 13) return false;
    // Every position except index 6, the mode letter, must be an ASCII digit.
    for (int i : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12})
        if (!isDigit(at(t, i))) return false;
    const char mode = t[6];
    if (mode != 'A' && mode != 'P' && mode != 'M') return false;
    // Converts to 24-hour time: 'A' with hour 12 gives 0, 'P' with 07 gives 19, 'P' with 12 stays
    // 12, and 'M' keeps the hour, e.g. "073015P250624" gives time "19:30:15".
    int h = t.mid(0, 2).toInt();
    if (mode == 'A' && h == 12)
        h = 0;
    else if (mode == 'P' && h != 12)
        h += 12;
    f[u"time"_s] = u"%1:%2:%3"_s.arg(h, 2, 10, QChar(u'0')).arg(latin(t.mid(2, 2)), latin(t.mid(4, 2)));
    // Reorders day, month and two-digit year into year-month-day with "20" prefixed, so "250624"
    // gives "2024-06-25".
    f[u"date"_s] = u"20%1-%2-%3"_s.arg(latin(t.mid(11, 2)), latin(t.mid(9, 2)), latin(t.mid(7, 2)));
    f[u"clock"_s] = mode == 'M' ? u"24h"_s : u"12h"_s;
    return true;
}

// Digit cells: pairs (character, attribute 80 or 01) back to the text shown.
bool cellsText(const QByteArray& cells, QString& text) {
    // An odd length or any attribute other than 80 or 01 fails, and callers then fall back to
    // cellsLoose; e.g. '1' 80 '2' 01 '5' 80 gives "12.5".
    if (cells.size() % 2) return false;
    text.clear();
    for (qsizetype i = 0; i < cells.size(); i += 2) {
        const u8 ch = at(cells, i), attr = at(cells, i + 1);
        if (attr != 0x80 && attr != 0x01) return false;
        text += QChar(char16_t(ch));
        if (attr == 0x01) text += u'.';
    }
    return true;
}

// Cells that may start with an unpaired "30 01" ("." first) or hold "01" after a digit.
QString cellsLoose(const QByteArray& cells) {
    // Drops every 80 and turns every 01 into '.', so misaligned cells still give text, e.g. 30 01
    // '7' 80 gives "0.7"; a character byte equal to 01 or 80 cannot be told apart from an
    // attribute.
    QString text;
    for (char c : cells) {
        const u8 b = static_cast<u8>(c);
        if (b == 0x80) continue;
        if (b == 0x01)
            text += u'.';
        else
            text += QChar(char16_t(b));
    }
    return text;
}

// Each row pairs a character code (first column) with the byte sent for it (second column);
// untable reverses the mapping.
const u8 kTable1[][2] = {{0xE1, 0xA1}, {0xE9, 0x83}, {0xED, 0xA2}, {0xF3, 0xA3}, {0xFA, 0xA4},
                         {0xDC, 0x82}, {0xFC, 0x9B}, {0xD1, 0xA6}, {0xF1, 0xA5}};
const u8 kTable2[][2] = {{0xC1, 0x10}, {0xC9, 0x11}, {0xCD, 0x12}, {0xD3, 0x13}, {0xDA, 0x14},
                         {0xE1, 0x15}, {0xE9, 0x16}, {0xED, 0x17}, {0xF3, 0x18}, {0xFA, 0x19},
                         {0xDC, 0x1A}, {0xFC, 0x1B}, {0xD1, 0x1C}, {0xF1, 0x1D}};

// Replaces each byte found in the table's second column with the first column; bytes that are not
// in the table pass through unchanged as Latin-1.
template <size_t N> QString untable(const QByteArray& b, const u8 (&table)[N][2]) {
    QString s;
    for (char c : b) {
        u8 v = static_cast<u8>(c);
        for (const auto& row : table)
            if (v == row[1]) {
                v = row[0];
                break;
            }
        s += QChar(char16_t(v)); // Latin-1 covers the letters of the tables
    }
    return s;
}

// A letter that is not listed gives "none", which blockFrame also uses to decide whether the
// colour code took one byte or two.
QString colorName(u8 letter) {
    switch (letter) {
    case 'B':
        return u"red"_s;
    case 'F':
        return u"orange"_s;
    case 'C':
        return u"green"_s;
    default:
        return u"none"_s;
    }
}

// An unknown letter gives 0, the same value as having no font code.
int fontHeight(u8 letter) {
    switch (letter) {
    case 'A':
        return 5;
    case 'E':
        return 7;
    case 'O':
        return 10;
    case 'S':
        return 15;
    case 'W':
        return 24;
    default:
        return 0;
    }
}

// Both prefixes have the same length and differ only in their second byte, so blockFrame cuts
// either of them with kPrefix0.size().
const QByteArray kPrefix0 = QByteArray("A0C397F00002359") + QByteArray("\xFF\xFF\xFF", 3) + '3';
const QByteArray kPrefix1 = QByteArray("A1C397F00002359") + QByteArray("\xFF\xFF\xFF", 3) + '3';

// ---- Block frames ----------------------------------------------------------------------------

Result blockFrame(const QByteArray& b) {
    // 00 x5, 01, "FF", two address digits, 02, body, 03, four hex digits, 04
    if (b.size() < 11) return needMore();
    // Bytes 0-4 are not checked because Decode routes here only after matching five 00 bytes; a
    // bad header drops one byte so that the search resumes at the next one.
    if (at(b, 5) != 0x01 || b[6] != 'F' || b[7] != 'F' || at(b, 10) != 0x02)
        return invalid(1, u"block frame header"_s);
    bool ok = false;
    // The address is two hex digits, e.g. "1A" gives 26.
    const int address = b.mid(8, 2).toInt(&ok, 16);
    if (!ok) return invalid(1, u"block frame address"_s);
    // Each 03 after the header is a candidate end; one that is not followed by four hex digits and
    // 04 is treated as body data and the scan goes on.
    for (qsizetype end = 11; end < b.size(); ++end) {
        if (at(b, end) != 0x03) continue;
        // A candidate 03 whose trailer has not fully arrived makes the decoder wait, even if that
        // 03 later turns out to be body data.
        if (b.size() < end + 6) return needMore();
        const QByteArray hex = b.mid(end + 1, 4);
        bool hexOk = false;
        const int sum = hex.toInt(&hexOk, 16);
        if (!hexOk || at(b, end + 5) != 0x04) continue; // a 03 inside the body
        int real = 0;
        // The checksum is the untruncated sum from the 02 at index 10 through the 03, e.g. 02 'W'
        // 'L' 03 = 2+87+76+3 = 168, written as "00A8".
        for (qsizetype i = 10; i <= end; ++i)
            real += at(b, i);
        // The hex text is compared exactly, so lowercase digits fail even when the value matches.
        if (hex != QByteArray::number(real, 16).toUpper().rightJustified(4, '0') || sum != real)
            return invalid(end + 6, u"block frame checksum"_s);
        const QByteArray body = b.mid(11, end - 11);
        QJsonObject f;
        QString kind;
        if (body == "WL") {
            kind = u"led-board-start"_s;
        } else if (body.startsWith("WA") && body.size() == 17) {
            // The date is read from the first eight bytes after "WA" and the time from the next
            // six.
            kind = u"led-board-time"_s;
            const QByteArray t = body.mid(2);
            f[u"date"_s] = u"%1-%2-%3"_s.arg(latin(t.mid(0, 4)), latin(t.mid(4, 2)), latin(t.mid(6, 2)));
            f[u"time"_s] = u"%1:%2:%3"_s.arg(latin(t.mid(8, 2)), latin(t.mid(10, 2)), latin(t.mid(12, 2)));
        } else if (body.startsWith(kPrefix0) || body.startsWith(kPrefix1)) {
            // After the prefix, rest may start with FE and a font letter and then FD and a colour
            // letter, in that order.
            QByteArray rest = body.mid(kPrefix0.size());
            int font = 0;
            if (rest.size() >= 2 && at(rest, 0) == 0xFE) {
                font = fontHeight(at(rest, 1));
                rest.remove(0, 2);
            }
            QString color = u"none"_s;
            if (!rest.isEmpty() && at(rest, 0) == 0xFD) {
                color = rest.size() > 1 ? colorName(at(rest, 1)) : u"none"_s;
                // The colour code takes two bytes only when the letter is a known colour;
                // otherwise only FD is removed and the letter stays in the text.
                rest.remove(0, rest.size() > 1 && color != "none"_L1 ? 2 : 1);
            }
            // kPrefix1 bodies become multi-line text; a kPrefix0 body on address 1 with font
            // letter 'S' and exactly the shown two bytes left is the clock; any other kPrefix0
            // body is a single text line.
            if (body.startsWith(kPrefix1)) {
                kind = u"led-board-text"_s;
                QJsonArray lines;
                // lines: FE x, text, separated by 7F
                rest.prepend(QByteArray(1, '\x7F')); // the first line's font code follows the colour
                for (const QByteArray& part : rest.split('\x7F')) {
                    // Only leading empty parts are skipped; an empty part after a line becomes a
                    // line with empty text, e.g. a trailing 7F adds one.
                    if (part.isEmpty() && lines.isEmpty()) continue;
                    QByteArray p = part;
                    int h = 0;
                    if (p.size() >= 2 && at(p, 0) == 0xFE) {
                        h = fontHeight(at(p, 1));
                        p.remove(0, 2);
                    }
                    lines.append(QJsonObject{{u"font"_s, h}, {u"text"_s, untable(p, kTable1)}});
                }
                f[u"lines"_s] = lines;
            } else if (address == 1 &&
                       rest == "\xFA"
                               "C" &&
                       font == 15) {
                kind = u"led-board-clock"_s;
            } else {
                kind = u"text-line"_s;
                f[u"font"_s] = font;
                f[u"text"_s] = untable(rest, kTable1);
            }
            f[u"color"_s] = color;
        } else {
            // The frame was delimited by its trailer, so the whole frame is dropped.
            return invalid(end + 6, u"unknown block body"_s);
        }
        return done(kind, address, f, end + 6);
    }
    // No 03 with a valid trailer has been seen yet.
    return needMore();
}

// ---- Command frames --------------------------------------------------------------------------

// 01 01 01 FF a c n data sum 0D, the usual shape. dataAt: index of the length byte.
Result withLength(const QByteArray& b, qsizetype lengthAt, const QString& kind, int address,
                  const std::function<bool(const QByteArray&, QJsonObject&)>& decode) {
    if (b.size() <= lengthAt) return needMore();
    const int n = at(b, lengthAt);
    // With lengthAt 6 and n 3 the data is bytes 7..9, the checksum is at 10, 0D is at 11 and end
    // is 12; n is at most 255.
    const qsizetype end = lengthAt + 1 + n + 2;
    if (b.size() < end) return needMore();
    const QByteArray data = b.mid(lengthAt + 1, n);
    // The terminator is checked before the checksum, which covers only the data; every failure
    // drops the whole frame.
    if (at(b, end - 1) != 0x0D) return invalid(end, kind + u": no 0D at the end"_s);
    if (sum8(data, 0, data.size()) != at(b, end - 2)) return invalid(end, kind + u": checksum"_s);
    QJsonObject f;
    if (!decode(data, f)) return invalid(end, kind + u": layout"_s);
    return done(kind, address, f, end);
}

bool goalBlock(const QByteArray& g, QJsonObject& f) {
    // Needs 24 four-byte meta fields (96 bytes) and nine six-byte cycles (54 bytes); extra bytes
    // make the function return false at the end, after the fields have been written.
    if (g.size() < 96 + 54) return false;
    QJsonArray meta;
    qsizetype i = 0;
    // Each meta field is decimal text with spaces trimmed; anything that is not a number gives 0.
    for (int h = 0; h < 24; ++h, i += 4)
        meta.append(latin(g.mid(i, 4)).trimmed().toInt());
    QJsonArray cycles;
    for (int c = 0; c < 9; ++c, i += 6) {
        const QByteArray y = g.mid(i, 6);
        // Six FF bytes mark an unused cycle, stored as null; otherwise the bytes are binary hour,
        // minute and code for the start and then for the end, e.g. 07 1E gives "07:30".
        if (y == QByteArray(6, '\xFF')) {
            cycles.append(QJsonValue());
            continue;
        }
        cycles.append(QJsonObject{
            {u"start"_s, u"%1:%2"_s.arg(at(y, 0), 2, 10, QChar(u'0')).arg(at(y, 1), 2, 10, QChar(u'0'))},
            {u"startCode"_s, at(y, 2)},
            {u"end"_s, u"%1:%2"_s.arg(at(y, 3), 2, 10, QChar(u'0')).arg(at(y, 4), 2, 10, QChar(u'0'))},
            {u"endCode"_s, at(y, 5)}});
    }
    f[u"meta"_s] = meta;
    f[u"cycles"_s] = cycles;
    return i == g.size();
}

// Digits D, then |D|, IncMet, IncAct, Ambar, Verde, mode, goal block.
bool goalData(const QByteArray& data, QJsonObject& f) {
    // |D| is the byte right after D, and D is made of cell pairs: find it by trying lengths.
    for (qsizetype d = 0; d + 6 <= data.size(); d += 2) {
        // The second test fixes d at data.size() - 156, so at most one d passes, and only if it is
        // even and the byte at d equals d; e.g. 162 data bytes need byte 6 to be 6.
        if (at(data, d) != d || data.size() - d - 6 != 150) continue;
        const QByteArray cells = data.left(d);
        f[u"digits"_s] = cellsLoose(cells);
        f[u"incMeta"_s] = at(data, d + 1);
        f[u"incActual"_s] = at(data, d + 2);
        f[u"amber"_s] = at(data, d + 3);
        f[u"green"_s] = at(data, d + 4);
        f[u"goalMode"_s] = at(data, d + 5);
        return goalBlock(data.mid(d + 6), f);
    }
    return false;
}

// 'T': the time, then the zone time or the display times.
Result timeFrame(const QByteArray& b, bool final, int address) {
    // Needs the 6-byte header, the weekday at index 6 and the 13 time bytes at 7..19; bad time
    // text drops the 6-byte header.
    if (b.size() < 7 + 13) return needMore();
    QJsonObject f;
    f[u"weekday"_s] = at(b, 6);
    if (!timeText(b.mid(7, 13), f)) return invalid(6, u"time text"_s);
    // Zone time: two or more digits, the checksum of the text and the digits, 0D. The
    // checksum may itself look like a digit, so every split is tried.
    for (qsizetype e = 23; e < b.size(); ++e) { // e: index of the 0D
        // The first 0D at index 23 or later that satisfies both tests wins, so at least two digits
        // come before the checksum.
        if (at(b, e) != 0x0D) continue;
        bool digits = true;
        for (qsizetype i = 20; i < e - 1 && digits; ++i)
            digits = isDigit(at(b, i));
        // The checksum at e-1 is the 8-bit sum of the time text and the digits, i.e. bytes 7
        // through e-2.
        if (!digits || sum8(b, 7, e - 1) != at(b, e - 1)) continue;
        const QByteArray d = b.mid(20, e - 1 - 20);
        // All digits but the last are showTime and the last is showDate, e.g. "101" gives 10 and
        // 1.
        f[u"showTime"_s] = latin(d.left(d.size() - 1)).toInt();
        f[u"showDate"_s] = latin(d.right(1)).toInt();
        return done(u"zone-time"_s, address, f, e + 1);
    }
    // Time frame: Tiempohora, Tiempofecha, Tiempotemp in decimal, then Ajsttemp as a byte,
    // and no terminator: it ends where the sender stops.
    if (!final) return needMore();
    if (b.size() < 24) return invalid(b.size(), u"time frame too short"_s);
    // Digits run from index 20 to the second-to-last byte, and the last byte is a signed
    // adjustment, e.g. "12" "1" "0" FE gives showTime 12, showDate 1, showTemp 0 and tempAdjust
    // -2.
    const QByteArray d = b.mid(20, b.size() - 21);
    for (char c : d)
        if (!isDigit(static_cast<u8>(c))) return invalid(b.size(), u"time frame digits"_s);
    f[u"showTime"_s] = latin(d.left(d.size() - 2)).toInt();
    f[u"showDate"_s] = latin(d.mid(d.size() - 2, 1)).toInt();
    f[u"showTemp"_s] = latin(d.right(1)).toInt();
    f[u"tempAdjust"_s] = static_cast<signed char>(b[b.size() - 1]);
    return done(u"time"_s, address, f, b.size());
}

// 'A': the thirty alarms.
Result alarmsFrame(const QByteArray& b, int address) {
    // The frame has a fixed 159 bytes: 6 header bytes, the duration at 6, 30 alarms of 5 bytes at
    // 7..156, the mode at 157 and 0D at 158; there is no checksum.
    if (b.size() < 159) return needMore();
    if (at(b, 158) != 0x0D) return invalid(159, u"alarms: no 0D at the end"_s);
    QJsonObject f;
    f[u"duration"_s] = at(b, 6);
    QJsonArray alarms;
    for (int i = 0; i < 30; ++i) {
        const qsizetype o = 7 + 5 * i;
        alarms.append(QJsonObject{
            {u"time"_s, u"%1:%2"_s.arg(at(b, o), 2, 10, QChar(u'0')).arg(at(b, o + 1), 2, 10, QChar(u'0'))},
            {u"days"_s, at(b, o + 2)},
            {u"duration"_s, at(b, o + 3)},
            {u"mode"_s, at(b, o + 4)}});
    }
    f[u"alarms"_s] = alarms;
    f[u"mode"_s] = at(b, 157);
    return done(u"alarms"_s, address, f, 159);
}

// 'D': the counter, with the record and the time when they are there.
Result counterFrame(const QByteArray& b, int address, int counterDigits) {
    // L counts the configured digits only: the frame ends at the checksum after the digits.
    if (b.size() < 7) return needMore();
    const int length = at(b, 6);
    qsizetype e = 7;
    // The digit run ends at the first non-digit, which is taken as the checksum; while the buffer
    // ends in digits, the decoder waits.
    while (e < b.size() && isDigit(at(b, e)))
        ++e;
    if (b.size() < e + 2) return needMore();
    if (at(b, e + 1) != 0x0D) return invalid(e + 2, u"counter: no 0D at the end"_s);
    const QByteArray digits = b.mid(7, e - 7);
    QJsonObject f;
    qsizetype counted = -1;
    // The checksum is tried first over all digits and then over all but the last four, which are
    // then read as an hhmm time, e.g. "1230" gives "12:30"; the first match wins.
    for (qsizetype withoutTime : {digits.size(), digits.size() - 4})
        if (withoutTime >= 0 && sum8(digits, 0, withoutTime) == at(b, e) && counted < 0)
            counted = withoutTime;
    if (counted < 0) return invalid(e + 2, u"counter: checksum"_s);
    const QByteArray value = digits.left(counted);
    // With counterDigits 3, length 6 and "012045" covered by the checksum, value is 12 and record
    // is 45; otherwise every counted digit forms one value.
    if (length == 2 * counterDigits && counted == length) {
        f[u"value"_s] = latin(value.left(counterDigits)).toInt();
        f[u"record"_s] = latin(value.mid(counterDigits)).toInt();
    } else {
        f[u"value"_s] = latin(value).toLongLong();
    }
    f[u"digits"_s] = length;
    if (counted < digits.size())
        f[u"time"_s] = latin(digits.mid(counted, 2)) + u':' + latin(digits.mid(counted + 2, 2));
    return done(u"counter"_s, address, f, e + 2);
}

// 'C': the chronometer.
Result cronoFrame(const QByteArray& b, int address) {
    if (b.size() < 6 + 23 + 2) return needMore();
    // A non-digit at index 16 is a colour letter, which makes the body 23 bytes instead of 22.
    const bool color = !isDigit(at(b, 16));
    const qsizetype end = 6 + (color ? 23 : 22) + 2;
    if (b.size() < end) return needMore();
    // The checksum covers the body, bytes 6 through end-3.
    if (at(b, end - 1) != 0x0D || sum8(b, 6, end - 2) != at(b, end - 2))
        return invalid(end, u"crono: checksum or end"_s);
    QJsonObject f;
    f[u"start"_s] = u"%1:%2:%3"_s.arg(latin(b.mid(6, 2)), latin(b.mid(8, 2)), latin(b.mid(10, 2)));
    f[u"regressive"_s] = b[13] == '1';
    f[u"goesNegative"_s] = b[14] == '1';
    f[u"changesColor"_s] = b[15] == '1';
    // 'B' is red, 'H' is amber, and any other non-digit is green.
    f[u"color"_s] = color ? (b[16] == 'B' ? u"red"_s : b[16] == 'H' ? u"amber"_s : u"green"_s) : u"none"_s;
    // Byte 12 is not read; the green, amber and red hhmm times follow the flags and the optional
    // colour letter.
    const qsizetype t = color ? 17 : 16;
    auto hm = [&](qsizetype o) { return latin(b.mid(o, 2)) + u':' + latin(b.mid(o + 2, 2)); };
    f[u"green"_s] = hm(t);
    f[u"amber"_s] = hm(t + 4);
    f[u"red"_s] = hm(t + 8);
    return done(u"crono"_s, address, f, end);
}

// 't': a LED display line.
Result ledLineFrame(const QByteArray& b, int address, bool alternate) {
    // [height letter] line1 0D line2 0D, checksum of all but the first byte, 04
    qsizetype first = b.indexOf('\r', 6);
    // The text runs from index 6 through the second 0D inclusive; the checksum is at second+1, 04
    // at second+2, and the frame consumes second+3 bytes.
    qsizetype second = first < 0 ? -1 : b.indexOf('\r', first + 1);
    if (second < 0 || b.size() < second + 3) return needMore();
    if (at(b, second + 2) != 0x04) return invalid(second + 3, u"led line: no 04 at the end"_s);
    const QByteArray text = b.mid(6, second + 1 - 6);
    // The first text byte is left out of the checksum whether or not it is a height letter.
    if (sum8(text, 1, text.size()) != at(b, second + 1)) return invalid(second + 3, u"led line: checksum"_s);
    QJsonObject f;
    QByteArray t = text;
    int size = 0;
    if (!t.isEmpty() && (t[0] == 'A' || t[0] == 'B' || t[0] == 'C')) {
        // 'A' gives 20, 'B' gives 14 and 'C' gives 8; any other first byte stays in the text and
        // size is 0.
        size = t[0] == 'C' ? 8 : t[0] == 'B' ? 14 : 20;
        t.remove(0, 1);
    }
    // A missing line gives an empty QByteArray through value().
    const QList<QByteArray> lines = t.split('\r');
    f[u"size"_s] = size;
    f[u"line1"_s] = untable(lines.value(0), kTable2);
    f[u"line2"_s] = untable(lines.value(1), kTable2);
    f[u"alternate"_s] = alternate;
    return done(u"led-line"_s, address, f, second + 3);
}

Result commandFrame(const QByteArray& b, bool final, int counterDigits) {
    if (b.size() < 6) return needMore();
    const bool alternate = at(b, 0) == 0x00;
    // The alternate header carries the address as an ASCII digit offset, e.g. '5' gives 5; the
    // normal header carries it as a raw byte.
    const int address = alternate ? at(b, 4) - 0x30 : at(b, 4);
    const u8 cmd = at(b, 5);
    if (alternate && cmd != 't') return invalid(1, u"alternate header without a line"_s);
    switch (cmd) {
    case 'T':
        return timeFrame(b, final, address);
    case 'A':
        return alarmsFrame(b, address);
    case 'S':
    case 'F':
        // 'S' is steady and 'F' is blinking; strict cell pairs are tried first and loose decoding
        // is the fallback.
        return withLength(b, 6, u"numeric-all"_s, address, [cmd](const QByteArray& d, QJsonObject& f) {
            f[u"blink"_s] = cmd == 'F';
            QString t;
            if (!cellsText(d, t))
                f[u"cells"_s] = cellsLoose(d);
            else
                f[u"cells"_s] = t;
            return true;
        });
    case 0x00:
    case 0x01:
    case 0x03:
        return withLength(b, 6, u"numeric-field"_s, address, [cmd](const QByteArray& d, QJsonObject& f) {
            // The command byte itself selects the colour: 00 is red, 01 is green and 03 is amber.
            f[u"color"_s] = cmd == 0x00 ? u"red"_s : cmd == 0x01 ? u"green"_s : u"amber"_s;
            f[u"value"_s] = cellsLoose(d).trimmed();
            return true;
        });
    case '1':
        // A '1' frame whose bytes 6..18 are valid 24-hour time text has its length byte at 19, and
        // the time fields are copied into the result before goalData adds its own; there is no
        // fallback to the plain form if that parse then fails.
        if (b.size() >= 20) {
            QJsonObject f;
            if (timeText(b.mid(6, 13), f) && f[u"clock"_s] == "24h"_L1) {
                return withLength(b, 19, u"goal-set-board"_s, address,
                                  [f](const QByteArray& d, QJsonObject& out) {
                                      out = f;
                                      return goalData(d, out);
                                  });
            }
        }
        return withLength(b, 6, u"goal-set"_s, address, goalData);
    case '2':
        return withLength(b, 6, u"goal-values"_s, address, [](const QByteArray& d, QJsonObject& f) {
            f[u"digits"_s] = cellsLoose(d);
            return true;
        });
    case 'D':
        return counterFrame(b, address, counterDigits);
    case 'C':
        return cronoFrame(b, address);
    case 'b':
        if (b.size() < 7) return needMore();
        // level is the byte divided by 20 with integer division, e.g. 100 gives 5 and 19 gives 0.
        return done(u"brightness"_s, address, QJsonObject{{u"level"_s, at(b, 6) / 20}}, 7);
    case 'v':
        if (b.size() < 7) return needMore();
        // e.g. byte 10 gives speed 100; bytes above 110 give negative values.
        return done(u"speed"_s, address, QJsonObject{{u"speed"_s, 110 - at(b, 6)}}, 7);
    case 'f': {
        if (b.size() < 8) return needMore();
        // The size is a little-endian 16-bit value, e.g. 10 02 gives 16 + 512 = 528; the font
        // bytes are skipped and only their count is reported.
        const int size = at(b, 6) + 256 * at(b, 7);
        if (b.size() < 8 + size) return needMore();
        return done(u"font"_s, address, QJsonObject{{u"bytes"_s, size}}, 8 + size);
    }
    case 't':
        return ledLineFrame(b, address, alternate);
    case 'L':
        return withLength(b, 6, u"semaphore"_s, address, [](const QByteArray& d, QJsonObject& f) {
            // The data must be one ASCII digit; 0-3 map to names and 4-9 are reported as the
            // number.
            if (d.size() != 1 || !isDigit(at(d, 0))) return false;
            static const char* names[] = {"off", "red", "amber", "green"};
            const int light = at(d, 0) - '0';
            f[u"light"_s] = light <= 3 ? QString::fromLatin1(names[light]) : QString::number(light);
            return true;
        });
    case 'I':
        return withLength(b, 6, u"digger-request"_s, address, [](const QByteArray& d, QJsonObject& f) {
            // The data must be exactly "P" or "E".
            if (d != "P" && d != "E") return false;
            f[u"request"_s] = d == "P" ? u"data"_s : u"count"_s;
            return true;
        });
    default:
        // The all-fields frame of a display mode other than steady or blinking has no command
        // byte: the length stands in its place.
        return withLength(b, 5, u"numeric-all"_s, address, [](const QByteArray& d, QJsonObject& f) {
            f[u"cells"_s] = cellsLoose(d);
            return true;
        });
    }
}

} // namespace

Result Decode(const QByteArray& b, bool final, int counterDigits) {
    // An empty buffer always waits, even when final is set.
    if (b.isEmpty()) return needMore();
    static const QByteArray cmd("\x01\x01\x01\xFF", 4), alt("\x00\x00\x00\xFF", 4),
        block("\x00\x00\x00\x00\x00", 5);
    // Fewer than five bytes that could still start a frame wait, or form a cut frame once final is
    // set; e.g. 01 01 waits, while 01 02 falls through and drops one byte.
    if (b.size() < 5 && (cmd.startsWith(b.left(4)) || alt.startsWith(b.left(4)) || block.startsWith(b)))
        return final ? invalid(b.size(), u"cut frame"_s) : needMore();
    Result r;
    if (b.startsWith(cmd) || b.startsWith(alt))
        r = commandFrame(b, final, counterDigits);
    else if (b.startsWith(block))
        r = blockFrame(b);
    else
        return invalid(1, u"no frame start"_s);
    // Only timeFrame looks at final, so any other parser that is still waiting at the end makes
    // every remaining byte a cut frame.
    if (r.status == Status::NeedMore && final) return invalid(b.size(), u"cut frame"_s);
    return r;
}

// Gives outside code the same reverse mapping that block text uses.
QString TextFromTable1(const QByteArray& bytes) {
    return untable(bytes, kTable1);
}
// Gives outside code the same reverse mapping that LED line text uses.
QString TextFromTable2(const QByteArray& bytes) {
    return untable(bytes, kTable2);
}

} // namespace SimDecoder
