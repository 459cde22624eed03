// The file page window of a demo patient on a real data root: the sections
// laid out as the page model places them, a header's expand button
// collapsing its section with the state kept in the INI file, the offset
// kept over a refill, the eased scroll, hot-zone hints, the side panels
// saved and limited, and the main window showing the page when a patient is
// loaded.
#include "filepage/ui/UnitChdScroll.h"
#include "filepage/ui/UnitFrameHistorico.h"

#include "app/ProgramContext.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/UnitModDic.h"
#include "patients/CurrentPatientState.h"
#include "patients/DemoPatients.h"
#include "patients/ui/PatientsLinks.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/PaintedPixels.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/StubDietWindow.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>

namespace {

const QString Patient = QStringLiteral("12000001");
const QString Section = QStringLiteral("ChdScroll");

class FilePageTest : public ProgramFixture
{
protected:
    void post(qint64 id, const QString& campos)
    {
        ASSERT_TRUE(context->facade().PostReg(QString::number(id), campos));
    }

    // The demo patient with a weight check, a body-composition reading,
    // anthropometry and control values, all on one day.
    void demoPatient()
    {
        const QString born = FloatToGeneralText(EncodeDate(1992, 3, 14));
        post(12000001, QStringLiteral("|Tabla:Paciente|Nombre:Lucía|Apellidos:Martín Ortega|Sexo:2|FechaNacimiento:")
                           + born + u'|');
        post(17000001, QStringLiteral("|Tabla:Parametro|Nombre:Glucosa|"));
        post(13000001, QStringLiteral("|Ref:12000001|Tabla:PesoIdeal|Fecha:46300|Peso:68|Altura:165|"));
        post(13000002, QStringLiteral("|Ref:12000001|Tabla:BioImpedancia|Fecha:46300|Peso:68|MG:21|IMC:25|ACT:33|"
                                      "IndiceMuscular:6|MasaMuscular:44|MasaOsea:2,5|PorGrasaVisceral:6|MB:1400|"));
        post(13000003, QStringLiteral("|Ref:12000001|Tabla:Antropometria|Fecha:46300|Cintura:82|Cadera:100|Muslo:60|"
                                      "Tipologia:Ginoide|"));
        post(13000004, QStringLiteral("|Ref:12000001|Tabla:Valores|Fecha:46300|17000001:98|"));
    }

    void expand(std::initializer_list<const char*> headers)
    {
        for (const char* header : headers)
            context->appIni().WriteInteger(Section, QString::fromLatin1(header) + QStringLiteral("_Tag"), 0);
    }

    // A page of the demo patient laid out at the window's size.
    std::unique_ptr<TChdScroll> openPage(const QSize& size)
    {
        EXPECT_TRUE(context->facade().CargarPacienteID(Patient, false));
        auto page = std::make_unique<TChdScroll>(*context, state);
        page->resize(size);
        page->show();
        QApplication::processEvents();
        page->state().setFechaRegistroSel(46300);
        page->Rellenar(false);
        page->RecolocaBandejas(true, true);
        return page;
    }

    static void click(QWidget* w, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        const QPointF global = w->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }

    static void finishScroll(TChdScroll& page)
    {
        for (int i = 0; i < 100 && page.TimImaScroll.isActive(); ++i)
            page.TimImaScrollTimer();
    }

