/*
 * Edits a board's accident counter in Record: the days and hours without accidents, the moment of
 * the last accident, the previous record, the secondary counters and the display texts. The count
 * and the moment are two views of one value. lastFromCount sets the date and time pickers from the
 * count, and dpkFechaUltimoChange sets the count from the pickers; m_rulesOff and signal blockers
 * stop each one from triggering the other. FormShow, run on every showing, loads the widgets from
 * Record and applies the visibility rules. FormClose writes the widgets back, and it runs for
 * every way out except Cancelar.
 */
#include "gui/dialogs/CounterDialog.h"
#include "core/Clock.h"
#include "gui/dialogs/ScreenFit.h"

#include "core/config/DateTimeText.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Builds a named label drawn in red, used for the warnings that the rules show and hide.
QLabel* redNote(const char* name, const QString& text) {
    auto* l = named(new QLabel(text), name);
    l->setStyleSheet(u"color: red"_s);
    return l;
}
} // namespace

CounterDialog::CounterDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(u"fConfigContador"_s);
    setWindowTitle(u"Configuracion Contador"_s);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    QVBoxLayout* v = ScreenFit::ScrollingContent(this, outer);

    auto* gUltimo = new QGroupBox(u"Fecha y Hora del ultimo accidente"_s);
    auto* fu = new QFormLayout(gUltimo);
    dpkFechaUltimo = named(new QDateEdit, "dpkFechaUltimo");
    dpkFechaUltimo->setDisplayFormat(u"dd/MM/yyyy"_s);
    dpkFechaUltimo->setCalendarPopup(true);
    tpkHoraUltimo = timePicker("tpkHoraUltimo");
    fu->addRow(u"Fecha"_s, dpkFechaUltimo);
    fu->addRow(u"Hora"_s, tpkHoraUltimo);
    v->addWidget(gUltimo);
    // A change in either picker recomputes the count from the moment.
    connect(dpkFechaUltimo, &QDateEdit::dateChanged, this, [this] { dpkFechaUltimoChange(); });
    connect(tpkHoraUltimo, &QTimeEdit::timeChanged, this, [this] { dpkFechaUltimoChange(); });
    // The calendar drop-down closing: a date in the future becomes now.
    // A click or Enter in the calendar picks the date and closes it.
    for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
        connect(dpkFechaUltimo->calendarWidget(), signal, this,
                [this] { QTimer::singleShot(0, this, [this] { dpkFechaUltimoCloseUp(); }); });

    auto* gDias = new QGroupBox(u"Dias Horas y Minutos sin Accidentes"_s);
    auto* fd = new QFormLayout(gDias);
    // The count runs from 0 to 9999 days, the same range as the secondary counters and the
    // previous record.
    seDiasSinAccidentes = spin("seDiasSinAccidentes", 0, 9999);
    fd->addRow(u"Dias"_s, seDiasSinAccidentes);
    chbHrsMin = named(new QCheckBox(u"Horas y Minutos"_s), "chbHrsMin");
    tpkHrsMin = timePicker("tpkHrsMin");
    addRow(fd, nullptr, {chbHrsMin, tpkHrsMin});
    lblAdvertencia = redNote("lblAdvertencia", u"Advertencia: El contador esta en CERO"_s);
    fd->addRow(lblAdvertencia);
    v->addWidget(gDias);
    // While dpkFechaUltimoChange writes the count, m_rulesOff is true, so those writes do not
    // recompute the moment they were derived from.
    connect(seDiasSinAccidentes, &QSpinBox::valueChanged, this, [this] {
        if (!m_rulesOff) seDiasSinAccidentesChange();
    });
    connect(tpkHrsMin, &QTimeEdit::timeChanged, this, [this] {
        if (!m_rulesOff) tpkHrsMinChange();
    });
    connect(chbHrsMin, &QCheckBox::toggled, this, [this] { chbHrsMinClick(); });

    auto* gRecord = new QGroupBox(u"Record Anterior"_s);
    auto* fr = new QFormLayout(gRecord);
    chbTieneRecordAnt = named(new QCheckBox(u"Enviar campo Record anterior (si el tablero cuenta con el)"_s),
                              "chbTieneRecordAnt");
    fr->addRow(chbTieneRecordAnt);
    seRecordAnt = spin("seRecordAnt", 0, 9999);
    lRecordAnt = named(new QLabel(u"Record anterior"_s), "lRecordAnt");
    lRecordDias = named(new QLabel(u"dias"_s), "lRecordDias");
    addRow(fr, lRecordAnt, {seRecordAnt, lRecordDias});
    v->addWidget(gRecord);
    connect(chbTieneRecordAnt, &QCheckBox::toggled, this, [this] { chbTieneRecordAntClick(); });

    chbProgramaHora = named(new QCheckBox(u"Programa Hora y Fecha Actual"_s), "chbProgramaHora");
    v->addWidget(chbProgramaHora);
    connect(chbProgramaHora, &QCheckBox::toggled, this, [this] { chbProgramaHoraClick(); });
    mAdvertencia = redNote("mAdvertencia", u"ADVERTENCIA !\nSi selecciona programar la hora y la \n"
                                           u"fecha actuales el contador reiniciará la \n"
                                           u"cuenta en cero. Si no desea reiniciar el \n"
                                           u"contador en cero deshabilite la opcion \n"
                                           u"Programar Hora y Fecha Actual"_s);
    v->addWidget(mAdvertencia);

    auto* ft = new QFormLayout;
    edtDsplyTxt = named(new QLineEdit, "edtDsplyTxt");
    ft->addRow(u"Texto a mostrar"_s, edtDsplyTxt);
    v->addLayout(ft);

    pcContSec = named(new QTabWidget, "pcContSec");
    // Builds one secondary-counter tab and hands back its page, spin box and edit through the
    // reference parameters. A change in the value reruns seContSecChange.
    auto secondary = [this](QWidget*& page, const char* name, const QString& caption, QSpinBox*& value,
                            const char* valueName, QLineEdit*& text, const char* textName) {
        page = named(new QWidget, name);
        auto* f = new QFormLayout(page);
        value = spin(valueName, 0, 9999);
        text = named(new QLineEdit, textName);
        f->addRow(u"Dias sin Accidentes"_s, value);
        f->addRow(u"Texto a mostrar"_s, text);
        pcContSec->addTab(page, caption);
        connect(value, &QSpinBox::valueChanged, this, [this] { seContSecChange(); });
    };
    secondary(tsContSec1, "tsContSec1", u"Contador Secundario 1"_s, seCont1, "seCont1", edtCont1Txt,
              "edtCont1Txt");
    secondary(tsContSec2, "tsContSec2", u"Contador Secundario 2"_s, seCont2, "seCont2", edtCont2Txt,
              "edtCont2Txt");
    v->addWidget(pcContSec);
    mAdvContSec = redNote("mAdvContSec", u"Advertencia: El contador secundario esta en CERO,\n"
                                         u"esto pondra en cero tambien al contador principal"_s);
    v->addWidget(mAdvContSec);

    lReloj = named(new QLabel, "lReloj");
    v->addWidget(lReloj);
    // Shows the current Clock time, updated once a second; the label stays empty until the first
    // tick.
    auto* tick = new QTimer(this);
    connect(tick, &QTimer::timeout, this,
            [this] { lReloj->setText(Clock::Now().toString(u"dd/MM/yyyy  HH:mm:ss"_s)); });
    tick->start(1000);

    btnCerrar = named(new QPushButton(u"Cerrar"_s), "btnCerrar");
    btnCancelar = named(new QPushButton(u"Cancelar"_s), "btnCancelar");
    btnCancelar->setAutoDefault(false); // Enter stays "Cerrar"
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancelar);
    buttons->addWidget(btnCerrar);
    outer->addLayout(buttons);
    connect(btnCerrar, &QPushButton::clicked, this, &QWidget::close);
    // Record is not written by this handler, and Cancelled tells the caller to store nothing.
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        done(QDialog::Rejected);
    });
}

