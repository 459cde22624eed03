// The data table's mouse and the evolution chart's pop-up on the demo
// patient's page, as a user meets them: a click on a row plots that variable
// alone, Ctrl+click adds it once (a second time beeps), the right button
// hides it from reports, a drag right of the fixed column scrolls the table
// sideways (never before its start); the chart's pop-up lists the hovered
// day's records and control values to open.

#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "filepage/DataTable.h"
#include "filepage/ui/PageSheets.h"
#include "filepage/ui/UnitChdScroll.h"
#include "patients/DemoPatients.h"
#include "platform/dataset/DataSet.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/StartupModules.h"
#include "shell/UnitData_Q11.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

class DataTableMouseTest : public ProgramFixture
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
        page->ElegirOpcion = [this](const QString&, const QStringList& items, const QList<bool>&, QWidget*) {
            menus << items;
            return respuesta;
        };
        page->ColorAleatorio = [] { return QColor(1, 2, 3); };
        Hooks().beep = [this] { ++beeps; };
    }
    // The table shown on the page, and the centre of its row n (from 1).
    PageImage* tabla()
    {
        page->ShowTitle(QStringLiteral("TiTablaDeDatos"));
        for (int i = 0; i < 200 && page->TimImaScroll.isActive(); ++i)
            page->TimImaScrollTimer();
        page->RecolocaBandejas(true, true);
        QApplication::processEvents();
        return page->image(QStringLiteral("PtTablaDeDatos"));
    }
    QPoint fila(int n)
    {
        const int tab = page->page().tabOrderOf(QStringLiteral("PtTablaDeDatos"));
        for (const tTmZonas& z : page->page().Zonas)
            if (z.LocalTabOrder == tab && z.Id == n)
                return z.LocalRect.center();
        ADD_FAILURE() << "no zone for row " << n;
        return {};
    }
    QStringList ids;
    std::unique_ptr<TFrmMDI> window;
    TChdScroll* page = nullptr;
    QList<QStringList> menus;
    int respuesta = 0;
    int beeps = 0;
};

