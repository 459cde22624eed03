/*
 * Works out the positions and texts behind the cells of a diet report: meals and weekdays,
 * allergens, nutrient lines and the closing text of a day. Day indexes start at 0, while grid
 * cells, meals in use and weekdays count from 1. The weekday functions share Inicio, whose invalid
 * date makes them count from a Monday instead. Nutrient amounts come from NutrientSource, which
 * adds into the caller's variables, so these are set to zero before each call. Sentences with
 * numbers are patterns filled by FormatoTexto.
 */
#include "reports/DietReportCells.h"

#include "core/DateText.h"
#include "core/NumberText.h"

#include <QRegularExpression>

#include <cmath>
#include <set>

namespace dietreport {

namespace {

const char* const kDias[] = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};

// A start value of zero or less means a diet without dates; callers test isValid() on the result.
QDate Inicio(const TDieta_Q11& dieta) { return dieta.FechaInicio > 0 ? ToQDate(dieta.FechaInicio) : QDate(); }

} // namespace

// ---- Meals and days

std::vector<int> ComidasEnUso(const TDieta_Q11& dieta)
{
    std::vector<int> out;
    // The first day's dishes set the number of positions; without days, the meal list does. The
    // loop also stops at the end of Comidas, so a longer day cannot index past it.
    const int positions = dieta.Platos.empty() ? int(dieta.Comidas.size()) : int(dieta.Platos.front().size());
    for (int p = 0; p < positions && p < int(dieta.Comidas.size()); ++p) {
        const int meal = int(dieta.Comidas[size_t(p)]);
        // Only the previous entry is compared, so meals 1, 1, 2, 1 give 1, 2, 1.
        if (out.empty() || out.back() != meal)
            out.push_back(meal);
    }
    return out;
}

int ComidaEnUso(const TDieta_Q11& dieta, int k)
{
    const std::vector<int> meals = ComidasEnUso(dieta);
    return k >= 1 && k <= int(meals.size()) ? meals[size_t(k - 1)] : -1;
}

// The flag is read from the day's first position, which stands for the whole day; a negative day
// is not free.
bool EsDiaLibre(const TDieta_Q11& dieta, int d) { return d >= 0 && PlatoEn(dieta, d, 0).DiaLibre; }

CeldaMes CeldaDelMes(const TDieta_Q11& dieta, int n)
{
    CeldaMes cell;
    const int days = int(dieta.Platos.size());
    const QDate start = Inicio(dieta);
    if (start.isValid()) {
        // Goes back to the Monday of the starting week, then forward n - 1 days. With a Thursday
        // start (weekday 4), cell 1 falls three days earlier and cell 4 is the start itself, day
        // 0.
        const QDate date = start.addDays(-(start.dayOfWeek() - 1) + n - 1);
        cell.fecha = date;
        cell.diaSemana = date.dayOfWeek();
        const qint64 day = start.daysTo(date);
        // Cells before the start or after the last day keep their date and weekday but get day -1.
        cell.enDieta = day >= 0 && day < days;
        cell.dia = cell.enDieta ? int(day) : -1;
    } else {
        // The second modulo keeps the result in 1 to 7 for n below 1: n = 0 gives 7, a Sunday, and
        // n = 8 gives 1 again.
        cell.diaSemana = ((n - 1) % 7 + 7) % 7 + 1;
        cell.enDieta = n >= 1 && n <= days;
        cell.dia = cell.enDieta ? n - 1 : -1;
    }
    return cell;
}

int DiaDeSemana(const TDieta_Q11& dieta, int d)
{
    const QDate start = Inicio(dieta);
    if (start.isValid())
        return start.addDays(d).dayOfWeek();
    return ((d % 7) + 7) % 7 + 1;
}

QString NombreDiaSemana(int diaSemana)
{
    return diaSemana >= 1 && diaSemana <= 7 ? QString::fromUtf8(kDias[diaSemana - 1]) : QString();
}

// ---- Allergens

const std::vector<int>& ListaAlergenosEstandar()
{
    // The order is part of the data: PosicionAlergeno returns the index that icons depend on, and
    // the legend follows it, so entries must not be moved or inserted in between.
    static const std::vector<int> list = {1894745, 1788934, 1377310, 1501976, 1892035, 1716114, 1098399, 1740682,
                                          1787474, 1342070, 1184131, 1514896, 1017084, 1538999, 1329847, 1771835};
    return list;
}

int PosicionAlergeno(int id)
{
    const std::vector<int>& list = ListaAlergenosEstandar();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == id)
            return int(i);
    return -1;
}

