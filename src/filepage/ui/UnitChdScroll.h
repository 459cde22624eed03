#pragma once
// The patient file page window (`TChdScroll`): the loaded patient's whole
// file as one scrolling page of sections. The page surface `Sbx` holds one
// painted image per page element (section headers, group bands, charts,
// sheets), placed by the page model's layout pass at the current offset;
// around it lie the section tabs `PnlPestañas`, the history panel
// `PnlHistorico`, the evolution panel `PnlEvolutivo` and the miniature strip
// `PnlScroll`, whose sizes live in the INI file. Headers and bands paint
// through the canvas layer; elements whose renderers come later paint their
// title in a plain frame. The window also holds the current patient state
// that other windows read.

#include "charts/ChartContext.h"
#include "filepage/PageModel.h"
#include "patients/CurrentPatientState.h"
#include "patients/ExerciseCatalogue.h"
#include "shell/PatientPageState.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

struct ThermometerMarks;
class PageSheets;
class PaintedImageButton;
struct RenderEnv;
struct PageChartEnv;
struct ZoomPicture;
struct ZoomZone;
class TDlgGrafic;
class Canvas;
struct SheetEnv;
struct DataTableEnv;
struct MarginPanels;
class QLabel;
class ShellContext;
class TChdScroll;
class TFrameGraficoEvolutivo;
class TFrameHistorico;
class EvolutionRecordSource;

// A painted button on an element or a header: a header's expand button, a
// sheet's edit or add button, the photo's menu button. It keeps the state
// in `Tag` (-1 disabled, 0 normal, 100 pressed) and shows the vector icon
// named by its help keyword; an edit button's icon is drawn larger than the
// button on white.
class PageButton : public QWidget
{
    Q_OBJECT
public:
    PageButton(const QString& name, const QString& icon, QWidget* parent);

    QString HelpKeyword; // the icon's name
    QString Hint;
    int Tag = 0;
    // The edit button fills a compact-mode tile: its icon is drawn at the
    // button's size (the icons hold no margin to spare).
    bool Tile = false;
    std::function<void(Qt::KeyboardModifiers)> onClick;
    // The right button's release (the evolution buttons' style menu).
    std::function<void()> onRightClick;

    // The render handler: every call paints, whatever the pass.
    void render(int pass);
    int renders() const { return m_renders; }
    const QImage& bitmap() const { return m_bitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_bitmap;
    int m_renders = 0;
    QTimer m_fade; // the hover fade's steps
};

// The text a button without an icon shows (`GenBtnEndDrag`).
QString PageButtonText(const QString& name, const QString& hint);
// The hover fade's next level.
int PageButtonFadeStep(int tag, bool over);

// One element image of the page surface.
class PageImage : public QWidget
{
    Q_OBJECT
public:
    PageImage(TChdScroll& page, const QString& name, QWidget* parent);
    const QImage& bitmap() const { return m_bitmap; }
    QImage& bitmap() { return m_bitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TChdScroll& m_page;
    QImage m_bitmap;
};

class TChdScroll : public QWidget
{
    Q_OBJECT
public:
    // The state is the one other windows read (ModuleHooks::patientState).
    TChdScroll(ShellContext& context, PatientPageState& state, QWidget* parent = nullptr);
    ~TChdScroll() override;

    QWidget* PnlContainer = nullptr;
    QWidget* PnlPestanas = nullptr; // `PnlPestañas`
    QWidget* Sbx = nullptr;
    QWidget* PnlHistorico = nullptr;
    // The list of the patient's records in the history panel.
    TFrameHistorico* FrameHistorico1 = nullptr;
    QWidget* PnlEvolutivo = nullptr;
    // The evolution chart of the bottom panel.
    TFrameGraficoEvolutivo* FrameGraficoEvolutivo1 = nullptr;
    QWidget* PnlScroll = nullptr;
    QLabel* PnlCambiosEnRegistro = nullptr;
    QTimer TimImaScroll;

