/*
 * A scrolling list widget that shows, by its Tipo, the food groups, the recipes passing the
 * window's filter, or the card of the current recipe. Llenar loads the rows and cell size; Pintar
 * must follow it, because the geometry and the kept pictures are indexed by position in Lista.
 * SetOffsets turns the cells in view into pictures through PintaCelda, and painting the widget
 * merely copies those pictures at the scroll offset. A change of selection or hover therefore
 * shows only after a forced PintaCelda of the cells concerned. Presses also set the window's
 * Selected, the placement that the diet grid can be armed with.
 */
#include "diet/ui/UnitFrameLista.h"

#include "diet/DietGridPainter.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrameGridDietaABS.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/ColourScheme.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/db/Query.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using LowerPanel::tTipo;

namespace {
// Cells kept painted at most; beyond it the cache starts again (the cells
// out of view are painted anew when they come back).
constexpr int MaxCeldasGuardadas = 3000;
// Height in pixels of the fading strips that hint at more content above or below.
constexpr int AltoSombra = 25;
} // namespace

TFrameLista::TFrameLista(TFrmMainABS& window, LowerPanel::tTipo tipo, QWidget* parent)
    : QWidget(parent), Tipo(tipo), m_window(window)
{
    // Mueve acts only when no button is held, and Qt sends such moves only with tracking on;
    // without it the hover mark would not follow the pointer.
    setMouseTracking(true);
    // Qt then skips erasing the background, so pintaEn has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_rueda = new QTimer(this);
    m_rueda->setInterval(1);
    // One wheel turn becomes five steps of 6 pixels, 30 in all. A positive direction raises the
    // offset and so moves the content down, towards the start of the list. Clearing HaciendoScroll
    // at the last step lets hover work again.
    connect(m_rueda, &QTimer::timeout, this, [this] {
        SetOffsets(0, m_offsetY + (m_sentidoRueda <= 0 ? -6 : 6));
        update();
        if (++m_pasosRueda >= 5) {
            m_rueda->stop();
            HaciendoScroll = false;
        }
    });
}

