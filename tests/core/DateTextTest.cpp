#include "core/DateText.h"
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
std::string s(const QString& text) { return text.toStdString(); }
}

TEST(DateText, SerialsAndTheirRoundTrips)
{
    struct Case { int y, m, d; double serial; };
    const Case cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 29, -1}, {1900, 1, 1, 2}, {2000, 2, 29, 36585}, {2024, 3, 4, 45355},
        {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(QDate(y, m, d), QDate(c.y, c.m, c.d));
        EXPECT_EQ(FromQDate(ToQDate(c.serial)), c.serial);
    }
    // Before the zero day the time still counts forward from midnight.
    const TDateTime before = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
    EXPECT_DOUBLE_EQ(before, -1.25);
    EXPECT_EQ(ToQDateTime(before), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(DateOf(before), -1);
    EXPECT_DOUBLE_EQ(TimeOf(before), 0.25);

    for (const TDateTime v : {45355.5, 45355.0 + EncodeTime(23, 59, 59, 999), -1.75, 36585.123456})
        EXPECT_NEAR(FromQDateTime(ToQDateTime(v)), v, 1e-8) << v;
    // A time that rounds to midnight moves to the next day.
    EXPECT_EQ(ToQDateTime(45355.9999999999), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    int h, n, sec, ms;
    DecodeTime(45355 + EncodeTime(13, 7, 9, 45), h, n, sec, ms);
    EXPECT_EQ((std::vector<int>{h, n, sec, ms}), (std::vector<int>{13, 7, 9, 45}));
}

TEST(DateText, SerialsOutsideTheCalendarAreNoDate)
{
    const double outside[] = {1e19,    -1e19,   9.3e18, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                              2958466, -693594, 3e6};
    for (const double v : outside) {
        EXPECT_FALSE(IsValidSerial(v)) << v;
        EXPECT_FALSE(ToQDate(v).isValid()) << v;
        EXPECT_FALSE(ToQDateTime(v).isValid()) << v;
        int y = -1, m = -1, d = -1, h = -1, n = -1, s = -1, ms = -1;
        DecodeDate(v, y, m, d);
        DecodeTime(v, h, n, s, ms);
        EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{0, 0, 0, 0, 0, 0, 0})) << v;
        EXPECT_EQ(DateOf(v), 0) << v;
        EXPECT_EQ(TimeOf(v), 0) << v;
        EXPECT_EQ(DayOfTheWeek(v), 0) << v;
        EXPECT_TRUE(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), v).isEmpty()) << v;
        EXPECT_TRUE(LongDateText(v).isEmpty()) << v;
        EXPECT_TRUE(ShortDateText(v).isEmpty()) << v;
        EXPECT_TRUE(DayMonthYearText(v).isEmpty()) << v;
        EXPECT_FALSE(DurationText(v, true).isEmpty()) << v;
    }
    // The first and last moments of the calendar are still dates.
    for (const double v : {-693593.999, -693593.0, 2958465.0, 2958465.99998})
        EXPECT_TRUE(ToQDate(v).isValid()) << v;
}

TEST(DateText, LeapDaysAndInvalidDates)
{
    TDateTime v = 0;
    EXPECT_TRUE(TryEncodeDate(2024, 2, 29, v));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(2024, 13, 1, v));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, v));
    EXPECT_EQ(EncodeDate(2023, 2, 29), 0);
}

