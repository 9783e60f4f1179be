#pragma once
#include <QFile>
#include <QJsonObject>
#include <QMutex>
#include <QObject>

// The journal: one JSON object per line for every frame or datagram a virtual board received:
// time, board, how it came, decoded kind and fields, raw bytes in hexadecimal.
class SimJournal : public QObject {
    Q_OBJECT
public:
    explicit SimJournal(const QString& path = {}, QObject* parent = nullptr);
    void write(const QString& board, const QString& via, const QString& kind, int address,
               const QJsonObject& fields, const QByteArray& raw, const QString& error = {});
    QList<QJsonObject> entries() const;

signals:
    void written(const QJsonObject& entry);

private:
    QFile m_file;
    QList<QJsonObject> m_entries;
};