void TFrameLista::Llenar()
{
    SelectedIndex = -1;
    const QFontMetrics fm(font());
    const int m = fm.horizontalAdvance(u'M');
    const int hm = fm.height();
    m_celdaAncho = 18 * m;
    m_celdaAlto = 5 * hm;
    TVM_Q11* vm = m_window.VM_Q11.get();
    // Without an open module there is nothing to read, and the rows already loaded stay as they
    // are.
    if (!vm || !vm->estaAbierta())
        return;
    Lista.clear();
    const DietGridBank* bank = m_window.Grid() ? &m_window.Grid()->Banco() : nullptr;
    switch (Tipo) {
    case tTipo::tlGrupos: {
        m_celdaAncho = 15 * m;
        m_celdaAlto = 2 * hm + 6;
        if (!bank)
            break;
        for (auto it = bank->grupos().cbegin(); it != bank->grupos().cend(); ++it)
            Lista.push_back({it.key(), it.value(), false});
        // Equal names fall back to the id, which gives the sort a strict order and the same result
        // on each load.
        std::sort(Lista.begin(), Lista.end(), [](const tEle& a, const tEle& b) {
            const int c = QString::compare(a.Texto, b.Texto, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a.Id < b.Id;
        });
        break;
    }
    case tTipo::tlRecetas: {
        m_celdaAncho = 15 * m;
        m_celdaAlto = 4 * hm;
        if (!bank)
            break;
        // A group takes precedence over a word, and with neither set the whole bank is listed. The
        // word search reads the database, so ids that the loaded bank lacks are dropped.
        const LowerPanel::FiltroRecetas& f = m_window.VerRecetas;
        QList<int> ids;
        if (f.IdGrupo > 0) {
            ids = bank->recetasDelGrupo(f.IdGrupo);
        } else if (f.IdPalabra > 0) {
            db::Query q(vm->database(), QStringLiteral("SELECT \"IdReceta\" FROM \"RecPal\" WHERE \"IdPalabra\" = ?"),
                        {f.IdPalabra});
            while (q.next())
                if (bank->receta(int(q.integer(0))))
                    ids.append(int(q.integer(0)));
        } else {
            ids = bank->recetas();
        }
        // Ordered by name without regard to case: each name is folded once,
        // so the sort compares plain texts (the same order as a
        // case-insensitive comparison, at a fraction of its cost).
        std::vector<std::pair<QString, int>> orden;
        orden.reserve(size_t(ids.size()));
        for (int id : ids) {
            const DietGridRecipe* r = bank->receta(id);
            orden.emplace_back(r ? r->Nombre.toCaseFolded() : QString(), id);
        }
        std::sort(orden.begin(), orden.end(), [](const auto& a, const auto& b) {
            const int c = QString::compare(a.first, b.first, Qt::CaseSensitive);
            return c != 0 ? c < 0 : a.second < b.second;
        });
        // Rows keep just the id; celdaDe looks up name, colour and nutrients in the bank when the
        // cell is painted.
        Lista.reserve(orden.size());
        for (const auto& [nombre, id] : orden)
            Lista.push_back({id, QString(), false});
        break;
    }
    case tTipo::tlRecetaActual:
        m_celdaAncho = 30 * m;
        m_celdaAlto = 10 * hm;
        // The card is one record shown in three cells: the rows carry no text, and PintaCeldaFicha
        // receives the cell's index (0 to 2) along with the whole Ficha.
        llenarFicha();
        for (int i = 1; i <= 3; ++i)
            Lista.push_back({i, QString(), false});
        break;
    }
}

// Reads the current recipe into a fresh record and replaces Ficha at the end even when the id has
// no row, so the previous recipe's data never lingers. It uses the module unchecked: Llenar has
// already made sure that it exists and is open.
void TFrameLista::llenarFicha()
{
    LowerPanel::FichaReceta f;
    f.Id = m_window.RecetaActualId;
    TVM_Q11* vm = m_window.VM_Q11.get();
    db::Database& d = vm->database();
    db::Query rec(d,
                  QStringLiteral("SELECT \"Nombre\", \"MesInicial\", \"MesFinal\", \"Repeticion\", \"GrMin\", \"GrMax\", "
                                 "\"IdIngrediente\", \"Elaboracion\" FROM \"Rec\" WHERE \"Id\" = ?"),
                  {f.Id});
    if (rec.next()) {
        f.Existe = true;
        f.Nombre = rec.text(0);
        f.MesInicial = int(rec.integer(1));
        f.MesFinal = int(rec.integer(2));
        f.Repeticion = int(rec.integer(3));
        f.GrMin = rec.real(4);
        f.GrMax = rec.real(5);
        f.IdIngrediente = int(rec.integer(6));
        f.Elaboracion = rec.text(7);
        db::Query ing(d, QStringLiteral("SELECT \"Nombre\" FROM \"Ing\" WHERE \"Id\" = ?"), {f.IdIngrediente});
        if (ing.next())
            f.IngredientePrincipal = ing.text(0);
        std::vector<std::pair<double, int>> filas;
        db::Query ri(d, QStringLiteral("SELECT \"Gramos\", \"IdIngrediente\" FROM \"RecIng\" WHERE \"IdReceta\" = ?"),
                     {f.Id});
        while (ri.next())
            filas.emplace_back(ri.real(0), int(ri.integer(1)));
        for (const auto& [gramos, id] : LowerPanel::IngredientesOrdenados(filas)) {
            db::Query n(d, QStringLiteral("SELECT \"Nombre\" FROM \"Ing\" WHERE \"Id\" = ?"), {id});
            // An ingredient without a row still keeps its place and grams, shown by number: id 57
            // becomes <57>.
            f.Ingredientes.emplace_back(gramos, n.next() ? n.text(0) : u'<' + QString::number(id) + u'>');
        }
    }
    Ficha = f;
}

// Starts the view afresh: geometry for the present width, no pictures, no hover, no selection,
// scrolled to the top. The closing SetOffsets paints the first cells in view, so the layout must
// be computed before it. The window's Selected is left untouched.
void TFrameLista::Pintar()
{
    SelectedIndex = -1;
    m_geo = LowerPanel::ListaLayout::Calcula(width(), m_celdaAncho, m_celdaAlto, int(Lista.size()));
    for (tEle& e : Lista)
        e.EstaPintado = false;
    m_celdas.clear();
    m_pintadas = 0;
    Focos.Empty();
    ZonaBajoElRaton = -1;
    SetOffsets(0, 0);
}

// Gathers what the painter needs from the state at this moment, so SelectedIndex and
// ZonaBajoElRaton must be updated before the cell is repainted. Hover is suppressed during a wheel
// scroll.
LowerPanel::CeldaLista TFrameLista::celdaDe(int index) const
{
    LowerPanel::CeldaLista c;
    c.Tipo = Tipo;
    c.Seleccionada = index == SelectedIndex;
    c.Hover = !HaciendoScroll && index == ZonaBajoElRaton;
    const tEle& e = Lista[size_t(index)];
    if (Tipo == tTipo::tlGrupos) {
        c.Texto = e.Texto;
    } else if (Tipo == tTipo::tlRecetas) {
        const DietGridRecipe* r = m_window.Grid() ? m_window.Grid()->Banco().receta(e.Id) : nullptr;
        if (r) {
            c.Texto = r->Nombre;
            c.ColorReceta = r->Color;
            c.Protidos = r->Protidos;
            c.Glucidos = r->Glucidos;
            c.Lipidos = r->Lipidos;
            c.Agua = r->Agua;
            c.Fibra = r->Fibra;
        } else {
            // A recipe the bank cannot supply is still drawn, as the translated word and its id in
            // angle brackets, in the default colour.
            c.Texto = u'<' + m_window.Tra(QStringLiteral("receta")) + u' ' + QString::number(e.Id) + u'>';
            c.ColorReceta = LowerPanel::ColorRecetaPorDefecto;
        }
    }
    return c;
}

// Makes the picture of one cell and keeps it; without forzar an existing picture is reused.
// Indexes outside the list are ignored, which lets callers pass -1 for "no cell" unchecked.
void TFrameLista::PintaCelda(int index, bool forzar)
{
    if (index < 0 || index >= int(Lista.size()))
        return;
    tEle& e = Lista[size_t(index)];
    if (e.EstaPintado && !forzar && m_celdas.contains(index))
        return;
    const QRect re = m_geo.RectDeCelda(index);
    // Forced repaints come through here repeatedly, so the zone is added only the first time.
    if (Focos.BuscarPorId(index) < 0)
        Focos.Append(re, index, QString::number(index));
    e.EstaPintado = true;
    if (m_celdas.size() >= MaxCeldasGuardadas) {
        for (auto it = m_celdas.cbegin(); it != m_celdas.cend(); ++it)
            Lista[size_t(it.key())].EstaPintado = false;
        m_celdas.clear();
        // In a forced repaint the cell may itself have been among those just unmarked, so its mark
        // is set again before the new picture is stored.
        e.EstaPintado = true;
    }
    QImage img(re.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(palette().color(QPalette::Window));
    {
        ImageCanvas canvas(img);
        canvas.setFont(font());
        const QRect local(QPoint(0, 0), re.size());
        if (Tipo == tTipo::tlRecetaActual) {
            // The hover frame is shifted half a pixel so that its one-pixel pen falls on whole
            // pixels: a 100 x 40 cell gets a 99 x 39 rectangle from (0.5, 0.5), covering columns 0
            // to 99.
            LowerPanel::CeldaLista c = celdaDe(index);
            if (c.Hover)
                canvas.strokeRect(QRectF(local.adjusted(0, 0, -1, -1)).adjusted(0.5, 0.5, 0.5, 0.5),
                                  QPen(QColor(0, 0, 0x7F, 0x60), 1));
            LowerPanel::PintaCeldaFicha(canvas, index, local, Ficha, [this](const QString& s) { return m_window.Tra(s); });
        } else {
            LowerPanel::PintaCeldaLista(canvas, local, celdaDe(index), QColorToColor(Palette().ColorLinea));
        }
    }
    m_celdas.insert(index, img);
    ++m_pintadas;
    // Cell rectangles are in content coordinates; adding the offset gives widget ones. A cell at
    // 200 with offset -150 is refreshed at 50.
    update(re.translated(0, int(std::lround(m_offsetY))));
}

// Moves the content vertically within its limits and paints the cells that came into view; the
// horizontal value is ignored. The offset is zero at the top and negative further down.
void TFrameLista::SetOffsets(double, double y)
{
    m_offsetY = LowerPanel::ClampOffset(y, height(), m_geo.Bitmap().height());
    const int bottom = height();
    for (int i = 0; i < int(Lista.size()); ++i) {
        const QRect r = m_geo.RectDeCelda(i);
        const int top = r.top() + int(std::lround(m_offsetY));
        // Later cells never start higher than earlier ones, so the first one below the view ends
        // the search.
        if (top >= bottom)
            break;
        if (top + r.height() < 0)
            continue;
        PintaCelda(i, false);
    }
    update();
}

bool TFrameLista::SombraAbajo() const
{
    // The right side is the lowest offset possible. A view of 300 over content of 1000 gives -700:
    // at -400 the shade shows, at -700 it goes. Content shorter than the view gives 0, hence no
    // shade.
    return m_offsetY > std::min(0, height() - m_geo.Bitmap().height());
}

void TFrameLista::Rueda(int delta)
{
    // Turns arriving during a running scroll are dropped rather than queued. Of delta only the
    // sign counts, so a large turn moves as far as a small one.
    if (m_rueda->isActive())
        return;
    HaciendoScroll = true;
    m_pasosRueda = 0;
    m_sentidoRueda = delta;
    m_rueda->start();
}

// Shared by the paint event and Captura, so both show the same. It draws only pictures already
// kept and creates none.
void TFrameLista::pintaEn(QPainter& p)
{
    const QColor fondo = palette().color(QPalette::Window);
    p.fillRect(rect(), fondo);
    const int oy = int(std::lround(m_offsetY));
    for (auto it = m_celdas.cbegin(); it != m_celdas.cend(); ++it) {
        const QRect r = m_geo.RectDeCelda(it.key()).translated(0, oy);
        if (r.bottom() >= 0 && r.top() < height())
            p.drawImage(r.topLeft(), it.value());
    }
    // The shade layers over the content.
    auto sombra = [&](int y, bool arriba) {
        QLinearGradient g(0, y, 0, y + AltoSombra);
        QColor opaco = fondo, claro = fondo;
        // The clear end is the background colour itself with zero alpha, so the strip fades
        // without a tint of another colour.
        claro.setAlpha(0);
        g.setColorAt(0, arriba ? opaco : claro);
        g.setColorAt(1, arriba ? claro : opaco);
        p.fillRect(QRect(0, y, width(), AltoSombra), g);
    };
    if (SombraArriba())
        sombra(0, true);
    if (SombraAbajo())
        sombra(height() - AltoSombra, false);
}

void TFrameLista::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    pintaEn(p);
}

QImage TFrameLista::Captura()
{
    QImage img(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    pintaEn(p);
    return img;
}

void TFrameLista::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ZonaBajoElRaton = -1;
    Pintar();
}

void TFrameLista::Pulsa(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint& p, bool doble)
{
    // Comes before the tests below, so it happens for other buttons and for clicks with modifiers
    // too.
    m_window.ReleaseAutomata();
    if (button != Qt::LeftButton || mods != Qt::NoModifier)
        return;
    const int index = IndiceEnPunto(p.x(), p.y());
    if (doble) {
        // Double-clicking a group filters the recipes by it and opens them. Qt delivers an
        // ordinary press first, so the group has normally been selected by then.
        if (Tipo == tTipo::tlGrupos && index >= 0) {
            m_window.VerRecetas = LowerPanel::FiltroRecetas{false, Lista[size_t(index)].Id, 0};
            m_window.BtnRecetasOptsClick(false);
            m_window.BtnRecetasClick();
        }
        return;
    }
    // Pressing the selected cell again changes nothing, neither its mark nor the window's
    // Selected.
    if (index >= 0 && index == SelectedIndex)
        return;
    const int antes = SelectedIndex;
    // The selection is cleared before the old cell is repainted, otherwise celdaDe would still
    // draw it as selected. A press outside the cells ends here with nothing selected and the
    // window disarmed.
    SelectedIndex = -1;
    PintaCelda(antes, true);
    m_window.Selected.Selected = false;
    SelectedIndex = index;
    if (index < 0)
        return;
    PintaCelda(index, true);
    // Both ids are zeroed first so that at most one is set, and the flag is raised only once the
    // id is in place. A cell of the recipe card can be selected but arms nothing.
    m_window.Selected.Grupo = 0;
    m_window.Selected.Receta = 0;
    if (Tipo == tTipo::tlGrupos)
        m_window.Selected.Grupo = Lista[size_t(index)].Id;
    else if (Tipo == tTipo::tlRecetas)
        m_window.Selected.Receta = Lista[size_t(index)].Id;
    if (Tipo != tTipo::tlRecetaActual)
        m_window.Selected.Selected = true;
}

void TFrameLista::Mueve(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    // Hover stays frozen while this list or the premises scroll, and during drags or with a
    // modifier held.
    if (HaciendoScroll || buttons != Qt::NoButton || mods != Qt::NoModifier || m_window.PremisasEnScroll())
        return;
    const int index = IndiceEnPunto(p.x(), p.y());
    if (index == ZonaBajoElRaton)
        return;
    // The new index is stored before either repaint, so the old cell loses its mark and the new
    // one gains it. Moves within one cell cost no painting.
    const int antes = ZonaBajoElRaton;
    ZonaBajoElRaton = index;
    PintaCelda(antes, true);
    PintaCelda(index, true);
}

void TFrameLista::Sale()
{
    const int antes = ZonaBajoElRaton;
    ZonaBajoElRaton = -1;
    PintaCelda(antes, true);
}

void TFrameLista::mousePressEvent(QMouseEvent* event)
{
    Pulsa(event->button(), event->modifiers(), event->position().toPoint(), false);
}

void TFrameLista::mouseDoubleClickEvent(QMouseEvent* event)
{
    Pulsa(event->button(), event->modifiers(), event->position().toPoint(), true);
}

void TFrameLista::mouseMoveEvent(QMouseEvent* event)
{
    Mueve(event->position().toPoint(), event->buttons(), event->modifiers());
}

void TFrameLista::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Sale();
}

void TFrameLista::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() != Qt::NoModifier) {
        // An ignored wheel event goes on to the parent widget, which may handle the turn with
        // modifiers.
        event->ignore();
        return;
    }
    Rueda(event->angleDelta().y());
    event->accept();
}
