// The section buttons of the file page as a user meets them: the evolution
// buttons show their section's chart (a saved section style wins), their
// right-button menu, the report buttons with and without the report
// customiser, and the medicines selector.

#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "filepage/SectionReports.h"
#include "filepage/SectionStyles.h"
#include "filepage/ui/UnitChdScroll.h"
#include "foodbank/ui/UnitDlgSelectCds.h"
#include "patients/DemoPatients.h"
#include "patients/MedicinesSelection.h"
#include "patients/ui/MedicinesSelector.h"
#include "platform/dataset/DataSet.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>

namespace {

class SectionButtonsTest : public ProgramFixture
{
protected:
    // The window goes before the program context it was built on.
    void TearDown() override
    {
        window.reset();
        ProgramFixture::TearDown();
    }
    void open()
    {
        ids = DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, EncodeDate(2026, 12, 18));
        ASSERT_FALSE(ids.isEmpty());
        window = std::make_unique<TFrmMDI>(*context);
        window->resize(1500, 900);
        context->moduleHooks().filePageWindow->create();
        ASSERT_TRUE(context->facade().CargarPacienteID(ids.first(), true));
        page = window->ClientArea->findChild<TChdScroll*>();
        ASSERT_NE(page, nullptr);
        window->show();
        QApplication::processEvents();
        page->ElegirOpcion = [this](const QString&, const QStringList& items, const QList<bool>& enabled, QWidget*) {
            menus << items;
            enables << enabled;
            return respuesta;
        };
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            mensajes << text;
            return 1;
        };
    }
    QStringList ids;
    std::unique_ptr<TFrmMDI> window;
    TChdScroll* page = nullptr;
    QList<QStringList> menus;
    QList<QList<bool>> enables;
    QStringList mensajes;
    int respuesta = 0;
};

TEST_F(SectionButtonsTest, EvolutionButtonsShowTheirChartAndKeepASavedSectionStyle)
{
    open();
    ASSERT_NE(page->button(QStringLiteral("BtnIcoEvoCP")), nullptr);
    ASSERT_NE(page->button(QStringLiteral("BtnIcoRptCDP")), nullptr);
    EXPECT_EQ(page->button(QStringLiteral("BtnIcoEvoCP"))->HelpKeyword, QStringLiteral("Evolutivo"));
    TFrameGraficoEvolutivo& g = *page->FrameGraficoEvolutivo1;

    page->BtnIcoEvoMouseDown(QStringLiteral("BtnIcoEvoCP"), Qt::LeftButton);
    const QString builtIn = page->EstiloEvolutivoBoton(QStringLiteral("BtnIcoEvoCP"));
    EXPECT_EQ(g.EstiloEnString, builtIn);
    EXPECT_EQ(g.IdPaciente, ids.first());
    EXPECT_TRUE(page->PnlEvolutivo->isVisible());
    ASSERT_EQ(g.Campos.size(), 1u);

    // The right menu: restoring is disabled until a style was saved.
    respuesta = 0;
    page->BtnIcoEvoMouseDown(QStringLiteral("BtnIcoEvoCP"), Qt::RightButton);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0][0], QString::fromUtf8("Recuperar Gráfico Evolutivo de Instalación..."));
    EXPECT_EQ(enables[0], (QList<bool>{false, true}));

    // Saving the chart's current style writes the section's file ...
    g.EstiloEnString = QStringLiteral("|Color_1:255|Unidad_1:%|Texto_1:Masa Grasa|Campo_1:PorFat|TxtTitulo:Control de Peso|");
    respuesta = 2;
    page->BtnIcoEvoMouseDown(QStringLiteral("BtnIcoEvoCP"), Qt::RightButton);
    const QString file = QDir(context->dataRoot()).filePath(QString::fromUtf8("Recursos/Sección Control de Peso.QBG"));
    ASSERT_TRUE(QFile::exists(file));
    // ... which replaces the built-in style from then on.
    page->BtnIcoEvoMouseDown(QStringLiteral("BtnIcoEvoCP"), Qt::LeftButton);
    EXPECT_TRUE(g.EstiloEnString.contains(QStringLiteral("Campo_1:PorFat")));
    respuesta = 0;
    page->BtnIcoEvoMouseDown(QStringLiteral("BtnIcoEvoCP"), Qt::RightButton);
    EXPECT_EQ(enables.last(), (QList<bool>{true, true}));
    // Restoring deletes the file and shows the built-in style again.
    respuesta = 1;
    page->BtnIcoEvoMouseDown(QStringLiteral("BtnIcoEvoCP"), Qt::RightButton);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(g.EstiloEnString, builtIn);
    SaveScreenshot(page, QStringLiteral("ChdScroll-section-buttons"));
}

