#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

// The mail channel: counter frames mailed to a mailbox, and the mailbox read back. The servers
// and accounts are settings; the passwords come from the operating system's credential store
// and are passed in, never stored or logged here.
struct MailServerSettings {
    QString smtpServer;
    int smtpPort = 35;
    QString smtpLogin; // the SMTP login account
    QString mailbox;   // the mailbox account: sender and recipient of the mails, POP3 login
    QString pop3Server;
    int pop3Port = 110;
    int responseTimeoutS = 20; // the longest wait for any one answer of a server, QUIT's included
    bool configured() const { return !smtpServer.isEmpty() && !smtpLogin.isEmpty() && !mailbox.isEmpty(); }
};

namespace Mail {

// Sends one mail: From = To = sender. Throws QuorvelError with "Error al conectar con el
// servidor.", "Error al enviar el mensaje." or "Error al desconectar del servidor.". A server that
// offers STARTTLS is used with it.
void SendMail(const MailServerSettings& s, const QString& password, const QByteArray& body,
              const QString& sender, const QString& subject);

// A message read from the mailbox.
struct MailMessage {
    QString from; // the sender's address
    QString subject;
    QDateTime date;
    // What the relay sends, Windows-1252 (Cp1252::encode gives its bytes back): the body's first
    // line, or the whole content of a body that declares base64 or quoted-printable (the first
    // text part of a multipart message), less its closing line break.
    QString firstLine;
};

// A Date header value with a numeric zone: "Thu, 05 Mar 2025 14:30:07 -0600".
QByteArray HeaderDate(const QDateTime& when);
// A display name in quotes, so that an address used as the name ('@') is a valid header.
QByteArray QuotedDisplayName(const QString& name);

// The parts of one message as the mailbox shows them.
MailMessage ParseMessage(const QByteArray& raw);

// Reads every message of the mailbox in order, deleting nothing. Throws QuorvelError with
// "Error al conectar con el servidor." or "Error al leer el mensaje.".
QList<MailMessage> ReadMailbox(const MailServerSettings& s, const QString& password);

// The last message whose sender is the mailbox account itself; messages from anyone else are
// never offered for relay.
const MailMessage* LastFromMailbox(const QList<MailMessage>& messages, const MailServerSettings& s);

} // namespace Mail
