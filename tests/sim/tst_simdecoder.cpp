// The virtual board's decoder against the byte examples of the protocol (written here as hex,
// not built), and against the program's own frame builders: the two sides check each other.
#include "FrameDecoder.h"
#include "core/protocol/Frames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using SimDecoder::Status;

namespace {
// Spaces are removed before fromHex, so "01 4C" yields two bytes.
QByteArray hex(const char* s) {
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

// QJsonObject keeps its keys sorted, so each expected piece must list keys in that order, for
// example "color", "font", "text".
QString compact(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
} // namespace

class TestSimDecoder : public QObject {
    Q_OBJECT
private slots:
    void examples_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("has"); // a piece of the decoded fields as compact JSON
        // The middle of the time frames is written as ASCII text between the hex bytes.
        QTest::newRow("time, 24 h") << hex("01 01 01 FF 01 54 03") + "143007M050325823" + hex("F1") << "time"
                                    << 1 << R"("date":"2025-03-05")";
        QTest::newRow("time, 12 h afternoon") << hex("01 01 01 FF 02 54 03") + "023007P050325823" + hex("F1")
                                              << "time" << 2 << R"("time":"14:30:07")";
        QTest::newRow("text line HOLA") << hex("00 00 00 00 00 01 46 46 30 31 02 41 30 43 33 39 37 46 30 30 "
                                               "30 30 32 33 35 39 FF FF FF 33 FE 45 FD 42 "
                                               "48 4F 4C 41 03 30 41 30 42 04")
                                        << "text-line" << 1 << R"("color":"red","font":7,"text":"HOLA")";
        QTest::newRow("numeric field 123") << hex("01 01 01 FF 01 00 08 20 80 31 80 32 80 33 80 B6 0D")
                                           << "numeric-field" << 1 << R"("color":"red","value":"123")";
        QTest::newRow("counter 27 at 5")
            << hex("01 01 01 FF 05 44 04 30 30 32 37 C9 0D") << "counter" << 5 << R"("digits":4,"value":27)";
        QTest::newRow("counter with time") << hex("01 01 01 FF 05 44 04 30 30 32 37 30 37 33 30 C9 0D")
                                           << "counter" << 5 << R"("time":"07:30")";
        QTest::newRow("semaphore red")
            << hex("01 01 01 FF 01 4C 01 31 31 0D") << "semaphore" << 1 << R"("light":"red")";
        QTest::newRow("digger data") << hex("01 01 01 FF 01 49 01 50 50 0D") << "digger-request" << 1
                                     << R"("request":"data")";
        QTest::newRow("digger count")
            << hex("01 01 01 FF 01 49 01 45 45 0D") << "digger-request" << 1 << R"("request":"count")";
        // "{" matches any decoded object, so this row checks only kind, address and length.
        QTest::newRow("WL") << hex("00 00 00 00 00 01 46 46 30 31 02 57 4C 03 30 30 41 38 04")
                            << "led-board-start" << 1 << "{";
        QTest::newRow("brightness 3") << hex("01 01 01 FF 02 62 3C") << "brightness" << 2 << R"("level":3)";
        QTest::newRow("speed 10") << hex("01 01 01 FF 01 76 64") << "speed" << 1 << R"("speed":10)";
        QTest::newRow("crono")
            << hex("01 01 01 FF 01 43") + "0030000111B002000100005" + hex("70 0D") << "crono" << 1
            << R"("amber":"00:10","changesColor":true,"color":"red","goesNegative":true,"green":"00:20","red":"00:05","regressive":true,"start":"00:30:00")";
        // The u"" literal is needed because the expected text is not ASCII.
        QTest::newRow("alternate LED row") << hex("00 00 00 FF 33 74 43 48 6F 6C 61 0D 41 1D 6F 0D 6B 04")
                                           << "led-line" << 3 << u"\"line2\":\"Año\""_s;
    }
    void examples() {
        QFETCH(QByteArray, frame);
        QFETCH(QString, kind);
        QFETCH(int, address);
        QFETCH(QString, has);
        // With true, the time rows come out Complete even though they have no terminator;
        // waitsForTheRest shows that false leaves them NeedMore.
        const auto r = SimDecoder::Decode(frame, true);
        QCOMPARE(int(r.status), int(Status::Complete));
        QCOMPARE(r.kind, kind);
        QCOMPARE(r.address, address);
        // The whole frame must be consumed, with nothing left over.
        QCOMPARE(r.consumed, frame.size());
        QVERIFY2(compact(r.fields).contains(has), qPrintable(compact(r.fields)));
    }

    void refusesBrokenFrames_data() {
        QTest::addColumn<QByteArray>("frame");
        // Same bytes as the semaphore red example except the byte before 0D, 31 becoming 32.
        QTest::newRow("bad checksum") << hex("01 01 01 FF 01 4C 01 31 32 0D");
        // The WL example with its last checksum character changed from 38 to 39.
        QTest::newRow("bad block checksum")
            << hex("00 00 00 00 00 01 46 46 30 31 02 57 4C 03 30 30 41 39 04");
        QTest::newRow("garbage") << QByteArray("hello");
        // Even with the sender quiet, a cut frame must count as invalid, not complete.
        QTest::newRow("cut frame") << hex("01 01 01 FF 01 49 01");
    }
    void refusesBrokenFrames() {
        QFETCH(QByteArray, frame);
        QByteArray buf = frame;
        int frames = 0, invalid = 0;
        while (!buf.isEmpty()) { // never a crash, never a loop that does not advance
            const auto r = SimDecoder::Decode(buf, true);
            // A positive consumed count on every call guarantees that the loop ends.
            QVERIFY(r.consumed > 0);
            buf.remove(0, r.consumed);
            (r.status == Status::Complete ? frames : invalid)++;
        }
        // Broken input must yield no complete frame and at least one invalid result.
        QCOMPARE(frames, 0);
        QVERIFY(invalid > 0);
    }

    void waitsForTheRest() {
        const QByteArray f = hex("01 01 01 FF 05 44 04 30 30 32 37 C9 0D");
        // Every prefix from 1 to size − 1 bytes must give NeedMore while the sender is not quiet.
        for (int cut = 1; cut < f.size(); ++cut)
            QCOMPARE(int(SimDecoder::Decode(f.left(cut), false).status), int(Status::NeedMore));
        // The time frame has no terminator: it ends only when the sender goes quiet.
        const QByteArray t = hex("01 01 01 FF 01 54 03") + "143007M050325823" + hex("F1");
        QCOMPARE(int(SimDecoder::Decode(t, false).status), int(Status::NeedMore));
        // Two frames in one read come out one after the other.
        const auto r = SimDecoder::Decode(f + f, false);
        // Only the first frame is consumed; the caller decodes the second from the rest.
        QCOMPARE(r.consumed, f.size());
    }

    // The program's builders, read back by the board.
    void programFramesReadBack() {
        BoardConfig c;
        // The text line is expected at address 0x12, with font 24 and color "green".
        c.NumLineas = 1, c.NumColumnas = 1, c.AnchoCol[1] = 20, c.AlfaIniAdr = 3, c.grupo = 1;
        c.Font[1] = 24, c.Color[1] = 2;
        auto r = SimDecoder::Decode(Frames::LineFrame(c, 1, {u"Mañana más"_s}), true);
        QCOMPARE(r.kind, u"text-line"_s);
        QCOMPARE(r.address, 0x12);
        QCOMPARE(r.fields[u"text"_s].toString(), u"Mañana más"_s);
        QCOMPARE(r.fields[u"font"_s].toInt(), 24);
        QCOMPARE(r.fields[u"color"_s].toString(), u"green"_s);

        // 23:30 at UTC−6 is 05:30 UTC, which is 00:30 of the next day at UTC−5; hence the expected
        // date and "00:30:00".
        const QDateTime zoneNow(QDate(2025, 3, 5), QTime(23, 30, 0), QTimeZone(-6 * 3600));
        r = SimDecoder::Decode(Frames::ZoneTimeFrame(4, 1, {8, 2, 0, 0}, u"(UTC-05:00) Bogota"_s, zoneNow),
                               false);
        QCOMPARE(r.kind, u"zone-time"_s);
        QCOMPARE(r.fields[u"date"_s].toString(), u"2025-03-06"_s);
        QCOMPARE(r.fields[u"time"_s].toString(), u"00:30:00"_s);

        BoardConfig m;
        // With four digits per field, the values 120 and 98 become " 120" and "  98", joined as "
        // 120  98".
        m.MANumCampos = 2, m.Ambar = 80, m.Verde = 90;
        for (int i = 1; i <= 4; ++i)
            m.MADig[i] = u"4"_s;
        // Meta index 8 is read back at array index 8.
        m.Meta[8] = 75;
        // Ciclo[1] is read back as cycles[0], and Alarma[2] below as alarms[1]; the config counts
        // from 1 and the decoded arrays from 0.
        m.Ciclo[1] = {DateTimeText::fromTime(QTime(6, 0)), DateTimeText::fromTime(QTime(14, 0)), true, true};
        r = SimDecoder::Decode(Frames::MetActSetFrame(m, {u"120"_s, u"98"_s}), false);
        QCOMPARE(r.kind, u"goal-set"_s);
        QCOMPARE(r.fields[u"digits"_s].toString(), u" 120  98"_s);
        QCOMPARE(r.fields[u"meta"_s].toArray()[8].toInt(), 75);
        QCOMPARE(r.fields[u"cycles"_s].toArray()[0][u"end"_s].toString(), u"14:00"_s);
        r = SimDecoder::Decode(Frames::MetActBoardSetFrame(m, 2, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}, zoneNow),
                               false);
        QCOMPARE(r.kind, u"goal-set-board"_s);
        QCOMPARE(r.address, 2);

        r = SimDecoder::Decode(
            Frames::CounterFrame(7, 4, 27, 365, true, true, DateTimeText::fromTime(QTime(7, 30))), false);
        QCOMPARE(r.fields[u"record"_s].toInt(), 365);
        QCOMPARE(r.fields[u"time"_s].toString(), u"07:30"_s);

        BoardConfig a;
        a.Tiempo = 8, a.Mode = 1;
        a.Alarma[2] = {u"x"_s, DateTimeText::fromTime(QTime(7, 5)), 0x1F, 20, 1};
        r = SimDecoder::Decode(Frames::AlarmFrame(a), false);
        QCOMPARE(r.fields[u"alarms"_s].toArray()[1][u"time"_s].toString(), u"07:05"_s);

        r = SimDecoder::Decode(Frames::LedTextFrame({{u"Línea"_s, 8}, {u"Dos"_s, 14}}), false);
        QCOMPARE(r.kind, u"led-board-text"_s);
        QCOMPARE(r.fields[u"lines"_s].toArray().size(), 2);
        QCOMPARE(r.fields[u"lines"_s].toArray()[0][u"text"_s].toString(), u"Línea"_s);
        QCOMPARE(r.fields[u"lines"_s].toArray()[1][u"font"_s].toInt(), 15);

        // The decoder reports the length of the font data, 300 bytes.
        r = SimDecoder::Decode(Frames::FontStream(QByteArray(300, 'x')), false);
        QCOMPARE(r.fields[u"bytes"_s].toInt(), 300);

        BoardConfig n;
        // With three digits per cell, "1.5" becomes " 1.5" and "7" becomes "  7", so the decimal
        // point takes no digit of its own.
        n.NumCampos = 2, n.NumIniAdr = 1, n.CDig[1] = u"3"_s, n.CDig[2] = u"3"_s, n.ModoDisplay = 2;
        r = SimDecoder::Decode(Frames::AllFieldsFrame(n, {u"1.5"_s, u"7"_s}), false);
        QCOMPARE(r.kind, u"numeric-all"_s);
        QCOMPARE(r.fields[u"cells"_s].toString(), u" 1.5  7"_s);
    }
};

QTEST_GUILESS_MAIN(TestSimDecoder)
#include "tst_simdecoder.moc"
