#include "patients/AnalyserFieldReaders.h"

#include "patients/TanitaFields.h"
#include "shell/PatientPageState.h"

namespace {

// Equal ignoring the case of A..Z only: accented letters must match exactly.
bool sameAsciiCase(const QString& a, const char* b)
{
    const QString other = QString::fromUtf8(b);
    if (a.size() != other.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i];
        QChar y = other[i];
        if (x == y)
            continue;
        const auto upper = [](QChar c) {
            return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
        };
        if (upper(x) != upper(y))
            return false;
    }
    return true;
}

} // namespace

QString GetFieldNameInBody(const QString& s, bool corto, bool usarMasaMuscularTotal, bool esInBody)
{
    QString result = s;
    if (usarMasaMuscularTotal) {
        if (sameAsciiCase(s, "Masa Magra"))
            result = QStringLiteral("Masa Muscular Total");
    } else if (sameAsciiCase(s, "Masa Muscular Total")) {
        result = QStringLiteral("Masa Magra");
    }
    if (!esInBody)
        return result;
    if (sameAsciiCase(s, "Masa Muscular Total"))
        return QStringLiteral("Masa Magra");
    if (sameAsciiCase(s, "Peso según el Imc"))
        return QStringLiteral("IMC");
    if (sameAsciiCase(s, "Masa Ósea") || sameAsciiCase(s, "Mineral Óseo"))
        return corto ? QStringLiteral("C. M. Óseo") : QStringLiteral("Contenido Mineral Óseo");
    return result;
}

double GetTanitaFieldFromSerial(const PatientPageState& state, const QString& tf, const QString& s)
{
    return ::GetTanitaFieldFromSerial(tf, s.isEmpty() ? state.SerialBioimpedancia : s);
}

double GetTanitaFieldByIndex(const PatientPageState& state, const QString& /*registro*/, int n)
{
    return ::GetTanitaFieldByIndex(state.SerialBioimpedancia, n);
}
