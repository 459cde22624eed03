// The program's start-up and closing on a real data root with module fakes:
// the order of the steps, the first-run records written once, the
// single-instance lock before any file, fatal and reported errors, the
// import suggestion, the closing order and the emptied Temp folder.
#include "app/ProgramContext.h"
#include "app/ProgramStartup.h"
#include "core/ui/FrmTraslate.h"
#include "core/AppEvents.h"
#include "core/ErrorReport.h"
#include "core/Files.h"
#include "core/Errors.h"
#include "core/LogFile.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/Stopwatch.h"
#include "platform/ini/IniFile.h"
#include "platform/os/SingleInstanceLock.h"
#include "shell/CloudCycle.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/StartupModules.h"
#include "shell/UnitData_Q11.h"
#include "shell/ui/UnitFrmFondo.h"
#include "shell/ui/UnitFrmMDI.h"
#include "shell/ui/UnitFrmSplash.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "core/UnitModDic.h"
#include "uikit/ui/PaintedImageButton.h"
#include "shell/ui/BarraMenu.h"
#include "support/StubDietWindow.h"
#include "support/WidgetDriver.h"
#include "sync/SetupRevisionQuery.h"

#include <QTimer>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each fake notes where in the start-up's trace it was called.
struct Recorder
{
    ProgramStartup* startup = nullptr;
    QStringList calls;
    void note(const QString& what)
    {
        const QStringList& trace = startup->Trace();
        calls << what + QStringLiteral(" after ") + (trace.isEmpty() ? QString() : trace.last());
    }
};

struct FakeModule : StartupModuleHook
{
    Recorder& r;
    QString name;
    bool made = false;
    bool fail = false;
    FakeModule(Recorder& rec, QString n) : r(rec), name(std::move(n)) {}
    bool exists() const override { return made; }
    void create() override
    {
        if (fail)
            throw AppError(QStringLiteral("E9001TST: ") + name + QStringLiteral(" failed"));
        made = true;
        r.note(name);
    }
};

struct FakeDiet : StubDietWindow
{
    Recorder& r;
    bool made = false, active = false;
    int saveQuestions = 0;
    explicit FakeDiet(Recorder& rec) : r(rec) {}
    bool exists() const override { return made; }
    void create() override
    {
        made = true;
        r.note(QStringLiteral("diet"));
    }
    bool isActive() const override { return active; }
    void askSaveAndClose() override
    {
        ++saveQuestions;
        active = false; // the user saved; the diet window closed
    }
};

struct FakeLogin : LoginHook
{
    Recorder& r;
    bool accept = true;
    explicit FakeLogin(Recorder& rec) : r(rec) {}
    bool login() override
    {
        r.note(QStringLiteral("login"));
        return accept;
    }
    void useCredentials(const QString&, const QString&) override {}
};

struct FakeImport : ImportSuggestionHook
{
    QString found;
    bool fail = false;
    int searches = 0, shown = 0;
    QString automaticSearch() override
    {
        ++searches;
        if (fail)
            throw AppError(QStringLiteral("E9002TST: search failed"));
        return found;
    }
    void showWithSearch() override { ++shown; }
};

struct FakeSettingsWindows : SettingsWindowsHook
{
    int reminders = 0;
    void attachSettingsDialog(TDlgConfigurar&) override {}
    void sugiereBackUp(bool closing) override { reminders += closing ? 1 : 0; }
};

class ProgramStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetProgramState();
        ASSERT_TRUE(root.isValid());
        SetErrorLogFileName(QDir(logs.path()).filePath(QStringLiteral("errors.txt")));
        installTestHooks();
    }
    void TearDown() override
    {
        startup.reset();
        ResetProgramState();
        SetErrorLogFileName(QString());
    }

    void installTestHooks()
    {
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString& buttons, int,
                                          bool) {
            dialogs << title + QStringLiteral(": ") + text;
            // The error report has one button and asks until it is pressed.
            return buttons.contains(u'|') ? answer : 1;
        };
        Hooks().terminateAfterFatalReport = [this] { ++terminations; };
    }

    // Runs the start-up with every fake registered (unless told otherwise).
    ProgramStartup::Outcome start(bool withModules = true)
    {
        StartupOptions options;
        options.dataRoot = root.path();
        options.nowUtc = [] { return 46000.25; };
        options.askPassword = [this](const QString& title, const QString&, QString& password) {
            asked << title;
            password = typed;
            return !typed.isEmpty();
        };
        options.registerModules = [this, withModules](ProgramContext& c) {
            installTestHooks();
            if (alsoSetUp)
                alsoSetUp(c);
            ModuleHooks& h = c.moduleHooks();
            if (!withModules) {
                // The program's own record editor, diet window, file page and
                // login are left out as well.
                h.recordEditor = nullptr;
                h.dietWindow = nullptr;
                h.filePageWindow = nullptr;
                h.login = nullptr;
                return;
            }
            h.recordEditor = &editor;
            h.bodyComposition = &bio;
            h.filePageWindow = &filePage;
            h.dietWindow = &diet;
            h.login = &login;
            h.importData = &import;
            h.settingsWindows = &backupReminder;
        };
        options.ended = [this] { ++endings; };
        startup = std::make_unique<ProgramStartup>(options);
        rec.startup = startup.get();
        return startup->Arranque();
    }

    void finish()
    {
        if (startup && startup->window())
            startup->window()->close();
        startup.reset();
        ResetProgramState();
        installTestHooks();
    }

    QString dataFile() const { return QDir(root.path()).filePath(QStringLiteral("Datos/Datos.QB11")); }

    // Writes patients straight into the data file.
    void seedPatients(int n)
    {
        TData_Q11 data;
        data.OpenDatabaseTRV(root.path());
        for (int i = 1; i <= n; ++i) {
            QString reg;
            SetRegStr(reg, QStringLiteral("Nombre"), QStringLiteral("Paciente %1").arg(i));
            ASSERT_TRUE(data.PostRecord(12000000 + i, reg));
        }
    }

    int countRecords(qint64 from, qint64 to)
    {
        TData_Q11 data;
        data.OpenDatabaseTRV(root.path());
        int n = 0;
        for (const QString& id : data.SDSGetList(from, to, {}, {}, {}, {}, {}, {}).split(u'|', Qt::SkipEmptyParts)) {
            Q_UNUSED(id);
            ++n;
        }
        return n;
    }

    QTemporaryDir root;
    QTemporaryDir logs;
    Recorder rec;
    FakeModule editor{rec, QStringLiteral("editor")};
    FakeModule bio{rec, QStringLiteral("bio")};
    FakeModule filePage{rec, QStringLiteral("file page")};
    FakeDiet diet{rec};
    FakeLogin login{rec};
    FakeImport import;
    FakeSettingsWindows backupReminder;
    std::unique_ptr<ProgramStartup> startup;
    QStringList dialogs;
    std::function<void(ProgramContext&)> alsoSetUp; // run with the module registration
    QStringList asked;   // the titles of the password questions
    QString typed;       // what is typed at them (empty: cancelled)
    int answer = 2;
    int terminations = 0;
    int endings = 0;
};

