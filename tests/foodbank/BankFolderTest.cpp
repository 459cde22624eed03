// The bank files of "Bancos": list, facts, duplicate, rename, delete with
// their synchronisation registrations, and the save step of the editor on
// real files, checked afterwards with the sqlite3 program.
#include "EditorBankFixture.h"

#include "foodbank/BankEditorEngine.h"
#include "foodbank/BankFolder.h"
#include "support/QStringPrinter.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace BankEditor;

namespace {

// Each test gets its own temporary bank folder and an empty registration list. The bank is
// declared before the folder object because that object is built from the bank's root path, and
// members are built in order of declaration.
class BankFolderTest : public ::testing::Test
{
protected:
    // Runs the separate sqlite3 program on the file and returns its trimmed standard output,
    // waiting at most 20 seconds. The exit code and error output are not looked at, so a failed
    // call returns an empty string.
    QString sqlite(const QString& path, const QString& sql)
    {
        QProcess p;
        p.start("sqlite3", {path, sql});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    EditorBank bank;
    // Paths handed to the synchronisation callback, in call order and relative to the data root.
    // Tests clear the list before a step to see what that step alone registers.
    QStringList registered;
    CarpetaDeBancos carpeta{bank.root.path(), nullptr, [this](const QString& p) { registered << p; }};
};

TEST_F(BankFolderTest, ListDuplicateRenameAndDelete)
{
    EXPECT_EQ(carpeta.Lista(), QStringList{"Test"});
    // The number counts up past copies that exist: (1) while there is none, (2) once "Test (1)" is
    // on disk.
    EXPECT_EQ(carpeta.NombreParaCopia("Test"), "Test (1)");
    carpeta.Duplicar("Test", "Test (1)");
    EXPECT_EQ(carpeta.NombreParaCopia("Test"), "Test (2)");
    // Duplicating registers the copy alone; the source file has not changed.
    EXPECT_EQ(registered, QStringList{"Bancos/Test (1).VM11B"});

    // A change of letter case renames the file; the old name is the deletion mark.
    registered.clear();
    carpeta.Renombrar("Test (1)", "test (1)");
    EXPECT_TRUE(carpeta.Existe("test (1)"));
    EXPECT_EQ(QFileInfo(carpeta.Ruta("Test (1)")).size(), 0);
    // The list shows the renamed file but not the empty one left under the old name.
    EXPECT_EQ(carpeta.Lista(), (QStringList{"Test", "test (1)"}));
    // The new name is registered before the old one, whose emptied file also has to be
    // synchronised.
    EXPECT_EQ(registered, (QStringList{"Bancos/test (1).VM11B", "Bancos/Test (1).VM11B"}));
    // In Qt's permission flags the mask 0x0077 covers the group and other bits, so a zero result
    // leaves rights to the owner alone.
    EXPECT_EQ(QFile::permissions(carpeta.Ruta("test (1)")) & 0x0077, 0) << "owner-only";

    registered.clear();
    // Deleting hides the bank from the list but leaves a file at its path, and registers that
    // path.
    carpeta.Eliminar("test (1)");
    EXPECT_EQ(carpeta.Lista(), QStringList{"Test"});
    EXPECT_TRUE(QFileInfo::exists(carpeta.Ruta("test (1)")));
    EXPECT_EQ(registered, QStringList{"Bancos/test (1).VM11B"});

    EXPECT_FALSE(NombreDeFicheroValido("a/b"));
    EXPECT_FALSE(NombreDeFicheroValido("a?"));
    EXPECT_TRUE(NombreDeFicheroValido("Estándar 2"));
    // "Test" belongs to a live bank and "Test (1)" to the mark left by the rename, so the first
    // free name is "Test (2)". A name nobody uses comes back unchanged.
    EXPECT_EQ(carpeta.NombreLibre("Test"), "Test (2)") << "deletion marks keep their names";
    EXPECT_EQ(carpeta.NombreLibre("Nuevo"), "Nuevo");
}

TEST_F(BankFolderTest, FactsThroughAReadOnlyConnection)
{
    const HechosDeBanco h = LeeHechosDeBanco(bank.path);
    EXPECT_EQ(h.NumIng, 2);
    EXPECT_EQ(h.NumRec, 2);
    EXPECT_GE(h.NumNut, 2);

    const QString sinDic = bank.root.filePath("Bancos/SinDic.VM11B");
    QFile::copy(bank.path, sinDic);
    sqlite(sinDic, "DROP TABLE Dic;");
    // A missing Dic table is reported as -1, which keeps it apart from a count of 0, and the other
    // counts are still read.
    EXPECT_EQ(LeeHechosDeBanco(sinDic).NumDic, -1);
    EXPECT_EQ(LeeHechosDeBanco(sinDic).NumIng, 2);

    const QString basura = bank.root.filePath("Bancos/Basura.VM11B");
    QFile f(basura);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of x are no SQLite database; the reader must return zero counts instead of
    // throwing.
    f.write(QByteArray(4096, 'x'));
    f.close();
    const HechosDeBanco z = LeeHechosDeBanco(basura);
    EXPECT_EQ(z.NumNut, 0);
    EXPECT_EQ(z.NumDic, 0);
    EXPECT_EQ(z.NumRec, 0);
    EXPECT_EQ(QFileInfo(basura).size(), 4096) << "reading never writes";
}

TEST_F(BankFolderTest, SaveStepAnswers)
{
    // One row of the table: whether there is an edit, whether the question is skipped, the
    // dialog's answer, and what must follow from them.
    struct Case { const char* what; bool modified; bool sinPreguntar; int answer; bool asked; ResultadoGuardado result; bool stillModified; };
    // Answers are 1 for Sí, 2 for No, 3 for Cancelar and 0 for a closed dialog. The save button
    // row carries 3, which would cancel if the dialog were consulted.
    const Case cases[] = {
        {"nothing to save", false, false, 1, false, ResultadoGuardado::NadaQueGuardar, false},
        {"save button: no question", true, true, 3, false, ResultadoGuardado::Guardado, false},
        {"close: Sí", true, false, 1, true, ResultadoGuardado::Guardado, false},
        {"close: No clears the flag", true, false, 2, true, ResultadoGuardado::NoGuardado, false},
        {"close: Cancelar keeps it", true, false, 3, true, ResultadoGuardado::Cancelado, true},
        {"close: dialog closed", true, false, 0, true, ResultadoGuardado::Cancelado, true},
    };
    // The cases share one bank file, so a name saved by one is still there for the next. Their
    // order matters: "Acelgas 3" is saved by the second case and replaced by "Acelgas 1" in the
    // third, so the later cancel with answer 3 can still show that its name was not written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Motor motor(bank.root.path());
        motor.CargarBanco(bank.path);
        motor.SetModificado(false);
        if (c.modified)
            motor.Renombrar(Tabla::Ing, 12, QStringLiteral("Acelgas %1").arg(c.answer));
        bool asked = false;
        SeamsGuardado seams;
        // Stands in for the dialog: notes that it was asked, checks the texts and returns the
        // planned answer.
        seams.elegir = [&](const QString& title, const QString& text, const QString& buttons) {
            asked = true;
            EXPECT_EQ(title, "Banco Modificado");
            EXPECT_TRUE(text.endsWith("¿Desea guardar los cambios?"));
            EXPECT_TRUE(buttons.contains("TEST.VM11B"));
            return c.answer;
        };
        EXPECT_EQ(GuardaElBancoTRV(motor, carpeta, c.sinPreguntar, seams), c.result);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(motor.Modificado(), c.stillModified);
        // Read from the bank file by another program, so an edit that lives only in the engine's
        // working copy does not count as saved.
        const QString saved = sqlite(bank.path, "SELECT Nombre FROM Ing WHERE Id = 12");
        if (c.result == ResultadoGuardado::Guardado) {
            EXPECT_EQ(saved, QStringLiteral("Acelgas %1").arg(c.answer));
            EXPECT_TRUE(motor.resultado.seHanEfectuadoCambios);
        } else if (c.modified) {
            EXPECT_NE(saved, QStringLiteral("Acelgas %1").arg(c.answer));
        }
    }
    EXPECT_EQ(sqlite(bank.path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(QFile::permissions(bank.path) & 0x0077, 0) << "owner-only";
    // The list is not cleared between the cases, so this asks only that a save registered the bank
    // at some point.
    EXPECT_TRUE(registered.contains("Bancos/Test.VM11B"));
}

TEST_F(BankFolderTest, ReadOnlyBankIsSavedUnderANewNameAskedAgainWhileInUse)
{
    Motor motor(bank.root.path());
    motor.CargarBanco(bank.path);
    motor.Renombrar(Tabla::Ing, 12, QStringLiteral("Acelgas rojas"));
    QFile::setPermissions(bank.path, QFileDevice::ReadOwner);
    // Takes the name "Test_MOD1", so that the first proposal has to move on to "Test_MOD2".
    carpeta.Duplicar("Test", "Test_MOD1");
    registered.clear();
    // The raw bytes of the bank before the save, compared at the end to show that no part of it
    // was rewritten.
    const QByteArray original = [&] { QFile f(bank.path); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    QStringList proposals;
    SeamsGuardado seams;
    seams.elegir = [](const QString&, const QString& text, const QString&) {
        EXPECT_TRUE(text.contains("\"TEST.VM11B\" no puede modificarse"));
        return 1;
    };
    // The first answer is a name already in use, which must lead to a second question. The second
    // contains a question mark, which is dropped, so the bank is saved as "Mi banco".
    seams.pedirNombre = [&](const QString& proposed) -> std::optional<QString> {
        proposals << proposed;
        return proposals.size() == 1 ? QStringLiteral("Test_MOD1") : QStringLiteral("Mi banco?");
    };
    // The save button still asks for a read-only bank.
    EXPECT_EQ(GuardaElBancoTRV(motor, carpeta, true, seams), ResultadoGuardado::GuardadoComoNuevo);
    // The second question proposes the name that was just refused, not a newly computed one.
    EXPECT_EQ(proposals, (QStringList{"Test_MOD2", "Test_MOD1"}));
    const QString nuevo = carpeta.Ruta("Mi banco");
    EXPECT_EQ(sqlite(nuevo, "SELECT Nombre FROM Ing WHERE Id = 12"), "Acelgas rojas");
    EXPECT_EQ(sqlite(nuevo, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(registered, QStringList{"Bancos/Mi banco.VM11B"});
    EXPECT_FALSE(motor.Modificado());
    QFile f(bank.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original) << "the read-only bank is untouched";

    // Cancelling the name leaves the bank modified.
    motor.Renombrar(Tabla::Ing, 12, QStringLiteral("Acelgas verdes"));
    // An empty optional means that the name dialog was cancelled.
    seams.pedirNombre = [](const QString&) { return std::optional<QString>(); };
    EXPECT_EQ(GuardaElBancoTRV(motor, carpeta, false, seams), ResultadoGuardado::Cancelado);
    EXPECT_TRUE(motor.Modificado());
    QFile::setPermissions(bank.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace
