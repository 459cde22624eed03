// The readers of version-8 bank files and version-7 diet types on a real
// bank file, checked with the sqlite3 program where the bank must be unchanged.
#include "OlderFilesWriter.h"
#include "SmallBank.h"

#include "diet/OlderFiles.h"
#include "support/QStringPrinter.h"
#include "support/Sqlite3.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace OlderFilesTest;

namespace {

// Gives each test a bank with one recipe, 7, in one group, 3, enough to tell a bank that was
// replaced from one that was merged or left alone. Tests write an older file into the bank's
// folder, import it and compare the bank file through the sqlite3 program, which sees what was
// really written to disk and not what the open connection holds.
class OlderBankImportTest : public ::testing::Test
{
protected:
    OlderBankImportTest()
    {
        bank.recipe(7, 0, {{QStringLiteral("Nombre"), QStringLiteral("Lentejas")}});
        bank.post(QStringLiteral("RecGru"), {{QStringLiteral("IdReceta"), 7}, {QStringLiteral("IdGrupo"), 3}});
    }

    // Writes the bytes under the bank's folder and returns the path. Calls with the same name
    // overwrite the file before, which the loops over many cases rely on.
    QString file(const QByteArray& bytes, const QString& name = QStringLiteral("Viejo.VM8B"))
    {
        const QString path = bank.root.filePath(name);
        WriteFile(path, bytes);
        return path;
    }
    QString bankFile() const { return bank.vm->BancoActual; }
    // Text of the recipes, group links and settings lines, ordered where the order could vary, so
    // that two dumps can be compared as strings.
    QString dump()
    {
        return Sqlite3(bankFile(), QStringLiteral("SELECT Id, Nombre FROM Rec ORDER BY Id; SELECT * FROM RecGru; "
                                                 "SELECT Key, Texto FROM Lineas ORDER BY Key;"));
    }
    // Returns the message of a refused import, or a null string when the import went through;
    // exceptions of other types are left to fail the test.
    QString error(const QString& path)
    {
        try {
            bank.vm->ImportarBancoDeQ8(path);
        } catch (const Q11Error& e) {
            return e.message();
        }
        return {};
    }

    // Declared before the bank, so the keys are set up before the bank is made and are released
    // after it is gone.
    TestKeys keys;
    SmallBank bank;
};

// A refused file must change nothing, whether the import would replace the bank or merge into it.
// The last case matters most: its first line is a valid recipe and the error comes at the second,
// so work already done has to be undone.
TEST_F(OlderBankImportTest, RefusedFilesLeaveTheBankAsItWasInBothModes)
{
    const QStringList lines{QStringLiteral("R50|Nombre:Nueva|")};
    QByteArray wrongCheck = Q8File(lines, QStringLiteral("VM8Bv2"), QStringLiteral("otra frase"));
    QByteArray edited = Q8File(lines);
    // Changes one letter after the check was worked out; the length stays the same, so just the
    // checksum can reveal it.
    edited.replace("Nueva", "Nuevo");
    QByteArray noPrefix = Q8File(lines);
    // Removes the one-byte mark in front of the checksum, which has its own message, different
    // from that of a wrong checksum.
    noPrefix.replace("CheckSum2=\xC6", "CheckSum2=");
    const struct
    {
        const char* what;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"check under another phrase", wrongCheck, QStringLiteral("En \"VM.Cargar\" el checksum no es válido.")},
        {"one character changed", edited, QStringLiteral("En \"VM.Cargar\" el checksum no es válido.")},
        {"no check line", QByteArray("Formato=VM8Bv2\r\n[Data]\r\nR50|Nombre:X|\r\n[/Data]\r\n"),
         QStringLiteral("En \"VM.Cargar\" no se encontró CheckSum en \"VIEJO.VM8B\".")},
        {"no prefix", noPrefix, QStringLiteral("En \"VM.Cargar\" el checksum no tienen prefijo.")},
        {"other format", Q8File(lines, QStringLiteral("VM7Bx")),
         QStringLiteral("E1494: Invalid format \"VM7Bx\" in ") + bank.root.filePath(QStringLiteral("Viejo.VM8B"))},
        {"empty data block", Q8File({}), QStringLiteral("E3229: Invalid File Format. ") + bank.root.filePath(QStringLiteral("Viejo.VM8B"))},
        {"unknown table letter", Q8File({QStringLiteral("R51|Nombre:Y|"), QStringLiteral("Z1|A:1|")}),
         QStringLiteral("E3259: Internal Error Message")},
    };
    const QString before = dump();
    // Without this a dump that failed and came back empty both times would pass as unchanged.
    ASSERT_TRUE(before.contains(QStringLiteral("7|Lentejas")));
    for (const auto& c : cases)
        for (bool merge : {false, true}) {
            // The mode is set again on each round because it is a member of the bank and would
            // keep its last value.
            bank.vm->ModoImportacionMerge = merge;
            EXPECT_EQ(error(file(c.bytes)), c.message) << c.what << " merge " << merge;
            EXPECT_EQ(dump(), before) << c.what << " merge " << merge;
        }
}

