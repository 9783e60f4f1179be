#include "CHILDWIN.h"
#include "ConfigLimitesNumericos.h"
#include "Configuracion.h"
#include "ErrorDisplay.h"
#include "IniFile.h"
#include "MAIN.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
TBoardConfig numericBoard(int limites = 0) {
    TBoardConfig c;
    c.Nombre = u"Linea.qvb"_s;
    c.Elem = elNum;
    c.Interfase = 1, c.ipa = u"10.0.0.5"_s, c.ippuerto = 10001, c.iptout = 1000;
    c.TitTab = u"Produccion"_s;
    c.NumCampos = 5, c.NumRen = 5, c.NumCol = 1, c.NumIniAdr = 1, c.NumLimites = limites;
    for (int k = 1; k <= 5; ++k)
        c.CNom[k] = u"Campo %1"_s.arg(k), c.CDig[k] = u"4"_s;
    c.NumTmrAutoRd = 300000;
    return c;
}
} // namespace

class TestConfiguracion : public QObject {
    Q_OBJECT
    QStringList m_errors, m_info;

private slots:
    void init() {
        m_errors.clear();
        m_info.clear();
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
    }

    void pagesByElements_data() {
        QTest::addColumn<int>("elem");
        QTest::addColumn<int>("elemER");
        QTest::addColumn<bool>("rljAlfa");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("clock only") << int(elReloj) << 0 << false << QStringList{u"Comunicacion"_s, u"Reloj"_s};
        QTest::newRow("clock with alarms") << int(elReloj) << int(erAlarmas) << false
                                           << QStringList{u"Comunicacion"_s, u"Reloj"_s, u"Reloj-Alarmas"_s};
        QTest::newRow("clock with text part") << int(elReloj) << int(erAlfa16x32) << true
                                              << QStringList{u"Comunicacion"_s, u"Reloj Alfa"_s};
        QTest::newRow("multi-region") << int(elReloj) << int(erMulti) << false
                                      << QStringList{u"Comunicacion"_s, u"Reloj"_s, u"Reloj Multiregion"_s};
        QTest::newRow("text lines") << int(elAlfa) << 0 << false
                                    << QStringList{u"Comunicacion"_s, u"Archivos"_s, u"Alfanumericos"_s};
        QTest::newRow("numeric") << int(elNum) << 0 << false
                                 << QStringList{u"Comunicacion"_s, u"Archivos"_s, u"Numericos"_s, u"Display"_s};
        QTest::newRow("goal, counter, crono, digger")
            << int(elMetAct | elCont | elCrono | elDigger) << 0 << false
            << QStringList{u"Comunicacion"_s, u"Meta-Actual"_s, u"Meta-Actual Archivo"_s, u"Digger"_s, u"Contador"_s, u"Timer"_s};
    }
    void pagesByElements() {
        QFETCH(int, elem);
        QFETCH(int, elemER);
        QFETCH(bool, rljAlfa);
        QFETCH(QStringList, pages);
        CurrentBoardConfig = TBoardConfig{};
        CurrentBoardConfig.Elem = uint8_t(elem), CurrentBoardConfig.ElemER = uint16_t(elemER);
        CurrentBoardConfig.RljAlfa = rljAlfa;
        TfConfiguracion d;
        d.FormShow();
        QCOMPARE(d.ShownPages(), pages);
    }

