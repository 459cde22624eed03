#pragma once
// The history panel of the file page (`TFrameHistorico`) without its
// widget: which of the patient's records it lists, under which heading and
// with which icon, how it paints them into a canvas with their hot zones,
// which menu items a record offers, and the rename and delete actions on
// the record store.

#include "core/DateTimeTypes.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class Canvas;
class DataFolderFilesHook;
class RecordFacade;
namespace dataset {
class DataSet;
}

using TraFunction = std::function<QString(const QString&)>;

// One hot zone of the list: the entry's rectangle in image pixels, the
// record id, the hint and the record's date and time. (The page's element
// zones have a type of the same name in the global namespace.)
namespace historico {
struct tTmZonas
{
    QRect Rect;
    qint64 RegId = 0;
    QString Texto;
    TDateTime Fecha = 0;
};
} // namespace historico
using HistoryZone = historico::tTmZonas;

// One row of `Registros` as the panel reads it.
struct HistoryRow
{
    qint64 lineId = 0;
    QString tabla;
    QString texto;
    TDateTime fecha = 0;
    QString campos;
};

// The heading of a record of that day seen on day `today` (both cut to the
// day), translated; "Hoy", "Ayer", "Hace %d semanas", "Dentro de %d meses"...
QString HistoryHeading(TDateTime record, TDateTime today, const TraFunction& tra);
// Whether a row is listed: a kind, not a survey or exercise catalogue row,
// dated and not the patient card (dated at the end of time).
bool HistoryRowListed(const QString& tabla, TDateTime fecha);
// The vector icon of a record kind; attached files by their extension.
QString HistoryIconName(const QString& tabla, const QString& file);
// The text cut to the width: characters dropped from its end until the text
// followed by "..." fits; a text that fits is kept whole.
QString CutToWidth(const QString& text, qreal width, const std::function<qreal(const QString&)>& measure);
// The text broken at its spaces into lines at most `width` wide; a word wider
// than that stands alone on its line.
QStringList WrapToWidth(const QString& text, qreal width, const std::function<qreal(const QString&)>& measure);
// The zone under the point, -1 for none; the hovered zone wins while the
// point is inside it, else the last zone containing the point. A stale
// hovered index beyond the zones is reset to -1.
int Zonas_FindByXY(const std::vector<HistoryZone>& zonas, int& zonaBajoElRaton, int x, int y);
// The vertical offset limited to -99999 ... 0.
int LimitOffsetVertical(int offset);
// The opacity (0 ... 255) of fade row i (0 ... 25), counted from the edge
// after the six opaque rows.
int FadeOpacity(int i);
// The rows of `Registros` in the order they were added (no index).
std::vector<HistoryRow> HistoryRowsOf(const dataset::DataSet& registros);

struct HistoryPaintInput
{
    const std::vector<HistoryRow>* rows = nullptr; // null: `Registros` is not open
    TDateTime today = 0;
    int offsetVertical = 0;
    int zonaBajoElRaton = -1;
    QFont font;
    QColor fondo = Qt::white;
    QColor colorTitulo;
    QColor colorTexto;
    QColor colorResalte;
    // The picture behind the panel when it lies inside a page element,
    // drawn at `fondoOffset`; a null image fills with `fondo`.
    QImage fondoImagen;
    QPoint fondoOffset;
    TraFunction tra;
    // Draws the named icon in the square; null draws none.
    std::function<void(Canvas&, const QString& icon, const QRect& square)> icon;
};

struct HistoryPaintResult
{
    std::vector<HistoryZone> zonas;
    int maxOffsetVertical = 0;
    bool fadeTop = false;
    bool fadeBottom = false;
    QStringList headings; // as drawn (capitals, cut)
};

// Paints the list into the canvas (the whole canvas) and gives its zones.
HistoryPaintResult PintarHistorico(Canvas& canvas, const HistoryPaintInput& in);

// The record menu's items for the record text.
struct HistoryMenuState
{
    bool abrirVisible = false;  // "Abrir con el programa asociado..."
    bool verVisible = false;    // "Ver en carpeta..."
    bool renameVisible = false; // "Cambiar Nombre..."
    bool renameEnabled = false;
    bool cambiarFechaVisible = false; // developer builds only
    bool eliminarEnabled = false;
};
HistoryMenuState HistoryMenu(const QString& reg, bool debug);

// How a "File" item of a record may be reached from the panel.
enum class AttachmentAccess { Refused, ShowOnly, Open };
// Only a plain name inside the data folder is reached; programs and
// scripts are only shown in their folder, never run.
AttachmentAccess AttachmentAccessOf(const QString& file);

// The new name of an attached file: the answer trimmed, without the
// characters a file name cannot hold, trimmed again, with the old name's
// extension. Empty when nothing is left.
QString NuevoNombreDeAdjunto(const QString& answer, const QString& oldName);

enum class RenameResult { Done, NotFound, Refused, InUse, ReadFailed, WriteFailed, PostFailed };
// Renames the attached file of record `id` to `answer` (NuevoNombreDeAdjunto;
// an empty name raises AppError "El nombre del fichero no puede estar en
// blanco"). The new file is written, the record posted, and only then the
// old file deleted; a failed post removes the new copy. A renamed diet
// empties its web copy ("Menzora\" ... ".VM11W") and registers it. The
// patient is reloaded after a post.
RenameResult RenombrarAdjunto(RecordFacade& facade, DataFolderFilesHook& files, const QString& id,
                              const QString& answer, const TraFunction& tra);
