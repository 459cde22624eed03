/*
 * Turns page elements into bitmaps: render() repaints an element's image on the page, while other
 * entry points draw a zoomed copy, a bare label, a plan chart or a hidden element into an image of
 * their own. Element drawing goes through renderEnv(), which gathers state, hover zone and
 * callbacks for the free GenEndDrag renderer; its chart callbacks build their context from
 * chartEnv(). The scale factor, the zoom's zone list and m_graficoEnInforme are page members
 * shared by these paths, so they must be set before the environment is built. In render(), pass 1
 * measures, pass 2 fills the data table and pass 0 paints.
 */
#include "filepage/ui/PageParts.h"

using namespace ChdScrollParts;

// Part of the result is copied now (state, scale, report chart, zone) and part is read later
// through callbacks that capture this page. The returned object must therefore be used while the
// page exists, and a scale factor changed afterwards does not reach it.
RenderEnv TChdScroll::renderEnv(const PageElement& e)
{
    RenderEnv env;
    if (Palette().ColorTexto.isValid())
        env.colorTexto = Palette().ColorTexto;
    env.estadoPaciente = GetRegInt(m_state.RegFichaPaciente, QStringLiteral("Estado"), 0);
    env.escala = m_page.FactorDeEscalaDeGraficos;
    env.esInBody = m_state.EsInBody;
    env.graficoEnInforme = m_graficoEnInforme;
#ifdef Q11_DEVELOPER_TOOLS
    env.marcoDepuracion = MyCommandLine().FindCmd(QStringLiteral("Debug")) && MyCommandLine().FindCmd(QStringLiteral("Rojo"));
#endif
    const int z = m_page.ZonaBajoElRaton;
    PageImage* im = image(e.name);
    // The hover zone is passed on only when the mouse is over this very image, no scroll is
    // running, the index lies within the current zones and that zone belongs to this element's tab
    // order. The index is tested before it is used because the zone list can be shorter than the
    // last index noted, and -1 would wrap to a huge size_t.
    if (im && !EstaHaciendoScroll && z >= 0 && z < int(m_page.Zonas.size()) && ZonaEnControl == im
        && m_page.Zonas[size_t(z)].LocalTabOrder == m_page.tabOrderOf(e.name)) {
        env.zona = m_page.Zonas[size_t(z)].LocalRect;
        env.zonaExtra = m_page.Zonas[size_t(z)].ZonaExtra;
    }
    env.titulo = [this](const QString& t) { return Tra(GetFieldNameInBody(t, false, false, m_state.EsInBody), false); };
    env.tra = [this](const QString& key, const QString& def) { return m_context.dictionary().Tra(key, def, true); };
    env.variable = [this](const QString& name, const QString& element) { return CalculaVariable(name, element); };
    if (IsSheetElement(e)) {
        // The environment holds only a raw pointer to this object, and the page owns it. The next
        // call for a sheet element replaces it, so an older RenderEnv of a sheet must not be used
        // after that.
        m_sheetEnv = std::make_unique<SheetEnv>(m_hojas->env());
        m_sheetEnv->compacto = m_page.ModoCompacto;
        m_sheetEnv->anchoAreaScroll = Sbx ? Sbx->width() : 0;
        m_sheetEnv->ejercicios = &m_decisions.exerciseRows;
        for (const SheetButtons& s : Sheets) {
            if (S(s.sheet) != e.name)
                continue;
            // A sheet without an edit or "+" button has a null name in the table; the test keeps
            // the width at its default instead of looking up an empty name.
            if (PageButton* b = s.edit ? button(S(s.edit)) : nullptr)
                m_sheetEnv->anchoBotonEditar = b->width();
            if (PageButton* b = s.add ? button(S(s.add)) : nullptr)
                m_sheetEnv->anchoBotonMas = b->width();
        }
        env.hojas = m_sheetEnv.get();
    }
    if (IsDataTableElement(e)) {
        // Owned by the page like the sheet environment: a further call for a data table element
        // invalidates the pointer handed out before.
        m_tablaEnv = std::make_unique<DataTableEnv>();
        DataTableEnv& t = *m_tablaEnv;
        t.tabla = &m_hojas->CdsTablaDeDatos();
        t.offsetX = m_hojas->OffsetXTDD;
        t.fechaSeleccionada = m_state.FechaRegistroSel;
        if (Palette().ColorTexto.isValid())
            t.colorTexto = Palette().ColorTexto;
        if (Palette().ColorLinea.isValid())
            t.colorLinea = Palette().ColorLinea;
        if (Palette().ColorFondo.isValid())
            t.colorFondo = Palette().ColorFondo;
        t.colorSegunCampo = [this](const QColor& cl, const QString& campo) { return ColorSegunElElCampo(cl, campo); };
        t.ocultoEnInformes = [this](const QString& item) {
            return m_context.appIni().ReadBool(QStringLiteral("TDD"), QStringLiteral("Ocultar_") + item, false);
        };
        // Data flows back here: the renderer reports the width of the fixed column and the sheets
        // object keeps it.
        t.columnaFija = [this](int ancho) { m_hojas->AnchoFijoTDD = ancho; };
        // Without zone registration the callback stays unset. The tab order is looked up once and
        // captured by value, so the callback does not depend on the element still being alive.
        if (m_registrarZonas) {
            const int tabOrder = m_page.tabOrderOf(e.name);
            t.agregaZona = [this, tabOrder](const QRect& r, int fila, const QString& hint) {
                m_page.AgregaZona(r, tabOrder, fila, hint);
            };
        }
        env.tablaDeDatos = m_tablaEnv.get();
    }
    // The chart environment is built when the chart is drawn, not when this callback is made, so
    // it sees the zoom list and report chart in force at that moment. It is declared before the
    // context that receives it and so outlives it.
    env.grafico = [this](PageElement& el, Canvas& canvas, int pass, int top, int px) {
        const PageChartEnv ce = chartEnv();
        PageChartContext context(m_page, el, canvas.size(), top, px, ce);
        PintarGrafico(context, canvas, pass, 2);
    };
    env.graficoLineas = [this](PageElement& el, Canvas& canvas) { PintarGraficoLineas(el, canvas); };
    return env;
}

