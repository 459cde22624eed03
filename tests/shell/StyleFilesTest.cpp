// Style files of the dialogs on a temporary data root, through the local
// data-folder file operations and the facade's registration for
// synchronisation: the lists, loading, saving with its name and overwrite
// question, deletion as an empty registered file, and the menus that drive them.
#include "FacadeFixture.h"

#include "core/RecordText.h"
#include "core/ui/MessageDlgChoice.h"
#include "shell/DataFolderStyleFiles.h"
#include "support/QStringPrinter.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/UnitDlgComboBox.h"
#include "uikit/ui/UnitPatronDlgConEstilos.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Chooses the item once the general menu is up.
void ChooseInMenu(std::function<int(TDlgMenu*)> item)
{
    QTimer::singleShot(0, qApp, [item = std::move(item)]() mutable {
        TDlgMenu* menu = DlgMenu();
        if (menu->isVisible() && menu->Respuesta == 0)
            menu->ClickItem(item(menu));
        else
            ChooseInMenu(std::move(item));
    });
}

// Answers the next question with the button given (1 = the first).
void AnswerQuestion(int button)
{
    WhenShown([button] { MessageDlgChoiceWindow()->button(button)->click(); });
}

class StyleFilesTest : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        operations = std::make_unique<DataFolderStyleFiles>(*files, *facade);
        SetStyleFileOperations(operations.get());
        dlg.Estilo_ExtensionActual = QStringLiteral("QBG");
        button.show();
    }
    void TearDown() override
    {
        SetStyleFileOperations(nullptr);
        FacadeFixture::TearDown();
    }

    void put(const QString& name, const QByteArray& bytes)
    {
        QDir(root.path()).mkpath(QStringLiteral("Recursos"));
        QFile f(QDir(root.path()).filePath(QStringLiteral("Recursos/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray content(const QString& name) const
    {
        QFile f(QDir(root.path()).filePath(QStringLiteral("Recursos/") + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList registered()
    {
        QStringList names;
        const QString ids = facade->GetList(26, 0, {}, {}, {});
        for (int i = 1; i <= PipeCount(ids); ++i)
            names << GetRegStr(facade->GetReg(PipeItem(ids, i)), QStringLiteral("File"));
        return names;
    }
    StyleFiles styles() { return StyleFiles(*operations, QStringLiteral("QBG")); }

    // Runs a menu operation and waits for its answer.
    bool run(const std::function<void(TPatronDlgConEstilos::Done)>& operation)
    {
        int answer = -1;
        operation([&answer](bool changed) { answer = changed ? 1 : 0; });
        EXPECT_TRUE(WaitFor([&answer] { return answer != -1; }));
        return answer == 1;
    }

    std::unique_ptr<DataFolderStyleFiles> operations;
    TPatronDlgConEstilos dlg;
    QPushButton button{QStringLiteral("Estilos")};
};

} // namespace

TEST_F(StyleFilesTest, ListsLeaveOutEmptyFilesAndStartWithABarForTheUnnamedStyle)
{
    EXPECT_EQ(dlg.Estilo_ObtenerLista(), QString());
    put(QStringLiteral(".QBG"), "ultimo");
    EXPECT_EQ(dlg.Estilo_ObtenerLista(), QStringLiteral("|"));
    EXPECT_EQ(dlg.Estilo_ObtenerListaConCR(), QString());
    put(QStringLiteral("A.QBG"), "uno");
    put(QStringLiteral("B.qbg"), "dos");
    put(QStringLiteral("C.QBG"), "");
    put(QStringLiteral("D.QBI"), "otro");
    EXPECT_EQ(dlg.Estilo_ObtenerLista(), QStringLiteral("|A|B|"));
    EXPECT_EQ(dlg.Estilo_ObtenerListaConCR(), QStringLiteral("A\r\nB\r\n"));

    put(QStringLiteral("E.QBG"), "caf\xe9");
    EXPECT_EQ(dlg.Estilo_CargarEnString(QStringLiteral("E")), QStringLiteral("café"));
    EXPECT_EQ(dlg.Estilo_CargarEnString(QStringLiteral("C")), QString());
    EXPECT_EQ(dlg.Estilo_CargarEnString(QStringLiteral("Z")), QString());
    EXPECT_EQ(dlg.Estilo_CargarEnString(QString()), QStringLiteral("ultimo"));
}

TEST_F(StyleFilesTest, TypedNamesBecomeFileNames)
{
    struct Case
    {
        const char* typed;
        const char* name;
    } cases[] = {
        {"Mi estilo: 2", "Mi estilo 2"},
        {"  Verano  ", "Verano"},
        {"a/b\\c*d?e\"f<g>h|i", "abcdefghi"},
        {"::", ""},
        {"..", ".."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StyleFiles::NombreDeFichero(QString::fromUtf8(c.typed)), QString::fromUtf8(c.name)) << c.typed;
}

TEST_F(StyleFilesTest, SavingANamedStyleRegistersItAndTheUnnamedOneIsNeverRegistered)
{
    dlg.Estilo_Estilo = QStringLiteral("columnas=3");
    EXPECT_TRUE(run([this](auto done) { dlg.Estilo_MenuGuardar(nullptr, done); }));
    EXPECT_EQ(content(QStringLiteral(".QBG")), QByteArray("columnas=3"));
    EXPECT_TRUE(registered().isEmpty());
    EXPECT_EQ(dlg.Estilo_NombreActual, QString());

    styles().Guardar(QStringLiteral("Verano"), QStringLiteral("señal"));
    EXPECT_EQ(content(QStringLiteral("Verano.QBG")), QByteArray("se\xf1" "al"));
    EXPECT_EQ(registered(), QStringList{QStringLiteral("Recursos\\Verano.QBG")});

    // Loading the unnamed style with none.
    dlg.Estilo_Estilo.clear();
    dlg.Estilo_NombreActual = QStringLiteral("Verano");
    dlg.Estilo_HayCambios = true;
    EXPECT_TRUE(run([this](auto done) { dlg.Estilo_MenuCargar(nullptr, done); }));
    EXPECT_EQ(dlg.Estilo_Estilo, QStringLiteral("columnas=3"));
    EXPECT_EQ(dlg.Estilo_NombreActual, QString());
    EXPECT_FALSE(dlg.Estilo_HayCambios);
}

TEST_F(StyleFilesTest, WithOnlyTheUnnamedStyleTheLoadAndDeleteMenusDoNothing)
{
    put(QStringLiteral(".QBG"), "ultimo");
    EXPECT_FALSE(run([this](auto done) { dlg.Estilo_MenuCargar(&button, done); }));
    EXPECT_FALSE(run([this](auto done) { dlg.Estilo_MenuBorrar(&button, done); }));
    EXPECT_FALSE(DlgMenu()->isVisible());

    // The save menu offers only "Nuevo...".
    QString items;
    ChooseInMenu([&items](TDlgMenu* menu) {
        for (const MenuEntry& e : menu->Entries())
            items += e.text + u'|';
        return 0;
    });
    int answer = -1;
    dlg.Estilo_MenuGuardar(&button, [&answer](bool changed) { answer = changed; });
    ASSERT_TRUE(WaitFor([&items] { return !items.isEmpty(); }));
    EXPECT_EQ(items, QStringLiteral("Nuevo...|"));
    DlgMenu()->close();
    ASSERT_TRUE(WaitFor([&answer] { return answer != -1; }));
    EXPECT_EQ(answer, 0);
}

TEST_F(StyleFilesTest, NewNameIsCleanedOfferedNamesAreTheStylesAndTheFileIsRegistered)
{
    put(QStringLiteral("A.QBG"), "uno");
    put(QStringLiteral("B.QBG"), "dos");
    dlg.Estilo_Estilo = QStringLiteral("graficos=peso");
    QStringList offered;
    // "A", "B", separator, "Nuevo...": the last item asks for a name.
    ChooseInMenu([](TDlgMenu* menu) { return int(menu->Entries().size()); });
    WhenShown([&offered] {
        TDlgComboBox* names = DlgComboBox();
        for (int i = 0; i < names->Cbx->count(); ++i)
            offered << names->Cbx->itemText(i);
        names->Cbx->setEditText(QStringLiteral("Mi estilo: 2"));
        names->BtnOK->Click();
    });
    EXPECT_TRUE(run([this](auto done) { dlg.Estilo_MenuGuardar(&button, done); }));
    EXPECT_EQ(offered, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(content(QStringLiteral("Mi estilo 2.QBG")), QByteArray("graficos=peso"));
    EXPECT_EQ(registered(), QStringList{QStringLiteral("Recursos\\Mi estilo 2.QBG")});
    EXPECT_EQ(dlg.Estilo_NombreActual, QStringLiteral("Mi estilo 2"));
    EXPECT_EQ(dlg.Estilo_ObtenerLista(), QStringLiteral("A|B|Mi estilo 2|"));

    // Cancelling the name dialog ends the action without a change.
    ChooseInMenu([](TDlgMenu* menu) { return int(menu->Entries().size()); });
    WhenShown([] { DlgComboBox()->BtnCancelar->Click(); });
    EXPECT_FALSE(run([this](auto done) { dlg.Estilo_MenuGuardar(&button, done); }));
}

TEST_F(StyleFilesTest, SavingOverAStyleAsksFirstButNotOverADeletedOne)
{
    put(QStringLiteral("A.QBG"), "uno");
    put(QStringLiteral("C.QBG"), "");
    dlg.Estilo_Estilo = QStringLiteral("nuevo");

    ChooseInMenu([](TDlgMenu*) { return 1; });  // "A"
    AnswerQuestion(2);                             // No
    EXPECT_FALSE(run([this](auto done) { dlg.Estilo_MenuGuardar(&button, done); }));
    EXPECT_EQ(content(QStringLiteral("A.QBG")), QByteArray("uno"));

    ChooseInMenu([](TDlgMenu*) { return 1; });
    AnswerQuestion(1);  // Sí
    EXPECT_TRUE(run([this](auto done) { dlg.Estilo_MenuGuardar(&button, done); }));
    EXPECT_EQ(content(QStringLiteral("A.QBG")), QByteArray("nuevo"));
    EXPECT_EQ(dlg.Estilo_NombreActual, QStringLiteral("A"));

    // "C" was deleted (an empty file): no question.
    ChooseInMenu([](TDlgMenu* menu) { return int(menu->Entries().size()); });
    WhenShown([] {
        DlgComboBox()->Cbx->setEditText(QStringLiteral("C"));
        DlgComboBox()->BtnOK->Click();
    });
    EXPECT_TRUE(run([this](auto done) { dlg.Estilo_MenuGuardar(&button, done); }));
    EXPECT_EQ(content(QStringLiteral("C.QBG")), QByteArray("nuevo"));

    // Saving again under the current name does not ask.
    dlg.Estilo_Estilo = QStringLiteral("otra vez");
    EXPECT_TRUE(run([this](auto done) { dlg.Estilo_MenuGuardar(&dlg, done); }));
    EXPECT_EQ(content(QStringLiteral("C.QBG")), QByteArray("otra vez"));
}

TEST_F(StyleFilesTest, DeletingLeavesAnEmptyRegisteredFileThatIsNoLongerListed)
{
    put(QStringLiteral("A.QBG"), "uno");
    put(QStringLiteral("B.QBG"), "dos");
    dlg.Estilo_NombreActual = QStringLiteral("B");

    ChooseInMenu([](TDlgMenu*) { return 1; });  // "A"
    AnswerQuestion(2);
    EXPECT_FALSE(run([this](auto done) { dlg.Estilo_MenuBorrar(&button, done); }));
    EXPECT_EQ(content(QStringLiteral("A.QBG")), QByteArray("uno"));

    ChooseInMenu([](TDlgMenu*) { return 1; });
    AnswerQuestion(1);
    EXPECT_TRUE(run([this](auto done) { dlg.Estilo_MenuBorrar(&button, done); }));
    EXPECT_EQ(content(QStringLiteral("A.QBG")), QByteArray());
    EXPECT_EQ(registered(), QStringList{QStringLiteral("Recursos\\A.QBG")});
    EXPECT_EQ(dlg.Estilo_ObtenerLista(), QStringLiteral("B|"));
    EXPECT_EQ(dlg.Estilo_NombreActual, QString());

    // Loading a style by name whose file is empty gives an empty style under that name.
    ChooseInMenu([](TDlgMenu*) { return 1; });  // "B"
    EXPECT_TRUE(run([this](auto done) { dlg.Estilo_MenuCargar(&button, done); }));
    EXPECT_EQ(dlg.Estilo_Estilo, QStringLiteral("dos"));
    EXPECT_EQ(dlg.Estilo_NombreActual, QStringLiteral("B"));
}
