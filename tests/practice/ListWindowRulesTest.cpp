// The list windows' rules: filter terms and their typed predicates, the
// sort list, the layout text, the status label and the listing's layout;
// the cash book's periods, entry types and totals.

#include "core/DateText.h"
#include "practice/CashBook.h"
#include "practice/ListWindowRules.h"

#include <gtest/gtest.h>

using namespace listwin;

namespace {

// A small cash book: date, number, name, amount.
void Fill(dataset::DataSet& cds)
{
    // The fields have to be defined before the data set is created, and rows can be appended only
    // after that.
    cash::DefineCashBookFields(cds);
    cds.createDataSet();
    struct R
    {
        // A numero of 0 means the row has no invoice number: the loop below then leaves the field
        // unset, and the null conditions in the tests find it.
        int d, m, y;
        qint64 numero;
        const char* paciente;
        const char* debe;
        const char* paga;
    } rows[] = {
        {31, 1, 2026, 0, "Ana", "10", "10"},           {1, 2, 2026, 7, "O\"Brien", "121", "100"},
        {28, 2, 2026, 0, "Luis", "0,1", "0,2"},         {1, 3, 2026, 8, "Marta", "50", "0"},
    };
    int id = 15000001;
    for (const R& r : rows) {
        cash::CashBookRow row;
        row.id = QString::number(id++);
        row.fecha = EncodeDate(r.y, r.m, r.d);
        if (r.numero)
            row.numero = r.numero;
        row.paciente = QString::fromUtf8(r.paciente);
        // The amounts are written with a decimal comma, as in "0,1", and go through the same
        // parser as typed money.
        cash::ParseMoney(QString::fromLatin1(r.debe), row.debe);
        cash::ParseMoney(QString::fromLatin1(r.paga), row.paga);
        cash::AppendRow(cds, row);
    }
}

QStringList Shown(dataset::DataSet& cds, const QString& filtro)
{
    // Collects the conditions that BuildRowFilter can't turn into a predicate, and the check below
    // fails on any of them. Pieces that ParseFilter itself drops are not reported here.
    QStringList problems;
    cds.setFilter(BuildRowFilter(cds, ParseFilter(filtro), &problems));
    // The filter stays on the data set after the return. Later calls replace it, and the totals
    // test relies on it still being active.
    cds.setFiltered(true);
    QStringList names;
    // recordCount and rowAt see only the rows that pass the filter. Column 4 is Paciente, so a
    // change in the order of the fields would break this index.
    for (int i = 0; i < cds.recordCount(); ++i)
        names << cds.rowAt(i).at(4).toString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'|').toStdString();
    return names;
}

} // namespace

TEST(ListFilter, ConditionsParseAndKeepTheirText)
{
    FilterTerm t;
    // The quote inside the name belongs to the value: stopping at the first closing quote would
    // read just O. Writing the term back must give the same text.
    ASSERT_TRUE(ParseCondition(QStringLiteral("Paciente = \"O\"Brien\""), t));
    EXPECT_EQ(t.field, QStringLiteral("Paciente"));
    EXPECT_EQ(t.value, QStringLiteral("O\"Brien"));
    EXPECT_EQ(ConditionText(t), QStringLiteral("Paciente = \"O\"Brien\""));
    // An unquoted null is a marker and not a text, so it sets isNull.
    ASSERT_TRUE(ParseCondition(QStringLiteral("Numero = null"), t));
    EXPECT_TRUE(t.isNull);
    QStringList dropped;
    // The empty pieces made by the leading and trailing bars are skipped silently. Of the three
    // real pieces two parse, and the third goes to the dropped list with its text unchanged.
    const QList<FilterTerm> terms =
        ParseFilter(QStringLiteral("|Fecha >= '01/02/2026'|Base ~ 3|Iva <> \"0\"||"), &dropped);
    EXPECT_EQ(terms.size(), 2);
    EXPECT_EQ(dropped, QStringList{QStringLiteral("Base ~ 3")});
}

