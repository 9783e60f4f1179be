#include "core/mail/Mail.h"

#include "core/QuorvelError.h"
#include "core/config/Cp1252.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cstdio>
#include <curl/curl.h>

using namespace Qt::StringLiterals;

namespace Mail {

namespace {
const QString kConnect = u"Error al conectar con el servidor."_s;
const QString kSend = u"Error al enviar el mensaje."_s;
const QString kRead = u"Error al leer el mensaje."_s;

struct Curl {
    CURL* h = curl_easy_init();
    curl_slist* rcpt = nullptr;
    ~Curl() {
        curl_slist_free_all(rcpt);
        curl_easy_cleanup(h);
    }
};

struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

size_t readPayload(char* buf, size_t size, size_t n, void* user) {
    auto* u = static_cast<Upload*>(user);
    const qsizetype room = static_cast<qsizetype>(size * n);
    const qsizetype chunk = qMin(room, u->data.size() - u->pos);
    memcpy(buf, u->data.constData() + u->pos, static_cast<size_t>(chunk));
    u->pos += chunk;
    return static_cast<size_t>(chunk);
}

size_t collect(char* data, size_t size, size_t n, void* user) {
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * n));
    return size * n;
}

bool isConnectFailure(CURLcode c) {
    switch (c) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_LOGIN_DENIED:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_URL_MALFORMAT:
    case CURLE_AUTH_ERROR:
        return true;
    default:
        return false;
    }
}

// Follows the exchange: once the envelope is under way, a failure is the message's, not the
// connection's. The diagnostic print never shows an AUTH line.
struct Progress {
    bool sending = false;
    bool verbose = qEnvironmentVariableIsSet("QUORVEL_CURL_VERBOSE");
};

int debugTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* p = static_cast<Progress*>(user);
    const QByteArray line(data, static_cast<qsizetype>(size));
    if (type == CURLINFO_HEADER_OUT &&
        (line.startsWith("MAIL FROM") || line.startsWith("RETR") || line.startsWith("LIST")))
        p->sending = true;
    if (p->verbose && (type == CURLINFO_HEADER_OUT || type == CURLINFO_HEADER_IN || type == CURLINFO_TEXT))
        fprintf(stderr, "%c %s",
                type == CURLINFO_HEADER_OUT  ? '>'
                : type == CURLINFO_HEADER_IN ? '<'
                                             : '*',
                line.startsWith("AUTH") ||
                        (type == CURLINFO_HEADER_OUT && !line.contains(' ') && line.size() > 8)
                    ? "(credentials not shown)\n"
                    : line.constData());
    return 0;
}

void common(CURL* h, const QString& user, const QString& password) {
    curl_easy_setopt(h, CURLOPT_USERNAME, user.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY)); // STARTTLS when offered
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
}

void trace(CURL* h, Progress* p) {
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, debugTrace);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, p);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
}
} // namespace

