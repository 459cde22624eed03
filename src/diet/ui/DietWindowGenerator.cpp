// The diet window's controls of the generator: starting a run in each
// mode, the slices of work from the timers, the stop paths (released
// button, no improvement, missing groups), the status window and the
// mode menu of the automaton button.
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/DietMap.h"
#include "diet/ui/UnitDlgAutomata.h"
#include "diet/ui/UnitFrameGridDietaABS.h"

#include "core/ProcessHooks.h"

#include <QTimer>

namespace {

// The %s is replaced by the upper-case names of the groups. The button text below gives the
// answers in order: 1 edits, 2 ignores, 3 stops.
const QString MissingGroupsText = QStringLiteral(
    "Las exclusiones realizadas han dejado sin platos a los siguientes grupos de recetas: %s. ¿Que desea hacer?");
const QString MissingGroupsButtons = QStringLiteral(
    "Editar=Muestra el editor de exclusiones para poder modificar las condiciones|Ignorar=Continua con el "
    "autómata, aunque aparecerán platos vacios al no disponer de recetas suficientes.|Detener=Detiene el "
    "automata.|");

// The text becomes the name of the run's undo step.
QString captionOf(GeneratorMode m)
{
    switch (m) {
    case GeneratorMode::Flex: return QStringLiteral("Autómata");
    case GeneratorMode::Dia: return QStringLiteral("Autómata Día");
    case GeneratorMode::SoloGramos: return QStringLiteral("Autómata Solo Gramos");
    case GeneratorMode::Recalcular: return QStringLiteral("Autómata Recalcular");
    }
    return {};
}

} // namespace

double TFrmMainABS::AciertoActual() const
{
    // Scores either the single day or the whole diet, depending on the scope that StartAutomata
    // stored in SoloDia and DiaTotales.
    return AciertoDe(*VM_Q11, SoloDia, DiaTotales);
}

// A start request during a run is taken as a stop. Otherwise the order matters: the read-only
// check comes before any change, the scope is set before the run reads it, and the undo step is
// taken before cells are emptied, so that undoing brings them back.
void TFrmMainABS::StartAutomata(GeneratorMode modo)
{
    if (EsPlantilla)
        return;
    if (m_automataDown) {
        // F5 both starts and stops.
        ReleaseAutomata();
        return;
    }
    // The grid shows the run: the pyramid makes way.
    OcultarPiramide();
    ModoReadOnly_Verifica();
    ReleaseAutomata();
    SoloGramos = modo == GeneratorMode::SoloGramos;
    SoloDia = modo == GeneratorMode::Dia;
    // DiaTotales counts days from 1 and uses 0 for the mean. Day mode therefore turns 0 into 1 and
    // keeps 4 as 4, while grams-only mode leaves the user's view alone.
    switch (modo) {
    case GeneratorMode::Flex:
    case GeneratorMode::Recalcular:
        SetDiaTotales(0); // the mean
        break;
    case GeneratorMode::Dia:
        SetDiaTotales(std::max(1, DiaTotales)); // the current day
        break;
    case GeneratorMode::SoloGramos:
        break;
    }
    DownUndo(captionOf(modo));
    if (modo == GeneratorMode::Recalcular) {
        // Recalculating starts from empty cells, but locked ones keep their contents.
        VaciarCeldasNoBloqueadas(VM_Q11->Dieta);
        if (RepintaTodasLasCeldas)
            RepintaTodasLasCeldas();
    }
    Automata(modo);
}

