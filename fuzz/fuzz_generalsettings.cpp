// Arbitrary bytes as the general settings file: reading never crashes, and what was read, once
// written, reads back the same (a write loses or changes nothing the reader took, except that a
// line break inside a value is written as a blank).
#include "core/QuorvelError.h"
#include "core/config/BoardFile.h"
#include "core/config/DateTimeText.h"
#include "core/config/GeneralSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
void flatten(QString& s) {
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
}
void flatten(GeneralSettings& g) {
    for (QString& s : g.AutoAbreLista)
        flatten(s);
    for (QString& s : g.SerialDevices)
        flatten(s);
    for (QString* s : {&g.BroadcastAddress, &g.SmtpServer, &g.SmtpLogin, &g.Mailbox, &g.Pop3Server})
        flatten(*s);
}

bool same(const GeneralSettings& a, const GeneralSettings& b) {
    return a.AutoAbreLista == b.AutoAbreLista && a.AutoSync == b.AutoSync && a.SyncDone == b.SyncDone &&
           a.SyncDate == b.SyncDate && a.BroadcastAddress == b.BroadcastAddress &&
           a.BroadcastPort == b.BroadcastPort && a.SerialDevices == b.SerialDevices &&
           a.SmtpServer == b.SmtpServer && a.SmtpLogin == b.SmtpLogin && a.Mailbox == b.Mailbox &&
           a.Pop3Server == b.Pop3Server && a.SmtpPort == b.SmtpPort && a.Pop3Port == b.Pop3Port;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("ConfigGeneral.qvb")),
                  out = dir.filePath(QStringLiteral("Copia.qvb"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    f.close();
    QFile::remove(out);
    const DateTimeValue now = DateTimeText::fromQDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 30)));
    GeneralSettings first, second;
    BoardConfig cfg1, cfg2;
    try {
        LoadGeneralSettings(in, first, cfg1, now);
    } catch (const QuorvelError&) {
        return 0;
    }
    try {
        SaveGeneralSettings(out, first, cfg1);
        LoadGeneralSettings(out, second, cfg2, now);
    } catch (const QuorvelError&) {
        return 0; // a value the file cannot hold is refused, not written half
    }
    flatten(first);
    if (!same(first, second) || cfg1.ModoReloj != cfg2.ModoReloj || cfg1.Tiempohora != cfg2.Tiempohora ||
        cfg1.Tiempofecha != cfg2.Tiempofecha || cfg1.SincRel != cfg2.SincRel)
        std::abort();
    return 0;
}
