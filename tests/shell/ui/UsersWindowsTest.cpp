// The user windows on a real program context: the login with its first run,
// attempts and refusals, the user editor, the user list, the room editor and
// the access-log window; no password reaches the data file, the access log
// or a dialog's text.
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/UnitDlgEditUsuario.h"
#include "shell/ui/UnitDlgLogAccess.h"
#include "shell/ui/UnitDlgUsuario.h"
#include "shell/ui/UnitDlgUsuarios.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/UserAccounts.h"
#include "shell/UserLogin.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// Drives the user windows on a real program context, with test functions standing in for the
// person at the keyboard. Dialogs are answered through replaceable functions such as answer,
// MostrarEditor or PedirFecha, while message boxes land in messages and return answerChoice. The
// tests then check the outcome in the stored records, the session and the access log. logActions
// and storedBytes flush the log before they read, and the login tests search those bytes for the
// typed password.
class UsersWindowsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            messages << text;
            return answerChoice;
        };
    }

    // The program started again, with the settings now in the INI file.
    void restart()
    {
        // The old context must be gone before the program state is reset and a new one opens the
        // same folder. root is kept, so the INI file and the data file carry over. The message
        // hook is installed again after the reset, because the tests still rely on it.
        context.reset();
        ResetProgramState();
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        context->OpenDataFile();
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            messages << text;
            return answerChoice;
        };
    }

    // Stores a user straight through the facade, without the editor and its checks, so a test gets
    // even a blocked user in one call. GetNextId receives the base 11000000; the ids it gives
    // start at 11000001.
    QString addUser(const QString& name, const QString& password, const QString& privileges, bool blocked = false)
    {
        users::UserEdit edit;
        edit.nombre = name;
        edit.nuevaClave = password;
        edit.privilegios = users::ParsePrivileges(privileges);
        edit.bloqueado = blocked;
        const QString id = context->facade().GetNextId(QStringLiteral("11000000"));
        context->facade().PostReg(id, users::BuildUserRecord({}, edit));
        return id;
    }

    QStringList logActions()
    {
        QStringList out;
        // Log rows may still be waiting to be written, so they are flushed before the read; the
        // lock is held to the end because both calls use the store's database.
        auto lock = context->data().LockStore();
        context->accessLog().flush(context->data().Db());
        for (const AccessLogRow& row : context->accessLog().rows(context->data().Db()))
            out << row.Accion + u' ' + row.Texto;
        return out;
    }

    // Every byte of the data file, its journal and the access log.
    QByteArray storedBytes()
    {
        {
            // The inner block gives the lock back before the files are read from disk.
            auto lock = context->data().LockStore();
            context->accessLog().flush(context->data().Db());
        }
        QByteArray all;
        for (const QString& name : {context->data().FileName(), context->data().FileName() + QStringLiteral("-wal"),
                                    context->accessLog().filePath()}) {
            // A file that cannot be opened adds nothing, such as a -wal that does not exist at
            // that moment. The journal counts because new writes may sit there before they reach
            // the data file.
            QFile f(name);
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }

    // The cast is unchecked, so the module hook must be set and hold a ProgramLogin.
    ProgramLogin& login() { return static_cast<ProgramLogin&>(*context->moduleHooks().login); }

    QStringList messages;
    // Read when a message box asks, not when the hook is installed, so a test may change it
    // between two clicks.
    int answerChoice = 1;
};

