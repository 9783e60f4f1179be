#include "LoopPeer.h"
#include "core/QuorvelError.h"
#include "core/protocol/SendOps.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/SendRunner.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSendRunner : public QObject {
    Q_OBJECT
    QStringList m_errors;

private slots:
    void init() {
        m_errors.clear();
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
    }

    // Five fields to a board that refuses: five log lines beside the board file, the bar
    // reaches 5 and is reset, the cursor comes back, and nothing is shown.
    void numFieldsToAnOffBoard() {
        quint16 port;
        {
            LoopPeer gone([](int, LoopPeer&) {});
            port = gone.port;
        }
        QTemporaryDir dir;
        SendOps::SendContext c;
        c.board.Nombre = u"Planta2.qvb"_s;
        c.board.BoardDir = dir.path() + u'/';
        c.board.Interfase = 1, c.board.ipa = u"127.0.0.1"_s, c.board.ippuerto = port;
        c.board.NumCampos = 5, c.board.NumRen = 5, c.board.NumCol = 1, c.board.NumIniAdr = 1;
        for (int i = 1; i <= 5; ++i)
            c.board.CDig[i] = u"3"_s;

        LinkThread link;
        QProgressBar bar;
        QWidget window;
        SendRunner runner(link, &bar);
        int highest = 0;
        connect(&bar, &QProgressBar::valueChanged, this, [&](int v) { highest = qMax(highest, v); });
        QSignalSpy finished(&runner, &SendRunner::finished);
        QVERIFY(runner.Run(&window, c.board, [c](ILinkOps& l, ISendReport& r) {
            SendOps::EnviaNumCampos(c, l, r);
            return QByteArray();
        }));
        QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
        QVERIFY(!runner.Run(&window, c.board, [](ILinkOps&, ISendReport&) { return QByteArray(); })); // busy
        QVERIFY(finished.wait(30000));
        QCOMPARE(highest, 5);
        QCOMPARE(bar.value(), 0);
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(m_errors.isEmpty());
        QFile log(dir.filePath(u"Planta2.log"_s));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().count("error de conexion "), 5);
    }

    // A send that counts no progress of its own (three text lines, each a frame and a pause)
    // moves the bar with its steps: its range is the steps of a dry run, and it gets there.
    void textLinesMoveTheBar() {
        LoopPeer board([](int fd, LoopPeer& p) { p.readFor(fd, 10000); });
        SendOps::SendContext c;
        c.board.Nombre = u"Lineas.qvb"_s;
        QTemporaryDir dir;
        c.board.BoardDir = dir.path() + u'/';
        c.board.Interfase = 1, c.board.ipa = u"127.0.0.1"_s, c.board.ippuerto = board.port;
        c.board.Elem = elAlfa, c.board.NumLineas = 3, c.board.NumColumnas = 1, c.board.AnchoLinea = 20;
        c.board.AnchoCol[1] = 20;
        c.in.texts = {{u"uno"_s}, {u"dos"_s}, {u"tres"_s}};
        LinkThread link;
        QProgressBar bar;
        SendRunner runner(link, &bar);
        QList<int> seen;
        connect(&bar, &QProgressBar::valueChanged, this, [&](int v) { seen << v; });
        QSignalSpy finished(&runner, &SendRunner::finished);
        QVERIFY(runner.Run(nullptr, c.board, [c](ILinkOps& l, ISendReport& r) {
            SendOps::EnviaTextos(c, l, r);
            return QByteArray();
        }));
        QCOMPARE(bar.maximum(), 6); // three frames, three pauses
        QVERIFY(finished.wait(30000));
        seen.removeAll(0); // the bar at rest, before and after
        QCOMPARE(seen, (QList<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(bar.value(), 0); // back at rest
        // The peer hands over what it read once the connection has closed, on its own thread.
        QTRY_VERIFY_WITH_TIMEOUT(board.received().contains("uno") && board.received().contains("tres"),
                                 10000);
    }

    void errorsReachTheErrorDisplay() {
        LinkThread link;
        SendRunner runner(link, nullptr);
        QSignalSpy finished(&runner, &SendRunner::finished);
        BoardConfig board;
        bool doneCalled = false, doneOk = true;
        runner.Run(
            nullptr, board,
            [](ILinkOps&, ISendReport& r) -> QByteArray {
                r.ShowError(u"No pudo programar la hora, intenta de nuevo"_s);
                throw QuorvelError(u"'x' is not a valid integer value"_s);
            },
            Completion(&runner, [&](const QByteArray&, bool ok) { doneCalled = true, doneOk = ok; }));
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_errors, (QStringList{u"No pudo programar la hora, intenta de nuevo"_s,
                                        u"'x' is not a valid integer value"_s}));
        QVERIFY(doneCalled); // on every path, told that the job did not run to its end
        QVERIFY(!doneOk);
        QVERIFY(!link.Busy());
    }
};

QTEST_MAIN(TestSendRunner)
#include "tst_sendrunner.moc"
