// The record editor's survey sections, objectives plan clicks and exercise
// dialogs on a real data file with a loaded patient; the dialogs behind the
// clicks are replaced by scripted answers.
#include "patients/ui/PnlCondicionesDieta.h"
#include "patients/ui/PnlEncuesta.h"
#include "patients/ui/PnlPlanDeObjetivos.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "patients/ui/UnitDlgEditEjercicio.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QTableWidget>

namespace {

class RecordListsSectionsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u':' + text;
            return 1;
        };
        Hooks().beep = [this] { ++beeps; };
        editor = NewRecordEditor(*context);
        editor->Now = [] { return EncodeDateTime(2026, 3, 4, 10, 0, 0, 0); };
        post(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Luis|Sexo:1|FechaNacimiento:")
                                             + FloatToGeneralText(EncodeDate(1980, 1, 1)) + QStringLiteral("|Altura:170|"));
        post(QStringLiteral("13000001"), QStringLiteral("|Ref:12000001|Tabla:PesoIdeal|Fecha:")
                                             + FloatToGeneralText(EncodeDate(2026, 3, 1))
                                             + QStringLiteral("|Peso:120|Altura:170|"));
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
    int beeps = 0;
};

TEST_F(RecordListsSectionsTest, HabitsSurveyAnswersAreWrittenOnCloseAndEditModeShowsMarkers)
{
    post(QStringLiteral("21000001"), QStringLiteral("|Nombre:TABACO|Orden:0001|"));
    post(QStringLiteral("21000002"), QStringLiteral("|Nombre:Fuma|Valores:Sí,No|Orden:0002|Padre:21000001|"));
    post(QStringLiteral("21000003"), QStringLiteral("|Nombre:Qué suele desayunar entre semana y los fines de semana|Orden:0003|Padre:21000001|"));
    auto* survey = static_cast<TPnlEncuesta*>(editor->Section(QStringLiteral("PnlEncuesta")));
    ASSERT_TRUE(survey);
    QStringList offered;
    survey->ChooseAnswer = [&offered](const QStringList& items) {
        offered = items;
        return 3; // "No"
    };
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

    survey->ZoneClick(3002);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("<Vaciar>"), QStringLiteral("Sí"), QStringLiteral("No")}));
    survey->ZoneClick(3003);
    EXPECT_EQ(survey->Model().row(3).Texto2.left(8), QStringLiteral("Tostadas"));
    EXPECT_EQ(count(QStringLiteral("Id BETWEEN 22000001 AND 22999999")), 0); // not before "Cerrar"

    editor->BtnCAR->Click();
    EXPECT_TRUE(survey->EditMode());
    QApplication::processEvents();
    const tFocos& zones = survey->Fpt->Focos;
    EXPECT_GE(zones.BuscarPorId(4001), 0);
    EXPECT_GE(zones.BuscarPorId(4003), 0);
    EXPECT_GE(zones.BuscarPorId(4000), 0); // the marker after the last row
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-Encuesta-edit"));

    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1);
    EXPECT_EQ(count(QStringLiteral("Id BETWEEN 22000001 AND 22999999")), 2);
    const QString reg = context->facade().GetReg(survey->Model().row(2).IdValor);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Valor")), QStringLiteral("No"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Ref")), QStringLiteral("12000001"));
    editor->BtnCAR->Click(); // edit mode stays with the button; leave it off
}

TEST_F(RecordListsSectionsTest, EmptyCatalogueOffersOnlyANewGroupWhichIsWrittenAtOnce)
{
    auto* survey = static_cast<TPnlEncuesta*>(editor->Section(QStringLiteral("PnlEncuesta")));
    QString enables;
    survey->ChooseMenu = [&enables](const QString&, const QStringList& items, const QString& e) {
        enables = e;
        EXPECT_EQ(items.first(), QStringLiteral("Añadir nuevo Grupo..."));
        return 1;
    };
    bool asGroup = false;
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
    EXPECT_EQ(GetRegStr(context->facade().GetReg(survey->Model().row(1).id), QStringLiteral("Orden")),
              QStringLiteral("0001"));
    editor->BtnOKClick();
}

