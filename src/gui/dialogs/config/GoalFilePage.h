#pragma once
#include "gui/dialogs/config/ConfigPage.h"

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

// "Meta-Actual Archivo": reading the goal and actual values from a file on a timer and sending them.
class GoalFilePage : public ConfigPage {
    Q_OBJECT
public:
    // chooseFile asks the operator for the file to read (the dialog's, which tests answer).
    explicit GoalFilePage(std::function<QString(const QString& current)> chooseFile,
                          QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override;
    void Store(BoardConfig& c) override;

private:
    void cbMAAutoReadClick();
    QCheckBox* cbMAAutoRead;
    QLineEdit* fneMAFile;
    QSpinBox* seMAMinutos;
    QRadioButton *rbMAMin, *rbMASeg;
    QTimeEdit* dtpMAHora;
    QDateEdit* dtpMAFecha;
    QLabel *lMAFile, *lMALeerCada, *lMAAPartir;
};
