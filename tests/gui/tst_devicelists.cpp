// The device lists of the main window, the device menu and the IP and WLAN settings, against
// virtual devices on loopback.
#include "CHILDWIN.h"
#include "ConfigIP.h"
#include "DeviceLists.h"
#include "ErrorDisplay.h"
#include "IniFile.h"
#include "MAIN.h"
#include "SimRunner.h"
#include "dNetConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
constexpr quint16 kPort = 50718;

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

SimBoardSpec device(int n, const char* type) {
    SimBoardSpec s;
    s.name = u"D%1"_s.arg(n);
    s.address = QHostAddress(u"127.0.4.%1"_s.arg(n));
    s.refuse = true;
    s.udpPort = kPort;
    s.type = QString::fromLatin1(type);
    s.mac = u"00204A04%1"_s.arg(n, 4, 16, QChar(u'0')).toUpper();
    return s;
}
} // namespace

class TestDeviceLists : public QObject {
    Q_OBJECT
    std::unique_ptr<SimRunner> m_sim;
    QTemporaryDir m_dir;
    QStringList m_errors, m_info;

    std::unique_ptr<TMainForm> mainForm() {
        auto w = std::make_unique<TMainForm>();
        w->NetConfig()->Settings.broadcast = QHostAddress(u"127.255.255.255"_s);
        w->NetConfig()->Settings.port = kPort;
        w->Devices()->Inform = [this](const QString& m) { m_info << m; };
        w->Devices()->StepMs = 5;
        return w;
    }
    void search(TMainForm& w) {
        QSignalSpy done(w.Devices(), &TDevicePanel::searchDone);
        w.actFindLeds->trigger();
        QVERIFY(done.wait(10000));
    }

private slots:
    void initTestCase() {
        m_sim = std::make_unique<SimRunner>();
        QVERIFY(m_sim->add(device(2, "R")) && m_sim->add(device(3, "T")) && m_sim->add(device(4, "C")) &&
                m_sim->add(device(5, "RT")));
        SimBoardSpec wifi = device(6, "C");
        wifi.ssid = u"Oficina"_s, wifi.netType = 0, wifi.security = 2, wifi.encryption = 3, wifi.cipher = 3;
        QVERIFY(m_sim->add(wifi));
        QVERIFY(m_sim->broadcast(kPort));
    }
    void init() {
        m_errors.clear();
        m_info.clear();
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
        CurrentBoardConfig = TBoardConfig{};
    }

    void searchFillsThePages() {
        auto w = mainForm();
        TDevicePanel* p = w->Devices();
        w->show(); // a shown list tries to edit the item made current; that must ask nothing
        search(*w);
        QVERIFY2(m_info.isEmpty(), qPrintable(m_info.join(u'\n')));
        QCOMPARE(p->lvEquipos->topLevelItemCount(), 5); // every device, "RT" too
        QCOMPARE(p->lists[0]->topLevelItemCount(), 1);  // Relojes
        QCOMPARE(p->lists[1]->topLevelItemCount(), 1);
        QCOMPARE(p->lists[3]->topLevelItemCount(), 2);
        QVERIFY(!p->PageVisible(2)); // no alphanumeric board: its page is hidden
        QCOMPARE(p->ActivePage(), 3); // the last page with items is the active one
        QCOMPARE(p->lists[3]->topLevelItem(0)->text(0), u"00204A040004"_s);
        QCOMPARE(p->lists[3]->topLevelItem(0)->text(2), u"127.0.4.4"_s);
        QVERIFY(w->actFindLeds->isEnabled());
        // Views of the active page only.
        p->lists[3]->setCurrentItem(p->lists[3]->topLevelItem(0));
        p->VerIP();
        QCOMPARE(p->lists[3]->topLevelItem(0)->text(0), u"127.0.4.4"_s);
        QCOMPARE(p->lists[0]->topLevelItem(0)->text(0), u"00204A040002"_s);
        QCOMPARE(p->lvEquipos->topLevelItem(0)->text(0), u"00204A040002"_s);
        p->VerMAC();
        QCOMPARE(p->lists[3]->topLevelItem(0)->text(0), u"00204A040004"_s);
        // The menu follows the selection.
        p->pmEquiposPopup();
        QVERIFY(p->actAsignaIPAction->isEnabled());
        p->lists[3]->setCurrentItem(nullptr);
        p->pmEquiposPopup();
        for (QAction* a : p->pmEquipos->actions())
            QVERIFY(!a->isEnabled() || a->isSeparator());
    }

