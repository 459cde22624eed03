/*
 * Builds the text of the diet's technical sheet as one string with simple b, i and u tags. The
 * caller merges the exclusion lists first with ExclusionesEnVigor. ObtenerFichaTecnica then
 * appends its sections in reading order and calls ObtenerTextoExclusiones once per kind of
 * exclusion. ColumnasFichaTecnica is called separately and fills the two columns that stand below
 * the sheet's closing heading. No state is kept: data, translations and name lookups come in as
 * arguments, and several of those callbacks may be left empty.
 */
#include "reports/TechnicalSheet.h"

#include "core/NumberText.h"
#include "core/RecordText.h"
#include "diet/Exclusions.h"

#include <QRegularExpression>

#include <iterator>

namespace dietreport {

namespace {

const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");

// Whole number with a thousands separator, used for the kcal figures of the exercise plan.
QString miles(double v)
{
    return FormatFloat(QStringLiteral("#,##0"), v);
}

// The last ", " becomes "." and the one before it " y ".
QString cerrarLista(QString s, const Traductor& traVM)
{
    // Expects each entry to be followed by ", ", the last one included: "Paella, Gazpacho, " first
    // becomes "Paella, Gazpacho." and then "Paella y Gazpacho.". A single entry only gets its full
    // stop, and a text without ", " comes back unchanged.
    qsizetype at = s.lastIndexOf(QStringLiteral(", "));
    if (at < 0)
        return s;
    s.replace(at, 2, QStringLiteral("."));
    at = s.lastIndexOf(QStringLiteral(", "));
    if (at >= 0)
        s.replace(at, 2, u' ' + traVM(QStringLiteral("y")) + u' ');
    return s;
}

// For these nutrient ids the limits and the real value print as whole percentages, whatever format
// the nutrient itself carries. The distribution by days does not pass through here and uses the
// nutrient's own format.
QString formatoFila(const tCcaRegQ11& c)
{
    switch (c.Nut.Id) {
    case 2: case 3: case 4: case 7: case 8: case 9: return QStringLiteral("0%");
    default: return c.Nut.Formato;
    }
}

} // namespace

QString ExclusionesEnVigor(const QString& dieta, const QString& paciente, const QString& siempre)
{
    // PipeUnique works on lists separated by "|", so the dots are swapped for pipes and back
    // again. An empty list merely leaves neighbouring separators, which ObtenerTextoExclusiones
    // skips when it splits the result.
    QString all = dieta + u'.' + paciente + u'.' + siempre;
    all.replace(u'.', u'|');
    QString unique = PipeUnique(all);
    unique.replace(u'|', u'.');
    return unique;
}

QString ObtenerTextoExclusiones(const QString& exclusiones, QChar kind,
                                const std::function<std::optional<QString>(QChar kind, const QString& id)>& nombre,
                                const Traductor& traVM)
{
    const QString ninguna = QStringLiteral("<i>") + traVM(QStringLiteral("Ninguna")) + QStringLiteral(".</i>");
    // The food-drug interaction lists ("AEG", "GEN") are no exclusions.
    QStringList tokens;
    // Skipping the empty parts is what makes reading the first character valid, since every token
    // left has at least one.
    for (const QString& token : exclusiones.split(u'.', Qt::SkipEmptyParts))
        if (token.at(0) == kind && !Exclusion::EsTokenDeInteraccion(token))
            tokens << token;
    if (tokens.isEmpty())
        return ninguna;
    QString out;
    for (const QString& token : tokens) {
        // The first character is the kind and the rest the id, so "S12" looks up "12" among the
        // "S" names. Without a lookup function, or with an id it does not know, the raw token is
        // printed as unknown, so the exclusion still shows on the sheet.
        const std::optional<QString> name = nombre ? nombre(kind, token.mid(1, 99)) : std::nullopt;
        // Each entry ends in ", " because cerrarLista relies on that ending to place the full stop
        // and the "y".
        out += name ? *name + QStringLiteral(", ") : QStringLiteral("(Desconocida ") + token + QStringLiteral("), ");
    }
    return cerrarLista(out, traVM);
}

QString ObtenerFichaTecnica(const FichaTecnicaEntrada& in)
{
    const Traductor& vm = in.traVM;
    QString s = CR + vm(QStringLiteral("Banco de Datos")) + QStringLiteral(":  <b>") + in.banco + QStringLiteral("</b>") + CR + CR;

    // A plan that is not open and an open plan without exercises both leave the whole section out.
    if (in.ejercicios && !in.ejercicios->empty()) {
        s += QStringLiteral("<b><u>") + in.tra(QStringLiteral("Plan de Ejercicios"), QStringLiteral("Plan de Ejercicios"))
             + QStringLiteral(":</u></b>") + CRLF;
        double media = 0;
        for (const EjercicioFicha& e : *in.ejercicios) {
            QString line = in.tra(QStringLiteral("504"),
                                  QStringLiteral("<b>Ejercicio:</b> %s durante %s minutos (%s) con un consumo de %s kcal/día"));
            // Each pass fills the first "%s" still left, so a translation of text 504 must keep
            // four of them in this order: name, minutes, days, kcal.
            for (const QString& v : {e.nombre.toUpper(), QString::number(e.minutos), e.dias, miles(e.kcal)})
                line.replace(line.indexOf(QStringLiteral("%s")), 2, v);
            s += line + CRLF;
            // With dashes and spaces removed, each remaining character counts as one day of the
            // week. An exercise of 350 kcal on "L-X-V" counts three days and adds 350 * 3 / 7 =
            // 150 kcal to the daily average.
            QString dias = e.dias;
            dias.remove(u'-').remove(u' ');
            media += e.kcal * dias.size() / 7;
        }
        s += in.tra(QStringLiteral("503"), QStringLiteral("Con un consumo medio por día de la semana de <b>%s kcal</b>"))
                 .replace(QStringLiteral("%s"), miles(media))
             + CRLF + CRLF;
    }

    s += QStringLiteral("<b><u>") + vm(QStringLiteral("Exclusiones Realizadas")) + QStringLiteral(":</u></b>") + CR;
    // The allergens kept out are listed too: whoever hands the diet out must
    // see them on paper.
    const std::pair<QChar, const char*> kinds[] = {{u'S', "S.I.N."},
                                                   {u'F', "Familias de Ingredientes"},
                                                   {u'A', "Alérgenos"},
                                                   {u'I', "Ingredientes"},
                                                   {u'R', "Recetas"},
                                                   {u'P', "Tipología"}};
    // The last kind gets a second CR, which leaves a blank line before the conditions.
    const size_t last = std::size(kinds) - 1;
    for (size_t k = 0; k <= last; ++k)
        s += QStringLiteral("<b>") + vm(QString::fromUtf8(kinds[k].second)) + QStringLiteral(": </b>")
             + ObtenerTextoExclusiones(in.exclusiones, kinds[k].first, in.nombre, vm) + (k == last ? CR + CR : CR);

    s += QStringLiteral("<b><u>") + vm(QStringLiteral("Condiciones")) + QStringLiteral(":</u></b>") + CR;
    const QString libre = QStringLiteral("<i>") + vm(QStringLiteral("libre")) + QStringLiteral("</i>");
    for (const CondicionFicha& row : in.condiciones) {
        const tCcaRegQ11& c = row.cca;
        QString line = QStringLiteral("<b>") + c.Nut.Nombre + QStringLiteral("</b>, ");
        const QString fmt = formatoFila(c);
        // A condition row is either a distribution over meals, a distribution over days or a pair
        // of limits. The meal test comes first, so it decides for a row that would answer to both
        // distributions.
        if (c.EsRepartoComidas() || c.EsRepartoDias()) {
            QString dist;
            if (c.EsRepartoComidas()) {
                dist = in.modoDeportivo ? vm(QStringLiteral("con")) + u' '
                                              + in.tra(QStringLiteral("Reparto Comidas"), QStringLiteral("Reparto Comidas"))
                                              + QStringLiteral(": ")
                                        : vm(QStringLiteral("con reparto")) + QStringLiteral(": ");
                for (int slot = 0; slot < MealSlotCount; ++slot) {
                    // Meal slots the diet does not use are left out, even when the row holds a
                    // target for them.
                    if (!in.comidasEnUso[size_t(slot)])
                        continue;
                    const double target = c.RepCom[size_t(slot)];
                    // Share of the day's total that falls in this meal: 500 out of 2000 gives 25,
                    // printed in brackets after the target. A day total of 0 gives 0 instead of a
                    // division by zero.
                    const double share = row.totalDia != 0 ? 100 * row.totalComida[size_t(slot)] / row.totalDia : 0;
                    dist += vm(in.nombreComida ? in.nombreComida(slot) : QString()) + QStringLiteral(" = ")
                            + (target == 0 ? libre : FormatFloat(QStringLiteral("0%"), target)) + QStringLiteral(" (")
                            + FormatFloat(QStringLiteral("0%"), share) + QStringLiteral("), ");
                }
            } else {
                dist = vm(QStringLiteral("con")) + u' ' + in.tra(QStringLiteral("Reparto Días"), QStringLiteral("Reparto Días"))
                       + QStringLiteral(": ");
                for (int d = 0; d < in.numDias; ++d) {
                    // The diet may have more days than the distribution or the totals cover. Days
                    // past either end read as 0, and a target of 0 prints as "libre".
                    const double target = d < DistributionDayCount ? c.RepDia[size_t(d)] : 0;
                    const double total = d < int(row.totalPorDia.size()) ? row.totalPorDia[size_t(d)] : 0;
                    // Unlike the meals, the days show amounts in the nutrient's own format, not
                    // shares of a total.
                    dist += (in.nombreDia ? in.nombreDia(d) : QString()) + QStringLiteral(" = ")
                            + (target == 0 ? libre : FormatFloat(c.Nut.Formato, target)) + QStringLiteral(" (")
                            + FormatFloat(c.Nut.Formato, total) + QStringLiteral("), ");
                }
            }
            // Swaps the separator after the last entry for a full stop and a line end.
            if (dist.endsWith(QStringLiteral(", "))) {
                dist.chop(2);
                dist += u'.' + CRLF;
            }
            line += dist;
        } else {
            // A minimum of 0 and a maximum of 999999 stand for no limit on that side. So 0 to 30
            // reads "menor a 30", 20 to 999999 reads "mayor a 20", and 20 to 30 reads "entre 20 y
            // 30" with the default strY.
            if (c.Min == 0 && c.Max == 999999)
                line += vm(QStringLiteral("libre"));
            else if (c.Min == 0)
                line += vm(QStringLiteral("menor a")) + u' ' + FormatFloat(fmt, c.Max);
            else if (c.Max == 999999)
                line += vm(QStringLiteral("mayor a")) + u' ' + FormatFloat(fmt, c.Min);
            else
                line += vm(QStringLiteral("entre")) + u' ' + FormatFloat(fmt, c.Min) + in.strY + FormatFloat(fmt, c.Max);
        }
        // The value the diet reaches follows its limits in brackets, in the same format, so that
        // both can be compared directly.
        if (c.EsRangoNutriente())
            line += QStringLiteral(" (") + FormatFloat(fmt, c.Real) + u')' + CR;
        s += line;
    }

    if (in.modoDeportivo && in.dieta) {
        static const char* const premisas[4] = {"kCalorías", "Prótidos", "Glúcidos", "Lípidos"};
        // The dishes are collected apart so that the heading is written only when at least one
        // dish has a target.
        QString blocks;
        const TDieta_Q11& dieta = *in.dieta;
        for (size_t d = 0; d < dieta.Platos.size(); ++d) {
            for (size_t p = 0; p < dieta.Platos[d].size(); ++p) {
                const tPlato& plato = dieta.Platos[d][p];
                // A dish without any target above 0 gets no block, not even its meal and day line.
                bool any = false;
                for (const tPremisaPlato& pp : plato.PremisasPlato)
                    any = any || pp.Objetivo > 0;
                if (!any)
                    continue;
                // Position p in the day is translated to its meal slot through Comidas; a position
                // beyond that list takes the name of slot 0.
                const int slot = p < dieta.Comidas.size() ? int(dieta.Comidas[p]) : 0;
                blocks += CRLF + QStringLiteral("   ") + in.tra(QStringLiteral("Ingesta"), QStringLiteral("Ingesta")) + QStringLiteral(": ")
                          + vm(in.nombreComida ? in.nombreComida(slot) : QString()) + QStringLiteral(" / ")
                          + (in.nombreDia ? in.nombreDia(int(d)) : QString()) + CRLF;
                // The names in premisas and the entries of PremisasPlato are paired by index, so
                // both must keep the same order.
                for (size_t k = 0; k < 4; ++k) {
                    const tPremisaPlato& pp = plato.PremisasPlato[k];
                    if (pp.Objetivo <= 0)
                        continue;
                    const QString g = in.tra(QStringLiteral("g."), QStringLiteral("g."));
                    blocks += QStringLiteral("      ") + vm(QString::fromUtf8(premisas[k])) + QStringLiteral(":   ")
                              + in.tra(QStringLiteral("Objetivo"), QStringLiteral("Objetivo")) + QStringLiteral(" = ")
                              + FormatFloat(QStringLiteral("0"), pp.Objetivo) + u' ' + g + QStringLiteral("   ")
                              + in.tra(QStringLiteral("Real"), QStringLiteral("Real")) + QStringLiteral(" = ")
                              + FormatFloat(QStringLiteral("0"), pp.Obtenido) + u' ' + g + QStringLiteral("   ")
                              + in.tra(QStringLiteral("Error"), QStringLiteral("Error")) + QStringLiteral(" = ")
                              + FormatFloat(QStringLiteral("+0.00%;-0.00%"), pp.Desvio) + CRLF;
                }
            }
        }
        if (!blocks.isEmpty())
            s += CRLF + in.tra(QStringLiteral("Premisas Plato"), QStringLiteral("Premisas Plato")) + u':' + CRLF + blocks + CRLF;
    }

    s += CR + QStringLiteral("<b><u>") + vm(QStringLiteral("Valores Bromatológicos (Media Diaria)")) + QStringLiteral(":</u></b>");
    // Has to come after the last append, because it strips the tags from the whole text,
    // translations and names included.
    if (in.pdfLigero)
        s.remove(QRegularExpression(QStringLiteral("</?[biu]>"), QRegularExpression::CaseInsensitiveOption));
    return s;
}

std::pair<QString, QString> ColumnasFichaTecnica(const std::vector<TotalFicha>& totales, const std::vector<FilaResFam>& familias,
                                                 double grtotal, const std::function<QString(const QString&, const QString&)>& traVM)
{
    QString c1, c2;
    // h is the last index, and the first column takes indexes 0 to h / 2. Five totals give h = 4
    // and split three and two; four give h = 3 and split two and two.
    const int h = int(totales.size()) - 1;
    for (int i = 0; i <= h; ++i) {
        const TotalFicha& t = totales[size_t(i)];
        const QString line = QStringLiteral("<b>") + t.nombre + QStringLiteral("</b>, ") + FormatFloat(t.formato, t.total) + CR;
        (i <= h / 2 ? c1 : c2) += line;
    }
    c1 += CR + QStringLiteral("<b><u>") + traVM(QStringLiteral("Ingesta Total por Familias"), QString()) + QStringLiteral(":</u></b>") + CR;
    // Column 2 has no family heading, so these line ends stand in for it and keep the family rows
    // of both columns level. With an odd number of totals column 2 is one row shorter and needs
    // one more.
    c2 += CR + CR;
    if (h >= 0 && h % 2 == 0)
        c2 += CR;
    // The rows most grams first: in ascending order the later half is the upper one.
    const int n = int(familias.size());
    for (int i = 0; i < n; ++i) {
        const FilaResFam& f = familias[size_t(i)];
        QString name = f.nombre;
        // Longer names are cut to 28 characters plus a dot, which marks the cut.
        if (name.size() > 28)
            name = name.left(28) + u'.';
        // Whole grams; "gr." quoted so that its dot is no decimal separator,
        // after a non-breaking space that keeps the number and its unit on one line.
        const QString line = FormatFloat(QStringLiteral("0.00%"), grtotal != 0 ? f.gramos * 100 / grtotal : 0)
                             + QStringLiteral(" de <b>") + name + QStringLiteral("</b> (") + FormatFloat(QStringLiteral("#,##0'\u00A0gr.'"), f.gramos)
                             + u')' + CR;
        // recNo counts down from n to 1, so the first rows go to column 1. With five families the
        // numbers 5, 4 and 3 exceed 5 / 2 = 2 and stay there, while 2 and 1 go to column 2.
        const int recNo = n - i;
        (recNo > n / 2 ? c1 : c2) += line;
    }
    c1 += QStringLiteral("\n") + CR
          + traVM(QStringLiteral("001"), QStringLiteral("Resultados obtenidos con la información disponible") + CR
                                             + QStringLiteral("en la base de datos actual."));
    return {c1, c2};
}

} // namespace dietreport
