#include "core/RecordTextLib.h"

#include "core/NumberText.h"
#include "core/RecordText.h"

using namespace RecordTextDetail;

namespace {

QString lookup(const QString& reg, const QString& name, const QString& defaultValue)
{
    qsizetype pos = findItem(reg, name, Qt::CaseSensitive);
    if (pos < 0)
        pos = findItem(reg, name, Qt::CaseInsensitive);
    return pos < 0 ? defaultValue : unescapeValue(itemValue(reg, pos, name.size()));
}

QString aliasValue(const QString& reg, const QString& name)
{
    if (name == u"MG")
        return GetRegStrLib(reg, QStringLiteral("MasaGrasa"));
    if (name == u"MLG")
        return GetRegStrLib(reg, QStringLiteral("MasaMagra"));
    if (name == u"IMC")
        return GetRegStrLib(reg, QStringLiteral("BMI"));
    if (name == u"ACT") {
        const QString value = GetRegStrLib(reg, QStringLiteral("TBW"));
        return value.isEmpty() ? GetRegStrLib(reg, QStringLiteral("AguaTotal")) : value;
    }
    return QString();
}

} // namespace

QString GetRegStrLib(const QString& reg, const QString& name, const QString& defaultValue)
{
    QString result = lookup(reg, name, defaultValue);
    if (result.isEmpty())
        result = aliasValue(reg, name);
    return result.isEmpty() ? defaultValue : result;
}

void SetRegStrLib(QString& reg, const QString& name, const QString& value)
{
    setItem(reg, name, value, 1);
}

void SetRegFloatLib(QString& reg, const QString& name, double value)
{
    SetRegStrLib(reg, name, FloatToGeneralText(value));
}

void SetRegBoolLib(QString& reg, const QString& name, bool value)
{
    SetRegStrLib(reg, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

int GetRegIntLib(const QString& reg, const QString& name, int defaultValue)
{
    return valueToInt(GetRegStrLib(reg, name), defaultValue);
}

double GetRegImporteLib(const QString& reg, const QString& name)
{
    return ParseImporteLib(GetRegStrLib(reg, name), 0);
}

double GetRegFloatLib(const QString& reg, const QString& name)
{
    return StrToFloatAny(GetRegStrLib(reg, name), 0);
}

bool GetRegBoolLib(const QString& reg, const QString& name, bool defaultValue)
{
    return valueToBool(GetRegStrLib(reg, name), defaultValue);
}

double ParseImporteLib(const QString& text, double defaultValue)
{
    return ParseImporte(text, defaultValue);
}

void DelRegKeyLib(QString& reg, const QString& name)
{
    DelRegKey(reg, name);
}

int PipeCountLib(QStringView list)
{
    return PipeCount(list);
}

QString PipeItemLib(QStringView list, int n)
{
    return PipeItem(list, n);
}

int PipeItemIntLib(QStringView list, int n)
{
    return PipeItemInt(list, n);
}
