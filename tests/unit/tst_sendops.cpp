/*
 * Unit tests for the SendOps routines that send texts, time, counters, fields, LED commands and
 * digger requests to a board. TranscriptLink stands in for the connection, and the tests pass it
 * as both link arguments. It records each action (connect, write, read, pause, log, progress,
 * serial port steps) as a text line and plays back scripted answers, refusals and failures.
 * tcpBoard and serialBoard build contexts with a fixed clock so time frames are repeatable. Most
 * tests compare the whole transcript with frames from the same Frames builders, so what is checked
 * is the order of steps, pauses, retries and logging.
 */
#include "core/board/DiggerFile.h"
#include "core/link/TranscriptLink.h"
#include "core/protocol/SendOps.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace SendOps;
using namespace Frames;

namespace {
// Returned by every context's clock so frames that carry the time match the expected ones.
const QDateTime kNow(QDate(2025, 3, 5), QTime(14, 30, 7));

// Interfase 1 makes the routines connect over TCP to ipa:ippuerto; the clock settings reappear as
// the {8, 2, 3, -15} passed to TimeFrame in the expected lines.
SendContext tcpBoard() {
    SendContext c;
    c.board.Interfase = 1;
    c.board.ipa = u"10.0.0.5"_s;
    c.board.ippuerto = 10001;
    c.board.ModoReloj = 1;
    c.board.RljAddr = 1;
    c.in.clock = {8, 2, 3, -15};
    c.clock = [] { return kNow; };
    return c;
}

// puerto 2 shows up as "serial port 3" in the transcripts, one higher than the stored value.
SendContext serialBoard() {
    SendContext c = tcpBoard();
    c.board.Interfase = 0;
    c.board.puerto = 2;
    c.board.bps = 1;
    return c;
}

// Expected transcript line for a TCP write of a frame; ws below is its serial counterpart.
QString w(const QByteArray& frame) {
    return u"write "_s + TranscriptLink::hex(frame);
}
QString ws(const QByteArray& frame) {
    return u"write serial "_s + TranscriptLink::hex(frame);
}
} // namespace

class TestSendOps : public QObject {
    Q_OBJECT
private slots:
    // One connection for all lines, each line written then followed by a 2000 ms pause, and one
    // disconnect at the end.
    void textsOverTcp() {
        SendContext c = tcpBoard();
        c.board.Elem = elAlfa, c.board.NumLineas = 2, c.board.NumColumnas = 1, c.board.AnchoCol[1] = 20;
        c.board.AlfaIniAdr = 1, c.board.Font[1] = 7;
        c.in.texts = {{u"HOLA"_s}, {u"Año"_s}};
        TranscriptLink f;
        EnviaTextos(c, f, f);
        QCOMPARE(f.t, (QStringList{u"connect 10.0.0.5:10001"_s, w(LineFrame(c.board, 1, {u"HOLA"_s})),
                                   u"pause 2000"_s, w(LineFrame(c.board, 2, {u"Año"_s})), u"pause 2000"_s,
                                   u"disconnect"_s}));
    }

    // The second open fails, so line B is skipped with no write and no pause, and a final close
    // serial ends the run.
    void textsOverSerialSkipLinesWhosePortFails() {
        SendContext c = serialBoard();
        c.board.NumLineas = 3, c.board.NumColumnas = 1, c.board.AnchoCol[1] = 20, c.board.AlfaIniAdr = 1;
        c.in.texts = {{u"A"_s}, {u"B"_s}, {u"C"_s}};
        TranscriptLink f;
        f.serialOpenScript = {true, false, true};
        EnviaTextos(c, f, f);
        QCOMPARE(f.t,
                 (QStringList{u"serial port 3"_s, u"serial baud 1"_s, u"open serial"_s,
                              ws(LineFrame(c.board, 1, {u"A"_s})), u"close serial"_s, u"pause 2000"_s,
                              u"open serial failed"_s, u"open serial"_s, ws(LineFrame(c.board, 3, {u"C"_s})),
                              u"close serial"_s, u"pause 2000"_s, u"close serial"_s}));
    }

