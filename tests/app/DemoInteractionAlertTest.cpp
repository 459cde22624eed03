// The demo root as the run command prepares it (the demo files of data/demo,
// the seeded patients and diet): the first patient takes a medicine of the
// demo interaction bank, and her diet shows its interaction alerts in the grid
// and in the toolbar's list of general interactions.
#include "core/ProcessHooks.h"
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrmMainABS.h"
#include "foodbank/InteractionBank.h"
#include "shell/RecordFacade.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/ProgramWalk.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

namespace {

class DemoInteractionAlertTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ResetProgramState();
        SeedDemoRoot(root.path());
        // The demo interaction bank, copied as scripts/demo-root.sh copies it.
        const QString banco = Tresmo::Carpeta + u'/' + Tresmo::NombreFichero;
        ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(Q11_SOURCE_DIR)).filePath(QStringLiteral("data/demo/") + banco),
                                QDir(root.path()).filePath(banco)));
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 1; };
    }
    void TearDown() override
    {
        window.reset();
        ProgramFixture::TearDown();
    }

    std::unique_ptr<TFrmMDI> window;
};

TEST_F(DemoInteractionAlertTest, TheFirstDemoPatientsDietShowsHerMedicinesAlerts)
{
    context->session().EntrarComoMasterKey();
    window = std::make_unique<TFrmMDI>(*context);
    window->resize(1600, 1000);
    window->show();
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    window->AbrirVelmora(QStringLiteral("Datos\\12000001_Dieta semanal.VM11D"), false, false);
    TFrmMainABS* diet = window->findChild<TFrmMainABS*>();
    ASSERT_NE(diet, nullptr);
    QApplication::processEvents();

    // The cells whose recipe holds soy or milk carry the levothyroxine alert.
    QStringList alertas;
    for (const auto& dia : diet->VM_Q11->Dieta.Platos)
        for (const tPlato& p : dia)
            if (!p.AlertaTresmo.isEmpty())
                alertas << p.AlertaTresmo;
    ASSERT_FALSE(alertas.isEmpty()) << "no cell of the demo diet shows an interaction alert";
    EXPECT_TRUE(alertas[0].startsWith(QStringLiteral("El ingrediente "))) << alertas[0].toStdString();
    EXPECT_TRUE(alertas[0].contains(QStringLiteral("\r\ninteractua con el medicamento\r\nLEVOTIROXINA\r\n")))
        << alertas[0].toStdString();
    EXPECT_TRUE(alertas.join(u'\n').contains(QStringLiteral("(Leche y derivados lácteos)")));
    SaveScreenshot(window.get(), QStringLiteral("DemoRoot-interaction-alerts"));

    // Coffee is a general interaction: the toolbar button lists it.
    PaintedImageButton* boton = diet->boton(QStringLiteral("BtnVrTresmo"));
    ASSERT_NE(boton, nullptr);
    ASSERT_TRUE(BtnImaEnabled(*boton));
    QString texto;
    WhenShown([&] {
        auto* ventana = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(ventana, nullptr);
        if (auto* memo = ventana->findChild<QPlainTextEdit*>(QStringLiteral("MemoText")))
            texto = memo->toPlainText();
        SaveScreenshot(ventana, QStringLiteral("DemoRoot-general-interactions"));
        ventana->accept();
    });
    diet->BtnVrTresmoClick();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("El medicamento LEVOTIROXINA\ninteractua con \nCAFÉ\n"))) << texto.toStdString();
}

} // namespace
