#pragma once
// The patient's medicines as the medicines selector edits them: the item
// "Medicamentos" of the patient's card holds drug ids, each followed by "~".
// The drugs come from the food-drug interaction bank, which registers them
// in the context's table (`context.moduleTable<InteractionDrugsLink>()`).

#include <QString>

#include <functional>
#include <vector>

class TwoListSelection;
namespace dataset {
class DataSet;
}

struct InteractionDrug
{
    int id = 0;
    QString nombre;
};

// The interaction bank's drug table (`CdsF`); empty while the bank is not there.
struct InteractionDrugsLink
{
    std::function<std::vector<InteractionDrug>()> drugs;
};

// The name of drug `id` in the link's drug list, read when asked (the bank may change meanwhile);
// empty when the link has no bank or the bank lacks the id.
std::function<QString(const QString& id)> NombreDeMedicamento(const InteractionDrugsLink& link);

// Fills the selector's lists (reset by the caller): the patient's drugs in the included list, the
// others in the excluded one.
void RepartirMedicamentos(TwoListSelection& seleccion, const QString& medicamentos,
                          const std::vector<InteractionDrug>& drugs);
// The included list's ids in its order, each followed by "~".
QString MedicamentosIncluidos(const dataset::DataSet& incluidos);
