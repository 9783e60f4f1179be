/*
 * Edits a board's goal and actual settings: the fields' names and digits, how the goal is shown,
 * the amber and green percentages, and the shift cycles with their goals. The page writes straight
 * into the referenced record m_editing through goalSet, which picks the board's own members when
 * MAs is at most one and the shown tab's MetaSet entry otherwise. m_set is the shown set (0 when
 * none), and m_loading stops signal handlers from writing while widgets are filled. Switching tabs
 * saves the old set with GuardaMetaSet before the new one is shown, Store saves the last one, and
 * CheckCycles validates the cycle list.
 */
#include "gui/dialogs/config/GoalActualPage.h"
#include "core/QuorvelError.h"
#include "core/config/DateTimeText.h"
#include "core/protocol/Frames.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/Prompter.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Suffixes that mark a cycle as a shift start or end. A cycle text is HH:mm, optionally followed
// by one of them, so its time is always the first five characters.
const QString kIni = u" (ini)"_s;
const QString kFin = u" (fin)"_s;

// The members of the goal set the page shows: the single set, or one of several.
struct GoalSet {
    // Each member is a reference, so writing through a GoalSet changes the record it was taken
    // from.
    int& MetaDinam;
    int& MetaMode;
    bool& PorSenal;
    int& Ambar;
    int& Verde;
    // Meta holds 24 goals indexed 0 to 23, one per hour or per shift row; Ciclo holds the cycles
    // from index 1.
    IdxArray<int, 0, 23>& Meta;
    IdxArray<Cycle, 1, kMaxCiclos>& Ciclo;
};

GoalSet goalSet(BoardConfig& c, int setActual) {
    // With one set the board's own members are used, and its ActPorSenal stands in for PorSenal.
    if (c.MAs <= 1) return {c.MetaDinam, c.MetaMode, c.ActPorSenal, c.Ambar, c.Verde, c.Meta, c.Ciclo};
    // The index is clamped, so setActual 0 on a board with several sets reaches set 1.
    GoalActualSet& s = c.MetaSet[qBound(1, setActual, kMaxMetaSets)];
    return {s.MetaDinam, s.MetaMode, s.PorSenal, s.Ambar, s.Verde, s.Meta, s.Ciclo};
}

// True when the set shows goals per shift: its mode is 0 and at least one non-empty cycle is
// marked as a shift end.
bool perShift(BoardConfig& c, int setActual) {
    GoalSet g = goalSet(c, setActual);
    if (g.MetaMode != 0) return false;
    for (int j = 1; j <= kMaxCiclos; ++j)
        if (g.Ciclo[j].CicloFt && !g.Ciclo[j].isEmpty()) return true;
    return false;
}

QString hhmm(DateTimeValue v) {
    return DateTimeText::timePart(v).toString(u"HH:mm"_s);
}

// The time in the first five characters of a cycle text.
QTime cycleTime(const QString& text) {
    // For example "06:00 (ini)" gives 06:00, and a text whose first five characters are not an
    // HH:mm time throws QuorvelError.
    const QTime t = QTime::fromString(text.left(5), u"HH:mm"_s);
    if (!t.isValid()) throw QuorvelError(u"'%1' is not a valid time"_s.arg(text.left(5)));
    return t;
}

// Gives a field's digit count from its text: " 5" gives 5, "12" is clamped to 9, and text that is
// not a number gives 4.
int digitsOf(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? qBound(1, v, 9) : 4;
}

// Goals are typed as at most as many digits as the goal field has.
class GoalDelegate : public QStyledItemDelegate {
public:
    // Set from the first field's digits on each Load; the default of 4 holds until then.
    int digits = 4;
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
        // Only a line-edit editor gets the validator. The pattern accepts zero up to digits
        // digits, so with 3, "123" is accepted, "1234" is refused and an empty cell is allowed.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setValidator(
                new QRegularExpressionValidator(QRegularExpression(u"\\d{0,%1}"_s.arg(digits)), e));
        return w;
    }
};

} // namespace

