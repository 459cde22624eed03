// The export of records: the field list and its display names, the row
// filler, the patient walk on a real data file, the CSV bytes for the
// separator, quote and line-end choices, and the XLSX and ODS packages read
// back by python3 (the standard zipfile and XML readers, and openpyxl where
// it is installed) and checked with unzip.

#include "core/Errors.h"
#include "support/LibreOfficeCsv.h"
#include "exchange/ExportFields.h"
#include "exchange/ExportTable.h"
#include "exchange/ExportWriters.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace exchange;
using namespace Qt::StringLiterals;

namespace {

double Day(int y, int m, int d) { return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

QString Text(const QVariant& v) { return v.isValid() ? v.toString() : u"<unset>"_s; }

ExportTable TableOf(const QStringList& keys)
{
    ExportTable table;
    table.columns = PatientColumns(keys, keys, {});
    return table;
}

} // namespace

TEST(ExportFieldsTest, BuiltInListOffersItsLinesWithDisplayNames)
{
    const QList<FieldOffer> offers = OfferedFields(BuiltInFieldList());
    ASSERT_EQ(offers.size(), 148);
    EXPECT_TRUE(BuiltInFieldList().first().startsWith(u"; LAS LINEAS QUE EMPIEZAN CON PUNTO Y COMA"_s));
    QStringList names;
    for (const FieldOffer& o : offers)
        names << DisplayName(o, {});
    // Title with a point, title without one, no title, and a key without an item.
    EXPECT_TRUE(names.contains(u"Plan de Objetivos.IMC Objetivo"_s));
    EXPECT_TRUE(names.contains(u"Paciente.Sexo"_s));   // SexoNombre's title
    EXPECT_TRUE(names.contains(u"Paciente.Nombre"_s)); // no title
    EXPECT_TRUE(names.contains(u"Riesgo Cardiovascular.Fecha"_s));
    const auto percentiles = std::find_if(offers.begin(), offers.end(),
                                          [](const FieldOffer& o) { return o.title == u"Percentiles Pediátricos"_s; });
    ASSERT_NE(percentiles, offers.end());
    EXPECT_EQ(percentiles->key(), u"Percentiles."_s);
    EXPECT_EQ(DisplayName(*percentiles, {}), u"Percentiles.Percentiles Pediátricos"_s);
    // Comments, marked and empty lines are not offered.
    EXPECT_EQ(OfferedFields({u";x=y"_s, u"!BioImpedancia.K="_s, QString(), u"A.b="_s}).size(), 1);
}

TEST(ExportFieldsTest, LabLinesAreRebuiltAndANameWithAPointKeepsItsFirstPart)
{
    QStringList lines{u"Paciente.Nombre="_s, u"Valores.17000009=Valores.Old"_s};
    lines = WithLabLines(lines, {{17000002, u"Glucosa"_s}, {17000001, u"Na. sérico"_s}});
    EXPECT_EQ(lines, (QStringList{u"Paciente.Nombre="_s, QString(), u"Valores.Fecha=Valores.Fecha"_s,
                                  u"Valores.17000002=Valores.Glucosa"_s, u"Valores.17000001=Valores.Na. sérico"_s}));
    const QList<FieldOffer> offers = OfferedFields(lines);
    EXPECT_EQ(DisplayName(offers.last(), {}), u"Valores.Na"_s);
}

TEST(ExportTableTest, FillRowTable)
{
    ExportTable table = TableOf({u"Paciente.SexoNombre"_s, u"Paciente.Edad"_s, u"Paciente.Nombre"_s,
                                 u"BioImpedancia.Edad"_s, u"BioImpedancia.Peso"_s, u"Percentiles."_s,
                                 u"Paciente.FechaNacimiento"_s});
    EXPECT_EQ(table.columns[1].type, ExportType::Integer);
    EXPECT_EQ(table.columns[2].type, ExportType::Text);
    EXPECT_EQ(table.columns[4].type, ExportType::Float);
    EXPECT_EQ(table.columns[6].type, ExportType::DateTime);
    FillContext context;
    context.today = Day(2024, 6, 15);
    struct Case
    {
        qint64 id;
        QString text;
        QStringList expected; // per column
    };
    const QString birth = QString::number(Day(1980, 6, 16));
    const Case cases[] = {
        // Sex by name, age from the birth date (a day short of 44), the birth date kept.
        {12000001, u"|Nombre:Ana|Sexo:2|FechaNacimiento:"_s + birth + u"|"_s,
         {u"Femenino"_s, u"43"_s, u"Ana"_s, u"<unset>"_s, u"<unset>"_s, u"<unset>"_s, birth}},
        {12000002, u"|Nombre:Luis|Sexo:1|Edad:51,9|"_s,
         {u"Masculino"_s, u"51"_s, u"Luis"_s, u"<unset>"_s, u"<unset>"_s, u"<unset>"_s, u"<unset>"_s}},
        // A record fills its own table's columns only; the keyless column stays empty.
        {13000001, u"|Tabla:BioImpedancia|Peso:72,5|Edad:40.7|"_s,
         {u"<unset>"_s, u"<unset>"_s, u"<unset>"_s, u"40"_s, u"72.5"_s, u"<unset>"_s, u"<unset>"_s}},
        {13000002, u"|Tabla:Percentiles|Peso:20|"_s,
         {u"<unset>"_s, u"<unset>"_s, u"<unset>"_s, u"<unset>"_s, u"<unset>"_s, u"<unset>"_s, u"<unset>"_s}},
        // Ids of other kinds fill nothing.
        {15000001, u"|Tabla:BioImpedancia|Peso:80|"_s,
         {u"<unset>"_s, u"<unset>"_s, u"<unset>"_s, u"<unset>"_s, u"<unset>"_s, u"<unset>"_s, u"<unset>"_s}},
    };
    for (const Case& c : cases) {
        table.rows.clear();
        table.appendRow();
        FillRow(table, 0, c.id, c.text, context);
        QStringList got;
        for (const QVariant& v : table.rows[0])
            got << Text(v);
        EXPECT_EQ(got, c.expected) << c.text.toStdString();
    }
}

class ExportDataTest : public ProgramFixture
{
protected:
    TData_Q11& data() { return context->data(); }
    void post(qint64 id, const QString& text) { ASSERT_TRUE(data().PostRecord(id, text)); }
    ExportTable build(const QStringList& keys, DateRange range = {})
    {
        ExportTable table = TableOf(keys);
        FillContext fill;
        fill.range = range;
        fill.today = Day(2024, 6, 15);
        BuildPatientRows(data(), table, fill);
        return table;
    }
};

TEST_F(ExportDataTest, RowsPerPatientRecord)
{
    post(12000001, u"|Nombre:Ana|"_s);
    for (int i = 0; i < 3; ++i)
        post(13000001 + i, u"|Ref:12000001|Tabla:BioImpedancia|Fecha:%1|Peso:%2|"_s.arg(Day(2024, 1, 1 + i)).arg(70 + i));
    post(13000010, u"|Ref:12000001|Tabla:Antropometria|Fecha:45000|Peso:99|"_s);
    // Cash entries and appointments of the patient add no rows.
    post(15000001, u"|Ref:12000001|Fecha:45000|Importe:10|"_s);
    post(19000001, u"|Ref:12000001|Fecha:45000|Cita:45000|"_s);
    post(12000002, u"|Nombre:Bea|"_s); // no records

    const ExportTable both = build({u"Paciente.Nombre"_s, u"BioImpedancia.Peso"_s});
    ASSERT_EQ(both.rows.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(both.rows[i][0].toString(), u"Ana"_s);
        EXPECT_EQ(both.rows[i][1].toDouble(), 70 + i);
    }
    EXPECT_EQ(both.rows[3][0].toString(), u"Bea"_s);
    EXPECT_FALSE(both.rows[3][1].isValid());

    // Only record fields: the patient without records gives no row.
    EXPECT_EQ(build({u"BioImpedancia.Peso"_s}).rows.size(), 3);

    // A start date keeps the later records and the patient's own fields.
    DateRange range;
    range.from = Day(2024, 1, 2);
    const ExportTable ranged = build({u"Paciente.Nombre"_s, u"BioImpedancia.Peso"_s}, range);
    ASSERT_EQ(ranged.rows.size(), 3);
    EXPECT_EQ(ranged.rows[0][0].toString(), u"Ana"_s);
    EXPECT_EQ(ranged.rows[0][1].toDouble(), 71);
    EXPECT_EQ(ranged.rows[2][0].toString(), u"Bea"_s);
}

// ----- CSV

namespace {

ExportTable SampleTable()
{
    ExportTable t;
    t.columns = {{u"Nombre"_s, u"Nombre"_s, ExportType::Text},
                 {u"Peso"_s, u"Peso"_s, ExportType::Float},
                 {u"Importe"_s, u"Importe"_s, ExportType::Currency},
                 {u"Fecha"_s, u"Fecha"_s, ExportType::DateTime},
                 {u"Edad"_s, u"Edad"_s, ExportType::Integer}};
    t.rows.append({u"López, \"Ana\""_s, 72.5, 12.5, Day(2024, 3, 5) + 0.5, qint64(44)});
    t.rows.append({u"=1+1"_s, QVariant(), QVariant(), Day(2024, 3, 6), QVariant()});
    t.rows.append({u"línea 1\r\nlínea 2\nfin: sí; ok"_s, 0.1, -3.0, QVariant(), qint64(-2)});
    return t;
}

} // namespace

TEST(ExportCsvTest, ByteTable)
{
    struct Case
    {
        int separator, lineEnd, quote;
        bool header;
        QString expected;
    };
    const Case cases[] = {
        // Default: "," and double quotes; quotes inside a text become single ones; numbers quoted too.
        {1, 0, 1, true,
         u"\"Nombre\",\"Peso\",\"Importe\",\"Fecha\",\"Edad\",\r\n"
         u"\"López, 'Ana'\",\"72,5\",\"12,5\",\"05/03/2024 12:00:00\",\"44\",\r\n"
         u"\"'=1+1\",\"\",\"\",\"06/03/2024\",\"\",\r\n"
         u"\"línea 1; línea 2; fin: sí; ok\",\"0,1\",\"-3\",\"\",\"-2\",\r\n"_s},
        // "," without quotes: commas in texts become ";", floats and currency
        // take a decimal point so that they stay one cell.
        {1, 2, 0, false,
         u"López; \"Ana\",72.5,12.5,05/03/2024 12:00:00,44,\n"
         u"'=1+1,,,06/03/2024,,\n"
         u"línea 1; línea 2; fin: sí; ok,0.1,-3,,-2,\n"_s},
        // ";" without quotes: semicolons in texts become ",".
        {3, 1, 0, false,
         u"López, \"Ana\";72,5;12,5;05/03/2024 12:00:00;44;\r"
         u"'=1+1;;;06/03/2024;;\r"
         u"línea 1, línea 2, fin: sí, ok;0,1;-3;;-2;\r"_s},
        // ":" without quotes: colons in texts and date-times become ";".
        {2, 2, 0, false,
         u"López, \"Ana\":72,5:12,5:05/03/2024 12;00;00:44:\n"
         u"'=1+1:::06/03/2024::\n"
         u"línea 1; línea 2; fin; sí; ok:0,1:-3::-2:\n"_s},
        // TAB with single quotes: single quotes inside become double ones, the
        // formula guard is a doubled quote inside them.
        {0, 2, 2, false,
         u"'López, \"Ana\"'\t'72,5'\t'12,5'\t'05/03/2024 12:00:00'\t'44'\t\n"
         u"'''=1+1'\t''\t''\t'06/03/2024'\t''\t\n"
         u"'línea 1; línea 2; fin: sí; ok'\t'0,1'\t'-3'\t''\t'-2'\t\n"_s},
    };
    const ExportTable table = SampleTable();
    for (const Case& c : cases) {
        CsvOptions o{c.separator, c.lineEnd, c.quote, c.header};
        EXPECT_EQ(CsvText(table, o), c.expected) << c.separator << "/" << c.quote;
    }
    // TAB without quotes: a TAB inside a text starts no cell of its own.
    ExportTable tabs;
    tabs.columns = {{u"Nota"_s, u"Nota"_s, ExportType::Text}, {u"Peso"_s, u"Peso"_s, ExportType::Float}};
    tabs.rows.append({u"Ana\t=1+1"_s, 2.5});
    tabs.rows.append({u"\t=1+1"_s, QVariant()});
    EXPECT_EQ(CsvText(tabs, {0, 2, 0, false}), u"Ana =1+1\t2,5\t\n =1+1\t\t\n"_s);

    // Written in Windows-1252 without a byte-order mark.
    const QByteArray bytes = EncodeCsv(u"López"_s);
    EXPECT_EQ(bytes, QByteArray("L\xF3pez"));
}

// ----- spreadsheets read back

namespace {

// Runs python3 with the script and the file; the JSON it prints.
QJsonArray ReadBack(const QString& script, const QString& file, QString* error)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {u"-c"_s, script, file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// Each cell as [kind, value]: "n" number, "d" date (ISO), "s" text, "" empty.
const char* XlsxStdlib = R"(
import sys, zipfile, json, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
styles = ET.fromstring(z.read('xl/styles.xml'))
fmts = [int(x.get('numFmtId')) for x in styles.find('m:cellXfs', ns)]
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
rows = []
for r in sheet.iter('{%s}row' % ns['m']):
    cells = {}
    for c in r.findall('m:c', ns):
        col = ''.join(ch for ch in c.get('r') if ch.isalpha())
        idx = 0
        for ch in col: idx = idx * 26 + ord(ch) - 64
        if c.get('t') == 'inlineStr':
            cells[idx - 1] = ['s', ''.join(c.find('m:is', ns).itertext())]
        else:
            v = float(c.find('m:v', ns).text)
            kind = 'd' if fmts[int(c.get('s', '0'))] in (164, 165) else 'n'
            cells[idx - 1] = [kind, v]
    rows.append([cells.get(i, ['', None]) for i in range(max(cells) + 1)] if cells else [])
print(json.dumps(rows))
)";

const char* XlsxOpenpyxl = R"(
import sys, json, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = []
for r in ws.iter_rows():
    out = []
    for c in r:
        v = c.value
        if v is None: out.append(['', None])
        elif isinstance(v, datetime.datetime): out.append(['d', v.isoformat()])
        elif isinstance(v, (int, float)): out.append(['n', v])
        else: out.append(['s', v])
    rows.append(out)
print(json.dumps(rows))
)";

const char* OdsStdlib = R"(
import sys, zipfile, json, xml.etree.ElementTree as ET
T = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
O = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
P = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
assert names[0] == 'mimetype' and z.getinfo('mimetype').compress_type == zipfile.ZIP_STORED
assert z.read('mimetype') == b'application/vnd.oasis.opendocument.spreadsheet'
assert 'META-INF/manifest.xml' in names and 'styles.xml' in names
root = ET.fromstring(z.read('content.xml'))
rows = []
for r in root.iter(T + 'table-row'):
    out = []
    for c in r.findall(T + 'table-cell'):
        t = c.get(O + 'value-type')
        if t is None: out.append(['', None])
        elif t == 'float': out.append(['n', float(c.get(O + 'value'))])
        elif t == 'date': out.append(['d', c.get(O + 'date-value')])
        else: out.append(['s', '\n'.join(''.join(p.itertext()) for p in c.findall(P + 'p'))])
    rows.append(out)
print(json.dumps(rows))
)";

