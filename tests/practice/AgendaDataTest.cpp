// The appointment data on a real data file: month loading through the `Cita`
// index with its cache and filters, display texts, the holiday list and its
// file, birthdays from the patient search table, and the writing rules.

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "practice/AgendaData.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>

using namespace agenda;

namespace {

QString citaText(TDateTime when, const QString& rest)
{
    return QStringLiteral("Cita:") + FloatToStrComma(when) + u'|' + rest;
}

class AgendaDataTest : public ProgramFixture
{
protected:
    RecordFacade& facade() { return context->facade(); }
    TData_Q11& data() { return context->data(); }

    AgendaTable table()
    {
        return AgendaTable(data(), facade(), [](int n) { return n == 3 ? QStringLiteral("Sala 3") : QString(); });
    }

    void post(qint64 id, const QString& text) { ASSERT_TRUE(data().PostRecord(id, text)); }

    void addPatient(qint64 id, const QString& nombre, const QString& apellidos, TDateTime birth, int consulta)
    {
        QString reg = QStringLiteral("Nombre:") + nombre + QStringLiteral("|Apellidos:") + apellidos
                      + QStringLiteral("|Consulta:") + QString::number(consulta) + u'|';
        if (birth != 0)
            reg += QStringLiteral("FechaNacimiento:") + FloatToStrComma(birth) + u'|';
        post(id, reg);
    }

