/*
 * Turns a command kind and a board record into the ordered frames that send operation writes,
 * without touching any link. A static name table maps command names to kinds in both directions.
 * Plan first rules out interfaces that carry nothing, then builds each kind's frames with the
 * Frames builders and appends them to out, which it never clears. It may also pad in.numCells so
 * that every cell of the board's grid exists.
 */
#include "core/protocol/SendPlans.h"

using namespace Qt::StringLiterals;
using namespace Frames;

namespace SendPlans {

namespace {
// A function-local static built on first use; its order is the order KindNames returns, and each
// lookup walks all of it linearly.
const QList<std::pair<QString, Kind>>& kinds() {
    static const QList<std::pair<QString, Kind>> k = {{u"time"_s, Kind::Time},
                                                      {u"time-multi"_s, Kind::TimeMulti},
                                                      {u"alarms"_s, Kind::Alarms},
                                                      {u"texts"_s, Kind::Texts},
                                                      {u"numbers"_s, Kind::Numbers},
                                                      {u"numfields"_s, Kind::NumFields},
                                                      {u"metact-set"_s, Kind::MetActSet},
                                                      {u"metact-values"_s, Kind::MetActValues},
                                                      {u"counters"_s, Kind::Counters},
                                                      {u"crono"_s, Kind::Crono},
                                                      {u"led-board"_s, Kind::LedBoard},
                                                      {u"led-line"_s, Kind::LedLine},
                                                      {u"brightness"_s, Kind::Brightness},
                                                      {u"speed"_s, Kind::Speed},
                                                      {u"font"_s, Kind::Font},
                                                      {u"semaphore"_s, Kind::Semaphore},
                                                      {u"digger-data"_s, Kind::DiggerData},
                                                      {u"digger-count"_s, Kind::DiggerCount}};
    return k;
}

// Numeric value cells cleaned as the send operations do before reading them.
QStringList numValues(const BoardConfig& c, SendInputs& in) {
    QStringList values;
    // The grid size is capped at kMaxCampos; for example, 3 rows of 4 columns give 12 cells.
    const int cells = qMin(c.NumRen * c.NumCol, kMaxCampos);
    // The caller's cell list is padded with empty strings so that every index below cells is in
    // range; this change is why in is taken by non-const reference.
    while (in.numCells.size() < cells)
        in.numCells << QString();
    for (int i = 0; i < cells; ++i)
        values << CollectNumValue(in.numCells[i]);
    return values;
}
} // namespace

// The comparison is exact and case-sensitive; the first matching entry wins.
std::optional<Kind> KindFromName(const QString& name) {
    for (const auto& [n, k] : kinds())
        if (n == name) return k;
    return std::nullopt;
}

QStringList KindNames() {
    QStringList names;
    for (const auto& p : kinds())
        names << p.first;
    return names;
}

// Every enumerator is in the table, so an empty string comes back only for a value cast outside
// the enum.
QString KindName(Kind kind) {
    for (const auto& [n, k] : kinds())
        if (k == kind) return n;
    return {};
}

void Plan(Kind kind, const BoardConfig& c, SendInputs& in, QList<QByteArray>& out) {
    // Interfase 0 and 1 both carry frames; the LED line, brightness, speed and font frames are
    // built only for 1.
    const bool wired = c.Interfase == 0 || c.Interfase == 1;
    const bool tcp = c.Interfase == 1;
    // A font send without a file leaves out empty on every interface, because this check runs
    // before the interface check.
    if (kind == Kind::Font && in.fontFile.isNull())
        return; // the caller reports the missing file before anything is sent
    // Every other interface yields nothing, except Counters on interface 2, which gets counter
    // frames without the time frames.
    if (!wired && !(kind == Kind::Counters && c.Interfase == 2)) return;
    switch (kind) {
    case Kind::Time:
        out << TimeFrame(c.RljAddr, c.ModoReloj, in.clock, in.now);
        break;
    case Kind::TimeMulti:
        // Zones are numbered from 1, and zone i goes to RljAddr + i - 1 with its own Zona[i].R;
        // for example, RljAddr 10 with 3 zones gives addresses 10, 11 and 12.
        for (int i = 1; i <= qMin(c.MultiNumero, kMaxZonas); ++i)
            out << ZoneTimeFrame(c.RljAddr + i - 1, c.ModoReloj, in.clock, c.Zona[i].R, in.now);
        break;
    case Kind::Alarms:
        out << AlarmFrame(c);
        break;
    case Kind::Texts:
        for (int k = 1; k <= qMin(c.NumLineas, kMaxLineas); ++k)
            out << LineFrame(c, k, k - 1 < in.texts.size() ? in.texts[k - 1] : QStringList());
        break;
    case Kind::Numbers:
        out << AllFieldsFrame(c, numValues(c, in));
        break;
    case Kind::NumFields: {
        const QStringList values = numValues(c, in);
        for (int i = 1; i <= qMin(c.NumCampos, kMaxCampos); ++i)
            out << FieldFrame(c, i, i - 1 < values.size() ? values[i - 1] : u"0"_s);
        break;
    }
    case Kind::MetActSet:
        // One set is sent as a single frame; otherwise all three sets are sent, each frame also
        // taking in.now.
        if (c.MAs == 1)
            out << MetActSetFrame(c, in.maValues);
        else
            for (int k = 1; k <= 3; ++k)
                out << MetActBoardSetFrame(c, k, in.maValues, in.now);
        break;
    case Kind::MetActValues:
        if (c.MAs == 1) {
            // A set driven by signal gets no values frame, so with all three signal-driven,
            // nothing is planned.
            if (!c.ActPorSenal) out << MetActValuesFrame(c, in.maValues);
        } else {
            for (int k = 1; k <= 3; ++k)
                if (!c.MetaSet[k].PorSenal) out << MetActBoardValuesFrame(c, k, in.maValues);
        }
        break;
    case Kind::Counters:
        for (int i = 1; i <= qMin(c.MultiDSA, kMaxDSA); ++i) {
            // With several counters, only the ticked rows are sent unless allCounters is set; a
            // single counter is sent whatever is ticked.
            if (c.MultiDSA > 1 && !in.allCounters && !in.counters.contains(i)) continue;
            // With ContAddr 20 and 3 counters, counters 1 to 3 go to 20, 21 and 22; a lone counter
            // stays at ContAddr.
            const int addr = c.MultiDSA > 1 ? c.ContAddr + i - 1 : c.ContAddr;
            // The time frame goes just before its counter's frame, and only on the wired
            // interfaces when ProgHr is set.
            if (wired && c.ProgHr) out << TimeFrame(addr, c.ModoReloj, in.clock, in.now);
            out << CounterFrameOf(c, i);
        }
        break;
    case Kind::Crono:
        out << CronoFrame(c);
        break;
    case Kind::LedBoard: {
        // One line with empty text counts as no text, the same as no lines at all.
        const bool hasText =
            !in.ledLines.isEmpty() && !(in.ledLines.size() == 1 && in.ledLines.first().text.isEmpty());
        out << LedWLFrame();
        // The clock pair follows LedWL when the clock button is held, or on TCP when there is no
        // text to show.
        if (in.withClock || (tcp && !hasText)) out << LedWAFrame(in.now) << LedClockFrame();
        if (hasText) out << LedTextFrame(in.ledLines);
        break;
    }
    case Kind::LedLine:
        if (tcp) {
            // The point size comes from the first line, or 0 when there are none; value() yields
            // empty text for a missing first or second line.
            const int size = in.ledLines.isEmpty() ? 0 : in.ledLines.first().pointSize;
            out << LedLineFrame(c.LedAddr + in.row, (c.ElemEL & elLedAltFormat) != 0, size,
                                in.ledLines.value(0).text, in.ledLines.value(1).text);
        }
        break;
    case Kind::Brightness:
        if (tcp) out << BrightnessFrame(c.LedAddr + in.row, in.level);
        break;
    case Kind::Speed:
        if (tcp) out << SpeedFrame(in.speed);
        break;
    case Kind::Font:
        if (tcp) out << FontStream(in.fontFile);
        break;
    case Kind::Semaphore:
        out << SemaphoreFrame(c, in.light);
        break;
    case Kind::DiggerData:
        out << DiggerRequest('P');
        break;
    case Kind::DiggerCount:
        out << DiggerRequest('E');
        break;
    }
}

} // namespace SendPlans