TEST_F(OlderBankImportTest, WithoutTheKeysTheFileIsRefusedNamingTheMissingKey)
{
    // The file is built while the keys are still set, since scrambling the line needs them; they
    // are taken away afterwards.
    const QString path = file(Q8File({Scrambled(QStringLiteral("R50|Nombre:Nueva|"))}));
    SetLegacyKeysFile(QString());
    EXPECT_TRUE(error(path).contains(QStringLiteral("FicheroClavesAntiguas")));

    // Now there is a set of keys again, but with one left out, and the message has to name that
    // key.
    TestKeys sinRapida(false);
    EXPECT_TRUE(error(path).contains(QStringLiteral("ClaveEncriptaRapidoVM")));
    // The single recipe of the fixture is still there after both refusals.
    EXPECT_EQ(Sqlite3(bankFile(), QStringLiteral("SELECT count(*) FROM Rec;")), QStringLiteral("1"));
}

TEST_F(OlderBankImportTest, ReplacesTheBankWithTheLinesOfTheFile)
{
    // Each line is a table letter with its ids, then field:value pairs closed by bars. Among them
    // are coded line breaks and bars, a field name with coded colons, an unknown field, a
    // scrambled line, a second line for recipe 12, deletions of rows that do not exist, and a
    // blank line. None of these may stop the import.
    const QStringList lines{
        QStringLiteral("R12|Nombre:Sopa<13><10>de ajo ¦ pan|GrasaSatC4&0/C10&0:1,5|Protidos:2.25|NoEsCampo:x|"),
        QStringLiteral("G34|Nombre:Primeros|IdActivo:1|"),
        QStringLiteral("J12:34|"),
        Scrambled(QStringLiteral("I5|Nombre:Ajo|Activo:S|kcalorias:120|")),
        QStringLiteral("N1001|Nombre:Saltada|"),
        QStringLiteral("D99|Key:Hola|Texto:Hello|"),
        QStringLiteral("D98|Key:Adios|Texto:Bye|"),
        QStringLiteral("R12|GrMax:300|"),
        QStringLiteral("R77|BorradoRec:SI|"),
        QStringLiteral("J12:99|BorradoRec:SI|"),
        QString(),
    };
    bank.vm->ImportarBancoDeQ8(file(Q8File(lines)));

    const QString path = bankFile();
    // The codes 13 and 10 become a line break, the broken bar a plain bar, and & in the field name
    // a colon. Both 1,5 and 2.25 are read as decimals. GrMax comes from the later R12 line, which
    // edits the row instead of replacing it.
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT Id, Nombre, \"GrasaSatC4:0/C10:0\", Protidos, GrMax FROM Rec;")),
              QStringLiteral("12|Sopa\r\nde ajo | pan|1.5|2.25|300.0"));
    // The J line holds the two ids of the link, recipe 12 and group 34; the J12:99 deletion leaves
    // it alone.
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT IdReceta, IdGrupo FROM RecGru;")), QStringLiteral("12|34"));
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT Id, Nombre, kcalorias FROM Ing;")), QStringLiteral("5|Ajo|120.0"));
    // The ids 99 and 98 of the file are not kept: the rows are numbered 1 and 2 in the order they
    // are read.
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT Id, Key, Texto FROM Dic ORDER BY Id;")),
              QStringLiteral("1|Hola|Hello\n2|Adios|Bye"))
        << "dictionary rows get consecutive new ids";
    // The file's line for nutrient 1001 is passed over without an error.
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT count(*) FROM Nut WHERE Id = 1001;")), QStringLiteral("0"));
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT count(*) FROM Rec WHERE Id = 7;")), QStringLiteral("0"))
        << "outside merge mode the bank is emptied first";
    // The file gives no such date, so the import has to fill it in for each recipe.
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT count(*) FROM Rec WHERE FechaRecUtc IS NULL;")), QStringLiteral("0"));
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT Texto FROM Lineas WHERE Key = 'EsFitness';")), QStringLiteral("False"));
    EXPECT_FALSE(bank.vm->GetRow(BankSchema::TagGru, BankSchema::IdGrupoSuplementos).isEmpty())
        << "the rows every bank holds are there again";
}

