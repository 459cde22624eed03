// The demo patients seeded into a real record store: written once, a
// practice's own patient left alone, and every patient's file page state
// showing the sections the demo promises, read back through the same
// `Rellenar` the page uses.
#include "patients/DemoPatients.h"
#include "platform/richtext/RtfCodec.h"

#include "core/ClinicalFormulas.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "patients/CurrentPatientState.h"
#include "patients/TanitaFields.h"
#include "platform/text/AnsiCodec.h"
#include "shell/FacadeFixture.h"

#include <QDir>
#include <QFileInfo>

#include <set>

namespace {

// The seeding day: Friday 18 December 2026.
const TDateTime Hoy = EncodeDate(2026, 12, 18);

class DemoPatientsTest : public FacadeFixture
{
protected:
    int storedRecords()
    {
        return PipeCount(facade->GetList(1, 99999999, {}, {}, {}));
    }

    PatientPageDecisions fill(const QString& id, ExerciseCatalogue* catalogue = nullptr)
    {
        EXPECT_TRUE(facade->CargarPacienteID(id, false));
        state.setFechaRegistroSel(Hoy);
        RellenarOptions options;
        options.catalogue = catalogue;
        return Rellenar(*facade, state, options);
    }

    PatientPageState state;
};

TEST_F(DemoPatientsTest, SeedingTwiceWritesOnceAndLeavesThePracticesPatientAlone)
{
    // The practice has its own patient under the id of a demo patient.
    const QString own = QStringLiteral("|Tabla:Paciente|Nombre:Propia|Sexo:2|");
    ASSERT_TRUE(facade->PostReg(QStringLiteral("12000003"), own));
    const QString ownCard = facade->GetReg(QStringLiteral("12000003"));

    const QStringList first = DemoPatients::Seed(*facade, files.get(), Hoy);
    EXPECT_EQ(first, (QStringList{QStringLiteral("12000001"), QStringLiteral("12000002"), QStringLiteral("12000004"),
                                  QStringLiteral("12000005")}));
    const int afterFirst = storedRecords();
    EXPECT_GT(afterFirst, 60);
    EXPECT_EQ(facade->GetReg(QStringLiteral("12000003")), ownCard);
    ASSERT_TRUE(facade->CargarPacienteID(QStringLiteral("12000003"), false));
    EXPECT_EQ(facade->Registros().recordCount(), 1) << "no visits were added to the practice's patient";

    EXPECT_TRUE(DemoPatients::Seed(*facade, files.get(), Hoy).isEmpty());
    EXPECT_EQ(storedRecords(), afterFirst);
    // The control-value parameters are reused, not written again.
    const QString parameters = facade->GetList(17000001, 17999999, {}, {}, {});
    EXPECT_EQ(PipeCount(parameters), DemoPatients::ControlParameterNames().size());

    // A demo patient the user deleted stays deleted: its id is not used again.
    ASSERT_TRUE(facade->BorraRegistroYRelacionados(QStringLiteral("12000002")));
    const int afterDelete = storedRecords();
    EXPECT_TRUE(DemoPatients::Seed(*facade, files.get(), Hoy).isEmpty());
    EXPECT_TRUE(facade->GetReg(QStringLiteral("12000002")).isEmpty());
    EXPECT_EQ(storedRecords(), afterDelete);
}

// Seeding that fails part-way: the patients before the failure are whole, the
// failing one is not there at all (no card, no records, no notes file), and
// seeding again writes it and the rest once.
TEST(DemoPatientsSeeding, APatientIsSeededWholeOrNotAtAll)
{
    struct Case
    {
        const char* name;
        const char* failingId;
        bool inNotes; // the notes file fails, else what is written alongside
    };
    const Case cases[] = {
        {"its notes file cannot be written", "12000002", true},
        {"what goes with it fails", "12000004", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A store of its own for each case.
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("Datos"));
        TData_Q11 store;
        store.OpenDatabaseTRV(dir.path());
        AccessLog accessLog(AccessLog::FileNameFor(dir.path(), QStringLiteral("1234")));
        LocalDataFolderFiles okFiles(dir.path());
        ModuleHooks moduleHooks;
        moduleHooks.dataFolderFiles = &okFiles;
        RecordFacade f(store, accessLog, moduleHooks, dir.path());
        const QString failing = QString::fromLatin1(c.failingId);
        struct FailingFiles : LocalDataFolderFiles
        {
            using LocalDataFolderFiles::LocalDataFolderFiles;
            QString refuse;
            void grabaFicheroBytes(const QString& path, const QByteArray& bytes) override
            {
                if (!refuse.isEmpty() && path.contains(refuse))
                    throw AppError(QStringLiteral("disk full"));
                LocalDataFolderFiles::grabaFicheroBytes(path, bytes);
            }
        } failingFiles(dir.path());
        if (c.inNotes)
            failingFiles.refuse = failing + QStringLiteral("_NOTAS");
        const auto alongside = [&](const QString& id) {
            if (!c.inNotes && id == failing)
                throw AppError(QStringLiteral("diet not written"));
        };
        EXPECT_THROW(DemoPatients::Seed(f, &failingFiles, Hoy, alongside), AppError);
        const auto recordsOf = [&](const QString& id) {
            return store.Db()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM Main WHERE Campos LIKE ?"),
                        {QStringLiteral("%|Ref:") + id + QStringLiteral("|%")})
                .toInt();
        };
        EXPECT_FALSE(f.GetReg(QStringLiteral("12000001")).isEmpty());
        EXPECT_GT(recordsOf(QStringLiteral("12000001")), 5);
        EXPECT_TRUE(f.GetReg(failing).isEmpty());
        EXPECT_EQ(recordsOf(failing), 0);
        EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("Datos/") + failing + QStringLiteral("_NOTAS.TXE"))));
        const int before = recordsOf(QStringLiteral("12000001"));

        const QStringList again = DemoPatients::Seed(f, &okFiles, Hoy);
        EXPECT_TRUE(again.contains(failing));
        EXPECT_FALSE(again.contains(QStringLiteral("12000001")));
        EXPECT_GT(recordsOf(failing), 0);
        EXPECT_EQ(recordsOf(QStringLiteral("12000001")), before);
    }
}

