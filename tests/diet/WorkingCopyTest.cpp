/*
 * Exercises the route by which a bank or diet is edited through a working copy in the Temp folder
 * and then written back over its file. The tests make files under the fixture's root, drive one or
 * more TVM_Q11 modules through OpenBDAComoTemporal, the Post calls and SaveBDATemporal, and check
 * the outcome on disk or through a second module. Saving closes the module, successful or not, so
 * a test that goes on with it opens the file again first. Whether a copy is reused hangs on
 * modification dates, which two tests set by hand.
 */
#include "diet/UnitVelmora_Q11.h"

#include "diet/BankFolder.h"

#include "core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace BankSchema;

namespace {

class WorkingCopy : public BankFolderTest
{
protected:
    // Creates a real bank or diet at a path relative to the root and returns its full path. The
    // folder is made first because the module is given only the file's path, and the local module
    // ends with the call, before the caller opens the file.
    QString makeFile(const QString& rel)
    {
        QDir(root.path()).mkpath(QFileInfo(path(rel)).path());
        TVM_Q11 vm(QStringLiteral("Maker"), root.path());
        vm.OpenBDA(path(rel), true);
        return path(rel);
    }

    // A missing Temp folder also gives an empty list, so empty means that no copy is left, not
    // that the folder exists.
    QStringList tempFiles() const
    {
        return QDir(path(QStringLiteral("Temp"))).entryList(QDir::Files);
    }
};

// Passes when none of the six group and other bits is set: rw------- passes, rw-r--r-- fails on
// two of them. Existence is tested too, because a missing file has no bits set and would pass. It
// serves for folders as well.
bool ownerOnly(const QString& path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFileInfo::exists(path) && (QFile::permissions(path) & others) == 0;
}

} // namespace

TEST_F(WorkingCopy, BanksDietsAndTheirCopiesAreTheirOwnersOnly)
{
    const auto expectOwnerOnly = [](const QString& file) {
        EXPECT_TRUE(ownerOnly(file)) << file.toStdString() << ' ' << std::oct << int(QFile::permissions(file));
    };
    const QString bank = makeFile(QStringLiteral("Bancos/Estandar.VM11B"));
    const QString diet = makeFile(QStringLiteral("DietasCarpeta/Semana.VM11D"));
    expectOwnerOnly(bank);
    expectOwnerOnly(diet);
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    vm.OpenBDAComoTemporal(bank, QStringLiteral("VM"), false);
    expectOwnerOnly(path(QStringLiteral("Temp")));
    expectOwnerOnly(vm.copiaTemporal());
    // The added row gives the save something to write. The bank's permissions are then checked
    // again, since writing it back must not widen them.
    vm.PostRow(TagGru, {{QStringLiteral("ID"), 1200001}, {QStringLiteral("Nombre"), QStringLiteral("Cremas")}});
    vm.SaveBDATemporal();
    expectOwnerOnly(bank);
    vm.OpenBDAComoTemporal(diet, QStringLiteral("DIETA"), false);
    expectOwnerOnly(vm.copiaTemporal());
    // A new bank made as a working copy of a file not there yet.
    vm.OpenBDAComoTemporal(path(QStringLiteral("Bancos/Nuevo.VM11B")), QStringLiteral("VM"), true);
    expectOwnerOnly(vm.copiaTemporal());
}

