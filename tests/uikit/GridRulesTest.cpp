#include "support/QStringPrinter.h"
#include "uikit/GridRules.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(GridColumns, StretchTable)
{
    struct Case
    {
        QList<int> widths;
        QList<bool> visible;
        int column;
        int room;
        int expected;
    };
    const Case cases[] = {
        {{100, 50, 80}, {true, true, true}, -1, 400, 250},   // the last visible column takes the rest
        {{100, 50, 80}, {true, true, false}, -1, 400, 300},  // a hidden column does not count
        {{100, 50, 80}, {true, true, true}, 0, 400, 270},    // a chosen column
        {{100, 50, 250}, {true, true, true}, -1, 400, -1},   // already fitting: no change
        {{300, 99, 10}, {true, true, true}, -1, 400, -1},    // the others fill the room less 2
        {{10, 20}, {false, false}, -1, 400, -1},              // no visible column
    };
    for (const Case& c : cases)
        EXPECT_EQ(StretchedColumnWidth(c.widths, c.visible, c.column, c.room), c.expected);
}

TEST(GridCells, HighlightMarksAndTextCutting)
{
    CellHighlightState rows{true, false, true, true, false, false};
    EXPECT_FALSE(CellHighlighted(rows));      // row select: only while the grid is active
    rows.gridIsActive = true;
    EXPECT_TRUE(CellHighlighted(rows));
    CellHighlightState cells{false, false, true, false, false, false};
    EXPECT_FALSE(CellHighlighted(cells));
    cells.focusPermanent = true;              // ModoDbgConFocoPermamente
    EXPECT_TRUE(CellHighlighted(cells));

    EXPECT_EQ(EstadoMarkColour(0, Qt::white), QColor(127, 191, 127));
    EXPECT_EQ(EstadoMarkColour(3, Qt::white), QColor(255, 127, 127));
    EXPECT_FALSE(EstadoMarkColour(4, Qt::white).isValid());
    EXPECT_EQ(BooleanMarkColour(true, false), QColor(127, 191, 127));
    EXPECT_EQ(BooleanMarkColour(true, true), QColor(255, 127, 127)); // "Bloqueado": true is red

    const auto tenPerChar = [](const QString& s) { return int(s.size()) * 10; };
    EXPECT_EQ(CutCellText("Peso", 100, tenPerChar), "Peso");
    EXPECT_EQ(CutCellText("Observaciones", 100, tenPerChar), "Obser...");  // 8 + 3 chars fit in 88
    EXPECT_EQ(CutCellText("abcdefghij", 12, tenPerChar), "ab...");
}

TEST(GridCells, DialogFitsTheLastColumnAndMarksTheTag)
{
    TPatronDlg2 dlg;
    auto* grid = new QTableWidget(3, 3, dlg.Client);
    (new QVBoxLayout(dlg.Client))->addWidget(grid);
    dlg.show();
    for (int c = 0; c < 3; ++c)
        grid->setColumnWidth(c, 60);
    dlg.GenDbgAjustaColumnaAlAncho(grid, -1);
    EXPECT_EQ(grid->property("Tag").toInt(), 0);
    EXPECT_EQ(grid->columnWidth(2), grid->viewport()->width() - 120);
    EXPECT_FALSE(grid->showGrid());
    dlg.GenDbgAjustaColumnaAlAncho(grid, -1);
    EXPECT_EQ(grid->property("Tag").toInt(), 1); // nothing left to change
}

TEST(CheckList, BehavesAsARadioGroup)
{
    TPatronDlg2 dlg;
    auto* clb = new QListWidget(dlg.Client);
    for (const char* name : {"Uno", "Dos", "Tres"}) {
        auto* item = new QListWidgetItem(name, clb);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    dlg.ClbClickCheck(clb);
    clb->item(0)->setCheckState(Qt::Checked);
    clb->item(2)->setCheckState(Qt::Checked);
    clb->item(2)->setCheckState(Qt::Unchecked);
    int checked = 0;
    for (int i = 0; i < clb->count(); ++i)
        checked += clb->item(i)->checkState() == Qt::Checked ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(clb->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(clb->property("Tag").toInt(), 2);
}
