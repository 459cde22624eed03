// The file page's text sheets on a seeded demo patient with cash entries,
// appointments, attachments, surveys, diet conditions, an objectives plan and
// body-type ratios: the sheets drawn from the loaders, the balance stored
// once after the page has painted, and screenshots of the sections.
#include "filepage/ui/PageSheets.h"
#include "filepage/ElementRenderer.h"
#include "filepage/Sheets.h"
#include "charts/ThermometerScale.h"
#include "patients/MedicinesSelection.h"
#include "platform/canvas/RecordingCanvas.h"
#include "filepage/ui/UnitChdScroll.h"

#include "app/ProgramContext.h"
#include "core/DateText.h"
#include "core/RecordText.h"
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Query.h"
#include "support/DemoBank.h"
#include "patients/DemoPatients.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>

namespace {

// Id of the patient that the seeded records point to through their Ref field. The same number
// serves as the record id when the tests read or change the patient's own card.
const QString Patient = QStringLiteral("12000001");

// A test calls seed() first and openPage() second, because openPage() loads the patient and fills
// the sheets from what is stored at that moment. The tests that check only options or colours
// build their own page and need neither.
class SheetsPageTest : public ProgramFixture
{
protected:
    // A failed ASSERT in a helper returns from that helper alone. The failure is recorded, but
    // seed() goes on with its next record.
    void post(const QString& id, const QString& campos) { ASSERT_TRUE(context->facade().PostReg(id, campos)); }

    // A date-time as the store writes numbers, with a decimal comma.
    static QString comma(double v) { return QString::number(v, 'f', 4).replace(u'.', u','); }

    // Everything is dated relative to Today, and the expected numbers in the tests below follow
    // from these records. Changing an amount, a date or the number of entries here means changing
    // those expectations too.
    void seed()
    {
        ASSERT_EQ(DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, Today).size(), 5);
        const QString ref = QStringLiteral("|Ref:") + Patient;
        // The entries are 14 days apart: i = 1 falls on Today - 56 and i = 5 on Today itself. The
        // first four are paid in full and the fifth is left unpaid, which gives the balance its
        // value.
        for (int i = 1; i <= 5; ++i)
            post(QStringLiteral("1500000%1").arg(i), ref + QStringLiteral("|Fecha:%1|Concepto:Consulta~Revisión %2|Debe:45|Paga:%3|")
                                                         .arg(Today - 70 + 14 * i)
                                                         .arg(i)
                                                         .arg(i < 5 ? 45 : 0));
        // The appointments are posted oldest first, while the sheet lists them newest first, so a
        // list left in posting order would fail the checks. This one is the oldest and the one
        // marked Terminada.
        post(QStringLiteral("19000001"), ref + QStringLiteral("|Cita:%1|Texto:Revisión mensual|Terminada:True|").arg(comma(Today - 30 + 0.4)));
        post(QStringLiteral("19000002"), ref + QStringLiteral("|Cita:%1|Texto:Bioimpedancia|Avisado:True|").arg(comma(Today + 10 + 0.5)));
        post(QStringLiteral("19000003"), ref + QStringLiteral("|Cita:%1|Texto:Ajuste de dieta|").arg(comma(Today + 40 + 0.4)));
        post(QStringLiteral("13900001"), ref + QStringLiteral("|Tabla:Fichero|Fecha:%1|File:analitica.pdf|Texto:Analítica de sangre|").arg(Today - 20));
        // A survey takes three kinds of record: this heading, the questions that name it in Padre,
        // and the patient's answers, which name their question in Idcar. The two answers below are
        // what the characteristics dataset counts.
        post(QStringLiteral("21000001"), QStringLiteral("|Nombre:Hábitos alimentarios|"));
        post(QStringLiteral("21000002"), QStringLiteral("|Nombre:Comidas al día|Orden:1|Padre:21000001|"));
        post(QStringLiteral("21000003"), QStringLiteral("|Nombre:Picoteo|Orden:2|Padre:21000001|"));
        post(QStringLiteral("22000001"), ref + QStringLiteral("|Idcar:21000002|Valor:4|"));
        post(QStringLiteral("22000002"), ref + QStringLiteral("|Idcar:21000003|Valor:A media tarde|"));
        // The stored card is read, one item is changed and the whole text is posted back, so the
        // other items of the demo patient travel along.
        QString ficha = context->facade().GetReg(Patient);
        SetRegStr(ficha, QStringLiteral("Exclusiones"), QStringLiteral(".F12.A3."));
        post(Patient, ficha);
        // The plan's figures agree with each other: 500 g a week for 12 weeks is 6 kg, from 80
        // down to 74, and 1520 + 300 kcal gives the 1820 of maintenance. EvolucionPlan lists
        // weights half a kilogram apart, separated by "~". PesoInicial and PorFatObj are also the
        // source of the numbers expected in the classic goal test.
        post(QStringLiteral("13900002"), ref + QStringLiteral("|Tabla:PlanDieta4|Fecha:%1|PesoInicial:80|PesoDeseado:74|"
                                                             "GramosPorSemana:500|SemanasPlan:12|PorFat:31|PorFatObj:26|"
                                                             "PorACT:50|PorACTObj:54|KcBasal:1520|KcActividad:300|"
                                                             "ActividadFisicaTexto:Ligera|KcMantenimiento:1820|KcDieta:1500|"
                                                             "EvolucionPlan:79,5~79~78,5~78~77,5~77|Altura:165|EstadoXBMI:Sobrepeso|")
                                                          .arg(Today - 1));
        post(QStringLiteral("13900003"), ref + QStringLiteral("|Tabla:Antropometria|Fecha:%1|IndCC:0,95|IndCM:1,5|Tipologia:Androide|")
                                                          .arg(Today - 1));
        // The body-type pictures where the program looks for them.
        const QDir from(QStringLiteral(Q11_SOURCE_DIR "/data/Ibody"));
        // QFile::copy does not create folders, so the target folder has to exist before the loop.
        QDir(root.path()).mkpath(QStringLiteral("Ibody"));
        for (const QString& f : from.entryList({QStringLiteral("*.bmp")}))
            QFile::copy(from.filePath(f), QDir(root.path()).filePath(QStringLiteral("Ibody/") + f));
    }

