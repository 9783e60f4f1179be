/*
 * Edits a numeric board: its title, the list of fields each with a name and a 1 to 12 digits
 * combo, the rows and columns of the layout, and optional names for the rows and columns. Three
 * values are chained: the field count drives the number of table rows in camposToRows, which
 * resets the rows spin box to the field count, and the rows drive the columns by a ceiling
 * division in seRenStep. m_loading stops both handlers during Load so the loaded counts are not
 * overwritten. Store runs both steps itself after taking in any number typed but not yet
 * confirmed.
 */
#include "gui/dialogs/config/NumericPage.h"
#include "core/QuorvelError.h"
#include "core/protocol/Frames.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

using namespace Qt::StringLiterals;

NumericPage::NumericPage(QWidget* parent) : ConfigPage(parent) {
    auto* f = new QFormLayout(this);
    eTituloTablero = named(new QLineEdit, "eTituloTablero");
    f->addRow(u"Titulo del Tablero"_s, eTituloTablero);
    seCamposNum = spin("seCamposNum", 0, 50);
    // With keyboard tracking off, valueChanged fires only when the typed value is confirmed, not
    // on each keystroke, so typing 12 does not first build a single row.
    seCamposNum->setKeyboardTracking(false);
    // The rows follow the count however it changes: an arrow, PageUp (ten), a typed number.
    connect(seCamposNum, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading) camposToRows();
    });
    f->addRow(u"No. de Campos"_s, seCamposNum);
    vleCamposNum = table("vleCamposNum", {u"Nombre del Campo"_s, u"No. de Digitos"_s});
    f->addRow(vleCamposNum);
    // This spin box keeps Qt's default range until Load or camposToRows narrows it to 1..field
    // count.
    seRen = named(new QSpinBox, "seRen");
    // The columns follow the rows however they change: an arrow, a typed or pasted number.
    connect(seRen, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading) seRenStep();
    });
    // The column count is never typed: the box is disabled and only Load, camposToRows and
    // seRenStep set it.
    seCol = spin("seCol", 1, 1);
    seCol->setEnabled(false);
    f->addRow(u"No. de Renglones"_s, seRen);
    f->addRow(u"No. de Columnas"_s, seCol);
    auto* gNom = named(new QGroupBox(u"Nombres a Usar "_s), "rgNombresUsar");
    auto* gn = new QHBoxLayout(gNom);
    rgNombresUsar = named(new QButtonGroup(this), "rgNombresUsar");
    int i = 0;
    for (const QString& t : {u"De campos"_s, u"De renglones y columnas"_s}) {
        auto* rb = new QRadioButton(t);
        // The buttons get ids 0 and 1; id 1, row and column names, is the one that shows the tabs
        // and makes Store save those names.
        rgNombresUsar->addButton(rb, i++);
        gn->addWidget(rb);
    }
    connect(rgNombresUsar, &QButtonGroup::idClicked, this, [this] { rgNombresUsarClick(); });
    f->addRow(gNom);
    pcNomRenCol = named(new QTabWidget, "pcNomRenCol");
    sgNomRen = table("sgNomRen", {QString(), u"Nombre del Renglon"_s});
    sgNomCol = table("sgNomCol", {QString(), u"Nombre de la Columna"_s});
    sgNomRen->setColumnWidth(0, 25);
    sgNomCol->setColumnWidth(0, 25);
    pcNomRenCol->addTab(sgNomRen, u"Nombres de Renglones"_s);
    pcNomRenCol->addTab(sgNomCol, u"Nombres de Columnas"_s);
    f->addRow(pcNomRenCol);
}

void NumericPage::Load(const BoardConfig& c) {
    // m_loading goes back to false when Load returns, so the handlers work again afterwards.
    QScopedValueRollback loading(m_loading, true);
    eTituloTablero->setText(c.TitTab);
    // Under m_loading this does not rebuild the table; the rows are filled from the record below
    // instead.
    seCamposNum->setValue(c.NumCampos);
    const int campos = qBound(0, c.NumCampos, kMaxCampos);
    // Ranges are set before the values, so NumRen and NumCol are clipped only to 1..field count;
    // with 6 fields a NumRen of 10 shows as 6.
    seRen->setRange(1, qMax(1, campos));
    seCol->setRange(1, qMax(1, campos));
    seRen->setValue(c.NumRen);
    seCol->setValue(c.NumCol);
    // A NomUsar with no matching button leaves the previous choice checked.
    if (QAbstractButton* b = rgNombresUsar->button(c.NomUsar)) b->setChecked(true);
    vleCamposNum->setRowCount(campos);
    for (int k = 1; k <= campos; ++k) {
        setCell(vleCamposNum, k - 1, 0, c.CNom[k]);
        setDigitsCell(k - 1, c.CDig[k]);
    }
    rgNombresUsarClick();
    const int ren = qBound(0, c.NumRen, kMaxCampos), col = qBound(0, c.NumCol, kMaxCampos);
    sgNomRen->setRowCount(ren);
    for (int k = 1; k <= ren; ++k) {
        setCell(sgNomRen, k - 1, 0, QString::number(k), false);
        setCell(sgNomRen, k - 1, 1, c.NomRen[k]);
    }
    sgNomCol->setRowCount(col);
    for (int k = 1; k <= col; ++k) {
        setCell(sgNomCol, k - 1, 0, QString::number(k), false);
        setCell(sgNomCol, k - 1, 1, c.NomCol[k]);
    }
}

