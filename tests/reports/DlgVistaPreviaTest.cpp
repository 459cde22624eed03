#include "core/UnitModDic.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ui/ReportPreview.h"
#include "reports/ui/UnitDlgVistaPrevia.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/ReportSamples.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace {

class DlgVistaPreviaTest : public ProgramFixture
{
protected:
    PatientListReport sample{std::vector<int>(12, 10)};
    int builds = 0;

    void writeDictionary(const QString& language, const QStringList& entries)
    {
        QFile file(context->dictionary().FilePath(language));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TModDic::BuildFile(entries));
    }

    std::function<report::PreparedReport()> builder()
    {
        return [this] {
            ++builds;
            sample.report.setVariable("TextoCopyright", context->dictionary().Tra("Clínica"));
            return report::prepareReport(sample.report);
        };
    }

    // Shows the preview modally, runs the checks while it is open, then closes it.
    void whilePreviewing(TDlgVistaPrevia& dialog, const std::function<void()>& checks)
    {
        QTimer::singleShot(0, &dialog, [&] {
            checks();
            if (dialog.isVisible())
                dialog.close();
        });
        dialog.Preview(builder());
    }
};

} // namespace

TEST_F(DlgVistaPreviaTest, ToolbarZoomsNavigatesAndLabels)
{
    TDlgVistaPrevia dialog(*context);
    whilePreviewing(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Vista Previa");
        EXPECT_EQ(dialog.LblPage->text(), "1/3");
        EXPECT_EQ(dialog.LblZoom->text(), "100%");
        EXPECT_TRUE(dialog.BtnMiniaturas->isChecked()); // the default
        EXPECT_TRUE(dialog.Pvw->thumbnailsVisible());
        EXPECT_FALSE(dialog.BtnOK->isVisible());
        EXPECT_FALSE(dialog.BtnMulti->isVisible());

        dialog.BtnSiguiente->click();
        EXPECT_EQ(dialog.LblPage->text(), "2/3");
        dialog.BtnFinal->click();
        EXPECT_EQ(dialog.LblPage->text(), "3/3");
        dialog.BtnInicio->click();
        EXPECT_EQ(dialog.LblPage->text(), "1/3");

        dialog.BtnAncho->click();
        EXPECT_TRUE(dialog.BtnAncho->isChecked());
        EXPECT_EQ(dialog.Pvw->zoomMode(), report::ZoomMode::PageWidth);
        dialog.Pvw->setZoom(2.5);
        dialog.BtnMas->click();
        EXPECT_DOUBLE_EQ(dialog.Pvw->zoom(), 3);
        EXPECT_EQ(dialog.LblZoom->text(), "300%");
        EXPECT_FALSE(dialog.BtnAncho->isChecked()) << "a zoom step releases the mode buttons";
        dialog.BtnMenos->click();
        EXPECT_EQ(dialog.LblZoom->text(), "240%");
        dialog.BtnZoom->click();
        EXPECT_EQ(dialog.LblZoom->text(), "100%");

        dialog.BtnMiniaturas->click();
        EXPECT_FALSE(dialog.Pvw->thumbnailsVisible());
        dialog.BtnMiniaturas->click();
        EXPECT_TRUE(dialog.Pvw->thumbnailsVisible());
        SaveScreenshot(&dialog, "DlgVistaPrevia-patientList");
    });
    EXPECT_EQ(dialog.Pvw->pageCount(), 0) << "the preview is emptied when it closes";
}

TEST_F(DlgVistaPreviaTest, SettingsLastToTheNextPreview)
{
    {
        TDlgVistaPrevia dialog(*context);
        whilePreviewing(dialog, [&] {
            dialog.Pvw->setZoom(1.25);
            dialog.BtnMiniaturas->click();
            dialog.Pvw->setThumbnailWidth(200);
        });
    }
    ini::IniFile ini(context->appIni().fileName());
    EXPECT_EQ(ini.ReadString("DlgVistaPrevia", "Pvw.Zoom", ""), "1.25");
    EXPECT_FALSE(ini.ReadBool("DlgVistaPrevia", "BtnMiniaturas", true));
    EXPECT_EQ(ini.ReadInteger("DlgVistaPrevia", "Thumbnail.Width", 0), 200);
    TDlgVistaPrevia next(*context);
    whilePreviewing(next, [&] {
        EXPECT_DOUBLE_EQ(next.Pvw->zoom(), 1.25);
        EXPECT_EQ(next.LblZoom->text(), "125%");
        EXPECT_FALSE(next.BtnMiniaturas->isChecked());
        EXPECT_FALSE(next.Pvw->thumbnailsVisible());
        EXPECT_EQ(next.Pvw->thumbnailWidth(), 200);
    });
}

