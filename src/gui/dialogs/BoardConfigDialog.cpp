#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/app/Prompter.h"
#include "gui/dialogs/ScreenFit.h"

#include "core/QuorvelError.h"
#include "core/config/GeneralSettings.h"
#include "core/protocol/Frames.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/dialogs/AlarmTone.h"
#include "gui/dialogs/DialogWidgets.h"
#include "gui/dialogs/NumericLimitsDialog.h"
#include "gui/dialogs/config/AlarmsPage.h"
#include "gui/dialogs/config/ChronometerPage.h"
#include "gui/dialogs/config/ClockSettingsPage.h"
#include "gui/dialogs/config/ClockTextPage.h"
#include "gui/dialogs/config/DayCounterPage.h"
#include "gui/dialogs/config/DiggerPage.h"
#include "gui/dialogs/config/DisplayPage.h"
#include "gui/dialogs/config/FilesPage.h"
#include "gui/dialogs/config/GoalActualPage.h"
#include "gui/dialogs/config/GoalFilePage.h"
#include "gui/dialogs/config/NumericLimitsPage.h"
#include "gui/dialogs/config/NumericPage.h"
#include "gui/dialogs/config/RegionsPage.h"
#include "gui/dialogs/config/TextsPage.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
bool multiRegion(const BoardConfig& c) {
    return c.has(elReloj) && (c.ElemER & erMulti);
}

} // namespace

bool IsDottedIPv4(const QString& text) {
    static const QRegularExpression re(
        u"^(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])(\\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])){3}$"_s);
    return re.match(text).hasMatch();
}

QString LimitKindText(int kind) {
    static const char* texts[] = {"sin limites",
                                  "2 colores con limite superior",
                                  "2 colores con limite inferior",
                                  "3 colores con limite superior",
                                  "3 colores con limite inferior",
                                  "2 colores con limite inferior y superior",
                                  "3 colores con limite inferior y superior"};
    return kind >= 0 && kind <= 6 ? QString::fromLatin1(texts[kind]) : QString();
}

BoardConfigDialog::BoardConfigDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(u"fConfiguracion"_s);
    setWindowTitle(u"Configuracion"_s);
    setModal(true);
    ShowLimites = [](NumericLimitsDialog& d) { return d.exec() == QDialog::Accepted; };
    ChooseFile = [this](const QString& current, bool save) {
        return save ? QFileDialog::getSaveFileName(this, QString(), current, ValuesFileFilter(), nullptr,
                                                   QFileDialog::DontConfirmOverwrite)
                    : QFileDialog::getOpenFileName(this, QString(), current, ValuesFileFilter());
    };
    auto* l = new QVBoxLayout(this);
    pcConfiguracion = named(new QTabWidget(this), "pcConfiguracion");
    ScreenFit::ScrollingContent(this, l)->addWidget(pcConfiguracion);
    bAceptar = named(new QPushButton(u"Aceptar"_s), "bAceptar");
    bCancelar = named(new QPushButton(u"Cancelar"_s), "bCancelar");
    bCancelar->setAutoDefault(false); // Enter stays "Aceptar"
    bAceptar->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bCancelar);
    buttons->addWidget(bAceptar);
    l->addLayout(buttons);
    connect(bAceptar, &QPushButton::clicked, this, &QWidget::close);
    // The one way out that stores nothing: the caller leaves the board and its file as they were.
    // Every other way (Aceptar, the close box, Escape) stores, as the operators expect.
    connect(bCancelar, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        tsAlarmas->StopTone();
        clearLists();
        done(QDialog::Rejected);
    });

    auto page = [this](const char* name, const QString& caption) {
        auto* w = named(new QWidget, name);
        pcConfiguracion->addTab(w, caption);
        return w;
    };
    tsComunicacion = page("tsComunicacion", u"Comunicacion"_s);
    // Pages of their own: made here, in the order of their tabs.
    auto own = [this](auto* w, const char* name, const QString& caption) {
        pcConfiguracion->addTab(named(w, name), caption);
        return w;
    };
    tsArchivos = own(new FilesPage([this](const QString& current) { return ChooseFile(current, false); }),
                     "tsArchivos", u"Archivos"_s);
    tsReloj = own(new ClockSettingsPage, "tsReloj", u"Reloj"_s);
    tsAlarmas = own(new AlarmsPage(Record), "tsAlarmas", u"Reloj-Alarmas"_s);
    tsRljMultiReg = own(new RegionsPage, "tsRljMultiReg", u"Reloj Multiregion"_s);
    tsAlfanum = own(new TextsPage, "tsAlfanum", u"Alfanumericos"_s);
    tsNumEnteros = own(new NumericPage, "tsNumEnteros", u"Numericos"_s);
    tsLimitesNum =
        own(new NumericLimitsPage(Record, [this](NumericLimitsDialog& d) { return ShowLimites(d); }),
            "tsLimitesNum", u"Limites Numericos"_s);
    tsDisplay = own(new DisplayPage, "tsDisplay", u"Display"_s);
    tsMetAct = own(new GoalActualPage(Record), "tsMetAct", u"Meta-Actual"_s);
    tsMetActAuto =
        own(new GoalFilePage([this](const QString& current) { return ChooseFile(current, false); }),
            "tsMetActAuto", u"Meta-Actual Archivo"_s);
    tsDigger = own(new DiggerPage([this](const QString& current) { return ChooseFile(current, true); }),
                   "tsDigger", u"Digger"_s);
    tsContador = own(new DayCounterPage(Record), "tsContador", u"Contador"_s);
    tsTimer = own(new ChronometerPage, "tsTimer", u"Timer"_s);
    tsRelojAlfa = own(new ClockTextPage, "tsRelojAlfa", u"Reloj Alfa"_s);

    buildCommunicationPage();
    connect(tsAlarmas, &AlarmsPage::EditingChanged, bAceptar,
            [this](bool editing) { bAceptar->setEnabled(!editing); });
    connect(seRljIniAdr, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading) seRljIniAdrChange();
    });
    // Tab moves into and out of a table as from any other control; the arrows move inside it.
    for (QTableWidget* t : findChildren<QTableWidget*>())
        t->setTabKeyNavigation(false);
    resize(660, 600);
}

