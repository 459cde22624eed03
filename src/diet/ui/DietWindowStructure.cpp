// The diet window's commands on the diet's shape (days, meal rows, weeks)
// and on the selected cells (free day, lock, highlight, delete, select,
// notes), the cell clipboard (cut, copy, paste), the cells menu and the
// question on closing a template. The rules live in diet/DietStructure.h
// and diet/DietClipboard.h; here they get the read-only guard, one undo
// step each, the grid's repaint and the recalculation.
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/DietClipboard.h"
#include "diet/DietStructure.h"
#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgEditNota.h"
#include "diet/ui/UnitFrameGridDietaABS.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>

namespace {

// The hourglass while a structural command runs, restored on any exit.
struct Reloj
{
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. A copy of
    // this object would restore twice.
    Reloj() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Reloj() { QGuiApplication::restoreOverrideCursor(); }
};

// Gives an empty text when the platform offers no clipboard. Both the test for the paste command
// and the paste itself read through here.
QString textoPortapapeles()
{
    return QGuiApplication::clipboard() ? QGuiApplication::clipboard()->text() : QString();
}

} // namespace

// ------------------------------------------------------------ the actions

void TFrmMainABS::buildEditActions()
{
    // These two helpers only build the key combinations. The letters shown in the cells menu are
    // plain text in entradasCeldas, so a shortcut changed here has to be changed there too.
    const auto ctrl = [](Qt::Key k) { return QKeySequence(Qt::CTRL | k); };
    const auto ctrlShift = [](Qt::Key k) { return QKeySequence(Qt::CTRL | Qt::SHIFT | k); };
    // Each shortcut belongs to one action only: Ctrl+Shift+D selects the
    // day (the day is deleted from the menus and the grid's bars) and
    // Ctrl+Shift+C selects the meal row.
    addAccion(QStringLiteral("ActInsertarDia"), Tra(QStringLiteral("Duplica Día")), ctrl(Qt::Key_D),
              [this] { ActInsertarDiaExecute(); });
    addAccion(QStringLiteral("ActEliminarDia"), Tra(QStringLiteral("Eliminar Día")), QKeySequence(),
              [this] { ActEliminarDiaExecute(); });
    addAccion(QStringLiteral("ActInsertarComida"), Tra(QStringLiteral("Duplica Comida")), QKeySequence(),
              [this] { ActInsertarComidaExecute(); });
    addAccion(QStringLiteral("ActEliminarComida"), Tra(QStringLiteral("Eliminar Comida")), ctrlShift(Qt::Key_F),
              [this] { ActEliminarComidaExecute(); });
    addAccion(QStringLiteral("ActAgregarSemana"), Tra(QStringLiteral("Duplicar Semana")), QKeySequence(),
              [this] { ActAgregarSemanaExecute(); });
    addAccion(QStringLiteral("ActQuitarSemana"), Tra(QStringLiteral("Eliminar Semana")), QKeySequence(),
              [this] { ActQuitarSemanaExecute(); });
    addAccion(QStringLiteral("ActDiaLibre"), Tra(QStringLiteral("Día Libre")), QKeySequence(),
              [this] { ActDiaLibreExecute(); });
    // Checkable because its mark tells whether a selected cell is locked;
    // ActualizarAccionesDeCeldas sets that mark from the diet.
    addAccion(QStringLiteral("ActBloquear"), Tra(QStringLiteral("Bloquear")), ctrl(Qt::Key_B),
              [this] { ActBloquearExecute(); })
        ->setCheckable(true);
    addAccion(QStringLiteral("ActResaltar"), Tra(QStringLiteral("Resaltar")), ctrl(Qt::Key_A),
              [this] { ActResaltarExecute(); });
    addAccion(QStringLiteral("EditDelete"), Tra(QStringLiteral("&Borrar")), QKeySequence(Qt::Key_Delete),
              [this] { EditDeleteExecute(); });
    addAccion(QStringLiteral("ActSelColumn"), Tra(QStringLiteral("Seleccionar Día")), ctrlShift(Qt::Key_D),
              [this] { ActSelColumnExecute(); });
    addAccion(QStringLiteral("ActSelRow"), Tra(QStringLiteral("Seleccionar Comida")), ctrlShift(Qt::Key_C),
              [this] { ActSelRowExecute(); });
    addAccion(QStringLiteral("ActSelAll"), Tra(QStringLiteral("Seleccionar Todo")), ctrlShift(Qt::Key_T),
              [this] { ActSelAllExecute(); });
    addAccion(QStringLiteral("ActEditarNota"), Tra(QStringLiteral("Editar Nota...")), ctrl(Qt::Key_N),
              [this] { ActEditarNotaExecute(false); });
    addAccion(QStringLiteral("ActEditarNotaRecetaAlternativa"), Tra(QStringLiteral("Editar Nota Receta Alternativa...")),
              ctrl(Qt::Key_M), [this] { ActEditarNotaExecute(true); });
    addAccion(QStringLiteral("ActSoloNutrientes"), Tra(QStringLiteral("Solo Nutrientes")), ctrl(Qt::Key_W),
              [this] { ActSoloNutrientesExecute(); });
    // The edit actions' hints: the short part as tooltip, the long one as status text.
    const auto conHint = [this](QAction* a, const QString& hint) {
        const QString corto = Tra(hint);
        a->setToolTip(corto);
        a->setStatusTip(corto);
    };
    conHint(addAccion(QStringLiteral("EditCopy"), Tra(QStringLiteral("&Copiar")), ctrl(Qt::Key_C),
                      [this] { EditCopyExecute(); }),
            QStringLiteral("Copiar"));
    conHint(addAccion(QStringLiteral("EditCut"), Tra(QStringLiteral("Cor&tar")), ctrl(Qt::Key_X),
                      [this] { EditCutExecute(); }),
            QStringLiteral("Cortar"));
    conHint(addAccion(QStringLiteral("EditPaste"), Tra(QStringLiteral("&Pegar")), ctrl(Qt::Key_V),
                      [this] { EditPasteExecute(); }),
            QStringLiteral("Pegar"));
    // The lock of the exclusions: a check action whose state flips each run.
    QAction* excl = addAccion(QStringLiteral("ActBloquearExclusiones"), Tra(QStringLiteral("Bloquear Exclusiones")),
                              QKeySequence(), [] {});
    excl->setCheckable(true);
    // The stored state is set before the handler is connected, so restoring it does not count as a
    // change by the user.
    excl->setChecked(layout.ActBloquearExclusiones);
    // Its state is kept with the window's layout ([Last], written at closing).
    connect(excl, &QAction::toggled, this, [this](bool on) { layout.ActBloquearExclusiones = on; });

    // The toolbar's lock: the lock command when a cell is selected.
    connect(boton(QStringLiteral("BtnVrBloquear")), &PaintedImageButton::clicked, this, [this] {
        PaintedImageButton* b = boton(QStringLiteral("BtnVrBloquear"));
        if (b->BtnState == PaintedButtonState::Disabled)
            return;
        // The enabled states are worked out afresh on the click, since the selection may have
        // changed since they were last set.
        ActualizarAccionesDeCeldas();
        if (AccionPuedeEjecutar(QStringLiteral("ActBloquear")))
            runCommand([this] { ActBloquearExecute(); });
    });
    connect(boton(QStringLiteral("BtnVrCut")), &PaintedImageButton::clicked, this, [this] {
        if (AccionPuedeEjecutar(QStringLiteral("EditCut")))
            runCommand([this] { EditCutExecute(); });
    });
    connect(boton(QStringLiteral("BtnVrCopy")), &PaintedImageButton::clicked, this, [this] {
        if (AccionPuedeEjecutar(QStringLiteral("EditCopy")))
            runCommand([this] { EditCopyExecute(); });
    });
    connect(boton(QStringLiteral("BtnVrPaste")), &PaintedImageButton::clicked, this, [this] {
        if (AccionPuedeEjecutar(QStringLiteral("EditPaste")))
            runCommand([this] { EditPasteExecute(); });
    });
    // Another copy on the clipboard changes whether paste is possible.
    if (QClipboard* cb = QGuiApplication::clipboard())
        connect(cb, &QClipboard::dataChanged, this, [this] { ActivarBotones(false, false); });
    // Gives the actions just created their first enabled states; until here they all have the
    // default one.
    ActualizarAccionesDeCeldas();
}

