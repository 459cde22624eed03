/*
 * Builds and drives the scrolling patient page: history panel, tab strip, page surface, scroll
 * strip and evolution panel. A page model holds the elements, their positions and the scroll
 * offset, and this code mirrors each element with an image widget of the same name, with sheet and
 * section buttons as children of those images. A refill applies the decisions computed from the
 * record to the model, then brings images, buttons and tabs into line and takes one scroll step. A
 * layout lets the model compute positions, drawing through a callback when asked, and only then
 * moves the images. Widgets are looked up by name and may be absent, so lookups are tested before
 * use.
 */
#include "filepage/ui/UnitChdScroll.h"
#include "filepage/ui/PageParts.h"

using namespace ChdScrollParts;

namespace {

// The editor behind a sheet button of the patient's lists and pages: the
// record editor's section, or the practice module's cash-entry and
// appointment editors for the "+" buttons. False when none is there; after
// a change the patient is loaded again, so the page shows it.
bool OpenSheetEditor(ShellContext& context, const QString& button, QWidget* anchor)
{
    ModuleHooks& hooks = context.moduleHooks();
    RecordFacade& facade = context.facade();
    const qint64 patient = facade.IdPacienteActual();
    // Without a current patient there is nothing to edit. The false result makes the sheet button
    // fall back to the page's own action.
    if (patient <= 0)
        return false;
    static const QList<QPair<QString, QString>> sections{
        {QStringLiteral("BtnEditApuntesCaja"), QStringLiteral("Apuntes de Caja")},
        {QStringLiteral("BtnEditCitasAgenda"), QStringLiteral("Citas en la Agenda")},
        {QStringLiteral("BtnEditAdjuntos"), QStringLiteral("Ficheros Adjuntos")},
        {QStringLiteral("BtnEditEncuesta"), QStringLiteral("Encuesta")},
        {QStringLiteral("BtnEditEncuestaFitness"), QStringLiteral("EncuestaFitness")},
        {QStringLiteral("BtnEditCondicionesDieta"), QStringLiteral("CondicionesDieta")},
    };
    // A match decides the result at once: with no editor window, or when opening returns 0, the
    // answer is false and the caller's fallback runs. This path does not reload the patient.
    for (const auto& [name, kind] : sections)
        if (name == button)
            return hooks.recordEditorWindow && hooks.recordEditorWindow->openPatientSection(kind, patient) != 0;
    // Tracks whether something was changed, apart from whether an editor was there. An editor
    // closed without changes still returns true below, so the page's fallback action does not run
    // after it.
    bool changed = false;
    if (button == QStringLiteral("BtnMasApunte") && hooks.cashEntryEditor)
        changed = hooks.cashEntryEditor->addEntry(QString::number(patient), anchor);
    else if (button == QStringLiteral("BtnMasCita") && hooks.appointmentEditor)
        changed = hooks.appointmentEditor->edit(anchor, patient, QString());
    else
        return false;
    // The id was read before the editor opened, so the reload is for the patient the entry was
    // made for.
    if (changed)
        facade.CargarPacienteID(QString::number(patient), true);
    return true;
}

} // namespace

// ---- TChdScroll ----------------------------------------------------------

TChdScroll::TChdScroll(ShellContext& context, PatientPageState& state, QWidget* parent)
    : QWidget(parent), m_context(context), m_state(state), m_catalogue(context.facade()),
      m_hojas(std::make_unique<PageSheets>(context, state))
{
    setObjectName(QStringLiteral("ChdScroll"));
#ifdef Q11_DEVELOPER_TOOLS
    RegisterBrowsable(this, QStringLiteral("CdsCaja"), m_hojas->CdsCajaDataSet());
    RegisterBrowsable(this, QStringLiteral("CdsCitas"), m_hojas->CdsCitasDataSet());
    RegisterBrowsable(this, QStringLiteral("CdsAdjuntos"), m_hojas->CdsAdjuntosDataSet());
    RegisterBrowsable(this, QStringLiteral("CdsCaracteristicas"), m_hojas->CdsCaracteristicasDataSet());
    RegisterBrowsable(this, QStringLiteral("CdsCarFitness"), m_hojas->CdsCarFitnessDataSet());
#endif
    // Runs last in the constructor: the panels, tabs and images do not exist before this call.
    FormCreate();
}

TChdScroll::~TChdScroll()
{
    // The page lives for the whole run and is destroyed with the main window
    // at exit without a close of its own: its panels are saved here.
    savePanelsOrLog();
}

// The key doubles as the default text, so a text without a translation can be shown as it was
// written here.
QString TChdScroll::Tra(const QString& key, bool addMissing) const
{
    return m_context.dictionary().Tra(key, key, addMissing);
}

