// "Importar Banco de Velmora 7.0 y 7.1..." of the bank editor, walked as a
// user walks it: the question, the file, the diet types in the two-list
// selector, the name; the new bank read back with the sqlite3 program.
#include "diet/OlderFilesWriter.h"

#include "foodbank/UnitVM7.h"
#include "foodbank/ui/UnitDlgPersonalizarABS.h"

#include "core/ProcessHooks.h"
#include "core/ui/MessageDlgChoice.h"
#include "diet/DemoData.h"
#include "platform/ini/IniFile.h"
#include "shell/ShellContext.h"
#include "support/DemoBank.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "uikit/ui/UnitDlgSelect.h"

#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTimer>

#include <utility>

namespace {

class OlderBankImportWindowTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
        QDir(older.path()).mkpath("Orvane7/Bancos");
        QDir(older.path()).mkpath("Orvane7/Formatos");
        origen = older.filePath("Orvane7/Bancos/Clinica.VMB");
        TVM7 vm;
        vm.Ing.append();
        vm.Ing.fieldByName(u"Id").setAsInteger(5);
        vm.Ing.fieldByName(u"Nombre").setAsString("Garbanzo");
        vm.Ing.post();
        vm.GrabarBanco(origen);
        for (const char* f : {"Verano.vmp", "Invierno.vmp"})
            OlderFilesTest::WriteFile(older.filePath(QStringLiteral("Orvane7/Formatos/") + f),
                                      OlderFilesTest::VmpFile(".R1.", {}, {0}, {{{"1", "2", "3", "4"}}}, "|D|"));
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString& buttons, int def,
                                          bool main) {
            messages << title + ": " + text.left(40);
            if (!questionShot.isEmpty() && title == "Importar de Banco de Orvane 7 y 7.1" && text.startsWith("El proceso")) {
                TFrmMessageDlgChoice* w = MessageDlgChoiceWindow(main);
                w->Prepare(title, text, buttons, def, main);
                SaveScreenshot(w, std::exchange(questionShot, QString()));
                w->hide();
            }
            return answers.isEmpty() ? 1 : answers.takeFirst();
        };
    }

    QString sqlite(const QString& path, const QString& sql)
    {
        QProcess p;
        p.start("sqlite3", {path, sql});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString banco(const QString& nombre) const { return QDir(root.path()).filePath("Bancos/" + nombre + ".VM11B"); }

    // The editor with the file and name questions answered.
    void prepara(TDlgPersonalizarABS& dlg, const QString& nombre)
    {
        dlg.pedirFicheroAbrir = [this](const QString& title, const QString& folder, const QString& filter) {
            messages << "abrir: " + title + " en " + folder + " " + filter;
            return origen;
        };
        dlg.pedirTexto = [nombre, this](const QString& title, const QString& prompt, QString& value) {
            messages << title + ": " + prompt + " [" + value + "]";
            value = nombre;
            return true;
        };
    }

    // Acts on the two-list selector once it shows: takes the given diet types and presses OK.
    static void eligeEnElSelector(const QStringList& tomar, bool screenshot)
    {
        QTimer::singleShot(10, [tomar, screenshot] {
            TDlgSelect* d = DlgSelect();
            if (!d->isVisible() || !d->isModal()) {
                eligeEnElSelector(tomar, screenshot);
                return;
            }
            if (screenshot) {
                EXPECT_EQ(d->windowTitle(), "Seleccione los Formatos que desea importar en el banco: Clinica.VMB");
                EXPECT_EQ(d->LblNO->text(), "Formatos que no se importarán");
                SaveScreenshot(d, "DlgPersonalizarABS-importar7-formatos");
            }
            for (const QString& t : tomar) {
                const auto items = d->LbxNO->findItems(t, Qt::MatchExactly);
                ASSERT_EQ(items.size(), 1);
                d->LbxNO->setCurrentItem(items.front());
                d->MoverElemento(d->LbxNO);
            }
            d->accept();
        });
    }

    QTemporaryDir older;
    QString origen;
    QStringList messages;
    QList<int> answers;
    // The screenshot of the first question, for the test that sets its name.
    QString questionShot;
};

