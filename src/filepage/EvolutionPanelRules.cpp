/*
 * Handles chart styles, which are strings of "key:value" pairs closed by "|", with keys numbered
 * per plotted variable. EstiloDeVariable starts such a string with variable 1 and
 * AnadirVariableAlEstilo extends it; the other functions read its chart type, tell which scales
 * apply and handle the menu of saved styles.
 */
#include "filepage/EvolutionPanelRules.h"

#include "core/ColourGeometry.h"
#include "core/RecordText.h"

QStringList MenuDeEstilosGuardados(const QStringList& nombres, const QString& actual,
                                   const std::function<QString(const QString&)>& tra)
{
    QStringList items;
    for (const QString& n : nombres)
        items << (n == actual ? QStringLiteral(">> ") + n : n);
    if (!items.isEmpty())
        items << QStringLiteral("-");
    items << (tra ? tra(QString::fromUtf8("Personalizar Gráficos")) : QString::fromUtf8("Personalizar Gráficos"))
                 + QStringLiteral("...");
    return items;
}

QString NombreDeEstiloElegido(const QString& item)
{
    return item.startsWith(QStringLiteral(">> ")) ? item.mid(3) : item;
}

int TipoDeGraficoDe(const QString& estilo)
{
    return GetRegStr(estilo, QStringLiteral("CbxTipoDeGrafico")).toInt();
}

bool GraficoContraTiempo(int tipo)
{
    return tipo == 0 || tipo == 3 || tipo == 4;
}

bool EscalaDeTiempoAplicable(int tipo)
{
    return GraficoContraTiempo(tipo);
}

bool EscalaDeValoresAplicable(int tipo)
{
    return tipo == 0 || tipo == 1 || tipo == 4 || tipo == 5 || tipo == 6;
}

QString EstiloDeVariable(const QString& texto, const QString& campo, const QString& unidad)
{
    return QStringLiteral("|Color_1:0|Unidad_1:") + unidad + QStringLiteral("|Texto_1:") + texto + QStringLiteral("|Campo_1:")
           + campo + QStringLiteral("|CbxEscalaVertical:0|CbxEscalaHorizontal:0|CbxTipoDeGrafico:0|");
}

QString AnadirVariableAlEstilo(const QString& estilo, const QString& texto, const QString& campo, const QString& unidad,
                               const QColor& color)
{
    // The colon and the bar make this match a whole value, so adding PESO is not refused because
    // PESO2 is there.
    if (estilo.contains(u':' + campo + u'|'))
        return QString();
    // After EstiloDeVariable number 1 is taken, so the next variable gets 2.
    int n = 1;
    while (estilo.contains(u'_' + QString::number(n) + u':'))
        ++n;
    const QString k = QString::number(n);
    // Red goes in the low byte: red 255, green 128 and blue 0 give 255 + 32768 = 33023.
    const TColor c = color.red() | (color.green() << 8) | (color.blue() << 16);
    return estilo + QStringLiteral("Color_") + k + u':' + QString::number(c) + QStringLiteral("|Unidad_") + k + u':' + unidad
           + QStringLiteral("|Texto_") + k + u':' + texto + QStringLiteral("|Campo_") + k + u':' + campo + u'|';
}
