// The number-entry dialog on screen (offscreen): a typed first digit starts
// the number, the key filter refuses separators, a text that is no whole
// number is refused instead of becoming 0, values are limited to the range,
// Cancel keeps the old value, and the wheel moves the bar by one line.
#include "uikit/ui/UnitDlgValor.h"

#include "core/ProcessHooks.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

void type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void key(QWidget* w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

} // namespace

TEST(DlgValor, FirstDigitTypingAndEnter)
{
    int v = 250;
    WhenShown([] {
        QApplication::processEvents();
        TDlgValor* d = DlgValor();
        EXPECT_EQ(d->Txt->text(), QStringLiteral("7"));
        SaveScreenshot(d, QStringLiteral("DlgValor"));
        EXPECT_FALSE(d->Txt->hasSelectedText());
        type(d->Txt, QStringLiteral("5"));
        EXPECT_EQ(d->TbrValue(), 75); // the bar follows the text
        d->BtnOKClick();
    });
    EXPECT_TRUE(AjustaValor(0, 9999, v, QStringLiteral("Gramos"), u'7'));
    EXPECT_EQ(v, 75);
}

TEST(DlgValor, SeparatorsRefusedBadTextRefusedClampAndCancel)
{
    int beeps = 0;
    Hooks().beep = [&] { ++beeps; };
    int v = 250;
    WhenShown([&] {
        QApplication::processEvents();
        TDlgValor* d = DlgValor();
        EXPECT_EQ(d->Txt->text(), QStringLiteral("250"));
        EXPECT_TRUE(d->Txt->hasSelectedText());
        type(d->Txt, QStringLiteral("12,5"));
        EXPECT_EQ(d->Txt->text(), QStringLiteral("125")); // the comma never entered
        EXPECT_EQ(beeps, 1);
        d->Txt->setText(QStringLiteral("12.5")); // pasted: refused on OK, the dialog stays
        d->BtnOKClick();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(beeps, 2);
        d->Txt->setText(QStringLiteral("12000"));
        d->BtnOKClick();
    });
    EXPECT_TRUE(AjustaValor(10, 9999, v, QStringLiteral("Gramos")));
    EXPECT_EQ(v, 9999);

    WhenShown([] {
        DlgValor()->Txt->setText(QStringLiteral("-1")); // a value like any other: limited
        DlgValor()->BtnOKClick();
    });
    EXPECT_TRUE(AjustaValor(10, 9999, v, QStringLiteral("Gramos")));
    EXPECT_EQ(v, 10);

    v = 40; // blank gives 0, then the minimum
    WhenShown([] {
        DlgValor()->Txt->clear();
        DlgValor()->BtnOKClick();
    });
    EXPECT_TRUE(AjustaValor(10, 100, v, QStringLiteral("Gramos")));
    EXPECT_EQ(v, 10);

    v = 40;
    WhenShown([] {
        DlgValor()->Txt->setText(QStringLiteral("90"));
        key(DlgValor()->Txt, Qt::Key_Escape);
    });
    EXPECT_FALSE(AjustaValor(10, 100, v, QStringLiteral("Gramos")));
    EXPECT_EQ(v, 40);
    Hooks().beep = nullptr;
}

TEST(DlgValor, WheelMovesOneLine)
{
    int v = 500;
    WhenShown([] {
        TDlgValor* d = DlgValor();
        QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(d, &down);
        EXPECT_EQ(d->TbrValue(), 480); // line size 1000 / 50
        EXPECT_EQ(d->Txt->text(), QStringLiteral("480"));
        d->BtnOKClick();
    });
    EXPECT_TRUE(AjustaValor(0, 1000, v, QStringLiteral("Gramos")));
    EXPECT_EQ(v, 480);
}

// The shared number editor on real values: the table of what is typed and
// what the caller gets. -1 is a value like any other (it once meant "abort");
// only Cancel leaves without a value.
TEST(DlgValor, SharedNumberEditorTable)
{
    const struct
    {
        double vMin, vMax, v;
        const char* typed; // nullptr: cancelled
        bool ok;
        double result;
        const char* startText;
    } cases[] = {
        {0, 200, 37.6, "250", true, 200, "38"},   // limited to the range; the start shows a whole number
        {-5, 5, 3, "-1", true, -1, "3"},          // -1 is entered like any other number
        {-5, 5, 3, "0", true, 0, "3"},
        {0.5, 9.5, 4, "", true, 0.5, "4"},        // blank reads 0, then the minimum
        {0, 100, 40, nullptr, false, 40, "40"},   // cancel: unchanged
        {0, 10, 2.4, "2", true, 2.4, "2"},        // OK on the shown value keeps its decimals
        {0, 10, 2.4, "3", true, 3, "2"},
    };
    for (const auto& c : cases) {
        double v = c.v;
        QString start;
        WhenShown([&] {
            TDlgValor* d = DlgValor();
            start = d->Txt->text();
            if (!c.typed) {
                key(d->Txt, Qt::Key_Escape);
                return;
            }
            d->Txt->setText(QString::fromLatin1(c.typed));
            d->BtnOKClick();
        });
        EXPECT_EQ(AjustaValor(c.vMin, c.vMax, v, QStringLiteral("Valor"), QStringLiteral("0"), QChar()), c.ok)
            << c.v;
        EXPECT_DOUBLE_EQ(v, c.result) << c.v;
        EXPECT_EQ(start, QString::fromLatin1(c.startText)) << c.v;
    }
}
