/*
 * Builds the communication page: the interface group (0 serial, 1 TCP/IP, 2 Internet), the serial
 * port and speed, the network address, port and time-out, and tabs with the first address of the
 * alphanumeric, numeric, clock and text elements. It keeps a reference to the record being edited:
 * changing the numeric or clock first address writes into that record at once and rebuilds the
 * address tables from it, and m_loading keeps those handlers quiet while Load sets the spin boxes.
 * Load fills the controls from the record it is given, but both tables read m_editing. Store
 * checks the network fields and throws QuorvelError on a bad address, port or time-out, and reads
 * the counter and clock addresses back from the numeric table.
 */
#include "gui/dialogs/config/CommunicationPage.h"
#include "core/QuorvelError.h"
#include "core/config/GeneralSettings.h"
#include "core/protocol/Frames.h"
#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSerialPortInfo>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// True only when the board has a clock and its ElemER carries the erMulti bit.
bool multiRegion(const BoardConfig& c) {
    return c.has(elReloj) && (c.ElemER & erMulti);
}
} // namespace

CommunicationPage::CommunicationPage(BoardConfig& editing, std::function<QStringList()> serialDevices,
                                     QWidget* parent)
    : ConfigPage(parent), m_editing(editing), m_serialDevices(std::move(serialDevices)) {
    auto* v = new QVBoxLayout(this);
    auto* gbTipo = named(new QGroupBox(u"Interfase"_s), "rgTipo");
    auto* tl = new QGridLayout(gbTipo);
    rgTipo = named(new QButtonGroup(this), "rgTipo");
    int i = 0;
    for (const QString& t : {u"Serial"_s, u"TCP/IP"_s, u"Internet"_s}) {
        auto* rb = new QRadioButton(t);
        rgTipo->addButton(rb, i);
        // Two columns: Serial at row 0 column 0, TCP/IP at row 0 column 1, Internet at row 1
        // column 0; each id is its list position.
        tl->addWidget(rb, i / 2, i % 2);
        ++i;
    }
    connect(rgTipo, &QButtonGroup::idClicked, this, [this] { rgTipoClick(); });
    v->addWidget(gbTipo);
    gbSerial = named(new QGroupBox(u"Puerto Serie"_s), "gbSerial");
    auto* fs = new QFormLayout(gbSerial);
    cbPuerto = named(new QComboBox, "cbPuerto");
    // Item 0 is COM1, so the stored puerto is the COM number minus one.
    for (int p = 1; p <= 20; ++p)
        cbPuerto->addItem(u"COM%1"_s.arg(p));
    cbBPS = named(new QComboBox, "cbBPS");
    cbBPS->addItems({u"2400"_s, u"4800"_s, u"9600"_s});
    fs->addRow(u"Puerto No."_s, cbPuerto);
    fs->addRow(u"Baud rate"_s, cbBPS);
    v->addWidget(gbSerial);
    gbTCP = named(new QGroupBox(u"TCP/IP"_s), "gbTCP");
    auto* ft = new QFormLayout(gbTCP);
    ipA = named(new QLineEdit, "ipA");
    // An IPv4 address in dots: digits and dots only, checked whole when the dialog closes.
    ipA->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]{0,15}"_s), ipA));
    mePuerto = named(new QLineEdit, "mePuerto");
    meTimeout = named(new QLineEdit, "meTimeout");
    ft->addRow(u"Direccion IP"_s, ipA);
    ft->addRow(u"Puerto"_s, mePuerto);
    ft->addRow(u"Time Out"_s, meTimeout);
    meTimeout->setToolTip(u"Milisegundos"_s); // the caption is the program's own; the unit is said here
    v->addWidget(gbTCP);
    PageControl1 = named(new QTabWidget, "PageControl1");
    // Each tab is a plain widget holding one group box; the returned form layout belongs to that
    // group box.
    auto sub = [this](const QString& caption, const QString& group) {
        auto* w = new QWidget;
        auto* g = new QGroupBox(group, w);
        auto* wl = new QVBoxLayout(w);
        wl->addWidget(g);
        PageControl1->addTab(w, caption);
        return new QFormLayout(g);
    };
    auto* fa = sub(u"Alfanum"_s, u"Alfanumericos "_s);
    seAlfaIniAdr = spin("seAlfaIniAdr", 1, 254);
    cbGpo = named(new QComboBox, "cbGpo");
    for (int g = 0; g < 16; ++g)
        cbGpo->addItem(g == 0 ? u"1-15"_s : u"%1-%2"_s.arg(16 * g).arg(16 * g + 15));
    fa->addRow(u"Direccion Inicial"_s, seAlfaIniAdr);
    fa->addRow(u"Grupo"_s, cbGpo);
    auto* fn = sub(u"Numericos"_s, u"Numericos "_s);
    seNumIniAdr = spin("seNumIniAdr", 1, 254);
    vleNumAdr = table("vleNumAdr", {u"Campo"_s, u"Direccion"_s});
    // The table only shows addresses; they change through the first-address spin box.
    vleNumAdr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fn->addRow(u"Direccion Inicial"_s, seNumIniAdr);
    fn->addRow(vleNumAdr);
    // Without the guard, Load's setValue would write into m_editing and rebuild the table before
    // the other controls are set.
    connect(seNumIniAdr, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading) seNumIniAdrChange();
    });
    auto* fr = sub(u"Reloj"_s, u"Reloj "_s);
    seRljIniAdr = spin("seRljIniAdr", 1, 254);
    vleRljAdr = table("vleRljAdr", {u"Nombre"_s, u"Direccion"_s});
    vleRljAdr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fr->addRow(u"Direccion Inicial"_s, seRljIniAdr);
    fr->addRow(vleRljAdr);
    auto* fx = sub(u"Texto"_s, u"Renglon de Texto"_s);
    seTextoAddr = spin("seTextoAddr", 1, 99);
    fx->addRow(u"Direccion"_s, seTextoAddr);
    v->addWidget(PageControl1);
    connect(seRljIniAdr, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading) seRljIniAdrChange();
    });
}

