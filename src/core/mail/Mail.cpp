#include "core/mail/Mail.h"

#include "core/QuorvelError.h"
#include "core/config/Cp1252.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cctype>
#include <cstdio>
#include <curl/curl.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace Mail {

namespace {
const QString kConnect = u"Error al conectar con el servidor."_s;
const QString kSend = u"Error al enviar el mensaje."_s;
const QString kRead = u"Error al leer el mensaje."_s;
const QString kDisconnect = u"Error al desconectar del servidor."_s;

struct Curl {
    CURL* h = curl_easy_init();
    curl_slist* rcpt = nullptr;
    ~Curl() {
        curl_easy_cleanup(h);
        curl_slist_free_all(rcpt);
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

// Follows the exchange: once the envelope is under way, a failure is the message's, not the
// connection's. The diagnostic print never shows an AUTH line.
struct Progress {
    bool sending = false;
    bool quitSent = false;     // the session's end was asked for
    bool quitAnswered = false; // and the server answered it
    bool verbose = qEnvironmentVariableIsSet("QUORVEL_CURL_VERBOSE");
};

int debugTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* p = static_cast<Progress*>(user);
    const QByteArray line(data, static_cast<qsizetype>(size));
    if (type == CURLINFO_HEADER_OUT &&
        (line.startsWith("MAIL FROM") || line.startsWith("RETR") || line.startsWith("LIST")))
        p->sending = true;
    if (type == CURLINFO_HEADER_OUT && line.startsWith("QUIT")) p->quitSent = true;
    if (type == CURLINFO_HEADER_IN && p->quitSent) p->quitAnswered = true;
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

// The whole session is bounded: the connection, the transfer, and every answer of the server
// on its own, the answer to QUIT included (which libcurl waits for outside the transfer's
// time-out).
void common(CURL* h, const MailServerSettings& s, const QString& user, const QString& password) {
    curl_easy_setopt(h, CURLOPT_USERNAME, user.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY)); // STARTTLS when offered
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(qMax(1, s.responseTimeoutS)));
    // The connection ends with the transfer, QUIT and all, under this handle's settings and
    // trace (kept for reuse, it would end at clean-up under none of them).
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
}

// ---- MIME -------------------------------------------------------------------------------------

// A header text as mail carries it: ASCII as it is, anything else as UTF-8 encoded words of at
// most 75 characters each (never splitting a character).
QByteArray encodedHeader(const QString& text) {
    bool ascii = true;
    for (const QChar ch : text)
        if (ch.unicode() > 0x7E || (ch.unicode() < 0x20 && ch != u'\t')) ascii = false;
    if (ascii) return text.toLatin1();
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty()) return;
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size()) one += text[++i];
        const QByteArray bytes = one.toUtf8();
        if (chunk.size() + bytes.size() > 45) flush(); // 45 bytes are 60 in base64
        chunk += bytes;
    }
    flush();
    return out;
}

QString decodeWithCharset(const QByteArray& bytes, const QByteArray& charset) {
    const QByteArray cs = charset.toLower();
    if (cs == "utf-8" || cs == "utf8") return QString::fromUtf8(bytes);
    if (cs == "us-ascii" || cs == "iso-8859-1" || cs == "latin1") return QString::fromLatin1(bytes);
    return Cp1252::decode(bytes); // windows-1252 and whatever else: every byte a character
}

QByteArray quotedPrintableDecode(const QByteArray& in, bool header) {
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char ch = in[i];
        if (header && ch == '_') {
            out += ' ';
        } else if (ch == '=' && i + 1 < in.size() && (in[i + 1] == '\n' || in[i + 1] == '\r')) {
            i += (in[i + 1] == '\r' && i + 2 < in.size() && in[i + 2] == '\n') ? 2 : 1; // soft break
        } else if (ch == '=' && i + 2 < in.size() && isxdigit(static_cast<unsigned char>(in[i + 1])) &&
                   isxdigit(static_cast<unsigned char>(in[i + 2]))) {
            out += static_cast<char>(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += ch;
        }
    }
    return out;
}

