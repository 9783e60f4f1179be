/*
 * Edits where the numeric field values are read from, and whether they are read automatically with
 * a period from a given start time and date. Load fills the widgets and enables the group only for
 * boards with numeric fields. Store writes the file back only for such boards, but writes the
 * reading settings for every board. cbNumAutoReadClick enables the timing widgets from the
 * checkbox, both when it toggles and after Load.
 */
#include "gui/dialogs/config/FilesPage.h"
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

FilesPage::FilesPage(std::function<QString(const QString& current)> chooseFile, QWidget* parent)
    : ConfigPage(parent) {
    // The group is created with the page as parent and then placed in the page's layout; its
    // enabled state gates every widget inside it.
    auto* g = named(new QGroupBox(u"Campos Numericos "_s, this), "gbArchivosNum");
    gbArchivosNum = g;
    auto* v = new QVBoxLayout(this);
    v->addWidget(g);
    auto* f = new QFormLayout(g);
    fneNumFile = named(new QLineEdit, "fneNumFile");
    fneNumFile->setToolTip(u"Archivos de texto (.txt)|*.txt|Archivo de comas (.csv)|*.csv"_s);
    f->addRow(u"Archivo donde se leen los datos"_s, fileNameBox(fneNumFile, std::move(chooseFile)));
    cbNumAutoRead = named(new QCheckBox(u"Leer datos automaticamente"_s), "cbNumAutoRead");
    f->addRow(cbNumAutoRead);
    connect(cbNumAutoRead, &QCheckBox::toggled, this, [this] { cbNumAutoReadClick(); });
    seNumMinutos = spin("seNumMinutos", 1, 60);
    rbNumMin = named(new QRadioButton(u"minutos"_s), "rbNumMin");
    rbNumSeg = named(new QRadioButton(u"segundos"_s), "rbNumSeg");
    lLeerCada = named(new QLabel(u"Leer cada "_s), "lLeerCada");
    addRow(f, lLeerCada, {seNumMinutos, rbNumMin, rbNumSeg});
    dtpHoraInicio = named(new QTimeEdit, "dtpHoraInicio");
    dtpHoraInicio->setDisplayFormat(u"HH:mm:ss"_s);
    dtpFechaInicio = named(new QDateEdit, "dtpFechaInicio");
    dtpFechaInicio->setDisplayFormat(u"dd/MM/yyyy"_s);
    lAPartirDe = named(new QLabel(u"A partir de"_s), "lAPartirDe");
    addRow(f, lAPartirDe, {dtpHoraInicio, dtpFechaInicio});
}

// The values file of the numeric fields, from this board's record whatever board was shown
// before; a board without numeric fields shows the page without letting it be edited.
void FilesPage::Load(const BoardConfig& c) {
    gbArchivosNum->setEnabled(c.has(elNum));
    fneNumFile->setText(c.NumUsrFile);
    // Only the value 1 counts as on, and Store writes back 1 or 0.
    cbNumAutoRead->setChecked(c.NumAutoRead == 1);
    // Called directly because setChecked emits no toggled signal when the state is unchanged.
    cbNumAutoReadClick();
    dtpHoraInicio->setTime(DateTimeText::timePart(c.NumHoraIni));
    dtpFechaInicio->setDate(DateTimeText::datePart(c.NumFechaIni));
    // setPeriod gets the spin and both unit buttons, while Store reads the period back through
    // periodMs from the spin and the minutes button only.
    setPeriod(seNumMinutos, rbNumMin, rbNumSeg, c.NumTmrAutoRd);
}

// The file is a numeric board's; the automatic reading is stored for every board.
void FilesPage::Store(BoardConfig& c) {
    if (c.has(elNum)) c.NumUsrFile = fneNumFile->text();
    c.NumAutoRead = cbNumAutoRead->isChecked() ? 1 : 0;
    c.NumTmrAutoRd = periodMs(seNumMinutos, rbNumMin);
    const QTime t = dtpHoraInicio->time();
    // Seconds are dropped, so a shown 07:30:45 is stored as 07:30.
    c.NumHoraIni = DateTimeText::fromTime(QTime(t.hour(), t.minute()));
    c.NumFechaIni = DateTimeText::fromDate(dtpFechaInicio->date());
}

void FilesPage::cbNumAutoReadClick() {
    const bool on = cbNumAutoRead->isChecked();
    // Each pointer is cast to QWidget* so the braced list has one element type. The file-name
    // field is not in the list and stays editable while reading is off.
    for (QWidget* w :
         {static_cast<QWidget*>(seNumMinutos), static_cast<QWidget*>(lLeerCada),
          static_cast<QWidget*>(lAPartirDe), static_cast<QWidget*>(rbNumMin), static_cast<QWidget*>(rbNumSeg),
          static_cast<QWidget*>(dtpHoraInicio), static_cast<QWidget*>(dtpFechaInicio)})
        w->setEnabled(on);
}
