#include "diet/UnitVelmora_Q11.h"

#include "diet/BankFolder.h"
#include "diet/SyntheticBankWriter.h"
#include "diet/UnitGlobal_ABS.h"

#include "core/Errors.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace BankSchema;

namespace {

class VelmoraTest : public BankFolderTest
{
protected:
    static QVariant field(const QList<QVariant>& row, int tag, const QString& name)
    {
        return row.value(tableByTag(tag)->fieldIndex(name));
    }

    static qint64 count(TVM_Q11& vm, const QString& sql)
    {
        return vm.database().scalar(sql).toLongLong();
    }
};

} // namespace

TEST_F(VelmoraTest, NewBankGetsEveryTableAndRequiredRowsAndReopenChangesNothing)
{
    const QString bank = path(QStringLiteral("Nuevo.VM11B"));
    TDateTime stamp = 0;
    {
        TVM_Q11 vm(QStringLiteral("A"), root.path());
        vm.OpenBDA(bank, true);
        EXPECT_EQ(vm.nombreBaseDeDatos(), QStringLiteral("Db_A"));
        EXPECT_EQ(vm.BancoActual, bank);
        EXPECT_FALSE(vm.EsUnaDieta);
        EXPECT_TRUE(vm.Modificado);
        for (const Table& t : tables()) {
            ASSERT_TRUE(vm.database().tableExists(t.name)) << t.name.toStdString();
            EXPECT_EQ(vm.database().columns(t.name).size(), t.fields.size()) << t.name.toStdString();
        }
        EXPECT_TRUE(vm.database().indexExists(QStringLiteral("RecIng"), QStringLiteral("IndIdrecetaGramos")));
        EXPECT_TRUE(vm.database().indexExists(QStringLiteral("Rec"), QStringLiteral("IndIdIngrediente")));
        EXPECT_TRUE(vm.database().indexExists(QStringLiteral("Dic"), QStringLiteral("IndId")));

        const QList<QVariant> group = vm.GetRow(TagGru, IdGrupoSuplementos);
        ASSERT_FALSE(group.isEmpty());
        EXPECT_EQ(field(group, TagGru, QStringLiteral("Nombre")).toString(), QStringLiteral("Suplementos"));
        stamp = vm.GetFruWithTags(TagGru, IdGrupoSuplementos, 0);
        EXPECT_GT(stamp, 40000.0);

        for (int id : {85, 86, 87, 995, 996})
            EXPECT_FALSE(vm.GetRow(TagNut, id).isEmpty()) << id;
        const QList<QVariant> colina = vm.GetRow(TagNut, 996);
        EXPECT_EQ(field(colina, TagNut, QStringLiteral("Campo")).toString(), QStringLiteral("Colina"));
        EXPECT_EQ(field(colina, TagNut, QStringLiteral("IdUsa")).toInt(), 421);
        EXPECT_TRUE(field(colina, TagNut, QStringLiteral("Totales")).isNull());
        EXPECT_TRUE(field(colina, TagNut, QStringLiteral("Recomendado")).isNull());
        EXPECT_EQ(field(vm.GetRow(TagNut, 85), TagNut, QStringLiteral("Nombre")).toString(), QStringLiteral("Proteínas Animales"));
    }
    TVM_Q11 again(QStringLiteral("B"), root.path());
    again.OpenBDA(bank, false);
    EXPECT_FALSE(again.Modificado);
    EXPECT_TRUE(again.resumenReestructuras().isEmpty());
    EXPECT_EQ(again.GetFruWithTags(TagGru, IdGrupoSuplementos, 0), stamp);
    EXPECT_EQ(count(again, QStringLiteral("SELECT COUNT(*) FROM \"Nut\"")), 5);
    EXPECT_EQ(count(again, QStringLiteral("SELECT COUNT(*) FROM \"Borrados\"")), 0);
}

TEST_F(VelmoraTest, DietFileKeepsNoStampsAndNoDeletions)
{
    TVM_Q11 vm(QStringLiteral("D"), root.path());
    vm.OpenBDA(path(QStringLiteral("12000001.vm11d")), true);
    EXPECT_TRUE(vm.EsUnaDieta);
    EXPECT_FALSE(vm.database().tableExists(QStringLiteral("Borrados")));
    EXPECT_EQ(vm.GetFruWithTags(TagGru, IdGrupoSuplementos, 0), 0.0); // present, never stamped

    vm.PostRow(TagRec, {{QStringLiteral("Id"), 1000001}, {QStringLiteral("Nombre"), QStringLiteral("Sopa")}});
    EXPECT_EQ(vm.GetFruWithTags(TagRec, 1000001, 0), 0.0);
    vm.DeleteRow(TagRec, 1000001);
    EXPECT_TRUE(vm.GetRow(TagRec, 1000001).isEmpty());
    vm.RegistraElBorradoDelRegistro(TagRec, 1000001, 0);
    EXPECT_FALSE(vm.database().tableExists(QStringLiteral("Borrados")));
}

