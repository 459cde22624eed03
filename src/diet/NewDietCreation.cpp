#include "diet/NewDietCreation.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "diet/DietStructure.h"
#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"
#include "platform/db/Query.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace NewDietCreation {

namespace {

constexpr int NutEnergia = 1;

QString tr(const Translate& tra, const QString& key, const QString& texto)
{
    return tra ? tra(key, texto) : texto;
}

// The range row of a nutrient, added with Min and Max 0 when missing.
tCcaRegQ11& rangoDe(TVM_Q11& vm, int nut)
{
    int i = vm.CcaFind(nut, tcRangoNutriente_Q11);
    if (i < 0)
        i = vm.CcaAdd(nut, CcaMarker::HoraDia, 0, 0);
    return vm.CCA[size_t(i)];
}

// Puts the recipe, locked, in column `col` of every day.
void fijarDesayuno(TVM_Q11& vm, int col, int receta, const QString& mensaje)
{
    TDieta_Q11& d = vm.Dieta;
    if (col >= int(d.Comidas.size()) || d.Comidas[size_t(col)] != cDesayuno_Q11)
        throw AppError(mensaje);
    const int gramos = GramosDeReceta(vm, receta);
    for (auto& dia : d.Platos) {
        if (col >= int(dia.size()))
            continue;
        tPlato& p = dia[size_t(col)];
        p.Receta = receta;
        p.Bloqueado = 1;
        p.Gramos = gramos;
    }
}

} // namespace

double EnergiaMaxGuardada(int kCaloriasMax)
{
    return kCaloriasMax >= EnergiaSinMaximo ? CcaMarker::SinMaximo : double(kCaloriasMax);
}

std::pair<int, int> RangoMacro(double porcentaje)
{
    return {int(RoundHalfEvenInt(porcentaje - 5)), int(RoundHalfEvenInt(porcentaje + 5))};
}

QString UnirExclusiones(const QString& a, const QString& b)
{
    QStringList unicos;
    for (const QString& t : (a + u'.' + b).split(u'.', Qt::SkipEmptyParts))
        if (!unicos.contains(t))
            unicos << t;
    return unicos.isEmpty() ? QStringLiteral(".") : u'.' + unicos.join(u'.') + u'.';
}

void AjustarDias(TDieta_Q11& dieta, int dias)
{
    dias = std::clamp(dias, 1, MaxDias);
    if (dieta.Platos.empty())
        return;
    if (int(dieta.Platos.size()) > dias)
        dieta.Platos.resize(size_t(dias));
    while (int(dieta.Platos.size()) < dias) {
        std::vector<tPlato> nuevo;
        for (const tPlato& o : dieta.Platos.front()) {
            tPlato p;
            p.Grupo = o.Grupo;
            p.Receta = o.Receta;
            p.Gramos = o.Gramos;
            p.Bloqueado = o.Bloqueado;
            p.Nota = o.Nota;
            p.Resaltar = o.Resaltar;
            nuevo.push_back(p);
        }
        dieta.Platos.push_back(std::move(nuevo));
    }
}

int GramosDeReceta(TVM_Q11& vm, int receta)
{
    if (!vm.estaAbierta())
        return 0;
    db::Query q(vm.database(), QStringLiteral("SELECT \"GrMax\", \"GrMin\" FROM \"Rec\" WHERE \"Id\" = ?"), {receta});
    if (!q.next())
        return 0;
    return int((qint64(q.real(0)) + qint64(q.real(1))) / 2);
}

void AplicarComunes(TDieta_Q11& dieta, const QString& condiciones, TDateTime fecha)
{
    dieta.Exclusiones = UnirExclusiones(dieta.Exclusiones, condiciones);
    dieta.FechaInicio = fecha;
}

