// Sort orders, auto-increment values, the before-post handler and clone
// cursors of the in-memory dataset.
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetError.h"

#include <gtest/gtest.h>

using namespace dataset;

namespace {

class DataSetOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.addFieldDef(QStringLiteral("IdAutoInc"), FieldType::AutoInc);
        ds.addFieldDef(QStringLiteral("Fecha"), FieldType::DateTime);
        ds.addFieldDef(QStringLiteral("Nombre"), FieldType::String, 20);
        ds.addIndexDef(QStringLiteral("IndFechaIdAutoInc"), QStringLiteral("Fecha;IdAutoInc"),
                       QStringLiteral("Fecha;IdAutoInc"));
        ds.createDataSet();
        ds.setIndexName(QStringLiteral("IndFechaIdAutoInc"));
    }

    void add(double fecha, const QString& nombre)
    {
        ds.append();
        if (fecha != 0)
            ds.fieldByName(u"Fecha").setAsFloat(fecha);
        ds.fieldByName(u"Nombre").setAsString(nombre);
        ds.post();
    }

    QString names(DataSet& d)
    {
        QString out;
        for (d.first(); !d.eof(); d.next())
            out += d.fieldByName(u"Nombre").asString() + u' ';
        return out.trimmed();
    }

    DataSet ds;
};

TEST_F(DataSetOrderTest, DescendingCompoundOrderIsKeptOnEveryPostAndTheCursorFollowsTheRow)
{
    add(100, QStringLiteral("b"));
    add(300, QStringLiteral("c"));
    add(100, QStringLiteral("a2"));   // same date, inserted later: first of the two
    add(0, QStringLiteral("sin"));    // no date: null comes last when descending
    EXPECT_EQ(ds.fieldByName(u"Nombre").asString(), QStringLiteral("sin"));
    EXPECT_EQ(names(ds), QStringLiteral("c a2 b sin"));

    // Editing a row's key moves it and the cursor stays on it.
    ds.first();
    ds.next();
    ds.next(); // b
    ds.edit();
    ds.fieldByName(u"Fecha").setAsFloat(400);
    ds.post();
    EXPECT_EQ(ds.fieldByName(u"Nombre").asString(), QStringLiteral("b"));
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(names(ds), QStringLiteral("b c a2 sin"));
}

TEST_F(DataSetOrderTest, AutoIncrementGivesEachNewRowTheNextNumberEvenAfterEmptying)
{
    add(1, QStringLiteral("x"));
    add(2, QStringLiteral("y"));
    EXPECT_EQ(ds.fieldByName(u"IdAutoInc").asInteger(), 2);
    ds.emptyDataSet();
    add(3, QStringLiteral("z"));
    EXPECT_EQ(ds.fieldByName(u"IdAutoInc").asInteger(), 3);
}

TEST_F(DataSetOrderTest, BeforePostCanStillSetFields)
{
    ds.beforePost = [](DataSet& d) {
        if (d.fieldByName(u"Nombre").isNull())
            d.fieldByName(u"Nombre").setAsString(QStringLiteral("puesto"));
    };
    ds.append();
    ds.fieldByName(u"Fecha").setAsFloat(5);
    ds.post();
    EXPECT_EQ(ds.fieldByName(u"Nombre").asString(), QStringLiteral("puesto"));
}

TEST_F(DataSetOrderTest, CloneHasItsOwnPositionOverTheSameRows)
{
    add(100, QStringLiteral("b"));
    add(300, QStringLiteral("c"));
    add(200, QStringLiteral("a"));
    ds.first();
    ds.next();
    DataSet clone;
    clone.cloneCursor(ds);
    EXPECT_EQ(names(clone), QStringLiteral("c a b"));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.fieldByName(u"Nombre").asString(), QStringLiteral("a"));
}

TEST_F(DataSetOrderTest, FieldNameOrderAndInsertionOrder)
{
    add(100, QStringLiteral("b"));
    add(300, QStringLiteral("c"));
    add(200, QStringLiteral("a"));
    ds.setIndexFieldNames(QStringLiteral("Nombre"));
    EXPECT_EQ(names(ds), QStringLiteral("a b c"));
    ds.setIndexName({});
    EXPECT_EQ(names(ds), QStringLiteral("b c a"));
    EXPECT_THROW(ds.setIndexName(QStringLiteral("NoExiste")), DataSetError);
}

} // namespace
