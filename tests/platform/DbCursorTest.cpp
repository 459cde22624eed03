// Cursors on a real SQLite table: orders, ranges, key searches, record
// numbers, nulls in the order, editing with hooks, and several cursors on one
// table each keeping its own position.
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace db;

namespace {

class DbCursor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.open(dir.filePath(QStringLiteral("t.db")), {.create = true});
        db.createTable({QStringLiteral("RecIng"),
                        {intCol(QStringLiteral("IdReceta")), intCol(QStringLiteral("IdIngrediente")),
                         floatCol(QStringLiteral("Gramos")), textCol(QStringLiteral("Nota"), 5)},
                        {{QStringLiteral("RecIngIndex1"), QStringLiteral("IdReceta;IdIngrediente"), false, true},
                         {QStringLiteral("RecIngIndex2"), QStringLiteral("IdIngrediente;IdReceta"), false, true},
                         {QStringLiteral("IndNota"), QStringLiteral("Nota"), false, false, true}}});
        // (recipe, ingredient, grams, note)
        add(1, 10, 50, QStringLiteral("b"));
        add(1, 11, 20, QStringLiteral("A"));
        add(2, 10, 30, QStringLiteral("c"));
        add(2, 12, QVariant(), QVariant());
        add(3, 11, 0, QStringLiteral("a"));
    }
    void add(int rec, int ing, const QVariant& g, const QVariant& note)
    {
        db.exec(QStringLiteral("INSERT INTO RecIng VALUES (?, ?, ?, ?)"), {rec, ing, g, note});
    }
    static QString walk(Cursor& c, const QString& field)
    {
        QStringList out;
        for (c.first(); !c.eof(); c.next())
            out << (c.isNull(field) ? QStringLiteral("null") : c.asString(field));
        return out.join(u',');
    }
    static QString walkBack(Cursor& c, const QString& field)
    {
        QStringList out;
        for (c.last(); !c.bof(); c.prior())
            out << (c.isNull(field) ? QStringLiteral("null") : c.asString(field));
        return out.join(u',');
    }
    QTemporaryDir dir;
    Database db;
};

} // namespace

TEST_F(DbCursor, OrdersRangesAndBothDirections)
{
    Cursor byRecipe(db, QStringLiteral("RecIng"));
    byRecipe.setIndexName(QStringLiteral("RecIngIndex1"));
    EXPECT_EQ(walk(byRecipe, QStringLiteral("IdIngrediente")), QStringLiteral("10,11,10,12,11"));
    EXPECT_EQ(walkBack(byRecipe, QStringLiteral("IdIngrediente")), QStringLiteral("11,12,10,11,10"));

    Cursor byIngredient(db, QStringLiteral("RecIng"));
    byIngredient.setIndexFieldNames(QStringLiteral("IdIngrediente;IdReceta"));
    byIngredient.setRange({11}, {12});
    EXPECT_EQ(walk(byIngredient, QStringLiteral("IdReceta")), QStringLiteral("1,3,2"));
    EXPECT_EQ(byIngredient.recordCount(), 3);
    byIngredient.setRange({10, 2}, {11, 1});
    EXPECT_EQ(walk(byIngredient, QStringLiteral("IdReceta")), QStringLiteral("2,1"));
    byIngredient.cancelRange();
    EXPECT_EQ(byIngredient.recordCount(), 5);

    // Empty range: first and last leave eof and bof set.
    byRecipe.setRange({9}, {9});
    EXPECT_FALSE(byRecipe.first());
    EXPECT_TRUE(byRecipe.eof());
    EXPECT_TRUE(byRecipe.bof());
    EXPECT_TRUE(byRecipe.isEmpty());
    EXPECT_FALSE(byRecipe.next());
}

