// The manual synchronisation dialog against our data server on loopback over
// TLS: the pass runs on the manual worker and the dialog shows what it
// reports. The user's answers to the dialog's questions are scripted.

#include "../Socks5Relay.h"
#include "../SyncComputers.h"
#include "../SyncFixture.h"

#include "core/ProcessHooks.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/SettingsStore.h"
#include "shell/StartupModules.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "sync/CloudSync.h"
#include "sync/ManualPass.h"
#include "sync/SyncRules.h"
#include "sync/ui/UnitDlgSincronizaNubeQ11.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace synctest;

namespace {

// One row of the summary table by its caption: DEL, LOCAL, REMOTE, TOTAL.
QStringList SummaryRow(const QString& table, const QString& caption)
{
    for (const QString& line : table.split(u'\n')) {
        const QStringList cells = line.split(u'\t');
        if (cells.value(0) == caption)
            return cells.mid(2);
    }
    return {};
}

// Holds the worker at the event after the first orange bar (the end of the
// first batch) until the gate opens, so that the stop question is answered
// mid-exchange.
std::function<void(const ManualPassEvent&)> HoldAfterFirstOrange(std::shared_future<void> gate)
{
    auto seen = std::make_shared<bool>(false);
    return [gate, seen](const ManualPassEvent& e) {
        if (*seen) {
            gate.wait();
            return;
        }
        *seen = e.kind == ManualPassEvent::Kind::Progress && e.colour == ManualPassEvent::Colour::Orange;
    };
}

} // namespace

class SyncDialogTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(serverDir.isValid());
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

        sync = static_cast<CloudSync*>(context->moduleHooks().cloudSync);
        SyncSettingsSnapshot s = *sync->settings();
        s.account = Account;
        s.accountSecret = Secret;
        s.serverFingerprint = Tls().fingerprint;
        s.serverHost = QStringLiteral("127.0.0.1");
        s.serverPort = server->dataPort();
        s.installationNumber = QStringLiteral("INS");
        s.readTimeoutMs = 5000;
        settings = s;
        sync->setSettings(s);

        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int def, bool) {
            asked << title + u'|' + text;
            if (onAsk)
                onAsk(title);
            return answers.isEmpty() ? def : answers.takeFirst();
        };
        dlg = makeDialog(false);
    }

    void TearDown() override
    {
        dlg.reset();
        server->stop();
        ProgramFixture::TearDown();
    }

    std::unique_ptr<TDlgSincronizaNubeQ11> makeDialog(bool debug)
    {
        TDlgSincronizaNubeQ11::Environment env;
        env.sync = sync;
        env.settings = &context->settings();
        env.debug = debug;
        env.serverCopy = [] { return false; };
        env.userName = [] { return QStringLiteral("Ana"); };
        auto made = std::make_unique<TDlgSincronizaNubeQ11>(env);
        // Opened from the menu: the dialog stays after a pass.
        made->CerrarAlTerminar = false;
        made->show();
        return made;
    }

    void changeSettings(const std::function<void(SyncSettingsSnapshot&)>& change)
    {
        change(settings);
        sync->setSettings(settings);
    }

    // Waits, serving the dialog's events, until its pass has ended.
    bool waitForEnd()
    {
        QElapsedTimer timer;
        timer.start();
        while ((dlg->running() || sync->manualRunning()) && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
        return !dlg->running();
    }
    bool pass()
    {
        dlg->Sincronizar();
        EXPECT_TRUE(dlg->running());
        return waitForEnd();
    }

    QString log() const { return dlg->Mem->toPlainText(); }
    QString colour() const { return dlg->Pbr->property("colour").toString(); }
    TDateTime storedTime() { return GetRegFloat(context->facade().GetReg(syncrules::IdLastManualSync), QStringLiteral("LastSincro")); }
    int serverRecords()
    {
        auto c = client();
        return c->xRecordCount();
    }
    std::unique_ptr<TxData> client()
    {
        auto c = std::make_unique<TxData>();
        c->Security.pinnedSha256 = Tls().fingerprint;
        c->AccountSecret = Secret;
        c->SinVentanas = true;
        EXPECT_TRUE(c->Conectar(QStringLiteral("127.0.0.1"), server->dataPort()));
        EXPECT_TRUE(c->xAccedeANube(Account, QStringLiteral("UsarFormato2+UsarNubeABS")));
        return c;
    }
    QStringList serverLog()
    {
        db::Database db;
        db.open(serverDir.filePath(QStringLiteral("server.db")));
        QStringList out;
        db::Query q(db, QStringLiteral("SELECT Text FROM Logs ORDER BY rowid"));
        while (q.next())
            out << q.text(0);
        return out;
    }
    void putPatients(int n, int from = 1)
    {
        for (int i = from; i < from + n; ++i)
            ASSERT_TRUE(context->facade().PostReg(QString::number(12000000 + i),
                                                  QStringLiteral("|Tabla:Paciente|Nombre:P%1|").arg(i)));
    }

    QTemporaryDir serverDir;
    std::shared_ptr<server::SqliteServerStore> store;
    std::unique_ptr<server::DataServer> server;
    CloudSync* sync = nullptr;
    SyncSettingsSnapshot settings;
    std::unique_ptr<TDlgSincronizaNubeQ11> dlg;
    QStringList asked;
    QList<int> answers;
    std::function<void(const QString& title)> onAsk;
};

