#include "uikit/FramePaint32Page.h"

#include "core/ColourGeometry.h"
#include "core/ColourScheme.h"
#include "core/NumberText.h"
#include "core/TextRoutines.h"
#include "platform/canvas/Canvas.h"
#include "uikit/UnitGlobal_GR32.h"

#include <algorithm>

namespace {

constexpr int kFadeRows = 25;

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

} // namespace

QColor Color32TRV(quint32 sColor)
{
    if (sColor == Colors::clNone)
        return QColor(0, 0, 0, 0);
    if (sColor > 0xFFFFFF)
        return Color32ToQColor(sColor);
    return ColorToQColor(TColor(sColor));
}

FramePaint32Page::FramePaint32Page()
{
    FrameFont.setPointSize(8);
}

FramePaint32Page::~FramePaint32Page() = default;

// ---- Measuring and drawing ----

int FramePaint32Page::Round(double v)
{
    return int(RoundHalfEvenInt(v));
}

int FramePaint32Page::textWidth(const QString& s) const
{
    return m_canvas ? Round(m_canvas->textWidth(s)) : 0;
}

int FramePaint32Page::textHeight() const
{
    return m_canvas ? Round(m_canvas->textHeight()) : 0;
}

double FramePaint32Page::fontPointSize() const
{
    return m_canvas ? m_canvas->font().pointSizeF() : FrameFont.pointSizeF();
}

void FramePaint32Page::setFontPointSize(double size)
{
    if (!m_canvas)
        return;
    QFont f = m_canvas->font();
    f.setPointSizeF(size);
    m_canvas->setFont(f);
}

void FramePaint32Page::drawTextAt(int x, int y, const QString& s, const QColor& colour)
{
    if (m_canvas)
        m_canvas->drawText(QPointF(x, y), s, colour);
}

QString FramePaint32Page::cutToWidth(const QString& s, int room, int minLength) const
{
    QString t = s;
    while (textWidth(t + QStringLiteral("...")) > room && t.size() > minLength)
        t.chop(1);
    return t + QStringLiteral("...");
}

// ---- Painting ----

void FramePaint32Page::PaintPage(Canvas& canvas, const QColor& background)
{
    if (AnchoScroll == 0)
        AnchoScroll = 4;
    m_canvas = &canvas;
    m_width = canvas.size().width();
    m_height = canvas.size().height();
    canvas.clear(background);
    Reset();
    m_lineHeight = textHeight();
    if (OnPaint) {
        OnPaint(*this);
    } else {
        const QPen pen(QColor(0, 0, 0, 0x1A), 1);
        canvas.strokeRect(QRectF(0.5, 0.5, m_width - 1, m_height - 1), pen);
        canvas.drawLine(QPointF(0, 0), QPointF(m_width, m_height), pen);
        canvas.drawLine(QPointF(0, m_height), QPointF(m_width, 0), pen);
        WriteText(u' ' + PlaceholderName);
    }
    paintScrollBar(background);
    if (!ModoFocoEnOtroLayer)
        paintHoverOutline();
    m_canvas = nullptr;
}

