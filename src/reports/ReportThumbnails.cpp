/*
 * Paints a small mock-up of a report page in the colours, fonts and sizes of the current style,
 * with a caption and a selection mark above it. The painter lays down shadow and page, then draws
 * either the cover or a title band, a body chosen by report kind and a footer. Body positions are
 * given in rows and columns of a grid, which a helper class turns into pixels. Painting order
 * matters, since later shapes cover earlier ones.
 */
#include "reports/ReportThumbnails.h"

#include "platform/canvas/Canvas.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <algorithm>
#include <cmath>

namespace dietreport {

namespace {

// The smallest size a thumbnail's caption is written in.
constexpr qreal kCaptionFloorPt = 6.0;

const QString kMuestra1 = QStringLiteral("X x X x X x X");

// Draws in grid units on a canvas it only refers to, so the canvas must outlive it.
class Maqueta
{
public:
    Maqueta(Canvas& canvas, qreal unit, const QFont& font) : m_c(canvas), m_u(unit), m_font(font) {}

    // The offsets 5 and 23 are the page's top left corner. With a unit of 7.16, row 1.4 and column
    // 1.4 land on x 15, y 33.
    QPointF at(qreal row, qreal column) const { return QPointF(std::round(m_u * column) + 5, std::round(m_u * row) + 23); }
    void block(const QColor& colour, qreal top, qreal left, qreal bottom, qreal right)
    {
        m_c.fillRect(QRectF(at(top, left), at(bottom, right)), colour);
    }
    void text(const QString& t, const QColor& colour, int size, qreal row, qreal column, int align)
    {
        QFont f = m_font;
        // Sizes shrink with the grid: 32 points at a unit of 7.16 becomes 5. The minimum of 1 is
        // needed because Qt rejects a point size of zero.
        f.setPointSize(qMax(1, int(std::round(size * m_u / 48))));
        m_c.setFont(f);
        const qreal w = m_c.textWidth(t);
        QPointF p = at(row, column);
        // Zero centres the text on the column, a positive value ends it there and a negative one
        // starts it there. The font must already be set, as the width depends on it.
        if (align == 0)
            p.rx() -= w / 2;
        else if (align > 0)
            p.rx() -= w;
        m_c.drawText(p, t, colour);
    }
    // Unlike block, the last argument is a width, not a right edge. An invalid header colour
    // leaves just the translucent grey body.
    void bar(const QColor& header, qreal top, qreal left, qreal bottom, qreal width)
    {
        m_c.fillRect(QRectF(at(top, left), at(bottom, left + width)), QColor(0x7F, 0x7F, 0x7F, 0x20));
        if (header.isValid())
            block(header, top, left, top + 0.6, left + width);
    }

private:
    Canvas& m_c;
    qreal m_u;
    QFont m_font;
};

} // namespace

void PintarMiniatura(Canvas& canvas, const QSize& size, int kind, bool selected, const QString& caption,
                     const EstiloInforme& e, const TextosPortada& portada, const QFont& font)
{
    const int w = size.width();
    const int h = size.height();
    canvas.fillRect(QRectF(0, 0, w, h), Qt::white);
    const bool tall = h >= w;
    // The thumbnail's size decides only the orientation; the unit itself is fixed at about 7.16
    // pixels upright and 5.37 lying.
    const qreal unit = (121.0 - 10) / 15.5 * (tall ? 1 : 0.75);
    const qreal cols = tall ? 13.5 : 19;
    const qreal rows = tall ? 19 : 13.5;
    // Shadow and page.
    canvas.fillRect(QRectF(QPointF(8, 26), QPointF(w - 5, h - 5)), QColor(0, 0, 0, 0x20));
    const QRectF page(QPointF(5, 23), QPointF(w - 8, h - 8));
    canvas.fillRect(page, selected ? QColor(Qt::white) : QColor(0xE6, 0xE6, 0xE6));
    Maqueta m(canvas, unit, font);
    const QColor silver(0xC0, 0xC0, 0xC0);
    // Right edge, footer row and usable width inside a left margin of 1.4. Upright they are 12.1,
    // 17.5 and 10.7.
    const qreal R = cols - 1.4;
    const qreal B = rows - 1.5;
    const qreal W = R - 1.4;
    if (kind == KindPortada) {
        m.block(e.cfp, 4.5, 2, 10, 13);
        m.text(kMuestra1, e.ctp, e.ttp, 5.5, 7.75, 0);
        m.text(QStringLiteral("x X x X x X x"), e.ctp, e.ttp, 7, 7.75, 0);
        m.text(portada.lineas[5], e.ctn, e.ttn, 13, 7.75, 0);
        m.text(portada.lineas[6], e.ctn, e.ttn, 13.5, 7.75, 0);
        m.block(e.cfs, 14.5, 3, 16.5, 12);
        m.text(portada.lineas[6], e.cts, e.tts, 15, 7.75, 0);
        m.text(portada.lineas[6], e.cts, e.tts, 15.75, 7.75, 0);
        for (int i = 0; i < 4; ++i)
            m.text(portada.lineas[i], e.ctn, e.ttn, 17 + 0.5 * i, 7.75, 0);
    } else {
        m.block(e.cft, 1.4, 1.4, 2.75, R);
        m.text(kMuestra1, e.ctt, e.ttt, 1.8, 1.6, -1);
        m.text(kMuestra1, e.ctn, e.ttn, 3, 1.4, -1);
        m.text(kMuestra1, e.ctn, e.ttn, 3, R, 1);
        // Fixed line lengths of our own.
        static const int largos[] = {9, 11, 7, 10, 12, 8, 11, 6, 10, 9, 12, 7, 11, 8, 10, 9, 6, 12, 10, 8, 11, 7, 9, 12, 10, 8, 11, 9, 7, 10};
        auto columnas = [&](int n, qreal top, const std::vector<std::vector<int>>& kinds) {
            // Columns share the width left after gaps of 0.3, so the last one ends at R: three
            // upright columns are about 3.37 wide each. The list passed in needs at least n
            // entries.
            const qreal cw = (W - 0.3 * (n - 1)) / n;
            for (int c = 0; c < n; ++c) {
                qreal y = top;
                for (int bar : kinds[size_t(c)]) {
                    // Code 1 gives a header in the subtitle colour, 2 a silver one, anything else
                    // none. Bars are 2.6 high in steps of 3, leaving a gap of 0.4.
                    m.bar(bar == 1 ? e.cfs : bar == 2 ? silver : QColor(), y, 1.4 + c * (cw + 0.3), y + 2.6, cw);
                    y += 3;
                }
            }
        };
        switch (kind) {
        case KindPremisas:
            for (int i = 0; i < 28; ++i)
                m.text(QStringLiteral("x ").repeated(44), e.ctn, e.ttn, 4 + 0.5 * i, 1.4, -1);
            break;
        case KindFicha:
            // The first bound keeps the index inside the table of lengths, the second keeps text
            // above the footer: 27 lines upright, 16 lying.
            for (int i = 0; i < 30 && 4 + 0.5 * i <= B - 0.5; ++i)
                m.text(QStringLiteral("x ").repeated(largos[i] * 4 / 3), e.ctn, e.ttn, 4 + 0.5 * i, 1.4, -1);
            break;
        case 3: m.bar(e.cfs, 4, 1.4, 5, W); columnas(1, 5.5, {{2, 2, 2}}); break;
        case 4: m.bar(e.cfs, 4, 1.4, 5, W); columnas(3, 5.5, {{2, 2}, {2, 2}, {2, 2}}); break;
        case 5: columnas(2, 4, {{1, 2, 2, 2}, {2, 1, 2, 2}}); break;
        case 6: columnas(3, 4, {{1, 2, 2}, {2, 2}, {2, 1, 2}}); break;
        case 7: m.bar(e.cfs, 4, 1.4, 5, W); columnas(2, 5.5, {{2, 2, 2}, {2, 2, 2}}); break;
        case KindPlanning:
            for (int i = 0; i < 7; ++i) {
                m.bar(e.cfs, 4, 1.4 + 2.6 * i, 4.5, 2.3);
                // Lengths of 6 to 12 divided by 8 give heights of 0.75 to 1.5, taller than the 0.6
                // header and shorter than the step of 2. The index reaches 20 at most.
                for (int j = 0; j < 3; ++j)
                    m.bar(silver, 5 + 2 * j, 1.4 + 2.6 * i, 5 + 2 * j + largos[i * 3 + j] / 8.0, 2.3);
            }
            break;
        case KindCompra: columnas(3, 4, {{1}, {0}, {0}}); break;
        case KindAlternativas: columnas(1, 4, {{1, 1, 1}}); break;
        case KindColectividades:
            for (int i = 0; i < 7; ++i)
                for (int j = 0; j < 4; ++j)
                    m.bar(e.cfs, 4 + 2 * j, 1.4 + 2.6 * i, 5.7 + 2 * j, 2.3);
            break;
        case KindMenuConFotos:
            m.bar(e.cfs, 4, 1.4, 5, W);
            for (int j = 0; j < 3; ++j) {
                m.bar(QColor(), 5.5 + 3.5 * j, 1.4, 8.5 + 3.5 * j, 3.5);
                // Starts 0.3 after the left box ends at 4.9, and its width of W - 3.8 brings it
                // exactly to R.
                m.bar(silver, 5.5 + 3.5 * j, 5.2, 8.5 + 3.5 * j, W - 3.8);
            }
            break;
        case KindMenuDelDia:
            m.bar(e.cfs, 4, 1.4, 5, W);
            for (int i = 0; i < 11; ++i)
                m.text(QStringLiteral("X ").repeated(largos[i] / 2 + 5), e.ctd, e.ttd, 5 + i, 2.4, -1);
            break;
        case KindPlanningVertical:
            for (int i = 0; i < 6; ++i) {
                m.bar(e.cfs, 4, 3.7 + 2.6 * i, 4.5, 2.3);
                for (int j = 0; j < 6; ++j)
                    m.bar(silver, 5 + 1.3 * j, 3.7 + 2.6 * i, 6 + 1.3 * j, 2.3);
            }
            for (int i = 0; i < 6; ++i)
                m.block(e.cfs, 5.5 + 1.3 * i, 1.4, 6 + 1.3 * i, 3.2);
            break;
        // A kind without a case still gets its title band and footer.
        default: break;
        }
        m.block(Qt::black, B, 1.4, B + 0.2, R);
        m.text(kMuestra1, e.ctm, e.ttm, B + 0.5, 1.4, -1);
        m.text(kMuestra1, e.ctm, e.ttm, B + 0.5, R, 1);
    }
    // The veil goes over the finished page but before the caption, which therefore keeps its full
    // colour.
    if (!selected)
        canvas.fillRect(page, QColor(0, 0, 0, 0x0A));
    canvas.strokeRect(page, QPen(QColor(0, 0, 0, 0x80), 1));
    // The caption ends before the selection mark: a long one ("Lista de la
    // Compra") is written smaller, down to a floor, and elided only below it.
    const qreal captionRoom = w - 24 - 2 - 5;
    QFont captionFont = font;
    // A font sized in pixels reports a point size of -1, so it is converted at 96 dots per inch:
    // 16 pixels become 12 points. Without this the shrinking loop below could not run.
    if (captionFont.pointSizeF() <= 0)
        captionFont.setPointSizeF(fontPixelSize(font) * 72.0 / 96.0);
    canvas.setFont(captionFont);
    while (canvas.textWidth(caption) > captionRoom && captionFont.pointSizeF() > kCaptionFloorPt) {
        // Clamping to the floor ends the loop even when the size is not a multiple of the step:
        // 6.3 goes to 6.0.
        captionFont.setPointSizeF(std::max(kCaptionFloorPt, captionFont.pointSizeF() - 0.5));
        canvas.setFont(captionFont);
    }
    QString shown = caption;
    if (canvas.textWidth(shown) > captionRoom) {
        // At least one character stays before the ellipsis, however narrow the room.
        while (shown.size() > 1 && canvas.textWidth(shown + QStringLiteral("…")) > captionRoom)
            shown.chop(1);
        shown += QStringLiteral("…");
    }
    canvas.drawText(QPointF(5, 3), shown, QColor(0x1F, 0x3A, 0x5F));
    // The icon set is loaded on first use and must exist before the pointer is dereferenced below.
    if (!DlgVectorRenders())
        CargaIconosVectoriales();
    // Our icons fill their square, so the mark is drawn small in the corner,
    // clear of the caption.
    canvas.drawImage(QRectF(w - 24, 0, 22, 22),
                     DlgVectorRenders()->Icon(selected ? QStringLiteral("Informe_On") : QStringLiteral("Informe_Off"), 22, 22));
}

} // namespace dietreport