// Creates the child widgets in layout order, then the timers, then the sections' saved states, and
// the images last, because the images depend on those states.
void TChdScroll::FormCreate()
{
    m_page.ModoCompacto = true;
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    ini::IniFile& ini = m_context.appIni();
    // The installation's options, read once when the page is created.
    m_opcionesInstalacion = ReadChartSettings(m_context.settings(), ini, IsDebugOption());
    // Kept in a member because ColorSegunElElCampo reads its option on each call, long after this
    // method ends.
    UsarGrasaDir = m_opcionesInstalacion.usarGrasaDir;
    UsarColoresPorCampo = m_opcionesInstalacion.usarColoresPorCampo;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    PnlHistorico = panel(QStringLiteral("PnlHistorico"), this);
    // A stored width is forced into 100 to 300, so a saved 20 opens at 100 and a saved 900 at 300.
    // A missing key gives 205.
    PnlHistorico->setFixedWidth(std::clamp(ini.ReadInteger(Section, QStringLiteral("PnlHistorico.Width"), 205), 100, 300));
    PnlHistorico->setVisible(ini.ReadBool(Section, QStringLiteral("PnlHistorico.Visible"), true));
    row->addWidget(PnlHistorico);
    {
        auto* layout = new QVBoxLayout(PnlHistorico);
        layout->setContentsMargins(0, 0, 0, 0);
        FrameHistorico1 = new TFrameHistorico(m_context, *this, PnlHistorico);
        layout->addWidget(FrameHistorico1);
    }

    PnlContainer = new QWidget(this);
    PnlContainer->setObjectName(QStringLiteral("PnlContainer"));
    auto* container = new QVBoxLayout(PnlContainer);
    container->setContentsMargins(0, 0, 0, 0);
    container->setSpacing(0);
    PnlPestanas = panel(QStringLiteral("PnlPestañas"), PnlContainer);
    PnlPestanas->setFixedHeight(55);
    // Lets eventFilter see the panel's resizes, which is where the tabs are placed again.
    PnlPestanas->installEventFilter(this);
    container->addWidget(PnlPestanas);
    PnlCambiosEnRegistro = new QLabel(PnlContainer);
    PnlCambiosEnRegistro->setObjectName(QStringLiteral("PnlCambiosEnRegistro"));
    PnlCambiosEnRegistro->setText(
        Tra(QStringLiteral("Hay cambios en este registro,\r\nclique aqui o pulse F5 para actualizarlo.")));
    PnlCambiosEnRegistro->hide();
    PnlCambiosEnRegistro->setCursor(Qt::PointingHandCursor);
    // A label has no click signal. The filter takes the mouse release on it as the click that
    // reloads the patient.
    PnlCambiosEnRegistro->installEventFilter(this);
    container->addWidget(PnlCambiosEnRegistro);
    // Given the stretch factor below, the surface takes all the height that the tab strip and the
    // notice leave.
    Sbx = new PageSurface(*this, PnlContainer);
    container->addWidget(Sbx, 1);
    row->addWidget(PnlContainer, 1);

    PnlScroll = panel(QStringLiteral("PnlScroll"), this);
    // Forced into 50 to 200, as for the history panel: a saved 10 opens at 50.
    PnlScroll->setFixedWidth(std::clamp(ini.ReadInteger(Section, QStringLiteral("PnlScroll.Width"), 82), 50, 200));
    PnlScroll->setVisible(ini.ReadBool(Section, QStringLiteral("PnlScroll.Visible"), true));
    auto* strip = new QVBoxLayout(PnlScroll);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(new ScrollStrip(*this, PnlScroll));
    row->addWidget(PnlScroll);
    MargenW11_Der = new MarginStrip(QStringLiteral("MargenW11_Der"),
                                    [this](Canvas& c) { PintaMargenDerecho(c, margenes()); }, this);
    MargenW11_Der->setFixedWidth(4);
    row->addWidget(MargenW11_Der);

    PnlEvolutivo = panel(QStringLiteral("PnlEvolutivo"), this);
    // The wanted height is kept in a member and applied through LimitaPanelEvolutivo, which runs
    // again on each resize and show, when the room for the panel may differ.
    m_alturaEvolutivo = ini.ReadInteger(Section, QStringLiteral("PnlEvolutivo.Height"), 185);
    LimitaPanelEvolutivo();
    PnlEvolutivo->setVisible(ini.ReadBool(Section, QStringLiteral("PnlEvolutivo.Visible"), true));
    // The evolution chart fills the panel, below the panel's resize bar.
    {
        auto* column = new QVBoxLayout(PnlEvolutivo);
        column->setContentsMargins(0, 6, 0, 0);
        auto* layout = new QHBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        column->addLayout(layout);
        layout->addWidget(crearControlesEvolutivo());
        FrameGraficoEvolutivo1 = new TFrameGraficoEvolutivo(PnlEvolutivo);
        FrameGraficoEvolutivo1->setObjectName(QStringLiteral("FrameGraficoEvolutivo1"));
        // The page owns the source and the chart gets a plain pointer to it, so the source must
        // not be replaced without giving the chart the new one.
        m_evolutionSource = std::make_unique<FacadeRecordSource>(m_context.facade());
        FrameGraficoEvolutivo1->setRecordSource(m_evolutionSource.get());
        layout->addWidget(FrameGraficoEvolutivo1);
        // The chart's pop-up of the hovered day's records; a double click
        // opens the day's only record at once.
        connect(FrameGraficoEvolutivo1, &TFrameGraficoEvolutivo::imaPressed, this,
                [this](Qt::MouseButton button, int x, int y) { FrameGraficoEvolutivo1ImaMouseDown(button, x, y); });
        connect(FrameGraficoEvolutivo1, &TFrameGraficoEvolutivo::imaDoubleClicked, this,
                [this](int, int) { EvolutivoDobleClick(); });
    }
    // The bars are made after the three panels because each one takes its panel as an argument.
    BtnResizeHistorico = new ResizeBar(*this, QStringLiteral("BtnResizeHistorico"), false, PnlHistorico);
    BtnResize = new ResizeBar(*this, QStringLiteral("BtnResize"), false, PnlScroll);
    BtnResizeEvo = new ResizeBar(*this, QStringLiteral("BtnResizeEvo"), true, PnlEvolutivo);
    // A resize of one of these panels must move the bars too; eventFilter does that through
    // placeResizeBars.
    for (QWidget* panel : {PnlHistorico, PnlScroll, PnlEvolutivo})
        panel->installEventFilter(this);
    column->addWidget(PnlEvolutivo);
    MargenW11_Inf = new MarginStrip(QStringLiteral("MargenW11_Inf"),
                                    [this](Canvas& c) { PintaMargenInferior(c, margenes()); }, this);
    MargenW11_Inf->setFixedHeight(4);
    column->addWidget(MargenW11_Inf);

    for (const Tab& t : Tabs) {
        auto* tab = new PaintedImageButton(S(t.name), PnlPestanas);
        tab->IconName = S(t.icon);
        tab->SetHint(Tra(S(t.hint)));
        // Copied into a string so that the click handler holds its own section name.
        const QString header = S(t.header);
        connect(tab, &PaintedImageButton::clicked, this, [this, header] { ShowTitle(header); });
        // The layout's tabs: 42 high at Top 6, the first 42 wide, the others 50.
        tab->setGeometry(0, 6, m_tabs.empty() ? 42 : 50, 42);
        // Tabs start hidden and all at the left edge. PnlPestanasResize later decides which ones
        // show and spreads them out.
        tab->hide();
        // Storing the tab also ends the "first tab" case: the width above is 42 only while this
        // map is empty.
        m_tabs[tab->objectName()] = tab;
    }

    // Keyboard scrolling waits 10 ms before it moves. Starting a running timer again restarts the
    // wait, so quick key repeats can merge into one move to the latest target, which is limited to
    // the page's range when the timer fires.
    m_esperaTeclado.setInterval(10);
    m_esperaTeclado.setSingleShot(true);
    connect(&m_esperaTeclado, &QTimer::timeout, this, [this] {
        NewPosImaScroll = LimitaObjetivoDeScroll(m_objetivoTeclado, m_page.SbxOfsetYMax);
        TimImaScroll.start();
    });
    setFocusPolicy(Qt::StrongFocus);
    TimImaScroll.setInterval(30);
    // Single shot, so a scroll goes on only if its step starts the timer again; an animation that
    // has arrived ends by not restarting it.
    TimImaScroll.setSingleShot(true);
    connect(&TimImaScroll, &QTimer::timeout, this, &TChdScroll::TimImaScrollTimer);
    TimHisScroll.setInterval(30);
    TimHisScroll.setSingleShot(true);
    connect(&TimHisScroll, &QTimer::timeout, this, &TChdScroll::TimHisScrollTimer);

    // The sections start collapsed unless their key says expanded; a
    // missing key is written collapsed.
    m_page.NoRecoloques = true;
    m_page.LeeEstadoSecciones(ini);
    for (const PageElement& e : m_page.elements()) {
        const QString key = e.name + QStringLiteral("_Tag");
        // Zero means expanded. Any other value counts as collapsed and is written back as -1, so a
        // stored 1 and a missing key both end as -1.
        if (e.isHeader() && ini.ReadInteger(Section, key, -1) != 0)
            ini.WriteInteger(Section, key, -1);
    }
    m_page.NoRecoloques = false;
    // -1 stands for no hot zone under the mouse; values from 0 up index the model's zone list.
    m_page.ZonaBajoElRaton = -1;
    // Must follow the reading of the section states, since each header's expand button takes its
    // icon and hint from the element's tag when it is created.
    syncImages();
    // Looks up images and buttons by name, so it has an effect only after they have been created.
    RestablecerCursoresYTemas();
}

