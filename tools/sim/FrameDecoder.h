#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The board side of the protocol: reads command and block frames from the bytes a board
// receives, written from the byte layouts alone (it shares no code with the program's frame
// builders, so each checks the other). A pure function of the buffer.
namespace SimDecoder {

enum class Status {
    Complete, // a frame was read: kind, fields, consumed
    NeedMore, // the buffer holds the start of a frame that is not complete yet
    Invalid,  // the bytes at the start are no frame: consumed says how many to drop
};

struct Result {
    Status status = Status::NeedMore;
    QString kind;       // "time", "zone-time", "alarms", "text-line", "numeric-all", ...
    int address = 0;    // address the frame is for
    QJsonObject fields; // what the frame says, decoded
    QString error;      // why a frame was refused (checksum, layout)
    qsizetype consumed = 0;
};

// final: no more bytes will come for now (the sender went quiet or closed), so a frame without
// a terminator (the time frame) may end at the end of the buffer. counterDigits: the digits of
// this board's counter, which tell a value with its previous record from a longer value.
Result Decode(const QByteArray& buffer, bool final, int counterDigits = 4);

// Windows-1252 text of the boards back to readable text, undoing the two character tables.
QString TextFromTable1(const QByteArray& bytes);
QString TextFromTable2(const QByteArray& bytes);

} // namespace SimDecoder
