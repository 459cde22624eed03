#include "patients/ExerciseCatalogue.h"

#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/TextRoutines.h"
#include "shell/RecordFacade.h"

#include <algorithm>

namespace {

constexpr qint64 FirstBuiltInId = 27001000;

const char* const BuiltInLines[] = {
    "1000|Calentamiento|3,4|Suaves",
    "9999|Relajación|3,4|Suaves",
    "8000|Yoga (Hatha)|2,98|Suaves",
    "8001|Yoga (Virasana)|2,9|Suaves",
    "8002|Yoga (Ashtanga)|6,61|Suaves",
    "8003|Pilates (Básico)|5,8|Suaves",
    "8004|Pilates (Intermedio)|8,35|Suaves",
    "8005|Pilates (Avanzado)|6,96|Suaves",
    "2800|Steps|14,5|Con Música",
    "2898|Baile Moderado (Vals)|7|Con Música",
    "2899|Baile Activo (Disco)|10|Con Música",
    "2900|Baile Fuerte (Aerobic)|13,3|Con Música",
    "8006|Aerobic de bajo impacto|5,98|Con Música",
    "8011|Aerobic de alto impacto|8,35|Con Música",
    "4300|Pesas (Halterofilia)|11,5|Con Maquinas",
    "5100|Remar (o máquina)|9,8|Con Maquinas",
    "2002|Badminton (Individual)|8|De Raqueta",
    "2003|Badminton (Dobles)|6|De Raqueta",
    "2004|Badminton (Competición)|13|De Raqueta",
    "4000|Tenis de Mesa (Ping-Pong)|7,7|De Raqueta",
    "4010|Tenis (Individual Amistoso)|11,1|De Raqueta",
    "4011|Tenis (Dobles Amistosos)|7,7|De Raqueta",
    "4012|Tenis (Competición)|14,4|De Raqueta",
    "3710|Squash Normal|14,9|De Raqueta",
    "3711|Squash Competición|17|De Raqueta",
    "2700|Paddle|12,8|De Raqueta",
    "2070|Futbol (Suave)|7,3|Con Balón",
    "2071|Futbol (Fuerte)|12,2|Con Balón",
    "3700|Futbol (Competición)|13,2|Con Balón",
    "2020|Baloncesto (Media Pista)|6,7|Con Balón",
    "2021|Baloncesto (Amistoso)|11|Con Balón",
    "2022|Baloncesto (Competición)|14,5|Con Balón",
    "2110|Balonmano (Moderado)|14,5|Con Balón",
    "2111|Balonmano (Competición)|17|Con Balón",
    "4100|Voleibol (Amistoso)|4,2|Con Balón",
    "4101|Voleibol (Competición)|9,4|Con Balón",
    "2000|Caminar|5,2|Caminar y Correr",
    "6000|Pasear (1,5 km x h.)|3,4|Caminar y Correr",
    "6001|Pasear (3,5 km x h.)|4,7|Caminar y Correr",
    "6002|Pasear (4 km x h.)|5,2|Caminar y Correr",
    "6003|Pasear (5 km x h.)|6|Caminar y Correr",
    "6004|Pasear (7 km x h.)|9,4|Caminar y Correr",
    "6005|Pasear (10 km x h.)|17,1|Caminar y Correr",
    "2130|Jogging|5,6|Caminar y Correr",
    "2730|Correr (8,5 km x h.)|13,4|Caminar y Correr",
    "2731|Correr (9,3 km x h.)|14,8|Caminar y Correr",
    "2732|Correr (10,2 km x h.)|16,1|Caminar y Correr",
    "2733|Correr (12 km x h.)|18,8|Caminar y Correr",
    "2734|Correr (13,5 km x h.)|21,5|Caminar y Correr",
    "2735|Correr (15,5 km x h.)|23,7|Caminar y Correr",
    "2736|Correr (17 km x h.)|26,7|Caminar y Correr",
    "2737|Correr (18,5 km x h.)|29,2|Caminar y Correr",
    "2738|Correr (20,5 km x h.)|32,2|Caminar y Correr",
    "3203|Footing (o cinta)|16,1|Caminar y Correr",
    "5000|Ciclismo (o máquina)|12,8|Ciclismo",
    "2030|Ciclismo (a 8 km x h.)|4,3|Ciclismo",
    "2031|Ciclismo (a 9 km x h.)|6|Ciclismo",
    "2032|Ciclismo (a 11 km x h.)|7,7|Ciclismo",
    "2033|Ciclismo (a 14 km x h.)|9,4|Ciclismo",
    "2034|Ciclismo (a 15 km x h.)|11,1|Ciclismo",
    "2035|Ciclismo (a 17 km x h.)|12,8|Ciclismo",
    "2036|Ciclismo (a 18 km x h.)|15|Ciclismo",
    "8019|Spinning (Baja Intensidad/Sentado)|5,8|Ciclismo",
    "8020|Spinning (Intensidad Media)|8,7|Ciclismo",
    "8016|Spinning (Alta Intensidad/Trepando)|11,6|Ciclismo",
    "3600|Esquiar en máquina|14,5|En la Nieve",
    "3601|Esquí de Montaña (4,2 km x h.)|11,1|En la Nieve",
    "3602|Esquí de Montaña (6,5 km x h.)|14,1|En la Nieve",
    "3603|Esquí de Montaña (8,5 km x h.)|17|En la Nieve",
    "3610|Esquí de Pista|14,5|En la Nieve",
    "8015|SnowBoard|8,95|En la Nieve",
    "3901|Nadar Espalda|7,8|De Agua",
    "3902|Nadar Braza|10,5|De Agua",
    "3903|Nadar Croll|9,5|De Agua",
    "3200|Navegar|6|De Agua",
    "4200|Esquí Naútico|11,1|De Agua",
    "8012|Rafting|5,96|De Agua",
    "8017|WaterPolo|11,93|De Agua",
    "8018|Wind Surf (Casual)|3,58|De Agua",
    "8010|Aerobic en el agua|4,77|De Agua",
    "4400|Lucha Libre|18,8|Combate/Artes Marciales",
    "8007|Artes Marciales|11,93|Combate/Artes Marciales",
    "8009|Boxeo (Punching Bag)|7,16|Combate/Artes Marciales",
    "8021|Boxeo (Sparring)|10,74|Combate/Artes Marciales",
    "2140|Judo|18,8|Combate/Artes Marciales",
    "2150|Karate|18,8|Combate/Artes Marciales",
    "3100|Patinaje sobre ruedas|9,3|Sobre Ruedas/Patines",
    "3101|Patinaje sobre Hielo|9,4|Sobre Ruedas/Patines",
    "8008|Hockey sobre Hielo|9,54|Sobre Ruedas/Patines",
    "8013|Patinaje sobre ruedas (en linea)|14,91|Sobre Ruedas/Patines",
    "8014|SkateBoard (Monopatín)|5,96|Sobre Ruedas/Patines",
    "2120|Equitación (Al paso)|4,3|Otros",
    "2121|Equitación (Trote sentado)|6|Otros",
    "2122|Equitación (Trote de pié)|9,4|Otros",
    "2123|Equitación (Galope)|12,8|Otros",
    "2001|Tiro con Arco|7|Otros",
    "2010|Beisbol (Jugador de Campo)|6,9|Otros",
    "2011|Beisbol (Lanzador)|8,6|Otros",
    "2040|Bolos|6|Otros",
    "2050|Esgrima (Moderado)|7,3|Otros",
    "2051|Esgrima (Fuerte)|14,8|Otros",
    "2060|Hockey sobre Hierba|13,3|Otros",
    "2100|Golf|6|Otros",
    "2710|Escalada|14,5|Otros",
    "2720|Billar Americano|3,3|Otros",
};

} // namespace

