// The appointment editor, the batch reminders' patient search and the agenda
// print, each on a real data file:
// - the editor opened from the agenda on an existing appointment of the demo
//   data root, until it is up on screen (goal: under 200 ms), with the whole
//   open-show-close round trip as a counter;
// - the patients to remind found over a range of 10,000 appointments of
//   1,000 patients (goal: under 100 ms);
// - a 56-day agenda of 2,000 appointments loaded month by month, laid out and
//   written as a PDF (goal: under 1 s).
#include "app/ProgramContext.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "diet/DemoData.h"
#include "patients/DemoPatients.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "practice/ReminderRules.h"
#include "practice/ui/UnitDlgAgendaAbs.h"
#include "practice/ui/UnitDlgEditCita2.h"
#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/UnitData_Q11.h"
#include "support/DemoBank.h"
#include "support/GuiBenchmarkMain.h"
#include "support/WidgetDriver.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// ---- The editor on the demo data root ----

void BM_EditorOnADemoAppointment(benchmark::State& state)
{
    ResetProgramState();
    CargaIconosVectoriales();
    QTemporaryDir root;
    QStringList patients;
    DemoData::seedDemoRoot(root.path(), DemoBankSource(),
                           [&](RecordFacade& facade, DataFolderFilesHook& files,
                               const std::function<void(const QString&)>& alongside) {
                               patients = DemoPatients::Seed(facade, &files, Today(), alongside);
                           });
    auto context = std::make_unique<ProgramContext>(root.path());
    InstallServices(*context);
    context->OpenDataFile();
    RecordFacade& facade = context->facade();
    const QString citaId = facade.GetNextId(QStringLiteral("19000000"));
    facade.PostReg(citaId, QStringLiteral("Cita:") + FloatToStrComma(Today() + 10.5 / 24) + QStringLiteral("|Ref:")
                               + (patients.isEmpty() ? QStringLiteral("12000001") : patients.first())
                               + QStringLiteral("|Texto:Revisión|Minutos:30|Consulta:01|"));
    {
        TDlgAgendaAbs agenda(*context);
        agenda.resize(1000, 700);
        agenda.show();
        QApplication::processEvents();
        double roundTripMs = 0;
        double firstOpenMs = -1; // the first opening builds the editor
        for (auto _ : state) {
            QElapsedTimer clock;
            clock.start();
            double upMs = 0;
            WhenModalOtherThan(&agenda, [&] {
                upMs = clock.nsecsElapsed() / 1e6;
                QApplication::activeModalWidget()->close();
            });
            agenda.EditarCita(citaId, nullptr);
            roundTripMs += clock.nsecsElapsed() / 1e6;
            if (firstOpenMs < 0)
                firstOpenMs = upMs;
            state.SetIterationTime(upMs / 1000);
        }
        // Opened, shown and closed again, per iteration.
        state.counters["roundTripMs"] = state.iterations() ? roundTripMs / double(state.iterations()) : 0;
        state.counters["firstOpenMs"] = firstOpenMs;
        agenda.hide();
    }
    context.reset();
    ResetProgramState();
}
BENCHMARK(BM_EditorOnADemoAppointment)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- The patients to remind over 10,000 appointments ----

constexpr int ReminderAppointments = 10000;
constexpr int ReminderPatients = 1000;
const TDateTime RangeStart = EncodeDate(2030, 5, 1);
constexpr int RangeDays = 14;

struct ReminderStore
{
    QTemporaryDir root;
    TData_Q11 data;
    AccessLog log{AccessLog::FileNameFor(root.path(), QStringLiteral("1234"))};
    ModuleHooks hooks;
    std::unique_ptr<RecordFacade> facade;

