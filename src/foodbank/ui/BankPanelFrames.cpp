/*
 * Paints the caption strip and the detail panel of the bank editor's pages and turns a click on a
 * painted zone into an edit of the bank. A click finds its zone in the frame, goes through click
 * to the handler of its table, asks the user through one of the replaceable dialog functions set
 * in the constructor, writes the answer and draws again. Zone numbers mean something different in
 * each table, so the painting code and the handlers here must agree on them. The work is done on
 * the grid's current row, read through idActual, where 0 stands for no row.
 */
#include "foodbank/ui/BankPanelFrames.h"

#include "core/ColourGeometry.h"
#include "core/ColourScheme.h"
#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "diet/ui/UnitDlgExclusiones3ABS.h"
#include "foodbank/BankEditorEngine.h"
#include "foodbank/BankPanelRules.h"
#include "foodbank/ui/BankRowsModel.h"
#include "foodbank/ui/UnitDlgNutrientesABS.h"
#include "foodbank/ui/UnitDlgSelectCds.h"
#ifdef Q11_DEVELOPER_TOOLS
#include "foodbank/ui/UnitDlgDbUsa2016.h"
#endif
#include "foodbank/ui/UnitDlgPersonalizarABS.h"
#include "foodbank/ui/UnitDlgPersonalizarEditarABS.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "uikit/ui/UnitDlgSelect.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QPointer>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QUrl>

using namespace BankEditor;

namespace {

// The same section name that BankEditorWindowParts.h defines for the window, so both keep their
// settings together. That header is not included here.
const QString kIniSection = QStringLiteral("DlgPersonalizarABS");

// Settings key for whether the nutrient composition is folded. Anything but ingredients falls to
// the recipe key, so it should be called for those two tables only.
QString claveComposicion(Tabla t)
{
    return t == Tabla::Ing ? QStringLiteral("NutrientesEnIngredientes") : QStringLiteral("NutrientesEnRecetas");
}

// The row of a line list that a click on `zona` names: 1 ... filas for a
// row, 0 for the "add" link, -1 for none.
int filaDeZona(int zona, qsizetype filas)
{
    if (zona == Panel::ZonaAnadir)
        return 0;
    // With 3 rows, ZonaFila + 3 gives 3 and ZonaFila + 4 gives -1. The upper limit matters because
    // the caller reads the rows again, and there may be fewer than when the panel was painted.
    const int n = zona - Panel::ZonaFila;
    return n >= 1 && n <= filas ? n : -1;
}

// The line editor on a row of a line list, or empty for a new row (`fila`
// null): the name field tagged with the row's id, its grams, and "Eliminar"
// shown while it runs. Gives the dialog's result.
int editaLinea(TDlgPersonalizarEditarABS& d, const std::function<int(TDlgPersonalizarEditarABS&)>& ejecutar,
               QLineEdit* nombre, QLineEdit* gramos, const Panel::FilaRelacion* fila)
{
    // The tag carries the id behind the visible name, and callers read it back after the dialog. A
    // tag of 0 means that nothing has been chosen yet.
    TDlgPersonalizarEditarABS::SetTag(nombre, fila ? fila->id : 0);
    nombre->setText(fila ? fila->nombre : QString());
    gramos->setText(fila ? FloatToGeneralText(fila->gramos) : QString());
    d.BtnEliminar->show();
    const int res = ejecutar(d);
    // The dialog is shared by all the editors, so the button must not stay visible for the next
    // one. It also appears for a new row, where the callers ignore its result.
    d.BtnEliminar->hide();
    return res;
}

} // namespace

