#include "platform/report/PreviewZoom.h"

#include "platform/ini/IniFile.h"

#include <cmath>

namespace report {

qreal clampZoom(qreal zoom)
{
    return qBound(kMinZoom, zoom, kMaxZoom);
}

qreal zoomIn(qreal zoom)
{
    return clampZoom(zoom * kZoomStep);
}

qreal zoomOut(qreal zoom)
{
    return clampZoom(zoom / kZoomStep);
}

qreal zoomForMode(ZoomMode mode, const QSizeF& pageSize, const QSizeF& viewSize, qreal current)
{
    if (pageSize.isEmpty())
        return current;
    const qreal width = viewSize.width() - 2 * kPreviewGap;
    const qreal height = viewSize.height() - 2 * kPreviewGap;
    switch (mode) {
    case ZoomMode::Fixed:
        return current;
    case ZoomMode::PageWidth:
        return clampZoom(width / pageSize.width());
    case ZoomMode::WholePage:
        return clampZoom(qMin(width / pageSize.width(), height / pageSize.height()));
    case ZoomMode::ManyPages:
        return clampZoom((width - (kManyPagesAcross - 1) * kPreviewGap) / (kManyPagesAcross * pageSize.width()));
    }
    return current;
}

QString zoomLabel(qreal zoom)
{
    return QString::number(qRound64(zoom * 100)) + QLatin1Char('%');
}

PreviewSettings PreviewSettings::read(const ini::IniFile& file, const QString& section)
{
    PreviewSettings settings;
    bool ok = false;
    const qreal zoom = file.ReadString(section, QStringLiteral("Pvw.Zoom"), QStringLiteral("1")).toDouble(&ok);
    settings.zoom = ok && std::isfinite(zoom) ? clampZoom(zoom) : 1;
    settings.thumbnails = file.ReadBool(section, QStringLiteral("BtnMiniaturas"), true);
    settings.thumbnailWidth = file.ReadInteger(section, QStringLiteral("Thumbnail.Width"), 150);
    return settings;
}

void PreviewSettings::write(ini::IniFile& file, const QString& section) const
{
    file.WriteString(section, QStringLiteral("Pvw.Zoom"), QString::number(zoom, 'g', 10));
    file.WriteBool(section, QStringLiteral("BtnMiniaturas"), thumbnails);
    file.WriteInteger(section, QStringLiteral("Thumbnail.Width"), thumbnailWidth);
}

} // namespace report
