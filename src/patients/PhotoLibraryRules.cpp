/*
 * Turns photo file names and lists into the rows, positions, selections and button states a photo
 * library screen works with. File names become rows with a reference and caption, which are
 * filtered by position and marked by clicks; chosen rows can be dropped into a strip. The strip's
 * names are stored as text separated by bars, and names read back from such text or from the
 * clipboard pass through the same plain-name check. State stays with the caller, in the row lists
 * and the click anchor handed in; disk access is limited to the list of recent folders.
 */
#include "patients/PhotoLibraryRules.h"

#include "foodbank/BankPanelRules.h"
#include "platform/text/AnsiCodec.h"
#include "shell/RecordFacade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace Photos {

// Boxes run left to right, 12 apart, and wrap when the next would cross the right margin. With
// page width 350, both side margins 10 and boxes 100 wide, they start at 20 and 132; a third at
// 244 would end at 344, beyond 340, so it goes to x 20 below.
StripLayout LayoutStrip(int rowCount, int pageWidth, int marginLeft, int marginTop, int marginRight, int offset,
                        int boxWidth, int alturaTotal)
{
    StripLayout layout;
    int x = 2 * marginLeft;
    int y = offset + 2 * marginTop;
    for (int i = 0; i < rowCount; ++i) {
        layout.boxes.append(QPoint(x, y));
        x += boxWidth + 12;
        // Wrapping only when another box follows keeps a full last line from adding an empty one
        // to contentBottom.
        if (i + 1 < rowCount && x + boxWidth > pageWidth - marginRight) {
            x = 2 * marginLeft;
            y += alturaTotal + 12;
        }
    }
    layout.contentBottom = y + alturaTotal + 12;
    return layout;
}

// Cutting stops at three characters, so in a very narrow room the result may still be wider than
// asked.
QString CutCaption(const QString& caption, int room, const std::function<int(const QString&)>& width)
{
    if (width(caption) <= room)
        return caption;
    QString s = caption;
    while (s.size() >= 4 && width(s + QStringLiteral("...")) > room)
        s.chop(1);
    return s + QStringLiteral("...");
}

// Restores the strip's invariant: one row without a file name, at the end, as the free slot.
// Photos A, empty, B become A, B, empty; an empty list gets its free slot.
void NormalizaSeleccion(FotoRows& rows)
{
    // Going backwards keeps the positions still to be visited valid after a removal; the last row
    // is left to the check below.
    for (int i = int(rows.size()) - 2; i >= 0; --i)
        if (rows[i].FileName.isEmpty())
            rows.removeAt(i);
    if (rows.isEmpty() || !rows.last().FileName.isEmpty())
        rows.append(FotoRow{});
}

void VaciarSeleccion(FotoRows& rows)
{
    rows = FotoRows{FotoRow{}};
}

// Relies on the normalised form: with a single free slot, two or more rows mean at least one
// photo.
bool SeleccionConFotos(const FotoRows& rows)
{
    return rows.size() > 1 || (rows.size() == 1 && !rows.first().FileName.isEmpty());
}

// A drop on the free slot fills it and normalising adds a new one; a drop on a photo replaces it.
// The slot's Seleccionado mark is left as it was.
void DropIntoStrip(FotoRows& rows, int slot, const FotoRow& photo)
{
    if (slot < 0 || slot >= rows.size())
        return;
    rows[slot].FileName = photo.FileName;
    rows[slot].Ref = photo.Ref;
    rows[slot].Nombre = photo.Nombre;
    NormalizaSeleccion(rows);
}

// Every name is followed by a bar, the last included: "a.jpg|b.jpg|".
QByteArray EncodeQbp(const QStringList& fileNames)
{
    QString text;
    for (const QString& name : fileNames)
        if (!name.isEmpty())
            text += name + u'|';
    return UnicodeToAnsi(text);
}

// Names that fail the check are left out silently; the others keep their order and duplicates.
QStringList PlainNames(const QString& pipeList)
{
    QStringList names;
    for (const QString& item : pipeList.split(u'|', Qt::SkipEmptyParts))
        if (RecordFacade::IsPlainDataFileName(item))
            names << item;
    return names;
}

