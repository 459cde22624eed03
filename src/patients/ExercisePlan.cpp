#include "patients/ExercisePlan.h"

#include "core/RecordText.h"
#include "patients/UnitLibBio.h"


namespace {

// tenths/10 of a whole number of beats, rounded in whole numbers so that the
// exact halves (185 x 0.7 = 129.5) are not lost to binary fractions.
qint64 Decimos(int fcm, int tenths, bool halfEven)
{
    const qint64 n = qint64(fcm) * tenths;
    qint64 q = n / 10;
    qint64 r = n % 10;
    if (r < 0) {
        r += 10;
        --q;
    }
    if (r > 5 || (r == 5 && (!halfEven || q % 2 != 0)))
        ++q;
    return q;
}

} // namespace

int DiasDeEjercicio(const QString& dias)
{
    int n = 0;
    for (QChar c : dias)
        if (c != u'-' && c != u' ')
            ++n;
    return n;
}

void ConsumoDeFila(ExercisePlanRow& row, const ExerciseCatalogue& catalogue)
{
    const Exercise* e = catalogue.find(row.IdEje);
    row.Consumo = e ? e->Consumo : 0;
}

float ConsumoDelPlan(const std::vector<ExercisePlanRow>& rows, double peso)
{
    float sum = 0;
    for (const ExercisePlanRow& row : rows)
        sum += float(row.Kcal(peso) * DiasDeEjercicio(row.Dias) / 7);
    return sum;
}

void ActualizaConsumoDelPlan(QString& reg, const std::vector<ExercisePlanRow>& rows)
{
    SetRegFloat(reg, QStringLiteral("Consumo"), ConsumoDelPlan(rows, GetRegFloat(reg, QStringLiteral("Peso"))));
}

QString DetallesDelPlan(const std::vector<ExercisePlanRow>& rows)
{
    QString text = QStringLiteral("|");
    for (const ExercisePlanRow& row : rows)
        text += QString::number(row.IdEje) + u'|' + QString::number(row.Minutos) + u'|' + row.Dias + u'|';
    return text.replace(u'|', QStringLiteral("<126>"));
}

void DerivaPlanDeEjercicios(QString& reg, const std::vector<ExercisePlanRow>& rows, TDateTime nacimiento,
                            const QString& fceTemplate)
{
    SetRegStr(reg, QStringLiteral("Detalles"), DetallesDelPlan(rows));
    const int edad = AnyosEntreFechas(nacimiento, GetRegFloat(reg, QStringLiteral("Fecha")));
    const int fcm = 220 - edad;
    SetRegFloat(reg, QStringLiteral("Edad"), edad);
    SetRegFloat(reg, QStringLiteral("FCM"), fcm);
    SetRegFloat(reg, QStringLiteral("FCES"), double(Decimos(fcm, 7, true)));
    SetRegFloat(reg, QStringLiteral("FCEI"), double(Decimos(fcm, 6, true)));
    QString fce = fceTemplate;
    const qsizetype first = fce.indexOf(QStringLiteral("%.0f"));
    if (first >= 0)
        fce.replace(first, 4, QString::number(Decimos(fcm, 6, false)));
    const qsizetype second = fce.indexOf(QStringLiteral("%.0f"));
    if (second >= 0)
        fce.replace(second, 4, QString::number(Decimos(fcm, 7, false)));
    SetRegStr(reg, QStringLiteral("FCE"), fce);
}
