#include "LoopBoard.h"
#include "LoopPeer.h"
#include "core/QuorvelError.h"
#include "core/link/Fiber.h"
#include "core/link/LinkThread.h"
#include "core/link/SocketLinks.h"
#include "core/protocol/SendOps.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// What a job did, as its link's owner sees it.
struct Outcome {
    bool ended = false;
    QByteArray reply;
    QString error;
    QList<int> logs;
};

std::shared_ptr<Outcome> run(JobLink& link, SendJob job) {
    auto out = std::make_shared<Outcome>();
    QObject::connect(&link, &JobLink::log, &link, [out](int code) { out->logs << code; });
    link.Enqueue(std::move(job), [out](const QByteArray& reply, const QString& error) {
        out->ended = true;
        out->reply = reply;
        out->error = error;
    });
    return out;
}

// A board that never answers a connection: it listens with a backlog of none, and that backlog is
// filled by connections nobody accepts, so the next connection's handshake is never answered.
struct DeafBoard {
    int listener = -1;
    quint16 port = 0;
    std::vector<int> filling;

    DeafBoard() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::listen(listener, 0);
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            filling.push_back(fd);
        }
    }
    ~DeafBoard() {
        for (int fd : filling)
            ::close(fd);
        ::close(listener);
    }
};
} // namespace