GoalActualPage::GoalActualPage(BoardConfig& editing, QWidget* parent)
    : ConfigPage(parent), m_editing(editing) {
    auto* v = new QVBoxLayout(this);
    tcMetaActual = named(new QTabBar, "tcMetaActual");
    v->addWidget(tcMetaActual);
    // Tab changes made while loading, including removing and adding tabs, are ignored; Load calls
    // tcMetaActualChange itself.
    connect(tcMetaActual, &QTabBar::currentChanged, this, [this] {
        if (!m_loading) tcMetaActualChange();
    });
    auto* top = new QHBoxLayout;
    vleMACampos = table("vleMACampos", {u"Nombre del Campo"_s, u"# Digitos"_s});
    vleMACampos->setMaximumHeight(120);
    vleMACampos->setColumnWidth(0, 140);
    top->addWidget(vleMACampos, 2);
    auto* right = new QVBoxLayout;
    rgMetaShow = named(new QButtonGroup(this), "rgMetaShow");
    right->addWidget(
        radioRow(u"Campo META"_s, "rgMetaShow", rgMetaShow, {u"Fijo"_s, u"Dinamico"_s, u"Manual"_s}));
    rgMetaMode = named(new QButtonGroup(this), "rgMetaMode");
    gbMetaMode = radioRow(u"Muestra META"_s, "rgMetaMode", rgMetaMode, {u"Por Turno"_s, u"Por Hora"_s});
    gbMetaMode->setObjectName(u"gbMetaMode"_s);
    right->addWidget(gbMetaMode);
    top->addLayout(right, 3);
    v->addLayout(top);
    // idClicked fires only for operator clicks, so checking buttons from code does not run these
    // handlers.
    connect(rgMetaShow, &QButtonGroup::idClicked, this, [this] { rgMetaShowClick(); });
    connect(rgMetaMode, &QButtonGroup::idClicked, this, [this] { rgMetaModeClick(); });

    auto* mid = new QHBoxLayout;
    gbIndicador = named(new QGroupBox(u"Indicadores %"_s), "gbIndicador");
    auto* fi = new QFormLayout(gbIndicador);
    seAmbar = spin("seAmbar", 1, 100);
    seVerde = spin("seVerde", 1, 100);
    fi->addRow(u"Ambar"_s, seAmbar);
    fi->addRow(u"Verde"_s, seVerde);
    mid->addWidget(gbIndicador);
    gbIncActual = named(new QGroupBox(u"Incremento ACTUAL"_s), "gbIncActual");
    auto* fa = new QVBoxLayout(gbIncActual);
    seIncAct = spin("seIncAct", 1, 9999);
    cbxActualPorSenal = named(new QCheckBox(u"Por señal"_s), "cbxActualPorSenal");
    fa->addWidget(seIncAct);
    fa->addWidget(cbxActualPorSenal);
    mid->addWidget(gbIncActual);
    v->addLayout(mid);
    connect(seAmbar, &QSpinBox::valueChanged, this, [this](int value) {
        // Amber and green go straight into the shown set, except while the page fills the spins
        // itself.
        if (!m_loading) goalSet(m_editing, m_set).Ambar = value;
    });
    connect(seVerde, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_loading) goalSet(m_editing, m_set).Verde = value;
    });
    // setChecked does not emit clicked, so this handler needs no m_loading check.
    connect(cbxActualPorSenal, &QCheckBox::clicked, this,
            [this](bool on) { goalSet(m_editing, m_set).PorSenal = on; });

    auto* bottom = new QHBoxLayout;
    vleMetas = table("vleMetas", {u"Hora"_s, u"Meta"_s});
    // Load later reads this delegate back with static_cast, which relies on column 1 keeping a
    // GoalDelegate.
    vleMetas->setItemDelegateForColumn(1, new GoalDelegate(vleMetas));
    bottom->addWidget(vleMetas, 2);
    Panel3 = named(new QWidget, "Panel3");
    auto* p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    vleMACiclos = table("vleMACiclos", {u"Hora Inicio"_s, u"Hora Fin"_s});
    // Cycle rows are never edited in place; changes go through the cycle data group and
    // Actualizar.
    vleMACiclos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vleMACiclos->setSelectionBehavior(QAbstractItemView::SelectRows);
    vleMACiclos->setSelectionMode(QAbstractItemView::SingleSelection);
    // Moving the current row refreshes which arrow buttons are enabled.
    connect(vleMACiclos, &QTableWidget::currentCellChanged, this, [this] { vleMACiclosSelectCell(); });
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(vleMACiclos);
    auto* arrows = new QVBoxLayout;
    sbtnCicloSube = named(new QToolButton, "sbtnCicloSube");
    sbtnCicloSube->setArrowType(Qt::UpArrow);
    sbtnCicloBaja = named(new QToolButton, "sbtnCicloBaja");
    sbtnCicloBaja->setArrowType(Qt::DownArrow);
    arrows->addWidget(sbtnCicloSube);
    arrows->addWidget(sbtnCicloBaja);
    arrows->addStretch();
    listRow->addLayout(arrows);
    p3->addLayout(listRow);
    auto* buttons = new QHBoxLayout;
    btnCicloNvo = named(new QPushButton(u"Nuevo Ciclo"_s), "btnCicloNvo");
    btnCicloModif = named(new QPushButton(u"Modificar"_s), "btnCicloModif");
    btnCicloElim = named(new QPushButton(u"Eliminar"_s), "btnCicloElim");
    for (QPushButton* b : {btnCicloNvo, btnCicloModif, btnCicloElim})
        buttons->addWidget(b);
    p3->addLayout(buttons);
    gbMACiclo = named(new QGroupBox(u"Datos del Ciclo"_s), "gbMACiclo");
    auto* fc = new QFormLayout(gbMACiclo);
    tmedtCicloInicio = timePicker("tmedtCicloInicio");
    tmedtCicloFin = timePicker("tmedtCicloFin");
    chbxIniciaTurno = named(new QCheckBox(u"Inicia Turno"_s), "chbxIniciaTurno");
    chbxFinTurno = named(new QCheckBox(u"Fin de Turno"_s), "chbxFinTurno");
    btnCicloActualizar = named(new QPushButton(u"Actualizar"_s), "btnCicloActualizar");
    addRow(fc, new QLabel(u"Hora de Inicio"_s), {tmedtCicloInicio, chbxIniciaTurno});
    addRow(fc, new QLabel(u"Hora de Fin"_s), {tmedtCicloFin, chbxFinTurno});
    fc->addRow(btnCicloActualizar);
    p3->addWidget(gbMACiclo);
    bottom->addWidget(Panel3, 3);
    v->addLayout(bottom);
    connect(btnCicloNvo, &QPushButton::clicked, this, &GoalActualPage::btnCicloNvoClick);
    connect(btnCicloModif, &QPushButton::clicked, this, &GoalActualPage::btnCicloModifClick);
    connect(btnCicloElim, &QPushButton::clicked, this, &GoalActualPage::btnCicloElimClick);
    connect(btnCicloActualizar, &QPushButton::clicked, this, &GoalActualPage::btnCicloActualizarClick);
    connect(sbtnCicloSube, &QToolButton::clicked, this, &GoalActualPage::sbtnCicloSubeClick);
    connect(sbtnCicloBaja, &QToolButton::clicked, this, &GoalActualPage::sbtnCicloBajaClick);
}