TEST_F(OlderBankImportTest, AFitnessBankNeedsNoOtherFormat)
{
    // This format name alone marks the bank as both fitness and private; the two flags are checked
    // in memory and in the settings stored in the file.
    bank.vm->ImportarBancoDeQ8(file(Q8File({QStringLiteral("R1|Nombre:Batido|")}, QStringLiteral("VM8Bdf"))));
    EXPECT_TRUE(bank.vm->EsBancoFitness);
    EXPECT_TRUE(bank.vm->EsBancoPrivado);
    EXPECT_EQ(Sqlite3(bankFile(), QStringLiteral("SELECT Key, Texto FROM Lineas ORDER BY Key;")),
              QStringLiteral("EsFitness|True\nEsPrivado|True"));
}

TEST_F(OlderBankImportTest, MergeModeOnlyAddsRows)
{
    // Takes the key Uno and the id 4, so the import has to number new dictionary rows after 4.
    bank.post(QStringLiteral("Dic"), {{QStringLiteral("Id"), 4}, {QStringLiteral("Key"), QStringLiteral("Uno")}});
    bank.vm->ModoImportacionMerge = true;
    const QStringList lines{
        QStringLiteral("R7|Nombre:Cambiada|"),          // the bank has it: left alone
        QStringLiteral("R8|Nombre:Nueva|"),
        QStringLiteral("R8|GrMax:250|"),                // appended by this import: edited
        QStringLiteral("J7:3|"),
        QStringLiteral("J7:4|"),
        QStringLiteral("D1|Key:Dos|Texto:2|"),
        QStringLiteral("D2|Key:Uno|Texto:otro|"),       // the key is taken: refused alone
    };
    bank.vm->ImportarBancoDeQ8(file(Q8File(lines)));
    const QString path = bankFile();
    // Recipe 7 keeps its name. Recipe 8 is new, so its second line may still edit it: the rule
    // protects rows the bank had before the import, not rows added during it.
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT Id, Nombre, GrMax FROM Rec ORDER BY Id;")),
              QStringLiteral("7|Lentejas|200.0\n8|Nueva|250.0"));
    // The link 7|3 was there already and is not doubled; 7|4 is added even though recipe 7 itself
    // is left alone.
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT IdReceta, IdGrupo FROM RecGru ORDER BY IdGrupo;")),
              QStringLiteral("7|3\n7|4"));
    // Key Dos arrives with id 1 and gets 5, the next after 4. The refused key Uno does not stop
    // the rest of the import.
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT Id, Key, Texto FROM Dic ORDER BY Id;")),
              QStringLiteral("4|Uno|\n5|Dos|2"));
}

TEST_F(OlderBankImportTest, DeletionsRemoveRowsAndRecordThem)
{
    bank.vm->ModoImportacionMerge = true;
    // Merge mode keeps rows from being overwritten, but deletions in the file are still carried
    // out. The link goes first and the recipe after it.
    bank.vm->ImportarBancoDeQ8(file(Q8File({QStringLiteral("J7:3|BorradoRec:SI|"), QStringLiteral("R7|BorradoRec:SI|")})));
    const QString path = bankFile();
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT count(*) FROM Rec; SELECT count(*) FROM RecGru;")), QStringLiteral("0\n0"));
    // Each deletion leaves a record with the table's number and the ids of the row. A recipe has
    // one id, so the second is 0; a link fills both, here 7 and 3.
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT TagTabla, Id1, Id2 FROM Borrados ORDER BY TagTabla;")),
              QStringLiteral("1|7|0\n4|7|3"));
}

