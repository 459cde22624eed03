#pragma once
// The layout and mouse rules of the text page frame: a painted page of texts
// and values with click zones, each carrying an integer id (0 and negative
// ids are inert). A host paints the page through the write cursor below
// (columns, line spacing, pages and a footer that turns them) and reacts to
// hints and clicks by zone id. The widget (patients/ui/UnitFrameBioText.h)
// runs these rules over its paint box.
//
// Rectangles keep the platform's meaning: right = left + width and
// bottom = top + height, and a point on the right or bottom edge belongs to
// the rectangle.

#include "core/ColourGeometry.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class Canvas;

struct tZone
{
    QRect r;
    int id = 0;
    QString Tx; // not used
};

// Ids of the footer's page zones.
constexpr int kZonaSiguiente = 999001;
constexpr int kZonaAnterior = 999002;

// What a mouse move asks of the widget.
struct BioTextMouseMove
{
    // A hint to send: an id above 0, or 0 for the empty hint (the mouse left
    // a zone with a positive id).
    std::optional<int> hint;
    bool hideFocus = false;
    // The zone to draw the focus frame around.
    std::optional<QRect> showFocus;
    // The hand cursor (over a zone) or the default one.
    bool hand = false;
};

class FrameBioText
{
public:
    virtual ~FrameBioText() = default;

    std::vector<tZone> Zones;
    int LastRect = -1; // index of the zone under the mouse
    int NumeroColumnas = 1;
    int ColumnaActual = 1; // 1-based
    int MargenEntreColumnas = 0;
    int CursorX = 0;
    int CursorY = 0;
    QMargins Margen;
    int PageCounter = 1;  // the page being laid out
    int CurrentPage = 1;  // the page shown
    int AdditionalBottomMarg = 0;
    bool PageAutoSize = false; // true: no page breaks
    int Lastwidth = 0;
    int LastHeigth = 0;
    // Colour of the texts written.
    TColor FontColor = Colors::clBlack;

    // The canvas the host writes on during a paint, sized as the paint box.
    void SetCanvas(Canvas* canvas) { m_canvas = canvas; }
    Canvas* canvas() const { return m_canvas; }

    void ClearZones() { Zones.clear(); }
    void AddZone(const QRect& r, int id);
    // Index of the first zone whose rectangle holds the point, edges
    // included; -1 for none.
    int FindZone(int x, int y) const;
    void FindID(int i) { (void)i; }

    // Writes at the cursor: in columns when the options hold "." or there
    // are several columns, else flowing on the line. With an id other than
    // 0 the text's rectangle becomes a zone. Texts of pages other than the
    // one shown are laid out but not drawn.
    void WriteText(const QString& Text, int Id, const QString& Opciones);
    // The text word by word (each with its following space), so that lines
    // break between words.
    void WriteMemo(const QString& Text, int Id, const QString& Opciones);
    void NewLine();
    void HalfLine();
    void NewLineAndQuarter();
    void NewLineAndHalf();
    void SetColumnas(int NumCol, int Mec);
    // Writes "Siguiente >>>" and "<<< Anterior" at the foot of the page as
    // the zones that turn it.
    void PaintFooter();
    // The page shown; the widget repaints.
    virtual void SetPageNumber(int Pn) { CurrentPage = Pn; }

    // The paint's opening: records the size, empties the zones and sets
    // the text colour back to black.
    void BeginPaint(const QSize& size);
    // The placeholder of a page nobody painted.
    void PaintPlaceholder();

    // The mouse moved to the point (the frame enabled).
    BioTextMouseMove MouseMove(int x, int y);
    // The zone id a left press at the point reports; 0 for none.
    int ClickedId(int x, int y) const;

    // The focus frame around a zone: grown by 2 on each side, its left edge
    // kept within 0 to 999 and its width at most frameWidth - left - 1.
    static QRect FocusFrame(const QRect& zone, int frameWidth);

private:
    int lineHeight() const;
    void advanceLines(double factor);
    void pageCheck(int height);
    int textWidth(const QString& text) const;
    void drawText(int x, const QString& text, int id);

    Canvas* m_canvas = nullptr;
};
