// The element import window opened from the bank editor on the demo bank,
// with a small source bank beside it: the header before and after a source,
// the suggestion zones, the filters, "Marcar Todas..." and the processing.
#include "foodbank/ui/UnitDlgAdquirirABS.h"
#include "foodbank/ui/UnitDlgPersonalizarABS.h"

#include "core/ProcessHooks.h"
#include "diet/BankSchema.h"
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "platform/db/Query.h"
#include "support/DemoBank.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QDir>
#include <QMenu>

#ifdef Q11_DEVELOPER_TOOLS
#include "../UsdaFixture.h"
#include "foodbank/ui/UnitDlgDbUsa2016.h"
#include "foodbank/ui/UnitDlgDbUsa2021.h"
#include "platform/ini/IniFile.h"
#include "shell/ui/FrmComunShowDatabases.h"

#include <QListWidget>
#include <QTableView>
#endif

using namespace AdquirirABS;
using namespace BankEditor;

namespace {

class ElementImportWindowTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + QStringLiteral(": ") + text;
            return answer;
        };
        dlg = std::make_unique<TDlgPersonalizarABS>(*context);
        dlg->resize(1000, 700);
        dlg->motor().peticion = {DemoData::BankName, 0, 0};
        dlg->show();
        ASSERT_TRUE(WaitFor([&] { return dlg->motor().bancoCargado() && dlg->pestanaActual() == Pestana::Sit; }));
        escribeOrigen();
    }

    void TearDown() override
    {
        dlg->motor().SetModificado(false);
        dlg.reset();
        ProgramFixture::TearDown();
    }

    // The source: three ingredients of the demo bank (same id and name, one
    // with other values), a copy of one under another name and id, a new one,
    // and one whose id the demo bank uses for another ingredient.
    void escribeOrigen()
    {
        origen = QDir(root.path()).filePath(QStringLiteral("Bancos/Origen.VM11B"));
        db::Database& demo = dlg->motor().vm().database();
        TVM_Q11 vm(QStringLiteral("Origen"), root.path());
        vm.OpenBDA(origen, true);
        db::Query q(demo, QStringLiteral("SELECT * FROM Ing ORDER BY Id LIMIT 4"));
        int n = 0;
        while (q.next()) {
            TVM_Q11::Valores v;
            for (int c = 0; c < q.columnCount(); ++c)
                if (q.columnName(c).compare(BankSchema::FechaRecUtc, Qt::CaseInsensitive) != 0)
                    v.append({q.columnName(c), q.value(c)});
            demoIds << int(q.integer(0));
            auto pon = [&v](const QString& campo, const QVariant& valor) {
                for (auto& [k, x] : v)
                    if (k.compare(campo, Qt::CaseInsensitive) == 0)
                        x = valor;
            };
            if (n == 1)
                pon(QStringLiteral("Protidos"), 77.7);
            if (n == 2) {
                v[0].second = 9000001;
                v[1].second = QStringLiteral("Otro nombre");
            }
            if (n == 3) {
                v[1].second = QStringLiteral("Ingrediente nuevo de id usado");
                pon(QStringLiteral("Protidos"), 55.5);
            }
            vm.PostRow(BankSchema::TagIng, v);
            ++n;
        }
        vm.PostRow(BankSchema::TagIng, {{QStringLiteral("Id"), 9000002}, {QStringLiteral("Nombre"), QStringLiteral("Nuevo")},
                                        {QStringLiteral("Protidos"), 1.25}});
        vm.CloseBDA();
    }

    TDlgAdquirirABS* abre()
    {
        emit dlg->BtnImportar->clicked();
        return dlg->findChild<TDlgAdquirirABS*>();
    }

    std::unique_ptr<TDlgPersonalizarABS> dlg;
    QString origen;
    QList<int> demoIds;
    QStringList messages;
    int answer = 1;
};

} // namespace

