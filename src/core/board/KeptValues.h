#pragma once
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// What a board was last given or typed for it, kept in a small JSON file of its own so that a
// closed window, a restart or a crash does not lose it: the text lines (cells from column 1),
// the numeric and goal/actual values in their order, the LED display rows and the light.
// The service keeps what it last sent there; the desktop what was in the board's window.
struct KeptValues {
    QList<QStringList> texts;
    QStringList values;
    QStringList goals;
    QStringList ledLines;
    int ledSize = 8;
    std::optional<int> light;

    QJsonObject toJson() const;
    static KeptValues fromJson(const QJsonObject& state);
    bool operator==(const KeptValues&) const = default;
};

namespace KeptValuesFile {
// <folder>/.quorvel-state/<board><suffix>.json
QString PathFor(const QString& folder, const QString& board, const QString& suffix = {});
// The file's object; nullopt when there is none. unreadable is set when a file is there and
// holds no JSON object (a torn or foreign file), which the caller says and then starts without.
std::optional<QJsonObject> Read(const QString& path, bool* unreadable = nullptr);
// Writes state whole or not at all; the reason when it could not.
std::optional<QString> Write(const QString& path, const QJsonObject& state);
// The same for many files, each whole or not at all; the reasons by path for those it could not.
QHash<QString, QString> WriteAll(const QList<std::pair<QString, QJsonObject>>& states);
} // namespace KeptValuesFile

// Writes kept files on a thread of its own, so that a burst of values for many boards never
// waits on the disk: each file's newest state replaces one still waiting, and is written whole
// or not at all. A state waits a tenth of a second before it is written, so that the states a
// send gives one after the other (before it, and with what it shows after it) cost one write.
// Flush returns once everything given so far is on disk (a clean stop calls it).
//
// Each state given is numbered (Keep's ticket); Durable() is the highest number whose state (or
// a newer one of its file) is on disk. A caller that must not say something before a state is
// on disk (the service's "ok" for a send) waits for its ticket: Hurry ends the gathering, and
// the durable callback says when a batch is on disk.
class KeptValuesWriter {
public:
    // Called on the writer's thread for a file that could not be written.
    using ErrorFn = std::function<void(const QString& path, const QString& error)>;
    // Called on the writer's thread once the states up to ticket upTo are on disk (or failed,
    // which ErrorFn has said).
    using DurableFn = std::function<void(quint64 upTo)>;
    explicit KeptValuesWriter(ErrorFn onError, DurableFn onDurable = {});
    ~KeptValuesWriter(); // what is waiting is written first
    KeptValuesWriter(const KeptValuesWriter&) = delete;
    KeptValuesWriter& operator=(const KeptValuesWriter&) = delete;

    quint64 Keep(const QString& path, const QJsonObject& state);
    // The same with the state as the caller has it, turned into its JSON on the writer's thread
    // (extra: members added beside the values' own).
    quint64 Keep(const QString& path, const KeptValues& values, const QJsonObject& extra = {});
    void Flush();
    // What waits is written now, without the tenth of a second's gathering; does not wait.
    void Hurry();
    quint64 Durable() const;

private:
    struct Waiting {
        KeptValues values;
        QJsonObject extra; // the whole state when there are no values; else beside theirs
        bool hasValues = false;
    };
    quint64 keep(const QString& path, Waiting state);
    void run();
    ErrorFn m_onError;
    DurableFn m_onDurable;
    mutable std::mutex m_lock;
    std::condition_variable m_wake, m_idle;
    QHash<QString, Waiting> m_waiting;
    bool m_asleep = false; // the thread waits for a first state: a new one wakes it
    bool m_writing = false;
    bool m_stop = false;
    int m_flushing = 0; // callers waiting in Flush: what waits is written at once
    bool m_hurry = false;
    quint64 m_lastTicket = 0; // the last state given
    quint64 m_durable = 0;    // the states up to this one are on disk
    std::thread m_thread;
};
