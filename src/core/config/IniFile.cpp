/*
 * Keeps a file in memory as its lines before the first section header, then a list of sections
 * holding each line's raw text and its key, if any. Reads look up the section and key without
 * regard to case and parse the value text. Writes either rewrite the raw text of a matching line
 * or insert a new one. toBytes rebuilds the file from the raw lines, so lines no write touched
 * come back unchanged. save() writes to the path of the last load, so load (run by the path
 * constructor) must come first.
 */
#include "core/config/IniFile.h"

#include "core/QuorvelError.h"
#include "core/config/Cp1252.h"

#include <QFile>
#include <QSaveFile>

namespace {
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The text that stands after "key=". A value may not break the line structure of the file, and
// one that a reader would trim or unquote is put in quotes so it reads back unchanged.
QString storedValue(const QString& v) {
    // A CR or LF would split the key line when the file is read back, so each becomes a space.
    QString s = v;
    s.replace(u'\r', u' ').replace(u'\n', u' ');
    const bool blankEdge = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace());
    const bool quoted = s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front();
    // Example: "  a" is stored as "\"  a\"", and "'x'" as "\"'x'\"". value() strips one pair of
    // quotes, giving back "  a" and "'x'".
    if (blankEdge || quoted) s = u'"' + s + u'"';
    return s;
}
} // namespace

IniFile::IniFile(const QString& path) {
    load(path);
}

// m_path is set even when the file cannot be opened, so a later save() creates the file at that
// path.
bool IniFile::load(const QString& path) {
    m_path = path;
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        loadFromBytes({});
        return false;
    }
    loadFromBytes(f.readAll());
    return true;
}

void IniFile::loadFromBytes(const QByteArray& bytes) {
    m_preamble.clear();
    m_sections.clear();
    const QString text = Cp1252::decode(bytes);
    QStringList lines = text.split(u'\n');
    // Without this, a file ending in a newline would gain an empty line on every load and save.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString line : lines) {
        // Dropping the trailing CR lets both CRLF and LF files load alike.
        if (line.endsWith(u'\r')) line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            // A header needs a ']' after its '['; a line without one stays an ordinary line. Text
            // after the ']' is not kept, so "[RED] ;x" is saved as "[RED]".
            if (close > 0) {
                m_sections.append(Section{t.mid(1, close - 1).trimmed(), {}});
                continue;
            }
        }
        Line l{line, {}};
        const qsizetype eq = line.indexOf(u'=');
        // With eq > 0, a line that starts with '=' holds no key and is never matched.
        if (eq > 0) l.key = line.left(eq).trimmed();
        // Preamble lines are written back but never searched by any read or write.
        if (m_sections.isEmpty())
            m_preamble.append(line);
        else
            m_sections.last().lines.append(l);
    }
}

QByteArray IniFile::toBytes() const {
    QString out;
    for (const QString& l : m_preamble)
        out += l + QStringLiteral("\r\n");
    for (const Section& s : m_sections) {
        out += u'[' + s.name + QStringLiteral("]\r\n");
        for (const Line& l : s.lines)
            out += l.raw + QStringLiteral("\r\n");
    }
    // Every line is written with CRLF, whatever ending it had when loaded.
    return Cp1252::encode(out);
}

void IniFile::save() const {
    const QString err = QStringLiteral("Unable to write to %1").arg(m_path);
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) throw QuorvelError(err);
    const QByteArray bytes = toBytes();
    // QSaveFile only replaces the target on commit(), so a short write or a failed commit leaves
    // the old file in place.
    if (f.write(bytes) != bytes.size() || !f.commit()) throw QuorvelError(err);
}

// The first section with a matching name wins; a later duplicate is neither read nor written.
IniFile::Section* IniFile::findSection(const QString& name) {
    for (Section& s : m_sections)
        if (sameName(s.name, name)) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    for (const Section& s : m_sections)
        if (sameName(s.name, name)) return &s;
    return nullptr;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return value(section, key).has_value();
}

QStringList IniFile::sectionNames() const {
    QStringList names;
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s) return std::nullopt;
    for (const Line& l : s->lines) {
        if (l.key.isEmpty() || !sameName(l.key, key)) continue;
        // The value is the text after the first '=', trimmed. Example: `k = "ab" ` gives ab.
        QString v = l.raw.mid(l.raw.indexOf(u'=') + 1).trimmed();
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        if (v.size() > kMaxValueLength) v.truncate(kMaxValueLength);
        return v;
    }
    return std::nullopt;
}