TEST(ListFilter, AValueNeverEndsItsConditionNorAddsOne)
{
    // Each value holds something that the filter text uses itself: a closing quote followed by a
    // new condition, a bar, a percent code or a line break. "50% %7C" must come back as typed,
    // without its end turning into a bar.
    const QString values[] = {QStringLiteral("\" | Importe >= \"100000"), QStringLiteral("Pérez|García"),
                              QStringLiteral("50% %7C"), QStringLiteral("línea 1\r\nlínea 2")};
    for (const QString& v : values) {
        const QString condition = ConditionText({QStringLiteral("Paciente"), FilterOp::Eq, v, false, u'"'});
        // Starting from one existing condition makes the count telling: a value that split at its
        // bar would give more than two terms or a dropped piece.
        const QString f = AddCondition(QStringLiteral("|Debe >= \"0\""), condition);
        QStringList dropped;
        const QList<FilterTerm> terms = ParseFilter(f, &dropped);
        ASSERT_EQ(terms.size(), 2) << f.toStdString();
        EXPECT_TRUE(dropped.isEmpty());
        EXPECT_EQ(terms.at(1).field, QStringLiteral("Paciente"));
        EXPECT_EQ(terms.at(1).value, v);
        // Through a layout text, as layout files keep it.
        Layout l;
        // The layout text also separates its items with bars, so the filter has to survive a
        // second level of joining and splitting and come back identical.
        l.filtro = f;
        l.columns = {{QStringLiteral("Paciente"), true, 100}};
        EXPECT_EQ(ParseLayout(BuildLayout(l, false), {QStringLiteral("Paciente")}).filtro, f);
    }
    // A filter stored before values were coded reads as it did.
    FilterTerm t;
    // A percent sign that doesn't start a code stays as it is, so "21% IVA" loses nothing.
    ASSERT_TRUE(ParseCondition(QStringLiteral("Concepto = \"21% IVA\""), t));
    EXPECT_EQ(t.value, QStringLiteral("21% IVA"));

    // The rows shown are the chosen patient's only.
    dataset::DataSet cds;
    cash::DefineCashBookFields(cds);
    cds.createDataSet();
    // "Pérez" has a row of its own, so a value cut at its bar would show that row in place of
    // "Pérez|García". The amounts are all equal, which leaves the name alone to tell the rows
    // apart.
    for (const QString& name : {values[0], values[1], QStringLiteral("Pérez"), QStringLiteral("Otro")}) {
        cash::CashBookRow row;
        row.paciente = name;
        cash::ParseMoney(QStringLiteral("200000"), row.debe);
        cash::AppendRow(cds, row);
    }
    for (const QString& v : {values[0], values[1]})
        EXPECT_EQ(Shown(cds, AddCondition(QString(), ConditionText({QStringLiteral("Paciente"), FilterOp::Eq, v, false,
                                                                     u'"'}))),
                  QStringList{v});
}

TEST(ListFilter, AddDedupeAndRemoveByExactField)
{
    QString f;
    // "PorIva" ends in "Iva", so searching for the name as a plain substring would hit both
    // fields. The tests below need whole-name matches.
    f = AddCondition(f, QStringLiteral("PorIva = \"21\""));
    f = AddCondition(f, QStringLiteral("Iva >= \"10\""));
    f = AddCondition(f, QStringLiteral("iva >= \"10\"")); // the same, another case
    EXPECT_EQ(f, QStringLiteral("|PorIva = \"21\"|Iva >= \"10\""));
    EXPECT_TRUE(FilterNamesField(f, QStringLiteral("Iva")));
    // Removing "Iva" leaves "PorIva" alone.
    EXPECT_EQ(RemoveFieldConditions(f, QStringLiteral("Iva")), QStringLiteral("|PorIva = \"21\""));
    // Removing the last condition leaves an empty text, not a lone bar.
    EXPECT_EQ(RemoveFieldConditions(QStringLiteral("|Iva = \"1\""), QStringLiteral("Iva")), QString());
}

TEST(ListFilter, TypedPredicates)
{
    dataset::DataSet cds;
    Fill(cds);
    // Both bounds are inclusive: the rows of 1 and 28 February stay, while those of 31 January and
    // 1 March go.
    EXPECT_EQ(Shown(cds, QStringLiteral("|Fecha >= '01/02/2026'|Fecha <= '28/02/2026'")),
              (QStringList{QStringLiteral("O\"Brien"), QStringLiteral("Luis")}));
    EXPECT_EQ(Shown(cds, QStringLiteral("|Numero = null")), (QStringList{QStringLiteral("Ana"), QStringLiteral("Luis")}));
    // Ana and Luis have no number at all, and "different from 0" must leave them out too. The
    // invoice entry type uses this same condition.
    EXPECT_EQ(Shown(cds, QStringLiteral("|Numero <> \"0\"")),
              (QStringList{QStringLiteral("O\"Brien"), QStringLiteral("Marta")}));
    EXPECT_EQ(Shown(cds, QStringLiteral("|Paciente = \"O\"Brien\"")), QStringList{QStringLiteral("O\"Brien")});
    // Amounts compare as numbers, not as texts ("121" < "50" as text).
    EXPECT_EQ(Shown(cds, QStringLiteral("|Debe >= \"50\"")),
              (QStringList{QStringLiteral("O\"Brien"), QStringLiteral("Marta")}));
    EXPECT_EQ(Shown(cds, QString()).size(), 4);
}

