/*
 * Builds a reusable dialog that names a new board and picks its elements, and on acceptance folds
 * the controls into Record's element bit sets. The constructor lays out the controls and wires
 * them up. Each show reloads the name from Record and reapplies the enabling rules. Both buttons
 * and the window's close go through FormClose, which refuses an empty name and keeps the dialog
 * open. Accepting writes Record's element sets before the name check, so they are already changed
 * even when the dialog stays open.
 */
#include "gui/app/NewBoardDialog.h"
#include "gui/dialogs/ScreenFit.h"

#include "core/config/BoardConfig.h"
#include "gui/app/ErrorDisplay.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Builds a titled box of radio buttons in a grid, fills it `columns` per row, and checks the one
// at index checked. Each button's id is its index, so checkedId() gives the chosen item's
// position; for example, 4 items in 2 columns go to cells (0,0), (0,1), (1,0) and (1,1).
QButtonGroup* radios(QWidget* parent, QLayout* into, const char* name, const QString& title,
                     const QStringList& items, int checked, int columns = 1) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    auto* l = new QGridLayout(g);
    auto* group = new QButtonGroup(g);
    group->setObjectName(g->objectName());
    for (int i = 0; i < items.size(); ++i) {
        auto* rb = new QRadioButton(items[i], g);
        group->addButton(rb, i);
        l->addWidget(rb, i / columns, i % columns);
    }
    group->button(checked)->setChecked(true);
    into->addWidget(g);
    return group;
}

// Returns w so that naming can happen inside the assignment that stores the control.
template <typename T> T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

