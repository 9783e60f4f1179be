#include "service/MqttClient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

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
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const bool clean = !m_conn.persistentSession || m_conn.clientId.isEmpty();
    m_mosq = mosquitto_new(m_conn.clientId.isEmpty() ? nullptr : m_conn.clientId.toUtf8().constData(), clean,
                           this);
    if (!m_mosq) return;
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Commands, acknowledgements and states are small packets that must go at once: with Nagle's
    // algorithm one waits for the peer's delayed acknowledgement of the one before (40 ms).
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    // The statuses of a plant's burst go out together, not twenty at a time, each twenty waiting
    // for the broker's acknowledgements of the twenty before.
    mosquitto_int_option(m_mosq, MOSQ_OPT_SEND_MAXIMUM, kSendWindow);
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
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
    }
    wakeThread();
    if (m_thread.joinable()) m_thread.join();
    if (m_mosq) mosquitto_destroy(m_mosq);
    if (m_wakeFd >= 0) close(m_wakeFd);
}

QString MqttClient::SetupError() const {
    if (!m_mosq) return u"the MQTT client could not be created"_s;
    if (m_wakeFd < 0) return u"the MQTT client's thread could not be woken"_s;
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

void MqttClient::wakeThread() {
    m_wake.notify_all();
    const quint64 one = 1;
    if (m_wakeFd >= 0 && write(m_wakeFd, &one, sizeof one) < 0) {
        // already woken: the counter is full of wake-ups
    }
}

bool MqttClient::quitting() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_quit;
}

// The network thread, the only one that calls the library: connects, serves the connection while
// it lasts, and after a loss or a refusal waits two seconds and connects again.
void MqttClient::run() {
    bool first = true;
    while (!m_finishing && !quitting()) {
        m_saidLost = false;
        m_netConnected = false;
        // Not blocking: an address that does not answer never holds up a stop.
        int rc = first ? mosquitto_connect_async(m_mosq, m_conn.host.toUtf8().constData(), m_conn.port,
                                                 m_conn.keepAlive)
                       : mosquitto_reconnect_async(m_mosq);
        first = false;
        if (rc == MOSQ_ERR_SUCCESS) rc = serve();
        if (m_finishing || quitting()) break;
        lostOnThread(why(rc));
        if (!waitRetry()) break;
    }
}