const QStringList& TxtEjerciciosBase()
{
    static const QStringList lines = [] {
        QStringList l;
        for (const char* line : BuiltInLines)
            l << QString::fromUtf8(line);
        return l;
    }();
    return lines;
}

QList<QPair<QString, QString>> BuiltInExerciseRecords()
{
    QList<QPair<QString, QString>> records;
    for (const QString& line : TxtEjerciciosBase()) {
        bool ok = false;
        const qint64 number = PipeField(line, 1).toLongLong(&ok);
        QString campos = QStringLiteral("|");
        SetRegStr(campos, QStringLiteral("Grupo"), PipeField(line, 4));
        SetRegStr(campos, QStringLiteral("Consumo"), FloatToGeneralText(StrToFloatAny(PipeField(line, 3), 0)));
        SetRegStr(campos, QStringLiteral("Nombre"), PipeField(line, 2));
        records.append({QString::number(FirstExerciseId + (ok ? number : 0)), campos});
    }
    return records;
}

ExerciseCatalogue::ExerciseCatalogue(RecordFacade& facade)
    : m_facade(facade)
{
}

void ExerciseCatalogue::LlenarEjerciciosABS_TRV(bool forzarRefresh)
{
    if (forzarRefresh) {
        m_rows.clear();
        m_filled = false;
    }
    if (m_filled && !m_rows.empty())
        return;
    ++m_storeReads;
    if (m_facade.GetReg(FirstBuiltInId).isEmpty())
        m_facade.PostMissingRegs(BuiltInExerciseRecords());
    const QString ids = m_facade.GetList(FirstExerciseId + 1, FirstExerciseId + 999999, {}, {}, {});
    std::vector<qint64> sorted;
    for (int i = 1; i <= PipeCount(ids); ++i)
        sorted.push_back(PipeItem(ids, i).toLongLong());
    std::sort(sorted.begin(), sorted.end());
    m_rows.clear();
    for (const qint64 id : sorted) {
        const QString campos = m_facade.GetReg(id);
        if (campos.isEmpty())
            continue;
        Exercise e;
        e.Id = id;
        e.Nombre = GetRegStr(campos, QStringLiteral("Nombre")).left(50);
        e.Consumo = GetRegFloat(campos, QStringLiteral("Consumo"));
        e.Grupo = GetRegStr(campos, QStringLiteral("Grupo")).left(29);
        m_rows.push_back(e);
    }
    m_filled = true;
}