TEST_F(DataTableMouseTest, RowsGoOnTheChartHideFromReportsAndTheTableDragsSideways)
{
    open();
    PageImage* im = tabla();
    ASSERT_NE(im, nullptr);
    const DataTable& t = page->hojas().CdsTablaDeDatos();
    ASSERT_TRUE(t.open);
    ASSERT_GE(t.filas.size(), 2u);
    const QStringList r1 = t.filas[0].Campo.split(u'|');
    const QStringList r2 = t.filas[1].Campo.split(u'|');
    TFrameGraficoEvolutivo& g = *page->FrameGraficoEvolutivo1;

    // A plain click: that variable alone, titled with its caption.
    QTest::mouseClick(im, Qt::LeftButton, Qt::NoModifier, fila(1));
    EXPECT_EQ(g.NombreEstilo, r1[0]);
    EXPECT_EQ(g.EstiloEnString, QStringLiteral("|Color_1:0|Unidad_1:") + r1[2] + QStringLiteral("|Texto_1:") + r1[0]
                                    + QStringLiteral("|Campo_1:") + r1[1]
                                    + QStringLiteral("|CbxEscalaVertical:0|CbxEscalaHorizontal:0|CbxTipoDeGrafico:0|"));
    EXPECT_EQ(g.IdPaciente, ids.first());
    EXPECT_TRUE(page->PnlEvolutivo->isVisible());

    // Ctrl+click on another row adds it under the first free number; twice: once, and a beep.
    QTest::mouseClick(im, Qt::LeftButton, Qt::ControlModifier, fila(2));
    EXPECT_EQ(g.NombreEstilo, r1[0] + QStringLiteral(" + ") + r2[0]);
    EXPECT_TRUE(g.EstiloEnString.endsWith(QStringLiteral("Color_2:197121|Unidad_2:") + r2[2] + QStringLiteral("|Texto_2:")
                                          + r2[0] + QStringLiteral("|Campo_2:") + r2[1] + u'|'))
        << g.EstiloEnString.toStdString();
    const QString once = g.EstiloEnString;
    QTest::mouseClick(im, Qt::LeftButton, Qt::ControlModifier, fila(2));
    EXPECT_EQ(g.EstiloEnString, once);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(g.Campos.size(), 2u);

    // The right button: hidden from reports, then shown again.
    const QString key = QStringLiteral("Ocultar_") + r1[1];
    respuesta = 1;
    QTest::mouseClick(im, Qt::RightButton, Qt::NoModifier, fila(1));
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0], QStringList{QStringLiteral("Ocultar en Informe")});
    EXPECT_TRUE(context->appIni().ReadBool(QStringLiteral("TDD"), key, false));
    QTest::mouseClick(im, Qt::RightButton, Qt::NoModifier, fila(1));
    EXPECT_EQ(menus[1], QStringList{QStringLiteral("Mostrar en Informe")});
    EXPECT_FALSE(context->appIni().ReadBool(QStringLiteral("TDD"), key, false));
    respuesta = 0; // a closed menu changes nothing
    QTest::mouseClick(im, Qt::RightButton, Qt::NoModifier, fila(1));
    EXPECT_FALSE(context->appIni().ReadBool(QStringLiteral("TDD"), key, false));

    // A drag right of the fixed column scrolls the table; never before its start.
    const int y = fila(1).y();
    QTest::mousePress(im, Qt::LeftButton, Qt::NoModifier, QPoint(FixedXTDD + 200, y));
    EXPECT_TRUE(page->ArrastrandoTablaDeDatos());
    QMouseEvent move(QEvent::MouseMove, QPointF(FixedXTDD + 150, y), im->mapToGlobal(QPointF(FixedXTDD + 150, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(im, &move);
    EXPECT_EQ(page->hojas().OffsetXTDD, 50);
    QMouseEvent back(QEvent::MouseMove, QPointF(FixedXTDD + 400, y), im->mapToGlobal(QPointF(FixedXTDD + 400, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(im, &back);
    EXPECT_EQ(page->hojas().OffsetXTDD, 0);
    QTest::mouseRelease(im, Qt::LeftButton, Qt::NoModifier, QPoint(FixedXTDD + 400, y));
    EXPECT_FALSE(page->ArrastrandoTablaDeDatos());
    SaveScreenshot(window.get(), QStringLiteral("ChdScroll-data-table-on-the-chart"));
}

TEST_F(DataTableMouseTest, ChartPopupListsTheHoveredDaysRecordsAndControlValues)
{
    open();
    TFrameGraficoEvolutivo& g = *page->FrameGraficoEvolutivo1;
    page->showEvolutionChart(ids.first(), QStringLiteral("Peso"),
                             QStringLiteral("|Color_1:0|Unidad_1:kg|Texto_1:Peso|Campo_1:Peso|CbxTipoDeGrafico:0|"));
    // Without a hovered zone: the panel's caption alone.
    g.ZonaBajoElRaton = -1;
    std::vector<TChdScroll::EvoMenuItem> items = page->PumPnlEvolutivoPopup();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].caption, QStringLiteral("Barra Evolutivos"));

    ASSERT_FALSE(g.Zonas.empty());
    g.ZonaBajoElRaton = 0;
    const TDateTime fecha = g.Zonas[0].Fecha;
    const double dia = std::floor(fecha);
    // The day's records of the patient, and a control value of that day kept apart.
    int records = 0;
    dataset::DataSet c;
    c.cloneCursor(context->facade().Registros());
    for (c.first(); !c.eof(); c.next()) {
        const QString campos = c.fieldByName(u"Campos").asString();
        if (!GetRegStr(campos, QStringLiteral("Fecha")).isEmpty()
            && std::floor(GetRegFloat(campos, QStringLiteral("Fecha"))) == dia)
            ++records;
    }
    ASSERT_GE(records, 1);
    QString valores;
    SetRegStr(valores, QStringLiteral("Ref"), ids.first());
    SetRegFloat(valores, QStringLiteral("Fecha"), dia + 0.5);
    context->data().PostRecord(18000001, valores);
    QString otroDia = valores;
    SetRegFloat(otroDia, QStringLiteral("Fecha"), dia - 3);
    context->data().PostRecord(18000002, otroDia);

    items = page->PumPnlEvolutivoPopup();
    ASSERT_EQ(int(items.size()), 1 + records + 1);
    EXPECT_TRUE(items[0].caption.startsWith(QString::fromUtf8("Barra Evolutivos Del día ")));
    for (size_t i = 1; i < items.size(); ++i) {
        EXPECT_TRUE(items[i].caption.startsWith(QStringLiteral("Editar \""))) << items[i].caption.toStdString();
        EXPECT_TRUE(items[i].name.startsWith(QStringLiteral("MnuEvoElement")));
        EXPECT_GT(items[i].tag, 0);
    }
    EXPECT_EQ(items.back().caption, QStringLiteral("Editar \"Valores de Control\" de 12:00"));
    EXPECT_EQ(items.back().tag, 18000001);

    // The real pop-up at the chart, closed without a choice: nothing opens.
    QTimer::singleShot(50, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            SaveScreenshot(popup, QStringLiteral("ChdScroll-evolution-chart-popup"));
            popup->close();
        }
    });
    page->EvolutivoMenu(page->FrameGraficoEvolutivo1->mapToGlobal(QPoint(40, 40)));

    // The chosen item opens its record.
    qint64 opened = 0;
    page->ElegirEnMenuEvolutivo = [](const std::vector<TChdScroll::EvoMenuItem>& its, const QPoint&) {
        return int(its.size());
    };
    // The record editor is modal: its opening is seen through its show.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("TDlgEditComun")) {
                opened = 1;
                w->close();
            }
    });
    page->EvolutivoMenu(QPoint(10, 10));
    EXPECT_EQ(opened, 1);
}

