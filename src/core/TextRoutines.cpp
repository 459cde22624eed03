#include "core/TextRoutines.h"

#include "core/Errors.h"
#include "core/SeparatedFields.h"
#include "platform/text/AnsiCodec.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

QChar asciiUpper(QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c; }

bool asciiEqualAt(const QString& text, qsizetype from, const QString& part)
{
    if (from < 0 || from + part.size() > text.size())
        return false;
    for (qsizetype i = 0; i < part.size(); ++i)
        if (asciiUpper(text[from + i]) != asciiUpper(part[i]))
            return false;
    return true;
}

// Position (0-based) of the n-th separator, or -1.
qsizetype nthSeparator(const QString& text, int n, QChar separator)
{
    qsizetype pos = -1;
    for (int k = 0; k < n; ++k) {
        pos = text.indexOf(separator, pos + 1);
        if (pos < 0)
            return -1;
    }
    return pos;
}

qsizetype firstDelimiter(const QString& text, const QString& delimiters, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (delimiters.contains(text[i]))
            return i;
    return -1;
}

int hexValue(QChar c)
{
    const char16_t u = asciiUpper(c).unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

// --- Search and compare ----------------------------------------------------

bool StartsText(const QString& prefix, const QString& text) { return asciiEqualAt(text, 0, prefix); }

bool EndsText(const QString& suffix, const QString& text)
{
    return asciiEqualAt(text, text.size() - suffix.size(), suffix);
}

int PosText(const QString& sought, const QString& text)
{
    if (sought.isEmpty())
        return 0;
    return int(text.toUpper().indexOf(sought.toUpper())) + 1;
}

int PosFrom(const QString& sought, const QString& text, int start, bool ignoreCase)
{
    if (sought.isEmpty())
        return 0;
    const qsizetype from = std::max(start, 1) - 1;
    return ignoreCase ? int(text.toUpper().indexOf(sought.toUpper(), from)) + 1
                      : int(text.indexOf(sought, from)) + 1;
}

int LastPosText(const QString& sought, const QString& text, int start)
{
    if (sought.isEmpty() || start == 0 || start < -1)
        return 0;
    return int(text.toUpper().lastIndexOf(sought.toUpper(), start < 0 ? -1 : start - 1)) + 1;
}

int CountOccurrences(const QString& text, const QString& sought)
{
    if (sought.isEmpty())
        return 0;
    int count = 0;
    for (qsizetype pos = text.indexOf(sought); pos >= 0; pos = text.indexOf(sought, pos + 1))
        ++count;
    return count;
}

int PosOutsideQuotes(const QString& chars, const QString& text)
{
    if (chars.isEmpty())
        return -1;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\'')
            inQuotes = !inQuotes;
        else if (!inQuotes && chars.contains(text[i]))
            return int(i) + 1;
    }
    return -1;
}

bool IsHexText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (hexValue(c) < 0)
            return false;
    return true;
}

QString TaggedValue(const QString& recordText, const QString& key)
{
    // The first item of a text written without a leading "|" is found too.
    const QString text = recordText.startsWith(u'|') ? recordText : u'|' + recordText;
    const QString pattern = u'|' + key + u':';
    const qsizetype pos = text.toUpper().indexOf(pattern.toUpper());
    if (pos < 0)
        return QString();
    const qsizetype start = pos + pattern.size();
    const qsizetype end = text.indexOf(u'|', start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

QString ValueFromText(const QString& lines, const QString& name)
{
    const QStringList list = lines.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& line : list) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

// --- Replace and edit --------------------------------------------------------

QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty() || oldText == newText)
        return text;
    QString out = text;
    return out.replace(oldText, newText, Qt::CaseSensitive);
}

QString ReplaceAllText(const QString& text, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty() || oldText == newText)
        return text;
    QString out = text;
    return out.replace(oldText, newText, Qt::CaseInsensitive);
}

QString ReplaceLastText(const QString& text, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty())
        return text;
    const qsizetype pos = text.lastIndexOf(oldText, -1, Qt::CaseInsensitive);
    if (pos < 0)
        return text;
    QString out = text;
    return out.replace(pos, oldText.size(), newText);
}