TEST_F(SyncDialogTest, APassSendsEverythingAndTheNextFindsNoChange)
{
    putPatients(5);
    ASSERT_TRUE(pass());
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Connect to 127.0.0.1:"))) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Synchro ALL data")));
    EXPECT_TRUE(log().contains(QStringLiteral("Synchro Finalized.")));
    EXPECT_EQ(colour(), QStringLiteral("rgb(0,128,0)"));
    const QString table = dlg->MemResumen->toPlainText();
    EXPECT_GE(SummaryRow(table, QStringLiteral("Add")).value(2).toInt(), 5) << table.toStdString();
    const TDateTime first = storedTime();
    EXPECT_GT(first, 0);
    EXPECT_GE(serverRecords(), 5);
    SaveScreenshot(dlg.get(), QStringLiteral("DlgSincronizaNubeQ11-compact"));

    // Nothing changed since: "No Changes Found" after the lists and at the
    // end, and no new time.
    ASSERT_TRUE(pass());
    EXPECT_EQ(log().count(QStringLiteral("No Changes Found")), 2) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Synchro data after: ")));
    EXPECT_EQ(storedTime(), first);
    EXPECT_EQ(SummaryRow(dlg->MemResumen->toPlainText(), QStringLiteral("Add")),
              (QStringList{QStringLiteral("-"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));

    // The server log holds the start line and both summaries of each pass.
    const QStringList lines = serverLog();
    const QString all = lines.join(u'\n');
    EXPECT_EQ(all.count(QStringLiteral("> > > > ~START~INS~User:Ana~PcID:")), 2) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("Resumen1:")), 2);
    EXPECT_EQ(all.count(QStringLiteral("Resumen2:#<9><9>DEL")), 0); // tabs travel as they are
    EXPECT_EQ(all.count(QStringLiteral("Resumen2:#\t\tDEL\tLOCAL\tREMOTE\tTOTAL<13><10>Count")), 2);
    EXPECT_EQ(all.count(QStringLiteral("Terminó la sincronización hasta el final.")), 2);
}

TEST_F(SyncDialogTest, TheSummaryTableCountsAMergeBothWays)
{
    // Another computer of the practice sends three patients and a file.
    Computer other(QStringLiteral("OTHER"), server->dataPort());
    for (int i = 1; i <= 3; ++i)
        other.put(12100000 + i, QStringLiteral("|Tabla:Paciente|Nombre:Otro%1|").arg(i));
    ASSERT_TRUE(other.manualPass(true));
    const int fromOther = serverRecords();
    putPatients(4);

    ASSERT_TRUE(pass()) << log().toStdString();
    const QString table = dlg->MemResumen->toPlainText();
    const QStringList head = table.split(u'\n').value(0).split(u'\t');
    EXPECT_EQ(head, (QStringList{QStringLiteral("#"), QString(), QStringLiteral("DEL"), QStringLiteral("LOCAL"),
                                 QStringLiteral("REMOTE"), QStringLiteral("TOTAL")}));
    const QStringList count = SummaryRow(table, QStringLiteral("Count"));
    EXPECT_EQ(count.value(2).toInt(), fromOther) << table.toStdString();
    EXPECT_EQ(count.value(3).toInt(), count.value(0).toInt() + count.value(1).toInt() + count.value(2).toInt());
    const QStringList add = SummaryRow(table, QStringLiteral("Add"));
    // The other computer's three patients are taken here; at least the four
    // new patients go the other way.
    EXPECT_EQ(add.value(1).toInt(), 3) << table.toStdString();
    EXPECT_GE(add.value(2).toInt(), 4);
    EXPECT_EQ(add.value(3).toInt(), add.value(1).toInt() + add.value(2).toInt());
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(GetRegStr(context->facade().GetReg(QString::number(12100000 + i)), QStringLiteral("Nombre")),
                  QStringLiteral("Otro%1").arg(i));
    for (const char* row : {"Refresh", "Delete", "Files To", "Db Lines", "---", "Process"})
        EXPECT_EQ(SummaryRow(table, QLatin1String(row)).size(), 4) << row;
}

