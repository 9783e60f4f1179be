#pragma once
#include "gui/dialogs/config/ConfigPage.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTableWidget;
class QTimeEdit;
class QToolButton;

// "Meta-Actual": the goal and actual fields, how the goal is shown (fixed, dynamic, manual; per
// shift or per hour), the indicator limits, the goal list and the shift cycles. A board with
// several goal sets shows one tab per set; the set left keeps what was typed for it in the record
// being edited, which the page is given when it is made.
class GoalActualPage : public ConfigPage {
    Q_OBJECT
public:
    explicit GoalActualPage(BoardConfig& editing, QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override;
    void Store(BoardConfig& c) override; // throws QuorvelError for a goal or cycle that does not convert
    void Clear();                        // the tabs and lists go; the next opening makes them again
    bool CheckCycles(); // the close checks of the cycle list, each said; false when one failed

private:
    void tcMetaActualChange();
    void rgMetaShowClick();
    void rgMetaModeClick();
    void MuestraCiclos();
    void GuardaCiclos(BoardConfig& c); // throws QuorvelError for a goal that does not convert
    bool GuardaMetaSet();              // false (said) when a goal or a cycle does not convert
    void btnCicloNvoClick();
    void btnCicloModifClick();
    void btnCicloActualizarClick();
    void btnCicloElimClick();
    void sbtnCicloSubeClick();
    void sbtnCicloBajaClick();
    void vleMACiclosSelectCell();
    void addFieldRows(const BoardConfig& c);
    void storeFieldRows(BoardConfig& c);
    void setGoalList(bool hourly);
    void setCycleEditing(bool on);

    BoardConfig& m_editing;
    int m_set = 0; // the goal set shown on a board with several, from 1; 0 while none
    bool m_loading = false;
    QTabBar* tcMetaActual;
    QTableWidget *vleMACampos, *vleMetas, *vleMACiclos;
    QButtonGroup *rgMetaShow, *rgMetaMode;
    QGroupBox *gbMetaMode, *gbIndicador, *gbIncActual, *gbMACiclo;
    QSpinBox *seAmbar, *seVerde, *seIncAct;
    QCheckBox* cbxActualPorSenal;
    QWidget* Panel3;
    QPushButton *btnCicloNvo, *btnCicloModif, *btnCicloElim, *btnCicloActualizar;
    QToolButton *sbtnCicloSube, *sbtnCicloBaja;
    QTimeEdit *tmedtCicloInicio, *tmedtCicloFin;
    QCheckBox *chbxIniciaTurno, *chbxFinTurno;
};