    const TDateTime may20 = EncodeDateTime(2030, 5, 20, 10, 30, 0, 0);
};

TEST_F(AgendaDataTest, MonthLoadSkipsHeaderAndEmptyCitasAndBuildsDisplayTexts)
{
    addPatient(12000001, QStringLiteral("Ana"), QStringLiteral("Vega"), 0, 3);
    post(19000000, QStringLiteral("Tabla:Citas|Cita:") + FloatToStrComma(may20) + u'|');
    post(19000001, citaText(may20, QStringLiteral("Ref:12000001|Texto:Control|")));        // patient's room shows
    post(19000002, citaText(may20 + 0.1, QStringLiteral("Texto:Reunión|Consulta:03|Minutos:|"))); // own room
    post(19000003, QStringLiteral("Cita:0|Texto:sin fecha|"));
    post(19000004, QStringLiteral("Texto:sin cita|"));
    post(19000005, citaText(may20 - 1.2, QStringLiteral("Minutos:40|Terminada:True|Avisado:True|")));
    post(19000006, citaText(may20 + 40, QStringLiteral("Texto:junio|")));                   // next month
    post(19000007, citaText(may20 + 0.01, QStringLiteral("Ref:12000099|")));              // unknown patient

    AgendaTable t = table();
    EXPECT_FALSE(t.isOpen());
    t.CargarCitasDelMes(may20);
    ASSERT_EQ(t.rows().size(), 4u);
    const auto& r = t.rows();
    EXPECT_EQ(r[0].Id, 19000005);
    EXPECT_EQ(r[0].Minutos, 40);
    EXPECT_TRUE(r[0].Terminada && r[0].Avisado);
    EXPECT_EQ(r[0].Texto, QString());
    EXPECT_EQ(r[1].Id, 19000001);
    EXPECT_EQ(r[1].Texto, QStringLiteral("[Sala 3] Ana Vega (Control)"));
    EXPECT_EQ(r[1].Minutos, 15);
    EXPECT_DOUBLE_EQ(r[1].Fecha, EncodeDate(2030, 5, 20));
    EXPECT_EQ(r[2].Id, 19000007);
    EXPECT_EQ(r[2].Texto, QString());
    EXPECT_EQ(r[2].Ref, 12000099);
    EXPECT_EQ(r[3].Texto, QStringLiteral("[Sala 3]  (Reunión)"));
    EXPECT_EQ(r[3].Minutos, 15); // empty Minutos reads as the visit length
    EXPECT_EQ(t.rowsOfDay(may20), std::make_pair(1, 4));

    // A month is read once per cache lifetime.
    post(19000008, citaText(may20 + 0.2, QStringLiteral("Texto:tarde|")));
    t.CargarCitasDelMes(may20 + 3);
    EXPECT_EQ(t.rows().size(), 4u);
    t.CargarCitasDelMes(may20 + 40);
    EXPECT_EQ(t.rows().size(), 5u);
    EXPECT_EQ(t.Cache(), MonthKey(may20) + u'.' + MonthKey(may20 + 40) + u'.');
    t.VaciarCache();
    t.CargarCitasDelMes(may20);
    EXPECT_EQ(t.rows().size(), 5u); // rebuilt: May (with the new one) only
}

TEST_F(AgendaDataTest, FiltersByRoomAndByAppointmentsWithoutPatient)
{
    addPatient(12000001, QStringLiteral("Ana"), QStringLiteral("Vega"), 0, 3);
    post(19000001, citaText(may20, QStringLiteral("Ref:12000001|")));               // patient in room 3, no room
    post(19000002, citaText(may20, QStringLiteral("Consulta:03|Texto:a|")));
    post(19000003, citaText(may20, QStringLiteral("Consulta:3|Ref:12000001|")));    // plain number also reads

    AgendaTable t = table();
    t.setFilter({3, false});
    t.CargarCitasDelMes(may20);
    ASSERT_EQ(t.rows().size(), 2u);
    EXPECT_EQ(t.rows()[0].Id, 19000002);
    EXPECT_EQ(t.rows()[0].Texto, QStringLiteral(" (a)")); // no room in brackets under a filter
    EXPECT_EQ(t.rows()[1].Texto, QStringLiteral("Ana Vega"));

    t.setFilter({0, true});
    EXPECT_TRUE(t.Cache().isEmpty());
    t.CargarCitasDelMes(may20);
    ASSERT_EQ(t.rows().size(), 1u);
    EXPECT_EQ(t.rows()[0].Id, 19000002);
}

TEST(AgendaHolidays, EditTable)
{
    const TDateTime christmas = EncodeDate(2025, 12, 25);
    struct Case
    {
        QString line;
        HolidayMark mark;
        QString expected;
    } cases[] = {
        {QString(), HolidayMark::Anual, QStringLiteral(".25/12.")},
        {QStringLiteral(".25/12."), HolidayMark::Puntual, QStringLiteral(".25/12/2025.")},
        {QStringLiteral(".25/12.1/5/2025.25/12/2025.6/1."), HolidayMark::Desmarcar, QStringLiteral(".1/5/2025.6/1.")},
        {QStringLiteral(".1/5/2025.25/12.6/1."), HolidayMark::Anual, QStringLiteral(".1/5/2025.6/1.25/12.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditHolidayLine(c.line, christmas, c.mark), c.expected) << c.line.toStdString();
    // Annual then one-off leaves only the one-off entry.
    QString line = EditHolidayLine(EditHolidayLine(QString(), christmas, HolidayMark::Anual), christmas,
                                   HolidayMark::Puntual);
    EXPECT_EQ(line, QStringLiteral(".25/12/2025."));

    EXPECT_TRUE(IsHoliday(QStringLiteral(".25/12."), EncodeDate(2026, 12, 25)));
    EXPECT_FALSE(IsHoliday(QStringLiteral(".25/12/2025."), EncodeDate(2026, 12, 25)));
    EXPECT_FALSE(IsHoliday(QStringLiteral(".5/12."), EncodeDate(2025, 12, 25))); // whole entries only
    EXPECT_TRUE(IsHoliday(QString(), EncodeDate(2025, 12, 27)));                 // Saturday
    EXPECT_FALSE(IsHoliday(QString(), EncodeDate(2025, 12, 26)));
}

TEST_F(AgendaDataTest, HolidayFileIsReadOnceAndWrittenAsAnsiWithoutLineEnd)
{
    DataFolderFilesHook* files = context->moduleHooks().dataFolderFiles;
    ASSERT_NE(files, nullptr);
    const QString path = QDir(root.path()).filePath(HolidayList::FileName);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(".6/1.");
    }
    HolidayList list(files);
    EXPECT_TRUE(list.EsDiaFestivo(EncodeDate(2026, 1, 6)));
    list.Marcar(EncodeDate(2025, 12, 25), HolidayMark::Anual);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(".6/1.25/12."));

    HolidayList missing(nullptr);
    EXPECT_FALSE(missing.EsDiaFestivo(EncodeDate(2026, 1, 6)));
}

TEST_F(AgendaDataTest, BirthdaysOfADay)
{
    addPatient(12000001, QStringLiteral("Ana"), QStringLiteral("de la Vega Ruiz"), EncodeDate(1980, 3, 1), 1);
    addPatient(12000002, QStringLiteral("Leo"), QStringLiteral("Bisiesto"), EncodeDate(1988, 2, 29), 2);
    addPatient(12000003, QStringLiteral("Sin"), QStringLiteral("Fecha"), 0, 0);
    addPatient(12000004, QStringLiteral("Eva"), QStringLiteral("Navidad"), EncodeDate(1990, 12, 30), 0);

    const auto ids = [](const QList<QList<Birthday>>& passes) {
        QList<QList<qint64>> out;
        for (const auto& pass : passes) {
            out.append(QList<qint64>());
            for (const Birthday& b : pass)
                out.back().append(b.Id);
        }
        return out;
    };
    using L = QList<QList<qint64>>;
    EXPECT_EQ(ids(BirthdaysOfDay(data(), EncodeDate(2027, 3, 1), {})), (L{{12000001}, {12000002}}));
    EXPECT_EQ(ids(BirthdaysOfDay(data(), EncodeDate(2028, 3, 1), {})), (L{{12000001}}));
    EXPECT_EQ(ids(BirthdaysOfDay(data(), EncodeDate(2028, 2, 29), {})), (L{{12000002}}));
    EXPECT_EQ(ids(BirthdaysOfDay(data(), EncodeDate(2027, 3, 1), {2, false})), (L{{}, {12000002}}));
    // A patient without a birth date has no birthday on 30 December.
    EXPECT_EQ(ids(BirthdaysOfDay(data(), EncodeDate(2027, 12, 30), {})), (L{{12000004}}));

    EXPECT_EQ(AbreviaNombreCumple(QStringLiteral("Ana de la Vega Ruiz")), QStringLiteral(" Ana de la V. R.,"));
}

TEST_F(AgendaDataTest, SavingKeepsOtherItemsAndRefAndRepeatsDropStateItems)
{
    addPatient(12000001, QStringLiteral("Ana"), QStringLiteral("Vega"), 0, 0);
    post(19000010, citaText(may20, QStringLiteral("Ref:12000001|Texto:x|Recordatorio:SMS enviado|")));

    CitaEdit edit;
    edit.id = QStringLiteral("19000010");
    edit.concepto = QStringLiteral("Revisión");
    edit.cita = may20 + 1;
    edit.minutos = QStringLiteral("30");
    edit.consulta = 3;
    edit.terminada = true;
    edit.avisado = true;
    edit.masFechas = {may20 + 7, may20 + 14};
    EXPECT_EQ(GuardarCita(facade(), edit), QStringLiteral("19000010"));

    const QString saved = facade().GetReg(QStringLiteral("19000010"));
    EXPECT_EQ(GetRegStr(saved, QStringLiteral("Recordatorio")), QStringLiteral("SMS enviado"));
    EXPECT_EQ(GetRegStr(saved, QStringLiteral("Ref")), QStringLiteral("12000001"));
    EXPECT_EQ(GetRegStr(saved, QStringLiteral("Consulta")), QStringLiteral("03"));
    EXPECT_EQ(GetRegStr(saved, QStringLiteral("Terminada")), QStringLiteral("True"));
    EXPECT_DOUBLE_EQ(GetRegFloat(saved, QStringLiteral("Cita")), may20 + 1);

    const QStringList copies = facade().GetList(19, 0, QStringLiteral("Revisi"), QStringLiteral("Id"), {})
                                   .split(u'|', Qt::SkipEmptyParts);
    ASSERT_EQ(copies.size(), 3);
    int copiesSeen = 0;
    for (const QString& id : copies) {
        if (id == QStringLiteral("19000010"))
            continue;
        const QString c = facade().GetReg(id);
        EXPECT_TRUE(GetRegStr(c, QStringLiteral("Terminada")).isEmpty());
        EXPECT_TRUE(GetRegStr(c, QStringLiteral("Avisado")).isEmpty());
        EXPECT_EQ(GetRegStr(c, QStringLiteral("Recordatorio")), QStringLiteral("SMS enviado"));
        EXPECT_EQ(GetRegStr(c, QStringLiteral("Ref")), QStringLiteral("12000001"));
        ++copiesSeen;
    }
    EXPECT_EQ(copiesSeen, 2);

    // Saving without a patient keeps the old Ref; a toggle flips one item.
    edit.pacienteId = 0;
    edit.masFechas.clear();
    GuardarCita(facade(), edit);
    EXPECT_EQ(GetRegStr(facade().GetReg(QStringLiteral("19000010")), QStringLiteral("Ref")), QStringLiteral("12000001"));
    EXPECT_TRUE(ToggleCitaItem(facade(), QStringLiteral("19000010"), QStringLiteral("Avisado")));
    EXPECT_FALSE(GetRegBool(facade().GetReg(QStringLiteral("19000010")), QStringLiteral("Avisado"), true));
    EXPECT_FALSE(ToggleCitaItem(facade(), QStringLiteral("19000999"), QStringLiteral("Avisado")));
}

} // namespace