int TFrmMainABS::DiaActivo() const
{
    // The day's index from 0, or -1 without a grid. Callers must test the range or clamp it before
    // indexing the diet.
    return m_gridFrame ? m_gridFrame->Activa_Plato() : -1;
}

int TFrmMainABS::ComidaActiva() const
{
    return m_gridFrame ? m_gridFrame->Activa_Comida() : -1;
}

// The single place that decides whether a command is possible. The actions' enabled state, both
// menus and the commands themselves ask it, so a rule changed here changes everywhere. A name not
// listed is answered with true, and such a command must make its own checks.
bool TFrmMainABS::AccionPuedeEjecutar(const QString& name) const
{
    using namespace DietStructure;
    const TDieta_Q11& d = VM_Q11->Dieta;
    if (name == QLatin1String("ActInsertarDia"))
        return PuedeAnadirDia(d);
    if (name == QLatin1String("ActEliminarDia"))
        return PuedeEliminarDia(d);
    if (name == QLatin1String("ActInsertarComida"))
        return PuedeAnadirComida(d);
    if (name == QLatin1String("ActEliminarComida"))
        return PuedeEliminarComida(d);
    // Besides the limit on weeks, there must be at least one day to copy.
    if (name == QLatin1String("ActAgregarSemana"))
        return PuedeAnadirSemana(d) && d.GetNumDias() > 0;
    if (name == QLatin1String("ActQuitarSemana"))
        return PuedeEliminarSemana(d);
    if (name == QLatin1String("ActVerReceta"))
        return ActVerRecetaUpdate();
    if (name == QLatin1String("ActVerGrupo"))
        return ActVerGrupoUpdate();
    if (name == QLatin1String("ActBloquear"))
        return HaySeleccion(d);
    if (name == QLatin1String("EditDelete"))
        return PlanBorrar(d) != Borrado::Nada;
    // Refuses only one case: an existing day is active, no meal row is, and the day is not free.
    // With day 2 active and row -1 the answer is false, but if day 2 is free it is true, because
    // its note lives in row 0.
    if (name == QLatin1String("ActEditarNota") || name == QLatin1String("ActEditarNotaRecetaAlternativa")) {
        const int dia = DiaActivo();
        const bool diaExiste = dia >= 0 && dia < d.GetNumDias();
        return !(diaExiste && ComidaActiva() < 0 && !d.Platos[size_t(dia)][0].DiaLibre);
    }
    if (name == QLatin1String("EditCopy") || name == QLatin1String("EditCut"))
        return m_gridFrame && m_gridFrame->SeleccionRectangular();
    // Only the mark of the clipboard text is tested, which is quick enough for each refresh.
    // Whether the rest can be read is found out by EditPasteExecute.
    if (name == QLatin1String("EditPaste"))
        return DietClipboard::EsDeLaMarca(textoPortapapeles(), MarcaParaCopyPaste);
    return true;
}

