// The home measurements' list rules and the portal invitation, on a real
// data file.
#include "patients/HomeMeasurements.h"

#include "core/Errors.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "core/TextRoutines.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"


namespace {

class HomeMeasurementsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        QString p;
        SetRegStr(p, QStringLiteral("Nombre"), QStringLiteral("Ana"));
        SetRegStr(p, QStringLiteral("Apellidos"), QStringLiteral("Ruiz"));
        context->data().PostRecord(12000001, p);
    }
    void AddMeasurement(qint64 id, const QString& tipo, const QString& supervisado, double peso = 70.5)
    {
        QString s;
        SetRegStr(s, QStringLiteral("TipoEquipo"), tipo);
        SetRegStr(s, QStringLiteral("Ref"), QStringLiteral("12000001"));
        SetRegFloat(s, QStringLiteral("Fecha"), 46000);
        SetRegFloat(s, QStringLiteral("Peso"), peso);
        if (!supervisado.isEmpty())
            SetRegStr(s, QStringLiteral("Supervisado"), supervisado);
        context->data().PostRecord(id, s);
    }
};

TEST_F(HomeMeasurementsTest, ListedThroughTheIndexAndCounted)
{
    tPendientes pendientes;
    EXPECT_FALSE(pendientes.Hay(context->data()));
    EXPECT_EQ(pendientes.Contador, 0);
    EXPECT_TRUE(HomeMeasurementIds(context->data(), false).empty());

    AddMeasurement(15000001, QStringLiteral("OrvaneWeb"), QString());
    AddMeasurement(15000002, QStringLiteral("OrvaneWeb"), QStringLiteral("Si"));
    AddMeasurement(15000003, QStringLiteral("OrvaneWeb"), QStringLiteral("No"));
    AddMeasurement(15000004, QStringLiteral("OrvaneWe"), QString());   // same 8-character column value
    AddMeasurement(15000005, QStringLiteral("OrvaneWebX"), QString()); // likewise
    AddMeasurement(15000006, QStringLiteral("13"), QString());         // an analyser's reading

    // Counted once until reset.
    EXPECT_FALSE(pendientes.Hay(context->data()));
    pendientes.Limpiar();
    EXPECT_TRUE(pendientes.Hay(context->data()));
    EXPECT_EQ(pendientes.Contador, 2);
    EXPECT_EQ(HomeMeasurementIds(context->data(), false), (std::vector<qint64>{15000001, 15000002, 15000003}));
    EXPECT_EQ(HomeMeasurementIds(context->data(), true), (std::vector<qint64>{15000001, 15000003}));

    const HomeMeasurementRow row = ReadHomeMeasurement(context->facade(), 15000003);
    EXPECT_EQ(row.Ref, 12000001);
    EXPECT_EQ(row.Paciente, QStringLiteral("Ana Ruiz"));
    EXPECT_DOUBLE_EQ(row.Peso, 70.5);
    EXPECT_DOUBLE_EQ(row.Fecha, 46000);
    EXPECT_EQ(row.Supervisado, QStringLiteral("No"));
}

// The shell's question for the utilities button's alert mark, registered by
// the module: counted once, again after a reset (a manual synchronisation).
TEST_F(HomeMeasurementsTest, PendingHookCountsAgainAfterAReset)
{
    HomeMeasurementsHook* hook = context->moduleHooks().homeMeasurements;
    ASSERT_NE(hook, nullptr);
    EXPECT_FALSE(hook->hasPending());
    AddMeasurement(15000001, QStringLiteral("OrvaneWeb"), QString());
    EXPECT_FALSE(hook->hasPending());
    hook->reset();
    EXPECT_TRUE(hook->hasPending());
}

