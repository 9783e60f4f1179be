#pragma once
// The general settings file: what belongs to the program rather than to a board.
#include "core/config/BoardConfig.h"

#include <QString>
#include <QStringList>

// ---- General settings -----------------------------------------------------------------------

constexpr int kMaxAutoAbre = 250;

// Values of the general settings that belong to the program rather than to a board. ModoReloj,
// Tiempohora, Tiempofecha and SincRel live in a board record: the program's own, which every
// board read by the program starts from.
struct GeneralSettings {
    QStringList AutoAbreLista;
    bool AutoSync = false;
    bool SyncDone = false;
    DateTimeValue SyncDate = 0;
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
void LoadGeneralSettings(const QString& path, GeneralSettings& gs, BoardConfig& cfg, DateTimeValue now);
void SaveGeneralSettings(const QString& path, const GeneralSettings& gs, const BoardConfig& cfg);

// Reads a board file as opening it in the program does: the program's own record (serial
// defaults, the general settings at generalPath, empty for defaults), then the file. A name without an
// extension is the board file NAME.qvb. The general settings go to *gs when asked for. Throws QuorvelError
// "No existe el archivo <file>" when it is missing.
BoardConfig OpenBoardFile(const QString& file, const QString& generalPath, const QDateTime& now,
                          GeneralSettings* gs = nullptr);
