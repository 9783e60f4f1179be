// The device lists of the main window, the device menu and the IP and WLAN settings, against
// virtual devices on loopback.
#include "FreePort.h"
#include "Prompts.h"
#include "SimRunner.h"
#include "TestFiles.h"
#include "Widgets.h"
#include "core/config/IniFile.h"
#include "core/net/NetworkModule.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/MainWindow.h"
#include "gui/app/Prompter.h"
#include "gui/board/BoardWindow.h"
#include "gui/net/DeviceLists.h"
#include "gui/net/DeviceNetworkDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const quint16 kPort = FreePort();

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

    std::unique_ptr<MainWindow> mainForm() {
        auto w = std::make_unique<MainWindow>();
        w->NetConfig()->Settings.broadcast = QHostAddress(u"127.255.255.255"_s);
        w->NetConfig()->Settings.port = kPort;
        w->Devices()->StepMs = 5;
        return w;
    }
    void search(MainWindow& w) {
        QSignalSpy done(w.Devices(), &DevicePanel::searchDone);
        w.actFindLeds->trigger();
        QVERIFY(done.wait(10000));
    }
    // As the operator renames: the editor opened on the caption, the text typed, Enter.
    static void rename(DeviceList* list, QTreeWidgetItem* item, const QString& text) {
        list->setCurrentItem(item);
        list->editItem(item, 0);
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = list->viewport()->findChild<QLineEdit*>()) != nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(item->text(0), text); // the delegate stores the edit on its next turn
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
        Prompter::SetHandlerForTests([this](Prompter::Kind, const QString& m) {
            m_info << m;
            return true;
        });
    }

    void searchFillsThePages() {
        auto w = mainForm();
        DevicePanel* p = w->Devices();
        w->show(); // a shown list tries to edit the item made current; that must ask nothing
        search(*w);
        QVERIFY2(m_info.isEmpty(), qPrintable(m_info.join(u'\n')));
        QCOMPARE(Child<QTreeWidget>(*p, "lvEquipos")->topLevelItemCount(), 5); // every device, "RT" too
        QCOMPARE(p->lists[0]->topLevelItemCount(), 1);                         // Relojes
        QCOMPARE(p->lists[1]->topLevelItemCount(), 1);
        QCOMPARE(p->lists[3]->topLevelItemCount(), 2);
        QVERIFY(!p->PageVisible(2));  // no alphanumeric board: its page is hidden
        QCOMPARE(p->ActivePage(), 3); // the last page with items is the active one
        QCOMPARE(w->statusBar()->currentMessage(), u"5 equipos encontrados"_s);
        // A page the operator opens stays open through the next search.
        QTest::mouseClick(Child<QPushButton>(*p, "lopRelojes"), Qt::LeftButton);
        QCOMPARE(p->ActivePage(), 0);
        search(*w);
        QCOMPARE(p->ActivePage(), 0);
        p->SetActivePage(3);
        QCOMPARE(p->lists[3]->topLevelItem(0)->text(0), u"00204A040004"_s);
        QCOMPARE(p->lists[3]->topLevelItem(0)->text(2), u"127.0.4.4"_s);
        QVERIFY(w->actFindLeds->isEnabled());
        // Views of the active page only.
        p->lists[3]->setCurrentItem(p->lists[3]->topLevelItem(0));
        p->VerIP();
        QCOMPARE(p->lists[3]->topLevelItem(0)->text(0), u"127.0.4.4"_s);
        QCOMPARE(p->lists[0]->topLevelItem(0)->text(0), u"00204A040002"_s);
        QCOMPARE(Child<QTreeWidget>(*p, "lvEquipos")->topLevelItem(0)->text(0), u"00204A040002"_s);
        p->VerMAC();
        QCOMPARE(p->lists[3]->topLevelItem(0)->text(0), u"00204A040004"_s);
        p->VerNombre(); // no name given yet: said, not the MAC again
        QCOMPARE(p->lists[3]->topLevelItem(0)->text(0), u"(sin nombre)"_s);
        p->VerMAC();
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
        DevicePanel* p = w->Devices();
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
        w->show();
        p->SetActivePage(3);
        rename(p->lists[3], p->lists[3]->topLevelItem(0), u"Patio"_s);
        QCOMPARE(w->NetConfig()->Equipos[u"00204A040004"_s].Alias, u"Patio"_s);
        QCOMPARE(IniFile(m_dir.filePath(u"Dos.qvb"_s)).readString(u"VARADEX"_s, u"DisplNombre"_s, {}),
                 u"Patio"_s);
        QVERIFY(!IniFile(m_dir.filePath(u"Uno.qvb"_s))
                     .valueExists(u"VARADEX"_s, u"DisplNombre"_s)); // not written
        search(*w);
        QCOMPARE(p->lists[3]->topLevelItem(0)->text(0), u"Patio"_s); // the alias lasts
    }

    void strips() {
        auto w = mainForm();
        DevicePanel* p = w->Devices();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Hidden, the list is one labelled line; a click on it shows the list the panel's width.
        p->Oculta();
        QVERIFY(!Child<QGroupBox>(*p, "gbRed")->isVisible());
        auto* show = Child<QLabel>(*p, "pnlMuestra");
        QVERIFY(show->isVisible());
        QVERIFY(show->text().contains(u"Red"_s));
        QTest::mouseClick(show, Qt::LeftButton);
        QVERIFY(Child<QGroupBox>(*p, "gbRed")->isVisible());
        QCOMPARE(Child<QGroupBox>(*p, "gbRed")->title(), u"Red"_s);
        QVERIFY(!show->isVisible());
        QTRY_COMPARE(Child<QWidget>(*p, "Panel1")->width(), p->width());
        QVERIFY(Child<QLabel>(*p, "pnlOculta")->text().contains(u"Ocultar"_s));
        QTest::mouseClick(Child<QLabel>(*p, "pnlOculta"), Qt::LeftButton);
        QVERIFY(!Child<QGroupBox>(*p, "gbRed")->isVisible());
        QVERIFY(show->isVisible());
        // The panel is as wide as the operator makes it: the line beside it moves.
        auto* split = Child<QSplitter>(*w, "splitter");
        const int before = p->width();
        split->setSizes({before + 150, split->sizes().value(1) - 150});
        QTRY_COMPARE(p->width(), before + 150);
        // Every column of the lists shows its text whole.
        for (QTreeWidget* list : p->lists)
            QCOMPARE(list->header()->sectionResizeMode(2), QHeaderView::ResizeToContents);
    }

    void dialogChecks_data() {
        QTest::addColumn<bool>("ipMode");
        QTest::addColumn<QStringList>("inputs"); // ip1, ip2 | ssid, key, security, adhoc
        QTest::addColumn<QString>("error");
        QTest::newRow("0.0.0.0") << true << QStringList{u"0.0.0.0"_s, u"0.0.0.0"_s}
                                 << "Direccion IP invalida o en blanco";
        QTest::newRow("broadcast") << true << QStringList{u"10.0.0.7"_s, u"255.255.255.255"_s}
                                   << "Direccion IP invalida o en blanco";
        QTest::newRow("blank") << true << QStringList{u""_s, u""_s} << "Direccion IP invalida o en blanco";
        QTest::newRow("differ") << true << QStringList{u"10.0.0.7"_s, u"10.0.0.8"_s}
                                << "La nueva IP y su confirmacion no coinciden";
        QTest::newRow("good IP") << true << QStringList{u"10.0.0.7"_s, u"10.0.0.7"_s} << "";
        QTest::newRow("no SSID") << false << QStringList{u""_s, u"k"_s, u"2"_s, u"0"_s}
                                 << "El campo SSID tiene que tener un nombre de red";
        QTest::newRow("no key") << false << QStringList{u"Red"_s, u""_s, u"2"_s, u"0"_s}
                                << "El campo Key tiene que tener una clave de red";
        QTest::newRow("lower-case WEP")
            << false << QStringList{u"Red"_s, u"0a1b"_s, u"1"_s, u"0"_s} << "Campo Key no valido";
        QTest::newRow("odd WEP") << false << QStringList{u"Red"_s, u"0A1"_s, u"1"_s, u"0"_s}
                                 << "Campo Key no valido";
        QTest::newRow("long SSID") << false << QStringList{QString(33, u'S'), u"k"_s, u"2"_s, u"0"_s}
                                   << "El SSID no puede tener mas de 32 caracteres";
        QTest::newRow("good WLAN") << false << QStringList{u"Red"_s, u"0A1B2C3D4E"_s, u"1"_s, u"0"_s} << "";
    }
    void dialogChecks() {
        QFETCH(bool, ipMode);
        QFETCH(QStringList, inputs);
        QFETCH(QString, error);
        QByteArray ip = "10.0.0.5";
        WlanFields wlan;
        wlan.WlanSsid = u"Oficina"_s;
        DeviceNetworkDialog d(ip, wlan);
        d.ModoIP = ipMode;
        d.ModoWLAN = !ipMode;
        d.FormShow();
        QCOMPARE(Child<QWidget>(d, "tsip")->isEnabled(), ipMode);
        QCOMPARE(Child<QLineEdit>(d, "edKey")->text(), QString()); // the key field always starts empty
        if (ipMode) {
            QCOMPARE(Child<QLineEdit>(d, "IPAddActual")->text(), u"10.0.0.5"_s);
            Child<QLineEdit>(d, "IPAdd1")->setText(inputs[0]);
            Child<QLineEdit>(d, "IPAdd2")->setText(inputs[1]);
        } else {
            Child<QLineEdit>(d, "edSSID")->setText(inputs[0]);
            Child<QLineEdit>(d, "edKey")->setText(inputs[1]);
            Child<QComboBox>(d, "cbSeguridad")->setCurrentIndex(inputs[2].toInt());
            d.cbSeguridadChange();
        }
        d.bAceptarClick();
        QCOMPARE(m_errors, error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(d.result(), error.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (error.isEmpty() && ipMode) QCOMPARE(ip, QByteArray("\x0A\x00\x00\x07", 4));
        if (error.isEmpty() && !ipMode) {
            QCOMPARE(wlan.WlanSsid, u"Red"_s);
            QCOMPARE(wlan.WlanSeguridad, 1);
        }
    }

    void dialogLists() {
        QByteArray ip;
        WlanFields wlan;
        wlan.WlanSsid = u"Oficina"_s, wlan.WlanSeguridad = 3, wlan.WlanEncripcion = 4, wlan.WlanCifrado = 3;
        DeviceNetworkDialog d(ip, wlan);
        d.ModoWLAN = true;
        d.FormShow();
        QVERIFY(Child<QRadioButton>(d, "rbInfraestructura")->isChecked());
        QCOMPARE(Child<QComboBox>(d, "cbEncripcion")->count(), 5);
        QCOMPARE(Child<QComboBox>(d, "cbEncripcion")->currentText(), u"CCMP+TKIP"_s);
        QCOMPARE(Child<QComboBox>(d, "cbAutenticacion")->currentText(), u"Compartida PSK"_s);
        Child<QRadioButton>(d, "rbAutoRed")->setChecked(true);
        d.rgTipoRedClick();
        QCOMPARE(Child<QLineEdit>(d, "edSSID")->text(), u"KOVNET"_s);
        QVERIFY(!Child<QLineEdit>(d, "edSSID")->isEnabled());
        QCOMPARE(Child<QComboBox>(d, "cbSeguridad")->currentText(), u"Ninguna"_s);
        QVERIFY(!Child<QComboBox>(d, "cbEncripcion")->isEnabled());
        wlan.WlanSeguridad = 1, wlan.WlanEncripcion = 2;
        Child<QRadioButton>(d, "rbInfraestructura")->setChecked(true);
        d.rgTipoRedClick();
        QCOMPARE(Child<QComboBox>(d, "cbEncripcion")->currentText(), u"128 bits"_s);
    }

    // The automatic opening's search, then the opening of boards whose address a device of the
    // list has: the files stay as they were, byte for byte, and no other file appears.
    void searchThenOpenLeavesTheFiles() {
        QTemporaryDir dir;
        const QByteArray uno = "[VARADEX]\r\nElem=4\r\n[COMM]\r\nInterfase=1\r\nipa=127.0.4.4\r\n";
        const QByteArray otro = "[VARADEX]\r\nElem=8\r\nNombre=OtroNombre.qvb\r\nDisplNombre=Patio\r\n"
                                "[COMM]\r\nInterfase=1\r\nipa=127.0.4.2\r\n";
        writeFile(dir.filePath(u"Uno.qvb"_s), uno);
        writeFile(dir.filePath(u"Otro.qvb"_s), otro);
        auto w = mainForm();
        w->show();
        search(*w);
        w->OpenBoards({dir.filePath(u"Uno.qvb"_s), dir.filePath(u"Otro.qvb"_s)});
        QCOMPARE(w->BoardWindows().size(), 2);
        QTest::qWait(50);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        auto bytes = [&](const QString& name) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(bytes(u"Uno.qvb"_s), uno);
        QCOMPARE(bytes(u"Otro.qvb"_s), otro);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
        // The list shows the board's name for its device all the same.
        QCOMPARE(w->NetConfig()->Equipos[u"00204A040002"_s].Alias, u"Patio"_s);
    }

    // Requests that meet in the network module: each runs after the one under way, and each
    // continuation runs once, with the result of its own request.
    void requestsThatMeet_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("search, search") << u"search"_s << u"search"_s;
        QTest::newRow("wlan read, search") << u"wlan"_s << u"search"_s;
        QTest::newRow("search, wlan read") << u"search"_s << u"wlan"_s;
        QTest::newRow("wlan read A, wlan read B") << u"wlan"_s << u"wlanB"_s;
    }
    void requestsThatMeet() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        auto w = mainForm();
        NetworkModule* net = w->NetConfig();
        search(*w);
        QStringList done;
        auto ask = [&](const QString& kind) {
            if (kind == u"search"_s) {
                w->Devices()->actFindLeds([&done] { done << u"search"_s; });
            } else {
                const QString ip = kind == u"wlanB"_s ? u"127.0.4.2"_s : u"127.0.4.6"_s; // 4.2 has no WLAN
                net->QueueReadWlan(net, ip,
                                   [&done, kind](bool ok, const WlanFields& f, const QString& error) {
                                       done << u"%1:%2:%3:%4"_s.arg(kind).arg(ok).arg(f.WlanSsid, error);
                                   });
            }
        };
        ask(first);
        ask(second);
        QVERIFY(net->Busy());
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 30000);
        QTest::qWait(100);
        QCOMPARE(done.size(), 2); // once each
        auto expected = [](const QString& kind) {
            return kind == u"search"_s ? u"search"_s
                   : kind == u"wlan"_s ? u"wlan:1:Oficina:"_s
                                       : u"wlanB:1:KOVNET:"_s; // B's own answer, not A's
        };
        QCOMPARE(done, (QStringList{expected(first), expected(second)}));
        QVERIFY(w->actFindLeds->isEnabled());
        QVERIFY(m_errors.isEmpty());
    }

    // A socket that cannot send ends the search and says why; the list keeps what it had.
    void socketFailureIsReported() {
        auto w = mainForm();
        search(*w);
        const int before = w->Devices()->lvEquipos->topLevelItemCount();
        w->NetConfig()->Settings.port = 0; // no datagram can go to port 0
        search(*w);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(!m_errors[0].isEmpty());
        QVERIFY(w->actFindLeds->isEnabled());
        QCOMPARE(w->Devices()->lvEquipos->topLevelItemCount(), before);
    }

    // A [RED] Broadcast value that is no IPv4 address (the settings' text as the program takes
    // it) is said, as the command line says it, not searched with in silence.
    void unusableBroadcastIsReported_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not an address") << u"difusion"_s;
        QTest::newRow("IPv6") << u"ff02::1"_s;
    }
    void unusableBroadcastIsReported() {
        QFETCH(QString, text);
        auto w = mainForm();
        w->NetConfig()->Settings.broadcast = QHostAddress(text);
        search(*w);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors[0].contains(u"Broadcast"_s), qPrintable(m_errors[0]));
        QVERIFY(w->actFindLeds->isEnabled());
    }

    // A search that ends while the IP dialog is open (the automatic opening, the daily
    // synchronisation) replaces the registry: the new address still goes to the device chosen.
    void searchDuringTheIpDialog() {
        auto w = mainForm();
        DevicePanel* p = w->Devices();
        search(*w);
        DeviceList* rel = p->lists[0]; // 00204A040002 at 127.0.4.2
        rel->setCurrentItem(rel->topLevelItem(0));
        p->SetActivePage(0);
        const auto before = m_sim->journal().size();
        p->ShowDialog = [&](DeviceNetworkDialog& d) {
            QSignalSpy searched(p, &DevicePanel::searchDone);
            p->actFindLeds();
            [&] { QVERIFY(searched.wait(10000)); }();
            d.FormShow();
            Child<QLineEdit>(d, "IPAdd1")->setText(u"127.0.4.2"_s);
            Child<QLineEdit>(d, "IPAdd2")->setText(u"127.0.4.2"_s);
            d.bAceptarClick();
            return d.result() == QDialog::Accepted;
        };
        QSignalSpy done(p, &DevicePanel::assignmentDone);
        p->actAsignaIP();
        QVERIFY(done.wait(15000));
        bool reached = false;
        for (const QJsonObject& e : m_sim->journal().mid(before))
            reached =
                reached || (e[u"board"_s].toString() == u"D2"_s && e[u"kind"_s].toString() == u"set-ip"_s);
        QVERIFY(reached);
        QVERIFY(m_errors.isEmpty());
    }

    // New addresses as typed: only four plain decimal octets, and never the two reserved ones.
    // The page an assignment does not change is greyed and says which command changes it.
    void greyedPageSaysWhy() {
        QByteArray ip = "10.0.0.5";
        WlanFields wlan;
        DeviceNetworkDialog d(ip, wlan);
        d.ModoIP = true;
        d.ModoWLAN = false;
        d.FormShow();
        auto* pages = Child<QTabWidget>(d, "PageControl1");
        const int wlanTab = pages->indexOf(Child<QWidget>(d, "tswlan"));
        QVERIFY(!Child<QWidget>(d, "tswlan")->isEnabled());
        QCOMPARE(pages->tabToolTip(wlanTab), u"La red inalambrica se asigna con \"Configura WLAN\""_s);
        QCOMPARE(pages->tabToolTip(pages->indexOf(Child<QWidget>(d, "tsip"))), QString());
    }

    void newAddressTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes"); // empty: refused
        QTest::newRow("plain") << u"10.0.0.7"_s << QByteArray("\x0A\x00\x00\x07", 4);
        QTest::newRow("blanks around") << u" 192.168.1.20 "_s << QByteArray("\xC0\xA8\x01\x14", 4);
        QTest::newRow("zero written with two digits") << u"0.00.0.0"_s << QByteArray();
        QTest::newRow("three octets") << u"1.2.3"_s << QByteArray();
        QTest::newRow("octet with a leading zero") << u"255.255.255.0255"_s << QByteArray();
        QTest::newRow("leading zero") << u"10.0.0.07"_s << QByteArray();
        QTest::newRow("octet over 255") << u"10.0.0.256"_s << QByteArray();
        QTest::newRow("all zeros") << u"0.0.0.0"_s << QByteArray();
        QTest::newRow("broadcast") << u"255.255.255.255"_s << QByteArray();
        QTest::newRow("five octets") << u"1.2.3.4.5"_s << QByteArray();
        QTest::newRow("sign") << u"+1.2.3.4"_s << QByteArray();
        QTest::newRow("hex") << u"0x0A.0.0.1"_s << QByteArray();
    }
    void newAddressTexts() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QByteArray ip = "10.0.0.5";
        WlanFields wlan;
        DeviceNetworkDialog d(ip, wlan);
        d.ModoIP = true;
        d.FormShow();
        Child<QLineEdit>(d, "IPAdd1")->setText(text);
        Child<QLineEdit>(d, "IPAdd2")->setText(text);
        d.bAceptarClick();
        if (bytes.isEmpty()) {
            QCOMPARE(m_errors, QStringList{u"Direccion IP invalida o en blanco"_s});
            QCOMPARE(d.result(), int(QDialog::Rejected));
        } else {
            QVERIFY(m_errors.isEmpty());
            QCOMPARE(ip, bytes);
        }
        // The command line takes exactly the same texts.
        QProcess cli;
        cli.start(QStringLiteral(QUORVEL_CLI), {u"set-ip"_s, u"127.0.4.99"_s, text, u"--port"_s, u"50799"_s});
        QVERIFY(cli.waitForFinished(30000));
        if (bytes.isEmpty()) {
            QCOMPARE(cli.exitCode(), 2);
            QVERIFY(cli.readAllStandardError().contains("not a valid new address"));
        } else {
            QCOMPARE(cli.exitCode(), 1); // taken, sent, and nobody at 127.0.4.99 confirms it
        }
    }

    // Assignments that meet, through the device panel: a WLAN change whose read ends while the
    // IP dialog of another device is open waits for that dialog (never a dialog inside another),
    // and two WLAN changes in a row each get a dialog of their own, on the WLAN page.
    void assignmentsThatMeet() {
        auto w = mainForm();
        DevicePanel* p = w->Devices();
        writeFile(m_dir.filePath(u"Juntas.qvb"_s),
                  "[VARADEX]\r\nElem=4\r\n[COMM]\r\nInterfase=1\r\nipa=127.0.4.6\r\n");
        w->OpenBoards({m_dir.filePath(u"Juntas.qvb"_s)});
        search(*w);
        auto select = [&](const char* mac) {
            for (int page = 0; page < 4; ++page) {
                DeviceList* l = p->lists[page];
                for (int i = 0; i < l->topLevelItemCount(); ++i)
                    if (l->macOf(l->topLevelItem(i)) == QLatin1StringView(mac)) {
                        p->SetActivePage(page);
                        l->setCurrentItem(l->topLevelItem(i));
                    }
            }
        };
        int open = 0, nested = 0;
        QStringList shown;
        QStringList ssids{u"Patio2"_s};
        NetworkModule* net = w->NetConfig();
        p->ShowDialog = [&](DeviceNetworkDialog& d) -> bool {
            if (open > 0) ++nested;
            ++open;
            d.FormShow();
            shown << (Child<QWidget>(d, "tswlan")->isEnabled() ? u"wlan"_s : u"ip"_s);
            if (Child<QWidget>(d, "tsip")->isEnabled()) {
                // The WLAN read under way ends while this dialog is open.
                QTest::qWait(50);
                QDeadlineTimer readEnds(20000);
                while (net->Busy() && !readEnds.hasExpired())
                    QTest::qWait(20);
                QTest::qWait(200);
                Child<QLineEdit>(d, "IPAdd1")->setText(u"127.0.4.42"_s);
                Child<QLineEdit>(d, "IPAdd2")->setText(u"127.0.4.42"_s);
            } else {
                Child<QLineEdit>(d, "edSSID")->setText(ssids.isEmpty() ? u"Patio"_s : ssids.takeFirst());
                Child<QLineEdit>(d, "edKey")->setText(u"secreto"_s);
                Child<QComboBox>(d, "cbSeguridad")->setCurrentIndex(3);
                d.cbSeguridadChange();
                Child<QComboBox>(d, "cbEncripcion")->setCurrentIndex(1);
            }
            d.bAceptarClick();
            --open;
            return d.result() == QDialog::Accepted;
        };
        QSignalSpy done(p, &DevicePanel::assignmentDone);
        select("00204A040006");
        p->actAsignaWLAN(); // the read starts
        select("00204A040002");
        p->actAsignaIP(); // its dialog opens while the read runs
        QTRY_VERIFY_WITH_TIMEOUT(done.size() >= 2, 60000);
        QCOMPARE(nested, 0);
        QCOMPARE(shown, (QStringList{u"ip"_s, u"wlan"_s}));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u" | "_s)));
        QTRY_COMPARE_WITH_TIMEOUT(net->Equipos.value(u"00204A040006"_s).Ip, u"127.0.4.6"_s, 20000);
        VirtualBoard* dev = nullptr;
        QMetaObject::invokeMethod(
            m_sim->host, [&] { dev = m_sim->host->boards()[4]; }, Qt::BlockingQueuedConnection);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->state(dev)[u"network"_s][u"wlan"_s][u"ssid"_s].toString(),
                                  u"Patio2"_s, 20000);

        // Two WLAN changes in a row: each on the WLAN page, each taken.
        shown.clear();
        done.clear();
        ssids = QStringList{u"Patio3"_s, u"Patio4"_s};
        select("00204A040006");
        p->actAsignaWLAN();
        p->actAsignaWLAN();
        QTRY_VERIFY_WITH_TIMEOUT(done.size() >= 2, 90000);
        QCOMPARE(shown, (QStringList{u"wlan"_s, u"wlan"_s}));
        QCOMPARE(nested, 0);
        QVERIFY(ssids.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->state(dev)[u"network"_s][u"wlan"_s][u"ssid"_s].toString(),
                                  u"Patio4"_s, 20000);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u" | "_s)));
        // The device back as the other tests know it.
        UdpPort udp;
        WlanFields back;
        back.WlanSsid = u"Oficina"_s, back.WlanSeguridad = 2, back.WlanEncripcion = 0;
        QCOMPARE(NetExchanges::WriteWlan(udp, QHostAddress(u"127.0.4.6"_s), kPort, back), QString());
    }

    // An IP change and a WLAN change that the virtual devices really take.
    void changesTheDevicesTake() {
        auto w = mainForm();
        DevicePanel* p = w->Devices();
        writeFile(m_dir.filePath(u"Wifi.qvb"_s),
                  "[VARADEX]\r\nElem=4\r\n[COMM]\r\nInterfase=1\r\nipa=127.0.4.6\r\n");
        w->OpenBoards({m_dir.filePath(u"Wifi.qvb"_s)});
        search(*w);
        DeviceList* cont = p->lists[3];
        cont->setCurrentItem(cont->topLevelItem(0)); // 00204A040004 at 127.0.4.4
        p->ShowDialog = [](DeviceNetworkDialog& d) {
            d.FormShow();
            Child<QLineEdit>(d, "IPAdd1")->setText(u"127.0.4.44"_s);
            Child<QLineEdit>(d, "IPAdd2")->setText(u"127.0.4.44"_s);
            d.bAceptarClick();
            return d.result() == QDialog::Accepted;
        };
        QSignalSpy done(p, &DevicePanel::assignmentDone);
        p->actAsignaIP();
        QVERIFY(done.wait(15000));
        QCOMPARE(w->NetConfig()->Equipos[u"00204A040004"_s].Ip, u"127.0.4.44"_s);
        QCOMPARE(Child<QProgressBar>(*w, "pbEnviaTextos")->value(), 0);

        for (int i = 0; i < cont->topLevelItemCount(); ++i)
            if (cont->macOf(cont->topLevelItem(i)) == "00204A040006"_L1)
                cont->setCurrentItem(cont->topLevelItem(i));
        p->ShowDialog = [](DeviceNetworkDialog& d) {
            d.FormShow();
            Child<QLineEdit>(d, "edSSID")->setText(u"Bodega"_s);
            Child<QLineEdit>(d, "edKey")->setText(u"secreto"_s);
            Child<QComboBox>(d, "cbSeguridad")->setCurrentIndex(3);
            d.cbSeguridadChange();
            Child<QComboBox>(d, "cbEncripcion")->setCurrentIndex(1);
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
        QMetaObject::invokeMethod(
            m_sim->host, [&] { dev = m_sim->host->boards()[4]; }, Qt::BlockingQueuedConnection);
        const QJsonObject wl = m_sim->state(dev)[u"network"_s][u"wlan"_s].toObject();
        QCOMPARE(wl[u"ssid"_s].toString(), u"Bodega"_s);
        QCOMPARE(wl[u"security"_s].toInt(), 3);
        QCOMPARE(wl[u"cipher"_s].toInt(), 3);
        QVERIFY(wl[u"keySet"_s].toBool());
    }
};

QTEST_MAIN(TestDeviceLists)
#include "tst_devicelists.moc"