// "=?charset?B?...?=" and "=?charset?Q?...?=" words of a header, decoded; the space between two
// encoded words goes with them.
QString decodeHeader(const QByteArray& raw) {
    static const QRegularExpression word(u"=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?=(?:\\s+(?==\\?))?"_s);
    const QString text = QString::fromUtf8(raw);
    QString out;
    qsizetype at = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        const QByteArray data = m.captured(3).toLatin1();
        const QByteArray bytes = m.captured(2).toUpper() == u"B"_s ? QByteArray::fromBase64(data)
                                                                   : quotedPrintableDecode(data, true);
        out += decodeWithCharset(bytes, m.captured(1).toLatin1());
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

struct Part {
    QMap<QByteArray, QByteArray> headers; // lower-case names, folded lines joined
    QByteArray body;
};

Part splitPart(const QByteArray& text) {
    Part p;
    const qsizetype split = text.startsWith('\n') ? 0 : text.indexOf("\n\n");
    const QList<QByteArray> lines = (split < 0 ? text : text.left(split)).split('\n');
    QByteArray last;
    for (const QByteArray& line : lines) {
        if ((line.startsWith(' ') || line.startsWith('\t')) && !last.isEmpty()) {
            p.headers[last] += ' ' + line.trimmed(); // folded header
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        last = line.left(colon).trimmed().toLower();
        if (!p.headers.contains(last)) p.headers[last] = line.mid(colon + 1).trimmed();
    }
    if (split >= 0) p.body = text.mid(split + (split == 0 ? 1 : 2));
    return p;
}

QByteArray parameter(const QByteArray& header, const QByteArray& name) {
    static const QRegularExpression re(u"(?i);\\s*([a-z0-9-]+)\\s*=\\s*(\"[^\"]*\"|[^;\\s]+)"_s);
    auto it = re.globalMatch(QString::fromLatin1(header));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1).toLatin1().toLower() == name) {
            QString v = m.captured(2);
            if (v.startsWith(u'"')) v = v.mid(1, v.size() - 2);
            return v.toLatin1();
        }
    }
    return {};
}

// The text the relay sends: of a body in plain text (7bit, 8bit, none declared) its first line,
// as the boards' mails have always been read; of a body that declares base64 or
// quoted-printable, the decoded content whole, less a closing line break (a frame may hold
// CR and LF). A multipart message gives its first text part.
QByteArray relayText(const Part& part, int depth = 0) {
    const QByteArray type = part.headers.value("content-type").toLower();
    if (type.startsWith("multipart/") && depth < 4) {
        const QByteArray boundary = parameter(part.headers.value("content-type"), "boundary");
        if (!boundary.isEmpty()) {
            const QList<QByteArray> pieces = part.body.split('\n');
            QList<QByteArray> current;
            bool inside = false;
            for (const QByteArray& line : pieces) {
                const QByteArray t = line.trimmed();
                if (t == "--" + boundary || t == "--" + boundary + "--") {
                    if (inside) {
                        const Part sub = splitPart(current.join('\n'));
                        const QByteArray subType = sub.headers.value("content-type").toLower();
                        if (subType.isEmpty() || subType.startsWith("text/plain") ||
                            subType.startsWith("multipart/"))
                            return relayText(sub, depth + 1);
                    }
                    current.clear();
                    inside = t == "--" + boundary;
                    continue;
                }
                if (inside) current << line;
            }
        }
        return {};
    }
    const QByteArray encoding = part.headers.value("content-transfer-encoding").trimmed().toLower();
    QByteArray decoded;
    if (encoding == "base64") {
        decoded = QByteArray::fromBase64(
            QByteArray(part.body).replace('\n', QByteArray()).replace('\r', QByteArray()));
    } else if (encoding == "quoted-printable") {
        decoded = quotedPrintableDecode(part.body, false);
    } else {
        const qsizetype end = part.body.indexOf('\n');
        return end < 0 ? part.body : part.body.left(end);
    }
    // A closing line break of text goes; a frame's own last byte (a checksum 0x0D or 0x0A, never
    // after a CR) stays.
    if (decoded.endsWith("\r\n"))
        decoded.chop(2);
    else if (encoding == "quoted-printable" && decoded.endsWith('\n'))
        decoded.chop(1);
    return decoded;
}

