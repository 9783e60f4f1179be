#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// User data files: values files (one value per line) and texts files (one grid cell per line).
namespace ValuesFiles {

// Reads up to count lines; a line that is not a number ("." -> floating point with "." as the
// decimal point, otherwise a 64-bit integer) reads as an empty value. nullopt when the file
// does not exist; a file that exists but cannot be read raises QuorvelError with the cause.
std::optional<QStringList> ReadValuesFile(const QString& path, int count);
// The lines of a texts file, Windows-1252, any line end (CR LF, LF, CR); the same nullopt and
// errors as ReadValuesFile.
std::optional<QStringList> ReadTextLines(const QString& path);

// Creates or overwrites the file with one value per line, CR LF. Throws QuorvelError "Unable to
// write to <path>" when it cannot.
void WriteValuesFile(const QString& path, const QStringList& values);
// Texts files hold one line per cell; written the same way.
void WriteTextLines(const QString& path, const QStringList& lines);

// The path of a user data file named in a board: a name without directory lives beside the
// board file. A name without extension is used as it stands, for reading and for writing.
QString DataFilePath(const QString& boardDir, const QString& name);

// What a value cell of the numeric grid shows for a value read from the file: its first
// digits characters, one more when it holds "." or "-".
QString NumCellText(const QString& value, int digits);
// The same for the goal/actual grid: one more only for ".".
QString MACellText(const QString& value, int digits);

} // namespace ValuesFiles
