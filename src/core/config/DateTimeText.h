#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// Date-times are days since 1899-12-30 with the time of day as the fraction, as the board files
// and the record hold them. Files use one fixed text form so a file reads the same everywhere:
// dates dd/MM/yyyy, times HH:mm:ss, floats with "." as decimal point. Readers also accept ISO.
using TDateTime = double;

namespace DateTimeText {

TDateTime fromQDateTime(const QDateTime& dt);
TDateTime fromDate(const QDate& d);
TDateTime fromTime(const QTime& t);
QDateTime toQDateTime(TDateTime v);
QDate datePart(TDateTime v);
// Time of day of v, to the millisecond; 1.0 and other whole values give 00:00:00.
QTime timePart(TDateTime v);
double timeFraction(TDateTime v);

// "HH:mm:ss"; a value of exactly 1.0 (the end of a day, as cycle ends use it) is "24:00:00".
QString formatTime(TDateTime v);
QString formatDate(TDateTime v);
// The date, then a blank and the time unless the time of day is exactly midnight.
QString formatDateTime(TDateTime v);
QString formatFloat(double v);

std::optional<TDateTime> parseTime(const QString& text);
std::optional<TDateTime> parseDate(const QString& text);
std::optional<TDateTime> parseDateTime(const QString& text);
std::optional<double> parseFloat(const QString& text);

} // namespace DateTimeText
