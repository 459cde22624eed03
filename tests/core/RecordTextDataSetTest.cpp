#include "core/Errors.h"
#include "core/RecordDataSet.h"
#include "core/RecordText.h"
#include "platform/dataset/DataSet.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The shape of a record grid: one field of each kind the conversions carry,
// and a calculated field that they must leave out.
void defineRecordFields(dataset::DataSet& ds)
{
    ds.addFieldDef(QStringLiteral("Nombre"), dataset::FieldType::String, 50);
    ds.addFieldDef(QStringLiteral("Peso"), dataset::FieldType::Float);
    ds.addFieldDef(QStringLiteral("Edad"), dataset::FieldType::Integer);
    ds.addFieldDef(QStringLiteral("Id"), dataset::FieldType::LargeInt);
    ds.addFieldDef(QStringLiteral("Fecha"), dataset::FieldType::DateTime);
    ds.addFieldDef(QStringLiteral("Activo"), dataset::FieldType::Boolean);
    ds.addFieldDef(QStringLiteral("Nota"), dataset::FieldType::Memo);
    ds.addFieldDef(QStringLiteral("Imc"), dataset::FieldType::Float, 0, dataset::FieldKind::Calculated);
}

QString unsupportedTypeMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(RecordDataSet, RegToClientDataSetAndBack)
{
    struct Case { const char* reg; const char* back; };
    const Case cases[] = {
        {"|Nombre:Ana|Peso:70,5|Edad:40|Id:12000001|Fecha:45000,5|Activo:True|Nota:a<13><10>b<124>c|Otro:1|",
         "|Nombre:Ana|Peso:70,5|Edad:40|Id:12000001|Fecha:45000,5|Activo:True|Nota:a<13><10>b<124>c|"},
        // a point reads too; a non-number is 0; an empty value and a missing item stay null
        {"|Peso:70.5|Edad:x|Nombre:|Imc:3|", "|Nombre:|Peso:70,5|Edad:0|Id:|Fecha:|Activo:|Nota:|"},
        {"Edad:41|nombre:Eva", "|Nombre:Eva|Peso:|Edad:41|Id:|Fecha:|Activo:|Nota:|"},
    };
    for (const Case& c : cases) {
        dataset::DataSet ds;
        defineRecordFields(ds);
        RegToClientDataSet(QString::fromUtf8(c.reg), ds);
        EXPECT_EQ(ds.recordCount(), 1) << c.reg;
        EXPECT_TRUE(ds.field(7).isNull()) << c.reg;
        EXPECT_EQ(DataSetToReg(ds), QString::fromUtf8(c.back)) << c.reg;
    }
}

TEST(RecordDataSet, EmptyRecordGivesNoRow)
{
    dataset::DataSet ds;
    defineRecordFields(ds);
    ds.createDataSet();
    ds.append();
    ds.post();
    RegToClientDataSet(QStringLiteral("|"), ds);
    EXPECT_TRUE(ds.active());
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(DataSetToReg(ds), QString());
    ds.close();
    EXPECT_EQ(DataSetToReg(ds), QString());
}