void TFrmMainABS::ActualizarAccionesDeCeldas()
{
    // Names without a registered action are skipped, so the list may hold actions added elsewhere
    // or not at all.
    for (const char* n : {"ActInsertarDia", "ActEliminarDia", "ActInsertarComida", "ActEliminarComida",
                          "ActAgregarSemana", "ActQuitarSemana", "ActBloquear", "EditDelete", "ActEditarNota",
                          "ActEditarNotaRecetaAlternativa", "EditCopy", "EditCut", "EditPaste", "ActVerReceta",
                          "ActVerGrupo"}) {
        const QString name = QString::fromLatin1(n);
        if (QAction* a = accion(name))
            a->setEnabled(AccionPuedeEjecutar(name));
    }
    if (QAction* a = accion(QStringLiteral("ActBloquear")))
        a->setChecked(DietStructure::HayBloqueadaSeleccionada(VM_Q11->Dieta));
}

// ------------------------------------------------------------ shape

void TFrmMainABS::TrasCambioDeForma()
{
    // The common end of the commands that add or remove days, meals and weeks. Caches and cells
    // built for the old shape must go before anything is recalculated or painted, which is why it
    // is called ahead of CalculaYRepinta.
    doc.saveEnabled = true;
    caches->CerrarExclusionesYBorrarCaches();
    if (Celdas_Reiniciar)
        Celdas_Reiniciar();
}

void TFrmMainABS::ActInsertarDiaExecute()
{
    // Tested again here because a menu or a shortcut can start the command directly. The guard and
    // the undo step follow before the diet is touched, so a refusal at either check leaves no
    // trace.
    if (!AccionPuedeEjecutar(QStringLiteral("ActInsertarDia")))
        return;
    ModoReadOnly_Verifica();
    Reloj reloj;
    DownUndo(Tra(QStringLiteral("Duplica Día")));
    // Without an active day the index is -1 and is raised to 0, so the first day is the one
    // duplicated. The result is the index of the new day.
    const int nuevo = DietStructure::DuplicaDia(VM_Q11->Dieta, VM_Q11->CCA, std::max(DiaActivo(), 0));
    // The meals in use are worked out from the diet's new shape and must be right before the
    // recalculation.
    VM_Q11->ComidasEnUso = MealSlots::ComidasEnUso(VM_Q11->Dieta);
    TrasCambioDeForma();
    SeleccionarDia(nuevo);
    CalculaYRepinta(0, true, true, true, true);
    // Moves to the new day's first cell; the next line then selects the whole day again.
    SeleccionaCelda(nuevo, 0);
    SeleccionarDia(nuevo);
    ActivarBotones(false, false);
}

void TFrmMainABS::ActEliminarDiaExecute()
{
    if (!AccionPuedeEjecutar(QStringLiteral("ActEliminarDia")))
        return;
    ModoReadOnly_Verifica();
    Reloj reloj;
    DownUndo(Tra(QStringLiteral("Eliminar Día")));
    // An index outside the diet is brought to its nearest end: with 7 days, -1 becomes 0 and 9
    // becomes 6. The clamp needs at least one day, or its upper limit would lie below the lower
    // one.
    const int dia = std::clamp(DiaActivo(), 0, VM_Q11->Dieta.GetNumDias() - 1);
    const int queda = DietStructure::EliminarDia(VM_Q11->Dieta, VM_Q11->CCA, dia);
    VM_Q11->ComidasEnUso = MealSlots::ComidasEnUso(VM_Q11->Dieta);
    // The deleted index counts from 0 and DiaTotales from 1, with 0 for the mean. Showing day 5
    // and deleting index 2 gives 2 < 5, so the totals move to day 2, the one before the deleted
    // day. Deleting index 0 goes to the mean, and a view already on the mean stays there.
    if (dia < DiaTotales)
        SetDiaTotales(dia);
    TrasCambioDeForma();
    CalculaYRepinta(0, true, true, true, true);
    // EliminarDia returns the day to select afterwards. It is selected once the recalculation is
    // done, on the grid's new cells.
    SeleccionarDia(queda);
    ActivarBotones(false, false);
}

void TFrmMainABS::ActInsertarComidaExecute()
{
    if (!AccionPuedeEjecutar(QStringLiteral("ActInsertarComida")))
        return;
    ModoReadOnly_Verifica();
    Reloj reloj;
    DownUndo(Tra(QStringLiteral("Duplica Comida")));
    // As with days, no active meal means that the first row is duplicated, and the new row ends up
    // selected.
    const int nueva = DietStructure::DuplicaComida(VM_Q11->Dieta, VM_Q11->CCA, std::max(ComidaActiva(), 0));
    VM_Q11->ComidasEnUso = MealSlots::ComidasEnUso(VM_Q11->Dieta);
    TrasCambioDeForma();
    SeleccionarComida(nueva);
    CalculaYRepinta(0, true, true, true, true);
    ActivarBotones(false, false);
}

void TFrmMainABS::ActEliminarComidaExecute()
{
    if (!AccionPuedeEjecutar(QStringLiteral("ActEliminarComida")))
        return;
    ModoReadOnly_Verifica();
    Reloj reloj;
    DownUndo(Tra(QStringLiteral("Eliminar Comida")));
    // Brings the row into the diet's range before deleting; there must be at least one meal row
    // for the limits to make sense.
    const int comida = std::clamp(ComidaActiva(), 0, VM_Q11->Dieta.GetNumPlatos() - 1);
    const int queda = DietStructure::EliminarComida(VM_Q11->Dieta, VM_Q11->CCA, comida);
    VM_Q11->ComidasEnUso = MealSlots::ComidasEnUso(VM_Q11->Dieta);
    TrasCambioDeForma();
    SeleccionarComida(queda);
    CalculaYRepinta(0, true, true, true, true);
    ActivarBotones(false, false);
}