void GoalActualPage::Load(const BoardConfig& c) {
    // m_loading stays true for the whole of Load and is restored when Load returns.
    QScopedValueRollback loading(m_loading, true);
    seIncAct->setValue(c.IncAct);
    cbxActualPorSenal->setChecked(c.ActPorSenal);
    seAmbar->setValue(c.Ambar);
    seVerde->setValue(c.Verde);
    if (QAbstractButton* b = rgMetaShow->button(c.MetaDinam)) b->setChecked(true);
    if (QAbstractButton* b = rgMetaMode->button(c.MetaMode)) b->setChecked(true);
    vleMACampos->setRowCount(0);
    while (tcMetaActual->count() > 0)
        tcMetaActual->removeTab(0);
    // Reset before tabs are added, so the tcMetaActualChange call below has no previous set to
    // save.
    m_set = 0;
    tcMetaActual->setVisible(c.MAs > 1);
    // With no goal-actual fields, neither tabs nor field rows are shown.
    if (c.MANumCampos > 0) {
        if (c.MAs > 1) {
            for (int n = 1; n <= qMin(c.MAs, kMaxMetaSets); ++n)
                tcMetaActual->addTab(u"Meta-Actual %1"_s.arg(n));
            // The first added tab is already current, so setCurrentIndex(0) emits nothing, and the
            // signal is ignored while loading anyway; the direct call shows the set.
            tcMetaActual->setCurrentIndex(0);
            tcMetaActualChange();
        } else {
            addFieldRows(c);
        }
    }
    auto* goals = static_cast<GoalDelegate*>(vleMetas->itemDelegateForColumn(1));
    goals->digits = digitsOf(c.MADig[1]);
    // The cycle editor starts closed, and the two click handlers set visibility and rebuild the
    // goal and cycle lists from the loaded choices.
    setCycleEditing(false);
    rgMetaShowClick();
    rgMetaModeClick();
}