    // The first write succeeds and the second fails; the failure is logged as "log 0" and the run
    // stops without a disconnect or a third write.
    void textsLinkFailureIsLogged() {
        SendContext c = tcpBoard();
        c.board.NumLineas = 3, c.board.NumColumnas = 1, c.board.AnchoCol[1] = 20;
        TranscriptLink f;
        f.writesBeforeDrop = 1;
        EnviaTextos(c, f, f);
        QCOMPARE(f.t.mid(2), (QStringList{u"pause 2000"_s, u"write failed"_s, u"log 0"_s}));
    }

    // With RljAlfa each written time frame is followed by a 5000 ms read: "OKOKOKOK" or silence
    // ends at once, "NONONONO" brings a 1300 ms pause and a rewrite, up to 11 rewrites before the
    // error text. After a NO, silent reads count as failed repeats, and a closed link logs "No se
    // recibio respuesta" and the next write fails.
    void timeAnswers_data() {
        QTest::addColumn<QList<std::optional<QByteArray>>>("answers");
        QTest::addColumn<QStringList>("tail"); // the transcript after connect and the first write
        const QString frame = w(TimeFrame(1, 1, {8, 2, 3, -15}, kNow));
        using A = QList<std::optional<QByteArray>>;
        QTest::newRow("OK at once") << A{QByteArray("OKOKOKOK")}
                                    << QStringList{u"read 5000 -> OKOKOKOK"_s, u"disconnect"_s};
        QTest::newRow("silent: no message") << A{} << QStringList{u"read 5000 -> none"_s, u"disconnect"_s};
        QTest::newRow("NO twice, then OK")
            << A{QByteArray("NONONONO"), QByteArray("NONONONO"), QByteArray("OKOKOKOK")}
            << QStringList{u"read 5000 -> NONONONO"_s, u"pause 1300"_s, frame,
                           u"read 5000 -> NONONONO"_s, u"pause 1300"_s, frame,
                           u"read 5000 -> OKOKOKOK"_s, u"disconnect"_s};
        // First read plus 11 repeats: 12 writes of the frame in all, then the error and
        // disconnect.
        QStringList always{u"read 5000 -> NONONONO"_s};
        A nos{QByteArray("NONONONO")};
        for (int i = 0; i < 11; ++i) {
            always << u"pause 1300"_s << frame << u"read 5000 -> NONONONO"_s;
            nos << QByteArray("NONONONO");
        }
        always << u"error No pudo programar la hora, intenta de nuevo"_s << u"disconnect"_s;
        QTest::newRow("NO every time: 11 repeats") << nos << always;
        QStringList silent{u"read 5000 -> NONONONO"_s};
        for (int i = 0; i < 11; ++i)
            silent << u"pause 1300"_s << frame << u"read 5000 -> none"_s;
        silent << u"error No pudo programar la hora, intenta de nuevo"_s << u"disconnect"_s;
        QTest::newRow("NO, then silence: every silent read is a failed repeat")
            << A{QByteArray("NONONONO")} << silent;
        QTest::newRow("closed during the repeats") << A{QByteArray("NONONONO"), std::nullopt}
                                                   << QStringList{u"read 5000 -> NONONONO"_s,
                                                                  u"pause 1300"_s,
                                                                  frame,
                                                                  u"read 5000 -> closed"_s,
                                                                  u"error No se recibio respuesta"_s,
                                                                  u"pause 1300"_s,
                                                                  u"write failed"_s,
                                                                  u"log 0"_s};
    }
    void timeAnswers() {
        QFETCH(QList<std::optional<QByteArray>>, answers);
        QFETCH(QStringList, tail);
        SendContext c = tcpBoard();
        c.board.RljAlfa = true;
        TranscriptLink f;
        f.answers = answers;
        EnviaHora(c, f, f);
        QCOMPARE(f.t.mid(0, 2),
                 (QStringList{u"connect 10.0.0.5:10001"_s, w(TimeFrame(1, 1, {8, 2, 3, -15}, kNow))}));
        QCOMPARE(f.t.mid(2), tail);
    }

