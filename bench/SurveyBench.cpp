// Opening the habits survey with 300 questions (in 30 groups) and the
// patient's answers to all of them: the survey is read from the store and
// its page painted, as the record editor does when the survey is opened.
// The goal is under 100 ms.
#include "app/ProgramContext.h"
#include "core/RecordText.h"
#include "patients/ui/PnlEncuesta.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "shell/RecordFacade.h"
#include "support/GuiBenchmarkMain.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

struct SurveyStore
{
    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;
    std::unique_ptr<TDlgEditComun> editor;
    TPnlEncuesta* survey = nullptr;

    SurveyStore()
    {
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        context->OpenDataFile();
        RecordFacade& f = context->facade();
        f.PostReg(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Ana|"));
        f.InOneTransaction([&f] {
            int orden = 0;
            for (int g = 0; g < 30; ++g) {
                const qint64 group = 21000001 + g * 11;
                f.PostReg(QString::number(group),
                          QStringLiteral("|Nombre:GRUPO %1|Orden:%2|").arg(g).arg(++orden, 4, 10, QChar(u'0')));
                for (int q = 1; q <= 10; ++q) {
                    const qint64 id = group + q;
                    f.PostReg(QString::number(id), QStringLiteral("|Nombre:Pregunta %1 del grupo con un texto algo largo|"
                                                                  "Valores:Sí,No,A veces|Orden:%2|Padre:%3|")
                                                       .arg(q)
                                                       .arg(++orden, 4, 10, QChar(u'0'))
                                                       .arg(group));
                    f.PostReg(QString::number(22000000 + id - 21000000),
                              QStringLiteral("|Ref:12000001|IdCar:%1|Valor:A veces|").arg(id));
                }
            }
        });
        f.CargarPacienteID(QStringLiteral("12000001"), false);
        editor = NewRecordEditor(*context);
        survey = static_cast<TPnlEncuesta*>(editor->Section(QStringLiteral("PnlEncuesta")));
        survey->Fpt->resize(640, 900);
    }
};

void BM_OpenHabitsSurvey300(benchmark::State& state)
{
    static SurveyStore store;
    for (auto _ : state) {
        store.editor->Prepare(QStringLiteral("Encuesta"), 12000001);
        benchmark::DoNotOptimize(store.survey->Fpt->PageImage().constBits());
    }
    state.counters["rows"] = store.survey->Model().count();
    state.counters["zones"] = double(store.survey->Fpt->Focos.Zonas.size());
}
BENCHMARK(BM_OpenHabitsSurvey300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