// One connection: what this thread's owner gave is handed to the library, the socket is
// polled for reading and, when the library has something to write, for writing, and the
// keep-alive runs every second. poll, not select: a process with a thousand boards has
// descriptors past select's limit. Returns why the connection ended (success: asked to).
int MqttClient::serve() {
    QElapsedTimer misc;
    misc.start();
    bool disconnecting = false;
    std::optional<QDeadlineTimer> deadline; // from the moment the owner asks to finish
    for (;;) {
        QList<Out> out;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_quit) return MOSQ_ERR_SUCCESS;
            out = std::exchange(m_out, {});
        }
        for (const Out& o : std::as_const(out)) {
            if (!m_netConnected) continue; // nothing is queued while disconnected
            int mid = 0;
            const int rc = o.subscribe ? mosquitto_subscribe(m_mosq, nullptr, o.topic.constData(), o.qos)
                                       : mosquitto_publish(m_mosq, &mid, o.topic.constData(),
                                                           static_cast<int>(o.payload.size()),
                                                           o.payload.constData(), o.qos, o.retain);
            if (rc == MOSQ_ERR_SUCCESS && !o.subscribe && o.qos > 0) m_unacked.insert(mid);
            // A call refused for what it was given lost no connection; any other error did.
            if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_INVAL && rc != MOSQ_ERR_PAYLOAD_SIZE &&
                rc != MOSQ_ERR_MALFORMED_UTF8 && rc != MOSQ_ERR_OVERSIZE_PACKET && rc != MOSQ_ERR_NO_CONN)
                return rc;
        }
        if (m_finishing) {
            // Until the broker has every message: written, and acknowledged where asked for (the
            // library holds back messages beyond its window of unacknowledged ones without
            // wanting to write); then a clean disconnect, written before the thread ends.
            if (!deadline) deadline = QDeadlineTimer(m_finishMs);
            if (!disconnecting &&
                ((m_unacked.isEmpty() && !mosquitto_want_write(m_mosq)) || deadline->hasExpired())) {
                mosquitto_disconnect(m_mosq);
                disconnecting = true;
            }
            if (disconnecting && (!mosquitto_want_write(m_mosq) || deadline->hasExpired()))
                return MOSQ_ERR_SUCCESS;
        }
        const int sock = mosquitto_socket(m_mosq);
        if (sock < 0) return disconnecting ? MOSQ_ERR_SUCCESS : MOSQ_ERR_NO_CONN;
        pollfd fds[2] = {{sock, static_cast<short>(POLLIN | (mosquitto_want_write(m_mosq) ? POLLOUT : 0)), 0},
                         {m_wakeFd, POLLIN, 0}};
        if (poll(fds, 2, 100) < 0 && errno != EINTR) return MOSQ_ERR_ERRNO;
        if (fds[1].revents & POLLIN) {
            quint64 count = 0;
            if (read(m_wakeFd, &count, sizeof count) < 0) {
                // nothing to take: another pass took it
            }
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            if (const int rc = mosquitto_loop_read(m_mosq, 1); rc != MOSQ_ERR_SUCCESS)
                return disconnecting ? MOSQ_ERR_SUCCESS : rc;
        }
        if ((fds[0].revents & POLLOUT) || mosquitto_want_write(m_mosq)) {
            if (const int rc = mosquitto_loop_write(m_mosq, 1); rc != MOSQ_ERR_SUCCESS)
                return disconnecting ? MOSQ_ERR_SUCCESS : rc;
        }
        if (misc.elapsed() >= 1000) {
            misc.restart();
            if (const int rc = mosquitto_loop_misc(m_mosq); rc != MOSQ_ERR_SUCCESS)
                return disconnecting ? MOSQ_ERR_SUCCESS : rc;
        }
    }
}

bool MqttClient::waitRetry() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_wake.wait_for(hold, std::chrono::milliseconds(kRetryMs), [this] { return m_quit || m_finishing; });
    return !m_quit && !m_finishing;
}

void MqttClient::lostOnThread(const QString& reason) {
    m_netConnected = false;
    m_unacked.clear(); // a new connection starts afresh
    if (std::exchange(m_saidLost, true)) return;
    QMetaObject::invokeMethod(
        this, [this, reason] { lost(reason); }, Qt::QueuedConnection);
}

void MqttClient::lost(const QString& reason) {
    const bool was = m_connected;
    m_connected = false;
    if (m_finishing) return;
    if (was || !m_toldDown) {
        m_toldDown = true;
        emit disconnected(reason);
    }
}

// Handed to the network thread; what the library would refuse at once (a topic that is none, a
// payload too large) is refused here.
bool MqttClient::Publish(const QString& topic, const QByteArray& payload, int qos, bool retain) {
    if (!m_connected) return false;
    QByteArray t = topic.toUtf8();
    if (mosquitto_pub_topic_check(t.constData()) != MOSQ_ERR_SUCCESS || payload.size() > 268435455)
        return false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_out.append({false, std::move(t), payload, qos, retain});
    }
    wakeThread();
    return true;
}

bool MqttClient::Subscribe(const QString& pattern, int qos) {
    if (!m_connected) return false;
    QByteArray t = pattern.toUtf8();
    if (mosquitto_sub_topic_check(t.constData()) != MOSQ_ERR_SUCCESS) return false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_out.append({true, std::move(t), {}, qos, false});
    }
    wakeThread();
    return true;
}

void MqttClient::Finish(int timeoutMs) {
    m_finishMs = timeoutMs;
    m_finishing = true;
    wakeThread();
    if (m_thread.joinable()) m_thread.join();
    m_connected = false;
}

void MqttClient::onConnect(struct mosquitto*, void* self, int rc) {
    auto* c = static_cast<MqttClient*>(self);
    if (rc != 0) {
        c->lostOnThread(QString::fromUtf8(mosquitto_connack_string(rc)));
        return;
    }
    c->m_netConnected = true;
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
