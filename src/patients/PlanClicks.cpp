/*
 * Carries out a click on a line of the plan: EditaLineaDelPlan finds the value from the frame and
 * line, asks for it through the caller's dialog functions and writes the answer into the row in
 * memory, leaving the saving to the caller. For several values it also stores a text saying that
 * the user typed them, which ComoSeObtuvoLinea later returns for the same frame and line. The
 * option lists are built as "text=kcal", and the position chosen in them is what the row stores.
 */
#include "patients/PlanClicks.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "patients/UnitLibBio.h"

namespace {

// The final dot is quoted so that it is plain text and not the pattern's decimal point.
const QString KcFormat = QStringLiteral("#,##0 kcal\".\"");

// The source text serves as both key and default; without a translator it is returned unchanged.
QString tr(const TranslateWithDefault& tra, const QString& s)
{
    return tra ? tra(s, s) : s;
}

// The number dialog on a value of the row; the value typed is kept within
// the limits whatever the dialog does.
bool askNumber(const PlanClickDialogs& d, const QString& caption, double min, double max, double& value)
{
    // The dialog works on a copy, so cancelling leaves the row's value untouched even if the
    // dialog changed its argument. False tells the caller not to mark the value as typed.
    double v = value;
    if (!d.askNumber || !d.askNumber(caption, min, max, v))
        return false;
    value = qBound(min, v, max);
    return true;
}

} // namespace

// The row stores this text already translated, so it stays in the language in use when the value
// was typed.
QString EntradaDelUsuario(const TranslateWithDefault& tra)
{
    return tr(tra, QStringLiteral("Entrada del Usuario"));
}

QStringList OpcionesDeActividad(bool hombre, double kcBasal, const TranslateWithDefault& tra)
{
    QStringList items;
    // Rounded once, so that all five lines start from the same whole figure.
    const int basal = int(RoundHalfEvenInt(kcBasal));
    // The position in the list is the activity level stored in the row, so the levels must stay in
    // order from 0 to 4.
    for (int level = 0; level < 5; ++level)
        items << tr(tra, QString::fromUtf8(NombresNivelesActividad()[size_t(level)])) + u'='
                     + FormatFloat(KcFormat, ConsumoPorActividad2(hombre, level, basal));
    return items;
}

QStringList OpcionesDeSituacionEspecial(const PlanDeEjerciciosActual& ejercicio, const TranslateWithDefault& tra)
{
    // The positions 0 to 2 are stored in the row as the special situation; reordering them would
    // change the meaning of rows already stored.
    QStringList items{
        tr(tra, QStringLiteral("Sin Consumo Especial")) + u'=' + FormatFloat(KcFormat, 0),
        tr(tra, QStringLiteral("Gestación > 3 Meses")) + u'=' + FormatFloat(KcFormat, 300),
        tr(tra, QStringLiteral("Lactancia Materna")) + u'=' + FormatFloat(KcFormat, 500),
    };
    // The exercise plan comes last, at position 3, so its absence does not shift the others.
    if (ejercicio.consumo > 0)
        items << tr(tra, QStringLiteral("Según Plan de Ejercicios del")) + u' ' + FormatDateTime(QStringLiteral("ddddd"), ejercicio.fecha) + u'='
                     + FormatFloat(KcFormat, ejercicio.consumo);
    return items;
}