void TFrmMainABS::ActAgregarSemanaExecute()
{
    if (!AccionPuedeEjecutar(QStringLiteral("ActAgregarSemana")))
        return;
    ModoReadOnly_Verifica();
    Reloj reloj;
    DownUndo(Tra(QStringLiteral("Duplicar Semana")));
    // The days are copied in memory: what the user has on the clipboard stays.
    DietStructure::DuplicarSemana(VM_Q11->Dieta, VM_Q11->CCA);
    VM_Q11->ComidasEnUso = MealSlots::ComidasEnUso(VM_Q11->Dieta);
    TrasCambioDeForma();
    CalculaYRepinta(0, true, true, true, true);
    if (RepintaTodasLasCeldas)
        RepintaTodasLasCeldas();
    // Read after the week was added, so it is the last day of the longer diet, and the selection
    // lands there.
    const int ultimo = VM_Q11->Dieta.GetNumDias() - 1;
    SeleccionaCelda(ultimo, 0);
    SeleccionarDia(ultimo);
    ActivarBotones(false, false);
}

void TFrmMainABS::ActQuitarSemanaExecute()
{
    if (!AccionPuedeEjecutar(QStringLiteral("ActQuitarSemana")))
        return;
    ModoReadOnly_Verifica();
    Reloj reloj;
    DownUndo(Tra(QStringLiteral("Eliminar Semana")));
    DietStructure::EliminarSemana(VM_Q11->Dieta, VM_Q11->CCA);
    VM_Q11->ComidasEnUso = MealSlots::ComidasEnUso(VM_Q11->Dieta);
    TrasCambioDeForma();
    // The shown day may have gone with the week: from 14 days down to 7, a view on day 10 moves to
    // day 7. A view on day 3 or on the mean is not touched.
    if (VM_Q11->Dieta.GetNumDias() < DiaTotales)
        SetDiaTotales(VM_Q11->Dieta.GetNumDias());
    // Selected cells may have been among the removed days, so the selection is emptied before
    // painting.
    if (m_gridFrame)
        m_gridFrame->VaciarSeleccion(true);
    CalculaYRepinta(0, true, true, true, true);
    ActivarBotones(false, false);
}

// ------------------------------------------------------------ cells

void TFrmMainABS::ActDiaLibreExecute(bool bySender)
{
    const int dia = DiaActivo();
    if (dia < 0 || dia >= VM_Q11->Dieta.GetNumDias())
        return;
    ModoReadOnly_Verifica();
    // With bySender false neither the undo step nor the recalculation happens here, so a caller
    // that groups several changes has to do both itself.
    if (bySender)
        DownUndo(Tra(QStringLiteral("Marcar Día Libre")));
    DietStructure::DiaLibre(VM_Q11->Dieta, dia);
    doc.saveEnabled = true;
    caches->CerrarExclusionesYBorrarCaches();
    // The mark concerns the whole day, so every meal cell of that day is painted again and not
    // just the active one.
    if (m_gridFrame)
        for (int c = 0; c < VM_Q11->Dieta.GetNumPlatos(); ++c)
            m_gridFrame->PintarCelda(dia, c);
    if (bySender)
        CalculaYRepinta(0, true, true, true, true);
    ActivarBotones(false, false);
}

namespace {
// Goes by the Selected flags in the diet instead of the selection corners, so scattered cells are
// painted too. Without a grid it does nothing.
void repintaSeleccionadas(TFrameGridDietaABS* g, const TDieta_Q11& d)
{
    if (!g)
        return;
    for (int x = 0; x < d.GetNumDias(); ++x)
        for (int y = 0; y < d.GetNumPlatos(); ++y)
            if (d.Platos[size_t(x)][size_t(y)].Selected)
                g->PintarCelda(x, y);
}
} // namespace

void TFrmMainABS::ActBloquearExecute()
{
    // The plan is made from the selection before anything else, so an empty result asks for no
    // permission and adds no undo step. It also decides the direction, lock or unlock, for all the
    // selected cells together.
    const DietStructure::Cambio c = DietStructure::PlanBloquear(VM_Q11->Dieta);
    if (c == DietStructure::Cambio::Nada)
        return;
    ModoReadOnly_Verifica();
    const bool bloquear = c == DietStructure::Cambio::Activar;
    DownUndo(Tra(bloquear ? QStringLiteral("Bloquear Celdas") : QStringLiteral("Desbloquear Celdas")));
    DietStructure::AplicarBloquear(VM_Q11->Dieta, bloquear);
    // Locking leaves recipes and amounts alone, so painting the selected cells is enough and the
    // totals are not worked out again.
    repintaSeleccionadas(m_gridFrame, VM_Q11->Dieta);
    ActivarBotones(false, false);
}

void TFrmMainABS::ActResaltarExecute()
{
    // Follows the same steps as ActBloquearExecute, with the highlight in place of the lock.
    const DietStructure::Cambio c = DietStructure::PlanResaltar(VM_Q11->Dieta);
    if (c == DietStructure::Cambio::Nada)
        return;
    ModoReadOnly_Verifica();
    const bool resaltar = c == DietStructure::Cambio::Activar;
    DownUndo(Tra(resaltar ? QStringLiteral("Resaltar Celdas") : QStringLiteral("DesResaltar Celdas")));
    DietStructure::AplicarResaltar(VM_Q11->Dieta, resaltar);
    repintaSeleccionadas(m_gridFrame, VM_Q11->Dieta);
    ActivarBotones(false, false);
}

void TFrmMainABS::EditDeleteExecute()
{
    // Deletes in stages: the plan picks either the recipes or the groups of the selected cells,
    // and the undo step is named after the choice. AplicarBorrar must receive the same mode, or
    // the step would carry the wrong name.
    const DietStructure::Borrado modo = DietStructure::PlanBorrar(VM_Q11->Dieta);
    if (modo == DietStructure::Borrado::Nada)
        return;
    ModoReadOnly_Verifica();
    DownUndo(Tra(modo == DietStructure::Borrado::Recetas ? QStringLiteral("Borrar Recetas de Celdas")
                                                         : QStringLiteral("Borrar Grupos de Celdas")));
    DietStructure::AplicarBorrar(VM_Q11->Dieta, modo);
    // The caches are dropped before the recalculation because they were filled while the deleted
    // contents were still there.
    caches->CerrarExclusionesYBorrarCaches();
    repintaSeleccionadas(m_gridFrame, VM_Q11->Dieta);
    if (RepintaTodasLasCeldas)
        RepintaTodasLasCeldas();
    CalculaYRepinta(0, true, true, true, true);
    ActivarBotones(false, false);
}

