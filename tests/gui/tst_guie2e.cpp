// End to end through the main window: the demo's sample boards, opened in the program and each
// played by a virtual board on loopback, get every command of the tool bar. What each virtual
// board decodes must be, frame for frame and byte for byte, what the send operation writes
// (run against a recording link) for the window as it stood; only the clock frames, built at the moment they
// go out, may differ in their bytes, and then they must decode as clock frames of the same length.
#include "DemoBoards.h"
#include "Widgets.h"
#include "core/link/TranscriptLink.h"
#include "core/protocol/SendOps.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/MainWindow.h"
#include "gui/board/BoardWindow.h"
#include "gui/board/TimedMessage.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestGuiEndToEnd : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    SimRunner m_sim;
    QMap<QString, VirtualBoard*> m_boards;
    QStringList m_errors;

private slots:
    void initTestCase() {
        QString error;
        m_boards = StartDemoBoards(m_sim, m_dir.path(), u"127.0.11"_s, &error);
        QVERIFY2(!m_boards.isEmpty(), qPrintable(error));
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
        TimedMessage::SetHandlerForTests(
            [this](const QString&, int, int, const QString& text) { m_errors << text; });
    }

    void toolBarCommands_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("kind");
        QTest::newRow("clock") << u"Reloj"_s << u"actEnviaHora"_s << int(SendPlans::Kind::Time);
        QTest::newRow("zones") << u"Multiregion"_s << u"actEnviaHora"_s << int(SendPlans::Kind::TimeMulti);
        QTest::newRow("numbers") << u"Industrial"_s << u"actEnviaNum"_s << int(SendPlans::Kind::Numbers);
        QTest::newRow("texts") << u"Alfanumerico"_s << u"actEnviaTextos"_s << int(SendPlans::Kind::Texts);
        QTest::newRow("counters") << u"Contador"_s << u"actEnviaCntdr"_s << int(SendPlans::Kind::Counters);
        QTest::newRow("goal/actual") << u"MetaActual"_s << u"actEnviaMetAct"_s
                                     << int(SendPlans::Kind::MetActSet);
        QTest::newRow("alarms") << u"Alarmas"_s << u"actEnviaAlarmas"_s << int(SendPlans::Kind::Alarms);
        QTest::newRow("crono-timer") << u"Cronometro"_s << u"actEnviaCronoTimer"_s
                                     << int(SendPlans::Kind::Crono);
        QTest::newRow("semaphore (board window)")
            << u"Contador"_s << u"tbAma"_s << int(SendPlans::Kind::Semaphore);
    }

    void toolBarCommands() {
        QFETCH(QString, board);
        QFETCH(QString, action);
        QFETCH(int, kind);
        m_errors.clear();
        MainWindow w;
        w.SetProgramDir(m_dir.path());
        w.tAutoAbre->stop();
        w.show();
        w.OpenBoards({m_dir.filePath(board + u".qvb"_s)});
        BoardWindow* b = w.ActiveBoard();
        QVERIFY(b);

        // What an operator would type.
        for (int r = 1; r < Child<BoardGrid>(*b, "sgP")->rowCount(); ++r)
            for (int c = 1; c < Child<BoardGrid>(*b, "sgP")->columnCount(); ++c)
                Child<BoardGrid>(*b, "sgP")->setCellText(r, c, u"Linea %1-%2 Año"_s.arg(r).arg(c));
        int v = 7;
        for (const auto& [r, c] : b->NumValueCells())
            Child<BoardGrid>(*b, "sgN")->setCellText(r, c, QString::number(v++));
        for (QTextEdit* e : Row<QTextEdit>(*b, "reLedDsply", 4))
            if (e && e->isVisible()) e->setPlainText(u"Bienvenidos"_s);

        // The frames the operation writes, from a recording link that answers "OKOKOKOK".
        SendOps::SendContext c = b->Snapshot();
        c.in.light = 2;
        TranscriptLink rec;
        for (int i = 0; i < 20; ++i)
            rec.answers << QByteArray("OKOKOKOK");
        SendOps::RunCommand(SendPlans::Kind(kind), c, rec, rec);
        QList<QByteArray> expected;
        for (const QString& line : rec.t)
            if (line.startsWith(u"write "_s)) expected << QByteArray::fromHex(line.mid(6).toLatin1());
        QVERIFY(!expected.isEmpty());

        const qsizetype before = m_sim.journal().size();
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        if (auto* a = w.findChild<QAction*>(action)) {
            QVERIFY2(a->isVisible() && a->isEnabled(), qPrintable(action));
            a->trigger();
        } else {
            auto* button = b->findChild<QAbstractButton*>(action);
            QVERIFY2(button, qPrintable(action));
            button->click();
        }
        QVERIFY(done.wait(60000));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));

        QList<QJsonObject> got;
        QTRY_VERIFY_WITH_TIMEOUT((got = JournalOf(m_sim, board, before)).size() >= expected.size(), 5000);
        QCOMPARE(got.size(), expected.size());
        static const QStringList clockKinds = {u"time"_s, u"zone-time"_s, u"led-board-time"_s,
                                               u"led-board-clock"_s};
        for (qsizetype i = 0; i < got.size(); ++i) {
            const QString kindName = got[i][u"kind"_s].toString();
            QVERIFY2(kindName != u"unparsed"_s && kindName != u"closed-mid-frame"_s,
                     qPrintable(got[i][u"error"_s].toString()));
            const QString hex = got[i][u"hex"_s].toString();
            const QString want = QString::fromLatin1(expected[i].toHex(' ').toUpper());
            if (hex != want) {
                QVERIFY2(clockKinds.contains(kindName),
                         qPrintable(u"frame %1 (%2): %3 instead of %4"_s.arg(i).arg(kindName, hex, want)));
                QCOMPARE(hex.size(), want.size());
            }
        }
    }
};

QTEST_MAIN(TestGuiEndToEnd)
#include "tst_guie2e.moc"