    // Without RljAlfa nothing is read: serial gives port, baud, open, write, close, and TCP gives
    // connect, write, disconnect, three lines.
    void timeWithoutAlphanumericPartReadsNothing() {
        SendContext c = serialBoard();
        TranscriptLink f;
        EnviaHora(c, f, f);
        QCOMPARE(f.t, (QStringList{u"serial port 3"_s, u"serial baud 1"_s, u"open serial"_s,
                                   ws(TimeFrame(1, 1, {8, 2, 3, -15}, kNow)), u"close serial"_s}));
        SendContext t = tcpBoard();
        TranscriptLink g;
        EnviaHora(t, g, g);
        QCOMPARE(g.t.size(), 3);
        QCOMPARE(g.t.last(), u"disconnect"_s);
    }

    // Interfase 2 makes every sender but EnviaContadores do nothing; counters go through c.mail,
    // one call per counter 1..MultiDSA with the board name as subject, and an exception thrown by
    // mail leaves EnviaContadores.
    void internetInterfaceSendsOnlyCounters() {
        SendContext c = tcpBoard();
        c.board.Interfase = 2;
        c.board.NumLineas = 2, c.board.NumCampos = 2, c.board.MAs = 1, c.board.MultiNumero = 2;
        TranscriptLink f;
        EnviaHora(c, f, f);
        EnviaHoraMulti(c, f, f);
        EnviaTextos(c, f, f);
        EnviaNumeros(c, f, f);
        EnviaNumCampos(c, f, f);
        EnviaMetAct(c, 0, f, f);
        EnviaAlarmas(c, f, f);
        EnviaSemaforo(c, 1, f, f);
        QCOMPARE(f.t, QStringList());
        c.board.MultiDSA = 2, c.board.Dig = 4, c.board.Nombre = u"Planta.qvb"_s;
        QStringList mailed;
        c.mail = [&](const QString& subject, const QByteArray& frame) {
            mailed << subject + u' ' + TranscriptLink::hex(frame);
        };
        EnviaContadores(c, f, f);
        QCOMPARE(mailed, (QStringList{u"Planta.qvb "_s + TranscriptLink::hex(CounterFrameOf(c.board, 1)),
                                      u"Planta.qvb "_s + TranscriptLink::hex(CounterFrameOf(c.board, 2))}));
        c.mail = [&](const QString&, const QByteArray&) { throw QuorvelError(u"Error de correo"_s); };
        QVERIFY_THROWS_EXCEPTION(QuorvelError, EnviaContadores(c, f, f)); // ends at the first counter
    }

    // Progress is set to NumCampos first; each of the five fields opens its own connection, logs
    // the refusal as "log 0" and still steps progress.
    void numFieldsAgainstAnOffBoard() {
        SendContext c = tcpBoard();
        c.board.NumCampos = 5, c.board.NumRen = 5, c.board.NumCol = 1, c.board.NumIniAdr = 1;
        for (int i = 1; i <= 5; ++i)
            c.board.CDig[i] = u"3"_s;
        TranscriptLink f;
        f.refuse = true;
        EnviaNumCampos(c, f, f);
        QStringList expected{u"progress max 5"_s};
        for (int i = 0; i < 5; ++i)
            expected << u"connect 10.0.0.5:10001"_s << u"log 0"_s << u"progress step"_s;
        QCOMPARE(f.t, expected);
    }

    // The first field is written and its step counted; the second value, "1x", raises a
    // QuorvelError before anything more is sent.
    void numFieldsStopAtAValueThatIsNoNumber() {
        SendContext c = tcpBoard();
        c.board.NumCampos = 2, c.board.NumRen = 1, c.board.NumCol = 2, c.board.NumIniAdr = 1;
        c.board.CDig[1] = u"3"_s, c.board.CDig[2] = u"3"_s, c.board.LimTipo[2] = 1;
        c.in.numCells = {u"5"_s, u"1x"_s};
        TranscriptLink f;
        QVERIFY_THROWS_EXCEPTION(QuorvelError, EnviaNumCampos(c, f, f));
        QCOMPARE(f.t, (QStringList{u"progress max 2"_s, u"connect 10.0.0.5:10001"_s,
                                   w(FieldFrame(c.board, 1, u"5"_s)), u"disconnect"_s, u"progress step"_s}));
    }

