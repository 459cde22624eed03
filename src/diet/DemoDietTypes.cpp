#include "diet/DemoDietTypes.h"

#include "diet/BankSchema.h"
#include "diet/DietFile.h"
#include "diet/UnitVelmora_Q11.h"

#include <QFileInfo>

namespace DemoData {

namespace {

// One day of the given slots, each column with the group of the built-in
// new diet for that slot.
TDieta_Q11 unDia(const TArrayComidas_Q11& comidas, const std::vector<int>& grupos)
{
    TDieta_Q11 d;
    d.Comidas = comidas;
    d.Platos.assign(1, std::vector<tPlato>(comidas.size()));
    for (size_t j = 0; j < comidas.size(); ++j)
        d.Platos[0][j].Grupo = grupos[j];
    return d;
}

} // namespace

int addDietTypes(const QString& rutaBanco)
{
    TVM_Q11 vm(QStringLiteral("TiposDemo"), QFileInfo(rutaBanco).absolutePath());
    vm.OpenBDA(rutaBanco, false);
    const QStringList existentes = DietFile::typeNames(vm);
    const tArrayCCa premisas = DietFile::newPremises();
    const std::vector<std::pair<QString, TDieta_Q11>> tipos{
        {QStringLiteral("Normal"), DietFile::newDiet()},
        {QStringLiteral("Cinco Comidas"),
         unDia({cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cMediaTarde_Q11, cCena_Q11}, {17, 104, 37, 104, 21})},
        {QStringLiteral("Tres Comidas"), unDia({cDesayuno_Q11, cAlmuerzo_Q11, cCena_Q11}, {17, 37, 21})}};
    int n = 0;
    for (const auto& [nombre, dieta] : tipos) {
        if (existentes.contains(nombre, Qt::CaseInsensitive))
            continue;
        const DietFile::TypeLists l = DietFile::typeLists(dieta, premisas);
        vm.PostRow(BankSchema::TagFormatos, {{QStringLiteral("ID"), vm.NextIdABS(BankSchema::TagFormatos)},
                                             {QStringLiteral("Nombre"), nombre},
                                             {QStringLiteral("Exclusiones"), QStringLiteral(".")},
                                             {QStringLiteral("ComidasTextos"), QString()},
                                             {QStringLiteral("ListaCCA"), l.ListaCCA},
                                             {QStringLiteral("ListaComidas"), l.ListaComidas},
                                             {QStringLiteral("ListaPlatos"), l.ListaPlatos}});
        ++n;
    }
    vm.CloseBDA();
    return n;
}

} // namespace DemoData