// Null when no image has that name; callers must test the result.
PageImage* TChdScroll::image(const QString& name) const
{
    const auto it = m_images.find(name);
    return it == m_images.end() ? nullptr : it->second;
}

PageButton* TChdScroll::button(const QString& name) const
{
    const auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

PaintedImageButton* TChdScroll::tab(const QString& name) const
{
    const auto it = m_tabs.find(name);
    return it == m_tabs.end() ? nullptr : it->second;
}

// Image and element share one name, which is the only link between them. The result is null once
// the model has dropped the element.
PageElement* TChdScroll::elementOf(const PageImage& image)
{
    return m_page.find(image.objectName());
}

// Brings the images into line with the model's elements in both directions: creates the missing
// ones with their buttons, then deletes those left without an element. It can be called at any
// time, and it changes nothing when both sides already agree.
void TChdScroll::syncImages()
{
    // New elements (bands, control-value thermometers) get their image.
    for (const PageElement& e : m_page.elements()) {
        // An element that has its image is skipped whole, so its buttons are made once. Later
        // changes of their look go through layoutTile, untile or their own render.
        if (image(e.name))
            continue;
        auto* im = new PageImage(*this, e.name, Sbx);
        im->hide();
        m_images[e.name] = im;
        // Without tracking, Qt reports moves only while a button is held, and GenMouseMove ignores
        // exactly those, so no hint would appear.
        if (ShowsZoneHints(e))
            im->setMouseTracking(true);
        if (e.isHeader()) {
            for (const auto& [header, name] : ExpandButtons) {
                if (S(header) != e.name)
                    continue;
                auto* b = new PageButton(S(name), e.tag == 0 ? QStringLiteral("Compress") : QStringLiteral("Expand"), im);
                b->Hint = Tra(e.tag == 0 ? QStringLiteral("Contraer") : QStringLiteral("Expandir"));
                b->setGeometry(8, 3, 24, 24);
                // The handler keeps a copy of the name, since the element reference belongs to the
                // model and is not to be relied on after this loop.
                const QString h = e.name;
                b->onClick = [this, h](Qt::KeyboardModifiers m) { BtnExpandClick(h, m); };
                m_buttons[b->objectName()] = b;
            }
            crearBotonesDeSeccion(e, im);
        }
        for (const SheetButtons& s : Sheets) {
            if (S(s.sheet) != e.name)
                continue;
            // Buttons are placed from the right edge inwards, 20 wide with a gap of 2. On a sheet
            // 300 wide the edit button lands at 276 and the add button at 254; without an edit
            // button, the add button takes 276.
            int right = e.width - 2;
            for (const char16_t* name : {s.edit, s.add}) {
                if (!name)
                    continue;
                auto* b = new PageButton(S(name), name == s.edit ? QStringLiteral("Editar") : QStringLiteral("SignoMas"), im);
                right -= 22;
                b->setGeometry(right, 2, 20, 20);
                // The sheets whose editors exist open them; the others run
                // the page's own action, which says what is not available.
                const QString boton = S(name);
                const bool edit = name == s.edit;
                b->onClick = [this, boton, b, edit](Qt::KeyboardModifiers) {
                    if (OpenSheetEditor(m_context, boton, b))
                        return;
                    if (edit)
                        BtnEditClick(boton);
                    else
                        BtnMasClick(boton);
                };
                m_buttons[b->objectName()] = b;
            }
        }
    }
    // Images whose element is gone (the thermometers of another patient).
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (m_page.find(it->first)) {
            ++it;
            continue;
        }
        // Cleared before the delete, because GenMouseMove follows this pointer to repaint the
        // image the mouse was last over.
        if (ZonaEnControl == it->second)
            ZonaEnControl = nullptr;
        delete it->second;
        // Erasing returns the next valid position, so the loop advances here and not in its
        // header.
        it = m_images.erase(it);
    }
}

