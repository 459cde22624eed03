// The exercise-plan rules and its section of the record editor on a real
// data file with a loaded patient.
#include "patients/ExercisePlan.h"
#include "patients/ui/PnlPlanDeEjercicios.h"
#include "patients/ui/UnitDlgEditEjercicio.h"
#include "uikit/ui/PaintedImageButton.h"
#include "patients/ui/UnitDlgEditComun.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QTimer>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QTableWidget>

namespace {

ExercisePlanRow Row(qint64 id, int minutos, const QString& dias, double consumo = 0)
{
    ExercisePlanRow r;
    r.IdEje = id;
    r.Minutos = minutos;
    r.Dias = dias;
    r.Consumo = consumo;
    return r;
}

TEST(ExercisePlanTest, DetailsDaysAndConsumption)
{
    EXPECT_EQ(DetallesDelPlan({}), QStringLiteral("<126>"));
    EXPECT_EQ(DetallesDelPlan({Row(5, 30, QStringLiteral("L-X-V--"))}), QStringLiteral("<126>5<126>30<126>L-X-V--<126>"));
    EXPECT_EQ(DiasDeEjercicio(QStringLiteral("L-X-V--")), 3);
    EXPECT_EQ(DiasDeEjercicio(QString()), 0);
    EXPECT_EQ(DiasDeEjercicio(QStringLiteral(" - - ")), 0);

    // 8 kcal a minute for 100 kg, 30 minutes, 80 kg: 192 kcal on 3 days of 7.
    const std::vector<ExercisePlanRow> rows{Row(5, 30, QStringLiteral("L-X-V--"), 8), Row(6, 60, QString(), 5)};
    EXPECT_FLOAT_EQ(ConsumoDelPlan(rows, 80), float((8 * 30 * 80 / 100.0 + 0.0001) * 3 / 7));
    QString reg = QStringLiteral("|Peso:80|Consumo:999|");
    ActualizaConsumoDelPlan(reg, {});
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Consumo")), QStringLiteral("0"));
    // Without a weight every row spends 0.0001 kcal, shown as 0.
    EXPECT_DOUBLE_EQ(rows[0].Kcal(GetRegFloat(QStringLiteral("|"), QStringLiteral("Peso"))), 0.0001);
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0"), rows[0].Kcal(0)), QStringLiteral("0"));
}

TEST(ExercisePlanTest, AgeAndHeartRateZone)
{
    struct Case
    {
        int edad, fcm, fces, fcei;
        const char* fce;
    };
    for (const Case& c : {Case{45, 175, 122, 105, "Entre 105 y 123 p.p.m."}, Case{35, 185, 130, 111, "Entre 111 y 130 p.p.m."}}) {
        QString reg;
        SetRegFloat(reg, QStringLiteral("Fecha"), EncodeDateTime(2026, 3, 4, 10, 0, 0, 0));
        DerivaPlanDeEjercicios(reg, {}, EncodeDate(2026 - c.edad, 1, 1), QStringLiteral("Entre %.0f y %.0f p.p.m."));
        EXPECT_EQ(GetRegInt(reg, QStringLiteral("Edad"), -1), c.edad);
        EXPECT_EQ(GetRegInt(reg, QStringLiteral("FCM"), -1), c.fcm);
        EXPECT_EQ(GetRegInt(reg, QStringLiteral("FCES"), -1), c.fces);
        EXPECT_EQ(GetRegInt(reg, QStringLiteral("FCEI"), -1), c.fcei);
        EXPECT_EQ(GetRegStr(reg, QStringLiteral("FCE")), QString::fromUtf8(c.fce));
        EXPECT_EQ(GetRegStr(reg, QStringLiteral("Detalles")), QStringLiteral("<126>"));
    }
}

class ExercisePlanSectionTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u':' + text;
            return 1;
        };
        Hooks().beep = [] {};
        editor = NewRecordEditor(*context);
        editor->Now = [] { return EncodeDateTime(2026, 3, 4, 10, 0, 0, 0); };
        pnl = static_cast<TPnlPlanDeEjercicios*>(editor->Section(QStringLiteral("PnlPlanDeEjercicios")));
        ASSERT_TRUE(pnl);
        // The plan-line dialog answers with the next line queued.
        pnl->EditRow = [this](ExercisePlanRow& row) {
            if (answers.isEmpty())
                return false;
            row = answers.takeFirst();
            return true;
        };
        // A man of 45 on the plan's date, 80 kg in his last weight check.
        post(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Luis|Sexo:1|FechaNacimiento:")
                                             + FloatToGeneralText(EncodeDate(1981, 1, 1)) + u'|');
        post(QStringLiteral("13000001"), QStringLiteral("|Ref:12000001|Tabla:PesoIdeal|Fecha:46000|Peso:80|Altura:180|"));
        ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
    }
    void TearDown() override
    {
        editor.reset();
        ProgramFixture::TearDown();
    }
    void post(const QString& id, const QString& reg) { ASSERT_TRUE(context->facade().PostReg(id, reg, false)); }
    int Plans()
    {
        return context->data()
            .Db()
            .scalar(QStringLiteral("SELECT count(*) FROM Main WHERE Campos LIKE '%|Tabla:PlanEjercicios|%'"))
            .toInt();
    }

    std::unique_ptr<TDlgEditComun> editor;
    TPnlPlanDeEjercicios* pnl = nullptr;
    QList<ExercisePlanRow> answers;
    QStringList messages;
};

