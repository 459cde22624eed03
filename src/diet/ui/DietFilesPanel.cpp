#include "diet/ui/DietFilesPanel.h"

#include "diet/DietFilesList.h"
#include "diet/DietGridPainter.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/ColourGeometry.h"
#include "core/ColourScheme.h"
#include "core/DateText.h"
#include "platform/canvas/Canvas.h"
#include "platform/dataset/DataSet.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>

namespace {

constexpr const char* PatientFolder = "Datos/";
constexpr const char* GeneralFolder = "DietasCarpeta/";

} // namespace

DietFilesPanel::DietFilesPanel(TFrmMainABS& window, QWidget* parent) : TFramePaint32(parent), m_window(window)
{
    setObjectName(QStringLiteral("FlaDietas"));
    OnPaint = [this](FramePaint32Page& page) { paintTiles(page); };
    OnMouseDown = [this](TFramePaint32&, QMouseEvent* event) {
        const tZona* zona = HoveredZone();
        if (event->button() == Qt::LeftButton && zona)
            AbrirTile(zona->Id);
    };
}

QList<DietFilesPanel::Tile> DietFilesPanel::Tiles() const
{
    QList<Tile> tiles;
    ShellContext* context = m_window.context();
    const QString root = context ? context->dataRoot() : m_window.programFolder();
    DataFolderFilesHook* files = context ? context->moduleHooks().dataFolderFiles : nullptr;
    RecordFacade* facade = context ? &context->facade() : nullptr;
    const bool patient = facade && facade->Registros().active();
    const QString folder = QString::fromLatin1(patient ? PatientFolder : GeneralFolder);

    // The record texts, in record order.
    QStringList records;
    if (patient) {
        dataset::DataSet cursor;
        cursor.cloneCursor(facade->Registros());
        for (cursor.first(); !cursor.eof(); cursor.next())
            records << cursor.fieldByName(u"Campos").asString();
    } else {
        QStringList names;
        if (files) {
            names = files->hacerDir(folder + QStringLiteral("*.VM11D"), true).split(u'|', Qt::SkipEmptyParts);
        } else {
            const QDir dir(QDir(root).filePath(folder));
            for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.VM11D")}, QDir::Files, QDir::Name))
                if (info.size() > 0)
                    names << info.fileName();
        }
        for (const QString& name : names)
            records << DietFilesList::RecordOfFile(name);
    }

    const QString patientId = patient ? QString::number(facade->IdPacienteActual()) : QString();
    const QString openFile = QFileInfo(m_window.doc.FullFilePath).fileName();
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        const std::optional<QString> file = DietFilesList::DietFileOfRecord(*it);
        if (!file)
            continue;
        Tile tile;
        tile.path = folder + *file;
        tile.title = DietFilesList::TileTitle(*file, patientId);
        TDateTime date = 0;
        if (files) {
            date = files->fileDate(tile.path);
        } else {
            const QFileInfo info(QDir(root).filePath(tile.path));
            if (info.isFile())
                date = FromQDateTime(info.lastModified());
        }
        tile.date = date > 0 ? DayMonthYearText(date) : QStringLiteral("???");
        tile.open = !openFile.isEmpty() && file->compare(openFile, Qt::CaseInsensitive) == 0;
        tiles << tile;
    }
    return tiles;
}

void DietFilesPanel::AbrirTile(int index)
{
    if (index < 0 || index >= m_tiles.size() || m_tiles[index].date == QLatin1String("???"))
        return;
    const QString path = m_tiles[index].path;
    if (m_window.abrirDieta)
        m_window.abrirDieta(path);
    ImaBitmapResize();
}

void DietFilesPanel::paintTiles(FramePaint32Page& page)
{
    Canvas* canvas = page.CurrentCanvas();
    if (!canvas)
        return;
    m_tiles = Tiles();
    qreal widestDate = 0;
    for (const Tile& tile : m_tiles)
        widestDate = std::max(widestDate, canvas->textWidth(tile.date));
    const QSize tileSize =
        DietFilesList::TileSize(canvas->textWidth(QStringLiteral("M")), canvas->textHeight(), widestDate);
    const std::vector<QRect> rects =
        DietFilesList::TileRects(int(m_tiles.size()), tileSize, page.Width() - page.MargenDerecho);
    const TColor line = QColorToColor(Palette().ColorLinea.isValid() ? Palette().ColorLinea : QColor(0x40, 0x70, 0xA0));
    const QColor plain = ColorToQColor(ColorWithHueOf(HlsToColor(0, 225, 64), line));
    const QColor open = ColorToQColor(ColorWithHueOf(HlsToColor(0, 180, 64), line));
    // The title keeps to the first line (cut with "..." when long) so that
    // the date always has the second line to itself.
    const int firstLine = int(0.9 * canvas->textHeight() + 0.5);
    int bottom = 0;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const Tile& tile = m_tiles[i];
        const QRect r = rects[size_t(i)].translated(0, page.Offset);
        const QColor fill = tile.open ? open : plain;
        const QColor text = ColorToQColor(ColorWithLightnessOf(QColorToColor(fill), 0x606060));
        canvas->fillRect(r, fill);
        using namespace DietFilesList;
        const TRect inner{r.left() + TileTextLeft, r.top() + TileTextTop, r.right() + 1 - TileTextRight,
                          r.bottom() + 1 - TileTextBottom};
        ParrafoGuiones(*canvas, TRect{inner.Left, inner.Top, inner.Right, inner.Top + firstLine}, tile.title, text);
        ParrafoGuiones(*canvas, TRect{inner.Left, inner.Top + firstLine, inner.Right, inner.Bottom}, tile.date, text);
        if (tile.date != QLatin1String("???"))
            page.Focos.Append(r, i, tile.title);
        bottom = std::max(bottom, rects[size_t(i)].bottom() + 1);
    }
    page.CursorY = page.Offset + bottom;
}
