#include "diet/PyramidChart.h"

#include "core/ColourGeometry.h"
#include "core/ColourValues.h"
#include "core/NumberText.h"
#include "platform/canvas/Canvas.h"

#include <algorithm>
#include <cmath>

namespace PyramidChart {

Geometria Calcula(int cw, int ch)
{
    Geometria g;
    g.A = ch - 135 - 120;
    g.B = cw - 240;
    g.e = int(std::lround(0.7 * g.B));
    g.h = int(std::lround(std::sqrt(double(g.e) * g.e - double(g.e / 2) * (g.e / 2))));
    g.s = 0;
    if (g.h > g.A) {
        g.h = g.A;
        g.e = int(std::lround(std::sqrt(double(g.A) * g.A + double(g.A / 2) * (g.A / 2))));
        g.s = int(std::lround(g.B - g.e / 0.7)) / 2;
    }
    g.v = (g.A - g.h) / 2;
    g.y0 = 135 + g.A - g.v;
    g.xL = 120 + g.s;
    return g;
}

std::pair<int, int> AlturasBanda(const Geometria& g, int k)
{
    return {int(std::lround(g.h / 6.0 * (k + 0.05))), int(std::lround(g.h / 6.0 * (k + 0.95)))};
}

namespace {

struct Nivel
{
    TColor color;
    const char* clave1;
    const char* texto1;
    const char* clave2;
    const char* texto2;
};

const Nivel niveles[6] = {
    {0x008000, "127", "Pan, Cereales, Arroz, Pasta y Patatas", nullptr, nullptr},
    {TColor(MixColor(0x008000, 50, 0x0080FF)), "128", "Verduras, Hortalizas y Aceite de Oliva", nullptr, nullptr},
    {0x0080FF, "129", "Leche, Yogur y Queso", nullptr, nullptr},
    {TColor(MixColor(0x0000FF, 50, 0x0080FF)), "130", "Pescados, Carnes Magras y Aves, Huevos,", "131",
     "Legumbres, Frutos Secos"},
    {0x0000FF, "132", "Carne Grasa, Embutidos", nullptr, nullptr},
    {TColor(MixColor(0x0000FF, 50, 0x000080)), "133", "Grasas (Margarina, Mantequilla), Dulces,", "134",
     "Bolleria Industrial, Helados, Refrescos"},
};

QString pct(double v)
{
    return FormatFloat(QStringLiteral("0%"), v);
}

} // namespace

void Pintar(Canvas& canvas, const std::array<double, 7>& piramide, tFocos& zonas, const QColor& fondo,
            const QFont& fuente, const Translate& tra)
{
    zonas.Empty();
    canvas.clear(fondo);
    const int cw = canvas.size().width();
    const int ch = canvas.size().height();
    const TColor f = QColorToColor(fondo);
    QFont titulo = fuente;
    titulo.setBold(true);
    canvas.setFont(titulo);
    canvas.drawText(QPointF(8, 6), tra(QStringLiteral("Pirámide de la Dieta"), QString()), ColorToQColor(Colors::clNavy));
    const Geometria g = Calcula(cw, ch);
    if (g.h <= 0 || g.e <= 0)
        return;
    QFont grande = fuente;
    grande.setPointSize(16);
    auto escribeConZona = [&](double x, double y, const QString& texto, int zona) {
        canvas.drawText(QPointF(x, y), texto, Qt::black);
        if (zona > 0)
            zonas.Append(QRect(int(x), int(y), int(std::lround(canvas.textWidth(texto))),
                               int(std::lround(canvas.textHeight()))),
                         zona, QString::number(zona));
    };
    const double k0 = (g.e / 2.0) / g.h;
    auto mitad = [&](int y) { return int(std::lround(k0 * y)); };
    for (int k = 0; k < 6; ++k) {
        const auto [b, t] = AlturasBanda(g, k);
        QPolygonF poly;
        poly << QPointF(g.xL + mitad(b), g.y0 - b) << QPointF(g.xL + g.e - mitad(b), g.y0 - b)
             << QPointF(g.xL + g.e - mitad(t), g.y0 - t) << QPointF(g.xL + mitad(t), g.y0 - t);
        canvas.fillPolygon(poly, ColorToQColor(TColor(MixColor(int(f), 20, int(niveles[k].color)))), Qt::WindingFill);
        // Share label.
        canvas.setFont(grande);
        const QString texto = pct(piramide[size_t(k)]);
        const double w = canvas.textWidth(texto);
        const double hh = canvas.textHeight();
        double y = g.y0 - t + (t - b) / 2 - int(hh) / 2;
        if (k == 5)
            y += std::lround(0.2 * (t - b));
        escribeConZona(g.xL + g.e / 2 - int(w) / 2, y, texto, k + 1);
        // Level name.
        canvas.setFont(fuente);
        const double xn = g.xL + g.e - mitad(t) + 15;
        canvas.drawText(QPointF(xn, g.y0 - t), tra(QString::fromLatin1(niveles[k].clave1), QString::fromUtf8(niveles[k].texto1)),
                        Qt::black);
        if (niveles[k].clave2)
            canvas.drawText(QPointF(xn + 7, g.y0 - t + 15),
                            tra(QString::fromLatin1(niveles[k].clave2), QString::fromUtf8(niveles[k].texto2)), Qt::black);
    }
    // "Otros".
    const int lado = g.e / 4;
    const QRectF cuadro(g.xL, 135 + g.v, lado, lado);
    canvas.fillRect(cuadro, ColorToQColor(TColor(MixColor(int(f), 20, 0x808080))));
    canvas.setFont(fuente);
    const QString otros = tra(QStringLiteral("Otros"), QString());
    canvas.drawText(QPointF(cuadro.center().x() - canvas.textWidth(otros) / 2,
                            cuadro.center().y() - canvas.textHeight() / 2 - 15),
                    otros, Qt::black);
    canvas.setFont(grande);
    const QString so = pct(piramide[6]);
    escribeConZona(cuadro.center().x() - int(canvas.textWidth(so)) / 2,
                   cuadro.center().y() - int(canvas.textHeight()) / 2 + 5, so, 7);
    canvas.setFont(fuente);
}

QString TextoNivel(const std::vector<tPirDes>& pirDes, int nivel, const Translate& tra)
{
    if (nivel < 1 || nivel > 7)
        return QString();
    std::vector<const tPirDes*> filas;
    for (const tPirDes& p : pirDes)
        if (p.Nivel == nivel && p.Gramos > 0)
            filas.push_back(&p);
    std::stable_sort(filas.begin(), filas.end(), [](const tPirDes* a, const tPirDes* b) { return a->Gramos > b->Gramos; });
    QString out;
    double suma = 0;
    const QString g = tra(QStringLiteral("g."), QString());
    for (const tPirDes* p : filas) {
        out += FormatFloat(QStringLiteral("#,##0"), p->Gramos) + u' ' + g + u' ' + tra(QStringLiteral("de"), QString()) + u' '
               + p->Nombre + u'\n';
        suma += p->Gramos;
    }
    out += u'\n' + FormatFloat(QStringLiteral("#,##0"), suma) + u' ' + g + u' ' + tra(QStringLiteral("en"), QString()) + u' '
           + tra(QStringLiteral("TOTAL"), QString());
    return out;
}

bool AvisoSinNiveles(const std::array<double, 7>& piramide)
{
    return piramide[6] > 99;
}

} // namespace PyramidChart
