// The hint panel and the cloud-status button.
#include "shell/CloudButtonLook.h"
#include "shell/HintPanelRules.h"
#include "shell/ui/HintPanel.h"

#include "core/ColourGeometry.h"
#include "core/ColourScheme.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"
#include "support/Screenshot.h"
#include "uikit/ButtonPainter.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(HintPanel, PlacementByTheImagesState)
{
    ButtonColours fills;
    fills.hover = QColor(0, 120, 215);
    fills.pressed = QColor(90, 90, 90);
    const QColor own(200, 210, 220);
    const struct
    {
        int tag;
        const char* name;
        QColor colour;
        int height;
        int hintTag;
        bool backToRest;
    } cases[] = {
        {0, "BtnVrGrafico", fills.hover, 23, 99, false},
        {50, "BtnVrGrafico", fills.hover, 23, 99, false},
        {100, "BtnVrGrafico", fills.pressed, 23, 99, false},
        {-1, "BtnVrGrafico", own, 23, -1, false},
        {40, "BtnEditPeso", fills.hover, 21, 99, true},
        {-1, "BtnEditPeso", own, 21, -1, true},
    };
    for (const auto& c : cases) {
        const HintPanelPlacement p = HintPanelFor(c.tag, QString::fromLatin1(c.name), own, fills, 80.4, 43);
        EXPECT_EQ(p.panelColour, c.colour) << c.name << c.tag;
        EXPECT_EQ(p.width, 100);
        EXPECT_EQ(p.height, c.height) << c.name;
        EXPECT_EQ(p.hintButtonTag, c.hintTag) << c.name << c.tag;
        EXPECT_EQ(p.imageBackToRest, c.backToRest) << c.name;
    }
}

TEST(HintPanel, ShowsBesideTheImageAndHides)
{
    QWidget window;
    window.resize(400, 200);
    auto* tab = new PaintedImageButton(QStringLiteral("BtnVrMapa"), &window);
    tab->setGeometry(30, 40, 33, 33);
    THintPanel panel(&window);
    int popupsHidden = 0;
    panel.HidePopupMenu = [&] { ++popupsHidden; };
    window.show();
    tab->BtnState = -1;
    panel.ShowHint_Q11(tab, 33, 5, QStringLiteral("Ver Mapa"));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.geometry().topLeft(), QPoint(63, 45));
    EXPECT_EQ(panel.height(), 23);
    EXPECT_EQ(panel.BtnHintMenu->BtnState, -1);
    EXPECT_EQ(panel.BtnHintMenu->Hint(), "Ver Mapa");
    EXPECT_EQ(popupsHidden, 1);
    tab->BtnState = 0;
    panel.ShowHint_Q11(tab, 33, 5, QStringLiteral("Ver Mapa"));
    SaveScreenshot(&window, QStringLiteral("PnlHintMenu-visible"));
    panel.ShowHint_Q11(nullptr, 0, 0, {});
    EXPECT_FALSE(panel.isVisible());
}

struct IconNames : ButtonIconSource
{
    QStringList names;
    QList<QRectF> rects;
    bool hasIcon(const QString&) const override { return true; }
    void paintIcon(Canvas&, const QString& name, const QRectF& rect, const IconStyle&) override
    {
        names << name;
        rects << rect;
    }
};

