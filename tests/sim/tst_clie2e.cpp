// End to end through the command line: the demo's sample boards, each played by a virtual board
// on loopback, get every quick kind of send from `quorvel send`; the virtual boards' journal must
// hold, in order and byte for byte, the frames `quorvel frame` prints for the same inputs, and
// the board must have decoded each of them (no unparsed bytes).
#include "DemoBoards.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Runs the CLI binary at the compile-time path QUORVEL_CLI with the given arguments and returns
// its standard output followed by its standard error, read as Latin-1, so a failing run's messages
// reach the QVERIFY2 text.
QString run(const QStringList& args, int* exitCode) {
    QProcess p;
    p.start(QStringLiteral(QUORVEL_CLI), args);
    // If the process has not finished within 60 seconds, the exit code is set to -1 so callers
    // checking for 0 fail, and nothing is returned.
    if (!p.waitForFinished(60000)) {
        *exitCode = -1;
        return {};
    }
    *exitCode = p.exitCode();
    return QString::fromLatin1(p.readAllStandardOutput() + p.readAllStandardError());
}
} // namespace

// One set of demo boards is started once and shared by every data row, so the simulator's journal
// keeps growing across rows and each row reads only the entries added after its own starting mark.
class TestCliEndToEnd : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    SimRunner m_sim;
    QMap<QString, VirtualBoard*> m_boards;

private slots:
    void initTestCase() {
        QString error;
        // An empty map means the boards could not be started, and the error text says why.
        m_boards = StartDemoBoards(m_sim, m_dir.path(), u"127.0.10"_s, &error);
        QVERIFY2(!m_boards.isEmpty(), qPrintable(error));
        auto write = [&](const char* name, const QByteArray& body) {
            QFile f(m_dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(body);
        };
        // The input files use CRLF line endings and sit in the temporary directory next to the
        // board files.
        write("texts.txt", "Linea uno\r\nTurno B\r\nMeta 1200\r\n");
        write("values.txt", "1234\r\n56\r\n789\r\n12\r\n");
        write("ma.txt", "120\r\n95\r\n");
        write("led.txt", "HOLA\r\n");
    }

    // Each row names a demo board file, a send kind, its extra CLI inputs and the kind the virtual
    // board should report for the first frame; an empty decodedAs means only the bytes are
    // compared.
    void sendsWhatItFrames_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("decodedAs"); // the virtual board's name of the first frame
        // The trailing slash lets file names be appended directly to build the input paths.
        const QString d = m_dir.path() + u'/';
        QTest::newRow("clock time, answered") << u"Reloj"_s << u"time"_s << QStringList{} << u"time"_s;
        QTest::newRow("zones") << u"Multiregion"_s << u"time-multi"_s << QStringList{} << u"zone-time"_s;
        QTest::newRow("numbers") << u"Industrial"_s << u"numbers"_s
                                 << QStringList{u"--values"_s, d + u"values.txt"_s} << u"numeric-all"_s;
        QTest::newRow("numeric fields")
            << u"Industrial"_s << u"numfields"_s << QStringList{u"--values"_s, d + u"values.txt"_s}
            << u"numeric-field"_s;
        QTest::newRow("texts") << u"Alfanumerico"_s << u"texts"_s
                               << QStringList{u"--texts"_s, d + u"texts.txt"_s} << u"text-line"_s;
        QTest::newRow("goal/actual values") << u"MetaActual"_s << u"metact-values"_s
                                            << QStringList{u"--ma-values"_s, d + u"ma.txt"_s} << QString();
        QTest::newRow("alarms") << u"Alarmas"_s << u"alarms"_s << QStringList{} << u"alarms"_s;
        QTest::newRow("crono-timer") << u"Cronometro"_s << u"crono"_s << QStringList{} << QString();
        QTest::newRow("semaphore") << u"Contador"_s << u"semaphore"_s << QStringList{u"--light"_s, u"3"_s}
                                   << u"semaphore"_s;
        QTest::newRow("LED line") << u"LedDisplay"_s << u"led-line"_s
                                  << QStringList{u"--row"_s,       u"0"_s,      u"--led-text"_s,
                                                 d + u"led.txt"_s, u"--size"_s, u"8"_s}
                                  << QString();
        QTest::newRow("LED speed") << u"LedDisplay"_s << u"speed"_s << QStringList{u"--speed"_s, u"50"_s}
                                   << QString();
        QTest::newRow("digger data") << u"Digger"_s << u"digger-data"_s << QStringList{}
                                     << u"digger-request"_s;
    }

    void sendsWhatItFrames() {
        QFETCH(QString, board);
        QFETCH(QString, kind);
        QFETCH(QStringList, inputs);
        QFETCH(QString, decodedAs);
        // The same arguments, including the fixed --at timestamp, go to both frame and send, so
        // both runs share one time input and one set of inputs.
        const QStringList common = QStringList{kind, u"--board"_s, m_dir.filePath(board + u".qvb"_s),
                                               u"--at"_s, u"2026-03-05T14:30:07"_s} +
                                   inputs;
        int code = 0;
        const QString framed = run(QStringList{u"frame"_s} + common, &code);
        QVERIFY2(code == 0, qPrintable(framed));
        // Each non-empty output line of frame is taken as one expected frame's hex, in order.
        const QStringList expected = framed.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!expected.isEmpty());

        // The journal size before sending marks where this row's entries begin.
        const qsizetype before = m_sim.journal().size();
        const QString out = run(QStringList{u"send"_s} + common, &code);
        QVERIFY2(code == 0, qPrintable(out));

        QList<QJsonObject> got;
        // The journal is polled for up to 5 seconds until it holds at least as many new entries as
        // expected frames; the exact comparison below then fails on any extra entry.
        QTRY_VERIFY_WITH_TIMEOUT((got = JournalOf(m_sim, board, before)).size() >= expected.size(), 5000);
        QStringList hex;
        for (const QJsonObject& e : got) {
            // An entry the board could not decode fails the row and shows the board's error
            // message.
            QVERIFY2(e[u"kind"_s].toString() != u"unparsed"_s, qPrintable(e[u"error"_s].toString()));
            hex << e[u"hex"_s].toString();
        }
        QCOMPARE(hex, expected);
        // Only the first frame's decoded kind is checked.
        if (!decodedAs.isEmpty()) QCOMPARE(got.first()[u"kind"_s].toString(), decodedAs);
    }

    // A digger request prints the board's 8-byte answer.
    void diggerAnswerPrinted() {
        int code = 0;
        const QString out =
            run({u"send"_s, u"digger-count"_s, u"--board"_s, m_dir.filePath(u"Digger.qvb"_s)}, &code);
        QCOMPARE(code, 0);
        // The board's answer is expected to appear in the printed output as this hex text.
        QVERIFY2(out.contains(u"00000042"_s), qPrintable(out));
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestCliEndToEnd)
#include "tst_clie2e.moc"
