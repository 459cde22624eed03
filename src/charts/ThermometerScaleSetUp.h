#pragma once
// Shared by the thermometer scale set-ups (ThermometerScale*.cpp) only: the
// working state of one set-up and the small text helpers every scale family
// writes with.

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

namespace ThermometerScaleSetUps {

using namespace ScaleColour;

inline const QString kCrLf = QStringLiteral("\r\n");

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

inline QString F(const char* pattern, double v) { return FormatFloat(QString::fromUtf8(pattern), v); }
inline QString W(const char* pattern, double v) { return WeightText(QString::fromUtf8(pattern), QString(), false, v); }
inline int Round(double v) { return int(RoundHalfEvenInt(v)); }

// "Bajo" below lo, "Alto" above hi, else the middle word.
inline QString StateByRange(double v, double lo, double hi, bool loInclusive, const QString& middle)
{
    if (loInclusive ? v <= lo : v < lo)
        return QStringLiteral("Bajo");
    if (v > hi)
        return QStringLiteral("Alto");
    return middle;
}

// A bound with its state, as the fixed-zone scales list them.
struct ImcRow
{
    double cut;
    const char* label;
    int colour;
    const char* title;
};

// The analyser's normal range of a value in kilograms (weight family).
void AnalyserRangeZones(SetUp& s, double lo, double hi, const char* numberPattern);

// The set-ups of each scale family; false when the scale finds no measurement.
// ThermometerScaleWeight.cpp
bool SetUpImc(SetUp& s);
bool SetUpPeso(SetUp& s);
// ThermometerScaleFat.cpp
bool SetUpPorMG(SetUp& s);
bool SetUpPorMG4sk(SetUp& s);
bool SetUpPorMLG(SetUp& s);
bool SetUpACT(SetUp& s);
bool SetUpWater(SetUp& s, bool extracellular);
bool SetUpAECACT(SetUp& s);
// ThermometerScaleMuscle.cpp
bool SetUpAnalyserRange(SetUp& s, const QString& escala);
bool SetUpFixedIndex(SetUp& s, double value, double max, std::initializer_list<ImcRow> rows);
bool SetUpMM(SetUp& s);
bool SetUpMM3(SetUp& s);
bool SetUpCalidadMuscular(SetUp& s);
bool SetUpMO(SetUp& s);
bool SetUpEM(SetUp& s);
bool SetUpIndSarcopenia(SetUp& s);
bool SetUpAF50(SetUp& s);
bool SetUpRatioECMeBCMe(SetUp& s);
// ThermometerScaleRatios.cpp
bool SetUpRatio(SetUp& s, bool cintura_cadera);
bool SetUpFT(SetUp& s);
bool SetUpWC(SetUp& s);
bool SetUpRsC(SetUp& s);
bool SetUpIF(SetUp& s);
bool SetUpRcv(SetUp& s);
bool SetUpRimc(SetUp& s);
bool SetUpBasal(SetUp& s, bool calorimetria);
bool SetUpPPM(SetUp& s);
bool SetUpControlValue(SetUp& s);

} // namespace ThermometerScaleSetUps