    void assignAndRename() {
        auto w = mainForm();
        TDevicePanel* p = w->Devices();
        writeFile(m_dir.filePath(u"Uno.qvb"_s), "[VARADEX]\r\nElem=4\r\n[COMM]\r\nInterfase=1\r\n");
        writeFile(m_dir.filePath(u"Dos.qvb"_s), "[VARADEX]\r\nElem=4\r\n[COMM]\r\nInterfase=1\r\n");
        // Without a board window: the messages, and nothing changes.
        search(*w);
        p->lists[3]->setCurrentItem(p->lists[3]->topLevelItem(0));
        p->actAsignaEquipo();
        QCOMPARE(m_info, QStringList{u"No hay archivos abiertos para asignar"_s});
        QVERIFY(!p->lists[3]->mayEdit());
        QCOMPARE(m_info.last(), u"No hay archivos abiertos para establecer otro nombre"_s);

        w->OpenBoards({m_dir.filePath(u"Uno.qvb"_s), m_dir.filePath(u"Dos.qvb"_s)}); // Dos is active
        p->lists[3]->setCurrentItem(p->lists[3]->topLevelItem(0));
        p->actAsignaEquipo();
        IniFile dos(m_dir.filePath(u"Dos.qvb"_s));
        QCOMPARE(dos.readString(u"COMM"_s, u"ipa"_s, {}), u"127.0.4.4"_s);
        QCOMPARE(dos.readString(u"VARADEX"_s, u"MacAddr"_s, {}), u"00204A040004"_s);
        QCOMPARE(dos.readString(u"VARADEX"_s, u"DisplNombre"_s, {}), u"00204A040004"_s);
        QCOMPARE(w->ActiveBoard()->Config.ipa, u"127.0.4.4"_s);

        // Renaming by editing the caption: the device and the active board take the name.
        QVERIFY(p->lists[3]->mayEdit());
        p->lists[3]->topLevelItem(0)->setText(0, u"Patio"_s);
        QCOMPARE(w->NetConfig()->Equipos[u"00204A040004"_s].Alias, u"Patio"_s);
        QCOMPARE(IniFile(m_dir.filePath(u"Dos.qvb"_s)).readString(u"VARADEX"_s, u"DisplNombre"_s, {}), u"Patio"_s);
        QVERIFY(!IniFile(m_dir.filePath(u"Uno.qvb"_s)).valueExists(u"VARADEX"_s, u"DisplNombre"_s)); // not written
        search(*w);
        QCOMPARE(p->lists[3]->topLevelItem(0)->text(0), u"Patio"_s); // the alias lasts
    }

    void strips() {
        auto w = mainForm();
        TDevicePanel* p = w->Devices();
        p->Muestra();
        QCOMPARE(p->Panel1->width(), 115);
        QCOMPARE(p->gbRed->title(), u"Red"_s);
        p->Oculta();
        QCOMPARE(p->Panel1->minimumWidth(), 18);
        QCOMPARE(p->gbRed->title(), QString());
        QCOMPARE(p->pnlMuestra->minimumWidth(), 10);
        QCOMPARE(p->pnlOculta->minimumHeight(), 0);
    }

