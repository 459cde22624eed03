// The home measurements list opened from the Utilities menu of the main
// window on the demo root, as the user opens it: the utilities button's
// alert mark while measurements wait, marking one from the window, and the
// mark gone once the list closes.
#include "core/RecordText.h"
#include "patients/ui/UnitFrmFerlune.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/BarraMenu.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/Screenshot.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Adds no state of its own: context and window are inherited from DemoRootWindowTest, and each
// test works on them directly.
class FrmFerluneDemo : public DemoRootWindowTest
{
};

// Follows one unsupervised measurement from posting to marking and reads the button's alert mark
// at each stage. The order matters: the rights are switched and restored before the list opens,
// because opening it needs a user who may review measurements.
TEST_F(FrmFerluneDemo, OpensFromTheUtilitiesMenuAndMarkingClearsTheAlert)
{
    // The listing puts the identifier before the first bar, so section 0 of the text is the first
    // patient found in that range. Without a patient the measurement would have no owner, hence
    // the assertion.
    const QString patients = context->facade().GetList(12000001, 12999999, {}, QStringLiteral("Id"), {});
    const QString patient = patients.section(u'|', 0, 0);
    ASSERT_FALSE(patient.isEmpty());
    QString s;
    SetRegStr(s, QStringLiteral("TipoEquipo"), QStringLiteral("OrvaneWeb"));
    SetRegStr(s, QStringLiteral("Ref"), patient);
    // The whole part is a day number and the fraction the time of day: 0.4 of 24 hours is 09:36.
    SetRegFloat(s, QStringLiteral("Fecha"), 46370.4);
    SetRegFloat(s, QStringLiteral("Peso"), 68.4);
    SetRegFloat(s, QStringLiteral("MG"), 24.1);
    // No Supervisado item is set, which is what makes the record count as waiting. It is posted to
    // the data layer, so the hook is reset before the buttons are updated and the mark is read.
    context->data().PostRecord(15000001, s);
    context->moduleHooks().homeMeasurements->reset();
    window->ActualizaBotones();
    EXPECT_TRUE(window->BarraMenu->BtnMenuUtilidades->AlertMark);
    // No mark invites an agenda-only user into a list barred to him.
    context->session().EntrarComoUsuario(QStringLiteral("Recepción"), 11000002, QStringLiteral("SD"));
    window->ActualizaBotones();
    EXPECT_FALSE(window->BarraMenu->BtnMenuUtilidades->AlertMark);
    // The mark comes back with the record untouched, so it depends on the user's rights as well as
    // on the data.
    context->session().EntrarComoUsuario(QStringLiteral("Demo"), 11000001, QStringLiteral("AGEDPW"));
    window->ActualizaBotones();
    EXPECT_TRUE(window->BarraMenu->BtnMenuUtilidades->AlertMark);

    // The lambda works on the list while it is open. The returned value describes the window after
    // it has closed, so the stored record and the mark can be checked below.
    const OpenedWindow opened = OpenModuleWindow(QStringLiteral("BtnMenuUtilidades"), {QStringLiteral("Ferlune")},
                                                 [&](QWidget* w) {
                                                     auto* list = qobject_cast<TFrmFerlune*>(w);
                                                     // A failed assertion in here leaves only the lambda;
                                                     // the expectations after OpenModuleWindow still run.
                                                     ASSERT_NE(list, nullptr);
                                                     QElapsedTimer t;
                                                     t.start();
                                                     // The load advances through the event loop, so
                                                     // events must be pumped. The limit turns a stalled
                                                     // load into a failed row count instead of a hang.
                                                     while (list->cargasCompletas() == 0 && t.elapsed() < 30000)
                                                         QApplication::processEvents(QEventLoop::AllEvents, 5);
                                                     ASSERT_EQ(list->Cds->rowCount(), 1);
                                                     SaveScreenshot(list, QStringLiteral("Demo-FrmFerlune"));
                                                     ASSERT_TRUE(ClickPaintedButton(list, QStringLiteral("BtnMarcar")));
                                                     // Marking starts a reload, and NumProceso returns to
                                                     // zero when it ends. The timer is not restarted, so
                                                     // both waits share the 30 seconds.
                                                     while (list->NumProceso != 0 && t.elapsed() < 30000)
                                                         QApplication::processEvents(QEventLoop::AllEvents, 5);
                                                     EXPECT_EQ(list->Cds->rows()[0].Supervisado, QStringLiteral("Si"));
                                                 });
    EXPECT_TRUE(opened.notice.isEmpty()) << opened.notice.toStdString();
    EXPECT_TRUE(opened.modal);
    EXPECT_EQ(opened.name, QStringLiteral("FrmFerlune"));
    // Read from the store and not from the list's rows, which proves that the mark was saved.
    EXPECT_EQ(GetRegStr(context->facade().GetReg(15000001), QStringLiteral("Supervisado")), QStringLiteral("Si"));
    // Counted again after the list: nothing waits now.
    EXPECT_FALSE(window->BarraMenu->BtnMenuUtilidades->AlertMark);
}

} // namespace
