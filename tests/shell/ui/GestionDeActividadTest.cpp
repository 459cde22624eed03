// The user-activity window on a real program context: the listed actions,
// the user and period filters, a group of users, blocking, and the saved
// state that "Cerrar" writes and the next window restores.
#include "shell/ui/UnitDlgGestionDeActividadDeUsuarios.h"
#include "shell/ui/UnitDlgEditUsuario.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/UserAccounts.h"
#include "support/ProgramFixture.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/UnitDlgValor.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// Each test starts on a context with two users and eight stored actions: six of Ana's, codes 0 to
// 5, on 13 May 2026, and two of Luis's, one late that evening and one the next day. The windows
// read these records back through the same context, so the row counts the tests expect follow from
// this data and change with it.
class GestionDeActividadTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        context->session().EntrarComoMasterKey();
        // Every message dialog is answered with 1 and its text kept, so nothing waits for a click
        // and a test can count what the user was told.
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            messages << text;
            return 1;
        };
        ana = addUser(QStringLiteral("Ana"));
        luis = addUser(QStringLiteral("Luis"));
        const TDateTime day = EncodeDate(2026, 5, 13);
        int n = 0;
        // n numbers the records from 28000001 to 28000008, so no action is posted over another.
        // Ref holds the id that addUser returned, while Name is plain text.
        const auto act = [&](const QString& user, const QString& name, int accion, TDateTime when) {
            QString reg;
            SetRegStr(reg, QStringLiteral("Session"), QStringLiteral("SES_TESTTEST"));
            SetRegStr(reg, QStringLiteral("Acción"), QString::number(accion));
            SetRegStr(reg, QStringLiteral("Name"), name);
            SetRegStr(reg, QStringLiteral("Ref"), user);
            SetRegDate(reg, QStringLiteral("Fecha"), when);
            context->facade().PostReg(QString::number(28000001 + n++), reg);
        };
        // All at 09:36 (0.4 of a day is 9.6 hours). The default view keeps three of these six;
        // with Luis's two that makes the five rows the tests expect.
        for (int a = 0; a < 6; ++a)
            act(ana, QStringLiteral("Ana"), a, day + 0.4);
        // 23 * 60 + 59.5 is minute 1439.5 of 1440, so 23:59:30. A day filter that ended at
        // 23:59:00 would lose it.
        act(luis, QStringLiteral("Luis"), 2, day + (23 * 60 + 59.5) / 1440.0); // the day's last minute
        // 1.2 days on is 04:48 of 14 May: outside the reference day, inside the one after it.
        act(luis, QStringLiteral("Luis"), 5, day + 1.2);
    }

    // Returns the new record's id, which the actions store in Ref and rowOf looks for.
    QString addUser(const QString& name)
    {
        users::UserEdit edit;
        edit.nombre = name;
        edit.nuevaClave = QStringLiteral("Clave123");
        const QString id = context->facade().GetNextId(QStringLiteral("11000000"));
        context->facade().PostReg(id, users::BuildUserRecord({}, edit));
        return id;
    }

    // The clock and the reference date are fixed, so the results don't depend on the day the tests
    // run. Both are set before Init, because the lists are already filled when it returns.
    std::unique_ptr<TDlgGestionDeActividadDeUsuarios> window()
    {
        auto w = std::make_unique<TDlgGestionDeActividadDeUsuarios>(*context);
        w->Ahora = [] { return EncodeDate(2026, 5, 14) + 0.5; };
        w->FechaReferencia = EncodeDate(2026, 5, 13);
        w->Init();
        return w;
    }

    // Looks for the id kept under Qt::UserRole in column 2 and not for the shown name, so the
    // order of the rows doesn't matter. Gives -1 when the user isn't listed.
    int rowOf(TDlgGestionDeActividadDeUsuarios& w, const QString& id)
    {
        for (int r = 0; r < w.DbgUsuarios->rowCount(); ++r)
            if (w.DbgUsuarios->item(r, 2)->data(Qt::UserRole).toString() == id)
                return r;
        return -1;
    }

    // Record ids, not names.
    QString ana, luis;
    QStringList messages;
};