// Turns a sheet into an icon: the add button goes away and the edit button covers a 48 by 48
// square, so a click on the tile opens the editor. Elements not marked as tiles are left alone;
// untile restores the button layout.
void TChdScroll::layoutTile(const PageElement& e)
{
    for (const SheetButtons& s : Sheets) {
        if (S(s.sheet) != e.name || !e.iconTile)
            continue;
        if (s.add)
            if (PageButton* add = button(S(s.add)))
                add->hide();
        if (PageButton* edit = button(S(s.edit))) {
            edit->Tile = true;
            edit->setGeometry(0, 0, 48, 48);
            // This field carries the picture's name. The tile uses the sheet's own icon, and
            // untile puts back the names the buttons were created with.
            edit->HelpKeyword = S(s.tileIcon);
            edit->Hint = Tra(e.value(QStringLiteral("Título")));
            edit->render(0);
        }
    }
}

// Copies the model's geometry to the widgets. It computes no positions, so the model's layout must
// have run before.
void TChdScroll::placeImages()
{
    // A layout may have added or dropped elements, so the set of images is settled before they are
    // placed.
    syncImages();
    for (const PageElement& e : m_page.elements()) {
        PageImage* im = image(e.name);
        if (!im)
            continue;
        if (e.visible && e.width > 0 && e.height > 0) {
            im->setGeometry(e.left, e.top, e.width, e.height);
            // The section buttons are placed after the header image has its new size.
            if (e.isHeader())
                colocaBotonesDeSeccion(*im);
            im->show();
        } else {
            im->hide();
        }
    }
    if (PnlScroll)
        PnlScroll->update();
}

