// The window's commands against virtual boards: what the boards receive, the log lines, the
// progress bar, the enabling, the Busy exclusion, the messages; and the user data files, the
// LED editor and the automatic readings.
#include "FreePort.h"
#include "Prompts.h"
#include "SimRunner.h"
#include "TestFiles.h"
#include "Widgets.h"
#include "core/Clock.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/MainWindow.h"
#include "gui/board/BoardWindow.h"
#include "gui/board/TimedMessage.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QList<QJsonObject> ofKind(const QList<QJsonObject>& journal, const QString& kind) {
    QList<QJsonObject> out;
    for (const QJsonObject& e : journal)
        if (e[u"kind"_s].toString() == kind) out << e;
    return out;
}
} // namespace

class TestBoardSends : public QObject {
    Q_OBJECT
    QStringList m_errors;
    QStringList m_timed;
    QTemporaryDir m_dir;
    std::unique_ptr<SimRunner> m_sim;
    VirtualBoard* m_board = nullptr;

    QString board(const char* name, const QByteArray& sections) {
        const QString path = m_dir.filePath(QString::fromLatin1(name) + u".qvb"_s);
        writeFile(path, sections + "\r\n[COMM]\r\nInterfase=1\r\nipa=127.0.0.30\r\nippuerto=" +
                            QByteArray::number(m_board->spec().port) + "\r\n");
        return path;
    }

private slots:
    void cleanup() { Clock::SetForTests({}); } // the system clock for the next test
    void initTestCase() {
        m_sim = std::make_unique<SimRunner>();
        SimBoardSpec s;
        s.name = u"Tablero"_s;
        s.address = QHostAddress(u"127.0.0.30"_s);
        s.port = 0;
        s.udpPort = FreePort();
        s.diggerData = "1234567";
        s.diggerCount = "00000042";
        m_board = m_sim->add(s);
        QVERIFY(m_board);
    }
    void init() {
        m_errors.clear();
        m_timed.clear();
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
        TimedMessage::SetHandlerForTests([this](const QString& t, int kind, int ms, const QString& text) {
            m_timed << u"%1|%2|%3|%4"_s.arg(t).arg(kind).arg(ms).arg(text);
        });
    }

