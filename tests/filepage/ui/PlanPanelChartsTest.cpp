// The objectives plan panel of the record editor over the file page's
// renderer: its two target charts painted by the thermometer class for the
// plan under edit, their markers dragged, blinking, and the summaries.

#include "core/DateText.h"
#include "core/NumberText.h"
#include "shell/StartupModules.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "filepage/ui/UnitChdScroll.h"
#include "patients/DemoPatients.h"
#include "patients/ui/PnlPlanDeObjetivos.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "patients/ui/UnitFrameBioText.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/RecordFacade.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QScrollArea>
#include <QTimer>

#include <set>

namespace {

class PlanPanelChartsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            messages << text;
            return 1;
        };
        ids = DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, EncodeDate(2026, 12, 18));
        ASSERT_FALSE(ids.isEmpty());
        window = std::make_unique<TFrmMDI>(*context);
        window->resize(1500, 900);
        context->moduleHooks().filePageWindow->create();
        ASSERT_TRUE(context->facade().CargarPacienteID(ids.first(), true));
        window->show();
        QApplication::processEvents();
        editor = NewRecordEditor(*context, window.get());
        editor->Now = [] { return EncodeDateTime(2026, 12, 18, 10, 0, 0, 0); };
        panel = static_cast<TPnlPlanDeObjetivos*>(editor->Section(QStringLiteral("PnlPlanDeObjetivos")));
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        editor.reset();
        window.reset();
        ProgramFixture::TearDown();
    }

    QStringList ids;
    QStringList messages;
    std::unique_ptr<TFrmMDI> window;
    std::unique_ptr<TDlgEditComun> editor;
    TPnlPlanDeObjetivos* panel = nullptr;
};

TEST_F(PlanPanelChartsTest, ChartsShowThePlanUnderEditAndTheirMarkersDrag)
{
    const PatientPageState& state = *context->moduleHooks().patientState;
    const QString pagePlan = state.RegPlanDeObjetivos;
    ASSERT_EQ(editor->Prepare(QStringLiteral("Plan de Objetivos"), 0), -1);
    editor->show();
    QApplication::processEvents();
    EXPECT_EQ(panel->SbxPDO->widget()->findChildren<TFrameBioText*>().size(), 3);

    // Both charts painted with their four markers and scales.
    ASSERT_FALSE(panel->PtPdoPeso->Bitmap.isNull());
    ASSERT_FALSE(panel->PtPdoMG->Bitmap.isNull());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(panel->Marks.zona[i].isNull()) << i;
    EXPECT_GT(panel->Marks.unidadesPorPixel[0], 0);
    EXPECT_GT(panel->Marks.unidadesPorPixel[1], 0);
    // The page's own plan is never touched.
    EXPECT_EQ(state.RegPlanDeObjetivos, pagePlan);
    // The summaries registered their zones.
    EXPECT_FALSE(panel->FbtActual->Zones.empty());
    EXPECT_FALSE(panel->FbtObj->Zones.empty());
    editor->resize(900, 640);
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-PlanDeObjetivos-charts"));

    // Drag the desired weight far to the left: it stops at 30 kg.
    TPlanChartImage& peso = *panel->PtPdoPeso;
    const QRect desired = panel->Marks.zona[2];
    const int y = desired.center().y();
    panel->PtPdoPesoMouseMove(peso, desired.center().x(), y, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(peso.cursor().shape(), Qt::SplitHCursor);
    panel->PtPdoPesoMouseDown(peso, desired.center().x(), y);
    EXPECT_EQ(panel->LastZonaEnPdo, 3);
    const double before = panel->Row().PesoDeseado;
    const double upp = panel->Marks.unidadesPorPixel[0];
    // Shift held: nothing moves.
    panel->PtPdoPesoMouseMove(peso, desired.center().x() - 5, y, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(panel->Row().PesoDeseado, before);
    panel->PtPdoPesoMouseMove(peso, desired.center().x() - 4, y, Qt::LeftButton, Qt::NoModifier);
    EXPECT_NEAR(panel->Row().PesoDeseado, RoundToDigits(before - 4 * upp, -2), 1e-9);
    EXPECT_EQ(GetRegFloat(editor->sReg, QStringLiteral("PesoDeseado")), panel->Row().PesoDeseado);
    panel->PtPdoPesoMouseMove(peso, -100000, y, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(panel->Row().PesoDeseado, 30);
    EXPECT_EQ(state.RegPlanDeObjetivos, pagePlan);
    // A loss to plan: the pace and the weeks are clickable (the frame is
    // painted below the scroll box's view, so it is grabbed).
    panel->FbtPlan->grab();
    std::set<int> ids;
    for (const tZone& z : panel->FbtPlan->Zones)
        ids.insert(z.id);
    EXPECT_EQ(ids, (std::set<int>{11, 12}));

    // The target fat marker stops at 60 %.
    TPlanChartImage& mg = *panel->PtPdoMG;
    const QRect fat = panel->Marks.zona[3];
    panel->PtPdoPesoMouseMove(mg, fat.center().x(), fat.center().y(), Qt::NoButton, Qt::NoModifier);
    panel->PtPdoPesoMouseDown(mg, fat.center().x(), fat.center().y());
    EXPECT_EQ(panel->LastZonaEnPdo, 4);
    panel->PtPdoPesoMouseMove(mg, 100000, fat.center().y(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(panel->Row().PorFatObj, 60);

    // The blink swaps the markers' colour and repaints both charts.
    const QImage shown = panel->PtPdoPeso->Bitmap;
    const QColor colour = panel->Pdo_ColorZonas;
    panel->Parpadeo();
    EXPECT_NE(panel->Pdo_ColorZonas, colour);
    EXPECT_NE(panel->PtPdoPeso->Bitmap, shown);
    panel->Parpadeo();
    EXPECT_EQ(panel->Pdo_ColorZonas, colour);

    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1) << messages.join(u'\n').toStdString();
    const QString reg = context->facade().GetReg(editor->sID);
    EXPECT_EQ(GetRegFloat(reg, QStringLiteral("PesoDeseado")), 30);
    EXPECT_EQ(GetRegFloat(reg, QStringLiteral("PorFatObj")), 60);
}

} // namespace
