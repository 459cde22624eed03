// The distribution chart of 31 days and 30 nutrients drawn by the chart's
// painter (grid and series on one worker thread, markers from small images
// placed to an eighth of a pixel) is the picture the plain drawing on the calling
// thread gives, within the antialiasing of the markers' edges: the drawing
// below is that plain drawing, shape for shape, in the same order. The
// recording canvas shows what is drawn: one stroke for the grid, one for the
// band, and per series one stroke of its joining lines and its 31 markers.
#include "diet/DistributionChart.h"

#include "core/ColourGeometry.h"
#include "core/ColourValues.h"
#include "core/NumberText.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"
#include "support/Screenshot.h"

#include <QPainterPath>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString same(const QString& s)
{
    return s;
}

// 30 series over 31 days, each day's share varying, and their rows.
DistributionChart::Datos Datos31x30(tArrayCCa& cca)
{
    DistributionChart::Datos d;
    cca.assign(30, tCcaRegQ11());
    for (int i = 0; i < 30; ++i) {
        cca[size_t(i)].Nut.Nombre = QStringLiteral("Nutriente %1").arg(i);
        d.NutInCca.push_back(i);
        std::vector<float> serie(31);
        double suma = 0;
        for (int j = 0; j < 31; ++j) {
            serie[size_t(j)] = float(1 + std::fmod(i * 37.7 + j * 13.1, 9.0));
            suma += serie[size_t(j)];
        }
        for (float& v : serie)
            v = float(v * 100 / suma);
        d.Val.push_back(serie);
    }
    return d;
}

// The chart drawn shape by shape on the calling thread.
void PintarLlano(Canvas& canvas, const DistributionChart::Datos& d, int hover, const tFocos& focos, const QColor& fondo)
{
    using namespace DistributionChart;
    constexpr int ML = 30, MT = 5, MR = 5, MB = 15;
    canvas.clear(fondo);
    const int W = canvas.size().width();
    const int H = canvas.size().height();
    const double P = (W - 1) - ML - MR;
    const double Q = (H - 1) - MT - MB;
    const int n = int(d.Val.front().size());
    auto [mn, mx] = Rango(d);
    canvas.drawLine(QPointF(ML, H - 1 - MB), QPointF(W - 1 - MR, H - 1 - MB), QPen(QColor::fromRgba(0x8000007F), 1));
    const QColor colorDias = ColorToQColor(TColor(MixColor(0x800000, 50, int(QColorToColor(fondo)))));
    QPainterPath rejilla;
    for (int j = 0; j < n; ++j) {
        const double x = XColumna(j, n, W);
        rejilla.moveTo(x, MT);
        rejilla.lineTo(x, MT + Q);
        const QString label = QStringLiteral("Día ") + QString::number(j + 1);
        canvas.drawText(QPointF(x - canvas.textWidth(label) / 2, MT + Q + 1), label, colorDias);
    }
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
    canvas.save();
    canvas.setAntialiasing(false);
    canvas.strokePath(rejilla, QPen(QColor::fromRgba(0x207F7F7F), 1));
    const double yb = YValor(100.0 / n, mn, mx, H);
    QPainterPath banda;
    for (int k = -1; k <= 1; ++k) {
        banda.moveTo(ML, yb + k);
        banda.lineTo(ML + P, yb + k);
    }
    canvas.strokePath(banda, QPen(QColor::fromRgba(0x2000007F), 1));
    canvas.restore();
    const int k = int(d.Val.size());
    for (int i = 0; i < k; ++i) {
        QColor c = QColor::fromRgba(HslToColor32(std::fmod(float(i) / float(k + 1) + 0.66f, 1.f), 0.99f, 0.3f));
        QPolygonF arriba, abajo;
        QPainterPath marcas;
        for (int j = 0; j < n; ++j) {
            const QPointF pt(XColumna(j, n, W), YValor(d.Val[size_t(i)][size_t(j)], mn, mx, H));
            arriba << pt + QPointF(0, -1);
            abajo << pt + QPointF(0, 1);
            marcas.addRect(QRectF(pt.x() - 3, pt.y() - 3, 6, 6));
        }
        QPainterPath uniones;
        uniones.addPolygon(arriba);
        uniones.addPolygon(abajo);
        c.setAlpha(0x60);
        canvas.strokePath(uniones, QPen(c, 1));
        marcas.setFillRule(Qt::WindingFill);
        c.setAlpha(0x40);
        canvas.fillPath(marcas, c);
        c.setAlpha(0x80);
        canvas.strokePath(marcas, QPen(c, 1));
    }
    QRect r = focos.Zonas[hover].r;
    r.setLeft(std::max(0, r.left()));
    r.setRight(std::min(W - 1, r.right()));
    const quint32 alfas[5] = {0x60, 0x40, 0x30, 0x20, 0x10};
    for (int g = 0; g < 5; ++g)
        canvas.strokeRect(QRectF(r.adjusted(g, g, -1 - g, -1 - g)).adjusted(0.5, 0.5, 0.5, 0.5),
                          QPen(QColor::fromRgba((alfas[g] << 24) | 0x7F), 1));
}

} // namespace

