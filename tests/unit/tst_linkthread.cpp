#include "LoopBoard.h"
#include "LoopPeer.h"
#include "PtyPair.h"
#include "core/QuorvelError.h"
#include "core/link/DeviceLink.h"
#include "core/link/LinkThread.h"
#include "core/net/NetworkModule.h"
#include "core/protocol/Frames.h"
#include "core/protocol/SendOps.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QtTest>
#include <csignal>

using namespace Qt::StringLiterals;

class TestLinkThread : public QObject {
    Q_OBJECT
private slots:
    // The real link on its worker answers "NONONONO" once, then "OKOKOKOK": the frame goes out
    // twice, and the GUI thread keeps running its events all along.
    void timeWithRepeatOverTheWorker() {
        LoopPeer board([](int fd, LoopPeer& p) {
            p.readFor(fd, 200);
            LoopPeer::send(fd, "NONONONO");
            p.readFor(fd, 1600);
            LoopPeer::send(fd, "OKOKOKOK");
            p.readFor(fd, 500);
        });
        LinkThread link;
        QSignalSpy finished(&link, &LinkThread::finished);
        QSignalSpy errors(&link, &LinkThread::showError);
        QSignalSpy logs(&link, &LinkThread::log);
        const auto c = LoopBoardAt(board.port);
        QVERIFY(link.Send([c](ILinkOps& l, ISendReport& r) {
            SendOps::EnviaHora(c, l, r);
            return QByteArray();
        }));
        QVERIFY(link.Busy());
        // A second send while the first runs is refused without doing anything.
        bool secondRan = false;
        QVERIFY(!link.Send([&](ILinkOps&, ISendReport&) {
            secondRan = true;
            return QByteArray();
        }));
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(50);
        QVERIFY(finished.wait(15000));
        QVERIFY(!link.Busy());
        QVERIFY(ticks > 0); // the GUI thread was free while the board took its time
        QVERIFY(!secondRan);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(logs.count(), 0);
        QCOMPARE(board.received().size(), 2 * 24);
        QCOMPARE(board.connections(), 1);
    }

    void refusedBoardIsLoggedNotShown() {
        quint16 port;
        {
            LoopPeer gone([](int, LoopPeer&) {});
            port = gone.port;
        }
        LinkThread link;
        QSignalSpy finished(&link, &LinkThread::finished);
        QSignalSpy logs(&link, &LinkThread::log);
        const auto c = LoopBoardAt(port);
        link.Send([c](ILinkOps& l, ISendReport& r) {
            SendOps::EnviaHora(c, l, r);
            return QByteArray();
        });
        QVERIFY(finished.wait(10000));
        QCOMPARE(logs.count(), 1);
        QCOMPARE(logs.first().first().toInt(), 0);
        QCOMPARE(finished.first().at(1).toString(), QString());
    }

