#include "core/DateText.h"

#include "core/TextRoutines.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace {

constexpr qint64 MsPerDay = 86400000;
// Julian day number of 30 December 1899, the serial 0.
constexpr qint64 SerialZeroJulianDay = 2415019;

const std::array<QString, 7> LongDayNames = {
    QStringLiteral("domingo"), QStringLiteral("lunes"), QStringLiteral("martes"), QStringLiteral("miércoles"),
    QStringLiteral("jueves"), QStringLiteral("viernes"), QStringLiteral("sábado")};
const std::array<QString, 7> ShortDayNames = {
    QStringLiteral("dom."), QStringLiteral("lun."), QStringLiteral("mar."), QStringLiteral("mié."),
    QStringLiteral("jue."), QStringLiteral("vie."), QStringLiteral("sáb.")};
const std::array<QString, 12> LongMonthNames = {
    QStringLiteral("enero"), QStringLiteral("febrero"), QStringLiteral("marzo"), QStringLiteral("abril"),
    QStringLiteral("mayo"), QStringLiteral("junio"), QStringLiteral("julio"), QStringLiteral("agosto"),
    QStringLiteral("septiembre"), QStringLiteral("octubre"), QStringLiteral("noviembre"),
    QStringLiteral("diciembre")};
const std::array<QString, 12> ShortMonthNames = {
    QStringLiteral("ene."), QStringLiteral("feb."), QStringLiteral("mar."), QStringLiteral("abr."),
    QStringLiteral("may."), QStringLiteral("jun."), QStringLiteral("jul."), QStringLiteral("ago."),
    QStringLiteral("sept."), QStringLiteral("oct."), QStringLiteral("nov."), QStringLiteral("dic.")};

template <size_t N>
QString nameAt(const std::array<QString, N>& names, int oneBased)
{
    return oneBased >= 1 && oneBased <= int(N) ? names[size_t(oneBased - 1)] : QString();
}

// Days and milliseconds of the day of a serial; the time is the absolute
// fraction also for dates before 1899-12-30. False, with both 0, for a
// serial outside the calendar's years 1 to 9999.
bool splitSerial(TDateTime value, qint64& days, qint64& ms)
{
    if (!IsValidSerial(value)) {
        days = 0;
        ms = 0;
        return false;
    }
    const double whole = std::trunc(value);
    days = qint64(whole);
    ms = std::llround(std::fabs(value - whole) * double(MsPerDay));
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        ++days;
    }
    return true;
}

TDateTime composeSerial(qint64 days, qint64 ms)
{
    const double time = double(ms) / double(MsPerDay);
    return days < 0 ? double(days) - time : double(days) + time;
}

QString pad(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

int countRun(const QString& pattern, qsizetype& i)
{
    const QChar c = pattern[i].toUpper();
    int count = 1;
    while (i + 1 < pattern.size() && pattern[i + 1].toUpper() == c) {
        ++count;
        ++i;
    }
    return count;
}

bool hasAmPm(const QString& pattern)
{
    const QString upper = pattern.toUpper();
    return upper.contains(QLatin1String("AM/PM")) || upper.contains(QLatin1String("A/P"))
        || upper.contains(QLatin1String("AMPM"));
}

class DateTimeFormatter
{
public:
    explicit DateTimeFormatter(TDateTime value)
    {
        DecodeDate(value, m_year, m_month, m_day);
        DecodeTime(value, m_hour, m_minute, m_second, m_ms);
        m_dayOfWeek = DayOfTheWeek(value) % 7 + 1; // Sunday first
    }

    QString format(const QString& pattern, int depth = 0)
    {
        QString out;
        if (depth > 2)
            return out;
        const bool twelveHour = hasAmPm(pattern);
        QChar lastLetter = u' ';
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern[i];
            QChar token = c.toUpper();
            if (token >= u'A' && token <= u'Z') {
                if (token == u'M' && lastLetter == u'H')
                    token = u'N';
                lastLetter = token;
            }
            switch (token.unicode()) {
            case u'"': case u'\'': {
                const qsizetype close = pattern.indexOf(c, i + 1);
                const qsizetype end = close < 0 ? pattern.size() : close;
                out += pattern.mid(i + 1, end - i - 1);
                i = end;
                break;
            }
            case u'Y':
                out += countRun(pattern, i) <= 2 ? pad(m_year % 100, 2) : pad(m_year, 4);
                break;
            case u'M': {
                const int n = countRun(pattern, i);
                out += n == 1 ? QString::number(m_month)
                     : n == 2 ? pad(m_month, 2)
                     : n == 3 ? ShortMonthName(m_month)
                              : LongMonthName(m_month);
                break;
            }
            case u'D': {
                const int n = countRun(pattern, i);
                out += n == 1 ? QString::number(m_day)
                     : n == 2 ? pad(m_day, 2)
                     : n == 3 ? ShortDayName(m_dayOfWeek)
                     : n == 4 ? LongDayName(m_dayOfWeek)
                     : n == 5 ? format(Regional::ShortDateFormat, depth + 1)
                              : format(Regional::LongDateFormat, depth + 1);
                break;
            }
            case u'H': {
                int hour = m_hour;
                if (twelveHour) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                out += countRun(pattern, i) == 1 ? QString::number(hour) : pad(hour, 2);
                break;
            }
            case u'N':
                out += countRun(pattern, i) == 1 ? QString::number(m_minute) : pad(m_minute, 2);
                break;
            case u'S':
                out += countRun(pattern, i) == 1 ? QString::number(m_second) : pad(m_second, 2);
                break;
            case u'Z':
                out += countRun(pattern, i) == 1 ? QString::number(m_ms) : pad(m_ms, 3);
                break;
            case u'T':
                out += format(countRun(pattern, i) == 1 ? Regional::ShortTimeFormat : Regional::LongTimeFormat,
                              depth + 1);
                break;
            case u'C':
                countRun(pattern, i);
                out += format(Regional::ShortDateFormat, depth + 1);
                if (m_hour != 0 || m_minute != 0 || m_second != 0 || m_ms != 0)
                    out += u' ' + format(Regional::LongTimeFormat, depth + 1);
                break;
            case u'A':
                out += amPm(pattern, i);
                break;
            case u'/':
                out += Regional::DateSeparator;
                break;
            case u':':
                out += Regional::TimeSeparator;
                break;
            default:
                out += c;
            }
        }
        return out;
    }

private:
    // "am/pm", "a/p" and "ampm" keep the letter case of their first letter
    // written; any other "a" is literal.
    QString amPm(const QString& pattern, qsizetype& i) const
    {
        const bool pm = m_hour >= 12;
        const QString rest = pattern.mid(i);
        if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
            const QString text = rest.mid(pm ? 3 : 0, 2);
            i += 4;
            return text;
        }
        if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
            const QString text = rest.mid(pm ? 2 : 0, 1);
            i += 2;
            return text;
        }
        if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
            i += 3;
            return pm ? QStringLiteral("PM") : QStringLiteral("AM");
        }
        return pattern.mid(i, 1);
    }

    int m_year = 0, m_month = 0, m_day = 0, m_dayOfWeek = 1;
    int m_hour = 0, m_minute = 0, m_second = 0, m_ms = 0;
};

