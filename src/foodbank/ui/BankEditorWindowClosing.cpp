// The bank editor window's save step and its closing: "Guardar", "Cerrar",
// Escape and the window's close box.
#include "foodbank/ui/UnitDlgPersonalizarABS.h"
#include "foodbank/ui/BankEditorWindowParts.h"

#include "core/ProcessHooks.h"

#include <QCloseEvent>
#include <QFile>

using namespace BankEditor;

// ------------------------------------------------------ save and closing

BankEditor::ResultadoGuardado TDlgPersonalizarABS::GuardaElBancoTRV(bool sinPreguntar)
{
    SeamsGuardado seams;
    // Only the title is translated here; text and buttons are shown as they arrive.
    seams.elegir = [this](const QString& title, const QString& text, const QString& buttons) {
        return CallMessageDlgChoice(Tra(title), text, buttons, 1, true);
    };
    seams.pedirNombre = [this](const QString& propuesto) -> std::optional<QString> {
        QString nombre = propuesto;
        if (!pide(Tra(QStringLiteral("Guardar Banco...")), Tra(QStringLiteral("Indique el nombre del nuevo fichero...")),
                  nombre))
            return std::nullopt;
        return nombre;
    };
    const ResultadoGuardado r = BankEditor::GuardaElBancoTRV(*m_motor, *m_carpeta, sinPreguntar, seams);
    SetModificado(m_motor->Modificado());
    // Only these two results can have changed the files in the folder, so the list is read again
    // just for them.
    if (r == ResultadoGuardado::Guardado || r == ResultadoGuardado::GuardadoComoNuevo)
        RefrescaListaDeBancos();
    return r;
}

bool TDlgPersonalizarABS::cierraPreguntando()
{
    // No closing during a recalculation. The close box is simply refused then, while Escape and
    // "Cerrar" go through reject, which asks the run to stop.
    if (m_recalculo)
        return false;
    m_motor->peticion.idReceta = 0;
    m_motor->peticion.idGrupo = 0;
    bool cancelado = false;
    // The result comes back through a captured local, so `ejecuta` has to run the step before it
    // returns.
    ejecuta([&] { cancelado = GuardaElBancoTRV(false) == ResultadoGuardado::Cancelado; });
    if (cancelado)
        return false;
    m_motor->peticion.banco.clear();
#ifdef Q11_DEVELOPER_TOOLS
    // The copy opened in another program does not outlive the editor's showing.
    if (!m_copiaSinCifrar.isEmpty())
        QFile::remove(std::exchange(m_copiaSinCifrar, QString()));
#endif
    return true;
}

void TDlgPersonalizarABS::BtnOKClick()
{
    if (cierraPreguntando()) {
        // Set before the base class closes the window, so that a reject or close event arising
        // from it does not ask about saving a second time.
        m_cerrando = true;
        TPatronDlg2::BtnOKClick();
    }
}

void TDlgPersonalizarABS::BtnCancelarClick()
{
    reject();
}

void TDlgPersonalizarABS::reject()
{
    // Escape during "Recalcular..." stops the run between two steps.
    if (m_recalculo) {
        // Only the flag is set: the window stays open, and closing takes another request once the
        // run has ended.
        m_recalculo->cancelado = true;
        return;
    }
    if (m_cerrando || cierraPreguntando()) {
        m_cerrando = true;
        TPatronDlg2::reject();
    }
}

void TDlgPersonalizarABS::closeEvent(QCloseEvent* event)
{
    if (!m_cerrando && !cierraPreguntando()) {
        // An ignored event keeps the window open, with the bank still loaded.
        event->ignore();
        return;
    }
    m_cerrando = true;
    TPatronDlg2::closeEvent(event);
}
