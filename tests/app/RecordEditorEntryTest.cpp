// The record editor as a dietitian meets it on the demo root, opened from
// the main window's Add menu: values typed into the value grids and saved
// after a click on another row, a decimal refused in a whole-number cell,
// the sizes the kinds of record open at, an allergen excluded on the diet
// conditions page and the bank that page names.
#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "diet/DemoData.h"
#include "diet/ui/UnitDlgExclusiones3ABS.h"
#include "patients/DemoPatients.h"
#include "patients/ui/PnlBioimpedancia.h"
#include "patients/ui/PnlCondicionesDieta.h"
#include "patients/ui/PnlEncuesta.h"
#include "patients/ui/PnlValoresdeControl.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "platform/ini/IniFile.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramWalk.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Number of the patient that the fixture loads before each test. The personal data, conditions and
// survey tests also pass it through toLongLong to open a section, so the text has to stay purely
// numeric.
const QString kAdult = QStringLiteral("12000001");

// The editor runs modally, so a test hands over its steps before opening it. The steps run while
// the editor is on show, and the checks on stored data follow once the opening call has returned.
// Ids needed for those checks are copied out of the steps into locals of the test.
class RecordEditorEntry : public DemoRootWindowTest
{
protected:
    // The base set-up comes first because it provides the context and the window used here. The
    // demo patients are seeded before kAdult is loaded, and the window's buttons are refreshed
    // after that.
    void SetUp() override
    {
        DemoRootWindowTest::SetUp();
        DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, Today());
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its patient.
        ASSERT_TRUE(context->facade().CargarPacienteID(kAdult, true));
        window->ActualizaBotones();
    }
    // Opens the Add menu's entry and hands the editor over while it shows.
    OpenedWindow Add(const QString& entry, const std::function<void(TDlgEditComun&)>& whileOpen,
                     const QStringList& more = {})
    {
        // The entry and the choices in more are passed on as one list of menu picks, the entry
        // first.
        return OpenModuleWindow(QString::fromUtf8("BtnMenuAñadir"), QStringList{entry} + more, [&](QWidget* w) {
            auto* editor = qobject_cast<TDlgEditComun*>(w);
            // ASSERT_TRUE returns from this lambda only. The calling test goes on without
            // whileOpen having run, so it has to check the outcome itself, for example through the
            // modal flag or a stored record.
            ASSERT_TRUE(editor && editor->ActivePanel);
            whileOpen(*editor);
        });
    }
    // A digit opens the grid's editor on the row; the rest is typed into it.
    static void TypeIntoRow(QTableWidget* grid, QLineEdit* edit, int tableRow, const QString& text)
    {
        // Column 1 holds the values. The first character is sent to the grid, which has to open
        // the edit with it, and the remainder goes to the edit: for "95" the grid gets 9 and the
        // edit gets 5. Qt's key codes for digits equal their character codes, so text[0] can serve
        // as the key. The text must not be empty.
        grid->setCurrentCell(tableRow, 1);
        PressKey(grid, text[0].unicode(), Qt::NoModifier, text.left(1));
        ASSERT_TRUE(edit->isVisible());
        TypeText(edit, text.mid(1));
    }
    // Sends a real mouse click, so that leaving an open editor takes the same path as for a user.
    // It goes to the viewport because visualItemRect answers in viewport coordinates.
    static void ClickRow(QTableWidget* grid, int tableRow)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(tableRow, 1)).center());
    }
    // Returns the table row, counted from 0, or -1 when no caption matches. A caption cell may
    // carry more text after a bar, so only the part before the first bar is compared; without a
    // bar that is the whole text.
    static int RowOfCaption(QTableWidget* grid, const QString& caption)
    {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text().section(u'|', 0, 0) == caption)
                return r;
        return -1;
    }
};

