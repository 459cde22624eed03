// The diet window's interaction alerts on the demo root: the interaction bank
// through the diet links (as the food-bank module gives it), the patient's medicines through the patient page state,
// the cells' texts, the general list and its toolbar button.
#include "diet/DemoData.h"
#include "diet/InteractionAlerts.h"
#include "diet/InteractionBankRows.h"
#include "diet/ui/DietLinks.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/ui/RunTimeWindows.h"
#include "shell/PatientPageState.h"
#include "shell/RecordFacade.h"
#include "support/DemoBank.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DietWindowAlertsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.isValid());
        DemoData::seedDemoRoot(demo.path(), DemoBankSource());
        ProgramFixture::SetUp();
        context->moduleHooks().patientState = &state;
        window = std::make_unique<TFrmMainABS>(context.get(), demo.path());
        const QString bank = QDir(demo.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName);
        window->CargarBancoDefault_O_Pregunta([bank] { return bank; });
        window->LoadDiet(DemoData::DietPath, false);
        window->Present(QDir(demo.path()).filePath(DemoData::DietPath), QStringLiteral("Lucía"));
    }
    void TearDown() override
    {
        window.reset();
        context->moduleHooks().patientState = nullptr;
        ProgramFixture::TearDown();
    }

    // The first cell with a recipe and grams.
    const tPlato& primera(int& dia, int& comida)
    {
        TDieta_Q11& dieta = window->VM_Q11->Dieta;
        for (size_t d = 0; d < dieta.Platos.size(); ++d)
            for (size_t c = 0; c < dieta.Platos[d].size(); ++c)
                if (dieta.Platos[d][c].Receta != 0 && dieta.Platos[d][c].Gramos != 0) {
                    dia = int(d);
                    comida = int(c);
                    return dieta.Platos[d][c];
                }
        ADD_FAILURE() << "no cell with a recipe";
        return dieta.Platos[0][0];
    }

    // A bank with one medicine related to a food naming the recipe (in a
    // word-type list) and to a general food.
    void registrarBanco(int receta)
    {
        auto rows = std::make_shared<InteractionBankRows>();
        rows->farmacos.insert(500, {500, QStringLiteral("Warfarina")});
        rows->alimentos.insert(3001, {3001, QStringLiteral("Pomelo"), QStringLiteral(".P1."),
                                      QStringLiteral(".P1.R%1.").arg(receta)});
        rows->alimentos.insert(3002, {3002, QStringLiteral("Alcohol"), QStringLiteral(".AEG."), {}});
        rows->interacciones.insert(1, {1, QStringLiteral("Potencia el efecto"), QStringLiteral("Evitar")});
        rows->relaciones[500] = {{500, 3001, 1}, {500, 3002, 1}};
        DietLinksOf(*context).bancoDeInteracciones = [rows] { return std::shared_ptr<const InteractionBankRows>(rows); };
    }

    int celdasConAlerta() const
    {
        int n = 0;
        for (const auto& dia : window->VM_Q11->Dieta.Platos)
            for (const tPlato& p : dia)
                n += !p.AlertaTresmo.isEmpty();
        return n;
    }

    bool botonActivo() const { return BtnImaEnabled(*window->boton(QStringLiteral("BtnVrTresmo"))); }

    QTemporaryDir demo;
    PatientPageState state;
    std::unique_ptr<TFrmMainABS> window;
};

