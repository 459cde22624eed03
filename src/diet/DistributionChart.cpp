#include "diet/DistributionChart.h"

#include "core/ColourGeometry.h"
#include "core/ColourValues.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "platform/canvas/Canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace DistributionChart {

namespace {
constexpr int ML = 30, MT = 5, MR = 5, MB = 15;

QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}

// Draws on a worker of Qt's global thread pool while the caller goes on;
// Espera (and the destructor) waits for the end. The raster engine hands
// every blend of more than about a hundred spans to that pool in slices; the
// chart's many thin translucent lines make thousands of such hand-offs,
// whose waking and waiting cost several times the pixels themselves. On a
// worker of the pool the engine blends on that one thread, with the same
// pixels. With no worker free (or already on one) it draws at once, here.
class DibujoAparte
{
public:
    explicit DibujoAparte(std::function<void()> dibuja) : m_dibuja(std::move(dibuja))
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        if (pool->contains(QThread::currentThread()) || !pool->tryStart([this] {
                m_dibuja();
                m_hecho.release();
            })) {
            m_dibuja();
            m_hecho.release();
        }
    }
    ~DibujoAparte() { Espera(); }
    DibujoAparte(const DibujoAparte&) = delete;
    DibujoAparte& operator=(const DibujoAparte&) = delete;

    void Espera()
    {
        if (m_esperado)
            return;
        m_hecho.acquire();
        m_esperado = true;
    }

private:
    std::function<void()> m_dibuja;
    QSemaphore m_hecho;
    bool m_esperado = false;
};

// Markers: a 6-pixel square filled at alpha $40 and edged at alpha $80, both
// antialiased. Drawn as shapes, their thousand small fills and edges cost
// more than all the lines; they are drawn from 10-pixel images instead. The
// opacity of fill and edge together depends only on where the square falls
// inside its pixels, kept to an eighth of a pixel: one mask per offset, made once,
// and one image per offset and series colour.
constexpr int LadoMarca = 10;
constexpr int Octavos = 8;

const QImage& MascaraMarca(int qx, int qy)
{
    static const std::array<QImage, Octavos * Octavos> mascaras = [] {
        std::array<QImage, Octavos * Octavos> m;
        for (int y = 0; y < Octavos; ++y)
            for (int x = 0; x < Octavos; ++x) {
                QImage img(LadoMarca, LadoMarca, QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::transparent);
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing, true);
                QPainterPath marca;
                marca.addRect(QRectF(1 + double(x) / Octavos, 1 + double(y) / Octavos, 6, 6));
                marca.setFillRule(Qt::WindingFill);
                p.fillPath(marca, QColor(0, 0, 0, 0x40));
                p.strokePath(marca, QPen(QColor(0, 0, 0, 0x80), 1));
                p.end();
                m[size_t(y * Octavos + x)] = img;
            }
        return m;
    }();
    return mascaras[size_t(qy * Octavos + qx)];
}

// The mask in the colour (premultiplied).
QImage MarcaEnColor(const QImage& mascara, const QColor& color)
{
    QImage img(mascara.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb rgb = color.rgb() & 0x00FFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* de = reinterpret_cast<const QRgb*>(mascara.constScanLine(y));
        QRgb* a = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            a[x] = qPremultiply(rgb | (QRgb(qAlpha(de[x])) << 24));
    }
    return img;
}

// Where the marker of a point goes: the image's corner and its mask.
struct PosicionMarca
{
    QPoint esquina;
    int qx = 0;
    int qy = 0;
};

PosicionMarca PosicionDe(const QPointF& centro)
{
    auto parte = [](double v, int* entero, int* cuarto) {
        *entero = int(std::floor(v));
        *cuarto = int(std::lround((v - *entero) * Octavos));
        if (*cuarto == Octavos) {
            ++*entero;
            *cuarto = 0;
        }
    };
    PosicionMarca m;
    int x = 0, y = 0;
    parte(centro.x(), &x, &m.qx);
    parte(centro.y(), &y, &m.qy);
    m.esquina = QPoint(x - 4, y - 4);
    return m;
}
} // namespace

