/*
 * Paints a fitness plan as a grid of days by rows and edits it by dragging, menus and dialogs. The
 * grid widget holds no plan data: it turns mouse positions into a row, a day and a training slot,
 * hands them to the dialog, and paints what the dialog's plan and preview contain. Cell geometry
 * lives in static functions of the dialog, so painting and hit testing use the same rectangles.
 * Weight and body fat must be loaded with FormShow before a training drop or a template read,
 * because both pass them to the plan calculations. Saving a template and accepting the dialog are
 * both refused while some day is incomplete.
 */
#include "diet/ui/UnitDlgDietaFitness.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgValor.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Pixels: each catalogue icon is a 43 px square with 8 px between neighbours, so icons repeat
// every 51 px in both directions.
constexpr int Icono = 43, Hueco = 8;
// Indexed by Fila, so the order must follow that enum. The texts are also the translation keys,
// and the gram rows reuse theirs as the title of the value dialog. The header entry is not
// painted, and the training rows show NombresFilas() instead.
const char* const HintsFilas[TDlgDietaFitness::NumFilas] = {
    "", "Desayuno", "Ejercicio", "Media Mañana", "Ejercicio", "Almuerzo", "Merienda", "Ejercicio", "Cena",
    "Tipo Proteína", "Prótidos", "Glúcidos", "Lípidos", "Calorias"};

QImage icono(const QString& nombre, int lado)
{
    return DlgVectorRenders()->Icon(nombre, lado, lado);
}

} // namespace

// The painted catalogue and grid of the plan.
class FitnessGrid : public QWidget
{
public:
    explicit FitnessGrid(TDlgDietaFitness& dlg, QWidget* parent) : QWidget(parent), m_dlg(dlg)
    {
        // Without tracking, Qt sends move events only while a button is held, and the open-hand
        // cursor over the catalogue would not appear on hover.
        setMouseTracking(true);
        setMinimumSize(TDlgDietaFitness::Celda(0, Fitness::Dias - 1).right() + 12, alto());
    }

