// Arbitrary bytes as the boards' 8-byte answers (and dropped connections) to every operation
// that reads one: the operations never crash, never run away, and a digger answer goes into
// the digger file whatever its bytes.
#include "core/QuorvelError.h"
#include "core/board/DiggerFile.h"
#include "core/link/TranscriptLink.h"
#include "core/protocol/SendOps.h"

#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    if (size < 1) return 0;
    // First byte: the operation and the file mode; then answers of up to 12 bytes, each led by
    // its length (0xFF: the board closes the connection).
    static const SendPlans::Kind kinds[] = {SendPlans::Kind::Time,       SendPlans::Kind::TimeMulti,
                                            SendPlans::Kind::MetActSet,  SendPlans::Kind::Counters,
                                            SendPlans::Kind::DiggerData, SendPlans::Kind::DiggerCount,
                                            SendPlans::Kind::Alarms,     SendPlans::Kind::Crono};
    const SendPlans::Kind kind = kinds[data[0] % std::size(kinds)];
    TranscriptLink link;
    size_t i = 1;
    while (i < size) {
        const uint8_t n = data[i++];
        if (n == 0xFF) {
            link.answers << std::nullopt;
            continue;
        }
        const size_t len = qMin<size_t>(n % 13, size - i);
        link.answers << QByteArray(reinterpret_cast<const char*>(data + i), static_cast<qsizetype>(len));
        i += len;
    }
    SendOps::SendContext c;
    BoardConfig& b = c.board;
    b.Nombre = QStringLiteral("Fuzz.qvb");
    b.BoardDir = dir.path();
    b.Elem = elReloj | elCont | elMetAct | elCrono | elDigger;
    b.ElemER = (data[0] & 0x80) ? erMulti : 0;
    b.MultiNumero = 2;
    b.MAs = 1, b.MANumCampos = 2, b.MADig[1] = b.MADig[2] = QStringLiteral("4");
    b.MultiDSA = 1, b.Dig = 4;
    b.Interfase = 1, b.ipa = QStringLiteral("127.0.0.1"), b.ippuerto = 10001, b.iptout = 1000;
    c.clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(14, 30, 7)); };
    const qsizetype answers = link.answers.size();
    QByteArray reply;
    try {
        reply = SendOps::RunCommand(kind, c, link, link);
    } catch (const QuorvelError&) {
        return 0;
    }
    // An operation reads at most a bounded number of answers: repeats end.
    int reads = 0;
    for (const QString& line : std::as_const(link.t))
        reads += line.startsWith(QStringLiteral("read ")) ? 1 : 0;
    if (reads > qMax<qsizetype>(answers, 0) + 8) std::abort();
    if (kind == SendPlans::Kind::DiggerData || kind == SendPlans::Kind::DiggerCount) {
        try {
            WriteDiggerReply(dir.filePath(QStringLiteral("digger.txt")), reply, data[0] & 0x20,
                             data[0] & 0x40, 46086.6);
        } catch (const QuorvelError&) {
        }
    }
    return 0;
}