// The interface and its settings, and the first address of each kind of element the board has.
void CommunicationPage::Load(const BoardConfig& c) {
    // m_loading stays true until Load returns by any path, including an exception, and then gets
    // back its earlier value.
    QScopedValueRollback loading(m_loading, true);
    if (QAbstractButton* b = rgTipo->button(c.Interfase)) b->setChecked(true);
    // Each COM number with the device it stands for on this computer (general settings, "Puertos").
    QMap<QString, QString> descriptions;
    // Maps each port's system location to its description, used for the COM captions below.
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts())
        descriptions.insert(p.systemLocation(), p.description());
    // When the general settings list no devices, DefaultSerialDevices supplies them.
    const QStringList devices = m_serialDevices().isEmpty() ? DefaultSerialDevices() : m_serialDevices();
    // COM3 with device path P and description D reads "COM3  P (D)"; a COM number with no path
    // stays plain "COM3".
    for (int p = 0; p < cbPuerto->count(); ++p) {
        const QString path = devices.value(p);
        QString text = u"COM%1"_s.arg(p + 1);
        if (!path.isEmpty()) text += u"  "_s + path;
        if (!descriptions.value(path).isEmpty()) text += u" ("_s + descriptions.value(path) + u')';
        cbPuerto->setItemText(p, text);
    }
    cbPuerto->setCurrentIndex(c.puerto);
    cbBPS->setCurrentIndex(c.bps);
    cbGpo->setCurrentIndex(c.grupo);
    ipA->setText(c.ipa);
    mePuerto->setText(QString::number(c.ippuerto));
    meTimeout->setText(QString::number(c.iptout));
    // setChecked does not emit idClicked, so the enable state is set here.
    rgTipoClick();
    // Fields for element kinds the board lacks keep their previous values.
    if (c.has(elAlfa)) seAlfaIniAdr->setValue(c.AlfaIniAdr);
    if (c.ElemEL & elLed) seTextoAddr->setValue(c.LedAddr);
    seNumIniAdr->setValue(c.has(elNum) ? c.NumIniAdr : seNumIniAdr->value());
    // Reads m_editing rather than c, and with m_loading true takes the opening branch for the
    // counter row.
    BuildAddressList();
    if (multiRegion(c)) {
        seRljIniAdr->setValue(c.RljAddr);
        BuildRegionAddressList();
    }
    // A clock with RljAlfa also takes its address into the spin box, whether or not it has
    // regions.
    if (c.has(elReloj) && c.RljAlfa) seRljIniAdr->setValue(c.RljAddr);
}

// Throws QuorvelError for an address or port that a TCP board cannot have.
void CommunicationPage::Store(BoardConfig& c) {
    using Frames::ToInt;
    // Only elements the board has get their addresses written.
    if (c.has(elAlfa)) c.AlfaIniAdr = seAlfaIniAdr->value();
    if (c.has(elNum)) c.NumIniAdr = seNumIniAdr->value();
    // With a single counter its address is read back from the "Contador" row of the numeric table,
    // parsed by Frames::ToInt.
    if (c.has(elCont) && c.MultiDSA == 1)
        for (int r = 0; r < vleNumAdr->rowCount(); ++r)
            if (cell(vleNumAdr, r, 0) == "Contador"_L1) c.ContAddr = ToInt(cell(vleNumAdr, r, 1));
    c.Interfase = rgTipo->checkedId();
    // TCP/IP and Internet share one branch that zeroes the serial settings; the serial branch
    // clears the network ones, so the record keeps only the chosen interface's settings.
    if (c.Interfase == 1 || c.Interfase == 2) {
        const int port = ToInt(mePuerto->text()), timeout = ToInt(meTimeout->text());
        c.puerto = 0, c.bps = 0, c.grupo = 0;
        const QString ip = ipA->text().trimmed();
        // Internet accepts an empty address, TCP/IP does not: an empty field with TCP/IP throws, a
        // non-empty one must be a dotted IPv4 address either way.
        if ((!ip.isEmpty() || c.Interfase == 1) && !IsDottedIPv4(ip))
            throw QuorvelError(u"Direccion IP invalida: %1"_s.arg(ip)); // a TCP board needs one
        // Stored as typed, a port past 65535 would be sent to another port (16 bits) and a
        // negative one or time-out would be stored as it is.
        if (port < 1 || port > 65535)
            throw QuorvelError(u"Puerto invalido: %1"_s.arg(mePuerto->text().trimmed()));
        // A time-out of 0 is accepted.
        if (timeout < 0) throw QuorvelError(u"Time Out invalido: %1"_s.arg(meTimeout->text().trimmed()));
        c.ipa = ip;
        c.ippuerto = port;
        c.iptout = timeout;
    } else {
        c.puerto = cbPuerto->currentIndex();
        c.bps = cbBPS->currentIndex();
        c.grupo = cbGpo->currentIndex();
        c.ipa.clear();
        c.ippuerto = 0;
        c.iptout = 0;
    }
    // The clock address comes from the "Reloj" row; for a multi-region clock the next line
    // overrides it with the spin box value.
    if (c.has(elReloj))
        for (int r = 0; r < vleNumAdr->rowCount(); ++r)
            if (cell(vleNumAdr, r, 0) == "Reloj"_L1) c.RljAddr = ToInt(cell(vleNumAdr, r, 1));
    if (multiRegion(c)) c.RljAddr = seRljIniAdr->value();
    if (c.ElemEL & elLed) c.LedAddr = seTextoAddr->value();
}

