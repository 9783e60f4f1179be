#pragma once
#include "gui/dialogs/config/ConfigPage.h"

#include <functional>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

// "Digger": asking the board for its data on a timer, and the file the answers go to.
class DiggerPage : public ConfigPage {
    Q_OBJECT
public:
    // chooseFile asks the operator for the file to write (the dialog's, which tests answer).
    explicit DiggerPage(std::function<QString(const QString& current)> chooseFile, QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override;
    void Store(BoardConfig& c) override;

private:
    void cbDiggAutoClick();
    QCheckBox *cbDiggAuto, *cbDiggEstampa;
    QLineEdit* fneDiggFile;
    QSpinBox* seDiggMinutos;
    QRadioButton *rbDiggMin, *rbDiggSeg, *rbDiggSobrescribe, *rbDiggAgrega;
    QTimeEdit* dtpDiggHInicio;
    QDateTimeEdit* dtpDiggFInicio;
    QLabel *lDiggFile, *lDiggCada, *lDiggAPartir;
};
