#include "service/MqttClient.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRetryMs = 2000;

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
    if (!m_mosq) return;
    mosquitto_threaded_set(m_mosq, true); // driven by a thread of this class, not the library's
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
        auto* c = static_cast<MqttClient*>(self);
        std::lock_guard<std::mutex> hold(c->m_lock);
        if (!c->m_unacked.remove(mid)) c->m_ackedEarly.insert(mid);
    });
}

MqttClient::~MqttClient() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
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
    if (m_thread.joinable()) return;
    m_thread = std::thread([this] { run(); });
}

// The network thread: connects, runs the library's loop (reads, writes, keep-alive) while the
// connection lasts, and after a loss or a refusal waits two seconds and connects again.
void MqttClient::run() {
    bool first = true;
    while (!m_finishing) {
        m_saidLost = false;
        // Not blocking: an address that does not answer never holds up a stop.
        int rc = first ? mosquitto_connect_async(m_mosq, m_conn.host.toUtf8().constData(), m_conn.port,
                                                 m_conn.keepAlive)
                       : mosquitto_reconnect_async(m_mosq);
        first = false;
        while (rc == MOSQ_ERR_SUCCESS && !m_finishing) {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                if (m_quit) return;
            }
            rc = mosquitto_loop(m_mosq, 100, 1);
        }
        if (m_finishing) break;
        lostOnThread(why(rc));
        if (!waitRetry()) return;
    }
    // Finishing: the loop runs until Finish has disconnected.
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_quit) return;
        }
        if (mosquitto_loop(m_mosq, 50, 1) != MOSQ_ERR_SUCCESS) {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait_for(hold, std::chrono::milliseconds(50), [this] { return m_quit; });
        }
    }
}

bool MqttClient::waitRetry() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_wake.wait_for(hold, std::chrono::milliseconds(kRetryMs), [this] { return m_quit || m_finishing; });
    return !m_quit && !m_finishing;
}

void MqttClient::lostOnThread(const QString& reason) {
    if (std::exchange(m_saidLost, true)) return;
    QMetaObject::invokeMethod(
        this, [this, reason] { lost(reason); }, Qt::QueuedConnection);
}

void MqttClient::lost(const QString& reason) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_unacked.clear(); // a new connection starts afresh
        m_ackedEarly.clear();
    }
    const bool was = m_connected;
    m_connected = false;
    if (m_finishing) return;
    if (was || !m_toldDown) {
        m_toldDown = true;
        emit disconnected(reason);
    }
}

bool MqttClient::Publish(const QString& topic, const QByteArray& payload, int qos, bool retain) {
    if (!m_connected) return false;
    int mid = 0;
    const int rc = mosquitto_publish(m_mosq, &mid, topic.toUtf8().constData(),
                                     static_cast<int>(payload.size()), payload.constData(), qos, retain);
    if (rc == MOSQ_ERR_SUCCESS && qos > 0) {
        // The acknowledgement may have come already, on the network thread.
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_ackedEarly.remove(mid)) m_unacked.insert(mid);
    }
    return rc == MOSQ_ERR_SUCCESS;
}

bool MqttClient::Subscribe(const QString& pattern, int qos) {
    if (!m_connected) return false;
    return mosquitto_subscribe(m_mosq, nullptr, pattern.toUtf8().constData(), qos) == MOSQ_ERR_SUCCESS;
}

void MqttClient::Finish(int timeoutMs) {
    const bool wasConnected = m_connected;
    m_finishing = true;
    m_wake.notify_all();
    if (!m_thread.joinable()) return;
    // Until the broker has every message: written, and acknowledged where asked for (the library
    // holds back messages beyond its window of unacknowledged ones without wanting to write).
    const QDeadlineTimer deadline(timeoutMs);
    if (wasConnected) {
        while (!deadline.hasExpired()) {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                if (m_unacked.isEmpty() && !mosquitto_want_write(m_mosq)) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        mosquitto_disconnect(m_mosq);
        while (mosquitto_want_write(m_mosq) && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_connected = false;
}

void MqttClient::onConnect(struct mosquitto*, void* self, int rc) {
    auto* c = static_cast<MqttClient*>(self);
    if (rc != 0) {
        c->lostOnThread(QString::fromUtf8(mosquitto_connack_string(rc)));
        return;
    }
    QMetaObject::invokeMethod(
        c,
        [c] {
            c->m_connected = true;
            c->m_toldDown = false;
            emit c->connected();
        },
        Qt::QueuedConnection);
}

void MqttClient::onDisconnect(struct mosquitto*, void* self, int rc) {
    auto* c = static_cast<MqttClient*>(self);
    if (c->m_finishing) return;
    c->lostOnThread(rc == 0 ? u"disconnected"_s : why(rc == MOSQ_ERR_ERRNO ? rc : MOSQ_ERR_CONN_LOST));
}

void MqttClient::onMessage(struct mosquitto*, void* self, const struct mosquitto_message* m) {
    auto* c = static_cast<MqttClient*>(self);
    QMetaObject::invokeMethod(
        c,
        [c, topic = QString::fromUtf8(m->topic),
         payload = QByteArray(static_cast<const char*>(m->payload), m->payloadlen),
         retain = m->retain] { emit c->message(topic, payload, retain); },
        Qt::QueuedConnection);
}
