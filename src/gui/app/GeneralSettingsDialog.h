#pragma once
#include "core/config/BoardFile.h"
#include "core/config/GeneralSettings.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class CredentialStore;
class QListWidget;
class QSpinBox;
class QTabWidget;

// The general settings: clock display, the goal/actual option and the boards to open at start.
// There is no cancel: closing, however it happens, stores every value.
class GeneralSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // clocks holds the program's clock display values (ModoReloj, Tiempohora, Tiempofecha) and
    // SincRel: what boards without a clock of their own take.
    GeneralSettingsDialog(GeneralSettings& general, BoardConfig& clocks, QWidget* parent = nullptr);

    QString ProgramDir;
    // Asks the operator for a board file to open at start (empty: none); tests answer instead.
    std::function<QString()> ChooseBoard;
    // "Agregar tablero...": the chosen board is copied into the program directory (asked before
    // one of the same name is replaced) and ticked in the list.
    void AddStartBoard();
    bool GoalBoardActive = false; // the "MetaActual" page is shown for a goal/actual board
    void FormShow();
    void FormClose();

    // Mail: servers and accounts; the passwords go to the credential store only.
    CredentialStore* Secrets = nullptr;
    // Serial ports: COM1..COM20 (column 0) and the device path of each (column 1, an editable
    // list of the ports this computer has).
    class QLabel* lPuertosEquipo;
    class QTableWidget* sgPuertos;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    QTabWidget* pages;
    QWidget *tsReloj, *tsMetaActual, *tsAuto;
    QButtonGroup* rgModoReloj;
    QSpinBox *seHora, *seFecha;
    QCheckBox *cbRelojesAutoSync, *chkbxSincReloj, *cbAuto;
    QListWidget* clbAbrir;
    QSpinBox* seRevisa;
    QWidget* tsCorreo;
    QLineEdit *edSmtp, *edSmtpCuenta, *edSmtpClave, *edBuzon, *edPop3, *edPop3Clave;
    QSpinBox *seSmtpPuerto, *sePop3Puerto;
    QWidget* tsPuertos;
    GeneralSettings& m_general;
    BoardConfig& m_clocks;
    bool m_shownBefore = false;
};