void FramePaint32Page::paintScrollBar(const QColor& background)
{
    Canvas& c = *m_canvas;
    const int W = m_width;
    const int H = m_height;
    const int A = AnchoScroll;
    const QColor arrow(0, 0, 0, 0x30);
    bool bar = false;
    if (Offset != 0) {
        bar = true;
        for (int i = 1; i <= kFadeRows; ++i)
            c.fillRect(QRectF(0, kFadeRows - i, W, 1), withAlpha(background, std::clamp(Round(i * 10.2), 0, 255)));
        c.fillPolygon(QPolygonF({{double(W - A - 5), 14}, {double(W - 5), 14}, {W - 5 - A / 2.0, 5}}), arrow,
                      Qt::WindingFill);
        c.fillPolygon(QPolygonF({{double(W - A - 5), 25}, {double(W - 5), 25}, {W - 5 - A / 2.0, 16}}), arrow,
                      Qt::WindingFill);
        Focos.Append(EdgesRect(W - A - 8, 0, W + A / 2 - 5, 30), FrameZoneId::ScrollUp, QString());
    }
    if (H < CursorY) {
        bar = true;
        for (int i = 1; i <= kFadeRows; ++i)
            c.fillRect(QRectF(0, H - i, W, 1), withAlpha(background, std::clamp(255 - Round(i * 10.2), 0, 255)));
        c.fillPolygon(QPolygonF({{double(W - A - 5), double(H - 25)}, {double(W - 5), double(H - 25)},
                                 {W - 5 - A / 2.0, double(H - 16)}}),
                      arrow, Qt::WindingFill);
        c.fillPolygon(QPolygonF({{double(W - A - 5), double(H - 14)}, {double(W - 5), double(H - 14)},
                                 {W - 5 - A / 2.0, double(H - 5)}}),
                      arrow, Qt::WindingFill);
        Focos.Append(EdgesRect(W - A - 8, H - 30, W + A / 2 - 5, H - 1), FrameZoneId::ScrollDown, QString());
    }
    if (!bar)
        return;
    const double ratio = SafeDiv(H - 66, CursorY - Offset);
    const double top = ratio * std::abs(Offset) + 30 - 3;
    const double bottom = ratio * (H + std::abs(Offset)) + 30 + 3;
    c.fillPolygon(QPolygonF({{double(W - 5 - A), top}, {double(W - 5), top}, {double(W - 5), bottom},
                             {double(W - 5 - A), bottom}}),
                  arrow, Qt::WindingFill);
    Focos.Append(EdgesRect(W - A - 9, Round(top) - 4, W, Round(bottom) + 4), FrameZoneId::ScrollThumb,
                 QString());
}

void FramePaint32Page::paintHoverOutline()
{
    if (!HoverOutlined())
        return;
    const QRect r = Focos.Zonas.at(ZonaBajoElRaton).r.intersected(QRect(0, 0, m_width, m_height));
    if (r.isEmpty())
        return;
    PintaRectanguloConBorde(*m_canvas, TRect{r.left(), r.top(), r.left() + r.width() - 1, r.top() + r.height() - 1},
                            0, 0, QColorToColor32(Palette().ColorFoco));
}

void FramePaint32Page::repaint()
{
    if (RequestRepaint)
        RequestRepaint();
}

// ---- Cursor ----

void FramePaint32Page::Reset()
{
    if (m_canvas)
        m_canvas->setFont(FrameFont);
    CursorX = MargenIzquierdo;
    CursorY = Offset + MargenSuperior;
    Focos.Empty();
    Focos.Append(EdgesRect(-10, -10, -5, -5), FrameZoneId::Dummy, QString());
    ContadorDeSecciones = 0;
    FontColour = Palette().ColorTexto;
}

void FramePaint32Page::NewLine(double nl)
{
    CursorX = MargenIzquierdo;
    CursorY += Round(nl * 1.2 * textHeight());
}

void FramePaint32Page::WriteText(const QString& text, int iHint, const QString& Ops, const QString& TextoHint)
{
    if (text.isEmpty())
        return;
    const int R = rightEdge();
    QString s = text;
    if (!Ops.contains(u'P')) {
        if (Ops.contains(u'S') && CursorX + textWidth(s) > R)
            NewLine(1);
        if (Ops.contains(u'E') && CursorX + textWidth(s) > R) {
            while (CursorX + textWidth(s + QStringLiteral("...")) > R && s.size() > 1)
                s.chop(1);
            s += QStringLiteral("...");
        }
        const int h = textHeight();
        const int d = Round(0.2 * h);
        const int w = textWidth(s);
        if (CursorY >= -5 * d && CursorY <= m_height + 5 * d) {
            drawTextAt(CursorX, CursorY - d, s, FontColour);
            if (iHint >= 0)
                Focos.Append(EdgesRect(CursorX - 3, CursorY - d, CursorX + w + 3, CursorY - d + h), iHint, TextoHint);
        }
        CursorX += w;
        LastCursorXAfterWrite = CursorX;
        return;
    }
    const int h = textHeight();
    const int d = Round(0.2 * h);
    while (!s.isEmpty()) {
        QString token = CutTokenPlain(s, QStringLiteral(" -\n"));
        const bool breaks = token.contains(u'\r') || token.contains(u'\n');
        if (breaks) {
            token.remove(u'\r');
            token.remove(u'\n');
        }
        if (textWidth(token) > R)
            token = cutToWidth(token, R, 3);
        const int w = textWidth(token);
        if (CursorX + w > R)
            NewLine(1);
        if (CursorYDentroDeMargenes(30)) {
            drawTextAt(CursorX, CursorY - d, token, FontColour);
            if (iHint >= 0)
                Focos.Append(EdgesRect(CursorX, CursorY - d, CursorX + w, CursorY - d + h), iHint, TextoHint);
        }
        CursorX += w;
        if (breaks)
            NewLine(1);
    }
    LastCursorXAfterWrite = CursorX;
}

