#include "core/DataSetText.h"
#include "core/DateText.h"
#include "platform/dataset/DataSet.h"

#include <gtest/gtest.h>

namespace {

class DataSetTextFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.addFieldDef(QStringLiteral("Id"), dataset::FieldType::Integer);
        ds.addFieldDef(QStringLiteral("Nombre"), dataset::FieldType::String, 40);
        ds.addFieldDef(QStringLiteral("Peso"), dataset::FieldType::Float);
        ds.addFieldDef(QStringLiteral("Fecha"), dataset::FieldType::DateTime);
        ds.addFieldDef(QStringLiteral("Total"), dataset::FieldType::Float, 0, dataset::FieldKind::Calculated);
        ds.addFieldDef(QStringLiteral("Nota"), dataset::FieldType::Memo);
        ds.createDataSet();
    }

    void addRow(int id, const QString& name, double weight, TDateTime date, const QString& note)
    {
        ds.append();
        ds.fieldByName(u"Id").setAsInteger(id);
        ds.fieldByName(u"Nombre").setAsString(name);
        if (weight != 0)
            ds.fieldByName(u"Peso").setAsFloat(weight);
        ds.fieldByName(u"Fecha").setAsDateTime(date);
        ds.fieldByName(u"Nota").setAsString(note);
    }

    dataset::DataSet ds;
};

} // namespace

TEST_F(DataSetTextFixture, RowsWithAndWithoutNames)
{
    addRow(1, QStringLiteral("Ana"), 61.5, EncodeDateTime(2024, 3, 4, 12, 0, 0, 0), QStringLiteral("a\r\nb|c"));
    ds.post();
    addRow(2, QStringLiteral("Luis"), 0, 0, QString());
    // The second row is still being inserted: the dump posts it.
    EXPECT_EQ(DataSetToText(ds, QStringLiteral("#"), false).toStdString(),
              "1|Ana|61,5|45355,5|a<13><10>b|c|#2|Luis||0||#");
    EXPECT_EQ(ds.state(), dataset::DataSetState::Browse);
    EXPECT_EQ(ds.recNo(), 1);

    ds.next();
    EXPECT_EQ(DataSetToText(ds, QStringLiteral("\n"), true).toStdString(),
              " >> 1\r\nId:1|Nombre:Ana|Peso:61,5|Fecha:45355,5|Nota:a<13><10>b|c|\n"
              " >> 2\r\nId:2|Nombre:Luis|Peso:|Fecha:0|Nota:|\n");
    EXPECT_EQ(ds.recNo(), 1);
}

TEST_F(DataSetTextFixture, InactiveOrEmptyGivesEmptyText)
{
    EXPECT_EQ(DataSetToText(ds, QStringLiteral("\n"), true), QString());
    ds.close();
    EXPECT_EQ(DataSetToText(ds, QStringLiteral("\n"), true), QString());
}

TEST_F(DataSetTextFixture, FloatFieldTextOrDefault)
{
    addRow(1, QStringLiteral("Ana"), 61.5, 0, QString());
    EXPECT_EQ(FloatFieldTextOr(ds.fieldByName(u"Peso"), QStringLiteral("N.C.")), QStringLiteral("61,5"));
    EXPECT_EQ(FloatFieldTextOr(ds.fieldByName(u"Fecha"), QStringLiteral("N.C.")), QStringLiteral("N.C."));
    ds.fieldByName(u"Peso").clear();
    EXPECT_EQ(FloatFieldTextOr(ds.fieldByName(u"Peso"), QStringLiteral("-")), QStringLiteral("-"));
}
