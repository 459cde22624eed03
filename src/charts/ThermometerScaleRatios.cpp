/*
 * Fills the description of one thermometer scale for body ratios, fat, waist, risk, energy, heart
 * rate or a free control value. Each set-up reads its figure from a patient record, or from the
 * help keyword, then writes limits, pointer value, coloured zones, hints and texts into the shared
 * s.d. Zones and hints are appended as text, so the order of the calls is the order on the scale,
 * and a limit used as a zone bound must be final before that zone is written. Set-ups that take a
 * zero figure as no measurement return false before they write any zone.
 */
#include "charts/ThermometerScaleSetUp.h"

namespace ThermometerScaleSetUps {

// Substitutes the "%.0f" conversions of a (translated) pattern in order with
// the numbers rounded to whole units; nothing else of the pattern is read as
// a conversion, so a dictionary text can never act as a format string.
QString FillWholeNumbers(const QString& pattern, std::initializer_list<double> numbers)
{
    // With "%.0f - %.0f" and the numbers 108 and 126 the loop copies the text before each
    // conversion, adds the rounded number and ends with "108 - 126".
    QString out;
    auto it = numbers.begin();
    const QString conversion = QStringLiteral("%.0f");
    int pos = 0;
    while (true) {
        const int found = pattern.indexOf(conversion, pos);
        // Stops at whichever runs out first: conversions left without a number stay in the text as
        // they are, and numbers left without a conversion are dropped.
        if (found < 0 || it == numbers.end()) {
            out += pattern.mid(pos);
            break;
        }
        out += pattern.mid(pos, found - pos) + QString::number(RoundHalfEvenInt(*it++));
        // The search goes on behind the conversion in the pattern, not in the output, so an
        // inserted number is not scanned again.
        pos = found + conversion.size();
    }
    return out;
}

// --- Ratios, risk, energy, heart rate and control values ------------------------

struct FixedZone
{
    // Upper end of the zone, kept as text with a decimal comma because it goes into the zone list
    // unchanged. The zone starts where the previous row ended, so rows must be listed in ascending
    // order.
    const char* bound;
    const char* label;
    int colour;
    // Shown in the hint as written, without translation. It repeats the bounds by hand, so a
    // changed bound needs a changed range too.
    const char* range;
};

// Writes a zone and a hint for each row under the same label. Both pass that label through the
// translator, so the hint title matches the zone. The row {"19,7", "Bajo", Green, "< 19,7"}
// becomes the zone "19,7:Bajo:" plus the colour number and a closing "|".
void FixedZones(SetUp& s, std::initializer_list<FixedZone> zones)
{
    for (const FixedZone& z : zones) {
        s.zone(QString::fromUtf8(z.bound), QString::fromUtf8(z.label), z.colour);
        s.hint(QString::fromUtf8(z.label), QString::fromUtf8(z.range));
    }
}

// Chooses the record item by the flag and the cut-off by flag and sex. No status is written, and a
// zero ratio still yields a scale, with the pointer at the bottom.
bool SetUpRatio(SetUp& s, bool cintura_cadera)
{
    ScaleDescription& d = s.d;
    d.Min = 0;
    d.Max = 2;
    // The clamp comes before the text is made, so a ratio of 2.3 is both drawn and printed as 2.0.
    d.Value = std::clamp(GetRegImporte(s.st.RegAntropometria, cintura_cadera ? QStringLiteral("IndCC")
                                                                             : QStringLiteral("IndCM")),
                         d.Min, d.Max);
    if (cintura_cadera) {
        if (s.male)
            FixedZones(s, {{"1", "Ginoide", Red, "< 1"}, {"2", "Androide", Green, "> 1"}});
        else
            FixedZones(s, {{"0,9", "Ginoide", Red, "< 0,9"}, {"2", "Androide", Green, "> 0,9"}});
    } else if (s.male) {
        FixedZones(s, {{"1,6", "Ginoide", Red, "< 1,6"}, {"2", "Androide", Green, "> 1,6"}});
    } else {
        FixedZones(s, {{"1,4", "Ginoide", Red, "< 1,4"}, {"2", "Androide", Green, "> 1,4"}});
    }
    d.ValueText = F("0.0", d.Value);
    return true;
}

// The cut-offs stand three times for each sex: as zone bound, in the hint range and in the state
// test. They have to be changed together or the status will contradict the colours.
bool SetUpFT(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Min = 0;
    d.Max = 60;
    d.Value = std::clamp(GetRegImporte(s.st.RegViScan, QStringLiteral("FT")), d.Min, d.Max);
    QString state;
    if (s.male) {
        // The last bound, 99, lies beyond the scale's maximum of 60, so the top zone fills the
        // rest of the scale.
        FixedZones(s, {{"19,7", "Bajo", Green, "< 19,7"}, {"32,1", "Medio", Orange, "19,7 .. 32,1"},
                       {"99", "Alto", Red, "> 32,1"}});
        // A value on a cut-off belongs to the upper state: for a man 19.7 is "Medio" and 32.1 is
        // "Alto".
        state = d.Value < 19.7 ? QStringLiteral("Bajo") : d.Value < 32.1 ? QStringLiteral("Medio") : QStringLiteral("Alto");
    } else {
        FixedZones(s, {{"24,3", "Bajo", Green, "< 24,3"}, {"44,5", "Medio", Orange, "24,3 .. 44,5"},
                       {"99", "Alto", Red, "> 44,5"}});
        state = d.Value < 24.3 ? QStringLiteral("Bajo") : d.Value >= 44.5 ? QStringLiteral("Alto") : QStringLiteral("Medio");
    }
    d.ValueText = F("0.# %", d.Value);
    s.status(state);
    return true;
}

// The waist zones follow the cut-offs of the waist-risk text (whole
// centimetres, halves to even), so that zone and state always agree.
void WaistZones(SetUp& s, const char* middleLabel, const char* lastBound, bool labelMiddle)
{
    // Without labelMiddle the middle zone stays unnamed on the scale, yet its hint still carries
    // middleLabel as title.
    const QString middle = labelMiddle ? QString::fromUtf8(middleLabel) : QString();
    if (s.male) {
        // The bounds lie halfway between the whole centimetres named in the hints: 95,5 separates
        // 95 from 96, and 102,5 separates 102 from 103.
        s.zone(QStringLiteral("95,5"), QStringLiteral("Bajo"), Green);
        s.zone(QStringLiteral("102,5"), middle, Orange);
        s.zone(QString::fromUtf8(lastBound), QStringLiteral("Alto"), Red);
        s.hint(QStringLiteral("Bajo"), QStringLiteral("< 96 cm"));
        s.hint(QString::fromUtf8(middleLabel), QStringLiteral("96 .. 102 cm"));
        s.hint(QStringLiteral("Alto"), QStringLiteral("> 102 cm"));
    } else {
        s.zone(QStringLiteral("82,5"), QStringLiteral("Bajo"), Green);
        s.zone(QStringLiteral("90,5"), middle, Orange);
        s.zone(QString::fromUtf8(lastBound), QStringLiteral("Alto"), Red);
        s.hint(QStringLiteral("Bajo"), QStringLiteral("< 83 cm"));
        s.hint(QString::fromUtf8(middleLabel), QStringLiteral("83 .. 90 cm"));
        s.hint(QStringLiteral("Alto"), QStringLiteral("> 90 cm"));
    }
}

bool SetUpWC(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Min = 40;
    d.Max = 150;
    // Clamping to 40..150 cannot change the risk state, since the waist cut-offs for both sexes
    // lie well inside these limits.
    d.Value = std::clamp(GetRegImporte(s.st.RegViScan, QStringLiteral("WC")), d.Min, d.Max);
    WaistZones(s, "Medio", "299", true);
    d.ValueText = F("0.#", d.Value) + QStringLiteral(" cm.");
    QString state = RiesgoCinturaTexto(s.male, d.Value);
    // The middle zone and its hint are called "Medio" on this scale, so the risk text's "Normal"
    // is renamed to match them.
    if (state == QStringLiteral("Normal"))
        state = QStringLiteral("Medio");
    s.status(state);
    return true;
}

// Takes the waist from the first record with a non-zero figure: anthropometry, then bioimpedance,
// then the risk record. If all three give zero there is no scale.
bool SetUpRsC(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Min = 50;
    d.Max = 150;
    const double antro = GetRegImporte(s.st.RegAntropometria, QStringLiteral("Cintura"));
    double value = antro;
    if (value == 0)
        value = s.bio("Cintura");
    if (value == 0)
        value = GetRegImporte(s.st.RegRiesgo, QStringLiteral("Cintura"));
    if (value == 0)
        return false;
    d.Value = std::clamp(value, d.Min, d.Max);
    WaistZones(s, "Normal", "150", false);
    d.ValueText = F("0", d.Value) + QStringLiteral(" cm.");
    // The anthropometry record's stored state describes its own waist only.
    QString state = antro != 0 ? GetRegStr(s.st.RegAntropometria, QStringLiteral("RiesgoCintura")) : QString();
    // A stored state is used only if the waist came from the same record. With no anthropometry
    // waist and 98 cm from bioimpedance, a man's state is worked out from 98, which falls in the
    // middle zone.
    if (state.isEmpty())
        state = RiesgoCinturaTexto(s.male, value);
    s.status(state);
    return true;
}

bool SetUpIF(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Min = 0;
    d.Max = 24;
    d.Value = std::clamp(GetRegImporte(s.st.RegViScan, QStringLiteral("IF")), d.Min, d.Max);
    FixedZones(s, {{"13", "Medio", Green, "< 13"}, {"18", "Alto", Orange, "13 .. 18"}, {"99", "Muy Alto", Red, "> 18"}});
    d.ValueText = F("0", d.Value);
    // Tested from the top down, with each cut-off counted in the higher state: 12 is "Medio", 13
    // is "Alto" and 18 is "Muy Alto".
    s.status(d.Value >= 18 ? QStringLiteral("Muy Alto") : d.Value >= 13 ? QStringLiteral("Alto") : QStringLiteral("Medio"));
    return true;
}

bool SetUpRcv(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Min = 0;
    d.Max = 55;
    d.Value = std::clamp(GetRegImporte(s.st.RegRiesgo, QStringLiteral("Riesgo")), d.Min, d.Max);
    FixedZones(s, {{"5", "Bajo", Green, "- 5%"}, {"15", "Medio", Orange, "5 .. 15%"}, {"25", "Alto", Red, "15 .. 25%"},
                   {"60", "Máximo", Black, "+ 25%"}});
    d.ValueText = F("0%", d.Value);
    // The risk text is chosen from the whole percentage, halves to even, so 14.5 is judged as 14.
    // It is joined as returned, which is why s.status, with its translation of the state, is not
    // used.
    d.StatusText = s.tr(QStringLiteral("Estado")) + QStringLiteral(": ") + RiesgoCardiovascularTexto(Round(d.Value));
    d.Subtitle = s.tr(QStringLiteral("Riesgo de Cardiopatia a 10 años"));
    return true;
}

bool SetUpRimc(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Min = 0;
    d.Max = 3;
    d.Value = std::clamp(GetRegImporte(s.st.RegRiesgo, QStringLiteral("RiesgoImc")), d.Min, d.Max);
    // Tested after the clamp, so a negative figure, raised to 0, also counts as no measurement.
    if (d.Value == 0)
        return false;
    FixedZones(s, {{"1", "Bajo", Green, "- 1"}, {"2", "Medio", Orange, "1 .. 2"}, {"3", "Alto", Red, "2 .. 3"}});
    d.ValueText = F("0.0", d.Value);
    d.StatusText = s.tr(QStringLiteral("Estado")) + QStringLiteral(": ") + RiesgoIMCTexto(d.Value);
    d.Subtitle.clear();
    return true;
}

// Compares the measured basal rate with the Harris-Benedict estimate for the patient's sex,
// weight, height and age. The normal zone is 5% either side of the estimate: for 1500 kcal it runs
// from 1425 to 1575.
bool SetUpBasal(SetUp& s, bool calorimetria)
{
    ScaleDescription& d = s.d;
    const QString& reg = calorimetria ? s.st.RegCalorimetria : s.st.RegBioimpedancia;
    // The two records are read with different number readers, so each item must go through this
    // lambda and not straight to one of them.
    auto read = [&](const QString& item) { return calorimetria ? GetRegImporte(reg, item) : GetRegFloat(reg, item); };
    const double m = read(calorimetria ? QStringLiteral("MBC") : QStringLiteral("MB"));
    if (m == 0)
        return false;
    const int hb = HarrisBenedict(s.male, read(QStringLiteral("Peso")), read(QStringLiteral("Altura")), s.age);
    // The limits start at 70% and 130% of the estimate and widen if the measurement needs room.
    // For 1500 they are 1050 and 1950; a measured 1800 lifts the maximum to 2000, and a measured
    // 1000 lowers the minimum to 900 for calorimetry or to 1000 for bioimpedance.
    d.Min = Round(0.7 * hb);
    d.Max = Round(1.3 * hb);
    if (std::ceil(m + 200) > d.Max)
        d.Max = std::ceil(m + 200);
    if (d.Min > m)
        d.Min = calorimetria ? std::floor(m - 100) : std::floor(m);
    const double low = 0.95 * hb, high = 1.05 * hb;
    s.zone(low, QStringLiteral("Bajo"), Red);
    s.zone(high, QStringLiteral("Normal"), Orange);
    // The top zone ends at the maximum, so this has to follow the widening above.
    s.zone(d.Max, QStringLiteral("Alto"), Green);
    s.hint(QStringLiteral("Bajo"), QStringLiteral("- ") + F("0", low) + QStringLiteral(" kcal"));
    s.hint(QStringLiteral("Normal"), F("0", low) + QStringLiteral(" .. ") + F("0", high) + QStringLiteral(" kcal"));
    s.hint(QStringLiteral("Alto"), QStringLiteral("+ ") + F("0", high) + QStringLiteral(" kcal"));
    d.ValueText = calorimetria ? FillWholeNumbers(s.tr(QStringLiteral("%.0f kcal")), {m})
                               : FormatFloat(s.tr(QStringLiteral("#,##0 kcal")), m);
    // A rate exactly on the lower bound is "Normal", one exactly on the upper bound is "Alto".
    s.status(low > m ? QStringLiteral("Bajo") : m < high ? QStringLiteral("Normal") : QStringLiteral("Alto"));
    d.Value = m;
    return true;
}

// Splits the heart-rate range into zones by shares of the recorded FCM. With 180 the scale runs
// from 72 to 180 with bounds at 108, 126, 144 and 162.
bool SetUpPPM(SetUp& s)
{
    ScaleDescription& d = s.d;
    const double f = GetRegImporte(s.st.RegPlanDeEjercicios, QStringLiteral("FCM"));
    if (f == 0)
        return false;
    d.Max = Round(f);
    d.Min = Round(0.4 * f);
    s.zone(0.6 * f, QStringLiteral("Reposo"), Orange);
    s.zone(0.7 * f, QStringLiteral("Pérdida de Peso"), Green);
    s.zone(0.8 * f, QStringLiteral("Aeróbico"), Orange);
    s.zone(0.9 * f, QStringLiteral("Anaeróbico"), Purple);
    s.zone(f, QStringLiteral("Riesgo"), Red);
    const QString ppm = QStringLiteral(" p.p.m.");
    s.hint(QStringLiteral("Reposo"), QStringLiteral("- ") + F("0", 0.6 * f) + ppm);
    s.hint(QStringLiteral("Pérdida de Peso"), F("0", 0.6 * f) + QStringLiteral(" .. ") + F("0", 0.7 * f) + ppm);
    s.hint(QStringLiteral("Aeróbico"), QStringLiteral("De ") + F("0", 0.7 * f) + QStringLiteral(" .. ") + F("0", 0.8 * f) + ppm);
    s.hint(QStringLiteral("Anaeróbico"), QStringLiteral("De ") + F("0", 0.8 * f) + QStringLiteral(" .. ") + F("0", 0.9 * f) + ppm);
    s.hint(QStringLiteral("Riesgo"), QStringLiteral("+ ") + F("0", 0.9 * f) + ppm);
    // The pattern is translated first and filled afterwards, so a translation must keep both
    // "%.0f" with the lower figure first. For 180 the compact form reads "108 - 126".
    d.ValueText = FillWholeNumbers(s.tr(s.in.modoCompacto ? QStringLiteral("%.0f - %.0f")
                                                          : QStringLiteral("Entre %.0f y %.0f p.p.m.")),
                                   {0.6 * f, 0.7 * f});
    d.StatusText = u'(' + s.tr(QStringLiteral("para obtener la máxima pérdida de peso")) + u')';
    // No pulse is measured here; the pointer marks the middle of the weight-loss zone, 117 for an
    // FCM of 180.
    d.Value = Round(0.65 * f);
    return true;
}

// Builds a scale entirely from the help keyword: the value is one of its "|" items, and limits,
// reference, format and unit come from the parameter record behind it.
bool SetUpControlValue(SetUp& s)
{
    ScaleDescription& d = s.d;
    const QString& hk = s.in.helpKeyword;
    d.Value = PipeItemFloat(hk, 2);
    // The parameter record follows the second "|" (it has "|" of its own).
    const int first = hk.indexOf(u'|');
    const int second = first < 0 ? -1 : hk.indexOf(u'|', first + 1);
    // The cut keeps the second "|" as the record's first character: "a|b|c|d" gives "|c|d". With
    // fewer than two bars the record is empty.
    const QString param = second < 0 ? QString() : hk.mid(second);
    d.Min = GetRegFloat(param, QStringLiteral("EscMin"));
    d.Max = GetRegFloat(param, QStringLiteral("EscMax"));
    // Both limits at zero means that none were given, so the scale falls back to 0..100.
    if (d.Min == 0 && d.Max == 0)
        d.Max = 100;
    const double lo = GetRegFloat(param, QStringLiteral("RefMin"));
    const double hi = GetRegFloat(param, QStringLiteral("RefMax"));
    // Makes room for a value outside the limits: 120 on a 0..100 scale raises the maximum to 132,
    // and -5 lowers the minimum to -15.
    d.Max = std::max(d.Max, 1.1 * d.Value);
    if (d.Min > d.Value)
        d.Min = d.Value - 10;
    const QString formato = GetRegStr(param, QStringLiteral("Formato"));
    const QString unidad = u' ' + GetRegStr(param, QStringLiteral("Unidad"));
    d.ValueText = WeightText(formato, unidad, false, d.Value);
    // Only the upper reference decides whether there is a reference; the lower one may be 0.
    // Without it the scale is one unnamed grey zone with no hints.
    if (hi > 0) {
        // Must come before the zones, since the last one ends at this maximum. An upper reference
        // of 200 needs at least 220, or the "Alto" zone would have no room.
        d.Max = std::max(d.Max, 1.1 * hi);
        s.zone(lo, QStringLiteral("Bajo"), Red);
        s.zone(hi, QStringLiteral("Referencia"), Green);
        s.zone(d.Max, QStringLiteral("Alto"), Red);
        const QString a = WeightText(formato, QString(), false, lo);
        const QString b = WeightText(formato, QString(), false, hi);
        s.hint(QStringLiteral("Bajo"), s.below(a + unidad));
        s.hint(QStringLiteral("Referencia"), s.between(a, b + unidad, true));
        s.hint(QStringLiteral("Alto"), s.above(b + unidad));
    } else {
        s.zone(d.Max, QString(), Grey);
    }
    return true;
}

} // namespace ThermometerScaleSetUps
