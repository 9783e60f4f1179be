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

// The kept file's newest state goes into its spare (PATH.spare, kept from the write before), is
// synced, and then trades places with the kept file in one step. No file is made or removed, so
// a board that is sent a value every second costs the file system no new inode each time (which,
// on a file system without a journal, meant a scan of the recently deleted ones per write). A
// crash leaves the kept file as it was or as it is now, never torn. false: this way cannot be
// taken here (no kept file yet, a file system that cannot exchange, a write that failed); the
// caller then writes the plain way, which also says why a write fails.
bool writeBySpare(const QString& path, const QByteArray& data) {
    const QByteArray target = QFile::encodeName(path), spare = target + ".spare";
    struct stat st {};
    if (::lstat(target.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(spare.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    const bool written =
        writeAll(fd, data) && ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 && ::fdatasync(fd) == 0;
    ::close(fd);
    return written &&
           ::renameat2(AT_FDCWD, spare.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0;
}
} // namespace

std::optional<QString> KeptValuesFile::Write(const QString& path, const QJsonObject& state) {
    const QByteArray data = QJsonDocument(state).toJson(QJsonDocument::Compact);
    if (writeBySpare(path, data)) return std::nullopt;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return u"no se pudo crear la carpeta %1"_s.arg(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) < 0 || !f.commit()) return f.errorString();
    return std::nullopt;
}

KeptValuesWriter::KeptValuesWriter(ErrorFn onError)
    : m_onError(std::move(onError)), m_thread([this] { run(); }) {}

KeptValuesWriter::~KeptValuesWriter() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void KeptValuesWriter::Keep(const QString& path, const QJsonObject& state) {
    keep(path, Waiting{{}, state, false});
}

void KeptValuesWriter::Keep(const QString& path, const KeptValues& values, const QJsonObject& extra) {
    keep(path, Waiting{values, extra, true});
}

// Only a sleeping thread is woken: one that gathers or writes finds the new state by itself,
// and a burst of a thousand boards then costs no thousand wake-ups.
void KeptValuesWriter::keep(const QString& path, Waiting state) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_waiting.insert(path, std::move(state));
        wake = std::exchange(m_asleep, false);
    }
    if (wake) m_wake.notify_one();
}

void KeptValuesWriter::Flush() {
    std::unique_lock<std::mutex> hold(m_lock);
    ++m_flushing;
    m_wake.notify_one();
    m_idle.wait(hold, [this] { return m_waiting.isEmpty() && !m_writing; });
    --m_flushing;
}

void KeptValuesWriter::run() {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_asleep = m_waiting.isEmpty();
        m_wake.wait(hold, [this] { return m_stop || !m_waiting.isEmpty(); });
        m_asleep = false;
        if (m_waiting.isEmpty() && m_stop) break;
        // Newer states of the same files come in meanwhile and take the place of these.
        m_wake.wait_for(hold, std::chrono::milliseconds(100), [this] { return m_stop || m_flushing > 0; });
        const QHash<QString, Waiting> batch = std::exchange(m_waiting, {});
        m_writing = true;
        hold.unlock();
        for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
            QJsonObject state = it->hasValues ? it->values.toJson() : QJsonObject();
            for (auto m = it->extra.begin(); m != it->extra.end(); ++m)
                state.insert(m.key(), m.value());
            if (const auto error = KeptValuesFile::Write(it.key(), state); error && m_onError)
                m_onError(it.key(), *error);
        }
        hold.lock();
        m_writing = false;
        if (m_waiting.isEmpty()) m_idle.notify_all();
    }
    m_idle.notify_all();
}
