// The anthropometry and objectives-plan sections of the record editor, opened
// through the editor on a real data file with a loaded patient.
#include "patients/ui/PnlAntropometria.h"
#include "patients/ui/PnlPlanDeObjetivos.h"
#include "patients/ui/UnitDlgEditComun.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

// The fixture opens the record editor with a fixed clock and with messages and beeps captured, so
// a test can fill in a section, press OK or Cancel and then read the stored record text. The tests
// rely on three result codes: -1 from Prepare when a section is ready to edit, 1 after a save, and
// 2 after a cancel or when a new record could not be started.
class MeasurementSectionsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Takes the place of the message box. Each message is kept as "title:text" and 1 is
        // returned at once, so nothing waits for a user and the tests can count and search what
        // was shown.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u':' + text;
            return 1;
        };
        Hooks().beep = [this] { ++beeps; };
        editor = NewRecordEditor(*context);
        // A new record takes its date from this clock. Fixing it makes the expected date exact,
        // makes 05/03/2026 a date in the future, and puts two new records on the same day for the
        // one-per-day rule.
        editor->Now = [] { return EncodeDateTime(2026, 3, 4, 10, 0, 0, 0); };
        antro = static_cast<TPnlAntropometria*>(editor->Section(QStringLiteral("PnlAntropometria")));
        plan = static_cast<TPnlPlanDeObjetivos*>(editor->Section(QStringLiteral("PnlPlanDeObjetivos")));
        // The casts above check nothing at run time, so this catches only a section that came back
        // null. A fatal failure in SetUp makes GoogleTest skip the test body, which would use
        // these pointers.
        ASSERT_TRUE(antro && plan);
    }
    void TearDown() override
    {
        // The editor was built on the fixture's context, so it is destroyed before the base class
        // takes its own parts down.
        editor.reset();
        ProgramFixture::TearDown();
    }

    // A man born on 1 January 1980, with a weight check of 120 kg and 170 cm
    // on 1 March 2026 unless `withWeight` is false.
    void LoadPatient(bool withWeight = true)
    {
        // Dates are held in the record text as day numbers counted from 30 December 1899, so this
        // birth date is written as 29221. The card carries a height but no weight.
        post(QStringLiteral("12000001"),
             QStringLiteral("|Tabla:Paciente|Nombre:Luis|Sexo:1|FechaNacimiento:") + FloatToGeneralText(EncodeDate(1980, 1, 1))
                 + QStringLiteral("|Altura:170|"));
        if (withWeight)
            post(QStringLiteral("13000001"), QStringLiteral("|Ref:12000001|Tabla:PesoIdeal|Fecha:")
                                                 + FloatToGeneralText(EncodeDate(2026, 3, 1))
                                                 + QStringLiteral("|Peso:120|Altura:170|"));
        // The patient is loaded after the posts so that the loaded data includes the weight check.
        // A test that posts further records has to load the patient again before it opens the
        // editor.
        ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
    }
    // ASSERT_TRUE returns only from this helper: a refused post fails the test, but the caller
    // still runs its next line.
    void post(const QString& id, const QString& reg) { ASSERT_TRUE(context->facade().PostReg(id, reg, false)); }

    int Count(const QString& tabla)
    {
        // Counts records of one kind across the whole table, not just this patient's. The bars on
        // both sides of the name make it match a complete field, so a search for PlanDeObjetivos
        // cannot pick up a PlanDieta4 record.
        return context->data()
            .Db()
            .scalar(QStringLiteral("SELECT count(*) FROM Main WHERE Campos LIKE '%|Tabla:") + tabla + QStringLiteral("|%'"))
            .toInt();
    }

    // Replaces the whole text in one step and sends no key events, so whatever a field does with
    // single keystrokes is bypassed. Where that matters, the test uses TypeText instead.
    void Type(const QString& item, const QString& text) { antro->Edit(item)->setText(text); }

    std::unique_ptr<TDlgEditComun> editor;
    TPnlAntropometria* antro = nullptr;
    TPnlPlanDeObjetivos* plan = nullptr;
    QStringList messages;
    int beeps = 0;
};

