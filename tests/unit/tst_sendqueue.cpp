// The service's per-board send queue on a real link worker: one send at a time, and a newer send
// of a kind takes the place of the one of that kind still waiting.
#include "core/QuorvelError.h"
#include "core/link/SendQueue.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestSendQueue : public QObject {
    Q_OBJECT
private slots:
    void newerOfAKindReplacesTheWaitingOne() {
        LinkThread link;
        SendQueue queue(&link);
        QStringList ran, ended;
        auto job = [&ran](const QString& name, int pauseMs) {
            return [&ran, name, pauseMs](ILinkOps& l, ISendReport&) {
                l.Pause(pauseMs);
                QMetaObject::invokeMethod(
                    qApp, [&ran, name] { ran << name; }, Qt::QueuedConnection);
                return name.toLatin1();
            };
        };
        connect(&queue, &SendQueue::ended, this,
                [&](const QString& kind, const QByteArray& reply, const QString& result) {
                    ended << kind + u':' + QString::fromLatin1(reply) + u':' + result;
                });
        BoardConfig board;
        board.Nombre = u"Linea"_s;
        QVERIFY(queue.Run(board, u"texts"_s, job(u"texts 1"_s, 300), {}));
        QVERIFY(queue.Run(board, u"numbers"_s, job(u"numbers 1"_s, 0), {}));
        QVERIFY(queue.Run(board, u"semaphore"_s, job(u"semaphore 1"_s, 0), {}));
        QVERIFY(queue.Run(board, u"numbers"_s, job(u"numbers 2"_s, 0), {}));
        QCOMPARE(queue.Length(),
                 3); // one running, two waiting: the second numbers took the first one's place
        QTRY_COMPARE(ended.size(), 3);
        QCOMPARE(ended, (QStringList{u"texts:texts 1:ok"_s, u"numbers:numbers 2:ok"_s,
                                     u"semaphore:semaphore 1:ok"_s}));
        QCOMPARE(queue.Length(), 0);
    }

    // What a send reported becomes its result; an error that ended it wins.
    void resultOfASend() {
        LinkThread link;
        SendQueue queue(&link);
        QStringList results;
        connect(&queue, &SendQueue::ended, this,
                [&](const QString&, const QByteArray&, const QString& r) { results << r; });
        QTemporaryDir dir;
        BoardConfig board;
        board.Nombre = u"Linea.qvb"_s;
        board.BoardDir = dir.path() + u'/';
        queue.Run(board, u"time"_s,
                  [](ILinkOps&, ISendReport& r) {
                      r.Log(0);
                      return QByteArray();
                  },
                  {});
        queue.Run(board, u"texts"_s,
                  [](ILinkOps&, ISendReport&) -> QByteArray { throw QuorvelError(u"Unable to write"_s); },
                  {});
        QTRY_COMPARE(results.size(), 2);
        QCOMPARE(results, (QStringList{u"error de conexion"_s, u"Unable to write"_s}));
        QVERIFY(
            !QDir(dir.path()).entryList(QDir::Files).isEmpty()); // the connection error is in the board's log
    }
};

QTEST_GUILESS_MAIN(TestSendQueue)
#include "tst_sendqueue.moc"