void TFrmMainABS::SeleccionarDia(int dia)
{
    TFrameGridDietaABS* g = m_gridFrame;
    TDieta_Q11& d = VM_Q11->Dieta;
    if (!g || d.GetNumDias() == 0 || d.GetNumPlatos() == 0)
        return;
    // Any index is accepted, so -1 from a grid without an active day selects the first day.
    dia = std::clamp(dia, 0, d.GetNumDias() - 1);
    g->VaciarSeleccion(true);
    const int ultima = d.GetNumPlatos() - 1;
    for (int c = 0; c <= ultima; ++c) {
        d.Platos[size_t(dia)][size_t(c)].Selected = true;
        g->PintarCelda(dia, c);
    }
    // The active cell follows the screen, so its coordinates are swapped in vertical mode, while
    // the corners are always day and then meal. For day 2 with 5 meals, Activa is (2, 4), or (4,
    // 2) when vertical; the corners are (2, 0) and (2, 4) in both.
    g->Activa = g->ModoVertical() ? QPoint(ultima, dia) : QPoint(dia, ultima);
    g->SelStart = QPoint(dia, 0);
    g->SelEnd = QPoint(dia, ultima);
    ActivarBotones(false, false);
}

void TFrmMainABS::SeleccionarComida(int comida)
{
    TFrameGridDietaABS* g = m_gridFrame;
    TDieta_Q11& d = VM_Q11->Dieta;
    if (!g || d.GetNumDias() == 0 || d.GetNumPlatos() == 0)
        return;
    // An index out of range goes to the nearest row, as in SeleccionarDia.
    comida = std::clamp(comida, 0, d.GetNumPlatos() - 1);
    g->VaciarSeleccion(true);
    const int ultimo = d.GetNumDias() - 1;
    for (int x = 0; x <= ultimo; ++x) {
        d.Platos[size_t(x)][size_t(comida)].Selected = true;
        g->PintarCelda(x, comida);
    }
    g->Activa = g->ModoVertical() ? QPoint(comida, ultimo) : QPoint(ultimo, comida);
    // The corners span every day on one row: meal 1 in a diet of 7 days gives (0, 1) to (6, 1).
    g->SelStart = QPoint(0, comida);
    g->SelEnd = QPoint(ultimo, comida);
    ActivarBotones(false, false);
}

void TFrmMainABS::ActSelColumnExecute()
{
    SeleccionarDia(DiaActivo());
}

void TFrmMainABS::ActSelRowExecute()
{
    SeleccionarComida(ComidaActiva());
}

void TFrmMainABS::ActSelAllExecute()
{
    TDieta_Q11& d = VM_Q11->Dieta;
    for (int x = 0; x < d.GetNumDias(); ++x)
        for (int y = 0; y < d.GetNumPlatos(); ++y) {
            d.Platos[size_t(x)][size_t(y)].Selected = true;
            if (m_gridFrame)
                m_gridFrame->PintarCelda(x, y);
        }
    ActivarBotones(false, false);
}

// Edits the note of the active cell, or the list of alternative recipes when the flag is true.
// Both are kept in the same Nota text, and nothing is written unless the editor is accepted.
void TFrmMainABS::ActEditarNotaExecute(bool alternativas)
{
    TDieta_Q11& d = VM_Q11->Dieta;
    const int dia = DiaActivo();
    if (dia < 0 || dia >= d.GetNumDias() || d.GetNumPlatos() == 0)
        return;
    int comida = ComidaActiva();
    // A free day keeps its note in its first row.
    const bool libre = d.Platos[size_t(dia)][0].DiaLibre;
    if (libre)
        comida = 0;
    // On a normal day without an active meal there is no cell to hold the note, so the user gets a
    // beep.
    if (comida < 0 || comida >= d.GetNumPlatos()) {
        CallBeep();
        return;
    }
    // This reference is good only while the diet keeps its shape, so it serves to fill the editor
    // and is not used after it closes.
    tPlato& p = d.Platos[size_t(dia)][size_t(comida)];
    QString nueva;
    bool ok = false;
    if (editarNota) {
        ok = editarNota(p.Nota, alternativas, libre, nueva);
    } else {
        // One dialog serves every diet window and is created on first use. The guarded pointer
        // turns null if it is destroyed, and the next call makes a new one.
        static QPointer<TDlgEditNota> dlg;
        if (!dlg)
            dlg = new TDlgEditNota;
        if (alternativas) {
            LeerAjustes();
            // While the diet is not open there are no exclusion tables, and the test below then
            // reports every recipe as not excluded.
            const Exclusion::ExclusionTables* tablas =
                VM_Q11->estaAbierta() ? &caches->exclusiones(settings) : nullptr;
            dlg->SetFuente(m_gridFrame ? &m_gridFrame->Banco() : nullptr, p.Receta, p.Grupo,
                           [tablas](int receta) { return tablas && tablas->recetaExcluida(receta); });
        }
        // A free day has no use for the footnote option, so it is hidden. It is set on each call
        // because the dialog is shared and keeps its last state.
        dlg->CbxNotaAlPie->setVisible(!libre);
        ok = dlg->Editar(p.Nota, alternativas, nueva);
    }
    if (!ok)
        return;
    // The same cell after the modal run: the diet may not have changed shape.
    if (dia >= d.GetNumDias() || comida >= d.GetNumPlatos())
        return;
    DownUndo(Tra(QStringLiteral("Nota")));
    // Indexed again from day and meal rather than through p, since the row may have moved in
    // memory while the dialog was open.
    d.Platos[size_t(dia)][size_t(comida)].Nota = nueva;
    doc.saveEnabled = true;
    if (m_gridFrame)
        m_gridFrame->PintarCelda(dia, comida);
    ActivarBotones(false, false);
}

