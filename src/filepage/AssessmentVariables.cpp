/*
 * Computes the text of a named variable from a patient's measurements and replaces bracketed names
 * in a text by computed values. CalculaVariable wraps the context in a short-lived Variables
 * object, whose calcula walks down a chain of names and hands the segmental ones to segmental. The
 * values come from the records in PatientPageState, and several range variables prefer the limits
 * sent by an InBody analyser to the reference tables of Bio(). SustituyeVariables knows none of
 * the names: it takes the calculator as a function. Nothing is kept between calls.
 */
#include "filepage/AssessmentVariables.h"

#include "core/ClinicalFormulas.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "patients/AnalyserFieldReaders.h"
#include "patients/UnitLibBio.h"
#include "patients/UnitModBio.h"
#include "shell/PatientPageState.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The name stays visible, in red and with a question mark, so that a mistyped variable shows up in
// the text instead of vanishing.
QString Desconocida(const QString& s)
{
    return QStringLiteral("<red>") + s + QStringLiteral("?</red>");
}

// Holds references to the context and its state, so both must outlive the object. The constructor
// dereferences the state pointer, which must not be null.
class Variables
{
public:
    explicit Variables(const VariableContext& c) : m_c(c), m_s(*c.state) {}

    QString calcula(const QString& s) const;

private:
    // Without a translator the Spanish text is returned as it is.
    QString tr(const QString& text) const { return m_c.tra ? m_c.tra(text) : text; }
    static QString f1(double v) { return FormatFloat(QStringLiteral("0.#"), v); }

    double bio(const char* name) const { return GetRegImporte(m_s.RegBioimpedancia, QLatin1String(name)); }
    double bioF(const char* name) const { return GetRegFloat(m_s.RegBioimpedancia, QLatin1String(name)); }
    double antro(const char* name) const { return GetRegImporte(m_s.RegAntropometria, QLatin1String(name)); }
    double inBody(int n) const { return GetTanitaFieldByIndex(m_s, m_s.RegBioimpedancia, n); }
    // The analyser's own range: an InBody reading whose field n is set.
    bool conRangoInBody(int n) const { return m_s.EsInBody && inBody(n) > 0; }

    double porFat() const { return PorcentajeGrasaDeRegistro(m_s.RegBioimpedancia); }
    // The share of the weight in percent: 56 of 70 gives 80.
    double porLean() const { return SafeDiv(bio("MLG") * 100, bio("Peso")); }
    double porWater() const { return SafeDiv(bio("ACT") * 100, bio("Peso")); }
    // Both ages are taken at the date of the selected record, not today, so an old reading is
    // judged by the age the patient had then.
    int edadAnyos() const { return AnyosEntreFechas(m_s.Ficha_FechaEnQueNacio, m_s.FechaRegistroSel); }
    int edad() const { return CalculaEdad(m_s.Ficha_FechaEnQueNacio, m_s.FechaRegistroSel); }

    void cortesGrasa(int& bajo, int& saludable) const
    {
        int alto = 0;
        // The third limit is fetched because the call demands it and is then dropped; the callers
        // work with the first two.
        Bio().CortesGrasa(m_c.UsarGrasaDir, m_s.Ficha_EsMasculino, edad(), bajo, saludable, alto);
    }
    QString claseGrasa(double p) const
    {
        return Bio().TextoGrasa(m_c.UsarGrasaDir, p, m_s.Ficha_EsMasculino, edadAnyos());
    }
    double indiceMuscular() const
    {
        return Bio().Im2mc180(GetRegStr(m_s.RegBioimpedancia, QStringLiteral("Serial")),
                              GetRegInt(m_s.RegBioimpedancia, QStringLiteral("IndiceMuscular"), 0));
    }
    void cortesAgua(double& bajo, double& saludable) const
    {
        Bio().TBWRatioCortes(m_s.Ficha_EsMasculino, bajo, saludable);
        // Each limit is replaced on its own, so a reading that brings just one of them keeps the
        // table's value for the other.
        if (conRangoInBody(173))
            bajo = inBody(173);
        if (conRangoInBody(174))
            saludable = inBody(174);
    }
    QString rangoTexto(double bajo, double alto, bool enteros) const
    {
        // The markers differ in length, two characters for %d and four for %.0f, and the
        // translated pattern is searched for either. The limits 10.4 and 19.6 give "entre el 10 y
        // el 20%". A translation with fewer markers ends the loop early and leaves the remaining
        // number out.
        QString pattern = tr(enteros ? QStringLiteral("entre el %d y el %d") : QStringLiteral("entre el %.0f y el %.0f"));
        // Both patterns take two numbers written without decimals.
        for (const double v : {bajo, alto}) {
            const int at = pattern.indexOf(QRegularExpression(QStringLiteral("%(\\.0f|d)")));
            if (at < 0)
                break;
            const int len = pattern.mid(at, 2) == QStringLiteral("%d") ? 2 : 4;
            pattern.replace(at, len, QString::number(qRound64(v)));
        }
        return pattern + u'%';
    }
    QString segmental(const QString& s) const;

