/*
 * Picks the scale an element asks for and splits the finished description into parts that can be
 * drawn. ScaleInputsFrom reads the label and settings from the chart context, and SetUpScale finds
 * the named set-up and runs it on a SetUp object whose description it returns by value. The
 * painter then gives the description's zone text to ParseZoneList and, in the classic layout, its
 * range to TickValues.
 */
#include "charts/ThermometerScale.h"

#include "charts/ThermometerScaleSetUp.h"

#include <algorithm>
#include <cmath>

// Red falls from 255 to 204 and green from 128 to about 102.
int ScaleColour::DarkOrange() { return MixColor(Orange, 20, Black); }

using namespace ThermometerScaleSetUps;

namespace {

// The names are decoded as UTF-8 because some of them hold accented letters, such as
// "MasaMuscularEsquelética".
bool Is(const QString& escala, const char* name)
{
    return escala.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0;
}

} // namespace

ScaleInputs ScaleInputsFrom(ChartContext& context)
{
    ScaleInputs in;
    // Just the address is stored, and tra below captures the context by reference, so the inputs
    // must not be used once the state or the context is gone.
    in.state = &context.State();
    in.settings = context.Settings();
    in.escala = context.LabelValue(QStringLiteral("Escala"));
    in.imc = context.LabelValue(QStringLiteral("Imc"));
    in.incluirObjetivo = context.LabelValue(QStringLiteral("IncluirObjetivo")).compare(QStringLiteral("Si"), Qt::CaseInsensitive) == 0;
    in.pintarZonas = context.LabelValue(QStringLiteral("PintarZonas")).compare(QStringLiteral("Si"), Qt::CaseInsensitive) == 0;
    // The drag charts of the objectives panel always use the classic layout.
    in.modoCompacto = context.ModoCompacto() && !in.pintarZonas;
    in.elementName = context.ElementName();
    in.helpKeyword = context.HelpKeyword();
    in.alturaMasReciente = context.AlturaMasReciente();
    in.tra = [&context](const QString& key) { return context.Tra(key); };
    return in;
}

std::optional<ScaleDescription> SetUpScale(const ScaleInputs& in)
{
    if (!in.state)
        return std::nullopt;
    SetUp s(in);
    const QString& e = in.escala;
    struct Named
    {
        const char* name;
        std::function<bool(SetUp&)> setUp;
    };
    // Names are compared whole, so the order of the rows does not matter and "MB" is never taken
    // for "MBC". The small lambdas bind a flag or a table so that one set-up can serve several
    // scales.
    const Named scales[] = {
        {"Imc", SetUpImc},
        {"Peso", SetUpPeso},
        {"%MG", SetUpPorMG},
        {"%MG4sk", SetUpPorMG4sk},
        {"%MLG", SetUpPorMLG},
        {"ACT", SetUpACT},
        {"AEC", [](SetUp& x) { return SetUpWater(x, true); }},
        {"AIC", [](SetUp& x) { return SetUpWater(x, false); }},
        {"AECACT", SetUpAECACT},
        {"Minerales", [](SetUp& x) { return SetUpAnalyserRange(x, QStringLiteral("Minerales")); }},
        {"Proteinas", [](SetUp& x) { return SetUpAnalyserRange(x, QStringLiteral("Proteinas")); }},
        {"MasaMuscularEsquelética", [](SetUp& x) { return SetUpAnalyserRange(x, QStringLiteral("MasaMuscularEsquelética")); }},
        {"MasaCelularCorporal", [](SetUp& x) { return SetUpAnalyserRange(x, QStringLiteral("MasaCelularCorporal")); }},
        {"MM", SetUpMM},
        {"MM3", SetUpMM3},
        {"CalidadMuscular", SetUpCalidadMuscular},
        {"MO", SetUpMO},
        {"GV", [](SetUp& x) {
             // A value of 12 lies above 9 and within 17, so it reads "Moderado"; one above 31
             // keeps "Muy Alto".
             return SetUpFixedIndex(x, x.bio("PorGrasaVisceral"), 31,
                                    {{9, "Bajo", Green, ""}, {17, "Moderado", Orange, ""}, {25, "Alto", Red, ""},
                                     {31, "Muy Alto", Black, ""}});
         }},
        {"TM", [](SetUp& x) {
             return SetUpFixedIndex(x, x.bio("IndiceMB"), 16,
                                    {{7, "Bajo", Red, ""}, {10, "Medio", DarkOrange(), ""}, {16, "Alto", Green, ""}});
         }},
        {"EM", SetUpEM},
        {"IndSarcopenia", SetUpIndSarcopenia},
        {"AF50", SetUpAF50},
        {"RatioECMeBCMe", SetUpRatioECMeBCMe},
        {"IndCC", [](SetUp& x) { return SetUpRatio(x, true); }},
        {"IndCM", [](SetUp& x) { return SetUpRatio(x, false); }},
        {"RsC", SetUpRsC},
        {"FT", SetUpFT},
        {"WC", SetUpWC},
        {"IF", SetUpIF},
        {"Rcv", SetUpRcv},
        {"Rimc", SetUpRimc},
        {"MBC", [](SetUp& x) { return SetUpBasal(x, true); }},
        {"MB", [](SetUp& x) { return SetUpBasal(x, false); }},
        {"PPM", SetUpPPM},
    };
    for (const Named& n : scales) {
        if (!Is(e, n.name))
            continue;
        // The table's spelling replaces the label's. The classic layout compares this field
        // exactly with "Imc", so a label written "IMC" still works.
        s.d.Escala = QString::fromUtf8(n.name);
        s.d.IncluirObjetivo = in.incluirObjetivo;
        if (!n.setUp(s))
            return std::nullopt;
        return s.d;
    }
    if (e.startsWith(QStringLiteral("17"))) {
        s.d.Escala = QStringLiteral("17");
        // No failure is tested here, so a description is returned in any case; if its Max is still
        // 0, PintarTermometro draws nothing.
        SetUpControlValue(s);
        return s.d;
    }
    return std::nullopt;
}