QStringList DecodeQbp(const QByteArray& bytes)
{
    return PlainNames(AnsiToUnicode(bytes));
}

QString SelectionNamesList(const QString& hacerDir)
{
    QString list = QStringLiteral("|");
    QStringList names;
    for (const QString& item : hacerDir.split(u'|', Qt::SkipEmptyParts))
        names << QFileInfo(item).completeBaseName();
    names.sort(Qt::CaseInsensitive);
    if (names.isEmpty())
        return list;
    return names.join(u'|') + u'|';
}

// A lone bar is what SelectionNamesList gives when there are no names, so it counts as nothing
// saved.
bool HaySelectionesGuardadas(const QString& listaFicheros)
{
    return !listaFicheros.isEmpty() && listaFicheros != QStringLiteral("|") && listaFicheros != QStringLiteral("*");
}

// "12_front.jpg" gives Ref 12 and caption "front". Without a bar, or with one in first place, the
// whole base name is the caption and Ref is not set here.
FotoRow PatientPhotoRow(const QString& fileName)
{
    FotoRow row;
    row.FileName = fileName;
    const int bar = fileName.indexOf(u'_');
    const QString base = QFileInfo(fileName).completeBaseName();
    if (bar > 0) {
        row.Ref = fileName.left(bar).toLongLong();
        row.Nombre = base.mid(bar + 1);
    } else {
        row.Nombre = base;
    }
    return row;
}

QString RecipePhotoName(qint64 recipeId)
{
    return QStringLiteral("FotoReceta") + QString::number(recipeId) + QStringLiteral(".jpg");
}