    // A refused connection is logged with the error's text rather than a code.
    void metActLogsTheErrorText() {
        SendContext c = tcpBoard();
        c.board.MAs = 1, c.board.MANumCampos = 2, c.board.MADig[1] = u"3"_s, c.board.MADig[2] = u"3"_s;
        TranscriptLink f;
        f.refuse = true;
        EnviaMetAct(c, 0, f, f);
        QCOMPARE(f.t, (QStringList{u"connect 10.0.0.5:10001"_s, u"log text Connection refused"_s}));
        TranscriptLink g;
        c.currentActPorSenal = true;
        EnviaMetAct(c, 1, g, g);
        QCOMPARE(g.t, QStringList()); // the actual advances by a signal: nothing is sent or logged
    }

    // Every call runs three boards, each as port, baud, open, write, close with no pause between,
    // so board 3's write sits at index 8 when board 2 is skipped. Call 0 sends set frames with the
    // time; call 1 sends value frames and skips board 2, whose PorSenal is set.
    void metActBoardsAlwaysThree() {
        SendContext c = serialBoard();
        c.board.MAs = 2;
        for (int m = 1; m <= 6; ++m)
            c.board.MADig[m] = u"2"_s;
        c.board.MetaSet[2].PorSenal = true;
        TranscriptLink f;
        EnviaMetActTableros(c, 0, f, f);
        QCOMPARE(f.t.count(u"open serial"_s), 3);
        QCOMPARE(f.t[3], ws(MetActBoardSetFrame(c.board, 1, {}, kNow)));
        TranscriptLink g;
        EnviaMetActTableros(c, 1, g, g);
        QCOMPARE(g.t.count(u"open serial"_s), 2); // board 2 advances by a signal
        QCOMPARE(g.t[3], ws(MetActBoardValuesFrame(c.board, 1, {})));
        QCOMPARE(g.t[8], ws(MetActBoardValuesFrame(c.board, 3, {})));
    }

    // With allCounters false only counter 2 from c.in.counters is sent; ProgHr first sends a time
    // frame, here to address 6 with ContAddr 5, then waits 2500 ms.
    void countersTickedOnly() {
        SendContext c = tcpBoard();
        c.board.MultiDSA = 3, c.board.ContAddr = 5, c.board.Dig = 4, c.board.ProgHr = true;
        c.board.DSA[2].Valor = 27;
        c.in.counters = {2};
        c.in.allCounters = false;
        TranscriptLink f;
        EnviaContadores(c, f, f);
        QCOMPARE(f.t, (QStringList{u"connect 10.0.0.5:10001"_s, w(TimeFrame(6, 1, {8, 2, 3, -15}, kNow)),
                                   u"pause 2500"_s, w(CounterFrameOf(c.board, 2)), u"disconnect"_s}));
    }

    // Over TCP with no text the clock frames follow the 8000 ms pause with two 3000 ms pauses;
    // text or a serial line leaves only the 8000 ms pause, unless withClock asks for the clock.
    void ledTextBoard_data() {
        QTest::addColumn<int>("interfase");
        QTest::addColumn<bool>("withClock");
        QTest::addColumn<bool>("text");
        QTest::addColumn<QStringList>("pauses");
        QTest::newRow("TCP, no text: clock too")
            << 1 << false << false << QStringList{u"8000"_s, u"3000"_s, u"3000"_s};
        QTest::newRow("TCP, text") << 1 << false << true << QStringList{u"8000"_s};
        QTest::newRow("serial, no text: WL alone") << 0 << false << false << QStringList{u"8000"_s};
        QTest::newRow("serial, clock held")
            << 0 << true << true << QStringList{u"8000"_s, u"3000"_s, u"3000"_s};
    }
    void ledTextBoard() {
        QFETCH(int, interfase);
        QFETCH(bool, withClock);
        QFETCH(bool, text);
        QFETCH(QStringList, pauses);
        SendContext c = tcpBoard();
        c.board.Interfase = interfase;
        c.in.withClock = withClock;
        if (text) c.in.ledLines = {{u"Hola"_s, 8}};
        TranscriptLink f;
        EnviaLedDsply(c, f, f);
        QStringList gotPauses;
        for (const QString& line : f.t)
            if (line.startsWith(u"pause "_s)) gotPauses << line.mid(6);
        QCOMPARE(gotPauses, pauses);
        const QString writes = f.t.filter(u"write"_s).join(u'\n');
        // The clock frame is written exactly when the three-pause pattern occurs.
        QCOMPARE(writes.contains(TranscriptLink::hex(LedWAFrame(kNow))), pauses.size() == 3);
        QCOMPARE(writes.contains(TranscriptLink::hex(LedTextFrame({{u"Hola"_s, 8}}))), text);
    }

