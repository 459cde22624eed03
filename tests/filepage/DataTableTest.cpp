// The data table of measurements: built from a fixture patient over the
// real analyser catalogue (columns, rows, groups, cells, differences, the
// height fallback, the body type, impedances and the control values), the
// difference clean-up by format, the InBody positions, and the drawing on a
// recording canvas (anchors, the selected date's band, the name zones, the
// fixed column as wide as its longest name).
#include "filepage/DataTable.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "filepage/ElementRenderer.h"
#include "filepage/PageModel.h"
#include "patients/TanitaFields.h"
#include "platform/canvas/CutTexts.h"
#include "platform/canvas/RecordingCanvas.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = CanvasRecord::Kind;

constexpr TDateTime D1 = 46000, D2 = 46100, D3 = 46200;

QString col(TDateTime d)
{
    return FormatDateTime(QStringLiteral("ddmmyyyy"), d);
}

DataTableInput Fixture()
{
    DataTableInput in;
    in.catalogo = &CamposTanita();
    in.regFichaPaciente = QStringLiteral("|Tabla:Paciente|Altura:171|");
    in.registros = {
        {2958465.99, QStringLiteral("Paciente"), QStringLiteral("|Altura:171|")}, // the card: out of range
        {D1 + 0.4, QStringLiteral("PesoIdeal"), QStringLiteral("|Peso:80|Altura:170|")},
        {D2 + 0.4, QStringLiteral("BioImpedancia"), QStringLiteral("|Peso:78|MG:20|TipoCuerpo:2|")},
        {D2 + 0.7, QStringLiteral("BioImpedancia"), QStringLiteral("|Peso:77,6|MG:19,5|")}, // the newest of the day
        {D3 + 0.4, QStringLiteral("BioImpedancia"),
         QStringLiteral("|Peso:77|MG:19|TipoEquipo:10|Proteinas:10,2|Minerales:3,1|Serial:#Wk#77.0#UF#512#XF#-35.2#|")},
        {D3 + 0.5, QStringLiteral("PlanDieta4"), QStringLiteral("|PesoDeseado:70|")},
        {D3 + 0.6, QStringLiteral("Dieta"), QStringLiteral("|Peso:12|")}, // not a measured table
    };
    in.parametros = {{QStringLiteral("17000001"), QStringLiteral("Glucosa"), QStringLiteral("mg/dl"), QStringLiteral("0")},
                     {QStringLiteral("17000002"), QStringLiteral("Colesterol"), QStringLiteral("mg/dl"), QString()}};
    in.valores = {QStringLiteral("|Fecha:46100|17000001:98|17000002:0|"), QStringLiteral("|Fecha:46200|17000001:91|")};
    return in;
}

const DataTableRow* Row(const DataTable& t, const QString& item)
{
    for (const DataTableRow& r : t.filas)
        if (r.Campo.section(u'|', 1, 1) == item || r.Campo.contains(u'|' + item + u'|'))
            return &r;
    return nullptr;
}

QString Cell(const DataTable& t, const DataTableRow& r, const QString& column)
{
    const qsizetype j = t.columnas.indexOf(column);
    return j < 0 ? QStringLiteral("<no column>") : r.celdas.value(j);
}

