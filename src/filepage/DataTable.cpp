/*
 * Turns a patient's dated records into a grid of measurements and paints that grid.
 * LlenarTablaDeDatos numbers the fields, collects one value per day and field, names the columns
 * from the newest day and then builds the rows with ready-formatted cell texts. PintaTablaDeDatos
 * works from the finished grid: it walks the rows once for the scrolling value cells and again for
 * the fixed column of names, so both walks must advance the cursor by the same heights. The two
 * halves share the column names, where a "DIF" prefix marks a difference column and other names
 * are decoded as dates, and the "name|item|unit" form of Campo.
 */
#include "filepage/DataTable.h"

#include "core/ColourGeometry.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/SharedLists.h"
#include "core/TextRoutines.h"
#include "filepage/ElementRenderer.h"
#include "patients/AnalyserFieldReaders.h"
#include "patients/TanitaFields.h"
#include "patients/TanitaReader.h"
#include "patients/UnitModBio.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/CutTexts.h"

#include <QLinearGradient>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

// A record's table name is looked up here with a dot on each side, so the leading and trailing
// dots are needed and a part of a name does not match.
const QString MeasuredTables =
    QStringLiteral(".Antropometria.Pliegues.PlanDieta4.PlanEjercicios.Calorimetría.PesoIdeal.Percentiles.Riesgo."
                   "Perimetros.BioImpedancia.Valores.");

// One field of the list: a catalogue entry or a control-value parameter.
struct CampoTDD
{
    // For a catalogue entry the entry's index as text; for a parameter the field name under which
    // its value is read from a control record.
    QString id;
    QString Nombre;
    QString Unidad;
    QString Formato;
    // Set once a non-zero value is stored for the field on some day; fields without it get no row
    // of their own.
    bool Lleno = false;
    bool Visible = false;
};

// The values per visit day and field (`CdsValoresTDT`).
using ValueTable = std::map<int, std::map<int, double>>;

