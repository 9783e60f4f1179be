/*
 * Checks how board records are written to and read from INI-style board files in a temporary
 * directory owned by the test object. fillBoard first reads an INI that turns on every element,
 * which gives the defaults of all of them, and then sets a value wherever a file can show one.
 * roundTrip writes that record, reads it into a fresh one, and builds the expected record by
 * clearing whatever the chosen file layout does not hold. compareBoards compares through the JSON
 * form key by key, so a failure names the member. Other tests cover element-set encodings, a file
 * written by another program, missing and bare files, clamped counts, stored names, stale keys and
 * failed writes. Every read gets the same fixed time, kNow.
 */
#include "TestFiles.h"
#include "core/QuorvelError.h"
#include "core/config/BoardFile.h"
#include "core/config/BoardJson.h"
#include "core/config/EventLog.h"
#include "core/config/IniFile.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Members that default to the read time, such as NumFechaIni in absentElementsKeepValues, then
// compare equal on every run.
const DateTimeValue kNow = DateTimeText::fromQDateTime(QDateTime(QDate(2025, 3, 5), QTime(14, 30, 7)));

// Compares two records member by member so a failure names the member.
void compareBoards(const BoardConfig& actual, const BoardConfig& expected) {
    // The keys of the expected record drive the loop, so a member that the actual record lacks
    // shows up as a null value under its key.
    const QJsonObject a = BoardConfigToJson(actual), e = BoardConfigToJson(expected);
    for (auto it = e.begin(); it != e.end(); ++it) {
        // Wrapping one key in its own object makes a failing QCOMPARE print the key name next to
        // both values.
        const QByteArray got =
            QJsonDocument(QJsonObject{{it.key(), a.value(it.key())}}).toJson(QJsonDocument::Compact);
        const QByteArray want =
            QJsonDocument(QJsonObject{{it.key(), it.value()}}).toJson(QJsonDocument::Compact);
        QCOMPARE(got, want);
    }
    QVERIFY(actual == expected); // members the JSON form rounds must agree too
}

// Every key of a file as "SECTION/key=value", sorted: the content, whatever the line order.
QStringList iniContent(const QByteArray& bytes) {
    QStringList out;
    QString section;
    // Trimming also drops the \r of CRLF line ends. For example, "[ALFA]\r\nNumLineas=4\r\n" gives
    // "[ALFA]/NumLineas=4". Blank lines and the section headers themselves add no entry, and a key
    // before any section becomes "/key".
    for (QString line : QString::fromLatin1(bytes).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'['))
            section = line;
        else if (!line.isEmpty())
            out << section + u'/' + line;
    }
    // Sorting makes two files with the same keys compare equal even when their lines come in a
    // different order.
    out.sort();
    return out;
}

