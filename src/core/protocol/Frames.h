#pragma once
#include "core/config/BoardConfig.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

// Frame builders: pure functions of a board record, the values to show and an explicit
// date-time. A builder that cannot convert a value it needs throws QuorvelError with the text the
// operator sees, and never returns half a frame.
namespace Frames {

// ---- Shared pieces --------------------------------------------------------------------------
int SumBytes(const QByteArray& bytes);
QByteArray SumHex4(const QByteArray& bytes);
uint8_t LineChecksum(const QByteArray& bytes);
QByteArray GetDisplayAddress(int n, int grupo);
QByteArray FontCode(int height);
QByteArray ColorCode(int index);
QByteArray MapCharsText(const QByteArray& text);
QByteArray MapCharsLine(const QByteArray& text);
QByteArray DigitCells(const QByteArray& s, int n);
// "hhnnssA/Pddmmyy" for ModoReloj 0, "hhnnssMddmmyy" otherwise.
QByteArray TimeDateText(const QDateTime& t, int modoReloj);
uint8_t WeekdayByte(const QDate& d); // 1 Monday .. 7 Sunday

extern const QByteArray kPrefixA0; // A0C397F00002359, three FF, 3
extern const QByteArray kPrefixA1; // A1C397F00002359, three FF, 3

// 01 01 01 FF, address, command, length, data, SumBytes of the data, 0D.
QByteArray CommandFrame(int address, char command, const QByteArray& data);
// 00 x5, 01, "FF", two address digits, 02 body 03, SumHex4 from 02 to 03, 04.
QByteArray BlockFrame(const QByteArray& address, const QByteArray& body);

// Integer conversion of a text held in the record ("4", "$10"); throws "'x' is not a valid
// integer value".
int ToInt(const QString& text);
double ToFloat(const QString& text);

// ---- Clock ----------------------------------------------------------------------------------
struct ClockTimes {
    int Tiempohora = 0, Tiempofecha = 0, Tiempotemp = 0, Ajsttemp = 0;
    static ClockTimes of(const BoardConfig& c) {
        return {c.Tiempohora, c.Tiempofecha, c.Tiempotemp, c.Ajsttemp};
    }
};
QByteArray TimeFrame(int address, int modoReloj, const ClockTimes& times, const QDateTime& now);
// Offset in seconds of a zone text "(UTC+hh:mm) ..." or "(UTC) ..."; throws for anything else.
int ZoneOffsetSeconds(const QString& zoneText);
// The zone's time is the computer's UTC time plus the zone offset.
QByteArray ZoneTimeFrame(int address, int modoReloj, const ClockTimes& times, const QString& zoneText,
                         const QDateTime& now);
QByteArray AlarmFrame(const BoardConfig& c);

// ---- Alphanumeric lines ---------------------------------------------------------------------
// cells: columns 1..NumColumnas of line k.
QByteArray LineText(const BoardConfig& c, const QStringList& cells);
QByteArray LineFrame(const BoardConfig& c, int k, const QStringList& cells);

// ---- Numeric fields -------------------------------------------------------------------------
// The grid clean-up of one value cell: a text with no digit 0..8 but a "-" gets its last
// character replaced by 8 (written back into the cell); empty becomes "0".
QString CollectNumValue(QString& cell);
QByteArray ValueDigits(const BoardConfig& c, int i, const QString& value);
QByteArray AllFieldsFrame(const BoardConfig& c, const QStringList& values); // values 1..NumCampos
uint8_t FieldColorCode(const BoardConfig& c, int i, const QString& value);
QByteArray FieldFrame(const BoardConfig& c, int i, const QString& value);

// ---- Meta-actual ----------------------------------------------------------------------------
QByteArray GoalBlock(const IdxArray<int, 0, 23>& meta, const IdxArray<Cycle, 1, kMaxCiclos>& ciclos);
// values: MAValores in order (value m at index m - 1).
QByteArray MetActSetFrame(const BoardConfig& c, const QStringList& values);
QByteArray MetActValuesFrame(const BoardConfig& c, const QStringList& values);
QByteArray MetActBoardSetFrame(const BoardConfig& c, int k, const QStringList& values, const QDateTime& now);
QByteArray MetActBoardValuesFrame(const BoardConfig& c, int k, const QStringList& values);

// ---- Counter and crono-timer ----------------------------------------------------------------
QByteArray CounterFrame(int address, int dig, int value, int previous, bool hasPrevious, bool hasTime,
                        DateTimeValue time);
// Counter i of the board (1 for a single counter).
QByteArray CounterFrameOf(const BoardConfig& c, int i);
QByteArray CronoFrame(const BoardConfig& c);

// ---- LED display ----------------------------------------------------------------------------
struct LedText {
    QString text;
    int pointSize = 8;
};
QByteArray LedRowText(int pointSize, const QString& line1, const QString& line2);
QByteArray LedLineFrame(int address, bool alternate, int pointSize, const QString& line1,
                        const QString& line2);
QByteArray BrightnessFrame(int address, int level);
QByteArray SpeedFrame(int speed);
QByteArray FontStream(const QByteArray& fontFile);
QByteArray LedWLFrame();
QByteArray LedWAFrame(const QDateTime& now);
QByteArray LedClockFrame();
QByteArray LedBoardText(const QList<LedText>& lines);
QByteArray LedTextFrame(const QList<LedText>& lines);

// ---- Semaphore and digger -------------------------------------------------------------------
QByteArray SemaphoreFrame(const BoardConfig& c, int light);
QByteArray DiggerRequest(char letter);

} // namespace Frames
