#pragma once
// Record ids and kinds. An id is NNdddddd: the leading two digits NN are the
// kind, dddddd the number within the kind. The kind's block is NN000001 to
// NN999999; NN000000 is the kind's header record where one exists and is
// never drawn as a new id. Which ids are local-only (never stamped for
// synchronisation) is IsLocalOnlyId of core/RecordText.h.

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <random>

namespace RecordKinds {

constexpr qint64 IdsPerKind = 1000000;

// Kinds.
constexpr int Usuarios = 11;
constexpr int Pacientes = 12;
constexpr int Acciones = 13;
constexpr int Registros = 14;
constexpr int ApuntesContables = 15;
constexpr int SaldosContables = 16;
constexpr int ParametrosAnaliticas = 17;
constexpr int ValoresAnaliticas = 18;
constexpr int Citas = 19;
constexpr int Consultas = 20;
constexpr int PatronCaracteristicas = 21;
constexpr int Caracteristicas = 22;
constexpr int PatronCaracteristicasFitness = 23;
constexpr int CaracteristicasFitness = 24;
constexpr int FRUbyPcID = 25;
constexpr int FicherosEnLineas = 26;
constexpr int EjerciciosDeUsuario = 27;
constexpr int RegistroActividadDeUsuario = 28;

// Fixed single records of kind 14 and the header records.
constexpr qint64 IdExclusionesYCondiciones = 14000003;
constexpr qint64 IdFechaPrimerUso = 14000005;
constexpr qint64 IdPortalWeb = 14000006;
constexpr qint64 IdPCID = 14000007;
constexpr qint64 IdLastSincro = 14000008;
constexpr qint64 IdCabeceraCitas = 19000000;
constexpr qint64 IdCabeceraConsultas = 20000000;

struct Kind {
    int number;
    QString caption;
};

// Every kind with the caption of the data-store summary, in the summary's order.
const QList<Kind>& AllKinds();
QString KindCaption(int kind); // empty for an unknown kind

constexpr int KindOfId(qint64 id) { return int(id / IdsPerKind); }
constexpr qint64 FirstIdOfKind(int kind) { return kind * IdsPerKind + 1; }
constexpr qint64 LastIdOfKind(int kind) { return kind * IdsPerKind + IdsPerKind - 1; }
constexpr bool IsPatientId(qint64 id) { return id >= FirstIdOfKind(Pacientes) && id <= LastIdOfKind(Pacientes); }

// Sub-kinds of patient records (item `Tabla`) with their display captions.
struct TablaCaption {
    QString tabla;
    QString caption;
};
const QList<TablaCaption>& TablaCaptions();
QString CaptionOfTabla(const QString& tabla); // empty when the list has none

// The base of new ids for `IdMillion`: a kind number below 100 times a
// million, otherwise any id of the kind cut to its kind (so 100 to 999,999 give 0).
qint64 NextIdBase(qint64 IdMillion);

constexpr int MaxNextIdDraws = 9998;
constexpr std::uint32_t NextIdSpan = 999998; // numbers 000001 to 999998

// The generator that draws new ids; seeded once per run from the clock.
std::mt19937& IdGenerator();
void SeedIdGenerator(std::uint32_t seed);

// A new id of the kind: candidates are drawn at random within the kind's
// block until `isTaken` says one is free, at most MaxNextIdDraws times; then
// AppError "E978: Not Find Id in \"NextID\"".
qint64 NextID(qint64 IdMillion, const std::function<bool(qint64)>& isTaken, std::mt19937& generator = IdGenerator());

} // namespace RecordKinds
