// The evolution chart frame on a demo patient of the real record store: the
// eight chart types, hover with its hint and glow, and the mouse drags.

#include "charts/FacadeRecordSource.h"
#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "core/DateText.h"
#include "core/RecordText.h"
#include "patients/DemoPatients.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

using evolution::tTmZonas;

// Builds the style text the frame reads, as "|name:value|" items: the chart type, a title and
// three series. Only the type varies, so the tests compare chart types on the same data.
QString Style(int type)
{
    QString e;
    SetRegStr(e, QStringLiteral("CbxTipoDeGrafico"), QString::number(type));
    SetRegStr(e, QStringLiteral("TxtTitulo"), QStringLiteral("Evolución"));
    // The colours are written in hexadecimal here but stored as decimal text: 0x3030C0 goes into
    // the style as 3158208.
    const struct
    {
        const char* item;
        const char* text;
        const char* unit;
        int color;
    } series[] = {{"Peso", "Peso", "kg", 0x3030C0}, {"Cintura", "Cintura", "cm", 0xC05020}, {"MG", "Masa Grasa", "%", 0x20A040}};
    int n = 1;
    for (const auto& s : series) {
        // The counter advances once per series, so the four items of a series share one number:
        // Peso gets Campo_1 to Color_1, MG gets Campo_3 to Color_3.
        const QString k = QString::number(n++);
        SetRegStr(e, QStringLiteral("Campo_") + k, QString::fromUtf8(s.item));
        SetRegStr(e, QStringLiteral("Texto_") + k, QString::fromUtf8(s.text));
        SetRegStr(e, QStringLiteral("Unidad_") + k, QString::fromUtf8(s.unit));
        SetRegStr(e, QStringLiteral("Color_") + k, QString::number(s.color));
    }
    return e;
}

class EvolutionChartFrameTest : public ProgramFixture
{
protected:
    // The base class runs first because the seeding and the record source both need its context.
    // The patient must exist before a chart is drawn.
    void SetUp() override
    {
        ProgramFixture::SetUp();
        const QStringList ids =
            DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, EncodeDate(2026, 12, 18));
        // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs;
        // resetting the empty pointers there does nothing.
        ASSERT_FALSE(ids.isEmpty());
        patient = ids.first();
        source = std::make_unique<FacadeRecordSource>(context->facade());
        frame = std::make_unique<TFrameGraficoEvolutivo>();
        // The size is part of the expected results: the bitmap must measure 616 x 218, and the
        // zoom check divides by 616.
        frame->resize(616, 218);
        // The frame gets a raw pointer and the fixture keeps ownership, so the source has to
        // outlive the frame.
        frame->setRecordSource(source.get());
        frame->IdPaciente = patient;
        frame->show();
        QApplication::processEvents();
    }
    // Goes in the reverse order of SetUp: the frame that points to the source, then the source
    // built on the facade, and last the context behind both.
    void TearDown() override
    {
        frame.reset();
        source.reset();
        ProgramFixture::TearDown();
    }

    QString patient;
    std::unique_ptr<FacadeRecordSource> source;
    std::unique_ptr<TFrameGraficoEvolutivo> frame;
};

// One frame draws all the types in turn, so each Execute must also replace the chart of the type
// before it.
TEST_F(EvolutionChartFrameTest, EveryTypeOnADemoPatient)
{
    for (int type = 0; type <= 7; ++type) {
        frame->EstiloEnString = Style(type);
        frame->Execute(true, true, true, true);
        // Style defines three series, hence the minimum of three. The check is fatal and names the
        // type that failed.
        ASSERT_GE(frame->TD.size(), 3u) << "type " << type;
        EXPECT_FALSE(frame->Zonas.empty()) << "type " << type;
        EXPECT_EQ(frame->Ima->Bitmap.size(), QSize(616, 218));
        SaveScreenshot(frame.get(), QStringLiteral("FrameGraficoEvolutivo-type-") + QString::number(type));
    }
    // A style without series leaves no earlier chart behind: only the
    // background and the title.
    frame->EstiloEnString = QStringLiteral("|TxtTitulo:Sin series|");
    frame->Execute(true, true, true, true);
    const QImage clear = frame->Ima->Bitmap;
    EXPECT_TRUE(frame->Zonas.empty());
    // Both sample points lie inside the 616 x 218 bitmap, one near the middle and one near the
    // bottom right corner. A leftover from the type 7 chart at either point would differ from
    // ImageColour.
    EXPECT_EQ(clear.pixelColor(300, 150), frame->ImageColour);
    EXPECT_EQ(clear.pixelColor(600, 200), frame->ImageColour);
}

TEST_F(EvolutionChartFrameTest, HoverShowsTheHintAndTheGlow)
{
    frame->EstiloEnString = Style(0);
    frame->Execute(true, true, true, true);
    ASSERT_FALSE(frame->Zonas.empty());
    // Zonas holds the areas that react to the mouse. The first is copied, and its centre is used
    // as the hover point, so the expected index is 0.
    const tTmZonas z = frame->Zonas.front();
    const QPoint centre((z.Rect.Left + z.Rect.Right) / 2, (z.Rect.Top + z.Rect.Bottom) / 2);
    // QImage shares its pixels until one copy is written to, so this keeps the picture as it was
    // before the glow is painted.
    const QImage before = frame->Ima->Bitmap;
    frame->ImaMouseMove(Qt::NoButton, Qt::NoModifier, centre.x(), centre.y());
    EXPECT_EQ(frame->ZonaBajoElRaton, 0);
    EXPECT_EQ(frame->currentHint(), z.Texto);
    EXPECT_TRUE(frame->ZonaBajoElRatonDentroDelRango());
    // The glow: the pixels 4 to 7 outside the zone change.
    EXPECT_NE(frame->Ima->Bitmap.pixelColor(z.Rect.Left - 5, centre.y()), before.pixelColor(z.Rect.Left - 5, centre.y()));
    SaveScreenshot(frame.get(), QStringLiteral("FrameGraficoEvolutivo-hover"));
    // Away from every zone: no zone, no hint.
    frame->ImaMouseMove(Qt::NoButton, Qt::NoModifier, 2, 2);
    EXPECT_EQ(frame->ZonaBajoElRaton, -1);
    EXPECT_TRUE(frame->currentHint().isEmpty());
}

