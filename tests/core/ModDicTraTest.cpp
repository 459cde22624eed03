// The lookup rules of the dictionary: default texts, "*" keys, exact case,
// keys with line breaks, check-mode marks.
#include "core/UnitModDic.h"

#include <gtest/gtest.h>

namespace {

struct TraCase
{
    const char* name;
    QString key;
    QString def;
    QString expected;
};

class ModDicTra : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dic.SetEntries({QStringLiteral("Menú=Menu"), QStringLiteral("Str1366=Patients"),
                        QStringLiteral("*Clave=Star key"), QStringLiteral("Linea<13><10>Dos=Line<13><10>Two"),
                        QStringLiteral("Cerrar=Close"), QStringLiteral("Cerrar=Close"),
                        QStringLiteral("sin igual"), QStringLiteral("Guardar cambios=Save changes")},
                       QStringLiteral("English"));
    }
    TModDic dic;
};

TEST(ModDicEmpty, AnswersTheDefaultOrTheKeyWhileNothingIsLoaded)
{
    TModDic dic;
    EXPECT_EQ(dic.Tra(QString(), QStringLiteral("Menú")), QStringLiteral("Menú"));
    EXPECT_EQ(dic.Tra(QStringLiteral("Menú")), QStringLiteral("Menú"));
    EXPECT_EQ(dic.Tra(QStringLiteral("Str1"), QStringLiteral("Uno")), QStringLiteral("Uno"));
    EXPECT_EQ(dic.Str(5, QStringLiteral("Cinco")), QStringLiteral("Cinco"));
}

TEST_F(ModDicTra, LookupRules)
{
    const TraCase cases[] = {
        {"empty key gives the default", QString(), QStringLiteral("Menú"), QStringLiteral("Menú")},
        {"text key found", QStringLiteral("Menú"), QString(), QStringLiteral("Menu")},
        {"numbered key found", QStringLiteral("Str1366"), QStringLiteral("Pacientes"), QStringLiteral("Patients")},
        {"missing key gives the default", QStringLiteral("Str9"), QStringLiteral("Nueve"), QStringLiteral("Nueve")},
        {"missing key without default gives the key", QStringLiteral("Abrir"), QString(), QStringLiteral("Abrir")},
        {"lookups are case-sensitive", QStringLiteral("menú"), QString(), QStringLiteral("menú")},
        {"star key is never looked up", QStringLiteral("*Clave"), QString(), QStringLiteral("*Clave")},
        {"star key gives its default", QStringLiteral("*Clave"), QStringLiteral("Otra"), QStringLiteral("Otra")},
        {"trailing CR LF blank dropped", QStringLiteral("Cerrar\r\n "), QString(), QStringLiteral("Close")},
        {"trailing CR dropped", QStringLiteral("Cerrar\r"), QString(), QStringLiteral("Close")},
        {"inner CR LF looked up as <13><10>", QStringLiteral("Linea\r\nDos"), QString(),
         QStringLiteral("Line\r\nTwo")},
        {"missing key with line break comes back with it", QStringLiteral("A\r\nB"), QString(),
         QStringLiteral("A\r\nB")},
        {"default with <13><10> shows real breaks", QStringLiteral("Str9"), QStringLiteral("Uno<13><10>Dos"),
         QStringLiteral("Uno\r\nDos")},
        {"blank key gives the default", QStringLiteral("   "), QStringLiteral("D"), QStringLiteral("D")},
        {"marked found text passes through", QStringLiteral("\u00B9Menu"), QString(), QStringLiteral("\u00B9Menu")},
        {"marked missing text passes through", QStringLiteral("\u00B0A<13><10>B"), QString(),
         QStringLiteral("\u00B0A\r\nB")},
        {"key with blank inside", QStringLiteral("Guardar cambios"), QString(), QStringLiteral("Save changes")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dic.Tra(c.key, c.def), c.expected) << c.name;
}

TEST_F(ModDicTra, IndexAndEntriesStayAligned)
{
    ASSERT_EQ(dic.Diccionario.size(), dic.DicSoloIndex.size());
    EXPECT_EQ(dic.Diccionario.count(QStringLiteral("Cerrar=Close")), 1); // duplicate line dropped
    EXPECT_FALSE(dic.Diccionario.contains(QStringLiteral("sin igual")));
    for (int i = 0; i < dic.Diccionario.size(); ++i)
        EXPECT_TRUE(dic.Diccionario[i].startsWith(dic.DicSoloIndex[i])) << i;
    EXPECT_TRUE(std::is_sorted(dic.DicSoloIndex.begin(), dic.DicSoloIndex.end()));
}

TEST_F(ModDicTra, CheckModeMarksFoundAndMissingTexts)
{
    dic.Modo_CheckTraslate = true;
    const QString found = dic.Tra(QStringLiteral("Menú"));
    const QString missing = dic.Tra(QStringLiteral("A\r\nB"));
    EXPECT_EQ(found, QStringLiteral("\u00B9Menu"));
    EXPECT_EQ(missing, QStringLiteral("\u00B0A\r\nB"));
    // A marked text passed again as a key comes back unchanged, with real line breaks.
    EXPECT_EQ(dic.Tra(found), found);
    EXPECT_EQ(dic.Tra(missing), missing);
}

TEST_F(ModDicTra, MissingKeyIsOfferedToTheEditorOnlyInCastellano)
{
    QStringList offered;
    dic.EditorAdd = [&](const QString& k, const QString& d) { offered << k + u'=' + d; };
    dic.Tra(QStringLiteral("Str7"), QStringLiteral("Siete"), true);
    EXPECT_TRUE(offered.isEmpty());
    dic.Idioma = QStringLiteral("Castellano");
    dic.Tra(QStringLiteral("Menú"), QString(), true);
    dic.Tra(QStringLiteral("Str7"), QStringLiteral("Siete"), false);
    dic.Str(7, QStringLiteral("Siete"));
    dic.Tra(QStringLiteral("Uno\r\nDos"), QString(), true);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("7=Siete"), QStringLiteral("Uno<13><10>Dos=Uno<13><10>Dos")}));
}

TEST(ModDicGlobal, OneInstanceUntilReset)
{
    TModDic* first = &ModDic();
    EXPECT_EQ(first, &ModDic());
    ModDic().Idioma = QStringLiteral("English");
    ResetModDic();
    EXPECT_TRUE(ModDic().Idioma.isEmpty());
}

} // namespace
