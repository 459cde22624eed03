// The cash book and the contact list over a real data file written by the
// deterministic practice generator: loaded rows and totals against SQL over
// `Main`, invoice numbers, balances, and a load superseded by a newer one.

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "practice/CashBook.h"
#include "practice/CashStore.h"
#include "practice/ContactList.h"
#include "practice/ListWindowRules.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/PracticeGenerator.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

class CashStoreTest : public ProgramFixture
{
protected:
    TData_Q11& data() { return context->data(); }

    // Runs a Python script on a copy of the data file (sqlite3 module); its JSON output.
    QJsonObject sql(const QString& script)
    {
        const QString copy = root.filePath(QStringLiteral("copy.db"));
        QFile::remove(copy);
        EXPECT_TRUE(data().CopiaOnline(copy));
        QProcess py;
        py.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, copy});
        EXPECT_TRUE(py.waitForFinished(60000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    }
};

// Sums of the cash items in exact decimals, straight from the record texts in `Main`.
const char* const SumScript = R"(
import sqlite3, sys, json
from decimal import Decimal
db = sqlite3.connect(sys.argv[1])
def item(text, name):
    for part in text.split('|'):
        if part.lower().startswith(name.lower() + ':'):
            v = part[len(name) + 1:].replace(',', '.')
            return Decimal(v) if v else Decimal(0)
    return Decimal(0)
s = {k: Decimal(0) for k in ('Debe', 'Paga', 'Base', 'ImporteIva')}
n = 0
for (campos,) in db.execute('SELECT Campos FROM Main WHERE Id BETWEEN 15000001 AND 15999999'):
    n += 1
    for k in s: s[k] += item(campos, k)
out = {k: str(v.quantize(Decimal('0.0001'))) for k, v in s.items()}
out['rows'] = n
print(json.dumps(out))
)";

QString Four(cash::Money m)
{
    return cash::MoneyDotText(m, 4);
}

} // namespace

TEST_F(CashStoreTest, CashBookTotalsEqualSqlSums)
{
    GeneratePractice(data(), {60, 2, 1, 700, 7});
    dataset::DataSet cds;
    cash::DefineCashBookFields(cds);
    cds.createDataSet();
    int progressCalls = 0;
    const cash::LoadResult r = cash::LoadCashBook(data(), cds, [&](int, int) { return ++progressCalls > 0; }, 100);
    EXPECT_EQ(r.rows, 700);
    EXPECT_GE(progressCalls, 6); // a call per page, outside the store's lock
    const cash::CashTotals t = cash::SumCashBook(cds);
    const QJsonObject expected = sql(QString::fromLatin1(SumScript));
    EXPECT_EQ(expected.value(QStringLiteral("rows")).toInt(), 700);
    EXPECT_EQ(Four(t.debe), expected.value(QStringLiteral("Debe")).toString());
    EXPECT_EQ(Four(t.paga), expected.value(QStringLiteral("Paga")).toString());
    EXPECT_EQ(Four(t.base), expected.value(QStringLiteral("Base")).toString());
    EXPECT_EQ(Four(t.iva), expected.value(QStringLiteral("ImporteIva")).toString());
}