// A press on a plotted day selects it on the page and brings its column of
// the data table into view; the right button also shows the pop-up; a double
// click on a day of several records shows the pop-up too.
TEST_F(DataTableMouseTest, ChartPressSelectsTheDayAndScrollsTheTable)
{
    open();
    tabla(); // the table built and shown
    TFrameGraficoEvolutivo& g = *page->FrameGraficoEvolutivo1;
    page->showEvolutionChart(ids.first(), QStringLiteral("Peso"),
                             QStringLiteral("|Color_1:0|Unidad_1:kg|Texto_1:Peso|Campo_1:Peso|CbxTipoDeGrafico:0|"));
    ASSERT_GE(g.Zonas.size(), 2u);
    const DataTable& t = page->hojas().CdsTablaDeDatos();
    ASSERT_TRUE(t.open);
    int shown = 0;
    page->ElegirEnMenuEvolutivo = [&](const std::vector<TChdScroll::EvoMenuItem>&, const QPoint&) {
        ++shown;
        return 0;
    };
    // The oldest plotted day: the table's last date column.
    size_t oldest = 0;
    for (size_t i = 1; i < g.Zonas.size(); ++i)
        if (g.Zonas[i].Fecha < g.Zonas[oldest].Fecha)
            oldest = i;
    const evolution::tTmZonas z = g.Zonas[oldest];
    const QPoint p((z.Rect.Left + z.Rect.Right) / 2, (z.Rect.Top + z.Rect.Bottom) / 2);
    page->hojas().OffsetXTDD = 0;
    QTest::mousePress(g.Ima, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(g.Ima, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_DOUBLE_EQ(page->state().FechaRegistroSel, std::floor(z.Fecha) + 0.99999);
    const int column = int(t.columnas.indexOf(FormatDateTime(QStringLiteral("ddmmyyyy"), z.Fecha)));
    ASSERT_GE(column, 0);
    const int X = 80 * (column + 2);
    const int width = page->page().find(QStringLiteral("TiTablaDeDatos"))->width;
    // The demo's longest name widens the fixed column; the day's column is
    // brought in by what the wider column takes.
    EXPECT_GT(page->hojas().AnchoFijoTDD, FixedXTDD);
    EXPECT_EQ(page->hojas().OffsetXTDD, std::max(0, X + page->hojas().AnchoFijoTDD - width));
    EXPECT_EQ(shown, 0); // the left button shows no menu

    // The right button on the same day: the pop-up.
    QTest::mousePress(g.Ima, Qt::RightButton, Qt::NoModifier, p);
    QTest::mouseRelease(g.Ima, Qt::RightButton, Qt::NoModifier, p);
    EXPECT_EQ(shown, 1);
    // A double click on a day of several records: the pop-up at the mouse.
    ASSERT_GT(page->PumPnlEvolutivoPopup().size(), 2u);
    page->EvolutivoDobleClick();
    EXPECT_EQ(shown, 2);
}

} // namespace