    // Returns a page that is shown and filled for the patient at the date Today. The page keeps
    // working with the fixture's state, so a test can read results such as the cash balance from
    // there. The steps go in order: settings, patient, page, selected date, filling, and last the
    // layout of the sheets.
    std::unique_ptr<TChdScroll> openPage()
    {
        // The settings of these five titles are written before the page exists, so the page starts
        // from known values and not from whatever the settings would give by default.
        for (const char* h : {"TiFichaPaciente", "TiPlanDeObjetivos", "TiAntropometria", "TiPlanDeEjercicios", "TiTablaDeDatos"})
            context->appIni().WriteInteger(QStringLiteral("ChdScroll"), QString::fromLatin1(h) + QStringLiteral("_Tag"), 0);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void and this one
        // returns the page.
        EXPECT_TRUE(context->facade().CargarPacienteID(Patient, false));
        auto page = std::make_unique<TChdScroll>(*context, state);
        page->resize(1400, 1100);
        page->show();
        // Handles the events queued by show() before the date is chosen and the sheets are filled.
        QApplication::processEvents();
        page->state().setFechaRegistroSel(Today);
        page->Rellenar(false);
        page->RecolocaBandejas(true, true);
        return page;
    }

    // Counts the ids in the "|"-separated list of the patient's balance records. Skipping empty
    // parts matters for an empty list, which would otherwise split into one empty piece and count
    // as 1. In the filter the separators around the reference are written as <124>, the character
    // code of "|".
    int balanceRecords()
    {
        return int(context->facade()
                       .GetList(16000001, 0, QStringLiteral("<124>Ref:") + Patient + QStringLiteral("<124>"), {}, {})
                       .split(u'|', Qt::SkipEmptyParts)
                       .size());
    }

