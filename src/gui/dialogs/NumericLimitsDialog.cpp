/*
 * Edits the colour limits of one numeric field: the caller fills the public fields, and each
 * showing runs FormShow, which loads them into the controls and derives the largest value and the
 * step from digitos and decimales. icbxTipoChange enables only the limit boxes the chosen type
 * uses. btnAceptarClick checks the order that type demands, writes the fields back and closes.
 * reject and closeEvent both go through it, so the dialog leaves only with valid values.
 * MaxValSpin turns the arrows of "Valor Máximo" into moves of the decimal point.
 */
#include "gui/dialogs/NumericLimitsDialog.h"
#include "gui/app/Prompter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// "Valor Máximo": its arrows move the decimal point instead of stepping the value.
class MaxValSpin : public QDoubleSpinBox {
public:
    MaxValSpin(NumericLimitsDialog* owner, QWidget* parent) : QDoubleSpinBox(parent), m_owner(owner) {}
    // Arrows, PageUp/PageDown and the wheel all come here, so the value never steps by singleStep;
    // a zero step does nothing.
    void stepBy(int steps) override {
        if (steps > 0)
            m_owner->seMaxValTopClick();
        else if (steps < 0)
            m_owner->seMaxValBottomClick();
    }

protected:
    // Both arrows stay enabled even at the maximum. FormShow sets the value to the maximum, so the
    // base rule would grey out the up arrow that shifts the point.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    NumericLimitsDialog* m_owner;
};
} // namespace

NumericLimitsDialog::NumericLimitsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(u"fConfigLimitesNum"_s);
    setWindowTitle(u"Configura Límites Numéricos"_s);
    auto* f = new QFormLayout(this);
    lCampo = new QLabel(this);
    lCampo->setObjectName(u"lCampo"_s);
    lDigitos = new QLabel(this);
    lDigitos->setObjectName(u"lDigitos"_s);
    seMaxVal = new MaxValSpin(this, this);
    seMaxVal->setObjectName(u"seMaxVal"_s);
    seMaxVal->setMinimum(0);
    f->addRow(u"Nombre"_s, lCampo);
    f->addRow(u"Digitos"_s, lDigitos);
    f->addRow(u"Valor Máximo"_s, seMaxVal);
    icbxTipo = new QComboBox(this);
    icbxTipo->setObjectName(u"icbxTipo"_s);
    icbxTipo->addItems({u"Sin limites"_s, u"2 colores limite superior"_s, u"2 colores limite inferior"_s,
                        u"3 colores limite superior"_s, u"3 colores limite inferior"_s,
                        u"2 colores limites inferior y superior"_s,
                        u"3 colores limites inferior y superior"_s});
    f->addRow(u"Tipo de Limite"_s, icbxTipo);
    auto spin = [this, f](const char* name, QLabel*& label, const QString& text) {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        label = new QLabel(text, this);
        // name + 2 drops the two-letter prefix of the spin box's name.
        label->setObjectName(u'l' + QString::fromLatin1(name + 2)); // seSupARojo: lSupARojo
        f->addRow(label, s);
        return s;
    };
    seSupARojo = spin("seSupARojo", lSupARojo, u"Limite superior para cambiar a rojo"_s);
    seSupAAmbar = spin("seSupAAmbar", lSupAAmbar, u"Limite superior para cambiar a ambar"_s);
    seInfAAmbar = spin("seInfAAmbar", lInfAAmbar, u"Limite inferior para cambiar a ambar"_s);
    seInfARojo = spin("seInfARojo", lInfARojo, u"Limite inferior para cambiar a rojo"_s);
    btnAceptar = new QPushButton(u"Aceptar"_s, this);
    btnAceptar->setObjectName(u"btnAceptar"_s);
    f->addRow(btnAceptar);
    // The lambda drops the int index the signal carries, which icbxTipoChange does not take.
    connect(icbxTipo, &QComboBox::currentIndexChanged, this, [this] { icbxTipoChange(); });
    connect(btnAceptar, &QPushButton::clicked, this, &NumericLimitsDialog::btnAceptarClick);
}

void NumericLimitsDialog::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void NumericLimitsDialog::FormShow() {
    // Cleared on each showing, so reject and closeEvent check the values again on every reopening.
    m_accepted = false;
    lCampo->setText(campo);
    lDigitos->setText(QString::number(digitos));
    icbxTipo->setCurrentIndex(tipolimite);
    // Example: digitos 4 and decimales 2 give 10^4 - 1 = 9999, which becomes 99.99, with a step of
    // 0.01.
    maxval = std::pow(10.0, digitos) - 1;
    m_step = 1;
    for (int i = 0; i < decimales; ++i) {
        maxval /= 10;
        m_step /= 10;
    }
    for (QDoubleSpinBox* s : {seSupARojo, seSupAAmbar, seInfAAmbar, seInfARojo}) {
        // Decimals are set before the range and values because QDoubleSpinBox rounds both to its
        // current decimals.
        s->setDecimals(decimales);
        s->setRange(0, maxval);
        s->setSingleStep(m_step);
    }
    // A limit outside 0..maxval is clamped by the spin box, and "Aceptar" stores the clamped
    // value.
    seSupARojo->setValue(limSupRjo);
    seSupAAmbar->setValue(limSupAmb);
    seInfAAmbar->setValue(limInfAmb);
    seInfARojo->setValue(limInfRjo);
    // Called directly because setCurrentIndex emits nothing when the index is unchanged, which
    // would leave the enabling from an earlier showing.
    icbxTipoChange();
    seMaxVal->setDecimals(decimales);
    seMaxVal->setMaximum(maxval);
    seMaxVal->setValue(maxval);
}

