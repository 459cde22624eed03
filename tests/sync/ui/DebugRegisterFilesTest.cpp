// The synchronisation dialog's developer command "[Debug] RegistrarFicheros...":
// only in the developer build with the option "Debug", it registers the files
// of the program's masks under the data root for synchronisation.

#ifdef Q11_DEVELOPER_TOOLS

#include "core/CommandLine.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "support/ProgramFixture.h"
#include "sync/ui/UnitDlgSincronizaNubeQ11.h"

#include <QAction>
#include <QDir>
#include <QFile>

namespace {

using SyncDebugRegisterFiles = ProgramFixture;

} // namespace

TEST_F(SyncDebugRegisterFiles, TheCommandRegistersTheMasksFilesOnce)
{
    for (const char* name : {"Bancos/Propio.VM11B", "Datos/FotoReceta12.jpg", "DietasCarpeta/Ana.VM11D",
                             "Recursos/Informe.VM8C", "Bancos/notas.txt", "Datos/Otra.jpg"}) {
        const QString path = QDir(root.path()).filePath(QString::fromLatin1(name));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    MyCommandLine().InicializaTRV();
    MyCommandLine().Elementos.append({QStringLiteral("Debug"), true});
    TDlgSincronizaNubeQ11::Environment env;
    env.settings = &context->settings();
    env.dataRoot = root.path();
    env.registrarFichero = [this](const QString& file) { context->facade().RegistrarFicheroParaSincro(file); };
    TDlgSincronizaNubeQ11 dialog(env);
    MyCommandLine().Elementos.removeLast();
    ASSERT_NE(dialog.MnuDebugRegistrarFicheros, nullptr);
    EXPECT_TRUE(dialog.MnuDebugRegistrarFicheros->isVisible());
    EXPECT_EQ(dialog.MnuDebugRegistrarFicheros->text(), QStringLiteral("[Debug] RegistrarFicheros..."));

    const auto registered = [this] {
        return context->facade().GetList(26000001, 26999999, QString(), QStringLiteral("Id"), QString());
    };
    EXPECT_EQ(dialog.MnuDebugRegistrarFicherosClick(), 4);
    const QString ids = registered();
    EXPECT_EQ(ids.count(u'|'), 4) << ids.toStdString();
    QStringList files;
    for (const QString& id : ids.split(u'|', Qt::SkipEmptyParts))
        files << GetRegStr(context->facade().GetReg(id), QStringLiteral("File"));
    files.sort(Qt::CaseInsensitive);
    EXPECT_EQ(files.join(u';').toLower(),
              QStringLiteral("bancos/propio.vm11b;datos/fotoreceta12.jpg;dietascarpeta/ana.vm11d;recursos/informe.vm8c"))
        << files.join(u';').toStdString();
    // Again: each file keeps its one record.
    dialog.MnuDebugRegistrarFicherosClick();
    EXPECT_EQ(registered().count(u'|'), 4);
}

#endif