TEST(DataTable, FixturePatient)
{
    const DataTable t = LlenarTablaDeDatos(Fixture());
    ASSERT_TRUE(t.open);
    EXPECT_EQ(t.columnas, (QStringList{col(D3), QStringLiteral("DIF2"), col(D2), QStringLiteral("DIF1"), col(D1)}));

    const DataTableRow* peso = Row(t, QStringLiteral("Peso"));
    ASSERT_TRUE(peso);
    EXPECT_EQ(Cell(t, *peso, col(D3)), QStringLiteral("77 kg"));
    EXPECT_EQ(Cell(t, *peso, col(D2)), QStringLiteral("77,6 kg")); // the newest record of the day
    EXPECT_EQ(Cell(t, *peso, col(D1)), QStringLiteral("80 kg"));
    EXPECT_EQ(Cell(t, *peso, QStringLiteral("DIF2")), QStringLiteral("-0,6"));
    EXPECT_EQ(Cell(t, *peso, QStringLiteral("DIF1")), QStringLiteral("-2,4"));

    // The card's height where a visit holds none.
    const DataTableRow* altura = Row(t, QStringLiteral("Altura"));
    ASSERT_NE(altura, nullptr);
    EXPECT_EQ(Cell(t, *altura, col(D1)), QStringLiteral("170,00 cm"));
    EXPECT_EQ(Cell(t, *altura, col(D3)), QStringLiteral("171,00 cm"));
    EXPECT_EQ(Cell(t, *altura, QStringLiteral("DIF1")), QStringLiteral("+1,00"));

    // Body type on the dates with a fat mass, no differences.
    const DataTableRow* tipo = Row(t, QStringLiteral("TipoCuerpo"));
    ASSERT_NE(tipo, nullptr);
    EXPECT_EQ(tipo->Grupo, QStringLiteral("Composición Corporal"));
    EXPECT_EQ(Cell(t, *tipo, col(D2)), QStringLiteral("Atlético"));
    EXPECT_EQ(Cell(t, *tipo, col(D3)), QStringLiteral("Normal"));
    EXPECT_EQ(Cell(t, *tipo, col(D1)), QString());
    EXPECT_EQ(Cell(t, *tipo, QStringLiteral("DIF2")), QString());

    // The InBody 230 reading has no protein or mineral rows.
    EXPECT_EQ(Row(t, QStringLiteral("Proteinas")), nullptr);
    EXPECT_EQ(Row(t, QStringLiteral("Minerales")), nullptr);

    // A raw reactance shown as its magnitude, in the impedances group.
    const DataTableRow* xf = Row(t, QStringLiteral("CT_XF"));
    ASSERT_NE(xf, nullptr);
    EXPECT_EQ(xf->Grupo, QStringLiteral("Impedancias"));
    EXPECT_TRUE(Cell(t, *xf, col(D3)).startsWith(QStringLiteral("35,2"))) << Cell(t, *xf, col(D3)).toStdString();
    EXPECT_EQ(PipeItem(xf->Campo, 1), QStringLiteral("P.Der. - P.Izq. X (50kHz)"));

    // Control values: one row per parameter with a value, then an empty row.
    const DataTableRow* glucosa = Row(t, QStringLiteral("17000001"));
    ASSERT_NE(glucosa, nullptr);
    EXPECT_EQ(glucosa->Grupo, QStringLiteral("Valores de Control"));
    EXPECT_EQ(glucosa->Campo, QStringLiteral("Glucosa|17000001|mg/dl"));
    EXPECT_EQ(Cell(t, *glucosa, col(D2)), QStringLiteral("98 mg/dl"));
    EXPECT_EQ(Cell(t, *glucosa, QStringLiteral("DIF2")), QStringLiteral("-7"));
    EXPECT_EQ(Row(t, QStringLiteral("17000002")), nullptr); // stored "0": absent
    const auto after = std::find_if(t.filas.begin(), t.filas.end(), [](const DataTableRow& r) { return r.Campo.startsWith(QStringLiteral("Glucosa")); });
    ASSERT_NE(after + 1, t.filas.end());
    EXPECT_EQ((after + 1)->Campo, QString());
    EXPECT_EQ((after + 1)->Grupo, QString());

    // Hidden impedances.
    DataTableInput hidden = Fixture();
    hidden.ocultarImpedancias = true;
    const DataTable h = LlenarTablaDeDatos(hidden);
    EXPECT_EQ(Row(h, QStringLiteral("CT_XF")), nullptr);
    for (const DataTableRow& r : h.filas)
        EXPECT_NE(r.Grupo, QStringLiteral("Impedancias"));

    // No differences when the page does not show them.
    DataTableInput plain = Fixture();
    plain.mostrarDiferencias = false;
    EXPECT_EQ(LlenarTablaDeDatos(plain).columnas, (QStringList{col(D3), col(D2), col(D1)}));
}