    void dialogChecks_data() {
        QTest::addColumn<bool>("ipMode");
        QTest::addColumn<QStringList>("inputs"); // ip1, ip2 | ssid, key, security, adhoc
        QTest::addColumn<QString>("error");
        QTest::newRow("0.0.0.0") << true << QStringList{u"0.0.0.0"_s, u"0.0.0.0"_s} << "Direccion IP invalida o en blanco";
        QTest::newRow("broadcast") << true << QStringList{u"10.0.0.7"_s, u"255.255.255.255"_s} << "Direccion IP invalida o en blanco";
        QTest::newRow("blank") << true << QStringList{u""_s, u""_s} << "Direccion IP invalida o en blanco";
        QTest::newRow("differ") << true << QStringList{u"10.0.0.7"_s, u"10.0.0.8"_s}
                                << "La nueva IP y su confirmacion no coinciden";
        QTest::newRow("good IP") << true << QStringList{u"10.0.0.7"_s, u"10.0.0.7"_s} << "";
        QTest::newRow("no SSID") << false << QStringList{u""_s, u"k"_s, u"2"_s, u"0"_s}
                                 << "El campo SSID tiene que tener un nombre de red";
        QTest::newRow("no key") << false << QStringList{u"Red"_s, u""_s, u"2"_s, u"0"_s}
                                << "El campo Key tiene que tener una clave de red";
        QTest::newRow("lower-case WEP") << false << QStringList{u"Red"_s, u"0a1b"_s, u"1"_s, u"0"_s} << "Campo Key no valido";
        QTest::newRow("odd WEP") << false << QStringList{u"Red"_s, u"0A1"_s, u"1"_s, u"0"_s} << "Campo Key no valido";
        QTest::newRow("long SSID") << false << QStringList{QString(33, u'S'), u"k"_s, u"2"_s, u"0"_s}
                                   << "El SSID no puede tener mas de 32 caracteres";
        QTest::newRow("good WLAN") << false << QStringList{u"Red"_s, u"0A1B2C3D4E"_s, u"1"_s, u"0"_s} << "";
    }
    void dialogChecks() {
        QFETCH(bool, ipMode);
        QFETCH(QStringList, inputs);
        QFETCH(QString, error);
        QByteArray ip = "10.0.0.5";
        TWlanFields wlan;
        wlan.WlanSsid = u"Oficina"_s;
        TfConfigIP d(ip, wlan);
        d.ModoIP = ipMode;
        d.ModoWLAN = !ipMode;
        d.FormShow();
        QCOMPARE(d.tsip->isEnabled(), ipMode);
        QCOMPARE(d.edKey->text(), QString()); // the key field always starts empty
        if (ipMode) {
            QCOMPARE(d.IPAddActual->text(), u"10.0.0.5"_s);
            d.IPAdd1->setText(inputs[0]);
            d.IPAdd2->setText(inputs[1]);
        } else {
            d.edSSID->setText(inputs[0]);
            d.edKey->setText(inputs[1]);
            d.cbSeguridad->setCurrentIndex(inputs[2].toInt());
            d.cbSeguridadChange();
        }
        d.bAceptarClick();
        QCOMPARE(m_errors, error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(d.result(), error.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (error.isEmpty() && ipMode)
            QCOMPARE(ip, QByteArray("\x0A\x00\x00\x07", 4));
        if (error.isEmpty() && !ipMode) {
            QCOMPARE(wlan.WlanSsid, u"Red"_s);
            QCOMPARE(wlan.WlanSeguridad, 1);
        }
    }

    void dialogLists() {
        QByteArray ip;
        TWlanFields wlan;
        wlan.WlanSsid = u"Oficina"_s, wlan.WlanSeguridad = 3, wlan.WlanEncripcion = 4, wlan.WlanCifrado = 3;
        TfConfigIP d(ip, wlan);
        d.ModoWLAN = true;
        d.FormShow();
        QVERIFY(d.rbInfraestructura->isChecked());
        QCOMPARE(d.cbEncripcion->count(), 5);
        QCOMPARE(d.cbEncripcion->currentText(), u"CCMP+TKIP"_s);
        QCOMPARE(d.cbAutenticacion->currentText(), u"Compartida PSK"_s);
        d.rbAutoRed->setChecked(true);
        d.rgTipoRedClick();
        QCOMPARE(d.edSSID->text(), u"KOVNET"_s);
        QVERIFY(!d.edSSID->isEnabled());
        QCOMPARE(d.cbSeguridad->currentText(), u"Ninguna"_s);
        QVERIFY(!d.cbEncripcion->isEnabled());
        wlan.WlanSeguridad = 1, wlan.WlanEncripcion = 2;
        d.rbInfraestructura->setChecked(true);
        d.rgTipoRedClick();
        QCOMPARE(d.cbEncripcion->currentText(), u"128 bits"_s);
    }

    // An IP change and a WLAN change that the virtual devices really take.
    void changesTheDevicesTake() {
        auto w = mainForm();
        TDevicePanel* p = w->Devices();
        writeFile(m_dir.filePath(u"Wifi.qvb"_s), "[VARADEX]\r\nElem=4\r\n[COMM]\r\nInterfase=1\r\nipa=127.0.4.6\r\n");
        w->OpenBoards({m_dir.filePath(u"Wifi.qvb"_s)});
        search(*w);
        TDeviceList* cont = p->lists[3];
        cont->setCurrentItem(cont->topLevelItem(0)); // 00204A040004 at 127.0.4.4
        p->ShowDialog = [](TfConfigIP& d) {
            d.FormShow();
            d.IPAdd1->setText(u"127.0.4.44"_s);
            d.IPAdd2->setText(u"127.0.4.44"_s);
            d.bAceptarClick();
            return d.result() == QDialog::Accepted;
        };
        QSignalSpy done(p, &TDevicePanel::assignmentDone);
        p->actAsignaIP();
        QVERIFY(done.wait(15000));
        QCOMPARE(w->NetConfig()->Equipos[u"00204A040004"_s].Ip, u"127.0.4.44"_s);
        QCOMPARE(w->pbEnviaTextos->value(), 0);

        for (int i = 0; i < cont->topLevelItemCount(); ++i)
            if (cont->macOf(cont->topLevelItem(i)) == "00204A040006"_L1)
                cont->setCurrentItem(cont->topLevelItem(i));
        p->ShowDialog = [](TfConfigIP& d) {
            d.FormShow();
            d.edSSID->setText(u"Bodega"_s);
            d.edKey->setText(u"secreto"_s);
            d.cbSeguridad->setCurrentIndex(3);
            d.cbSeguridadChange();
            d.cbEncripcion->setCurrentIndex(1);
            d.bAceptarClick();
            return d.result() == QDialog::Accepted;
        };
        p->actAsignaWLAN();
        QVERIFY(done.wait(40000));
        QVERIFY(m_errors.isEmpty());
        // The board file records what was read from the device, and never the key.
        IniFile f(m_dir.filePath(u"Wifi.qvb"_s));
        QCOMPARE(f.readString(u"COMM"_s, u"ssid"_s, {}), u"Oficina"_s);
        QCOMPARE(f.readInteger(u"COMM"_s, u"seg"_s, -1), 2);
        QVERIFY(!f.toBytes().contains("secreto"));
        VirtualBoard* dev = nullptr;
        QMetaObject::invokeMethod(m_sim->host, [&] { dev = m_sim->host->boards()[4]; }, Qt::BlockingQueuedConnection);
        const QJsonObject wl = m_sim->state(dev)[u"network"_s][u"wlan"_s].toObject();
        QCOMPARE(wl[u"ssid"_s].toString(), u"Bodega"_s);
        QCOMPARE(wl[u"security"_s].toInt(), 3);
        QCOMPARE(wl[u"cipher"_s].toInt(), 3);
        QVERIFY(wl[u"keySet"_s].toBool());
    }
};

QTEST_MAIN(TestDeviceLists)
#include "tst_devicelists.moc"
