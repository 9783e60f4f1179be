// A board's session as the service runs it, with no view: its timers send what the files say.
#include "TestFiles.h"
#include "core/QuorvelError.h"
#include "core/board/BoardSession.h"
#include "core/board/ValuesFiles.h"
#include "core/config/BoardFile.h"
#include "core/link/TranscriptLink.h"
#include "core/protocol/SendOps.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Runs every send at once on a transcript, as a link that never refuses would.
class RecordingSender : public QObject, public SessionSender {
public:
    TranscriptLink link;
    QStringList kinds;
    bool Busy() const override { return false; }
    bool Run(const BoardConfig&, const QString& kind, SendJob job, Done done) override {
        kinds << kind;
        QByteArray reply;
        bool ok = true;
        try { // as the link's worker does: the error is the send's result
            reply = job(link, link);
        } catch (const QuorvelError& e) {
            link.t << u"failed: "_s + e.message();
            ok = false;
        }
        if (done) done(reply, ok);
        return true;
    }
};

QStringList writes(const QStringList& transcript) {
    QStringList w;
    for (const QString& line : transcript)
        if (line.startsWith(u"write "_s)) w << line;
    return w;
}
} // namespace

class TestBoardSession : public QObject {
    Q_OBJECT

private slots:
    // A goal/actual board of several sets with numeric fields: each reading tick reads the
    // numeric file before it sends the fields, so the board gets what the file says now.
    void goalTickReadsTheNumericFileFirst() {
        QTemporaryDir dir;
        BoardSession s;
        RecordingSender sender;
        s.Sender = &sender;
        BoardConfig& c = s.Config;
        c.BoardDir = dir.path() + u'/';
        c.Nombre = u"Linea.qvb"_s;
        c.Elem = elMetAct | elNum;
        c.Interfase = 1, c.ipa = u"127.0.0.1"_s, c.ippuerto = 10001, c.iptout = 1000;
        c.NumCampos = 2, c.NumRen = 2, c.NumCol = 1, c.NumIniAdr = 1;
        c.CDig[1] = u"4"_s, c.CDig[2] = u"3"_s;
        c.NumUsrFile = u"num.txt"_s, c.NumAutoRead = 0; // read by the tick, not by a timer of its own
        c.MAs = 2, c.MANumCampos = 6;                   // goal and actual of each of boards 1 to 3
        for (int k = 1; k <= 6; ++k)
            c.MADig[k] = u"4"_s;
        c.MAUsrFile = u"ma.txt"_s, c.MAAutoRead = 1, c.MATmrAutoRd = 60000;
        writeFile(dir.filePath(u"ma.txt"_s), "100\r\n80\r\n200\r\n150\r\n300\r\n290\r\n");
        writeFile(dir.filePath(u"num.txt"_s), "37\r\n5\r\n");

        s.StartMAReading(); // reads the goal file at once, then the tick comes
        QTRY_VERIFY_WITH_TIMEOUT(!sender.kinds.isEmpty(), 10000);
        QCOMPARE(sender.kinds, QStringList{u"metact-boards"_s});
        QCOMPARE(s.NumValores[1], u"37"_s);
        QCOMPARE(s.NumValores[2], u"5"_s);

        // The numeric frames are those of the file's values, as the reference builds them.
        SendOps::SendContext expected = s.OwnSnapshot();
        expected.in.numCells = {ValuesFiles::NumCellText(u"37"_s, 4), ValuesFiles::NumCellText(u"5"_s, 3)};
        TranscriptLink reference;
        SendOps::EnviaNumeros(expected, reference, reference);
        const QStringList sent = writes(sender.link.t), wanted = writes(reference.t);
        QVERIFY(!wanted.isEmpty());
        bool found = false;
        for (qsizetype i = 0; i + wanted.size() <= sent.size() && !found; ++i)
            found = sent.mid(i, wanted.size()) == wanted;
        QVERIFY2(found, qPrintable(u"sent:\n"_s + sender.link.t.join(u'\n') + u"\nwanted:\n"_s +
                                   wanted.join(u'\n')));

        // A newer file, a newer tick: the new values.
        writeFile(dir.filePath(u"num.txt"_s), "38\r\n6\r\n");
        sender.kinds.clear();
        s.tMATmrAutoRdTimer();
        QCOMPARE(sender.kinds.size(), 1);
        QCOMPARE(s.NumValores[1], u"38"_s);
    }

    // A rebuilt record without an element stops that element's timer.
    void timersFollowTheElements() {
        QTemporaryDir dir;
        BoardSession s;
        s.Config.BoardDir = dir.path() + u'/';
        s.Config.Elem = elMetAct | elNum | elReloj;
        s.Config.MAUsrFile = u"ma.txt"_s, s.Config.MAAutoRead = 1;
        s.Config.NumCampos = 1, s.Config.CDig[1] = u"4"_s, s.Config.NumUsrFile = u"num.txt"_s,
        s.Config.NumAutoRead = 1;
        s.Config.AutoSync = 1, s.Config.AutoSyncInterval = 3600000;
        writeFile(dir.filePath(u"num.txt"_s), "1\r\n");
        s.StartAll();
        QVERIFY(s.tMATmrAutoRd->isActive());
        QVERIFY(s.tNumTmrAutoRd->isActive());
        QVERIFY(s.tRelojTmrAutoSync->isActive());
        s.Config.Elem = elReloj;
        s.FollowElements();
        QVERIFY(!s.tMATmrAutoRd->isActive());
        QVERIFY(!s.tNumTmrAutoRd->isActive());
        QVERIFY(s.tRelojTmrAutoSync->isActive()); // still a clock
    }
};

QTEST_MAIN(TestBoardSession)
#include "tst_boardsession.moc"