TEST_F(SyncDialogTest, TheBarRunsWhileTheServerIsSearchedAndTheLinesScanned)
{
    // 400 records on the server (two pages of ids) and 50 here.
    Computer other(QStringLiteral("OTHER"), server->dataPort());
    for (int i = 1; i <= 400; ++i)
        other.put(12100000 + i, QStringLiteral("|Tabla:Paciente|Nombre:Otro%1|").arg(i));
    ASSERT_TRUE(other.manualPass(true));
    putPatients(50);
    const int remote = serverRecords();

    // What the dialog shows each time its bar moves, until the exchange.
    struct Seen
    {
        QString status;
        int value;
        int maximum;
    };
    std::vector<Seen> seen;
    QObject::connect(dlg->Pbr, &QProgressBar::valueChanged, dlg.get(), [&] {
        if (colour().isEmpty())
            seen.push_back({dlg->LblEstado->text(), dlg->Pbr->value(), dlg->Pbr->maximum()});
    });
    ASSERT_TRUE(pass()) << log().toStdString();
    const QString table = dlg->MemResumen->toPlainText();
    const QStringList count = SummaryRow(table, QStringLiteral("Count"));
    const int total = count.value(3).toInt();
    ASSERT_GT(total, remote);

    std::vector<Seen> find, scan;
    for (const Seen& s : seen) {
        if (s.status.startsWith(QStringLiteral("Find changes in server ")))
            find.push_back(s);
        else if (s.status.startsWith(QStringLiteral("Scan lines... ")))
            scan.push_back(s);
    }
    ASSERT_EQ(find.size(), 2u);
    EXPECT_TRUE(find[0].status.startsWith(QStringLiteral("Find changes in server %1% (300 +300 en ")
                                              .arg(FormatFloat(QStringLiteral("0.00"), 30000.0 / remote))))
        << find[0].status.toStdString();
    EXPECT_EQ(find[0].value, 300);
    EXPECT_EQ(find[1].value, remote);
    ASSERT_FALSE(scan.empty());
    // The first row scanned: "Scan lines... x%  1 +1".
    EXPECT_TRUE(scan[0].status.endsWith(QStringLiteral("  1 +1"))) << scan[0].status.toStdString();
    EXPECT_GT(scan[0].value, remote);
    int last = 0;
    for (const Seen& s : seen) {
        EXPECT_EQ(s.maximum, total) << s.status.toStdString();
        EXPECT_GE(s.value, last) << s.status.toStdString();
        last = s.value;
    }
    EXPECT_LE(last, total);
}

