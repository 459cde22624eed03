// The record editor's survey sections, objectives plan clicks and exercise
// dialogs on a real data file with a loaded patient; the dialogs behind the
// clicks are replaced by scripted answers.
#include "diet/ui/UnitDlgExclusiones3ABS.h"
#include "patients/ui/PnlCondicionesDieta.h"
#include "patients/ui/PnlEncuesta.h"
#include "patients/ui/PnlListasPaciente.h"
#include "patients/ui/PnlPlanDeObjetivos.h"
#include "patients/ui/PnlValoresdeControl.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "patients/ui/UnitDlgEditEjercicio.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "platform/ini/IniFile.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// Runs the editor's list sections and the exercise dialogs against a real data file, from the
// user's click to the stored record. Each test swaps a section's questions, menus or child dialogs
// for lambdas with fixed answers, prepares the section for the patient, sends clicks or keys, and
// compares the working copy, the screen and the database. Much of the checking concerns when data
// is written: some changes wait for OK, others are stored at once. Messages and beeps are
// collected by process hooks. The editor is released before the fixture that owns its context.
class RecordListsSectionsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Answer 1 also means "Sí" where a section asks through this hook, so a deletion without
        // its own scripted question goes ahead.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u':' + text;
            return 1;
        };
        Hooks().beep = [this] { ++beeps; };
        editor = NewRecordEditor(*context);
        editor->Now = [] { return EncodeDateTime(2026, 3, 4, 10, 0, 0, 0); };
        // Height, sex and birth date, with the weighing below, give the objectives plan the data
        // it works from.
        post(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Luis|Sexo:1|FechaNacimiento:")
                                             + FloatToGeneralText(EncodeDate(1980, 1, 1)) + QStringLiteral("|Altura:170|"));
        post(QStringLiteral("13000001"), QStringLiteral("|Ref:12000001|Tabla:PesoIdeal|Fecha:")
                                             + FloatToGeneralText(EncodeDate(2026, 3, 1))
                                             + QStringLiteral("|Peso:120|Altura:170|"));
        // Loaded only after the card and the weighing are stored. Tests that prepare with id 0
        // rely on this loaded patient.
        ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
    }
    void TearDown() override
    {
        editor.reset();
        ProgramFixture::TearDown();
    }
    void post(const QString& id, const QString& reg) { ASSERT_TRUE(context->facade().PostReg(id, reg, false)); }
    int count(const QString& where)
    {
        return context->data().Db().scalar(QStringLiteral("SELECT COUNT(*) FROM Main WHERE ") + where).toInt();
    }

    std::unique_ptr<TDlgEditComun> editor;
    QStringList messages;
    // Counts refusals that only beep and show no message.
    int beeps = 0;
};

TEST_F(RecordListsSectionsTest, HabitsSurveyAnswersAreWrittenOnCloseAndEditModeShowsMarkers)
{
    // The catalogue is a tree: the group TABACO has no parent, and both questions name it in
    // Padre. Following Orden, the rows are 1 the group, 2 "Fuma" and 3 the breakfast question.
    post(QStringLiteral("21000001"), QStringLiteral("|Nombre:TABACO|Orden:0001|"));
    post(QStringLiteral("21000002"), QStringLiteral("|Nombre:Fuma|Valores:Sí,No|Orden:0002|Padre:21000001|"));
    post(QStringLiteral("21000003"), QStringLiteral("|Nombre:Qué suele desayunar entre semana y los fines de semana|Orden:0003|Padre:21000001|"));
    auto* survey = static_cast<TPnlEncuesta*>(editor->Section(QStringLiteral("PnlEncuesta")));
    ASSERT_TRUE(survey);
    QStringList offered;
    // Choices count from 1 and "<Vaciar>" comes first, so 3 is the second of the question's own
    // values.
    survey->ChooseAnswer = [&offered](const QStringList& items) {
        offered = items;
        return 3; // "No"
    };
    // Used for a question without Valores: the answer is free text, handed back through the
    // reference.
    survey->AskAnswer = [](const QString&, const QString& prompt, QString& text) {
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("Qué suele")));
        text = QStringLiteral("Tostadas con aceite de oliva, café con leche y un zumo de naranja natural");
        return true;
    };
    ASSERT_EQ(editor->Prepare(QStringLiteral("Encuesta"), 12000001), -1);
    EXPECT_EQ(editor->BtnOK->Hint(), QStringLiteral("Cerrar"));
    EXPECT_TRUE(editor->BtnCAR->isVisibleTo(editor.get()));
    editor->resize(640, 480);
    editor->show();
    QApplication::processEvents();

    // Answer zones are 3000 plus the row, so 3002 is "Fuma", which has a list of values, and 3003
    // the free text question.
    survey->ZoneClick(3002);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("<Vaciar>"), QStringLiteral("Sí"), QStringLiteral("No")}));
    survey->ZoneClick(3003);
    EXPECT_EQ(survey->Model().row(3).Texto2.left(8), QStringLiteral("Tostadas"));
    EXPECT_EQ(count(QStringLiteral("Id BETWEEN 22000001 AND 22999999")), 0); // not before "Cerrar"

    editor->BtnCAR->Click();
    EXPECT_TRUE(survey->EditMode());
    QApplication::processEvents();
    // Edit mode adds zones numbered 4000 plus the row. BuscarPorId gives a negative number when a
    // zone is absent.
    const tFocos& zones = survey->Fpt->Focos;
    EXPECT_GE(zones.BuscarPorId(4001), 0);
    EXPECT_GE(zones.BuscarPorId(4003), 0);
    EXPECT_GE(zones.BuscarPorId(4000), 0); // the marker after the last row
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-Encuesta-edit"));
    // Checked in edit mode at 640 by 480 with a long question and a long answer, where text is
    // most likely to be cut.
    EXPECT_TRUE(textfit::CutControls(editor.get()).isEmpty()) << textfit::CutControls(editor.get()).join(u'\n').toStdString();

    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1);
    // Two questions were answered, so two records appear; the group row itself yields none.
    EXPECT_EQ(count(QStringLiteral("Id BETWEEN 22000001 AND 22999999")), 2);
    // The row's IdValor leads to the stored answer, so it is read after OK has written it.
    const QString reg = context->facade().GetReg(survey->Model().row(2).IdValor);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Valor")), QStringLiteral("No"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Ref")), QStringLiteral("12000001"));
    editor->BtnCAR->Click(); // edit mode stays with the button; leave it off
}

