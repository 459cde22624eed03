// What the food-bank module registers for the interaction bank: the diet
// window's copy for its alerts, read from the data root's bank file, and the
// window behind the Velmora menu's entry, whose food exclusions are chosen on
// the bank of the run's diet window.

#include "core/ProcessHooks.h"
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/DietLinks.h"
#include "diet/ui/DietWindowView.h"
#include "diet/ui/UnitDlgExclusiones3ABS.h"
#include "foodbank/InteractionBank.h"
#include "foodbank/ModuleSetup.h"
#include "foodbank/ui/UnitDlgModuloTresmo.h"
#include "shell/ModuleHooks.h"
#include "support/DemoBank.h"
#include "support/ProgramFixture.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace {

// Writes a one-drug bank file under the data root before the program's own set-up runs, so that
// the file is already there whenever the module first reads it. The derived fixture also seeds the
// demo diet bank.
class InteractionLinksTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(Tresmo::Carpeta);
        QFile f(QDir(root.path()).filePath(Tresmo::Carpeta + u'/' + Tresmo::NombreFichero));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the first line is encoded; the rest are plain, so reading has to accept both in one
        // file. The accented letters are single Latin-1 bytes, which the test expects back as
        // "Café" and "Menor absorción".
        f.write(LineaCodificada(QStringLiteral("|Tabla:CdsF|Nombre:Levotiroxina|Id:2|")) + "\r\n"
                + "|Tabla:CdsR|IdI:2002|IdA:1002|IdF:2|\r\n"
                + "|Tabla:CdsR|IdI:2002|IdA:1003|IdF:2|\r\n"
                + "|Tabla:CdsA|Implicitas:.R7.|Exclusiones:.I45.|Alimento:Soja|Id:1002|\r\n"
                + "|Tabla:CdsA|Alimento:Caf\xe9|Id:1003|\r\n"
                + "|Tabla:CdsI|Recomendacion:En ayunas|Interaccion:Menor absorci\xf3n|Id:2002|\r\n");
        f.close();
        if (conBancoDeDietas)
            DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
    }
    // Read during SetUp, so a derived fixture has to set it before calling the base version.
    bool conBancoDeDietas = false;
};

class InteractionWindowOnTheDietBankTest : public InteractionLinksTest
{
protected:
    void SetUp() override
    {
        conBancoDeDietas = true;
        InteractionLinksTest::SetUp();
    }
};

TEST_F(InteractionLinksTest, TheDietWindowReadsItsOwnCopyOfTheBankFile)
{
    auto& link = DietLinksOf(*context).bancoDeInteracciones;
    ASSERT_TRUE(link);
    const std::shared_ptr<const InteractionBankRows> rows = link();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->farmacos.value(2).Nombre, QStringLiteral("Levotiroxina"));
    ASSERT_EQ(rows->relaciones.value(2).size(), 2);
    // Relations keep the order of the file: 1002 first, then 1003.
    EXPECT_EQ(rows->relaciones.value(2)[1].IdA, 1003);
    EXPECT_EQ(rows->alimentos.value(1003).Alimento, QStringLiteral("Café"));
    EXPECT_EQ(rows->alimentos.value(1002).Exclusiones, QStringLiteral(".I45."));
    EXPECT_EQ(rows->alimentos.value(1002).Implicitas, QStringLiteral(".R7."));
    EXPECT_EQ(rows->interacciones.value(2002).Interaccion, QStringLiteral("Menor absorción"));
    // The same copy on the next call: the file is read once.
    EXPECT_EQ(link().get(), rows.get());
    // The run's bank (medicines, the maintenance window) is another instance.
    EXPECT_NE(context->moduleHooks().interactionBank, nullptr);
    EXPECT_EQ(BancoDeInteracciones(*context).CdsF.recordCount(), 1);
}

TEST_F(InteractionWindowOnTheDietBankTest, FoodExclusionsAreChosenOnTheBankOfTheRunsDietWindow)
{
    ASSERT_EQ(CurrentDietWindow(*context), nullptr) << "no diet window before it is needed";
    QStringList mensajes;
    Hooks().messageDlgChoice = [&mensajes](const QString&, const QString& text, const QString&, int, bool) {
        mensajes << text;
        return 1;
    };
    context->moduleHooks().interactionBank->open();
    TDlgModuloTresmo* window = nullptr;
    // The window is reached through the module's hook, so the test finds it by type among the
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<TDlgModuloTresmo*>(w))
            window = t;
    ASSERT_NE(window, nullptr);
    // The exclusions edited are those of the current food, so there has to be one.
    ASSERT_GT(BancoDeInteracciones(*context).CdsA.recNo(), 0) << "a food of the drug is current";
    TVM_Q11* usado = nullptr;
    // Registered before EditarExclusiones, because the modal dialog holds that call until it is
    // closed. The callback notes the dialog's bank and rejects it, which lets the call return.
    WhenShown([&] {
        auto* dlg = qobject_cast<TDlgExclusiones3ABS*>(QApplication::activeModalWidget());
        // Inside the lambda a failed ASSERT only leaves the lambda, not the test.
        ASSERT_NE(dlg, nullptr);
        usado = dlg->Vm_q11_aUsarEnDlgExclusiones;
        dlg->reject();
    });
    window->EditarExclusiones();
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(u'\n').toStdString();
    // The diet window was created for it, and its bank is the one used.
    DietWindowView* diet = CurrentDietWindow(*context);
    ASSERT_NE(diet, nullptr);
    ASSERT_NE(diet->Modulo(), nullptr);
    // The same object is required, not just another one opened on the same file.
    EXPECT_EQ(usado, diet->Modulo());
    EXPECT_EQ(window->LbBanco->text(), QFileInfo(diet->Modulo()->BancoActual).fileName());
    EXPECT_EQ(window->LbBanco->text(), DemoData::BankName);
    // hide() sends no close event, so no close query is raised at the end of the test.
    window->hide();
}

} // namespace