TEST(DateText, TwoDigitYearsKeepNearFutureInThisCentury)
{
    struct Case { int yy, current, year; };
    const Case cases[] = {
        {24, 2024, 2024}, {25, 2024, 2025}, {29, 2024, 2029}, {30, 2024, 1930}, {60, 2024, 1960},
        {0, 2024, 2000}, {99, 2024, 1999}, {3, 2098, 2103}, {4, 2098, 2004},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandTwoDigitYear(c.yy, c.current), c.year) << c.yy << " in " << c.current;

    const int year = QDate::currentDate().year();
    const QString nextYear = QStringLiteral("05/03/%1").arg((year + 1) % 100, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(ToQDate(TextToDateDef(nextYear, -1)), QDate(year + 1, 3, 5));
    const QString farYear = QStringLiteral("05/03/%1").arg((year + 10) % 100, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(ToQDate(TextToDateDef(farYear, -1)), QDate(year + 10 - 100, 3, 5));
}

TEST(DateText, Readers)
{
    const int year = QDate::currentDate().year();
    struct Case { const char* text; QDate date; };
    const Case cases[] = {
        {"05/03/2024", QDate(2024, 3, 5)}, {" 5/3/2024 ", QDate(2024, 3, 5)}, {"29/02/2024", QDate(2024, 2, 29)},
        {"29/02/2023", QDate()}, {"31/04/2024", QDate()}, {"5/3", QDate(year, 3, 5)}, {"5-3-2024", QDate()},
        {"abc", QDate()}, {"", QDate()}, {"5/3/20245", QDate()}, {"05/03/2024 10:30", QDate()},
        {"1/1/0100", QDate(100, 1, 1)},
    };
    for (const Case& c : cases) {
        const TDateTime v = TextToDateDef(QString::fromUtf8(c.text), -99);
        if (c.date.isValid())
            EXPECT_EQ(ToQDate(v), c.date) << c.text;
        else
            EXPECT_EQ(v, -99) << c.text;
    }
    EXPECT_EQ(ToQDateTime(TextToDateTimeDef("05/03/2024 10:30", 0)), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    EXPECT_EQ(ToQDateTime(TextToDateTimeDef("5/3/2024 9:05:07.250", 0)),
              QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7, 250)));
    EXPECT_NEAR(TextToDateTimeDef("10:30", 0), EncodeTime(10, 30, 0, 0), 1e-12);
    EXPECT_EQ(TextToDateTimeDef("25:00", -1), -1);
    EXPECT_TRUE(IsDateTimeText("1/1/2000 0:00"));
    EXPECT_FALSE(IsDateTimeText("1/1/2000 x"));
}

TEST(DateText, FormatPatterns)
{
    const TDateTime v = EncodeDateTime(2024, 3, 4, 9, 5, 7, 45); // a Monday
    struct Case { const char* pattern; const char* text; };
    const Case cases[] = {
        {"dd/mm/yyyy hh:nn", "04/03/2024 09:05"}, {"d/m/yy", "4/3/24"}, {"dd/mm/yy hh:nn:ss", "04/03/24 09:05:07"},
        {"ddddd", "04/03/2024"}, {"ddddd hh:nn", "04/03/2024 09:05"}, {"dddddd", "lunes, 4 de marzo de 2024"},
        {"dddd", "lunes"}, {"ddd", "lun."}, {"mmmm", "marzo"}, {"mmm yyyy", "mar. 2024"},
        {"d mmmm yyyy", "4 marzo 2024"}, {"yyyy-mm-dd hh-nn-ss", "2024-03-04 09-05-07"}, {"yyyymmdd", "20240304"},
        {"ddmmyyyy", "04032024"}, {"hh:nn:ss:zzz", "09:05:07:045"}, {"h:mm", "9:05"}, {"hh:mm", "09:05"},
        {"mm/yyyy", "03/2024"}, {"c", "04/03/2024 9:05:07"}, {"t", "9:05"}, {"tt", "9:05:07"},
        {"'Hoy es' dddd", "Hoy es lunes"}, {"\"d\" d", "d 4"}, {"h:nn am/pm", "9:05 am"}, {"h:nn A/P", "9:05 A"},
        {"hh:nn:ss", "09:05:07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(FormatDateTime(QString::fromUtf8(c.pattern), v)), c.text) << c.pattern;
    EXPECT_EQ(s(FormatDateTime("c", EncodeDate(2024, 3, 4))), "04/03/2024");
    // The forced time formats "h:mm" and "h:mm:ss": no leading zero on the hour.
    const struct
    {
        int h, n, sec;
        const char* t;
        const char* tt;
    } times[] = {{9, 5, 7, "9:05", "9:05:07"}, {0, 0, 0, "0:00", "0:00:00"}, {23, 59, 59, "23:59", "23:59:59"},
                 {10, 0, 9, "10:00", "10:00:09"}};
    for (const auto& c : times) {
        const TDateTime at = EncodeDateTime(2024, 3, 4, c.h, c.n, c.sec, 0);
        EXPECT_EQ(s(FormatDateTime("t", at)), c.t);
        EXPECT_EQ(s(FormatDateTime("tt", at)), c.tt);
        if (c.h + c.n + c.sec > 0) { // "c" shows no time at midnight
            EXPECT_EQ(s(FormatDateTime("c", at)), std::string("04/03/2024 ") + c.tt);
        }
    }
    EXPECT_EQ(s(FormatDateTime("h:nn ampm", EncodeDateTime(2024, 3, 4, 0, 30, 0, 0))), "12:30 AM");
    EXPECT_EQ(s(FormatDateTime("hh:nn a/p", EncodeDateTime(2024, 3, 4, 15, 0, 0, 0))), "03:00 p");
}

TEST(DateText, NamedDateTexts)
{
    const TDateTime monday = EncodeDate(2024, 3, 4);
    EXPECT_EQ(s(LongDateText(monday)), "Lunes, 4 de Marzo de 2024");
    EXPECT_EQ(s(LongDateText(EncodeDate(2024, 9, 18))), "Miércoles, 18 de Septiembre de 2024");
    EXPECT_EQ(s(ShortDateText(monday)), "Lun. 4 Mar. 2024");
    EXPECT_EQ(s(DayMonthYearText(monday)), "4 Marzo 2024");
    EXPECT_EQ(s(LongDateText(0)), "");
    EXPECT_EQ(s(ShortDateText(0)), "");
    EXPECT_EQ(s(DayMonthYearText(0)), "");
    EXPECT_EQ(DayOfTheWeek(monday), 1);
    EXPECT_EQ(DayOfTheWeek(monday - 1), 7);
    EXPECT_EQ(QuarterOf(EncodeDate(2024, 6, 30)), 2);
    EXPECT_EQ(QuarterOf(EncodeDate(2024, 7, 1)), 3);
    EXPECT_EQ(QuarterOf(EncodeDate(2024, 12, 31)), 4);
    EXPECT_EQ(s(LongDayName(1)), "domingo");
    EXPECT_EQ(s(ShortMonthName(9)), "sept.");
    EXPECT_EQ(s(LongMonthName(13)), "");
    EXPECT_EQ(s(NombresDiaSemana().at(DayOfTheWeek(monday) - 1)), "Lunes");
    EXPECT_EQ(s(NombresDiaSemana().at(DayOfTheWeek(EncodeDate(2024, 3, 9)) - 1)), "Sábado");
}

TEST(DateText, UtcHelpers)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const TDateTime now = NowUtc();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    EXPECT_GE(now, FromQDateTime(before) - 1e-9);
    EXPECT_LE(now, FromQDateTime(after) + 1e-9);
    const double offset = QDateTime::currentDateTime().offsetFromUtc() / 86400.0;
    EXPECT_NEAR(UtcToLocal(45355.5), 45355.5 + offset, 1e-9);
    EXPECT_NEAR(UtcToLocal(NowUtc()), NowLocal(), 2.0 / 86400);
}