TEST_F(RecordListsSectionsTest, PlanClicksPostTheRowAndTellHowValuesWereObtained)
{
    auto* plan = static_cast<TPnlPlanDeObjetivos*>(editor->Section(QStringLiteral("PnlPlanDeObjetivos")));
    ASSERT_EQ(editor->Prepare(QStringLiteral("Plan de Objetivos"), 0), -1);
    plan->Dialogs.askNumber = [](const QString&, double, double, double& v) {
        v = 30;
        return true;
    };
    plan->FrameMessage(PlanFrame::Actual, QStringLiteral("Click:4"));
    EXPECT_DOUBLE_EQ(plan->Row().PorFat, 30);
    EXPECT_NEAR(GetRegFloat(editor->sReg, QStringLiteral("PorACT")), 51.702, 1e-6);
    EXPECT_EQ(GetRegStr(editor->sReg, QStringLiteral("Ref")), QStringLiteral("12000001"));
    EXPECT_EQ(plan->FrameMessage(PlanFrame::Actual, QStringLiteral("Hint:5")), QStringLiteral("Entrada del Usuario"));
    editor->BtnCancelarClick();
}

TEST_F(RecordListsSectionsTest, ExercisePlanLineDialogChoosesDaysMinutesAndExercise)
{
    ExerciseCatalogue catalogue(context->facade());
    TDlgEditEjercicio dlg(context->facade(), catalogue);
    QStringList menus;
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
    dlg.BtnOKClick();
    EXPECT_EQ(refusals.value(0), QStringLiteral("No parece que el \"EJERCICIO\" sea correcto."));
    dlg.BtnEjercicioClick();
    EXPECT_EQ(dlg.Row.IdEje, 27002130);
    EXPECT_EQ(dlg.Row.EjercicioTraslate, QStringLiteral("Jogging"));
    dlg.BtnMinutosClick(); // "Otro..." with a non-number: 0, refused by OK
    EXPECT_EQ(dlg.Row.Minutos, 0);
    dlg.BtnOKClick();
    EXPECT_EQ(refusals.value(1), QStringLiteral("No parece que los \"MINUTOS\" sean correctos."));
    dlg.Row.Minutos = 45;
    dlg.BtnOKClick();
    EXPECT_EQ(refusals.value(2), QStringLiteral("No parece que los días de la semana sean correctos."));
    dlg.BtnDiaClick(0);
    dlg.BtnDiaClick(3);
    EXPECT_EQ(dlg.Row.Dias, QStringLiteral("L--J---"));
    dlg.MostrarFila();
    QApplication::processEvents();
    SaveScreenshot(&dlg, QStringLiteral("DlgEditEjercicio"));
    dlg.BtnOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(menus.size(), 3);
}

TEST_F(RecordListsSectionsTest, OwnExercisesDialogSavesDeletesAndRefreshesTheCatalogue)
{
    post(QStringLiteral("27010001"), QStringLiteral("|Nombre:Aquagym|Consumo:4,5|"));
    ExerciseCatalogue catalogue(context->facade());
    catalogue.LlenarEjerciciosABS_TRV(false);
    TDlgEditEjercicio line(context->facade(), catalogue);
    TDlgEditEjercicios& dlg = line.Catalogo();
    int asked = 0;
    dlg.AskDelete = [&asked](const QString&, const QString& text, const QString&) {
        ++asked;
        EXPECT_TRUE(text.startsWith(QStringLiteral("El borrado de un ejercicio")));
        return 1;
    };
    line.ShowCatalogue = [this](TDlgEditEjercicios& d) {
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.Grd->rowCount(), 1);
        d.AddRow();
        d.Grd->item(1, 0)->setText(QStringLiteral("Zumba"));
        d.Grd->item(1, 1)->setText(QStringLiteral("7,5"));
        d.AddRow(); // left empty: ignored
        QApplication::processEvents();
        SaveScreenshot(&d, QStringLiteral("DlgEditEjercicios"));
        d.Grd->setCurrentCell(0, 0);
        d.DeleteCurrentRow(); // Aquagym: asked, deleted at once
        EXPECT_EQ(count(QStringLiteral("Id = 27010001")), 0);
        d.BtnOKClick();
        return d.result();
    };
    line.BtnVrEditarEjerciciosClick();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    bool found = false;
    for (const Exercise& e : catalogue.rows())
        found = found || (e.Nombre == QStringLiteral("Zumba") && e.Id > 27009999 && e.Consumo == 7.5);
    EXPECT_TRUE(found); // the catalogue was refreshed at once
}

