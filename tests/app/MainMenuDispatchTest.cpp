// The menu bar's dispatch on a whole program context with a logged-in user:
// every button opens its menu or its module window, or says plainly that the
// module is not available; disabled buttons and items do nothing.
#include "core/Errors.h"
#include "core/LocalServers.h"
#include "core/MessagingLinks.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "core/TextChecksums.h"
#include "core/TextRoutines.h"
#include "core/UnitModDic.h"
#include "diet/DemoData.h"
#include "platform/ini/IniFile.h"
#include "shell/CloudSyncService.h"
#include "shell/PatientLinks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/StartupModules.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "foodbank/ui/UnitFrmFF_ABS.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "shell/ui/BtnNubeRT.h"
#include "shell/ui/HintPanel.h"
#include "shell/ui/UnitDlgEmail.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include "shell/ModuleHooks.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/BarraMenu.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitFrmMDI.h"
#include "app/ProgramContext.h"
#include "support/ProgramFixture.h"
#include "support/PaintedPixels.h"
#include "support/Screenshot.h"
#include "support/QStringPrinter.h"
#include "support/StubDietWindow.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "support/DemoBank.h"
#include "support/LinkPayload.h"

#include <QApplication>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QShortcut>
#include <QTimer>

namespace {

class MainMenuDispatchTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            notices << text;
            return 0;
        };
        context->session().Privilegios = QStringLiteral("AGEDP");
        context->session().IdUsuario = 1;
        // The modules that register windows are tested on their own; here
        // their absence must be said, not faked.
        context->moduleHooks().agenda = nullptr;
        context->moduleHooks().patientListFrame = nullptr;
        context->moduleHooks().recordEditorWindow = nullptr;
        window = std::make_unique<TFrmMDI>(*context);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        ProgramFixture::TearDown();
    }

    TDlgMenu& menu() { return *window->MenuDispatch->MainMenu; }

    // Opens the button's menu, saves its picture and checks its items.
    void openMenu(PaintedImageButton* button, const QString& shot)
    {
        emit button->clicked();
        ASSERT_TRUE(WaitFor([this] { return menu().isVisible(); })) << shot.toStdString();
        WaitFor([this] { return !menu().Opening(); }, 30000); // the opening animation
        SaveScreenshot(&menu(), shot);
    }
    // Chooses an item and waits for the notice it gives (for `ms` where
    // none is expected).
    QString choose(TDlgMenu& m, int item, int ms = 30000)
    {
        notices.clear();
        m.ClickItem(item);
        WaitFor([this] { return !notices.isEmpty(); }, ms);
        return notices.value(0);
    }

    QStringList notices;
    std::unique_ptr<TFrmMDI> window;
};

QStringList Captions(const TDlgMenu& m)
{
    QStringList out;
    for (const MenuEntry& e : m.Entries())
        out << e.text;
    return out;
}

TEST_F(MainMenuDispatchTest, ButtonsWithoutTheirModuleSayItIsNotAvailable)
{
    SaveScreenshot(window.get(), "FrmMDI-menu-bar");
    emit window->BarraMenu->BtnMenuPacientes->clicked();
    ASSERT_TRUE(WaitFor([this] { return !notices.isEmpty(); }));
    EXPECT_TRUE(notices.last().contains("pacientes")) << notices.last().toStdString();
    EXPECT_FALSE(window->BarraPacientes->isVisible());

    notices.clear();
    emit window->BarraMenu->BtnMenuAgenda->clicked();
    ASSERT_TRUE(WaitFor([this] { return !notices.isEmpty(); }));
    EXPECT_TRUE(notices.last().contains("agenda"));

    // Nothing open: the reports button is disabled and does nothing.
    notices.clear();
    ASSERT_EQ(window->BarraMenu->BtnMenuInformes->BtnState, -1);
    // Greyed, it still shows its drawing: about the extent of its enabled
    // form, not one flat silver shape.
    PaintedImageButton* informes = window->BarraMenu->BtnMenuInformes;
    const int greyed = paintedpixels::DrawingPixels(informes);
    informes->BtnState = 0;
    const int enabled = paintedpixels::DrawingPixels(informes);
    informes->BtnState = -1;
    EXPECT_GT(greyed, 0);
    EXPECT_LT(greyed, enabled * 3 / 2) << "greyed " << greyed << " pixels, enabled " << enabled;
    emit window->BarraMenu->BtnMenuInformes->clicked();
    QCoreApplication::processEvents(); // what the click queued
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_FALSE(menu().isVisible());
}

TEST_F(MainMenuDispatchTest, AddMenuWithoutPatientOffersOnlyNewPatientAndCompany)
{
    openMenu(window->BarraMenu->BtnMenuAnadir, "MainMenu-Anadir-no-patient");
    EXPECT_EQ(Captions(menu()), (QStringList{"Nuevo Paciente", "Nueva Empresa"}));
    EXPECT_TRUE(choose(menu(), 1).contains("editor de registros"));
}

struct RecordingEditor : RecordEditorHook
{
    QList<NewRecordRequest> requests;
    int result = 2;
    int newRecord(const NewRecordRequest& r) override
    {
        requests << r;
        return result;
    }
    bool isCompany(const QString&) override { return false; }
    int ageYears(const QString&) override { return 40; }
};

TEST_F(MainMenuDispatchTest, AddMenuOpensTheRecordEditorWithTheKind)
{
    RecordingEditor editor;
    context->moduleHooks().recordEditorWindow = &editor;
    openMenu(window->BarraMenu->BtnMenuAnadir, "MainMenu-Anadir");
    menu().ClickItem(2); // "Nueva Empresa"
    ASSERT_TRUE(WaitFor([&editor] { return !editor.requests.isEmpty(); }));
    EXPECT_EQ(editor.requests.at(0).kind, "Datos Personales");
    EXPECT_TRUE(editor.requests.at(0).company);
    EXPECT_FALSE(editor.requests.at(0).tanitaManual);
    EXPECT_TRUE(notices.isEmpty());
    // Unless cancelled, the file page scrolls to the new record's section.
    struct Page : PatientFilePageHook
    {
        QStringList sections;
        void hideChangesPanel() override {}
        void closeDataTable() override {}
        void showPatient(const PatientPageShow&) override {}
        void showSection(const QString& title) override { sections << title; }
    } page;
    PatientFilePageHook* const realPage = context->moduleHooks().filePage;
    context->moduleHooks().filePage = &page;
    for (int result : {2, 1}) {
        editor.result = result;
        editor.requests.clear();
        openMenu(window->BarraMenu->BtnMenuAnadir, result == 2 ? "MainMenu-Anadir-section" : "MainMenu-Anadir-section-again");
        menu().ClickItem(1); // "Nuevo Paciente"
        ASSERT_TRUE(WaitFor([&editor] { return !editor.requests.isEmpty(); }));
    }
    EXPECT_EQ(page.sections, QStringList{QStringLiteral("TiFichaPaciente")});
    context->moduleHooks().filePage = realPage;
    // A kind that no section of the editor serves yet says so.
    editor.result = 0;
    openMenu(window->BarraMenu->BtnMenuAnadir, "MainMenu-Anadir-again");
    EXPECT_TRUE(choose(menu(), 1).contains("no está disponible"));
    context->moduleHooks().recordEditorWindow = nullptr;
}