TEST_F(SyncDialogTest, StoppingDuringTheExchange)
{
    putPatients(10);
    ASSERT_TRUE(pass());
    const TDateTime first = storedTime();
    putPatients(400, 1000); // two batches

    // The stop question comes at the first orange bar; the worker waits at
    // that point until the user has answered.
    std::promise<void> answered;
    auto gate = answered.get_future().share();
    bool stopAsked = false;
    QString shot = QStringLiteral("DlgSincronizaNubeQ11-in-pass");
    sync->manual().beforeEvent = HoldAfterFirstOrange(gate);
    auto askOnce = [&] {
        QObject::connect(dlg->Pbr, &QProgressBar::valueChanged, dlg.get(), [&] {
            if (stopAsked || colour() != QStringLiteral("rgb(255,128,0)"))
                return;
            stopAsked = true;
            SaveScreenshot(dlg.get(), shot);
            dlg->reject(); // Escape
            answered.set_value();
        });
    };
    askOnce();
    answers = {1}; // "Sí"
    ASSERT_TRUE(pass());
    ASSERT_TRUE(stopAsked);
    EXPECT_TRUE(asked.value(0).startsWith(QStringLiteral("Detener Proceso|"))) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Synchro Canceled by user."))) << log().toStdString();
    EXPECT_EQ(colour(), QStringLiteral("rgb(255,0,0)"));
    EXPECT_EQ(storedTime(), first);
    EXPECT_TRUE(dlg->isVisible());
    SaveScreenshot(dlg.get(), QStringLiteral("DlgSincronizaNubeQ11-stopped"));

    // "No" lets the pass go on to its end.
    asked.clear();
    stopAsked = false;
    shot = QStringLiteral("DlgSincronizaNubeQ11-in-pass-going-on");
    answered = std::promise<void>();
    gate = answered.get_future().share();
    sync->manual().beforeEvent = HoldAfterFirstOrange(gate);
    answers = {2};
    ASSERT_TRUE(pass());
    EXPECT_TRUE(stopAsked);
    EXPECT_TRUE(log().contains(QStringLiteral("Synchro Finalized."))) << log().toStdString();
    EXPECT_GT(storedTime(), first);
    sync->manual().beforeEvent = nullptr;
}

// A caller that waited long enough (the web diet's publication) stops the
// pass of the dialog it opened to start and close: no stop question, the
// pass ends as stopped, and the dialog closes.
TEST_F(SyncDialogTest, StoppedByTheCallerWithoutTheQuestion)
{
    putPatients(10);
    ASSERT_TRUE(pass());
    const TDateTime first = storedTime();
    putPatients(400, 1000);
    dlg->hide();
    std::promise<void> released;
    auto gate = released.get_future().share();
    sync->manual().beforeEvent = HoldAfterFirstOrange(gate);
    bool stopped = false;
    QObject::connect(dlg->Pbr, &QProgressBar::valueChanged, dlg.get(), [&] {
        if (stopped || colour() != QStringLiteral("rgb(255,128,0)"))
            return;
        stopped = true;
        dlg->Detener();
        released.set_value();
    });
    bool closedByItself = false;
    QTimer::singleShot(60000, dlg.get(), [this] { dlg->done(0); }); // a safety net only
    QObject::connect(dlg.get(), &QDialog::accepted, dlg.get(), [&] { closedByItself = true; });
    dlg->OpenFor(true, false);
    sync->manual().beforeEvent = nullptr;
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(closedByItself);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Synchro Canceled by user."))) << log().toStdString();
    EXPECT_EQ(storedTime(), first);
}

TEST_F(SyncDialogTest, AClockSixMinutesOffExchangesNothing)
{
    putPatients(3);
    changeSettings([](SyncSettingsSnapshot& s) { s.localClockOffset = 6.0 / 1440.0; });
    ASSERT_TRUE(pass());
    EXPECT_TRUE(log().contains(QStringLiteral("Synchro Canceled by Error. Clock Error.\nLOC:"))) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("REM:")));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Error in Synchro|Clock Error.\r\nLOC:")));
    EXPECT_EQ(serverRecords(), 0);
    EXPECT_EQ(storedTime(), 0);
    // The dialog stays usable.
    EXPECT_TRUE(dlg->BtnIniciar->isEnabled());
    EXPECT_TRUE(dlg->BtnPumComandos->isEnabled());
    SaveScreenshot(dlg.get(), QStringLiteral("DlgSincronizaNubeQ11-error"));
}