// Every text is converted here, before the record changes.
void NumericPage::Store(BoardConfig& c) {
    using Frames::ToInt;
    c.TitTab = eTituloTablero->text();
    seCamposNum->interpretText(); // a number typed and not yet confirmed counts too
    // Calling it again is harmless: when the rows already match the count it returns before
    // touching seRen, so the operator's row choice survives.
    camposToRows();
    c.NumCampos = vleCamposNum->rowCount();
    seRen->interpretText(); // rows typed and not yet confirmed count too
    seRenStep();
    c.NumRen = seRen->value();
    c.NumCol = seCol->value();
    // Both widths start from 0 so they reflect only the fields stored now: the most digits of any
    // field and the longest field name.
    c.NumMaxWidth = 0;
    c.NumTitMaxWidth = 0;
    for (int k = 1; k <= qMin(c.NumCampos, qMin(vleCamposNum->rowCount(), kMaxCampos)); ++k) {
        c.CNom[k] = cell(vleCamposNum, k - 1, 0);
        auto* digits = qobject_cast<QComboBox*>(vleCamposNum->cellWidget(k - 1, 1));
        c.CDig[k] = digits ? digits->currentText() : QString();
        // A field has 1 to 12 digits: 0 or less sends nothing, more pads the frame.
        if (const int d = ToInt(c.CDig[k]); d < 1 || d > 12)
            throw QuorvelError(u"Digitos de %1: %2 (de 1 a 12)"_s.arg(c.CNom[k], c.CDig[k]));
        c.NumMaxWidth = qMax(c.NumMaxWidth, ToInt(c.CDig[k]));
        c.NumTitMaxWidth = qMax(c.NumTitMaxWidth, static_cast<int>(c.CNom[k].size()));
    }
    c.NomUsar = rgNombresUsar->checkedId();
    // Row and column names are written only when id 1 is checked; otherwise the record keeps the
    // names it had.
    if (c.NomUsar == 1) {
        for (int k = 1; k <= qMin(c.NumRen, sgNomRen->rowCount()); ++k)
            c.NomRen[k] = cell(sgNomRen, k - 1, 1);
        for (int k = 1; k <= qMin(c.NumCol, sgNomCol->rowCount()); ++k)
            c.NomCol[k] = cell(sgNomCol, k - 1, 1);
    }
}

void NumericPage::seCamposNumStep(bool up) {
    // Steps from the table's row count rather than the spin value, clamped to 0..kMaxCampos;
    // camposToRows is called directly because setValue emits nothing when the value does not
    // change.
    seCamposNum->setValue(qBound(0, vleCamposNum->rowCount() + (up ? 1 : -1), kMaxCampos));
    camposToRows();
}

void NumericPage::camposToRows() {
    const int want = qBound(0, seCamposNum->value(), kMaxCampos);
    int rows = vleCamposNum->rowCount();
    if (rows == want) return;
    // Growing appends rows one at a time; shrinking skips this loop, and setRowCount(want) below
    // drops the extra rows with their names and digits.
    while (rows < want) { // a new field is named after its number and shows 4 digits
        vleCamposNum->setRowCount(rows + 1);
        setCell(vleCamposNum, rows, 0, u"Campo %1"_s.arg(rows + 1));
        setDigitsCell(rows, u"4"_s);
        ++rows;
    }
    vleCamposNum->setRowCount(want);
    // Any change of count resets the rows to the field count, so the columns come to 1: 7 fields
    // give 7 rows and (7 + 7 - 1) / 7 = 1 column. An empty table still gets ranges of 1.
    const int fields = qMax(1, vleCamposNum->rowCount());
    seRen->setRange(1, fields);
    seRen->setValue(fields);
    seCol->setRange(1, fields);
    seCol->setValue(qMax(1, (vleCamposNum->rowCount() + seRen->value() - 1) / seRen->value()));
}

void NumericPage::seRenStep() {
    const int fields = vleCamposNum->rowCount();
    const int ren = qMax(1, seRen->value());
    // Ceiling division: 10 fields in 3 rows gives (10 + 2) / 3 = 4 columns; qMax keeps at least 1
    // when there are no fields.
    seCol->setValue(qMax(1, (fields + ren - 1) / ren));
}

void NumericPage::rgNombresUsarClick() {
    // Only id 1 shows the tabs; with no button checked the id is -1 and they stay hidden.
    pcNomRenCol->setVisible(rgNombresUsar->checkedId() == 1);
}

void NumericPage::setDigitsCell(int row, const QString& digits) {
    // Each digits cell gets a new editable combo listing 1 to 12; setCellWidget hands it to the
    // table in place of any earlier widget in that cell.
    auto* combo = new QComboBox;
    for (int d = 1; d <= 12; ++d)
        combo->addItem(QString::number(d));
    combo->setEditable(true);
    combo->setValidator(new QIntValidator(1, 12, combo)); // what is typed or pasted, as the list
    // Store reads this text back and rejects anything outside 1 to 12.
    combo->setCurrentText(digits);
    vleCamposNum->setCellWidget(row, 1, combo);
}
