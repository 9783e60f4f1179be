#pragma once
#include "gui/dialogs/config/ConfigPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// "Reloj": the clock's mode, how long it shows the time, the date and the temperature, and when
// the program sets it right by itself.
class ClockSettingsPage : public ConfigPage {
    Q_OBJECT
public:
    explicit ClockSettingsPage(QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override;
    void Store(BoardConfig& c) override;

private:
    void cbRelojAutoSyncClick(); // also the radio rule
    QButtonGroup* rgModoReloj;
    QSpinBox *seHora, *seFecha, *seTemp, *seAjstTemp, *seDiaDelMes;
    QCheckBox* cbRelojAutoSync;
    QRadioButton *rbCadaMes, *rbCadaSemana;
    QComboBox* cbDiasSemana;
    QLabel *lDeCadaMes, *lDeCadaSemana;
};
