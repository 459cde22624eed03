// The user-activity rules: listed actions, period bounds and arrows, the
// users' active state and name filter, group naming, typed filters (a quote
// in a user name is only a value) and the saved state round trip.
#include "shell/UserActivity.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RecordText.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace activity;

namespace {

Row rowAt(TDateTime fecha, int accion, qint64 ref = 11000001, const QString& name = QStringLiteral("Ana"))
{
    Row r;
    r.fecha = fecha;
    r.accion = accion;
    r.ref = ref;
    r.name = name;
    return r;
}

} // namespace

TEST(UserActivity, KeepsExactlyLoginDietAndCompositionActions)
{
    const struct { const char* accion; bool kept; } cases[] = {
        {"2", true}, {"4", true}, {"5", true}, {"0", false}, {"1", false}, {"3", false},
        {"24", false}, {"45", false}, {"", false}, {"x", false},
    };
    for (const auto& c : cases) {
        Row r;
        const QString reg = QStringLiteral("|Fecha:46000,5|Ref:11000001|Name:Ana|Acción:") + QString::fromLatin1(c.accion)
            + QStringLiteral("|Session:SES_ABCDEFGH|");
        EXPECT_EQ(ReadRow(QStringLiteral("28000001"), reg, r), c.kept) << c.accion;
    }
    Row r;
    ASSERT_TRUE(ReadRow(QStringLiteral("28000009"), QStringLiteral("|Fecha:46000,5|Ref:7|Name:Ana|Acción:5|"), r));
    EXPECT_DOUBLE_EQ(r.fecha, 46000.5);
    EXPECT_EQ(ActionName(r.accion), QStringLiteral("Dieta"));
}

TEST(UserActivity, PeriodBoundsAndArrows)
{
    const TDateTime wed = EncodeDate(2026, 5, 13) + 0.4; // a Wednesday
    EXPECT_EQ(PeriodBounds(Semana, wed).from, EncodeDate(2026, 5, 11));
    EXPECT_EQ(PeriodBounds(Semana, wed).to, EncodeDate(2026, 5, 18));
    EXPECT_EQ(PeriodBounds(Trimestre, wed).from, EncodeDate(2026, 4, 1));
    EXPECT_EQ(PeriodBounds(Trimestre, wed).to, EncodeDate(2026, 7, 1));
    EXPECT_EQ(PeriodBounds(Trimestre, EncodeDate(2026, 12, 31)).from, EncodeDate(2026, 10, 1));
    EXPECT_EQ(PeriodBounds(Anyo, wed).to, EncodeDate(2027, 1, 1));
    // One month back from the 15th of March lists February.
    const TDateTime back = MovePeriod(Mes, EncodeDate(2026, 3, 15), -1);
    EXPECT_EQ(PeriodBounds(Mes, back).from, EncodeDate(2026, 2, 1));
    EXPECT_EQ(PeriodBounds(Mes, back).to, EncodeDate(2026, 3, 1));
    EXPECT_EQ(MovePeriod(Mes, EncodeDate(2026, 12, 15), 1), EncodeDate(2027, 1, 1));
    EXPECT_EQ(MovePeriod(Trimestre, EncodeDate(2026, 5, 15), -1), EncodeDate(2026, 2, 28));
    EXPECT_EQ(MovePeriod(Anyo, EncodeDate(2024, 3, 1), 1), EncodeDate(2025, 3, 2)); // 366 days of 2024

    // A day keeps its last minute; the next day is outside.
    QList<Term> terms;
    const TDateTime day = EncodeDate(2026, 5, 13);
    SetPeriodTerms(terms, Dia, day + 0.5);
    EXPECT_TRUE(Matches(rowAt(day + (23 * 60 + 59.5) / 1440.0, 2), terms));
    EXPECT_TRUE(Matches(rowAt(day, 2), terms));
    EXPECT_FALSE(Matches(rowAt(day + 1, 2), terms));
    EXPECT_FALSE(Matches(rowAt(day - 0.0001, 2), terms));
    SetPeriodTerms(terms, Todo, day);
    EXPECT_TRUE(terms.isEmpty());
}

