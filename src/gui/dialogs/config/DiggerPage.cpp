/*
 * Lets the operator set up periodic data requests to the board and the file the answers are
 * written to. The constructor builds the widgets. Load fills them from a BoardConfig and Store
 * writes them back field by field. cbDiggAutoClick enables the request settings only while the
 * automatic checkbox is ticked, both when it toggles and after each Load.
 */
#include "gui/dialogs/config/DiggerPage.h"
#include "core/config/DateTimeText.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DiggerPage::DiggerPage(std::function<QString(const QString& current)> chooseFile, QWidget* parent)
    : ConfigPage(parent) {
    auto* v = new QVBoxLayout(this);
    cbDiggAuto = named(new QCheckBox(u"Solicitar informacion al Varadex"_s), "cbDiggAuto");
    // Each toggle re-runs cbDiggAutoClick, so the file, period and start widgets follow the
    // checkbox while the operator clicks.
    connect(cbDiggAuto, &QCheckBox::toggled, this, [this] { cbDiggAutoClick(); });
    v->addWidget(cbDiggAuto);
    auto* f = new QFormLayout;
    lDiggFile =
        named(new QLabel(u"Archivo donde se escriben los datos recibidos del Varadex"_s), "lDiggFile");
    fneDiggFile = named(new QLineEdit, "fneDiggFile");
    f->addRow(lDiggFile);
    // The file chooser passed to the constructor goes only to the file-name box.
    f->addRow(fileNameBox(fneDiggFile, std::move(chooseFile)));
    // The spin value and the two unit buttons together hold the request period: Load gives all
    // three to setPeriod, while Store reads the period back through periodMs from the spin and the
    // minutes button only.
    seDiggMinutos = spin("seDiggMinutos", 1, 60);
    rbDiggMin = named(new QRadioButton(u"minutos"_s), "rbDiggMin");
    rbDiggSeg = named(new QRadioButton(u"segundos"_s), "rbDiggSeg");
    lDiggCada = named(new QLabel(u"Solicitar cada"_s), "lDiggCada");
    addRow(f, lDiggCada, {seDiggMinutos, rbDiggMin, rbDiggSeg});
    dtpDiggHInicio = named(new QTimeEdit, "dtpDiggHInicio");
    dtpDiggHInicio->setDisplayFormat(u"HH:mm:ss"_s);
    dtpDiggFInicio = named(new QDateTimeEdit, "dtpDiggFInicio");
    dtpDiggFInicio->setDisplayFormat(u"dd/MM/yyyy"_s);
    lDiggAPartir = named(new QLabel(u"A partir de"_s), "lDiggAPartir");
    addRow(f, lDiggAPartir, {dtpDiggHInicio, dtpDiggFInicio});
    v->addLayout(f);
    auto* modo = named(new QGroupBox(u"Forma de escribir los datos "_s), "rgDiggEscribeMode");
    auto* ml = new QVBoxLayout(modo);
    rbDiggSobrescribe = named(new QRadioButton(u"Sobrescribe datos"_s), "rbDiggSobrescribe");
    rbDiggAgrega = named(new QRadioButton(u"Agrega datos"_s), "rbDiggAgrega");
    ml->addWidget(rbDiggSobrescribe);
    ml->addWidget(rbDiggAgrega);
    v->addWidget(modo);
    cbDiggEstampa = named(new QCheckBox(u"Estampa la informacion con Hora y Fecha"_s), "cbDiggEstampa");
    v->addWidget(cbDiggEstampa);
    v->addStretch();
}

void DiggerPage::Load(const BoardConfig& c) {
    cbDiggAuto->setChecked(c.DiggAuto);
    setPeriod(seDiggMinutos, rbDiggMin, rbDiggSeg, c.DiggTmrAuto);
    dtpDiggHInicio->setTime(DateTimeText::timePart(c.DiggHoraIni));
    dtpDiggFInicio->setDateTime(DateTimeText::toQDateTime(c.DiggFechaIni));
    fneDiggFile->setText(c.DiggFile);
    // Called directly because setChecked emits no toggled signal when the state does not change,
    // and the enabled states must still match the loaded value.
    cbDiggAutoClick();
    (c.DiggAgrega ? rbDiggAgrega : rbDiggSobrescribe)->setChecked(true);
    cbDiggEstampa->setChecked(c.DiggEstampa);
}

void DiggerPage::Store(BoardConfig& c) {
    c.DiggAuto = cbDiggAuto->isChecked();
    c.DiggTmrAuto = periodMs(seDiggMinutos, rbDiggMin);
    // The start time passes through wholeMinutes before conversion, while the start date is kept
    // as a full date-time.
    c.DiggHoraIni = DateTimeText::fromTime(wholeMinutes(dtpDiggHInicio->time()));
    c.DiggFechaIni = DateTimeText::fromQDateTime(dtpDiggFInicio->dateTime());
    c.DiggFile = fneDiggFile->text();
    c.DiggAgrega = rbDiggAgrega->isChecked();
    c.DiggEstampa = cbDiggEstampa->isChecked();
}

void DiggerPage::cbDiggAutoClick() {
    const bool on = cbDiggAuto->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{fneDiggFile, lDiggFile, lDiggCada, lDiggAPartir, seDiggMinutos,
                                         rbDiggMin, rbDiggSeg, dtpDiggHInicio, dtpDiggFInicio})
        w->setEnabled(on);
    // The browse button is found by name rather than held as a member; when no such child exists
    // the lookup gives null and only the listed widgets change.
    if (auto* browse = findChild<QToolButton*>(u"fneDiggFileBrowse"_s)) browse->setEnabled(on);
}