// The checks are queued with WhenShown before Execute is called, because they have to run while
// the dialog is open. The queued block ends by pressing OK, which lets Execute return 1, and the
// rest of the test reads the stored record.
TEST_F(MeasurementSectionsTest, NewAnthropometryIsStoredWithItsDerivedItems)
{
    LoadPatient();
    WhenShown([this] {
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Añadir... Antropometría"));
        EXPECT_EQ(editor->HelpContext, 1034);
        // Weight and height carried over from the newest records; the date is now.
        EXPECT_EQ(antro->Edit(QStringLiteral("Peso"))->text(), QStringLiteral("120"));
        EXPECT_EQ(antro->Edit(QStringLiteral("Altura"))->text(), QStringLiteral("170"));
        EXPECT_EQ(antro->Edit(QStringLiteral("Fecha"))->text(), QStringLiteral("04/03/2026 10:00:00"));
        EXPECT_EQ(antro->Edit(QStringLiteral("Cintura"))->text(), QStringLiteral("0"));
        EXPECT_EQ(editor->focusWidget(), antro->Edit(QStringLiteral("Brazo")));
        EXPECT_EQ(antro->Label(QStringLiteral("PliegueSuprailiaco"))->text(),
                  QStringLiteral("SupraIlíaco (Cresta i.)"));

        // A point typed in a number field becomes the decimal comma; a number
        // set with a point is stored with the comma too.
        QLineEdit* cintura = antro->Edit(QStringLiteral("Cintura"));
        // The field already holds "0". Selecting it first lets the typed number replace it instead
        // of being added to it.
        cintura->selectAll();
        TypeText(cintura, QStringLiteral("100.5"));
        EXPECT_EQ(cintura->text(), QStringLiteral("100,5"));
        Type(QStringLiteral("Cadera"), QStringLiteral("95"));
        Type(QStringLiteral("Muslo"), QStringLiteral("60.2"));
        // Only three of the skin folds are filled in, 12, 15 and 10. That is enough for the
        // endomorphy but not for the results that need the other folds, which are checked as
        // absent further down.
        Type(QStringLiteral("PliegueTriceps"), QStringLiteral("12"));
        Type(QStringLiteral("PliegueSubescapular"), QStringLiteral("15"));
        Type(QStringLiteral("PliegueSupraespinal"), QStringLiteral("10"));
        Type(QStringLiteral("DiametroFemur"), QStringLiteral("9,8"));
        Type(QStringLiteral("DiametroMuñeca"), QStringLiteral("5,9"));
        SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-Antropometria-new"));
        EXPECT_TRUE(textfit::CutControls(editor.get()).isEmpty()) << textfit::CutControls(editor.get()).join(u'\n').toStdString();
        editor->BtnOKClick();
    });
    // An id of 0 asks for a new record of the named kind; an existing record is opened by its own
    // id.
    ASSERT_EQ(editor->Execute(QStringLiteral("Antropometria"), 0), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The save replaces the "0" of an unsaved record with the new id, and ids of patient records
    // start with 13 where the patient's own starts with 12.
    ASSERT_TRUE(editor->sID.startsWith(QStringLiteral("13")));
    const QString reg = context->facade().GetReg(editor->sID);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Tabla")), QStringLiteral("Antropometria"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Ref")), QStringLiteral("12000001"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Cintura")), QStringLiteral("100,5"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Muslo")), QStringLiteral("60,2"));
    // The unit is a day, so the tolerance of 1e-6 allows for a difference of less than a tenth of
    // a second.
    EXPECT_NEAR(GetRegFloat(reg, QStringLiteral("Fecha")), EncodeDateTime(2026, 3, 4, 10, 0, 0, 0), 1e-6);
    // A man with 100.5/95 > 1 and 100.5/60.2 > 1.6.
    EXPECT_NEAR(GetRegFloat(reg, QStringLiteral("IndCC")), 100.5 / 95, 1e-12);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Tipologia")), QStringLiteral("Androide"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("TipologiaImagen")), QStringLiteral("HAI"));
    EXPECT_FALSE(GetRegStr(reg, QStringLiteral("RiesgoCintura")).isEmpty());
    // Endomorphy from the three folds; no sum without the other folds.
    const double x = 12 + 15 + 10;
    // With x = 37 the polynomial gives about 3.7905, which is rounded to two decimals as 3.79. The
    // comparison is exact, so the stored text has to read back as the same rounded number.
    EXPECT_EQ(GetRegFloat(reg, QStringLiteral("Endomorfia")),
              RoundToDigits(-0.7182 + 0.1451 * x - 0.00068 * x * x + 0.0000014 * x * x * x, -2));
    // A result whose inputs are incomplete is left out of the record altogether, so the test looks
    // for the key and not for a zero.
    EXPECT_FALSE(reg.contains(QStringLiteral("|Suma6Pliegues:")));
    EXPECT_FALSE(reg.contains(QStringLiteral("|PorMgFaulkner:")));
    EXPECT_TRUE(reg.contains(QStringLiteral("|MasaOseaRocha:")));
    EXPECT_TRUE(reg.contains(QStringLiteral("|Ectomorfia:")));
    // The patient was reloaded: the new record is the newest waist.
    EXPECT_EQ(context->facade().BuscaValor(QStringLiteral("Cintura"), QStringLiteral("Antropometria"), 0, 0), 100.5);
}

