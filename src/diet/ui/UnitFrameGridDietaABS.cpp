#include "diet/ui/UnitFrameGridDietaABS.h"

#include "diet/DietTypedEntry.h"

#include "core/ColourScheme.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"
#include "platform/canvas/ImageCanvas.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QThread>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <cmath>

// One painted surface: a bitmap shown at an offset (0 or negative), with
// fade strips at the edges where content continues and, on the cells, the
// hover frame. Pointer events go to the frame.
class DietGridSurface : public QWidget
{
public:
    enum Kind { Esquina, Superior, Izquierda, Celdas };
    DietGridSurface(TFrameGridDietaABS* frame, Kind kind) : QWidget(frame), m_frame(frame), m_kind(kind)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QImage bitmap;
    QPointF offset;
    QRect hover; // hover frame in bitmap coordinates; empty = hidden
    bool fades = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_kind == Celdas)
            m_frame->pintaVisiblesAntesDeMostrar();
        QPainter p(this);
        const QColor fondo = Palette().ColorFondo;
        p.fillRect(rect(), fondo);
        p.drawImage(QPointF(std::round(offset.x()), std::round(offset.y())), bitmap);
        if (!hover.isEmpty()) {
            QRect r = hover.translated(int(std::round(offset.x())), int(std::round(offset.y())));
            r.setLeft(std::max(0, r.left()));
            r.setRight(std::min(width() - 1, r.right()));
            p.setPen(Palette().ColorFoco);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        if (!fades)
            return;
        constexpr int F = 25;
        auto strip = [&](const QRect& r, Qt::Orientation o, bool opaqueAtStart) {
            QLinearGradient g(r.topLeft(), o == Qt::Horizontal ? r.topRight() : r.bottomLeft());
            QColor a = fondo, b = fondo;
            a.setAlpha(opaqueAtStart ? 255 : 0);
            b.setAlpha(opaqueAtStart ? 0 : 255);
            g.setColorAt(0, a);
            g.setColorAt(1, b);
            p.fillRect(r, g);
        };
        const Qt::Edges live = liveEdges();
        if (live & Qt::LeftEdge)
            strip(QRect(0, 0, F, height()), Qt::Horizontal, true);
        if (live & Qt::RightEdge)
            strip(QRect(width() - F, 0, F, height()), Qt::Horizontal, false);
        if (live & Qt::TopEdge)
            strip(QRect(0, 0, width(), F), Qt::Vertical, true);
        if (live & Qt::BottomEdge)
            strip(QRect(0, height() - F, width(), F), Qt::Vertical, false);
        // On the cells each strip carries an arrow: more of the diet lies
        // that way, and a click there scrolls to it.
        if (m_kind == Celdas)
            for (Qt::Edge edge : {Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::BottomEdge})
                if (live & edge)
                    paintArrow(p, edge);
    }

public:
    static constexpr int MarkDepth = 25;

    // The edges beyond which the bitmap goes on (the fade strips shown).
    Qt::Edges liveEdges() const
    {
        const QSize bm = bitmap.size();
        Qt::Edges e;
        if (m_kind == Celdas || m_kind == Superior) {
            if (offset.x() != 0)
                e |= Qt::LeftEdge;
            if (bm.width() + offset.x() > width())
                e |= Qt::RightEdge;
        }
        if (m_kind == Celdas || m_kind == Izquierda) {
            if (offset.y() != 0)
                e |= Qt::TopEdge;
            if (bm.height() + offset.y() > height())
                e |= Qt::BottomEdge;
        }
        return e;
    }
    // The live mark under a point of the cells, if any.
    std::optional<Qt::Edge> markAt(const QPoint& at) const
    {
        if (m_kind != Celdas)
            return std::nullopt;
        const Qt::Edges live = liveEdges();
        const QRect inner = rect().adjusted(MarkDepth, MarkDepth, -MarkDepth, -MarkDepth);
        if (inner.contains(at) || !rect().contains(at))
            return std::nullopt;
        if ((live & Qt::RightEdge) && at.x() >= width() - MarkDepth)
            return Qt::RightEdge;
        if ((live & Qt::LeftEdge) && at.x() < MarkDepth)
            return Qt::LeftEdge;
        if ((live & Qt::BottomEdge) && at.y() >= height() - MarkDepth)
            return Qt::BottomEdge;
        if ((live & Qt::TopEdge) && at.y() < MarkDepth)
            return Qt::TopEdge;
        return std::nullopt;
    }

private:
    void paintArrow(QPainter& p, Qt::Edge edge) const
    {
        constexpr int A = 7; // half the arrow's width
        const QPoint c = edge == Qt::LeftEdge    ? QPoint(MarkDepth / 2, height() / 2)
                         : edge == Qt::RightEdge ? QPoint(width() - MarkDepth / 2, height() / 2)
                         : edge == Qt::TopEdge   ? QPoint(width() / 2, MarkDepth / 2)
                                                 : QPoint(width() / 2, height() - MarkDepth / 2);
        QPolygon arrow;
        switch (edge) {
        case Qt::LeftEdge: arrow << c + QPoint(-A / 2, 0) << c + QPoint(A / 2, -A) << c + QPoint(A / 2, A); break;
        case Qt::RightEdge: arrow << c + QPoint(A / 2, 0) << c + QPoint(-A / 2, -A) << c + QPoint(-A / 2, A); break;
        case Qt::TopEdge: arrow << c + QPoint(0, -A / 2) << c + QPoint(-A, A / 2) << c + QPoint(A, A / 2); break;
        case Qt::BottomEdge: arrow << c + QPoint(0, A / 2) << c + QPoint(-A, -A / 2) << c + QPoint(A, -A / 2); break;
        }
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 127, 150));
        p.drawPolygon(arrow);
        p.restore();
    }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    TFrameGridDietaABS* m_frame;
    Kind m_kind;
};

