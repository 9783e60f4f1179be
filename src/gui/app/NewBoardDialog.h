#pragma once
#include "core/config/BoardConfig.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Names a new board and chooses its elements; on "Aceptar" the element sets go into Record, the
// new board's record, which the caller hands in and takes back. Created once and reused: the
// controls keep their last state.
class NewBoardDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewBoardDialog(QWidget* parent = nullptr);

    BoardConfig Record; // the new board's record

    void FormShow();
    void EnablingRules();
    void bAceptarNvoClick();
    void bCancelarNvoClick();
    bool FormClose(); // false: the dialog stays open

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QCheckBox *chbAlfa, *chbNum, *chbCont, *chbReloj, *chbCro, *chbTMetAct, *chbTDigger, *chbTCen,
        *chbSemaforo, *chbLedDisplay;
    QLineEdit* eNombre;
    QSpinBox *seAlfaAncho, *seRelojMultiCant;
    QButtonGroup *rgLimitesNum, *rbgAlfanumerico, *rgRows, *rgCols, *rgColor;
    QRadioButton *rbRelojAlarmas, *rbRelojMultiReg;
    QPushButton *bAceptarNvo, *bCancelarNvo;
    bool m_accepting = false;
};
