#include "shell/ui/UnitFrmFondo.h"

TFrmFondo::TFrmFondo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmFondo"));
    setWindowTitle(QString());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}
