// The nutrient-value editor on a real bank file, typed into as a user does:
// values committed through the editor's write path (stamp, recipes computed
// again, bank modified at once), null values, Escape, Cancel after commits,
// the read-only recipe and the search box.
#include "../EditorBankFixture.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "foodbank/BankEditorEngine.h"
#include "foodbank/NutrientValues.h"
#include "foodbank/ui/UnitDlgNutrientesABS.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"
#include "support/WidgetDriver.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace BankEditor;

namespace {

class NutrientEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        motor.CargarBanco(bank.path);
        motor.SetModificado(false);
        Hooks().beep = [this] { ++beeps; };
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            messages << text;
            return 1;
        };
    }
    void TearDown() override { ResetHooks(); }

    int rowOf(TDlgNutrientesABS& d, const QString& name)
    {
        for (int r = 0; r < d.Grd->rowCount(); ++r)
            if (d.Grd->item(r, 0)->text() == name)
                return r;
        return -1;
    }

    EditorBank bank;
    Motor motor{bank.root.path()};
    int beeps = 0;
    QStringList messages;
};

TEST_F(NutrientEditorTest, TypedValuesGoThroughTheWritePathAndStayAfterCancel)
{
    const QVariant stampBefore = motor.Valor(Tabla::Ing, 11, "FechaRecUtc");
    const double recipeBefore = motor.Valor(Tabla::Rec, 101, "Protidos").toDouble();
    TDlgNutrientesABS d(motor);
    d.LblNombre->setText(QStringLiteral("Garbanzos"));
    d.Prepara(Tabla::Ing, 11);
    d.show();
    const int prot = rowOf(d, QStringLiteral("Prótidos"));
    ASSERT_GE(prot, 0);
    d.Grd->setCurrentCell(prot, 1);
    PressKey(d.Grd, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    ASSERT_TRUE(d.Txt->isVisible());
    PressKey(d.Txt, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
    TypeText(d.Txt, QStringLiteral("25"));
    PressKey(d.Txt, Qt::Key_Return);
    EXPECT_FALSE(d.Txt->isVisible());
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Ing, 11, "Protidos").toDouble(), 5.25);
    EXPECT_EQ(d.Grd->item(prot, 1)->text(), QStringLiteral("5,25"));
    EXPECT_TRUE(motor.Modificado()) << "modified at once";
    EXPECT_NE(motor.Valor(Tabla::Ing, 11, "FechaRecUtc"), stampBefore) << "change stamp set";
    EXPECT_NE(motor.Valor(Tabla::Rec, 101, "Protidos").toDouble(), recipeBefore) << "the recipe using it computed again";
    SaveScreenshot(&d, QStringLiteral("DlgNutrientesABS-ingrediente"));

    // Backspace, the text emptied, Enter: a null value.
    const int lip = rowOf(d, QStringLiteral("Lípidos"));
    d.Grd->setCurrentCell(lip, 1);
    PressKey(d.Grd, Qt::Key_Backspace);
    ASSERT_TRUE(d.Txt->isVisible());
    EXPECT_EQ(d.Txt->selectedText(), d.Txt->text());
    d.Txt->clear();
    PressKey(d.Txt, Qt::Key_Return);
    EXPECT_TRUE(motor.Valor(Tabla::Ing, 11, "Lipidos").isNull());
    EXPECT_EQ(d.Grd->item(lip, 1)->text(), QString());

    // A text that is no number keeps the editor open; Escape then keeps the old value.
    d.Grd->setCurrentCell(prot, 1);
    PressKey(d.Grd, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    TypeText(d.Txt, QStringLiteral("x"));
    PressKey(d.Txt, Qt::Key_Return);
    EXPECT_TRUE(d.Txt->isVisible());
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(messages.value(0).contains(QStringLiteral("NUMERO CON DECIMALES")));
    PressKey(d.Txt, Qt::Key_Escape);
    EXPECT_FALSE(d.Txt->isVisible());
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Ing, 11, "Protidos").toDouble(), 5.25);

    d.BtnCancelarClick();
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Ing, 11, "Protidos").toDouble(), 5.25) << "commits stay after Cancel";
    EXPECT_TRUE(motor.Modificado());
}