TEST_F(RecordListsSectionsTest, EmptyCatalogueOffersOnlyANewGroupWhichIsWrittenAtOnce)
{
    auto* survey = static_cast<TPnlEncuesta*>(editor->Section(QStringLiteral("PnlEncuesta")));
    QString enables;
    // Chooses the first entry and keeps the enable flags, one T or F for each menu entry in the
    // same order.
    survey->ChooseMenu = [&enables](const QString&, const QStringList& items, const QString& e) {
        enables = e;
        EXPECT_EQ(items.first(), QStringLiteral("Añadir nuevo Grupo..."));
        return 1;
    };
    bool asGroup = false;
    // The section decides whether a group or a question is being made and passes it in; the name
    // goes back through the reference.
    survey->EditElement = [&asGroup](const QString&, bool group, QString& nombre, QString&) {
        asGroup = group;
        nombre = QStringLiteral("SUEÑO");
        return true;
    };
    ASSERT_EQ(editor->Prepare(QStringLiteral("Encuesta"), 12000001), -1);
    survey->CatalogueMenu(0);
    EXPECT_EQ(enables, QStringLiteral("T|F|F|F|F|F|F|F|F|F|F|F|F|F|F|F"));
    EXPECT_TRUE(asGroup);
    ASSERT_EQ(survey->Model().count(), 1);
    // Read before OK is pressed, which shows that catalogue changes do not wait for it. The first
    // group gets position 0001.
    EXPECT_EQ(GetRegStr(context->facade().GetReg(survey->Model().row(1).id), QStringLiteral("Orden")),
              QStringLiteral("0001"));
    editor->BtnOKClick();
}

TEST_F(RecordListsSectionsTest, PlanClicksPostTheRowAndTellHowValuesWereObtained)
{
    auto* plan = static_cast<TPnlPlanDeObjetivos*>(editor->Section(QStringLiteral("PnlPlanDeObjetivos")));
    ASSERT_EQ(editor->Prepare(QStringLiteral("Plan de Objetivos"), 0), -1);
    // Replies 30 to the number question; returning true accepts it.
    plan->Dialogs.askNumber = [](const QString&, double, double, double& v) {
        v = 30;
        return true;
    };
    // The frames talk to the section through texts of the form "Click:n" and "Hint:n", with the
    // frame given apart.
    plan->FrameMessage(PlanFrame::Actual, QStringLiteral("Click:4"));
    EXPECT_DOUBLE_EQ(plan->Row().PorFat, 30);
    // The typed 30 also changed a derived percentage, and both the row and the editor's working
    // record have it. The tolerance is there because the value is read back from text.
    EXPECT_NEAR(GetRegFloat(editor->sReg, QStringLiteral("PorACT")), 51.702, 1e-6);
    EXPECT_EQ(GetRegStr(editor->sReg, QStringLiteral("Ref")), QStringLiteral("12000001"));
    EXPECT_EQ(plan->FrameMessage(PlanFrame::Actual, QStringLiteral("Hint:5")), QStringLiteral("Entrada del Usuario"));
    // The row was posted only to the working record, so the test leaves by cancelling.
    editor->BtnCancelarClick();
}