// ------------------------------------------------------------ view and print

void TFrmMainABS::AplicarOpcionesDeRejilla()
{
    if (!m_gridFrame || !m_context)
        return;
    const settings::TVelmora& v = m_context->settings().Live().Velmora;
    // Starts from the grid's present options, so those that have no setting here keep their value.
    DietGridOptions o = m_gridFrame->Opciones();
    o.ModoAbreviado = v.BtnChkModoAbreviado;
    o.SoloNutrientes = v.BtnChkSoloNutrientes;
    o.ColoresVivos = v.BtnChkColoresVivos;
    o.MostrarRepeticiones = v.BtnChkMostrarRepeticiones;
    m_gridFrame->SetOpciones(o);
}

// With a context the stored setting is flipped, saved and passed to the grid; without one only the
// grid's own option changes and is not kept.
void TFrmMainABS::ActSoloNutrientesExecute()
{
    if (m_context) {
        settings::TVelmora& v = m_context->settings().Live().Velmora;
        v.BtnChkSoloNutrientes = !v.BtnChkSoloNutrientes;
        // The two views exclude each other, so turning this one on switches the abbreviated one
        // off. Turning it off again does not bring the abbreviated view back.
        if (v.BtnChkSoloNutrientes)
            v.BtnChkModoAbreviado = false;
        m_context->settings().Grabar();
        AplicarOpcionesDeRejilla();
    } else if (m_gridFrame) {
        DietGridOptions o = m_gridFrame->Opciones();
        o.SoloNutrientes = !o.SoloNutrientes;
        if (o.SoloNutrientes)
            o.ModoAbreviado = false;
        m_gridFrame->SetOpciones(o);
    }
    caches->CerrarExclusionesYBorrarCaches();
    if (Celdas_Reiniciar)
        Celdas_Reiniciar();
    if (m_gridFrame)
        m_gridFrame->RepintarTodo();
}

bool TFrmMainABS::MarcaRecetasRepetidas() const
{
    // The stored setting wins when there is a context, matching where AlternarRecetasRepetidas
    // writes it. With neither context nor grid the answer is false.
    if (m_context)
        return m_context->settings().Live().Velmora.BtnChkMostrarRepeticiones;
    return m_gridFrame && m_gridFrame->Opciones().MostrarRepeticiones;
}

void TFrmMainABS::AlternarRecetasRepetidas()
{
    if (m_context) {
        settings::TVelmora& v = m_context->settings().Live().Velmora;
        v.BtnChkMostrarRepeticiones = !v.BtnChkMostrarRepeticiones;
        m_context->settings().Grabar();
        AplicarOpcionesDeRejilla();
    } else if (m_gridFrame) {
        DietGridOptions o = m_gridFrame->Opciones();
        o.MostrarRepeticiones = !o.MostrarRepeticiones;
        m_gridFrame->SetOpciones(o);
    }
    // The repetition marks are worked out again before the cells are reset and painted, so that
    // the grid shows the new choice at once.
    recalculo->marcas.RecetaRepetida(VM_Q11->Dieta, -1, false);
    if (Celdas_Reiniciar)
        Celdas_Reiniciar();
    if (m_gridFrame)
        m_gridFrame->RepintarTodo();
}

void TFrmMainABS::RenombrarComidaActual()
{
    TDieta_Q11& d = VM_Q11->Dieta;
    const int comida = ComidaActiva();
    // The row must exist both in the grid's meals and in the list that links rows to slots,
    // because the next step reads that list.
    if (comida < 0 || comida >= d.GetNumPlatos() || size_t(comida) >= d.Comidas.size())
        return;
    ModoReadOnly_Verifica();
    ReleaseAutomata();
    // The name belongs to the meal slot and not to the row. If row 2 holds slot 4, it is the text
    // of slot 4 that changes.
    const int slot = int(d.Comidas[size_t(comida)]);
    const auto tra = [this](const QString& s) { return Tra(s); };
    QString nombre = MealSlots::GetNombreComida(d.ComidasTextos, slot, tra);
    const QString titulo = Tra(QStringLiteral("Modificar Nombre Comida..."));
    const bool ok = pedirNombre ? pedirNombre(titulo, nombre)
                                : DlgEdit()->Texto(titulo, Tra(QStringLiteral("Nombre")), nombre);
    if (!ok)
        return;
    const QString textos = MealSlots::renameSlot(d.ComidasTextos, slot, nombre, tra);
    // Accepting the same name gives the same texts, and then there is no undo step and nothing to
    // save.
    if (textos == d.ComidasTextos)
        return;
    DownUndo(Tra(QStringLiteral("Modificar Nombre Comida")));
    d.ComidasTextos = textos;
    doc.saveEnabled = true;
    if (m_gridFrame)
        m_gridFrame->RepintarTodo();
    CalculaYRepinta(0, true, true, true, true);
    ActivarBotones(false, false);
}

// ------------------------------------------------------------ clipboard

void TFrmMainABS::EditCopyExecute(bool bySender)
{
    // Only a full rectangle can be described by the two corners that Extraer receives, so any
    // other selection copies nothing.
    if (!m_gridFrame || !m_gridFrame->SeleccionRectangular())
        return;
    const DietClipboard::Bloque b =
        DietClipboard::Extraer(VM_Q11->Dieta, m_gridFrame->SelStart, m_gridFrame->SelEnd);
    // The block travels as marked text, and the mark is how EsDeLaMarca later tells it from other
    // clipboard contents.
    if (QClipboard* cb = QGuiApplication::clipboard())
        cb->setText(DietClipboard::Codificar(MarcaParaCopyPaste, b));
    if (bySender)
        ActivarBotones(true, false);
}