// Opens the enlarged view for a chart. Unknown names, elements that are not charts and charts
// shrunk to an icon tile are ignored. The dialog is created on the first use and kept for the next
// ones.
void TChdScroll::PtGenDblClick(const QString& name)
{
    const PageElement* e = m_page.find(name);
    if (!e || !IsChartElement(*e) || e->iconTile)
        return;
    if (!m_zoom)
        m_zoom = std::make_unique<TDlgGrafic>(m_context, this);
    // The name is captured by value and looked up again in RenderZoom at every call, so no pointer
    // to a page element is kept while the dialog is open.
    const TDlgGrafic::Renderer render = [this, name](const QSize& size, int escala) {
        return RenderZoom(name, size, escala);
    };
    const QString label = e->label.join(QStringLiteral("\r\n"));
    // When a MostrarZoom hook is set, the dialog is only prepared with Abrir and the hook decides
    // how to show it; otherwise Mostrar does both.
    if (MostrarZoom) {
        m_zoom->Abrir(label, QSize(e->width, e->height), render, image(name));
        MostrarZoom(*m_zoom);
    } else {
        m_zoom->Mostrar(label, QSize(e->width, e->height), render, image(name));
    }
}

// Draws a copy of a page element at another size and scale, and returns the image with the zones
// the chart reported. It works by switching page members for the length of the call, so it must
// not be interleaved with another rendering. An unknown name gives an empty picture.
ZoomPicture TChdScroll::RenderZoom(const QString& name, const QSize& size, int escala, const QString& graficoEnInforme)
{
    ZoomPicture out;
    const PageElement* found = m_page.find(name);
    if (!found)
        return out;
    // The size is changed on a copy, which leaves the page's element with its own width and
    // height. At least one pixel each way is kept for a zero or negative size.
    PageElement e = *found;
    e.width = std::max(1, size.width());
    e.height = std::max(1, size.height());
    // The page's scale factor and zones are the page's again afterwards.
    const int factor = m_page.FactorDeEscalaDeGraficos;
    m_page.FactorDeEscalaDeGraficos = escala;
    // Points into the local result; chartEnv() sees it as the sign to collect zones here. It has
    // to be null again before the function ends, or later charts would write through a dangling
    // pointer.
    m_zonasZoom = &out.zones;
    m_graficoEnInforme = graficoEnInforme;
    // A guard rather than plain statements, so that an early exit or an exception also puts the
    // members back. The report chart is emptied, not returned to an earlier value.
    const auto restore = qScopeGuard([this, factor] {
        m_page.FactorDeEscalaDeGraficos = factor;
        m_zonasZoom = nullptr;
        m_graficoEnInforme.clear();
    });
    ImageCanvas canvas(QSize(e.width, e.height));
    QFont f = font();
    canvas.setFont(f);
    // Built only after the scale and report chart are set above, since renderEnv copies both.
    RenderEnv env = renderEnv(e);
    // The hover rectangle is measured on the element at page size and would mark the wrong place
    // on the enlarged copy.
    env.zona = QRect();
    env.zonaExtra = QRect();
    ::GenEndDrag(e, canvas, 0, env);
    out.image = canvas.takeImage();
    return out;
}