TEST_F(OlderBankImportWindowTest, TheQuestionsTheChosenTypesAndTheNewBank)
{
    questionShot = "DlgPersonalizarABS-importar7-pregunta";
    TDlgPersonalizarABS dlg(*context);
    dlg.show();
    prepara(dlg, "Clinica 7");
    eligeEnElSelector({"Verano.vmp"}, true);
    dlg.ImportarBancoDe70();

    EXPECT_EQ(sqlite(banco("Clinica 7"), "SELECT Id, Nombre FROM Ing WHERE Id = 5; SELECT Nombre FROM Formatos;"),
              "5|Garbanzo\nVerano");
    EXPECT_EQ(DlgSelect()->LbxNO->count(), 1);
    ASSERT_EQ(messages.size(), 4);
    EXPECT_TRUE(messages[1].startsWith("abrir: Seleccione el fichero de datos que desea usar... en "))
        << messages[1].toStdString();
    EXPECT_EQ(messages[2], "Nombre del Banco de Datos: Escriba el nombre del nuevo banco de datos [Clinica]");
    EXPECT_EQ(messages[3], "Importar de 7.0 y 7.1: El proceso de conversión a finalizado. E");
    EXPECT_EQ(context->appIni().ReadString("DlgPersonalizarABS", "LastDirImport7", {}), older.filePath("Orvane7/Bancos"));
    EXPECT_FALSE(dlg.LbxBancos->findItems("Clinica 7", Qt::MatchExactly).isEmpty()) << "listed";

    // Again under the same name: the replacement is asked, and refused.
    messages.clear();
    answers = {1, 2};
    eligeEnElSelector({"Invierno.vmp"}, false);
    dlg.ImportarBancoDe70();
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages[3], "Importar de Banco de Orvane 7 y 7.1: El fichero \"CLINICA 7.VM11B\" ya existe. ");
    EXPECT_EQ(sqlite(banco("Clinica 7"), "SELECT Nombre FROM Formatos;"), "Verano");
}

TEST_F(OlderBankImportWindowTest, EveryRefusalEndsWithoutAFile)
{
    TDlgPersonalizarABS dlg(*context);
    dlg.show();
    prepara(dlg, "Nuevo");

    answers = {2}; // "No" to the first question
    dlg.ImportarBancoDe70();
    EXPECT_EQ(messages.size(), 1) << "nothing more is asked";

    eligeEnElSelector({}, false); // OK with no diet type chosen
    dlg.ImportarBancoDe70();
    EXPECT_FALSE(messages.last().startsWith("Nombre del Banco")) << "the name is not asked";

    prepara(dlg, "Mal/Nombre");
    eligeEnElSelector({"Verano.vmp"}, false);
    dlg.ImportarBancoDe70();
    EXPECT_TRUE(messages.last().startsWith("Atención: Ha usado carácteres no válidos")) << messages.last().toStdString();

    // A damaged table: the error, and no bank.
    QFile f(origen);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() - 5); // the last table, `Dic`, is cut short
    f.close();
    prepara(dlg, "Nuevo");
    eligeEnElSelector({"Verano.vmp"}, false);
    try {
        dlg.ImportarBancoDe70(); // the menu shows the error (TDlgPersonalizarABS::ejecuta)
        ADD_FAILURE() << "a damaged bank is refused";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith("EL banco de datos no se ha podido cargar: la tabla \"Dic\""))
            << e.message().toStdString();
    }
    EXPECT_EQ(QDir(root.path() + "/Bancos").entryList({"Nuevo*", "Mal*"}, QDir::Files), QStringList{});
}

TEST_F(OlderBankImportWindowTest, AVersion8BankBecomesANewBankLoadedInTheEditor)
{
    OlderFilesTest::TestKeys keys;
    const QString q8 = older.filePath("Demo.VM8B");
    OlderFilesTest::WriteFile(q8, OlderFilesTest::Q8File({"I5|Nombre:Garbanzo|kcalorias:364|", "R9|Nombre:Cocido|"}));
    // A bank of that name is there already: the import takes the next free name.
    QFile::copy(QDir(root.path()).filePath("Bancos/" + DemoData::BankName), banco("Demo"));

    TDlgPersonalizarABS dlg(*context);
    dlg.show();
    dlg.pedirFicheroAbrir = [&](const QString&, const QString&, const QString& filter) {
        messages << filter;
        return q8;
    };
    dlg.ImportarBancoDeQ8();
    EXPECT_EQ(messages, QStringList{"Velmora 8 Bank (*.VM8B)|*.VM8B"});
    EXPECT_EQ(sqlite(banco("Demo (1)"), "SELECT Id, Nombre FROM Ing; SELECT Id, Nombre FROM Rec;"), "5|Garbanzo\n9|Cocido");
    EXPECT_EQ(dlg.motor().vm().BancoActual, banco("Demo (1)")) << "selected and loaded";

    // A file with a wrong check: refused, and no bank.
    QByteArray malo = OlderFilesTest::Q8File({"R9|Nombre:Cocido|"});
    malo.replace("Cocido", "Cocida");
    OlderFilesTest::WriteFile(q8, malo);
    EXPECT_THROW(dlg.ImportarBancoDeQ8(), AppError);
    EXPECT_FALSE(QFile::exists(banco("Demo (2)")));
}

} // namespace
