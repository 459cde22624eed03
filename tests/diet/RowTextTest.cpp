#include "diet/RowText.h"

#include "core/Errors.h"
#include "diet/BankFiles.h"

#include <gtest/gtest.h>

using namespace BankSchema;

TEST(RowText, ValuesAndFieldNamesRoundTrip)
{
    Table t{QStringLiteral("X"), 1,
            {{QStringLiteral("Id"), FieldType::Integer}, {QStringLiteral("Nombre"), FieldType::Text, 50},
             {QStringLiteral("GrasaSatC4:0/C10:0"), FieldType::Float}, {QStringLiteral("LUT+ZEA"), FieldType::Float},
             {QStringLiteral("EsSuplemento"), FieldType::Boolean}, {QStringLiteral("FechaRecUtc"), FieldType::DateTime},
             {QStringLiteral("Notas"), FieldType::Memo}},
            {}};
    const QList<QVariant> values{7, QStringLiteral("Pan|tostado"), 12.5, QVariant(), true, 45000.75,
                                 QStringLiteral("línea 1\r\nlínea 2")};
    const QString text = RowText::rowToText(t, values);
    EXPECT_EQ(text, QStringLiteral("Id:7|Nombre:Pan<124>tostado|GrasaSatC4#0/C10#0:12,5|LUT+ZEA:|"
                                   "EsSuplemento:True|FechaRecUtc:45000,75|Notas:línea 1\r\nlínea 2|"));

    const auto items = RowText::parseItems(text);
    ASSERT_EQ(items.size(), t.fields.size());
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].first, t.fields[i].name);
        EXPECT_EQ(RowText::textToValue(items[i].second, t.fields[i].type), values[i]) << i;
    }
    EXPECT_TRUE(RowText::textToValue(QString(), FieldType::Float).isNull()); // missing stays null, not 0
    EXPECT_EQ(RowText::textToValue(QStringLiteral("12.5"), FieldType::Float), 12.5);
    EXPECT_EQ(RowText::textToValue(QStringLiteral("abc"), FieldType::Float), 0.0);

    // Integers are rounded as the field stores them; a value the field cannot
    // hold is refused instead of being wrapped into another id.
    struct Whole { const char* text; FieldType type; qint64 value; };
    const Whole wholes[] = {{"2,5", FieldType::Integer, 2}, {"3.5", FieldType::Integer, 4},
                            {"-2147483648", FieldType::Integer, -2147483648LL}, {"32767", FieldType::SmallInt, 32767}};
    for (const Whole& w : wholes)
        EXPECT_EQ(RowText::textToValue(QString::fromLatin1(w.text), w.type), QVariant(w.value)) << w.text;
    for (const char* bad : {"2147483647,5", "1e300", "-1e19"})
        EXPECT_THROW(RowText::textToValue(QString::fromLatin1(bad), FieldType::Integer), AppError) << bad;
    EXPECT_THROW(RowText::textToValue(QStringLiteral("40000"), FieldType::SmallInt), AppError);
    EXPECT_THROW(RowText::parseItems(QStringLiteral("Id:1|sin dos puntos|")), AppError);
}

TEST(RowText, TagsAreCheckedBeforeUse)
{
    const RowText::Tags t = RowText::parseTags(QStringLiteral("4:1000001:1200001"));
    EXPECT_EQ(t.tag, 4);
    EXPECT_EQ(t.id1, 1000001);
    EXPECT_EQ(t.id2, 1200001);
    for (const char* bad : {"", "1:2", "0:1:0", "20:1:0", "-1:1:0", "a:1:0", "1:1:x", "1:1:0:9"})
        EXPECT_THROW(RowText::parseTags(QString::fromLatin1(bad)), AppError) << bad;
}

TEST(BankFiles, BankNamedByADietStaysInTheBanksFolder)
{
    const QString dir = QStringLiteral("/data/Bancos");
    struct Case { const char* name; const char* path; };
    const Case cases[] = {
        {"Estandar2022.VM11B", "/data/Bancos/Estandar2022.VM11B"},
        {"mio.vm11b", "/data/Bancos/mio.vm11b"},
        {"C:\\Programa\\Bancos\\Estandar2022.VM11B", "/data/Bancos/Estandar2022.VM11B"},
        {"../../etc/Otro.VM11B", "/data/Bancos/Otro.VM11B"},
        {"..", ""}, {".VM11B", ""}, {"dieta.VM11D", ""}, {"datos.QB11", ""}, {"", ""}, {"Banco.VM11B/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BankFiles::RutaBancoDeDieta(dir, QString::fromLatin1(c.name)).toStdString(), c.path) << c.name;
}

TEST(BankFiles, WorkingCopyNamesStayInTheTempFolder)
{
    for (const char* extra : {"../VM", "..\\VM", "VM/../../x", "a/b", "C:VM"}) {
        try {
            BankFiles::RutaCopiaTemporal(QStringLiteral("/p/Temp"), QString::fromLatin1(extra),
                                         QStringLiteral("/p/Bancos/Estandar.VM11B"));
            ADD_FAILURE() << extra;
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("E1729UVMS: Invalid working copy name: "))) << extra;
        }
    }
}

TEST(BankFiles, WorkingCopiesOfSameNameInDifferentFoldersDiffer)
{
    const QString a = BankFiles::RutaCopiaTemporal(QStringLiteral("/p/Temp"), QStringLiteral("VM"), QStringLiteral("/p/Datos/12000001.VM11D"));
    const QString b = BankFiles::RutaCopiaTemporal(QStringLiteral("/p/Temp"), QStringLiteral("VM"), QStringLiteral("/p/DietasCarpeta/12000001.VM11D"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("/p/Temp/VM_")));
    EXPECT_TRUE(a.endsWith(QStringLiteral("_12000001.VM11D")));
    EXPECT_TRUE(BankFiles::EsNombreDeDieta(QStringLiteral("x.vm11d")));
    EXPECT_FALSE(BankFiles::EsNombreDeDieta(QStringLiteral("x.VM11B")));
}