void NumericLimitsDialog::icbxTipoChange() {
    // Rows follow the combo's item order. For example, row 4 ("3 colores limite inferior") enables
    // only the two lower boxes.
    static const bool uses[7][4] = {// SupRojo, SupAmbar, InfAmbar, InfRojo
                                    {false, false, false, false}, {true, false, false, false},
                                    {false, false, false, true},  {true, true, false, false},
                                    {false, false, true, true},   {true, false, false, true},
                                    {true, true, true, true}};
    const int k = icbxTipo->currentIndex();
    const QList<std::pair<QDoubleSpinBox*, QLabel*>> controls{{seSupARojo, lSupARojo},
                                                              {seSupAAmbar, lSupAAmbar},
                                                              {seInfAAmbar, lInfAAmbar},
                                                              {seInfARojo, lInfARojo}};
    for (int i = 0; i < 4; ++i) {
        // An index of -1 or beyond the table disables all four boxes.
        const bool on = k >= 0 && k < 7 && uses[k][i];
        controls[i].first->setEnabled(on);
        controls[i].second->setEnabled(on);
    }
}

void NumericLimitsDialog::seMaxValTopClick() {
    if (seMaxVal->decimals() >= 1) {
        // The maximum is read before setDecimals, which may round it. Example: 99.99 at 2 decimals
        // becomes 999.9 at 1 decimal. The shift stops at 0 decimals.
        const double max = seMaxVal->maximum() * 10;
        seMaxVal->setDecimals(seMaxVal->decimals() - 1);
        seMaxVal->setMaximum(max);
        seMaxVal->setValue(max);
    }
}

void NumericLimitsDialog::seMaxValBottomClick() {
    // At most digitos - 1 decimals, so one integer digit always remains. With 4 digits: 999.9,
    // then 99.99, then 9.999, then no further change. The value is reset to the maximum in every
    // case.
    if (seMaxVal->decimals() < digitos - 1) {
        const double max = seMaxVal->maximum() / 10;
        seMaxVal->setDecimals(seMaxVal->decimals() + 1);
        seMaxVal->setMaximum(max);
    }
    seMaxVal->setValue(seMaxVal->maximum());
}

void NumericLimitsDialog::btnAceptarClick() {
    const double sr = seSupARojo->value(), sa = seSupAAmbar->value(), ia = seInfAAmbar->value(),
                 ir = seInfARojo->value();
    bool ok = false;
    // Types 0 to 2 have at most one limit, so there is nothing to order. For example, type 6
    // accepts 10, 20, 30, 40 as lower red, lower amber, upper amber, upper red, and refuses 10,
    // 30, 20, 40.
    switch (icbxTipo->currentIndex()) {
    case 0:
    case 1:
    case 2:
        ok = true;
        break;
    case 3:
        ok = sa <= sr;
        break;
    case 4:
        ok = ir <= ia;
        break;
    case 5:
        ok = ir <= sr;
        break;
    case 6:
        ok = ir <= ia && ia <= sa && sa <= sr;
        break;
    default:
        ok = false;
    }
    if (!ok) {
        Prompter::Warn(this, u"Error en los valores"_s);
        // The fields stay untouched and the dialog stays open.
        return;
    }
    tipolimite = icbxTipo->currentIndex();
    limSupRjo = sr, limSupAmb = sa, limInfAmb = ia, limInfRjo = ir;
    // Decimals and maximum are taken from "Valor Máximo" as the operator last shifted it.
    decimales = seMaxVal->decimals();
    maxval = seMaxVal->value();
    // Set before done, so that a later reject or close sees it and does not run the checks again.
    m_accepted = true;
    done(QDialog::Accepted);
}

// There is no way out but a valid "Aceptar": Escape and the close box run its checks and
// store, and the dialog stays open while the values are wrong.
void NumericLimitsDialog::reject() {
    if (!m_accepted) btnAceptarClick();
}

void NumericLimitsDialog::closeEvent(QCloseEvent* e) {
    if (!m_accepted) btnAceptarClick();
    // Ignoring the event keeps the window open after failed checks.
    if (!m_accepted) e->ignore();
}