class TestSocketLinks : public QObject {
    Q_OBJECT
private slots:
    // Each operation, against a board that behaves as in the row, does on a lane of the socket
    // links exactly what it does on a link thread of its own: the same bytes at the board, the
    // same connections, reply, failure and log lines.
    void sameAsALinkThread_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("board");
        QTest::newRow("time, answered after one refusal") << u"time"_s << u"no-then-ok"_s;
        QTest::newRow("time, the answer in two pieces") << u"time"_s << u"split-ok"_s;
        QTest::newRow("time, board closes instead of answering") << u"time"_s << u"closes"_s;
        QTest::newRow("time, board refuses the connection") << u"time"_s << u"refuses"_s;
        QTest::newRow("data request, answered") << u"digger"_s << u"answers"_s;
        QTest::newRow("data request, never answered") << u"digger"_s << u"silent"_s;
        QTest::newRow("data request, board without address") << u"digger"_s << u"no-address"_s;
    }
    void sameAsALinkThread() {
        QFETCH(QString, op);
        QFETCH(QString, board);
        auto behaviour = [board](int fd, LoopPeer& p) {
            if (board == u"no-then-ok") {
                p.readFor(fd, 200);
                LoopPeer::send(fd, "NONONONO");
                p.readFor(fd, 1600);
                LoopPeer::send(fd, "OKOKOKOK");
                p.readFor(fd, 300);
            } else if (board == u"split-ok") {
                p.readFor(fd, 100);
                LoopPeer::send(fd, "OKOK");
                QThread::msleep(100);
                LoopPeer::send(fd, "OKOK");
                p.readFor(fd, 300);
            } else if (board == u"closes") {
                p.readFor(fd, 100);
            } else if (board == u"answers") {
                p.readFor(fd, 100);
                LoopPeer::send(fd, "P0001234");
                p.readFor(fd, 300);
            } else if (board == u"silent") {
                p.readFor(fd, 4000);
            }
        };
        auto jobFor = [op, board](quint16 port) -> SendJob {
            SendOps::SendContext c = LoopBoardAt(port);
            if (board == u"no-address") c.board.ipa = u"0.0.0.0"_s;
            if (op == u"time")
                return [c](ILinkOps& l, ISendReport& r) {
                    SendOps::EnviaHora(c, l, r);
                    return QByteArray();
                };
            return [c](ILinkOps& l, ISendReport& r) { return SendOps::SolicitaDatos(c, l, r); };
        };
        auto peerPort = [&](std::unique_ptr<LoopPeer>& peer) -> quint16 {
            peer = std::make_unique<LoopPeer>(behaviour);
            if (board != u"refuses") return peer->port;
            const quint16 port = peer->port;
            peer.reset(); // nobody listens there any more
            return port;
        };

        std::unique_ptr<LoopPeer> threadPeer, lanePeer;
        LinkThread thread;
        SocketLinkPool pool(1);
        const auto onThread = run(thread, jobFor(peerPort(threadPeer)));
        const auto onLane = run(*pool.NewLane(), jobFor(peerPort(lanePeer)));
        QTRY_VERIFY_WITH_TIMEOUT(onThread->ended && onLane->ended, 20000);
        QCOMPARE(onLane->reply, onThread->reply);
        QCOMPARE(onLane->error, onThread->error);
        QCOMPARE(onLane->logs, onThread->logs);
        if (threadPeer) {
            QTRY_COMPARE(lanePeer->received(), threadPeer->received());
            QCOMPARE(lanePeer->connections(), threadPeer->connections());
        }
        // The rows are not vacuous: something went to the board, or its failure was logged.
        QVERIFY(!onLane->logs.isEmpty() || !lanePeer->received().isEmpty());
    }

    // One thread serves many boards: a board's pause, or a board that does not answer its
    // connection, holds that board's jobs only; another board's job starts and ends meanwhile.
    // A lane's own jobs still run one after the other, in order, each done once.
    void aWaitHoldsOnlyItsOwnBoard() {
        DeafBoard deaf;
        QTest::qWait(100); // the filling connections are in the backlog

        LoopPeer board([](int fd, LoopPeer& p) { p.readFor(fd, 2000); });
        SocketLinkPool pool(1);
        pool.SetConnectTimeoutMs(3000);
        JobLink* pausing = pool.NewLane();
        JobLink* deafLane = pool.NewLane();
        JobLink* quick = pool.NewLane();

        QStringList order;
        auto note = [&order](const QString& what) {
            return [&order, what](const QByteArray&, const QString& error) {
                order << (error.isEmpty() ? what : what + u": "_s + error);
            };
        };
        pausing->Enqueue(
            [](ILinkOps& l, ISendReport&) {
                l.Pause(1200);
                return QByteArray();
            },
            note(u"paused"_s));
        pausing->Enqueue([](ILinkOps&, ISendReport&) { return QByteArray(); }, note(u"after the pause"_s));
        deafLane->Enqueue(
            [port = deaf.port](ILinkOps& l, ISendReport&) {
                l.ConnectTcp(u"127.0.0.1"_s, port);
                return QByteArray();
            },
            note(u"deaf"_s));
        const QByteArray frame = "\x01\x02\x03 frame";
        quick->Enqueue(
            [port = board.port, frame](ILinkOps& l, ISendReport&) {
                l.ConnectTcp(u"127.0.0.1"_s, port);
                l.WriteTcp(frame);
                l.DisconnectTcp();
                return QByteArray("sent");
            },
            note(u"quick"_s));
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 4, 10000);
        QCOMPARE(order, (QStringList{u"quick"_s, u"paused"_s, u"after the pause"_s,
                                     u"deaf: Socket operation timed out"_s}));
        QTRY_COMPARE(board.received(), frame);
        QTest::qWait(50);
        QCOMPARE(order.size(), 4); // each done exactly once
    }

    // Many boards at once on one thread, each its own connection: every frame arrives whole.
    void manyBoardsAtOnce() {
        constexpr int kBoards = 200;
        LoopPeer boards([](int fd, LoopPeer& p) { p.readFor(fd, 2000); });
        SocketLinkPool pool(2);
        int done = 0;
        QByteArray expected;
        for (int i = 0; i < kBoards; ++i) {
            const QByteArray frame = QByteArray::number(i).rightJustified(5, '0') + ';';
            expected += frame;
            pool.NewLane()->Enqueue(
                [port = boards.port, frame](ILinkOps& l, ISendReport&) {
                    l.ConnectTcp(u"127.0.0.1"_s, port);
                    l.WriteTcp(frame);
                    l.DisconnectTcp();
                    return QByteArray();
                },
                [&done](const QByteArray&, const QString& error) {
                    QVERIFY2(error.isEmpty(), qPrintable(error));
                    ++done;
                });
        }
        QTRY_COMPARE_WITH_TIMEOUT(done, kBoards, 20000);
        QTRY_COMPARE(boards.connections(), kBoards);
        QByteArray got = boards.received();
        QList<QByteArray> frames = got.split(';');
        frames.removeLast();
        std::sort(frames.begin(), frames.end());
        QCOMPARE(frames.join(';') + ';', expected);
    }

    // Closing while a board pauses ends the pause at once; the job's done never runs, and nor
    // does a job still waiting behind it.
    void closingEndsAPauseAtOnce() {
        auto pool = std::make_unique<SocketLinkPool>(1);
        JobLink* lane = pool->NewLane();
        bool ranAfter = false, doneRan = false;
        lane->Enqueue(
            [](ILinkOps& l, ISendReport&) {
                l.Pause(30000);
                return QByteArray();
            },
            [&doneRan](const QByteArray&, const QString&) { doneRan = true; });
        lane->Enqueue(
            [&ranAfter](ILinkOps&, ISendReport&) {
                ranAfter = true;
                return QByteArray();
            },
            {});
        QTest::qWait(100);
        QElapsedTimer t;
        t.start();
        pool.reset();
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QTest::qWait(50);
        QVERIFY(!doneRan);
        QVERIFY(!ranAfter);
    }

    // A job may wait inside a catch block while other jobs throw and catch on the same thread:
    // each rethrows its own exception.
    void eachFiberKeepsItsOwnException() {
        SocketLinkPool pool(1);
        QStringList errors;
        for (int i = 0; i < 3; ++i)
            pool.NewLane()->Enqueue(
                [i](ILinkOps& l, ISendReport&) -> QByteArray {
                    try {
                        throw QuorvelError(u"board %1"_s.arg(i));
                    } catch (const QuorvelError&) {
                        l.Pause(100 + 50 * i); // the later ones throw and catch meanwhile
                        throw;
                    }
                },
                [&errors](const QByteArray&, const QString& error) { errors << error; });
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 3, 5000);
        QCOMPARE(errors, (QStringList{u"board 0"_s, u"board 1"_s, u"board 2"_s}));
    }
};

QTEST_MAIN(TestSocketLinks)
#include "tst_socketlinks.moc"