// Collects what a chart needs to know about patient, settings and zones. State is passed as a
// pointer to the page's own object, so a caller that wants another state replaces the pointer, as
// PintaGraficoDelPlan does.
PageChartEnv TChdScroll::chartEnv()
{
    PageChartEnv ce;
    ce.state = &m_state;
    const settings::TSettings& live = m_context.settings().Live();
    ce.settings.criterioObesidad = m_context.settings().GetCriterioObesidad();
    ce.settings.imcEnKg = live.Ajustes.BtnChkGraficoIMCenKG;
    ce.settings.usarGrasaDir = UsarGrasaDir;
    ce.settings.usarCriterioClub = m_opcionesInstalacion.usarCriterioClub;
    ce.settings.nombreCriterioClub = m_opcionesInstalacion.nombreCriterioClub;
    ce.settings.debug = IsDebugOption();
    ce.coloresVivos = live.Velmora.BtnChkColoresVivos;
    ce.graficoEnInforme = m_graficoEnInforme;
    ce.tra = [this](const QString& key) { return Tra(key); };
    // The height is a callback, so the record is searched only if a chart asks for it.
    ce.altura = [this] { return m_context.facade().BuscaValor(QStringLiteral("Altura"), QString(), 0, 0); };
    ce.registrarZonas = m_registrarZonas;
    // The handler exists only during RenderZoom. It reads m_zonasZoom when called, so it must not
    // be kept beyond that call.
    if (m_zonasZoom)
        ce.zonas = [this](const QRect& rect, const QString& hint) { m_zonasZoom->push_back({rect, hint}); };
    return ce;
}

