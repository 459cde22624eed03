// The diet window's views and the toolbar's layout: the lower panel's
// lists and card following the grid, "Ver Receta..." and "Ver Grupo..."
// through the bank editor, the food pyramid over the grid, the toolbar's
// overflow menu, the direct report outputs, the appearance menu, the grid's
// orientation and the right panel's width toggle.
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/LowerPanelRules.h"
#include "diet/MealSlots.h"
#include "diet/PyramidChart.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/DietLinks.h"
#include "diet/ui/LowerPanelFrame.h"
#include "diet/ui/PremisesPanelFrame.h"
#include "diet/ui/PyramidChartFrame.h"
#include "diet/ui/TotalsStripFrame.h"
#include "diet/ui/UnitFrameGraficoRepartoABS.h"
#include "diet/ui/UnitFrameGridDietaABS.h"
#include "diet/ui/UnitFrameLista.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/ui/RunTimeWindows.h"
#include "platform/db/Query.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

namespace {

// The direct report outputs and the report's output each runs.
struct SalidaInforme
{
    // Both fields are read by the code in this file: the name finds the toolbar button and is also
    // the key by which BtnIcoRepClick gets back to the output.
    const char* boton;
    DietReportLink::Output salida;
};
// Read twice: buildViews connects a click for each row, and BtnIcoRepClick looks the clicked name
// up again. A new row therefore needs a toolbar button registered under the same name before
// buildViews runs.
const SalidaInforme salidasInforme[] = {
    {"BtnVrPantalla", DietReportLink::Output::Preview},
    {"BtnVrImpresora", DietReportLink::Output::Printer},
    {"BtnVrPDF", DietReportLink::Output::Pdf},
    {"BtnVrEmailPDF", DietReportLink::Output::Email},
    {"BtnVrMenzoraWhatsApp", DietReportLink::Output::WebWhatsApp},
    {"BtnVrMenzoraEmail", DietReportLink::Output::WebEmail},
};

} // namespace

// Wires the views once the window's parts stand: m_abajo, recalculo and the toolbar buttons must
// exist already, because they are used here without a check. The pyramid is created first, since
// its action and its button work on ChPiramide.
void TFrmMainABS::buildViews()
{
    mostrarTexto = [](const QString& texto) { ShowText(texto, false); };

    // The pyramid lies over the grid's panel, hidden until turned on.
    ChPiramide = new PyramidChartFrame(*this, PnlCentro);
    ChPiramide->hide();
    // Passes PnlCentro's events through the window's eventFilter before the panel gets them.
    // ActVerModo7Execute copies the panel's size to the pyramid just at the moment of showing it.
    PnlCentro->installEventFilter(this);

    addAccion(QStringLiteral("ActVerReceta"), Tra(QStringLiteral("Ver Receta")) + QStringLiteral("..."),
              QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
                  // The state is asked again when the shortcut or menu fires, so the command
                  // depends on the cell active at that moment and not on how the action was last
                  // drawn.
                  if (ActVerRecetaUpdate())
                      ActVerRecetaExecute();
              });
    addAccion(QStringLiteral("ActVerGrupo"), Tra(QStringLiteral("Ver Grupo")) + QStringLiteral("..."),
              QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
                  if (ActVerGrupoUpdate())
                      ActVerGrupoExecute();
              });
    addAccion(QStringLiteral("ActVerModo7"), Tra(QStringLiteral("Ver Pirámide")), QKeySequence(Qt::CTRL | Qt::Key_6),
              [this] { ActVerModo7Execute(); });
    addAccion(QStringLiteral("ActModoVerticalHorizontal"), Tra(QStringLiteral("Modo Vertical")), QKeySequence(),
              [this] { ActModoVerticalHorizontalExecute(); });

    connect(boton(QStringLiteral("BtnIcoPiramide")), &PaintedImageButton::clicked, this,
            [this] { runCommand([this] { BtnIcoPiramideClick(); }); });
    connect(boton(QStringLiteral("BtnVrAspecto")), &PaintedImageButton::clicked, this,
            [this] { runCommand([this] { BtnVrAspectoClick(); }); });
    connect(boton(QStringLiteral("BtnVrResto")), &PaintedImageButton::clicked, this,
            [this] { runCommand([this] { BtnVrRestoClick(); }); });
    for (const SalidaInforme& s : salidasInforme) {
        // A QString of its own, captured by value below: the loop's variables are gone by the time
        // the button is clicked.
        const QString name = QString::fromLatin1(s.boton);
        connect(boton(name), &PaintedImageButton::clicked, this, [this, name] { runCommand([&] { BtnIcoRepClick(name); }); });
    }

    // The chart follows the recalculations while it is shown.
    connect(recalculo, &DietRecalculation::chartsChanged, this, [this] {
        // A hidden chart is skipped without losing anything: BtnListaClick calls Llenar and Pintar
        // again when the chart is chosen.
        TFrameGraficoRepartoABS* chart = m_abajo->FlaRepartos();
        if (chart->isVisible()) {
            chart->Llenar();
            chart->Pintar();
        }
    });
    // With false, neither call acts as a click. The first opens the view whose number is stored in
    // the ini, without a menu; the second sets the arrow from the right panel's present width and
    // leaves that width alone.
    m_abajo->BtnListaClick(false);
    BtnVrZoomClick(false);
}

