#pragma once
#include "gui/dialogs/config/ConfigPage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

// "Alfanumericos": the board's name, the width and number of its text lines, its columns and
// their widths (drawn in proportion to the line), and the colour of each line. The lines'
// first address is on the "Comunicacion" page, which the dialog keeps.
class TextsPage : public ConfigPage {
    Q_OBJECT
public:
    explicit TextsPage(QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override; // the name on every board, the rest on a text board
    void
    Store(BoardConfig& c) override; // a text board's; throws QuorvelError for a width that does not convert
    void cbNumColChange();          // the width cells follow the number of columns

private:
    void cbNumLineasChange();
    void sizeNumColumns();
    bool columnsExceedLine() const;
    bool m_loading = false;
    bool m_fillingColumns = false; // the page sets the width cells itself: no entry of the operator's
    QLineEdit* eNombre;
    QComboBox *cbAnchoLinea, *cbNumLineas, *cbNumCol;
    QTableWidget* sgNumCol;
    QLabel* lLinea[8];
    QComboBox* ccb[8];
};