NewBoardDialog::NewBoardDialog(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(u"fNuevoVaradex"_s);
    setWindowTitle(u"Nuevo Varadex"_s);
    setModal(true);
    resize(289, 800);
    auto* outer = new QVBoxLayout(this);
    // The controls go into the layout this returns, while the buttons row is added straight to
    // outer further down, outside that content.
    QVBoxLayout* l = ScreenFit::ScrollingContent(this, outer);
    auto* gName = new QGroupBox(u"Nombre del Varadex"_s, this);
    auto* gn = new QVBoxLayout(gName);
    eNombre = named(new QLineEdit(gName), "eNombre");
    gn->addWidget(eNombre);
    l->addWidget(gName);
    auto* gEl = new QGroupBox(u"Elementos del Varadex "_s, this);
    auto* e = new QVBoxLayout(gEl);
    // Adds a named check box with an initial state to the elements box and returns it for storing.
    auto check = [gEl, e](const char* name, const QString& text, bool on) {
        auto* c = named(new QCheckBox(text, gEl), name);
        c->setChecked(on);
        e->addWidget(c);
        return c;
    };
    chbAlfa = check("chbAlfa", u"Lineas Alfanumericas"_s, true);
    seAlfaAncho = named(new QSpinBox(gEl), "seAlfaAncho");
    seAlfaAncho->setRange(20, 255);
    seAlfaAncho->setValue(20);
    auto* ancho = new QFormLayout;
    ancho->addRow(u"Ancho del renglon"_s, seAlfaAncho);
    e->addLayout(ancho);
    chbNum = check("chbNum", u"Campos Numericos"_s, false);
    rgLimitesNum =
        radios(gEl, e, "rgLimitesNum", u"Limites"_s,
               {u"Ninguno"_s, u"Limite Bajo"_s, u"Limite Alto"_s, u"Rango (Lim. Alto y Lim. Bajo)"_s}, 0);
    chbCont = check("chbCont", u"Contador de Dias"_s, false);
    chbReloj = check("chbReloj", u"Reloj / Fechador"_s, false);
    rbRelojAlarmas = named(new QRadioButton(u"Con Alarmas"_s, gEl), "rbRelojAlarmas");
    rbRelojMultiReg = named(new QRadioButton(u"Multiregion"_s, gEl), "rbRelojMultiReg");
    // Either may be off, never both on: a clock has alarms or several regions.
    rbRelojAlarmas->setAutoExclusive(false);
    rbRelojMultiReg->setAutoExclusive(false);
    connect(rbRelojAlarmas, &QRadioButton::toggled, this, [this](bool on) {
        if (on) rbRelojMultiReg->setChecked(false);
    });
    connect(rbRelojMultiReg, &QRadioButton::toggled, this, [this](bool on) {
        if (on) rbRelojAlarmas->setChecked(false);
    });
    seRelojMultiCant = named(new QSpinBox(gEl), "seRelojMultiCant");
    seRelojMultiCant->setRange(2, 20);
    seRelojMultiCant->setValue(2);
    e->addWidget(rbRelojAlarmas);
    e->addWidget(rbRelojMultiReg);
    e->addWidget(seRelojMultiCant);
    rbgAlfanumerico = radios(gEl, e, "rbgAlfanumerico", u"Alfanumerico "_s,
                             {u"Ninguno"_s, u"16x32"_s, u"16x64"_s, u"16x96"_s}, 0, 2);
    chbCro = check("chbCro", u"Cronometro Progresivo / Regresivo"_s, false);
    chbTMetAct = check("chbTMetAct", u"Meta-Actual"_s, false);
    chbTDigger = check("chbTDigger", u"Digger, el tablero envia datos"_s, false);
    // Nothing in this file enables it again, so the Digger bit in acceptance follows only the
    // state this box starts with.
    chbTDigger->setEnabled(false);
    chbTCen = check("chbTCen", u"Tablero Central"_s, false);
    chbSemaforo = check("chbSemaforo", u"Semaforo"_s, false);
    chbLedDisplay = check("chbLedDisplay", u"Led Display"_s, false);
    rgRows = radios(gEl, e, "rgRows", u"Renglones"_s, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}, 1, 4);
    rgCols = radios(gEl, e, "rgCols", u"Columnas"_s, {u"40"_s, u"80"_s, u"120"_s, u"160"_s}, 1, 4);
    rgColor = radios(gEl, e, "rgColor", u"Color"_s, {u"Mono"_s, u"Multi"_s}, 0, 2);
    l->addWidget(gEl);
    auto* buttons = new QHBoxLayout;
    bAceptarNvo = named(new QPushButton(u"Aceptar"_s, this), "bAceptarNvo");
    bCancelarNvo = named(new QPushButton(u"Cancelar"_s, this), "bCancelarNvo");
    buttons->addWidget(bAceptarNvo);
    buttons->addWidget(bCancelarNvo);
    outer->addLayout(buttons);
    connect(bAceptarNvo, &QPushButton::clicked, this, &NewBoardDialog::bAceptarNvoClick);
    connect(bCancelarNvo, &QPushButton::clicked, this, &NewBoardDialog::bCancelarNvoClick);
    // clicked fires only on the operator's clicks, not on setChecked, so rules changed from code
    // are reapplied through FormShow instead.
    for (QCheckBox* c : {chbAlfa, chbNum, chbLedDisplay, chbReloj})
        connect(c, &QCheckBox::clicked, this, &NewBoardDialog::EnablingRules);
}

// The dialog is reused, so each show reloads the name and the enabled states before it appears.
void NewBoardDialog::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void NewBoardDialog::FormShow() {
    eNombre->setText(Record.Nombre);
    EnablingRules();
}

// Each element's sub-options are usable only while its box is checked; the 16x alphanumeric choice
// follows the clock box.
void NewBoardDialog::EnablingRules() {
    seAlfaAncho->setEnabled(chbAlfa->isChecked());
    for (QAbstractButton* b : rgLimitesNum->buttons())
        b->setEnabled(chbNum->isChecked());
    for (QButtonGroup* g : {rgRows, rgCols, rgColor})
        for (QAbstractButton* b : g->buttons())
            b->setEnabled(chbLedDisplay->isChecked());
    for (QAbstractButton* b : rbgAlfanumerico->buttons())
        b->setEnabled(chbReloj->isChecked());
    rbRelojAlarmas->setEnabled(chbReloj->isChecked());
    rbRelojMultiReg->setEnabled(chbReloj->isChecked());
    seRelojMultiCant->setEnabled(chbReloj->isChecked());
}

