// The diet window's order of editing: the read-only guard, the undo
// steps, the recalculation and the cell selection, and the exclusions
// (editor, diet-adjustment dialog, excluded recipes of the menu).
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/PremisesPanelFrame.h"
#include "diet/ui/UnitFrameGridDietaABS.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/ShellContext.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>

// Called at the start of commands that edit. It returns when editing may go on and throws
// AbortError to cancel the command, so it must run before an undo step is taken or the diet is
// touched. On the way it may reconnect the bank and recalculate, so callers should read the diet
// after it and not before.
void TFrmMainABS::ModoReadOnly_Verifica()
{
    DietWindow::GuardInput in;
    in.FechaDeCierre = VM_Q11->Dieta.FechaDeCierre;
    in.ModoReadOnly = doc.ModoReadOnly;
    in.dietBankFile = VM_Q11->Dieta.DataBank.Fichero;
    in.dietBankAge = VM_Q11->Dieta.DataBank.FileAge;
    in.BancoActual = VM_Q11->BancoActual;
    // An age of -1 tells the decision that the bank file is not there.
    in.bancoActualAge = QFileInfo(VM_Q11->BancoActual).isFile() ? DietFile::FileAge(VM_Q11->BancoActual) : -1;
    switch (DietWindow::ModoReadOnly_Verifica(in)) {
    case DietWindow::GuardStep::Proceed:
        return;
    case DietWindow::GuardStep::Closed:
        CallMessageDlgChoice(Tra(QStringLiteral("Dieta Cerrada")),
                             DietWindow::ClosedDietMessage(in.FechaDeCierre, [this](const QString& s) { return Tra(s); }),
                             Tra(QStringLiteral("Aceptar")), 1, true);
        ActivarBotones(true, true);
        throw AbortError();
    case DietWindow::GuardStep::BankMissing:
        CallMessageDlgChoice(Tra(QStringLiteral("Modo solo lectura")),
                             Tra(QStringLiteral("No se encuentra el \"Banco de Recetas\" de esta dieta: ")) + in.BancoActual
                                 + Tra(QStringLiteral(". La dieta sigue en modo solo lectura.")),
                             Tra(QStringLiteral("Aceptar")), 1, true);
        throw AbortError();
    case DietWindow::GuardStep::Ask: {
        const int c = CallMessageDlgChoice(
            Tra(QStringLiteral("221"), QStringLiteral("Salir del \"Modo solo lectura\"")),
            Tra(QStringLiteral("222"),
                QStringLiteral("Al haber cargado una dieta realizada con anterioridad, las recetas de la misma podrian "
                               "diferir del \"Banco de Recetas\" disponible ahora. ¿Desea cargar el mismo y adaptar la "
                               "dieta en lo posible?")),
            Tra(QStringLiteral("223"), QStringLiteral("Sí=Se carga el \"Banco de Recetas\" y se adapta la dieta al "
                                                      "mismo.|No=No se carga el \"Banco de Recetas\", se cancela la "
                                                      "operación.")),
            1, true);
        // Any answer that does not reconnect cancels the command, and the diet stays read-only.
        if (!DietWindow::GuardAnswerReconnects(c))
            throw AbortError();
        break;
    }
    case DietWindow::GuardStep::Reconnect:
        break;
    }
    // The asked and the automatic reconnection meet here. The flag is cleared only after the load,
    // so if the load throws, the diet is still read-only.
    CargarBancoABS(VM_Q11->BancoActual);
    doc.ModoReadOnly = false;
    // The diet was adapted to the present bank and may differ from its file, so it can be saved.
    doc.saveEnabled = true;
    caches->CerrarExclusionesYBorrarCaches();
    if (Celdas_Reiniciar)
        Celdas_Reiniciar();
    CalculaYRepinta();
    ActualizaCaption();
    ActivarBotones(false, false);
}

// Replaces the exclusions of the diet as one step that can be undone.
void TFrmMainABS::AplicarExclusiones(const QString& exclusiones)
{
    DownUndo(Tra(QStringLiteral("Exclusiones")));
    VM_Q11->Dieta.Exclusiones = exclusiones;
    doc.saveEnabled = true;
    if (!PremisasBloqueadas() && Premisas)
        Premisas->CargarRepartosFijos();
    // The cached exclusions come from the old text, so they are dropped before the recalculation.
    caches->CerrarExclusionesYBorrarCaches();
    ActivarBotones(false, false);
    CalculaYRepinta();
}

// Opens the adjustment dialog and applies its answer. Templates are left out, and so is a diet for
// which the guard throws.
void TFrmMainABS::ActAvendraExecute(bool noAdquirirDeLaCelda)
{
    if (EsPlantilla)
        return;
    ModoReadOnly_Verifica();
    if (!dlgAvendra)
        return;
    // No value means the dialog was cancelled. An empty string is an answer too, and clears the
    // exclusions.
    if (const std::optional<QString> exclusiones = dlgAvendra(noAdquirirDeLaCelda))
        AplicarAvendra(*exclusiones);
}

