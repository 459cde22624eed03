/*
 * Turns a chart style string and a patient's records into values per day, and those into the
 * scales, margins and coordinates that the painting reads. The steps feed one another:
 * CargarEstilo fills Campos, Llenar reads those items into TD with the newest day first, and
 * Escalar derives the value range and the days per pixel from TD, ImageSize and Scale. Running
 * them out of order scales old data or reads old series. The drag functions hold no state: they
 * take a view and return a changed copy, which a host passes back through SetView. Zones are added
 * while painting and searched by mouse position.
 */
#include "charts/EvolutionChart.h"

#include "core/ColourScheme.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "patients/TanitaFields.h"
#include "patients/UnitModBio.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr qint64 FirstRecordId = 13000001;
constexpr qint64 LastRecordId = 13999999;
// A twelfth of 365.25 days, so the 12 month scale spans 365.25 days.
constexpr double DaysPerMonth = 30.4375;
// Days per pixel when the data span no time (a single day).
constexpr double DaysPerPixelWithoutSpan = 0.0183;

// An integer of the style: decimal or "$" followed by hexadecimal digits;
// 0 when missing or not a number.
int styleInteger(const QString& hint)
{
    // "$0000FF" gives 255. The hexadecimal branch parses unsigned, so eight digits above 7FFFFFFF
    // are still read and end up as a negative int instead of failing.
    const QString t = hint.trimmed();
    bool ok = false;
    int value = 0;
    if (t.startsWith(QLatin1Char('$')))
        value = int(t.mid(1).toUInt(&ok, 16));
    else
        value = t.toInt(&ok);
    return ok ? value : 0;
}

int roundToInt(double v)
{
    return int(RoundHalfEvenInt(v));
}

} // namespace

// The position in the list is the type number that the style stores and the switches compare with,
// so entries cannot be reordered or inserted in the middle without changing what saved styles
// mean.
QStringList EvolutionChartTypeNames()
{
    return {QStringLiteral("Lineas"),
            QStringLiteral("Barras"),
            QStringLiteral("Barras (Diferencias)"),
            QStringLiteral("Lineas (Diferencias)"),
            QStringLiteral("Lineas Individuales"),
            QStringLiteral("Barras Individuales"),
            QStringLiteral("Barras Estrechas"),
            QStringLiteral("Lineas Visitas")};
}

// Positions match the cases of EscalaHorizontal in Escalar: 1 to 4 set a fixed number of months, 5
// to 7 count days that hold values.
QStringList HorizontalScaleNames()
{
    return {QStringLiteral("Automática"),         QStringLiteral("Ultimo mes"),
            QStringLiteral("Ultimos 3 meses"),    QStringLiteral("Ultimos 6 meses"),
            QStringLiteral("Ultimos 12 meses"),   QStringLiteral("Ultimas 3 muestras"),
            QStringLiteral("Ultimas 6 muestras"), QStringLiteral("Ultimas 12 muestras")};
}

// Positions match EscalaVertical in Escalar.
QStringList VerticalScaleNames()
{
    return {QStringLiteral("Automática"), QStringLiteral("De Cero a Máximo"), QStringLiteral("0-120"),
            QStringLiteral("0-180")};
}

bool IsDrag(int fromX, int x)
{
    // Only horizontal distance counts, in both directions: from 100, the positions 95 and 105 are
    // not yet a drag, 94 and 106 are.
    return std::abs(fromX - x) > 5;
}

DragCursor DragCursorAt(int type, int y, int height, int bottomMargin)
{
    // The strip wins over the type. With a height of 218 and a margin of 20, y = 199 is the first
    // row that gives the split cursor for every type.
    if (y > height - bottomMargin)
        return DragCursor::Split;
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return DragCursor::Split;
    default:
        return DragCursor::Scroll;
    }
}

