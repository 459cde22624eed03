/*
 * Handles the money and text rules of a cash entry, with amounts held as whole 1/10000 units in
 * 64-bit integers. Typed or stored amounts come in through ParseMoney and go out through
 * FixedText, with ties rounded to even on the way. The lines of an entry are one text of
 * "concept^amount~" pieces, which ParseConcepto splits and BuildConcepto joins again. A form goes
 * through ValidateForm first and then WriteForm, which relies on the invoice number having been
 * accepted.
 */
#include "practice/CashEntry.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "shell/CashEntryExport.h"

#include <limits>

namespace cash {

namespace {

// Indexed by 4 - decimals, this gives the units in one step of that precision: two decimals make a
// step of 100.
constexpr qint64 Pow10[] = {1, 10, 100, 1000, 10000};

// n / d rounded half to even (d > 0).
qint64 DivRoundHalfEven(__int128 n, __int128 d)
{
    // Division truncates toward zero, so the rounding works on the magnitude and treats both signs
    // alike.
    const bool negative = n < 0;
    if (negative)
        n = -n;
    __int128 q = n / d;
    const __int128 r = n % d;
    // A tie moves only an odd quotient: 25 / 10 stays at 2, while 35 / 10 goes from 3 to 4.
    if (2 * r > d || (2 * r == d && (q % 2) != 0))
        ++q;
    // A result too large for 64 bits stops at the limit instead of wrapping round.
    if (q > std::numeric_limits<qint64>::max())
        q = std::numeric_limits<qint64>::max();
    return qint64(negative ? -q : q);
}

QString GroupThousands(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A mark goes in wherever the digits left are a multiple of three: 1234567 becomes
        // 1.234.567. The input has to be bare digits, without a sign.
        if (i > 0 && (n - i) % 3 == 0)
            out += u'.';
        out += digits.at(i);
    }
    return out;
}

// The amount with exactly `decimals` decimals, the given marks.
QString FixedText(Money value, int decimals, QChar decimalMark, bool grouped)
{
    decimals = qBound(0, decimals, 4);
    const Money rounded = RoundMoney(value, decimals);
    // The sign is read after rounding, so -0.004 at two decimals prints "0,00" and not "-0,00".
    const bool negative = rounded < 0;
    // Adding 1 before negating keeps the smallest 64-bit value from overflowing.
    const quint64 magnitude = negative ? quint64(-(rounded + 1)) + 1 : quint64(rounded);
    const quint64 whole = magnitude / quint64(MoneyScale);
    const quint64 fraction = magnitude % quint64(MoneyScale);
    QString text = QString::number(whole);
    if (grouped)
        text = GroupThousands(text);
    // The fraction is padded with zeros on the left: 120500 units have fraction 500, which at two
    // decimals is 5 and prints as "12,05".
    if (decimals > 0)
        text += decimalMark
                + QStringLiteral("%1").arg(fraction / quint64(Pow10[4 - decimals]), decimals, 10, QChar(u'0'));
    return negative && rounded != 0 ? u'-' + text : text;
}

} // namespace

// The first comma or point is the decimal mark and a second one is refused: "1.234" is a little
// over one, and "1.234,56" fails. On failure value keeps what it had.
bool ParseMoney(const QString& text, Money& value)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
        negative = t.at(i++) == u'-';
    QString whole, fraction;
    bool seenMark = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // isDigit also accepts digits of other scripts; the limit of 128 keeps to 0-9.
        if (c.isDigit() && c.unicode() < 128)
            (seenMark ? fraction : whole) += c;
        else if ((c == u',' || c == u'.') && !seenMark)
            seenMark = true;
        else
            return false;
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    // Fourteen whole digits times 10000 still fit in 64 bits. Leading zeros count toward the
    // limit.
    if (whole.size() > 14)
        return false;
    __int128 units = __int128(whole.isEmpty() ? 0 : whole.toLongLong()) * MoneyScale;
    if (fraction.size() <= 4) {
        units += fraction.isEmpty() ? 0 : fraction.toLongLong() * Pow10[4 - fraction.size()];
    } else {
        // Eighteen digits are the most that surely fit in 64 bits, so later ones are dropped.
        // "0,12345" gives 12345 / 10, a tie that goes to the even 1234.
        const QString digits = fraction.left(18);
        __int128 scale = 1;
        for (int k = 4; k < digits.size(); ++k)
            scale *= 10;
        units += DivRoundHalfEven(__int128(digits.toLongLong()), scale);
    }
    value = qint64(negative ? -units : units);
    return true;
}

Money RoundMoney(Money value, int decimals)
{
    decimals = qBound(0, decimals, 4);
    const qint64 step = Pow10[4 - decimals];
    return DivRoundHalfEven(value, step) * step;
}