void CounterDialog::showEvent(QShowEvent* e) {
    // Cleared on each showing, so it reflects only how the last showing ended.
    Cancelled = false;
    FormShow();
    QDialog::showEvent(e);
}

// No cancel: Escape stores like "Cerrar" and the close box.
void CounterDialog::reject() {
    close();
}

void CounterDialog::closeEvent(QCloseEvent* e) {
    FormClose(); // "Cerrar" and the close box alike
    e->accept();
    // Accepted becomes the exec result for Cerrar, the close box and Escape.
    done(QDialog::Accepted);
}

void CounterDialog::FormShow() {
    const BoardConfig& c = Record;
    chbHrsMin->setChecked(c.ContHrsMin);
    // Each setter is followed by its rule call because setChecked and setValue emit nothing when
    // the value is unchanged, and the visibility rules must run anyway.
    chbHrsMinClick();
    tpkHrsMin->setTime(DateTimeText::timePart(c.HrsMin));
    tpkHrsMinChange(); // also when the time did not change
    chbTieneRecordAnt->setChecked(c.HayAnt);
    chbTieneRecordAntClick();
    chbProgramaHora->setChecked(c.ProgHr);
    chbProgramaHoraClick();
    const bool sec1 = c.ElemES & esContSec1, sec2 = c.ElemES & esContSec2;
    seDiasSinAccidentes->setValue(c.Valor);
    seDiasSinAccidentesChange();
    seCont1->setValue(c.ValorContSec1);
    seCont2->setValue(c.ValorContSec2);
    seContSecChange();
    seRecordAnt->setValue(c.Ant);
    edtDsplyTxt->setText(c.ContTxt);
    edtCont1Txt->setText(c.Cont1Txt);
    edtCont2Txt->setText(c.Cont2Txt);
    // Secondary counters appear only with esContSec1, and the second tab only when both flags are
    // set.
    pcContSec->setVisible(sec1);
    pcContSec->setTabVisible(1, sec1 && sec2);
    tsContSec2->setEnabled(sec1 && sec2);
    // seContSecChange returns early without esContSec1, so the secondary warning has to be hidden
    // here.
    if (!sec1) mAdvContSec->setVisible(false);
    // Dates up to tomorrow are accepted; dpkFechaUltimoCloseUp pulls a future moment back to now
    // when the calendar closes.
    dpkFechaUltimo->setMaximumDate(Clock::Now().date().addDays(1));
    // Recomputes the count from the moment just derived from Valor and HrsMin. The inverse rule
    // gives back the same days and hours, and the zero warning is refreshed.
    dpkFechaUltimoChange();
}