    const VariableContext& m_c;
    const PatientPageState& m_s;
};

QString Variables::segmental(const QString& s) const
{
    // The parts are averaged before they are compared, because there are two legs and three upper
    // parts. Legs of 20 and 24 give 22, upper parts of 30, 26 and 25 give 27, so the upper side
    // leads. Equal means count as "inferior".
    const double legs = (bio("llbfp") + bio("rlbfp")) / 2;
    const double upper = (bio("trbfp") + bio("labfp") + bio("rabfp")) / 3;
    const bool superior = upper > legs;
    if (s == QStringLiteral("418SUPINF"))
        return tr(superior ? QStringLiteral("superior") : QStringLiteral("inferior"));
    // The names ending in 2 give the opposite side, so that a sentence can mention both.
    if (s == QStringLiteral("418SUPINF2"))
        return tr(superior ? QStringLiteral("inferior") : QStringLiteral("superior"));
    const QString arriba = QStringLiteral("en brazos, tronco y abdomen");
    const QString abajo = QStringLiteral("en piernas, muslos y caderas");
    if (s == QStringLiteral("418PMC/TB"))
        return tr(superior ? arriba : abajo);
    if (s == QStringLiteral("418PMC/TB2"))
        return tr(superior ? abajo : arriba);
    const double total = upper + legs;
    const double mayor = std::max(upper, legs);
    const double menor = std::min(upper, legs);
    // Of the names listed in calcula, 418POR and 418RES get this far: the larger and the smaller
    // share of the sum of both means. With 27 and 22 they are 55.1 and 44.9.
    return FormatFloat(QStringLiteral("0.0%"), SafeDiv((s == QStringLiteral("418POR") ? mayor : menor) * 100, total));
}