TEST_F(SectionButtonsTest, ReportButtonsPrintThroughTheCustomiserOrSaySo)
{
    open();
    // Without the reports module's link the buttons say so.
    context->moduleTable<SectionReportLink>().imprimirSeccion = nullptr;
    page->BtnIcoRptClick(QStringLiteral("BtnIcoRptCDP"));
    EXPECT_EQ(mensajes, QStringList{QString::fromUtf8("Los informes no están disponibles.")});

    QStringList printed;
    context->moduleTable<SectionReportLink>().imprimirSeccion = [&](const QString& s) { printed << s; };
    page->PnlEvolutivo->hide();
    page->BtnIcoRptClick(QStringLiteral("BtnIcoRptCDP"));
    ASSERT_EQ(printed.size(), 1);
    // The weight chart of several visits goes with it; the panel is as it was.
    EXPECT_EQ(printed[0], QStringLiteral("|TiControlDePeso:1|TxtTitulo:Control de Peso|Evolutivo_<Actual>:1||CbxMCC:3|"));
    EXPECT_FALSE(page->PnlEvolutivo->isVisibleTo(page));
    EXPECT_EQ(page->FrameGraficoEvolutivo1->EstiloEnString, page->EstiloEvolutivoBoton(QStringLiteral("BtnIcoEvoCP")));

    // A report with a menu: closed without a choice prints nothing; "Reducido" attaches no chart.
    respuesta = 0;
    page->BtnIcoRptClick(QStringLiteral("BtnIcoRptRiesgo"));
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(menus.last(), (QStringList{QStringLiteral("Completo"), QStringLiteral("Reducido")}));
    respuesta = 2;
    page->BtnIcoRptClick(QStringLiteral("BtnIcoRptRiesgo"));
    EXPECT_EQ(printed.last(), QStringLiteral("|CbxMRCV:1||CbxMCC:3|"));
    context->moduleTable<SectionReportLink>().imprimirSeccion = nullptr;
}