QString MoneyRecordText(Money value)
{
    // Four decimals are written and then trimmed: "12,5000" becomes "12,5", and "100,0000" shrinks
    // to "100," and then to "100".
    QString text = FixedText(value, 4, u',', false);
    while (text.endsWith(u'0') && text.contains(u','))
        text.chop(1);
    if (text.endsWith(u','))
        text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString MoneyDisplayText(Money value, int decimals, bool grouped)
{
    return FixedText(value, decimals, u',', grouped);
}

QString MoneyDotText(Money value, int decimals)
{
    return FixedText(value, decimals, u'.', false);
}

Money RegMoney(const QString& reg, const QString& item)
{
    Money value = 0;
    return ParseMoney(GetRegStr(reg, item), value) ? value : 0;
}

Money MoneyFromDouble(double value)
{
    // Rounding to six decimals first removes binary noise: 0.1 + 0.2 becomes 300000 and then
    // exactly 3000 units. The value has to be finite.
    return DivRoundHalfEven(__int128(value * 1e6 + (value < 0 ? -0.5 : 0.5)), 100);
}

// ---- payment methods

const QStringList& PaymentMethodNames()
{
    return CashPaymentMethods();
}

int ClampPaymentMethod(int index)
{
    // Used when saving, so an index out of range moves to the nearest method;
    // PaymentMethodNameOrEmpty shows nothing for the same index.
    return qBound(0, index, int(PaymentMethodNames().size()) - 1);
}

QString PaymentMethodNameOrEmpty(int index)
{
    return index >= 0 && index < PaymentMethodNames().size() ? PaymentMethodNames().at(index) : QString();
}

// ---- item lines

QList<ConceptLine> ParseConcepto(const QString& concepto, const QString& legacyAmount)
{
    QString text = concepto;
    Money legacy = 0;
    // A new entry (no concept, nothing owed) has no line yet.
    if (text.trimmed().isEmpty() && (!ParseMoney(legacyAmount, legacy) || legacy == 0))
        return {};
    // Text without "~" is a single concept whose amount is held apart: "Visita" with "30" is read
    // as "Visita^30~".
    if (!text.contains(u'~'))
        text += u'^' + legacyAmount + u'~';
    QList<ConceptLine> lines;
    const QStringList parts = text.split(u'~');
    // Every line ends with "~": the text after the last one is not a line.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        QString line = parts.at(i);
        if (line.startsWith(u'^'))
            line.prepend(u' ');
        // Only the first "^" separates; without one the whole piece is the text and the amount
        // stays empty.
        const qsizetype caret = line.indexOf(u'^');
        ConceptLine l;
        l.text = (caret < 0 ? line : line.left(caret)).trimmed();
        l.amount = caret < 0 ? QString() : line.mid(caret + 1).trimmed();
        lines << l;
    }
    return lines;
}

QString BuildConcepto(const QList<ConceptLine>& lines)
{
    QString out;
    for (const ConceptLine& l : lines) {
        // "^" and "~" frame the lines: inside a text they would split it.
        QString c = l.text.trimmed();
        c.replace(u'^', u'-').replace(u'~', u'-');
        const QString a = l.amount.trimmed();
        // Only a line with neither text nor amount is dropped; an amount alone is kept as "^30~".
        if (c.isEmpty() && a.isEmpty())
            continue;
        out += c + u'^' + a + u'~';
    }
    return out;
}

QString ConceptoAsOneText(const QString& concepto)
{
    QStringList concepts;
    if (!concepto.contains(u'~'))
        return concepto.trimmed();
    // The amounts are left out: "Visita^30~Placa^12,5~" gives "Visita, Placa".
    for (const ConceptLine& l : ParseConcepto(concepto, QString()))
        concepts << l.text;
    return concepts.join(QStringLiteral(", "));
}

Money SumLines(const QList<ConceptLine>& lines)
{
    Money sum = 0;
    for (const ConceptLine& l : lines) {
        Money v = 0;
        // A blank or unreadable amount adds nothing and doesn't stop the sum.
        if (ParseMoney(l.amount, v))
            sum += v;
    }
    return sum;
}

// ---- receipts and invoices

