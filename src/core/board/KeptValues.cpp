#include "core/board/KeptValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
QStringList strings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& s : v.toArray())
        out << s.toString();
    return out;
}
} // namespace

QJsonObject KeptValues::toJson() const {
    QJsonArray lines;
    for (const QStringList& row : texts)
        lines.append(QJsonArray::fromStringList(row));
    QJsonObject state{
        {u"texts"_s, lines},
        {u"values"_s, QJsonArray::fromStringList(values)},
        {u"led"_s, QJsonObject{{u"lines"_s, QJsonArray::fromStringList(ledLines)}, {u"size"_s, ledSize}}}};
    if (!goals.isEmpty()) state.insert(u"goals"_s, QJsonArray::fromStringList(goals));
    if (light) state.insert(u"light"_s, *light);
    return state;
}

KeptValues KeptValues::fromJson(const QJsonObject& state) {
    KeptValues k;
    for (const QJsonValue& row : state.value(u"texts"_s).toArray())
        k.texts << strings(row);
    k.values = strings(state.value(u"values"_s));
    k.goals = strings(state.value(u"goals"_s));
    const QJsonObject led = state.value(u"led"_s).toObject();
    k.ledLines = strings(led.value(u"lines"_s));
    k.ledSize = led.value(u"size"_s).toInt(8);
    if (state.contains(u"light"_s)) k.light = state.value(u"light"_s).toInt();
    return k;
}

QString KeptValuesFile::PathFor(const QString& folder, const QString& board, const QString& suffix) {
    return QDir(folder).filePath(u".quorvel-state/"_s + board + suffix + u".json"_s);
}

std::optional<QJsonObject> KeptValuesFile::Read(const QString& path, bool* unreadable) {
    if (unreadable) *unreadable = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt; // nothing kept yet
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject()) {
        if (unreadable) *unreadable = true;
        return std::nullopt;
    }
    return doc.object();
}

namespace {
bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// A kept file's newest state goes into its spare (PATH.spare, kept from the write before), is
// made durable, and then trades places with the kept file in one step. No file is made or
// removed, so a board that is sent a value every second costs the file system no new inode each
// time (which, on a file system without a journal, meant a scan of the recently deleted ones per
// write). A crash leaves the kept file as it was or as it is now, never torn.
struct Spare {
    QByteArray target, spare;
    dev_t device = 0;
};

// The spare written and closed, not yet durable; nullopt: this way cannot be taken here (no kept
// file yet, something else where it goes, a write that failed), and the caller writes the plain
// way, which also says why a write fails. sync: the open spare is synced before it is closed.
std::optional<Spare> stageSpare(const QString& path, const QByteArray& data, bool sync) {
    Spare s{QFile::encodeName(path), QFile::encodeName(path) + ".spare"};
    struct stat st {};
    if (::lstat(s.target.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const int fd = ::open(s.spare.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return std::nullopt;
    const bool written = writeAll(fd, data) && ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 &&
                         ::fstat(fd, &st) == 0 && (!sync || ::fdatasync(fd) == 0);
    ::close(fd);
    if (!written) return std::nullopt;
    s.device = st.st_dev;
    return s;
}

// A written spare made durable by itself (when its file system's sync failed).
bool syncSpare(const Spare& s) {
    const int fd = ::open(s.spare.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    return synced;
}

bool exchange(const Spare& s) {
    return ::renameat2(AT_FDCWD, s.spare.constData(), AT_FDCWD, s.target.constData(), RENAME_EXCHANGE) == 0;
}

std::optional<QString> writePlain(const QString& path, const QByteArray& data) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return u"no se pudo crear la carpeta %1"_s.arg(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) < 0 || !f.commit()) return f.errorString();
    return std::nullopt;
}
} // namespace

std::optional<QString> KeptValuesFile::Write(const QString& path, const QJsonObject& state) {
    const QByteArray data = QJsonDocument(state).toJson(QJsonDocument::Compact);
    if (const auto s = stageSpare(path, data, true); s && exchange(*s)) return std::nullopt;
    return writePlain(path, data);
}

// Many files at once: every spare is written (and closed: a thousand boards' spares are not held
// open together) first, then each file system they are on is synced once (one flush to the disk
// for a whole burst of boards, where a sync per file meant one per board), and only then do the
// spares trade places with the kept files.
QHash<QString, QString> KeptValuesFile::WriteAll(const QList<std::pair<QString, QJsonObject>>& states) {
    QHash<QString, QString> errors;
    if (states.size() == 1) {
        if (const auto error = Write(states[0].first, states[0].second))
            errors.insert(states[0].first, *error);
        return errors;
    }
    struct Staged {
        QString path;
        QByteArray data;
        Spare spare;
    };
    QList<Staged> staged;
    for (const auto& [path, state] : states) {
        const QByteArray data = QJsonDocument(state).toJson(QJsonDocument::Compact);
        if (auto s = stageSpare(path, data, false))
            staged.append({path, data, *s});
        else if (const auto error = writePlain(path, data))
            errors.insert(path, *error);
    }
    QHash<dev_t, bool> synced; // by file system: whether its sync worked
    for (const Staged& s : std::as_const(staged))
        if (!synced.contains(s.spare.device)) {
            const int fd = ::open(s.spare.spare.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            synced.insert(s.spare.device, fd >= 0 && ::syncfs(fd) == 0);
            if (fd >= 0) ::close(fd);
        }
    for (const Staged& s : std::as_const(staged)) {
        if ((synced.value(s.spare.device) || syncSpare(s.spare)) && exchange(s.spare)) continue;
        if (const auto error = writePlain(s.path, s.data)) errors.insert(s.path, *error);
    }
    return errors;
}

KeptValuesWriter::KeptValuesWriter(ErrorFn onError, DurableFn onDurable)
    : m_onError(std::move(onError)), m_onDurable(std::move(onDurable)), m_thread([this] { run(); }) {}

KeptValuesWriter::~KeptValuesWriter() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

quint64 KeptValuesWriter::Keep(const QString& path, const QJsonObject& state) {
    return keep(path, Waiting{{}, state, false});
}

quint64 KeptValuesWriter::Keep(const QString& path, const KeptValues& values, const QJsonObject& extra) {
    return keep(path, Waiting{values, extra, true});
}

// Only a sleeping thread is woken: one that gathers or writes finds the new state by itself,
// and a burst of a thousand boards then costs no thousand wake-ups.
quint64 KeptValuesWriter::keep(const QString& path, Waiting state) {
    bool wake = false;
    quint64 ticket = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_waiting.insert(path, std::move(state));
        ticket = ++m_lastTicket;
        wake = std::exchange(m_asleep, false);
    }
    if (wake) m_wake.notify_one();
    return ticket;
}

void KeptValuesWriter::Hurry() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_waiting.isEmpty()) return; // what was given is on disk or being written
        m_hurry = true;
    }
    m_wake.notify_one();
}