bool ieq(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool isZeroText(const QString& v)
{
    return v == QStringLiteral("0") || v == QStringLiteral("0,0");
}

double readAny(const QString& v)
{
    return StrToFloatAny(v, 0);
}

// The value of a catalogue entry in one record, as text.
QString valorDelCatalogo(const tCamposTanita& t, const QString& r, const QString& serial, const TBio& bio)
{
    // An entry with a CampoOrvane is read from the record's named fields and returns from that
    // branch, even when empty. The raw analyser line is used just for entries without one and for
    // "AF50".
    QString value;
    if (!t.CampoOrvane.isEmpty() && t.CampoOrvane != QStringLiteral("AF50")) {
        value = GetRegStr(r, t.CampoOrvane);
        if (GetRegInt(r, QStringLiteral("TipoEquipo"), 0) == ttIB230
            && (ieq(t.CampoOrvane, "Proteinas") || ieq(t.CampoOrvane, "Minerales") || ieq(t.CampoOrvane, "GrowthScore")))
            value.clear();
        if (value.isEmpty()) {
            // Other field names under which the same quantity may be stored. They are tried in
            // order while the value is empty, so "TBW" comes before "AguaTotal" for "ACT".
            static const std::pair<const char*, std::vector<const char*>> older[] = {
                {"MG", {"MasaGrasa"}}, {"MLG", {"MasaMagra"}}, {"ACT", {"TBW", "AguaTotal"}},
                {"IMC", {"BMI"}},      {"MB", {"KcBasal"}},
            };
            for (const auto& [name, alternatives] : older) {
                if (t.CampoOrvane != QLatin1String(name))
                    continue;
                for (const char* alt : alternatives) {
                    if (value.isEmpty())
                        value = GetRegStr(r, QLatin1String(alt));
                }
            }
        }
        // The stored index is replaced by its conversion through Im2mc180. GetRegInt gives 0 for a
        // missing field as well, so the text is checked too: a missing field stays empty, while a
        // stored "0" is still converted.
        if (t.CampoOrvane == QStringLiteral("IndiceMuscular")) {
            const int im = GetRegInt(r, QStringLiteral("IndiceMuscular"), 0);
            value = im == 0 && GetRegStr(r, QStringLiteral("IndiceMuscular")).isEmpty()
                        ? QString()
                        : QString::number(bio.Im2mc180(serial, im));
        }
        return value;
    }
    // From the raw analyser line.
    const int index = CampoTanita2InBodyIndex(t.CampoTanita);
    // With an InBody line the value is found by its position between "#" marks. A code without a
    // position falls through to the tagged search, where "#pH#-5.4#" gives "5,4" if the decimal
    // separator is a comma. A value with no closing "#" runs to the end of the line.
    if (IsInBodySerial(serial) && index > 0) {
        value = SepField(serial, index, u'#');
    } else if (!t.CampoTanita.isEmpty()) {
        const QString key = u'#' + t.CampoTanita + u'#';
        const qsizetype p = serial.indexOf(key);
        if (p >= 0) {
            const qsizetype from = p + key.size();
            const qsizetype end = serial.indexOf(u'#', from);
            value = serial.mid(from, end < 0 ? -1 : end - from);
            value.replace(u'.', Regional::DecimalSeparator);
            // Magnitudes: reactance and phase angle come signed from the line.
            value.remove(u'-');
        }
    }
    // A zero reading counts as not measured, so it neither fills a cell nor opens a row.
    if (readAny(value) == 0)
        value.clear();
    return value;
}

// Gives the untranslated group title, the first matching test deciding. An entry that matches none
// returns the title passed in, which is how it joins the group of the entries before it. The
// segment and impedance code lists are case-sensitive, as "FT" and "fT" are different codes.
QString grupoDe(const tCamposTanita& t, const QString& current)
{
    const QString& o = t.CampoOrvane;
    const QString& ct = t.CampoTanita;
    if (ieq(o, "mg") || ieq(ct, "bt"))
        return QStringLiteral("Composición Corporal");
    if (!ct.isEmpty() && QStringLiteral(".FT.fT.MT.mT.ST.sT.FR.fR.MR.mR.SR.sR.").contains(u'.' + ct + u'.'))
        return QStringLiteral("Composición Corporal Segmental");
    static const QStringList exact = {QStringLiteral("aH"), QStringLiteral("aM"),  QStringLiteral("UM"),
                                      QStringLiteral("aR"), QStringLiteral("GR"),  QStringLiteral("UA"),
                                      QStringLiteral("UR"), QStringLiteral("R20rl"), QStringLiteral("RR"),
                                      QStringLiteral("R100rl")};
    if (ieq(o, "Impedancia") || ieq(o, "RLimp") || ieq(ct, "R5tr") || ieq(ct, "R20tr") || ieq(ct, "GH")
        || ieq(ct, "UF") || ieq(ct, "RF") || exact.contains(ct))
        return QStringLiteral("Impedancias");
    if (ct == QStringLiteral("pH") || ct == QStringLiteral("pR"))
        return QStringLiteral("Angulos de Fase");
    if (o == QStringLiteral("Riesgo"))
        return QStringLiteral("Riesgo");
    if (o == QStringLiteral("Consumo"))
        return QStringLiteral("Plan de Ejercicios");
    if (o.startsWith(QStringLiteral("Pliegue"), Qt::CaseInsensitive) || o.startsWith(QStringLiteral("Perimetro"), Qt::CaseInsensitive)
        || ieq(o, "Brazo") || ieq(o, "Cintura") || ieq(o, "Cadera") || ieq(o, "Gemelo"))
        return QStringLiteral("Antropometría");
    return current;
}

// The words are replaced one after another in the same text: without a translation, "Phase angle
// Left Arm" becomes "A.F. Brazo Izq.".
QString textoImpedancia(QString texto, const std::function<QString(const QString&)>& tra)
{
    static const std::pair<const char*, const char*> words[] = {
        {"Left Arm", "Brazo Izq."},     {"Right Arm", "Brazo Der."},       {"Left Leg", "Pierna Izq."},
        {"Right Leg", "Pierna Der."},   {"Phase angle", "A.F."},           {"RA-LA", "B.Der. - B.Izq."},
        {"LL-LA", "P.Izq. - B.Izq."},   {"RL-LL", "P.Der. - P.Izq."},      {"RL-RA", "P.Der. - B.Der."},
    };
    for (const auto& [from, to] : words) {
        const QString t = QString::fromUtf8(to);
        texto.replace(QString::fromUtf8(from), tra ? tra(t) : t);
    }
    return texto;
}

// The number of a cell's text: up to the first blank, without thousands marks.
std::optional<double> numeroDeCelda(const QString& text)
{
    // With "." for thousands and "," for decimals, "1.234,5 kg" is cut to "1.234,5" and read as
    // 1234,5.
    QString n = text.section(u' ', 0, 0);
    n.remove(Regional::ThousandSeparator);
    double v = 0;
    if (!TryTextToFloat(n, v))
        return std::nullopt;
    return v;
}

// Step 9: the difference of this cell with the nearest newer one, written
// after that one. Control-value rows give no difference against a text that
// is not a number; catalogue rows count it as no change.
void diferencia(DataTableRow& row, const QStringList& columnas, int j, double value, const QString& formato, bool control)
{
    // Newer visits lie to the left, and cells are filled from left to right, so the difference
    // cells between j and the nearest filled date are still empty and get skipped. With 70,5 in
    // column 0, nothing in column 2 and 72 in column 4, the result 70,5 - 72 = -1,5 goes into
    // column 1.
    for (int i = j - 1; i >= 0; --i) {
        if (row.celdas[i].isEmpty())
            continue;
        const std::optional<double> newer = numeroDeCelda(row.celdas[i]);
        if (!newer && control)
            return;
        const double d = newer ? *newer - value : 0;
        QString text = d > 0 ? u'+' + FormatFloat(formato, d) : d < 0 ? FormatFloat(formato, d) : QStringLiteral("=");
        // A small change can round to nothing: 0,3 with the format "0" gives "+0", which is shown
        // as "=".
        if (!control && (text == QStringLiteral("0") || text == QStringLiteral("+0") || text == QStringLiteral("-0")))
            text = QStringLiteral("=");
        if (i + 1 < int(columnas.size()) && columnas[i + 1].startsWith(QStringLiteral("DIF")))
            row.celdas[i + 1] = text;
        return;
    }
}

// Dropping the time of day lets all records of one day share a column and a key in the value
// table.
int dayOf(TDateTime t)
{
    return int(std::floor(t));
}

} // namespace