TEST_F(CashStoreTest, TotalsPerPeriodEqualSqlOnTenThousandPatients)
{
    GeneratePractice(data(), {10000, 0, 0, 3000, 17});
    dataset::DataSet cds;
    cash::DefineCashBookFields(cds);
    cds.createDataSet();
    ASSERT_EQ(cash::LoadCashBook(data(), cds, {}).rows, 3000);
    // The periods' sums straight from `Main`: Fecha is a day serial in the record text.
    const QJsonObject expected = sql(QStringLiteral(R"(
import sqlite3, sys, json
from decimal import Decimal
db = sqlite3.connect(sys.argv[1])
def item(text, name):
    for part in text.split('|'):
        if part.lower().startswith(name.lower() + ':'):
            v = part[len(name) + 1:].replace(',', '.')
            return Decimal(v) if v else Decimal(0)
    return Decimal(0)
periods = {'2024-02': (45323, 45351), '2024-Q2': (45383, 45473), '2025': (45658, 46022)}
out = {}
for name, (first, last) in periods.items():
    debe = paga = Decimal(0)
    for (campos,) in db.execute('SELECT Campos FROM Main WHERE Id BETWEEN 15000001 AND 15999999'):
        if first <= int(item(campos, 'Fecha')) <= last:
            debe += item(campos, 'Debe'); paga += item(campos, 'Paga')
    out[name] = str((paga - debe).quantize(Decimal('0.0001'))) + '/' + str(debe.quantize(Decimal('0.0001')))
print(json.dumps(out))
)"));
    const struct
    {
        const char* name;
        cash::Period period;
        TDateTime anchor;
    } periods[] = {{"2024-02", cash::Period::Mes, EncodeDate(2024, 2, 10)},
                   {"2024-Q2", cash::Period::Trimestre, EncodeDate(2024, 5, 20)},
                   {"2025", cash::Period::Anio, EncodeDate(2025, 7, 1)}};
    for (const auto& p : periods) {
        const QString filtro = cash::ApplyPeriod(QString(), p.period, p.anchor);
        cds.setFilter(listwin::BuildRowFilter(cds, listwin::ParseFilter(filtro)));
        cds.setFiltered(true);
        const cash::CashTotals t = cash::SumCashBook(cds);
        EXPECT_EQ(Four(t.saldo()) + u'/' + Four(t.debe), expected.value(QString::fromLatin1(p.name)).toString())
            << p.name;
    }
}

TEST_F(CashStoreTest, EscapeKeepsWhatWasLoadedAndBadNumbersAreCounted)
{
    GeneratePractice(data(), {10, 0, 0, 300, 3});
    ASSERT_TRUE(data().PostRecord(15000002, QStringLiteral("|Ref:12000001|Numero:12a|Debe:5|")));
    dataset::DataSet cds;
    cash::DefineCashBookFields(cds);
    cds.createDataSet();
    const cash::LoadResult r = cash::LoadCashBook(data(), cds, [](int done, int) { return done < 200; }, 100);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.rows, 200);
    EXPECT_EQ(cds.recordCount(), 200);
    EXPECT_EQ(r.badNumbers, 1);
}

TEST_F(CashStoreTest, InvoiceNumbersAndTheirHolders)
{
    EXPECT_EQ(cash::NextInvoiceNumberIn(data()), 1);
    ASSERT_TRUE(data().PostRecord(15000001, QStringLiteral("|Numero:9|")));
    ASSERT_TRUE(data().PostRecord(15000002, QStringLiteral("|Numero:10|")));
    ASSERT_TRUE(data().PostRecord(15000003, QStringLiteral("|Numero:|")));
    EXPECT_EQ(cash::NextInvoiceNumberIn(data()), 11);
    EXPECT_EQ(cash::InvoiceNumberHolder(data(), 10, QStringLiteral("15000009")), QStringLiteral("15000002"));
    EXPECT_EQ(cash::InvoiceNumberHolder(data(), 10, QStringLiteral("15000002")), QString()); // its own number
    EXPECT_EQ(cash::InvoiceNumberHolder(data(), 11, QString()), QString());
}

