// Opening and saving the notes of a patient with a year of daily entries
// (about 500 KB of RTF): the file read, unscrambled, parsed into the editor
// with the day's heading; and the editor's text written as RTF, scrambled
// and stored. The goal is under 200 ms each.
#include "app/ProgramContext.h"
#include "core/DateText.h"
#include "patients/PatientNotes.h"
#include "patients/ui/PnlNotas.h"
#include <QTextEdit>
#include "patients/ui/UnitDlgEditComun.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "support/GuiBenchmarkMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

// Everything both benchmarks need, built once: a patient is posted and loaded, a year of notes is
// composed and stored under that patient's file name, and an editor is created to open them.
struct NotesStore
{
    // Members are destroyed in reverse order, so the editor goes first, then the context it was
    // made from, and the folder last.
    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;
    std::unique_ptr<TDlgEditComun> editor;
    // Points at a section obtained from the editor and is not deleted here; use it only while the
    // editor exists.
    TPnlNotas* notes = nullptr;
    qint64 rtfBytes = 0;

    NotesStore()
    {
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        context->OpenDataFile();
        RecordFacade& f = context->facade();
        // The record has to exist before the next line can load it as the current patient.
        f.PostReg(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Ana|"));
        f.CargarPacienteID(QStringLiteral("12000001"), false);
        QTextDocument doc;
        QTextCursor c(&doc);
        // The three formats alternate within each entry, so the stored RTF carries many changes of
        // weight and colour instead of one long plain run.
        QTextCharFormat plain, bold, red;
        bold.setFontWeight(QFont::Bold);
        red.setForeground(QColor(200, 0, 0));
        const TDateTime start = EncodeDate(2025, 1, 1);
        // Two visits' worth of text a day makes about 500 KB of RTF.
        for (int d = 365; d >= 1; --d) {
            c.insertText(PatientNotes::Heading(start + d, {}), bold);
            // Passing the plain format here stops the new paragraph from starting out with the
            // bold of the heading.
            c.insertBlock(QTextBlockFormat(), plain);
            c.insertText(QStringLiteral("Peso estable, refiere buena adherencia al plan; cena ligera y paseo de 40 "
                                        "minutos. Se ajusta la merienda (yogur natural y fruta). "),
                         plain);
            c.insertText(QStringLiteral("Revisar analítica: glucosa y ferritina. "), red);
            c.insertText(QStringLiteral("Próxima visita en dos semanas; mantener hidratación (1,5 l/día), "
                                        "reducir bollería y refrescos, aumentar verdura en comida y cena. "
                                        "Comenta molestias digestivas leves tras las legumbres: probar a "
                                        "triturarlas y tomar raciones menores. Duerme 7 horas. Ñandú € áéíóú. "
                                        "Objetivo del mes: -1,5 kg, cintura -2 cm, 3 sesiones de fuerza a la "
                                        "semana con su entrenador, caminar 8.000 pasos diarios y registrar las "
                                        "comidas del fin de semana en la aplicación para revisarlas juntos. "),
                         plain);
            c.insertBlock(QTextBlockFormat(), plain);
            c.insertText(QStringLiteral("Tarde: control telefónico. Sin incidencias; mantiene pautas y registro de "
                                        "comidas. Pide recetas de cenas rápidas con pescado y verdura al horno. "
                                        "Se le envían tres propuestas por correo y se anota revisar en consulta. "
                                        "Refiere menos ansiedad por la tarde desde que adelanta la merienda. "),
                         plain);
            c.insertText(QStringLiteral("Pendiente: "), bold);
            c.insertText(QStringLiteral("valorar suplemento de vitamina D tras la analítica de control; comprobar "
                                        "la tensión arterial en la próxima visita y repasar la lista de la compra."),
                         plain);
            // Two blocks in a row leave one empty paragraph between this day's text and the next
            // heading.
            c.insertBlock(QTextBlockFormat(), plain);
            c.insertBlock(QTextBlockFormat(), plain);
        }
        const QByteArray stored = PatientNotes::Encode(doc);
        // Size of the encoded notes as stored, kept for the rtf_kb counter of both benchmarks.
        rtfBytes = stored.size();
        // Stored before any Prepare call, under the name made from the same id that the benchmarks
        // open.
        context->moduleHooks().dataFolderFiles->grabaFicheroBytes(PatientNotes::FileName(QStringLiteral("12000001"), false),
                                                                  stored);
        editor = NewRecordEditor(*context);
        // A fixed clock keeps the result independent of the day of the run. The date is later than
        // all the entries, so none of them already has today's heading.
        editor->Now = [] { return EncodeDate(2026, 6, 1); };
        // The cast is unchecked: the section registered under this name must really be a
        // TPnlNotas.
        notes = static_cast<TPnlNotas*>(editor->Section(QStringLiteral("PnlNotas")));
    }
};

NotesStore& Store()
{
    // Made on the first call. Both benchmarks call it ahead of their loops, which keeps the setup
    // out of the timings.
    static NotesStore store;
    return store;
}

void BM_OpenNotesOfAYear(benchmark::State& state)
{
    NotesStore& s = Store();
    // The same editor opens the same patient each pass, so creating the editor is not part of the
    // figure.
    for (auto _ : state)
        s.editor->Prepare(QStringLiteral("Notas"), 12000001);
    state.counters["rtf_kb"] = double(s.rtfBytes) / 1024;
    // Read from the editor's document after the loop, so the report shows how much text was really
    // loaded.
    state.counters["chars"] = double(s.notes->Notas->document()->characterCount());
}
BENCHMARK(BM_OpenNotesOfAYear)->Unit(benchmark::kMillisecond);

void BM_SaveNotesOfAYear(benchmark::State& state)
{
    NotesStore& s = Store();
    // Fills the editor first, since Store below writes what the editor holds. It runs once and is
    // not timed.
    s.editor->Prepare(QStringLiteral("Notas"), 12000001);
    // Nothing is edited between passes, so each one writes the full text again.
    for (auto _ : state)
        s.notes->Store(*s.editor);
    state.counters["rtf_kb"] = double(s.rtfBytes) / 1024;
}
BENCHMARK(BM_SaveNotesOfAYear)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