void AplicarNormal(TVM_Q11& vm, const Inputs& in, const Translate& tra)
{
    // Energy and macronutrient ranges.
    tCcaRegQ11& e = rangoDe(vm, NutEnergia);
    e.Min = in.kCaloriasMin;
    e.Max = EnergiaMaxGuardada(in.kCaloriasMax);
    const double shares[3] = {in.PorPro, in.PorGlu, in.PorLip};
    for (int n = 0; n < 3; ++n) {
        tCcaRegQ11& r = rangoDe(vm, n + 2);
        const auto [lo, hi] = RangoMacro(shares[n]);
        r.Min = lo;
        r.Max = hi;
    }
    vm.CcaRefresh();

    AplicarComunes(vm.Dieta, in.Condiciones, in.Fecha);
    AjustarDias(vm.Dieta, in.NewNumDias);

    int col = 0;
    if (in.IdBebidaDesayuno > 0) {
        fijarDesayuno(vm, col, in.IdBebidaDesayuno,
                      tr(tra, QStringLiteral("189"),
                         QStringLiteral("El formato no dispone de espacio para la \"Bebida Desayuno\"")));
        ++col;
    }
    if (in.IdPlatoDesayuno > 0)
        fijarDesayuno(vm, col, in.IdPlatoDesayuno,
                      tr(tra, QStringLiteral("188"),
                         QStringLiteral("El formato no dispone de espacio para el \"Plato Desayuno\"")));

    // Meal slots switched off, from the last column to the first.
    const MealSlots::Translate traNombre = [&tra](const QString& s) { return tr(tra, s, s); };
    for (int c = int(vm.Dieta.Comidas.size()) - 1; c >= 0; --c) {
        const QString nombre = MealSlots::GetNombreComida(vm.Dieta.ComidasTextos, int(vm.Dieta.Comidas[size_t(c)]), traNombre);
        const bool activa = in.comidaActiva ? in.comidaActiva(nombre) : true;
        if (!activa)
            DietStructure::DietaEdit(vm, DietStructure::deKillFood, c);
    }
    vm.ComidasEnUso = MealSlots::ComidasEnUso(vm.Dieta);

    // Per-meal shares.
    for (int n = 0; n < 4; ++n)
        for (int m = 0; m < MealSlotCount; ++m) {
            const double v = in.Repartos[size_t(n)][size_t(m)];
            if (v <= 0 || !vm.ComidasEnUso[size_t(m)])
                continue;
            int i = vm.CcaFind(n + 1, tcRepartoComidas_Q11);
            if (i < 0)
                i = vm.CcaAdd(n + 1, CcaMarker::HoraRepartoComidas, CcaMarker::RepartoComidas, 0);
            vm.CCA[size_t(i)].RepCom[size_t(m)] = v;
        }
    vm.CcaReorden();
}

void CrearNormal(DietDocument& doc, DietFileContext& ctx, const Inputs& in, const Translate& tra)
{
    if (in.Formato.isEmpty())
        throw AppError(QStringLiteral("E397UDD3A: Format name is empty"));
    const QStringList tipos = DietFile::typeNames(ctx.vm);
    if (!tipos.contains(in.Formato, Qt::CaseInsensitive))
        throw AppError(QStringLiteral("E400UDD3A: Format \"") + in.Formato + QStringLiteral("\" not found."));
    const TDieta_Q11 dietaAntes = ctx.vm.Dieta;
    const tArrayCCa ccaAntes = ctx.vm.CCA;
    const DietDocument docAntes = doc;
    try {
        CargarGuardarDietaABS(doc, ctx, in.Formato, cgCargarFormato);
        AplicarNormal(ctx.vm, in, tra);
    } catch (...) {
        ctx.vm.Dieta = dietaAntes;
        ctx.vm.CCA = ccaAntes;
        ctx.vm.ComidasEnUso = MealSlots::ComidasEnUso(ctx.vm.Dieta);
        doc = docAntes;
        throw;
    }
}

QString RutaDeTry(int idPaciente, const QString& nombre, int i, const QString& palabraDieta)
{
    if (idPaciente > 0)
        return QStringLiteral("Datos\\") + QString::number(idPaciente) + u'_' + palabraDieta
               + (i > 0 ? u' ' + QString::number(i + 1) : QString()) + QStringLiteral(".VM11D");
    return QStringLiteral("DietasCarpeta\\") + nombre
           + (i > 0 ? QStringLiteral(" (") + QString::number(i + 1) + u')' : QString()) + QStringLiteral(".VM11D");
}

std::optional<QString> ElegirRuta(int idPaciente, const QString& strFilename, const QString& palabraDieta,
                                  const std::function<bool(const QString& rutaRelativa)>& existe,
                                  const std::function<std::optional<QString>(const QString& propuesto)>& pedirNombre)
{
    QString respuesta = strFilename;
    for (int i = 0; i < 10000; ++i) {
        QString nombre;
        if (idPaciente <= 0) {
            const std::optional<QString> r = pedirNombre ? pedirNombre(respuesta) : std::optional<QString>(respuesta);
            if (!r)
                return std::nullopt;
            respuesta = *r;
            nombre = CleanFileName(respuesta, QChar(0)).trimmed();
            if (nombre.isEmpty())
                nombre = palabraDieta;
        }
        const QString ruta = RutaDeTry(idPaciente, nombre, i, palabraDieta);
        if (!existe || !existe(ruta))
            return ruta;
    }
    throw AppError(QStringLiteral("E401UDD3A: No free file name"));
}

} // namespace NewDietCreation