TEST_F(WorkingCopy, BankCopyIsSavedBackAndReusedWhenUnchanged)
{
    const QString bank = makeFile(QStringLiteral("Bancos/Estandar.VM11B"));
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    vm.OpenBDAComoTemporal(bank, QStringLiteral("VM"), false);
    EXPECT_TRUE(vm.EsBancoTemporal);
    // BancoActual names the file the user chose; copiaTemporal() names the file in Temp that is
    // being edited.
    EXPECT_EQ(vm.BancoActual, bank);
    EXPECT_TRUE(vm.copiaTemporal().startsWith(path(QStringLiteral("Temp/VM_"))));
    // Reconnected by its own name (the diet window's way): still the bank,
    // never its working copy.
    vm.OpenBDAComoTemporal(vm.BancoActual, QStringLiteral("VM"), false);
    EXPECT_EQ(vm.BancoActual, bank);
    vm.PostRow(TagGru, {{QStringLiteral("ID"), 1200001}, {QStringLiteral("Nombre"), QStringLiteral("Cremas")}});
    // The copy's path is taken before the save, because the save closes the module.
    const QString firstCopy = vm.copiaTemporal();
    vm.SaveBDATemporal();
    EXPECT_FALSE(vm.estaAbierta());
    EXPECT_EQ(QFileInfo(bank).lastModified(), QFileInfo(firstCopy).lastModified()); // the date travels with it

    // A second module opens the bank itself, so the row it finds must have reached the file and
    // not just the copy.
    TVM_Q11 direct(QStringLiteral("B"), root.path());
    direct.OpenBDA(bank, false);
    EXPECT_FALSE(direct.GetRow(TagGru, 1200001).isEmpty());
    direct.CloseBDA();

    // The copy now has the bank's date: opening again reuses it as it stands.
    vm.OpenBDAComoTemporal(bank, QStringLiteral("VM"), false);
    vm.PostEnLineas(QStringLiteral("SoloEnLaCopia"), QStringLiteral("1"));
    const QString copy = vm.copiaTemporal();
    vm.CloseBDA();
    // Posting to the copy moved its date, so it is set back to the bank's to make the copy count
    // as unchanged. The value was never saved to the bank: finding it after the next opening
    // proves that the copy was reused.
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QFileInfo(bank).lastModified(), QFileDevice::FileModificationTime);
    f.close();
    vm.OpenBDAComoTemporal(bank, QStringLiteral("VM"), false);
    EXPECT_EQ(vm.GetEnLineas(QStringLiteral("SoloEnLaCopia")), QStringLiteral("1"));
}

TEST_F(WorkingCopy, DietCopiesAreSeparateAndRemovedWhenDone)
{
    // Both diets have the same file name in different folders, so a copy named after the file name
    // alone would be shared by the two.
    const QString a = makeFile(QStringLiteral("Datos/12000001.VM11D"));
    const QString b = makeFile(QStringLiteral("DietasCarpeta/12000001.VM11D"));
    {
        TVM_Q11 va(QStringLiteral("A"), root.path());
        TVM_Q11 vb(QStringLiteral("B"), root.path());
        va.OpenBDAComoTemporal(a, QStringLiteral("VM"), false);
        vb.OpenBDAComoTemporal(b, QStringLiteral("VM"), false);
        EXPECT_NE(va.copiaTemporal(), vb.copiaTemporal());
        va.PostEnLineas(QStringLiteral("Quien"), QStringLiteral("A"));
        vb.PostEnLineas(QStringLiteral("Quien"), QStringLiteral("B"));
        va.SaveBDATemporal();
        vb.SaveBDATemporal();
        // A diet's copy goes as soon as it is saved, whereas a bank's copy is kept for reuse.
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(u',').toStdString();

        va.OpenBDAComoTemporal(a, QStringLiteral("VM"), false);
        EXPECT_EQ(va.GetEnLineas(QStringLiteral("Quien")), QStringLiteral("A"));
        EXPECT_FALSE(tempFiles().isEmpty());
    } // destroying the module closes the diet and removes its copy
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(u',').toStdString();

    // Reading the second diet directly shows that neither save landed in the other's file.
    TVM_Q11 vb(QStringLiteral("B"), root.path());
    vb.OpenBDA(b, false);
    EXPECT_EQ(vb.GetEnLineas(QStringLiteral("Quien")), QStringLiteral("B"));
}

TEST_F(WorkingCopy, MissingFileGivesANewCopyAndFailedSaveRaises)
{
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    const QString missing = path(QStringLiteral("Datos/Nueva.VM11D"));
    // The file is not there and creation is not asked for, yet an empty copy opens. The trouble
    // shows at the save, which has no folder to write into.
    vm.OpenBDAComoTemporal(missing, QStringLiteral("VM"), false);
    EXPECT_TRUE(vm.estaAbierta());
    EXPECT_EQ(vm.BancoActual, missing);
    try {
        vm.SaveBDATemporal(); // the folder Datos does not exist
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E1727UVMS: Temporal File Not Saved. ") + missing);
    }
    EXPECT_FALSE(vm.estaAbierta());
}

