// The diet window's alerts: the exclusion and interaction alert of every
// cell, the general interaction alerts and their toolbar button.
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/BankLookups.h"
#include "diet/DietAlerts.h"
#include "diet/DietWorkspace.h"
#include "diet/NutrientMatrix.h"
#include "diet/InteractionBankRows.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/DietLinks.h"

#include "core/ui/RunTimeWindows.h"
#include "platform/db/Query.h"
#include "shell/PatientPageState.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "uikit/ui/ButtonAnimation.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QBoxLayout>

// What one marking reads of the bank, looked up once per marking.
struct TFrmMainABS::AlertasTresmo
{
    // Null until the first cell that passes the checks of alertaTresmo; that cell fills the
    // pointer, the four columns and the lookups together.
    const NutrientMatrix* matriz = nullptr;
    bool cacheValidada = false;
    // A negative column counts as absent, and calculaAlertaTresmo then reads its value as 0.0.
    int colProtidos = -1;
    int colGlucidos = -1;
    int colLipidos = -1;
    int colFibra = -1;
    // An id that was not found, or whose query failed, is kept as an empty optional, so the same
    // miss is not queried again for another cell.
    QHash<int, std::optional<Interactions::NutrienteInfo>> nutrientes;
    QHash<int, std::optional<QString>> ingredientes;
    // Recipe names and ingredient lines, each read once per marking.
    QHash<int, std::optional<QString>> recetas;
    // Keyed by recipe id. A recipe without lines keeps an empty vector, which also counts as read.
    QHash<int, std::vector<int>> lineas;
    // The functions stored here capture this struct by reference. A filled AlertasTresmo must
    // therefore stay where it is: in a copy they would still write to the first object.
    Interactions::InteractionLookups lookups;
};

namespace {

} // namespace

// Sets up the button once. Afterwards its enabled state follows ListaAlertasTresmo, which
// MarcarAlertas fills and BtnVrTresmoClick shows.
void TFrmMainABS::CrearBtnVrTresmo()
{
    // The toolbar made the button beside the generator's; it starts disabled
    // and is enabled while the general list of interaction alerts has lines.
    PaintedImageButton* button = boton(QStringLiteral("BtnVrTresmo"));
    if (!button)
        return;
    button->SetHint(Tra(QStringLiteral("Tresmo")) + QStringLiteral("|Tresmo"));
    button->setToolTip(button->Caption());
    button->setProperty("HelpKeyword", QStringLiteral("Dieta_AlertaTresmo"));
    button->BtnState = PaintedButtonState::Disabled;
    // Shown only where the patient file page keeps a medication list.
    button->setVisible(m_context && m_context->moduleHooks().patientState);
    connect(button, &PaintedImageButton::clicked, this, [this] { BtnVrTresmoClick(); });
}

// Marks the whole diet in two passes, first the exclusions and then the interactions of every
// cell. Both passes report into cambiado, so the grid is repainted at most once, at the end, and
// not at all when no alert differs from the one already stored.
void TFrmMainABS::MarcarAlertas()
{
    if (!VM_Q11 || !caches)
        return;
    // Emptied before the cells are visited: an empty Medicamentos makes alertaTresmo read the
    // patient's list again, and ListaAlertasTresmo must hold just the lines of this marking.
    Medicamentos.clear();
    ListaAlertasTresmo.clear();
    ListaUltimoMarcaAlertas.clear();
    // Refreshes the permanent and the patient's exclusions held in caches before the expansion is
    // taken from there.
    CargarFuentesDeExclusion();
    const QString expansion = caches->expansion();
    bool cambiado = false;
    // The callback builds the text for one recipe by putting the recipe's name in place of "%s" in
    // the translated message.
    const DietAlerts::MarcaDeExclusiones r
        = DietAlerts::MarcaAlertasDeExclusion(VM_Q11->Dieta, expansion, [this](int idReceta) {
              return Tra(QStringLiteral("339"),
                         QStringLiteral("La receta \"%s\" no es compatible con las exclusiones establecidas."))
                  .replace(QStringLiteral("%s"), VM_Q11->GetRtlName(QStringLiteral("Rec"), idReceta));
          });
    ListaUltimoMarcaAlertas = r.lista;
    cambiado = r.cambiado;

    // One context for the whole loop, so a recipe, ingredient or nutrient used in several cells is
    // read from the bank once.
    AlertasTresmo ctx;
    TDieta_Q11& dieta = VM_Q11->Dieta;
    for (size_t d = 0; d < dieta.Platos.size(); ++d) {
        for (size_t c = 0; c < dieta.Platos[d].size(); ++c) {
            // No interaction texts while the generator runs.
            const QString texto = m_automataDown ? QString() : alertaTresmo(ctx, int(d), int(c));
            tPlato& p = dieta.Platos[d][c];
            // Compared before it is stored, so that only a text that really differs asks for a
            // repaint.
            if (p.AlertaTresmo != texto) {
                p.AlertaTresmo = texto;
                cambiado = true;
            }
        }
    }
    // This must follow the loop, because the cells fill the list while they are computed. While
    // the generator runs no cell is computed, the list stays empty and the button is disabled.
    if (PaintedImageButton* b = boton(QStringLiteral("BtnVrTresmo"))) {
        const bool activo = !ListaAlertasTresmo.isEmpty();
        if (BtnImaEnabled(*b) != activo) {
            SetBtnImaEnabled(*b, activo);
            b->OwnColourNone = !activo;
            b->RepaintButton();
        }
    }
    if (cambiado && RepintaTodasLasCeldas)
        RepintaTodasLasCeldas();
}

