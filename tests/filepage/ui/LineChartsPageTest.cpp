// The line charts on the file page of the seeded demo patients: trends of
// the bio-impedance visits, the child's percentile charts, the planned
// weight and the segment bars, painted by the page with the patient's own
// records, and the weight percentile's availability.
#include "filepage/ui/UnitChdScroll.h"

#include "app/ProgramContext.h"
#include "core/DateText.h"
#include "patients/CurrentPatientState.h"
#include "patients/DemoPatients.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QPainter>

namespace {

const QString Section = QStringLiteral("ChdScroll");

class LineChartsPageTest : public ProgramFixture
{
protected:
    PatientPageState state;

    std::unique_ptr<TChdScroll> openPage(const QString& id, TDateTime today)
    {
        EXPECT_TRUE(context->facade().CargarPacienteID(id, false));
        auto page = std::make_unique<TChdScroll>(*context, state);
        page->resize(1400, 1000);
        page->show();
        QApplication::processEvents();
        page->state().setFechaRegistroSel(today);
        page->Rellenar(false);
        page->RecolocaBandejas(true, true);
        return page;
    }

    // The line-chart elements of the page, painted one under another at
    // their design sizes; the number of pixels of each that differ from
    // its white background.
    std::map<QString, int> sheet(TChdScroll& page, const QStringList& names, const QString& shot)
    {
        std::map<QString, int> inked;
        QImage sheet(1900, 2400, QImage::Format_ARGB32);
        sheet.fill(Qt::lightGray);
        QPainter painter(&sheet);
        int x = 10, y = 10, rowHeight = 0;
        for (const QString& name : names) {
            const PageElement* e = page.page().find(name);
            if (!e)
                continue;
            const QSize size(std::max(e->width, 329), std::max(e->height, 174));
            const QImage im = page.GenEndDrag(e->label, size).convertToFormat(QImage::Format_ARGB32);
            int count = 0;
            for (int py = 0; py < im.height(); ++py)
                for (int px = 0; px < im.width(); ++px)
                    count += im.pixel(px, py) != qRgb(255, 255, 255);
            inked[name] = count;
            if (x + size.width() > sheet.width()) {
                x = 10;
                y += rowHeight + 10;
                rowHeight = 0;
            }
            painter.drawImage(QPoint(x, y), im);
            x += size.width() + 10;
            rowHeight = std::max(rowHeight, size.height());
        }
        painter.end();
        EXPECT_TRUE(sheet.copy(0, 0, sheet.width(), std::min(sheet.height(), y + rowHeight + 10))
                        .save(ScreenshotPath(shot)));
        return inked;
    }
};

} // namespace

TEST_F(LineChartsPageTest, DemoPatientsLineCharts)
{
    const TDateTime today = EncodeDate(2026, 12, 18);
    const QStringList patients = DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, today);
    ASSERT_EQ(patients.size(), 5);
    for (const QString& header : SectionHeaders())
        context->appIni().WriteInteger(Section, header + QStringLiteral("_Tag"), 0);

    const QStringList trends{"PtTenPeso", "PtTenMG", "PtTenACT", "PtTenMasaMuscular", "PtTenAEC", "PtTenAF50",
                             "PtTenMixto"};
    const QStringList others{"PtPdoEvo", "PtBar", "PtLMS"};
    const QStringList percentiles{"Ptccpp", "PtCcPa", "PtPPimc", "Ptpppbrazo", "Ptppptri", "Ptpppsub", "PtCcPg",
                                  "PtCcPffm", "PtCcPmme", "PtCcPmmepor", "PtCcPmmeffm"};
    for (const QString& id : patients) {
        SCOPED_TRACE(id.toStdString());
        auto page = openPage(id, today);
        const std::map<QString, int> inked =
            sheet(*page, trends + others, QStringLiteral("LineCharts-demo-") + id);
        // Every chart draws at least its frame.
        for (const auto& [name, count] : inked)
            EXPECT_GT(count, 200) << name.toStdString();
        // A patient with several bio-impedance visits has a filled weight trend.
        if (page->decisions().trends.size() > 1) {
            EXPECT_GT(inked.at(QStringLiteral("PtTenPeso")), inked.at(QStringLiteral("PtTenAF50")) / 4);
        }
    }

    // The ten-year-old: the percentile charts with his measurements; the
    // weight chart plotted values, so its element stays available.
    const QString child = QStringLiteral("12000005");
    auto page = openPage(child, today);
    const std::map<QString, int> inked = sheet(*page, percentiles, QStringLiteral("LineCharts-percentiles-") + child);
    EXPECT_EQ(inked.size(), size_t(percentiles.size()));
    ASSERT_NE(page->image(QStringLiteral("Ptccpp")), nullptr);
    PageElement* weight = page->page().find(QStringLiteral("Ptccpp"));
    ASSERT_NE(weight, nullptr);
    ASSERT_TRUE(weight->visible);
    page->render(*weight, 0);
    EXPECT_TRUE(weight->available);
    EXPECT_EQ(page->image(QStringLiteral("Ptccpp"))->cursor().shape(), Qt::ArrowCursor);
    SaveScreenshot(page.get(), QStringLiteral("ChdScroll-demo-child-percentiles"));
}
