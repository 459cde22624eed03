#pragma once
// The arithmetic of the report preview: zoom steps and limits, the zoom
// that fits a page's width or the whole page into the view, the zoom label,
// and the settings kept in the application INI file.

#include <QSizeF>
#include <QString>

namespace ini {
class IniFile;
}

namespace report {

enum class ZoomMode { Fixed, PageWidth, WholePage, ManyPages };

constexpr qreal kZoomStep = 1.25;
constexpr qreal kMinZoom = 0.0001;
constexpr qreal kMaxZoom = 3;
// Space around and between the pages in the preview, in screen pixels.
constexpr int kPreviewGap = 10;
// Pages side by side in the many-pages mode.
constexpr int kManyPagesAcross = 4;

qreal clampZoom(qreal zoom);
// "+" and "-": one step, kept within the limits (2.5 zooms in to 3).
qreal zoomIn(qreal zoom);
qreal zoomOut(qreal zoom);
// The zoom of a mode for a page of pageSize (layout units) in a view of
// viewSize pixels; Fixed keeps current.
qreal zoomForMode(ZoomMode mode, const QSizeF& pageSize, const QSizeF& viewSize, qreal current);
// The zoom as the label shows it: a whole percentage, "125%".
QString zoomLabel(qreal zoom);

// Kept between runs under the window's section: "Pvw.Zoom",
// "BtnMiniaturas" and "Thumbnail.Width".
struct PreviewSettings
{
    qreal zoom = 1;
    bool thumbnails = true;
    int thumbnailWidth = 150;

    static PreviewSettings read(const ini::IniFile& file, const QString& section);
    void write(ini::IniFile& file, const QString& section) const;
};

} // namespace report