// ------------------------------------------------------------ lists and card

bool TFrmMainABS::PremisasEnScroll() const
{
    // Without a premises panel the answer is false, so callers need no null check of their own.
    return Premisas && Premisas->PnlAutoRight_EnScroll;
}

void TFrmMainABS::BtnGruposClick()
{
    m_abajo->BtnGruposClick();
}

void TFrmMainABS::BtnRecetasClick()
{
    m_abajo->BtnRecetasClick();
}

void TFrmMainABS::BtnRecetaActualClick()
{
    m_abajo->BtnRecetaActualClick();
}

void TFrmMainABS::BtnRecetasOptsClick(bool bySender)
{
    // A user's click on the filter button does nothing; calls from code, with false, refresh its
    // hint. CeldaSeleccionada relies on this before it refills the recipes.
    if (bySender)
        return;
    m_abajo->BtnRecetasOptsClick();
}

void TFrmMainABS::MostrarRecetaActual()
{
    m_abajo->MostrarRecetaActual();
}

void TFrmMainABS::CeldaSeleccionada(int dia, int comida)
{
    const TDieta_Q11& d = VM_Q11->Dieta;
    // An index outside the diet, such as -1 for no cell, leaves the lower panel as it is and
    // protects the access to Platos below.
    if (dia < 0 || dia >= d.GetNumDias() || comida < 0 || comida >= d.GetNumPlatos())
        return;
    const int grupo = d.Platos[size_t(dia)][size_t(comida)].Grupo;
    // The recipes are refilled just when the list follows the active group, is on screen and the
    // group differs. With IdGrupo 12, moving to another cell of group 12 queries nothing, while a
    // cell of group 15 renews the hint and then the list.
    if (VerRecetas.GrupoActual && m_abajo->FlaRecetas()->isVisible() && grupo != VerRecetas.IdGrupo) {
        BtnRecetasOptsClick(false);
        BtnRecetasClick();
    }
    // The label is tested, not the card: on a cell without a recipe MostrarRecetaActual hides the
    // card but leaves the label, so the view still follows when a cell with a recipe is selected
    // next.
    if (m_abajo->LblReceta()->isVisible())
        BtnRecetaActualClick();
}

// ------------------------------------------------------------ "Ver Receta..." and "Ver Grupo..."

bool TFrmMainABS::DesactivaSiDiaLibre() const
{
    return !LowerPanel::HaySeleccionEnDiaLibre(VM_Q11->Dieta);
}

bool TFrmMainABS::ActVerRecetaUpdate() const
{
    // The recipe and the group share one rule; the fourth argument tells them apart, false here
    // and true in ActVerGrupoUpdate.
    return LowerPanel::VerRecetaHabilitada(VM_Q11->Dieta, DiaActivo(), ComidaActiva(), false, EsPlantilla, privileged);
}

bool TFrmMainABS::ActVerGrupoUpdate() const
{
    return LowerPanel::VerRecetaHabilitada(VM_Q11->Dieta, DiaActivo(), ComidaActiva(), true, EsPlantilla, privileged);
}

