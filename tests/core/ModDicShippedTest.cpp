// The dictionary files shipped in data/ are valid files, written from the
// generator's entries. Run with Q11_WRITE_DICTIONARIES=1 to write them anew.
#include "core/ShippedDictionaries.h"
#include "core/UnitModDic.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString DataFolder()
{
    return QStringLiteral(Q11_SOURCE_DIR "/data");
}

TEST(ShippedDictionaries, DataFilesLoadAndSwitchTheLanguage)
{
    if (qEnvironmentVariableIsSet("Q11_WRITE_DICTIONARIES")) {
        ASSERT_TRUE(WriteShippedDictionaries(DataFolder()));
    }

    TModDic dic;
    dic.SetCarpeta(DataFolder());
    EXPECT_EQ(dic.ListaIdiomas(), QStringLiteral("Castellano.Traslate_Q11|English.Traslate_Q11|"));
    for (const QString& idioma : ShippedLanguages()) {
        QFile file(dic.FilePath(idioma));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << idioma.toStdString();
        EXPECT_EQ(file.readAll(), TModDic::BuildFile(ShippedDictionaryEntries(idioma))) << idioma.toStdString();
        ASSERT_TRUE(dic.LoadFile(idioma));
        EXPECT_EQ(dic.Diccionario.size(), ShippedDictionaryEntries(idioma).size());
    }

    ASSERT_TRUE(dic.LoadFile(QStringLiteral("Castellano")));
    EXPECT_EQ(dic.Tra(QStringLiteral("Cerrar")), QStringLiteral("Cerrar"));
    EXPECT_EQ(dic.Tra(QStringLiteral("StrMesLargo9"), QStringLiteral("Septiembre")), QStringLiteral("Septiembre"));
    ASSERT_TRUE(dic.LoadFile(QStringLiteral("English")));
    EXPECT_EQ(dic.Tra(QStringLiteral("Cerrar")), QStringLiteral("Close"));
    EXPECT_EQ(dic.Tra(QStringLiteral("Sin traducir")), QStringLiteral("Sin traducir"));
}

} // namespace
