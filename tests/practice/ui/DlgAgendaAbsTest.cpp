// The agenda window offscreen on a real data file: the day's appointments
// and birthdays, the calendar's week-by-week scroll, the appointment menu's
// commands, F5 after a write, the time-search mode and the menu bar's hook.

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/Errors.h"
#include "practice/ui/UnitDlgAgendaAbs.h"
#include "practice/ui/UnitDlgEditCita2.h"
#include "shell/SettingsStore.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/ui/BarraMenu.h"
#include "shell/ui/UnitDlgEmail.h"
#include "shell/ui/UnitFrmMDI.h"
#include "core/ui/ScreenPlacement.h"
#include "support/ProgramFixture.h"
#include "uikit/PatronDlgRules.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace agenda;

namespace {

// Runs the agenda window against a data file holding three patients and six appointments spread
// over today and the next two days. The fixture builds the window in SetUp but leaves showing it
// to each test, because nothing is painted earlier and the search modes have to be set first. The
// tests then call the window's handlers directly or send events to its widgets, and read the
// result from the painted zones, the public fields or the stored records. Zones are found again
// before each menu command, since a repaint can change their indexes. Where a click opens a modal
// window, a timer started beforehand answers it.
class DlgAgendaAbsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        today = Today();
        // Ana's birth date is today's date, so her birthday falls on the shown day whenever the
        // tests run. The birthday check looks for her id alone, as the 1 January births of the
        // other two would also show on that day.
        patient(12000001, QStringLiteral("Ana"), QStringLiteral("de la Vega Ruiz"), ToQDate(today));
        patient(12000002, QStringLiteral("Luis"), QStringLiteral("Martín Soto"), QDate(1975, 1, 1));
        patient(12000003, QStringLiteral("Marta"), QStringLiteral("Gil"), QDate(1990, 1, 1));
        // A date is a count of days, so the hour is added as a fraction: 9.5 / 24 is 09:30, and
        // with 45 minutes the visit lasts until 10:15.
        cita(19000001, today + 9.5 / 24, QStringLiteral("Ref:12000001|Texto:Primera visita|Minutos:45|"));
        cita(19000002, today + 11.0 / 24, QStringLiteral("Ref:12000002|Texto:Control de peso|Avisado:True|"));
        cita(19000003, today + 12.25 / 24, QStringLiteral("Ref:12000003|Terminada:True|Avisado:True|"));
        // An appointment without Ref belongs to no patient; the menu test deletes this one.
        cita(19000004, today + 17.0 / 24, QStringLiteral("Texto:Reunión de equipo|Minutos:90|"));
        cita(19000005, today + 1 + 10.0 / 24, QStringLiteral("Ref:12000002|Texto:Revisión|Minutos:30|"));
        cita(19000006, today + 2 + 16.5 / 24, QStringLiteral("Ref:12000003|Texto:Dieta nueva|"));
        dlg = std::make_unique<TDlgAgendaAbs>(*context);
        dlg->resize(1000, 700);
    }
    void TearDown() override
    {
        // The dialog was built on the context, so it goes before the base class takes the fixture
        // down.
        dlg.reset();
        ProgramFixture::TearDown();
    }
    void patient(qint64 id, const QString& n, const QString& a, const QDate& birth)
    {
        // A record is a run of Name:value fields, each closed by a bar; the birth date is stored
        // as a day number, not as readable text.
        ASSERT_TRUE(context->data().PostRecord(id, QStringLiteral("Nombre:") + n + QStringLiteral("|Apellidos:") + a
                                                       + QStringLiteral("|FechaNacimiento:")
                                                       + FloatToStrComma(FromQDate(birth)) + u'|'));
    }
    void cita(qint64 id, TDateTime when, const QString& rest)
    {
        ASSERT_TRUE(context->data().PostRecord(id, QStringLiteral("Cita:") + FloatToStrComma(when) + u'|' + rest));
    }
    // Gives the index of the first painted zone of a record, or -1 when it isn't on the page. That
    // index is what CitMenuCommand takes, and it holds only until the next repaint.
    int zoneOf(const QString& id) const
    {
        const auto& zones = dlg->ColumnZones();
        for (int i = 0; i < zones.size(); ++i)
            if (zones[i].IdReg == id)
                return i;
        return -1;
    }
    void showDialog()
    {
        dlg->show();
        // Lets the pending show and paint events run, since the zones are filled by painting.
        QCoreApplication::processEvents();
    }

    // Read once in SetUp, so that records and expectations share the same day.
    TDateTime today = 0;
    std::unique_ptr<TDlgAgendaAbs> dlg;
};

