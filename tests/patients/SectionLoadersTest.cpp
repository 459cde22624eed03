// The loaders of the patient-management sheets on a real record store and
// data folder: cash entries and the stored balance, appointments with the
// room filter and marks, attachments, the two surveys and the notes files.
#include "patients/SectionLoaders.h"

#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "platform/text/AnsiCodec.h"
#include "shell/FacadeFixture.h"

namespace {

const QString P = QStringLiteral("12000005");

class SectionLoadersTest : public FacadeFixture
{
protected:
    void post(const QString& id, const QString& campos) { ASSERT_TRUE(facade->PostReg(id, campos)); }
    QStringList balanceIds()
    {
        return facade->GetList(16000001, 0, QStringLiteral("<124>Ref:") + P + QStringLiteral("<124>"), {}, {})
            .split(u'|', Qt::SkipEmptyParts);
    }
};

TEST_F(SectionLoadersTest, CashEntriesBalanceStoredOnceAndOnlyWhenItDiffers)
{
    // No entries: balance 0 and no balance record.
    CashEntries none = CargarCaja(*facade, P);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.saldo, 0);
    EXPECT_FALSE(GuardaSaldoSiDifiere(*facade, P, none.saldo));
    EXPECT_TRUE(balanceIds().isEmpty());

    post(QStringLiteral("15000002"), QStringLiteral("|Ref:") + P + QStringLiteral("|Fecha:46002|Concepto:Bono~Dieta^5|Debe:60,5|Paga:0|FormaDePago:2|"));
    post(QStringLiteral("15000001"), QStringLiteral("|Ref:") + P + QStringLiteral("|Fecha:46001|Concepto:Consulta|Debe:40|Paga:100,25|"));
    post(QStringLiteral("15000003"), QStringLiteral("|Ref:12000099|Fecha:46001|Debe:1000|"));
    const CashEntries cash = CargarCaja(*facade, P);
    ASSERT_EQ(cash.rows.size(), 2u);
    EXPECT_EQ(cash.rows[0].Id, QStringLiteral("15000001")); // by date
    EXPECT_EQ(cash.rows[1].Concepto, QStringLiteral("Bono; Dieta 5"));
    EXPECT_EQ(cash.rows[1].FormaDePago, 2);
    EXPECT_EQ(cash.saldo, ToCurrency(100.25 - 40 - 60.5)); // -0,25 in ten-thousandths
    EXPECT_EQ(cash.saldo, -2500);

    // Stored once; an equal balance writes nothing.
    const int writes = cloud.rearmed;
    EXPECT_TRUE(GuardaSaldoSiDifiere(*facade, P, cash.saldo));
    ASSERT_EQ(balanceIds().size(), 1);
    const QString id = balanceIds().first();
    EXPECT_EQ(GetRegImporte(facade->GetReg(id), QStringLiteral("Importe")), -0.25);
    EXPECT_EQ(GetRegStr(facade->GetReg(id), QStringLiteral("Ref")), P);
    EXPECT_EQ(cloud.rearmed, writes + 1);
    EXPECT_FALSE(GuardaSaldoSiDifiere(*facade, P, cash.saldo));
    EXPECT_EQ(cloud.rearmed, writes + 1);

    // A stale balance is rewritten under its own id.
    EXPECT_TRUE(GuardaSaldoSiDifiere(*facade, P, ToCurrency(12.5)));
    EXPECT_EQ(balanceIds(), QStringList{id});
    EXPECT_EQ(GetRegImporte(facade->GetReg(id), QStringLiteral("Importe")), 12.5);
}

TEST_F(SectionLoadersTest, AppointmentsRoomFilterMarksAndOrder)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("20000002"), QStringLiteral("|Nombre:Sala Norte|")));
    const QString ref = QStringLiteral("|Ref:") + P;
    post(QStringLiteral("19000001"), ref + QStringLiteral("|Cita:46001,5|Texto:Primera|Consulta:0|"));
    post(QStringLiteral("19000002"), ref + QStringLiteral("|Cita:46003,5|Texto:Revisión|Consulta:2|Terminada:True|Avisado:True|"));
    post(QStringLiteral("19000003"), ref + QStringLiteral("|Cita:46002,5|Texto:Otra sala|Consulta:1|"));
    post(QStringLiteral("19000004"), ref + QStringLiteral("|Cita:46000,5|Texto:") + QString(120, u'x') + u'|');

    AppointmentEnv env;
    env.nombreConsulta = [this](int i) { return facade->GetNombreConsulta(i); };
    const std::vector<AppointmentRow> all = CargarCitas(*facade, P, env);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].Id, 19000002); // the latest first
    EXPECT_EQ(all[3].Id, 19000004);
    EXPECT_EQ(all[0].TextoMixto, QStringLiteral("[Terminada] [Avisado] [Sala Norte] Revisión"));
    EXPECT_TRUE(all[0].Terminada);
    EXPECT_EQ(all[2].TextoMixto, QStringLiteral("Primera"));
    EXPECT_EQ(all[3].TextoMixto.size(), 99);

    // A user of room 2 sees room 2 and the appointments without a room.
    env.consultaUsuario = 2;
    QList<qint64> seen;
    for (const AppointmentRow& r : CargarCitas(*facade, P, env))
        seen << r.Id;
    EXPECT_EQ(seen, (QList<qint64>{19000002, 19000001, 19000004}));
}

