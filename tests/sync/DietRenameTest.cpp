// A diet kept without a patient, renamed on one computer of the practice:
// after a pass on each computer the other one has it under the new name only.

#include "SyncComputers.h"

#include "diet/DietFile.h"
#include "diet/DietFileActions.h"
#include "diet/UnitVelmora_Q11.h"
#include "shell/LocalDataFolderFiles.h"

using namespace synctest;

namespace {

using DietRenameTest = ServerTest;

QStringList ListedDiets(Computer& c)
{
    LocalDataFolderFiles files(c.root.path());
    return files.hacerDir(QStringLiteral("DietasCarpeta\\*.VM11D"), true).split(u'|', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(DietRenameTest, ADietRenamedOnOneComputerIsGoneOnTheOtherAfterAPass)
{
    auto a = std::make_unique<Computer>(QStringLiteral("A"), server->dataPort());
    auto b = std::make_unique<Computer>(QStringLiteral("B"), server->dataPort());
    const QDir rootA(a->root.path());
    rootA.mkpath(QStringLiteral("Bancos"));
    rootA.mkpath(QStringLiteral("DietasCarpeta"));
    QDir(b->root.path()).mkpath(QStringLiteral("DietasCarpeta"));
    {
        TVM_Q11 bank(QStringLiteral("Banco"), a->root.path());
        bank.OpenBDA(rootA.filePath(QStringLiteral("Bancos/Vacio.VM11B")), true);
        bank.CloseBDA();
    }
    TVM_Q11 vm(QStringLiteral("VM_Q11"), a->root.path());
    DietFileContext ctx(vm, a->root.path());
    ctx.connectBank(rootA.filePath(QStringLiteral("Bancos/Vacio.VM11B")));
    DietDocument doc;
    vm.Dieta = DietFile::newDiet();
    CargarGuardarDietaABS(doc, ctx, QStringLiteral("DietasCarpeta/Lunes.VM11D"), cgGuardar);
    doc.FullFilePath = QStringLiteral("DietasCarpeta/Lunes.VM11D");
    // Saved a while ago: file ages count in steps of two seconds.
    {
        QFile f(rootA.filePath(QStringLiteral("DietasCarpeta/Lunes.VM11D")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(a->manualPass(true));
    ASSERT_TRUE(b->manualPass(true));
    ASSERT_EQ(ListedDiets(*b), QStringList{QStringLiteral("Lunes.VM11D")});

    ASSERT_EQ(DietFileActions::renameInDietFolder(doc, ctx, QStringLiteral("Martes"), a->facade.get()),
              DietFileActions::RenameResult::Done);
    EXPECT_EQ(ListedDiets(*a), QStringList{QStringLiteral("Martes.VM11D")});
    ASSERT_TRUE(a->manualPass());
    ASSERT_TRUE(b->manualPass());
    EXPECT_EQ(ListedDiets(*b), QStringList{QStringLiteral("Martes.VM11D")});
    EXPECT_EQ(QFileInfo(QDir(b->root.path()).filePath(QStringLiteral("DietasCarpeta/Lunes.VM11D"))).size(), 0)
        << "the old diet is deleted on the other computer";
    EXPECT_GT(QFileInfo(QDir(b->root.path()).filePath(QStringLiteral("DietasCarpeta/Martes.VM11D"))).size(), 0);
    vm.CloseBDA();
}
