// The diet report dialog's technical sheet (the exclusions in force, the
// exercise plan and the diet's conditions) and its exclusions form and
// the form's preview.
#include "reports/ui/UnitDlgImprimirDieta.h"

#include "reports/ui/UnitDlgVistaPrevia.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "core/ui/DialogSupport.h"
#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/DietFile.h"
#include "filepage/ui/FilePageView.h"
#include "patients/ExerciseCatalogue.h"
#include "platform/db/Query.h"
#include "platform/report/ReportEngine.h"
#include "reports/TechnicalSheet.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"

#include <QFileInfo>

using namespace dietreport;

// ---------------------------------------------------------------- technical sheet

QString TDlgImprimirDieta::ExclusionesEnVigorDeLaDieta(TVM_Q11& vm)
{
    QString paciente, siempre;
    try {
        RecordFacade& facade = m_context.facade();
        // The shared record is read before the patient's, so an error while reading the patient
        // still leaves these general exclusions in the list.
        siempre = GetRegStr(facade.GetReg(RecordKinds::IdExclusionesYCondiciones), QStringLiteral("Exclusiones"));
        const qint64 id = facade.IdPacienteActual();
        // With no current patient (id 0 or below) the patient's part stays empty, and only the
        // diet's own and the shared exclusions are combined.
        if (id > 0)
            paciente = GetRegStr(facade.GetReg(id), QStringLiteral("Exclusiones"));
    } catch (const Q11Error&) {
        // Without the records the diet's own exclusions are listed.
    }
    return ExclusionesEnVigor(vm.Dieta.Exclusiones, paciente, siempre);
}

QString TDlgImprimirDieta::FichaTecnica(TVM_Q11& vm)
{
    // The full calculation has to run first: Tot() and TotDia() are read further down to fill each
    // condition's totals.
    vm.Calcula(tafTodo, 0);
    FichaTecnicaEntrada in;
    in.banco = QFileInfo(vm.Dieta.DataBank.Fichero).fileName();
    // The exercise plan of the file page, when the page is there and its plan is loaded.
    if (FilePageView* page = CurrentFilePage(m_context)) {
        // Without a page state the weight falls to 0, and each row's Kcal is worked out with that
        // 0 rather than the plan being dropped.
        const PatientPageState* state = m_context.moduleHooks().patientState;
        const double peso = state ? PesoDelPlan(state->RegPlanDeEjercicios) : 0;
        std::vector<EjercicioFicha> rows;
        // The translated exercise name is preferred, and a row that has none falls back to its
        // original name.
        for (const ExercisePlanRow& r : page->exerciseRows())
            rows.push_back({r.EjercicioTraslate.isEmpty() ? r.Ejercicio : r.EjercicioTraslate, r.Minutos, r.Dias, r.Kcal(peso)});
        in.ejercicios = rows;
    }
    in.exclusiones = ExclusionesEnVigorDeLaDieta(vm);
    db::Database* database = &vm.database();
    // Looks up the name behind an exclusion by its kind letter: 'I' with id "25" reads Nombre from
    // "Ing" where Id is "25", and a letter outside the five tested goes to "Pal". A missing table
    // or id gives nullopt, so the caller can tell "not found" from an empty name.
    in.nombre = [database](QChar kind, const QString& id) -> std::optional<QString> {
        const char* table = kind == u'S'   ? "Sit"
                            : kind == u'F' ? "Fam"
                            : kind == u'A' ? "Ale"
                            : kind == u'I' ? "Ing"
                            : kind == u'R' ? "Rec"
                                           : "Pal";
        if (!database->tableExists(QString::fromLatin1(table)))
            return std::nullopt;
        // A table name can't be bound as a parameter, so it is put into the text; it comes only
        // from the fixed list above, while the id is bound.
        db::Query q(*database, QStringLiteral("SELECT Nombre FROM \"%1\" WHERE Id = ?").arg(QString::fromLatin1(table)), {id});
        if (!q.next())
            return std::nullopt;
        return q.text(0);
    };
    const std::vector<tTotReg>& tot = vm.Tot();
    const int days = int(vm.Dieta.Platos.size());
    // Conditions and totals are matched by position. If Tot() is shorter than CCA, the conditions
    // past its end keep the default totals but still get their per-day values and are still
    // listed.
    for (size_t i = 0; i < vm.CCA.size(); ++i) {
        CondicionFicha c;
        c.cca = vm.CCA[i];
        if (i < tot.size()) {
            c.totalComida = tot[i].Horas;
            c.totalDia = tot[i].Dia;
        }
        // One total is stored for each day of the diet, so totalPorDia has numDias entries, in day
        // order.
        for (int d = 0; d < days; ++d)
            c.totalPorDia.push_back(vm.TotDia(int(i), d));
        in.condiciones.push_back(c);
    }
    in.comidasEnUso = vm.ComidasEnUso;
    const QString comidas = vm.Dieta.ComidasTextos;
    // The meal texts are copied into the lambda, but the dialog itself is used through its pointer
    // for translating.
    in.nombreComida = [comidas, this](int slot) {
        return MealSlots::GetNombreComida(comidas, slot, [this](const QString& s) { return Tra(s); });
    };
    const TDateTime inicio = vm.Dieta.FechaInicio;
    const QString dia = Tra(QStringLiteral("Día"));
    TModDic* dic = &m_context.dictionary();
    // The start date, the word for "day" and the dictionary pointer are captured by value, so the
    // naming function doesn't depend on these locals.
    in.nombreDia = [inicio, dia, dic](int d) {
        return MealSlots::GetNombreDia(d, inicio, dia, [dic](TDateTime t) { return dic->TraFecha(QStringLiteral("dddd"), t); });
    };
    in.numDias = days;
    in.modoDeportivo = m_window && m_window->ModoDeportivo();
    in.dieta = &vm.Dieta;
    in.strY = StrY;
    in.pdfLigero = PDFLigero;
    // This holds a reference to the module, as in.dieta holds a pointer into it, so the input must
    // be used up while the module is alive; here it doesn't leave the method.
    in.traVM = [&vm](const QString& s) { return vm.TraVM(s); };
    // The first argument is ignored: the Spanish default text is itself what gets translated.
    in.tra = [this](const QString&, const QString& def) { return Tra(def); };
    // The text is built before CalculaTotBro runs, so the sheet is written from the state the full
    // calculation left.
    const QString text = ObtenerFichaTecnica(in);
    vm.CalculaTotBro();
    return text;
}

