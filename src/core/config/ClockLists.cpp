/*
 * Turns alarm day bit sets and alarm rows into text and builds the time-zone pick list. Bit i of a
 * day set stands for the i-th abbreviation in kDias. ListaZonasHorarias turns the system's zone
 * ids into "(UTC±hh:mm) Place" names and drops repeats. It then hands them to OrdenaZonasHorarias,
 * which reads each offset back from fixed character positions through offsetMinutes.
 */
#include "core/config/ClockLists.h"

#include "core/config/DateTimeText.h"

#include <QSet>
#include <QTimeZone>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Bit i of a day set maps to entry i, so bit 0 is "Lu" and bit 6 is "Do"; bit 7 has no entry and
// is ignored both ways.
const char* const kDias[7] = {"Lu", "Ma", "Mi", "Ju", "Vi", "Sa", "Do"};

// Minutes of the offset in a "(UTC+hh:mm) ..." name; 0 when the digits are not there.
int offsetMinutes(const QString& name) {
    bool okH = false, okM = false;
    // Positions are fixed: characters 5–6 are the hours and 8–9 the minutes, so "(UTC+05:30)
    // Kolkata" gives 330; the sign is not read here.
    const int h = name.mid(5, 2).toInt(&okH);
    const int m = name.mid(8, 2).toInt(&okM);
    return (okH ? h * 60 : 0) + (okM ? m : 0);
}
} // namespace

QString DiasATexto(uint8_t dias) {
    QStringList out;
    for (int i = 0; i < 7; ++i)
        if (dias & (1u << i)) out << QString::fromLatin1(kDias[i]);
    return out.join(u',');
}

uint8_t TextoADias(const QString& text) {
    uint8_t dias = 0;
    for (int i = 0; i < 7; ++i)
        if (text.contains(QLatin1StringView(kDias[i]))) dias |= uint8_t(1u << i);
    return dias;
}

QString AlarmaATexto(const Alarm& a, bool newStyle) {
    // Only the time of day of Alrm is used; an empty day set leaves a trailing blank, as in "07:30
    // ".
    QString t = DateTimeText::timePart(a.Alrm).toString(u"HH:mm"_s) + u' ' + DiasATexto(a.Dias);
    if (newStyle) t += u" D=%1 T=%2"_s.arg(a.Tiempo).arg(a.Mode);
    return t;
}

QStringList OrdenaZonasHorarias(const QStringList& names) {
    QStringList plus, minus;
    for (const QString& n : names) {
        if (n.size() < 5) continue;
        if (n[4] == u'+')
            plus << n;
        else if (n[4] == u'-')
            minus << n;
    }
    // The list is ordered by the hours; within one hour the minutes and then the places
    // give a fixed order.
    std::stable_sort(plus.begin(), plus.end(), [](const QString& a, const QString& b) {
        const int oa = offsetMinutes(a), ob = offsetMinutes(b);
        // mid(11) starts at the blank before the place, which every name has, so equal offsets are
        // ordered alphabetically by place.
        return oa != ob ? oa > ob : a.mid(11) < b.mid(11);
    });
    std::stable_sort(minus.begin(), minus.end(), [](const QString& a, const QString& b) {
        const int oa = offsetMinutes(a), ob = offsetMinutes(b);
        // Offsets here are magnitudes, so "(UTC-01:00)" comes before "(UTC-12:00)".
        return oa != ob ? oa < ob : a.mid(11) < b.mid(11);
    });
    return plus + minus;
}

QStringList ListaZonasHorarias(const QDateTime& at) {
    static const QStringList regions{u"Africa"_s, u"America"_s,  u"Antarctica"_s, u"Arctic"_s,
                                     u"Asia"_s,   u"Atlantic"_s, u"Australia"_s,  u"Europe"_s,
                                     u"Indian"_s, u"Pacific"_s};
    QStringList names;
    QSet<QString> seen;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        const QString sid = QString::fromLatin1(id);
        const int slash = sid.indexOf(u'/');
        // Only ids under one of the listed regions are kept: "Etc/GMT+5" and a slashless "UTC" are
        // skipped.
        if (slash < 0 || !regions.contains(sid.left(slash))) continue;
        const QTimeZone zone(id);
        if (!zone.isValid()) continue;
        const int secs = zone.standardTimeOffset(at);
        // The magnitude is taken before dividing, so hours and minutes are both non-negative:
        // -9000 s gives 150 min, "(UTC-02:30)". A zero offset gets "+".
        const int mins = qAbs(secs) / 60;
        // The last path segment is used: "America/Argentina/Buenos_Aires" becomes "Buenos Aires".
        QString place = sid.mid(sid.lastIndexOf(u'/') + 1);
        place.replace(u'_', u' ');
        const QString name = u"(UTC"_s + QChar(secs < 0 ? u'-' : u'+') +
                             QString::number(mins / 60).rightJustified(2, u'0') + u':' +
                             QString::number(mins % 60).rightJustified(2, u'0') + u") "_s + place;
        // Ids that share offset and place give one entry, and the first one seen stays.
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    }
    return OrdenaZonasHorarias(names);
}