namespace {

// The bank editor on a recipe or a group of the active cell; what it did.
std::optional<BankEditorResult> verEnEditor(TFrmMainABS& w, bool grupo)
{
    // An empty result means that the editor did not run: a template, no valid cell or no editor
    // installed. Callers must check it before they read any field.
    if (w.EsPlantilla)
        return std::nullopt;
    w.ModoReadOnly_Verifica();
    const int dia = w.DiaActivo(), comida = w.ComidaActiva();
    const TDieta_Q11& d = w.VM_Q11->Dieta;
    if (dia < 0 || dia >= d.GetNumDias() || comida < 0 || comida >= d.GetNumPlatos())
        return std::nullopt;
    // A copy, taken before ReleaseAutomata and the editor, so the ids in the request are those of
    // the cell as it was when the command began.
    const tPlato plato = d.Platos[size_t(dia)][size_t(comida)];
    w.ReleaseAutomata();
    if (!w.editorDeBanco) {
        w.NoDisponible(w.Tra(QStringLiteral("Personalizar")));
        return std::nullopt;
    }
    // Always the diet's own bank: the editor may still hold another one from an
    // earlier use, and the recipe or group shown must be the one of this diet.
    BankEditorRequest request;
    // The request carries the file name without its folder: "bancos/uno.db" becomes "uno.db".
    request.bank = QFileInfo(w.VM_Q11->BancoActual).fileName();
    if (grupo)
        request.groupId = plato.Grupo;
    else
        request.recipeId = plato.Receta;
    TFrameGridDietaABS* g = w.Grid();
    // The scroll position is kept across the editor and the bank's reload and put back afterwards,
    // so the user returns to the same part of the grid.
    const double ox = g ? g->OffsetHorz() : 0, oy = g ? g->OffsetVert() : 0;
    const BankEditorResult result = w.editorDeBanco(request);
    // Tested after the editor returns, because the window's state may have changed while it was
    // open. A hidden window or a read-only document does not reload the bank.
    if (w.isVisible() && !w.doc.ModoReadOnly)
        w.RecargarBancoSiCambio(result.bankSaved);
    if (g)
        g->SetOffsets(ox, oy);
    // Separate from the reload above: a saved bank can outdate what was computed from it, so the
    // caches go even when the reload was skipped.
    if (result.bankSaved)
        w.caches->CerrarExclusionesYBorrarCaches();
    return result;
}

} // namespace

void TFrmMainABS::ActVerRecetaExecute()
{
    const std::optional<BankEditorResult> result = verEnEditor(*this, false);
    // The rest of the method is just the offer to assign a copy made in the editor. An id of 0 or
    // less means that nothing was duplicated.
    if (!result || result->duplicatedRecipeId <= 0)
        return;
    const int id = result->duplicatedRecipeId;
    // The number stands in for the name if the bank is closed or has no such row: recipe 812 is
    // then offered as "812".
    QString nombre = QString::number(id);
    if (VM_Q11->estaAbierta()) {
        db::Query q(VM_Q11->database(), QStringLiteral("SELECT \"Nombre\" FROM \"Rec\" WHERE \"Id\" = ?"), {id});
        if (q.next())
            nombre = q.text(0);
    }
    QString texto = Tra(QStringLiteral("565"),
                        QStringLiteral("Se ha detectado que acaba de duplicar una receta y la ha denominado \"%s\". "
                                       "¿Desea que la mencionada receta se asigne a la celda actual?"));
    texto.replace(QStringLiteral("%s"), nombre.toUpper());
    // The options are "Sí|No" and 1 is taken as "Sí"; any other answer leaves the diet untouched.
    const int c = CallMessageDlgChoice(Tra(QStringLiteral("564"), QStringLiteral("Receta Duplicada")), texto,
                                       Tra(QStringLiteral("Sí|No")), 1, true);
    // The cell is read after the dialog and checked again, so the recipe goes to the cell active
    // when the user answers, not to the one from which the editor was opened.
    const int dia = DiaActivo(), comida = ComidaActiva();
    TDieta_Q11& d = VM_Q11->Dieta;
    if (c != 1 || dia < 0 || dia >= d.GetNumDias() || comida < 0 || comida >= d.GetNumPlatos())
        return;
    // The assignment is a change of the diet like any other: guarded and
    // undoable in one step.
    ModoReadOnly_Verifica();
    // Has to precede the write to the plate: the undo step must hold the diet as it was before the
    // new recipe.
    DownUndo(Tra(QStringLiteral("Asigna Receta")));
    tPlato& p = d.Platos[size_t(dia)][size_t(comida)];
    p.Receta = id;
    p.Bloqueado = 1;
    doc.saveEnabled = true;
    // The caches are dropped before CalculaYRepinta, so the new totals cannot start from results
    // that belong to the replaced recipe.
    caches->CerrarExclusionesYBorrarCaches();
    if (m_gridFrame)
        m_gridFrame->PintarCelda(dia, comida);
    CalculaYRepinta(0, true, true, true, true);
    ActivarBotones(false, false);
}