TEST_F(DlgAgendaAbsTest, ShowsTheDayWithAppointmentsAndBirthdays)
{
    EXPECT_NE(context->moduleHooks().agenda, nullptr);
    EXPECT_TRUE(dlg->ColumnZones().isEmpty()); // nothing is painted before the first show
    showDialog();
    EXPECT_FALSE(dlg->Cargando);
    EXPECT_GE(zoneOf(QStringLiteral("19000001")), 0);
    EXPECT_GE(zoneOf(QStringLiteral("19000006")), 0);
    bool birthday = false;
    for (const tMouseRect2& z : dlg->ColumnZones())
        birthday = birthday || (z.isBirthday() && z.IdPaciente == QStringLiteral("12000001"));
    EXPECT_TRUE(birthday);
    EXPECT_FALSE(dlg->CalendarZones().isEmpty());
    SaveScreenshot(dlg.get(), QStringLiteral("DlgAgendaAbs-day-with-appointments"));

    // Hovering a free slot offers its time.
    const tMouseRect2 free = dlg->ColumnZones().front();
    ASSERT_TRUE(free.isFreeDay());
    // The zone's Fecha is the bare day, so a greater value means that the mouse position added a
    // time to it.
    dlg->CitMouseMove(QPoint(free.Zona.left() + free.Zona.width() / 4, free.Zona.top() + 4));
    EXPECT_GT(dlg->FechaHoraNuevaCita, free.Fecha);
}

TEST_F(DlgAgendaAbsTest, CalendarScrollsWeekByWeekAndSameWeekDoesNotAnimate)
{
    showDialog();
    const TDateTime start = dlg->DiaAgenda;
    const int monday = ToQDate(start).dayOfWeek();
    // Picks another day of the same week: its Sunday, or its Monday when the shown day is a
    // Sunday. From a Wednesday (3) it is -2 + 6, four days on; from a Sunday (7) it is -6 + 0. The
    // target is never the start, so a click that missed would fail the check below.
    const TDateTime sameWeek = start - (monday - 1) + (monday == 7 ? 0 : 6);
    for (const tMouseRect& z : dlg->CalendarZones())
        if (z.Fecha == sameWeek) {
            dlg->CalLeftClick(z.re.center());
            // Leaves the loop at once, because the click may repaint the calendar and replace the
            // zones being walked.
            break;
        }
    EXPECT_DOUBLE_EQ(dlg->DiaAgenda, sameWeek);
    EXPECT_TRUE(dlg->PendingSteps.isEmpty());

    const TDateTime later = sameWeek + 21;
    bool clicked = false;
    for (const tMouseRect& z : dlg->CalendarZones())
        if (z.Fecha == later) {
            dlg->CalLeftClick(z.re.center());
            clicked = true;
            break;
        }
    ASSERT_TRUE(clicked);
    EXPECT_FALSE(dlg->PendingSteps.isEmpty()); // the scroll runs on a timer
    // The outcome of the wait isn't tested here; a scroll that stopped short shows in the next
    // check.
    WaitFor([&] { return dlg->PendingSteps.isEmpty(); }, 30000);
    EXPECT_DOUBLE_EQ(dlg->DiaAgenda, later);

    // One wheel notch is 120, and a negative value turns towards the user: one week forward.
    dlg->CalWheel(-120);
    EXPECT_DOUBLE_EQ(dlg->DiaAgenda, later + 7);
    // Two days before the first of next month, so that the days shown cross the month's end: from
    // 15 March it is 1 April - 2 = 30 March. Starting from day 1 keeps addMonths from shortening
    // the date.
    dlg->IrAFecha(FromQDate(QDate(ToQDate(today).year(), ToQDate(today).month(), 1).addMonths(1)) - 2);
    SaveScreenshot(dlg.get(), QStringLiteral("DlgAgendaAbs-month-change"));
}

