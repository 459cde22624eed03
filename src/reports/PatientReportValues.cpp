/*
 * Builds the texts and cells that the report prints, with functions that work from their arguments
 * and keep no results between calls. RptGetValue is the centre: it turns a bracketed name into
 * text from the ValueEnv, largely by reading items out of the bioimpedance record. Beside it stand
 * builders for the patient card, the segmental cells, the data table's columns, the typology name,
 * the titles and file names, and the built-in chart styles. Translation goes through a function
 * that may be null, in which case the Spanish text is used.
 */
#include "reports/PatientReportValues.h"

#include "core/ClinicalFormulas.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/RecordTextLib.h"
#include "core/SharedLists.h"
#include "patients/UnitLibBio.h"
#include "patients/UnitModBio.h"

#include <QRegularExpression>

namespace patientreport {

namespace {

const QString NoValue = QStringLiteral("- - -");
const QString CrLf = QStringLiteral("\r\n");

// A null translator leaves the text as it is, so callers need no check of their own.
QString tr(const Translate& tra, const QString& s)
{
    return tra ? tra(s) : s;
}

QString tr8(const Translate& tra, const char* s)
{
    return tr(tra, QString::fromUtf8(s));
}

QString withUnit(double v, const QString& unit)
{
    return FormatFloat(QStringLiteral("0.#"), v) + u' ' + unit;
}

QString range(double a, double b, const QString& unit)
{
    return FormatFloat(QStringLiteral("0.#"), a) + QStringLiteral(" - ") + FormatFloat(QStringLiteral("0.#"), b) + u' ' + unit;
}

} // namespace

// Ids may be separated by tildes or bars. An id the lookup cannot name is printed in angle
// brackets rather than dropped, and the last item ends with a full stop: one known as Hierro
// followed by an unknown 7 gives "Hierro, <7>."
QString ListaMedicamentos(const QString& ids, const std::function<QString(const QString&)>& nombre)
{
    QString list = ids;
    list.replace(u'~', u'|');
    const int n = PipeCountLib(list);
    if (n == 0)
        return QString();
    QString out;
    for (int i = 1; i <= n; ++i) {
        const QString id = PipeItemLib(list, i).trimmed();
        QString name = nombre ? nombre(id) : QString();
        if (name.isEmpty())
            name = u'<' + id + u'>';
        out += name + (i < n ? QStringLiteral(", ") : QStringLiteral("."));
    }
    return out;
}

// Compares the trimmed name with the known ones, ignoring case, and returns at the first match.
// Zero is not handled alike: some measurements show the dashes of NoValue, while others, such as
// Peso, print 0. A name that matches nothing comes back in quotes, so a new field needs its own
// branch before the last line.
QString RptGetValue(const QString& rawName, const ValueEnv& e)
{
    const QString name = rawName.trimmed();
    const auto is = [&](const char* n) { return name.compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0; };
    const auto bio = [&](const char* item) { return GetRegImporteLib(e.regBioimpedancia, QString::fromUtf8(item)); };
    const QString kg = tr8(e.tra, "kg");
    // Age at the selected record's date, used for the fat cut-offs and the AEC and AIC references.
    // The printed Edad uses the date inside the bioimpedance record instead.
    const int edadRegistro = AnyosEntreFechas(e.nacimiento, e.fechaRegistroSel);
    const auto cortes = [&](int& bajo, int& saludable) {
        int alto = 0;
        Bio().CortesGrasa(e.usarGrasaDir, e.masculino, edadRegistro, bajo, saludable, alto);
    };

    if (is("TxtMM"))
        return tr(e.tra, e.nombreMasaMuscular.isEmpty() ? QStringLiteral("Masa Muscular Total") : e.nombreMasaMuscular);
    if (is("KgMM"))
        return FormatFloat(QStringLiteral("0.#"), bio("MasaMuscular"));
    if (is("EstadoMM"))
        return tr(e.tra, Bio().MasaMuscularIdeal.TextoSegunSexoyAltura(bio("MasaMuscular"), e.masculino, bio("Altura")));
    if (is("QQQ"))
        return QStringLiteral("QQQ");
    if (is("Pie1"))
        return e.practica;
    if (is("Pie2"))
        return tr8(e.tra, "Este informe tiene solamente carácter informativo.");
    if (is("NotasG"))
        return e.notasPublicas;
    if (is("NotasP"))
        return e.notasPrivadas;
    if (is("CondicionesDieta"))
        return e.condicionesDieta ? e.condicionesDieta() : QString();
    if (is("Medicamentos"))
        return ListaMedicamentos(GetRegStrLib(e.regFichaPaciente, QStringLiteral("Medicamentos")), e.medicamento);
    if (is("Fecha"))
        return FormatDateTime(QStringLiteral("dddd"), e.hoy) + QStringLiteral(", ")
               + FormatDateTime(QStringLiteral("d mmmm yyyy"), e.hoy);
    if (is("Saldo"))
        return CurrencyText(e.saldo);
    if (is("Pagina"))
        return QStringLiteral("Página [Page#] de [TotalPages#]");
    if (is("Consumo"))
        return FormatFloat(QStringLiteral("#,##0"), GetRegImporteLib(e.regPlanDeEjercicios, QStringLiteral("Consumo")));
    if (is("Paciente"))
        return e.nombrePaciente.toUpper();
    // Entries 2 to 6 are the cover text, since 0 and 1 serve Centro and Doctor. Empty entries stay
    // as blank lines, and a "<cr>" inside one becomes a further break.
    if (is("TextoPortada")) {
        QStringList lines;
        for (int i = 2; i < 7; ++i)
            lines << e.lineas[i];
        QString t = lines.join(CrLf);
        t.replace(QStringLiteral("<cr>"), CrLf);
        return t;
    }
    if (is("Centro"))
        return e.lineas[0];
    if (is("Doctor"))
        return e.lineas[1];
    if (is("Firmado"))
        return tr8(e.tra, "Firmado");
    if (is("Titulo"))
        return e.titulo;
    if (is("TDDCampo"))
        return PipeItemLib(e.tddCampo, 1);
    if (name.startsWith(QStringLiteral("TraCC:"), Qt::CaseInsensitive))
        return tr(e.tra, name.mid(6)).toUpper();
    if (name.startsWith(QStringLiteral("Tra:"), Qt::CaseInsensitive))
        return tr(e.tra, name.mid(4));
    if (is("FechaReg"))
        return FormatDateTime(QStringLiteral("dd/mm/yyyy"), bio("Fecha"));
    if (is("Altura"))
        return HeightText(QStringLiteral("0.#"), u' ' + tr8(e.tra, "cm"), bio("Altura"));
    if (is("Sexo"))
        return tr8(e.tra, e.masculino ? "Masculino" : "Femenino");
    if (is("Tipo"))
        return tr8(e.tra, GetRegIntLib(e.regBioimpedancia, QStringLiteral("TipoCuerpo"), 0) == 2 ? "Atlético" : "Normal");
    if (is("Edad"))
        return QString::number(CalculaEdad(e.nacimiento, bio("Fecha"))) + u' ' + tr8(e.tra, "Años");
    if (is("Peso"))
        return withUnit(bio("Peso"), kg);
    if (is("MG"))
        return withUnit(bio("MG"), kg);
    if (is("%MG"))
        return FormatFloat(QStringLiteral("0.#"), bio("PorFat")) + u'%';
    // Zero counts as not measured here and prints dashes; MM, MO, VF, AEC and AIC follow the same
    // rule.
    if (is("EM")) {
        const double v = bio("EdadMetabolica");
        return v == 0 ? NoValue : withUnit(v, tr8(e.tra, "Años"));
    }
    if (is("MLG"))
        return withUnit(bio("MLG"), kg);
    if (is("MM")) {
        const double v = bio("MasaMuscular");
        return v == 0 ? NoValue : withUnit(v, kg);
    }
    if (is("MO")) {
        const double v = bio("MasaOsea");
        return v == 0 ? NoValue : withUnit(v, kg);
    }
    if (is("IMC"))
        return FormatFloat(QStringLiteral("0.#"), bio("IMC"));
    if (is("MB"))
        return FormatFloat(QStringLiteral("#,##0"), bio("MB"));
    if (is("VF")) {
        const double v = bio("PorGrasaVisceral");
        return v == 0 ? NoValue : FormatFloat(QStringLiteral("0"), v);
    }
    if (is("ACT"))
        return withUnit(bio("ACT"), kg);
    if (is("PorACT")) {
        // A zero weight gives 0% instead of a division by zero; ACT 42 at Peso 70 gives 60%.
        const double peso = bio("Peso");
        return FormatFloat(QStringLiteral("0.#"), peso == 0 ? 0 : bio("ACT") * 100 / peso) + u'%';
    }
    if (is("AECACT")) {
        const double act = bio("ACT");
        const double v = act == 0 ? 0 : bio("AEC") / act;
        return v == 0 ? NoValue : FormatFloat(QStringLiteral("0.#"), v);
    }
    if (is("AEC")) {
        const double v = bio("AEC");
        return v == 0 ? NoValue : withUnit(v, kg);
    }
    if (is("AIC")) {
        const double v = bio("AIC");
        return v == 0 ? NoValue : withUnit(v, kg);
    }
    if (is("Rango%MG")) {
        int bajo = 0, saludable = 0;
        cortes(bajo, saludable);
        return QString::number(bajo) + QStringLiteral(" - ") + QString::number(saludable) + u'%';
    }
    if (is("RangoPeso")) {
        // Turns the body mass index round: the limits 18.6 and 25 times the squared height in
        // metres. At 200 cm that is 74.4 to 100 kg. RangoIMC prints the same limits as fixed text,
        // so both must change together.
        const double h = bio("Altura") / 100;
        return range(18.6 * h * h, 25 * h * h, kg);
    }
    if (is("RangoIMC"))
        return QStringLiteral("18,6 - 25");
    const double peso = bio("Peso");
    // These kilogram ranges share the fat cut-offs. Lean mass is what fat leaves, so its low end
    // comes from the healthy cut-off and its high end from the low one. At 80 kg with cut-offs 10
    // and 20, RangoMG is 8 to 16 kg and RangoMLG 64 to 72 kg.
    if (is("RangoMG") || is("RangoMLG") || is("RangoMM")) {
        if (peso == 0)
            return NoValue;
        int bajo = 0, saludable = 0;
        cortes(bajo, saludable);
        if (is("RangoMG"))
            return range(peso / 100 * bajo, peso / 100 * saludable, kg);
        if (is("RangoMLG"))
            return range(peso / 100 * (100 - saludable), peso / 100 * (100 - bajo), kg);
        // The muscle range is the lean range less bone, so it cannot be given without a bone
        // value. In the example above, 3 kg of bone gives 61 to 69 kg.
        const double mo = bio("MasaOsea");
        if (mo == 0)
            return NoValue;
        return range(peso / 100 * (100 - saludable) - mo, peso / 100 * (100 - bajo) - mo, kg);
    }
    if (is("RangoGV"))
        return QStringLiteral("0 - 13");
    // Known names with no range to show; without this branch they would print in quotes.
    if (is("RangoMB") || is("RangoMO"))
        return QString();
    if (is("Rango%ACT"))
        return e.masculino ? QStringLiteral("50 - 65") : QStringLiteral("45 - 60");
    // Applies the percentages that Rango%ACT prints as text, so the two must agree: a man of 80 kg
    // gets 40 to 52 kg.
    if (is("RangoACT")) {
        if (peso == 0)
            return NoValue;
        return e.masculino ? range(peso / 100 * 50, peso / 100 * 65, kg) : range(peso / 100 * 45, peso / 100 * 60, kg);
    }
    if (is("RangoAEC") || is("RangoAIC")) {
        const double act = bio("ACT");
        if (act == 0)
            return NoValue;
        // The reference is a percentage of ACT, and the range spans five points on each side. With
        // ACT 40 and a reference of 40 the result is 14 to 18 kg.
        const double r = is("RangoAEC") ? Bio().AECNormalReferenceValue(e.masculino, edadRegistro)
                                        : Bio().AICNormalReferenceValue(e.masculino, edadRegistro);
        return range(act / 100 * (r - 5), act / 100 * (r + 5), kg);
    }
    if (is("RangoAECACT"))
        return QStringLiteral("0,3 - 0,45");
    return u'"' + name + u'"';
}

// Builds the card as lines with tags that set the values in bold. The company form leaves out sex,
// height, birth date, age and pathology. Age is counted to hoy, not to the date of a measurement.
QString FichaPacienteTexto(const QString& reg, const QString& nombre, bool masculino, TDateTime nacimiento, TDateTime hoy,
                           const Translate& tra)
{
    const auto item = [&](const char* n) { return GetRegStrLib(reg, QString::fromUtf8(n)); };
    const auto label = [&](const char* n) { return tr8(tra, n); };
    // Line breaks in the address arrive as the literal text <13><10> and become real ones here.
    QString direccion = item("Direccion");
    direccion.replace(QStringLiteral("<13><10>"), CrLf);
    if (GetRegBoolLib(reg, QStringLiteral("EsEmpresa"), false)) {
        return label("Razón Social") + QStringLiteral(": <b>") + nombre + QStringLiteral("</b>") + CrLf
               + QStringLiteral("</b>") + label("Teléfono") + QStringLiteral(": <b>") + item("Telefono")
               + QStringLiteral("</b>   ") + label("DNI/NIF") + QStringLiteral(": <b>") + item("Nif") + CrLf
               + QStringLiteral("</b>") + label("Email") + QStringLiteral(": <b>") + item("Email") + CrLf
               + QStringLiteral("</b>") + label("Dirección") + QStringLiteral(": <b>") + direccion;
    }
    return label("Nombre") + QStringLiteral(": <b>") + nombre + QStringLiteral("</b>") + CrLf + label("Sexo")
           + QStringLiteral(": <b>") + label(masculino ? "Masculino" : "Femenino") + QStringLiteral("</b>   ")
           + label("Altura") + QStringLiteral(": <b>")
           + HeightText(QStringLiteral("0"), QStringLiteral(" cm"), GetRegFloatLib(reg, QStringLiteral("Altura")))
           + QStringLiteral("</b>   ") + label("Fecha de Nacimiento") + QStringLiteral(": <b>")
           + FormatDateTime(QStringLiteral("dd/mm/yyyy"), nacimiento) + QStringLiteral("</b>   ") + label("Edad")
           + QStringLiteral(": <b>") + QString::number(CalculaEdad(nacimiento, hoy)) + u' ' + label("Años") + CrLf
           + QStringLiteral("</b>") + label("Teléfono") + QStringLiteral(": <b>") + item("Telefono")
           + QStringLiteral("</b>   ") + label("Patología") + QStringLiteral(": <b>") + item("SS")
           + QStringLiteral("</b>   ") + label("DNI/NIF") + QStringLiteral(": <b>") + item("Nif") + CrLf
           + QStringLiteral("</b>") + label("Email") + QStringLiteral(": <b>") + item("Email") + CrLf
           + QStringLiteral("</b>") + label("Dirección") + QStringLiteral(": <b>") + direccion;
}

QString MiniFichaTexto(bool masculino, TDateTime nacimiento, TDateTime hoy, double alturaCm, double mb, const Translate& tra)
{
    const QString gap = QStringLiteral("    ");
    return tr8(tra, "Sexo") + QStringLiteral(": ") + tr8(tra, masculino ? "Masculino" : "Femenino") + gap
           + tr8(tra, "Edad") + QStringLiteral(": ") + QString::number(CalculaEdad(nacimiento, hoy)) + u' '
           + tr8(tra, "Años") + gap + tr8(tra, "Altura") + QStringLiteral(": ")
           + HeightText(QStringLiteral("0"), u' ' + tr8(tra, "cm"), alturaCm) + gap + tr8(tra, "Metabolismo Basal")
           + QStringLiteral(": ") + FormatFloat(QStringLiteral("#,##0"), mb) + u' ' + tr8(tra, "kcal");
}

// A zero item gives an empty cell. The share line appears only for a positive total, which also
// keeps the division defined: 2.5 kg of a total of 20 adds 12.5 %. Passing 0 as the total leaves
// the share out.
QString FormatearCeldaSegmental(const QString& label, const QString& item, double total, const QString& regBio,
                                const Translate& tra)
{
    const double v = GetRegImporteLib(regBio, item);
    if (v == 0)
        return QString();
    QString t = QStringLiteral("<b>") + tr(tra, label) + QStringLiteral("</b>:") + CrLf
                + FormatFloat(QStringLiteral("0.0"), v) + QStringLiteral(" kg.");
    if (total > 0)
        t += CrLf + FormatFloat(QStringLiteral("0.0"), v * 100 / total) + QStringLiteral(" %");
    return t;
}

// Reads the cell from the memo's name: "Sh", two letters of segment, then up to three of column.
// An empty string means a known cell that stays blank, nullopt a name that is not one of these
// cells. "ShRAFAT" gives segment RA and column FAT, which prints item raffm under the label MLG
// with its share of weight less fat.
std::optional<QString> TextoCeldaSegmental(const QString& memoName, const QString& regBio, const Translate& tra)
{
    if (!memoName.startsWith(QStringLiteral("Sh"), Qt::CaseInsensitive))
        return std::nullopt;
    const QString seg = memoName.mid(2, 2).toUpper();
    const QString col = memoName.mid(4, 3).toUpper();
    if (col == QLatin1String("NP"))
        return tr8(tra, "% respecto al compartimento");
    static const char* const titulos[][2] = {{"TO", "TOTAL"},          {"TR", "Tronco"},
                                             {"RA", "Brazo Derecho"},  {"LA", "Brazo Izquierdo"},
                                             {"RL", "Pierna Derecha"}, {"LL", "Pierna Izquierda"}};
    if (col == QLatin1String("TIT")) {
        for (const auto& t : titulos)
            if (seg == QLatin1String(t[0]))
                return tr8(tra, t[1]);
        return std::nullopt;
    }
    const double peso = GetRegImporteLib(regBio, QStringLiteral("Peso"));
    const double mg = GetRegImporteLib(regBio, QStringLiteral("MG"));
    const double mm = GetRegImporteLib(regBio, QStringLiteral("MasaMuscular"));
    if (seg == QLatin1String("TO")) {
        static const char* const cols[][3] = {{"ACT", "Peso", "Peso"},
                                              {"FAT", "MG", "MG"},
                                              {"FFM", "MLG", "MLG"},
                                              {"MM", "MM", "MasaMuscular"},
                                              {"IMP", "ACT", "ACT"}};
        for (const auto& c : cols)
            if (col == QLatin1String(c[0]))
                return FormatearCeldaSegmental(QString::fromUtf8(c[1]), QString::fromUtf8(c[2]), 0, regBio, tra);
        return std::nullopt;
    }
    // Record items are the lower-case segment plus a suffix. In these rows the column code does
    // not name the quantity printed: ACT prints fat, FAT lean mass and FFM muscle, each against
    // the whole body's amount.
    const QString code = seg.toLower();
    if (col == QLatin1String("ACT"))
        return FormatearCeldaSegmental(QStringLiteral("MG"), code + QStringLiteral("fat"), mg, regBio, tra);
    if (col == QLatin1String("FAT"))
        return FormatearCeldaSegmental(QStringLiteral("MLG"), code + QStringLiteral("ffm"), peso - mg, regBio, tra);
    if (col == QLatin1String("FFM"))
        return FormatearCeldaSegmental(QStringLiteral("MM"), code + QStringLiteral("pmm"), mm, regBio, tra);
    if (col == QLatin1String("MM") || col == QLatin1String("IMP"))
        return QString();
    return std::nullopt;
}

// The number follows a four-character prefix, so "Memo7" gives 7. A name without a number gives
// 999, which CeldaCabecera and CeldaValor reject as out of range for a list of fewer than 1001
// entries.
int NumeroDeColumna(const QString& memoName)
{
    bool ok = false;
    const int n = memoName.mid(4).toInt(&ok);
    return ok ? n : 999;
}

namespace {

// The name holds day, month and year as eight digits without separators; serialDeColumna relies on
// the same layout.
QString fechaDeColumna(const QString& d)
{
    return d.mid(0, 2) + u'/' + d.mid(2, 2) + u'/' + d.mid(4, 4);
}

TDateTime serialDeColumna(const QString& d)
{
    return EncodeDate(d.mid(4, 4).toInt(), d.mid(2, 2).toInt(), d.mid(0, 2).toInt());
}

const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Green(0x00, 0x80, 0x00);
const QColor Red(0xFF, 0x00, 0x00);

} // namespace

// Column n takes entry n + 1, so the first two entries are not columns and n runs from 1 to count
// - 2. Odd columns show a date, even ones the days between the dates on either side. An n out of
// range or an empty name gives an empty cell.
Cell CeldaCabecera(int n, const QStringList& names)
{
    Cell c;
    const int count = int(names.size());
    if (n < 1 || n > count - 2)
        return c;
    const QString d = names.value(n + 1);
    if (d.isEmpty())
        return c;
    if (n % 2 == 1) {
        c.text = fechaDeColumna(d);
    } else {
        // Entry n is the date of the column on the left and n + 2 that of the one on the right, so
        // the later date is expected on the left. Dates 14 days apart print as +14.
        const double dias = serialDeColumna(names.value(n)) - serialDeColumna(names.value(n + 2));
        c.text = u'+' + QString::number(qint64(std::llround(dias)));
        c.colour = Silver;
    }
    // Up to 13 entries fill columns 1 to 11 as they are. With more, column 10 becomes dots and
    // column 11 jumps to the last entry: with 15 entries it shows entry 14.
    if (n == 10 && count > 13) {
        c.text = QStringLiteral("...");
        c.colour = Silver;
    }
    if (n == 11 && count > 13)
        c.text = fechaDeColumna(names.value(count - 1));
    return c;
}

// Uses the same numbering and cut as CeldaCabecera, so a row needs as many entries as the names
// for its values to stand under their dates.
Cell CeldaValor(int n, const QStringList& row)
{
    Cell c;
    const int count = int(row.size());
    if (n < 1 || n > count - 2)
        return c;
    c.text = row.value(n + 1);
    if (n % 2 == 0) {
        // The colour comes from the sign at the start of the text; the dots then replace both, so
        // that step must come second.
        c.colour = c.text.startsWith(u'+') ? Green : c.text.startsWith(u'-') ? Red : Silver;
        if (n == 10 && count > 13) {
            c.text = QStringLiteral("...");
            c.colour = Silver;
        }
    }
    if (n == 11 && count > 13)
        c.text = row.value(count - 1);
    return c;
}

// A stored name wins, but one that does not fit the pattern yields an empty name and does not fall
// back to the indices.
QString NombreTipologia(const QString& reg, bool masculino)
{
    static const QRegularExpression valid(QStringLiteral("^[HD][AGM]I$"));
    const QString stored = GetRegStrLib(reg, QStringLiteral("TipologiaImagen")).trimmed();
    if (!stored.isEmpty())
        return valid.match(stored).hasMatch() ? stored : QString();
    const double cc = GetRegImporteLib(reg, QStringLiteral("IndCC"));
    const double cm = GetRegImporteLib(reg, QStringLiteral("IndCM"));
    if (!(cc > 0 && cm > 0))
        return QString();
    const double lcc = masculino ? 1.0 : 0.9;
    const double lcm = masculino ? 1.6 : 1.4;
    // A needs both indices above their limits and G both below; anything else is M, including a
    // value equal to its limit. For a man, 1.1 and 1.7 give HAI, while 1.1 and 1.5 give HMI.
    const QChar forma = cc > lcc && cm > lcm ? u'A' : cc < lcc && cm < lcm ? u'G' : u'M';
    return QString(masculino ? u'H' : u'D') + forma + u'I';
}

// The placeholder counts as no title both in Spanish and in the current translation, in any letter
// case. A real title is returned as typed, outer spaces included.
QString TituloImpreso(const QString& typed, const std::function<QString(const QString&)>& tra)
{
    const QString placeholder = QStringLiteral("Título Informe");
    const QString t = typed.trimmed();
    const auto translated = [&tra](const QString& s) { return tra ? tra(s) : s; };
    if (t.isEmpty() || t.compare(placeholder, Qt::CaseInsensitive) == 0
        || t.compare(translated(placeholder), Qt::CaseInsensitive) == 0)
        return translated(QStringLiteral("Informe"));
    return typed;
}

QString TextoInforme(const QString& paciente, const QString& titulo, const QDateTime& momento)
{
    return paciente + QStringLiteral(" - ") + titulo + QStringLiteral(" - ") + momento.toString(QStringLiteral("dd-MM-yyyy HH-mm"));
}

QString NombreFicheroInforme(const QString& textoInforme)
{
    return CleanFileName(textoInforme, QChar(0)) + QStringLiteral(".PDF");
}

// Checks both markers before replacing either and throws if one is absent. The link goes in last,
// so the break replacement cannot change it.
QString MensajeWhatsApp(const QString& plantilla, const QString& enlace)
{
    if (!plantilla.contains(QStringLiteral("<13>")))
        throw AppError(QStringLiteral("E1577UDEC: Text \"<13>\" not found in message."));
    if (!plantilla.contains(QStringLiteral("%1")))
        throw AppError(QStringLiteral("E1579UDEC: Text \"%1\" not found in message."));
    QString m = plantilla;
    m.replace(QStringLiteral("<13>"), QStringLiteral("\n"));
    m.replace(QStringLiteral("%1"), enlace);
    return m;
}

QString UnirLineasPortada(const QStringList& lineas)
{
    return lineas.join(QStringLiteral("<cr>"));
}

// Undoes UnirLineasPortada and returns exactly five lines: short values are padded with empty
// ones, and a value of seven lines loses the last two.
QStringList SepararLineasPortada(const QString& valor)
{
    QStringList lines = valor.split(QStringLiteral("<cr>"));
    while (lines.size() < 5)
        lines << QString();
    return lines.mid(0, 5);
}

// Finds the built-in model whose whole tag matches and writes it out as a bar-separated style
// text; an unknown tag gives an empty string. The muscle name in mm replaces the *MM marker in
// series texts and titles alike.
QString EstiloEvolutivoIncorporado(const QString& tag, const QString& mm, const Translate& tra)
{
    struct Serie
    {
        const char* campo;
        const char* texto;
        const char* unidad;
        int color;
    };
    struct Modelo
    {
        const char* tag;
        // A model with fewer than three series leaves the rest zero-initialised, and the null
        // campo marks where the loop stops.
        Serie series[3];
        int tipo;
        const char* titulo; // "" none, "*MM" the muscle name
    };
    static const Modelo modelos[] = {
        {"EvoModeloRCV1", {{"PorGrasaVisceral", "Grasa Visceral", "", 0}}, 0, ""},
        {"EvoModeloRCV2", {{"MG", "Masa Grasa", "%", 255}}, 0, ""},
        {"EvoModeloRCV3", {{"Riesgo", "Framinghan Test", "%", 0x8F0000}}, 0, ""},
        {"EvoModeloRCV4", {{"Cintura", "Perímetro Cintura", "cm", 0x008F00}}, 0, ""},
        {"EvoModeloCC1", {{"Peso", "Peso", "kg", 0}}, 0, "Peso"},
        {"EvoModeloCC2", {{"MG", "Masa Grasa", "kg", 255}}, 0, "Masa Grasa"},
        {"EvoModeloCC3", {{"MasaMuscular", "*MM", "kg", 33023}}, 0, "*MM"},
        {"EvoModeloCC",
         {{"Peso", "Peso", "kg", 0}, {"MG", "Masa Grasa", "kg", 255}, {"MasaMuscular", "*MM", "kg", 33023}},
         4,
         "Composición Corporal"},
        {"EvoModeloCCS1",
         {{"Peso", "Peso", "kg", 0}, {"trbfp", "MG Tronco", "kg", 255}, {"labfp", "MG Brazo Izquierdo", "kg", 33023}},
         4,
         ""},
        {"EvoModeloCCS2",
         {{"rabfp", "MG Brazo Derecho", "kg", 0},
          {"llbfp", "MG Pierna Izquierda", "kg", 255},
          {"rlbfp", "MG Pierna Derecha", "kg", 33023}},
         4,
         ""},
    };
    const auto text = [&](const char* s) {
        return QString::fromUtf8(s) == QLatin1String("*MM") ? mm : QString::fromUtf8(s);
    };
    for (const Modelo& m : modelos) {
        if (tag.compare(QString::fromUtf8(m.tag), Qt::CaseInsensitive) != 0)
            continue;
        QString s = QStringLiteral("|");
        for (int i = 0; i < 3; ++i) {
            const Serie& serie = m.series[i];
            if (!serie.campo)
                break;
            // Series keys are numbered from 1: EvoModeloCC2 starts with |Campo_1:MG|Texto_1:Masa
            // Grasa|Unidad_1:kg|Color_1:255|.
            const QString n = QString::number(i + 1);
            s += QStringLiteral("Campo_") + n + u':' + QString::fromUtf8(serie.campo) + u'|';
            s += QStringLiteral("Texto_") + n + u':' + text(serie.texto) + u'|';
            s += QStringLiteral("Unidad_") + n + u':' + QString::fromUtf8(serie.unidad) + u'|';
            s += QStringLiteral("Color_") + n + u':' + QString::number(serie.color) + u'|';
        }
        QString titulo = text(m.titulo);
        // Only fixed titles are translated; the muscle name goes in as passed, and the series
        // texts are not translated either.
        if (QString::fromUtf8(m.titulo) != QLatin1String("*MM") && !titulo.isEmpty())
            titulo = tr(tra, titulo);
        s += QStringLiteral("TxtTitulo:") + titulo + u'|';
        s += QStringLiteral("CbxFondoDeReferencia:False|CbxEscalaVertical:0|CbxEscalaHorizontal:7|");
        s += QStringLiteral("CbxTipoDeGrafico:") + QString::number(m.tipo) + u'|';
        return s;
    }
    return QString();
}

} // namespace patientreport
