#include "patients/ObjectivesPlan.h"

#include "core/ClinicalFormulas.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "patients/UnitLibBio.h"
#include "patients/UnitModBio.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"

#include <algorithm>

template <typename Visitor>
void PlanDeObjetivos::forEachField(Visitor&& v)
{
    v("Fecha", Fecha);
    v("Edad", Edad);
    v("Hombre", Hombre);
    v("PesoMo", PesoMo);
    v("Altura", Altura);
    v("PesoIdealMaximo", PesoIdealMaximo);
    v("PesoIdealMinimo", PesoIdealMinimo);
    v("ActividadFisicaTexto", ActividadFisicaTexto);
    v("ActividadFisicaObjTexto", ActividadFisicaObjTexto);
    v("PesoDeseado", PesoDeseado);
    v("ActividadFisica", ActividadFisica);
    v("ActividadFisicaObj", ActividadFisicaObj);
    v("KcBasal", KcBasal);
    v("PorFatMo", PorFatMo);
    v("KcActividad", KcActividad);
    v("KcMantenimiento", KcMantenimiento);
    v("BMI", BMI);
    v("EstadoXBMI", EstadoXBMI);
    v("EstadoXFatRatio", EstadoXFatRatio);
    v("PorFat", PorFat);
    v("PorFFM", PorFFM);
    v("PorACT", PorACT);
    v("PorACTMo", PorACTMo);
    v("PorFatObj", PorFatObj);
    v("PorFFMObj", PorFFMObj);
    v("PorACTObj", PorACTObj);
    v("KcBasalMo", KcBasalMo);
    v("KcEspecial", KcEspecial);
    v("KcEspecialObj", KcEspecialObj);
    v("SitEspecial", SitEspecial);
    v("SitEspecialObj", SitEspecialObj);
    v("KcDieta", KcDieta);
    v("SitEspTexto", SitEspTexto);
    v("SitEspObjTexto", SitEspObjTexto);
    v("KcBasalObj", KcBasalObj);
    v("KcActividadObj", KcActividadObj);
    v("EstadoXBMIobj", EstadoXBMIobj);
    v("EstadoXFatRatioObj", EstadoXFatRatioObj);
    v("BMIObj", BMIObj);
    v("KcDietaMO", KcDietaMO);
    v("SemanasPlan", SemanasPlan);
    v("GramosPorSemana", GramosPorSemana);
    v("EvolucionPlan", EvolucionPlan);
    v("PesoInicial", PesoInicial);
}

namespace {

struct Reader
{
    const QString& reg;
    QSet<QString>& nulls;
    void noteNull(const char* name) const
    {
        if (GetRegStr(reg, QString::fromLatin1(name)).isEmpty())
            nulls.insert(QString::fromLatin1(name));
    }
    void operator()(const char* name, double& value) const
    {
        noteNull(name);
        value = GetRegFloat(reg, QString::fromLatin1(name));
    }
    void operator()(const char* name, int& value) const
    {
        noteNull(name);
        value = static_cast<int>(RoundHalfEvenInt(GetRegFloat(reg, QString::fromLatin1(name))));
    }
    void operator()(const char* name, bool& value) const
    {
        noteNull(name);
        value = GetRegStr(reg, QString::fromLatin1(name)).compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    }
    void operator()(const char* name, QString& value) const { value = GetRegStr(reg, QString::fromLatin1(name)); }
};

struct Writer
{
    QString& text;
    const QSet<QString>& nulls;
    void put(const char* name, const QString& value)
    {
        text += QString::fromLatin1(name) + u':' + RecordTextDetail::escapeValue(value) + u'|';
    }
    bool stillNull(const char* name, bool unset) const { return unset && nulls.contains(QString::fromLatin1(name)); }
    void operator()(const char* name, double& value)
    {
        put(name, stillNull(name, value == 0) ? QString() : FloatToGeneralText(value));
    }
    void operator()(const char* name, int& value)
    {
        put(name, stillNull(name, value == 0) ? QString() : QString::number(value));
    }
    void operator()(const char* name, bool& value)
    {
        put(name, stillNull(name, !value) ? QString() : value ? QStringLiteral("True") : QStringLiteral("False"));
    }
    void operator()(const char* name, QString& value) { put(name, value); }
};

QString tr(const PlanContext& c, const QString& text)
{
    return c.tra ? c.tra(text, text) : text;
}

// Where a value was taken from: the kind's caption and the record's date.
QString moText(const PlanContext& c, const QString& record)
{
    const QString tabla = GetRegStr(record, QStringLiteral("Tabla"));
    QString caption = RecordKinds::CaptionOfTabla(tabla);
    if (caption.isEmpty())
        caption = tabla;
    const TDateTime fecha = GetRegFloat(record, QStringLiteral("Fecha"));
    return u'"' + tr(c, caption) + QStringLiteral("\" ") + tr(c, QStringLiteral("del")) + u' ' + ShortDateText(fecha);
}

const TBio& bio()
{
    static const TBio instance;
    return instance;
}

struct Activity
{
    double kcal = 0;
    QString texto;
};

Activity activity(const PlanContext& c, int level, bool hombre, double basal, double exercisePlanKcal)
{
    if (level >= 0 && level <= 4) {
        return {double(ConsumoPorActividad2(hombre, level, static_cast<int>(RoundHalfEvenInt(basal)))),
                tr(c, QString::fromUtf8(NombresNivelesActividad()[level]))};
    }
    if (level == 5)
        return {exercisePlanKcal, tr(c, QStringLiteral("Según Plan de Ejercicios"))};
    return {};
}

Activity special(const PlanContext& c, int situation, double exercisePlanKcal)
{
    switch (situation) {
    case 0:
        return {0, tr(c, QStringLiteral("Sin Consumo Especial"))};
    case 1:
        return {300, tr(c, QStringLiteral("Gestación > 3 Meses"))};
    case 2:
        return {500, tr(c, QStringLiteral("Lactancia Materna"))};
    case 3:
        return {exercisePlanKcal, tr(c, QStringLiteral("Según Plan de Ejercicios"))};
    default:
        return {};
    }
}

} // namespace