const Exercise* ExerciseCatalogue::find(qint64 id) const
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [id](const Exercise& e) { return e.Id == id; });
    return it == m_rows.end() ? nullptr : &*it;
}

double PesoDelPlan(const QString& regPlanDeEjercicios)
{
    return GetRegFloat(regPlanDeEjercicios, QStringLiteral("Peso"));
}

QString DiasDelPlan(const QString& dias, const QString& letrasTraducidas)
{
    QString d = dias;
    bool ok = false;
    const int n = dias.trimmed().toInt(&ok);
    if (ok && n != 0)
        d = letrasTraducidas.left(n);
    for (qsizetype i = 0; i < d.size() && i < letrasTraducidas.size(); ++i) {
        if (d[i] != u'-')
            d[i] = letrasTraducidas[i];
    }
    return d.left(7);
}

std::vector<ExercisePlanRow> FilasDelPlanDeEjercicios(const QString& detalles, const ExerciseCatalogue& catalogue,
                                                      const TranslateWithDefault& tra)
{
    std::vector<ExercisePlanRow> rows;
    QString list = detalles;
    list.replace(QStringLiteral("<126>"), QStringLiteral("|"));
    const int fields = PipeFieldCount(list);
    const QString letras = tra(QStringLiteral("LMXJVSD"), QStringLiteral("LMXJVSD"));
    for (int t = 0; t + 3 <= fields; t += 3) {
        ExercisePlanRow row;
        bool ok = false;
        row.IdEje = PipeField(list, t + 1).trimmed().toLongLong(&ok);
        if (!ok)
            row.IdEje = 0;
        if (row.IdEje <= 26999999)
            row.IdEje += FirstExerciseId;
        row.Minutos = PipeField(list, t + 2).trimmed().toInt(&ok);
        if (!ok)
            row.Minutos = 0;
        row.Dias = DiasDelPlan(PipeField(list, t + 3), letras);
        const Exercise* e = catalogue.find(row.IdEje);
        if (e) {
            row.Ejercicio = e->Nombre;
            row.Consumo = e->Consumo;
        }
        row.EjercicioTraslate = tra(QStringLiteral("Eje_") + QString::number(row.IdEje), e ? e->Nombre : QString());
        rows.push_back(row);
    }
    return rows;
}