// The field rows: every field of a one-set board, the goal and the actual of the set shown otherwise.
void GoalActualPage::addFieldRows(const BoardConfig& c) {
    // Set n shows fields 2n-1 and 2n, its goal and its actual, so set 2 shows fields 3 and 4. A
    // one-set board shows fields 1 to MANumCampos, all clamped to 1 to kMaxCampos.
    const int first = c.MAs > 1 ? 2 * m_set - 1 : 1;
    const int last = c.MAs > 1 ? 2 * m_set : c.MANumCampos;
    vleMACampos->setRowCount(0);
    for (int k = qMax(1, first); k <= qMin(last, kMaxCampos); ++k) {
        const int r = vleMACampos->rowCount();
        vleMACampos->setRowCount(r + 1);
        setCell(vleMACampos, r, 0, c.MANom[k], true);
        // The combo lists 1 to 9 so that setCurrentText can select any of them.
        auto* digits = new QComboBox;
        for (int d = 1; d <= 9; ++d)
            digits->addItem(QString::number(d));
        if (digits->findText(c.MADig[k]) < 0) digits->addItem(c.MADig[k]); // kept as the file has it
        digits->setCurrentText(c.MADig[k]);
        vleMACampos->setCellWidget(r, 1, digits);
    }
}

// Names and digits edited in the field rows go back to their fields.
void GoalActualPage::storeFieldRows(BoardConfig& c) {
    const int first = c.MAs > 1 ? 2 * m_set - 1 : 1;
    bool changed = false;
    for (int r = 0; r < vleMACampos->rowCount(); ++r) {
        // Row r belongs to field first+r, the same mapping addFieldRows used.
        const int k = first + r;
        if (k < 1 || k > kMaxCampos) continue;
        const QString name = cell(vleMACampos, r, 0);
        auto* digits = qobject_cast<QComboBox*>(vleMACampos->cellWidget(r, 1));
        // A row without a combo keeps the field's stored digits.
        const QString dig = digits ? digits->currentText() : c.MADig[k];
        changed = changed || name != c.MANom[k] || dig != c.MADig[k];
        c.MANom[k] = name;
        c.MADig[k] = dig;
    }
    // The widths are recomputed only when a name or a digit count changed, and over every field
    // rather than just the rows shown.
    if (!changed) return;
    int width = 0, title = 0;
    for (int k = 1; k <= qMin(c.MANumCampos, kMaxCampos); ++k) {
        // For example, digits "4" and "6" give width 6; digits that are not a number count as 0.
        width = qMax(width, c.MADig[k].trimmed().toInt());
        title = qMax(title, static_cast<int>(c.MANom[k].size()));
    }
    c.MANumMaxWidth = width;
    c.MANumTitMaxWidth = title;
}

// ---- Rules ----------------------------------------------------------------------------------

