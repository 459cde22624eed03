#include "diet/DietStructure.h"

#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"

#include <algorithm>

namespace DietStructure {

namespace {

int dias(const TDieta_Q11& d) { return d.GetNumDias(); }
int filas(const TDieta_Q11& d) { return d.GetNumPlatos(); }

// The plate fields that travel with a plate when the diet is reshaped.
void copiaContenido(tPlato& destino, const tPlato& origen)
{
    destino.Grupo = origen.Grupo;
    destino.Receta = origen.Receta;
    destino.Gramos = origen.Gramos;
    destino.Bloqueado = origen.Bloqueado;
    destino.Nota = origen.Nota;
    destino.Resaltar = origen.Resaltar;
    destino.DiaLibre = origen.DiaLibre;
    for (size_t k = 0; k < destino.PremisasPlato.size(); ++k)
        destino.PremisasPlato[k].Objetivo = origen.PremisasPlato[k].Objetivo;
    destino.Alerta.clear();
    destino.AlertaTresmo.clear();
}

template <typename F>
void paraSeleccionadas(TDieta_Q11& dieta, F f)
{
    for (auto& dia : dieta.Platos)
        for (tPlato& p : dia)
            if (p.Selected)
                f(p);
}

template <typename F>
bool algunaSeleccionada(const TDieta_Q11& dieta, F f)
{
    for (const auto& dia : dieta.Platos)
        for (const tPlato& p : dia)
            if (p.Selected && f(p))
                return true;
    return false;
}

} // namespace

bool PuedeAnadirDia(const TDieta_Q11& d) { return dias(d) < (filas(d) <= 5 ? 42 : 31); }
bool PuedeAnadirSemana(const TDieta_Q11& d) { return dias(d) < (filas(d) <= 5 ? 36 : 25); }
bool PuedeAnadirComida(const TDieta_Q11& d) { return filas(d) < (dias(d) <= 31 ? 30 : 5); }
bool PuedeEliminarDia(const TDieta_Q11& d) { return dias(d) > 1; }
bool PuedeEliminarSemana(const TDieta_Q11& d) { return dias(d) > 7; }
bool PuedeEliminarComida(const TDieta_Q11& d) { return filas(d) > 1; }

bool DietaEdit(TDieta_Q11& dieta, tArrayCCa& cca, tdeOp op, int N)
{
    const int nDias = dias(dieta);
    const int nFilas = filas(dieta);
    if (nDias == 0 || nFilas == 0)
        return true;
    if ((op == deKillDay && nDias < 2) || (op == deKillFood && nFilas < 2))
        return true;
    const bool porDia = op == deAddDay || op == deKillDay;
    N = std::clamp(N, 0, (porDia ? nDias : nFilas) - 1);

    dieta.CCA = cca;
    TDieta_Q11 copia = dieta;
    const int nuevosDias = nDias + (op == deAddDay ? 1 : op == deKillDay ? -1 : 0);
    const int nuevasFilas = nFilas + (op == deAddFood ? 1 : op == deKillFood ? -1 : 0);

    auto filaOrigen = [&](int i) {
        if (op == deKillFood && i >= N)
            return i + 1;
        if (op == deAddFood && i > N)
            return i - 1;
        return i;
    };
    auto diaOrigen = [&](int j) {
        if (op == deKillDay && j >= N)
            return j + 1;
        if (op == deAddDay && j > N)
            return j - 1;
        return j;
    };

    copia.Comidas.resize(size_t(nuevasFilas));
    for (int i = 0; i < nuevasFilas; ++i)
        copia.Comidas[size_t(i)] = size_t(filaOrigen(i)) < dieta.Comidas.size() ? dieta.Comidas[size_t(filaOrigen(i))]
                                                                                : tComidaQ11{};
    copia.Platos.resize(size_t(nuevosDias));
    for (int j = 0; j < nuevosDias; ++j) {
        auto& dia = copia.Platos[size_t(j)];
        dia.resize(size_t(nuevasFilas));
        const int sj = diaOrigen(j);
        for (int i = 0; i < nuevasFilas; ++i) {
            // Fields that do not travel (selection, painting state) stay
            // as the position held them, empty at new positions.
            if (j >= nDias || i >= nFilas)
                dia[size_t(i)] = tPlato{};
            copiaContenido(dia[size_t(i)], dieta.Platos[size_t(sj)][size_t(filaOrigen(i))]);
        }
        if (sj != j && j < DistributionDayCount && sj < DistributionDayCount)
            for (size_t k = 0; k < copia.CCA.size(); ++k)
                if (copia.CCA[k].EsRepartoDias())
                    copia.CCA[k].RepDia[size_t(j)] = dieta.CCA[k].RepDia[size_t(sj)];
    }
    dieta = std::move(copia);
    cca = dieta.CCA;
    return true;
}

bool DietaEdit(TVM_Q11& vm, tdeOp op, int N)
{
    DietaEdit(vm.Dieta, vm.CCA, op, N);
    vm.ComidasEnUso = MealSlots::ComidasEnUso(vm.Dieta);
    return true;
}

void VaciarDiaNuevo(TDieta_Q11& dieta, int dia)
{
    if (dia < 0 || dia >= dias(dieta))
        return;
    for (tPlato& p : dieta.Platos[size_t(dia)]) {
        if (p.Bloqueado > 0)
            continue;
        p.Receta = 0;
        p.Gramos = 0;
        p.Nota.clear();
        p.Resaltar = 0;
    }
}

int DuplicaDia(TDieta_Q11& dieta, tArrayCCa& cca, int dia)
{
    if (dias(dieta) == 0)
        return -1;
    dia = std::clamp(dia, 0, dias(dieta) - 1);
    DietaEdit(dieta, cca, deAddDay, dia);
    VaciarDiaNuevo(dieta, dia + 1);
    return dia + 1;
}

int DuplicaComida(TDieta_Q11& dieta, tArrayCCa& cca, int comida)
{
    if (filas(dieta) == 0)
        return -1;
    comida = std::clamp(comida, 0, filas(dieta) - 1);
    DietaEdit(dieta, cca, deAddFood, comida);
    for (auto& dia : dieta.Platos) {
        tPlato& p = dia[size_t(comida + 1)];
        p.Bloqueado = 0;
        p.Grupo = 0;
        p.Receta = 0;
        p.Gramos = 0;
        p.Nota.clear();
        p.Resaltar = 0;
    }
    return comida + 1;
}

int EliminarDia(TDieta_Q11& dieta, tArrayCCa& cca, int dia)
{
    if (!PuedeEliminarDia(dieta))
        return 0;
    dia = std::clamp(dia, 0, dias(dieta) - 1);
    DietaEdit(dieta, cca, deKillDay, dia);
    return std::min(dia, dias(dieta) - 1);
}

int EliminarComida(TDieta_Q11& dieta, tArrayCCa& cca, int comida)
{
    if (!PuedeEliminarComida(dieta))
        return 0;
    comida = std::clamp(comida, 0, filas(dieta) - 1);
    DietaEdit(dieta, cca, deKillFood, comida);
    return std::min(comida, filas(dieta) - 1);
}

void DuplicarSemana(TDieta_Q11& dieta, tArrayCCa& cca)
{
    const int D = dias(dieta);
    if (D == 0 || filas(dieta) == 0)
        return;
    for (int k = 1; k <= 7; ++k) {
        const int origen = std::clamp(D - 8 + k, 0, dias(dieta) - 1);
        const std::vector<tPlato> copiado = dieta.Platos[size_t(origen)];
        DietaEdit(dieta, cca, deAddDay, dias(dieta) - 1);
        const int nuevo = dias(dieta) - 1;
        auto& destino = dieta.Platos[size_t(nuevo)];
        // The copied day's plates, as a paste of the day would write them;
        // the free-day mark comes with them.
        for (size_t i = 0; i < destino.size(); ++i) {
            tPlato& p = destino[i];
            const tPlato& o = copiado[i];
            p.Grupo = o.Grupo;
            p.Receta = o.Receta;
            p.Gramos = o.Gramos;
            p.Bloqueado = o.Bloqueado;
            p.Resaltar = o.Resaltar;
            p.DiaLibre = o.DiaLibre;
            p.Alerta.clear();
            for (size_t e = 0; e < p.PremisasPlato.size(); ++e)
                p.PremisasPlato[e].Objetivo = o.PremisasPlato[e].Objetivo;
            p.Nota = o.Nota;
        }
        VaciarDiaNuevo(dieta, nuevo);
    }
}

void EliminarSemana(TDieta_Q11& dieta, tArrayCCa& cca)
{
    if (!PuedeEliminarSemana(dieta))
        return;
    for (int k = 0; k < 7; ++k)
        DietaEdit(dieta, cca, deKillDay, dias(dieta) - 1);
}

void DiaLibre(TDieta_Q11& dieta, int dia)
{
    if (dia < 0 || dia >= dias(dieta) || filas(dieta) == 0)
        return;
    auto& platos = dieta.Platos[size_t(dia)];
    const bool libre = platos[0].DiaLibre;
    for (tPlato& p : platos) {
        p.DiaLibre = !libre;
        if (libre)
            continue;
        p.Grupo = 0;
        p.Receta = 0;
        p.Gramos = 0;
        p.Bloqueado = 0;
        p.Resaltar = 0;
        p.Alerta.clear();
        p.AlertaTresmo.clear();
        p.Nota.clear();
        p.BorrarPremisas();
    }
}

bool HaySeleccion(const TDieta_Q11& dieta)
{
    return algunaSeleccionada(dieta, [](const tPlato&) { return true; });
}

bool HayBloqueadaSeleccionada(const TDieta_Q11& dieta)
{
    return algunaSeleccionada(dieta, [](const tPlato& p) { return p.Bloqueado > 0; });
}

Cambio PlanBloquear(const TDieta_Q11& dieta)
{
    if (algunaSeleccionada(dieta, [](const tPlato& p) { return p.Bloqueado <= 0; }))
        return Cambio::Activar;
    return HayBloqueadaSeleccionada(dieta) ? Cambio::Desactivar : Cambio::Nada;
}

void AplicarBloquear(TDieta_Q11& dieta, bool bloquear)
{
    paraSeleccionadas(dieta, [&](tPlato& p) { p.Bloqueado = bloquear ? 1 : 0; });
}

Cambio PlanResaltar(const TDieta_Q11& dieta)
{
    if (algunaSeleccionada(dieta, [](const tPlato& p) { return (p.Resaltar & 1) == 0; }))
        return Cambio::Activar;
    return algunaSeleccionada(dieta, [](const tPlato& p) { return (p.Resaltar & 1) != 0; }) ? Cambio::Desactivar
                                                                                             : Cambio::Nada;
}

void AplicarResaltar(TDieta_Q11& dieta, bool resaltar)
{
    paraSeleccionadas(dieta, [&](tPlato& p) { p.Resaltar = resaltar ? (p.Resaltar | 1) : (p.Resaltar & ~1); });
}

Borrado PlanBorrar(const TDieta_Q11& dieta)
{
    if (algunaSeleccionada(dieta, [](const tPlato& p) { return p.Bloqueado <= 0 && p.Receta > 0; }))
        return Borrado::Recetas;
    if (algunaSeleccionada(dieta, [](const tPlato& p) { return p.Bloqueado <= 0 && p.Grupo > 0; }))
        return Borrado::Grupos;
    return Borrado::Nada;
}

void VaciarPlato(tPlato& p, bool tambienGrupo)
{
    p.Receta = 0;
    p.Gramos = 0;
    p.Bloqueado = 0;
    p.Resaltar = 0;
    p.DiaLibre = false;
    p.Nota.clear();
    p.Alerta.clear();
    p.AlertaTresmo.clear();
    p.BorrarPremisas();
    if (tambienGrupo)
        p.Grupo = 0;
}

void AplicarBorrar(TDieta_Q11& dieta, Borrado modo)
{
    if (modo == Borrado::Nada)
        return;
    paraSeleccionadas(dieta, [&](tPlato& p) {
        if (p.Bloqueado <= 0)
            VaciarPlato(p, modo == Borrado::Grupos);
    });
}

} // namespace DietStructure