FotoRows RecipePhotoRows(const QStringList& files, const QList<std::pair<qint64, QString>>& recipes, int filtro)
{
    FotoRows rows;
    QHash<qint64, QString> names;
    for (const auto& [id, name] : recipes)
        names.insert(id, name);
    QHash<QString, QString> present; // the photo files by their lower-case name
    for (const QString& file : files) {
        present.insert(file.toLower(), file);
        if (filtro == 3)
            continue;
        FotoRow row;
        row.FileName = file;
        // Skips the ten letters of "FotoReceta", so "FotoReceta25.jpg" gives 25; a remainder that
        // is not a number gives 0.
        row.Ref = QFileInfo(file).completeBaseName().mid(10).toLongLong();
        const auto found = names.constFind(row.Ref);
        row.Nombre = found != names.cend() ? *found : u'<' + file + u'>';
        rows.append(row);
    }
    if (filtro == 1 || filtro == 3) {
        // "Todos" adds the recipes without a photo to the file rows; "Recetas
        // del Banco" lists every recipe, with its photo when it has one.
        for (const auto& [id, name] : recipes) {
            const auto photo = present.constFind(RecipePhotoName(id).toLower());
            if (photo != present.cend() && filtro == 1)
                continue;
            FotoRow row;
            // A recipe without a photo still carries the file name its photo would have, so a
            // filled FileName does not prove that the file exists.
            row.FileName = photo != present.cend() ? *photo : RecipePhotoName(id);
            row.Ref = id;
            row.Nombre = name;
            rows.append(row);
        }
    }
    // The grid is indexed by caption.
    std::stable_sort(rows.begin(), rows.end(), [](const FotoRow& a, const FotoRow& b) {
        return QString::compare(a.Nombre, b.Nombre, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

// Gives positions in `rows`, not copies, so they hold only until that list is reordered or
// changed.
QList<int> FilterRows(const FotoRows& rows, const QString& text)
{
    QList<int> out;
    const QString wanted = text.trimmed();
    for (int i = 0; i < rows.size(); ++i)
        if (wanted.isEmpty() || rows[i].Nombre.contains(wanted, Qt::CaseInsensitive))
            out << i;
    return out;
}

namespace {
void clearAll(FotoRows& rows)
{
    for (FotoRow& r : rows)
        r.Seleccionado = false;
}
} // namespace

// Only a plain click moves the anchor. Ctrl adds a row and never unmarks one; shift marks from the
// anchor without clearing earlier marks: a click on 2, then shift on 5 and on 1, leaves 1 to 5
// marked.
void ClickSelect(FotoRows& rows, ClickState& state, int rn, bool shift, bool ctrl)
{
    const bool plain = !shift && !ctrl;
    if (plain) {
        clearAll(rows);
        state.anchor = -1;
    }
    if (rn < 0 || rn >= rows.size())
        return;
    if (shift && state.anchor >= 0 && state.anchor < rows.size()) {
        const int lo = std::min(state.anchor, rn), hi = std::max(state.anchor, rn);
        for (int i = lo; i <= hi; ++i)
            rows[i].Seleccionado = true;
    } else {
        rows[rn].Seleccionado = true;
    }
    if (plain)
        state.anchor = rn;
}

// The anchor is never set here, so a shift click after an unmodified right click marks just its
// own row.
void RightClickSelect(FotoRows& rows, ClickState& state, int rn, bool anyModifier)
{
    if (!anyModifier) {
        clearAll(rows);
        state.anchor = -1;
    }
    if (rn >= 0 && rn < rows.size())
        rows[rn].Seleccionado = true;
}

QList<int> SelectedRows(const FotoRows& rows)
{
    QList<int> out;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].Seleccionado)
            out << i;
    return out;
}

BarState SelectionBarState(const FotoRows& selection, const QString& listaFicheros)
{
    BarState s;
    const bool photos = SeleccionConFotos(selection);
    s.vaciar = s.guardar = s.ver = s.comparar = photos;
    s.cargar = s.borrar = HaySelectionesGuardadas(listaFicheros);
    return s;
}

// Positions count from 1. Pair mode stops one short, leaving a row after the position: 5 of 5
// becomes 4. The lower bound is applied last, so an empty list gives 1.
int ClampPosition(int wanted, int rowCount, bool pairMode)
{
    const int limit = pairMode ? rowCount - 1 : rowCount;
    int p = wanted;
    if (p > limit)
        p = limit;
    if (p < 1)
        p = 1;
    return p;
}

QStringList LoadLastDirs(const QString& fileName, const QString& pictures)
{
    QStringList dirs;
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QString& line : AnsiToUnicode(file.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
            QString dir = line.trimmed();
            if (dir.isEmpty())
                continue;
            if (!dir.endsWith(u'/') && !dir.endsWith(u'\\'))
                dir += u'/';
            // Compared after the closing slash is added, so a folder written with and without it
            // is listed once.
            if (!dirs.contains(dir))
                dirs << dir;
        }
    }
    if (dirs.isEmpty()) {
        QString dir = pictures;
        if (!dir.endsWith(u'/') && !dir.endsWith(u'\\'))
            dir += u'/';
        dirs << dir;
    }
    return dirs;
}

// A folder already listed keeps its place; only a new one goes to the front.
QStringList AddLastDir(QStringList dirs, const QString& dir)
{
    QString d = dir;
    if (!d.endsWith(u'/') && !d.endsWith(u'\\'))
        d += u'/';
    if (!dirs.contains(d))
        dirs.prepend(d);
    return dirs;
}

void SaveLastDirs(const QString& fileName, const QStringList& dirs)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(UnicodeToAnsi(dirs.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

const QString ClipboardMarker = QStringLiteral("StrClipBoardPlatvista=");

QString ClipboardText(const QString& fileName)
{
    return ClipboardMarker + fileName;
}

// Gives an empty string both for text without the marker and for a name that fails the plain-name
// check.
QString ClipboardSource(const QString& text)
{
    if (!text.startsWith(ClipboardMarker))
        return {};
    const QString name = text.mid(ClipboardMarker.size());
    return RecordFacade::IsPlainDataFileName(name) ? name : QString();
}

QByteArray RecipePhotoJpeg(const QImage& picture, const QByteArray& originalJpeg)
{
    // The same photo the bank editor stores for a recipe.
    return BankEditor::JpegDeFotoReceta(picture, originalJpeg);
}

} // namespace Photos
