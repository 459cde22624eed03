// The recipe-group picker's rows: the bank module's groups in name order,
// found from unaccented lower case, inactive ones included, and a bank loaded
// later seen through the same table.
#include "foodbank/GroupPickerTable.h"

#include "diet/SmallBank.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

QStringList shown(const GroupPickerTable& t)
{
    QStringList out;
    for (int i = 0; i < t.TbGru.recordCount(); ++i)
        out << t.TbGru.rowAt(i).at(1).toString();
    return out;
}

void group(SmallBank& bank, int id, const QString& name, int activo)
{
    bank.post(QStringLiteral("Gru"), {{QStringLiteral("ID"), id},
                                      {QStringLiteral("Nombre"), name},
                                      {QStringLiteral("IdActivo"), activo}});
}

TEST(GroupPicker, FindsAccentedNamesFromUnaccentedLowerCase)
{
    SmallBank bank;  // the bank holds the supplements group from the start
    group(bank, 10, QStringLiteral("Lácteos"), 1);
    group(bank, 11, QStringLiteral("Pescados azules"), 0);
    group(bank, 12, QStringLiteral("PLATOS ÚNICOS"), 1);
    group(bank, 13, QStringLiteral("Cereales"), 2);
    GroupPickerTable t(*bank.vm);
    EXPECT_FALSE(t.isOpen());

    t.TxtFiltroChange(QString());
    EXPECT_TRUE(t.isOpen());
    EXPECT_EQ(shown(t), QStringList({"Cereales", "Lácteos", "Pescados azules", "PLATOS ÚNICOS", "Suplementos"}));
    EXPECT_EQ(t.CountText(), "5 de 5");

    struct Case
    {
        const char* typed;
        QStringList expected;
    };
    for (const Case& c : {Case{"a", {"Cereales", "Lácteos", "Pescados azules", "PLATOS ÚNICOS"}},
                          Case{"u", {"Pescados azules", "PLATOS ÚNICOS", "Suplementos"}},
                          Case{"unico", {"PLATOS ÚNICOS"}},
                          Case{"Únicos", {"PLATOS ÚNICOS"}},
                          Case{"ctéo", {"Lácteos"}},
                          Case{"x", {}}}) {
        t.TxtFiltroChange(QString::fromUtf8(c.typed));
        EXPECT_EQ(shown(t), c.expected) << c.typed;
        EXPECT_EQ(t.CountText(), QStringLiteral("%1 de 5").arg(c.expected.size())) << c.typed;
    }
    t.TxtFiltroChange(QStringLiteral("azul"));
    EXPECT_EQ(t.TbGruID(), 11); // inactive, listed like the others
    EXPECT_EQ(t.TbGruNombre(), "Pescados azules");
}

TEST(GroupPicker, SeesABankLoadedLaterThroughTheSameTable)
{
    SmallBank bank;
    group(bank, 10, QStringLiteral("Frutas"), 1);
    GroupPickerTable t(*bank.vm);
    t.TxtFiltroChange(QStringLiteral("fr"));
    EXPECT_EQ(shown(t), QStringList({"Frutas"}));

    const QString other = QDir(bank.root.path()).filePath(QStringLiteral("Otro.VM11B"));
    bank.vm->CloseBDA();
    bank.vm->OpenBDA(other, true);
    group(bank, 20, QStringLiteral("Frutos secos"), 1);
    group(bank, 21, QStringLiteral("Verduras"), 1);
    t.TxtFiltroChange(QStringLiteral("fr"));
    EXPECT_EQ(shown(t), QStringList({"Frutos secos"}));
    EXPECT_EQ(t.CountText(), "1 de 3");

    // With no bank open the picker lists nothing.
    bank.vm->CloseBDA();
    t.TxtFiltroChange(QString());
    EXPECT_EQ(t.CountText(), "0 de 0");
}

} // namespace
