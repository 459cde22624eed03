// The "Velmora" page of the settings dialog: how the diet program excludes
// and repeats recipes, adjusts the ranges of its conditions, generates and
// shows a diet.

#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/DlgConfigurarParts.h"

#include <QGroupBox>
#include <QLayout>
#include <QVBoxLayout>

using namespace settings;
using namespace dlgconfigurar;

namespace {

// A short name for the table only, undefined right after it. Each use becomes a lambda without
// captures, which is what lets it convert to the plain function pointer BoolField.
#define FIELD Q11_SETTINGS_FIELD

// Building, loading, saving and translating all walk this table, so a new check needs only a row
// here and its field in the settings. Row order sets the order of the groups and of the checks
// inside them. Names act as keys for finding the buttons and must be unique. A message of 0, as in
// the last row, means the text has no message number.
const CheckInfo VelmoraChecks[] = {
    {"BtnChkExcluyeIngPrin", "Tipo de Exclusión", 282,
     "Excluye solo las Recetas que tengan por Ingrediente Principal alguno de los ingredientes excluidos.",
     FIELD(Velmora.BtnChkExcluyeIngPrin)},
    {"BtnChkExcPorFaltaNutriente", "Tipo de Exclusión", 283,
     "Se excluyen las recetas que no disponen de suficiente información de nutrientes para valorar las condiciones establecidas.",
     FIELD(Velmora.BtnChkExcPorFaltaNutriente)},
    {"BtnChkExcPorEstacionalidad", "Tipo de Exclusión", 568,
     "Se excluyen las recetas que usen ingredientes que no esten disponibles según la epoca del año.",
     FIELD(Velmora.BtnChkExcPorEstacionalidad)},
    {"BtnChkAvisoRecetasExcluidas", "Tipo de Exclusión", 567,
     "Se muestra un aviso al guardar o imprimir una dieta si esta incluye recetas que estan excluidas.",
     FIELD(Velmora.BtnChkAvisoRecetasExcluidas)},
    {"BtnChkMostrarRepeticiones", "Repeticiones de recetas", 284,
     "Se muestran las recetas que están repetidas, con un número que relaciona las repeticiones.",
     FIELD(Velmora.BtnChkMostrarRepeticiones)},
    {"BtnChkRepeticionesPorNombre", "Control de Repeticiones", 541,
     "Se limita la repetición de recetas por su nombre y no por el ingrediente principal que utiliza.",
     FIELD(Velmora.BtnChkRepeticionesPorNombre)},
    {"BtnChkRepeticionesPorTipologia", "Control de Repeticiones", 460, "Se limita la repetición de recetas por su tipología.",
     FIELD(Velmora.BtnChkRepeticionesPorTipologia)},
    {"BtnChkVerificaPorcentajesTotales", "Ajuste de rango en condiciones", 534,
     "Verifica que los campos porcentuales sumen 100%. Cuando se usan condiciones en las premisas de nutrientes porcentuales "
     "(como Prótidos, glúcidos, lípidos o grasas poli/mono/Sat) se  ajusta el tercer valor para que corresponda con la "
     "diferencia de los 2 primeros.",
     FIELD(Velmora.BtnChkVerificaPorcentajesTotales)},
    {"BtnChkGrasasPMSxKcal", "Ajuste de rango en condiciones", 535,
     "El % de las Grasa Poli/Mono/Saturadas se corresponden con el % de kCalorias totales que proporcionan., y no con el "
     "procentaje de lipidos.",
     FIELD(Velmora.BtnChkGrasasPMSxKcal)},
    {"BtnChkAutomataRedondeo10", "Autómata", 536, "Redondeo a 10 Gramos", FIELD(Velmora.BtnChkAutomataRedondeo10)},
    {"BtnChkGramosBase", "Autómata", 537,
     "Usar solo Gramos Base. Las raciones se ceñiran siempre al valor establecido en el campo \"Gramos Base\" de la receta.",
     FIELD(Velmora.BtnChkGramosBase)},
    {"BtnChkExcluirBloqueadas", "Autómata", 538, "Excluye incluso en celdas bloqueadas.", FIELD(Velmora.BtnChkExcluirBloqueadas)},
    {"BtnChkModoAbreviado", "Visualización", 539, "Modo Abreviado.", FIELD(Velmora.BtnChkModoAbreviado)},
    {"BtnChkSoloNutrientes", "Visualización", 540, "Solo Nutrientes (Ctrl+W). Muestra los gráficos de nutrientes en cada celda.",
     FIELD(Velmora.BtnChkSoloNutrientes)},
    {"BtnChkColoresVivos", "Visualización", 0, "Usar colores vivos", FIELD(Velmora.BtnChkColoresVivos)},
};

#undef FIELD

} // namespace

// Creates one check per table row, then picks out the two display modes that exclude each other.
void TDlgConfigurar::buildVelmora(QWidget* page)
{
    QWidget* inner = scrollingBox(page, QStringLiteral("ScbVelmora"));
    // The cast is unchecked and relies on scrollingBox giving its inner widget a vertical box
    // layout.
    auto* column = static_cast<QVBoxLayout*>(inner->layout());
    // Needed only while building: it lets GroupOf find a box already made for a title. The boxes
    // themselves belong to the page.
    std::map<QString, QGroupBox*> groups;
    for (const CheckInfo& c : VelmoraChecks) {
        // Rows with the same title share one box: the first four all land in "Tipo de Exclusión".
        QGroupBox* group = GroupOf(inner, groups, QString::fromUtf8(c.group));
        group->layout()->addWidget(addCheck(group, QString::fromUtf8(c.name)));
    }
    // at() throws when the name is missing, so these lookups must come after the loop that makes
    // the checks, and their names must match the table.
    BtnChkModoAbreviado = Checks.at(QStringLiteral("BtnChkModoAbreviado"));
    BtnChkSoloNutrientes = Checks.at(QStringLiteral("BtnChkSoloNutrientes"));
    for (PaintedImageButton* c : {BtnChkModoAbreviado, BtnChkSoloNutrientes})
        connect(c, &PaintedImageButton::clicked, this, [this, c] { BtnChkExclusivoClick(c); });
    column->addStretch(1);
}

void TDlgConfigurar::loadVelmora(const TSettings& s)
{
    LoadChecks(VelmoraChecks, Checks, s);
}

void TDlgConfigurar::saveVelmora(TSettings& s)
{
    SaveChecks(VelmoraChecks, Checks, s);
}

void TDlgConfigurar::traducirVelmora()
{
    // The lambda adds the dialog's own checkText, so the shared helper needs to know nothing about
    // the dialog.
    TranslateChecks(VelmoraChecks, Checks, [this](int message, const QString& spanish) { return checkText(message, spanish); });
}

// Keeps the abbreviated and nutrients-only modes from both being on after a click. Switching one
// on switches the other off; switching one off leaves the other alone, so both may be off.
void TDlgConfigurar::BtnChkExclusivoClick(PaintedImageButton* clicked)
{
    // The state read here is taken as the one after the click. With the abbreviated mode on,
    // clicking nutrients-only finds it on and clears the abbreviated one.
    if (!BtnChkIsOn(*clicked))
        return;
    SetBtnChk(*(clicked == BtnChkModoAbreviado ? BtnChkSoloNutrientes : BtnChkModoAbreviado), false);
}
