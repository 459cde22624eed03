// The diet window's actions table (the commands with their shortcuts),
// the run of a command that a read-only guard may abort, and the
// enabling of the actions and the toolbar after every change.
#include "diet/ui/UnitFrmMainABS.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "uikit/ui/UnitDlgMenu.h"

QAction* TFrmMainABS::addAccion(const QString& name, const QString& caption, const QKeySequence& key,
                                std::function<void()> command)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
    addAction(a);
    acciones.insert(name, a);
    return a;
}

void TFrmMainABS::buildActions()
{
    addAccion(QStringLiteral("ActGuardar"), QStringLiteral("&Guardar"), QKeySequence(Qt::Key_F8),
              [this] { ActGuardarExecute(); });
    addAccion(QStringLiteral("ActGuardarComo"), QStringLiteral("Guardar &como..."), QKeySequence(Qt::CTRL | Qt::Key_O),
              [this] { ActGuardarComoExecute(); });
    addAccion(QStringLiteral("ActConfigurar"), QStringLiteral("Configurar"), QKeySequence(Qt::Key_F7),
              [this] { ActConfigurarExecute(); });
    addAccion(QStringLiteral("ActCargarBanco"), QStringLiteral("Cargar Banco de Datos..."), QKeySequence(),
              [this] { ActCargarBancoExecute(); });
    // "Utilidades Velmora" has no work of its own and no menu or key offers it.
    addAccion(QStringLiteral("ActUtilidades"), QStringLiteral("Utilidades Velmora"), QKeySequence(), [] {});
    addAccion(QStringLiteral("ActReport"), QStringLiteral("Imprimir Informe"), QKeySequence(Qt::Key_F6),
              [this] { ActReportExecute(); });
    addAccion(QStringLiteral("ActAyuda"), QStringLiteral("ActAyuda"), QKeySequence(Qt::Key_F1), [] {
        if (Hooks().showHelp)
            Hooks().showHelp(QStringLiteral("Velmora"));
    });
    addAccion(QStringLiteral("EditUndo"), QStringLiteral("&Deshacer"), QKeySequence(Qt::CTRL | Qt::Key_Z),
              [this] { EditUndoExecute(); });
    // No redo exists: the action only releases the generator.
    addAccion(QStringLiteral("ActRedo"), QStringLiteral("Rehacer"), QKeySequence(Qt::CTRL | Qt::Key_Y),
              [this] { ReleaseAutomata(); })
        ->setEnabled(false);
    addAccion(QStringLiteral("ActAutomataFlex"), QStringLiteral("Automata Flex"), QKeySequence(Qt::Key_F5),
              [this] { StartAutomata(GeneratorMode::Flex); })
        ->setCheckable(true);
    addAccion(QStringLiteral("ActAutomataDia"), QStringLiteral("Autómata Día"),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5), [this] { StartAutomata(GeneratorMode::Dia); });
    addAccion(QStringLiteral("ActAutomataSoloGramos"), QStringLiteral("Autómata Solo Gramos"),
              QKeySequence(Qt::SHIFT | Qt::Key_F5), [this] { StartAutomata(GeneratorMode::SoloGramos); });
    addAccion(QStringLiteral("ActAutomataReCalc"), QStringLiteral("Autómata Recalcular"),
              QKeySequence(Qt::CTRL | Qt::Key_F5), [this] { StartAutomata(GeneratorMode::Recalcular); });
    // The lock's check action: the lock sets it; running it alone does nothing.
    QAction* bloquear = addAccion(QStringLiteral("ActBloquearCondiciones"), Tra(QStringLiteral("Bloquear Condiciones")),
                                  QKeySequence(), [] {});
    bloquear->setCheckable(true);
    bloquear->setChecked(layout.ActBloquearCondiciones);
    addAccion(QStringLiteral("ActAvendra"), Tra(QStringLiteral("Ver Avendra...")), QKeySequence(Qt::CTRL | Qt::Key_I),
              [this] { ActAvendraExecute(); })
        ->setEnabled(!EsPlantilla);
    // The Olmeria view has no work behind it yet: the action stands with its
    // caption and shortcut, greyed so that Ctrl+F is never taken for done.
    addAccion(QStringLiteral("ActOlmeria"), Tra(QStringLiteral("Ver Olmeria...")), QKeySequence(Qt::CTRL | Qt::Key_F),
              [] {})
        ->setEnabled(false);
    buildEditActions();
}

void TFrmMainABS::runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const AbortError&) {
        // A cancelled command ends silently.
    }
}

void TFrmMainABS::ActivarBotones(bool ForzarRepintado, bool ForzarArriba)
{
    if (auto* save = accion(QStringLiteral("ActGuardar")))
        save->setEnabled(doc.saveEnabled);
    auto set = [&](const char* name, bool active) {
        PaintedImageButton* b = boton(QString::fromLatin1(name));
        if (!b)
            return;
        const DietWindow::ButtonTag t = DietWindow::ActivaBoton(b->BtnState, active, ForzarRepintado, ForzarArriba);
        b->BtnState = t.tag;
        // A disabled button shows its silver icon on the toolbar's colour
        // rather than on the silver plate of disabled buttons.
        b->OwnColourNone = t.tag == PaintedButtonState::Disabled;
        if (t.repaint)
            b->RepaintButton();
    };
    for (const char* n : {"BtnVrBanco", "BtnVrDieta", "BtnVrInforme", "BtnIcoAutomata", "BtnIcoPiramide"})
        set(n, !EsPlantilla);
    for (const char* n : {"BtnVrCeldas", "BtnVrCerrar", "BtnVrAspecto", "BtnVrBloquear"})
        set(n, true);
    set("BtnVrUndo", EditUndoUpdate());
    // The clipboard buttons follow the update handlers of their actions.
    if (accion(QStringLiteral("EditCut"))) {
        ActualizarAccionesDeCeldas();
        set("BtnVrCut", AccionPuedeEjecutar(QStringLiteral("EditCut")));
        set("BtnVrCopy", AccionPuedeEjecutar(QStringLiteral("EditCopy")));
        set("BtnVrPaste", AccionPuedeEjecutar(QStringLiteral("EditPaste")));
    }
    if (auto* u = accion(QStringLiteral("EditUndo")))
        u->setEnabled(EditUndoUpdate());
}