// Lays the page out. With Repintar the model also draws the elements through the handler; without
// it the handler stays empty and the existing pictures are only moved.
void TChdScroll::RecolocaBandejas(bool MantenerPosicion, bool Repintar)
{
    // The surface's current size goes in first, because the model lays out from these two values
    // and not from the widget.
    m_page.SbxWidth = Sbx->width();
    m_page.SbxHeight = Sbx->height();
    PageModel::RenderHandler handler;
    if (Repintar)
        handler = [this](PageElement& e, int pass) { render(e, pass); };
    // Only a layout with repainting empties the hot zones and fills them
    // again; any other paint keeps the ones the charts gave.
    m_registrarZonas = Repintar;
    // The handler runs inside this call, so the flag around it covers exactly the drawing done by
    // this layout.
    m_page.RecolocaBandejas(MantenerPosicion, Repintar, handler);
    m_registrarZonas = false;
    // The balance the cash sheet computed is stored once the page is drawn.
    if (Repintar) {
        m_hojas->GuardaSaldoPendiente();
        FrameHistorico1->Repintar();
    }
    // Comes last because it reads the positions that the layout has just set.
    placeImages();
}

// Scrolls to a section's header. Names that are unknown, not headers or not available for this
// patient are ignored.
void TChdScroll::ShowTitle(const QString& header)
{
    PageElement* h = m_page.find(header);
    if (!h || !h->isHeader() || !h->available)
        return;
    // A collapsed section is opened before the target is worked out, since opening it lays the
    // page out again and can change the positions used below.
    if (h->tag != 0)
        BtnExpandClick(header, Qt::NoModifier);
    // Tops are measured in the visible surface and the offset is zero or negative. With offset
    // -200 and the header at 308, the target is -200 - 300 = -500, which leaves the header 8
    // pixels below the top edge.
    ScrollTo(m_page.SbxOfsetY - (h->top - 8));
}

void TChdScroll::BtnExpandClick(const QString& header, Qt::KeyboardModifiers modifiers)
{
    // Shift is passed on to the model along with the settings file. The layout after it redraws in
    // place, so the page does not jump to the top.
    m_page.BtnExpandClick(header, modifiers.testFlag(Qt::ShiftModifier), m_context.appIni());
    RecolocaBandejas(true, true);
}

// Works in three steps: collect each tab's state into a plain list, let ColocarPestanas compute
// the places, then copy the results back to the buttons.
void TChdScroll::PnlPestanasResize()
{
    // A tab is shown when the patient's file has its section; its enabled
    // state follows whether the section's title is on the page.
    std::vector<TabPlacement> placements;
    std::vector<PaintedImageButton*> buttons;
    bool firstTab = true;
    for (const Tab& t : Tabs) {
        PaintedImageButton* b = tab(S(t.name));
        if (!b)
            continue;
        const PageElement* h = m_page.find(S(t.header));
        // The first tab (the patient card) is always there.
        b->setVisible(firstTab || (h && h->available));
        firstTab = false;
        TabPlacement p;
        // Asks whether the tab would show if its panel did. The plain visibility test is false for
        // every tab while the page is still hidden, and the layout would then find none.
        p.visible = b->isVisibleTo(PnlPestanas);
        p.hasTitle = h != nullptr;
        p.titleVisible = h && h->visible;
        p.left = b->x();
        p.top = b->y();
        p.width = b->width();
        p.tag = b->BtnState;
        placements.push_back(p);
        // Both lists grow together, skipping tabs that do not exist, so one index serves for both
        // in the loop below.
        buttons.push_back(b);
    }
    ColocarPestanas(placements, PnlPestanas->width());
    for (size_t i = 0; i < buttons.size(); ++i) {
        PaintedImageButton* b = buttons[i];
        const TabPlacement& p = placements[i];
        b->setGeometry(p.left, b->y(), p.width, b->height());
        // A tab is drawn again only if its state changed or the placement asks for it; a mere move
        // needs no new picture.
        if (p.tag != b->BtnState || p.repaint) {
            b->BtnState = p.tag;
            b->RepaintButton();
        }
    }
}

void TChdScroll::PnlCambiosEnRegistroClick()
{
    // As F5 does: the current patient is loaded again, which refills the page.
    const qint64 id = m_context.facade().IdPacienteActual();
    if (id > 0)
        m_context.facade().CargarPacienteID(QString::number(id), true);
}

