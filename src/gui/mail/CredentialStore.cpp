#include "gui/mail/CredentialStore.h"

#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {
const QString kService = u"Quorvel-Pro"_s;
}

CredentialStore::CredentialStore(QObject* parent) : QObject(parent) {}

// A keychain job belongs to nobody but itself: the system's secret service answers it later, on
// its own time, and a job deleted before that answer (with a window that closed) would be called
// back after it is gone. Unparented and deleting itself once answered, it outlives its store;
// what it brings back reaches the store only while the store is still there.

void CredentialStore::Set(const QString& key, const QString& password) {
    (key == QLatin1StringView(kSmtp) ? m_smtp : m_pop3) = password;
    if (!UseStore) return;
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(password);
    job->setAutoDelete(true);
    job->start();
}

void CredentialStore::Load() {
    if (!UseStore) return;
    for (const char* key : {kSmtp, kPop3}) {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(QString::fromLatin1(key));
        job->setAutoDelete(true);
        const bool smtp = QLatin1StringView(key) == QLatin1StringView(kSmtp);
        connect(job, &QKeychain::Job::finished, this, [this, smtp](QKeychain::Job* j) {
            if (j->error() == QKeychain::NoError)
                (smtp ? m_smtp : m_pop3) = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
        });
        job->start();
    }
}