    static constexpr TDateTime Today = 46374; // 18/12/2026
    // Declared in the fixture so that it outlives the page, which is a local of the test body and
    // is destroyed first.
    PatientPageState state;
};

// The page is first rendered in compact mode and then in the classic layout, where the cash,
// appointment and survey data are checked. After that the test scrolls from title to title,
// checking and saving the plan, the body type, the exercises and the data table.
TEST_F(SheetsPageTest, ManagementSheetsFromTheLoadersAndTheBalanceStoredOnce)
{
    seed();
    auto page = openPage();
    SaveScreenshot(page.get(), QStringLiteral("Sheets-management-compact"));
    // sendEvent delivers the key at once and does not take ownership, so the event may live on the
    // stack and the mode can be checked on the lines that follow.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_9, Qt::ControlModifier); // compact mode off
    QApplication::sendEvent(page.get(), &press);
    PageModel& m = page->page();
    ASSERT_FALSE(m.ModoCompacto);

    // The cash sheet: five entries cut to three rows, and the balance.
    const PageElement* caja = m.find(QStringLiteral("PtCaja"));
    ASSERT_NE(caja, nullptr);
    EXPECT_GT(caja->height, 100);
    // Five charges of 45 make 225 and four payments make 180, so the patient owes 45 and the
    // balance is negative.
    EXPECT_DOUBLE_EQ(state.Caja_Saldo, -45);
    // The loader keeps the five entries even though the sheet draws three of them.
    EXPECT_EQ(page->hojas().CdsCaja(false).rows.size(), 5u);
    EXPECT_EQ(page->hojas().CdsCitas(false).front().Texto, QStringLiteral("Ajuste de dieta"));
    // The same rows as datasets: the appointments by minus their date.
    dataset::DataSet& citas = page->hojas().CdsCitasDataSet();
    // Sorted by minus the date, -46414.4 comes before -46384.5 and -46344.4, so the first row is
    // the latest appointment and the last row is the finished one. The count is asserted because
    // the rows are read right after it.
    ASSERT_EQ(citas.recordCount(), 3);
    citas.first();
    EXPECT_EQ(citas.fieldByName(u"Texto").asString(), QStringLiteral("Ajuste de dieta"));
    EXPECT_EQ(citas.fieldByName(u"TextoMixto").asString(), QStringLiteral("Ajuste de dieta"));
    citas.last();
    EXPECT_TRUE(citas.fieldByName(u"Terminada").asBoolean());
    EXPECT_EQ(page->hojas().CdsCajaDataSet().recordCount(), 5);
    EXPECT_EQ(page->hojas().CdsCaracteristicasDataSet().recordCount(), 2);
    // By now the page has been laid out in both modes, and there is still a single balance record.
    ASSERT_EQ(balanceRecords(), 1);
    EXPECT_TRUE(page->hojas().CondicionesDietaStr.startsWith(QStringLiteral("FAMILIAS EXCLUIDAS: ")));
    SaveScreenshot(page.get(), QStringLiteral("Sheets-management"));

    // Another full render: the balance is equal, nothing is written.
    QString stored = context->facade().GetReg(
        context->facade().GetList(16000001, 0, QStringLiteral("<124>Ref:") + Patient + QStringLiteral("<124>"), {}, {}).section(u'|', 0, 0));
    page->RecolocaBandejas(true, true);
    EXPECT_EQ(balanceRecords(), 1);
    // The count would not show that the existing record had been overwritten with other content,
    // so its full text is compared as well.
    EXPECT_EQ(context->facade().GetReg(
                  context->facade().GetList(16000001, 0, QStringLiteral("<124>Ref:") + Patient + QStringLiteral("<124>"), {}, {}).section(u'|', 0, 0)),
              stored);

    page->ShowTitle(QStringLiteral("TiPlanDeObjetivos"));
    // ShowTitle starts an animated scroll. The loop calls the timer's handler directly, without
    // waiting for real time, and the limit of 200 steps keeps a scroll that does not end from
    // hanging the test.
    for (int i = 0; i < 200 && page->TimImaScroll.isActive(); ++i)
        page->TimImaScrollTimer();
    const PageElement* plan = m.find(QStringLiteral("PtPlan"));
    ASSERT_NE(plan, nullptr);
    EXPECT_TRUE(plan->visible);
    EXPECT_GT(plan->height, 150);
    SaveScreenshot(page.get(), QStringLiteral("Sheets-plan"));

    page->ShowTitle(QStringLiteral("TiAntropometria"));
    for (int i = 0; i < 200 && page->TimImaScroll.isActive(); ++i)
        page->TimImaScrollTimer();
    const PageElement* tipologia = m.find(QStringLiteral("PtTipologia"));
    ASSERT_NE(tipologia, nullptr);
    EXPECT_EQ(tipologia->height, 298);
    SaveScreenshot(page.get(), QStringLiteral("Sheets-typology"));

    page->ShowTitle(QStringLiteral("TiPlanDeEjercicios"));
    for (int i = 0; i < 200 && page->TimImaScroll.isActive(); ++i)
        page->TimImaScrollTimer();
    SaveScreenshot(page.get(), QStringLiteral("Sheets-exercise"));

    // The data table: built once, its names are hot zones, and it scrolls
    // sideways.
    page->ShowTitle(QStringLiteral("TiTablaDeDatos"));
    for (int i = 0; i < 200 && page->TimImaScroll.isActive(); ++i)
        page->TimImaScrollTimer();
    const DataTable& tabla = page->hojas().CdsTablaDeDatos();
    // The rows and columns below are read from this table, so the test stops here if it has not
    // been built.
    ASSERT_TRUE(tabla.open);
    EXPECT_GE(tabla.columnas.size(), 5);
    EXPECT_FALSE(tabla.filas.empty());
    PageElement* t = m.find(QStringLiteral("PtTablaDeDatos"));
    ASSERT_NE(t, nullptr);
    EXPECT_GT(t->height, 200);
    // The page keeps the hot zones of its elements in one list, and each zone carries the tab
    // order of its element. Comparing it picks out the zones that belong to the data table.
    const int tabOrder = m.tabOrderOf(t->name);
    int zonas = 0;
    for (const auto& z : m.Zonas)
        zonas += z.LocalTabOrder == tabOrder ? 1 : 0;
    // One row may be without a zone. The size is turned into an int before subtracting, because an
    // unsigned 0 - 1 would wrap to a huge number.
    EXPECT_GE(zonas, int(tabla.filas.size()) - 1);
    SaveScreenshot(page.get(), QStringLiteral("Sheets-data-table"));
    // Dragged 160 px to the left (a full repaint would scroll it back).
    QApplication::processEvents();
    page->hojas().OffsetXTDD = 160;
    // Draws this one element again with the new offset and leaves the rest of the page as it is.
    page->render(*t, 0);
    const QImage scrolled = page->image(t->name)->bitmap();
    EXPECT_TRUE(scrolled.save(ScreenshotPath(QStringLiteral("Sheets-data-table-scrolled"))));
}

} // namespace

