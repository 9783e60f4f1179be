#pragma once
#include "core/protocol/SendOps.h"

#include <QDateTime>

// A clock board on loopback at port, answering its time frames ("RljAlfa"), with the clock of
// the send fixed, so the bytes it is sent are the same on every run.
inline SendOps::SendContext LoopBoardAt(quint16 port) {
    SendOps::SendContext c;
    c.board.Interfase = 1;
    c.board.ipa = QStringLiteral("127.0.0.1");
    c.board.ippuerto = port;
    c.board.ModoReloj = 1;
    c.board.RljAddr = 1;
    c.board.RljAlfa = true;
    c.in.clock = {8, 2, 3, -15};
    const QDateTime at(QDate(2025, 3, 5), QTime(14, 30, 7));
    c.clock = [at] { return at; };
    return c;
}