TEST_F(MainMenuDispatchTest, PatientBarOpensWithTheRegisteredListAndOtherButtonsHideIt)
{
    window.reset();
    InstallServices(*context); // the patient list frame as the program registers it
    context->moduleHooks().agenda = nullptr;
    context->moduleHooks().recordEditorWindow = nullptr;
    window = std::make_unique<TFrmMDI>(*context);
    window->show();
    ASSERT_NE(context->moduleHooks().patientListFrame, nullptr);
    emit window->BarraMenu->BtnMenuPacientes->clicked();
    ASSERT_TRUE(WaitFor([this] { return window->BarraPacientes->isVisible(); }));
    EXPECT_EQ(window->BarraPacientes->width(), 400);
    SaveScreenshot(window.get(), "FrmMDI-patient-bar");
    EXPECT_TRUE(notices.isEmpty());
    // The splitter on its right edge sets the width and stores it.
    auto* splitter = window->BarraPacientes->findChild<QWidget*>(QStringLiteral("BtnResizeBarraPacientes"));
    ASSERT_NE(splitter, nullptr);
    const auto mouse = [splitter](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(x, 5), splitter->mapToGlobal(QPointF(x, 5)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(splitter, &e);
    };
    mouse(QEvent::MouseButtonPress, 4, Qt::LeftButton);
    mouse(QEvent::MouseMove, 104, Qt::LeftButton);
    EXPECT_EQ(window->BarraPacientes->width(), 500);
    mouse(QEvent::MouseMove, 904, Qt::LeftButton); // kept within 600
    EXPECT_EQ(window->BarraPacientes->width(), 600);
    mouse(QEvent::MouseMove, -46, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, -46, Qt::NoButton);
    EXPECT_EQ(window->BarraPacientes->width(), 550);
    EXPECT_EQ(context->appIni().ReadInteger("FrmMDI", "BarraPacientes_Width", 0), 550);
    emit window->BarraMenu->BtnMenuVelmora->clicked();
    EXPECT_FALSE(window->BarraPacientes->isVisible());
    window->MenuDispatch->MainMenu->close();
    // The next opening takes the stored width.
    WaitFor([] { return false; }, 300);
    emit window->BarraMenu->BtnMenuPacientes->clicked();
    ASSERT_TRUE(WaitFor([this] { return window->BarraPacientes->isVisible(); }));
    EXPECT_EQ(window->BarraPacientes->width(), 550);
}

TEST_F(MainMenuDispatchTest, DietMenuAndItsSubMenus)
{
    // A press releases any other button still showing pressed.
    window->BarraMenu->BtnMenuSoporte->BtnState = 100;
    openMenu(window->BarraMenu->BtnMenuVelmora, "MainMenu-Velmora");
    EXPECT_EQ(window->BarraMenu->BtnMenuSoporte->BtnState, 0);
    EXPECT_EQ(Captions(menu()),
              (QStringList{"Crear Dieta...", "Buscar Dieta...", "Personalizar BDA", "Banco de Interacciones..."}));
    EXPECT_TRUE(menu().Entries().at(2).enabled); // privilege P
    EXPECT_TRUE(menu().Entries().at(3).enabled);
    menu().ClickItem(1);
    ASSERT_TRUE(WaitFor([this] { return window->MenuDispatch->SubMenu && window->MenuDispatch->SubMenu->isVisible(); }));
    TDlgMenu& sub = *window->MenuDispatch->SubMenu;
    WaitFor([&sub] { return !sub.Opening(); }, 30000);
    SaveScreenshot(&sub, "MainMenu-Velmora-CrearDieta");
    // The menu that opened it stays open, the sub-menu beside it.
    EXPECT_TRUE(menu().isVisible());
    EXPECT_GE(sub.x(), menu().x() + menu().width() - 1);
    EXPECT_FALSE(sub.Entries().at(0).enabled); // "Paciente Actual" without a patient
    // "Paciente Nuevo" opens the new-diet wizard, which closes itself when
    // no patient was entered; nothing is said.
    EXPECT_TRUE(choose(sub, 2, 2000).isEmpty());
    // A choice in the sub-menu closes both.
    EXPECT_FALSE(menu().isVisible());

    // "Personalizar BDA" opens the food-bank editor on the bank in use.
    struct Recorder : BankEditorHook
    {
        QList<BankEditorRequest> requests;
        BankEditorResult open(const BankEditorRequest& r) override
        {
            requests << r;
            return {};
        }
    } recorder;
    BankEditorHook* const editor = std::exchange(context->moduleHooks().bankEditor, &recorder);
    openMenu(window->BarraMenu->BtnMenuVelmora, "MainMenu-Velmora-again");
    menu().ClickItem(3);
    ASSERT_TRUE(WaitFor([&] { return !recorder.requests.isEmpty(); }));
    EXPECT_EQ(recorder.requests[0].bank, "Estandar2022.VM11B");
    EXPECT_TRUE(recorder.requests[0].onlyWhenNoBankLoaded);
    context->moduleHooks().bankEditor = nullptr;
    openMenu(window->BarraMenu->BtnMenuVelmora, "MainMenu-Velmora-without-bank-editor");
    EXPECT_TRUE(choose(menu(), 3).contains("bancos"));
    context->moduleHooks().bankEditor = editor;

    // A click on the button while a sub-menu is open closes both.
    openMenu(window->BarraMenu->BtnMenuVelmora, "MainMenu-Velmora-third");
    menu().ClickItem(1);
    ASSERT_TRUE(WaitFor([this] { return window->MenuDispatch->SubMenu && window->MenuDispatch->SubMenu->isVisible(); }));
    emit window->BarraMenu->BtnMenuVelmora->clicked();
    EXPECT_TRUE(WaitFor([this] {
        return !menu().isVisible() && !(window->MenuDispatch->SubMenu && window->MenuDispatch->SubMenu->isVisible());
    }));
}

TEST_F(MainMenuDispatchTest, UtilitiesMenuEnablesByPrivilege)
{
    openMenu(window->BarraMenu->BtnMenuUtilidades, "MainMenu-Utilidades");
    ASSERT_EQ(menu().Entries().size(), 10);
    EXPECT_TRUE(menu().Entries().at(1).enabled);  // G
    EXPECT_TRUE(menu().Entries().at(4).enabled);  // E
    EXPECT_FALSE(menu().Entries().at(7).enabled); // no synchronisation here
    // (Estadísticas opens the statistics window: tests/practice/ui/StatisticsWindowTest.cpp.)
    // The photo library opens modal.
    QString shown;
    WhenShown([&shown] {
        QWidget* w = QApplication::activeModalWidget();
        shown = w->objectName();
        w->close();
    });
    menu().ClickItem(6);
    ASSERT_TRUE(WaitFor([&shown] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, "FrmCorvista");
}

TEST_F(MainMenuDispatchTest, UtilitiesOpensTheUserActivityWindowBesideTheMenu)
{
    openMenu(window->BarraMenu->BtnMenuUtilidades, "MainMenu-Utilidades-actividad");
    QString shown;
    WhenShown([&shown] {
        QWidget* w = QApplication::activeModalWidget();
        shown = w->objectName();
        SaveScreenshot(w, "DlgGestionDeActividadDeUsuarios-from-menu");
        w->close();
    });
    menu().ClickItem(4);
    ASSERT_TRUE(WaitFor([&shown] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, "DlgGestionDeActividadDeUsuarios");
    EXPECT_FALSE(menu().isVisible());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(MainMenuDispatchTest, UtilitiesWithoutPrivilegesDisableTheirItems)
{
    context->session().Privilegios.clear();
    openMenu(window->BarraMenu->BtnMenuUtilidades, "MainMenu-Utilidades-no-privileges");
    EXPECT_TRUE(menu().Entries().at(0).enabled);
    EXPECT_FALSE(menu().Entries().at(1).enabled);
    // A disabled item does nothing.
    notices.clear();
    menu().ClickItem(2);
    QCoreApplication::processEvents(); // what the click queued
    EXPECT_TRUE(menu().isVisible());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(MainMenuDispatchTest, SupportMenu)
{
    openMenu(window->BarraMenu->BtnMenuSoporte, "MainMenu-Soporte");
    ASSERT_EQ(menu().Entries().size(), 10);
    EXPECT_EQ(menu().Entries().at(3).atajo, "F1");
    EXPECT_TRUE(choose(menu(), 2).contains("soporte"));
}

} // namespace

namespace {

TEST_F(MainMenuDispatchTest, WhatsAppAsksForANationalNumberAndCancelsCleanly)
{
    QString buttons;
    Hooks().messageDlgChoice = [&buttons](const QString&, const QString&, const QString& b, int, bool) {
        buttons = b;
        return 1; // "Cancela"
    };
    window->MenuDispatch->OpenWhatsApp(QString(), "600 11 22 33", "Hola");
    EXPECT_TRUE(buttons.startsWith("Cancela|Añadir=")) << buttons.toStdString();
    EXPECT_TRUE(buttons.contains(" +34.600 11 22 33|"));
    buttons.clear();
    window->MenuDispatch->OpenWhatsApp(QString(), "6001122", "Hola");
    EXPECT_EQ(buttons, "Cancela|");
    EXPECT_THROW(window->MenuDispatch->OpenWhatsApp("00000001", "600112233", "x"), AppError);
    // An id without a patient does nothing.
    buttons.clear();
    window->MenuDispatch->OpenWhatsApp("00000099", QString(), "x");
    EXPECT_TRUE(buttons.isEmpty());
}

} // namespace

namespace {

QString PostPatient(RecordFacade& facade, const QString& password)
{
    const QString id = facade.GetNextId(QStringLiteral("12000000"));
    QString reg;
    SetRegStr(reg, QStringLiteral("Tabla"), QStringLiteral("Paciente"));
    SetRegStr(reg, QStringLiteral("Nombre"), QStringLiteral("Ana"));
    if (!password.isEmpty())
        SetRegStr(reg, QStringLiteral("Clave"), StrToHex(ScrambleLinkText(password, 0)));
    EXPECT_TRUE(facade.PostReg(id, reg));
    return id;
}

TEST_F(MainMenuDispatchTest, PatientWebLinkOverTheInstallationSettings)
{
    TSESInstalacion inst;
    inst.Numero = QStringLiteral("4711");
    context->session() = TSES(inst);
    context->settings().Live().Instalacion.PortalWeb = QStringLiteral("portal.example");
    context->settings().Live().OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks = true;
    RecordFacade& facade = context->facade();

    // The stored password (scrambled, in hexadecimal) gives the check value;
    // the password itself never enters the link.
    const QString withPassword = PostPatient(facade, QStringLiteral("secreto7"));
    const QString link = window->ObtenerLinkAOrvaneWebDelPaciente(withPassword);
    EXPECT_TRUE(link.startsWith("http://portal.example:9006/?SW=")) << link.toStdString();
    EXPECT_EQ(LinkPayload(link, "SW"), "4711|" + withPassword + "|" + ChecksumText6("secreto7"));
    // No stored password: never the one derivable from the id; the link is
    // refused unless the password the card will carry is given.
    const QString without = PostPatient(facade, QString());
    QString told;
    Hooks().messageDlgChoice = [&told](const QString&, const QString& text, const QString&, int, bool) {
        told = text;
        return 0;
    };
    EXPECT_THROW(window->ObtenerLinkAOrvaneWebDelPaciente(without), AbortError);
    EXPECT_TRUE(told.startsWith("E587ufp: El paciente no tiene Password.")) << told.toStdString();
    EXPECT_EQ(LinkPayload(::ObtenerLinkAOrvaneWebDelPaciente(*context, without, QStringLiteral("nuevo123")), "SW"),
              "4711|" + without + "|" + ChecksumText6("nuevo123"));
    // The setting off: account and id only.
    context->settings().Live().OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks = false;
    EXPECT_EQ(LinkPayload(window->ObtenerLinkAOrvaneWebDelPaciente(withPassword), "SW"), "4711|" + withPassword);

    // A password that stays out of the link need not exist.
    EXPECT_EQ(LinkPayload(window->ObtenerLinkAOrvaneWebDelPaciente(without), "SW"), "4711|" + without);
    context->settings().Live().OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks = true;

    // Five characters: a beep, the message as an untitled box, a silent abort.
    const QString shortOne = PostPatient(facade, QStringLiteral("12345"));
    int beeps = 0;
    QString title = QStringLiteral("unset");
    Hooks().beep = [&beeps] { ++beeps; };
    Hooks().messageDlgChoice = [&](const QString& t, const QString& text, const QString&, int, bool) {
        title = t;
        notices << text;
        return 0;
    };
    EXPECT_THROW(window->ObtenerLinkAOrvaneWebDelPaciente(shortOne), AbortError);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(title.isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.at(0).startsWith("E587ufm: Invalid Password Length < 6."));

    // Only a plain host from the settings; the local servers use loopback.
    context->settings().Live().Instalacion.PortalWeb = QStringLiteral("evil.example/x?y=");
    EXPECT_THROW(window->ObtenerLinkAOrvaneWebDelPaciente(withPassword), AppError);
    SetLocalServers(true);
    EXPECT_TRUE(window->ObtenerLinkAOrvaneWebDelPaciente(withPassword).startsWith("http://127.0.0.1:9006/?SW="));
    SetLocalServers(false);
}

TEST_F(MainMenuDispatchTest, WebAgendaLinkInTheSettingsDialog)
{
    TSESInstalacion inst;
    inst.Numero = QStringLiteral("4711");
    context->session() = TSES(inst);
    context->session().EntrarComoUsuario(QStringLiteral("Ana"), 9, QStringLiteral("AW"));
    TDlgConfigurar dialog(*context);
    // No portal host: no link to show (and no error in the dialog).
    EXPECT_TRUE(dialog.ObtenerLinkParaAgendaWeb().isEmpty());
    context->settings().Live().Instalacion.PortalWeb = QStringLiteral("portal.example");
    const QString link = dialog.ObtenerLinkParaAgendaWeb();
    EXPECT_TRUE(link.startsWith("http://portal.example:9003/?AW="));
    EXPECT_EQ(LinkPayload(link, "AW"), "4711|9|" + ChecksumText6("4711|9|"));
    // The token differs from call to call; the payload does not.
    EXPECT_EQ(LinkPayload(window->ObtenerLinkParaAgendaWeb(), "AW"), "4711|9|" + ChecksumText6("4711|9|"));
    context->session().EntrarComoUsuario(QStringLiteral("Ana"), 9, QStringLiteral("A"));
    EXPECT_EQ(LinkPayload(window->ObtenerLinkParaAgendaWeb(), "AW"), "4711|" + ChecksumText6("4711|"));
}

TEST_F(MainMenuDispatchTest, LanguageChangeRetranslatesTheButtonsEveryTime)
{
    TModDic& dic = context->dictionary();
    ASSERT_TRUE(QFile::copy(QStringLiteral(Q11_SOURCE_DIR "/data/English.Traslate_Q11"),
                            root.filePath(QStringLiteral("English.Traslate_Q11"))));
    dic.SetCarpeta(root.path());
    ASSERT_TRUE(dic.LoadFile(QStringLiteral("English")));
    const QString patients = dic.Tra(QStringLiteral("Pacientes"));
    for (int round = 0; round < 2; ++round) {
        window->AlCambiarDeIdioma(true);
        EXPECT_EQ(window->BarraMenu->BtnMenuPacientes->Hint(), patients + "|F2");
        EXPECT_EQ(window->BarraMenu->BtnMenuInformes->Hint(), dic.Tra(QStringLiteral("Informes")) + "|F4");
        EXPECT_EQ(window->BarraMenu->BtnMenuSoporte->Hint(), dic.Tra(QStringLiteral("Soporte")) + "|");
        // The diet module's button keeps its hint.
        EXPECT_EQ(window->BarraMenu->BtnMenuVelmora->Hint(), "Velmora|");
    }
    EXPECT_NE(patients, "Pacientes") << "the English dictionary translates the word";
    EXPECT_EQ(window->UltimoIdiomaEnEsteForm, "English");
    EXPECT_TRUE(window->windowTitle().startsWith("Orvane ")) << window->windowTitle().toStdString();
    // The caption names the logged-in user with the translated word.
    context->session().EntrarComoUsuario(QStringLiteral("Ana"), 3, QStringLiteral("A"));
    window->AlCambiarDeIdioma(false);
    EXPECT_TRUE(window->windowTitle().endsWith(" - " + dic.Tra(QStringLiteral("Usuario")) + ": Ana"))
        << window->windowTitle().toStdString();
    SaveScreenshot(window.get(), "FrmMDI-English");
}

TEST_F(MainMenuDispatchTest, ClosingThePatientContext)
{
    const QString id = PostPatient(context->facade(), QString());
    ASSERT_TRUE(context->facade().CargarPacienteID(id, false));
    ASSERT_GT(context->facade().IdPacienteActual(), 0);
    window->BarraPacientes->show();
    EXPECT_TRUE(window->CierraVentanas());
    EXPECT_LE(context->facade().IdPacienteActual(), 0);
    EXPECT_TRUE(context->facade().NombrePaciente.isEmpty());
    EXPECT_FALSE(window->BarraPacientes->isVisible());
    ASSERT_NE(window->FrmFondo, nullptr);
    // Nothing loaded: the reports button is disabled again.
    EXPECT_EQ(window->BarraMenu->BtnMenuInformes->BtnState, -1);
}

TEST_F(MainMenuDispatchTest, OptionButtonStoresTheChoiceInItsHint)
{
    PaintedImageButton option(QStringLiteral("BtnVrModo"), window.get());
    option.HelpContext = 2;
    // No sender: only the hint is written from the stored choice.
    window->GenBtnMenu(nullptr, &option, "Uno|Dos|Tres", "Modo");
    EXPECT_EQ(option.Hint(), "Modo: Tres");
    QTimer::singleShot(200, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<TDlgMenu*>(w); m && m->isVisible() && !m->EsMainMenu) {
                SaveScreenshot(m, "GenBtnMenu");
                m->ClickItem(1);
            }
    });
    window->GenBtnMenu(&option, &option, "Uno|Dos|Tres", "Modo");
    EXPECT_EQ(option.HelpContext, 0);
    EXPECT_EQ(option.Hint(), "Modo: Uno");
    // A disabled sender opens nothing.
    option.BtnState = -1;
    window->GenBtnMenu(&option, &option, "Uno|Dos|Tres", "");
    EXPECT_EQ(option.Hint(), "Uno");

    // The caller's dialog goes while the menu waits: the wait ends and its
    // buttons are not touched after.
    auto* dialog = new QWidget;
    auto* onDialog = new PaintedImageButton(QStringLiteral("BtnVrModo"), dialog);
    dialog->show();
    QTimer::singleShot(200, [dialog] { delete dialog; });
    window->GenBtnMenu(onDialog, onDialog, "Uno|Dos|Tres", "Modo");
    EXPECT_TRUE(WaitFor([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<TDlgMenu*>(w); m && m->isVisible() && !m->EsMainMenu)
                return false;
        return true;
    }));
}

struct FakePagePanels : FilePagePanelsHook
{
    bool evolution = true, map = false, history = true;
    bool isActive() const override { return true; }
    bool evolutionPanelVisible() const override { return evolution; }
    bool mapPanelVisible() const override { return map; }
    bool historyPanelVisible() const override { return history; }
    void toggleEvolutionPanel() override { evolution = !evolution; }
    void toggleMapPanel() override { map = !map; }
    void toggleHistoryPanel() override { history = !history; }
};

TEST_F(MainMenuDispatchTest, ViewTogglesActOnTheFilePageAndShowTheirState)
{
    FakePagePanels panels;
    context->moduleHooks().filePagePanels = &panels;
    ASSERT_TRUE(context->facade().CargarPacienteID(PostPatient(context->facade(), QString()), false));
    window->ActualizaBotones();
    TBarraMenu& bar = *window->BarraMenu;
    ASSERT_TRUE(bar.BtnVrBarraDerecha->isVisible());
    EXPECT_EQ(bar.BtnVrBarraDerecha->IconName, "BarraDerecha");
    emit bar.BtnVrBarraDerecha->clicked();
    EXPECT_TRUE(panels.map);
    EXPECT_EQ(bar.BtnVrBarraDerecha->IconName, "BarraDerecha_On");
    emit bar.BtnVrBarraHistorico->clicked();
    EXPECT_FALSE(panels.history);
    EXPECT_EQ(bar.BtnVrBarraHistorico->IconName, "BarraIzquierda");
    emit bar.BtnVrBarraInferior->clicked();
    EXPECT_FALSE(panels.evolution);
    SaveScreenshot(&bar, "BarraMenu-toggles");
    context->moduleHooks().filePagePanels = nullptr;
}

struct FakeSync : CloudSyncService
{
    int manual = 0;
    bool requestProbe(TDateTime) override { return false; }
    bool probeRunning() const override { return false; }
    int aBajar() const override { return -1; }
    bool ultimoFueOk() const override { return false; }
    bool requestBackgroundPass(qint64) override { return false; }
    bool backgroundRunning() const override { return false; }
    qint64 takeIdRegistroConCambios(qint64) override { return 0; }
    bool requestManualPass(bool) override { return ++manual > 0; }
    bool manualRunning() const override { return false; }
    void setBackgroundPaused(bool) override {}
    bool backgroundPaused() const override { return false; }
    bool syncInProgress() const override { return false; }
    TDateTime lastSyncTime() override { return 0; }
    int localChangesSince(TDateTime) override { return 0; }
};

// The synchronisation dialog opens beside the utilities button each time,
// not wherever it was last moved to.
TEST_F(MainMenuDispatchTest, SyncDialogOpensAtTheSamePlaceEachTime)
{
    // Kept by the context after the dialog, which it outlives.
    FakeSync& sync = context->keep(std::make_unique<FakeSync>());
    context->moduleHooks().cloudSync = &sync;
    TSESInstalacion inst;
    inst.ConServidorLocal = true;
    context->session() = TSES(inst);
    QList<QPoint> places;
    for (int i = 0; i < 2; ++i) {
        WhenShown([&places] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_NE(dlg, nullptr);
            places << dlg->pos();
            dlg->move(dlg->pos() + QPoint(60, 40)); // the user moves it aside
            dlg->close();
        });
        window->MenuDispatch->SincronizaNube(false);
    }
    ASSERT_EQ(places.size(), 2);
    EXPECT_EQ(places[1], places[0]);
    context->moduleHooks().cloudSync = nullptr;
}

TEST_F(MainMenuDispatchTest, KeysChatsLabelAndSecondClick)
{
    // Ctrl+S synchronises only while the action is enabled (a server copy here).
    FakeSync sync;
    context->moduleHooks().cloudSync = &sync;
    // Without the synchronisation dialog the worker runs the pass alone.
    context->moduleHooks().syncDialog = nullptr;
    window->MenuDispatch->SincronizaNube(false);
    EXPECT_EQ(sync.manual, 0);
    TSESInstalacion inst;
    inst.ConServidorLocal = true;
    context->session() = TSES(inst);
    for (QShortcut* key : window->findChildren<QShortcut*>())
        if (key->key() == QKeySequence(Qt::CTRL | Qt::Key_S))
            emit key->activated();
    EXPECT_EQ(sync.manual, 1);
    // With the cloud button showing, its cycle runs a pass shortly after.
    window->TimerNubeRT.stop();
    window->BtnNubeRT->show();
    window->MenuDispatch->SincronizaNube(false);
    EXPECT_TRUE(window->TimerNubeRT.isActive());
    EXPECT_EQ(window->TimerNubeRT.interval(), 100);
    window->TimerNubeRT.stop();
    context->moduleHooks().cloudSync = nullptr;

    // F4 with the reports button disabled: a beep and nothing else.
    int beeps = 0;
    Hooks().beep = [&beeps] { ++beeps; };
    window->MenuDispatch->ActInformeExecute();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(notices.isEmpty());

    // A click on the chats label without a chat dialog says so.
    context->moduleHooks().chat = nullptr;
    window->LblChats->resize(60, 20);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), window->LblChats->mapToGlobal(QPointF(5, 5)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->LblChats, &release);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.at(0).contains("chat"));

    // The press on the button that opened the menu closes it; where the
    // platform passes that press on to the button, its click opens nothing.
    context->session().EntrarComoUsuario(QStringLiteral("Ana"), 1, QStringLiteral("AGEDP"));
    PaintedImageButton* soporte = window->BarraMenu->BtnMenuSoporte;
    const auto press = [](QWidget* w, QEvent::Type type, const QPoint& globalPos) {
        const QPointF local = w->mapFromGlobal(QPointF(globalPos));
        QMouseEvent e(type, local, QPointF(globalPos), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    openMenu(soporte, "MainMenu-Soporte-second-click");
    const QPoint onButton = soporte->mapToGlobal(soporte->rect().center());
    press(&menu(), QEvent::MouseButtonPress, onButton);
    ASSERT_FALSE(menu().isVisible());
    press(soporte, QEvent::MouseButtonPress, onButton); // passed on, as that press
    press(soporte, QEvent::MouseButtonRelease, onButton);
    QCoreApplication::processEvents(); // what the click queued
    EXPECT_FALSE(menu().isVisible());
    // The next click opens it again at once.
    press(soporte, QEvent::MouseButtonPress, onButton);
    press(soporte, QEvent::MouseButtonRelease, onButton);
    EXPECT_TRUE(WaitFor([this] { return menu().isVisible(); }));
    // A menu closed by Escape or a click elsewhere: the button's next click
    // opens it at once, however soon it comes.
    menu().close();
    ASSERT_FALSE(menu().isVisible());
    emit soporte->clicked();
    EXPECT_TRUE(WaitFor([this] { return menu().isVisible(); }));
    menu().close();
    // A menu that stays open for its sub-menus closes on a click of its button.
    openMenu(window->BarraMenu->BtnMenuUtilidades, "MainMenu-Utilidades-second-click");
    emit window->BarraMenu->BtnMenuUtilidades->clicked();
    EXPECT_TRUE(WaitFor([this] { return !menu().isVisible(); }));
    QCoreApplication::processEvents(); // what the click queued
    EXPECT_FALSE(menu().isVisible());
    EXPECT_TRUE(WaitFor([this] { return window->BarraMenu->BtnMenuUtilidades->BtnState != 100; }));
}

} // namespace