PlanDeObjetivos PlanDeObjetivos::FromReg(const QString& reg)
{
    PlanDeObjetivos p;
    p.forEachField(Reader{reg, p.nullFields});
    p.Ref = GetRegStr(reg, QStringLiteral("Ref"));
    const QString tabla = GetRegStr(reg, QStringLiteral("Tabla"));
    if (!tabla.isEmpty())
        p.Tabla = tabla;
    return p;
}

QString PlanDeObjetivos::ToReg() const
{
    QString text = QStringLiteral("|");
    PlanDeObjetivos copy = *this;
    Writer w{text, nullFields};
    copy.forEachField(w);
    w.put("Ref", Ref);
    w.put("Tabla", Tabla);
    return text;
}

PlanSources::Hit FacadePlanSources::buscaValor(const QString& item, const QString& kind, TDateTime desde,
                                               TDateTime hasta)
{
    Hit hit;
    hit.value = m_facade.BuscaValor(item, kind, desde, hasta);
    hit.record = m_facade.BuscaValorRegistroCompleto;
    return hit;
}

QString EvolucionDelPlan(double pesoInicial, double pesoDeseado, double gramosPorSemana, int semanas)
{
    QString text = QStringLiteral("~");
    double w = pesoInicial;
    for (int week = 1; week <= semanas; ++week) {
        if (pesoInicial < pesoDeseado)
            w = std::min(w + gramosPorSemana / 1000, pesoDeseado);
        else
            w = std::max(w - gramosPorSemana / 1000, pesoDeseado);
        text += FormatFloat(QStringLiteral("0.000"), w) + u'~';
    }
    return text;
}

