// The mail channel against real servers started here on loopback: an SMTP server (aiosmtpd)
// and a POP3 server (dovecot) with a test-only configuration.
#include "MailServers.h"
#include "core/QuorvelError.h"
#include "core/config/Cp1252.h"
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

    // A scripted SMTP server: it answers every command, takes the message into a file, and
    // can stay silent after the message or at QUIT.
    bool scriptedServer(QProcess& server, int port, const QString& silentAt, const QString& record) {
        server.start(
            QString::fromLatin1(kPython),
            {u"-c"_s,
             u"import socket,sys\nsilent=sys.argv[1];rec=sys.argv[2]\n"
             "s=socket.socket();s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1)\n"
             "s.bind(('127.0.0.1',%1));s.listen(4)\nwhile True:\n c,_=s.accept();f=c.makefile('rwb',0)\n"
             " try:\n  f.write(b'220 hola\\r\\n');data=None\n  while True:\n   l=f.readline()\n"
             "   if not l: break\n"
             "   if data is not None:\n"
             "    if l==b'.\\r\\n':\n"
             "     open(rec,'wb').write(data);data=None\n"
             "     if silent=='data': continue\n"
             "     f.write(b'250 ok\\r\\n')\n"
             "    else: data+=l\n"
             "    continue\n"
             "   if l.startswith(b'DATA'): f.write(b'354 go\\r\\n');data=b''\n"
             "   elif l.startswith(b'QUIT'):\n    if silent!='quit': f.write(b'221 bye\\r\\n')\n"
             "   else: f.write(b'250 ok\\r\\n')\n"
             " except OSError: pass\n c.close()\n"_s.arg(port),
             silentAt, record});
        return MailServers::waitForPort(port, server);
    }

    // The session is bounded and each failing step says which it was: a server silent after
    // the message, or one that never answers QUIT (the mail went, the disconnect failed).
    void silentServer_data() {
        QTest::addColumn<QString>("silentAt");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after the message") << u"data"_s << u"Error al enviar el mensaje."_s;
        QTest::newRow("at QUIT") << u"quit"_s << u"Error al desconectar del servidor."_s;
        QTest::newRow("never") << u"none"_s << QString();
    }
    void silentServer() {
        QFETCH(QString, silentAt);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const int port = MailServers::freePort();
        QProcess server;
        QVERIFY(scriptedServer(server, port, silentAt, dir.filePath(u"msg"_s)));
        MailServerSettings s = m_settings;
        s.smtpPort = port;
        s.responseTimeoutS = 2;
        QCOMPARE(error([&] { Mail::SendMail(s, u"x"_s, "0027\r", s.mailbox, u"s"_s); }), expected);
        server.kill();
        server.waitForFinished();
    }

    // Every byte of a frame arrives, whatever it holds: a frame with CR or LF inside (address 10
    // or 13, a length or checksum byte 0x0A or 0x0D) goes declared in base64, one without as
    // plain text as before; read back, the relay's text plus its CR is the frame again. A board
    // name beyond ASCII goes as an encoded header and reads back as it was.
    void framesSurviveTheMail_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("base64");
        QTest::newRow("plain") << QByteArray("\x01\x01\x01\xFF\x05"
                                             "D\x04"
                                             "0027\xC9\r",
                                             13)
                               << false;
        QTest::newRow("address 13") << QByteArray("\x01\x01\x01\xFF\x0D"
                                                  "D\x04"
                                                  "0027\xC9\r",
                                                  13)
                                    << true;
        QTest::newRow("length 10 and checksum 13") << QByteArray("\x01\x01\x01\xFF\x05"
                                                                 "D\x0A"
                                                                 "00000000270000\x0D\r",
                                                                 23)
                                                   << true;
    }
    void framesSurviveTheMail() {
        QFETCH(QByteArray, frame);
        QFETCH(bool, base64);
        QTemporaryDir dir;
        const int port = MailServers::freePort();
        QProcess server;
        QVERIFY(scriptedServer(server, port, u"none"_s, dir.filePath(u"msg"_s)));
        MailServerSettings s = m_settings;
        s.smtpPort = port;
        QCOMPARE(error([&] { Mail::SendMail(s, u"x"_s, frame, s.mailbox, u"Línea Señal.qvb"_s); }),
                 QString());
        server.kill();
        server.waitForFinished();
        QFile f(dir.filePath(u"msg"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        QCOMPARE(raw.contains("Content-Transfer-Encoding: base64"), base64);
        QVERIFY(!raw.contains("Línea")); // no raw 8-bit header
        const Mail::MailMessage m = Mail::ParseMessage(raw);
        QCOMPARE(m.subject, u"Línea Señal.qvb"_s);
        QCOMPARE(Cp1252::encode(m.firstLine) + '\r', frame);
    }

    // What a server that re-encodes the mail produces is read as it declares.
    void relayDecodesWhatTheMessageDeclares_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain, first line")
            << QByteArray("Subject: a\r\n\r\nL1\r\nsegunda\r\n") << QByteArray("L1");
        QTest::newRow("quoted-printable")
            << QByteArray(
                   "Content-Transfer-Encoding: quoted-printable\r\n\r\n=01=01=01=FF=05D=04002=\r\n7=C9\r\n")
            << QByteArray("\x01\x01\x01\xFF\x05"
                          "D\x04"
                          "0027\xC9");
        QTest::newRow("base64 with a CR inside") << QByteArray("Content-Transfer-Encoding: base64\r\n\r\n") +
                                                        QByteArray("A\rB").toBase64() + "\r\n"
                                                 << QByteArray("A\rB");
        QTest::newRow("multipart")
            << QByteArray("MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"zz\"\r\n\r\n"
                          "preamble\r\n--zz\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n"
                          "Content-Transfer-Encoding: base64\r\n\r\n") +
                   QByteArray("12\n34").toBase64() +
                   "\r\n--zz\r\nContent-Type: text/html\r\n\r\n<p>x</p>\r\n--zz--\r\n"
            << QByteArray("12\n34");
    }
    void relayDecodesWhatTheMessageDeclares() {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, text);
        QCOMPARE(Cp1252::encode(Mail::ParseMessage(raw).firstLine), text);
    }

    void sendsAMail() {
        QCOMPARE(error([this] {
                     Mail::SendMail(m_settings, u"clave-smtp"_s,
                                    QByteArray("\x01\x01\x01\xFF\x05"
                                               "D\x04"
                                               "0027\xC9\r",
                                               13),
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
        // Zones in letters are the hours they stand for, not UTC.
        QCOMPARE(Mail::ParseMessage("Date: Thu, 05 Mar 2025 14:30:07 EST\r\n\r\n").date.toUTC(),
                 QDateTime(QDate(2025, 3, 5), QTime(19, 30, 7), QTimeZone::utc()));
        QCOMPARE(Mail::ParseMessage("Date: Sat, 05 Jul 2025 14:30:07 PDT\r\n\r\n").date.toUTC(),
                 QDateTime(QDate(2025, 7, 5), QTime(21, 30, 7), QTimeZone::utc()));
        QCOMPARE(Mail::ParseMessage("Subject: =?UTF-8?B?" + QString(u"Línea"_s).toUtf8().toBase64() +
                                    "?= =?ISO-8859-1?Q?Se=F1al?=\r\n\r\n")
                     .subject,
                 u"LíneaSeñal"_s);
    }
};

QTEST_GUILESS_MAIN(TestMail)
#include "tst_mail.moc"