// The stored record carries an Ectomorfia and a MasaResidualWurch value from the start. Setting
// the weight to 0 takes away their input, and the save has to drop the old values while it still
// computes the results that rest on the folds alone.
TEST_F(MeasurementSectionsTest, EditingAnOldRecordRemovesWhatCanNoLongerBeComputed)
{
    LoadPatient();
    post(QStringLiteral("13000005"),
         QStringLiteral("|Ref:12000001|Tabla:Antropometria|Fecha:46000|Peso:80|Altura:175|Cintura:90|Cadera:100|"
                        "Muslo:55|PliegueTriceps:10|PliegueSubescapular:12|PliegueSuprailiaco:14|"
                        "PliegueBicipital:5|PlieguePantorrilla:8|PliegueSupraespinal:9|PliegueAbdominal:20|"
                        "PliegueMusloMedio:15|Ectomorfia:1|MasaResidualWurch:19,28|"));
    ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
    // Opened by its id alone.
    ASSERT_EQ(editor->Prepare(QString(), 13000005), -1);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editar... Antropometría"));
    EXPECT_EQ(antro->Edit(QStringLiteral("Peso"))->text(), QStringLiteral("80"));
    EXPECT_EQ(antro->Edit(QStringLiteral("Fecha"))->text(), QStringLiteral("09/12/2025"));
    Type(QStringLiteral("Peso"), QStringLiteral("0"));
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The id is unchanged after the save, and the count at the end of the test is still one: the
    // record was updated in place, not copied.
    EXPECT_EQ(editor->sID, QStringLiteral("13000005"));
    const QString reg = context->facade().GetReg(QStringLiteral("13000005"));
    EXPECT_FALSE(reg.contains(QStringLiteral("|Ectomorfia:")));
    EXPECT_FALSE(reg.contains(QStringLiteral("|MasaResidualWurch:")));
    // Unlike the two values above, this one stays in the record as "0" and is not removed.
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("MG4sk")), QStringLiteral("0"));
    // All eight folds are present: 10 + 12 + 14 + 5 + 8 + 9 + 20 + 15 = 93.
    EXPECT_EQ(GetRegFloat(reg, QStringLiteral("Suma8Pliegues")), 93);
    EXPECT_GT(GetRegFloat(reg, QStringLiteral("PorMgFaulkner")), 0);
    EXPECT_EQ(Count(QStringLiteral("Antropometria")), 1);
}

