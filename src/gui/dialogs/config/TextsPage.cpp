/*
 * Edits a text board: the read-only board name, the line width in an editable combo, 0 to 8 lines,
 * 1 to 9 columns, a one-row table of column widths, and a colour for each line. Width cells are
 * cleaned as they change, checked against the line width, and drawn in proportion to it. Two flags
 * tell the operator's entries from the page's own: m_loading during Load and m_fillingColumns
 * while the page writes width cells, and only the operator's entries are warned of. Load fills the
 * text widgets only for a record with elAlfa, and Store converts their texts with Frames::ToInt.
 */
#include "gui/dialogs/config/TextsPage.h"
#include "core/protocol/Frames.h"
#include "gui/app/Prompter.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TextsPage::TextsPage(QWidget* parent) : ConfigPage(parent) {
    auto* f = new QFormLayout(this);
    eNombre = named(new QLineEdit, "eNombre");
    eNombre->setReadOnly(true);
    f->addRow(u"Nombre del Varadex"_s, eNombre);
    cbAnchoLinea = named(new QComboBox, "cbAnchoLinea");
    cbAnchoLinea->setEditable(true);
    // Editable, so other widths can be typed; sizeNumColumns and columnsExceedLine ignore a text
    // that is not a positive number.
    cbAnchoLinea->addItems({u"5"_s, u"13"_s, u"20"_s, u"26"_s, u"33"_s, u"40"_s});
    f->addRow(u"Ancho de Renglones"_s, cbAnchoLinea);
    cbNumLineas = named(new QComboBox, "cbNumLineas");
    // The index equals the number of lines, so cbNumLineasChange uses currentIndex as the count.
    for (int i = 0; i <= 8; ++i)
        cbNumLineas->addItem(QString::number(i));
    f->addRow(u"Numero de Renglones"_s, cbNumLineas);
    cbNumCol = named(new QComboBox, "cbNumCol");
    // Here the index is the number of columns minus one.
    for (int i = 1; i <= 9; ++i)
        cbNumCol->addItem(QString::number(i));
    f->addRow(u"Numero de Columnas"_s, cbNumCol);
    auto* gAncho = new QGroupBox(u"Ancho de las Columnas"_s);
    auto* ga = new QVBoxLayout(gAncho);
    // One row and three columns to start; Load and cbNumColChange resize it.
    sgNumCol = named(new QTableWidget(1, 3), "sgNumCol");
    sgNumCol->horizontalHeader()->hide();
    sgNumCol->verticalHeader()->hide();
    sgNumCol->setFixedHeight(30);
    for (int k = 0; k < 3; ++k)
        setCell(sgNumCol, 0, k, u"1"_s);
    ga->addWidget(sgNumCol);
    f->addRow(gAncho);
    connect(sgNumCol, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // At most three digits; a width of 0 becomes 1.
        QString t = item->text();
        t.remove(QRegularExpression(u"[^0-9]"_s));
        t = t.left(3);
        // Examples: "0" becomes "1", "12ab" becomes "12", "4567" becomes "456"; an emptied cell
        // stays empty.
        if (t.toInt() == 0 && !t.isEmpty()) t = u"1"_s;
        if (t != item->text()) {
            item->setText(t);
            // setText above fires itemChanged again with the cleaned text, and that second call
            // does the check and the sizing.
            return;
        }
        // An entry of the operator's that makes the columns wider than the line is warned
        // of, and that column goes back to 1, as the message says.
        if (!m_loading && !m_fillingColumns && columnsExceedLine()) {
            Prompter::Warn(this, u"El ancho de las columnas excede el ancho de la linea. Se cambio a 1."_s);
            // With the flag set, the itemChanged from writing "1" skips the check, so the warning
            // cannot repeat even if the sum still exceeds the line.
            const QScopedValueRollback filling(m_fillingColumns, true);
            item->setText(u"1"_s);
            sizeNumColumns();
            return;
        }
        sizeNumColumns(); // the entry changes its column's share of the line
    });

    auto* gColor = new QGroupBox(u"Color de Lineas"_s);
    auto* gc = new QGridLayout(gColor);
    for (int k = 0; k < 8; ++k) {
        lLinea[k] = named(new QLabel(u"Linea %1"_s.arg(k + 1)), "l");
        lLinea[k]->setObjectName(u"l%1"_s.arg(k + 1));
        ccb[k] = new QComboBox;
        ccb[k]->setObjectName(u"ccb%1"_s.arg(k + 1));
        ccb[k]->addItems({u"Rojo"_s, u"Naranja"_s, u"Verde"_s});
        ccb[k]->setCurrentIndex(0);
        gc->addWidget(lLinea[k], k, 0);
        gc->addWidget(ccb[k], k, 1);
    }
    f->addRow(gColor);
    connect(cbNumLineas, &QComboBox::currentIndexChanged, this, [this] { cbNumLineasChange(); });
    connect(cbNumCol, &QComboBox::currentIndexChanged, this, [this] { cbNumColChange(); });
}