void TFrmMainABS::Automata(GeneratorMode modo)
{
    ModoReadOnly_Verifica();
    m_modo = modo;
    FactorRacionMaxima = 1;
    auto* icon = boton(QStringLiteral("BtnIcoAutomata"));
    icon->BtnState = PaintedButtonState::Pressed;
    icon->RepaintButton();
    m_automataDown = true;
    if (auto* a = accion(QStringLiteral("ActAutomataFlex")))
        a->setChecked(true);

    CargarFuentesDeExclusion();
    LeerAjustes();
    const quint64 seed = semilla ? semilla() : quint64(QDateTime::currentMSecsSinceEpoch());
    // The run takes a day even in the modes that show the mean, so 0 is raised to 1. With the
    // semilla hook the seed can be fixed; otherwise the clock supplies it.
    run = std::make_unique<GeneratorRun>(*VM_Q11, *caches, settings, modo, std::max(1, DiaTotales), seed);

    const QString faltan = run->gruposSinRecetas();
    if (!faltan.isEmpty()) {
        QString texto = Tra(QStringLiteral("209"), MissingGroupsText);
        texto.replace(QStringLiteral("%s"), faltan.toUpper());
        const int c = CallMessageDlgChoice(Tra(QStringLiteral("Faltan Recetas")), texto,
                                           Tra(QStringLiteral("210"), MissingGroupsButtons), 2, true);
        // The timers have not been started for this run, so no tick would clean up after it;
        // finishStop is called directly. Answer 2 falls through and the run goes on with the
        // groups empty.
        if (c == 1 || c == 3) {
            ReleaseAutomata();
            finishStop();
            if (c == 1 && editarExclusiones)
                editarExclusiones();
            return;
        }
    }

    // The dialog is built once and reused by later runs. It is given the raw address of the diet
    // object at that moment, so that object must outlive it.
    if (!DlgAutomata) {
        DlgAutomata = new TDlgAutomata(this);
        DlgAutomata->vm = VM_Q11.get();
        DlgAutomata->acierto = [this] { return AciertoActual(); };
        DlgAutomata->parar = [this] { PararAutomata(); };
        // The map in the grid's recipe colours.
        DlgAutomata->colorReceta = [this](int idReceta) {
            return m_gridFrame ? ColorToQColor(m_gridFrame->Banco().BuscaColorReceta(idReceta)) : RecipeHue(idReceta);
        };
    }
    DlgAutomata->ModoVertical = layout.ModoVertical;
    DlgAutomata->setWindowTitle(Tra(QStringLiteral("Autómata")) + u' '
                                + Tra(SoloGramos ? QStringLiteral("Solo Gramos")
                                      : SoloDia  ? QStringLiteral("Solo Día")
                                                 : QStringLiteral("Flex")));
    DlgAutomata->ColocaSegunControl(icon, TAlign::alBottom);
    DlgAutomata->MostrarAviso(QString());
    DlgAutomata->Repintar();
    DlgAutomata->show();
    m_avisoFinal.clear();
    TimBrainTag = 0;
    TimBrain->start();
    TimPaso->start();
}

void TFrmMainABS::PasoAutomata()
{
    if (!m_automataDown || !run)
        return;
    // Work is done in short slices so the window keeps responding. A false result means the run is
    // over: it is released, and the slice timer is not started again.
    if (!run->stepFor(trabajoPorTick, msPorTick))
        ReleaseAutomata();
    else
        TimPaso->start();
}

// Only marks the run as stopped, so it is cheap and harmless to call when nothing runs. The run
// object, the timers and the status window are left for finishStop, which the next TimBrain tick
// calls.
void TFrmMainABS::ReleaseAutomata()
{
    if (!m_automataDown)
        return;
    m_automataDown = false;
    if (run)
        run->stop(); // the diet stays whole; no more changes
    if (auto* a = accion(QStringLiteral("ActAutomataFlex")))
        a->setChecked(false);
}

void TFrmMainABS::PararAutomata()
{
    // Hiding the dialog can lead back to its parar callback; the flag ends that second entry at
    // once. finishStop sets it for the same reason.
    if (m_parando)
        return;
    m_parando = true;
    ReleaseAutomata();
    if (DlgAutomata)
        DlgAutomata->hide();
    CalculaYRepinta();
    m_parando = false;
}

void TFrmMainABS::finishStop()
{
    TimBrain->stop();
    TimPaso->stop();
    run.reset();
    if (DlgAutomata && DlgAutomata->isVisible()) {
        // With a final notice the status window stays open to show it; without one it is hidden.
        if (!m_avisoFinal.isEmpty()) {
            DlgAutomata->MostrarAviso(m_avisoFinal);
            DlgAutomata->Repintar();
        } else {
            m_parando = true;
            DlgAutomata->hide();
            m_parando = false;
        }
    }
    m_avisoFinal.clear();
    auto* icon = boton(QStringLiteral("BtnIcoAutomata"));
    // Only a button still pressed is put to rest. BtnIcoAutomataClick may already have set it to
    // Released, and that state is kept.
    if (icon->BtnState == PaintedButtonState::Pressed) {
        icon->BtnState = PaintedButtonState::AtRest;
        icon->RepaintButton();
    }
    if (RepintaTodasLasCeldas)
        RepintaTodasLasCeldas();
    GridSlot->update();
}

