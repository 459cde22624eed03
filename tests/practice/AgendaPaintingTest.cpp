// The agenda's painted parts on the recording canvas: time bar geometry and
// the time under the mouse, hit zones, birthdays and appointment lines, the
// calendar's navigation and menu rules, and scrolling.

#include "core/DateText.h"
#include "core/NumberText.h"
#include "platform/canvas/RecordingCanvas.h"
#include "practice/AgendaPainting.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"

#include <QDate>

using namespace agenda;

namespace {

QString hhmm(TDateTime t)
{
    const qint64 m = std::llround(t * 1440.0);
    return QString::number(m / 60) + u':' + QString::number(m % 60).rightJustified(2, u'0');
}

TEST(AgendaColumnRules, HoraSegunX)
{
    // A 9-to-22 bar from x 55 to 575 (520 pixels, 40 per hour).
    struct Case
    {
        int x;
        int r;
        const char* expected;
    } cases[] = {
        {55 + 130, 5, "12:15"},  // a quarter of the bar
        {55, 5, "9:00"},
        {55 + 39, 5, "10:00"},   // 9:58 rounds to 60: the next hour
        {55 + 41, 15, "10:00"},  // 10:01
        {55 + 5, 15, "9:00"},    // 9:07 -> 7/15 rounds down
        {55 + 5, 0, "9:00"},     // no rounding step: whole hours
        {55 + 15, 45, "9:00"},   // 9:22 -> 22/45 = 0.49 rounds down
    };
    for (const Case& c : cases)
        EXPECT_EQ(hhmm(HoraSegunX(c.x, 55, 575, 9, 22, c.r)), QString::fromLatin1(c.expected)) << c.x << " " << c.r;
    // Ties go to the even number of steps: 9:15 and 9:45 with step 10.
    EXPECT_EQ(hhmm(HoraSegunX(55 + 10, 55, 535, 9, 21, 10)), QStringLiteral("9:20"));
    EXPECT_EQ(hhmm(HoraSegunX(55 + 30, 55, 535, 9, 21, 10)), QStringLiteral("9:40"));
    EXPECT_EQ(hhmm(HoraSegunX(100, 55, 55, 9, 22, 5)), QStringLiteral("9:00")); // empty bar
}

TEST(AgendaColumnRules, SegmentsAreClampedToTheBar)
{
    const int W = 600;
    EXPECT_DOUBLE_EQ(XSegunHora(22.5, W, 9, 22), W - 10);
    EXPECT_DOUBLE_EQ(XSegunHora(7, W, 9, 22), 55);
    EXPECT_DOUBLE_EQ(XSegunHora(12, W, 10, 10), 55);
}

TEST(AgendaColumnRules, LastPaintedZoneWins)
{
    QList<tMouseRect2> zones(3);
    zones[0].Zona = QRect(QPoint(54, 10), QPoint(590, 22));
    zones[1].Zona = QRect(QPoint(100, 10), QPoint(140, 22));
    zones[2].Zona = QRect(QPoint(100, 10), QPoint(140, 22));
    zones[2].Texto = QRect(QPoint(50, 40), QPoint(590, 55));
    EXPECT_EQ(ColumnZoneAt(zones, QPoint(120, 15)), 2);
    EXPECT_EQ(ColumnZoneAt(zones, QPoint(300, 22)), 0); // edges included
    EXPECT_EQ(ColumnZoneAt(zones, QPoint(300, 50)), 2);
    EXPECT_EQ(ColumnZoneAt(zones, QPoint(300, 30)), -1);
}

TEST(AgendaCalendarRules, ClickStepsAndMenu)
{
    const TDateTime monday = EncodeDate(2030, 5, 20);
    // Three months ahead: first one month before the day, then week by week.
    const QList<TDateTime> steps = CalendarClickSteps(monday, EncodeDate(2030, 8, 14));
    ASSERT_GE(steps.size(), 3);
    EXPECT_DOUBLE_EQ(steps.front(), EncodeDate(2030, 8, 14) - 31);
    for (int i = 1; i + 1 < steps.size(); ++i)
        EXPECT_DOUBLE_EQ(steps[i] - steps[i - 1], 7);
    EXPECT_DOUBLE_EQ(steps.back(), EncodeDate(2030, 8, 14));
    // Back in time, the month jump comes from the other side.
    EXPECT_DOUBLE_EQ(CalendarClickSteps(monday, EncodeDate(2030, 2, 1)).front(), EncodeDate(2030, 2, 1) + 31);
    // The same week: only the day itself.
    EXPECT_EQ(CalendarClickSteps(monday, monday + 6), QList<TDateTime>{monday + 6});

    const TDateTime today = EncodeDate(2030, 5, 22);
    EXPECT_FALSE(CalendarMenuFor(today - 1, today, {}).addEnabled);
    EXPECT_TRUE(CalendarMenuFor(today + 0.5, today, {}).addEnabled);
    const CalendarMenuState s = CalendarMenuFor(EncodeDate(2030, 12, 25), today, QStringLiteral(".25/12."));
    EXPECT_FALSE(s.annualEnabled);
    EXPECT_TRUE(s.oneOffEnabled);
    EXPECT_TRUE(s.unmarkEnabled);
    EXPECT_FALSE(CalendarMenuFor(today, today, {}).unmarkEnabled);
}

TEST(AgendaColumnRules, WheelGoesBackADayAtTheTop)
{
    EXPECT_EQ(WheelOverColumn(0, -120).offset, -120);
    EXPECT_FALSE(WheelOverColumn(-240, 120).goBack);
    EXPECT_EQ(WheelOverColumn(-240, 120).offset, -120);
    EXPECT_TRUE(WheelOverColumn(-60, 120).goBack);
    EXPECT_EQ(WheelOverColumn(-60, 120).offset, 0);
}

class AgendaColumnPaintTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        table = std::make_unique<AgendaTable>(context->data(), context->facade(), [](int) { return QString(); });
    }
    void post(qint64 id, TDateTime when, const QString& rest)
    {
        ASSERT_TRUE(context->data().PostRecord(id, QStringLiteral("Cita:") + FloatToStrComma(when) + u'|' + rest));
    }
    ColumnInput input(TDateTime day, TDateTime today)
    {
        ColumnInput in;
        in.DiaAgenda = day;
        in.today = today;
        in.agenda = table.get();
        in.birthdays = [this](TDateTime d) { return BirthdaysOfDay(context->data(), d, {}); };
        return in;
    }
    std::unique_ptr<AgendaTable> table;
    const TDateTime day = EncodeDate(2030, 5, 21); // a Tuesday
};

