// The data-folder file operations as the shell's hook: files under the data
// root by relative paths, and nothing outside it.

#include "core/Errors.h"
#include "shell/ModuleHooks.h"
#include "sync/DataFolderFilesHookImpl.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DataFolderHookTest, WritesReadsAndDatesFilesInsideTheDataRootOnly)
{
    QTemporaryDir root;
    DataFolderFilesHookImpl hook(root.path());
    hook.grabaFicheroBytes(QStringLiteral("Datos\\12_Notas.TXE"), "notas");
    QByteArray bytes;
    ASSERT_TRUE(hook.cargaFicheroBytes(QStringLiteral("Datos\\12_Notas.TXE"), bytes));
    EXPECT_EQ(bytes, QByteArray("notas"));
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("Datos/12_Notas.TXE"))));
    EXPECT_TRUE(hook.fileExists(QStringLiteral("Datos\\12_Notas.TXE"), true));
    EXPECT_GT(hook.fileDate(QStringLiteral("Datos\\12_Notas.TXE")), 40000);
    EXPECT_EQ(hook.fileDate(QStringLiteral("Datos\\none.txt")), 0);
    EXPECT_EQ(hook.hacerDir(QStringLiteral("Datos\\*.TXE"), false), QStringLiteral("12_Notas.TXE|"));
    EXPECT_FALSE(hook.cargaFicheroBytes(QStringLiteral("Datos\\none.txt"), bytes));
    EXPECT_THROW(hook.grabaFicheroBytes(QStringLiteral("..\\fuera.txt"), "x"), AppError);
    EXPECT_FALSE(hook.cargaFicheroBytes(QStringLiteral("..\\..\\etc\\passwd"), bytes));
    EXPECT_TRUE(hook.deleteFile(QStringLiteral("Datos\\12_Notas.TXE")));
    EXPECT_FALSE(hook.fileExists(QStringLiteral("Datos\\12_Notas.TXE"), false));
}