// The comparison is case-sensitive and has to be, since "GR" is at 351 and "Gr" at 348. Two codes
// may share a position, as "Jl" and "R250la" do at 369. Positions start above 0, which leaves 0
// free to mean none.
int CampoTanita2InBodyIndex(const QString& s)
{
    static const std::pair<const char*, int> positions[] = {
        {"GR", 351},     {"RR", 361},     {"LR", 376},     {"GL", 352},     {"RL", 362},     {"LL", 377},
        {"Gr", 348},     {"R5tr", 350},   {"R20tr", 355},  {"R50tr", 360},  {"R100tr", 365}, {"Rr", 358},
        {"Lr", 373},     {"Gl", 349},     {"Rl", 359},     {"Ll", 374},     {"JR", 371},     {"JL", 372},
        {"Jr", 368},     {"Jl", 369},     {"R20la", 354},  {"R100la", 364}, {"R250la", 369}, {"R250tr", 370},
        {"R500tr", 375}, {"R20rl", 356},  {"R100rl", 366}, {"R250rl", 371}, {"R20ll", 357},  {"R100ll", 367},
        {"R250ll", 372}, {"R20ra", 353},  {"R100ra", 363}, {"R250ra", 368},
    };
    for (const auto& [code, position] : positions) {
        if (s == QLatin1String(code))
            return position;
    }
    return 0;
}

// "05032024" gives 5 March 2024. The text is cut at fixed places, so callers must keep "DIF"
// columns away from it.
TDateTime ColumnaAFecha(const QString& c)
{
    return EncodeDate(c.mid(4, 4).toInt(), c.mid(2, 2).toInt(), c.mid(0, 2).toInt());
}

