/*
 * Starts two real mail servers on loopback for tests: an SMTP server run as a Python module, and a
 * POP3 server configured from files written into a temporary directory. The constructor picks two
 * ports that are free at that moment. start() launches SMTP first, then writes the POP3 password
 * file, configuration and mailbox tree and launches POP3, waiting after each launch until its port
 * accepts connections. Tests then put messages straight into the mailbox with deliver() and empty
 * it with clear(). stop() ends both processes and the destructor calls it; available() lets a test
 * check for the two programs before calling start().
 */
#pragma once
// Real mail servers for tests, on loopback: aiosmtpd (SMTP, prints what it receives) and
// dovecot (POP3) with a test-only configuration in a temporary directory.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

class MailServers {
public:
    // Each server on a port that is free now, so two suites on one machine never meet.
    MailServers() : smtpPort(freePort()), popPort(freePort()) {}
    // The body runs before any member is destroyed, so both servers have ended before the
    // temporary directory holding the POP3 configuration and mailbox is removed.
    ~MailServers() { stop(); }

    // Only the two fixed program paths are checked. If the aiosmtpd module is absent, Python exits
    // at once, and waitForPort in start() sees the process end and returns false.
    static bool available() {
        return QFile::exists(QStringLiteral("/usr/bin/python3")) &&
               QFile::exists(QStringLiteral("/usr/sbin/dovecot"));
    }

    bool start() {
        // One channel carries both what the SMTP server prints and its errors, so a test reads
        // everything from smtp alone.
        smtp.setProcessChannelMode(QProcess::MergedChannels);
        // Python's -u turns off output buffering, so each received message shows up on the channel
        // as soon as it is printed. The listen address binds the server to loopback on smtpPort.
        smtp.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("aiosmtpd"),
                    QStringLiteral("-n"), QStringLiteral("-l"),
                    QStringLiteral("127.0.0.1:%1").arg(smtpPort)});
        // A failed SMTP start returns before any POP3 file is written or process started.
        if (!waitForPort(smtpPort, smtp)) return false;
        const QString d = dir.path();
        // QTemporaryDir creates its directory for the owner only. Opening it to group and others
        // for reading and traversal lets the POP3 processes, which the configuration runs as
        // nobody, reach the mailbox below it.
        QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
        // This path must match the mail_location pattern below for the one user in the password
        // file.
        maildir = d + QStringLiteral("/mail/buzon/Maildir");
        // A Maildir needs all three subdirectories. deliver() writes into new, and clear() empties
        // new and cur.
        for (const char* sub : {"new", "cur", "tmp"})
            QDir().mkpath(maildir + u'/' + QString::fromLatin1(sub));
        QDir().mkpath(d + QStringLiteral("/run"));
        // One user with a plain-text password, in the passwd-file form that the passdb block reads
        // with scheme=PLAIN; the trailing colons leave the remaining fields empty.
        QFile pw(d + QStringLiteral("/passwd"));
        pw.open(QIODevice::WriteOnly);
        pw.write("buzon@planta.test:{PLAIN}clave-buzon:::::\n");
        pw.close();
        QFile conf(d + QStringLiteral("/dovecot.conf"));
        conf.open(QIODevice::WriteOnly);
        // Only %1 (the directory) and %2 (the POP3 port) are replaced by arg(); %n and %u are not
        // numbered placeholders, so they reach dovecot unchanged. auth_failure_delay = 0 means a
        // test of a wrong password does not wait after the failed login.
        conf.write(
            QStringLiteral(
                "protocols = pop3\nlisten = 127.0.0.1\nbase_dir = %1/run\nssl = no\n"
                "disable_plaintext_auth = no\nauth_failure_delay = 0\n"
                "mail_location = maildir:%1/mail/%n/Maildir\nlog_path = %1/dovecot.log\n"
                "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/passwd\n}\n"
                "userdb {\n  driver = static\n  args = uid=nobody gid=nogroup home=%1/mail/%n\n}\n"
                "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n    port = %2\n  }\n}\n"
                "service anvil {\n  chroot =\n}\n")
                .arg(d)
                .arg(popPort)
                .toUtf8());
        conf.close();
        // The mail processes run as the userdb's nobody:nogroup, so the mailbox tree is handed to
        // them before the server starts.
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"),
                                                    d + QStringLiteral("/mail")});
        // -F keeps dovecot in the foreground, so this QProcess tracks the server itself and stop()
        // can end it.
        pop.start(QStringLiteral("/usr/sbin/dovecot"),
                  {QStringLiteral("-F"), QStringLiteral("-c"), conf.fileName()});
        return waitForPort(popPort, pop);
    }

    // Each process first gets terminate() and up to 5 s to exit, then kill(). Processes that are
    // not running are skipped, so the destructor's second call does nothing.
    void stop() {
        for (QProcess* p : {&smtp, &pop}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

    // Empties the mailbox.
    void clear() {
        // Only the files are removed; the directories stay, so deliver() works right after.
        for (const char* sub : {"/new", "/cur"})
            for (const QString& f : QDir(maildir + QLatin1StringView(sub)).entryList(QDir::Files))
                QFile::remove(maildir + QLatin1StringView(sub) + u'/' + f);
    }
    // The file is named name under new, where the POP3 server finds it as a delivered message.
    void deliver(const QString& name, const QByteArray& message) {
        QFile f(maildir + QStringLiteral("/new/") + name);
        f.open(QIODevice::WriteOnly);
        f.write(message);
        f.close();
        // The file was just created by the test's own user, so ownership is handed back to the
        // mail processes' user again.
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"),
                                                    dir.path() + QStringLiteral("/mail")});
    }

    // The listening socket closes when s goes out of scope, so the port is known to be free only
    // at this moment. The result is 0 when listening fails.
    static int freePort() {
        QTcpServer s;
        return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : 0;
    }
    // Until the server takes connections, or its process has ended. A loaded machine starts a
    // Python server slowly: the limit is only there to end a test whose server never comes up.
    static bool waitForPort(int port, const QProcess& server) {
        QDeadlineTimer deadline(120000);
        // A server process that has already ended stops the wait at once instead of at the
        // deadline.
        while (!deadline.hasExpired() && server.state() != QProcess::NotRunning) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
            // Each attempt waits up to 200 ms. QTest::qWait then pauses 50 ms while processing
            // events, before the next attempt.
            if (s.waitForConnected(200)) return true;
            QTest::qWait(50);
        }
        return false;
    }

    int smtpPort, popPort;
    QProcess smtp, pop;
    QTemporaryDir dir;
    QString maildir;
};
