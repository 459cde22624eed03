#include "shell/DatImport.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"

#include <QRegularExpression>

namespace {

// Columns are 1-based character positions.
QString Col(const QString& line, int from, int length)
{
    return line.mid(from - 1, length);
}

QString Trimmed(const QString& line, int from, int length)
{
    return Col(line, from, length).trimmed();
}

int MonthOf(const QString& token)
{
    static const char* const spanish[] = {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN",
                                          "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"};
    static const char* const english[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const QString t = token.trimmed().toUpper().left(3);
    for (int m = 0; m < 12; ++m)
        if (t == QLatin1String(spanish[m]) || t == QLatin1String(english[m]))
            return m + 1;
    bool ok = false;
    const int n = token.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 12 ? n : 0;
}

} // namespace

TDateTime DatDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'-');
    if (parts.size() != 3)
        return 0;
    bool okDay = false, okYear = false;
    const int day = parts.at(0).trimmed().toInt(&okDay);
    int year = parts.at(2).trimmed().toInt(&okYear);
    const int month = MonthOf(parts.at(1));
    if (!okDay || !okYear || month == 0)
        return 0;
    if (parts.at(2).trimmed().size() <= 2)
        year += year < 50 ? 2000 : 1900;
    return EncodeDate(year, month, day);
}

std::optional<DatRecord> ParseDatLine(const QString& line)
{
    DatRecord r;
    r.code = Trimmed(line, 1, 14);
    if (r.code.isEmpty())
        return std::nullopt;
    const QString dateText = Col(line, 15, 11);
    r.measured = DatDate(dateText);
    if (r.measured == 0)
        throw AppError(QStringLiteral("'") + dateText.trimmed() + QStringLiteral("' is not a valid date"));
    bool ageOk = false;
    const QString ageText = Trimmed(line, 52, 3);
    const int age = ageText.toInt(&ageOk);
    if (!ageOk || age < 0)
        throw AppError(QStringLiteral("'") + ageText + QStringLiteral("' is not a valid integer value"));
    // The birth date: the measurement's date minus the age.
    const TDateTime birth = FromQDate(ToQDate(r.measured).addYears(-age));

    const QString height = Col(line, 55, 3);
    SetRegStr(r.patient, QStringLiteral("Tabla"), QStringLiteral("Paciente"));
    SetRegStr(r.patient, QStringLiteral("Nombre"), r.code);
    SetRegStr(r.patient, QStringLiteral("Sexo"), Col(line, 51, 1));
    SetRegDate(r.patient, QStringLiteral("FechaNacimiento"), birth);
    SetRegStr(r.patient, QStringLiteral("Altura"), height);
    SetRegStr(r.patient, QStringLiteral("SS"), QStringLiteral("rimc=") + Col(line, 149, 1));
    SetRegStr(r.patient, QStringLiteral("NIF"), QStringLiteral("tanita=") + Trimmed(line, 150, 8));

    SetRegStr(r.visit, QStringLiteral("Tabla"), QStringLiteral("BioImpedancia"));
    SetRegDate(r.visit, QStringLiteral("Fecha"), r.measured);
    SetRegStr(r.visit, QStringLiteral("Altura"), height);
    const struct
    {
        const char* item;
        int from, length;
    } values[] = {
        {"Peso", 62, 5},         {"MG", 72, 5},           {"MasaMuscular", 82, 5},     {"IndiceMuscular", 87, 5},
        {"MasaOsea", 92, 5},     {"ACT", 97, 5},          {"PorGrasaVisceral", 117, 5}, {"MB", 122, 6},
        {"IndiceMB", 128, 5},    {"EdadMetabolica", 133, 5}, {"Impedancia", 138, 5},
    };
    for (const auto& v : values)
        SetRegStr(r.visit, QString::fromLatin1(v.item), Trimmed(line, v.from, v.length));
    return r;
}

DatImportResult RunDatImport(RecordFacade& facade, const QString& fileText, const DatImportCalls& calls)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = fileText.split(breaks);
    const auto progress = [&calls](const QString& text, bool replaceLast) {
        if (calls.progress)
            calls.progress(text, replaceLast);
    };
    const auto cancelled = [&calls] { return calls.cancelled && calls.cancelled(); };
    DatImportResult result;
    int remembered = 0; // 2 "Todos" or 4 "Rep. Todos" once given
    for (int n = 1; n < lines.size(); ++n) {
        const QString& line = lines.at(n);
        if (line.trimmed().isEmpty())
            continue;
        ++result.lines;
        const QString code = Trimmed(line, 1, 14);
        progress(QStringLiteral("Linea ") + QString::number(n + 1) + QStringLiteral(" de ")
                     + QString::number(lines.size()) + QStringLiteral(" : ") + code,
                 false);
        if (code.isEmpty())
            continue;
        if (cancelled()) {
            result.stopped = true;
            break;
        }
        progress(QStringLiteral("Buscar si existe..."), false);
        if (calls.hasPdf && calls.hasPdf(code)) {
            int answer = remembered;
            if (answer == 0 && calls.askRepeated) {
                answer = calls.askRepeated(code);
                if (answer == 2 || answer == 4)
                    remembered = answer;
            }
            if (answer == 1 || answer == 2)
                continue;
        }
        try {
            std::optional<DatRecord> record = ParseDatLine(line);
            if (!record)
                continue;
            const QString patientId = facade.GetNextId(QStringLiteral("12000000"));
            if (cancelled()) {
                result.stopped = true;
                break;
            }
            progress(QStringLiteral("Creando Paciente..."), true);
            if (!facade.PostReg(patientId, record->patient))
                throw AppError(QStringLiteral("E2210ucm: No se pudo crear el paciente."));
            ++result.patients;
            SetRegStr(record->visit, QStringLiteral("Ref"), patientId);
            if (cancelled()) {
                result.stopped = true;
                break;
            }
            progress(QStringLiteral("Creando Visita..."), true);
            if (!facade.PostReg(facade.GetNextId(QStringLiteral("13000000")), record->visit))
                throw AppError(QStringLiteral("E2211ucm: No se pudo crear la visita."));
            if (cancelled()) {
                result.stopped = true;
                break;
            }
            if (calls.makePdf) {
                progress(QStringLiteral("Generando PDF..."), true);
                if (calls.makePdf(patientId))
                    ++result.pdfs;
            }
        } catch (const AbortError&) {
            throw;
        } catch (const Q11Error& e) {
            ++result.errors;
            if (calls.logError)
                calls.logError(code + u':' + e.message());
        }
        if (cancelled()) {
            result.stopped = true;
            break;
        }
    }
    progress(QStringLiteral("Finalizando proceso..."), false);
    return result;
}