TEST_F(DlgAgendaAbsTest, AppointmentMenuCommandsAndReload)
{
    showDialog();
    int answers = 0;
    // Answers the program's questions in place of a message box and counts them. The single answer
    // expected below means that command 3 asks before deleting and command 6 marks without asking.
    Hooks().messageDlgChoice = [&answers](const QString&, const QString&, const QString&, int, bool) {
        ++answers;
        return 1;
    };
    dlg->CitMenuCommand(zoneOf(QStringLiteral("19000001")), 6);
    EXPECT_TRUE(GetRegBool(context->facade().GetReg(QStringLiteral("19000001")), QStringLiteral("Avisado"), false));
    dlg->CitMenuCommand(zoneOf(QStringLiteral("19000004")), 3);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(context->facade().GetReg(QStringLiteral("19000004")).isEmpty());
    EXPECT_LT(zoneOf(QStringLiteral("19000004")), 0);

    // A record written meanwhile shows after F5.
    cita(19000007, today + 19.0 / 24, QStringLiteral("Texto:Nueva|"));
    // Painting alone uses the rows already read, so the new record stays out until F5 reads the
    // file again.
    dlg->PintarCitas();
    EXPECT_LT(zoneOf(QStringLiteral("19000007")), 0);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg->Cit, &f5);
    EXPECT_GE(zoneOf(QStringLiteral("19000007")), 0);

    // Holidays from the calendar menu are written to the file.
    dlg->CalMenuCommand(today + 3, 4);
    EXPECT_TRUE(dlg->Holidays().ListaDeFestivos().contains(HolidayOneOffKey(today + 3)));
}

// "eMail" of an appointment's menu opens the composer beside that entry, not
// in a corner of the screen over the agenda.
TEST_F(DlgAgendaAbsTest, TheEmailComposerOpensBesideTheMenuEntry)
{
    showDialog();
    const int zone = zoneOf(QStringLiteral("19000001"));
    ASSERT_GE(zone, 0);
    QRect entry, composer;
    // The right click below returns only after the menu and the composer have closed, so this
    // timer does the work meanwhile. While entry is null it waits for the menu; after that it
    // waits for the composer.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TDlgMenu* menu = DlgMenu();
        if (entry.isNull()) {
            if (!menu->isVisible() || menu->Opening())
                return;
            // Entries() counts from 0 while EntryAnchor and ClickItem count from 1, so at(8) and 9
            // are the same entry.
            EXPECT_EQ(menu->Entries().at(8).text, QStringLiteral("eMail"));
            if (QWidget* row = menu->EntryAnchor(9))
                entry = QRect(row->mapToGlobal(QPoint(0, 0)), row->size());
            menu->ClickItem(9);
            return;
        }
        auto* email = qobject_cast<TDlgEmail*>(QApplication::activeModalWidget());
        if (!email || !email->isVisible())
            return;
        poll.stop();
        composer = email->frameGeometry();
        // Closing the composer ends its modal loop and lets the mouse press below return.
        email->reject();
    });
    poll.start();
    const QPoint at = dlg->ColumnZones()[zone].Zona.center();
    QTest::mousePress(dlg->Cit, Qt::RightButton, {}, at);
    ASSERT_FALSE(entry.isNull());
    ASSERT_FALSE(composer.isNull()) << "the composer did not open";
    // Right of the entry, level with it, as far as the screen lets it.
    const QRect beside(entry.topLeft() + PlacementPointInControl(entry.size(), composer.size(), TAlign::alRight),
                       composer.size());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(composer.topLeft(), KeepRectOnScreen(beside, screen, true).topLeft());
    // The equality above would also hold if the expected place had itself been pushed into the
    // corner; this rules that out.
    EXPECT_NE(composer.topLeft(), screen.topLeft());
}

