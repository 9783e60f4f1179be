#pragma once
#include "core/config/BoardConfig.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;

// The quick editor of a day counter, on the single-counter members of Record, the copy of the
// board's record it is given and hands back. It keeps two views of one fact: the count since
// the last accident (days, hours and minutes), which is stored, and the moment of the last
// accident, which is not. Changing one moves the other. Closing stores (the close box, Escape, "Cerrar");
// "Cancelar" leaves the board as it was.
class CounterDialog : public QDialog {
    Q_OBJECT
public:
    explicit CounterDialog(QWidget* parent = nullptr);

    BoardConfig Record; // the record being edited

    void FormShow();
    void FormClose(); // the store
    void chbHrsMinClick();
    void chbTieneRecordAntClick();
    void chbProgramaHoraClick();
    void seDiasSinAccidentesChange();
    void seContSecChange();
    void tpkHrsMinChange();
    void dpkFechaUltimoChange();
    void dpkFechaUltimoCloseUp();

    // "Cancelar": the one way out that stores nothing; the board and its file stay as they were.
    bool Cancelled = false;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void lastFromCount();

private:
    QDateEdit* dpkFechaUltimo;
    QTimeEdit *tpkHoraUltimo, *tpkHrsMin;
    QSpinBox *seDiasSinAccidentes, *seRecordAnt, *seCont1, *seCont2;
    QCheckBox *chbHrsMin, *chbTieneRecordAnt, *chbProgramaHora;
    QLabel *lblAdvertencia, *lRecordAnt, *lRecordDias, *mAdvertencia, *mAdvContSec, *lReloj;
    QLineEdit *edtDsplyTxt, *edtCont1Txt, *edtCont2Txt;
    QTabWidget* pcContSec;
    QWidget *tsContSec1, *tsContSec2;
    QPushButton* btnCerrar;
    QPushButton* btnCancelar;
    bool m_rulesOff = false; // while the date-to-count rule writes the count
};