class TFrameGridDietaABS::Impl
{
public:
    explicit Impl(TFrameGridDietaABS* q)
        : esquina(new DietGridSurface(q, DietGridSurface::Esquina)),
          superior(new DietGridSurface(q, DietGridSurface::Superior)),
          izquierda(new DietGridSurface(q, DietGridSurface::Izquierda)),
          celdas(new DietGridSurface(q, DietGridSurface::Celdas)), metrics(std::make_shared<QtFontMetrics>()),
          cache(metrics)
    {
        superior->fades = izquierda->fades = celdas->fades = true;
        celdas->setCursor(Qt::PointingHandCursor);
    }
    DietGridSurface* esquina;
    DietGridSurface* superior;
    DietGridSurface* izquierda;
    DietGridSurface* celdas;
    std::shared_ptr<const FontMetricsSource> metrics;
    std::function<QString(const QString&)> tra;
    std::function<QString(int)> recetaRepetida;
    DietGridCellCache cache;
    int hoverCelda = -1;
    bool panning = false;
    int iniX = 0, iniY = 0;
    int anchoIzquierda = 100;
    int altoSuperior = 30;
    bool animando = false;
};

namespace {
TDieta_Q11 g_vacia;
}

TFrameGridDietaABS::TFrameGridDietaABS(QWidget* parent)
    : QWidget(parent), Activa(-1, -1), d(std::make_unique<Impl>(this)), m_banco(std::make_unique<DietGridBank>())
{
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setPointSize(m_fontSize);
    setFont(f);
    m_geo.celdaAncho = 100;
    m_geo.celdaAlto = 60;
}

TFrameGridDietaABS::~TFrameGridDietaABS() = default;

namespace {
TDieta_Q11& dietaDe(TVM_Q11* vm) { return vm ? vm->Dieta : g_vacia; }
} // namespace

void TFrameGridDietaABS::SetModulo(TVM_Q11* vm)
{
    m_vm = vm;
    RecargarBanco();
}

void TFrameGridDietaABS::RecargarBanco()
{
    d->cache.clear();
    if (m_vm && m_vm->estaAbierta())
        *m_banco = DietGridBank::load(*m_vm);
    else
        *m_banco = DietGridBank();
}

void TFrameGridDietaABS::SetOpciones(const DietGridOptions& options)
{
    const bool otroTamano = options.ModoAbreviado != m_opciones.ModoAbreviado;
    m_opciones = options;
    if (otroTamano)
        SetFontSize(m_fontSize); // abbreviated cells have another size
}

void TFrameGridDietaABS::SetTraductor(const std::function<QString(const QString&)>& tra)
{
    d->tra = tra;
    d->cache.clear();
}

void TFrameGridDietaABS::SetRecetaRepetida(const std::function<QString(int)>& fn)
{
    d->recetaRepetida = fn;
}

void TFrameGridDietaABS::SetModoVertical(bool vertical)
{
    if (m_geo.vertical == vertical)
        return;
    m_geo.vertical = vertical;
    VaciarSeleccion(false);
    SetFontSize(m_fontSize);
    SetOffsets(0, 0);
}

const QImage& TFrameGridDietaABS::ImagenCeldas() const
{
    // Cells out of view are painted when they come into view; whoever reads
    // the whole bitmap gets every cell painted first.
    const_cast<TFrameGridDietaABS*>(this)->pintaVisibles(QRect());
    return d->celdas->bitmap;
}
QWidget* TFrameGridDietaABS::ImaEsquina() const { return d->esquina; }
QWidget* TFrameGridDietaABS::ImaBarraSuperior() const { return d->superior; }
QWidget* TFrameGridDietaABS::ImaBarraIzquierda() const { return d->izquierda; }
QWidget* TFrameGridDietaABS::ImaCeldas() const { return d->celdas; }

// ---- Painting -----------------------------------------------------------------

namespace {
DietGridPaintContext contexto(TFrameGridDietaABS& f, TVM_Q11* vm, const DietGridBank& bank, const DietGridGeometry& geo,
                              const DietGridOptions& opt, const std::function<QString(const QString&)>& tra,
                              const std::function<QString(int)>& rep, bool generador)
{
    DietGridPaintContext ctx;
    ctx.dieta = &dietaDe(vm);
    ctx.bank = &bank;
    ctx.geo = geo;
    ctx.opciones = opt;
    ctx.font = f.font();
    ctx.registrarZonas = !generador;
    ctx.tra = tra;
    ctx.recetaRepetida = rep;
    const TDieta_Q11* dieta = ctx.dieta;
    ctx.nombreComida = [dieta, tra](int k) {
        const int tipo = k < int(dieta->Comidas.size()) ? int(dieta->Comidas[size_t(k)]) : k;
        return MealSlots::GetNombreComida(dieta->ComidasTextos, tipo, tra ? tra : [](const QString& s) { return s; });
    };
    ctx.nombreDia = [dieta, vm](int n) {
        const QString dia = vm && vm->estaAbierta() ? vm->TraVM(QStringLiteral("Día")) : QStringLiteral("Día");
        return MealSlots::GetNombreDia(n - 1, dieta->FechaInicio, dia,
                                       [](TDateTime t) { return ModDic().TraFecha(QStringLiteral("dddd"), t); });
    };
    ctx.aciertoDia = [vm](int n) {
        if (!vm || n < 1 || n > int(vm->UltErrorDia.size()))
            return 100.0;
        double q = std::clamp(100 - vm->UltErrorDia[size_t(n - 1)], 0.0, 100.0);
        if (q > 99 && !vm->CCA.empty() && vm->estaAbierta()) {
            // The day on an evaluator of its own: painting never changes the
            // module's rows and results, which the premises panel shows.
            PremiseEvaluator dia;
            dia.Calcula(vm->Dieta, vm->CCA, vm->matrizNutrientes(), opcionesDeEvaluacion(*vm), tafTodo, n, -1, -1);
            vm->UltErrorDia[size_t(n - 1)] = dia.ErrorMax;
            q = std::clamp(100 - vm->UltErrorDia[size_t(n - 1)], 0.0, 100.0);
        }
        return q;
    };
    return ctx;
}
} // namespace