namespace {

TEST_F(MainMenuDispatchTest, SupportEmailGoesToTheSupportAddressOnly)
{
    TSESInstalacion inst;
    inst.Cliente = QStringLiteral("C-77");
    context->session() = TSES(inst);
    context->settings().Live().Instalacion.SoporteEmail = QStringLiteral("soporte@example.com");
    QString recipient;
    bool recipientEditable = true;
    QString hidden;
    WhenShown([&] {
        auto* email = qobject_cast<TDlgEmail*>(QApplication::activeModalWidget());
        ASSERT_NE(email, nullptr);
        recipient = email->TxtDestinatario->text();
        recipientEditable = email->TxtDestinatario->isEnabled();
        hidden = email->TextoEscondido;
        SaveScreenshot(email, "DlgEmail-soporte");
        email->reject();
    });
    window->MenuDispatch->SoporteItemClick(3);
    EXPECT_EQ(recipient, "soporte@example.com");
    EXPECT_FALSE(recipientEditable);
    EXPECT_TRUE(hidden.contains("Cliente: C-77   Version: "));
    // A page that is not a web address is not opened.
    context->settings().Live().Instalacion.SoporteBlog = QStringLiteral("/usr/bin/xterm");
    window->MenuDispatch->SoporteItemClick(6);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.at(0).contains("soporte"));
}

} // namespace

