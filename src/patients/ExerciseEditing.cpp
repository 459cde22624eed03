#include "patients/ExerciseEditing.h"

#include "core/RecordText.h"
#include "shell/RecordFacade.h"

#include <QCollator>

#include <algorithm>
#include <cmath>

namespace {

bool NameLess(const QString& a, const QString& b)
{
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b) < 0;
}

} // namespace

QString DiasDeBotones(const std::array<bool, 7>& on, const QString& letrasTraducidas)
{
    const QString letras = (letrasTraducidas + QStringLiteral("XXXXXXX")).left(7);
    QString dias;
    for (int d = 0; d < 7; ++d)
        dias += on[size_t(d)] ? letras[d] : QChar(u'-');
    return dias;
}

bool DiaPracticado(const QString& dias, int d)
{
    return d >= 0 && d < dias.size() && dias[d] != u'-';
}

QString RechazoDeLineaDePlan(const ExercisePlanRow& row)
{
    if (row.IdEje == 0)
        return QStringLiteral("No parece que el \"EJERCICIO\" sea correcto.");
    if (row.Minutos == 0)
        return QStringLiteral("No parece que los \"MINUTOS\" sean correctos.");
    if (QString(row.Dias).remove(u'-').isEmpty())
        return QStringLiteral("No parece que los días de la semana sean correctos.");
    return {};
}

QStringList OpcionesDeMinutos(const QString& minLabel)
{
    QStringList items{QStringLiteral("Otro...")};
    for (int m : {5, 10, 15, 20, 25, 30, 45, 60, 75, 90, 120, 180})
        items << QString::number(m) + u' ' + minLabel;
    return items;
}

int MinutosDeTexto(const QString& text)
{
    const qsizetype blank = text.indexOf(u' ');
    bool ok = false;
    const int n = (blank < 0 ? text : text.left(blank)).trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString NombreDeEjercicioTraducido(const TranslateWithDefault& tra, qint64 id, const QString& nombre)
{
    const QString key = QStringLiteral("Eje_") + QString::number(id);
    return tra ? tra(key, nombre) : nombre;
}

QStringList GruposDeEjercicios(const std::vector<Exercise>& builtIn, const TranslateWithDefault& tra,
                               bool hayPersonalizados, const QString& personalizados)
{
    QStringList groups;
    QString seen = QStringLiteral("|");
    for (const Exercise& e : builtIn) {
        if (e.Id > LastBuiltInExerciseId || e.Grupo.trimmed().isEmpty())
            continue;
        const QString g = tra ? tra(e.Grupo, e.Grupo) : e.Grupo;
        if (seen.contains(u'|' + g + u'|', Qt::CaseInsensitive))
            continue;
        seen += g + u'|';
        groups << g;
    }
    if (hayPersonalizados)
        groups << personalizados;
    return groups;
}

std::vector<Exercise> EjerciciosDelGrupo(const std::vector<Exercise>& exercises, const QString& grupoTraducido,
                                         const TranslateWithDefault& tra)
{
    std::vector<Exercise> out;
    for (const Exercise& e : exercises) {
        if (grupoTraducido.isEmpty() || (tra ? tra(e.Grupo, e.Grupo) : e.Grupo) == grupoTraducido)
            out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const Exercise& a, const Exercise& b) { return NameLess(a.Nombre, b.Nombre); });
    return out;
}

std::vector<UserExerciseRow> LeeEjerciciosDeUsuario(RecordFacade& facade)
{
    const QString ids = facade.GetList(FirstExerciseId + 1, FirstExerciseId + 999999, {}, {}, {});
    std::vector<UserExerciseRow> rows;
    for (int i = 1; i <= PipeCount(ids); ++i) {
        const qint64 id = PipeItem(ids, i).toLongLong();
        if (id <= LastBuiltInExerciseId)
            continue;
        const QString reg = facade.GetReg(id);
        if (reg.isEmpty())
            continue;
        rows.push_back({id, GetRegStr(reg, QStringLiteral("Nombre")).left(50), GetRegFloat(reg, QStringLiteral("Consumo"))});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const UserExerciseRow& a, const UserExerciseRow& b) { return NameLess(a.Nombre, b.Nombre); });
    return rows;
}

UserExerciseSave GuardaEjerciciosDeUsuario(RecordFacade& facade, std::vector<UserExerciseRow>& rows)
{
    UserExerciseSave result;
    std::vector<UserExerciseRow*> order;
    for (UserExerciseRow& r : rows)
        order.push_back(&r);
    std::stable_sort(order.begin(), order.end(),
                     [](const UserExerciseRow* a, const UserExerciseRow* b) { return NameLess(a->Nombre, b->Nombre); });
    for (UserExerciseRow* row : order) {
        const QString nombre = row->Nombre.trimmed();
        if (nombre.isEmpty() && row->Consumo == 0)
            continue;
        if (nombre.isEmpty()) {
            result.badColumn = QStringLiteral("Nombre");
            return result;
        }
        if (row->Consumo == 0) {
            result.badColumn = QStringLiteral("Consumo");
            return result;
        }
        QString reg;
        QString id;
        if (row->Id != 0) {
            id = QString::number(row->Id);
            reg = facade.GetReg(id);
        } else {
            // Drawn again while below the built-in range: 27009999 is itself
            // built in, so an id drawn past it is free.
            do
                id = facade.GetNextId(QString::number(FirstExerciseId));
            while (!id.isEmpty() && id.toLongLong() <= LastBuiltInExerciseId);
            row->Id = id.toLongLong();
        }
        const bool nameChanged = nombre.compare(GetRegStr(reg, QStringLiteral("Nombre")), Qt::CaseInsensitive) != 0;
        const bool consumoChanged = std::abs(row->Consumo - GetRegFloat(reg, QStringLiteral("Consumo"))) > 1e-9;
        if (!nameChanged && !consumoChanged)
            continue;
        if (reg.isEmpty())
            reg = QStringLiteral("|");
        SetRegStr(reg, QStringLiteral("Nombre"), nombre);
        SetRegFloat(reg, QStringLiteral("Consumo"), row->Consumo);
        facade.PostReg(id, reg);
        ++result.written;
    }
    return result;
}