QString Variables::calcula(const QString& s) const
{
    // The dots around the name make it match as a whole, so 418SUP is not taken for 418SUPINF.
    // This test comes before the upper-casing and is case-sensitive.
    if (QStringLiteral(".418SUPINF.418PMC/TB.418POR.418RES.418SUPINF2.418PMC/TB2.").contains(u'.' + s + u'.'))
        return segmental(s);
    // From here on case does not matter, so the names in the comparisons below must be written in
    // upper case. The original s is kept for the red mark of an unknown name.
    const QString n = s.toUpper();
    const auto is = [&n](const char* name) { return n == QLatin1String(name); };

    if (is("CMCIN"))
        return f1(antro("Cintura"));
    if (is("RIEXPERCIN")) {
        const double w = antro("Cintura");
        // A missing or zero waist has no risk class. Written as a negation, the test also catches
        // a value that is not a number.
        if (!(w > 0))
            return Desconocida(s);
        return tr(RiesgoCinturaTexto(m_s.Ficha_EsMasculino, w));
    }
    if (is("RESBMIMOR"))
        return f1(RiesgoMortalidadIMC(m_s.Ficha_EsMasculino, bio("IMC")));
    if (is("RESBMIMORTXT"))
        return tr(RiesgoMortalidadIMCTexto(bio("IMC")));
    if (is("MB")) {
        double mb = bio("MB");
        // Zero counts as not measured: the reading comes first, then the weight control, then the
        // plan of objectives. If the three are zero, zero is printed.
        if (mb == 0)
            mb = GetRegImporte(m_s.RegControlDePeso, QStringLiteral("MB"));
        if (mb == 0)
            mb = GetRegImporte(m_s.RegPlanDeObjetivos, QStringLiteral("KcBasal"));
        return FormatFloat(QStringLiteral("0,000.#"), mb);
    }
    if (is("GRAVIS"))
        return f1(bio("PorGrasaVisceral"));
    if (is("ESTIGV"))
        return tr(bio("PorGrasaVisceral") > 13 ? QStringLiteral("Alto") : QStringLiteral("Bajo"));
    if (is("EDADMETABOLICA"))
        return f1(bio("EdadMetabolica"));
    if (is("INDICEMB"))
        return f1(bio("IndiceMB"));
    // A band of 1 on either side of the reference counts as inside, edges included: with a
    // reference of 2.5, both 1.5 and 3.5 are "dentro".
    if (is("MOESTADO")) {
        const double m = bio("MasaOsea");
        const double f = Bio().MasaOseaDeReferencia(m_s.Ficha_EsMasculino, bio("Peso"));
        if (m > f + 1)
            return tr(QStringLiteral("por encima"));
        if (m < f - 1)
            return tr(QStringLiteral("por debajo"));
        return tr(QStringLiteral("dentro"));
    }
    if (is("MASAOSEA"))
        return f1(bio("MasaOsea"));
    if (is("MASAMUSCULAR"))
        return f1(bio("MasaMuscular"));
    if (is("INDICEMUSCULAR"))
        return f1(indiceMuscular());
    if (is("COMPLEXIONFISICA"))
        return tr(Bio().ComplexionFisica(m_s.Ficha_EsMasculino, edadAnyos(), indiceMuscular(), porFat(), false, false,
                                                m_c.UsarGrasaDir));
    if (is("AEC"))
        return f1(bioF("AEC"));
    if (is("AECPOR"))
        return f1(SafeDiv(bioF("AEC") * 100, bioF("ACT")));
    if (is("AECESTADO")) {
        // Field 146 is the lower limit and 145 the upper one, here compared with AEC itself and
        // not with its percentage. A value equal to the upper limit is already "Alto".
        if (conRangoInBody(146)) {
            const double v = bioF("AEC");
            if (v < inBody(146))
                return tr(QStringLiteral("Bajo"));
            if (v >= inBody(145))
                return tr(QStringLiteral("Alto"));
            return tr(QStringLiteral("Normal"));
        }
        // Without the analyser's limits the percentage of ACT is compared with a reference, 5
        // points either way. With a reference of 40, 35 is "Bajo", 45 is still "Normal" and 45.1
        // is "Alto".
        const double r = Bio().AECNormalReferenceValue(m_s.Ficha_EsMasculino, edadAnyos());
        const double p = SafeDiv(bioF("AEC") * 100, bio("ACT"));
        if (p <= r - 5)
            return tr(QStringLiteral("Bajo"));
        if (p <= r + 5)
            return tr(QStringLiteral("Normal"));
        return tr(QStringLiteral("Alto"));
    }
    // A plain ratio, unlike AECPOR: 16 of 40 gives 0.40 here and 40 there.
    if (is("AECACT"))
        return FormatFloat(QStringLiteral("0.00"), SafeDiv(bio("AEC"), bio("ACT")));
    if (is("PORTBW"))
        return f1(porWater());
    if (is("KGTBW"))
        return f1(bio("ACT"));
    if (is("LOSHOMLASMUJ"))
        return tr(m_s.Ficha_EsMasculino ? QStringLiteral("los hombres") : QStringLiteral("las mujeres"));
    if (is("PORTBWMIN") || is("PORTBWMAX") || is("DENTROFUERATBW")) {
        double bajo = 0, saludable = 0;
        cortesAgua(bajo, saludable);
        if (is("PORTBWMIN"))
            return FormatFloat(QStringLiteral("0"), bajo);
        if (is("PORTBWMAX"))
            return FormatFloat(QStringLiteral("0"), saludable);
        const double w = porWater();
        // Both limits belong to the inside.
        return tr(w >= bajo && w <= saludable ? QStringLiteral("dentro") : QStringLiteral("fuera"));
    }
    if (is("PORFATREC") || is("PORFFMREC")) {
        const bool grasa = is("PORFATREC");
        if (conRangoInBody(grasa ? 169 : 170)) {
            const double a = inBody(169), b = inBody(170);
            // The fat-free range mirrors the fat range, so the limits change places: fat from 10
            // to 20 means fat-free from 80 to 90.
            return grasa ? rangoTexto(a, b, false) : rangoTexto(100 - b, 100 - a, false);
        }
        int bajo = 0, saludable = 0;
        cortesGrasa(bajo, saludable);
        return grasa ? rangoTexto(bajo, saludable, true) : rangoTexto(100 - saludable, 100 - bajo, true);
    }
    // The lower limit is inside and the upper one is not: with limits of 10 and 20, 10 is "dentro"
    // and 20 is "por encima".
    if (is("FATDENENCDEB")) {
        int bajo = 0, saludable = 0;
        cortesGrasa(bajo, saludable);
        const double p = porFat();
        if (p < bajo)
            return tr(QStringLiteral("por debajo"));
        if (p < saludable)
            return tr(QStringLiteral("dentro"));
        return tr(QStringLiteral("por encima"));
    }
    if (is("CONFAT") || is("CONFFM")) {
        const bool grasa = is("CONFAT");
        const double p = bio("PorFat");
        if (conRangoInBody(169)) {
            // The fat-free mass is judged by the fat percentage with the words swapped: little fat
            // reads as a high fat-free share. Both limits count as "Normal".
            const QString bajo = grasa ? QStringLiteral("Bajo") : QStringLiteral("Alto");
            const QString alto = grasa ? QStringLiteral("Alto") : QStringLiteral("Bajo");
            if (p < inBody(169))
                return tr(bajo);
            if (p > inBody(170))
                return tr(alto);
            return tr(QStringLiteral("Normal"));
        }
        const QString clase = claseGrasa(p);
        if (grasa)
            return tr(clase);
        // The class is compared while still in Spanish and translated afterwards; translating
        // first would break these matches in other languages.
        const QString c = clase.toUpper();
        if (c == QStringLiteral("BAJO"))
            return tr(QStringLiteral("Alto"));
        if (c == QStringLiteral("SALUDABLE"))
            return tr(QStringLiteral("Saludable"));
        if (c == QStringLiteral("ALTO"))
            return tr(QStringLiteral("Bajo"));
        if (c == QStringLiteral("OBESIDAD"))
            return tr(QStringLiteral("Deficiente"));
        return QStringLiteral("???");
    }
    if (is("CONFAT4SK"))
        return tr(claseGrasa(antro("%MG4sk")));
    if (is("PESO"))
        return f1(bio("Peso"));
    if (is("KGFFM"))
        return f1(bio("MLG"));
    if (is("PORFFM"))
        return f1(porLean());
    if (is("KGFAT"))
        return f1(bio("MG"));
    if (is("PORFAT"))
        return f1(porFat());
    if (is("MG4SK"))
        return f1(antro("MG4sk"));
    if (is("%MG4SK"))
        return f1(antro("%MG4sk"));
    // While this element is drawn, IMC and ESTADOIMC use the weight control record instead of the
    // bioimpedance reading.
    const bool delControlDePeso = m_c.elementoEnRender == QStringLiteral("PtImc2t");
    if (is("IMC"))
        return f1(delControlDePeso ? GetRegImporte(m_s.RegControlDePeso, QStringLiteral("Imc")) : bio("Imc"));
    if (is("ESTADOIMCIB")) {
        const double b = bioF("IMC");
        if (!m_s.EsInBody || b == 0)
            return QStringLiteral("???");
        // Each limit missing from the reading falls back on its own to 18.5 or 25. With those,
        // 18.5 is "Normal" and 25 is "Alto".
        double bajo = inBody(158), alto = inBody(157);
        if (bajo == 0)
            bajo = 18.5;
        if (alto == 0)
            alto = 25;
        if (b < bajo)
            return tr(QStringLiteral("Bajo"));
        if (b >= alto)
            return tr(QStringLiteral("Alto"));
        return tr(QStringLiteral("Normal"));
    }
    if (is("ESTADOIMC")) {
        const double peso = delControlDePeso ? GetRegImporte(m_s.RegControlDePeso, QStringLiteral("Peso")) : bio("Peso");
        // The index is computed again from the weight and the context's height, whereas IMC prints
        // the stored one, so the two can differ slightly.
        return tr(IMCClasificacionTexto(m_c.criterioObesidad, CalculaIMC(peso, m_c.alturaCm)));
    }
    if (is("ESCALAIMC")) {
        // Names the scale that ESTADOIMC classifies by, from the same criterioObesidad, so a new
        // criterion needs its label here too.
        switch (m_c.criterioObesidad) {
        case 0: return tr(QStringLiteral("Criterio OMS/WHO"));
        case 1: return tr(QStringLiteral("Criterio SEEDO 2000"));
        case 2: return tr(QStringLiteral("Criterio NIH"));
        default: return Desconocida(s);
        }
    }
    return Desconocida(s);
}

} // namespace

QString CalculaVariable(const QString& s, const VariableContext& context)
{
    // Must come before Variables is built, since its constructor dereferences the state.
    if (!context.state)
        return Desconocida(s);
    return Variables(context).calcula(s);
}

// Goes through the text once: "Peso [PESO] kg" becomes "Peso 70 kg" when calc answers 70. The
// answer is not searched again, so brackets inside it stay as text and cannot cause a loop. Empty
// brackets call calc with an empty name.
QString SustituyeVariables(const QString& text, const std::function<QString(const QString&)>& calc)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(u'[', from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u']', open + 1);
        // An opening bracket that is never closed is plain text and is copied with the rest.
        if (close < 0)
            break;
        out += QStringView(text).mid(from, open - from);
        out += calc(text.mid(open + 1, close - open - 1));
        from = close + 1;
    }
    // Adds what follows the last replaced name, or the whole text when there was none.
    out += QStringView(text).mid(from);
    return out;
}
