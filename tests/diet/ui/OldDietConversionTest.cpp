// A diet of the previous generation opened from the main window, as a user
// opens it: the ".VM8D" file becomes a diet file of the same name, shown in
// the diet window, and the older file goes only once the new one reads back.
// The older file is written here with test keys from the demo diet.
#include "diet/DietFile.h"
#include "diet/DietFileVM8D.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/Errors.h"
#include "core/LegacyKeys.h"
#include "core/ProcessHooks.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/ProgramWalk.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>

namespace {

// Turns a diet of the older text format into a current diet file by opening it from the main
// window. The fixture seeds the demo root, points the program to a file of test keys and records
// message boxes instead of showing them. writeOlderDiet encodes the demo diet under those keys and
// returns its lists, which one test compares with the converted file. The other test damages a
// byte and expects the older file to stay. The keys must be set before an older diet is written,
// and the session signed in before the window opens it.
class OldDietConversionTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ResetProgramState();
        SeedDemoRoot(root.path());
        ProgramFixture::SetUp();
        const QString keys = QDir(root.path()).filePath(QStringLiteral("claves.txt"));
        QFile f(keys);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One "name=value" pair to a line.
        f.write("ClaveVM8D=A test format key, 29 chars..\nClaveScrambleStr=Test scramble key\n");
        // Closed first, so that the text is on disk before the program is told to use the file.
        f.close();
        SetLegacyKeysFile(keys);
        // Records the text and answers 0, so no dialog can block the run and a test can demand
        // that there was no message.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            notices << title + QStringLiteral(": ") + text;
            return 0;
        };
    }
    void TearDown() override
    {
        // The window was built on the context, so it goes before the base class takes the program
        // down.
        window.reset();
        // The setting is made through a free function and would outlast this fixture.
        SetLegacyKeysFile(QString());
        ProgramFixture::TearDown();
    }

    QString path(const QString& rel) const { return QDir(root.path()).filePath(rel); }

    // The demo diet written as an older text file; gives its lists.
    DietFile::TypeLists writeOlderDiet(const QString& rel)
    {
        // A local object with its own bank connection; the main window does not exist yet and is
        // not involved.
        TVM_Q11 vm(QStringLiteral("Antigua"), root.path());
        DietFileContext ctx(vm, root.path());
        DietDocument doc;
        CargarGuardarDietaABS(doc, ctx, QStringLiteral("Datos/12000001_Dieta semanal.VM11D"), cgCargar);
        // Set here and looked for after the conversion, which shows that the name travelled
        // through the older file.
        doc.NombrePaciente = QStringLiteral("Paciente de antes");
        const QByteArray bytes = Vm8d::fileBytes(doc, ctx, 0);
        QFile f(path(rel));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // There is no explicit close: the destructor of f writes out the buffer on return, before
        // a caller opens the file.
        f.write(bytes);
        const DietFile::TypeLists lists = DietFile::typeLists(vm.Dieta, vm.CCA);
        vm.CloseBDA();
        return lists;
    }

    std::unique_ptr<TFrmMDI> window;
    QStringList notices;
};

TEST_F(OldDietConversionTest, OlderDietOpenedFromTheShellBecomesADietFile)
{
    const DietFile::TypeLists older = writeOlderDiet(QStringLiteral("DietasCarpeta/Antigua.VM8D"));
    // Two empty lists would compare equal below, so the source diet must have dishes.
    ASSERT_FALSE(older.ListaPlatos.isEmpty());
    context->session().EntrarComoMasterKey();
    window = std::make_unique<TFrmMDI>(*context);
    window->resize(1280, 800);
    window->show();

    // The path is relative to the root and has a backslash, although the file was written with a
    // forward slash; both name the same file.
    window->AbrirVelmora(QStringLiteral("DietasCarpeta\\Antigua.VM8D"), false, false);

    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("DietasCarpeta/Antigua.VM8D"))));
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("DietasCarpeta/Antigua.VM11D"))));
    // The new file, read from disk, holds the older diet.
    const DietFile::DietValues back = DietFile::readDietFile(root.path(), QStringLiteral("DietasCarpeta/Antigua.VM11D"));
    const DietFile::TypeLists now = DietFile::typeLists(back.diet, back.cca);
    EXPECT_EQ(now.ListaPlatos, older.ListaPlatos);
    EXPECT_EQ(now.ListaComidas, older.ListaComidas);
    EXPECT_EQ(now.ListaCCA, older.ListaCCA);
    EXPECT_EQ(back.patientName, QStringLiteral("Paciente de antes"));
    // And the diet window shows it.
    DietWindowHook* diet = context->moduleHooks().dietWindow;
    ASSERT_NE(diet, nullptr);
    EXPECT_TRUE(diet->dietFilePath().endsWith(QStringLiteral("Antigua.VM11D"))) << diet->dietFilePath().toStdString();
    EXPECT_TRUE(diet->isActive());
}

TEST_F(OldDietConversionTest, ARefusedOlderDietStaysAndNoDietFileIsLeft)
{
    writeOlderDiet(QStringLiteral("DietasCarpeta/Antigua.VM8D"));
    QFile f(path(QStringLiteral("DietasCarpeta/Antigua.VM8D")));
    // ReadWrite keeps the existing contents; WriteOnly would have emptied the file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Overwrites the fourth byte in place, so the length stays the same and the checksum no longer
    // fits.
    f.seek(3);
    f.write("X");
    f.close();
    context->session().EntrarComoMasterKey();
    window = std::make_unique<TFrmMDI>(*context);
    window->show();
    try {
        window->AbrirVelmora(QStringLiteral("DietasCarpeta\\Antigua.VM8D"), false, false);
        // Reached only when the call returns without throwing, which is a failure here.
        ADD_FAILURE() << "opened";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E9099ma: Invalid Checksum."));
    }
    // The refusal must leave the folder as it was: the older file present and no new one beside
    // it.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("DietasCarpeta/Antigua.VM8D"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("DietasCarpeta/Antigua.VM11D"))));
}

} // namespace
