/*
 * Turns outside names into plain board file names, converts the ElemER and ElemEL bit sets to and
 * from the forms the file stores, and reads or writes a board file. ReadBoardIni and WriteBoardIni
 * do the key-by-key work on the IniFile.
 */
#include "core/config/BoardFile.h"

#include "core/QuorvelError.h"
#include "core/config/Cp1252.h"
#include "core/config/IniFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cmath>

using namespace Qt::StringLiterals;

// ---- Names ----------------------------------------------------------------------------------

QString PlainFileName(const QString& name) {
    QString n = name;
    // Both separators are cut at the last one, then any drive prefix at a colon: "C:\dir\b.qvb"
    // and "C:b.qvb" both give "b.qvb".
    n.replace(u'\\', u'/');
    n = n.mid(n.lastIndexOf(u'/') + 1);
    n = n.mid(n.lastIndexOf(u':') + 1);
    n = n.trimmed();
    // "." and ".." would name directories, not boards.
    if (n == "."_L1 || n == ".."_L1) return {};
    return n;
}

QString CompleteBoardName(const QString& name) {
    // Any dot counts as an extension, so "a.b" stays as it is.
    return name.contains(u'.') ? name : name + ".qvb"_L1;
}

// ---- Element sets ---------------------------------------------------------------------------

int EncodeElemER(uint16_t er) {
    // The low four bits pass through unchanged. The alpha size is stored as a number 1 to 3 in
    // bits 4 and 5, and the first size bit found wins. Example: erAlfa16x64|erMulti (0x20|0x80)
    // stores 0x60.
    int v = er & 0x0F;
    if (er & erAlfa16x32)
        v |= 1 << 4;
    else if (er & erAlfa16x64)
        v |= 2 << 4;
    else if (er & erAlfa16x96)
        v |= 3 << 4;
    if (er & erMulti) v |= 0x40;
    if (er & erReuniones) v |= 0x80;
    return v;
}

uint16_t DecodeElemER(int stored, bool& rljAlfa) {
    uint16_t er = stored & 0x0F;
    const int alfa = (stored >> 4) & 3;
    static const uint16_t alfaBits[4] = {0, erAlfa16x32, erAlfa16x64, erAlfa16x96};
    er |= alfaBits[alfa];
    // rljAlfa is true for any of the three sizes.
    rljAlfa = alfa != 0;
    if (stored & 0x40) er |= erMulti;
    if (stored & 0x80) er |= erReuniones;
    return er;
}

int EncodeElemEL(uint16_t el) {
    int v = 0;
    // 0x80 marks the display as present. Bits 0 and 1 hold the highest row minus one, bits 2 and 3
    // the first width found, and mono is not stored. Example: elLed|Row1|Row2|W80 stores 0x85.
    if (el & elLed) v |= 0x80;
    int rows = 0;
    for (int r = 0; r < 4; ++r)
        if (el & (elLedRow1 << r)) rows = r + 1;
    // With no row bit, 0 is stored, which reads back as one row.
    v |= (rows > 0 ? rows - 1 : 0);
    for (int w = 0; w < 4; ++w)
        if (el & (elLedW40 << w)) {
            v |= w << 2;
            break;
        }
    if (el & elLedMulti) v |= 0x10;
    if (el & elLedAltFormat) v |= 0x40;
    return v;
}

uint16_t DecodeElemEL(int stored) {
    // Without the present bit, every other bit is ignored.
    if (!(stored & 0x80)) return 0;
    uint16_t el = elLed;
    const int rows = (stored & 3) + 1;
    // Every row up to the stored count is set: 0x85 decodes to Row1|Row2, W80 and, lacking 0x10,
    // mono.
    for (int r = 0; r < rows; ++r)
        el |= elLedRow1 << r;
    el |= elLedW40 << ((stored >> 2) & 3);
    el |= (stored & 0x10) ? elLedMulti : elLedMono;
    if (stored & 0x40) el |= elLedAltFormat;
    return el;
}

// ---- Board files ----------------------------------------------------------------------------
// ReadBoardIni and WriteBoardIni: BoardKeys.cpp, from the table of the file's keys.

void ReadBoardFile(BoardConfig& cfg, const QString& name, DateTimeValue now) {
    // The name is reduced before BoardDir is prepended (with no separator added), so it cannot
    // reach outside that directory.
    const QString fname = CompleteBoardName(PlainFileName(name));
    IniFile ini(cfg.BoardDir + fname);
    ReadBoardIni(cfg, ini, fname, now);
}

void WriteBoardFile(const BoardConfig& cfg, const QString& name) {
    const QString fname = CompleteBoardName(PlainFileName(name));
    IniFile ini(cfg.BoardDir + fname);
    WriteBoardIni(cfg, ini, fname);
    // Nothing is written until every key has been set in memory.
    ini.save();
}
