/*
 * Writes one line per event to a board's log: either an event code's fixed text or free text,
 * followed by the formatted time. Lines are encoded as Windows-1252 and end with CR LF. The board
 * overloads only derive the directory and file name from BoardConfig and pass them on to the path
 * overloads.
 */
#include "core/config/EventLog.h"

#include "core/QuorvelError.h"
#include "core/config/BoardFile.h"
#include "core/config/Cp1252.h"
#include "core/config/DateTimeText.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

// ---- Event log ------------------------------------------------------------------------------

namespace EventLog {

QString EventText(int code) {
    switch (code) {
    // Each text ends with a blank so the timestamp follows directly; an unknown code gives empty
    // text, and the line then holds only the time.
    case ErrorConexion:
        return u"error de conexion "_s;
    case PuertoOcupado:
        return u"error puerto ocupado "_s;
    case Sincronizados:
        return u"hora-fecha sincronizados "_s;
    case NoExiste:
        return u"el archivo no existe "_s;
    case DatoIncorrecto:
        return u"el archivo tiene dato incorrectos "_s;
    case SinDatos:
        return u"el archivo no tiene datos "_s;
    default:
        return {};
    }
}

QString LogFileName(const QString& nombre) {
    QString n = PlainFileName(nombre);
    // The last four characters are removed whatever they are: a plain name "Planta.qvb" becomes
    // "Planta.log", while "a.b.qvb" stays "a.b".
    n.chop(4);
    if (!n.contains(u'.')) n += ".log"_L1;
    return n;
}

namespace {
void appendLine(const QString& dir, const QString& fileName, const QString& line) {
    const QString name = PlainFileName(fileName);
    // An empty dir leaves the name relative to the working directory.
    const QString path = dir.isEmpty() ? name : QDir(dir).filePath(name);
    QFile f(path);
    if (name.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw QuorvelError(u"Unable to write to %1"_s.arg(path));
    const QByteArray bytes = Cp1252::encode(line) + "\r\n";
    // A short write or a failed flush also throws, so a partly written line is reported as a
    // failure.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw QuorvelError(u"Unable to write to %1"_s.arg(path));
}
} // namespace

void LogText(const QString& dir, const QString& fileName, const QString& text, DateTimeValue now) {
    appendLine(dir, fileName, text + u' ' + DateTimeText::formatDateTime(now));
}

void LogEvent(const QString& dir, const QString& fileName, int code, DateTimeValue now) {
    appendLine(dir, fileName, EventText(code) + DateTimeText::formatDateTime(now));
}

void LogText(const BoardConfig& board, const QString& text, DateTimeValue now) {
    LogText(board.BoardDir, LogFileName(board.Nombre), text, now);
}

void LogEvent(const BoardConfig& board, int code, DateTimeValue now) {
    LogEvent(board.BoardDir, LogFileName(board.Nombre), code, now);
}

} // namespace EventLog
