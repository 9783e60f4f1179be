#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// Date-times are days since 1899-12-30 with the time of day as the fraction, as the board files
// and the record hold them. Files use one fixed text form so a file reads the same everywhere:
// dates dd/MM/yyyy, times HH:mm:ss, floats with "." as decimal point. Readers also accept ISO.
using DateTimeValue = double;

namespace DateTimeText {

DateTimeValue fromQDateTime(const QDateTime& dt);
DateTimeValue fromDate(const QDate& d);
DateTimeValue fromTime(const QTime& t);
QDateTime toQDateTime(DateTimeValue v);
QDate datePart(DateTimeValue v);
// Time of day of v, to the millisecond; 1.0 and other whole values give 00:00:00.
QTime timePart(DateTimeValue v);
double timeFraction(DateTimeValue v);

// "HH:mm:ss"; a value of exactly 1.0 (the end of a day, as cycle ends use it) is "24:00:00".
QString formatTime(DateTimeValue v);
QString formatDate(DateTimeValue v);
// The date, then a blank and the time unless the time of day is exactly midnight.
QString formatDateTime(DateTimeValue v);
QString formatFloat(double v);

std::optional<DateTimeValue> parseTime(const QString& text);
std::optional<DateTimeValue> parseDate(const QString& text);
std::optional<DateTimeValue> parseDateTime(const QString& text);
std::optional<double> parseFloat(const QString& text);

} // namespace DateTimeText