// Works in stages that depend on each other: the field list fixes the field numbers, the records
// fill values and days, the days give the columns, and the rows are built last because each needs
// one cell per column. Records must come oldest first, as a later one overwrites an earlier one of
// the same day.
DataTable LlenarTablaDeDatos(const DataTableInput& in)
{
    DataTable table;
    static const std::vector<tCamposTanita> none;
    const std::vector<tCamposTanita>& catalogo = in.catalogo ? *in.catalogo : none;
    const auto tra = [&in](const QString& s) { return in.tra ? in.tra(s) : s; };
    static const TBio bio;

    // Field list: the catalogue, then the parameters.
    std::vector<CampoTDD> campos;
    // Catalogue positions of the entries treated specially, -1 when absent; the last match wins.
    // The control-value rows are built on reaching the analiticas entry, so without that entry
    // they do not appear.
    int fatMass = -1;
    int bodyType = -1;
    int analiticas = -1;
    for (int i = 0; i < int(catalogo.size()); ++i) {
        const tCamposTanita& t = catalogo[size_t(i)];
        campos.push_back({QString::number(i), t.TextoTanita, t.Unidad, t.Formato, false, t.Visible});
        if (ieq(t.CampoOrvane, "MG"))
            fatMass = i;
        if (ieq(t.CampoTanita, "bt"))
            bodyType = i;
        if (t.CampoOrvane == QStringLiteral("Analiticas"))
            analiticas = i;
    }
    // A field's number is its position in campos. Numbers below this one are also positions in the
    // catalogue, and those from here on are parameters; adding anything in between would break
    // both uses.
    const int firstParameter = int(campos.size());
    for (const ControlParameter& p : in.parametros) {
        QString nombre = p.Nombre;
        if (in.idiomaTraducido)
            nombre.replace(QStringLiteral("Campo "), tra(QStringLiteral("Campo")) + u' ');
        campos.push_back({p.id, nombre, p.Unidad, p.Formato, false, true});
    }

    ValueTable values;
    std::vector<int> days; // sorted, unique
    // Keeps the list sorted and free of repeats, because visits and control values arrive as two
    // separate lists that may name the same days.
    const auto addDay = [&days](int d) {
        const auto it = std::lower_bound(days.begin(), days.end(), d);
        if (it == days.end() || *it != d)
            days.insert(it, d);
    };
    const auto store = [&values, &campos](int day, int field, const QString& text) {
        // An empty or zero text stores nothing, so it does not erase what an earlier record gave:
        // 70 in the morning and a blank in the afternoon leave 70 for that day.
        if (text.isEmpty() || isZeroText(text))
            return false;
        campos[size_t(field)].Lleno = true;
        // Of two records of one day the newest (the later one) gives the value.
        values[day][field] = readAny(text);
        return true;
    };

    // Visits: the catalogue's values.
    for (const VisitRecord& v : in.registros) {
        if (v.Fecha < 1000 || v.Fecha > 99000)
            continue;
        if (v.Tabla.isEmpty() || !MeasuredTables.contains(u'.' + v.Tabla + u'.', Qt::CaseInsensitive))
            continue;
        const int day = dayOf(v.Fecha);
        const QString serial = GetRegStr(v.Campos, QStringLiteral("Serial"));
        for (int i = 0; i < int(catalogo.size()); ++i) {
            const tCamposTanita& t = catalogo[size_t(i)];
            if (!t.Visible)
                continue;
            // A stored fat mass also opens the body-type row, whose words below depend on the fat
            // mass and not on a body type having been read. The call to store comes first in the
            // condition so that it runs for each entry.
            if (store(day, i, valorDelCatalogo(t, v.Campos, serial, bio)) && i == fatMass && bodyType >= 0)
                campos[size_t(bodyType)].Lleno = true;
        }
        // The day gets its column even if no value was taken from the record.
        addDay(day);
    }
    // Visits: the control values.
    for (const QString& r : in.valores) {
        const double fecha = GetRegImporte(r, QStringLiteral("Fecha"));
        if (fecha < 1000 || fecha > 99000)
            continue;
        const int day = dayOf(fecha);
        for (int p = firstParameter; p < int(campos.size()); ++p)
            store(day, p, GetRegStr(r, campos[size_t(p)].id));
        addDay(day);
    }

    // Columns: the dates from the newest, each but the oldest followed by its
    // difference column.
    for (int i = int(days.size()) - 1; i >= 0; --i) {
        int y = 0, m = 0, d = 0;
        DecodeDate(days[size_t(i)], y, m, d);
        table.columnas << QStringLiteral("%1%2%3").arg(d, 2, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(y, 4, 10, QChar(u'0'));
        // Three days give five columns: newest date, DIF2, middle date, DIF1, oldest date. The
        // number is the position in days of the newer date of the pair.
        if (i > 0 && in.mostrarDiferencias)
            table.columnas << QStringLiteral("DIF%1").arg(i);
    }
    const int ncols = int(table.columnas.size());
    // Returns 0 for "no value", which the row loops below treat as an empty cell.
    const auto valueOf = [&values](int day, int field) -> double {
        const auto row = values.find(day);
        if (row == values.end())
            return 0;
        const auto v = row->second.find(field);
        return v == row->second.end() ? 0 : v->second;
    };
    const auto isDate = [&table](int j) { return !table.columnas[j].startsWith(QStringLiteral("DIF")); };
    // Each row starts with one empty cell per column, so cells can be set by column index and an
    // empty text means nothing was measured.
    const auto newRow = [ncols] {
        DataTableRow r;
        for (int j = 0; j < ncols; ++j)
            r.celdas << QString();
        return r;
    };

    // Rows; a patient without any value has none (not even the control
    // values' closing row), so the element shows its empty mark.
    table.open = true;
    if (std::none_of(campos.begin(), campos.end(), [](const CampoTDD& c) { return c.Lleno; }))
        return table;
    QString grupo;
    const double alturaFicha = GetRegImporte(in.regFichaPaciente, QStringLiteral("Altura"));
    const QString impedancias = tra(QStringLiteral("Impedancias"));
    const QString angulos = tra(QStringLiteral("Angulos de Fase"));
    for (int i = 0; i < int(catalogo.size()); ++i) {
        const tCamposTanita& t = catalogo[size_t(i)];
        if (!campos[size_t(i)].Lleno && i != analiticas)
            continue;
        if (i == analiticas) {
            // The control values, one row each, then the entry's own empty row.
            for (int p = firstParameter; p < int(campos.size()); ++p) {
                const CampoTDD& c = campos[size_t(p)];
                if (!c.Lleno)
                    continue;
                DataTableRow row = newRow();
                // The carried group title is left alone here, so an entry after this one that
                // starts no group continues the group from before the control values.
                row.Grupo = tra(QStringLiteral("Valores de Control"));
                row.Campo = c.Nombre + u'|' + c.id + u'|' + c.Unidad;
                const QString formato = c.Formato.isEmpty() ? QStringLiteral("#,##0.##") : c.Formato;
                for (int j = 0; j < ncols; ++j) {
                    if (!isDate(j))
                        continue;
                    const double v = valueOf(dayOf(ColumnaAFecha(table.columnas[j])), p);
                    if (v == 0)
                        continue;
                    // The blank before the unit matters: reading the number back for a difference
                    // and aligning the text when drawn both cut at the first blank. Trimming
                    // removes it when there is no unit.
                    row.celdas[j] = (FormatFloat(formato, v) + u' ' + c.Unidad).trimmed();
                    if (in.mostrarDiferencias)
                        diferencia(row, table.columnas, j, v, formato, true);
                }
                table.filas.push_back(row);
            }
            // This row has no group and no name. When painted after the control values, its empty
            // group differs from theirs and so takes the height of a blank title.
            table.filas.push_back(newRow());
            continue;
        }
        // The group title carries over from row to row until an entry
        // starts another.
        grupo = grupoDe(t, grupo);
        const QString titulo = grupo.isEmpty() ? QString() : tra(grupo);
        // The group was already updated above, so an entry that starts no group and follows a
        // hidden impedance entry inherits that group and is hidden with it. Titles are compared
        // after translation on both sides.
        if (in.ocultarImpedancias && !titulo.isEmpty() && (titulo == impedancias || titulo == angulos))
            continue;
        DataTableRow row = newRow();
        row.Grupo = titulo;
        const QString texto = t.TextoOrvane;
        if (titulo == impedancias || titulo == angulos)
            row.Campo = textoImpedancia(texto, in.tra);
        else
            row.Campo = tra(GetFieldNameInBody(texto, false, in.usarMasaMuscularTotal, in.esInBody));
        if (texto.isEmpty())
            row.Campo = t.CampoOrvane;
        row.Campo += u'|' + t.CampoOrvane + u'|' + t.Unidad;
        // An entry without a CampoOrvane is identified by its analyser code, for example "CT_GH",
        // so that the item part is still there for the check on items hidden from reports.
        if (t.CampoOrvane.isEmpty())
            row.Campo = PipeSetItem(row.Campo, 2, QStringLiteral("CT_") + t.CampoTanita);
        const QString unidad = u' ' + tra(t.Unidad);
        const bool esTipo = ieq(t.CampoTanita, "bt");
        for (int j = 0; j < ncols; ++j) {
            if (!isDate(j))
                continue;
            const int day = dayOf(ColumnaAFecha(table.columnas[j]));
            // A day with a column but no stored value of any field stays blank, which also keeps
            // the height from the patient's file out of it.
            if (values.find(day) == values.end())
                continue;
            double v = valueOf(day, i);
            // The file's height fills the days whose visit recorded none, but the row itself
            // exists only if some visit did record one.
            if (v == 0 && t.CampoOrvane == QStringLiteral("Altura"))
                v = alturaFicha;
            // On a day with a fat mass the type is shown as a word: 2 gives "Atlético", and
            // anything else, a missing type included, gives "Normal". Without a fat mass the code
            // below shows the stored number, if there is one.
            if (esTipo && fatMass >= 0 && valueOf(day, fatMass) > 0) {
                row.celdas[j] = tra(v == 2 ? QStringLiteral("Atlético") : QStringLiteral("Normal"));
                continue;
            }
            if (v == 0)
                continue;
            row.celdas[j] = WeightText(t.Formato, unidad, false, v).trimmed();
            if (!esTipo && in.mostrarDiferencias)
                diferencia(row, table.columnas, j, v, t.Formato, false);
        }
        table.filas.push_back(row);
    }
    table.open = true;
    return table;
}

namespace {

void regla(TextCursor& c, int y)
{
    // Callers use this in every pass; the check here keeps layout passes from drawing. The half
    // pixel centres the line on one row of pixels.
    if (c.pass == 0)
        c.canvas.drawLine(QPointF(0, y + 0.5), QPointF(c.canvas.size().width(), y + 0.5),
                          QPen(MixColor(QColor(Qt::white), 32, QColor(0, 0, 0x80))));
}

// Where a cell's text starts so that it stands on its anchor x.
double inicioDeCelda(const TextCursor& c, const QString& text, int x)
{
    // Lines up the whole-number digits: "72,5 kg" and "72 kg" both start at x less the width of
    // "72". A bare number ends at x, and a word such as "Normal" is centred on it.
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0)
        return x - c.canvas.textWidth(text.left(comma));
    const qsizetype space = text.indexOf(u' ');
    if (space >= 0)
        return x - c.canvas.textWidth(text.left(space));
    double v = 0;
    if (TryTextToFloat(text, v))
        return x - c.canvas.textWidth(text);
    return x - c.canvas.textWidth(text) / 2;
}

QColor colorDeCelda(const DataTableEnv& env, const QString& text, const QString& campo)
{
    // Lets the page change the green or red according to the row's field. It receives the whole
    // "name|item|unit" text; the grey for no change does not pass through it.
    const auto segun = [&env, &campo](const QColor& colour) {
        return env.colorSegunCampo ? env.colorSegunCampo(colour, campo) : colour;
    };
    if (text.startsWith(u'+'))
        return segun(QColor(0, 0x80, 0));
    if (text.startsWith(u'-'))
        return segun(QColor(0xFF, 0, 0));
    if (text.startsWith(u'=') || text == QStringLiteral("0"))
        return QColor(0x80, 0x80, 0x80);
    return env.colorTexto;
}

bool mismoDia(TDateTime a, TDateTime b)
{
    return std::floor(a) == std::floor(b);
}

} // namespace

