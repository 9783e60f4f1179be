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
    s.mqtt = !c.host.isEmpty();
    c.port = ini.readInteger(m, u"Port"_s, 1883);
    c.tls = ini.readBool(m, u"TLS"_s, false);
    c.caFile = ini.readString(m, u"CaFile"_s, {});
    c.clientId = ini.readString(m, u"ClientId"_s, u"quorvel-"_s + QSysInfo::machineHostName());
    c.user = ini.readString(m, u"User"_s, {});
    s.prefix = ini.readString(m, u"Prefix"_s, s.prefix);
    while (s.prefix.endsWith(u'/'))
        s.prefix.chop(1);
    const QString passwordFile = ini.readString(m, u"PasswordFile"_s, {});
    if (!passwordFile.isEmpty()) {
        QFile f(passwordFile);
        const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                            QFileDevice::WriteOther;
        if (!f.exists()) throw QuorvelError(u"No existe el archivo %1"_s.arg(passwordFile));
        if (f.permissions() & others)
            throw QuorvelError(
                u"El archivo de la contrasena %1 puede ser leido por otros usuarios (chmod 600)"_s.arg(
                    passwordFile));
        if (!f.open(QIODevice::ReadOnly))
            throw QuorvelError(u"Cannot open file \"%1\". %2"_s.arg(
                QFileInfo(passwordFile).absoluteFilePath(), f.errorString()));
        c.password = QString::fromUtf8(f.readAll()).section(u'\n', 0, 0).trimmed();
    } else {
        c.password = qEnvironmentVariable("QUORVEL_MQTT_PASSWORD");
    }
    return s;
}

void ServiceLog(int priority, const QString& line) {
    static QMutex mutex;
    const QByteArray text = "<" + QByteArray::number(priority) + ">" + line.toUtf8() + "\n";
    QMutexLocker lock(&mutex);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}
