#pragma once
#include <QDialog>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

// The colour limits of one numeric field. The caller sets the properties, shows the dialog and
// takes them back; it closes only through a valid "Aceptar".
class NumericLimitsDialog : public QDialog {
    Q_OBJECT
public:
    explicit NumericLimitsDialog(QWidget* parent = nullptr);

    QString campo;
    int digitos = 0;
    int tipolimite = 0;
    double limSupRjo = 0, limSupAmb = 0, limInfAmb = 0, limInfRjo = 0;
    double maxval = 0;
    int decimales = 0;

    void FormShow();
    void icbxTipoChange();
    void seMaxValTopClick();
    void seMaxValBottomClick();
    void btnAceptarClick();
    // Shows a warning; tests answer instead.

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    QLabel *lCampo, *lDigitos;
    QDoubleSpinBox* seMaxVal;
    QComboBox* icbxTipo;
    QDoubleSpinBox *seSupARojo, *seSupAAmbar, *seInfAAmbar, *seInfARojo;
    QLabel *lSupARojo, *lSupAAmbar, *lInfAAmbar, *lInfARojo;
    QPushButton* btnAceptar;
    double m_step = 1;
    bool m_accepted = false;
};
