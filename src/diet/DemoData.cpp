/*
 * Builds the demo root in stages: the bank from its rows file, the diet types and the fitness bank
 * derived from it, then the patients and the demo diet. The bank has to come first because the
 * diet is generated from its recipes and nutrients. Patient records go through one record facade,
 * and the demo diet is written inside its patient's transaction, either from the caller's seeder
 * or from a fallback at the end. What already exists is kept, so seeding can be repeated.
 */
#include "diet/DemoData.h"
#include "diet/DemoDietTypes.h"
#include "diet/DietFileActions.h"

#include "diet/DietFile.h"
#include "diet/DietGenerator.h"
#include "diet/ExclusionRules.h"
#include "diet/MealSlots.h"
#include "diet/NutrientMatrix.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Identifiers.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/AccessLog.h"
#include "shell/LocalDataFolderFiles.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace DemoData {

namespace {

constexpr quint64 DemoSeed = 2022;
// Together with WorkPerStep this caps a generation at 4000 x 200 = 800,000 units of work.
constexpr int MaxSteps = 4000;
constexpr int WorkPerStep = 200;

} // namespace

int buildBank(const QString& ficheroFilas, const QString& rutaBanco)
{
    QFile f(ficheroFilas);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw AppError(QStringLiteral("E9801DEMO: Demo bank rows not found. ") + ficheroFilas);
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);

    // Work goes on in a neighbouring file, so an error in the rows leaves a bank already at the
    // target path as it was.
    const QString parcial = rutaBanco + QStringLiteral(".partial");
    int filas = 0;
    {
        // The enclosing block destroys the transaction and the module before the rename, so that
        // they no longer hold the file.
        TVM_Q11 vm(QStringLiteral("BancoDemo"), QFileInfo(rutaBanco).absolutePath());
        vm.OpenBDA(parcial, true);
        db::Database::Transaction tx(vm.database());
        int numberText = 0;
        while (!in.atEnd()) {
            const QString linea = in.readLine();
            ++numberText;
            if (linea.isEmpty() || linea.startsWith(u'#'))
                continue;
            // Only the first tab separates: "4:100:37", a tab and the text split at position 8,
            // and later tabs stay in the text. Position 0 (no tag) and -1 (no tab) are both
            // refused. The number in the message counts notes and empty lines too, so it matches
            // the line in the rows file.
            const int tab = linea.indexOf(u'\t');
            if (tab <= 0)
                throw AppError(QStringLiteral("E9802DEMO: Invalid line %1 in ").arg(numberText) + ficheroFilas);
            vm.StrReg2DtsRegWithTags(linea.left(tab), linea.mid(tab + 1));
            ++filas;
        }
        tx.commit();
        vm.CloseBDA();
    }
    // The bank appears whole or not at all.
    QFile::remove(rutaBanco);
    // QFile::rename does not overwrite, hence the removal of the old bank just before.
    if (!QFile::rename(parcial, rutaBanco))
        throw AppError(QStringLiteral("E9803DEMO: Demo bank not written. ") + rutaBanco);
    return filas;
}

