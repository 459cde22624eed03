// The exports a user opens in a spreadsheet, written from the real windows'
// grids (the cash book and the contact list) and from the patients' records,
// read back as a spreadsheet program reads them: openpyxl for the cells'
// types and formats, LibreOffice for the values it shows, python's csv
// module for the CSV cells. Accented names, negative amounts and dates.

#include "core/DateText.h"
#include "support/LibreOfficeCsv.h"
#include "core/RecordText.h"
#include "exchange/ExportTable.h"
#include "exchange/ExportWriters.h"
#include "exchange/ui/GridExportSource.h"
#include "practice/ui/UnitDlgGestionDeCaja.h"
#include "practice/ui/UnitDlgGestionDeContactos.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"
#include "support/WidgetDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

using namespace exchange;
using namespace Qt::StringLiterals;

namespace {

// Each cell as {"t": type name, "v": value (ISO for dates), "f": number format}.
const char* Openpyxl = R"(
import sys, json, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = []
for r in ws.iter_rows():
    out = []
    for c in r:
        v = c.value
        if isinstance(v, datetime.datetime): v = v.isoformat()
        out.append({'t': type(c.value).__name__, 'v': v, 'f': c.number_format})
    rows.append(out)
print(json.dumps(rows))
)";

// Opening with newline='' leaves line ends to the csv module, which splits the records itself.
// Decoding as cp1252 is part of the check: a file written in UTF-8 would show its accented names
// garbled here. Every cell comes back as a string, so the amounts are compared as text.
const char* CsvModule = R"(
import sys, csv, json
with open(sys.argv[1], newline='', encoding='cp1252') as f:
    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))
)";

// Runs the script with "python3 -c", so args become sys.argv[1] onwards, and parses what it prints
// as a JSON array. A failed run gives an empty array with the script's stderr in *error, so
// callers must assert the row count before reading cells and print the error with it.
QJsonArray Python(const char* script, const QStringList& args, QString* error)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_s, QStringList{u"-c"_s, QString::fromUtf8(script)} + args);
    // waitForFinished also returns false when the interpreter cannot be started or runs past 60
    // seconds; the exit code covers an exception raised in the script.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    // Output that is not valid JSON parses to a null document, whose array() is empty, so it too
    // ends in the caller's row count check.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// A missing module makes the import exit with a non-zero code. The tests then skip their openpyxl
// checks instead of failing. Each call starts an interpreter, so call it once per test.
bool HasOpenpyxl()
{
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {u"-c"_s, u"import openpyxl"_s});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}


// Indexes count from 0 with the heading in row 0. A row or column out of range yields an empty
// string, not a crash, and so does a null value. JSON numbers go through QString::number, which
// keeps six significant digits: 7 gives "7" and 121.5 gives "121.5", with a point whatever the
// locale.
QString Cell(const QJsonArray& rows, int r, int c, const char* key)
{
    const QJsonValue v = rows.at(r).toArray().at(c).toObject().value(QLatin1String(key));
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}

// Each test starts with one patient and two cash entries on consecutive days. The amounts are tied
// to the expectations below: debts of 121,5 and -4 and payments of 100 and -4 leave a balance of
// -21.5.
class GridExportReadBackTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        QString p;
        SetRegStr(p, u"Nombre"_s, u"José"_s);
        SetRegStr(p, u"Apellidos"_s, u"Pérez Núñez"_s);
        SetRegFloat(p, u"FechaNacimiento"_s, EncodeDate(1980, 3, 9));
        ASSERT_TRUE(context->facade().PostReg(u"12000001"_s, p));
        // The second entry leaves out Numero on purpose, to give the exports an empty integer cell
        // to write.
        entry(15000001, EncodeDate(2026, 2, 3), u"|Numero:7|Debe:121,5|Paga:100|Concepto:Revisión|"_s);
        entry(15000002, EncodeDate(2026, 2, 4), u"|Debe:-4|Paga:-4|Concepto:Devolución|"_s);
    }
    // Must return void, because ASSERT_TRUE leaves a function with a plain return. The rest text
    // has to begin with "|", as it is joined straight after the day number.
    void entry(qint64 id, TDateTime day, const QString& rest)
    {
        ASSERT_TRUE(context->data().PostRecord(id, u"|Ref:12000001|Fecha:"_s + QString::number(day) + rest));
    }
    // GoogleTest builds a new fixture object per test, so each test writes to its own directory,
    // which is deleted with the object.
    QTemporaryDir dir;
};

} // namespace