TEST_F(MeasurementSectionsTest, AnthropometryRefusalsAndCancelStoreNothing)
{
    LoadPatient();
    struct Case
    {
        QString item, text, message; // empty message: a beep only
    };
    // The message quotes the field's label and not its item name, so DiametroMuñeca is reported as
    // "Muñeca". The last two dates are readable but out of range: one is the day after the fixed
    // clock, the other is day number 1. They get a beep without a message.
    for (const Case& c : QList<Case>{
             {QStringLiteral("Fecha"), QString(), QStringLiteral("FECHA")},
             {QStringLiteral("Fecha"), QStringLiteral("nada"), QStringLiteral("FECHA")},
             {QStringLiteral("Cintura"), QStringLiteral("abc"), QStringLiteral("\"Cintura\" no parece correcto")},
             {QStringLiteral("Brazo"), QString(), QStringLiteral("\"Brazo\"")},
             {QStringLiteral("DiametroMuñeca"), QStringLiteral("5,9,1"), QStringLiteral("\"Muñeca\"")},
             {QStringLiteral("Fecha"), QStringLiteral("05/03/2026"), QString()},
             {QStringLiteral("Fecha"), QStringLiteral("31/12/1899"), QString()},
         }) {
        ASSERT_EQ(editor->Prepare(QStringLiteral("Antropometria"), 0), -1);
        editor->show();
        // Cleared after the editor is open, so that only the OK click below is measured.
        messages.clear();
        beeps = 0;
        Type(c.item, c.text);
        editor->BtnOKClick();
        EXPECT_TRUE(editor->isVisible()) << c.item.toStdString();
        EXPECT_GE(beeps, 1) << c.item.toStdString();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(messages.size(), 1) << c.message.toStdString();
            EXPECT_TRUE(messages.first().contains(c.message)) << messages.first().toStdString();
        }
        EXPECT_EQ(editor->focusWidget(), antro->Edit(c.item)) << c.item.toStdString();
        // The id is still "0", so the refused save created no record.
        EXPECT_EQ(editor->sID, QStringLiteral("0"));
        editor->BtnCancelarClick();
        EXPECT_EQ(editor->result(), 2);
    }
    // The fields the save does not check pass.
    ASSERT_EQ(editor->Prepare(QStringLiteral("Antropometria"), 0), -1);
    // An empty BrazoContraido is accepted, although an empty Brazo was refused above.
    Type(QStringLiteral("BrazoContraido"), QString());
    Type(QStringLiteral("Cintura"), QStringLiteral("88"));
    messages.clear();
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1) << messages.join(u'\n').toStdString();
    // A total of one also shows that none of the refused attempts in the loop left a record
    // behind.
    EXPECT_EQ(Count(QStringLiteral("Antropometria")), 1);

    // A second one on the same day is refused by the one-per-day rule.
    ASSERT_EQ(editor->Prepare(QStringLiteral("Antropometria"), 0), -1);
    // Nothing needs to be typed here: the fixed clock gives this record the same day as the one
    // just saved.
    editor->show();
    messages.clear();
    editor->BtnOKClick();
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Ya existe un registro")));
    editor->BtnCancelarClick();
    EXPECT_EQ(Count(QStringLiteral("Antropometria")), 1);
}

// Follows one new plan from its computed defaults, through changes made with PostRow, to the
// stored record. The section is opened by its displayed title, while the record is stored under
// the kind PlanDeObjetivos.
TEST_F(MeasurementSectionsTest, NewPlanIsComputedEditedAndStored)
{
    LoadPatient();
    ASSERT_EQ(editor->Prepare(QStringLiteral("Plan de Objetivos"), 0), -1);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Añadir... Plan de Objetivos"));
    EXPECT_EQ(editor->HelpContext, 1033);
    EXPECT_TRUE(editor->TimerParpadeo->isActive());
    // 120 kg at 170 cm aims a quarter of the way back from the top of the BMI range.
    EXPECT_EQ(RoundToDigits(plan->Row().PesoDeseado, -2), 83.97);
    EXPECT_EQ(GetRegStr(editor->sReg, QStringLiteral("Ref")), QStringLiteral("12000001"));
    EXPECT_EQ(plan->Row().SemanasPlan, 4);
    // One weight for each of the four weeks, falling by 0.8 kg a week from 120: 119.2, 118.4,
    // 117.6 and 116.8.
    EXPECT_EQ(plan->Row().EvolucionPlan, QStringLiteral("~119,200~118,400~117,600~116,800~"));

    // A diet kcal typed by the user survives changes of the targets; the
    // automatic one follows them.
    const double automatic = plan->Row().KcDieta;
    // PostRow changes the row and the dependent values are computed again. Raising the target from
    // 83.97 to 100 kg must move the automatic kcal, but by less than 1000 upwards.
    plan->PostRow([](PlanDeObjetivos& p) { p.PesoDeseado = 100; });
    EXPECT_LT(plan->Row().KcDieta, automatic + 1000);
    // Compared as whole kcal, so that a tiny floating-point difference does not pass for a change.
    EXPECT_NE(RoundHalfEvenInt(plan->Row().KcDieta), RoundHalfEvenInt(automatic));
    // The KcDietaMO text marks the value as the user's own, and it is set together with the 1500
    // so that the next computation leaves that number alone.
    plan->PostRow([](PlanDeObjetivos& p) {
        p.KcDieta = 1500;
        p.KcDietaMO = QStringLiteral("Entrada del Usuario");
    });
    plan->PostRow([](PlanDeObjetivos& p) {
        p.PesoDeseado = 90;
        p.ActividadFisicaObj = 3;
    });
    EXPECT_EQ(plan->Row().KcDieta, 1500);
    // The record text being edited follows the row at once, before anything is saved.
    EXPECT_EQ(GetRegFloat(editor->sReg, QStringLiteral("KcDieta")), 1500);
    EXPECT_EQ(GetRegStr(editor->sReg, QStringLiteral("KcDietaMO")), QStringLiteral("Entrada del Usuario"));
    editor->show();
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-PlanDeObjetivos-new"));

    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_FALSE(editor->TimerParpadeo->isActive());
    const QString reg = context->facade().GetReg(editor->sID);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Tabla")), QStringLiteral("PlanDeObjetivos"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Ref")), QStringLiteral("12000001"));
    EXPECT_EQ(GetRegFloat(reg, QStringLiteral("PesoDeseado")), 90);
    EXPECT_EQ(GetRegFloat(reg, QStringLiteral("KcDieta")), 1500);
    // The same series as at the start, although the target is now 90: four weeks at this pace only
    // come down to 116.8, which is still above the target.
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("EvolucionPlan")), QStringLiteral("~119,200~118,400~117,600~116,800~"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("PesoInicial")), QStringLiteral("120"));
}

