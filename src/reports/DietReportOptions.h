#pragma once
// The choices of the diet report dialog: the fifteen report kinds and the
// twenty-eight print options, each checked and enabled, the grams rounding
// step, the rules that tie options together, and their storage in the
// application INI file or a report template.

#include <QString>

#include <array>
#include <functional>

namespace ini {
class IniFile;
}

namespace dietreport {

constexpr int KindCount = 15;
constexpr int OptionCount = 28;

// One item of a hidden check list: it counts only when checked and enabled.
struct CheckItem
{
    bool checked = false;
    bool enabled = true;
    bool on() const { return checked && enabled; }
};

struct KindInfo
{
    const char* caption;   // the list item's caption
    const char* thumbnail; // the thumbnail button's name
    const char* hint;      // the thumbnail's hint
    const char* page;      // the page of the report printed for it
    bool byDefault;
};
const std::array<KindInfo, KindCount>& Kinds();

struct OptionInfo
{
    const char* caption;
    bool byDefault;
};
const std::array<OptionInfo, OptionCount>& OptionList();

// Indexes of the options the rules name.
enum Option {
    OptPantallaCompleta = 0,
    OptRedondeo = 1,
    OptGramosPlanning = 2,
    OptGramosIngredientes = 3,
    OptEquivalencias = 4,
    OptAceite = 5,
    OptElaboracion = 6,
    OptIngredientes = 7,
    OptOcultarGramosTitulo = 8,
    OptNuevaPaginaDia = 9,
    OptReparto = 10,
    OptNutrientesComida = 11,
    OptSinPizca = 12,
    OptSoloGrupos = 13,
    OptNotas = 14,
    OptPdfLigero = 15,
    OptSinMinimoCompra = 16,
    OptCompraSinGramos = 17,
    OptRepetidas = 18,
    OptAlergenos = 19,
    OptPiramideWeb = 20,
    OptEquivalenciaPrimera = 21,
    OptDiaSemana = 22,
    OptPreciosMenu = 23,
    OptPreciosCompra = 24,
    OptOcultarFinDeSemana = 25,
    OptGrupoSinReceta = 26,
    OptNotasPlanning = 27,
};

// Indexes of the kinds the rules name.
enum Kind {
    KindPortada = 0,
    KindPremisas = 1,
    KindFicha = 2,
    KindMenuDiario = 3,
    KindPlanning = 8,
    KindCompra = 9,
    KindAlternativas = 10,
    KindColectividades = 11,
    KindMenuDistribuido = 7,
    KindMenuConFotos = 12,
    KindMenuDelDia = 13,
    KindPlanningVertical = 14,
};

constexpr int RedondeoMin = 5;
constexpr int RedondeoMax = 50;
constexpr int RedondeoPaso = 5;
constexpr int RedondeoDefecto = 10;

// What the answer to the allergen notice does.
enum class AvisoAlergenos { SeguirAvisando, NoAvisarMas, Cancelar };

struct DietReportChoices
{
    std::array<CheckItem, KindCount> kinds;
    std::array<CheckItem, OptionCount> options;
    int redondeo = RedondeoDefecto;

    // A fresh dialog: the kinds of the defaults column checked, every option at its default.
    static DietReportChoices Defaults();

    bool kind(int i) const { return i >= 0 && i < KindCount && kinds[size_t(i)].on(); }
    bool option(int i) const { return i >= 0 && i < OptionCount && options[size_t(i)].on(); }
    bool kindChecked(int i) const { return i >= 0 && i < KindCount && kinds[size_t(i)].checked; }

    // Option 11 follows the menus that show meals (kinds 3, 7, 12, 13).
    void ActualizarDisponibilidad();
    // The user switched option i to on: the interlocks of the options (5 on
    // brings 7 on; 7 off takes 5 off). Option 19 switched on asks `aviso`
    // unless the notice was accepted for good; Cancelar takes it off again.
    // A disabled option does not change. Returns whether the allergen notice
    // was accepted for good now (the caller stores the date).
    bool CambiarOpcion(int i, bool on, bool avisoAceptado, const std::function<AvisoAlergenos()>& preguntar = {});
    // The rounding step moved by steps of 5 (negative down), kept within 5..50.
    void MoverRedondeo(int pasos);

    // Reads the kinds (current state as default), the options (their
    // defaults) and the rounding step (current as default).
    void Cargar(const ini::IniFile& ini);
    void Guardar(ini::IniFile& ini) const;
};

// INI sections and keys.
QString SeccionDialogo();   // "DlgImprimirDieta"
QString SeccionContenido(); // "ContenidoInformeDieta"
QString SeccionOpciones();  // "Opciones"
QString ClaveAvisoAlergenos(); // "AcceptaAvisoAlergenicos"

} // namespace dietreport
