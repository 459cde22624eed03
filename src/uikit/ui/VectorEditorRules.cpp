#include "uikit/ui/VectorEditorRules.h"

#ifdef Q11_DEVELOPER_TOOLS

#include "core/Errors.h"
#include "core/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    QString text = QStringLiteral("DlgVectorRenders\r");
    for (const QString& line : lines)
        text += line + u'\r';
    return text;
}

QString MuteKey(const QString& iconName, const QString& line)
{
    return iconName + u'_' + line;
}

QString ColourLine(const QString& letter, TColor colour)
{
    static const struct {
        const char* name;
        TColor value;
    } names[] = {
        {"clBlack", Colors::clBlack},   {"clMaroon", Colors::clMaroon},   {"clGreen", Colors::clGreen},
        {"clOlive", Colors::clOlive},   {"clNavy", Colors::clNavy},       {"clPurple", Colors::clPurple},
        {"clTeal", Colors::clTeal},     {"clGray", Colors::clGray},       {"clSilver", Colors::clSilver},
        {"clRed", Colors::clRed},       {"clLime", Colors::clLime},       {"clYellow", Colors::clYellow},
        {"clBlue", Colors::clBlue},     {"clFuchsia", Colors::clFuchsia}, {"clAqua", Colors::clAqua},
        {"clWhite", Colors::clWhite},   {"clMoneyGreen", Colors::clMoneyGreen}, {"clSkyBlue", Colors::clSkyBlue},
        {"clCream", Colors::clCream},   {"clMedGray", Colors::clMedGray},
    };
    QString line = letter + QStringLiteral(":$") + QStringLiteral("%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    for (const auto& n : names)
        if (n.value == (colour & 0xFFFFFF)) {
            line += u':' + QLatin1String(n.name);
            break;
        }
    return line;
}

QString IconFileText(const QString& oldText, const QStringList& entries)
{
    QString head;
    bool found = false;
    for (const QString& raw : oldText.split(u'\n')) {
        const QString line = QString(raw).remove(u'\r');
        if (line.trimmed().startsWith(QLatin1String("N:"))) {
            found = true;
            break;
        }
        head += line + u'\n';
    }
    if (!found)
        throw AppError(QStringLiteral("E159: El fichero no contiene iconos."));
    QString text = head;
    for (const QString& entry : entries)
        text += entry + u'\n';
    return text;
}

void WriteIconFile(const QString& path, const QStringList& entries)
{
    if (path.trimmed().isEmpty())
        throw AppError(QStringLiteral("E152: No se ha indicado el fichero de iconos."));
    if (!QFileInfo(path).isFile())
        throw AppError(QStringLiteral("E154: No existe el fichero de iconos: ") + path);
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("E154: No se puede leer el fichero de iconos: ") + path);
    const QString text = IconFileText(QString::fromUtf8(in.readAll()), entries);
    in.close();
    RenameWithTimestamp(path);
    if (QFileInfo::exists(path))
        throw AppError(QStringLiteral("E154: No se pudo apartar el fichero de iconos: ") + path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
        throw AppError(QStringLiteral("No se pudo escribir el fichero de iconos: ") + path);
}

} // namespace vectoredit

#endif
