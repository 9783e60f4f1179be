#include "gui/mail/CredentialStore.h"

#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {
const QString kService = u"Quorvel-Pro"_s;
}

CredentialStore::CredentialStore(QObject* parent) : QObject(parent) {}

void CredentialStore::Set(const QString& key, const QString& password) {
    (key == QLatin1StringView(kSmtp) ? m_smtp : m_pop3) = password;
    if (!UseStore) return;
    auto* job = new QKeychain::WritePasswordJob(kService, this);
    job->setKey(key);
    job->setTextData(password);
    job->setAutoDelete(true);
    job->start();
}

void CredentialStore::Load() {
    if (!UseStore) return;
    for (const char* key : {kSmtp, kPop3}) {
        auto* job = new QKeychain::ReadPasswordJob(kService, this);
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