TEST_F(VelmoraTest, LineasPostOnlyChangesAndFlagsAreReadOnOpening)
{
    const QString bank = path(QStringLiteral("Fit.VM11B"));
    {
        TVM_Q11 vm(QStringLiteral("L"), root.path());
        vm.OpenBDA(bank, true);
        EXPECT_EQ(vm.GetEnLineas(QStringLiteral("Nada")), QString());
        vm.PostEnLineasBool(QStringLiteral("EsFitness"), true);
        vm.PostEnLineas(QStringLiteral("Autor"), QStringLiteral("Ana"));
        vm.database().exec(QStringLiteral("UPDATE \"Lineas\" SET \"FechaRecUtc\" = 1"));
        vm.PostEnLineas(QStringLiteral("Autor"), QStringLiteral("Ana"));
        EXPECT_EQ(vm.database().scalar(QStringLiteral("SELECT \"FechaRecUtc\" FROM \"Lineas\" WHERE \"Key\" = 'Autor'")).toDouble(), 1.0);
        vm.PostEnLineas(QStringLiteral("Autor"), QStringLiteral("Eva"));
        EXPECT_EQ(vm.GetEnLineas(QStringLiteral("Autor")), QStringLiteral("Eva"));
        EXPECT_GT(vm.database().scalar(QStringLiteral("SELECT \"FechaRecUtc\" FROM \"Lineas\" WHERE \"Key\" = 'Autor'")).toDouble(), 1.0);
        EXPECT_THROW(vm.PostEnLineas(QStringLiteral("UnaClaveDemasiadoLarga"), QStringLiteral("x")), AppError);
    }
    TVM_Q11 probe(QStringLiteral("P"), root.path());
    probe.OpenSoloParaVerSiEsBancoFitness = true;
    probe.OpenBDA(bank, false);
    EXPECT_TRUE(probe.EsBancoFitness);
    EXPECT_FALSE(probe.EsBancoPrivado);
}

TEST_F(VelmoraTest, DictionaryRowWithoutIdGetsItsRecordNumber)
{
    const QString bank = path(QStringLiteral("Dic.VM11B"));
    {
        TVM_Q11 vm(QStringLiteral("A"), root.path());
        vm.OpenBDA(bank, true);
        vm.database().exec(QStringLiteral("INSERT INTO \"Dic\" (\"Key\", \"Texto\", \"Id\") VALUES ('b', 'B', 7), ('a', 'A', NULL), ('c', 'C', NULL)"));
    }
    TVM_Q11 vm(QStringLiteral("B"), root.path());
    vm.OpenBDA(bank, false);
    EXPECT_TRUE(vm.Modificado);
    db::Query q(vm.database(), QStringLiteral("SELECT \"Key\", \"Id\" FROM \"Dic\" ORDER BY \"Key\""));
    QStringList got;
    while (q.next())
        got << q.text(0) + u'=' + q.text(1);
    EXPECT_EQ(got, QStringList({QStringLiteral("a=1"), QStringLiteral("b=7"), QStringLiteral("c=3")}));
}

TEST_F(VelmoraTest, DeletionRowsKeepOneRowWithTheLaterTime)
{
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    vm.OpenBDA(path(QStringLiteral("B.VM11B")), true);
    vm.PostRow(TagRecGru, {{QStringLiteral("IdReceta"), 1000001}, {QStringLiteral("IdGrupo"), 1200001}});
    vm.DeleteRow(TagRecGru, 1000001, 1200001);
    vm.database().exec(QStringLiteral("UPDATE \"Borrados\" SET \"FechaRecUtc\" = 1"));
    vm.RegistraElBorradoDelRegistro(TagRecGru, 1000001, 1200001);
    vm.PostRow(TagRec, {{QStringLiteral("Id"), 1000001}});
    vm.DeleteRow(TagRec, 1000001);
    vm.DeleteRow(TagRec, 555); // not there: nothing recorded

    db::Query q(vm.database(), QStringLiteral("SELECT \"TagTabla\", \"Id1\", \"Id2\", \"FechaRecUtc\" FROM \"Borrados\" ORDER BY \"TagTabla\""));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), TagRec);
    EXPECT_EQ(q.integer(1), 1000001);
    EXPECT_EQ(q.integer(2), 0);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), TagRecGru);
    EXPECT_EQ(q.integer(2), 1200001);
    EXPECT_GT(q.real(3), 1.0);
    EXPECT_FALSE(q.next());
}

