#include "core/CommaLine.h"

#include "core/Errors.h"
#include "core/NumberText.h"

namespace {

struct Escape
{
    QChar character;
    QLatin1String code;
};

const Escape Escapes[] = {
    {u',', QLatin1String("<44>")},
    {u'\r', QLatin1String("<13>")},
    {u'\n', QLatin1String("<10>")},
    {u'\t', QLatin1String("<9>")},
};

constexpr qsizetype NumTextRestLimit = 999;

QString escaped(const QString& text)
{
    QString out = text;
    for (const Escape& e : Escapes)
        out.replace(e.character, e.code);
    return out;
}

QString unescaped(const QString& text)
{
    QString out = text;
    for (const Escape& e : Escapes)
        out.replace(e.code, QString(e.character));
    return out;
}

QString conversionError(const QString& field, const char* kind)
{
    return QStringLiteral("'%1' is not a valid %2 value").arg(field, QLatin1String(kind));
}

} // namespace

void CsvPutStr(QString& line, const QString& text) { line += escaped(text) + u','; }

void CsvPutBool(QString& line, bool value) { line += value ? QStringLiteral("S,") : QStringLiteral("N,"); }

void CsvPutInt(QString& line, qint64 value) { line += QString::number(value) + u','; }

void CsvPutFloat(QString& line, double value) { line += FloatToGeneralText(value, u'.') + u','; }

QString CsvGetStr(QString& line)
{
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0)
        return QString();
    const QString field = line.left(comma);
    line.remove(0, comma + 1);
    return unescaped(field);
}

bool CsvGetBool(QString& line)
{
    const qsizetype comma = line.indexOf(u',');
    const QString field = comma < 0 ? line : line.left(comma);
    if (comma >= 0)
        line.remove(0, comma + 1);
    return field == u'S';
}

qint64 CsvGetInt(QString& line)
{
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0)
        return 0;
    const QString field = line.left(comma);
    bool ok = false;
    const qint64 value = field.trimmed().toLongLong(&ok);
    if (!ok)
        throw AppError(conversionError(field, "integer"));
    line.remove(0, comma + 1);
    return value;
}

double CsvGetFloat(QString& line)
{
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0)
        return 0;
    QString field = line.left(comma);
    line.remove(0, comma + 1);
    field.replace(u'.', Regional::DecimalSeparator);
    double value = 0;
    if (!TryTextToFloat(field, value))
        throw AppError(conversionError(field, "floating point"));
    return value;
}

void CsvTakeNumText(QString& line, QString& field)
{
    const qsizetype comma = line.indexOf(u',');
    field = (comma < 0 ? line : line.left(comma)).trimmed();
    field.replace(u'.', Regional::DecimalSeparator);
    line = comma < 0 ? QString() : line.mid(comma + 1, NumTextRestLimit);
}