TEST_F(DemoPatientsTest, EveryPatientShowsTheSectionsOfItsFile)
{
    DemoPatients::Seed(*facade, files.get(), Hoy);
    ExerciseCatalogue catalogue(*facade);

    struct Case
    {
        const char* id;
        std::set<QString> sections; // visible besides the card and the data table
        int controlValues;
        int exerciseRows;
    };
    const auto set = [](std::initializer_list<const char*> names) {
        std::set<QString> s;
        for (const char* n : names)
            s.insert(QString::fromUtf8(n));
        return s;
    };
    const Case cases[] = {
        {"12000001",
         set({"TiValoresDeControl", "TiControlDePeso", "TiCalorimetría", "TiRiesgo", "TiViScan", "TitCC1", "TiCCS",
              "TiPlanDeObjetivos", "TiAntropometria", "TiPlanDeEjercicios"}),
         5, 2},
        {"12000002",
         set({"TiValoresDeControl", "TiControlDePeso", "TiRiesgo", "TitCC1", "TiPlanDeObjetivos",
              "TiPlanDeEjercicios"}),
         5, 2},
        {"12000003",
         set({"TiValoresDeControl", "TiControlDePeso", "TiCalorimetría", "TiRiesgo", "TiViScan", "TiAntropometria"}),
         5, 0},
        {"12000004", set({"TiControlDePeso", "TitCC1", "TiCCS", "TiAntropometria", "TiPlanDeEjercicios"}), 0, 2},
        {"12000005", set({"TiControlDePeso", "TiPercentiles"}), 0, 0},
    };
    std::set<QString> shownSomewhere;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const PatientPageDecisions d = fill(QString::fromLatin1(c.id), &catalogue);
        for (const QString& header : SectionHeaders()) {
            const bool expected = header == u"TiFichaPaciente" || header == u"TiTablaDeDatos"
                                  || c.sections.count(header) > 0;
            EXPECT_EQ(d.sectionVisible(header), expected) << header.toStdString();
            if (d.sectionVisible(header))
                shownSomewhere.insert(header);
        }
        EXPECT_EQ(int(d.controlValues.size()), c.controlValues);
        EXPECT_EQ(int(d.exerciseRows.size()), c.exerciseRows);
        for (const ExercisePlanRow& row : d.exerciseRows) {
            EXPECT_FALSE(row.Ejercicio.isEmpty()) << "the plan names exercises of the catalogue";
            EXPECT_GT(row.Consumo, 0);
        }
    }
    // Every section of the page but the hidden trends is shown for someone.
    for (const QString& header : SectionHeaders()) {
        if (header != u"TiTendencias") {
            EXPECT_TRUE(shownSomewhere.count(header)) << header.toStdString();
        }
    }
}