    PatientPageState& state() { return m_state; }
    PageModel& page() { return m_page; }
    const PatientPageDecisions& decisions() const { return m_decisions; }

    // Scrolling: the offset (0 or negative) and the eased scroll's targets.
    int NewPosImaScroll = 0;
    int NewPosHisScroll = 0;
    bool EstaHaciendoScroll = false;
    PageImage* ZonaEnControl = nullptr;

    // Rebuilds the current patient state for the selected day and applies it
    // to the page; the caller lays the page out afterwards. Without
    // MantenerOffset the page goes back to the top.
    void Rellenar(bool MantenerOffset);
    // The layout pass at the current offset; with Repintar every visible
    // header and element is painted again and the hot zones refilled.
    void RecolocaBandejas(bool MantenerPosicion, bool Repintar);
    // The offset setter: clamps, stores and lays out without repainting.
    void SetOffset(int offset);
    // Starts an eased scroll towards the target (clamped to the page).
    void ScrollTo(int target);
    // One step of the eased scroll (each tick of TimImaScroll).
    void TimImaScrollTimer();
    // The history panel's eased scroll: towards the target (0 or negative,
    // not below the list's end), a step each tick of TimHisScroll.
    QTimer TimHisScroll;
    void ScrollHistoricoTo(int target);
    void TimHisScrollTimer();
    // Expands the section when collapsed and eases the page so that its
    // header lies 8 pixels below the top.
    void ShowTitle(const QString& header);
    // The expand button of a header: collapse or expand (all with Shift).
    void BtnExpandClick(const QString& header, Qt::KeyboardModifiers modifiers);
    // One element painted apart from the page (`GenEndDrag`) from its label
    // lines ("Título=...") at the size given: the charts the objectives plan
    // shows beside its frames.
    QImage GenEndDrag(const QStringList& label, const QSize& size);
    // A target chart of the objectives plan's panel painted apart: the plan
    // text `plan` stands for the page's (which stays as it is), the markers
    // are drawn in `colorZonas` in the classic layout and kept in `marks`; the
    // chart gives the page no hot zones.
    QImage PintaGraficoDelPlan(const QStringList& label, const QSize& size, const QString& plan,
                               const QColor& colorZonas, ThermometerMarks& marks);
    // A double click on a chart element: the chart enlarged in the zoom
    // dialog (`PtGenDblClick`). MostrarZoom, when set, shows the prepared
    // dialog instead of running it modally (tests).
    void PtGenDblClick(const QString& name);
    std::function<void(TDlgGrafic&)> MostrarZoom;
    // The element painted at a size and chart scale of its own, with its
    // zones; the page's zones and scale are left as they were.
    // graficoEnInforme names the report picture it is drawn for
    // (`GraficoEnInforme`), which some painters lay out for; empty for the zoom window.
    ZoomPicture RenderZoom(const QString& name, const QSize& size, int escala, const QString& graficoEnInforme = QString());
    // Lays the section tabs out (`PnlPestañasResize`): a tab per section
    // of the patient's file, centred, disabled while its title is hidden.
    void PnlPestanasResize();
    // The click on the changed-record notice: the patient is loaded again.
    void PnlCambiosEnRegistroClick();
    // The personal-data elements get the default cursor back and the theme
    // buttons are hidden.
    void RestablecerCursoresYTemas();
    // The resize of the page surface.
    void SbxResize();
    // The panels' state written back to the INI file: after a view toggle,
    // when the window closes and when it goes with the main window at exit.
    // Raises ini::IniError when the file cannot be written.
    void GuardaPaneles();
    // A side panel shown or hidden (the view toggles), the page laid out
    // again and the panels' state saved.
    void TogglePanel(QWidget* panel);
    // Hides the evolution and history panels from a user without the right to them.
    void HidePanelsWithoutTheRight();
    // The evolution panel's height: the one asked for (INI or resize bar),
    // at least 185 px and, once the window has its size, at most half its
    // client height.
    void LimitaPanelEvolutivo();
    // The evolution chart of the patient with the style given (its name and
    // its content), loaded, filled, scaled and painted.
    void showEvolutionChart(const QString& idPaciente, const QString& nombreEstilo, const QString& estilo);
    // Repaints the evolution chart when the page's selected day changed.
    void followSelectedDayInEvolutionChart();