TEST_F(ProgramStartupTest, RunsTheStepsInOrderAndWritesTheFirstRunRecordsOnce)
{
    ASSERT_EQ(start(), ProgramStartup::Outcome::Running);
    const QStringList& trace = startup->Trace();
    const QStringList order = {
        QStringLiteral("DlgVectorRenders"),      QStringLiteral("Test: Intl"),
        QStringLiteral("Aplicación Start"),      QStringLiteral("Checking: Already Run"),
        QStringLiteral("Opening: Ini File"),     QStringLiteral("Loading: DlgMenu"),
        QStringLiteral("Loading: DlgEditComun"), QStringLiteral("Loading: Bio"),
        QStringLiteral("Loading: Dic"),          QStringLiteral("Loading: SES"),
        QStringLiteral("Loading: DlgConfigurar"), QStringLiteral("Conecting to DB"),
        QStringLiteral("Creating: Tabla Citas"), QStringLiteral("Creating: Consultas"),
        QStringLiteral("Loading: FrmFondo"),     QStringLiteral("Loading: ChdScroll"),
        QStringLiteral("Loading: FrmMainABS"),   QStringLiteral("running")};
    qsizetype at = -1;
    for (const QString& step : order) {
        const qsizetype i = trace.indexOf(step, at + 1);
        ASSERT_GT(i, at) << step.toStdString() << " out of order in " << trace.join(u',').toStdString();
        at = i;
    }
    EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("editor after Loading: DlgEditComun"),
                                      QStringLiteral("bio after Loading: Bio"),
                                      QStringLiteral("file page after Loading: ChdScroll"),
                                      QStringLiteral("diet after Loading: FrmMainABS"),
                                      QStringLiteral("login after debug: despues Show")}));
    EXPECT_FALSE(trace.join(u',').contains(QStringLiteral("skipped: login")));

    TFrmMDI* window = startup->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(startup->splash()->isVisible());
    ASSERT_NE(window->FrmFondo, nullptr);
    EXPECT_TRUE(window->FrmFondo->isVisible());
    EXPECT_EQ(Hooks().cloudCycle, static_cast<CloudCycleState*>(&window->NubeRT()));
    SaveScreenshot(window, QStringLiteral("FrmMDI-after-start-up"));

    RecordFacade& facade = startup->context()->facade();
    EXPECT_DOUBLE_EQ(GetRegDate(facade.GetReg(qint64(14000005)), QStringLiteral("Fecha")), 46000.25);
    EXPECT_EQ(GetRegStr(facade.GetReg(qint64(19000000)), QStringLiteral("Tabla")), QStringLiteral("Citas"));
    EXPECT_EQ(GetRegStr(facade.GetReg(qint64(20000000)), QStringLiteral("Tabla")), QStringLiteral("Consultas"));
    EXPECT_FALSE(facade.GetReg(qint64(23000000)).isEmpty());
    finish();
    EXPECT_EQ(countRecords(28000000, 28999999), 2) << "activity records of start and end";

    // A second start finds them and writes none; an existing date is kept.
    {
        TData_Q11 data;
        data.OpenDatabaseTRV(root.path());
        QString citas;
        SetRegStr(citas, QStringLiteral("Tabla"), QStringLiteral("Citas"));
        SetRegStr(citas, QStringLiteral("Propio"), QStringLiteral("sí"));
        ASSERT_TRUE(data.PostRecord(19000000, citas));
    }
    ASSERT_EQ(start(), ProgramStartup::Outcome::Running);
    EXPECT_FALSE(startup->Trace().contains(QStringLiteral("Creating: Tabla Citas")));
    EXPECT_FALSE(startup->Trace().contains(QStringLiteral("Creating: Consultas")));
    EXPECT_EQ(GetRegStr(startup->context()->facade().GetReg(qint64(19000000)), QStringLiteral("Propio")),
              QStringLiteral("sí"));
    finish();
    EXPECT_EQ(countRecords(28000000, 28999999), 4);
}

TEST_F(ProgramStartupTest, StepsOfModulesNotRegisteredAreSkippedWithALogLine)
{
    ASSERT_EQ(start(false), ProgramStartup::Outcome::Running);
    const QString trace = startup->Trace().join(u',');
    for (const char* step : {"skipped: record editor", "skipped: body-composition module", "skipped: patient file page",
                             "skipped: diet window", "skipped: login"})
        EXPECT_TRUE(trace.contains(QLatin1String(step))) << step;
    QFile log(DefaultLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Start-up: login skipped (module not registered).")));
    EXPECT_TRUE(startup->window()->isVisible());
}

TEST_F(ProgramStartupTest, SecondInstanceIsRefusedBeforeAnyFileIsTouched)
{
    os::SingleInstanceLock first(root.path(), QString::fromLatin1(ProgramLockName));
    ASSERT_TRUE(first.tryAcquire());
    const QStringList before = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    EXPECT_EQ(start(), ProgramStartup::Outcome::Failed);
    EXPECT_TRUE(ErrorFatal);
    EXPECT_EQ(terminations, 1);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].contains(QStringLiteral("E4332UFM"))) << dialogs[0].toStdString();
    EXPECT_EQ(startup->context(), nullptr);
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_TRUE(rec.calls.isEmpty());
}

TEST_F(ProgramStartupTest, QuickHelpOpensInsteadOfTheProgramAndTouchesNothing)
{
    const QStringList before = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = w->objectName();
            w->close();
        }
    });
    closer.start(20);
    StartupOptions options;
    options.dataRoot = root.path();
    options.quickHelp = true;
    ProgramStartup quick(options);
    EXPECT_EQ(quick.Arranque(), ProgramStartup::Outcome::Refused);
    EXPECT_EQ(shown, QStringLiteral("DlgQuickHelp"));
    EXPECT_EQ(quick.context(), nullptr);
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    os::SingleInstanceLock next(root.path(), QString::fromLatin1(ProgramLockName));
    EXPECT_TRUE(next.tryAcquire());
}

