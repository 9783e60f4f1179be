/*
 * Builds the clock page and moves the clock mode, the seconds given to hour, date and temperature,
 * the temperature adjustment and the automatic synchronisation schedule between the controls and a
 * BoardConfig record. cbRelojAutoSyncClick is the single rule for what can be edited: it runs when
 * the sync check box or the monthly radio toggles, and Load calls it after setting every control.
 * Store writes the schedule of whichever radio is checked and always clears SyncDone.
 */
#include "gui/dialogs/config/ClockSettingsPage.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ClockSettingsPage::ClockSettingsPage(QWidget* parent) : ConfigPage(parent) {
    auto* v = new QVBoxLayout(this);
    rgModoReloj = named(new QButtonGroup(this), "rgModoReloj");
    v->addWidget(
        radioRow(u"Modo Reloj"_s, "rgModoReloj", rgModoReloj, {u"12 horas AM/PM"_s, u"24 horas Militar"_s}));
    auto* tiempos = new QGroupBox(u"Tiempos Despliegue Reloj"_s);
    auto* ft = new QFormLayout(tiempos);
    // The bounds let the hour time start at 1 while the date and temperature times may be 0; the
    // adjustment spans -80 to 80.
    seHora = spin("seHora", 1, 9);
    seFecha = spin("seFecha", 0, 9);
    seTemp = spin("seTemp", 0, 9);
    seAjstTemp = spin("seAjstTemp", -80, 80);
    ft->addRow(u"Hora [segundos]"_s, seHora);
    ft->addRow(u"Fecha [segundos]"_s, seFecha);
    ft->addRow(u"Temp. [segundos]"_s, seTemp);
    ft->addRow(u"Ajuste de Temp."_s, seAjstTemp);
    v->addWidget(tiempos);
    auto* sync = new QGroupBox(u"Sincronizacion"_s);
    auto* fs = new QFormLayout(sync);
    cbRelojAutoSync = named(new QCheckBox(u"Sincronizar reloj automaticamente"_s), "cbRelojAutoSync");
    fs->addRow(cbRelojAutoSync);
    rbCadaMes = named(new QRadioButton(u"Cada mes, los dias"_s), "rbCadaMes");
    // Capping the day at 28 keeps the chosen day present in every month.
    seDiaDelMes = spin("seDiaDelMes", 1, 28);
    lDeCadaMes = named(new QLabel(u"de cada mes"_s), "lDeCadaMes");
    addRow(fs, nullptr, {rbCadaMes, seDiaDelMes, lDeCadaMes});
    rbCadaSemana = named(new QRadioButton(u"Cada semana, los dias"_s), "rbCadaSemana");
    cbDiasSemana = named(new QComboBox, "cbDiasSemana");
    // The index is stored as SemAutoSync, 0 for Sunday through 6 for Saturday.
    cbDiasSemana->addItems(
        {u"Domingo"_s, u"Lunes"_s, u"Martes"_s, u"Miercoles"_s, u"Jueves"_s, u"Viernes"_s, u"Sabado"_s});
    lDeCadaSemana = named(new QLabel(u"de cada semana"_s), "lDeCadaSemana");
    addRow(fs, nullptr, {rbCadaSemana, cbDiasSemana, lDeCadaSemana});
    v->addWidget(sync);
    v->addStretch();
    connect(cbRelojAutoSync, &QCheckBox::toggled, this, [this] { cbRelojAutoSyncClick(); });
    // Both radios sit in the same group box and exclude each other, so the monthly radio's toggled
    // fires whichever of the two the user picks.
    connect(rbCadaMes, &QRadioButton::toggled, this, [this] { cbRelojAutoSyncClick(); });
}

void ClockSettingsPage::Load(const BoardConfig& c) {
    seHora->setValue(c.Tiempohora);
    seFecha->setValue(c.Tiempofecha);
    seTemp->setValue(c.Tiempotemp);
    seAjstTemp->setValue(c.Ajsttemp);
    // A ModoReloj with no matching button leaves the current mode checked.
    if (QAbstractButton* b = rgModoReloj->button(c.ModoReloj)) b->setChecked(true);
    cbRelojAutoSync->setChecked(c.AutoSync == 1);
    // RateAutoSync 1 means weekly; any other value falls back to monthly.
    if (c.RateAutoSync == 1) {
        rbCadaSemana->setChecked(true);
        cbDiasSemana->setCurrentIndex(c.SemAutoSync);
    } else {
        rbCadaMes->setChecked(true);
        seDiaDelMes->setValue(c.DiaAutoSync);
    }
    // Called directly because toggled does not fire when the loaded state matches the current one.
    cbRelojAutoSyncClick();
}

void ClockSettingsPage::Store(BoardConfig& c) {
    // An unchecked group gives -1, stored as 0.
    c.ModoReloj = qMax(0, rgModoReloj->checkedId());
    c.Tiempohora = seHora->value();
    c.Tiempofecha = seFecha->value();
    c.Tiempotemp = seTemp->value();
    c.Ajsttemp = seAjstTemp->value();
    c.AutoSync = cbRelojAutoSync->isChecked() ? 1 : 0;
    c.SyncDone = false; // accepting the dialog always re-arms the synchronisation
    // When neither radio is checked, as before any Load, the schedule fields keep their values.
    if (rbCadaMes->isChecked()) {
        c.RateAutoSync = 0;
        c.DiaAutoSync = seDiaDelMes->value();
    } else if (rbCadaSemana->isChecked()) {
        c.RateAutoSync = 1;
        c.SemAutoSync = cbDiasSemana->currentIndex();
    }
}

// Labels and radios follow the check box alone; the day spin box and weekday list also need their
// own radio, e.g. sync on and weekly enables only the weekday list.
void ClockSettingsPage::cbRelojAutoSyncClick() {
    const bool on = cbRelojAutoSync->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lDeCadaMes, lDeCadaSemana, rbCadaMes, rbCadaSemana})
        w->setEnabled(on);
    seDiaDelMes->setEnabled(on && rbCadaMes->isChecked());
    cbDiasSemana->setEnabled(on && rbCadaSemana->isChecked());
}