namespace {

// The diet conditions read their names from the practice's food bank, which
// the page opens once for all its renders.
class SheetsBankTest : public ProgramFixture
{
protected:
    // The demo data with its food bank goes into the root folder before the base SetUp runs, so
    // the program context is created on a folder that already holds it.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
    }
};

TEST_F(SheetsBankTest, ConditionNamesFromTheCurrentBankOpenedOnce)
{
    const QString bank = QDir(root.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName);
    int familia = 0;
    QString nombre;
    {
        // The test reads the bank through its own connection, inside a block that ends before the
        // page opens the same file.
        TVM_Q11 vm(QStringLiteral("Lee"), root.path());
        vm.OpenBDA(bank, false);
        // Taking the lowest id from the bank itself keeps the test independent of which families
        // the demo bank holds, as long as there is one.
        db::Query q(vm.database(), QStringLiteral("SELECT Id, Nombre FROM Fam ORDER BY Id LIMIT 1"));
        ASSERT_TRUE(q.next());
        familia = int(q.value(0).toLongLong());
        nombre = q.text(1);
        vm.CloseBDA();
    }
    QString ficha = context->facade().GetReg(Patient);
    // An empty text means that the patient is not stored yet, so a minimal card is used.
    if (ficha.isEmpty())
        ficha = QStringLiteral("|Tabla:Paciente|Nombre:Lucía|Sexo:2|");
    // Two excluded families: one that the bank has and 999999, which it is expected to lack and
    // which must show as "<Fam999999>".
    SetRegStr(ficha, QStringLiteral("Exclusiones"), QStringLiteral(".F%1.F999999.").arg(familia));
    ASSERT_TRUE(context->facade().PostReg(Patient, ficha));
    context->appIni().WriteInteger(QStringLiteral("ChdScroll"), QStringLiteral("TiFichaPaciente_Tag"), 0);
    ASSERT_TRUE(context->facade().CargarPacienteID(Patient, false));
    PatientPageState state;
    TChdScroll page(*context, state);
    // Set before the page is shown, so the first render already asks for this bank. The lambda
    // holds its own copy of the path.
    page.hojas().bancoActual = [bank] { return bank; };
    page.resize(1400, 900);
    page.show();
    QApplication::processEvents();
    page.state().setFechaRegistroSel(46374);
    page.Rellenar(false);
    page.RecolocaBandejas(true, true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_9, Qt::ControlModifier); // compact mode off: the sheets drawn
    QApplication::sendEvent(&page, &press);
    ASSERT_FALSE(page.page().ModoCompacto);
    page.RecolocaBandejas(true, true);
    EXPECT_EQ(page.hojas().CondicionesDietaStr,
              QStringLiteral("FAMILIAS EXCLUIDAS: Familia %1, Familia <Fam999999>.\r\n").arg(nombre));
    // The page has been laid out several times by now, so a bank reopened for each render would
    // give a higher count.
    EXPECT_EQ(page.hojas().banco().aperturas(), 1);
}