namespace {

TEST_F(MainMenuDispatchTest, HintPanelBesideTheButtonUnderThePointer)
{
    TBarraMenu& bar = *window->BarraMenu;
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar.BtnMenuAgenda, &enter);
    ASSERT_TRUE(window->PnlHintMenu->isVisible());
    const QPoint right = bar.BtnMenuAgenda->mapTo(window->PnlHintMenu->parentWidget(), QPoint(53, 0));
    EXPECT_EQ(window->PnlHintMenu->geometry().topLeft(), right);
    EXPECT_EQ(window->PnlHintMenu->height(), 33);
    EXPECT_EQ(window->PnlHintMenu->BtnHintMenu->Hint(), "Agenda|F3");
    EXPECT_EQ(window->PnlHintMenu->BtnHintMenu->BtnState, 99);
    SaveScreenshot(window.get(), "FrmMDI-hint-Agenda");
    QApplication::sendEvent(bar.BtnMenuAgenda, &leave);
    EXPECT_FALSE(window->PnlHintMenu->isVisible());
    // A disabled button's hint shows disabled; a pressed one shows none.
    QApplication::sendEvent(bar.BtnMenuInformes, &enter);
    EXPECT_EQ(window->PnlHintMenu->BtnHintMenu->BtnState, -1);
    QApplication::sendEvent(bar.BtnMenuInformes, &leave);
    bar.BtnMenuSoporte->BtnState = 100;
    QApplication::sendEvent(bar.BtnMenuSoporte, &enter);
    EXPECT_FALSE(window->PnlHintMenu->isVisible());
}

} // namespace