    PatientPageState state;
};

// Every element's image stands where the model placed it, and only the
// visible ones show.
void ExpectImagesFollowTheModel(TChdScroll& page)
{
    for (const PageElement& e : page.page().elements()) {
        const PageImage* im = page.image(e.name);
        ASSERT_NE(im, nullptr) << e.name.toStdString();
        EXPECT_EQ(im->isVisibleTo(page.Sbx), e.visible) << e.name.toStdString();
        if (e.visible) {
            EXPECT_EQ(im->geometry(), QRect(e.left, e.top, e.width, e.height)) << e.name.toStdString();
        }
    }
}

TEST_F(FilePageTest, DemoPatientSectionsLaidOutFromTheModel)
{
    demoPatient();
    expand({"TiFichaPaciente", "TiControlDePeso", "TitCC1", "TiAntropometria", "TiValoresDeControl"});
    auto page = openPage({1400, 1100});
    PageModel& m = page->page();
    const int w = page->Sbx->width();
    // History (205) and strip (82) panels at their default widths.
    EXPECT_EQ(w, 1400 - 205 - 82 - 4); // and the right margin strip
    EXPECT_EQ(m.SbxWidth, w);

    ExpectImagesFollowTheModel(*page);
    const PageElement* ficha = m.find(QStringLiteral("TiFichaPaciente"));
    EXPECT_EQ(QRect(ficha->left, ficha->top, ficha->width, ficha->height), QRect(0, 10, w, 30));
    // Compact mode: the data sheets are 48 x 48 tiles showing their icon.
    const PageElement* caja = m.find(QStringLiteral("PtCaja"));
    EXPECT_EQ(QSize(caja->width, caja->height), QSize(48, 48));
    EXPECT_EQ(page->button(QStringLiteral("BtnEditApuntesCaja"))->geometry(), QRect(0, 0, 48, 48));
    EXPECT_EQ(page->button(QStringLiteral("BtnEditApuntesCaja"))->HelpKeyword, QStringLiteral("Euro_SI+Paciente_ID"));
    EXPECT_FALSE(page->button(QStringLiteral("BtnMasApunte"))->isVisibleTo(page.get()));
    // The group band of the body composition sits alone at left 25.
    const PageElement* band = m.find(QStringLiteral("FbCompo"));
    EXPECT_TRUE(band->visible);
    EXPECT_EQ(band->left, 25);
    EXPECT_EQ(band->width, w - 50);
    // Capped thermometers are 500 x 75 in compact mode.
    const PageElement* imc = m.find(QStringLiteral("PtImc"));
    EXPECT_TRUE(imc->visible);
    EXPECT_EQ(QSize(imc->width, imc->height), QSize(500, 75));
    EXPECT_FALSE(m.find(QStringLiteral("PtBiva"))->visible);
    // Sections without records are hidden, and so are their tabs.
    EXPECT_FALSE(page->image(QStringLiteral("TiRiesgo"))->isVisibleTo(page.get()));
    EXPECT_TRUE(page->tab(QStringLiteral("BtnVRPestaña3"))->isVisibleTo(page.get()));
    EXPECT_FALSE(page->tab(QStringLiteral("BtnVRPestaña8"))->isVisibleTo(page.get()));
    // One thermometer for the control value, under its header.
    const PageElement* valor = m.find(QStringLiteral("PtValor1"));
    ASSERT_NE(valor, nullptr);
    EXPECT_TRUE(valor->visible);
    EXPECT_GT(valor->top, m.find(QStringLiteral("TiValoresDeControl"))->top);
    // The header painted its band, the element its frame.
    EXPECT_EQ(page->image(QStringLiteral("TitCC1"))->bitmap().size(), QSize(w, 30));
    EXPECT_EQ(page->image(QStringLiteral("PtImc"))->bitmap().size(), QSize(500, 75));
    // The refill painted the sheets' buttons but not the headers' own.
    const int editRenders = page->button(QStringLiteral("BtnEditApuntesCaja"))->renders();
    const int expandRenders = page->button(QStringLiteral("BtnIcoExpCC"))->renders();
    page->Rellenar(true);
    EXPECT_EQ(page->button(QStringLiteral("BtnEditApuntesCaja"))->renders(), editRenders + 2 + 1);
    EXPECT_EQ(page->button(QStringLiteral("BtnIcoExpCC"))->renders(), expandRenders);
    EXPECT_EQ(page->button(QStringLiteral("BtnIcoExpCC"))->HelpKeyword, QStringLiteral("Compress"));
    SaveScreenshot(page.get(), QStringLiteral("ChdScroll-demo-patient"));

    // Another patient without control values: the thermometer's image goes.
    post(12000002, QStringLiteral("|Tabla:Paciente|Nombre:Otro|"));
    ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000002"), false));
    page->Rellenar(false);
    page->RecolocaBandejas(true, true);
    EXPECT_EQ(page->image(QStringLiteral("PtValor1")), nullptr);
    ExpectImagesFollowTheModel(*page);
}

TEST_F(FilePageTest, ExpandButtonCollapsesAndTheStateSurvivesInTheIni)
{
    demoPatient();
    expand({"TiFichaPaciente", "TitCC1", "TiAntropometria"});
    auto page = openPage({1400, 1100});
    PageModel& m = page->page();
    // A section without a key starts collapsed and its key is written.
    EXPECT_EQ(context->appIni().ReadString(Section, QStringLiteral("TiControlDePeso_Tag"), {}), QStringLiteral("-1"));
    EXPECT_FALSE(m.find(QStringLiteral("PtImc2"))->visible);

    ASSERT_TRUE(m.find(QStringLiteral("PtIndCC"))->visible);
    const int nextHeader = m.find(QStringLiteral("TiValoresDeControl"))->top;
    click(page->button(QStringLiteral("BtnIcoExpAntropometria")));
    EXPECT_EQ(m.find(QStringLiteral("TiAntropometria"))->tag, -1);
    EXPECT_EQ(context->appIni().ReadInteger(Section, QStringLiteral("TiAntropometria_Tag"), 0), -1);
    EXPECT_FALSE(page->image(QStringLiteral("PtIndCC"))->isVisibleTo(page.get()));
    // The following header moves up: 30 px header + 5 px below a collapsed one.
    const PageElement* antro = m.find(QStringLiteral("TiAntropometria"));
    EXPECT_EQ(m.find(QStringLiteral("TiValoresDeControl"))->top, antro->top + 30 + 5);
    EXPECT_LT(m.find(QStringLiteral("TiValoresDeControl"))->top, nextHeader);
    ExpectImagesFollowTheModel(*page);
    SaveScreenshot(page.get(), QStringLiteral("ChdScroll-antropometria-collapsed"));

    // A new page reads the state back.
    page.reset();
    auto again = openPage({1400, 1100});
    EXPECT_EQ(again->page().find(QStringLiteral("TiAntropometria"))->tag, -1);
    EXPECT_EQ(again->page().find(QStringLiteral("TitCC1"))->tag, 0);
    EXPECT_FALSE(again->page().find(QStringLiteral("PtIndCC"))->visible);

    // Shift expands every section but writes only the clicked key.
    click(again->button(QStringLiteral("BtnIcoExpAntropometria")), Qt::ShiftModifier);
    for (const PageElement& e : again->page().elements())
        if (e.isHeader()) {
            EXPECT_EQ(e.tag, 0) << e.name.toStdString();
        }
    EXPECT_EQ(context->appIni().ReadInteger(Section, QStringLiteral("TiAntropometria_Tag"), -1), 0);
    EXPECT_EQ(context->appIni().ReadInteger(Section, QStringLiteral("TiControlDePeso_Tag"), 0), -1);
    EXPECT_TRUE(again->page().find(QStringLiteral("PtImc2"))->visible);
}

TEST_F(FilePageTest, EasedScrollAndTheOffsetOverARefill)
{
    demoPatient();
    expand({"TiFichaPaciente", "TiControlDePeso", "TitCC1", "TiAntropometria", "TiValoresDeControl"});
    auto page = openPage({1400, 500});
    PageModel& m = page->page();
    ASSERT_GE(m.SbxOfsetYMax, 900);

    // Each step goes a third of the way; the last one ends 1 px short.
    page->ScrollTo(-900);
    std::vector<int> offsets;
    for (int i = 0; i < 40 && page->TimImaScroll.isActive(); ++i) {
        page->TimImaScrollTimer();
        offsets.push_back(m.SbxOfsetY);
    }
    const std::vector<int> expected = {-300, -500, -633, -722, -781, -821, -847, -865, -877,
                                       -885, -890, -893, -895, -897, -898, -899};
    EXPECT_EQ(offsets, expected);
    EXPECT_FALSE(page->EstaHaciendoScroll);
    ExpectImagesFollowTheModel(*page);
    // Targets beyond the page are clamped.
    page->ScrollTo(-100000);
    EXPECT_EQ(page->NewPosImaScroll, -std::max(0, m.SbxOfsetYMax));

    // The wheel moves the target; a refill that keeps the offset stays put.
    page->ScrollTo(-450);
    finishScroll(*page);
    const int kept = m.SbxOfsetY;
    const int headerTop = m.find(QStringLiteral("TitCC1"))->top;
    page->Rellenar(true);
    page->RecolocaBandejas(true, true);
    finishScroll(*page);
    EXPECT_EQ(m.SbxOfsetY, kept);
    EXPECT_EQ(m.find(QStringLiteral("TitCC1"))->top, headerTop);
    SaveScreenshot(page.get(), QStringLiteral("ChdScroll-scrolled"));

    // Without keeping it the page goes back to the top.
    page->Rellenar(false);
    page->RecolocaBandejas(true, true);
    EXPECT_EQ(m.SbxOfsetY, 0);
    EXPECT_EQ(page->NewPosImaScroll, 0);
    EXPECT_EQ(m.find(QStringLiteral("TiFichaPaciente"))->top, 10);

    // A tab eases the page to its section's header, 8 px below the top.
    page->tab(QStringLiteral("BtnVRPestaña7"))->Click();
    finishScroll(*page);
    EXPECT_NEAR(m.find(QStringLiteral("TiAntropometria"))->top, 8, 1);
    EXPECT_EQ(page->tab(QStringLiteral("BtnVRPestaña7"))->BtnState, PaintedButtonState::Pressed);
    EXPECT_NE(page->tab(QStringLiteral("BtnVRPestaña1"))->BtnState, PaintedButtonState::Pressed);
}

TEST_F(FilePageTest, HotZoneUnderTheMouseGivesItsHint)
{
    demoPatient();
    expand({"TitCC1"});
    auto page = openPage({1400, 1100});
    PageModel& m = page->page();
    const int imc = m.tabOrderOf(QStringLiteral("PtImc"));
    // Zones of our own in place of the ones the thermometers gave.
    m.Zonas.clear();
    m.AgregaZona(QRect(QPoint(40, 30), QPoint(10, 10)), imc, 7, QStringLiteral("IMC 25"));
    m.AgregaZona(QRect(QPoint(60, 10), QPoint(80, 30)), imc, 8, QStringLiteral(" "));
    PageImage* im = page->image(QStringLiteral("PtImc"));
    const auto move = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), im->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(im, &e);
    };
    move({20, 20});
    EXPECT_EQ(m.ZonaBajoElRaton, 0);
    EXPECT_EQ(im->toolTip(), QStringLiteral("IMC 25"));
    EXPECT_EQ(page->ZonaEnControl, im);
    // A blank text keeps the hint that was shown; outside any zone it clears.
    move({70, 20});
    EXPECT_EQ(m.ZonaBajoElRaton, 1);
    EXPECT_EQ(im->toolTip(), QStringLiteral("IMC 25"));
    move({200, 60});
    EXPECT_EQ(m.ZonaBajoElRaton, -1);
    EXPECT_EQ(im->toolTip(), QString());
}

