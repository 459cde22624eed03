// The settings dialog and the windows its buttons open, reached from the main
// window's Utilities menu on the seeded demo root (its practice's centre,
// practitioner and address in the settings file), each page and window shot.
#include "shell/ui/UnitDlgConfigurar.h"
#include "support/Screenshot.h"
#include "support/ProgramWalk.h"
#include "support/QStringPrinter.h"

#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

class DemoRootSettingsWindows : public SeededDemoRootWindowTest
{
protected:
    // Opens the settings dialog from the Utilities menu and hands it over.
    void WithSettings(const std::function<void(TDlgConfigurar&)>& inside)
    {
        const OpenedWindow opened =
            OpenModuleWindow(QStringLiteral("BtnMenuUtilidades"), {QStringLiteral("Configurar")}, [&](QWidget* w) {
                auto* settings = qobject_cast<TDlgConfigurar*>(w);
                ASSERT_NE(settings, nullptr);
                inside(*settings);
            });
        EXPECT_EQ(opened.name, QStringLiteral("DlgConfigurar"));
        EXPECT_TRUE(opened.notice.isEmpty()) << opened.notice.toStdString();
    }
};

TEST_F(DemoRootSettingsWindows, EveryPage)
{
    WithSettings([](TDlgConfigurar& settings) {
        for (int i = 0; i < settings.PageControl->count(); ++i) {
            ASSERT_TRUE(ClickPaintedButton(&settings, QStringLiteral("BtnMenu%1").arg(i)));
            SaveScreenshot(&settings, QStringLiteral("DemoRoot-DlgConfigurar-") + settings.PaginaActiva().remove(u' '));
            EXPECT_EQ(IconsOutsideTheLibrary(&settings), QString());
        }
    });
}

TEST_F(DemoRootSettingsWindows, TheProgramPagesWindows)
{
    WithSettings([](TDlgConfigurar& settings) {
        ASSERT_TRUE(ClickPaintedButton(&settings, QStringLiteral("BtnMenu0")));
        const struct
        {
            const char* button;
            const char* window;
        } cases[] = {{"BtnUsuarios", "DlgUsuarios"},
                     {"BtnConsultas", "DlgConsultas"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.button);
            const QString shot = QStringLiteral("DemoRoot-") + QString::fromLatin1(c.window);
            EXPECT_EQ(OpenFromPaintedButton(&settings, QString::fromLatin1(c.button),
                                            [&shot](QWidget* w) {
                                                SaveScreenshot(w, shot);
                                                EXPECT_EQ(IconsOutsideTheLibrary(w), QString());
                                            }),
                      QString::fromLatin1(c.window));
        }
    });
}

} // namespace