// Gives these elements the plain arrow cursor and hides the ten theme buttons. Names without a
// widget are skipped.
void TChdScroll::RestablecerCursoresYTemas()
{
    static const char16_t* const elements[] = {
        u"PtFotoPaciente",  u"PtDatosPersonales", u"PtCaja",           u"PtCitas",
        u"PtEncuestaHabitos", u"PtEncuestaFitness", u"PtAdjuntos",     u"PtNotasPublicas",
        u"PtNotasPrivadas", u"PtCondicionesDieta", u"PtMedicamentos",
    };
    for (const char16_t* name : elements)
        if (PageImage* im = image(S(name)))
            im->setCursor(Qt::ArrowCursor);
    for (int n = 1; n <= 10; ++n)
        if (PageButton* b = button(QStringLiteral("BtnTema") + QString::number(n)))
            b->hide();
}

void TChdScroll::SbxResize()
{
    // Stored before the width test, as a change of height alone returns early and the model still
    // needs the new value.
    m_page.SbxHeight = Sbx->height();
    if (Sbx->width() == m_lastWidthSbx)
        return;
    m_lastWidthSbx = Sbx->width();
    if (PageElement* t = m_page.find(QStringLiteral("PtTablaDeDatos"))) {
        // Only the table follows the surface's width: 1000 pixels give a table of 960. Its picture
        // has to be drawn again at that size.
        t->width = Sbx->width() - 40;
        render(*t, 1);
        render(*t, 0);
    }
    if (PageElement* f = m_page.find(QStringLiteral("PtFotoPaciente"))) {
        render(*f, 1);
        render(*f, 0);
    }
    // Nothing else is redrawn, so the hot zones stay. Afterwards the offset is checked: with a
    // maximum of 400, an offset of -600 is past the end and is set again. When the whole page
    // fits, the maximum counts as 0, so any negative offset is corrected.
    RecolocaBandejas(true, false);
    // A page that became shorter keeps its offset within the new range.
    if (m_page.SbxOfsetY < -std::max(0, m_page.SbxOfsetYMax))
        SetOffset(m_page.SbxOfsetY);
}

void TChdScroll::renderButtons()
{
    for (const auto& [name, im] : m_images) {
        for (QObject* child : im->children()) {
            auto* b = qobject_cast<PageButton*>(child);
            // The section icon and theme buttons are left out of these passes, as are children
            // that are not page buttons.
            if (!b || b->objectName().startsWith(QStringLiteral("BtnIco")) || b->objectName().startsWith(QStringLiteral("BtnTema")))
                continue;
            b->render(2);
            b->render(1);
        }
    }
}

// Fills the page from the current record. The free function of the same name reads the data and
// returns decisions; the rest of this method applies them to the model and widgets in a fixed
// order.
void TChdScroll::Rellenar(bool MantenerOffset)
{
    RellenarOptions options;
    options.mantenerOffset = MantenerOffset;
    options.modoCompacto = m_page.ModoCompacto;
    options.privilegioS = m_context.session().TienePrivilegios(QStringLiteral("S"));
    options.tra = [this](const QString& key, const QString& def) { return m_context.dictionary().Tra(key, def, true); };
    options.catalogue = &m_catalogue;
    m_decisions = ::Rellenar(m_context.facade(), m_state, options);
    m_hojas->Olvida();
    followSelectedDayInEvolutionChart();

    // Compact mode: the data sheets become icon tiles.
    m_page.applyIconSheets(m_decisions.iconSheets);
    // A refill from the top unless the offsets are kept.
    if (m_decisions.resetOffsets) {
        // The timers are stopped before the offsets are cleared, so that no pending step moves the
        // page towards the old target.
        TimImaScroll.stop();
        TimHisScroll.stop();
        m_page.SbxOfsetY = 0;
        NewPosImaScroll = 0;
        NewPosHisScroll = 0;
        FrameHistorico1->OffsetVertical = 0;
    }
    m_page.applyDecisions(m_decisions);
    if (PageElement* trend = m_page.find(QStringLiteral("PtTenMasaMuscular"))) {
        // Only the title line of the label is replaced; its other lines stay as they are.
        for (QString& line : trend->label)
            if (line.startsWith(QStringLiteral("Título=")))
                line = QStringLiteral("Título=") + m_decisions.trendMuscleTitle;
    }
    // Decisions can add or drop elements, and layoutTile below finds its buttons only if their
    // images exist.
    syncImages();
    for (const PageElement& e : m_page.elements())
        if (e.iconTile)
            layoutTile(e);
    // The buttons of the sheets take the passes 2 and 1 (each one paints).
    renderButtons();
    // The tabs follow the sections shown, and the eased scroll takes one
    // step (its target is the kept offset or the top).
    PnlPestanasResize();
    // With the offset kept and no scroll under way, the target is set to the present position so
    // the step below has no distance to cover. A running scroll keeps its own target.
    if (!m_decisions.resetOffsets && !TimImaScroll.isActive())
        NewPosImaScroll = m_page.SbxOfsetY;
    // Called directly and not through the timer, so this step happens within the refill.
    TimImaScrollTimer();
}