// Follows the two entries from the window's grid to an ExportTable, then to CSV and XLSX files
// read back by other programs.
TEST_F(GridExportReadBackTest, TheCashBookGridExportsTypedCells)
{
    TDlgGestionDeCaja book(*context);
    book.show();
    // The window fills its data set after it is shown, so exporting before both entries are in
    // would give a short table.
    ASSERT_TRUE(WaitFor([&] { return book.Loaded() && book.Cds.recordCount() == 2; }));
    // This order fixes the column numbers used below: 0 Fecha, 1 Numero, 2 Paciente, 3 Concepto, 4
    // Debe, 5 Paga. Changing it means renumbering every cell check.
    book.ApplyChosenColumns({u"Fecha"_s, u"Numero"_s, u"Paciente"_s, u"Concepto"_s, u"Debe"_s, u"Paga"_s});
    // The rows are checked by position, so the entry of 3 February must come before the one of 4
    // February.
    book.SortBy(u"Fecha"_s, false);
    const ExportTable table = TableFromGrid(book.Dbg);
    ASSERT_EQ(table.columns.size(), 6);
    EXPECT_EQ(table.columns.at(0).label, u"Fecha"_s); // the source field names label the columns
    EXPECT_EQ(table.columns.at(0).type, ExportType::Date);
    EXPECT_EQ(table.columns.at(1).type, ExportType::Integer);
    EXPECT_EQ(table.columns.at(4).type, ExportType::Currency);
    ASSERT_EQ(table.rows.size(), 2);

    // CSV with "," and no quotes: six cells a row, amounts with a point.
    const QString csv = dir.filePath(u"caja.csv"_s);
    WriteWholeFile(csv, EncodeCsv(CsvText(table, {1, 0, 0, true})));
    QString error;
    const QJsonArray cells = Python(CsvModule, {csv, u","_s}, &error);
    // One heading line and two entries.
    ASSERT_EQ(cells.size(), 3) << error.toStdString();
    for (const QJsonValue& row : cells)
        EXPECT_EQ(row.toArray().size(), 7); // six and the empty one after the trailing separator
    EXPECT_EQ(cells.at(1).toArray().at(0).toString(), u"03/02/2026"_s);
    EXPECT_EQ(cells.at(1).toArray().at(2).toString(), u"José Pérez Núñez"_s);
    // The decimal point matters here: an unquoted "121,5" would be split at its comma into two
    // cells.
    EXPECT_EQ(cells.at(1).toArray().at(4).toString(), u"121.5"_s);
    EXPECT_EQ(cells.at(2).toArray().at(4).toString(), u"-4"_s);

    const QString xlsx = dir.filePath(u"caja.xlsx"_s);
    WriteXlsx(table, true, xlsx);
    if (HasOpenpyxl()) {
        const QJsonArray rows = Python(Openpyxl, {xlsx}, &error);
        ASSERT_EQ(rows.size(), 3) << error.toStdString();
        // openpyxl turns a numeric cell into a datetime when its number format is a date format,
        // so this fails if the date was written as text or as a bare number.
        EXPECT_EQ(Cell(rows, 1, 0, "t"), u"datetime"_s);
        EXPECT_EQ(Cell(rows, 1, 0, "v"), u"2026-02-03T00:00:00"_s);
        EXPECT_EQ(Cell(rows, 1, 0, "f"), u"dd/mm/yyyy"_s);
        EXPECT_EQ(Cell(rows, 1, 1, "t"), u"int"_s);
        EXPECT_EQ(Cell(rows, 1, 1, "v"), u"7"_s);
        EXPECT_EQ(Cell(rows, 2, 1, "t"), u"NoneType"_s); // a receipt has no number
        EXPECT_EQ(Cell(rows, 1, 2, "v"), u"José Pérez Núñez"_s);
        EXPECT_EQ(Cell(rows, 2, 3, "v"), u"Devolución"_s);
        EXPECT_EQ(Cell(rows, 1, 4, "t"), u"float"_s);
        EXPECT_EQ(Cell(rows, 1, 4, "v"), u"121.5"_s);
        // The check looks for the euro sign alone, leaving the rest of the format free to change.
        EXPECT_TRUE(Cell(rows, 1, 4, "f").contains(u"€"_s)) << Cell(rows, 1, 4, "f").toStdString();
        EXPECT_EQ(Cell(rows, 2, 5, "v"), u"-4"_s);
    }
    // Without LibreOffice on the machine this part is skipped and the test can still pass.
    if (!QStandardPaths::findExecutable(u"soffice"_s).isEmpty()) {
        const QStringList lines = LibreOfficeCsv(xlsx, dir.path());
        ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines.at(0), u"Fecha,Numero,Paciente,Concepto,Debe,Paga"_s);
        // These are values as displayed, after the number formats are applied: 121.5 appears as
        // "121.50 €". In the next line the two commas together are the missing Numero.
        EXPECT_EQ(lines.at(1), u"03/02/2026,7,José Pérez Núñez,Revisión,121.50 €,100.00 €"_s);
        EXPECT_EQ(lines.at(2), u"04/02/2026,,José Pérez Núñez,Devolución,-4.00 €,-4.00 €"_s);
    }
}

