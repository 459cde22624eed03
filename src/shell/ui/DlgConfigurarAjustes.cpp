// The "Ajustes" page of the settings dialog: the program's behaviour and
// look, the obesity criterion (one of three), the objectives plan and the
// agenda's values, each value chosen from a list.

#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/DlgConfigurarParts.h"

#include "shell/SettingsDialogRules.h"

#include <QGroupBox>
#include <QLayout>
#include <QVBoxLayout>

using namespace settings;
using namespace dlgconfigurar;

namespace {

// A short name for the table rows only; it is undefined right after the table so that it does not
// reach the rest of the code.
#define FIELD Q11_SETTINGS_FIELD

// One row per check: object name, box title, message number, Spanish text and settings field.
// buildAjustes, loadAjustes, saveAjustes and traducirAjustes all walk this table, so a new check
// needs only a row here. The box title must be spelled exactly as in the list in buildAjustes,
// because GroupOf opens a further box for a title it does not know.
const CheckInfo AjustesChecks[] = {
    {"BtnChkAlIniciarAbrirAgenda", "En la ejecución del programa", 522,
     "Al iniciar el programa mostrar la agenda de citas para el día de hoy.", FIELD(Ajustes.BtnChkAlIniciarAbrirAgenda)},
    {"BtnChkSincroNubeAlIniciarYCerrar", "En la ejecución del programa", 523,
     "Al iniciar y finalizar el programa, realiza una sincronización de datos.", FIELD(Ajustes.BtnChkSincroNubeAlIniciarYCerrar)},
    {"BtnChkAlIniciarBuscarActualizaciones", "En la ejecución del programa", 524,
     "Cada 15 días, al iniciar el programa comprueba si hay nuevas revisiones del programa.",
     FIELD(Ajustes.BtnChkAlIniciarBuscarActualizaciones)},
    {"BtnChkAlIniciarMostrarNovedades", "En la ejecución del programa", 525,
     "Si se reinstala o actualiza el programa, al iniciar el mismo muestra las nuevas funcionalidades y mejoras.",
     FIELD(Ajustes.BtnChkAlIniciarMostrarNovedades)},
    {"BtnChkGraficoIMCenKG", "Aspecto", 526, "Los valores de IMC se muestran en kilos.", FIELD(Ajustes.BtnChkGraficoIMCenKG)},
    {"BtnChkUsarMasaMuscularTotal", "Aspecto", 527, "Usar \"Masa Muscular Total\" en lugar de \"Masa Magra\".",
     FIELD(Ajustes.BtnChkUsarMasaMuscularTotal)},
    {"BtnChkOcultarImpedanciasYaf", "Aspecto", 528,
     "En la tabla de datos, ocultar los valores de impedancias y ángulos de fase.", FIELD(Ajustes.BtnChkOcultarImpedanciasYaf)},
    {"BtnChkMejorarVisibilidadDeColores", "Aspecto", 529,
     "Mejora el contraste entre colores para personas con visión limitada.", FIELD(Ajustes.BtnChkMejorarVisibilidadDeColores)},
    {"BtnChkCriterioWHO_OMS", "Clasificación de la Obesidad", 530, "Usa el criterio de clasificación de WHO/OMS.",
     FIELD(Ajustes.BtnChkCriterioWHO_OMS)},
    {"BtnChkCriterioSEEDO2000", "Clasificación de la Obesidad", 531, "Usa el criterio de clasificación de  SEEDO 2000",
     FIELD(Ajustes.BtnChkCriterioSEEDO2000)},
    {"BtnChkCriterioNIH", "Clasificación de la Obesidad", 532, "Usa el criterio de clasificación de NIH.",
     FIELD(Ajustes.BtnChkCriterioNIH)},
    {"BtnChkAniversariosEnLaAgenda", "Agenda", 533, "Mostrar los aniversarios en la cabecera del día de la agenda.",
     FIELD(Ajustes.BtnChkAniversariosEnLaAgenda)},
};

#undef FIELD

// The setting a value button shows (read from a const model, written to a
// model being saved).
template <class Settings>
auto& ValueField(Settings& s, const QString& name)
{
    // The deduced reference keeps the constness of s: a const model gives a field that can only be
    // read, a plain one a field that can be assigned. All the branches must name fields of one
    // type, or the return type cannot be deduced.
    auto& a = s.Ajustes;
    if (name == u"BtnDiferenciaInicial")
        return a.BtnDiferenciaInicial;
    if (name == u"BtnNumeroDeSemanas")
        return a.BtnNumeroDeSemanas;
    if (name == u"BtnHoraInicio")
        return a.BtnHoraInicio;
    if (name == u"BtnHoraFinal")
        return a.BtnHoraFinal;
    if (name == u"BtnRedondeoMinutos")
        return a.BtnRedondeoMinutos;
    if (name == u"BtnMinutosPorVisita")
        return a.BtnMinutosPorVisita;
    // Reached by every name not tested above, so a new value button needs its own branch before
    // this line; otherwise it would share this field.
    return a.BtnNumeroDiasAlImprimir;
}

// Finds the caption, unit and menu items of a button by its object name; a name that is not in the
// list gets the first entry.
const ValueButtonInfo& ValueInfo(const QString& name)
{
    for (const ValueButtonInfo& info : ValueButtons())
        if (name == QLatin1String(info.name))
            return info;
    return ValueButtons().front();
}

} // namespace