TEST_F(VelmoraTest, CursorsOfTheModuleStampPostsAndRecordDeletions)
{
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    EXPECT_THROW(vm.NutxOrden(), AppError);
    vm.OpenBDA(path(QStringLiteral("C.VM11B")), true);
    auto rec = vm.TablaConTag(TagRec, QStringLiteral("Id"));
    rec->append();
    rec->setValue(QStringLiteral("Id"), 1000009);
    rec->setValue(QStringLiteral("Nombre"), QStringLiteral("Tortilla"));
    rec->post();
    EXPECT_GT(vm.GetFruWithTags(TagRec, 1000009, 0), 40000.0);
    ASSERT_TRUE(rec->findKey({1000009}));
    rec->remove();
    EXPECT_EQ(count(vm, QStringLiteral("SELECT COUNT(*) FROM \"Borrados\" WHERE \"TagTabla\" = 1 AND \"Id1\" = 1000009 AND \"Id2\" = 0")), 1);

    db::Cursor& porOrden = vm.NutxOrden();
    QList<qint64> orden;
    for (porOrden.first(); !porOrden.eof(); porOrden.next())
        orden << porOrden.asInteger(QStringLiteral("Orden"));
    EXPECT_EQ(orden, (QList<qint64>{3, 3, 4, 99, 99}));
    EXPECT_TRUE(vm.NutxCampo().findKey({QStringLiteral("sal")})); // the Campo index ignores case
    EXPECT_EQ(vm.NutxCampo().asInteger(QStringLiteral("Id")), 995);
}

TEST_F(VelmoraTest, RowTextsRoundTripBetweenBanks)
{
    TVM_Q11 a(QStringLiteral("A"), root.path());
    TVM_Q11 b(QStringLiteral("B"), root.path());
    a.OpenBDA(path(QStringLiteral("A.VM11B")), true);
    b.OpenBDA(path(QStringLiteral("B.VM11B")), true);

    a.PostRow(TagRec, {{QStringLiteral("Id"), 1000001},
                       {QStringLiteral("Nombre"), QStringLiteral("Pan | aceite")},
                       {QStringLiteral("kcalorias"), 250.5},
                       {QStringLiteral("GrasaSatC4:0/C10:0"), 0.0},
                       {QStringLiteral("LUT+ZEA"), QVariant()},
                       {QStringLiteral("EsSuplemento"), true},
                       {QStringLiteral("Elaboracion"), QStringLiteral("Tostar.\r\nServir.")}});
    a.PostRow(TagRecGru, {{QStringLiteral("IdReceta"), 1000001}, {QStringLiteral("IdGrupo"), 1200001}});

    const QString text = a.RegToStrWithTags(TagRec, 1000001, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("|GrasaSatC4#0/C10#0:0|")));
    EXPECT_TRUE(text.contains(QStringLiteral("|LUT+ZEA:|")));
    EXPECT_TRUE(text.contains(QStringLiteral("Nombre:Pan <124> aceite|")));
    b.StrReg2DtsRegWithTags(QStringLiteral("1:1000001:0"), text);
    b.StrReg2DtsRegWithTags(QStringLiteral("4:1000001:1200001"), a.RegToStrWithTags(TagRecGru, 1000001, 1200001));

    const QList<QVariant> ra = a.GetRow(TagRec, 1000001), rb = b.GetRow(TagRec, 1000001);
    ASSERT_EQ(ra.size(), rb.size());
    const Table& rec = *tableByTag(TagRec);
    for (int i = 0; i < ra.size(); ++i) {
        if (rec.fields[i].name != FechaRecUtc) {
            EXPECT_EQ(ra[i], rb[i]) << rec.fields[i].name.toStdString();
        }
    }
    EXPECT_TRUE(field(rb, TagRec, QStringLiteral("LUT+ZEA")).isNull()); // missing stays missing
    EXPECT_EQ(field(rb, TagRec, QStringLiteral("GrasaSatC4:0/C10:0")).toDouble(), 0.0);
    EXPECT_FALSE(field(rb, TagRec, QStringLiteral("GrasaSatC4:0/C10:0")).isNull());
    EXPECT_FALSE(b.GetRow(TagRecGru, 1000001, 1200001).isEmpty());

    EXPECT_EQ(a.RegToStrWithTags(TagRec, 42, 0), QString());
    EXPECT_EQ(a.GetFruWithTags(TagRec, 42, 0), -1.0);
}

