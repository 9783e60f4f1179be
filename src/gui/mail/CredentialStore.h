#pragma once
#include <QObject>
#include <QString>
#include <functional>

// The mail passwords, kept in the operating system's credential store and, once read, in
// memory only: never in a file, a log or a field on screen.
class CredentialStore : public QObject {
    Q_OBJECT
public:
    explicit CredentialStore(QObject* parent = nullptr);
    static constexpr const char* kSmtp = "smtp";
    static constexpr const char* kPop3 = "pop3";

    QString Get(const QString& key) const { return key == QLatin1StringView(kSmtp) ? m_smtp : m_pop3; }
    // Stores the password in the credential store and keeps it for this run.
    void Set(const QString& key, const QString& password);
    // Reads both passwords from the store (asynchronously).
    void Load();
    // Tests keep the store out of it.
    bool UseStore = true;

private:
    QString m_smtp, m_pop3;
};