TEST_F(UsersWindowsTest, FirstRunCreatesTheAdministratorThenLogsIn)
{
    ASSERT_NE(context->moduleHooks().login, nullptr);
    int shown = 0;
    // Called once per dialog in place of the user. The first call gives a repeat without its last
    // letter, the second finds both passwords cleared and types them again, which makes shown 2
    // and messages 1.
    login().answer = [&](TDlgUsuario& dlg) {
        ++shown;
        dlg.show();
        ASSERT_TRUE(dlg.TxtPassword2->isVisible()) << "only the first administrator's dialog shows";
        if (shown == 1) {
            // A wrong repeat: the name stays, both passwords are typed again.
            dlg.TxtUsuario->setText(QStringLiteral("Directora"));
            dlg.TxtPassword->setText(QStringLiteral("Prim3ra-Clave"));
            dlg.TxtPassword2->setText(QStringLiteral("Prim3ra-Clav"));
        } else {
            EXPECT_EQ(dlg.TxtUsuario->text(), QStringLiteral("Directora"));
            EXPECT_TRUE(dlg.TxtPassword->text().isEmpty());
            EXPECT_TRUE(dlg.TxtPassword2->text().isEmpty());
            dlg.TxtPassword->setText(QStringLiteral("Prim3ra-Clave"));
            dlg.TxtPassword2->setText(QStringLiteral("Prim3ra-Clave"));
            SaveScreenshot(&dlg, QStringLiteral("DlgUsuario-PrimerAdministrador"));
        }
        dlg.close();
    };
    login().wait = [](int) {};
    ASSERT_TRUE(context->moduleHooks().login->login());
    // The wrong repeat and the good one; the new administrator is logged in
    // without a second login dialog.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(context->session().NombreUsuario, QStringLiteral("Directora"));
    EXPECT_EQ(context->session().Privilegios, QStringLiteral("AGEPD"));
    EXPECT_GE(context->session().IdUsuario, 11000001);
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("FrmMDI"), QStringLiteral("LastUserName"), {}),
              QStringLiteral("Directora"));
    EXPECT_TRUE(logActions().contains(QStringLiteral("ValidaUserOk User:Directora")));
    const QByteArray bytes = storedBytes();
    // Compared in upper case, so a copy of the password kept in another case is found too. The
    // hash marker on the next line shows that the bytes searched do include the stored credential.
    EXPECT_FALSE(bytes.toUpper().contains("PRIM3RA-CLAVE"));
    EXPECT_TRUE(bytes.contains("$argon2id$"));
    // Two activity records of the run: the login shares the run's session id.
    EXPECT_FALSE(context->facade().GetList(28000001, 28999999, {}, {}, {}).isEmpty());
}

TEST_F(UsersWindowsTest, WrongCredentialsGetThreeAttemptsWithGrowingDelays)
{
    addUser(QStringLiteral("Ana"), QStringLiteral("Clave1"), QStringLiteral("G"));
    QList<int> waits;
    // Records the delays without sleeping: the three attempts wait 0, 1000 and 2000 ms, one second
    // more after each failure.
    login().wait = [&](int ms) { waits << ms; };
    int attempts = 0;
    login().answer = [&attempts](TDlgUsuario& dlg) {
        dlg.TxtUsuario->setText(QStringLiteral("Ana"));
        dlg.TxtPassword->setText(QStringLiteral("Intruso99"));
        EXPECT_TRUE(dlg.BtnCancelar->isHidden());
        dlg.show();
        if (++attempts == 1)
            SaveScreenshot(&dlg, QStringLiteral("DlgUsuario-Login"));
        dlg.close();
    };
    // Running out of attempts returns false and leaves no user in the session; a blocked user
    // makes login() throw instead.
    EXPECT_FALSE(login().login());
    EXPECT_EQ(waits, (QList<int>{0, 1000, 2000}));
    EXPECT_EQ(messages.size(), 3);
    EXPECT_EQ(logActions().count(QStringLiteral("ValidaUserError User:Ana")), 3);
    EXPECT_TRUE(context->session().NombreUsuario.isEmpty());
    EXPECT_FALSE(storedBytes().toUpper().contains("INTRUSO99"));
    for (const QString& m : messages)
        EXPECT_FALSE(m.contains(QStringLiteral("Intruso99"), Qt::CaseInsensitive));
}