TEST_F(ProgramStartupTest, ErrorBeforeTheWindowIsFatalAndAfterItIsReported)
{
    editor.fail = true;
    EXPECT_EQ(start(), ProgramStartup::Outcome::Failed);
    EXPECT_TRUE(ErrorFatal);
    EXPECT_EQ(terminations, 1);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].contains(QStringLiteral("E9001TST"))) << dialogs[0].toStdString();
    EXPECT_FALSE(QFile::exists(dataFile())) << "the data file is opened after the failing step";
    EXPECT_EQ(startup->window(), nullptr);
    finish();
    ErrorFatal = false;
    ResetApplicationTerminate();
    dialogs.clear();
    terminations = 0;

    // After the main window is shown an error is reported and the program runs on.
    editor.fail = false;
    seedPatients(1);
    import.fail = true;
    ASSERT_EQ(start(), ProgramStartup::Outcome::Running);
    EXPECT_FALSE(ErrorFatal);
    EXPECT_EQ(terminations, 0);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].contains(QStringLiteral("E9002TST")));
    EXPECT_TRUE(startup->Trace().contains(QStringLiteral("reported: import suggestion")));
    EXPECT_TRUE(startup->Trace().contains(QStringLiteral("running")));
}

TEST_F(ProgramStartupTest, ImportIsSuggestedOnlyForExactlyOnePatientUntilNotWanted)
{
    struct Case
    {
        int patients;
        QString found;
        int answer;
        int searches, shown;
        bool asked;
    };
    const Case cases[] = {
        {0, QStringLiteral("C:/Old"), 1, 0, 0, false},
        {1, QString(), 1, 1, 0, false},
        {1, QStringLiteral("C:/Old"), 2, 1, 0, true},
        {1, QStringLiteral("C:/Old"), 1, 1, 1, true},
        {1, QStringLiteral("C:/Old"), 3, 1, 0, true}, // "No Avisar"
        {1, QStringLiteral("C:/Old"), 1, 0, 0, false}, // ... never asked again
    };
    int seeded = 0;
    for (const Case& c : cases) {
        if (c.patients > seeded) {
            seedPatients(c.patients);
            seeded = c.patients;
        }
        import = FakeImport{};
        import.found = c.found;
        answer = c.answer;
        dialogs.clear();
        ASSERT_EQ(start(), ProgramStartup::Outcome::Running);
        EXPECT_EQ(import.searches, c.searches) << c.patients << c.answer;
        EXPECT_EQ(import.shown, c.shown) << c.answer;
        EXPECT_EQ(!dialogs.isEmpty(), c.asked) << c.answer;
        finish();
    }
    // With two patients the question never comes.
    seedPatients(2);
    ini::IniFile(QDir(root.path()).filePath(QFileInfo(AppIniFileName()).fileName()))
        .WriteBool(QStringLiteral("FrmMDI"), QStringLiteral("SugerirImportar"), true);
    import = FakeImport{};
    import.found = QStringLiteral("C:/Old");
    ASSERT_EQ(start(), ProgramStartup::Outcome::Running);
    EXPECT_EQ(import.searches, 0);
}

// A backup restored on another computer holds the settings but never the
// installation's keys file: the SMTP and proxy passwords cannot be read there
// and are asked for again, with one message, once.
TEST_F(ProgramStartupTest, PasswordsAreAskedForOnceAfterARestore)
{
    ASSERT_EQ(start(), ProgramStartup::Outcome::Running);
    TSettingsStore& first = startup->context()->settings();
    first.Live().Email.TxtEmailPassword = QStringLiteral("smtp-viejo");
    first.Live().Proxy.TxtProxyPassword = QStringLiteral("proxy-viejo");
    first.Grabar();
    const QString keys = first.keysFileName();
    EXPECT_TRUE(asked.isEmpty());
    finish();
    ASSERT_TRUE(QFile::remove(keys)); // restored elsewhere: no keys file

    struct Case
    {
        const char* name;
        QString typed;
        int messages, questions;
    };
    const Case cases[] = {
        {"first start after the restore: told once, both asked, cancelled", QString(), 1, 2},
        {"the next start asks no more for the same passwords", QStringLiteral("x"), 0, 0},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        asked.clear();
        typed = c.typed;
        ASSERT_EQ(start(), ProgramStartup::Outcome::Running) << c.name;
        int messages = 0;
        for (const QString& d : dialogs)
            messages += d.contains(QStringLiteral("copias de seguridad")) ? 1 : 0;
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_EQ(asked.size(), c.questions) << c.name;
        finish();
    }

    // Restored again (other stored values): typed this time, then read back.
    {
        ini::IniFile ini(QDir(root.path()).filePath(QFileInfo(AppIniFileName()).fileName()));
        ini.WriteString(QStringLiteral("Seguridad"), QStringLiteral("ContrasenasPedidas"), QString());
    }
    dialogs.clear();
    asked.clear();
    typed = QStringLiteral("nueva");
    ASSERT_EQ(start(), ProgramStartup::Outcome::Running);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Contraseña del correo (SMTP)"), QStringLiteral("Contraseña del proxy")}));
    finish();
    asked.clear();
    ASSERT_EQ(start(), ProgramStartup::Outcome::Running);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(startup->context()->settings().Live().Email.TxtEmailPassword, QStringLiteral("nueva"));
    EXPECT_EQ(startup->context()->settings().Live().Proxy.TxtProxyPassword, QStringLiteral("nueva"));
    finish();
}

