#pragma once
#include "core/config/BoardConfig.h"

#include <QJsonObject>

// The record as one JSON object whose keys are the member names: indexed members as arrays
// from index 1 (Meta from hour 0), record types as objects, date-times "yyyy-MM-ddTHH:mm:ss",
// times "HH:mm:ss" (1.0 as "24:00:00").
QJsonObject BoardConfigToJson(const BoardConfig& c);
