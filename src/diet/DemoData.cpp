#include "diet/DemoData.h"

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

constexpr quint64 SemillaDemo = 2022;
constexpr int PasosMaximos = 4000;
constexpr int TrabajoPorPaso = 200;

} // namespace

int ConstruyeBanco(const QString& ficheroFilas, const QString& rutaBanco)
{
    QFile f(ficheroFilas);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw AppError(QStringLiteral("E9801DEMO: Demo bank rows not found. ") + ficheroFilas);
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);

    const QString parcial = rutaBanco + QStringLiteral(".partial");
    int filas = 0;
    {
        TVM_Q11 vm(QStringLiteral("BancoDemo"), QFileInfo(rutaBanco).absolutePath());
        vm.OpenBDA(parcial, true);
        db::Database::Transaction tx(vm.database());
        int numero = 0;
        while (!in.atEnd()) {
            const QString linea = in.readLine();
            ++numero;
            if (linea.isEmpty() || linea.startsWith(u'#'))
                continue;
            const int tab = linea.indexOf(u'\t');
            if (tab <= 0)
                throw AppError(QStringLiteral("E9802DEMO: Invalid line %1 in ").arg(numero) + ficheroFilas);
            vm.StrReg2DtsRegWithTags(linea.left(tab), linea.mid(tab + 1));
            ++filas;
        }
        tx.commit();
        vm.CloseBDA();
    }
    // The bank appears whole or not at all.
    QFile::remove(rutaBanco);
    if (!QFile::rename(parcial, rutaBanco))
        throw AppError(QStringLiteral("E9803DEMO: Demo bank not written. ") + rutaBanco);
    return filas;
}

void LlenaDietaDemo(TVM_Q11& vm)
{
    vm.Dieta = DietFile::DietaNueva();
    vm.Dieta.Edad = 34;
    vm.Dieta.Peso = 62;
    vm.Dieta.Altura = 165;
    vm.CcaClear();
    vm.CcaAdd(1, CcaMarker::HoraDia, 1800, 2200);
    vm.CcaAdd(2, CcaMarker::HoraDia, 15, 20);
    vm.CcaAdd(3, CcaMarker::HoraDia, 50, 60);
    vm.CcaAdd(4, CcaMarker::HoraDia, 25, 35);
    const int reparto = vm.CcaFindOrCreate(1, tcRepartoComidas_Q11);
    vm.CCA[size_t(reparto)].RepCom = {20, 10, 40, 0, 30};

    NutrientMatrix matriz;
    matriz.load(vm.database());
    const RecipeFacts recetas = RecipeFacts::load(vm);
    Exclusion::ExclusionCache exclusiones;
    exclusiones.HacerExclusiones(vm, Exclusion::ExclusionRequest{});
    const RepetitionSettings reglas{false, true};
    const RepetitionRules repeticiones(recetas, reglas);
    RandomSource random(SemillaDemo);
    EvaluationOptions opciones;
    opciones.HayQueCalcularTotalesDias = true;
    opciones.ComidasEnUso = MealSlots::ComidasEnUso(vm.Dieta);

    DietGenerator generador({vm.Dieta, vm.CCA, matriz, opciones, exclusiones.tablas(), recetas, repeticiones, random},
                            DietGenerator::Run{});
    for (int i = 0; i < PasosMaximos && generador.step(TrabajoPorPaso) && !generador.scoreIsEnough(); ++i) {
    }
    generador.stop();
}

Siembra SiembraRaizDemo(const QString& raiz, const QString& carpetaBanco)
{
    Siembra hecho;
    const QDir dir(raiz);
    for (const char* carpeta : {"Bancos", "Datos", "DietasCarpeta"})
        dir.mkpath(QString::fromLatin1(carpeta));
    const QString banco = dir.filePath(QStringLiteral("Bancos/") + NombreBanco);
    if (!QFileInfo::exists(banco)) {
        ConstruyeBanco(QDir(carpetaBanco).filePath(FicheroFilas), banco);
        hecho.bancoCreado = true;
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
    if (!facade.GetReg(IdPaciente).isEmpty())
        return hecho;

    QString paciente;
    SetRegStr(paciente, QStringLiteral("Tabla"), QStringLiteral("Paciente"));
    SetRegStr(paciente, QStringLiteral("Nombre"), QStringLiteral("Lucía"));
    SetRegStr(paciente, QStringLiteral("Apellidos"), QStringLiteral("Martín Ortega"));
    SetRegDate(paciente, QStringLiteral("FechaNacimiento"), EncodeDate(1992, 3, 14));
    if (!facade.PostReg(IdPaciente, paciente) || !facade.CargarPacienteID(IdPaciente, false))
        throw AppError(QStringLiteral("E9804DEMO: Demo patient not written."));

    TVM_Q11 vm(QStringLiteral("VM_Q11"), raiz);
    DietFileContext ctx(vm, raiz);
    ctx.conectarBanco(banco);
    DietDocument doc;
    doc.NombrePaciente = facade.NombrePaciente;
    LlenaDietaDemo(vm);
    CargarGuardarDietaABS(doc, ctx, FicheroDieta, cgGuardar);
    vm.CloseBDA();
    facade.AgregarRegistroDeAdjunto(FicheroDieta, Today());
    hecho.pacienteCreado = true;
    return hecho;
}

} // namespace DemoData