TEST_F(CashStoreTest, ContactColumnsEqualSqlAndBalancesAreRecomputed)
{
    const PracticeWritten w = GeneratePractice(data(), {40, 3, 1, 120, 11});
    // A stale balance record of patient 1, who owes 10,25 more than the generated entries say.
    RecordFacade& facade = context->facade();
    ASSERT_TRUE(data().PostRecord(15000500, QStringLiteral("|Ref:12000001|Debe:10,25|Paga:0|")));
    ASSERT_TRUE(facade.PostReg(QStringLiteral("16000001"), QStringLiteral("|Ref:12000001|Importe:0,0000|")));
    dataset::DataSet cds;
    cash::DefineContactFields(cds);
    cds.createDataSet();
    cash::LoadCounter counter;
    const cash::ContactComputed all{true, true, true};
    const cash::ContactLoadResult r =
        cash::LoadContacts(data(), &facade, cds, all, counter, counter.start(), {}, {}, {}, 16);
    ASSERT_EQ(r.rows, w.patients);
    EXPECT_EQ(facade.IdPacienteActual(), 0); // no patient was loaded to refresh a balance

    const QJsonObject expected = sql(QStringLiteral(R"(
import sqlite3, sys, json
db = sqlite3.connect(sys.argv[1])
visits = dict(db.execute('SELECT Ref, count(*) FROM Main WHERE Id BETWEEN 13000001 AND 13999999 GROUP BY Ref'))
last = dict(db.execute('SELECT Ref, max(Fecha) FROM Main WHERE Ref > 0 GROUP BY Ref'))
print(json.dumps({'visits': {str(k): v for k, v in visits.items()}, 'last': {str(k): v for k, v in last.items()}}))
)"));
    const QJsonObject visits = expected.value(QStringLiteral("visits")).toObject();
    const QJsonObject last = expected.value(QStringLiteral("last")).toObject();
    for (int i = 0; i < cds.recordCount(); ++i) {
        const dataset::DataRow& row = cds.rowAt(i);
        const QString ref = row.at(0).toString();
        EXPECT_EQ(row.at(12).toInt(), visits.value(ref).toInt()) << ref.toStdString();
        EXPECT_DOUBLE_EQ(row.at(9).toDouble(), last.value(ref).toDouble()) << ref.toStdString();
    }
    // The balances match the entries, and the stale record was rewritten.
    for (int i = 0; i < 3; ++i) {
        const QString ref = cds.rowAt(i).at(0).toString();
        QStringList entries;
        for (qint64 id = 15000001; id <= 15000500; ++id)
            if (const QString e = data().GetRecord(id); GetRegStr(e, QStringLiteral("Ref")) == ref)
                entries << e;
        EXPECT_EQ(cash::MoneyFromDouble(cds.rowAt(i).at(4).toDouble()), cash::BalanceOf(entries)) << ref.toStdString();
    }
    QStringList first;
    for (qint64 id = 15000001; id <= 15000500; ++id)
        if (const QString e = data().GetRecord(id); GetRegStr(e, QStringLiteral("Ref")) == u"12000001")
            first << e;
    EXPECT_EQ(GetRegStr(data().GetRecord(16000001), QStringLiteral("Importe")),
              cash::BalanceText(cash::BalanceOf(first)));
    EXPECT_NE(cash::BalanceOf(first), 0);

    // A second load writes nothing: every balance record already agrees.
    const QString before = facade.GetList(16000001, 16999999, QString(), QString(), QString());
    const QString stamp = GetRegStr(data().GetRecord(16000001), QStringLiteral("FechaRecUtc"));
    cds.emptyDataSet();
    cash::LoadContacts(data(), &facade, cds, all, counter, counter.start(), {}, {}, {}, 16);
    EXPECT_EQ(facade.GetList(16000001, 16999999, QString(), QString(), QString()), before);
    EXPECT_EQ(GetRegStr(data().GetRecord(16000001), QStringLiteral("FechaRecUtc")), stamp);
}

TEST_F(CashStoreTest, ANewerLoadSupersedesAnEarlierOne)
{
    GeneratePractice(data(), {50, 0, 0, 0, 5});
    dataset::DataSet cds;
    cash::DefineContactFields(cds);
    cds.createDataSet();
    cash::LoadCounter counter;
    const int first = counter.start();
    // While the first load shows its progress, a second one starts.
    const cash::ContactLoadResult r = cash::LoadContacts(data(), nullptr, cds, {}, counter, first, {}, {},
                                                         [&counter](int, int) {
                                                             counter.start();
                                                             return true;
                                                         },
                                                         10);
    EXPECT_TRUE(r.superseded);
    EXPECT_EQ(cds.recordCount(), 0); // the table was not touched
}

TEST(ContactRules, PostalCodesCompaniesAndBirthdays)
{
    struct Case
    {
        const char* address;
        const char* code;
    } cases[] = {
        {"Calle Mayor 1\r\n28001 Madrid", "28001 Madrid"},
        {"Avenida 3, 46001", "46001"},
        {"Calle 12:34;5", ""},  // ":" and ";" are not digits
        {"Sin código", ""},
        {"Piso 1234 5\n12345", "12345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cash::ExtraerCodigoPostal(QString::fromUtf8(c.address)), QString::fromUtf8(c.code)) << c.address;

    const cash::ContactRow company = cash::ContactRowOf(
        12000001, QStringLiteral("|Nombre:Acme|EsEmpresa:True|Sexo:1|FechaNacimiento:30000|SS:X|"), {}, {});
    EXPECT_TRUE(company.sexo.isEmpty());
    EXPECT_EQ(company.aniv, 0);
    EXPECT_TRUE(company.diagnostico.isEmpty());

    const cash::ContactRow leap =
        cash::ContactRowOf(12000002, QStringLiteral("|Nombre:Ana|Sexo:2|FechaNacimiento:") +
                                         FloatToStrComma(EncodeDate(1996, 2, 29)) + u'|', {}, {});
    EXPECT_EQ(leap.sexo, QStringLiteral("F"));
    EXPECT_EQ(leap.aniv, EncodeDate(2000, 2, 29));
}