void fillDemoDiet(TVM_Q11& vm)
{
    vm.Dieta = DietFile::newDiet();
    vm.Dieta.Hombre = false; // the demo patient is a woman
    vm.Dieta.Edad = 34;
    vm.Dieta.Peso = 62;
    vm.Dieta.Altura = 165;
    // Limits already in the module are dropped first, so that only the ones below steer the
    // generator. The share ranges leave room for a full split: their lower ends add up to 15 + 50
    // + 25 = 90 and their upper ends to 20 + 60 + 35 = 115, with 100 in between.
    vm.CcaClear();
    vm.CcaAdd(1, CcaMarker::HoraDia, 1800, 2200);
    vm.CcaAdd(2, CcaMarker::HoraDia, 15, 20);
    vm.CcaAdd(3, CcaMarker::HoraDia, 50, 60);
    vm.CcaAdd(4, CcaMarker::HoraDia, 25, 35);
    const int reparto = vm.CcaFindOrCreate(1, tcRepartoComidas_Q11);
    // `reparto` is an index into vm.CCA. The five shares go by meal position and add up to 100;
    // the fourth position gets nothing.
    vm.CCA[size_t(reparto)].RepCom = {20, 10, 40, 0, 30};

    // The nutrient matrix, the recipe facts and the exclusions are all loaded through `vm`, so its
    // bank must be open before this point.
    NutrientMatrix matriz;
    matriz.load(vm.database());
    const RecipeFacts recetas = RecipeFacts::load(vm);
    Exclusion::ExclusionCache exclusiones;
    exclusiones.HacerExclusiones(vm, Exclusion::ExclusionRequest{});
    const RepetitionSettings reglas{false, true};
    const RepetitionRules repeticiones(recetas, reglas);
    RandomSource random(DemoSeed);
    EvaluationOptions opciones;
    opciones.HayQueCalcularTotalesDias = true;
    // Worked out from the diet's own meals, so the diet must be set up before this.
    opciones.ComidasEnUso = MealSlots::ComidasEnUso(vm.Dieta);

    DietGenerator generador({vm.Dieta, vm.CCA, matriz, opciones, exclusiones.tablas(), recetas, repeticiones, random},
                            DietGenerator::Run{});
    // Stops at the first of three events: a step reports that there is nothing more to do, the
    // score is good enough, or the step limit is reached. The limit counts steps, not time.
    for (int i = 0; i < MaxSteps && generador.step(WorkPerStep) && !generador.scoreIsEnough(); ++i) {
    }
    generador.stop();
}

void writePracticeDetails(const QString& iniFile)
{
    ini::IniFile ini(iniFile);
    const auto put = [&ini](const QString& section, const QString& key, const QString& value) {
        if (!ini.ValueExists(section, key))
            ini.WriteString(section, key, value);
    };
    const QString centro = QStringLiteral("Centro de Nutrición Clínica Alameda");
    const QString doctor = QStringLiteral("Dra. Elena Ruiz Campos, dietista-nutricionista");
    const QStringList direccion = {QStringLiteral("Calle de la Alameda, 14, 2.º B"), QStringLiteral("28014 Madrid"),
                                   QStringLiteral("Tel. 910 000 000"),
                                   QStringLiteral("consulta@nutricion-alameda.example"),
                                   QStringLiteral("Lunes a viernes, de 9:00 a 19:00")};
    const QString instalacion = QStringLiteral("Instalacion");
    put(instalacion, QStringLiteral("Centro"), centro);
    put(instalacion, QStringLiteral("Doctor"), doctor);
    // The diet report's cover: lines 1 to 5 under the centre and the practitioner.
    const QString portada = QStringLiteral("Portada");
    // The five address lines take keys 1 to 5. A sixth would take TxtLinea6, and the centre's name
    // below would then be skipped, because `put` keeps a key that exists.
    for (int i = 0; i < direccion.size(); ++i)
        put(portada, QStringLiteral("TxtLinea%1").arg(i + 1), direccion[i]);
    put(portada, QStringLiteral("TxtLinea6"), centro);
    put(portada, QStringLiteral("TxtLinea7"), doctor);
    // The patient report: its header lines and the cover's text.
    const QString informe = QStringLiteral("DlgPersonalizarInformes");
    put(informe, QStringLiteral("TxtLinea1"), centro);
    put(informe, QStringLiteral("TxtLinea2"), doctor);
    // The address becomes a single settings value, with "<cr>" marking the line breaks.
    put(informe, QStringLiteral("TxtTextoPortada"), direccion.join(QStringLiteral("<cr>")));
}

