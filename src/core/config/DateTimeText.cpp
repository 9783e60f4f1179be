/*
 * Converts between the day-count doubles and Qt dates and times, and writes and reads their fixed
 * text forms. split is the one path from a value to a date and a time, so datePart, timePart,
 * timeFraction and the formatters all round alike. A negative value counts days backwards but
 * keeps its time as a positive fraction. For that reason fromQDateTime and parseDateTime subtract
 * the time when the day count is negative.
 */
#include "core/config/DateTimeText.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {
// This is subtracted from Qt's Julian day, so 1900-01-01 becomes 2.
constexpr qint64 kEpochJulianDay = 2415019; // 1899-12-30
constexpr qint64 kMsPerDay = 86400000;

QString two(int v) {
    return QString::number(v).rightJustified(2, u'0');
}

// Splits v into a whole day count and milliseconds of the day, rounding to the millisecond.
// Dates before the epoch keep their time as a positive fraction.
void split(DateTimeValue v, qint64& days, qint64& ms) {
    // For example, -1.25 gives days -1 and 21600000 ms, that is 1899-12-29 06:00.
    double whole = std::trunc(v);
    double frac = std::fabs(v - whole);
    days = static_cast<qint64>(whole);
    ms = std::llround(frac * kMsPerDay);
    // A fraction within half a millisecond of 1 rounds to a full day, which carries into the day
    // count away from zero.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += (v < 0 ? -1 : 1);
    }
}
} // namespace

namespace DateTimeText {

DateTimeValue fromDate(const QDate& d) {
    return static_cast<double>(d.toJulianDay() - kEpochJulianDay);
}

DateTimeValue fromTime(const QTime& t) {
    return static_cast<double>(t.msecsSinceStartOfDay()) / kMsPerDay;
}

DateTimeValue fromQDateTime(const QDateTime& dt) {
    const double days = fromDate(dt.date());
    const double time = fromTime(dt.time());
    // This mirrors split: 1899-12-29 06:00 is -1 - 0.25 = -1.25.
    return days >= 0 ? days + time : days - time;
}

QDate datePart(DateTimeValue v) {
    qint64 days, ms;
    split(v, days, ms);
    return QDate::fromJulianDay(days + kEpochJulianDay);
}

QTime timePart(DateTimeValue v) {
    qint64 days, ms;
    split(v, days, ms);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

double timeFraction(DateTimeValue v) {
    // The result is rounded to the millisecond and has the day count removed, so it stays below
    // 1.0.
    return static_cast<double>(timePart(v).msecsSinceStartOfDay()) / kMsPerDay;
}

QDateTime toQDateTime(DateTimeValue v) {
    return QDateTime(datePart(v), timePart(v));
}

QString formatTime(DateTimeValue v) {
    // The comparison is exact; only this value prints as 24:00:00, and any other whole value
    // prints 00:00:00. Milliseconds are dropped, not rounded.
    if (v == 1.0) return QStringLiteral("24:00:00");
    const QTime t = timePart(v);
    return two(t.hour()) + u':' + two(t.minute()) + u':' + two(t.second());
}

QString formatDate(DateTimeValue v) {
    const QDate d = datePart(v);
    return two(d.day()) + u'/' + two(d.month()) + u'/' + QString::number(d.year()).rightJustified(4, u'0');
}

QString formatDateTime(DateTimeValue v) {
    const QTime t = timePart(v);
    if (t.msecsSinceStartOfDay() == 0) return formatDate(v);
    // timeFraction keeps formatTime's input below 1.0, so a date-time never shows 24:00:00.
    return formatDate(v) + u' ' + formatTime(timeFraction(v));
}

QString formatFloat(double v) {
    // This also catches -0.0, which compares equal to 0; other values get up to 15 significant
    // digits with "." as the decimal point.
    if (v == 0) return QStringLiteral("0");
    return QLocale::c().toString(v, 'g', 15);
}

std::optional<DateTimeValue> parseTime(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).toInt();
    // Fraction digits are padded on the right, so ".5" is 500 ms and ".05" is 50 ms; an absent
    // seconds group reads as 0.
    const int ms = m.captured(4).isEmpty() ? 0 : m.captured(4).leftJustified(3, u'0').toInt();
    // 24:00 with zero seconds and milliseconds is the end of day, 1.0; any other hour above 23
    // fails the QTime check below.
    if (h == 24 && mi == 0 && s == 0 && ms == 0) return 1.0;
    const QTime t(h, mi, s, ms);
    if (!t.isValid()) return std::nullopt;
    return fromTime(t);
}

std::optional<DateTimeValue> parseDate(const QString& text) {
    static const QRegularExpression dmy(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));
    const QString t = text.trimmed();
    QDate d;
    if (auto m = dmy.match(t); m.hasMatch())
        d = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    else if (auto m2 = iso.match(t); m2.hasMatch())
        d = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
    // Text matching neither pattern leaves d default-constructed and invalid, and so does an
    // impossible date such as 31/02/2024.
    if (!d.isValid()) return std::nullopt;
    return fromDate(d);
}

std::optional<DateTimeValue> parseDateTime(const QString& text) {
    const QString t = text.trimmed();
    // The first blank or "T" splits the date from the time; without one, the text must be a date
    // alone.
    const qsizetype sep = t.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    if (sep < 0) return parseDate(t);
    const auto date = parseDate(t.left(sep));
    const auto time = parseTime(t.mid(sep + 1));
    // 24:00 is refused here and is accepted only when it stands alone as a time.
    if (!date || !time || *time >= 1.0) return std::nullopt;
    return *date >= 0 ? *date + *time : *date - *time;
}

std::optional<double> parseFloat(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    // Empty or partial text is rejected, and so are infinities and NaN.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace DateTimeText
