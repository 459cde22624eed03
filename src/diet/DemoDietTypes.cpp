/*
 * Adds ready-made diet types to a bank and derives a fitness bank from it. Both jobs build one-day
 * diets with `unDia` and store them through `anadeTipo`, which turns a diet and its premises into
 * the text lists of a `Formatos` row. The fitness bank starts as a copy of the finished bank,
 * swaps its diet types for day menus and gains a group of training recipes. It is prepared under a
 * temporary name and renamed at the end.
 */
#include "diet/DemoDietTypes.h"

#include "diet/BankSchema.h"
#include "diet/DietFile.h"
#include "diet/UnitVelmora_Q11.h"

#include "platform/db/Query.h"

#include <QFile>
#include <QFileInfo>

namespace DemoData {

namespace {

// One day of the given slots, each column with the group of the built-in
// new diet for that slot.
TDieta_Q11 unDia(const TArrayComidas_Q11& comidas, const std::vector<int>& grupos)
{
    // Platos is indexed by day and then by slot, with one dish per slot here. `grupos` is read at
    // each slot's position, so it must be at least as long as `comidas`: three meals with {17, 37,
    // 21} give the second meal group 37.
    TDieta_Q11 d;
    d.Comidas = comidas;
    d.Platos.assign(1, std::vector<tPlato>(comidas.size()));
    for (size_t j = 0; j < comidas.size(); ++j)
        d.Platos[0][j].Grupo = grupos[j];
    return d;
}

// Adds the diet as a diet type (a `Formatos` row) named `nombre`.
void anadeTipo(TVM_Q11& vm, const QString& nombre, const TDieta_Q11& dieta, const tArrayCCa& premisas)
{
    const DietFile::TypeLists l = DietFile::typeLists(dieta, premisas);
    vm.PostRow(BankSchema::TagFormatos, {{QStringLiteral("ID"), vm.NextIdABS(BankSchema::TagFormatos)},
                                         {QStringLiteral("Nombre"), nombre},
                                         {QStringLiteral("Exclusiones"), QStringLiteral(".")},
                                         {QStringLiteral("ComidasTextos"), QString()},
                                         {QStringLiteral("ListaCCA"), l.ListaCCA},
                                         {QStringLiteral("ListaComidas"), l.ListaComidas},
                                         {QStringLiteral("ListaPlatos"), l.ListaPlatos}});
}

} // namespace

int addDietTypes(const QString& rutaBanco)
{
    TVM_Q11 vm(QStringLiteral("TiposDemo"), QFileInfo(rutaBanco).absolutePath());
    vm.OpenBDA(rutaBanco, false);
    // The names are read once, before anything is added. Types whose name is present in any letter
    // case are skipped, so a second run adds nothing and returns 0.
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
        anadeTipo(vm, nombre, dieta, premisas);
        ++n;
    }
    vm.CloseBDA();
    return n;
}

void buildFitnessBank(const QString& rutaBanco, const QString& rutaFitness)
{
    if (QFileInfo::exists(rutaFitness))
        return;
    const QString parcial = rutaFitness + QStringLiteral(".partial");
    // QFile::copy refuses an existing target, so a leftover from an interrupted run would block
    // the copy. If the copy fails, the function returns without a fitness bank.
    QFile::remove(parcial);
    if (!QFile::copy(rutaBanco, parcial))
        return;
    {
        TVM_Q11 vm(QStringLiteral("FitnessDemo"), QFileInfo(rutaFitness).absolutePath());
        vm.OpenBDA(parcial, false);
        vm.PostEnLineasBool(QStringLiteral("EsFitness"), true);
        // The copied diet types go, leaving the day menus added below as the only ones.
        vm.database().exec(QStringLiteral("DELETE FROM \"Formatos\""));
        vm.PostRow(BankSchema::TagGru, {{QStringLiteral("ID"), 999001}, {QStringLiteral("Nombre"), QStringLiteral("Fitness")}});
        // Makes 23 trainings: one rest entry, 5 kinds x 4 durations = 20, and two for losing
        // weight.
        QStringList entrenos{QStringLiteral("> Descanso")};
        for (const char* w : {"Fuerza", "Fuerza Mantenimiento", "Resistencia", "Carrera", "Natacion"})
            for (const char* m : {"45", "60", "75", "90"})
                entrenos << QStringLiteral("> %1 %2 min").arg(QString::fromLatin1(w), QString::fromLatin1(m));
        entrenos << QStringLiteral("> Perder Peso 45 min") << QStringLiteral("> Perder Peso 60 min");
        for (const QString& n : entrenos) {
            // The next id is asked for in each round, after the previous recipe was posted, and
            // the same id then links the recipe to the training group 999001.
            const int id = vm.NextIdABS(BankSchema::TagRec);
            vm.PostRow(BankSchema::TagRec, {{QStringLiteral("Id"), id}, {QStringLiteral("Nombre"), n}});
            vm.PostRow(BankSchema::TagRecGru, {{QStringLiteral("IdReceta"), id}, {QStringLiteral("IdGrupo"), 999001}});
        }
        // Day menus: the recipes of the groups of each meal in turn.
        const std::vector<int> grupos{17, 104, 37, 104, 21};
        std::vector<std::vector<int>> recetas(grupos.size());
        for (size_t j = 0; j < grupos.size(); ++j) {
            // Takes up to 12 recipes with the lowest ids, in a fixed order, so the same bank gives
            // the same menus. Group 104 stands at the second and fourth meals, so these two get
            // the same list and hence the same recipe within a menu.
            db::Query q(vm.database(), QStringLiteral("SELECT \"IdReceta\" FROM \"RecGru\" WHERE \"IdGrupo\" = ? ORDER BY \"IdReceta\" LIMIT 12"),
                        {grupos[j]});
            while (q.next())
                recetas[j].push_back(int(q.integer(0)));
        }
        const tArrayCCa premisas = DietFile::newPremises();
        const QString letras = QStringLiteral("FRD");
        const QStringList fuentes{QStringLiteral("Carne"), QStringLiteral("Pescado"), QStringLiteral("Legumbres")};
        int n = 0;
        // Three letters in three places and three sources give 27 x 3 = 81 menus, from "FFF
        // (Carne)" with n = 0 to "DDD (Legumbres)" with n = 80.
        for (QChar a : letras)
            for (QChar b : letras)
                for (QChar c : letras)
                    for (const QString& fuente : fuentes) {
                        TDieta_Q11 d = unDia({cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cMediaTarde_Q11, cCena_Q11}, grupos);
                        for (size_t j = 0; j < grupos.size(); ++j)
                            if (!recetas[j].empty()) {
                                // The remainder walks round each meal's list: with 12 recipes, n =
                                // 12, "FRR (Carne)", starts again at the first. A meal whose group
                                // has no recipes keeps just its group, which also avoids a
                                // division by zero.
                                d.Platos[0][j].Receta = recetas[j][size_t(n) % recetas[j].size()];
                                d.Platos[0][j].Gramos = 150;
                            }
                        anadeTipo(vm, QString(a) + b + c + QStringLiteral(" (") + fuente + u')', d, premisas);
                        ++n;
                    }
        vm.CloseBDA();
    }
    // Runs after the block above has closed and destroyed the module, so the file is no longer in
    // use by it.
    QFile::rename(parcial, rutaFitness);
}

} // namespace DemoData