QString ObtenerTextoAlergenos(DishTextContext& c, int d, int p, FormaAlergenos forma)
{
    if (c.choices.option(OptSoloGrupos) || !c.choices.option(OptAlergenos) || !c.dieta || !c.bank)
        return {};
    // Day -1 reads the dishes of day 0.
    const tPlato plato = PlatoEn(*c.dieta, d == -1 ? 0 : d, p);
    if (plato.Receta == 0)
        return {};
    QString out;
    std::set<int> met;
    for (const IngredienteReceta& row : c.bank->ingredientes(plato.Receta))
        for (int e : c.bank->alergenosDeIngrediente(row.idIngrediente)) {
            const std::optional<Alergeno> ale = c.bank->alergeno(e);
            // A hidden allergen is skipped before it enters the set; a repeated one fails the
            // insert. An id the bank does not know is kept and shown as a marker such as
            // "<ALE_7>".
            if ((ale && ale->oculto) || !met.insert(e).second)
                continue;
            const QString name = ale ? ale->nombre : QStringLiteral("<ALE_") + QString::number(e) + u'>';
            switch (forma) {
            case FormaAlergenos::Ids: out += QString::number(e) + u'|'; break;
            case FormaAlergenos::Nombres: out += name + u'|'; break;
            case FormaAlergenos::Frase: out += name + QStringLiteral(", "); break;
            }
        }
    // The two list forms keep their closing bar, and a sentence with no allergens stays empty
    // instead of showing a bare heading.
    if (forma != FormaAlergenos::Frase || out.isEmpty())
        return out;
    // "A, B, C, " becomes "A, B, C." and then "A, B y C.": the last comma gives way to the
    // conjunction, and the space after it is kept by mid(comma + 1). A single name has no comma
    // and stays "A.".
    out.chop(2);
    out += u'.';
    const int comma = int(out.lastIndexOf(u','));
    if (comma >= 0)
        out = out.left(comma) + u' ' + c.traVM(QStringLiteral("y")) + out.mid(comma + 1);
    return QStringLiteral("<b>") + c.traVM(QStringLiteral("Alérgenos")) + QStringLiteral(":</b> ") + out;
}

std::vector<Alergeno> AlergenosDeLeyenda(DishBank& bank)
{
    std::vector<Alergeno> out;
    for (int id : ListaAlergenosEstandar())
        if (const std::optional<Alergeno> ale = bank.alergeno(id); ale && !ale->oculto)
            out.push_back(*ale);
    return out;
}

// ---- Nutrients

