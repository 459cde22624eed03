/*
 * Holds the two fixed tables behind the diet report dialog and the operations on a
 * DietReportChoices. A position in a table is the index used by the Kind and Option enums, by the
 * check arrays and, written as a number, by the INI keys. Defaults fills the arrays from the
 * tables, CambiarOpcion and MoverRedondeo apply single changes, and Cargar and Guardar move the
 * state from and to an INI file. The enabled mark is worked out by ActualizarDisponibilidad and is
 * not stored, so that method has to run again after a kind is checked or unchecked.
 */
#include "reports/DietReportOptions.h"

#include "platform/ini/IniFile.h"

namespace dietreport {

// The order of the rows is part of the stored format: a row inserted in the middle would make key
// 3 of an existing INI file load the mark of another kind. With fewer rows than KindCount the
// array still compiles, and the missing captions are null pointers.
const std::array<KindInfo, KindCount>& Kinds()
{
    static const std::array<KindInfo, KindCount> kinds{{
        {"Portada", "BtnVrPortada", "Portada", "Portada", true},
        {"Hoja de Consejos", "BtnVrPremisas", "Consejos", "Premisas", true},
        {"Ficha Técnica", "BtnVrFichaTécnica", "Ficha Técnica", "Ficha", true},
        {"Menú Diario", "BtnVrMenuDiario", "Menú Diario", "MenuDiario", true},
        {"Menú Diario Apaisado", "BtnVrMenuDiarioApaisado", "Menú Diario", "MenuDiarioApaisado", false},
        {"Menú Columnas", "BtnVrMenuColumnas", "Menú en Columnas", "Columnas", false},
        {"Menú Columnas Apaisado", "BtnVrMenuColumnasApaisado", "Menú en Columnas", "ColumnasPaisa", false},
        {"Menú Distribuido", "BtnVrMenuDistribuido", "Menú Distribuido", "MenuDistribuido", false},
        {"Planning Días", "BtnVrPlanningSemanal", "Planning Días", "Planning", true},
        {"Lista de la Compra", "BtnVrListaDeLaCompra", "Lista de la Compra", "ListaCompra", true},
        {"Recetas Alternativas", "BtnVrRecetasAlternativas", "Recetas Alternativas", "RecetasAlternativas", true},
        {"Mensual Colectividades", "BtnVrMensualColectividades", "M. Colectividades", "MesColectividades", false},
        {"Menú con Fotos", "BtnVrMenuConFotos", "Menú con Fotos", "MenuConFotos", false},
        {"Menú del día", "BtnVrMenuDelDia", "Menú del Día", "MenuDelDia", false},
        {"Planning Comidas", "BtnVrPlanningSemanalVertical", "Planning Comidas", "PlanningVertical", false},
    }};
    return kinds;
}

// Changing a default also changes what INI files without that key load, since Cargar falls back on
// this column.
const std::array<OptionInfo, OptionCount>& OptionList()
{
    static const std::array<OptionInfo, OptionCount> options{{
        {"Previsualización a toda pantalla", true},
        {"Redondeo de gramos a multiplos de . . . . . . . . . .", true},
        {"Mostrar gramos en el Planning", true},
        {"Mostrar gramos en ingredientes de menú", true},
        {"Mostrar equivalencias en el menú", true},
        {"Mostrar aceite de oliva al final del día", true},
        {"Mostrar Elaboración en los menús", true},
        {"Mostrar Ingredientes en los menús", true},
        {"Ocultar Gramos en título de plato", true},
        {"Iniciar nueva página en cada dia del menú", false},
        {"Mostrar Reparto y kcal al final del día", true},
        {"Mostrar Nutrientes en cada Comida", true},
        {"No usar los terminos \"Poco\" y \"Pizca\"", false},
        {"Mostrar Solo Nombres de Grupo (Ocultar resto)", false},
        {"Mostrar Notas (si existen)", true},
        {"Crear PDF ligero (quita negritas y cursivas)", false},
        {"En Lista de la Compra. Quitar mínimo de 10 Gramos", false},
        {"En Lista de la Compra. Ocultar Gramos.", false},
        {"Mostrar repetidas todos los días al principio.", false},
        {"Mostrar Alérgenos", false},
        {"En Menzora, incluir Pirámide de los Alimentos", false},
        {"Equivalencias a primer valor", false},
        {"En dieta con fecha libre mostrar día de la semana", true},
        {"Mostrar precios en los menús", true},
        {"Mostrar precios en la lista de la compra", true},
        {"Menú Colectividades. Ocultar Sábado y Domingo", false},
        {"Cuando no hay receta, mostrar grupo.", false},
        {"Mostrar notas en el planning.", false},
    }};
    return options;
}

QString SeccionDialogo() { return QStringLiteral("DlgImprimirDieta"); }
QString SeccionContenido() { return QStringLiteral("ContenidoInformeDieta"); }
QString SeccionOpciones() { return QStringLiteral("Opciones"); }
QString ClaveAvisoAlergenos() { return QStringLiteral("AcceptaAvisoAlergenicos"); }

DietReportChoices DietReportChoices::Defaults()
{
    DietReportChoices c;
    for (int i = 0; i < KindCount; ++i)
        c.kinds[size_t(i)].checked = Kinds()[size_t(i)].byDefault;
    for (int i = 0; i < OptionCount; ++i)
        c.options[size_t(i)].checked = OptionList()[size_t(i)].byDefault;
    // Needed last, because it reads the kind marks just set; before this call every option counts
    // as enabled.
    c.ActualizarDisponibilidad();
    return c;
}

// Touches only the enabled mark. The checked mark survives while the option is unavailable, so it
// takes effect again once one of these kinds is checked.
void DietReportChoices::ActualizarDisponibilidad()
{
    options[OptNutrientesComida].enabled = kindChecked(KindMenuDiario) || kindChecked(KindMenuDistribuido)
                                           || kindChecked(KindMenuConFotos) || kindChecked(KindMenuDelDia);
}

// A false result does not mean that nothing changed: it also covers every ordinary switch. The
// interlocks set the other option's mark directly instead of calling this method again, so they do
// not set off further rules.
bool DietReportChoices::CambiarOpcion(int i, bool on, bool avisoAceptado, const std::function<AvisoAlergenos()>& preguntar)
{
    if (i < 0 || i >= OptionCount || !options[size_t(i)].enabled)
        return false;
    options[size_t(i)].checked = on;
    bool aceptadoAhora = false;
    if (i == OptAceite && on)
        options[OptIngredientes].checked = true;
    if (i == OptIngredientes && !on)
        options[OptAceite].checked = false;
    // The option is already on while the question is asked, so only Cancelar has to undo anything.
    // SeguirAvisando leaves it on and returns false, so the notice comes up again next time. With
    // an empty function nothing is asked and the option stays on.
    if (i == OptAlergenos && on && !avisoAceptado && preguntar) {
        switch (preguntar()) {
        case AvisoAlergenos::SeguirAvisando:
            break;
        case AvisoAlergenos::NoAvisarMas:
            aceptadoAhora = true;
            break;
        case AvisoAlergenos::Cancelar:
            options[OptAlergenos].checked = false;
            break;
        }
    }
    return aceptadoAhora;
}

// Both limits are multiples of the step, so a value on the scale stays on it even when it is cut
// off: 10 moved by -3 would be -5 and becomes 5.
void DietReportChoices::MoverRedondeo(int pasos)
{
    redondeo = qBound(RedondeoMin, redondeo + pasos * RedondeoPaso, RedondeoMax);
}

// Keys missing from the file act differently by group: kinds keep their present marks, while
// options go back to the table's defaults, whatever they were before the call.
void DietReportChoices::Cargar(const ini::IniFile& ini)
{
    for (int i = 0; i < KindCount; ++i)
        kinds[size_t(i)].checked = ini.ReadBool(SeccionContenido(), QString::number(i), kinds[size_t(i)].checked);
    for (int i = 0; i < OptionCount; ++i)
        options[size_t(i)].checked =
            ini.ReadBool(SeccionOpciones(), QString::number(i), OptionList()[size_t(i)].byDefault);
    // Adding half a step (2 in whole numbers) before the division rounds to the nearest multiple:
    // 12 gives 14 / 5 * 5 = 10, and 13 gives 15. A stored 0 gives 0 and is then raised to 5.
    const int step = ini.ReadInteger(SeccionDialogo(), QStringLiteral("UdnRedondeoGramos"), redondeo);
    // A stored step off the up-down's scale comes back to the nearest step on it.
    redondeo = qBound(RedondeoMin, (step + RedondeoPaso / 2) / RedondeoPaso * RedondeoPaso, RedondeoMax);
    ActualizarDisponibilidad();
}

// Writes the checked marks rather than on(), so an option that is merely unavailable is not saved
// as switched off.
void DietReportChoices::Guardar(ini::IniFile& ini) const
{
    for (int i = 0; i < KindCount; ++i)
        ini.WriteBool(SeccionContenido(), QString::number(i), kinds[size_t(i)].checked);
    for (int i = 0; i < OptionCount; ++i)
        ini.WriteBool(SeccionOpciones(), QString::number(i), options[size_t(i)].checked);
    ini.WriteInteger(SeccionDialogo(), QStringLiteral("UdnRedondeoGramos"), redondeo);
}

} // namespace dietreport