bool HasOpenpyxl()
{
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {u"-c"_s, u"import openpyxl"_s});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

bool UnzipTests(const QString& file)
{
    if (QStandardPaths::findExecutable(u"unzip"_s).isEmpty())
        return true;
    QProcess p;
    p.start(u"unzip"_s, {u"-t"_s, file});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

QString Cell(const QJsonArray& rows, int r, int c)
{
    const QJsonArray cell = rows.at(r).toArray().at(c).toArray();
    const QJsonValue v = cell.at(1);
    return cell.at(0).toString() + u':' + (v.isDouble() ? QString::number(v.toDouble()) : v.toString());
}

} // namespace

TEST(ExportSpreadsheetTest, XlsxAndOdsHoldEveryCellTyped)
{
    QTemporaryDir dir;
    const ExportTable table = SampleTable();
    const QString xlsx = dir.filePath(u"t.xlsx"_s);
    const QString ods = dir.filePath(u"t.ods"_s);
    WriteXlsx(table, true, xlsx);
    WriteOds(table, true, ods);
    EXPECT_TRUE(UnzipTests(xlsx));
    EXPECT_TRUE(UnzipTests(ods));

    QString error;
    const QJsonArray x = ReadBack(QString::fromUtf8(XlsxStdlib), xlsx, &error);
    ASSERT_EQ(x.size(), 4) << error.toStdString();
    const QJsonArray o = ReadBack(QString::fromUtf8(OdsStdlib), ods, &error);
    ASSERT_EQ(o.size(), 4) << error.toStdString();
    EXPECT_EQ(Cell(x, 0, 0), u"s:Nombre"_s);
    EXPECT_EQ(Cell(o, 0, 4), u"s:Edad"_s);
    const double moment = Day(2024, 3, 5) + 0.5;
    // Every data cell, as [xlsx, ods].
    const QStringList expected[][2] = {
        {{u"s:López, \"Ana\""_s, u"n:72.5"_s, u"n:12.5"_s, u"d:"_s + QString::number(moment), u"n:44"_s},
         {u"s:López, \"Ana\""_s, u"n:72.5"_s, u"n:12.5"_s, u"d:2024-03-05T12:00:00"_s, u"n:44"_s}},
        {{u"s:=1+1"_s, u":"_s, u":"_s, u"d:"_s + QString::number(Day(2024, 3, 6)), u":"_s},
         {u"s:=1+1"_s, u":"_s, u":"_s, u"d:2024-03-06"_s, u":"_s}},
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(Cell(x, r + 1, c), expected[r][0].at(c)) << r << "," << c;
            EXPECT_EQ(Cell(o, r + 1, c), expected[r][1].at(c)) << r << "," << c;
        }
    // Line breaks survive: whole in XLSX, as paragraphs of the cell in ODS.
    EXPECT_EQ(Cell(x, 3, 0), u"s:línea 1\r\nlínea 2\nfin: sí; ok"_s);
    EXPECT_EQ(Cell(o, 3, 0), u"s:línea 1\nlínea 2\nfin: sí; ok"_s);

    // Without the header row the first row holds data.
    WriteXlsx(table, false, xlsx);
    WriteOds(table, false, ods);
    EXPECT_EQ(Cell(ReadBack(QString::fromUtf8(XlsxStdlib), xlsx, &error), 0, 1), u"n:72.5"_s);
    EXPECT_EQ(Cell(ReadBack(QString::fromUtf8(OdsStdlib), ods, &error), 0, 1), u"n:72.5"_s);

    if (HasOpenpyxl()) {
        WriteXlsx(table, true, xlsx);
        const QJsonArray p = ReadBack(QString::fromUtf8(XlsxOpenpyxl), xlsx, &error);
        ASSERT_EQ(p.size(), 4) << error.toStdString();
        EXPECT_EQ(Cell(p, 1, 0), u"s:López, \"Ana\""_s);
        EXPECT_EQ(Cell(p, 1, 1), u"n:72.5"_s);
        EXPECT_EQ(Cell(p, 1, 3), u"d:2024-03-05T12:00:00"_s);
        EXPECT_EQ(Cell(p, 2, 0), u"s:=1+1"_s);
        EXPECT_EQ(Cell(p, 2, 3), u"d:2024-03-06T00:00:00"_s);
    }
}