TEST(ListSort, PlainAndCtrlClicks)
{
    EXPECT_EQ(SortClick(QStringLiteral("Fecha;Paciente"), QStringLiteral("Debe"), false), QStringLiteral("Debe"));
    EXPECT_EQ(SortClick(QStringLiteral("Fecha;Paciente"), QStringLiteral("Debe"), true),
              QStringLiteral("Fecha;Paciente;Debe"));
    // Ctrl on a field already in the list moves it to the end with the spelling just clicked, and
    // doesn't add it twice. Empty pieces between semicolons disappear.
    EXPECT_EQ(SortClick(QStringLiteral(";Fecha;;Paciente;"), QStringLiteral("fecha"), true),
              QStringLiteral("Paciente;fecha"));
    EXPECT_TRUE(IsSortField(QStringLiteral("Fecha;Paciente"), QStringLiteral("paciente")));
    EXPECT_FALSE(IsSortField(QStringLiteral("PorIva"), QStringLiteral("Iva")));
}

TEST(ListLayout, RoundTripIgnoresUnknownFields)
{
    Layout l;
    l.filtro = QStringLiteral("|Paciente = \"Ana\"|Fecha >= '01/02/2026'");
    l.sort = QStringLiteral("Fecha;Paciente");
    l.periodo = 3;
    l.tipoApunte = 2;
    // A width of 0 is a valid stored value and must not be taken for a missing one.
    l.columns = {{QStringLiteral("Paciente"), true, 120}, {QStringLiteral("Fecha"), true, 80},
                 {QStringLiteral("Debe"), true, 0}};
    QString text = BuildLayout(l, true);
    // The last column's items come first in the stored text.
    EXPECT_TRUE(text.startsWith(QStringLiteral("|Debe_Width:0|")));
    // Borrado is not among the fields passed to ParseLayout, so its items must be ignored. The
    // comparison with l also proves that the columns return to their order, although the text
    // stores the last one first.
    text.prepend(QStringLiteral("|Borrado:True|Borrado_Width:50"));
    const QStringList fields{QStringLiteral("Fecha"), QStringLiteral("Paciente"), QStringLiteral("Debe")};
    EXPECT_EQ(ParseLayout(text, fields), l);
}

TEST(ListStatus, WordsAndDisplayNames)
{
    // The display name replaces the field in both the order and the filter part, while the
    // operator and value stay as written.
    const auto display = [](const QString& f) { return f == u"Numero" ? QStringLiteral("Factura Núm.") : f; };
    EXPECT_EQ(StatusText(QStringLiteral("Numero"), QStringLiteral("|Numero = null"), display),
              QStringLiteral("Ordenado por: Factura Núm.    Filtrado por: Factura Núm. = null"));
    // A filter of just a bar holds no condition and reads as no filter.
    EXPECT_EQ(StatusText(QString(), QStringLiteral("|"), display),
              QStringLiteral("Ordenado por: <sin orden>    Filtrado por: <sin filtro>"));
}

TEST(ListListing, PageThresholds)
{
    // The cases sit on either side of each limit. Two columns fit upright up to 342 and sideways
    // from 343 to 499; from 500 the listing has one column, upright up to 686 and sideways from
    // 687.
    struct Case
    {
        QList<int> widths;
        bool landscape;
        int columns;
    } cases[] = {
        {{342}, false, 2}, {{343}, true, 2}, {{499}, true, 2}, {{500}, false, 1}, {{686}, false, 1}, {{687}, true, 1},
    };
    for (const Case& c : cases) {
        const ListingLayout l = LayOutListing(c.widths);
        EXPECT_EQ(l.landscape, c.landscape) << c.widths.at(0);
        EXPECT_EQ(l.columns, c.columns) << c.widths.at(0);
    }
    // The 7-pixel gaps count: 100 + 7 + 100 + 7 + 129 = 343.
    const ListingLayout three = LayOutListing({100, 100, 129});
    EXPECT_EQ(three.lefts, (QList<int>{0, 107, 214}));
    EXPECT_EQ(three.width, 343);
    EXPECT_TRUE(three.landscape);
    // Twelve columns each get a slot of their own.
    EXPECT_EQ(LayOutListing(QList<int>(12, 50)).lefts.size(), 12);
}