TEST_F(DlgAgendaAbsTest, TimeSearchModeOffersOnlyFreeSlots)
{
    // Set before the show, as the first painting already depends on both modes.
    dlg->ModoBuscandoHora = true;
    dlg->ModoBuscaYCierra = true;
    showDialog();
    // Without zones the loop below would pass without checking anything.
    ASSERT_FALSE(dlg->ColumnZones().isEmpty());
    for (const tMouseRect2& z : dlg->ColumnZones())
        EXPECT_TRUE(z.isFreeDay());
    SaveScreenshot(dlg.get(), QStringLiteral("DlgAgendaAbs-time-search"));
}

TEST_F(DlgAgendaAbsTest, FreeSlotClickInFindAndCloseModeClosesWithTheTime)
{
    dlg->ModoBuscandoHora = true;
    dlg->ModoBuscaYCierra = true;
    showDialog();
    const tMouseRect2 free = dlg->ColumnZones().front();
    const QPoint p(free.Zona.left() + free.Zona.width() / 2, free.Zona.top() + 4);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), dlg->Cit->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg->Cit, &press);
    // The window was shown without exec, so its result is read directly.
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The whole part is the day and the fraction the time: 10:30 adds 0.4375, which floor removes.
    EXPECT_DOUBLE_EQ(std::floor(dlg->FechaHoraNuevaCita), free.Fecha);
    EXPECT_GT(dlg->FechaHoraNuevaCita, free.Fecha);
}

TEST_F(DlgAgendaAbsTest, AddingFromTheCalendarMenuOpensTheEditorOnTheDay)
{
    showDialog();
    // Cleared so that no earlier time is offered; the editor then opens on the bare day, at 00:00.
    dlg->FechaHoraNuevaCita = 0;
    TDlgEditCita2* editor = dlg->EditorDeCitas();
    QString fecha;
    // Runs once the editor's modal loop starts, reads the date and cancels. It is queued first
    // because the command returns only after the editor has closed.
    QTimer::singleShot(0, editor, [editor, &fecha] {
        fecha = editor->TxtFecha->text();
        editor->reject();
    });
    dlg->CalMenuCommand(today + 1, 1);
    EXPECT_EQ(fecha, FormatDateTime("ddddd hh:nn", today + 1));
    // Cancelled: nothing is written.
    EXPECT_EQ(context->facade().GetList(19, 0, {}, QStringLiteral("Id"), {}).count(u'|'), 6);
}

TEST_F(DlgAgendaAbsTest, SingleWhatsAppReminderRefusesATextWithoutItsPlaceholders)
{
    showDialog();
    context->settings().Live().Mensajes.TxtTextoWhatsAppCitas = QStringLiteral("Aviso de cita el día %1");
    // Caught by hand because the start of the message is checked too; a text with %1 alone is
    // refused.
    try {
        dlg->CitMenuCommand(zoneOf(QStringLiteral("19000001")), 8);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith("E677UDAA")) << e.message().toStdString();
    }
}

// Stands in for the agenda and only remembers the widget it was opened from; null means it was
// never opened.
class FakeAgenda : public AgendaHook
{
public:
    void open(QWidget* anchor) override { opened = anchor; }
    QWidget* opened = nullptr;
};

TEST_F(DlgAgendaAbsTest, MenuBarAgendaButtonOpensTheAgenda)
{
    // Declared before the main window, so that it outlives it.
    FakeAgenda fake;
    context->moduleHooks().agenda = &fake;
    TFrmMDI main(*context);
    main.BarraMenu->BtnMenuAgenda->Click();
    EXPECT_EQ(fake.opened, main.BarraMenu->BtnMenuAgenda);
}

} // namespace
