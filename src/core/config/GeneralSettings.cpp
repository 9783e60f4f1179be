/*
 * Loads and saves the application-wide settings file through IniFile, filling a GeneralSettings
 * and the clock and sync fields of a BoardConfig, and opens board files. OpenBoardFile finds the
 * file and loads the general settings into a fresh BoardConfig. It then reads the board file into
 * that same config, so the general values are in place before the board file is read. Each setting
 * falls back to a fixed default when its key is absent.
 */
#include "core/config/GeneralSettings.h"

#include "core/QuorvelError.h"
#include "core/config/BoardFile.h"
#include "core/config/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
QString num(int i) {
    return QString::number(i);
}
} // namespace

// ---- General settings -----------------------------------------------------------------------

QString GeneralSettingsFileName() {
    // The file sits beside the executable, not in the working directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"ConfigGeneral.qvb"_s);
}

void LoadGeneralSettings(const QString& path, GeneralSettings& gs, BoardConfig& cfg, DateTimeValue now) {
    IniFile ini(path);
    gs.AutoAbreLista.clear();
    for (int i = 0; i < kMaxAutoAbre; ++i)
        if (const auto v = ini.value(u"AUTO"_s, "AA"_L1 + num(i))) gs.AutoAbreLista << *v;
    const QString s = u"RELOJ"_s;
    cfg.ModoReloj = ini.readInteger(s, u"ModoReloj"_s, 1);
    cfg.Tiempohora = ini.readInteger(s, u"Tiempohora"_s, 5);
    cfg.Tiempofecha = ini.readInteger(s, u"Tiempofecha"_s, 2);
    gs.AutoSync = ini.readBool(s, u"AutoSync"_s, false);
    gs.SyncDone = ini.readBool(s, u"SyncDone"_s, false);
    // The default is today's date at midnight, taken from now.
    gs.SyncDate = ini.readDate(s, u"SyncDate"_s, DateTimeText::fromDate(DateTimeText::datePart(now)));
    cfg.SincRel = ini.readBool(u"METACT"_s, u"SincRel"_s, true);
    gs.BroadcastAddress = ini.readString(u"RED"_s, u"Broadcast"_s, u"255.255.255.255"_s);
    gs.BroadcastPort = ini.readInteger(u"RED"_s, u"Puerto"_s, 30718);
    const QString m = u"CORREO"_s;
    gs.SmtpServer = ini.readString(m, u"ServidorSMTP"_s, {});
    gs.SmtpPort = ini.readInteger(m, u"PuertoSMTP"_s, 35);
    gs.SmtpLogin = ini.readString(m, u"CuentaSMTP"_s, {});
    gs.Mailbox = ini.readString(m, u"Buzon"_s, {});
    gs.Pop3Server = ini.readString(m, u"ServidorPOP3"_s, {});
    gs.Pop3Port = ini.readInteger(m, u"PuertoPOP3"_s, 110);
    const QStringList defaults = DefaultSerialDevices();
    gs.SerialDevices.clear();
    // The list always has 20 entries; entry i-1 comes from key COMi or from the platform default
    // at that index.
    for (int i = 1; i <= 20; ++i)
        gs.SerialDevices << ini.readString(u"SERIAL"_s, "COM"_L1 + num(i), defaults[i - 1]);
}

QStringList DefaultSerialDevices() {
    QStringList d;
    for (int i = 0; i < 20; ++i)
#ifdef Q_OS_WIN
        d << u"COM%1"_s.arg(i + 1);
#else
        // Windows names start at COM1 and others at /dev/ttyS0, so key COM1 defaults to /dev/ttyS0
        // on other platforms.
        d << u"/dev/ttyS%1"_s.arg(i);
#endif
    return d;
}

void SaveGeneralSettings(const QString& path, const GeneralSettings& gs, const BoardConfig& cfg) {
    IniFile ini(path);
    // The section is cleared first so a shorter list leaves no old keys; entries are renumbered
    // from AA0, which closes any gaps seen on load.
    ini.eraseSection(u"AUTO"_s);
    for (int i = 0; i < qMin<int>(gs.AutoAbreLista.size(), kMaxAutoAbre); ++i)
        ini.writeString(u"AUTO"_s, "AA"_L1 + num(i), gs.AutoAbreLista[i]);
    const QString s = u"RELOJ"_s;
    ini.writeInteger(s, u"ModoReloj"_s, cfg.ModoReloj);
    ini.writeInteger(s, u"Tiempohora"_s, cfg.Tiempohora);
    ini.writeInteger(s, u"Tiempofecha"_s, cfg.Tiempofecha);
    ini.writeBool(s, u"AutoSync"_s, gs.AutoSync);
    ini.writeBool(s, u"SyncDone"_s, gs.SyncDone);
    ini.writeDate(s, u"SyncDate"_s, gs.SyncDate);
    ini.writeBool(u"METACT"_s, u"SincRel"_s, cfg.SincRel);
    ini.writeString(u"RED"_s, u"Broadcast"_s, gs.BroadcastAddress);
    ini.writeInteger(u"RED"_s, u"Puerto"_s, gs.BroadcastPort);
    // SERIAL is not cleared, and only the first 20 devices are written.
    for (int i = 1; i <= qMin<int>(20, gs.SerialDevices.size()); ++i)
        ini.writeString(u"SERIAL"_s, "COM"_L1 + num(i), gs.SerialDevices[i - 1]);
    const QString m = u"CORREO"_s;
    ini.writeString(m, u"ServidorSMTP"_s, gs.SmtpServer);
    ini.writeInteger(m, u"PuertoSMTP"_s, gs.SmtpPort);
    ini.writeString(m, u"CuentaSMTP"_s, gs.SmtpLogin);
    ini.writeString(m, u"Buzon"_s, gs.Mailbox);
    ini.writeString(m, u"ServidorPOP3"_s, gs.Pop3Server);
    ini.writeInteger(m, u"PuertoPOP3"_s, gs.Pop3Port);
    ini.save();
}

BoardConfig OpenBoardFile(const QString& file, const QString& generalPath, const QDateTime& now,
                          GeneralSettings* gs) {
    const QFileInfo given(file);
    // A path that is not an existing file is completed through CompleteBoardName within the same
    // directory.
    const QFileInfo fi(given.isFile() ? file : given.dir().filePath(CompleteBoardName(given.fileName())));
    // The error names the path as given, not the completed one.
    if (!fi.isFile()) throw QuorvelError(u"No existe el archivo %1"_s.arg(file));
    BoardConfig cfg;
    // These are preset before any read, and LoadGeneralSettings leaves both fields alone.
    cfg.puerto = 0;
    cfg.bps = 2;
    GeneralSettings settings;
    LoadGeneralSettings(generalPath, settings, cfg, DateTimeText::fromQDateTime(now));
    // gs may be null, in which case the loaded settings are discarded.
    if (gs) *gs = settings;
    // BoardDir is absolute and ends with a slash.
    cfg.BoardDir = fi.absolutePath() + u'/';
    ReadBoardFile(cfg, fi.fileName(), DateTimeText::fromQDateTime(now));
    return cfg;
}