    // Vertical offset of the grid inside the widget: a 30 px title strip, the catalogue rows and
    // another 30 px. With two catalogue rows it is 30 + 102 + 30 = 162. Celda() knows nothing of
    // this offset, so painting adds it and hit testing subtracts it.
    int topGrid() const { return 30 + filasCatalogo() * (Icono + Hueco) + 30; }
    int alto() const { return topGrid() + TDlgDietaFitness::TopFila(TDlgDietaFitness::NumFilas) + 10; }
    // Takes 8 px off each side and adds one gap back, since the last icon needs none after it: 974
    // px gives (974 - 16 + 8) / 51 = 18 icons. The minimum of 1 protects the divisions and
    // remainders that use this value.
    int porFila() const { return std::max(1, (std::max(width(), minimumWidth()) - 16 + Hueco) / (Icono + Hueco)); }
    // Division rounded up, so a partly filled last row counts: 20 icons at 18 per row give (20 +
    // 17) / 18 = 2 rows.
    int filasCatalogo() const { return (int(Fitness::FormatosFitness().size()) + porFila() - 1) / porFila(); }
    // Fills the catalogue row by row. With 18 per row, icon 20 falls in column 2 of row 1, at x =
    // 8 + 102 = 110 and y = 30 + 51 = 81.
    QRect botonCatalogo(int k) const
    {
        return QRect(8 + (k % porFila()) * (Icono + Hueco), 30 + (k / porFila()) * (Icono + Hueco), Icono, Icono);
    }
    // The index found is also the training kind that the dialog's drag methods expect. Points in
    // the gaps between icons give -1.
    int catalogoEn(QPoint p) const
    {
        for (int k = 0; k < int(Fitness::FormatosFitness().size()); ++k)
            if (botonCatalogo(k).contains(p))
                return k;
        return -1;
    }
    // The cell (row, day) under a point of the widget; day -1 for a row label.
    std::pair<int, int> celdaEn(QPoint p) const
    {
        // Cell rectangles start at y = 0 of the grid, so the point is moved into that system
        // first.
        const QPoint g = p - QPoint(0, topGrid());
        for (int f = 0; f < TDlgDietaFitness::NumFilas; ++f)
            for (int d = -1; d < Fitness::Dias; ++d)
                if (TDlgDietaFitness::Celda(f, d).contains(g))
                    return {f, d};
        // The gaps between cells belong to no cell. Callers tell a miss from a row label by the
        // row: both have day -1, but only a miss has row -1.
        return {-1, -1};
    }
    // Catalogue index of the kind being dragged, -1 when there is none. It is set on press and
    // cleared on release; while set, moves update the preview instead of the cursor.
    int arrastrando = -1;
    // Last pointer position in widget coordinates, where the dragged icon is painted.
    QPoint puntero;

protected:
    // A catalogue button's hint: its kind's name, translated.
    bool event(QEvent* e) override
    {
        // The widget has no child per icon, so the hint is looked up from the position. Leaving
        // the icons hides a hint that may still be showing.
        if (e->type() == QEvent::ToolTip) {
            auto* h = static_cast<QHelpEvent*>(e);
            const int k = catalogoEn(h->pos());
            if (k >= 0)
                QToolTip::showText(h->globalPos(),
                                   Fitness::NombreTraducido(Fitness::FormatosFitness()[size_t(k)].Nombre,
                                                            [this](const QString& t) { return m_dlg.Tra(t); }),
                                   this);
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(245, 247, 245));
        QFont f = font();
        f.setPointSize(9);
        p.setFont(f);
        p.setPen(QColor(60, 60, 60));
        p.drawText(8, 20, m_dlg.Tra(QStringLiteral("514"), QStringLiteral("Menú de Entrenamientos")) + QStringLiteral("  —  ")
                              + m_dlg.Tra(QStringLiteral("515"), QStringLiteral("Arrastre los iconos sobre las celdas verdes")));
        const auto& tabla = Fitness::FormatosFitness();
        for (int k = 0; k < int(tabla.size()); ++k) {
            const QRect r = botonCatalogo(k);
            p.setPen(Qt::NoPen);
            p.setBrush(k == arrastrando ? QColor(200, 220, 200) : QColor(255, 255, 255));
            p.drawRoundedRect(r, 4, 4);
            p.drawImage(r.topLeft(), icono(tabla[size_t(k)].VectorIcon, Icono));
        }
        // From here the origin is the grid's top left corner, as Celda() expects; the catalogue
        // above was painted in widget coordinates.
        p.translate(0, topGrid());
        const Fitness::Plan& plan = m_dlg.plan;
        for (int fila = 0; fila < TDlgDietaFitness::NumFilas; ++fila) {
            const QRect l = TDlgDietaFitness::Celda(fila, -1);
            if (fila > 0) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(225, 230, 235));
                p.drawRect(l);
                p.setPen(Qt::black);
                QFont pequena = p.font();
                pequena.setPointSize(8);
                p.setFont(pequena);
                // Training rows show the name the user can edit; other rows show their translated
                // fixed text.
                const int slot = TDlgDietaFitness::SlotDeFila(fila);
                const QString texto = slot >= 0 ? m_dlg.NombresFilas()[size_t(slot)]
                                                : m_dlg.Tra(QString::fromUtf8(HintsFilas[fila]));
                p.drawText(l.adjusted(5, 0, -5, 0), Qt::AlignVCenter | Qt::TextWrapAnywhere, texto);
                // Back to the 9 point font, because the cells painted next take the painter's
                // current font.
                p.setFont(f);
            }
            for (int d = 0; d < Fitness::Dias; ++d)
                pintaCelda(p, fila, d, plan.dias[size_t(d)]);
        }
        // The pointer position is in widget coordinates, so the grid offset must be gone before
        // the dragged icon is drawn.
        p.resetTransform();
        if (arrastrando >= 0) {
            // The icon starts 21 px right of the pointer and 10 px below it, leaving uncovered the
            // point that decides the target cell.
            const QRect r(puntero + QPoint(Icono / 2, Icono / 4), QSize(Icono, Icono));
            p.setPen(QColor(0, 0, 0, 80));
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawRoundedRect(r, 4, 4);
            p.drawImage(r.topLeft(), icono(tabla[size_t(arrastrando)].VectorIcon, Icono));
        }
    }

    // Paints the background, then either text, with an early return, or a single icon whose name
    // is collected in clave. The painter must already be shifted to the grid's origin.
    void pintaCelda(QPainter& p, int fila, int d, const Fitness::Dia& dia)
    {
        const QRect r = TDlgDietaFitness::Celda(fila, d);
        const int slot = TDlgDietaFitness::SlotDeFila(fila);
        QColor fondo(255, 255, 255);
        // Green marks the rows whose cells open a menu: the three training slots and the protein
        // source.
        if (slot >= 0 || fila == TDlgDietaFitness::Contenido)
            fondo = QColor(205, 235, 205);
        if (fila == TDlgDietaFitness::Cabecera)
            fondo = QColor(90, 120, 90);
        p.setPen(Qt::NoPen);
        p.setBrush(fondo);
        p.drawRoundedRect(r, 3, 3);
        QString clave;
        switch (fila) {
        case TDlgDietaFitness::Cabecera: {
            QFont f = p.font();
            f.setPointSize(14);
            p.save();
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, QString::number(d + 1));
            p.restore();
            return;
        }
        case TDlgDietaFitness::Desayuno:
        case TDlgDietaFitness::MediaManana:
        case TDlgDietaFitness::Merienda: clave = QStringLiteral("Plato"); break;
        case TDlgDietaFitness::Almuerzo: clave = dia.Almuerzo; break;
        case TDlgDietaFitness::Cena: clave = dia.Cena; break;
        case TDlgDietaFitness::Contenido: clave = dia.Contenido; break;
        case TDlgDietaFitness::Protidos:
        case TDlgDietaFitness::Glucidos:
        case TDlgDietaFitness::Lipidos:
        case TDlgDietaFitness::Calorias: {
            const int v = fila == TDlgDietaFitness::Protidos ? dia.Protidos
                          : fila == TDlgDietaFitness::Glucidos ? dia.Glucidos
                          : fila == TDlgDietaFitness::Lipidos  ? dia.Lipidos
                                                               : dia.Calorias;
            // Zero is left blank, so a day without values shows empty cells.
            if (v != 0) {
                p.setPen(Qt::black);
                p.drawText(r.adjusted(0, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter,
                           QLocale().toString(v) + (fila == TDlgDietaFitness::Calorias ? QStringLiteral("  ") : QStringLiteral(" g ")));
            }
            return;
        }
        // Only the three training rows reach this case, so slot is 0 to 2 and can index the array.
        default:
            clave = dia.Ejercicio[size_t(slot)];
            // While a drag hovers over a day, all three of its slots show the preview, not just
            // the one under the pointer, because a drop can change the whole day. The prefix
            // selects the preview form of the icon name.
            if (d == m_dlg.diaPreview())
                clave = Fitness::Preview + m_dlg.preview()[size_t(slot)];
        }
        if (clave.isEmpty() || clave == Fitness::Vacio)
            return;
        // The icon is a square as high as the row, centred across the cell: 43 px in a training
        // row, 25 px in a meal row.
        const int lado = r.height();
        p.drawImage(QPoint(r.center().x() - lado / 2, r.top()), icono(clave, lado));
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        const QPoint pos = e->position().toPoint();
        // A press on the catalogue starts a drag and goes no further; any other press is treated
        // as a click on a cell.
        arrastrando = catalogoEn(pos);
        puntero = pos;
        if (arrastrando >= 0) {
            update();
            return;
        }
        const auto [fila, dia] = celdaEn(pos);
        // Row 0 is the day header and -1 a miss, so neither does anything. A day of -1 is passed
        // on, since it means the row's label.
        if (fila > 0)
            m_dlg.ClickCelda(fila, dia);
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        puntero = e->position().toPoint();
        if (arrastrando < 0) {
            setCursor(catalogoEn(puntero) >= 0 ? Qt::OpenHandCursor : Qt::ArrowCursor);
            return;
        }
        const auto [fila, dia] = celdaEn(puntero);
        const int slot = TDlgDietaFitness::SlotDeFila(fila);
        // Outside a training cell the day is sent as -1, which makes the dialog drop its preview.
        // A training row's label has the same effect, as its day is already -1.
        m_dlg.ArrastraSobre(arrastrando, slot >= 0 ? dia : -1, slot);
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // Must come before the reset below, which forgets the kind. Whether anything is dropped is
        // decided by the dialog from its last preview.
        if (arrastrando >= 0)
            m_dlg.Suelta(arrastrando);
        arrastrando = -1;
        update();
    }

