#include "patients/MeasurementRecords.h"

#include "core/ClinicalFormulas.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "patients/UnitLibBio.h"
#include "platform/dataset/DataSet.h"
#include "shell/RecordFacade.h"

namespace {

const QString Fecha = QStringLiteral("Fecha");
const QString Peso = QStringLiteral("Peso");
const QString Altura = QStringLiteral("Altura");

void SetIMC(QString& reg, double peso, double altura)
{
    SetRegStr(reg, QStringLiteral("IMC"), FormatFloat(QStringLiteral("0.0"), CalculaIMC(peso, altura)));
}

// The item as written in the newest of the patient's loaded records that
// holds it, the card left aside (it sorts first); empty when none.
QString MasReciente(RecordFacade& facade, const QString& item)
{
    const dataset::DataSet& registros = facade.Registros();
    if (!registros.active())
        return {};
    dataset::DataSet cursor;
    cursor.cloneCursor(registros);
    for (cursor.first(); !cursor.eof(); cursor.next()) {
        if (cursor.fieldByName(u"Tabla").asString() == QStringLiteral("Paciente"))
            continue;
        const QString value = GetRegStr(cursor.fieldByName(u"Campos").asString(), item);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

double MasRecienteNumero(RecordFacade& facade, const QString& item)
{
    return StrToFloatAny(MasReciente(facade, item), 0);
}

// The newest height of the patient's records, else the card's.
double AlturaActual(RecordFacade& facade)
{
    const double altura = MasRecienteNumero(facade, Altura);
    if (altura != 0)
        return altura;
    return GetRegFloat(facade.GetReg(facade.IdPacienteActual()), Altura);
}

} // namespace

QString PanelDeMedidas(MeasurementKind kind)
{
    switch (kind) {
    case MeasurementKind::ControlDePeso: return QStringLiteral("PnlControlDePeso");
    case MeasurementKind::Calorimetria: return QString::fromUtf8("PnlCalorimetría");
    case MeasurementKind::Percentiles: return QString::fromUtf8("PnlPercentilesPediátricos");
    case MeasurementKind::Riesgo: return QStringLiteral("PnlRiesgo");
    }
    return {};
}

QString TablaDeMedidas(MeasurementKind kind)
{
    switch (kind) {
    case MeasurementKind::ControlDePeso: return QStringLiteral("PesoIdeal");
    case MeasurementKind::Calorimetria: return QString::fromUtf8("Calorimetría");
    case MeasurementKind::Percentiles: return QStringLiteral("Percentiles");
    case MeasurementKind::Riesgo: return QStringLiteral("Riesgo");
    }
    return {};
}

const std::vector<MeasurementField>& CamposDeMedidas(MeasurementKind kind)
{
    static const std::vector<MeasurementField> peso{
        {"Fecha", "Fecha", ""},
        {"Peso", "Peso (kg)", ""},
        {"Altura", "Altura (cm)", ""},
    };
    static const std::vector<MeasurementField> calorimetria{
        {"Fecha", "Fecha", ""},
        {"Peso", "Peso (Kg)", ""},
        {"Altura", "Altura (cm)", ""},
        {"MBC", "Metabolismo Basal por Calorimetría", "kCal"},
    };
    static const std::vector<MeasurementField> percentiles{
        {"Fecha", "Fecha", ""},
        {"Peso", "Peso (Kg)", ""},
        {"Altura", "Altura (cm.)", ""},
        {"PerimetroBrazo", "Perimetro del Brazo (cm.)", ""},
        {"PliegueTriceps", "Pliegue Triceps (mm.)", ""},
        {"PliegueSubEscapular", "Pliegue SubEscapular (mm.)", ""},
    };
    static const std::vector<MeasurementField> riesgo{
        {"Fecha", "Fecha", ""},
        {"Cintura", "Perímetro Cintura (cm)", ""},
        {"Sistolica", "Tensión Sistólica", "mm"},
        {"Diastolica", "Tensión Diastólica", "mm"},
        {"ColesterolTotal", "Colesterol Total", "mg/dl"},
        {"ColesterolHdl", "Colesterol HDL", "mg/dl"},
    };
    switch (kind) {
    case MeasurementKind::ControlDePeso: return peso;
    case MeasurementKind::Calorimetria: return calorimetria;
    case MeasurementKind::Percentiles: return percentiles;
    case MeasurementKind::Riesgo: break;
    }
    return riesgo;
}

QStringList OrdenDeComprobacion(MeasurementKind kind)
{
    switch (kind) {
    case MeasurementKind::ControlDePeso: return {Altura, Peso};
    case MeasurementKind::Calorimetria: return {Altura, Peso, QStringLiteral("MBC")};
    case MeasurementKind::Percentiles:
        return {Peso, Altura, QStringLiteral("PerimetroBrazo"), QStringLiteral("PliegueTriceps"),
                QStringLiteral("PliegueSubEscapular")};
    case MeasurementKind::Riesgo:
        return {QStringLiteral("Cintura"), QStringLiteral("Sistolica"), QStringLiteral("Diastolica"),
                QStringLiteral("ColesterolTotal"), QStringLiteral("ColesterolHdl")};
    }
    return {};
}

QString CampoConFoco(MeasurementKind kind)
{
    switch (kind) {
    case MeasurementKind::ControlDePeso: return Altura;
    case MeasurementKind::Calorimetria: return Fecha;
    case MeasurementKind::Percentiles: return Peso;
    case MeasurementKind::Riesgo: return QStringLiteral("Cintura");
    }
    return Fecha;
}

bool LeeMedidaPositiva(const QString& text, double& value)
{
    const QString t = text.trimmed();
    double v = 0;
    if (!(TryTextToFloat(t, v, u',') || TryTextToFloat(t, v, u'.')) || !(v > 0))
        return false;
    value = v;
    return true;
}

QString NuevoRegistroDeMedidas(MeasurementKind kind, RecordFacade& facade, TDateTime ahora)
{
    QString reg;
    SetRegFloat(reg, Fecha, ahora);
    switch (kind) {
    case MeasurementKind::ControlDePeso: SetRegFloat(reg, Altura, AlturaActual(facade)); break;
    case MeasurementKind::Calorimetria:
        SetRegFloat(reg, Altura, AlturaActual(facade));
        SetRegFloat(reg, Peso, MasRecienteNumero(facade, Peso));
        break;
    case MeasurementKind::Percentiles:
        for (const QString& item : {Peso, Altura}) {
            const QString value = MasReciente(facade, item);
            if (!value.isEmpty())
                SetRegStr(reg, item, value);
        }
        break;
    case MeasurementKind::Riesgo:
        SetRegFloat(reg, QStringLiteral("Cintura"), MasRecienteNumero(facade, QStringLiteral("Cintura")));
        break;
    }
    return reg;
}

void DerivaRegistroDeMedidas(MeasurementKind kind, QString& reg, bool hombre, TDateTime nacimiento)
{
    const double peso = GetRegFloat(reg, Peso);
    const double altura = GetRegFloat(reg, Altura);
    const bool medidos = peso > 0 && altura > 0;
    switch (kind) {
    case MeasurementKind::ControlDePeso:
        if (medidos) {
            SetIMC(reg, peso, altura);
            const int edad = AnyosEntreFechas(nacimiento, GetRegFloat(reg, Fecha));
            SetRegStr(reg, QStringLiteral("MB"), FormatFloat(QStringLiteral("0"), HarrisBenedict(hombre, peso, altura, edad)));
        } else {
            DelRegKeyNorm(reg, QStringLiteral("IMC"));
            DelRegKeyNorm(reg, QStringLiteral("MB"));
        }
        break;
    case MeasurementKind::Calorimetria:
        if (medidos)
            SetIMC(reg, peso, altura);
        else
            DelRegKeyNorm(reg, QStringLiteral("IMC"));
        SetRegFloat(reg, QStringLiteral("MB"), GetRegFloat(reg, QStringLiteral("MBC")));
        break;
    case MeasurementKind::Percentiles:
        SetRegFloat(reg, QStringLiteral("BMI"), medidos ? CalculaIMC(peso, altura) : 0.0);
        break;
    case MeasurementKind::Riesgo: DerivaRegistroDeRiesgo(reg, hombre, nacimiento); break;
    }
}

bool DerivaRegistroDeRiesgo(QString& reg, bool hombre, TDateTime nacimiento)
{
    const double peso = GetRegFloat(reg, Peso);
    const double altura = GetRegFloat(reg, Altura);
    if (peso > 0 && altura > 0)
        SetIMC(reg, peso, altura);
    if (nacimiento <= 0) {
        DelRegKeyNorm(reg, QStringLiteral("Riesgo"));
        return false;
    }
    const int edad = AnyosEntreFechas(nacimiento, GetRegFloat(reg, Fecha));
    const int riesgo = RiesgoFramingham(hombre, GetRegInt(reg, QStringLiteral("IdDiabetes"), 0) == 1,
                                        GetRegInt(reg, QStringLiteral("TabaquismoId"), 0) == 1, edad,
                                        GetRegFloat(reg, QStringLiteral("ColesterolTotal")),
                                        GetRegFloat(reg, QStringLiteral("ColesterolHDL")),
                                        GetRegFloat(reg, QStringLiteral("Sistolica")),
                                        GetRegFloat(reg, QStringLiteral("Diastolica")));
    SetRegFloat(reg, QStringLiteral("Riesgo"), riesgo);
    return true;
}