TEST_F(WorkingCopy, UpgradedCopyIsWrittenBackAtOnce)
{
    const QString bank = path(QStringLiteral("Bancos/Viejo.VM11B"));
    QDir(root.path()).mkpath(QStringLiteral("Bancos"));
    writeOldFamTable(bank, {db::intCol(QStringLiteral("ID")), db::textCol(QStringLiteral("Nombre"), 50)});
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    vm.OpenBDAComoTemporal(bank, QStringLiteral("VM"), false);
    EXPECT_TRUE(vm.estaAbierta());
    EXPECT_EQ(vm.BancoActual, bank);
    // Nothing was saved explicitly, so the new columns and table found below were written back by
    // the opening itself.
    vm.CloseBDA();

    db::Database check;
    check.open(bank);
    QStringList names;
    for (const db::ColumnDef& c : check.columns(QStringLiteral("Fam")))
        names << c.name;
    EXPECT_TRUE(names.contains(QStringLiteral("NoUsarEnListaCompra"))) << names.join(u',').toStdString();
    EXPECT_TRUE(check.tableExists(QStringLiteral("Borrados")));
}

TEST_F(WorkingCopy, CopyLeftWithUnsavedWritesIsTakenAgainFromTheFile)
{
    const QString bank = makeFile(QStringLiteral("Bancos/Estandar.VM11B"));
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    vm.OpenBDAComoTemporal(bank, QStringLiteral("VM"), false);
    const QString copy = vm.copiaTemporal();
    vm.CloseBDA();

    // A session that died leaves its unsaved writes in the copy's log, and
    // the copy's own date unchanged.
    // The image of such a crash: the files as they stand while the writer
    // still has them open, put back after it has gone.
    const QDateTime date = QFileInfo(copy).lastModified();
    {
        // The files are copied while the writer is open because SQLite, on closing the last
        // connection, normally moves the log into the database and deletes it.
        db::Database writer;
        writer.open(copy);
        writer.exec(QStringLiteral("CREATE TABLE Unsaved(x)"));
        ASSERT_TRUE(QFile::copy(copy, copy + QStringLiteral(".crash")));
        ASSERT_TRUE(QFile::copy(copy + QStringLiteral("-wal"), copy + QStringLiteral(".crash-wal")));
        writer.close();
    }
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-wal"));
    QFile::rename(copy + QStringLiteral(".crash"), copy);
    QFile::rename(copy + QStringLiteral(".crash-wal"), copy + QStringLiteral("-wal"));
    // With the old date restored, the copy looks unchanged by date, and the log beside it is the
    // sign of unsaved writes.
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(date, QFileDevice::FileModificationTime);
    f.close();

    vm.OpenBDAComoTemporal(bank, QStringLiteral("VM"), false);
    db::Query q(vm.database(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Unsaved'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 0) << "the unsaved table must not come back";
}

TEST_F(WorkingCopy, SavingOverAFileSomeoneHasOpenIsRefused)
{
    const QString bank = makeFile(QStringLiteral("Bancos/Estandar.VM11B"));
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    vm.OpenBDAComoTemporal(bank, QStringLiteral("VM"), false);
    vm.PostEnLineas(QStringLiteral("EnLaCopia"), QStringLiteral("1"));

    TVM_Q11 other(QStringLiteral("B"), root.path());
    other.OpenBDA(bank, false);
    other.PostEnLineas(QStringLiteral("DelOtro"), QStringLiteral("1"));
    EXPECT_THROW(vm.SaveBDATemporal(), AppError);
    EXPECT_EQ(other.GetEnLineas(QStringLiteral("DelOtro")), QStringLiteral("1"));
    // The other module has to let go of the bank before the second save can succeed.
    other.CloseBDA();

    vm.OpenBDAComoTemporal(bank, QStringLiteral("VM"), false);
    vm.PostEnLineas(QStringLiteral("EnLaCopia"), QStringLiteral("1"));
    vm.SaveBDATemporal();
    TVM_Q11 check(QStringLiteral("C"), root.path());
    check.OpenBDA(bank, false);
    EXPECT_EQ(check.GetEnLineas(QStringLiteral("EnLaCopia")), QStringLiteral("1"));
}
