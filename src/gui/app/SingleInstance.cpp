#include "gui/app/SingleInstance.h"

#include <QDir>

namespace SingleInstance {

QString LockPath() {
    return QDir::temp().filePath(QStringLiteral("VADUZERIDO.lock"));
}

std::unique_ptr<QLockFile> Acquire(const QString& path) {
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError && lock->removeStaleLockFile() && lock->tryLock(0))
            return lock;
        return nullptr;
    }
    return lock;
}

} // namespace SingleInstance