TEST(UserActivity, UsersActiveStateAndNameFilter)
{
    const TDateTime today = EncodeDate(2026, 5, 14) + 0.4;
    const QString ends = QStringLiteral("|Nombre:José Núñez|FechaFinal:") + FloatToGeneralText(EncodeDate(2026, 5, 14)) + u'|';
    // One rule with the login: a user whose final date is today is inactive.
    EXPECT_FALSE(UserVisible(ends, today, 1, {}));
    EXPECT_TRUE(UserVisible(ends, today, 2, {}));
    EXPECT_TRUE(UserVisible(ends, today - 1, 1, {}));
    EXPECT_TRUE(UserVisible(ends, today, 0, QStringLiteral("jose nu")));
    EXPECT_FALSE(UserVisible(ends, today, 0, QStringLiteral("maria")));
    EXPECT_FALSE(UserVisible(QStringLiteral("|Nombre:B|Bloqueado:True|"), today, 1, {}));
}

TEST(UserActivity, GroupNames)
{
    const QSet<QString> existing{QStringLiteral("Aula1")};
    const auto taken = [&existing](const QString& n) { return existing.contains(n); };
    const QString prefix = GroupPrefix(QStringLiteral(" Aula "));
    QStringList names;
    QSet<QString> now = existing;
    for (int i = 1; i <= 3; ++i) {
        const QString n = GroupUserName(prefix, i, [&now](const QString& x) { return now.contains(x); });
        now.insert(n);
        names << n;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Aula2"), QStringLiteral("Aula3"), QStringLiteral("Aula4")}));
    EXPECT_EQ(GroupUserName(GroupPrefix(QStringLiteral("Grupo2")), 1, taken), QStringLiteral("Grupo2-1"));
    EXPECT_THROW(GroupPrefix(QStringLiteral("  ")), AppError);
    EXPECT_THROW(GroupUserName(prefix, 1, [](const QString&) { return true; }), AppError);
}

TEST(UserActivity, TypedFiltersSortTotalsAndSavedState)
{
    const QString quoted = QStringLiteral("O'Brien \"x\" | y");
    QList<Row> rows{rowAt(3, 2, 11000002, quoted), rowAt(1, 5), rowAt(2, 4), rowAt(4, 2, 11000002, quoted)};
    QList<Term> terms{{QStringLiteral("Name"), Op::Eq, quoted}};
    int n = 0;
    for (const Row& r : rows)
        n += Matches(r, terms);
    EXPECT_EQ(n, 2);
    SetUserTerm(terms, 11000001);
    SetUserTerm(terms, 11000002); // replaces the previous user
    EXPECT_EQ(terms.size(), 2);
    EXPECT_TRUE(Matches(rows[0], terms));
    EXPECT_FALSE(Matches(rows[1], terms));
    EXPECT_TRUE(Matches(rows[1], {{QStringLiteral("AcciónStr"), Op::Eq, QStringLiteral("dieta")}}));
    EXPECT_TRUE(Matches(rows[1], {{QStringLiteral("Fecha"), Op::Le, 1.0}, {QStringLiteral("Acción"), Op::Ne, 4}}));

    Sort(rows, {QStringLiteral("Name"), QStringLiteral("Fecha")});
    EXPECT_EQ(rows[0].fecha, 1);
    EXPECT_EQ(rows[3].fecha, 4);
    EXPECT_EQ(Totals(rows), (QList<int>{0, 0, 2, 0, 1, 1}));

    ViewState state;
    state.filtro = terms;
    state.filtro << Term{QStringLiteral("Fecha"), Op::Ge, 46000.25};
    state.orden = {QStringLiteral("Name"), QStringLiteral("Fecha")};
    state.usuariosVer = 2;
    state.txtFiltro = QStringLiteral("a|b");
    state.periodo = 3;
    state.tipoAccion = 1;
    const QString saved = SaveState(state);
    const ViewState back = LoadState(saved);
    EXPECT_EQ(back.filtro.size(), 3);
    EXPECT_EQ(back.filtro[0].value.toString(), quoted);
    EXPECT_EQ(back.filtro[1].value.toLongLong(), 11000002);
    EXPECT_DOUBLE_EQ(back.filtro[2].value.toDouble(), 46000.25);
    EXPECT_EQ(back.orden, state.orden);
    EXPECT_EQ(back.usuariosVer, 2);
    EXPECT_EQ(back.txtFiltro, QStringLiteral("a|b"));
    EXPECT_EQ(back.periodo, 3);
    EXPECT_EQ(back.tipoAccion, 1);
    // Nothing saved: all periods, all users, by date.
    EXPECT_EQ(LoadState({}), ViewState{});
}
