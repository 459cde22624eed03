// The agenda on a real data file holding a month with 2,000 appointments of
// 200 patients: loading the month through the `Cita` index, and painting the
// calendar and the appointment column from the loaded day table.
#include "core/DateText.h"
#include "core/NumberText.h"
#include "platform/canvas/ImageCanvas.h"
#include "practice/AgendaPainting.h"
#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/GuiBenchmarkMain.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Appointments = 2000;
constexpr int Patients = 200;
const TDateTime MonthStart = EncodeDate(2030, 5, 1);

struct AgendaStore
{
    QTemporaryDir root;
    TData_Q11 data;
    AccessLog log{AccessLog::FileNameFor(root.path(), QStringLiteral("1234"))};
    ModuleHooks hooks;
    std::unique_ptr<RecordFacade> facade;

    AgendaStore()
    {
        data.OpenDatabaseTRV(root.path());
        fill();
        facade = std::make_unique<RecordFacade>(data, log, hooks, root.path());
    }

    void fill()
    {
        auto lock = data.LockStore();
        db::Database::Transaction tx(data.Db());
        for (int i = 0; i < Patients; ++i)
            data.PostRecord(12000001 + i, QStringLiteral("Nombre:Paciente %1|Apellidos:Pérez|Consulta:%2|FechaNacimiento:%3|")
                                              .arg(i)
                                              .arg(i % 3)
                                              .arg(FloatToStrComma(EncodeDate(1970 + i % 30, 5, 1 + i % 31))));
        for (int i = 0; i < Appointments; ++i) {
            const TDateTime when = MonthStart + i % 31 + (9 + (i * 7) % 13) / 24.0;
            data.PostRecord(19000001 + i, QStringLiteral("Cita:%1|Ref:%2|Texto:Visita %3|Minutos:30|")
                                              .arg(FloatToStrComma(when))
                                              .arg(12000001 + i % Patients)
                                              .arg(i));
        }
        tx.commit();
    }
};

AgendaStore& store()
{
    static AgendaStore s;
    return s;
}

void BM_LoadMonth2000(benchmark::State& state)
{
    AgendaStore& s = store();
    for (auto _ : state) {
        agenda::AgendaTable table(s.data, *s.facade, [](int) { return QStringLiteral("Sala"); });
        table.CargarCitasDelMes(MonthStart + 10);
        benchmark::DoNotOptimize(table.rows().size());
    }
}
BENCHMARK(BM_LoadMonth2000)->Unit(benchmark::kMillisecond);

void BM_LoadAndPaintMonth2000(benchmark::State& state)
{
    AgendaStore& s = store();
    QImage column(QSize(660, 640), QImage::Format_ARGB32_Premultiplied);
    QImage calendar(QSize(340, 640), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        agenda::AgendaTable table(s.data, *s.facade, {});
        agenda::HolidayList holidays(nullptr);
        agenda::CalendarInput cal;
        cal.DiaAgenda = MonthStart + 10;
        cal.esDiaFestivo = [&holidays](TDateTime d) { return holidays.EsDiaFestivo(d); };
        cal.cargarCitasDelMes = [&table](TDateTime d) { table.CargarCitasDelMes(d); };
        {
            ImageCanvas canvas(calendar);
            agenda::PintarCalendario(canvas, cal);
        }
        agenda::ColumnInput in;
        in.DiaAgenda = MonthStart + 10;
        in.agenda = &table;
        in.esDiaFestivo = cal.esDiaFestivo;
        in.birthdays = [&s](TDateTime d) { return agenda::BirthdaysOfDay(s.data, d, {}); };
        ImageCanvas canvas(column);
        benchmark::DoNotOptimize(agenda::PintarCitas(canvas, in).zones.size());
    }
}
BENCHMARK(BM_LoadAndPaintMonth2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