// Builds the frames inside the window's existing pages, then sets the functions that ask the user
// something. The rest of the class calls those functions instead of the dialogs, so they can be
// replaced one by one without touching the click handlers.
BankPanelFrames::BankPanelFrames(TDlgPersonalizarABS& window, ShellContext& context)
    : QObject(&window), m_window(window), m_context(context)
{
    for (Tabla t : Tablas())
        if (t != Tabla::Dic)
            construye(t);
    construyeBancos();
    // The dictionary page has a caption strip only.
    if (QWidget* pagina = m_window.findChild<QWidget*>(QStringLiteral("PagDic"))) {
        auto* cab = new TFramePaint32(pagina);
        cab->setObjectName(QStringLiteral("FrDicCap"));
        cab->setFixedHeight(38);
        cab->MargenIzquierdo = 6;
        cab->MargenSuperior = 8;
        QFont fuente(DesignFontFamily());
        fuente.setPointSize(10);
        cab->FrameFont = fuente;
        cab->OnPaint = [this](FramePaint32Page& page) { Panel::PintaCabecera(page, contexto(Tabla::Dic), Tabla::Dic, 0); };
        // Position 0 puts the strip above whatever the page already contains.
        if (auto* v = qobject_cast<QBoxLayout*>(pagina->layout()))
            v->insertWidget(0, cab);
        m_cabecera.insert(Tabla::Dic, cab);
    }

    // Shows a menu at the mouse and gives the chosen entry counted from 1. A flag missing from the
    // list means enabled, so an empty list enables every entry: two items with {} become "T|T".
    elegirMenu = [this](const QString& titulo, const QStringList& items, const QList<bool>& habilitados) {
        TDlgMenu menu(&m_window);
        QStringList en;
        for (qsizetype i = 0; i < items.size(); ++i)
            en << (habilitados.value(i, true) ? QStringLiteral("T") : QStringLiteral("F"));
        menu.ColocaSegunRaton();
        return menu.Execute(titulo, items.join(u'|'), en.join(u'|'));
    };
    // Lets the user move candidates between a linked and an unlinked list. The result is written
    // into the candidates only when the dialog is accepted; on cancel they stay as they came and
    // the answer is false.
    seleccionar = [this](const QString& caption, const QString& si, const QString& no, QList<CandidatoEnlace>& cands,
                         const QPoint& at) {
        TDlgSelect* d = DlgSelect();
        // The dialog is a shared one, so the contents of its last use have to go before new items
        // are added.
        d->ResetDlgSelect();
        d->move(at);
        d->AsegurateQueNoEsteFuera();
        d->LblSi->setText(m_window.Tra(si));
        d->LblNO->setText(m_window.Tra(no));
        d->setWindowTitle(m_window.Tra(caption));
        for (const CandidatoEnlace& c : cands) {
            auto* item = new QListWidgetItem(c.nombre);
            // The id travels with the item because the answer is read back by id, so two
            // candidates of the same name stay distinct.
            item->setData(Qt::UserRole, c.id);
            (c.enlazado ? d->LbxSi : d->LbxNO)->addItem(item);
        }
        if (d->exec() != QDialog::Accepted)
            return false;
        QSet<int> enSi;
        for (int i = 0; i < d->LbxSi->count(); ++i)
            enSi.insert(d->LbxSi->item(i)->data(Qt::UserRole).toInt());
        for (CandidatoEnlace& c : cands)
            c.enlazado = enSi.contains(c.id);
        return true;
    };
    // Same agreement with the caller as the function above, but over a dialog based on records,
    // which can also show a hint for each candidate. enlaces picks between the two.
    seleccionarRegistros = [this](const QString& caption, const QString& si, const QString& no,
                                  QList<CandidatoEnlace>& cands, const QPoint& at) {
        TDlgSelectCds* d = DlgSelectCds();
        d->ResetDlgSelectCds();
        d->move(at);
        d->AsegurateQueNoEsteFuera();
        d->LblSI->setText(m_window.Tra(si));
        d->LblNO->setText(m_window.Tra(no));
        d->setWindowTitle(m_window.Tra(caption));
        for (const CandidatoEnlace& c : cands)
            TwoListSelection::AppendRow(c.enlazado ? d->CdsI() : d->CdsE(), c.id, c.nombre, c.hint);
        if (d->exec() != QDialog::Accepted)
            return false;
        QSet<int> enSi;
        dataset::DataSet& in = d->CdsI();
        for (in.first(); !in.eof(); in.next())
            enSi.insert(in.fieldByName(u"Id").asInteger());
        for (CandidatoEnlace& c : cands)
            c.enlazado = enSi.contains(c.id);
        return true;
    };
    elegirColor = [this](const QColor& inicial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(inicial, &m_window);
        // Cancelling the colour dialog gives an invalid colour, which becomes an empty result, so
        // that black remains a possible choice.
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    ejecutarEditor = [](TDlgPersonalizarEditarABS& dlg) {
        dlg.ColocaSegunRatonCentrado();
        return dlg.exec();
    };
    editarNutrientes = [this](Tabla t, int id, bool soloLectura, const QPoint& at) {
        TDlgNutrientesABS d(m_window.motor(), &m_window);
        d.LblNombre->setText(m_window.motor().Valor(t, id, QStringLiteral("Nombre")).toString());
        d.Prepara(t, id);
#ifdef Q11_DEVELOPER_TOOLS
        // The public table of 2016 exists in the developer build only.
        if (TDlgDbUsa2016* usa = m_window.DbUsa2016Abierto())
            d.tablaPublicaTiene = [usa = QPointer<TDlgDbUsa2016>(usa)](int alimento, int nutriente) {
                // The viewer can be closed while this function still exists, hence the guarded
                // pointer. Once it has gone the answer is true for any pair, as if the public
                // table had the value.
                return !usa || usa->valores().Cantidad(alimento, nutriente).has_value();
            };
#endif
        if (soloLectura)
            d.SoloMostrar();
        // The bank editor's own frame stands for the dialog's, which the
        // window manager adds only once it is shown.
        const QRect g = m_window.geometry();
        const QRect f = m_window.frameGeometry();
        // Each margin is the thickness of the window frame on that side: if the inside begins at y
        // 130 and the frame at y 100, the top margin is 30.
        d.ColocaEn(at, QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()));
        return d.exec() == QDialog::Accepted;
    };
    elegirFoto = [this](const QString& carpeta) {
        return QFileDialog::getOpenFileName(&m_window, QString(), carpeta,
                                            m_window.Tra(QStringLiteral("Ficheros de Imagenes")) +
                                                QStringLiteral(" (BMP+JPG) (*.BMP *.JPG *.bmp *.jpg *.jpeg)"));
    };
    confirmarQuitarFoto = [this] {
        return CallMessageDlgChoice(
                   m_window.Tra(QStringLiteral("Borrar Foto Receta")),
                   m_window.Tra(QStringLiteral("402"),
                                QStringLiteral("Se procede a borrar de forma permanente e irrecuperable la fotografía "
                                               "asociada a la receta actual (y a cualquier receta de otro banco basada "
                                               "en esta). ¿Desea continuar con el proceso?")),
                   m_window.Tra(QStringLiteral("Sí")) + QStringLiteral("|") + m_window.Tra(QStringLiteral("No")), 2,
                   true) == 1;
    };
}

BankPanelFrames::~BankPanelFrames() = default;