TEST_F(ElementImportWindowTest, ChoosesSuggestionsFiltersAndProcesses)
{
    TDlgAdquirirABS* imp = abre();
    ASSERT_TRUE(imp);
    ASSERT_TRUE(imp->isVisible());
    // No source yet: only the source line, the process button greyed.
    EXPECT_EQ(imp->FptTop->Focos.BuscarPorId(1) >= 0, true);
    EXPECT_LT(imp->FptTop->Focos.BuscarPorId(2), 0);
    EXPECT_EQ(imp->BtnOK->BtnState, PaintedButtonState::Disabled);
    // The bottom bar's captions, as the window shows them.
    EXPECT_EQ(imp->BtnOK->Caption(), QStringLiteral("Procesar selección"));
    EXPECT_EQ(imp->BtnCancelar->Caption(), QStringLiteral("Cerrar"));

    imp->AbrirOrigen(origen);
    imp->ElegirTipo(teIngrediente);
    imp->Seleccionar({demoIds[0], demoIds[1], 9000001, demoIds[3], 9000002});
    Analisis& a = *imp->analisis();
    ASSERT_EQ(a.Elementos.size(), 5);
    EXPECT_EQ(imp->BtnOK->BtnState, PaintedButtonState::AtRest);
    EXPECT_GE(imp->FptTop->Focos.BuscarPorId(3), 0);

    // Every suggestion is a zone of its own.
    for (int e = 0; e < a.Elementos.size(); ++e)
        for (int s = 0; s < a.Elementos[e].Sugerencias.size(); ++s)
            EXPECT_GE(imp->Fpt->Focos.BuscarPorId(ZonaSugerencia(e, s)), 0) << e << " " << s;
    SaveScreenshot(imp, QStringLiteral("element-import"));

    // "Nuevos": the identical ingredient (No hacer nada) is hidden, the
    // undecided one shows.
    const int igual = a.IndiceElemento(teIngrediente, demoIds[0]);
    const int dudoso = a.IndiceElemento(teIngrediente, demoIds[3]);
    ASSERT_EQ(a.Elementos[igual].Accion.TipoAccion, taNoHacerNada);
    ASSERT_EQ(a.Elementos[dudoso].Accion.TipoAccion, taCero);
    imp->SetFiltro(2);
    EXPECT_EQ(a.Elementos[igual].Offset, -999);
    EXPECT_NE(a.Elementos[dudoso].Offset, -999);
    imp->SetFiltro(1);

    // "Marcar Todas...": "No hacer nada" at position 0 for every ingredient.
    imp->ClickLista(ZonaSugerencia(dudoso, 0), true);
    imp->Pum->hide();
    imp->MnuMarcarTodasClick();
    for (const tElemento& e : a.Elementos)
        EXPECT_EQ(e.Accion.TipoAccion, taNoHacerNada) << e.NombreO.toStdString();

    // A left click on the new ingredient's "Añadir", then processing.
    const int nuevo = a.IndiceElemento(teIngrediente, 9000002);
    imp->ClickLista(ZonaSugerencia(nuevo, 1), false);
    ASSERT_EQ(a.Elemento(teIngrediente, 9000002)->Accion.TipoAccion, taAnadir);
    // While a row is written the editor knows it (its ingredient panels are
    // not repainted), and it shows the table written to.
    QList<bool> editando;
    const auto avisoPrevio = imp->alEditarDesdeAqui;
    imp->alEditarDesdeAqui = [&, avisoPrevio](bool e) {
        avisoPrevio(e);
        editando << dlg->EditandoDesdeDlgAdquirir;
    };
    imp->BtnOKClick();
    EXPECT_EQ(editando, (QList<bool>{true, false}));
    EXPECT_EQ(dlg->pestanaActual(), Pestana::Ing);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Importar de \"Origen.VM11B\": Ingrediente, Añadir x 1")))
        << messages.last().toStdString();
    EXPECT_FALSE(imp->isVisible());
    EXPECT_TRUE(dlg->motor().Existe(Tabla::Ing, 9000002));
    EXPECT_TRUE(dlg->motor().Modificado());
    // After processing the editor slides back to where it was.
    EXPECT_TRUE(WaitFor([&] { return dlg->x() == dlg->LeftAntesDeAdquirir && dlg->width() == dlg->WidthAntesDeAdquirir; }))
        << dlg->x() << " " << dlg->LeftAntesDeAdquirir;
}

#ifdef Q11_DEVELOPER_TOOLS

TEST_F(ElementImportWindowTest, DebugButtonBrowsesTheSourceBank)
{
    TDlgAdquirirABS* imp = abre();
    ASSERT_TRUE(imp);
    EXPECT_TRUE(imp->BtnDebug->isVisibleTo(imp));
    imp->AbrirOrigen(origen);
    emit imp->BtnDebug->clicked();
    auto* frm = imp->findChild<TFrmComunShowDatabases*>();
    ASSERT_TRUE(frm);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_GT(frm->contents()->count(), 0);
}

TEST_F(ElementImportWindowTest, MaintenanceMenuOpensTheUsdaWindowsAndUpdatesFromSR2016)
{
    const QString sr = QDir(root.path()).filePath("usda/sr"), fdc = QDir(root.path()).filePath("usda/fdc");
    UsdaFixture::escribeSR2016(sr);
    UsdaFixture::escribeFdc2021(fdc);
    context->appIni().WriteString("DlgDbUsa2016", "Carpeta", sr);
    context->appIni().WriteString("DlgDbUsa2021", "Carpeta", fdc);
    dlg->motor().SetModificado(false);

    TDlgDbUsa2016* w16 = dlg->VerDbUsa2016();
    ASSERT_TRUE(w16);
    EXPECT_TRUE(w16->isVisible());
    EXPECT_EQ(dlg->VerDbUsa2016(), w16); // created once
    TDlgDbUsa2021* w21 = dlg->VerDbUsa2021();
    ASSERT_TRUE(w21);
    EXPECT_TRUE(w21->isVisible());
    // The demo bank's nutrients carry their SR numbers: protein (203) and
    // fat (204) are matched.
    w21->FiltraNutrientes("203");
    EXPECT_EQ(w21->GridNut->model()->index(0, 5).data().toString(), QStringLiteral("Proteínas"));
    EXPECT_FALSE(dlg->motor().Modificado());

    // The update: the first demo ingredient as USDA food 1001.
    db::Database& banco = dlg->motor().vm().database();
    banco.exec("UPDATE Ing SET IdUsa = 1001 WHERE Id = ?", {demoIds[0]});
    QString texto;
    Hooks().showText = [&](const QString&, const QString& t) { texto = t; };
    dlg->MenuUtilidades(6);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Cambios a realizar...\r\n\r\n"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral(".Lipidos "))) << texto.toStdString();
    EXPECT_DOUBLE_EQ(banco.scalar("SELECT Lipidos FROM Ing WHERE Id = ?", {demoIds[0]}).toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(banco.scalar("SELECT Calcio FROM Ing WHERE Id = ?", {demoIds[0]}).toDouble(), 24.0);
    EXPECT_TRUE(dlg->motor().Modificado());
    EXPECT_FALSE(dlg->motor().EditarSinActualizarRecetas);
}

#endif
