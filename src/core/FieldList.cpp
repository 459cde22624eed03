#include "core/FieldList.h"

#include "platform/text/AnsiCodec.h"

#include "core/Errors.h"
#include "core/NumberText.h"

#include <algorithm>

namespace {

// Equality that ignores the case of the letters A to Z only.
bool equalsAsciiNoCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x -= 0x20;
        if (y >= u'a' && y <= u'z')
            y -= 0x20;
        if (x != y)
            return false;
    }
    return true;
}

bool sameText(QStringView a, QStringView b, bool caseInsensitive)
{
    return caseInsensitive ? equalsAsciiNoCase(a, b) : a == b;
}

int textToInt(const QString& text, int defaultValue)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : defaultValue;
}

} // namespace

void tPx::AseguraSeparador()
{
    if (Separador.isEmpty())
        Separador = QStringLiteral("|");
    if (SeparadorDeValor.isEmpty())
        SeparadorDeValor = QStringLiteral(":");
}

void tPx::Clear()
{
    Lista.clear();
}

int tPx::Count() const
{
    return int(Lista.size());
}

int tPx::Find(const QString& name)
{
    RequiereNombresDeCampo = true;
    for (int i = 0; i < Count(); ++i)
        if (sameText(Lista[i].Campo, name, CaseInsensitive))
            return i;
    return -1;
}

int tPx::FindValor(const QString& value) const
{
    for (int i = 0; i < Count(); ++i)
        if (sameText(Lista[i].Valor, value, CaseInsensitive))
            return i;
    return -1;
}

void tPx::Bed(const QString& name, const QString& value)
{
    AseguraSeparador();
    const bool noName = name.trimmed().isEmpty();
    if (IgnoraFaltasDeCampos && noName)
        return;
    if (RequiereNombresDeCampo && noName)
        throw AppError(QStringLiteral("Field Name is required In Bed Procedure Line:LF6644"));
    int index = RequiereNombresDeCampo ? Find(name) : -1;
    if (index < 0) {
        Lista.append(tPxItem{name, QString()});
        index = Count() - 1;
    }
    Lista[index].Valor = value;
}

void tPx::Bed(const QString& name, double value)
{
    Bed(name, FloatToGeneralText(value));
}

void tPx::AppendDirect(const QString& name, const QString& value)
{
    Lista.append(tPxItem{name, value});
}

void tPx::BedN(int index, const QString& value)
{
    if (index < 0)
        index = Count();
    if (index >= Count())
        Lista.resize(index + 1);
    Lista[index].Valor = value;
}

void tPx::BedN(int index, double value)
{
    BedN(index, FloatToGeneralText(value));
}

void tPx::InsertN(int index, const QString& value)
{
    const int count = Count() + 1;
    Lista.insert(std::clamp(index, 0, count - 1), tPxItem{QString(), value});
}

void tPx::InsertN(int index, double value)
{
    InsertN(index, FloatToGeneralText(value));
}

QString tPx::Get(const QString& name)
{
    const int index = Find(name);
    return index < 0 ? QString() : Lista[index].Valor;
}

int tPx::GetInt(const QString& name, int defaultValue)
{
    const int index = Find(name);
    return index < 0 ? defaultValue : textToInt(Lista[index].Valor, defaultValue);
}

double tPx::GetFloat(const QString& name, double defaultValue)
{
    const int index = Find(name);
    return index < 0 ? defaultValue : StrToFloatAny(Lista[index].Valor, defaultValue);
}

QString tPx::GetN(int index) const
{
    return index >= 0 && index < Count() ? Lista[index].Valor : QString();
}

int tPx::GetNInt(int index, int defaultValue) const
{
    return textToInt(GetN(index), defaultValue);
}

double tPx::GetNFloat(int index, double defaultValue) const
{
    return StrToFloatAny(GetN(index), defaultValue);
}

void tPx::Kill(const QString& name)
{
    KillN(Find(name));
}

void tPx::KillN(int index)
{
    if (index >= 0 && index < Count())
        Lista.removeAt(index);
}

void tPx::SetList(const QString& text, const QString& separator, const QString& valueSeparator)
{
    Clear();
    AseguraSeparador();
    const QString sep = separator.isEmpty() ? Separador : separator;
    QString source = text;
    if (!source.isEmpty() && !source.contains(sep))
        source += sep;
    if (!valueSeparator.isEmpty()) {
        SeparadorDeValor = valueSeparator;
        RequiereNombresDeCampo = true;
    }
    AppendList(source, sep);
}

void tPx::SetListSinCampos(const QString& text, const QString& separator)
{
    RequiereNombresDeCampo = false;
    SetList(text, separator, QString());
}

void tPx::AppendList(const QString& text, const QString& separator)
{
    if (!separator.isEmpty())
        Separador = separator;
    AseguraSeparador();
    const QString sep = Separador;
    if (text.isEmpty() || !text.contains(sep))
        return;
    qsizetype start = text.startsWith(sep, Qt::CaseInsensitive) ? sep.size() : 0;
    int k = Count();
    while (start < text.size()) {
        const qsizetype end = text.indexOf(sep, start);
        const QString item = text.mid(start, (end < 0 ? text.size() : end) - start);
        if (item.isEmpty())
            break;
        if (!RequiereNombresDeCampo) {
            BedN(k, item);
        } else {
            const qsizetype split = item.indexOf(SeparadorDeValor);
            if (split >= 0)
                Bed(item.left(split), item.mid(split + SeparadorDeValor.size()));
        }
        ++k;
        if (end < 0)
            break;
        start = end + sep.size();
    }
}

QString tPx::GetList(const QString& separator)
{
    AseguraSeparador();
    const QString sep = separator.isEmpty() ? Separador : separator;
    QString text;
    for (const tPxItem& item : std::as_const(Lista)) {
        if (!item.Campo.isEmpty())
            text += item.Campo + SeparadorDeValor;
        text += item.Valor + sep;
    }
    return text;
}

QString tPx::ToText(const QString& separator, bool framed)
{
    AseguraSeparador();
    const QString sep = separator.isEmpty() ? Separador : separator;
    QString text;
    if (framed && !Lista.isEmpty())
        text = sep;
    for (const tPxItem& item : std::as_const(Lista)) {
        if (RequiereNombresDeCampo)
            text += item.Campo + SeparadorDeValor;
        text += item.Valor + sep;
    }
    if (!framed)
        text.chop(1);
    return text;
}

QByteArray tPx::ToBytes()
{
    return UnicodeToAnsi(ToText());
}

void tPx::FromBytes(const QByteArray& bytes, const QString& separator)
{
    SetList(AnsiToUnicode(bytes), separator, QString());
}