void FramePaint32Page::WriteField(const QString& sLabel, const QString& sText, int iHint, const QString&)
{
    const int w = textWidth(sLabel + sText);
    const int R = rightEdge();
    if (w < R && CursorX + w > R)
        NewLine(1.25);
    FontColour = Palette().ColorTextoEtiquetas;
    WriteText(sLabel);
    FontColour = Palette().ColorTexto;
    WriteText(sText, iHint, QStringLiteral("E"));
    WriteText(QStringLiteral("   "));
}

bool FramePaint32Page::WriteTitle(const QString& s, const QString& s2, int iHint, bool EsContraible)
{
    bool collapsed = false;
    if (EsContraible) {
        while (SeccionContraida.size() <= ContadorDeSecciones)
            SeccionContraida.append(false);
        collapsed = SeccionContraida.at(ContadorDeSecciones);
    }
    const double size = FrameFont.pointSizeF();
    setFontPointSize(size + 2);
    const QColor previous = FontColour;
    FontColour = Palette().ColorTextoEtiquetas;
    if (EsContraible)
        WriteText(collapsed ? QStringLiteral("+ ") : QStringLiteral("> "), FrameZoneId::SectionBase + ContadorDeSecciones);
    WriteText(s, iHint);
    if (!s2.isEmpty()) {
        CursorX = m_width - textWidth(s2) - 10;
        WriteText(s2);
    }
    NewLine(1);
    setFontPointSize(size);
    FontColour = previous;
    if (!EsContraible)
        return true;
    ++ContadorDeSecciones;
    if (collapsed)
        NewLine(0.5);
    return !collapsed;
}

bool FramePaint32Page::PintaTitulo(const QString& s)
{
    while (SeccionContraida.size() <= ContadorDeSecciones)
        SeccionContraida.append(false);
    const bool collapsed = SeccionContraida.at(ContadorDeSecciones);
    CursorX += 5;
    CursorY += 5;
    const double size = FrameFont.pointSizeF();
    setFontPointSize(size + 2);
    const QColor previous = FontColour;
    FontColour = Palette().ColorTextoEtiquetas;
    WriteText((collapsed ? QStringLiteral("+ ") : QStringLiteral("- ")) + s,
              FrameZoneId::SectionBase + ContadorDeSecciones);
    NewLine(1.5);
    setFontPointSize(size);
    FontColour = previous;
    ++ContadorDeSecciones;
    if (collapsed)
        NewLine(0.5);
    return !collapsed;
}

void FramePaint32Page::WriteColumna(int n, const QString& text, int iHint, const QString& Ops,
                                    const QString& TextoHint, Qt::Alignment Alignment)
{
    if (n < 0 || n >= Columnas.Columna.size())
        return;
    const tColumna col = Columnas.Columna.at(n);
    QString s = text;
    if (textWidth(s) > col.Ancho)
        s = cutToWidth(s, col.Ancho, 3);
    if (s.isEmpty() && iHint >= 0)
        s = QStringLiteral("-");
    const int w = textWidth(s);
    if (Alignment & Qt::AlignRight)
        CursorX = col.Offset + col.Ancho - w;
    else if (Alignment & Qt::AlignHCenter)
        CursorX = col.Offset + (col.Ancho - w) / 2;
    else
        CursorX = col.Offset;
    WriteText(s, iHint, Ops, TextoHint);
}

// ---- Scrolling ----

int FramePaint32Page::ClampedOffset(int newOffset) const
{
    const int v = std::max(newOffset, Offset + m_height - CursorY);
    return std::min(v, 0);
}