TEST_F(SectionButtonsTest, MedicinesRoundTrip)
{
    open();
    RecordFacade& f = context->facade();
    const QString patient = ids.first();
    QString ficha = f.GetReg(patient);
    SetRegStr(ficha, QStringLiteral("Medicamentos"), QString());
    ASSERT_TRUE(f.PostReg(patient, ficha));

    // Without the interaction bank the selector says so.
    context->moduleTable<InteractionDrugsLink>().drugs = nullptr;
    EXPECT_FALSE(SeleccionarMedicamentos(*context, nullptr, patient, [](TDlgSelectCds&) { return true; }));
    EXPECT_EQ(mensajes.size(), 1);

    context->moduleTable<InteractionDrugsLink>().drugs = [] {
        return std::vector<InteractionDrug>{{3, QStringLiteral("Warfarina")}, {1, QStringLiteral("Atorvastatina")},
                                            {2, QStringLiteral("Metformina")}};
    };
    // No medicines: every drug excluded; confirming unchanged writes nothing.
    int included = -1, excluded = -1;
    const QString stampBefore = GetRegStr(f.GetReg(patient), QStringLiteral("FechaRecUTC"));
    ASSERT_FALSE(stampBefore.isEmpty());
    EXPECT_FALSE(SeleccionarMedicamentos(*context, nullptr, patient, [&](TDlgSelectCds& d) {
        included = d.CdsI().recordCount();
        excluded = d.CdsE().recordCount();
        return true;
    }));
    EXPECT_EQ(included, 0);
    EXPECT_EQ(excluded, 3);
    EXPECT_EQ(GetRegStr(f.GetReg(patient), QStringLiteral("Medicamentos")), QString());
    EXPECT_EQ(GetRegStr(f.GetReg(patient), QStringLiteral("FechaRecUTC")), stampBefore);

    // Two drugs moved in: written by name order, each id followed by "~".
    EXPECT_TRUE(SeleccionarMedicamentos(*context, nullptr, patient, [](TDlgSelectCds& d) {
        d.BtnTodoClick();
        d.CdsI().first();
        d.CdsI().next();
        d.CdsI().next(); // Warfarina back out
        d.Seleccion().MoverElemento(d.CdsI());
        return true;
    }));
    EXPECT_EQ(GetRegStr(f.GetReg(patient), QStringLiteral("Medicamentos")), QStringLiteral("1~2~"));
    EXPECT_EQ(page->state().RegFichaPaciente.contains(QStringLiteral("Medicamentos:1~2~")), true);
    // Opened again: the patient's two drugs are the included ones.
    EXPECT_FALSE(SeleccionarMedicamentos(*context, nullptr, patient, [&](TDlgSelectCds& d) {
        included = d.CdsI().recordCount();
        return false;
    }));
    EXPECT_EQ(included, 2);
    context->moduleTable<InteractionDrugsLink>().drugs = nullptr;
}

// No saved style; the customiser's entry reaches `customise`.
class NoStyles : public ChartStylesHook
{
public:
    QStringList styleNames() const override { return {}; }
    QString styleContent(const QString&) const override { return {}; }
    bool customise(QWidget*) override
    {
        ++customised;
        return true;
    }
    int customised = 0;
};

class TwoStyles : public ChartStylesHook
{
public:
    QStringList styleNames() const override { return {QStringLiteral("Peso"), QStringLiteral("Barras de peso")}; }
    QString styleContent(const QString& name) const override
    {
        return name == QStringLiteral("Peso") ? QStringLiteral("|Color_1:0|Unidad_1:kg|Texto_1:Peso|Campo_1:Peso|")
                                              : QStringLiteral("|Color_1:0|Unidad_1:kg|Texto_1:Peso|Campo_1:Peso|CbxTipoDeGrafico:1|");
    }
};