TEST_F(SyncDialogTest, Wipes)
{
    putPatients(3);
    ASSERT_TRUE(pass());
    const int records = serverRecords();
    ASSERT_GT(records, 0);
    context->settings().Live().Ajustes.BtnChkSincroNubeAlIniciarYCerrar = true;

    struct Case
    {
        const char* name;
        bool sendOnly;
        bool fromMenu;
        bool recordsAndFiles;
        int answer;
        const char* error;
    };
    const Case cases[] = {
        {"send-only, records and files", true, true, true, 1, "E875dsn: OnlyOut mode active"},
        {"send-only, records", true, true, false, 1, "E885dsn: OnlyOut mode active"},
        {"cancelled from the menu", false, true, false, 2, nullptr},
        {"cancelled from the list", false, false, true, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        changeSettings([&](SyncSettingsSnapshot& s) { s.sendOnly = c.sendOnly; });
        answers = {c.answer};
        if (c.fromMenu) {
            (c.recordsAndFiles ? dlg->MnuDeleteFullRemoteData : dlg->MnuDeleteDataInRemote)->trigger();
        } else {
            dlg->OperacionMarcada(c.recordsAndFiles ? QStringLiteral("Borrar Nube") : QStringLiteral("Borrar Datos"))
                ->setCheckState(Qt::Checked);
        }
        ASSERT_TRUE(asked.value(0).startsWith(QStringLiteral("Borrar Datos|El borrado de los datos")));
        waitForEnd();
        if (c.error) {
            EXPECT_TRUE(log().contains(QStringLiteral("Synchro Canceled by Error. ") + QLatin1String(c.error)))
                << log().toStdString();
        }
        EXPECT_EQ(serverRecords(), records);
        EXPECT_EQ(dlg->OperacionMarcada(QStringLiteral("Borrar Nube"))->checkState(), Qt::Unchecked);
        EXPECT_EQ(dlg->OperacionMarcada(QStringLiteral("Borrar Datos"))->checkState(), Qt::Unchecked);
    }
    // Only a confirmed wipe switched synchronising at start and close off.
    EXPECT_FALSE(context->settings().Live().Ajustes.BtnChkSincroNubeAlIniciarYCerrar);
    changeSettings([](SyncSettingsSnapshot& s) { s.sendOnly = false; });

    // Confirmed from the menu: the account's records are gone.
    answers = {1};
    dlg->MnuDeleteDataInRemote->trigger();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(serverRecords(), 0);
    EXPECT_TRUE(log().startsWith(dlg->MnuDeleteDataInRemote->text())) << log().toStdString();
    EXPECT_TRUE(log().endsWith(dlg->MnuDeleteDataInRemote->text() + QStringLiteral(" FINALIZADO")));
    EXPECT_TRUE(serverLog().join(u'\n').contains(QStringLiteral("BORRARNUBE SOLO DATOS!!!:")));

    // Confirmed from the list: the same with the files.
    ASSERT_TRUE(pass());
    ASSERT_GT(serverRecords(), 0);
    answers = {1};
    dlg->OperacionMarcada(QStringLiteral("Borrar Nube"))->setCheckState(Qt::Checked);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(serverRecords(), 0);
    EXPECT_TRUE(serverLog().join(u'\n').contains(QStringLiteral("BORRARNUBE!!!:")));
}

TEST_F(SyncDialogTest, TheStartAndCloseSwitchIsSavedAndToldEachTime)
{
    const bool before = context->settings().Live().Ajustes.BtnChkSincroNubeAlIniciarYCerrar;
    dlg->hide();
    dlg->show(); // the item mirrors the setting at every show
    ASSERT_EQ(dlg->MnuHacerSincroAlIniciarYCerrarElPrograma->isChecked(), before);
    // Every command has its icon; the switch's tells its state.
    for (QAction* a : {dlg->MnuResetUTCLastSincro, dlg->MnuDeleteDataInRemote, dlg->MnuDeleteFullRemoteData,
                       dlg->MnuHacerSincroAlIniciarYCerrarElPrograma})
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    auto icono = [this] { return dlg->MnuHacerSincroAlIniciarYCerrarElPrograma->icon().pixmap(20, 20).toImage(); };
    const QImage antes = icono();
    dlg->MnuHacerSincroAlIniciarYCerrarElPrograma->trigger();
    EXPECT_NE(icono(), antes);
    EXPECT_EQ(context->settings().Live().Ajustes.BtnChkSincroNubeAlIniciarYCerrar, !before);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith(before ? QStringLiteral(" INACTIVA") : QStringLiteral(" ACTIVA")));
    {
        // Saved: a new store reads the new state.
        context->settings().Cargar();
        EXPECT_EQ(context->settings().Live().Ajustes.BtnChkSincroNubeAlIniciarYCerrar, !before);
    }
    dlg->MnuHacerSincroAlIniciarYCerrarElPrograma->trigger();
    context->settings().Cargar();
    EXPECT_EQ(context->settings().Live().Ajustes.BtnChkSincroNubeAlIniciarYCerrar, before);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(icono(), antes);
}

