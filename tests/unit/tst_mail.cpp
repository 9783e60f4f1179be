// The mail channel against real servers started here on loopback: an SMTP server (aiosmtpd)
// and a POP3 server (dovecot) with a test-only configuration.
#include "MailServers.h"
#include "core/QuorvelError.h"
#include "core/link/TranscriptLink.h"
#include "core/mail/Mail.h"
#include "core/protocol/SendOps.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const char* kPython = "/usr/bin/python3";

QString error(const std::function<void()>& f) {
    try {
        f();
    } catch (const QuorvelError& e) {
        return e.message();
    }
    return {};
}
} // namespace

class TestMail : public QObject {
    Q_OBJECT
    MailServers m_servers;
    QProcess& m_smtp = m_servers.smtp;
    MailServerSettings m_settings;

    void deliver(const QString& name, const QByteArray& message) { m_servers.deliver(name, message); }

private slots:
    void initTestCase() {
        if (!MailServers::available()) QSKIP("the test mail servers are not installed");
        QVERIFY(m_servers.start());
        m_settings.smtpServer = u"127.0.0.1"_s;
        m_settings.smtpPort = m_servers.smtpPort;
        m_settings.smtpLogin = u"envios@planta.test"_s;
        m_settings.mailbox = u"buzon@planta.test"_s;
        m_settings.pop3Server = u"127.0.0.1"_s;
        m_settings.pop3Port = m_servers.popPort;
    }

    // A server that refuses the message: the error says so, not that the connection failed.
    void refusedMessage() {
        const int port = MailServers::freePort();
        QProcess refusing;
        refusing.start(
            QString::fromLatin1(kPython),
            {u"-c"_s,
             u"import socket\ns=socket.socket();s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1)\n"
             "s.bind(('127.0.0.1',%1));s.listen(4)\nwhile True:\n c,_=s.accept();f=c.makefile('rwb',0)\n"
             // The port probe resets its connection: that must not end the server.
             " try:\n  f.write(b'220 hola\\r\\n')\n  while True:\n   l=f.readline()\n   if not l: break\n"
             "   if l.startswith(b'EHLO'): f.write(b'250 ok\\r\\n')\n"
             "   elif l.startswith(b'MAIL'): f.write(b'550 no\\r\\n')\n   else: f.write(b'250 ok\\r\\n')\n"
             " except OSError: pass\n c.close()\n"_s.arg(port)});
        QVERIFY(MailServers::waitForPort(port, refusing));
        MailServerSettings s = m_settings;
        s.smtpPort = port;
        QCOMPARE(error([&] { Mail::SendMail(s, u"x"_s, "x", s.mailbox, u"s"_s); }),
                 u"Error al enviar el mensaje."_s);
        refusing.kill();
        refusing.waitForFinished();
    }

    void sendsAMail() {
        QCOMPARE(error([this] {
                     Mail::SendMail(m_settings, u"clave-smtp"_s,
                                    QByteArray("\x01\x01\x01\xFF\x05"
                                               "D\x04"
                                               "0027\xC9\r",
                                               14),
                                    m_settings.mailbox, u"Planta2.qvb"_s);
                 }),
                 QString());
        QTRY_VERIFY(m_smtp.bytesAvailable() > 0);
        QByteArray out;
        QTRY_VERIFY((out += m_smtp.readAll()).contains("END MESSAGE"));
        QVERIFY(out.contains("Subject: Planta2.qvb"));
        QVERIFY(
            out.contains("From: \"buzon@planta.test\" <buzon@planta.test>")); // an '@' in a name is quoted
        // The date carries a numeric zone, and reads back as the moment it was written.
        static const QRegularExpression date(u"Date: ([^\r\n]+)"_s);
        const auto d = date.match(QString::fromLatin1(out));
        QVERIFY(d.hasMatch());
        QVERIFY2(QRegularExpression(u" [+-]\\d{4}$"_s).match(d.captured(1)).hasMatch(),
                 qPrintable(d.captured(1)));
        const QDateTime sent = Mail::ParseMessage("Date: " + d.captured(1).toLatin1() + "\r\n\r\n").date;
        QVERIFY(qAbs(sent.secsTo(QDateTime::currentDateTime())) < 120);
        QVERIFY(out.contains("To: <buzon@planta.test>"));
        QVERIFY(out.contains("0027"));
    }

    void countersByMail() {
        // Three counters, two ticked: two mails with the board's name as subject.
        SendOps::SendContext c;
        c.board.Interfase = 2, c.board.Nombre = u"Contadores.qvb"_s;
        c.board.MultiDSA = 3, c.board.ContAddr = 4, c.board.Dig = 4, c.board.ProgHr = true;
        c.in.allCounters = false, c.in.counters = {1, 3};
        c.mail = [this](const QString& subject, const QByteArray& frame) {
            Mail::SendMail(m_settings, u"clave-smtp"_s, frame, m_settings.mailbox, subject);
        };
        m_smtp.readAll();
        TranscriptLink t;
        QCOMPARE(error([&] { SendOps::EnviaContadores(c, t, t); }), QString());
        QVERIFY(t.t.isEmpty()); // nothing over a link, and the time frame is not mailed
        QByteArray out;
        QTRY_VERIFY((out += m_smtp.readAll()).count("END MESSAGE") == 2);
        QCOMPARE(out.count("Subject: Contadores.qvb"), 2);

        // A mail server that is not there ends the operation with its message.
        SendOps::SendContext off = c;
        MailServerSettings gone = m_settings;
        gone.smtpPort = 1;
        off.mail = [gone](const QString& subject, const QByteArray& frame) {
            Mail::SendMail(gone, u"x"_s, frame, gone.mailbox, subject);
        };
        QCOMPARE(error([&] { SendOps::EnviaContadores(off, t, t); }),
                 u"Error al conectar con el servidor."_s);
    }

