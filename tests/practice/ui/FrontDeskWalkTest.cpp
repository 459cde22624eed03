// The cash windows reached as a front-desk user reaches them in the main
// window: with a patient loaded, the Add menu's "Apunte de Caja" asks receipt
// or invoice and opens the editor; the Utilidades menu opens the cash book,
// which lists the new entries with their totals, and the contact list.

#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "practice/ui/UnitDlgEditApunte2.h"
#include "practice/ui/UnitDlgGestionDeCaja.h"
#include "practice/ui/UnitDlgGestionDeContactos.h"
#include "shell/RecordFacade.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/BarraMenu.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

namespace {

class FrontDeskWalkTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            notices << text;
            return 0;
        };
        context->session().EntrarComoUsuario(QStringLiteral("Recepción"), 11000001, QStringLiteral("G"));
        QString ana;
        SetRegStr(ana, QStringLiteral("Nombre"), QStringLiteral("Ana"));
        SetRegStr(ana, QStringLiteral("Apellidos"), QStringLiteral("Gil Ruiz"));
        SetRegStr(ana, QStringLiteral("NIF"), QStringLiteral("12345678Z"));
        ASSERT_TRUE(context->facade().PostReg(QStringLiteral("12000001"), ana));
        window = std::make_unique<TFrmMDI>(*context);
        window->show();
        ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), true));
        window->ActualizaBotones();
    }
    void TearDown() override
    {
        window.reset();
        ProgramFixture::TearDown();
    }

    // Clicks a menu-bar button and chooses the item of the menu it opens.
    void chooseFromMenuBar(PaintedImageButton* button, int item)
    {
        TDlgMenu& menu = *window->MenuDispatch->MainMenu;
        emit button->clicked();
        ASSERT_TRUE(WaitFor([&menu] { return menu.isVisible(); }));
        menu.ClickItem(item);
    }

    // Once the shared pop-up menu shows, chooses its item; then runs `then`
    // when the modal window it leads to is up.
    static void thenChoose(int item, std::function<void()> then)
    {
        QTimer::singleShot(0, qApp, [item, then = std::move(then)]() mutable {
            if (!DlgMenu()->isVisible())
                return thenChoose(item, std::move(then));
            DlgMenu()->ClickItem(item);
            WhenShown(std::move(then));
        });
    }

    // The modal window that a menu choice opens, handled by `inside`.
    static void whenModal(std::function<void(QWidget*)> inside)
    {
        WhenShown([inside] { inside(QApplication::activeModalWidget()); });
    }

    QStringList notices;
    std::unique_ptr<TFrmMDI> window;
};

} // namespace

TEST_F(FrontDeskWalkTest, AddAnInvoiceThenSeeItInTheCashBookAndTheContacts)
{
    // Añadir > Apunte de Caja > Factura.
    bool edited = false;
    thenChoose(2, [&edited] {
        auto* dlg = qobject_cast<TDlgEditApunte2*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Añadir Factura"));
        EXPECT_EQ(dlg->TxtPaciente->text(), QStringLiteral("Ana Gil Ruiz"));
        dlg->BuscarSiguienteNumero();
        dlg->Grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Primera consulta")));
        dlg->Grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("60")));
        EXPECT_EQ(dlg->TxtDebe->text(), QStringLiteral("72,60"));
        edited = true;
        emit dlg->BtnOK->clicked();
    });
    chooseFromMenuBar(window->BarraMenu->BtnMenuAnadir, 4);
    ASSERT_TRUE(WaitFor([&edited] { return edited; }));
    ASSERT_TRUE(WaitFor([this] {
        return !context->facade().GetList(15000001, 15999999, {}, {}, {}).isEmpty();
    }));
    const QString id = context->facade().GetList(15000001, 15999999, {}, {}, {}).section(u'|', 0, 0);
    const QString entry = context->facade().GetReg(id);
    EXPECT_EQ(GetRegStr(entry, QStringLiteral("Numero")), QStringLiteral("1"));
    EXPECT_EQ(GetRegStr(entry, QStringLiteral("Ref")), QStringLiteral("12000001"));
    EXPECT_EQ(GetRegStr(entry, QStringLiteral("Debe")), QStringLiteral("72,6"));

    // Utilidades > Gestión de Caja: the entry and its totals.
    bool sawBook = false;
    whenModal([&sawBook](QWidget* w) {
        auto* book = qobject_cast<TDlgGestionDeCaja*>(w);
        ASSERT_NE(book, nullptr);
        ASSERT_TRUE(WaitFor([book] { return book->Cds.active() && book->Cds.recordCount() == 1; }));
        EXPECT_EQ(book->DbgTotales->item(0, 3)->text(), QStringLiteral("72,60"));
        EXPECT_EQ(book->DbgTotales->item(0, 5)->text(), QStringLiteral("0,00")); // paid as owed
        SaveScreenshot(book, QStringLiteral("FrontDesk-GestionDeCaja"));
        sawBook = true;
        book->close();
    });
    chooseFromMenuBar(window->BarraMenu->BtnMenuUtilidades, 3);
    ASSERT_TRUE(WaitFor([&sawBook] { return sawBook; }));

    // Utilidades > Gestión de Contactos.
    bool sawContacts = false;
    whenModal([&sawContacts](QWidget* w) {
        auto* contacts = qobject_cast<TDlgGestionDeContactos*>(w);
        ASSERT_NE(contacts, nullptr);
        ASSERT_TRUE(WaitFor([contacts] { return contacts->Cds.active() && contacts->Cds.recordCount() == 1; }));
        SaveScreenshot(contacts, QStringLiteral("FrontDesk-GestionDeContactos"));
        sawContacts = true;
        contacts->close();
    });
    chooseFromMenuBar(window->BarraMenu->BtnMenuUtilidades, 2);
    ASSERT_TRUE(WaitFor([&sawContacts] { return sawContacts; }));
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
}

// "Apunte de Caja" of the Add menu asks receipt or invoice beside the entry
// that was clicked, not beside the file page's own "+" button, wherever the
// page happens to lie.
TEST_F(FrontDeskWalkTest, CashEntryChoiceOpensBesideTheAddMenuEntry)
{
    TDlgMenu& addMenu = *window->MenuDispatch->MainMenu;
    QRect entry, choice;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TDlgMenu* menu = DlgMenu();
        if (!menu->isVisible() || menu->Opening())
            return;
        poll.stop();
        if (QWidget* row = addMenu.EntryAnchor(4))
            entry = QRect(row->mapToGlobal(QPoint(0, 0)), row->size());
        choice = menu->geometry();
        menu->close();
    });
    poll.start();
    chooseFromMenuBar(window->BarraMenu->BtnMenuAnadir, 4);
    ASSERT_TRUE(WaitFor([&choice] { return !choice.isNull(); }));
    EXPECT_EQ(addMenu.Entries().at(3).text, QStringLiteral("Apunte de Caja"));
    ASSERT_FALSE(entry.isNull());
    EXPECT_EQ(choice.top(), entry.top());
    EXPECT_GE(choice.left(), entry.right());
}
