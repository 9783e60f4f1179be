#pragma once
// The frames `quorvel frame` builds for one command, one hex line per frame: what a board must
// receive byte for byte when the same command goes another way (the service, the dashboard).
#include <QProcess>
#include <QStringList>

inline QStringList CliFrames(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUORVEL_CLI), QStringList{QStringLiteral("frame")} + args);
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}