TEST_F(DietWindowAlertsTest, CellsAndGeneralListFollowTheBankThePatientAndHisMedicines)
{
    window->show();
    ASSERT_NE(window->boton(QStringLiteral("BtnVrTresmo")), nullptr);
    int dia = -1, comida = -1;
    const int receta = primera(dia, comida).Receta;
    int veces = 0;
    for (const auto& d : window->VM_Q11->Dieta.Platos)
        for (const tPlato& p : d)
            veces += p.Receta == receta && p.Gramos != 0;

    // No interaction bank: nothing, whatever the patient takes.
    ASSERT_TRUE(context->facade().PostReg(DemoData::PatientId, QStringLiteral("|Nombre:Lucía|Medicamentos:500~|")));
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, false));
    state.ListaMedicamentos = QStringLiteral("500|");
    window->MarcarAlertas();
    EXPECT_EQ(celdasConAlerta(), 0);
    EXPECT_FALSE(botonActivo());

    // With the bank: every cell of that recipe, and the general alert once.
    registrarBanco(receta);
    window->MarcarAlertas();
    EXPECT_EQ(celdasConAlerta(), veces);
    const QString texto = window->VM_Q11->Dieta.Platos[size_t(dia)][size_t(comida)].AlertaTresmo;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("La Receta ")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral(" (Pomelo)\r\ninteractua con el medicamento\r\nWARFARINA\r\n >> "
                                              "Interacción: Potencia el efecto\r\n >> Recomendación: Evitar")));
    ASSERT_EQ(window->ListaAlertasTresmo.size(), 1);
    EXPECT_EQ(window->ListaAlertasTresmo.lineas()[0].first, QStringLiteral("500_3002"));
    EXPECT_TRUE(botonActivo());
    // An exclusion alert beside it: the grid shows both icons.
    window->AplicarExclusiones(window->VM_Q11->Dieta.Exclusiones + QStringLiteral(".R%1.").arg(receta));
    EXPECT_FALSE(window->VM_Q11->Dieta.Platos[size_t(dia)][size_t(comida)].Alerta.isEmpty());
    EXPECT_EQ(window->VM_Q11->Dieta.Platos[size_t(dia)][size_t(comida)].AlertaTresmo, texto);
    SaveScreenshot(window.get(), QStringLiteral("FrmMainABS-alerts"));

    // No interaction texts while the generator runs.
    window->StartAutomata(GeneratorMode::Flex);
    if (window->BtnAutomataDown()) {
        window->MarcarAlertas();
        EXPECT_EQ(celdasConAlerta(), 0);
        window->ReleaseAutomata();
        window->MarcarAlertas();
    } else {
        ADD_FAILURE() << "the generator did not start";
    }
    EXPECT_EQ(celdasConAlerta(), veces);

    // The button shows the general list in the run-time text window, a
    // scrollable page, as the program shows it.
    QString mostrado;
    const auto leerVentana = [&] {
        WhenShown([&] {
            auto* ventana = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(ventana, nullptr);
            EXPECT_EQ(ventana->objectName(), QStringLiteral("FrmShowText"));
            auto* memo = ventana->findChild<QPlainTextEdit*>(QStringLiteral("MemoText"));
            ASSERT_NE(memo, nullptr);
            EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            mostrado = memo->toPlainText();
            SaveScreenshot(ventana, QStringLiteral("FrmMainABS-general-interactions"));
            ventana->accept();
        });
    };
    leerVentana();
    window->BtnVrTresmoClick();
    EXPECT_EQ(mostrado, QStringLiteral("El medicamento WARFARINA\r\ninteractua con \r\nALCOHOL\r\n > Interacción: "
                                       "Potencia el efecto\r\n > Recomendación: Evitar\r\n\r\n\r\n")
                            .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // A patient without medicines, or no patient: nothing, the button off and
    // its click ignored.
    state.ListaMedicamentos.clear();
    window->MarcarAlertas();
    EXPECT_EQ(celdasConAlerta(), 0);
    EXPECT_FALSE(botonActivo());
    mostrado.clear();
    window->BtnVrTresmoClick();
    EXPECT_TRUE(mostrado.isEmpty());
    state.ListaMedicamentos = QStringLiteral("500|");
    window->MarcarAlertas();
    EXPECT_EQ(celdasConAlerta(), veces);
    context->facade().CerrarPaciente();
    window->MarcarAlertas();
    EXPECT_EQ(celdasConAlerta(), 0);
    EXPECT_FALSE(botonActivo());
}

} // namespace
