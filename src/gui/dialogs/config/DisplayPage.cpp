/*
 * Edits how the board's values are displayed: either a single appear-or-blink choice or, for a
 * numeric board with limits, one mode combo per field in a table. Load uses NumLimites to pick
 * which of the two groups is visible. Store always writes the single mode, and writes the
 * per-field modes only from the rows the table holds.
 */
#include "gui/dialogs/config/DisplayPage.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DisplayPage::DisplayPage(QWidget* parent) : ConfigPage(parent) {
    auto* v = new QVBoxLayout(this);
    gbRgModoDisp = named(new QGroupBox(u"Modo Display"_s), "rgModoDisp");
    // This replaces the object name just given, so the group box and the button group end up with
    // different names.
    gbRgModoDisp->setObjectName(u"gbRgModoDisp"_s);
    auto* h = new QHBoxLayout(gbRgModoDisp);
    rgModoDisp = named(new QButtonGroup(this), "rgModoDisp");
    int i = 0;
    for (const QString& t : {u"Aparece"_s, u"Parpadea"_s}) {
        auto* rb = new QRadioButton(t);
        // Button ids follow the list order, 0 for Aparece and 1 for Parpadea, which are the values
        // ModoDisplay holds.
        rgModoDisp->addButton(rb, i++);
        h->addWidget(rb);
    }
    v->addWidget(gbRgModoDisp);
    gbxModoDisplayNumLim = named(new QGroupBox(u"Modo Display Numericos"_s), "gbxModoDisplayNumLim");
    auto* g = new QVBoxLayout(gbxModoDisplayNumLim);
    vleNumModoDisp = table("vleNumModoDisp", {u"Campo"_s, u"Modo Display"_s});
    g->addWidget(vleNumModoDisp);
    v->addWidget(gbxModoDisplayNumLim);
}

// The display mode on every board; a numeric board with limits shows one per field instead.
void DisplayPage::Load(const BoardConfig& c) {
    // An out-of-range ModoDisplay finds no button and leaves the previous choice checked.
    if (QAbstractButton* b = rgModoDisp->button(c.ModoDisplay)) b->setChecked(true);
    if (!c.has(elNum)) return;
    // Field k of the record goes to row k-1, and the count is clamped, so a negative NumCampos
    // gives no rows and a large one stops at kMaxCampos.
    const int campos = qBound(0, c.NumCampos, kMaxCampos);
    vleNumModoDisp->setRowCount(0);
    if (c.NumLimites != 0) {
        vleNumModoDisp->setRowCount(campos);
        for (int k = 1; k <= campos; ++k) {
            setCell(vleNumModoDisp, k - 1, 0, c.CNom[k], false);
            setModoCell(k - 1, c.ModoDisp[k]);
        }
    }
    gbxModoDisplayNumLim->setVisible(c.NumLimites != 0);
    gbRgModoDisp->setVisible(c.NumLimites == 0);
}

// After the numeric page's store: the fields' count is the one just stored.
void DisplayPage::Store(BoardConfig& c) {
    // With no button checked, checkedId is -1, which is stored as 0.
    c.ModoDisplay = rgModoDisp->checkedId() < 0 ? 0 : rgModoDisp->checkedId();
    if (!c.has(elNum)) return;
    // Only rows that exist and fields within the stored count are written, so a table built for
    // more fields than NumCampos leaves the extra modes untouched.
    if (c.NumLimites != 0) {
        // LimB and LimA are not edited here: the record keeps them as they came.
        for (int k = 1; k <= qMin(c.NumCampos, vleNumModoDisp->rowCount()); ++k)
            if (auto* m = qobject_cast<QComboBox*>(vleNumModoDisp->cellWidget(k - 1, 1)))
                c.ModoDisp[k] = m->currentText();
    }
}

void DisplayPage::setModoCell(int row, const QString& mode) {
    auto* combo = new QComboBox;
    combo->addItems({u"Aparece"_s, u"Parpadea"_s});
    // A non-editable combo only moves to a listed text, so an unlisted mode leaves it on Aparece,
    // which Store then writes back.
    combo->setCurrentText(mode);
    vleNumModoDisp->setCellWidget(row, 1, combo);
}