quint64 KeptValuesWriter::Durable() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_durable;
}

void KeptValuesWriter::Flush() {
    std::unique_lock<std::mutex> hold(m_lock);
    ++m_flushing;
    m_wake.notify_one();
    m_idle.wait(hold, [this] { return m_waiting.isEmpty() && !m_writing; });
    --m_flushing;
}

void KeptValuesWriter::run() {
    // Background work: when the cores are busy (a burst of sends), the threads that read the
    // commands and write the frames go first. On Linux a thread's nice value is its own.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_asleep = m_waiting.isEmpty();
        m_wake.wait(hold, [this] { return m_stop || !m_waiting.isEmpty(); });
        m_asleep = false;
        if (m_waiting.isEmpty() && m_stop) break;
        // Newer states of the same files come in meanwhile and take the place of these.
        m_wake.wait_for(hold, std::chrono::milliseconds(100),
                        [this] { return m_stop || m_flushing > 0 || m_hurry; });
        m_hurry = false;
        // Every state given so far is in the batch, itself or in a newer one of its file.
        const QHash<QString, Waiting> batch = std::exchange(m_waiting, {});
        const quint64 upTo = m_lastTicket;
        m_writing = true;
        hold.unlock();
        QList<std::pair<QString, QJsonObject>> states;
        for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
            QJsonObject state = it->hasValues ? it->values.toJson() : QJsonObject();
            for (auto m = it->extra.begin(); m != it->extra.end(); ++m)
                state.insert(m.key(), m.value());
            states.append({it.key(), state});
        }
        const QHash<QString, QString> errors = KeptValuesFile::WriteAll(states);
        if (m_onError)
            for (auto e = errors.cbegin(); e != errors.cend(); ++e)
                m_onError(e.key(), e.value());
        hold.lock();
        m_durable = upTo;
        m_writing = false;
        if (m_waiting.isEmpty()) m_idle.notify_all();
        if (m_onDurable) {
            hold.unlock();
            m_onDurable(upTo);
            hold.lock();
        }
    }
    m_idle.notify_all();
}