TEST_F(RecordListsSectionsTest, ExercisePlanLineDialogChoosesDaysMinutesAndExercise)
{
    // Declared before the dialog that refers to it, so it is also destroyed after it.
    ExerciseCatalogue catalogue(context->facade());
    TDlgEditEjercicio dlg(context->facade(), catalogue);
    QStringList menus;
    // One lambda serves three menus and tells them apart by title. Results count from 1, hence the
    // + 1; a name missing from the list would give 0.
    dlg.ChooseFromMenu = [&menus](const QString& title, const QStringList& items, QWidget*) {
        menus << title;
        if (title == QStringLiteral("Grupos de Ejercicios"))
            return int(items.indexOf(QStringLiteral("Caminar y Correr"))) + 1;
        if (title == QStringLiteral("Minutos"))
            return 1; // "Otro..."
        return int(items.indexOf(QStringLiteral("Jogging"))) + 1;
    };
    dlg.AskText = [](const QString&, const QString&, QString& text) {
        text = QStringLiteral("mucho");
        return true;
    };
    QStringList refusals;
    dlg.ShowRefusal = [&refusals](const QString& text) { refusals << text; };
    dlg.show();
    // OK checks exercise, then minutes, then days, and stops at the first that fails. The steps
    // below put one right at a time, so each refusal shows the next check.
    dlg.BtnOKClick();
    EXPECT_EQ(refusals.value(0), QStringLiteral("No parece que el \"EJERCICIO\" sea correcto."));
    // Opens two menus in turn, first the group and then the exercise within it.
    dlg.BtnEjercicioClick();
    EXPECT_EQ(dlg.Row.IdEje, 27002130);
    EXPECT_EQ(dlg.Row.EjercicioTraslate, QStringLiteral("Jogging"));
    dlg.BtnMinutosClick(); // "Otro..." with a non-number: 0, refused by OK
    EXPECT_EQ(dlg.Row.Minutos, 0);
    dlg.BtnOKClick();
    EXPECT_EQ(refusals.value(1), QStringLiteral("No parece que los \"MINUTOS\" sean correctos."));
    // Set directly in the row, without the menu, so the count of menus at the end is not affected.
    dlg.Row.Minutos = 45;
    dlg.BtnOKClick();
    EXPECT_EQ(refusals.value(2), QStringLiteral("No parece que los días de la semana sean correctos."));
    dlg.BtnDiaClick(0);
    dlg.BtnDiaClick(3);
    // One position per weekday: a chosen day shows its letter and the others a dash. Days 0 and 3
    // give L and J.
    EXPECT_EQ(dlg.Row.Dias, QStringLiteral("L--J---"));
    dlg.MostrarFila();
    QApplication::processEvents();
    SaveScreenshot(&dlg, QStringLiteral("DlgEditEjercicio"));
    dlg.BtnOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Group, exercise and minutes; neither OK nor the day buttons open a menu.
    EXPECT_EQ(menus.size(), 3);
}

TEST_F(RecordListsSectionsTest, OwnExercisesDialogSavesDeletesAndRefreshesTheCatalogue)
{
    // The patient data file holds this exercise as one of the user's own, with an id above
    // 27009999. The decimal comma makes the consumption 4.5.
    post(QStringLiteral("27010001"), QStringLiteral("|Nombre:Aquagym|Consumo:4,5|"));
    ExerciseCatalogue catalogue(context->facade());
    // Filled before the dialog runs, so a new exercise can be found at the end only if the
    // catalogue was filled again.
    catalogue.LlenarEjerciciosABS_TRV(false);
    TDlgEditEjercicio line(context->facade(), catalogue);
    TDlgEditEjercicios& dlg = line.Catalogo();
    int asked = 0;
    dlg.AskDelete = [&asked](const QString&, const QString& text, const QString&) {
        ++asked;
        EXPECT_TRUE(text.startsWith(QStringLiteral("El borrado de un ejercicio")));
        return 1;
    };
    // Takes the place of running the dialog modally: it does the user's work on the open dialog
    // and returns its result.
    line.ShowCatalogue = [this](TDlgEditEjercicios& d) {
        d.show();
        QApplication::processEvents();
        // Only the user's own exercises are listed, not the built-in ones such as Jogging.
        EXPECT_EQ(d.Grd->rowCount(), 1);
        d.AddRow();
        d.Grd->item(1, 0)->setText(QStringLiteral("Zumba"));
        d.Grd->item(1, 1)->setText(QStringLiteral("7,5"));
        d.AddRow(); // left empty: ignored
        QApplication::processEvents();
        SaveScreenshot(&d, QStringLiteral("DlgEditEjercicios"));
        d.Grd->setCurrentCell(0, 0);
        d.DeleteCurrentRow(); // Aquagym: asked, deleted at once
        // The record is gone before OK is pressed, so cancelling would not bring it back.
        EXPECT_EQ(count(QStringLiteral("Id = 27010001")), 0);
        d.BtnOKClick();
        return d.result();
    };
    line.BtnVrEditarEjerciciosClick();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    bool found = false;
    // The new exercise must have an id in the own range and its "7,5" read as 7.5. That value is
    // exact in binary, so == can be used.
    for (const Exercise& e : catalogue.rows())
        found = found || (e.Nombre == QStringLiteral("Zumba") && e.Id > 27009999 && e.Consumo == 7.5);
    EXPECT_TRUE(found); // the catalogue was refreshed at once
}

