#pragma once
// The rules of the photo library without its windows: the photo rows of a
// strip, the strip's layout, the selection strip's normalisation, the
// selection files (`.QBP`), the listing of patient and recipe photos, the
// grid's click selection, the selection bar's enabling, the comparison
// window's positions, the folder list and the recipe-photo clipboard marker.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace Photos {

// One row of a photo strip (the dataset `Fotos`).
struct FotoRow
{
    int Orden = 0;
    QString FileName; // relative to `Datos` or to the strip's folder
    qint64 Ref = 0;   // the patient's or recipe's id
    QString Nombre;   // the caption
    int Id = 0;
    bool Seleccionado = false;
};
using FotoRows = QList<FotoRow>;

// ---- Strip layout ----
struct StripLayout
{
    QList<QPoint> boxes; // top left of each row's box
    int contentBottom = 0; // the cursor's Y after the last row
};
// Rows from the first; the cursor starts at twice the margins (the frame's
// reset plus the margins) and wraps to twice the left margin when the next
// box would cross the width minus the right margin.
StripLayout LayoutStrip(int rowCount, int pageWidth, int marginLeft, int marginTop, int marginRight, int offset,
                        int boxWidth, int alturaTotal);

// The caption cut to the box: while it has 4 or more characters and
// caption + "..." is too wide, its last character goes; then "...".
QString CutCaption(const QString& caption, int room, const std::function<int(const QString&)>& width);

// ---- Selection strip ----
// Deletes every empty row but the last and ends the strip with one empty slot.
void NormalizaSeleccion(FotoRows& rows);
// "Vaciar": one empty row.
void VaciarSeleccion(FotoRows& rows);
// The selection has photos: more than one row, or one with a file name.
bool SeleccionConFotos(const FotoRows& rows);
// The row dropped onto takes the photo; then the strip is normalised.
void DropIntoStrip(FotoRows& rows, int slot, const FotoRow& photo);

// ---- Selection files (.QBP) ----
// Windows-1252 text: each name followed by "|".
QByteArray EncodeQbp(const QStringList& fileNames);
// The names of the file; empty items and names that are not plain
// data-folder file names are left out.
QStringList DecodeQbp(const QByteArray& bytes);
// The saved selection names from a "|"-list of file names ("A.QBP|B.QBP|").
QString SelectionNamesList(const QString& hacerDir);
// Whether `ListaFicheros` holds saved selections (not just "|").
bool HaySelectionesGuardadas(const QString& listaFicheros);

// ---- Listing ----
// A patient photo "<id>_<name>.<ext>": Ref = id, Nombre = name.
FotoRow PatientPhotoRow(const QString& fileName);
// Recipe mode: `filtro` 1 "Todos", 2 "Ficheros", 3 "Recetas del Banco".
// `files` are the "FotoReceta*.JPG" files, `recipes` the bank's (id, name).
FotoRows RecipePhotoRows(const QStringList& files, const QList<std::pair<qint64, QString>>& recipes, int filtro);
// The "|"-list of names split, keeping plain data-folder names only.
QStringList PlainNames(const QString& pipeList);
// The rows whose caption contains the text (letter case ignored); all when empty.
QList<int> FilterRows(const FotoRows& rows, const QString& text);

// ---- Selection in the grid ----
struct ClickState
{
    int anchor = -1; // `UltimoRecNoSeleccionado`
};
// A left click on record `rn` (-1: none) with the modifiers: plain clears
// and selects and makes the anchor; Shift with an anchor selects the range;
// Ctrl adds.
void ClickSelect(FotoRows& rows, ClickState& state, int rn, bool shift, bool ctrl);
// A right click: without modifiers clears; the row under the mouse is selected.
void RightClickSelect(FotoRows& rows, ClickState& state, int rn, bool anyModifier);
QList<int> SelectedRows(const FotoRows& rows);

// ---- Selection bar ----
struct BarState
{
    bool vaciar = false, guardar = false, ver = false, comparar = false;
    bool cargar = false, borrar = false;
};
BarState SelectionBarState(const FotoRows& selection, const QString& listaFicheros);

// ---- Comparison ----
// The clamped 1-based position: not above the row count (minus one in pair mode), not below 1.
int ClampPosition(int wanted, int rowCount, bool pairMode);

// ---- Folder browser ----
// `LastDirs.Txt`'s lines, each with a closing separator; `pictures` when absent or empty.
QStringList LoadLastDirs(const QString& fileName, const QString& pictures);
// The folder put at the top when new.
QStringList AddLastDir(QStringList dirs, const QString& dir);
void SaveLastDirs(const QString& fileName, const QStringList& dirs);

// ---- Recipe photos ----
extern const QString ClipboardMarker; // "StrClipBoardPlatvista="
QString ClipboardText(const QString& fileName);
// The data-folder name the text names, or empty for text without the
// marker or a name that is not a plain data-folder file name.
QString ClipboardSource(const QString& text);
// The JPEG bytes of a recipe photo: fitted within 600 x 600 when wider than
// 600; a JPEG at most 600 wide kept as its own bytes. Empty when unreadable.
QByteArray RecipePhotoJpeg(const QImage& picture, const QByteArray& originalJpeg);
QString RecipePhotoName(qint64 recipeId); // "FotoReceta<id>.jpg"

} // namespace Photos
