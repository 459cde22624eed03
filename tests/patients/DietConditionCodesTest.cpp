// The canonical order of the coded diet conditions.
#include "patients/DietConditionCodes.h"

#include <gtest/gtest.h>

namespace {

TEST(DietConditionCodes, OrderedByKind)
{
    const struct
    {
        const char* list;
        const char* expected;
    } cases[] = {
        {"N3.F12.S1.F7", ".S1.F12.F7.N3."},
        {".N3.F12.S1.F7.", ".S1.F12.F7.N3."},
        {"", "."},
        {"j2.s4.Z9.A1", ".s4.A1.j2."},   // small letters count; unknown kinds go
        {"R1..P2", ".P2.R1."},
        {"I1.G2.P3.R4.N5.J6.A7.F8.S9", ".S9.F8.A7.I1.G2.P3.R4.N5.J6."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrdenarListaDeCondicionesDieta(QString::fromLatin1(c.list)), QString::fromLatin1(c.expected))
            << c.list;
}

} // namespace

#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Names of a few bank rows; any other row gives the placeholder.
QString rowName(const QString& table, int id)
{
    if (table == QStringLiteral("Fam") && id == 12)
        return QStringLiteral("Lácteos");
    if (table == QStringLiteral("Fam") && id == 7)
        return QStringLiteral("Mariscos");
    if (table == QStringLiteral("Ale") && id == 3)
        return QStringLiteral("Gluten");
    if (table == QStringLiteral("Nut") && id == 5)
        return QStringLiteral("Sodio");
    return u'<' + table + QString::number(id) + u'>';
}

TEST(DietConditionCodes, ReadableLines)
{
    const struct
    {
        const char* code;
        const char* expected;
    } cases[] = {
        {"F12", "Familia Lácteos"},
        {"A3", "Alérgeno Gluten"},
        {"S4", "S.I.N. <Sit4>"}, // a row not in the bank
        {"N~5~0~999999", "Nutriente Sodio libre"},
        {"N~5~0~2000", "Nutriente Sodio menor a 2000"},
        {"N~5~1,5~20", "Nutriente Sodio entre 1,5 y 20"},
        {"N~5~300~999999", "Nutriente Sodio mayor a 300"},
        {"N~5~300~", "Nutriente Sodio mayor a 300"},   // an empty upper bound
        {"N~5~~abc", "Nutriente Sodio libre"},         // neither bound readable
        {"J~5~Comida~40", "Reparto Sodio en Comida a 40%"},
        {"", ""},
        {"f12", "f12"},   // a small letter is no kind
        {"X1", "X1"},
        {"Fabc", "Fabc"}, // an id that is not a whole number
        {"N~x~0~1", "N~x~0~1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterpretaCondicionDieta(QString::fromUtf8(c.code), rowName, {}), QString::fromUtf8(c.expected))
            << c.code;
    // The words pass through the translation.
    const auto upper = [](const QString& s) { return s.toUpper(); };
    EXPECT_EQ(InterpretaCondicionDieta(QStringLiteral("N~5~1~2"), rowName, upper),
              QStringLiteral("NUTRIENTE Sodio ENTRE 1 Y 2"));
}

TEST(DietConditionCodes, TextGroupedByHeadingInKindOrder)
{
    // Kinds F, N, F and A across the two items: F (two), A, then N.
    const QString text = TextoDeCondicionesDieta(QStringLiteral(".F12.N~5~0~2000."), QStringLiteral(".F7.A3."), rowName, {});
    EXPECT_EQ(text, QStringLiteral("FAMILIAS EXCLUIDAS: Familia Lácteos, Familia Mariscos.\r\n"
                                   "ALÉRGENO: Gluten.\r\n"
                                   "CONDICIONES EN NUTRIENTES: Nutriente Sodio menor a 2000.\r\n"));
    EXPECT_EQ(TextoDeCondicionesDieta(QStringLiteral("."), QString(), rowName, {}), QString());
    EXPECT_FALSE(TieneCondicionesDieta(QStringLiteral("."), QStringLiteral("..")));
    EXPECT_TRUE(TieneCondicionesDieta(QString(), QStringLiteral(".A3.")));
}

TEST(DietConditionCodes, BankOpenedOnceAndAgainWhenTheFileChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bank = QDir(dir.path()).filePath(QStringLiteral("Prueba.VM11B"));
    {
        TVM_Q11 vm(QStringLiteral("Crea"), dir.path());
        vm.OpenBDA(bank, true);
        vm.PostRow(BankSchema::TagFam, TVM_Q11::Valores{{QStringLiteral("Id"), 12}, {QStringLiteral("Nombre"), QStringLiteral("Lácteos")}});
        vm.CloseBDA();
    }
    ConditionsBank conditions([&bank] { return bank; }, dir.path(), QStringLiteral("ChdScroll"));
    EXPECT_EQ(conditions.modulo(), nullptr);
    EXPECT_EQ(conditions.nombreDeFila(QStringLiteral("Fam"), 12), QStringLiteral("<Fam12>"));
    conditions.Abrir();
    TVM_Q11* module = conditions.modulo();
    ASSERT_NE(module, nullptr);
    conditions.Abrir();
    EXPECT_EQ(conditions.aperturas(), 1);
    EXPECT_EQ(conditions.modulo(), module);
    const BankRowName name = [&conditions](const QString& t, int id) { return conditions.nombreDeFila(t, id); };
    EXPECT_EQ(InterpretaCondicionDieta(QStringLiteral("F12"), name, {}), QStringLiteral("Familia Lácteos"));
    EXPECT_EQ(InterpretaCondicionDieta(QStringLiteral("F13"), name, {}), QStringLiteral("Familia <Fam13>"));

    // A newer bank file is opened again, in the same module.
    QFile f(bank);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    conditions.Abrir();
    EXPECT_EQ(conditions.aperturas(), 2);
    EXPECT_EQ(conditions.modulo(), module);
}

} // namespace