void SendMail(const MailServerSettings& s, const QString& password, const QByteArray& body,
              const QString& sender, const QString& subject) {
    if (!s.configured()) throw QuorvelError(u"No hay servidor de correo configurado"_s);
    Curl c;
    if (!c.h) throw QuorvelError(kConnect);
    const QString url = u"smtp://%1:%2"_s.arg(s.smtpServer).arg(s.smtpPort);
    curl_easy_setopt(c.h, CURLOPT_URL, url.toUtf8().constData());
    common(c.h, s.smtpLogin, password);
    const QByteArray from = '<' + sender.toUtf8() + '>';
    curl_easy_setopt(c.h, CURLOPT_MAIL_FROM, from.constData());
    c.rcpt = curl_slist_append(c.rcpt, from.constData()); // exactly one recipient: the sender
    curl_easy_setopt(c.h, CURLOPT_MAIL_RCPT, c.rcpt);
    // The body is split into lines at CR and LF.
    QByteArray text;
    for (const QByteArray& line : QByteArray(body).replace("\r\n", "\n").replace('\r', '\n').split('\n'))
        text += line + "\r\n";
    Upload u;
    u.data = "From: " + QuotedDisplayName(sender) + " <" + sender.toUtf8() + ">\r\nTo: <" + sender.toUtf8() +
             ">\r\nSubject: " + subject.toUtf8() + "\r\nDate: " + HeaderDate(QDateTime::currentDateTime()) +
             "\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n\r\n" + text;
    curl_easy_setopt(c.h, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(c.h, CURLOPT_READDATA, &u);
    curl_easy_setopt(c.h, CURLOPT_UPLOAD, 1L);
    Progress p;
    trace(c.h, &p);
    const CURLcode r = curl_easy_perform(c.h);
    if (r == CURLE_OK) return;
    throw QuorvelError(!p.sending || isConnectFailure(r) ? kConnect : kSend);
}

QByteArray HeaderDate(const QDateTime& when) {
    const int offset = when.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return QLocale::c().toString(when, u"ddd, dd MMM yyyy HH:mm:ss "_s).toLatin1() +
           (offset < 0 ? '-' : '+') + QByteArray::number(minutes / 60).rightJustified(2, '0') +
           QByteArray::number(minutes % 60).rightJustified(2, '0');
}

QByteArray QuotedDisplayName(const QString& name) {
    QByteArray q = name.toUtf8();
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + q + '"';
}

MailMessage ParseMessage(const QByteArray& raw) {
    MailMessage m;
    const QByteArray text = QByteArray(raw).replace("\r\n", "\n");
    const qsizetype split = text.indexOf("\n\n");
    const QList<QByteArray> headers = (split < 0 ? text : text.left(split)).split('\n');
    QString lastName;
    QMap<QString, QString> h;
    for (const QByteArray& line : headers) {
        if ((line.startsWith(' ') || line.startsWith('\t')) && !lastName.isEmpty()) {
            h[lastName] += u' ' + QString::fromUtf8(line.trimmed()); // folded header
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        lastName = QString::fromLatin1(line.left(colon)).trimmed().toLower();
        if (!h.contains(lastName)) h[lastName] = QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    m.subject = h.value(u"subject"_s);
    static const QRegularExpression angle(u"<([^>]*)>"_s);
    const QString from = h.value(u"from"_s);
    const auto a = angle.match(from);
    m.from = (a.hasMatch() ? a.captured(1) : from).trimmed();
    QString date = h.value(u"date"_s);
    date.remove(QRegularExpression(u"\\s*\\(.*\\)$"_s));
    m.date = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!m.date.isValid()) {
        // "Thu, 05 Mar 2025 14:30:07 -0600", read by hand where the library is stricter.
        static const QRegularExpression re(
            u"(?:[A-Za-z]{3},\\s*)?(\\d{1,2})\\s+([A-Za-z]{3})\\s+(\\d{4})\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([+-]\\d{4})?"_s);
        static const QStringList months{u"jan"_s, u"feb"_s, u"mar"_s, u"apr"_s, u"may"_s, u"jun"_s,
                                        u"jul"_s, u"aug"_s, u"sep"_s, u"oct"_s, u"nov"_s, u"dec"_s};
        const auto x = re.match(date);
        const int month = x.hasMatch() ? static_cast<int>(months.indexOf(x.captured(2).toLower())) + 1 : 0;
        if (month > 0) {
            const QString zone = x.captured(7);
            const int offset = zone.isEmpty() ? 0
                                              : (zone[0] == u'-' ? -1 : 1) * (zone.mid(1, 2).toInt() * 3600 +
                                                                              zone.mid(3, 2).toInt() * 60);
            m.date = QDateTime(QDate(x.captured(3).toInt(), month, x.captured(1).toInt()),
                               QTime(x.captured(4).toInt(), x.captured(5).toInt(), x.captured(6).toInt()),
                               QTimeZone(offset));
        }
    }
    if (split >= 0) {
        const QByteArray body = text.mid(split + 2);
        // Windows-1252 turns every byte into a character and back, so a relayed line reaches the
        // board byte for byte (0x80..0x9F included).
        m.firstLine = Cp1252::decode(body.left(body.indexOf('\n') < 0 ? body.size() : body.indexOf('\n')));
    }
    return m;
}

QList<MailMessage> ReadMailbox(const MailServerSettings& s, const QString& password) {
    if (s.pop3Server.isEmpty() || s.mailbox.isEmpty())
        throw QuorvelError(u"No hay servidor de correo configurado"_s);
    const QString base = u"pop3://%1:%2/"_s.arg(s.pop3Server).arg(s.pop3Port);
    QByteArray list;
    {
        Curl c;
        curl_easy_setopt(c.h, CURLOPT_URL, base.toUtf8().constData());
        common(c.h, s.mailbox, password);
        curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &list);
        Progress p;
        trace(c.h, &p);
        if (curl_easy_perform(c.h) != CURLE_OK) throw QuorvelError(kConnect);
    }
    int count = 0;
    for (const QByteArray& line : list.split('\n'))
        if (!line.trimmed().isEmpty()) ++count;
    QList<MailMessage> out;
    for (int n = 1; n <= count; ++n) {
        Curl c;
        QByteArray raw;
        const QString url = base + QString::number(n); // RETR: nothing is marked or deleted
        curl_easy_setopt(c.h, CURLOPT_URL, url.toUtf8().constData());
        common(c.h, s.mailbox, password);
        curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &raw);
        Progress p;
        trace(c.h, &p);
        const CURLcode r = curl_easy_perform(c.h);
        if (r != CURLE_OK) throw QuorvelError(p.sending ? kRead : kConnect);
        out << ParseMessage(raw);
    }
    return out;
}

const MailMessage* LastFromMailbox(const QList<MailMessage>& messages, const MailServerSettings& s) {
    for (qsizetype i = messages.size() - 1; i >= 0; --i)
        if (messages[i].from.compare(s.mailbox, Qt::CaseInsensitive) == 0) return &messages[i];
    return nullptr;
}

} // namespace Mail
