// The cash entry's rules: exact amounts, tax totals with ties to even, the
// item lines of `Concepto`, invoice numbers, validation order and the
// write-back of the editor's fields.

#include "core/DateText.h"
#include "core/RecordText.h"
#include "practice/CashEntry.h"

#include <gtest/gtest.h>

using namespace cash;

namespace {

Money M(const char* text)
{
    Money m = 0;
    EXPECT_TRUE(ParseMoney(QString::fromLatin1(text), m)) << text;
    return m;
}

} // namespace

TEST(CashMoney, ReadsAndWritesExactly)
{
    struct Case
    {
        const char* in;
        Money units;
        const char* record;
        const char* display;
    } cases[] = {
        {"12,5", 125000, "12,5", "12,50"},
        {"12.50", 125000, "12,5", "12,50"},
        {"-15", -150000, "-15", "-15,00"},
        {" 1234567,891 ", 12345678910, "1234567,891", "1.234.567,89"},
        {",25", 2500, "0,25", "0,25"},
        {"0,00005", 0, "0", "0,00"},   // half of the last unit: to even (0)
        {"0,00015", 2, "0,0002", "0,00"},
    };
    for (const Case& c : cases) {
        Money m = 0;
        ASSERT_TRUE(ParseMoney(QString::fromLatin1(c.in), m)) << c.in;
        EXPECT_EQ(m, c.units) << c.in;
        EXPECT_EQ(MoneyRecordText(m), QString::fromLatin1(c.record)) << c.in;
        EXPECT_EQ(MoneyDisplayText(m), QString::fromUtf8(c.display)) << c.in;
    }
    Money m = 0;
    for (const char* bad : {"", "abc", "1,2,3", "1e5", "12 5", "--1"})
        EXPECT_FALSE(ParseMoney(QString::fromLatin1(bad), m)) << bad;
    EXPECT_EQ(MoneyDotText(M("12,5")), QStringLiteral("12.50"));
}

TEST(CashMoney, SumsWithoutDrift)
{
    // Ten thousand entries of 0,10 sum to exactly 1000 (binary floats drift here).
    Money sum = 0;
    for (int i = 0; i < 10000; ++i)
        sum += M("0,1");
    EXPECT_EQ(MoneyRecordText(sum), QStringLiteral("1000"));
    EXPECT_EQ(MoneyFromDouble(0.1 + 0.2), M("0,3"));
}

TEST(CashTaxes, TotalsOfTheDocument)
{
    struct Case
    {
        const char* base;
        const char* p1;
        bool on1;
        const char* p2;
        bool on2;
        const char* a1;
        const char* a2;
        const char* total;
    } cases[] = {
        {"100", "21", true, "-15", true, "21", "-15", "106"},
        {"100", "21", true, "-15", false, "21", "-15", "121"},
        {"100", "21", false, "-15", false, "21", "-15", "100"},
        {"0,5", "21", true, "0", false, "0,1", "0", "0,6"},        // 0,105 -> 0,10 (to even)
        {"1,5", "21", true, "0", false, "0,32", "0", "1,82"},      // 0,315 -> 0,32 (to even)
        {"10,005", "0", false, "0", false, "0", "0", "10"},        // the total to two decimals, to even
    };
    for (const Case& c : cases) {
        TaxInput in{M(c.base), M(c.p1), c.on1, M(c.p2), c.on2, 2};
        const TaxResult r = ComputeTaxes(in);
        EXPECT_EQ(MoneyRecordText(r.amount1), QString::fromLatin1(c.a1)) << c.base << " " << c.p1;
        EXPECT_EQ(MoneyRecordText(r.amount2), QString::fromLatin1(c.a2)) << c.base << " " << c.p2;
        EXPECT_EQ(MoneyRecordText(r.total), QString::fromLatin1(c.total)) << c.base;
    }
}

TEST(CashConcepto, LinesRoundTripAndLegacyForm)
{
    const QList<ConceptLine> lines{{QStringLiteral("Consulta"), QStringLiteral("50")},
                                   {QString(), QString()},
                                   {QStringLiteral(" Dieta "), QStringLiteral("25,5")},
                                   {QString(), QStringLiteral("3")}};
    const QString text = BuildConcepto(lines);
    EXPECT_EQ(text, QStringLiteral("Consulta^50~Dieta^25,5~^3~"));
    const QList<ConceptLine> back = ParseConcepto(text, QString());
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back.at(1), (ConceptLine{QStringLiteral("Dieta"), QStringLiteral("25,5")}));
    EXPECT_EQ(back.at(2), (ConceptLine{QString(), QStringLiteral("3")}));
    EXPECT_EQ(SumLines(back), M("78,5"));
    EXPECT_EQ(ConceptoAsOneText(text), QStringLiteral("Consulta, Dieta, "));

    // An older entry: plain text carrying the whole stored amount.
    const QList<ConceptLine> legacy = ParseConcepto(QStringLiteral("Primera visita"), QStringLiteral("60"));
    ASSERT_EQ(legacy.size(), 1);
    EXPECT_EQ(legacy.at(0), (ConceptLine{QStringLiteral("Primera visita"), QStringLiteral("60")}));

    // The line marks inside a text do not split it.
    EXPECT_EQ(ParseConcepto(BuildConcepto({{QStringLiteral("a~b^c"), QStringLiteral("1")}}), {}).size(), 1);
}

