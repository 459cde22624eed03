#pragma once
// Developer builds only: the text rules of the vector icon editor, applied
// to the lines of one icon ("L:x1:y1:x2:y2", "A:cx:cy:r:start:end", "P:1:130"...).
#ifdef Q11_DEVELOPER_TOOLS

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

} // namespace vectoredit

#endif
