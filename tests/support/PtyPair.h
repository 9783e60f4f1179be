#pragma once
// Two connected pseudo-terminals (socat), standing for the two ends of a serial line: a and b
// are links in a temporary directory. The pair ends with the object.
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

class PtyPair {
public:
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty(); }

    // Starts socat and waits until both ends exist.
    bool start() {
        a = dir.filePath(QStringLiteral("a"));
        b = dir.filePath(QStringLiteral("b"));
        socat.start(QStringLiteral("socat"),
                    {QStringLiteral("pty,raw,echo=0,link=") + a, QStringLiteral("pty,raw,echo=0,link=") + b});
        const QDeadlineTimer deadline(5000);
        while (!(QFileInfo::exists(a) && QFileInfo::exists(b))) {
            if (deadline.hasExpired() || socat.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(10);
        }
        return true;
    }
    ~PtyPair() {
        socat.kill();
        socat.waitForFinished();
    }

    QTemporaryDir dir;
    QString a, b;

private:
    QProcess socat;
};