TEST_F(NutrientEditorTest, RecipeValuesAreOnlyShownAndTheSearchFindsNames)
{
    TDlgNutrientesABS d(motor);
    d.Prepara(Tabla::Rec, 101);
    d.SoloMostrar();
    d.show();
    EXPECT_TRUE(d.soloLectura());
    EXPECT_FALSE(d.BtnOK->isVisible());
    const int prot = rowOf(d, QStringLiteral("Prótidos"));
    ASSERT_GE(prot, 1);
    const QString before = d.Grd->item(prot, 1)->text();
    d.Grd->setCurrentCell(prot, 1);
    PressKey(d.Grd, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
    EXPECT_FALSE(d.Txt->isVisible()) << "digits do nothing on a computed recipe";
    EXPECT_EQ(d.Grd->item(prot, 1)->text(), before);
    EXPECT_FALSE(motor.Modificado());
    EXPECT_THROW(GuardaValorNutriente(motor, Tabla::Rec, 101, "Protidos", "9"), Q11Error);

    TypeText(d.TxtFiltro, QStringLiteral("protido"));
    EXPECT_EQ(d.Grd->currentRow(), prot) << "accents and case ignored";
    TypeText(d.TxtFiltro, QStringLiteral("zz"));
    EXPECT_EQ(d.Grd->currentRow(), prot);
    EXPECT_EQ(beeps, 2) << "each change that matches nothing beeps and leaves the row";
    SaveScreenshot(&d, QStringLiteral("DlgNutrientesABS-receta"));
}

TEST_F(NutrientEditorTest, PublicTableAidAsksForTheIngredientAndNutrientCodesOfTheSelectedRow)
{
    motor.vm().database().exec(QStringLiteral("UPDATE Ing SET IdUsa = 16056 WHERE Id = 11"));
    motor.vm().database().exec(QStringLiteral("UPDATE Nut SET IdUsa = 203 WHERE Campo = 'Protidos'"));
    motor.vm().database().exec(QStringLiteral("UPDATE Nut SET IdUsa = 204 WHERE Campo = 'Lipidos'"));
    TDlgNutrientesABS d(motor);
    QList<std::pair<int, int>> preguntas;
    d.tablaPublicaTiene = [&](int alimento, int nutriente) {
        preguntas << std::pair{alimento, nutriente};
        return true; // a pair the table holds: nothing to show
    };
    d.Prepara(Tabla::Ing, 11);
    d.show();
    preguntas.clear();
    const int prot = rowOf(d, QStringLiteral("Prótidos")), lip = rowOf(d, QStringLiteral("Lípidos"));
    ASSERT_GE(prot, 0);
    ASSERT_GE(lip, 0);
    d.Grd->setCurrentCell(lip, 1);
    d.Grd->setCurrentCell(prot, 1);
    EXPECT_EQ(preguntas, (QList<std::pair<int, int>>{{16056, 204}, {16056, 203}}));

    // A recipe has no entry of its own in the public table.
    TDlgNutrientesABS r(motor);
    r.tablaPublicaTiene = d.tablaPublicaTiene;
    r.Prepara(Tabla::Rec, 101);
    r.show();
    preguntas.clear();
    r.Grd->setCurrentCell(rowOf(r, QStringLiteral("Lípidos")), 1);
    EXPECT_TRUE(preguntas.isEmpty());
}

// Opened from a zone low on the screen: the whole framed dialog, title bar
// and borders of the window manager included, lies inside the work area; and
// its buttons are as wide as their captions ("Guardar" was painted "Gu...").
TEST_F(NutrientEditorTest, OpenedLowOnTheScreenTheFramedDialogLiesInsideAndNoTextIsCut)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char* name;
        QMargins marco;
        QPoint at;
    } cases[] = {
        {"a title bar and borders, near the bottom", QMargins(1, 20, 1, 5), area.bottomLeft() + QPoint(40, -60)},
        {"a thick frame, near the bottom right", QMargins(8, 30, 8, 8), area.bottomRight() - QPoint(60, 60)},
        {"no frame (offscreen), near the bottom", QMargins(), area.bottomLeft() + QPoint(40, -60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDlgNutrientesABS d(motor);
        d.Prepara(Tabla::Ing, 11);
        d.ColocaEn(c.at, c.marco);
        const QRect framed(d.pos(), d.size() + QSize(c.marco.left() + c.marco.right(), c.marco.top() + c.marco.bottom()));
        EXPECT_TRUE(area.contains(framed)) << framed.x() << "," << framed.y() << " " << framed.width() << "x"
                                           << framed.height();
    }

    TDlgNutrientesABS d(motor);
    d.Prepara(Tabla::Ing, 11);
    d.show();
    EXPECT_EQ(textfit::CutControls(&d), QStringList());
    TDlgNutrientesABS r(motor);
    r.Prepara(Tabla::Rec, 101);
    r.SoloMostrar();
    r.show();
    EXPECT_EQ(textfit::CutControls(&r), QStringList()) << "\"Cerrar\" of a computed recipe";
}

} // namespace
