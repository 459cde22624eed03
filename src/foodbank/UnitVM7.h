#pragma once
// TVM7: the food bank of version 7 of the program, held whole in sixteen
// in-memory tables, with the reader and writer of its bank file (.VMB) and
// the bank-level operations of that version: repair of broken references,
// implied exclusions, the nutrient conditions list, nutrient descriptors, the
// bank's own dictionary and the food-pyramid levels. It is the reader of
// version-7 banks for their conversion into current bank files, and keeps no
// link to the current bank format.
//
// File layout: a 400-byte header of 100 little-endian 32-bit integers, entry
// i (0..15) the byte position of the stream of table i (0: not stored), then
// the table streams in table order, each read and written by the table stream
// codec (TableStreamCodec.h).

#include "foodbank/TableStreamCodec.h"

#include "platform/dataset/DataSet.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace vm7 {

// The module's own nutrient descriptor and condition, distinct from the diet
// engine's records of the same names.
struct tRegNut
{
    int Id = 0;
    QString Campo, Nombre, Formato;
    double Recomendado = 0, FinEscala = 0;
};

struct tCcaReg
{
    tRegNut Nut;
    int Hora = 0;
    bool Libre = false;
    double Max = 0, Min = 0, Real = 0, Error = 0;
    int EnGramos = 0;
};

// The display format and label of a column, from `Nut`.
struct FormatoColumna
{
    QString Formato;
    QString Etiqueta;
};

} // namespace vm7

class TVM7
{
public:
    static constexpr int HeaderEntries = 100;
    static constexpr int HeaderBytes = HeaderEntries * 4;
    static constexpr int NumTablas = 16;

    TVM7();
    TVM7(const TVM7&) = delete;
    TVM7& operator=(const TVM7&) = delete;

    bool Modificado = false;
    QString BancoActual;
    bool SoloLectura = false;
    bool ExcluirSoloIngredientePrincipal = false;
    std::vector<vm7::tCcaReg> CCA;
    std::array<double, 7> Piramide{};

    // The sixteen stored tables, in file order.
    dataset::DataSet Rec, Gru, Sit, RecGru, Fam, Ing, Pal, RecPal, IngFam, RecIng, Nut, SitCon, IngEqu, Equ, Irn, Dic;
    // Second cursors on `Nut`, ordered by `Campo` and by `Orden`.
    dataset::DataSet NutXCampo, NutXOrden;

    // The stored tables' names in file order.
    static const QStringList& NombresDeTablas();
    // The stored table of that name (case ignored), or nullptr.
    dataset::DataSet* Tabla(const QString& nombre);

    // Loads the file. A file that cannot be opened, and a table stream that
    // cannot be read, raise AppError (the latter naming the table); the
    // tables are then not to be used.
    bool CargarBanco(const QString& fichero);
    // Writes every table to the file (BancoActual when empty), whole or not at all.
    bool GrabarBanco(const QString& fichero = {});
    // Repairs broken references; gives the report (empty when nothing changed).
    QString Revisar();
    QString ExclusionesImplicitas(const QString& explicitas);
    void CargaFormatos(dataset::DataSet& tabla);
    // The display format and label CargaFormatos gave a column; empty when none.
    vm7::FormatoColumna FormatoDe(const dataset::DataSet& tabla, const QString& columna) const;
    void CargaNutriente(vm7::tRegNut& n);
    int AgregarNutriente(const QString& nombre);
    QString Tra(const QString& key, const QString& def);

    void CcaClear() { CCA.clear(); }
    void CcaAdd(int nutId, int hora, double min, double max);
    void CcaKill(int i);
    int CcaFind(int nutId) const;
    void CcaRefresh();

    int NextId(dataset::DataSet& tabla);
    void Piramide_Borrar() { Piramide.fill(0); }

    // The adaptation panel of a table stored in an older column layout: its
    // text, at most every 250 ms, and an empty text at the end.
    std::function<void(const QString& texto)> progreso;
    // The codec of the table streams.
    const TableStreamCodec* codec = &BankTableStreamCodec();

private:
    dataset::DataSet& tablaDeIndice(int i);
    void creaVacia(int i);
    void cargaTabla(int i, class QFile& file, qint32 posicion);
    void copiaPorNombre(dataset::DataSet& origen, int i, bool conProgreso);
    void preparaVistasNut();
    bool existeId(dataset::DataSet& tabla, int id);

    QHash<const dataset::DataSet*, QHash<QString, vm7::FormatoColumna>> m_formatos;
};
