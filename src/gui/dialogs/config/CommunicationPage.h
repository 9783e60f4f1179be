#pragma once
#include "gui/dialogs/config/ConfigPage.h"

#include <QStringList>
#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;

// "Comunicacion": how the board is reached (serial port and speed, or TCP/IP address, port and
// time-out) and the first address of each kind of element it has, with the addresses of the
// numeric fields, the counter, the clock and the regions that follow from them. A new first
// address goes into the record being edited at once (the page is given it), and the lists follow.
class CommunicationPage : public ConfigPage {
    Q_OBJECT
public:
    // serialDevices: the device path of COM1..COM20 on this computer (the general settings).
    CommunicationPage(BoardConfig& editing, std::function<QStringList()> serialDevices,
                      QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override;
    void Store(BoardConfig& c) override;
    void Clear(); // the region list goes; the next opening makes it again

private:
    void rgTipoClick();
    void seNumIniAdrChange();
    void BuildAddressList();
    void seRljIniAdrChange();
    void BuildRegionAddressList();
    BoardConfig& m_editing;
    std::function<QStringList()> m_serialDevices;
    bool m_loading = false;
    QButtonGroup* rgTipo;
    QGroupBox *gbSerial, *gbTCP;
    QComboBox *cbPuerto, *cbBPS, *cbGpo;
    QLineEdit *ipA, *mePuerto, *meTimeout;
    QTabWidget* PageControl1;
    QSpinBox *seAlfaIniAdr, *seNumIniAdr, *seRljIniAdr, *seTextoAddr;
    QTableWidget *vleNumAdr, *vleRljAdr;
};
