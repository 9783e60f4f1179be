#include "service/MqttClient.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRetryMs = 2000;
constexpr int kMiscMs = 1000;

QString why(int rc) {
    if (rc == MOSQ_ERR_ERRNO) return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}
} // namespace

MqttClient::MqttClient(const MqttConnection& connection, QObject* parent)
    : QObject(parent), m_conn(connection) {
    static std::once_flag init;
    std::call_once(init, [] { mosquitto_lib_init(); });
    const bool clean = !m_conn.persistentSession || m_conn.clientId.isEmpty();
    m_mosq = mosquitto_new(m_conn.clientId.isEmpty() ? nullptr : m_conn.clientId.toUtf8().constData(), clean,
                           this);
    m_misc = new QTimer(this);
    m_misc->setInterval(kMiscMs);
    connect(m_misc, &QTimer::timeout, this, [this] {
        if (m_read) afterCall(mosquitto_loop_misc(m_mosq));
    });
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, &MqttClient::tryConnect);
    if (!m_mosq) return;
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Commands, acknowledgements and states are small packets that must go at once: with Nagle's
    // algorithm one waits for the peer's delayed acknowledgement of the one before (40 ms).
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    if (!m_conn.user.isEmpty())
        mosquitto_username_pw_set(m_mosq, m_conn.user.toUtf8().constData(),
                                  m_conn.password.isEmpty() ? nullptr : m_conn.password.toUtf8().constData());
    if (m_conn.tls) {
        // A TLS set-up that fails leaves the client unusable: it never connects in the clear.
        const QByteArray ca = m_conn.caFile.toLocal8Bit(), cert = m_conn.certFile.toLocal8Bit(),
                         key = m_conn.keyFile.toLocal8Bit();
        const int rc = mosquitto_tls_set(
            m_mosq, ca.isEmpty() ? nullptr : ca.constData(), ca.isEmpty() ? "/etc/ssl/certs" : nullptr,
            cert.isEmpty() ? nullptr : cert.constData(), key.isEmpty() ? nullptr : key.constData(), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            m_setupError = u"TLS: %1"_s.arg(why(rc));
            return;
        }
    }
    if (!m_conn.willTopic.isEmpty())
        mosquitto_will_set(m_mosq, m_conn.willTopic.toUtf8().constData(),
                           static_cast<int>(m_conn.willPayload.size()), m_conn.willPayload.constData(), 1,
                           true);
    mosquitto_connect_callback_set(m_mosq, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttClient::onDisconnect);
    mosquitto_message_callback_set(m_mosq, &MqttClient::onMessage);
    mosquitto_publish_callback_set(m_mosq, [](struct mosquitto*, void* self, int mid) {
        static_cast<MqttClient*>(self)->m_unacked.remove(mid);
    });
}

MqttClient::~MqttClient() {
    dropSocket();
    if (m_mosq) mosquitto_destroy(m_mosq);
}

QString MqttClient::SetupError() const {
    if (!m_mosq) return u"the MQTT client could not be created"_s;
    return m_setupError;
}

void MqttClient::Start() {
    if (!SetupError().isEmpty()) {
        emit disconnected(SetupError());
        return;
    }
    m_misc->start();
    tryConnect();
}

void MqttClient::tryConnect() {
    const int rc = m_everTried ? mosquitto_reconnect_async(m_mosq)
                               : mosquitto_connect_async(m_mosq, m_conn.host.toUtf8().constData(),
                                                         m_conn.port, m_conn.keepAlive);
    m_everTried = true;
    if (rc != MOSQ_ERR_SUCCESS) {
        lost(why(rc));
        return;
    }
    watchSocket();
}

void MqttClient::watchSocket() {
    dropSocket();
    const int fd = mosquitto_socket(m_mosq);
    if (fd < 0) {
        lost(u"no socket"_s);
        return;
    }
    m_read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_read, &QSocketNotifier::activated, this, [this] { afterCall(mosquitto_loop_read(m_mosq, 1)); });
    m_write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(m_write, &QSocketNotifier::activated, this,
            [this] { afterCall(mosquitto_loop_write(m_mosq, 1)); });
    updateWrite();
}