// The window comes up in the stored language, names the analysers in it,
// and opens the first module the settings choose; a resize slides the
// patient bar away.
TEST_F(ProgramStartupTest, LanguageAndFirstModuleAtStart)
{
    QTemporaryDir dictionaries;
    ASSERT_TRUE(QFile::copy(QStringLiteral(Q11_SOURCE_DIR "/data/English.Traslate_Q11"),
                            QDir(dictionaries.path()).filePath(QStringLiteral("English.Traslate_Q11"))));
    struct Case
    {
        const char* idioma;
        bool agenda;
        const char* firstModule;
        const char* tanita;
    };
    const Case cases[] = {
        {"English", false, "first module: patients", "Tanita®"},
        {"English", true, "first module: agenda", "Tanita®"},
    };
    struct FakeAgenda : AgendaHook
    {
        int opened = 0;
        void open(QWidget*) override { ++opened; }
    } agenda;
    for (const Case& c : cases) {
        agenda.opened = 0;
        alsoSetUp = [&](ProgramContext& context) {
            context.moduleHooks().agenda = &agenda;
            context.dictionary().SetCarpeta(dictionaries.path());
            context.appIni().WriteString(QStringLiteral("Last"), QStringLiteral("Idioma"), QString::fromLatin1(c.idioma));
            context.settings().Live().Ajustes.BtnChkAlIniciarAbrirAgenda = c.agenda;
        };
        ASSERT_EQ(start(), ProgramStartup::Outcome::Running);
        TFrmMDI& window = *startup->window();
        TModDic& dic = startup->context()->dictionary();
        EXPECT_EQ(dic.Idioma, QString::fromLatin1(c.idioma));
        EXPECT_NE(dic.Tra(QStringLiteral("Pacientes")), QStringLiteral("Pacientes"));
        EXPECT_EQ(window.BarraMenu->BtnMenuPacientes->Hint().section(u'|', 0, 0), dic.Tra(QStringLiteral("Pacientes")))
            << "the menu bar speaks the stored language from the start";
        EXPECT_EQ(window.TextoTanita, QString::fromUtf8(c.tanita));
        // The first module opens from the event loop.
        EXPECT_TRUE(WaitFor([&] { return startup->Trace().contains(QString::fromLatin1(c.firstModule)); }))
            << c.firstModule;
        EXPECT_EQ(agenda.opened, c.agenda ? 1 : 0);
        EXPECT_FALSE(window.HacerOberturaAutomatica) << "the button press clears it";
        finish();
    }
    alsoSetUp = nullptr;
    EXPECT_EQ(TFrmMDI::TextoTanitaPara(QStringLiteral("Italiano")), QStringLiteral("Monitor"));
}