void TFrmMainABS::ActVerGrupoExecute()
{
    // The result is not needed: verEnEditor has already reloaded the bank and dropped the caches,
    // and the offer to assign a duplicate concerns recipes.
    verEnEditor(*this, true);
}

QString TFrmMainABS::GetNombreComidaDeFormato(int i, const QString& formato) const
{
    // Stays empty when the bank is closed or the format is not found; GetNombreComida then has to
    // name meal i from the empty text.
    QString textos;
    if (VM_Q11->estaAbierta()) {
        db::Query q(VM_Q11->database(), QStringLiteral("SELECT \"ComidasTextos\" FROM \"Formatos\" WHERE \"Nombre\" = ?"),
                    {formato});
        if (q.next())
            textos = q.text(0);
    }
    return MealSlots::GetNombreComida(textos, i, [this](const QString& s) { return Tra(s); });
}

// ------------------------------------------------------------ pyramid

void TFrmMainABS::ActVerModo7Execute()
{
    // PnlCentro's rect starts at 0,0, which suits a child of that panel. The size is taken at each
    // showing, as the panel may have changed since the last one.
    ChPiramide->setGeometry(PnlCentro->rect());
    ChPiramide->setPalette(palette());
    ChPiramide->show();
    // The data are emptied and filled again at each showing, before Repintar draws them, so the
    // chart shows the diet as it is now.
    VM_Q11->Piramide_Borrar();
    VM_Q11->Piramide_Llenar();
    ChPiramide->raise();
    ChPiramide->Repintar();
    if (PaintedImageButton* b = boton(QStringLiteral("BtnIcoPiramide"))) {
        // StaysPressed marks the button as held down by the pyramid; OcultarPiramide releases it
        // on that mark alone.
        b->StaysPressed = true;
        b->BtnState = PaintedButtonState::Pressed;
        b->RepaintButton();
    }
    // The notice comes last because it waits for an answer: by then the pyramid is up and its
    // button is down.
    if (PyramidChart::AvisoSinNiveles(VM_Q11->Piramide))
        CallMessageDlgChoice(Tra(QStringLiteral("Atención")),
                             Tra(QStringLiteral("217"),
                                 QStringLiteral("Los ingredientes del banco no tienen \"Nivel Pirámide\": todo el peso "
                                                "de la dieta cuenta como \"Otros\".")),
                             Tra(QStringLiteral("Cerrar")), 1, true);
}

void TFrmMainABS::OcultarPiramide()
{
    if (ChPiramide)
        ChPiramide->hide();
    // Releasing depends on StaysPressed, so the method can be called with no pyramid showing: a
    // button that is Disabled for another reason keeps its state.
    if (PaintedImageButton* b = boton(QStringLiteral("BtnIcoPiramide")); b && b->StaysPressed) {
        b->StaysPressed = false;
        b->BtnState = PaintedButtonState::Released;
        b->RepaintButton();
    }
}

void TFrmMainABS::BtnIcoPiramideClick()
{
    // The button toggles, whereas the action behind Ctrl+6 goes straight to ActVerModo7Execute and
    // so just shows and refills the pyramid. A disabled button does neither.
    PaintedImageButton* b = boton(QStringLiteral("BtnIcoPiramide"));
    if (!b || b->BtnState == PaintedButtonState::Disabled)
        return;
    // The button stays down while the pyramid shows (the click's own press
    // animation says nothing of that).
    if (ChPiramide->isVisible()) {
        OcultarPiramide();
        return;
    }
    ReleaseAutomata();
    ActVerModo7Execute();
}

// ------------------------------------------------------------ toolbar

