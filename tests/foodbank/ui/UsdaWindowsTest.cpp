// The two USDA windows on fixture files beside the editor's engine on a
// small bank: loading, filters, counts, ordering by a column, the change
// search in timer steps, the food memo, and that opening changes no bank
// value (nutrient 997 only by its command). Screenshots of both.
#include "foodbank/ui/UnitDlgDbUsa2016.h"
#include "foodbank/ui/UnitDlgDbUsa2021.h"

#include "../EditorBankFixture.h"
#include "../UsdaFixture.h"

#include "foodbank/BankEditorEngine.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>

namespace {

class UsdaWindowsTest : public ProgramFixture
{
protected:
    EditorBank banco;
    std::unique_ptr<BankEditor::Motor> motor;

    void SetUp() override
    {
        ProgramFixture::SetUp();
        motor = std::make_unique<BankEditor::Motor>(banco.root.path());
        motor->CargarBanco(banco.path);
        db::Database& db = motor->vm().database();
        db.exec("UPDATE Nut SET IdUsa = 203 WHERE Id = 1");
        db.exec("UPDATE Nut SET IdUsa = 204 WHERE Id = 2");
        db.exec("INSERT INTO Nut (Id, Nombre, Campo, Formato, IdUsa) VALUES (997, 'Otro', 'Otro', '0.0', 315)");
        db.exec("UPDATE Ing SET IdUsa = 1001 WHERE Id = 11");
        motor->SetModificado(false);
        const QString sr = QDir(root.path()).filePath("usda/sr"), fdc = QDir(root.path()).filePath("usda/fdc");
        UsdaFixture::escribeSR2016(sr);
        UsdaFixture::escribeFdc2021(fdc);
        context->appIni().WriteString("DlgDbUsa2016", "Carpeta", sr);
        context->appIni().WriteString("DlgDbUsa2021", "Carpeta", fdc);
    }
    void TearDown() override
    {
        motor.reset();
        ProgramFixture::TearDown();
    }
    QString valores() { return motor->vm().database().scalar("SELECT group_concat(Id || ':' || coalesce(IdUsa, ''), ',') FROM Nut").toString(); }
};

} // namespace

