/*
 * Lists each numeric field with its digits, limit kind and four limits, and edits one field's
 * limits at a time through a NumericLimitsDialog the page owns. The edit button and a double click
 * both take the current row, fill the dialog from the record the page was given, and call the
 * injected showLimits function. Only when that returns true are the results written straight into
 * that record and the row redrawn, which is why Store does nothing. Load takes names and digits
 * from the record passed to it, but refreshLimitRow reads the limits from m_editing.
 */
#include "gui/dialogs/config/NumericLimitsPage.h"
#include "gui/app/Prompter.h"
#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/dialogs/DialogWidgets.h"
#include "gui/dialogs/NumericLimitsDialog.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Joins field k's LimSR, LimSA, LimIA and LimIR in that order, with up to 15 significant digits,
// so a stored 12.5 prints as 12.5 and is not rounded to six digits.
QString limitsText(const BoardConfig& c, int k) {
    auto g = [](double v) { return QString::number(v, 'g', 15); };
    return g(c.LimSR[k]) + u", "_s + g(c.LimSA[k]) + u", "_s + g(c.LimIA[k]) + u", "_s + g(c.LimIR[k]);
}
} // namespace

NumericLimitsPage::NumericLimitsPage(BoardConfig& editing,
                                     std::function<bool(NumericLimitsDialog&)> showLimits, QWidget* parent)
    : ConfigPage(parent), m_editing(editing), m_showLimits(std::move(showLimits)) {
    fConfigLimitesNum = named(new NumericLimitsDialog(this), "fConfigLimitesNum");
    auto* v = new QVBoxLayout(this);
    lvLimitesNum = named(new QTreeWidget, "lvLimitesNum");
    lvLimitesNum->setRootIsDecorated(false);
    lvLimitesNum->setHeaderLabels({u"Nombre del Campo"_s, u"Digitos"_s, u"Tipo de Limite"_s, u"Limites"_s});
    lvLimitesNum->setColumnWidth(0, 150);
    lvLimitesNum->setColumnWidth(1, 50);
    lvLimitesNum->setColumnWidth(2, 150);
    lvLimitesNum->setColumnWidth(3, 100);
    v->addWidget(lvLimitesNum);
    bbEditarLimite = named(new QPushButton(u"Editar"_s), "bbEditarLimite");
    v->addWidget(bbEditarLimite, 0, Qt::AlignLeft);
    connect(bbEditarLimite, &QPushButton::clicked, this, &NumericLimitsPage::bbEditarLimiteClick);
    connect(lvLimitesNum, &QTreeWidget::itemDoubleClicked, this, [this] { bbEditarLimiteClick(); });
}

void NumericLimitsPage::Load(const BoardConfig& c) {
    lvLimitesNum->clear();
    // A record with NumLimites at 0 leaves the list empty, so there is no row to pick and the edit
    // button only asks for a selection.
    if (c.NumLimites == 0) return;
    // Field indices run from 1; the count is clamped to 0..kMaxCampos so a bad NumCampos cannot
    // reach past the record's arrays.
    for (int k = 1; k <= qBound(0, c.NumCampos, kMaxCampos); ++k) {
        auto* item = new QTreeWidgetItem(lvLimitesNum);
        item->setText(0, c.CNom[k]);
        item->setText(1, c.CDig[k]);
        refreshLimitRow(k);
    }
}

void NumericLimitsPage::refreshLimitRow(int k) {
    const BoardConfig& c = m_editing;
    // Row k-1 holds field k; with no such row there is nothing to redraw.
    QTreeWidgetItem* item = lvLimitesNum->topLevelItem(k - 1);
    if (!item) return;
    item->setText(2, LimitKindText(c.LimTipo[k]));
    item->setText(3, limitsText(c, k));
    item->setData(0, Qt::UserRole, c.LimTipo[k]); // the row's image number
}

void NumericLimitsPage::bbEditarLimiteClick() {
    QTreeWidgetItem* item = lvLimitesNum->currentItem();
    if (!item) {
        Prompter::Inform(this, u"Selecciona un campo para editar"_s);
        return;
    }
    // Turns the row position back into the 1-based field index the record's arrays use.
    const int k = lvLimitesNum->indexOfTopLevelItem(item) + 1;
    BoardConfig& c = m_editing;
    NumericLimitsDialog& d = *fConfigLimitesNum;
    // Name and digits come from the row's text; everything else is taken from the record.
    d.campo = item->text(0);
    d.digitos = item->text(1).toInt();
    d.tipolimite = c.LimTipo[k];
    d.limSupRjo = c.LimSR[k], d.limSupAmb = c.LimSA[k], d.limInfAmb = c.LimIA[k], d.limInfRjo = c.LimIR[k];
    d.decimales = c.Decim[k];
    // A cancelled dialog leaves the record untouched.
    if (!m_showLimits(d)) return;
    c.LimTipo[k] = d.tipolimite;
    c.LimSR[k] = d.limSupRjo, c.LimSA[k] = d.limSupAmb, c.LimIA[k] = d.limInfAmb, c.LimIR[k] = d.limInfRjo;
    c.Decim[k] = d.decimales;
    // MaxVal is only read back from the dialog; it is never given to the dialog beforehand.
    c.MaxVal[k] = d.maxval;
    refreshLimitRow(k);
}
