// The painting of the file page's buttons: the text of a button without an
// icon, the hover fade, the pressed look, the drawing of a hint, and every
// button of the demo patient's page painted with something on it.

#include "core/DateText.h"
#include "filepage/ui/UnitChdScroll.h"
#include "patients/DemoPatients.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTest>

namespace {

int DarkPixels(const QImage& im)
{
    int dark = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (qGray(im.pixel(x, y)) < 150)
                ++dark;
    return dark;
}

TEST(PageButtonPaint, TextAndFadeRules)
{
    const struct
    {
        const char* name;
        const char* hint;
        const char* text;
    } cases[] = {
        {"BtnEditAlgo", "", "="},           {"BtnXY_Nuevo", "", "XY Nuevo"}, {"BtnAny", "Añadir Cita|x", "+"},
        {"BtnAny", "Insertar fila", "+"},   {"BtnMenuFoto", "", ".."},      {"BtnZZ", "Mi_texto|p,navy", "Mi texto"},
        {"BtnAny", "Editar ficha|", "="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageButtonText(QString::fromUtf8(c.name), QString::fromUtf8(c.hint)), QString::fromUtf8(c.text))
            << c.name << " " << c.hint;
    EXPECT_EQ(PageButtonFadeStep(1, true), 16);
    EXPECT_EQ(PageButtonFadeStep(90, true), 99);
    EXPECT_EQ(PageButtonFadeStep(10, false), 0);
    EXPECT_EQ(PageButtonFadeStep(99, false), 84);
    EXPECT_EQ(PageButtonFadeStep(0, false), 0);    // at rest
    EXPECT_EQ(PageButtonFadeStep(100, true), 100); // pressed
    EXPECT_EQ(PageButtonFadeStep(-1, true), -1);   // disabled
}

using PageButtonPaintTest = ProgramFixture;

TEST_F(PageButtonPaintTest, ButtonsFadePressAndDrawTheirHint)
{
    QWidget host;
    host.resize(200, 60);
    PageButton b(QStringLiteral("BtnIcoPrueba"), QString(), &host);
    b.Hint = QStringLiteral("Prueba|p,navy(40),black(0),-8,1,0,12,8,1");
    b.setGeometry(10, 10, 24, 24);
    host.show();
    b.render(0);
    const QImage rest = b.bitmap();
    EXPECT_GT(DarkPixels(rest), 0); // the hint's drawing
    EXPECT_EQ(b.toolTip(), QStringLiteral("Prueba"));

    // Hover: the fade climbs while the mouse stays.
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QApplication::sendEvent(&b, &enter);
    EXPECT_GE(b.Tag, 1);
    const QColor restCorner = rest.pixelColor(0, 0);
    EXPECT_NE(b.bitmap().pixelColor(0, 0), restCorner);
    // Pressed, then released: back to the hover top, fading out after leaving.
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(b.Tag, 100);
    QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(b.Tag, 99);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    WaitFor([&] { return b.Tag == 0; }, 30000);
    EXPECT_EQ(b.Tag, 0);
    EXPECT_EQ(b.bitmap().pixelColor(0, 0), restCorner);

    // A disabled button keeps its state.
    b.Tag = -1;
    QApplication::sendEvent(&b, &enter);
    EXPECT_EQ(b.Tag, -1);

    // The states side by side: at rest, half faded, fully hovered, pressed, disabled.
    QImage states(5 * 28, 28, QImage::Format_ARGB32);
    states.fill(Qt::white);
    QPainter painter(&states);
    int x = 2;
    for (int tag : {0, 50, 99, 100, -1}) {
        b.Tag = tag;
        b.render(0);
        painter.drawImage(x, 2, b.bitmap());
        x += 28;
    }
    painter.end();
    QLabel shot;
    shot.setPixmap(QPixmap::fromImage(states));
    shot.resize(states.size());
    SaveScreenshot(&shot, QStringLiteral("ChdScroll-button-states"));
}

TEST_F(PageButtonPaintTest, EveryButtonOfThePageShowsSomething)
{
    const QStringList ids =
        DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, EncodeDate(2026, 12, 18));
    ASSERT_FALSE(ids.isEmpty());
    TFrmMDI window(*context);
    window.resize(1500, 900);
    context->moduleHooks().filePageWindow->create();
    ASSERT_TRUE(context->facade().CargarPacienteID(ids.first(), true));
    auto* page = window.ClientArea->findChild<TChdScroll*>();
    ASSERT_NE(page, nullptr);
    window.show();
    QApplication::processEvents();
    const QList<PageButton*> buttons = page->findChildren<PageButton*>();
    ASSERT_GT(buttons.size(), 30);
    for (PageButton* b : buttons) {
        b->render(0);
        EXPECT_GT(DarkPixels(b->bitmap()), 0) << b->objectName().toStdString();
    }
    // The expand buttons of sections not shown yet have their icon too.
    PageButton* percentiles = page->button(QStringLiteral("BtnIcoExpCCP"));
    ASSERT_NE(percentiles, nullptr);
    EXPECT_FALSE(percentiles->HelpKeyword.isEmpty());
    EXPECT_FALSE(percentiles->Hint.isEmpty());
}

} // namespace
