// The two-list selector's rules: moves, the filter typed over both lists,
// the OK rule, the counters and the hints.
#include "foodbank/TwoListSelection.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// Moves rows between the two lists of the selector and checks what each shows afterwards. The
// fixture fills CdsI and CdsE through AppendRow, and the tests then act on one TwoListSelection
// whose filter covers both lists at once. names() reads column 1 of the rows a list currently
// shows, so rows hidden by the filter are absent from its result and a test clears the filter to
// see them again.
QStringList names(const dataset::DataSet& list)
{
    QStringList out;
    for (int i = 0; i < list.recordCount(); ++i)
        out << list.rowAt(i).at(1).toString();
    return out;
}

class TwoListSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes before the rows are added. They go in unsorted on purpose of the checks:
        // the lists are expected back in name order, whatever the order of insertion.
        s.ResetDlgSelectCds();
        TwoListSelection::AppendRow(s.CdsI, 3, QStringLiteral("Peso"), QStringLiteral("kg"));
        TwoListSelection::AppendRow(s.CdsI, 1, QStringLiteral("Altura"));
        TwoListSelection::AppendRow(s.CdsI, 0, QStringLiteral("(Todos)"));
        TwoListSelection::AppendRow(s.CdsE, 5, QStringLiteral("Índice de grasa"), QStringLiteral("%"));
        TwoListSelection::AppendRow(s.CdsE, 4, QStringLiteral("Agua"));
        TwoListSelection::AppendRow(s.CdsE, 6, QStringLiteral("Perímetro"));
    }

    TwoListSelection s;
};

TEST_F(TwoListSelectionTest, OneRowMovesWithoutItsHintAndRowsWithIdZeroStay)
{
    EXPECT_EQ(names(s.CdsI), QStringList({"(Todos)", "Altura", "Peso"}));
    // Record numbers count from 1, so 3 is "Peso". MoverElemento acts on the list's current row.
    s.CdsI.setRecNo(3);
    ASSERT_TRUE(s.MoverElemento(s.CdsI));
    EXPECT_EQ(names(s.CdsI), QStringList({"(Todos)", "Altura"}));
    // The moved row takes its place by name. "Índice" comes after "Peso": the sort order, unlike
    // the filter, does not treat the accented letter as a plain one.
    EXPECT_EQ(names(s.CdsE), QStringList({"Agua", "Perímetro", "Peso", "Índice de grasa"}));
    const dataset::DataRow moved = s.CdsE.rowAt(2);
    EXPECT_EQ(moved.at(0).toInt(), 3);
    EXPECT_FALSE(moved.at(2).isValid()); // the hint stayed behind

    s.CdsI.first();
    EXPECT_FALSE(s.MoverElemento(s.CdsI)); // Id 0
    EXPECT_EQ(names(s.CdsI), QStringList({"(Todos)", "Altura"}));
    s.CdsE.emptyDataSet();
    EXPECT_FALSE(s.MoverElemento(s.CdsE)); // no current row
}

TEST_F(TwoListSelectionTest, MovingAllWithAFilterMovesOnlyThePassingRowsIdZeroIncluded)
{
    s.AplicaFiltro(QStringLiteral("o"));
    EXPECT_EQ(names(s.CdsI), QStringList({"(Todos)", "Peso"}));
    // Moves what CdsI shows to CdsE. Unlike the move of a single row, it takes the row with Id 0
    // along, while "Altura", hidden by the filter, stays.
    s.BtnNadaClick();
    s.AplicaFiltro(QString());
    EXPECT_EQ(names(s.CdsI), QStringList({"Altura"}));
    EXPECT_EQ(names(s.CdsE), QStringList({"(Todos)", "Agua", "Perímetro", "Peso", "Índice de grasa"}));
    s.BtnTodoClick();
    EXPECT_TRUE(s.CdsE.isEmpty());
    // Five rows come back to the one that had stayed, and the cursor ends on the first.
    EXPECT_EQ(s.CdsI.recordCount(), 6);
    EXPECT_EQ(s.CdsI.recNo(), 1);
}