// Applies the dialog's exclusions and also empties the cell selection. The read-only guard has
// already run in ActAvendraExecute.
void TFrmMainABS::AplicarAvendra(const QString& exclusiones)
{
    DownUndo(QStringLiteral("Avendra"));
    VM_Q11->Dieta.Exclusiones = exclusiones;
    for (auto& day : VM_Q11->Dieta.Platos)
        for (tPlato& p : day)
            p.Selected = false;
    doc.saveEnabled = true;
    caches->CerrarExclusionesYBorrarCaches();
    if (!PremisasBloqueadas() && Premisas)
        Premisas->CargarRepartosFijos();
    if (RepintaTodasLasCeldas)
        RepintaTodasLasCeldas();
    ActivarBotones(false, false);
    CalculaYRepinta();
}

void TFrmMainABS::CalculaYRepinta(int Dia, bool PintaFbt, bool PintaTotal, bool PintaDias, bool PintaFgr)
{
    LeerAjustes();
    // Settings are read again just above, so a changed fat option takes effect in this same
    // recalculation.
    recalculo->CalculaGrasaPMSxKcal = settings.BtnChkGrasasPMSxKcal;
    recalculo->CalculaYRepinta(Dia, PintaFbt, PintaTotal, PintaDias, PintaFgr);
}

