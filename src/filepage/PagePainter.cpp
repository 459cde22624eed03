/*
 * Draws the headers, group bands, plain element frames and margin strips on the canvas it is
 * given, and works out the header date text and the colour of difference cells. FechaDeCabecera
 * turns the page state into the text that PintaCabecera takes as dateText. The painters clear the
 * whole canvas first, except PintaMarcoDeZona, which draws over what is there and so comes last in
 * PintaElementoBasico. Those that write text leave their font size set on the canvas. Each colour
 * read from the palette has a fixed fallback for an invalid entry.
 */
#include "filepage/PagePainter.h"

#include "core/ColourGeometry.h"
#include "core/ColourScheme.h"
#include "core/DateText.h"
#include "core/RecordText.h"
#include "filepage/PageModel.h"
#include "platform/canvas/Canvas.h"
#include "shell/PatientPageState.h"
#include "uikit/UnitGlobal_GR32.h"

#include <QPen>

#include <algorithm>

namespace {

QColor TitleColour()
{
    return Palette().ColorTextoEtiquetas.isValid() ? Palette().ColorTextoEtiquetas : QColor(24, 62, 104);
}

QColor HeaderColour()
{
    const QColor header = Palette().ColorCabecera.isValid() ? Palette().ColorCabecera : QColor(165, 198, 234);
    return MixColor(header, 50, QColor(Qt::white));
}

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
    // Zero means no date. A header missing from the chain above leaves reg empty and ends at the
    // zero test below with no text.
    TDateTime fecha = 0;
    // This header takes its date straight from the state instead of reading a "Fecha" field from a
    // record.
    if (header == QStringLiteral("TiTendencias"))
        fecha = state.FechaRegistroSel;
    else
        fecha = GetRegFloat(reg, QStringLiteral("Fecha"));
    if (fecha == 0)
        return {};
    // The short date format of the program ("dd/mm/yyyy").
    return u' ' + del + u' ' + FormatDateTime(QStringLiteral("ddddd"), fecha);
}

void PintaCabecera(Canvas& canvas, const QString& title, const QString& dateText, int titleX)
{
    const QSize size = canvas.size();
    const QColor band = HeaderColour();
    canvas.clear(band);
    const TColor32 band32 = QColorToColor32(band);
    PintaFondoBiselado(canvas, band32, band32);
    const QColor separator = Palette().ColorLinea.isValid() ? Palette().ColorLinea : QColor(80, 138, 178);
    canvas.drawLine(QPointF(111, 1), QPointF(size.width() - 10, 1), QPen(separator));
    QFont font = canvas.font();
    font.setPointSize(12);
    canvas.setFont(font);
    const QString caps = title.toUpper();
    canvas.drawText(QPointF(titleX, 4), caps, TitleColour());
    if (!dateText.isEmpty()) {
        const qreal h12 = canvas.textHeight();
        // Measured while the 12 point font is still set, and on the capitals actually drawn; the
        // extra W adds space before the date.
        const qreal titleWidth = canvas.textWidth(caps + u'W');
        font.setPointSize(8);
        canvas.setFont(font);
        const qreal h8 = canvas.textHeight();
        // Lowers the small date towards the foot of the title: with text heights of 20 and 14
        // pixels its y is 20 - 10 = 10, against 4 for the title.
        canvas.drawText(QPointF(titleX + titleWidth + 10, qRound(h12 * 0.8 + 4) - qRound(h8 * 0.7)), dateText,
                        TitleColour());
    }
}

void PintaBanda(Canvas& canvas, const QString& caption)
{
    const QSize size = canvas.size();
    canvas.clear(Palette().ColorFondo.isValid() ? Palette().ColorFondo : QColor(Qt::white));
    QFont font = canvas.font();
    font.setPointSize(12);
    canvas.setFont(font);
    canvas.drawText(QPointF(0, size.height() - canvas.textHeight() - 5), caption, TitleColour());
    // This row is the last one the caption's height reaches, so the line is painted after the text
    // and lies over it.
    canvas.fillRect(QRectF(0, size.height() - 6, size.width(), 1), QBrush(TitleColour()));
}

void PintaMarcoDeZona(Canvas& canvas, const QRect& zone)
{
    // A null rectangle has width and height both 0; one with a single zero side is still framed.
    if (zone.isNull())
        return;
    const QSize size = canvas.size();
    // QRect's right() and bottom() are the last pixels inside the zone, so the limits further down
    // are size - 1 and not size.
    const int left = std::max(0, zone.left() - 2);
    const int top = std::max(0, zone.top() - 2);
    const int right = std::min(size.width() - 1, zone.right() + 2);
    const int bottom = std::min(size.height() - 1, zone.bottom() + 2);
    // The half pixel centres the one-pixel pen on whole pixels. A zone over columns 10 to 19 gives
    // left 8 and right 21, and the stroke from 8.5 to 21.5 colours exactly columns 8 and 21.
    canvas.strokeRect(QRectF(left + 0.5, top + 0.5, right - left, bottom - top),
                      QPen(MixColor(QColor(Qt::white), 50, QColor(0, 0, 0x80))));
}

