#include "support/QStringPrinter.h"
#include "core/Errors.h"
#include "core/Stopwatch.h"
#include "core/ui/DialogSupport.h"
#include "core/ui/MessageDlgChoice.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TFrmMessageDlgChoice* window()
{
    return MessageDlgChoiceWindow();
}

QPushButton* button(const char* name)
{
    return window()->findChild<QPushButton*>(name);
}

class ChoiceDialog : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ReleaseKey(Qt::Key_Escape);
        ResetDialogAnchor();
    }
};

} // namespace

TEST_F(ChoiceDialog, EmptyListShowsCerrarFocusedClickGivesOneEscapeGivesZero)
{
    QString focusName;
    WhenShown([&] {
        focusName = window()->focusWidget() ? window()->focusWidget()->objectName() : QString();
        button("Btn1")->click();
    });
    EXPECT_EQ(MessageDlgChoice("Aviso", "Texto", "", 0, false), 1);
    EXPECT_EQ(focusName, "Btn1");
    EXPECT_EQ(button("Btn1")->text(), "&Cerrar");
    EXPECT_EQ(window()->buttonCount(), 1);

    WhenShown([] { PressKey(FocusOr(window()), Qt::Key_Escape); });
    EXPECT_EQ(MessageDlgChoice("Aviso", "Texto", "", 0, false), 0);
}

TEST_F(ChoiceDialog, DefaultButtonTakesEnterAndCloseBoxCancels)
{
    QString focusName;
    WhenShown([&] {
        focusName = window()->focusWidget() ? window()->focusWidget()->objectName() : QString();
        PressKey(FocusOr(window()), Qt::Key_Return);
    });
    EXPECT_EQ(MessageDlgChoice("¿Seguro?", "Se borrará el registro.", "Sí|No", 2, false), 2);
    EXPECT_EQ(focusName, "Btn2");

    WhenShown([] { window()->close(); });
    EXPECT_EQ(MessageDlgChoice("¿Seguro?", "Se borrará el registro.", "Sí|No", 2, false), 0);
}

TEST_F(ChoiceDialog, HotkeyCharacterPressesItsButton)
{
    WhenShown([] { PressKey(FocusOr(window()), Qt::Key_N, Qt::NoModifier, "n"); });
    EXPECT_EQ(MessageDlgChoice("¿Seguro?", "", "Sí|No|Nunca", 1, false), 2);
    EXPECT_EQ(button("Btn3")->text(), "N&unca");
    WhenShown([] { PressKey(FocusOr(window()), Qt::Key_U, Qt::ShiftModifier, "U"); });
    EXPECT_EQ(MessageDlgChoice("¿Seguro?", "", "Sí|No|Nunca", 1, false), 3);
    WhenShown([] { PressKey(FocusOr(window()), Qt::Key_S, Qt::AltModifier, "s"); });
    EXPECT_EQ(MessageDlgChoice("¿Seguro?", "", "Sí|No|Nunca", 2, false), 1);
    // A character that is no button's hotkey leaves the dialog open.
    WhenShown([] {
        PressKey(FocusOr(window()), Qt::Key_X, Qt::NoModifier, "x");
        EXPECT_TRUE(window()->isVisible());
        button("Btn1")->click();
    });
    EXPECT_EQ(MessageDlgChoice("¿Seguro?", "", "Sí|No|Nunca", 2, false), 1);
}

TEST_F(ChoiceDialog, ThirdButtonReturnsThree)
{
    WhenShown([] { button("Btn3")->click(); });
    EXPECT_EQ(MessageDlgChoice("T", "", "Uno|Dos|Tres", 1, false), 3);
    WhenShown([] { button("Btn2")->click(); });
    EXPECT_EQ(MessageDlgChoice("T", "", "Uno|Dos|Tres", 1, false), 2);
}

TEST_F(ChoiceDialog, QuestionAskedWhileTheDialogIsOpenGetsItsOwnWindow)
{
    int inner = -1;
    QString outerCaption;
    WhenShown([&] {
        WhenModalOtherThan(window(), [] {
            QApplication::activeModalWidget()->findChild<QPushButton*>("Btn2")->click();
        });
        inner = MessageDlgChoice("Otra pregunta", "", "A|B", 1, false);
        outerCaption = button("Btn3")->text();
        button("Btn3")->click();
    });
    EXPECT_EQ(MessageDlgChoice("T", "", "Uno|Dos|Tres", 1, false), 3);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(outerCaption, "&Tres");
}

TEST_F(ChoiceDialog, ShorterListRemovesButtonsOfAnEarlierCall)
{
    TFrmMessageDlgChoice* dlg = window();
    dlg->Prepare("T", "x", "A=a|B=b|C=c|D=d|E=e", 1, false);
    EXPECT_EQ(dlg->findChildren<QPushButton*>(QRegularExpression("^Btn\\d+$")).size(), 5);
    dlg->Prepare("T", "x", "A=a|B=b", 1, false);
    EXPECT_EQ(dlg->findChildren<QPushButton*>(QRegularExpression("^Btn\\d+$")).size(), 2);
    EXPECT_EQ(dlg->findChildren<QLabel*>(QRegularExpression("^Lbl\\d+$")).size(), 2);
    EXPECT_EQ(dlg->description(2)->text(), "b");
}