// Builds the boxes first, then the checks from the table, then the value buttons. The pages' load,
// save and translate methods rely on the maps filled here, so this must run before them.
void TDlgConfigurar::buildAjustes(QWidget* page)
{
    QWidget* inner = scrollingBox(page, QStringLiteral("ScbAjustes"));
    // The cast relies on scrollingBox giving its inner widget a vertical box layout; addStretch
    // below needs that type.
    auto* column = static_cast<QVBoxLayout*>(inner->layout());
    std::map<QString, QGroupBox*> groups;
    // Creates the boxes in the order in which they are to appear, since GroupOf appends a box at
    // its first use. Without this loop "Plan de Objetivos", which holds no check, would come below
    // "Agenda".
    for (const char* title : {"En la ejecución del programa", "Aspecto", "Clasificación de la Obesidad", "Plan de Objetivos", "Agenda"})
        GroupOf(inner, groups, QString::fromUtf8(title));
    for (const CheckInfo& c : AjustesChecks) {
        QGroupBox* group = GroupOf(inner, groups, QString::fromUtf8(c.group));
        PaintedImageButton* check = addCheck(group, QString::fromUtf8(c.name));
        group->layout()->addWidget(check);
    }
    // Looked up only after the loop, when addCheck has registered the checks under their names;
    // at() throws for a name that is not there.
    BtnChkCriterioWHO_OMS = Checks.at(QStringLiteral("BtnChkCriterioWHO_OMS"));
    BtnChkCriterioSEEDO2000 = Checks.at(QStringLiteral("BtnChkCriterioSEEDO2000"));
    BtnChkCriterioNIH = Checks.at(QStringLiteral("BtnChkCriterioNIH"));
    for (PaintedImageButton* c : {BtnChkCriterioWHO_OMS, BtnChkCriterioSEEDO2000, BtnChkCriterioNIH})
        connect(c, &PaintedImageButton::clicked, this, [this, c] { BtnChkCriterioClick(c); });

    QGroupBox* plan = GroupOf(inner, groups, QStringLiteral("Plan de Objetivos"));
    // The qualified name is needed: inside the class, plain ValueButtons is the dialog's own map
    // of buttons, not the function that lists them.
    for (const ValueButtonInfo& info : settings::ValueButtons()) {
        const QString name = QString::fromLatin1(info.name);
        // The two objectives values go to the plan's box, the others to the agenda's.
        QGroupBox* group = (name == u"BtnDiferenciaInicial" || name == u"BtnNumeroDeSemanas")
            ? plan : GroupOf(inner, groups, QStringLiteral("Agenda"));
        PaintedImageButton* button = addButton(group, name, QString::fromUtf8(info.caption));
        button->setMaximumWidth(360);
        group->layout()->addWidget(button);
        ValueButtons[name] = button;
        // Gives the button an entry in m_values, the map that saveAjustes walks; loadAjustes
        // replaces the zero with the stored value.
        m_values[name] = 0;
        connect(button, &PaintedImageButton::clicked, this, [this, button] { BtnValorClick(button, true); });
    }
    column->addStretch(1);
}