    void textsReachTheBoard() {
        const auto before = m_sim->journal().size();
        MainWindow w;
        w.show();
        w.OpenBoards({board(
            "Textos", "[VARADEX]\r\nElem=1\r\n[ALFA]\r\nNumLineas=2\r\nNumColumnas=1\r\nAnchoCol1=20\r\n")});
        BoardWindow* b = w.ActiveBoard();
        Child<BoardGrid>(*b, "sgP")->setCellText(1, 1, u"Turno A"_s);
        Child<BoardGrid>(*b, "sgP")->setCellText(2, 1, u"Año nuevo"_s);
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        w.actEnviaTextos->trigger();
        QVERIFY(!w.actEnviaTextos->isEnabled()); // disabled while it runs
        // A second command meanwhile finds the link busy and sends nothing.
        w.actEnviaAlarmas->trigger();
        b->EnviaSemaforo(1);
        QVERIFY(done.wait(15000));
        QVERIFY(w.actEnviaTextos->isEnabled());
        QCOMPARE(Child<QProgressBar>(w, "pbEnviaTextos")->value(), 0);
        const QList<QJsonObject> j = m_sim->journal().mid(before);
        const QList<QJsonObject> lines = ofKind(j, u"text-line"_s);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1][u"fields"_s][u"text"_s].toString(), u"Año nuevo"_s);
        QVERIFY(ofKind(j, u"semaphore"_s).isEmpty());
        QVERIFY(ofKind(j, u"alarms"_s).isEmpty());
        // What was sent is kept on disk while the window is still open (a crash would not take it).
        QCOMPARE(b->KeptPath(), m_dir.filePath(u".quorvel-state/Textos.typed.json"_s));
        auto kept = [&] {
            return KeptValues::fromJson(KeptValuesFile::Read(b->KeptPath()).value_or(QJsonObject{}));
        };
        QTRY_COMPARE(kept().texts, (QList<QStringList>{{u"Turno A"_s}, {u"Año nuevo"_s}}));
    }

    void numbersFromTheDataFile() {
        writeFile(m_dir.filePath(u"valores.txt"_s), "12\r\n345\r\n-7.25\r\nxx\r\n");
        MainWindow w;
        w.show();
        w.OpenBoards(
            {board("Numeros",
                   "[VARADEX]\r\nElem=2\r\n[NUMENT]\r\nNumCampos=4\r\nNumRen=2\r\nNumCol=2\r\n"
                   "NumUsrFile=valores.txt\r\n[CAMPOSNUM]\r\nCDig1=4\r\nCDig2=2\r\nCDig3=2\r\nCDig4=3\r\n")});
        BoardWindow* b = w.ActiveBoard();
        Child<BoardGrid>(*b, "sgN")->setCellText(2, 4,
                                                 u"9"_s); // the unreadable line leaves this cell as it was
        const auto before = m_sim->journal().size();
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        w.actEnviaNum->trigger();
        QVERIFY(done.wait(10000));
        QCOMPARE(Child<BoardGrid>(*b, "sgN")->cellText(1, 2), u"12"_s);
        QCOMPARE(Child<BoardGrid>(*b, "sgN")->cellText(1, 4), u"34"_s);  // cut to the field's digits
        QCOMPARE(Child<BoardGrid>(*b, "sgN")->cellText(2, 2), u"-7."_s); // one more for "." or "-"
        QCOMPARE(Child<BoardGrid>(*b, "sgN")->cellText(2, 4), u"9"_s);
        QVERIFY(Child<QLabel>(*b, "sbPanel1")->text().startsWith(u"valores.txt leido a las "_s));
        QTRY_VERIFY(!ofKind(m_sim->journal().mid(before), u"numeric-all"_s).isEmpty());
        QCOMPARE(
            ofKind(m_sim->journal().mid(before), u"numeric-all"_s)[0][u"fields"_s][u"cells"_s].toString(),
            u"  1234 7.  9"_s);
    }

    void errorsOfFrameBuildingAreShown() {
        MainWindow w;
        w.show();
        w.OpenBoards({board(
            "Malo",
            "[VARADEX]\r\nElem=2\r\n[NUMENT]\r\nNumCampos=1\r\nNumRen=1\r\nNumCol=1\r\nNumLimites=1\r\n"
            "[CAMPOSNUM]\r\nCDig1=4\r\n")});
        BoardWindow* b = w.ActiveBoard();
        b->Config.CDig[1] = u"cuatro"_s;
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        w.actEnviaNum->trigger();
        QVERIFY(done.wait(10000));
        QCOMPARE(m_errors, QStringList{u"'cuatro' is not a valid integer value"_s});
        QVERIFY(w.actEnviaNum->isEnabled());
    }

    // Every send's outcome is seen: "ok" in the status bar, and a board that does not answer in
    // the status bar and a notice that names the board and the reason.
    void sendOutcomesAreShown() {
        MainWindow w;
        w.show();
        w.OpenBoards({board(
            "Visto", "[VARADEX]\r\nElem=1\r\n[ALFA]\r\nNumLineas=1\r\nNumColumnas=1\r\nAnchoCol1=20\r\n")});
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        w.actEnviaTextos->trigger();
        QVERIFY(done.wait(15000));
        QCOMPARE(w.statusBar()->currentMessage(), u"Visto.qvb: Textos: enviado"_s);
        QVERIFY(m_timed.isEmpty());

        const QString gone = m_dir.filePath(u"Callado.qvb"_s);
        writeFile(gone, "[VARADEX]\r\nElem=1\r\n[ALFA]\r\nNumLineas=1\r\nNumColumnas=1\r\nAnchoCol1=20\r\n"
                        "[COMM]\r\nInterfase=1\r\nipa=127.0.0.31\r\nippuerto=" +
                            QByteArray::number(FreePort()) + "\r\niptout=300\r\n");
        w.OpenBoards({gone});
        w.actEnviaTextos->trigger();
        QVERIFY(done.wait(15000));
        QCOMPARE(w.statusBar()->currentMessage(), u"Callado.qvb: Textos: error de conexion"_s);
        QCOMPARE(m_timed.size(), 1);
        QVERIFY2(m_timed[0].contains(u"Callado.qvb: Textos: error de conexion"_s), qPrintable(m_timed[0]));
    }

    // Texts the board cannot show (outside Windows-1252) are said before they go: "No" sends
    // nothing, "Yes" sends them as "?"; the grid keeps what was typed either way.
    void unshowableTextsAreSaid() {
        MainWindow w;
        w.show();
        w.OpenBoards({board(
            "Polaco", "[VARADEX]\r\nElem=1\r\n[ALFA]\r\nNumLineas=1\r\nNumColumnas=1\r\nAnchoCol1=20\r\n")});
        BoardWindow* b = w.ActiveBoard();
        Child<BoardGrid>(*b, "sgP")->setCellText(1, 1, u"Łódź ☕"_s);
        QStringList asked;
        bool answer = false;
        AnsweredPrompts prompts([&](Prompter::Kind, const QString& q) {
            asked << q;
            return answer;
        });
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        const auto before = m_sim->journal().size();
        w.actEnviaTextos->trigger();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains(u"Łź☕"_s), qPrintable(asked[0]));
        QVERIFY(w.actEnviaTextos->isEnabled());
        QCOMPARE(Child<BoardGrid>(*b, "sgP")->cellText(1, 1), u"Łódź ☕"_s);

        answer = true;
        w.actEnviaTextos->trigger();
        QVERIFY(done.wait(15000));
        QList<QJsonObject> lines;
        QTRY_VERIFY(!(lines = ofKind(m_sim->journal().mid(before), u"text-line"_s)).isEmpty());
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0][u"fields"_s][u"text"_s].toString(), u"?ód? ?"_s);
        QCOMPARE(Child<BoardGrid>(*b, "sgP")->cellText(1, 1), u"Łódź ☕"_s);

        // Saving to a texts file is asked too.
        w.ChooseTextsFile = [this](bool) { return m_dir.filePath(u"polaco.txt"_s); };
        answer = false;
        w.TextosCommand(true);
        QCOMPARE(asked.size(), 3);
        QVERIFY(!QFile::exists(m_dir.filePath(u"polaco.txt"_s)));
    }

    void windowButtons() {
        MainWindow w;
        w.show();
        w.OpenBoards({board(
            "Botones",
            "[VARADEX]\r\nElem=68\r\nElemES=4\r\nElemEL=128\r\n[CONT]\r\nAddr=6\r\nSemaf=1\r\n"
            "[LEDDSPLY]\r\nAddr=3\r\n[DIGGER]\r\nDiggFile=datos.txt\r\nDiggAgrega=1\r\nDiggEstampa=0\r\n")});
        BoardWindow* b = w.ActiveBoard();
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        const auto before = m_sim->journal().size();
        Child<QToolButton>(*b, "tbAma")->click();
        QVERIFY(done.wait(10000));
        QCOMPARE(b->Config.SemafValor, 2);
        QTRY_VERIFY(!ofKind(m_sim->journal().mid(before), u"semaphore"_s).isEmpty());
        const QJsonObject sem = ofKind(m_sim->journal().mid(before), u"semaphore"_s)[0];
        QCOMPARE(sem[u"address"_s].toInt(), 6);
        QCOMPARE(sem[u"fields"_s][u"light"_s].toString(), u"amber"_s);
        QVERIFY(Child<QToolButton>(*b, "tbAma")->isChecked());

        // Red, then green at once: green finds the link busy and is not sent. The buttons and
        // the record show red, what the board got.
        Child<QToolButton>(*b, "tbRjo")->click();
        Child<QToolButton>(*b, "tbVde")->click();
        QVERIFY(done.wait(10000));
        QCOMPARE(b->Config.SemafValor, 1);
        QVERIFY(Child<QToolButton>(*b, "tbRjo")->isChecked());
        QVERIFY(!Child<QToolButton>(*b, "tbVde")->isChecked());

        b->SolicitaDatosClick(); // the reply goes into the digger file, made when it is not there yet
        QVERIFY(done.wait(10000));
        QCOMPARE(readAll(m_dir.filePath(u"datos.txt"_s)), QByteArray("1234567\r\n"));

        b->SolicitaCuentaClick();
        QVERIFY(done.wait(10000));
        QCOMPARE(Child<QLabel>(*b, "pnlContCaption")->text(), u"00000042"_s);

        Child<QToolButton>(*b, "tbHora")->click(); // the time, to the LED display's address
        QVERIFY(done.wait(10000));
        QTRY_VERIFY(!ofKind(m_sim->journal().mid(before), u"time"_s).isEmpty());
        QCOMPARE(ofKind(m_sim->journal().mid(before), u"time"_s)[0][u"address"_s].toInt(), 3);
        QCOMPARE(b->Config.RljAddr, 0);

        Child<QTextEdit>(*b, "reLedDsply", 0)->setFocus();
        Child<QTextEdit>(*b, "reLedDsply", 0)->setPlainText(u"Hola"_s);
        Child<QToolButton>(*b, "tbLDEnviaTexto")->click();
        QVERIFY(done.wait(10000));
        QTRY_VERIFY(!ofKind(m_sim->journal().mid(before), u"led-line"_s).isEmpty());
        QCOMPARE(ofKind(m_sim->journal().mid(before), u"led-line"_s)[0][u"fields"_s][u"line1"_s].toString(),
                 u"Hola"_s);

        Child<QSpinBox>(*b, "updwnBright", 0)->setValue(3);
        QVERIFY(!Child<QSpinBox>(*b, "updwnBright", 0)
                     ->isEnabled()); // until the end of the send, 500 ms after the frame
        QCOMPARE(Child<QProgressBar>(*b, "pbarBright", 0)->value(), 3);
        QVERIFY(done.wait(10000));
        QVERIFY(Child<QSpinBox>(*b, "updwnBright", 0)->isEnabled());
        QTRY_VERIFY(!ofKind(m_sim->journal().mid(before), u"brightness"_s).isEmpty());
    }

    void dataFiles() {
        MainWindow w;
        w.OpenBoards(
            {board("Datos", "[VARADEX]\r\nElem=35\r\n[ALFA]\r\nNumLineas=2\r\nNumColumnas=2\r\n"
                            "[NUMENT]\r\nNumCampos=3\r\nNumRen=3\r\nNumCol=1\r\nNumUsrFile=faltante\r\n"
                            "[METACT]\r\nMAs=1\r\nNumCampos=2\r\nMADig1=2\r\nMADig2=2\r\nMAUsrFile=ma\r\n")});
        BoardWindow* b = w.ActiveBoard();
        // A missing numeric file: event 3 in the board's log and the timed message.
        QVERIFY(!b->NumLeeDatos());
        QCOMPARE(m_timed.last(), u"Error|1|5000|El archivo de datos \"faltante\" no existe"_s);
        QVERIFY(readAll(m_dir.filePath(u"Datos.log"_s)).contains("el archivo no existe "));
        // A name without extension is written and read back under the same name.
        Child<BoardGrid>(*b, "sgN")->setCellText(1, 2, u"7 "_s);
        w.NumSalvaDatosCommand(false);
        QCOMPARE(readAll(m_dir.filePath(u"faltante"_s)), QByteArray("7\r\n\r\n\r\n"));
        QVERIFY(b->NumLeeDatos());
        w.NumSalvaDatosCommand(true);
        QCOMPARE(readAll(m_dir.filePath(u"faltante"_s)), QByteArray("0\r\n0\r\n0\r\n"));
        QCOMPARE(Child<BoardGrid>(*b, "sgN")->cellText(3, 2), u"0"_s);

        // Goal/actual: a "-" does not add a character; a file with fewer lines keeps the rest.
        b->MAValores[2] = u"55"_s;
        writeFile(m_dir.filePath(u"ma"_s), "-12\r\n");
        b->MALeeDatos();
        QCOMPARE(Child<BoardGrid>(*b, "sgMA")->cellText(1, 2), u"-1"_s);
        QCOMPARE(Child<BoardGrid>(*b, "sgMA")->cellText(2, 2), u"55"_s);

        // Texts files: fewer lines than cells leave the others empty.
        writeFile(m_dir.filePath(u"t.txt"_s), "uno\r\ndos\r\ntres\r\n");
        Child<BoardGrid>(*b, "sgP")->setCellText(2, 2, u"viejo"_s);
        w.ChooseTextsFile = [this](bool) { return m_dir.filePath(u"t.txt"_s); };
        w.TextosCommand(false);
        QCOMPARE(Child<BoardGrid>(*b, "sgP")->cellText(1, 2), u"dos"_s);
        QCOMPARE(Child<BoardGrid>(*b, "sgP")->cellText(2, 1), u"tres"_s);
        QCOMPARE(Child<BoardGrid>(*b, "sgP")->cellText(2, 2), QString());
        w.ChooseTextsFile = [this](bool) { return m_dir.filePath(u"t2.txt"_s); };
        w.TextosCommand(true);
        QCOMPARE(readAll(m_dir.filePath(u"t2.txt"_s)), QByteArray("uno\r\ndos\r\ntres\r\n\r\n"));
    }

    void ledEditor() {
        BoardConfig led;
        led.ElemEL = elLed | elLedRow1 | elLedRow2 | elLedRow3 | elLedW40 | elLedMono;
        BoardWindow b(led);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QTextEdit* e = Child<QTextEdit>(b, "reLedDsply", 2);
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        QCOMPARE(b.FocusedLedRow(), 2);
        QCOMPARE(e->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        QCOMPARE(Child<QTextEdit>(b, "reLedDsply", 0)->palette().color(QPalette::Base),
                 QColor(212, 208, 200));

        // Size steps on the first line.
        QCOMPARE(BoardWindow::LedSize(e), 8);
        for (int expected : {14, 20, 20}) {
            b.LedFontStep(true);
            QCOMPARE(BoardWindow::LedSize(e), expected);
        }
        for (int expected : {14, 8, 8}) {
            b.LedFontStep(false);
            QCOMPARE(BoardWindow::LedSize(e), expected);
        }

        // Two lines at most, 200 characters together.
        e->clear();
        QTest::keyClicks(e, QString(120, u'a'));
        QTest::keyClick(e, Qt::Key_Return);
        QTest::keyClicks(e, QString(79, u'b'));
        QTest::keyClick(e, Qt::Key_Return); // a third line: refused
        QCOMPARE(e->document()->blockCount(), 2);
        QTest::keyClick(e, Qt::Key_B);
        QTest::keyClick(e, Qt::Key_C); // 200 reached
        QCOMPARE(e->document()->lastBlock().text().size(), 80);
        QTest::keyClick(e, Qt::Key_Backspace); // also refused
        QCOMPARE(e->document()->lastBlock().text().size(), 80);
        QTest::keyClick(e, Qt::Key_Left);
        QTest::keyClick(e, Qt::Key_Delete); // Delete still works
        QCOMPARE(e->document()->lastBlock().text().size(), 79);

        b.BorraTexto();
        QVERIFY(e->toPlainText().isEmpty());
        e->setPlainText(u"x"_s);
        b.setFocus();
        QTRY_VERIFY(!e->hasFocus());
        b.BorraTexto(); // no editor focused: nothing changes
        QCOMPARE(e->toPlainText(), u"x"_s);
    }

    // A paste (Ctrl+V) takes what typing could: two lines, 200 characters, no line separator
    // inside a line, whatever the clipboard holds.
    void ledPasteKeepsTheLimits_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("total");
        QTest::newRow("html with a break") << u"<p>uno<br>dos</p>"_s << u"uno\u2028dos"_s << u"uno"_s << 6;
        const QString five = QString(u"%1\n"_s.arg(QString(62, u'x'))).repeated(5); // 5 lines, 310
        QTest::newRow("five long lines") << QString() << five << QString(62, u'x') << 124;
        QTest::newRow("one too long line") << QString() << QString(310, u'y') << QString(200, u'y') << 200;
    }
    void ledPasteKeepsTheLimits() {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QFETCH(QString, first);
        QFETCH(int, total);
        BoardConfig led;
        led.ElemEL = elLed | elLedRow1 | elLedRow2 | elLedW40 | elLedMono;
        BoardWindow b(led);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QTextEdit* e = Child<QTextEdit>(b, "reLedDsply", 0);
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        auto* mime = new QMimeData;
        if (!html.isEmpty()) mime->setHtml(html);
        mime->setText(plain);
        QGuiApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        const QTextDocument* d = e->document();
        QVERIFY(d->blockCount() <= 2);
        QVERIFY(!e->toPlainText().contains(QChar::LineSeparator));
        QCOMPARE(d->firstBlock().text(), first);
        int length = 0;
        for (QTextBlock bl = d->begin(); bl.isValid(); bl = bl.next())
            length += static_cast<int>(bl.text().size());
        QCOMPARE(length, total);
    }

    // The editor as the operator meets it: real key presses and tool-bar clicks.
    void ledEditorByKeysAndClicks() {
        BoardConfig led;
        led.ElemEL = elLed | elLedRow1 | elLedRow2 | elLedW40 | elLedMono;
        BoardWindow b(led);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QTextEdit* e = Child<QTextEdit>(b, "reLedDsply", 0);
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        // Shift+Enter breaks the line like Enter: a second line, never a third, never a
        // separator inside the first.
        QTest::keyClicks(e, u"Turno"_s);
        QTest::keyClick(e, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(e, u"A"_s);
        QTest::keyClick(e, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(e->document()->blockCount(), 2);
        QCOMPARE(e->document()->firstBlock().text(), u"Turno"_s);
        QCOMPARE(e->document()->lastBlock().text(), u"A"_s);
        QVERIFY(!e->toPlainText().contains(QChar::LineSeparator));

        // "Borra texto" empties the row and keeps it centred for what is typed next.
        QTest::mouseClick(Child<QToolButton>(b, "tbBorra"), Qt::LeftButton);
        QVERIFY(e->hasFocus());
        QVERIFY(e->toPlainText().isEmpty());
        QTest::keyClicks(e, u"Hola"_s);
        QCOMPARE(e->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);

        // The size steps act on the focused editor only.
        QTest::mouseClick(Child<QToolButton>(b, "tbLDFontUp"), Qt::LeftButton);
        QCOMPARE(BoardWindow::LedSize(e), 14);
        Child<QSpinBox>(b, "updwnBright", 1)->setFocus();
        QTRY_VERIFY(!e->hasFocus());
        QTest::mouseClick(Child<QToolButton>(b, "tbLDFontUp"), Qt::LeftButton);
        QTest::mouseClick(Child<QToolButton>(b, "tbLDFontDown"), Qt::LeftButton);
        QTest::mouseClick(Child<QToolButton>(b, "tbLDFontDown"), Qt::LeftButton);
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        QCOMPARE(BoardWindow::LedSize(e), 14);
    }

    // Goal/actual boards 1 to 3 with numeric fields, on the reading timer: the numeric fields
    // go out with the values of their own file, not what the grid held before.
    void goalActualTimerReadsTheNumericFile() {
        writeFile(m_dir.filePath(u"ma2.txt"_s), "10\r\n20\r\n30\r\n40\r\n50\r\n60\r\n");
        writeFile(m_dir.filePath(u"num2.txt"_s), "42\r\n");
        MainWindow w;
        w.OpenBoards({board("MetaNum",
                            "[VARADEX]\r\nElem=34\r\n[METACT]\r\nMAs=2\r\nNumCampos=6\r\n"
                            "MAUsrFile=ma2.txt\r\nMAAutoRead=1\r\nMATmrAutoRd=60000\r\n"
                            "MAFechaIni=01/01/"
                            "2000\r\nMADig1=3\r\nMADig2=3\r\nMADig3=3\r\nMADig4=3\r\nMADig5=3\r\nMADig6=3\r\n"
                            "[NUMENT]\r\nNumCampos=1\r\nNumRen=1\r\nNumCol=1\r\nNumUsrFile=num2.txt\r\n"
                            "[CAMPOSNUM]\r\nCDig1=3\r\n")});
        BoardWindow* b = w.ActiveBoard();
        QVERIFY(b->tMATmrAutoRd->isActive());
        Child<BoardGrid>(*b, "sgN")->setCellText(1, 2, u"9"_s); // stale
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        const auto before = m_sim->journal().size();
        b->tMATmrAutoRdTimer();
        QCOMPARE(Child<BoardGrid>(*b, "sgN")->cellText(1, 2), u"42"_s);
        QVERIFY(done.wait(20000));
        QList<QJsonObject> sent;
        QTRY_VERIFY(!(sent = ofKind(m_sim->journal().mid(before), u"numeric-all"_s)).isEmpty());
        QVERIFY2(sent.last()[u"fields"_s][u"cells"_s].toString().contains(u"42"_s),
                 QJsonDocument(sent.last()).toJson().constData());
        QCOMPARE(b->tMATmrAutoRd->interval(), 60000);
    }

    // Goal digits that are no number: one clear message when the board opens, not one more
    // at every period of the automatic reading.
    void badGoalDigitsSaidOnce() {
        writeFile(m_dir.filePath(u"ma3.txt"_s), "10\r\n20\r\n");
        MainWindow w;
        w.OpenBoards({board("MetaMal", "[VARADEX]\r\nElem=32\r\n[METACT]\r\nMAs=2\r\nNumCampos=2\r\n"
                                       "MAUsrFile=ma3.txt\r\nMAAutoRead=1\r\nMATmrAutoRd=60000\r\n"
                                       "MAFechaIni=01/01/2000\r\nMADig1=x\r\nMADig2=3\r\n")});
        BoardWindow* b = w.ActiveBoard();
        QVERIFY(b);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors[0].contains(u"MADig1"_s) || m_errors[0].contains(u"'x'"_s),
                 qPrintable(m_errors[0]));
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        for (int tick = 0; tick < 3; ++tick) {
            b->tMATmrAutoRdTimer();
            done.wait(3000);
        }
        QCOMPARE(m_errors.size(), 1);
    }

    // A period of 0 in a hand-edited board file stops the reading after the tick, instead of
    // reading and sending back to back.
    void zeroPeriodMeansStopped() {
        writeFile(m_dir.filePath(u"zero.txt"_s), "5\r\n");
        MainWindow w;
        w.OpenBoards({board(
            "Cero", "[VARADEX]\r\nElem=34\r\n[NUMENT]\r\nNumCampos=1\r\nNumRen=1\r\nNumCol=1\r\n"
                    "NumUsrFile=zero.txt\r\nNumAutoRead=1\r\nNumTmrAutoRd=0\r\nNumFechaIni=01/01/2000\r\n"
                    "[CAMPOSNUM]\r\nCDig1=3\r\n[METACT]\r\nMAs=1\r\nMAUsrFile=zero.txt\r\n"
                    "MAAutoRead=1\r\nMATmrAutoRd=0\r\nMAFechaIni=01/01/2000\r\n")});
        BoardWindow* b = w.ActiveBoard();
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        b->tNumTmrAutoRdTimer();
        QVERIFY(!b->tNumTmrAutoRd->isActive());
        QVERIFY(done.wait(20000));
        b->tMATmrAutoRdTimer();
        QVERIFY(!b->tMATmrAutoRd->isActive());
        QVERIFY(w.actEnviaMetAct->isEnabled());
    }

    // Values files as they come from other programs and disks.
    void valuesFilesFromOutside_data() {
        QTest::addColumn<QByteArray>("content"); // empty: the name is a directory
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("error");
        QTest::newRow("CR line ends") << QByteArray("12\r34\r") << u"3"_s << u"34"_s << QString();
        QTest::newRow("unreadable") << QByteArray() << u"3"_s << u"7"_s << u"Is a directory"_s;
        // A field added in the configuration dialog before its digits were given.
        QTest::newRow("digits not a number")
            << QByteArray("12\r\n34\r\n") << QString() << u"7"_s << u"'' is not a valid integer value"_s;
    }
    void valuesFilesFromOutside() {
        QFETCH(QByteArray, content);
        QFETCH(QString, digits);
        QFETCH(QString, cell);
        QFETCH(QString, error);
        const QString name =
            u"vals_%1.txt"_s.arg(QString::fromLatin1(QTest::currentDataTag())).replace(u' ', u'_');
        if (content.isEmpty())
            QVERIFY(QDir(m_dir.path()).mkpath(name));
        else
            writeFile(m_dir.filePath(name), content);
        MainWindow w;
        w.OpenBoards(
            {board("Valores", "[VARADEX]\r\nElem=2\r\n[NUMENT]\r\nNumCampos=2\r\nNumRen=1\r\nNumCol=2\r\n"
                              "NumUsrFile=" +
                                  name.toLatin1() +
                                  "\r\nNumAutoRead=1\r\nNumTmrAutoRd=60000\r\n"
                                  "NumFechaIni=01/01/2000\r\n[CAMPOSNUM]\r\nCDig1=3\r\nCDig2=3\r\n")});
        BoardWindow* b = w.ActiveBoard();
        QVERIFY(b);
        if (digits != u"3"_s) {
            QVERIFY(m_errors.isEmpty());
            b->Config.CDig[2] = digits;
            b->BuildView(); // as after "Configura"
        }
        if (error.isEmpty()) {
            QVERIFY(b->tNumTmrAutoRd->isActive());
            QCOMPARE(Child<BoardGrid>(*b, "sgN")->cellText(1, 2), u"12"_s);
            QCOMPARE(Child<BoardGrid>(*b, "sgN")->cellText(1, 4), cell);
            QVERIFY(m_errors.isEmpty());
            QVERIFY(m_timed.isEmpty());
            return;
        }
        // Said once, with its own cause, and the reading rests until the window is rebuilt.
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors[0].contains(error), qPrintable(m_errors[0]));
        QVERIFY(m_timed.isEmpty()); // not "no existe"
        QVERIFY(!b->tNumTmrAutoRd->isActive());
        Child<BoardGrid>(*b, "sgN")->setCellText(1, 4, u"7"_s);
        b->tNumTmrAutoRdTimer();
        // A tick tries once more and rests; digits that are no number were said at the start
        // and are not said again.
        QCOMPARE(m_errors.size(), digits == u"3"_s ? 2 : 1);
        QVERIFY(!b->tNumTmrAutoRd->isActive());
        QCOMPARE(Child<BoardGrid>(*b, "sgN")->cellText(1, 4), cell);
    }

    void diggerAndClockTimers() {
        MainWindow w;
        w.OpenBoards({board(
            "Digger", "[VARADEX]\r\nElem=72\r\n[RELOJ]\r\nAutoSync=1\r\nRateAutoSync=0\r\nDiaAutoSync=5\r\n"
                      "[DIGGER]\r\nDiggFile=dig.txt\r\nDiggAuto=1\r\nDiggTmrAuto=45000\r\n"
                      "DiggHoraIni=12:00:00\r\nDiggFechaIni=05/03/2025\r\nDiggEstampa=0\r\n")});
        BoardWindow* b = w.ActiveBoard();
        QVERIFY(b->tDiggTmrAuto->isActive());
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        // Before 12:00 on the start date: not yet.
        Clock::SetForTests([] { return QDateTime(QDate(2025, 3, 5), QTime(11, 0)); });
        b->tDiggTmrAutoTimer();
        QCOMPARE(b->tDiggTmrAuto->interval(), 1000);
        QVERIFY(!done.wait(300));
        // The start date tomorrow, the start time already passed today: it reads now.
        b->Config.DiggFechaIni += 1;
        Clock::SetForTests([] { return QDateTime(QDate(2025, 3, 5), QTime(13, 0)); });
        b->tDiggTmrAutoTimer();
        QCOMPARE(b->tDiggTmrAuto->interval(), 45000);
        QVERIFY(done.wait(10000));
        QCOMPARE(readAll(m_dir.filePath(u"dig.txt"_s)), QByteArray("1234567\r\n"));

        // The monthly clock synchronisation on its day: the time goes out, the log says so.
        Clock::SetForTests([] { return QDateTime(QDate(2025, 3, 5), QTime(9, 0)); });
        b->tRelojTmrAutoSyncTimer();
        QVERIFY(b->Config.SyncDone);
        QVERIFY(done.wait(10000));
        QTRY_VERIFY(readAll(m_dir.filePath(u"Digger.log"_s)).contains("hora-fecha sincronizados "));
        QCOMPARE(b->tRelojTmrAutoSync->interval(), 3600000);
        Clock::SetForTests([] { return QDateTime(QDate(2025, 3, 6), QTime(9, 0)); });
        b->tRelojTmrAutoSyncTimer();
        QVERIFY(!b->Config.SyncDone); // another day clears it
    }

    void automaticNumericReading() {
        writeFile(m_dir.filePath(u"auto.txt"_s), "5\r\n");
        MainWindow w;
        w.OpenBoards(
            {board("Auto", "[VARADEX]\r\nElem=2\r\n[NUMENT]\r\nNumCampos=1\r\nNumRen=1\r\nNumCol=1\r\n"
                           "NumUsrFile=auto.txt\r\nNumAutoRead=1\r\nNumTmrAutoRd=60000\r\n"
                           "NumHoraIni=23:59:00\r\nNumFechaIni=01/01/2030\r\n[CAMPOSNUM]\r\nCDig1=3\r\n")});
        BoardWindow* b = w.ActiveBoard();
        QVERIFY(b->tNumTmrAutoRd->isActive());
        QCOMPARE(b->tNumTmrAutoRd->interval(), 1000);
        // Before the start time on a start date still to come: wait a second more, read nothing.
        Clock::SetForTests([] { return QDateTime(QDate(2029, 12, 31), QTime(10, 0)); });
        Child<BoardGrid>(*b, "sgN")->setCellText(1, 2, QString());
        b->tNumTmrAutoRdTimer();
        QCOMPARE(b->tNumTmrAutoRd->interval(), 1000);
        QCOMPARE(Child<BoardGrid>(*b, "sgN")->cellText(1, 2), QString());
        // The start date passed: read, send, and wait the configured period.
        Clock::SetForTests([] { return QDateTime(QDate(2030, 1, 2), QTime(10, 0)); });
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        const auto before = m_sim->journal().size();
        b->tNumTmrAutoRdTimer();
        QCOMPARE(Child<BoardGrid>(*b, "sgN")->cellText(1, 2), u"5"_s);
        QCOMPARE(b->tNumTmrAutoRd->interval(), 60000);
        QVERIFY(done.wait(10000));
        QTRY_VERIFY(!ofKind(m_sim->journal().mid(before), u"numeric-all"_s).isEmpty());
        // The file disappears: one message, and the timer stops for good.
        QFile::remove(m_dir.filePath(u"auto.txt"_s));
        b->tNumTmrAutoRdTimer();
        QVERIFY(!b->tNumTmrAutoRd->isActive());
        QCOMPARE(m_timed.size(), 1);
    }
};

QTEST_MAIN(TestBoardSends)
#include "tst_boardsends.moc"