TEST_F(GridExportReadBackTest, TheContactListAndThePatientsExportTypedCells)
{
    TDlgGestionDeContactos list(*context);
    list.show();
    ASSERT_TRUE(WaitFor([&] { return list.Cds.active() && list.Cds.recordCount() == 1; }));
    list.ApplyChosenColumns({u"Paciente"_s, u"Aniv"_s, u"Saldo"_s});
    // The balance can arrive after the row itself, so a second wait is needed. The order of the
    // conditions matters: the field pointer and the record count are tested before rowAt(0) is
    // read.
    ASSERT_TRUE(WaitFor([&] {
        const dataset::Field* saldo = list.Cds.findField(u"Saldo");
        return saldo && list.Cds.recordCount() == 1 && !list.Cds.rowAt(0).at(saldo->index()).isNull();
    }));
    const ExportTable contacts = TableFromGrid(list.Dbg);
    ASSERT_EQ(contacts.columns.size(), 3);
    const QString xlsx = dir.filePath(u"contactos.xlsx"_s);
    WriteXlsx(contacts, true, xlsx);

    // The patients' export: a patient field, a record's date and weight.
    ASSERT_TRUE(context->data().PostRecord(
        13000001, u"|Ref:12000001|Tabla:BioImpedancia|Fecha:%1|Peso:70,25|"_s.arg(EncodeDate(2026, 1, 15) + 0.5)));
    ExportTable patients;
    patients.columns = PatientColumns({u"Paciente.Apellidos"_s, u"BioImpedancia.Fecha"_s, u"BioImpedancia.Peso"_s},
                                      {u"Paciente.Apellidos"_s, u"BioImpedancia.Fecha"_s, u"BioImpedancia.Peso"_s}, {});
    // The columns must be set before this call, since the rows are built to match them. One
    // patient with one BioImpedancia record gives one row.
    BuildPatientRows(context->data(), patients, FillContext{});
    ASSERT_EQ(patients.rows.size(), 1);
    const QString patientsXlsx = dir.filePath(u"pacientes.xlsx"_s);
    WriteXlsx(patients, true, patientsXlsx);

    QString error;
    if (HasOpenpyxl()) {
        const QJsonArray rows = Python(Openpyxl, {xlsx}, &error);
        ASSERT_EQ(rows.size(), 2) << error.toStdString();
        EXPECT_EQ(Cell(rows, 0, 0, "v"), u"Paciente"_s);
        EXPECT_EQ(Cell(rows, 1, 0, "v"), u"José Pérez Núñez"_s);
        EXPECT_EQ(Cell(rows, 1, 1, "t"), u"datetime"_s);
        // The patient was born on 9 March 1980; the column keeps the day and month and shows the
        // year as 2000.
        EXPECT_EQ(Cell(rows, 1, 1, "v"), u"2000-03-09T00:00:00"_s);
        EXPECT_EQ(Cell(rows, 1, 2, "t"), u"float"_s);
        // Paid 100 - 4 = 96, owed 121.5 - 4 = 117.5, and 96 - 117.5 = -21.5.
        EXPECT_EQ(Cell(rows, 1, 2, "v"), u"-21.5"_s); // paid less than owed
        EXPECT_TRUE(Cell(rows, 1, 2, "f").contains(u"€"_s));

        const QJsonArray p = Python(Openpyxl, {patientsXlsx}, &error);
        ASSERT_EQ(p.size(), 2) << error.toStdString();
        EXPECT_EQ(Cell(p, 1, 0, "v"), u"Pérez Núñez"_s);
        EXPECT_EQ(Cell(p, 1, 1, "t"), u"datetime"_s);
        // The record was posted with half a day added to its date, which reads back as noon. Its
        // format therefore carries the time, unlike the cash book's plain date.
        EXPECT_EQ(Cell(p, 1, 1, "v"), u"2026-01-15T12:00:00"_s);
        EXPECT_EQ(Cell(p, 1, 1, "f"), u"dd/mm/yyyy hh:mm:ss"_s);
        EXPECT_EQ(Cell(p, 1, 2, "v"), u"70.25"_s);
    }
    if (!QStandardPaths::findExecutable(u"soffice"_s).isEmpty()) {
        const QStringList lines = LibreOfficeCsv(xlsx, dir.path());
        ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines.at(1), u"José Pérez Núñez,09/03/2000,-21.50 €"_s);
        const QStringList p = LibreOfficeCsv(patientsXlsx, dir.path());
        ASSERT_EQ(p.size(), 2) << p.join(u'|').toStdString();
        // The weight has no currency format, so it is shown as the bare number 70.25.
        EXPECT_EQ(p.at(1), u"Pérez Núñez,15/01/2026 12:00:00,70.25"_s);
    }
}