bool readNumber(const QString& text, int& value)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    value = text.toInt();
    return true;
}

} // namespace

QString LongDayName(int dayOfWeekSundayFirst) { return nameAt(LongDayNames, dayOfWeekSundayFirst); }
QString ShortDayName(int dayOfWeekSundayFirst) { return nameAt(ShortDayNames, dayOfWeekSundayFirst); }
QString LongMonthName(int month) { return nameAt(LongMonthNames, month); }

const QStringList& NombresDiaSemana()
{
    static const QStringList names = {QStringLiteral("Lunes"), QStringLiteral("Martes"), QStringLiteral("Miércoles"),
                                      QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sábado"),
                                      QStringLiteral("Domingo")};
    return names;
}
QString ShortMonthName(int month) { return nameAt(ShortMonthNames, month); }

bool TryEncodeDate(int year, int month, int day, TDateTime& value)
{
    const QDate date(year, month, day);
    if (year < 1 || year > 9999 || !date.isValid())
        return false;
    value = double(date.toJulianDay() - SerialZeroJulianDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime value = 0;
    return TryEncodeDate(year, month, day, value) ? value : 0;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    return double(((qint64(hour) * 60 + minute) * 60 + second) * 1000 + millisecond) / double(MsPerDay);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, millisecond);
    return date < 0 ? date - time : date + time;
}

bool IsValidSerial(TDateTime value)
{
    // Serial of 1 January of year 1 and the day after 31 December 9999.
    return std::isfinite(value) && value > -693594.0 && value < 2958466.0;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    ToQDate(value).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond)
{
    qint64 days = 0, ms = 0;
    splitSerial(value, days, ms);
    hour = int(ms / 3600000);
    minute = int(ms / 60000 % 60);
    second = int(ms / 1000 % 60);
    millisecond = int(ms % 1000);
}

TDateTime DateOf(TDateTime value)
{
    qint64 days = 0, ms = 0;
    splitSerial(value, days, ms);
    return double(days);
}

TDateTime TimeOf(TDateTime value)
{
    qint64 days = 0, ms = 0;
    splitSerial(value, days, ms);
    return double(ms) / double(MsPerDay);
}

int DayOfTheWeek(TDateTime value) { return ToQDate(value).dayOfWeek(); }

int YearOf(TDateTime value) { return ToQDate(value).year(); }

int QuarterOf(TDateTime value) { return (ToQDate(value).month() - 1) / 3 + 1; }

QDate ToQDate(TDateTime value)
{
    qint64 days = 0, ms = 0;
    if (!splitSerial(value, days, ms))
        return QDate();
    return QDate::fromJulianDay(days + SerialZeroJulianDay);
}

