#pragma once
#include "core/protocol/Frames.h"

// The frames each send operation writes, in order, for the board's interface (serial and TCP
// both carry them; the "Internet" interface carries only the counter frames, by mail). Pauses
// and answers are the link's business; this is only what goes on the wire. Frames built
// before a conversion error stay in out, as they would have been sent.
namespace SendPlans {

struct SendInputs {
    QDateTime now;
    Frames::ClockTimes clock; // the clock display values of the board's record
    QList<QStringList> texts; // alphanumeric grid rows, columns from 1
    QStringList numCells;     // numeric value cells, row by row
    QStringList maValues;     // MAValores in order
    QList<int> counters;      // ticked "Programar" rows, used unless allCounters
    bool allCounters = true;
    int light = 0;
    int row = 0;
    int level = 0;
    int speed = 100;
    QList<Frames::LedText> ledLines; // the row's editor lines
    QByteArray fontFile;
    bool withClock = false; // tbHora held down
};

enum class Kind {
    Time,
    TimeMulti,
    Alarms,
    Texts,
    Numbers,
    NumFields,
    MetActSet,
    MetActValues,
    Counters,
    Crono,
    LedBoard,
    LedLine,
    Brightness,
    Speed,
    Font,
    Semaphore,
    DiggerData,
    DiggerCount
};

// "time", "time-multi", ... ; nullopt for an unknown name.
std::optional<Kind> KindFromName(const QString& name);
QStringList KindNames();
QString KindName(Kind kind);

void Plan(Kind kind, const BoardConfig& board, SendInputs& in, QList<QByteArray>& out);

} // namespace SendPlans