// The value has to be filed under the row that was being edited, not under the row that the click
// made current. That is why both fields are read back at the end: one must hold 95 and the other
// must be empty.
TEST_F(RecordEditorEntry, AControlValueTypedThenAnotherRowClickedIsStoredUnderItsOwnField)
{
    QString glucosaId;
    QString colesterolId;
    QString storedId;
    const OpenedWindow opened = Add(QStringLiteral("Valores de Control"), [&](TDlgEditComun& editor) {
        // The cast is unchecked and relies on this menu entry having opened the control values
        // section.
        auto* panel = static_cast<TPnlValoresdeControl*>(editor.ActivePanel);
        const int glucosa = RowOfCaption(panel->GrdVDA, QStringLiteral("Glucosa"));
        const int colesterol = RowOfCaption(panel->GrdVDA, QStringLiteral("Colesterol Total"));
        ASSERT_GE(glucosa, 0);
        ASSERT_GE(colesterol, 0);
        // Copied out for the read-back after the editor has closed. The table and Rows() share one
        // index counted from 0, so the row found by caption also finds the key.
        glucosaId = panel->Rows()[glucosa].key;
        colesterolId = panel->Rows()[colesterol].key;
        TypeIntoRow(panel->GrdVDA, panel->TxtVDA, glucosa, QStringLiteral("95"));
        ClickRow(panel->GrdVDA, colesterol);
        EXPECT_FALSE(panel->EditorAbierto());
        // CurrentGridRow counts from 1 while the table counts from 0: table row 4 is reported as
        // 5.
        EXPECT_EQ(panel->CurrentGridRow(), colesterol + 1);
        ClickPaintedButton(&editor, QStringLiteral("BtnOK"));
        EXPECT_EQ(editor.result(), 1) << notices.join(u'\n').toStdString();
        // Read after BtnOK, when the new record has been saved and has its id.
        storedId = editor.sID;
    });
    ASSERT_TRUE(opened.modal);
    const QString stored = context->facade().GetReg(storedId);
    EXPECT_EQ(GetRegStr(stored, glucosaId), QStringLiteral("95"));
    EXPECT_TRUE(GetRegStr(stored, colesterolId).isEmpty());
}