TEST(CloudButton, PaintsIconOverlayAndBadge)
{
    IconNames icons;
    const QColor contorno(40, 60, 120);
    RecordingCanvas canvas(QSize(49, 35));
    const CloudButtonLook offline = CloudButtonLookFor(eNubeRt::enActivo, 0, -1, {});
    PaintCloudButton(canvas, offline, &icons, Qt::white, contorno, QFont());
    EXPECT_EQ(icons.names, (QStringList{"NubeAzul", "DesconectadoRojo"}));
    EXPECT_EQ(icons.rects[0], QRectF(-10, -18, 96, 68));
    EXPECT_EQ(icons.rects[1], QRectF(14, 8, 20, 20));
    EXPECT_TRUE(canvas.texts().isEmpty());

    canvas.reset();
    PaintCloudButton(canvas, CloudButtonLookFor(eNubeRt::enHayCambios, 3, 4, QStringLiteral("%s %s")), &icons,
                     Qt::white, contorno, QFont());
    const CanvasRecord* badge = canvas.findText("+7");
    ASSERT_NE(badge, nullptr);
    EXPECT_NEAR(badge->rect.center().x(), 22, 1);
    EXPECT_DOUBLE_EQ(badge->rect.bottom(), 28);
    EXPECT_EQ(badge->colour, BadgeColour(contorno));
    float h = 0, s = 0, l = 0;
    ColorToHsl(QColorToColor32(BadgeColour(contorno)), h, s, l);
    EXPECT_NEAR(l * 255, 150, 2);

    canvas.reset();
    PaintCloudButton(canvas, CloudButtonLookFor(eNubeRt::enSincroOk, 0, 0, {}), &icons, Qt::white, contorno, QFont());
    EXPECT_NEAR(canvas.findText("=")->rect.center().x(), 24, 1);

    // Nothing without the icon renderer.
    canvas.reset();
    PaintCloudButton(canvas, offline, nullptr, Qt::white, contorno, QFont());
    EXPECT_TRUE(canvas.records().empty());
}

// A cloud button in each state, as the title bar shows it.
class CloudButtonView : public QWidget
{
public:
    CloudButtonLook look;
    explicit CloudButtonView(const CloudButtonLook& l) : look(l) { setFixedSize(49, 35); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PainterCanvas canvas(p, size());
        PaintCloudButton(canvas, look, VectorIconButtonSource(), Qt::white, Palette().ColorContorno, QFont());
    }
};

TEST(CloudButton, ScreenshotOfEveryState)
{
    CargaIconosVectoriales();
    const QString msg = QStringLiteral("Hay %s para subir\r\ny %s para bajar");
    const struct
    {
        const char* title;
        eNubeRt state;
        qint64 up, down;
    } states[] = {{"Inactivo", eNubeRt::enInactivo, 0, 0},     {"Requiere sincro", eNubeRt::enRequiereFull, 0, 0},
                  {"Desconectado", eNubeRt::enActivo, 0, -1}, {"Cambios", eNubeRt::enHayCambios, 1200, 34},
                  {"Sincronizado", eNubeRt::enSincroOk, 0, 0}};
    QWidget sheet;
    auto* grid = new QGridLayout(&sheet);
    int row = 0;
    for (const auto& s : states) {
        const CloudButtonLook look = CloudButtonLookFor(s.state, s.up, s.down, msg);
        grid->addWidget(new QLabel(QString::fromUtf8(s.title)), row, 0);
        grid->addWidget(new CloudButtonView(look), row, 1);
        grid->addWidget(new QLabel(look.hint), row, 2);
        ++row;
    }
    SaveScreenshot(&sheet, QStringLiteral("BtnNubeRT-states"));
}

} // namespace

#include "shell/TitleBar.h"

namespace {

TEST(TitleBar, CentreAtTheRightAndTheNameCentredBetween)
{
    RecordingCanvas canvas(QSize(800, 41));
    TitleBarContent c;
    c.centro = "Centro Norte";
    c.doctor = "Dra. Ruiz";
    c.sessionExists = true;
    c.patientName = "Ana García";
    c.background = Qt::white;
    BarraTituloPaint(canvas, c);
    const CanvasRecord* centre = canvas.findText("Centro Norte - Dra. Ruiz");
    ASSERT_NE(centre, nullptr);
    EXPECT_DOUBLE_EQ(centre->rect.right(), 790);
    EXPECT_EQ(centre->rect.top(), 2);
    EXPECT_EQ(centre->colour, QColor(0x60, 0x60, 0x60));
    const CanvasRecord* name = canvas.findText("Ana García");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->rect.top(), 8);
    EXPECT_NEAR(name->rect.center().x(), centre->rect.left() / 2, 1);