// On a computer that joined a cloud account the login offers "Sincro Fast"
// beside "Validar", both whole (the screenshot checks every caption).
TEST_F(UsersWindowsTest, TheLoginOfAnAccountShowsItsSyncButtonWhole)
{
    TDlgUsuario dlg;
    // Made visible by hand, as no account has been joined in this test.
    dlg.BtnSincro->setVisible(true);
    dlg.show();
    EXPECT_EQ(dlg.BtnSincro->Caption(), QStringLiteral("Sincro Fast"));
    SaveScreenshot(&dlg, QStringLiteral("DlgUsuario-Login-cuenta"));
}

TEST_F(UsersWindowsTest, BlockedUserIsRefusedWithTheStartUpError)
{
    addUser(QStringLiteral("Ana"), QStringLiteral("Clave1"), QStringLiteral("G"), true);
    login().wait = [](int) {};
    login().answer = [](TDlgUsuario& dlg) {
        // Stored as Ana and typed as ana with the right password, so the error comes from the
        // block and not from wrong credentials; the name is matched without regard to case.
        dlg.TxtUsuario->setText(QStringLiteral("ana"));
        dlg.TxtPassword->setText(QStringLiteral("Clave1"));
    };
    try {
        login().login();
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("E4918UMD")));
    }
}

