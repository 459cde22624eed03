#include "core/RecordText.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/SeparatedFields.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr QChar Bar = u'|';

// Upper case of one character as the Windows-1252 ("ANSI") upper-casing gives
// it: ASCII and Latin-1 letters, plus š, œ, ž and ÿ; µ and ß have no capital
// in the code page and stay. Characters outside the code page take their
// simple (one-to-one) Unicode capital, so positions never shift.
char16_t ansiUpper(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return char16_t(c - 0x20);
    switch (c) {
    case 0xFF: return 0x178;  // ÿ
    case 0x161: return 0x160; // š
    case 0x153: return 0x152; // œ
    case 0x17E: return 0x17D; // ž
    default: break;
    }
    if (c < 0x100)
        return c;
    return QChar::toUpper(c);
}

// Runs `passes` passes of replacing "||" by "|" (each pass left to right,
// as QString::replace does), in one sweep: a pass turns a run of k bars into
// ceil(k / 2) bars. The text is compacted in its own buffer (a run never
// grows), from its first "||" on.
QString cleanBars(QString text, int passes)
{
    if (passes <= 0)
        return text;
    const qsizetype first = text.indexOf(QLatin1String("||"));
    if (first < 0)
        return text;
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    qsizetype w = first;
    for (qsizetype i = first; i < size;) {
        if (d[i] != Bar.unicode()) {
            d[w++] = d[i++];
            continue;
        }
        qsizetype run = 0;
        while (i < size && d[i] == Bar.unicode()) {
            ++run;
            ++i;
        }
        for (int pass = 0; pass < passes && run > 1; ++pass)
            run = (run + 1) / 2;
        for (qsizetype k = 0; k < run; ++k)
            d[w++] = Bar.unicode();
    }
    text.truncate(w);
    return text;
}

// The aliases of the body-composition items: tried when the name, with exactly
// this letter case, gives nothing.
QString aliasValue(const QString& reg, const QString& name)
{
    struct Alias { const char16_t* name; const char16_t* alias; };
    static const Alias aliases[] = {
        {u"MG", u"MasaGrasa"},
        {u"MLG", u"MasaMagra"},
        {u"ACT", u"TBW"},
        {u"IMC", u"BMI"},
        {u"IndiceMuscular", u"\u00CDndiceMuscular"},
    };
    for (const Alias& a : aliases) {
        if (name != QStringView(a.name))
            continue;
        QString value = GetRegStr(reg, QString::fromUtf16(a.alias), QString());
        if (value.isEmpty() && name == u"ACT")
            value = GetRegStr(reg, QStringLiteral("AguaTotal"), QString());
        return value;
    }
    return QString();
}

} // namespace