void TFrmMainABS::EditCutExecute()
{
    if (!m_gridFrame || !m_gridFrame->SeleccionRectangular())
        return;
    ModoReadOnly_Verifica();
    // The order is essential: the undo step first, then the copy, and the cut last. Copying after
    // the cut would put emptied cells on the clipboard.
    DownUndo(Tra(QStringLiteral("Cortar")));
    EditCopyExecute(true);
    DietClipboard::Cortar(VM_Q11->Dieta, m_gridFrame->SelStart, m_gridFrame->SelEnd);
    doc.saveEnabled = true;
    caches->CerrarExclusionesYBorrarCaches();
    // Both corners are included, so (1, 0) to (2, 3) paints 2 days by 4 meals, 8 cells.
    for (int x = m_gridFrame->SelStart.x(); x <= m_gridFrame->SelEnd.x(); ++x)
        for (int y = m_gridFrame->SelStart.y(); y <= m_gridFrame->SelEnd.y(); ++y)
            m_gridFrame->PintarCelda(x, y);
    if (RepintaTodasLasCeldas)
        RepintaTodasLasCeldas();
    CalculaYRepinta(0, true, true, true, true);
    ActivarBotones(true, false);
}

void TFrmMainABS::EditPasteExecute(bool bySender)
{
    // Clears the notes-only flag on every exit, early returns and exceptions included; otherwise
    // the next ordinary paste would write notes only.
    struct Fin
    {
        bool& f;
        ~Fin() { f = false; }
    } fin{PegarSoloNota};
    const QString texto = textoPortapapeles();
    // The action may be run with foreign text on the clipboard or without a grid; both end
    // quietly, before the read-only check.
    if (!DietClipboard::EsDeLaMarca(texto, MarcaParaCopyPaste) || !m_gridFrame)
        return;
    ModoReadOnly_Verifica();
    // The whole block is read before anything changes: a bad text changes
    // nothing and leaves no undo step.
    QString error;
    const std::optional<DietClipboard::Bloque> bloque = DietClipboard::Decodificar(texto, MarcaParaCopyPaste, &error);
    if (!bloque) {
        CallMessageDlgChoice(Tra(QStringLiteral("Pegar")), error, Tra(QStringLiteral("Aceptar")), 1, true);
        return;
    }
    // Nothing selected: nothing to paste onto, and no step.
    if (!DietStructure::HaySeleccion(VM_Q11->Dieta))
        return;
    m_gridFrame->SeleccionRectangular();
    if (bySender)
        DownUndo(Tra(QStringLiteral("Pegar")));
    // Returns the cells it wrote. When there are none the diet is not marked as changed and the
    // caches stay valid.
    const std::vector<QPoint> escritas = DietClipboard::Pegar(VM_Q11->Dieta, *bloque, m_gridFrame->SelStart,
                                                              m_gridFrame->SelEnd, PegarSoloNota);
    if (!escritas.empty()) {
        doc.saveEnabled = true;
        caches->CerrarExclusionesYBorrarCaches();
    }
    // A day that changed its free-day mark is repainted whole.
    for (int x = m_gridFrame->SelStart.x(); x <= m_gridFrame->SelEnd.x(); ++x)
        for (int y = 0; y < VM_Q11->Dieta.GetNumPlatos(); ++y)
            m_gridFrame->PintarCelda(x, y);
    // A caller that passes false gets no undo step and no recalculation, and is left to do both
    // once at its end.
    if (bySender) {
        if (RepintaTodasLasCeldas)
            RepintaTodasLasCeldas();
        CalculaYRepinta(0, true, true, true, true);
    }
    ActivarBotones(false, false);
}

// ------------------------------------------------------------ cells menu

namespace {
struct EntradaCeldas
{
    const char* texto;
    const char* accion; // null: separator or special
    // Shown beside the entry as text; it does not make the key work.
    const char* tecla;
    const char* icono;
};
// The position in this table is the number the menu returns, separators included: "Pegar" is 4,
// "Pegar solo Notas" 5 and "Bloquear" 8. EjecutarMenuCeldas tests for 5, so adding or moving an
// entry above that one means changing the test too.
const EntradaCeldas entradasCeldas[] = {
    {"Deshacer último cambio", "EditUndo", "Ctrl+Z", "Undo"},
    {"Cortar", "EditCut", "Ctrl+X", "Cortar"},
    {"Copiar", "EditCopy", "Ctrl+C", "Copiar"},
    {"Pegar", "EditPaste", "Ctrl+V", "Pegar"},
    {"Pegar solo Notas", "EditPaste", "", "Pegar"},
    {"Borrar", "EditDelete", "", "Celda+Fade+_quitar"},
    {"-", nullptr, "", ""},
    {"Bloquear", "ActBloquear", "Ctrl+B", "Dieta_Candado"},
    {"Editar Nota...", "ActEditarNota", "Ctrl+N", "Dieta_Nota"},
    {"Editar Recetas Alternativas...", "ActEditarNotaRecetaAlternativa", "Ctrl+M", "Dieta_NotaReceta"},
    {"Resaltar", "ActResaltar", "", "Dieta_Resaltar"},
    {"Día Libre", "ActDiaLibre", "", "Dieta_DiaLibre"},
    {"-", nullptr, "", ""},
    {"Ver Receta...", "ActVerReceta", "Ctrl+R", "Ojo"},
    {"Ver Grupo...", "ActVerGrupo", "Ctrl+G", "Ojo"},
    {"Excluir Receta", "ActExcluirRecetaActual", "Ctrl+E", "Receta+_Eliminar"},
};
} // namespace