TEST_F(RecordListsSectionsTest, DietConditionsPageEditsRangesAndClearsEverything)
{
    QString card = context->facade().GetReg(QStringLiteral("12000001"));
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
    page->EditCondition = [&answer](TPnlCondicionesDieta::Condicion& c) {
        EXPECT_EQ(c.maximo, 999999);
        c.id = 208;
        c.minimo = 1200;
        c.maximo = 1800;
        return answer;
    };
    page->ZoneClick(1008);
    EXPECT_EQ(page->ListaDeCondicionesDieta, QStringLiteral(".J~208~Desayuno~20.N~208~1200~1800."));
    page->EditCondition = [](TPnlCondicionesDieta::Condicion& c) {
        c.minimo = 0;
        c.maximo = 999999;
        return 1;
    };
    page->ZoneClick(1008); // a range without limits: a beep and no token
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(page->ListaDeCondicionesDieta, QStringLiteral(".J~208~Desayuno~20.N~208~1200~1800."));
    page->ListaDeExclusionesDieta = QStringLiteral(".F12.A3.");
    page->FptCondicionesDieta->ImaBitmapResize();
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-CondicionesDieta"));
    page->ZoneClick(1); // an exclusion: its editor says it is not available
    EXPECT_EQ(messages.size(), 1);

    page->ZoneClick(9999);
    EXPECT_TRUE(page->ListaDeExclusionesDieta.isEmpty());
    EXPECT_TRUE(page->ListaDeCondicionesDieta.isEmpty());
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1);
    card = context->facade().GetReg(QStringLiteral("12000001"));
    EXPECT_TRUE(GetRegStr(card, QStringLiteral("Condiciones")).isEmpty());
    EXPECT_TRUE(GetRegStr(card, QStringLiteral("Exclusiones")).isEmpty());
    EXPECT_EQ(GetRegStr(card, QStringLiteral("Nombre")), QStringLiteral("Luis"));
}

TEST_F(RecordListsSectionsTest, DietConditionsInOrderAndUnchangedAreNotWritten)
{
    QString card = context->facade().GetReg(QStringLiteral("12000001"));
    SetRegStr(card, QStringLiteral("Exclusiones"), QStringLiteral(".S1.F12."));
    post(QStringLiteral("12000001"), card);
    const QString before = context->data().Db().scalar(QStringLiteral("SELECT Campos FROM Main WHERE Id = 12000001")).toString();
    ASSERT_EQ(editor->Prepare(QStringLiteral("CondicionesDieta"), 12000001), -1);
    editor->BtnOKClick();
    EXPECT_EQ(context->data().Db().scalar(QStringLiteral("SELECT Campos FROM Main WHERE Id = 12000001")).toString(), before);
    // Stored out of order, the list is written back in order.
    SetRegStr(card, QStringLiteral("Exclusiones"), QStringLiteral("F12.S1."));
    post(QStringLiteral("12000001"), card);
    ASSERT_EQ(editor->Prepare(QStringLiteral("CondicionesDieta"), 12000001), -1);
    editor->BtnOKClick();
    EXPECT_EQ(GetRegStr(context->facade().GetReg(QStringLiteral("12000001")), QStringLiteral("Exclusiones")),
              QStringLiteral(".S1.F12."));
}

} // namespace