TEST_F(VelmoraTest, ReceivedRowTextsWithUnknownTagsOrFieldsAreRefused)
{
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    vm.OpenBDA(path(QStringLiteral("A.VM11B")), true);
    EXPECT_THROW(vm.StrReg2DtsRegWithTags(QStringLiteral("0:1:0"), QStringLiteral("TagTabla:1|")), AppError);
    EXPECT_THROW(vm.StrReg2DtsRegWithTags(QStringLiteral("25:1:0"), QStringLiteral("Id:1|")), AppError);
    EXPECT_THROW(vm.StrReg2DtsRegWithTags(QStringLiteral("1;1"), QStringLiteral("Id:1|")), AppError);
    EXPECT_THROW(vm.StrReg2DtsRegWithTags(QStringLiteral("1:1000001:0"),
                                          QStringLiteral("Nombre:X|\"Nombre\" = 1; DROP TABLE Rec; --:1|")),
                 AppError);
    EXPECT_TRUE(vm.GetRow(TagRec, 1000001).isEmpty());
    EXPECT_TRUE(vm.database().tableExists(QStringLiteral("Rec")));
}

TEST_F(VelmoraTest, ReceivedRowTextNamingAFieldTwiceIsRefused)
{
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    vm.OpenBDA(path(QStringLiteral("A.VM11B")), true);
    const char* twice[] = {"Nombre:Uno|Nombre:Dos|", "Nombre:Uno|kcalorias:1|NOMBRE:Dos|", "Id:5|Id:6|",
                           "GrasaSatC4#0/C10#0:1|GrasaSatC4#0/C10#0:2|"};
    for (const bool existing : {false, true}) {
        if (existing) {
            vm.PostRow(TagRec, {{QStringLiteral("Id"), 1000001}, {QStringLiteral("Nombre"), QStringLiteral("Antes")}});
        }
        for (const char* text : twice) {
            try {
                vm.StrReg2DtsRegWithTags(QStringLiteral("1:1000001:0"), QString::fromLatin1(text));
                ADD_FAILURE() << text;
            } catch (const AppError& e) {
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("E3394UVM: Field "))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral(" named twice in a row of table Rec")));
            }
        }
        // Nothing was written: no new row, the old one unchanged.
        const QList<QVariant> row = vm.GetRow(TagRec, 1000001);
        if (existing) {
            ASSERT_FALSE(row.isEmpty());
            EXPECT_EQ(field(row, TagRec, QStringLiteral("Nombre")).toString(), QStringLiteral("Antes"));
        } else {
            EXPECT_TRUE(row.isEmpty());
        }
    }
}

TEST_F(VelmoraTest, TableLetters)
{
    EXPECT_EQ(TVM_Q11::DbLine_TabId2Abs(QStringLiteral("Jxx")).name, QStringLiteral("RecGru"));
    try {
        TVM_Q11::DbLine_TabId2Abs(QStringLiteral("Q"));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E3259: Internal Error Message"));
    }
    EXPECT_THROW(TVM_Q11::DbLine_TabId2Abs(QString()), AppError);
    EXPECT_THROW(TVM_Q11::DbLine_TabId2Cds(QStringLiteral("R")), AppError);
}

