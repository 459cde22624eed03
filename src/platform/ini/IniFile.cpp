#include "platform/ini/IniFile.h"

#include "platform/text/AnsiCodec.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <limits>
#include <optional>

namespace ini {

namespace {

// One lock for every INI file of the process: a read never sees half a write.
QMutex& IniMutex()
{
    static QMutex mutex;
    return mutex;
}

enum class Encoding { Ansi, Utf8Bom, Utf16Bom };

struct Document
{
    QStringList lines;
    Encoding encoding = Encoding::Ansi;
};

// Windows-1252 when every character survives the trip; nothing otherwise.
std::optional<QByteArray> EncodeAnsi(const QString& text)
{
    QByteArray bytes = UnicodeToAnsi(text);
    if (AnsiToUnicode(bytes) != text)
        return std::nullopt;
    return bytes;
}

Document Load(const QString& fileName)
{
    Document doc;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return doc;
    const QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc.encoding = Encoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        doc.encoding = Encoding::Utf16Bom;
        const QByteArray body = bytes.mid(2);
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData()), body.size() / 2);
    } else {
        text = AnsiToUnicode(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    doc.lines = text.split(u'\n');
    if (!doc.lines.isEmpty() && doc.lines.last().isEmpty())
        doc.lines.removeLast();
    return doc;
}

void Save(const QString& fileName, Document& doc)
{
    const QString text = doc.lines.isEmpty() ? QString() : doc.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray bytes;
    if (doc.encoding == Encoding::Ansi) {
        if (const auto ansi = EncodeAnsi(text))
            bytes = *ansi;
        else
            doc.encoding = Encoding::Utf8Bom;
    }
    if (doc.encoding == Encoding::Utf8Bom) {
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    } else if (doc.encoding == Encoding::Utf16Bom) {
        bytes = QByteArray("\xFF\xFE")
                + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    // Settings hold enciphered passwords: the file is its owner's only.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit())
        throw IniError(QStringLiteral("Unable to write to %1").arg(fileName));
}

std::optional<QString> SectionNameOf(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

struct KeyLine
{
    QString key;
    QString value;
};

std::optional<KeyLine> KeyLineOf(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty() || key.startsWith(u';') || key.startsWith(u'['))
        return std::nullopt;
    QString value = line.mid(eq + 1).trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return KeyLine{key, value};
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The range of lines of the first section of that name: [header, end).
struct SectionRange
{
    qsizetype header = -1;
    qsizetype end = -1;
};

// Section names are read without their outer blanks, in the file and as
// given, so a name is found the way it is written.
SectionRange FindSection(const QStringList& lines, const QString& givenSection)
{
    const QString section = givenSection.trimmed();
    SectionRange range;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = SectionNameOf(lines[i]);
        if (!name)
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (SameName(*name, section))
            range.header = i;
    }
    if (range.header >= 0)
        range.end = lines.size();
    return range;
}

qsizetype FindKey(const QStringList& lines, const SectionRange& range, const QString& key)
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const auto kv = KeyLineOf(lines[i]);
        if (kv && SameName(kv->key, key))
            return i;
    }
    return -1;
}

std::optional<QString> Lookup(const QString& fileName, const QString& section, const QString& key)
{
    const Document doc = Load(fileName);
    const SectionRange range = FindSection(doc.lines, section);
    if (range.header < 0)
        return std::nullopt;
    const qsizetype at = FindKey(doc.lines, range, key);
    if (at < 0)
        return std::nullopt;
    return KeyLineOf(doc.lines[at])->value;
}

bool HasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

void CheckWritable(const QString& section, const QString& key, const QString& value)
{
    if (section.contains(u']') || HasLineBreak(section))
        throw IniError(QStringLiteral("INI section name not allowed: \"%1\"").arg(section));
    const QString k = key.trimmed();
    if (k.isEmpty() || k != key || key.contains(u'=') || HasLineBreak(key) || key.startsWith(u'[')
        || key.startsWith(u';'))
        throw IniError(QStringLiteral("INI key not allowed: \"%1\"").arg(key));
    if (HasLineBreak(value))
        throw IniError(QStringLiteral("INI value with a line break not allowed for key \"%1\"").arg(key));
}

QString StoredForm(const QString& value)
{
    const bool blanksAtEdges = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
                        && value.back() == value.front();
    return blanksAtEdges || quoted ? u'"' + value + u'"' : value;
}

std::optional<int> ParseInteger(QString text)
{
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    if (text.isEmpty() || text.front() == u'+' || text.front() == u'-')
        return std::nullopt;
    bool ok = false;
    const qlonglong magnitude = text.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    const qlonglong value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName) {}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    QMutexLocker lock(&IniMutex());
    return Lookup(m_fileName, section, key).value_or(defaultValue);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = ReadString(section, key, QString());
    return ParseInteger(text).value_or(defaultValue);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    CheckWritable(section, key, value);
    QMutexLocker lock(&IniMutex());
    Document doc = Load(m_fileName);
    const QString line = key + u'=' + StoredForm(value);
    const SectionRange range = FindSection(doc.lines, section);
    if (range.header < 0) {
        if (!doc.lines.isEmpty() && !doc.lines.last().trimmed().isEmpty())
            doc.lines << QString();
        doc.lines << u'[' + section.trimmed() + u']' << line;
    } else if (const qsizetype at = FindKey(doc.lines, range, key); at >= 0) {
        doc.lines[at] = KeyLineOf(doc.lines[at])->key + u'=' + StoredForm(value);
    } else {
        qsizetype insertAt = range.end;
        while (insertAt > range.header + 1 && doc.lines[insertAt - 1].trimmed().isEmpty())
            --insertAt;
        doc.lines.insert(insertAt, line);
    }
    Save(m_fileName, doc);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::ReadSections() const
{
    QMutexLocker lock(&IniMutex());
    QStringList sections;
    for (const QString& line : Load(m_fileName).lines) {
        if (const auto name = SectionNameOf(line))
            sections << *name;
    }
    return sections;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QMutexLocker lock(&IniMutex());
    const Document doc = Load(m_fileName);
    const SectionRange range = FindSection(doc.lines, section);
    QStringList keys;
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        if (const auto kv = KeyLineOf(doc.lines[i]))
            keys << kv->key;
    }
    return keys;
}

bool IniFile::SectionExists(const QString& section) const
{
    QMutexLocker lock(&IniMutex());
    return FindSection(Load(m_fileName).lines, section).header >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    QMutexLocker lock(&IniMutex());
    return Lookup(m_fileName, section, key).has_value();
}

void IniFile::EraseSection(const QString& section)
{
    QMutexLocker lock(&IniMutex());
    Document doc = Load(m_fileName);
    const SectionRange range = FindSection(doc.lines, section);
    if (range.header < 0)
        return;
    doc.lines.remove(range.header, range.end - range.header);
    Save(m_fileName, doc);
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    QMutexLocker lock(&IniMutex());
    Document doc = Load(m_fileName);
    const SectionRange range = FindSection(doc.lines, section);
    if (range.header < 0)
        return;
    const qsizetype at = FindKey(doc.lines, range, key);
    if (at < 0)
        return;
    doc.lines.removeAt(at);
    Save(m_fileName, doc);
}

} // namespace ini
