// The shared choice menus on a whole program context, offscreen: the picture
// menu (a cancelled picture dialog is no action), the bank menu with its
// per-run cache and the bank in use disabled, the bank chooser, the template
// menu, the CSV export and the DAT import, on real files.
#include "shell/ui/SharedChoiceMenus.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/StubDietWindow.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTimer>
#include <QWidget>

namespace {

// Makes the folders first, as opening a file doesn't. One byte is the default because the bank
// menu leaves out empty files. A failed ASSERT_TRUE leaves only this helper; the calling test goes
// on.
void Write(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs `action` on the menu once it is shown (from inside its wait too).
void OnMenu(TDlgMenu* menu, std::function<void(TDlgMenu&)> action)
{
    // The timer fires from the event loop, which also runs while a menu waits for its choice.
    // OnMenu therefore has to be called before the call that opens the menu, which returns only
    // after the choice.
    QTimer::singleShot(0, qApp, [menu, action = std::move(action)]() mutable {
        if (menu->isVisible()) {
            WaitFor([menu] { return !menu->Opening(); }, 30000); // the opening animation
            action(*menu);
            if (menu->isVisible()) { // a click that chose nothing must not leave the test waiting
                ADD_FAILURE() << "the menu stayed open";
                // Closing lets the blocked call return, so the test ends with a failure and
                // doesn't hang.
                menu->close();
            }
        } else {
            // Not shown yet: the action moves to a new timer and is tried again on the next turn
            // of the event loop.
            OnMenu(menu, std::move(action));
        }
    });
}

// Separators and disabled entries are left out, so a position in this list is not the number for
// ClickItem, which counts every entry from 1.
QStringList EnabledItems(const TDlgMenu& menu)
{
    QStringList out;
    for (const MenuEntry& e : menu.Entries())
        if (!e.separator && e.enabled)
            out << e.text;
    return out;
}

// A diet module that tells fitness banks by name and counts the banks it opens.
struct FakeDiet : StubDietWindow
{
    // Empty until a test sets it, so no bank counts as in use by default.
    QString currentBank() const override { return bank; }
    std::optional<bool> isFitnessBank(const QString& file) override
    {
        // Noted on every call, so an empty list proves that the menu took its answers from the
        // cache.
        opened << QFileInfo(file).fileName();
        return QFileInfo(file).fileName().startsWith(QStringLiteral("Fit"));
    }
    QString bank;
    QStringList opened;
};

// Puts a fake diet module into the context and answers every message dialog with answer, noting it
// as title, text and buttons joined by bars. The menus are built last, on a context and a window
// that are ready, and destroyed first.
class SharedChoiceMenusTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString& buttons, int, bool) {
            asked << title + u'|' + text + u'|' + buttons;
            return answer;
        };
        // Kept to be put back in TearDown: the hook must not point to this fixture's diet any
        // longer when the base class takes the context down.
        savedDiet = context->moduleHooks().dietWindow;
        context->moduleHooks().dietWindow = &diet;
        window.show();
        menus = std::make_unique<SharedChoiceMenus>(*context, &window);
    }
    void TearDown() override
    {
        menus.reset();
        context->moduleHooks().dietWindow = savedDiet;
        ProgramFixture::TearDown();
    }
    QString path(const QString& relative) const { return QDir(root.path()).filePath(relative); }

    // Declared before menus, which is given a pointer to it, and so destroyed after it.
    QWidget window;
    FakeDiet diet;
    DietWindowHook* savedDiet = nullptr;
    std::unique_ptr<SharedChoiceMenus> menus;
    QStringList asked;
    // 0 means that no button was chosen; otherwise it is the number of the button, from 1.
    int answer = 0;
};

} // namespace