void NewBoardDialog::bAceptarNvoClick() {
    BoardConfig& c = Record;
    // Clears all four sets so that bits from an earlier acceptance of the reused dialog do not
    // carry over. MultiNumero is not cleared and keeps its old value unless multiregion is chosen.
    c.Elem = 0, c.ElemES = 0, c.ElemER = 0, c.ElemEL = 0;
    if (chbAlfa->isChecked()) c.Elem |= elAlfa;
    if (chbNum->isChecked()) c.Elem |= elNum;
    // Written even when numeric fields are off; id 0 is "Ninguno".
    c.NumLimites = rgLimitesNum->checkedId();
    if (chbCont->isChecked()) c.Elem |= elCont;
    if (chbReloj->isChecked()) {
        c.Elem |= elReloj;
        if (rbRelojAlarmas->isChecked()) c.ElemER |= erAlarmas;
        if (rbRelojMultiReg->isChecked()) {
            c.ElemER |= erMulti;
            c.MultiNumero = seRelojMultiCant->value();
        }
        static const uint16_t alfa[] = {0, erAlfa16x32, erAlfa16x64, erAlfa16x96};
        // Index 0, "Ninguno", adds no bit; qBound keeps a checkedId of -1, when no button is
        // checked, inside the table.
        c.ElemER |= alfa[qBound(0, rbgAlfanumerico->checkedId(), 3)];
    }
    if (chbCro->isChecked()) c.Elem |= elCrono;
    if (chbTCen->isChecked()) c.Elem |= elCentral;
    if (chbTMetAct->isChecked()) c.Elem |= elMetAct;
    if (chbTDigger->isChecked()) c.Elem |= elDigger;
    if (chbSemaforo->isChecked()) c.ElemES |= esSemaf;
    if (chbLedDisplay->isChecked()) {
        c.ElemEL |= elLed;
        // Sets one bit per row up to the chosen count: the id of "2" is 1, so r runs 0 and 1 and
        // sets elLedRow1 and elLedRow1<<1.
        for (int r = 0; r <= rgRows->checkedId(); ++r)
            c.ElemEL |= elLedRow1 << r;
        // The width bit is elLedW40 shifted by the choice index: "80" has id 1, which gives
        // elLedW40<<1.
        c.ElemEL |= elLedW40 << qBound(0, rgCols->checkedId(), 3);
        c.ElemEL |= rgColor->checkedId() == 1 ? elLedMulti : elLedMono;
    }
    // True only when the clock block above added some bit of erAlfaMask.
    c.RljAlfa = (c.ElemER & erAlfaMask) != 0;
    m_accepting = true;
    // done() runs only when the name passes; otherwise the dialog stays open with Record's sets
    // already written.
    if (FormClose()) done(QDialog::Accepted);
    m_accepting = false;
}

void NewBoardDialog::bCancelarNvoClick() {
    // Restores the stored name, so Cancel discards the typed name; if Record's name is empty,
    // FormClose refuses and the dialog stays open.
    eNombre->setText(Record.Nombre);
    if (FormClose()) done(QDialog::Rejected);
}

// Stores a non-empty name and allows closing; an empty field shows an error, puts the stored name
// back, and focuses the field.
bool NewBoardDialog::FormClose() {
    if (!eNombre->text().isEmpty()) {
        Record.Nombre = eNombre->text();
        return true;
    }
    ErrorDisplay::Show(this, u"Tiene que escribir un nombre para el nuevo Varadex"_s);
    eNombre->setText(Record.Nombre);
    eNombre->setFocus();
    return false;
}

// Closing from the title bar must pass the same name check; ignoring the event keeps the dialog
// open.
void NewBoardDialog::closeEvent(QCloseEvent* e) {
    if (!FormClose()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
