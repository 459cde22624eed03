#include "core/ui/ProgressRules.h"

#include <QStringList>

#include <cmath>

namespace {

QStringList labelLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.split(QLatin1Char('\n'));
}

void dropToCapacity(QStringList& lines, int capacity)
{
    while (lines.size() > capacity && !lines.isEmpty())
        lines.removeFirst();
}

bool readInt(const QString& text, int& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

QPointF pointOnCircle(const QPointF& centre, double radius, double turn)
{
    const double angle = turn * 2.0 * M_PI;
    return QPointF(centre.x() + radius * std::sin(angle), centre.y() - radius * std::cos(angle));
}

} // namespace

int ProgressCapacity(int clientHeight, int lineHeight)
{
    if (lineHeight <= 0)
        return 1;
    const int capacity = (clientHeight - 5) / lineHeight;
    return capacity < 0 ? 0 : capacity;
}

QString ProgressLabelText(const QString& current, const QString& text, int mode, int capacity)
{
    switch (mode) {
    case ProgressShowText:
        return text;
    case ProgressAddLine: {
        QStringList lines = labelLines(current);
        lines.append(text);
        dropToCapacity(lines, capacity);
        return lines.join(QLatin1Char('\n'));
    }
    case ProgressReplaceLastLine: {
        QStringList lines = labelLines(current);
        if (lines.size() < 2)
            lines.append(text);
        else
            lines.last() = text;
        dropToCapacity(lines, capacity);
        return lines.join(QLatin1Char('\n'));
    }
    default:
        return current;
    }
}

QColor ProgressColourFromText(const QString& text, const QColor& current)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFF)
        return current;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QPoint ProgressMoveTarget(const QString& text, const QPoint& current)
{
    QString t = text;
    for (QChar sep : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char(':')})
        t.replace(sep, QLatin1Char('|'));
    const QStringList fields = t.split(QLatin1Char('|'));
    int left = current.x();
    int top = current.y();
    readInt(fields.value(0), left);
    readInt(fields.value(1), top);
    return QPoint(left, top);
}

int NextSpinnerStep(int step)
{
    return (step + 1) % kSpinnerPhases;
}

QList<QPointF> SpinnerSquareCentres(int step, const QSizeF& image)
{
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const double radius = image.width() / 3.0;
    const double turn = double(step) / kSpinnerPhases;
    return {pointOnCircle(centre, radius, turn), pointOnCircle(centre, radius, turn + 0.5)};
}
