/*
 * Exercises the helpers that read and extend a bank file: cached views, names and placeholders,
 * the file summary, new ids, copied links, dictionary texts, number formats, scrambled lines and
 * the list of changes. Apart from the scrambler's test, each test gets its own bank from the
 * fixture, posts rows through the module and then calls a helper on the module or its database.
 * Where the moment of a change matters, the stamps in `FechaRecUtc` are overwritten by plain SQL
 * after posting, because a post writes its own stamp.
 */
#include "diet/BankLookups.h"

#include "diet/ChangeList.h"
#include "diet/NutrientTestBank.h"

#include "core/Errors.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <deque>

namespace {

using V = TVM_Q11::Valores;
using namespace BankSchema;

class BankLookupsTest : public ::testing::Test
{
protected:
    TVM_Q11& vm() { return *bank.vm; }
    db::Database& database() { return bank.vm->database(); }
    // googletest builds a new fixture object for each test, so rows, views and deletions never
    // carry over from one test to the next.
    NutrientTestBank bank;
};

// Draws that replay a list, then the last value for ever.
IdDraw replay(std::deque<int> values, int* draws = nullptr)
{
    // The lambda owns its copy of the list and is mutable because each draw consumes an entry. The
    // list must not be empty, since front() is read before any size check, and `draws`, if given,
    // must outlive the callable.
    return [values, draws](int low, int high) mutable {
        // Checked on every draw, so a changed id range in the caller shows up here.
        EXPECT_EQ(low, 1000001);
        EXPECT_EQ(high, 1999998);
        if (draws)
            ++*draws;
        const int v = values.front();
        if (values.size() > 1)
            values.pop_front();
        return v;
    };
}

} // namespace

// The later name has the lower id on purpose: by `Nombre` the first row is Albóndigas (7), by `ID`
// it is Zanahorias (5), so each expectation also proves which order the view uses.
TEST_F(BankLookupsTest, CachedAndForcedViews)
{
    vm().PostRow(TagGru, V{{"ID", 5}, {"Nombre", "Zanahorias"}});
    vm().PostRow(TagGru, V{{"ID", 7}, {"Nombre", "Albóndigas"}});
    TableViews views(vm());
    db::Cursor& a = views.GetTableWithIndex(QStringLiteral("Gru"), QStringLiteral("Nombre"));
    // Moves off the first row, so that the second request has a position to reset on the shared
    // cursor.
    a.next();
    db::Cursor& b = views.GetTableWithIndex(QStringLiteral("Gru"), QStringLiteral("Nombre"));
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b.asString(QStringLiteral("Nombre")), QStringLiteral("Albóndigas")); // back on the first row
    // The suffix is part of the cache key: same table and order, yet a second view, which makes
    // the count 2.
    EXPECT_NE(&views.GetTableWithIndex(QStringLiteral("Gru"), QStringLiteral("Nombre"), QStringLiteral("_Otra")), &a);
    EXPECT_EQ(views.cachedCount(), 2);
    EXPECT_EQ(TableViews::viewName(QStringLiteral("RecIng"), QStringLiteral("IdReceta;Gramos"), QStringLiteral("_X")),
              QStringLiteral("RecIng_X_IdRecetaGramos"));

    // These cursors belong to the caller and stay outside the cache, so the count is still 2
    // afterwards.
    auto own1 = views.GetTableWithIndexNew(QStringLiteral("Gru"), QStringLiteral("ID"));
    auto own2 = views.GetTableWithIndexNew(QStringLiteral("Gru"), QStringLiteral("ID"));
    EXPECT_NE(own1.get(), own2.get());
    EXPECT_EQ(own1->asInteger(QStringLiteral("ID")), 5);
    EXPECT_EQ(views.cachedCount(), 2);

    // A view follows the module to another file.
    const QString other = QDir(bank.dir.path()).filePath(QStringLiteral("Otro.VM11B"));
    vm().OpenBDA(other, true);
    db::Cursor& moved = views.GetTableWithIndex(QStringLiteral("Gru"), QStringLiteral("Nombre"));
    // Albóndigas would sort before Suplementos, so this name shows that the view no longer reads
    // the first file.
    EXPECT_EQ(moved.asString(QStringLiteral("Nombre")), QStringLiteral("Suplementos"));
    // Posting through a view stamps the row.
    moved.edit();
    moved.setValue(QStringLiteral("Nombre"), QStringLiteral("Suplementos 2"));
    // Lowers the stamp between edit and post. The value over 40000 read below can then only come
    // from the post itself.
    database().exec(QStringLiteral("UPDATE \"Gru\" SET \"FechaRecUtc\" = 5"));
    moved.post();
    EXPECT_GT(vm().GetFruWithTags(TagGru, IdGrupoSuplementos, 0), 40000);
    views.release(TableViews::viewName(QStringLiteral("Gru"), QStringLiteral("Nombre"), {}));
    // Only the released view goes; the one with the suffix `_Otra` is still cached after the
    // change of file.
    EXPECT_EQ(views.cachedCount(), 1);
}

