#include "diet/ui/StartDateEntry.h"

#include "diet/DietFileActions.h"

#include "core/DateText.h"
#include "uikit/ui/UnitDlgFecha.h"

#include <QApplication>
#include <QLineEdit>

std::optional<TDateTime> askStartDate(TDateTime actual, TDateTime hoy)
{
    TDlgFecha* dlg = DlgFecha();
    dlg->CaptionAlternativo = dlg->Tra(QStringLiteral("Fecha Inicio Dieta")) + QStringLiteral("...");
    dlg->ColocaSegunRaton();
    dlg->Txt->setText(FormatDateTime(Regional::ShortDateFormat, actual != 0 ? actual : hoy + 1));
    dlg->Txt->selectAll();
    const int resultado = dlg->exec();
    dlg->CaptionAlternativo.clear();
    if (resultado != QDialog::Accepted)
        return std::nullopt;
    const std::optional<TDateTime> fecha = DietFileActions::readStartDate(dlg->Txt->text());
    if (!fecha) {
        QApplication::beep();
        return std::nullopt;
    }
    if (*fecha == DateOf(actual))
        return std::nullopt;
    return fecha;
}
