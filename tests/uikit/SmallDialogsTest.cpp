#include "support/QStringPrinter.h"
#include "platform/ini/IniFile.h"
#include "support/WidgetDriver.h"
#include "core/UnitModDic.h"
#include "uikit/DialogIni.h"
#include "uikit/ui/UnitDlgComboBox.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgFecha.h"
#include "uikit/ui/UnitDlgSelect.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The small dialogs keep their bounds in a throw-away INI file.
class SmallDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ini = std::make_unique<ini::IniFile>(dir.filePath("Q11.ini"));
        SetDialogIni(ini.get());
    }
    void TearDown() override { SetDialogIni(nullptr); }

    QTemporaryDir dir;
    std::unique_ptr<ini::IniFile> ini;
};

QStringList items(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST_F(SmallDialogs, DlgEditReturnsWhatWasTypedOrKeepsTheDefault)
{
    TDlgEdit* dlg = DlgEdit();
    QString value = "Mi estilo";
    WhenShown([dlg] {
        dlg->TxtEdit->clear();
        TypeText(dlg->TxtEdit, "Estilo nuevo");
        PressKey(dlg->TxtEdit, Qt::Key_Return);
    });
    EXPECT_TRUE(dlg->Texto("Guardar", "Nombre del estilo", value));
    EXPECT_EQ(value, "Estilo nuevo");
    EXPECT_EQ(dlg->windowTitle(), "Guardar");
    EXPECT_EQ(dlg->LblEdit->text(), "Nombre del estilo");

    WhenShown([dlg] {
        TypeText(dlg->TxtEdit, "xyz");
        PressKey(dlg->TxtEdit, Qt::Key_Escape);
    });
    EXPECT_FALSE(dlg->Texto("Guardar", "Nombre", value));
    EXPECT_EQ(value, "Estilo nuevo");
}

TEST_F(SmallDialogs, DlgEditFileNameAndPasswordFiltersLastOneShowing)
{
    TDlgEdit* dlg = DlgEdit();
    QString value;
    dlg->SoloCaracteresDeFileName = true;
    WhenShown([dlg] {
        TypeText(dlg->TxtEdit, "dieta?1");
        dlg->BtnOK->Click();
    });
    EXPECT_TRUE(dlg->Texto("Fichero", "Nombre", value));
    EXPECT_EQ(value, "dieta1");
    EXPECT_FALSE(dlg->SoloCaracteresDeFileName);

    value.clear();
    dlg->SoloCaracteresDePassword = true;
    WhenShown([dlg] {
        TypeText(dlg->TxtEdit, "ab-cñ9");
        PressKey(dlg->TxtEdit, Qt::Key_Backspace);
        dlg->BtnOK->Click();
    });
    EXPECT_TRUE(dlg->Texto("Clave", "Clave", value));
    EXPECT_EQ(value, "abcñ9");
    EXPECT_FALSE(dlg->SoloCaracteresDePassword);

    value.clear();
    WhenShown([dlg] {
        TypeText(dlg->TxtEdit, "a?-");
        dlg->BtnOK->Click();
    });
    EXPECT_TRUE(dlg->Texto("Libre", "Texto", value));
    EXPECT_EQ(value, "a?-");
}

TEST_F(SmallDialogs, DlgSelectMovesItemsBetweenSortedLists)
{
    TDlgSelect* dlg = DlgSelect();
    dlg->ResetDlgSelect();
    dlg->LbxSi->addItems({"Peso", "Altura"});
    dlg->LbxNO->addItems({"Grasa", "Agua", "Calcio"});
    dlg->show();
    EXPECT_EQ(items(dlg->LbxNO), QStringList({"Agua", "Calcio", "Grasa"}));

    // Moving the last item leaves the current row on the new last item.
    dlg->LbxNO->setCurrentRow(2);
    PressKey(dlg->LbxNO, Qt::Key_Space);
    EXPECT_EQ(items(dlg->LbxSi), QStringList({"Altura", "Grasa", "Peso"}));
    EXPECT_EQ(dlg->LbxNO->currentRow(), 1);
    dlg->LbxNO->setCurrentRow(0);
    PressKey(dlg->LbxNO, Qt::Key_Return);
    EXPECT_EQ(items(dlg->LbxNO), QStringList({"Calcio"}));
    EXPECT_TRUE(dlg->isVisible()); // Enter moved the item and did not close

    dlg->BtnTodo->Click();
    EXPECT_EQ(dlg->LbxNO->count(), 0);
    EXPECT_EQ(dlg->LbxSi->count(), 5);
    dlg->BtnNada->Click();
    EXPECT_EQ(dlg->LbxSi->count(), 0);
    dlg->BtnOK->Click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(SmallDialogs, DlgSelectShowsALongItemWholeAsTheHint)
{
    TDlgSelect* dlg = DlgSelect();
    dlg->ResetDlgSelect();
    const QString longItem = "Índice de masa corporal calculado con el peso de la última visita del paciente";
    dlg->LbxSi->addItems({"Altura", longItem});
    dlg->show();
    auto hoverOver = [dlg](int row) {
        const QPoint at = dlg->LbxSi->visualItemRect(dlg->LbxSi->item(row)).center();
        QMouseEvent move(QEvent::MouseMove, at, dlg->LbxSi->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(dlg->LbxSi->viewport(), &move);
    };
    hoverOver(1);
    EXPECT_EQ(dlg->LbxSi->toolTip(), longItem);
    hoverOver(0);
    EXPECT_TRUE(dlg->LbxSi->toolTip().isEmpty()); // a short item needs no hint
    dlg->close();
}

TEST_F(SmallDialogs, DlgSelectListsShareTheWidth)
{
    const SelectListsGeometry g = LayOutSelectLists(QSize(497, 461), 20);
    EXPECT_EQ(g.listSi.left(), 16);
    EXPECT_EQ(g.listNO.left(), 16 + g.listSi.width() + 16);
    EXPECT_EQ(g.listSi.width(), g.listNO.width());
    EXPECT_LE(g.listNO.right() + 1 + 16, 497);
    EXPECT_EQ(g.listSi.bottom() + 1 + 16, 461);
    EXPECT_EQ(g.labelNO.left(), g.listNO.left());
}

TEST_F(SmallDialogs, DlgFechaDisablesOkForAnInvalidDateAndGivesZeroForLibre)
{
    TDlgFecha* dlg = DlgFecha();
    dlg->Txt->setText("15/03/2025");
    dlg->show();
    EXPECT_EQ(dlg->windowTitle(), "Fecha Inicial...");
    EXPECT_TRUE(BtnImaEnabled(*dlg->BtnOK));
    EXPECT_EQ(dlg->Cal->selectedDate(), QDate(2025, 3, 15));

    dlg->Txt->setText("31/02/2025");
    EXPECT_FALSE(BtnImaEnabled(*dlg->BtnOK));
    PressKey(dlg->Txt, Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible()); // Enter does nothing while OK is disabled

    dlg->Txt->setText("28/02/2025");
    EXPECT_TRUE(BtnImaEnabled(*dlg->BtnOK));
    EXPECT_EQ(dlg->Cal->selectedDate(), QDate(2025, 2, 28));
    dlg->Cal->setSelectedDate(QDate(2025, 2, 10));
    dlg->CalClick();
    EXPECT_EQ(dlg->Txt->text(), "10/02/2025");
    PressKey(dlg->Txt, Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    dlg->CaptionAlternativo = "Fecha de nacimiento";
    WhenShown([dlg] { dlg->BtnLibre->Click(); });
    EXPECT_EQ(dlg->exec(), QDialog::Accepted);
    EXPECT_EQ(dlg->Txt->text(), "0");
    EXPECT_EQ(dlg->windowTitle(), "Fecha de nacimiento");
    dlg->CaptionAlternativo.clear();
}

TEST_F(SmallDialogs, DlgComboBoxListsNamesSortedAndReturnsTheText)
{
    TDlgComboBox* dlg = DlgComboBox();
    dlg->Cbx->clear();
    dlg->Cbx->addItems({"Verano", "Infantil", "Deporte"});
    dlg->Cbx->setEditText("Nuevo");
    WhenShown([dlg] {
        EXPECT_EQ(dlg->Cbx->itemText(0), "Deporte");
        EXPECT_EQ(dlg->Cbx->itemText(2), "Verano");
        dlg->BtnOK->Click();
    });
    EXPECT_EQ(dlg->exec(), QDialog::Accepted);
    EXPECT_EQ(dlg->Cbx->currentText(), "Nuevo");
    EXPECT_EQ(dlg->windowTitle(), "Guardar Estilo...");
}

TEST_F(SmallDialogs, ButtonsFollowAChangeOfLanguage)
{
    ModDic().SetEntries({"Guardar=Save", "Cancelar=Cancel", "DlgStr024=Double click or space moves an item.",
                         "Seleccione=Select", "Campos Selecionados=Chosen fields"},
                        "English");
    TDlgSelect* dlg = DlgSelect();
    dlg->show();
    EXPECT_EQ(dlg->BtnOK->Caption(), "Save");
    EXPECT_EQ(dlg->BtnCancelar->Caption(), "Cancel");
    EXPECT_EQ(dlg->LblAyuda->text(), "Double click or space moves an item.");
    EXPECT_EQ(dlg->UltimoIdiomaEnEsteForm, "English");
    EXPECT_EQ(dlg->windowTitle(), "Select");
    EXPECT_EQ(dlg->LblSi->text(), "Chosen fields");
    dlg->close();

    ResetModDic();
    dlg->show();
    EXPECT_EQ(dlg->BtnOK->Caption(), "Guardar");
    EXPECT_EQ(dlg->LblSi->text(), "Campos Selecionados");
    dlg->close();
}
