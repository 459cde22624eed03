// The pop-up menu window offscreen: choosing, disabled items, closing without
// a choice, the lists cleared after a showing, the filter row of a long list,
// the wait guarded against the caller's window closing, and screenshots.
#include "uikit/ui/UnitDlgMenu.h"

#include "uikit/UnitDlgVectorRenders.h"

#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Runs `action` once the widget is shown (from inside a local event loop too).
void WhenVisible(QWidget* w, std::function<void()> action)
{
    QTimer::singleShot(0, qApp, [w, action = std::move(action)]() mutable {
        if (w->isVisible())
            action();
        else
            WhenVisible(w, std::move(action));
    });
}

class DlgMenuTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (menu.isVisible())
            menu.close();
        WaitFor([this] { return !menu.isVisible(); });
    }

    TDlgMenu menu;
};

} // namespace

TEST_F(DlgMenuTest, ChoosingTheLastItemAfterASeparatorReturnsItsPosition)
{
    WhenVisible(&menu, [this] {
        EXPECT_TRUE(menu.Entries().at(1).separator);
        menu.ClickItem(3);
    });
    EXPECT_EQ(menu.Execute(QStringLiteral("Menú"), QStringLiteral("Abrir|-|Cerrar"), QString()), 3);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(menu.LastBtnClick, 3);
}

TEST_F(DlgMenuTest, DisabledItemsAndSeparatorsIgnoreClicksAndEscapeReturnsZero)
{
    int result = -1;
    menu.Popup(QString(), QStringLiteral("Uno|-|Tres"), QStringLiteral("T|T|f"), [&result](int r) { result = r; });
    ASSERT_TRUE(WaitFor([this] { return menu.isVisible(); }));
    menu.ClickItem(3);
    menu.ClickItem(2);
    EXPECT_EQ(menu.Respuesta, 0);
    EXPECT_TRUE(menu.isVisible());
    PressKey(menu.Pnl, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&result] { return result != -1; }));
    EXPECT_EQ(result, 0);
    EXPECT_GT(menu.DeactivateTime, 0);
}

TEST_F(DlgMenuTest, AClickOutsideTheMenuClosesItWithoutAChoice)
{
    int result = -1;
    menu.Popup(QString(), QStringLiteral("Uno|Dos"), QString(), [&result](int r) { result = r; });
    ASSERT_TRUE(WaitFor([this] { return menu.isVisible(); }));
    // The window system closes a pop-up on a click outside it.
    menu.close();
    ASSERT_TRUE(WaitFor([&result] { return result != -1; }));
    EXPECT_EQ(result, 0);
}

