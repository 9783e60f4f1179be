// The "Reloj", "Contador", "Timer" and "Digger" pages of the board configuration.
#include "core/Clock.h"
#include "core/config/DateTimeText.h"
#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QToolButton>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Builds the clock, counter, timer and digger pages into tsReloj, tsContador, tsTimer and
// tsDigger. It connects each control that shows, hides or enables others to the rule method that
// does so.
void BoardConfigDialog::buildCounterPages() {
    // ---- Reloj ----
    {
        auto* v = new QVBoxLayout(tsReloj);
        // The ids of these buttons are what ModoReloj holds: loadCounterPages checks
        // button(c.ModoReloj), and storeCounterPages reads checkedId.
        rgModoReloj = named(new QButtonGroup(this), "rgModoReloj");
        v->addWidget(radioRow(u"Modo Reloj"_s, "rgModoReloj", rgModoReloj,
                              {u"12 horas AM/PM"_s, u"24 horas Militar"_s}));
        auto* tiempos = new QGroupBox(u"Tiempos Despliegue Reloj"_s);
        auto* ft = new QFormLayout(tiempos);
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
        // With 28 as the highest, the chosen day occurs in every month.
        seDiaDelMes = spin("seDiaDelMes", 1, 28);
        lDeCadaMes = named(new QLabel(u"de cada mes"_s), "lDeCadaMes");
        addRow(fs, nullptr, {rbCadaMes, seDiaDelMes, lDeCadaMes});
        rbCadaSemana = named(new QRadioButton(u"Cada semana, los dias"_s), "rbCadaSemana");
        cbDiasSemana = named(new QComboBox, "cbDiasSemana");
        // The index stored in SemAutoSync follows this order, from 0 for Sunday to 6 for Saturday.
        cbDiasSemana->addItems(
            {u"Domingo"_s, u"Lunes"_s, u"Martes"_s, u"Miercoles"_s, u"Jueves"_s, u"Viernes"_s, u"Sabado"_s});
        lDeCadaSemana = named(new QLabel(u"de cada semana"_s), "lDeCadaSemana");
        addRow(fs, nullptr, {rbCadaSemana, cbDiasSemana, lDeCadaSemana});
        v->addWidget(sync);
        v->addStretch();
        connect(cbRelojAutoSync, &QCheckBox::toggled, this, [this] { cbRelojAutoSyncClick(); });
        // Both radio buttons sit in the sync box, so checking either one toggles rbCadaMes, and
        // this one connection covers both.
        connect(rbCadaMes, &QRadioButton::toggled, this, [this] { cbRelojAutoSyncClick(); });
    }
    // ---- Contador ----
    {
        auto* v = new QVBoxLayout(tsContador);
        tcContDSA = named(new QTabBar, "tcContDSA");
        v->addWidget(tcContDSA);
        // The m_loading check keeps tab changes made while loading from saving fields into a
        // counter.
        connect(tcContDSA, &QTabBar::currentChanged, this, [this] {
            if (!m_loading) tcContDSAChange();
        });
        auto* g = new QGroupBox(u"Dias Horas y Minutos sin Accidentes "_s);
        auto* f = new QFormLayout(g);
        seDiasSinAccidentes = spin("seDiasSinAccidentes", 0, 9999);
        f->addRow(u"Dias"_s, seDiasSinAccidentes);
        // Keeps the zero-days warning in step with the value.
        connect(seDiasSinAccidentes, &QSpinBox::valueChanged, this, [this] { seDiasSinAccidentesChange(); });
        chbHrsMin = named(new QCheckBox(u"Horas y Minutos"_s), "chbHrsMin");
        tpkHrsMin = timePicker("tpkHrsMin");
        auto* hm = new QHBoxLayout;
        hm->addWidget(chbHrsMin);
        hm->addWidget(tpkHrsMin);
        f->addRow(hm);
        connect(chbHrsMin, &QCheckBox::toggled, this, [this] { chbHrsMinClick(); });
        v->addWidget(g);
        chbTieneRecordAnt =
            named(new QCheckBox(u"Enviar campo Record anterior (si el tablero cuenta con el)"_s),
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
        connect(chbProgramaHora, &QCheckBox::clicked, this, [this] { chbProgramaHoraClick(); });
        lContReloj = named(new QLabel, "lContReloj");
        v->addWidget(lContReloj);
        // Parented to the dialog; every second it refreshes the current time, but only while
        // lContReloj is shown.
        auto* tick = new QTimer(this);
        connect(tick, &QTimer::timeout, this, [this] {
            if (lContReloj->isVisible())
                lContReloj->setText(QLocale().toString(Clock::Now(), u"dd/MMM/yyyy  HH:mm:ss"_s));
        });
        tick->start(1000);
        mContadorCero = named(new QLabel(u"Advertencia:\nEl contador\nesta en cero"_s), "mContadorCero");
        mContadorCero->setStyleSheet(u"color: red; font-weight: bold"_s);
        v->addWidget(mContadorCero);
        v->addStretch();
    }
    // ---- Timer ----
    {
        auto* v = new QVBoxLayout(tsTimer);
        rgProgreRegre = named(new QButtonGroup(this), "rgProgreRegre");
        auto* tipo =
            radioRow(u"Tipo de Conteo"_s, "rgProgreRegre", rgProgreRegre, {u"Progresivo"_s, u"Regresivo"_s});
        // idClicked fires only on a user click, not on setChecked, so loadCounterPages calls
        // rgProgreRegreClick itself.
        connect(rgProgreRegre, &QButtonGroup::idClicked, this, [this] { rgProgreRegreClick(); });
        v->addWidget(tipo);
        chkbxColores = named(new QCheckBox(u"Cambia de color"_s), "chkbxColores");
        connect(chkbxColores, &QCheckBox::toggled, this, [this] { chkbxColoresClick(); });
        v->addWidget(chkbxColores);
        chkbxGoNeg = named(new QCheckBox(u"No se detiene al llegar a cero"_s), "chkbxGoNeg");
        v->addWidget(chkbxGoNeg);
        gbxColores = named(new QGroupBox(u"Colores"_s), "gbxColores");
        auto* fc = new QFormLayout(gbxColores);
        dtpVde = timePicker("dtpVde");
        dtpAma = timePicker("dtpAma");
        dtpRjo = timePicker("dtpRjo");
        fc->addRow(u"Tiempo de inicio en color verde"_s, dtpVde);
        fc->addRow(u"Tiempo de cambio a color ámbar"_s, dtpAma);
        fc->addRow(u"Tiempo de cambio a color rojo"_s, dtpRjo);
        v->addWidget(gbxColores);
        gbxTiempo = named(new QGroupBox(u"Tiempo"_s), "gbxTiempo");
        auto* ft = new QFormLayout(gbxTiempo);
        dtpTiempo = timePicker("dtpTiempo");
        ft->addRow(u"Tiempo de conteo regresivo"_s, dtpTiempo);
        ccbx_color = named(new QComboBox, "ccbx_color");
        ccbx_color->addItems({u"Rojo"_s, u"Ambar"_s, u"Verde"_s});
        ft->addRow(ccbx_color);
        v->addWidget(gbxTiempo);
        v->addStretch();
    }
    // ---- Digger ----
    {
        auto* v = new QVBoxLayout(tsDigger);
        cbDiggAuto = named(new QCheckBox(u"Solicitar informacion al Varadex"_s), "cbDiggAuto");
        connect(cbDiggAuto, &QCheckBox::toggled, this, [this] { cbDiggAutoClick(); });
        v->addWidget(cbDiggAuto);
        auto* f = new QFormLayout;
        lDiggFile =
            named(new QLabel(u"Archivo donde se escriben los datos recibidos del Varadex"_s), "lDiggFile");
        fneDiggFile = named(new QLineEdit, "fneDiggFile");
        f->addRow(lDiggFile);
        f->addRow(
            fileNameBox(fneDiggFile, [this](const QString& current) { return ChooseFile(current, true); }));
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
}

// ---- Load -----------------------------------------------------------------------------------

void BoardConfigDialog::loadCounterPages(const BoardConfig& c) {
    using DateTimeText::timePart;
    // Each page is loaded only when the record has its element. The digger fields are loaded in
    // every case.
    if (c.has(elReloj)) {
        seHora->setValue(c.Tiempohora);
        seFecha->setValue(c.Tiempofecha);
        seTemp->setValue(c.Tiempotemp);
        seAjstTemp->setValue(c.Ajsttemp);
        if (QAbstractButton* b = rgModoReloj->button(c.ModoReloj)) b->setChecked(true);
        cbRelojAutoSync->setChecked(c.AutoSync == 1);
        // RateAutoSync 1 selects weekly. Any other value selects monthly.
        if (c.RateAutoSync == 1) {
            rbCadaSemana->setChecked(true);
            cbDiasSemana->setCurrentIndex(c.SemAutoSync);
        } else {
            rbCadaMes->setChecked(true);
            seDiaDelMes->setValue(c.DiaAutoSync);
        }
        // toggled fires only on a change, so the enabled state is set here even when the check
        // state stays the same.
        cbRelojAutoSyncClick();
    }
    if (c.has(elCont)) {
        // Tabs from an earlier load are removed, so the bar holds only this record's counters.
        while (tcContDSA->count() > 0)
            tcContDSA->removeTab(0);
        // One counter is edited from the record's flat fields. ContadorActual 0 means no DSA slot
        // is on screen, so GuardaContador does nothing.
        if (c.MultiDSA <= 1) {
            ContadorActual = 0;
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
            // Reset first so tcContDSAChange loads counter 1 without saving the page's stale
            // fields over a slot.
            ContadorActual = 0;
            // One tab per counter, at most kMaxDSA. Example: MultiDSA 3 gives tabs titled
            // DSA[1..3].Txt.
            for (int k = 1; k <= qMin(c.MultiDSA, kMaxDSA); ++k)
                tcContDSA->addTab(c.DSA[k].Txt);
            tcContDSA->setCurrentIndex(0);
            tcContDSAChange(); // loads the first counter
            ContadorActual = 1;
        }
        tcContDSA->setVisible(c.MultiDSA > 1);
        // Called directly, because valueChanged does not fire when the loaded value equals the old
        // one.
        seDiasSinAccidentesChange();
    }
    if (c.has(elCrono)) {
        chkbxColores->setChecked(c.Colores);
        chkbxColoresClick();
        chkbxGoNeg->setChecked(c.GoNeg);
        if (QAbstractButton* b = rgProgreRegre->button(c.ProgreRegre)) b->setChecked(true);
        rgProgreRegreClick();
        dtpVde->setTime(timePart(c.TimeVde));
        dtpAma->setTime(timePart(c.TimeAma));
        dtpRjo->setTime(timePart(c.TimeRjo));
        dtpTiempo->setTime(timePart(c.TimeRegre));
        ccbx_color->setCurrentIndex(c.CroColor);
    }
    // The digger, in every case.
    cbDiggAuto->setChecked(c.DiggAuto);
    // setPeriod sets the spin value and the minutes/seconds choice from DiggTmrAuto. storeDigger
    // rebuilds the period with periodMs.
    setPeriod(seDiggMinutos, rbDiggMin, rbDiggSeg, c.DiggTmrAuto);
    dtpDiggHInicio->setTime(timePart(c.DiggHoraIni));
    dtpDiggFInicio->setDateTime(DateTimeText::toQDateTime(c.DiggFechaIni));
    fneDiggFile->setText(c.DiggFile);
    // Called directly for the same reason as on the clock page: the toggle may not fire.
    cbDiggAutoClick();
    (c.DiggAgrega ? rbDiggAgrega : rbDiggSobrescribe)->setChecked(true);
    cbDiggEstampa->setChecked(c.DiggEstampa);
}

// ---- Rules ----------------------------------------------------------------------------------

void BoardConfigDialog::seDiasSinAccidentesChange() {
    mContadorCero->setVisible(seDiasSinAccidentes->value() == 0);
}

// The hours/minutes picker and the current-time option are never shown together.
void BoardConfigDialog::chbHrsMinClick() {
    tpkHrsMin->setVisible(chbHrsMin->isChecked());
    chbProgramaHora->setVisible(!chbHrsMin->isChecked());
}

void BoardConfigDialog::chbProgramaHoraClick() {
    // Written to the record at once, as well as when the pages are stored.
    Record.ProgHr = chbProgramaHora->isChecked();
    chbHrsMinClick();
}

void BoardConfigDialog::chbTieneRecordAntClick() {
    seRecordAnt->setVisible(chbTieneRecordAnt->isChecked());
    lRecordAnt->setVisible(chbTieneRecordAnt->isChecked());
}

// Saves the fields into the counter being left, then loads the chosen one. Example: moving from
// tab 2 to tab 3 saves DSA[2], sets ContadorActual to 3 and shows DSA[3].
void BoardConfigDialog::tcContDSAChange() {
    BoardConfig& c = Record;
    if (ContadorActual != 0) GuardaContador(c);
    ContadorActual = tcContDSA->currentIndex() + 1;
    // An empty bar gives currentIndex -1, so ContadorActual becomes 0 and nothing is loaded.
    if (ContadorActual < 1 || ContadorActual > kMaxDSA) return;
    const DayCounter& d = c.DSA[ContadorActual];
    chbHrsMin->setChecked(d.Hashrsmin);
    chbHrsMinClick();
    tpkHrsMin->setTime(DateTimeText::timePart(d.Hrsmin));
    chbTieneRecordAnt->setChecked(d.Hasold);
    chbTieneRecordAntClick();
    // ProgHr is shared by all counters, so it comes from the record, not the slot.
    chbProgramaHora->setChecked(c.ProgHr);
    chbHrsMinClick();
    seDiasSinAccidentes->setValue(d.Valor);
    seRecordAnt->setValue(d.Old);
    edtContTxt->setText(d.Txt);
}

// Does nothing while ContadorActual is 0, as with a single counter.
void BoardConfigDialog::GuardaContador(BoardConfig& c) {
    if (ContadorActual < 1 || ContadorActual > kMaxDSA) return;
    DayCounter& d = c.DSA[ContadorActual];
    d.Valor = seDiasSinAccidentes->value();
    d.Old = seRecordAnt->value();
    d.Hasold = chbTieneRecordAnt->isChecked();
    d.Hashrsmin = chbHrsMin->isChecked();
    d.Hrsmin = DateTimeText::fromTime(wholeMinutes(tpkHrsMin->time()));
    d.Txt = edtContTxt->text();
}

// Colour mode shows the three colour times. Otherwise the single countdown time is shown.
void BoardConfigDialog::chkbxColoresClick() {
    const bool on = chkbxColores->isChecked();
    gbxColores->setVisible(on);
    gbxTiempo->setVisible(!on);
    rgProgreRegreClick();
}

void BoardConfigDialog::rgProgreRegreClick() {
    // Id 1 is regressive, so the "do not stop at zero" box appears only for a regressive count
    // with colours on.
    chkbxGoNeg->setVisible(rgProgreRegre->checkedId() == 1 && chkbxColores->isChecked());
}

void BoardConfigDialog::cbDiggAutoClick() {
    const bool on = cbDiggAuto->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{fneDiggFile, lDiggFile, lDiggCada, lDiggAPartir, seDiggMinutos,
                                         rbDiggMin, rbDiggSeg, dtpDiggHInicio, dtpDiggFInicio})
        w->setEnabled(on);
    if (auto* browse = findChild<QToolButton*>(u"fneDiggFileBrowse"_s)) browse->setEnabled(on);
}

void BoardConfigDialog::cbRelojAutoSyncClick() {
    const bool on = cbRelojAutoSync->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lDeCadaMes, lDeCadaSemana, rbCadaMes, rbCadaSemana})
        w->setEnabled(on);
    seDiaDelMes->setEnabled(on && rbCadaMes->isChecked());
    cbDiasSemana->setEnabled(on && rbCadaSemana->isChecked());
}