void TFrmMainABS::PnlMenuResize()
{
    // The list's ends have fixed roles: the first is the close button and the last the "..."
    // button. What lies between is distributed, so anything added to the bar must go between them.
    if (m_barra.size() < 2)
        return;
    ListaMenuResto.clear();
    QWidget* cerrar = m_barra.first();
    QWidget* resto = m_barra.last();
    // Half the free height, used both as vertical position and as side margin: a bar of 40 with a
    // button of 28 gives 6, and a bar lower than the button gives 0.
    const int top = std::max(0, (PnlMenu->height() - cerrar->height()) / 2);
    cerrar->move(top, top);
    QList<QWidget*> colocados;
    QList<int> anchos;
    // isHidden asks whether the button itself was hidden. isVisible would be false for the whole
    // bar while the window is not yet on screen, and nothing would be placed.
    for (int i = 1; i < m_barra.size() - 1; ++i)
        if (!m_barra[i]->isHidden()) {
            colocados << m_barra[i];
            anchos << m_barra[i]->width();
        }
    // The rule works on widths alone; its Lefts and Resto are indexes into colocados, so anchos
    // must be filled in the same order.
    const LowerPanel::DistribucionBarra dist =
        LowerPanel::DistribuyeBarra(PnlMenu->width(), cerrar->x(), cerrar->y(), cerrar->width(), anchos);
    // The first free x to the right of the buttons. QRect::right() is left + width - 1, hence the
    // 1: x 6 and width 28 give right() 33 and derecha 34.
    int derecha = cerrar->geometry().right() + 1;
    for (int i = 0; i < colocados.size(); ++i) {
        colocados[i]->move(dist.Lefts[i], top);
        // A button placed beyond the bar's edge is out of sight and must not push the caption
        // away.
        if (dist.Lefts[i] < PnlMenu->width())
            derecha = std::max(derecha, dist.Lefts[i] + colocados[i]->width());
    }
    for (int i : dist.Resto)
        ListaMenuResto << colocados[i];
    resto->setVisible(dist.RestoVisible);
    if (dist.RestoVisible) {
        resto->move(dist.RestoLeft, top);
        derecha = std::max(derecha, dist.RestoLeft + resto->width());
    }
    // The caption takes what is left, with a margin at each side: width 800, derecha 500 and top 6
    // give x 506 and width 288, ending at 794. FitCaption measures this geometry, so it comes
    // after.
    if (LblCaption)
        LblCaption->setGeometry(derecha + top, 0, std::max(0, PnlMenu->width() - derecha - 2 * top), PnlMenu->height());
    FitCaption();
}

void TFrmMainABS::FitCaption()
{
    // The caption whole, on one line or on two ("Fichero: ..." over
    // "- Banco: ..."); where the buttons leave too little room even for that
    // it is not shown (the window's title carries it too).
    auto* label = qobject_cast<QLabel*>(LblCaption);
    if (!label)
        return;
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    const bool oneLine = metrics.horizontalAdvance(label->text()) <= room.width();
    label->setWordWrap(!oneLine);
    // The height of 100000 leaves the wrapped text unlimited, so the height it really needs is
    // measured; max(1, ...) keeps the width valid when there is no room at all.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, std::max(1, room.width()), 100000), Qt::TextWordWrap, label->text());
    const bool fits = oneLine || (wrapped.width() <= room.width() && wrapped.height() <= room.height());
    label->setVisible(fits && !label->text().isEmpty());
}

// The lists are parallel, and entry i belongs to button i of ListaMenuResto. The optional ones are
// appended to, not cleared, so callers pass them empty.
QStringList TFrmMainABS::EntradasResto(QList<bool>* enabled, QStringList* iconos) const
{
    QStringList items;
    for (QWidget* w : ListaMenuResto) {
        auto* b = static_cast<PaintedImageButton*>(w);
        // The part of the hint before the first "|" serves as the entry's text: "Guardar|Ctrl+S"
        // gives "Guardar". An empty hint gives an empty entry, which keeps its place in the
        // numbering.
        items << b->Hint().section(u'|', 0, 0);
        if (enabled)
            *enabled << (b->BtnState != PaintedButtonState::Disabled);
        if (iconos)
            *iconos << b->IconName;
    }
    return items;
}

