#pragma once
// Rules of the bank editor's detail panels that need no drawing: the coded
// condition and exclusion lists of a situation, the composition ring's
// geometry, and the checks of the element value editor.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace BankEditor {

// ---- Conditions of a situation (`Sit.Condiciones`) -------------------------
// ".N12~10~20.N7~1,5~3.": each condition "N" + nutrient id + "~" + lower +
// "~" + upper; older texts separate with "¦" or "<124>" instead of "~".

struct CondicionSit
{
    int idNutriente = 0;
    QString desde; // as typed
    QString hasta;
};

// The conditions as the panel lists them: the text's separators all made "|",
// items read three at a time; reading stops at the first empty id.
QList<CondicionSit> LeeCondiciones(const QString& condiciones);
// Item k (1-based) of the "."-separated list: the text between the k-th "."
// and the next one; empty when there is none.
QString ItemDeCondiciones(const QString& condiciones, int k);
// One condition item split: the id (0 when not a number) and the two bounds.
CondicionSit LeeItemDeCondicion(const QString& item);
// The stored form of a condition.
QString TextoDeCondicion(int idNutriente, const QString& desde, const QString& hasta);
// The list with a condition added at its end ("." put in front when missing).
QString AnadeCondicion(const QString& condiciones, const QString& condicion);
// The list with item k replaced.
QString ReemplazaCondicion(const QString& condiciones, int k, const QString& condicion);
// The list without item k, with no empty item left between its neighbours.
QString EliminaCondicion(const QString& condiciones, int k);
// The nutrients whose values are shares of energy: shown as "0 %", unit "%".
bool EsNutrientePorcentual(int idNutriente);

// ---- Exclusions of a situation (`Sit.Exclusiones`) -------------------------
// ".F12.A3.I1044.": the ids of one kind letter, in text order.
QList<int> IdsExcluidos(const QString& exclusiones, QChar letra);

// ---- Composition ring ------------------------------------------------------

struct SegmentoAnillo
{
    QString campo;     // "Protidos", "Glucidos", "Lipidos"
    double share = 0;  // per cent of the three
    double inicio = 0; // turns from 12 o'clock, clockwise
    double fin = 0;
    QColor color;
    bool conEtiqueta = false; // share above 5
    QString etiqueta;         // "20%"
    QPointF centroEtiqueta;   // on the circle of 0.65 R at the middle angle
};

struct GeometriaAnillo
{
    QPointF centro;
    double radio = 0;         // outer radius R
    double radioInterior = 0; // R / 2
    bool gris = false;        // all three 0: one grey ring, nothing else
    QList<SegmentoAnillo> segmentos;
    int tamanoFuente = 8;     // R * 0.25 kept within 8..99
};

// The ring of the grams of protein, carbohydrate and fat in the square
// (left, top) - (right, bottom).
GeometriaAnillo GeometriaDelAnillo(double x1, double y1, double x2, double y2, double protidos, double glucidos,
                                   double lipidos);

// ---- Element value editor checks -------------------------------------------

// A number as the value editor reads it: the regional text, either decimal mark.
std::optional<double> LeeNumeroDeEditor(const QString& text);

enum class CampoEditor { Ninguno, Nutriente, Desde, Hasta, Equivalencia, Gramos, Gramos2, Ingrediente };

struct FalloDeEditor
{
    CampoEditor campo = CampoEditor::Ninguno;
    QString mensaje; // the untranslated text
    bool ok() const { return campo == CampoEditor::Ninguno; }
};

FalloDeEditor CompruebaCondicion(int idNutriente, const QString& desde, const QString& hasta);
FalloDeEditor CompruebaEquivalencia(int idEquivalencia, const QString& gramos);
FalloDeEditor CompruebaLinea(int idIngrediente, const QString& gramos);

// The unit label of a condition: "%" for the energy shares, the nutrient's
// units otherwise, "???" when there is no such nutrient.
QString UnidadDeCondicion(int idNutriente, const std::optional<QString>& unidadesDelNutriente);

} // namespace BankEditor

class QImage;
class QByteArray;

namespace BankEditor {

// The recipe photo's file, relative to the data root: "Datos/FotoReceta<id>.jpg".
QString RutaFotoReceta(int idReceta);
// The bytes stored as a recipe's photo: the picture as JPEG (a JPEG file's
// own bytes when given), scaled proportionally into 600 x 600 pixels when it
// is wider than 600. Empty when the picture cannot be encoded.
QByteArray JpegDeFotoReceta(const QImage& picture, const QByteArray& jpegOriginal = {});

} // namespace BankEditor
