// The rules of the shared choice menus: the bank lists and their fitness
// cache, the picture menu's enabling, the template menu's proposals and
// confirmations on a real folder, CSV quoting and writing, the closed-diet
// stamp on a real record store, and the password scrambler's round trip.
#include "shell/ChoiceMenus.h"

#include "FacadeFixture.h"
#include "core/Errors.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "support/QStringPrinter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ChoiceMenus, BankListingLeavesOutHiddenBanksAndNamesThatLeaveTheFolder)
{
    EXPECT_EQ(BankNamesFromListing(QStringLiteral(
                  "Estandar2022.VM11B|base80.VM11B|BASE81.vm11b|Base82.VM11B|base83.VM11B|base84.VM11B|Fit.vm11b|")),
              (QStringList{QStringLiteral("Estandar2022"), QStringLiteral("base84"), QStringLiteral("Fit")}));
    EXPECT_TRUE(BankNamesFromListing(QStringLiteral("../x.VM11B|a/b.VM11B|")).isEmpty());
    EXPECT_EQ(BankNameOf(QStringLiteral("C:\\Prog\\Bancos\\Estandar2022.VM11B")), QStringLiteral("Estandar2022"));
    EXPECT_EQ(BankNameOf(QStringLiteral("/p/Bancos/Fit.vm11b")), QStringLiteral("Fit"));
}

TEST(ChoiceMenus, BankMenuFiltersByFitnessAndProbesEachBankOncePerRun)
{
    const QStringList banks = {QStringLiteral("Estandar2022"), QStringLiteral("Fit"), QStringLiteral("Roto"),
                               QStringLiteral("Otro")};
    QStringList probed;
    const auto probe = [&probed](const QString& name) -> std::optional<bool> {
        probed << name;
        if (name == u"Roto")
            return std::nullopt; // cannot be opened
        return name == u"Fit";
    };
    BankFitnessCache cache;
    BankMenu normal = MenuSelectBDAItems(banks, cache, probe, true, false, QString());
    EXPECT_EQ(normal.names, (QStringList{QStringLiteral("Estandar2022"), QStringLiteral("Otro")}));
    EXPECT_TRUE(normal.enables.isEmpty());
    EXPECT_EQ(probed.size(), 4);
    EXPECT_EQ(cache.text(), QStringLiteral("Estandar2022=False\nFit=True\nOtro=False\n")); // "Roto" not cached

    // The second call opens only the bank that failed (it was not cached).
    probed.clear();
    BankMenu fitness = MenuSelectBDAItems(banks, cache, probe, false, true, QStringLiteral("/p/Bancos/fit.VM11B"));
    EXPECT_EQ(probed, QStringList{QStringLiteral("Roto")});
    EXPECT_EQ(fitness.names, QStringList{QStringLiteral("Fit")});
    EXPECT_EQ(fitness.enables, QStringList{QStringLiteral("F")}); // the excluded bank, any letter case

    BankMenu both = MenuSelectBDAItems(banks, cache, probe, true, true, QStringLiteral("Otro"));
    EXPECT_EQ(both.names.size(), 3);
    EXPECT_EQ(both.enables, (QStringList{QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("F")}));
}

TEST(ChoiceMenus, BankChoiceGivesAFileInsideTheBankFolder)
{
    EXPECT_EQ(BankChoiceButtons({QStringLiteral("A"), QStringLiteral("base80"), QStringLiteral("B")},
                                QStringLiteral("Usar este banco.")),
              QStringLiteral("A=<< Usar este banco.|B=<< Usar este banco.|"));
    EXPECT_EQ(BankFileOfChoice(QStringLiteral("/data"), QStringLiteral("Estandar2022=<< Usar este banco.")),
              QStringLiteral("/data/Bancos/Estandar2022.VM11B"));
    for (const char* bad : {"", "=x", "../Datos/Datos", "a/b", "BASE83"})
        EXPECT_TRUE(BankFileOfChoice(QStringLiteral("/data"), QString::fromLatin1(bad)).isEmpty()) << bad;
}

TEST(ChoiceMenus, PictureMenuOffersOnlySelectionWithoutAFile)
{
    const ImageMenu none = ImageMenuItems(false, {});
    EXPECT_EQ(none.items, QStringLiteral("Seleccionar desde fichero...|Ver actual...|Ver en carpeta...|-|Quitar actual"));
    EXPECT_EQ(none.enables, QStringLiteral("T|F|F|T|F"));
    EXPECT_EQ(ImageMenuItems(true, {}).enables, QStringLiteral("T|T|T|T|T"));
    EXPECT_EQ(ImageMenuChoice(1), ImageMenuAction::Select);
    EXPECT_EQ(ImageMenuChoice(5), ImageMenuAction::Remove);
    EXPECT_EQ(ImageMenuChoice(4), ImageMenuAction::None);
    EXPECT_EQ(ImageMenuChoice(0), ImageMenuAction::None);
}

class TemplateMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        filter = dir.path() + QStringLiteral("/*.QBF");
        calls.listFiles = [](const QString& f) {
            const QFileInfo mask(f);
            QStringList out;
            for (const QFileInfo& i : QDir(mask.path()).entryInfoList({mask.fileName()}, QDir::Files, QDir::Name))
                if (i.size() > 0)
                    out << i.fileName();
            return out;
        };
        calls.choose = [this](const QStringList& items) {
            shownItems = items;
            return choice;
        };
        calls.askName = [this](const QString& caption, const QString& label,
                               const QString& proposal) -> std::optional<QString> {
            asked << caption + u'/' + label + u'/' + proposal;
            return typed;
        };
        calls.fileExists = [](const QString& p) { return QFileInfo(p).size() > 0; };
        calls.confirm = [this](const QString& title, const QString& text, const QString&) {
            confirmations << title + u'|' + text;
            return answer;
        };
    }
    QString path(const QString& name) const { return dir.path() + u'/' + name; }

    QTemporaryDir dir;
    QString filter;
    TemplateMenuCalls calls;
    QStringList shownItems, asked, confirmations;
    int choice = 0;
    int answer = 1;
    std::optional<QString> typed;
};

TEST_F(TemplateMenuTest, SavingIntoAnEmptyFolderAsksForANameAtOnce)
{
    Touch(path(QStringLiteral("Vacia.QBF")), QByteArray()); // empty files are not templates
    typed = QStringLiteral("  Mi: plantilla?  ");
    EXPECT_EQ(MenuPlantillaFlow(QStringLiteral("Estilo"), filter, tMenuPlantilla::mmGuardar, calls),
              dir.path() + QStringLiteral("/Mi plantilla.QBF"));
    EXPECT_TRUE(shownItems.isEmpty()); // no menu shown
    EXPECT_EQ(asked, QStringList{QStringLiteral("Nuevo Estilo/Nombre/Plantilla (1)")});

    // The proposal moves on past a name in use; Cancel gives nothing.
    Touch(path(QStringLiteral("Plantilla (1).QBF")));
    asked.clear();
    typed.reset();
    choice = 1; // "Nuevo..."
    EXPECT_TRUE(MenuPlantillaFlow(QStringLiteral("Estilo"), filter, tMenuPlantilla::mmGuardar, calls).isEmpty());
    EXPECT_EQ(shownItems, (QStringList{QStringLiteral("Nuevo..."), QStringLiteral("-"), QStringLiteral("Plantilla (1)")}));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Nuevo Estilo/Nombre/Plantilla (2)")});

    // A blank name, or one that names another folder, gives nothing.
    for (const QString& bad : {QStringLiteral("  "), QStringLiteral("../../x"), QStringLiteral("/\\:")}) {
        typed = bad;
        EXPECT_TRUE(MenuPlantillaFlow(QStringLiteral("Estilo"), filter, tMenuPlantilla::mmGuardar, calls).isEmpty())
            << bad.toStdString();
    }
}

TEST_F(TemplateMenuTest, OverwritingAndDeletingAreConfirmed)
{
    Touch(path(QStringLiteral("Dieta corta.QBF")));
    Touch(path(QStringLiteral("Larga.QBF")));
    const struct
    {
        tMenuPlantilla mode;
        int choice;
        int answer;
        const char* expected; // file name, or "" for none
        const char* title;    // confirmation asked, or "" for none
    } cases[] = {
        {tMenuPlantilla::mmAbrir, 1, 0, "Dieta corta.QBF", ""},
        {tMenuPlantilla::mmAbrir, 0, 0, "", ""},                      // menu cancelled
        {tMenuPlantilla::mmGuardar, 3, 1, "Dieta corta.QBF", "Sobrescribir ESTILO"},
        {tMenuPlantilla::mmGuardar, 4, 2, "", "Sobrescribir ESTILO"}, // "No"
        {tMenuPlantilla::mmGuardar, 2, 1, "", ""},                    // the separator
        {tMenuPlantilla::mmEliminar, 2, 1, "Larga.QBF", "Eliminar ESTILO"},
        {tMenuPlantilla::mmEliminar, 2, 2, "", "Eliminar ESTILO"},
    };
    for (const auto& c : cases) {
        choice = c.choice;
        answer = c.answer;
        confirmations.clear();
        const QString got = MenuPlantillaFlow(QStringLiteral("Estilo"), filter, c.mode, calls);
        const QString expected = *c.expected ? path(QString::fromUtf8(c.expected)) : QString();
        EXPECT_EQ(got, expected) << int(c.mode) << ' ' << c.choice;
        if (*c.title) {
            ASSERT_EQ(confirmations.size(), 1);
            EXPECT_TRUE(confirmations.first().startsWith(QString::fromUtf8(c.title))) << confirmations.first().toStdString();
        } else {
            EXPECT_TRUE(confirmations.isEmpty());
        }
    }
    // The question names the kind and the file in upper case.
    choice = 3;
    confirmations.clear();
    MenuPlantillaFlow(QStringLiteral("Estilo"), filter, tMenuPlantilla::mmGuardar, calls);
    EXPECT_TRUE(confirmations.value(0).contains(QStringLiteral("fichero de ESTILO que ya existente con el nombre \"DIETA CORTA\"")));
}