// Replaces the placeholder of a table's slot with a caption strip and a detail frame. Both
// painters ask for the current row when they run, so a new selection needs a repaint and not a
// rebuild.
void BankPanelFrames::construye(Tabla t)
{
    QWidget* slot = m_window.panelSlot(t);
    if (!slot)
        return;
    // The slot's placeholder gives way to the painted strip and panel.
    for (QLabel* l : slot->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        delete l;
    QLayout* layout = slot->layout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The frames write in their parent's font: the design font at 10 points.
    QFont fuente(DesignFontFamily());
    fuente.setPointSize(10);
    slot->setFont(fuente);

    auto* cab = new TFramePaint32(slot);
    cab->setObjectName(slot->objectName() + QStringLiteral("Cap"));
    cab->setFixedHeight(38);
    cab->MargenIzquierdo = 6;
    cab->MargenSuperior = 8;
    cab->OnPaint = [this, t](FramePaint32Page& page) {
        Panel::PintaCabecera(page, contexto(t), t, idActual(t));
    };
    layout->addWidget(cab);
    m_cabecera.insert(t, cab);

    auto* det = new TFramePaint32(slot);
    // The detail frame takes over the slot's name and the slot gets a suffix. The order matters:
    // once the slot is renamed, its old name is no longer there to copy.
    det->setObjectName(slot->objectName());
    slot->setObjectName(slot->objectName() + QStringLiteral("Slot"));
    det->MargenIzquierdo = 6;
    det->MargenSuperior = 12;
    det->OnPaint = [this, t, det](FramePaint32Page& page) {
        if (t == Tabla::Ing || t == Tabla::Rec) {
            // The list may still be empty at the first paint, so it gets its one entry before
            // being written. The folded state is then read from the settings at each paint, which
            // is how a change stored by eventFilter becomes visible.
            if (det->SeccionContraida.isEmpty())
                det->SeccionContraida.append(false);
            det->SeccionContraida[0] = m_context.appIni().ReadBool(kIniSection, claveComposicion(t), false);
        }
        Panel::PintaPanel(page, contexto(t), t, idActual(t));
    };
    det->OnMouseDown = [this, t](TFramePaint32& f, QMouseEvent* e) {
        const int i = f.ZonaBajoElRaton;
        if (i < 0 || i >= f.Focos.Count())
            return;
        // The zone is copied, not referenced, because handling the click can repaint the frame and
        // replace its list of zones.
        const tZona z = f.Focos.Zonas.at(i);
        // The rectangle is turned into screen coordinates here, since the dialogs opened by the
        // handlers are placed with it.
        const QRect global(f.mapToGlobal(z.r.topLeft()), z.r.size());
        try {
            // Errors thrown by any of the handlers end here. An AbortError stops the action
            // silently and a Q11Error is shown as a message, so the handlers can throw without
            // catching anything themselves.
            click(t, z.Id, global, e->modifiers());
        } catch (const AbortError&) {
        } catch (const Q11Error& err) {
            CallMessageDlgChoice(m_window.Tra(QStringLiteral("Error")), err.message(),
                                 m_window.Tra(QStringLiteral("Cerrar")), 1, true);
        }
    };
    // Only these two panels have a composition section that folds, so only they need eventFilter.
    if (t == Tabla::Ing || t == Tabla::Rec)
        det->installEventFilter(this);
    layout->addWidget(det);
    m_detalle.insert(t, det);
}

void BankPanelFrames::construyeBancos()
{
    QWidget* slot = m_window.findChild<QWidget*>(QStringLiteral("FrBancos"));
    if (!slot)
        return;
    if (m_window.LblHechos)
        m_window.LblHechos->hide();
    QFont fuente(DesignFontFamily());
    fuente.setPointSize(10);
    slot->setFont(fuente);
    // The slot gives up its name before the new frame takes it, so a search for "FrBancos" finds
    // the frame and not its container.
    slot->setObjectName(QStringLiteral("FrBancosSlot"));
    FrBancos = new TFramePaint32(slot);
    FrBancos->setObjectName(QStringLiteral("FrBancos"));
    FrBancos->MargenIzquierdo = 6;
    FrBancos->MargenSuperior = 6;
    // The name, date, size and counts are gathered at each paint, so repintaBancos is enough to
    // bring the panel up to date. With no bank selected the facts stay empty and haySeleccion
    // tells the painter so.
    FrBancos->OnPaint = [this](FramePaint32Page& page) {
        Panel::HechosDelPanelBancos h;
        const QString nombre = m_window.bancoSeleccionado();
        h.haySeleccion = !nombre.isEmpty();
        if (h.haySeleccion) {
            h.fichero = QStringLiteral("Bancos\\") + nombre + QStringLiteral(".VM11B");
            const QFileInfo info(m_window.carpeta().Ruta(nombre));
            const QDateTime fecha = info.lastModified();
            h.ultimaModificacion = LongDateText(FromQDateTime(fecha)) + fecha.toString(QStringLiteral(" hh:mm:ss"));
            h.tamano = SizeToText(info.size());
            const HechosDeBanco& x = m_window.hechos;
            // The counts have no labels and are told apart by their position, so this order must
            // match the one the painter expects.
            h.cuentas = {x.NumSit, x.NumIng, x.NumFam, x.NumRec, x.NumGru, x.NumPal, x.NumEqu, x.NumAle, x.NumFor, x.NumNut, x.NumDic};
            h.txtAdicional = x.TxtAdicional;
        }
        page.CursorY = page.MargenSuperior;
        Panel::PintaBancos(page, contexto(Tabla::Sit), h);
    };
    FramePaint329 = new TFramePaint32(slot);
    FramePaint329->setObjectName(QStringLiteral("FramePaint329"));
    FramePaint329->setFixedHeight(30);
    FramePaint329->MargenIzquierdo = 6;
    FramePaint329->MargenSuperior = 8;
    FramePaint329->OnPaint = [this](FramePaint32Page& page) {
        Panel::PintaBancoActivo(page, contexto(Tabla::Sit),
                                m_window.motor().bancoCargado() ? QDir::toNativeSeparators(m_window.motor().vm().BancoActual)
                                                                : QString());
    };
    slot->layout()->addWidget(FrBancos);
    slot->layout()->addWidget(FramePaint329);
}

void BankPanelFrames::repintaBancos()
{
    // Both frames stay null when the window has no slot for them, so each is tested before use.
    if (FrBancos)
        FrBancos->ImaBitmapResize();
    if (FramePaint329)
        FramePaint329->ImaBitmapResize();
}

// Collects what the painters need to know: engine, translations, view options and colours. It is
// built again for each paint, so a change of tab, setting or debug mode shows at the next one
// without anything to invalidate.
Panel::Contexto BankPanelFrames::contexto(Tabla t)
{
    Panel::Contexto c;
    c.motor = &m_window.motor();
    c.tra = [this](const QString& s) { return m_window.Tra(s); };
    c.traClave = [this](const QString& k, const QString& d) { return m_window.Tra(k, d); };
    c.debug = IsDebugOption();
    c.vistaSuplementos = m_window.pestanaActual() == Pestana::Sup;
    c.mostrarTodasLasRecetas = MostrarTodasLasRecetas;
    c.repeticionesPorTipologia = m_context.settings().Live().Velmora.BtnChkRepeticionesPorTipologia;
    c.hayFotoReceta = [this](int id) { return hayFoto(id); };
    c.fotoReceta = [this](int id) {
        return QImage(QDir(m_window.motor().dataRoot()).filePath(RutaFotoReceta(id)));
    };
    c.nombreDeCampo = [this](const QString& campo) { return m_window.Tra(campo); };
    // Only the recipe panel gets a place to keep its layout; the other tables pass null.
    c.layout = t == Tabla::Rec ? &layoutReceta : nullptr;
    Panel::ColoresDeLaPaleta(c);
    return c;
}

// Gives the id of the grid's current row, or 0 when the table has no model, no grid or no rows.
// Handlers rely on the 0 to do nothing.
int BankPanelFrames::idActual(Tabla t) const
{
    BankRowsModel* m = m_window.model(t);
    QTableView* g = m_window.grid(t);
    if (!m || !g || m->rowCount() == 0)
        return 0;
    return m->idAt(g->currentIndex().row());
}

// Called for a new current row. An ingredient goes back to its short recipe list, and the panel to
// the top, so that the expanded list and scroll position of the previous row are not carried over.
void BankPanelFrames::alCambiarFila(Tabla t)
{
    if (t == Tabla::Ing)
        MostrarTodasLasRecetas = false;
    if (TFramePaint32* d = detalle(t))
        d->Offset = 0;
    repinta(t);
}

// Only draws the two frames again. Use refresca when the grid's rows may have changed as well.
void BankPanelFrames::repinta(Tabla t)
{
    if (TFramePaint32* c = cabecera(t))
        c->ImaBitmapResize();
    if (TFramePaint32* d = detalle(t))
        d->ImaBitmapResize();
}

// Reloads the table's rows and asks for the same id again, so the selection stays where it was.
void BankPanelFrames::refresca(Tabla t)
{
    m_window.refrescaTabla(t, idActual(t));
}

// Stores one field of the current row and reloads the table. Most of the simple edits end here.
void BankPanelFrames::guarda(Tabla t, const QString& campo, const QVariant& valor)
{
    GuardaCampo(m_window.motor(), t, idActual(t), campo, valor);
    refresca(t);
}

// Asks No or Sí and stores the matching value; closing the menu stores nothing. The caller gives
// both values, "no" first, because the fields differ: some hold 0 and 1, others "N" and "S", and
// some have a negative sense.
void BankPanelFrames::siNo(Tabla t, const QString& titulo, const QString& campo, const QVariant& no, const QVariant& si)
{
    const int n = elegirMenu(titulo.isEmpty() ? QString() : m_window.Tra(titulo),
                             {m_window.Tra(QStringLiteral("No")), m_window.Tra(QStringLiteral("Sí"))}, {});
    if (n == 1)
        guarda(t, campo, no);
    else if (n == 2)
        guarda(t, campo, si);
}

// Edits the links between the current row and another table: it lists the candidates, lets the
// user sort them into two lists, and applies the result. The relation decides which side is which,
// so the same code serves ingredients of a family and families of an ingredient.
void BankPanelFrames::enlaces(Tabla t, const Relacion& r, const QRect& zona, const QString& caption, const QString& si,
                              const QString& no, bool conHints)
{
    const int id = idActual(t);
    QList<CandidatoEnlace> cands = CandidatosDeEnlace(m_window.motor(), r, id);
    if (conHints) {
        // Working out the hints for the candidates can take a while, hence the wait cursor. It is
        // done only for the dialog that shows them.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        PonHintsDeRecetas(m_window.motor(), cands);
        QApplication::restoreOverrideCursor();
    }
    if (!(conHints ? seleccionarRegistros : seleccionar)(caption, si, no, cands, zona.topLeft()))
        return;
    // Both sets are passed on, so the engine learns which links must exist and which must not. The
    // table is reloaded only if it reports a change.
    QSet<int> inc, exc;
    for (const CandidatoEnlace& c : cands)
        (c.enlazado ? inc : exc).insert(c.id);
    if (AplicaEnlaces(m_window.motor(), r, id, inc, exc))
        m_window.refrescaTabla(t, id);
}

// One dialog is created on first use and shared by all the line, text and condition editors. Each
// call hides "Eliminar", so an editor that wants the button has to show it after this.
TDlgPersonalizarEditarABS& BankPanelFrames::editor()
{
    if (!m_editor)
        m_editor = new TDlgPersonalizarEditarABS(m_window.motor(), &m_window);
    m_editor->BtnEliminar->hide();
    return *m_editor;
}

// Edits a long text field of the current row. The text is stored only when the dialog is accepted.
void BankPanelFrames::editaMemo(Tabla t, const QString& campo, const QString& etiqueta)
{
    const int id = idActual(t);
    TDlgPersonalizarEditarABS& d = editor();
    d.Preparar(d.PnlEditMemo);
    d.setCaptionDelLlamador(m_window.motor().Valor(t, id, QStringLiteral("Nombre")).toString());
    d.LblStrMemo->setText(m_window.Tra(etiqueta) + u':');
    d.Memo->setPlainText(m_window.motor().Valor(t, id, campo).toString());
    if (ejecutarEditor(d) == QDialog::Accepted)
        guarda(t, campo, d.Memo->toPlainText());
}

// Sends a zone to the code of its table. The checks for a current row and a valid zone are made
// here once, so the handlers below can take their id as given.
void BankPanelFrames::click(Tabla t, int zona, const QRect& r, Qt::KeyboardModifiers mods)
{
    if (idActual(t) == 0 || zona < 0)
        return;
    switch (t) {
    case Tabla::Ale:
        if (zona == 1)
            siNo(t, QString(), QStringLiteral("Oculto"), 0, 1);
        else if (zona == 5)
            enlaces(t, Relaciones::IngredientesDeAlergeno(), r, QStringLiteral("Ingredientes que pueden contener el Alérgeno"),
                    QStringLiteral("Incluidos..."), QStringLiteral("No Incluidos..."));
        break;
    case Tabla::Ing: clickIngrediente(zona, r); break;
    case Tabla::Rec: clickReceta(zona, r, mods); break;
    case Tabla::Equ: clickEquivalencia(zona); break;
    case Tabla::Fam: clickFamilia(zona, r); break;
    case Tabla::Gru:
        // Recipes of a group are chosen in the dialog with hints; the last argument asks for it.
        if (zona == 8)
            enlaces(t, Relaciones::RecetasDeGrupo(), r, QStringLiteral("Recetas incluidas en el Grupo"),
                    QStringLiteral("Incluidas en el Grupo..."), QStringLiteral("No Incluidas en el Grupo..."), true);
        break;
    case Tabla::Pal:
        // The limits go as maximum, then minimum: from 0 to 15.
        if (zona == 1)
            m_window.PideValorDeCampo(m_window.Tra(QStringLiteral("Separación en Platos")), QStringLiteral("Horas"), 15, 0);
        else if (zona == 2)
            m_window.PideValorDeCampo(m_window.Tra(QStringLiteral("Separación en Días")), QStringLiteral("Dias"), 15, 0);
        else if (zona == 8)
            enlaces(t, Relaciones::RecetasDeTipologia(), r, QStringLiteral("Recetas relacionadas..."),
                    QStringLiteral("Relacionadas con la Palabra..."), QStringLiteral("No Relacionadas con la palabra..."));
        break;
    case Tabla::Nut:
        if (zona == 1)
            siNo(t, QStringLiteral("Mostrar en Totales"), QStringLiteral("Totales"), QStringLiteral("No"), QStringLiteral("S"));
        break;
    case Tabla::Sit: clickSituacion(zona); break;
    case Tabla::Dic: break;
    }
}

// Handles the ingredient panel. Low zone numbers are single fields and links, while the larger
// ranges stand for lines of the equivalence list, recipes and USDA numbers, with the line or
// number encoded in the zone itself.
void BankPanelFrames::clickIngrediente(int zona, const QRect& r)
{
    const Tabla t = Tabla::Ing;
    const int id = idActual(t);
    Motor& m = m_window.motor();
    if (zona == 2) {
        m_window.PideValorDeCampo(m_window.Tra(QStringLiteral("Nivel en la Piramide")), QStringLiteral("NivelPiramide"), 7, 1);
    } else if (zona == 3) {
        siNo(t, QStringLiteral("Ocultar en Lista de la Compra"), QStringLiteral("OcultarEnLC"), QStringLiteral("N"),
             QStringLiteral("S"));
    } else if (zona == 8) {
        m_window.PideValorDeCampo(m_window.Tra(QStringLiteral("Precio del kg")), QStringLiteral("Precio"), 1000, 0);
    } else if (zona == 5) {
        enlaces(t, Relaciones::FamiliasDeIngrediente(), r, QStringLiteral("Familias a las que pertenece el ingrediente"),
                QStringLiteral("Pertenece a..."), QStringLiteral("No Pertenece a..."));
    } else if (zona == 7) {
        enlaces(t, Relaciones::AlergenosDeIngrediente(), r, QStringLiteral("Alérgenos que puede contener"),
                QStringLiteral("Pertenece a..."), QStringLiteral("No Pertenece a..."));
    } else if (zona == 6) {
        // Committed values stay whatever the dialog's result: drawn again either way.
        editarNutrientes(t, id, false, r.topLeft());
        refresca(t);
    } else if (zona >= Panel::ZonaFila && zona <= Panel::ZonaAnadir) {
        // The lines are read again for the click, in the order the painter uses, so that the
        // position in the zone leads to the right one.
        const QList<Panel::FilaRelacion> lineas = Panel::EquivalenciasDeIngrediente(m, id);
        const int n = filaDeZona(zona, lineas.size());
        if (n < 0)
            return;
        const bool nueva = n == 0;
        TDlgPersonalizarEditarABS& d = editor();
        d.Preparar(d.PnlEditEqu);
        d.setCaptionDelLlamador(m.Valor(t, id, QStringLiteral("Nombre")).toString());
        d.LblDeIngrediente->setText(m_window.Tra(QStringLiteral("de")) + u' ' + m.Valor(t, id, QStringLiteral("Nombre")).toString());
        // The previous equivalence goes along with the new one, so that choosing another in the
        // editor replaces this line. 0 means that there was none.
        const int anterior = nueva ? 0 : lineas[n - 1].id;
        const int res = editaLinea(d, ejecutarEditor, d.TxtEqu, d.TxtGramos, nueva ? nullptr : &lineas[n - 1]);
        if (res == QDialog::Accepted) {
            GuardaLineaEquivalencia(m, id, anterior, TDlgPersonalizarEditarABS::Tag(d.TxtEqu),
                                    *LeeNumeroDeEditor(d.TxtGramos->text()));
            // The ingredient's own row has not changed, so drawing the panel is enough.
            repinta(t);
        } else if (res == TDlgPersonalizarEditarABS::ResultadoEliminar && !nueva) {
            EliminaLineaEquivalencia(m, id, anterior);
            repinta(t);
        }
    } else if (zona == Panel::ZonaMasRecetas) {
        // The full list is shown until the current ingredient changes, when alCambiarFila clears
        // the flag. Building it can be slow, hence the wait cursor.
        MostrarTodasLasRecetas = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        repinta(t);
        QApplication::restoreOverrideCursor();
    } else if (zona > Panel::ZonaReceta && zona < Panel::ZonaMasRecetas) {
        const QList<Panel::FilaRelacion> recetas = Panel::RecetasDeIngrediente(m, id);
        const int n = zona - Panel::ZonaReceta;
        if (n < 1 || n > recetas.size())
            return;
        // A supplement shows in the supplements view.
        m_window.BtnClick(m.EsSuplemento(recetas[n - 1].id) ? Pestana::Sup : Pestana::Rec);
        // The tab is changed first, because the recipe has to be looked for in the view that holds
        // it.
        m_window.localizaId(recetas[n - 1].id);
    } else if (zona == 9 && IsDebugOption()) {
        m_window.PideValorDeCampo(QStringLiteral("Id USA"), QStringLiteral("IdUsa"), 99999, 0);
    } else if (zona >= Panel::ZonaUsda && zona < 2 * Panel::ZonaUsda && IsDebugOption()) {
#ifdef Q11_DEVELOPER_TOOLS
        // The ingredient's USDA number in the 2016 viewer.
        if (TDlgDbUsa2016* usa = m_window.VerDbUsa2016()) {
            // The USDA number is encoded in the zone: ZonaUsda + 1001 filters the viewer by
            // "1001". This only works for numbers below ZonaUsda, which is why the range ends at
            // twice that value.
            usa->TxtFiltro->setText(QString::number(zona - Panel::ZonaUsda));
            usa->LbIngrediente->setText(m.Valor(t, id, QStringLiteral("Nombre")).toString());
        }
#else
        CallMessageDlgChoice(QStringLiteral("USDA 2016"),
                             m_window.Tra(QStringLiteral("El visor de la tabla USDA 2016 no está disponible.")),
                             m_window.Tra(QStringLiteral("Cerrar")), 1, true);
#endif
    }
}

// Handles the recipe panel in the same way as the ingredient one. The keyboard modifiers matter
// only for the ingredient lines.
void BankPanelFrames::clickReceta(int zona, const QRect& r, Qt::KeyboardModifiers mods)
{
    const Tabla t = Tabla::Rec;
    const int id = idActual(t);
    Motor& m = m_window.motor();
    const auto tr = [this](const char* s) { return m_window.Tra(QString::fromUtf8(s)); };
    if (zona == 1) {
        const int n = elegirMenu(tr("Receta Activa"), {tr("No"), tr("Sí")}, {});
        // The menu counts from 1 and the field holds 0 or 1, so the choice is stored less one.
        if (n == 1 || n == 2)
            guarda(t, QStringLiteral("IdActivo"), n - 1);
    } else if (zona == 2) {
        QStringList items{tr("Sin Límite")};
        // The first entry, no limit, is stored as 0. The others begin at 2 days in second place,
        // so the entry number equals the days and the field holds one less: "Cada 7 días" is entry
        // 7 and is stored as 6.
        for (int d = 2; d <= 16; ++d)
            items << tr("Cada %s días").replace(QStringLiteral("%s"), QString::number(d));
        const int n = elegirMenu(tr("Repetición de la Receta"), items, {});
        if (n >= 1 && n <= 16)
            guarda(t, QStringLiteral("Repeticion"), n - 1);
    } else if (zona == 3 || zona == 4) {
        QStringList meses;
        for (int i = 1; i <= 12; ++i) {
            // The Spanish month name, with a capital first letter, is the default when the
            // translation has no text for the key.
            QString def = QLocale(QLocale::Spanish).standaloneMonthName(i, QLocale::LongFormat);
            if (!def.isEmpty())
                def[0] = def[0].toUpper();
            meses << m_window.Tra(QStringLiteral("StrMesLargo") + QString::number(i), def);
        }
        const int n = elegirMenu(tr(zona == 3 ? "Mes Inicial" : "Mes Final"), meses, {});
        if (n >= 1 && n <= 12)
            guarda(t, zona == 3 ? QStringLiteral("MesInicial") : QStringLiteral("MesFinal"), n);
    } else if (zona == 5 || zona == 6) {
        m_window.PideValorDeCampo(tr(zona == 5 ? "Gramos Mínimos" : "Gramos Máximos"),
                                  zona == 5 ? QStringLiteral("GrMin") : QStringLiteral("GrMax"), 2000, 0);
    } else if (zona == 7) {
        const QList<Panel::FilaRelacion> lineas = Panel::IngredientesDeReceta(m, id);
        // Without ingredients the menu would have no entries, so the user is told what to do
        // first.
        if (lineas.isEmpty())
            throw AppError(tr("Añada primero ingredientes a la receta."));
        QStringList nombres;
        for (const auto& l : lineas)
            nombres << l.nombre;
        const int n = elegirMenu(QString(), nombres, {});
        // The chosen line's own ingredient: two ingredients of one name stay apart.
        if (n >= 1 && n <= lineas.size())
            guarda(t, QStringLiteral("IdIngrediente"), lineas[n - 1].id);
    } else if (zona == 8) {
        enlaces(t, Relaciones::GruposDeReceta(), r, QStringLiteral("Grupos a los que pertenece la Receta"),
                QStringLiteral("Pertenece a..."), QStringLiteral("No Pertenece a..."));
    } else if (zona == 9) {
        enlaces(t, Relaciones::TipologiasDeReceta(), r, QStringLiteral("Tipologías de la Receta"),
                QStringLiteral("Pertenece a..."), QStringLiteral("No Pertenece a..."));
    } else if (zona == 10) {
        // A supplement's nutrients are typed by hand, so they can be edited and the row is
        // reloaded afterwards. For any other recipe the dialog only shows them.
        const bool suplemento = m.EsSuplemento(id);
        editarNutrientes(t, id, !suplemento, r.topLeft());
        if (suplemento)
            refresca(t);
    } else if (zona == 11) {
        editaMemo(t, QStringLiteral("Elaboracion"), QStringLiteral("Elaboración"));
    } else if (zona == 16) {
        editaMemo(t, QStringLiteral("Notas"), QStringLiteral("Notas"));
    } else if (zona == 14) {
        const int n = elegirMenu(tr("Imprimir Elaboración"), {tr("Oculta"), tr("Imprimir")}, {});
        // The field has a negative sense: "Oculta" stores 1 and "Imprimir" stores 0.
        if (n == 1 || n == 2)
            guarda(t, QStringLiteral("NoImprimirElaboración"), n == 1 ? 1 : 0);
    } else if (zona == 15) {
        ComandosFoto(id);
    } else if (zona >= Panel::ZonaFila && zona <= Panel::ZonaAnadir) {
        const QList<Panel::FilaRelacion> lineas = Panel::IngredientesDeReceta(m, id);
        const int n = filaDeZona(zona, lineas.size());
        if (n < 0)
            return;
        const bool nueva = n == 0;
        // Shift with a click on an existing line goes to that ingredient instead of editing the
        // line. On the "add" link Shift has no effect.
        if (!nueva && (mods & Qt::ShiftModifier)) {
            m_window.BtnClick(Pestana::Ing);
            m_window.localizaId(lineas[n - 1].id);
            return;
        }
        TDlgPersonalizarEditarABS& d = editor();
        d.Preparar(d.PnlEditRec);
        d.setCaptionDelLlamador(tr(nueva ? "Añadir Ingrediente..." : "Editar Ingrediente..."));
        const int anterior = nueva ? 0 : lineas[n - 1].id;
        const int res = editaLinea(d, ejecutarEditor, d.txtIng, d.TxtGramos2, nueva ? nullptr : &lineas[n - 1]);
        if (res == QDialog::Accepted) {
            // The previous ingredient is passed too, so choosing another one replaces the line.
            // The table is then reloaded in full, not just the panel.
            GuardaLineaReceta(m, id, anterior, TDlgPersonalizarEditarABS::Tag(d.txtIng),
                              *LeeNumeroDeEditor(d.TxtGramos2->text()));
            refresca(t);
        } else if (res == TDlgPersonalizarEditarABS::ResultadoEliminar && !nueva) {
            EliminaLineaReceta(m, id, anterior);
            refresca(t);
        }
    }
}

// Handles the equivalence panel. Its lines are the same ingredient and equivalence pairs that the
// ingredient panel edits, seen from the other side.
void BankPanelFrames::clickEquivalencia(int zona)
{
    const Tabla t = Tabla::Equ;
    const int id = idActual(t);
    Motor& m = m_window.motor();
    if (zona == 1) {
        TDlgPersonalizarEditarABS& d = editor();
        d.Preparar(d.PnlEditStr);
        d.setCaptionDelLlamador(m.Valor(t, id, QStringLiteral("Nombre")).toString());
        d.LblStr->setText(m_window.Tra(QStringLiteral("En Plural...")));
        d.TxtStr->setText(m.Valor(t, id, QStringLiteral("Plural")).toString());
        if (ejecutarEditor(d) == QDialog::Accepted)
            guarda(t, QStringLiteral("Plural"), d.TxtStr->text());
    } else if (zona == 2) {
        siNo(t, QStringLiteral("Ocultar"), QStringLiteral("Ocultar"), QStringLiteral("No"), QStringLiteral("S"));
    } else if (zona >= Panel::ZonaFila && zona <= Panel::ZonaAnadir) {
        const QList<Panel::FilaRelacion> lineas = Panel::IngredientesDeEquivalencia(m, id);
        const int n = filaDeZona(zona, lineas.size());
        if (n < 0)
            return;
        const bool nueva = n == 0;
        TDlgPersonalizarEditarABS& d = editor();
        d.Preparar(d.PnlEditRec);
        d.setCaptionDelLlamador(m.Valor(t, id, QStringLiteral("Nombre")).toString() + u' ' +
                                m_window.Tra(QStringLiteral("son")) + QStringLiteral("..."));
        const int anterior = nueva ? 0 : lineas[n - 1].id;
        const int res = editaLinea(d, ejecutarEditor, d.txtIng, d.TxtGramos2, nueva ? nullptr : &lineas[n - 1]);
        const int ing = TDlgPersonalizarEditarABS::Tag(d.txtIng);
        if (res == QDialog::Accepted) {
            // Here the ingredient is the part that can change, and the save below is keyed by the
            // new one. The old pair must therefore be removed first: changing ingredient 4 to 9 in
            // equivalence 2 deletes the pair 4, 2 and saves 9, 2. Without this both would remain.
            if (anterior != 0 && anterior != ing)
                EliminaLineaEquivalencia(m, anterior, id);
            GuardaLineaEquivalencia(m, ing, 0, id, *LeeNumeroDeEditor(d.TxtGramos2->text()));
            repinta(t);
        } else if (res == TDlgPersonalizarEditarABS::ResultadoEliminar && !nueva) {
            EliminaLineaEquivalencia(m, anterior, id);
            repinta(t);
        }
    }
}

void BankPanelFrames::clickFamilia(int zona, const QRect& r)
{
    const Tabla t = Tabla::Fam;
    const int id = idActual(t);
    if (zona == 1) {
        // The bank stores the colour as an integer in TColor form, so it is converted for the
        // dialog and back again before saving.
        const QColor actual = ColorToQColor(TColor(m_window.motor().Valor(t, id, QStringLiteral("Color")).toInt()));
        if (const auto c = elegirColor(actual))
            guarda(t, QStringLiteral("Color"), int(QColorToColor(*c)));
    } else if (zona == 2) {
        // The field says "do not use", so the values are crossed: "No" stores true and "Sí" stores
        // false.
        siNo(t, QStringLiteral("Usar en Lista Compra"), QStringLiteral("NoUsarEnListaCompra"), true, false);
    } else if (zona == 5) {
        enlaces(t, Relaciones::IngredientesDeFamilia(), r, QStringLiteral("Ingredientes que pertenecen a la Familia"),
                QStringLiteral("Incluidos..."), QStringLiteral("No Incluidos..."));
    }
}

// Handles the situation panel: the recommendations, the nutrient conditions and the exclusions.
// The last two are each kept as a single text in one field, so changing one item means writing the
// whole text again.
void BankPanelFrames::clickSituacion(int zona)
{
    const Tabla t = Tabla::Sit;
    const int id = idActual(t);
    Motor& m = m_window.motor();
    if (zona == 11) {
        editaMemo(t, QStringLiteral("Recomendaciones"), QStringLiteral("Recomendaciones"));
    } else if (zona >= Panel::ZonaFila && zona <= Panel::ZonaAnadir) {
        const QString condiciones = m.Valor(t, id, QStringLiteral("Condiciones")).toString();
        const bool nueva = zona == Panel::ZonaAnadir;
        // Position of the clicked condition within the text. For a new condition it has no meaning
        // and is not used.
        const int k = zona - Panel::ZonaFila;
        const CondicionSit actual = LeeItemDeCondicion(nueva ? QString() : ItemDeCondiciones(condiciones, k));
        TDlgPersonalizarEditarABS& d = editor();
        d.Preparar(d.PnlEditCon);
        d.setCaptionDelLlamador(m.Valor(t, id, QStringLiteral("Nombre")).toString());
        TDlgPersonalizarEditarABS::SetTag(d.TxtConNut, actual.idNutriente);
        // A new condition has no nutrient yet, so the name is looked up only for an id of 1 or
        // more.
        d.TxtConNut->setText(actual.idNutriente >= 1 ? m.vm().GetRtlName(QStringLiteral("Nut"), actual.idNutriente)
                                                     : QString());
        d.TxtConDesde->setText(actual.desde);
        d.TxtConHasta->setText(actual.hasta);
        d.BtnEliminar->show();
        const int res = ejecutarEditor(d);
        d.BtnEliminar->hide();
        if (res == QDialog::Accepted) {
            const QString c = TextoDeCondicion(TDlgPersonalizarEditarABS::Tag(d.TxtConNut), d.TxtConDesde->text(),
                                               d.TxtConHasta->text());
            // The new text is made from the one read before the dialog opened: a condition is
            // added at the end of a new line's edit or replaced at its position.
            guarda(t, QStringLiteral("Condiciones"),
                   nueva ? AnadeCondicion(condiciones, c) : ReemplazaCondicion(condiciones, k, c));
        } else if (res == TDlgPersonalizarEditarABS::ResultadoEliminar && !nueva) {
            guarda(t, QStringLiteral("Condiciones"), EliminaCondicion(condiciones, k));
        }
    } else if (zona >= 5 && zona <= 9) {
        // The situation's exclusions in the exclusions editor, on the page of
        // the clicked line; S.I.N. greyed, nothing inherited.
        const ExclusionEditor::Tipo paginas[] = {ExclusionEditor::Tipo::FAM, ExclusionEditor::Tipo::ING,
                                                 ExclusionEditor::Tipo::PAL, ExclusionEditor::Tipo::REC,
                                                 ExclusionEditor::Tipo::ALE};
        const QString actuales = m.Valor(t, id, QStringLiteral("Exclusiones")).toString();
        ExclusionEditRequest request;
        request.vm = &m.vm();
        request.explicitas = actuales;
        // The zones and the pages run in parallel: zone 5 opens families, zone 7 opens PAL and
        // zone 9 opens allergens. Adding a line to the panel means adding to this table and to the
        // range tested above.
        request.primero = paginas[zona - 5];
        request.deshabilitados = {ExclusionEditor::Tipo::SIT};
        request.centrado = true;
        ShellContext* context = &m_context;
        request.mejorarVisibilidad = [context] { return context->settings().Live().Ajustes.BtnChkMejorarVisibilidadDeColores; };
        const std::optional<QString> editadas = EditarExclusiones(request);
        // An empty result means that the editor was cancelled. Unchanged text is not written
        // either, so just looking does not count as an edit.
        if (editadas && *editadas != actuales)
            guarda(t, QStringLiteral("Exclusiones"), *editadas);
    }
}

// An empty file counts as no photo, because removing a photo leaves a file of 0 bytes in its
// place.
bool BankPanelFrames::hayFoto(int idReceta) const
{
    const QFileInfo f(QDir(m_window.motor().dataRoot()).filePath(RutaFotoReceta(idReceta)));
    return f.exists() && f.size() > 0;
}

// Stores a recipe's photo as JPEG, registers it for synchronisation and draws the panel again. Any
// failure throws before the registration, so a photo that was not written is not announced.
void BankPanelFrames::GuardaFoto(int idReceta, const QImage& picture, const QByteArray& jpegOriginal)
{
    const QByteArray bytes = JpegDeFotoReceta(picture, jpegOriginal);
    if (bytes.isEmpty())
        throw AppError(m_window.Tra(QStringLiteral("No se ha podido guardar la foto de la receta.")));
    const QString path = QDir(m_window.motor().dataRoot()).filePath(RutaFotoReceta(idReceta));
    // When a module has installed its own way of writing to the data folder, the bytes go through
    // it. Otherwise the file is written here, which needs its folder to exist first.
    if (DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles) {
        files->grabaFicheroBytes(RutaFotoReceta(idReceta), bytes);
    } else {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // Writing fewer bytes than asked counts as a failure, since a cut JPEG would otherwise
        // pass as a photo.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw AppError(m_window.Tra(QStringLiteral("No se ha podido guardar la foto de la receta.")));
    }
    m_context.facade().RegistrarFicheroParaSincro(RutaFotoReceta(idReceta));
    repinta(Tabla::Rec);
}

// Runs the photo commands of a recipe, either from the menu or for a file dropped on the panel.
void BankPanelFrames::ComandosFoto(int idReceta)
{
    // The path is taken and cleared at once, so an error or a cancelled step later on cannot make
    // the next ordinary click load the same file again.
    const QString dropped = FicheroRecibidoConDrag;
    FicheroRecibidoConDrag.clear();
    const bool hay = hayFoto(idReceta);
    int n = 0;
    if (!dropped.isEmpty()) {
        // A dropped file acts as if "Desde Archivo..." had been chosen, with the path already
        // known.
        n = 2;
    } else {
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        const bool hayImagen = clip && clip->hasImage();
        // The separator takes number 3, so "Quitar..." is 4 and "Ver..." is 5. It also needs its
        // own place in the list of flags, which must stay in step with the entries.
        n = elegirMenu(m_window.Tra(QStringLiteral("Menú")) + QStringLiteral(": ") + m_window.Tra(QStringLiteral("Foto")) + u' ' +
                           m_window.Tra(QStringLiteral("Receta")),
                       {m_window.Tra(QStringLiteral("Pegar del Portapapeles")), m_window.Tra(QStringLiteral("Desde Archivo...")),
                        QStringLiteral("-"), m_window.Tra(QStringLiteral("Quitar...")), m_window.Tra(QStringLiteral("Ver..."))},
                       {hayImagen, true, true, hay, hay});
    }
    const QString path = QDir(m_window.motor().dataRoot()).filePath(RutaFotoReceta(idReceta));
    if (n == 1) {
        // The clipboard is read again after the menu and may have changed meanwhile, so a null
        // picture is simply ignored.
        const QImage img = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());
        if (!img.isNull())
            GuardaFoto(idReceta, img);
    } else if (n == 2) {
        QString file = dropped;
        if (file.isEmpty()) {
            file = elegirFoto(m_context.appIni().ReadString(QStringLiteral("Last"), QStringLiteral("DirOrigenFotoReceta"), QString()));
            if (file.isEmpty())
                return;
        }
        QImageReader reader(file);
        const QByteArray formato = reader.format();
        const QImage img = reader.read();
        if (img.isNull())
            throw AppError(m_window.Tra(QStringLiteral("No se ha podido leer la imagen.")) + u' ' + QFileInfo(file).fileName());
        // A JPEG's own bytes go along with the decoded picture. For other formats, or if the file
        // cannot be opened again, they stay empty and GuardaFoto has only the picture to work
        // from.
        QByteArray jpeg;
        if (formato == "jpeg" || formato == "jpg") {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                jpeg = f.readAll();
        }
        GuardaFoto(idReceta, img, jpeg);
        // The folder is remembered only after the photo was saved, and a drop updates it too.
        m_context.appIni().WriteString(QStringLiteral("Last"), QStringLiteral("DirOrigenFotoReceta"),
                                       QFileInfo(file).absolutePath());
    } else if (n == 4 && hay) {
        if (!confirmarQuitarFoto())
            return;
        // The file is emptied, not deleted, and then registered like any new photo, so that the
        // removal is synchronised as well. hayFoto treats the empty file as no photo.
        if (DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles) {
            files->grabaFicheroBytes(RutaFotoReceta(idReceta), QByteArray());
        } else {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw AppError(m_window.Tra(QStringLiteral("No se ha podido borrar la foto de la receta.")));
        }
        m_context.facade().RegistrarFicheroParaSincro(RutaFotoReceta(idReceta));
        repinta(Tabla::Rec);
    } else if (n == 5 && hay) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

// Watches the mouse presses on the ingredient and recipe panels to remember whether the
// composition section is folded. It only stores the new state and lets the event continue, so the
// frame still handles the click itself.
bool BankPanelFrames::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (Tabla t : {Tabla::Ing, Tabla::Rec}) {
            TFramePaint32* f = detalle(t);
            if (watched != f)
                continue;
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            const int i = f->Focos.Buscar(p.x(), p.y());
            if (i >= 0 && f->Focos.Zonas.at(i).Id == FrameZoneId::SectionBase) {
                // The value read here is the state before the click, so its opposite is stored. A
                // panel that has no state yet counts as unfolded.
                const bool contraida = !f->SeccionContraida.isEmpty() && f->SeccionContraida.at(0);
                m_context.appIni().WriteBool(kIniSection, claveComposicion(t), !contraida);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
