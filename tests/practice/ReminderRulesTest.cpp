// The batch reminders' rules on a real record store: which patients are
// listed for a range, the e-mail that reminds one patient and the
// appointments it marks, the range moved to today, the memo's text.

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "practice/ReminderRules.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"

using namespace agenda;

namespace {

// Posts seven patients and thirteen appointments, then checks what the search, the composed e-mail
// and the marking make of them. The search gives the first appointment of each patient in a range;
// the composer turns a patient's reference into subject, body and the ids to mark, and those ids
// are what the marking step takes. Marking changes the store, so it has to come after the checks
// that expect the appointments to be pending. The last three tests need no store and pass plain
// dates and strings to the rules.
const TraFn tra = [](const QString&, const QString& def) { return def; };
// Qt counts months from 1 and weekdays from 1 for Monday, hence the - 1 on both lists. The fixed
// names keep the expected body independent of the machine's locale: 21 May 2024 has dayOfWeek 2,
// so index 1, "Martes". Other formats go to FormatDateTime.
const TraFechaFn traFecha = [](const QString& f, TDateTime t) {
    static const QStringList months = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                       "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    static const QStringList days = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
    if (f == QLatin1String("mmmm"))
        return months.at(ToQDate(t).month() - 1);
    if (f == QLatin1String("dddd"))
        return days.at(ToQDate(t).dayOfWeek() - 1);
    return FormatDateTime(f, t);
};

// Midnight at the start of the day. A TDateTime counts days, so hours are added as fractions:
// Monday + 1 + 10.5 / 24 is Tuesday the 21st at 10:30.
const TDateTime Monday = EncodeDate(2024, 5, 20);

class ReminderRulesTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The surname ends in a space, while the tests expect "Ana Ruiz" without it, so the rules
        // have to trim the name.
        patient(12000001, "Ana", "Ruiz ", "|EMail:ana@example.com|");
        patient(12000002, "Luis", "Soto", "|EMail:luis@example.com|SinAvisos:True|");
        patient(12000003, "Marta", "Gil", "|EMail:|");
        patient(12000004, "Pedro", "Vidal", "|EMail:pedro@example.com|");
        patient(12000005, "Sara", "Mora", "|EMail:sara@example.com|");
        patient(12000006, "Tomás", "Rey", "|EMail:tomas@example.com|");
        patient(12000007, "Eva", "Sanz", "|EMail:eva@example.com|");
        // Pedro's appointment is the earliest, then Ana's two.
        cita(19000001, Monday + 1 + 10.5 / 24, "Ref:12000001|");
        // Has a higher id than 19000001 but lies a day earlier, so a list in id order would differ
        // from the expected one in date order.
        cita(19000002, Monday + 9.0 / 24, "Ref:12000004|");
        cita(19000003, Monday + 2 + 9.0 / 24, "Ref:12000001|");
        cita(19000004, Monday + 10.0 / 24, "Ref:12000002|");              // refuses reminders
        cita(19000005, Monday + 11.0 / 24, "Ref:12000003|");              // no e-mail
        cita(19000006, Monday + 12.0 / 24, "Ref:|Texto:Reunión|");        // no patient
        cita(19000007, Monday + 13.0 / 24, "Ref:12000005|Terminada:True|"); // finished
        cita(19000008, Monday + 14.0 / 24, "Ref:12000006|Avisado:True|");   // already reminded
        cita(19000009, Monday + 15.0 / 24, "Ref:12009999|");                // patient does not exist
        cita(19000010, Monday + 9 + 16.0 / 24, "Ref:12000007|");            // after the range
        cita(19000011, Monday + 9 + 17.0 / 24, "Ref:12000001|");            // Ana, later
        cita(19000012, Monday + 10 + 9.0 / 24, "Ref:12000001|Terminada:True|");
        cita(19000013, Monday - 1 + 9.0 / 24, "Ref:12000001|");             // Ana, before the range
    }

    // `rest` must begin with "|", which closes the Apellidos item. In cita() the helper adds that
    // bar itself.
    void patient(qint64 id, const char* nombre, const char* apellidos, const char* rest)
    {
        ASSERT_TRUE(context->data().PostRecord(id, QStringLiteral("Nombre:%1|Apellidos:%2").arg(nombre, apellidos)
                                                       + QString::fromUtf8(rest)));
    }
    void cita(qint64 id, TDateTime when, const char* rest)
    {
        ASSERT_TRUE(context->data().PostRecord(id, QStringLiteral("Cita:") + FloatToStrComma(when) + u'|'
                                                       + QString::fromUtf8(rest)));
    }
    // An appointment without the item Avisado reads as not reminded, through the default false.
    bool avisado(qint64 id) { return GetRegBool(context->facade().GetReg(id), QStringLiteral("Avisado"), false); }

    // `solo` limits the body to the range; the ids to mark are limited to it either way.
    // fechaFinal is midnight of Wednesday, yet the 09:00 appointment of that day still belongs to
    // the range.
    AvisoParametros params(bool solo) const
    {
        AvisoParametros p;
        p.fechaInicial = Monday;
        p.fechaFinal = Monday + 2;
        p.soloVisitasEnElRango = solo;
        p.textoEmail = QStringLiteral("Recordatorio de Citas<13><10>Le recordamos sus citas:<13><10>");
        p.finalDeTexto = QStringLiteral("Consulta Norte");
        return p;
    }
};

} // namespace

