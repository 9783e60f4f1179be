#pragma once
#include "gui/dialogs/config/ConfigPage.h"

#include <functional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

// "Archivos": the file the numeric values are read from, and reading it on a timer. A board
// without numeric fields shows the page without letting it be edited.
class FilesPage : public ConfigPage {
    Q_OBJECT
public:
    // chooseFile asks the operator for the file to read (the dialog's, which tests answer).
    explicit FilesPage(std::function<QString(const QString& current)> chooseFile, QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override;
    void Store(BoardConfig& c) override;

private:
    void cbNumAutoReadClick();
    QGroupBox* gbArchivosNum;
    QLineEdit* fneNumFile;
    QCheckBox* cbNumAutoRead;
    QSpinBox* seNumMinutos;
    QRadioButton *rbNumMin, *rbNumSeg;
    QTimeEdit* dtpHoraInicio;
    QDateEdit* dtpFechaInicio;
    QLabel *lLeerCada, *lAPartirDe;
};
