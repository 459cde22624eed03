#include "diet/DietModel.h"

#include "core/Errors.h"

void tPlato::BorrarPremisas()
{
    PremisasPlato.fill(tPremisaPlato{});
}

void tCcaRegQ11::SetTipo(tTipoCcaQ11 TipoCca)
{
    switch (TipoCca) {
    case tcRangoNutriente_Q11:
        if (Min >= CcaMarker::RangoLimite)
            Min = 0;
        Hora = CcaMarker::HoraDia;
        return;
    case tcRepartoComidas_Q11:
        Min = CcaMarker::RepartoComidas;
        Hora = CcaMarker::HoraRepartoComidas;
        return;
    case tcRepartoDias_Q11:
        Min = CcaMarker::RepartoDias;
        Hora = CcaMarker::HoraRepartoDias;
        return;
    }
    throw AppError(QStringLiteral("TipoCCa desconocido vm2777"));
}

bool tCcaRegQ11::EsRangoNutriente() const
{
    return Min < CcaMarker::RangoLimite;
}

bool tCcaRegQ11::EsRepartoComidas() const
{
    return Min >= CcaMarker::RepartoComidasPrimero && Min <= CcaMarker::RepartoComidas;
}

bool tCcaRegQ11::EsRepartoDias() const
{
    return Min == CcaMarker::RepartoDias;
}

int TDieta_Q11::GetNumDias() const
{
    return static_cast<int>(Platos.size());
}

int TDieta_Q11::GetNumPlatos() const
{
    return Platos.empty() ? 0 : static_cast<int>(Platos.front().size());
}

int TDieta_Q11::DiasEnUso() const
{
    int used = 0;
    for (const auto& day : Platos)
        if (day.empty() || !day.front().DiaLibre)
            ++used;
    return used;
}