TEST_F(ChoiceDialog, RowsFollowTheSizesAndLongCaptionsCarryAHint)
{
    TFrmMessageDlgChoice* dlg = window();
    const QString longCaption = "Guardar la dieta y cerrar la ventana";
    dlg->Prepare("Título", "Texto", longCaption + "=Guarda|No", 1, false);
    QPushButton* first = dlg->button(1);
    QPushButton* second = dlg->button(2);
    EXPECT_EQ(first->text().remove('&'), longCaption.left(27) + "...");
    EXPECT_EQ(first->toolTip(), longCaption);
    EXPECT_TRUE(second->toolTip().isEmpty());
    EXPECT_EQ(first->x(), 10);
    EXPECT_EQ(first->width(), second->width());
    EXPECT_EQ(dlg->description(1)->x(), 10 + first->width() + 10);
    EXPECT_EQ(dlg->description(1)->geometry().right() + 1, dlg->width() - 10);
    EXPECT_EQ(second->y(), dlg->description(1)->geometry().bottom() + 1 + 10);
    EXPECT_EQ(dlg->height(), dlg->description(2)->geometry().bottom() + 1 + 10);
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
}

TEST_F(ChoiceDialog, EscapeHeldWhileOpeningDoesNotCancel)
{
    InstallKeyTracker();
    HoldKey(Qt::Key_Escape);
    bool cancelEnabled = true;
    bool stillOpenAfterEscape = false;
    WhenShown([&] {
        cancelEnabled = window()->cancelEnabled();
        PressKey(FocusOr(window()), Qt::Key_Escape);
        stillOpenAfterEscape = window()->isVisible();
        button("Btn1")->click();
    });
    EXPECT_EQ(MessageDlgChoice("T", "x", "Sí|No", 1, false), 1);
    EXPECT_FALSE(cancelEnabled);
    EXPECT_TRUE(stillOpenAfterEscape);
}

TEST_F(ChoiceDialog, AnchorAtFormControlAndPlainObject)
{
    QWidget form;
    form.setGeometry(100, 80, 500, 400);
    auto* ctrl = new QPushButton("x", &form);
    ctrl->setGeometry(200, 150, 80, 30);
    form.show();

    QPoint atForm;
    QSize sizeAtForm;
    WhenShown([&] {
        atForm = window()->pos();
        sizeAtForm = window()->size();
        button("Btn1")->click();
    });
    MessageDlgChoiceAt(&form, "T", "x", "Sí", 1, false);
    const QPoint formCentre(form.x() + form.frameGeometry().width() / 2, form.y() + form.frameGeometry().height() / 2);
    EXPECT_EQ(atForm, formCentre - QPoint(sizeAtForm.width() / 2, sizeAtForm.height() / 2));

    QPoint atControl;
    WhenShown([&] {
        atControl = window()->pos();
        button("Btn1")->click();
    });
    MessageDlgChoiceAt(ctrl, "T", "x", "Sí", 1, false);
    const QPoint centre = ctrl->mapToGlobal(QPoint(40, 15));
    EXPECT_EQ(atControl, centre - QPoint(50, 50));
    EXPECT_FALSE(CurrentDialogAnchor().isSet()); // reset after the showing

    QObject plain;
    try {
        MessageDlgChoiceAt(&plain, "T", "x", "Sí", 1, false);
        FAIL() << "no exception";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "no oPos");
    }
}

TEST_F(ChoiceDialog, PopupChoiceReturnsValuesAndEscapeGivesMinusOne)
{
    for (int pick = 1; pick <= 3; ++pick) {
        WhenShown([pick] {
            auto* popup = qobject_cast<TFrmPopupChoice*>(QApplication::activeModalWidget());
            ASSERT_NE(popup, nullptr);
            ASSERT_EQ(popup->buttons().size(), 3);
            popup->buttons().at(pick - 1)->click();
        });
        EXPECT_EQ(PopupChoice("A|B|C"), pick);
    }
    WhenShown([] { PressKey(QApplication::activeModalWidget(), Qt::Key_Escape); });
    EXPECT_EQ(PopupChoice("A|B|C"), -1);
}

TEST_F(ChoiceDialog, VeryLongTextWidensTheDialogToTwoThirdsOfTheWorkArea)
{
    TFrmMessageDlgChoice* dlg = window();
    dlg->Prepare("T", "corto", "Sí", 1, false);
    EXPECT_EQ(dlg->width(), 400);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("Línea %1 del informe de errores").arg(i);
    dlg->Prepare("T", lines.join('\n'), "Sí", 1, false);
    EXPECT_EQ(dlg->width(), area.width() / 3 * 2);
    auto* text = dlg->findChild<QLabel*>("LblText");
    EXPECT_EQ(text->width(), dlg->width() - 20);
}
