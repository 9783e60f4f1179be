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
#include "gui/dialogs/config/FilesPage.h"
#include "gui/dialogs/config/GoalActualPage.h"
#include "gui/dialogs/config/GoalFilePage.h"
#include "gui/dialogs/config/RegionsPage.h"
#include "gui/dialogs/config/TextsPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// A spin box whose arrows report their direction after stepping.
class ArrowSpin : public QSpinBox {
public:
    std::function<void(bool up)> stepped;
    void stepBy(int steps) override {
        QSpinBox::stepBy(steps);
        if (stepped && steps) stepped(steps > 0);
    }
};

bool multiRegion(const BoardConfig& c) {
    return c.has(elReloj) && (c.ElemER & erMulti);
}

QString limitsText(const BoardConfig& c, int k) {
    auto g = [](double v) { return QString::number(v, 'g', 15); };
    return g(c.LimSR[k]) + u", "_s + g(c.LimSA[k]) + u", "_s + g(c.LimIA[k]) + u", "_s + g(c.LimIR[k]);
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
    fConfigLimitesNum = named(new NumericLimitsDialog(this), "fConfigLimitesNum");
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
    tsNumEnteros = page("tsNumEnteros", u"Numericos"_s);
    tsLimitesNum = page("tsLimitesNum", u"Limites Numericos"_s);
    tsDisplay = page("tsDisplay", u"Display"_s);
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
    buildNumericPage();
    buildNumericLimitsPage();
    buildDisplayPage();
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

// The "Numericos" page.
void BoardConfigDialog::buildNumericPage() {
    auto* f = new QFormLayout(tsNumEnteros);
    eTituloTablero = named(new QLineEdit, "eTituloTablero");
    f->addRow(u"Titulo del Tablero"_s, eTituloTablero);
    auto* campos = new ArrowSpin;
    campos->setObjectName(u"seCamposNum"_s);
    campos->setRange(0, 50);
    campos->setKeyboardTracking(false);
    seCamposNum = campos;
    // The rows follow the count however it changes: an arrow, PageUp (ten), a typed number.
    connect(campos, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading) camposToRows();
    });
    f->addRow(u"No. de Campos"_s, seCamposNum);
    vleCamposNum = table("vleCamposNum", {u"Nombre del Campo"_s, u"No. de Digitos"_s});
    f->addRow(vleCamposNum);
    auto* ren = new ArrowSpin;
    ren->setObjectName(u"seRen"_s);
    seRen = ren;
    // The columns follow the rows however they change: an arrow, a typed or pasted number.
    connect(ren, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading) seRenStep();
    });
    seCol = spin("seCol", 1, 1);
    seCol->setEnabled(false);
    f->addRow(u"No. de Renglones"_s, seRen);
    f->addRow(u"No. de Columnas"_s, seCol);
    auto* gNom = named(new QGroupBox(u"Nombres a Usar "_s), "rgNombresUsar");
    auto* gn = new QHBoxLayout(gNom);
    rgNombresUsar = named(new QButtonGroup(this), "rgNombresUsar");
    int i = 0;
    for (const QString& t : {u"De campos"_s, u"De renglones y columnas"_s}) {
        auto* rb = new QRadioButton(t);
        rgNombresUsar->addButton(rb, i++);
        gn->addWidget(rb);
    }
    connect(rgNombresUsar, &QButtonGroup::idClicked, this, [this] { rgNombresUsarClick(); });
    f->addRow(gNom);
    pcNomRenCol = named(new QTabWidget, "pcNomRenCol");
    sgNomRen = table("sgNomRen", {QString(), u"Nombre del Renglon"_s});
    sgNomCol = table("sgNomCol", {QString(), u"Nombre de la Columna"_s});
    sgNomRen->setColumnWidth(0, 25);
    sgNomCol->setColumnWidth(0, 25);
    pcNomRenCol->addTab(sgNomRen, u"Nombres de Renglones"_s);
    pcNomRenCol->addTab(sgNomCol, u"Nombres de Columnas"_s);
    f->addRow(pcNomRenCol);
}

// The "Limites Numericos" page.
void BoardConfigDialog::buildNumericLimitsPage() {
    auto* v = new QVBoxLayout(tsLimitesNum);
    lvLimitesNum = named(new QTreeWidget, "lvLimitesNum");
    lvLimitesNum->setRootIsDecorated(false);
    lvLimitesNum->setHeaderLabels({u"Nombre del Campo"_s, u"Digitos"_s, u"Tipo de Limite"_s, u"Limites"_s});
    lvLimitesNum->setColumnWidth(0, 150);
    lvLimitesNum->setColumnWidth(1, 50);
    lvLimitesNum->setColumnWidth(2, 150);
    lvLimitesNum->setColumnWidth(3, 100);
    v->addWidget(lvLimitesNum);
    bbEditarLimite = named(new QPushButton(u"Editar"_s), "bbEditarLimite");
    v->addWidget(bbEditarLimite, 0, Qt::AlignLeft);
    connect(bbEditarLimite, &QPushButton::clicked, this, &BoardConfigDialog::bbEditarLimiteClick);
    connect(lvLimitesNum, &QTreeWidget::itemDoubleClicked, this, [this] { bbEditarLimiteClick(); });
}

