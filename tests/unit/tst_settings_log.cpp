/*
 * Pins how the general settings file is read, with its defaults, and written back, how event log
 * file names are formed, what each event line looks like on disk, and that a failed log write
 * reaches the caller as a QuorvelError. All tests share one temporary directory that lives as long
 * as the test object, so files one test writes stay there for the next. The fixed instants below
 * make every expected date and time in the compared text exact.
 */
#include "TestFiles.h"
#include "core/QuorvelError.h"
#include "core/config/BoardFile.h"
#include "core/config/EventLog.h"
#include "core/config/GeneralSettings.h"
#include "core/config/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A fixed instant with a time of day, so log lines and saved dates can be compared byte for byte.
const DateTimeValue kNow = DateTimeText::fromQDateTime(QDateTime(QDate(2025, 3, 5), QTime(14, 30, 7)));
// The same day with no time, which is what a sync date comes back as after a load.
const DateTimeValue kMidnight = DateTimeText::fromDate(QDate(2025, 3, 5));

} // namespace

// m_dir is the single folder for settings files and logs; none.qvb is never created in it, so one
// test can read a missing file.
class TestSettingsAndLog : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void generalSettingsDefaults() {
        GeneralSettings gs;
        // A stale entry that must vanish, proving that a load replaces the list instead of adding
        // to it.
        gs.AutoAbreLista = {u"stale"_s};
        BoardConfig c;
        // The file does not exist, so every value checked below is a default.
        LoadGeneralSettings(m_dir.filePath(u"none.qvb"_s), gs, c, kNow);
        QVERIFY(gs.AutoAbreLista.isEmpty());
        QCOMPARE(c.ModoReloj, 1);
        QCOMPARE(c.Tiempohora, 5);
        QCOMPARE(c.Tiempofecha, 2);
        QVERIFY(!gs.AutoSync && !gs.SyncDone);
        // With no file, the sync date is the start of the day of the given now.
        QCOMPARE(gs.SyncDate, kMidnight);
        QVERIFY(c.SincRel);
        QCOMPARE(gs.BroadcastAddress, u"255.255.255.255"_s);
        QCOMPARE(gs.BroadcastPort, 30718);
        // The default serial mapping has twenty entries, indexed 0 to 19.
        QCOMPARE(gs.SerialDevices.size(), 20);
        QCOMPARE(gs.SerialDevices[0], u"/dev/ttyS0"_s);
        QCOMPARE(gs.SerialDevices[19], u"/dev/ttyS19"_s);
    }

    void generalSettingsRoundTrip() {
        const QString path = m_dir.filePath(u"ConfigGeneral.qvb"_s);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // CRLF line ends as the program writes them; AA5 and AA9 are read in key order and
            // AA250 is not taken; the OTRO section is there to check that a save keeps sections it
            // does not own.
            f.write("[AUTO]\r\nAA5=Quinto.qvb\r\nAA9=Noveno.qvb\r\nAA250=fuera.qvb\r\n[OTRO]\r\nx=1\r\n");
        }
        GeneralSettings gs;
        BoardConfig c;
        // The file has no RELOJ section, so the load gives ModoReloj its default of 1 in place of
        // this 7.
        c.ModoReloj = 7; // overwritten by the general value
        LoadGeneralSettings(path, gs, c, kNow);
        QCOMPARE(gs.AutoAbreLista, (QStringList{u"Quinto.qvb"_s, u"Noveno.qvb"_s}));
        QCOMPARE(c.ModoReloj, 1);

        gs.AutoAbreLista = {u"A.qvb"_s, u"B.qvb"_s};
        gs.AutoSync = true, gs.SyncDone = true, gs.SyncDate = kNow;
        c.ModoReloj = 0, c.Tiempohora = 9, c.Tiempofecha = 0, c.SincRel = false;
        gs.BroadcastAddress = u"127.255.255.255"_s, gs.BroadcastPort = 40000;
        gs.SerialDevices = DefaultSerialDevices();
        gs.SerialDevices[2] = u"/dev/ttyUSB0"_s;
        // The save rewrites AUTO from the list, so A.qvb and B.qvb take AA0 and AA1 and the old
        // AA5 is gone, while OTRO keeps x=1.
        SaveGeneralSettings(path, gs, c);
        IniFile ini(path);
        QVERIFY(!ini.valueExists(u"AUTO"_s, u"AA5"_s));
        QCOMPARE(ini.readString(u"AUTO"_s, u"AA1"_s, {}), u"B.qvb"_s);
        // The sync date is stored as a date only, so the time of kNow is lost and the reload gives
        // kMidnight.
        QCOMPARE(ini.readString(u"RELOJ"_s, u"SyncDate"_s, {}), u"05/03/2025"_s);
        QCOMPARE(ini.readInteger(u"OTRO"_s, u"x"_s, 0), 1);

        GeneralSettings back;
        BoardConfig cb;
        // A now of 0 does not matter here: every value, the sync date too, comes from the file
        // just saved.
        LoadGeneralSettings(path, back, cb, 0);
        QCOMPARE(back.AutoAbreLista, gs.AutoAbreLista);
        QVERIFY(back.AutoSync && back.SyncDone);
        QCOMPARE(back.SyncDate, kMidnight);
        QCOMPARE(cb.ModoReloj, 0);
        QCOMPARE(cb.Tiempohora, 9);
        QCOMPARE(cb.Tiempofecha, 0);
        QVERIFY(!cb.SincRel);
        QCOMPARE(back.BroadcastAddress, u"127.255.255.255"_s);
        QCOMPARE(back.BroadcastPort, 40000);
        QCOMPARE(back.SerialDevices[2], u"/dev/ttyUSB0"_s);
    }

    void logFileNames_data() {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("log");
        QTest::newRow("board") << "Planta2.qvb"
                               << "Planta2.log";
        // The row fixes that only the part after the last dot is replaced, and here no .log is
        // added.
        QTest::newRow("dot before the extension") << "Linea.2.qvb"
                                                  << "Linea.2";
        // Backslash-separated directory parts are stripped, leaving only the last part of the
        // name.
        QTest::newRow("directory parts dropped") << "..\\..\\x.qvb"
                                                 << "x.log";
    }
    void logFileNames() {
        QFETCH(QString, nombre);
        QFETCH(QString, log);
        QCOMPARE(EventLog::LogFileName(nombre), log);
    }

    void logLines() {
        BoardConfig board;
        board.Nombre = u"Planta2.qvb"_s;
        board.BoardDir = m_dir.path() + u'/';
        const QString path = m_dir.filePath(u"Planta2.log"_s);
        QVERIFY(!QFile::exists(path));
        // Each line is the event text, then the date and time, then CRLF.
        EventLog::LogEvent(board, EventLog::ErrorConexion, kNow); // the first event creates the file
        // A value made from a date alone prints with no time.
        EventLog::LogEvent(board, 2, kMidnight);
        // Code 9 has no text, so the line holds only the date and time.
        EventLog::LogEvent(board, 9, kNow);
        EventLog::LogText(board, u"Conexión rechazada"_s, kNow);
        // The accented letter is written as one byte, not as UTF-8.
        QCOMPARE(readAll(path), QByteArray("error de conexion 05/03/2025 14:30:07\r\n"
                                           "hora-fecha sincronizados 05/03/2025\r\n"
                                           "05/03/2025 14:30:07\r\n"
                                           "Conexi\xF3n rechazada 05/03/2025 14:30:07\r\n"));
        // A device log is named by the IP address and gets no extension.
        EventLog::LogEvent(board.BoardDir, u"192.168.1.20"_s, 3, kNow);
        QCOMPARE(readAll(m_dir.filePath(u"192.168.1.20"_s)),
                 QByteArray("el archivo no existe 05/03/2025 14:30:07\r\n"));
    }

    void eventTexts() {
        // Every text ends in a space, which is what separates it from the date in a log line.
        const QStringList texts = {u"error de conexion "_s,
                                   u"error puerto ocupado "_s,
                                   u"hora-fecha sincronizados "_s,
                                   u"el archivo no existe "_s,
                                   u"el archivo tiene dato incorrectos "_s,
                                   u"el archivo no tiene datos "_s};
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(EventLog::EventText(i), texts[i]);
        // A code outside the table gives an empty text, which is why code 9 above writes only the
        // date.
        QCOMPARE(EventLog::EventText(-1), QString());
    }

    void logWriteFailureReachesCaller() {
        // A directory with the log file's name makes opening the log for writing fail.
        QDir(m_dir.path()).mkdir(u"Blocked.log"_s);
        BoardConfig board;
        board.Nombre = u"Blocked.qvb"_s;
        board.BoardDir = m_dir.path() + u'/';
        QVERIFY_THROWS_EXCEPTION(QuorvelError, EventLog::LogEvent(board, 0, kNow));
    }
};

QTEST_GUILESS_MAIN(TestSettingsAndLog)
#include "tst_settings_log.moc"