TEST_F(UsersWindowsTest, EditorChecksAndWritesOnlyTheHash)
{
    context->session().EntrarComoMasterKey();
    TDlgEditUsuario editor(*context);
    // An empty record means a new user, for whom the editor proposes a password of 8 characters,
    // shown masked.
    editor.Cargar_sReg({});
    EXPECT_EQ(editor.TxtPassword->text().size(), 8);
    EXPECT_EQ(editor.TxtPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(editor.LbAviso1->isHidden());
    editor.TxtNombre->setText(QStringLiteral("ana"));
    // S and the other privileges exclude each other: ticking S clears A and E, and ticking G then
    // clears S.
    editor.CbxOf(u'A')->click();
    editor.CbxOf(u'E')->click();
    editor.CbxOf(u'S')->click(); // unticks A and E
    EXPECT_FALSE(editor.CbxOf(u'A')->isChecked());
    EXPECT_TRUE(editor.CbxOf(u'S')->isChecked());
    editor.CbxOf(u'G')->click(); // unticks S
    EXPECT_FALSE(editor.CbxOf(u'S')->isChecked());
    editor.CbxOf(u'W')->click();
    // The choice counts from 1 and the first item stands for any room, so 2 picks "Consulta 1" and
    // Consulta becomes 1.
    editor.ElegirDeMenu = [](const QString& items, QWidget*) {
        EXPECT_EQ(items, QStringLiteral("Cualquiera|Consulta 1|"));
        return 2;
    };
    editor.BtnConsulta->Click();
    EXPECT_EQ(editor.Consulta, 1);
    // "|" is refused in the name.
    QKeyEvent pipe(QEvent::KeyPress, Qt::Key_Bar, Qt::NoModifier, QStringLiteral("|"));
    // The bar separates the fields of a record text, so one inside a name would break the record
    // apart.
    QCoreApplication::sendEvent(editor.TxtNombre, &pipe);
    EXPECT_EQ(editor.TxtNombre->text(), QStringLiteral("ana"));
    editor.show();
    SaveScreenshot(&editor, QStringLiteral("DlgEditUsuario-Nuevo"));

    // W with a short lower-case name is refused and nothing is stored.
    editor.BtnOKClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Agenda Web")));
    EXPECT_TRUE(editor.Id.isEmpty());

    editor.TxtNombre->setText(QStringLiteral("AnaLopez"));
    editor.TxtPassword->setText(QStringLiteral("Web4genda"));
    editor.TxtFechaFinal->setText(QStringLiteral("31/12/2030"));
    editor.BtnOKClick();
    EXPECT_EQ(messages.size(), 1);
    ASSERT_FALSE(editor.Id.isEmpty());
    const qint64 id = editor.Id.toLongLong();
    EXPECT_GE(id, 11000001);
    EXPECT_LE(id, 11999999);
    // G and W were ticked, and room 1 adds C01, giving GWC01.
    EXPECT_EQ(GetRegStr(editor.sReg, QStringLiteral("Privilegios")), QStringLiteral("GWC01"));
    EXPECT_FALSE(editor.sReg.contains(QStringLiteral("Web4genda"), Qt::CaseInsensitive));
    // The hash carries a random salt, so it is checked with PasswordMatches and not against a
    // fixed text.
    EXPECT_TRUE(TData_Q11::PasswordMatches(GetRegStr(editor.sReg, QStringLiteral("Clave")), QStringLiteral("Web4genda")));
    EXPECT_TRUE(editor.TxtPassword->text().isEmpty());

    // A bad date keeps the dialog open.
    editor.TxtFechaInicial->setText(QStringLiteral("31/02/x"));
    const QString before = editor.sReg;
    editor.BtnOKClick();
    EXPECT_EQ(messages.last(), QStringLiteral("Invalid Date Time String"));
    EXPECT_EQ(editor.sReg, before);
    for (const QString& m : messages)
        EXPECT_FALSE(m.contains(QStringLiteral("Web4genda")));
}

TEST_F(UsersWindowsTest, DateButtonsProposeTheNextMonths)
{
    TDlgEditUsuario editor(*context);
    editor.Cargar_sReg({});
    // A fixed day in December makes the next month fall in the next year: from 17/12/2026 the
    // start date proposed is 01/01/2027 and the end date 01/02/2027.
    editor.Hoy = [] { return EncodeDate(2026, 12, 17); };
    QString asked;
    // text comes in holding the proposal and goes out holding the answer; true accepts it.
    editor.PedirFecha = [&](QString& text) {
        asked = text;
        return true;
    };
    editor.BtnVrFechaClick(true);
    EXPECT_EQ(asked, QStringLiteral("01/01/2027"));
    EXPECT_EQ(editor.TxtFechaInicial->text(), QStringLiteral("01/01/2027"));
    editor.BtnVrFechaClick(false);
    EXPECT_EQ(asked, QStringLiteral("01/02/2027"));
    editor.PedirFecha = [](QString& text) {
        text = QStringLiteral("0"); // "Libre"
        return true;
    };
    // The field still holds 01/01/2027 from above, so its being empty afterwards comes from the
    // "0".
    editor.BtnVrFechaClick(true);
    EXPECT_TRUE(editor.TxtFechaInicial->text().isEmpty());
}

TEST_F(UsersWindowsTest, UserListAddsEditsAndDeletes)
{
    context->session().EntrarComoMasterKey();
    addUser(QStringLiteral("Zoe"), QStringLiteral("Clave1"), QStringLiteral("G"));
    TDlgUsuarios list(*context);
    ASSERT_EQ(list.Dbg->rowCount(), 1);
    EXPECT_EQ(list.Dbg->columnCount(), 2);
    // Stands in for showing the editor: fills it, presses OK and reports to the list whether the
    // editor was accepted.
    list.MostrarEditor = [](TDlgEditUsuario& editor) {
        editor.TxtNombre->setText(QStringLiteral("Berta"));
        editor.CbxOf(u'E')->setChecked(true);
        editor.BtnOKClick();
        return editor.result() == QDialog::Accepted;
    };
    list.BtnAnyadir->Click();
    ASSERT_EQ(list.Dbg->rowCount(), 2);
    EXPECT_EQ(list.Dbg->item(0, 0)->text(), QStringLiteral("Berta")); // ordered by name
    EXPECT_EQ(list.Dbg->item(0, 1)->text(), QStringLiteral("E"));
    list.show();
    SaveScreenshot(&list, QStringLiteral("DlgUsuarios-DosUsuarios"));

    // Berta sorts before Zoe although added later, so Zoe is now row 1.
    list.Dbg->selectRow(1);
    const QString zoe = list.IdActual();
    answerChoice = 2; // cancelled
    list.BtnEliminar->Click();
    EXPECT_EQ(list.Dbg->rowCount(), 2);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(zoe + QStringLiteral("  \"Zoe\"")));
    answerChoice = 1;
    list.Dbg->selectRow(1);
    list.BtnEliminar->Click();
    EXPECT_EQ(list.Dbg->rowCount(), 1);
    EXPECT_TRUE(context->facade().GetReg(zoe).isEmpty());
}

