#include "core/NumberText.h"

#include <QFileInfo>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

bool TryTextToFloat(const QString& text, double& value, QChar decimalSeparator)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The number's characters as from_chars reads them; short ones on the stack.
    QVarLengthArray<char, 64> plain;
    plain.reserve(t.size());
    int i = 0;
    const int n = t.size();
    if (t[i] == u'+' || t[i] == u'-')
        plain.append(char(t[i++].unicode()));
    int digits = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        plain.append(char(t[i++].unicode()));
        ++digits;
    }
    if (i < n && t[i] == decimalSeparator) {
        plain.append('.');
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            plain.append(char(t[i++].unicode()));
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        plain.append('e');
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            plain.append(char(t[i++].unicode()));
        int expDigits = 0;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            plain.append(char(t[i++].unicode()));
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    // from_chars ignores the process locale, which Qt sets from the system.
    double parsed = 0;
    const char* first = plain.constData();
    if (*first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, plain.constData() + plain.size(), parsed);
    if (error != std::errc() || end != plain.constData() + plain.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

double StrToFloatAny(const QString& text, double defaultValue)
{
    double value = 0;
    if (TryTextToFloat(text, value))
        return value;
    QString swapped = text;
    swapped.replace(u'.', Regional::DecimalSeparator);
    if (TryTextToFloat(swapped, value))
        return value;
    return defaultValue;
}

double ParseImporte(const QString& text, double defaultValue)
{
    double value = 0;
    // Most amounts carry none of the characters taken out below.
    const bool plainNumber = std::none_of(text.begin(), text.end(), [](QChar c) {
        return c == u'%' || c == QChar(0x20AC) || c == u' ' || c == Regional::ThousandSeparator;
    });
    if (plainNumber)
        return TryTextToFloat(text, value) ? value : defaultValue;
    QString t = text;
    t.remove(u'%');
    t.remove(QChar(0x20AC)); // €
    t.remove(u' ');
    t.remove(Regional::ThousandSeparator);
    return TryTextToFloat(t, value) ? value : defaultValue;
}

QString FloatToGeneralText(double value, QChar decimalSeparator)
{
    if (value == 0 || !std::isfinite(value))
        return value == 0 || std::isnan(value) ? QStringLiteral("0")
                                               : QString(value < 0 ? "-INF" : "INF");
    // Fifteen significant digits as d.dddddddddddddde±x, then trimmed.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string sci(buffer, result.ptr);
    {
        // Rounding to fifteen digits can carry the largest values above the
        // largest double, which no reader takes: those are cut instead.
        double back = 0;
        if (std::from_chars(sci.data(), sci.data() + sci.size(), back).ec == std::errc::result_out_of_range) {
            const auto full = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16);
            const std::string all(buffer, full.ptr);
            const auto e = all.find('e');
            sci = all.substr(0, e - 2) + all.substr(e);
        }
    }
    const auto ePos = sci.find('e');
    const bool negative = sci[0] == '-';
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c >= '0' && c <= '9')
            digits += c;
    const int exponent = std::stoi(sci.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString text = negative ? QStringLiteral("-") : QString();
    if (exponent < -4 || exponent >= 15) {
        text += QChar(digits[0]);
        if (digits.size() > 1)
            text += decimalSeparator + QString::fromLatin1(digits.substr(1));
        text += QLatin1Char('E') + QString::number(exponent);
        return text;
    }
    if (exponent < 0) {
        text += QLatin1Char('0') + decimalSeparator + QString(-exponent - 1, u'0') + QString::fromLatin1(digits);
        return text;
    }
    const size_t intDigits = size_t(exponent) + 1;
    if (digits.size() <= intDigits) {
        text += QString::fromLatin1(digits) + QString(int(intDigits - digits.size()), u'0');
    } else {
        text += QString::fromLatin1(digits.substr(0, intDigits)) + decimalSeparator
              + QString::fromLatin1(digits.substr(intDigits));
    }
    return text;
}

// ---------------------------------------------------------------------------
// Rounding

double RoundHalfEven(double value)
{
    // nearbyint rounds in the current rounding mode, which the program never
    // changes from round-to-nearest-even.
    return std::nearbyint(value);
}

qint64 RoundHalfEvenInt(double value)
{
    const double r = RoundHalfEven(value);
    if (std::isnan(r))
        return 0;
    if (r >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (r <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

double RoundToDigits(double value, int digits)
{
    digits = std::clamp(digits, -20, 20);
    if (!std::isfinite(value))
        return value;
    // At extended precision and with exact powers of ten on both sides, so
    // that neither the scaling nor the way back moves a value across a half.
    const long double power = std::pow(10.0L, std::abs(digits));
    const long double v = value;
    if (digits <= 0)
        return double(std::nearbyint(v * power) / power);
    return double(std::nearbyint(v / power) * power);
}

// ---------------------------------------------------------------------------
// Pattern formatter

namespace {

// A positive decimal number as significant digits: value = 0.d1d2d3... * 10^exponent.
struct Decimal
{
    std::string digits; // no leading or trailing zeros; empty for zero
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
};

// The magnitude with 18 significant digits, as the 80-bit conversion of the
// original formatter gives them.
Decimal toDecimal(double magnitude)
{
    Decimal d;
    if (magnitude == 0)
        return d;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    const std::string sci(buffer, result.ptr);
    const auto ePos = sci.find('e');
    for (char c : sci.substr(0, ePos))
        if (c >= '0' && c <= '9')
            d.digits += c;
    d.exponent = std::stoi(sci.substr(ePos + 1)) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps `keep` significant digits, rounding half away from zero.
void roundDigits(Decimal& d, int keep)
{
    if (keep >= int(d.digits.size()))
        return;
    if (keep < 0) {
        d = Decimal();
        return;
    }
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9')
            d.digits[size_t(i--)] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[size_t(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// Digits of d from decimal position `from` (0 = first integer digit when the
// exponent is 0) for `count` places, zeros where d has none.
std::string digitRange(const Decimal& d, int from, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        const int index = from + i;
        out += index >= 0 && index < int(d.digits.size()) ? d.digits[size_t(index)] : '0';
    }
    return out;
}

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

bool isExponentAt(const QString& s, qsizetype i)
{
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

QStringList splitSections(const QString& pattern)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct SectionLayout
{
    int digitCount = 0;      // "0" and "#" places before any exponent
    int decimalIndex = -1;   // places before the first "."
    int minIntDigits = 0;    // integer places from the first "0" on
    int minFracDigits = 0;   // fraction places up to the last "0"
    bool thousands = false;
    bool scientific = false;
};

SectionLayout scanSection(const QString& s)
{
    SectionLayout layout;
    int firstZero = std::numeric_limits<int>::max();
    int lastZeroEnd = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (isQuote(c)) {
            const qsizetype close = s.indexOf(c, i + 1);
            i = close < 0 ? s.size() : close;
        } else if (c == u'#') {
            ++layout.digitCount;
        } else if (c == u'0') {
            firstZero = std::min(firstZero, layout.digitCount);
            lastZeroEnd = ++layout.digitCount;
        } else if (c == u'.') {
            if (layout.decimalIndex < 0)
                layout.decimalIndex = layout.digitCount;
        } else if (c == u',') {
            layout.thousands = true;
        } else if (isExponentAt(s, i)) {
            layout.scientific = true;
            break;
        }
    }
    if (layout.decimalIndex < 0)
        layout.decimalIndex = layout.digitCount;
    layout.minIntDigits = std::max(0, layout.decimalIndex - firstZero);
    layout.minFracDigits = std::max(0, lastZeroEnd - layout.decimalIndex);
    return layout;
}

// Writes one section for the magnitude d: `intDigits` are the integer digits
// to place, `fracDigits` the fraction digits, `exponent` the exponent text.
QString applySection(const QString& s, const SectionLayout& layout, const std::string& intDigits,
                     const std::string& fracDigits, int exponent)
{
    QString out;
    const int intLength = int(intDigits.size());
    auto putIntDigit = [&](int index) {
        out += QChar(intDigits[size_t(index)]);
        const int power = intLength - 1 - index;
        if (layout.thousands && !layout.scientific && power > 0 && power % 3 == 0)
            out += Regional::ThousandSeparator;
    };
    int place = 0;
    bool decimalWritten = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (isQuote(c)) {
            const qsizetype close = s.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? s.size() : close;
            out += s.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'0' || c == u'#') {
            if (place < layout.decimalIndex) {
                if (place == 0)
                    for (int k = 0; k < intLength - layout.decimalIndex; ++k)
                        putIntDigit(k);
                const int power = layout.decimalIndex - 1 - place;
                if (power < intLength)
                    putIntDigit(intLength - 1 - power);
            } else {
                const int index = place - layout.decimalIndex;
                if (index < int(fracDigits.size()))
                    out += QChar(fracDigits[size_t(index)]);
            }
            ++place;
        } else if (c == u'.') {
            // The first "." places the decimal separator; later ones are text.
            if (decimalWritten)
                out += c;
            else if (!fracDigits.empty())
                out += Regional::DecimalSeparator;
            decimalWritten = true;
        } else if (c == u',') {
            // Only switches grouping on.
        } else if (layout.scientific && isExponentAt(s, i)) {
            out += c;
            const bool plusSign = s[i + 1] == u'+';
            i += 2;
            int zeros = 0;
            while (i < s.size() && s[i] == u'0') {
                ++zeros;
                ++i;
            }
            --i;
            if (exponent < 0)
                out += u'-';
            else if (plusSign)
                out += u'+';
            const QString number = QString::number(std::abs(exponent));
            out += QString(std::max<qsizetype>(0, std::min(zeros, 4) - number.size()), u'0') + number;
        } else {
            out += c;
        }
    }
    return out;
}

std::string trimFraction(std::string frac, int minDigits)
{
    while (int(frac.size()) > minDigits && frac.back() == '0')
        frac.pop_back();
    return frac;
}

// The section's text for the magnitude; `roundedToZero` tells whether nothing
// but zeros is shown.
QString formatMagnitude(const QString& section, double magnitude, bool& roundedToZero)
{
    const SectionLayout layout = scanSection(section);
    Decimal d = toDecimal(magnitude);
    std::string intDigits;
    std::string fracDigits;
    int exponent = 0;
    if (layout.scientific) {
        roundDigits(d, std::max(layout.digitCount, 1));
        if (!d.isZero())
            exponent = d.exponent - layout.decimalIndex;
        intDigits = digitRange(d, 0, layout.decimalIndex);
        fracDigits = trimFraction(digitRange(d, layout.decimalIndex, layout.digitCount - layout.decimalIndex),
                                  layout.minFracDigits);
    } else {
        const int decimals = layout.digitCount - layout.decimalIndex;
        roundDigits(d, d.exponent + decimals);
        intDigits = d.exponent > 0 ? digitRange(d, 0, d.exponent) : std::string();
        if (int(intDigits.size()) < layout.minIntDigits)
            intDigits.insert(0, size_t(layout.minIntDigits - int(intDigits.size())), '0');
        fracDigits = trimFraction(digitRange(d, d.exponent, decimals), layout.minFracDigits);
    }
    roundedToZero = d.isZero();
    return applySection(section, layout, intDigits, fracDigits, exponent);
}

constexpr double PlainFormatLimit = 1e18;

} // namespace

QString FormatFloat(const QString& pattern, double value)
{
    if (pattern.isEmpty() || !std::isfinite(value))
        return FloatToGeneralText(value);
    const QStringList sections = splitSections(pattern);
    auto sectionFor = [&](int index) {
        return index < sections.size() && !sections[index].isEmpty() ? sections[index] : sections[0];
    };
    const bool hasOwn[3] = {true, sections.size() > 1 && !sections[1].isEmpty(),
                            sections.size() > 2 && !sections[2].isEmpty()};
    const int index = value == 0 ? 2 : value < 0 ? 1 : 0;
    const QString section = sectionFor(index);
    if (std::fabs(value) >= PlainFormatLimit && !scanSection(section).scientific)
        return FloatToGeneralText(value);

    bool roundedToZero = false;
    QString text = formatMagnitude(section, std::fabs(value), roundedToZero);
    if (roundedToZero && value != 0) {
        // A value that rounds to nothing is written as zero, without a sign.
        return formatMagnitude(sectionFor(2), 0, roundedToZero);
    }
    if (value < 0 && !hasOwn[1])
        text.prepend(u'-');
    return text;
}

// ---------------------------------------------------------------------------
// Number texts

namespace {
constexpr int GeneralDigits = 99;
const QString GroupedPattern = QStringLiteral("#,##0.#########");
} // namespace

QString NumToText(int digits, bool grouped, double value)
{
    if (digits == GeneralDigits)
        return FloatToGeneralText(value);
    const double rounded = RoundToDigits(value, digits);
    return grouped ? FormatFloat(GroupedPattern, rounded) : FloatToGeneralText(rounded);
}

QString NumToTextFixed(int digits, double value)
{
    const double rounded = RoundToDigits(value, digits);
    const int decimals = std::clamp(-digits, 0, 20);
    return FormatFloat(QStringLiteral("#,##0.") + QString(decimals, u'0'), rounded);
}

QString PercentText(int digits, double total, double part)
{
    return NumToText(digits, false, SafeDiv(100, total) * part) + u'%';
}

QString FloatToStrDot(double value) { return FloatToGeneralText(value, u'.'); }

QString FloatToStrComma(double value) { return FloatToGeneralText(value, u','); }

QString CurrencyText(double amount) { return FormatFloat(QStringLiteral("#,##0.00 €"), amount); }

QString SizeToText(qint64 bytes)
{
    struct Unit { qint64 size; const char* pattern; };
    static const Unit units[] = {
        {qint64(1) << 40, "#,#.0 Tb"},
        {qint64(1) << 30, "#,#.0 Gb"},
        {qint64(1) << 20, "#,#.0 Mb"},
        {qint64(1) << 10, "#,#.0 Kb"},
    };
    if (bytes < 0)
        return QStringLiteral("?? bytes");
    for (const Unit& unit : units)
        if (bytes > unit.size)
            return FormatFloat(QLatin1String(unit.pattern), double(bytes) / double(unit.size));
    return FormatFloat(QStringLiteral("#,##0 bytes"), double(bytes));
}

QString FileSizeText(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists() || !info.isFile() || !info.isReadable())
        return QStringLiteral("?? Kb");
    return SizeToText(info.size());
}

QString DurationText(TDateTime duration, bool showMilliseconds)
{
    constexpr qint64 MsPerDay = 86400000;
    if (!std::isfinite(duration))
        duration = 0;
    const double fraction = std::fabs(duration - std::trunc(duration));
    const qint64 total = std::llround(fraction * double(MsPerDay)) % MsPerDay;
    const qint64 h = total / 3600000;
    const qint64 m = total / 60000 % 60;
    const qint64 s = total / 1000 % 60;
    const qint64 ms = total % 1000;

    QString text;
    if (h > 0)
        text += QString::number(h) + QStringLiteral(" h. ");
    if (h < 5 && (m > 0 || h > 0))
        text += QString::number(m) + QStringLiteral(" m. ");
    if (m < 10 && h == 0) {
        if (showMilliseconds) {
            text += QString::number(s) + QStringLiteral(" s. ");
            if (m == 0 && s < 10)
                text += QString::number(ms) + QStringLiteral(" ms. ");
        } else if (s > 4 || m > 0) {
            text += QString::number(s) + QStringLiteral(" s. ");
        } else {
            text += FormatFloat(QStringLiteral("0.00"), double(s) + double(ms) / 1000) + QStringLiteral(" s. ");
        }
    }
    return text;
}

// ---------------------------------------------------------------------------
// Readers and tests

double VariantToFloatDef(const QVariant& value, double defaultValue)
{
    switch (value.metaType().id()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toDouble();
    default:
        return defaultValue;
    }
}

bool TextIsFloat(const QString& text)
{
    double value = 0;
    return TryTextToFloat(text, value);
}

bool IsFloatText(const QString& text)
{
    double value = 0;
    if (TryTextToFloat(text, value))
        return true;
    QString swapped = text;
    swapped.replace(u'.', Regional::DecimalSeparator);
    return TryTextToFloat(swapped, value);
}

bool IsIntegerText(const QString& text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok;
}

bool IsInt64Text(const QString& text)
{
    bool ok = false;
    text.toLongLong(&ok, 10);
    return ok;
}

double SafeDiv(double dividend, double divisor) { return divisor == 0 ? 0 : dividend / divisor; }

double MapRange(bool clamp, double sourceLow, double sourceHigh, double value, double targetLow,
                double targetHigh)
{
    double result = targetLow + (value - sourceLow) * SafeDiv(targetHigh - targetLow, sourceHigh - sourceLow);
    if (clamp) {
        result = std::max(result, targetLow);
        result = std::min(result, targetHigh);
    }
    return result;
}

qint64 MapRangeRound(bool clamp, double sourceLow, double sourceHigh, double value, double targetLow,
                     double targetHigh)
{
    return RoundHalfEvenInt(MapRange(clamp, sourceLow, sourceHigh, value, targetLow, targetHigh));
}

void SetFloatPair(FloatPair& pair, double x, double y)
{
    pair.x = float(x);
    pair.y = float(y);
}