// Example progressive: green 00:00, amber 00:05, red 00:10 is consistent. A regressive count needs
// the reverse: red before amber before green.
bool BoardConfigDialog::CronoTimesConsistent() const {
    const QTime vde = wholeMinutes(dtpVde->time()), ama = wholeMinutes(dtpAma->time()),
                rjo = wholeMinutes(dtpRjo->time());
    if (rgProgreRegre->checkedId() == 1) // regressive: red, then amber, then green
        return rjo < ama && ama < vde && rjo < vde;
    return vde < ama && ama < rjo && vde < rjo;
}

// ---- Store ----------------------------------------------------------------------------------

void BoardConfigDialog::storeCounterPages(BoardConfig& c) {
    if (c.has(elReloj)) {
        // checkedId is -1 with no button checked, and that case is stored as 0.
        c.ModoReloj = qMax(0, rgModoReloj->checkedId());
        c.Tiempohora = seHora->value();
        c.Tiempofecha = seFecha->value();
        c.Tiempotemp = seTemp->value();
        c.Ajsttemp = seAjstTemp->value();
        c.AutoSync = cbRelojAutoSync->isChecked() ? 1 : 0;
        c.SyncDone = false; // accepting the dialog always re-arms the synchronisation
        // With neither radio checked, the stored rate and day stay as they were.
        if (rbCadaMes->isChecked()) {
            c.RateAutoSync = 0;
            c.DiaAutoSync = seDiaDelMes->value();
        } else if (rbCadaSemana->isChecked()) {
            c.RateAutoSync = 1;
            c.SemAutoSync = cbDiasSemana->currentIndex();
        }
    }
    if (c.has(elCont)) {
        c.ProgHr = chbProgramaHora->isChecked();
        // With several counters, only the one on screen is saved here. The others were saved when
        // their tab was left.
        if (c.MultiDSA <= 1) {
            c.Valor = seDiasSinAccidentes->value();
            c.Ant = seRecordAnt->value();
            c.ContHrsMin = chbHrsMin->isChecked();
            c.HrsMin = DateTimeText::fromTime(wholeMinutes(tpkHrsMin->time()));
            c.HayAnt = chbTieneRecordAnt->isChecked();
            c.ContTxt = edtContTxt->text();
        } else {
            GuardaContador(c);
        }
    }
    if (c.has(elCrono)) {
        // Keeps the green start time and the countdown time equal: colour mode copies green into
        // the countdown, otherwise the countdown into green.
        if (chkbxColores->isChecked())
            dtpTiempo->setTime(dtpVde->time());
        else
            dtpVde->setTime(dtpTiempo->time());
        c.ProgreRegre = qMax(0, rgProgreRegre->checkedId());
        c.Colores = chkbxColores->isChecked();
        c.GoNeg = chkbxGoNeg->isChecked();
        c.TimeVde = DateTimeText::fromTime(wholeMinutes(dtpVde->time()));
        c.TimeAma = DateTimeText::fromTime(wholeMinutes(dtpAma->time()));
        c.TimeRjo = DateTimeText::fromTime(wholeMinutes(dtpRjo->time()));
        c.TimeRegre = DateTimeText::fromTime(wholeMinutes(dtpTiempo->time()));
        // currentIndex is -1 with no item, and that case is stored as 0.
        c.CroColor = qMax(0, ccbx_color->currentIndex());
    }
}

void BoardConfigDialog::storeDigger(BoardConfig& c) {
    c.DiggAuto = cbDiggAuto->isChecked();
    // The period comes from the spin value and the minutes/seconds choice, the reverse of
    // setPeriod on load.
    c.DiggTmrAuto = periodMs(seDiggMinutos, rbDiggMin);
    c.DiggHoraIni = DateTimeText::fromTime(wholeMinutes(dtpDiggHInicio->time()));
    c.DiggFechaIni = DateTimeText::fromQDateTime(dtpDiggFInicio->dateTime());
    c.DiggFile = fneDiggFile->text();
    c.DiggAgrega = rbDiggAgrega->isChecked();
    c.DiggEstampa = cbDiggEstampa->isChecked();
}
