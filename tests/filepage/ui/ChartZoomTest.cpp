// The chart zoom dialog opened from the file page: the element at twice its
// size with the page's painters and its own hover zones (the page's zones
// untouched), copied to the clipboard on white, and given to the report
// preview.
#include "filepage/ui/UnitChdScroll.h"

#include "app/ProgramContext.h"
#include "charts/ui/UnitDlgGrafic.h"
#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "patients/CurrentPatientState.h"
#include "patients/DemoPatients.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

namespace {

// Takes the place of the report preview and keeps the picture and title it was last given, so a
// test can compare the picture with the one copied to the clipboard.
class FakePreview : public ReportPreviewHook
{
public:
    QImage picture;
    QString title;
    void showPicture(QWidget*, const QImage& p, const QString& t) override
    {
        picture = p;
        title = t;
    }
};

class ChartZoomTest : public ProgramFixture
{
protected:
    // Belongs to the fixture, so it outlives the page that each test makes on it.
    PatientPageState state;

    // The order matters: the demo patients are seeded before one of them can be loaded, the
    // settings are written before the page is built, and the record's date is set before the page
    // is filled and its trays laid out.
    std::unique_ptr<TChdScroll> openPage()
    {
        const TDateTime today = EncodeDate(2026, 12, 18);
        // ASSERT_EQ cannot be used here, as it returns without a value and this function returns
        // the page. The fixed date keeps the seeded data the same on every run.
        EXPECT_EQ(DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, today).size(), 5);
        for (const QString& header : SectionHeaders())
            context->appIni().WriteInteger(QStringLiteral("ChdScroll"), header + QStringLiteral("_Tag"), 0);
        EXPECT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
        auto page = std::make_unique<TChdScroll>(*context, state);
        page->resize(1400, 1000);
        page->show();
        // Lets the page handle its pending show and resize events before it is filled.
        QApplication::processEvents();
        page->state().setFechaRegistroSel(today);
        page->Rellenar(false);
        page->RecolocaBandejas(true, true);
        return page;
    }
};

// Counts the pixels that are neither opaque white nor fully transparent, so a blank picture gives
// 0 whether its background was painted or left empty.
int InkedPixels(const QImage& image)
{
    const QImage im = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            count += im.pixel(x, y) != qRgb(255, 255, 255) && qAlpha(im.pixel(x, y)) != 0;
    return count;
}

} // namespace

TEST_F(ChartZoomTest, ElementAtTwiceItsSizeWithZonesOfItsOwn)
{
    auto page = openPage();
    TDlgGrafic* shown = nullptr;
    // Takes over the showing of the dialog. The timer's handler is called by hand, so the picture
    // is drawn before the double click returns and the test need not wait. The pointer is used
    // after that call, which relies on the dialog staying alive.
    page->MostrarZoom = [&](TDlgGrafic& dialog) {
        shown = &dialog;
        dialog.show();
        dialog.Timer1Timer();
    };
    // Counted before the zoom, to be compared once the dialog has made its own zones.
    const size_t pageZones = page->page().Zonas.size();

    // A trend chart: its visits' zones at the dialog's scale, none added to the page.
    const PageElement* trend = page->page().find(QStringLiteral("PtTenPeso"));
    ASSERT_NE(trend, nullptr);
    page->PtGenDblClick(QStringLiteral("PtTenPeso"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Tag, 2);
    EXPECT_EQ(shown->Pt->size(), QSize(2 * trend->width, 2 * trend->height));
    EXPECT_EQ(shown->Picture().image.size(), shown->Pt->size());
    // Taking the first of an empty list is undefined, so the test stops here if there are no
    // zones.
    ASSERT_FALSE(shown->Picture().zones.empty());
    const ZoomZone& zone = shown->Picture().zones.front();
    // Two times 4 px on either side of the middle pixel: 8 + 1 + 8 = 17.
    EXPECT_EQ(zone.rect.width(), 4 * 4 + 1); // a square of 2 e either side, e = 2 x 2 pixels
    EXPECT_TRUE(zone.hint.startsWith(QStringLiteral("Visita 1")));
    EXPECT_EQ(shown->HintAt(zone.rect.center()), zone.hint);
    EXPECT_EQ(page->page().Zonas.size(), pageZones);
    // The page's own scale must be 1 again or untouched after a drawing at twice the size, or its
    // next drawing would come out enlarged.
    EXPECT_EQ(page->page().FactorDeEscalaDeGraficos, 1);
    EXPECT_EQ(shown->Lbl->text(), trend->label.join(QStringLiteral("\r\n")));
    SaveScreenshot(shown, QStringLiteral("DlgGrafic-trend"));

    // The somatochart at twice the size; the dialog grows to hold it.
    const PageElement* soma = page->page().find(QStringLiteral("PtSomatotipo"));
    ASSERT_NE(soma, nullptr);
    page->PtGenDblClick(QStringLiteral("PtSomatotipo"));
    EXPECT_EQ(shown->Pt->size(), QSize(2 * soma->width, 2 * soma->height));
    EXPECT_GE(shown->height(), shown->Pt->height() + shown->BtnOK->height());
    // A low bound that only tells a drawn chart from an empty picture.
    EXPECT_GT(InkedPixels(shown->Picture().image), 1000);
    SaveScreenshot(shown, QStringLiteral("DlgGrafic-somatotipo"));

    // A text element opens nothing.
    shown = nullptr;
    // The pointer was cleared just before, so it stays null only if the hook was not called.
    page->PtGenDblClick(QStringLiteral("PtImcT"));
    EXPECT_EQ(shown, nullptr);
}

TEST_F(ChartZoomTest, CopyGivesAPictureOnWhiteAndPreviewGetsTheSame)
{
    auto page = openPage();
    TDlgGrafic* shown = nullptr;
    page->MostrarZoom = [&](TDlgGrafic& dialog) {
        shown = &dialog;
        dialog.Timer1Timer();
    };
    page->PtGenDblClick(QStringLiteral("PtPdoEvo"));
    ASSERT_NE(shown, nullptr);
    // A yellow window makes the background visible: the copy must come out white, and the dialog
    // must still be yellow afterwards.
    QPalette yellow = shown->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    shown->setPalette(yellow);

    QStringList messages;
    // Answers the message in the user's place and notes its title and text, so a single message
    // leaves two entries in the list.
    Hooks().messageDlgChoice = [&](const QString& title, const QString& text, const QString&, int, bool) {
        messages << title << text;
        return 1;
    };
    // Emptied first, so the picture found later can only come from this copy.
    QGuiApplication::clipboard()->clear();
    shown->BtnVrCopyClick();
    // QImage's comparison also takes the format into account, so the pictures are all brought to
    // RGB32 before they are compared.
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), shown->Pt->size());
    // The last corner shows the background, white in spite of the yellow window.
    EXPECT_EQ(copied.pixel(copied.width() - 1, copied.height() - 1), qRgb(255, 255, 255));
    EXPECT_EQ(copied, shown->ImagenEnBlanco().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(shown->palette().color(QPalette::Window), QColor(Qt::yellow));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("Copiar al Portapapeles"));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("La imagen del gráfico se copió al portapapeles.")));

    FakePreview preview;
    context->moduleHooks().reportPreview = &preview;
    // The preview must receive the same pixels that were copied, white background included.
    shown->BtnVrPreviewClick();
    EXPECT_EQ(preview.picture.convertToFormat(QImage::Format_RGB32), copied);
}
