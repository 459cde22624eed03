#pragma once
// The painted diet grid: four surfaces (corner, top bar, left bar, cells)
// that show the diet of the bank module as days by meal slots, in either
// orientation, and turn pointer and key input into selection, placement of
// an armed group or recipe, panning, zoom and typed entry. The grid never
// owns the diet: it reads and edits TVM_Q11::Dieta and calls back into the
// diet window for undo steps, recalculation, menus and the day and meal
// actions. The rules (geometry, hit testing, selection, placement, typed
// entry) live in diet/DietGrid*.h; this frame wires them to widgets.

#include "diet/DietGridGeometry.h"
#include "diet/DietGridPainter.h"
#include "diet/DietGridSelection.h"
#include "diet/DietModel.h"
#include "uikit/FrameZones.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class TVM_Q11;
class DietGridSurface;

// What the typed entry asks the recipe finder: the group to list, the
// recipe to point at (0 for none), the filter text, whether the order and
// group panes are shown, the energy target and where to place the finder.
struct DietGridRecipeRequest
{
    int Grupo_Mostrar = 0;
    int Receta_Mostrar = 0;
    QString TxtFiltro;
    bool MostrarPaneles = false;
    int KcObjetivo = 3500;
    QPoint PuntoPantalla;
};

// The finder's answer on OK: the recipe and the grams it proposes (0 = none).
struct DietGridRecipeChoice
{
    int Tb_Id = 0;
    int Tb_Gramos = 0;
};

// The diet window's side of the grid. Every member may stay empty: the grid
// then skips that call (an empty AccionHabilitada counts as disabled).
struct DietGridWindowCalls
{
    std::function<void(const QString& caption)> DownUndo;
    std::function<void(int dia, bool pintaFbt, bool pintaTotal, bool pintaDias, bool pintaFgr)> CalculaYRepinta;
    std::function<void(int dia)> SetDiaTotales;
    std::function<void(bool forzarRepintado, bool forzarArriba)> ActivarBotones;
    // The cells menu (click of the toolbar button BtnVrCeldas).
    std::function<void()> MenuCeldas;
    // The generator's button: whether it is down, and releasing it.
    std::function<bool()> GeneradorActivo;
    std::function<void()> SoltarGenerador;
    // The read-only guard: false refuses the command.
    std::function<bool()> ModoReadOnly_Verifica;
    std::function<bool(DietGridAction)> AccionHabilitada;
    std::function<void(DietGridAction)> EjecutarAccion;
    // A cell became selected: the recipe lists follow its group and recipe.
    std::function<void(int dia, int comida)> CeldaSeleccionada;
    // Clicks the window binds to the bars and the corner (after the frame's
    // own handling): the day bar and the corner.
    std::function<void()> BarraDiasClick;
    std::function<void()> EsquinaClick;
    // Exclusion caches closed after a group was typed into a cell.
    std::function<void()> CerrarExclusionesYBorrarCaches;
    // The number dialog (AjustaValor): true when confirmed with v set.
    std::function<bool(double vMin, double vMax, double& v, const QString& cap, const QString& fmt, QChar key)>
        AjustaValor;
    std::function<std::optional<DietGridRecipeChoice>(const DietGridRecipeRequest&)> ElegirReceta;
    std::function<std::optional<int>(const QString& filtro, const QPoint& puntoPantalla)> ElegirGrupo;
    // The day's energy ring inside a day header (zones join the day bar's).
    std::function<void(Canvas&, const QRectF& box, int dia, tFocos& focos)> PintaAnilloDia;
    std::function<void()> DevolverFoco;
};

