#pragma once
#include "core/config/DateTimeText.h"

#include <QByteArray>
#include <QString>

// Writes one digger reply as a line of the digger output file: a trailing 00 byte dropped, the
// stamp (a blank, the date and time, one 00 byte) when asked, CR LF. Appending to a file that
// does not exist yet creates it, so the board's reply is never lost. Throws QuorvelError when
// the file cannot be written.
void WriteDiggerReply(const QString& path, QByteArray reply, bool agrega, bool estampa, DateTimeValue now);