TEST_F(RecordListsSectionsTest, DietConditionsPageEditsRangesAndClearsEverything)
{
    QString card = context->facade().GetReg(QStringLiteral("12000001"));
    // Stored without a leading dot; the page adds one, so that each token stands between dots.
    SetRegStr(card, QStringLiteral("Condiciones"), QStringLiteral("J~208~Desayuno~20."));
    post(QStringLiteral("12000001"), card);
    auto* page = static_cast<TPnlCondicionesDieta*>(editor->Section(QStringLiteral("PnlCondicionesDieta")));
    ASSERT_TRUE(page);
    ASSERT_EQ(editor->Prepare(QStringLiteral("CondicionesDieta"), 12000001), -1);
    EXPECT_EQ(page->ListaDeCondicionesDieta, QStringLiteral(".J~208~Desayuno~20."));
    editor->resize(560, 520);
    editor->show();
    QApplication::processEvents();
    const tFocos& zones = page->FptCondicionesDieta->Focos;
    EXPECT_GE(zones.BuscarPorId(1008), 0); // the nutrients' "Añadir"
    EXPECT_GE(zones.BuscarPorId(9999), 0); // "Borrar todo" for the hidden J token
    EXPECT_LT(zones.BuscarPorId(1), 0);    // J is not listed

    int answer = 1;
    // A new condition arrives with 999999 as its maximum, which means no upper limit. The values
    // set here become the token N~208~1200~1800.
    page->EditCondition = [&answer](TPnlCondicionesDieta::Condicion& c) {
        EXPECT_EQ(c.maximo, 999999);
        c.id = 208;
        c.minimo = 1200;
        c.maximo = 1800;
        return answer;
    };
    page->ZoneClick(1008);
    // The new token follows the J token, which the page does not list but must keep unchanged.
    EXPECT_EQ(page->ListaDeCondicionesDieta, QStringLiteral(".J~208~Desayuno~20.N~208~1200~1800."));
    page->EditCondition = [](TPnlCondicionesDieta::Condicion& c) {
        c.minimo = 0;
        c.maximo = 999999;
        return 1;
    };
    page->ZoneClick(1008); // a range without limits: a beep and no token
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(page->ListaDeCondicionesDieta, QStringLiteral(".J~208~Desayuno~20.N~208~1200~1800."));
    // The list is set from outside, so the page is told to lay itself out again before the
    // exclusion is clicked.
    page->ListaDeExclusionesDieta = QStringLiteral(".F12.A3.");
    page->FptCondicionesDieta->ImaBitmapResize();
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-CondicionesDieta"));
    // An exclusion opens the exclusions editor at its kind with the
    // patient's list; a cancel leaves the list as it was.
    QString shownExplicit;
    QString shownKind;
    // Arranged before the click because the dialog holds up ZoneClick until it closes. The
    // callback notes what the dialog was given and then rejects it.
    WhenShown([&] {
        TDlgExclusiones3ABS* dlg = DlgExclusiones3ABS();
        shownExplicit = dlg->Explicitas;
        shownKind = dlg->Prefijo;
        dlg->reject();
    });
    // Zone 1 was absent while the list was empty. Now it opens the editor at FAM, the kind of F12.
    page->ZoneClick(1);
    EXPECT_EQ(shownExplicit, QStringLiteral(".F12.A3."));
    EXPECT_EQ(shownKind, QStringLiteral("FAM"));
    EXPECT_EQ(page->ListaDeExclusionesDieta, QStringLiteral(".F12.A3."));
    EXPECT_TRUE(messages.isEmpty());

    // Clears both lists together, including the hidden J token.
    page->ZoneClick(9999);
    EXPECT_TRUE(page->ListaDeExclusionesDieta.isEmpty());
    EXPECT_TRUE(page->ListaDeCondicionesDieta.isEmpty());
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1);
    // Read again, since the earlier copy dates from before the save.
    card = context->facade().GetReg(QStringLiteral("12000001"));
    EXPECT_TRUE(GetRegStr(card, QStringLiteral("Condiciones")).isEmpty());
    EXPECT_TRUE(GetRegStr(card, QStringLiteral("Exclusiones")).isEmpty());
    EXPECT_EQ(GetRegStr(card, QStringLiteral("Nombre")), QStringLiteral("Luis"));
}