class TFrameGridDietaABS : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameGridDietaABS(QWidget* parent = nullptr);
    ~TFrameGridDietaABS() override;

    // The bank module whose Dieta the grid shows (not owned; may be null).
    void SetModulo(TVM_Q11* vm);
    TVM_Q11* Modulo() const { return m_vm; }
    // Recipe and group facts read from the module's bank; call after the
    // bank changes. The grid loads them itself on SetModulo.
    void RecargarBanco();
    DietGridBank& Banco() { return *m_banco; }

    void SetLlamadas(const DietGridWindowCalls& calls) { m_calls = calls; }
    // Settings read at paint time (abbreviated cells, nutrients view, vivid
    // colours, repetition marks, sports mode), and the translation. A change
    // of the abbreviated cells re-lays the grid out; other changes show at
    // the next repaint (RepintarTodo).
    void SetOpciones(const DietGridOptions& options);
    const DietGridOptions& Opciones() const { return m_opciones; }
    void SetTraductor(const std::function<QString(const QString&)>& tra);
    // The repetition mark of a recipe (RecetaRepetida); empty for none.
    void SetRecetaRepetida(const std::function<QString(int idReceta)>& fn);
    // The armed placement of the window (its field Selected); not owned.
    void SetArmado(tPlato* armado) { m_armado = armado; }

    // Orientation: days are rows when true.
    bool ModoVertical() const { return m_geo.vertical; }
    void SetModoVertical(bool vertical);

    // Geometry and state (read-only views of the frame's fields).
    const DietGridGeometry& Geometria() const { return m_geo; }
    int CeldaAncho() const { return m_geo.celdaAncho; }
    int CeldaAlto() const { return m_geo.celdaAlto; }
    int nDias() const { return m_geo.nDias; }
    int nComidas() const { return m_geo.nComidas; }
    int FontSize() const { return m_fontSize; }
    double OffsetHorz() const { return m_offsetHorz; }
    double OffsetVert() const { return m_offsetVert; }
    QPoint Activa;
    QPoint SelStart{-1, -1};
    QPoint SelEnd{-1, -1};
    bool ContraidoComidas = false;
    bool MostrarPastelesEnDias = false;

    void SetFontSize(int newFontSize);
    void SetOffsets(double x, double y);
    // The edges of the cells beyond which more of the diet lies: each shows
    // a mark with an arrow, and a click on it scrolls a page that way.
    Qt::Edges MarcasDeDesplazamiento() const;
    void DesplazaHacia(Qt::Edge edge);
    // Repaints one cell (model coordinates) into the cell bitmap and updates.
    void PintarCelda(int d, int c);
    void VaciarSeleccion(bool pintar);
    bool SeleccionRectangular();
    int Activa_Plato() const;
    int Activa_Comida() const;
    // After a change of the diet's shape: counts, font and offsets anew.
    void Celdas_Reiniciar(bool mantenerPosicion);
    // Repaints every cell when forced or when repetition marks are shown.
    void RepintaTodasLasCeldasTRV(bool forzar = false);
    // Repaints the bars, the corner and every cell.
    void RepintarTodo();

    // Typed entry: the key edit's handlers. TxtKeyKeyDown moves the active
    // cell (and scrolls smoothly to it); TxtKeyKeyPress turns an accepted
    // character into grams, a recipe or a group. Both return true when they
    // handled the key.
    // The typing box (`TxtKey`) takes keys only while enabled: the window
    // disables it while it scrolls a cell into view.
    bool TxtKeyHabilitado = true;
    bool TxtKeyKeyDown(int key, Qt::KeyboardModifiers shift);
    bool TxtKeyKeyPress(QChar key);
    // The wheel and zoom handler (Ctrl with delta +1, -1, 0 zooms).
    void RuedaCeldas(int delta, Qt::KeyboardModifiers modifiers);

    // The painted images (for tests and the benchmark).
    const QImage& ImagenCeldas() const;
    // Every cell painted anew by the plain painter, without the cell
    // pictures and the kept lines of names: what the cell bitmap must show.
    QImage ImagenCeldasSinCache() const;
    const tFocos& FocosPlatos() const { return m_focosPlatos; }
    const tFocos& FocosDias() const { return m_focosDias; }
    const tFocos& FocosComidas() const { return m_focosComidas; }
    const tFocos& FocosTopLeft() const { return m_focosTopLeft; }
    // The four surfaces, for tests that press and move on them.
    QWidget* ImaEsquina() const;
    QWidget* ImaBarraSuperior() const;
    QWidget* ImaBarraIzquierda() const;
    QWidget* ImaCeldas() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class DietGridSurface;
    class Impl;

    void layoutSurfaces();
    void pintaBarras(const DietGridPaintContext& ctx);
    void pintaCeldas(const DietGridPaintContext& ctx);
    // The part of the cell bitmap in view, and the painting of the cells in
    // an area of it (a null area: every cell) that do not show their picture.
    QRect areaVisible() const;
    void pintaVisibles(const QRect& area);
    void pintaVisiblesAntesDeMostrar() { pintaVisibles(areaVisible()); }
    void repintaCambiadas(const CeldasCambiadas& cambiadas);
    void soltarGenerador();
    bool armado() const;
    void colocarEn(const std::vector<QPoint>& celdas);
    void desarmarSalvoCtrl(Qt::KeyboardModifiers mods);
    void ejecutaAccion(DietGridAction a);
    void pulsaCeldas(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y, bool doble);
    void mueveCeldas(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y, const QPoint& global);
    void pulsaBarraDias(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);
    void pulsaBarraComidas(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);
    void pulsaEsquina(Qt::MouseButton button, int x, int y);
    void mueveBarra(DietGridSurface* s, int x, int y, const QPoint& global);

    std::unique_ptr<Impl> d;

    TVM_Q11* m_vm = nullptr;
    std::unique_ptr<DietGridBank> m_banco;
    DietGridWindowCalls m_calls;
    DietGridOptions m_opciones;
    tPlato* m_armado = nullptr;
    DietGridGeometry m_geo;
    int m_fontSize = 10;
    double m_offsetHorz = 0;
    double m_offsetVert = 0;
    tFocos m_focosPlatos;
    tFocos m_focosDias;
    tFocos m_focosComidas;
    tFocos m_focosTopLeft;
};
