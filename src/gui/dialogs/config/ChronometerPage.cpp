/*
 * Builds the chronometer page and moves its count direction, colour-change times, countdown time
 * and colour between the controls and a BoardConfig record. The direction group and the colour
 * check box together decide what shows: with colours on, the three colour times show and the
 * single countdown time hides, and the go-past-zero box shows only for a regressive count with
 * colours. Load sets the controls first and then calls the two click handlers itself so the
 * visibility matches the loaded values. Store makes the green time and the countdown time agree
 * before writing, and TimesConsistent checks the colour times against the direction.
 */
#include "gui/dialogs/config/ChronometerPage.h"
#include "core/config/DateTimeText.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ChronometerPage::ChronometerPage(QWidget* parent) : ConfigPage(parent) {
    auto* v = new QVBoxLayout(this);
    // Id 1 of this group is read as the regressive count by TimesConsistent and
    // rgProgreRegreClick.
    rgProgreRegre = named(new QButtonGroup(this), "rgProgreRegre");
    auto* tipo =
        radioRow(u"Tipo de Conteo"_s, "rgProgreRegre", rgProgreRegre, {u"Progresivo"_s, u"Regresivo"_s});
    // idClicked comes only from a user click, not from setChecked, so Load calls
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
    // The index is stored as CroColor: 0 red, 1 amber, 2 green.
    ccbx_color->addItems({u"Rojo"_s, u"Ambar"_s, u"Verde"_s});
    ft->addRow(ccbx_color);
    v->addWidget(gbxTiempo);
    v->addStretch();
}

void ChronometerPage::Load(const BoardConfig& c) {
    using DateTimeText::timePart;
    chkbxColores->setChecked(c.Colores);
    // toggled is not emitted when the loaded state equals the current one, so the group boxes
    // would keep stale visibility without this call.
    chkbxColoresClick();
    chkbxGoNeg->setChecked(c.GoNeg);
    // button() gives null for an id outside the group, so an out-of-range ProgreRegre leaves the
    // current choice as it is.
    if (QAbstractButton* b = rgProgreRegre->button(c.ProgreRegre)) b->setChecked(true);
    rgProgreRegreClick();
    dtpVde->setTime(timePart(c.TimeVde));
    dtpAma->setTime(timePart(c.TimeAma));
    dtpRjo->setTime(timePart(c.TimeRjo));
    dtpTiempo->setTime(timePart(c.TimeRegre));
    ccbx_color->setCurrentIndex(c.CroColor);
}

void ChronometerPage::Store(BoardConfig& c) {
    // Green start and countdown time end up equal either way: with colours on the countdown takes
    // the green time (green 00:10 gives TimeRegre 00:10), with colours off green takes the
    // countdown time.
    if (chkbxColores->isChecked())
        dtpTiempo->setTime(dtpVde->time());
    else
        dtpVde->setTime(dtpTiempo->time());
    // checkedId is -1 when no button is checked; qMax turns that into 0, the progressive count.
    c.ProgreRegre = qMax(0, rgProgreRegre->checkedId());
    c.Colores = chkbxColores->isChecked();
    c.GoNeg = chkbxGoNeg->isChecked();
    c.TimeVde = DateTimeText::fromTime(wholeMinutes(dtpVde->time()));
    c.TimeAma = DateTimeText::fromTime(wholeMinutes(dtpAma->time()));
    c.TimeRjo = DateTimeText::fromTime(wholeMinutes(dtpRjo->time()));
    c.TimeRegre = DateTimeText::fromTime(wholeMinutes(dtpTiempo->time()));
    c.CroColor = qMax(0, ccbx_color->currentIndex());
}

// With colours off there is no order to keep, so any times pass.
bool ChronometerPage::TimesConsistent() const {
    if (!chkbxColores->isChecked()) return true;
    const QTime vde = wholeMinutes(dtpVde->time()), ama = wholeMinutes(dtpAma->time()),
                rjo = wholeMinutes(dtpRjo->time());
    // Regressive needs red < amber < green, e.g. 01:00, 03:00, 10:00; equal times fail because
    // every comparison is strict.
    if (rgProgreRegre->checkedId() == 1) // regressive: red, then amber, then green
        return rjo < ama && ama < vde && rjo < vde;
    // Progressive needs green < amber < red, e.g. 00:00, 05:00, 10:00 passes, while 05:00, 05:00,
    // 10:00 fails.
    return vde < ama && ama < rjo && vde < rjo;
}

void ChronometerPage::chkbxColoresClick() {
    const bool on = chkbxColores->isChecked();
    gbxColores->setVisible(on);
    gbxTiempo->setVisible(!on);
    // The go-past-zero box depends on this check box as well as on the direction, so it is
    // re-evaluated here.
    rgProgreRegreClick();
}

void ChronometerPage::rgProgreRegreClick() {
    // Shown only when the count is regressive and the colours change.
    chkbxGoNeg->setVisible(rgProgreRegre->checkedId() == 1 && chkbxColores->isChecked());
}