TEST_F(RecordListsSectionsTest, DietConditionsInOrderAndUnchangedAreNotWritten)
{
    QString card = context->facade().GetReg(QStringLiteral("12000001"));
    // This is already the page's own order, in which S comes before F; it is not alphabetical.
    SetRegStr(card, QStringLiteral("Exclusiones"), QStringLiteral(".S1.F12."));
    post(QStringLiteral("12000001"), card);
    // The whole stored text is compared, so a change in any field of the card would show, not only
    // one in the exclusions.
    const QString before = context->data().Db().scalar(QStringLiteral("SELECT Campos FROM Main WHERE Id = 12000001")).toString();
    ASSERT_EQ(editor->Prepare(QStringLiteral("CondicionesDieta"), 12000001), -1);
    editor->BtnOKClick();
    EXPECT_EQ(context->data().Db().scalar(QStringLiteral("SELECT Campos FROM Main WHERE Id = 12000001")).toString(), before);
    // Stored out of order, the list is written back in order.
    SetRegStr(card, QStringLiteral("Exclusiones"), QStringLiteral("F12.S1."));
    post(QStringLiteral("12000001"), card);
    // A second Prepare is needed to load the list just posted; the editor keeps its own working
    // copy.
    ASSERT_EQ(editor->Prepare(QStringLiteral("CondicionesDieta"), 12000001), -1);
    editor->BtnOKClick();
    // Tokens reordered and the leading dot added, from "F12.S1." to ".S1.F12.".
    EXPECT_EQ(GetRegStr(context->facade().GetReg(QStringLiteral("12000001")), QStringLiteral("Exclusiones")),
              QStringLiteral(".S1.F12."));
}

TEST_F(RecordListsSectionsTest, ControlValuesAreTypedInPlaceAndOnlyTheEditedOneIsWritten)
{
    // These records define the values; Orden fixes their place in the grid.
    post(QStringLiteral("17000001"), QStringLiteral("|Nombre:Glucosa|Formato:#,##0.##|Unidad:mg/dl|Orden:0001|"));
    post(QStringLiteral("17000002"), QStringLiteral("|Nombre:Ferritina|Unidad:ng/ml|Orden:0002|"));
    post(QStringLiteral("17000003"), QStringLiteral("|Nombre:Leucocitos|Unidad:/mm3|Orden:0003|"));
    // A reading stores each value under the id of its definition. Ferritina has none, so its cell
    // starts empty.
    post(QStringLiteral("13000009"), QStringLiteral("|Ref:12000001|Tabla:Valores|Fecha:46000|17000001:95|17000003:6.800|"));
    auto* vda = static_cast<TPnlValoresdeControl*>(editor->Section(QStringLiteral("PnlValoresdeControl")));
    ASSERT_TRUE(vda);
    ASSERT_EQ(editor->Prepare(QString(), 13000009), -1);
    EXPECT_TRUE(editor->BtnCampos->isVisibleTo(editor.get()));
    editor->show();
    QApplication::processEvents();
    // The date takes the first row and the three definitions follow.
    ASSERT_EQ(vda->GrdVDA->rowCount(), 4);
    // item() counts rows from 0, whereas SelectGridRow and CurrentGridRow count from 1: grid row 3
    // is item row 2, Ferritina.
    EXPECT_EQ(vda->GrdVDA->item(1, 1)->text(), QStringLiteral("95"));
    EXPECT_TRUE(vda->GrdVDA->item(2, 1)->text().isEmpty());

    // A digit opens the editor on the row; "." types the decimal comma.
    vda->SelectGridRow(3);
    vda->GrdVDA->setFocus();
    // The key that opens the editor is also its first character, so typing "2.5" afterwards makes
    // "12,5".
    PressKey(vda->GrdVDA, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    ASSERT_TRUE(vda->EditorAbierto());
    TypeText(vda->TxtVDA, QStringLiteral("2.5"));
    EXPECT_EQ(vda->TxtVDA->text(), QStringLiteral("12,5"));
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-ValoresdeControl-editor"));
    PressKey(vda->TxtVDA, Qt::Key_Return);
    EXPECT_FALSE(vda->EditorAbierto());
    // Return accepts the value and moves on to the next row, here the last one.
    EXPECT_EQ(vda->CurrentGridRow(), 4);
    EXPECT_EQ(GetRegStr(editor->sReg, QStringLiteral("17000002")), QStringLiteral("12,5"));
    EXPECT_EQ(GetRegStr(editor->sReg, QStringLiteral("17000003")), QStringLiteral("6.800")); // untouched text

    // A refused text stays in the editor.
    PressKey(vda->GrdVDA, Qt::Key_Backspace);
    // The refused text is tried on Leucocitos, whose stored "6.800" must come through unharmed.
    vda->TxtVDA->setText(QStringLiteral("abc"));
    PressKey(vda->TxtVDA, Qt::Key_Return);
    EXPECT_TRUE(vda->EditorAbierto());
    EXPECT_EQ(messages.value(0), QStringLiteral("Error:No parece ser un \"NUMERO CON DECIMALES\" valido"));
    // Escape drops the refused text, closes the editor and leaves the value as it was.
    PressKey(vda->TxtVDA, Qt::Key_Escape);
    EXPECT_FALSE(vda->EditorAbierto());

    // Enter on the last row saves and closes.
    PressKey(vda->GrdVDA, Qt::Key_Return);
    EXPECT_EQ(editor->result(), 1);
    const QString reg = context->facade().GetReg(QStringLiteral("13000009"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("17000002")), QStringLiteral("12,5"));
    // The value that was not edited is still the same text and not a number formatted anew.
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("17000003")), QStringLiteral("6.800"));
}