void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A record holding the defaults of every element, then changed everywhere a file can show it.
void fillBoard(BoardConfig& c, const QString& dir, int mas, int multiDsa, int interfase) {
    c.BoardDir = dir;
    // Elem, ElemES, ElemER and ElemEL set to these values turn every element on. With no other key
    // present, each element's reader stores its default. The two checks below pin down what the
    // stored values decode to.
    IniFile elements; // every element, no other key: the defaults of all of them
    elements.loadFromBytes("[VARADEX]\nElem=255\nElemES=31\nElemER=0xFD\nElemEL=0xDA\n");
    ReadBoardIni(c, elements, u"Full.qvb"_s, kNow);
    QCOMPARE(int(c.ElemER), erAlarmas | 0x004 | erAlarmasNw | erAlfa16x96 | erMulti | erReuniones);
    QCOMPARE(int(c.ElemEL),
             elLed | elLedRow1 | elLedRow2 | elLedRow3 | elLedW120 | elLedMulti | elLedAltFormat);
    // RljAlfa comes from decoding ElemER, as elemERDecodes checks for the alfa flag.
    QVERIFY(c.RljAlfa);
    c.DisplNombre = u"Línea de Ensamble"_s;
    c.MacAddr = u"00:20:4A:AA:BB:CC"_s;
    c.Interfase = interfase;
    // Only one connection group is filled, depending on interfase. The test rows use 0 for serial,
    // 1 for TCP and 2 for Internet.
    if (interfase == 0) {
        c.puerto = 3, c.bps = 1, c.grupo = 2;
    } else {
        c.ipa = u"10.0.0.5"_s, c.dhcp = true, c.ippuerto = 10002, c.iptout = 1500, c.wifi = true;
        c.ssid = u"Planta Ñ"_s, c.seg = 2, c.encrip = 1;
    }
    // Array members are changed at a single middle index, so a reader or writer that shifts
    // indexes fails the comparison.
    c.AlfaIniAdr = 5, c.NumLineas = 4, c.NumColumnas = 2, c.AnchoCol[2] = 12, c.Color[3] = 0, c.Font[2] = 7;
    // The embedded quotes and accented letters check that quoting and character encoding survive a
    // write and a read.
    c.TitTab = u"Producción \"A\""_s, c.NumUsrFile = u"valores.txt"_s, c.NumAutoRead = 1;
    c.NumHoraIni = DateTimeText::fromTime(QTime(6, 15, 0));
    c.NumFechaIni = DateTimeText::fromDate(QDate(2025, 1, 31));
    c.NumCampos = 3, c.NumRen = 3, c.NumCol = 1, c.NumLimites = 3, c.NomUsar = 1;
    for (int i = 1; i <= 3; ++i) {
        c.CNom[i] = u"Campo %1"_s.arg(i * 10), c.CDig[i] = QString::number(i + 2);
        c.LimA[i] = u"90"_s, c.LimB[i] = u"10"_s, c.ModoDisp[i] = u"Parpadea"_s, c.LimTipo[i] = i;
        // Fractions, a tiny exponent and a negative value check that number formatting round-trips
        // exactly.
        c.LimSR[i] = 90.5, c.LimSA[i] = 0.1, c.LimIA[i] = 1e-7, c.LimIR[i] = -2.25, c.MaxVal[i] = 12345.678;
        c.Decim[i] = 2, c.NomRen[i] = u"R%1"_s.arg(i);
    }
    c.NomCol[1] = u"C1"_s;
    c.MAs = mas, c.MAUsrFile = u"ma.txt"_s, c.ActPorSenal = true, c.IncMet = 2, c.IncAct = 3;
    c.MANumCampos = 4, c.MANumRen = 2, c.MANumCol = 2, c.MetaDinam = 2, c.MetaMode = 1;
    c.MANom[4] = u"Actual 2"_s, c.MADig[4] = u"5"_s, c.MANomRen[2] = u"Turno B"_s;
    c.Meta[0] = 5, c.Meta[23] = 75;
    c.Ciclo[1] = {DateTimeText::fromTime(QTime(6, 0)), DateTimeText::fromTime(QTime(14, 0)), true, false};
    // An end of 1.0 is a whole day. cyclesAndAlarmsLeaveNoStaleKeys checks that it is written as
    // 24:00:00.
    c.Ciclo[2] = {0, 1.0, false, true}; // 00:00 to 24:00
    for (int n = 1; n <= 3; ++n) {
        // The goal sets differ from one another: Ambar is 71 to 73, Meta[n] is 100·n, and only set
        // 2 has PorSenal set.
        c.MetaSet[n].Ambar = 70 + n, c.MetaSet[n].Meta[n] = 100 * n, c.MetaSet[n].PorSenal = n == 2;
        c.MetaSet[n].Ciclo[n] = {DateTimeText::fromTime(QTime(22, 0)), 1.0, true, true};
    }
    c.MultiDSA = multiDsa, c.ContAddr = 9, c.Semaf = true, c.Dig = 5, c.ProgHr = true;
    c.Valor = 27, c.Ant = 365, c.HayAnt = true, c.ContHrsMin = true,
    c.HrsMin = DateTimeText::fromTime(QTime(7, 30));
    c.ContTxt = u"Días sin accidentes"_s;
    for (int i = 1; i <= 5; ++i)
        c.DSA[i] = {
            i * 3, true, i * 100, i % 2 == 0, DateTimeText::fromTime(QTime(i, 5)), u"Contador %1"_s.arg(i)};
    c.ProgreRegre = 0, c.Colores = false, c.CroColor = 1;
    c.TimeRegre = DateTimeText::fromTime(QTime(0, 30)), c.TimeVde = DateTimeText::fromTime(QTime(0, 20));
    c.ModoReloj = 0, c.Tiempohora = 9, c.Ajsttemp = -3, c.AutoSync = 1, c.SyncDone = true, c.RljAddr = 12;
    c.Tiempo = 20, c.Mode = 0;
    c.Alarma[1] = {u"Entrada"_s, DateTimeText::fromTime(QTime(7, 5)), 0x1F, 20, 1};
    c.Alarma[30] = {u"Salida"_s, DateTimeText::fromTime(QTime(17, 0)), 0x60, 8, 0};
    c.MultiNumero = 3;
    // Zone 3 lies within MultiNumero 3, so it is stored. roundTrip clears the zones above
    // MultiNumero from the expected record.
    c.Zona[3] = {u"India"_s, u"(UTC+05:30) Chennai, Kolkata, Mumbai, New Delhi"_s};
    c.Reunion[2].Nom = u"Calidad"_s, c.Reunion[2].Temas[17] = {u"Scrap"_s, 15};
    c.Reunion[2].Hora = DateTimeText::fromQDateTime(QDateTime(QDate(2025, 3, 6), QTime(9, 0)));
    c.MuestraHora = false, c.LedAddr = 4, c.ModoDisplay = 1;
    c.DiggFile = u"digger.txt"_s, c.DiggAuto = true, c.DiggTmrAuto = 60000, c.DiggAgrega = false;
    c.SemafValor = 2;
}

