#pragma once
// The diet-files panel's rules: which record of the open patient (or which
// file of the general diets folder) is a diet tile, the tile's title, and the
// place of every tile.

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace DietFilesList {

// The file name a record text names when it is a diet file record: item
// "Tabla" is "Fichero" and item "File" ends in "VM11D" or "VM8D" (";" read
// as "|"). Only a plain file name inside the folder is taken: a name with a
// folder part, "..", a drive or control characters is refused.
std::optional<QString> DietFileOfRecord(const QString& campos);

// The record text of a file of the general diets folder.
QString RecordOfFile(const QString& fileName);

// The tile's title: the name without extension and, while a patient is open,
// without the patient's id followed by "_".
QString TileTitle(const QString& fileName, const QString& patientId);

// The size of every tile: 10 "M" wide and two lines (of the "M" height)
// plus 6 high, widened to the widest date line and its margins so that a
// date always shows whole on its own line.
QSize TileSize(qreal mWidth, qreal mHeight, qreal widestDate);
// The margins of a tile's text (left, top, right, bottom).
constexpr int TileTextLeft = 3, TileTextTop = 2, TileTextRight = 2, TileTextBottom = 1;

// Tiles of the given size left to right, 3 pixels apart, wrapped before the
// right edge, rows 5 pixels apart.
std::vector<QRect> TileRects(int count, const QSize& tile, int width);

} // namespace DietFilesList