private:
    TDlgDietaFitness& m_dlg;
};

TDlgDietaFitness::TDlgDietaFitness(ShellContext* context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgDietaFitness"));
    setWindowTitle(QStringLiteral("Plan de Dieta Fitness"));
    auto* col = new QVBoxLayout(Client);
    col->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(Client);
    scroll->setWidgetResizable(true);
    m_grid = new FitnessGrid(*this, scroll);
    scroll->setWidget(m_grid);
    col->addWidget(scroll);
    // The position in these two arrays is the command number given to Plantilla, so both must keep
    // the order empty, read, save, delete.
    const char* comandos[4] = {"Vaciar", "Leer Plantilla", "Guardar como Plantilla", "Eliminar Plantilla"};
    const char* nombres[4] = {"BtnVrPlantillaVaciar", "BtnVrPlantillaLeer", "BtnVrPlantillaGuardar", "BtnVrPlantillaEliminar"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new PaintedImageButton(QString::fromLatin1(nombres[i]), ImaBottom);
        b->SetHint(QString::fromUtf8(comandos[i]));
        BtnVrAutoSize(b);
        BottomLayout()->insertWidget(i, b);
        // Keeps the untranslated text, so a change of language translates from the source and not
        // from an earlier translation.
        b->setProperty("hintSource", QString::fromUtf8(comandos[i]));
        m_botones << b;
        connect(b, &PaintedImageButton::clicked, this, [this, i] {
            // Errors are handled inside the slot because exceptions must not pass through Qt's
            // event loop. AbortError ends the command silently; Q11Error shows its message.
            try {
                Plantilla(i);
            } catch (const AbortError&) {
            } catch (const Q11Error& e) {
                CallMessageDlgChoice(Tra(QStringLiteral("Atención")), e.message(), Tra(QStringLiteral("Cerrar")), 1, true);
            }
        });
    }
    BtnOK->SetHint(QStringLiteral("Guardar"));
    BtnCancelar->SetHint(QStringLiteral("Cancelar"));
    resize(m_grid->minimumWidth() + 30, 720);
}