TEST(RecordDataSet, DataSetToRegPostsPendingRow)
{
    dataset::DataSet ds;
    defineRecordFields(ds);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(u"Nombre").setAsString(QStringLiteral("Luis"));
    EXPECT_EQ(DataSetToReg(ds), QStringLiteral("|Nombre:Luis|Peso:|Edad:|Id:|Fecha:|Activo:|Nota:|"));
    EXPECT_EQ(ds.state(), dataset::DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST(RecordDataSet, FieldsToRegWritesNumbersWithDecimalComma)
{
    dataset::DataSet ds;
    defineRecordFields(ds);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(u"Nombre").setAsString(QStringLiteral("Ana|Ruiz"));
    ds.fieldByName(u"Peso").setAsFloat(12.5);
    ds.fieldByName(u"Edad").setAsInteger(40);
    ds.fieldByName(u"Fecha").setAsFloat(0); // zero numbers are left out
    ds.fieldByName(u"Activo").setAsBoolean(false);
    ds.fieldByName(u"Nota").setAsString(QStringLiteral("l1\r\nl2\nl3"));
    const QString reg = FieldsToReg(ds);
    EXPECT_EQ(reg, QStringLiteral("|Nota:l1<13><10>l2<10>l3|Activo:False|Edad:40|Peso:12,5|Nombre:Ana<124>Ruiz|"));
    // Every reader of record items reads the weight back as 12.5, not 125.
    EXPECT_EQ(GetRegInt(reg, QStringLiteral("Peso"), 0), 12);
    EXPECT_DOUBLE_EQ(GetRegImporte(reg, QStringLiteral("Peso")), 12.5);
    EXPECT_DOUBLE_EQ(GetRegFloat(reg, QStringLiteral("Peso")), 12.5);

    ds.cancel();
    EXPECT_EQ(FieldsToReg(ds), QStringLiteral("|"));
}

TEST(RecordDataSet, FieldsToRegThenRegToFieldsRoundTrip)
{
    dataset::DataSet source;
    defineRecordFields(source);
    source.createDataSet();
    source.append();
    source.fieldByName(u"Nombre").setAsString(QStringLiteral("Ana <b> | x"));
    source.fieldByName(u"Peso").setAsFloat(-0.125);
    source.fieldByName(u"Edad").setAsInteger(-3);
    source.fieldByName(u"Id").setAsInteger(9876543210LL);
    source.fieldByName(u"Fecha").setAsDateTime(45000.75);
    source.fieldByName(u"Activo").setAsBoolean(true);
    source.fieldByName(u"Nota").setAsString(QStringLiteral("a\r\nb\rc"));
    source.post();
    const QString reg = FieldsToReg(source);

    dataset::DataSet target;
    defineRecordFields(target);
    target.createDataSet();
    RegToFields(target, reg, true);
    EXPECT_EQ(target.state(), dataset::DataSetState::Browse);
    ASSERT_EQ(target.recordCount(), 1);
    for (int i = 0; i < source.fieldCount(); ++i)
        EXPECT_EQ(target.field(i).value(), source.field(i).value()) << source.field(i).fieldName().toStdString();

    // Without the post flag the row stays in insert state; in edit state the
    // items go into the current row.
    RegToFields(target, QStringLiteral("|Edad:7|"), false);
    EXPECT_EQ(target.state(), dataset::DataSetState::Insert);
    target.cancel();
    target.edit();
    RegToFields(target, QStringLiteral("|Edad:8|Peso:1.5|"), true);
    EXPECT_EQ(target.recordCount(), 1);
    EXPECT_EQ(target.fieldByName(u"Edad").asInteger(), 8);
    EXPECT_DOUBLE_EQ(target.fieldByName(u"Peso").asFloat(), 1.5);
}

TEST(RecordDataSet, UnsupportedTypesNameTheirNumber)
{
    dataset::DataSet ds;
    ds.addFieldDef(QStringLiteral("Texto"), dataset::FieldType::WideString, 20);
    ds.addFieldDef(QStringLiteral("Edad"), dataset::FieldType::Integer);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(u"Edad").setAsInteger(3);
    EXPECT_EQ(FieldsToReg(ds), QStringLiteral("|Edad:3|")); // a null field is not looked at
    ds.fieldByName(u"Texto").setAsString(QStringLiteral("x"));
    const QString expected = QStringLiteral("El datatype no es soportado 24");
    EXPECT_EQ(unsupportedTypeMessage([&] { FieldsToReg(ds); }), expected);
    ds.post();
    EXPECT_EQ(unsupportedTypeMessage([&] { RegToFields(ds, QStringLiteral("|Texto:y|"), true); }), expected);
    EXPECT_EQ(unsupportedTypeMessage([&] { RegToFields(ds, QStringLiteral("|Edad:4|"), true); }), QString());
}
