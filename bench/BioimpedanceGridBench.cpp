// The body-composition section's grid on an InBody record that holds every
// value of the analyser field catalogue: opening the record in the editor
// (read from the store, rows built and placed, grid filled), and one typed
// value committed with the derivations and the grid shown again. The goals
// are under 20 ms and under 16 ms.
#include "app/ProgramContext.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "patients/BioimpedanceSection.h"
#include "patients/ui/PnlBioimpedancia.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "shell/RecordFacade.h"
#include "support/GuiBenchmarkMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

struct InBodyRecord
{
    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;
    std::unique_ptr<TDlgEditComun> editor;
    TPnlBioimpedancia* bio = nullptr;

    InBodyRecord()
    {
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        context->OpenDataFile();
        RecordFacade& f = context->facade();
        f.PostReg(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Ana|Sexo:2|Altura:165|"));
        QString reg = QStringLiteral("|Ref:12000001|Tabla:BioImpedancia|TipoEquipo:9|Fecha:46100,4|");
        ProcesaResultadoTanita(reg, Bioimpedancia::GetTanitaVirtual(ttIB570), QStringLiteral("IB570"), BioPatient{});
        int n = 0;
        for (const tCamposTanita& e : CamposTanita())
            if (!e.CampoOrvane.isEmpty() && GetRegFloat(reg, e.CampoOrvane) == 0)
                SetRegStr(reg, e.CampoOrvane, FloatToGeneralText(1.25 + (n++ % 40)));
        f.PostReg(QStringLiteral("13000001"), reg);
        f.CargarPacienteID(QStringLiteral("12000001"), false);
        editor = NewRecordEditor(*context);
        bio = static_cast<TPnlBioimpedancia*>(editor->Section(QStringLiteral("PnlBioimpedancia")));
    }
    int rowOf(const QString& item) const
    {
        for (int i = 0; i < bio->Rows().size(); ++i)
            if (bio->Rows()[i].key == item)
                return i + 1;
        return 0;
    }
};

InBodyRecord& Store()
{
    static InBodyRecord store;
    return store;
}

void BM_OpenInBodyRecordGrid(benchmark::State& state)
{
    InBodyRecord& store = Store();
    for (auto _ : state)
        store.editor->Prepare(QString(), 13000001);
    state.counters["rows"] = double(store.bio->GrdBioImpedancia->rowCount());
}
BENCHMARK(BM_OpenInBodyRecordGrid)->Unit(benchmark::kMillisecond);

void BM_CommitOneCellWithDerivations(benchmark::State& state)
{
    InBodyRecord& store = Store();
    store.editor->Prepare(QString(), 13000001);
    const int peso = store.rowOf(QStringLiteral("Peso"));
    int i = 0;
    for (auto _ : state) {
        store.bio->SelectGridRow(peso);
        store.bio->AbreEditor(QStringLiteral("8"));
        store.bio->TxtBioimpedancia->setText(i++ % 2 ? QStringLiteral("80,5") : QStringLiteral("81"));
        store.bio->CommitEditor();
    }
    state.counters["rows"] = double(store.bio->GrdBioImpedancia->rowCount());
}
BENCHMARK(BM_CommitOneCellWithDerivations)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