namespace RecordTextDetail {

namespace {

// The name in the compared case: as given, or upper-cased as ANSI does.
using WantedName = QVarLengthArray<char16_t, 32>;
WantedName wantedName(QStringView name, Qt::CaseSensitivity cs)
{
    WantedName wanted(name.size());
    for (qsizetype i = 0; i < name.size(); ++i)
        wanted[i] = cs == Qt::CaseSensitive ? name[i].unicode() : ansiUpper(name[i].unicode());
    return wanted;
}

// Whether the item whose "|" is at p is named `wanted`.
bool itemNamed(QStringView reg, qsizetype p, const WantedName& wanted, Qt::CaseSensitivity cs)
{
    const qsizetype nameLength = wanted.size();
    if (p + nameLength + 1 >= reg.size() || reg[p + 1 + nameLength] != u':')
        return false;
    const char16_t* text = reinterpret_cast<const char16_t*>(reg.utf16()) + p + 1;
    for (qsizetype i = 0; i < nameLength; ++i)
        if ((cs == Qt::CaseSensitive ? text[i] : ansiUpper(text[i])) != wanted[i])
            return false;
    return true;
}

} // namespace

qsizetype findItem(QStringView reg, QStringView name, Qt::CaseSensitivity cs)
{
    const WantedName wanted = wantedName(name, cs);
    for (qsizetype p = reg.indexOf(Bar); p >= 0 && p + name.size() + 1 < reg.size(); p = reg.indexOf(Bar, p + 1))
        if (itemNamed(reg, p, wanted, cs))
            return p;
    return -1;
}

void findItems(QStringView reg, const QStringView* names, qsizetype count, qsizetype* positions)
{
    // A name holding ":" or "|" takes the general search; any other is found
    // at a bar only when the first ":" after the bar ends it, so the lengths
    // must agree before letters are compared.
    QVarLengthArray<bool, 16> general(count);
    qsizetype left = 0;
    for (qsizetype n = 0; n < count; ++n) {
        general[n] = std::any_of(names[n].begin(), names[n].end(), [](QChar c) { return c == u':' || c == Bar; });
        positions[n] = general[n] ? findItem(reg, names[n], Qt::CaseInsensitive) : -1;
        if (!general[n])
            ++left;
    }
    const char16_t* text = reinterpret_cast<const char16_t*>(reg.utf16());
    const qsizetype size = reg.size();
    qsizetype colon = -1;
    for (qsizetype p = 0; p < size && left > 0; ++p) {
        if (text[p] != Bar)
            continue;
        if (colon <= p) {
            colon = p + 1;
            while (colon < size && text[colon] != u':')
                ++colon;
            if (colon == size)
                break;
        }
        const qsizetype nameLength = colon - p - 1;
        for (qsizetype n = 0; n < count; ++n) {
            if (positions[n] >= 0 || general[n] || names[n].size() != nameLength)
                continue;
            const char16_t* wanted = reinterpret_cast<const char16_t*>(names[n].utf16());
            qsizetype i = 0;
            while (i < nameLength && ansiUpper(text[p + 1 + i]) == ansiUpper(wanted[i]))
                ++i;
            if (i == nameLength) {
                positions[n] = p;
                --left;
            }
        }
    }
}

QStringView itemValue(QStringView reg, qsizetype pos, qsizetype nameLength)
{
    const qsizetype start = pos + nameLength + 2;
    const qsizetype end = reg.indexOf(Bar, start);
    return reg.mid(start, (end < 0 ? reg.size() : end) - start);
}

QString escapeValue(const QString& value)
{
    QString text = value;
    text.replace(u'\r', QStringLiteral("<13>"));
    text.replace(u'\n', QStringLiteral("<10>"));
    text.replace(u'|', QStringLiteral("<124>"));
    return text;
}

QString unescapeValue(QStringView value)
{
    QString text = value.toString();
    if (!value.contains(u'<'))
        return text;
    text.replace(QStringLiteral("<13>"), QStringLiteral("\r"));
    text.replace(QStringLiteral("<10>"), QStringLiteral("\n"));
    text.replace(QStringLiteral("<124>"), QStringLiteral("|"));
    return text;
}

void setItem(QString& reg, const QString& name, const QString& value, int cleaningPasses)
{
    // "|" + (the text with the item put in) + "|", then the "||" passes;
    // built in one buffer.
    const QString escaped = escapeValue(value);
    const qsizetype pos = findItem(reg, name, Qt::CaseInsensitive);
    const QStringView view(reg);
    QString text;
    text.reserve(reg.size() + name.size() + escaped.size() + 6);
    const auto appendItem = [&] { text.append(Bar).append(name).append(u':').append(escaped).append(Bar); };
    text.append(Bar);
    if (pos < 0) {
        appendItem();
        text.append(view);
    } else {
        const qsizetype next = reg.indexOf(Bar, pos + 1);
        text.append(view.first(pos + 1));
        appendItem();
        if (next < 0)
            text.append(Bar);
        else
            text.append(view.sliced(next));
    }
    text.append(Bar);
    reg = cleanBars(std::move(text), cleaningPasses);
}

int valueToInt(const QString& value, int defaultValue)
{
    const double number = ParseImporte(value, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(number))
        return defaultValue;
    const double whole = std::trunc(number);
    if (whole < double(std::numeric_limits<int>::min()) || whole > double(std::numeric_limits<int>::max()))
        return defaultValue;
    return int(whole);
}

bool valueToBool(const QString& value, bool defaultValue)
{
    if (value.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    double number = 0;
    if (TryTextToFloat(value, number))
        return number != 0;
    return defaultValue;
}

} // namespace RecordTextDetail

using namespace RecordTextDetail;

QString GetRegStr(const QString& reg, const QString& name, const QString& defaultValue)
{
    const qsizetype pos = findItem(reg, name, Qt::CaseInsensitive);
    const QString result = pos < 0 ? defaultValue : unescapeValue(itemValue(reg, pos, name.size()));
    if (!result.isEmpty())
        return result;
    return aliasValue(reg, name);
}

void SetRegStr(QString& reg, const QString& name, const QString& value)
{
    setItem(reg, name, value, 2);
}

void SetRegFloat(QString& reg, const QString& name, double value)
{
    SetRegStr(reg, name, FloatToGeneralText(value));
}

void SetRegBool(QString& reg, const QString& name, bool value)
{
    SetRegStr(reg, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void SetRegDate(QString& reg, const QString& name, TDateTime value)
{
    SetRegStr(reg, name, FloatToGeneralText(value));
}

int GetRegInt(const QString& reg, const QString& name, int defaultValue)
{
    return valueToInt(GetRegStr(reg, name), defaultValue);
}

double GetRegImporte(const QString& reg, const QString& name)
{
    return ParseImporte(GetRegStr(reg, name), 0);
}

double GetRegFloat(const QString& reg, const QString& name)
{
    return StrToFloatAny(GetRegStr(reg, name), 0);
}

bool GetRegBool(const QString& reg, const QString& name, bool defaultValue)
{
    return valueToBool(GetRegStr(reg, name), defaultValue);
}

TDateTime GetRegDate(const QString& reg, const QString& name)
{
    QString text = GetRegStr(reg, name);
    if (text.isEmpty())
        text = QStringLiteral("0");
    text.replace(u'.', Regional::DecimalSeparator);
    text.replace(u',', Regional::DecimalSeparator);
    double value = 0;
    if (!TryTextToFloat(text, value))
        throw AppError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return std::clamp(value, DateTimeRange::Min, DateTimeRange::Max);
}

void DelRegKey(QString& reg, const QString& name)
{
    const qsizetype pos = findItem(reg, name, Qt::CaseInsensitive);
    if (pos < 0)
        return;
    const qsizetype next = reg.indexOf(Bar, pos + 1);
    if (next < 0)
        return;
    reg = cleanBars(reg.left(pos + 1) + reg.mid(next), 1);
}

void DelRegKeyNorm(QString& reg, const QString& name)
{
    const qsizetype pos = findItem(reg, name, Qt::CaseInsensitive);
    if (pos >= 0) {
        const qsizetype next = reg.indexOf(Bar, pos + 1);
        reg = next < 0 ? reg.left(pos + 1) : cleanBars(reg.left(pos + 1) + reg.mid(next), 1);
    }
    reg = cleanBars(Bar + reg + Bar, 1);
}

bool IsLocalOnlyId(const QString& id)
{
    static const QStringView fixedLocalIds[] = {u"14000005", u"14000007", u"14000008"};
    if (id.isEmpty() || id == u"0" || id.startsWith(u"16") || id.startsWith(u"25") || id.endsWith(u"000000"))
        return true;
    return std::find(std::begin(fixedLocalIds), std::end(fixedLocalIds), QStringView(id)) != std::end(fixedLocalIds);
}

int PipeCount(QStringView list)
{
    return SeparatedFields(list, Bar).count();
}

QString PipeItem(QStringView list, int n)
{
    return SeparatedFields(list, Bar).item(n).toString();
}

int PipeItemInt(QStringView list, int n)
{
    bool ok = false;
    const int value = SeparatedFields(list, Bar).item(n).toInt(&ok);
    return ok ? value : 0;
}

double PipeItemFloat(QStringView list, int n)
{
    return StrToFloatAny(PipeItem(list, n), 0);
}

QString PipeSetItem(QStringView list, int n, const QString& value)
{
    const SeparatedFields fields(list, Bar);
    const int count = fields.count();
    if (n <= 0)
        n = count + 1;
    QString result(Bar);
    fields.forEach([&](QStringView field, int index) {
        result += index == n ? QStringView(value) : field;
        result += Bar;
        return true;
    });
    for (int index = count + 1; index <= n; ++index)
        result += (index == n ? value : QString()) + Bar;
    return result;
}

QString PipeUnique(QStringView list)
{
    QString result(Bar);
    QSet<QStringView> seen;
    SeparatedFields(list, Bar).forEach([&](QStringView field, int) {
        if (!field.isEmpty() && !seen.contains(field)) {
            seen.insert(field);
            result += field;
            result += Bar;
        }
        return true;
    });
    return result;
}

int PipeIndexOf(QStringView value, QStringView list, bool prefix)
{
    int found = 0;
    SeparatedFields(list, Bar).forEach([&](QStringView field, int index) {
        if (prefix ? field.startsWith(value) : field == value)
            found = index;
        return found == 0;
    });
    return found;
}

QString SepListReverse(QStringView list, QChar separator)
{
    QList<QStringView> fields;
    SeparatedFields(list, separator).forEach([&](QStringView field, int) {
        fields.append(field);
        return true;
    });
    QString result(separator);
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        result += *it;
        result += separator;
    }
    return result;
}