TEST_F(DbCursor, NullsComeFirstAndCaseInsensitiveIndexes)
{
    Cursor byNote(db, QStringLiteral("RecIng"));
    byNote.setIndexName(QStringLiteral("IndNota"));  // case-insensitive
    EXPECT_EQ(walk(byNote, QStringLiteral("Nota")), QStringLiteral("null,A,a,b,c"));
    EXPECT_EQ(walkBack(byNote, QStringLiteral("Nota")), QStringLiteral("c,b,a,A,null"));
    ASSERT_TRUE(byNote.findKey({QStringLiteral("B")}));
    EXPECT_EQ(byNote.asString(QStringLiteral("Nota")), QStringLiteral("b"));
    EXPECT_EQ(byNote.recNo(), 4);

    Cursor byGrams(db, QStringLiteral("RecIng"));
    byGrams.setIndexFieldNames(QStringLiteral("Gramos"));
    EXPECT_EQ(walk(byGrams, QStringLiteral("Gramos")), QStringLiteral("null,0,20,30,50"));
    EXPECT_EQ(walkBack(byGrams, QStringLiteral("Gramos")), QStringLiteral("50,30,20,0,null"));
    ASSERT_TRUE(byGrams.findKey({QVariant()}));
    EXPECT_EQ(byGrams.asInteger(QStringLiteral("IdIngrediente")), 12);
    EXPECT_EQ(byGrams.recNo(), 1);
    ASSERT_TRUE(byGrams.findKey({0}));
    EXPECT_EQ(byGrams.asInteger(QStringLiteral("IdIngrediente")), 11);
    EXPECT_EQ(byGrams.recNo(), 2);
}

TEST_F(DbCursor, KeySearchLocateAndRecordNumbers)
{
    Cursor c(db, QStringLiteral("RecIng"));
    c.setIndexName(QStringLiteral("RecIngIndex1"));
    ASSERT_TRUE(c.findKey({2, 12}));
    EXPECT_EQ(c.recNo(), 4);
    EXPECT_FALSE(c.findKey({2, 99}));
    EXPECT_EQ(c.asInteger(QStringLiteral("IdIngrediente")), 12) << "position kept";
    ASSERT_TRUE(c.findKey({2}));
    EXPECT_EQ(c.asInteger(QStringLiteral("IdIngrediente")), 10);
    ASSERT_TRUE(c.findNearest({1, 12}));
    EXPECT_EQ(c.recNo(), 3);
    EXPECT_TRUE(c.findNearest({9}));
    EXPECT_EQ(c.recNo(), 5) << "past the end goes to the last row";
    ASSERT_TRUE(c.moveToRecNo(2));
    EXPECT_EQ(c.asInteger(QStringLiteral("IdIngrediente")), 11);
    EXPECT_FALSE(c.moveToRecNo(6));

    ASSERT_TRUE(c.locate({QStringLiteral("nota")}, {QStringLiteral("a")}, {.caseInsensitive = true}));
    EXPECT_EQ(c.asInteger(QStringLiteral("IdReceta")), 1) << "first in the cursor's order";
    ASSERT_TRUE(c.locate({QStringLiteral("Nota")}, {QStringLiteral("a")}));
    EXPECT_EQ(c.asInteger(QStringLiteral("IdReceta")), 3);
    ASSERT_TRUE(c.locate({QStringLiteral("Gramos")}, {QVariant()}));
    EXPECT_EQ(c.asInteger(QStringLiteral("IdIngrediente")), 12);
    EXPECT_FALSE(c.locate({QStringLiteral("Nota")}, {QStringLiteral("zz")}));
    EXPECT_THROW(c.locate({QStringLiteral("NoSuchField")}, {1}), DbError);
    EXPECT_THROW(c.setIndexName(QStringLiteral("NoSuchIndex")), DbError);
    // Both key searches refuse an empty key and one longer than the order.
    for (const QVariantList& key : {QVariantList{}, QVariantList{1, 2, 3}}) {
        EXPECT_THROW(c.findKey(key), DbError) << key.size();
        EXPECT_THROW(c.findNearest(key), DbError) << key.size();
    }
}

TEST_F(DbCursor, CursorsKeepTheirOwnPositionAndSeeEachOthersWrites)
{
    Cursor a(db, QStringLiteral("RecIng"));
    a.setIndexName(QStringLiteral("RecIngIndex1"));
    Cursor b(db, QStringLiteral("RecIng"));
    b.setIndexName(QStringLiteral("RecIngIndex2"));
    a.first();
    a.next();  // (1, 11)
    b.last();  // (2, 12)

    // b deletes the row a stands on; a still moves on from its key.
    ASSERT_TRUE(b.findKey({11, 1}));
    b.remove();
    EXPECT_EQ(b.asInteger(QStringLiteral("IdReceta")), 3);
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.asInteger(QStringLiteral("IdReceta")), 2);

    b.append();
    b.setValue(QStringLiteral("IdReceta"), 1);
    b.setValue(QStringLiteral("IdIngrediente"), 15);
    b.post();
    EXPECT_EQ(walk(a, QStringLiteral("IdIngrediente")), QStringLiteral("10,15,10,12,11"));
    EXPECT_EQ(b.asInteger(QStringLiteral("IdIngrediente")), 15) << "the posted row is current";
    EXPECT_TRUE(b.isNull(QStringLiteral("Gramos")));
}