void TFrmMainABS::BtnVrCeldasClick(bool bySender)
{
    PaintedImageButton* b = boton(QStringLiteral("BtnVrCeldas"));
    // With bySender false the menu opens at the mouse and neither needs the toolbar button nor
    // looks at its state.
    if (bySender && (!b || b->BtnState == PaintedButtonState::Disabled))
        return;
    ModoReadOnly_Verifica();
    ActualizarAccionesDeCeldas();
    if (!m_menuCeldas)
        m_menuCeldas = std::make_unique<TDlgMenu>();
    TDlgMenu* menu = m_menuCeldas.get();
    menu->ResetMenu();
    menu->AutoClose = true;
    const int dia = DiaActivo(), comida = ComidaActiva();
    const TDieta_Q11& d = VM_Q11->Dieta;
    const bool celdaActiva = dia >= 0 && dia < d.GetNumDias() && comida >= 0 && comida < d.GetNumPlatos();
    // The free-day mark is read from the day's first row, whichever meal is active.
    const bool libre = celdaActiva && d.Platos[size_t(dia)][0].DiaLibre;
    for (const EntradaCeldas& e : entradasCeldas) {
        const QString texto = QString::fromUtf8(e.texto);
        if (!e.accion) {
            menu->AddMenu(texto, true, QString(), QString());
            continue;
        }
        const QString name = QString::fromLatin1(e.accion);
        bool enabled = true;
        // AccionPuedeEjecutar does not know these two names and would answer true, so each has its
        // own test.
        if (name == QLatin1String("EditUndo"))
            enabled = EditUndoUpdate();
        else if (name == QLatin1String("ActExcluirRecetaActual"))
            enabled = celdaActiva && Exclusion::PuedeExcluirReceta(d, dia, comida);
        else
            enabled = AccionPuedeEjecutar(name);
        // Stricter than the action itself: the entry needs a real cell, so a free day without an
        // active row leaves it disabled here although the action is allowed.
        if (name == QLatin1String("ActEditarNota"))
            enabled = enabled && celdaActiva;
        // Alternative recipes make no sense on a free day, which has no recipe of its own to
        // replace.
        if (name == QLatin1String("ActEditarNotaRecetaAlternativa"))
            enabled = enabled && celdaActiva && !libre;
        const QString caption = name == QLatin1String("EditDelete")
                                    ? Tra(texto) + u' ' + Tra(QStringLiteral("Celda"))
                                    : Tra(texto);
        menu->AddMenu(caption, enabled, QString::fromLatin1(e.icono), QString::fromLatin1(e.tecla));
    }
    if (bySender && b)
        menu->ColocaSegunControl(b, TAlign::alBottom);
    else
        menu->ColocaSegunRaton();
    // The menu answers after this method has returned, so window and button are both held by
    // guarded pointers and tested before use.
    QPointer<TFrmMainABS> self(this);
    menu->PopupListas([self, b = QPointer<PaintedImageButton>(b), bySender](int n) {
        if (bySender && b) {
            b->BtnState = PaintedButtonState::Released;
            b->RepaintButton();
        }
        if (self && n >= 1)
            self->runCommand([&] { self->EjecutarMenuCeldas(n); });
    });
}

void TFrmMainABS::EjecutarMenuCeldas(int n)
{
    // Besides numbers out of range, this drops the separators, which have no action: entry 7 is
    // one.
    if (n < 1 || n > int(std::size(entradasCeldas)) || !entradasCeldas[n - 1].accion)
        return;
    const QString name = QString::fromLatin1(entradasCeldas[n - 1].accion);
    if (name == QLatin1String("EditUndo")) {
        EditUndoExecute();
        return;
    }
    if (name == QLatin1String("ActExcluirRecetaActual")) {
        // Takes the active cell at this moment, not the one that was active when the menu was
        // built.
        ActExcluirRecetaActual(DiaActivo(), ComidaActiva());
        return;
    }
    // Tested again because the clipboard or the selection may have changed while the menu was
    // open.
    if (!AccionPuedeEjecutar(name))
        return;
    // Entries 4 and 5 trigger the same paste action; this flag is all that tells them apart.
    if (n == 5)
        PegarSoloNota = true;
    if (QAction* a = accion(name))
        a->trigger();
    // EditPasteExecute clears the flag itself, but a disabled action ignores the trigger and never
    // gets there, so it is cleared here as well.
    PegarSoloNota = false;
}

// ------------------------------------------------------------ closing a template

bool TFrmMainABS::PreguntaGuardarPlantilla()
{
    // True means the window may close. A diet that is not a template has nothing to ask here; its
    // own question is GuardarDietaActual_SeCancela.
    if (!EsPlantilla)
        return true;
    const int c = CallMessageDlgChoice(
        Tra(QStringLiteral("418"), QStringLiteral("Editando Plantilla...")),
        Tra(QStringLiteral("419"), QStringLiteral("La Plantilla actual ha sido modificada y requiere ser almacenada en el "
                                                  "banco si se desea usarla en el futuro. ¿Que desea hacer?")),
        Tra(QStringLiteral("420"), QStringLiteral("Guardar=La Plantilla se guardara en el Banco Actual.|No guardar=No se "
                                                  "guardará, perderá la información de la Plantilla en edición.|"
                                                  "Cancelar=Se cancela la operación.")),
        1, true);
    // "No guardar" lets the window close and drops the changes. Any answer other than 1 or 2
    // counts as a cancel and keeps it open.
    if (c == 2)
        return true;
    if (c != 1)
        return false;
    // "Guardar" stores the template in the current bank; a cancelled or
    // failed save keeps the window open.
    try {
        // The hook takes the place of GuardarComoTipo when it is set, and its result decides the
        // closing: false leaves the template open.
        return guardarPlantilla ? guardarPlantilla() : GuardarComoTipo();
    } catch (const AbortError&) {
        // A cancelled save ends without a message, unlike the other exceptions below, whose text
        // is shown to the user.
        return false;
    } catch (const std::exception& e) {
        CallMessageDlgChoice(Tra(QStringLiteral("Editando Plantilla...")), QString::fromUtf8(e.what()),
                             Tra(QStringLiteral("Aceptar")), 1, true);
        return false;
    }
}
