#include "diet/DietFilesList.h"

#include "core/Files.h"
#include "core/RecordText.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace DietFilesList {

std::optional<QString> DietFileOfRecord(const QString& campos)
{
    QString reg = campos;
    reg.replace(u';', u'|');
    if (GetRegStr(reg, QStringLiteral("Tabla")).compare(QLatin1String("Fichero"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString file = GetRegStr(reg, QStringLiteral("File")).trimmed();
    if (!file.endsWith(QLatin1String("VM11D"), Qt::CaseInsensitive)
        && !file.endsWith(QLatin1String("VM8D"), Qt::CaseInsensitive))
        return std::nullopt;
    if (!IsPlainFileName(file))
        return std::nullopt;
    return file;
}

QString RecordOfFile(const QString& fileName)
{
    return QStringLiteral("|Tabla:Fichero|File:") + fileName + u'|';
}

QString TileTitle(const QString& fileName, const QString& patientId)
{
    QString title = QFileInfo(fileName).completeBaseName();
    const QString prefix = patientId + u'_';
    if (!patientId.isEmpty() && title.startsWith(prefix) && title.size() > prefix.size())
        title = title.mid(prefix.size());
    return title;
}

QSize TileSize(qreal mWidth, qreal mHeight, qreal widestDate)
{
    const int dateRoom = int(std::ceil(widestDate)) + TileTextLeft + TileTextRight + 1;
    return QSize(std::max(int(10 * mWidth), dateRoom), int(2 * mHeight + 6));
}

std::vector<QRect> TileRects(int count, const QSize& tile, int width)
{
    std::vector<QRect> rects;
    int x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        if (x > 0 && x + tile.width() > width) {
            x = 0;
            y += tile.height() + 5;
        }
        rects.emplace_back(QPoint(x, y), tile);
        x += tile.width() + 3;
    }
    return rects;
}

} // namespace DietFilesList