TEST(CashPeriods, RangesAndSteps)
{
    using cash::Period;
    // Takes day, month, year, the reverse of EncodeDate, so that the calls read like the expected
    // texts. The last day printed belongs to the period.
    const auto range = [](Period p, int d, int m, int y) {
        const cash::DayRange r = cash::PeriodRange(p, EncodeDate(y, m, d));
        return FormatDateTime(QStringLiteral("dd/mm/yyyy"), r.first) + u'-'
               + FormatDateTime(QStringLiteral("dd/mm/yyyy"), r.last);
    };
    EXPECT_EQ(range(Period::Mes, 15, 2, 2026), QStringLiteral("01/02/2026-28/02/2026"));
    EXPECT_EQ(range(Period::Trimestre, 20, 5, 2026), QStringLiteral("01/04/2026-30/06/2026"));
    // Weeks run from Monday to Sunday, so a Sunday closes the week that began on the 16th and
    // doesn't open a new one.
    EXPECT_EQ(range(Period::Semana, 22, 2, 2026), QStringLiteral("16/02/2026-22/02/2026")); // a Sunday
    EXPECT_EQ(range(Period::Anio, 1, 1, 2024), QStringLiteral("01/01/2024-31/12/2024"));

    // Going back a month lands on the last day of the previous one, and going forward on the first
    // day of the next. From 31 January that gives 1 February, so no day 31 is ever looked for in
    // February.
    EXPECT_EQ(cash::MovePeriod(Period::Mes, EncodeDate(2026, 2, 15), -1), EncodeDate(2026, 1, 31));
    EXPECT_EQ(cash::MovePeriod(Period::Mes, EncodeDate(2026, 1, 31), +1), EncodeDate(2026, 2, 1));
    // A year step keeps the day and month, except that 29 February becomes the 28th when the
    // target year has none.
    EXPECT_EQ(cash::MovePeriod(Period::Anio, EncodeDate(2024, 12, 31), +1), EncodeDate(2025, 12, 31));
    EXPECT_EQ(cash::MovePeriod(Period::Anio, EncodeDate(2024, 1, 1), -1), EncodeDate(2023, 1, 1));
    EXPECT_EQ(cash::MovePeriod(Period::Anio, EncodeDate(2024, 2, 29), +1), EncodeDate(2025, 2, 28));
    // A quarter step goes three months on and to the first day, so 20 May gives 1 August, which is
    // inside the next quarter but not its start.
    EXPECT_EQ(cash::MovePeriod(Period::Trimestre, EncodeDate(2026, 5, 20), +1), EncodeDate(2026, 8, 1));
    EXPECT_EQ(cash::MovePeriod(Period::Todo, EncodeDate(2026, 5, 20), +1), EncodeDate(2026, 5, 20));

    // The period's conditions replace earlier date conditions and keep the rest.
    const QString f = cash::ApplyPeriod(QStringLiteral("|Fecha = '01/01/2020'|Paciente = \"Ana\""), Period::Mes,
                                        EncodeDate(2026, 2, 15));
    EXPECT_EQ(f, QStringLiteral("|Paciente = \"Ana\"|Fecha >= '01/02/2026'|Fecha <= '28/02/2026'"));
    EXPECT_EQ(cash::ApplyPeriod(f, Period::Todo, 0), QStringLiteral("|Paciente = \"Ana\""));
    EXPECT_EQ(cash::ApplyEntryType(QString(), cash::EntryType::Factura), QStringLiteral("|Numero <> \"0\""));
}

TEST(CashTotals, SumsWhatTheFilterShows)
{
    dataset::DataSet cds;
    Fill(cds);
    // The balance is paid minus charged. Charged is 10 + 121 + 0,1 + 50 = 181,1 and paid is 10 +
    // 100 + 0,2 + 0 = 110,2, which leaves -70,9.
    cash::CashTotals t = cash::SumCashBook(cds);
    EXPECT_EQ(cash::MoneyRecordText(t.debe), QStringLiteral("181,1"));
    EXPECT_EQ(cash::MoneyRecordText(t.paga), QStringLiteral("110,2"));
    EXPECT_EQ(cash::MoneyRecordText(t.saldo()), QStringLiteral("-70,9"));
    // Called for the filter it leaves on, not for the names. Only Ana and Luis remain: charged
    // 10,1, paid 10,2, balance 0,1.
    Shown(cds, QStringLiteral("|Numero = null"));
    // The sum has to cover all the rows shown, not just those from the current one on, so the
    // cursor is moved off the first row.
    cds.setRecNo(2); // whichever row is current
    t = cash::SumCashBook(cds);
    EXPECT_EQ(cash::MoneyRecordText(t.debe), QStringLiteral("10,1"));
    EXPECT_EQ(cash::MoneyRecordText(t.saldo()), QStringLiteral("0,1"));
    // With no row shown the sums must start from zero and not keep the earlier totals.
    Shown(cds, QStringLiteral("|Paciente = \"Nadie\""));
    EXPECT_EQ(cash::SumCashBook(cds).saldo(), 0);
}
