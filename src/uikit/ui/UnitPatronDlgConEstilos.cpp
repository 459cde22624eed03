#include "uikit/ui/UnitPatronDlgConEstilos.h"

TPatronDlgConEstilos::TPatronDlgConEstilos(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("PatronDlgConEstilos"));
}
