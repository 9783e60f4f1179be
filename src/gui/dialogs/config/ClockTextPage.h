#pragma once
#include "gui/dialogs/config/ConfigPage.h"

class QButtonGroup;

// "Reloj Alfa": the date and time formats of a clock with a text part. The board's record has
// no keys for them, so the page neither loads nor stores them.
class ClockTextPage : public ConfigPage {
    Q_OBJECT
public:
    explicit ClockTextPage(QWidget* parent = nullptr);
    void Load(const BoardConfig&) override {}
    void Store(BoardConfig&) override {}

private:
    QButtonGroup *rgFormatoFecha, *rgFormatoHora;
};