std::optional<int> IniFile::parseInteger(const QString& text) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    } else if (t.startsWith(u'+')) {
        t.remove(0, 1);
    }
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(u'$') || t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        const QString hex = t.mid(t.startsWith(u'$') ? 1 : 2);
        // At most 8 hex digits, so the value fits in 32 bits before the cast below.
        if (hex.isEmpty() || hex.size() > 8) return std::nullopt;
        for (QChar c : hex)
            if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7F) return std::nullopt;
        // The cast to qint32 makes the top bit a sign. Example: "$FFFFFFFF" gives 4294967295 from
        // toUInt, then -1.
        v = static_cast<qint64>(static_cast<qint32>(hex.toUInt(&ok, 16)));
    } else {
        for (QChar c : t)
            if (c < u'0' || c > u'9') return std::nullopt;
        v = t.toLongLong(&ok, 10);
        // The limit 2147483648 lets "-2147483648" reach INT32_MIN. Without a minus sign, the same
        // digits are refused by the range check below.
        if (!ok || v > 2147483648LL) return std::nullopt;
    }
    if (!ok) return std::nullopt;
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    return value(section, key).value_or(def);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const auto v = value(section, key);
    if (!v) return def;
    return parseInteger(*v).value_or(def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // Any nonzero integer counts as true; text that is not an integer gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const {
    const auto v = value(section, key);
    return v ? DateTimeText::parseFloat(*v).value_or(def) : def;
}

DateTimeValue IniFile::readTime(const QString& section, const QString& key, DateTimeValue def) const {
    const auto v = value(section, key);
    return v ? DateTimeText::parseTime(*v).value_or(def) : def;
}

DateTimeValue IniFile::readDate(const QString& section, const QString& key, DateTimeValue def) const {
    const auto v = value(section, key);
    return v ? DateTimeText::parseDate(*v).value_or(def) : def;
}

DateTimeValue IniFile::readDateTime(const QString& section, const QString& key, DateTimeValue def) const {
    const auto v = value(section, key);
    return v ? DateTimeText::parseDateTime(*v).value_or(def) : def;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString raw = key + u'=' + storedValue(value);
    Section* s = findSection(section);
    if (!s) {
        // A missing section is appended after all existing ones.
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    qsizetype lastKey = -1;
    for (qsizetype i = 0; i < s->lines.size(); ++i) {
        Line& l = s->lines[i];
        if (l.key.isEmpty()) continue;
        if (sameName(l.key, key)) {
            // The line keeps the key as it is spelled in the file; only the text after '='
            // changes.
            l.raw = l.key + u'=' + storedValue(value);
            return;
        }
        lastKey = i;
    }
    // The new line goes right after the last key line, so blank or comment lines at the end of the
    // section stay there. In a section with no keys, it goes first.
    s->lines.insert(lastKey + 1, Line{raw, key});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value) {
    writeString(section, key, DateTimeText::formatFloat(value));
}

void IniFile::writeTime(const QString& section, const QString& key, DateTimeValue value) {
    // Only the time-of-day fraction is stored. A value of exactly 1.0 is passed through as it is
    // instead of being reduced to its fraction.
    writeString(section, key,
                DateTimeText::formatTime(value == 1.0 ? value : DateTimeText::timeFraction(value)));
}

void IniFile::writeDate(const QString& section, const QString& key, DateTimeValue value) {
    writeString(section, key, DateTimeText::formatDate(value));
}

void IniFile::writeDateTime(const QString& section, const QString& key, DateTimeValue value) {
    writeString(section, key, DateTimeText::formatDateTime(value));
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    Section* s = findSection(section);
    if (!s) return;
    // Every line with a matching key is removed; a missing section makes this a no-op.
    s->lines.removeIf([&](const Line& l) { return !l.key.isEmpty() && sameName(l.key, key); });
}

void IniFile::eraseSection(const QString& section) {
    // Removes every section with a matching name, not just the first.
    m_sections.removeIf([&](const Section& s) { return sameName(s.name, section); });
}