    // After a header frame each font byte is written on its own with a 5 ms pause. On serial a
    // missing font file still throws, and a present one sends nothing.
    void ledFontStream() {
        SendContext c = tcpBoard();
        c.in.fontFile = QByteArray("\x10\x20", 2);
        TranscriptLink f;
        EnviaLedFont(c, f, f);
        QCOMPARE(f.t, (QStringList{u"connect 10.0.0.5:10001"_s, u"write 01 01 01 FF 01 66 02 00"_s,
                                   u"byte 10"_s, u"pause 5"_s, u"byte 20"_s, u"pause 5"_s, u"disconnect"_s}));
        SendContext s = serialBoard();
        TranscriptLink g;
        QVERIFY_THROWS_EXCEPTION(QuorvelError, EnviaLedFont(s, g, g)); // no font file: error even on serial
        s.in.fontFile = QByteArray("x");
        EnviaLedFont(s, g, g);
        QCOMPARE(g.t, QStringList()); // and nothing over a serial line
    }

    // The 500 ms pause follows even a refused connection and its "log 0".
    void brightnessPausesAlsoAfterAnError() {
        SendContext c = tcpBoard();
        TranscriptLink f;
        f.refuse = true;
        EnviaLedBrillo(c, 3, 3, f, f);
        QCOMPARE(f.t, (QStringList{u"connect 10.0.0.5:10001"_s, u"log 0"_s, u"pause 500"_s}));
        TranscriptLink g;
        EnviaLedVelocidad(c, 10, g, g);
        EnviaLedLinea(c, 2, g, g);
        QCOMPARE(g.t[1], u"write 01 01 01 FF 01 76 64"_s);
        QCOMPARE(g.t[4], w(LedLineFrame(2, false, 0, {}, {})));
    }

    // SolicitaDatos writes its request, reads for 3000 ms and returns the reply. A refusal, a
    // serial board and a board that never answers all give an empty result, and only serial leaves
    // no read and no log.
    void diggerRequests() {
        SendContext c = tcpBoard();
        TranscriptLink f;
        f.answers = {QByteArray("1234567\0", 8)};
        QCOMPARE(SolicitaDatos(c, f, f), QByteArray("1234567\0", 8));
        QCOMPARE(f.t, (QStringList{u"connect 10.0.0.5:10001"_s, u"write 01 01 01 FF 01 49 01 50 50 0D"_s,
                                   u"read 3000 -> 1234567"_s + QChar(0), u"disconnect"_s}));
        TranscriptLink g;
        g.refuse = true;
        QCOMPARE(SolicitaCuenta(c, g, g), QByteArray());
        QCOMPARE(g.t.last(), u"log 0"_s);
        TranscriptLink s;
        QCOMPARE(SolicitaDatos(serialBoard(), s, s), QByteArray());
        QVERIFY(s.t.filter(u"read"_s).isEmpty());
        // A board that takes the connection and never answers: the request failed, and says so.
        TranscriptLink silent;
        QCOMPARE(SolicitaDatos(c, silent, silent), QByteArray());
        QCOMPARE(silent.t.mid(2), (QStringList{u"read 3000 -> none"_s, u"disconnect"_s, u"log 0"_s}));
    }

