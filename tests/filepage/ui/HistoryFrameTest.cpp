// The file page's history panel as a user meets it: the opened patient's
// records under their headings, hover hints, a click that selects the day,
// scrolling with its fades, and the record menu.

#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "diet/AttachmentRenameLink.h"
#include "filepage/ui/UnitChdScroll.h"
#include "filepage/ui/UnitFrameHistorico.h"
#include "patients/DemoPatients.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <cmath>

namespace {

using HistoryFrameTest = ProgramFixture;

TEST_F(HistoryFrameTest, ListsClicksScrollsAndOffersTheRecordMenu)
{
    const TDateTime hoy = Today();
    const QStringList ids = DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, hoy);
    ASSERT_FALSE(ids.isEmpty());
    ModuleHooks& hooks = context->moduleHooks();
    TFrmMDI window(*context);
    window.resize(1500, 900);
    hooks.filePageWindow->create();
    RecordFacade& facade = context->facade();
    ASSERT_TRUE(facade.CargarPacienteID(ids.first(), true));
    // A diet file and a closed report attached to the patient.
    facade.AgregarRegistroDeAdjunto(QStringLiteral("Datos\\") + ids.first() + QStringLiteral("_Dieta de prueba.VM11D"), hoy - 1 + 0.5);
    facade.AgregarRegistroDeAdjunto(QStringLiteral("Datos\\") + ids.first() + QStringLiteral("_Analítica.pdf"), hoy + 0.5);
    ASSERT_TRUE(facade.CargarPacienteID(ids.first(), true));
    auto* page = window.ClientArea->findChild<TChdScroll*>();
    ASSERT_NE(page, nullptr);
    window.show();
    QApplication::processEvents();

