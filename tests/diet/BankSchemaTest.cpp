/*
 * Pins the bank's table catalogue: tags, letters, field order and field counts, and the spelling
 * of field names in row texts. The tests only read the static schema and open no bank. A table or
 * column added or moved must be matched by the numbers here.
 */
#include "diet/BankSchema.h"

#include <gtest/gtest.h>

using namespace BankSchema;

TEST(BankSchema, TwentyTablesWithTagsAndStamps)
{
    ASSERT_EQ(tables().size(), 20);
    for (int tag = 0; tag <= LastTag; ++tag) {
        const Table* t = tableByTag(tag);
        ASSERT_NE(t, nullptr) << tag;
        EXPECT_TRUE(t->hasField(FechaRecUtc)) << t->name.toStdString();
        // The name is looked up in lower case and must give the very same object, so lookups by
        // name ignore case.
        EXPECT_EQ(tableByName(t->name.toLower()), t);
    }
    EXPECT_EQ(tableByTag(0)->name, QStringLiteral("Borrados"));
    EXPECT_EQ(tableByTag(1)->name, QStringLiteral("Rec"));
    EXPECT_EQ(tableByTag(19)->name, QStringLiteral("Lineas"));
    EXPECT_EQ(tableByTag(20), nullptr);
}

TEST(BankSchema, NutrientColumnsInRecAndIng)
{
    const QStringList& nut = nutrientColumns();
    ASSERT_EQ(nut.size(), 143);
    // Works on a copy and returns how many entries it removed, so 0 means no duplicates.
    EXPECT_EQ(QStringList(nut).removeDuplicates(), 0);
    EXPECT_TRUE(nut.contains(QStringLiteral("GrasaSatC4:0/C10:0")));
    EXPECT_TRUE(nut.contains(QStringLiteral("LUT+ZEA")));
    for (const QString& table : {QStringLiteral("Rec"), QStringLiteral("Ing")}) {
        const Table* t = tableByName(table);
        // Starts below the first index, so that a column at 0 would pass too.
        int previous = -1;
        for (const QString& column : nut) {
            const int at = t->fieldIndex(column);
            ASSERT_GE(at, 0) << column.toStdString();
            EXPECT_EQ(t->fields[at].type, FieldType::Float);
            if (column == QStringLiteral("Yodo"))
                break; // the last seven stand at their own places
            EXPECT_GT(at, previous) << column.toStdString();
            previous = at;
        }
    }
    const Table* rec = tableByName(QStringLiteral("Rec"));
    // 160 fields in all; Ing below has 151.
    EXPECT_EQ(rec->fields.size(), 11 + 143 + 6); // six non-nutrient fields after the nutrients
    EXPECT_EQ(rec->fields.last().name, QStringLiteral("Sal"));
    EXPECT_EQ(tableByName(QStringLiteral("Ing"))->fields.size(), 4 + 143 + 4);
}

TEST(BankSchema, LettersAndRowTextNames)
{
    EXPECT_EQ(tableByLetter(u'A')->name, QStringLiteral("IngFam"));
    EXPECT_EQ(tableByLetter(u'X')->name, QStringLiteral("Irn"));
    EXPECT_EQ(tableByLetter(u'R')->name, QStringLiteral("Rec"));
    // M belongs to no table, and letters, unlike names, are case-sensitive: R is Rec, r is
    // nothing.
    EXPECT_EQ(tableByLetter(u'M'), nullptr);
    EXPECT_EQ(tableByLetter(u'r'), nullptr);
    EXPECT_EQ(fieldNameToText(QStringLiteral("GrasaSatC4:0/C10:0")), QStringLiteral("GrasaSatC4#0/C10#0"));
    EXPECT_EQ(textToFieldName(QStringLiteral("GrasaSatC4#0/C10#0")), QStringLiteral("GrasaSatC4:0/C10:0"));
}