TEST_F(AgendaColumnPaintTest, DayBlockZonesLinesAndBirthdays)
{
    ASSERT_TRUE(context->data().PostRecord(
        12000001, QStringLiteral("Nombre:Ana|Apellidos:de la Vega Ruiz|FechaNacimiento:") + FloatToStrComma(EncodeDate(1980, 5, 21)) + u'|'));
    post(19000001, day + 21.5 / 24, QStringLiteral("Minutos:60|Texto:tarde|"));
    post(19000002, day + 0.5 / 24, QStringLiteral("Texto:medianoche|Avisado:True|"));
    post(19000003, day + 21.5 / 24, QStringLiteral("Texto:otra|Terminada:True|"));
    table->CargarCitasDelMes(day);

    RecordingCanvas canvas(QSize(600, 400));
    const ColumnResult r = PintarCitas(canvas, input(day, day));
    EXPECT_FALSE(r.snapToNextDay);

    // The first day's zones: its free-day zone, then its appointments by time.
    ASSERT_GE(r.zones.size(), 5);
    EXPECT_TRUE(r.zones[0].isFreeDay());
    EXPECT_EQ(r.zones[0].Zona.left(), 54);
    EXPECT_EQ(r.zones[0].Zona.right(), 590);
    EXPECT_EQ(r.zones[1].IdReg, QStringLiteral("19000002"));
    EXPECT_EQ(r.zones[2].IdReg, QStringLiteral("19000001"));
    EXPECT_EQ(r.zones[2].Zona.right(), 590); // 21:30 + 60 min clamped to the bar's end
    EXPECT_TRUE(r.zones[4].isBirthday());
    EXPECT_EQ(r.zones[4].IdPaciente, QStringLiteral("12000001"));

    const QStringList texts = canvas.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral(" Ana de la V. R.,")));
    EXPECT_TRUE(texts.contains(QStringLiteral(" -  (medianoche)")));        // hour 0: no clock, no time
    EXPECT_TRUE(texts.contains(QStringLiteral("     21:30 (+60) -  (tarde)")));
    const CanvasRecord* done = canvas.findText(QStringLiteral("     21:30 (+15) -  (otra)"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->colour, QColor(128, 128, 128));
    // Both appointments at 21:30 have a line zone; the later line is found first.
    const QPoint onSegment(r.zones[3].Zona.left() + 2, r.zones[3].Zona.top() + 2);
    EXPECT_EQ(ColumnZoneAt(r.zones, onSegment), 3);
}