// ---------------------------------------------------------------- vmp

class VmpImportTest : public OlderBankImportTest
{
protected:
    // The stored template as one line of text. The sqlite3 program puts a bar between columns, and
    // some columns contain bars of their own, so expected strings have to be read with care.
    QString formatos()
    {
        return Sqlite3(bankFile(), QStringLiteral("SELECT Nombre, Exclusiones, ComidasTextos, ListaComidas, ListaCCA, "
                                                 "ListaPlatos FROM Formatos;"));
    }
    // Like error above, for the diet type reader: the message when refused, a null string when the
    // import went through.
    QString vmpError(const QString& path)
    {
        try {
            bank.vm->ImportarFormatoDe70(path);
        } catch (const AppError& e) {
            return e.message();
        }
        return {};
    }
};

TEST_F(VmpImportTest, ADietTypeBecomesATemplate)
{
    // One range row, two meal slots (0 and 2) and one day with two dishes. The meal names are a
    // text that begins and ends with a bar.
    const QByteArray bytes = VmpFile(QStringLiteral(".R12.I5."),
                                     {{"1", "-1", "0", "999999", "0", "0"}},
                                     {0, 2},
                                     {{{"1", "2", "150", "S"}, {"3", "4", "80", "N"}}},
                                     QStringLiteral("|Desayuno|Comida|"));
    bank.vm->ImportarFormatoDe70(file(bytes, QStringLiteral("Verano.vmp")));
    // The template is named after the file, without its extension. Dishes are keyed day:column
    // from 0, and their four old values are followed by an empty text and zeros for the fields the
    // old type did not have. The double bars come from a column separator next to a bar of the
    // meal names.
    EXPECT_EQ(formatos(),
              QStringLiteral("Verano|.R12.I5.||Desayuno|Comida||ComidasCount=2\r\nComida0=0\r\nComida1=2\r\n|"
                             "CcaCount=1\r\nCca0=1|-1|0|999999|0|0|\r\n|"
                             "DiasCount=1\r\nPlato0:0=1|2|150|S||0|0|0|0|0|\r\nPlato0:1=3|4|80|N||0|0|0|0|0|"))
        << "the last line break is trimmed by the reading of the output";
}

TEST_F(VmpImportTest, ShortFilesAndRefusals)
{
    // Eight lines: the missing ones are empty and the check line still matches.
    bank.vm->ImportarFormatoDe70(file(VmpFile({}, {}, {0}, {{{"1", "2", "3", "4"}}}, QStringLiteral("|x|"), 8),
                                      QStringLiteral("Corto.vmp")));
    // Exclusions and meal names are both empty here, which gives the three bars in a row.
    EXPECT_TRUE(formatos().startsWith(QStringLiteral("Corto|||ComidasCount=1")));

    QByteArray otroTitulo = VmpFile({}, {}, {0}, {}, {});
    // A wrong title is reported as a format error, not as a wrong check.
    otroTitulo.replace("Vantix 7", "Vantix 6");
    QByteArray cambiado = VmpFile(QStringLiteral(".R1."), {}, {0}, {}, {});
    // One digit changed after the check was worked out, with the length unchanged.
    cambiado.replace(".R1.", ".R2.");
    const QString a = file(otroTitulo, QStringLiteral("A.vmp"));
    const QString b = file(cambiado, QStringLiteral("B.vmp"));
    const QString c = file(VmpFile({}, {}, {0}, {}, {}, 6), QStringLiteral("C.vmp"));
    EXPECT_EQ(vmpError(a), QStringLiteral("E1453: Invalid Format String ") + a);
    EXPECT_EQ(vmpError(b), QStringLiteral("E1456: Invalid ChkSum ") + b);
    EXPECT_EQ(vmpError(c), QStringLiteral("E1456: Invalid ChkSum ") + c) << "fewer lines: no check line";
    // The one template is Corto from the start of the test; the three refused files added nothing.
    EXPECT_EQ(Sqlite3(bankFile(), QStringLiteral("SELECT count(*) FROM Formatos;")), QStringLiteral("1"));
}

} // namespace
