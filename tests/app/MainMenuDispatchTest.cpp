// The menu bar's dispatch on a whole program context with a logged-in user:
// every button opens its menu or its module window, or says plainly that the
// module is not available; disabled buttons and items do nothing.
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "shell/ModuleHooks.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/BarraMenu.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitFrmMDI.h"
#include "app/ProgramContext.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"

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
        WaitFor([] { return false; }, 300); // the opening animation
        SaveScreenshot(&menu(), shot);
    }
    // Chooses an item and waits for the notice it gives.
    QString choose(TDlgMenu& m, int item)
    {
        notices.clear();
        m.ClickItem(item);
        WaitFor([this] { return !notices.isEmpty(); }, 2000);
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
    emit window->BarraMenu->BtnMenuInformes->clicked();
    WaitFor([] { return false; }, 100);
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
    int newRecord(const NewRecordRequest& r) override
    {
        requests << r;
        return 2;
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
    emit window->BarraMenu->BtnMenuVelmora->clicked();
    EXPECT_FALSE(window->BarraPacientes->isVisible());
}

TEST_F(MainMenuDispatchTest, DietMenuAndItsSubMenus)
{
    openMenu(window->BarraMenu->BtnMenuVelmora, "MainMenu-Velmora");
    EXPECT_EQ(Captions(menu()), (QStringList{"Crear Dieta...", "Buscar Dieta...", "Personalizar BDA"}));
    EXPECT_TRUE(menu().Entries().at(2).enabled); // privilege P
    menu().ClickItem(1);
    ASSERT_TRUE(WaitFor([this] { return window->MenuDispatch->SubMenu && window->MenuDispatch->SubMenu->isVisible(); }));
    TDlgMenu& sub = *window->MenuDispatch->SubMenu;
    WaitFor([] { return false; }, 300);
    SaveScreenshot(&sub, "MainMenu-Velmora-CrearDieta");
    EXPECT_FALSE(sub.Entries().at(0).enabled); // "Paciente Actual" without a patient
    EXPECT_TRUE(choose(sub, 2).contains("no está disponible"));

    openMenu(window->BarraMenu->BtnMenuVelmora, "MainMenu-Velmora-again");
    EXPECT_TRUE(choose(menu(), 3).contains("bancos"));
}

TEST_F(MainMenuDispatchTest, UtilitiesMenuEnablesByPrivilege)
{
    openMenu(window->BarraMenu->BtnMenuUtilidades, "MainMenu-Utilidades");
    ASSERT_EQ(menu().Entries().size(), 10);
    EXPECT_TRUE(menu().Entries().at(1).enabled);  // G
    EXPECT_TRUE(menu().Entries().at(4).enabled);  // E
    EXPECT_FALSE(menu().Entries().at(7).enabled); // no synchronisation here
    EXPECT_TRUE(choose(menu(), 5).contains("estadísticas"));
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
    WaitFor([] { return false; }, 100);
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