// Draws a line chart with the trends decided for the page. The leading :: on the inner call is
// needed: without it the name would resolve to this member function.
void TChdScroll::PintarGraficoLineas(PageElement& el, Canvas& canvas)
{
    const PageChartEnv ce = chartEnv();
    PageChartContext context(m_page, el, canvas.size(), 0, 0, ce);
    PageLineChartSource source(m_context.facade(), m_decisions.trends, m_state.EsInBody, false);
    const LineChartResult result = ::PintarGraficoLineas(context, canvas, source);
    // The weight percentile tells whether the patient has anything to show
    // on it: without a plotted value the element is not available.
    if (context.LabelValue(QStringLiteral("Modo")).compare(QStringLiteral("PPPeso"), Qt::CaseInsensitive) == 0) {
        // For this one mode the drawing result feeds back into the element: zero patient points
        // make it unavailable and give its image the forbidden cursor, one or more bring the arrow
        // back.
        el.available = result.puntosPaciente > 0;
        if (PageImage* im = image(el.name))
            im->setCursor(el.available ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    }
}

// Packs the page's state into a context and lets the free function of the same name compute the
// value.
QString TChdScroll::CalculaVariable(const QString& name, const QString& element)
{
    VariableContext c;
    c.state = &m_state;
    c.UsarGrasaDir = UsarGrasaDir;
    c.criterioObesidad = m_context.settings().GetCriterioObesidad();
    c.elementoEnRender = element;
    // The height is fetched from the record for this variable alone, sparing the lookup for the
    // rest. The upper-case copy serves this test; the name itself is passed on as it came.
    const QString n = name.toUpper();
    if (n == QStringLiteral("ESTADOIMC"))
        c.alturaCm = m_context.facade().BuscaValor(QStringLiteral("Altura"), QString(), 0, 0);
    // The text is its own default, so a text missing from the dictionary can come back unchanged.
    c.tra = [this](const QString& t) { return m_context.dictionary().Tra(t, t, true); };
    return ::CalculaVariable(name, c);
}

// Runs one pass for an element. An element without an image is skipped. Texts, charts, sheets and
// the data table go to the shared renderer; headers, bands, tiles and plain frames are drawn here,
// in pass 0 only.
void TChdScroll::render(PageElement& e, int pass)
{
    syncImages();
    PageImage* im = image(e.name);
    if (!im)
        return;
    // This must come before the shared renderer below, because renderEnv copies the horizontal
    // offset that is set to zero here.
    if (IsDataTableElement(e) && pass == 2) {
        // The table is built once per patient; a reload scrolls it back.
        m_hojas->LlenarTablaDeDatosTRV();
        m_hojas->OffsetXTDD = 0;
    }
    // A chart, sheet or table shown as an icon tile fails this test and reaches the tile branch
    // further down; a text does not depend on iconTile.
    if (IsTextElement(e) || ((IsChartElement(e) || IsSheetElement(e) || IsDataTableElement(e)) && !e.iconTile)) {
        // Texts and charts: the renderer's passes (pass 1 sets the height).
        if (pass == 2 && IsTextElement(e))
            return;
        // The page itself is drawn at factor 1. It is set before renderEnv, which copies it.
        m_page.FactorDeEscalaDeGraficos = 1;
        ImageCanvas canvas(QSize(std::max(1, e.width), std::max(1, e.height)));
        canvas.setFont(font());
        ::GenEndDrag(e, canvas, pass, renderEnv(e));
        // Canvases of other passes are dropped; those passes matter only for what they change in
        // the element. The canvas is sized before the pass runs, so a height set in pass 1 takes
        // effect in the following pass.
        if (pass == 0) {
            im->bitmap() = canvas.takeImage();
            im->update();
            // The photo's menu button sits by the photo's right edge.
            PageButton* menu = e.name == QStringLiteral("PtFotoPaciente") ? button(QStringLiteral("BtnMenuFotoFicha")) : nullptr;
            // Treats the photo as a square as high as the element and centred in it. With width
            // 300, height 200 and a button 24 wide, the photo ends at 150 + 100 = 250 and the
            // button starts at 226.
            if (menu)
                menu->move(e.width / 2 + e.height / 2 - menu->width(), menu->y());
        }
        return;
    }
    if (pass != 0)
        return;
    m_page.FactorDeEscalaDeGraficos = 1;
    const QSize size(std::max(1, e.width), std::max(1, e.height));
    ImageCanvas canvas(size);
    canvas.setFont(font());
    if (e.isHeader()) {
        int titleX = 42;
        // QRect::right() is the last pixel inside the rectangle, hence the + 1 before the gap of
        // 10. A button at x 8 and 24 wide has right() 31, so the title starts at 42, the same as
        // without a button. This one button sets the title position for every header, which keeps
        // the titles aligned.
        if (PageButton* b = button(QStringLiteral("BtnIcoExpFP")))
            titleX = b->geometry().right() + 1 + 10;
        PintaCabecera(canvas, Tra(e.caption), FechaDeCabecera(e.name, m_state, Tra(QStringLiteral("del"))), titleX);
        for (QObject* child : im->children()) {
            auto* b = qobject_cast<PageButton*>(child);
            if (!b)
                continue;
            // Tag 0 means the section is open, so a click closes it. Both properties are set
            // before the button is rendered below, so the picture matches the state.
            if (b->objectName().startsWith(QStringLiteral("BtnIcoExp"))) {
                // The icon and hint say what a click does.
                b->HelpKeyword = e.tag == 0 ? QStringLiteral("Compress") : QStringLiteral("Expand");
                b->Hint = Tra(e.tag == 0 ? QStringLiteral("Contraer") : QStringLiteral("Expandir"));
            }
            b->render(0);
        }
    } else if (e.isBand()) {
        PintaBanda(canvas, Tra(e.caption));
    } else if (e.iconTile) {
        canvas.clear(Qt::white);
        layoutTile(e);
    } else {
        ElementFrame frame;
        const QString titulo = e.value(QStringLiteral("Título"));
        if (!titulo.isEmpty())
            frame.title = Tra(GetFieldNameInBody(titulo, false, false, m_state.EsInBody), false);
        frame.sheet = IsManagementSheet(e.name);
        const int z = m_page.ZonaBajoElRaton;
        // Same conditions as in renderEnv: the zone is framed only if it belongs to this element
        // and the page is at rest.
        if (!EstaHaciendoScroll && z >= 0 && z < int(m_page.Zonas.size()) && ZonaEnControl == im
            && m_page.Zonas[size_t(z)].LocalTabOrder == m_page.tabOrderOf(e.name)) {
            frame.zone = m_page.Zonas[size_t(z)].LocalRect;
            frame.zoneExtra = m_page.Zonas[size_t(z)].ZonaExtra;
        }
        PintaElementoBasico(canvas, frame);
    }
    im->bitmap() = canvas.takeImage();
    im->update();
}

// Draws an element that is known only by its label lines and need not be on the page. Texts and
// charts use the full renderer; other kinds get a frame with the translated title, or no title if
// the label has none.
QImage TChdScroll::GenEndDrag(const QStringList& label, const QSize& size)
{
    PageElement e;
    e.label = label;
    if (IsTextElement(e) || IsChartElement(e)) {
        e.width = std::max(1, size.width());
        e.height = std::max(1, size.height());
        ImageCanvas canvas(QSize(e.width, e.height));
        canvas.setFont(font());
        ::GenEndDrag(e, canvas, 0, renderEnv(e));
        return canvas.takeImage();
    }
    ImageCanvas canvas(QSize(std::max(1, size.width()), std::max(1, size.height())));
    canvas.setFont(font());
    ElementFrame frame;
    const QString titulo = e.value(QStringLiteral("Título"));
    if (!titulo.isEmpty())
        frame.title = Tra(GetFieldNameInBody(titulo, false, false, m_state.EsInBody), false);
    PintaElementoBasico(canvas, frame);
    return canvas.takeImage();
}

namespace {

// The chart context of a target chart of the objectives plan's panel.
class PlanChartContext : public PageChartContext
{
public:
    // The marks are held by reference, so the caller's object must outlive the context; the colour
    // is copied.
    PlanChartContext(PageModel& page, const PageElement& element, const QSize& size, int topMargin, int pxFinalTitulo,
                     const PageChartEnv& env, const QColor& colorZonas, ThermometerMarks& marks)
        : PageChartContext(page, element, size, topMargin, pxFinalTitulo, env), m_colorZonas(colorZonas), m_marks(marks)
    {
    }
    // Plan charts use the full layout even while the page is in compact mode.
    bool ModoCompacto() const override { return false; }
    QColor Pdo_ColorZonas() const override { return m_colorZonas; }
    ThermometerMarks* Marcas() override { return &m_marks; }

private:
    QColor m_colorZonas;
    ThermometerMarks& m_marks;
};

} // namespace

// Draws a target chart for a given plan without touching the page's selected one: the state is
// copied, the copy gets the plan, and the chart environment is pointed at the copy.
QImage TChdScroll::PintaGraficoDelPlan(const QStringList& label, const QSize& size, const QString& plan,
                                       const QColor& colorZonas, ThermometerMarks& marks)
{
    PageElement e;
    e.label = label;
    e.width = std::max(1, size.width());
    e.height = std::max(1, size.height());
    PatientPageState state = m_state;
    state.RegPlanDeObjetivos = plan;
    RenderEnv env = renderEnv(e);
    env.zona = QRect();
    env.zonaExtra = QRect();
    // Replaces the page's chart callback. It captures locals by reference, which holds only
    // because the environment is used up before this function returns.
    env.grafico = [&](PageElement& el, Canvas& canvas, int pass, int top, int px) {
        PageChartEnv ce = chartEnv();
        ce.state = &state;
        // An empty handler: zones reported through it are dropped.
        ce.zonas = [](const QRect&, const QString&) {};
        PlanChartContext context(m_page, el, canvas.size(), top, px, ce, colorZonas, marks);
        PintarGrafico(context, canvas, pass, 2);
    };
    ImageCanvas canvas(QSize(e.width, e.height));
    canvas.setFont(font());
    ::GenEndDrag(e, canvas, 0, env);
    return canvas.takeImage();
}

// Draws an element from the hidden set, found by name, on a copy. An unknown name gives a null
// image, and a width of zero or less keeps the element's own width.
QImage TChdScroll::PintaElementoOculto(const QString& name, int width, const QString& graficoEnInforme)
{
    const PageElement* hidden = FindHiddenElement(name);
    if (!hidden)
        return {};
    // Set before renderEnv is called, because the value is copied there; the guard empties it on
    // every way out.
    m_graficoEnInforme = graficoEnInforme;
    const auto reset = qScopeGuard([this] { m_graficoEnInforme.clear(); });
    PageElement e = *hidden;
    if (width > 0)
        e.width = width;
    if (IsTextElement(e)) {
        // Measured first, so that the bitmap holds the whole text.
        ImageCanvas measure(QSize(std::max(1, e.width), std::max(1, e.height)));
        measure.setFont(font());
        ::GenEndDrag(e, measure, 1, renderEnv(e));
    }
    // Created after the measuring pass, so for a text it takes the height that pass left in the
    // copy.
    ImageCanvas canvas(QSize(std::max(1, e.width), std::max(1, e.height)));
    canvas.setFont(font());
    if (IsTextElement(e) || IsChartElement(e)) {
        ::GenEndDrag(e, canvas, 0, renderEnv(e));
    } else {
        ElementFrame frame;
        frame.title = Tra(GetFieldNameInBody(e.value(QStringLiteral("Título")), false, false, m_state.EsInBody), false);
        PintaElementoBasico(canvas, frame);
    }
    return canvas.takeImage();
}
