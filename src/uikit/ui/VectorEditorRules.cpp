#include "uikit/ui/VectorEditorRules.h"

#ifdef Q11_DEVELOPER_TOOLS

#include "core/Errors.h"

#include <cmath>

namespace vectoredit {

namespace {

QString scaled(const QString& field, int step, double factor)
{
    bool ok = false;
    const double v = field.toDouble(&ok);
    if (!ok)
        return field;
    return QString::number(qint64(std::nearbyint((v + step) * factor))); // default rounding: halves to even
}

} // namespace

QStringList MoveLines(const QStringList& lines, int dx, int dy, double factor)
{
    QStringList out;
    for (const QString& line : lines) {
        QStringList f = line.split(u':');
        const QString kind = f.value(0).trimmed().toUpper();
        if ((kind == QLatin1String("L") || kind == QLatin1String("R")) && f.size() >= 5) {
            for (int i = 1; i <= 4; ++i)
                f[i] = scaled(f[i], i % 2 ? dx : dy, factor);
        } else if (kind == QLatin1String("A") && f.size() >= 4) {
            f[1] = scaled(f[1], dx, factor);
            f[2] = scaled(f[2], dy, factor);
            f[3] = scaled(f[3], 0, factor);
        }
        out.append(f.join(u':'));
    }
    return out;
}

QString PolygonIndependent(const QString& line, bool independent)
{
    QStringList f = line.split(u':');
    if (f.value(0).trimmed().toUpper() != QLatin1String("P"))
        return line;
    while (f.size() < 2)
        f.append(QString());
    f[1] = independent ? QStringLiteral("1") : QStringLiteral("0");
    return f.join(u':');
}

QString PolygonWidth(const QString& line, const QString& width)
{
    QStringList f = line.split(u':');
    if (f.value(0).trimmed().toUpper() != QLatin1String("P"))
        return line;
    while (f.size() < 3)
        f.append(QStringLiteral("0"));
    f[2] = width;
    return f.join(u':');
}

QStringList ClipboardLines(const QString& text)
{
    if (!text.startsWith(QLatin1String("DlgVectorRenders"), Qt::CaseInsensitive))
        throw AppError(QStringLiteral("Invalid Clipboar Text"));
    QStringList items = text.split(u'\r');
    items.removeFirst();
    for (QString& item : items)
        if (item.startsWith(u'\n'))
            item.remove(0, 1);
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

QString ClipboardText(const QStringList& lines)
{
    QString text = QStringLiteral("DlgVectorRenders");
    for (const QString& line : lines)
        text += QStringLiteral("\r\n") + line;
    return text;
}

} // namespace vectoredit

#endif