    void errorsOutsideTheLinkEndTheJob() {
        LinkThread link;
        QSignalSpy finished(&link, &LinkThread::finished);
        link.Send([](ILinkOps&, ISendReport&) -> QByteArray {
            throw QuorvelError(u"'x' is not a valid integer value"_s);
        });
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(1).toString(), u"'x' is not a valid integer value"_s);
        QVERIFY(!link.Busy());
    }

    // A serial write that fails (the adapter of COM1 unplugged after the port opened) ends its
    // job with the port closed: the next send, to COM2, reaches COM2's device and no other.
    void failedSerialWriteLeavesNoPortOpen() {
        if (!PtyPair::available()) QSKIP("socat is not installed");
        PtyPair first, second;
        QVERIFY(first.start());
        QVERIFY(second.start());
        QSerialPort board(second.b);
        QVERIFY(board.open(QIODevice::ReadOnly));
        // The program's end of the second line stays a line while the port closes and reopens.
        QFile keep(second.a);
        QVERIFY(keep.open(QIODevice::ReadWrite | QIODevice::Unbuffered));

        LinkThread link;
        QStringList devices = DeviceLink::DefaultSerialDevices();
        devices[0] = first.a, devices[1] = second.a;
        link.SetSerialDevices(devices);
        QSignalSpy finished(&link, &LinkThread::finished);
        const qint64 socat = first.pid();
        QVERIFY(link.Send([socat](ILinkOps& l, ISendReport&) {
            l.SetSerialPort(1);
            l.SetSerialBaud(2);
            if (!l.OpenSerial()) throw QuorvelError(u"COM1 did not open"_s);
            ::kill(pid_t(socat), SIGKILL);
            QThread::msleep(300);
            l.WriteSerial(QByteArray(4096, 'x'));
            return QByteArray();
        }));
        QVERIFY(finished.wait(15000));
        // The write failed, and the message is about the write and the port it was on, not the
        // harmless failure to set the modem lines of a pty when it opened.
        const QString failure = finished.first().at(1).toString();
        QVERIFY(!failure.isEmpty());
        QVERIFY2(failure.contains(first.a), qPrintable(failure));
        QVERIFY2(!failure.contains(u"ioctl"_s), qPrintable(failure));

        SendOps::SendContext c = LoopBoardAt(0);
        c.board.Interfase = 0, c.board.puerto = 1, c.board.bps = 2;
        const QDateTime at(QDate(2025, 3, 5), QTime(14, 30, 7));
        c.clock = [at] { return at; };
        QVERIFY(link.Send([c](ILinkOps& l, ISendReport& r) {
            SendOps::EnviaHora(c, l, r);
            return QByteArray();
        }));
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.last().at(1).toString(), QString());
        const QByteArray expected = Frames::TimeFrame(c.board.RljAddr, c.board.ModoReloj, c.in.clock, at);
        QByteArray got;
        QTRY_VERIFY((got += board.readAll()).size() >= expected.size());
        QCOMPARE(got, expected);
    }

    // Jobs that meet on the main link (a mailbox read, a command relay, the daily
    // synchronisation) run one after the other; each one's continuation runs once, with its own
    // result, and none is dropped.
    void queuedJobsRunInOrder() {
        LinkThread link;
        QStringList ran, done;
        auto job = [&ran](const QString& name, int ms, bool fail) {
            return [&ran, name, ms, fail](ILinkOps& l, ISendReport&) -> QByteArray {
                l.Pause(ms);
                ran << name; // the jobs never overlap, so one list will do
                if (fail) throw QuorvelError(name + u" failed"_s);
                return name.toUtf8();
            };
        };
        auto record = [&done](const QString& name) {
            return [&done, name](const QByteArray& reply, const QString& error) {
                done << name + u":"_s + QString::fromUtf8(reply) + u":"_s + error;
            };
        };
        link.Enqueue(job(u"mailbox"_s, 300, false), record(u"mailbox"_s));
        QVERIFY(link.Busy());
        link.Enqueue(job(u"relay"_s, 10, true), record(u"relay"_s));
        link.Enqueue(job(u"sync"_s, 10, false), record(u"sync"_s));
        QCOMPARE(link.Queued(), 2);
        QVERIFY(!link.Send(job(u"refused"_s, 0, false))); // a plain send is still refused while busy
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 3, 10000);
        QCOMPARE(ran, (QStringList{u"mailbox"_s, u"relay"_s, u"sync"_s}));
        QCOMPARE(done, (QStringList{u"mailbox:mailbox:"_s, u"relay::relay failed"_s, u"sync:sync:"_s}));
        QVERIFY(!link.Busy());
        QTest::qWait(50);
        QCOMPARE(done.size(), 3); // exactly once each
    }

    // A continuation never outlives the object it serves, on the links and on the network module
    // alike, and the queue goes on with the next job.
    void continuationsEndWithTheirContext() {
        LinkThread link;
        auto context = std::make_unique<QObject>();
        bool typedRan = false, nextRan = false;
        link.Enqueue<int>(
            context.get(),
            [](ILinkOps& l, ISendReport&) {
                l.Pause(200);
                return 7;
            },
            [&typedRan](const int&, const QString&) { typedRan = true; });
        link.Enqueue([](ILinkOps&, ISendReport&) { return QByteArray("next"); },
                     [&nextRan](const QByteArray&, const QString&) { nextRan = true; });
        context.reset(); // the window closed while its job runs
        QTRY_VERIFY_WITH_TIMEOUT(nextRan, 5000);
        QVERIFY(!typedRan);

        NetworkModule net;
        net.Settings.port = 9; // nothing answers on loopback
        auto panel = std::make_unique<QObject>();
        bool panelRan = false;
        QSignalSpy ended(&net, &NetworkModule::setIpFinished);
        net.QueueSetDeviceIp(panel.get(), u"127.0.0.1"_s, QByteArray("\x7f\0\0\x02", 4),
                             [&panelRan](bool, const QString&) { panelRan = true; });
        panel.reset();
        QVERIFY(ended.wait(10000));
        QVERIFY(!panelRan);
        QVERIFY(!net.Busy());
    }

    void closingDuringAPauseEndsTheJob() {
        std::atomic<bool> cancelled{false};
        {
            LinkThread link;
            link.Send([&](ILinkOps& l, ISendReport&) {
                try {
                    l.Pause(600000);
                } catch (const SendCancelled&) {
                    cancelled = true;
                    throw;
                }
                return QByteArray();
            });
            QTest::qWait(100);
        } // the destructor wakes the pause instead of waiting ten minutes
        QVERIFY(cancelled);
    }
};

QTEST_GUILESS_MAIN(TestLinkThread)
#include "tst_linkthread.moc"
