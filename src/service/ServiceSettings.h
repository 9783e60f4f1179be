#pragma once
#include "service/MqttClient.h"

#include <QString>

// The service's part of the general settings, section [MQTT]: Host (empty: no broker), Port,
// TLS, CaFile, CertFile, KeyFile, ClientId, User, PasswordFile, Prefix and Discovery. The password is never
// in the settings file: it is read from PasswordFile, which must be readable by its owner alone, or taken
// from the environment variable QUORVEL_MQTT_PASSWORD.
struct ServiceSettings {
    bool mqtt = false;
    MqttConnection connection;
    QString prefix = QStringLiteral("quorvel");
    // [MQTT] Discovery=homeassistant: each board announced as a device to Home Assistant, under
    // this discovery prefix (empty: not announced).
    QString discovery;
};

// Throws QuorvelError, with the reason, when the password file cannot be used, when a name that
// goes into topics is no topic level, or when TLS is on and a file it needs cannot be read.
ServiceSettings LoadServiceSettings(const QString& generalPath);

// Whether text can stand as one level of a topic: not empty, no '+', '#', '/' or NUL.
bool IsTopicLevel(const QString& level);

// One line of the service's own log on standard error, with the priority prefix the system
// journal reads ("<3>" error, "<4>" warning, "<6>" information). Safe from any thread.
void ServiceLog(int priority, const QString& line);