void GoalActualPage::tcMetaActualChange() {
    BoardConfig& c = m_editing;
    // m_set is still the set being left, since currentIndex has already moved to the new tab.
    if (m_set != 0) {
        // What does not convert keeps the operator on the set, with every edit where it was.
        if (!GuardaMetaSet()) {
            // The blocker keeps the index reset from re-entering this handler.
            const QSignalBlocker block(tcMetaActual);
            tcMetaActual->setCurrentIndex(m_set - 1);
            return;
        }
        storeFieldRows(c);
        vleMACampos->setRowCount(0);
    }
    m_set = tcMetaActual->currentIndex() + 1;
    // With no tabs currentIndex is -1, so m_set becomes 0 and nothing is shown.
    if (m_set < 1) return;
    const bool wasLoading = m_loading;
    m_loading = true; // the values below are the set's own: nothing to store back
    GoalSet g = goalSet(c, m_set);
    if (QAbstractButton* b = rgMetaShow->button(g.MetaDinam)) b->setChecked(true);
    if (QAbstractButton* b = rgMetaMode->button(g.MetaMode)) b->setChecked(true);
    cbxActualPorSenal->setChecked(g.PorSenal);
    seAmbar->setValue(g.Ambar);
    seVerde->setValue(g.Verde);
    // Restored rather than set to false, so a call from Load stays in loading mode.
    m_loading = wasLoading;
    // These rebuild visibility and the goal and cycle lists for the new set.
    rgMetaShowClick();
    rgMetaModeClick();
    addFieldRows(c);
}

void GoalActualPage::rgMetaShowClick() {
    // Every part is shown again; only the cycle panel depends on the display mode.
    gbMetaMode->setVisible(true);
    gbIncActual->setVisible(true);
    vleMetas->setVisible(true);
    Panel3->setVisible(rgMetaMode->checkedId() == 0); // the cycles belong to "Por Turno" only
    // The show choice is written into a set only on a multi-set board with a set shown; a one-set
    // board gets MetaDinam in Store.
    if (m_editing.MAs > 1 && m_set != 0 && rgMetaShow->checkedId() >= 0 && !m_loading)
        goalSet(m_editing, m_set).MetaDinam = rgMetaShow->checkedId();
}

void GoalActualPage::rgMetaModeClick() {
    const int mode = rgMetaMode->checkedId();
    if (mode < 0) return;
    // Skipped on a multi-set board before any set is shown, where goalSet would fall back to set
    // 1.
    if (m_editing.MAs <= 1 || m_set != 0) goalSet(m_editing, m_set).MetaMode = mode;
    // Mode 1 means hourly goals without cycles; any other checked mode shows the cycles and picks
    // the goal list from them.
    if (mode == 1) {
        setGoalList(true);
        Panel3->setVisible(false);
    } else {
        Panel3->setVisible(true);
        MuestraCiclos();
    }
}

// The goal list, hourly (24 rows) or one row per shift start of the goal set shown.
void GoalActualPage::setGoalList(bool hourly) {
    GoalSet g = goalSet(m_editing, m_set);
    vleMetas->setRowCount(0);
    vleMetas->setHorizontalHeaderLabels({hourly ? u"Hora"_s : u"Turno"_s, u"Meta"_s});
    // Row r shows goal Meta[r], so the list's rows and the goal indexes match from 0.
    auto add = [this, &g](const QString& key) {
        const int r = vleMetas->rowCount();
        vleMetas->setRowCount(r + 1);
        setCell(vleMetas, r, 0, key, false);
        setCell(vleMetas, r, 1, QString::number(g.Meta[r]), true);
    };
    if (hourly) {
        for (int h = 0; h <= 23; ++h)
            add(u"%1:00"_s.arg(h));
        return;
    }
    // Per shift there is one row per non-empty cycle marked as a shift start, keyed by its start
    // time, with at most 24 rows.
    for (int j = 1; j <= kMaxCiclos && vleMetas->rowCount() <= 23; ++j)
        if (g.Ciclo[j].CicloIt && !g.Ciclo[j].isEmpty()) add(hhmm(g.Ciclo[j].CicloI));
}