void CounterDialog::FormClose() {
    BoardConfig& c = Record;
    c.Valor = seDiasSinAccidentes->value();
    c.ValorContSec1 = seCont1->value();
    c.ValorContSec2 = seCont2->value();
    c.Ant = seRecordAnt->value();
    c.ContHrsMin = chbHrsMin->isChecked();
    c.HrsMin = DateTimeText::fromTime(wholeMinutes(tpkHrsMin->time()));
    c.HayAnt = chbTieneRecordAnt->isChecked();
    c.ProgHr = chbProgramaHora->isChecked();
    c.ContTxt = edtDsplyTxt->text();
    c.Cont1Txt = edtCont1Txt->text();
    c.Cont2Txt = edtCont2Txt->text();
}

void CounterDialog::chbHrsMinClick() {
    // The hours-and-minutes option and the program-time option exclude each other: checking
    // chbHrsMin shows its picker and hides chbProgramaHora.
    tpkHrsMin->setVisible(chbHrsMin->isChecked());
    chbProgramaHora->setVisible(!chbHrsMin->isChecked());
}

void CounterDialog::chbTieneRecordAntClick() {
    const bool on = chbTieneRecordAnt->isChecked();
    seRecordAnt->setVisible(on);
    lRecordAnt->setVisible(on);
    lRecordDias->setVisible(on);
}

