// The diet window's leaving of a diet (the save question, "Cerrar"), its
// keys taking precedence over the main window's while it has the focus, and
// the notice of the commands whose work is not built yet.
#include "diet/ui/UnitFrmMainABS.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

bool TFrmMainABS::GuardarDietaActual_SeCancela()
{
    if (!doc.saveEnabled)
        return false;
    const int c = CallMessageDlgChoice(
        Tra(QStringLiteral("Antes de salir...")),
        Tra(QStringLiteral("207"), QStringLiteral("La dieta actual ha sido modificada y requiere ser almacenada en el "
                                                  "disco si se desea un uso futuro. ¿Que desea hacer?")),
        Tra(QStringLiteral("208"), QStringLiteral("Guardar=La dieta será grabada en el disco.|No guardar=Se perderá la "
                                                  "información de la Dieta actual|Cancelar=Se cancela la operación.")),
        1, false);
    if (c == 2)
        return false;
    if (c != 1)
        return true;
    try {
        return !ActGuardarExecute();
    } catch (const AbortError&) {
        return true;
    }
}

void TFrmMainABS::BtnVrCerrarClick()
{
    ReleaseAutomata();
    if (guardarAntesDeSalirYCerrar) {
        guardarAntesDeSalirYCerrar();
        return;
    }
    if (GuardarDietaActual_SeCancela())
        return;
    // Asked already: the closing does not ask again.
    doc.saveEnabled = false;
    close();
}

void TFrmMainABS::NoDisponible(const QString& que)
{
    CallMessageDlgChoice(Tra(QStringLiteral("Atención")),
                         que + QStringLiteral(": ") + Tra(QStringLiteral("no está disponible.")), QString(), 1, false);
}

QAction* TFrmMainABS::AccionDeTecla(const QKeyEvent* key) const
{
    if (!isVisible() || key->key() == 0 || key->key() == Qt::Key_unknown)
        return nullptr;
    const QKeySequence pressed(key->keyCombination());
    for (QAction* a : std::as_const(acciones))
        if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut().matches(pressed) == QKeySequence::ExactMatch)
            return a;
    return nullptr;
}

bool TFrmMainABS::event(QEvent* e)
{
    // A key that is one of this window's actions reaches the window as a key
    // press (keyPressEvent runs the action) instead of a shortcut that the
    // main window holds too (F1, F5): the active module window's keys win.
    if (e->type() == QEvent::ShortcutOverride && AccionDeTecla(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}