// The 43 px rows match the catalogue's icon size; the header is 28 px and the remaining rows 25
// px.
int TDlgDietaFitness::AltoFila(int fila)
{
    if (fila == Cabecera)
        return 28;
    if (SlotDeFila(fila) >= 0 || fila == Contenido)
        return 43;
    return 25;
}

// Adds up the rows above, each with a 3 px gap. Row 3 starts at (28 + 3) + (25 + 3) + (43 + 3) =
// 105. Passing NumFilas gives the height of the whole grid, 467.
int TDlgDietaFitness::TopFila(int fila)
{
    int y = 0;
    for (int f = 0; f < fila; ++f)
        y += AltoFila(f) + 3;
    return y;
}

// Day columns repeat every 56 + 5 = 61 px from x = 114, so day 2 starts at 236. The y coordinate
// is relative to the top of the grid, not of the widget.
QRect TDlgDietaFitness::Celda(int fila, int dia)
{
    if (dia < 0)
        return QRect(4, TopFila(fila), AnchoEtiqueta, AltoFila(fila));
    return QRect(X0 + (AnchoDia + Separacion) * dia, TopFila(fila), AnchoDia, AltoFila(fila));
}

int TDlgDietaFitness::SlotDeFila(int fila)
{
    return fila == EjercicioUno ? 0 : fila == EjercicioDos ? 1 : fila == EjercicioTre ? 2 : -1;
}