    // The cloud button moves the right bound; a long name is cut to its room.
    canvas.reset();
    c.cloudButtonLeft = 300;
    c.patientName = QString(60, u'x');
    BarraTituloPaint(canvas, c);
    const CanvasRecord* moved = canvas.findText("Centro Norte - Dra. Ruiz");
    EXPECT_DOUBLE_EQ(moved->rect.right(), 290);
    ASSERT_EQ(canvas.texts().size(), 2);
    const CanvasRecord cut = canvas.recordsOf(CanvasRecord::Kind::Text)[1];
    EXPECT_TRUE(cut.text.endsWith("..."));
    EXPECT_LE(cut.rect.right(), moved->rect.left() - 5 + 0.5);

    // No room for three letters: no name.
    canvas.reset();
    c.cloudButtonLeft = 140;
    BarraTituloPaint(canvas, c);
    EXPECT_EQ(canvas.texts().size(), 1);
    // No session: no name.
    canvas.reset();
    c.cloudButtonLeft = -1;
    c.sessionExists = false;
    BarraTituloPaint(canvas, c);
    EXPECT_EQ(canvas.texts().size(), 1);
}

TEST(TitleBar, LogoPiecesScaleWithTheStrip)
{
    EXPECT_EQ(TitleBarLogoWidth(600), 215 + 10 + 5 + 16 + 15);
    EXPECT_EQ(TitleBarLogoWidth(300), 108 + 5 + 5 + 8 + 15);
}

} // namespace

#include "shell/ButtonHintDrawings.h"

#include <QHBoxLayout>

namespace {

// Buttons whose drawing is written in their hint, drawn through the source
// the shell registers.
class HintDrawingSourceOfTheShell : public ::testing::Test
{
protected:
    void TearDown() override { SetHintDrawingSource(nullptr); }
};

TEST_F(HintDrawingSourceOfTheShell, ButtonsDrawTheirHintDrawings)
{
    QWidget sheet;
    auto* row = new QHBoxLayout(&sheet);
    const QString hints[] = {
        QStringLiteral("Candado|e1,2,0,8,8,black(0),,navy\nr,0,6,10,14,orange(35),,navy,1\ne2,4,8,6,12,navy,,"),
        QStringLiteral("Caja|r,0,0,15,10,orange(35),,navy,2"),
        QStringLiteral("Rueda|e3,0,0,10,10,1,black"),
    };
    int i = 0;
    for (const QString& hint : hints) {
        auto* b = new PaintedImageButton(QStringLiteral("BtnIcoDibujo%1").arg(i), &sheet);
        b->setFixedSize(40, 33);
        b->SetHint(hint);
        b->BtnState = i == 2 ? -1 : 0;
        row->addWidget(b);
        ++i;
    }
    SetHintDrawingSource(&HintVectorButtonDrawings());
    RecordingCanvas canvas(QSize(40, 33));
    GenericBtnBitmapResize(canvas, static_cast<PaintedImageButton*>(row->itemAt(1)->widget())->Model(),
                           ButtonLookFromPalette());
    EXPECT_GT(canvas.count(CanvasRecord::Kind::FillPolygon) + canvas.count(CanvasRecord::Kind::FillPath), 0);
    SaveScreenshot(&sheet, QStringLiteral("PaintedButtons-hint-drawings"));
}

} // namespace

#include "shell/ui/BtnNubeRT.h"

namespace {

TEST(CloudButton, WidgetHintFollowsTheState)
{
    TBtnNubeRT button;
    const auto tra = [](const QString& s) { return QStringLiteral("[") + s + u']'; };
    button.SetEstado(eNubeRt::enSincroOk, 0, 0, tra, QStringLiteral("Up %s down %s"));
    EXPECT_EQ(button.toolTip(), "[Está todo sincronizado]");
    button.SetEstado(eNubeRt::enHayCambios, 2, 3, tra, QStringLiteral("Up %s down %s"));
    EXPECT_EQ(button.toolTip(), "Up 2 down 3");
    EXPECT_EQ(button.Look().badge, "+5");
    EXPECT_EQ(button.size(), QSize(49, 35));
}

} // namespace