// A view toggle of the menu bar is saved at once, and a page built from the
// same INI file opens with the panel as it was left; at exit the page goes
// with the main window and saves its panels once more.
TEST_F(FilePageTest, PanelToggleSurvivesANewPageAndExitSavesThePanels)
{
    demoPatient();
    expand({"TiFichaPaciente"});
    ModuleHooks& hooks = context->moduleHooks();
    {
        TFrmMDI window(*context);
        window.resize(1500, 1000);
        hooks.filePageWindow->create();
        ASSERT_TRUE(context->facade().CargarPacienteID(Patient, true));
        window.show();
        QApplication::processEvents();
        auto* page = window.ClientArea->findChild<TChdScroll*>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(hooks.filePagePanels->historyPanelVisible());
        hooks.filePagePanels->toggleHistoryPanel();
        hooks.filePagePanels->toggleMapPanel();
        EXPECT_FALSE(hooks.filePagePanels->historyPanelVisible());
        EXPECT_FALSE(context->appIni().ReadBool(Section, QStringLiteral("PnlHistorico.Visible"), true));
        EXPECT_FALSE(context->appIni().ReadBool(Section, QStringLiteral("PnlScroll.Visible"), true));
        hooks.filePagePanels->toggleMapPanel();
        EXPECT_TRUE(context->appIni().ReadBool(Section, QStringLiteral("PnlScroll.Visible"), false));

        // Keys lost meanwhile come back when the program ends.
        context->appIni().DeleteKey(Section, QStringLiteral("PnlHistorico.Visible"));
        context->appIni().DeleteKey(Section, QStringLiteral("PnlEvolutivo.Height"));
    }
    EXPECT_FALSE(context->appIni().ReadBool(Section, QStringLiteral("PnlHistorico.Visible"), true));
    EXPECT_EQ(context->appIni().ReadInteger(Section, QStringLiteral("PnlEvolutivo.Height"), 0), 185);

    auto again = openPage({1400, 1100});
    EXPECT_FALSE(again->PnlHistorico->isVisibleTo(again.get()));
    EXPECT_TRUE(again->PnlScroll->isVisibleTo(again.get()));
    EXPECT_EQ(again->Sbx->width(), 1400 - 82 - 4);
    EXPECT_EQ(again->page().SbxWidth, 1400 - 82 - 4);
    SaveScreenshot(again.get(), QStringLiteral("ChdScroll-history-panel-hidden"));
}

