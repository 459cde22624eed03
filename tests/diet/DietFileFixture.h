#pragma once
// A program folder with a small bank in "Bancos" and the diet window's module
// connected to it, for the tests of diet files and their actions.
//
// Bank: groups 10 and 11; recipes 100 (ingredients 500, 501) and 101 (501,
// 502), recipe 102 and ingredient 503 for exclusions; ingredient 501 has the
// equivalence 900; a situation, a word type and a family; four nutrients.

#include "diet/BankSchema.h"
#include "diet/DietFile.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/DateText.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class DietFileFixture : public ::testing::Test
{
public:
    // A diet of `days` days by columns of slots 0, 2, 2 and 4.
    static TDieta_Q11 diet(int days)
    {
        TDieta_Q11 d;
        d.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11};
        d.Platos.assign(size_t(days), std::vector<tPlato>(4));
        for (int i = 0; i < days; ++i)
            for (int j = 0; j < 4; ++j) {
                tPlato& p = d.Platos[size_t(i)][size_t(j)];
                p.Grupo = j % 2 ? 11 : 10;
                p.Receta = j == 3 ? 101 : 100;
                p.Gramos = 100 + i;
            }
        return d;
    }

protected:
    static constexpr TDateTime Hoy = 46388; // 01/01/2027

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("Bancos"));
        QDir(root.path()).mkpath(QStringLiteral("Datos"));
        QDir(root.path()).mkpath(QStringLiteral("DietasCarpeta"));
        makeBank(QStringLiteral("Test.VM11B"));
        vm = std::make_unique<TVM_Q11>(QStringLiteral("VM_Q11"), root.path());
        ctx = std::make_unique<DietFileContext>(*vm, root.path());
        ctx->hoy = [] { return Hoy; };
        ctx->afterLoad = [this](TCGDietaAccion ac) { finishes << ac; };
        ctx->connectBank(bankPath(QStringLiteral("Test.VM11B")));
    }

    QString path(const QString& rel) const { return QDir(root.path()).filePath(rel); }
    QString bankPath(const QString& name) const { return path(QStringLiteral("Bancos/") + name); }

    void makeBank(const QString& name)
    {
        TVM_Q11 b(QStringLiteral("Banco"), root.path());
        b.OpenBDA(bankPath(name), true);
        const auto post = [&](const QString& table, const TVM_Q11::Valores& v) {
            b.PostRow(BankSchema::tableByName(table)->tag, v);
        };
        for (int g : {10, 11})
            post(QStringLiteral("Gru"), {{QStringLiteral("ID"), g}, {QStringLiteral("Nombre"), QStringLiteral("Grupo %1").arg(g)}});
        for (int r : {100, 101, 102})
            post(QStringLiteral("Rec"), {{QStringLiteral("Id"), r},
                                         {QStringLiteral("Nombre"), QStringLiteral("Receta %1").arg(r)},
                                         {QStringLiteral("kcalorias"), 100.0 + r}});
        for (int i : {500, 501, 502, 503})
            post(QStringLiteral("Ing"), {{QStringLiteral("Id"), i}, {QStringLiteral("Nombre"), QStringLiteral("Ing %1").arg(i)}});
        const auto line = [&](int rec, int ing, double g) {
            b.database().exec(QStringLiteral("INSERT INTO \"RecIng\" (\"IdReceta\", \"IdIngrediente\", \"Gramos\") VALUES (?, ?, ?)"),
                              {rec, ing, g});
        };
        line(100, 500, 50);
        line(100, 501, 20);
        line(101, 501, 30);
        line(101, 502, 40);
        post(QStringLiteral("Equ"), {{QStringLiteral("ID"), 900}, {QStringLiteral("Nombre"), QStringLiteral("taza")}});
        post(QStringLiteral("IngEqu"), {{QStringLiteral("IdIngrediente"), 501}, {QStringLiteral("IdEquivalencia"), 900},
                                        {QStringLiteral("Gramos"), 200.0}});
        post(QStringLiteral("Sit"), {{QStringLiteral("ID"), 300}, {QStringLiteral("Nombre"), QStringLiteral("Celiaquía")}});
        post(QStringLiteral("Pal"), {{QStringLiteral("ID"), 400}, {QStringLiteral("Nombre"), QStringLiteral("Frito")}});
        post(QStringLiteral("Fam"), {{QStringLiteral("ID"), 600}, {QStringLiteral("Nombre"), QStringLiteral("Lácteos")}});
        for (auto [id, campo] : {std::pair{1, "kcalorias"}, {2, "Protidos"}, {3, "Glucidos"}, {4, "Lipidos"}})
            post(QStringLiteral("Nut"), {{QStringLiteral("Id"), id},
                                         {QStringLiteral("Nombre"), QString::fromLatin1(campo)},
                                         {QStringLiteral("Campo"), QString::fromLatin1(campo)},
                                         {QStringLiteral("Orden"), id}});
        b.CloseBDA();
        // A stamp clearly in the past, so that a later change is seen.
        setMTime(bankPath(name), QDateTime::currentDateTime().addDays(-2));
    }

    static void setMTime(const QString& file, const QDateTime& t)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    }

    // Rows of a table of a diet file.
    long long count(const QString& file, const QString& table, const QString& where = {})
    {
        TVM_Q11 f(QStringLiteral("Cuenta"), root.path());
        f.OpenBDA(file, false);
        const long long n = f.database()
                                .scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"%2")
                                            .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
                                .toLongLong();
        f.CloseBDA();
        return n;
    }

    QString linea(const QString& file, const QString& key)
    {
        TVM_Q11 f(QStringLiteral("Linea"), root.path());
        f.OpenBDA(file, false);
        const QString t = f.GetEnLineas(key);
        f.CloseBDA();
        return t;
    }

    QTemporaryDir root;
    std::unique_ptr<TVM_Q11> vm;
    std::unique_ptr<DietFileContext> ctx;
    DietDocument doc;
    QList<TCGDietaAccion> finishes;
};