int PintaElementoBasico(Canvas& canvas, const ElementFrame& frame)
{
    const QSize size = canvas.size();
    canvas.clear(Qt::white);
    if (frame.sheet)
        canvas.fillRect(QRectF(0, 0, size.width(), size.height()), QBrush(QColor(242, 242, 242)));
    int titleHeight = 0;
    if (!frame.title.trimmed().isEmpty()) {
        QFont font = canvas.font();
        font.setPointSize(12);
        canvas.setFont(font);
        canvas.drawText(QPointF(0, 0), frame.title + u' ', Qt::black);
        // Taken after the 12 point font is set. A blank title skips this, so the height stays 0
        // and the frame starts at the top edge.
        titleHeight = qRound(canvas.textHeight());
    }
    // Sheets have their grey background instead of an outline. On a canvas 100 high with a title
    // of 20, the outline runs from 20.5 to 99.5.
    if (!frame.sheet)
        canvas.strokeRect(QRectF(0.5, titleHeight + 0.5, size.width() - 1, size.height() - titleHeight - 1),
                          QPen(QColor(0xD0, 0xD0, 0xD0)));
    // Null zones are dropped by PintaMarcoDeZona, so both rectangles can be passed without a test.
    for (const QRect& r : {frame.zone, frame.zoneExtra})
        PintaMarcoDeZona(canvas, r);
    return titleHeight;
}

QColor ColorSegunElElCampo(const QColor& cl, const QString& campo, bool usarColoresPorCampo)
{
    if (!usarColoresPorCampo)
        return cl;
    // The dots make the search match whole names only: without them "fat" would be found inside
    // "porfat". The lists are in lower case, so the item is lowered too, and a new entry needs a
    // dot on both sides.
    const QString k = u'.' + PipeItem(campo, 2).toLower() + u'.';
    static const QString magras = QStringLiteral(
        ".mlg.mlgratio.masamuscular.indicemuscular.trffm.laffm.raffm.llffm.rlffm.trpmm.lapmm.rapmm.llpmm.rlpmm.");
    static const QString grasas = QStringLiteral(
        ".mg.gradoobesidad.edadmetabolica.mg.porfat.porgrasavisceral.trbfp.trfat.labfp.lafat.rabfp.rafat.llbfp.llfat."
        "rlbfp.rlfat.");
    // An empty item gives "..", which belongs to neither list and ends as grey.
    if (k != QStringLiteral("..") && magras.contains(k))
        return cl;
    // The test is for exactly pure red: a caller's fall colour of any other shade would count as a
    // rise and come out red.
    if (k != QStringLiteral("..") && grasas.contains(k))
        return cl == QColor(0xFF, 0, 0) ? QColor(0, 0x80, 0) : QColor(0xFF, 0, 0);
    return QColor(0x80, 0x80, 0x80);
}

void PintaMargenInferior(Canvas& canvas, const MarginPanels& p)
{
    const QSize size = canvas.size();
    // This panel takes the whole strip, whatever the other flags say.
    if (p.evolutivo) {
        canvas.clear(p.evolutivoColour);
        return;
    }
    canvas.clear(Qt::white);
    if (p.historico)
        canvas.fillRect(QRectF(0, 0, p.historicoWidth, size.height()), QBrush(p.historicoColour));
    // Painted after the history panel, so it covers that panel where the two overlap; it runs from
    // scrollLeft to the right end of the strip.
    if (p.scroll)
        canvas.fillRect(QRectF(p.scrollLeft, 0, size.width() - p.scrollLeft, size.height()), QBrush(p.scrollColour));
}

void PintaMargenDerecho(Canvas& canvas, const MarginPanels& p)
{
    const QSize size = canvas.size();
    // The scroll panel fills the full height here; without it, the tabs colour only the top
    // pestanasHeight pixels and the rest stays white. The evolutivo and historico flags play no
    // part in this strip.
    if (p.scroll) {
        canvas.clear(p.scrollColour);
        return;
    }
    canvas.clear(Qt::white);
    if (p.pestanas)
        canvas.fillRect(QRectF(0, 0, size.width(), p.pestanasHeight), QBrush(p.pestanasColour));
}