    // One of the elements kept apart from the page (help and explanatory
    // texts, extra charts) painted at its design size, or at the width
    // given with the height its text takes; null for an unknown name. A
    // report names the picture it paints for: some have no title band.
    QImage PintaElementoOculto(const QString& name, int width = 0, const QString& graficoEnInforme = QString());
    // The value of a "[name]" variable of the texts for the element being
    // rendered (`ControlPtEnRender`), from the current patient state.
    QString CalculaVariable(const QString& name, const QString& element = QString());
    // Installation option: the sport-nutrition fat cut-offs.
    bool UsarGrasaDir = false;

    // The page's keyboard (`FormKeyDown`): Ctrl+9 compact mode, Ctrl+E/H/D
    // the side panels, arrows, Home, End, Page Up and Page Down. Returns
    // whether the key was consumed (the Ctrl+9 key is not).
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // What the page does each time it is shown (`FormShow`): the margins
    // repainted, the cash edit button enabled by privilege, the body
    // compartments chart widened once, and the fixed texts translated when
    // the language changed since the last show.
    void FormShow();
    // Times the fixed texts were translated (once per language).
    int traduccionesDeTextos() const { return m_traducciones; }
    // Selects the record's day and jumps to its section.
    void ShowTitleDelRegistro(const QString& reg);
    // The two thin strips closing the page against its side panels.
    void RepintarMargenes();
    QWidget* MargenW11_Inf = nullptr;
    QWidget* MargenW11_Der = nullptr;
    // Installation option: difference colours by field.
    bool UsarColoresPorCampo = false;
    QColor ColorSegunElElCampo(const QColor& cl, const QString& campo) const;
    // Pixel sizes of the charts and texts (the control plays no part).
    int EscalaPixelesControl(const QWidget*, int pixels) { return m_page.EscalaPixeles(pixels); }
    int EscalaPixelesImagen(const QImage*, int pixels) { return m_page.EscalaPixeles(pixels); }

    // The side panels' resize bars: a drag by `moved` pixels from where it
    // began resizes the panel within its limits (history 100-300 px, strip
    // 50-200 px, evolution at least 185 px and at most half the window);
    // the release lays the page out and saves the panels.
    QWidget* BtnResizeHistorico = nullptr;
    QWidget* BtnResize = nullptr;
    QWidget* BtnResizeEvo = nullptr;
    void BtnResizeMouseDown(const QString& bar);
    void BtnResizeMouseMove(const QString& bar, const QPoint& moved);
    void BtnResizeMouseUp(const QString& bar);

    // A keyboard scroll waits a moment before it starts.
    bool EsperandoTeclado() const { return m_esperaTeclado.isActive(); }
    // The scroll strip's click or drag at y of a strip `stripWidth` wide.
    void ImaScrollMouse(int y, int stripWidth);

    PageImage* image(const QString& name) const;
    PageButton* button(const QString& name) const;
    // A section tab (`BtnVRPestaña1` ... `BtnVRPestaña12`).
    PaintedImageButton* tab(const QString& name) const;
    QString Tra(const QString& key, bool addMissing = true) const;

    // Mouse moves over a chart element: the hot zone under the mouse.
    void GenMouseMove(PageImage& image, QMouseEvent* event);
    // Paints an element, header or band into its image's bitmap (pass 0),
    // or runs the other passes of its renderer.
    void render(PageElement& element, int pass);
    // The text sheets' loaded rows, the diet conditions' bank and text.
    PageSheets& hojas() { return *m_hojas; }

