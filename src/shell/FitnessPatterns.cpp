#include "shell/FitnessPatterns.h"

#include "shell/RecordFacade.h"

namespace {

constexpr qint64 FirstPatternId = 23000000;
constexpr qint64 ValuesHeaderId = 24000000;

struct Pattern
{
    const char* name;
    const char* values; // empty: none
    int parent;         // 0: a top-level group
};

// Records 23000001 to 23000022; the order is the id's last two digits.
const Pattern patterns[] = {
    {"DATOS", "", 0},
    {"Medicamentos", "", 1},
    {"Suplementos", "", 1},
    {"Enfermedades", "", 1},
    {"Alergias o intolerancias", "", 1},
    {"Patrón alimentario", "", 1},
    {"Comidas habituales fuera de casa", "", 1},
    {"Sintomatologia GI", "", 1},
    {"Momento del día de sintomatologia GI", "", 1},
    {"CICLO MENSTRUAL", "", 0},
    {"Tipo", "Regular,Irregular", 10},
    {"Duración ciclo días", "", 10},
    {"Duración días", "", 10},
    {"DEPORTE", "", 0},
    {"Que practica", "", 14},
    {"Tiempo", "", 14},
    {"Tipo", "Resistencia,Fuerza,Mixto", 14},
    {"Momento de la temporada", "", 14},
    {"Lugar Entrenamiento", "Nivel del Mar,Altura,Ambiente caluroso,Frio", 14},
    {"ACTIVIDAD", "", 0},
    {"Horas de sueño", "", 20},
    {"Horas sentado", "", 20},
};

QString patternText(const Pattern& p, int order)
{
    QString text = QStringLiteral("|Nombre:") + QString::fromUtf8(p.name);
    if (p.parent == 0)
        return text + QStringLiteral("|Orden:") + QString::number(order) + u'|';
    const QString values = QString::fromUtf8(p.values);
    if (!values.isEmpty())
        text += QStringLiteral("|Valores:") + values;
    return text + QStringLiteral("|Padre:") + QString::number(FirstPatternId + p.parent) + QStringLiteral("|Orden:")
        + QString::number(order) + u'|';
}

} // namespace

QList<QPair<QString, QString>> FitnessPatternRecords()
{
    QList<QPair<QString, QString>> records;
    records.append({QString::number(FirstPatternId), QStringLiteral("|Tabla:PatronCaracteristicasFitness|")});
    int order = 1;
    for (const Pattern& p : patterns) {
        records.append({QString::number(FirstPatternId + order), patternText(p, order)});
        ++order;
    }
    records.append({QString::number(ValuesHeaderId), QStringLiteral("|Tabla:CaracteristicasFitness|")});
    return records;
}

int AnadePatronesDeCaracteristicasFitnessTRV(RecordFacade& facade, const std::function<void(const QString&)>& status)
{
    const QList<QPair<QString, QString>> records = FitnessPatternRecords();
    bool anyMissing = false;
    for (const auto& record : records) {
        if (facade.GetReg(record.first).isEmpty()) {
            anyMissing = true;
            break;
        }
    }
    if (!anyMissing)
        return 0;
    if (status)
        status(QStringLiteral("Creating: Características Fitness"));
    return facade.PostMissingRegs(records);
}
