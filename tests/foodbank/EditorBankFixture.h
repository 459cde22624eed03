/*
 * Gives the editor's tests a small food bank on disk with known ids and values. The constructor
 * creates the folder and the file, sends its rows through post and closes the bank, so an engine
 * can then load it from path. Ingredients 11 and 12 and recipes 101 and 102 are the numbers that
 * tests build their expected counts on, so a row added here changes those counts. The temporary
 * folder is removed with the object, which must therefore outlive any engine working on it.
 */
#pragma once
// A data root with a small bank "Test" in Bancos: two nutrients (Protidos,
// Lipidos), ingredients and recipes written through the bank module, then
// closed, so the editor engine opens it as a user's bank file.

#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"
#include "foodbank/BankEditorEngine.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

struct EditorBank
{
    QTemporaryDir root;
    QString path;

    EditorBank()
    {
        QDir(root.path()).mkpath(QStringLiteral("Bancos"));
        path = QDir(root.path()).filePath(QStringLiteral("Bancos/Test.VM11B"));
        TVM_Q11 vm(QStringLiteral("Setup"), root.path());
        vm.OpenBDA(path, true);
        post(vm, QStringLiteral("Nut"), {{"Id", 1}, {"Nombre", "Prótidos"}, {"Campo", "Protidos"}, {"Orden", 1}});
        post(vm, QStringLiteral("Nut"), {{"Id", 2}, {"Nombre", "Lípidos"}, {"Campo", "Lipidos"}, {"Orden", 2}});
        ingredient(vm, 11, "Garbanzos", 10, 3.0, 6);
        ingredient(vm, 12, "Acelgas", 2, 1.0, 0.5);
        // Lines are pairs of ingredient id and grams; Potaje uses both ingredients, the salad only
        // Acelgas.
        recipe(vm, 101, "Potaje", {{11, 50}, {12, 150}});
        recipe(vm, 102, "Ensalada de acelgas", {{12, 250}});
        vm.CloseBDA();
    }

    static void post(TVM_Q11& vm, const QString& table, const QList<QPair<const char*, QVariant>>& values)
    {
        TVM_Q11::Valores v;
        for (const auto& [k, val] : values)
            v.append({QString::fromLatin1(k), val});
        // The table name is turned into the tag that PostRow expects, so it must be one that the
        // schema knows.
        vm.PostRow(BankSchema::tableByName(table)->tag, v);
    }

    static void ingredient(TVM_Q11& vm, int id, const char* name, double protidos, double precio, double lipidos)
    {
        post(vm, QStringLiteral("Ing"), {{"Id", id}, {"Nombre", QString::fromUtf8(name)}, {"Protidos", protidos},
                                        {"Lipidos", lipidos}, {"Precio", precio}, {"Activo", "S"}});
    }

    static void recipe(TVM_Q11& vm, int id, const char* name, const QList<QPair<int, double>>& lines)
    {
        post(vm, QStringLiteral("Rec"), {{"Id", id}, {"Nombre", QString::fromUtf8(name)}, {"IdActivo", 1}});
        for (const auto& [ing, grams] : lines)
            post(vm, QStringLiteral("RecIng"), {{"IdReceta", id}, {"IdIngrediente", ing}, {"Gramos", grams}});
    }
};