QString FormatoTexto(const QString& pattern, std::initializer_list<double> values)
{
    QString out;
    auto next = values.begin();
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != u'%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        // Checked before the number patterns and takes no value from the list.
        if (pattern[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        static const QRegularExpression spec(QStringLiteral("^%(?:\\.(\\d+))?([ndf])"));
        const QRegularExpressionMatch m = spec.match(QStringView(pattern).mid(i));
        // An unknown sequence loses nothing: the percent sign is copied here and the characters
        // after it follow as plain text.
        if (!m.hasMatch()) {
            out += pattern[i];
            continue;
        }
        // Placeholders beyond the last value print 0; surplus values are ignored.
        const double v = next != values.end() ? *next++ : 0;
        // Without a precision, "n" and "f" get two decimals. "d" rounds to a whole number whatever
        // precision is written.
        const int decimals = m.captured(1).isEmpty() ? (m.captured(2) == QLatin1String("d") ? 0 : 2) : m.captured(1).toInt();
        if (m.captured(2) == QLatin1String("n"))
            out += FormatFloat(decimals > 0 ? QStringLiteral("#,##0.") + QString(decimals, u'0') : QStringLiteral("#,##0"), v);
        else if (m.captured(2) == QLatin1String("d"))
            out += QString::number(qint64(std::llround(v)));
        else
            out += FormatFloat(decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0"), v);
        // The loop adds the last step itself: "%.1n" is four characters long, so i moves on by
        // three here.
        i += int(m.capturedLength()) - 1;
    }
    return out;
}

QString ObtenerNutrientesComida(const DishTextContext& c, NutrientSource& n, int d, int p)
{
    if (c.choices.option(OptSoloGrupos) || !c.dieta)
        return {};
    const int day = qMax(d, 0);
    // In a fitness bank, positions of the routines group get no nutrient line.
    if (n.bancoFitness() && PlatoEn(*c.dieta, day, p).Grupo == GrupoRutinas)
        return {};
    if (!c.choices.option(OptNutrientesComida))
        return {};
    const int meal = p >= 0 && p < int(c.dieta->Comidas.size()) ? int(c.dieta->Comidas[size_t(p)]) : -1;
    static const char* const labels[] = {"", "Prót.", "Glú.", "Líp."};
    QString text = QStringLiteral("  ") + c.traVM(QStringLiteral("Nutrientes")) + QStringLiteral(": <i>");
    for (int i = 1; i <= 4; ++i) {
        double dia = 0;
        double hora = 0;
        // A nutrient the bank lacks leaves both amounts at zero, so its entry still prints, with a
        // share of 0.
        const std::optional<FilaNut> row = n.nut(i);
        if (row)
            n.ingesta(row->campo, day, meal, dia, hora);
        text += FormatFloat(row ? row->formato : QString(), std::nearbyint(hora));
        // Energy, the first row, has no label; the others read "de" and their name.
        if (i > 1)
            text += u' ' + c.traVM(QStringLiteral("de")) + u' ' + c.traVM(QString::fromUtf8(labels[i - 1]));
        // The meal's share of the day, already scaled to 100: 450 out of 1800 is passed as 25. A
        // day total of zero gives 0 instead of a division by zero.
        text += QStringLiteral(" (") + FormatFloat(QStringLiteral("0%"), dia != 0 ? hora * 100 / dia : 0) + u')';
        text += i < 4 ? QStringLiteral(", ") : QStringLiteral(".  ");
    }
    return c.pdfLigero ? QuitarEtiquetas(text) : text;
}

QString ObtenerRepartoNutrientesDia(const DishTextContext& c, NutrientSource& n, int d)
{
    const TotalesDia t = n.totales(qMax(d, 0));
    // Values are matched by position, so a translated pattern must keep the order protein,
    // carbohydrate, fat, energy.
    return FormatoTexto(c.traVMKey(QStringLiteral("005"),
                                   QStringLiteral("<b>Reparto de Nutrientes:</b> %.1n%% de Prótidos, %.1n%% de Glúcidos y "
                                                  "%.1n%% de Lípidos en %.0n kcal")),
                        {t.p, t.g, t.l, t.k});
}

QString ObtenerTotalesDia(NutrientSource& n, int day, const Translate& tra)
{
    static const char* const labels[] = {"kC:", "P:", "G:", "L:"};
    QStringList parts;
    for (int i = 1; i <= 4; ++i) {
        double dia = 0;
        double hora = 0;
        // Only the day amount is used, so the meal slot is fixed at 0 and hora is discarded.
        if (const std::optional<FilaNut> row = n.nut(i))
            n.ingesta(row->campo, day, 0, dia, hora);
        parts << QString::fromLatin1(labels[i - 1]) + FormatFloat(QStringLiteral("0"), dia);
    }
    return parts.join(u' ') + u' ' + tra(QStringLiteral("g."));
}

QString TextoPieDelDia(const PieDelDia& pie, int d, const Translate& traVM, const TranslateKey& traVMKey)
{
    // Here -1 means no day at all, so even the notes are left out, unlike the functions that read
    // it as day 0.
    if (d == -1)
        return {};
    QString text;
    if (pie.aceite)
        text = FormatoTexto(traVMKey(QStringLiteral("002"),
                                     QStringLiteral("<b>Reparto del Aceite:</b> Puede repartir %.0n gramos de Aceite de Oliva "
                                                    "durante el día.")),
                            {pie.gramosAceite});
    if (pie.familia) {
        if (!text.isEmpty())
            text += u'\r';
        QString list;
        for (const MiembroFamilia& m : pie.fam)
            list += m.nombre + QStringLiteral(" (")
                    + FormatFloat(QStringLiteral("0%"), pie.kCalTotal != 0 ? m.consumo * 100 / pie.kCalTotal : 0)
                    + QStringLiteral("), ");
        // "Ana (40%), Luis (60%), " becomes "Ana (40%) y Luis (60%).". With no members the list
        // stays empty and only the heading is printed.
        if (list.endsWith(QLatin1String(", "))) {
            list.chop(2);
            list += u'.';
            const int comma = int(list.lastIndexOf(QLatin1String(", ")));
            if (comma >= 0)
                list = list.left(comma) + u' ' + traVM(QStringLiteral("y")) + u' ' + list.mid(comma + 2);
        }
        text += QStringLiteral("<b>") + traVMKey(QStringLiteral("003"), QStringLiteral("Reparto de la Dieta Familiar")) + QStringLiteral(":</b> ") + list;
    }
    if (pie.reparto) {
        if (pie.aceite || pie.familia)
            text += u'\r';
        text += pie.repartoDia;
    }
    // Must stay between the sentences and the notes: it discards the oil, family and distribution
    // texts, while the notes added below still appear.
    if (pie.soloGrupos)
        text.clear();
    if (!pie.notasAlPie.isEmpty()) {
        if (!text.isEmpty())
            text += u'\r';
        text += pie.notasAlPie;
    }
    return pie.pdfLigero ? QuitarEtiquetas(text) : text;
}

} // namespace dietreport
