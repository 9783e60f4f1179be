/*
 * Reads and writes the user data files line by line, always as Windows-1252. ReadValuesFile is
 * built on ReadTextLines and WriteValuesFile is WriteTextLines. DataFilePath places a bare name
 * beside the board file, and the two cell-text helpers cut a value down to what its grid cell
 * shows.
 */
#include "core/board/ValuesFiles.h"

#include "core/config/Cp1252.h"
#include "core/config/DateTimeText.h"

#include "core/QuorvelError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ValuesFiles {

std::optional<QStringList> ReadTextLines(const QString& path) {
    QFile f(path);
    // A missing file is not an error (nullopt), while one that exists but cannot be read throws.
    if (!f.exists()) return std::nullopt;
    if (!f.open(QIODevice::ReadOnly) || QFileInfo(path).isDir())
        throw QuorvelError(QStringLiteral("Cannot open file \"%1\". %2")
                               .arg(QFileInfo(path).absoluteFilePath(), QFileInfo(path).isDir()
                                                                            ? QStringLiteral("Is a directory")
                                                                            : f.errorString()));
    // CR LF, LF and a lone CR all end a line.
    QString text = Cp1252::decode(f.readAll());
    // The CR LF pairs must go first; replacing lone CRs first would turn each CR LF into two line
    // ends and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // Only one trailing empty piece is dropped: "a\r\nb\r\n" gives ["a","b"], but "a\n\n" gives
    // ["a",""].
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

std::optional<QStringList> ReadValuesFile(const QString& path, int count) {
    auto lines = ReadTextLines(path);
    if (!lines) return std::nullopt;
    QStringList values;
    // mid with a negative length returns everything, so a negative count is raised to 0 and yields
    // an empty list.
    for (const QString& raw : lines->mid(0, qMax(0, count))) {
        const QString line = raw.trimmed();
        // An empty line stays empty as a valid value. "12.5" is kept, while "abc" and "1e3" (no
        // dot, not an integer) become empty.
        bool ok = line.isEmpty();
        if (!ok && line.contains(u'.'))
            ok = DateTimeText::parseFloat(line).has_value();
        else if (!ok)
            line.toLongLong(&ok);
        values << (ok ? line : QString());
    }
    return values;
}

void WriteTextLines(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += Cp1252::encode(l) + "\r\n";
    // QSaveFile writes aside and commit replaces the target, so a failed write leaves the old file
    // intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw QuorvelError(QStringLiteral("Unable to write to %1").arg(path));
}

void WriteValuesFile(const QString& path, const QStringList& values) {
    WriteTextLines(path, values);
}

QString DataFilePath(const QString& boardDir, const QString& name) {
    if (name.isEmpty() || QFileInfo(name).isAbsolute() || boardDir.isEmpty()) return name;
    return QDir(boardDir).filePath(name);
}

QString NumCellText(const QString& value, int digits) {
    // Example: NumCellText("-12.5", 3) keeps 4 characters, "-12."; a dot and a minus together
    // still add only one.
    const bool extra = value.contains(u'.') || value.contains(u'-');
    return value.left(qMax(0, digits + (extra ? 1 : 0)));
}

QString MACellText(const QString& value, int digits) {
    return value.left(qMax(0, digits + (value.contains(u'.') ? 1 : 0)));
}

} // namespace ValuesFiles
