#include "shell/CurrentPatient.h"

#include "core/NumberText.h"
#include "core/RecordText.h"
#include "shell/RecordKinds.h"

#include <cmath>

namespace {

// 1 January 1900: the date of a record without one.
constexpr TDateTime UndatedRecord = 2.0;
const QString PatientTabla = QStringLiteral("Paciente");

// The names read instead when a body-composition item is missing.
QString aliasValue(const QString& campos, const QString& nombreCampo)
{
    const auto is = [&nombreCampo](const char* name) {
        return nombreCampo.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("MG"))
        return GetRegStr(campos, QStringLiteral("MasaGrasa"));
    if (is("MLG"))
        return GetRegStr(campos, QStringLiteral("MasaMagra"));
    if (is("ACT")) {
        const QString tbw = GetRegStr(campos, QStringLiteral("TBW"));
        return tbw.isEmpty() ? GetRegStr(campos, QStringLiteral("AguaTotal")) : tbw;
    }
    if (is("IMC"))
        return GetRegStr(campos, QStringLiteral("BMI"));
    return {};
}

bool tablaMatches(const QString& tabla, const QString& nombreTabla)
{
    return nombreTabla.isEmpty() || tabla.compare(nombreTabla, Qt::CaseInsensitive) == 0;
}

bool datePasses(TDateTime fecha, TDateTime desde, TDateTime hasta)
{
    if (desde == 0)
        return true;
    const TDateTime day = std::floor(fecha);
    return day >= desde && day <= hasta;
}

} // namespace

CurrentPatient::CurrentPatient(std::function<QString(const QString&)> nextId)
    : m_nextId(std::move(nextId))
{
    m_registros.addFieldDef(QStringLiteral("IdAutoInc"), dataset::FieldType::AutoInc);
    m_registros.addFieldDef(QStringLiteral("Fecha"), dataset::FieldType::DateTime);
    m_registros.addFieldDef(QStringLiteral("Campos"), dataset::FieldType::Memo);
    m_registros.addFieldDef(QStringLiteral("Tabla"), dataset::FieldType::String, 20);
    m_registros.addFieldDef(QStringLiteral("Texto"), dataset::FieldType::Memo);
    m_registros.addFieldDef(QStringLiteral("LineId"), dataset::FieldType::Integer);
    m_registros.addIndexDef(QStringLiteral("IndFechaIdAutoInc"), QStringLiteral("Fecha;IdAutoInc"),
                            QStringLiteral("Fecha;IdAutoInc"));
    // `RegistrosBeforePost`: a row without its id gets a new one of its kind.
    m_registros.beforePost = [this](dataset::DataSet& ds) {
        dataset::Field& lineId = ds.fieldByName(u"LineId");
        if (lineId.isNull() || lineId.asLargeInt() == 0) {
            const bool patient = ds.fieldByName(u"Tabla").asString() == PatientTabla;
            lineId.setAsInteger(m_nextId(patient ? QStringLiteral("12") : QStringLiteral("13")).toLongLong());
        }
    };
}

void CurrentPatient::empty()
{
    if (m_registros.active()) {
        m_registros.emptyDataSet();
    } else {
        m_registros.createDataSet();
        m_registros.setIndexName(QStringLiteral("IndFechaIdAutoInc"));
    }
}

void CurrentPatient::close()
{
    m_registros.close();
    Tag = 0;
}

