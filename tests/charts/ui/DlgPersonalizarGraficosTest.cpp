// The evolution-chart customiser on a real data root: fields picked from
// the catalogue, reordered and coloured, the style saved to its ".QBG" file
// and read back, the chart type's rules on the scale buttons, the unsaved
// changes question and the shell's list of saved styles.
#include "charts/ui/UnitDlgPersonalizarGraficos.h"

#include "app/ProgramContext.h"
#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "core/DateText.h"
#include "patients/DemoPatients.h"
#include "shell/RecordFacade.h"
#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QStandardItemModel>
#include <QTimer>

namespace {

class DlgPersonalizarGraficosTest : public ProgramFixture
{
protected:
    // Answers the menus in turn: each answer is the 1-based entry, 0 closes.
    std::vector<int> answers;
    QStringList titles;

    std::unique_ptr<TDlgPersonalizarGraficos> open()
    {
        auto d = std::make_unique<TDlgPersonalizarGraficos>(*context);
        d->Menu = [this](const QString& title, const QStringList&, QWidget*) {
            titles << title;
            if (answers.empty())
                return 0;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        d->Parametros = [] {
            return std::vector<ControlParameter>{{QStringLiteral("17000001"), QStringLiteral("Glucosa"), QStringLiteral("mg/dl")},
                                                 {QStringLiteral("17000002"), QStringLiteral("  "), {}}};
        };
        return d;
    }

    QString styleFile(const QString& name) const
    {
        QFile f(QDir(context->dataRoot()).filePath(QStringLiteral("Recursos/") + name + QStringLiteral(".QBG")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll());
    }
};

} // namespace

TEST_F(DlgPersonalizarGraficosTest, FieldsPickedReorderedAndSaved)
{
    auto d = open();
    // Weight (anthropometry, first entry), then fat mass (composition).
    answers = {1, 1};
    d->BtnVrAnadirCampoClick();
    answers = {3, 1};
    d->BtnVrAnadirCampoClick();
    ASSERT_EQ(d->Estilo().campos.size(), 2u);
    EXPECT_EQ(titles.value(0), QStringLiteral("Añadir un Campo"));
    EXPECT_EQ(titles.value(1), QStringLiteral("Campos Antropométricos"));
    EXPECT_EQ(d->Cds->item(1, 0)->text(), QStringLiteral("Masa Grasa"));
    EXPECT_TRUE(d->Estilo_HayCambios);

    // A third field, then the group menu closed: the list stays as it was.
    answers = {0};
    d->BtnVrAnadirCampoClick();
    EXPECT_EQ(d->Estilo().campos.size(), 2u);
    EXPECT_EQ(d->Cds->rowCount(), 2);
    // A control value (group C), then the second menu closed.
    answers = {2, 0};
    d->BtnVrAnadirCampoClick();
    EXPECT_EQ(d->Estilo().campos.size(), 2u);

    // Saved under the current name: the style file holds the fields.
    d->Estilo_NombreActual = QStringLiteral("Peso y grasa");
    Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 1; };
    EXPECT_TRUE(d->ConfirmarCambiosDeEstilo());
    const QString saved = styleFile(QStringLiteral("Peso y grasa"));
    for (const char* item : {"|Campo_1:Peso|", "|Texto_1:Peso|", "|Color_2:255|", "|CbxFondoDeReferencia:False|"})
        EXPECT_TRUE(saved.contains(QString::fromLatin1(item))) << item << " in " << saved.toStdString();
    EXPECT_FALSE(d->Estilo_HayCambios);

    // Three fields; the second deleted and the third moved up: orders 1 and 2.
    answers = {2, 1}; // Glucosa
    d->BtnVrAnadirCampoClick();
    ASSERT_EQ(d->Estilo().campos.size(), 3u);
    EXPECT_EQ(d->Estilo().campos[2].campo, QStringLiteral("17000001"));
    EXPECT_EQ(d->Estilo().campos[2].unidad, QStringLiteral("mg/dl"));
    d->SetFilaActual(1);
    d->BtnVrQuitarCampoClick();
    d->SetFilaActual(1);
    d->BtnVrMoverCampoClick(true);
    ASSERT_EQ(d->Estilo().campos.size(), 2u);
    EXPECT_EQ(d->Estilo().campos[0].orden, 1);
    EXPECT_EQ(d->Estilo().campos[1].orden, 2);
    EXPECT_EQ(d->Estilo().campos[1].campo, QStringLiteral("17000001"));
    EXPECT_EQ(d->FilaActual(), 1); // the moved field stays current
    // Up again: it changes places with the weight.
    d->BtnVrMoverCampoClick(true);
    EXPECT_EQ(d->Estilo().campos[0].campo, QStringLiteral("17000001"));
    EXPECT_EQ(d->Estilo().campos[1].orden, 2);
    EXPECT_EQ(d->FilaActual(), 0);