TEST(DataTable, PatientWithoutValuesAndDifferenceCleanUp)
{
    // Only a diet plan: a date column, no rows.
    DataTableInput in;
    in.catalogo = &CamposTanita();
    in.registros = {{D1, QStringLiteral("PlanDieta4"), QStringLiteral("|PesoDeseado:0|")}};
    const DataTable empty = LlenarTablaDeDatos(in);
    EXPECT_EQ(empty.columnas, QStringList{col(D1)});
    EXPECT_TRUE(empty.isEmpty());

    // "=" for equal values and for a rise that the format "0" writes "+0";
    // format "0.0" keeps "+0,0".
    const std::vector<tCamposTanita> catalogue = {
        {QString(), QString(), QStringLiteral("A"), QStringLiteral("Uno"), QStringLiteral("0"), QString(), true},
        {QString(), QString(), QStringLiteral("B"), QStringLiteral("Dos"), QStringLiteral("0.0"), QString(), true},
        {QString(), QString(), QStringLiteral("C"), QStringLiteral("Tres"), QStringLiteral("0.0"), QString(), true},
    };
    in.catalogo = &catalogue;
    in.registros = {{D1, QStringLiteral("PesoIdeal"), QStringLiteral("|A:9,6|B:5,06|C:7|")},
                    {D2, QStringLiteral("PesoIdeal"), QStringLiteral("|A:10|B:5,1|C:7|")}};
    const DataTable t = LlenarTablaDeDatos(in);
    ASSERT_EQ(t.filas.size(), 3u);
    EXPECT_EQ(t.filas[0].celdas.value(1), QStringLiteral("="));
    EXPECT_EQ(t.filas[1].celdas.value(1), QStringLiteral("+0,0"));
    EXPECT_EQ(t.filas[2].celdas.value(1), QStringLiteral("="));
}

