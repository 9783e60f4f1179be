#pragma once
#include "gui/dialogs/config/ConfigPage.h"

class QButtonGroup;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;

// "Numericos": the board's title, its numeric fields (name and digits), how they are laid out in
// rows and columns, and the names of the rows and columns when those are used instead.
class NumericPage : public ConfigPage {
    Q_OBJECT
public:
    explicit NumericPage(QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override;
    // A numeric board's; throws QuorvelError for digits that do not convert or are out of 1..12.
    // The fields' first address is on the "Comunicacion" page, which the dialog keeps.
    void Store(BoardConfig& c) override;
    void seCamposNumStep(bool up); // one field more or fewer
    void seRenStep();              // the columns follow the rows

private:
    void camposToRows();
    void rgNombresUsarClick();
    void setDigitsCell(int row, const QString& digits);
    bool m_loading = false;
    QLineEdit* eTituloTablero;
    QSpinBox *seCamposNum, *seRen, *seCol;
    QTableWidget* vleCamposNum;
    QButtonGroup* rgNombresUsar;
    QTabWidget* pcNomRenCol;
    QTableWidget *sgNomRen, *sgNomCol;
};