// A failed lookup gives `<table + id>` instead of an error, whether the row is absent (Gru 12),
// the table has no name field (RecIng) or there is no such table (Nada).
TEST_F(BankLookupsTest, NamesByIdAndPlaceholders)
{
    vm().PostRow(TagGru, V{{"ID", 5}, {"Nombre", "Verduras"}});
    EXPECT_EQ(GetRtlName(database(), QStringLiteral("Gru"), 5), QStringLiteral("Verduras"));
    EXPECT_EQ(GetRtlName(database(), QStringLiteral("Gru"), 12), QStringLiteral("<Gru12>"));
    EXPECT_EQ(GetRtlName(database(), QStringLiteral("Rec"), 1000456), QStringLiteral("<Rec1000456>"));
    EXPECT_EQ(GetRtlName(database(), QStringLiteral("RecIng"), 3), QStringLiteral("<RecIng3>")); // no names
    EXPECT_EQ(GetRtlName(database(), QStringLiteral("Nada"), 3), QStringLiteral("<Nada3>"));
    EXPECT_EQ(GetRecPhotoFileName(1000456), QStringLiteral("FotoReceta1000456.Jpg"));
}

TEST_F(BankLookupsTest, SummaryOfTheFile)
{
    const QString s = GetResumen(vm());
    const QString file = database().fileName();
    EXPECT_TRUE(s.startsWith(QStringLiteral("File = ") + file + QStringLiteral("\r\nDatabaseName = Db_Prueba\r\nFileSize = ")));
    EXPECT_TRUE(s.contains(QStringLiteral(" Bytes\r\n\r\nCONTENIDO:\r\nRec(x0)   Gru(x1)   ")));
    EXPECT_TRUE(s.contains(QStringLiteral("Nut(x14)   ")));
    EXPECT_TRUE(s.endsWith(QStringLiteral("Lineas(x0)   ")));
    const qint64 size = QFileInfo(file).size();
    // The pattern below wants at least one group of three digits after a dot, which only a size of
    // 1000 or more has: 20480 would read 20.480.
    ASSERT_GT(size, 1000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("FileSize = (\\d{1,3}(?:\\.\\d{3})+) Bytes")).match(s);
    ASSERT_TRUE(m.hasMatch()) << s.toStdString();
    EXPECT_EQ(m.captured(1).remove(u'.').toLongLong(), size);
}

// A deleted id stays taken, because other copies of the bank may still hold the row: 1500000 is
// refused for its row, 1500001 for its deletion record, and 1500002 is accepted since its deletion
// belongs to Gru, not Rec.
TEST_F(BankLookupsTest, NewIdsAvoidRowsAndTheirDeletions)
{
    vm().PostRow(TagRec, V{{"Id", 1500000}, {"Nombre", "Existe"}});
    vm().PostRow(TagRec, V{{"Id", 1500001}, {"Nombre", "Borrada"}});
    vm().DeleteRow(TagRec, 1500001);
    vm().RegistraElBorradoDelRegistro(TagGru, 1500002, 0); // another table's deletion
    EXPECT_EQ(NextIdABS(database(), TagRec, replay({1500000, 1500001, 1500002})), 1500002);

    int draws = 0;
    try {
        NextIdABS(database(), TagRec, replay({1500000}, &draws));
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E2075UVM: Invalid new id in table Rec"));
    }
    // The single value repeats for ever, so this pins the exact number of draws made before giving
    // up.
    EXPECT_EQ(draws, 10001);

    // Without a draw function the id is not predictable, so only its range can be checked.
    const int id = NextIdABS(database(), TagRec);
    EXPECT_GE(id, 1000001);
    EXPECT_LE(id, 1999998);
}