TEST_F(VelmoraTest, ExclusionsExpandOverARealBank)
{
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    vm.OpenBDA(path(QStringLiteral("E.VM11B")), true);
    auto link = [&](int tag, const char* a, int x, const char* b, int y) {
        vm.PostRow(tag, {{QString::fromLatin1(a), x}, {QString::fromLatin1(b), y}});
    };
    vm.PostRow(TagRec, {{QStringLiteral("Id"), 156}, {QStringLiteral("IdIngrediente"), 45}});
    vm.PostRow(TagRec, {{QStringLiteral("Id"), 157}, {QStringLiteral("IdIngrediente"), 46}});
    link(TagRecIng, "IdReceta", 156, "IdIngrediente", 45);
    link(TagRecIng, "IdReceta", 157, "IdIngrediente", 45);
    link(TagRecIng, "IdReceta", 157, "IdIngrediente", 46);
    link(TagIngFam, "IdIngrediente", 46, "IdFamilia", 3);
    link(TagIngFam, "IdIngrediente", 45, "IdFamilia", 3);
    link(TagIngAle, "IdIngrediente", 46, "IdAlergenico", 2);
    link(TagRecPal, "IdReceta", 157, "IdPalabra", 8);
    link(TagRecGru, "IdReceta", 9, "IdGrupo", 5);
    link(TagRecGru, "IdReceta", 7, "IdGrupo", 5);
    vm.PostRow(TagSit, {{QStringLiteral("ID"), 12}, {QStringLiteral("Exclusiones"), QStringLiteral(".S12.A2.G5.")}});

    struct Case { const char* tokens; bool solo; const char* expected; };
    const Case cases[] = {
        {"", false, "."},
        {".G5.", false, ".G5.R7.R9."},
        {".I45.", false, ".I45.R156.R157."},
        {".I45.", true, ".I45.R156."},
        {".F3.", false, ".F3.I45.R156.R157.I46."},
        {".P8.R157.", false, ".P8.R157."},
        {".S12.", false, ".S12.A2.I46.R157.G5.R7.R9."},
    };
    for (const Case& c : cases) {
        vm.ExcluirSoloIngredientePrincipal = c.solo;
        EXPECT_EQ(vm.GetExclusionesImplicitas(QString::fromLatin1(c.tokens)).toStdString(), c.expected) << c.tokens;
    }
}

TEST_F(VelmoraTest, OpeningUpgradesOldTablesWithoutDroppingFields)
{
    const QString bank = path(QStringLiteral("Viejo.VM11B"));
    writeOldFamTable(bank,
                     {db::intCol(QStringLiteral("ID")), db::textCol(QStringLiteral("Nombre"), 20),
                      db::textCol(QStringLiteral("Viejo"), 5)},
                     QStringLiteral("INSERT INTO \"Fam\" (\"ID\", \"Nombre\", \"Viejo\") VALUES (3, 'Lácteos', 'x')"));
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    vm.OpenBDA(bank, false);
    EXPECT_TRUE(vm.Modificado);
    EXPECT_TRUE(vm.resumenReestructuras().contains(QStringLiteral("NoUsarEnListaCompra")));
    const QList<db::ColumnDef> cols = vm.database().columns(QStringLiteral("Fam"));
    auto col = [&](const QString& n) {
        for (const auto& c : cols)
            if (c.name == n)
                return c;
        return db::ColumnDef{};
    };
    EXPECT_EQ(col(QStringLiteral("Nombre")).size, 50);
    EXPECT_EQ(col(QStringLiteral("Viejo")).name, QStringLiteral("Viejo"));
    EXPECT_EQ(field(vm.GetRow(TagFam, 3), TagFam, QStringLiteral("Nombre")).toString(), QStringLiteral("Lácteos"));
}

TEST_F(VelmoraTest, SyntheticBankWrittenAndReadBack)
{
    SyntheticBankSpec spec = syntheticSpec(40);
    spec.missingValueShare = 0.3;
    const SyntheticBank data = makeSyntheticBank(spec);
    const SyntheticBank same = makeSyntheticBank(spec);
    ASSERT_EQ(data.rows.size(), same.rows.size());
    EXPECT_EQ(data.rows.last().values, same.rows.last().values);

    TVM_Q11 vm(QStringLiteral("A"), root.path());
    vm.OpenBDA(path(QStringLiteral("S.VM11B")), true);
    writeSyntheticBank(vm, data);
    EXPECT_EQ(count(vm, QStringLiteral("SELECT COUNT(*) FROM \"Rec\"")), 40);
    EXPECT_EQ(count(vm, QStringLiteral("SELECT COUNT(*) FROM \"RecIng\"")), data.rowsOf(QStringLiteral("RecIng")).size());

    int nulls = 0;
    for (const SyntheticRow* r : data.rowsOf(QStringLiteral("Rec"))) {
        const QList<QVariant> row = vm.GetRow(TagRec, r->value(QStringLiteral("Id")).toInt());
        for (const QString& column : nutrientColumns()) {
            const QVariant expected = r->value(column);
            const QVariant got = field(row, TagRec, column);
            ASSERT_EQ(got.isNull(), expected.isNull()) << column.toStdString();
            if (got.isNull())
                ++nulls;
            else
                EXPECT_DOUBLE_EQ(got.toDouble(), expected.toDouble());
        }
    }
    EXPECT_GT(nulls, 0);
    const QString sit = QStringLiteral(".S%1.").arg(data.situationIds.front());
    EXPECT_TRUE(vm.GetExclusionesImplicitas(sit).contains(QStringLiteral(".R")));
}