bool CurrentPatient::addLoaded(qint64 lineId, QString campos, const std::function<QString(const QString&)>& translate)
{
    const QString tabla = GetRegStr(campos, QStringLiteral("Tabla"));
    if (tabla.compare(QStringLiteral("PlanDieta2"), Qt::CaseInsensitive) == 0)
        return false;
    QString texto = tabla;
    if (tabla == QStringLiteral("Fichero")) {
        texto = GetRegStr(campos, QStringLiteral("Nombre"));
    } else if (const QString caption = RecordKinds::CaptionOfTabla(tabla); !caption.isEmpty()) {
        texto = translate(caption);
    }
    TDateTime fecha = UndatedRecord;
    if (tabla == PatientTabla)
        fecha = DateTimeRange::Max;
    else if (!GetRegStr(campos, QStringLiteral("Fecha")).isEmpty())
        fecha = GetRegFloat(campos, QStringLiteral("Fecha"));
    // The old name of the waist risk, renamed on loading only.
    if (tabla == QStringLiteral("Antropometria") && GetRegStr(campos, QStringLiteral("RiesgoCintura")).isEmpty()
        && !GetRegStr(campos, QStringLiteral("Riesgo")).isEmpty()) {
        SetRegStr(campos, QStringLiteral("RiesgoCintura"), GetRegStr(campos, QStringLiteral("Riesgo")));
        DelRegKeyNorm(campos, QStringLiteral("Riesgo"));
    }
    m_registros.append();
    m_registros.fieldByName(u"LineId").setAsInteger(lineId);
    m_registros.fieldByName(u"Tabla").setAsString(tabla.left(20));
    m_registros.fieldByName(u"Texto").setAsString(texto);
    m_registros.fieldByName(u"Fecha").setAsDateTime(fecha);
    m_registros.fieldByName(u"Campos").setAsString(campos);
    m_registros.post();
    return true;
}

double CurrentPatient::ValueAsNumber(const QString& value)
{
    if (value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return 1;
    if (value.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return 0;
    return StrToFloatAny(value, 0);
}

template <typename Match>
CurrentPatient::Found CurrentPatient::search(Match match) const
{
    Found result;
    if (!m_registros.active())
        return result;
    dataset::DataSet cursor;
    cursor.cloneCursor(m_registros);
    for (cursor.first(); !cursor.eof(); cursor.next()) {
        const QString campos = cursor.fieldByName(u"Campos").asString();
        const QString tabla = cursor.fieldByName(u"Tabla").asString();
        const TDateTime fecha = cursor.fieldByName(u"Fecha").asDateTime();
        QString value;
        if (match(campos, tabla, fecha, value)) {
            result.found = true;
            result.value = value;
            result.campos = campos;
            result.lineId = cursor.fieldByName(u"LineId").asLargeInt();
            break;
        }
    }
    return result;
}

CurrentPatient::Found CurrentPatient::buscaValor(const QString& nombreCampo, const QString& nombreTabla,
                                                 TDateTime desde, TDateTime hasta) const
{
    const bool isRiesgo = nombreCampo == QStringLiteral("Riesgo");
    return search([&](const QString& campos, const QString& tabla, TDateTime fecha, QString& value) {
        value = GetRegStr(campos, nombreCampo);
        if (value.isEmpty())
            value = aliasValue(campos, nombreCampo);
        return !value.isEmpty() && tablaMatches(tabla, nombreTabla)
               && (!isRiesgo || StrToFloatAny(value, 0) != 0) && datePasses(fecha, desde, hasta);
    });
}

CurrentPatient::Found CurrentPatient::buscaValorStr(const QString& nombreCampo, const QString& nombreTabla) const
{
    return search([&](const QString& campos, const QString& tabla, TDateTime, QString& value) {
        value = GetRegStr(campos, nombreCampo);
        return !value.isEmpty() && tablaMatches(tabla, nombreTabla);
    });
}

CurrentPatient::Found CurrentPatient::buscaValorEnSerial(const QString& nombreCampo, TDateTime desde,
                                                         TDateTime hasta) const
{
    if (nombreCampo.isEmpty())
        return {};
    const QString code = u'#' + nombreCampo + u'#';
    return search([&](const QString& campos, const QString& tabla, TDateTime fecha, QString& value) {
        if (tabla.compare(QStringLiteral("BioImpedancia"), Qt::CaseInsensitive) != 0)
            return false;
        const QString serial = GetRegStr(campos, QStringLiteral("Serial"));
        const qsizetype at = serial.indexOf(code);
        if (at < 0)
            return false;
        const qsizetype start = at + code.size();
        const qsizetype end = serial.indexOf(u'#', start);
        value = end < 0 ? serial.mid(start) : serial.mid(start, end - start);
        value.replace(u'.', Regional::DecimalSeparator);
        return !value.isEmpty() && datePasses(fecha, desde, hasta);
    });
}
