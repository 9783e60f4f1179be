/*
 * Builds the page that sets up reading goal and actual values from a file on a timer: a checkbox
 * that turns this on, the file name with a chooser, the read period in minutes or seconds, and the
 * starting time and date. Load copies a BoardConfig's fields into the widgets and then applies the
 * checkbox state, so the controls are enabled or greyed to match what was loaded. Store copies the
 * widgets back into the record. The checkbox handler is connected in the constructor, so it also
 * runs each time the operator toggles the box.
 */
#include "gui/dialogs/config/GoalFilePage.h"
#include "core/config/DateTimeText.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The chooser function is moved on to the file-name box built beside the line edit; the page keeps
// no copy of it.
GoalFilePage::GoalFilePage(std::function<QString(const QString& current)> chooseFile, QWidget* parent)
    : ConfigPage(parent) {
    auto* v = new QVBoxLayout(this);
    auto* g = new QGroupBox(u"Envio Automatico de Datos "_s);
    v->addWidget(g);
    v->addStretch();
    auto* f = new QFormLayout(g);
    cbMAAutoRead =
        named(new QCheckBox(u"Leer y Enviar campos META y ACTUAL automaticamente"_s), "cbMAAutoRead");
    f->addRow(cbMAAutoRead);
    connect(cbMAAutoRead, &QCheckBox::toggled, this, [this] { cbMAAutoReadClick(); });
    lMAFile = named(new QLabel(u"Archivo de donde se leen los datos"_s), "lMAFile");
    fneMAFile = named(new QLineEdit, "fneMAFile");
    f->addRow(lMAFile);
    f->addRow(fileNameBox(fneMAFile, std::move(chooseFile)));
    // The spin box accepts 1 to 60; whether that counts minutes or seconds depends on which radio
    // button is checked.
    seMAMinutos = spin("seMAMinutos", 1, 60);
    rbMAMin = named(new QRadioButton(u"minutos"_s), "rbMAMin");
    rbMASeg = named(new QRadioButton(u"segundos"_s), "rbMASeg");
    lMALeerCada = named(new QLabel(u"Leer cada"_s), "lMALeerCada");
    addRow(f, lMALeerCada, {seMAMinutos, rbMAMin, rbMASeg});
    dtpMAHora = named(new QTimeEdit, "dtpMAHora");
    dtpMAHora->setDisplayFormat(u"HH:mm:ss"_s);
    dtpMAFecha = named(new QDateEdit, "dtpMAFecha");
    dtpMAFecha->setDisplayFormat(u"dd/MM/yyyy"_s);
    lMAAPartir = named(new QLabel(u"A partir de"_s), "lMAAPartir");
    addRow(f, lMAAPartir, {dtpMAHora, dtpMAFecha});
}

void GoalFilePage::Load(const BoardConfig& c) {
    fneMAFile->setText(c.MAUsrFile);
    // MAAutoRead is an integer: only 1 checks the box, and any other value leaves it clear.
    cbMAAutoRead->setChecked(c.MAAutoRead == 1);
    dtpMAHora->setTime(DateTimeText::timePart(c.MAHoraIni));
    dtpMAFecha->setDate(DateTimeText::datePart(c.MAFechaIni));
    setPeriod(seMAMinutos, rbMAMin, rbMASeg, c.MATmrAutoRd);
    // Run after every widget is filled, so the enabled state follows the loaded flag even when
    // setChecked changed nothing and toggled did not fire.
    cbMAAutoReadClick();
}

void GoalFilePage::Store(BoardConfig& c) {
    c.MAUsrFile = fneMAFile->text();
    // Written back as 1 or 0, the values Load tests for.
    c.MAAutoRead = cbMAAutoRead->isChecked() ? 1 : 0;
    c.MATmrAutoRd = periodMs(seMAMinutos, rbMAMin);
    c.MAHoraIni = DateTimeText::fromTime(wholeMinutes(dtpMAHora->time()));
    c.MAFechaIni = DateTimeText::fromDate(dtpMAFecha->date());
}

void GoalFilePage::cbMAAutoReadClick() {
    const bool on = cbMAAutoRead->isChecked();
    // The file line edit is not in this list, so the file name stays editable while reading is
    // off; only the labels, period and start controls are greyed.
    for (QWidget* w : std::initializer_list<QWidget*>{seMAMinutos, lMAFile, lMALeerCada, lMAAPartir, rbMAMin,
                                                      rbMASeg, dtpMAHora, dtpMAFecha})
        w->setEnabled(on);
}