void CounterDialog::chbProgramaHoraClick() {
    mAdvertencia->setVisible(chbProgramaHora->isChecked());
    // Reapplies the hours-and-minutes rule, so the visibility of chbProgramaHora always follows
    // chbHrsMin.
    chbHrsMinClick();
}

// The moment of the last accident is now less the days and the hours and minutes together, so
// that the count and its moment always agree: hours that reach back past midnight move the date
// back a day as well. Opening and closing the dialog therefore gives back the count it was shown.
//
// Both rules count on the wall clock (the moment as the pickers show it), not in elapsed seconds:
// where the clocks change between the accident and now, a day is still a calendar day and the
// hours and minutes are the clock's, so the two rules stay each other's inverse in every zone.
namespace {
QDateTime wallClock(QDate date, QTime time) {
    return QDateTime(date, time, Qt::UTC);
}
} // namespace

void CounterDialog::lastFromCount() {
    const QTime hm = wholeMinutes(tpkHrsMin->time());
    const QDateTime now = Clock::Now();
    // For example, with now at 10/03 08:20, 2 days and 09:45 give 08/03 08:20 less 9 h 45 min,
    // which is 07/03 22:35. The date moves back a day as well.
    const QDateTime last = wallClock(now.date(), wholeMinutes(now.time()))
                               .addDays(-seDiasSinAccidentes->value())
                               .addSecs(-(hm.hour() * 3600 + hm.minute() * 60));
    const QSignalBlocker blockDate(dpkFechaUltimo); // the pickers keep what they are told, nothing more
    const QSignalBlocker blockTime(tpkHoraUltimo);
    dpkFechaUltimo->setDate(last.date());
    tpkHoraUltimo->setTime(last.time());
}

void CounterDialog::seDiasSinAccidentesChange() {
    lastFromCount();
    // The zero warning depends on the days alone, so it shows even when the hours and minutes are
    // not zero.
    lblAdvertencia->setVisible(seDiasSinAccidentes->value() == 0);
}

void CounterDialog::seContSecChange() {
    // Without the first secondary counter the rule does nothing. Otherwise, either value at zero
    // shows the secondary warning, and the main count's rule reruns.
    if (!(Record.ElemES & esContSec1)) return;
    mAdvContSec->setVisible(seCont1->value() == 0 || seCont2->value() == 0);
    seDiasSinAccidentesChange();
}

void CounterDialog::tpkHrsMinChange() {
    lastFromCount();
}

void CounterDialog::dpkFechaUltimoChange() {
    const QDateTime last = wallClock(dpkFechaUltimo->date(), wholeMinutes(tpkHoraUltimo->time()));
    const QDateTime clock = Clock::Now();
    const QDateTime now = wallClock(clock.date(), clock.time());
    // A moment after now (the picker allows up to tomorrow) counts as no time at all.
    const qint64 totalMinutes = qMax<qint64>(0, last.secsTo(now) / 60);
    // For example, last 07/03 22:35 and now 10/03 08:20:30 give 3465 minutes, with the 30 seconds
    // dropped by the division. That is 2 days with a rest of 585, shown as 09:45.
    const qint64 days = totalMinutes / 1440;
    const qint64 rest = totalMinutes - days * 1440;
    // Stops the two setters below from running lastFromCount, which would rewrite the pickers that
    // are being read.
    m_rulesOff = true;
    seDiasSinAccidentes->setValue(int(days));
    // Set here directly because the rule that would normally set it is switched off.
    lblAdvertencia->setVisible(days == 0);
    tpkHrsMin->setTime(QTime(int(rest / 60), int(rest % 60)));
    m_rulesOff = false;
}

void CounterDialog::dpkFechaUltimoCloseUp() {
    const QDateTime now = Clock::Now();
    // Only a moment after now is changed. The time is set under a blocker so that it does not run
    // the count rule against the old date.
    if (QDateTime(dpkFechaUltimo->date(), tpkHoraUltimo->time()) > now) {
        const QSignalBlocker block(tpkHoraUltimo);
        tpkHoraUltimo->setTime(wholeMinutes(now.time()));
        dpkFechaUltimo->setDate(now.date()); // runs the date-to-count rule
    }
}
