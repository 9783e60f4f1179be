#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

// Only one Quorvel-Pro runs at a time: a named lock "VADUZERIDO" in the temporary directory. A
// lock left behind by a program that crashed is taken over.
namespace SingleInstance {
QString LockPath();
// The held lock, or null when another instance holds it.
std::unique_ptr<QLockFile> Acquire(const QString& path = LockPath());
} // namespace SingleInstance