// Computes one cell outside a marking, with a context of its own, so names and lines are read
// anew. Medicamentos and ListaAlertasTresmo are not cleared here: the cell works with what the
// last marking left in them.
QString TFrmMainABS::CalculaAlertaTresmo(int dia, int comida)
{
    AlertasTresmo ctx;
    return alertaTresmo(ctx, dia, comida);
}

// Gives the interaction text of one cell, empty when there is no open bank, patient, medication or
// dish to judge. It brings the prepared bank, the medication and the lookups up to date and then
// asks m_alertasTresmo, handing it calculaAlertaTresmo as the way to work the text out.
QString TFrmMainABS::alertaTresmo(AlertasTresmo& ctx, int dia, int comida)
{
    if (!m_context || !VM_Q11 || !VM_Q11->estaAbierta())
        return {};
    const PatientPageState* paciente = m_context->moduleHooks().patientState;
    if (!paciente || paciente->ListaMedicamentos.isEmpty() || m_context->facade().IdPacienteActual() <= 0)
        return {};
    const TDieta_Q11& dieta = VM_Q11->Dieta;
    // The day is tested first because the number of meals is read from that day's own row.
    if (dia < 0 || dia >= int(dieta.Platos.size()) || comida < 0 || comida >= int(dieta.Platos[size_t(dia)].size()))
        return {};
    const tPlato& plato = dieta.Platos[size_t(dia)][size_t(comida)];
    if (plato.Receta == 0 || plato.Gramos == 0)
        return {};
    // The interaction bank, prepared again only when its rows changed.
    const DietLinks& links = DietLinksOf(*m_context);
    std::shared_ptr<const InteractionBankRows> rows
        = links.bancoDeInteracciones ? links.bancoDeInteracciones() : nullptr;
    // Both members are dropped together, so rows that turn up later are prepared from scratch.
    if (!rows) {
        m_tresmo.reset();
        m_tresmoRows.reset();
        return {};
    }
    // The rows are compared by address. Holding m_tresmoRows keeps the old rows alive, so new rows
    // cannot get the same address and pass for the old ones.
    if (rows != m_tresmoRows || !m_tresmo) {
        m_tresmo = std::make_unique<Interactions::PreparedBank>(Interactions::FilasDe(*rows));
        m_tresmoRows = rows;
    }
    if (Medicamentos.empty())
        Medicamentos = Interactions::LeerMedicamentos(paciente->ListaMedicamentos);

    db::Database& database = VM_Q11->database();
    // Runs for the first cell of a marking only; later cells find the matrix, the columns and the
    // lookups in ctx.
    if (!ctx.matriz) {
        ctx.matriz = &VM_Q11->matrizNutrientes();
        ctx.colProtidos = ctx.matriz->columnOf(QStringLiteral("Protidos"));
        ctx.colGlucidos = ctx.matriz->columnOf(QStringLiteral("Glucidos"));
        ctx.colLipidos = ctx.matriz->columnOf(QStringLiteral("Lipidos"));
        ctx.colFibra = ctx.matriz->columnOf(QStringLiteral("Fibra"));
        ctx.lookups.nutriente = [&ctx, &database](int id) {
            auto it = ctx.nutrientes.constFind(id);
            if (it != ctx.nutrientes.cend())
                return *it;
            std::optional<Interactions::NutrienteInfo> info;
            // A failed query is treated like an unknown nutrient: info stays empty and the marking
            // goes on.
            try {
                db::Query q(database,
                            QStringLiteral("SELECT \"Campo\", \"Nombre\", \"Formato\" FROM \"Nut\" WHERE \"Id\" = ?"),
                            {id});
                if (q.next())
                    info = Interactions::NutrienteInfo{q.text(0), q.text(1), q.text(2)};
            } catch (const std::exception&) {
            }
            ctx.nutrientes.insert(id, info);
            return info;
        };
        ctx.lookups.ingrediente = [&ctx, &database](int id) {
            auto it = ctx.ingredientes.constFind(id);
            if (it != ctx.ingredientes.cend())
                return *it;
            const std::optional<QString> n = FindRtlName(database, QStringLiteral("Ing"), id);
            ctx.ingredientes.insert(id, n);
            return n;
        };
    }
    if (!ctx.cacheValidada) {
        // The key joins the matrix generation, the address of the rows and the medication, so all
        // three must be settled above before this call. Once per marking is enough, since the
        // cells share them.
        m_alertasTresmo.validar({ctx.matriz->generation(), rows.get(), Medicamentos});
        ctx.cacheValidada = true;
    }
    // The callback captures this call's arguments and locals by reference, so it can be used only
    // while this call lasts.
    return m_alertasTresmo.texto(plato.Receta, plato.Gramos, ListaAlertasTresmo,
                                 [&](Interactions::GeneralAlerts& generales) {
                                     return calculaAlertaTresmo(ctx, plato, generales);
                                 });
}