void CalculaPlanDeObjetivos(PlanDeObjetivos& p, const PlanContext& c)
{
    PlanSources& s = *c.sources;
    const QString bioKind = QStringLiteral("BioImpedancia");
    const QString any;

    if (p.Altura == 0)
        p.Altura = s.buscaValor(QStringLiteral("Altura"), any).value;
    if (p.Altura == 0)
        return;
    const double oldAutomatic = p.KcBasalObj + p.KcActividadObj + p.KcEspecialObj;

    if (p.PesoInicial == 0 && s.buscaValor(QStringLiteral("Peso"), any).value > 0) {
        PlanSources::Hit hit = s.buscaValor(QStringLiteral("Peso"), bioKind);
        if (hit.value == 0)
            hit = s.buscaValor(QStringLiteral("Peso"), any);
        p.PesoInicial = hit.value;
        p.PesoMo = moText(c, hit.record);
    }
    if (p.PesoInicial == 0)
        return;

    p.Hombre = c.hombre;
    p.Edad = AnyosEntreFechas(c.nacimiento, p.Fecha);
    p.BMI = CalculaIMC(p.PesoInicial, p.Altura);
    p.PesoIdealMaximo = PesoEnRangoIMC(999, p.Altura);
    p.PesoIdealMinimo = PesoEnRangoIMC(0, p.Altura);

    if (p.PorFat == 0) {
        PlanSources::Hit hit = s.buscaValor(QStringLiteral("PorFat"), bioKind);
        double v = hit.value;
        if (v == 0) {
            const double peso = s.buscaValor(QStringLiteral("Peso"), bioKind).value;
            hit = s.buscaValor(QStringLiteral("MasaGrasa"), bioKind);
            v = hit.value > 0 ? SafeDiv(100, peso) * hit.value : 0;
        }
        if (v == 0) {
            hit = s.buscaValor(QStringLiteral("PorFat"), any);
            v = hit.value;
        }
        if (v > 0) {
            p.PorFat = v;
            p.PorFatMo = moText(c, hit.record);
        }
    }
    p.PorFFM = p.PorFat == 0 ? 0 : 100 - p.PorFat;

    if (p.PorACT == 0
        && (s.buscaValor(QStringLiteral("ACT"), any).value > 0
            || s.buscaValor(QStringLiteral("AguaTotal"), any).value > 0)) {
        PlanSources::Hit hit = s.buscaValor(QStringLiteral("ACT"), bioKind);
        if (hit.value == 0)
            hit = s.buscaValor(QStringLiteral("AguaTotal"), bioKind);
        if (hit.value == 0)
            hit = s.buscaValor(QStringLiteral("ACT"), any);
        p.PorACT = SafeDiv(100, p.PesoInicial) * hit.value;
        p.PorACTMo = moText(c, hit.record);
    }

    if (RoundHalfEvenInt(p.PorFatObj) == 0)
        p.PorFatObj = FatIdealRatioPorEdad(p.Hombre, p.Edad);
    if (p.PorFat == 0)
        p.PorFatObj = 0;
    p.PorFFMObj = p.PorFatObj == 0 ? 0 : 100 - p.PorFatObj;
    p.PorACTObj = p.PorFatObj == 0 ? 0 : (100 - p.PorFatObj) * 0.7386;

    if (p.KcBasal == 0) {
        PlanSources::Hit hit = s.buscaValor(QStringLiteral("MBC"), QStringLiteral("Calorimetría"));
        if (hit.value == 0)
            hit = s.buscaValor(QStringLiteral("MB"), bioKind);
        if (hit.value == 0)
            hit = s.buscaValor(QStringLiteral("MB"), any);
        if (hit.value > 0) {
            p.KcBasal = hit.value;
            p.KcBasalMo = moText(c, hit.record);
        } else {
            p.KcBasal = HarrisBenedict(p.Hombre, p.PesoInicial, p.Altura, p.Edad);
            p.KcBasalMo = tr(c, QStringLiteral("Cálculo según \"Harris Benedict\""));
        }
    }

    const double planKcal = s.buscaValor(QStringLiteral("Consumo"), QStringLiteral("PlanEjercicios")).value;
    const Activity current = activity(c, p.ActividadFisica, p.Hombre, p.KcBasal, planKcal);
    p.KcActividad = current.kcal;
    p.ActividadFisicaTexto = current.texto;
    p.ActividadFisicaObjTexto = activity(c, p.ActividadFisicaObj, p.Hombre, 0, 0).texto;

    const Activity sit = special(c, p.SitEspecial, planKcal);
    p.KcEspecial = sit.kcal;
    p.SitEspTexto = sit.texto;
    const Activity sitObj = special(c, p.SitEspecialObj, planKcal);
    p.KcEspecialObj = sitObj.kcal;
    p.SitEspObjTexto = sitObj.texto;

    p.KcMantenimiento = p.KcBasal + p.KcActividad + p.KcEspecial;
    p.EstadoXBMI = IMCClasificacionTexto(c.criterioObesidad, p.BMI);
    p.EstadoXFatRatio = bio().TextoGrasa(c.usarGrasaDir, p.PorFat, p.Hombre, p.Edad);

    if (RoundHalfEvenInt(p.PesoDeseado) == 0) {
        p.PesoDeseado = bio().PesoIdealSegunPorGrasa(p.PesoInicial, p.PesoInicial / 100 * p.PorFat,
                                                     FatIdealRatioPorEdad(p.Hombre, p.Edad));
        if (RoundHalfEvenInt(p.PesoDeseado) == 0)
            p.PesoDeseado = std::min(std::max(p.PesoInicial, p.PesoIdealMinimo), p.PesoIdealMaximo);
    }
    p.KcBasalObj = p.KcBasal / p.PesoInicial * p.PesoDeseado;

    if (p.ActividadFisicaObj == 5)
        p.KcActividadObj = planKcal / p.PesoInicial * p.PesoDeseado;
    else
        p.KcActividadObj = activity(c, p.ActividadFisicaObj, p.Hombre, p.KcBasalObj, 0).kcal;

    // A diet kcal that still holds the previous automatic sum follows the targets.
    if (RoundHalfEvenInt(p.KcDieta) == RoundHalfEvenInt(oldAutomatic) || p.KcDieta == 0) {
        p.KcDieta = p.KcBasalObj + p.KcActividadObj + p.KcEspecialObj;
        p.KcDietaMO = tr(c, QStringLiteral("Cálculo Automático"));
    }

    p.BMIObj = bio().IMC(p.PesoDeseado, p.Altura);
    p.EstadoXBMIobj = tr(c, IMCClasificacionTexto(c.criterioObesidad, p.BMIObj));
    p.EstadoXFatRatioObj = tr(c, bio().TextoGrasa(c.usarGrasaDir, p.PorFatObj, p.Hombre, p.Edad));

    const double d = p.PesoDeseado - p.PesoInicial;
    if ((d > 1 || d < -1) && p.GramosPorSemana == 0) {
        p.GramosPorSemana = c.diferenciaInicial;
        p.SemanasPlan = c.numeroDeSemanas;
    } else if (d >= -1 && d <= 1 && p.GramosPorSemana != 0) {
        p.GramosPorSemana = 0;
        p.SemanasPlan = 0;
    }
    p.EvolucionPlan = EvolucionDelPlan(p.PesoInicial, p.PesoDeseado, p.GramosPorSemana,
                                       static_cast<int>(RoundHalfEvenInt(p.SemanasPlan)));
}

