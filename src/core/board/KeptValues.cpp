#include "core/board/KeptValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <chrono>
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

std::optional<QString> KeptValuesFile::Write(const QString& path, const QJsonObject& state) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return u"no se pudo crear la carpeta %1"_s.arg(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(state).toJson(QJsonDocument::Compact)) < 0 ||
        !f.commit())
        return f.errorString();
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
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_waiting.insert(path, state);
    }
    m_wake.notify_one();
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
        m_wake.wait(hold, [this] { return m_stop || !m_waiting.isEmpty(); });
        if (m_waiting.isEmpty() && m_stop) break;
        // Newer states of the same files come in meanwhile and take the place of these.
        m_wake.wait_for(hold, std::chrono::milliseconds(100), [this] { return m_stop || m_flushing > 0; });
        const QHash<QString, QJsonObject> batch = std::exchange(m_waiting, {});
        m_writing = true;
        hold.unlock();
        for (auto it = batch.cbegin(); it != batch.cend(); ++it)
            if (const auto error = KeptValuesFile::Write(it.key(), it.value()); error && m_onError)
                m_onError(it.key(), *error);
        hold.lock();
        m_writing = false;
        if (m_waiting.isEmpty()) m_idle.notify_all();
    }
    m_idle.notify_all();
}
