#pragma once
#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct mosquitto;
struct mosquitto_message;

// Where the broker is and how to log in. The password is never written anywhere by this class.
struct MqttConnection {
    QString host = QStringLiteral("127.0.0.1");
    int port = 1883;
    bool tls = false;
    QString caFile; // TLS: the certificate authority to check the broker against (empty: the system's)
    QString certFile, keyFile; // TLS: this client's own certificate and key, for brokers that ask for one
    QString clientId;
    QString user;
    QString password;
    int keepAlive = 30;
    // A session the broker keeps while this client is away (needs a client id): what comes for
    // its QoS 1 subscriptions meanwhile is queued and delivered when it is back.
    bool persistentSession = false;
    // The last will: published by the broker, retained, when this client goes away unannounced.
    QString willTopic;
    QByteArray willPayload;
};

// An MQTT client on libmosquitto. The network is a thread of its own: it reads the broker,
// acknowledges what comes at once and writes what is published, so that a burst of commands is
// taken from the broker while this thread is still busy with the ones before (each read cost
// several system calls here). What it reads comes to this thread's event loop as signals, in
// order. A lost or refused connection is tried again every two seconds for as long as the client
// lives.
class MqttClient : public QObject {
    Q_OBJECT
public:
    // QoS 1 publications on their way to the broker at one time (the library's default is 20).
    static constexpr int kSendWindow = 1000;

    explicit MqttClient(const MqttConnection& connection, QObject* parent = nullptr);
    ~MqttClient() override;

    void Start();
    // Why the client cannot be used (a TLS set-up that failed); empty when it can. Start says it
    // as a lost connection that is never retried; callers check it first.
    QString SetupError() const;
    bool Connected() const { return m_connected; }
    // false when not connected or the library refused (nothing is queued while disconnected).
    bool Publish(const QString& topic, const QByteArray& payload, int qos = 1, bool retain = false);
    bool Subscribe(const QString& pattern, int qos = 1);
    // Sends what is still to be sent, then disconnects cleanly (no last will), waiting at most
    // timeoutMs for the socket.
    void Finish(int timeoutMs = 2000);

signals:
    void connected();
    void disconnected(const QString& why);
    void message(const QString& topic, const QByteArray& payload, bool retained);

private:
    static void onConnect(struct mosquitto*, void* self, int rc);
    static void onDisconnect(struct mosquitto*, void* self, int rc);
    static void onMessage(struct mosquitto*, void* self, const struct mosquitto_message* m);
    // ---- the network thread ----
    void run();
    int serve();
    bool waitRetry();                      // the pause before the next attempt; false: the client ends
    void lostOnThread(const QString& why); // said once per connection attempt
    // ---- the owner's thread ----
    void lost(const QString& why);
    // ---- either ----
    void wakeThread();
    bool quitting();

    MqttConnection m_conn;
    struct mosquitto* m_mosq = nullptr;
    QString m_setupError;
    // The owner's thread.
    bool m_connected = false;
    bool m_toldDown = false; // "disconnected" said once per outage
    // The network thread.
    bool m_netConnected = false;
    bool m_saidLost = false; // this connection's loss already said
    QSet<int> m_unacked;     // QoS 1 messages the broker has not acknowledged yet
    // Shared: what the owner hands over, and how the thread is woken and ended.
    struct Out {
        bool subscribe;
        QByteArray topic, payload;
        int qos;
        bool retain;
    };
    std::mutex m_lock;
    std::condition_variable m_wake;
    QList<Out> m_out;
    bool m_quit = false;
    std::atomic<bool> m_finishing{false};
    std::atomic<int> m_finishMs{2000};
    int m_wakeFd = -1; // an eventfd the thread polls beside its socket
    std::thread m_thread;
};
