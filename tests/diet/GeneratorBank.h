#pragma once
// A seeded synthetic bank ready for the automatic generator, for its tests and
// benchmark: every recipe active and in season, repetition days shared by the
// recipes of one main ingredient (so that the rule reads the same from either
// side), two word types with a spacing, the catalogue rows of the nutrients
// with a fixed role, and a premise set of eight range rows with optional
// per-meal distribution rows.

#include "diet/SyntheticBankWriter.h"

#include "diet/DietModel.h"
#include "diet/PremiseRows.h"
#include "diet/UnitVelmora_Q11.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

class GeneratorBank
{
public:
    explicit GeneratorBank(int recipes, quint32 seed = 7)
        : vm(std::make_unique<TVM_Q11>(QStringLiteral("Generador"), dir.path()))
    {
        vm->OpenBDA(QDir(dir.path()).filePath(QStringLiteral("Generador.VM11B")), true);
        bank = makeSyntheticBank(syntheticSpec(recipes, seed));
        for (SyntheticRow& row : bank.rows) {
            if (row.table == QStringLiteral("Rec")) {
                const int main = row.value(QStringLiteral("IdIngrediente")).toInt();
                row.values += {{QStringLiteral("IdActivo"), 1},
                               {QStringLiteral("MesInicial"), 1},
                               {QStringLiteral("MesFinal"), 12},
                               {QStringLiteral("Repeticion"), 1 + main % 3}};
            } else if (row.table == QStringLiteral("Pal")) {
                const int id = row.value(QStringLiteral("ID")).toInt();
                if (id == SyntheticIds::WordType)
                    row.values += {{QStringLiteral("Dias"), 2}, {QStringLiteral("Horas"), 0}};
                else if (id == SyntheticIds::WordType + 1)
                    row.values += {{QStringLiteral("Dias"), 0}, {QStringLiteral("Horas"), 3}};
            }
        }
        db::Database::Transaction tx(vm->database());
        writeSyntheticBank(*vm, bank);
        const struct
        {
            int id;
            const char* campo;
        } catalogue[] = {{1, "kcalorias"}, {2, "Protidos"}, {3, "Glucidos"}, {4, "Lipidos"},
                         {7, "GrasasSatur"}, {8, "GrasasPoliInSatur"}, {9, "GrasasMonoInSatur"}, {269, "Fibra"}};
        for (const auto& n : catalogue)
            vm->PostRow(BankSchema::TagNut, {{QStringLiteral("Id"), n.id},
                                             {QStringLiteral("Nombre"), QString::fromLatin1(n.campo)},
                                             {QStringLiteral("Campo"), QString::fromLatin1(n.campo)},
                                             {QStringLiteral("Orden"), n.id}});
        tx.commit();
    }

    // Energy, the three macronutrients as shares of energy, the three fat
    // fractions and fibre; with perMeal, the energy and protein shares of
    // meal slots 0 to 4.
    tArrayCCa premises(bool perMeal, double kcalMin = 1800, double kcalMax = 2200) const
    {
        db::Database& d = vm->database();
        tArrayCCa cca;
        CcaAdd(d, cca, 1, CcaMarker::HoraDia, kcalMin, kcalMax);
        CcaAdd(d, cca, 2, CcaMarker::HoraDia, 15, 20);
        CcaAdd(d, cca, 3, CcaMarker::HoraDia, 50, 55);
        CcaAdd(d, cca, 4, CcaMarker::HoraDia, 25, 35);
        CcaAdd(d, cca, 7, CcaMarker::HoraDia, 0, 35);
        CcaAdd(d, cca, 8, CcaMarker::HoraDia, 20, 40);
        CcaAdd(d, cca, 9, CcaMarker::HoraDia, 30, 60);
        CcaAdd(d, cca, 269, CcaMarker::HoraDia, 25, CcaMarker::SinMaximo);
        if (perMeal) {
            for (int nut : {1, 2}) {
                const int i = CcaFindOrCreate(d, cca, nut, tcRepartoComidas_Q11);
                cca[size_t(i)].RepCom = {20, 10, 35, 10, 25};
            }
        }
        return cca;
    }

    // A diet of days by the given meal slots, each column of the given group.
    static TDieta_Q11 diet(int days, const std::vector<tComidaQ11>& comidas, const std::vector<int>& groups)
    {
        TDieta_Q11 d;
        d.Comidas = comidas;
        d.Platos.assign(size_t(days), std::vector<tPlato>(comidas.size()));
        for (auto& day : d.Platos)
            for (size_t h = 0; h < day.size(); ++h)
                day[h].Grupo = groups[h % groups.size()];
        return d;
    }

    QTemporaryDir dir;
    std::unique_ptr<TVM_Q11> vm;
    SyntheticBank bank;
};