    TFrameHistorico* h = page->FrameHistorico1;
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->isVisible());
    EXPECT_EQ(h->Bitmap.size(), h->Ima->size());
    ASSERT_GE(h->Zonas.size(), 4u);
    EXPECT_TRUE(h->Encabezados.contains(QStringLiteral("HOY")));
    EXPECT_TRUE(h->Encabezados.contains(QStringLiteral("AYER")));
    // Headings never repeat one after the other.
    for (int i = 1; i < h->Encabezados.size(); ++i)
        EXPECT_NE(h->Encabezados[i], h->Encabezados[i - 1]);
    // The demo patient's visits fill more than the panel: a fade at the bottom only.
    EXPECT_TRUE(h->FadeAbajo);
    EXPECT_FALSE(h->FadeArriba);

    // Hovering an entry shows its date as the hint.
    const HistoryZone first = h->Zonas.front();
    h->ImaMouseMove(first.Rect.center(), Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(h->ZonaBajoElRaton, 0);
    EXPECT_EQ(h->Ima->toolTip(), first.Texto);
    EXPECT_TRUE(first.Texto.contains(FormatDateTime(QStringLiteral("dd/mm/yyyy"), first.Fecha)));
    SaveScreenshot(page, QStringLiteral("ChdScroll-history-panel"));

    // A click selects the record's day (its end) on the page and the chart.
    h->ImaClick();
    EXPECT_DOUBLE_EQ(page->state().FechaRegistroSel, std::floor(first.Fecha) + 0.99999);

    // Scrolled down: a fade at the top; the offset stays within its range.
    h->SetOffsetVertical(-120);
    EXPECT_EQ(h->OffsetVertical, -120);
    EXPECT_TRUE(h->FadeArriba);
    EXPECT_EQ(h->ZonaBajoElRaton, -1);
    SaveScreenshot(page, QStringLiteral("ChdScroll-history-panel-scrolled"));
    h->SetOffsetVertical(50);
    EXPECT_EQ(h->OffsetVertical, 0);

    // The wheel scrolls the list eased: a third of the way each tick, to
    // the target; never past the list's end.
    QWheelEvent wheel(QPointF(20, 20), h->Ima->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(h->Ima, &wheel);
    const int target = page->NewPosHisScroll;
    EXPECT_LT(target, 0);
    EXPECT_TRUE(page->TimHisScroll.isActive());
    page->TimHisScrollTimer();
    EXPECT_EQ(h->OffsetVertical, target / 3);
    for (int i = 0; i < 100 && (page->TimHisScroll.isActive() || page->TimImaScroll.isActive()); ++i) {
        if (page->TimHisScroll.isActive())
            page->TimHisScrollTimer();
        if (page->TimImaScroll.isActive())
            page->TimImaScrollTimer();
    }
    EXPECT_FALSE(page->TimHisScroll.isActive());
    EXPECT_EQ(h->OffsetVertical, target);
    EXPECT_FALSE(page->EstaHaciendoScroll);
    page->ScrollHistoricoTo(-99999);
    EXPECT_EQ(page->NewPosHisScroll, -std::max(0, h->MaxOffsetVertical));
    page->TimHisScroll.stop();
    h->SetOffsetVertical(0);

    // The menu of the diet file: rename and delete, neither show nor open.
    qint64 diet = 0, pdf = 0, other = 0;
    for (const HistoryZone& z : h->Zonas) {
        const QString reg = facade.GetReg(z.RegId);
        if (GetRegStr(reg, QStringLiteral("File")).endsWith(QStringLiteral(".VM11D")))
            diet = z.RegId;
        else if (GetRegStr(reg, QStringLiteral("File")).endsWith(QStringLiteral(".pdf")))
            pdf = z.RegId;
        else
            other = z.RegId;
    }
    ASSERT_NE(diet, 0);
    ASSERT_NE(pdf, 0);
    ASSERT_NE(other, 0);
    h->PumTag = diet;
    h->PumPopup();
    EXPECT_TRUE(h->MnuCambiarNombre->isVisible());
    EXPECT_FALSE(h->MnuVerEnCarpeta->isVisible());
    EXPECT_FALSE(h->MnuAbrirconelprogramaasociado->isVisible());
    EXPECT_FALSE(h->MnuCambiarFecha->isVisible());
    EXPECT_TRUE(h->MnuEliminar->isEnabled());
    h->PumTag = other;
    h->PumPopup();
    EXPECT_FALSE(h->MnuCambiarNombre->isVisible());
    EXPECT_TRUE(h->MnuEliminar->isVisible());

    // Show and open reach the data folder's file; an unsafe name is refused.
    QStringList shown, opened;
    h->MostrarEnCarpeta = [&](const QString& p) { shown << p; };
    h->AbrirFichero = [&](const QString& p) { opened << p; };
    h->PumTag = pdf;
    h->MnuVerEnCarpetaClick(h->MnuAbrirconelprogramaasociado);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral("/Datos/") + ids.first() + QStringLiteral("_Analítica.pdf")));
    QString bad = facade.GetReg(pdf);
    SetRegStr(bad, QStringLiteral("File"), QStringLiteral("../../bin/sh"));
    ASSERT_TRUE(facade.PostReg(QString::number(pdf), bad));
    int beeps = 0;
    Hooks().beep = [&] { ++beeps; };
    h->MnuVerEnCarpetaClick(h->MnuAbrirconelprogramaasociado);
    h->MnuVerEnCarpetaClick(h->MnuVerEnCarpeta);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(beeps, 2);

    // The diet window renames a patient's diet through the panel's rename.
    {
        QDir(context->dataRoot()).mkpath(QStringLiteral("Datos"));
        QFile f(QDir(context->dataRoot()).filePath(QStringLiteral("Datos/") + ids.first() + QStringLiteral("_Dieta de prueba.VM11D")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dieta");
    }
    QString propuesto;
    h->PreguntaNombre = [&](QString& nombre) {
        propuesto = nombre;
        nombre = QStringLiteral("Semana 1");
        return true;
    };
    ASSERT_TRUE(context->moduleTable<AttachmentRenameLink>().renombrar);
    EXPECT_TRUE(context->moduleTable<AttachmentRenameLink>().renombrar(diet));
    EXPECT_EQ(propuesto, QStringLiteral("Dieta de prueba"));
    EXPECT_EQ(GetRegStr(facade.GetReg(diet), QStringLiteral("File")), ids.first() + QStringLiteral("_Semana 1.VM11D"));

    // Deleting asks first; the record goes and the list is painted again without it.
    QStringList asked;
    Hooks().messageDlgChoice = [&](const QString& title, const QString&, const QString&, int, bool) {
        asked << title;
        return 1;
    };
    const size_t before = h->Zonas.size();
    h->PumTag = diet;
    h->ImaMouseDown(h->MnuEliminar, Qt::MiddleButton);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Borrar Fichero Adjunto")});
    EXPECT_TRUE(facade.GetReg(diet).isEmpty());
    EXPECT_EQ(h->Zonas.size(), before - 1);
}

} // namespace