void GoalActualPage::MuestraCiclos() {
    GoalSet g = goalSet(m_editing, m_set);
    vleMACiclos->setRowCount(0);
    for (int j = 1; j <= kMaxCiclos; ++j) {
        const Cycle& z = g.Ciclo[j];
        // Empty cycles leave no row, so the rows follow cycle order with the gaps closed.
        if (z.isEmpty()) continue;
        const int r = vleMACiclos->rowCount();
        vleMACiclos->setRowCount(r + 1);
        setCell(vleMACiclos, r, 0, hhmm(z.CicloI) + (z.CicloIt ? kIni : QString()), false);
        setCell(vleMACiclos, r, 1, hhmm(z.CicloF) + (z.CicloFt ? kFin : QString()), false);
    }
    // The goal list is hourly unless perShift finds a marked shift end, and the arrows are
    // refreshed for the new rows.
    setGoalList(!perShift(m_editing, m_set));
    vleMACiclosSelectCell();
}

void GoalActualPage::GuardaCiclos(BoardConfig& c) {
    GoalSet g = goalSet(c, m_set);
    // Everything is converted before the set changes.
    QList<int> goals;
    // Only the first 24 goal rows are read, matching Meta's indexes 0 to 23.
    for (int r = 0; r < qMin(vleMetas->rowCount(), 24); ++r)
        goals << Frames::ToInt(cell(vleMetas, r, 1));
    QList<Cycle> cycles;
    // Cycles are read only while the set's stored mode is 0, which is the mode rgMetaModeClick
    // last wrote.
    if (g.MetaMode == 0) {
        for (int r = 0; r < qMin(vleMACiclos->rowCount(), kMaxCiclos); ++r) {
            const QString ini = cell(vleMACiclos, r, 0), fin = cell(vleMACiclos, r, 1);
            Cycle z;
            z.CicloI = DateTimeText::fromTime(cycleTime(ini));
            const QTime end = cycleTime(fin);
            // An end at 00:00 is the end of the day; as 0 a cycle from 00:00 would be an empty slot.
            z.CicloF = end == QTime(0, 0) ? 1.0 : DateTimeText::fromTime(end);
            // A start counts as a shift start only when its text is exactly the time plus the
            // suffix: "06:00 (ini)" does, "06:00" does not.
            z.CicloIt = ini == ini.left(5) + kIni;
            z.CicloFt = fin == fin.left(5) + kFin;
            cycles << z;
        }
    }
    // Only the rows shown overwrite goals, so three shift rows replace Meta[0] to Meta[2] and
    // leave Meta[3] to Meta[23] as they were.
    for (int r = 0; r < goals.size(); ++r)
        g.Meta[r] = goals[r];
    if (g.MetaMode == 0) {
        // All cycles are cleared and refilled in row order, so a removed row frees the last slot
        // and a moved row changes slot.
        for (int j = 1; j <= kMaxCiclos; ++j)
            g.Ciclo[j] = Cycle{};
        for (int r = 0; r < cycles.size(); ++r)
            g.Ciclo[r + 1] = cycles[r];
    }
}

bool GoalActualPage::GuardaMetaSet() {
    // Without a shown set there is nothing to save, and the switch goes ahead.
    if (m_set < 1) return true;
    try {
        GuardaCiclos(m_editing);
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
        return false;
    }
    GoalSet g = goalSet(m_editing, m_set);
    // The spins' current values are copied in here as well as through their valueChanged handlers.
    g.Ambar = seAmbar->value();
    g.Verde = seVerde->value();
    return true;
}

// ---- The cycle editor -----------------------------------------------------------------------

void GoalActualPage::setCycleEditing(bool on) {
    // While a cycle is being edited, the list and its buttons are disabled and the arrows hidden,
    // so the current row cannot change under the editor.
    for (QWidget* w : std::initializer_list<QWidget*>{btnCicloNvo, btnCicloModif, btnCicloElim, vleMACiclos})
        w->setEnabled(!on);
    sbtnCicloSube->setVisible(!on);
    sbtnCicloBaja->setVisible(!on);
    gbMACiclo->setVisible(on);
}

