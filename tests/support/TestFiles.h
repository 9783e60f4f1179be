#pragma once
// A test's own files: written whole (a file that cannot be written fails the test), read whole
// (a missing file reads as empty).
#include <QFile>
#include <QtTest>

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