BoardConfig fullBoard(const QString& dir, int mas, int multiDsa, int interfase) {
    BoardConfig c;
    fillBoard(c, dir, mas, multiDsa, interfase);
    return c;
}
} // namespace

class TestBoardFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The trailing slash matters because file names are appended to this directly, both here and
    // in BoardDir (see the message checked in failedWriteKeepsTheOldFile).
    QString dir() const { return m_dir.path() + u'/'; }

private slots:
    // Each row pairs a stored byte with the ElemEL flags it decodes to.
    void elementSetEncodings_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("elemEL");
        QTest::newRow("4 rows, 160, multicolour, alternate") << 0xDF << 0xD1F;
        QTest::newRow("bit 7 clear is no display") << 3 << 0;
        QTest::newRow("3 rows, 40, monochrome")
            << 130 << (elLed | elLedRow1 | elLedRow2 | elLedRow3 | elLedW40 | elLedMono);
        QTest::newRow("1 row, 80") << 0x84 << (elLed | elLedRow1 | elLedW80 | elLedMono);
    }
    void elementSetEncodings() {
        QFETCH(int, stored);
        QFETCH(int, elemEL);
        QCOMPARE(int(DecodeElemEL(stored)), elemEL);
        // Encoding is checked only for non-zero flags: a stored 3 decodes to 0, and 0 cannot give
        // back 3.
        if (elemEL) QCOMPARE(EncodeElemEL(uint16_t(elemEL)), stored);
    }

    void elemERDecodes() {
        bool alfa = false;
        // The stored value 101 decodes to 0x0A5 and sets alfa, and 0x0A5 encodes back to 101.
        QCOMPARE(int(DecodeElemER(101, alfa)), 0x0A5);
        QVERIFY(alfa);
        QCOMPARE(EncodeElemER(0x0A5), 101);
        QCOMPARE(int(DecodeElemER(0x80 | 0x08, alfa)), erReuniones | erAlarmasNw);
        QVERIFY(!alfa);
        // Each of these three values sets alfa on its own.
        for (int v : {0x10, 0x20, 0x30}) {
            DecodeElemER(v, alfa);
            QVERIFY(alfa);
        }
    }

    // Each row picks a different goal, counter and connection layout, so every alternative section
    // form of the file is written and read once.
    void roundTrip_data() {
        QTest::addColumn<int>("mas");
        QTest::addColumn<int>("multiDsa");
        QTest::addColumn<int>("interfase");
        QTest::newRow("one goal set, one counter, TCP") << 1 << 1 << 1;
        QTest::newRow("three goal sets, three counters, serial") << 3 << 3 << 0;
        QTest::newRow("two goal sets, five counters, Internet") << 2 << 5 << 2;
    }
    void roundTrip() {
        QFETCH(int, mas);
        QFETCH(int, multiDsa);
        QFETCH(int, interfase);
        const BoardConfig written = fullBoard(dir(), mas, multiDsa, interfase);
        // With BoardDir set to dir(), this writes Full.qvb. The write at 795 passes the name with
        // its extension and reaches the same file.
        WriteBoardFile(written, u"Full"_s);
        BoardConfig read;
        read.BoardDir = dir();
        // Members that the file form of the chosen variant does not hold keep the zero state.
        ReadBoardFile(read, u"Full"_s, kNow);
        BoardConfig expected = written;
        // With one goal set, only Meta and Ciclo are stored; otherwise only MetaSet is stored. Two
        // sets leave set 3 unstored.
        if (mas == 1)
            expected.MetaSet = {};
        else
            expected.Meta = {}, expected.Ciclo = {};
        if (mas == 2) expected.MetaSet[3] = {};
        // Only the cycles the chosen layout stores are adjusted. For example, with mas 1 an empty
        // Ciclo[3] is expected back as {0, 0, true, true}, while the MetaSet cycles, cleared
        // above, stay zero.
        for (int i = 1; i <= kMaxCiclos; ++i) { // empty cycles read back as empty with both flags set
            for (Cycle* cy : {&expected.Ciclo[i], &expected.MetaSet[1].Ciclo[i],
                              &expected.MetaSet[2].Ciclo[i], &expected.MetaSet[3].Ciclo[i]})
                if (cy->isEmpty() && (mas == 1 ? cy == &expected.Ciclo[i] : cy != &expected.Ciclo[i]) &&
                    !(mas == 2 && cy == &expected.MetaSet[3].Ciclo[i]))
                    *cy = {0, 0, true, true};
        }
        // One counter stores the single-counter members and no DSA. More counters store DSA
        // entries up to multiDsa only; with multiDsa 3, entries 4 and 5 from fillBoard are
        // cleared.
        if (multiDsa == 1) {
            expected.DSA = {};
        } else {
            expected.Valor = 0, expected.Ant = 0, expected.HayAnt = false, expected.ContHrsMin = false;
            expected.HrsMin = 0, expected.ContTxt.clear(), expected.ValorContSec1 = 0,
            expected.ValorContSec2 = 0;
            expected.Cont1Txt.clear(), expected.Cont2Txt.clear();
            for (int i = multiDsa + 1; i <= kMaxDSA; ++i)
                expected.DSA[i] = {};
        }
        if (interfase == 0) {
            expected.ipa = u"0.0.0.0"_s, expected.ippuerto = 10001, expected.iptout = 1000;
            expected.dhcp = false, expected.wifi = false, expected.ssid.clear(), expected.seg = 0,
            expected.encrip = 0;
        } else {
            expected.puerto = 0, expected.bps = 2, expected.grupo = 0;
        }
        for (int i = expected.MultiNumero + 1; i <= kMaxZonas; ++i)
            expected.Zona[i] = {};
        // Reading fills Nombre from the file name with its extension.
        expected.Nombre = u"Full.qvb"_s;
        compareBoards(read, expected);

        // Writing what was read gives the same content again (erased sections and deleted cycle
        // keys are written anew at the end of their section or file, so the line order may move).
        const QByteArray first = readAll(dir() + u"Full.qvb"_s);
        WriteBoardFile(read, u"Full.qvb"_s);
        QCOMPARE(iniContent(readAll(dir() + u"Full.qvb"_s)), iniContent(first));
    }

    void fileOfAnotherProgram() {
        BoardConfig c;
        c.BoardDir = QStringLiteral(QUORVEL_FIXTURES "/");
        ReadBoardFile(c, u"Linea2"_s, kNow);
        QCOMPARE(int(c.Elem), 0x0B);
        QCOMPARE(int(c.ElemES), 0x04);
        QCOMPARE(int(c.ElemER), 0x0A5);
        QVERIFY(c.RljAlfa);
        QCOMPARE(c.Nombre, u"Linea2.qvb"_s);
        QCOMPARE(c.DisplNombre, u"Linea 2 Ensamble"_s);
        QCOMPARE(c.AlfaIniAdr, 3);
        QCOMPARE(c.Color[2], 2); // default: even lines 2
        QCOMPARE(c.Font[1], 16);
        QCOMPARE(c.TitTab, u"  Produccion  "_s); // quotes keep the blanks inside
        QCOMPARE(c.NumIniAdr, 16);
        QCOMPARE(c.CDig[3], u"$2"_s);
        QCOMPARE(c.MaxVal[1], 5000.5); // from NUMLIM
        QCOMPARE(c.MaxVal[2], 99.0);   // NumLimites set and no key: 99
        QCOMPARE(c.LimIA[1], 20.25);
        QCOMPARE(c.ipa, u"192.168.1.20"_s);
        QCOMPARE(c.ippuerto, 10001);
        QCOMPARE(c.ssid, u"KOVNET"_s);
        QCOMPARE(c.ModoReloj, 0);
        QCOMPARE(c.Ajsttemp, -15);
        QCOMPARE(c.RljAddr, 32); // RLJMULTI is read after RELOJ and decides
        QCOMPARE(c.Zona[1].R, u"(UTC-06:00) Guadalajara, Ciudad de México, Monterrey"_s);
        QCOMPARE(c.Tiempo, 20);
        QCOMPARE(c.Mode, 1);
        QCOMPARE(c.Alarma[1].Nom, u"Alrm1"_s);
        QCOMPARE(int(c.Alarma[2].Dias), 31);
        QCOMPARE(DateTimeText::formatTime(c.Alarma[2].Alrm), u"07:05:00"_s);
        QCOMPARE(c.SemafValor, 3);

        // Writing keeps what the writer does not touch.
        QFile::copy(c.BoardDir + u"Linea2.qvb"_s, dir() + u"Linea2.qvb"_s);
        c.BoardDir = dir();
        WriteBoardFile(c, u"Linea2"_s);
        IniFile out(dir() + u"Linea2.qvb"_s);
        // A foreign section, a foreign key in a known section and the leading comment line all
        // survive the write.
        QCOMPARE(out.readString(u"Extra Program"_s, u"Owner"_s, {}), u"Mantenimiento"_s);
        QCOMPARE(out.readString(u"VARADEX"_s, u"Comentario"_s, {}), u"escrito por otro programa"_s);
        QVERIFY(out.toBytes().startsWith("; Tablero de la linea 2"));
        QCOMPARE(out.readInteger(u"NumEnt"_s, u"NumIniAdr"_s, 0), 16);
        // Reading the written file again gives the same record.
        BoardConfig again;
        again.BoardDir = dir();
        ReadBoardFile(again, u"Linea2.qvb"_s, kNow);
        compareBoards(again, c);
    }

    // A file that does not exist raises no error. The name fills both Nombre and DisplNombre, and
    // the other members get their defaults.
    void missingFileGivesDefaults() {
        BoardConfig c;
        c.BoardDir = dir();
        ReadBoardFile(c, u"Planta2"_s, kNow);
        QCOMPARE(c.Nombre, u"Planta2.qvb"_s);
        QCOMPARE(c.DisplNombre, u"Planta2.qvb"_s);
        QCOMPARE(int(c.Elem), 0);
        QCOMPARE(c.Interfase, 0);
        QCOMPARE(c.ipa, u"0.0.0.0"_s);
        QCOMPARE(c.AutoSyncInterval, 3600000);
        QCOMPARE(c.DiggTmrAuto, 300000);
        QVERIFY(c.DiggAgrega && c.DiggEstampa);
    }

    // A file with Elem=0 and a serial interface does not reset the whole record: only the numeric
    // element's counts, title and start date and the network addresses change.
    void absentElementsKeepValues() {
        BoardConfig c = fullBoard(dir(), 1, 1, 1);
        const BoardConfig before = c;
        writeText(dir() + u"Bare.qvb"_s, "[VARADEX]\r\nElem=0\r\n[COMM]\r\nInterfase=0\r\n");
        ReadBoardFile(c, u"Bare"_s, kNow);
        // Numeric reset
        QCOMPARE(c.NumCampos, 0);
        QCOMPARE(c.NumRen, 0);
        QCOMPARE(c.NumCol, 0);
        QCOMPARE(c.TitTab, QString());
        QCOMPARE(c.NumFechaIni, kNow);
        QCOMPARE(c.CNom[1], before.CNom[1]);
        QCOMPARE(c.NumLimites, before.NumLimites);
        // Other elements keep what they held
        QCOMPARE(c.ModoReloj, before.ModoReloj);
        QCOMPARE(c.Alarma[1], before.Alarma[1]);
        QCOMPARE(c.Zona[3], before.Zona[3]);
        QCOMPARE(c.MetaSet[2], before.MetaSet[2]);
        // Serial after network: addresses reset, wireless settings untouched
        QCOMPARE(c.ipa, u"0.0.0.0"_s);
        QCOMPARE(c.ippuerto, 10001);
        QCOMPARE(c.iptout, 1000);
        QCOMPARE(c.ssid, before.ssid);
        QCOMPARE(c.wifi, before.wifi);
        // ...and writing the bare board stores none of them
        WriteBoardFile(c, u"Bare"_s);
        IniFile out(dir() + u"Bare.qvb"_s);
        // A board with no element on serial writes only these four sections.
        QCOMPARE(out.sectionNames(), (QStringList{u"VARADEX"_s, u"COMM"_s, u"DISP"_s, u"DIGGER"_s}));
    }

    // With no limit keys, MaxVal comes from the digit count: 3 digits give 999, while 0 and
    // negative counts give 0.
    void maxValFromDigits() {
        writeText(dir() + u"Dig.qvb"_s, "[VARADEX]\nElem=2\n[NUMENT]\nNumCampos=3\n"
                                        "[CAMPOSNUM]\nCDig1=3\nCDig2=0\nCDig3=-2\n");
        BoardConfig c;
        c.BoardDir = dir();
        ReadBoardFile(c, u"Dig"_s, kNow);
        QCOMPARE(c.MaxVal[1], 999.0);
        QCOMPARE(c.MaxVal[2], 0.0);
        QCOMPARE(c.MaxVal[3], 0.0);
    }

    // A key that is not an integer throws QuorvelError and stops the read there. Values before it
    // (TitTab, CNom2) are already stored, and CNom3, which comes after it, keeps its old value.
    void badDigitsStopReading() {
        writeText(dir() + u"Bad.qvb"_s, "[VARADEX]\nElem=2\n[NUMENT]\nNumCampos=3\nTitTab=T\n"
                                        "[CAMPOSNUM]\nCNom1=A\nCDig1=2\nCNom2=B\nCDig2=dos\nCNom3=C\n");
        BoardConfig c;
        c.BoardDir = dir();
        c.CNom[3] = u"before"_s;
        try {
            ReadBoardFile(c, u"Bad"_s, kNow);
            QFAIL("no error");
        } catch (const QuorvelError& e) {
            QCOMPARE(e.message(), u"'dos' is not a valid integer value"_s);
        }
        QCOMPARE(c.TitTab, u"T"_s);
        QCOMPARE(c.CNom[2], u"B"_s);
        QCOMPARE(c.CNom[3], u"before"_s);
    }

    // The file is first seeded with keys the record does not hold: cycle 5, alarm 17 and meeting
    // 9. Writing the board must remove them.
    void cyclesAndAlarmsLeaveNoStaleKeys() {
        BoardConfig c = fullBoard(dir(), 1, 1, 1);
        writeText(dir() + u"Cyc.qvb"_s, "[METACT]\nCicloI5=01:00:00\nCicloF5=02:00:00\nCicloIt5=1\n"
                                        "[RLJALRM]\nNom17=vieja\n[RLJREU]\nNumero=9\nNom9=x\n");
        WriteBoardFile(c, u"Cyc"_s);
        IniFile out(dir() + u"Cyc.qvb"_s);
        QVERIFY(!out.valueExists(u"METACT"_s, u"CicloI5"_s));
        QVERIFY(!out.valueExists(u"METACT"_s, u"CicloIt5"_s));
        QCOMPARE(out.readString(u"METACT"_s, u"CicloF2"_s, {}), u"24:00:00"_s);
        QVERIFY(!out.valueExists(u"METACT"_s, u"CicloI3"_s));
        QVERIFY(!out.valueExists(u"RLJALRM"_s, u"Nom17"_s));
        QVERIFY(!out.valueExists(u"RLJALRM"_s, u"Nom2"_s)); // empty alarm slot not written
        QCOMPARE(out.readInteger(u"RLJREU"_s, u"Numero"_s, 0), 4);
        QVERIFY(!out.valueExists(u"RLJREU"_s, u"Nom9"_s));
        QCOMPARE(out.readInteger(u"RLJALRMNW"_s, u"Mode"_s, -1), 0); // section-level output is stored
        BoardConfig r;
        r.BoardDir = dir();
        ReadBoardFile(r, u"Cyc"_s, kNow);
        // The 24:00:00 end reads back as 1.0. The removed cycle 5 reads as an empty cycle with
        // both flags set, and alarm 2, which was not written, gets the default name Alrm2.
        QCOMPARE(r.Ciclo[2].CicloF, 1.0);
        QCOMPARE(r.Ciclo[5], (Cycle{0, 0, true, true}));
        QCOMPARE(r.Alarma[2].Nom, u"Alrm2"_s);
        QCOMPARE(r.Mode, 0);
    }

    // Every count in the file is above its bound. The checks show the bounds: 8 lines, 9 columns,
    // 50 fields, rows and columns, 3 goal sets and 20 zones.
    void countsAboveBoundsAreClamped() {
        writeText(dir() + u"Big.qvb"_s,
                  "[VARADEX]\nElem=" + QByteArray::number(elAlfa | elNum | elMetAct | elCont | elReloj) +
                      "\nElemER=64\n[ALFA]\nNumLineas=12\nNumColumnas=10\n"
                      "[NUMENT]\nNumCampos=80\nNumRen=51\nNumCol=99\n"
                      "[METACT]\nMAs=7\nNumCampos=60\nNumRen=70\n"
                      "[CONT]\nMultiDSA=9\nValor=5\n[RLJMULTI]\nNumero=33\n");
        BoardConfig c;
        c.BoardDir = dir();
        ReadBoardFile(c, u"Big"_s, kNow);
        QCOMPARE(c.NumLineas, 8);
        QCOMPARE(c.NumColumnas, 9);
        QCOMPARE(c.NumCampos, 50);
        QCOMPARE(c.NumRen, 50);
        QCOMPARE(c.NumCol, 50);
        QCOMPARE(c.MAs, 3);
        QCOMPARE(c.MANumCampos, 50);
        QCOMPARE(c.MANumRen, 50);
        QCOMPARE(c.MultiNumero, 20);
        QCOMPARE(c.MultiDSA, 9); // kept: neither counter form is read
        QCOMPARE(c.Valor, 0);
        // Fields up to the clamped count get default names of the form "Campo N".
        QCOMPARE(c.CNom[50], u"Campo 50"_s);
        WriteBoardFile(c, u"Big"_s); // and writing never runs past the arrays
    }

    // A name stored in the file is cut down to a file name: directory parts, backslashes and a
    // drive are dropped, and ".." alone gives the board file's own name.
    void namesStayInBoardDir_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("parent directories") << "../../etc/passwd.qvb"
                                            << "passwd.qvb";
        QTest::newRow("backslashes and drive") << "C:\\Windows\\evil.qvb"
                                               << "evil.qvb";
        QTest::newRow("dot-dot alone") << ".."
                                       << "Name.qvb";
        QTest::newRow("plain") << "Otro.qvb"
                               << "Otro.qvb";
    }
    void namesStayInBoardDir() {
        QFETCH(QString, stored);
        QFETCH(QString, nombre);
        writeText(dir() + u"Name.qvb"_s, "[VARADEX]\nNombre=" + stored.toLatin1() + "\n");
        BoardConfig c;
        c.BoardDir = dir();
        ReadBoardFile(c, u"Name"_s, kNow);
        QCOMPARE(c.Nombre, nombre);
        // When the expected name has an empty base name, both sides of this comparison are the
        // same call.
        QCOMPARE(EventLog::LogFileName(c.Nombre), QFileInfo(nombre).completeBaseName().isEmpty()
                                                      ? EventLog::LogFileName(c.Nombre)
                                                      : EventLog::LogFileName(nombre));
        // Whatever the stored name, the log file name has no directory part.
        QVERIFY(!EventLog::LogFileName(c.Nombre).contains(u'/'));
    }

    void failedWriteKeepsTheOldFile() {
        BoardConfig c = fullBoard(dir(), 1, 1, 1);
        // A directory where the board file should be.
        QDir(dir()).mkpath(u"Blocked.qvb"_s);
        try {
            WriteBoardFile(c, u"Blocked"_s);
            QFAIL("no error");
        } catch (const QuorvelError& e) {
            // The message gives the full path built from BoardDir.
            QCOMPARE(e.message(), u"Unable to write to %1Blocked.qvb"_s.arg(dir()));
        }
        // A board file under a missing directory.
        c.BoardDir = dir() + u"missing/"_s;
        QVERIFY_THROWS_EXCEPTION(QuorvelError, WriteBoardFile(c, u"X"_s));
        // The writer does not create a missing board directory.
        QVERIFY(!QFileInfo::exists(c.BoardDir));
    }
};

QTEST_GUILESS_MAIN(TestBoardFile)
#include "tst_boardfile.moc"
