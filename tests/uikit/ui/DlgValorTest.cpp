// The number-entry dialog on screen (offscreen): a typed first digit starts
// the number, the key filter refuses separators, a text that is no whole
// number is refused instead of becoming 0, values are limited to the range,
// Cancel keeps the old value, and the wheel moves the bar by one line.
#include "uikit/ui/UnitDlgValor.h"

#include "core/ProcessHooks.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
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

// One rule for every caller, the decimals taken from its display format:
// the grams of a diet cell are whole, so "12,5" is refused where the user
// sees it (typed or pasted) and the dialog stays open; a control value or a
// weight keeps its decimals; more decimals than the field has are refused
// too, never cut.
TEST(DlgValor, DecimalsPerCaller)
{
    int beeps = 0;
    Hooks().beep = [&] { ++beeps; };
    const struct
    {
        const char* caller;
        const char* format;
        const char* typed;
        bool accepted;
        double result;       // when accepted
        const char* warning; // when refused
    } cases[] = {
        {"diet grid grams", "0 g.", "12,5", false, 0, "Solo números enteros"},
        {"diet grid grams", "0 g.", "12.5", false, 0, "Solo números enteros"},
        {"diet grid grams", "0 g.", "125", true, 125, nullptr},
        {"premises panel", "0", "7,5", false, 0, "Solo números enteros"},
        {"control value", "0.0", "12,5", true, 12.5, nullptr},
        {"control value", "0.0", "12.5", true, 12.5, nullptr},
        {"control value", "0.0", "12,55", false, 0, "Como máximo 1 decimales"},
        {"weight", "0.# Kg\".\"", "68,4", true, 68.4, nullptr},
        {"weight", "0.# Kg\".\"", "6x", false, 0, "Número no válido"},
    };
    for (const auto& c : cases) {
        double v = 40;
        bool stayedOpen = false;
        QString warning;
        bool warningShown = false;
        WhenShown([&] {
            TDlgValor* d = DlgValor();
            EXPECT_FALSE(d->LblAviso->isVisible());
            d->Txt->setText(QString::fromUtf8(c.typed));
            d->BtnOKClick();
            if (c.accepted)
                return;
            stayedOpen = d->isVisible();
            warningShown = d->LblAviso->isVisible();
            warning = d->LblAviso->text();
            if (QString::fromUtf8(c.caller) == u"diet grid grams" && QString::fromUtf8(c.typed) == u"12,5")
                SaveScreenshot(d, QStringLiteral("DlgValor-whole-numbers-only"));
            key(d->Txt, Qt::Key_Escape);
        });
        const bool ok = AjustaValor(0, 9999, v, QStringLiteral("Valor"), QString::fromUtf8(c.format), QChar());
        EXPECT_EQ(ok, c.accepted) << c.caller << " " << c.typed;
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(v, c.result) << c.caller << " " << c.typed;
        } else {
            EXPECT_DOUBLE_EQ(v, 40) << c.caller << " " << c.typed; // unchanged, never 0 nor cut
            EXPECT_TRUE(stayedOpen) << c.caller << " " << c.typed;
            EXPECT_TRUE(warningShown) << c.caller << " " << c.typed;
            EXPECT_EQ(warning, QString::fromUtf8(c.warning)) << c.caller << " " << c.typed;
        }
    }

    // Typing a decimal separator for whole grams: the key never enters the
    // text, and the line says why; the next digit clears the line.
    beeps = 0;
    double grams = 250;
    WhenShown([&] {
        TDlgValor* d = DlgValor();
        type(d->Txt, QStringLiteral("12,"));
        EXPECT_EQ(d->Txt->text(), QStringLiteral("12"));
        EXPECT_TRUE(d->LblAviso->isVisible());
        EXPECT_EQ(d->LblAviso->text(), QStringLiteral("Solo números enteros"));
        type(d->Txt, QStringLiteral("5"));
        EXPECT_FALSE(d->LblAviso->isVisible());
        d->BtnOKClick();
    });
    EXPECT_TRUE(AjustaValor(0, 9999, grams, QStringLiteral("Gramos"), QStringLiteral("0 g."), QChar()));
    EXPECT_DOUBLE_EQ(grams, 125);
    EXPECT_EQ(beeps, 1);

    // A control value with a decimal starts as it is, with its decimal.
    double value = 12.5;
    QString start;
    WhenShown([&] {
        start = DlgValor()->Txt->text();
        DlgValor()->BtnOKClick();
    });
    EXPECT_TRUE(AjustaValor(0, 100, value, QStringLiteral("Glucosa"), QStringLiteral("0.0"), QChar()));
    EXPECT_EQ(start, QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(value, 12.5);
    Hooks().beep = nullptr;
}

TEST(DlgValor, ReturnAndEnterAcceptTheTypedValue)
{
    for (const int enterKey : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        int v = 250;
        WhenShown([enterKey] {
            QApplication::processEvents();
            TDlgValor* d = DlgValor();
            d->Txt->setText(QStringLiteral("74"));
            QKeyEvent press(QEvent::KeyPress, enterKey, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d->Txt, &press);
            QApplication::processEvents();
            // Still open means the key did nothing: close it so the test ends.
            if (d->isVisible()) {
                ADD_FAILURE() << "the key " << enterKey << " left the dialog open";
                d->BtnCancelarClick();
            }
        });
        EXPECT_TRUE(AjustaValor(0, 9999, v, QStringLiteral("Gramos"), u'7'));
        EXPECT_EQ(v, 74);
    }
}
