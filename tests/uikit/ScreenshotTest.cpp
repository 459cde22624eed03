// Renders a choice dialog and dialogs built on the dialog base offscreen and
// saves them as PNG files in the build folder ("screenshots"), so that a
// person can look at them.
#include "core/ui/MessageDlgChoice.h"
#include "platform/ini/IniFile.h"
#include "uikit/DialogIni.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgFecha.h"
#include "uikit/ui/UnitDlgSelect.h"
#include "support/Screenshot.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Screenshots, ChoiceDialog)
{
    TFrmMessageDlgChoice* dlg = MessageDlgChoiceWindow();
    dlg->Prepare(QStringLiteral("¿Desea guardar los cambios de la dieta?"),
                 QStringLiteral("La dieta \"Semana 12\" tiene cambios sin guardar. Si sale sin guardar, se perderán."),
                 QStringLiteral("Guardar=Guarda la dieta y cierra la ventana|No guardar=Cierra sin guardar los "
                                "cambios|Guardar una copia con otro nombre y seguir=Pide el nombre de la copia; un botón de "
                                "más de 30 letras se corta con tres puntos|Cancelar=Vuelve a la dieta"),
                 1, false);
    SaveScreenshot(dlg, QStringLiteral("MessageDlgChoice"));
    dlg->hide();
}

TEST(Screenshots, DialogBaseDialogs)
{
    // The dialogs keep their places in a temporary INI, not in one next to the test program.
    QTemporaryDir dir;
    ini::IniFile ini(dir.filePath(QStringLiteral("Q11.ini")));
    SetDialogIni(&ini);
    CargaIconosVectoriales(); // the painted buttons show their vector icons
    TDlgEdit* edit = DlgEdit();
    edit->Preparar(QStringLiteral("Guardar estilo"), QStringLiteral("Escriba el nombre del estilo:"),
                   QStringLiteral("Estilo de verano"));
    SaveScreenshot(edit, QStringLiteral("DlgEdit"));
    edit->hide();

    TDlgSelect* select = DlgSelect();
    select->ResetDlgSelect();
    select->LbxSi->addItems({QStringLiteral("Peso"), QStringLiteral("Altura"),
                             QStringLiteral("Índice de masa corporal calculado con el peso de la última visita")});
    select->LbxNO->addItems({QStringLiteral("Grasa"), QStringLiteral("Agua"), QStringLiteral("Masa muscular")});
    select->LbxSi->setCurrentRow(0);
    SaveScreenshot(select, QStringLiteral("DlgSelect"));
    select->hide();
    EXPECT_GT(ini.ReadInteger(QStringLiteral("DlgSelect"), QStringLiteral("Width"), 0), 0);

    TDlgFecha* fecha = DlgFecha();
    fecha->Txt->setText(QStringLiteral("15/03/2025"));
    SaveScreenshot(fecha, QStringLiteral("DlgFecha"));
    fecha->hide();
    SetDialogIni(nullptr);
}