// Unlike the hover test, which calls the handler directly, this one sends real Qt events to the
// image widget, so it also covers the path from Ima to the frame and on to its signals.
TEST_F(EvolutionChartFrameTest, MouseEventsOfTheImageReachTheFrameAndItsHosts)
{
    frame->EstiloEnString = Style(1);
    frame->Execute(true, true, true, true);
    ASSERT_FALSE(frame->Zonas.empty());
    const tTmZonas z = frame->Zonas.front();
    const QPoint centre((z.Rect.Left + z.Rect.Right) / 2, (z.Rect.Top + z.Rect.Bottom) / 2);
    QSignalSpy pulsada(frame.get(), &TFrameGraficoEvolutivo::imaPressed);
    QSignalSpy doble(frame.get(), &TFrameGraficoEvolutivo::imaDoubleClicked);
    QTest::mouseMove(frame->Ima, centre);
    EXPECT_EQ(frame->ZonaBajoElRaton, 0);
    EXPECT_EQ(frame->currentHint(), z.Texto);
    QTest::mouseClick(frame->Ima, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_EQ(pulsada.size(), 1);
    // The second argument of imaPressed is the x position, in the image's own coordinates.
    EXPECT_EQ(pulsada[0][1].toInt(), centre.x());
    EXPECT_TRUE(frame->ZonaBajoElRatonDentroDelRango());
    EXPECT_EQ(frame->Zonas[size_t(frame->ZonaBajoElRaton)].Fecha, z.Fecha);
    // QTest also sends ordinary presses and releases as part of a double click, so the single
    // imaPressed is checked before this line.
    QTest::mouseDClick(frame->Ima, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(doble.size(), 1);
}

TEST_F(EvolutionChartFrameTest, DragsScrollAndZoom)
{
    frame->EstiloEnString = Style(0);
    frame->Execute(true, true, true, true);
    // The right end of the axis and its scale are the reference for the whole test: scrolling must
    // change the first, zooming the second.
    const TDateTime right = frame->DiaEnUltimoPixel;
    const double dpp = frame->DiasPorPixel;
    frame->ImaMouseMove(Qt::NoButton, Qt::NoModifier, 300, 100);
    frame->ImaMouseDown(Qt::LeftButton, 300, 100);
    frame->ImaMouseMove(Qt::LeftButton, Qt::NoModifier, 295, 100); // 5 pixels: no drag yet
    EXPECT_FALSE(frame->EnScroll);
    EXPECT_DOUBLE_EQ(frame->DiaEnUltimoPixel, right);
    frame->ImaMouseMove(Qt::LeftButton, Qt::NoModifier, 294, 100); // 6: the drag starts
    EXPECT_TRUE(frame->EnScroll);
    EXPECT_EQ(frame->currentDragCursor(), DragCursor::Scroll);
    EXPECT_EQ(frame->Ima->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(frame->ZonaBajoElRaton, -1);
    EXPECT_TRUE(frame->currentHint().isEmpty());
    frame->ImaMouseMove(Qt::LeftButton, Qt::NoModifier, 274, 100);
    // The scroll counts from x = 294, where the drag started, not from the press at 300: 294 - 274
    // = 20 pixels. Moving left brings later days into view.
    EXPECT_DOUBLE_EQ(frame->DiaEnUltimoPixel, right + 20 * dpp); // the axis follows the mouse
    frame->ImaMouseUp();
    EXPECT_FALSE(frame->EnScroll);
    EXPECT_EQ(frame->Ima->cursor().shape(), Qt::ArrowCursor);

    // In the date strip a line chart zooms.
    const int y = frame->height() - 3;
    // With a height of 218 this presses at y = 215, near the bottom edge. The height alone makes
    // the same kind of drag zoom instead of scroll.
    frame->ImaMouseDown(Qt::LeftButton, 300, y);
    frame->ImaMouseMove(Qt::LeftButton, Qt::NoModifier, 310, y);
    EXPECT_EQ(frame->currentDragCursor(), DragCursor::Split);
    frame->ImaMouseMove(Qt::LeftButton, Qt::NoModifier, 371, y);
    // The zoom also counts from where the drag started, x = 310: 371 - 310 = 61 pixels, a factor
    // of 1 + 122 / 616, about 1.198 times the days per pixel.
    EXPECT_DOUBLE_EQ(frame->DiasPorPixel, dpp * (1 + 2.0 * 61 / 616));
    frame->ImaMouseUp();
    // The next full Execute restores the style's scale.
    frame->Execute(false, false, true, true);
    EXPECT_DOUBLE_EQ(frame->DiasPorPixel, dpp);
    // The right end returns as well, so Execute undoes the earlier scroll together with the zoom.
    EXPECT_DOUBLE_EQ(frame->DiaEnUltimoPixel, right);
}

} // namespace
