/*
 * Writes one digger reply line to the output file, throwing QuorvelError when opening, writing or
 * flushing fails.
 */
#include "core/board/DiggerFile.h"

#include "core/QuorvelError.h"
#include "core/config/Cp1252.h"

#include <QFile>

using namespace Qt::StringLiterals;

void WriteDiggerReply(const QString& path, QByteArray reply, bool agrega, bool estampa, DateTimeValue now) {
    if (reply.endsWith('\0')) reply.chop(1);
    QByteArray line = reply;
    if (estampa) line += ' ' + Cp1252::encode(DateTimeText::formatDateTime(now)) + '\0';
    line += "\r\n";
    QFile f(path);
    // Without agrega, Truncate drops any earlier content, so the file then holds only this line.
    const auto mode = QIODevice::WriteOnly | (agrega ? QIODevice::Append : QIODevice::Truncate);
    if (!f.open(mode) || f.write(line) != line.size() || !f.flush())
        throw QuorvelError(u"Unable to write to %1"_s.arg(path));
}