namespace NewDietForm {

namespace {

void normaliza(Valores& v)
{
    if (v.kCaloriasMin > v.kCaloriasMax)
        std::swap(v.kCaloriasMin, v.kCaloriasMax);
    v.PorPro = std::clamp(v.PorPro, 5.0, 75.0);
    v.PorGlu = std::clamp(v.PorGlu, 5.0, 95.0 - v.PorPro);
    v.PorLip = 100 - v.PorPro - v.PorGlu;
}

QString miles(int n)
{
    return QLocale().toString(n);
}

} // namespace

bool AjustaFinEscalaIngesta(Valores& v)
{
    v.kCaloriasMax = std::min(v.kCaloriasMax, NewDietCreation::EnergiaSinMaximo);
    const int antes = v.FinEscalaIngesta;
    v.FinEscalaIngesta = v.kCaloriasMax < 1900 ? 2000 : v.kCaloriasMax < 2900 ? 3000 : v.kCaloriasMax >= 3900 ? 5000 : 4000;
    return antes != v.FinEscalaIngesta;
}

void CargaKcalDelPaciente(Valores& v, double kcDieta)
{
    v.kCaloriasMin = int(RoundHalfEvenInt(kcDieta)) - 100;
    if (v.kCaloriasMin < 0)
        v.kCaloriasMin = 1400;
    v.kCaloriasMax = v.kCaloriasMin + 200;
}

void ArrastraMinimo(Valores& v, double dkcal)
{
    v.kCaloriasMin = std::clamp(int(RoundHalfEvenInt(v.kCaloriasMin + dkcal)), 0, v.FinEscalaIngesta);
    if (v.kCaloriasMax < v.kCaloriasMin + 100)
        v.kCaloriasMax = v.kCaloriasMin + 100;
    normaliza(v);
}

void ArrastraMaximo(Valores& v, double dkcal)
{
    v.kCaloriasMax = std::clamp(int(RoundHalfEvenInt(v.kCaloriasMax + dkcal)), 100, v.FinEscalaIngesta);
    if (v.kCaloriasMin > v.kCaloriasMax - 100)
        v.kCaloriasMin = v.kCaloriasMax - 100;
    normaliza(v);
}

void ArrastraProtidos(Valores& v, double dpercent)
{
    v.PorPro += dpercent;
    normaliza(v);
}

void ArrastraGlucidos(Valores& v, double dpercent)
{
    v.PorGlu += dpercent;
    normaliza(v);
}

QString TextoEnergia(const Valores& v, const std::function<QString(const QString&)>& tra)
{
    const auto t = [&](const QString& s) { return tra ? tra(s) : s; };
    if (v.kCaloriasMin == 0)
        return t(QStringLiteral("< %s")).replace(QStringLiteral("%s"), miles(v.kCaloriasMax)) + u' ' + t(QStringLiteral("kcal"));
    if (v.kCaloriasMax >= NewDietCreation::EnergiaSinMaximo)
        return t(QStringLiteral("> %s")).replace(QStringLiteral("%s"), miles(v.kCaloriasMin)) + u' ' + t(QStringLiteral("kcal"));
    QString s = t(QStringLiteral("Entre %s y %s kcal"));
    s.replace(s.indexOf(QStringLiteral("%s")), 2, miles(v.kCaloriasMin));
    s.replace(s.indexOf(QStringLiteral("%s")), 2, miles(v.kCaloriasMax));
    return s;
}

int kCalMedia(const Valores& v)
{
    if (v.kCaloriasMin == 0 && v.kCaloriasMax >= NewDietCreation::EnergiaSinMaximo)
        return 2500;
    if (v.kCaloriasMax >= NewDietCreation::EnergiaSinMaximo)
        return v.kCaloriasMin;
    if (v.kCaloriasMin == 0)
        return v.kCaloriasMax;
    return (v.kCaloriasMin + v.kCaloriasMax) / 2;
}

} // namespace NewDietForm