void FramePaint32Page::SetOffset(int NewOffset)
{
    const int v = ClampedOffset(NewOffset);
    if (v == Offset)
        return;
    Offset = v;
    repaint();
}

void FramePaint32Page::SetOffsetDelta(int DeltaOffset)
{
    SetOffset(Offset + DeltaOffset);
}

void FramePaint32Page::SetOffsetDeltaPagina(int DeltaOffset)
{
    const int page = m_height - 2 * m_lineHeight;
    SetOffsetDelta(DeltaOffset > 0 ? page : -page);
}

bool FramePaint32Page::ScrollStep(int delta)
{
    const int v = ClampedOffset(Offset + delta);
    ZonaBajoElRaton = -1;
    if (v == Offset)
        return false;
    Offset = v;
    repaint();
    return true;
}

bool FramePaint32Page::ZonaBajoElRatonDentroDelRango() const
{
    return ZonaBajoElRaton >= 0 && ZonaBajoElRaton < Focos.Count();
}

bool FramePaint32Page::CursorYDentroDeMargenes(int MargenAdicional) const
{
    return CursorY >= -MargenAdicional && CursorY <= m_height + MargenAdicional;
}

const tZona* FramePaint32Page::HoveredZone() const
{
    return ZonaBajoElRatonDentroDelRango() ? &Focos.Zonas.at(ZonaBajoElRaton) : nullptr;
}

bool FramePaint32Page::HoverOutlined() const
{
    const tZona* z = HoveredZone();
    return z && z->Id != FrameZoneId::ScrollThumb;
}

QString FramePaint32Page::HoverHint() const
{
    const tZona* z = HoveredZone();
    return z && z->Id != FrameZoneId::ScrollThumb ? z->Tx : QString();
}

// ---- Mouse ----

bool FramePaint32Page::isSectionMarker(int id) const
{
    return id >= FrameZoneId::SectionBase && id <= FrameZoneId::SectionBase + ContadorDeSecciones;
}

FramePaint32Page::MouseDown FramePaint32Page::ImaMouseDown(int y)
{
    LastY = y;
    ZonaBajoElRatonEnElUltimoMouseDown = ZonaBajoElRaton;
    if (!ZonaBajoElRatonDentroDelRango())
        return MouseDown::Continue;
    const int id = Focos.Zonas.at(ZonaBajoElRaton).Id;
    if (isSectionMarker(id)) {
        const int n = id - FrameZoneId::SectionBase;
        while (SeccionContraida.size() <= n)
            SeccionContraida.append(false);
        SeccionContraida[n] = !SeccionContraida.at(n);
        ZonaBajoElRaton = -1;
        repaint();
        return MouseDown::Handled;
    }
    if (id == FrameZoneId::ScrollThumb) {
        ZonaBajoElRaton = -1;
        MoviendoBarraScroll = true;
        return MouseDown::Continue;
    }
    if (id == FrameZoneId::ScrollDown)
        return MouseDown::ArrowDown;
    if (id == FrameZoneId::ScrollUp)
        return MouseDown::ArrowUp;
    return MouseDown::Continue;
}

bool FramePaint32Page::ImaMouseMove(int x, int y)
{
    if (EnScroll || Focos.Count() == 0)
        return false;
    int found = Focos.Buscar(x, y);
    if (MoviendoBarraScroll) {
        const double ratio = SafeDiv(CursorY - Offset, m_height - 60);
        const int v = ClampedOffset(Round(Offset - ratio * (y - LastY)));
        ZonaBajoElRaton = -1;
        if (v != Offset) {
            Offset = v;
            repaint();
        }
        LastY = y;
        found = -1;
    }
    if (found == ZonaBajoElRaton)
        return false;
    ZonaBajoElRaton = found;
    if (!ModoFocoEnOtroLayer)
        repaint();
    return true;
}

void FramePaint32Page::ImaMouseUp()
{
    MoviendoBarraScroll = false;
}

bool FramePaint32Page::ImaMouseLeave()
{
    if (ZonaBajoElRaton == -1)
        return false;
    ZonaBajoElRaton = -1;
    if (!ModoFocoEnOtroLayer)
        repaint();
    return true;
}