namespace {

TEST_F(MainMenuDispatchTest, DeveloperCommandsTestCashEntriesAndPostStart)
{
    RecordFacade& facade = context->facade();
    const QString a = PostPatient(facade, QString()), b = PostPatient(facade, QString());
    window->CrearApuntesDePrueba(6);
    const QStringList entries = facade.GetList(15000000, 15999999, {}, {}, {}).split(u'|', Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 6);
    for (const QString& id : entries)
        EXPECT_TRUE(QStringList({a, b}).contains(GetRegStr(facade.GetReg(id), QStringLiteral("Ref"))));

    // The post-start list: the last patient is loaded; "Estadísticas" opens
    // the statistics window through its module; a command whose window is
    // not built yet says so.
    context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("IDPaciente"), b);
    window->EjecutaPostArranque(QStringLiteral("Ultimo Paciente"));
    EXPECT_EQ(QString::number(facade.IdPacienteActual()), b);
    QString shown;
    WhenShown([&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = w->objectName();
            w->close();
        }
    });
    window->EjecutaPostArranque(QStringLiteral("Estadísticas"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringLiteral("DlgEstadisticasABS"));
    EXPECT_TRUE(notices.isEmpty());
    window->EjecutaPostArranque(QStringLiteral("Crear Dieta"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.at(0).startsWith("Crear Dieta")) << notices.at(0).toStdString();
}

} // namespace

