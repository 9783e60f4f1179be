/*
 * Records every received frame or datagram as a JSON entry. Each entry is kept in memory, appended
 * as one compact line to an optional file, and announced through the written signal.
 */
#include "SimJournal.h"

#include <QDateTime>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

SimJournal::SimJournal(const QString& path, QObject* parent) : QObject(parent) {
    if (!path.isEmpty()) {
        m_file.setFileName(path);
        // If opening fails the file stays closed, and entries are kept only in memory.
        m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    }
}

void SimJournal::write(const QString& board, const QString& via, const QString& kind, int address,
                       const QJsonObject& fields, const QByteArray& raw, const QString& error) {
    // Raw bytes are shown as uppercase hex pairs separated by spaces, so bytes 0x0a 0xff become
    // "0A FF"; the error key is added only when there is an error.
    QJsonObject e{{u"t"_s, QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
                  {u"board"_s, board},
                  {u"via"_s, via},
                  {u"kind"_s, kind},
                  {u"address"_s, address},
                  {u"fields"_s, fields},
                  {u"hex"_s, QString::fromLatin1(raw.toHex(' ').toUpper())}};
    if (!error.isEmpty()) e[u"error"_s] = error;
    m_entries.append(e);
    if (m_file.isOpen()) {
        m_file.write(QJsonDocument(e).toJson(QJsonDocument::Compact) + '\n');
        // Flushing after each line keeps the file complete up to the last frame, even if the
        // process ends abruptly.
        m_file.flush();
    }
    emit written(e);
}

QList<QJsonObject> SimJournal::entries() const {
    return m_entries;
}