TEST_F(HomeMeasurementsTest, MarkingTogglesAndHidesFromTheUnsupervised)
{
    AddMeasurement(15000001, QStringLiteral("OrvaneWeb"), QString());
    ASSERT_TRUE(MarcarMedicion(context->facade(), 15000001));
    EXPECT_EQ(GetRegStr(context->facade().GetReg(15000001), QStringLiteral("Supervisado")), QStringLiteral("Si"));
    EXPECT_TRUE(HomeMeasurementIds(context->data(), true).empty());
    ASSERT_TRUE(MarcarMedicion(context->facade(), 15000001));
    EXPECT_EQ(GetRegStr(context->facade().GetReg(15000001), QStringLiteral("Supervisado")), QStringLiteral("No"));
    EXPECT_EQ(HomeMeasurementIds(context->data(), true).size(), 1u);
    EXPECT_FALSE(MarcarMedicion(context->facade(), 15999999));
}

TEST(HomeMeasurementsInvitation, PayloadAndLinkDecodeToTheFields)
{
    FerluneInvitation inv;
    inv.account = QStringLiteral("4711");
    inv.patientId = 12000001;
    inv.password = QStringLiteral("secreto9");
    inv.today = 46000.75;
    inv.marker = QStringLiteral("MARCA1234");
    inv.letters = RandomCapitalLetters();
    ASSERT_EQ(inv.letters.size(), 3);
    for (QChar c : inv.letters)
        EXPECT_TRUE(c >= u'A' && c <= u'Z');
    const QString payload = FerluneInvitationPayload(inv);
    EXPECT_EQ(payload, inv.letters + QStringLiteral("4711|12000001|secreto9|46010|MARCA1234|"));

    const QString link = FerluneInvitationLink(QStringLiteral("portal.example.org"), payload);
    const QString prefix = QStringLiteral("http://portal.example.org:9006/?AE=");
    ASSERT_TRUE(link.startsWith(prefix));
    // A reader as the portal would be: hexadecimal, then the link scrambler.
    const QString decoded = ScrambleLinkText(HexToStr(link.mid(prefix.size())), 1);
    const QStringList fields = decoded.split(u'|');
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields[0].mid(3), QStringLiteral("4711"));
    EXPECT_EQ(fields[1], QStringLiteral("12000001"));
    EXPECT_EQ(fields[2], QStringLiteral("secreto9"));
    EXPECT_EQ(fields[3], QStringLiteral("46010"));
    EXPECT_EQ(fields[4], QStringLiteral("MARCA1234"));

    // Never without the patient's own password, a marker or a host.
    FerluneInvitation noPassword = inv;
    noPassword.password.clear();
    EXPECT_THROW(FerluneInvitationPayload(noPassword), AppError);
    FerluneInvitation noMarker = inv;
    noMarker.marker.clear();
    EXPECT_THROW(FerluneInvitationPayload(noMarker), AppError);
    EXPECT_THROW(FerluneInvitationLink(QString(), payload), AppError);
}

TEST(HomeMeasurementsInvitation, TemplatesCheckedInOrderAndFilledInOnePass)
{
    const struct
    {
        QString plantilla;
        bool whatsApp;
        QString tag; // empty: filled
    } cases[] = {
        {"Hola %1 %2", true, "E145UFFRL: Text \"<13>\" not found in message."},
        {"Hola<13>%2", true, "E147UFFRL: Text \"%1\" not found in message."},
        {"Hola<13>%1", true, "E149UFFRL: Text \"%2\" not found in message."},
        {"%1 %2", false, "E171UFFRL: Text \"<13>\" not found in message."},
        {"<13>%2", false, "E173UFFRL: Text \"%1\" not found in message."},
        {"<13>%1", false, "E175UFFRL: Text \"%2\" not found in message."},
    };
    for (const auto& c : cases) {
        try {
            FillFerluneTemplate(c.plantilla, "1/2/2026", "http://x", c.whatsApp);
            ADD_FAILURE() << c.plantilla.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), c.tag);
        }
    }
    // A date or link holding "%2" or "<13>" is not filled again.
    EXPECT_EQ(FillFerluneTemplate("Medida<13>del %1: %2", "%2<13>", "http://h/?AE=%1", true),
              QStringLiteral("Medida\r\ndel %2<13>: http://h/?AE=%1"));
    EXPECT_EQ(FillFerluneTemplate("Asunto<13>%1 %2", "1/2/2026", "L", false), QStringLiteral("Asunto\r1/2/2026 L"));
}

} // namespace