// In a table 800 wide, a name of 200,3 gives 201 + 25 = 226, and one of 500 is held to 400. In a
// table 300 wide half would be 150, but the minimum of 180 wins.
int AnchoColumnaFija(double anchoNombre, int anchoTabla)
{
    const int ancho = int(std::ceil(anchoNombre)) + 25;
    return std::max(FixedXTDD, std::min(ancho, anchoTabla / 2));
}

// The cursor has to move by the same amounts in both passes, because the layout pass measures the
// height that the drawing pass will fill. Only the drawing calls are tied to pass 0; the steps of
// Y are not.
void PintaTablaDeDatos(TextCursor& c, int pass, const DataTableEnv& env)
{
    c.Y = 5;
    const DataTable* t = env.tabla;
    if (!t || t->isEmpty()) {
        if (pass == 0) {
            const QString vacio = c.tra ? c.tra(QStringLiteral("vacio")) : QStringLiteral("vacio");
            c.canvas.drawText(QPointF(c.X, c.Y), u'<' + vacio + u'>', c.colorTexto);
        }
        c.NuevaLinea(1);
        return;
    }
    const int width = c.canvas.size().width();
    const int ncols = int(t->columnas.size());
    const QColor banda = [&env] {
        QColor b = MixColor(env.colorLinea, 20, QColor(Qt::black));
        b.setAlpha(32);
        return b;
    }();
    // The 40 pixels past the right edge let in a cell whose anchor is outside but whose text
    // starts inside.
    const auto visible = [width](int x) { return x >= 0 && x <= width + 40; };
    // The fixed column as wide as its longest name (in the rows' size 10)
    // within half the table; the value columns move right by what it adds.
    int fija = FixedXTDD;
    {
        const QFont font = c.canvas.font();
        // Names are measured in the size in which the rows draw them, and the caller's font is put
        // back before the header is laid out.
        c.setFontSize(10);
        double nombre = 0;
        for (const DataTableRow& row : t->filas)
            nombre = std::max(nombre, c.canvas.textWidth(PipeItem(row.Campo, 1)));
        c.canvas.setFont(font);
        fija = AnchoColumnaFija(nombre, width);
    }
    if (env.columnaFija)
        env.columnaFija(fija);
    // Less offset means further right: a fixed column of 226 takes 46 off, so without scrolling
    // the first cell anchor moves from 210 to 256.
    const int offsetX = env.offsetX - (fija - FixedXTDD);
    // A header text centred on its anchor; one wider than the 80 px between
    // two anchors is drawn in a smaller size, so neighbouring headers never overlap.
    const auto header = [&c](int x, const QString& text, const QColor& colour) {
        constexpr double room = 76;
        const QFont font = c.canvas.font();
        for (int size = font.pointSize() - 1; c.canvas.textWidth(text) > room && size >= 6; --size) {
            QFont smaller = font;
            smaller.setPointSize(size);
            c.canvas.setFont(smaller);
        }
        c.canvas.drawText(QPointF(x - c.canvas.textWidth(text) / 2, c.Y), text, colour);
        c.canvas.setFont(font);
    };

    // Header.
    if (pass == 0) {
        for (int j = 0; j < ncols; ++j) {
            const int x = 215 + 80 * j - offsetX;
            // Anchors grow by 80 per column, so nothing after this one can be in view.
            if (x > width + 40)
                break;
            if (!visible(x))
                continue;
            const QString& name = t->columnas[j];
            if (name.startsWith(QStringLiteral("DIF"))) {
                if (j == 0 || j + 1 >= ncols)
                    continue;
                // The neighbours on the left and right are the newer and the older date: 15 March
                // and 1 March give "+14 días".
                const double dias = ColumnaAFecha(t->columnas[j - 1]) - ColumnaAFecha(t->columnas[j + 1]);
                const QString text = u'+' + FormatFloat(QStringLiteral("0"), dias) + u' '
                                     + (c.tra ? c.tra(QStringLiteral("días")) : QStringLiteral("días"));
                header(x, text, QColor(0x80, 0x80, 0x80));
            } else {
                const TDateTime fecha = ColumnaAFecha(name);
                if (mismoDia(fecha, env.fechaSeleccionada))
                    c.canvas.fillRect(QRectF(x - 44, 0, 92, c.Y + c.canvas.textHeight() + 5), QBrush(banda));
                header(x, FormatDateTime(QStringLiteral("ddddd"), fecha), Qt::black);
            }
        }
    }
    c.NuevaLinea(1);
    c.Y += 10;

    // Value rows.
    QString previo;
    for (const DataTableRow& row : t->filas) {
        // A new group takes 5, one line at size 12 and 10 more. The walk over the fixed column
        // spends the same 5, line, 5 and 5 around its rules, and each row there adds its line and
        // 10 as here. Change one and the names no longer stand beside their values.
        if (row.Grupo != previo) {
            previo = row.Grupo;
            c.Y += 5;
            c.setFontSize(12);
            c.NuevaLinea(1);
            c.Y += 10;
            c.setFontSize(10);
        }
        if (pass == 0) {
            const int alto = int(std::lround(c.canvas.textHeight()));
            for (int j = 0; j < ncols; ++j) {
                const int x = AnclaDeColumna(j + 2, offsetX);
                if (x > width + 40)
                    break;
                if (!visible(x))
                    continue;
                const QString& text = row.celdas.value(j);
                const bool dif = t->columnas[j].startsWith(QStringLiteral("DIF"));
                // Painted before the check for an empty text, so the band of the selected day has
                // no gaps. It meets the header's band exactly: 210 - 39 and 215 - 44 are both 171.
                if (!dif && mismoDia(ColumnaAFecha(t->columnas[j]), env.fechaSeleccionada))
                    c.canvas.fillRect(QRectF(x - 39, c.Y - 5, 92, alto + 10), QBrush(banda));
                if (text.isEmpty())
                    continue;
                const QColor colour = dif ? colorDeCelda(env, text, row.Campo) : env.colorTexto;
                c.canvas.drawText(QPointF(inicioDeCelda(c, text, x), c.Y), text, colour);
            }
        }
        c.Y += 5;
        c.NuevaLinea(1);
        c.Y += 5;
    }
    const int finalY = c.Y;

    // Fades at the right edge, and over the fixed column when scrolled: 21
    // pixels going from clear to the background colour (one gradient fill:
    // 21 full-height fills of their own cost the raster engine far more).
    if (pass == 0) {
        const int alto = c.canvas.size().height();
        const auto fade = [&c, &env, alto](int x, bool haciaFondo) {
            // The clear end is the background colour with no opacity, so the gradient changes only
            // in strength and not in tint.
            QColor clear = env.colorFondo;
            clear.setAlpha(0);
            QLinearGradient g(QPointF(x, 0), QPointF(x + 21, 0));
            g.setColorAt(0, haciaFondo ? clear : env.colorFondo);
            g.setColorAt(1, haciaFondo ? env.colorFondo : clear);
            c.canvas.fillRect(QRectF(x, 0, 21, alto), QBrush(g));
        };
        fade(width - 21, true);
        // Tests the real scroll, as the local offsetX also holds the shift for a wider column. The
        // cells that slid to the left are covered here, which is why the names can be drawn only
        // after this point.
        if (env.offsetX > 0) {
            c.canvas.fillRect(QRectF(0, 0, fija, alto), QBrush(env.colorFondo));
            fade(fija, false);
        }
    }

    // The fixed column: group titles, names and rules.
    c.X = 5;
    c.Y = 5;
    c.NuevaLinea(1);
    c.Y += 5;
    regla(c, c.Y);
    regla(c, c.Y + 1);
    c.Y += 5;
    // Without this, a first group equal to the last one of the value walk would lose its title and
    // its height.
    previo.clear();
    int n = 0;
    for (const DataTableRow& row : t->filas) {
        ++n;
        if (row.Grupo != previo) {
            previo = row.Grupo;
            c.Y += 5;
            c.setFontSize(12);
            if (pass == 0)
                c.canvas.drawText(QPointF(5, c.Y), row.Grupo, Qt::black);
            c.NuevaLinea(1);
            c.Y += 5;
            regla(c, c.Y);
            regla(c, c.Y + 1);
            c.Y += 5;
            c.setFontSize(10);
        }
        const QString nombre = PipeItem(row.Campo, 1);
        QString shown = nombre;
        // The 25 pixels are those AnchoColumnaFija adds to the name, so names are cut only when
        // half the table was too narrow for them. Letters are dropped until the name fits with its
        // dots, down to three at the least.
        if (c.canvas.textWidth(shown) > fija - 25) {
            while (shown.size() >= 4 && c.canvas.textWidth(shown + QStringLiteral("...")) > fija - 25)
                shown.chop(1);
            shown += QStringLiteral("...");
            if (pass == 0)
                NoteCutText(nombre, shown);
        }
        const QString item = PipeItem(row.Campo, 2);
        const bool oculto = env.ocultoEnInformes && !item.isEmpty() && env.ocultoEnInformes(item);
        if (pass == 0) {
            c.canvas.drawText(QPointF(5, c.Y), shown, oculto ? MixColor(QColor(Qt::black), 50, QColor(Qt::red)) : QColor(Qt::black));
            // The nameless closing row of the control values gets no zone. The zone covers the
            // text as shown, while the hint carries the full name.
            if (env.agregaZona && !nombre.isEmpty()) {
                const QString hint = (c.tra ? c.tra(QStringLiteral("Mostrar Evolución de")) : QStringLiteral("Mostrar Evolución de"))
                                     + u' ' + nombre;
                env.agregaZona(QRect(5, c.Y, int(std::ceil(c.canvas.textWidth(shown))), int(std::lround(c.canvas.textHeight()))),
                               n, hint);
            }
        }
        c.NuevaLinea(1);
        c.Y += 5;
        regla(c, c.Y);
        c.Y += 5;
    }
    // The element ends below the lower of the two walks.
    c.Y = std::max(c.Y, finalY);
    c.NuevaLinea(1);
}