QString ReplaceCharInQuotes(const QString& text, QChar oldChar, QChar newChar)
{
    if (oldChar.isNull() || newChar.isNull())
        return text;
    QString out = text;
    bool inQuotes = false;
    for (QChar& c : out) {
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (inQuotes && c == oldChar)
            c = newChar;
    }
    return out;
}

QString StripAccents(const QString& text)
{
    static const QString from = QStringLiteral("áéíóúÁÉÍÓÚàèìòùÀÈÌÒÙÜüïÏ");
    static const QString to = QStringLiteral("aeiouAEIOUaeiouAEIOUUuiI");
    QString out = text;
    for (QChar& c : out) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to[i];
    }
    return out;
}

QString CapitalizeWords(const QString& text)
{
    QString out = text.toLower();
    for (qsizetype i = 0; i < out.size(); ++i)
        if (i == 0 || out[i - 1] == u' ' || out[i - 1] == u'(')
            out[i] = out[i].toUpper();
    return out;
}

QString UpperStr(const QString& text) { return text.toUpper(); }

QString ReverseText(const QString& text)
{
    QString out = text;
    std::reverse(out.begin(), out.end());
    return out;
}

QString RightText(const QString& text, int n)
{
    if (n < 0 || n > text.size())
        return text;
    return text.right(n);
}

QString DropLastChars(const QString& text, int n)
{
    if (n <= 0)
        return text;
    return text.left(std::max<qsizetype>(0, text.size() - n));
}

QString TruncateText(const QString& text, int n, const QString& suffix)
{
    if (text.size() <= std::max(n, 0))
        return text;
    return text.left(std::max(n, 0)) + suffix;
}

QString TextBetween(const QString& text, const QString& startMark, const QString& endMark)
{
    qsizetype from = 0;
    if (!startMark.isEmpty()) {
        const qsizetype pos = text.indexOf(startMark);
        if (pos < 0)
            return QString();
        from = pos + startMark.size();
    }
    if (endMark.isEmpty())
        return text.mid(from);
    const qsizetype end = text.indexOf(endMark, from);
    return end < 0 ? QString() : text.mid(from, end - from);
}

QString RemoveChars(const QString& text, const QString& chars)
{
    if (chars.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!chars.contains(c))
            out += c;
    return out;
}

QString RemoveDashes(const QString& text) { return RemoveChars(text, QStringLiteral("-")); }

QString RemoveSuffix(const QString& text, const QString& suffix, bool repeat)
{
    if (suffix.isEmpty())
        return text;
    QString out = text;
    while (EndsText(suffix, out)) {
        out.chop(suffix.size());
        if (!repeat)
            break;
    }
    return out;
}

int StrLength(const QString& text) { return int(text.size()); }

QString EscapeLineBreaksMax(const QString& text, int maximum, int& consumed)
{
    if (!text.contains(u'\r') && !text.contains(u'\n')) {
        consumed = int(text.size());
        return text;
    }
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r')
            out += QLatin1String("<KXR13>");
        else if (c == u'\n')
            out += QLatin1String("<KXR10>");
        else
            out += c;
        if (out.size() >= maximum) {
            consumed = int(i) + 1;
            return out;
        }
    }
    // All copied: callers drop this many characters from the source, which
    // empties it, as it is at least the source's length.
    consumed = int(out.size());
    return out;
}

// --- Separated fields ----------------------------------------------------------

QString SepField(const QString& text, int n, QChar separator)
{
    return SeparatedFields(text, separator).item(n).toString();
}

int SepFieldInt(const QString& text, int n, QChar separator)
{
    bool ok = false;
    const int value = SeparatedFields(text, separator).item(n).toInt(&ok);
    return ok ? value : 0;
}

int SepFieldCount(const QString& text, QChar separator)
{
    return SeparatedFields(text, separator).count();
}

QString SepFieldSet(const QString& text, int n, const QString& value, QChar separator)
{
    if (n < 1)
        return text;
    QString out = text;
    for (qsizetype have = out.count(separator); have < n; ++have)
        out += separator;
    const qsizetype pos = nthSeparator(out, n, separator);
    const qsizetype next = out.indexOf(separator, pos + 1);
    if (next >= 0)
        return out.replace(pos + 1, next - pos - 1, value);
    if (pos == out.size() - 1)
        return out + value + separator;
    return out.left(pos + 1) + value;
}

