#pragma once
#include "core/config/DateTimeText.h"

#include <QList>
#include <QString>
#include <optional>

// An INI file with the classic private-profile semantics: section and key names match without
// regard to case, a value is trimmed and loses one pair of enclosing quotes, values are cut at
// 2047 characters, and every line the writer does not touch stays as it was. The file is
// Windows-1252 text. Reads never fail: a missing or unreadable value gives the caller's default.
// save() writes the whole file to a temporary file and renames it into place.
class IniFile {
public:
    static constexpr int kMaxValueLength = 2047;

    IniFile() = default;
    explicit IniFile(const QString& path);

    // Loads the file; a missing or unreadable file loads as empty. Returns whether it existed.
    bool load(const QString& path);
    void loadFromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;
    // Throws QuorvelError "Unable to write to <path>" when the file cannot be written.
    void save() const;
    const QString& path() const { return m_path; }

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    std::optional<QString> value(const QString& section, const QString& key) const;
    QStringList sectionNames() const;

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    double readFloat(const QString& section, const QString& key, double def) const;
    DateTimeValue readTime(const QString& section, const QString& key, DateTimeValue def) const;
    DateTimeValue readDate(const QString& section, const QString& key, DateTimeValue def) const;
    DateTimeValue readDateTime(const QString& section, const QString& key, DateTimeValue def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeFloat(const QString& section, const QString& key, double value);
    void writeTime(const QString& section, const QString& key, DateTimeValue value);
    void writeDate(const QString& section, const QString& key, DateTimeValue value);
    void writeDateTime(const QString& section, const QString& key, DateTimeValue value);

    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Integer text as the files hold it: decimal, or hexadecimal after "$" or "0x".
    static std::optional<int> parseInteger(const QString& text);

private:
    struct Line {
        QString raw; // the line as it stands in the file
        QString key; // empty for lines that hold no key
    };
    struct Section {
        QString name;
        QList<Line> lines;
    };

    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;

    QString m_path;
    QList<QString> m_preamble; // lines before the first section
    QList<Section> m_sections;
};