// The "Comunicacion" page.
void BoardConfigDialog::buildCommunicationPage() {
    auto* v = new QVBoxLayout(tsComunicacion);
    auto* gbTipo = named(new QGroupBox(u"Interfase"_s), "rgTipo");
    auto* tl = new QGridLayout(gbTipo);
    rgTipo = named(new QButtonGroup(this), "rgTipo");
    int i = 0;
    for (const QString& t : {u"Serial"_s, u"TCP/IP"_s, u"Internet"_s}) {
        auto* rb = new QRadioButton(t);
        rgTipo->addButton(rb, i);
        tl->addWidget(rb, i / 2, i % 2);
        ++i;
    }
    connect(rgTipo, &QButtonGroup::idClicked, this, [this] { rgTipoClick(); });
    v->addWidget(gbTipo);
    gbSerial = named(new QGroupBox(u"Puerto Serie"_s), "gbSerial");
    auto* fs = new QFormLayout(gbSerial);
    cbPuerto = named(new QComboBox, "cbPuerto");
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
    vleNumAdr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fn->addRow(u"Direccion Inicial"_s, seNumIniAdr);
    fn->addRow(vleNumAdr);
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
}

// ---- Load -----------------------------------------------------------------------------------

void BoardConfigDialog::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

QStringList BoardConfigDialog::ShownPages() const {
    QStringList out;
    for (int i = 0; i < pcConfiguracion->count(); ++i)
        if (pcConfiguracion->isTabVisible(i)) out << pcConfiguracion->tabText(i);
    return out;
}