TEST(CashNumbers, NextNumberAndReceipts)
{
    EXPECT_EQ(NextInvoiceNumber({}), 1);
    EXPECT_EQ(NextInvoiceNumber({QStringLiteral("9"), QStringLiteral("10")}), 11); // numeric, not text order
    EXPECT_EQ(NextInvoiceNumber({QStringLiteral("x"), QString(), QStringLiteral("3")}), 4);
    EXPECT_TRUE(IsReceiptNumber(QString()));
    EXPECT_TRUE(IsReceiptNumber(QStringLiteral("0")));
    EXPECT_FALSE(IsReceiptNumber(QStringLiteral("7")));
    EXPECT_EQ(ClampPaymentMethod(7), 5);
    EXPECT_EQ(ClampPaymentMethod(-1), 0);
    EXPECT_EQ(PaymentMethodNameOrEmpty(7), QString());
    EXPECT_EQ(PaymentMethodNameOrEmpty(4), QStringLiteral("Bizum"));
}

TEST(CashForm, ValidationOrder)
{
    EntryForm good;
    good.invoice = true;
    good.fecha = QStringLiteral("15/02/2026");
    good.numero = QStringLiteral("12");
    good.tax1On = true;
    good.porIva = QStringLiteral("21");
    good.debe = QStringLiteral("121");
    good.paga = QStringLiteral("0");
    good.lines = {{QStringLiteral("Consulta"), QStringLiteral("100")}};
    EXPECT_TRUE(ValidateForm(good).ok());

    // Each form breaks one more field than the one before: the first test that fails is reported.
    EntryForm f = good;
    f.paga = QStringLiteral("x");
    EXPECT_EQ(ValidateForm(f).field, FormField::Paga);
    f.debe = QStringLiteral("x");
    EXPECT_EQ(ValidateForm(f).field, FormField::Debe);
    f.porIva = QStringLiteral("x");
    EXPECT_EQ(ValidateForm(f).field, FormField::PorIva);
    f.lines = {{QString(), QString()}};
    EXPECT_EQ(ValidateForm(f).field, FormField::Concepto);
    EXPECT_EQ(ValidateForm(f).phrase, QStringLiteral("Empty data in field"));
    f.numero = QStringLiteral("12a");
    EXPECT_EQ(ValidateForm(f).field, FormField::Numero);
    f.fecha = QStringLiteral("31/02/2026");
    EXPECT_EQ(ValidateForm(f).field, FormField::Fecha);
    EXPECT_EQ(ValidateForm(f).phrase, QStringLiteral("Invalid Date in field"));

    // A receipt with no lines is fine and needs no number.
    EntryForm receipt = good;
    receipt.invoice = false;
    receipt.numero = QStringLiteral("abc");
    receipt.lines = {{QString(), QString()}};
    receipt.porIva = QStringLiteral("x");
    EXPECT_TRUE(ValidateForm(receipt).ok());
}

TEST(CashForm, WriteBackKeepsUnknownItemsAndDropsTaxesThatAreOff)
{
    QString reg = QStringLiteral("|Ref:12000001|CodNut:77|PorIva2:-15|ImporteIva2:-15|Paga:5|");
    EntryForm f;
    f.invoice = true;
    f.fecha = QStringLiteral("15/02/2026");
    f.numero = QStringLiteral("0012");
    f.tax1On = true;
    f.porIva = QStringLiteral("21");
    f.importeIva = QStringLiteral("21,00");
    f.tax2On = false;
    f.debe = QStringLiteral("121,00");
    f.paga = QStringLiteral("121");
    f.usuario = QStringLiteral("Ana");
    f.formaDePago = 9;
    f.lines = {{QStringLiteral("Consulta"), QStringLiteral("100")}};
    ASSERT_TRUE(ValidateForm(f).ok());
    WriteForm(reg, f, EncodeDateTime(2026, 2, 15, 10, 0, 0, 0));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("CodNut")), QStringLiteral("77"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Numero")), QStringLiteral("12"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Debe")), QStringLiteral("121"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Base")), QStringLiteral("100"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("PorIva")), QStringLiteral("21"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("FormaDePago")), QStringLiteral("5"));
    EXPECT_FALSE(reg.contains(QStringLiteral("PorIva2")));
    EXPECT_FALSE(reg.contains(QStringLiteral("ImporteIva2")));
    EXPECT_EQ(GetRegDate(reg, QStringLiteral("Fecha")), EncodeDate(2026, 2, 15));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Concepto")), QStringLiteral("Consulta^100~"));
}

TEST(CashForm, PaidFollowsOwedAndRememberedPercentages)
{
    EXPECT_TRUE(PaidFollowsOwed(QStringLiteral("|Ref:1|")));
    EXPECT_TRUE(PaidFollowsOwed(QStringLiteral("|Paga:0|")));
    EXPECT_FALSE(PaidFollowsOwed(QStringLiteral("|Paga:10|")));
    EXPECT_TRUE(RememberPercent(M("10")));
    EXPECT_FALSE(RememberPercent(M("-15")));
    EXPECT_FALSE(RememberPercent(0));
}

TEST(CashBalance, PaidMinusOwed)
{
    EXPECT_EQ(BalanceOf({QStringLiteral("|Debe:100|Paga:40,5|"), QStringLiteral("|Debe:0,1|Paga:0,2|")}),
              M("-59,4"));
    EXPECT_EQ(BalanceText(M("-59,4")), QStringLiteral("-59,4000"));
    EXPECT_EQ(BalanceText(0), QStringLiteral("0,0000"));
}
