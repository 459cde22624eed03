// The appointment editor's rules, the single reminder texts and the agenda
// print's title and range heading.

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "practice/CitaRules.h"

#include <gtest/gtest.h>

using namespace agenda;

namespace {

// Ignores the first argument and returns the default text, so the Spanish strings expected below
// are the defaults that the rules themselves pass in.
const TraFn tra = [](const QString&, const QString& def) { return def; };
// The Spanish interface's lower-case month names, as the report's examples read.
const TraFechaFn traFecha = [](const QString& f, TDateTime t) {
    // QDate counts months from 1 and weekdays from Monday as 1, so the lists start with enero and
    // Lunes and are read at the number minus one. 20/05/2024 is a Monday in month 5, which gives
    // index 0, "Lunes", and index 4, "mayo".
    static const QStringList months = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                       "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    static const QStringList days = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
    // Only the exact formats "mmmm" and "dddd" get Spanish names. A longer format that contains
    // them falls through to FormatDateTime, so the rules have to ask for a name on its own.
    if (f == QLatin1String("mmmm"))
        return months.at(ToQDate(t).month() - 1);
    if (f == QLatin1String("dddd"))
        return days.at(ToQDate(t).dayOfWeek() - 1);
    return FormatDateTime(f, t);
};

TDateTime At(int y, int m, int d, int h = 0, int n = 0)
{
    return EncodeDateTime(y, m, d, h, n, 0, 0);
}

TEST(CitaRulesTest, ExtraDatesAndTheirLabel)
{
    // The first extra date is one interval after the start, and the start itself is not in the
    // list: 20 May plus 14 days is 3 June, then 17 June and 1 July. The time of day is carried
    // along.
    const QList<TDateTime> three = MasFechasDe(At(2024, 5, 20, 10, 30), 14, 3);
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", three[0]), "03/06/2024 10:30");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", three[1]), "17/06/2024 10:30");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", three[2]), "01/07/2024 10:30");
    // The label gives the count and only the first and last dates. A single date has its own
    // singular wording, and an empty list gives no text.
    EXPECT_EQ(LbMasFechasText(three, tra), "3 citas adicionales entre el día 03/06/2024 y el día 01/07/2024");
    EXPECT_EQ(LbMasFechasText(MasFechasDe(At(2024, 5, 20, 10, 30), 7, 1), tra), "1 cita adicional el día 27/05/2024");
    EXPECT_TRUE(LbMasFechasText({}, tra).isEmpty());
}

TEST(CitaRulesTest, MinutesAndDateReading)
{
    // Blank passes because the minutes are optional. "9999" is a whole number and still fails, so
    // there is an upper limit as well as a digit check.
    const struct { const char* text; bool ok; } minutes[] = {
        {"", true}, {"  ", true}, {"30", true}, {"abc", false}, {"9999", false}, {"12.5", false}};
    for (const auto& c : minutes)
        EXPECT_EQ(MinutosValidos(QString::fromUtf8(c.text)), c.ok) << c.text;
    EXPECT_EQ(LeeFechaCita("20/5/2024 10:30"), At(2024, 5, 20, 10, 30));
    EXPECT_EQ(LeeFechaCita("20/05/2024"), At(2024, 5, 20));
    // A date that can't be read gives 0, the same result as an empty text, so callers test for 0
    // and expect no exception.
    EXPECT_EQ(LeeFechaCita("32/5/2024 10:30"), 0);
    EXPECT_EQ(LeeFechaCita(""), 0);
}

TEST(CitaRulesTest, InitialValuesPerCallerAndTheRoomChain)
{
    // The record keeps its date as a number with a decimal comma, where 10:30 is the fraction
    // 0,4375 of a day.
    const QString cita = "|Cita:" + FloatToStrComma(At(2024, 5, 20, 10, 30))
                         + "|Ref:12000001|Texto:Control|Minutos:45|Terminada:True|Avisado:False|";
    CitaEditorCaller slot;
    slot.fechaHoraNuevaCita = At(2024, 5, 20, 10, 30);
    slot.diaAgenda = At(2024, 5, 20);
    slot.filtroConsulta = 2;
    CitaEditorValues v = InitialCitaValues(slot, false);
    EXPECT_EQ(v.fecha, "20/05/2024 10:30");
    EXPECT_TRUE(v.concepto.isEmpty());
    EXPECT_TRUE(v.minutos.isEmpty());
    EXPECT_EQ(v.consulta, 2);
    EXPECT_EQ(v.pacienteId, 0);

    // With no slot chosen the editor falls back to the agenda's day and drops its time, so 15:00
    // becomes 00:00.
    CitaEditorCaller day;
    day.diaAgenda = At(2024, 5, 21, 15, 0);
    EXPECT_EQ(InitialCitaValues(day, false).fecha, "21/05/2024 00:00");

    // The record's own date must win over the agenda's day, which is set to another month here to
    // tell them apart.
    CitaEditorCaller existing;
    existing.citaReg = cita;
    existing.diaAgenda = At(2024, 6, 1);
    existing.consultaUsuario = 3;
    v = InitialCitaValues(existing, true);
    EXPECT_EQ(v.fecha, "20/05/2024 10:30");
    EXPECT_EQ(v.concepto, "Control");
    EXPECT_EQ(v.minutos, "45");
    EXPECT_EQ(v.pacienteId, 12000001);
    EXPECT_TRUE(v.terminada);
    EXPECT_FALSE(v.avisado);
    EXPECT_EQ(v.consulta, 3); // no room of its own nor of the patient: the user's

    // The first room that isn't 0 wins, in the order appointment, patient, user. {0, 4, 3} gives
    // 4, and three zeros leave the room at 0.
    const struct { int cita, paciente, usuario, expected; } chain[] = {
        {2, 4, 3, 2}, {0, 4, 3, 4}, {0, 0, 3, 3}, {0, 0, 0, 0}};
    for (const auto& c : chain)
        EXPECT_EQ(RoomOfExistingCita(c.cita, c.paciente, c.usuario), c.expected);
}