void BoardConfigDialog::FormShow() {
    m_loading = true;
    const BoardConfig& c = Record;
    const bool reloj = c.has(elReloj);
    auto show = [this](QWidget* page, bool on) {
        pcConfiguracion->setTabVisible(pcConfiguracion->indexOf(page), on);
    };
    show(tsComunicacion, true);
    show(tsArchivos, c.has(elAlfa) || c.has(elNum));
    show(tsReloj, reloj && !c.RljAlfa);
    show(tsAlarmas, reloj && (c.ElemER & (erAlarmas | erAlarmasNw)));
    show(tsRljMultiReg, reloj && (c.ElemER & erMulti));
    show(tsAlfanum, c.has(elAlfa));
    show(tsNumEnteros, c.has(elNum));
    show(tsLimitesNum, c.has(elNum) && c.NumLimites != 0);
    show(tsDisplay, c.has(elNum));
    show(tsMetAct, c.has(elMetAct));
    show(tsMetActAuto, c.has(elMetAct));
    show(tsDigger, c.has(elDigger));
    show(tsContador, c.has(elCont));
    show(tsTimer, c.has(elCrono));
    show(tsRelojAlfa, reloj && c.RljAlfa);
    pcConfiguracion->setCurrentWidget(tsComunicacion);

    if (QAbstractButton* b = rgTipo->button(c.Interfase)) b->setChecked(true);
    // Each COM number with the device it stands for on this computer (general settings, "Puertos").
    QMap<QString, QString> descriptions;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts())
        descriptions.insert(p.systemLocation(), p.description());
    const QStringList devices = SerialDevices.isEmpty() ? DefaultSerialDevices() : SerialDevices;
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
    rgTipoClick();

    tsAlfanum->Load(c);
    if (c.has(elAlfa)) seAlfaIniAdr->setValue(c.AlfaIniAdr);
    tsArchivos->Load(c);
    if (c.has(elNum)) {
        tsNumEnteros->Load(c);
        tsLimitesNum->Load(c);
    }
    if (c.has(elMetAct)) {
        tsMetActAuto->Load(c);
        tsMetAct->Load(c);
    }
    tsDisplay->Load(c);
    if (c.ElemEL & elLed) seTextoAddr->setValue(c.LedAddr);
    seNumIniAdr->setValue(c.has(elNum) ? c.NumIniAdr : seNumIniAdr->value());
    BuildAddressList();
    if (c.has(elReloj)) tsReloj->Load(c);
    if (c.has(elCont)) tsContador->Load(c);
    if (c.has(elCrono)) tsTimer->Load(c);
    tsDigger->Load(c);  // in every case
    tsAlarmas->Load(c); // every opening starts outside alarm editing, with no tone under test
    if (multiRegion(c)) {
        tsRljMultiReg->Load(c);
        seRljIniAdr->setValue(c.RljAddr);
        BuildRegionAddressList();
    }
    if (c.has(elReloj) && c.RljAlfa) seRljIniAdr->setValue(c.RljAddr);
    m_loading = false;
}

void BoardConfigDialog::BuildAddressList() {
    const BoardConfig& c = Record;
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
            int addr = vleNumAdr->rowCount() + 1;
            if (taken.contains(addr)) addr = *std::max_element(taken.cbegin(), taken.cend()) + 1;
            add(u"Contador"_s, addr);
        } else {
            add(u"Contador"_s, c.ContAddr);
            const QSignalBlocker block(seNumIniAdr);
            seNumIniAdr->setValue(c.ContAddr);
        }
    } else {
        add(u"Contador"_s, c.ContAddr); // rebuilt after a new first address
    }
}

void BoardConfigDialog::seNumIniAdrChange() {
    if (Record.has(elNum)) Record.NumIniAdr = seNumIniAdr->value();
    BuildAddressList();
}

void BoardConfigDialog::rgTipoClick() {
    const bool serial = rgTipo->checkedId() == 0;
    gbSerial->setEnabled(serial);
    gbTCP->setEnabled(!serial);
}

// ---- Close and store ------------------------------------------------------------------------

// The dialog has no cancel: Escape takes the same way out as the close box and "Aceptar".
void BoardConfigDialog::reject() {
    close();
}

void BoardConfigDialog::closeEvent(QCloseEvent* e) {
    if (!TryStore()) {
        e->ignore();
        return;
    }
    tsAlarmas->StopTone(); // a tone under test ends with the dialog, and the next board starts stopped
    e->accept();
    done(QDialog::Accepted);
}