void TFrmMainABS::BtnVrRestoClick()
{
    QList<bool> enabled;
    QStringList iconos;
    const QStringList items = EntradasResto(&enabled, &iconos);
    // The buttons of the menu, guarded: the choice may come after a new layout.
    QList<QPointer<PaintedImageButton>> botonesResto;
    for (QWidget* w : ListaMenuResto)
        botonesResto << QPointer<PaintedImageButton>(static_cast<PaintedImageButton*>(w));
    auto ejecuta = [botonesResto, enabled](int n) {
        // n counts from 1, so 0 means no choice. The enabled state is the one the menu showed when
        // it opened; a button deleted meanwhile leaves a null pointer and is skipped.
        if (n < 1 || n > botonesResto.size() || !enabled[n - 1] || !botonesResto[n - 1])
            return;
        emit botonesResto[n - 1]->clicked();
    };
    // When this hook is set it replaces the popup and returns the number at once; both ways end in
    // the same ejecuta.
    if (elegirEnMenu) {
        ejecuta(elegirEnMenu(QString(), items, enabled));
        return;
    }
    if (!m_menuResto)
        m_menuResto = std::make_unique<TDlgMenu>();
    TDlgMenu* menu = m_menuResto.get();
    menu->ResetMenu();
    menu->AutoClose = true;
    // Each entry shows its button's icon; a separator is an empty, disabled line.
    for (int i = 0; i < items.size(); ++i)
        menu->AddMenu(items[i].isEmpty() ? QStringLiteral(" ") : items[i], enabled[i], iconos[i], QString());
    menu->ColocaSegunControl(boton(QStringLiteral("BtnVrResto")), TAlign::alLeft);
    QPointer<TFrmMainABS> self(this);
    // The chosen button's own handler runs the command.
    menu->PopupListas([self, ejecuta](int n) {
        if (self)
            ejecuta(n);
    });
}

void TFrmMainABS::BtnIcoRepClick(const QString& name)
{
    PaintedImageButton* b = boton(name);
    if (!b || b->BtnState == PaintedButtonState::Disabled)
        return;
    // A name that is not in the table ends in the report's dialog instead of a direct output.
    DietReportLink::Output salida = DietReportLink::Output::Dialog;
    for (const SalidaInforme& s : salidasInforme)
        if (name == QLatin1String(s.boton))
            salida = s.salida;
    // Unsaved changes are saved first; if that does not succeed, no report is run.
    if (doc.saveEnabled && !ActGuardarExecute())
        return;
    b->BtnState = PaintedButtonState::Pressed;
    b->RepaintButton();
    // Releases the button when the method is left, also when ActReportExecute throws, so it cannot
    // stay drawn as pressed.
    struct Suelta
    {
        PaintedImageButton* b;
        ~Suelta()
        {
            b->BtnState = PaintedButtonState::Released;
            b->RepaintButton();
        }
    } suelta{b};
    ActReportExecute(int(salida));
}

// ------------------------------------------------------------ appearance

namespace {

struct EntradaAspecto
{
    QString texto;
    bool enabled = true;
    QString icono;
    QString tecla;
};

// Builds the appearance menu from the present state, so texts and icons name what a choice would
// do. The position is the contract: EjecutarMenuAspecto goes by it, separators included, and a
// line inserted here shifts the numbers after it.
std::vector<EntradaAspecto> entradasAspecto(const TFrmMainABS& w, const DietGridOptions& o)
{
    auto tra = [&](const char* s) { return w.Tra(QString::fromUtf8(s)); };
    const bool abajo = !w.PnlAbajo->isHidden();
    const bool vertical = w.Grid() && w.Grid()->ModoVertical();
    std::vector<EntradaAspecto> e;
    e.push_back({(abajo ? tra("Ocultar") : tra("Ver")) + u' ' + tra("Panel Inferior"), true,
                 abajo ? QStringLiteral("BarraAbajo_On") : QStringLiteral("BarraAbajo"), {}});
    e.push_back({QStringLiteral("-"), true, {}, {}});
    // No shortcut beside it: Ctrl+W runs "Solo Nutrientes".
    e.push_back({(o.ColoresVivos ? tra("Desactivar") : tra("Activar")) + u' ' + tra("Colores Vivos") + QString(8, u' '),
                 true, o.ColoresVivos ? QStringLiteral("Paleta+_Ocultar") : QStringLiteral("Paleta+_Mostrar"), {}});
    e.push_back({vertical ? tra("Modo Horizontal") : tra("Modo Vertical"), true,
                 vertical ? QStringLiteral("Fila+Pera_ID") : QStringLiteral("Dia+Pera_ID"), {}});
    e.push_back({QStringLiteral("-"), true, {}, {}});
    // The mode already in force is disabled: with both flags off "Modo Completo" is grey, and with
    // ModoAbreviado on "Modo Abreviado" is.
    e.push_back({tra("Modo Completo"), o.ModoAbreviado || o.SoloNutrientes, QStringLiteral("Completo"), {}});
    e.push_back({tra("Modo Abreviado"), !o.ModoAbreviado, QStringLiteral("Abreviado"), {}});
    e.push_back({tra("Modo Solo Nutrientes"), !o.SoloNutrientes, QStringLiteral("SoloNutrientes"), {}});
    e.push_back({QStringLiteral("-"), true, {}, {}});
    e.push_back({tra("Zoom In"), true, QStringLiteral("Lupa+Mas"), QStringLiteral("Ctrl+'+'")});
    e.push_back({tra("Zoom Out"), true, QStringLiteral("Lupa+Menos"), QStringLiteral("Ctrl+'-'")});
    e.push_back({tra("Zoom 100%"), true, QStringLiteral("Lupa+Inicial"), QStringLiteral("Ctrl+0")});
    e.push_back({QStringLiteral("-"), true, {}, {}});
    e.push_back({tra("Configuración") + QStringLiteral("..."), true, QStringLiteral("Configurar"), {}});
    return e;
}

} // namespace