TEST_F(ExercisePlanSectionTest, NewPlanRowsAndSave)
{
    ASSERT_EQ(editor->Prepare(QStringLiteral("Plan de Ejercicios"), 0), -1);
    editor->show();
    EXPECT_EQ(editor->HelpContext, 1035);
    EXPECT_EQ(pnl->Edit20->text(), QStringLiteral("80"));
    EXPECT_EQ(pnl->LblConsumo->text(), QStringLiteral("0 kcal"));
    ASSERT_NE(pnl->DbgPlanEjercicios->horizontalHeaderItem(3), nullptr);
    EXPECT_EQ(pnl->DbgPlanEjercicios->horizontalHeaderItem(3)->text(), QString::fromUtf8("Kcal/día"));

    // Two rows: the first exercise of the catalogue, and one it does not hold.
    const Exercise* first = nullptr;
    {
        ExerciseCatalogue catalogue(context->facade());
        catalogue.LlenarEjerciciosABS_TRV(false);
        ASSERT_FALSE(catalogue.rows().empty());
        static Exercise kept;
        kept = catalogue.rows().front();
        first = &kept;
    }
    ExercisePlanRow a = Row(first->Id, 30, QStringLiteral("L-X-V--"), 999);
    a.EjercicioTraslate = first->Nombre;
    answers << a << Row(27999999, 20, QStringLiteral("LMXJVSD"), 7);
    pnl->BtnEjeAgregarClick();
    pnl->BtnEjeAgregarClick();
    // A cancelled dialog adds nothing.
    pnl->BtnEjeAgregarClick();
    ASSERT_EQ(pnl->Rows().size(), 2u);
    EXPECT_EQ(pnl->Rows()[0].Consumo, first->Consumo);
    EXPECT_EQ(pnl->Rows()[1].Consumo, 0);
    const float expected = float(a.Kcal(0) * 0 + (first->Consumo * 30 * 80 / 100 + 0.0001) * 3 / 7 + 0.0001 * 7 / 7);
    EXPECT_FLOAT_EQ(float(GetRegFloat(editor->sReg, QStringLiteral("Consumo"))), expected);
    EXPECT_EQ(pnl->DbgPlanEjercicios->rowCount(), 2);
    EXPECT_EQ(pnl->DbgPlanEjercicios->item(0, 0)->text(), first->Nombre);
    EXPECT_EQ(pnl->DbgPlanEjercicios->item(0, 2)->text(), QStringLiteral("L-X-V--"));
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-PlanDeEjercicios-new"));

    // Deleting asks nothing; deleting the last row leaves 0.
    pnl->DbgPlanEjercicios->setCurrentCell(1, 0);
    pnl->BtnEjeBorrarClick();
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(pnl->Rows().size(), 1u);
    // The weight changed before saving counts in the consumption saved.
    pnl->Edit20->setText(QStringLiteral("90"));
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1) << messages.join(u'\n').toStdString();
    const QString id = editor->sID;
    QString reg = context->facade().GetReg(id);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Tabla")), QStringLiteral("PlanEjercicios"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Detalles")),
              QStringLiteral("<126>") + QString::number(first->Id) + QStringLiteral("<126>30<126>L-X-V--<126>"));
    EXPECT_FLOAT_EQ(float(GetRegFloat(reg, QStringLiteral("Consumo"))),
                    float((first->Consumo * 30 * 90 / 100 + 0.0001) * 3 / 7));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("FCE")), QStringLiteral("Entre 105 y 123 p.p.m."));
    EXPECT_EQ(GetRegInt(reg, QStringLiteral("Edad"), 0), 45);

    // Edited from its id: the rows come back, the id stays, one record.
    ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
    ASSERT_EQ(editor->Prepare(QStringLiteral("Plan de Ejercicios"), id.toLongLong()), -1);
    ASSERT_EQ(pnl->Rows().size(), 1u);
    EXPECT_EQ(pnl->Rows()[0].Minutos, 30);
    pnl->DbgPlanEjercicios->setCurrentCell(0, 0);
    pnl->BtnEjeBorrarClick();
    EXPECT_EQ(GetRegStr(editor->sReg, QStringLiteral("Consumo")), QStringLiteral("0"));
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1) << messages.join(u'\n').toStdString();
    EXPECT_EQ(editor->sID, id);
    EXPECT_EQ(Plans(), 1);
    reg = context->facade().GetReg(id);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Detalles")), QStringLiteral("<126>"));

    // A second plan on the same day is refused.
    ASSERT_EQ(editor->Prepare(QStringLiteral("Plan de Ejercicios"), 0), -1);
    messages.clear();
    editor->BtnOKClick();
    EXPECT_NE(editor->result(), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Ya existe")));
    EXPECT_EQ(Plans(), 1);
}

