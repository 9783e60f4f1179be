// The mail channel from the main window: counters of an "Internet" board go by mail, the mailbox
// is read and a command relayed, against real servers on loopback.
#include "LoopPeer.h"
#include "MailServers.h"
#include "Widgets.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/MainWindow.h"
#include "gui/board/BoardWindow.h"
#include "gui/mail/CredentialStore.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// Runs the main window's mail commands against the loopback SMTP and POP3 servers, which are
// started once for every test, while each test builds its own window with mainForm.
class TestMailbox : public QObject {
    Q_OBJECT
    MailServers m_servers;
    // Every message sent to ErrorDisplay during a test; init empties it before each test.
    QStringList m_errors;
    QTemporaryDir m_dir;

    // Builds a window that points at the loopback servers, using the mailbox address the relayed
    // messages must come from. It sets both passwords through Secrets with UseStore off, so a test
    // can change them later, as readAndRelay and settingsReadWhenTheMailIsSent do.
    std::unique_ptr<MainWindow> mainForm() {
        auto w = std::make_unique<MainWindow>();
        w->SetProgramDir(m_dir.path());
        w->tAutoAbre->stop();
        // The commas chain plain assignments in order; each statement sets several fields.
        w->General.SmtpServer = u"127.0.0.1"_s, w->General.SmtpPort = m_servers.smtpPort,
        w->General.SmtpLogin = u"envios@planta.test"_s;
        w->General.Mailbox = u"buzon@planta.test"_s, w->General.Pop3Server = u"127.0.0.1"_s,
        w->General.Pop3Port = m_servers.popPort;
        w->Secrets()->UseStore = false;
        w->Secrets()->Set(QString::fromLatin1(CredentialStore::kSmtp), u"clave-smtp"_s);
        w->Secrets()->Set(QString::fromLatin1(CredentialStore::kPop3), u"clave-buzon"_s);
        return w;
    }

private slots:
    void initTestCase() {
        // The tests need the external server programs, so without them the whole class is skipped
        // rather than failed.
        if (!MailServers::available()) QSKIP("the test mail servers are not installed");
        QVERIFY(m_servers.start());
    }
    void init() {
        m_errors.clear();
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
    }