// The zones RFC 2822 still lets mail carry as letters; military letters and unknown names are
// taken as UTC, as the standard says of them.
std::optional<int> letterZone(const QString& zone) {
    static const QMap<QString, int> hours{{u"UT"_s, 0},   {u"GMT"_s, 0},  {u"Z"_s, 0},    {u"EST"_s, -5},
                                          {u"EDT"_s, -4}, {u"CST"_s, -6}, {u"CDT"_s, -5}, {u"MST"_s, -7},
                                          {u"MDT"_s, -6}, {u"PST"_s, -8}, {u"PDT"_s, -7}};
    const auto it = hours.constFind(zone.toUpper());
    if (it == hours.cend()) return std::nullopt;
    return *it * 3600;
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
    common(c.h, s, s.smtpLogin, password);
    const QByteArray from = '<' + sender.toUtf8() + '>';
    curl_easy_setopt(c.h, CURLOPT_MAIL_FROM, from.constData());
    c.rcpt = curl_slist_append(c.rcpt, from.constData()); // exactly one recipient: the sender
    curl_easy_setopt(c.h, CURLOPT_MAIL_RCPT, c.rcpt);
    // A frame ends its line with CR. What comes before goes as plain text, as it always has, unless
    // a line-based mail would cut it (a CR or LF inside: address 10 or 13, a length or checksum
    // byte 0x0A or 0x0D) or drop a byte (NUL): then in base64, declared, so that every byte
    // arrives. The reader decodes what the message declares.
    QByteArray content = body;
    if (content.endsWith("\r\n"))
        content.chop(2);
    else if (content.endsWith('\r') || content.endsWith('\n'))
        content.chop(1);
    const bool encoded = content.contains('\r') || content.contains('\n') || content.contains('\0');
    QByteArray text;
    if (encoded) {
        const QByteArray b64 = content.toBase64();
        for (qsizetype i = 0; i < b64.size(); i += 76)
            text += b64.mid(i, 76) + "\r\n";
    } else {
        for (const QByteArray& line : QByteArray(body).replace("\r\n", "\n").replace('\r', '\n').split('\n'))
            text += line + "\r\n";
    }
    Upload u;
    u.data = "From: " + QuotedDisplayName(sender) + " <" + sender.toUtf8() + ">\r\nTo: <" + sender.toUtf8() +
             ">\r\nSubject: " + encodedHeader(subject) +
             "\r\nDate: " + HeaderDate(QDateTime::currentDateTime()) +
             "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n" +
             (encoded ? "Content-Transfer-Encoding: base64\r\n" : "") + "\r\n" + text;
    curl_easy_setopt(c.h, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(c.h, CURLOPT_READDATA, &u);
    curl_easy_setopt(c.h, CURLOPT_UPLOAD, 1L);
    Progress p;
    trace(c.h, &p);
    const CURLcode r = curl_easy_perform(c.h);
    // Once the envelope is under way the connection and the login have held: whatever fails
    // then (a refusal, a server gone silent) is the message's.
    if (r != CURLE_OK) throw QuorvelError(p.sending ? kSend : kConnect);
    if (!p.quitAnswered) throw QuorvelError(kDisconnect); // the mail went; the session did not end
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
    const Part message = splitPart(text);
    m.subject = decodeHeader(message.headers.value("subject"));
    static const QRegularExpression angle(u"<([^>]*)>"_s);
    const QString from = decodeHeader(message.headers.value("from"));
    const auto a = angle.match(from);
    m.from = (a.hasMatch() ? a.captured(1) : from).trimmed();
    QString date = QString::fromUtf8(message.headers.value("date"));
    date.remove(QRegularExpression(u"\\s*\\(.*\\)$"_s));
    // Read by hand: Qt takes a zone in letters ("EST") for UTC.
    static const QRegularExpression re(
        u"(?:[A-Za-z]{3},\\s*)?(\\d{1,2})\\s+([A-Za-z]{3})\\s+(\\d{2,4})\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([+-]\\d{4}|[A-Za-z]{1,3})?"_s);
    static const QStringList months{u"jan"_s, u"feb"_s, u"mar"_s, u"apr"_s, u"may"_s, u"jun"_s,
                                    u"jul"_s, u"aug"_s, u"sep"_s, u"oct"_s, u"nov"_s, u"dec"_s};
    const auto x = re.match(date);
    const int month = x.hasMatch() ? static_cast<int>(months.indexOf(x.captured(2).toLower())) + 1 : 0;
    if (month > 0) {
        const QString zone = x.captured(7);
        int offset = 0;
        if (zone.startsWith(u'+') || zone.startsWith(u'-'))
            offset =
                (zone[0] == u'-' ? -1 : 1) * (zone.mid(1, 2).toInt() * 3600 + zone.mid(3, 2).toInt() * 60);
        else if (!zone.isEmpty())
            offset = letterZone(zone).value_or(0);
        int year = x.captured(3).toInt();
        if (x.captured(3).size() == 2) year += year < 50 ? 2000 : 1900;
        m.date = QDateTime(QDate(year, month, x.captured(1).toInt()),
                           QTime(x.captured(4).toInt(), x.captured(5).toInt(), x.captured(6).toInt()),
                           QTimeZone(offset));
    }
    if (!m.date.isValid()) m.date = QDateTime::fromString(date, Qt::RFC2822Date);
    // Windows-1252 turns every byte into a character and back, so a relayed text reaches the
    // board byte for byte (0x80..0x9F included).
    if (text.contains("\n\n") || text.startsWith('\n')) m.firstLine = Cp1252::decode(relayText(message));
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
        common(c.h, s, s.mailbox, password);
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
        common(c.h, s, s.mailbox, password);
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