// The patient has a height and a waist measurement but no weight anywhere, so there is no starting
// point for a plan. Execute returns 2 by itself without showing the dialog, so nothing has to be
// queued to close it.
TEST_F(MeasurementSectionsTest, NewPlanWithoutWeightShowsMessage506AndCreatesNothing)
{
    LoadPatient(false);
    post(QStringLiteral("13000002"), QStringLiteral("|Ref:12000001|Tabla:Antropometria|Fecha:46000|Cintura:90|"));
    ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
    // Counting every record, not only plans, would also reveal a record of another kind created on
    // the way.
    const int records = context->data().Db().scalar(QStringLiteral("SELECT count(*) FROM Main")).toInt();
    EXPECT_EQ(editor->Execute(QStringLiteral("Plan de Objetivos"), 0), 2);
    EXPECT_FALSE(editor->isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Deberá crear primero un \"Control de Peso\"")))
        << messages.first().toStdString();
    EXPECT_EQ(context->data().Db().scalar(QStringLiteral("SELECT count(*) FROM Main")).toInt(), records);
    EXPECT_EQ(Count(QStringLiteral("PlanDeObjetivos")), 0);
}

TEST_F(MeasurementSectionsTest, EarlierPlanOpensByIdAndIsSavedAsTheCurrentKind)
{
    LoadPatient();
    post(QStringLiteral("13000007"), QStringLiteral("|Ref:12000001|Tabla:PlanDieta4|Fecha:46000|Peso:80|Altura:170|"
                                                    "PesoDeseado:78,5|GramosPorSemana:800|SemanasPlan:4|"));
    ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
    // Kept in full, so that after the cancel the whole text can be compared, not just a few
    // fields.
    const QString stored = context->facade().GetReg(QStringLiteral("13000007"));

    // Cancel leaves the stored plan as it was.
    ASSERT_EQ(editor->Prepare(QString(), 13000007), -1);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editar... Plan de Objetivos"));
    EXPECT_EQ(plan->Row().PesoInicial, 80);
    editor->BtnCancelarClick();
    EXPECT_EQ(context->facade().GetReg(QStringLiteral("13000007")), stored);

    // The same plan is opened again, this time to be saved. The older kind keeps its starting
    // weight under Peso; after the save that key is gone and the record has the current kind under
    // the same id.
    ASSERT_EQ(editor->Prepare(QString(), 13000007), -1);
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1);
    const QString reg = context->facade().GetReg(QStringLiteral("13000007"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Tabla")), QStringLiteral("PlanDeObjetivos"));
    EXPECT_FALSE(reg.contains(QStringLiteral("|Peso:")));
    // The weekly 800 g stop at the target: 80 falls to 79.2, the next step would reach 78.4, and
    // the series is held at 78.5 from there on.
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("EvolucionPlan")), QStringLiteral("~79,200~78,500~78,500~78,500~"));
    EXPECT_EQ(Count(QStringLiteral("PlanDeObjetivos")), 1);
}

} // namespace