    // ---- The section buttons' actions (SectionButtons.cpp) ----
    // A choice in a small menu placed beside the anchor: the 1-based item
    // chosen, 0 when closed without one. Tests replace it.
    std::function<int(const QString& title, const QStringList& items, const QList<bool>& enabled, QWidget* anchor)>
        ElegirOpcion;
    // The built-in style of an evolution button, with the page's control values.
    QString EstiloEvolutivoBoton(const QString& boton);
    // Left button: the section's chart below the page (the saved section
    // style when there is one); right button: the menu that restores the
    // built-in style or saves the chart's current one for the section.
    void BtnIcoEvoMouseDown(const QString& boton, Qt::MouseButton button);
    // A section's report through the report customiser.
    void BtnIcoRptClick(const QString& boton);
    // The record editor on the button's section (the medicines selector for
    // the medicines).
    void BtnEditClick(const QString& boton);
    // The "+" buttons: a cash entry, an appointment, an attachment. Their
    // menus and editors open beside `anchor`, or beside the button without one.
    void BtnMasClick(const QString& boton, QWidget* anchor = nullptr);
    // The medicines selector over the interaction bank's drugs.
    void BtnEditMedicamentosClick(QWidget* anchor);
    // The photo's menu: paste, from a file, remove.
    void BtnMenuFotoFichaClick();
    // The picture file the user picks (folder to start in, filter); empty
    // when cancelled. Tests replace it.
    std::function<QString(const QString& folder, const QString& filter)> AbrirImagen;
    // ---- The evolution panel's controls (EvolutionPanelControls.cpp) ----
    PaintedImageButton* BtnVrMasGraficos = nullptr;
    PaintedImageButton* BtnVrConfigGraficos = nullptr;
    PaintedImageButton* BtnVrRptEvo = nullptr;
    PaintedImageButton* BtnVREvoIzquierda = nullptr;
    PaintedImageButton* BtnVREvoDerecha = nullptr;
    // The saved chart styles: one chosen is shown and remembered; the last
    // item opens the customiser (when there is one).
    void BtnVrMasGraficosClick();
    // The chart type, time scale and value scale menus.
    void BtnVrConfigGraficosClick();
    // The chart shown, printed through the report customiser.
    void BtnVrRptEvoClick();
    // Five pan steps of a 25th of the chart's width (left: back in time).
    void PanEvolutivo(bool derecha);
    // The style text the last report button handed to the customiser.
    QString UltimoEstiloInforme;

    // ---- The data table's mouse (DataTableMouse.cpp) ----
    // A press right of the fixed column begins a sideways drag; on a row,
    // the right button hides or shows the variable in reports, the left
    // button puts it alone on the evolution chart, with Ctrl adds it (once:
    // a second time beeps).
    void PtTablaDeDatosMouseDown(PageImage& image, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                 const QPoint& p);
    // During a sideways drag the table scrolls (never before its start);
    // otherwise the zone hints.
    void PtTablaDeDatosMouseMove(PageImage& image, QMouseEvent* event);
    void PtTablaDeDatosMouseUp(PageImage& image);
    bool ArrastrandoTablaDeDatos() const { return m_arrastreTDD; }
    // The random colour of a variable added with Ctrl (tests fix it).
    std::function<QColor()> ColorAleatorio;