TEST_F(DlgMenuTest, EmptyListReturnsZeroWithoutShowing)
{
    EXPECT_EQ(menu.Execute(QString(), QString(), QString()), 0);
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(DlgMenuTest, ListsAreClearedAfterEachShowing)
{
    menu.AddMenu(QStringLiteral("Primero"), true, QString(), QString());
    menu.AddMenu(QStringLiteral("Segundo"), true, QString(), QStringLiteral("F2"));
    menu.AutoClose = true;
    WhenVisible(&menu, [this] {
        // With every icon name empty the menu keeps no icon room.
        EXPECT_EQ(menu.AnchoIconoMasMargenX2, 0);
        menu.ClickItem(2);
    });
    EXPECT_EQ(menu.ExecuteListas(), 2);
    EXPECT_TRUE(menu.ListaDeMenus.isEmpty());
    EXPECT_TRUE(menu.ListaDeAtajos.isEmpty());
    menu.AddMenu(QStringLiteral("Solo"), true, QStringLiteral("Lupa"), QString());
    EXPECT_EQ(menu.ListaDeMenus, QStringLiteral("Solo|"));
    WhenVisible(&menu, [this] {
        EXPECT_EQ(menu.AnchoIconoMasMargenX2, TDlgMenu::kItemHeight + 6);
        menu.ClickItem(1);
    });
    EXPECT_EQ(menu.ExecuteListas(), 1);
}

TEST_F(DlgMenuTest, WaitEndsWithZeroWhenTheCallersWindowCloses)
{
    auto* caller = new QWidget;
    caller->show();
    WhenVisible(&menu, [caller] { caller->close(); });
    EXPECT_EQ(menu.Execute(QString(), QStringLiteral("Uno|Dos"), QString(), caller), 0);
    EXPECT_FALSE(menu.isVisible());

    WhenVisible(&menu, [caller] { delete caller; });
    caller->show();
    EXPECT_EQ(menu.Execute(QString(), QStringLiteral("Uno|Dos"), QString(), caller), 0);
}

// A menu kept by a window that hides and then goes with its window (the
// window closing) must not answer: the window's objects are gone by the time
// the answer would run.
TEST(DlgMenuOwned, NoAnswerAfterTheOwningWindowIsDestroyed)
{
    auto* window = new QWidget;
    auto* owned = new TDlgMenu(window);
    int answers = 0;
    owned->Popup(QString(), QStringLiteral("Uno|Dos"), QString(), [&answers](int) { ++answers; });
    ASSERT_TRUE(WaitFor([owned] { return owned->isVisible(); }));
    owned->hide();
    delete window;
    QCoreApplication::processEvents(); // the answer is delivered from the event loop
    EXPECT_EQ(answers, 0);

    // A menu without an owner still answers after it hides.
    TDlgMenu loose;
    loose.Popup(QString(), QStringLiteral("Uno|Dos"), QString(), [&answers](int) { ++answers; });
    ASSERT_TRUE(WaitFor([&loose] { return loose.isVisible(); }));
    loose.hide();
    EXPECT_TRUE(WaitFor([&answers] { return answers == 1; }));
}

TEST_F(DlgMenuTest, NoMenuIsWiderThan300PixelsPlusBorders)
{
    const QString longItem(120, u'W');
    menu.Popup(QString(), longItem + QStringLiteral("|Corto"), QString(), {});
    ASSERT_TRUE(WaitFor([this] { return menu.isVisible() && menu.width() == menu.ColumnWidth() + 4; }));
    EXPECT_EQ(menu.ColumnWidth(), kMenuMaxColumnWidth);
}

TEST_F(DlgMenuTest, ShortMenuScreenshot)
{
    for (const auto& [text, shortcut] : {std::pair{"Nueva dieta...", "Ctrl+N"}, std::pair{"Abrir dieta...", "Ctrl+O"},
                                         std::pair{"-", ""}, std::pair{"Guardar", "Ctrl+G"},
                                         std::pair{"Guardar como...", ""}, std::pair{"-", ""},
                                         std::pair{"Imprimir informe del paciente", "F8"}})
        menu.AddMenu(QString::fromUtf8(text), true, QString(), QString::fromUtf8(shortcut));
    menu.PopupListas({});
    ASSERT_TRUE(WaitFor([this] { return menu.isVisible() && menu.width() == menu.ColumnWidth() + 4; }));
    EXPECT_FALSE(menu.PnlFiltro->isVisible());
    SaveScreenshot(&menu, QStringLiteral("DlgMenu-short"));
}

TEST_F(DlgMenuTest, DisabledItemsScreenshot)
{
    menu.Popup(QStringLiteral("Editar"), QStringLiteral("Deshacer|Rehacer|-|Cortar|Copiar|Pegar|-|Seleccionar todo"),
               QStringLiteral("T|f|T|F|T|f|T|T"), {});
    ASSERT_TRUE(WaitFor([this] { return menu.isVisible() && menu.width() == menu.ColumnWidth() + 4; }));
    EXPECT_FALSE(menu.Entries().at(1).enabled);
    EXPECT_FALSE(menu.Entries().at(3).enabled);
    SaveScreenshot(&menu, QStringLiteral("DlgMenu-disabled"));
}

TEST_F(DlgMenuTest, LongListShowsTheFilterRowAndTheFilterShowsMatchesFromTheTop)
{
    QStringList foods;
    for (int i = 0; i < 60; ++i)
        foods << QStringLiteral("Alimento %1").arg(i);
    foods[37] = QStringLiteral("Camión de limón");
    foods[52] = QStringLiteral("Limonada casera");
    menu.Popup(QStringLiteral("Alimentos"), foods.join(u'|'), QString(), {});
    ASSERT_TRUE(WaitFor([this] { return menu.isVisible() && menu.width() == menu.ColumnWidth() + 4; }));
    EXPECT_TRUE(menu.PnlFiltro->isVisible());
    EXPECT_LT(menu.Pnl->height(), menu.ClientHeightVirtual);

    // Scrolling down moves the column, never past its end.
    menu.Desplaza(-40);
    EXPECT_EQ(menu.Offset, 40);
    menu.Desplaza(-100000);
    EXPECT_EQ(menu.Offset, menu.ClientHeightVirtual - menu.Pnl->height());

    TypeText(menu.TxtFiltro, QStringLiteral("LIMON"));
    EXPECT_EQ(menu.TxtFiltro->text(), QStringLiteral("LIMON"));
    EXPECT_EQ(menu.Offset, 0);
    QList<int> shown;
    for (int i = 0; i < menu.Pnl->Placements.size(); ++i)
        if (menu.Pnl->Placements.at(i).shown)
            shown << i;
    EXPECT_EQ(shown, QList<int>({37, 52}));
    EXPECT_EQ(menu.Pnl->Placements.at(37).top, 0);
    EXPECT_EQ(menu.Pnl->Placements.at(52).top, TDlgMenu::kItemHeight);
    SaveScreenshot(&menu, QStringLiteral("DlgMenu-long-filtered"));
    menu.ClickItem(53);
    EXPECT_EQ(menu.Respuesta, 53);
}

TEST_F(DlgMenuTest, IconsShortcutsAndTheAlertMarkScreenshot)
{
    CargaIconosVectoriales();
    TDlgMenu::AlertaEnIcono = [](const QString& icon) { return icon.compare(QLatin1String("Ferlune"), Qt::CaseInsensitive) == 0; };
    menu.AddMenu(QStringLiteral("Añadir paciente"), true, QStringLiteral("Añadir"), QStringLiteral("Ctrl+N"));
    menu.AddMenu(QStringLiteral("Buscar paciente"), true, QStringLiteral("Lupa"), QStringLiteral("Ctrl+B"));
    menu.AddMenu(QStringLiteral("Mediciones en casa"), true, QStringLiteral("Ferlune"), QString());
    menu.AddMenu(QStringLiteral("Nueva cita"), false, QStringLiteral("SignoMas"), QString());
    menu.PopupListas({});
    ASSERT_TRUE(WaitFor([this] { return menu.isVisible() && menu.width() == menu.ColumnWidth() + 4; }));
    EXPECT_EQ(menu.AnchoIconoMasMargenX2, TDlgMenu::kItemHeight + 6);
    SaveScreenshot(&menu, QStringLiteral("DlgMenu-icons"));
    TDlgMenu::AlertaEnIcono = nullptr;
}

TEST_F(DlgMenuTest, AnItemsHintShowsWhileTheMouseRestsOnItDisabledOrNot)
{
    menu.ListaDeHints = QStringLiteral("||lo que falta|");
    menu.Popup(QString(), QStringLiteral("Uno|-|Tres"), QStringLiteral("T|T|F"), {});
    ASSERT_TRUE(WaitFor([this] { return menu.isVisible(); }));
    const auto rest = [this](int entry) {
        const MenuPlacement& at = menu.Pnl->Placements.at(entry);
        const QPoint p(10, at.top + at.height / 2);
        QHelpEvent help(QEvent::ToolTip, p, menu.Pnl->mapToGlobal(p));
        QApplication::sendEvent(menu.Pnl, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(rest(2), QStringLiteral("lo que falta"));
    EXPECT_EQ(menu.HintOf(1), QString());
    menu.ResetMenu();
    EXPECT_TRUE(menu.ListaDeHints.isEmpty());
}

// A sub-menu placed beside an entry opens at that entry's row, to the right
// of the menu, not at the menu's top.
TEST_F(DlgMenuTest, SubMenuOpensBesideItsEntry)
{
    menu.move(100, 60);
    menu.AutoClose = false;
    menu.Popup(QStringLiteral("Menú"), QStringLiteral("Uno|Dos|Tres|Cuatro|Cinco|Idioma"), QString(), {});
    WaitFor([this] { return menu.isVisible() && menu.width() >= menu.ColumnWidth(); });
    EXPECT_EQ(menu.EntryAnchor(0), nullptr);
    EXPECT_EQ(menu.EntryAnchor(7), nullptr);
    QWidget* entry = menu.EntryAnchor(6);
    ASSERT_NE(entry, nullptr);
    const QRect row(entry->mapToGlobal(QPoint(0, 0)), entry->size());
    EXPECT_EQ(row.height(), TDlgMenu::kItemHeight);
    EXPECT_GT(row.top(), menu.geometry().top() + 4 * TDlgMenu::kItemHeight);

    TDlgMenu sub;
    sub.ColocaSegunControl(entry, TAlign::alRight);
    sub.Popup(QStringLiteral("Idioma"), QStringLiteral("Castellano|English"), QString(), {});
    WaitFor([&sub] { return sub.isVisible() && sub.width() >= sub.ColumnWidth(); });
    EXPECT_EQ(sub.geometry().top(), row.top());
    EXPECT_GE(sub.geometry().left(), row.right());
    sub.close();
}