// The board's name is shown whatever the board; the rest is a text board's.
void TextsPage::Load(const BoardConfig& c) {
    eNombre->setText(c.Nombre);
    // Other boards get only the name; the text widgets keep what they showed.
    if (!c.has(elAlfa)) return;
    QScopedValueRollback loading(m_loading, true);
    cbAnchoLinea->setCurrentText(QString::number(c.AnchoLinea));
    cbNumLineas->setCurrentIndex(qBound(0, c.NumLineas, 8));
    // Out-of-range counts are clamped: 0 columns shows 1 and 12 shows 9.
    cbNumCol->setCurrentIndex(qBound(1, c.NumColumnas, 9) - 1);
    // cbNumColChange, fired by the index change above, may already have filled empty cells with 1;
    // the record's widths overwrite them here.
    sgNumCol->setColumnCount(qBound(1, c.NumColumnas, 9));
    for (int k = 1; k <= sgNumCol->columnCount(); ++k)
        setCell(sgNumCol, 0, k - 1, QString::number(c.AnchoCol[k]));
    // Called directly because setCurrentIndex emits nothing when the index is unchanged.
    cbNumLineasChange();
    for (int k = 1; k <= qBound(0, c.NumLineas, 8); ++k)
        ccb[k - 1]->setCurrentIndex(c.Color[k]);
}

// Every text is converted here, before the record changes.
void TextsPage::Store(BoardConfig& c) {
    using Frames::ToInt;
    // The line width is the editable combo's text, so a width typed outside the list is stored as
    // typed.
    c.AnchoLinea = ToInt(cbAnchoLinea->currentText());
    c.NumLineas = ToInt(cbNumLineas->currentText());
    c.NumColumnas = ToInt(cbNumCol->currentText());
    // Only as many width cells as columns chosen are read, capped at kMaxColumnas.
    for (int k = 1; k <= qMin(c.NumColumnas, kMaxColumnas); ++k)
        c.AnchoCol[k] = ToInt(cell(sgNumCol, 0, k - 1));
    // Only the lines in use get their colour written; the rest of Color keeps its values.
    for (int k = 1; k <= qMin(c.NumLineas, kMaxLineas); ++k)
        c.Color[k] = ccb[k - 1]->currentIndex();
}

void TextsPage::cbNumLineasChange() {
    // The index is the line count, so 0 hides all eight rows of colour.
    const int n = cbNumLineas->currentIndex();
    for (int k = 0; k < 8; ++k) {
        lLinea[k]->setVisible(k < n);
        ccb[k]->setVisible(k < n);
    }
}

void TextsPage::cbNumColChange() {
    const int n = cbNumCol->currentIndex() + 1;
    // Shrinking drops the rightmost width cells; growing adds empty ones, which get 1 below.
    sgNumCol->setColumnCount(n);
    const QScopedValueRollback filling(m_fillingColumns, true); // the dialog's own cells, no entry
    for (int k = 0; k < n; ++k)
        if (cell(sgNumCol, 0, k).isEmpty()) setCell(sgNumCol, 0, k, u"1"_s);
    sizeNumColumns();
}

// Columns in proportion to their share of the line.
void TextsPage::sizeNumColumns() {
    bool ok = false;
    const int line = cbAnchoLinea->currentText().toInt(&ok);
    // For example, a line of 20 and a viewport 400 pixels wide make a width of 5 into 5 * 400 / 20
    // = 100 pixels; a line width that is not a positive number leaves the sizes as they are.
    for (int k = 0; k < sgNumCol->columnCount() && ok && line > 0; ++k)
        sgNumCol->setColumnWidth(k, cell(sgNumCol, 0, k).toInt() * sgNumCol->viewport()->width() / line);
}

bool TextsPage::columnsExceedLine() const {
    bool ok = false;
    const int line = cbAnchoLinea->currentText().toInt(&ok);
    // Without a usable line width there is nothing to exceed.
    if (!ok || line <= 0) return false;
    int sum = 0;
    for (int k = 0; k < sgNumCol->columnCount(); ++k)
        sum += cell(sgNumCol, 0, k).toInt();
    return sum > line;
}