// Later: the library reports a lost connection from inside the notifier's own signal.
void MqttClient::dropSocket() {
    for (QSocketNotifier* n : {m_read, m_write})
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    m_read = nullptr;
    m_write = nullptr;
}

void MqttClient::lost(const QString& reason) {
    dropSocket();
    m_unacked.clear(); // a new connection starts afresh
    const bool was = m_connected;
    m_connected = false;
    if (!m_finishing && !m_retry->isActive()) m_retry->start();
    if (was || !m_toldDown) {
        m_toldDown = true;
        emit disconnected(reason);
    }
}

void MqttClient::afterCall(int rc) {
    // A call the library refuses for what it was given (a topic that is none, a payload too
    // large) has lost no connection: it is the caller's to report.
    if (rc == MOSQ_ERR_INVAL || rc == MOSQ_ERR_PAYLOAD_SIZE || rc == MOSQ_ERR_MALFORMED_UTF8 ||
        rc == MOSQ_ERR_OVERSIZE_PACKET) {
        updateWrite();
        return;
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        if (m_read) // not already handled by the disconnect callback
            lost(why(rc));
        return;
    }
    updateWrite();
}

void MqttClient::updateWrite() {
    if (m_write) m_write->setEnabled(mosquitto_want_write(m_mosq));
}

bool MqttClient::Publish(const QString& topic, const QByteArray& payload, int qos, bool retain) {
    if (!m_connected) return false;
    int mid = 0;
    const int rc = mosquitto_publish(m_mosq, &mid, topic.toUtf8().constData(),
                                     static_cast<int>(payload.size()), payload.constData(), qos, retain);
    if (rc == MOSQ_ERR_SUCCESS && qos > 0) m_unacked.insert(mid);
    afterCall(rc);
    return rc == MOSQ_ERR_SUCCESS;
}

bool MqttClient::Subscribe(const QString& pattern, int qos) {
    if (!m_connected) return false;
    const int rc = mosquitto_subscribe(m_mosq, nullptr, pattern.toUtf8().constData(), qos);
    afterCall(rc);
    return rc == MOSQ_ERR_SUCCESS;
}

void MqttClient::Finish(int timeoutMs) {
    m_finishing = true;
    m_retry->stop();
    m_misc->stop();
    dropSocket(); // driven here until the end
    if (!m_connected) return;
    // Until the broker has every message: written, and acknowledged where asked for (the library
    // holds back messages beyond its window of unacknowledged ones without wanting to write).
    const QDeadlineTimer deadline(timeoutMs);
    while ((mosquitto_want_write(m_mosq) || !m_unacked.isEmpty()) && !deadline.hasExpired())
        if (mosquitto_loop(m_mosq, 50, 1) != MOSQ_ERR_SUCCESS) break;
    mosquitto_disconnect(m_mosq);
    while (mosquitto_want_write(m_mosq) && !deadline.hasExpired())
        if (mosquitto_loop(m_mosq, 50, 1) != MOSQ_ERR_SUCCESS) break;
    m_connected = false;
}

void MqttClient::onConnect(struct mosquitto*, void* self, int rc) {
    auto* c = static_cast<MqttClient*>(self);
    if (rc != 0) {
        c->lost(QString::fromUtf8(mosquitto_connack_string(rc)));
        return;
    }
    c->m_connected = true;
    c->m_toldDown = false;
    emit c->connected();
}

void MqttClient::onDisconnect(struct mosquitto*, void* self, int rc) {
    auto* c = static_cast<MqttClient*>(self);
    if (c->m_finishing) return;
    c->lost(rc == 0 ? u"disconnected"_s : why(rc == MOSQ_ERR_ERRNO ? rc : MOSQ_ERR_CONN_LOST));
}

void MqttClient::onMessage(struct mosquitto*, void* self, const struct mosquitto_message* m) {
    auto* c = static_cast<MqttClient*>(self);
    emit c->message(QString::fromUtf8(m->topic),
                    QByteArray(static_cast<const char*>(m->payload), m->payloadlen), m->retain);
}
