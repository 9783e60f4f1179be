#include "core/board/KeptValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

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