TEST_F(DlgVistaPreviaTest, LanguageRebuildsTheReportOnlyWhileThePreviewIsOpen)
{
    writeDictionary("Castellano", {"Clínica=Clínica"});
    writeDictionary("English", {"Clínica=Clinic", "Vista Previa=Print preview"});
    context->dictionary().LoadFile("Castellano");
    TDlgVistaPrevia dialog(*context);
    ASSERT_EQ(dialog.CbxIdioma->count(), 3);
    EXPECT_EQ(dialog.CbxIdioma->itemText(2), "English");
    whilePreviewing(dialog, [&] {
        EXPECT_TRUE(dialog.CbxIdioma->isEnabled());
        EXPECT_EQ(builds, 1);
        dialog.Pvw->setZoom(0.8);
        dialog.CbxIdioma->setCurrentIndex(2);
        dialog.CbxIdiomaChange();
        EXPECT_EQ(context->dictionary().Idioma, "English");
        EXPECT_EQ(context->appIni().ReadString("Last", "Idioma", ""), "English");
        EXPECT_EQ(builds, 2);
        EXPECT_DOUBLE_EQ(dialog.Pvw->zoom(), 0.8);
        EXPECT_TRUE(dialog.Pvw->report().pages.front().texts().contains("Clinic"));
        // The first item loads nothing but still rebuilds.
        dialog.CbxIdioma->setCurrentIndex(0);
        dialog.CbxIdiomaChange();
        EXPECT_EQ(context->dictionary().Idioma, "English");
        EXPECT_EQ(builds, 3);
    });
    EXPECT_EQ(context->dictionary().Idioma, "Castellano");
    EXPECT_EQ(context->appIni().ReadString("Last", "Idioma", ""), "Castellano");
}

TEST_F(DlgVistaPreviaTest, WithoutDictionaryFilesTheLanguageListIsDisabled)
{
    TDlgVistaPrevia dialog(*context);
    whilePreviewing(dialog, [&] {
        EXPECT_EQ(dialog.CbxIdioma->count(), 1);
        EXPECT_FALSE(dialog.CbxIdioma->isEnabled());
    });
}

TEST_F(DlgVistaPreviaTest, WheelScrollsWithinThePagesAndZoomsWithCtrl)
{
    TDlgVistaPrevia dialog(*context);
    whilePreviewing(dialog, [&] {
        dialog.PreviewMouseWheel(120, false); // up at the top stays at the top
        EXPECT_EQ(dialog.LastTop, 0);
        dialog.PreviewMouseWheel(-120, false);
        EXPECT_EQ(dialog.LastTop, 120);
        dialog.BtnFinal->click();
        dialog.PreviewMouseWheel(-120, false); // from where the toolbar left the view
        EXPECT_GT(dialog.LastTop, 1000);
        dialog.PreviewMouseWheel(120, true);
        EXPECT_EQ(dialog.LblZoom->text(), "125%");
        dialog.PreviewMouseWheel(-120, true);
        EXPECT_EQ(dialog.LblZoom->text(), "100%");
    });
}

TEST_F(DlgVistaPreviaTest, OutputButtonsRunTheOutputAndClose)
{
    TDlgVistaPrevia dialog(*context);
    std::vector<TDlgVistaPrevia::Output> outputs;
    bool visibleDuringOutput = false;
    dialog.OnOutput = [&](TDlgVistaPrevia::Output output) {
        outputs.push_back(output);
        visibleDuringOutput = dialog.isVisible();
    };
    whilePreviewing(dialog, [&] { dialog.BtnPDF->Click(); });
    EXPECT_EQ(outputs, std::vector<TDlgVistaPrevia::Output>{TDlgVistaPrevia::Output::Pdf});
    EXPECT_TRUE(visibleDuringOutput);
    EXPECT_FALSE(dialog.isVisible());
}
