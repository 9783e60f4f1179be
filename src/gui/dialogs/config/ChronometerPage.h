#pragma once
#include "gui/dialogs/config/ConfigPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QTimeEdit;

// "Timer": the chronometer counts up or down, in one colour or changing colour at set times.
class ChronometerPage : public ConfigPage {
    Q_OBJECT
public:
    explicit ChronometerPage(QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override;
    void Store(BoardConfig& c) override;
    // false when the colours change and their times are not in the order of the count.
    bool TimesConsistent() const;

private:
    void chkbxColoresClick();
    void rgProgreRegreClick();
    QButtonGroup* rgProgreRegre;
    QCheckBox *chkbxColores, *chkbxGoNeg;
    QGroupBox *gbxColores, *gbxTiempo;
    QTimeEdit *dtpVde, *dtpAma, *dtpRjo, *dtpTiempo;
    QComboBox* ccbx_color;
};
