// Fault soak: many sends of mixed kinds, through one link worker, against virtual boards that
// behave, refuse connections, stay silent, say "NONONONO" first, answer short, answer late or
// drop the connection mid-frame. Reports per board how the sends ended and where each failure
// went (board log code, message to the operator, or the job's error), the longest send against
// its time-out bound, the longest stall of the GUI thread's event loop, and resident memory.
//
//   build/bench/bench_faultsoak [SENDS] [--in-process]     (default 1000)
//
// The virtual boards run in a varadex-sim process of their own, as real boards would, so that
// the figures of this process are the program's alone; --in-process runs them on a thread here.
#include "SimRunner.h"
#include "core/link/LinkThread.h"
#include "core/protocol/SendOps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

double residentMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Fault {
    const char* name;
    std::function<void(SimBoardSpec&)> apply;
};

struct Tally {
    int sends = 0, clean = 0, logged = 0, shown = 0, failed = 0;
    qint64 longestMs = 0;
    std::map<int, int> codes;
    std::map<QString, int> messages;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;

    const std::vector<Fault> faults = {
        {"behaves", [](SimBoardSpec&) {}},
        {"refuses", [](SimBoardSpec& s) { s.refuse = true; }},
        {"silent", [](SimBoardSpec& s) { s.silent = true; }},
        {"NONONONO 13 times", [](SimBoardSpec& s) { s.nonono = 13; }},
        {"answers 6 bytes", [](SimBoardSpec& s) { s.answer6 = true; }},
        {"answers 1 s late", [](SimBoardSpec& s) { s.lateMs = 1000; }},
        {"drops mid-frame", [](SimBoardSpec& s) { s.closeAfterBytes = 5; }},
    };
#ifdef VARADEX_SIM
    const bool inProcess = app.arguments().contains(QStringLiteral("--in-process"));
#else
    const bool inProcess = true; // built without the virtual boards' program
#endif
    SimRunner sim;
    QJsonArray specs;
    for (size_t i = 0; i < faults.size(); ++i) {
        SimBoardSpec s;
        s.name = QString::fromLatin1(faults[i].name);
        s.address = QHostAddress(QStringLiteral("127.0.8.%1").arg(i + 2));
        s.port = 10001;
        s.udpPort = 0;
        faults[i].apply(s);
        specs << s.toJson();
        if (inProcess && !sim.add(s)) {
            std::fprintf(stderr, "%s\n", qPrintable(sim.error));
            return 1;
        }
    }
    QTemporaryDir dir;
    QProcess boards;
    if (!inProcess) {
        const QString config = dir.filePath(QStringLiteral("boards.json"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(
                QJsonDocument(QJsonObject{{QStringLiteral("udpPort"), 0}, {QStringLiteral("boards"), specs}})
                    .toJson()) < 0)
            return 1;
        f.close();
        boards.setStandardOutputFile(QProcess::nullDevice()); // its table of the boards
        boards.setReadChannel(QProcess::StandardError);
#ifdef VARADEX_SIM
        boards.start(QStringLiteral(VARADEX_SIM),
                     {QStringLiteral("--config"), config, QStringLiteral("--headless")});
#endif
        if (!boards.waitForStarted() || !boards.waitForReadyRead(10000)) {
            std::fprintf(stderr, "varadex-sim did not start\n");
            return 1;
        }
        while (boards.canReadLine() || boards.waitForReadyRead(2000))
            if (boards.readLine().contains("running")) break;
    }

    // The kinds that meet every fault: clocks with and without the time answer, numeric fields,
    // the two digger requests and the semaphore.
    using SendPlans::Kind;
    struct Send {
        const char* name;
        Kind kind;
        bool alfa;
    };
    const std::vector<Send> kinds = {
        {"time (answered)", Kind::Time, true},      {"time", Kind::Time, false},
        {"numbers", Kind::Numbers, false},          {"digger data", Kind::DiggerData, false},
        {"digger count", Kind::DiggerCount, false}, {"semaphore", Kind::Semaphore, false},
    };

    LinkThread link;
    std::vector<Tally> tally(faults.size());
    int sent = 0;
    int reportsBefore = 0;
    size_t current = 0;
    QElapsedTimer sendTime, sinceTick, all;
    qint64 longestStall = 0;
    double rssAt100 = 0;
    const double rssStart = residentMb();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    int stallAt = -1, stallsOver20 = 0; // the send during which the longest stall came; how many passed 20 ms
    QObject::connect(&ticker, &QTimer::timeout, &app, [&] {
        const qint64 gap = sinceTick.restart();
        stallsOver20 += gap > 20 ? 1 : 0;
        if (gap > longestStall) {
            longestStall = gap;
            stallAt = sent;
        }
    });
    QObject::connect(&link, &LinkThread::log, &app, [&](int code) {
        ++tally[current].logged;
        ++tally[current].codes[code];
    });
    QObject::connect(&link, &LinkThread::showError, &app, [&](const QString& m) {
        ++tally[current].shown;
        ++tally[current].messages[m];
    });

    std::function<void()> next;
    QObject::connect(&link, &LinkThread::finished, &app, [&](const QByteArray&, const QString& error) {
        Tally& t = tally[current];
        t.longestMs = qMax(t.longestMs, sendTime.elapsed());
        if (error.isEmpty() && t.logged + t.shown + t.failed == reportsBefore) ++t.clean;
        if (!error.isEmpty()) {
            ++t.failed;
            ++t.messages[error];
        }
        if (++sent == 100) rssAt100 = residentMb();
        if (sent == total) {
            std::printf("Fault soak: %d sends of %zu kinds to %zu virtual boards (%s), %.1f s\n\n", total,
                        kinds.size(), faults.size(),
                        inProcess ? "on a thread of this process" : "in a varadex-sim process",
                        all.elapsed() / 1000.0);
            std::printf("| board | sends | ended clean | board-log codes | messages shown | job errors | "
                        "longest send |\n");
            std::printf("|---|---|---|---|---|---|---|\n");
            for (size_t i = 0; i < faults.size(); ++i) {
                const Tally& x = tally[i];
                QStringList codes;
                for (const auto& [c, n] : x.codes)
                    codes << QStringLiteral("%1 x%2").arg(c).arg(n);
                std::printf("| %s | %d | %d | %s | %d | %d | %.1f s |\n", faults[i].name, x.sends, x.clean,
                            codes.isEmpty() ? "none" : qPrintable(codes.join(u", ")), x.shown, x.failed,
                            x.longestMs / 1000.0);
            }
            std::printf("\nMessages:\n");
            for (size_t i = 0; i < faults.size(); ++i)
                for (const auto& [m, n] : tally[i].messages)
                    std::printf("  %s: \"%s\" x%d\n", faults[i].name, qPrintable(m), n);
            std::printf(
                "\nlongest GUI event-loop stall: %lld ms during send %d (goal: under 20 ms); stalls over "
                "20 ms: %d\n",
                static_cast<long long>(longestStall), stallAt + 1, stallsOver20);
            std::printf("resident memory: %.1f MB at start, %.1f MB after 100 sends, %.1f MB after %d\n",
                        rssStart, rssAt100, residentMb(), total);
            if (boards.state() != QProcess::NotRunning) {
                boards.kill();
                boards.waitForFinished();
            }
            app.quit();
            return;
        }
        next();
    });

    next = [&] {
        // Boards and kinds walk at different strides so every pair meets.
        current = size_t(sent) % faults.size();
        const Send& k = kinds[size_t(sent / int(faults.size())) % kinds.size()];
        SendOps::SendContext c;
        c.board.Interfase = 1;
        c.board.ipa = QStringLiteral("127.0.8.%1").arg(current + 2);
        c.board.ippuerto = 10001;
        c.board.RljAlfa = k.alfa;
        c.board.NumCampos = 2;
        c.board.CDig[1] = QStringLiteral("4");
        c.board.CDig[2] = QStringLiteral("4");
        c.in.numCells = {QString::number(sent % 10000), QStringLiteral("42")};
        c.in.light = sent % 3;
        ++tally[current].sends;
        reportsBefore = tally[current].logged + tally[current].shown + tally[current].failed;
        sendTime.start();
        link.Send(
            [c, kind = k.kind](ILinkOps& l, ISendReport& r) { return SendOps::RunCommand(kind, c, l, r); });
    };

    all.start();
    sinceTick.start();
    ticker.start(1);
    QTimer::singleShot(0, &app, next);
    return QCoreApplication::exec();
}
