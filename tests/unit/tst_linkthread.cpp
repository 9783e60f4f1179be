#include "LinkThread.h"
#include "LoopPeer.h"
#include "QuorvelError.h"
#include "SendOps.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
SendOps::TSendContext boardAt(quint16 port) {
    SendOps::TSendContext c;
    c.board.Interfase = 1;
    c.board.ipa = u"127.0.0.1"_s;
    c.board.ippuerto = port;
    c.board.ModoReloj = 1;
    c.board.RljAddr = 1;
    c.board.RljAlfa = true;
    c.in.clock = {8, 2, 3, -15};
    return c;
}
} // namespace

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
        TLinkThread link;
        QSignalSpy finished(&link, &TLinkThread::finished);
        QSignalSpy errors(&link, &TLinkThread::showError);
        QSignalSpy logs(&link, &TLinkThread::log);
        const auto c = boardAt(board.port);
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
        TLinkThread link;
        QSignalSpy finished(&link, &TLinkThread::finished);
        QSignalSpy logs(&link, &TLinkThread::log);
        const auto c = boardAt(port);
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
        TLinkThread link;
        QSignalSpy finished(&link, &TLinkThread::finished);
        link.Send([](ILinkOps&, ISendReport&) -> QByteArray { throw QuorvelError(u"'x' is not a valid integer value"_s); });
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(1).toString(), u"'x' is not a valid integer value"_s);
        QVERIFY(!link.Busy());
    }

    void closingDuringAPauseEndsTheJob() {
        std::atomic<bool> cancelled{false};
        {
            TLinkThread link;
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