TEST_F(SectionButtonsTest, EvolutionPanelStylesTypesPanningAndPrint)
{
    open();
    TFrameGraficoEvolutivo& g = *page->FrameGraficoEvolutivo1;
    ASSERT_NE(page->BtnVrMasGraficos, nullptr);
    // No saved styles: the customiser's entry alone, which opens the customiser.
    NoStyles none;
    context->moduleHooks().chartStyles = &none;
    respuesta = 1;
    page->BtnVrMasGraficosClick();
    EXPECT_EQ(menus.last(), QStringList{QString::fromUtf8("Personalizar Gráficos...")});
    EXPECT_EQ(none.customised, 1);
    EXPECT_TRUE(mensajes.isEmpty());
    // Without a customiser in the program the entry says it is not there.
    context->moduleHooks().chartStyles = nullptr;
    page->BtnVrMasGraficosClick();
    EXPECT_EQ(mensajes.size(), 1);

    TwoStyles styles;
    context->moduleHooks().chartStyles = &styles;
    respuesta = 2;
    page->BtnVrMasGraficosClick();
    EXPECT_EQ(menus.last().size(), 4);
    EXPECT_EQ(g.NombreEstilo, QStringLiteral("Barras de peso"));
    EXPECT_EQ(g.TipoDeGrafico, 1);
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("FrmMDI"), QStringLiteral("UltimoGraficoEvolutivo"), {}),
              QStringLiteral("Barras de peso"));
    respuesta = 0;
    page->BtnVrMasGraficosClick();
    EXPECT_EQ(menus.last()[1], QStringLiteral(">> Barras de peso"));

    // A bar chart: no time scale, a value scale.
    page->BtnVrConfigGraficosClick();
    EXPECT_EQ(enables.last(), (QList<bool>{true, false, true}));
    // Chart type "Lineas" (the first value) chosen from the type menu.
    respuesta = 1;
    page->BtnVrConfigGraficosClick();
    EXPECT_EQ(menus.last().size(), 8);
    EXPECT_EQ(GetRegStr(g.EstiloEnString, QStringLiteral("CbxTipoDeGrafico")), QStringLiteral("0"));
    EXPECT_EQ(g.TipoDeGrafico, 0);
    respuesta = 0;
    page->BtnVrConfigGraficosClick();
    EXPECT_EQ(enables.last(), (QList<bool>{true, true, true}));

    // Panning a time chart moves its last day back by five 25ths of its width.
    const TDateTime before = g.DiaEnUltimoPixel;
    page->PanEvolutivo(false);
    EXPECT_NEAR(g.DiaEnUltimoPixel - before, 5 * g.width() / 25.0 * g.DiasPorPixel, 1e-6);
    page->PanEvolutivo(true);
    EXPECT_NEAR(g.DiaEnUltimoPixel, before, 1e-6);

    // Printing the chart goes through the report customiser.
    QStringList printed;
    context->moduleTable<SectionReportLink>().imprimirSeccion = [&](const QString& s) { printed << s; };
    page->BtnVrRptEvoClick();
    EXPECT_EQ(printed, QStringList{QStringLiteral("|TxtTitulo:Evolutivo Actual|Evolutivo_<Actual>:1|")});
    context->moduleTable<SectionReportLink>().imprimirSeccion = nullptr;
    SaveScreenshot(page, QStringLiteral("ChdScroll-evolution-panel-controls"));
    context->moduleHooks().chartStyles = nullptr;
}

TEST_F(SectionButtonsTest, PhotoPastedFromFileAndRemoved)
{
    open();
    RecordFacade& f = context->facade();
    const QString patient = ids.first();
    const QString path = QDir(context->dataRoot()).filePath(QStringLiteral("Datos/") + patient + QStringLiteral("_FotoFicha.jpg"));
    QFile::remove(path);
    QImage big(2000, 1000, QImage::Format_RGB32);
    big.fill(QColor(200, 120, 40));
    QGuiApplication::clipboard()->setImage(big);

    const QString stamp = GetRegStr(f.GetReg(patient), QStringLiteral("FechaRecUTC"));
    respuesta = 1;
    page->BtnMenuFotoFichaClick();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0], (QStringList{QStringLiteral("Pegar del Portapapeles"), QStringLiteral("Desde Archivo..."),
                                     QStringLiteral("-"), QStringLiteral("Quitar...")}));
    EXPECT_EQ(enables[0], (QList<bool>{true, true, true, false}));
    const QImage stored(path);
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), QSize(1300, 650));
    EXPECT_NE(GetRegStr(f.GetReg(patient), QStringLiteral("FechaRecUTC")), stamp); // the card is stamped again

    // From a file: a small picture is kept at its size, its folder remembered.
    QTemporaryDir dir;
    QImage small(400, 300, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    ASSERT_TRUE(small.save(dir.filePath(QStringLiteral("foto.png"))));
    page->AbrirImagen = [&](const QString&, const QString&) { return dir.filePath(QStringLiteral("foto.png")); };
    respuesta = 2;
    page->BtnMenuFotoFichaClick();
    EXPECT_EQ(QImage(path).size(), QSize(400, 300));

    // Removed: an empty file, and "Quitar..." no longer offered.
    respuesta = 4;
    page->BtnMenuFotoFichaClick();
    EXPECT_EQ(enables.last()[3], true);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    respuesta = 0;
    page->BtnMenuFotoFichaClick();
    EXPECT_EQ(enables.last()[3], false);
}

} // namespace
