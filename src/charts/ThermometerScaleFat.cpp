/*
 * Fills the descriptions of the fat, lean mass and water scales from the patient's records. A
 * set-up reads its value, returns false when that is zero, chooses the limits and the range, and
 * appends zones and hints in the same order because the drawing pairs them by position. In several
 * scales the computed limits give way to raw analyser values when these are positive, or to fixed
 * ones in club mode. The steps depend on order: later blocks overwrite earlier ones, and weights
 * are converted for display after the status has been found.
 */
#include "charts/ThermometerScaleSetUp.h"

namespace ThermometerScaleSetUps {

// --- Fat, lean mass and water --------------------------------------------------

struct FatCuts
{
    int bajo = 0, saludable = 0, alto = 0;
};

FatCuts FatCutsFor(const SetUp& s)
{
    FatCuts c;
    Bio().CortesGrasa(s.in.settings.usarGrasaDir, s.male, s.age, c.bajo, c.saludable, c.alto);
    return c;
}

// Passes the same setting, sex and age as FatCutsFor, so the status text and the standard cuts
// rest on the same reference.
QString FatClassText(const SetUp& s, double value)
{
    return Bio().TextoGrasa(s.in.settings.usarGrasaDir, value, s.male, s.age);
}

// Needs the final d.Value, which goes into the value text and the status. The cuts in c shape the
// zones and hints, while the status is classed from the value itself.
void FatZones(SetUp& s, const FatCuts& c)
{
    ScaleDescription& d = s.d;
    const int darkOrange = DarkOrange();
    s.zone(c.bajo, QStringLiteral("Bajo"), darkOrange);
    s.zone(c.saludable, QStringLiteral("Saludable"), Green);
    s.zone(c.alto, QStringLiteral("Alto"), darkOrange);
    // No percentage reaches 1000; the drawing caps the bound at Max, so this zone fills the rest
    // of the scale.
    s.zone(QStringLiteral("1000"), QStringLiteral("Obesidad"), Red);
    d.ValueText = F("0.#", d.Value) + QStringLiteral(" %");
    s.status(FatClassText(s, d.Value));
    s.hint(QStringLiteral("Bajo"), s.below(F("0.0", c.bajo) + u'%'));
    s.hint(QStringLiteral("Saludable"), s.between(F("0.0", c.bajo) + u'%', F("0.0", c.saludable) + u'%'));
    s.hint(QStringLiteral("Alto"), s.between(F("0.0", c.saludable) + u'%', F("0.0", c.alto) + u'%'));
    s.hint(QStringLiteral("Obesidad"), s.above(F("0.0", c.alto) + u'%'));
}

// The analyser's fat reference: three zones coloured as the standard ones
// of the same scale (healthy green, too much fat red).
void InBodyThreeZones(SetUp& s, double lo, double hi, int lowColour, int highColour, const char* pattern)
{
    // Replaces the zones, hints and status the caller has already filled in, and leaves ValueText
    // alone. Without the two clearing calls the new zones would be appended after the old four.
    // d.Max must be final, because the last zone ends there.
    ScaleDescription& d = s.d;
    d.Zonas.clear();
    s.zone(lo, QStringLiteral("Bajo"), lowColour);
    s.zone(hi, QStringLiteral("Normal"), Green);
    s.zone(d.Max, QStringLiteral("Alto"), highColour);
    s.status(StateByRange(d.Value, lo, hi, true, QStringLiteral("Normal")));
    s.clearHints();
    s.hint(QStringLiteral("Bajo"), s.below(F(pattern, lo) + QStringLiteral(" %")));
    s.hint(QStringLiteral("Normal"), s.between(F(pattern, lo) + QStringLiteral(" %"), F(pattern, hi) + QStringLiteral(" %")));
    s.hint(QStringLiteral("Alto"), s.above(F(pattern, hi) + QStringLiteral(" %")));
}

QString KgNote(const SetUp& s, double kg) { return F("0.#", kg) + u' ' + s.tr(QStringLiteral("kg")); }

bool SetUpPorMG(SetUp& s)
{
    ScaleDescription& d = s.d;
    const PatientPageState& st = s.st;
    const bool objetivo = s.in.incluirObjetivo;
    const double u = objetivo ? PesoInicialDelPlan(st.RegPlanDeObjetivos) : s.bio("Peso");
    const double mg = s.bio("MG");
    if (!objetivo && mg != 0)
        d.TitleNote = KgNote(s, mg);
    // In an objectives plan the percentage is worked out from the plan's initial weight: a fat
    // mass of 20 at a weight of 80 gives 25. Otherwise it is taken from the bioimpedance record.
    d.Value = objetivo ? SafeDiv(mg * 100, u) : PorcentajeGrasaDeRegistro(st.RegBioimpedancia);
    const double fatObjective = GetRegImporte(st.RegPlanDeObjetivos, QStringLiteral("PorFatObj"));
    // The compact layout draws no separate objective, so the objective itself becomes the value
    // shown.
    if (s.in.modoCompacto && objetivo)
        d.Value = fatObjective;
    const double o = objetivo ? fatObjective : 0;
    if (d.Value == 0)
        return false;
    d.Min = 0;
    // Leaves 20 points above the value but never ends below 30: a value of 25 gives 45, and one of
    // 8 gives 30.
    d.Max = std::max(Round(d.Value + 20), 30);
    FatCuts c = FatCutsFor(s);
    if (s.club()) {
        // The third cut of 999 lies beyond Max, so "Alto" fills the scale to its end and the
        // "Obesidad" zone is not drawn.
        c = {5, 11, 999};
        d.Max = std::max(d.Max, 20.0);
        d.Subtitle = s.clubSubtitle();
    }
    // Keeps 20 points free to the right of the objective: with Max 45, an objective of 30 raises
    // it to 50.
    if (o + 20 > d.Max)
        d.Max = o + 20;
    FatZones(s, c);
    // The raw pair serves as lower and upper limit, and a positive first value is what switches it
    // on. This comes after FatZones, so it also replaces zones built from the club cuts.
    if (s.raw(169) > 0) {
        d.Min = 0;
        d.Max = std::max(Round(d.Value + 20), 40);
        InBodyThreeZones(s, s.raw(169), s.raw(170), DarkOrange(), Red, "0.0");
    }
    if (objetivo) {
        d.Objetivo = o;
        d.ObjetivoText = F("0.##", o) + u'%';
    }
    return true;
}

// Measures the value from the anthropometry record against the standard cuts; neither the club
// cuts nor the raw limits apply here.
bool SetUpPorMG4sk(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Value = GetRegImporte(s.st.RegAntropometria, QStringLiteral("%MG4sk"));
    if (d.Value == 0)
        return false;
    d.Min = 0;
    d.Max = std::max(Round(d.Value + 20), 40);
    FatZones(s, FatCutsFor(s));
    return true;
}

bool SetUpPorMLG(SetUp& s)
{
    ScaleDescription& d = s.d;
    const double mlg = s.bio("MLG");
    if (mlg != 0)
        d.TitleNote = KgNote(s, mlg);
    const double fat = PorcentajeGrasaDeRegistro(s.st.RegBioimpedancia);
    if (fat == 0)
        return false;
    // Lean mass is what fat leaves of 100, so the cuts are mirrored and their order reverses: fat
    // cuts of 10, 20 and 25 become lean limits of 75, 80 and 90.
    d.Value = 100 - fat;
    d.Max = std::max(Round(d.Value + 20), 40);
    const FatCuts c = FatCutsFor(s);
    // Starts 10 below the value or 10 below the first limit, whichever is lower. With an alto cut
    // of 25 and a value of 78 that is 65. The outer max stops it at 0.
    d.Min = std::max(0.0, std::min({99.0, 90.0 - c.alto, d.Value - 10}));
    const double deficiente = 100 - c.alto, bajo = 100 - c.saludable, saludable = 100 - c.bajo;
    const int darkOrange = DarkOrange();
    s.zone(deficiente, QStringLiteral("Deficiente"), Red);
    s.zone(bajo, QStringLiteral("Bajo"), darkOrange);
    s.zone(saludable, QStringLiteral("Saludable"), Green);
    s.zone(QStringLiteral("1000"), QStringLiteral("Elevado"), darkOrange);
    d.ValueText = F("0.#", d.Value) + QStringLiteral(" %");
    // The comparisons are strict, so a value equal to a limit belongs to the zone above it: with
    // limits 75, 80 and 90, exactly 80 is "Saludable".
    const QString state = d.Value < deficiente ? QStringLiteral("Deficiente")
                        : d.Value < bajo       ? QStringLiteral("Bajo")
                        : d.Value < saludable  ? QStringLiteral("Saludable")
                                               : QStringLiteral("Elevado");
    s.status(state);
    s.hint(QStringLiteral("Deficiente"), s.below(F("0.#", deficiente) + u'%'));
    s.hint(QStringLiteral("Bajo"), s.between(F("0.#", deficiente) + u'%', F("0.#", bajo) + u'%'));
    s.hint(QStringLiteral("Saludable"), s.between(F("0.#", bajo) + u'%', F("0.#", saludable) + u'%'));
    s.hint(QStringLiteral("Elevado"), s.above(F("0.#", saludable) + u'%'));
    // The raw fat limits swap places when taken from 100: 10 and 20 become a lower limit of 80 and
    // an upper one of 90. The colours swap with them, as too little lean mass is the red side.
    if (s.raw(169) > 0)
        InBodyThreeZones(s, 100 - s.raw(170), 100 - s.raw(169), Red, darkOrange, "0.#");
    return true;
}

bool SetUpACT(SetUp& s)
{
    ScaleDescription& d = s.d;
    const double u = s.bio("Peso");
    const double act = s.bio("ACT");
    if (act != 0)
        d.TitleNote = KgNote(s, act);
    d.Value = SafeDiv(act * 100, u);
    if (d.Value == 0)
        return false;
    double lo = 0, hi = 0;
    Bio().TBWRatioCortes(s.male, lo, hi);
    if (s.in.settings.debug)
        d.Subtitle = QStringLiteral("Referencia Orvane");
    // The raw limits are masses and are turned into shares of the body weight to match the value:
    // 35 at a weight of 70 gives 50 %.
    if (s.raw(173) > 0) {
        lo = SafeDiv(s.raw(173) * 100, u);
        hi = SafeDiv(s.raw(174) * 100, u);
        if (s.in.settings.debug)
            d.Subtitle = QStringLiteral("Referencia InBody");
    }
    // Tested last, so the club limits win over both references above.
    if (s.club()) {
        lo = 55;
        hi = 70;
        d.Subtitle = s.clubSubtitle();
    }
    // The range follows the limits and not the value: limits of 50 and 65 give a scale from 20 to
    // 95.
    d.Min = Round(lo - 30);
    d.Max = Round(hi + 30);
    s.zone(lo, QStringLiteral("Bajo"), Red);
    s.zone(hi, QStringLiteral("Normal"), Green);
    s.zone(QStringLiteral("999"), QStringLiteral("Alto"), Red);
    d.ValueText = F("0.#", d.Value) + u'%';
    s.status(StateByRange(d.Value, lo, hi, false, QStringLiteral("Normal")));
    s.hint(QStringLiteral("Bajo"), s.below(F("0.#", lo) + u'%'));
    s.hint(QStringLiteral("Normal"), s.between(F("0.#", lo) + u'%', F("0.#", hi) + u'%'));
    s.hint(QStringLiteral("Alto"), s.above(F("0.#", hi) + u'%'));
    if (s.age < 18)
        s.greyZone(QStringLiteral("999"), false);
    return true;
}

bool SetUpWater(SetUp& s, bool extracellular)
{
    ScaleDescription& d = s.d;
    const double t = s.bioFloat("ACT");
    const double c = s.bioFloat(extracellular ? "AEC" : "AIC");
    if (c != 0)
        d.TitleNote = F("0.0", SafeDiv(c * 100, t)) + QStringLiteral("% ") + s.tr(QStringLiteral("del Agua"));
    d.Value = c;
    if (c == 0)
        return false;
    const double ref = extracellular ? Bio().AECNormalReferenceValue(s.male, s.age)
                                     : Bio().AICNormalReferenceValue(s.male, s.age);
    // The reference is a share of the total water with 5 points either way: 40 kg of water and a
    // reference of 38 give limits of 13.2 and 17.2 kg.
    double hi = t / 100 * (ref + 5);
    double lo = t / 100 * (ref - 5);
    const double rawHi = s.raw(extracellular ? 145 : 143);
    if (rawHi > 0) {
        hi = rawHi;
        lo = s.raw(extracellular ? 146 : 144);
    }
    QString extra;
    if (s.club()) {
        const int share = extracellular ? 33 : 67;
        // Both limits fall on one target, so the "Normal" zone has no width: 40 kg of water gives
        // 13.2 kg extracellular or 26.8 kg intracellular.
        lo = hi = t / 100 * share;
        d.Subtitle = s.clubSubtitle();
        extra = kCrLf + QString::number(share) + QStringLiteral("% de ACT");
    }
    d.Min = std::min(lo - 5, d.Value - 5);
    if (d.Min < 0)
        d.Min = 0;
    d.Max = std::max(hi + 5, d.Value + 5);
    // Twice Max stays beyond the end of the scale even after Max is rounded up below; the drawing
    // caps it.
    const QString maxBound = WeightText(QString(), QString(), false, 2 * d.Max);
    // The colours run in opposite directions: a low extracellular share is green, a low
    // intracellular one red.
    if (extracellular) {
        s.zone(W("", lo), QStringLiteral("Bajo"), Green);
        s.zone(W("", hi), QStringLiteral("Normal"), DarkOrange());
        s.zone(maxBound, QStringLiteral("Alto"), Red);
    } else {
        s.zone(W("", lo), QStringLiteral("Bajo"), Red);
        s.zone(W("", hi), QStringLiteral("Normal"), DarkOrange());
        s.zone(maxBound, QStringLiteral("Alto"), Green);
    }
    d.ValueText = WeightText(QStringLiteral("0.#"), QStringLiteral(" kg"), false, d.Value);
    s.status(StateByRange(d.Value, lo, hi, true, QStringLiteral("Normal")));
    // These conversions must follow the status, which compares the value in kg with limits in kg.
    // Rounding Min down and Max up can only widen the scale.
    d.Min = std::floor(WeightForDisplay(d.Min));
    d.Max = std::ceil(WeightForDisplay(d.Max));
    d.Value = WeightForDisplay(d.Value);
    s.hint(QStringLiteral("Bajo"), s.below(W("0.#", lo) + QStringLiteral(" kg")) + extra);
    s.hint(QStringLiteral("Normal"), s.between(W("0.#", lo), W("0.#", hi) + QStringLiteral(" kg")));
    s.hint(QStringLiteral("Alto"), s.above(W("0.#", hi) + QStringLiteral(" kg")) + extra);
    // A lower limit of zero or less, as when the total water is missing, cannot classify the
    // value. The scale keeps the value and its text on a single grey zone without status or hints.
    if (lo <= 0) {
        d.Zonas.clear();
        s.zone(FloatToGeneralText(d.Max), QString(), Grey);
        s.clearHints();
        d.StatusText.clear();
    }
    return true;
}

bool SetUpAECACT(SetUp& s)
{
    ScaleDescription& d = s.d;
    const double aec = s.bioFloat("AEC");
    if (aec == 0 || SafeDiv(aec * 100, s.bio("ACT")) == 0)
        return false;
    // Rounding to two decimals before the comparison makes the status agree with the text shown:
    // 16 of 48 becomes 0.33 for both.
    const double ratio = RoundToDigits(SafeDiv(aec, s.bioFloat("ACT")), -2);
    if (ratio == 0)
        return false;
    d.Value = ratio;
    d.Min = 0.25;
    d.Max = 0.55;
    s.zone(QStringLiteral("0,33"), QStringLiteral("Bajo"), Navy);
    s.zone(QStringLiteral("0,4"), QStringLiteral("Medio"), Green);
    s.zone(d.Max, QStringLiteral("Alto"), Red);
    d.ValueText = F("0.00", d.Value);
    s.status(StateByRange(d.Value, 0.33, 0.4, true, QStringLiteral("Medio")));
    s.hint(QStringLiteral("Bajo"), s.below(F("0.00", 0.33)));
    s.hint(QStringLiteral("Medio"), s.between(F("0.00", 0.33), F("0.00", 0.4)));
    s.hint(QStringLiteral("Alto"), s.above(F("0.00", 0.4)));
    return true;
}

} // namespace ThermometerScaleSetUps
