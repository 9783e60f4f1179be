#pragma once
// The board file: one board's record as an INI file, and the names that become its paths.
#include "core/config/BoardConfig.h"

#include <QString>
#include <QStringList>

class IniFile;

// ---- Names that become paths ----------------------------------------------------------------

// Reduces a name that came from a file, the network or the operator to a plain file name: no
// directory part (either separator), no drive, never "." or "..". Empty when nothing is left.
QString PlainFileName(const QString& name);
// Appends ".qvb" to a name without extension.
QString CompleteBoardName(const QString& name);

// ---- Element sets as the board file stores them ---------------------------------------------

int EncodeElemER(uint16_t elemER);
// Returns ElemER; rljAlfa is set from the alphanumeric-part value.
uint16_t DecodeElemER(int stored, bool& rljAlfa);
int EncodeElemEL(uint16_t elemEL);
uint16_t DecodeElemEL(int stored);

// ---- Board files ----------------------------------------------------------------------------

// Reads cfg.BoardDir + name (".qvb" appended when it has no extension) into cfg. A missing
// file reads as all defaults. Throws QuorvelError "'x' is not a valid integer value" for a
// field digit count that is not a whole number; cfg then holds what was read up to there.
void ReadBoardFile(BoardConfig& cfg, const QString& name, DateTimeValue now);
// Stores cfg into cfg.BoardDir + name, keeping every key it does not touch. The file is
// replaced whole or not at all; throws QuorvelError "Unable to write to <path>" on failure.
void WriteBoardFile(const BoardConfig& cfg, const QString& name);

// The key-by-key work on an already loaded file, for tools that hold the file themselves.
// One table of the file's keys (BoardKeys.cpp) drives these two and BoardConfigToJson.
void ReadBoardIni(BoardConfig& cfg, const IniFile& ini, const QString& completedName, DateTimeValue now);
void WriteBoardIni(const BoardConfig& cfg, IniFile& ini, const QString& completedName);