PlanLoad NuevoPlanDeObjetivos(const PlanContext& c, TDateTime ahora, const QString& patientId)
{
    PlanSources& s = *c.sources;
    PlanDeObjetivos p;
    p.Fecha = ahora;
    p.Altura = s.buscaValor(QStringLiteral("Altura"), {}).value;
    p.PesoInicial = s.buscaValor(QStringLiteral("Peso"), QStringLiteral("BioImpedancia"), std::floor(ahora),
                                 DateTimeRange::Max)
                        .value;
    if (p.PesoInicial == 0)
        p.PesoInicial = s.buscaValor(QStringLiteral("Peso"), {}).value;
    PlanLoad result;
    if (p.PesoInicial == 0 || p.Altura == 0) {
        result.message = c.tra ? c.tra(QStringLiteral("506"),
                                       QStringLiteral("Deberá crear primero un \"Control de Peso\" o una "
                                                      "\"BioImpedancia\" para disponer de un peso actual y altura."))
                               : QStringLiteral("Deberá crear primero un \"Control de Peso\" o una \"BioImpedancia\" "
                                                "para disponer de un peso actual y altura.");
        return result;
    }
    p.PesoDeseado = PesoDeseadoSegunIMC(p.PesoInicial, p.Altura);
    if (s.buscaValor(QStringLiteral("Consumo"), QStringLiteral("PlanEjercicios")).value > 0)
        p.SitEspecialObj = 3;
    p.Ref = patientId;
    CalculaPlanDeObjetivos(p, c);
    result.ok = true;
    result.reg = p.ToReg();
    return result;
}

double PesoInicialDelPlan(const QString& plan)
{
    const double inicial = GetRegFloat(plan, QStringLiteral("PesoInicial"));
    return inicial != 0 ? inicial : GetRegFloat(plan, QStringLiteral("Peso"));
}

void NormalizaPesoDelPlan(QString& plan)
{
    if (GetRegFloat(plan, QStringLiteral("PesoInicial")) == 0 && GetRegFloat(plan, QStringLiteral("Peso")) > 0) {
        SetRegStr(plan, QStringLiteral("PesoInicial"), GetRegStr(plan, QStringLiteral("Peso")));
        DelRegKeyNorm(plan, QStringLiteral("Peso"));
    }
}

PlanLoad CargaPlanDeObjetivos(const QString& reg, const PlanContext& c)
{
    QString text = reg;
    NormalizaPesoDelPlan(text);
    PlanDeObjetivos p = PlanDeObjetivos::FromReg(text);
    CalculaPlanDeObjetivos(p, c);
    return {true, {}, p.ToReg()};
}