TEST_F(RecordEditorEntry, ABodyCompositionValueGoesToItsRowAndAWholeNumberRefusesADecimal)
{
    // The manual reading starts with the model menu, opened beside the Add
    // menu's own choice: "Otros Segmental" is picked once it shows.
    TDlgMenu& addMenu = *window->MenuDispatch->MainMenu;
    QRect entry, models;
    // Looks for the model menu every 10 ms by arming a new single-shot timer until the menu has
    // opened and offers the entry. It has to be started before Add, which does not return until
    // the editor has closed, so the choice must be made from the event loop in the meantime. A
    // std::function lets the lambda call itself by name.
    std::function<void()> pickModel = [&] {
        QTimer::singleShot(10, qApp, [&] {
            TDlgMenu* menu = VisibleMenu(nullptr);
            if (menu && MenuOpened(menu) && MenuItem(*menu, QStringLiteral("Otros Segmental")) > 0) {
                // Both rectangles are taken in screen coordinates and before the click that makes
                // the choice, so they can be compared once the menus are gone. If the entry has no
                // anchor widget, its rectangle stays null.
                if (QWidget* row = addMenu.EntryAnchor(addMenu.LastBtnClick))
                    entry = QRect(row->mapToGlobal(QPoint(0, 0)), row->size());
                models = menu->geometry();
                menu->ClickItem(MenuItem(*menu, QStringLiteral("Otros Segmental")));
            } else {
                pickModel();
            }
        });
    };
    pickModel();
    QString storedId;
    QStringList refusals;
    // Answers message boxes in the program's place, so that a refusal cannot hold up the run. The
    // texts are collected for the checks, and 1 is returned as the button chosen.
    Hooks().messageDlgChoice = [&](const QString&, const QString& text, const QString&, int, bool) {
        refusals << text;
        return 1;
    };
    const OpenedWindow opened = Add(QStringLiteral("Composición Corporal por BIA (Manual)"), [&](TDlgEditComun& editor) {
        auto* bio = static_cast<TPnlBioimpedancia*>(editor.ActivePanel);
        QTableWidget* grid = bio->GrdBioImpedancia;
        // Finds a row by its field key instead of its caption, because the same keys are used to
        // read the record.
        const auto rowOf = [bio](const QString& item) {
            for (int i = 0; i < bio->Rows().size(); ++i)
                if (bio->Rows()[i].key == item)
                    return i;
            return -1;
        };
        const int peso = rowOf(QStringLiteral("Peso"));
        const int mg = rowOf(QStringLiteral("MG"));
        const int edadMetabolica = rowOf(QStringLiteral("EdadMetabolica"));
        ASSERT_GE(peso, 0);
        ASSERT_GE(mg, 0);
        TypeIntoRow(grid, bio->TxtBioimpedancia, peso, QStringLiteral("80"));
        ClickRow(grid, mg);
        EXPECT_FALSE(bio->EditorAbierto());
        // sReg is the record being edited. The weight must be in it as soon as its row is left,
        // before BtnOK is pressed.
        EXPECT_EQ(GetRegStr(editor.sReg, QStringLiteral("Peso")), QStringLiteral("80"));
        EXPECT_TRUE(GetRegStr(editor.sReg, QStringLiteral("MG")).isEmpty());

        // "4,5" in a whole-number row: refused with its reason, nothing kept.
        if (edadMetabolica >= 0) {
            // The whole record is kept for comparison, so a refused entry that altered some other
            // field would show as well.
            const QString before = editor.sReg;
            TypeIntoRow(grid, bio->TxtBioimpedancia, edadMetabolica, QStringLiteral("4,5"));
            PressKey(bio->TxtBioimpedancia, Qt::Key_Return);
            EXPECT_TRUE(bio->EditorAbierto());
            // Fatal, because last() needs a list that is not empty.
            ASSERT_FALSE(refusals.isEmpty());
            EXPECT_EQ(refusals.last(), QStringLiteral("No parece ser un \"NUMERO ENTERO\" valido"));
            ClickRow(grid, mg); // the press commits first: refused again, the editor stays
            EXPECT_TRUE(bio->EditorAbierto());
            // Escape abandons the refused text, which two commits have left in the editor. Only
            // then can the row be left and the record saved.
            PressKey(bio->TxtBioimpedancia, Qt::Key_Escape);
            EXPECT_EQ(editor.sReg, before);
        } else {
            // Not fatal, so a missing row is reported while the weight is still saved and checked.
            ADD_FAILURE() << "no metabolic age row";
        }
        ClickPaintedButton(&editor, QStringLiteral("BtnOK"));
        EXPECT_EQ(editor.result(), 1) << refusals.join(u'\n').toStdString();
        storedId = editor.sID;
    });
    ASSERT_TRUE(opened.modal);
    // LastBtnClick counts from 1 and Entries() from 0, hence the subtraction. The Add menu must
    // still remember its own entry after an item of the model menu was clicked.
    EXPECT_EQ(addMenu.Entries().at(addMenu.LastBtnClick - 1).text,
              QStringLiteral("Composición Corporal por BIA (Manual)"));
    // A null rectangle means that the entry's position was never taken, and the comparisons below
    // would say nothing.
    ASSERT_FALSE(entry.isNull());
    EXPECT_EQ(models.top(), entry.top()) << "the model menu opens level with the entry that asked for it";
    // QRect::right() is left plus width minus one. An entry at 100 that is 200 wide ends at 299,
    // so a menu starting at 299 or further right passes.
    EXPECT_GE(models.left(), entry.right());
    const QString stored = context->facade().GetReg(storedId);
    EXPECT_EQ(GetRegStr(stored, QStringLiteral("Peso")), QStringLiteral("80"));
    // These two checks name the wrong results to rule out and allow other contents: 80 would be
    // the weight filed under the next row, and 45 would be "4,5" with its comma dropped.
    EXPECT_NE(GetRegStr(stored, QStringLiteral("MG")), QStringLiteral("80"));
    EXPECT_NE(GetRegStr(stored, QStringLiteral("EdadMetabolica")), QStringLiteral("45"));
}

