// The list query's rules on their own: ranges, conditions, cursor choice and
// the order of the ids by an item inside the record text.
#include "shell/RecordListQuery.h"

#include "core/Errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

ListQuery query(qint64 desde, qint64 hasta, const QString& con = {}, const QString& orden = {},
                const QString& sin = {}, const QString& campoRango = {}, const QString& rd = {},
                const QString& rh = {})
{
    return BuildListQuery(desde, hasta, con, orden, sin, campoRango, rd, rh, -1, {}, {});
}

TEST(FacadeListQuery, KindGivenAsNumberOrAsAnyIdListsItsWholeBlock)
{
    for (qint64 desde : {13LL, 13000000LL, 13456789LL}) {
        const ListQuery q = query(desde, 0);
        EXPECT_EQ(q.idFrom, 13000001) << desde;
        EXPECT_EQ(q.idTo, 13999999) << desde;
    }
    const ListQuery explicitRange = query(12000005, 12000009);
    EXPECT_EQ(explicitRange.idFrom, 12000005);
    EXPECT_EQ(explicitRange.idTo, 12000009);
}

TEST(FacadeListQuery, IdsOutsideTheIdSpaceAreRefused)
{
    const struct
    {
        qint64 desde;
        qint64 hasta;
        bool refused;
    } cases[] = {
        {99, 0, false},
        {99999999, 0, false},
        {0, 99999999, false},
        {100000000, 0, true},
        {-1, 0, true},
        {-13, 0, true},
        {std::numeric_limits<qint64>::max(), 0, true},
        {std::numeric_limits<qint64>::min(), 0, true},
        {9223372036854LL, 0, true},
        {13000001, -5, true},
        {13000001, 100000000, true},
        {13000001, std::numeric_limits<qint64>::max(), true},
    };
    for (const auto& c : cases) {
        try {
            const ListQuery q = query(c.desde, c.hasta);
            EXPECT_FALSE(c.refused) << c.desde << ' ' << c.hasta;
            EXPECT_LE(q.idFrom, q.idTo) << c.desde;
        } catch (const AppError& e) {
            EXPECT_TRUE(c.refused) << c.desde << ' ' << c.hasta;
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("E7336ufm: Id out of range: "))) << c.desde;
        }
    }
}

TEST(FacadeListQuery, PagingArgumentsAreRefusedInOrder)
{
    const struct
    {
        int nPagina;
        const char* regIni;
        const char* regFin;
        const char* code;
    } cases[] = {
        {0, "x", "y", "E7333ufm: nPag Not Implemented"},
        {-1, "x", "y", "E7334ufm: RegIni Not Implemented"},
        {-1, "", "y", "E7335ufm: RegFin Not Implemented"},
    };
    for (const auto& c : cases) {
        try {
            BuildListQuery(13, 0, {}, {}, {}, {}, {}, {}, c.nPagina, QString::fromLatin1(c.regIni),
                           QString::fromLatin1(c.regFin));
            ADD_FAILURE() << "no error for " << c.code;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.code));
        }
    }
}

