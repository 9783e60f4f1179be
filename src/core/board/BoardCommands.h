#pragma once
// What the operator's commands mean for a board, said once for the window, the service and the
// command line: which send a command is for the board's elements, why a board cannot take it,
// and the checks of what is to be shown.
#include "core/config/BoardConfig.h"
#include "core/protocol/SendPlans.h"

#include <QString>
#include <optional>

namespace BoardCommands {

enum class Command { Texts, Numbers, GoalActual, Time, Alarms, Counters, Crono, LedBoard, Semaphore };

// The send the command means for a board of this record, whatever elements it has.
SendPlans::Kind KindOf(Command command, const BoardConfig& board);
// The same, nullopt when the board has no element the command applies to.
std::optional<SendPlans::Kind> KindFor(Command command, const BoardConfig& board);
// Why board cannot take the command ("el tablero no tiene textos"); empty when it can.
QString Missing(Command command, const BoardConfig& board);

// The first character of text that no board shows and that would be taken for part of a frame
// (the control characters: NUL, SOH, STX, ETX, EOT, ESC, CR, LF, ...); nullopt when there is none.
std::optional<QChar> ControlCharacter(const QString& text);
// "linea 2: caracter de control 0x1B": the refusal for a text that carries one, empty when none.
QString CheckShownText(const QString& text, const QString& where);

// The characters of a send's texts (grid lines, LED lines) that Windows-1252 cannot hold, each
// once and in order: they would reach the board and the texts file as "?". Empty when none.
QString Unshowable(const SendPlans::SendInputs& in);
QString Unshowable(const QStringList& texts);
// The question put to the operator before such texts go: "... Enviar de todos modos?".
QString UnshowableQuestion(const QString& characters, bool saving);

// "MADig1: 'x' is not a valid integer value": the first digit count of a numeric or goal/actual
// field that is no number (the frames cannot be built from it), empty when all are.
QString CheckDigits(const BoardConfig& board);

// An LED display row takes two lines of 200 characters in all.
constexpr int kLedMaxLines = 2;
constexpr int kLedMaxChars = 200;
// What of a pasted or dropped text an LED row can still take, as typing would: any line break
// (CR LF, CR, LF, the Unicode line and paragraph separators) as one "\n", other control
// characters dropped, at most breaksLeft breaks and charsLeft characters besides them.
QString LedInsertable(const QString& text, int charsLeft, int breaksLeft);

} // namespace BoardCommands