TEST_F(SharedChoiceMenusTest, PictureMenuCancelledDialogIsNoActionAndAPictureIsShrunk)
{
    const QString target = path(QStringLiteral("Recursos/LogoEmail.JPG"));
    // Tells a dialog that was given an empty folder from one that was never asked for.
    QString startFolder = QStringLiteral("unset");
    menus->PickPicture = [&startFolder](const QString& folder) {
        startFolder = folder;
        return QString(); // the picture dialog cancelled
    };
    OnMenu(DlgMenu(), [](TDlgMenu& m) {
        // With no picture yet, choosing a file is the only action that makes sense; the others are
        // disabled.
        EXPECT_EQ(EnabledItems(m), QStringList{QStringLiteral("Seleccionar desde fichero...")});
        SaveScreenshot(&m, QStringLiteral("DlgMenu-picture-menu-no-file"));
        m.ClickItem(1);
    });
    EXPECT_FALSE(menus->MenuSelectImagenFile(QStringLiteral("Logo"), target, 0));
    // Empty, as no folder has been remembered yet.
    EXPECT_EQ(startFolder, QString());

    const QString source = path(QStringLiteral("fotos/grande.png"));
    QDir().mkpath(path(QStringLiteral("fotos")));
    // Twice the size expected below: 2600 x 1300 becomes 1300 x 650, with the proportions kept.
    QImage big(2600, 1300, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    ASSERT_TRUE(big.save(source));
    menus->PickPicture = [&source](const QString&) { return source; };
    OnMenu(DlgMenu(), [](TDlgMenu& m) { m.ClickItem(1); });
    EXPECT_TRUE(menus->MenuSelectImagenFile(QStringLiteral("Logo"), target, 0));
    EXPECT_EQ(QImageReader(target).size(), QSize(1300, 650));
    // What is remembered is the folder of the source, not that of the target.
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("Last"), QStringLiteral("MenuImagen"), QString()),
              QFileInfo(source).absolutePath());

    // With the file there every action is offered; removing it leaves an empty file.
    OnMenu(DlgMenu(), [](TDlgMenu& m) {
        // Four actions and the separator, which is entry 4, so that removing the picture is entry
        // 5.
        EXPECT_EQ(EnabledItems(m).size(), 4);
        SaveScreenshot(&m, QStringLiteral("DlgMenu-picture-menu-with-file"));
        m.ClickItem(5);
    });
    EXPECT_TRUE(menus->MenuSelectImagenFile(QStringLiteral("Logo"), target, 0));
    EXPECT_TRUE(QFileInfo::exists(target));
    // The file stays with no bytes in it, so an existence check alone doesn't tell whether there
    // is a picture.
    EXPECT_EQ(QFileInfo(target).size(), 0);

    // Closing the menu without a choice is no action.
    OnMenu(DlgMenu(), [](TDlgMenu& m) { m.ClickItem(4); /* the separator */ m.close(); });
    EXPECT_FALSE(menus->MenuSelectImagenFile(QStringLiteral("Logo"), target, 0));
}

