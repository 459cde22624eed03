#include "charts/ThermometerScale.h"

#include "core/ClinicalFormulas.h"
#include "core/ColourValues.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/SharedLists.h"
#include "patients/AnalyserFieldReaders.h"
#include "patients/ObjectivesPlan.h"
#include "patients/UnitLibBio.h"
#include "patients/UnitModBio.h"
#include "shell/PatientPageState.h"

#include <algorithm>
#include <cmath>

int ScaleColour::DarkOrange() { return MixColor(Orange, 20, Black); }

namespace {

using namespace ScaleColour;

const QString kCrLf = QStringLiteral("\r\n");

// The working state of one set-up: the inputs, the description being
// filled, and the helpers every scale writes with.
class SetUp
{
public:
    explicit SetUp(const ScaleInputs& in) : in(in), st(*in.state)
    {
        male = st.Ficha_EsMasculino;
        age = AnyosEntreFechas(st.Ficha_FechaEnQueNacio, st.FechaRegistroSel);
    }

    const ScaleInputs& in;
    const PatientPageState& st;
    ScaleDescription d;
    bool male = false;
    int age = 0;

    QString tr(const QString& s) const { return in.tra ? in.tra(s) : s; }
    double bio(const char* item) const { return GetRegImporte(st.RegBioimpedancia, QString::fromUtf8(item)); }
    double bioFloat(const char* item) const { return GetRegFloat(st.RegBioimpedancia, QString::fromUtf8(item)); }
    double raw(int n) const { return GetTanitaFieldByIndex(st, st.RegBioimpedancia, n); }