TEST_F(RecordListsSectionsTest, FieldsMenuAddsAFieldLastAndMovesRenumber)
{
    post(QStringLiteral("17000001"), QStringLiteral("|Nombre:Glucosa|Orden:0001|"));
    post(QStringLiteral("17000002"), QStringLiteral("|Nombre:Urea|Orden:0002|"));
    auto* vda = static_cast<TPnlValoresdeControl*>(editor->Section(QStringLiteral("PnlValoresdeControl")));
    QStringList enables;
    int choice = 1;
    // Captures choice by reference, so giving it a new number later makes the next call pick
    // another entry.
    vda->ChooseMenu = [&](const QString&, const QStringList&, const QString& e) {
        enables << e;
        return choice;
    };
    // Fills in name, format and unit, in that order.
    vda->EditDefinition = [](bool nueva, QStringList& items) {
        EXPECT_TRUE(nueva);
        items = QStringList{QStringLiteral("Colesterol"), QStringLiteral("#,##0"), QStringLiteral("mg/dl")};
        return true;
    };
    ASSERT_EQ(editor->Prepare(QStringLiteral("Valores de Control"), 0), -1);
    vda->SelectGridRow(1);
    vda->BtnCamposClick(); // add from the date row: edit and delete disabled
    // Flags follow the order of the menu. The date row is no definition, so entries that act on a
    // definition are off.
    EXPECT_EQ(enables.value(0), QStringLiteral("T|T|F|F|T|F|F"));
    // The date, the two existing definitions and the new one.
    ASSERT_EQ(vda->GrdVDA->rowCount(), 4);
    EXPECT_EQ(vda->GrdVDA->item(3, 0)->text(), QStringLiteral("Colesterol")); // listed last
    EXPECT_EQ(vda->CurrentGridRow(), 4);
    choice = 6; // up
    vda->BtnCamposClick();
    // Moving up one place swaps it with Urea, from item row 3 to 2.
    EXPECT_EQ(vda->GrdVDA->item(2, 0)->text(), QStringLiteral("Colesterol"));
    const auto orden = [this](const char* id) {
        return GetRegStr(context->facade().GetReg(QString::fromLatin1(id)), QStringLiteral("Orden"));
    };
    // Glucosa stays at 0001 and Urea drops to 0003, which leaves 0002 for the moved field. The
    // numbers are stored at once, without OK.
    EXPECT_EQ(orden("17000001"), QStringLiteral("0001"));
    EXPECT_EQ(orden("17000002"), QStringLiteral("0003"));
    // A set without any value is refused.
    editor->BtnOKClick();
    EXPECT_TRUE(messages.value(0).contains(QStringLiteral("E5313UDEC")));
    editor->BtnCancelarClick();
}

// The practice module's editors, standing in: they record their calls.
struct FakeCash : CashEntryEditorHook
{
    // One line per call, in order, so a test can compare both the calls and their ids.
    QStringList calls;
    bool addEntry(const QString& patientId, QWidget*) override
    {
        calls << QStringLiteral("add ") + patientId;
        return false;
    }
    bool editEntry(const QString& entryId, QWidget*) override
    {
        calls << QStringLiteral("edit ") + entryId;
        return false;
    }
};
// One method serves for adding and editing. An empty appointment id means a new one, so its
// recorded line ends in a blank after the patient's id.
struct FakeAgenda : AppointmentEditorHook
{
    QStringList calls;
    bool edit(QWidget*, qint64 patientId, const QString& citaId) override
    {
        calls << QString::number(patientId) + u' ' + citaId;
        return false;
    }
};

