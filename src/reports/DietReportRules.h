#pragma once
// The rules of a diet report run that need no window: the report's title and
// file name, the web-diet metadata, the dishes repeated on every day, the
// rows of the monthly grid, the day and meal headings, which meals show, the
// shopping-list line, which optional bands of the day pages take room, the
// keys of the web-diet entries and the logo's place beside a page title.

#include "diet/DietModel.h"
#include "reports/DietReportOptions.h"

#include <QDateTime>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace dietreport {

using Translate = std::function<QString(const QString&)>;
// A bank text looked up by its key, with the text to use when the bank holds
// none under that key.
using TranslateKey = std::function<QString(const QString& key, const QString& def)>;

// The program as a PDF names its creator and producer: the main window's
// caption up to the session part (server copy, user, consulting room), so that
// no user name travels in a file handed to a patient.
QString ProgramaDelPdf(const QString& mainWindowCaption);
// The PDF's author: the practice, else the practitioner.
QString AutorDelPdf(const QString& centro, const QString& doctor);

// The technical sheet's text split before the heading it ends with (its
// last paragraph, when that ends with ":" once its tags are left out), which
// prints over the columns it heads; the heading is empty when the text ends
// otherwise.
struct FichaYTitulo
{
    QString ficha;
    QString titulo;
};
FichaYTitulo SepararTituloFinal(const QString& text);

// The diet's name from its file: the part of the base name between the
// first and second "_", or the whole base name when it holds no "_".
QString NombreDieta(const QString& dietFile);
// Patient + " - " + cover title + " - " + diet name + " - " + "dd-mm-yyyy hh-nn",
// without the characters a file name cannot hold.
QString TituloInforme(const QString& patient, const QString& coverTitle, const QString& dietName, const QDateTime& when);

// The web diet's "name=value" lines: the first value of a name is kept,
// blank values are left out and line breaks become "<br>".
void AnyadirMetadato(QStringList& metadata, const QString& name, const QString& value);

// A dish repeated on every day of the diet.
struct TPlatoPrefRep
{
    int Hora = 0; // dish position
    int Receta = 0;
    int Gramos = 0;
    int Grupo = 0;
    QString Nota;
};
std::vector<TPlatoPrefRep> CalcularPlatosRepetidos(const TDieta_Q11& dieta);

// Which of the monthly grid's extra rows print.
struct FilasMensuales
{
    bool sexta = false;
    bool septima = false;
    bool alergenos = false;
};
FilasMensuales FilasDelMes(int days, const QDate& start, bool alergenos);

// "Día" heading of day d (-1: the repeated dishes).
QString TituloDia(int d, const QDate& start, bool diaSemana, const Translate& traVM, const Translate& tra);
// Whether the meal of position p shows on day d given the repeated dishes.
bool HayQueMostrarComida(int p, int d, const TArrayComidas_Q11& comidas, const std::vector<TPlatoPrefRep>& repetidos);

// The shopping list's line of one ingredient.
QString LineaCompra(double gramos, const QString& nombre, double precio, const DietReportChoices& choices,
                    const Translate& traVM, const std::function<QString(double)>& money);

// Text without the style tags when the PDF is light.
QString QuitarEtiquetas(const QString& text);

// The content flags of one answer of the value handler.
struct ContentFlags
{
    bool elaboracion = true;
    bool ingredientes = true;
    bool notas = false;
    bool alergenos = false;
};

// One optional band of the day pages as it prints after an answer.
struct BandState
{
    QString band;
    bool stretch = false; // false: collapsed to 1 unit
    bool visible = true;
};
// The optional bands and what the answer's flags make of them.
std::vector<BandState> BandasOpcionales(const ContentFlags& flags, const DietReportChoices& choices);
// Whether a day footer shows.
bool PieDelDiaVisible(bool aceite, bool familia, bool reparto, const QString& notasAlPie, int d, bool diaLibre,
                      bool alergenos = false);

// The key under which the web diet records an answer; empty records nothing.
struct FilaCompra
{
    int semana = 0;
    int id = 0;
    QString familia;
};
QString ClaveWeb(const QString& name, int d, int p, const FilaCompra& compra = {});

// The logo beside a page title: the picture's rectangle and the title's left and width.
struct LogoPlace
{
    QRectF picture;
    qreal titleLeft = 0;
    qreal titleWidth = 0;
};
LogoPlace LugarDelLogo(const QSizeF& imageSize, qreal titleHeight, qreal bandWidth, bool right);

} // namespace dietreport