    void zone(const QString& bound, const QString& label, int colour)
    {
        d.Zonas += bound + u':' + (label.isEmpty() || label == QStringLiteral(" ") ? label : tr(label)) + u':'
                 + QString::number(colour) + u'|';
    }
    void zone(double bound, const QString& label, int colour) { zone(FloatToGeneralText(bound), label, colour); }
    void hint(const QString& title, const QString& range)
    {
        if (!d.Hints.isEmpty() || hintCount > 0)
            d.Hints += u'|';
        d.Hints += tr(title) + kCrLf + range;
        ++hintCount;
    }
    void clearHints()
    {
        d.Hints.clear();
        hintCount = 0;
    }
    QString below(const QString& b) const { return QStringLiteral("- ") + tr(QStringLiteral("de")) + u' ' + b; }
    QString between(const QString& a, const QString& b, bool lowerDe = false) const
    {
        return tr(lowerDe ? QStringLiteral("de") : QStringLiteral("De")) + u' ' + a + u' ' + tr(QStringLiteral("a"))
             + u' ' + b;
    }
    QString above(const QString& a) const { return QStringLiteral("+ ") + tr(QStringLiteral("de")) + u' ' + a; }
    void status(const QString& state) { d.StatusText = tr(QStringLiteral("Estado")) + QStringLiteral(": ") + tr(state); }
    // The single grey zone of a scale without a reference (or of a patient
    // the reference does not cover): no status, no subtitle.
    void greyZone(const QString& bound, bool keepHints)
    {
        d.Zonas.clear();
        zone(bound, QStringLiteral(" "), Grey);
        d.StatusText.clear();
        d.Subtitle.clear();
        if (!keepHints)
            clearHints();
    }
    QString clubSubtitle() const
    {
        return u'(' + tr(QStringLiteral("Criterio")) + u' ' + in.settings.nombreCriterioClub + u')';
    }
    bool club() const { return in.settings.usarCriterioClub && male; }

private:
    int hintCount = 0;
};

QString F(const char* pattern, double v) { return FormatFloat(QString::fromUtf8(pattern), v); }
QString W(const char* pattern, double v) { return WeightText(QString::fromUtf8(pattern), QString(), false, v); }
int Round(double v) { return int(RoundHalfEvenInt(v)); }

// "Bajo" below lo, "Alto" above hi, else the middle word.
QString StateByRange(double v, double lo, double hi, bool loInclusive, const QString& middle)
{
    if (loInclusive ? v <= lo : v < lo)
        return QStringLiteral("Bajo");
    if (v > hi)
        return QStringLiteral("Alto");
    return middle;
}

// Substitutes the "%.0f" conversions of a (translated) pattern in order with
// the numbers rounded to whole units; nothing else of the pattern is read as
// a conversion, so a dictionary text can never act as a format string.
QString FillWholeNumbers(const QString& pattern, std::initializer_list<double> numbers)
{
    QString out;
    auto it = numbers.begin();
    const QString conversion = QStringLiteral("%.0f");
    int pos = 0;
    while (true) {
        const int found = pattern.indexOf(conversion, pos);
        if (found < 0 || it == numbers.end()) {
            out += pattern.mid(pos);
            break;
        }
        out += pattern.mid(pos, found - pos) + QString::number(RoundHalfEvenInt(*it++));
        pos = found + conversion.size();
    }
    return out;
}

// --- Weight and body-mass index ----------------------------------------------

struct ImcRow
{
    double cut;
    const char* label;
    int colour;
    const char* title;
};

std::vector<ImcRow> ImcRows(int criterio)
{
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
    d.Min = d.Value < 14 ? std::max(0.0, d.Value - 5) : 14;
    d.Max = d.Value > 36 ? d.Value + 5 : 36;
}

bool SetUpImc(SetUp& s)
{
    ScaleDescription& d = s.d;
    const PatientPageState& st = s.st;
    const bool objetivo = s.in.incluirObjetivo;
    double u = s.in.elementName == QStringLiteral("PtImc2") ? 0 : s.bio("Peso");
    if (u == 0 || s.in.imc.compare(QStringLiteral("Peso"), Qt::CaseInsensitive) == 0)
        u = GetRegImporte(st.RegControlDePeso, QStringLiteral("Peso"));
    if (s.in.modoCompacto && objetivo)
        u = GetRegImporte(st.RegPlanDeObjetivos, QStringLiteral("PesoDeseado"));
    d.Value = u;
    if (u == 0)
        return false;

    const double o = objetivo ? GetRegImporte(st.RegPlanDeObjetivos, QStringLiteral("PesoDeseado")) : 0;
    d.Min = Round(u - 20);
    if (objetivo && o - 20 < d.Min)
        d.Min = Round(o - 20);
    d.Min = std::clamp(d.Min, 0.0, 40.0);
    d.Max = std::max(Round(u + 20), 80);
    if (o + 20 > d.Max)
        d.Max = o + 20;

    const double height = s.in.alturaMasReciente;
    const int criterio = s.in.settings.criterioObesidad;
    const bool kg = s.in.settings.imcEnKg || objetivo;
    double factor = 1;
    QString unit;
    if (kg) {
        const double alturaCm = objetivo ? GetRegImporte(st.RegPlanDeObjetivos, QStringLiteral("Altura")) : height;
        const double h = alturaCm / 100 + 0.000001;
        factor = h * h;
        d.ValueText = WeightText(QStringLiteral("0.0"), QStringLiteral(" kg"), false, u);
        unit = s.tr(QStringLiteral("kg"));
    } else {
        d.Value = CalculaIMC(u, height);
        d.ValueText = F("0.0", d.Value);
        ImcBounds(d);
    }

    const std::vector<ImcRow> rows = ImcRows(criterio);
    for (size_t i = 0; i < rows.size(); ++i) {
        const ImcRow& r = rows[i];
        s.zone(i + 1 == rows.size() ? WeightText(QString(), QString(), false, 999) : W("", factor * r.cut),
               QString::fromUtf8(r.label), r.colour);
        auto num = [&](double cut, bool first) {
            const char* pattern = criterio == 1 ? "0.#" : criterio == 2 ? "0.0" : (first ? "0.0" : "0.#");
            return W(pattern, factor * cut);
        };
        const QString suffix = unit.isEmpty() ? QString() : u' ' + unit;
        QString range;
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
    d.StatusText += QStringLiteral("  ") + s.tr(QStringLiteral("Estado")) + QStringLiteral(": ")
                  + s.tr(IMCClasificacionTexto(criterio, CalculaIMC(u, height)));

    if (st.EsInBody) {
        // The analyser's own reference, always in body-mass-index units;
        // its zones coloured as the standard ones (normal green, high red).
        d.Value = CalculaIMC(u, height);
        d.ValueText = F("0.0", d.Value);
        ImcBounds(d);
        const double lo = s.raw(158) != 0 ? s.raw(158) : 18.5;
        const double hi = s.raw(157) != 0 ? s.raw(157) : 25;
        d.Zonas.clear();
        s.zone(lo, QStringLiteral("Bajo"), Navy);
        s.zone(hi, QStringLiteral("Normal"), Green);
        s.zone(d.Max, QStringLiteral("Alto"), Red);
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

    if (s.age < 18)
        s.greyZone(QStringLiteral("999"), true);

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
    s.status(StateByRange(d.Value, lo, hi, false, QStringLiteral("Normal")));
    s.hint(QStringLiteral("Bajo"), s.below(F(numberPattern, lo) + QStringLiteral(" kg")));
    s.hint(QStringLiteral("Normal"), s.between(F(numberPattern, lo), F(numberPattern, hi) + QStringLiteral(" kg"), true));
    s.hint(QStringLiteral("Alto"), s.above(F(numberPattern, hi) + QStringLiteral(" kg")));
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
    d.StatusText = s.tr(QStringLiteral("IMC")) + QStringLiteral(": ")
                 + NumToText(-2, false, Bio().IMC(d.Value, s.bio("Altura"))) + QStringLiteral("  ")
                 + s.tr(QStringLiteral("Estado")) + QStringLiteral(": ") + s.tr(state);
    s.hint(QStringLiteral("Bajo"), s.below(W("0.#", lo) + QStringLiteral(" kg")));
    s.hint(QStringLiteral("Normal"), s.between(W("0.#", lo), W("0.#", hi) + QStringLiteral(" kg"), true));
    s.hint(QStringLiteral("Alto"), s.above(W("0.#", hi) + QStringLiteral(" kg")));
    if (hi == 0)
        s.greyZone(QStringLiteral("999"), false);
    return true;
}

// --- Fat, lean mass and water --------------------------------------------------

struct FatCuts
{
    int bajo = 0, saludable = 0, alto = 0;
};

FatCuts FatCutsFor(const SetUp& s)
{
    FatCuts c;
    if (s.in.settings.usarGrasaDir)
        Bio().FatRatioSportNutrition.CortesSegunSexoyEdad(s.male, s.age, c.bajo, c.saludable, c.alto);
    else
        Bio().FATRatio2EstadoCortes(s.male, s.age, c.bajo, c.saludable, c.alto);
    return c;
}

QString FatClassText(const SetUp& s, double value)
{
    return s.in.settings.usarGrasaDir ? Bio().FatRatioSportNutrition.TextoSegunSexoyEdad(value, s.male, s.age)
                                      : Bio().FATRatio2EstadoTexto(value, s.male, s.age);
}

void FatZones(SetUp& s, const FatCuts& c)
{
    ScaleDescription& d = s.d;
    const int darkOrange = DarkOrange();
    s.zone(c.bajo, QStringLiteral("Bajo"), darkOrange);
    s.zone(c.saludable, QStringLiteral("Saludable"), Green);
    s.zone(c.alto, QStringLiteral("Alto"), darkOrange);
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
    d.Value = objetivo ? SafeDiv(mg * 100, u) : PorcentajeGrasaDeRegistro(st.RegBioimpedancia);
    const double fatObjective = GetRegImporte(st.RegPlanDeObjetivos, QStringLiteral("PorFatObj"));
    if (s.in.modoCompacto && objetivo)
        d.Value = fatObjective;
    const double o = objetivo ? fatObjective : 0;
    if (d.Value == 0)
        return false;
    d.Min = 0;
    d.Max = std::max(Round(d.Value + 20), 30);
    FatCuts c = FatCutsFor(s);
    if (s.club()) {
        c = {5, 11, 999};
        d.Max = std::max(d.Max, 20.0);
        d.Subtitle = s.clubSubtitle();
    }
    if (o + 20 > d.Max)
        d.Max = o + 20;
    FatZones(s, c);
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
    d.Value = 100 - fat;
    d.Max = std::max(Round(d.Value + 20), 40);
    const FatCuts c = FatCutsFor(s);
    d.Min = std::max(0.0, std::min({99.0, 90.0 - c.alto, d.Value - 10}));
    const double deficiente = 100 - c.alto, bajo = 100 - c.saludable, saludable = 100 - c.bajo;
    const int darkOrange = DarkOrange();
    s.zone(deficiente, QStringLiteral("Deficiente"), Red);
    s.zone(bajo, QStringLiteral("Bajo"), darkOrange);
    s.zone(saludable, QStringLiteral("Saludable"), Green);
    s.zone(QStringLiteral("1000"), QStringLiteral("Elevado"), darkOrange);
    d.ValueText = F("0.#", d.Value) + QStringLiteral(" %");
    const QString state = d.Value < deficiente ? QStringLiteral("Deficiente")
                        : d.Value < bajo       ? QStringLiteral("Bajo")
                        : d.Value < saludable  ? QStringLiteral("Saludable")
                                               : QStringLiteral("Elevado");
    s.status(state);
    s.hint(QStringLiteral("Deficiente"), s.below(F("0.#", deficiente) + u'%'));
    s.hint(QStringLiteral("Bajo"), s.between(F("0.#", deficiente) + u'%', F("0.#", bajo) + u'%'));
    s.hint(QStringLiteral("Saludable"), s.between(F("0.#", bajo) + u'%', F("0.#", saludable) + u'%'));
    s.hint(QStringLiteral("Elevado"), s.above(F("0.#", saludable) + u'%'));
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
    if (s.raw(173) > 0) {
        lo = SafeDiv(s.raw(173) * 100, u);
        hi = SafeDiv(s.raw(174) * 100, u);
        if (s.in.settings.debug)
            d.Subtitle = QStringLiteral("Referencia InBody");
    }
    if (s.club()) {
        lo = 55;
        hi = 70;
        d.Subtitle = s.clubSubtitle();
    }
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
        lo = hi = t / 100 * share;
        d.Subtitle = s.clubSubtitle();
        extra = kCrLf + QString::number(share) + QStringLiteral("% de ACT");
    }
    d.Min = std::min(lo - 5, d.Value - 5);
    if (d.Min < 0)
        d.Min = 0;
    d.Max = std::max(hi + 5, d.Value + 5);
    const QString maxBound = WeightText(QString(), QString(), false, 2 * d.Max);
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
    d.Min = std::floor(WeightForDisplay(d.Min));
    d.Max = std::ceil(WeightForDisplay(d.Max));
    d.Value = WeightForDisplay(d.Value);
    s.hint(QStringLiteral("Bajo"), s.below(W("0.#", lo) + QStringLiteral(" kg")) + extra);
    s.hint(QStringLiteral("Normal"), s.between(W("0.#", lo), W("0.#", hi) + QStringLiteral(" kg")));
    s.hint(QStringLiteral("Alto"), s.above(W("0.#", hi) + QStringLiteral(" kg")) + extra);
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

// --- Muscle, minerals and analyser indices -------------------------------------

void RangeBounds(ScaleDescription& d, double hi, double maxStart, double margin)
{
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
            lo = m - u * wh / 100;
            hi = m - u * wl / 100;
        }
    }
    if (d.Value == 0)
        return false;
    RangeBounds(d, hi, maxStart, margin);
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
    if (d.Value == 0)
        d.Value = 10 * std::abs(GetTanitaFieldFromSerial(s.st, QStringLiteral("pF")));
    if (d.Value == 0)
        return false;
    int bajo = 0, ideal = 0;
    Bio().MuscleQuality.CortesSegunSexoyEdad(s.male, s.age, bajo, ideal);
    d.Min = 0;
    d.Max = Round(d.Value + 20);
    if (ideal > d.Max)
        d.Max = ideal + 10;
    d.Max = std::min(d.Max, 100.0);
    d.ValueText = F("0.#", d.Value);
    if (s.age < 18) {
        s.zone(QStringLiteral("100"), QStringLiteral("Edad fuera de rango"), MixColor(Grey, 20, Black));
        d.Hints = s.tr(QStringLiteral("Edad fuera de rango"));
        s.status(QStringLiteral("N.C."));
        return true;
    }
    s.zone(bajo, QStringLiteral("Bajo"), Red);
    s.zone(ideal, QStringLiteral("Estándar"), DarkOrange());
    s.zone(QStringLiteral("100"), QStringLiteral("Alto"), Green);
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
    const double c = s.male ? 7.25 : 5.67;
    d.Min = 0;
    d.Max = 20;
    s.zone(c, QStringLiteral("Alto"), Red);
    s.zone(QStringLiteral("20"), QStringLiteral("Bajo"), Green);
    d.ValueText = F("0.#", d.Value);
    const QString state = d.Value > c ? QStringLiteral("Bajo") : QStringLiteral("Alto");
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
    d.Value = serial.isEmpty() ? 0 : std::abs(GetTanitaFieldFromSerial(s.st, QStringLiteral("pF"), serial));
    if (d.Value == 0)
        return false;
    const int age = AnyosEntreFechas(s.st.Ficha_FechaEnQueNacio, s.bio("Fecha"));
    double lo = 0, hi = 0;
    Bio().AnguloDeFase50_2023.LlenarCortesTRV();
    Bio().AnguloDeFase50_2023.RangoSegunEdadySexo(s.male, age, lo, hi);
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
    s.status(d.Value < lo ? QStringLiteral("Bajo") : d.Value > hi ? QStringLiteral("Alto") : QStringLiteral("Estándar"));
    d.ValueText = FormatFloat(s.tr(QStringLiteral("0.0°")), d.Value);
    return true;
}

bool SetUpRatioECMeBCMe(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Value = s.bio("RatioECMeBCMe");
    d.Min = std::min(0.4, d.Value);
    d.Max = std::max(1.6, d.Value);
    s.zone(QStringLiteral("1"), QStringLiteral("Saludable"), Green);
    s.zone(QStringLiteral("20"), QStringLiteral("Deficiente"), Red);
    s.hint(QStringLiteral("Saludable"), QStringLiteral("< 1"));
    s.hint(QStringLiteral("Deficiente"), QStringLiteral("> 1"));
    d.ValueText = F("0.0", d.Value);
    s.status(d.Value > 1 ? QStringLiteral("Deficiente") : QStringLiteral("Saludable"));
    return true;
}

// --- Ratios, risk, energy, heart rate and control values ------------------------

struct FixedZone
{
    const char* bound;
    const char* label;
    int colour;
    const char* range;
};

void FixedZones(SetUp& s, std::initializer_list<FixedZone> zones)
{
    for (const FixedZone& z : zones) {
        s.zone(QString::fromUtf8(z.bound), QString::fromUtf8(z.label), z.colour);
        s.hint(QString::fromUtf8(z.label), QString::fromUtf8(z.range));
    }
}

bool SetUpRatio(SetUp& s, bool cintura_cadera)
{
    ScaleDescription& d = s.d;
    d.Min = 0;
    d.Max = 2;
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

bool SetUpFT(SetUp& s)
{
    ScaleDescription& d = s.d;
    d.Min = 0;
    d.Max = 60;
    d.Value = std::clamp(GetRegImporte(s.st.RegViScan, QStringLiteral("FT")), d.Min, d.Max);
    QString state;
    if (s.male) {
        FixedZones(s, {{"19,7", "Bajo", Green, "< 19,7"}, {"32,1", "Medio", Orange, "19,7 .. 32,1"},
                       {"99", "Alto", Red, "> 32,1"}});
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
    const QString middle = labelMiddle ? QString::fromUtf8(middleLabel) : QString();
    if (s.male) {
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
    d.Value = std::clamp(GetRegImporte(s.st.RegViScan, QStringLiteral("WC")), d.Min, d.Max);
    WaistZones(s, "Medio", "299", true);
    d.ValueText = F("0.#", d.Value) + QStringLiteral(" cm.");
    QString state = RiesgoCinturaTexto(s.male, d.Value);
    if (state == QStringLiteral("Normal"))
        state = QStringLiteral("Medio");
    s.status(state);
    return true;
}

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
    if (d.Value == 0)
        return false;
    FixedZones(s, {{"1", "Bajo", Green, "- 1"}, {"2", "Medio", Orange, "1 .. 2"}, {"3", "Alto", Red, "2 .. 3"}});
    d.ValueText = F("0.0", d.Value);
    d.StatusText = s.tr(QStringLiteral("Estado")) + QStringLiteral(": ") + RiesgoIMCTexto(d.Value);
    d.Subtitle.clear();
    return true;
}

bool SetUpBasal(SetUp& s, bool calorimetria)
{
    ScaleDescription& d = s.d;
    const QString& reg = calorimetria ? s.st.RegCalorimetria : s.st.RegBioimpedancia;
    auto read = [&](const QString& item) { return calorimetria ? GetRegImporte(reg, item) : GetRegFloat(reg, item); };
    const double m = read(calorimetria ? QStringLiteral("MBC") : QStringLiteral("MB"));
    if (m == 0)
        return false;
    const int hb = HarrisBenedict(s.male, read(QStringLiteral("Peso")), read(QStringLiteral("Altura")), s.age);
    d.Min = Round(0.7 * hb);
    d.Max = Round(1.3 * hb);
    if (std::ceil(m + 200) > d.Max)
        d.Max = std::ceil(m + 200);
    if (d.Min > m)
        d.Min = calorimetria ? std::floor(m - 100) : std::floor(m);
    const double low = 0.95 * hb, high = 1.05 * hb;
    s.zone(low, QStringLiteral("Bajo"), Red);
    s.zone(high, QStringLiteral("Normal"), Orange);
    s.zone(d.Max, QStringLiteral("Alto"), Green);
    s.hint(QStringLiteral("Bajo"), QStringLiteral("- ") + F("0", low) + QStringLiteral(" kcal"));
    s.hint(QStringLiteral("Normal"), F("0", low) + QStringLiteral(" .. ") + F("0", high) + QStringLiteral(" kcal"));
    s.hint(QStringLiteral("Alto"), QStringLiteral("+ ") + F("0", high) + QStringLiteral(" kcal"));
    d.ValueText = calorimetria ? FillWholeNumbers(s.tr(QStringLiteral("%.0f kcal")), {m})
                               : FormatFloat(s.tr(QStringLiteral("#,##0 kcal")), m);
    s.status(low > m ? QStringLiteral("Bajo") : m < high ? QStringLiteral("Normal") : QStringLiteral("Alto"));
    d.Value = m;
    return true;
}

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
    d.ValueText = FillWholeNumbers(s.tr(s.in.modoCompacto ? QStringLiteral("%.0f - %.0f")
                                                          : QStringLiteral("Entre %.0f y %.0f p.p.m.")),
                                   {0.6 * f, 0.7 * f});
    d.StatusText = u'(' + s.tr(QStringLiteral("para obtener la máxima pérdida de peso")) + u')';
    d.Value = Round(0.65 * f);
    return true;
}

bool SetUpControlValue(SetUp& s)
{
    ScaleDescription& d = s.d;
    const QString& hk = s.in.helpKeyword;
    d.Value = PipeItemFloat(hk, 2);
    // The parameter record follows the second "|" (it has "|" of its own).
    const int first = hk.indexOf(u'|');
    const int second = first < 0 ? -1 : hk.indexOf(u'|', first + 1);
    const QString param = second < 0 ? QString() : hk.mid(second);
    d.Min = GetRegFloat(param, QStringLiteral("EscMin"));
    d.Max = GetRegFloat(param, QStringLiteral("EscMax"));
    if (d.Min == 0 && d.Max == 0)
        d.Max = 100;
    const double lo = GetRegFloat(param, QStringLiteral("RefMin"));
    const double hi = GetRegFloat(param, QStringLiteral("RefMax"));
    d.Max = std::max(d.Max, 1.1 * d.Value);
    if (d.Min > d.Value)
        d.Min = d.Value - 10;
    const QString formato = GetRegStr(param, QStringLiteral("Formato"));
    const QString unidad = u' ' + GetRegStr(param, QStringLiteral("Unidad"));
    d.ValueText = WeightText(formato, unidad, false, d.Value);
    if (hi > 0) {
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

bool Is(const QString& escala, const char* name)
{
    return escala.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0;
}

} // namespace

ScaleInputs ScaleInputsFrom(ChartContext& context)
{
    ScaleInputs in;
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
        s.d.Escala = QString::fromUtf8(n.name);
        s.d.IncluirObjetivo = in.incluirObjetivo;
        if (!n.setUp(s))
            return std::nullopt;
        return s.d;
    }
    if (e.startsWith(QStringLiteral("17"))) {
        s.d.Escala = QStringLiteral("17");
        SetUpControlValue(s);
        return s.d;
    }
    return std::nullopt;
}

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
    std::vector<double> ticks;
    const double step = TickStep(max - min);
    // The first tick is a whole number; the sum runs in single precision.
    float tick = float(RoundHalfEven(std::ceil(min / step) * step));
    while (tick <= max && ticks.size() < 10000) {
        ticks.push_back(tick);
        tick += float(step);
    }
    return ticks;
}