void TFrmMainABS::TimBrainTimer()
{
    // The run's work goes on in TimPaso's slices; this timer animates the
    // icon and, every second tick, shows the diet and tests the score.
    if (auto* icon = boton(QStringLiteral("BtnIcoAutomata")))
        icon->RepaintButton();
    // The tag alternates between 0 and 1. From 0 the first tick gives 1 and only animates; the
    // second gives 0 and does the full work. Once the run is released, any tick goes through to
    // the end.
    TimBrainTag = TimBrainTag >= 1 ? 0 : TimBrainTag + 1;
    if (TimBrainTag == 1 && m_automataDown) {
        TimBrain->start();
        return;
    }
    CalculaYRepinta();
    if (DlgAutomata && DlgAutomata->isVisible())
        DlgAutomata->Repintar();
    if (m_automataDown && AciertoActual() > AciertoParaParar) {
        ReleaseAutomata();
        CallBeep();
    } else if (m_automataDown && run && run->msSinCambios() >= msSinMejora) {
        // No change kept for a while: the search has nothing left that a
        // single cell could improve, and would go on for ever. The run
        // ends on the best diet it found, whose score is told.
        ReleaseAutomata();
        CalculaYRepinta();
        const double acierto = AciertoActual();
        CallBeep();
        m_avisoFinal = Tra(QStringLiteral("No se ha encontrado ninguna mejora más")) + QStringLiteral(".\n")
                       + Tra(QStringLiteral("Acierto alcanzado")) + QStringLiteral(": ")
                       + QString::number(acierto, 'f', 2) + u'%';
    }
    // Reached on full ticks. A run released here, by a slice or by the user is cleaned up at this
    // point; otherwise the timer is armed for the next tick.
    if (!m_automataDown)
        finishStop();
    else
        TimBrain->start();
}

void TFrmMainABS::BtnIcoAutomataClick()
{
    auto* icon = boton(QStringLiteral("BtnIcoAutomata"));
    ModoReadOnly_Verifica();
    if (icon->BtnState == PaintedButtonState::Disabled)
        return;
    // During a run the click means stop, so the mode menu is not shown.
    if (m_automataDown) {
        ReleaseAutomata();
        icon->BtnState = PaintedButtonState::Released;
        icon->RepaintButton();
        return;
    }
    icon->BtnState = PaintedButtonState::Pressed;
    icon->RepaintButton();
    BtnIcoAutomataMenu();
}

void TFrmMainABS::BtnIcoAutomataMenu()
{
    const QStringList items{Tra(QStringLiteral("Autómata Flex")), Tra(QStringLiteral("Autómata Día")),
                            Tra(QStringLiteral("Autómata Solo Gramos")), Tra(QStringLiteral("Autómata Reiniciar"))};
    const QString titulo = Tra(QStringLiteral("Autómata")) + QStringLiteral("...");
    const int c = ElegirEnMenu(titulo, items, {}, boton(QStringLiteral("BtnIcoAutomata")), TAlign::alBottom);
    // Must keep the order of the menu texts above: choice 3 triggers names[2], the grams-only
    // action.
    const char* names[] = {"ActAutomataFlex", "ActAutomataDia", "ActAutomataSoloGramos", "ActAutomataReCalc"};
    auto* icon = boton(QStringLiteral("BtnIcoAutomata"));
    if (c < 1 || c > 4) {
        icon->BtnState = PaintedButtonState::Released;
        icon->RepaintButton();
        return;
    }
    // Put to rest before the action runs, because a start that is refused would otherwise leave
    // the button pressed. Automata presses it again when a run begins.
    icon->BtnState = PaintedButtonState::AtRest;
    accion(QString::fromLatin1(names[c - 1]))->trigger();
}