Datos Llenar(const TDieta_Q11& dieta, const tArrayCCa& cca, const NutrientMatrix& matrix,
             const EvaluationOptions& options, int nDias)
{
    Datos d;
    for (int i = 0; i < int(cca.size()); ++i)
        if (cca[size_t(i)].EsRangoNutriente())
            d.NutInCca.push_back(i);
    d.Val.assign(d.NutInCca.size(), std::vector<float>(size_t(std::max(0, nDias)), 0.f));
    if (d.NutInCca.empty() || nDias <= 0)
        return d;
    // Each day on an evaluator and rows of its own.
    PremiseEvaluator evaluator;
    for (int dia = 1; dia <= nDias; ++dia) {
        tArrayCCa rows = cca;
        evaluator.Calcula(dieta, rows, matrix, options, tafTodo, dia, -1, -1);
        applyToRows(evaluator, rows);
        for (size_t s = 0; s < d.NutInCca.size(); ++s) {
            const tCcaRegQ11& r = rows[size_t(d.NutInCca[s])];
            d.Val[s][size_t(dia - 1)] = float(r.EnGramos > 0 ? r.EnGramos : r.Real);
        }
    }
    for (auto& serie : d.Val) {
        double suma = 0;
        for (float v : serie)
            suma += v;
        const double f = SafeDiv(100, suma);
        for (float& v : serie)
            v = float(v * f);
    }
    return d;
}

std::pair<double, double> Rango(const Datos& d)
{
    double mx = FLT_MIN, mn = FLT_MAX;
    for (const auto& serie : d.Val)
        for (float v : serie) {
            mx = std::max(mx, double(v));
            mn = std::min(mn, double(v));
        }
    if (mx - mn < 12) {
        const double g = 12 - (mx - mn);
        mn -= g / 2;
        mx += g / 2;
    }
    return {mn, mx};
}

double XColumna(int j, int n, int w)
{
    const double P = (w - 1) - ML - MR;
    return ML + 15 + j * SafeDiv(P - 30, n - 1);
}

double YValor(double v, double min, double max, int h)
{
    const double Q = (h - 1) - MT - MB;
    return MT + Q - (5 + (v - min) * SafeDiv(Q - 10, max - min));
}

std::vector<int> LineasGrid(double min, double max)
{
    min = std::clamp(min, -5000.0, 5000.0);
    max = std::clamp(max, -5000.0, 5000.0);
    std::vector<int> out;
    for (int m = 5 * int(std::floor(min / 5)); m <= 5 * int(std::ceil(max / 5)); m += 5)
        if (m >= min && m <= max)
            out.push_back(m);
    return out;
}

QString TextoPunto(int j, TDateTime fechaInicio, double valor, const QString& nutriente, const Translate& tra)
{
    QString t = tra(QStringLiteral("Día")) + u' ' + QString::number(j + 1);
    if (fechaInicio != 0)
        t += QStringLiteral(": ") + NombresDiaSemana().value(DayOfTheWeek(fechaInicio + j) - 1);
    t += QStringLiteral("\r\n") + FormatFloat(QStringLiteral("0.00%"), valor) + u' ' + tra(QStringLiteral("de")) + u' '
         + nutriente;
    return t;
}