    // ---- The evolution chart's pop-up menu (EvolutionChartMenu.cpp) ----
    // The items of the pop-up over the chart (`PumPnlEvolutivoPopup`): the
    // panel's caption, with the hovered day, then an "Editar" item for each
    // record of that day (the patient's records and control values).
    struct EvoMenuItem
    {
        QString caption;
        QString name;   // "MnuEvoElement" + number
        qint64 tag = 0; // the record's id
    };
    std::vector<EvoMenuItem> PumPnlEvolutivoPopup();
    // Opens the record of an item (`MnuEvoElementClick`).
    void MnuEvoElementClick(qint64 recordId);
    // The chart's right click: the pop-up, the chosen record opened; its
    // double click opens the day's only record at once.
    void EvolutivoMenu(const QPoint& globalPos);
    // The chart's double click (`FrameGraficoEvolutivo1ImaDblClick`): the
    // day's only record opened at once, else the pop-up at the mouse.
    void EvolutivoDobleClick();
    // A press on the chart (`FrameGraficoEvolutivo1ImaMouseDown`) on a
    // plotted day selects that day on the page and brings its column of the
    // data table into view; the right button then shows the pop-up.
    void FrameGraficoEvolutivo1ImaMouseDown(Qt::MouseButton button, int x, int y);
    // Shows the pop-up's items; the 1-based item chosen, 0 for none (tests replace it).
    std::function<int(const std::vector<EvoMenuItem>&, const QPoint&)> ElegirEnMenuEvolutivo;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<EvolutionRecordSource> m_evolutionSource;
    void FormCreate();
    void syncImages();
    void placeImages();
    // A data sheet shown as a tile: its edit button fills it with its icon.
    void layoutTile(const PageElement& element);
    // Compact mode off: the sheets' buttons back in their frame.
    void untile(const PageElement& element);
    bool m_registrarZonas = false;
    // The installation's chart options (section "Instalacion"), read at creation.
    ChartSettings m_opcionesInstalacion;
    // The report picture being painted; empty on the page.
    QString m_graficoEnInforme;
    void placeResizeBars();
    // The report and evolution buttons of a section header.
    void crearBotonesDeSeccion(const PageElement& header, PageImage* image);
    void avisoNoDisponible(const QString& text);
    QWidget* crearControlesEvolutivo();
    QTimer m_panTimer;
    bool m_panDerecha = false;
    bool m_arrastreTDD = false;
    int m_posxTDD = 0; // `Posx`
    // Those buttons at the header's right end.
    void colocaBotonesDeSeccion(PageImage& image);
    // A section's evolution or report button gets its hint in the interface language.
    void traduceBotonDeSeccion(PageButton& button);
    int m_anchoHistoricoInicial = 0;
    int m_anchoScrollInicial = 0;
    int m_alturaEvolutivoInicial = 0;
    QString m_ultimoIdioma; // `UltimoIdiomaEnEsteForm`
    bool m_primeraMuestra = true;
    bool m_ampliado = false; // the compartments chart widened once
    int m_traducciones = 0;
    QTimer m_esperaTeclado; // the short wait before a keyboard scroll
    int m_objetivoTeclado = 0;
    void renderButtons();
    // Saves the panels; a file that cannot be written is logged, not raised
    // (a view toggle and the destructor have no one to tell).
    void savePanelsOrLog();
    PageElement* elementOf(const PageImage& image);
    RenderEnv renderEnv(const PageElement& element);
    // The chart painters' view of the page's settings and state.
    PageChartEnv chartEnv();
    // Where the zones of a chart painted for the zoom dialog go; null on the page.
    std::vector<ZoomZone>* m_zonasZoom = nullptr;
    std::unique_ptr<TDlgGrafic> m_zoom;
    // Paints a "Clase=Lineas" element (pass 0) and, for the weight
    // percentile, sets whether the element is available.
    void PintarGraficoLineas(PageElement& element, Canvas& canvas);
    MarginPanels margenes() const;

    ShellContext& m_context;
    PatientPageState& m_state;
    PageModel m_page;
    PatientPageDecisions m_decisions;
    ExerciseCatalogue m_catalogue;
    std::unique_ptr<PageSheets> m_hojas;
    std::unique_ptr<SheetEnv> m_sheetEnv; // the sheets' data of the render under way
    std::unique_ptr<DataTableEnv> m_tablaEnv;
    std::map<QString, PageImage*> m_images;
    std::map<QString, PageButton*> m_buttons;
    std::map<QString, PaintedImageButton*> m_tabs;
    int m_lastWidthSbx = -1;
    // The evolution panel's height before the window's limit.
    int m_alturaEvolutivo = 185;
};