EvolutionView ApplyDrag(const EvolutionView& view, DragCursor cursor, int type, int seriesCount, int fromX, int x,
                        int imageWidth)
{
    // Works on a copy and measures one step from fromX to x, so a caller that applies it on each
    // move has to feed the result back in and advance fromX.
    EvolutionView v = view;
    const int dx = x - fromX;
    if (cursor == DragCursor::Split) {
        // The bars of types 1 and 2 are placed by pixel offset, not by date, so the split cursor
        // moves them where it zooms the other types.
        if (type == 1 || type == 2) {
            v.OffsetEnPixels += dx;
        } else {
            // Zoom; a step wider than half the image would make the factor 0
            // or negative, and a long run of steps would grow it without end.
            const double factor = 1.0 + 2.0 * SafeDiv(dx, imageWidth);
            // On an image 610 wide, a step of 61 pixels to the right gives the factor 1.2: 0.5
            // days per pixel become 0.6 and more days fit. DiaEnUltimoPixel is untouched, so the
            // zoom is anchored at the right edge.
            v.DiasPorPixel = std::clamp(v.DiasPorPixel * factor, MinDaysPerPixel, MaxDaysPerPixel);
        }
    } else if (cursor == DragCursor::Scroll) {
        switch (type) {
        case 4:
            // One pixel of a panel covers seriesCount times DiasPorPixel days, as in
            // DiaAPixelEnPanel. With 3 series at 0.5, dragging 10 pixels right moves the edge date
            // back 15 days, which keeps the points under the mouse.
            v.DiaEnUltimoPixel += seriesCount * double(fromX - x) * v.DiasPorPixel;
            break;
        case 0:
        case 3:
        case -1:
            // Dragging right lowers the date at the right edge and so brings older days into view:
            // 10 pixels at 0.5 days per pixel are 5 days.
            v.DiaEnUltimoPixel += double(fromX - x) * v.DiasPorPixel;
            break;
        case 5:
            v.OffsetEnPixels += dx;
            break;
        default:
            break;
        }
    }
    return v;
}

EvolutionChart::EvolutionChart()
{
    const TPalette& palette = Palette();
    // Both start from the same palette colour but serve different ends: ImageColour paints the
    // background and the fading edges, ColorFondo is what the bar and title colours are mixed
    // with.
    ImageColour = palette.ColorFondo;
    ColorFondo = palette.ColorFondo;
    ColorLinea = palette.ColorLinea;
    FontColour = QColor(Qt::black);
    ChartFont = QFont(DesignFontFamily());
    ChartFont.setPointSize(8);
    // Escalar dereferences Metrics without a check, so a host that replaces it must supply another
    // object, not null.
    Metrics = std::make_shared<QtFontMetrics>();
}

void EvolutionChart::SetView(const EvolutionView& view)
{
    // Escalar(-1) overwrites all three values, so a saved view has to be set after it. The offset
    // is also replaced by the next bar painting while ReasignarOffsetALinearAlaizquierda is still
    // set.
    DiasPorPixel = view.DiasPorPixel;
    DiaEnUltimoPixel = view.DiaEnUltimoPixel;
    OffsetEnPixels = view.OffsetEnPixels;
}

QFont EvolutionChart::FontOfSize(double points) const
{
    QFont f = ChartFont;
    // QFont needs a size above 0. A ChartFont set in pixels reports -1 points, which also ends up
    // as 1 here.
    f.setPointSizeF(std::max(1.0, points));
    return f;
}

QString EvolutionChart::translatedDate(const QString& format, TDateTime day) const
{
    // The host's function wins when it is set; an empty std::function would throw when called, so
    // the program's dictionary takes over.
    return TraFecha ? TraFecha(format, day) : ModDic().TraFecha(format, day);
}

QString EvolutionChart::translate(const QString& text) const
{
    return Tra ? Tra(text) : ModDic().Tra(text);
}

void EvolutionChart::Execute(bool bCargarEstilo, bool bLlenar, bool bEscalar, EvolutionRecordSource* source,
                             Canvas* canvas)
{
    // The order is fixed because each step reads what the one before it left. A null source skips
    // the filling and keeps the old TD. Escalar uses ImageSize as it stands now, while Repintar
    // takes the size from the canvas only afterwards, so the host must set ImageSize first.
    if (bCargarEstilo)
        CargarEstilo();
    if (bLlenar && source)
        Llenar(*source);
    if (bEscalar)
        Escalar(-1);
    if (canvas)
        Repintar(*canvas);
}