    void limitsPageWithLimits() {
        CurrentBoardConfig = numericBoard(3);
        CurrentBoardConfig.LimTipo[2] = 6;
        CurrentBoardConfig.LimSR[2] = 90, CurrentBoardConfig.LimSA[2] = 80.5, CurrentBoardConfig.LimIA[2] = 20;
        CurrentBoardConfig.LimIR[2] = 10;
        CurrentBoardConfig.LimB[2] = u"0010"_s, CurrentBoardConfig.LimA[2] = u"0090"_s;
        TfConfiguracion d;
        d.FormShow();
        QVERIFY(d.ShownPages().contains(u"Limites Numericos"_s));
        QCOMPARE(d.lvLimitesNum->topLevelItem(1)->text(2), u"3 colores con limite inferior y superior"_s);
        QCOMPARE(d.lvLimitesNum->topLevelItem(1)->text(3), u"90, 80.5, 20, 10"_s);
        QVERIFY(!d.gbxModoDisplayNumLim->isHidden());
        QVERIFY(d.gbRgModoDisp->isHidden());
        QVERIFY(d.TryStore());
        QCOMPARE(CurrentBoardConfig.LimB[2], u"0010"_s); // carried through unchanged
        QCOMPARE(CurrentBoardConfig.LimA[2], u"0090"_s);

        // "Editar" with no row selected, then with one: the limits dialog's results go in at once.
        d.Inform = [this](const QString& m) { m_info << m; };
        d.lvLimitesNum->setCurrentItem(nullptr);
        d.bbEditarLimiteClick();
        QCOMPARE(m_info, QStringList{u"Selecciona un campo para editar"_s});
        d.lvLimitesNum->setCurrentItem(d.lvLimitesNum->topLevelItem(0));
        d.ShowLimites = [](TfConfigLimitesNum& l) {
            l.FormShow();
            l.icbxTipo->setCurrentIndex(3);
            l.seSupARojo->setValue(80);
            l.seSupAAmbar->setValue(70);
            l.seMaxValBottomClick();
            l.btnAceptarClick();
            return l.result() == QDialog::Accepted;
        };
        d.bbEditarLimiteClick();
        QCOMPARE(CurrentBoardConfig.LimTipo[1], 3);
        QCOMPARE(CurrentBoardConfig.LimSR[1], 80.0);
        QCOMPARE(CurrentBoardConfig.Decim[1], 1);
        QCOMPARE(CurrentBoardConfig.MaxVal[1], 999.9);
        QCOMPARE(d.lvLimitesNum->topLevelItem(0)->text(2), u"3 colores con limite superior"_s);
    }

    void communicationAndAddresses() {
        CurrentBoardConfig = numericBoard();
        CurrentBoardConfig.Elem |= elCont;
        CurrentBoardConfig.MultiDSA = 1, CurrentBoardConfig.ContAddr = 20;
        TfConfiguracion d;
        d.FormShow();
        QCOMPARE(d.vleNumAdr->rowCount(), 6);
        QCOMPARE(d.vleNumAdr->item(5, 0)->text(), u"Contador"_s);
        QCOMPARE(d.vleNumAdr->item(5, 1)->text(), u"6"_s); // after the five fields
        QVERIFY(!d.gbSerial->isEnabled());
        // Serial now: the network values go.
        d.rgTipo->button(0)->click();
        QVERIFY(d.gbSerial->isEnabled());
        QVERIFY(!d.gbTCP->isEnabled());
        d.cbPuerto->setCurrentIndex(3);
        d.cbGpo->setCurrentIndex(2);
        QVERIFY(d.TryStore());
        QCOMPARE(CurrentBoardConfig.ContAddr, 6);
        QCOMPARE(CurrentBoardConfig.Interfase, 0);
        QCOMPARE(CurrentBoardConfig.ipa, QString());
        QCOMPARE(CurrentBoardConfig.ippuerto, 0);
        QCOMPARE(CurrentBoardConfig.iptout, 0);
        QCOMPARE(CurrentBoardConfig.puerto, 3);
        QCOMPARE(CurrentBoardConfig.grupo, 2);
        QCOMPARE(CurrentBoardConfig.AutoSyncInterval, 3600000);

        // A new first address moves the fields at once; the counter row keeps its address.
        d.FormShow();
        d.seNumIniAdr->setValue(10);
        QCOMPARE(CurrentBoardConfig.NumIniAdr, 10);
        QCOMPARE(d.vleNumAdr->item(4, 1)->text(), u"14"_s);
        QCOMPARE(d.vleNumAdr->item(5, 1)->text(), u"6"_s);
    }

    void aFailedConversionStoresNothing() {
        CurrentBoardConfig = numericBoard();
        const TBoardConfig before = CurrentBoardConfig;
        TfConfiguracion d;
        d.FormShow();
        d.eTituloTablero->setText(u"Otro titulo"_s);
        d.mePuerto->setText(u"diez mil"_s);
        QVERIFY(!d.TryStore());
        QCOMPARE(m_errors, QStringList{u"'diez mil' is not a valid integer value"_s});
        QVERIFY(CurrentBoardConfig == before); // not half-stored
        d.mePuerto->setText(u"10002"_s);
        QVERIFY(d.TryStore());
        QCOMPARE(CurrentBoardConfig.TitTab, u"Otro titulo"_s);
        QCOMPARE(CurrentBoardConfig.ippuerto, 10002);
    }