TEST_F(RecordListsSectionsTest, AttachmentsOpenOnlyOwnFilesStampOnceAndFilterPlainly)
{
    const QString datos = QDir(context->dataRoot()).filePath(QStringLiteral("Datos"));
    QDir().mkpath(datos);
    // A patient's attachments carry the patient's id and "_" at the start of the file name.
    QFile f(datos + QStringLiteral("/12000001_Analítica.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 analítica");
    f.close();
    post(QStringLiteral("13000020"), QStringLiteral("|Ref:12000001|Tabla:Fichero|Fecha:46000|File:12000001_Analítica.pdf|Texto:Analítica 10% marzo|"));
    // This name has no such prefix and leads out of the data folder. The record is listed like the
    // others, but its file must not be opened.
    post(QStringLiteral("13000021"), QStringLiteral("|Ref:12000001|Tabla:Fichero|Fecha:46001|File:../../etc/passwd|Texto:Intruso|"));
    ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
    auto* adj = static_cast<TPnlFicherosAdjuntos*>(editor->Section(QStringLiteral("PnlFicherosAdjuntos")));
    ASSERT_TRUE(adj);
    QStringList opened;
    // Notes the path instead of starting a program; an empty list shows that the section refused
    // before getting this far.
    adj->OpenWithSystem = [&opened](const QString& path) {
        opened << path;
        return true;
    };
    ASSERT_EQ(editor->Prepare(QStringLiteral("Ficheros Adjuntos"), 12000001), -1);
    EXPECT_EQ(editor->BtnOK->Hint(), QStringLiteral("Cerrar"));
    ASSERT_EQ(adj->Rows().size(), 2);
    EXPECT_EQ(adj->Rows()[0].texto, QStringLiteral("Intruso")); // newest first

    adj->Grd->setCurrentCell(0, 0);
    adj->Abrir(); // a name outside the patient's own attachments
    EXPECT_TRUE(opened.isEmpty());
    // The refusal uses the same general text as a file that cannot be opened.
    EXPECT_EQ(messages.value(0), QStringLiteral("El Fichero no se pudo abrir:Posiblemente el fichero está en uso o ya no existe."));

    adj->Grd->setCurrentCell(1, 0);
    adj->Abrir();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("Datos/12000001_Analítica.pdf")));
    // Opening a file leaves a time stamp kept by record id.
    const TDateTime first = adj->SelloDeApertura(QStringLiteral("13000020"));
    EXPECT_GT(first, 0);
    f.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
    adj->Abrir();
    EXPECT_EQ(adj->SelloDeApertura(QStringLiteral("13000020")), first); // kept from the first opening

    // As wildcards or SQL the first two and the last could widen the search; taken literally they
    // match neither text. "_" does occur in a file name, so the filter does not look there.
    for (const char* filter : {"%a", "_", "' OR 1=1 --"}) {
        adj->TxtFiltroAdjuntos->setText(QString::fromUtf8(filter));
        EXPECT_TRUE(adj->Rows().isEmpty()) << filter;
    }
    // The percent sign is matched as an ordinary character, so only "Analítica 10% marzo" remains.
    adj->TxtFiltroAdjuntos->setText(QStringLiteral("10%"));
    EXPECT_EQ(adj->Rows().size(), 1);
    // A filter of blanks counts as no filter.
    adj->TxtFiltroAdjuntos->setText(QStringLiteral("   "));
    EXPECT_EQ(adj->Rows().size(), 2);
    editor->resize(620, 420);
    editor->show();
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-FicherosAdjuntos"));

    // Deleting asks first; the answer "No" keeps it.
    QString asked;
    // Answer 2 is "No", so both rows must still be listed after Borrar.
    adj->ConfirmDelete = [&asked](const QString& title, const QString& text, const QString&) {
        asked = title + u'|' + text;
        return 2;
    };
    adj->Grd->setCurrentCell(0, 0);
    adj->Borrar();
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Borrar Fichero Adjunto|Esta seguro que desea borrar el Fichero Adjunto siguiente:\n")));
    EXPECT_EQ(adj->Rows().size(), 2);
    editor->BtnOKClick(); // the changed file is written again for synchronisation
    ASSERT_EQ(editor->result(), 1);
}