// Works on a copy: unset names stay empty in the plan, so the default keeps following the current
// language.
std::array<QString, 3> TDlgDietaFitness::NombresFilas() const
{
    std::array<QString, 3> r = plan.NombresFilas;
    for (QString& n : r)
        if (n.isEmpty())
            n = Tra(QStringLiteral("ENTRENAMIENTO"));
    return r;
}

// Stands in for the template name once the plan has been edited by hand. The angle brackets set it
// apart from a file name.
QString TDlgDietaFitness::personalizada() const
{
    return u'<' + Tra(QStringLiteral("Personalizada")) + u'>';
}

// Without a context the current weight and fat are kept. Otherwise zero counts as unknown and
// raises AppError, which the caller has to handle.
void TDlgDietaFitness::FormShow()
{
    setWindowTitle(Tra(QStringLiteral("Plan de Dieta Fitness")));
    if (!m_context)
        return;
    RecordFacade& f = m_context->facade();
    // The desired weight has priority; the actual weight is read only when there is none.
    vPeso = int(RoundHalfEvenInt(f.BuscaValor(QStringLiteral("PesoDeseado"), QString(), 0, 0)));
    if (vPeso == 0)
        vPeso = int(RoundHalfEvenInt(f.BuscaValor(QStringLiteral("Peso"), QString(), 0, 0)));
    if (vPeso == 0)
        throw AppError(Tra(QStringLiteral("Peso Desconocido")));
    vPorFat = int(RoundHalfEvenInt(f.BuscaValor(QStringLiteral("PorFAT"), QString(), 0, 0)));
    if (vPorFat == 0)
        throw AppError(Tra(QStringLiteral("Porcentaje de Grasa Desconocido")));
}

void TDlgDietaFitness::TraducirSiCambioIdioma()
{
    // Widths are computed again after the text changes, since a translation may be longer than the
    // previous caption.
    for (PaintedImageButton* b : std::as_const(m_botones)) {
        b->SetHint(Tra(b->property("hintSource").toString()));
        BtnVrAutoSize(b);
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->Caption()) + 48);
    }
    BtnOK->SetHint(Tra(QStringLiteral("Guardar")));
    BtnCancelar->SetHint(Tra(QStringLiteral("Cancelar")));
    BtnVrAutoSize(BtnOK);
    BtnVrAutoSize(BtnCancelar);
}

void TDlgDietaFitness::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setWindowTitle(Tra(QStringLiteral("Plan de Dieta Fitness")));
}

void TDlgDietaFitness::Plantilla(int comando)
{
    // The result is not used here, so an incomplete plan does not block emptying, reading or
    // deleting; only saving refuses it.
    Fitness::CompruebaDiasCompletos(plan, true);
    const auto leer = [this](const QString& ruta) {
        QFile f(ruta);
        QString texto;
        if (f.open(QIODevice::ReadOnly))
            texto = QString::fromUtf8(f.readAll());
        // Replaces the whole plan, so the template name has to be set afterwards. It is taken from
        // the file only when the file exists and had text; otherwise it stays empty.
        plan = Fitness::LeePVMF11(texto, vPeso, vPorFat);
        plan.NombrePlantillaActual = QFileInfo(ruta).exists() && !texto.isEmpty() ? QFileInfo(ruta).completeBaseName() : QString();
    };
    if (comando == 0) {
        // A new plan also discards the custom training names and the template name.
        plan = Fitness::Plan{};
    } else if (comando == 1) {
        const QString ruta = menuPlantilla ? menuPlantilla(0) : QString();
        if (!ruta.isEmpty())
            leer(ruta);
    } else if (comando == 2) {
        // Checked before asking for a path, so the user does not choose a file for a plan that
        // cannot be saved.
        if (avisaDiasIncompletos())
            return;
        const QString ruta = menuPlantilla ? menuPlantilla(1) : QString();
        if (ruta.isEmpty())
            return;
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AppError(QStringLiteral("E1727UDDF: Template not saved. ") + ruta);
        f.write(Fitness::EscribePVMF11(plan).toUtf8());
        f.close();
        // Registered only after the file is closed, when its content has been handed to the
        // system.
        if (registrarParaSincro)
            registrarParaSincro(ruta);
        plan.NombrePlantillaActual = QFileInfo(ruta).completeBaseName();
    } else if (comando == 3) {
        const QString ruta = menuPlantilla ? menuPlantilla(2) : QString();
        if (ruta.isEmpty())
            return;
        // Deleting empties the file instead of removing it, and then registers it just like a
        // saved template. The plan being edited is left as it is.
        QFile f(ruta);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.close();
        if (registrarParaSincro)
            registrarParaSincro(ruta);
    }
    m_grid->update();
}

