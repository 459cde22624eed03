// The developer's pre-start window, built only with the developer tools: its
// settings survive a closing, "Sincronizar Datos" is appended once, the data
// file itself is refused as the replacement, and a confirmed replacement
// copies the chosen file over the data file. The local-servers switch in
// every build.
#include "core/Errors.h"
#include "core/Files.h"
#include "core/LocalServers.h"
#include "core/ProcessHooks.h"
#include "shell/ui/UnitFrmPreStart.h" // empty without the developer tools
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(LocalServersFlag, PointsEveryServerAtThisComputer)
{
    EXPECT_EQ(ServerHost(QStringLiteral("links.example")), QStringLiteral("links.example"));
    SetLocalServers(true);
    EXPECT_EQ(ServerHost(QStringLiteral("links.example")), QStringLiteral("127.0.0.1"));
    SetLocalServers(false);
}

#ifdef Q11_DEVELOPER_TOOLS

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(FrmPreStart, KeepsItsSettingsAndReplacesTheDataFileOnlyWhenConfirmed)
{
    ResetHooks();
    QTemporaryDir root;
    SetDataRootFolder(root.path());
    {
        TFrmPreStart window(root.path());
        window.CargarAjustes();
        window.CargarAjustes();
        EXPECT_EQ(window.CboPostStart->findText(QStringLiteral("Sincronizar Datos")),
                  window.CboPostStart->count() - 1);
        EXPECT_EQ(window.CboPostStart->count(), 17);
        window.CbxLocalServers->setChecked(true);
        window.CboPostStart->setCurrentIndex(7);
        SaveScreenshot(&window, QStringLiteral("FrmPreStart"));
        window.accept();
    }
    TFrmPreStart again(root.path());
    again.CargarAjustes();
    EXPECT_TRUE(again.CbxLocalServers->isChecked());
    EXPECT_EQ(again.CboPostStart->currentText(), QStringLiteral("Agenda"));

    int answer = 2;
    QString asked;
    Hooks().messageDlgChoice = [&](const QString&, const QString& text, const QString&, int, bool) {
        asked = text;
        return answer;
    };
    WriteFile(again.DataFile(), "current");
    EXPECT_THROW(again.CambiarFicheroDatos(again.DataFile()), AbortError);
    EXPECT_EQ(asked, QStringLiteral("Es el mismo fichero!!"));

    const QString other = QDir(root.path()).filePath(QStringLiteral("Otro.QB11"));
    WriteFile(other, "replacement");
    EXPECT_FALSE(again.CambiarFicheroDatos(other));
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Copiar \"") + other));
    EXPECT_TRUE(asked.endsWith(QStringLiteral("\r\nSeguro?")));
    QFile current(again.DataFile());
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    EXPECT_EQ(current.readAll(), "current");
    current.close();
    answer = 1;
    EXPECT_TRUE(again.CambiarFicheroDatos(other));
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    EXPECT_EQ(current.readAll(), "replacement");
    ResetHooks();
    SetDataRootFolder(QString());
}

#endif

} // namespace
