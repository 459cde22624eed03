/*
 * Checks the in-memory table of recipe nutrients against a small bank file. The fixture writes
 * three recipes and loads the matrix; the tests then look up rows by recipe id and columns by
 * field name, and change the bank to see when a reload happens. Rows are counted from 0, but the
 * row number cached in a dish, RN_Rec, is counted from 1.
 */
#include "diet/NutrientMatrix.h"

#include "diet/PremiseRows.h"

#include "diet/NutrientTestBank.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V = TVM_Q11::Valores;

class NutrientMatrixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recipes are written out of id order, so the order of the rows has to come from the
        // load. One has energy 0 and another an explicit null, two cases the matrix must keep
        // apart.
        bank.recipe(1000030, V{{"kcalorias", 0.0}, {"Calcio", 12.5}});
        bank.recipe(1000010, V{{"kcalorias", 250.0}});
        bank.recipe(1000020, V{{"kcalorias", QVariant()}, {"Protidos", 7.0}});
        matrix.load(bank.vm->database());
    }

    NutrientTestBank bank;
    NutrientMatrix matrix;
};

} // namespace

TEST_F(NutrientMatrixTest, RowsInIdOrderWithNullsApartFromZero)
{
    ASSERT_EQ(matrix.recipeCount(), 3);
    EXPECT_EQ(matrix.columnCount(), BankSchema::nutrientColumns().size());
    EXPECT_EQ(matrix.recipeId(0), 1000010);
    EXPECT_EQ(matrix.recipeId(2), 1000030);

    // The column is found whatever the case of the name; an unknown name gives -1.
    const int kcal = matrix.columnOf(QStringLiteral("KCALORIAS"));
    ASSERT_GE(kcal, 0);
    EXPECT_EQ(matrix.columnOf(QStringLiteral("NoExiste")), -1);

    const int cero = matrix.rowOf(1000030), nulo = matrix.rowOf(1000020);
    EXPECT_FALSE(matrix.isNull(cero, kcal));
    EXPECT_EQ(matrix.value(cero, kcal), 0);
    EXPECT_TRUE(matrix.isNull(nulo, kcal));
    EXPECT_TRUE(std::isnan(matrix.value(nulo, kcal)));
    EXPECT_EQ(matrix.valueOrZero(nulo, kcal), 0);
    EXPECT_EQ(matrix.value(matrix.rowOf(1000010), kcal), 250);
    EXPECT_EQ(matrix.rowOf(999), -1);
}

TEST_F(NutrientMatrixTest, OnlyTheColumnsAskedAndThatExist)
{
    NutrientMatrix some;
    // The columns keep the order asked for, not that of the bank, and the unknown name is dropped
    // without an error. Calcio is therefore column 0 below.
    some.load(bank.vm->database(), {QStringLiteral("Calcio"), QStringLiteral("kcalorias"), QStringLiteral("Falsa")});
    EXPECT_EQ(some.columns(), (QStringList{QStringLiteral("Calcio"), QStringLiteral("kcalorias")}));
    EXPECT_EQ(some.value(some.rowOf(1000030), 0), 12.5);
}

TEST_F(NutrientMatrixTest, ReloadsOnlyWhenTheBankChanged)
{
    // The generation number lets users of the matrix notice a reload; it must stay the same when
    // nothing was read again.
    const auto generation = matrix.generation();
    EXPECT_FALSE(matrix.refreshIfChanged(bank.vm->database()));
    EXPECT_EQ(matrix.generation(), generation);

    bank.recipe(1000040, V{{"kcalorias", 90.0}});
    EXPECT_TRUE(matrix.refreshIfChanged(bank.vm->database()));
    EXPECT_GT(matrix.generation(), generation);
    EXPECT_EQ(matrix.recipeCount(), 4);
    EXPECT_FALSE(matrix.refreshIfChanged(bank.vm->database()));

    // A write through another connection to the same file.
    {
        // The second connection is closed at the end of this block, so its write is finished
        // before the first connection looks for changes.
        TVM_Q11 other(QStringLiteral("Otro"), bank.dir.path());
        other.OpenBDA(bank.vm->BancoActual, false);
        other.PostRow(BankSchema::TagRec, V{{"Id", 1000040}, {"kcalorias", 95.0}});
    }
    EXPECT_TRUE(matrix.refreshIfChanged(bank.vm->database()));
    EXPECT_EQ(matrix.value(matrix.rowOf(1000040), matrix.columnOf(QStringLiteral("kcalorias"))), 95);
}

TEST_F(NutrientMatrixTest, RecFindKeyUsesAndRefreshesTheCachedRow)
{
    tPlato p;
    p.Receta = 1000030;
    EXPECT_TRUE(Rec_FindKey(matrix, p));
    // Recipe 1000030 is the third by id: RN_Rec is 3 and the matrix row is 2.
    EXPECT_EQ(p.RN_Rec, 3);
    EXPECT_EQ(matrix.rowOf(p), 2);

    // A cached number is trusted just when that row holds the dish's recipe; otherwise the row is
    // searched for by id and the cache is corrected.
    p.RN_Rec = 1; // stale: row 1 holds another recipe
    EXPECT_TRUE(Rec_FindKey(matrix, p));
    EXPECT_EQ(p.RN_Rec, 3);

    p.RN_Rec = 77; // past the end
    p.Receta = 1000010;
    EXPECT_TRUE(Rec_FindKey(matrix, p));
    EXPECT_EQ(p.RN_Rec, 1);

    // When the recipe is not in the matrix the call returns false and leaves the cached number as
    // it was, so RN_Rec means nothing after a false.
    p.Receta = 5;
    p.RN_Rec = 2;
    EXPECT_FALSE(Rec_FindKey(matrix, p));
    EXPECT_EQ(p.RN_Rec, 2);
}
