#pragma once
// Meal slots of a diet: which of the twelve slots its columns use, the names
// of slots and days as every view shows them, renaming a slot, and the rules
// of the meal editor (its entries, dragging, placing) with the rebuild of the
// diet's columns from the editor's result.

#include "diet/DietModel.h"

#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace MealSlots {

using Translate = std::function<QString(const QString&)>;

// One flag per slot: at least one column of the diet belongs to it.
std::array<bool, MealSlotCount> ComidasEnUso(const TDieta_Q11& dieta);
int NumComidasEnUso(const std::array<bool, MealSlotCount>& enUso);

// Default names of slots 0..5; empty for slots 6..11.
QString defaultName(int slot);

// Field i + 1 of the "|"-separated names, trimmed; when empty, the slot's
// default name; when still empty, the translation of "Libre".
QString GetNombreComida(const QString& ComidasTextos, int i, const Translate& tra);

// The names with the slot's field replaced: "|", CR and LF are removed from the
// new name; a name equal to the current one (letter case ignored) keeps the
// stored field; an empty name restores the default. The result is "|" and,
// for every slot, its trimmed field and "|".
QString renameSlot(const QString& ComidasTextos, int slot, const QString& nuevo, const Translate& tra);

// "Día" (as translated by the bank), a space and i + 1; with a start date,
// ": " and the name of the weekday of start + i.
QString GetNombreDia(int i, TDateTime fechaInicio, const QString& textoDia,
                     const std::function<QString(TDateTime)>& nombreDiaSemana);

// ---- The meal editor

constexpr int InUseMarker = 12;       // NcOrigen of the end marker of "En Uso"
constexpr int AvailableMarker = 13; // and of "Disponibles"
constexpr int EntryWidth = 150;
constexpr int EntryHeight = 25;
constexpr int EntryStep = 30;

struct tElemento
{
    int NcOrigen = 0;   // slot before editing, or a marker
    int NcFinal = 0;    // place in the editor's order, shared by both columns
    QString Nombre;
    double Hora = 0;    // not used: slots carry no times
    QPoint Pa;
    QPoint Pd;          // where the entry is drawn
    bool EnUso = false;
    bool EsFinal = false;
};

// The twelve slots and the two markers: the slots in use in slot order, the
// "En Uso" marker, the other slots, the "Disponibles" marker.
std::vector<tElemento> Llenar(const std::array<bool, MealSlotCount>& enUso, const QString& ComidasTextos,
                              const Translate& tra);

// Places the entries: "En Uso" at x 0, "Disponibles" at x = width - 150, each
// column stacking from y 0 in NcFinal order, 30 pixels apart.
void Recolocar(std::vector<tElemento>& elementos, int anchoMarco);

// The entry whose 150 x 25 box holds the point, from the last to the first;
// -1 when none.
int entryAt(const std::vector<tElemento>& elementos, QPoint p);

// Dragging entry `arrastrado` over entry `destino`: it takes the other's
// column and place and the entries between move by one.
void dragOnto(std::vector<tElemento>& elementos, int arrastrado, int destino);

// At least one slot (markers not counted) stands in "En Uso".
bool hasSlotInUse(const std::vector<tElemento>& elementos);

// The slot entries of "En Uso" in NcFinal order.
std::vector<tElemento> newOrder(const std::vector<tElemento>& elementos);

// The diet with its columns rebuilt in the new order. Entry k of the order
// becomes slot k; its old columns follow in their old order (a slot that had
// none gets one empty column); slots left out lose their columns. Cell
// contents travel with their columns; the per-meal targets of the sports mode
// only when `modoDeportivo`. `newSlot` maps each old slot to its new one,
// -1 when dropped.
struct Rebuild
{
    TDieta_Q11 diet;
    std::array<int, MealSlotCount> newSlot{};
};
Rebuild rebuildColumns(const TDieta_Q11& anterior, const std::vector<tElemento>& orden,
                                   bool modoDeportivo);

// Premise rows follow their meals: per-meal shares move to the new slots and
// range rows bound to a slot (Hora 1..11) take its new number; a row bound to
// a dropped slot, or to a meal that becomes slot 0, is removed. Whole-day
// rows (Hora -1 or 0) stay as they are.
void remapPremises(tArrayCCa& cca, const std::array<int, MealSlotCount>& newSlot);

// The editor's result applied: the diet rebuilt in the order of the "En Uso"
// entries and the premise rows following their meals.
void applyEditor(TDieta_Q11& dieta, tArrayCCa& cca, const std::vector<tElemento>& elementos, bool modoDeportivo);

} // namespace MealSlots
