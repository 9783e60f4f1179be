#pragma once
#include "gui/dialogs/config/ConfigPage.h"

#include <functional>

class NumericLimitsDialog;
class QPushButton;
class QTreeWidget;

// "Limites Numericos": each numeric field's limit kind and limits, edited one field at a time in
// the limits dialog, whose results go into the record being edited at once (the page is given it).
class NumericLimitsPage : public ConfigPage {
    Q_OBJECT
public:
    // showLimits shows the limits dialog and says whether it was accepted (tests answer it).
    NumericLimitsPage(BoardConfig& editing, std::function<bool(NumericLimitsDialog&)> showLimits,
                      QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override;
    void Store(BoardConfig&) override {} // the limits went into the record as they were edited

private:
    void bbEditarLimiteClick();
    void refreshLimitRow(int k);
    BoardConfig& m_editing;
    std::function<bool(NumericLimitsDialog&)> m_showLimits;
    NumericLimitsDialog* fConfigLimitesNum;
    QTreeWidget* lvLimitesNum;
    QPushButton* bbEditarLimite;
};
