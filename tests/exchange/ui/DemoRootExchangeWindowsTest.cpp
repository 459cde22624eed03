// The export and purge windows opened from the settings dialog's
// program page on the seeded demo root, as its user opens them from the
// Utilities menu, each shot with the demo patients' records.
#include "support/Screenshot.h"
#include "support/ProgramWalk.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

class DemoRootExchangeWindows : public SeededDemoRootWindowTest
{
};

TEST_F(DemoRootExchangeWindows, FromTheSettingsProgramPage)
{
    const OpenedWindow settings =
        OpenModuleWindow(QStringLiteral("BtnMenuUtilidades"), {QStringLiteral("Configurar")}, [](QWidget* w) {
            ASSERT_TRUE(ClickPaintedButton(w, QStringLiteral("BtnMenu0")));
            const struct
            {
                const char* button;
                const char* window;
            } cases[] = {{"BtnExportar", "DlgExportar_Q11"},
                         {"BtnLimpiar", "DlgLimpiar"}};
            for (const auto& c : cases) {
                SCOPED_TRACE(c.button);
                const QString shot = QStringLiteral("DemoRoot-") + QString::fromLatin1(c.window);
                EXPECT_EQ(OpenFromPaintedButton(w, QString::fromLatin1(c.button),
                                                [&shot](QWidget* opened) {
                                                    SaveScreenshot(opened, shot);
                                                    EXPECT_EQ(IconsOutsideTheLibrary(opened), QString());
                                                }),
                          QString::fromLatin1(c.window));
            }
        });
    EXPECT_EQ(settings.name, QStringLiteral("DlgConfigurar"));
    EXPECT_TRUE(settings.notice.isEmpty()) << settings.notice.toStdString();
}

} // namespace
