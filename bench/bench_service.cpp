// The unattended service under load: 100 boards, each sent a new value every second over MQTT
// for 60 s (bench_service [boards] [seconds]). The boards are frame sinks on their own loopback
// addresses (the frames are stamped as they arrive and decoded after the run). Prints the delay
// from publish to the frame at the board (p50, p99, max) beside the broker's floor (the same
// commands at a plain subscriber), the service's own share, how many values were replaced by
// newer ones before they went out, the service's CPU share and CPU time per value and its
// resident memory, and checks that every board shows its latest value.
#include "DemoBoards.h"
#include "FrameDecoder.h"
#include "FrameSink.h"
#include "service/MqttClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// B0000, B0001, ...: the board files and their topics.
QString boardName(int i) {
    return u"B%1"_s.arg(i, 4, 10, QChar(u'0'));
}

quint16 freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Runs the event loop until done or ms have passed. It never sleeps while there is work: the
// feeder's MQTT client is driven by this loop, and its QoS 1 window of unacknowledged messages is
// refilled only when the loop reads the broker's acknowledgements, so a sleep here would pace the
// feeder's bursts (a 5 ms sleep once made a thousand-message burst take 250 ms to leave).
void waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    QTimer tick; // wakes the loop to look at done() when nothing else does
    tick.start(1);
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// utime + stime in seconds, and the peak resident set in kB, of a process.
std::pair<double, long> usage(qint64 pid) {
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    double cpu = 0;
    if (stat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> f = stat.readAll().split(')').last().trimmed().split(' ');
        cpu = (f.value(11).toDouble() + f.value(12).toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    long hwm = 0;
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) hwm = line.mid(6).trimmed().split(' ').first().toLong();
    return {cpu, hwm};
}

double percentile(QList<double> v, double p) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v[qMin<qsizetype>(v.size() - 1, static_cast<qsizetype>(p * static_cast<double>(v.size())))];
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int boards = argc > 1 ? atoi(argv[1]) : 100;
    const int seconds = argc > 2 ? atoi(argv[2]) : 60;
    QTemporaryDir dir;
    QString error;
    const QList<SimBoardSpec> demo = SimHost::WriteDemo(dir.filePath(u"demo"_s), &error);
    QFile templ(dir.filePath(u"demo/Industrial.qvb"_s));
    if (demo.isEmpty() || !templ.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "demo: %s\n", qPrintable(error));
        return 1;
    }
    const QString industrial = QString::fromLatin1(templ.readAll());
    QString oldAddress;
    for (const SimBoardSpec& s : demo)
        if (s.name == "Industrial"_L1)
            oldAddress = u"ipa=%1\r\nippuerto=%2"_s.arg(s.address.toString()).arg(s.port);
    QDir(dir.path()).mkpath(u"boards"_s);
    FrameSink sink;
    for (int i = 0; i < boards; ++i) {
        // 250 boards a subnet of 127.0.0.0/8: every board its own address, however many.
        const QHostAddress address(u"127.0.%1.%2"_s.arg(31 + i / 250).arg(2 + i % 250));
        const quint16 boardPort = sink.Listen(i, address);
        if (!boardPort) {
            std::fprintf(stderr, "board %d: cannot listen on %s\n", i, qPrintable(address.toString()));
            return 1;
        }
        QString text = industrial;
        text.replace(oldAddress, u"ipa=%1\r\nippuerto=%2"_s.arg(address.toString()).arg(boardPort));
        QFile f(dir.filePath(u"boards/"_s + boardName(i) + u".qvb"_s));
        f.open(QIODevice::WriteOnly);
        f.write(text.toLatin1());
    }

    sink.Start();
    const quint16 port = freePort();
    QFile conf(dir.filePath(u"mosquitto.conf"_s));
    conf.open(QIODevice::WriteOnly);
    // As the sample configuration has it: small packets at once, and a burst delivered a
    // thousand unacknowledged at a time with room to queue the rest.
    conf.write(u"listener %1 127.0.0.1\n"
               u"allow_anonymous true\n"
               u"set_tcp_nodelay true\n"
               u"max_inflight_messages 1000\n"
               u"max_queued_messages 10000\n"_s.arg(port)
                   .toLatin1());
    conf.close();
    QProcess broker;
    broker.start(QStandardPaths::findExecutable(u"mosquitto"_s, {u"/usr/sbin"_s, u"/usr/bin"_s}),
                 {u"-c"_s, conf.fileName()});
    waitFor(
        [&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            return s.waitForConnected(100);
        },
        10000);
    QFile general(dir.filePath(u"boards/ConfigGeneral.qvb"_s));
    general.open(QIODevice::WriteOnly);
    general.write(
        u"[MQTT]\r\nHost=127.0.0.1\r\nPort=%1\r\nClientId=bench\r\nPrefix=plant\r\n"_s.arg(port).toLatin1());
    general.close();

    MqttConnection c;
    c.port = port;
    c.clientId = u"bench-feeder"_s;
    MqttClient feeder(c);
    QByteArray online;
    QHash<int, qint64> floorSent;
    QList<double> floor;
    QObject::connect(&feeder, &MqttClient::connected, &feeder, [&] {
        feeder.Subscribe(u"plant/service/bench/online"_s);
        feeder.Subscribe(u"floor/#"_s);
    });
    QObject::connect(
        &feeder, &MqttClient::message, &feeder, [&](const QString& t, const QByteArray& p, bool) {
            if (t.startsWith(u"floor/"_s)) {
                if (const int i = p.toInt(); floorSent.contains(i))
                    floor << static_cast<double>(QDateTime::currentMSecsSinceEpoch() - floorSent[i]);
                return;
            }
            online = p;
        });
    feeder.Start();
    waitFor([&] { return feeder.Connected(); }, 10000);
    // The broker's own floor: three bursts of one message a board, as the feeder sends the values,
    // to a plain subscriber (the feeder itself) on the same broker, publish to arrival.
    for (int burst = 0; burst < 3; ++burst) {
        for (int i = 0; i < boards; ++i) {
            const int n = burst * boards + i;
            floorSent[n] = QDateTime::currentMSecsSinceEpoch();
            feeder.Publish(u"floor/%1"_s.arg(boardName(i)), QByteArray::number(n));
        }
        waitFor([&] { return floor.size() >= (burst + 1) * boards; }, 5000);
    }
    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(QStringLiteral(QUORVEL_CLI), {u"serve"_s, u"--folder"_s, dir.filePath(u"boards"_s)});
    waitFor([&] { return online == "online"; }, 20000);
    if (online != "online") {
        std::fprintf(stderr, "the service did not come up\n");
        return 1;
    }
    const auto [cpuStart, hwmStart] = usage(service.processId());
    Q_UNUSED(hwmStart);
    // A plain subscriber of the same commands in a process of its own, stamping each arrival:
    // the frame's time less the arrival there is what the service itself adds to a value.
    QProcess watcher;
    watcher.start(QStandardPaths::findExecutable(u"mosquitto_sub"_s),
                  {u"-h"_s, u"127.0.0.1"_s, u"-p"_s, QString::number(port), u"-t"_s, u"plant/+/set/values"_s,
                   u"-F"_s, u"%U %t %p"_s, u"-q"_s, u"1"_s});
    watcher.waitForStarted();
    waitFor([] { return false; }, 500); // subscribed

    // Publish times by board and value.
    QHash<QString, QHash<int, qint64>> published;
    QElapsedTimer wall;
    wall.start();
    for (int round = 0; round < seconds; ++round) {
        const int value = 1000 + round;
        for (int i = 0; i < boards; ++i) {
            const QString name = boardName(i);
            published[name][value] = QDateTime::currentMSecsSinceEpoch();
            feeder.Publish(u"plant/%1/set/values"_s.arg(name),
                           u"{\"values\": {\"Piezas\": %1}}"_s.arg(value).toLatin1());
        }
        waitFor([&] { return wall.elapsed() >= (round + 1) * 1000; }, 2000);
    }
    waitFor([] { return false; }, 3000); // the last sends
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
    const auto [cpuEnd, hwm] = usage(service.processId());
    const qsizetype sent = static_cast<qsizetype>(boards) * seconds;

    // Arrivals at the plain subscriber, by board and value.
    watcher.terminate();
    watcher.waitForFinished(5000);
    QHash<QString, QHash<int, double>> arrived;
    for (const QByteArray& line : watcher.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 4) continue;
        const QString board = QString::fromLatin1(parts[1]).section(u'/', 1, 1);
        const int value = parts.last().chopped(2).toInt(); // ... "Piezas": 1003}}
        arrived[board][value] = parts[0].toDouble() * 1000.0;
    }
    // The broker's floor as the service meets it: publish to arrival at a plain subscriber in a
    // process of its own, for the same commands.
    QList<double> watcherFloor;
    for (auto b = arrived.cbegin(); b != arrived.cend(); ++b)
        for (auto v = b->cbegin(); v != b->cend(); ++v)
            if (published.value(b.key()).contains(v.key()))
                watcherFloor << v.value() - static_cast<double>(published[b.key()][v.key()]);
    QList<double> delays, added,
        addedSteady; // steady: past the first round, whose sends open the connections
    QHash<QString, int> latest;
    // The frames each board took, decoded now that the timing is over.
    for (const FrameSink::Arrival& a : sink.Stop()) {
        const QString board = boardName(a.board);
        QByteArray bytes = a.bytes;
        while (!bytes.isEmpty()) {
            const SimDecoder::Result r = SimDecoder::Decode(bytes, true);
            if (r.status == SimDecoder::Status::NeedMore || r.consumed <= 0) break;
            bytes.remove(0, r.consumed);
            const int value = r.fields[u"cells"_s].toString().left(4).trimmed().toInt();
            if (r.status != SimDecoder::Status::Complete || !published.value(board).contains(value)) continue;
            delays << static_cast<double>(a.atMs - published[board][value]);
            if (arrived.value(board).contains(value)) {
                added << static_cast<double>(a.atMs) - arrived[board][value];
                if (value > 1000) addedSteady << added.last();
            }
            latest[board] = value;
        }
    }
    int behind = 0;
    for (int i = 0; i < boards; ++i)
        if (latest.value(boardName(i)) != 1000 + seconds - 1) ++behind;
    service.terminate();
    service.waitForFinished(10000);
    broker.terminate();
    broker.waitForFinished(5000);

    std::printf(
        "boards %d, %d s, %lld values published, %lld frames at the boards (%lld replaced by newer ones)\n",
        boards, seconds, static_cast<long long>(sent), static_cast<long long>(delays.size()),
        static_cast<long long>(sent - delays.size()));
    std::printf("publish -> frame at the board: p50 %.0f ms, p99 %.0f ms, max %.0f ms\n",
                percentile(delays, 0.50), percentile(delays, 0.99), percentile(delays, 1.0));
    std::printf("the service's own share (arrival at a plain subscriber -> frame): p50 %.0f ms, p99 %.0f ms, "
                "max %.0f ms (%lld values)\n",
                percentile(added, 0.50), percentile(added, 0.99), percentile(added, 1.0),
                static_cast<long long>(added.size()));
    std::printf("  the same past the first round (connections open): p50 %.0f ms, p99 %.0f ms, max %.0f ms\n",
                percentile(addedSteady, 0.50), percentile(addedSteady, 0.99), percentile(addedSteady, 1.0));
    std::printf(
        "broker floor (publish -> a plain subscriber in a process of its own, the same commands): p50 %.0f "
        "ms, p99 %.0f ms, max %.0f ms\n",
        percentile(watcherFloor, 0.50), percentile(watcherFloor, 0.99), percentile(watcherFloor, 1.0));
    std::printf(
        "broker floor (publish -> the feeder itself, three bursts before the service starts): p50 %.0f ms, "
        "p99 %.0f ms (%lld of %d)\n",
        percentile(floor, 0.50), percentile(floor, 0.99), static_cast<long long>(floor.size()), 3 * boards);
    std::printf("service CPU %.1f %% of one core, %.2f ms per value; peak resident memory %.1f MB\n",
                100.0 * (cpuEnd - cpuStart) / elapsed,
                1000.0 * (cpuEnd - cpuStart) / static_cast<double>(sent), static_cast<double>(hwm) / 1024.0);
    std::printf("boards not showing their latest value: %d\n", behind);
    return behind == 0 ? 0 : 1;
}
