#pragma once
// A food bank file in a temporary folder, filled row by row through the
// module's own write path, for tests that need exact bank contents.

#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

class SmallBank
{
public:
    SmallBank() : vm(std::make_unique<TVM_Q11>(QStringLiteral("Test"), root.path()))
    {
        vm->OpenBDA(QDir(root.path()).filePath(QStringLiteral("Test.VM11B")), true);
    }

    void post(const QString& table, const TVM_Q11::Valores& values)
    {
        vm->PostRow(BankSchema::tableByName(table)->tag, values);
    }

    // A recipe in season all year and active unless told otherwise.
    void recipe(int id, int mainIngredient, TVM_Q11::Valores more = {})
    {
        TVM_Q11::Valores v{{QStringLiteral("Id"), id},
                           {QStringLiteral("Nombre"), QStringLiteral("Receta %1").arg(id)},
                           {QStringLiteral("IdIngrediente"), mainIngredient},
                           {QStringLiteral("IdActivo"), 1},
                           {QStringLiteral("MesInicial"), 1},
                           {QStringLiteral("MesFinal"), 12},
                           {QStringLiteral("GrMin"), 100.0},
                           {QStringLiteral("GrMax"), 200.0},
                           {QStringLiteral("GramosBase"), 150.0},
                           {QStringLiteral("Protidos"), 10.0}};
        for (const auto& pair : more) {
            bool replaced = false;
            for (auto& existing : v)
                if (existing.first == pair.first) {
                    existing.second = pair.second;
                    replaced = true;
                }
            if (!replaced)
                v.append(pair);
        }
        post(QStringLiteral("Rec"), v);
    }

    void link(const QString& table, const QString& f1, int id1, const QString& f2, int id2)
    {
        post(table, {{f1, id1}, {f2, id2}});
    }

    QTemporaryDir root;
    std::unique_ptr<TVM_Q11> vm;
};
