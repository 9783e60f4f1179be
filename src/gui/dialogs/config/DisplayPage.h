#pragma once
#include "gui/dialogs/config/ConfigPage.h"

class QButtonGroup;
class QGroupBox;
class QTableWidget;

// "Display": whether the board's values appear or blink; on a numeric board with limits, one
// mode per field.
class DisplayPage : public ConfigPage {
    Q_OBJECT
public:
    explicit DisplayPage(QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override;
    void Store(BoardConfig& c) override;

private:
    void setModoCell(int row, const QString& mode);
    QButtonGroup* rgModoDisp;
    QGroupBox *gbRgModoDisp, *gbxModoDisplayNumLim;
    QTableWidget* vleNumModoDisp;
};