SeedResult seedDemoRoot(const QString& raiz, const QString& carpetaBanco, const PatientSeeder& pacientes)
{
    SeedResult hecho;
    const QDir dir(raiz);
    for (const char* carpeta : {"Bancos", "Datos", "DietasCarpeta"})
        dir.mkpath(QString::fromLatin1(carpeta));
    const QString banco = dir.filePath(QStringLiteral("Bancos/") + BankName);
    // The bank file alone decides on all three steps; when it exists, none of them runs. The
    // fitness bank is a copy of this one and so is made after it.
    if (!QFileInfo::exists(banco)) {
        buildBank(QDir(carpetaBanco).filePath(RowsFile), banco);
        addDietTypes(banco);
        buildFitnessBank(banco, dir.filePath(QStringLiteral("Bancos/VelmoraFitness2022.VM11B")));
        hecho.bankCreated = true;
    }

    TData_Q11 data;
    data.OpenDatabaseTRV(raiz);
    // The seeding is no user's session: its log stays out of the root.
    QTemporaryDir carpetaLog;
    AccessLog log(AccessLog::FileNameFor(carpetaLog.path(), QStringLiteral("Demo")));
    LocalDataFolderFiles ficheros(raiz);
    ModuleHooks hooks;
    hooks.dataFolderFiles = &ficheros;
    RecordFacade facade(data, log, hooks, raiz);
    // A demo patient the user deleted stays deleted, and so does its diet.
    const bool faltaPaciente = facade.GetReg(PatientId).isEmpty() && !facade.WasDeleted(PatientId);
    // The diet, written in the transaction of its patient: a failure takes
    // the patient's records and the diet file away together.
    const auto escribeDieta = [&] {
        const QString fichero = QDir(raiz).filePath(QString(DietPath).replace(u'\\', u'/'));
        try {
            // Loading the patient makes it the facade's current one, which the name below relies
            // on. It must therefore have been written earlier in the same transaction.
            if (!facade.CargarPacienteID(PatientId, false))
                throw AppError(QStringLiteral("E9804DEMO: Demo patient not written."));
            TVM_Q11 vm(QStringLiteral("VM_Q11"), raiz);
            DietFileContext ctx(vm, raiz);
            // The bank is connected before the diet is filled, since the generator takes its
            // recipes from it.
            ctx.connectBank(banco);
            DietDocument doc;
            doc.NombrePaciente = facade.NombrePaciente;
            fillDemoDiet(vm);
            CargarGuardarDietaABS(doc, ctx, DietPath, cgGuardar);
            vm.CloseBDA();
            // The attachment is recorded only after the file has been saved, and the check below
            // makes a missing record fail the whole transaction.
            facade.AgregarRegistroDeAdjunto(DietPath, Today());
            if (DietFileActions::fileRecordsOf(facade, DietPath).isEmpty())
                throw AppError(QStringLiteral("E9805DEMO: Demo diet not registered."));
        } catch (...) {
            // A database transaction cannot undo a file, so it is removed by hand. Unwinding has
            // already destroyed `vm` and `ctx` here, and rethrowing lets the surrounding
            // transaction fail as well.
            QFile::remove(fichero);
            throw;
        }
        // Set only when every step above succeeded; the test after the seeder relies on it.
        hecho.patientCreated = true;
    };
    if (pacientes)
        pacientes(facade, ficheros, [&](const QString& id) {
            // The seeder may report many ids; the diet is written just for the demo patient, and
            // only if it was missing at the start.
            if (faltaPaciente && id == PatientId)
                escribeDieta();
        });
    // Going on means that the patient was missing and the seeder, if there was one, did not report
    // its id.
    if (!faltaPaciente || hecho.patientCreated)
        return hecho;

    facade.InOneTransaction([&] {
        // Looked up again because the seeder may have written the card without reporting it; in
        // that case only the diet is added.
        if (facade.GetReg(PatientId).isEmpty()) {
            QString paciente;
            SetRegStr(paciente, QStringLiteral("Tabla"), QStringLiteral("Paciente"));
            SetRegStr(paciente, QStringLiteral("Nombre"), QStringLiteral("Lucía"));
            SetRegStr(paciente, QStringLiteral("Apellidos"), QStringLiteral("Martín Ortega"));
            SetRegDate(paciente, QStringLiteral("FechaNacimiento"), EncodeDate(1992, 3, 14));
            if (!facade.PostReg(PatientId, paciente))
                throw AppError(QStringLiteral("E9804DEMO: Demo patient not written."));
        }
        escribeDieta();
    });
    return hecho;
}

} // namespace DemoData