TEST_F(ExercisePlanSectionTest, WeightIsChecked)
{
    ASSERT_EQ(editor->Prepare(QStringLiteral("Plan de Ejercicios"), 0), -1);
    editor->show();
    pnl->Edit20->setText(QStringLiteral("0"));
    editor->BtnOKClick();
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("\"Peso\" no parece correcto"))) << messages.first().toStdString();
    EXPECT_EQ(editor->focusWidget(), pnl->Edit20);
    editor->BtnCancelarClick();
    EXPECT_EQ(Plans(), 0);
}

// The plan-line dialog's day buttons clicked with the mouse: each click turns
// its day on or off, and a day that is on keeps its pressed look.
TEST_F(ExercisePlanSectionTest, DayButtonsClickedWithTheMouseStay)
{
    ExerciseCatalogue catalogue(context->facade());
    TDlgEditEjercicio dlg(context->facade(), catalogue);
    dlg.Row = Row(27001000, 30, QStringLiteral("-------"));
    dlg.show();
    QApplication::processEvents();
    for (int d : {0, 2, 4, 2})
        QTest::mouseClick(dlg.BtnDias[size_t(d)], Qt::LeftButton);
    // The release of the click's look runs on a timer at most 100 ms after
    // the press: wait until a timer started later than it has fired.
    bool released = false;
    QTimer::singleShot(200, Qt::PreciseTimer, qApp, [&released] { released = true; });
    WaitFor([&released] { return released; }, 30000);
    EXPECT_EQ(dlg.Row.Dias, QStringLiteral("L---V--"));
    EXPECT_EQ(dlg.BtnDias[0]->BtnState, PaintedButtonState::Pressed);
    EXPECT_EQ(dlg.BtnDias[4]->BtnState, PaintedButtonState::Pressed);
    EXPECT_NE(dlg.BtnDias[2]->BtnState, PaintedButtonState::Pressed);
}

} // namespace
