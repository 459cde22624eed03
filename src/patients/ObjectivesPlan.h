#pragma once
// The objectives plan (kind 13, "Tabla" "PlanDeObjetivos"): where the patient
// is, where the dietitian wants the patient to be and how fast. The plan is
// edited as one typed row; every post of the row fills the missing current
// values from the patient's other records, derives the dependent values and
// recomputes the week-by-week weights.

#include "core/DateTimeTypes.h"
#include "patients/ExerciseCatalogue.h"

#include <QSet>
#include <QString>

class RecordFacade;

struct PlanDeObjetivos
{
    TDateTime Fecha = 0;
    int Edad = 0;
    bool Hombre = false;
    QString PesoMo;
    double Altura = 0;
    double PesoIdealMaximo = 0;
    double PesoIdealMinimo = 0;
    QString ActividadFisicaTexto;
    QString ActividadFisicaObjTexto;
    double PesoDeseado = 0;
    int ActividadFisica = 0;    // 0..4 the levels, 5 the exercise plan
    int ActividadFisicaObj = 0;
    double KcBasal = 0;
    QString PorFatMo;
    double KcActividad = 0;
    double KcMantenimiento = 0;
    double BMI = 0;
    QString EstadoXBMI;
    QString EstadoXFatRatio;
    double PorFat = 0;
    double PorFFM = 0;
    double PorACT = 0;
    QString PorACTMo;
    double PorFatObj = 0;
    double PorFFMObj = 0;
    double PorACTObj = 0;
    QString KcBasalMo;
    double KcEspecial = 0;
    double KcEspecialObj = 0;
    int SitEspecial = 0;        // 0 none, 1 pregnancy, 2 breastfeeding, 3 the exercise plan
    int SitEspecialObj = 0;
    double KcDieta = 0;
    QString SitEspTexto;
    QString SitEspObjTexto;
    double KcBasalObj = 0;
    double KcActividadObj = 0;
    QString EstadoXBMIobj;
    QString EstadoXFatRatioObj;
    double BMIObj = 0;
    QString KcDietaMO;
    double SemanasPlan = 0;
    double GramosPorSemana = 0;
    QString EvolucionPlan;      // "~" + each week's weight "0.000" + "~"
    double PesoInicial = 0;
    QString Ref;
    QString Tabla = QStringLiteral("PlanDeObjetivos");
    // Number and yes/no fields read empty (null): written back empty while
    // they still hold 0 (False), so an unset value does not turn into "0".
    QSet<QString> nullFields;

    // Reads the items of the same names (numbers with either decimal mark);
    // other items are dropped.
    static PlanDeObjetivos FromReg(const QString& reg);
    // The record text, field by field in the order above, then Ref and Tabla.
    QString ToReg() const;

    template <typename Visitor>
    void forEachField(Visitor&& v);
};

// The patient's stored values the computation looks up: the newest record of
// a kind (empty: any kind) holding the item, within the dates (0: no limit).
class PlanSources
{
public:
    virtual ~PlanSources() = default;
    struct Hit
    {
        double value = 0;
        QString record; // the record found, empty when none
    };
    virtual Hit buscaValor(const QString& item, const QString& kind, TDateTime desde = 0, TDateTime hasta = 0) = 0;
};

// The sources over the facade's current patient.
class FacadePlanSources : public PlanSources
{
public:
    explicit FacadePlanSources(RecordFacade& facade) : m_facade(facade) {}
    Hit buscaValor(const QString& item, const QString& kind, TDateTime desde, TDateTime hasta) override;

private:
    RecordFacade& m_facade;
};

struct PlanContext
{
    PlanSources* sources = nullptr;
    bool hombre = false;           // the patient's sex
    TDateTime nacimiento = 0;      // the patient's birth date, 0 unknown
    int criterioObesidad = 0;      // the body-mass criterion in force
    bool usarGrasaDir = false;     // the sport-nutrition fat cut-offs
    int diferenciaInicial = 800;   // default pace, grams a week
    int numeroDeSemanas = 4;       // default number of weeks
    TranslateWithDefault tra;      // null: texts as they are
};

// The computation run by every post of the plan's row.
void CalculaPlanDeObjetivos(PlanDeObjetivos& plan, const PlanContext& context);

// "~" followed by each week's estimated weight and "~".
QString EvolucionDelPlan(double pesoInicial, double pesoDeseado, double gramosPorSemana, int semanas);

struct PlanLoad
{
    bool ok = false;
    QString message; // the error shown when the plan cannot be made
    QString reg;     // the computed record text
};
// A new plan for the patient at `ahora`: its current weight (a bio-impedance
// reading of today or later, else the newest weight) and height; without
// both, message 506 and no plan.
PlanLoad NuevoPlanDeObjetivos(const PlanContext& context, TDateTime ahora, const QString& patientId);
// The plan's starting weight: the item "PesoInicial", or the plain "Peso"
// that plans of the earlier sub-kind keep. Every reader of the plan's weight
// (the editor, the file page's state, the fat-goal thermometer) uses it.
double PesoInicialDelPlan(const QString& plan);
// A plan of the earlier sub-kind made current: its plain "Peso" becomes "PesoInicial".
void NormalizaPesoDelPlan(QString& plan);

// A stored plan (or one of the earlier sub-kind) as the editor loads it: a
// plain "Peso" becomes "PesoInicial", then the row is computed.
PlanLoad CargaPlanDeObjetivos(const QString& reg, const PlanContext& context);
