// Protocol timing against the demo's virtual boards over loopback: for each operation with
// mandated pauses, the measured duration over the sum of those pauses (goal at most 1.01), the
// gaps between consecutive frames as the virtual board received them compared with the pause
// the operation must leave there (goal within 20 ms), and the longest stall of the event loop of
// the thread that hands the sends over, as the GUI thread does (goal under 20 ms).
#include "DemoBoards.h"
#include "core/config/BoardFile.h"
#include "core/link/LinkThread.h"
#include "core/link/TranscriptLink.h"
#include "core/protocol/SendOps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// One measured operation: the board file to load, the kind of send, and an optional function that
// fills in the send's inputs.
struct Case {
    const char* title;
    QString board;
    SendPlans::Kind kind;
    std::function<void(SendPlans::SendInputs&)> inputs;
};

// The pause the operation leaves before each frame (0 before the first), from its transcript.
QList<int> plannedGaps(const SendOps::SendContext& c, SendPlans::Kind kind, int* totalPause) {
    // The command runs against a TranscriptLink with 40 "OKOKOKOK" answers queued, so the
    // operation can proceed past up to 40 reads of the board's answer.
    TranscriptLink rec;
    for (int i = 0; i < 40; ++i)
        rec.answers << QByteArray("OKOKOKOK");
    SendOps::RunCommand(kind, c, rec, rec);
    QList<int> gaps;
    int pending = 0;
    *totalPause = 0;
    // "pause N" lines add up into pending and the total. Each "write" line records what has built
    // up since the previous write. For example, write, pause 2000, write, pause 500, pause 500,
    // write gives gaps {0, 2000, 1000} and a total of 3000. Pauses before the first write count in
    // the total but not in any gap.
    for (const QString& line : std::as_const(rec.t)) {
        if (line.startsWith(u"pause "_s)) {
            pending += line.mid(6).toInt();
            *totalPause += line.mid(6).toInt();
        } else if (line.startsWith(u"write "_s)) {
            gaps << (gaps.isEmpty() ? 0 : pending);
            pending = 0;
        }
    }
    return gaps;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SimRunner sim;
    QString error;
    // The demo boards listen on 127.0.13 addresses; an empty list means they could not be started,
    // and error says why.
    const auto boards = StartDemoBoards(sim, dir.path(), u"127.0.13"_s, &error);
    if (boards.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QList<Case> cases = {
        {"EnviaTextos, 3 lines", u"Alfanumerico"_s, SendPlans::Kind::Texts,
         [](SendPlans::SendInputs& in) {
             for (int r = 0; r < 3; ++r)
                 in.texts << QStringList{QString(), u"Linea %1"_s.arg(r + 1)};
         }},
        {"Meta-Actual, one set (clock, 5500 ms, set)", u"MetaActual"_s, SendPlans::Kind::MetActSet, {}},
        {"LED display board with its clock", u"LedDisplay"_s, SendPlans::Kind::LedBoard,
         [](SendPlans::SendInputs& in) {
             in.withClock = true, in.ledLines << Frames::LedText{u"Bienvenidos"_s, 8};
         }},
        {"LED display board, text only", u"LedDisplay"_s, SendPlans::Kind::LedBoard,
         [](SendPlans::SendInputs& in) {
             in.ledLines << Frames::LedText{u"Bienvenidos"_s, 8};
         }},
        {"Brightness of an LED row", u"LedDisplay"_s, SendPlans::Kind::Brightness,
         [](SendPlans::SendInputs& in) { in.level = 3; }},
        {"Counters", u"Contador"_s, SendPlans::Kind::Counters, {}},
    };

    LinkThread link;
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &app,
                     [&] { longestStall = qMax(longestStall, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(1);

    std::printf("%-44s %6s %8s %9s %7s %13s %9s\n", "operation", "frames", "pauses", "measured", "ratio",
                "worst gap dev", "stall");
    for (const Case& k : cases) {
        SendOps::SendContext c;
        c.board.BoardDir = dir.path() + u'/';
        // The board's settings come from its file in the temporary directory, so the planned
        // transcript and the real send use the same context.
        ReadBoardFile(c.board, k.board, 0);
        c.in.now = QDateTime::currentDateTime();
        if (k.inputs) k.inputs(c.in);
        int totalPause = 0;
        const QList<int> planned = plannedGaps(c, k.kind, &totalPause);

        // Journal entries from before this case are skipped, so only this send's frames are
        // compared.
        const qsizetype before = sim.journal().size();
        // The stall is reset per case, so each row covers its own send plus the 200 ms wait after
        // it.
        longestStall = 0;
        QEventLoop wait;
        QElapsedTimer total;
        QString failure;
        // The connection exists only for this case and is removed after it, so each finished
        // signal quits only its own wait loop.
        auto conn =
            QObject::connect(&link, &LinkThread::finished, &app, [&](const QByteArray&, const QString& e) {
                failure = e;
                wait.quit();
            });
        total.start();
        const SendPlans::Kind kind = k.kind;
        // c and kind are captured by value, because the lambda runs on the link's worker.
        link.Send([c, kind](ILinkOps& l, ISendReport& r) { return SendOps::RunCommand(kind, c, l, r); });
        wait.exec();
        const qint64 measured = total.elapsed();
        QObject::disconnect(conn);
        QTest::qWait(200); // the journal's last lines
        const QList<QJsonObject> got = JournalOf(sim, k.board, before);
        QList<QDateTime> at;
        for (const QJsonObject& e : got)
            if (e[u"via"_s].toString() == u"tcp"_s)
                at << QDateTime::fromString(e[u"t"_s].toString(), Qt::ISODateWithMs);
        qint64 worst = 0;
        // Gap i between received frames is compared with planned[i], for as many frames as both
        // lists have; the first frame has no gap. For example, a planned 2000 ms against frames
        // 2013 ms apart gives a deviation of 13 ms.
        for (qsizetype i = 1; i < qMin(at.size(), planned.size()); ++i)
            worst = qMax(worst, qAbs(at[i - 1].msecsTo(at[i]) - planned[i]));
        // The ratio is the measured time over the summed pauses, for example 5530 / 5500 = 1.0055.
        // An operation with no pauses shows "-" instead of dividing by zero.
        const QString ratio = totalPause ? QString::number(double(measured) / totalPause, 'f', 4) : u"-"_s;
        // The frames column shows received over planned, so a short count shows frames the board
        // never got.
        std::printf("%-44s %3lld/%-2lld %6d ms %6lld ms %7s %10lld ms %6lld ms%s%s\n", k.title,
                    static_cast<long long>(at.size()), static_cast<long long>(planned.size()), totalPause,
                    static_cast<long long>(measured), qPrintable(ratio), static_cast<long long>(worst),
                    static_cast<long long>(longestStall),
                    failure.isEmpty() ? "" : "  error: ", qPrintable(failure));
    }
    return 0;
}
