#pragma once
// Two connected pseudo-terminals (socat), standing for the two ends of a serial line. a and b are
// the real device paths (/dev/pts/N), as an operator maps them; socat's links in a temporary
// directory only serve to find them. The pair ends with the object.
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
        const QString linkA = dir.filePath(QStringLiteral("a"));
        const QString linkB = dir.filePath(QStringLiteral("b"));
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + linkA,
                                              QStringLiteral("pty,raw,echo=0,link=") + linkB});
        const QDeadlineTimer deadline(5000);
        while (!(QFileInfo::exists(linkA) && QFileInfo::exists(linkB))) {
            if (deadline.hasExpired() || socat.state() == QProcess::NotRunning) return false;
            QThread::msleep(10);
        }
        a = QFileInfo(linkA).canonicalFilePath();
        b = QFileInfo(linkB).canonicalFilePath();
        return a.startsWith(QStringLiteral("/dev/")) && b.startsWith(QStringLiteral("/dev/"));
    }
    // Ends the pair: both devices go away, as when an adapter is unplugged.
    void stop() {
        socat.kill();
        socat.waitForFinished();
    }
    ~PtyPair() { stop(); }
    qint64 pid() const { return socat.processId(); }

    QTemporaryDir dir;
    QString a, b;

private:
    QProcess socat;
};
