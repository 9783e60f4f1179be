#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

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
} // namespace KeptValuesFile