QDateTime ToQDateTime(TDateTime value, Qt::TimeSpec spec)
{
    qint64 days = 0, ms = 0;
    if (!splitSerial(value, days, ms))
        return QDateTime();
    return QDateTime(QDate::fromJulianDay(days + SerialZeroJulianDay), QTime::fromMSecsSinceStartOfDay(int(ms)),
                     spec);
}

TDateTime FromQDate(const QDate& date)
{
    return date.isValid() ? double(date.toJulianDay() - SerialZeroJulianDay) : 0;
}

TDateTime FromQDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return 0;
    return composeSerial(dateTime.date().toJulianDay() - SerialZeroJulianDay, dateTime.time().msecsSinceStartOfDay());
}

TDateTime NowLocal() { return FromQDateTime(QDateTime::currentDateTime()); }

TDateTime Today() { return FromQDate(QDate::currentDate()); }

TDateTime NowUtc() { return FromQDateTime(QDateTime::currentDateTimeUtc()); }

TDateTime UtcToLocal(TDateTime utc)
{
    const int offsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
    return utc + double(offsetSeconds) / 86400.0;
}

QString FormatDateTime(const QString& pattern, TDateTime value)
{
    if (!IsValidSerial(value))
        return QString();
    return DateTimeFormatter(value).format(pattern);
}

QString LongDateText(TDateTime value)
{
    if (value == 0 || !IsValidSerial(value))
        return QString();
    QString pattern = Regional::LongDateFormat;
    pattern.replace(QLatin1String(" dd"), QLatin1String(" d"), Qt::CaseInsensitive);
    QString text = FormatDateTime(pattern, value);
    const QString day = LongDayName(DayOfTheWeek(value) % 7 + 1);
    const QString month = LongMonthName(ToQDate(value).month());
    text.replace(day, CapitalizeWords(day));
    text.replace(month, CapitalizeWords(month));
    return text;
}

QString ShortDateText(TDateTime value)
{
    if (value == 0 || !IsValidSerial(value))
        return QString();
    QString text = CapitalizeWords(FormatDateTime(QStringLiteral("ddd. d mmm. yyyy"), value));
    text.replace(QLatin1String(".."), QLatin1String("."));
    return text;
}

QString DayMonthYearText(TDateTime value)
{
    if (value == 0 || !IsValidSerial(value))
        return QString();
    const QDate date = ToQDate(value);
    return QString::number(date.day()) + u' ' + CapitalizeWords(LongMonthName(date.month())) + u' '
         + QString::number(date.year());
}

int ExpandTwoDigitYear(int twoDigitYear, int currentYear)
{
    const int last = currentYear + Regional::TwoDigitYearFutureWindow;
    const int first = last - 99;
    return first + ((twoDigitYear - first) % 100 + 100) % 100;
}

bool TryTextToDate(const QString& text, TDateTime& value)
{
    const QStringList parts = text.trimmed().split(Regional::DateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int day = 0, month = 0, year = QDate::currentDate().year();
    if (!readNumber(parts[0].trimmed(), day) || !readNumber(parts[1].trimmed(), month))
        return false;
    if (parts.size() == 3) {
        const QString yearText = parts[2].trimmed();
        if (!readNumber(yearText, year) || yearText.size() > 4)
            return false;
        if (yearText.size() <= 2)
            year = ExpandTwoDigitYear(year, QDate::currentDate().year());
    }
    return TryEncodeDate(year, month, day, value);
}

bool TryTextToTime(const QString& text, TDateTime& value)
{
    const QStringList parts = text.trimmed().split(Regional::TimeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (!readNumber(parts[0], hour) || !readNumber(parts[1], minute))
        return false;
    if (parts.size() == 3) {
        const QStringList secondParts = parts[2].split(u'.');
        if (secondParts.size() > 2 || !readNumber(secondParts[0], second))
            return false;
        if (secondParts.size() == 2 && (!readNumber(secondParts[1], ms) || secondParts[1].size() > 3))
            return false;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    value = EncodeTime(hour, minute, second, ms);
    return true;
}

bool TryTextToDateTime(const QString& text, TDateTime& value)
{
    const QString t = text.trimmed();
    const qsizetype space = t.indexOf(u' ');
    if (space < 0)
        return TryTextToDate(t, value) || TryTextToTime(t, value);
    TDateTime date = 0, time = 0;
    if (!TryTextToDate(t.left(space), date) || !TryTextToTime(t.mid(space + 1), time))
        return false;
    value = date < 0 ? date - time : date + time;
    return true;
}

TDateTime TextToDateDef(const QString& text, TDateTime defaultValue)
{
    TDateTime value = 0;
    return TryTextToDate(text, value) ? value : defaultValue;
}

TDateTime TextToDateTimeDef(const QString& text, TDateTime defaultValue)
{
    TDateTime value = 0;
    return TryTextToDateTime(text, value) ? value : defaultValue;
}

bool IsDateTimeText(const QString& text)
{
    TDateTime value = 0;
    return TryTextToDateTime(text, value);
}