std::optional<qint64> InvoiceNumber(const QString& numero)
{
    bool ok = false;
    const qint64 n = numero.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

bool IsReceiptNumber(const QString& numero)
{
    const auto n = InvoiceNumber(numero);
    // No number, an unreadable one and 0 all count as a receipt.
    return !n || *n == 0;
}

qint64 NextInvoiceNumber(const QStringList& numeros)
{
    // Takes the highest number plus one and doesn't fill gaps: "3", "7" and "abc" give 8, and an
    // empty list gives 1.
    qint64 last = 0;
    for (const QString& numero : numeros)
        if (const auto n = InvoiceNumber(numero); n && *n > last)
            last = *n;
    return last + 1;
}

// ---- amounts

TaxResult ComputeTaxes(const TaxInput& in)
{
    // base (1e-4) * percent (1e-4) / 100 is the amount in 1e-10 units.
    const auto taxOf = [&in](Money percent) {
        const __int128 amount1e10 = __int128(in.base) * percent;
        const int d = qBound(0, in.decimals, 4);
        // A base of 100 at 21 % is 1000000 * 210000; divided by 10^8 for two decimals that is 2100
        // steps, or 21.00. The product needs 128 bits because large bases overflow 64.
        const __int128 unitsPerStep = __int128(1000000) * Pow10[4 - d]; // 1e-10 units per 10^-d
        return Money(DivRoundHalfEven(amount1e10, unitsPerStep) * Pow10[4 - d]);
    };
    TaxResult r;
    r.amount1 = taxOf(in.percent1);
    r.amount2 = taxOf(in.percent2);
    // Both taxes are computed and rounded on their own, but only those switched on enter the
    // total. The base may carry finer decimals, so the total is rounded again.
    Money total = in.base;
    if (in.on1)
        total += r.amount1;
    if (in.on2)
        total += r.amount2;
    r.total = RoundMoney(total, in.decimals);
    return r;
}

bool PaidFollowsOwed(const QString& storedReg)
{
    // A missing or unreadable Paga reads as 0 and so also counts as not yet paid.
    return RegMoney(storedReg, QStringLiteral("Paga")) == 0;
}

bool RememberPercent(Money percent)
{
    return percent > 0;
}

// ---- validation and write-back

FormCheck ValidateForm(const EntryForm& form)
{
    const QString invalidNumber = QStringLiteral("Invalid Number in field");
    Money m = 0;
    TDateTime date = 0;
    // The first field that fails is the one reported. Number, concept and percentages are checked
    // for invoices only, and a percentage only when its tax is on.
    if (!TryTextToDate(form.fecha.trimmed(), date))
        return {FormField::Fecha, QStringLiteral("Invalid Date in field")};
    if (form.invoice && !InvoiceNumber(form.numero))
        return {FormField::Numero, invalidNumber};
    if (form.invoice && BuildConcepto(form.lines).isEmpty())
        return {FormField::Concepto, QStringLiteral("Empty data in field")};
    if (form.invoice && form.tax1On && !ParseMoney(form.porIva, m))
        return {FormField::PorIva, invalidNumber};
    if (form.invoice && form.tax2On && !ParseMoney(form.porIva2, m))
        return {FormField::PorIva2, invalidNumber};
    // An empty amount doesn't parse, so both Debe and Paga need at least a 0.
    if (!ParseMoney(form.debe, m))
        return {FormField::Debe, invalidNumber};
    if (!ParseMoney(form.paga, m))
        return {FormField::Paga, invalidNumber};
    return {};
}

void WriteForm(QString& reg, const EntryForm& form, TDateTime now)
{
    const auto money = [](const QString& text) {
        Money m = 0;
        ParseMoney(text, m);
        return MoneyRecordText(m);
    };
    TDateTime date = 0;
    TryTextToDate(form.fecha.trimmed(), date);
    SetRegDate(reg, QStringLiteral("Fecha"), DateOf(date));
    // The number is dereferenced unchecked, so an invoice form has to pass ValidateForm first. A
    // receipt stores an empty number.
    SetRegStr(reg, QStringLiteral("Numero"), form.invoice ? QString::number(*InvoiceNumber(form.numero)) : QString());
    SetRegStr(reg, QStringLiteral("Usuario"), form.usuario);
    SetRegStr(reg, QStringLiteral("Debe"), money(form.debe));
    SetRegStr(reg, QStringLiteral("Paga"), money(form.paga));
    // The base is added up from the lines, so it agrees with the concept text stored below.
    SetRegStr(reg, QStringLiteral("Base"), MoneyRecordText(SumLines(form.lines)));
    SetRegStr(reg, QStringLiteral("NIF"), form.nif);
    // A tax that is off, or any tax on a receipt, loses both items, so no old percentage stays
    // behind when an invoice becomes a receipt.
    const auto tax = [&](bool on, const QString& pItem, const QString& aItem, const QString& p, const QString& a) {
        if (form.invoice && on) {
            SetRegStr(reg, pItem, money(p));
            SetRegStr(reg, aItem, money(a));
        } else {
            DelRegKeyNorm(reg, pItem);
            DelRegKeyNorm(reg, aItem);
        }
    };
    tax(form.tax1On, QStringLiteral("PorIva"), QStringLiteral("ImporteIva"), form.porIva, form.importeIva);
    tax(form.tax2On, QStringLiteral("PorIva2"), QStringLiteral("ImporteIva2"), form.porIva2, form.importeIva2);
    SetRegDate(reg, QStringLiteral("FechaEdicion"), now);
    SetRegStr(reg, QStringLiteral("FormaDePago"), QString::number(ClampPaymentMethod(form.formaDePago)));
    SetRegStr(reg, QStringLiteral("Concepto"), BuildConcepto(form.lines));
}

Money BalanceOf(const QStringList& entryTexts)
{
    Money balance = 0;
    // Paid less owed: an entry with Paga 50 and Debe 80 moves the balance by -30.
    for (const QString& e : entryTexts)
        balance += RegMoney(e, QStringLiteral("Paga")) - RegMoney(e, QStringLiteral("Debe"));
    return balance;
}

QString BalanceText(Money balance)
{
    return MoneyDisplayText(balance, 4, false);
}

} // namespace cash