// Computes what the day would look like after a drop, without touching the plan; Suelta makes the
// change.
void TDlgDietaFitness::ArrastraSobre(int kind, int dia, int slot)
{
    if (dia < 0 || slot < 0) {
        // Clearing the day is enough, because the slot and the preview texts are used only while a
        // preview day is set.
        m_diaPreview = -1;
        return;
    }
    m_diaPreview = dia;
    m_slotPreview = slot;
    m_preview = Fitness::EjerciciosAlSoltar(kind, slot);
}

void TDlgDietaFitness::Suelta(int kind)
{
    // Uses the day and slot of the last move, so pressing a catalogue icon and releasing it
    // elsewhere changes nothing.
    if (m_diaPreview >= 0)
        Fitness::Soltar(plan, m_diaPreview, m_slotPreview, kind, vPeso, vPorFat, personalizada());
    m_diaPreview = -1;
    m_grid->update();
}

int TDlgDietaFitness::elige(const QString& titulo, const QStringList& textos, const QStringList& iconos)
{
    // When set, this function replaces the popup menu entirely and must return indexes into
    // textos.
    if (elegir)
        return elegir(titulo, textos, iconos);
    QMenu menu(this);
    menu.setTitle(titulo);
    QList<QAction*> acciones;
    for (int i = 0; i < textos.size(); ++i) {
        if (textos[i] == QStringLiteral("-")) {
            // The separator takes a place in the list too, so that an action's position equals its
            // index in textos. In the training menu this keeps the entry after the separator at 8.
            acciones << menu.addSeparator();
            continue;
        }
        acciones << menu.addAction(QIcon(QPixmap::fromImage(icono(iconos.value(i), 24))), textos[i]);
    }
    QAction* a = menu.exec(QCursor::pos());
    // A menu closed without a choice returns a null action, reported as -1.
    return a ? int(acciones.indexOf(a)) : -1;
}