bool BoardConfigDialog::TryStore() {
    // Every failing check shows its message; the checks after it still run.
    bool ok = true;
    if (Record.has(elMetAct) && !tsMetAct->CheckCycles()) ok = false;
    if (Record.has(elCrono) && !tsTimer->TimesConsistent()) {
        ErrorDisplay::Show(this, u"Hay uno o mas horarios no consistentes"_s);
        ok = false;
    }
    if (!ok) return false;
    BoardConfig next = Record;
    try {
        storeInto(next); // every text is converted here, before the record changes
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
        return false;
    }
    Record = next;
    clearLists();
    return true;
}

void BoardConfigDialog::clearLists() {
    m_loading = true;
    tsContador->Clear();
    tsMetAct->Clear();
    vleRljAdr->setRowCount(0);
    tsAlarmas->Clear();
    tsRljMultiReg->Clear();
    m_loading = false;
}

void BoardConfigDialog::storeInto(BoardConfig& c) {
    using Frames::ToInt;
    if (c.has(elAlfa)) {
        c.AlfaIniAdr = seAlfaIniAdr->value();
        tsAlfanum->Store(c);
    }
    if (c.has(elNum)) {
        tsNumEnteros->Store(c);
        c.NumIniAdr = seNumIniAdr->value();
    }
    tsDisplay->Store(c);  // after the numeric fields: their count is the one just stored
    tsArchivos->Store(c); // in every case: the numeric automatic reading
    if (c.has(elMetAct)) {
        tsMetAct->Store(c);
        tsMetActAuto->Store(c);
    }
    if (c.has(elReloj)) tsReloj->Store(c);
    if (c.has(elCont)) tsContador->Store(c);
    if (c.has(elCrono)) tsTimer->Store(c);
    if (c.has(elCont) && c.MultiDSA == 1)
        for (int r = 0; r < vleNumAdr->rowCount(); ++r)
            if (cell(vleNumAdr, r, 0) == "Contador"_L1) c.ContAddr = ToInt(cell(vleNumAdr, r, 1));
    // Communication.
    c.Interfase = rgTipo->checkedId();
    if (c.Interfase == 1 || c.Interfase == 2) {
        const int port = ToInt(mePuerto->text()), timeout = ToInt(meTimeout->text());
        c.puerto = 0, c.bps = 0, c.grupo = 0;
        const QString ip = ipA->text().trimmed();
        if ((!ip.isEmpty() || c.Interfase == 1) && !IsDottedIPv4(ip))
            throw QuorvelError(u"Direccion IP invalida: %1"_s.arg(ip)); // a TCP board needs one
        // Stored as typed, a port past 65535 would be sent to another port (16 bits) and a
        // negative one or time-out would be stored as it is.
        if (port < 1 || port > 65535)
            throw QuorvelError(u"Puerto invalido: %1"_s.arg(mePuerto->text().trimmed()));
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
    if (c.has(elReloj))
        for (int r = 0; r < vleNumAdr->rowCount(); ++r)
            if (cell(vleNumAdr, r, 0) == "Reloj"_L1) c.RljAddr = ToInt(cell(vleNumAdr, r, 1));
    if (c.has(elReloj)) tsAlarmas->Store(c);
    if (multiRegion(c)) {
        tsRljMultiReg->Store(c);
        c.RljAddr = seRljIniAdr->value();
    }
    if (c.ElemEL & elLed) c.LedAddr = seTextoAddr->value();
    tsDigger->Store(c); // in every case
    c.AutoSyncInterval = 3600000;
}

// ---- The region address list ----------------------------------------------------------------

void BoardConfigDialog::BuildRegionAddressList() {
    const BoardConfig& c = Record;
    const int n = qBound(0, c.MultiNumero, kMaxZonas);
    vleRljAdr->setRowCount(n);
    for (int k = 1; k <= n; ++k) {
        setCell(vleRljAdr, k - 1, 0, c.Zona[k].N, false);
        setCell(vleRljAdr, k - 1, 1, QString::number(c.RljAddr + k - 1), false);
    }
}

void BoardConfigDialog::seRljIniAdrChange() {
    if (!multiRegion(Record) || vleRljAdr->rowCount() == 0) return;
    Record.RljAddr = seRljIniAdr->value();
    BuildRegionAddressList();
}