TEST(ExportSpreadsheetTest, AFailedWriteLeavesNoFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"missing/folder/t.ods"_s);
    EXPECT_THROW(WriteOds(SampleTable(), true, target), Q11Error);
    EXPECT_FALSE(QFile::exists(target));
}

TEST(ExportSpreadsheetTest, LibreOfficeReadsBothPackagesAlike)
{
    if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    ExportTable table = SampleTable();
    table.rows.removeLast(); // line breaks are written differently by the CSV filter
    WriteXlsx(table, true, dir.filePath(u"x.xlsx"_s));
    WriteOds(table, true, dir.filePath(u"o.ods"_s));
    const QStringList fromXlsx = LibreOfficeCsv(dir.filePath(u"x.xlsx"_s), dir.path());
    const QStringList fromOds = LibreOfficeCsv(dir.filePath(u"o.ods"_s), dir.path());
    ASSERT_EQ(fromXlsx.size(), 3) << fromXlsx.join(u'|').toStdString();
    ASSERT_EQ(fromOds.size(), 3) << fromOds.join(u'|').toStdString();
    EXPECT_EQ(fromXlsx.at(0), u"Nombre,Peso,Importe,Fecha,Edad"_s);
    EXPECT_EQ(fromOds.at(0), fromXlsx.at(0));
    // Texts whole (the formula text stays text), numbers with two decimals,
    // the amount with its currency in XLSX, dates day first.
    EXPECT_EQ(fromXlsx.at(1), u"\"López, \"\"Ana\"\"\",72.50,12.50 €,05/03/2024 12:00:00,44"_s);
    EXPECT_TRUE(fromOds.at(1).startsWith(u"\"López, \"\"Ana\"\"\",72.50,12.50,"_s)) << fromOds.at(1).toStdString();
    EXPECT_TRUE(fromXlsx.at(1).endsWith(u",44"_s));
    EXPECT_TRUE(fromXlsx.at(2).startsWith(u"=1+1,,,"_s)) << fromXlsx.at(2).toStdString();
    EXPECT_TRUE(fromOds.at(2).startsWith(u"=1+1,,,"_s)) << fromOds.at(2).toStdString();
    // Dates are dates: shown by their format, not as day numbers.
    for (const QString& line : {fromXlsx.at(1), fromOds.at(1), fromXlsx.at(2), fromOds.at(2)})
        EXPECT_FALSE(line.contains(u"45356"_s) || line.contains(u"45357"_s)) << line.toStdString();
    EXPECT_TRUE(fromOds.at(1).contains(u"05/03/2024 12:00:00"_s)) << fromOds.at(1).toStdString();
}