void GoalActualPage::btnCicloNvoClick() {
    const int rows = vleMACiclos->rowCount();
    // The table is full at kMaxCiclos rows, which is also the most that GuardaCiclos stores.
    if (rows >= kMaxCiclos) {
        Prompter::Inform(this, u"Ha llegado al maximo de ciclos"_s);
        return;
    }
    vleMACiclos->setRowCount(rows + 1);
    // A new row starts as 06:00 to 08:00 with no shift marks, and it reaches the set only when the
    // cycles are next saved.
    setCell(vleMACiclos, rows, 0, u"06:00"_s, false);
    setCell(vleMACiclos, rows, 1, u"08:00"_s, false);
    vleMACiclos->setCurrentCell(rows, 0);
}

void GoalActualPage::btnCicloModifClick() {
    const int r = vleMACiclos->currentRow();
    // Needs a current row; without one the editor stays closed.
    if (r < 0 || r >= vleMACiclos->rowCount()) return;
    setCycleEditing(true);
    const QString ini = cell(vleMACiclos, r, 0), fin = cell(vleMACiclos, r, 1);
    tmedtCicloInicio->setTime(QTime::fromString(ini.left(5), u"HH:mm"_s));
    tmedtCicloFin->setTime(QTime::fromString(fin.left(5), u"HH:mm"_s));
    // The editor's checkboxes follow whether the row's texts carry the suffixes.
    chbxIniciaTurno->setChecked(ini.contains(kIni));
    chbxFinTurno->setChecked(fin.contains(kFin));
}

void GoalActualPage::btnCicloActualizarClick() {
    const int r = vleMACiclos->currentRow();
    // wholeMinutes is applied to both times, since the table keeps HH:mm only.
    const QTime ini = wholeMinutes(tmedtCicloInicio->time()), fin = wholeMinutes(tmedtCicloFin->time());
    // An end before the start, such as 22:00 to 06:00, is kept only if the operator confirms;
    // declining returns with the editor still open.
    if (fin < ini &&
        !Prompter::Confirm(this, u"La hora Fin es menor que la hora Inicio. Es correcto?"_s, true))
        return;
    // Without a valid current row the texts are left alone, but the editor still closes and the
    // cycles are still saved.
    if (r >= 0 && r < vleMACiclos->rowCount()) {
        setCell(vleMACiclos, r, 0,
                ini.toString(u"HH:mm"_s) + (chbxIniciaTurno->isChecked() ? kIni : QString()), false);
        setCell(vleMACiclos, r, 1, fin.toString(u"HH:mm"_s) + (chbxFinTurno->isChecked() ? kFin : QString()),
                false);
    }
    setCycleEditing(false);
    try {
        // All rows are saved into the set at once; on an error the set keeps its cycles.
        GuardaCiclos(m_editing);
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
    }
    // The list is rebuilt from the set, so after an error the table shows the set's stored cycles
    // in place of the unsaved rows.
    MuestraCiclos();
    if (r >= 0 && r < vleMACiclos->rowCount()) vleMACiclos->setCurrentCell(r, 0);
}

void GoalActualPage::btnCicloElimClick() {
    const int r = vleMACiclos->currentRow();
    // Removal only changes the table; the set gets the change on the next save.
    if (vleMACiclos->rowCount() == 0 || r < 0) return;
    vleMACiclos->removeRow(r);
    vleMACiclosSelectCell();
}

namespace {
// Both columns' items are taken out and put back crosswise, so the table keeps ownership of them
// and no item is deleted.
void swapRows(QTableWidget* t, int a, int b) {
    for (int col = 0; col < 2; ++col) {
        QTableWidgetItem* x = t->takeItem(a, col);
        QTableWidgetItem* y = t->takeItem(b, col);
        t->setItem(a, col, y);
        t->setItem(b, col, x);
    }
}
} // namespace

void GoalActualPage::sbtnCicloSubeClick() {
    const int r = vleMACiclos->currentRow();
    // The first row cannot move up, and the selection follows the moved row.
    if (r < 1) return;
    swapRows(vleMACiclos, r, r - 1);
    vleMACiclos->setCurrentCell(r - 1, 0);
}

