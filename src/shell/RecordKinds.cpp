/*
 * Holds the fixed tables that give record kinds and `tabla` names their captions, and picks unused
 * record ids. A record's kind is carried by its id: each kind owns a block of `IdsPerKind`
 * numbers, and `NextID` draws at random inside that block until the caller's check reports a free
 * one. The tables are built on first use and then only read, while the random generator is one
 * shared object that every draw changes.
 */
#include "shell/RecordKinds.h"

#include "core/Errors.h"

#include <chrono>

namespace RecordKinds {

const QList<Kind>& AllKinds()
{
    static const QList<Kind> kinds{
        {Usuarios, QStringLiteral("Usuarios")},
        {Pacientes, QStringLiteral("Pacientes")},
        {Acciones, QStringLiteral("Acciones")},
        {Citas, QStringLiteral("Citas")},
        {Registros, QStringLiteral("Registros")},
        {ApuntesContables, QStringLiteral("ApuntesContables")},
        {SaldosContables, QStringLiteral("SaldosContables")},
        {ParametrosAnaliticas, QStringLiteral("ParametrosAnaliticas")},
        {ValoresAnaliticas, QStringLiteral("ValoresAnaliticas")},
        {Consultas, QStringLiteral("Consultas")},
        {PatronCaracteristicas, QStringLiteral("PatronCaracteristicas")},
        {Caracteristicas, QStringLiteral("Caracteristicas")},
        {PatronCaracteristicasFitness, QStringLiteral("PatronCaracteristicasFitness")},
        {CaracteristicasFitness, QStringLiteral("CaracteristicasFitness")},
        {FRUbyPcID, QStringLiteral("FRUbyPcID")},
        {FicherosEnLineas, QStringLiteral("FicherosEnLineas")},
        {EjerciciosDeUsuario, QStringLiteral("EjerciciosDeUsuario")},
        {RegistroActividadDeUsuario, QStringLiteral("RegistroActividadDeUsuario")},
    };
    return kinds;
}

// An unknown kind gives an empty string, not an error.
QString KindCaption(int kind)
{
    for (const Kind& k : AllKinds())
        if (k.number == kind)
            return k.caption;
    return {};
}

// Captions are not unique: `PlanDieta4` and `PlanDeObjetivos` share one, so a caption can't be
// turned back into its `tabla`.
const QList<TablaCaption>& TablaCaptions()
{
    static const QList<TablaCaption> captions{
        {QStringLiteral("Paciente"), QStringLiteral("Ficha Paciente")},
        {QStringLiteral("Riesgo"), QStringLiteral("Riesgo")},
        {QStringLiteral("PesoIdeal"), QStringLiteral("Control de Peso")},
        {QStringLiteral("Perimetros"), QStringLiteral("Perímetros")},
        {QStringLiteral("PlanEjercicios"), QStringLiteral("Plan de Ejercicios")},
        {QStringLiteral("Pliegues"), QStringLiteral("Pliegues")},
        {QStringLiteral("BioImpedancia"), QStringLiteral("Composición Corporal")},
        {QStringLiteral("Valores"), QStringLiteral("Valores de Control")},
        {QStringLiteral("Fichero"), QStringLiteral("Fichero Adjunto")},
        {QStringLiteral("Percentiles"), QStringLiteral("Percentiles Pediátricos")},
        {QStringLiteral("PlanDieta4"), QStringLiteral("Plan de Objetivos")},
        {QStringLiteral("PlanDeObjetivos"), QStringLiteral("Plan de Objetivos")},
        {QStringLiteral("Antropometria"), QStringLiteral("Antropometría")},
        {QStringLiteral("Dynamic"), QStringLiteral("Velmora Dynamic")},
        {QStringLiteral("Dietas"), QStringLiteral("Dieta (Orvane 6)")},
        {QStringLiteral("PlanDieta"), QStringLiteral("Plan de Dieta")},
        {QStringLiteral("PlanDieta2"), QStringLiteral("Plan de Dieta (7.0)")},
        {QStringLiteral("Calorimetria"), QStringLiteral("Calorimetría")},
        {QStringLiteral("Calorimetría"), QStringLiteral("Calorimetría")},
    };
    return captions;
}

QString CaptionOfTabla(const QString& tabla)
{
    // Ignores case but not accents, which is why `Calorimetria` and `Calorimetría` each have a
    // row. The whole name must match: "plandieta" finds `PlanDieta`, never `PlanDieta2`.
    for (const TablaCaption& t : TablaCaptions())
        if (t.tabla.compare(tabla, Qt::CaseInsensitive) == 0)
            return t.caption;
    return {};
}

qint64 NextIdBase(qint64 IdMillion)
{
    // Below 100 the argument is a kind number: 28 gives 28 * IdsPerKind. Anything larger is taken
    // as an id, and the integer division drops its offset within the block.
    if (IdMillion < 100)
        return IdMillion * IdsPerKind;
    return IdMillion / IdsPerKind * IdsPerKind;
}

// Seeded from the clock at the first call. Drawing changes the generator without a lock, so
// threads sharing it must take turns.
std::mt19937& IdGenerator()
{
    static std::mt19937 generator(
        std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
    return generator;
}

void SeedIdGenerator(std::uint32_t seed)
{
    IdGenerator().seed(seed);
}

// Nothing is reserved here: the caller must keep other writers out from the `isTaken` check until
// the record is stored, or two records could get the same id.
qint64 NextID(qint64 IdMillion, const std::function<bool(qint64)>& isTaken, std::mt19937& generator)
{
    const qint64 base = NextIdBase(IdMillion);
    std::uniform_int_distribution<std::uint32_t> draw(0, NextIdSpan - 1);
    for (int i = 0; i < MaxNextIdDraws; ++i) {
        // The draw starts at 0, so adding 1 keeps the base itself from being handed out.
        const qint64 candidate = base + draw(generator) + 1;
        if (!isTaken(candidate))
            return candidate;
    }
    // Reached after `MaxNextIdDraws` taken candidates, which can happen in a crowded block that
    // still has free ids.
    throw AppError(QStringLiteral("E978: Not Find Id in \"NextID\""));
}

} // namespace RecordKinds
