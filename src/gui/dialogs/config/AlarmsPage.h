#pragma once
#include "gui/dialogs/config/ConfigPage.h"

class AlarmTone;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;
class QToolButton;

// "Reloj-Alarmas": the clock's alarms, one row each, edited below the list, with the tone of
// each tried on the computer, and the board's alarm output. On a board of the newer style the
// list edits the alarms of the record being edited (the page is given it) as it goes; in the
// older style the rows hold the edits until the store.
class AlarmsPage : public ConfigPage {
    Q_OBJECT
public:
    explicit AlarmsPage(BoardConfig& editing, QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override; // every board: editing ends, no tone plays
    void Store(BoardConfig& c) override;      // a board without alarms keeps its record
    void Clear();                             // the list goes; the next opening fills it again
    void StopTone();                          // "Stop": the tone under test ends
    QString AlarmDaysText() const;            // the ticked days of the editor, "Lu,Ma"

signals:
    // An alarm is being edited: the dialog may not close meanwhile.
    void EditingChanged(bool editing);

private:
    void SetAlarmDays(uint8_t dias);
    void setAlarmEditing(bool on);
    void tbAlrmNvaClick();
    void tbAlrmModifClick();
    void btnAlrmActualizaClick();
    void tbAlrmBorraClick();
    void sbPlayAlrmClick();
    BoardConfig& m_editing;
    QList<int> m_alarmEntry; // the alarm entry each row of the list stands for
    QTableWidget* vleAlarmas;
    QToolButton *tbAlrmNva, *tbAlrmModif, *tbAlrmBorra;
    QGroupBox* gbAlarmas;
    QLineEdit* edtAlrmNombre;
    QTimeEdit* tmedtAlrmHora;
    QToolButton* cbAlrmDias; // a check list of the days
    QSpinBox *seAlrmSeg, *seAlrmMode;
    QToolButton *sbPlayAlrm, *sbStopAlrm;
    QPushButton* btnAlrmActualiza;
    QButtonGroup* rgTipoOutput;
    AlarmTone* Tone;
};