TEST_F(AgendaColumnPaintTest, PastDaysAndTimeSearchMode)
{
    post(19000001, day + 10.0 / 24, QStringLiteral("Texto:a|"));
    table->CargarCitasDelMes(day);
    RecordingCanvas canvas(QSize(600, 200));
    ColumnResult r = PintarCitas(canvas, input(day, day + 1));
    ASSERT_FALSE(r.zones.isEmpty());
    EXPECT_FALSE(r.zones[0].isFreeDay()); // a day before today has no free-day zone
    EXPECT_TRUE(r.zones[0].isAppointment());

    ColumnInput in = input(day, day);
    in.ModoBuscandoHora = true;
    r = PintarCitas(canvas, in);
    for (const tMouseRect2& z : r.zones)
        EXPECT_TRUE(z.isFreeDay());

    // A first block wholly above the top snaps to the next day.
    in.OffsetModo2 = -400;
    EXPECT_TRUE(PintarCitas(canvas, in).snapToNextDay);
    // Nothing is drawn before a month has been loaded.
    AgendaTable closed(context->data(), context->facade(), {});
    in.agenda = &closed;
    EXPECT_TRUE(PintarCitas(canvas, in).zones.isEmpty());
}

TEST(AgendaCalendarPaint, CellsZonesAndMonthLoads)
{
    RecordingCanvas canvas(QSize(340, 600));
    CalendarInput in;
    in.DiaAgenda = EncodeDate(2030, 5, 22);
    in.today = in.DiaAgenda;
    QStringList loaded;
    in.cargarCitasDelMes = [&loaded](TDateTime d) {
        const QString k = MonthKey(d);
        if (!loaded.contains(k))
            loaded << k;
    };
    const QList<tMouseRect> zones = PintarCalendario(canvas, in);
    ASSERT_FALSE(zones.isEmpty());
    EXPECT_DOUBLE_EQ(zones.front().Fecha, EncodeDate(2030, 5, 20) - 56);
    EXPECT_EQ(zones.front().re, QRect(45, -140, 37, 35));
    EXPECT_EQ(QDate(ToQDate(zones.back().Fecha).addDays(1)).day(), 1); // ends on a month's last day
    EXPECT_GE(loaded.size(), 3);
    const int i = CalendarZoneAt(zones, QPoint(45 + 2 * 37 + 3, zones[56 + 2].re.top() + 3));
    ASSERT_GE(i, 0);
    EXPECT_DOUBLE_EQ(zones[i].Fecha, in.DiaAgenda);
}

} // namespace