namespace {

TEST_F(MainMenuDispatchTest, WhatsAppEditStoresTheNumberAndAsksAgainUntilUsable)
{
    RecordFacade& facade = context->facade();
    const QString id = PostPatient(facade, QString());
    QString reg = facade.GetReg(id);
    SetRegStr(reg, QStringLiteral("Telefono"), QStringLiteral("600 11 22 33"));
    ASSERT_TRUE(facade.PostReg(id, reg));
    QStringList asked;
    // Edit twice (first unchanged, then a number still not usable), then cancel.
    const QStringList typed{QString(), QStringLiteral("6001122")};
    Hooks().messageDlgChoice = [&](const QString&, const QString&, const QString& buttons, int, bool) {
        asked << buttons;
        if (asked.size() > typed.size())
            return 1; // "Cancela"
        const QString text = typed.at(asked.size() - 1);
        WhenShown([text] {
            auto* edit = QApplication::activeModalWidget()->findChild<QLineEdit*>("txtEdit");
            if (!text.isEmpty()) {
                edit->clear();
                TypeText(edit, text);
            }
            PressKey(edit, Qt::Key_Return);
        });
        return 2; // "Editar"
    };
    window->OpenWhatsApp(id, QString(), QStringLiteral("Hola"));
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked.at(0).startsWith("Cancela|Editar=")) << asked.at(0).toStdString();
    EXPECT_TRUE(asked.at(0).contains("|Añadir="));
    EXPECT_EQ(asked.at(1), asked.at(0)) << "unchanged: the same question again";
    // The edited number is stored, and with seven digits only cancel and edit remain.
    EXPECT_EQ(GetRegStr(facade.GetReg(id), QStringLiteral("Telefono")), "6001122");
    EXPECT_FALSE(asked.at(2).contains("Añadir"));
}

} // namespace