TEST_F(RecordEditorEntry, PersonalDataAfterAWeightCheckAndTheObjectivesPlanOpenAtTheirSectionsSize)
{
    // The plan needs a weight: a weight check first.
    ASSERT_TRUE(Add(QStringLiteral("Control de Peso"), [](TDlgEditComun& editor) {
        QWidget* panel = editor.ActivePanel->Panel();
        panel->findChild<QLineEdit*>(QStringLiteral("TxtPeso"))->setText(QStringLiteral("64.8"));
        panel->findChild<QLineEdit*>(QStringLiteral("TxtAltura"))->setText(QStringLiteral("165"));
        editor.BtnOKClick();
        EXPECT_EQ(editor.result(), 1);
    }).modal);
    // The personal data right after it (the one editor of the run keeps the
    // layout of the kind it showed last).
    WhenShown([&] {
        // openPatientSection runs the editor modally, so these steps are registered before that
        // call and find the editor as the active modal widget.
        auto* editor = qobject_cast<TDlgEditComun*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor && editor->ActivePanel);
        QWidget* panel = editor->ActivePanel->Panel();
        // Not the weight check's size: the whole section, every button shown.
        EXPECT_TRUE(WaitFor([&] { return panel->width() >= panel->minimumSizeHint().width(); }, 3000))
            << panel->width() << " " << panel->minimumSizeHint().width();
        EXPECT_GE(panel->height(), panel->minimumSizeHint().height());
        int buttons = 0;
        for (QWidget* button : panel->findChildren<QWidget*>()) {
            if (!button->isVisible() || !button->inherits("PaintedImageButton"))
                continue;
            ++buttons;
            // mapTo turns the button's corner into the editor's coordinates, however deeply the
            // button is nested. The whole button has to lie inside the editor, so one that is cut
            // off at an edge fails.
            EXPECT_TRUE(editor->rect().contains(QRect(button->mapTo(editor, QPoint(0, 0)), button->size())))
                << button->objectName().toStdString();
        }
        // Without this lower limit the loop above would also pass on a panel that shows no
        // buttons.
        EXPECT_GE(buttons, 6); // sexes, state, password, consent, notices
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(editor->frameGeometry()));
        SaveScreenshot(editor, QStringLiteral("DlgEditComun-DatosPersonales-after-ControlDePeso"));
        // Ends the modal run, so that openPatientSection can return.
        editor->close();
    });
    context->moduleHooks().recordEditorWindow->openPatientSection(QStringLiteral("Datos Personales"), kAdult.toLongLong());
    // The plan is as wide as its section (two thirds of a small screen were
    // not enough) and fits a 1024 x 768 screen.
    ASSERT_TRUE(Add(QStringLiteral("Plan de Objetivos"), [&](TDlgEditComun& editor) {
        QWidget* panel = editor.ActivePanel->Panel();
        // The width may still be settling when the editor is first seen, so it is polled for up to
        // three seconds. The minimum size hint is the least that the panel's layout asks for.
        EXPECT_TRUE(WaitFor([&] { return panel->width() >= panel->minimumSizeHint().width(); }, 3000))
            << panel->width() << " " << panel->minimumSizeHint().width();
        EXPECT_GE(panel->height(), panel->minimumSizeHint().height());
        // frameGeometry includes the window's frame, so the limit holds for the whole window and
        // not just its contents.
        EXPECT_LE(editor.frameGeometry().width(), 1024);
        EXPECT_LE(editor.frameGeometry().height(), 768);
        SaveScreenshot(&editor, QStringLiteral("DlgEditComun-PlanDeObjetivos"));
        editor.close();
    }).modal) << notices.join(u'\n').toStdString();
}

TEST_F(RecordEditorEntry, AnAllergenExcludedOnTheConditionsPageIsStoredWithTheBankNamed)
{
    // The demo diet opened through the shell's diet hook: the diet window
    // remembers its bank, and the conditions page names the same bank.
    DietWindowHook* diet = context->moduleHooks().dietWindow;
    ASSERT_NE(diet, nullptr);
    diet->create();
    diet->loadDiet(DemoData::DietPath, false);
    diet->present(QDir(root.path()).filePath(DemoData::DietPath), QStringLiteral("Lucía Martín Ortega"));
    // Closes the diet window on every way out of the test, including the early return of a failed
    // ASSERT.
    const auto closeDiet = qScopeGuard([diet] { diet->close(); });
    ASSERT_EQ(QFileInfo(diet->currentBank()).fileName(), DemoData::BankName);
    QString excluded;
    WhenShown([&] {
        auto* editor = qobject_cast<TDlgEditComun*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor && editor->ActivePanel);
        auto* page = static_cast<TPnlCondicionesDieta*>(editor->ActivePanel);
        EXPECT_EQ(page->BancoEnUso(), QStringLiteral("Estandar2022"));
        // A second set of steps for the dialog that opens on top of the editor. They are
        // registered before ZoneClick because that call has to return with the dialog's result
        // already on the page.
        WhenShown([&] {
            TDlgExclusiones3ABS* dlg = DlgExclusiones3ABS();
            ASSERT_TRUE(dlg->isVisible());
            EXPECT_EQ(dlg->Prefijo, QStringLiteral("ALE"));
            ASSERT_GT(dlg->Lbx->count(), 0);
            // The first allergen is taken, whichever it is, so the test does not depend on the
            // order of the list. Return adds it to Explicitas, which is read before BtnOK closes
            // the choice.
            dlg->Lbx->setCurrentRow(0);
            PressKey(dlg->Lbx, Qt::Key_Return);
            excluded = dlg->Explicitas;
            ClickPaintedButton(dlg, QStringLiteral("BtnOK"));
        });
        page->ZoneClick(1001 + 2); // the allergens' "Añadir"
        EXPECT_EQ(page->ListaDeExclusionesDieta, excluded);
        SaveScreenshot(editor, QStringLiteral("DlgEditComun-CondicionesDieta-allergen"));
        ClickPaintedButton(editor, QStringLiteral("BtnOK"));
    });
    context->moduleHooks().recordEditorWindow->openPatientSection(QStringLiteral("CondicionesDieta"), kAdult.toLongLong());
    // If the steps never ran, excluded would be empty and could match an equally empty stored
    // field. This check therefore comes before the comparison.
    ASSERT_TRUE(excluded.startsWith(QStringLiteral(".A")) || excluded.contains(QStringLiteral(".A"))) << excluded.toStdString();
    // The exclusions belong to the patient's own record, so they are read under the patient's
    // number.
    EXPECT_EQ(GetRegStr(context->facade().GetReg(kAdult), QStringLiteral("Exclusiones")), excluded);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
}