QStringList TFrmMainABS::EntradasAspecto(QList<bool>* enabled, QStringList* teclas) const
{
    QStringList out;
    // Without a grid the default options are used, so the menu can still be built.
    const DietGridOptions o = m_gridFrame ? m_gridFrame->Opciones() : DietGridOptions{};
    for (const EntradaAspecto& e : entradasAspecto(*this, o)) {
        out << e.texto;
        if (enabled)
            *enabled << e.enabled;
        if (teclas)
            *teclas << e.tecla;
    }
    return out;
}

void TFrmMainABS::BtnVrAspectoClick()
{
    PaintedImageButton* b = boton(QStringLiteral("BtnVrAspecto"));
    if (!b || b->BtnState == PaintedButtonState::Disabled)
        return;
    b->BtnState = PaintedButtonState::Pressed;
    b->RepaintButton();
    // The menu may answer after the window is gone: the button is guarded.
    auto soltar = [b = QPointer<PaintedImageButton>(b)] {
        if (!b)
            return;
        b->BtnState = PaintedButtonState::Released;
        b->RepaintButton();
    };
    if (elegirEnMenu) {
        QList<bool> enabled;
        const QStringList items = EntradasAspecto(&enabled);
        const int n = elegirEnMenu(Tra(QStringLiteral("Apariencia")), items, enabled);
        soltar();
        // A separator is listed as enabled and passes this test; its number then meets the default
        // branch of EjecutarMenuAspecto and does nothing.
        if (n >= 1 && n <= items.size() && enabled[n - 1])
            EjecutarMenuAspecto(n);
        return;
    }
    if (!m_menuAspecto)
        m_menuAspecto = std::make_unique<TDlgMenu>();
    TDlgMenu* menu = m_menuAspecto.get();
    menu->ResetMenu();
    menu->AutoClose = true;
    const DietGridOptions o = m_gridFrame ? m_gridFrame->Opciones() : DietGridOptions{};
    for (const EntradaAspecto& e : entradasAspecto(*this, o))
        menu->AddMenu(e.texto, e.enabled, e.icono, e.tecla);
    // A button moved into the overflow menu is out of sight: the menu hangs
    // below the "..." button instead.
    QWidget* ancla = ListaMenuResto.contains(b) ? boton(QStringLiteral("BtnVrResto")) : b;
    menu->ColocaSegunControl(ancla, TAlign::alBottom);
    QPointer<TFrmMainABS> self(this);
    menu->PopupListas([self, soltar](int n) {
        soltar();
        // This answer can arrive after the click's own runCommand has returned, so it needs one of
        // its own. The hook's branch above still runs inside the click's.
        if (self && n >= 1)
            self->runCommand([&] { self->EjecutarMenuAspecto(n); });
    });
}

