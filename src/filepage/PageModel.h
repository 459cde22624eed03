#pragma once
// The model of the patient file page: its elements in page order (section
// headers and the charts, thermometers, sheets and texts that follow them),
// each with its configuration lines and the marks the layout reads, the
// layout pass that places them in rows under their headers, the hot zones
// the painters register while they draw, the sections' collapse state and
// the small geometry helpers the painters share. Headless: the page window
// gives each element's place to its image.

#include "core/DateTimeTypes.h"

#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ini {
class IniFile;
}
struct PatientPageDecisions;

struct PageElement
{
    QString name;
    QStringList label;      // "Name=value" lines ("Tipo=Gráfico", "Título=...")
    QString caption;        // a header's title
    QString helpKeyword;    // "FSL": the element always starts a new row
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int maxWidth = 0;       // size constraints: three times the nominal size
    int maxHeight = 0;
    bool visible = false;
    bool available = true;  // false: nothing to show (the element gives up its place)
    int tag = 0;            // headers: 0 expanded, -1 collapsed
    bool iconTile = false;  // a data sheet shown as a 48 x 48 icon button (compact mode)
    int pinturas = 0;       // paints counted by the developer's diagnostic frame

    bool isHeader() const { return name.startsWith(QStringLiteral("Ti"), Qt::CaseInsensitive); }
    bool isBand() const { return name.startsWith(QStringLiteral("Fb")); }
    bool startsRow() const { return helpKeyword.contains(QStringLiteral("FSL")); }
    // The value of a label line; empty when the line is missing.
    QString value(const QString& line) const;
};

// One hot zone of an element: a hover hint and an id for its user.
struct tTmZonas
{
    // Rectangles are given by their corners: left(), top(), right() and
    // bottom() are the zone's edges, all inside it.
    QRect LocalRect;       // normalised, in the element's own pixels
    int LocalTabOrder = 0; // the owner's place in the page order; -1 given away
    QString Texto;         // hint; a single blank means none
    int Id = 0;
    QRect ZonaExtra;       // a second area of the zone, empty when unused
};

class PageModel
{
public:
    // The page's design elements, in page order, at their design sizes.
    PageModel();

    std::vector<PageElement>& elements() { return m_elements; }
    const std::vector<PageElement>& elements() const { return m_elements; }
    // The element at place n of the page order, or null.
    PageElement* FindTabOrder(int n);
    PageElement* find(const QString& name);
    int tabOrderOf(const QString& name) const;

    // Page geometry and state.
    int SbxWidth = 1200;
    int SbxHeight = 800;
    int SbxOfsetY = 0;      // 0 or negative
    int SbxOfsetYMax = 0;
    bool ModoCompacto = true;
    bool NoRecoloques = false;

    int gap() const { return ModoCompacto ? 35 : 50; }

    // Applies the current patient state's decisions: visible sections,
    // available elements, and the control-value thermometers.
    void applyDecisions(const PatientPageDecisions& decisions);
    // Turns the data sheets named into 48 x 48 icon tiles: their size
    // constraints are dropped so that the layout keeps the tile size. Tiles
    // stay tiles for the rest of the run.
    void applyIconSheets(const QStringList& sheets);
    // Compact mode switched off: a tile goes back to its design size.
    void restoreDesignSize(PageElement& element);
    // Compact mode switched off: every element the compact layout capped
    // (thermometers, control values) and every tile gets its design size back.
    void restoreDesignSizes();

    // The layout pass. `render` is called for every visible element with
    // the passes 2, 1 and 0 when `repintar` is set (headers with pass 0).
    // The offset is always kept; no global state changes.
    using RenderHandler = std::function<void(PageElement&, int pass)>;
    void RecolocaBandejas(bool mantenerPosicion, bool repintar, const RenderHandler& render = {});

    // Collapse state: a header whose key (name + "_Tag", section "ChdScroll")
    // is missing or -1 starts collapsed.
    void LeeEstadoSecciones(const ini::IniFile& ini);
    // The expand button of a header: toggles it (every header with Shift)
    // and writes the clicked header's key only.
    void BtnExpandClick(const QString& header, bool shift, ini::IniFile& ini);

    // Hot zones.
    std::vector<tTmZonas> Zonas;
    int ZonaBajoElRaton = -1;
    void AgregaZona(const QRect& rect, int localTabOrder, int id, const QString& texto);
    void AgregaZonaConExtra(const QRect& rect, int localTabOrder, const QRect& extra, int id, const QString& texto);
    int ZonaEnPunto(int x, int y, bool ignorarActual, int localTabOrder);

    // Pixel scaling of the charts: 1 on the page, the zoom dialog's scale
    // while its bitmap was the last one resized.
    int FactorDeEscalaDeGraficos = 1;
    int EscalaPixeles(int pixels);

    // The point of a circle at a fraction of a turn, 0 at twelve o'clock,
    // growing clockwise on screen.
    static QPointF PuntoEnCirculo(const QPointF& centro, double fraccion, float radio);

private:
    void ensureBands();
    void distributeRow(std::vector<int>& row, int columns, int freeWidth, int rowTop);

    std::vector<PageElement> m_elements;
};

// The elements capped to 500 x 75 in compact mode.
bool IsCappedInCompactMode(const QString& name);