TEST(ChoiceMenus, CsvRowsQuoteAndDisarmFormulas)
{
    EXPECT_EQ(CsvRow({QStringLiteral("Pan"), QStringLiteral("12,5"), QStringLiteral("dice \"hola\""),
                      QStringLiteral("=1+1"), QStringLiteral("-2"), QStringLiteral("@x"), QStringLiteral("+y"),
                      QStringLiteral("a\nb"), QString()}),
              QStringLiteral("Pan,\"12,5\",\"dice \"\"hola\"\"\",\"'=1+1\",\"'-2\",\"'@x\",\"'+y\",\"a\nb\","));
    EXPECT_EQ(ProposedCsvFile(QString(), QStringLiteral("/data"), QStringLiteral("C:\\x\\Banco.VM11B")),
              QStringLiteral("/data/Banco.CSV"));
    EXPECT_EQ(ProposedCsvFile(QStringLiteral("/out/last.CSV"), QStringLiteral("/data"), QStringLiteral("Banco")),
              QStringLiteral("/out/Banco.CSV"));
}

TEST(ChoiceMenus, CsvFileIsWrittenAsAnsiOrRaises)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/a.CSV");
    WriteCsvFile(file, QStringLiteral("Año;Peña\r\n"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A\xF1o;Pe\xF1""a\r\n"));
    EXPECT_THROW(WriteCsvFile(dir.path() + QStringLiteral("/no/such/folder/b.CSV"), QStringLiteral("x")), AppError);
}

TEST(ChoiceMenus, ScramblerRoundTripMatchesTheLinkScrambler)
{
    for (const QString& text : {QStringLiteral("clave123"), QStringLiteral("Ñandú |x| 9"), QString()}) {
        const QString scrambled = EncriptaLocal_ProcedenteDe_SDS_dat(text, false);
        EXPECT_EQ(scrambled, ScrambleLinkText(text, 0));
        EXPECT_EQ(EncriptaLocal_ProcedenteDe_SDS_dat(scrambled, true), text);
        if (!text.isEmpty()) {
            EXPECT_NE(scrambled, text);
        }
    }
}

class ClosedDietTest : public FacadeFixture
{
};

TEST_F(ClosedDietTest, AClosedDietMarksItsRecordOnce)
{
    const QString patient = QStringLiteral("12000077");
    ASSERT_TRUE(facade->PostReg(patient, QStringLiteral("|Tabla:Paciente|Nombre:Ana|")));
    // Another patient's record naming a similar file, and the patient's own.
    ASSERT_TRUE(facade->PostReg(QStringLiteral("13000001"),
                                QStringLiteral("|Tabla:Fichero|Ref:12000078|File:12000078_Dieta 1.VM11D|")));
    ASSERT_TRUE(facade->PostReg(QStringLiteral("13000002"),
                                QStringLiteral("|Tabla:Fichero|Ref:12000077|File:12000077_Dieta 10.VM11D|")));
    ASSERT_TRUE(facade->PostReg(QStringLiteral("13000003"),
                                QStringLiteral("|Tabla:Fichero|Ref:12000077|File:12000077_Dieta 1.VM11D|")));

    EXPECT_FALSE(MarcarDietaCerrada(*facade, QStringLiteral("Datos\\12000077_Dieta 1.VM11D"), 0, 46000)); // not closed
    EXPECT_FALSE(MarcarDietaCerrada(*facade, QStringLiteral("Datos\\Libre.VM11D"), 45000, 46000));         // no patient
    EXPECT_TRUE(MarcarDietaCerrada(*facade, QStringLiteral("Datos\\12000077_Dieta 1.VM11D"), 45000, 46000.5));
    EXPECT_DOUBLE_EQ(GetRegFloat(facade->GetReg(QStringLiteral("13000003")), QStringLiteral("FechaDeCierre")), 46000.5);
    // The second call keeps the first date.
    EXPECT_FALSE(MarcarDietaCerrada(*facade, QStringLiteral("Datos\\12000077_Dieta 1.VM11D"), 45000, 47000));
    EXPECT_DOUBLE_EQ(GetRegFloat(facade->GetReg(QStringLiteral("13000003")), QStringLiteral("FechaDeCierre")), 46000.5);
    for (const char* other : {"13000001", "13000002"})
        EXPECT_EQ(GetRegStr(facade->GetReg(QString::fromLatin1(other)), QStringLiteral("FechaDeCierre")), QString());
}