    void countersByMail() {
        QFile f(m_dir.filePath(u"Remoto.qvb"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A counter board with Interfase=2 and value 41; the test below looks for 41 in the mail
        // as "0041".
        f.write(
            "[VARADEX]\r\nElem=4\r\n[CONT]\r\nMultiDSA=1\r\nAddr=3\r\nValor=41\r\n[COMM]\r\nInterfase=2\r\n");
        f.close();
        auto w = mainForm();
        w->OpenBoards({f.fileName()});
        // Drains whatever the SMTP server printed earlier, so only this send's output is searched.
        m_servers.smtp.readAll();
        QSignalSpy done(w->Runner(), &SendRunner::finished);
        w->actEnviaCntdr->trigger();
        QVERIFY(done.wait(20000));
        QVERIFY(m_errors.isEmpty());
        QByteArray out;
        // The server's output can arrive in pieces, so the reads are added up until the end marker
        // shows up.
        QTRY_VERIFY((out += m_servers.smtp.readAll()).contains("END MESSAGE"));
        QVERIFY(out.contains("Subject: Remoto.qvb"));
        QVERIFY(out.contains("0041"));
    }

    void readAndRelay() {
        auto w = mainForm();
        // The inbox group starts hidden and disabled, before any read.
        QVERIFY(Child<QGroupBox>(*w, "gbxMailInbox")->isHidden());
        QVERIFY(!Child<QGroupBox>(*w, "gbxMailInbox")->isEnabled());
        QSignalSpy done(w.get(), &MainWindow::mailboxDone);
        w->btnLeeMensajesClick(); // an empty mailbox leaves the fields as they are
        QVERIFY(done.wait(10000));
        QCOMPARE(Child<QLineEdit>(*w, "edtAsunto")->text(), QString());
        QVERIFY(m_errors.isEmpty());

        // Two messages: only the first comes from the configured Mailbox address, so it is the one
        // the fields must show.
        m_servers.deliver(u"1.msg"_s, "From: buzon@planta.test\r\nSubject: 127.0.0.31\r\n"
                                      "Date: Thu, 05 Mar 2025 14:30:07 -0600\r\n\r\nHOLA PLANTA\r\n");
        m_servers.deliver(u"2.msg"_s, "From: intruso@ejemplo.test\r\nSubject: 127.0.0.32\r\n"
                                      "Date: Thu, 05 Mar 2025 15:00:00 -0600\r\n\r\nBORRA TODO\r\n");
        w->btnLeeMensajesClick();
        QVERIFY(done.wait(10000));
        QCOMPARE(Child<QLineEdit>(*w, "edtAsunto")->text(),
                 u"127.0.0.31"_s); // the stranger's message is not offered
        QCOMPARE(Child<QLineEdit>(*w, "edtBody")->text(), u"HOLA PLANTA"_s);
        QVERIFY(!Child<QLineEdit>(*w, "edtHrFe")->text().isEmpty());

        // Stands in for the board at the address taken from the subject; the relay must deliver
        // the body with a CR after it and no LF.
        LoopPeer board([](int fd, LoopPeer& p) { p.readFor(fd, 500); }, "127.0.0.31", 10001);
        if (!board.bound) QSKIP("127.0.0.31:10001 is taken");
        w->btnEnviaComandoClick();
        QVERIFY(done.wait(10000));
        QTRY_COMPARE(board.received(), QByteArray("HOLA PLANTA\r"));

        // With no address in the subject the relay cannot connect, and exactly one error is shown.
        Child<QLineEdit>(*w, "edtAsunto")->clear();
        w->btnEnviaComandoClick();
        QVERIFY(done.wait(10000));
        QCOMPARE(m_errors.size(), 1); // the failed connection is shown

        // A wrong POP3 password makes the next read fail with the connection message.
        w->Secrets()->Set(QString::fromLatin1(CredentialStore::kPop3), u"equivocada"_s);
        w->btnLeeMensajesClick();
        QVERIFY(done.wait(10000));
        QCOMPARE(m_errors.last(), u"Error al conectar con el servidor."_s);
    }

    // The settings and the password are those of the moment of the send: a board opened before
    // the mail settings were given mails all the same.
    void settingsReadWhenTheMailIsSent() {
        QFile f(m_dir.filePath(u"Tarde.qvb"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "[VARADEX]\r\nElem=4\r\n[CONT]\r\nMultiDSA=1\r\nAddr=3\r\nValor=52\r\n[COMM]\r\nInterfase=2\r\n");
        f.close();
        auto w = mainForm();
        // Keeps the full settings, then opens the board with no SMTP server and no password.
        // Putting them back afterwards checks that the send reads them when it runs, not when the
        // board opens.
        const GeneralSettings given = w->General;
        w->General.SmtpServer.clear();
        w->Secrets()->Set(QString::fromLatin1(CredentialStore::kSmtp), QString());
        w->OpenBoards({f.fileName()});
        w->General = given; // the general settings dialog, later
        w->Secrets()->Set(QString::fromLatin1(CredentialStore::kSmtp), u"clave-smtp"_s);
        m_servers.smtp.readAll();
        QSignalSpy done(w->Runner(), &SendRunner::finished);
        w->actEnviaCntdr->trigger();
        QVERIFY(done.wait(20000));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QByteArray out;
        QTRY_VERIFY((out += m_servers.smtp.readAll()).contains("END MESSAGE"));
        QVERIFY(out.contains("0052"));
    }

    // A mailed line with every byte value but CR and LF, read from the mailbox and relayed:
    // the board receives it byte for byte.
    void relayIsByteForByte() {
        LoopPeer board([](int fd, LoopPeer& p) { p.readFor(fd, 800); }, "127.0.0.34", 10001);
        if (!board.bound) QSKIP("127.0.0.34:10001 is taken");
        m_servers.clear();
        QByteArray line;
        // Bytes 1 to 255 without CR and LF make 253 bytes, and NUL is left out because the loop
        // starts at 1.
        for (int b = 1; b <= 0xFF; ++b)
            if (b != '\r' && b != '\n') line += char(b);
        m_servers.deliver(u"9.msg"_s, "From: buzon@planta.test\r\nSubject: 127.0.0.34\r\n"
                                      "Date: Thu, 05 Mar 2025 16:00:00 -0600\r\n\r\n" +
                                          line + "\r\n");
        auto w = mainForm();
        QSignalSpy done(w.get(), &MainWindow::mailboxDone);
        w->btnLeeMensajesClick();
        QVERIFY(done.wait(10000));
        QCOMPARE(Child<QLineEdit>(*w, "edtAsunto")->text(), u"127.0.0.34"_s);
        w->btnEnviaComandoClick();
        QVERIFY(done.wait(10000));
        QVERIFY(m_errors.isEmpty());
        // The board must get the body exactly as mailed, plus the CR the relay appends.
        QTRY_COMPARE(board.received(), line + '\r');
    }

    // A mailbox read and a relay asked for together both run, one after the other.
    void readAndRelayThatMeet() {
        LoopPeer board([](int fd, LoopPeer& p) { p.readFor(fd, 500); }, "127.0.0.35", 10001);
        if (!board.bound) QSKIP("127.0.0.35:10001 is taken");
        m_servers.clear();
        m_servers.deliver(u"A.msg"_s, "From: buzon@planta.test\r\nSubject: 127.0.0.36\r\n"
                                      "Date: Thu, 05 Mar 2025 17:00:00 -0600\r\n\r\nSEGUNDO\r\n");
        auto w = mainForm();
        Child<QLineEdit>(*w, "edtAsunto")->setText(u"127.0.0.35"_s);
        Child<QLineEdit>(*w, "edtBody")->setText(u"PRIMERO"_s);
        QSignalSpy done(w.get(), &MainWindow::mailboxDone);
        w->btnEnviaComandoClick();
        w->btnLeeMensajesClick(); // while the relay runs
        // Both commands signal mailboxDone, so two signals mean neither request was dropped.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 20000);
        QTRY_COMPARE(board.received(), QByteArray("PRIMERO\r"));
        QCOMPARE(Child<QLineEdit>(*w, "edtAsunto")->text(), u"127.0.0.36"_s); // the read ran too
        QCOMPARE(Child<QLineEdit>(*w, "edtBody")->text(), u"SEGUNDO"_s);
        QVERIFY(m_errors.isEmpty());
    }
};

QTEST_MAIN(TestMailbox)
#include "tst_mailbox.moc"