void CommunicationPage::Clear() {
    // Only the region table is emptied here; the numeric table is rebuilt by every Load.
    vleRljAdr->setRowCount(0);
}

// Rows run: one per numeric field, then the clock, then the counter. With NumIniAdr 5 and three
// fields the fields get 5, 6 and 7.
void CommunicationPage::BuildAddressList() {
    const BoardConfig& c = m_editing;
    vleNumAdr->setRowCount(0);
    auto add = [this](const QString& key, int value) {
        const int r = vleNumAdr->rowCount();
        vleNumAdr->setRowCount(r + 1);
        setCell(vleNumAdr, r, 0, key, false);
        setCell(vleNumAdr, r, 1, QString::number(value), false);
    };
    if (c.has(elNum))
        for (int k = 1; k <= qBound(0, c.NumCampos, kMaxCampos); ++k)
            add(c.CNom[k], c.NumIniAdr + k - 1);
    if (c.has(elReloj)) add(u"Reloj"_s, c.RljAddr);
    if (!c.has(elCont)) return;
    if (m_loading) {
        // Opening: a single counter's row follows the rows above it when there are fields, on
        // an address none of them has (the fields may start above 1, the clock sit anywhere).
        if (c.MultiDSA != 1) return;
        if (c.NumCampos != 0) {
            QList<int> taken;
            for (int r = 0; r < vleNumAdr->rowCount(); ++r)
                taken << cell(vleNumAdr, r, 1).toInt();
            // The counter takes the next row number unless taken: fields at 1 and 2 with the clock
            // at 5 give 4; fields at 3 and 4 with the clock at 9 find 3 taken and give 9 + 1 = 10.
            int addr = vleNumAdr->rowCount() + 1;
            if (taken.contains(addr)) addr = *std::max_element(taken.cbegin(), taken.cend()) + 1;
            add(u"Contador"_s, addr);
        } else {
            add(u"Contador"_s, c.ContAddr);
            // Blocks valueChanged so setting the spin box to the counter's address does not run
            // the first-address handler.
            const QSignalBlocker block(seNumIniAdr);
            seNumIniAdr->setValue(c.ContAddr);
        }
    } else {
        // After a first-address change the counter keeps its stored ContAddr.
        add(u"Contador"_s, c.ContAddr); // rebuilt after a new first address
    }
}

void CommunicationPage::seNumIniAdrChange() {
    // The record takes the new first address only when it has numeric fields; the table is rebuilt
    // either way.
    if (m_editing.has(elNum)) m_editing.NumIniAdr = seNumIniAdr->value();
    BuildAddressList();
}

void CommunicationPage::rgTipoClick() {
    // Id 0 enables the serial box; ids 1 and 2 enable the network box.
    const bool serial = rgTipo->checkedId() == 0;
    gbSerial->setEnabled(serial);
    gbTCP->setEnabled(!serial);
}

void CommunicationPage::BuildRegionAddressList() {
    const BoardConfig& c = m_editing;
    // Regions are capped at kMaxZonas; names come from Zona[1..n] and addresses run on from
    // RljAddr, so RljAddr 10 with three regions gives 10, 11 and 12.
    const int n = qBound(0, c.MultiNumero, kMaxZonas);
    vleRljAdr->setRowCount(n);
    for (int k = 1; k <= n; ++k) {
        setCell(vleRljAdr, k - 1, 0, c.Zona[k].N, false);
        setCell(vleRljAdr, k - 1, 1, QString::number(c.RljAddr + k - 1), false);
    }
}

void CommunicationPage::seRljIniAdrChange() {
    // Ignored unless the board has regions and the table is already built, as after Clear it is
    // empty.
    if (!multiRegion(m_editing) || vleRljAdr->rowCount() == 0) return;
    m_editing.RljAddr = seRljIniAdr->value();
    BuildRegionAddressList();
}