    void alphanumericPage() {
        CurrentBoardConfig = TBoardConfig{};
        TBoardConfig& c = CurrentBoardConfig;
        c.Elem = elAlfa, c.AnchoLinea = 40, c.NumLineas = 5, c.NumColumnas = 3;
        c.AnchoCol[1] = 20, c.AnchoCol[2] = 5, c.AnchoCol[3] = 15, c.Color[1] = 2, c.Color[5] = 1, c.Color[6] = 2;
        TfConfiguracion d;
        d.FormShow();
        QCOMPARE(d.ccb[0]->currentIndex(), 2);
        QVERIFY(!d.lLinea[4]->isHidden());
        QVERIFY(d.lLinea[5]->isHidden());
        d.cbNumCol->setCurrentIndex(3); // 4 columns: the new one gets 1
        QCOMPARE(d.sgNumCol->columnCount(), 4);
        QCOMPARE(d.sgNumCol->item(0, 3)->text(), u"1"_s);
        d.sgNumCol->item(0, 1)->setText(u"0"_s); // a width of 0 becomes 1
        QCOMPARE(d.sgNumCol->item(0, 1)->text(), u"1"_s);
        d.cbNumLineas->setCurrentIndex(3);
        QVERIFY(d.lLinea[3]->isHidden());
        d.ccb[2]->setCurrentIndex(1);
        QVERIFY(d.TryStore());
        QCOMPARE(c.NumLineas, 3);
        QCOMPARE(c.NumColumnas, 4);
        QCOMPARE(c.AnchoCol[4], 1);
        QCOMPARE(c.AnchoCol[2], 1);
        QCOMPARE(c.Color[3], 1);
        QCOMPARE(c.Color[6], 2); // lines beyond the count keep theirs
        QCOMPARE(d.eNombre->isReadOnly(), true);
    }

    void numericPage() {
        CurrentBoardConfig = numericBoard();
        TBoardConfig& c = CurrentBoardConfig;
        c.NumCampos = 9, c.NumRen = 9, c.NumCol = 1;
        for (int k = 1; k <= 9; ++k)
            c.CNom[k] = u"Campo %1"_s.arg(k), c.CDig[k] = u"4"_s;
        c.NumTmrAutoRd = 30000;
        TfConfiguracion d;
        d.FormShow();
        QCOMPARE(d.seNumMinutos->value(), 30);
        QVERIFY(d.rbNumSeg->isChecked());
        QVERIFY(!d.seNumMinutos->isEnabled()); // no automatic reading
        d.seCamposNum->stepBy(1); // the up arrow
        QCOMPARE(d.vleCamposNum->rowCount(), 10);
        QCOMPARE(d.vleCamposNum->item(9, 0)->text(), u"Campo 10"_s);
        QCOMPARE(d.seRen->value(), 10);
        QCOMPARE(d.seCol->value(), 1);
        d.seRen->setValue(3);
        d.seRenStep();
        QCOMPARE(d.seCol->value(), 4);
        d.vleCamposNum->item(0, 0)->setText(u"Piezas buenas"_s); // 13 characters
        qobject_cast<QComboBox*>(d.vleCamposNum->cellWidget(1, 1))->setCurrentText(u"6"_s);
        d.cbNumAutoRead->setChecked(true);
        QVERIFY(d.seNumMinutos->isEnabled());
        d.seNumMinutos->setValue(2);
        d.rbNumMin->setChecked(true);
        d.dtpHoraInicio->setTime(QTime(7, 45, 30));
        d.rgNombresUsar->button(1)->click();
        QVERIFY(!d.pcNomRenCol->isHidden());
        QVERIFY(d.TryStore());
        QCOMPARE(c.NumCampos, 10);
        QCOMPARE(c.NumRen, 3);
        QCOMPARE(c.NumCol, 4);
        QCOMPARE(c.NumMaxWidth, 6);
        QCOMPARE(c.NumTitMaxWidth, 13);
        QCOMPARE(c.CNom[10], u"Campo 10"_s);
        QCOMPARE(c.NumAutoRead, 1);
        QCOMPARE(c.NumTmrAutoRd, 120000);
        QCOMPARE(DateTimeText::formatTime(c.NumHoraIni), u"07:45:00"_s);
        QCOMPARE(c.NomUsar, 1);

        // 50 fields: the up arrow appends nothing more.
        while (d.vleCamposNum->rowCount() < 50)
            d.seCamposNumStep(true);
        d.seCamposNumStep(true);
        QCOMPARE(d.vleCamposNum->rowCount(), 50);
    }

