/*
 * Fills the descriptions for muscle, minerals, proteins, bone mass, metabolic age and several
 * indices. Apart from SetUpRatioECMeBCMe, the set-ups return false when the value is zero and
 * otherwise write range, zones, hints, value text and status. Scales with constant cuts share
 * SetUpFixedIndex, those with analyser limits share RangeBounds and AnalyserRangeZones, and the
 * rest take their limits from reference calls or simple offsets. Where a weight is converted for
 * display, its text is made first, because WeightText is given the value in kg.
 */
#include "charts/ThermometerScaleSetUp.h"

namespace ThermometerScaleSetUps {

// --- Muscle, minerals and analyser indices -------------------------------------

void RangeBounds(ScaleDescription& d, double hi, double maxStart, double margin)
{
    // Needs d.Value to be set. Max begins at maxStart and grows when the upper limit or the value
    // would come closer to the end than margin: with 7 and 2, a limit of 4 and a value of 5.6 give
    // 7.6, rounded up to 8.
    d.Min = 0;
    d.Max = maxStart;
    if (hi + margin > d.Max)
        d.Max = std::ceil(hi + margin);
    if (d.Value + margin > d.Max)
        d.Max = std::ceil(d.Value + margin);
}

bool SetUpAnalyserRange(SetUp& s, const QString& escala)
{
    ScaleDescription& d = s.d;
    double lo = 0, hi = 0, maxStart = 0, margin = 0;
    bool weightText = true;
    // These comparisons are exact, and a name matching none of the three is handled as
    // "Proteinas", so callers must pass the exact spelling.
    if (escala == QStringLiteral("Minerales")) {
        d.Value = s.bio("Minerales");
        lo = s.raw(150), hi = s.raw(149), maxStart = 7, margin = 2;
    } else if (escala == QStringLiteral("MasaMuscularEsquelética")) {
        d.Value = s.raw(20);
        lo = s.raw(156), hi = s.raw(155), maxStart = 50, margin = 10, weightText = false;
    } else if (escala == QStringLiteral("MasaCelularCorporal")) {
        d.Value = s.raw(26);
        lo = s.raw(166), hi = s.raw(165), maxStart = 30, margin = 10, weightText = false;
    } else { // Proteinas
        d.Value = s.bio("Proteinas");
        maxStart = 20, margin = 5;
        if (s.st.EsInBody) {
            lo = s.raw(148), hi = s.raw(147);
        } else {
            double wl = 0, wh = 0;
            Bio().TBWRatioCortes(s.male, wl, wh);
            const float u = float(s.bio("Peso"));
            const float m = float(s.bio("MasaMuscular"));
            // Without analyser limits, the expected water is taken off the muscle mass, so the
            // higher water share gives the lower limit. With muscle 55, weight 70 and shares of 50
            // and 65, the limits are 9.5 and 20.
            lo = m - u * wh / 100;
            hi = m - u * wl / 100;
        }
    }
    if (d.Value == 0)
        return false;
    RangeBounds(d, hi, maxStart, margin);
    // For this scale the range and limits change to display units here, but the value must wait
    // until ValueText has been made from it in kg. By the time AnalyserRangeZones runs, all of
    // them share one unit.
    if (escala == QStringLiteral("Proteinas")) {
        d.Min = WeightForDisplay(d.Min);
        d.Max = WeightForDisplay(d.Max);
        lo = WeightForDisplay(lo);
        hi = WeightForDisplay(hi);
    }
    d.ValueText = weightText ? WeightText(QStringLiteral("0.#"), QStringLiteral(" kg"), false, d.Value)
                             : F("0.#", d.Value) + QStringLiteral(" kg");
    if (escala == QStringLiteral("Proteinas"))
        d.Value = WeightForDisplay(d.Value);
    AnalyserRangeZones(s, lo, hi, "0.#");
    return true;
}

// Three fixed zones with states by "up to" bounds.
bool SetUpFixedIndex(SetUp& s, double value, double max, std::initializer_list<ImcRow> rows)
{
    // The rows must rise by cut and need labels that are not empty, since an empty state means
    // that none has been found yet.
    ScaleDescription& d = s.d;
    d.Value = value;
    if (value == 0)
        return false;
    d.Min = 0;
    d.Max = max;
    d.ValueText = F("0.#", value);
    const std::vector<ImcRow> list(rows);
    QString state;
    for (size_t i = 0; i < list.size(); ++i) {
        const ImcRow& r = list[i];
        s.zone(r.cut, QString::fromUtf8(r.label), r.colour);
        // The first cut not below the value decides, and the last row takes whatever is left. With
        // cuts of 7, 10 and 16, a value of 10 gets the second label and one of 20 the third.
        if (state.isEmpty() && (value <= r.cut || i + 1 == list.size()))
            state = QString::fromUtf8(r.label);
        if (i == 0)
            s.hint(QString::fromUtf8(r.label), s.below(F("0.#", r.cut)));
        else if (i + 1 == list.size())
            s.hint(QString::fromUtf8(r.label), s.above(F("0.#", list[i - 1].cut)));
        else
            s.hint(QString::fromUtf8(r.label), s.between(F("0.#", list[i - 1].cut), F("0.#", r.cut)));
    }
    s.status(state);
    return true;
}

bool SetUpMM(SetUp& s)
{
    // The score is rounded to a whole number before the conversion, which also depends on the
    // device's serial. The cuts below apply to the converted value.
    const int score = Round(s.bio("IndiceMuscular"));
    const double value = Bio().Im2mc180(GetRegStr(s.st.RegBioimpedancia, QStringLiteral("Serial")), score);
    return SetUpFixedIndex(s, value, 24,
                           {{8.6, "Bajo", Red, ""}, {16.6, "Medio", DarkOrange(), ""}, {24, "Alto", Green, ""}});
}

bool SetUpMM3(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Value = s.bio("MasaMuscular");
    if (d.Value == 0)
        return false;
    const double altura = s.bio("Altura");
    double lo = 0, hi = 0;
    Bio().MasaMuscularIdeal.CortesSegunSexoyAltura(s.male, altura, lo, hi);
    // Leaves 10 beyond the limits or the value, whichever lies further out: limits of 45 and 55
    // with a value of 60 give 35 to 70. The value, range and zone bounds stay in kg here; just the
    // texts go through the weight formatting.
    d.Min = std::max(0.0, std::min(lo - 10, d.Value - 10));
    d.Max = std::max(hi + 10, d.Value + 10);
    s.zone(lo, QStringLiteral("Bajo"), Red);
    s.zone(hi, QStringLiteral("Estándar"), DarkOrange());
    s.zone(QStringLiteral("999"), QStringLiteral("Alto"), Green);
    const QString kg = u' ' + s.tr(QStringLiteral("kg"));
    d.ValueText = WeightText(QStringLiteral("0.0"), kg, false, d.Value);
    s.status(Bio().MasaMuscularIdeal.TextoSegunSexoyAltura(d.Value, s.male, altura));
    s.hint(QStringLiteral("Bajo"), s.below(W("0.#", lo) + kg));
    s.hint(QStringLiteral("Estándar"), s.between(W("0.#", lo), W("0.#", hi) + kg));
    s.hint(QStringLiteral("Alto"), s.above(W("0.#", hi) + kg));
    return true;
}

bool SetUpCalidadMuscular(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Value = s.bio("CalidadMuscular");
    // When the record has no value, the field "pF" stands in, without its sign and times ten: -5.6
    // becomes 56.
    if (d.Value == 0)
        d.Value = 10 * std::abs(GetTanitaFieldFromSerial(s.st, QStringLiteral("pF")));
    if (d.Value == 0)
        return false;
    int bajo = 0, ideal = 0;
    Bio().MuscleQuality.CortesSegunSexoyEdad(s.male, s.age, bajo, ideal);
    d.Min = 0;
    d.Max = Round(d.Value + 20);
    // Keeps the ideal cut on the scale: a value of 30 gives a Max of 50, which an ideal of 60
    // raises to 70. The cap of 100 then matches the bound of the last zone.
    if (ideal > d.Max)
        d.Max = ideal + 10;
    d.Max = std::min(d.Max, 100.0);
    d.ValueText = F("0.#", d.Value);
    // Minors get one neutral zone over the whole scale. The hint is assigned directly, as a single
    // zone needs no separator, and the early return skips the adult zones and status.
    if (s.age < 18) {
        s.zone(QStringLiteral("100"), QStringLiteral("Edad fuera de rango"), MixColor(Grey, 20, Black));
        d.Hints = s.tr(QStringLiteral("Edad fuera de rango"));
        s.status(QStringLiteral("N.C."));
        return true;
    }
    s.zone(bajo, QStringLiteral("Bajo"), Red);
    s.zone(ideal, QStringLiteral("Estándar"), DarkOrange());
    s.zone(QStringLiteral("100"), QStringLiteral("Alto"), Green);
    // A value equal to a cut belongs to the lower zone, so exactly bajo is still "Bajo".
    s.status(bajo >= d.Value ? QStringLiteral("Bajo") : d.Value <= ideal ? QStringLiteral("Estándar")
                                                                          : QStringLiteral("Alto"));
    s.hint(QStringLiteral("Bajo"), s.below(F("0.#", bajo)));
    s.hint(QStringLiteral("Estándar"), s.between(F("0.#", bajo), F("0.#", ideal)));
    s.hint(QStringLiteral("Alto"), s.above(F("0.#", ideal)));
    return true;
}

bool SetUpMO(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Value = s.bio("MasaOsea");
    if (d.Value == 0)
        return false;
    const double ref = Bio().MasaOseaDeReferencia(s.male, s.bio("Peso"));
    // One kg either side of the reference: 3.2 gives 2.2 to 4.2. A positive raw 168 replaces both
    // limits, not just the lower one.
    double lo = ref - 1, hi = ref + 1;
    if (s.raw(168) > 0) {
        lo = s.raw(168);
        hi = s.raw(167);
    }
    d.Min = 1;
    d.Max = 6;
    s.zone(W("", lo), QStringLiteral("Bajo"), Red);
    s.zone(W("", hi), QStringLiteral("Normal"), Green);
    s.zone(W("", 2 * d.Max), QStringLiteral("Alto"), Red);
    d.ValueText = WeightText(QStringLiteral("0.#"), QStringLiteral(" kg"), false, d.Value);
    s.status(StateByRange(d.Value, lo, hi, true, QStringLiteral("Normal")));
    // The range and value are converted after the status, which compares kg with kg. The limits
    // stay in kg, as W is still to be applied to them in the hints.
    d.Min = WeightForDisplay(d.Min);
    d.Max = std::ceil(WeightForDisplay(d.Max));
    d.Value = WeightForDisplay(d.Value);
    s.hint(QStringLiteral("Bajo"), s.below(W("0.0", lo) + QStringLiteral(" kg")));
    s.hint(QStringLiteral("Normal"), s.between(W("0.0", lo), W("0.0", hi) + QStringLiteral(" kg")));
    s.hint(QStringLiteral("Alto"), s.above(W("0.0", hi) + QStringLiteral(" kg")));
    return true;
}

bool SetUpEM(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Value = s.bio("EdadMetabolica");
    if (d.Value == 0)
        return false;
    const int age = s.age;
    d.Subtitle = s.tr(QStringLiteral("Edad Real")) + QStringLiteral(" =  ") + QString::number(age) + u' '
               + s.tr(QStringLiteral("Años"));
    // Two years either side of the real age count as normal. At 40 with a value of 47, the limits
    // are 38 and 42 and the scale runs from 28 to 57.
    const double lo = age - 2, hi = age + 2;
    d.Min = std::max(0.0, std::min(d.Value, lo) - 10);
    d.Max = std::max(hi, d.Value) + 10;
    s.zone(lo, QStringLiteral("Menor"), Green);
    s.zone(hi, QStringLiteral("Normal"), DarkOrange());
    s.zone(d.Max, QStringLiteral("Mayor"), Red);
    d.ValueText = F("0", d.Value) + u' ' + s.tr(QStringLiteral("Años"));
    s.status(lo >= d.Value ? QStringLiteral("Menor") : d.Value <= hi ? QStringLiteral("Normal") : QStringLiteral("Mayor"));
    s.hint(QStringLiteral("Menor"), s.below(F("0", lo)));
    s.hint(QStringLiteral("Normal"), s.between(F("0", lo), F("0", hi)));
    s.hint(QStringLiteral("Mayor"), s.above(F("0", hi)));
    return true;
}

bool SetUpIndSarcopenia(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Value = s.bio("iMMsKm2");
    if (d.Value == 0)
        return false;
    // The labels name the risk and not the size of the value, so the zone below the cut is the red
    // "Alto". A value exactly on the cut still counts as high risk.
    const double c = s.male ? 7.25 : 5.67;
    d.Min = 0;
    d.Max = 20;
    s.zone(c, QStringLiteral("Alto"), Red);
    s.zone(QStringLiteral("20"), QStringLiteral("Bajo"), Green);
    d.ValueText = F("0.#", d.Value);
    const QString state = d.Value > c ? QStringLiteral("Bajo") : QStringLiteral("Alto");
    // Built by hand because the word "Riesgo" has to stand between the heading and the state.
    d.StatusText = s.tr(QStringLiteral("Estado")) + QStringLiteral(": ") + s.tr(QStringLiteral("Riesgo")) + u' '
                 + s.tr(state);
    s.hint(QStringLiteral("Alto"), s.below(F("0.#", c)));
    s.hint(QStringLiteral("Bajo"), s.above(F("0.#", c)));
    return true;
}

bool SetUpAF50(SetUp& s)
{
    ScaleDescription& d = s.d;
    const QString serial = GetRegStr(s.st.RegBioimpedancia, QStringLiteral("Serial"));
    // Without a serial the field is not looked up, and the zero makes the set-up return false. The
    // sign of the field is dropped.
    d.Value = serial.isEmpty() ? 0 : std::abs(GetTanitaFieldFromSerial(s.st, QStringLiteral("pF"), serial));
    if (d.Value == 0)
        return false;
    // The age on the day of the measurement picks the limits here, not s.age as in the other
    // set-ups.
    const int age = AnyosEntreFechas(s.st.Ficha_FechaEnQueNacio, s.bio("Fecha"));
    double lo = 0, hi = 0;
    Bio().AnguloDeFase50_2023.LlenarCortesTRV();
    Bio().AnguloDeFase50_2023.RangoSegunEdadySexo(s.male, age, lo, hi);
    // The starting values are crossed on purpose of the steps below, which move Max up and Min
    // down. Limits of 5.2 and 6.8 with a value of 4.9 end as a scale from 2 to 9.
    d.Min = 6;
    d.Max = 4;
    d.Max = std::max(d.Max, std::ceil(hi + 2));
    d.Max = std::max(d.Max, std::ceil(d.Value + 2));
    d.Min = std::min(d.Min, std::floor(lo - 2));
    d.Min = std::min(d.Min, std::floor(d.Value - 2));
    s.zone(lo, QStringLiteral("Bajo"), Red);
    s.zone(hi, QStringLiteral("Estándar"), Green);
    s.zone(d.Max, QStringLiteral("Alto"), Navy);
    const QString degree = QStringLiteral("°");
    s.hint(QStringLiteral("Bajo"), QStringLiteral("- ") + F("0.0", lo) + degree);
    s.hint(QStringLiteral("Estándar"), F("0.0", lo) + QStringLiteral(" .. ") + F("0", hi) + degree);
    s.hint(QStringLiteral("Alto"), QStringLiteral("+ ") + F("0", hi) + degree);
    // Both limits belong to "Estándar", since the comparisons are strict.
    s.status(d.Value < lo ? QStringLiteral("Bajo") : d.Value > hi ? QStringLiteral("Alto") : QStringLiteral("Estándar"));
    d.ValueText = FormatFloat(s.tr(QStringLiteral("0.0°")), d.Value);
    return true;
}

bool SetUpRatioECMeBCMe(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Value = s.bio("RatioECMeBCMe");
    // There is no test for zero here, so the scale is drawn even then, starting at 0. The usual
    // range of 0.4 to 1.6 stretches just far enough to hold the value: 1.9 gives 0.4 to 1.9.
    d.Min = std::min(0.4, d.Value);
    d.Max = std::max(1.6, d.Value);
    s.zone(QStringLiteral("1"), QStringLiteral("Saludable"), Green);
    s.zone(QStringLiteral("20"), QStringLiteral("Deficiente"), Red);
    s.hint(QStringLiteral("Saludable"), QStringLiteral("< 1"));
    s.hint(QStringLiteral("Deficiente"), QStringLiteral("> 1"));
    d.ValueText = F("0.0", d.Value);
    // Exactly 1 still counts as "Saludable", in line with the zone that ends there.
    s.status(d.Value > 1 ? QStringLiteral("Deficiente") : QStringLiteral("Saludable"));
    return true;
}

} // namespace ThermometerScaleSetUps
