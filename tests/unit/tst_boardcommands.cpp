// What a command means for a board: one answer for the window, the service and the command line.
#include "core/board/BoardCommands.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using BoardCommands::Command;
using SendPlans::Kind;

// Registering both types lets QTest data columns carry them and QFETCH read them back.
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(std::optional<Kind>)

class TestBoardCommands : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a command, the board's Elem bits, its ElemER bits and NumLimites, and the
    // expected plan kind. An empty optional marks a board that lacks what the command needs.
    void kindFor_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<int>("elem");
        QTest::addColumn<int>("elemER");
        QTest::addColumn<int>("limits");
        QTest::addColumn<std::optional<Kind>>("kind");
        QTest::newRow("texts") << Command::Texts << int(elAlfa) << 0 << 0 << std::optional(Kind::Texts);
        QTest::newRow("texts, no lines") << Command::Texts << int(elNum) << 0 << 0 << std::optional<Kind>();
        QTest::newRow("numbers, whole board")
            << Command::Numbers << int(elNum) << 0 << 0 << std::optional(Kind::Numbers);
        // This is the whole-board numbers row with NumLimites set to 2, and the limits alone
        // switch the plan to NumFields.
        QTest::newRow("numbers with limits: field by field")
            << Command::Numbers << int(elNum) << 0 << 2 << std::optional(Kind::NumFields);
        QTest::newRow("time") << Command::Time << int(elReloj) << 0 << 0 << std::optional(Kind::Time);
        // Adding erMulti to ElemER turns the same time command into TimeMulti.
        QTest::newRow("time, several regions")
            << Command::Time << int(elReloj) << int(erMulti) << 0 << std::optional(Kind::TimeMulti);
        QTest::newRow("alarms, no clock")
            << Command::Alarms << int(elAlfa) << 0 << 0 << std::optional<Kind>();
        QTest::newRow("goal/actual") << Command::GoalActual << int(elMetAct) << 0 << 0
                                     << std::optional(Kind::MetActSet);
        QTest::newRow("counters") << Command::Counters << int(elCont) << 0 << 0
                                  << std::optional(Kind::Counters);
        // A counter board gets no plan for Crono.
        QTest::newRow("crono, none") << Command::Crono << int(elCont) << 0 << 0 << std::optional<Kind>();
    }
    void kindFor() {
        QFETCH(Command, command);
        QFETCH(int, elem);
        QFETCH(int, elemER);
        QFETCH(int, limits);
        QFETCH(std::optional<Kind>, kind);
        BoardConfig b;
        // All other members keep the defaults of a new BoardConfig.
        b.Elem = uint8_t(elem), b.ElemER = uint16_t(elemER), b.NumLimites = limits;
        QCOMPARE(BoardCommands::KindFor(command, b), kind);
        // Missing() must agree with KindFor(): its text is empty exactly when a kind exists, so
        // every refused command comes with a reason.
        QCOMPARE(BoardCommands::Missing(command, b).isEmpty(), kind.has_value());
    }

    // Each row gives a text and the expected refusal, which is empty when the text is accepted. A
    // refusal names the control character by its code in two upper-case hex digits.
    void shownText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("plain") << u"Linea 3: 1200 piezas"_s << QString();
        // Printable characters outside ASCII, such as ñ and the euro sign, pass.
        QTest::newRow("accents and euro") << u"Produccion a\u00f1o \u20ac"_s << QString();
        QTest::newRow("CR") << u"OK\rX"_s << u"linea 1: caracter de control 0x0D"_s;
        QTest::newRow("SOH") << u"\u0001"_s << u"linea 1: caracter de control 0x01"_s;
        QTest::newRow("ESC") << u"a\u001b"_s << u"linea 1: caracter de control 0x1B"_s;
        // The string is built from QChar(0) so that it holds exactly one NUL character.
        QTest::newRow("NUL") << QString(QChar(0)) << u"linea 1: caracter de control 0x00"_s;
        QTest::newRow("DEL") << u"\u007f"_s << u"linea 1: caracter de control 0x7F"_s;
        // U+0085 is refused too, so the check covers C1 controls as well as the ASCII ones below
        // 0x20 and DEL.
        QTest::newRow("C1 control") << u"\u0085"_s << u"linea 1: caracter de control 0x85"_s;
    }
    void shownText() {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        // The label passed here leads the refusal text, as the expected strings show.
        QCOMPARE(BoardCommands::CheckShownText(text, u"linea 1"_s), refusal);
    }
};

QTEST_MAIN(TestBoardCommands)
#include "tst_boardcommands.moc"
