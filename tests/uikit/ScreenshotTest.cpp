// Renders a choice dialog and dialogs built on the dialog base offscreen and
// saves them as PNG files in the build folder ("screenshots"), so that a
// person can look at them.
#include "core/dialogs/MessageDlgChoice.h"
#include "uikit/UnitDlgEdit.h"
#include "uikit/UnitDlgFecha.h"
#include "uikit/UnitDlgSelect.h"
#include "support/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

void saveShot(QWidget* w, const QString& name)
{
    EXPECT_TRUE(SaveScreenshot(w, name)) << name.toStdString();
}

} // namespace

TEST(Screenshots, ChoiceDialog)
{
    TFrmMessageDlgChoice* dlg = MessageDlgChoiceWindow();
    dlg->Prepare(QStringLiteral("¿Desea guardar los cambios de la dieta?"),
                 QStringLiteral("La dieta \"Semana 12\" tiene cambios sin guardar. Si sale sin guardar, se perderán."),
                 QStringLiteral("Guardar=Guarda la dieta y cierra la ventana|No guardar=Cierra sin guardar los "
                                "cambios|Guardar una copia con otro nombre y seguir=Pide el nombre de la copia; un botón de "
                                "más de 30 letras se corta con tres puntos|Cancelar=Vuelve a la dieta"),
                 1, false);
    saveShot(dlg, QStringLiteral("MessageDlgChoice.png"));
    dlg->hide();
}

TEST(Screenshots, DialogBaseDialogs)
{
    TDlgEdit* edit = DlgEdit();
    edit->Preparar(QStringLiteral("Guardar estilo"), QStringLiteral("Escriba el nombre del estilo:"),
                   QStringLiteral("Estilo de verano"));
    saveShot(edit, QStringLiteral("DlgEdit.png"));
    edit->hide();

    TDlgSelect* select = DlgSelect();
    select->ResetDlgSelect();
    select->LbxSi->addItems({QStringLiteral("Peso"), QStringLiteral("Altura"),
                             QStringLiteral("Índice de masa corporal calculado con el peso de la última visita")});
    select->LbxNO->addItems({QStringLiteral("Grasa"), QStringLiteral("Agua"), QStringLiteral("Masa muscular")});
    select->LbxSi->setCurrentRow(0);
    saveShot(select, QStringLiteral("DlgSelect.png"));
    select->hide();

    TDlgFecha* fecha = DlgFecha();
    fecha->Txt->setText(QStringLiteral("15/03/2025"));
    saveShot(fecha, QStringLiteral("DlgFecha.png"));
    fecha->hide();
}
