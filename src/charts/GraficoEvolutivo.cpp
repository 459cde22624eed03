/*
 * Turns a patient's records into a table of values per day and works out the scales, margins and
 * coordinate mappings used to plot it. Execute runs the stages in order: the style fills Campos,
 * Llenar builds TD from them, Escalar derives the axes from TD, and the chart is then repainted.
 * TD holds its days newest first, with one slot per field, and 0 in a slot means no value.
 * Dragging is worked out by free functions on a copy of the view, which SetVista stores back in
 * the chart.
 */
#include "charts/GraficoEvolutivo.h"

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

constexpr qint64 PrimerRegistro = 13000001;
constexpr qint64 UltimoRegistro = 13999999;
// A twelfth of 365.25 days, so the 12 month scale spans 365.25 days.
constexpr double DiasPorMes = 30.4375;
// Days per pixel when the data span no time (a single day).
constexpr double DiasPorPixelSinRango = 0.0183;

// An integer of the style: decimal or "$" followed by hexadecimal digits;
// 0 when missing or not a number.
int EnteroDeEstilo(const QString& texto)
{
    const QString t = texto.trimmed();
    bool ok = false;
    int valor = 0;
    // "$FF" gives 255 and "255" gives the same; "$" alone fails to parse and gives 0.
    if (t.startsWith(QLatin1Char('$')))
        valor = int(t.mid(1).toUInt(&ok, 16));
    else
        valor = t.toInt(&ok);
    return ok ? valor : 0;
}

int Redondear(double v)
{
    return int(RoundHalfEvenInt(v));
}

} // namespace

QStringList NombresTiposGraficoEvolutivo()
{
    // The position in this list is the TipoDeGrafico code that the switches test, so the order
    // must not change. Code -1 is also handled but has no name here.
    return {QStringLiteral("Lineas"),
            QStringLiteral("Barras"),
            QStringLiteral("Barras (Diferencias)"),
            QStringLiteral("Lineas (Diferencias)"),
            QStringLiteral("Lineas Individuales"),
            QStringLiteral("Barras Individuales"),
            QStringLiteral("Barras Estrechas"),
            QStringLiteral("Lineas Visitas")};
}

QStringList NombresEscalaHorizontal()
{
    // Positions match the EscalaHorizontal cases in Escalar: 1 to 4 are fixed spans, 5 to 7 count
    // sampled days.
    return {QStringLiteral("Automática"),         QStringLiteral("Ultimo mes"),
            QStringLiteral("Ultimos 3 meses"),    QStringLiteral("Ultimos 6 meses"),
            QStringLiteral("Ultimos 12 meses"),   QStringLiteral("Ultimas 3 muestras"),
            QStringLiteral("Ultimas 6 muestras"), QStringLiteral("Ultimas 12 muestras")};
}

QStringList NombresEscalaVertical()
{
    // Positions match the EscalaVertical cases in Escalar.
    return {QStringLiteral("Automática"), QStringLiteral("De Cero a Máximo"), QStringLiteral("0-120"),
            QStringLiteral("0-180")};
}

bool EsArrastre(int iniX, int x)
{
    // A shift of 5 pixels still counts as a click; 6 in either direction is a drag.
    return std::abs(iniX - x) > 5;
}

CursorArrastre CursorDeArrastre(int tipo, int y, int alto, int margenInferior)
{
    // Below the plot, in the bottom margin, the drag is Dividir whatever the chart type.
    if (y > alto - margenInferior)
        return CursorArrastre::Dividir;
    switch (tipo) {
    case 1:
    case 2:
    case 6:
    case 7:
        return CursorArrastre::Dividir;
    default:
        return CursorArrastre::Desplazar;
    }
}