// The "Display" page.
void BoardConfigDialog::buildDisplayPage() {
    auto* v = new QVBoxLayout(tsDisplay);
    gbRgModoDisp = named(new QGroupBox(u"Modo Display"_s), "rgModoDisp");
    gbRgModoDisp->setObjectName(u"gbRgModoDisp"_s);
    auto* h = new QHBoxLayout(gbRgModoDisp);
    rgModoDisp = named(new QButtonGroup(this), "rgModoDisp");
    int i = 0;
    for (const QString& t : {u"Aparece"_s, u"Parpadea"_s}) {
        auto* rb = new QRadioButton(t);
        rgModoDisp->addButton(rb, i++);
        h->addWidget(rb);
    }
    v->addWidget(gbRgModoDisp);
    gbxModoDisplayNumLim = named(new QGroupBox(u"Modo Display Numericos"_s), "gbxModoDisplayNumLim");
    auto* g = new QVBoxLayout(gbxModoDisplayNumLim);
    vleNumModoDisp = table("vleNumModoDisp", {u"Campo"_s, u"Modo Display"_s});
    g->addWidget(vleNumModoDisp);
    v->addWidget(gbxModoDisplayNumLim);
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
    if (c.has(elNum)) loadNumeric(c);
    if (c.has(elMetAct)) {
        tsMetActAuto->Load(c);
        tsMetAct->Load(c);
    }
    if (QAbstractButton* b = rgModoDisp->button(c.ModoDisplay)) b->setChecked(true);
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

void BoardConfigDialog::loadNumeric(const BoardConfig& c) {
    eTituloTablero->setText(c.TitTab);
    seCamposNum->setValue(c.NumCampos);
    m_camposPrev = c.NumCampos;
    const int campos = qBound(0, c.NumCampos, kMaxCampos);
    seRen->setRange(1, qMax(1, campos));
    seCol->setRange(1, qMax(1, campos));
    seRen->setValue(c.NumRen);
    seCol->setValue(c.NumCol);
    if (QAbstractButton* b = rgNombresUsar->button(c.NomUsar)) b->setChecked(true);
    vleCamposNum->setRowCount(campos);
    for (int k = 1; k <= campos; ++k) {
        setCell(vleCamposNum, k - 1, 0, c.CNom[k]);
        setDigitsCell(k - 1, c.CDig[k]);
    }
    rgNombresUsarClick();
    const int ren = qBound(0, c.NumRen, kMaxCampos), col = qBound(0, c.NumCol, kMaxCampos);
    sgNomRen->setRowCount(ren);
    for (int k = 1; k <= ren; ++k) {
        setCell(sgNomRen, k - 1, 0, QString::number(k), false);
        setCell(sgNomRen, k - 1, 1, c.NomRen[k]);
    }
    sgNomCol->setRowCount(col);
    for (int k = 1; k <= col; ++k) {
        setCell(sgNomCol, k - 1, 0, QString::number(k), false);
        setCell(sgNomCol, k - 1, 1, c.NomCol[k]);
    }
    lvLimitesNum->clear();
    vleNumModoDisp->setRowCount(0);
    if (c.NumLimites != 0) {
        vleNumModoDisp->setRowCount(campos);
        for (int k = 1; k <= campos; ++k) {
            auto* item = new QTreeWidgetItem(lvLimitesNum);
            item->setText(0, c.CNom[k]);
            item->setText(1, c.CDig[k]);
            refreshLimitRow(k);
            setCell(vleNumModoDisp, k - 1, 0, c.CNom[k], false);
            setModoCell(k - 1, c.ModoDisp[k]);
        }
    }
    gbxModoDisplayNumLim->setVisible(c.NumLimites != 0);
    gbRgModoDisp->setVisible(c.NumLimites == 0);
}

void BoardConfigDialog::refreshLimitRow(int k) {
    const BoardConfig& c = Record;
    QTreeWidgetItem* item = lvLimitesNum->topLevelItem(k - 1);
    if (!item) return;
    item->setText(2, LimitKindText(c.LimTipo[k]));
    item->setText(3, limitsText(c, k));
    item->setData(0, Qt::UserRole, c.LimTipo[k]); // the row's image number
}

void BoardConfigDialog::setDigitsCell(int row, const QString& digits) {
    auto* combo = new QComboBox;
    for (int d = 1; d <= 12; ++d)
        combo->addItem(QString::number(d));
    combo->setEditable(true);
    combo->setValidator(new QIntValidator(1, 12, combo)); // what is typed or pasted, as the list
    combo->setCurrentText(digits);
    vleCamposNum->setCellWidget(row, 1, combo);
}

void BoardConfigDialog::setModoCell(int row, const QString& mode) {
    auto* combo = new QComboBox;
    combo->addItems({u"Aparece"_s, u"Parpadea"_s});
    combo->setCurrentText(mode);
    vleNumModoDisp->setCellWidget(row, 1, combo);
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

void BoardConfigDialog::seCamposNumStep(bool up) {
    seCamposNum->setValue(qBound(0, vleCamposNum->rowCount() + (up ? 1 : -1), kMaxCampos));
    camposToRows();
}

void BoardConfigDialog::camposToRows() {
    const int want = qBound(0, seCamposNum->value(), kMaxCampos);
    int rows = vleCamposNum->rowCount();
    if (rows == want) return;
    while (rows < want) { // a new field is named after its number and shows 4 digits
        vleCamposNum->setRowCount(rows + 1);
        setCell(vleCamposNum, rows, 0, u"Campo %1"_s.arg(rows + 1));
        setDigitsCell(rows, u"4"_s);
        ++rows;
    }
    vleCamposNum->setRowCount(want);
    const int fields = qMax(1, vleCamposNum->rowCount());
    seRen->setRange(1, fields);
    seRen->setValue(fields);
    seCol->setRange(1, fields);
    seCol->setValue(qMax(1, (vleCamposNum->rowCount() + seRen->value() - 1) / seRen->value()));
}

void BoardConfigDialog::seRenStep() {
    const int fields = vleCamposNum->rowCount();
    const int ren = qMax(1, seRen->value());
    seCol->setValue(qMax(1, (fields + ren - 1) / ren));
}

void BoardConfigDialog::rgNombresUsarClick() {
    pcNomRenCol->setVisible(rgNombresUsar->checkedId() == 1);
}

void BoardConfigDialog::bbEditarLimiteClick() {
    QTreeWidgetItem* item = lvLimitesNum->currentItem();
    if (!item) {
        Prompter::Inform(this, u"Selecciona un campo para editar"_s);
        return;
    }
    const int k = lvLimitesNum->indexOfTopLevelItem(item) + 1;
    BoardConfig& c = Record;
    NumericLimitsDialog& d = *fConfigLimitesNum;
    d.campo = item->text(0);
    d.digitos = item->text(1).toInt();
    d.tipolimite = c.LimTipo[k];
    d.limSupRjo = c.LimSR[k], d.limSupAmb = c.LimSA[k], d.limInfAmb = c.LimIA[k], d.limInfRjo = c.LimIR[k];
    d.decimales = c.Decim[k];
    if (!ShowLimites(d)) return;
    c.LimTipo[k] = d.tipolimite;
    c.LimSR[k] = d.limSupRjo, c.LimSA[k] = d.limSupAmb, c.LimIA[k] = d.limInfAmb, c.LimIR[k] = d.limInfRjo;
    c.Decim[k] = d.decimales;
    c.MaxVal[k] = d.maxval;
    refreshLimitRow(k);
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
        c.TitTab = eTituloTablero->text();
        seCamposNum->interpretText(); // a number typed and not yet confirmed counts too
        camposToRows();
        c.NumCampos = vleCamposNum->rowCount();
        seRen->interpretText(); // rows typed and not yet confirmed count too
        seRenStep();
        c.NumRen = seRen->value();
        c.NumCol = seCol->value();
        c.NumIniAdr = seNumIniAdr->value();
        c.NumMaxWidth = 0;
        c.NumTitMaxWidth = 0;
        for (int k = 1; k <= qMin(c.NumCampos, qMin(vleCamposNum->rowCount(), kMaxCampos)); ++k) {
            c.CNom[k] = cell(vleCamposNum, k - 1, 0);
            auto* digits = qobject_cast<QComboBox*>(vleCamposNum->cellWidget(k - 1, 1));
            c.CDig[k] = digits ? digits->currentText() : QString();
            // A field has 1 to 12 digits: 0 or less sends nothing, more pads the frame.
            if (const int d = ToInt(c.CDig[k]); d < 1 || d > 12)
                throw QuorvelError(u"Digitos de %1: %2 (de 1 a 12)"_s.arg(c.CNom[k], c.CDig[k]));
            c.NumMaxWidth = qMax(c.NumMaxWidth, ToInt(c.CDig[k]));
            c.NumTitMaxWidth = qMax(c.NumTitMaxWidth, static_cast<int>(c.CNom[k].size()));
        }
        if (c.NumLimites != 0) {
            // LimB and LimA are not edited here: the record keeps them as they came.
            for (int k = 1; k <= qMin(c.NumCampos, vleNumModoDisp->rowCount()); ++k)
                if (auto* m = qobject_cast<QComboBox*>(vleNumModoDisp->cellWidget(k - 1, 1)))
                    c.ModoDisp[k] = m->currentText();
        }
        c.NomUsar = rgNombresUsar->checkedId();
        if (c.NomUsar == 1) {
            for (int k = 1; k <= qMin(c.NumRen, sgNomRen->rowCount()); ++k)
                c.NomRen[k] = cell(sgNomRen, k - 1, 1);
            for (int k = 1; k <= qMin(c.NumCol, sgNomCol->rowCount()); ++k)
                c.NomCol[k] = cell(sgNomCol, k - 1, 1);
        }
    }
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
    c.ModoDisplay = rgModoDisp->checkedId() < 0 ? 0 : rgModoDisp->checkedId();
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
