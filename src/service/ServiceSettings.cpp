/*
 * Turns the [MQTT] section of the general settings into a ServiceSettings, checking every name
 * that goes into topics and, when TLS is on, the files it names, and throwing QuorvelError with a
 * reason the operator can act on. When Host is empty the result says no broker, and nothing else
 * is checked and no password is read. IsTopicLevel is the single test shared by the discovery
 * prefix, the client id and each level of the prefix. ServiceLog writes one prefixed line to
 * standard error under a lock, so lines from several threads never mix.
 */
#include "service/ServiceSettings.h"

#include "core/QuorvelError.h"
#include "core/config/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSysInfo>
#include <cstdio>

using namespace Qt::StringLiterals;

ServiceSettings LoadServiceSettings(const QString& generalPath) {
    const IniFile ini(generalPath);
    const QString m = u"MQTT"_s;
    ServiceSettings s;
    MqttConnection& c = s.connection;
    c.host = ini.readString(m, u"Host"_s, {});
    // An empty Host turns the whole MQTT part off; the fields after it are still read but never
    // validated.
    s.mqtt = !c.host.isEmpty();
    c.port = ini.readInteger(m, u"Port"_s, 1883);
    c.tls = ini.readBool(m, u"TLS"_s, false);
    c.caFile = ini.readString(m, u"CaFile"_s, {});
    c.certFile = ini.readString(m, u"CertFile"_s, {});
    c.keyFile = ini.readString(m, u"KeyFile"_s, {});
    // With no ClientId the id is built from this machine's host name, so two machines under the
    // same settings still get distinct ids.
    c.clientId = ini.readString(m, u"ClientId"_s, u"quorvel-"_s + QSysInfo::machineHostName());
    c.user = ini.readString(m, u"User"_s, {});
    s.prefix = ini.readString(m, u"Prefix"_s, s.prefix);
    // Trailing slashes are dropped so topics can be joined with one '/': "plant/" becomes "plant"
    // and "plant//" becomes "plant". A prefix of only "/" ends up empty and is refused below.
    while (s.prefix.endsWith(u'/'))
        s.prefix.chop(1);
    s.discovery = ini.readString(m, u"Discovery"_s, {}).trimmed();
    if (!s.mqtt) return s;
    if (!s.discovery.isEmpty() && !IsTopicLevel(s.discovery))
        throw QuorvelError(u"[MQTT] Discovery invalido: \"%1\" (homeassistant, o vacio)"_s.arg(s.discovery));
    // What names topics must be a topic name: the broker refuses the rest, and a refused
    // subscription or publication is no lost connection to retry every two seconds.
    if (c.clientId.isEmpty() || !IsTopicLevel(c.clientId))
        throw QuorvelError(u"[MQTT] ClientId invalido: \"%1\" (sin +, #, / ni vacio)"_s.arg(c.clientId));
    // Every level between the slashes is checked, so "plant//a" fails on its empty middle level.
    for (const QString& level : s.prefix.split(u'/'))
        if (!IsTopicLevel(level))
            throw QuorvelError(
                u"[MQTT] Prefix invalido: \"%1\" (sin +, # ni niveles vacios)"_s.arg(s.prefix));
    // The CaFile test runs only when it is set; an empty CaFile keeps its meaning of the system's
    // authorities.
    if (c.tls) {
        // With TLS on, nothing goes out in the clear: every file it needs must be there.
        for (const auto& [key, file] :
             {std::pair{u"CaFile"_s, c.caFile}, {u"CertFile"_s, c.certFile}, {u"KeyFile"_s, c.keyFile}})
            if (!file.isEmpty() && !QFileInfo(file).isReadable())
                throw QuorvelError(u"[MQTT] %1: no se puede leer %2"_s.arg(key, file));
        // A certificate without its key, or a key without its certificate, is refused: both or
        // neither.
        if (c.certFile.isEmpty() != c.keyFile.isEmpty())
            throw QuorvelError(u"[MQTT] CertFile y KeyFile van juntos"_s);
    } else if (!c.certFile.isEmpty() || !c.keyFile.isEmpty()) {
        // Client files without TLS would be silently ignored, so they are refused.
        throw QuorvelError(u"[MQTT] CertFile y KeyFile piden TLS=1"_s);
    }
    const QString passwordFile = ini.readString(m, u"PasswordFile"_s, {});
    if (!passwordFile.isEmpty()) {
        QFile f(passwordFile);
        const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                            QFileDevice::WriteOther;
        if (!f.exists()) throw QuorvelError(u"No existe el archivo %1"_s.arg(passwordFile));
        const auto read = QFileDevice::ReadGroup | QFileDevice::ReadOther;
        // Any group or other permission is refused; the message says "leido" when others can read
        // the file and "escrito" when they can only write it.
        if (f.permissions() & others)
            throw QuorvelError(
                u"El archivo de la contrasena %1 puede ser %2 por otros usuarios (chmod 600)"_s.arg(
                    passwordFile, (f.permissions() & read) ? u"leido"_s : u"escrito"_s));
        if (!f.open(QIODevice::ReadOnly))
            throw QuorvelError(
                u"El archivo de la contrasena %1 debe poder leerlo el usuario del servicio: %2"_s.arg(
                    QFileInfo(passwordFile).absoluteFilePath(), f.errorString()));
        // The password as given: only the line end is not part of it.
        QByteArray line = f.readAll();
        // Only the first line counts: "secret\r\nmore" gives "secret". An empty file gives an
        // empty password.
        line = line.left(line.indexOf('\n') < 0 ? line.size() : line.indexOf('\n'));
        if (line.endsWith('\r')) line.chop(1);
        c.password = QString::fromUtf8(line);
    } else {
        // The environment is consulted only when no PasswordFile is set, so a file, once named,
        // always wins.
        c.password = qEnvironmentVariable("QUORVEL_MQTT_PASSWORD");
    }
    return s;
}

bool IsTopicLevel(const QString& level) {
    return !level.isEmpty() && !level.contains(u'+') && !level.contains(u'#') && !level.contains(u'/') &&
           !level.contains(QChar(0));
}

void ServiceLog(int priority, const QString& line) {
    // A function-local static, so the mutex is built once on first use, and every caller from
    // every thread shares it.
    static QMutex mutex;
    const QByteArray text = "<" + QByteArray::number(priority) + ">" + line.toUtf8() + "\n";
    QMutexLocker lock(&mutex);
    // The whole line goes out in one write under the lock, and the flush hands it over at once:
    // ServiceLog(4, "x") writes "<4>x\n".
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}
