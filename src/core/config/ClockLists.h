#pragma once
// Texts of the clock pages: alarm day sets and rows, and the time-zone pick list.
#include "core/config/BoardConfig.h"

#include <QDateTime>
#include <QStringList>

// The day set as "Lu,Ma,Mi,Ju,Vi": the abbreviations of the set bits, Monday first. Empty set, empty text.
QString DiasATexto(uint8_t dias);
// The bit of every abbreviation that occurs anywhere in the text.
uint8_t TextoADias(const QString& text);

// The value of an alarm's row: "hh:mm" and the days; with per-alarm durations and tones (new style)
// also " D=<duration> T=<tone>".
QString AlarmaATexto(const Alarm& a, bool newStyle);

// Zone display names in the form "(UTC+hh:mm) Places" ordered for the pick list: the names with a
// "+" as fifth character, largest offset first, then those with a "-", smallest offset first. Names
// without a sign there (the zone without offset) are left out.
QStringList OrdenaZonasHorarias(const QStringList& names);
// The system's time zones in that form and order, with their offsets as they stand at `at`
// (the standard offset, without daylight saving time).
QStringList ListaZonasHorarias(const QDateTime& at = QDateTime::currentDateTimeUtc());
