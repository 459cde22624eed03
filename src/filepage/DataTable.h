#pragma once
// The data table of measurements (`CdsTablaDeDatos`): one row per measured
// quantity of the analyser field catalogue and per control-value parameter,
// one column per visit date from the newest, and after each visit but the
// oldest a column with the change to the newer visit. Built from the
// patient's records; drawn by the file page's "Tabla de Datos" element with
// a fixed column of names and value columns that scroll sideways.

#include "core/DateTimeTypes.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Canvas;
class TextCursor;
struct PageElement;
struct tCamposTanita;

// One record of the patient as the table reads it (a row of `Registros`).
struct VisitRecord
{
    TDateTime Fecha = 0;
    QString Tabla;
    QString Campos;
};

// A control-value parameter (record of kind 17).
struct ControlParameter
{
    QString id;
    QString Nombre;
    QString Unidad;
    QString Formato;
};

struct DataTableInput
{
    // The patient's records in date order (oldest first).
    std::vector<VisitRecord> registros;
    std::vector<ControlParameter> parametros;
    // The patient's "Valores" records (kind 13) in date order: record texts.
    std::vector<QString> valores;
    QString regFichaPaciente;
    const std::vector<tCamposTanita>* catalogo = nullptr;
    bool ocultarImpedancias = false;   // `BtnChkOcultarImpedanciasYaf`
    bool mostrarDiferencias = true;    // `MostrarDiferenciasEnLaTabla`
    bool idiomaTraducido = false;      // the dictionary's language is not empty
    bool usarMasaMuscularTotal = false;
    bool esInBody = false;
    std::function<QString(const QString&)> tra;
};

struct DataTableRow
{
    QString Grupo;
    QString Campo; // name | item | unit
    QStringList celdas; // one per column
};

struct DataTable
{
    bool open = false;
    // The value columns in field order: dates "ddmmyyyy" and "DIF<n>".
    QStringList columnas;
    std::vector<DataTableRow> filas;
    bool isEmpty() const { return !open || filas.empty(); }
};

// `LlenarTablaDeDatosTRV`: the table of the patient's measurements. Records
// dated outside 1000 to 99000 are left out. Of two records of one day the
// newest gives the value.
DataTable LlenarTablaDeDatos(const DataTableInput& input);

// `CampoTanita2InBodyIndex`: the position of an analyser code's value in an
// InBody result line, 0 for a code without one.
int CampoTanita2InBodyIndex(const QString& code);

// `ColumnaAFecha`: "ddmmyyyy" as a date.
TDateTime ColumnaAFecha(const QString& column);

// What the page gives the table's painter.
struct DataTableEnv
{
    const DataTable* tabla = nullptr;
    int offsetX = 0;                  // `OffsetXTDD`
    TDateTime fechaSeleccionada = 0;  // `FechaRegistroSel`
    QColor colorTexto = QColor(0x75, 0x7A, 0xBF);
    QColor colorLinea = QColor(0x80, 0x80, 0x80);
    QColor colorFondo = Qt::white;
    // `ColorSegunElElCampo`: the colour of a difference for the row's field.
    std::function<QColor(const QColor&, const QString& campo)> colorSegunCampo;
    // Whether the row's item is hidden from reports (INI "TDD").
    std::function<bool(const QString& item)> ocultoEnInformes;
    // Adds a hot zone: rectangle, the row's number (from 1) and the hint.
    std::function<void(const QRect&, int fila, const QString& hint)> agregaZona;
    // Told the fixed column's width as drawn (the table is dragged right of it).
    std::function<void(int ancho)> columnaFija;
};

// The fixed column's narrowest width; the value columns' anchors below stand
// for a column of this width and move right by what a wider one adds.
constexpr int FixedXTDD = 180;
// The fixed column's width in a table `anchoTabla` wide whose longest name is
// `anchoNombre` pixels wide: the name with its 5 pixels before and 20 after,
// FixedXTDD at least, and at most half the table, so that the values keep
// the other half.
int AnchoColumnaFija(double anchoNombre, int anchoTabla);
// The anchor of value column k (k = 2, 3, ... in field order) for the cells.
inline int AnclaDeColumna(int k, int offsetX) { return 210 + 80 * (k - 2) - offsetX; }

// Lays out (pass 1) or draws (pass 0) the table under the cursor.
void PintaTablaDeDatos(TextCursor& c, int pass, const DataTableEnv& env);