// Recipe 1 has ingredients 11 and 12, recipe 2 already has 12. Copying 1 to 2 adds only the pair
// (2, 11) with 50 grams and leaves the 99 of (2, 12) alone rather than writing 30 over it.
TEST_F(BankLookupsTest, DuplicatedLinksSkipPairsThatExist)
{
    vm().PostRow(TagRecIng, V{{"IdReceta", 1}, {"IdIngrediente", 11}, {"Gramos", 50.0}});
    vm().PostRow(TagRecIng, V{{"IdReceta", 1}, {"IdIngrediente", 12}, {"Gramos", 30.0}});
    vm().PostRow(TagRecIng, V{{"IdReceta", 2}, {"IdIngrediente", 12}, {"Gramos", 99.0}});
    vm().PostRow(TagRecIng, V{{"IdReceta", 3}, {"IdIngrediente", 11}, {"Gramos", 7.0}});
    DuplicaRelaciones(vm(), TagRecIng, QStringLiteral("IdReceta"), 1, 2);
    auto grams = [&](int r, int i) {
        return database().scalar(QStringLiteral("SELECT \"Gramos\" FROM \"RecIng\" WHERE \"IdReceta\" = ? AND \"IdIngrediente\" = ?"),
                                 {r, i});
    };
    EXPECT_EQ(grams(2, 11).toDouble(), 50);
    EXPECT_EQ(grams(2, 12).toDouble(), 99); // kept
    EXPECT_EQ(grams(1, 11).toDouble(), 50); // the source stays

    // By the second field: ingredient 11's rows copied to ingredient 13.
    DuplicaRelaciones(vm(), TagRecIng, QStringLiteral("IdIngrediente"), 11, 13);
    EXPECT_EQ(grams(1, 13).toDouble(), 50);
    EXPECT_EQ(grams(3, 13).toDouble(), 7);
    // Copied rows are stamped like posted ones, so they count as changes.
    EXPECT_GT(vm().GetFruWithTags(TagRecIng, 3, 13), 40000);
    // `Gramos` is a field of the table but not one of its two link ids, so it is refused.
    EXPECT_THROW(DuplicaRelaciones(vm(), TagRecIng, QStringLiteral("Gramos"), 1, 2), AppError);
}

// A name without a usable text gives the default, or the name itself if the default is empty. An
// empty `Texto` counts as no text, trailing breaks and blanks are ignored in the search, and line
// breaks are stored as <13><10> in both key and text.
TEST_F(BankLookupsTest, DictionaryLookup)
{
    vm().PostRow(TagDic, V{{"Id", 1}, {"Key", "Hola"}, {"Texto", "Hello"}});
    vm().PostRow(TagDic, V{{"Id", 2}, {"Key", "Vacío"}, {"Texto", ""}});
    vm().PostRow(TagDic, V{{"Id", 3}, {"Key", "Dos<13><10>líneas"}, {"Texto", "Two<13><10>lines"}});
    vm().PostRow(TagDic, V{{"Id", 4}, {"Key", "Saab"}, {"Texto", "Sweden"}});
    vm().PostRow(TagDic, V{{"Id", 5}, {"Key", "*Hola"}, {"Texto", "Star"}});
    struct Case { const char* n; const char* def; const char* result; };
    const Case cases[] = {
        {"Hola", "", "Hello"},
        {"Hola\r", "", "Hello"},
        {"Hola\n ", "", "Hello"},
        {"Hola\r\n", "", "Hello"},
        {"Hola", "Otro", "Hello"},
        {"Casa", "", "Casa"},
        {"Casa", "House", "House"},
        {"Vacío", "", "Vacío"},
        {"Dos\r\nlíneas", "", "Two\r\nlines"},
        {"Saab", "", "Saab"},      // "aa": never looked up
        {"*Hola", "", "*Hola"},    // "*": never looked up
        {"*Hola", "Def", "Def"},
        {"", "Def", "Def"},
        {"Otra\rlínea", "", "Otra\rlínea"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraVM(database(), QString::fromUtf8(c.n), QString::fromUtf8(c.def)), QString::fromUtf8(c.result))
            << c.n;
    // With the bank closed the lookup must still return the name, not throw.
    vm().CloseBDA();
    EXPECT_EQ(TraVM(database(), QStringLiteral("Hola"), {}), QStringLiteral("Hola"));
}

// Three names go in and two formats come out, in the order asked: `Nombre` is no nutrient and is
// dropped, and KCALORIAS is found whatever its case.
TEST_F(BankLookupsTest, FieldFormatsOfCatalogueNutrients)
{
    const QList<FormatoDeCampo> f =
        CargaFormatosDeCampos(database(), {QStringLiteral("calcio"), QStringLiteral("Nombre"), QStringLiteral("KCALORIAS")});
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].campo, QStringLiteral("calcio"));
    EXPECT_EQ(f[0].nombre, QStringLiteral("Calcio"));
    EXPECT_EQ(f[0].formato, QStringLiteral("#,##0.##"));
    EXPECT_EQ(f[1].nombre, QStringLiteral("Energía"));
    try {
        DblFindChanges();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E3046: not implemented"));
    }
    EXPECT_THROW(DblSendChanges(), AppError);
}

