// Dictionary files written and read back, damaged files refused, the
// language list and choice, and dates with translated names.
#include "core/ProcessHooks.h"
#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Scramblers.h"
#include "core/UnitModDic.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        return e.message();
    }
    return QString();
}

class ModDicFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dic.SetCarpeta(dir.path());
        Hooks().messageDlgChoice = nullptr;
    }
    void TearDown() override { Hooks().messageDlgChoice = nullptr; }

    QString PathOf(const QString& idioma) const { return QDir(dir.path()).filePath(idioma + TModDic::FileExtension()); }

    QTemporaryDir dir;
    TModDic dic;
};

const QStringList EnglishEntries{QStringLiteral("Menú=Menu"), QStringLiteral("1366=Patients"),
                                 QStringLiteral("Línea<13><10>Dos=Line<13><10>Two"),
                                 QStringLiteral("Pesó 12,5 kg: ¿sí?=Weighed 12.5 kg: yes?")};

TEST_F(ModDicFile, WrittenFileReadsBack)
{
    WriteBytes(PathOf(QStringLiteral("English")), TModDic::BuildFile(EnglishEntries));
    ASSERT_TRUE(dic.LoadFile(QStringLiteral("English")));
    EXPECT_EQ(dic.Idioma, QStringLiteral("English"));
    EXPECT_EQ(dic.Tra(QStringLiteral("Menú")), QStringLiteral("Menu"));
    EXPECT_EQ(dic.Str(1366, QStringLiteral("Pacientes")), QStringLiteral("Patients"));
    EXPECT_EQ(dic.Tra(QStringLiteral("Línea\r\nDos")), QStringLiteral("Line\r\nTwo"));
    EXPECT_EQ(dic.Tra(QStringLiteral("Pesó 12,5 kg: ¿sí?")), QStringLiteral("Weighed 12.5 kg: yes?"));

    // Stored scrambled, line by line, with the plain checksum name last.
    const QByteArray bytes = ReadBytes(PathOf(QStringLiteral("English")));
    EXPECT_FALSE(bytes.contains("Patients"));
    const QList<QByteArray> lines = bytes.split('\n');
    EXPECT_TRUE(lines.at(lines.size() - 2).startsWith("CHECKSUM="));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

TEST_F(ModDicFile, TextsOutsideTheCodePageAreRefusedWhenBuilding)
{
    // Every text the file can hold loads back; others are refused at once,
    // never written into a file that would not load.
    const struct
    {
        QString entry;
        bool holds;
    } cases[] = {
        {QStringLiteral("Euro=€ ‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"), true},
        {QStringLiteral("Nombre=ÀÿñÑçÇ¿¡«»°±²³µ¶·¸¹º"), true},
        {QStringLiteral("Peso=\u0141\u00f3d\u017a"), false},  // Łódź
        {QStringLiteral("Saludo=\u4f60\u597d"), false},       // 你好
        {QStringLiteral("Flecha=\u2192"), false},             // →
        {QStringLiteral("Cara=") + QString::fromUtf8("\xF0\x9F\x98\x80"), false},
    };
    for (const auto& c : cases) {
        if (!c.holds) {
            EXPECT_TRUE(ErrorOf([&] { TModDic::BuildFile({c.entry}); })
                            .startsWith(QStringLiteral("E377umd: Text with characters a dictionary file cannot hold.|")))
                << c.entry.toStdString();
            continue;
        }
        WriteBytes(PathOf(QStringLiteral("Prueba")), TModDic::BuildFile({c.entry}));
        ASSERT_TRUE(dic.LoadFile(QStringLiteral("Prueba"))) << c.entry.toStdString();
        EXPECT_EQ(dic.Tra(c.entry.section(u'=', 0, 0)), c.entry.section(u'=', 1)) << c.entry.toStdString();
    }
}

TEST_F(ModDicFile, ALanguageNameCannotLeadOutOfTheFolder)
{
    for (const char* idioma : {"../English", "..\\English", "/tmp/English", "sub/English"}) {
        EXPECT_TRUE(ErrorOf([&] { dic.FilePath(QString::fromLatin1(idioma)); })
                        .startsWith(QStringLiteral("E378umd: Invalid language name.|")))
            << idioma;
    }
    EXPECT_TRUE(ErrorOf([&] { dic.LoadFile(QStringLiteral("../English")); }).startsWith(QStringLiteral("E378umd")));
    EXPECT_EQ(dic.FilePath(QStringLiteral("English")), PathOf(QStringLiteral("English")));
}

TEST_F(ModDicFile, DamagedFilesAreRefusedAndTheOldDictionaryStays)
{
    WriteBytes(PathOf(QStringLiteral("English")), TModDic::BuildFile(EnglishEntries));
    ASSERT_TRUE(dic.LoadFile(QStringLiteral("English")));

    QByteArray bytes = TModDic::BuildFile({QStringLiteral("Menú=Menü"), QStringLiteral("Cerrar=Schließen")});
    QByteArray changed = bytes;
    changed[2] = changed[2] == 'a' ? 'b' : 'a';
    WriteBytes(PathOf(QStringLiteral("Deutsch")), changed);
    EXPECT_EQ(ErrorOf([&] { dic.LoadFile(QStringLiteral("Deutsch")); }),
              QStringLiteral("Dictionary File Corrupted. \"Deutsch.Traslate_Q11\""));

    const qsizetype checksumAt = bytes.indexOf("CHECKSUM=");
    WriteBytes(PathOf(QStringLiteral("Deutsch")), bytes.left(checksumAt));
    EXPECT_EQ(ErrorOf([&] { dic.LoadFile(QStringLiteral("Deutsch")); }),
              QStringLiteral("Dictionary File Corrupted. \"Deutsch.Traslate_Q11\""));

    EXPECT_EQ(ErrorOf([&] { dic.LoadFile(QStringLiteral("Klingon")); }),
              QStringLiteral("E376umd: Traslation file not found.|") + PathOf(QStringLiteral("Klingon")));

    EXPECT_EQ(dic.Idioma, QStringLiteral("English"));
    EXPECT_EQ(dic.Tra(QStringLiteral("Menú")), QStringLiteral("Menu"));

    // The original bytes load.
    WriteBytes(PathOf(QStringLiteral("Deutsch")), bytes);
    EXPECT_TRUE(dic.LoadFile(QStringLiteral("Deutsch")));
    EXPECT_EQ(dic.Tra(QStringLiteral("Cerrar")), QStringLiteral("Schließen"));
}

TEST_F(ModDicFile, ListOfLanguagesAndChoiceAtStart)
{
    dic.Execute();
    EXPECT_EQ(dic.Idioma, QStringLiteral("PorDefecto"));
    EXPECT_TRUE(dic.ListaIdiomas().isEmpty());

    WriteBytes(PathOf(QStringLiteral("English")), TModDic::BuildFile(EnglishEntries));
    WriteBytes(PathOf(QStringLiteral("Francais")), TModDic::BuildFile({QStringLiteral("Menú=Menu FR")}));
    WriteBytes(QDir(dir.path()).filePath(QStringLiteral("notes.txt")), "x");
    EXPECT_EQ(dic.ListaIdiomas(), QStringLiteral("English.Traslate_Q11|Francais.Traslate_Q11|"));
    EXPECT_EQ(dic.IdiomasEnCarpeta(), (QStringList{QStringLiteral("English"), QStringLiteral("Francais")}));

    // The remembered language is missing: the user is asked; cancelling keeps Spanish.
    QStringList asked;
    Hooks().messageDlgChoice = ([&](const QString& title, const QString& text, const QString& buttons, int, bool) {
        asked << title << text << buttons;
        return 0;
    });
    const QString iniPath = QDir(dir.path()).filePath(QStringLiteral("q11.INI"));
    ini::IniFile iniFile(iniPath);
    iniFile.WriteString(QStringLiteral("Last"), QStringLiteral("Idioma"), QStringLiteral("Deutsch"));
    const QByteArray iniBefore = ReadBytes(iniPath);
    TModDic fresh;
    fresh.SetCarpeta(dir.path());
    fresh.Link2MainFormIni = &iniFile;
    fresh.Execute();
    EXPECT_TRUE(fresh.Idioma.isEmpty());
    EXPECT_EQ(ReadBytes(iniPath), iniBefore);
    EXPECT_EQ(fresh.Tra(QStringLiteral("Menú")), QStringLiteral("Menú"));
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0], QStringLiteral("Traslate - Traducir"));
    EXPECT_EQ(asked[1], QStringLiteral("Select language - Elige el idioma"));
    EXPECT_EQ(asked[2], QStringLiteral("English=Traslate/Traducir >> English|Francais=Traslate/Traducir >> Francais|"));

    Hooks().messageDlgChoice = ([](const QString&, const QString&, const QString&, int, bool) { return 2; });
    fresh.Execute();
    EXPECT_EQ(fresh.Idioma, QStringLiteral("Francais"));
    EXPECT_EQ(fresh.Tra(QStringLiteral("Menú")), QStringLiteral("Menu FR"));
    EXPECT_EQ(iniFile.ReadString(QStringLiteral("Last"), QStringLiteral("Idioma"), QString()), QStringLiteral("Francais"));

    // The remembered language is taken without asking.
    asked.clear();
    Hooks().messageDlgChoice = ([&](const QString& title, const QString&, const QString&, int, bool) {
        asked << title;
        return 0;
    });
    TModDic next;
    next.SetCarpeta(dir.path());
    next.Link2MainFormIni = &iniFile;
    next.Execute();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(next.Idioma, QStringLiteral("Francais"));
}

