#pragma once
#include "service/ServiceSettings.h"

#include "core/board/KeptValues.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <memory>

class BoardSession;
class LinkThread;
class SocketLinkPool;
class MqttClient;
class NetworkModule;
class QTimer;
class SendQueue;

struct ServiceOptions {
    QString folder;               // the boards' folder: every board file in it
    QString generalPath;          // the general settings file
    bool startupList = false;     // only the boards of the settings' start-up list
    int firstSyncCheckMs = 30000; // the daily synchronisation's first check after the start
};

// The boards of one folder run without a desktop: a session per board, a link worker per TCP
// board and per serial port, and, with a broker set, commands and state over MQTT:
//   PREFIX/BOARD/set/{texts,values,counters,semaphore,led}, PREFIX/BOARD/sync-clock,
//   PREFIX/BOARD/digger/request in; PREFIX/BOARD/status and PREFIX/BOARD/shows (retained),
//   PREFIX/BOARD/digger, PREFIX/BOARD/claim (retained: which instance runs the board),
//   PREFIX/service/ID/online out.
class BoardService : public QObject {
    Q_OBJECT
public:
    BoardService(const ServiceOptions& options, const ServiceSettings& settings, QObject* parent = nullptr);
    ~BoardService() override;

    // Reads the boards; false with *error when there is none to run. With a broker the boards
    // start once the claims have been read from it.
    bool Start(QString* error);
    // Ends cleanly: timers stopped, waiting sends dropped, a running send ended at its next pause
    // (between frames), the claims given up and "offline" said.
    void Stop();
    QStringList BoardNames() const { return m_boards.keys(); }

    // The exit status when another running instance uses this one's ClientId.
    static constexpr int kDuplicateClientId = 3;

signals:
    // The service cannot go on (another instance took its ClientId): it has stopped; the program
    // ends with exitCode.
    void fatal(const QString& why, int exitCode);

private:
    struct Board;
    // What a command on PREFIX/BOARD/COMMAND with payload does.
    void Command(const QString& board, const QString& command, const QByteArray& payload);
    void loadBoards();
    void startBoards();
    void onConnected();
    void onMessage(const QString& topic, const QByteArray& payload, bool retained);
    void checkInstance(const QByteArray& token, bool retained);
    void claimedByBoth(const QString& board, const QString& otherInstance);
    void decideClaims();
    // queue: the sends waiting and running to say; -1: as they are now, and the status is said
    // at once (a refusal, a file that cannot be read), ahead of the ends still waiting.
    void publishStatus(Board& b, const QString& kind, const QString& result, int queue = -1);
    // The stats' count of a send, and its log line when it failed.
    void countSend(const Board& b, const QString& kind, const QString& result);
    void publishEnded();
    void publishStats();
    QJsonObject showsOf(const Board& b) const;
    QList<std::pair<QString, QJsonObject>> discoveryOf(const Board& b) const;
    void announceDiscovery();
    void publishShows(Board& b);
    void publishResult(const QString& board, const QString& kind, const QString& result, const QString& code,
                       const QJsonValue& id);
    void publish(const QString& topic, const QByteArray& payload, bool retain);
    QString topic(const QString& board, const QString& leaf) const;
    void log(int priority, const QString& board, const QString& text) const;
    void startDailySync();
    QString inputsPath(const QString& board) const;
    void saveInputs(Board& b);
    void restoreInputs(Board& b) const;

    ServiceOptions m_options;
    ServiceSettings m_settings;
    // The boards' kept inputs go to disk on a thread of their own: a burst never waits on it.
    std::unique_ptr<KeptValuesWriter> m_keeper;
    QMap<QString, Board*> m_boards; // by name
    // A serial port's boards share a link thread; boards on TCP each have a lane of the socket
    // links, a few threads for all of them.
    QMap<QString, LinkThread*> m_serialLinks;
    SocketLinkPool* m_socketLinks = nullptr;
    QMap<QString, QString> m_claims; // board -> instance, as the broker holds them
    QStringList m_refused;           // boards another instance runs
    QList<Board*> m_givenUp;         // boards left to another instance that claimed them too
    struct Early {
        QString board, leaf;
        QByteArray payload;
    };
    QList<Early> m_early; // commands that came before the boards ran
    // Sends that ended, as their end found them, to be published when the commands pause.
    struct Ended {
        Board* board;
        QString kind, result;
        int queue;
        quint64 ticket; // said once the writer has this state of the board on disk
        bool hasId;
        QJsonValue id;
        bool superseded = false; // a newer status of the board has been said: only counted
    };
    QList<Ended> m_ended;
    QTimer* m_endedTimer = nullptr;
    QElapsedTimer m_endedSince;
    static constexpr int kQuietMs = 2;
    static constexpr int kMaxHoldMs = 250;
    bool m_afterClaims = false;
    int m_connections = 0;
    // This process among instances that share a ClientId: a random token, published retained on
    // PREFIX/service/ID/instance at the first connection. Another token there later means another
    // process connected with the same id.
    QByteArray m_instance;
    bool m_instanceSaid = false;
    bool m_duplicate = false;
    struct Stats {
        qint64 ok = 0, failed = 0;
        int reconnects = 0;
        QString since;
    } m_stats;
    QTimer* m_statsTimer = nullptr;
    bool m_statsDue = false;
    struct Repeats {
        QElapsedTimer since;
        int count = 0;
        int omitted = 0;
    };
    mutable QHash<QString, Repeats> m_repeats; // warnings said lately, for the rate limit
    MqttClient* m_mqtt = nullptr;
    // The daily synchronisation of every device found on the network, as the desktop does it.
    class DailyClockSync* m_dailySync = nullptr;
    NetworkModule* m_net = nullptr;
    LinkThread* m_mainLink = nullptr;
    bool m_started = false;
    bool m_stopping = false;
};
