#include "patients/PagePainter.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "patients/PageModel.h"
#include "platform/canvas/Canvas.h"
#include "shell/PatientPageState.h"

#include <QPen>

namespace {

const QColor HeaderColour(0xE4, 0xEC, 0xF4);
const QColor SeparatorColour(0xB0, 0xB8, 0xC4);
const QColor TitleColour(0x2A, 0x4A, 0x7A);

} // namespace

QString FechaDeCabecera(const QString& header, const PatientPageState& state, const QString& del)
{
    QString reg;
    if (header == QStringLiteral("TiAntropometria"))
        reg = state.RegAntropometria;
    else if (header == QStringLiteral("TiControlDePeso"))
        reg = state.RegControlDePeso;
    else if (header == QStringLiteral("TiCalorimetría"))
        reg = state.RegCalorimetria;
    else if (header == QStringLiteral("TiRiesgo"))
        reg = state.RegRiesgo;
    else if (header == QStringLiteral("TiViScan"))
        reg = state.RegViScan;
    else if (header == QStringLiteral("TiPercentiles"))
        reg = state.RegOrigenPercentiles;
    else if (header == QStringLiteral("TitCC1") || header == QStringLiteral("TiCCS"))
        reg = state.RegBioimpedancia;
    else if (header == QStringLiteral("TiPlanDeObjetivos"))
        reg = state.RegPlanDeObjetivos;
    else if (header == QStringLiteral("TiPlanDeEjercicios"))
        reg = state.RegPlanDeEjercicios;
    else if (header == QStringLiteral("TiValoresDeControl"))
        reg = state.RegValores;
    TDateTime fecha = 0;
    if (header == QStringLiteral("TiTendencias"))
        fecha = state.FechaRegistroSel;
    else
        fecha = GetRegFloat(reg, QStringLiteral("Fecha"));
    if (fecha == 0)
        return {};
    return u' ' + del + u' ' + ShortDateText(fecha);
}

void PintaCabecera(Canvas& canvas, const PageElement& header, const QString& title, const QString& dateText)
{
    const QSize size = canvas.size();
    canvas.clear(HeaderColour);
    canvas.drawLine(QPointF(111, 1), QPointF(size.width() - 10, 1), QPen(SeparatorColour));
    QFont font = canvas.font();
    font.setPointSize(12);
    canvas.setFont(font);
    const QString caps = title.toUpper();
    const qreal x = 40;
    canvas.drawText(QPointF(x, 4), caps, TitleColour);
    if (!dateText.isEmpty()) {
        const qreal h12 = canvas.textHeight();
        const qreal titleWidth = canvas.textWidth(caps + u'W');
        font.setPointSize(8);
        canvas.setFont(font);
        const qreal h8 = canvas.textHeight();
        canvas.drawText(QPointF(x + titleWidth + 10, qRound(h12 * 0.8 + 4) - qRound(h8 * 0.7)), dateText,
                        TitleColour);
    }
    // A collapsed section shows a closed marker, an expanded one an open marker.
    const QPolygonF marker = header.tag == 0 ? QPolygonF({{12, 11}, {24, 11}, {18, 19}})
                                             : QPolygonF({{14, 9}, {22, 15}, {14, 21}});
    canvas.fillPolygon(marker, QBrush(TitleColour), Qt::OddEvenFill);
}