TEST_F(RecordListsSectionsTest, AcquiredFileIsStoredUnderThePatientsPrefixAndListed)
{
    // A folder apart from the data folder, so the file has to be copied in to be found there.
    QTemporaryDir outside;
    const QString source = outside.filePath(QStringLiteral("informe.pdf"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 informe");
    f.close();
    auto* adj = static_cast<TPnlFicherosAdjuntos*>(editor->Section(QStringLiteral("PnlFicherosAdjuntos")));
    QString proposed;
    // Entries count from 1 in the answer but from 0 in the lists: 4 selects the entry at index 3,
    // which must also be enabled.
    adj->ChooseAddEntry = [](const QStringList& items, const QString& enables) {
        EXPECT_EQ(items.value(3), QStringLiteral("Adquirir Fichero..."));
        EXPECT_EQ(enables.split(u'|').value(3), QStringLiteral("T"));
        return 4;
    };
    adj->ChooseFile = [&source](bool images, const QString&) {
        EXPECT_FALSE(images);
        return source;
    };
    // The name arrives already filled in; leaving it unchanged and returning true accepts the
    // proposal.
    adj->AskName = [&proposed](QString& name) {
        proposed = name;
        return true;
    };
    ASSERT_EQ(editor->Prepare(QStringLiteral("Ficheros Adjuntos"), 12000001), -1);
    adj->Anadir();
    EXPECT_EQ(proposed, QStringLiteral("informe"));
    ASSERT_EQ(adj->Rows().size(), 1);
    // The stored name is the patient's id, "_", the accepted name and the extension of the source,
    // which the proposal leaves out.
    EXPECT_EQ(adj->Rows()[0].file, QStringLiteral("12000001_informe.pdf"));
    QFile stored(QDir(context->dataRoot()).filePath(QStringLiteral("Datos/12000001_informe.pdf")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("%PDF-1.4 informe"));
    // The folder of the chosen file is remembered in the settings.
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("Last"), QStringLiteral("DirAdquirirAdjunto"), QString()),
              outside.path());
    // A second one of the same name is proposed with a number.
    adj->Anadir();
    // "informe" is taken by the first copy, so the proposal must differ from it to keep that file.
    EXPECT_EQ(proposed, QStringLiteral("informe 2"));
    editor->BtnOKClick();
}

TEST_F(RecordListsSectionsTest, CashAndAppointmentListsCallThePracticeEditorsAndDelete)
{
    FakeCash cash;
    FakeAgenda agenda;
    CashEntryEditorHook* realCash = context->moduleHooks().cashEntryEditor;
    AppointmentEditorHook* realAgenda = context->moduleHooks().appointmentEditor;
    context->moduleHooks().cashEntryEditor = &cash;
    context->moduleHooks().appointmentEditor = &agenda;
    auto* caja = static_cast<TPnlApuntesDeCaja*>(editor->Section(QStringLiteral("PnlApuntesDeCaja")));
    auto* citas = static_cast<TPnlCitasEnLaAgenda*>(editor->Section(QStringLiteral("PnlCitasEnLaAgenda")));
    ASSERT_TRUE(caja && citas);

    ASSERT_EQ(editor->Prepare(QStringLiteral("Apuntes de Caja"), 12000001), -1);
    EXPECT_EQ(caja->BtnEdit->BtnState, -1); // nothing to edit in an empty list
    // With no row to edit, the call must end without reaching the cash editor.
    caja->Editar();
    EXPECT_TRUE(cash.calls.isEmpty());
    editor->BtnOKClick();

    post(QStringLiteral("15000001"), QStringLiteral("|Ref:12000001|Fecha:46000|Concepto:Consulta^40~|Debe:40|Paga:30|"));
    // Belongs to another patient and must not appear; only Ref decides which entries are listed.
    post(QStringLiteral("15000002"), QStringLiteral("|Ref:12000002|Fecha:46000|Concepto:Otro^10~|Debe:10|Paga:0|"));
    ASSERT_EQ(editor->Prepare(QStringLiteral("Apuntes de Caja"), 12000001), -1);
    ASSERT_EQ(caja->Rows().size(), 1);
    // The stored "Consulta^40~" is shown without the amount after "^" and the closing "~".
    EXPECT_EQ(caja->Rows()[0].concepto, QStringLiteral("Consulta"));
    EXPECT_TRUE(caja->LbSaldo->text().startsWith(QStringLiteral("Saldo ")));
    caja->Anadir();
    caja->Editar();
    EXPECT_EQ(cash.calls, (QStringList{QStringLiteral("add 12000001"), QStringLiteral("edit 15000001")}));
    editor->resize(620, 380);
    editor->show();
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-ApuntesDeCaja"));
    caja->Borrar(); // the scripted question answers "Sí"
    EXPECT_TRUE(caja->Rows().isEmpty());
    // Deleted from the data file at once, before OK.
    EXPECT_TRUE(context->facade().GetReg(QStringLiteral("15000001")).isEmpty());
    editor->BtnOKClick();

    // The time is a day number with a fraction: 46100,5 is noon of day 46100. The text has a line
    // break, which the list must cope with.
    post(QStringLiteral("19000001"), QStringLiteral("|Ref:12000001|Cita:46100,5|Texto:Revisión\nmensual|Minutos:30|"));
    ASSERT_EQ(editor->Prepare(QStringLiteral("Citas en la Agenda"), 12000001), -1);
    ASSERT_EQ(citas->Rows().size(), 1);
    citas->Anadir();
    citas->Editar();
    EXPECT_EQ(agenda.calls, (QStringList{QStringLiteral("12000001 "), QStringLiteral("12000001 19000001")}));
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-CitasEnLaAgenda"));
    citas->Borrar();
    EXPECT_TRUE(citas->Rows().isEmpty());
    editor->BtnOKClick();
    context->moduleHooks().cashEntryEditor = realCash;
    context->moduleHooks().appointmentEditor = realAgenda;
}

} // namespace
