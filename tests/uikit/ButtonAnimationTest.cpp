// Press, release and hover fade of the painted buttons, with a clock and a
// scheduler that the test drives; and screenshots of every kind in each state.
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/ButtonAnimation.h"

#include "support/Screenshot.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct Pending
{
    QPointer<QObject> context;
    int ms;
    std::function<void()> step;
};

class ButtonAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ButtonAnimation().SetClock([this] { return clock; });
        ButtonAnimation().SetScheduler([this](QObject* context, int ms, std::function<void()> step) {
            pending.append({context, ms, std::move(step)});
        });
    }
    void TearDown() override
    {
        ButtonAnimation().SetClock({});
        ButtonAnimation().SetScheduler({});
    }

    void runPending()
    {
        const QList<Pending> steps = std::move(pending);
        pending.clear();
        for (const Pending& p : steps) {
            if (p.context)
                p.step();
        }
    }

    quint32 clock = 5000;
    QList<Pending> pending;
};

void enter(QWidget* w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
}

void leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

TEST_F(ButtonAnimationTest, PressWorkReleaseFadeInThatOrder)
{
    PaintedImageButton button(QStringLiteral("BtnGuardar"), nullptr);
    button.show();
    QStringList order;
    QObject::connect(&button, &PaintedImageButton::clicked, [&] {
        order << QStringLiteral("work at %1").arg(button.BtnState);
        clock += 30; // the work takes 30 ms
    });
    button.Click();
    order << QStringLiteral("after click %1").arg(button.BtnState);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].ms, 70); // released 100 ms after the press, not after the work
    runPending();
    order << QStringLiteral("released %1").arg(button.BtnState);
    EXPECT_TRUE(TimButtons().IsActive());
    QList<int> fade;
    while (TimButtons().Tick())
        fade << button.BtnState;
    EXPECT_EQ(order, (QStringList{"work at 100", "after click 100", "released 99"}));
    EXPECT_EQ(fade, (QList<int>{84, 69, 54, 39, 24, 9, 0}));
}

TEST_F(ButtonAnimationTest, SlowWorkReleasesAtOnceAndHoverKeepsTheLook)
{
    PaintedImageButton button(QStringLiteral("BtnGuardar"), nullptr);
    button.show();
    QObject::connect(&button, &PaintedImageButton::clicked, [&] { clock += 250; });
    enter(&button);
    button.Click();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].ms, 0);
    runPending();
    EXPECT_EQ(button.BtnState, 99);
    // The pointer is still over it: it stays lit until it leaves.
    EXPECT_FALSE(TimButtons().Tick());
    EXPECT_EQ(button.BtnState, 99);
    leave(&button);
    EXPECT_TRUE(TimButtons().IsActive());
    while (TimButtons().Tick()) {
    }
    EXPECT_EQ(button.BtnState, 0);
}

TEST_F(ButtonAnimationTest, HoverFadesInFromRest)
{
    PaintedImageButton button(QStringLiteral("BtnGuardar"), nullptr);
    button.show();
    enter(&button);
    EXPECT_EQ(button.BtnState, 1);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    QList<int> levels;
    while (TimButtons().Tick())
        levels << button.BtnState;
    EXPECT_EQ(levels, (QList<int>{16, 31, 46, 61, 76, 91, 99}));

    PaintedImageButton disabled(QStringLiteral("BtnBorrar"), nullptr);
    disabled.show();
    disabled.BtnState = -1;
    enter(&disabled);
    EXPECT_EQ(disabled.BtnState, -1);
    EXPECT_EQ(disabled.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ButtonAnimationTest, CheckButtonFlipsAndNeverShowsPressed)
{
    PaintedImageButton check(QStringLiteral("BtnChkTodos"), nullptr);
    check.Click();
    EXPECT_EQ(check.CheckState, "Off");
    EXPECT_EQ(check.BtnState, 0);
    check.Click();
    EXPECT_EQ(check.CheckState, "On");
    runPending();
    EXPECT_EQ(check.BtnState, 0);
}

TEST_F(ButtonAnimationTest, ReleaseOfAButtonGoneMeanwhileDoesNothing)
{
    ButtonAnimation().SetScheduler({});
    auto* button = new PaintedImageButton(QStringLiteral("BtnCerrar"), nullptr);
    QObject::connect(button, &PaintedImageButton::clicked, button, [button] { button->deleteLater(); });
    QPointer<PaintedImageButton> watch(button);
    button->Click();
    QEventLoop loop;
    QTimer::singleShot(150, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(watch.isNull());
}

TEST_F(ButtonAnimationTest, AfterPressSeenWaitsForTheRestOfTheHundredMs)
{
    PaintedImageButton button(QStringLiteral("BtnAyuda"), nullptr);
    ButtonAnimation().GenericBtnClick(&button);
    clock += 40;
    bool ran = false;
    ButtonAnimation().AfterPressSeen(&button, [&] { ran = true; });
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].ms, 60);
    EXPECT_FALSE(ran);
    runPending();
    EXPECT_TRUE(ran);
}

