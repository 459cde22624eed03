// The diet report dialog's family diet: the family panel, the persons read
// from the diet and the patient's measurements, their consumption and the
// factor that scales the diet, and the family stored back in the diet.
#include "reports/ui/UnitDlgImprimirDieta.h"

#include "reports/ui/FamilyPanel.h"
#include "core/Errors.h"
#include "diet/UnitVelmora_Q11.h"
#include "reports/FamilyDiet.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"

#include <QLabel>

#include <cmath>

using namespace dietreport;

// ---------------------------------------------------------------- family diet

void TDlgImprimirDieta::crearFamilia()
{
    // The family list replaces the panel's "not available" note.
    if (auto* note = PnlDietaFamiliar->findChild<QLabel*>(PnlDietaFamiliar->objectName() + QStringLiteral("NoDisponible")))
        delete note;
    FpFam = new TFamilyPanel(PnlDietaFamiliar);
    FpFam->tra = [this](const QString& s) { return Tra(s); };
    FpFam->alCambiar = [this] { RecalcularFamilia(); };
}

void TDlgImprimirDieta::RecalcularFamilia()
{
    if (!FpFam)
        return;
    std::optional<std::pair<double, double>> rango;
    QString titular = QStringLiteral("Titular");
    if (m_window && m_window->Modulo()) {
        TVM_Q11& vm = *m_window->Modulo();
        titular = vm.TraVM(titular);
        const int i = vm.CcaFind(1, tcRangoNutriente_Q11);
        if (i >= 0)
            rango = std::make_pair(vm.CCA[size_t(i)].Min, vm.CCA[size_t(i)].Max);
    }
    for (PersonaFamilia& p : FpFam->Fam)
        p.consumo = ConsumoPersona(p, p.nombre == titular, rango);
    // A diet of 0 kcal keeps the factor at 1: its grams cannot be scaled.
    const FactorResultado r = FactorDeFamilia(FpFam->Fam, kCal);
    kCalTotal = r.kCalTotal;
    FactorFamilia = r.factor;
}

void TDlgImprimirDieta::CargarFamilia()
{
    if (!FpFam)
        return;
    std::vector<PersonaFamilia>& fam = FpFam->Fam;
    fam.clear();
    if (m_window && m_window->Modulo()) {
        TVM_Q11& vm = *m_window->Modulo();
        fam = FamiliaDesdeTexto(vm.Dieta.Familia);
        if (fam.empty())
            fam.emplace_back();
        PersonaFamilia& titular = fam.front();
        titular.nombre = vm.TraVM(QStringLiteral("Titular"));
        try {
            RecordFacade& f = m_context.facade();
            const auto valor = [&f](const char* name) {
                return int(std::lround(f.BuscaValor(QString::fromLatin1(name), QString(), 0, 0)));
            };
            PersonaFamilia p = titular;
            p.sexo = valor("Sexo") == 1 ? QStringLiteral("H") : QStringLiteral("M");
            p.peso = valor("Peso");
            p.edad = valor("Edad");
            p.altura = valor("Altura");
            p.actividad = valor("ActividadFisicaObj");
            titular = p;
        } catch (const Q11Error&) {
            // The patient's values cannot be read: the row stays as stored.
        }
    }
    RecalcularFamilia();
    FpFam->Repintar();
}

void TDlgImprimirDieta::GuardarFamilia()
{
    if (!FpFam || !m_window || !m_window->Modulo())
        return;
    const QString line = FamiliaATexto(FpFam->Fam);
    if (line == m_window->Modulo()->Dieta.Familia)
        return;
    // The patient's row is rebuilt from the patient's measurements at every
    // showing, and every output stores the family: only the persons beside
    // the patient make the family a change of the diet. A refreshed patient
    // row alone leaves the diet as it was (no undo step, nothing to save).
    const auto besidePatient = [](std::vector<PersonaFamilia> fam) {
        if (!fam.empty())
            fam.erase(fam.begin());
        return FamiliaATexto(fam);
    };
    if (besidePatient(FpFam->Fam) == besidePatient(FamiliaDesdeTexto(m_window->Modulo()->Dieta.Familia)))
        return;
    m_window->DownUndo(Tra(QStringLiteral("Dieta de Familia")));
    m_window->Modulo()->Dieta.Familia = line;
}