TEST_F(ReminderRulesTest, ListsEachRemindablePatientOnceInTheOrderOfTheirFirstAppointment)
{
    // Nine appointments fall in these three days and six are ruled out. Of the three left,
    // 19000003 is the second one of a patient already listed, so it adds nothing to the lists.
    const PacientesAAvisar p = BuscarPacientesAAvisar(context->facade(), Monday, Monday + 2);
    EXPECT_EQ(p.ListaDeRef, "|12000004|12000001|");
    EXPECT_EQ(p.ListaDeCitas, "|19000002|19000001|");
    // Each name is followed by ", ", the last one too.
    EXPECT_EQ(p.ListaDeNombres, "Pedro Vidal, Ana Ruiz, ");
    EXPECT_EQ(p.Refs(), (QStringList{"12000004", "12000001"}));

    // The last day counts to its end; a range of no appointments lists none.
    EXPECT_EQ(BuscarPacientesAAvisar(context->facade(), Monday + 9, Monday + 9).ListaDeRef, "|12000007|12000001|");
    const PacientesAAvisar none = BuscarPacientesAAvisar(context->facade(), Monday + 3, Monday + 8);
    // The empty list is a single bar, not an empty string, and Refs() must not read an empty
    // reference out of it.
    EXPECT_EQ(none.ListaDeRef, "|");
    EXPECT_TRUE(none.ListaDeNombres.isEmpty());
    EXPECT_TRUE(none.Refs().isEmpty());
}

TEST_F(ReminderRulesTest, OneEmailListsThePatientsPendingAppointmentsAndMarksOnlyThoseInRange)
{
    // Three of this patient's five appointments reach the body: 19000013 lies before the start and
    // 19000012 is finished. The body runs past the range to 29 May, while aMarcar stops at the
    // range's last day.
    const AvisoPaciente all = ComponerAvisoPaciente(context->facade(), "12000001", params(false), tra, traFecha);
    EXPECT_EQ(all.asunto, "Recordatorio de Citas");
    EXPECT_EQ(all.email, "ana@example.com");
    EXPECT_EQ(all.nombre, "Ana Ruiz");
    // The template's first line has become the subject. Its closing coded break adds no blank
    // line: two breaks precede "Paciente:" here, just as with the one-line template in the next
    // test.
    EXPECT_EQ(all.cuerpo, "Le recordamos sus citas:\n\nPaciente: Ana Ruiz\n\n"
                          " > Cita: Martes, 21 mayo 2024 a las 10:30\n"
                          " > Cita: Miércoles, 22 mayo 2024 a las 09:00\n"
                          " > Cita: Miércoles, 29 mayo 2024 a las 17:00\n"
                          "\n\n\nConsulta Norte");
    EXPECT_EQ(all.aMarcar, (QStringList{"19000001", "19000003"}));

    const AvisoPaciente solo = ComponerAvisoPaciente(context->facade(), "12000001", params(true), tra, traFecha);
    EXPECT_FALSE(solo.cuerpo.contains("29 mayo"));
    EXPECT_TRUE(solo.cuerpo.contains("22 mayo"));
    EXPECT_EQ(solo.aMarcar, all.aMarcar);

    // The result is the number of appointments marked. Both messages had to be composed before
    // this call, since a marked appointment drops out of later ones.
    EXPECT_EQ(MarcarAvisadas(context->facade(), all.aMarcar), 2);
    EXPECT_TRUE(avisado(19000001));
    EXPECT_TRUE(avisado(19000003));
    EXPECT_FALSE(avisado(19000011));
    EXPECT_FALSE(avisado(19000013));
    // Once marked they are no longer listed or reminded.
    EXPECT_EQ(BuscarPacientesAAvisar(context->facade(), Monday, Monday + 2).ListaDeRef, "|12000004|");
    EXPECT_FALSE(ComponerAvisoPaciente(context->facade(), "12000001", params(false), tra, traFecha)
                     .cuerpo.contains("21 mayo"));
}

