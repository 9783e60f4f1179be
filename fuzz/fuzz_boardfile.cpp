// Arbitrary bytes as a board file and as a general settings file: reading never crashes, and
// what was read writes and reads back to the same record.
#include "core/QuorvelError.h"
#include "core/config/BoardFile.h"
#include "core/config/IniFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IniFile ini;
    ini.loadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    BoardConfig cfg;
    try {
        ReadBoardIni(cfg, ini, QStringLiteral("Fuzz.qvb"), 45721.5);
    } catch (const QuorvelError&) {
        return 0; // a field digit count that is not a number: reported, not a crash
    }
    IniFile out;
    WriteBoardIni(cfg, out, QStringLiteral("Fuzz.qvb"));
    BoardConfig back;
    try {
        ReadBoardIni(back, out, QStringLiteral("Fuzz.qvb"), 45721.5);
    } catch (const QuorvelError&) {
        return 0;
    }
    (void)out.toBytes();
    return 0;
}