// Describes the cell's recipe for Interactions::AlertaDeCelda. It dereferences ctx.matriz and
// m_tresmo directly, so it may be called only after alertaTresmo has set both.
QString TFrmMainABS::calculaAlertaTresmo(AlertasTresmo& ctx, const tPlato& plato,
                                         Interactions::GeneralAlerts& generales)
{
    db::Database& database = VM_Q11->database();
    const NutrientMatrix& m = *ctx.matriz;
    const int fila = m.rowOf(plato);
    // A dish without a matrix row, or a column that was not found, gives 0.0 instead of an error.
    auto valor = [&m, fila](int col) { return fila < 0 || col < 0 ? 0.0 : m.valueOrZero(fila, col); };

    Interactions::CellRecipe receta;
    receta.id = plato.Receta;
    receta.gramos = plato.Gramos;
    receta.protidos = valor(ctx.colProtidos);
    receta.glucidos = valor(ctx.colGlucidos);
    receta.lipidos = valor(ctx.colLipidos);
    receta.fibra = valor(ctx.colFibra);
    receta.valor = [&m, valor](const QString& campo) { return valor(m.columnOf(campo)); };
    const int idReceta = plato.Receta;
    // The name and the ingredients are passed as functions, so the bank is queried only if they
    // are asked for, and the answer then serves the other cells with the same recipe.
    receta.nombre = [&ctx, &database, idReceta] {
        auto it = ctx.recetas.constFind(idReceta);
        if (it != ctx.recetas.cend())
            return *it;
        const std::optional<QString> n = FindRtlName(database, QStringLiteral("Rec"), idReceta);
        ctx.recetas.insert(idReceta, n);
        return n;
    };
    receta.ingredientes = [&ctx, &database, idReceta] {
        auto it = ctx.lineas.constFind(idReceta);
        if (it != ctx.lineas.cend())
            return *it;
        std::vector<int> r;
        // An error ends the list with the ids read so far, and that list is kept for the rest of
        // the marking.
        try {
            db::Query q(database,
                        QStringLiteral("SELECT \"IdIngrediente\" FROM \"RecIng\" WHERE \"IdReceta\" = ? "
                                       "ORDER BY \"IdIngrediente\""),
                        {idReceta});
            while (q.next())
                r.push_back(int(q.integer(0)));
        } catch (const std::exception&) {
        }
        ctx.lineas.insert(idReceta, r);
        return r;
    };
    return Interactions::AlertaDeCelda(*m_tresmo, Medicamentos, receta, ctx.lookups, generales);
}

void TFrmMainABS::BtnVrTresmoClick()
{
    PaintedImageButton* b = boton(QStringLiteral("BtnVrTresmo"));
    if (!b || !BtnImaEnabled(*b))
        return;
    const QString texto = ListaAlertasTresmo.texto();
    // The pressed look is painted before the text window opens and taken back once ShowText
    // returns.
    b->BtnState = PaintedButtonState::Pressed;
    b->RepaintButton();
    TimButtons().Start();
    // The run-time text window: a scrollable page, so a long list stays readable.
    ShowText(texto, true);
    b->BtnState = PaintedButtonState::Released;
    b->RepaintButton();
    TimButtons().Start();
}