    // The semaphore frame carries ContAddr 4 after the header. SincronizaEquipo connects on port
    // 10001 and ends with "log 2" whether the connection was refused or the time frame was
    // written.
    void semaphoreAndSync() {
        SendContext c = tcpBoard();
        c.board.Semaf = true, c.board.ContAddr = 4;
        TranscriptLink f;
        EnviaSemaforo(c, 0, f, f);
        QCOMPARE(f.t[1], u"write 01 01 01 FF 04 4C 01 30 30 0D"_s);
        TranscriptLink g;
        g.refuse = true;
        SincronizaEquipo(
            u"192.168.1.20"_s, 7, 0, {5, 2, 0, 0}, [] { return kNow; }, g, g);
        QCOMPARE(g.t, (QStringList{u"connect 192.168.1.20:10001"_s, u"log 0"_s, u"log 2"_s}));
        TranscriptLink h;
        SincronizaEquipo(
            u"192.168.1.20"_s, 7, 0, {5, 2, 0, 0}, [] { return kNow; }, h, h);
        QCOMPARE(h.t, (QStringList{u"connect 192.168.1.20:10001"_s, w(TimeFrame(7, 0, {5, 2, 0, 0}, kNow)),
                                   u"disconnect"_s, u"log 2"_s}));
    }

    // Zone 1 is written before "Hora local" in zone 2 makes EnviaHoraMulti throw; the connection
    // is still closed, giving connect, write, disconnect, and zone 3 is never reached.
    void zonesSentBeforeABadZoneStaySent() {
        SendContext c = tcpBoard();
        c.board.MultiNumero = 3;
        c.board.Zona[1].R = u"(UTC-06:00) Guadalajara"_s;
        c.board.Zona[2].R = u"Hora local"_s;
        TranscriptLink f;
        QVERIFY_THROWS_EXCEPTION(QuorvelError, EnviaHoraMulti(c, f, f));
        QCOMPARE(f.t.size(), 3);
        QCOMPARE(f.t.last(), u"disconnect"_s);
    }

    // Rate 0 compares DiaAutoSync with the day of the month, and rate 1 compares SemAutoSync with
    // the weekday counted from Sunday as 0. SyncDone blocks a second sync on the matching day and
    // is cleared on another day of a monthly plan; rate 2 neither syncs nor clears.
    void autoSyncDecision_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<bool>("clear");
        QTest::newRow("monthly, the day") << 0 << 5 << false << QDate(2025, 3, 5) << true << false;
        QTest::newRow("monthly, done already") << 0 << 5 << true << QDate(2025, 3, 5) << false << false;
        QTest::newRow("monthly, another day clears") << 0 << 5 << true << QDate(2025, 3, 6) << false << true;
        QTest::newRow("weekly, Sunday is 0") << 1 << 0 << false << QDate(2025, 3, 9) << true << false;
        QTest::newRow("weekly, Wednesday is 3") << 1 << 3 << false << QDate(2025, 3, 5) << true << false;
        QTest::newRow("weekly, other day") << 1 << 3 << false << QDate(2025, 3, 6) << false << false;
        QTest::newRow("other rate") << 2 << 5 << true << QDate(2025, 3, 6) << false << false;
    }
    void autoSyncDecision() {
        QFETCH(int, rate);
        QFETCH(int, wanted);
        QFETCH(bool, done);
        QFETCH(QDate, today);
        QFETCH(bool, sync);
        QFETCH(bool, clear);
        BoardConfig b;
        b.RateAutoSync = rate, b.DiaAutoSync = wanted, b.SemAutoSync = wanted, b.SyncDone = done;
        const AutoSyncPlan d = AutoSyncDecision(b, today);
        QCOMPARE(d.sync, sync);
        QCOMPARE(d.clearDone, clear);
    }

    // The reply is written up to its first zero byte and ended with CRLF; the fourth argument adds
    // the time stamp after a space. The third argument chooses between appending and overwriting,
    // and a directory given as the path raises a QuorvelError.
    void diggerFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"digger.txt"_s);
        const DateTimeValue now = DateTimeText::fromQDateTime(kNow);
        WriteDiggerReply(path, QByteArray("1234567\0", 8), true, false, now); // appending creates the file
        WriteDiggerReply(path, QByteArray("ABCDEFGH"), true, true, now);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("1234567\r\nABCDEFGH 05/03/2025 14:30:07\0\r\n", 40));
        f.close();
        WriteDiggerReply(path, QByteArray("X"), false, false, now); // overwrite
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("X\r\n"));
        QVERIFY_THROWS_EXCEPTION(QuorvelError, WriteDiggerReply(dir.path(), "X", true, false, now));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestSendOps)
#include "tst_sendops.moc"