TEST_F(UsdaWindowsTest, SR2016FilterAndChangeSearchInSteps)
{
    TDlgDbUsa2016 w(*context, *motor);
    w.ingredienteActual = [] { return 11; };
    ASSERT_TRUE(w.Abrir());
    EXPECT_EQ(w.filas(), 5);
    EXPECT_EQ(w.LbCuenta->text(), QStringLiteral("1 de 5"));

    w.TxtFiltro->setText("1001");
    ASSERT_EQ(w.filas(), 4);
    EXPECT_EQ(w.fila(0).nutriente, QStringLiteral("Prótidos"));
    EXPECT_TRUE(w.fila(2).nutriente.isEmpty()); // 205: the bank lacks it

    // Garbanzos: Protidos 10 = 10, Lipidos 6 <> 7: the search stops on row 1,
    // then walks past 205 (no bank nutrient) and 301 to the end: "Final".
    QSignalSpy spy(&w, &TDlgDbUsa2016::busquedaTerminada);
    w.BuscaCambios();
    EXPECT_TRUE(w.buscando());
    ASSERT_TRUE(WaitFor([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(w.filaActual(), 1);
    SaveScreenshot(&w, QStringLiteral("DlgDbUsa2016"));
    w.BuscaCambios();
    ASSERT_TRUE(WaitFor([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), -1);
    EXPECT_TRUE(w.LbFinal->isVisible());
    EXPECT_TRUE(WaitFor([&] { return !w.LbFinal->isVisible(); }));
    // At the end it starts again from the first row.
    w.BuscaCambios();
    ASSERT_TRUE(WaitFor([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), 1);

    // Other text than a food number shows nothing; the bank is untouched.
    w.TxtFiltro->setText("queso");
    EXPECT_EQ(w.filas(), 0);
    EXPECT_EQ(w.valores().Cantidad(1001, 204), 7.0);
    EXPECT_FALSE(motor->Modificado());
}

TEST_F(UsdaWindowsTest, FoodDataCentralBrowsingAndNutrient997)
{
    const QString antes = valores();
    TDlgDbUsa2021 w(*context, *motor);
    int mostrado = 0, cambiado = 0;
    w.alMostrarIngredientesDelBanco = [&] { ++mostrado; };
    w.alCambiarBanco = [&] { ++cambiado; };
    ASSERT_TRUE(w.Abrir());
    w.show();

    // Opening changed no bank value; 997's mismatch is shown.
    EXPECT_EQ(valores(), antes);
    EXPECT_FALSE(motor->Modificado());
    EXPECT_TRUE(w.Lb997->text().contains("315"));
    EXPECT_TRUE(w.Btn997->isVisible());

    // Foods: counts, the Spanish names, the memo of the current food.
    EXPECT_EQ(w.cuenta(w.GridIng), QStringLiteral("1 de 3"));
    EXPECT_EQ(w.GridIng->model()->index(0, 2).data().toString(), QStringLiteral("Queso cheddar"));
    EXPECT_EQ(w.GridIng->model()->index(0, 3).data().toInt(), 3);
    EXPECT_EQ(w.MemoValores->toPlainText(), QStringLiteral("Protein=24,9 G, Total lipid (fat)=33,1 G, 9999=1,5, "));
    w.TxtFiltroIng->setText("milk+whole");
    EXPECT_EQ(w.cuenta(w.GridIng), QStringLiteral("1 de 1"));
    w.TxtFiltroIng->clear();

    // Ordering by a column of the grid's own list; calculated columns do not order.
    w.OrdenaPor(w.GridIng, 1);
    EXPECT_EQ(w.GridIng->model()->index(0, 1).data().toString(), QStringLiteral("Apples, raw, with skin"));
    w.OrdenaPor(w.GridIng, 3);
    EXPECT_EQ(w.GridIng->model()->index(0, 1).data().toString(), QStringLiteral("Apples, raw, with skin"));
    w.OrdenaPor(w.GridIngBDA, 1);
    EXPECT_EQ(mostrado, 1);
    EXPECT_EQ(w.GridIngBDA->model()->index(0, 1).data().toString(), QStringLiteral("Acelgas"));

    // Nutrients matched to the bank; a double click on a count shows its values.
    w.TxtFiltroNut->setText("203");
    ASSERT_EQ(w.GridNut->model()->rowCount(), 1);
    EXPECT_EQ(w.GridNut->model()->index(0, 5).data().toString(), QStringLiteral("Prótidos"));
    EXPECT_EQ(w.GridNut->model()->index(0, 7).data().toInt(), 2);
    w.MuestraValoresDeNutriente(0);
    EXPECT_EQ(w.Paginas->currentIndex(), 2);
    EXPECT_EQ(w.TxtFiltroVal->text(), QStringLiteral("1003"));
    EXPECT_EQ(w.cuenta(w.GridVal), QStringLiteral("1 de 2"));
    EXPECT_EQ(w.GridVal->model()->index(0, 4).data().toString(), QStringLiteral("Protein"));
    w.TxtFiltroVal->setText("leche");
    EXPECT_EQ(w.LbAvisoVal->text(), QStringLiteral("SOLO ENTEROS!!"));
    EXPECT_EQ(w.cuenta(w.GridVal), QStringLiteral("1 de 2")); // the previous filter stays
    w.TxtFiltroVal->setText("1003");
    w.OrdenaPor(w.GridIng, 0);
    w.Paginas->setCurrentIndex(0);
    w.TxtFiltroNut->clear();
    SaveScreenshot(&w, QStringLiteral("DlgDbUsa2021"));

    // Only the explicit command changes 997.
    w.Corrige997();
    EXPECT_EQ(motor->vm().database().scalar("SELECT IdUsa FROM Nut WHERE Id = 997").toInt(), 314);
    EXPECT_EQ(cambiado, 1);
    EXPECT_TRUE(motor->Modificado());
    EXPECT_FALSE(w.Btn997->isVisible());
}