VistaEvolutivo AplicarArrastre(const VistaEvolutivo& vista, CursorArrastre cursor, int tipo, int numeroDeCampos,
                               int iniX, int x, int anchoImagen)
{
    // Works on a copy; the chart changes when the result is given to SetVista.
    VistaEvolutivo v = vista;
    const int dx = x - iniX;
    if (cursor == CursorArrastre::Dividir) {
        // These two types have no zoom: the same cursor slides the bars by whole pixels.
        if (tipo == 1 || tipo == 2) {
            v.OffsetEnPixels += dx;
        } else {
            // Zoom; a step wider than half the image would make the factor 0
            // or negative, and a long run of steps would grow it without end.
            const double factor = 1.0 + 2.0 * SafeDiv(dx, anchoImagen);
            // With an image 400 wide, dx 40 gives factor 1.2, so more days fit on screen; dx -40
            // gives 0.8 and fewer fit.
            v.DiasPorPixel = std::clamp(v.DiasPorPixel * factor, DiasPorPixelMinimo, DiasPorPixelMaximo);
        }
    } else if (cursor == CursorArrastre::Desplazar) {
        switch (tipo) {
        case 4:
            // Each panel squeezes the time axis by the number of fields, as in DiaAPixelEnPanel,
            // so one pixel of drag is worth that many times more days.
            v.DiaEnUltimoPixel += numeroDeCampos * double(iniX - x) * v.DiasPorPixel;
            break;
        case 0:
        case 3:
        case -1:
            // Dragging right moves the last visible day back: 10 pixels at 2 days per pixel show a
            // right edge 20 days earlier.
            v.DiaEnUltimoPixel += double(iniX - x) * v.DiasPorPixel;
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

GraficoEvolutivo::GraficoEvolutivo()
{
    const TPalette& palette = Palette();
    ColorImagen = palette.ColorFondo;
    ColorFondo = palette.ColorFondo;
    ColorLinea = palette.ColorLinea;
    ColorFuente = QColor(Qt::black);
    Fuente = QFont(DesignFontFamily());
    Fuente.setPointSize(8);
    // Escalar dereferences Metricas without a check, so it must never be left null.
    Metricas = std::make_shared<QtFontMetrics>();
}

void GraficoEvolutivo::SetVista(const VistaEvolutivo& vista)
{
    // Escalar(-1) overwrites these three values, so a dragged view has to be set after scaling,
    // and a repaint that should keep it must not rescale.
    DiasPorPixel = vista.DiasPorPixel;
    DiaEnUltimoPixel = vista.DiaEnUltimoPixel;
    OffsetEnPixels = vista.OffsetEnPixels;
}

QFont GraficoEvolutivo::FuenteDeTamano(double puntos) const
{
    QFont f = Fuente;
    // Qt rejects point sizes of zero or less, hence the floor of 1.
    f.setPointSizeF(std::max(1.0, puntos));
    return f;
}

QString GraficoEvolutivo::FechaTraducida(const QString& formato, TDateTime dia) const
{
    // A TraFecha callback, when set, takes the place of the shared dictionary.
    return TraFecha ? TraFecha(formato, dia) : ModDic().TraFecha(formato, dia);
}

QString GraficoEvolutivo::Traducir(const QString& texto) const
{
    return Tra ? Tra(texto) : ModDic().Tra(texto);
}

void GraficoEvolutivo::Execute(bool bCargarEstilo, bool bLlenar, bool bEscalar, FuenteRegistrosEvolutivo* fuente,
                               Canvas* lienzo)
{
    // The style comes first because the number of fields fixes the slots of each day that Llenar
    // creates. A null source skips the filling and a null canvas skips the drawing.
    if (bCargarEstilo)
        CargarEstilo();
    if (bLlenar && fuente)
        Llenar(*fuente);
    if (bEscalar)
        Escalar(-1);
    if (lienzo)
        Repintar(*lienzo);
}

void GraficoEvolutivo::CargarEstilo()
{
    const QString& e = EstiloEnString;
    Titulo = GetRegStr(e, QStringLiteral("TxtTitulo"), NombreEstilo);
    TipoDeGrafico = GetRegInt(e, QStringLiteral("CbxTipoDeGrafico"), 0);
    EscalaHorizontal = GetRegInt(e, QStringLiteral("CbxEscalaHorizontal"), 0);
    EscalaVertical = GetRegInt(e, QStringLiteral("CbxEscalaVertical"), 0);
    FondoDeReferencia = GetRegBool(e, QStringLiteral("CbxFondoDeReferencia"), false);
    Campos.clear();
    // Fields are numbered from 1 and reading stops at the first gap: with Campo_1 and Campo_3
    // present, just the first is loaded.
    for (int n = 1;; ++n) {
        const QString numero = QString::number(n);
        const QString campo = GetRegStr(e, QStringLiteral("Campo_") + numero);
        if (campo.isEmpty())
            break;
        tCampo c;
        c.Campo = campo;
        c.Texto = GetRegStr(e, QStringLiteral("Texto_") + numero);
        c.Unidad = GetRegStr(e, QStringLiteral("Unidad_") + numero);
        c.Color = EnteroDeEstilo(GetRegStr(e, QStringLiteral("Color_") + numero));
        Campos.push_back(c);
    }
}

void GraficoEvolutivo::Clear()
{
    Campos.clear();
    TD.clear();
}

void GraficoEvolutivo::Llenar(FuenteRegistrosEvolutivo& fuente)
{
    // Emptied before the patient check, so a blank patient leaves an empty chart and not the
    // previous patient's data.
    TD.clear();
    ListaRegistros.clear();
    // Without a patient there is nothing to read (an empty id would match
    // every record without a patient reference).
    if (IdPaciente.trimmed().isEmpty())
        return;
    const QString lista = fuente.GetList(PrimerRegistro, UltimoRegistro,
                                         QStringLiteral("|Ref:") + IdPaciente + QStringLiteral("|"),
                                         QStringLiteral("Fecha"));
    // The list is requested in order of Fecha and reversed here, which puts the newest record
    // first; Escalar relies on that order. A list of nothing but bars and blanks becomes empty, so
    // the loop below does not run.
    ListaRegistros = PipeCount(lista) > 0 && !lista.trimmed().remove(QLatin1Char('|')).isEmpty()
                         ? SepListReverse(lista, QLatin1Char('|'))
                         : QString();
    const int numeroCampos = int(Campos.size());
    const int huecos = std::clamp(numeroCampos, 1, 999);
    const int cuantos = PipeCount(ListaRegistros);
    for (int n = 1; n <= cuantos; ++n) {
        const QString id = PipeItem(ListaRegistros, n);
        bool ok = false;
        const qint64 numero = id.toLongLong(&ok);
        // Skips entries that are not numbers or fall outside the range; the upper limit itself is
        // excluded here.
        if (!ok || numero < PrimerRegistro || numero > UltimoRegistro - 1)
            continue;
        const QString reg = fuente.GetReg(id);
        // Dropping the time of day puts all records of one date in the same row: 45000.75 becomes
        // 45000.
        const TDateTime dia = std::floor(GetRegFloat(reg, QStringLiteral("Fecha")));
        // A day holds at most 999 values: further series get none.
        for (int i = 0; i < std::min(numeroCampos, huecos); ++i) {
            const QString& campo = Campos[size_t(i)].Campo;
            double v = GetRegFloat(reg, campo);
            // This field is not plotted as stored: it is recalculated from the stored number and
            // the record's Serial.
            if (campo == QLatin1String("IndiceMuscular"))
                v = Bio().Im2mc180(GetRegStr(reg, QStringLiteral("Serial")),
                                   GetRegInt(reg, QStringLiteral("IndiceMuscular"), 0));
            // A CT_ field without a value of its own is looked up in Serial under its name without
            // the prefix, and its sign is dropped.
            if (v == 0 && campo.startsWith(QLatin1String("CT_"), Qt::CaseInsensitive))
                v = std::abs(GetTanitaFieldFromSerial(campo.mid(3, 99), GetRegStr(reg, QStringLiteral("Serial"))));
            if (TipoDeGrafico == -1
                && GetRegStr(reg, QStringLiteral("Tabla")).startsWith(QLatin1String("Riesgo"), Qt::CaseInsensitive))
                continue;
            // Zero stands for "no value" throughout the table, so a real zero is never plotted,
            // and a record with date 0 gets no row.
            if (v == 0 || dia == 0)
                continue;
            // A new day is appended at the end, so TD keeps the newest first order of the list.
            auto it = std::find_if(TD.begin(), TD.end(), [dia](const tDiaTD& d) { return d.Dia == dia; });
            if (it == TD.end()) {
                tDiaTD nuevo;
                nuevo.Dia = dia;
                nuevo.Valores.assign(size_t(huecos), 0.0);
                TD.push_back(nuevo);
                it = TD.end() - 1;
            }
            // The records come newest first: the day keeps the newest value,
            // as the file page's thermometers and its data table show it.
            if (it->Valores[size_t(i)] == 0)
                it->Valores[size_t(i)] = v;
            // Type -1 also keeps the source records, including those whose value lost its slot to
            // a newer one.
            if (TipoDeGrafico == -1)
                it->Registros.push_back({id, reg});
        }
    }
}

// With -1 it scales over all the fields and resets the visible time range. With a field index it
// rescales the vertical axis for that field alone and leaves the time range as it was; an index
// past the end uses the last field.
void GraficoEvolutivo::Escalar(int nCampo)
{
    const int numeroCampos = int(Campos.size());
    if (numeroCampos == 0)
        return;
    const int desde = nCampo < 0 ? 0 : std::min(nCampo, numeroCampos - 1);
    const int hasta = nCampo < 0 ? numeroCampos - 1 : desde;
    const int sc = s();

    PesoMaximo = 0;
    // Starting value above any expected reading; if it is still there after the loop, no value was
    // found and the scale falls back to 0-100.
    PesoMinimo = 2147483647.0;
    for (const tDiaTD& d : TD)
        for (int i = desde; i <= hasta && i < int(d.Valores.size()); ++i) {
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

    // Both limits start at 0, so the difference scale always includes the zero line.
    DiferenciaMaximaSup = 0;
    DiferenciaMaximaInf = 0;
    for (int i = desde; i <= hasta; ++i)
        for (size_t c = 0; c + 1 < TD.size(); ++c) {
            const auto& nuevo = TD[c].Valores;
            const auto& viejo = TD[c + 1].Valores;
            if (size_t(i) >= nuevo.size() || size_t(i) >= viejo.size())
                continue;
            // A pair with a missing side is skipped and the gap is not bridged to an older day.
            if (nuevo[size_t(i)] == 0 || viejo[size_t(i)] == 0)
                continue;
            // Newer minus older, so a rise is positive. Values 72, 70, 75 from newest to oldest
            // give +2 and -5, and the limits become 2 and -5.
            const double cambio = nuevo[size_t(i)] - viejo[size_t(i)];
            if (cambio < 0 && cambio < DiferenciaMaximaInf)
                DiferenciaMaximaInf = cambio;
            if (cambio > 0 && cambio > DiferenciaMaximaSup)
                DiferenciaMaximaSup = cambio;
        }

    const FontMetricsSource& m = *Metricas;
    PixelsDegradado = 25 * sc;
    TamanoFuenteTitulo = 12 * sc;
    MargenSuperiorTitulo = int(m.height(FuenteDeTamano(TamanoFuenteTitulo)));
    const int alto10 = int(m.height(FuenteDeTamano(10 * sc)));
    // The difference charts do without the extra text line under the title.
    MargenSuperiorEnPixels =
        MargenSuperiorTitulo + ((TipoDeGrafico == 2 || TipoDeGrafico == 3) ? 0 : alto10 + 5 * sc);
    MargenInferiorEnPixels = alto10 + 6 * sc;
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
            const double alto = Tamano.height() - MargenSuperiorEnPixels - MargenInferiorEnPixels;
            // Lowers the bottom of the scale by about 20 pixels' worth of value, so the minimum
            // stays off the axis. For 60 to 80 over 400 pixels with sc 1, it is 20 / 400 * 20 = 1,
            // giving 59. The margins must already be known at this point.
            ScaleMin = PesoMinimo - SafeDiv(ScaleMax - PesoMinimo, alto) * 20 * sc;
            // Happens when all values are equal: 70 becomes 69 to 72, which avoids a zero range in
            // ValorAPixel.
            if (ScaleMin == ScaleMax) {
                ScaleMin -= 1;
                ScaleMax += 2;
            }
            break;
        }
        case 1:
            // ScaleMax stays at the largest value, set before the switch.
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

    // Measured after the scale is settled, since the label of ScaleMax sets the width. The text is
    // measured at an unscaled size and sc is applied after the clamp: 18 pixels with sc 2 give a
    // margin of 50.
    const int anchoEscala = int(m.width(FuenteDeTamano(12), FormatFloat(QStringLiteral("#,##0"), ScaleMax)));
    MargenIzquierdoEnPixels = std::clamp(anchoEscala, 25, 1000) * sc;

    // A single field stops here, so panels scaled one by one keep a common time axis.
    if (nCampo != -1)
        return;
    if (!TD.empty()) {
        const double ancho =
            Tamano.width() - MargenDerechoEnPixels - MargenIzquierdoEnPixels - PixelsDegradado;
        const TDateTime masNuevo = TD.front().Dia;
        const TDateTime masViejo = TD.back().Dia;
        double span = masNuevo - masViejo;
        // Days between the newest sampled day and the nth one, counting rows of TD and not
        // records. Days 100, 90, 70 and 50 give 30 for n = 3; with fewer than n rows the whole
        // span is used.
        const auto muestras = [&](size_t n) { return TD.size() >= n ? masNuevo - TD[n - 1].Dia : span; };
        switch (EscalaHorizontal) {
        case 1: span = DiasPorMes; break;
        case 2: span = 3 * DiasPorMes; break;
        case 3: span = 6 * DiasPorMes; break;
        case 4: span = 12 * DiasPorMes; break;
        case 5: span = muestras(3); break;
        case 6: span = muestras(6); break;
        case 7: span = muestras(12); break;
        default: break;
        }
        // Three months over 900 pixels give 91.3125 / 900, about 0.1 days per pixel.
        DiasPorPixel = SafeDiv(span, ancho);
        // DiaAPixel divides by this value, so it must not stay at 0.
        if (DiasPorPixel == 0)
            DiasPorPixel = DiasPorPixelSinRango;
    }
    // With data, the right edge lies one right margin beyond the newest day, so in an 800 pixel
    // image with a margin of 25 that day falls on pixel 775. Types 4 and 5 multiply by the number
    // of fields because their panels pack that many times more days into a pixel.
    if (TD.empty())
        DiaEnUltimoPixel = Hoy ? Hoy() : Today();
    else if (TipoDeGrafico == 4 || TipoDeGrafico == 5)
        DiaEnUltimoPixel = TD.front().Dia + numeroCampos * DiasPorPixel * MargenDerechoEnPixels;
    else
        DiaEnUltimoPixel = TD.front().Dia + MargenDerechoEnPixels * DiasPorPixel;
    ReasignarOffsetALinearAlaizquierda = true;
    OffsetEnPixels = 0;
    // No zone is under the mouse until the next hit.
    ZonaBajoElRaton = -1;
}

int GraficoEvolutivo::DiaAPixel(float dia) const
{
    // Counts back from the right edge: with width 800, last day 110 and 0.5 days per pixel, day
    // 100 falls on 800 - 20 = 780.
    return Redondear(Tamano.width() - SafeDiv(DiaEnUltimoPixel - double(dia), DiasPorPixel));
}

int GraficoEvolutivo::DiaAPixelEnPanel(int izquierda, int ancho, int numeroPaneles, float dia) const
{
    // The same mapping inside a panel, where a pixel covers numeroPaneles times more days. For a
    // panel at 200, 200 wide, with 3 panels, 0.5 days per pixel and 30 days back, the result is
    // 200 + 200 - 20 = 380.
    return izquierda + Redondear(ancho - SafeDiv(DiaEnUltimoPixel - double(dia), numeroPaneles * DiasPorPixel));
}

int GraficoEvolutivo::ValorAPixel(float valor) const
{
    const int H = Tamano.height();
    const int MS = MargenSuperiorEnPixels;
    const int MI = MargenInferiorEnPixels;
    const double rango = ScaleMax - ScaleMin;
    const double v = double(valor) - ScaleMin;
    // Pixels grow downwards. In the default case ScaleMin lands on H - MI and ScaleMax on MS: with
    // H 400, MS 40, MI 20 and a 0-100 scale, 50 gives 400 - 170 - 20 = 210. Types 2 and 3 use a
    // shorter plot and raise its base, leaving more room below the lowest difference.
    switch (TipoDeGrafico) {
    case 2:
        return Redondear(H - SafeDiv(v * (H - MS - Redondear(2.5 * MI)), rango)) - Redondear(1.8 * MI);
    case 3:
        return Redondear(H - SafeDiv(v * (H - MS - Redondear(2.5 * MI)), rango)) - Redondear(1.5 * MI);
    default:
        return Redondear(H - SafeDiv(v * (H - MS - MI), rango)) - MI;
    }
}

void GraficoEvolutivo::Zonas_Add(TRect rect, int regId, TDateTime fecha, const QString& texto)
{
    // Corners may come in either order; the hit test needs Left <= Right and Top <= Bottom.
    if (rect.Right < rect.Left)
        std::swap(rect.Left, rect.Right);
    if (rect.Bottom < rect.Top)
        std::swap(rect.Top, rect.Bottom);
    Zonas.push_back({rect, regId, texto, fecha});
}

int GraficoEvolutivo::Zonas_FindByXY(int x, int y) const
{
    const auto dentro = [x, y](const TRect& r) { return r.Left <= x && x <= r.Right && r.Top <= y && y <= r.Bottom; };
    // The current zone wins while the pointer stays inside it, so overlapping zones do not flicker
    // between each other.
    if (ZonaBajoElRatonDentroDelRango() && dentro(Zonas[size_t(ZonaBajoElRaton)].Rect))
        return ZonaBajoElRaton;
    // Searched from the last added, so where zones overlap the later one is found. Edges count as
    // inside, and -1 means no hit.
    for (int i = int(Zonas.size()) - 1; i >= 0; --i)
        if (dentro(Zonas[size_t(i)].Rect))
            return i;
    return -1;
}

bool GraficoEvolutivo::ZonaBajoElRatonDentroDelRango() const
{
    // The stored index can outlive the list it pointed into, so it is checked before indexing
    // Zonas.
    return ZonaBajoElRaton >= 0 && ZonaBajoElRaton < int(Zonas.size());
}
