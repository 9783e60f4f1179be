#pragma once
#include "gui/dialogs/config/ConfigPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabBar;
class QTimeEdit;

// "Contador": the days without accidents, hours and minutes, the previous record and the text.
// A board with several counters shows one tab per counter; switching tabs keeps what was typed
// for the counter left in the record being edited, which the page is given when it is made.
class DayCounterPage : public ConfigPage {
    Q_OBJECT
public:
    explicit DayCounterPage(BoardConfig& editing, QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override;
    void Store(BoardConfig& c) override;
    void Clear();                             // the tabs go; the next opening makes them again
    int Current() const { return m_current; } // the counter shown, from 1; 0 on a board with one

private:
    void seDiasSinAccidentesChange();
    void chbHrsMinClick();
    void chbProgramaHoraClick();
    void chbTieneRecordAntClick();
    void tcContDSAChange();
    void keepCurrent(BoardConfig& c) const;
    BoardConfig& m_editing;
    int m_current = 0;
    bool m_loading = false;
    QTabBar* tcContDSA;
    QSpinBox *seDiasSinAccidentes, *seRecordAnt;
    QCheckBox *chbHrsMin, *chbTieneRecordAnt, *chbProgramaHora;
    QTimeEdit* tpkHrsMin;
    QLineEdit* edtContTxt;
    QLabel *lRecordAnt, *mContadorCero, *lContReloj;
};