// "9:Bajo:32768|17:Moderado:33023|" splits into three items, of which the empty last one is
// dropped, leaving two zones. An empty item elsewhere still yields a zone, which keeps the
// positions in step with the hints. Labels must not contain ":" or "|".
std::vector<ScaleZone> ParseZoneList(const QString& zonas)
{
    std::vector<ScaleZone> out;
    const QStringList items = zonas.split(u'|');
    for (int i = 0; i < items.size(); ++i) {
        if (i + 1 == items.size() && items[i].isEmpty())
            break; // the "|" that ends the last item
        const QStringList fields = items[i].split(u':');
        ScaleZone z;
        double bound = 0;
        if (TryTextToFloat(fields.value(0), bound))
            z.upper = bound;
        z.label = fields.value(1);
        bool ok = false;
        const int colour = fields.value(2).trimmed().toInt(&ok);
        z.colour = ok ? colour : 0;
        out.push_back(z);
    }
    return out;
}

// The limits are exclusive: a range of 60 gets steps of 5, and one of 61 gets steps of 10. A zero
// or negative range falls through to 0.1.
double TickStep(double range)
{
    if (range > 600)
        return 200;
    if (range > 300)
        return 50;
    if (range > 150)
        return 20;
    if (range > 60)
        return 10;
    if (range > 30)
        return 5;
    if (range > 15)
        return 2;
    if (range > 2)
        return 1;
    if (range > 0.5)
        return 0.2;
    return 0.1;
}

std::vector<double> TickValues(double min, double max)
{
    // For 18.5 to 48 the step is 2 and the ticks run 20, 22 and so on up to 48.
    std::vector<double> ticks;
    const double step = TickStep(max - min);
    // The first tick is a whole number; the sum runs in single precision.
    float tick = float(RoundHalfEven(std::ceil(min / step) * step));
    // The cap also ends the loop when the numbers are so large that adding the step no longer
    // changes a float.
    while (tick <= max && ticks.size() < 10000) {
        ticks.push_back(tick);
        tick += float(step);
    }
    return ticks;
}
