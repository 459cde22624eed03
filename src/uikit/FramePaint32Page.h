#pragma once
// The page of the drawing frame apart from its widget: the write cursor
// (texts, label-and-value fields, collapsible titles, columns, new lines),
// the painted widgets drawn at the cursor, the click zones of one paint, the
// frame's own scroll bar and the mouse rules (section markers, arrows, thumb
// drag, hover). Everything is drawn through a Canvas, so tests paint a page on
// a recording canvas with fixed font metrics. TFramePaint32 puts it on screen.

#include "uikit/FrameZones.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class Canvas;

// Reserved zone ids (owners use other values).
namespace FrameZoneId {
constexpr int Dummy = 0;
constexpr int Help = 1;
constexpr int KcalBarMiddle = 995;
constexpr int ScrollDown = 999331;
constexpr int ScrollUp = 999332;
constexpr int ScrollThumb = 999333;
constexpr int SectionBase = 999000000;
} // namespace FrameZoneId

// A colour given as the platform gave it: $1FFFFFFF is none (transparent), a
// value above $FFFFFF carries its alpha ($AARRGGBB), anything else is a
// blue-green-red colour made opaque.
QColor Color32TRV(quint32 sColor);

class FramePaint32Page
{
public:
    FramePaint32Page();
    virtual ~FramePaint32Page();

    // ---- State (names as the frame's owners know them) ----
    bool MoviendoBarraScroll = false;
    int LastY = 0;
    bool EnScroll = false;
    int ContadorDeSecciones = 0;
    int AnchoScroll = 0;
    double escala1 = 0;
    double escala2 = 0;
    double escala3 = 0;
    int Offset = 0;
    int CursorX = 0;
    int CursorY = 0;
    int ZonaBajoElRaton = -1;
    int ZonaBajoElRatonEnElUltimoMouseDown = -1;
    int MargenSuperior = 0;
    int MargenDerecho = 0;
    int MargenIzquierdo = 0;
    QList<bool> SeccionContraida;
    tFocos Focos;
    int LastCursorXAfterWrite = 0;
    bool ModoFocoEnOtroLayer = false;
    tColumnas Columnas;

    // The owner's drawing routine, run on every repaint after the page is
    // cleared and the cursor and zones reset.
    std::function<void(FramePaint32Page& page)> OnPaint;
    // Name shown on the placeholder page when there is no drawing routine.
    QString PlaceholderName;

    // ---- Painting ----
    // Paints the whole page on the canvas (its size is the frame's):
    // background, the owner's drawing, the scroll bar and the hover outline.
    void PaintPage(Canvas& canvas, const QColor& background);
    // The canvas of the paint in progress (none outside a paint).
    Canvas* CurrentCanvas() const { return m_canvas; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The frame's font; its point size is the base of titles and widgets.
    QFont FrameFont;
    QColor FontColour;

    // ---- Cursor ----
    void Reset();
    void NewLine(double nl = 1);
    void WriteText(const QString& s, int iHint = -1, const QString& Ops = QString(),
                   const QString& TextoHint = QString());
    void WriteField(const QString& sLabel, const QString& sText, int iHint = -1, const QString& Options = QString());
    bool WriteTitle(const QString& s, const QString& s2 = QString(), int iHint = -1, bool EsContraible = false);
    bool PintaTitulo(const QString& s);
    void WriteColumna(int n, const QString& s, int iHint = -1, const QString& Ops = QString(),
                      const QString& TextoHint = QString(), Qt::Alignment Alignment = Qt::AlignLeft);

    // ---- Widgets at the cursor ----
    void PintaBoton(const QString& s1, const QString& s2, int hId, bool Tachado);
    void PintaCheckBox(const QString& vCaption, bool vChecked, int vId, const QColor& vColor, int vMaxWidth);
    void PintaCondicion(const QString& sTexto, const QColor& cColor, int hId);
    void PintaHelp(const QString& s1);
    QRect PintaPastillaChat(const QString& s1, bool AlaDerecha);
    void PintaGlobito(const QString& vCaption, const QString& vSimbol, int vId, const QColor& vColorFondo,
                      const QColor& vColorSimbol, int vMaxTextWidth, const QString& vHint);
    void PintaCirculo(int x1, int y1, int x2, int y2, const QColor& c1, const QColor& c2);
    void PintaBarraHEF(double vI, double vF, double v1, double v2, int h1, int h2, const QString& s1,
                       const QString& s2, const QString& s3);

    // ---- Scrolling ----
    // The offset that SetOffset would keep: not above 0, and the page's end
    // not above the frame's bottom.
    int ClampedOffset(int newOffset) const;
    void SetOffset(int NewOffset);
    void SetOffsetDelta(int DeltaOffset);
    void SetOffsetDeltaPagina(int DeltaOffset);
    // Length of the page drawn at the last paint.
    int PageLength() const { return CursorY - Offset; }

    bool ZonaBajoElRatonDentroDelRango() const;
    bool CursorYDentroDeMargenes(int MargenAdicional) const;
    // The zone under the mouse, or none.
    const tZona* HoveredZone() const;

    // ---- Mouse ----
    enum class MouseDown
    {
        Continue,     // the owner's handler goes on (reading the zone under the mouse)
        Handled,      // the frame handled it (a section marker); the owner's handler does not run
        ArrowDown,    // an arrow: the frame scrolls while the button is held
        ArrowUp,
    };
    // Mouse-down at a point whose hover was already tracked.
    MouseDown ImaMouseDown(int y);
    // One step of an arrow held down, or of the wheel: moves the offset by
    // delta pixels within the limits; true when it changed.
    bool ScrollStep(int delta);
    // Mouse move: tracks the zone under the mouse and drags the thumb; true
    // when the hovered zone changed.
    bool ImaMouseMove(int x, int y);
    void ImaMouseUp();
    // True when a zone was hovered.
    bool ImaMouseLeave();
    // Whether the hovered zone gets the outline (the thumb does not).
    bool HoverOutlined() const;
    // The hint of the hovered zone (none over the thumb).
    QString HoverHint() const;

    // Repaints the page now (the widget renders it); in tests a plain repaint.
    std::function<void()> RequestRepaint;

protected:
    // Rounded to the nearest integer, halves to even.
    static int Round(double v);
    void repaint();
    int textWidth(const QString& s) const;
    int textHeight() const;
    int rightEdge() const { return m_width - MargenDerecho; }
    void setFontPointSize(double size);
    double fontPointSize() const;
    void drawTextAt(int x, int y, const QString& s, const QColor& colour);
    QString cutToWidth(const QString& s, int room, int minLength) const;

private:
    void paintScrollBar(const QColor& background);
    void paintHoverOutline();
    bool isSectionMarker(int id) const;
    QString shortenForBar(const QString& label, int room) const;

    Canvas* m_canvas = nullptr;
    // Height of "Abc" in the frame's font at the last paint.
    int m_lineHeight = 0;
    int m_width = 0;
    int m_height = 0;
};