// The evolution panel is at least 185 px high and at most half the window's
// height; the stored height is kept for a larger window.
TEST_F(FilePageTest, EvolutionPanelHeightLimitedToHalfTheWindow)
{
    demoPatient();
    struct Case
    {
        int stored;
        int windowHeight;
        int expected;
    };
    const Case cases[] = {{900, 1100, 550}, {300, 1100, 300}, {100, 1100, 185}, {900, 300, 185}};
    for (const Case& c : cases) {
        context->appIni().WriteInteger(Section, QStringLiteral("PnlEvolutivo.Height"), c.stored);
        auto page = openPage({1400, c.windowHeight});
        EXPECT_EQ(page->PnlEvolutivo->height(), c.expected) << c.stored << " in " << c.windowHeight;
    }

    // A page that goes before it was ever given a size keeps the stored height.
    context->appIni().WriteInteger(Section, QStringLiteral("PnlEvolutivo.Height"), 900);
    std::make_unique<TChdScroll>(*context, state).reset();
    EXPECT_EQ(context->appIni().ReadInteger(Section, QStringLiteral("PnlEvolutivo.Height"), 0), 900);

    auto page = openPage({1400, 1100});
    QApplication::processEvents();
    EXPECT_EQ(page->PnlEvolutivo->height(), 550);
    EXPECT_EQ(page->Sbx->height(), 1100 - 550 - 55 - 4); // and the bottom margin strip
    SaveScreenshot(page.get(), QStringLiteral("ChdScroll-evolution-panel-limited"));
    page->resize(1400, 700);
    EXPECT_EQ(page->PnlEvolutivo->height(), 350);
    page->resize(1400, 1600);
    EXPECT_EQ(page->PnlEvolutivo->height(), 800);
    // Shown again after a toggle, the panel keeps the limit.
    page->TogglePanel(page->PnlEvolutivo);
    page->resize(1400, 1000);
    page->TogglePanel(page->PnlEvolutivo);
    EXPECT_EQ(page->PnlEvolutivo->height(), 500);
}

// The fullest patient of the demo data root, seeded as the run command
// seeds it: every section it promises is laid out with its elements.
TEST_F(FilePageTest, SeededDemoPatientShowsEverySectionOfItsFile)
{
    const TDateTime today = EncodeDate(2026, 12, 18);
    ASSERT_EQ(DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, today).size(), 5);
    for (const QString& header : SectionHeaders())
        context->appIni().WriteInteger(Section, header + QStringLiteral("_Tag"), 0);
    ASSERT_TRUE(context->facade().CargarPacienteID(Patient, false));
    auto page = std::make_unique<TChdScroll>(*context, state);
    page->resize(1400, 3200);
    page->show();
    QApplication::processEvents();
    page->state().setFechaRegistroSel(today);
    page->Rellenar(false);
    page->RecolocaBandejas(true, true);

    PageModel& m = page->page();
    ExpectImagesFollowTheModel(*page);
    for (const char* header : {"TiFichaPaciente", "TiTablaDeDatos", "TiValoresDeControl", "TiControlDePeso",
                               "TiCalorimetría", "TiRiesgo", "TiViScan", "TitCC1", "TiCCS", "TiPlanDeObjetivos",
                               "TiAntropometria", "TiPlanDeEjercicios"}) {
        const PageElement* e = m.find(QString::fromUtf8(header));
        ASSERT_NE(e, nullptr) << header;
        EXPECT_TRUE(e->visible) << header;
    }
    EXPECT_FALSE(m.find(QStringLiteral("TiPercentiles"))->visible);
    // One thermometer per control value, the impedance vector and the
    // segmental charts of the analyser's reading.
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(m.find(QStringLiteral("PtValor") + QString::number(n))->visible) << n;
    for (const char* element : {"PtBiva", "PtAF", "PtImc", "PtSomatotipo", "PtPdoEvo"})
        EXPECT_TRUE(m.find(QString::fromLatin1(element))->visible) << element;
    SaveScreenshot(page.get(), QStringLiteral("ChdScroll-demo-root-patient"));
    // The lower sections: plans, anthropometry and the exercise rows.
    page->ScrollTo(-m.SbxOfsetYMax);
    finishScroll(*page);
    ExpectImagesFollowTheModel(*page);
    SaveScreenshot(page.get(), QStringLiteral("ChdScroll-demo-root-patient-end"));
}

