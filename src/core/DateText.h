#pragma once
// Dates and times: TDateTime serials and their conversions to and from Qt's
// date types (the one place for them), the date-time pattern formatter, the
// Spanish day and month names, the date readers and the UTC helpers. All of
// them follow the system's fixed regional rules ("dd/MM/yyyy", "/" and ":"
// as separators), never the C or Qt locale.

#include "core/DateTimeTypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace Regional {
constexpr QChar DateSeparator = u'/';
constexpr QChar TimeSeparator = u':';
// The forced regional formats: the formatter's "ddddd", "t", "tt" and "c"
// and the values the program reports as its regional settings.
inline const QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
inline const QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
inline const QString ShortTimeFormat = QStringLiteral("h:mm");
inline const QString LongTimeFormat = QStringLiteral("h:mm:ss");
// A two-digit year is read as the year with those last digits that lies
// within the hundred years ending this many years after the current year:
// near-future dates stay in this century, older birth dates in the last.
constexpr int TwoDigitYearFutureWindow = 5;
} // namespace Regional

// Day and month names; day 1 is Sunday, as in the original's tables, month 1
// is January.
QString LongDayName(int dayOfWeekSundayFirst);
QString ShortDayName(int dayOfWeekSundayFirst);
QString LongMonthName(int month);
QString ShortMonthName(int month);
// "Lunes" .. "Domingo", Monday first: entry DayOfTheWeek - 1. Not translated.
const QStringList& NombresDiaSemana();

// The serial of 30 December 1899 is 0. Dates before it count down, with the
// time of day still added as a positive fraction of the day (-1.25 is
// 29 December 1899, 06:00).
// A serial outside the years 1 to 9999 (or not finite) is no date: the
// readers below give no date for it (an invalid QDate, zeros) and the
// formatters an empty text.
bool IsValidSerial(TDateTime value);
TDateTime EncodeDate(int year, int month, int day); // 0 for an invalid date
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
// 1 for Monday to 7 for Sunday.
int DayOfTheWeek(TDateTime value);
int YearOf(TDateTime value);
// 1 for January to March, ..., 4 for October to December.
int QuarterOf(TDateTime value);

QDate ToQDate(TDateTime value);
QDateTime ToQDateTime(TDateTime value, Qt::TimeSpec spec = Qt::LocalTime);
TDateTime FromQDate(const QDate& date);
TDateTime FromQDateTime(const QDateTime& dateTime); // its date and time as shown, in its own time spec

TDateTime NowLocal();
TDateTime Today();
// The current UTC date and time, to the millisecond.
TDateTime NowUtc();
// The UTC value plus the current difference between local time and UTC (the
// same offset for past and future dates, as the stored stamps expect).
TDateTime UtcToLocal(TDateTime utc);

// Date-time patterns: d dd ddd dddd ddddd (short date) dddddd (long date),
// m mm mmm mmmm (minutes right after an hour), yy yyyy, h hh, n nn, s ss,
// z zzz, t tt (short and long time), c, am/pm a/p ampm, "/" and ":" as the
// regional separators, quoted text and every other character literal.
QString FormatDateTime(const QString& pattern, TDateTime value);

// The long date with days without leading zero and capitalised names:
// "Lunes, 4 de Marzo de 2024"; empty for 0.
QString LongDateText(TDateTime value);
// "Lun. 4 Mar. 2024"; empty for 0.
QString ShortDateText(TDateTime value);
// "4 Marzo 2024"; empty for 0.
QString DayMonthYearText(TDateTime value);

// Readers with the regional rules: "d/m/y" or "d/m" (this year), years of one
// or two digits through the two-digit-year window; a date-time takes an
// optional time "h:n[:s[.z]]" after a space, or a time alone.
bool TryTextToDate(const QString& text, TDateTime& value);
bool TryTextToTime(const QString& text, TDateTime& value);
bool TryTextToDateTime(const QString& text, TDateTime& value);
TDateTime TextToDateDef(const QString& text, TDateTime defaultValue);
TDateTime TextToDateTimeDef(const QString& text, TDateTime defaultValue);
bool IsDateTimeText(const QString& text);

// The full year that a two-digit year stands for in the given current year.
int ExpandTwoDigitYear(int twoDigitYear, int currentYear);