TEST(FacadeListQuery, ConditionsSplitAtSemicolonsAndStopAtAnEmptyItem)
{
    EXPECT_EQ(SplitConditions(QStringLiteral("<124>Ref:12000001<124>;<124>Tabla:Peso<124>")),
              (QStringList{QStringLiteral("|Ref:12000001|"), QStringLiteral("|Tabla:Peso|")}));
    EXPECT_EQ(SplitConditions(QStringLiteral(";a;b;;c")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(SplitConditions({}).isEmpty());
    EXPECT_EQ(SplitConditions(QStringLiteral("solo")), QStringList{QStringLiteral("solo")});
}

TEST(FacadeListQuery, ConAndSinMatchExactlyAsWritten)
{
    const ListQuery q = query(13, 0, QStringLiteral("<124>Tabla:Peso<124>"), {}, QStringLiteral("<124>Oculto:1<124>"));
    EXPECT_TRUE(RowPasses(q, {13000001, QStringLiteral("|Tabla:Peso|Ref:1|")}));
    EXPECT_FALSE(RowPasses(q, {13000001, QStringLiteral("|Tabla:peso|Ref:1|")}));
    EXPECT_FALSE(RowPasses(q, {13000001, QStringLiteral("|Tabla:Peso|Oculto:1|")}));
    EXPECT_FALSE(RowPasses(q, {13000001, QStringLiteral("|Tabla:PesoIdeal|")}));
}

TEST(FacadeListQuery, CursorFollowsThePatientOrTheAppointmentPeriod)
{
    const ListQuery byPatient = query(13, 0, QStringLiteral("<124>Ref:12000042<124>"), QStringLiteral("Fecha"));
    EXPECT_EQ(byPatient.cursor, ListCursor::ByRefId);
    EXPECT_EQ(byPatient.ref, 12000042);

    const ListQuery byCita = query(19, 0, {}, QStringLiteral("cita"), {}, QStringLiteral("CITA"),
                                   QStringLiteral("46000,5"), QStringLiteral("46001.5"));
    EXPECT_EQ(byCita.cursor, ListCursor::ByCita);
    EXPECT_DOUBLE_EQ(byCita.citaFrom, 46000.5);
    EXPECT_DOUBLE_EQ(byCita.citaTo, 46001.5);

    EXPECT_EQ(query(19, 0, QStringLiteral("x"), QStringLiteral("Cita"), {}, QStringLiteral("Cita")).cursor,
              ListCursor::ById);
    EXPECT_EQ(query(15, 0, {}, QStringLiteral("Cita"), {}, QStringLiteral("Cita")).cursor, ListCursor::ById);
}

TEST(FacadeListQuery, ValueRangeIncludesBothEndsAndMissingCountsZero)
{
    const ListQuery q = query(15, 0, {}, {}, {}, QStringLiteral("Debe"), QStringLiteral("0"), QStringLiteral("10,5"));
    EXPECT_TRUE(RowPasses(q, {1, QStringLiteral("|Debe:10,5|")}));
    EXPECT_TRUE(RowPasses(q, {2, QStringLiteral("|Debe:0|")}));
    EXPECT_TRUE(RowPasses(q, {3, QStringLiteral("|Otro:7|")}));
    EXPECT_FALSE(RowPasses(q, {4, QStringLiteral("|Debe:10,6|")}));
    EXPECT_FALSE(RowPasses(q, {5, QStringLiteral("|Debe:-1|")}));
}

std::vector<ListRow> rowsWith(const QString& item, const QStringList& values)
{
    std::vector<ListRow> rows;
    qint64 id = 13000001;
    for (const QString& v : values)
        rows.push_back({id++, v.isNull() ? QStringLiteral("|Tabla:X|") : u'|' + item + u':' + v + u'|'});
    return rows;
}

TEST(FacadeListQuery, ItemOrderComparesNumbersDatesAndTextsByTheirKind)
{
    const struct
    {
        const char* item;
        QStringList values;
        const char* expected;
    } cases[] = {
        // Numbers: text order would put 10 before 9 and 100 before 20.
        {"Peso", {"9", "100", "20,5", "10"}, "13000001|13000004|13000003|13000002|"},
        {"Peso", {"9.5", "-2", "10"}, "13000002|13000001|13000003|"},
        // Date texts: text order would put 02/03/2025 before 15/01/2024.
        {"Alta", {"15/01/2024", "02/03/2025", "01/12/2024"}, "13000001|13000003|13000002|"},
        // Text, ignoring case; an empty value first.
        {"Nombre", {"beta", "Alfa", "", "gamma"}, "13000003|13000002|13000001|13000004|"},
        // A value that is not a number makes the whole column text.
        {"Codigo2", {"9", "10", "x"}, "13000002|13000001|13000003|"},
    };
    for (const auto& c : cases) {
        const QString item = QString::fromLatin1(c.item);
        EXPECT_EQ(OrderedIds(rowsWith(item, c.values), item), QString::fromLatin1(c.expected)) << c.item;
    }
}

TEST(FacadeListQuery, FechaOrdersBySerialNumberWithUndatedRecordsLast)
{
    std::vector<ListRow> rows = {
        {13000001, QStringLiteral("|Fecha:45000|")},   {13000002, QStringLiteral("|Tabla:X|")},
        {13000003, QStringLiteral("|Fecha:9000,5|")}, {13000004, QStringLiteral("|Fecha:0|")},
        {13000005, QStringLiteral("|Fecha:44999,9|")},
    };
    EXPECT_EQ(OrderedIds(rows, QStringLiteral("Fecha")), QStringLiteral("13000003|13000005|13000001|13000002|13000004|"));
}

TEST(FacadeListQuery, CodigoOrdersAsNumberEmptyOrderKeepsTheCursorOrder)
{
    const std::vector<ListRow> rows = rowsWith(QStringLiteral("Código"), {"12", "3", "7"});
    EXPECT_EQ(OrderedIds(rows, QStringLiteral("Código")), QStringLiteral("13000002|13000003|13000001|"));
    EXPECT_EQ(OrderedIds(rows, {}), QStringLiteral("13000001|13000002|13000003|"));
    std::vector<ListRow> reversed(rows.rbegin(), rows.rend());
    EXPECT_EQ(OrderedIds(reversed, QStringLiteral("id")), QStringLiteral("13000001|13000002|13000003|"));
    EXPECT_TRUE(OrderedIds({}, QStringLiteral("Fecha")).isEmpty());
}

} // namespace