TEST_F(DbCursor, EditingConvertsValuesAndRunsHooksInOneTransaction)
{
    Cursor c(db, QStringLiteral("RecIng"));
    c.setIndexName(QStringLiteral("RecIngIndex1"));
    QStringList calls;
    c.beforePost = [&](Cursor& cur) {
        calls << QStringLiteral("before");
        cur.setValue(QStringLiteral("Nota"), QStringLiteral("stamped text"));
    };
    c.afterPost = [&](Cursor&) { calls << QStringLiteral("after"); };
    ASSERT_TRUE(c.findKey({2, 10}));
    c.edit();
    c.setValue(QStringLiteral("Gramos"), QStringLiteral("12.5"));
    c.setValue(QStringLiteral("IdIngrediente"), 13.0);
    EXPECT_THROW(c.setValue(QStringLiteral("IdReceta"), QStringLiteral("abc")), DbError);
    c.post();
    EXPECT_EQ(calls.join(u','), QStringLiteral("before,after"));
    EXPECT_EQ(c.asString(QStringLiteral("Nota")), QStringLiteral("stamp")) << "cut to the width of 5";
    EXPECT_DOUBLE_EQ(c.asFloat(QStringLiteral("Gramos")), 12.5);
    EXPECT_EQ(c.asInteger(QStringLiteral("IdIngrediente")), 13);

    // A failing hook undoes the row's write with its own.
    c.afterPost = [&](Cursor& cur) {
        cur.database().exec(QStringLiteral("DELETE FROM RecIng WHERE IdReceta = 1"));
        throw DbError(QStringLiteral("hook failed"));
    };
    c.edit();
    c.setValue(QStringLiteral("Gramos"), 99);
    EXPECT_THROW(c.post(), DbError);
    EXPECT_EQ(c.state(), Cursor::State::Edit);
    c.cancel();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM RecIng WHERE IdReceta = 1")).toInt(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Gramos FROM RecIng WHERE IdReceta = 2 AND IdIngrediente = 13")).toDouble(),
              12.5);

    EXPECT_THROW(c.setValue(QStringLiteral("Gramos"), 1), DbError) << "not in edit mode";
    c.append();
    c.setValue(QStringLiteral("IdReceta"), 1);
    c.setValue(QStringLiteral("IdIngrediente"), 10);
    c.afterPost = nullptr;
    EXPECT_THROW(c.post(), DbError) << "unique index";
    EXPECT_EQ(c.state(), Cursor::State::Insert);
    c.cancel();
}

TEST_F(DbCursor, DeletingWhileWalkingVisitsEveryRowOnce)
{
    Cursor c(db, QStringLiteral("RecIng"));
    c.setIndexName(QStringLiteral("RecIngIndex1"));
    QStringList deleted;
    c.beforeDelete = [&](Cursor& cur) { deleted << cur.asString(QStringLiteral("IdIngrediente")); };
    c.first();
    while (!c.eof()) {
        if (c.asInteger(QStringLiteral("IdIngrediente")) != 12)
            c.remove();
        else
            c.next();
    }
    EXPECT_EQ(deleted.join(u','), QStringLiteral("10,11,10,11"));
    EXPECT_EQ(c.recordCount(), 1);
    c.first();
    c.remove();
    EXPECT_TRUE(c.eof());
    EXPECT_FALSE(c.hasRow());
}

TEST_F(DbCursor, CursorFollowsARestructuredTable)
{
    Cursor c(db, QStringLiteral("RecIng"));
    c.setIndexName(QStringLiteral("RecIngIndex1"));
    TableDef def{QStringLiteral("RecIng"),
                 {intCol(QStringLiteral("IdReceta")), intCol(QStringLiteral("IdIngrediente")),
                  floatCol(QStringLiteral("Gramos")), textCol(QStringLiteral("Nota"), 5),
                  dateTimeCol(QStringLiteral("FechaRecUtc"))},
                 {}};
    db.upgradeTable(def);
    c.first();
    EXPECT_EQ(c.fieldCount(), 5);
    EXPECT_TRUE(c.isNull(QStringLiteral("FechaRecUtc")));
}