TEST_F(SectionLoadersTest, AttachmentsLatestFirstOnlyFiles)
{
    const QString ref = QStringLiteral("|Ref:") + P;
    post(QStringLiteral("13000001"), ref + QStringLiteral("|Tabla:Fichero|Fecha:46001|File:a.pdf|Texto:Analítica|"));
    post(QStringLiteral("13000002"), ref + QStringLiteral("|Tabla:Fichero|Fecha:46005|File:b.jpg|Texto:Foto|"));
    post(QStringLiteral("13000003"), ref + QStringLiteral("|Tabla:Valores|Fecha:46006|"));
    post(QStringLiteral("13000004"), QStringLiteral("|Ref:12000099|Tabla:Fichero|Fecha:46007|File:c|"));
    const std::vector<AttachmentRow> rows = CargarAdjuntos(*facade, P);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].File, QStringLiteral("b.jpg"));
    EXPECT_EQ(rows[1].Texto, QStringLiteral("Analítica"));
    EXPECT_EQ(rows[1].Fecha, 46001);
}

TEST_F(SectionLoadersTest, SurveyJoins)
{
    // Headings and questions (habits 21, fitness 23), answers (22, 24).
    post(QStringLiteral("21000001"), QStringLiteral("|Nombre:Hábitos|"));
    post(QStringLiteral("21000002"), QStringLiteral("|Nombre:¿Fuma?|Orden:2|Padre:21000001|"));
    post(QStringLiteral("21000003"), QStringLiteral("|Nombre:¿Bebe?|Orden:1|Padre:21000001|"));
    post(QStringLiteral("21000004"), QStringLiteral("|Nombre:Sin encabezado|Orden:3|Padre:21000999|"));
    const QString ref = QStringLiteral("|Ref:") + P;
    post(QStringLiteral("22000001"), ref + QStringLiteral("|Idcar:21000002|Valor:No|Orden:2|"));
    post(QStringLiteral("22000002"), ref + QStringLiteral("|Idcar:21000003|Valor:Poco|Orden:1|"));
    post(QStringLiteral("22000003"), ref + QStringLiteral("|Idcar:21000777|Valor:Huérfana|Orden:0|")); // question gone
    post(QStringLiteral("22000004"), ref + QStringLiteral("|Idcar:21000004|Valor:Sí|Orden:3|"));
    const std::vector<SurveyRow> habits = CargarCaracteristicas(*facade, P);
    ASSERT_EQ(habits.size(), 3u);
    EXPECT_EQ(habits[0].Nombre, QStringLiteral("¿Bebe?"));
    EXPECT_EQ(habits[0].Padre, QStringLiteral("Hábitos"));
    EXPECT_EQ(habits[1].Valor, QStringLiteral("No"));
    EXPECT_EQ(habits[2].Padre, QString()); // the heading is gone: kept, no heading
    EXPECT_EQ(habits[2].IdCar, 21000004);

    post(QStringLiteral("23000001"), QStringLiteral("|Nombre:Actividad|"));
    post(QStringLiteral("23000002"), QStringLiteral("|Nombre:Horas|Orden:1|Padre:23000001|"));
    post(QStringLiteral("23000003"), QStringLiteral("|Nombre:Deporte|Orden:2|Padre:23000001|"));
    post(QStringLiteral("23000004"), QStringLiteral("|Nombre:Sin padre|Orden:3|Padre:23000999|"));
    post(QStringLiteral("24000001"), ref + QStringLiteral("|Idcar:23000002|Valor:5|"));
    post(QStringLiteral("24000002"), ref + QStringLiteral("|Idcar:23000003|Valor:|"));  // empty value
    post(QStringLiteral("24000003"), ref + QStringLiteral("|Idcar:23000004|Valor:Sí|")); // no heading
    const std::vector<SurveyRow> fitness = CargarCaracteristicasFitness(*facade, P);
    ASSERT_EQ(fitness.size(), 1u);
    EXPECT_EQ(fitness[0].Nombre, QStringLiteral("Horas"));
    EXPECT_EQ(fitness[0].Padre, QStringLiteral("Actividad"));
}

TEST_F(SectionLoadersTest, NotesFilesUnscrambledToPlainText)
{
    // Missing file.
    EXPECT_EQ(CargarNotas(files.get(), P, false), QString());
    // A 0-byte file: empty notes.
    files->grabaFicheroBytes(RecordFacade::GetFileNameTXE(P), QByteArray());
    EXPECT_EQ(CargarNotas(files.get(), P, false), QString());

    const QString html = QStringLiteral("<html><body><p><b>Lunes</b></p><p>Come poco pescado.</p></body></html>");
    files->grabaFicheroBytes(RecordFacade::GetFileNameTXE(P), UnicodeToAnsi(ScrambleStoredText(html, {}, 0)));
    EXPECT_EQ(CargarNotas(files.get(), P, false), QStringLiteral("Lunes\nCome poco pescado."));

    // The private notes are the ".TXE2" file, here rich text in RTF.
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Privado: \\'e1cido\\par Segunda l\\u237?nea}");
    QString txe2 = RecordFacade::GetFileNameTXE(P);
    txe2.replace(QStringLiteral(".TXE"), QStringLiteral(".TXE2"));
    files->grabaFicheroBytes(txe2, UnicodeToAnsi(ScrambleStoredText(rtf, {}, 0)));
    EXPECT_EQ(CargarNotas(files.get(), P, true), QStringLiteral("Privado: ácido\nSegunda línea"));
}

} // namespace
