#include "patients/FrameBioText.h"

#include "core/NumberText.h"
#include "platform/canvas/Canvas.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

bool Holds(const QRect& r, int x, int y)
{
    // right = left + width, bottom = top + height, edges included.
    return x >= r.left() && x <= r.left() + r.width() && y >= r.top() && y <= r.top() + r.height();
}

} // namespace

void FrameBioText::AddZone(const QRect& r, int id)
{
    Zones.push_back(tZone{r, id, QString()});
}

int FrameBioText::FindZone(int x, int y) const
{
    for (std::size_t i = 0; i < Zones.size(); ++i)
        if (Holds(Zones[i].r, x, y))
            return int(i);
    return -1;
}

int FrameBioText::textWidth(const QString& text) const
{
    return m_canvas ? int(std::ceil(m_canvas->textWidth(text) - 1e-9)) : 0;
}

// The height of "Abq" in the current font.
int FrameBioText::lineHeight() const
{
    return m_canvas ? int(std::ceil(m_canvas->textHeight() - 1e-9)) : 0;
}

void FrameBioText::pageCheck(int height)
{
    if (PageAutoSize)
        return;
    if (LastHeigth < height + CursorY + AdditionalBottomMarg + Margen.bottom()) {
        ++PageCounter;
        CursorX = Margen.left();
        CursorY = Margen.top();
    }
}

void FrameBioText::advanceLines(double factor)
{
    const int height = lineHeight();
    CursorX = Margen.left();
    CursorY += int(RoundHalfEvenInt(height * factor));
    pageCheck(height);
}

void FrameBioText::NewLine()
{
    advanceLines(1.0);
}

void FrameBioText::HalfLine()
{
    advanceLines(0.5);
}

void FrameBioText::NewLineAndQuarter()
{
    advanceLines(1.25);
}

void FrameBioText::NewLineAndHalf()
{
    advanceLines(1.5);
}

void FrameBioText::SetColumnas(int NumCol, int Mec)
{
    NumeroColumnas = NumCol;
    MargenEntreColumnas = Mec;
    ColumnaActual = 1;
}

// Draws the text at x on the cursor's line, with its zone when the id is
// not 0, when the page laid out is the page shown.
void FrameBioText::drawText(int x, const QString& text, int id)
{
    if (PageCounter != CurrentPage || !m_canvas)
        return;
    m_canvas->drawText(QPointF(x, CursorY), text, ColorToQColor(FontColor));
    if (id != 0)
        AddZone(QRect(x, CursorY, textWidth(text), lineHeight()), id);
}

void FrameBioText::WriteText(const QString& Text, int Id, const QString& Opciones)
{
    QString text = Text;
    int start;
    if (Opciones.contains(QLatin1Char('.')) || NumeroColumnas > 1) {
        if (ColumnaActual == 1)
            NewLine();
        const int columns = std::max(1, NumeroColumnas);
        const int width =
            (Lastwidth - Margen.right() - Margen.left() - (columns - 1) * MargenEntreColumnas) / columns;
        if (textWidth(text) > width) {
            // Shortened until it fits with "...", keeping at least one character.
            const QString dots = QStringLiteral("...");
            while (text.size() > 1 && textWidth(text + dots) > width)
                text.chop(1);
            text += dots;
        }
        start = (width + MargenEntreColumnas) * (ColumnaActual - 1) + Margen.left();
        ColumnaActual = ColumnaActual >= columns ? 1 : ColumnaActual + 1;
    } else {
        if (CursorX + textWidth(text) > Lastwidth - Margen.right())
            NewLine();
        start = CursorX;
    }
    drawText(start, text, Id);
    CursorX = start + textWidth(text);
}

void FrameBioText::WriteMemo(const QString& Text, int Id, const QString& Opciones)
{
    int from = 0;
    while (from < Text.size()) {
        int space = Text.indexOf(QLatin1Char(' '), from);
        const int end = space < 0 ? int(Text.size()) : space + 1;
        WriteText(Text.mid(from, end - from), Id, Opciones);
        from = end;
    }
}

void FrameBioText::PaintFooter()
{
    if (!m_canvas)
        return;
    FontColor = Colors::clNavy;
    QFont font = m_canvas->font();
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    m_canvas->setFont(font);
    const QString next = QStringLiteral("Siguiente >>>");
    const QString previous = QStringLiteral("<<< Anterior");
    CursorY = LastHeigth - lineHeight() - Margen.bottom() + 5;
    const QColor colour = ColorToQColor(FontColor);
    const int height = lineHeight();
    if (CurrentPage < PageCounter) {
        const int x = Lastwidth - Margen.right() - textWidth(next);
        m_canvas->drawText(QPointF(x, CursorY), next, colour);
        AddZone(QRect(x, CursorY, textWidth(next), height), kZonaSiguiente);
    }
    if (CurrentPage >= 2) {
        const int x = Lastwidth - Margen.right() - 5 - textWidth(previous + QStringLiteral("  ") + next);
        m_canvas->drawText(QPointF(x, CursorY), previous, colour);
        AddZone(QRect(x, CursorY, textWidth(previous), height), kZonaAnterior);
    }
}

void FrameBioText::BeginPaint(const QSize& size)
{
    Lastwidth = size.width();
    LastHeigth = size.height();
    // Each paint starts in the frame's own text colour (the footer leaves navy).
    FontColor = Colors::clBlack;
    Zones.clear();
    LastRect = -1;
}

void FrameBioText::PaintPlaceholder()
{
    if (!m_canvas)
        return;
    const QColor colour = ColorToQColor(FontColor);
    m_canvas->drawText(QPointF(0, 10), QStringLiteral("Título"), colour);
    const QString text = QStringLiteral("Texto Uno");
    const int y = 10 + lineHeight();
    m_canvas->drawText(QPointF(20, y), text, colour);
    AddZone(QRect(20, y, textWidth(text), lineHeight()), 2);
}

BioTextMouseMove FrameBioText::MouseMove(int x, int y)
{
    BioTextMouseMove out;
    if (Zones.empty())
        return out;
    const int found = FindZone(x, y);
    const bool previousActive = LastRect >= 0 && LastRect < int(Zones.size()) && Zones[LastRect].id > 0;
    out.hand = found >= 0;
    if (found < 0) {
        if (previousActive) {
            out.hint = 0;
            out.hideFocus = true;
        }
        LastRect = -1;
        return out;
    }
    if (found != LastRect) {
        if (previousActive) {
            out.hint = 0;
            out.hideFocus = true;
        }
        LastRect = found;
        if (Zones[found].id > 0) {
            out.hint = Zones[found].id;
            out.showFocus = Zones[found].r;
        }
    }
    return out;
}

int FrameBioText::ClickedId(int x, int y) const
{
    const int found = FindZone(x, y);
    return found >= 0 && Zones[found].id > 0 ? Zones[found].id : 0;
}

QRect FrameBioText::FocusFrame(const QRect& zone, int frameWidth)
{
    int left = zone.left() - 2;
    const int top = zone.top() - 2;
    int width = zone.width() + 4;
    const int height = zone.height() + 4;
    left = std::clamp(left, 0, 999);
    width = std::min(width, frameWidth - left - 1);
    return QRect(left, top, std::max(0, width), height);
}