TEST_F(FilePageTest, MainWindowShowsThePageOfTheLoadedPatient)
{
    demoPatient();
    expand({"TiFichaPaciente", "TitCC1", "TiAntropometria"});
    TFrmMDI window(*context);
    window.resize(1500, 1000);
    ModuleHooks& hooks = context->moduleHooks();
    ASSERT_NE(hooks.filePageWindow, nullptr);
    ASSERT_NE(hooks.patientState, nullptr);
    hooks.filePageWindow->create();
    EXPECT_FALSE(hooks.filePagePanels->isActive());

    ASSERT_TRUE(context->facade().CargarPacienteID(Patient, true));
    auto* page = window.ClientArea->findChild<TChdScroll*>();
    ASSERT_NE(page, nullptr);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(hooks.filePagePanels->isActive());
    EXPECT_TRUE(hooks.filePagePanels->historyPanelVisible());
    // Other windows read the state the page filled.
    EXPECT_EQ(hooks.patientState, &page->state());
    EXPECT_TRUE(hooks.patientState->RegFichaPaciente.contains(QStringLiteral("Nombre:Lucía")));
    EXPECT_DOUBLE_EQ(hooks.patientState->FechaRegistroSel, 46300.99999);
    EXPECT_TRUE(page->page().find(QStringLiteral("TitCC1"))->visible);
    ExpectImagesFollowTheModel(*page);
    // The changes notice shows and hides through the hook.
    hooks.filePage->showChangesPanel(QStringLiteral("Cambiado"));
    EXPECT_TRUE(page->PnlCambiosEnRegistro->isVisibleTo(page));
    hooks.filePage->hideChangesPanel();
    EXPECT_FALSE(page->PnlCambiosEnRegistro->isVisibleTo(page));
    SaveScreenshot(&window, QStringLiteral("FrmMDI-file-page"));

    // A diet window in front that closes after the save question: the
    // patient's page comes back to the front, not an empty module area.
    struct DietInFront : StubDietWindow
    {
        QWidget* w = nullptr;
        bool isActive() const override { return w->isVisible(); }
        void close() override { w->hide(); }
    } diet;
    auto* dietWindow = new QLabel(QStringLiteral("Dieta"), window.ClientArea);
    window.ClientArea->layout()->addWidget(dietWindow);
    if (auto* stack = qobject_cast<QStackedLayout*>(window.ClientArea->layout()))
        stack->setCurrentWidget(dietWindow);
    dietWindow->show();
    dietWindow->raise();
    diet.w = dietWindow;
    DietWindowHook* before = hooks.dietWindow;
    hooks.dietWindow = &diet;
    QApplication::processEvents();
    EXPECT_FALSE(page->isVisible());
    EXPECT_FALSE(window.GuardarDietaActualTRV_SeCancela(true));
    QApplication::processEvents();
    EXPECT_TRUE(page->isVisible());
    hooks.dietWindow = before;
}

// Right after a patient's file opens in the main window, before any timer
// or later event runs, every tab of the page's bar shows its picture, not a
// blank box of one colour.
TEST_F(FilePageTest, TheTabsShowTheirPicturesAsSoonAsAFileOpens)
{
    demoPatient();
    TFrmMDI window(*context);
    window.resize(1500, 1000);
    context->moduleHooks().filePageWindow->create();
    window.show();
    QApplication::processEvents();

    ASSERT_TRUE(context->facade().CargarPacienteID(Patient, true));
    auto* page = window.ClientArea->findChild<TChdScroll*>();
    ASSERT_NE(page, nullptr);
    int shown = 0;
    for (auto* tab : page->PnlPestanas->findChildren<PaintedImageButton*>()) {
        if (!tab->isVisibleTo(page->PnlPestanas))
            continue;
        ++shown;
        EXPECT_TRUE(paintedpixels::IconShows(tab)) << tab->objectName().toStdString() << " is a blank box";
    }
    EXPECT_GE(shown, 5);
}

// The patient windows reach the page through the link the page fills in:
// a collapsed section is expanded and brought to the top, a new layout
// keeps the page where it stands, and an element is painted apart.
TEST_F(FilePageTest, PatientWindowsLinkShowsASectionOfThePage)
{
    demoPatient();
    expand({"TiFichaPaciente", "TitCC1"});
    TFrmMDI window(*context);
    window.resize(1500, 700);
    FilePageLink* link = PatientsLinksOf(*context).filePage;
    ASSERT_NE(link, nullptr);
    link->showSection(QStringLiteral("TiAntropometria")); // no page yet: nothing happens
    EXPECT_TRUE(link->paintElement({QStringLiteral("Título=Peso")}, QSize(120, 200)).isNull());
    context->moduleHooks().filePageWindow->create();
    ASSERT_TRUE(context->facade().CargarPacienteID(Patient, true));
    window.show();
    QApplication::processEvents();
    auto* page = window.ClientArea->findChild<TChdScroll*>();
    ASSERT_NE(page, nullptr);
    PageElement* header = page->page().find(QStringLiteral("TiAntropometria"));
    ASSERT_NE(header, nullptr);
    ASSERT_NE(header->tag, 0);
    ASSERT_EQ(page->page().SbxOfsetY, 0);

    link->showSection(QStringLiteral("TiAntropometria"));
    finishScroll(*page);
    EXPECT_EQ(header->tag, 0);
    // The header stands at the top (within the easing's last pixel), or the
    // page is at its end.
    const int offset = page->page().SbxOfsetY;
    EXPECT_LT(offset, 0);
    EXPECT_TRUE(std::abs(header->top - 8) <= 1 || offset == -page->page().SbxOfsetYMax)
        << header->top << " " << offset << " " << page->page().SbxOfsetYMax;
    link->relayout(true);
    EXPECT_EQ(page->page().SbxOfsetY, offset);
    ExpectImagesFollowTheModel(*page);
    link->showSection(QStringLiteral("NoSuchHeader"));
    EXPECT_EQ(page->page().SbxOfsetY, offset);

    // An element painted apart, as the objectives plan shows its charts:
    // the size asked, white, and its title drawn at the top.
    const QImage chart = link->paintElement({QStringLiteral("Tipo=Gráfico"), QStringLiteral("Título=Peso")}, QSize(120, 200));
    ASSERT_EQ(chart.size(), QSize(120, 200));
    EXPECT_EQ(QColor(chart.pixel(60, 150)), QColor(Qt::white));
    bool inked = false;
    for (int y = 0; y < 30 && !inked; ++y)
        for (int x = 0; x < 120 && !inked; ++x)
            inked = QColor(chart.pixel(x, y)).lightness() < 160;
    EXPECT_TRUE(inked);
}

} // namespace