void EvolutionChart::CargarEstilo()
{
    const QString& e = EstiloEnString;
    Titulo = GetRegStr(e, QStringLiteral("TxtTitulo"), NombreEstilo);
    TipoDeGrafico = GetRegInt(e, QStringLiteral("CbxTipoDeGrafico"), 0);
    EscalaHorizontal = GetRegInt(e, QStringLiteral("CbxEscalaHorizontal"), 0);
    EscalaVertical = GetRegInt(e, QStringLiteral("CbxEscalaVertical"), 0);
    FondoDeReferencia = GetRegBool(e, QStringLiteral("CbxFondoDeReferencia"), false);
    Campos.clear();
    // Series are numbered from 1 without gaps: the first missing number ends the list, so Campo_1,
    // Campo_2 and Campo_4 load two series.
    for (int n = 1;; ++n) {
        const QString number = QString::number(n);
        const QString series = GetRegStr(e, QStringLiteral("Campo_") + number);
        if (series.isEmpty())
            break;
        tCampo c;
        c.Campo = series;
        c.Texto = GetRegStr(e, QStringLiteral("Texto_") + number);
        c.Unidad = GetRegStr(e, QStringLiteral("Unidad_") + number);
        c.Color = styleInteger(GetRegStr(e, QStringLiteral("Color_") + number));
        Campos.push_back(c);
    }
}

void EvolutionChart::Clear()
{
    // The style's type and title, the scales and ListaRegistros stay. Without series, a repaint
    // draws only the background and the title.
    Campos.clear();
    TD.clear();
}

void EvolutionChart::Llenar(EvolutionRecordSource& source)
{
    // Emptied before the id is checked, so an unusable id leaves an empty chart and not the
    // previous patient's values.
    TD.clear();
    ListaRegistros.clear();
    // Only a record id is read: an empty id would match every record without
    // a patient, and other text would become conditions of the list query.
    const QString patient = IdPaciente.trimmed();
    bool isNumber = false;
    patient.toULongLong(&isNumber);
    if (!isNumber)
        return;
    // The bars on both sides of the id make the match exact: "|Ref:12|" is not contained in
    // "|Ref:123|".
    const QString list = source.GetList(FirstRecordId, LastRecordId,
                                        QStringLiteral("|Ref:") + patient + QStringLiteral("|"),
                                        QStringLiteral("Fecha"));
    // GetList sorts by ascending date and the reversal puts the newest first, an order that TD
    // inherits and that Escalar and the bar layouts rely on. A list of nothing but bars and blanks
    // counts as empty.
    ListaRegistros = PipeCount(list) > 0 && !list.trimmed().remove(QLatin1Char('|')).isEmpty()
                         ? SepListReverse(list, QLatin1Char('|'))
                         : QString();
    const int seriesCount = int(Campos.size());
    const int valueSlots = std::clamp(seriesCount, 1, 999);
    const int count = PipeCount(ListaRegistros);
    for (int n = 1; n <= count; ++n) {
        const QString id = PipeItem(ListaRegistros, n);
        bool ok = false;
        const qint64 idNumber = id.toLongLong(&ok);
        // The upper limit itself is excluded: 13999998 is the last id that is read.
        if (!ok || idNumber < FirstRecordId || idNumber > LastRecordId - 1)
            continue;
        const QString reg = source.GetReg(id);
        // Dropping the time of day merges all records of a day: 45292.75 and 45292.25 both become
        // 45292.
        const TDateTime day = std::floor(GetRegFloat(reg, QStringLiteral("Fecha")));
        // A day holds at most 999 values: further series get none.
        for (int i = 0; i < std::min(seriesCount, valueSlots); ++i) {
            const QString& series = Campos[size_t(i)].Campo;
            double v = GetRegFloat(reg, series);
            if (series == QLatin1String("IndiceMuscular"))
                v = Bio().Im2mc180(GetRegStr(reg, QStringLiteral("Serial")),
                                   GetRegInt(reg, QStringLiteral("IndiceMuscular"), 0));
            // Only an item that reads 0 is looked up in the serial, under its name without the
            // three characters of the prefix. The absolute value is taken, so a negative reading
            // is plotted as positive.
            if (v == 0 && series.startsWith(QLatin1String("CT_"), Qt::CaseInsensitive))
                v = std::abs(GetTanitaFieldFromSerial(series.mid(3, 99), GetRegStr(reg, QStringLiteral("Serial"))));
            if (TipoDeGrafico == -1
                && GetRegStr(reg, QStringLiteral("Tabla")).startsWith(QLatin1String("Riesgo"), Qt::CaseInsensitive))
                continue;
            // 0 stands for "no value" throughout the chart, so such a reading creates no day. TD
            // therefore holds only days with at least one value.
            if (v == 0 || day == 0)
                continue;
            // Comparing doubles with == is sound here because both sides are whole numbers after
            // the floor. New days go to the end, which keeps the order of the list.
            auto it = std::find_if(TD.begin(), TD.end(), [day](const tDiaTD& d) { return d.Dia == day; });
            if (it == TD.end()) {
                tDiaTD entry;
                entry.Dia = day;
                entry.Valores.assign(size_t(valueSlots), 0.0);
                TD.push_back(entry);
                it = TD.end() - 1;
            }
            // The records come newest first: the day keeps the newest value,
            // as the file page's thermometers and its data table show it.
            if (it->Valores[size_t(i)] == 0)
                it->Valores[size_t(i)] = v;
            // This runs once per series with a value, so a record that supplies three series is
            // listed three times.
            if (TipoDeGrafico == -1)
                it->Registros.push_back({id, reg});
        }
    }
}

