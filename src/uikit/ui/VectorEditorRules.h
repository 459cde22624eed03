#pragma once
// Developer builds only: the text rules of the vector icon editor, applied
// to the lines of one icon ("L:x1:y1:x2:y2", "A:cx:cy:r:start:end", "P:1:130"...).
#ifdef Q11_DEVELOPER_TOOLS

#include "core/ColourGeometry.h"

#include <QString>
#include <QStringList>

namespace vectoredit {

// The move panel: every L, R and A line moved by (dx, dy) and scaled by
// factor about the icon's origin; each coordinate becomes (value + step) x
// factor rounded (halves to even). Arcs: centre moved and scaled, radius
// scaled only, angles kept.
QStringList MoveLines(const QStringList& lines, int dx, int dy, double factor);
// The polygon panel: the second field of a P line set to "1" or "0".
QString PolygonIndependent(const QString& line, bool independent);
// The polygon panel: the third field of a P line set to width (added when missing).
QString PolygonWidth(const QString& line, const QString& width);
// The lines of a clipboard text; raises "Invalid Clipboar Text" when it does
// not begin with "DlgVectorRenders" (any case).
QStringList ClipboardLines(const QString& text);
// The clipboard text of the lines.
QString ClipboardText(const QStringList& lines);

// The mute key of a line of the icon: its name, "_" and the line.
QString MuteKey(const QString& iconName, const QString& line);
// The colour line after the colour dialog: "C:$BBGGRR" or "F:$BBGGRR"
// (the letter kept), followed by ":" and the colour's name when it has one
// ("F:$FFFFFF:clWhite").
QString ColourLine(const QString& letter, TColor colour);
// The new text of the icon data file: its heading lines (those before the
// first icon line) kept, then one icon text a line. Raises "E159: ..." when
// the old text holds no icon line (it is not the icon data file).
QString IconFileText(const QString& oldText, const QStringList& entries);
// Writes the library into the icon data file: "E152: ..." when no file is
// set, "E154: ..." followed by the path when it does not exist; the old
// file is kept under a time-stamped name.
void WriteIconFile(const QString& path, const QStringList& entries);

} // namespace vectoredit

#endif
