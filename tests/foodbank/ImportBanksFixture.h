#pragma once
// Two small bank files for the element import: a source and a destination,
// both open through their own bank modules, with helpers to write rows.

#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"

#include <QDir>
#include <QTemporaryDir>

struct ImportBanks
{
    QTemporaryDir root;
    QString orgPath, dstPath;
    TVM_Q11 org{QStringLiteral("Org")};
    TVM_Q11 dst{QStringLiteral("Dst")};

    ImportBanks()
    {
        QDir(root.path()).mkpath(QStringLiteral("Bancos"));
        orgPath = QDir(root.path()).filePath(QStringLiteral("Bancos/Origen.VM11B"));
        dstPath = QDir(root.path()).filePath(QStringLiteral("Bancos/Destino.VM11B"));
        org.OpenBDA(orgPath, true);
        dst.OpenBDA(dstPath, true);
    }

    using Values = QList<QPair<const char*, QVariant>>;

    static void row(TVM_Q11& vm, const char* table, const Values& values)
    {
        TVM_Q11::Valores v;
        for (const auto& [k, val] : values)
            v.append({QString::fromLatin1(k), val.typeId() == QMetaType::QByteArray ? QVariant(QString::fromUtf8(val.toByteArray())) : val});
        vm.PostRow(BankSchema::tableByName(QString::fromLatin1(table))->tag, v);
    }
    static void link(TVM_Q11& vm, const char* table, const Values& values) { row(vm, table, values); }

    static void ingredient(TVM_Q11& vm, int id, const char* name, double protidos)
    {
        row(vm, "Ing", {{"Id", id}, {"Nombre", QString::fromUtf8(name)}, {"Protidos", protidos}, {"Activo", "S"}});
    }

    static void recipe(TVM_Q11& vm, int id, const char* name, const QList<QPair<int, double>>& lines)
    {
        row(vm, "Rec", {{"Id", id}, {"Nombre", QString::fromUtf8(name)}, {"IdActivo", 1}});
        for (const auto& [ing, grams] : lines)
            row(vm, "RecIng", {{"IdReceta", id}, {"IdIngrediente", ing}, {"Gramos", grams}});
    }

    static void group(TVM_Q11& vm, int id, const char* name, const QList<int>& recipes)
    {
        row(vm, "Gru", {{"ID", id}, {"Nombre", QString::fromUtf8(name)}, {"IdActivo", 1}});
        for (int r : recipes)
            row(vm, "RecGru", {{"IdReceta", r}, {"IdGrupo", id}});
    }
};