namespace {

struct RecordingDietWindow : StubDietWindow
{
    QStringList loaded;
    void loadDiet(const QString& path, bool) override { loaded << path; }
};

struct FakePicker : ListPickerHook
{
    QStringList items;
    int answer = -1;
    int pick(const QString&, const QStringList& list) override
    {
        items = list;
        return answer;
    }
};

TEST_F(MainMenuDispatchTest, CopyOfAnEarlierDietChosenFromTheWholeList)
{
    RecordFacade& facade = context->facade();
    const QString id = PostPatient(facade, QString());
    ASSERT_TRUE(facade.CargarPacienteID(id, false));
    QDir(root.path()).mkpath(QStringLiteral("Datos"));
    for (int n = 1; n <= 12; ++n) {
        const QString name = id + QStringLiteral("_Dieta ") + QString::number(n) + QStringLiteral(".VM11D");
        QFile file(root.filePath(QStringLiteral("Datos/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("dieta " + QByteArray::number(n));
        file.close();
        facade.AgregarRegistroDeAdjunto(QStringLiteral("Datos\\") + name, 0);
    }
    ASSERT_TRUE(facade.CargarPacienteID(id, false));
    RecordingDietWindow diet;
    FakePicker picker;
    picker.answer = 11;
    context->moduleHooks().dietWindow = &diet;
    context->moduleHooks().listPicker = &picker;
    QStringList questions;
    Hooks().messageDlgChoice = [&](const QString& title, const QString&, const QString& buttons, int, bool) {
        questions << buttons;
        if (title == "Crear Dieta")
            return 3; // "Elige Copia..."
        return 10;    // "Ver más..."
    };
    window->MenuDispatch->CrearDietaDelPaciente();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.at(1).count(u'|'), 10) << "nine diets and \"Ver más...\"";
    ASSERT_EQ(picker.items.size(), 12);
    // The copy takes the first free number and the bytes of the diet picked.
    const QString picked = picker.items.at(11).section(u' ', 0, 1); // "Dieta N"
    QFile copy(root.filePath(QStringLiteral("Datos/") + id + QStringLiteral("_Dieta 13.VM11D")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(copy.readAll()), picked.toLower());
    ASSERT_EQ(diet.loaded.size(), 1);
    EXPECT_TRUE(diet.loaded.at(0).endsWith(id + QStringLiteral("_Dieta 13.VM11D"))) << diet.loaded.at(0).toStdString();
    // Nothing picked: nothing is made.
    picker.answer = -1;
    questions.clear();
    window->MenuDispatch->CrearDietaDelPaciente();
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("Datos/") + id + QStringLiteral("_Dieta 14.VM11D"))));
    context->moduleHooks().dietWindow = nullptr;
    context->moduleHooks().listPicker = nullptr;
}

} // namespace

namespace {

TEST_F(MainMenuDispatchTest, TheRegisteredListPickerIsTheFinder)
{
    ListPickerHook* picker = context->moduleHooks().listPicker;
    ASSERT_NE(picker, nullptr);
    QString title;
    WhenShown([&title] {
        auto* finder = qobject_cast<TFrmFF_ABS*>(QApplication::activeModalWidget());
        ASSERT_NE(finder, nullptr);
        title = finder->windowTitle();
        finder->TxtFiltro->setText(QStringLiteral("otra"));
        SaveScreenshot(finder, "FrmFF_ABS-Lista-de-Dietas");
        finder->accept();
    });
    EXPECT_EQ(picker->pick(QStringLiteral("Lista de Dietas..."), {"Dieta 1", "Dieta 2", "Otra dieta"}), 2);
    EXPECT_EQ(title, "Lista de Dietas...");
    WhenShown([] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(picker->pick(QStringLiteral("Lista de Dietas..."), {"Dieta 1"}), -1);
}

} // namespace

namespace {

// The whole program on a seeded demo root (its bank, its patient and diet)
// with a logged-in user and every module registered as the program does:
// each menu-bar button opens its menu or its module window, or says that
// the module is not available; never a crash.
class DemoRootMenuTest : public DemoRootWindowTest
{
protected:
    // Clicks the button and says what came of it: "menu", "window" (a
    // modal module window, closed after its picture), "bar" (the patient
    // bar) or the notice shown; every outcome leaves a screenshot.
    QString press(PaintedImageButton* button, const QString& shot)
    {
        notices.clear();
        QString modal;
        // A modal module window that the press opens: its picture, then closed.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == window.get() || !w->isVisible() || !modal.isEmpty())
                return;
            poll.stop();
            modal = w->objectName();
            WaitFor([] { return false; }, 200);
            SaveScreenshot(w, shot);
            w->close();
        });
        poll.start();
        const bool disabled = button->BtnState == -1;
        emit button->clicked();
        TDlgMenu& menu = *window->MenuDispatch->MainMenu;
        WaitFor([&] { return menu.isVisible() || !notices.isEmpty() || !modal.isEmpty()
                             || window->BarraPacientes->isVisible(); },
                disabled ? 300 : 30000);
        if (menu.isVisible()) {
            WaitFor([&] { return !menu.Opening(); }, 30000); // the opening animation
            SaveScreenshot(&menu, shot);
            menu.close();
            WaitFor([&] { return !menu.isVisible(); });
            return QStringLiteral("menu");
        }
        if (!modal.isEmpty())
            return QStringLiteral("window:") + modal;
        SaveScreenshot(window.get(), shot);
        if (window->BarraPacientes->isVisible()) {
            window->OcultaBarraPacientes();
            return QStringLiteral("bar");
        }
        return disabled && notices.isEmpty() ? QStringLiteral("disabled") : notices.value(0);
    }
};

