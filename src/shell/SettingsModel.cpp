#include "shell/SettingsModel.h"

#include "core/DateText.h"
#include "core/RecordText.h"

namespace settings {

int TAjustes::GetCriterioObesidad() const
{
    if (BtnChkCriterioWHO_OMS)
        return coWHO_OMS;
    if (BtnChkCriterioSEEDO2000)
        return coSEEDO2000;
    return coNIH;
}

void TAjustes::SetCriterioObesidad(int value)
{
    BtnChkCriterioWHO_OMS = value == coWHO_OMS;
    BtnChkCriterioSEEDO2000 = value == coSEEDO2000;
    BtnChkCriterioNIH = value != coWHO_OMS && value != coSEEDO2000;
}

QString TMensajes::DefaultPassword()
{
    return QStringLiteral("Password de Acceso.<13>Este es su password para acceder a los links de la AppWeb: %1");
}

QString TMensajes::DefaultCitas()
{
    return QStringLiteral("Aviso de Cita.<13>Le recordamos que tiene Vd. una cita programada el día %1 a las %2");
}

QString TMensajes::DefaultInformes()
{
    return QStringLiteral("Nuevo Informe.<13>Este es su informe de Composición Corporal: %1");
}

QString TMensajes::DefaultFerlune()
{
    return QStringLiteral("Nueva Medición.<13>La medición del día %1 ya está disponible. %2");
}

QString TMensajes::DefaultMenzora()
{
    return QStringLiteral("Nueva Dieta.<13>Esta es su dieta personalizada: %1");
}

QString TMensajes::DefaultEncuesta()
{
    return QStringLiteral("Encuesta de Hábitos.<13>Rellene la encuesta: %1");
}

namespace {

const QString LineBreakTag = QStringLiteral("<13><10>");

QString WithoutBars(const QString& value)
{
    QString result = value;
    result.remove(u'|');
    return result;
}

} // namespace

QString MemoToIni(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    result.replace(QStringLiteral("\n"), LineBreakTag);
    return result;
}

QString IniToMemo(const QString& value)
{
    QString result = value;
    result.replace(LineBreakTag, QStringLiteral("\n"));
    return result;
}

QString MonedasToIni(const std::vector<TMoneda>& rows)
{
    QString result(u'|');
    for (const TMoneda& row : rows)
        result += WithoutBars(row.Nombre) + u'|' + WithoutBars(row.Formato) + u'|' + WithoutBars(row.Cambio) + u'|';
    return result;
}

std::vector<TMoneda> IniToMonedas(const QString& value)
{
    std::vector<TMoneda> rows;
    const int count = PipeCount(value);
    for (int first = 1; first <= count; first += 3) {
        TMoneda row{PipeItem(value, first).left(9), PipeItem(value, first + 1).left(19),
                    PipeItem(value, first + 2).left(9)};
        if (row.Nombre.isEmpty())
            break;
        rows.push_back(std::move(row));
    }
    return rows;
}

QString DateTimeToIni(TDateTime value)
{
    return value == 0 ? QString() : FormatDateTime(QStringLiteral("c"), value);
}

TDateTime IniToDateTime(const QString& value, TDateTime defaultValue)
{
    return value.trimmed().isEmpty() ? defaultValue : TextToDateTimeDef(value.trimmed(), defaultValue);
}

} // namespace settings