TEST_F(RecordEditorEntry, ASurveyAnswerTypedBeforeAQuestionIsAddedIsStoredOnClose)
{
    // A group and a question under it, tied by Padre, which holds the group's id. Both have to be
    // stored before the survey opens, and they become its rows 1 and 2.
    ASSERT_TRUE(context->facade().PostReg(QStringLiteral("21000001"), QStringLiteral("|Nombre:TABACO|Orden:0001|")));
    ASSERT_TRUE(context->facade().PostReg(QStringLiteral("21000002"),
                                          QStringLiteral("|Nombre:Fuma|Valores:Sí,No|Orden:0002|Padre:21000001|")));
    // Set from inside the steps once the survey is at hand, so a survey that never opened is told
    // apart from one that stored nothing.
    bool shown = false;
    WhenShown([&] {
        auto* editor = qobject_cast<TDlgEditComun*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor && editor->ActivePanel);
        auto* survey = static_cast<TPnlEncuesta*>(editor->ActivePanel);
        shown = true;
        // The answers menu of "Fuma": "Sí" (after the entry that empties it).
        survey->ChooseAnswer = [](const QStringList& items) { return int(items.indexOf(QStringLiteral("Sí"))) + 1; };
        // The 2 is the row of "Fuma", as the next check on row(2) shows. The click asks
        // ChooseAnswer, set just above, for a choice counted from 1; it would get 0 if the answer
        // were not offered.
        survey->ZoneClick(3000 + 2);
        EXPECT_EQ(survey->Model().row(2).Texto2, QStringLiteral("Sí"));
        // A new question under the group, written at once.
        ClickPaintedButton(editor, QStringLiteral("BtnCAR"));
        EXPECT_TRUE(survey->EditMode());
        // Both hooks answer for the user and have to be set before the click on row 2 that uses
        // them. EditElement fills in the name and returns true to accept it.
        survey->ChooseMenu = [](const QString&, const QStringList&, const QString&) { return int(MenuAddQuestion); };
        survey->EditElement = [](const QString&, bool, QString& nombre, QString&) {
            nombre = QStringLiteral("Cigarrillos al día");
            return true;
        };
        survey->ZoneClick(4000 + 2);
        // The group, "Fuma" and the new question. The answer given to "Fuma" is not yet confirmed
        // with BtnOK here and has to survive the addition.
        EXPECT_EQ(survey->Model().count(), 3);
        ClickPaintedButton(editor, QStringLiteral("BtnOK")); // "Cerrar"
    });
    context->moduleHooks().recordEditorWindow->openPatientSection(QStringLiteral("Encuesta"), kAdult.toLongLong());
    ASSERT_TRUE(shown);
    // Each answer is a record of its own that names its question in IdCar. The list comes back as
    // ids separated by bars, and empty parts are dropped.
    const QStringList answers = context->facade()
                                    .GetList(22000001, 22999999, QStringLiteral("<124>IdCar:21000002<124>"), QString(), QString())
                                    .split(u'|', Qt::SkipEmptyParts);
    // Exactly one: the added question must neither lose the answer nor have it stored twice. The
    // check also makes first() valid.
    ASSERT_EQ(answers.size(), 1);
    const QString answer = context->facade().GetReg(answers.first());
    EXPECT_EQ(GetRegStr(answer, QStringLiteral("Valor")), QStringLiteral("Sí"));
    // Ref ties the answer to the patient, as IdCar ties it to the question.
    EXPECT_EQ(GetRegStr(answer, QStringLiteral("Ref")), kAdult);
}

} // namespace
