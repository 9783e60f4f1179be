#pragma once
#include "core/config/BoardConfig.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QToolButton;
class QTreeWidget;
class AlarmsPage;
class ClockTextPage;
class RegionsPage;
class TextsPage;
class ChronometerPage;
class CommunicationPage;
class ClockSettingsPage;
class DayCounterPage;
class DiggerPage;
class DisplayPage;
class FilesPage;
class GoalActualPage;
class GoalFilePage;
class NumericLimitsPage;
class NumericPage;
class NumericLimitsDialog;

// The configuration of one board, on Record: the copy of the board's record it is given and
// hands back, so what it stores belongs to the board it was opened for. There is no cancel:
// closing runs the checks and, when they pass, stores every page. Texts are converted before the
// first member changes, so a failed conversion leaves the record as it was and the dialog open.
class BoardConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit BoardConfigDialog(QWidget* parent = nullptr);

    BoardConfig Record; // the record being edited

    void FormShow(); // the load step
    bool TryStore(); // the checks and the store step; false when the dialog must stay open

    // Shown tab captions, in order.
    QStringList ShownPages() const;

    std::function<bool(NumericLimitsDialog&)> ShowLimites;
    // Asks the operator for a values file (save: a file to be written); tests answer instead.
    std::function<QString(const QString& current, bool save)> ChooseFile;
    // The device path of COM1..COM20 on this computer (the general settings), for the port list.
    QStringList SerialDevices;

    bool Cancelled = false; // "Cancelar" ended the last showing: nothing is to be stored

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    QTabWidget* pcConfiguracion;
    // The pages, each loading from a record and storing into one.
    CommunicationPage* tsComunicacion;
    ClockSettingsPage* tsReloj;
    AlarmsPage* tsAlarmas;
    RegionsPage* tsRljMultiReg;
    ClockTextPage* tsRelojAlfa;
    FilesPage* tsArchivos;
    TextsPage* tsAlfanum;
    NumericPage* tsNumEnteros;
    NumericLimitsPage* tsLimitesNum;
    DisplayPage* tsDisplay;
    GoalActualPage* tsMetAct;
    GoalFilePage* tsMetActAuto;
    DiggerPage* tsDigger;
    DayCounterPage* tsContador;
    ChronometerPage* tsTimer;
    QPushButton* bAceptar;
    QPushButton* bCancelar;
    void clearLists();              // after a store: the next opening rebuilds them
    void storeInto(BoardConfig& c); // throws QuorvelError for a text that does not convert
};

// Texts of the limit kinds in the limits list.
QString LimitKindText(int kind);
// Four decimal numbers 0..255 joined by dots, without leading zeros.
bool IsDottedIPv4(const QString& text);