TEST_F(DemoRootMenuTest, EveryMenuBarButtonOpensItsMenuOrModuleOrSaysItIsNotAvailable)
{
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    window->ActualizaBotones();
    TBarraMenu& bar = *window->BarraMenu;
    const struct
    {
        PaintedImageButton* button;
        const char* shot;
        QStringList outcomes; // what the demo root's modules give
    } buttons[] = {
        {bar.BtnMenuPacientes, "Demo-Pacientes", {"bar"}},
        {bar.BtnMenuAnadir, "Demo-MainMenu-Anadir", {"menu"}},
        {bar.BtnMenuAgenda, "Demo-Agenda", {"window:DlgAgendaAbs"}},
        {bar.BtnMenuInformes, "Demo-MainMenu-Informes", {"menu"}},
        {bar.BtnMenuVelmora, "Demo-MainMenu-Velmora", {"menu"}},
        {bar.BtnMenuUtilidades, "Demo-MainMenu-Utilidades", {"menu"}},
        {bar.BtnMenuSoporte, "Demo-MainMenu-Soporte", {"menu"}},
    };
    for (const auto& b : buttons) {
        const QString outcome = press(b.button, QString::fromUtf8(b.shot));
        EXPECT_TRUE(b.outcomes.contains(outcome)) << b.shot << ": " << outcome.toStdString();
        // Every button is released again (or left pressed by the open patient bar, now hidden).
        WaitFor([&] { return b.button->BtnState != 100; }, 30000);
        EXPECT_NE(b.button->BtnState, 100) << b.shot;
    }
    // The view toggles act on the patient's page.
    FilePagePanelsHook* page = context->moduleHooks().filePagePanels;
    ASSERT_NE(page, nullptr);
    window->ActualizaBotones();
    ASSERT_TRUE(page->isActive());
    {
        ASSERT_TRUE(bar.BtnVrBarraDerecha->isVisible());
        const bool map = page->mapPanelVisible(), history = page->historyPanelVisible(),
                   evolution = page->evolutionPanelVisible();
        emit bar.BtnVrBarraDerecha->clicked();
        emit bar.BtnVrBarraHistorico->clicked();
        emit bar.BtnVrBarraInferior->clicked();
        EXPECT_NE(page->mapPanelVisible(), map);
        EXPECT_NE(page->historyPanelVisible(), history);
        EXPECT_NE(page->evolutionPanelVisible(), evolution);
        EXPECT_EQ(bar.BtnVrBarraDerecha->IconName, map ? "BarraDerecha" : "BarraDerecha_On");
        SaveScreenshot(window.get(), "Demo-FilePage-toggled");
    }
    // The page's keyboard works from the main window too, with the focus outside the page:
    // Ctrl+H shows or hides the history panel.
    {
        window->setFocus();
        const bool history = page->historyPanelVisible();
        QKeyEvent ctrlH(QEvent::KeyPress, Qt::Key_H, Qt::ControlModifier);
        QApplication::sendEvent(window.get(), &ctrlH);
        EXPECT_TRUE(ctrlH.isAccepted());
        EXPECT_NE(page->historyPanelVisible(), history);
        QApplication::sendEvent(window.get(), &ctrlH);
        EXPECT_EQ(page->historyPanelVisible(), history);
    }
    // F5 reads the patient on screen again.
    QString reg = context->facade().GetReg(DemoData::PatientId);
    SetRegStr(reg, QStringLiteral("Nombre"), QStringLiteral("Lucinda"));
    ASSERT_TRUE(context->facade().PostReg(DemoData::PatientId, reg));
    EXPECT_FALSE(context->facade().NombrePaciente.contains("Lucinda"));
    window->MenuDispatch->ActRefreshExecute();
    EXPECT_TRUE(context->facade().NombrePaciente.contains("Lucinda")) << context->facade().NombrePaciente.toStdString();
    // The Add menu for the loaded demo patient offers its clinical items.
    emit bar.BtnMenuAnadir->clicked();
    TDlgMenu& menu = *window->MenuDispatch->MainMenu;
    ASSERT_TRUE(WaitFor([&] { return menu.isVisible(); }));
    EXPECT_GT(menu.Entries().size(), 10);
    menu.close();
}

} // namespace

namespace {

TEST_F(DemoRootMenuTest, AddMenuOpensTheRecordEditorWithTheSurveyLinkOfThePatient)
{
    context->settings().Live().Instalacion.PortalWeb = QStringLiteral("portal.example");
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    QString shown, link;
    WhenShown([&] {
        auto* editor = qobject_cast<TDlgEditComun*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        shown = editor->Kind;
        ASSERT_TRUE(editor->WebAreaLink);
        link = editor->WebAreaLink(DemoData::PatientId, QString());
        SaveScreenshot(editor, "Demo-Anadir-Antropometria");
        editor->reject();
    });
    ASSERT_TRUE(ClickPaintedButton(window.get(), QStringLiteral("BtnMenuAñadir")));
    ASSERT_TRUE(PickMenuEntry(QStringLiteral("Antropometría")));
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 30000));
    EXPECT_EQ(shown, "Antropometria");
    EXPECT_TRUE(link.startsWith("http://portal.example:9006/?SW=")) << link.toStdString();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(" / ").toStdString();

}

} // namespace

TEST_F(DemoRootMenuTest, InformesOffersTheCustomiserBesideTheButtonAndF4BeepsWithoutALastReport)
{
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    window->ActualizaBotones();
    PatientReportsHook* reports = context->moduleHooks().patientReports;
    ASSERT_NE(reports, nullptr);

    // Nothing printed yet: F4 only beeps.
    int beeps = 0;
    Hooks().beep = [&beeps] { ++beeps; };
    window->MenuDispatch->ActInformeExecute();
    EXPECT_EQ(beeps, 1);

    // The menu: the saved reports, a separator and the customiser, which opens beside the button.
    TDlgMenu& menu = *window->MenuDispatch->MainMenu;
    emit window->BarraMenu->BtnMenuInformes->clicked();
    ASSERT_TRUE(WaitFor([&] { return menu.isVisible(); }));
    QStringList items;
    for (const MenuEntry& e : menu.Entries())
        items << e.text;
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items.last(), "Personalizar Informes...");
    QString shown;
    WhenShown([&shown] {
        QWidget* w = QApplication::activeModalWidget();
        shown = w->objectName();
        w->close();
    });
    menu.ClickItem(int(items.size()));
    ASSERT_TRUE(WaitFor([&shown] { return !shown.isEmpty(); }, 30000));
    EXPECT_EQ(shown, "DlgPersonalizarInformes");
    Hooks().beep = nullptr;
}

TEST_F(DemoRootMenuTest, TheFilePageComesBackInFrontOfTheDietWindow)
{
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    FilePagePanelsHook* page = context->moduleHooks().filePagePanels;
    DietWindowHook* diet = context->moduleHooks().dietWindow;
    ASSERT_NE(page, nullptr);
    ASSERT_NE(diet, nullptr);
    diet->create();
    diet->present(QString(), QString());
    ASSERT_TRUE(WaitFor([&] { return diet->isActive(); }));
    window->MenuDispatch->ActVerChdScrollExecute();
    EXPECT_TRUE(WaitFor([&] { return page->isActive(); }));
}