// Finds the hot zone under the mouse, highlights it and shows its text. Only one zone on the whole
// page is current, shared by the images through ZonaBajoElRaton and ZonaEnControl.
void TChdScroll::GenMouseMove(PageImage& im, QMouseEvent* event)
{
    PageElement* e = elementOf(im);
    if (!e || !ShowsZoneHints(*e) || EstaHaciendoScroll)
        return;
    // Moves with a mouse button held, or with a modifier other than Ctrl, are not hovering and
    // leave the zone as it was.
    if (event->buttons() != Qt::NoButton || (event->modifiers() & ~Qt::ControlModifier) != Qt::NoModifier)
        return;
    const QPoint p = event->position().toPoint();
    const int tab = m_page.tabOrderOf(e->name);
    const int zone = m_page.ZonaEnPunto(p.x(), p.y(), e->name == QStringLiteral("PtCompo"), tab);
    // Repainting only when the zone changes avoids drawing the chart on every mouse move.
    if (zone != m_page.ZonaBajoElRaton) {
        if (ZonaEnControl && ZonaEnControl != &im) {
            // The zone is cleared before the previous image is drawn, so that it loses its
            // highlight; the new zone is set only after that.
            m_page.ZonaBajoElRaton = -1;
            if (PageElement* previous = elementOf(*ZonaEnControl))
                render(*previous, 0);
        }
        m_page.ZonaBajoElRaton = zone;
        ZonaEnControl = &im;
        render(*e, 0);
    }
    // Outside the zones the text is empty, which removes the tooltip. A zone whose text is a
    // single space leaves the present tooltip as it is.
    const QString text = zone >= 0 ? m_page.Zonas[size_t(zone)].Texto : QString();
    if (text != QStringLiteral(" ") && im.toolTip() != text) {
        im.setToolTip(text);
        QToolTip::showText(event->globalPosition().toPoint(), text, &im);
    }
}

void TChdScroll::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LimitaPanelEvolutivo();
    RepintarMargenes();
}

void TChdScroll::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    LimitaPanelEvolutivo();
    // Runs on every show, not only the first; FormShow itself decides which parts are to be done
    // once.
    FormShow();
}

void TChdScroll::closeEvent(QCloseEvent* event)
{
    GuardaPaneles();
    event->accept();
}

// Undoes layoutTile for a sheet, with the same right-to-left places that syncImages gives: 276 and
// 254 on a sheet 300 wide.
void TChdScroll::untile(const PageElement& e)
{
    for (const SheetButtons& s : Sheets) {
        if (S(s.sheet) != e.name)
            continue;
        int right = e.width - 2;
        for (const char16_t* name : {s.edit, s.add}) {
            PageButton* b = name ? button(S(name)) : nullptr;
            if (!b)
                continue;
            right -= 22;
            b->Tile = false;
            b->HelpKeyword = name == s.edit ? QStringLiteral("Editar") : QStringLiteral("SignoMas");
            b->setGeometry(right, 2, 20, 20);
            b->show();
            b->render(0);
        }
    }
}

QColor TChdScroll::ColorSegunElElCampo(const QColor& cl, const QString& campo) const
{
    return ::ColorSegunElElCampo(cl, campo, UsarColoresPorCampo);
}