void EvolutionChart::Escalar(int nCampo)
{
    const int seriesCount = int(Campos.size());
    if (seriesCount == 0)
        return;
    const int from = nCampo < 0 ? 0 : std::min(nCampo, seriesCount - 1);
    const int to = nCampo < 0 ? seriesCount - 1 : from;
    const int sc = s();

    PesoMaximo = 0;
    // A marker for "nothing found yet": if it survives the loop together with a maximum of 0,
    // there were no values and the range becomes 0 to 100.
    PesoMinimo = 2147483647.0;
    for (const tDiaTD& d : TD)
        for (int i = from; i <= to && i < int(d.Valores.size()); ++i) {
            const double v = d.Valores[size_t(i)];
            if (v == 0)
                continue;
            if (v > PesoMaximo)
                PesoMaximo = v;
            if (v < PesoMinimo)
                PesoMinimo = v;
        }
    if (PesoMaximo == 0 && PesoMinimo == 2147483647.0) {
        PesoMinimo = 0;
        PesoMaximo = 100;
    }
    PesoMaximo = std::max(PesoMaximo, 0.0);

    // The largest fall and rise among the changes the chart draws: type 2's
    // bars compare a day with the nearest older day holding the series, the
    // other types with the next older day, so the scale holds every bar.
    DiferenciaMaximaSup = 0;
    // Both extremes start at 0, so the range of a difference chart always includes the zero line,
    // even when every change is a rise.
    DiferenciaMaximaInf = 0;
    const auto valueAt = [this](size_t day, int series) {
        const auto& v = TD[day].Valores;
        return size_t(series) < v.size() ? v[size_t(series)] : 0.0;
    };
    for (int i = from; i <= to; ++i)
        for (size_t c = 0; c + 1 < TD.size(); ++c) {
            const double newer = valueAt(c, i);
            if (newer == 0)
                continue;
            // With 70, 0 and 68 from newest to oldest, type 2 walks on to 68 and finds +2; the
            // other types stop at the 0 and count no change.
            size_t o = c + 1;
            if (TipoDeGrafico == 2)
                while (o + 1 < TD.size() && valueAt(o, i) == 0)
                    ++o;
            const double older = valueAt(o, i);
            if (older == 0)
                continue;
            const double change = newer - older;
            if (change < 0 && change < DiferenciaMaximaInf)
                DiferenciaMaximaInf = change;
            if (change > 0 && change > DiferenciaMaximaSup)
                DiferenciaMaximaSup = change;
        }

    const FontMetricsSource& m = *Metrics;
    PixelsDegradado = 25 * sc;
    TamanoFuenteTitulo = 12 * sc;
    MargenSuperiorTitulo = int(m.height(FontOfSize(TamanoFuenteTitulo)));
    const int height10 = int(m.height(FontOfSize(10 * sc)));
    // Types 2 and 3 get no extra room here because ValorAPixel already shrinks their plot.
    MargenSuperiorEnPixels =
        MargenSuperiorTitulo + ((TipoDeGrafico == 2 || TipoDeGrafico == 3) ? 0 : height10 + 5 * sc);
    MargenInferiorEnPixels = height10 + 6 * sc;
    MargenDerechoEnPixels = 25 * sc;

    ScaleMax = PesoMaximo;
    if (TipoDeGrafico == -1) {
        ScaleMin = 0;
        ScaleMax = 100;
    } else if (TipoDeGrafico == 2 || TipoDeGrafico == 3) {
        ScaleMin = DiferenciaMaximaInf;
        ScaleMax = DiferenciaMaximaSup;
    } else {
        switch (EscalaVertical) {
        case 0: {
            // The bottom of the scale lies 20 * s pixels' worth of value below the minimum, so the
            // smallest value stays off the axis: from 60 to 80 on 200 pixels with s = 1, it is 60
            // - 20 / 200 * 20 = 58.
            const double plotHeight = ImageSize.height() - MargenSuperiorEnPixels - MargenInferiorEnPixels;
            ScaleMin = PesoMinimo - SafeDiv(ScaleMax - PesoMinimo, plotHeight) * 20 * sc;
            // A single distinct value gives no range to divide by: 70 becomes the scale from 69 to
            // 72.
            if (ScaleMin == ScaleMax) {
                ScaleMin -= 1;
                ScaleMax += 2;
            }
            break;
        }
        case 1:
            ScaleMin = 0;
            break;
        case 2:
            ScaleMin = 0;
            ScaleMax = 120;
            break;
        case 3:
            ScaleMin = 0;
            ScaleMax = 180;
            break;
        default:
            break;
        }
    }

    const int scaleWidth = int(m.width(FontOfSize(12), FormatFloat(QStringLiteral("#,##0"), ScaleMax)));
    // The limits apply before the drawing scale does, so the margin is at least 25 pixels at s = 1
    // and at least 75 at s = 3.
    MargenIzquierdoEnPixels = std::clamp(scaleWidth, 25, 1000) * sc;

    // The panel types call this with a series index in the middle of painting. Going on would
    // reset the scroll position and the zoom at every repaint.
    if (nCampo != -1)
        return;
    if (!TD.empty()) {
        const double width =
            ImageSize.width() - MargenDerechoEnPixels - MargenIzquierdoEnPixels - PixelsDegradado;
        const TDateTime newest = TD.front().Dia;
        const TDateTime oldest = TD.back().Dia;
        double span = newest - oldest;
        // The span back to the nth newest day, or the whole span when there are fewer: for days
        // 100, 90, 70 and 10, samples(3) is 30.
        const auto samples = [&](size_t n) { return TD.size() >= n ? newest - TD[n - 1].Dia : span; };
        switch (EscalaHorizontal) {
        case 1: span = DaysPerMonth; break;
        case 2: span = 3 * DaysPerMonth; break;
        case 3: span = 6 * DaysPerMonth; break;
        case 4: span = 12 * DaysPerMonth; break;
        case 5: span = samples(3); break;
        case 6: span = samples(6); break;
        case 7: span = samples(12); break;
        default: break;
        }
        DiasPorPixel = SafeDiv(span, width);
        // A single day spans nothing, and DiaAPixel divides by this value.
        if (DiasPorPixel == 0)
            DiasPorPixel = DaysPerPixelWithoutSpan;
    }
    // The date at the right edge lies one right margin after the newest day. At 25 pixels and 0.5
    // days per pixel that is 12.5 days; with three panels a pixel holds three times as many days,
    // hence 37.5.
    if (TD.empty())
        DiaEnUltimoPixel = Clock ? Clock() : Today();
    else if (TipoDeGrafico == 4 || TipoDeGrafico == 5)
        DiaEnUltimoPixel = TD.front().Dia + seriesCount * DiasPorPixel * MargenDerechoEnPixels;
    else
        DiaEnUltimoPixel = TD.front().Dia + MargenDerechoEnPixels * DiasPorPixel;
    // Asks the next painting of types 1, 2, 5 or 6 to work out the offset afresh; the bar layout
    // is not known before then.
    ReasignarOffsetALinearAlaizquierda = true;
    OffsetEnPixels = 0;
    ZonaBajoElRaton = -1;
}

