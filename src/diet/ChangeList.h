#pragma once
// The change list of a bank: every row posted or deleted from a moment on,
// with its table tag and ids, for the synchronisation of banks and for the
// bank editor's diagnostics.

#include "core/DateTimeTypes.h"

#include <optional>
#include <vector>

namespace db {
class Database;
}

// One entry of the change list (`CdsCambios`).
struct CambioReg
{
    int TagTabla = 0;
    int Id1 = 0;
    std::optional<int> Id2; // second id of a link row; empty otherwise
    bool Borrado = false;   // a deletion, from `Borrados`
    TDateTime FechaRecUtc = 0;
    bool operator==(const CambioReg&) const = default;
};

// The last moment of the year 9999.
constexpr TDateTime FinDeLosTiempos = 2958465.99999;

// The rows of `Borrados` and of the tagged tables whose change time lies from
// dtFRU on, ordered by tag, Id1 and Id2 (an empty Id2 first). `Dic` is not
// listed, nor `Lineas`, whose text key has no id.
std::vector<CambioReg> Llenar_CdsCambios(db::Database& database, TDateTime dtFRU);