TEST_F(SyncDialogTest, ClosedBeforeItsStartItStartsNothing)
{
    putPatients(2);
    dlg->AutoStartAfterShow = true;
    dlg->TimerSincro.start();
    dlg->reject(); // Escape before the 100 ms are up
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->TimerSincro.isActive()) << "the start is dropped with the dialog";
    EXPECT_FALSE(dlg->running());
    EXPECT_FALSE(sync->manualRunning());
    EXPECT_EQ(serverRecords(), 0);
}

TEST_F(SyncDialogTest, StartingByItselfClosesAtTheEndAlsoAfterAnError)
{
    putPatients(2);
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing" : "working");
        asked.clear();
        changeSettings([&](SyncSettingsSnapshot& s) { s.localClockOffset = failing ? 1.0 : 0.0; });
        dlg->hide();
        bool closedByItself = false;
        // A safety net only: the dialog closes itself when the pass ends.
        QTimer::singleShot(60000, dlg.get(), [this] { dlg->done(0); });
        QObject::connect(dlg.get(), &QDialog::accepted, dlg.get(), [&] { closedByItself = true; });
        dlg->OpenFor(true, false);
        EXPECT_TRUE(closedByItself);
        EXPECT_FALSE(dlg->running());
        EXPECT_EQ(asked.size(), failing ? 1 : 0);
        EXPECT_TRUE(log().contains(failing ? QStringLiteral("Synchro Canceled by Error.")
                                           : QStringLiteral("Synchro Finalized.")))
            << log().toStdString();
    }
}

TEST_F(SyncDialogTest, TheProxyOfTheSettings)
{
    auto& proxy = context->settings().Live().Proxy;
    proxy.CbxProxyEnabled = true;
    proxy.TxtProxyHost = QStringLiteral("127.0.0.1");
    proxy.TxtProxyPort = QStringLiteral("abc");
    ASSERT_TRUE(pass());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Error in Synchro|Proxy Port Invalid"));

    // A SOCKS 5 proxy that requires user and password carries a whole pass.
    Socks5Relay relay(QStringLiteral("consulta"), QStringLiteral("secreta"));
    proxy.TxtProxyPort = QString::number(relay.port);
    proxy.CbxProxyRequireAuthentication = true;
    proxy.TxtProxyUser = QStringLiteral("consulta");
    proxy.TxtProxyPassword = QStringLiteral("secreta");
    putPatients(3);
    asked.clear();
    ASSERT_TRUE(pass());
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Synchro Finalized."))) << log().toStdString();
    EXPECT_EQ(relay.granted.load(), 1);
    EXPECT_GT(relay.relayed.load(), 0);
    EXPECT_GE(serverRecords(), 3);
}

TEST_F(SyncDialogTest, Screenshots)
{
    // The compact height without the option "Debug"; the full layout with it.
    EXPECT_EQ(dlg->height(), TDlgSincronizaNubeQ11::CompactHeight);
    EXPECT_FALSE(dlg->Mem->isVisible());
    EXPECT_FALSE(dlg->BtnDetalles->isVisible());
    SaveScreenshot(dlg.get(), QStringLiteral("DlgSincronizaNubeQ11-compact-empty"));
    dlg.reset(); // one dialog for the service at a time, as in the program
    auto full = makeDialog(true);
    EXPECT_EQ(full->height(), TDlgSincronizaNubeQ11::FullHeight);
    EXPECT_TRUE(full->Mem->isVisible());
    EXPECT_TRUE(full->ClbOperaciones->isVisible());
    // The list holds only operations that do something.
    QStringList captions;
    for (int i = 0; i < full->ClbOperaciones->count(); ++i)
        captions << full->ClbOperaciones->item(i)->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Borrar Nube"), QStringLiteral("Borrar Datos"),
                                     QStringLiteral("Reset Fecha UTC"), QStringLiteral("No Sincro"),
                                     QStringLiteral("--------------"), QStringLiteral("<=> Lineas")}));
    EXPECT_THROW(full->OperacionMarcada(QStringLiteral("Mostrar Listas")), Q11Error);
    putPatients(3);
    dlg = std::move(full);
    ASSERT_TRUE(pass());
    SaveScreenshot(dlg.get(), QStringLiteral("DlgSincronizaNubeQ11-full"));
    dlg->PumComandos->popup(dlg->BtnPumComandos->mapToGlobal(QPoint(0, dlg->BtnPumComandos->height())));
    SaveScreenshot(dlg->PumComandos, QStringLiteral("DlgSincronizaNubeQ11-commands"));
    dlg->PumComandos->hide();
}