// One row per kind, one column per state.
TEST(ButtonScreenshots, EveryKindInEachState)
{
    CargaIconosVectoriales();
    UseVectorIconsOnButtons();
    struct Row
    {
        const char* name;
        QSize size;
        const char* hint;
        const char* icon;
    };
    const Row rows[] = {
        {"BtnOK", {90, 33}, "Guardar|", "Guardar"},
        {"BtnOKSinIcono", {90, 33}, "Aceptar|", ""},
        {"BtnCancelar", {102, 33}, "Cancelar|", "Cancelar"},
        {"BtnAyuda", {33, 33}, "|", "Ayuda_Rojo"},
        {"BtnChkTodos", {130, 33}, "Todos los días|", ""},
        {"BtnMenuInformes", {170, 41}, "Informes|F4", "Informes"},
        {"BtnVrImprimir", {33, 33}, "Imprimir|", "Impresora"},
        {"BtnVrImprimirAncho", {120, 33}, "Imprimir|", "Impresora"},
        {"BtnA", {40, 33}, "", ""},
        {"BtnB", {40, 33}, "", ""},
        {"BtnC", {40, 33}, "", ""},
        {"BtnXX", {33, 33}, "", ""},
        {"BtnDown", {33, 33}, "", ""},
        {"BtnUp", {33, 33}, "", ""},
        {"BtnV", {30, 27}, "", ""},
        {"BtnW", {30, 27}, "", ""},
        {"BtnIcoColor", {40, 30}, "", ""},
        {"BtnIcoBold", {30, 30}, "", ""},
        {"BtnIcoItalic", {30, 30}, "", ""},
        {"BtnIcoSub", {30, 30}, "", ""},
        {"BtnIcoTac", {30, 30}, "", ""},
        {"BtnInformes", {120, 33}, "Informes|F4", ""},
        {"BtnMensajes", {120, 33}, "Mensajes|C12", ""},
        {"BtnMensajesCero", {120, 33}, "Mensajes|C0", ""},
        {"BtnTextoMuyLargo", {100, 33}, "Un texto de veinte letras|", ""},
        {"BtnMas", {33, 33}, "Más|", ""},
        {"BtnGE_1", {33, 33}, "Grasas Esenciales", ""},
    };
    const struct
    {
        const char* title;
        int tag;
        const char* check;
    } states[] = {{"Reposo", 0, "Off"}, {"Hover 50", 50, "On"}, {"Hover 99", 99, "Off"}, {"Pulsado", 100, "On"},
                  {"Inactivo", -1, "On"}};

    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette pal = sheet.palette();
    pal.setColor(QPalette::Window, Qt::white);
    sheet.setPalette(pal);
    auto* grid = new QGridLayout(&sheet);
    int column = 1;
    for (const auto& s : states)
        grid->addWidget(new QLabel(QString::fromUtf8(s.title)), 0, column++);
    int r = 1;
    for (const Row& row : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(row.name)), r, 0);
        int c = 1;
        for (const auto& s : states) {
            QString name = QString::fromUtf8(row.name);
            if (name == QLatin1String("BtnOKSinIcono"))
                name = QStringLiteral("BtnOK");
            else if (name == QLatin1String("BtnVrImprimirAncho"))
                name = QStringLiteral("BtnVrImprimir");
            auto* b = new PaintedImageButton(name, &sheet);
            b->setFixedSize(row.size);
            b->SetHint(QString::fromUtf8(row.hint));
            b->IconName = QString::fromUtf8(row.icon);
            b->BtnState = s.tag;
            b->CheckState = QString::fromUtf8(s.check);
            b->SwatchColour = QColor(200, 30, 30);
            grid->addWidget(b, r, c++);
        }
        ++r;
    }
    // The sheet shows how the painter shortens captions too long for their button.
    SaveScreenshot(&sheet, QStringLiteral("PaintedButtons-every-kind-and-state"), false);
    SetButtonIconSource(nullptr);
}

} // namespace