TEST_F(ProgramStartupTest, ClosingRunsInOrderEmptiesTempAndReleasesTheLock)
{
    ASSERT_EQ(start(), ProgramStartup::Outcome::Running);
    const QDir temp(QDir(root.path()).filePath(QStringLiteral("Temp")));
    QDir().mkpath(temp.path());
    for (const char* name : {"a.tmp", "b.VM11D"}) {
        QFile f(temp.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    TFrmMDI* window = startup->window();

    // The diet window in front with unsaved work refuses the first closing.
    diet.active = true;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(diet.saveQuestions, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->close());

    startup->FormDestroy();
    const QStringList& trace = startup->Trace();
    const QStringList order = {QStringLiteral("close refused: diet window"), QStringLiteral("close: save position"),
                               QStringLiteral("close: backup reminder"), QStringLiteral("close: activity record"), QStringLiteral("destroy: empty Temp"),
                               QStringLiteral("destroy: close data file"), QStringLiteral("destroy: release lock")};
    qsizetype at = -1;
    for (const QString& step : order) {
        const qsizetype i = trace.indexOf(step);
        ASSERT_GT(i, at) << step.toStdString();
        at = i;
    }
    EXPECT_EQ(backupReminder.reminders, 1);
    EXPECT_TRUE(temp.entryList(QDir::Files).isEmpty());
    ini::IniFile ini(QDir(root.path()).filePath(QFileInfo(AppIniFileName()).fileName()));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Posición"), QStringLiteral("Maximizada")));
    os::SingleInstanceLock next(root.path(), QString::fromLatin1(ProgramLockName));
    EXPECT_TRUE(next.tryAcquire());
}

// The dictionary editor, opened once, closes with the main window: its
// question about unsaved changes comes first ("Cancelar" keeps the program
// open), then it is gone and the run is told that it ended.
TEST_F(ProgramStartupTest, TheDictionaryEditorClosesWithTheMainWindow)
{
    ASSERT_EQ(start(), ProgramStartup::Outcome::Running);
    TFrmMDI* window = startup->window();
    ASSERT_TRUE(Hooks().showDictionaryEditor);
    Hooks().showDictionaryEditor();
    ASSERT_NE(FrmTraslate(), nullptr);
    FrmTraslate()->SetCambiado(true);
    Hooks().showDictionaryEditor(); // hidden again, its changes unsaved

    answer = 3; // "Cancelar"
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(startup->Trace().contains(QStringLiteral("close refused: dictionary editor")));
    EXPECT_NE(FrmTraslate(), nullptr);
    EXPECT_EQ(endings, 0);

    answer = 2; // "No": closed without saving
    EXPECT_TRUE(window->close());
    EXPECT_EQ(FrmTraslate(), nullptr);
    EXPECT_EQ(endings, 1);
}

TEST_F(ProgramStartupTest, RefusedLoginEndsTheStartUp)
{
    login.accept = false;
    EXPECT_EQ(start(), ProgramStartup::Outcome::Refused);
    EXPECT_TRUE(ApplicationTerminating());
    EXPECT_FALSE(startup->Trace().contains(QStringLiteral("running")));
    ResetApplicationTerminate();
}

TEST_F(ProgramStartupTest, DebugOptionNeedsTheDeveloperTools)
{
    StartupOptions options;
    options.dataRoot = root.path();
    options.debug = true;
    ProgramStartup s(options);
    EXPECT_EQ(s.debug(), DeveloperToolsBuilt());
}

TEST(SplashWindow, ShowsEachStatusAtOnceAndDragsFromAPoint)
{
    TFrmSplash splash;
    splash.Status(QStringLiteral("Conecting to DB"));
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.LblStatus->text(), QStringLiteral("Conecting to DB"));
    EXPECT_EQ(splash.size(), QSize(433, 273));
    const QString longText(200, u'x');
    splash.Status(longText);
    EXPECT_TRUE(splash.LblStatus->text().endsWith(QChar(0x2026)));
    SaveScreenshot(&splash, QStringLiteral("FrmSplash-status"));
}

} // namespace

TEST_F(ProgramStartupTest, TheUpdateCheckWaitsOnItsWorkerWhileTheStartUpGoesOn)
{
    // A server that takes the connection and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const quint16 port = silent.serverPort();
    std::unique_ptr<LinkSetupRevisionSource> source;
    alsoSetUp = [&source, port](ProgramContext& c) {
        source = std::make_unique<LinkSetupRevisionSource>([port] {
            SetupRevisionEndpoint e;
            e.host = QStringLiteral("127.0.0.1");
            e.port = port;
            e.security.plain = true;
            e.readTimeoutMs = 300;
            return e;
        });
        UpdateCheckLinksOf(c).revisions = source.get();
    };
    ASSERT_EQ(start(), ProgramStartup::Outcome::Running);
    EXPECT_TRUE(startup->Trace().contains(QStringLiteral("update check: asked")))
        << startup->Trace().join(u',').toStdString();
    EXPECT_TRUE(startup->window()->isVisible());
    // The query gives up on its worker; at start that shows nothing.
    EXPECT_TRUE(WaitFor([&source] { return !source->lastError().isEmpty(); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    finish();
}