// Copies the stored values into m_values, then calls BtnValorClick with false, which opens no menu
// and only renews the text on each button.
void TDlgConfigurar::loadAjustes(const TSettings& s)
{
    LoadChecks(AjustesChecks, Checks, s);
    for (auto& [name, button] : ValueButtons) {
        m_values[name] = ValueField(s, name);
        BtnValorClick(button, false);
    }
}

// The values come from m_values and not from the button texts, which are translated and carry
// units.
void TDlgConfigurar::saveAjustes(TSettings& s)
{
    SaveChecks(AjustesChecks, Checks, s);
    for (auto& [name, value] : m_values)
        ValueField(s, name) = value;
}

void TDlgConfigurar::traducirAjustes()
{
    TranslateChecks(AjustesChecks, Checks, [this](int message, const QString& spanish) { return checkText(message, spanish); });
    // Caption and unit are part of the hint, so it is composed again in the new language; the
    // values stay as they are.
    for (auto& [name, button] : ValueButtons)
        BtnValorClick(button, false);
}

// Reads the buttons, so it gives the choice on screen even before it is saved. NIH is also the
// answer when none of the three is on.
int TDlgConfigurar::GetCriterioObesidad() const
{
    if (BtnChkIsOn(*BtnChkCriterioWHO_OMS))
        return coWHO_OMS;
    if (BtnChkIsOn(*BtnChkCriterioSEEDO2000))
        return coSEEDO2000;
    return coNIH;
}

// Serves both the click and the refresh: with fromClick it first lets the user choose a value, and
// in both cases it then rewrites the button's hint from m_values.
void TDlgConfigurar::BtnValorClick(PaintedImageButton* button, bool fromClick)
{
    const QString name = button->objectName();
    const ValueButtonInfo& info = ValueInfo(name);
    if (fromClick) {
        if (!BtnImaEnabled(*button))
            return;
        // Without a menu function the item is 0, which the next test treats as nothing chosen.
        const int item = ElegirDeMenu ? ElegirDeMenu(QString::fromUtf8(info.items), nullptr) : 0;
        // Item numbers start at 1. A value of 0 is dropped except for the minutes of rounding,
        // where it is a valid choice. The number of weeks stores the item's position instead of
        // its value: choosing the third item stores 3, whatever positive number its text holds.
        if (const int value = ValueOfItem(info.items, item); item > 0 && (value > 0 || name == u"BtnRedondeoMinutos"))
            m_values[name] = name == u"BtnNumeroDeSemanas" ? item : value;
    }
    button->SetHint(ValueButtonHint(tra(QString::fromUtf8(info.caption)), m_values[name],
                                    *info.unit ? tra(QString::fromUtf8(info.unit)) : QString()));
    button->RepaintButton();
}

// The result depends only on which button was clicked, not on its state before. With WHO/OMS on
// and a click on NIH, WHO/OMS is switched off, SEEDO 2000 is already off and is left alone, and
// NIH is switched on if it is not on yet.
void TDlgConfigurar::BtnChkCriterioClick(PaintedImageButton* clicked)
{
    // Exactly one criterion is on: clicking the one that is on leaves it on.
    for (PaintedImageButton* c : {BtnChkCriterioWHO_OMS, BtnChkCriterioSEEDO2000, BtnChkCriterioNIH})
        if (BtnChkIsOn(*c) != (c == clicked))
            SetBtnChk(*c, c == clicked);
}
