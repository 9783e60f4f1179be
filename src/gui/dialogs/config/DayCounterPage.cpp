/*
 * Builds the day-counter page: a single counter edits the record's own fields, while a board with
 * MultiDSA above 1 gets a tab per DSA entry and shows one counter at a time in the same controls.
 * m_current holds the 1-based index of the counter shown, 0 for none; a tab switch first saves the
 * controls into that entry of m_editing through keepCurrent, then loads the new one. m_loading
 * keeps the tab handler quiet while Load and Clear remove and add tabs, since those emit
 * currentChanged. A one-second timer refreshes the clock label while it is visible, and a red
 * warning shows while the day count is zero.
 */
#include "gui/dialogs/config/DayCounterPage.h"
#include "core/Clock.h"
#include "core/config/DateTimeText.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabBar>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DayCounterPage::DayCounterPage(BoardConfig& editing, QWidget* parent)
    : ConfigPage(parent), m_editing(editing) {
    auto* v = new QVBoxLayout(this);
    tcContDSA = named(new QTabBar, "tcContDSA");
    v->addWidget(tcContDSA);
    connect(tcContDSA, &QTabBar::currentChanged, this, [this] {
        // Adding and removing tabs emits currentChanged; the guard stops that from saving or
        // loading counters mid-rebuild.
        if (!m_loading) tcContDSAChange();
    });
    auto* g = new QGroupBox(u"Dias Horas y Minutos sin Accidentes "_s);
    auto* f = new QFormLayout(g);
    seDiasSinAccidentes = spin("seDiasSinAccidentes", 0, 9999);
    f->addRow(u"Dias"_s, seDiasSinAccidentes);
    connect(seDiasSinAccidentes, &QSpinBox::valueChanged, this, [this] { seDiasSinAccidentesChange(); });
    chbHrsMin = named(new QCheckBox(u"Horas y Minutos"_s), "chbHrsMin");
    tpkHrsMin = timePicker("tpkHrsMin");
    auto* hm = new QHBoxLayout;
    hm->addWidget(chbHrsMin);
    hm->addWidget(tpkHrsMin);
    f->addRow(hm);
    connect(chbHrsMin, &QCheckBox::toggled, this, [this] { chbHrsMinClick(); });
    v->addWidget(g);
    chbTieneRecordAnt = named(new QCheckBox(u"Enviar campo Record anterior (si el tablero cuenta con el)"_s),
                              "chbTieneRecordAnt");
    v->addWidget(chbTieneRecordAnt);
    connect(chbTieneRecordAnt, &QCheckBox::toggled, this, [this] { chbTieneRecordAntClick(); });
    auto* rec = new QFormLayout;
    seRecordAnt = spin("seRecordAnt", 0, 9999);
    lRecordAnt = named(new QLabel(u"Record anterior"_s), "lRecordAnt");
    rec->addRow(lRecordAnt, seRecordAnt);
    edtContTxt = named(new QLineEdit, "edtContTxt");
    rec->addRow(u"Texto a mostrar"_s, edtContTxt);
    v->addLayout(rec);
    chbProgramaHora = named(new QCheckBox(u"Programa Hora y Fecha Actual"_s), "chbProgramaHora");
    v->addWidget(chbProgramaHora);
    // clicked fires only on a user click; writing ProgHr into m_editing at once keeps it across
    // tab switches, which set this box from m_editing.ProgHr.
    connect(chbProgramaHora, &QCheckBox::clicked, this, [this] { chbProgramaHoraClick(); });
    lContReloj = named(new QLabel, "lContReloj");
    v->addWidget(lContReloj);
    auto* tick = new QTimer(this);
    connect(tick, &QTimer::timeout, this, [this] {
        // Skips the text update while the label is not visible, e.g. while the page is not shown.
        if (lContReloj->isVisible())
            lContReloj->setText(QLocale().toString(Clock::Now(), u"dd/MMM/yyyy  HH:mm:ss"_s));
    });
    tick->start(1000);
    mContadorCero = named(new QLabel(u"Advertencia:\nEl contador\nesta en cero"_s), "mContadorCero");
    mContadorCero->setStyleSheet(u"color: red; font-weight: bold"_s);
    v->addWidget(mContadorCero);
    v->addStretch();
}

