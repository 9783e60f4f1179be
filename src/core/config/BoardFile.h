#pragma once
#include "CVuQuorvel.h"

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
void ReadBoardFile(TBoardConfig& cfg, const QString& name, TDateTime now);
// Stores cfg into cfg.BoardDir + name, keeping every key it does not touch. The file is
// replaced whole or not at all; throws QuorvelError "Unable to write to <path>" on failure.
void WriteBoardFile(const TBoardConfig& cfg, const QString& name);

// The same on the program-wide record, at the current time.
void ReadBoardFile(const QString& name);
void WriteBoardFile(const QString& name);

// The key-by-key work on an already loaded file, for tools that hold the file themselves.
void ReadBoardIni(TBoardConfig& cfg, const IniFile& ini, const QString& completedName, TDateTime now);
void WriteBoardIni(const TBoardConfig& cfg, IniFile& ini, const QString& completedName);

// ---- General settings -----------------------------------------------------------------------

constexpr int kMaxAutoAbre = 250;

// Values of the general settings that belong to the program rather than to a board. ModoReloj,
// Tiempohora, Tiempofecha and SincRel live in the board record (CurrentBoardConfig).
struct TGeneralSettings {
    QStringList AutoAbreLista;
    bool AutoSync = false;
    bool SyncDone = false;
    TDateTime SyncDate = 0;
    // Where the search request goes (section RED), and the device path of COM1..COM20 (SERIAL).
    QString BroadcastAddress = QStringLiteral("255.255.255.255");
    int BroadcastPort = 30718;
    QStringList SerialDevices; // 20 paths
    // The mail channel (section CORREO); the passwords are never in this file.
    QString SmtpServer, SmtpLogin, Mailbox, Pop3Server;
    int SmtpPort = 35, Pop3Port = 110;
};

QStringList DefaultSerialDevices();

QString GeneralSettingsFileName();
void LoadGeneralSettings(const QString& path, TGeneralSettings& gs, TBoardConfig& cfg, TDateTime now);
void SaveGeneralSettings(const QString& path, const TGeneralSettings& gs, const TBoardConfig& cfg);

// ---- Event log ------------------------------------------------------------------------------

namespace EventLog {
enum Code { ErrorConexion = 0, PuertoOcupado = 1, Sincronizados = 2, NoExiste = 3, DatoIncorrecto = 4, SinDatos = 5 };

QString EventText(int code);
// Log file name of a board: its Nombre without the last four characters (".qvb"), with ".log"
// appended when what is left has no extension. Always a plain file name.
QString LogFileName(const QString& nombre);

// Append one line to dir/fileName (fileName reduced to a plain name). Throws QuorvelError when
// the line cannot be written.
void LogText(const QString& dir, const QString& fileName, const QString& text, TDateTime now);
void LogEvent(const QString& dir, const QString& fileName, int code, TDateTime now);

// The board forms: the log beside the board file, named after the board.
void LogText(const TBoardConfig& board, const QString& text, TDateTime now);
void LogEvent(const TBoardConfig& board, int code, TDateTime now);
} // namespace EventLog