// The medicines sheet names each drug from the interaction bank's list, as
// the page's medicine selector does; an id the bank lacks shows as "<id>".
TEST_F(SheetsPageTest, MedicinesSheetNamesTheDrugs)
{
    seed();
    QString ficha = context->facade().GetReg(Patient);
    // The ids are separated by "~". Of these two, 7 is in the list supplied below and 99 is not,
    // which covers both a name and the "<id>" form.
    SetRegStr(ficha, QStringLiteral("Medicamentos"), QStringLiteral("7~99~"));
    post(Patient, ficha);
    // The drug list is supplied before the page opens, so its sheets are filled with these names.
    context->moduleTable<InteractionDrugsLink>().drugs = [] {
        return std::vector<InteractionDrug>{{3, QStringLiteral("Atorvastatina")}, {7, QStringLiteral("Warfarina")}};
    };
    auto page = openPage();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_9, Qt::ControlModifier); // compact mode off: the sheets drawn
    QApplication::sendEvent(page.get(), &press);
    PageElement* sheet = page->page().find(QStringLiteral("PtMedicamentos"));
    ASSERT_NE(sheet, nullptr);

    // The render environment keeps a pointer to this object, so it has to stay alive until the
    // last GenEndDrag call.
    const SheetEnv sheets = page->hojas().env();
    RenderEnv env;
    env.hojas = &sheets;
    // Passes 2 and 1 run before pass 0, each on a canvas that is then dropped. The texts checked
    // below come from pass 0 alone.
    for (const int pass : {2, 1}) {
        RecordingCanvas c(QSize(sheet->width, sheet->height));
        GenEndDrag(*sheet, c, pass, env);
    }
    RecordingCanvas paint(QSize(sheet->width, sheet->height));
    GenEndDrag(*sheet, paint, 0, env);
    // The drawn pieces are joined with spaces, so the check does not depend on where on the sheet
    // a name was placed.
    QString drawn;
    for (const CanvasRecord& r : paint.recordsOf(CanvasRecord::Kind::Text))
        drawn += r.text + u' ';
    EXPECT_TRUE(drawn.contains(QStringLiteral("Warfarina"))) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains(QStringLiteral("<99>"))) << drawn.toStdString();
    SaveScreenshot(page.get(), QStringLiteral("Sheets-management-medicines"));
    context->moduleTable<InteractionDrugsLink>().drugs = nullptr;
}

