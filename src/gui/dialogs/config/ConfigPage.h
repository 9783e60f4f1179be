#pragma once
#include "core/config/BoardConfig.h"

#include <QWidget>

// One page of the board configuration: made once with its controls and their rules, filled from
// the record of the board being configured, and stored into the record the dialog hands back.
// A page stores only what it shows; the dialog decides which pages a board has.
class ConfigPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void Load(const BoardConfig& c) = 0;
    virtual void Store(BoardConfig& c) = 0;
};