void TDlgDietaFitness::ClickCelda(int fila, int dia)
{
    const int slot = SlotDeFila(fila);
    if (dia < 0) {
        // Of the row labels, only those of the training slots can be renamed.
        if (slot < 0)
            return;
        QString nombre = NombresFilas()[size_t(slot)];
        // A blank name is stored as empty, and NombresFilas() then shows the default again.
        // Cancelling keeps the old name.
        if (DlgEdit()->Texto(Tra(QStringLiteral("Editar nombre entrenamiento")),
                             Tra(QStringLiteral("Escriba el texto que desea para este entrenamiento")) + QStringLiteral("\n\n")
                                 + Tra(QStringLiteral("Dejar en blanco para restablecer.")),
                             nombre))
            plan.NombresFilas[size_t(slot)] = nombre.trimmed();
        m_grid->update();
        return;
    }
    if (slot >= 0) {
        // Texts and icons run in parallel, and the branches below rely on these positions: 0 to 5
        // open a second menu, 6 is rest, 7 the separator and 8 removes the day.
        const QStringList textos{QStringLiteral("Resistencia"), QStringLiteral("Fuerza"), QStringLiteral("Mantenimiento"),
                                 QStringLiteral("Carrera"), QString::fromUtf8("Natación"), QStringLiteral("Perder Peso"),
                                 QStringLiteral("Descanso"), QStringLiteral("-"), QString::fromUtf8("Quitar Día")};
        const QStringList iconos{QStringLiteral("FitnessResistencia"), QStringLiteral("FitnessFuerza"),
                                 QStringLiteral("FitnessMantenimiento"), QStringLiteral("FitnessCarrera"),
                                 QStringLiteral("FitnessNatacion"), QStringLiteral("FitnessPerderPeso"), Fitness::Descanso,
                                 QString(), Fitness::Vacio};
        QStringList traducidos;
        // The separator mark must stay untranslated, because elige() recognises it by its exact
        // text.
        for (const QString& t : textos)
            traducidos << (t == QStringLiteral("-") ? t : Tra(t));
        const int c = elige(Tra(QStringLiteral("Entrenamiento")), traducidos, iconos);
        int kind = -1;
        if (c == 8) {
            Fitness::QuitaDia(plan, dia);
        } else if (c == 6) {
            kind = Fitness::KindDescanso;
        } else if (c >= 0 && c < 6) {
            // The second menu chooses the kind itself: kinds that share a
            // name and icon stay distinct.
            const QList<int> kinds = Fitness::TiposConIcono(iconos[c]);
            QStringList n, i;
            for (int k : kinds) {
                n << Fitness::NombreTraducido(Fitness::FormatosFitness()[size_t(k)].Nombre,
                                              [this](const QString& t) { return Tra(t); });
                i << Fitness::FormatosFitness()[size_t(k)].VectorIcon;
            }
            const int e = elige(traducidos[c], n, i);
            // A dismissed second menu leaves kind at -1, and the plan is not changed.
            if (e >= 0 && e < kinds.size())
                kind = kinds[e];
        }
        // The same call as the end of a drag, so choosing from the menu and dropping an icon give
        // the same result.
        if (kind >= 0)
            Fitness::Soltar(plan, dia, slot, kind, vPeso, vPorFat, personalizada());
    } else if (fila == Contenido) {
        // These icon names are also the values given to the plan, and pintaCelda draws the day's
        // Contenido directly as an icon name.
        const QStringList iconos{QStringLiteral("Carne_I+Pescado_D"), QStringLiteral("Pescado_I+Carne_D"),
                                 QStringLiteral("Legumbres_I+Huevos_D")};
        const int c = elige(Tra(QStringLiteral("Tipo Proteína")),
                            {Tra(QStringLiteral("Carne y Pescado")), Tra(QStringLiteral("Pescado y Carne")),
                             Tra(QStringLiteral("Legumbres y Huevos"))},
                            iconos);
        Fitness::PonContenido(plan, dia, c >= 0 ? iconos[c] : QString());
        plan.NombrePlantillaActual = personalizada();
    } else if (fila == Protidos || fila == Glucidos || fila == Lipidos) {
        Fitness::Dia& d = plan.dias[size_t(dia)];
        int& v = fila == Protidos ? d.Protidos : fila == Glucidos ? d.Glucidos : d.Lipidos;
        // The dialog edits a copy because v refers to the plan itself; cancelling therefore leaves
        // the grams untouched.
        int nuevo = v;
        TDlgValor dlg(this);
        if (dlg.Execute(0, 5000, nuevo, Tra(QString::fromUtf8(HintsFilas[fila])), QStringLiteral("0 g"), QChar())) {
            plan.NombrePlantillaActual = personalizada();
            v = nuevo;
            // Calories depend on the grams, so they are recalculated after the new value is
            // stored. Their own row has no branch here and cannot be edited.
            Fitness::CalculaCaloriasDias(plan);
        }
    }
    m_grid->update();
}

bool TDlgDietaFitness::avisaDiasIncompletos()
{
    if (!Fitness::CompruebaDiasCompletos(plan, false))
        return false;
    m_grid->update();
    QApplication::beep();
    CallMessageDlgChoice(Tra(QStringLiteral("Atención")),
                         Tra(QStringLiteral("500"), QStringLiteral("Se detectarón algunos días sin completar, es necesario llenar los "
                                                                   "datos que faltan o eliminar los días incompletos.")),
                         Tra(QStringLiteral("Cerrar")), 1, true);
    return true;
}

void TDlgDietaFitness::BtnOKClick()
{
    // The dialog stays open until every day passes the check, so an accepted result means a plan
    // without incomplete days.
    if (avisaDiasIncompletos())
        return;
    accept();
}
