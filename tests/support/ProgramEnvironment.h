#pragma once
// The environment for a desktop program that a test starts: the program's one-instance lock
// lives in the temporary folder, so each test gives it a folder of its own, and a program
// running elsewhere on the machine (the demo, another checkout's tests) neither stops it nor is
// stopped by it.
#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment ProgramEnvironment(const QString& tempDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tempDir);
    return env;
}