namespace {

void Key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(w, &release);
}

// Waits for the keyboard's short wait to hand the target to the scroll.
void WaitForScroll(TChdScroll& page)
{
    // Each round blocks until an event (the wait's own timer) arrives.
    for (int i = 0; i < 1000 && page.EsperandoTeclado(); ++i)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TEST_F(FilePageTest, KeyboardMovesThroughThePage)
{
    demoPatient();
    expand({"TiFichaPaciente", "TiControlDePeso", "TitCC1", "TiAntropometria", "TiValoresDeControl"});
    auto page = openPage({1400, 500});
    PageModel& m = page->page();
    ASSERT_GT(m.SbxOfsetYMax, 500);

    Key(page.get(), Qt::Key_End);
    WaitForScroll(*page);
    EXPECT_EQ(page->NewPosImaScroll, -m.SbxOfsetYMax);
    finishScroll(*page);
    EXPECT_NEAR(m.SbxOfsetY, -m.SbxOfsetYMax, 1);
    Key(page.get(), Qt::Key_Home);
    WaitForScroll(*page);
    EXPECT_EQ(page->NewPosImaScroll, 0);
    finishScroll(*page);
    EXPECT_NEAR(m.SbxOfsetY, 0, 1);
    Key(page.get(), Qt::Key_Down);
    WaitForScroll(*page);
    EXPECT_EQ(page->NewPosImaScroll, m.SbxOfsetY - page->height() / 2);
    finishScroll(*page);

    // Page Down clicks the tab after the active one.
    Key(page.get(), Qt::Key_Home);
    WaitForScroll(*page);
    finishScroll(*page);
    ASSERT_EQ(page->tab(QStringLiteral("BtnVRPestaña1"))->BtnState, PaintedButtonState::Pressed);
    // The tabs passed on the way fade back to normal under the button timer.
    const auto fading = [&] {
        for (const char* t : {"BtnVRPestaña2", "BtnVRPestaña3", "BtnVRPestaña7", "BtnVRPestaña11"})
            if (page->tab(QString::fromUtf8(t))->BtnState > 0)
                return true;
        return false;
    };
    for (int i = 0; i < 1000 && fading(); ++i)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Key(page.get(), Qt::Key_PageDown);
    finishScroll(*page);
    EXPECT_NEAR(m.find(QStringLiteral("TiControlDePeso"))->top, 8, 1);

    // Ctrl+E toggles the evolution panel; Ctrl+Shift+E is another key.
    const bool shown = page->PnlEvolutivo->isVisibleTo(page.get());
    Key(page.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page->PnlEvolutivo->isVisibleTo(page.get()), shown);
    Key(page.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(page->PnlEvolutivo->isVisibleTo(page.get()), !shown);
    EXPECT_EQ(context->appIni().ReadBool(Section, QStringLiteral("PnlEvolutivo.Visible"), shown), !shown);
    Key(page.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(page->PnlHistorico->isVisibleTo(page.get()));

    // The strip: its top goes to the top, its bottom to the end.
    QWidget* strip = page->PnlScroll->findChild<QWidget*>(QStringLiteral("ImaScroll"));
    ASSERT_NE(strip, nullptr);
    const auto clickStrip = [&](int y) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, y), strip->mapToGlobal(QPointF(10, y)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, y), strip->mapToGlobal(QPointF(10, y)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &release);
        finishScroll(*page);
    };
    clickStrip(strip->height() - 1);
    EXPECT_NEAR(m.SbxOfsetY, -m.SbxOfsetYMax, 1);
    clickStrip(0);
    EXPECT_NEAR(m.SbxOfsetY, 0, 1);
}

TEST_F(FilePageTest, CompactModeSwitchedOffAndOnAgain)
{
    const TDateTime today = EncodeDate(2026, 12, 18);
    ASSERT_EQ(DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, today).size(), 5);
    // An objectives plan, so that the goal thermometers are on the page.
    ASSERT_TRUE(context->facade().PostReg(
        QStringLiteral("13900002"),
        QStringLiteral("|Ref:%1|Tabla:PlanDieta4|Fecha:%2|PesoInicial:80|PesoDeseado:74|GramosPorSemana:500|"
                       "SemanasPlan:12|PorFat:31|PorFatObj:26|Altura:165|")
            .arg(Patient)
            .arg(today - 1)));
    expand({"TiFichaPaciente", "TiControlDePeso", "TitCC1", "TiPlanDeObjetivos"});
    ASSERT_TRUE(context->facade().CargarPacienteID(Patient, false));
    auto page = std::make_unique<TChdScroll>(*context, state);
    page->resize(1400, 1100);
    page->show();
    QApplication::processEvents();
    page->state().setFechaRegistroSel(today);
    page->Rellenar(false);
    page->RecolocaBandejas(true, true);
    PageModel& m = page->page();
    const PageElement* caja = m.find(QStringLiteral("PtCaja"));
    ASSERT_TRUE(m.ModoCompacto);
    ASSERT_TRUE(caja->iconTile);
    SaveScreenshot(page.get(), QStringLiteral("ChdScroll-compact"));

    Key(page.get(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_FALSE(m.ModoCompacto);
    EXPECT_FALSE(caja->iconTile);
    EXPECT_GE(caja->width, 300);
    EXPECT_EQ(m.SbxOfsetY, 0);
    PageButton* edit = page->button(QStringLiteral("BtnEditApuntesCaja"));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->Tile);
    EXPECT_EQ(edit->width(), 20);
    EXPECT_TRUE(page->button(QStringLiteral("BtnMasApunte"))->isVisibleTo(page.get()));
    ExpectImagesFollowTheModel(*page);
    // The charts the compact layout capped at 500 x 75 get their design sizes back:
    // the goal thermometers keep room for their goal bar and text.
    const PageElement* objetivoPeso = m.find(QStringLiteral("PtPdoPeso"));
    ASSERT_NE(objetivoPeso, nullptr);
    ASSERT_TRUE(objetivoPeso->visible);
    EXPECT_EQ(QSize(objetivoPeso->width, objetivoPeso->height), QSize(469, 108));
    for (const PageElement& e : m.elements()) {
        if (IsCappedInCompactMode(e.name) && e.visible) {
            EXPECT_NE(QSize(e.width, e.height), QSize(500, 75)) << e.name.toStdString();
        }
    }
    const QImage objetivoPesoClassic = page->image(QStringLiteral("PtPdoPeso"))->bitmap();
    const QImage objetivoMgClassic = page->image(QStringLiteral("PtPdoMG"))->bitmap();
    SaveScreenshot(page.get(), QStringLiteral("ChdScroll-compact-off"));

    Key(page.get(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_TRUE(m.ModoCompacto);
    EXPECT_TRUE(caja->iconTile);
    EXPECT_EQ(caja->width, 48);
    EXPECT_TRUE(edit->Tile);
    EXPECT_EQ(QSize(objetivoPeso->width, objetivoPeso->height), QSize(500, 75));
    ExpectImagesFollowTheModel(*page);
    SaveScreenshot(page.get(), QStringLiteral("ChdScroll-compact-on-again"));

    // Off once more: the goal thermometers are drawn as at their first classic paint.
    Key(page.get(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_FALSE(m.ModoCompacto);
    EXPECT_EQ(page->image(QStringLiteral("PtPdoPeso"))->bitmap(), objetivoPesoClassic);
    EXPECT_EQ(page->image(QStringLiteral("PtPdoMG"))->bitmap(), objetivoMgClassic);
}

TEST_F(FilePageTest, EveryDemoPatientsPageAndTexts)
{
    const TDateTime today = EncodeDate(2026, 12, 18);
    const QStringList patients =
        DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, today);
    ASSERT_EQ(patients.size(), 5);
    expand({"TiFichaPaciente", "TiControlDePeso", "TitCC1", "TiAntropometria"});
    for (const QString& id : patients) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(context->facade().CargarPacienteID(id, false));
        auto page = std::make_unique<TChdScroll>(*context, state);
        page->resize(1400, 1000);
        page->show();
        QApplication::processEvents();
        page->state().setFechaRegistroSel(today);
        page->Rellenar(false);
        page->RecolocaBandejas(true, true);
        ExpectImagesFollowTheModel(*page);
        SaveScreenshot(page.get(), QStringLiteral("ChdScroll-demo-") + id);

        // Every explanatory text with the patient's values, one under another.
        QImage sheet(700, 1500, QImage::Format_ARGB32);
        sheet.fill(Qt::lightGray);
        QPainter painter(&sheet);
        int y = 0;
        for (const char* name : {"PtImcT", "PtPorMGT", "PtPorMLGT", "PtACTT", "PtMBt", "PtMMt", "PtMOt", "PtGVt",
                                 "PtEMt", "PtAECt", "PtRscT", "PtSegSupt", "PtImcH", "Image326", "Image327"}) {
            const QImage im = page->PintaElementoOculto(QString::fromLatin1(name), 650);
            ASSERT_FALSE(im.isNull()) << name;
            EXPECT_GE(im.height(), 23) << name;
            painter.drawImage(QPoint(10, y), im);
            y += im.height() + 6;
        }
        painter.end();
        EXPECT_LT(y, sheet.height());
        EXPECT_TRUE(sheet.save(ScreenshotPath(QStringLiteral("ChdScroll-texts-") + id)));
        // A report picture has no title band.
        const QImage titled = page->PintaElementoOculto(QStringLiteral("PtSegSupt"), 650);
        const QImage untitled = page->PintaElementoOculto(QStringLiteral("PtSegSupt"), 650, QStringLiteral("Picture82"));
        EXPECT_LT(untitled.height(), titled.height());
    }
    EXPECT_TRUE(state.RegFichaPaciente.size() > 0);
}

TEST_F(FilePageTest, VariablesReadTheLoadedPatient)
{
    demoPatient();
    auto page = openPage({1400, 800});
    EXPECT_EQ(page->CalculaVariable(QStringLiteral("Peso")), QStringLiteral("68"));
    EXPECT_EQ(page->CalculaVariable(QStringLiteral("CmCin")), QStringLiteral("82"));
    EXPECT_EQ(page->CalculaVariable(QStringLiteral("LOSHOMLASMUJ")), QStringLiteral("las mujeres"));
    EXPECT_EQ(page->CalculaVariable(QStringLiteral("Nada")), QStringLiteral("<red>Nada?</red>"));
    EXPECT_TRUE(page->PintaElementoOculto(QStringLiteral("NoSuchElement")).isNull());
}

} // namespace

namespace {

TEST_F(FilePageTest, ShowOffsetAndRecordJumps)
{
    demoPatient();
    expand({"TiFichaPaciente", "TiControlDePeso", "TitCC1", "TiValoresDeControl"});
    auto page = openPage({1400, 600});
    PageModel& m = page->page();

    // A second show in the same language translates nothing.
    const int translated = page->traduccionesDeTextos();
    EXPECT_GE(translated, 1);
    page->FormShow();
    page->FormShow();
    EXPECT_EQ(page->traduccionesDeTextos(), translated);
    context->dictionary().SetEntries({QStringLiteral("Evolutivo=Trend"), QString::fromUtf8("Informe Sección=Section report"),
                                      QStringLiteral("Eliminar=Delete"), QStringLiteral("Cambiar Nombre...=Rename...")},
                                     QStringLiteral("Otro"));
    page->FormShow();
    EXPECT_EQ(page->traduccionesDeTextos(), translated + 1);
    page->FormShow();
    EXPECT_EQ(page->traduccionesDeTextos(), translated + 1);
    // The section buttons' hints and the history panel's menu follow the language.
    ASSERT_NE(page->button(QStringLiteral("BtnIcoEvoCC")), nullptr);
    EXPECT_EQ(page->button(QStringLiteral("BtnIcoEvoCC"))->toolTip(), QStringLiteral("Trend..."));
    EXPECT_EQ(page->button(QStringLiteral("BtnIcoRptCC"))->toolTip(), QStringLiteral("Section report..."));
    EXPECT_EQ(page->FrameHistorico1->MnuEliminar->text(), QStringLiteral("Delete"));
    EXPECT_EQ(page->FrameHistorico1->MnuCambiarNombre->text(), QStringLiteral("Rename..."));
    context->dictionary().SetEntries({}, QString());

    // A record of a collapsed section: the day is selected, the section
    // opened and brought to the top.
    ASSERT_NE(m.find(QStringLiteral("TiAntropometria"))->tag, 0);
    page->ShowTitleDelRegistro(QStringLiteral("|Tabla:Antropometria|Fecha:46290,5|"));
    EXPECT_DOUBLE_EQ(page->state().FechaRegistroSel, 46290.99999);
    finishScroll(*page);
    EXPECT_EQ(m.find(QStringLiteral("TiAntropometria"))->tag, 0);
    EXPECT_NEAR(m.find(QStringLiteral("TiAntropometria"))->top, 8, 1);
    // A survey record does not move the page.
    const int offset = m.SbxOfsetY;
    page->ShowTitleDelRegistro(QStringLiteral("|Tabla:Encuesta|Fecha:46291|"));
    finishScroll(*page);
    EXPECT_EQ(m.SbxOfsetY, offset);

    // At the bottom, a wider page is shorter: the offset keeps within it.
    page->ScrollTo(-m.SbxOfsetYMax);
    finishScroll(*page);
    page->resize(2400, 600);
    QApplication::processEvents();
    EXPECT_GE(m.SbxOfsetY, -std::max(0, m.SbxOfsetYMax));
    ExpectImagesFollowTheModel(*page);

    // The margins by pixel probes: the bottom strip takes the evolution
    // panel's colour while it shows, and is white under the page without it.
    const QColor panel = page->PnlEvolutivo->palette().color(QPalette::Window);
    QImage bottom = page->MargenW11_Inf->grab().toImage();
    EXPECT_EQ(bottom.pixelColor(bottom.width() / 2, 2), panel);
    page->TogglePanel(page->PnlEvolutivo);
    QApplication::processEvents();
    bottom = page->MargenW11_Inf->grab().toImage();
    EXPECT_EQ(bottom.pixelColor(bottom.width() / 2, 2), QColor(Qt::white));
    EXPECT_EQ(bottom.pixelColor(5, 2), panel); // under the history panel
    const QImage right = page->MargenW11_Der->grab().toImage();
    EXPECT_EQ(right.pixelColor(2, right.height() / 2), panel);
}

} // namespace

namespace {

void Drag(QWidget* bar, const QPoint& by)
{
    const QPointF at(2, 2);
    const QPointF global = bar->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent move(QEvent::MouseMove, at + by, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, at + by, global + by, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    QApplication::processEvents();
}

TEST_F(FilePageTest, ResizeBarsKeepTheLimitsAndTheSizesSurvive)
{
    demoPatient();
    {
        auto page = openPage({1400, 1000});
        Drag(page->BtnResizeHistorico, QPoint(500, 0));
        EXPECT_EQ(page->PnlHistorico->width(), 300);
        Drag(page->BtnResizeHistorico, QPoint(-40, 0));
        EXPECT_EQ(page->PnlHistorico->width(), 260);
        // Dragging the strip's bar left widens it, up to 200 px.
        Drag(page->BtnResize, QPoint(-30, 0));
        EXPECT_EQ(page->PnlScroll->width(), 82 + 30);
        Drag(page->BtnResize, QPoint(-300, 0));
        EXPECT_EQ(page->PnlScroll->width(), 200);
        // Dragging the evolution bar up heightens it, at most half the window.
        Drag(page->BtnResizeEvo, QPoint(0, -100));
        EXPECT_EQ(page->PnlEvolutivo->height(), 185 + 100);
        Drag(page->BtnResizeEvo, QPoint(0, -2000));
        EXPECT_EQ(page->PnlEvolutivo->height(), 500);
        EXPECT_EQ(page->page().SbxWidth, page->Sbx->width());
        SaveScreenshot(page.get(), QStringLiteral("ChdScroll-panels-resized"));
    }
    auto again = openPage({1400, 1000});
    EXPECT_EQ(again->PnlHistorico->width(), 260);
    EXPECT_EQ(again->PnlScroll->width(), 200);
    EXPECT_EQ(again->PnlEvolutivo->height(), 500);
}

} // namespace