TEST(DataTable, InBodyPositions)
{
    const struct
    {
        const char* code;
        int position;
    } cases[] = {{"GR", 351}, {"RR", 361}, {"LL", 377}, {"Gr", 348}, {"R5tr", 350}, {"JR", 371}, {"R250rl", 371},
                 {"Jl", 369}, {"R250la", 369}, {"R20ra", 353}, {"gr", 0}, {"Wk", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CampoTanita2InBodyIndex(QString::fromLatin1(c.code)), c.position) << c.code;
    EXPECT_EQ(ColumnaAFecha(QStringLiteral("18122026")), EncodeDate(2026, 12, 18));
}

// Passes 1 and 0 of the element over the table.
struct Drawn
{
    std::unique_ptr<RecordingCanvas> canvasPtr;
    const RecordingCanvas& canvas() const { return *canvasPtr; }
    std::vector<std::pair<QRect, int>> zones;
    QStringList hints;
    int height = 0;
    int fixedColumn = 0; // as the painter told it
};

Drawn Draw(const DataTable& t, int offset, TDateTime selected, int width = 500)
{
    PageElement e;
    e.name = QStringLiteral("PtTablaDeDatos");
    e.label = {QStringLiteral("Título="), QStringLiteral("Tipo=TablaDeDatos")};
    e.width = width;
    e.height = 48;
    Drawn d;
    DataTableEnv tenv;
    tenv.tabla = &t;
    tenv.offsetX = offset;
    tenv.fechaSeleccionada = selected;
    tenv.ocultoEnInformes = [](const QString& item) { return item == QStringLiteral("MG"); };
    tenv.agregaZona = [&d](const QRect& r, int fila, const QString& hint) {
        d.zones.emplace_back(r, fila);
        d.hints << hint;
    };
    tenv.columnaFija = [&d](int ancho) { d.fixedColumn = ancho; };
    RenderEnv env;
    env.tablaDeDatos = &tenv;
    RecordingCanvas measure(QSize(e.width, e.height));
    GenEndDrag(e, measure, 1, env);
    d.height = e.height;
    d.canvasPtr = std::make_unique<RecordingCanvas>(QSize(e.width, e.height));
    d.zones.clear();
    d.hints.clear();
    GenEndDrag(e, *d.canvasPtr, 0, env);
    return d;
}

// A copy: the canvas hands out its records by value.
std::optional<CanvasRecord> TextAt(const RecordingCanvas& canvas, const QString& text)
{
    for (const CanvasRecord& r : canvas.recordsOf(Kind::Text))
        if (r.text == text)
            return r;
    return std::nullopt;
}

TEST(DataTable, DrawnWithAnchorsBandAndZones)
{
    const DataTable t = LlenarTablaDeDatos(Fixture());
    const Drawn d = Draw(t, 0, D2 + 0.99999);
    EXPECT_GT(d.height, int(t.filas.size()) * 20);
    // The anchors below stand for the narrowest fixed column; the
    // catalogue's longest name widens it and moves them by what it adds.
    const int shift = d.fixedColumn - FixedXTDD;
    ASSERT_GE(shift, 0);

    // Header: the newest date centred on 215, the days between visits.
    const std::optional<CanvasRecord> first = TextAt(d.canvas(), FormatDateTime(QStringLiteral("ddddd"), D3));
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->rect.center().x(), 215 + shift, 1);
    EXPECT_TRUE(TextAt(d.canvas(), QStringLiteral("+100 días")));
    // The header texts ("dd/mm/yyyy" and "+N días") stand apart on their line.
    std::vector<QRectF> headers;
    const double headerTop = first->rect.top();
    for (const CanvasRecord& r : d.canvas().recordsOf(Kind::Text))
        if (r.rect.top() == headerTop)
            headers.push_back(r.rect);
    std::sort(headers.begin(), headers.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    ASSERT_GE(headers.size(), 3u);
    for (size_t i = 1; i < headers.size(); ++i)
        EXPECT_LE(headers[i - 1].right(), headers[i].left()) << i;
    // A value with a comma stands on its comma at the anchor 210 + 80 * 2.
    const std::optional<CanvasRecord> peso = TextAt(d.canvas(), QStringLiteral("77,6 kg"));
    ASSERT_TRUE(peso);
    const std::optional<CanvasRecord> pesoNuevo = TextAt(d.canvas(), QStringLiteral("77 kg"));
    ASSERT_TRUE(pesoNuevo);
    EXPECT_LT(pesoNuevo->rect.left(), 210 + shift);
    EXPECT_GT(peso->rect.right(), 370 + shift);

    // The selected date's band: filled in the header and the rows.
    int bands = 0;
    for (const CanvasRecord& r : d.canvas().recordsOf(Kind::FillRect))
        if (r.colour.alpha() == 32 && std::abs(r.rect.left() - (370 + shift + 5 - 44)) <= 6)
            ++bands;
    EXPECT_GE(bands, int(t.filas.size()));

    // A zone per named row, carrying the row's number, with the hint.
    ASSERT_FALSE(d.zones.empty());
    EXPECT_EQ(d.zones.front().second, 1);
    EXPECT_TRUE(d.hints.front().startsWith(QStringLiteral("Mostrar Evolución de ")));
    // A row hidden from reports shows its name in a reddish tone.
    const std::optional<CanvasRecord> mg = TextAt(d.canvas(), QStringLiteral("Masa Grasa"));
    ASSERT_TRUE(mg);
    EXPECT_GT(mg->colour.red(), mg->colour.green());

    // Scrolled by 160 px: the third value column stands where the first was,
    // and the fixed column is painted over.
    const Drawn s = Draw(t, 160, 0);
    const std::optional<CanvasRecord> third = TextAt(s.canvas(), QStringLiteral("77,6 kg"));
    ASSERT_TRUE(third);
    EXPECT_LT(third->rect.left(), 210 + shift);
    EXPECT_GT(third->rect.right(), 210 + shift);
    bool covered = false;
    for (const CanvasRecord& r : s.canvas().recordsOf(Kind::FillRect))
        covered = covered || (r.rect == QRectF(0, 0, d.fixedColumn, s.height));
    EXPECT_TRUE(covered);
}

// A name longer than the narrowest fixed column widens it, and the value
// columns move right with it; past half the table the name is cut, and the
// cut is told to the watcher of cut texts.
TEST(DataTable, FixedColumnAsWideAsItsLongestNameWithinHalfTheTable)
{
    const QString longName = QStringLiteral("Hemoglobina Glicosilada (HbA1c)");
    DataTable t;
    t.open = true;
    t.columnas = {col(D2), col(D1)};
    const QString grupo = QStringLiteral("Valores de Control");
    t.filas = {{grupo, longName + QStringLiteral("|17000003|%"), {QStringLiteral("5,6 %"), QStringLiteral("6,1 %")}},
               {grupo, QStringLiteral("Glucosa|17000001|mg/dl"), {QStringLiteral("91"), QStringLiteral("98")}}};
    QStringList heard;
    const CutTextWatcher before =
        SetCutTextWatcher([&heard](const QString& whole, const QString& shown) { heard << whole + u'>' + shown; });

    const Drawn d = Draw(t, 0, 0);
    const std::optional<CanvasRecord> name = TextAt(d.canvas(), longName);
    ASSERT_TRUE(name);
    EXPECT_EQ(d.fixedColumn, int(std::ceil(name->rect.width())) + 25);
    EXPECT_GT(d.fixedColumn, FixedXTDD);
    // The first value stands on its comma at its anchor moved by what the
    // column gained, clear of the name; the name's zone covers it whole.
    const std::optional<CanvasRecord> value = TextAt(d.canvas(), QStringLiteral("5,6 %"));
    ASSERT_TRUE(value);
    EXPECT_GT(value->rect.left(), name->rect.right());
    EXPECT_NEAR(value->rect.left() + d.canvas().textWidth(QStringLiteral("5")),
                AnclaDeColumna(2, 0) + d.fixedColumn - FixedXTDD, 1);
    ASSERT_FALSE(d.zones.empty());
    EXPECT_GE(d.zones.front().first.right() + 1, name->rect.right());
    EXPECT_TRUE(heard.isEmpty()) << heard.join(u'\n').toStdString();

    // In a table 400 wide the column stops at 200 and the name is cut.
    const Drawn narrow = Draw(t, 0, 0, 400);
    EXPECT_EQ(narrow.fixedColumn, 200);
    EXPECT_FALSE(TextAt(narrow.canvas(), longName));
    SetCutTextWatcher(before);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard[0].startsWith(longName + QStringLiteral(">Hemoglobina"))) << heard[0].toStdString();
    EXPECT_TRUE(heard[0].endsWith(QStringLiteral("..."))) << heard[0].toStdString();
    EXPECT_TRUE(TextAt(narrow.canvas(), heard[0].section(u'>', 1)));

    // Short names keep the narrowest column.
    t.filas.erase(t.filas.begin());
    EXPECT_EQ(Draw(t, 0, 0).fixedColumn, FixedXTDD);
}

TEST(DataTable, EmptyTableShowsTheEmptyMark)
{
    const DataTable none;
    const Drawn d = Draw(none, 0, 0);
    EXPECT_TRUE(TextAt(d.canvas(), QStringLiteral("<vacio>")));
}

} // namespace

namespace {

// The data table is drawn by the element "PtTablaDeDatos" and by any element
// whose "Tipo" is "TablaDeDatos" in any letter case.
TEST(DataTable, ElementMatchedByNameOrTipoInAnyCase)
{
    const struct {
        const char* name;
        const char* tipo;
        bool table;
    } cases[] = {
        {"PtTablaDeDatos", "", true},      {"PtOtra", "TablaDeDatos", true}, {"PtOtra", "tabladedatos", true},
        {"PtOtra", "TABLADEDATOS", true},  {"PtOtra", "Gráfico", false},     {"PtOtra", "", false},
    };
    for (const auto& c : cases) {
        PageElement e;
        e.name = QString::fromLatin1(c.name);
        e.label = {QStringLiteral("Título="), QStringLiteral("Tipo=") + QString::fromUtf8(c.tipo)};
        EXPECT_EQ(IsDataTableElement(e), c.table) << c.name << " " << c.tipo;
    }
}

} // namespace
