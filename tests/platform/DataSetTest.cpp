#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dataset;

namespace {

class DataSetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.addFieldDef(QStringLiteral("Nombre"), FieldType::String, 40);
        ds.addFieldDef(QStringLiteral("Edad"), FieldType::Integer);
        ds.addFieldDef(QStringLiteral("Peso"), FieldType::Float);
        ds.addFieldDef(QStringLiteral("Activo"), FieldType::Boolean);
        ds.createDataSet();
    }

    void addRow(const QString& name, qint64 age)
    {
        ds.append();
        ds.fieldByName(u"Nombre").setAsString(name);
        ds.fieldByName(u"Edad").setAsInteger(age);
        ds.post();
    }

    QString names()
    {
        QString text;
        for (ds.first(); !ds.eof(); ds.next())
            text += ds.fieldByName(u"nombre").asString() + u';';
        return text;
    }

    DataSet ds;
};

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DataSetError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST_F(DataSetFixture, NullIsDistinctFromEmpty)
{
    ds.append();
    Field& name = ds.fieldByName(u"Nombre");
    Field& age = ds.fieldByName(u"Edad");
    EXPECT_TRUE(name.isNull());
    EXPECT_EQ(name.asString(), QString());
    name.setAsString(QString());
    EXPECT_FALSE(name.isNull());
    name.clear();
    EXPECT_TRUE(name.isNull());
    name.setAsString(QString());
    age.setAsInteger(0);
    EXPECT_FALSE(age.isNull());
    age.setAsString(QString()); // an empty text clears a non-text field
    EXPECT_TRUE(age.isNull());
    EXPECT_EQ(age.asInteger(), 0);
    ds.post();
    EXPECT_FALSE(ds.fieldByName(u"Nombre").isNull());
    EXPECT_TRUE(ds.fieldByName(u"Edad").isNull());
}

TEST_F(DataSetFixture, AppendPostCancelEditAndBrowse)
{
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    addRow(QStringLiteral("Ana"), 40);
    addRow(QStringLiteral("Eva"), 30);
    ds.append();
    ds.fieldByName(u"Nombre").setAsString(QStringLiteral("dropped"));
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(names(), QStringLiteral("Ana;Eva;"));

    ds.first();
    ds.edit();
    ds.fieldByName(u"Nombre").setAsString(QStringLiteral("Ana Ruiz"));
    ds.next(); // moving posts the pending edit
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recNo(), 2);
    ds.edit();
    ds.fieldByName(u"Nombre").setAsString(QStringLiteral("lost"));
    ds.cancel();
    EXPECT_EQ(names(), QStringLiteral("Ana Ruiz;Eva;"));

    ds.emptyDataSet();
    EXPECT_TRUE(ds.isEmpty());
    ds.edit(); // editing an empty dataset starts a new row
    EXPECT_EQ(ds.state(), DataSetState::Insert);
}

TEST_F(DataSetFixture, WritesNeedEditOrInsertState)
{
    addRow(QStringLiteral("Ana"), 40);
    EXPECT_EQ(errorOf([&] { ds.fieldByName(u"Edad").setAsInteger(1); }),
              QStringLiteral("Dataset not in edit or insert mode (field 'Edad')"));
    EXPECT_EQ(errorOf([&] { ds.fieldByName(u"Falta"); }), QStringLiteral("Field 'Falta' not found"));
    EXPECT_EQ(ds.findField(u"Falta"), nullptr);
}

TEST_F(DataSetFixture, TypedConversions)
{
    ds.append();
    Field& age = ds.fieldByName(u"Edad");
    Field& weight = ds.fieldByName(u"Peso");
    Field& active = ds.fieldByName(u"Activo");
    Field& name = ds.fieldByName(u"Nombre");

    struct RoundCase { double value; qint64 stored; };
    for (const RoundCase c : {RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-2.5, -2}, RoundCase{12.7, 13}}) {
        age.setAsFloat(c.value);
        EXPECT_EQ(age.asLargeInt(), c.stored) << c.value;
    }
    weight.setAsString(QStringLiteral("70,5"));
    EXPECT_DOUBLE_EQ(weight.asFloat(), 70.5);
    EXPECT_EQ(weight.asString(), QStringLiteral("70,5"));
    active.setAsString(QStringLiteral("t"));
    EXPECT_TRUE(active.asBoolean());
    EXPECT_EQ(active.asString(), QStringLiteral("True"));
    name.setAsInteger(12);
    EXPECT_EQ(name.asString(), QStringLiteral("12"));
    EXPECT_EQ(name.asInteger(), 12);

    EXPECT_EQ(errorOf([&] { age.setAsString(QStringLiteral("12,5")); }),
              QStringLiteral("'12,5' is not a valid integer value"));
    EXPECT_EQ(errorOf([&] { weight.setAsString(QStringLiteral("x")); }),
              QStringLiteral("'x' is not a valid floating point value"));
    EXPECT_EQ(errorOf([&] { active.setAsString(QStringLiteral("yes")); }),
              QStringLiteral("'yes' is not a valid boolean value"));
    EXPECT_EQ(errorOf([&] { age.setAsFloat(1e300); }).left(1), QStringLiteral("'"));
}

TEST_F(DataSetFixture, StructureAndLifeCycle)
{
    addRow(QStringLiteral("Ana"), 40);
    Field* kept = &ds.fieldByName(u"Edad");
    EXPECT_EQ(errorOf([&] { ds.addFieldDef(QStringLiteral("Otro"), FieldType::String); }),
              QStringLiteral("Cannot change the field definitions of an open dataset"));
    ds.close();
    EXPECT_FALSE(ds.active());
    EXPECT_TRUE(kept->isNull());
    EXPECT_EQ(errorOf([&] { ds.append(); }), QStringLiteral("Cannot perform this operation on a closed dataset"));
    EXPECT_EQ(errorOf([&] { ds.addFieldDef(QStringLiteral("edad"), FieldType::Float); }),
              QStringLiteral("Duplicate field name 'edad'"));
    ds.addFieldDef(QStringLiteral("Total"), FieldType::Float, 0, FieldKind::Calculated);
    ds.open(); // a closed dataset opens empty: closing drops the rows
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(ds.fieldCount(), 5);
    EXPECT_EQ(&ds.fieldByName(u"Edad"), kept);
    EXPECT_EQ(ds.fieldByName(u"Total").fieldKind(), FieldKind::Calculated);
}
