// The painted widgets that owners draw at the frame's write cursor: small
// buttons, check boxes, chips, the help bubble, chat bubbles, labels with a
// symbol box, circles and the three-part value bar.
#include "uikit/FramePaint32Page.h"

#include "uikit/FramePaintShapes.h"

#include "core/ColourScheme.h"
#include "core/NumberText.h"
#include "core/TextRoutines.h"
#include "platform/canvas/Canvas.h"

using namespace frame_paint;

namespace {

constexpr int kButtonRowStep = 38;
constexpr int kButtonHeight = 33;

// The tick of a check box on a 400-unit grid.
const QPointF kTick[] = {{2, 230},  {43, 199},  {73, 205},  {116, 276}, {225, 133}, {386, 2},
                         {396, 15}, {249, 174}, {146, 337}, {90, 376},  {31, 253}};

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
    const QColor fill = Tachado ? mixColour(bgr(0xEAC6A5), Qt::white, 60) : Palette().ColorFondoSombra;
    m_canvas->fillPolygon(chamfered(CursorX - 3, CursorY, CursorX + w + 3, CursorY + kButtonHeight), fill,
                          Qt::WindingFill);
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
    const int h = roundInt(m_canvas->textHeight());
    setFontPointSize(10);
    const QColor fontColour = Palette().ColorTexto;
    QString caption = vCaption;
    if (textWidth(caption) > vMaxWidth)
        caption = cutToWidth(caption, vMaxWidth, 2);
    const int itemWidth = textWidth(caption) + h + 6;
    if (CursorX + itemWidth > rightEdge())
        NewLine(1);
    const QRectF box(QPointF(CursorX + 2, CursorY + 2), QPointF(CursorX + h - 2, CursorY + h - 2));
    m_canvas->fillRect(box, mixColour(Qt::white, vColor, 30));
    m_canvas->strokeRect(box, QPen(vId < 0 ? argb(0xFF7F7F7F) : QColor(Qt::black), 1));
    if (vChecked) {
        QPolygonF tick;
        for (const QPointF& p : kTick)
            tick << QPointF(CursorX + p.x() * 0.0259 + 5, CursorY + p.y() * 0.0259 + 2);
        const QColor c = withAlpha(fontColour, 0x60);
        m_canvas->fillPolygon(tick, c, Qt::WindingFill);
        m_canvas->strokePolyline(tick, QPen(c, 1), true);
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
    const double radius = (x2 - x1) / 2.0;
    QPolygonF poly;
    for (int i = 0; i < 12; ++i)
        poly << pointOnCircle(centre, radius, i / 12.0);
    if (!isNone(c1))
        m_canvas->fillPolygon(poly, c1, Qt::WindingFill);
    if (!isNone(c2))
        m_canvas->strokePolyline(poly, QPen(c2, 1), true);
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
    const QRect r = EdgesRect(CursorX - 3, CursorY, CursorX + w + 3, CursorY + roundInt(0.8 * h));
    m_canvas->fillRect(r, argb(0x407F7F7F));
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
    const int hm = roundInt(textHeight() * 0.7);
    PintaCirculo(CursorX - 2, CursorY, CursorX + wm + 1, CursorY + hm, argb(0x60FFFF00), argb(0x80000000));
    setFontPointSize(size - 2);
    const int wq = textWidth(QStringLiteral("?"));
    m_canvas->drawText(QPointF(CursorX + (wm - wq) / 2, CursorY), QStringLiteral("?"), argb(0xE4000000));
    Focos.Append(EdgesRect(CursorX, CursorY, CursorX + wm - 1, CursorY + hm - 1), FrameZoneId::Help, s1);
    CursorX += 2 * wm;
    setFontPointSize(size);
}

QRect FramePaint32Page::PintaPastillaChat(const QString& s1, bool AlaDerecha)
{
    if (!m_canvas)
        return {};
    // The text laid out in lines no wider than the room (words that do not
    // fit alone are cut with "...").
    const int room = m_width - MargenIzquierdo - MargenDerecho - 34;
    QStringList lines;
    for (const QString& paragraph : s1.split(u'\n')) {
        QString line;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (textWidth(candidate) <= room || line.isEmpty()) {
                line = textWidth(candidate) <= room ? candidate : cutToWidth(candidate, room, 1);
                continue;
            }
            lines << line;
            line = textWidth(word) <= room ? word : cutToWidth(word, room, 1);
        }
        lines << line.trimmed();
    }
    int used = 0;
    for (const QString& l : lines)
        used = std::max(used, textWidth(l));
    const int lineHeight = textHeight();
    const int usedHeight = int(lines.size()) * lineHeight;
    int left = CursorX;
    if (AlaDerecha)
        left = m_width - MargenDerecho - used - 21;
    const QRect bubble = EdgesRect(left, CursorY, left + used + 14, CursorY + usedHeight + 10);
    const QColor tint = AlaDerecha ? bgr(0x8000) : bgr(255);
    const QPolygonF outline = roundedOutline(bubble.left(), bubble.top(), bubble.right() + 1, bubble.bottom() + 1, 7);
    m_canvas->fillPolygon(outline.translated(5, 5), mixColour(Qt::white, Qt::black, 10), Qt::WindingFill);
    m_canvas->fillPolygon(outline, mixColour(tint, Qt::white, 90), Qt::WindingFill);
    m_canvas->strokePolyline(outline, QPen(withAlpha(mixColour(bgr(0x808080), Qt::black, 50), 0x40), 1), true);
    for (int i = 0; i < lines.size(); ++i)
        m_canvas->drawText(QPointF(bubble.left() + 7, bubble.top() + 5 + i * lineHeight), lines.at(i), FontColour);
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
    const QPolygonF back = roundedOutline(CursorX, CursorY, CursorX + itemWidth, CursorY + t + 6, 3);
    m_canvas->fillPolygon(back, mixColour(Qt::white, vColorFondo, 30), Qt::WindingFill);
    const QRectF symbolBox(QPointF(CursorX + 3, CursorY + 3), QPointF(CursorX + h + 3, CursorY + t + 3));
    m_canvas->fillPolygon(roundedOutline(symbolBox.left(), symbolBox.top(), symbolBox.right(), symbolBox.bottom(), 3),
                          mixColour(Qt::white, vColorSimbol, 70), Qt::WindingFill);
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
    const int top = CursorY - roundInt(0.2 * th);
    const int bottom = CursorY + 2 * roundInt(0.8 * th);
    const double ppu = SafeDiv(g - x0, vF - vI);
    const bool kcal = vF > 300;
    const double upp = SafeDiv(vF - vI, g - x0);
    if (kcal)
        escala1 = upp;
    else
        escala2 = upp;

