#pragma once
#include "core/link/JobLink.h"

#include <QObject>
#include <memory>
#include <vector>

class SocketLoop;

// The TCP links of many boards on a few threads. Each board gets a lane, a JobLink whose jobs
// run one at a time in the order given and which keeps the board's connection between jobs, as
// a link thread of its own would. A job runs as a fiber on one of the pool's threads: where it
// would block (connecting, writing, waiting for an answer, pausing) it gives way, and the thread
// serves the other boards until its socket is ready or its time has come. A thousand boards
// cost a few threads and, while a job is under way, a small stack, instead of a thread each.
// Serial ports are not carried here (a lane's serial port never opens).
class SocketLinkPool : public QObject {
    Q_OBJECT
public:
    explicit SocketLinkPool(int threads = 1, QObject* parent = nullptr);
    // Pauses under way end at once (their jobs end cancelled, their done never runs); a connect,
    // write or read under way runs to its end or time-out; jobs not yet started never start.
    ~SocketLinkPool() override;

    // A new lane, owned by the pool, on the thread with the fewest lanes.
    JobLink* NewLane();
    // How long a connect may take; set before the first lane is made.
    void SetConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }

private:
    std::vector<std::unique_ptr<SocketLoop>> m_loops;
    std::vector<int> m_lanes; // per thread
    int m_connectTimeoutMs;
};
