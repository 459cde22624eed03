#include "diet/PremiseRows.h"

#include "diet/NutrientMatrix.h"
#include "diet/PremiseEvaluation.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <utility>

namespace {

constexpr double FinEscalaEnergia = 5000;
constexpr double FinEscalaPorcentaje = 100;
constexpr double FinEscalaPorDefecto = 1000;
constexpr int NutrienteGraficoPastelExtra = 269;

bool catalogoAbierto(db::Database& database)
{
    return database.isOpen() && database.tableExists(QStringLiteral("Nut"));
}

bool esDeTipo(const tCcaRegQ11& row, tTipoCcaQ11 tipo)
{
    switch (tipo) {
    case tcRangoNutriente_Q11: return row.EsRangoNutriente();
    case tcRepartoComidas_Q11: return row.EsRepartoComidas();
    case tcRepartoDias_Q11: return row.EsRepartoDias();
    }
    return false;
}

} // namespace

void CargaNutriente(db::Database& database, tRegNut& n)
{
    if (!catalogoAbierto(database))
        return;
    db::Query q(database,
                QStringLiteral("SELECT \"Nombre\", \"Campo\", \"Formato\", \"Recomendado\", \"FinEscala\" FROM \"Nut\" "
                               "WHERE \"Id\" = ?"),
                {n.Id});
    if (q.next()) {
        n.Nombre = q.text(0);
        n.Campo = q.text(1);
        n.Formato = q.text(2);
        n.Recomendado = q.real(3);
        if (n.Id == NutrienteId::Energia)
            n.FinEscala = FinEscalaEnergia;
        else if (EsNutrientePorcentual(n.Id))
            n.FinEscala = FinEscalaPorcentaje;
        else
            n.FinEscala = q.real(4) > 0 ? q.real(4) : FinEscalaPorDefecto;
    } else {
        n.Nombre.clear();
        n.Campo.clear();
        n.Formato.clear();
        n.Recomendado = 0;
        n.FinEscala = 0;
    }
    n.RecNoInRec = -1;
}

void CcaRefresh(db::Database& database, tArrayCCa& cca)
{
    for (tCcaRegQ11& row : cca)
        CargaNutriente(database, row.Nut);
}

int CcaAdd(db::Database& database, tArrayCCa& cca, int n, int h, double min, double max)
{
    size_t i = 0;
    while (i < cca.size() && !(cca[i].Nut.Id == n && cca[i].Hora == h))
        ++i;
    if (i == cca.size())
        cca.emplace_back();
    tCcaRegQ11& row = cca[i];
    row.Hora = h;
    row.Min = min;
    row.Max = max;
    row.Nut.Id = n;
    row.RepCom.fill(0);
    row.RepDia.fill(0);
    CargaNutriente(database, row.Nut);
    return int(i);
}

void CcaKill(tArrayCCa& cca, int i)
{
    if (i >= 0 && i < int(cca.size()))
        cca.erase(cca.begin() + i);
}

int CcaFind(const tArrayCCa& cca, int IdNut, tTipoCcaQ11 TipoCca)
{
    for (size_t i = 0; i < cca.size(); ++i)
        if (cca[i].Nut.Id == IdNut && esDeTipo(cca[i], TipoCca))
            return int(i);
    return -1;
}

int CcaFindOrCreate(db::Database& database, tArrayCCa& cca, int IdNut, tTipoCcaQ11 TipoCca)
{
    const int found = CcaFind(cca, IdNut, TipoCca);
    if (found >= 0)
        return found;
    int i = -1;
    switch (TipoCca) {
    case tcRangoNutriente_Q11:
        i = CcaAdd(database, cca, IdNut, CcaMarker::HoraDia, 0, CcaMarker::SinMaximo);
        break;
    case tcRepartoComidas_Q11:
        i = CcaAdd(database, cca, IdNut, CcaMarker::HoraRepartoComidas, CcaMarker::RepartoComidas, 0);
        break;
    case tcRepartoDias_Q11:
        i = CcaAdd(database, cca, IdNut, CcaMarker::HoraRepartoDias, CcaMarker::RepartoDias, 0);
        break;
    }
    cca[size_t(i)].SetTipo(TipoCca);
    return i;
}

void CcaReorden(db::Database& database, tArrayCCa& cca)
{
    if (!catalogoAbierto(database))
        return;
    QList<int> ids;
    {
        db::Query q(database, QStringLiteral("SELECT \"Id\" FROM \"Nut\" ORDER BY \"Id\""));
        while (q.next())
            ids << int(q.integer(0));
    }
    size_t next = 0;
    for (int id : std::as_const(ids)) {
        for (tTipoCcaQ11 tipo : {tcRangoNutriente_Q11, tcRepartoComidas_Q11, tcRepartoDias_Q11}) {
            for (size_t i = next; i < cca.size(); ++i) {
                if (cca[i].Nut.Id == id && esDeTipo(cca[i], tipo)) {
                    std::swap(cca[next], cca[i]);
                    ++next;
                    break;
                }
            }
        }
    }
}

void AnadirPremisasParaGraficoPastel_TRV(db::Database& database, tArrayCCa& cca, bool proteinasAVS)
{
    QList<int> ids{NutrienteId::Proteinas,          NutrienteId::Glucidos,           NutrienteId::Lipidos,
                   NutrienteId::FraccionGrasa9, NutrienteId::FraccionGrasa8, NutrienteId::FraccionGrasa7,
                   NutrienteGraficoPastelExtra};
    if (proteinasAVS)
        ids << 85 << 86 << 87;
    for (int id : std::as_const(ids))
        if (CcaFind(cca, id, tcRangoNutriente_Q11) < 0)
            CcaAdd(database, cca, id, CcaMarker::HoraDia, 0, CcaMarker::SinMaximo);
}

bool Rec_FindKey(const NutrientMatrix& matrix, tPlato& p)
{
    const int row = matrix.rowOf(p);
    if (row < 0)
        return false;
    p.RN_Rec = row + 1;
    return true;
}

void refreshRecipeRows(TDieta_Q11& dieta, const NutrientMatrix& matrix)
{
    for (auto& day : dieta.Platos)
        for (tPlato& p : day)
            if (!Rec_FindKey(matrix, p))
                p.RN_Rec = 0;
}
