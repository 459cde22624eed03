#pragma once
// The cash entry (record kind 15) and the patient's balance (kind 16): what
// the records hold, and the rules the entry editor, the cash book, the
// contact list and the CSV export share.
//
// Amounts are kept as exact decimals in units of 1/10000 (`Money`), read
// from and written to the record texts without passing through binary
// floating point, so sums and tax amounts never drift.
//
// Record items of an entry: Ref, Fecha, Numero (empty for a receipt),
// Usuario, Debe, Paga, Base, NIF, PorIva/ImporteIva, PorIva2/ImporteIva2
// (present only while the tax is on), FormaDePago (0..5), FechaEdicion and
// Concepto ("text^amount~" per item line).

#include "core/DateTimeTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace cash {

inline constexpr qint64 EntryIdFirst = 15000001;
inline constexpr qint64 EntryIdLast = 15999999;
inline const QString EntryMillion = QStringLiteral("15000000");
inline constexpr qint64 BalanceIdFirst = 16000001;
inline constexpr qint64 BalanceIdLast = 16999999;
inline const QString BalanceMillion = QStringLiteral("16000000");

// Units of 1/10000.
using Money = qint64;
inline constexpr Money MoneyScale = 10000;

// Reads a decimal text exactly: optional spaces and sign, digits with at most
// one decimal mark ("," or "."), more than four decimals rounded half to
// even. Thousands marks are not read. False for anything else (empty too).
bool ParseMoney(const QString& text, Money& value);
// The amount as the record texts hold it: decimal comma, no trailing zeros,
// no thousands marks ("12,5", "-15", "0").
QString MoneyRecordText(Money value);
// The amount with `decimals` decimals (half to even), decimal comma and
// thousands marks when `grouped` ("1.234,50").
QString MoneyDisplayText(Money value, int decimals = 2, bool grouped = true);
// The amount with `decimals` decimals and a decimal point, no thousands marks
// ("12.50"), for files read by other programs.
QString MoneyDotText(Money value, int decimals = 2);
// Rounded half to even to `decimals` decimals (0..4).
Money RoundMoney(Money value, int decimals);
// A record item read as an amount: 0 when missing or not a number.
Money RegMoney(const QString& reg, const QString& item);
// A double as Money (the value of a dataset field), rounded half to even.
Money MoneyFromDouble(double value);
inline double MoneyToDouble(Money value) { return double(value) / double(MoneyScale); }

// ---- payment methods (FormaDePago)

// The six untranslated names, index 0 to 5.
const QStringList& PaymentMethodNames();
// The index clamped to 0..5 (the editor shows the nearest end).
int ClampPaymentMethod(int index);
// The name for index 0..5; empty outside (the cash book's column).
QString PaymentMethodNameOrEmpty(int index);

// ---- item lines (Concepto)

struct ConceptLine
{
    QString text;
    QString amount; // as typed (either decimal mark); empty allowed
    bool operator==(const ConceptLine&) const = default;
};

// The lines of a `Concepto`. A text without "~" (an older entry) is one line
// whose amount is `legacyAmount` (the stored Base of an invoice, Debe of a
// receipt). A line beginning with "^" has an empty text.
QList<ConceptLine> ParseConcepto(const QString& concepto, const QString& legacyAmount);
// The `Concepto` text: per line trimmed text, "^", trimmed amount, "~";
// lines with both parts empty are left out.
QString BuildConcepto(const QList<ConceptLine>& lines);
// The text parts of the lines joined with ", " (the cash book's column).
QString ConceptoAsOneText(const QString& concepto);
// The plain sum of the line amounts (unreadable amounts count 0).
Money SumLines(const QList<ConceptLine>& lines);

// ---- receipts and invoices

// A receipt's `Numero` is empty or reads as 0.
bool IsReceiptNumber(const QString& numero);
// The number as an integer; nullopt when it is not an integer text (empty included).
std::optional<qint64> InvoiceNumber(const QString& numero);
// Max numeric `Numero` + 1, 1 when there is none; texts that are not
// integers are passed over.
qint64 NextInvoiceNumber(const QStringList& numeros);

// ---- amounts of a document

struct TaxInput
{
    Money base = 0;
    Money percent1 = 0;
    bool on1 = false;
    Money percent2 = 0;
    bool on2 = false;
    int decimals = 2;
};
struct TaxResult
{
    Money amount1 = 0; // shown whether the tax is on or not
    Money amount2 = 0;
    Money total = 0;   // the owed amount
};
// amount = round(base / 100 * percent) to `decimals`, ties to even; total =
// base plus the amounts of the taxes that are on, rounded likewise.
TaxResult ComputeTaxes(const TaxInput& in);

// The paid field follows the owed amount while the stored `Paga` is 0 or missing.
bool PaidFollowsOwed(const QString& storedReg);

// The remembered percentage after OK: only a positive value replaces it.
bool RememberPercent(Money percent);
inline constexpr Money DefaultPercent1 = 21 * MoneyScale;
inline constexpr Money DefaultPercent2 = -15 * MoneyScale;

// ---- validation and write-back

// The editor's fields as typed.
struct EntryForm
{
    bool invoice = false;
    QString fecha;     // short date text
    QString numero;
    QString porIva, porIva2;
    bool tax1On = false, tax2On = false;
    QString debe, paga, base;
    QString importeIva, importeIva2;
    QString usuario;
    QString nif;
    int formaDePago = 0;
    QList<ConceptLine> lines;
};

// Which field failed, in the order the editor tests them.
enum class FormField { None, Fecha, Numero, Concepto, PorIva, PorIva2, Debe, Paga };
struct FormCheck
{
    FormField field = FormField::None;
    QString phrase; // "Invalid Date in field", "Invalid Number in field", "Empty data in field"
    bool ok() const { return field == FormField::None; }
};
FormCheck ValidateForm(const EntryForm& form);

// Writes the form into the record text (items the editor does not know
// stay); the form must have passed ValidateForm.
void WriteForm(QString& reg, const EntryForm& form, TDateTime now);

// The sum of Paga minus Debe over entry texts (the balance, kind 16).
Money BalanceOf(const QStringList& entryTexts);
// The balance as the kind-16 record's `Importe` holds it: four decimals, decimal comma.
QString BalanceText(Money balance);

} // namespace cash