TEST_F(GestionDeActividadTest, ListsFiltersAndRestoresItsState)
{
    auto w = window();
    // Without a saved state: every login, composition and diet action.
    EXPECT_EQ(w->Dbg->rowCount(), 5);
    // Ana has one action of each code and Luis shares codes 2 and 5 with her, so a total of 2
    // takes one action from each of them.
    EXPECT_EQ(w->DbgTotales->item(0, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(w->DbgTotales->item(0, 2)->text(), QStringLiteral("2"));

    // The filter takes its user from the selected row, so the selection comes first.
    w->DbgUsuarios->selectRow(rowOf(*w, luis));
    w->FiltrarPorUsuarioActual();
    EXPECT_EQ(w->Dbg->rowCount(), 2);

    // "Día" on the reference day keeps its last minute, not the next day.
    w->ElegirDeMenu = [](const QString&, QWidget*) { return 2; };
    w->BtnPeriodoClick(w->BtnPeriodo);
    // Stops the test here if the row is missing, since the next check indexes it.
    ASSERT_EQ(w->Filas.size(), 1);
    EXPECT_EQ(w->Filas[0].accion, 2);
    // One day on, with the user filter still set: Luis's 04:48 action of 14 May replaces the one
    // of 23:59:30.
    w->MoverPeriodo(1);
    ASSERT_EQ(w->Filas.size(), 1);
    EXPECT_EQ(w->Filas[0].accion, 5);
    w->show();
    SaveScreenshot(w.get(), QStringLiteral("DlgGestionDeActividadDeUsuarios-UsuarioYDia"));
    EXPECT_TRUE(textfit::CutControls(w.get()).isEmpty()) << textfit::CutControls(w.get()).join(u'\n').toStdString();

    w->Estado.usuariosVer = 1;
    // Closing through the button writes the state; the next window is built on the same context
    // and so reads the same settings.
    w->BtnOKClick();
    auto again = window();
    // Entry 2 of the period menu is kept as period 1: the menu and the state number the periods
    // differently.
    EXPECT_EQ(again->Estado.periodo, 1);
    EXPECT_EQ(again->Estado.usuariosVer, 1);
    EXPECT_EQ(again->Dbg->rowCount(), 1); // Luis on the reference day
}

// "Añadir grupo de usuarios..." asks the number in the number dialog, from
// the number used last time, and remembers it.
TEST_F(GestionDeActividadTest, TheGroupsNumberComesFromTheNumberDialog)
{
    // A number from an earlier use, so the first dialog doesn't start from an empty setting.
    context->appIni().WriteInteger(QStringLiteral("DlgGestionDeActividadDeUsuarios"), QStringLiteral("DlgValor"), 7);
    auto w = window();
    struct Case
    {
        const char* typed; // nullptr: cancelled
        bool ok;
        // stored is what the settings must hold after the case, also after a cancelled one.
        int n, stored;
    };
    // The order matters, as each case starts from what the one before stored: 3 is saved,
    // cancelling leaves it at 3, and 80 is cut to 50 both in the result and in the settings.
    const Case cases[] = {{"3", true, 3, 3}, {nullptr, false, -1, 3}, {"80", true, 50, 50}};
    int shownValue = -1;
    for (const Case& c : cases) {
        // Set up before PedirNumero, which doesn't return until the dialog closes; the callback
        // works the dialog during that wait.
        WhenShown([&] {
            TDlgValor* dlg = DlgValor();
            ASSERT_TRUE(dlg->isVisible());
            shownValue = dlg->Txt->text().toInt();
            if (c.typed) {
                dlg->Txt->setText(QString::fromLatin1(c.typed));
                dlg->BtnOKClick();
            } else {
                dlg->reject();
            }
        });
        int n = -1;
        EXPECT_EQ(w->PedirNumero(n), c.ok) << c.typed;
        if (c.ok) {
            EXPECT_EQ(n, c.n) << c.typed;
        }
        EXPECT_EQ(context->appIni().ReadInteger(QStringLiteral("DlgGestionDeActividadDeUsuarios"), QStringLiteral("DlgValor"), 0),
                  c.stored);
    }
    // shownValue is overwritten in each round, so this checks the third dialog: it opened with the
    // 3 of the first case, untouched by the cancelled second.
    EXPECT_EQ(shownValue, 3) << "the last number used is proposed";
}

TEST_F(GestionDeActividadTest, GroupOfUsersAndBlocking)
{
    // Takes the number 1, so a group of three named Aula has to become Aula2, Aula3 and Aula4.
    addUser(QStringLiteral("Aula1"));
    auto w = window();
    w->PedirNumero = [](int& n) {
        n = 3;
        return true;
    };
    // Fills in and accepts the editor without showing it. That is why the label is checked with
    // isVisibleTo: isVisible would be false for any child of a hidden window.
    w->MostrarEditor = [](TDlgEditUsuario& editor) {
        EXPECT_TRUE(editor.LbAviso1->isVisibleTo(&editor));
        EXPECT_FALSE(editor.TxtPassword->isEnabled());
        // The spaces around the name must go, or the users below would not be found as "Aula2" and
        // so on.
        editor.TxtNombre->setText(QStringLiteral(" Aula "));
        editor.CbxOf(u'E')->setChecked(true);
        editor.BtnOKClick();
        return editor.result() == QDialog::Accepted;
    };
    w->AnyadirGrupo();
    QStringList names;
    for (int r = 0; r < w->DbgUsuarios->rowCount(); ++r)
        names << w->DbgUsuarios->item(r, 2)->text();
    for (const char* n : {"Aula2", "Aula3", "Aula4"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
    ASSERT_EQ(messages.size(), 1); // the passwords, shown once
    // Two line breaks make three lines, one for each new user.
    EXPECT_EQ(messages[0].count(u'\n'), 2);

    // Blocking a user without dates writes 0 into both.
    w->DbgUsuarios->selectRow(rowOf(*w, ana));
    w->ElegirDeMenu = [](const QString& items, QWidget*) {
        EXPECT_TRUE(items.contains(QStringLiteral("Bloquear")));
        return 2;
    };
    w->DbgUsuariosMenu();
    const QString reg = context->facade().GetReg(ana);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Bloqueado")), QStringLiteral("True"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("FechaInicial")), QStringLiteral("0"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("FechaFinal")), QStringLiteral("0"));
    EXPECT_EQ(w->DbgUsuarios->item(rowOf(*w, ana), 0)->text(), QStringLiteral("✔"));
    EXPECT_TRUE(w->DbgUsuarios->item(rowOf(*w, ana), 1)->text().isEmpty());
    w->show();
    SaveScreenshot(w.get(), QStringLiteral("DlgGestionDeActividadDeUsuarios-Grupo"));
}

} // namespace

namespace {

TEST_F(GestionDeActividadTest, ColumnFiltersSortAndWidths)
{
    auto w = window();
    // Sort by name, then Ctrl adds the date after it.
    w->OrdenarPorColumna(2, false);
    // The second argument stands for Ctrl: true appends the column to the order, false starts a
    // new one.
    w->OrdenarPorColumna(0, true);
    EXPECT_EQ(w->Estado.orden, (QStringList{QStringLiteral("Name"), QStringLiteral("Fecha")}));
    EXPECT_EQ(w->Filas.first().name, QStringLiteral("Ana"));
    // "= value" on the name column of a row keeps that name only.
    const int row = int(w->Filas.size()) - 1;
    w->Dbg->setCurrentCell(row, 2);
    // Copied before filtering, because the filter rebuilds Filas and the row number no longer
    // fits.
    const QString name = w->Filas[row].name;
    w->ElegirDeMenu = [](const QString&, QWidget*) { return 3; };
    w->DbgFiltroColumna();
    for (const auto& r : w->Filas)
        EXPECT_EQ(r.name, name);
    w->ElegirDeMenu = [](const QString&, QWidget*) { return 6; }; // every filter off
    w->DbgFiltroColumna();
    EXPECT_EQ(w->Dbg->rowCount(), 5);
    EXPECT_TRUE(w->Estado.filtro.isEmpty());
    w->show();
    // Changed while the window is visible and read after hiding it, when the width has been saved.
    // The key uses the column's field name, Session, not its position.
    w->Dbg->setColumnWidth(1, 77);
    w->hide();
    EXPECT_EQ(context->appIni().ReadInteger(QStringLiteral("DlgGestionDeActividadDeUsuarios"), QStringLiteral("Column_Width_Session"), 0), 77);
}

} // namespace