int EvolutionChart::DiaAPixel(float day) const
{
    // Counts back from the right edge: with a width of 616, an edge date of 45000 and 0.5 days per
    // pixel, day 44990 falls on x = 596. A float near 45000 resolves 1/256 of a day, ample for
    // whole days.
    return roundToInt(ImageSize.width() - SafeDiv(DiaEnUltimoPixel - double(day), DiasPorPixel));
}

int EvolutionChart::DiaAPixelEnPanel(int left, int width, int panelCount, float day) const
{
    // Each panel shows the same dates on its own smaller width, so a pixel holds panelCount times
    // as many days. With left 200, width 190, three panels and 0.5, ten days before the edge is x
    // = 383.
    return left + roundToInt(width - SafeDiv(DiaEnUltimoPixel - double(day), panelCount * DiasPorPixel));
}

int EvolutionChart::ValorAPixel(float value) const
{
    const int H = ImageSize.height();
    const int MS = MargenSuperiorEnPixels;
    const int MI = MargenInferiorEnPixels;
    const double range = ScaleMax - ScaleMin;
    // Height above the bottom of the scale; y grows downwards, hence the subtraction from H below.
    // With H = 218, MS = 40, MI = 20 and a scale from 0 to 100, the default case maps 0 to 198 and
    // 100 to 40. Types 2 and 3 give up 2.5 MI of height and sit higher, which leaves space beneath
    // falling bars for their text.
    const double v = double(value) - ScaleMin;
    switch (TipoDeGrafico) {
    case 2:
        return roundToInt(H - SafeDiv(v * (H - MS - roundToInt(2.5 * MI)), range)) - roundToInt(1.8 * MI);
    case 3:
        return roundToInt(H - SafeDiv(v * (H - MS - roundToInt(2.5 * MI)), range)) - roundToInt(1.5 * MI);
    default:
        return roundToInt(H - SafeDiv(v * (H - MS - MI), range)) - MI;
    }
}