TEST_F(DemoPatientsTest, FullestPatientHasHistoryAndChartsAvailable)
{
    DemoPatients::Seed(*facade, files.get(), Hoy);
    const PatientPageDecisions d = fill(QStringLiteral("12000001"));

    // Months of readings, one trend row per visit, the newest three days ago.
    ASSERT_EQ(d.trends.size(), 6u);
    EXPECT_EQ(std::floor(d.trends.front().Fecha), Hoy - 3);
    EXPECT_GT(d.trends.back().Peso, d.trends.front().Peso) << "the patient lost weight";
    EXPECT_GT(d.trends.front().AF50, 4);
    // The analyser line is read by the page's own readers.
    EXPECT_FALSE(state.EsInBody);
    EXPECT_EQ(state.TipoEquipo, 8);
    EXPECT_GT(GetTanitaFieldFromSerial(QStringLiteral("RF"), state.SerialBioimpedancia), 400);
    EXPECT_GT(GetRegFloat(state.RegBioimpedancia, QStringLiteral("trbfp")), 20);
    for (const char* element : {"PtBiva", "PtAF", "PtCalidadMuscular", "PtImc", "PtACT", "PtEstado", "PtMM3",
                                "PtMO", "PtGV", "PtTM", "PtEM", "PtMB", "PtAEC", "PtAIC", "PtLMS", "PtIndSarcopenia",
                                "PtTipologia", "PtMg4SK", "PtSomatotipo", "PtIndCC", "PtIndCM", "PtRsC",
                                "PtTipologiaTGinoide", "PtPdoEvo", "PtDMM", "PtBMG"})
        EXPECT_TRUE(d.available(QString::fromLatin1(element))) << element;
    EXPECT_FALSE(d.available(QStringLiteral("PtTipologiaTAndroide")));
    // The objectives plan aims below the first weight, week by week.
    EXPECT_LT(GetRegFloat(state.RegPlanDeObjetivos, QStringLiteral("PesoDeseado")),
              GetRegFloat(state.RegPlanDeObjetivos, QStringLiteral("PesoInicial")));
    EXPECT_EQ(GetRegFloat(state.RegPlanDeObjetivos, QStringLiteral("SemanasPlan")), 12);
    // The weight check carries its derived values as the editor writes them.
    EXPECT_EQ(GetRegStr(state.RegControlDePeso, QStringLiteral("IMC")), QStringLiteral("24,3"));
    EXPECT_GT(GetRegFloat(state.RegControlDePeso, QStringLiteral("MB")), 1300);
}

TEST_F(DemoPatientsTest, ChildHasPercentilesAndNotesAreReadable)
{
    DemoPatients::Seed(*facade, files.get(), Hoy);
    const PatientPageDecisions d = fill(QStringLiteral("12000005"));
    EXPECT_LT(CalculaEdad(state.Ficha_FechaEnQueNacio, Hoy), 18);
    for (const char* element : {"Ptccpp", "PtCcPa", "PtPPimc", "Ptpppbrazo", "Ptppptri", "Ptpppsub"})
        EXPECT_TRUE(d.available(QString::fromLatin1(element))) << element;
    EXPECT_GT(GetRegFloat(state.RegOrigenPercentiles, QStringLiteral("Peso")), 40);

    // The notes file: scrambled rich text, the newest visit's heading first.
    QByteArray bytes;
    ASSERT_TRUE(files->cargaFicheroBytes(RecordFacade::GetFileNameTXE(QStringLiteral("12000005")), bytes));
    const QString stored = ScrambleStoredText(AnsiToUnicode(bytes), {}, 1);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("{\\rtf1")));
    const QString notes = RichText::RtfToPlain(stored);
    EXPECT_FALSE(AnsiToUnicode(bytes).contains(QStringLiteral("fútbol")));
    const qsizetype newest = notes.indexOf(QStringLiteral(">>> Martes, 15 Diciembre 2026"));
    const qsizetype oldest = notes.indexOf(QStringLiteral("Merienda bollería"));
    EXPECT_GE(newest, 0) << notes.toStdString();
    EXPECT_GT(oldest, newest);
    EXPECT_TRUE(notes.contains(QStringLiteral("fútbol")));
}

} // namespace