TEST_F(ReminderRulesTest, TheSampleOfAnEmptyListHasTheTextAndNoAppointments)
{
    AvisoParametros p = params(false);
    p.textoEmail = QStringLiteral("Solo el asunto");
    const AvisoPaciente empty = ComponerAvisoPaciente(context->facade(), QString(), p, tra, traFecha);
    EXPECT_EQ(empty.asunto, "Solo el asunto");
    // With no appointment lines between them, the two breaks after the name and the three before
    // the closing text meet and make five.
    EXPECT_EQ(empty.cuerpo, "\n\nPaciente: \n\n\n\n\nConsulta Norte");
    EXPECT_TRUE(empty.aMarcar.isEmpty());
    EXPECT_TRUE(empty.email.isEmpty());
}

TEST(ReminderRangeTest, ARangeInThePastMovesToTodayKeepingItsLength)
{
    const TDateTime today = EncodeDate(2024, 5, 27);
    struct Case
    {
        TDateTime savedFrom, savedTo, from, to;
    };
    const Case cases[] = {
        {today - 7, today - 4, today, today + 3}, // three days a week ago
        {today, today + 1, today, today + 1},     // today stays
        {today + 2, today + 5, today + 2, today + 5}, // a later range stays
        {today - 1, today - 1, today, today},
    };
    for (const Case& c : cases) {
        // Both ends move by the same number of days: in the first case 20 to 23 May becomes 27 to
        // 30 May.
        const RangoAviso r = RangoAlMostrar(c.savedFrom, c.savedTo, today);
        EXPECT_EQ(r.fechaInicial, c.from);
        EXPECT_EQ(r.fechaFinal, c.to);
    }
}

TEST(ReminderTextTest, TheMemoShowsLinesAndStoresThemCodedAndTrimmed)
{
    EXPECT_EQ(TextoEmailParaMemo("Asunto<13><10>Línea 1<13><10>Línea 2"), "Asunto\nLínea 1\nLínea 2");
    // "\r\n" and a lone "\n" both become one coded pair, and the outer spaces and breaks are cut
    // off.
    EXPECT_EQ(TextoEmailDesdeMemo("  Asunto\r\nLínea 1\nLínea 2\n\n"), "Asunto<13><10>Línea 1<13><10>Línea 2");
    // The round trip holds only while the default text has no outer blanks or breaks, because
    // storing trims them.
    EXPECT_EQ(TextoEmailDesdeMemo(TextoEmailParaMemo(TextoEmailPorDefecto(tra))), TextoEmailPorDefecto(tra));
    EXPECT_TRUE(TextoEmailPorDefecto(tra).startsWith("Recordatorio de Citas<13><10>Nos permitimos"));
}

TEST(ReminderAddressTest, EveryAddressOfTheRecipientMustPassTheCheck)
{
    EXPECT_TRUE(DestinatarioValido("ana@example.com"));
    EXPECT_TRUE(DestinatarioValido("\"Ana Ruiz\" <ana@example.com>; luis@example.es"));
    EXPECT_FALSE(DestinatarioValido(""));
    EXPECT_FALSE(DestinatarioValido("ana(at)example.com"));
    // Addresses are separated by semicolons, and one bad address rejects the whole recipient even
    // when the others pass.
    EXPECT_FALSE(DestinatarioValido("ana@example.com; luis@"));
    EXPECT_FALSE(DestinatarioValido("ana@exa mple.com"));
}