void Pintar(Canvas& canvas, const Datos& d, const tArrayCCa& cca, TDateTime fechaInicio, int hover, tFocos& focos,
            const QColor& fondo, const Translate& tra)
{
    focos.Empty();
    canvas.clear(fondo);
    const int W = canvas.size().width();
    const int H = canvas.size().height();
    const double P = (W - 1) - ML - MR;
    const double Q = (H - 1) - MT - MB;
    if (d.Val.empty())
        return;
    const int n = int(d.Val.front().size());
    auto [mn, mx] = Rango(d);
    // Axis.
    canvas.drawLine(QPointF(ML, H - 1 - MB), QPointF(W - 1 - MR, H - 1 - MB), QPen(argb(0x8000007F), 1));
    // Day columns.
    const QColor colorDias = ColorToQColor(TColor(MixColor(0x800000, 50, int(QColorToColor(fondo)))));
    // Lines of one colour are drawn as one path: every call on the canvas
    // costs far more than its pixels.
    QPainterPath rejilla;
    for (int j = 0; j < n; ++j) {
        const double x = XColumna(j, n, W);
        rejilla.moveTo(x, MT);
        rejilla.lineTo(x, MT + Q);
        const QString label = tra(QStringLiteral("Día")) + u' ' + QString::number(j + 1);
        canvas.drawText(QPointF(x - canvas.textWidth(label) / 2, MT + Q + 1), label, colorDias);
    }
    // Percentage grid, labels bottom-up without overlapping.
    const QColor colorPct = ColorToQColor(TColor(MixColor(0x808080, 50, int(QColorToColor(fondo)))));
    const double th = canvas.textHeight();
    double limite = H - 1;
    for (int m : LineasGrid(mn, mx)) {
        const double y = YValor(m, mn, mx, H);
        rejilla.moveTo(ML, y);
        rejilla.lineTo(ML + P, y);
        const QString label = NumToText(99, false, m) + QStringLiteral("% ");
        const double top = y - th / 2;
        if (top + th <= limite) {
            canvas.drawText(QPointF(ML - canvas.textWidth(label), top), label, colorPct);
            limite = top;
        }
    }
    // Even share band.
    const double yb = YValor(n > 0 ? 100.0 / n : 0, mn, mx, H);
    QPainterPath banda;
    for (int k = -1; k <= 1; ++k) {
        banda.moveTo(ML, yb + k);
        banda.lineTo(ML + P, yb + k);
    }
    // Series: their lines and markers' places here; the grid, the band and
    // the series are drawn on a worker while the points' zones are made here.
    struct Serie
    {
        QColor color;
        QPainterPath uniones; // the joining lines, 1 pixel above and below
        std::vector<PosicionMarca> marcas;
    };
    const int k = int(d.Val.size());
    std::vector<Serie> series(size_t(std::max(0, k)));
    for (int i = 0; i < k; ++i) {
        const float hue = std::fmod(float(i) / float(k + 1) + 0.66f, 1.f);
        Serie& s = series[size_t(i)];
        s.color = QColor::fromRgba(HslToColor32(hue, 0.99f, 0.3f));
        QPolygonF arriba, abajo;
        for (int j = 0; j < n; ++j) {
            const QPointF pt(XColumna(j, n, W), YValor(d.Val[size_t(i)][size_t(j)], mn, mx, H));
            arriba << pt + QPointF(0, -1);
            abajo << pt + QPointF(0, 1);
            s.marcas.push_back(PosicionDe(pt));
        }
        if (n > 1) {
            s.uniones.addPolygon(arriba);
            s.uniones.addPolygon(abajo);
        }
    }
    DibujoAparte dibujo([&] {
        // Axis-parallel lines need no antialiasing (and cost half as much without).
        canvas.save();
        canvas.setAntialiasing(false);
        canvas.strokePath(rejilla, QPen(argb(0x207F7F7F), 1));
        canvas.strokePath(banda, QPen(argb(0x2000007F), 1));
        canvas.restore();
        for (const Serie& s : series) {
            if (!s.uniones.isEmpty()) {
                QColor lineas = s.color;
                lineas.setAlpha(0x60);
                canvas.strokePath(s.uniones, QPen(lineas, 1));
            }
            std::array<QImage, Octavos * Octavos> imagenes;
            for (const PosicionMarca& m : s.marcas) {
                QImage& img = imagenes[size_t(m.qy * Octavos + m.qx)];
                if (img.isNull())
                    img = MarcaEnColor(MascaraMarca(m.qx, m.qy), s.color);
                canvas.drawImage(QPointF(m.esquina), img);
            }
        }
    });
    for (int i = 0; i < k; ++i) {
        const int fila = d.NutInCca[size_t(i)];
        if (fila < 0 || fila >= int(cca.size()))
            continue;
        for (int j = 0; j < n; ++j) {
            const double v = d.Val[size_t(i)][size_t(j)];
            const QPointF pt(XColumna(j, n, W), YValor(v, mn, mx, H));
            const QRect zona = EdgesRect(int(std::lround(pt.x() - 8)), int(std::lround(pt.y() - 8)),
                                         int(std::lround(pt.x() + 8)), int(std::lround(pt.y() + 8)));
            focos.Append(zona, j + i * 1000, TextoPunto(j, fechaInicio, v, cca[size_t(fila)].Nut.Nombre, tra));
        }
    }
    dibujo.Espera();
    // Hover glow.
    if (hover >= 0 && hover < focos.Count()) {
        QRect r = focos.Zonas[hover].r;
        r.setLeft(std::max(0, r.left()));
        r.setRight(std::min(W - 1, r.right()));
        const quint32 alfas[5] = {0x60, 0x40, 0x30, 0x20, 0x10};
        for (int g = 0; g < 5; ++g) {
            const QRectF rr = QRectF(r.adjusted(g, g, -1 - g, -1 - g)).adjusted(0.5, 0.5, 0.5, 0.5);
            canvas.strokeRect(rr, QPen(argb((alfas[g] << 24) | 0x7F), 1));
        }
    }
}

} // namespace DistributionChart