void EvolutionChart::Zonas_Add(TRect rect, int regId, TDateTime date, const QString& hint)
{
    // Callers may pass the corners in any order: a rising bar of type 2 gives its zero line as top
    // and its upper end as bottom. The hit test needs them sorted.
    if (rect.Right < rect.Left)
        std::swap(rect.Left, rect.Right);
    if (rect.Bottom < rect.Top)
        std::swap(rect.Top, rect.Bottom);
    Zonas.push_back({rect, regId, hint, date});
}

int EvolutionChart::Zonas_FindByXY(int x, int y) const
{
    const auto inside = [x, y](const TRect& r) { return r.Left <= x && x <= r.Right && r.Top <= y && y <= r.Bottom; };
    // The zone already under the mouse is tried first, so the hint does not jump between
    // overlapping zones. After that the search runs backwards, because later zones were painted on
    // top.
    if (ZonaBajoElRatonDentroDelRango() && inside(Zonas[size_t(ZonaBajoElRaton)].Rect))
        return ZonaBajoElRaton;
    for (int i = int(Zonas.size()) - 1; i >= 0; --i)
        if (inside(Zonas[size_t(i)].Rect))
            return i;
    return -1;
}

bool EvolutionChart::ZonaBajoElRatonDentroDelRango() const
{
    // The index can outlive the zones it was taken from, since each painting rebuilds the list, so
    // it is checked before use.
    return ZonaBajoElRaton >= 0 && ZonaBajoElRaton < int(Zonas.size());
}
