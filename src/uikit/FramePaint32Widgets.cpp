// The painted widgets that owners draw at the frame's write cursor: small
// buttons, check boxes, chips, the help bubble, chat bubbles, labels with a
// symbol box, circles and the three-part value bar.
#include "uikit/FramePaint32Page.h"

#include "core/ColourGeometry.h"
#include "core/ColourScheme.h"
#include "core/NumberText.h"
#include "core/TextLayout.h"
#include "core/TextRoutines.h"
#include "platform/canvas/Canvas.h"
#include "uikit/UnitGlobal_GR32.h"

namespace {

constexpr int kButtonRowStep = 38;
constexpr int kButtonHeight = 33;

// The tick of a check box on a 400-unit grid.
const QPointF kTick[] = {{2, 230},  {43, 199},  {73, 205},  {116, 276}, {225, 133}, {386, 2},
                         {396, 15}, {249, 174}, {146, 337}, {90, 376},  {31, 253}};

TColor32 c32(const QColor& colour)
{
    return QColorToColor32(colour);
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

bool isNone(const QColor& c)
{
    return !c.isValid() || c.alpha() == 0;
}

// A filled chamfered rectangle without edge.
void chamferedFill(Canvas& canvas, int l, int t, int r, int b, const QColor& fill)
{
    PintaRectanguloBiselado(canvas, TRect{l, t, r, b}, c32(fill), kNoColour32);
}

} // namespace

void FramePaint32Page::PintaBoton(const QString& s1, const QString& s2, int hId, bool Tachado)
{
    if (!m_canvas)
        return;
    const QString caption = QStringLiteral("   ") + s1 + QStringLiteral("   ");
    CursorX += 5;
    const int w = textWidth(caption);
    if (CursorX + w + 3 > rightEdge()) {
        CursorY += kButtonRowStep;
        CursorX = MargenIzquierdo + 5;
    }
    const QColor fill = Tachado ? MixColor(ColorToQColor(0xEAC6A5), 60, Qt::white) : Palette().ColorFondoSombra;
    chamferedFill(*m_canvas, CursorX - 3, CursorY, CursorX + w + 3, CursorY + kButtonHeight, fill);
    if (hId >= 0)
        Focos.Append(EdgesRect(CursorX - 3, CursorY, CursorX + w + 3, CursorY + kButtonHeight), hId, QString());
    CursorY += 10;
    WriteField(caption, s2.isEmpty() ? QString() : QStringLiteral("  ") + s2);
    CursorY -= 10;
    CursorX += 5;
}

void FramePaint32Page::PintaCheckBox(const QString& vCaption, bool vChecked, int vId, const QColor& vColor,
                                     int vMaxWidth)
{
    if (!m_canvas)
        return;
    const int h = Round(m_canvas->textHeight());
    setFontPointSize(10);
    const QColor fontColour = Palette().ColorTexto;
    QString caption = vCaption;
    if (textWidth(caption) > vMaxWidth)
        caption = cutToWidth(caption, vMaxWidth, 2);
    const int itemWidth = textWidth(caption) + h + 6;
    if (CursorX + itemWidth > rightEdge())
        NewLine(1);
    const QRectF box(QPointF(CursorX + 2, CursorY + 2), QPointF(CursorX + h - 2, CursorY + h - 2));
    m_canvas->fillRect(box, MixColor(Qt::white, 30, vColor));
    m_canvas->strokeRect(box, QPen(vId < 0 ? Color32ToQColor(0xFF7F7F7F) : QColor(Qt::black), 1));
    if (vChecked) {
        QPolygonF tick;
        for (const QPointF& p : kTick)
            tick << QPointF(CursorX + p.x() * 0.0259 + 5, CursorY + p.y() * 0.0259 + 2);
        const TColor32 c = c32(withAlpha(fontColour, 0x60));
        PintaPoligono(*m_canvas, tick, int(tick.size()) - 1, c, c);
    }
    m_canvas->drawText(QPointF(CursorX + h + 4, CursorY), caption, fontColour);
    if (vId >= 0)
        Focos.Append(EdgesRect(CursorX - 2, CursorY - 2, CursorX + itemWidth + 2, CursorY + h + 2), vId, QString());
    CursorX += itemWidth + 5;
}

void FramePaint32Page::PintaCirculo(int x1, int y1, int x2, int y2, const QColor& c1, const QColor& c2)
{
    if (!m_canvas || (isNone(c1) && isNone(c2)))
        return;
    const QPointF centre((x1 + x2) / 2.0, (y1 + y2) / 2.0);
    const float radius = float(x2 - x1) / 2;
    QPolygonF poly;
    for (int i = 0; i < 12; ++i) {
        QPointF p;
        PointOnCircleF(centre, p, radius, float(i) / 12);
        poly << p;
    }
    PintaPoligono(*m_canvas, poly, int(poly.size()) - 1, isNone(c1) ? kNoColour32 : c32(c1),
                  isNone(c2) ? kNoColour32 : c32(c2));
}

void FramePaint32Page::PintaCondicion(const QString& sTexto, const QColor&, int hId)
{
    if (!m_canvas)
        return;
    CursorX += 5;
    const int w = textWidth(sTexto);
    if (CursorX + w > rightEdge()) {
        NewLine(1);
        CursorX += 5;
    }
    const int h = textHeight();
    const QRect r = EdgesRect(CursorX - 3, CursorY, CursorX + w + 3, CursorY + Round(0.8 * h));
    m_canvas->fillRect(r, Color32ToQColor(0x407F7F7F));
    if (hId >= 0)
        Focos.Append(r, hId, QString());
    WriteField(sTexto, QString());
    CursorX += 5;
}

void FramePaint32Page::PintaHelp(const QString& s1)
{
    if (!m_canvas)
        return;
    const double size = fontPointSize();
    const int wm = textWidth(QStringLiteral("M"));
    const int hm = Round(textHeight() * 0.7);
    PintaCirculo(CursorX - 2, CursorY, CursorX + wm + 1, CursorY + hm, Color32ToQColor(0x60FFFF00),
                 Color32ToQColor(0x80000000));
    setFontPointSize(size - 2);
    const int wq = textWidth(QStringLiteral("?"));
    m_canvas->drawText(QPointF(CursorX + (wm - wq) / 2, CursorY), QStringLiteral("?"), Color32ToQColor(0xE4000000));
    Focos.Append(EdgesRect(CursorX, CursorY, CursorX + wm - 1, CursorY + hm - 1), FrameZoneId::Help, s1);
    CursorX += 2 * wm;
    setFontPointSize(size);
}

QRect FramePaint32Page::PintaPastillaChat(const QString& s1, bool AlaDerecha)
{
    if (!m_canvas)
        return {};
    tParrafo parrafo;
    parrafo.Color = FontColour;
    parrafo.RecortaLineas(m_canvas, s1, m_width - MargenIzquierdo - MargenDerecho - 34, 0);
    const int used = parrafo.AnchoUsado;
    const int usedHeight = parrafo.AltoUsado;
    int left = CursorX;
    if (AlaDerecha)
        left = m_width - MargenDerecho - used - 21;
    const QRect bubble = EdgesRect(left, CursorY, left + used + 14, CursorY + usedHeight + 10);
    const QColor tint = ColorToQColor(AlaDerecha ? 0x8000 : 255);
    const double l = bubble.left(), t = bubble.top(), r = bubble.right() + 1, b = bubble.bottom() + 1;
    PintaRectanguloRedondeado(*m_canvas, 7, c32(MixColor(QColor(Qt::white), 10, QColor(Qt::black))), l + 5, t + 5, r + 5, b + 5, 0);
    PintaRectanguloRedondeado(*m_canvas, 7, c32(MixColor(tint, 90, Qt::white)), l, t, r, b,
                              c32(withAlpha(MixColor(ColorToQColor(0x808080), 50, Qt::black), 0x40)));
    parrafo.PintaLineas(bubble.left() + 7, bubble.top() + 5);
    CursorX = MargenIzquierdo;
    CursorY += usedHeight + 20;
    return bubble;
}

void FramePaint32Page::PintaGlobito(const QString& vCaption, const QString& vSimbol, int vId,
                                    const QColor& vColorFondo, const QColor& vColorSimbol, int vMaxTextWidth,
                                    const QString& vHint)
{
    if (!m_canvas)
        return;
    const int h = textHeight();
    setFontPointSize(10);
    const QColor fontColour = Palette().ColorTexto;
    const int t = textHeight();
    if (vCaption.isEmpty()) {
        CursorX = MargenIzquierdo;
        CursorY += t + 12;
        return;
    }
    // The cap is the bitmap width less the symbol box and 12 pixels.
    int maxWidth = vMaxTextWidth;
    if (maxWidth <= 0 || maxWidth > m_width - h - 12)
        maxWidth = m_width - MargenIzquierdo - MargenDerecho - h - 18;
    QString caption = vCaption;
    if (textWidth(caption) > maxWidth)
        caption = cutToWidth(caption, maxWidth, 2);
    const int itemWidth = textWidth(caption) + h + 15;
    if (CursorX + itemWidth > rightEdge()) {
        CursorX = MargenIzquierdo;
        CursorY += t + 12;
    }
    PintaRectanguloRedondeado(*m_canvas, 3, c32(MixColor(Qt::white, 30, vColorFondo)), CursorX, CursorY,
                              CursorX + itemWidth, CursorY + t + 6, 0);
    const QRectF symbolBox(QPointF(CursorX + 3, CursorY + 3), QPointF(CursorX + h + 3, CursorY + t + 3));
    m_canvas->fillRect(symbolBox, MixColor(Qt::white, 70, vColorSimbol));
    m_canvas->drawText(QPointF(CursorX + h + 9, CursorY + 3), caption, fontColour);
    if (vSimbol.startsWith(u'$') && vSimbol.size() > 1 && (vSimbol.at(1) == u'A' || vSimbol.at(1) == u'V')) {
        const bool up = vSimbol.at(1) == u'A';
        const double yTop = CursorY + 8;
        const double yBottom = CursorY + t - 2;
        const QPointF a(CursorX + 8, up ? yBottom : yTop);
        const QPointF m(CursorX + h / 2 + 3, up ? yTop : yBottom);
        const QPointF b(CursorX + h - 3, up ? yBottom : yTop);
        const QPen pen(fontColour, 1);
        m_canvas->drawLine(a, m, pen);
        m_canvas->drawLine(m, b, pen);
    } else if (!vSimbol.isEmpty()) {
        m_canvas->drawTextInRect(symbolBox, Qt::AlignCenter, vSimbol, fontColour);
    }
    if (vId >= 0)
        Focos.Append(EdgesRect(CursorX, CursorY, CursorX + h + 6, CursorY + t + 6), vId, vHint);
    CursorX += itemWidth + 6;
}

QString FramePaint32Page::shortenForBar(const QString& label, int room) const
{
    if (textWidth(label) <= room)
        return label;
    QString s = label;
    while (textWidth(s + QStringLiteral("...    ")) > room && s.size() > 2)
        s.chop(1);
    s = s.trimmed();
    if (s.size() > 3)
        s += QStringLiteral("...");
    return s;
}

void FramePaint32Page::PintaBarraHEF(double vI, double vF, double v1, double v2, int h1, int h2, const QString& s1,
                                     const QString& s2, const QString& s3)
{
    if (!m_canvas)
        return;
    const int x0 = CursorX;
    const int g = m_width - MargenDerecho;
    const int th = textHeight();
    const int top = CursorY - Round(0.2 * th);
    const int bottom = CursorY + 2 * Round(0.8 * th);
    const double ppu = SafeDiv(g - x0, vF - vI);
    const bool kcal = vF > 300;
    const double upp = SafeDiv(vF - vI, g - x0);
    if (kcal)
        escala1 = upp;
    else
        escala2 = upp;

    const int m = x0 + Round(ppu * (v1 - vI));
    const double e = v2 != 0 ? v2 : vF - v1;
    const int u = x0 + Round(ppu * (v1 + e - vI));

    const bool percent100 = vF == 100;
    const QColor c1 = Color32ToQColor(percent100 ? 0xFF007F00 : 0xFFFF0000);
    const QColor c2 = Color32ToQColor(percent100 ? 0xFFFF8000 : 0xFF007F00);
    const QColor c3 = Color32ToQColor(0xFFFF0000);
    const auto part = [&](int l, int r, const QColor& c) {
        if (r > l)
            chamferedFill(*m_canvas, l, top, r, bottom, withAlpha(c, 0x32));
    };
    part(x0, m - 6, c1);
    part(m + 6, h2 <= 0 ? u : u - 6, c2);
    if (u != g)
        part(u + 6, g, c3);

    const QColor handle = withAlpha(Qt::black, 0x32);
    if (h1 >= 0)
        Focos.Append(EdgesRect(m - 6, top - 3, m + 6, bottom + 3), h1, QString());
    chamferedFill(*m_canvas, m - 3, top, m + 3, bottom, handle);
    if (h2 >= 0) {
        Focos.Append(EdgesRect(u - 6, top - 3, u + 6, bottom + 3), h2, QString());
        chamferedFill(*m_canvas, u - 3, top, u + 3, bottom, handle);
    }

    if (!kcal) {
        const struct
        {
            const QString& labels;
            int l, r;
            QColor c;
        } parts[] = {{s1, x0, m, c1}, {s2, m, u, c2}, {s3, u, g, c3}};
        const int blanks = textWidth(QStringLiteral("    "));
        for (const auto& p : parts) {
            const int room = p.r - p.l - blanks;
            const QString inside = shortenForBar(PipeField(p.labels, 1), room);
            const QString above = shortenForBar(PipeField(p.labels, 2), room);
            const int centre = (p.l + p.r) / 2;
            if (!inside.isEmpty())
                m_canvas->drawText(QPointF(centre - textWidth(inside) / 2, top + th / 14), inside, p.c);
            if (!above.isEmpty())
                m_canvas->drawText(QPointF(centre - textWidth(above) / 2, top - th - 3), above,
                                   Palette().ColorTextoEtiquetas);
        }
    } else {
        const int w = textWidth(s1);
        int x = (m + u) / 2 - w / 2;
        x = std::clamp(x, x0, std::max(x0, m_width - w - MargenDerecho));
        m_canvas->drawText(QPointF(x, top), s1, FontColour);
        Focos.Append(EdgesRect(m + 3, top - 3, u - 3, bottom + 3), FrameZoneId::KcalBarMiddle, QString());
    }

    setFontPointSize(8);
    const int step = kcal ? 500 : 10;
    const QColor tick = withAlpha(Qt::black, 0x86);
    const int ah = textHeight();
    for (int v = step; v < vF; v += step) {
        const int x = int(MapRangeRound(true, vI, vF, v, x0, g));
        m_canvas->drawLine(QPointF(x, bottom - 6), QPointF(x, bottom), QPen(tick, 1));
        m_canvas->drawText(QPointF(x + 2, bottom - ah - 3 - (kcal ? 5 : 0)), FormatFloat(QStringLiteral("#,##0"), v),
                           tick);
    }
    setFontPointSize(10);
    CursorY = bottom;
}