TEST_F(ModDicFile, OptionNoTraKeepsEveryTextSpanish)
{
    WriteBytes(PathOf(QStringLiteral("English")), TModDic::BuildFile(EnglishEntries));
    tMyCommandLine& options = MyCommandLine();
    options.InicializaTRV();
    options.Elementos.append({QStringLiteral("NoTra"), true});
    dic.Execute();
    const QString lista = dic.ListaIdiomas();
    options.Elementos.removeLast();
    EXPECT_TRUE(dic.Idioma.isEmpty());
    EXPECT_TRUE(lista.isEmpty());
    EXPECT_EQ(dic.Tra(QStringLiteral("Menú")), QStringLiteral("Menú"));
}

TEST_F(ModDicFile, OnlyLanguageIsTakenWithoutAsking)
{
    WriteBytes(PathOf(QStringLiteral("English")), TModDic::BuildFile(EnglishEntries));
    bool asked = false;
    Hooks().messageDlgChoice = ([&](const QString&, const QString&, const QString&, int, bool) {
        asked = true;
        return 0;
    });
    dic.Execute();
    EXPECT_FALSE(asked);
    EXPECT_EQ(dic.Idioma, QStringLiteral("English"));
}

struct FechaCase
{
    const char* pattern;
    const char* expected;
};

