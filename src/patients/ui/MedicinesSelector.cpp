/*
 * Runs one edit of a patient's medicines from start to finish. The card is read as text, its
 * Medicamentos entry is split over the dialog's two lists, and on acceptance the included list
 * becomes the new entry. Cancelling, an unchanged entry and a failed write all return false, so
 * the caller cannot tell them apart.
 */
#include "patients/ui/MedicinesSelector.h"

#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "foodbank/ui/UnitDlgSelectCds.h"
#include "patients/MedicinesSelection.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"

#include <QLabel>

bool SeleccionarMedicamentos(ShellContext& context, QWidget* anchor, const QString& patientId,
                             const std::function<bool(TDlgSelectCds&)>& mostrar)
{
    const auto T = [&context](const QString& s) { return context.dictionary().Tra(s, s, true); };
    InteractionDrugsLink& link = context.moduleTable<InteractionDrugsLink>();
    if (!link.drugs) {
        CallMessageDlgChoice(T(QString::fromUtf8("Atención")),
                             T(QString::fromUtf8("El módulo de interacciones no está disponible.")), QString(), 1, false);
        return false;
    }
    RecordFacade& facade = context.facade();
    QString ficha = facade.GetReg(patientId);
    if (ficha.isEmpty())
        return false;
    const QString actual = GetRegStr(ficha, QStringLiteral("Medicamentos"));

    TDlgSelectCds* dlg = DlgSelectCds();
    dlg->ResetDlgSelectCds();
    dlg->LblSI->setText(T(QStringLiteral("Incluidos...")));
    dlg->LblNO->setText(T(QStringLiteral("No Incluidos...")));
    dlg->setWindowTitle(T(QStringLiteral("Seleccionar")) + u' ' + T(QStringLiteral("Medicamentos")));
    RepartirMedicamentos(dlg->Seleccion(), actual, link.drugs());
    if (anchor)
        dlg->ColocaSegunControl(anchor, TAlign::alRight);
    const bool ok = mostrar ? mostrar(*dlg) : dlg->exec() == QDialog::Accepted;
    if (!ok)
        return false;
    const QString nuevo = MedicamentosIncluidos(dlg->CdsI());
    // The entries are compared as text, so any difference in the string counts as a change.
    if (nuevo == actual)
        return false;
    SetRegStr(ficha, QStringLiteral("Medicamentos"), nuevo);
    // SetRegStr has changed only the local copy of the card; the patient is loaded again only once
    // the post has succeeded.
    if (!facade.PostReg(patientId, ficha))
        return false;
    facade.CargarPacienteID(patientId, true);
    return true;
}
