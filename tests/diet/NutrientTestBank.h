#pragma once
// A small bank file for the nutrient and premise tests: a catalogue `Nut` with
// the nutrients of fixed role and recipes whose values the test gives.

#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class NutrientTestBank
{
public:
    NutrientTestBank()
    {
        vm = std::make_unique<TVM_Q11>(QStringLiteral("Prueba"), dir.path());
        vm->OpenBDA(QDir(dir.path()).filePath(QStringLiteral("Prueba.VM11B")), true);
        db::Database::Transaction tx(vm->database());
        nutrient(1, "Energía", "kcalorias");
        nutrient(2, "Proteínas", "Protidos");
        nutrient(3, "Hidratos", "Glucidos");
        nutrient(4, "Grasas", "Lipidos");
        nutrient(7, "Saturada", "GrasasSatur");
        nutrient(8, "Poliinsaturada", "GrasasPoliInSatur");
        nutrient(9, "Monoinsaturada", "GrasasMonoInSatur");
        nutrient(20, "Calcio", "Calcio", 1200);
        nutrient(21, "Hierro", "Hierro");
        tx.commit();
    }

    void nutrient(int id, const char* nombre, const char* campo, double finEscala = 0)
    {
        TVM_Q11::Valores v{{QStringLiteral("Id"), id},
                           {QStringLiteral("Nombre"), QString::fromUtf8(nombre)},
                           {QStringLiteral("Campo"), QString::fromUtf8(campo)},
                           {QStringLiteral("Formato"), QStringLiteral("#,##0.##")},
                           {QStringLiteral("Recomendado"), 10.0},
                           {QStringLiteral("Orden"), id}};
        if (finEscala > 0)
            v.append({QStringLiteral("FinEscala"), finEscala});
        vm->PostRow(BankSchema::TagNut, v);
    }

    // A recipe with its values per 100 g; a null QVariant leaves a value empty.
    void recipe(int id, const TVM_Q11::Valores& values)
    {
        TVM_Q11::Valores v{{QStringLiteral("Id"), id}, {QStringLiteral("Nombre"), QStringLiteral("Receta %1").arg(id)}};
        vm->PostRow(BankSchema::TagRec, v + values);
    }

    QTemporaryDir dir;
    std::unique_ptr<TVM_Q11> vm;
};