// Selects a cell by sending the grid a mouse click, then scrolls toward it in small steps driven
// by a timer. Typing is blocked from the start of the movement until its last step.
void TFrmMainABS::SeleccionaCelda(int dia, int comida)
{
    TFrameGridDietaABS* g = m_gridFrame;
    if (!g || g->nDias() == 0 || g->nComidas() == 0)
        return;
    // Day and meal become column and row according to the grid's orientation.
    const DietWindow::ScreenCell c = DietWindow::CellFor(dia, comida, g->nDias(), g->nComidas(), g->ModoVertical());
    QWidget* image = g->ImaCeldas();
    const double ox = g->OffsetHorz();
    const double oy = g->OffsetVert();
    // One pixel inside the top left corner of the cell. With an offset of -100, column 3 and cells
    // 80 wide, x is -100 + 240 + 1 = 141.
    const QPoint at(int(std::lround(ox)) + c.column * g->CeldaAncho() + 1,
                    int(std::lround(oy)) + c.row * g->CeldaAlto() + 1);
    // Press and release go through the event system, so the grid handles them as it would a user's
    // click. sendEvent returns only after the event was handled, which puts the selection before
    // the scrolling.
    QMouseEvent press(QEvent::MouseButtonPress, at, image->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(image, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, image->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(image, &release);

    const double tx = DietWindow::TargetOffset(int(std::lround(ox)), c.column * g->CeldaAncho(), g->CeldaAncho(),
                                               image->width());
    const double ty = DietWindow::TargetOffset(int(std::lround(oy)), c.row * g->CeldaAlto(), g->CeldaAlto(),
                                               image->height());
    const std::vector<double> sx = DietWindow::ScrollSteps(ox, tx);
    const std::vector<double> sy = DietWindow::ScrollSteps(oy, ty);
    // Drops the steps of a movement still under way, so the newest selection decides where the
    // grid ends.
    m_pasos.clear();
    // The steps of both axes are paired by index; an axis without steps keeps its present offset.
    for (size_t i = 0; i < std::max(sx.size(), sy.size()); ++i)
        m_pasos.emplace_back(sx.empty() ? ox : sx[i], sy.empty() ? oy : sy[i]);
    // The cell needs no scrolling. A timer still running from an earlier selection finds the list
    // empty at its next tick and ends through fin.
    if (m_pasos.empty())
        return;
    // The timer is made once and serves later selections too, since each tick reads m_pasos
    // afresh. At 10 ms a step, 20 steps take about 200 ms.
    if (!m_desplaza) {
        m_desplaza = new QTimer(this);
        m_desplaza->setInterval(10);
        connect(m_desplaza, &QTimer::timeout, this, [this] {
            // The typing box is enabled and focused again at the end, also
            // when the grid went away meanwhile.
            auto fin = [this] {
                m_desplaza->stop();
                m_pasos.clear();
                if (m_gridFrame) {
                    m_gridFrame->TxtKeyHabilitado = true;
                    m_gridFrame->setFocus();
                }
            };
            if (m_pasos.empty() || !m_gridFrame) {
                fin();
                return;
            }
            const QPointF p = m_pasos.front();
            // Taken off the list before the offsets are set. After the last step fin runs in the
            // same tick, so typing is back without waiting for another.
            m_pasos.erase(m_pasos.begin());
            m_gridFrame->SetOffsets(p.x(), p.y());
            if (m_pasos.empty())
                fin();
        });
    }
    // No typing while the grid moves.
    g->TxtKeyHabilitado = false;
    m_desplaza->start();
}

// Records the diet as it is now under the name s, so it must be called before the change and after
// the read-only guard, which it does not run itself.
void TFrmMainABS::DownUndo(const QString& s)
{
    // Every command that changes the diet releases the generator first.
    ReleaseAutomata();
    undo.DownUndo(s, VM_Q11->Dieta, VM_Q11->CCA);
    doc.saveEnabled = true;
    ActivarBotones(false, false);
    recalculo->marcas.RecetaRepetida(VM_Q11->Dieta, -1, false);
}

void TFrmMainABS::EditUndoExecute()
{
    ModoReadOnly_Verifica();
    if (undo.canUndo()) {
        ReleaseAutomata();
        const UndoStack::Restored r = undo.undo(VM_Q11->Dieta, VM_Q11->CCA);
        // The steps reach past a save: the diet restored differs from the
        // file, so it is there to be saved and closing asks for it.
        if (r.done)
            doc.saveEnabled = true;
        // Another number of days or meals needs the cells built anew; otherwise repainting them is
        // enough.
        if (r.dimensionsChanged && Celdas_Reiniciar)
            Celdas_Reiniciar();
        else if (RepintaTodasLasCeldas)
            RepintaTodasLasCeldas();
        // The restored diet may be shorter. If the totals show day 7 and 5 days come back, the
        // selection falls to 0.
        if (DiaTotales > VM_Q11->Dieta.GetNumDias())
            SetDiaTotales(0);
        // The step may have brought back other exclusions, so the cached ones no longer hold.
        caches->CerrarExclusionesYBorrarCaches();
        CalculaYRepinta();
    }
    if (auto* b = boton(QStringLiteral("BtnVrUndo")))
        b->BtnState = 0;
    ActivarBotones(false, false);
}

// ------------------------------------------------------------ exclusions

void TFrmMainABS::CargarFuentesDeExclusion()
{
    // Without a context the sources already in caches stay as they are.
    if (!m_context)
        return;
    RecordFacade& facade = m_context->facade();
    const QString item = QStringLiteral("Exclusiones");
    // The permanent exclusions are kept in one fixed record and apply whoever the patient is.
    caches->exclusionesSiempre = GetRegStr(facade.GetReg(RecordKinds::IdExclusionesYCondiciones), item);
    const qint64 paciente = facade.IdPacienteActual();
    // Set to empty when no patient is open, so the exclusions of the former patient do not linger.
    caches->exclusionesPaciente = paciente > 0 ? GetRegStr(facade.GetReg(paciente), item) : QString();
}

void TFrmMainABS::ActExcluirRecetaActual(int dia, int comida)
{
    ModoReadOnly_Verifica();
    // Tested before DownUndo, so a cell that cannot be excluded leaves no undo step behind.
    if (!Exclusion::PuedeExcluirReceta(VM_Q11->Dieta, dia, comida))
        return;
    DownUndo(QStringLiteral("Excluir Receta"));
    for (auto& day : VM_Q11->Dieta.Platos)
        for (tPlato& p : day)
            p.Selected = false; // VaciarSeleccion
    Exclusion::ExcluirRecetaDeLaDieta(VM_Q11->Dieta,
                                      VM_Q11->Dieta.Platos[size_t(dia)][size_t(comida)].Receta);
    // The recipe just excluded is not in the cached exclusions yet, so they are dropped before the
    // totals are computed.
    caches->CerrarExclusionesYBorrarCaches();
    // The totals follow the emptied cells at once.
    CalculaYRepinta();
}

// Takes the recipes that the current exclusions forbid out of the menu. The undo step is taken
// before it is known whether there are any, so one is recorded even when no cell changes.
void TFrmMainABS::QuitarRecetasExcluidasDelMenu()
{
    ModoReadOnly_Verifica();
    DownUndo(QStringLiteral("Excluir Receta"));
    for (auto& day : VM_Q11->Dieta.Platos)
        for (tPlato& p : day)
            p.Selected = false;
    // The sources and the settings are both read afresh, because the expansion and the option for
    // locked cells below depend on them.
    CargarFuentesDeExclusion();
    LeerAjustes();
    const QString expansion = VM_Q11->GetExclusionesImplicitas(caches->tokens());
    Exclusion::QuitarRecetasExcluidas(VM_Q11->Dieta, expansion, settings.exclusiones.BtnChkExcluirBloqueadas);
    CalculaYRepinta();
}