TEST(DistributionChartPicture, ThePictureOf31DaysAnd30NutrientsIsTheShapeByShapeDrawing)
{
    tArrayCCa cca;
    const DistributionChart::Datos d = Datos31x30(cca);
    const QSize size(1200, 220);
    const int hover = 31 * 4 + 7;

    QImage pintada(size, QImage::Format_ARGB32_Premultiplied);
    tFocos focos;
    {
        ImageCanvas canvas(pintada);
        DistributionChart::Pintar(canvas, d, cca, 0, hover, focos, Qt::white, same);
    }
    ASSERT_EQ(focos.Count(), 31 * 30);
    QImage llana(size, QImage::Format_ARGB32_Premultiplied);
    {
        ImageCanvas canvas(llana);
        PintarLlano(canvas, d, hover, focos, Qt::white);
    }
    // Only pixels of the markers differ, by less than a tenth of full scale.
    std::vector<bool> enMarca(size_t(size.width() * size.height()), false);
    for (const auto& zona : focos.Zonas) {
        const QPoint c = zona.r.center();
        for (int y = std::max(0, c.y() - 5); y <= std::min(size.height() - 1, c.y() + 5); ++y)
            for (int x = std::max(0, c.x() - 5); x <= std::min(size.width() - 1, c.x() + 5); ++x)
                enMarca[size_t(y * size.width() + x)] = true;
    }
    int distintos = 0;
    int fuera = 0;
    int maximo = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = pintada.pixel(x, y);
            const QRgb b = llana.pixel(x, y);
            if (a == b)
                continue;
            ++distintos;
            if (!enMarca[size_t(y * size.width() + x)])
                ++fuera;
            maximo = std::max({maximo, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                               std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    EXPECT_LE(maximo, 24) << distintos << " pixels differ";
    EXPECT_EQ(fuera, 0) << distintos << " pixels differ";
    pintada.save(ScreenshotPath(QStringLiteral("DistributionChart-31x30")));
    llana.save(ScreenshotPath(QStringLiteral("DistributionChart-31x30-shapes")));

    // Painted again from a worker of the pool (as a repaint there would be):
    // the same picture.
    QImage enHilo(size, QImage::Format_ARGB32_Premultiplied);
    QSemaphore hecho;
    QThreadPool::globalInstance()->start([&] {
        {
            // The painting ends before the test goes on: the image is read and freed there.
            ImageCanvas canvas(enHilo);
            tFocos otros;
            DistributionChart::Pintar(canvas, d, cca, 0, hover, otros, Qt::white, same);
        }
        hecho.release();
    });
    hecho.acquire();
    EXPECT_TRUE(enHilo == pintada);

    // What is drawn: grid and band unsmoothed, then per series its lines and
    // its markers, in its colour.
    RecordingCanvas grabada(size);
    DistributionChart::Pintar(grabada, d, cca, 0, -1, focos, Qt::white, same);
    std::vector<const CanvasRecord*> formas;
    for (const CanvasRecord& r : grabada.records())
        if (r.kind == CanvasRecord::Kind::StrokePath || r.kind == CanvasRecord::Kind::Image)
            formas.push_back(&r);
    ASSERT_EQ(formas.size(), 2u + 32u * 30u);
    EXPECT_FALSE(formas[0]->antialiased);
    EXPECT_FALSE(formas[1]->antialiased);
    for (int i = 0; i < 30; ++i) {
        const CanvasRecord& lineas = *formas[size_t(2 + 32 * i)];
        EXPECT_TRUE(lineas.antialiased);
        EXPECT_EQ(lineas.kind, CanvasRecord::Kind::StrokePath);
        EXPECT_EQ(lineas.polygons.size(), 2) << i;
        EXPECT_EQ(lineas.polygons[0].size(), 31) << i;
        EXPECT_EQ(lineas.colour.alpha(), 0x60);
        for (int j = 0; j < 31; ++j) {
            const CanvasRecord& marca = *formas[size_t(3 + 32 * i + j)];
            ASSERT_EQ(marca.kind, CanvasRecord::Kind::Image) << i << " " << j;
            EXPECT_EQ(marca.rect.size(), QSizeF(10, 10));
            // Its centre is the point's, within a pixel; its middle is the
            // series colour at the fill's opacity.
            const QPointF centro(DistributionChart::XColumna(j, 31, size.width()),
                                 focos.Zonas[i * 31 + j].r.center().y());
            EXPECT_LT(std::abs(marca.rect.x() + 4 - centro.x()), 1.0) << i << " " << j;
            const QColor medio = QColor::fromRgba(qUnpremultiply(marca.image.pixel(5, 5)));
            EXPECT_EQ(medio.alpha(), 0x40);
            EXPECT_LE(std::abs(medio.red() - lineas.colour.red()), 3) << i << " " << j;
            EXPECT_LE(std::abs(medio.green() - lineas.colour.green()), 3) << i << " " << j;
            EXPECT_LE(std::abs(medio.blue() - lineas.colour.blue()), 3) << i << " " << j;
        }
    }
}