bool EditaLineaDelPlan(PlanDeObjetivos& row, PlanFrame frame, int line, const PlanClickDialogs& d,
                       const PlanContext& c, const PlanDeEjerciciosActual& ejercicio, TDateTime hoy)
{
    const TranslateWithDefault& tra = c.tra;
    const QString user = EntradaDelUsuario(tra);
    // The target changes only for a position inside the list; a missing dialog, or an answer of
    // -1, leaves the earlier choice.
    auto choose = [&](const QString& title, const QStringList& items, int& target) {
        const int k = d.choose ? d.choose(title, items) : -1;
        if (k >= 0 && k < items.size())
            target = k;
    };
    switch (frame) {
    case PlanFrame::Actual:
        switch (line) {
        case 1: {
            // An undated row takes today's date before the dialog opens, and keeps it if the
            // dialog is cancelled.
            if (row.Fecha == 0)
                row.Fecha = hoy;
            QString text = FormatDateTime(QStringLiteral("ddddd"), row.Fecha);
            if (!d.askDate || !d.askDate(text))
                return true;
            TDateTime fecha = 0;
            // Text that is no date, or a date of zero or below, is refused with a beep. This is
            // the one path that returns false, and the row keeps the date it had; a cancelled
            // dialog returns true.
            if (!TryTextToDate(text.trimmed(), fecha) || fecha <= 0) {
                if (d.beep)
                    d.beep();
                return false;
            }
            row.Fecha = fecha;
            return true;
        }
        case 2:
            askNumber(d, tr(tra, QStringLiteral("Altura")), 0, 230, row.Altura);
            return true;
        case 3:
            if (askNumber(d, tr(tra, QStringLiteral("Peso Actual")), 0, 230, row.PesoInicial)) {
                row.PesoMo = user;
                row.KcBasal = 0; // computed again on posting
            }
            return true;
        case 4:
            if (askNumber(d, tr(tra, QStringLiteral("% MG")), 0, 100, row.PorFat)) {
                row.PorFatMo = user;
                // % ACT follows from the fat just typed: 20 % MG gives 80 x 0.7386 = 59.088. Both
                // values are then marked as the user's, replacing an earlier origin of % ACT.
                row.PorACT = (100 - row.PorFat) * 0.7386;
                row.PorACTMo = user;
            }
            return true;
        case 5:
            // The link runs one way: typing % ACT leaves % MG as it was.
            if (askNumber(d, tr(tra, QStringLiteral("% ACT")), 0, 100, row.PorACT))
                row.PorACTMo = user;
            return true;
        case 6:
            if (askNumber(d, tr(tra, QStringLiteral("Consumo Basal")), 0, 9000, row.KcBasal))
                row.KcBasalMo = user;
            return true;
        case 7:
            choose(tr(tra, QStringLiteral("Actividad Física")), OpcionesDeActividad(row.Hombre, row.KcBasal, tra),
                   row.ActividadFisica);
            return true;
        case 8:
            choose(tr(tra, QStringLiteral("Situación Especial")), OpcionesDeSituacionEspecial(ejercicio, tra),
                   row.SitEspecial);
            return true;
        default:
            return true;
        }
    case PlanFrame::Objetivos:
        switch (line) {
        case 3:
            // The desired weight is the user's; how the basal consumption
            // was obtained does not change with it.
            askNumber(d, tr(tra, QStringLiteral("Peso Deseado")), 30, 180, row.PesoDeseado);
            return true;
        case 4:
            askNumber(d, tr(tra, QStringLiteral("% MG")), 0, 100, row.PorFatObj);
            return true;
        case 7:
            choose(tr(tra, QStringLiteral("Actividad Física")), OpcionesDeActividad(row.Hombre, row.KcBasalObj, tra),
                   row.ActividadFisicaObj);
            return true;
        case 8:
            choose(tr(tra, QStringLiteral("Situación Especial")), OpcionesDeSituacionEspecial(ejercicio, tra),
                   row.SitEspecialObj);
            return true;
        case 9:
            if (askNumber(d, tr(tra, QStringLiteral("Consumo Dieta")), 0, 9000, row.KcDieta))
                row.KcDietaMO = user;
            return true;
        default:
            return true;
        }
    case PlanFrame::Plan:
        if (line == 11) {
            // Negative figures are allowed here, unlike in the other number lines.
            askNumber(d, tr(tra, QStringLiteral("Gramos por Semana")), -2000, 2000, row.GramosPorSemana);
        } else if (line == 12) {
            QStringList items;
            for (int w = 0; w <= 12; ++w)
                items << QString::number(w);
            // The answer counts from 1, and 0 means nothing was chosen. The items run from "0" to
            // "12", so an answer of 5 is the item "4" and stores 4 weeks.
            const int k = d.chooseWeeks ? d.chooseWeeks(items) : 0;
            if (k >= 1 && k <= items.size())
                row.SemanasPlan = k - 1;
        }
        return true;
    }
    return true;
}

// Covers just the lines whose origin the row records; any other line gives an empty text. A new
// line that stores an origin in EditaLineaDelPlan needs its counterpart here.
QString ComoSeObtuvoLinea(const PlanDeObjetivos& row, PlanFrame frame, int line)
{
    if (frame == PlanFrame::Actual) {
        switch (line) {
        case 3: return row.PesoMo;
        case 4: return row.PorFatMo;
        case 5: return row.PorACTMo;
        case 6: return row.KcBasalMo;
        default: break;
        }
    }
    // The diet consumption's hint goes on the diet line.
    if (frame == PlanFrame::Objetivos && line == 9)
        return row.KcDietaMO;
    return QString();
}
