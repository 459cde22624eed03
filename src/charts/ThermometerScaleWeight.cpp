/*
 * Builds the weight and body-mass index scales and the low, normal and high zones for an
 * analyser's kilogram range. SetUpImc picks a weight, draws the rows of the chosen obesity
 * criterion as index or as kilograms for the patient's height, and then lets later steps overwrite
 * that result: first the InBody reference, then the grey zone for minors. SetUpPeso and
 * AnalyserRangeZones instead judge a reading against the analyser's own limits and turn grey when
 * there are none. All of them write into s.d, where zones and hints accumulate until cleared.
 */
#include "charts/ThermometerScaleSetUp.h"

namespace ThermometerScaleSetUps {

// --- Weight and body-mass index ----------------------------------------------


std::vector<ImcRow> ImcRows(int criterio)
{
    // Each row holds the upper end of its class, in ascending order, and begins where the row
    // before it ends. The closing 999 only marks an open end. Criterion 1 alone splits overweight,
    // at 27, and has a fourth obesity grade, from 50.
    switch (criterio) {
    case 1:
        return {{18.6, "Bajo Peso", Navy, "Bajo Peso"},
                {25, "Normo", Green, "Normo Peso"},
                {27, "S.I", DarkOrange(), "Sobre Peso I"},
                {30, "S.II", MixColor(MixColor(Orange, 50, Red), 10, Black), "Sobre Peso II"},
                {35, "Ob.I", Red, "Obesidad de Grado I"},
                {40, "Ob.II", MixColor(0xFF00FF, 30, Black), "Obesidad de Grado II"},
                {50, "Ob.III", Grey, "Obesidad de Grado III"},
                {999, "Ob.IV", Black, "Obesidad de Grado IV"}};
    case 2:
        return {{18.6, "Bajo Peso", Navy, "Bajo Peso"},
                {25, "Normo", Green, "Normo Peso"},
                {30, "S.P.", DarkOrange(), "Sobre Peso"},
                {35, "Ob.I", Red, "Obesidad de Grado I"},
                {40, "Ob.II", MixColor(0xFF00FF, 30, Black), "Obesidad de Grado II"},
                {999, "Ob.III", Black, "Obesidad de Grado III"}};
    default:
        return {{18.6, "Bajo Peso", Navy, "Bajo Peso"},
                {25, "Normo", Green, "Normo Peso"},
                {30, "S.P.", DarkOrange(), "SobrePeso"},
                {35, "Ob.I", Red, "Obesidad de Grado I"},
                {40, "Ob.II", Grey, "Obesidad de Grado II"},
                {999, "Ob.III", Black, "Obesidad de Grado III"}};
    }
}

// The case numbers must stay in step with ImcRows, or the subtitle would name a different
// criterion from the one drawn.
const char* ImcCriterioNombre(int criterio)
{
    switch (criterio) {
    case 1:
        return "Criterio SEEDO 2000";
    case 2:
        return "Criterio NIH";
    default:
        return "Criterio OMS/WHO";
    }
}

// Body-mass index bounds around the value.
void ImcBounds(ScaleDescription& d)
{
    // The usual scale is 14..36 and stretches by 5 on the side where the value falls outside: 12
    // gives 7..36, 40 gives 14..45, and 3 gives a minimum of 0, not -2.
    d.Min = d.Value < 14 ? std::max(0.0, d.Value - 5) : 14;
    d.Max = d.Value > 36 ? d.Value + 5 : 36;
}

bool SetUpImc(SetUp& s)
{
    ScaleDescription& d = s.d;
    const PatientPageState& st = s.st;
    const bool objetivo = s.in.incluirObjetivo;
    // The bioimpedance weight comes first. The weight-control record takes over if that is zero,
    // if the element is PtImc2 or if the imc input asks for "Peso". In compact mode with a goal,
    // the desired weight replaces either.
    double u = s.in.elementName == QStringLiteral("PtImc2") ? 0 : s.bio("Peso");
    if (u == 0 || s.in.imc.compare(QStringLiteral("Peso"), Qt::CaseInsensitive) == 0)
        u = GetRegImporte(st.RegControlDePeso, QStringLiteral("Peso"));
    if (s.in.modoCompacto && objetivo)
        u = GetRegImporte(st.RegPlanDeObjetivos, QStringLiteral("PesoDeseado"));
    d.Value = u;
    if (u == 0)
        return false;

    const double o = objetivo ? GetRegImporte(st.RegPlanDeObjetivos, QStringLiteral("PesoDeseado")) : 0;
    // Kilogram limits reach 20 below and above both the weight and the goal, but the minimum stays
    // within 0..40 and the maximum is at least 80. A weight of 70 gives 40..90.
    d.Min = Round(u - 20);
    if (objetivo && o - 20 < d.Min)
        d.Min = Round(o - 20);
    d.Min = std::clamp(d.Min, 0.0, 40.0);
    d.Max = std::max(Round(u + 20), 80);
    if (o + 20 > d.Max)
        d.Max = o + 20;

    const double height = s.in.alturaMasReciente;
    const int criterio = s.in.settings.criterioObesidad;
    // A goal is a weight, so showing one forces the scale into kilograms whatever the setting
    // says.
    const bool kg = s.in.settings.imcEnKg || objetivo;
    double factor = 1;
    QString unit;
    if (kg) {
        const double alturaCm = objetivo ? GetRegImporte(st.RegPlanDeObjetivos, QStringLiteral("Altura")) : height;
        const double h = alturaCm / 100 + 0.000001;
        // Index times height squared gives kilograms, so this factor turns each cut into a weight:
        // at 170 cm it is about 2.89, and the cut of 25 becomes 72.25 kg. In index mode it stays
        // 1.
        factor = h * h;
        d.ValueText = WeightText(QStringLiteral("0.0"), QStringLiteral(" kg"), false, u);
        unit = s.tr(QStringLiteral("kg"));
    } else {
        d.Value = CalculaIMC(u, height);
        d.ValueText = F("0.0", d.Value);
        // Replaces the kilogram limits set above, which do not suit an index.
        ImcBounds(d);
    }

    const std::vector<ImcRow> rows = ImcRows(criterio);
    for (size_t i = 0; i < rows.size(); ++i) {
        const ImcRow& r = rows[i];
        // The last bound is written as 999 without the height factor, because it is an end mark
        // and not a cut.
        s.zone(i + 1 == rows.size() ? WeightText(QString(), QString(), false, 999) : W("", factor * r.cut),
               QString::fromUtf8(r.label), r.colour);
        auto num = [&](double cut, bool first) {
            // The first flag matters only for the default criterion, which prints the lowest cut
            // with a fixed decimal and the others without a trailing zero.
            const char* pattern = criterio == 1 ? "0.#" : criterio == 2 ? "0.0" : (first ? "0.0" : "0.#");
            return W(pattern, factor * cut);
        };
        const QString suffix = unit.isEmpty() ? QString() : u' ' + unit;
        QString range;
        // The last row is described by the cut of the row before it, since its own 999 would mean
        // nothing to the reader.
        if (i == 0)
            range = s.below(num(r.cut, true) + suffix);
        else if (i + 1 == rows.size())
            range = s.above(num(rows[i - 1].cut, false) + suffix);
        else
            range = s.between(num(rows[i - 1].cut, false), num(r.cut, false) + suffix);
        s.hint(QString::fromUtf8(r.title), range);
    }
    d.Subtitle = u'(' + s.tr(QString::fromUtf8(ImcCriterioNombre(criterio))) + u')';

    if (s.in.settings.imcEnKg)
        d.StatusText = s.tr(QStringLiteral("IMC")) + QStringLiteral(": ") + NumToText(-2, false, Bio().IMC(u, height));
    else
        d.StatusText = s.tr(QStringLiteral("Peso")) + QStringLiteral(": ") + F("0.0", u) + u' '
                     + s.tr(QStringLiteral("kg"));
    // The class is looked up from the index even when the scale is drawn in kilograms, because the
    // criterion's cuts are index values.
    d.StatusText += QStringLiteral("  ") + s.tr(QStringLiteral("Estado")) + QStringLiteral(": ")
                  + s.tr(IMCClasificacionTexto(criterio, CalculaIMC(u, height)));

    if (st.EsInBody) {
        // The analyser's own reference, always in body-mass-index units;
        // its zones coloured as the standard ones (normal green, high red).
        d.Value = CalculaIMC(u, height);
        d.ValueText = F("0.0", d.Value);
        ImcBounds(d);
        // Each limit falls back on its own, so a reading that has only one of them still gets a
        // complete range.
        const double lo = s.raw(158) != 0 ? s.raw(158) : 18.5;
        const double hi = s.raw(157) != 0 ? s.raw(157) : 25;
        // Zones are appended, so the criterion's rows must go first or both sets would be drawn.
        // The hints need clearHints for the same reason; it also resets the count that decides on
        // the "|" separator.
        d.Zonas.clear();
        s.zone(lo, QStringLiteral("Bajo"), Navy);
        s.zone(hi, QStringLiteral("Normal"), Green);
        s.zone(d.Max, QStringLiteral("Alto"), Red);
        // The lower limit itself counts as low here: with 18.5 and 25, an index of 18.5 is "Bajo"
        // and 25 is still "Normal".
        s.status(StateByRange(d.Value, lo, hi, true, QStringLiteral("Normal")));
        s.clearHints();
        s.hint(QStringLiteral("Bajo"), s.below(F("0.0", lo)));
        s.hint(QStringLiteral("Normal"), s.between(F("0.0", lo), F("0.0", hi)));
        s.hint(QStringLiteral("Alto"), s.above(F("0.0", hi)));
        d.Subtitle.clear();
    }

    d.Min = WeightForDisplay(d.Min);
    d.Max = WeightForDisplay(d.Max);
    d.Value = WeightForDisplay(d.Value);

    // Has to follow the InBody block, which would otherwise write its zones and status back. Below
    // 18 the zones, status and subtitle go, while value, limits and hints remain.
    if (s.age < 18)
        s.greyZone(QStringLiteral("999"), true);

    // Comes after the grey zone, so a minor's scale keeps its goal marker as well.
    if (objetivo) {
        d.Objetivo = WeightForDisplay(o);
        d.ObjetivoText = WeightText(QStringLiteral("0.#"), QStringLiteral(" kg"), false, o);
    }
    return true;
}

// The analyser's normal range of a value in kilograms: low, normal, high.
// Readings without the range (raw fields 0) get one grey zone without status.
void AnalyserRangeZones(SetUp& s, double lo, double hi, const char* numberPattern)
{
    ScaleDescription& d = s.d;
    s.zone(lo, QStringLiteral("Bajo"), Red);
    s.zone(hi, QStringLiteral("Normal"), Green);
    s.zone(QStringLiteral("999"), QStringLiteral("Alto"), Red);
    // Uses d.Value, so the caller must set it beforehand. Both limits count as normal.
    s.status(StateByRange(d.Value, lo, hi, false, QStringLiteral("Normal")));
    s.hint(QStringLiteral("Bajo"), s.below(F(numberPattern, lo) + QStringLiteral(" kg")));
    s.hint(QStringLiteral("Normal"), s.between(F(numberPattern, lo), F(numberPattern, hi) + QStringLiteral(" kg"), true));
    s.hint(QStringLiteral("Alto"), s.above(F(numberPattern, hi) + QStringLiteral(" kg")));
    // Comes last because it wipes the zones, status, subtitle and hints just written. With limits
    // of 0, any positive reading would otherwise be called "Alto".
    if (hi == 0)
        s.greyZone(QStringLiteral("999"), false);
}

bool SetUpPeso(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Value = s.bio("Peso");
    if (d.Value == 0)
        return false;
    const double lo = s.raw(154);
    const double hi = s.raw(153);
    // Starts at 0..50 and leaves at least 10 kg above both the upper limit and the reading,
    // rounded up: a limit of 68.4 gives 79, and a reading of 81.2 then raises it to 92.
    d.Min = 0;
    d.Max = 50;
    if (hi + 10 > d.Max)
        d.Max = std::ceil(hi + 10);
    if (d.Value + 10 > d.Max)
        d.Max = std::ceil(d.Value + 10);
    d.ValueText = WeightText(QStringLiteral("0.#"), QStringLiteral(" kg"), false, d.Value);
    s.zone(lo, QStringLiteral("Bajo"), Red);
    s.zone(hi, QStringLiteral("Normal"), Green);
    s.zone(QStringLiteral("999"), QStringLiteral("Alto"), Red);
    const QString state = StateByRange(d.Value, lo, hi, false, QStringLiteral("Normal"));
    // The index uses the height stored with this bioimpedance reading, whereas SetUpImc uses the
    // most recent height.
    d.StatusText = s.tr(QStringLiteral("IMC")) + QStringLiteral(": ")
                 + NumToText(-2, false, Bio().IMC(d.Value, s.bio("Altura"))) + QStringLiteral("  ")
                 + s.tr(QStringLiteral("Estado")) + QStringLiteral(": ") + s.tr(state);
    s.hint(QStringLiteral("Bajo"), s.below(W("0.#", lo) + QStringLiteral(" kg")));
    s.hint(QStringLiteral("Normal"), s.between(W("0.#", lo), W("0.#", hi) + QStringLiteral(" kg"), true));
    s.hint(QStringLiteral("Alto"), s.above(W("0.#", hi) + QStringLiteral(" kg")));
    // Without an analyser range the whole status goes, including the index, and only the value
    // text and limits remain beside the grey zone.
    if (hi == 0)
        s.greyZone(QStringLiteral("999"), false);
    return true;
}

} // namespace ThermometerScaleSetUps