void TFrmMainABS::EjecutarMenuAspecto(int n)
{
    // The display settings: the settings store's when the window has one,
    // else the grid's own options.
    auto cambia = [this](const std::function<void(bool& abreviado, bool& soloNutrientes, bool& vivos)>& f) {
        if (m_context) {
            settings::TVelmora& v = m_context->settings().Live().Velmora;
            // f receives references to the live settings, so its changes are in place before
            // Grabar stores them and AplicarOpcionesDeRejilla carries them to the grid.
            f(v.BtnChkModoAbreviado, v.BtnChkSoloNutrientes, v.BtnChkColoresVivos);
            m_context->settings().Grabar();
            AplicarOpcionesDeRejilla();
        } else if (m_gridFrame) {
            DietGridOptions o = m_gridFrame->Opciones();
            f(o.ModoAbreviado, o.SoloNutrientes, o.ColoresVivos);
            m_gridFrame->SetOpciones(o);
        }
    };
    auto reinicia = [this] {
        // Runs after cambia: caches first, then the cells are rebuilt under the new options, then
        // the repaint, which would otherwise draw the old cells.
        caches->CerrarExclusionesYBorrarCaches();
        if (m_gridFrame) {
            m_gridFrame->Celdas_Reiniciar(true);
            m_gridFrame->RepintarTodo();
        }
    };
    // The cases are the positions in entradasAspecto, counted from 1. The separators hold 2, 5, 9
    // and 13 and fall to the default.
    switch (n) {
    case 1:
        PnlAbajo->setVisible(PnlAbajo->isHidden());
        layout.PnlAbajoVisible = !PnlAbajo->isHidden();
        SetLayout(true);
        RepintarMargenes();
        break;
    case 3:
        cambia([](bool&, bool&, bool& vivos) { vivos = !vivos; });
        reinicia();
        break;
    case 4:
        ActModoVerticalHorizontalExecute();
        break;
    case 6:
        cambia([](bool& a, bool& s, bool&) { a = s = false; });
        reinicia();
        break;
    case 7:
        cambia([](bool& a, bool& s, bool&) {
            // The two flags exclude each other: cases 7 and 8 set one and clear the other, and
            // case 6 clears both for the complete mode.
            s = false;
            a = true;
        });
        reinicia();
        break;
    case 8:
        cambia([](bool& a, bool& s, bool&) {
            s = true;
            a = false;
        });
        reinicia();
        break;
    case 10: emit zoomRequested(1); break;
    case 11: emit zoomRequested(-1); break;
    case 12: emit zoomRequested(0); break;
    case 14:
        ActConfigurarExecute();
        break;
    default: break;
    }
}

void TFrmMainABS::ActModoVerticalHorizontalExecute()
{
    // The panel stays hidden until the end, so the steps between the old and the new orientation
    // are not seen.
    PnlCentro->hide();
    // The layout holds the orientation and the grid is set from it, so the two agree even if the
    // grid is created later from the layout.
    layout.ModoVertical = !layout.ModoVertical;
    if (m_gridFrame)
        m_gridFrame->SetModoVertical(layout.ModoVertical);
    if (VM_Q11->estaAbierta())
        VM_Q11->CcaRefresh();
    caches->CerrarExclusionesYBorrarCaches();
    if (m_gridFrame) {
        m_gridFrame->Celdas_Reiniciar(false);
        m_gridFrame->RepintarTodo();
    }
    SetDiaTotales(0);
    ActualizaCaption();
    PnlCentro->show();
}

// ------------------------------------------------------------ right panel

void TFrmMainABS::BtnVrZoomClick(bool bySender)
{
    PaintedImageButton* b = boton(QStringLiteral("BtnVrZoom"));
    if (!b)
        return;
    const int ancho = PnlDerecha->width();
    // The part that also runs without a click, as on each resize of the panel: it sets the arrow
    // and no width, so a resize caused by SetAnchoPnlDerecha cannot start another change.
    b->IconName = LowerPanel::FlechaZoom(ancho);
    b->RepaintButton();
    if (!bySender)
        return;
    b->BtnState = PaintedButtonState::Pressed;
    SetAnchoPnlDerecha(LowerPanel::AnchoTrasZoom(ancho));
    // The arrow comes from the width the panel really has now, which need not be the one asked
    // for.
    b->IconName = LowerPanel::FlechaZoom(PnlDerecha->width());
    b->BtnState = PaintedButtonState::Released;
    b->RepaintButton();
    SetLayout(true);
}

void TFrmMainABS::PnlDerechaResize()
{
    // The totals strip keeps itself square (its own resize).
    BtnVrZoomClick(false);
}