// Refreshes what may differ from one show to the next: margins, the user's right to cash entries,
// and the texts when the language has changed.
void TChdScroll::FormShow()
{
    RepintarMargenes();
    // The cash entries are edited only by users with the right to them; the
    // greyed button says which privilege keeps it from the user.
    if (PageButton* caja = button(QStringLiteral("BtnEditApuntesCaja"))) {
        const QString refusal = RefusalReason(m_context.session(), GuardedAction::CashEntry);
        caja->Tag = refusal.isEmpty() ? 0 : -1;
        // The original hint is stored once, at the first show. Later hints are built from it, so
        // repeated shows do not pile up refusals and the plain hint can return.
        if (!caja->property("hintAllowed").isValid())
            caja->setProperty("hintAllowed", caja->Hint);
        const QString hint = caja->property("hintAllowed").toString();
        // The refusal goes into the short part, before the bar. "Edit|Long text" refused with "No
        // right" becomes "Edit: No right|Long text"; a hint without a bar just gets the refusal at
        // its end.
        caja->Hint = refusal.isEmpty() ? hint
                                       : hint.section(u'|', 0, 0) + QStringLiteral(": ") + Tra(refusal)
                                             + (hint.contains(u'|') ? u'|' + hint.section(u'|', 1) : QString());
        caja->render(0);
    }
    PageElement* compo = m_page.find(QStringLiteral("PtCompo"));
    PageElement* estado = m_page.find(QStringLiteral("PtEstado"));
    if (compo && estado && compo->width < 500 && !m_ampliado) {
        // The flag limits the widening to one time. A width of 380 becomes 494, still under 500,
        // and would grow again at the next show without it.
        m_ampliado = true;
        compo->width = int(std::lround(compo->width * 1.3));
        estado->width = int(std::lround(estado->width * 0.7));
    }
    const QString idioma = m_context.dictionary().Idioma;
    // Translation is skipped when the language is the same as at the last one; the first show
    // always passes.
    if (!m_primeraMuestra && idioma == m_ultimoIdioma)
        return;
    m_primeraMuestra = false;
    m_ultimoIdioma = idioma;
    ++m_traducciones;
    PnlCambiosEnRegistro->setToolTip(m_context.dictionary().Tra(
        QStringLiteral("492"), QStringLiteral("Hay cambios en este registro,\r\nclique aqui o pulse F5 para actualizarlo."),
        true));
    static const std::pair<const char16_t*, const char16_t*> hints[] = {
        {u"BtnVRPestaña1", u"Gestión Paciente"},
        {u"BtnVRPestaña2", u"Control de Peso"},
        {u"BtnVRPestaña3", u"Composición Corporal por BIA"},
        {u"BtnVRPestaña4", u"Composición Corporal Segmental por BIA"},
        {u"BtnVRPestaña5", u"Percentiles Pediátricos"},
        {u"BtnVRPestaña6", u"Plan de Objetivos"},
        {u"BtnVRPestaña7", u"Antropometría"},
        {u"BtnVRPestaña8", u"Riesgo CardioVascular"},
        {u"BtnVRPestaña10", u"Plan de Ejercicios"},
        {u"BtnVRPestaña11", u"Valores de Control"},
        {u"BtnVRPestaña12", u"Tabla de Datos"},
    };
    for (const auto& [name, hint] : hints)
        if (PaintedImageButton* b = tab(S(name)))
            b->SetHint(Tra(S(hint)));
    // Only the section icon buttons are translated here, chosen by the start of their names.
    for (const auto& [name, b] : m_buttons)
        if (name.startsWith(QStringLiteral("BtnIcoEvo")) || name.startsWith(QStringLiteral("BtnIcoRpt")))
            traduceBotonDeSeccion(*b);
    if (FrameHistorico1) {
        FrameHistorico1->MnuCambiarNombre->setText(Tra(QStringLiteral("Cambiar Nombre...")));
        FrameHistorico1->MnuEliminar->setText(Tra(QStringLiteral("Eliminar")));
    }
}

void TChdScroll::ShowTitleDelRegistro(const QString& reg)
{
    // The whole part of the date is the day and the fraction the time, so 45123.75 selects day
    // 45123. A record without a positive date leaves the selected day alone.
    const double dia = std::floor(GetRegImporte(reg, QStringLiteral("Fecha")));
    if (dia > 0) {
        m_state.setFechaRegistroSel(dia);
        followSelectedDayInEvolutionChart();
    }
    static const std::pair<const char16_t*, const char16_t*> sections[] = {
        {u"BioImpedancia", u"TitCC1"},         {u"Paciente", u"TiFichaPaciente"},
        {u"PesoIdeal", u"TiControlDePeso"},    {u"PlanDeObjetivos", u"TiPlanDeObjetivos"},
        {u"Antropometria", u"TiAntropometria"}, {u"PlanEjercicios", u"TiPlanDeEjercicios"},
        {u"Riesgo", u"TiRiesgo"},              {u"Valores", u"TiValoresDeControl"},
        {u"Percentiles", u"TiPercentiles"},
    };
    // The record's table name picks the section, ignoring case. A table not listed scrolls
    // nowhere, though the day above has already been selected.
    const QString tabla = GetRegStr(reg, QStringLiteral("Tabla"));
    for (const auto& [kind, header] : sections)
        if (tabla.compare(S(kind), Qt::CaseInsensitive) == 0)
            ShowTitle(S(header));
}

bool TChdScroll::eventFilter(QObject* watched, QEvent* event)
{
    // The evolution panel's arrows pan while held.
    if ((watched == BtnVREvoIzquierda || watched == BtnVREvoDerecha) && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The direction is kept for the timer's later steps. The first step is taken at once, so a
        // short click pans too, and the press is consumed here.
        m_panDerecha = watched == BtnVREvoDerecha;
        PanEvolutivo(m_panDerecha);
        m_panTimer.start();
        return true;
    }
    // Not consumed: the panel still handles its own resize after the tabs are placed.
    if (watched == PnlPestanas && event->type() == QEvent::Resize)
        PnlPestanasResize();
    if (watched == PnlCambiosEnRegistro && event->type() == QEvent::MouseButtonRelease) {
        PnlCambiosEnRegistroClick();
        return true;
    }
    if (event->type() == QEvent::Resize
        && (watched == PnlHistorico || watched == PnlScroll || watched == PnlEvolutivo))
        placeResizeBars();
    return QWidget::eventFilter(watched, event);
}

