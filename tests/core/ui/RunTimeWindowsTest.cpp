#include "support/QStringPrinter.h"
#include "core/Errors.h"
#include "core/Stopwatch.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/ProgressPanel.h"
#include "core/ui/RunTimeWindows.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QDialog* modal()
{
    return qobject_cast<QDialog*>(QApplication::activeModalWidget());
}

} // namespace

TEST(InputTextDlg, OneLineEditReturnsWhatWasTyped)
{
    QString value = "Dieta";
    bool memoHidden = false;
    WhenShown([&] {
        auto* edit = modal()->findChild<QLineEdit*>("txtEdit");
        memoHidden = !modal()->findChild<QPlainTextEdit*>("txtEditMemo")->isVisible();
        edit->clear();
        TypeText(edit, "Dieta blanda");
        PressKey(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(InputTextDlg("Nombre", "Escriba el nombre", value, 1));
    EXPECT_TRUE(memoHidden);
    EXPECT_EQ(value, "Dieta blanda");
}

TEST(InputTextDlg, MemoOfFiveLinesAndCancelKeepsTheValue)
{
    QString value = "uno\ndos";
    int memoHeight = 0;
    int expectedHeight = 0;
    WhenShown([&] {
        auto* memo = modal()->findChild<QPlainTextEdit*>("txtEditMemo");
        EXPECT_TRUE(memo->isVisible());
        EXPECT_FALSE(modal()->findChild<QLineEdit*>("txtEdit")->isVisible());
        memoHeight = memo->height();
        expectedHeight = 5 * memo->fontMetrics().height() + 20;
        EXPECT_GE(memo->viewport()->height(), 5 * memo->fontMetrics().lineSpacing());
        memo->setPlainText("cambiado");
        PressKey(memo, Qt::Key_Escape);
    });
    EXPECT_FALSE(InputTextDlg("Notas", "", value, 5));
    EXPECT_EQ(memoHeight, expectedHeight);
    EXPECT_EQ(value, "uno\ndos");
}

TEST(InputTextDlg, SecondQuestionWhileOpenKeepsTheFirstOnesText)
{
    QString outerValue = "primero";
    QString innerValue = "segundo";
    bool innerOk = false;
    QString outerTextAfter;
    WhenShown([&] {
        QDialog* outer = modal();
        WhenModalOtherThan(outer, [] { modal()->findChild<QPushButton*>("BtnOk")->click(); });
        innerOk = InputTextDlg("Otra", "", innerValue, 1);
        outerTextAfter = outer->findChild<QLineEdit*>("txtEdit")->text();
        outer->findChild<QPushButton*>("BtnOk")->click();
    });
    EXPECT_TRUE(InputTextDlg("Una", "", outerValue, 1));
    EXPECT_TRUE(innerOk);
    EXPECT_EQ(innerValue, "segundo");
    EXPECT_EQ(outerTextAfter, "primero");
    EXPECT_EQ(outerValue, "primero");
}

TEST(FileDialogFilter, CallersFiltersBecomeNameFilters)
{
    const std::pair<QString, QString> cases[] = {
        {"Textos|*.txt", "Textos (*.txt)"},
        {"Textos (*.txt)|*.txt|Todos (*.*)|*.*", "Textos (*.txt);;Todos (*.*)"},
        {"Imágenes|*.png;*.jpg", "Imágenes (*.png *.jpg)"},
        {"Imágenes (*.png;*.jpg)|*.png;*.jpg", "Imágenes (*.png *.jpg)"}, // the dialog reads blank-separated masks
        {"Dietas (*.VM11D)|*.VM11D|", "Dietas (*.VM11D)"},
        {"Copias (*.zip)|*.bak", "Copias (*.zip) (*.bak)"}, // the masks in use win
        {"*.csv", "*.csv"},
        {"", ""},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(FileDialogFilter(filter), expected) << filter.toStdString();
}

TEST(TextWindow, HalfTheScreenWithTheTextReadOnly)
{
    std::unique_ptr<QDialog> dlg(CreateTextWindow("línea 1\nlínea 2"));
    auto* memo = dlg->findChild<QPlainTextEdit*>("MemoText");
    auto* close = dlg->findChild<QPushButton*>("BtnCerrar");
    ASSERT_TRUE(memo && close);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText(), "línea 1\nlínea 2");
    EXPECT_EQ(close->geometry().right() + 1, dlg->width() - 16);
    EXPECT_EQ(close->geometry().bottom() + 1, dlg->height() - 16);
    EXPECT_EQ(memo->height(), close->y() - 32);
}

TEST(AbortRoutines, ErrorWithoutTitleOrTextShowsErrorAndAbortsSilently)
{
    QString title, text;
    WhenShown([&] {
        TFrmMessageDlgChoice* dlg = MessageDlgChoiceWindow();
        title = dlg->findChild<QLabel*>("LblTitle")->text();
        text = dlg->findChild<QLabel*>("LblText")->text();
        dlg->button(1)->click();
    });
    EXPECT_THROW(ShowErrorAndAbort("", ""), AbortError);
    EXPECT_EQ(title, "");
    EXPECT_EQ(text, "Error");

    WhenShown([&] {
        title = MessageDlgChoiceWindow()->findChild<QLabel*>("LblTitle")->text();
        MessageDlgChoiceWindow()->button(1)->click();
    });
    EXPECT_THROW(ShowErrorAndAbort("", "Falta el nombre"), AbortError);
    EXPECT_EQ(title, "Error");
}

TEST(AbortRoutines, MessageAndAbortShowsThePlainTextAndAborts)
{
    QString text, button;
    WhenShown([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        button = box->button(QMessageBox::Ok)->text();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_THROW(ShowMessageAndAbort("<b>Sin datos</b>"), AbortError);
    EXPECT_EQ(text, "<b>Sin datos</b>");
    EXPECT_EQ(button, "Aceptar");
}

TEST(AbortRoutines, FieldErrorOpensAtTheField)
{
    QWidget form;
    form.setGeometry(50, 60, 400, 300);
    auto* field = new QLineEdit(&form);
    field->setGeometry(100, 100, 120, 24);
    form.show();
    QPoint shownAt;
    WhenShown([&] {
        shownAt = MessageDlgChoiceWindow()->pos();
        MessageDlgChoiceWindow()->button(1)->click();
    });
    EXPECT_THROW(ShowFieldErrorAndAbort("Fecha no válida", field), AbortError);
    EXPECT_EQ(shownAt, field->mapToGlobal(QPoint(60, 12)));
}

class ProgressPanelTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ProgressKeepVisible = false;
        ProgressShowUnderEscape = false;
        ShowProgress("", ProgressShowText);
    }
};

TEST_F(ProgressPanelTest, EmptyTextHidesUnlessKeptVisible)
{
    EXPECT_EQ(ShowProgress("Copiando", ProgressShowText), "Copiando");
    EXPECT_TRUE(ProgressPanelWindow()->isVisible());
    ShowProgress("", ProgressShowText);
    EXPECT_FALSE(ProgressPanelWindow()->isVisible());

    ShowProgress("Copiando", ProgressShowText);
    ProgressKeepVisible = true;
    ShowProgress("", ProgressShowText);
    EXPECT_TRUE(ProgressPanelWindow()->isVisible());
}

TEST_F(ProgressPanelTest, AddAndReplaceLinesAndMove)
{
    ShowProgress("uno", ProgressShowText);
    EXPECT_EQ(ShowProgress("dos", ProgressReplaceLastLine), "uno\ndos");
    EXPECT_EQ(ShowProgress("tres", ProgressAddLine), "uno\ndos\ntres");
    ShowProgress("300;200", ProgressMove);
    EXPECT_EQ(ProgressPanelWindow()->pos(), QPoint(300, 200));
    ShowProgress("abc,20", ProgressMove);
    EXPECT_EQ(ProgressPanelWindow()->pos(), QPoint(300, 20));
    EXPECT_EQ(ProgressPanelLabel()->text(), "uno\ndos\ntres");
}

TEST_F(ProgressPanelTest, ThrottledUpdatesSkipCallsWhileThePanelIsFresh)
{
    ShowProgress("", ProgressShowText);
    ShowProgressThrottled("uno", ProgressShowText); // hidden panel: shown at once
    EXPECT_EQ(ProgressPanelLabel()->text(), "uno");
    ShowProgressThrottled("dos", ProgressShowText); // within 250 ms: skipped
    EXPECT_EQ(ProgressPanelLabel()->text(), "uno");
    ShowProgress("", ProgressShowText);
    ShowProgressThrottled("tres", ProgressShowText); // hidden again: shown
    EXPECT_EQ(ProgressPanelLabel()->text(), "tres");
}

TEST_F(ProgressPanelTest, CancelTestHidesThePanelWhileEscapeIsHeld)
{
    InstallKeyTracker();
    ShowProgress("Paso 1", ProgressShowText);
    EXPECT_EQ(ShowProgress("", ProgressCancelTest), "SI");
    HoldKey(Qt::Key_Escape);
    EXPECT_EQ(ShowProgress("", ProgressCancelTest), "");
    ReleaseKey(Qt::Key_Escape);
    EXPECT_FALSE(ProgressPanelWindow()->isVisible());
    EXPECT_EQ(ShowProgress("", ProgressCancelTest), "");
}

TEST(WaitPanelTest, ShowStepsTheSpinnerAndEscapeCancels)
{
    InstallKeyTracker();
    tWaitPanel panel;
    WaitPanelShow(panel, "Leyendo...");
    EXPECT_TRUE(panel.Form->isVisible());
    EXPECT_EQ(panel.Step, 1);
    EXPECT_EQ(panel.Label->x(), 82);
    EXPECT_EQ(panel.Label->text(), "Leyendo...");
    panel.ShowSpinner = false;
    WaitPanelShow(panel, "Sin rueda");
    EXPECT_EQ(panel.Label->x(), 0);
    EXPECT_FALSE(WaitPanelCancelled(panel));

    HoldKey(Qt::Key_Escape);
    QTimer::singleShot(40, qApp, [] { ReleaseKey(Qt::Key_Escape); });
    EXPECT_TRUE(WaitPanelCancelled(panel));
    EXPECT_TRUE(panel.Cancelled);
    EXPECT_FALSE(panel.Form->isVisible());

    WaitPanelHide(panel);
    EXPECT_TRUE(panel.ShowSpinner);
    EXPECT_FALSE(panel.Cancelled);
    EXPECT_FALSE(WaitPanelElapsed(panel, 60000));
    EXPECT_TRUE(WaitPanelElapsed(panel, -1));
    delete panel.Form;
}
