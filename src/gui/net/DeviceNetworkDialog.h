#pragma once
#include "core/net/NetExchanges.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

// The IP and WLAN settings of one device: only the page of the task at hand is enabled. On
// "Aceptar" the results go into the working values it was given.
class DeviceNetworkDialog : public QDialog {
    Q_OBJECT
public:
    DeviceNetworkDialog(QByteArray& ipEquipo, WlanFields& wlan, QWidget* parent = nullptr);

    bool ModoIP = false;
    bool ModoWLAN = false;

    void FormShow(); // loads the controls from the working values
    void cbSeguridadChange();
    void rgTipoRedClick();
    void SetCbEncripcionItemIndex();
    void bAceptarClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTabWidget* PageControl1;
    QWidget *tsip, *tswlan;
    QLineEdit *IPAddActual, *IPAdd1, *IPAdd2;
    QRadioButton *rbIPdhcp, *rbIPfija;
    QRadioButton *rbInfraestructura, *rbAutoRed; // rgTipoRed
    QLineEdit *edSSID, *edKey;
    QCheckBox* chbxMuestraPss;
    QComboBox *cbSeguridad, *cbEncripcion, *cbAutenticacion;
    QLabel *lbSSID, *lbEncripcion, *lbSeguridad;
    QPushButton *bAceptar, *bCancelar;
    QByteArray& m_ip;
    WlanFields& m_wlan;
};