TEST_F(TwoListSelectionTest, FilterIgnoresAccentsAndCaseOnBothSides)
{
    s.AplicaFiltro(QStringLiteral("INDICE"));
    EXPECT_EQ(names(s.CdsE), QStringList({"Índice de grasa"}));
    EXPECT_TRUE(s.CdsI.isEmpty());
    s.AplicaFiltro(QStringLiteral("perí"));
    EXPECT_EQ(names(s.CdsE), QStringList({"Perímetro"}));
    EXPECT_EQ(TwoListSelection::CountText(s.CdsE), "1");
    // The label shows the filter in capitals but keeps its accent, although matching ignores both.
    EXPECT_EQ(s.FilterLabelText("Filtrando el texto", "Use el teclado para filtrar"), "  Filtrando el texto \"PERÍ\"");
    s.ClearFilter();
    EXPECT_EQ(s.FilterLabelText("Filtrando el texto", "Use el teclado para filtrar"), "  Use el teclado para filtrar");
}

TEST_F(TwoListSelectionTest, TypedKeysBuildTheFilterAndBeepWhenNothingIsLeft)
{
    EXPECT_EQ(s.TypeCharacter(u'P'), TwoListSelection::TypedKey::Appended);
    EXPECT_EQ(s.TypeCharacter(u'é'), TwoListSelection::TypedKey::Appended);
    EXPECT_EQ(s.Filtro, "Pé");
    EXPECT_EQ(names(s.CdsI), QStringList({"Peso"}));
    EXPECT_EQ(s.TypeCharacter(u'*'), TwoListSelection::TypedKey::Ignored);
    // The key is accepted although it leaves both lists empty. The beep depends on the lists being
    // empty before a key, so it comes one letter later, and that letter is not added.
    EXPECT_EQ(s.TypeCharacter(u'x'), TwoListSelection::TypedKey::Appended);
    // Both lists are empty now: a further letter only beeps.
    EXPECT_EQ(s.TypeCharacter(u'z'), TwoListSelection::TypedKey::Beep);
    EXPECT_EQ(s.Filtro, "Péx");
    s.RemoveLastCharacter();
    EXPECT_EQ(s.Filtro, "Pé");
    EXPECT_EQ(names(s.CdsE), QStringList({"Perímetro"}));
    // Space, dot, digits and letters are accepted, including accented ones, ñ and ç.
    for (QChar c : QStringLiteral(" .09azñÑçÇÁü"))
        EXPECT_TRUE(TwoListSelection::IsFilterCharacter(c)) << QString(c).toStdString();
    for (QChar c : QStringLiteral("-,'%ß"))
        EXPECT_FALSE(TwoListSelection::IsFilterCharacter(c)) << QString(c).toStdString();
}

TEST_F(TwoListSelectionTest, OkWithAFilterClearsItFirst)
{
    s.AplicaFiltro(QStringLiteral("a"));
    // With a filter set, the first OK only removes it and keeps the dialog open; the second one
    // closes. "Perímetro" has no "a", so three rows in CdsE show that the filter is really gone.
    EXPECT_FALSE(s.OkCloses());
    EXPECT_TRUE(s.Filtro.isEmpty());
    EXPECT_EQ(s.CdsE.recordCount(), 3);
    EXPECT_TRUE(s.OkCloses());
}

TEST_F(TwoListSelectionTest, ResetEmptiesBothListsAndClearsTheFilter)
{
    s.AplicaFiltro(QStringLiteral("a"));
    s.ResetDlgSelectCds();
    EXPECT_TRUE(s.Filtro.isEmpty());
    EXPECT_TRUE(s.CdsI.isEmpty());
    EXPECT_TRUE(s.CdsE.isEmpty());
    TwoListSelection::AppendRow(s.CdsI, 1, QStringLiteral("Zeta"));
    EXPECT_EQ(s.CdsI.recordCount(), 1); // not filtered any more
    // With a row in the list again, a letter that matches nothing is appended instead of beeping.
    EXPECT_EQ(s.TypeCharacter(u'q'), TwoListSelection::TypedKey::Appended);
}

} // namespace