TEST_F(UsersWindowsTest, RoomEditorListsEveryRoomAndCreatesTheRenamedOne)
{
    // Written before the restart, so that the new context starts with 3 rooms.
    context->appIni().WriteString(QStringLiteral("Instalacion"), QStringLiteral("NumConsultas"), QStringLiteral("3"));
    restart();
    TDlgConsultas rooms(*context);
    ASSERT_EQ(rooms.Dbg->rowCount(), 3);
    EXPECT_EQ(rooms.Dbg->item(2, 0)->text(), QStringLiteral("Consulta 3"));
    rooms.PedirTexto = [](const QString&, const QString& question, QString& text) {
        EXPECT_TRUE(question.endsWith(QStringLiteral("\"Consulta 2\"")));
        text = QStringLiteral("Sala Azul");
        return true;
    };
    rooms.Dbg->selectRow(1);
    rooms.BtnEditar->Click();
    // Row 1 is room 2, whose record id is 20000000 + 2. Renaming it writes that record, and the
    // lookup by room number gives the new name straight away.
    EXPECT_EQ(GetRegStr(context->facade().GetReg(20000002), QStringLiteral("Nombre")), QStringLiteral("Sala Azul"));
    EXPECT_EQ(context->facade().GetNombreConsulta(2), QStringLiteral("Sala Azul"));
    rooms.show();
    SaveScreenshot(&rooms, QStringLiteral("DlgConsultas-Renombrada"));
}

TEST_F(UsersWindowsTest, LogWindowShowsTheNewestRowWithoutPasswords)
{
    context->session().EntrarComoMasterKey();
    for (int i = 0; i < 300; ++i)
        context->facade().LogAccess(QStringLiteral("Edit"), QStringLiteral("|Nombre:Fila %1|").arg(i));
    // Added after the 300 rows, so its Append is the newest and must be the selected last row. The
    // user's record has a Clave field, and the log text must leave out even that name.
    addUser(QStringLiteral("Ana"), QStringLiteral("Clave1"), QStringLiteral("G"));
    TDlgLogAccess dlg(*context);
    dlg.show();
    QCoreApplication::processEvents();
    const int rows = dlg.Dbg->rowCount();
    ASSERT_GT(rows, 300);
    EXPECT_EQ(dlg.Dbg->currentRow(), rows - 1);
    EXPECT_EQ(dlg.Dbg->item(rows - 1, 2)->text(), QStringLiteral("Append"));
    EXPECT_FALSE(dlg.Dbg->item(rows - 1, 3)->text().contains(QStringLiteral("Clave")));
    EXPECT_TRUE(dlg.BtnCancelar->isHidden());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Registro de accesos y modificaciones"));
    SaveScreenshot(&dlg, QStringLiteral("DlgLogAccess-UltimaFila"));
}

TEST_F(UsersWindowsTest, SettingsDialogOpensTheUserWindows)
{
    context->session().EntrarComoMasterKey();
    QStringList shown;
    // Replaces the showing of windows for this context, so each button name just records the
    // object name of the dialog it leads to, in the order of the calls.
    ShellWindows(*context)->MostrarVentana = [&](TPatronDlg2& dlg) { shown << dlg.objectName(); };
    TDlgConfigurar settings(*context);
    for (const char* button : {"BtnUsuarios", "BtnConsultas", "BtnAccessLog"})
        settings.AbrirVentana(QString::fromLatin1(button), nullptr);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("DlgUsuarios"), QStringLiteral("DlgConsultas"),
                                  QStringLiteral("DlgLogAccess")}));
}

} // namespace