QString SepFieldAppend(const QString& text, const QString& value, QChar separator)
{
    return SepFieldSet(text, SepFieldCount(text, separator) + 1, value, separator);
}

// --- Tokens ------------------------------------------------------------------------

namespace {

// Cuts up to and including position `end` (0-based); the rest starts with the
// "-" again when repeatDash is set and the token has a word before the dash.
QString cutAt(QString& text, qsizetype end, bool repeatDash)
{
    const QString token = text.left(end + 1);
    text.remove(0, end + 1);
    if (repeatDash && token.size() > 1 && token.endsWith(u'-'))
        text.prepend(u'-');
    return token;
}

// A "-" repeated at the start of the rest belongs to the next word, so the
// cutters that repeat it look for delimiters after it.
qsizetype wordStart(const QString& text) { return text.startsWith(u'-') ? 1 : 0; }

} // namespace

QString CutToken(QString& text, const QString& delimiters)
{
    const qsizetype pos = firstDelimiter(text, delimiters, wordStart(text));
    if (pos < 0)
        return cutAt(text, text.size() - 1, false);
    const bool dashInside = text[pos] == u'-' && pos < text.size() - 1;
    return cutAt(text, pos, dashInside);
}

QString CutTokenPlain(QString& text, const QString& delimiters)
{
    const qsizetype pos = firstDelimiter(text, delimiters);
    return cutAt(text, pos < 0 ? text.size() - 1 : pos, false);
}

QString CutTokenOrTag(QString& text, const QString& delimiters)
{
    if (text.startsWith(u'<')) {
        const qsizetype close = text.indexOf(u'>');
        return cutAt(text, close < 0 ? text.size() - 1 : close, false);
    }
    const qsizetype tag = text.indexOf(u'<');
    const qsizetype pos = firstDelimiter(tag < 0 ? text : text.left(tag), delimiters, wordStart(text));
    if (pos < 0)
        return cutAt(text, (tag < 0 ? text.size() : tag) - 1, false);
    return cutAt(text, pos, text[pos] == u'-');
}

// --- Conversions ----------------------------------------------------------------

QString StrToHex(const QString& text) { return BytesToHexText(UnicodeToAnsi(text)); }

QString BytesToHexText(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QString HexToStr(const QString& hex)
{
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.append(char(high * 16 + low));
    }
    return AnsiToUnicode(bytes);
}

QString HexToBinStr(const QString& hex)
{
    const QString digits = hex.startsWith(u'$') ? hex.mid(1) : hex;
    QString out;
    out.reserve(digits.size() * 4);
    for (const QChar c : digits) {
        const int v = hexValue(c);
        if (v < 0)
            throw AppError(QStringLiteral("Is not a valid hex string character (HexToBinStr)"));
        for (int bit = 3; bit >= 0; --bit)
            out += (v >> bit) & 1 ? u'1' : u'0';
    }
    return out;
}

qint64 BinToInt(const QString& binary)
{
    if (binary.size() > 32)
        throw AppError(QStringLiteral("Str too long (BinToInt)"));
    qint64 value = 0;
    for (const QChar c : binary) {
        if (c != u'0' && c != u'1')
            throw AppError(QStringLiteral("Is not a valid BIN string character (BinToInt)"));
        value = value * 2 + (c == u'1' ? 1 : 0);
    }
    return value;
}

QString ControlCharsToHex(const QByteArray& bytes)
{
    QString out;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b > 31)
            out += AnsiToUnicode(QByteArray(1, byte));
        else
            out += u'$' + QString::number(b, 16).toUpper();
    }
    return out;
}

QString BytesToStr(const QByteArray& bytes, int mode)
{
    switch (mode) {
    case 1:
    case 2: {
        QByteArray copy = bytes;
        copy.replace('\0', ' ');
        const QString text = AnsiToUnicode(copy);
        return mode == 2 ? text.trimmed() : text;
    }
    case 3:
        return ControlCharsToHex(bytes);
    default:
        return AnsiToUnicode(bytes);
    }
}

QByteArray StrToBytes(const QString& text) { return UnicodeToAnsi(text); }
