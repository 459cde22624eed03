// The diet module's answer to the shell's bank menu: real bank files are
// opened through a working copy to learn whether they are fitness banks, the
// bank files themselves stay untouched, and a file that is no bank is left out;
// the diet window's bank choice goes through that menu.
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/ProcessHooks.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/ui/SharedChoiceMenus.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/Screenshot.h"
#include "support/ProgramFixture.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "support/DemoBank.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace {

class BankFitnessProbe : public ProgramFixture
{
protected:
    QString bank(const QString& name) const { return QDir(root.path()).filePath(QStringLiteral("Bancos/") + name); }
    void makeBank(const QString& name, bool fitness)
    {
        QDir(root.path()).mkpath(QStringLiteral("Bancos"));
        TVM_Q11 vm(QStringLiteral("Make"), root.path());
        vm.OpenBDA(bank(name), true);
        vm.PostEnLineasBool(QStringLiteral("EsFitness"), fitness);
        vm.CloseBDA();
    }
    static QByteArray digest(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1) : QByteArray();
    }
};

} // namespace

TEST_F(BankFitnessProbe, RealBanksAreProbedThroughAWorkingCopy)
{
    makeBank(QStringLiteral("Normal.VM11B"), false);
    makeBank(QStringLiteral("Gimnasio.VM11B"), true);
    QFile junk(bank(QStringLiteral("Roto.VM11B")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a database file at all");
    junk.close();
    const QByteArray before = digest(bank(QStringLiteral("Normal.VM11B")));

    DietWindowHook* diet = context->moduleHooks().dietWindow;
    ASSERT_NE(diet, nullptr);
    EXPECT_EQ(diet->isFitnessBank(bank(QStringLiteral("Normal.VM11B"))), std::optional<bool>(false));
    EXPECT_EQ(diet->isFitnessBank(bank(QStringLiteral("Gimnasio.VM11B"))), std::optional<bool>(true));
    EXPECT_EQ(diet->isFitnessBank(bank(QStringLiteral("Roto.VM11B"))), std::nullopt);
    EXPECT_EQ(digest(bank(QStringLiteral("Normal.VM11B"))), before);

    // The shell's bank menu over the real module: fitness banks only.
    QWidget window;
    SharedChoiceMenus menus(*context, &window);
    QStringList shown;
    QTimer::singleShot(0, qApp, [&shown] {
        WaitFor([] { return DlgMenu()->isVisible(); });
        for (const MenuEntry& e : DlgMenu()->Entries())
            shown << e.text;
        DlgMenu()->ClickItem(1);
    });
    EXPECT_EQ(menus.MenuSelectBDA(nullptr, false, true, QString()), QStringLiteral("Gimnasio"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Gimnasio")});
    EXPECT_EQ(menus.CacheBancosFitness.text(), QStringLiteral("Gimnasio=True\nNormal=False\n"));
}

namespace {

class DietBankMenu : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
    }
};

} // namespace

// The diet window's "Elegir BDA..." goes through the shell's bank menu: a
// fitness diet is offered fitness banks only, any other diet the others, with
// the bank in use disabled.
TEST_F(DietBankMenu, DietWindowChoosesBanksOfItsKindThroughTheShellMenu)
{
    const QString bancos = QDir(root.path()).filePath(QStringLiteral("Bancos/"));
    ASSERT_TRUE(QFile::copy(bancos + DemoData::BankName, bancos + QStringLiteral("Gimnasio.VM11B")));
    {
        TVM_Q11 vm(QStringLiteral("Mark"), root.path());
        vm.OpenBDA(bancos + QStringLiteral("Gimnasio.VM11B"), false);
        vm.PostEnLineasBool(QStringLiteral("EsFitness"), true);
        vm.CloseBDA();
    }
    TFrmMDI mdi(*context);
    mdi.show();
    context->moduleHooks().dietWindow->create();
    auto* w = mdi.findChild<TFrmMainABS*>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->menuSelectBDA);

    QStringList shown, enabled;
    const auto onMenu = [&](int click, const QString& shot) {
        QTimer::singleShot(0, qApp, [&, click, shot] {
            WaitFor([] { return DlgMenu()->isVisible(); });
            WaitFor([] { return !DlgMenu()->Opening(); }, 30000);
            shown.clear();
            enabled.clear();
            for (const MenuEntry& e : DlgMenu()->Entries()) {
                shown << e.text;
                if (e.enabled)
                    enabled << e.text;
            }
            SaveScreenshot(DlgMenu(), shot);
            DlgMenu()->ClickItem(click);
            if (DlgMenu()->isVisible())
                DlgMenu()->close();
        });
    };
    onMenu(1, QStringLiteral("DlgMenu-diet-window-bank-menu")); // the bank in use: disabled, nothing happens
    w->ElegirBDA();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Estandar2022")});
    EXPECT_TRUE(enabled.isEmpty());
    EXPECT_TRUE(w->VM_Q11->BancoActual.endsWith(DemoData::BankName));

    w->doc.EsDietaFitness = true;
    onMenu(1, QStringLiteral("DlgMenu-diet-window-bank-menu-fitness"));
    w->ElegirBDA();
    // Beside the demo root's fitness stand-in bank.
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("Gimnasio"), QStringLiteral("VelmoraFitness2022")}));
    EXPECT_TRUE(w->VM_Q11->BancoActual.endsWith(QStringLiteral("Gimnasio.VM11B")));
}
