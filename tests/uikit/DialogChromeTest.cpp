// The dialog base's painted chrome: Escape with Cancel's press, help after
// the pressed look, the resize corner of a dialog without a frame, the
// separator bar and the drag cursor.
#include "core/ProcessHooks.h"
#include "uikit/ui/UnitPatronDlg2.h"
#include "uikit/ui/ButtonAnimation.h"
#include "uikit/ui/ChromeBars.h"

#include "support/WidgetDriver.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

struct Step
{
    int ms;
    std::function<void()> run;
};

class DialogChrome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ButtonAnimation().SetClock([this] { return clock; });
        ButtonAnimation().SetScheduler([this](QObject*, int ms, std::function<void()> run) { steps.append({ms, run}); });
    }
    void TearDown() override
    {
        ButtonAnimation().SetClock({});
        ButtonAnimation().SetScheduler({});
        Hooks().showHelp = nullptr;
    }

    quint32 clock = 1000;
    QList<Step> steps;
};

TEST_F(DialogChrome, EscapePressesCancelThenCloses)
{
    TPatronDlg2 dlg;
    dlg.setObjectName("DlgEscape");
    dlg.show();
    PressKey(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // The press showed and its release waits its turn.
    EXPECT_EQ(dlg.BtnCancelar->BtnState, 100);
    ASSERT_EQ(steps.size(), 1);
    steps.takeFirst().run();
    EXPECT_EQ(dlg.BtnCancelar->BtnState, 99);
}

TEST_F(DialogChrome, HelpOpensOnceThePressHasBeenSeen)
{
    TPatronDlg2 dlg;
    dlg.HelpKeyword = "Agenda";
    QStringList shown;
    Hooks().showHelp = [&](const QString& keyword) { shown << keyword; };
    dlg.BtnAyuda->show();
    dlg.BtnAyuda->Click();
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_EQ(steps.size(), 2); // the help, then the release
    EXPECT_EQ(steps[0].ms, 100);
    steps[0].run();
    EXPECT_EQ(shown, QStringList{"Agenda"});
    EXPECT_EQ(dlg.BtnAyuda->BtnState, 100);
    steps[1].run();
    EXPECT_EQ(dlg.BtnAyuda->BtnState, 99);
}

void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(DialogChrome, CornerResizesOnlyADialogWithoutFrame)
{
    TPatronDlg2 dlg;
    dlg.SetBorderStyle(TBorderStyle::bsNone);
    dlg.resize(400, 300);
    auto* corner = new WindowResizeCorner(dlg.ImaBottom);
    dlg.ResizeDialogWith(corner);
    dlg.show();
    const QSize before = dlg.size();
    mouse(corner, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    mouse(corner, QEvent::MouseMove, {35, 25}, Qt::LeftButton);
    EXPECT_EQ(dlg.size(), before + QSize(30, 20));
    // Moving without the button forgets the grab point.
    mouse(corner, QEvent::MouseMove, {60, 60}, Qt::NoButton);
    mouse(corner, QEvent::MouseMove, {80, 80}, Qt::LeftButton);
    EXPECT_EQ(dlg.size(), before + QSize(30, 20));

    TPatronDlg2 framed;
    framed.resize(400, 300);
    auto* c2 = new WindowResizeCorner(framed.ImaBottom);
    framed.ResizeDialogWith(c2);
    framed.show();
    const QSize fixed = framed.size();
    mouse(c2, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    mouse(c2, QEvent::MouseMove, {35, 25}, Qt::LeftButton);
    EXPECT_EQ(framed.size(), fixed);

    // Dragging an image moves the dialog by the pointer's offset, once.
    auto* top = new QWidget(dlg.Client);
    top->setGeometry(0, 0, 100, 20);
    dlg.MoveDialogWith(top);
    top->show();
    const QPoint at = dlg.pos();
    mouse(top, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    mouse(top, QEvent::MouseMove, {25, 17}, Qt::LeftButton);
    EXPECT_EQ(dlg.pos(), at + QPoint(15, 7));

    const QImage shot = corner->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(6, 6)), QColor(Qt::black));
}

TEST_F(DialogChrome, SeparatorBarLightsUnderThePointer)
{
    SeparatorBar bar;
    bar.resize(100, 5);
    bar.SetColour(QColor(10, 20, 30));
    bar.show();
    EXPECT_EQ(QColor(bar.grab().toImage().pixel(50, 2)), QColor(10, 20, 30));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&bar, &enter);
    EXPECT_TRUE(bar.IsLit());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
    EXPECT_EQ(QColor(bar.grab().toImage().pixel(50, 2)), QColor(10, 20, 30));
}

TEST_F(DialogChrome, DragCopyCursorIsMadeOnce)
{
    const QCursor& cursor = DragCopyCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_FALSE(cursor.pixmap().isNull());
    EXPECT_EQ(cursor.hotSpot(), QPoint(1, 1));
    EXPECT_EQ(&DragCopyCursor(), &cursor);
}

} // namespace
