#pragma once
// The diet document: days by meal columns of plates, the meal layout, the
// premise rows that judge it and the patient facts the evaluation needs.
// Plain value types: copying a diet copies every row and cell, nothing is
// shared between the copies.

#include "core/DateTimeTypes.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Meal slots. Only the first twelve are used by a diet.
enum tComidaQ11 : std::uint8_t {
    cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cMediaTarde_Q11, cCena_Q11, cNoche_Q11,
    c7_Q11, c8_Q11, c9_Q11, c10_Q11, c11_Q11, c12_Q11, c13_Q11, c14_Q11, c15_Q11, c16_Q11, c17_Q11
};
constexpr int MealSlotCount = 12;
constexpr int DistributionDayCount = 42;

using TArrayComidas_Q11 = std::vector<tComidaQ11>;

// The bank a diet was made with, so that a diet can tell whether the bank now
// open is the same one.
struct TDataBank
{
    QString Fichero;
    std::int32_t FileAge = 0;

    bool operator==(const TDataBank&) const = default;
};

// Per-meal macro target of the sports mode: energy, protein, carbohydrate, fat.
struct tPremisaPlato
{
    float Objetivo = 0;
    float Obtenido = 0;
    float Desvio = 0;

    bool operator==(const tPremisaPlato&) const = default;
};

// One cell of the grid.
struct tPlato
{
    std::int32_t Grupo = 0;
    std::int32_t Receta = 0;
    std::int32_t Gramos = 0;
    std::int32_t Bloqueado = 0;
    std::int32_t Resaltar = 0;
    QString Nota;
    QRect Rect;
    bool YaEstaPintada = false;
    bool Selected = false;
    bool DiaLibre = false;
    std::int32_t RN_Rec = 0;
    QString Alerta;
    QString AlertaTresmo;
    std::array<tPremisaPlato, 4> PremisasPlato{};

    void BorrarPremisas();
    bool operator==(const tPlato&) const = default;
};

using tArrayPlatos = std::vector<std::vector<tPlato>>;

// Nutrient descriptor, loaded from the bank's nutrient catalogue.
struct tRegNut
{
    std::int32_t Id = 0;
    QString Campo;
    QString Nombre;
    QString Formato;
    double Recomendado = 0;
    double FinEscala = 0;
    std::int32_t RecNoInRec = -1;

    bool operator==(const tRegNut&) const = default;
};

enum tTipoCcaQ11 { tcRangoNutriente_Q11, tcRepartoComidas_Q11, tcRepartoDias_Q11 };

// Kind markers kept in tCcaRegQ11::Min.
namespace CcaMarker {
constexpr double RangoLimite = 1000000000.0;      // range rows lie below this
constexpr double RepartoComidasPrimero = 1000000001.0;
constexpr double RepartoComidas = 1000000005.0;   // given to new per-meal rows
constexpr double RepartoDias = 1000000006.0;
constexpr double SinMaximo = 999999.0;            // "no upper bound" written by the editors
constexpr std::int32_t HoraDia = -1;
constexpr std::int32_t HoraRepartoComidas = 5;
constexpr std::int32_t HoraRepartoDias = 6;
}

// One premise row: a nutrient range, or a distribution over meals or days.
struct tCcaRegQ11
{
    tRegNut Nut;
    std::int32_t Hora = CcaMarker::HoraDia;
    double Max = 0;
    double Min = 0;
    double Real = 0;
    double Error = 0;
    double EnGramos = 0;
    std::array<double, MealSlotCount> RepCom{};
    std::array<double, DistributionDayCount> RepDia{};

    void SetTipo(tTipoCcaQ11 TipoCca);
    bool EsRangoNutriente() const;
    bool EsRepartoComidas() const;
    bool EsRepartoDias() const;
    bool operator==(const tCcaRegQ11&) const = default;
};

using tArrayCCa = std::vector<tCcaRegQ11>;

// Totals of one nutrient: one value per meal slot and their sum.
struct tTotReg
{
    std::array<double, MealSlotCount> Horas{};
    double Dia = 0;
};

// One ingredient of the food pyramid.
struct tPirDes
{
    std::int32_t RecNoIng = 0;
    QString Nombre;
    std::int32_t Nivel = 0;
    double Gramos = 0;
};

// Recalculation modes of the totals.
enum tafAction { tafBorra, tafTodo, tafBase, tafCell };

// The diet.
struct TDieta_Q11
{
    TDataBank DataBank;
    QString Exclusiones;
    tArrayCCa CCA;
    TDateTime FechaInicio = 0;
    TDateTime FechaDeCierre = 0;
    std::int32_t Edad = 0;
    bool Hombre = false;
    bool Gestacion = false;
    bool Lactancia = false;
    TArrayComidas_Q11 Comidas;
    QString ComidasTextos;
    tArrayPlatos Platos;
    QString Familia;
    std::int32_t Altura = 0;
    std::int32_t Peso = 0;

    int GetNumDias() const;
    // Columns of the grid: the length of the first day; 0 for a diet without days.
    int GetNumPlatos() const;
    // Days whose first cell does not carry the free-day mark.
    int DiasEnUso() const;
    bool operator==(const TDieta_Q11&) const = default;
};