TEST_F(SharedChoiceMenusTest, BankMenuCachesFitnessFlagsAndDisablesTheBankInUse)
{
    for (const char* bank : {"Bancos/Alfa.VM11B", "Bancos/Fitness1.VM11B", "Bancos/base80.VM11B", "Bancos/Zeta.VM11B"})
        Write(path(QString::fromLatin1(bank)));
    // A bank without content, which must be neither opened nor listed.
    Write(path(QStringLiteral("Bancos/Vacio.VM11B")), QByteArray());
    diet.bank = path(QStringLiteral("Bancos/Zeta.VM11B"));

    OnMenu(DlgMenu(), [](TDlgMenu& m) {
        EXPECT_EQ(EnabledItems(m), QStringList{QStringLiteral("Alfa")}); // Zeta is the bank in use
        // Alfa and the disabled Zeta. Fitness1, base80 and the empty file don't appear at all.
        EXPECT_EQ(m.Entries().size(), 2);
        SaveScreenshot(&m, QStringLiteral("DlgMenu-bank-menu"));
        m.ClickItem(1);
    });
    EXPECT_EQ(menus->MenuSelectBDA(nullptr, true, false, QString()), QStringLiteral("Alfa"));
    // Each candidate is opened once to learn its kind; base80 and the empty file are ruled out
    // without opening them.
    EXPECT_EQ(diet.opened,
              (QStringList{QStringLiteral("Alfa.VM11B"), QStringLiteral("Fitness1.VM11B"), QStringLiteral("Zeta.VM11B")}));

    // The second call opens no bank; the excluded bank given wins over the one in use.
    diet.opened.clear();
    OnMenu(DlgMenu(), [](TDlgMenu& m) {
        // Now Fitness1 is listed but disabled: the excluded name is given without extension and
        // matches whatever its case. Zeta can be chosen although it is in use.
        EXPECT_EQ(EnabledItems(m), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Zeta")}));
        EXPECT_EQ(m.Entries().size(), 3);
        // Entry 3 is Zeta, as the disabled Fitness1 counts as entry 2.
        m.ClickItem(3);
    });
    EXPECT_EQ(menus->MenuSelectBDA(nullptr, true, true, QStringLiteral("FITNESS1")), QStringLiteral("Zeta"));
    EXPECT_TRUE(diet.opened.isEmpty());
}

TEST_F(SharedChoiceMenusTest, BankChooserRaisesWithoutBanksAndGivesTheChosenFile)
{
    // The first round has no bank files; the second finds just base81, written at the end of the
    // first, and must raise the same error.
    for (int round = 0; round < 2; ++round) {
        try {
            menus->SeleccionaUnBDA();
            ADD_FAILURE() << "no bank must raise";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("No se encontro ningún fichero BDA"))) << e.message().toStdString();
        }
        Write(path(QStringLiteral("Bancos/base81.VM11B"))); // an internal bank is no choice
    }
    // BASE83 is an internal bank in capitals, so the check on the name must ignore case.
    for (const char* bank : {"Bancos/Alfa.VM11B", "Bancos/BASE83.VM11B", "Bancos/Beta.VM11B"})
        Write(path(QString::fromLatin1(bank)));
    // The second button offered, Beta.
    answer = 2;
    EXPECT_EQ(menus->SeleccionaUnBDA(), QDir(root.path()).filePath(QStringLiteral("Bancos/Beta.VM11B")));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral("|Alfa=<< Usar este banco.|Beta=<< Usar este banco.|")))
        << asked.first().toStdString();
    answer = 0;
    // No button chosen gives an empty path and no error; the error is kept for having no banks.
    EXPECT_EQ(menus->SeleccionaUnBDA(), QString());

    // Beside a control: the plain list.
    OnMenu(DlgMenu(), [](TDlgMenu& m) {
        EXPECT_EQ(EnabledItems(m), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));
        m.ClickItem(1);
    });
    // Given a control, the chooser uses the menu in place of the message dialog and still returns
    // the full path.
    EXPECT_EQ(menus->SeleccionaUnBDA(&window), QDir(root.path()).filePath(QStringLiteral("Bancos/Alfa.VM11B")));
}

TEST_F(SharedChoiceMenusTest, TemplateMenuListsTheFolderBesideItsControl)
{
    // Written out of alphabetical order and with a file of another type, to show that the menu
    // sorts and keeps to the pattern.
    Write(path(QStringLiteral("Plantillas/Semanal.QBF")));
    Write(path(QStringLiteral("Plantillas/Diaria.QBF")));
    Write(path(QStringLiteral("Plantillas/Otra.TXT")));
    TDlgMenu* shown = nullptr;
    QTimer::singleShot(0, qApp, [&shown] {
        WaitFor([&shown] {
            // This menu is not the shared one that DlgMenu() returns, so OnMenu can't be used; it
            // is found among the visible top-level windows.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<TDlgMenu*>(w); m && m->isVisible() && m != DlgMenu())
                    shown = m;
            return shown != nullptr;
        });
        if (!shown)
            return;
        WaitFor([&shown] { return !shown->Opening(); }, 30000);
        EXPECT_EQ(EnabledItems(*shown), (QStringList{QStringLiteral("Nuevo..."), QStringLiteral("Diaria"),
                                                     QStringLiteral("Semanal")}));
        SaveScreenshot(shown, QStringLiteral("DlgMenu-template-menu-save"));
        // Semanal is the third enabled entry but number 4 in the menu, because an entry that can't
        // be chosen is counted too.
        shown->ClickItem(4);
    });
    answer = 1; // "Sí": overwrite
    EXPECT_EQ(menus->MenuPlantilla(QStringLiteral("Estilo"), path(QStringLiteral("Plantillas/*.QBF")),
                                   tMenuPlantilla::mmGuardar, &window),
              path(QStringLiteral("Plantillas/Semanal.QBF")));
    ASSERT_EQ(asked.size(), 1);
    // The kind of template, given as "Estilo", is put in capitals in the title.
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Sobrescribir ESTILO|"))) << asked.first().toStdString();
}

