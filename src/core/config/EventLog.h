#pragma once
// The event logs: one line per event, beside the board file (or named by a device's address).
#include "core/config/BoardConfig.h"

#include <QString>

// ---- Event log ------------------------------------------------------------------------------

namespace EventLog {
enum Code {
    ErrorConexion = 0,
    PuertoOcupado = 1,
    Sincronizados = 2,
    NoExiste = 3,
    DatoIncorrecto = 4,
    SinDatos = 5
};

QString EventText(int code);
// Log file name of a board: its Nombre without the last four characters (".qvb"), with ".log"
// appended when what is left has no extension. Always a plain file name.
QString LogFileName(const QString& nombre);

// Append one line to dir/fileName (fileName reduced to a plain name). Throws QuorvelError when
// the line cannot be written.
void LogText(const QString& dir, const QString& fileName, const QString& text, DateTimeValue now);
void LogEvent(const QString& dir, const QString& fileName, int code, DateTimeValue now);

// The board forms: the log beside the board file, named after the board.
void LogText(const BoardConfig& board, const QString& text, DateTimeValue now);
void LogEvent(const BoardConfig& board, int code, DateTimeValue now);
} // namespace EventLog