void GoalActualPage::sbtnCicloBajaClick() {
    const int r = vleMACiclos->currentRow();
    // The last row cannot move down, and neither can anything when no row is selected.
    if (r < 0 || r >= vleMACiclos->rowCount() - 1) return;
    swapRows(vleMACiclos, r, r + 1);
    vleMACiclos->setCurrentCell(r + 1, 0);
}

void GoalActualPage::vleMACiclosSelectCell() {
    const int r = vleMACiclos->currentRow();
    // Up needs a row above and down needs a row below; with no current row, both are off.
    sbtnCicloSube->setEnabled(r >= 1);
    sbtnCicloBaja->setEnabled(r >= 0 && r < vleMACiclos->rowCount() - 1);
}

// ---- Close ----------------------------------------------------------------------------------

bool GoalActualPage::CheckCycles() {
    bool ok = true;
    // An open editor holds changes not yet applied, so closing is refused until Actualizar is
    // pressed.
    if (!gbMACiclo->isHidden()) {
        Prompter::Warn(this, u"Oprima Actualizar para completar la acción del horario"_s);
        ok = false;
    }
    const int rows = vleMACiclos->rowCount();
    for (int r = 0; r + 1 < rows; ++r) {
        // Times are compared as HH:mm strings, which sort like times because both parts are
        // zero-padded 24-hour values.
        const QString ini = cell(vleMACiclos, r, 0).left(5), fin = cell(vleMACiclos, r, 1).left(5);
        const QString next = cell(vleMACiclos, r + 1, 0).left(5);
        // Each row must start and end before the next row starts, so 06:00-08:00 followed by 07:30
        // fails; only the first fault is reported.
        if (!(ini < next) || !(fin < next)) {
            ErrorDisplay::Show(this, u"Los horarios no estan en orden ascendente o se traslapan"_s);
            ok = false;
            break;
        }
    }
    if (rows >= 1) {
        int starts = 0, ends = 0;
        for (int r = 0; r < rows; ++r) {
            // A text longer than five characters carries a suffix, so it counts as a shift start
            // or end.
            starts += cell(vleMACiclos, r, 0).size() > 5 ? 1 : 0;
            ends += cell(vleMACiclos, r, 1).size() > 5 ? 1 : 0;
        }
        // Starts and ends must pair up, and at least one pair must exist: two starts with one end
        // give the missing-end message, and no marks at all give both messages.
        if (starts > ends || (starts == 0 && ends == 0)) {
            ErrorDisplay::Show(this, u"Falta indicar fin de turno en algun ciclo"_s);
            ok = false;
        }
        if (ends > starts || (starts == 0 && ends == 0)) {
            ErrorDisplay::Show(this, u"Falta indicar inicio de turno en algun ciclo"_s);
            ok = false;
        }
    }
    return ok;
}

void GoalActualPage::Store(BoardConfig& c) {
    // Store writes the one-set members. GuardaCiclos below may throw QuorvelError, which is not
    // caught here and leaves the later fields unwritten.
    c.IncAct = seIncAct->value();
    c.Ambar = seAmbar->value();
    c.Verde = seVerde->value();
    storeFieldRows(c);
    // The cycles go by the mode the page shows, before "Manual" sets the stored mode to 0:
    // a "Por Hora" set keeps its cycles.
    GuardaCiclos(c);
    c.MetaDinam = qMax(0, rgMetaShow->checkedId());
    // Manual (id 2) forces the stored mode to 0, and with nothing checked both values become 0.
    c.MetaMode = rgMetaShow->checkedId() == 2 ? 0 : qMax(0, rgMetaMode->checkedId());
}

void GoalActualPage::Clear() {
    // Tabs and tables are emptied under m_loading, so removing tabs triggers no save, and m_set 0
    // leaves no set to save on the next tab change.
    QScopedValueRollback loading(m_loading, true);
    while (tcMetaActual->count() > 0)
        tcMetaActual->removeTab(0);
    m_set = 0;
    for (QTableWidget* t : {vleMACampos, vleMetas, vleMACiclos})
        t->setRowCount(0);
}