void DayCounterPage::Load(const BoardConfig& c) {
    using DateTimeText::timePart;
    QScopedValueRollback loading(m_loading, true);
    // Runs under m_loading, so emptying the tab bar saves nothing.
    while (tcContDSA->count() > 0)
        tcContDSA->removeTab(0);
    m_current = 0;
    // MultiDSA of 0 or 1 edits the record's single-counter fields.
    if (c.MultiDSA <= 1) {
        chbHrsMin->setChecked(c.ContHrsMin);
        chbHrsMinClick();
        tpkHrsMin->setTime(timePart(c.HrsMin));
        chbTieneRecordAnt->setChecked(c.HayAnt);
        chbTieneRecordAntClick();
        chbProgramaHora->setChecked(c.ProgHr);
        chbHrsMinClick();
        seDiasSinAccidentes->setValue(c.Valor);
        seRecordAnt->setValue(c.Ant);
        edtContTxt->setText(c.ContTxt);
    } else {
        // Tabs are capped at kMaxDSA and titled with each counter's text.
        for (int k = 1; k <= qMin(c.MultiDSA, kMaxDSA); ++k)
            tcContDSA->addTab(c.DSA[k].Txt);
        tcContDSA->setCurrentIndex(0);
        // m_current is 0 here, so nothing is saved; the counter is read from m_editing, not from
        // c.
        tcContDSAChange(); // loads the first counter
        m_current = 1;
    }
    // The tab bar shows only with more than one counter.
    tcContDSA->setVisible(c.MultiDSA > 1);
    // valueChanged does not fire when the loaded value equals the current one, so the warning is
    // set here.
    seDiasSinAccidentesChange();
}

void DayCounterPage::Store(BoardConfig& c) {
    // ProgHr belongs to the board, not to a counter, so it is stored in both cases.
    c.ProgHr = chbProgramaHora->isChecked();
    if (c.MultiDSA <= 1) {
        c.Valor = seDiasSinAccidentes->value();
        c.Ant = seRecordAnt->value();
        c.ContHrsMin = chbHrsMin->isChecked();
        c.HrsMin = DateTimeText::fromTime(wholeMinutes(tpkHrsMin->time()));
        c.HayAnt = chbTieneRecordAnt->isChecked();
        c.ContTxt = edtContTxt->text();
    } else {
        // Only the counter on screen is copied into c; the others went into m_editing as their
        // tabs were left.
        keepCurrent(c);
    }
}

void DayCounterPage::Clear() {
    // Keeps the tab handler from saving into m_editing while the tabs go.
    QScopedValueRollback loading(m_loading, true);
    while (tcContDSA->count() > 0)
        tcContDSA->removeTab(0);
    m_current = 0;
}

void DayCounterPage::seDiasSinAccidentesChange() {
    mContadorCero->setVisible(seDiasSinAccidentes->value() == 0);
}

void DayCounterPage::chbHrsMinClick() {
    // The time picker and the program-hour box never show together.
    tpkHrsMin->setVisible(chbHrsMin->isChecked());
    chbProgramaHora->setVisible(!chbHrsMin->isChecked());
}

void DayCounterPage::chbProgramaHoraClick() {
    m_editing.ProgHr = chbProgramaHora->isChecked();
    chbHrsMinClick();
}

void DayCounterPage::chbTieneRecordAntClick() {
    seRecordAnt->setVisible(chbTieneRecordAnt->isChecked());
    lRecordAnt->setVisible(chbTieneRecordAnt->isChecked());
}

void DayCounterPage::tcContDSAChange() {
    BoardConfig& c = m_editing;
    // Saves the counter being left; with m_current 0 there is none yet.
    if (m_current != 0) keepCurrent(c);
    m_current = tcContDSA->currentIndex() + 1;
    // With no tabs currentIndex is -1, giving 0, and nothing loads.
    if (m_current < 1 || m_current > kMaxDSA) return;
    const DayCounter& d = c.DSA[m_current];
    chbHrsMin->setChecked(d.Hashrsmin);
    chbHrsMinClick();
    tpkHrsMin->setTime(DateTimeText::timePart(d.Hrsmin));
    chbTieneRecordAnt->setChecked(d.Hasold);
    chbTieneRecordAntClick();
    chbProgramaHora->setChecked(c.ProgHr);
    chbHrsMinClick();
    seDiasSinAccidentes->setValue(d.Valor);
    seRecordAnt->setValue(d.Old);
    edtContTxt->setText(d.Txt);
}

void DayCounterPage::keepCurrent(BoardConfig& c) const {
    // An index outside 1..kMaxDSA, such as 0 on a board with one counter, writes nothing.
    if (m_current < 1 || m_current > kMaxDSA) return;
    DayCounter& d = c.DSA[m_current];
    d.Valor = seDiasSinAccidentes->value();
    d.Old = seRecordAnt->value();
    d.Hasold = chbTieneRecordAnt->isChecked();
    d.Hashrsmin = chbHrsMin->isChecked();
    d.Hrsmin = DateTimeText::fromTime(wholeMinutes(tpkHrsMin->time()));
    d.Txt = edtContTxt->text();
}
