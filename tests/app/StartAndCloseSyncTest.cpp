// After the manual synchronisation dialog closes, with or without a pass, a
// user holding privilege "D" has the home-measurement count taken again.
//
// The synchronisation at start-up and at closing as the program runs it: an
// installation with the switch "synchronise at start and close" on and its
// cloud link pointing to our data server on loopback (TLS with a pinned test
// certificate). The program is started unattended; the manual dialog opens
// by itself at start-up, passes and closes, and again when the program
// closes itself. The server keeps the records and the log lines of both
// passes; the program leaves its last-synchronisation time.
#include "../sync/SyncFixture.h"

#include "app/ProgramContext.h"
#include "core/ProcessHooks.h"
#include "shell/ModuleHooks.h"
#include "shell/StartupModules.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"

#include "core/RecordText.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsModel.h"
#include "shell/UnitData_Q11.h"
#include "sync/CloudLinkSettings.h"
#include "sync/SyncRules.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CountingHome : HomeMeasurementsHook
{
    int resets = 0;
    bool hasPending() override { return false; }
    void reset() override { ++resets; }
};

// Shown and closed by the user without starting a pass.
struct ClosedUnused : SyncDialogHook
{
    int opened = 0;
    void open(bool, bool, QWidget*) override { ++opened; }
};

class SyncDialogClosedTest : public ProgramFixture
{
};

TEST_F(SyncDialogClosedTest, PrivilegeDTakesTheHomeMeasurementCountAgain)
{
    CountingHome home;
    ClosedUnused dialog;
    context->moduleHooks().homeMeasurements = &home;
    context->moduleHooks().syncDialog = &dialog;
    TFrmMDI window(*context);
    struct Case
    {
        const char* privileges;
        int resets;
    };
    for (const Case& c : {Case{"AD", 1}, Case{"A", 0}, Case{"D", 1}}) {
        TSESInstalacion inst;
        inst.SincroEnVivo = true;
        context->session() = TSES(inst);
        context->session().Privilegios = QLatin1String(c.privileges);
        home.resets = 0;
        const int before = dialog.opened;
        window.MenuDispatch->SincronizaNube(false);
        EXPECT_EQ(dialog.opened, before + 1) << c.privileges;
        EXPECT_EQ(home.resets, c.resets) << c.privileges;
    }
    context->moduleHooks().homeMeasurements = nullptr;
    context->moduleHooks().syncDialog = nullptr;
}

} // namespace

#ifdef Q11_PROGRAM_EXE

using namespace synctest;

namespace {

class StartAndCloseSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(serverDir.isValid());
        ASSERT_TRUE(root.isValid());
        store = std::make_shared<server::SqliteServerStore>(serverDir.filePath(QStringLiteral("server.db")));
        store->createAccount(Account, Secret);
        server::ServerConfig config;
        config.dataFolder = serverDir.path();
        config.dataPort = 0;
        config.linkPort = 0;
        config.security = Tls().security;
        server = std::make_unique<server::DataServer>(config, store);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        if (server)
            server->stop();
    }

    // The installation as the settings dialog would leave it.
    void configure(bool startAndClose)
    {
        ini::IniFile ini(QDir(root.path()).filePath(QFileInfo(QStringLiteral(Q11_PROGRAM_EXE)).baseName()
                                                    + QStringLiteral(".INI")));
        const QString inst = QString::fromUtf16(settings::SectionInstalacion);
        ini.WriteString(inst, QStringLiteral("Numero"), Account);
        ini.WriteBool(inst, QStringLiteral("SincroEnVivo"), true);
        ini.WriteString(QStringLiteral("Nube"), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
        ini.WriteInteger(QStringLiteral("Nube"), QStringLiteral("Puerto"), server->dataPort());
        ini.WriteString(QStringLiteral("Nube"), QStringLiteral("Instalacion"), QStringLiteral("INS"));
        CloudLinkSettings link;
        link.accountSecret = Secret;
        link.serverFingerprint = Tls().fingerprint;
        link.Write(ini);
        ini.WriteBool(QStringLiteral("DlgConfigurar"), QStringLiteral("BtnChkSincroNubeAlIniciarYCerrar"), startAndClose);
        ini.WriteBool(QStringLiteral("DlgConfigurar"), QStringLiteral("BtnChkAlIniciarBuscarActualizaciones"), false);
        ini.WriteBool(QStringLiteral("DlgConfigurar"), QStringLiteral("BtnChkAlIniciarMostrarNovedades"), false);
        ini.WriteInteger(QStringLiteral("DlgConfigurar"), QStringLiteral("BackUpAvisar"), settings::baNunca);
    }

    // One unattended run that logs in and closes itself after a second.
    QString run()
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(Q11_PROGRAM_EXE),
                      {QStringLiteral("--data-root"), root.path(), QStringLiteral("--close-after-ms"),
                       QStringLiteral("1000"), QStringLiteral("--login-user"), QStringLiteral("Admin"),
                       QStringLiteral("--password-stdin")});
        EXPECT_TRUE(program.waitForStarted(10000));
        program.write("clave-de-prueba-1\n");
        program.closeWriteChannel();
        if (!program.waitForFinished(120000)) {
            program.kill();
            program.waitForFinished(5000);
            ADD_FAILURE() << "the program did not close itself";
        }
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
        return errors;
    }

    QString serverLog()
    {
        db::Database db;
        db.open(serverDir.filePath(QStringLiteral("server.db")));
        QStringList out;
        db::Query q(db, QStringLiteral("SELECT Text FROM Logs ORDER BY rowid"));
        while (q.next())
            out << q.text(0);
        return out.join(u'\n');
    }

    int serverRecords()
    {
        TxData c;
        c.Security.pinnedSha256 = Tls().fingerprint;
        c.AccountSecret = Secret;
        c.SinVentanas = true;
        EXPECT_TRUE(c.Conectar(QStringLiteral("127.0.0.1"), server->dataPort()));
        EXPECT_TRUE(c.xAccedeANube(Account, QStringLiteral("UsarFormato2+UsarNubeABS")));
        return c.xRecordCount();
    }

    TDateTime lastSync()
    {
        TData_Q11 data;
        data.OpenDatabaseTRV(root.path());
        return GetRegFloat(data.GetRecord(syncrules::IdLastManualSync), QStringLiteral("LastSincro"));
    }

    QTemporaryDir serverDir;
    QTemporaryDir root;
    std::shared_ptr<server::SqliteServerStore> store;
    std::unique_ptr<server::DataServer> server;
};

TEST_F(StartAndCloseSyncTest, TheProgramSynchronisesWhenItStartsAndWhenItCloses)
{
    configure(true);
    const QString errors = run();
    // The dialog was not closed as one waiting for an answer.
    EXPECT_FALSE(errors.contains(QStringLiteral("DlgSincronizaNubeQ11"))) << errors.toStdString();
    const QString log = serverLog();
    EXPECT_EQ(log.count(QStringLiteral("> > > > ~START~INS~User:")), 2) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Terminó la sincronización hasta el final.")), 2) << log.toStdString();
    // The first run's records went up and the time of the pass was kept.
    EXPECT_GT(serverRecords(), 0);
    EXPECT_GT(lastSync(), 0);
}

TEST_F(StartAndCloseSyncTest, WithTheSwitchOffNothingIsSynchronised)
{
    configure(false);
    run();
    EXPECT_FALSE(serverLog().contains(QStringLiteral("~START~"))) << serverLog().toStdString();
    EXPECT_EQ(serverRecords(), 0);
}

} // namespace

#endif
