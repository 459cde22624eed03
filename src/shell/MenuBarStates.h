#pragma once
// The states of the menu-bar buttons after any change of context
// (`ActualizaBotones`): which buttons show, which are disabled, the
// informes button's hint and the panel toggles' icons and hints, as a
// function of the active window, the loaded patient, the user's privilege
// "S" and which panels are open.

#include <QString>

#include <optional>

enum class ActiveWindow
{
    Background, // the background window (`TFrmBackGround`)
    Diet,       // the diet window (`TFrmMainABS`)
    Other,      // the file page or another module window, or none
};

struct MenuBarContext
{
    ActiveWindow active = ActiveWindow::Other;
    bool patientLoaded = false; // `Registros.Tag` above 0
    bool privilegeS = false;    // agenda and patients only
    // Diet window panels.
    bool dietBottomPanel = false; // `PnlAbajo`
    bool dietRightPanel = false;  // `PnlDerecha`
    // File page panels; filePage false when the page does not exist.
    bool filePage = false;
    bool evolutionPanel = false; // `PnlEvolutivo`
    bool mapPanel = false;       // `PnlScroll`
    bool historyPanel = false;   // `PnlHistorico`
};

// What ActualizaBotones does to one button. An empty optional leaves that
// property as it was.
struct MenuButtonChange
{
    bool visible = true;
    std::optional<int> tag;
    std::optional<QString> iconName;
    // The hint's Spanish source text and the long hint ("F4"); translated
    // when applied.
    std::optional<QString> hintSource;
    QString hintSuffix;   // added to the translation before the "|"
    QString longHint;
    // Greyed for the user's rights: why (untranslated), the long hint instead.
    QString refusal;
};

struct MenuBarState
{
    MenuButtonChange pacientes;
    MenuButtonChange anadir;
    MenuButtonChange agenda;
    MenuButtonChange informes;
    MenuButtonChange utilidades;
    MenuButtonChange barraInferior;
    MenuButtonChange barraDerecha;
    MenuButtonChange barraHistorico;
    MenuButtonChange velmora;
    MenuButtonChange soporte;
};

// `agendaTag` and `velmoraTag` are those buttons' states before the refresh.
MenuBarState ActualizaBotonesState(const MenuBarContext& context, int agendaTag, int velmoraTag);