TEST(BankLookupsScrambler, OlderBankLinesRoundTrip)
{
    const QString line = QStringLiteral("R|1000001|Paella de verduras|Ñoquis, café");
    for (const QString& key : {QString(), QStringLiteral("Clave")}) {
        const QString scrambled = EncriptaRapidoVM(line, false, key);
        // Scrambling adds three characters, here 41 to 44. The next check skips them, so that it
        // compares the text itself and not a mere shift.
        EXPECT_EQ(scrambled.size(), line.size() + 3);
        EXPECT_NE(scrambled.mid(3), line);
        EXPECT_EQ(EncriptaRapidoVM(scrambled, true, key), line);
    }
    EXPECT_NE(EncriptaRapidoVM(EncriptaRapidoVM(line, false, QStringLiteral("A")), true, QStringLiteral("B")), line);
}

// The stamps make three layers: 100 for the old rows, 200 and 250 for the changes expected from
// moment 150, and 300 for Dic and Lineas, which must stay out although they are the newest.
TEST_F(BankLookupsTest, ChangeListFromAMoment)
{
    vm().PostRow(TagRec, V{{"Id", 1000001}, {"Nombre", "Vieja"}});
    vm().PostRow(TagRec, V{{"Id", 1000002}, {"Nombre", "Nueva"}});
    vm().PostRow(TagRecGru, V{{"IdReceta", 1000002}, {"IdGrupo", 5}});
    vm().PostRow(TagRec, V{{"Id", 1000003}, {"Nombre", "Borrada"}});
    vm().DeleteRow(TagRec, 1000003);
    vm().PostRow(TagDic, V{{"Id", 1}, {"Key", "Hola"}, {"Texto", "Hello"}});
    vm().PostEnLineas(QStringLiteral("Clave"), QStringLiteral("Texto"));
    // Every row is old but a few.
    for (const Table& t : tables())
        if (t.hasField(FechaRecUtc))
            database().exec(QStringLiteral("UPDATE %1 SET \"FechaRecUtc\" = 100").arg(db::quoteIdent(t.name)));
    database().exec(QStringLiteral("UPDATE \"Rec\" SET \"FechaRecUtc\" = 200 WHERE \"Id\" = 1000002"));
    database().exec(QStringLiteral("UPDATE \"RecGru\" SET \"FechaRecUtc\" = 200"));
    database().exec(QStringLiteral("UPDATE \"Borrados\" SET \"FechaRecUtc\" = 250"));
    database().exec(QStringLiteral("UPDATE \"Dic\" SET \"FechaRecUtc\" = 300"));
    database().exec(QStringLiteral("UPDATE \"Lineas\" SET \"FechaRecUtc\" = 300"));

    // Ordered by tag and ids: a deletion carries the tag of its table.
    const std::vector<CambioReg> expected{
        {TagRec, 1000002, std::nullopt, false, 200},
        {TagRec, 1000003, 0, true, 250},
        {TagRecGru, 1000002, 5, false, 200},
    };
    EXPECT_EQ(Llenar_CdsCambios(database(), 150), expected);
    // 301 lies above the highest stamp set here, 300.
    EXPECT_TRUE(Llenar_CdsCambios(database(), 301).empty());
    // Rec 2, deletion 1, RecGru 1, Gru 1, Nut 14; neither Dic nor Lineas.
    EXPECT_EQ(Llenar_CdsCambios(database(), 0).size(), 19u);
}