// ---------------------------------------------------------------- exclusions form

std::shared_ptr<dietreport::FormularioExclusiones> TDlgImprimirDieta::FormularioExclusiones()
{
    // Both the window and its module are needed, as the module is dereferenced just below; callers
    // get an AppError with a translated message instead of an empty form.
    if (!m_window || !m_window->Modulo())
        throw AppError(Tra(QStringLiteral("No hay ninguna dieta abierta.")));
    TVM_Q11& vm = *m_window->Modulo();
    TextosExclusiones t;
    t.titulo = Tra(QStringLiteral("Formulario de  Exclusiones"));
    t.instrucciones = Tra(QStringLiteral("<b>Instrucciones:</b> Marque con una cruz las familias e ingredientes que no desea que "
                                         "aparezcan en su dieta. Marque también las tipologias que no sean de su agrado. Tenga en "
                                         "cuenta que una mayor diversidad de ingredientes ofrecerá dietas más variadas."));
    // The right-hand text joins the patient's name in capitals and today's long date, as in "ANA -
    // " followed by the date.
    t.textoDerecha = m_window->Documento().NombrePaciente.toUpper() + QStringLiteral(" - ") + LongDateText(NowLocal());
    // A header line left at its default takes the session's centre and doctor.
    const auto linea = [](const QString& text, const QString& session) {
        // An empty text, or one such as "TxtLinea6" in whatever case, yields the session's value;
        // something like "Centro Norte" is kept as typed.
        return text.isEmpty() || text.startsWith(QLatin1String("txtlinea"), Qt::CaseInsensitive) ? session : text;
    };
    // Index 5 is the centre and index 6 the doctor, the same positions CargarGuardarPortada fills
    // from the session.
    t.centro = linea(portada.lineas[5], m_context.session().Centro());
    t.doctor = linea(portada.lineas[6], m_context.session().Doctor());
    t.copyright = portada.textoAPieDePagina;
    // The form translates through this plain pointer and reads the module's database, so it must
    // not be used after the module is gone.
    TVM_Q11* module = &vm;
    return std::make_shared<dietreport::FormularioExclusiones>(vm.database(), t,
                                                               [module](const QString& s) { return module->TraVM(s); });
}

void TDlgImprimirDieta::MostrarFormularioExclusiones()
{
    std::shared_ptr<dietreport::FormularioExclusiones> form = FormularioExclusiones();
    // The lambda shares ownership of the form, so the report stays valid for as long as the
    // preview keeps the builder, even after this method returns.
    auto build = [form] { return report::prepareReport(form->rpt); };
    // When the hook is set it takes the builder in place of the preview dialog, and no window is
    // opened here.
    if (mostrarVistaPrevia) {
        mostrarVistaPrevia(build);
        return;
    }
    TDlgVistaPrevia preview(m_context, this);
    // The full-screen choice is set before Preview, which is the call that shows the report.
    preview.PantallaCompleta = choices.option(OptPantallaCompleta);
    preview.Preview(build);
}