TEST(CitaRulesTest, WhatsAppAndEmailReminderTexts)
{
    const QString plantilla = "Aviso de Cita.<13>Le recordamos que tiene Vd. una cita programada el día %1 a las %2";
    const TDateTime t = At(2024, 5, 20, 10, 30);
    EXPECT_EQ(TextoWhatsAppCita(plantilla, t, traFecha),
              "Aviso de Cita.\nLe recordamos que tiene Vd. una cita programada el día Lunes, 20 mayo 2024 a las 10:30");
    // The template's first line becomes the subject and the remaining lines the body. The
    // signature follows after a blank line, and an empty one must leave no line break behind.
    const EmailAviso mail = EmailAvisoCita(plantilla + "<13>Hasta pronto", t, "Clínica Sol", traFecha);
    EXPECT_EQ(mail.asunto, "Aviso de Cita.");
    EXPECT_EQ(mail.cuerpo, "Le recordamos que tiene Vd. una cita programada el día Lunes, 20 mayo 2024 a las 10:30\n"
                           "Hasta pronto\n\nClínica Sol");
    EXPECT_FALSE(EmailAvisoCita(plantilla, t, "", traFecha).cuerpo.endsWith('\n'));

    // Each text lacks one thing: the line break, %1 or %2, and each lack has its own code per
    // channel. A null code means that channel isn't tried with that text.
    const struct { const char* text; const char* whatsapp; const char* email; } missing[] = {
        {"Aviso %1 %2", "E677UDAA", "E701UDAA"},
        {"Aviso<13>a las %2", "E679UDAA", "E702UDAA"},
        {"Aviso<13>el día %1", "E681UDAA", "E703UDAA"},
        // "%1" only in the subject does not count for the e-mail's body
        {"Aviso %1<13>a las %2", nullptr, "E702UDAA"},
    };
    for (const auto& c : missing) {
        const QString text = QString::fromUtf8(c.text);
        if (c.whatsapp) {
            try {
                TextoWhatsAppCita(text, t, traFecha);
                // Reached only when nothing was thrown. It records the failure without leaving the
                // loop, so the remaining texts are still checked.
                ADD_FAILURE() << c.text;
            } catch (const AppError& e) {
                EXPECT_TRUE(e.message().startsWith(c.whatsapp)) << e.message().toStdString();
            }
        }
        try {
            EmailAvisoCita(text, t, {}, traFecha);
            ADD_FAILURE() << c.text;
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().startsWith(c.email)) << e.message().toStdString();
        }
    }
}

TEST(CitaRulesTest, PrintTitleAndRange)
{
    const QString fmt = "Citas en la Agenda del %s al %s";
    // The first day counts as one of the 15, so the last is 20 May plus 14 days, 3 June.
    EXPECT_EQ(TituloImpresionAgenda(fmt, At(2024, 5, 20), 15), "Citas en la Agenda del 20-05-2024 al 03-06-2024");
    // The listed punctuation is removed but the spaces around it stay, hence the double space
    // between the dates and the one at the end. With one day both dates are the same.
    EXPECT_EQ(TituloImpresionAgenda("Citas: %s / %s? <\"*|¿\\,>", At(2024, 5, 20), 1), "Citas 20-05-2024  20-05-2024 ");

    // A month or year shared by both ends is written once, after the second day. 25 December plus
    // 14 days crosses into 2025, so both ends carry their year. The room is added in brackets only
    // when there is one.
    const struct { TDateTime day; int n; const char* room; const char* expected; } ranges[] = {
        {At(2024, 5, 20), 15, "", "Citas entre el 20 de mayo y el 3 de junio de 2024"},
        {At(2024, 5, 1), 15, "", "Citas entre el 1 y el 15 de mayo de 2024"},
        {At(2024, 12, 25), 15, "", "Citas entre el 25 de diciembre de 2024 y el 8 de enero de 2025"},
        {At(2024, 5, 1), 15, "Consulta 2", "Citas entre el 1 y el 15 de mayo de 2024 [Consulta 2]"},
    };
    for (const auto& c : ranges)
        EXPECT_EQ(RangoImpresionAgenda(c.day, c.n, QString::fromUtf8(c.room), tra, traFecha), QString::fromUtf8(c.expected));
}

} // namespace