TEST_F(SharedChoiceMenusTest, CsvExportWritesTheChosenFileAndRemembersIt)
{
    QString proposed;
    const QString target = path(QStringLiteral("salida/Banco.CSV"));
    QDir().mkpath(path(QStringLiteral("salida")));
    menus->PickCsvFile = [&](const QString& p) {
        proposed = p;
        return QString(); // cancelled: nothing written or remembered
    };
    // A Windows path, of which only the base name is used, with the extension changed: Banco.VM11B
    // gives Banco.CSV in the program's root.
    menus->ExportToCSV(QStringLiteral("C:\\x\\Banco.VM11B"), QStringLiteral("a,b\r\n"));
    EXPECT_EQ(proposed, QDir(root.path()).filePath(QStringLiteral("Banco.CSV")));
    EXPECT_TRUE(asked.isEmpty());

    menus->PickCsvFile = [&](const QString&) { return target; };
    answer = 3; // "Continuar"
    // The second value would run as a formula in a spreadsheet. It is written with an apostrophe
    // in front and in quotes, so it stays text.
    menus->ExportToCSV(QStringLiteral("Banco"), CsvRow({QStringLiteral("Año"), QStringLiteral("=1+1")}) + QStringLiteral("\r\n"));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The ñ is the single byte F1, so the file is written in a one-byte encoding and not in UTF-8,
    // where it would take two.
    EXPECT_EQ(f.readAll(), QByteArray("A\xF1o,\"'=1+1\"\r\n"));
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("FrmMDI"), QStringLiteral("LastCSVFile"), QString()), target);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("CSV File|La exportación ha finalizado")));

    menus->PickCsvFile = [&](const QString& p) {
        proposed = p;
        return QString();
    };
    menus->ExportToCSV(QStringLiteral("Otro"), QString());
    // The folder comes from the last export, the name from the new call.
    EXPECT_EQ(proposed, path(QStringLiteral("salida/Otro.CSV")));
}

TEST_F(SharedChoiceMenusTest, DatImportCreatesPatientsAndLogsBadLines)
{
    // The format has fixed columns, so each value replaces as many characters as it has: the code
    // at 0, the date at 14 and a measure at 50. A different length would shift everything after
    // it.
    QString line(170, u' ');
    line.replace(0, 4, QStringLiteral("K-01"));
    line.replace(14, 11, QStringLiteral("10-JUN-2015"));
    line.replace(50, 4, QStringLiteral("2 35"));
    QString bad = line;
    bad.replace(0, 4, QStringLiteral("K-02"));
    // Turns the measure "2 35" into "2abc", which is no number; the rest of the line stays valid.
    bad.replace(51, 3, QStringLiteral("abc"));
    const QString dat = path(QStringLiteral("import/medidas.DAT"));
    // The heading line is neither a patient nor an error in the counts below.
    Write(dat, (QStringLiteral("CABECERA\r\n") + line + QStringLiteral("\r\n") + bad + QStringLiteral("\r\n")).toLatin1());
    menus->PickDatFile = [&dat](const QString&) { return dat; };
    answer = 2; // "No" to seeing the log
    menus->ImportarDeDAT();
    // One of each: the bad line is logged and doesn't stop the import or undo the good one.
    EXPECT_EQ(menus->LastDatImport.patients, 1);
    EXPECT_EQ(menus->LastDatImport.errors, 1);
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("Last"), QStringLiteral("DirDAT"), QString()),
              QFileInfo(dat).absolutePath());
    ASSERT_FALSE(menus->LastDatErrorLog.isEmpty());
    QFile log(menus->LastDatErrorLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("K-02:"));
    // Searches the stored records, so the patient is proved to exist and not just to have been
    // counted.
    const QString ids = context->facade().GetList(12000000, 12999999, QStringLiteral("<124>Nombre:K-01<124>"), QString(), QString());
    EXPECT_FALSE(ids.isEmpty());
    // No report module: the user is told so, then asked about the log.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.at(0).contains(QStringLiteral("Los informes PDF no están disponibles.")));
    EXPECT_TRUE(asked.at(1).startsWith(QStringLiteral("Errores de Importación de DAT...")));
}
