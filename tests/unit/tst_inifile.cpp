/*
 * Tests IniFile, which reads and writes INI text, and its two helpers: Cp1252 for byte encoding
 * and DateTimeText for day-number dates and times. Most tests load bytes with loadFromBytes and
 * then read a value back. The typed readers fall back to the caller's default when the text does
 * not parse. Writer tests edit a loaded file and compare toBytes output byte for byte. Save tests
 * work in a QTemporaryDir and expect failures as a thrown QuorvelError. Each _data slot feeds rows
 * to the slot of the same name, which QFETCHes the columns.
 */
#include "core/QuorvelError.h"
#include "core/config/Cp1252.h"
#include "core/config/DateTimeText.h"
#include "core/config/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace Qt::StringLiterals;

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void readsValues_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "<missing>" when absent
        // One file covers CRLF lines, padding, both quote kinds, an unpaired quote, an empty value
        // and a lower-case key. A second section reuses Key, so a lookup must stay inside its own
        // section.
        const QByteArray f = "[Sec]\r\nKey=  plain value  \r\nQ=\"quoted \"\r\nS='single'\r\n"
                             "Half=\"open\r\nEmpty=\r\nlower=1\r\n[Other]\r\nKey=other\r\n";
        QTest::newRow("trimmed") << f << "Sec"
                                 << "Key"
                                 << "plain value";
        QTest::newRow("section and key case") << f << "sEC"
                                              << "KEY"
                                              << "plain value";
        QTest::newRow("double quotes removed") << f << "Sec"
                                               << "Q"
                                               << "quoted ";
        QTest::newRow("single quotes removed") << f << "Sec"
                                               << "S"
                                               << "single";
        // A quote pair is stripped only when both ends match; "open has no closing quote, so it is
        // kept as written.
        QTest::newRow("unpaired quote kept") << f << "Sec"
                                             << "Half"
                                             << "\"open";
        QTest::newRow("empty value") << f << "Sec"
                                     << "Empty"
                                     << "";
        QTest::newRow("key of lower case") << f << "SEC"
                                           << "LOWER"
                                           << "1";
        QTest::newRow("other section") << f << "other"
                                       << "key"
                                       << "other";
        QTest::newRow("missing key") << f << "Sec"
                                     << "Nope"
                                     << "<missing>";
        QTest::newRow("missing section") << f << "None"
                                         << "Key"
                                         << "<missing>";
        QTest::newRow("LF only lines") << QByteArray("[A]\nk=v\n") << "A"
                                       << "k"
                                       << "v";
        // Bytes F1 and 80 decode through Windows-1252 to ñ and €, so the file is not read as
        // Latin-1.
        QTest::newRow("Windows-1252 text") << QByteArray("[A]\nk=A\xF1o \x80\n") << "A"
                                           << "k" << u"Año €"_s;
    }
    void readsValues() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        IniFile ini;
        ini.loadFromBytes(file);
        const auto v = ini.value(section, key);
        // value gives an empty optional for an absent key, and the sentinel keeps that apart from
        // the empty string the Empty row expects.
        QCOMPARE(v.value_or(u"<missing>"_s), expected);
    }

    void longValuesAreCut() {
        IniFile ini;
        ini.loadFromBytes("[A]\nk=" + QByteArray(3000, 'x') + "\n");
        // 3000 characters are stored, but readString hands back only the first 2047.
        QCOMPARE(ini.readString(u"A"_s, u"k"_s, {}).size(), 2047);
    }

    void integers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "42" << 42;
        QTest::newRow("negative") << "-15" << -15;
        QTest::newRow("dollar hex") << "$1F" << 31;
        QTest::newRow("0x hex") << "0xdf" << 223;
        QTest::newRow("0X hex") << "0X10" << 16;
        // Hex is taken as 32 bits, so FFFFFFFF wraps to -1. Decimal 99999999999 does not fit an
        // int and gives the default instead.
        QTest::newRow("32-bit hex wraps") << "$FFFFFFFF" << -1;
        QTest::newRow("blank around") << "  7  " << 7;
        // -99 is the default, so each row expecting it shows a text the whole read rejects: a
        // trailing letter, a point, nothing, a bad hex digit or a lone sign.
        QTest::newRow("garbage") << "12a" << -99;
        QTest::newRow("float") << "1.5" << -99;
        QTest::newRow("empty") << "" << -99;
        QTest::newRow("overflow") << "99999999999" << -99;
        QTest::newRow("bad hex") << "$G1" << -99;
        QTest::newRow("lone sign") << "-" << -99;
    }
    void integers() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        IniFile ini;
        ini.loadFromBytes("[A]\nk=" + text.toLatin1() + "\n");
        QCOMPARE(ini.readInteger(u"A"_s, u"k"_s, -99), expected);
    }

    void boolsFloatsDatesFallBackToDefault() {
        IniFile ini;
        ini.loadFromBytes("[A]\nb1=5\nb0=0\nbx=yes\nf=2.5\nfx=2,5\nt=07:05:09\ntx=25:00\nd=05/03/2025\n"
                          "di=2025-03-05\ndx=31/02/2025\ndt=05/03/2025 14:30:07\ndti=2025-03-05T14:30:07\n");
        // Any non-zero number reads as true and 0 as false.
        QCOMPARE(ini.readBool(u"A"_s, u"b1"_s, false), true);
        QCOMPARE(ini.readBool(u"A"_s, u"b0"_s, true), false);
        // yes is not a number, so the passed default comes back.
        QCOMPARE(ini.readBool(u"A"_s, u"bx"_s, true), true);
        QCOMPARE(ini.readFloat(u"A"_s, u"f"_s, 0), 2.5);
        // A decimal comma is rejected, so the default 9 comes back.
        QCOMPARE(ini.readFloat(u"A"_s, u"fx"_s, 9), 9.0);
        QCOMPARE(ini.readTime(u"A"_s, u"t"_s, 0), DateTimeText::fromTime(QTime(7, 5, 9)));
        // Hour 25 is out of range, so the default 0.5 comes back.
        QCOMPARE(ini.readTime(u"A"_s, u"tx"_s, 0.5), 0.5);
        const double d = DateTimeText::fromDate(QDate(2025, 3, 5));
        QCOMPARE(ini.readDate(u"A"_s, u"d"_s, 0), d);
        // Both dd/mm/yyyy and ISO yyyy-mm-dd are accepted and give the same day number.
        QCOMPARE(ini.readDate(u"A"_s, u"di"_s, 0), d);
        // 31 February does not exist, so the default 1 comes back.
        QCOMPARE(ini.readDate(u"A"_s, u"dx"_s, 1), 1.0);
        const double dt = DateTimeText::fromQDateTime(QDateTime(QDate(2025, 3, 5), QTime(14, 30, 7)));
        QCOMPARE(ini.readDateTime(u"A"_s, u"dt"_s, 0), dt);
        QCOMPARE(ini.readDateTime(u"A"_s, u"dti"_s, 0), dt);
    }

    void writerKeepsWhatItDoesNotTouch() {
        IniFile ini;
        ini.loadFromBytes("; written by hand\r\n[A]\r\nOld=1\r\nkeep=x\r\n\r\n[Foreign]\r\nz=9\r\n");
        ini.writeInteger(u"a"_s, u"OLD"_s, 2);     // replaced in place, spelling of the file kept
        ini.writeString(u"A"_s, u"New"_s, u"n"_s); // appended after the last key of the section
        // The CR and LF each become a space, giving "line  Injected=1" on one line, so no Injected
        // key can appear (checked below).
        ini.writeString(u"B"_s, u"k"_s, u"line\r\nInjected=1"_s);
        // Values with outer blanks or outer quotes are wrapped in double quotes when written.
        // Reading strips exactly one pair, so the text comes back unchanged.
        ini.writeString(u"B"_s, u"blanks"_s, u" padded "_s);
        ini.writeString(u"B"_s, u"quotes"_s, u"'q'"_s);
        // Section B did not exist, so it is added at the end of the file, after [Foreign].
        QCOMPARE(ini.toBytes(),
                 QByteArray("; written by hand\r\n[A]\r\nOld=2\r\nkeep=x\r\nNew=n\r\n\r\n"
                            "[Foreign]\r\nz=9\r\n[B]\r\nk=line  Injected=1\r\nblanks=\" padded \"\r\n"
                            "quotes=\"'q'\"\r\n"));
        QCOMPARE(ini.readString(u"B"_s, u"blanks"_s, {}), u" padded "_s);
        QCOMPARE(ini.readString(u"B"_s, u"quotes"_s, {}), u"'q'"_s);
        ini.deleteKey(u"A"_s, u"keep"_s);
        // Section names match regardless of case, so foreign removes [Foreign].
        ini.eraseSection(u"foreign"_s);
        QVERIFY(!ini.valueExists(u"A"_s, u"keep"_s));
        QVERIFY(!ini.sectionExists(u"Foreign"_s));
        QVERIFY(!ini.valueExists(u"B"_s, u"Injected"_s));
    }

    void saveIsWholeOrNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.qvb"_s);
        // The file does not exist yet, so the object starts empty.
        IniFile ini(path);
        ini.writeString(u"A"_s, u"k"_s, u"Año"_s);
        ini.save();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved text is Windows-1252 with CRLF endings: ñ is the single byte F1.
        QCOMPARE(f.readAll(), QByteArray("[A]\r\nk=A\xF1o\r\n"));
        // Only the target file may remain, so any temporary used while saving must be gone
        // afterwards.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"a.qvb"_s}); // no temporary left
    }

    void saveFailureIsReported_data() {
        QTest::addColumn<QString>("relative");
        // Two ways the target cannot be written: its folder is missing, or a directory already
        // stands at its path.
        QTest::newRow("missing directory") << "missing/a.qvb";
        QTest::newRow("directory in the way") << "dir";
    }
    void saveFailureIsReported() {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        // The directory is made for every row; only the second row writes to it.
        QDir(dir.path()).mkdir(u"dir"_s);
        IniFile ini(dir.filePath(relative));
        ini.writeInteger(u"A"_s, u"k"_s, 1);
        try {
            ini.save();
            QFAIL("no error");
        } catch (const QuorvelError& e) {
            // The message names the full target path.
            QCOMPARE(e.message(), u"Unable to write to %1"_s.arg(dir.filePath(relative)));
        }
    }

    void cp1252RoundTrip() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        // All 256 bytes survive decode then encode, so each byte maps to its own character.
        QCOMPARE(Cp1252::encode(Cp1252::decode(all)), all);
        // A character outside Windows-1252 is written as ?.
        QCOMPARE(Cp1252::encode(u"\u4E2D"_s), QByteArray("?"));
        QCOMPARE(Cp1252::decode("\x80"), u"€"_s);
    }

    void dateTimeText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("time");
        // Values count days from 30/12/1899, and the fraction is the time of day. A value at exact
        // midnight formats as a date alone.
        QTest::newRow("epoch") << 0.0 << "30/12/1899"
                               << "00:00:00";
        QTest::newRow("noon") << 45721.5 << "05/03/2025 12:00:00"
                              << "12:00:00";
        // 1.0 is midnight of 31/12/1899, yet formatTime shows it as 24:00:00.
        QTest::newRow("end of day") << 1.0 << "31/12/1899"
                                    << "24:00:00";
        // -1.25 gives day -1 (29/12/1899) and time 0.25 of a day (06:00), so the time uses the
        // fraction's size, not its sign.
        QTest::newRow("before epoch") << -1.25 << "29/12/1899 06:00:00"
                                      << "06:00:00";
        // 86399.9996 seconds rounds to 86400, which carries into the next day: 06/03/2025 at
        // midnight.
        QTest::newRow("rounding up to a second") << (45721.0 + 86399.9996 / 86400) << "06/03/2025"
                                                 << "00:00:00";
    }
    void dateTimeText() {
        QFETCH(double, value);
        QFETCH(QString, dateTime);
        QFETCH(QString, time);
        QCOMPARE(DateTimeText::formatDateTime(value), dateTime);
        QCOMPARE(DateTimeText::formatTime(value), time);
        // Whole seconds read back exactly; 24:00 reads back as the end of the day.
        const double whole = std::round(value * 86400) / 86400;
        if (value == whole && value != 1.0) QCOMPARE(*DateTimeText::parseDateTime(dateTime), value);
        // parseTime returns a day fraction, and 24:00:00 must read back as 1.0 rather than 0.
        QCOMPARE(*DateTimeText::parseTime(time),
                 time == "24:00:00"_L1 ? 1.0 : DateTimeText::timeFraction(value));
    }
};

// Runs the slots without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