    void unconfigured() {
        QCOMPARE(error([] { Mail::SendMail(MailServerSettings{}, {}, "x", u"a@b"_s, u"s"_s); }),
                 u"No hay servidor de correo configurado"_s);
        QCOMPARE(error([] { Mail::ReadMailbox(MailServerSettings{}, {}); }),
                 u"No hay servidor de correo configurado"_s);
    }

    void readsTheMailbox() {
        QList<Mail::MailMessage> none{Mail::MailMessage{}};
        QCOMPARE(error([&] { none = Mail::ReadMailbox(m_settings, u"clave-buzon"_s); }), QString());
        QCOMPARE(none.size(), 0); // empty: nothing to show
        deliver(
            u"1.msg"_s,
            "From: buzon@planta.test\r\nSubject: 127.0.0.2\r\nDate: Thu, 05 Mar 2025 14:30:07 -0600\r\n\r\n"
            "L1\r\nsegunda\r\n");
        deliver(u"2.msg"_s, "From: Alguien <otro@ejemplo.test>\r\nSubject: 10.0.0.99\r\n"
                            "Date: Fri, 06 Mar 2025 08:00:00 -0600\r\n\r\nBORRA\r\n");
        QList<Mail::MailMessage> m;
        QCOMPARE(error([&] { m = Mail::ReadMailbox(m_settings, u"clave-buzon"_s); }), QString());
        QCOMPARE(m.size(), 2);
        QCOMPARE(m[0].subject, u"127.0.0.2"_s);
        QCOMPARE(m[0].firstLine, u"L1"_s);
        QCOMPARE(m[0].date, QDateTime(QDate(2025, 3, 5), QTime(14, 30, 7), QTimeZone(-6 * 3600)));
        QCOMPARE(m[1].from, u"otro@ejemplo.test"_s);
        // Only the mailbox's own messages are offered for relay.
        const Mail::MailMessage* relay = Mail::LastFromMailbox(m, m_settings);
        QVERIFY(relay);
        QCOMPARE(relay->subject, u"127.0.0.2"_s);
        QCOMPARE(Mail::ReadMailbox(m_settings, u"clave-buzon"_s).size(), 2); // nothing was deleted
        QCOMPARE(error([this] { Mail::ReadMailbox(m_settings, u"equivocada"_s); }),
                 u"Error al conectar con el servidor."_s);
        MailServerSettings gone = m_settings;
        gone.pop3Port = 1;
        QCOMPARE(error([&] { Mail::ReadMailbox(gone, u"clave-buzon"_s); }),
                 u"Error al conectar con el servidor."_s);
    }

    // Written with a numeric zone at sites east and west of Greenwich, read back as the same
    // instant.
    void headerDates_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("text");
        QTest::newRow("Madrid, winter") << u"Europe/Madrid"_s << u"Wed, 05 Mar 2025 14:30:07 +0100"_s;
        QTest::newRow("Madrid, summer") << u"Europe/Madrid"_s << u"Sat, 05 Jul 2025 14:30:07 +0200"_s;
        QTest::newRow("Mexico City") << u"America/Mexico_City"_s << u"Wed, 05 Mar 2025 14:30:07 -0600"_s;
        QTest::newRow("Kolkata") << u"Asia/Kolkata"_s << u"Wed, 05 Mar 2025 14:30:07 +0530"_s;
    }
    void headerDates() {
        QFETCH(QString, zone);
        QFETCH(QString, text);
        const QDate day = text.contains(u"Jul"_s) ? QDate(2025, 7, 5) : QDate(2025, 3, 5);
        const QDateTime at(day, QTime(14, 30, 7), QTimeZone(zone.toLatin1()));
        QCOMPARE(QString::fromLatin1(Mail::HeaderDate(at)), text);
        QCOMPARE(Mail::ParseMessage("Date: " + Mail::HeaderDate(at) + "\r\n\r\n").date.toUTC(), at.toUTC());
    }

    void parsesMessages() {
        const Mail::MailMessage m =
            Mail::ParseMessage("Subject: a\r\n folded\r\nFrom: \"X\" <x@y>\r\n\r\n\r\n");
        QCOMPARE(m.subject, u"a folded"_s);
        QCOMPARE(m.from, u"x@y"_s);
        QCOMPARE(m.firstLine, QString()); // an empty body has an empty first line
        QCOMPARE(Mail::ParseMessage("no headers at all").subject, QString());
    }
};

QTEST_GUILESS_MAIN(TestMail)
#include "tst_mail.moc"