void TFrameGridDietaABS::RepintarTodo()
{
    const bool generador = m_calls.GeneradorActivo && m_calls.GeneradorActivo();
    DietGridPaintContext ctx =
        contexto(*this, m_vm, *m_banco, m_geo, m_opciones, d->tra, d->recetaRepetida, generador);
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    ImageCanvas medida(probe, d->metrics);
    medida.setFont(font());

    // Bar sizes by orientation.
    int anchoIzq, altoSup;
    const QSize dias = DietGridPaint::TamanoBarraDias(medida, ctx, MostrarPastelesEnDias);
    if (m_geo.vertical) {
        anchoIzq = dias.width();
        altoSup = DietGridPaint::AlturaBarraComidasVertical(medida);
    } else {
        anchoIzq = DietGridPaint::AnchoBarraComidasHorizontal(medida, ctx, ContraidoComidas) + 2;
        altoSup = dias.height();
    }
    d->anchoIzquierda = anchoIzq;
    d->altoSuperior = altoSup;
    layoutSurfaces();

    // Corner.
    d->esquina->bitmap = QImage(d->esquina->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    {
        ImageCanvas c(d->esquina->bitmap, d->metrics);
        DietGridPaint::PintaEsquina(c, ctx, ContraidoComidas, MostrarPastelesEnDias, m_focosTopLeft,
                                    m_focosTopLeft.BajoElRaton);
    }
    pintaBarras(ctx);
    pintaCeldas(ctx);
    SetOffsets(m_offsetHorz, m_offsetVert);
    d->esquina->update();
}

void TFrameGridDietaABS::pintaBarras(const DietGridPaintContext& ctx)
{
    DietGridSurface* barraDias = m_geo.vertical ? d->izquierda : d->superior;
    DietGridSurface* barraComidas = m_geo.vertical ? d->superior : d->izquierda;
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    ImageCanvas medida(probe, d->metrics);
    medida.setFont(font());
    const QSize diasSize = DietGridPaint::TamanoBarraDias(medida, ctx, MostrarPastelesEnDias);
    barraDias->bitmap = QImage(diasSize.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    {
        ImageCanvas c(barraDias->bitmap, d->metrics);
        DietGridPaint::PintaBarraDias(c, ctx, MostrarPastelesEnDias, m_focosDias, m_focosDias.BajoElRaton,
                                      m_calls.PintaAnilloDia);
    }
    QSize comidasSize;
    int barra;
    if (m_geo.vertical) {
        barra = DietGridPaint::AlturaBarraComidasVertical(medida);
        comidasSize = QSize(m_geo.celdaAncho * m_geo.nComidas, barra);
    } else {
        barra = DietGridPaint::AnchoBarraComidasHorizontal(medida, ctx, ContraidoComidas);
        comidasSize = QSize(barra, m_geo.celdaAlto * m_geo.nComidas);
    }
    barraComidas->bitmap = QImage(comidasSize.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    {
        ImageCanvas c(barraComidas->bitmap, d->metrics);
        DietGridPaint::PintaBarraComidas(c, ctx, barra, m_focosComidas, m_focosComidas.BajoElRaton);
    }
    barraDias->update();
    barraComidas->update();
}

void TFrameGridDietaABS::pintaCeldas(const DietGridPaintContext& ctx)
{
    m_focosPlatos.Empty();
    m_focosPlatos.BajoElRaton = -1;
    d->celdas->hover = QRect();
    const QSize size = m_geo.bitmapSize().expandedTo(QSize(1, 1));
    if (d->celdas->bitmap.size() != size)
        d->celdas->bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
    d->cache.PintarCeldas(d->celdas->bitmap, ctx, m_focosPlatos, areaVisible());
    d->celdas->update();
}

QImage TFrameGridDietaABS::ImagenCeldasSinCache() const
{
    auto& self = const_cast<TFrameGridDietaABS&>(*this);
    const bool generador = m_calls.GeneradorActivo && m_calls.GeneradorActivo();
    const DietGridPaintContext ctx =
        contexto(self, m_vm, *m_banco, m_geo, m_opciones, d->tra, d->recetaRepetida, generador);
    QImage image(m_geo.bitmapSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Palette().ColorFondo);
    ImageCanvas canvas(image, d->metrics);
    tFocos focos;
    DietGridPaint::PintarCeldas(canvas, ctx, focos);
    return image;
}

QRect TFrameGridDietaABS::areaVisible() const
{
    // The cells' surface in bitmap coordinates; nothing while it has no size
    // (the frame not laid out yet): its first paint brings the cells in view.
    const QSize vis = d->celdas->size();
    if (vis.isEmpty())
        return QRect(0, 0, 0, 1);
    return QRect(QPoint(int(-std::round(m_offsetHorz)), int(-std::round(m_offsetVert))), vis);
}

void TFrameGridDietaABS::pintaVisibles(const QRect& area)
{
    if (d->celdas->bitmap.size() != m_geo.bitmapSize() || m_geo.bitmapSize().isEmpty())
        return;
    const bool generador = m_calls.GeneradorActivo && m_calls.GeneradorActivo();
    const DietGridPaintContext ctx =
        contexto(*this, m_vm, *m_banco, m_geo, m_opciones, d->tra, d->recetaRepetida, generador);
    d->cache.PintarVisibles(d->celdas->bitmap, ctx, area);
}

void TFrameGridDietaABS::PintarCelda(int dd, int c)
{
    if (!m_geo.dentro(dd, c) || d->celdas->bitmap.size() != m_geo.bitmapSize())
        return;
    const bool generador = m_calls.GeneradorActivo && m_calls.GeneradorActivo();
    const DietGridPaintContext ctx =
        contexto(*this, m_vm, *m_banco, m_geo, m_opciones, d->tra, d->recetaRepetida, generador);
    QPainter p(&d->celdas->bitmap);
    d->cache.PintarCelda(p, ctx, dd, c, m_focosPlatos);
    p.end();
    d->celdas->update();
}

void TFrameGridDietaABS::layoutSurfaces()
{
    const int w = width(), h = height();
    const int l = std::min(d->anchoIzquierda, w), t = std::min(d->altoSuperior, h);
    d->esquina->setGeometry(0, 0, l, t);
    d->superior->setGeometry(l, 0, std::max(0, w - l), t);
    d->izquierda->setGeometry(0, t, l, std::max(0, h - t));
    d->celdas->setGeometry(l, t, std::max(0, w - l), std::max(0, h - t));
}

void TFrameGridDietaABS::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSurfaces();
    SetOffsets(m_offsetHorz, m_offsetVert);
}

void TFrameGridDietaABS::SetFontSize(int newFontSize)
{
    m_fontSize = newFontSize;
    QFont f = font();
    f.setPointSize(newFontSize);
    setFont(f);
    const TDieta_Q11& dieta = dietaDe(m_vm);
    m_geo.nDias = dieta.GetNumDias();
    m_geo.nComidas = dieta.GetNumPlatos();
    const QSize cell = TamanoCelda(d->metrics->width(f, QStringLiteral("M")), d->metrics->height(f), m_opciones.ModoAbreviado);
    m_geo.celdaAncho = cell.width();
    m_geo.celdaAlto = cell.height();
    d->cache.clear();
    RepintarTodo();
}

void TFrameGridDietaABS::SetOffsets(double x, double y)
{
    d->celdas->hover = QRect();
    const QSize vis = d->celdas->size();
    const QSize bm = d->celdas->bitmap.size();
    m_offsetHorz = ClampOffset(x, vis.width(), bm.width());
    m_offsetVert = ClampOffset(y, vis.height(), bm.height());
    d->celdas->offset = QPointF(m_offsetHorz, m_offsetVert);
    d->superior->offset = QPointF(m_offsetHorz, 0);
    d->izquierda->offset = QPointF(0, m_offsetVert);
    d->celdas->update();
    d->superior->update();
    d->izquierda->update();
}

Qt::Edges TFrameGridDietaABS::MarcasDeDesplazamiento() const
{
    return d->celdas->liveEdges();
}

void TFrameGridDietaABS::DesplazaHacia(Qt::Edge edge)
{
    // A page less one cell, so that the last cell seen stays in view.
    const QSize vis = d->celdas->size();
    const int stepX = std::max(m_geo.celdaAncho, vis.width() - m_geo.celdaAncho);
    const int stepY = std::max(m_geo.celdaAlto, vis.height() - m_geo.celdaAlto);
    switch (edge) {
    case Qt::LeftEdge: SetOffsets(m_offsetHorz + stepX, m_offsetVert); break;
    case Qt::RightEdge: SetOffsets(m_offsetHorz - stepX, m_offsetVert); break;
    case Qt::TopEdge: SetOffsets(m_offsetHorz, m_offsetVert + stepY); break;
    case Qt::BottomEdge: SetOffsets(m_offsetHorz, m_offsetVert - stepY); break;
    }
}

void TFrameGridDietaABS::Celdas_Reiniciar(bool mantenerPosicion)
{
    const double x = m_offsetHorz, y = m_offsetVert;
    const TDieta_Q11& dieta = dietaDe(m_vm);
    m_geo.nDias = dieta.GetNumDias();
    m_geo.nComidas = dieta.GetNumPlatos();
    SetFontSize(m_fontSize);
    if (mantenerPosicion)
        SetOffsets(x, y);
    else
        SetOffsets(0, 0);
}

void TFrameGridDietaABS::RepintaTodasLasCeldasTRV(bool forzar)
{
    if (!forzar && !m_opciones.MostrarRepeticiones)
        return;
    for (int dd = 0; dd < m_geo.nDias; ++dd)
        for (int c = 0; c < m_geo.nComidas; ++c)
            PintarCelda(dd, c);
}

// ---- Selection ------------------------------------------------------------------

void TFrameGridDietaABS::repintaCambiadas(const CeldasCambiadas& cambiadas)
{
    for (const QPoint& p : cambiadas)
        PintarCelda(p.x(), p.y());
}

void TFrameGridDietaABS::VaciarSeleccion(bool pintar)
{
    TDieta_Q11& dieta = dietaDe(m_vm);
    m_geo.nDias = dieta.GetNumDias();
    m_geo.nComidas = dieta.GetNumPlatos();
    const CeldasCambiadas c = DietGridSel::Vaciar(dieta);
    if (pintar)
        repintaCambiadas(c);
    Activa = QPoint(-1, -1);
}

bool TFrameGridDietaABS::SeleccionRectangular()
{
    if (m_vm) {
        m_geo.nDias = m_vm->Dieta.GetNumDias();
        m_geo.nComidas = m_vm->Dieta.GetNumPlatos();
    }
    return DietGridSel::Rectangular(dietaDe(m_vm), SelStart, SelEnd);
}

int TFrameGridDietaABS::Activa_Plato() const { return m_geo.vertical ? Activa.y() : Activa.x(); }
int TFrameGridDietaABS::Activa_Comida() const { return m_geo.vertical ? Activa.x() : Activa.y(); }

// ---- Pointer --------------------------------------------------------------------

void TFrameGridDietaABS::soltarGenerador()
{
    if (m_calls.SoltarGenerador)
        m_calls.SoltarGenerador();
}

bool TFrameGridDietaABS::armado() const
{
    return m_armado && m_armado->Selected && (m_armado->Grupo > 0 || m_armado->Receta > 0);
}

void TFrameGridDietaABS::colocarEn(const std::vector<QPoint>& celdas)
{
    TDieta_Q11& dieta = dietaDe(m_vm);
    const QString caption = DietGridSel::CaptionColocar(*m_armado);
    if (m_calls.DownUndo)
        m_calls.DownUndo(caption);
    const DietGridBank& bank = *m_banco;
    for (const QPoint& m : celdas) {
        DietGridSel::Colocar(dieta.Platos[size_t(m.x())][size_t(m.y())], *m_armado,
                             [&bank](int g, int r) { return bank.enGrupo(g, r); });
        PintarCelda(m.x(), m.y());
    }
    if (m_calls.CalculaYRepinta)
        m_calls.CalculaYRepinta(0, true, true, true, true);
}

void TFrameGridDietaABS::desarmarSalvoCtrl(Qt::KeyboardModifiers mods)
{
    if (!DietGridSel::MantieneArmado(mods)) {
        m_armado->Selected = false;
        d->celdas->setCursor(Qt::ArrowCursor);
        setCursor(Qt::ArrowCursor);
    }
}

void TFrameGridDietaABS::pulsaCeldas(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y, bool doble)
{
    soltarGenerador();
    d->iniX = x;
    d->iniY = y;
    if (doble) {
        TxtKeyKeyPress(QChar(13));
        return;
    }
    const QPoint screen = m_geo.pixelACelda(x, y, m_offsetHorz, m_offsetVert);
    const QPoint m = m_geo.aModelo(screen);
    if (!m_geo.dentro(m.x(), m.y()))
        return;
    TDieta_Q11& dieta = dietaDe(m_vm);
    if (button == Qt::LeftButton && armado()) {
        const bool receta = m_armado->Grupo <= 0;
        colocarEn({m});
        desarmarSalvoCtrl(mods);
        Activa = screen;
        if (receta)
            TxtKeyKeyPress(QChar(u'0'));
        VaciarSeleccion(true);
        return;
    }
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    if (button == Qt::LeftButton) {
        if (!shift && !ctrl)
            VaciarSeleccion(true);
        bool seleccionada = false;
        const CeldasCambiadas cambiadas = DietGridSel::ClickCelda(dieta, m_geo, screen, shift, Activa, seleccionada);
        repintaCambiadas(cambiadas);
        if (seleccionada) {
            if (m_calls.SetDiaTotales)
                m_calls.SetDiaTotales(m.x() + 1);
            if (m_calls.CeldaSeleccionada)
                m_calls.CeldaSeleccionada(m.x(), m.y());
        }
        if (m_calls.ActivarBotones)
            m_calls.ActivarBotones(true, false);
    } else if (button == Qt::RightButton) {
        if (!dieta.Platos[size_t(m.x())][size_t(m.y())].Selected) {
            VaciarSeleccion(true);
            dieta.Platos[size_t(m.x())][size_t(m.y())].Selected = true;
            PintarCelda(m.x(), m.y());
            Activa = screen;
        }
        if (m_calls.MenuCeldas)
            m_calls.MenuCeldas();
        if (m_calls.ActivarBotones)
            m_calls.ActivarBotones(true, false);
    }
}

void TFrameGridDietaABS::mueveCeldas(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y,
                                     const QPoint& global)
{
    const int i = m_focosPlatos.Buscar(x - int(std::round(m_offsetHorz)), y - int(std::round(m_offsetVert)));
    if (i != d->hoverCelda) {
        d->hoverCelda = i;
        if (i < 0) {
            QToolTip::hideText();
            d->celdas->setToolTip(QString());
            d->celdas->hover = QRect();
        } else {
            d->celdas->setToolTip(m_focosPlatos.Zonas[i].Tx);
            QToolTip::showText(global, m_focosPlatos.Zonas[i].Tx, d->celdas, QRect(), 5000);
            d->celdas->hover = m_focosPlatos.Zonas[i].r;
        }
        d->celdas->update();
    }
    if (buttons == Qt::NoButton) {
        d->celdas->setCursor(armado() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        d->panning = false;
        return;
    }
    if (buttons & Qt::LeftButton) {
        const int umbral = QApplication::styleHints()->startDragDistance();
        if (!d->panning && (std::abs(x - d->iniX) > umbral || std::abs(y - d->iniY) > umbral)) {
            d->panning = true;
            d->celdas->setCursor(Qt::SizeAllCursor);
        }
        if (d->panning) {
            SetOffsets(std::round(m_offsetHorz) + (x - d->iniX), std::round(m_offsetVert) + (y - d->iniY));
            d->iniX = x;
            d->iniY = y;
        }
    }
    Q_UNUSED(mods);
}

void TFrameGridDietaABS::RuedaCeldas(int delta, Qt::KeyboardModifiers modifiers)
{
    const int s = delta <= 0 ? 1 : -1;
    if (modifiers == Qt::NoModifier) {
        for (int k = 0; k < 5; ++k)
            SetOffsets(m_offsetHorz, m_offsetVert - 10 * s);
    } else if (modifiers == Qt::ShiftModifier) {
        for (int k = 0; k < 10; ++k)
            SetOffsets(m_offsetHorz - 10 * s, m_offsetVert);
    } else if (modifiers == Qt::ControlModifier) {
        const int nuevo = SiguienteTamanoZoom(m_fontSize, delta);
        if (nuevo != m_fontSize) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            SetFontSize(nuevo);
            QApplication::restoreOverrideCursor();
        }
    }
}

void TFrameGridDietaABS::ejecutaAccion(DietGridAction a)
{
    if (m_calls.AccionHabilitada && m_calls.AccionHabilitada(a)) {
        if (m_calls.EjecutarAccion)
            m_calls.EjecutarAccion(a);
    } else {
        CallBeep();
    }
}

void TFrameGridDietaABS::pulsaBarraDias(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    if (!shift && !ctrl)
        VaciarSeleccion(true);
    const int bx = x - int(std::round(m_geo.vertical ? 0 : m_offsetHorz));
    const int by = y - int(std::round(m_geo.vertical ? m_offsetVert : 0));
    const int dia = m_geo.vertical ? (m_geo.celdaAlto ? by / m_geo.celdaAlto : 0) : (m_geo.celdaAncho ? bx / m_geo.celdaAncho : 0);
    if (dia < 0 || dia >= m_geo.nDias)
        return;
    TDieta_Q11& dieta = dietaDe(m_vm);
    if (!(shift && Activa.x() != -1 && Activa.y() == -1) && m_calls.SetDiaTotales)
        m_calls.SetDiaTotales(dia + 1);
    repintaCambiadas(DietGridSel::ClickDia(dieta, dia, shift, Activa));
    if (button == Qt::RightButton) {
        if (m_calls.MenuCeldas)
            m_calls.MenuCeldas();
        return;
    }
    const int zona = m_focosDias.Buscar(bx, by);
    if (zona >= 0) {
        const int id = m_focosDias.Zonas[zona].Id;
        if (id == -1)
            return;
        // The icon acts on its own day, whether the click selected it or not.
        Activa = m_geo.vertical ? QPoint(-1, dia) : QPoint(dia, -1);
        ejecutaAccion(id < 1000 ? DietGridAction::InsertarDia : DietGridAction::EliminarDia);
    }
    if (m_calls.BarraDiasClick)
        m_calls.BarraDiasClick();
}

void TFrameGridDietaABS::pulsaBarraComidas(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    const int bx = x - int(std::round(m_geo.vertical ? m_offsetHorz : 0));
    const int by = y - int(std::round(m_geo.vertical ? 0 : m_offsetVert));
    const int comida = m_geo.vertical ? (m_geo.celdaAncho ? bx / m_geo.celdaAncho : 0) : (m_geo.celdaAlto ? by / m_geo.celdaAlto : 0);
    if (comida < 0 || comida >= m_geo.nComidas)
        return;
    TDieta_Q11& dieta = dietaDe(m_vm);
    const int zona = m_focosComidas.Buscar(bx, by);
    if (button == Qt::LeftButton && armado()) {
        std::vector<QPoint> celdas;
        for (int dd = 0; dd < m_geo.nDias; ++dd)
            celdas.emplace_back(dd, comida);
        colocarEn(celdas);
        desarmarSalvoCtrl(mods);
        VaciarSeleccion(true);
        if (m_geo.vertical) {
            repintaCambiadas(DietGridSel::SeleccionaComida(dieta, comida));
            Activa = QPoint(comida, -1);
        } else {
            repintaCambiadas(DietGridSel::ClickFilaComida(dieta, comida, false, Activa));
        }
        return;
    }
    if (m_geo.vertical) {
        if (!shift && !ctrl)
            VaciarSeleccion(true);
        if (zona >= 0) {
            if (button == Qt::LeftButton) {
                Activa.setX(comida);
                ejecutaAccion(m_focosComidas.Zonas[zona].Id < 1000 ? DietGridAction::InsertarComida
                                                                   : DietGridAction::EliminarComida);
            } else if (m_calls.MenuCeldas) {
                m_calls.MenuCeldas();
            }
            return;
        }
        repintaCambiadas(DietGridSel::SeleccionaComida(dieta, comida));
        Activa = QPoint(comida, -1);
        return;
    }
    const int barWidth = d->izquierda->width();
    if (x < 0.8 * barWidth) {
        if (!shift && !ctrl)
            VaciarSeleccion(true);
        const QPoint racha = DietGridSel::RachaComidas(dieta, comida);
        for (int k = racha.x(); k <= racha.y(); ++k)
            repintaCambiadas(DietGridSel::ClickFilaComida(dieta, k, false, Activa));
        if (button == Qt::LeftButton && zona >= 0) {
            const int id = m_focosComidas.Zonas[zona].Id;
            // The icon acts on its own meal row.
            Activa = QPoint(-1, comida);
            if (id < 1000) {
                ejecutaAccion(DietGridAction::InsertarComida);
            } else if (m_calls.AccionHabilitada && m_calls.AccionHabilitada(DietGridAction::EliminarComida)) {
                if (m_calls.EjecutarAccion)
                    m_calls.EjecutarAccion(DietGridAction::EliminarComida);
                if (comida > 0 && comida - 1 < m_geo.nComidas) {
                    VaciarSeleccion(true);
                    repintaCambiadas(DietGridSel::ClickFilaComida(dietaDe(m_vm), comida - 1, false, Activa));
                }
            } else {
                CallBeep();
            }
        } else if (button == Qt::RightButton && m_calls.MenuCeldas) {
            m_calls.MenuCeldas();
        }
        return;
    }
    if (!shift && !ctrl)
        VaciarSeleccion(true);
    repintaCambiadas(DietGridSel::ClickFilaComida(dieta, comida, shift, Activa));
}

void TFrameGridDietaABS::pulsaEsquina(Qt::MouseButton button, int x, int y)
{
    soltarGenerador();
    const int zona = m_focosTopLeft.Buscar(x, y);
    const int id = zona >= 0 ? m_focosTopLeft.Zonas[zona].Id : 0;
    if (id == 1) {
        if (m_geo.vertical)
            MostrarPastelesEnDias = !MostrarPastelesEnDias;
        else
            ContraidoComidas = !ContraidoComidas;
        m_focosTopLeft.BajoElRaton = -1;
        RepintarTodo();
        return;
    }
    if (id == 2) {
        MostrarPastelesEnDias = !MostrarPastelesEnDias;
        m_focosTopLeft.BajoElRaton = -1;
        RepintarTodo();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    repintaCambiadas(DietGridSel::SeleccionarTodo(dietaDe(m_vm)));
    Activa = QPoint(-1, -1);
    if (m_calls.EsquinaClick)
        m_calls.EsquinaClick();
}

void TFrameGridDietaABS::mueveBarra(DietGridSurface* s, int x, int y, const QPoint& global)
{
    tFocos* focos = s == d->esquina ? &m_focosTopLeft
                    : (s == d->superior) == m_geo.vertical ? &m_focosComidas
                                                           : &m_focosDias;
    const int bx = x - int(std::round(s->offset.x())), by = y - int(std::round(s->offset.y()));
    const int i = x < 0 ? -1 : focos->Buscar(bx, by);
    if (i == focos->BajoElRaton)
        return;
    focos->BajoElRaton = i;
    if (focos == &m_focosDias) {
        if (i >= 0 && !focos->Zonas[i].Tx.isEmpty())
            QToolTip::showText(global, focos->Zonas[i].Tx, s);
        else
            QToolTip::hideText();
    }
    RepintarTodo();
}

void DietGridSurface::mousePressEvent(QMouseEvent* e)
{
    const int x = int(e->position().x()), y = int(e->position().y());
    if (e->button() == Qt::LeftButton) {
        if (const std::optional<Qt::Edge> edge = markAt(QPoint(x, y))) {
            m_frame->DesplazaHacia(*edge);
            return;
        }
    }
    switch (m_kind) {
    case Celdas: m_frame->pulsaCeldas(e->button(), e->modifiers(), x, y, false); break;
    case Esquina: m_frame->pulsaEsquina(e->button(), x, y); break;
    case Superior:
    case Izquierda: {
        m_frame->soltarGenerador();
        const bool esDias = (m_kind == Izquierda) == m_frame->ModoVertical();
        if (esDias)
            m_frame->pulsaBarraDias(e->button(), e->modifiers(), x, y);
        else
            m_frame->pulsaBarraComidas(e->button(), e->modifiers(), x, y);
        break;
    }
    }
}

void DietGridSurface::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (m_kind == Celdas)
        m_frame->pulsaCeldas(e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()), true);
    else
        mousePressEvent(e);
}

void DietGridSurface::mouseMoveEvent(QMouseEvent* e)
{
    const int x = int(e->position().x()), y = int(e->position().y());
    if (m_kind == Celdas)
        m_frame->mueveCeldas(e->buttons(), e->modifiers(), x, y, e->globalPosition().toPoint());
    else
        m_frame->mueveBarra(this, x, y, e->globalPosition().toPoint());
}

void DietGridSurface::mouseReleaseEvent(QMouseEvent*)
{
    if (m_kind == Celdas) {
        setCursor(Qt::ArrowCursor);
        m_frame->d->panning = false;
    }
}

void DietGridSurface::leaveEvent(QEvent*)
{
    if (m_kind != Celdas)
        m_frame->mueveBarra(this, -1, -1, QPoint());
}

void DietGridSurface::wheelEvent(QWheelEvent* e)
{
    if (m_kind != Celdas)
        return;
    const int delta = e->angleDelta().y();
    m_frame->RuedaCeldas(delta == 0 ? 0 : (delta > 0 ? 1 : -1), e->modifiers());
    e->accept();
}

// ---- Typed entry ----------------------------------------------------------------

bool TFrameGridDietaABS::TxtKeyKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (m_geo.columnas() <= 0 || m_geo.filas() <= 0)
        return false;
    const QSize vis = d->celdas->size();
    const QPoint actual(std::clamp(Activa.x(), 0, m_geo.columnas() - 1), std::clamp(Activa.y(), 0, m_geo.filas() - 1));
    const QPoint destino = DestinoTecla(m_geo, Activa, key, vis);
    if (destino == actual && destino == Activa)
        return false;
    if (destino != Activa) {
        const int x = int(std::round(m_offsetHorz)) + destino.x() * m_geo.celdaAncho + 1;
        const int y = int(std::round(m_offsetVert)) + destino.y() * m_geo.celdaAlto + 1;
        pulsaCeldas(Qt::LeftButton, shift, x, y, false);
    }
    const QPointF objetivo = OffsetsParaVer(m_geo, destino, QPointF(m_offsetHorz, m_offsetVert), vis);
    if (objetivo != QPointF(m_offsetHorz, m_offsetVert)) {
        for (int k = 0; k < 7; ++k) {
            SetOffsets((m_offsetHorz + objetivo.x()) / 2, (m_offsetVert + objetivo.y()) / 2);
            if (isVisible()) {
                QApplication::processEvents();
                QThread::msleep(10);
            }
        }
        SetOffsets(objetivo.x(), objetivo.y());
    }
    return true;
}