    // A colour picked in the colour column.
    d->ElegirColor = [](TColor& c) {
        c = 0x00FF00;
        return true;
    };
    d->DbgDblClick(0, 1);
    EXPECT_EQ(d->Estilo().campos[0].color, 0x00FF00);
}

TEST_F(DlgPersonalizarGraficosTest, ChartTypeRulesAndLoadingAStyle)
{
    auto d = open();
    d->Estilo_Estilo = QStringLiteral("|Campo_1:Peso|Color_1:0|Campo_3:MG|CbxEscalaHorizontal:4|TxtTitulo:Mi gráfico|");
    d->Estilo_NombreActual = QStringLiteral("Mio");
    d->GetSetEstiloString(true);
    EXPECT_EQ(d->Estilo().campos.size(), 1u); // no "Campo_2": one field
    EXPECT_EQ(d->TxtTitulo->text(), QStringLiteral("Mi gráfico"));
    EXPECT_EQ(d->CbxEscalaHorizontal->HelpContext, 4);
    EXPECT_EQ(d->CbxEscalaHorizontal->Hint(), QStringLiteral("Eje X: Ultimos 12 meses"));

    // "Barras" disables the time scale and resets it; "Lineas" allows it again.
    answers = {2};
    d->CbxClick(d->CbxTipoDeGrafico, true);
    EXPECT_EQ(d->Estilo().tipo, 1);
    EXPECT_EQ(d->CbxEscalaHorizontal->BtnState, PaintedButtonState::Disabled);
    EXPECT_EQ(d->Estilo().escalaHorizontal, 0);
    EXPECT_TRUE(d->CbxFondoDeReferencia->isEnabled());
    answers = {3}; // "Barras (Diferencias)": nothing else allowed
    d->CbxClick(d->CbxTipoDeGrafico, true);
    EXPECT_EQ(d->CbxEscalaVertical->BtnState, PaintedButtonState::Disabled);
    EXPECT_FALSE(d->CbxFondoDeReferencia->isEnabled());
    answers = {1};
    d->CbxClick(d->CbxTipoDeGrafico, true);
    EXPECT_NE(d->CbxEscalaHorizontal->BtnState, PaintedButtonState::Disabled);
    // A disabled button opens no menu.
    answers = {3};
    d->CbxClick(d->CbxTipoDeGrafico, true);
    titles.clear();
    d->CbxClick(d->CbxEscalaHorizontal, true);
    EXPECT_TRUE(titles.isEmpty());

}

TEST_F(DlgPersonalizarGraficosTest, PreviewDrawsTheCurrentPatient)
{
    ASSERT_EQ(DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, EncodeDate(2026, 12, 18))
                  .size(),
              5);
    ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
    auto d = open();
    // Shown: the last accepted style (none here) is loaded; weight and fat
    // mass added, each repainting the preview with the patient's visits.
    d->resize(1000, 520);
    d->show();
    QApplication::processEvents();
    answers = {1, 1, 3, 1};
    d->BtnVrAnadirCampoClick();
    d->BtnVrAnadirCampoClick();
    QApplication::processEvents();
    EXPECT_EQ(d->Cds->rowCount(), 2);
    EXPECT_EQ(d->FGE->IdPaciente, QStringLiteral("12000001"));
    EXPECT_TRUE(d->FGE->EstiloEnString.contains(QStringLiteral("|Campo_2:MG|")));
    const QImage preview = d->FGE->Ima->Bitmap.convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(preview.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < preview.height(); y += 2)
        for (int x = 0; x < preview.width(); x += 2)
            colours.insert(preview.pixel(x, y));
    EXPECT_GT(colours.size(), 10);
    SaveScreenshot(d.get(), QStringLiteral("DlgPersonalizarGraficos"));
}

TEST_F(DlgPersonalizarGraficosTest, NoGuardarWritesNothingAndCancelKeepsTheDialog)
{
    auto d = open();
    d->Estilo_NombreActual = QStringLiteral("Sin guardar");
    answers = {1, 1};
    d->BtnVrAnadirCampoClick();
    ASSERT_TRUE(d->Estilo_HayCambios);
    QString asked;
    Hooks().messageDlgChoice = [&](const QString&, const QString&, const QString& buttons, int, bool) {
        asked = buttons;
        return 4; // Cancelar
    };
    d->BtnOKClick();
    EXPECT_TRUE(d->Estilo_HayCambios);
    EXPECT_TRUE(asked.contains(QStringLiteral("\"SIN GUARDAR\"")));
    Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 3; };
    d->BtnOKClick();
    EXPECT_FALSE(d->Estilo_HayCambios);
    EXPECT_TRUE(styleFile(QStringLiteral("Sin guardar")).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(context->dataRoot()).filePath(QStringLiteral("Recursos/Sin guardar.QBG"))));
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("FrmMDI"), QStringLiteral("UltimoGraficoEvolutivo"), {}),
              QStringLiteral("Sin guardar"));
}

TEST_F(DlgPersonalizarGraficosTest, ShellListsTheSavedStyles)
{
    auto d = open();
    answers = {1, 1};
    d->BtnVrAnadirCampoClick();
    d->Estilo_NombreActual = QStringLiteral("Uno");
    Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 1; };
    ASSERT_TRUE(d->ConfirmarCambiosDeEstilo());
    ChartStylesHook* styles = context->moduleHooks().chartStyles;
    ASSERT_NE(styles, nullptr);
    EXPECT_TRUE(styles->styleNames().contains(QStringLiteral("Uno")));
    EXPECT_TRUE(styles->styleContent(QStringLiteral("Uno")).contains(QStringLiteral("|Campo_1:Peso|")));
}

namespace {

// The program's chart-styles hook opens this customiser, modally.
TEST_F(DlgPersonalizarGraficosTest, TheStylesHookOpensTheCustomiser)
{
    RegisterChartStyles(*context);
    ChartStylesHook* styles = context->moduleHooks().chartStyles;
    ASSERT_NE(styles, nullptr);
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (qobject_cast<TDlgPersonalizarGraficos*>(w)) {
                shown = QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
        }
    });
    closer.start(20);
    EXPECT_TRUE(styles->customise(nullptr));
    EXPECT_EQ(shown, QStringLiteral("TDlgPersonalizarGraficos"));
}

} // namespace