    void limitsDialog() {
        TfConfigLimitesNum l;
        QStringList warned;
        l.Warn = [&](const QString& m) { warned << m; };
        l.digitos = 4, l.decimales = 0, l.tipolimite = 3;
        l.FormShow();
        QCOMPARE(l.maxval, 9999.0);
        QCOMPARE(l.seSupARojo->maximum(), 9999.0);
        QVERIFY(l.seSupAAmbar->isEnabled());
        QVERIFY(!l.seInfARojo->isEnabled());
        for (double expected : {999.9, 99.99, 9.999, 9.999}) {
            l.seMaxValBottomClick();
            QCOMPARE(l.seMaxVal->value(), expected);
        }
        for (double expected : {99.99, 999.9, 9999.0, 9999.0}) {
            l.seMaxValTopClick();
            QCOMPARE(l.seMaxVal->value(), expected);
        }
        l.seSupAAmbar->setValue(80);
        l.seSupARojo->setValue(70);
        l.btnAceptarClick();
        QCOMPARE(warned, QStringList{u"Error en los valores"_s});
        QVERIFY(l.isVisible() || l.result() != QDialog::Accepted);
        l.seSupARojo->setValue(90);
        l.seMaxValBottomClick();
        l.seMaxValBottomClick();
        l.btnAceptarClick();
        QCOMPARE(l.result(), int(QDialog::Accepted));
        QCOMPARE(l.decimales, 2);
        QCOMPARE(l.maxval, 99.99);

        l.decimales = 2, l.tipolimite = 6;
        l.limInfRjo = 10, l.limInfAmb = 20, l.limSupAmb = 80, l.limSupRjo = 90;
        l.digitos = 4;
        l.FormShow();
        QCOMPARE(l.seSupARojo->singleStep(), 0.01);
        QCOMPARE(l.seSupARojo->maximum(), 99.99);
        l.seInfAAmbar->setValue(85);
        warned.clear();
        l.btnAceptarClick();
        QCOMPARE(warned.size(), 1);
    }

    void configureCommand() {
        QTemporaryDir dir;
        QFile f(dir.filePath(u"Linea.qvb"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[VARADEX]\r\nElem=2\r\n[NUMENT]\r\nNumCampos=2\r\nNumRen=2\r\nNumCol=1\r\nTitTab=Viejo\r\n"
                "[COMM]\r\nInterfase=1\r\nipa=10.0.0.5\r\n");
        f.close();
        TMainForm w;
        QStringList info;
        w.Inform = [&](const QString& m) { info << m; };
        w.actConfigura->trigger();
        QCOMPARE(info, QStringList{u"No hay Varadex abiertos para configurar"_s});
        w.OpenBoards({f.fileName()});
        w.ShowConfiguracion = [](TfConfiguracion& d) {
            d.FormShow();
            d.eTituloTablero->setText(u"Nuevo"_s);
            d.seCamposNum->stepBy(1); // the up arrow
            d.TryStore();
        };
        w.actConfigura->trigger();
        QCOMPARE(IniFile(f.fileName()).readString(u"NUMENT"_s, u"TitTab"_s, {}), u"Nuevo"_s);
        QCOMPARE(IniFile(f.fileName()).readInteger(u"NUMENT"_s, u"NumCampos"_s, 0), 3);
        QCOMPARE(w.ActiveBoard()->lTitulo->text(), u"Nuevo"_s);
        QCOMPARE(w.ActiveBoard()->sgN->rowCount(), 4); // rebuilt: three rows of one field
    }
};

QTEST_MAIN(TestConfiguracion)
#include "tst_configuracion.moc"
