#pragma once
#include "SimJournal.h"
#include "VirtualBoard.h"

#include <QList>
#include <QObject>

class QUdpSocket;

// All the virtual boards of one run, the shared socket that takes the search requests sent to
// the broadcast address, and the journal.
class SimHost : public QObject {
    Q_OBJECT
public:
    explicit SimHost(const QString& journalPath = {}, QObject* parent = nullptr);

    // Reads {"udpPort": 30718, "boards": [ {...}, ... ]}.
    bool addFromConfig(const QByteArray& json, QString* error);
    VirtualBoard* addBoard(const SimBoardSpec& spec, QString* error);
    // Binds the shared broadcast socket on 0.0.0.0:udpPort.
    bool startBroadcast(quint16 udpPort, QString* error);

    const QList<VirtualBoard*>& boards() const { return m_boards; }
    SimJournal* journal() { return &m_journal; }

    // Writes one sample board file of every element kind into dir, each pointing at a virtual
    // board on 127.0.0.2, 127.0.0.3, ..., and returns the matching specs.
    static QList<SimBoardSpec> WriteDemo(const QString& dir, QString* error);

signals:
    void changed();

private:
    SimJournal m_journal;
    QList<VirtualBoard*> m_boards;
    QUdpSocket* m_broadcast = nullptr;
};
