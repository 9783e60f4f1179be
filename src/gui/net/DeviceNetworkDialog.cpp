/*
 * Shows a two-page tool dialog for a device's IP address and WLAN settings, working on the byte
 * array and WLAN record the caller passes by reference. Each show refills every field from those
 * values; ModoIP and ModoWLAN, set before showing, decide which page is enabled and which path
 * Aceptar takes. The security combo rebuilds the encryption and authentication choices, and the
 * network type buttons switch between a fixed ad hoc setup and the stored infrastructure one.
 * Aceptar validates and writes back into the caller's values only when accepting.
 */
#include "gui/net/DeviceNetworkDialog.h"

#include "gui/app/ErrorDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Names the widget and hands back the same pointer, so creating and naming fit in one expression.
template <typename T> T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

// Only references are kept: the caller's values must outlive the dialog, and only bAceptarClick
// changes them.
DeviceNetworkDialog::DeviceNetworkDialog(QByteArray& ipEquipo, WlanFields& wlan, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_ip(ipEquipo), m_wlan(wlan) {
    setObjectName(u"fConfigIP"_s);
    setWindowTitle(u"Configuracion IP"_s);
    resize(355, 273);
    auto* l = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    l->addWidget(PageControl1);

    tsip = named(new QWidget, "tsip");
    auto* ip = new QFormLayout(tsip);
    IPAddActual = named(new QLineEdit, "IPAddActual");
    IPAddActual->setEnabled(false);
    QFont bold = IPAddActual->font();
    bold.setBold(true);
    IPAddActual->setFont(bold);
    ip->addRow(named(new QLabel(u"IP Actual"_s), "Label1"), IPAddActual);
    auto* gbIPfija = named(new QGroupBox(u"Direccion IP"_s), "gbIPfija");
    auto* g = new QFormLayout(gbIPfija);
    rbIPdhcp = named(new QRadioButton(u"Obtener direccion IP automaticamente"_s), "rbIPdhcp");
    rbIPfija = named(new QRadioButton(u"Utilizar esta direccion IP"_s), "rbIPfija");
    IPAdd1 = named(new QLineEdit, "IPAdd1");
    IPAdd2 = named(new QLineEdit, "IPAdd2");
    g->addRow(rbIPdhcp);
    g->addRow(rbIPfija);
    g->addRow(u"Nueva IP"_s, IPAdd1);
    g->addRow(u"Confirma Nueva IP"_s, IPAdd2);
    ip->addRow(gbIPfija);
    // The new-address fields are editable only while a fixed address is chosen.
    connect(rbIPfija, &QRadioButton::toggled, this, [this](bool on) {
        IPAdd1->setEnabled(on);
        IPAdd2->setEnabled(on);
    });
    PageControl1->addTab(tsip, u"IP"_s);

    tswlan = named(new QWidget, "tswlan");
    auto* w = new QFormLayout(tswlan);
    auto* rgTipoRed = named(new QGroupBox(u"Tipo de Red"_s), "rgTipoRed");
    auto* tr = new QHBoxLayout(rgTipoRed);
    rbInfraestructura = named(new QRadioButton(u"Infraestructura"_s), "rbInfraestructura");
    rbAutoRed = named(new QRadioButton(u"AutoRed"_s), "rbAutoRed");
    tr->addWidget(rbInfraestructura);
    tr->addWidget(rbAutoRed);
    w->addRow(rgTipoRed);
    edSSID = named(new QLineEdit, "edSSID");
    edKey = named(new QLineEdit, "edKey");
    lbSSID = named(new QLabel(u"SSID"_s), "lbSSID");
    w->addRow(lbSSID, edSSID);
    w->addRow(u"Key"_s, edKey);
    chbxMuestraPss = named(new QCheckBox(u"Muestra caracteres"_s), "chbxMuestraPss");
    // Starts checked, so the key shows in clear until the box is unchecked.
    chbxMuestraPss->setChecked(true);
    w->addRow(chbxMuestraPss);
    connect(chbxMuestraPss, &QCheckBox::toggled, this,
            [this](bool show) { edKey->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password); });
    cbSeguridad = named(new QComboBox, "cbSeguridad");
    cbSeguridad->addItems({u"Ninguna"_s, u"WEP"_s, u"WPA"_s, u"WPA2 / 802.11i"_s});
    cbEncripcion = named(new QComboBox, "cbEncripcion");
    cbAutenticacion = named(new QComboBox, "cbAutenticacion");
    lbSeguridad = named(new QLabel(u"Seguridad"_s), "lbSeguridad");
    lbEncripcion = named(new QLabel(u"Encripcion"_s), "lbEncripcion");
    w->addRow(lbSeguridad, cbSeguridad);
    w->addRow(lbEncripcion, cbEncripcion);
    w->addRow(u"Autenticacion"_s, cbAutenticacion);
    // activated fires only on the operator's choice, not when code sets the index, so FormShow and
    // rgTipoRedClick call cbSeguridadChange themselves.
    connect(cbSeguridad, &QComboBox::activated, this, [this] { cbSeguridadChange(); });
    connect(rbInfraestructura, &QRadioButton::clicked, this, [this] { rgTipoRedClick(); });
    connect(rbAutoRed, &QRadioButton::clicked, this, [this] { rgTipoRedClick(); });
    PageControl1->addTab(tswlan, u"WLAN"_s);

    auto* buttons = new QHBoxLayout;
    bAceptar = named(new QPushButton(u"Aceptar"_s), "bAceptar");
    bCancelar = named(new QPushButton(u"Cancelar"_s), "bCancelar");
    buttons->addStretch();
    buttons->addWidget(bAceptar);
    buttons->addWidget(bCancelar);
    l->addLayout(buttons);
    connect(bAceptar, &QPushButton::clicked, this, &DeviceNetworkDialog::bAceptarClick);
    connect(bCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void DeviceNetworkDialog::showEvent(QShowEvent* e) {
    // Filled before the base show, so each opening shows the caller's current values, not what was
    // typed before.
    FormShow();
    QDialog::showEvent(e);
}

// Index 1 gives the 64/128-bit choices, 2 and 3 their own lists, and 0 or any other index a single
// "Ninguna" with both combos disabled. Clearing drops any earlier choice and the first item is
// selected.
void DeviceNetworkDialog::cbSeguridadChange() {
    cbEncripcion->clear();
    cbAutenticacion->clear();
    switch (cbSeguridad->currentIndex()) {
    case 1:
        cbEncripcion->addItems({u"64 bits"_s, u"128 bits"_s});
        cbAutenticacion->addItems({u"Abierta"_s, u"Compartida"_s});
        break;
    case 2:
        cbEncripcion->addItems({u"TKIP"_s, u"TKIP+WEP"_s});
        cbAutenticacion->addItems({u"Compartida PSK"_s});
        break;
    case 3:
        cbEncripcion->addItems({u"CCMP"_s, u"CCMP+TKIP"_s, u"CCMP+WEP"_s, u"TKIP"_s, u"TKIP+WEP"_s});
        cbAutenticacion->addItems({u"Compartida PSK"_s});
        break;
    default:
        cbEncripcion->addItems({u"Ninguna"_s});
        cbAutenticacion->addItems({u"Ninguna"_s});
        break;
    }
    cbEncripcion->setCurrentIndex(0);
    cbAutenticacion->setCurrentIndex(0);
    const bool on = cbSeguridad->currentIndex() != 0;
    cbEncripcion->setEnabled(on);
    cbAutenticacion->setEnabled(on);
}

void DeviceNetworkDialog::SetCbEncripcionItemIndex() {
    // A stored encryption of n selects combo index n - 1: 2 gives "128 bits".
    if (m_wlan.WlanSeguridad == 1) {
        cbEncripcion->setCurrentIndex(m_wlan.WlanEncripcion - 1);
    } else if (m_wlan.WlanSeguridad == 3) {
        // For security 3 the text comes from the stored encryption and cipher pair, e.g.
        // encryption 4 with cipher 3 gives "CCMP+TKIP"; any other pair, and security 2, keep the
        // first item.
        const QString item = m_wlan.WlanEncripcion == 4   ? (m_wlan.WlanCifrado == 1   ? u"CCMP+WEP"_s
                                                             : m_wlan.WlanCifrado == 3 ? u"CCMP+TKIP"_s
                                                             : m_wlan.WlanCifrado == 4 ? u"CCMP"_s
                                                                                       : QString())
                             : m_wlan.WlanEncripcion == 3 ? (m_wlan.WlanCifrado == 1   ? u"TKIP+WEP"_s
                                                             : m_wlan.WlanCifrado == 3 ? u"TKIP"_s
                                                                                       : QString())
                                                          : QString();
        if (!item.isEmpty()) cbEncripcion->setCurrentText(item);
    }
}

void DeviceNetworkDialog::rgTipoRedClick() {
    const bool adhoc = rbAutoRed->isChecked();
    // The key is cleared on every switch of network type.
    edKey->clear();
    if (adhoc) {
        edSSID->setText(u"KOVNET"_s);
        cbSeguridad->setCurrentIndex(0);
        cbSeguridadChange();
        cbEncripcion->setCurrentIndex(0);
    } else {
        // Infrastructure restores the stored SSID and security, clamped to 0..3: a stored 7
        // selects index 3.
        edSSID->setText(m_wlan.WlanSsid);
        cbSeguridad->setCurrentIndex(qBound(0, m_wlan.WlanSeguridad, 3));
        cbSeguridadChange();
        SetCbEncripcionItemIndex();
    }
    for (QWidget* c :
         {static_cast<QWidget*>(edSSID), static_cast<QWidget*>(edKey), static_cast<QWidget*>(cbSeguridad),
          static_cast<QWidget*>(chbxMuestraPss), static_cast<QWidget*>(lbSSID),
          static_cast<QWidget*>(lbEncripcion), static_cast<QWidget*>(lbSeguridad)})
        c->setEnabled(!adhoc);
    // Encryption also follows the security choice, so it stays disabled for "Ninguna".
    cbEncripcion->setEnabled(!adhoc && cbSeguridad->currentIndex() != 0);
}

void DeviceNetworkDialog::FormShow() {
    // Four bytes are read as octets in order, high first: bytes 10, 0, 0, 5 build 0x0A000005,
    // shown as 10.0.0.5. Any other length is shown as Latin-1 text.
    const QString ip = m_ip.size() == 4
                           ? QHostAddress(quint32((quint8(m_ip[0]) << 24) | (quint8(m_ip[1]) << 16) |
                                                  (quint8(m_ip[2]) << 8) | quint8(m_ip[3])))
                                 .toString()
                           : QString::fromLatin1(m_ip);
    IPAddActual->setText(ip);
    IPAdd1->setText(ip);
    IPAdd2->setText(ip);
    rbIPfija->setChecked(true);
    edSSID->setText(m_wlan.WlanSsid);
    // The stored SSID picks the network type: only the fixed ad hoc name selects AutoRed.
    if (m_wlan.WlanSsid != "KOVNET"_L1) {
        rbInfraestructura->setChecked(true);
        cbSeguridad->setCurrentIndex(qBound(0, m_wlan.WlanSeguridad, 3));
        cbSeguridadChange();
        SetCbEncripcionItemIndex();
    } else {
        rbAutoRed->setChecked(true);
        cbSeguridad->setCurrentIndex(0);
        cbSeguridadChange();
    }
    tsip->setEnabled(ModoIP);
    tswlan->setEnabled(ModoWLAN);
    // A page this assignment does not change says which command does.
    PageControl1->setTabToolTip(PageControl1->indexOf(tsip),
                                ModoIP ? QString() : u"La direccion IP se asigna con \"Configura IP\""_s);
    PageControl1->setTabToolTip(PageControl1->indexOf(tswlan),
                                ModoWLAN ? QString()
                                         : u"La red inalambrica se asigna con \"Configura WLAN\""_s);
    PageControl1->setCurrentWidget(ModoIP ? tsip : tswlan);
    // Runs last, so the chosen type's rules apply: the key is cleared and AutoRed disables its
    // fields.
    rgTipoRedClick();
}

void DeviceNetworkDialog::bAceptarClick() {
    // IP mode is checked first; with both modes set, only the address is validated and stored.
    if (ModoIP) {
        if (rbIPfija->isChecked()) {
            // Only four plain decimal octets: "1.2.3" or "10.0.0.0255" are no address, and
            // "0.00.0.0" is 0.0.0.0.
            const auto a = NetExchanges::ParseNewAddress(IPAdd1->text());
            const auto b = NetExchanges::ParseNewAddress(IPAdd2->text());
            if (!a || !b) {
                ErrorDisplay::Show(this, u"Direccion IP invalida o en blanco"_s);
                return;
            }
            // The two entries are compared as parsed addresses, not as text.
            if (*a != *b) {
                ErrorDisplay::Show(this, u"La nueva IP y su confirmacion no coinciden"_s);
                return;
            }
            m_ip = *a;
        } else {
            m_ip = QByteArray("\xC0\xA8\x01\x14", 4); // 192.168.1.20
        }
        accept();
        return;
    }
    if (ModoWLAN) {
        if (edSSID->text().isEmpty()) {
            ErrorDisplay::Show(this, u"El campo SSID tiene que tener un nombre de red"_s);
            return;
        }
        // Only infrastructure needs a key; AutoRed may leave it empty.
        if (rbInfraestructura->isChecked() && edKey->text().isEmpty()) {
            ErrorDisplay::Show(this, u"El campo Key tiene que tener una clave de red"_s);
            return;
        }
        // A WEP key must be whole pairs of uppercase hex digits: "A1B2" passes, "a1b2" and "A1B"
        // fail.
        static const QRegularExpression wep(u"^([0-9A-F]{2})*$"_s);
        if (cbSeguridad->currentIndex() == 1 && !wep.match(edKey->text()).hasMatch()) {
            ErrorDisplay::Show(this, u"Campo Key no valido"_s);
            return;
        }
        // Starting from the stored record keeps the fields this page does not edit; combo
        // positions are stored as their indices.
        WlanFields f = m_wlan;
        f.WlanSsid = edSSID->text();
        f.WlanKey = edKey->text();
        f.WlanTipoRed = rbAutoRed->isChecked() ? 1 : 0;
        f.WlanSeguridad = cbSeguridad->currentIndex();
        f.WlanEncripcion = cbEncripcion->currentIndex();
        f.WlanAutenticacion = cbAutenticacion->currentIndex();
        // The SSID and the key must fit the device's record.
        if (const QString tooLong = NetExchanges::CheckWlanValues(f); !tooLong.isEmpty()) {
            ErrorDisplay::Show(this, tooLong);
            return;
        }
        // The caller's record changes only after every check passes.
        m_wlan = f;
        accept();
    }
}