    ReminderStore()
    {
        data.OpenDatabaseTRV(root.path());
        auto lock = data.LockStore();
        db::Database::Transaction tx(data.Db());
        // One patient in ten has no e-mail, one in twenty refuses reminders.
        for (int i = 0; i < ReminderPatients; ++i)
            data.PostRecord(12000001 + i, QStringLiteral("Nombre:Paciente %1|Apellidos:Pérez|EMail:%2|SinAvisos:%3|")
                                              .arg(i)
                                              .arg(i % 10 == 3 ? QString() : QStringLiteral("p%1@example.com").arg(i))
                                              .arg(i % 20 == 7 ? QStringLiteral("True") : QStringLiteral("False")));
        // One appointment in ten is finished or already reminded, one in
        // fifty has no patient.
        for (int i = 0; i < ReminderAppointments; ++i) {
            const TDateTime when = RangeStart + i % RangeDays + (9 + (i * 7) % 11) / 24.0;
            const QString ref = i % 50 == 0 ? QString() : QString::number(12000001 + (i * 37) % ReminderPatients);
            const QString state = i % 10 == 1 ? QStringLiteral("Terminada:True|")
                                  : i % 10 == 2 ? QStringLiteral("Avisado:True|")
                                                : QString();
            data.PostRecord(19000001 + i, QStringLiteral("Cita:%1|Ref:%2|Texto:Visita|Minutos:30|%3")
                                              .arg(FloatToStrComma(when), ref, state));
        }
        tx.commit();
        facade = std::make_unique<RecordFacade>(data, log, hooks, root.path());
    }
};

void BM_PatientsToRemindOver10000(benchmark::State& state)
{
    static ReminderStore store;
    int listed = 0;
    for (auto _ : state) {
        const agenda::PacientesAAvisar p =
            agenda::BuscarPacientesAAvisar(*store.facade, RangeStart, RangeStart + RangeDays - 1);
        listed = int(p.Refs().size());
        benchmark::DoNotOptimize(listed);
    }
    state.counters["patients"] = listed;
}
BENCHMARK(BM_PatientsToRemindOver10000)->Unit(benchmark::kMillisecond);

// ---- The 56-day agenda print ----

constexpr int PrintAppointments = 2000;
constexpr int PrintDays = 56;

void BM_AgendaPrint56DaysToPdf(benchmark::State& state)
{
    ResetProgramState();
    CargaIconosVectoriales();
    QTemporaryDir root;
    auto context = std::make_unique<ProgramContext>(root.path());
    InstallServices(*context);
    context->OpenDataFile();
    TData_Q11& data = context->data();
    const TDateTime start = EncodeDate(2030, 5, 20);
    {
        auto lock = data.LockStore();
        db::Database::Transaction tx(data.Db());
        for (int i = 0; i < 200; ++i)
            data.PostRecord(12000001 + i, QStringLiteral("Nombre:Paciente %1|Apellidos:Gómez|telefono:600%2|")
                                              .arg(i)
                                              .arg(100000 + i));
        for (int i = 0; i < PrintAppointments; ++i) {
            const TDateTime when = start + i % PrintDays + (9 + (i * 5) % 11) / 24.0 + (i % 4) * 0.25 / 24;
            const QString ref = i % 9 == 0 ? QString() : QString::number(12000001 + i % 200);
            data.PostRecord(19000001 + i, QStringLiteral("Cita:%1|Ref:%2|Texto:Visita de control %3|Minutos:15|")
                                              .arg(FloatToStrComma(when), ref)
                                              .arg(i));
        }
        tx.commit();
    }
    context->settings().Live().Ajustes.BtnNumeroDiasAlImprimir = PrintDays;
    const QString file = QDir(root.path()).filePath(QStringLiteral("agenda.pdf"));
    for (auto _ : state) {
        state.PauseTiming();
        // A new window: every month of the print is read from the file.
        auto agenda = std::make_unique<TDlgAgendaAbs>(*context);
        agenda->DiaAgenda = start;
        state.ResumeTiming();
        std::unique_ptr<agenda::AgendaReport> rep = agenda->InformeAgenda();
        report::writePdf(report::prepareReport(rep->report), file);
        state.PauseTiming();
        agenda.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
    context.reset();
    ResetProgramState();
}
BENCHMARK(BM_AgendaPrint56DaysToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