TEST(ModDicTraFecha, PatternsWithTranslatedNames)
{
    TModDic dic;
    // Wednesday 5 March 2025, 14:07.
    const TDateTime dt = EncodeDateTime(2025, 3, 5, 14, 7, 0, 0);
    const FechaCase spanish[] = {
        {"d mmm yyyy", "5 Mar. 2025"},
        {"d mmmm yyyy", "5 Marzo 2025"},
        {"d mmm", "5 Mar."},
        {"ddddd hh:nn", "05/03/2025 14:07"},
        {"dddd", "Miércoles"},
        {"mmmm", "Marzo"},
        {"yyyy", "2025"},
        {"dd/mm/yy", "05/03/25"},
        {"DDDD D", "Miércoles D"}, // only "dddd" of the day group is replaced
    };
    for (const auto& c : spanish)
        EXPECT_EQ(dic.TraFecha(QString::fromUtf8(c.pattern), dt), QString::fromUtf8(c.expected)) << c.pattern;
    // Sunday 2 March 2025: the "m" inside "Domingo" is not read as a month.
    EXPECT_EQ(dic.TraFecha(QStringLiteral("dddd m"), EncodeDate(2025, 3, 2)), QStringLiteral("Domingo 3"));

    dic.SetEntries({QStringLiteral("DiaSem3=Wednesday"), QStringLiteral("StrMesLargo3=March"),
                    QStringLiteral("StrMesCorto3=Mar"), QStringLiteral("DiaSemCorto3=Wed")},
                   QStringLiteral("English"));
    const FechaCase english[] = {
        {"dddd, mmmm yyyy", "Wednesday, March 2025"},
        {"ddd mmm", "Wed Mar"},
        // Names put in by one group are not read again by a later one.
        {"dddd m", "Wednesday 3"},
        {"mmmm hh:nn", "March 14:07"},
    };
    for (const auto& c : english)
        EXPECT_EQ(dic.TraFecha(QString::fromUtf8(c.pattern), dt), QString::fromUtf8(c.expected)) << c.pattern;
}

} // namespace