    const int m = x0 + roundInt(ppu * (v1 - vI));
    const double e = v2 != 0 ? v2 : vF - v1;
    const int u = x0 + roundInt(ppu * (v1 + e - vI));

    const bool percent100 = vF == 100;
    const QColor c1 = percent100 ? argb(0xFF007F00) : argb(0xFFFF0000);
    const QColor c2 = percent100 ? argb(0xFFFF8000) : argb(0xFF007F00);
    const QColor c3 = argb(0xFFFF0000);
    const auto part = [&](int l, int r, const QColor& c) {
        if (r > l)
            m_canvas->fillPolygon(chamfered(l, top, r, bottom), withAlpha(c, 0x32), Qt::WindingFill);
    };
    part(x0, m - 6, c1);
    part(m + 6, h2 <= 0 ? u : u - 6, c2);
    if (u != g)
        part(u + 6, g, c3);

    const QColor handle = withAlpha(Qt::black, 0x32);
    if (h1 >= 0)
        Focos.Append(EdgesRect(m - 6, top - 3, m + 6, bottom + 3), h1, QString());
    m_canvas->fillPolygon(chamfered(m - 3, top, m + 3, bottom), handle, Qt::WindingFill);
    if (h2 >= 0) {
        Focos.Append(EdgesRect(u - 6, top - 3, u + 6, bottom + 3), h2, QString());
        m_canvas->fillPolygon(chamfered(u - 3, top, u + 3, bottom), handle, Qt::WindingFill);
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