bool TFrameGridDietaABS::TxtKeyKeyPress(QChar key)
{
    soltarGenerador();
    if (m_calls.ModoReadOnly_Verifica && !m_calls.ModoReadOnly_Verifica())
        return false;
    TDieta_Q11& dieta = dietaDe(m_vm);
    // The diet's current premise rows (Dieta.CCA is only the undo copy).
    const int kc = TypedEntry::KcObjetivo(m_vm ? m_vm->CCA : tArrayCCa{});
    if (!TypedEntry::Aceptada(key) || Activa.x() == -1 || Activa.y() == -1)
        return false;
    const int dd = Activa_Plato(), c = Activa_Comida();
    if (!m_geo.dentro(dd, c))
        return false;
    const QPoint punto = d->celdas->mapToGlobal(QPoint(int(m_offsetHorz) + Activa.x() * m_geo.celdaAncho,
                                                       int(m_offsetVert) + Activa.y() * m_geo.celdaAlto));
    tPlato p = dieta.Platos[size_t(dd)][size_t(c)];
    if (p.Grupo == GrupoEjercicioFisico || p.DiaLibre)
        return false;
    auto tra = [&](const QString& s) { return d->tra ? d->tra(s) : s; };
    if (p.Receta > 0 && key.isDigit()) {
        double v = p.Gramos;
        if (m_calls.AjustaValor
            && m_calls.AjustaValor(0, 9999, v, tra(QStringLiteral("Gramos")), QStringLiteral("0 ") + tra(QStringLiteral("g.")), key)) {
            if (m_calls.DownUndo)
                m_calls.DownUndo(QStringLiteral("Gramos"));
            p.Gramos = int(std::lround(v));
            p.Bloqueado = 1;
        }
    } else if (p.Grupo > 0 || p.Receta > 0) {
        DietGridRecipeRequest req;
        req.Grupo_Mostrar = p.Grupo;
        req.KcObjetivo = kc;
        req.PuntoPantalla = punto;
        if (key == QChar(13)) {
            req.Receta_Mostrar = p.Receta;
        } else {
            req.TxtFiltro = QString(key).trimmed();
            req.MostrarPaneles = key == u' ';
        }
        const auto choice = m_calls.ElegirReceta ? m_calls.ElegirReceta(req) : std::nullopt;
        if (choice) {
            if (m_calls.DownUndo)
                m_calls.DownUndo(QStringLiteral("Receta"));
            const DietGridRecipe* r = m_banco->receta(choice->Tb_Id);
            TypedEntry::AplicaReceta(p, choice->Tb_Id, choice->Tb_Gramos, r ? r->GrMin : 0, r ? r->GrMax : 0);
        }
    } else {
        const auto grupo = m_calls.ElegirGrupo ? m_calls.ElegirGrupo(QString(key).trimmed(), punto) : std::nullopt;
        if (grupo) {
            if (m_calls.DownUndo)
                m_calls.DownUndo(QStringLiteral("Grupo"));
            p.Grupo = *grupo;
            if (m_calls.CerrarExclusionesYBorrarCaches)
                m_calls.CerrarExclusionesYBorrarCaches();
        }
    }
    dieta.Platos[size_t(dd)][size_t(c)] = p;
    PintarCelda(dd, c);
    if (m_calls.CalculaYRepinta)
        m_calls.CalculaYRepinta(0, true, true, true, true);
    if (m_calls.DevolverFoco)
        m_calls.DevolverFoco();
    return true;
}

void TFrameGridDietaABS::keyPressEvent(QKeyEvent* event)
{
    if (!TxtKeyHabilitado) {
        event->ignore();
        return;
    }
    const int key = TypedEntry::CodigoTecla(event->key());
    if (key != 0 && TxtKeyKeyDown(key, event->modifiers())) {
        event->accept();
        return;
    }
    // Typed entry takes characters (and Enter); a key with Ctrl or Alt is
    // a command of the window.
    const QString text = event->text();
    const bool tecleado = text.size() == 1 && (text.at(0).isPrint() || text.at(0) == QChar(13))
                          && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (tecleado && TxtKeyKeyPress(text.at(0))) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