// The installation's options of section "Instalacion" are read when the page
// is made: with "UsarColoresPorCampo" a rise of fat mass in the data table is red.
TEST_F(SheetsPageTest, InstallationOptionsReadWhenThePageIsMade)
{
    const QColor green(0, 0x80, 0), red(0xFF, 0, 0);
    {
        // This page is made before the options are written and shows the defaults: both off, and
        // the colour passed in comes back unchanged. Its block ends before the settings change.
        TChdScroll page(*context, state);
        EXPECT_FALSE(page.UsarColoresPorCampo);
        EXPECT_FALSE(page.UsarGrasaDir);
        EXPECT_EQ(page.ColorSegunElElCampo(green, QStringLiteral("Masa Grasa|MG|kg")), green);
    }
    context->appIni().WriteBool(QStringLiteral("Instalacion"), QStringLiteral("UsarColoresPorCampo"), true);
    context->appIni().WriteBool(QStringLiteral("Instalacion"), QStringLiteral("UsarGrasaDir"), true);
    TChdScroll page(*context, state);
    EXPECT_TRUE(page.UsarColoresPorCampo);
    EXPECT_TRUE(page.UsarGrasaDir);
    // The same call as above now turns green into red, so the difference comes from the option. No
    // patient is loaded and the page is not shown: creating it is enough to read the options.
    EXPECT_EQ(page.ColorSegunElElCampo(green, QStringLiteral("Masa Grasa|MG|kg")), red);
}

// In the classic layout the fat-goal thermometer reads the plan's starting
// weight ("PesoInicial", the item the plan keeps) as the objectives-plan
// editor does: the fat mass over 80 kg, with the 26 % objective.
TEST_F(SheetsPageTest, FatGoalInTheClassicLayoutFromThePlansStartingWeight)
{
    seed();
    auto page = openPage();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_9, Qt::ControlModifier);
    QApplication::sendEvent(page.get(), &press);
    ASSERT_FALSE(page->page().ModoCompacto);
    const PageElement* goal = page->page().find(QStringLiteral("PtPdoMG"));
    ASSERT_NE(goal, nullptr);
    EXPECT_TRUE(goal->visible);

    // The test describes the thermometer to SetUpScale by hand, for the same element and layout as
    // the page shows, because the computed value is easier to check than the drawing.
    ScaleInputs in;
    in.state = &page->state();
    in.escala = QStringLiteral("%MG");
    in.incluirObjetivo = true;
    in.modoCompacto = false;
    in.elementName = QStringLiteral("PtPdoMG");
    const std::optional<ScaleDescription> d = SetUpScale(in);
    ASSERT_TRUE(d.has_value());
    const double fatMass = GetRegImporte(page->state().RegBioimpedancia, QStringLiteral("MG"));
    // With a fat mass of 0 the comparison below would hold for whatever weight was used as
    // divisor.
    ASSERT_GT(fatMass, 0);
    // The 80 is the plan's PesoInicial: 20 kg of fat, for example, would read as 25 %. The
    // objective of 26 is the plan's PorFatObj.
    EXPECT_NEAR(d->Value, fatMass * 100 / 80, 1e-9);
    EXPECT_DOUBLE_EQ(d->Objetivo, 26);
    page->ShowTitle(QStringLiteral("TiPlanDeObjetivos"));
    for (int i = 0; i < 200 && page->TimImaScroll.isActive(); ++i)
        page->TimImaScrollTimer();
    SaveScreenshot(page.get(), QStringLiteral("Sheets-classic-goal-charts"));
}

} // namespace
