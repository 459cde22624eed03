// The diet report dialog's outputs: the report's inputs gathered from the
// open diet, the checks before a run (changed bank, advice sheets,
// allergens, weekend, oil), the PDF options and the run itself to the
// printer, the preview, a PDF file or an e-mail.
#include "reports/ui/UnitDlgImprimirDieta.h"

#include "reports/ui/ReportOutputs.h"
#include "reports/ui/UnitDlgVistaPrevia.h"
#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/ui/DialogSupport.h"
#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/DietFile.h"
#include "diet/DietWorkspace.h"
#include "platform/db/Query.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ui/ReportPrinting.h"
#include "reports/FamilyDiet.h"
#include "reports/ui/FamilyPanel.h"
#include "reports/TechnicalSheet.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/PdfExportSettings.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/UnitFrmMDI.h"
#include "core/UnitModDic.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <set>

using namespace dietreport;

namespace {

// The nutrient lines read from the open diet module.
class VmNutrientSource : public NutrientSource
{
public:
    // Keeps only a reference, so the module must outlive this object.
    explicit VmNutrientSource(TVM_Q11& vm) : m_vm(vm) {}
    std::optional<FilaNut> nut(int id) override
    {
        // An id the bank does not have gives no value instead of an empty line.
        db::Query q(m_vm.database(), QStringLiteral("SELECT Campo, Formato FROM Nut WHERE Id = ?"), {id});
        if (!q.next())
            return std::nullopt;
        return FilaNut{q.text(0), q.text(1)};
    }
    void ingesta(const QString& campo, int d, int meal, double& dia, double& hora) override
    {
        m_vm.CalculaIngestaDiaHora(campo, d, meal, dia, hora);
    }
    TotalesDia totales(int d) override { return m_vm.CalculaTotalesDia(d); }
    bool bancoFitness() override { return m_vm.EsBancoFitness; }

private:
    TVM_Q11& m_vm;
};

} // namespace

// ---------------------------------------------------------------- outputs

QStringList TDlgImprimirDieta::PremisasElegidas() const
{
    // Gives the Spanish name stored in each button, not its caption, so the result does not depend
    // on the language of the dialog.
    QStringList out;
    for (PaintedImageButton* b : BtnChkPremisa)
        if (BtnChkIsOn(*b))
            out << b->property("spanish").toString();
    return out;
}

// Collects all that a run needs from the open diet and the dialog. The result holds raw pointers
// to the module and to m_bank and m_nutrientes, which every call replaces. Inputs from an earlier
// call must therefore not be used after a new one, nor after the diet is closed.
dietreport::DietReportInputs TDlgImprimirDieta::Entradas()
{
    DietReportInputs in;
    if (!m_window || !m_window->Modulo())
        throw AppError(Tra(QStringLiteral("No hay ninguna dieta abierta.")));
    TVM_Q11& vm = *m_window->Modulo();
    m_bank = std::make_unique<SqlDishBank>(vm.database());
    in.dieta = &vm.Dieta;
    in.bank = m_bank.get();
    in.nombrePaciente = m_window->Documento().NombrePaciente;
    in.portada = portada;
    // The session's centre and doctor fill in for empty cover lines only in the copy handed to the
    // run. The dialog's own portada stays empty there, so a later change of session still shows.
    if (in.portada.lineas[5].isEmpty())
        in.portada.lineas[5] = m_context.session().Centro();
    if (in.portada.lineas[6].isEmpty())
        in.portada.lineas[6] = m_context.session().Doctor();
    in.estilo = estilo;
    in.choices = choices;
    in.premisas = choices.kind(KindPremisas) ? PremisasElegidas() : QStringList();
    const QString logo = QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/") + PrefijoIdVinculado
                                                             + QStringLiteral("LogoDietas.JPG"));
    in.logo = logo;
    // The button must be both pressed and enabled; a pressed but disabled button does not bring in
    // the logo.
    in.usarLogo = BtnChkIsOn(*BtnChkUsarLogotipo) && BtnImaEnabled(*BtnChkUsarLogotipo);
    in.logoALaDerecha = BtnChkIsOn(*BtnChkLogoALaDerecha);
    // Provisional: the factor is set again below, once RecalcularFamilia has brought it up to
    // date.
    in.factorFamilia = FactorFamilia;
    in.excluidas = m_excluidas;
    TVM_Q11* module = &vm;
    in.traVM = [module](const QString& s) { return module->TraVM(s); };
    in.traVMKey = [module](const QString& key, const QString& def) { return module->TraVM(key, def); };
    in.tra = [this](const QString& s) { return Tra(s); };
    TModDic* dic = &m_context.dictionary();
    in.traFecha = [dic](const QString& f, const QDate& date) { return dic->TraFecha(f, FromQDate(date)); };
    in.money = [](double v) { return CurrencyText(v); };
    // Copied by value into the callback, so the run keeps the meal names as they were when the
    // inputs were gathered.
    const QString comidas = vm.Dieta.ComidasTextos;
    in.nombreComida = [comidas, this](int slot) {
        return MealSlots::GetNombreComida(comidas, slot, [this](const QString& s) { return Tra(s); });
    };
    in.log = [](const QString& line) { qWarning().noquote() << line; };
    m_nutrientes = std::make_unique<VmNutrientSource>(vm);
    in.nutrientes = m_nutrientes.get();
    // A family of one is the patient alone: no scaling.
    RecalcularFamilia();
    // Has to follow RecalcularFamilia, which writes FactorFamilia afresh from the persons in the
    // panel.
    if (FpFam->Fam.size() < 2)
        FactorFamilia = 1;
    in.familia = FpFam->Fam.size() >= 2;
    in.factorFamilia = FactorFamilia;
    for (const PersonaFamilia& p : FpFam->Fam)
        in.fam.push_back({p.nombre, double(p.consumo)});
    in.kCalTotal = kCalTotal;
    // The sheet is built only when the report asks for it, from the module's state at that moment.
    in.fichaTecnica = [this, module] { return FichaTecnica(*module); };
    {
        // The callback owns the bank through a shared pointer, because a std::function must be
        // copyable and the bank has to live as long as any copy of it. The shopping list below
        // does the same with a bank of its own.
        std::shared_ptr<BancoCompra> porFamilias = NuevoBancoCompra(vm.database());
        const double factor = in.familia ? FactorFamilia : 1;
        // Each call works out both columns and returns one of them. The name is compared without
        // regard to case, and any name other than FichaTecnicaC1 gets the second column.
        in.fichaTecnicaColumna = [module, porFamilias, factor](const QString& name) {
            std::vector<TotalFicha> totales;
            for (const tTotBroReg& t : module->TotBro)
                totales.push_back({t.Nut.Nombre, t.Nut.Formato, t.Total});
            double grtotal = 0;
            // Also fills grtotal, which ColumnasFichaTecnica needs for the percentages, so this
            // call has to come first.
            const std::vector<FilaResFam> familias = CalcularIngestaPorFamilias(module->Dieta, *porFamilias, factor, &grtotal);
            const auto columns = ColumnasFichaTecnica(
                totales, familias, grtotal, [module](const QString& key, const QString& def) { return module->TraVM(key, def); });
            return name.compare(QLatin1String("FichaTecnicaC1"), Qt::CaseInsensitive) == 0 ? columns.first : columns.second;
        };
    }
    {
        std::shared_ptr<BancoCompra> compra = NuevoBancoCompra(vm.database());
        const double factor = in.familia ? FactorFamilia : 1;
        // Adds one record per line of the shopping list, in the order CalcularListaCompra gives
        // them. The grams already include the family factor, which is 1 for a patient alone.
        in.calcularListaCompra = [compra, factor, module](dataset::DataSet& cds) {
            for (const LineaListaCompra& row : CalcularListaCompra(module->Dieta, *compra, factor)) {
                cds.append();
                cds.fieldByName(u"Semana").setAsInteger(row.semana);
                cds.fieldByName(u"ID").setAsInteger(row.id);
                // Names are cut to 45 characters here and families to 40 below.
                cds.fieldByName(u"Nombre").setAsString(row.nombre.left(45));
                cds.fieldByName(u"Gramos").setAsFloat(row.gramos);
                cds.fieldByName(u"Familia").setAsString(row.familia.left(40));
                cds.fieldByName(u"PrecioKg").setAsFloat(row.precioKg);
                cds.fieldByName(u"Precio").setAsFloat(row.precio);
                cds.post();
            }
        };
    }
    const QString root = m_context.dataRoot();
    in.carpetaPremisas = QDir(root).filePath(QStringLiteral("Informes"));
    in.fotoReceta = [root](int id) { return QDir(root).filePath(QStringLiteral("Datos/") + TVM_Q11::GetRecPhotoFileName(id)); };
    return in;
}

// Gathers the inputs anew on each call, so a preview or e-mail that builds its report later works
// from the diet as it is then. PDFLigero must already be set, which PrepararDatosInforme does.
report::PreparedReport TDlgImprimirDieta::Preparar()
{
    DietReportRun run(Entradas());
    run.hacerMenzora = HacerMenzora;
    run.pdfLigero = PDFLigero;
    report::PreparedReport prepared = run.Preparar();
    // The metadata exists only after the run, so it is copied once the report has been prepared.
    Metadata = run.metadata;
    return prepared;
}

// Asks only when the document is in read-only mode. Returns false when the user cancels, and
// otherwise lets the output go on.
bool TDlgImprimirDieta::ComprobarBancoModificado()
{
    if (!m_window || !m_window->Documento().ModoReadOnly)
        return true;
    const QString bank = QFileInfo(m_window->Modulo()->Dieta.DataBank.Fichero).fileName();
    const int answer = CallMessageDlgChoice(
        Tra(QStringLiteral("Atención")),
        Tra(QStringLiteral("Al haberse modificado el banco de datos \"%s\" con posterioridad a la creación de esta dieta, no están "
                           "disponibles las opciones de \"Lista de la Compra\", \"Recetas Alternativas\" y \"Formulario de "
                           "Exclusiones\". ¿Qué desea hacer ahora?"))
            .replace(QStringLiteral("%s"), bank),
        Tra(QStringLiteral("Adaptar=Adapta la dieta al banco de datos para poder acceder a dichas opciones.|Continuar=Continua el "
                           "proceso de todas formas (no aparecerán todas las recetas).|Cancela=Cancela la operación.")),
        1, false);
    // Adapting returns true without looking at the outcome. PrepararDatosInforme reads
    // ModoReadOnly again afterwards and decides from it whether the shopping list and the
    // alternatives are enabled.
    if (answer == 1) {
        m_window->ModoReadOnly_Verifica();
        return true;
    }
    // Only an explicit "Continuar" goes on; any other answer counts as a cancel.
    return answer == 2;
}

// Brings the options in line with the open diet and stores them, then loads the excluded recipes.
// Returns false only when the advice sheets are chosen but none is selected. It must run before
// Preparar, which uses the options, PDFLigero and m_excluidas as left here.
bool TDlgImprimirDieta::PrepararDatosInforme()
{
    if (choices.kind(KindPremisas) && PremisasElegidas().isEmpty()) {
        CallMessageDlgChoice(Tra(QStringLiteral("Error")), Tra(QStringLiteral("No hay Hojas de Consejos seleccionadas")), QString(), 1,
                             false);
        return false;
    }
    const bool readOnly = m_window && m_window->Documento().ModoReadOnly;
    // Set at each run, since the document may have entered or left read-only mode since the last
    // one.
    choices.kinds[KindCompra].enabled = !readOnly;
    choices.kinds[KindAlternativas].enabled = !readOnly;
    const int meals = m_window && m_window->Modulo() ? int(m_window->Modulo()->Dieta.GetNumPlatos()) : 0;
    const PatientPageState* patient = m_context.moduleHooks().patientState;
    // The collectivities page needs a diet of one to five dishes a day and a patient record that
    // stands for a company. With no open diet the count is 0, which disables it as well.
    choices.kinds[KindColectividades].enabled = meals >= 1 && meals <= 5 && patient && patient->EsEmpresa;
    m_kindsAvailabilityKnown = true;
    if (choices.option(OptAlergenos)) {
        TVM_Q11& vm = *m_window->Modulo();
        bool hayDatos = false;
        // A bank where the query fails, for instance for lack of the table, is treated like one
        // without allergen data and leads to the same question.
        try {
            hayDatos = vm.database().scalar(QStringLiteral("SELECT COUNT(*) FROM IngAle")).toInt() > 0;
        } catch (const std::exception&) {
        }
        if (!hayDatos) {
            const int answer = CallMessageDlgChoice(
                Tra(QStringLiteral("ATENCIÓN")),
                Tra(QStringLiteral("Aunque está marcada la opción de mostrar los Alérgenos parece que el banco de recetas que esta "
                                   "usando no dispone todavia de la información correspondiente. Puede añadir dicha información "
                                   "abriendo el banco en \"Personalizar\" y proceder a adaptar el banco con la información de "
                                   "alérgenos (mensaje en rojo en la parte inferior). ¿Qué desea hacer ahora?")),
                Tra(QStringLiteral("Desactivar=Desactiva la opción de mostrar los Alérgenos|Continuar=Seguirá saliendo este mensaje")), 1,
                false);
            // Any other answer keeps the option on, so the question returns at the next output
            // while the bank has no data.
            if (answer == 1)
                choices.options[OptAlergenos].checked = false;
        }
    }
    // Stored only now so that an allergen option switched off just above is saved as well.
    GuardarOpciones();
    PDFLigero = choices.option(OptPdfLigero);
    // Cleared first, so that when the tables are not needed or cannot be loaded, no exclusions
    // from an earlier run remain.
    m_excluidas.reset();
    // The tables are loaded only for the kinds listed here; other reports are spared the work.
    if (choices.kind(KindAlternativas) || choices.kind(KindPlanning) || choices.kind(KindPlanningVertical) || choices.kind(KindFicha)) {
        try {
            const auto& tables = m_window->Caches()->exclusiones(m_window->Ajustes(), {});
            std::set<int> ids;
            // Only the keys of CeR are wanted, as the ids of the excluded recipes.
            for (auto it = tables.CeR.cbegin(); it != tables.CeR.cend(); ++it)
                ids.insert(it.key());
            m_excluidas = ids;
        } catch (const std::exception&) {
            // Without the exclusion tables the alternatives are left out.
        }
    }
    return true;
}

// Warns before the collectivities menu hides the weekend. Returns true when there is nothing to
// warn about or the user chooses to continue, and asks at most one question per call.
bool TDlgImprimirDieta::ComprobarFinDeSemana()
{
    if (!choices.kindChecked(KindColectividades) || !choices.option(OptOcultarFinDeSemana))
        return true;
    const TDieta_Q11& dieta = m_window->Modulo()->Dieta;
    const QString buttons = Tra(QStringLiteral("Continuar|Cancelar"));
    // Without a start date no day can be matched to a weekday, so the dishes cannot be checked and
    // the user decides.
    if (dieta.FechaInicio == 0)
        return CallMessageDlgChoice(Tra(QStringLiteral("Atención")),
                                    Tra(QStringLiteral("Se ha seleccionado la opción de ocultar el sábado y domingo en el menú de "
                                                       "colectividades, pero no hay una fecha inicial y no se puede determinar el día "
                                                       "de la semana de dichos días. ¿Desea continuar de todos modos?")),
                                    buttons, 1, false)
               == 1;
    const QDate start = ToQDate(dieta.FechaInicio);
    for (int d = 0; d < dieta.GetNumDias(); ++d) {
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so only 6 and 7 go on to the check. A
        // diet that starts on a Friday has its first weekend days at d = 1 and d = 2.
        if (start.addDays(d).dayOfWeek() < 6)
            continue;
        // The first dish with a recipe on a weekend day is enough: the question is asked and its
        // answer ends the check.
        for (const tPlato& plato : dieta.Platos[size_t(d)])
            if (plato.Receta > 0)
                return CallMessageDlgChoice(Tra(QStringLiteral("Atención")),
                                            Tra(QStringLiteral("Se ha seleccionado la opción de ocultar el sábado y domingo en el "
                                                               "menú de colectividades, pero hay recetas asignadas en dichos días. "
                                                               "¿Desea continuar de todos modos?")),
                                            buttons, 1, false)
                       == 1;
    }
    return true;
}

bool TDlgImprimirDieta::ComprobarAceite()
{
    // There is a conflict only when the oil is wanted and the ingredients are hidden; any other
    // combination passes without a question.
    if (choices.option(OptIngredientes) || !choices.option(OptAceite))
        return true;
    const int answer = CallMessageDlgChoice(
        Tra(QStringLiteral("Atención")),
        Tra(QStringLiteral("Ha selecionado 2 opciones incompatibles.")) + QStringLiteral("\n\n")
            + Tra(QStringLiteral("No puede mostrarse el aceite de oliva al final del día si no se muestran los ingredientes en los menús.")),
        Tra(QStringLiteral("Mostrar Ingredientes=Se activa la opción de mostrar ingredientes.|Ocultar Aceite=Se desactiva la opción de "
                           "mostrar aceite al final del día.|Cancelar=Detiene la operación.")),
        1, false);
    if (answer == 1)
        choices.options[OptIngredientes].checked = true;
    else if (answer == 2)
        choices.options[OptAceite].checked = false;
    else
        return false;
    // The answer changed the options directly, so the buttons have to be brought in line with
    // them.
    SincronizarBotonesOpciones();
    return true;
}

// Uses m_titulo, so the title must be set first; BtnAClick does so before it calls Salida.
report::PdfOptions TDlgImprimirDieta::OpcionesPdf() const
{
    return reportoutputs::PdfOptionsOfTheProgram(m_context, m_titulo);
}

// Common entry for the output buttons: runs the checks, stores the options, sets the title and
// hands over to Salida. Returns false when the button is disabled, no window is set or a check
// stops the output. True means that Salida returned, even if the user then cancelled the printer
// or file dialog.
bool TDlgImprimirDieta::BtnAClick(PaintedImageButton* sender)
{
    if (!sender || sender->BtnState == PaintedButtonState::Disabled || !m_window)
        return false;
    // Has to come before PrepararDatosInforme, which disables both kinds in read-only mode; here
    // the user can still adapt the diet and keep them.
    if ((choices.kindChecked(KindCompra) || choices.kindChecked(KindAlternativas)) && !ComprobarBancoModificado())
        return false;
    // The checks run from left to right and stop at the first refusal, so a cancelled step spares
    // the user the later questions.
    if (!PrepararDatosInforme() || !ComprobarFinDeSemana() || !ComprobarAceite())
        return false;
    // Saved a second time because ComprobarAceite may have changed an option after
    // PrepararDatosInforme stored them.
    GuardarOpciones();
    const QString coverTitle = portada.lineas[7].isEmpty() ? Tra(QStringLiteral("Informe de Dieta Personalizado")) : portada.lineas[7];
    // The clock can be replaced through ahora; without it the current time is used.
    m_titulo = TituloInforme(m_window->Documento().NombrePaciente, coverTitle, NombreDieta(m_window->Documento().FullFilePath),
                             ahora ? ahora() : QDateTime::currentDateTime());
    if (auto* main = qobject_cast<TFrmMDI*>(DlgMainWindow()))
        main->frxPDF.ConfigurarFrxPdf(sender == BtnVrPDF, sender == BtnVrPDF);
    Salida(sender);
    // The light mode holds for one output only; the next click sets it again from its option.
    PDFLigero = false;
    return true;
}

// Carries out the output that belongs to the button. Relies on BtnAClick having run the checks and
// set m_titulo, which serves as document name, file name and mail subject.
void TDlgImprimirDieta::Salida(PaintedImageButton* sender)
{
    const QString fileName = m_titulo + QStringLiteral(".PDF");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore
    {
        // Takes the wait cursor off on every way out, exceptions included. A branch that removes
        // the cursor to show a dialog must set it again afterwards, so that this call finds its
        // own entry on the cursor stack.
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (sender == BtnVrImpresora) {
        // The report is prepared before the printer is chosen, so a failure in the run shows
        // before any printer dialog.
        const report::PreparedReport prepared = Preparar();
        QApplication::restoreOverrideCursor();
        QPrinter printer;
        printer.setDocName(m_titulo);
        // elegirImpresora, when set, takes the place of the print dialog and its result decides in
        // the same way.
        const bool go = elegirImpresora ? elegirImpresora(printer) : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (go)
            report::printReport(prepared, printer);
    } else if (sender == BtnVrPantalla) {
        QApplication::restoreOverrideCursor();
        // The preview receives the way to build the report, not a finished one, so the run happens
        // when the preview asks for it.
        auto build = [this] { return Preparar(); };
        if (mostrarVistaPrevia) {
            mostrarVistaPrevia(build);
        } else {
            TDlgVistaPrevia preview(m_context, this);
            preview.VistaPreviaVM = true;
            // The preview's outputs are this dialog's own.
            preview.OnOutput = [this, &preview](TDlgVistaPrevia::Output output) {
                // Closes the preview first, as the chosen output runs from this dialog and not
                // from within the preview.
                preview.reject();
                PaintedImageButton* target = output == TDlgVistaPrevia::Output::Printer ? BtnVrImpresora
                                             : output == TDlgVistaPrevia::Output::Pdf   ? BtnVrPDF
                                                                                        : BtnVrEmail;
                // The zero timer puts the output off until control is back in the event loop. The
                // callback captures the dialog and the button but not the preview, which is a
                // local object and may be gone by then.
                QTimer::singleShot(0, this, [this, target] {
                    try {
                        // Goes through the full click again, so the checks are repeated and
                        // PDFLigero is set anew for this output. AbortError is caught because the
                        // event loop has no caller that could handle it.
                        BtnAClick(target);
                    } catch (const AbortError&) {
                    }
                });
            };
            preview.PantallaCompleta = choices.option(OptPantallaCompleta);
            preview.Preview(build);
        }
        // Balances the restore above, so that the guard has a cursor to remove.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (sender == BtnVrPDF) {
        const QString file = reportoutputs::SavePdf(m_context, this, m_titulo, fileName, Preparar(), OpcionesPdf(),
                                                    pedirFicheroPdf, abrirFichero);
        // An empty name means that no file was saved, so the last PDF stays the one known before.
        if (!file.isEmpty())
            m_ultimoPdf = file;
    } else if (sender == BtnVrEmail) {
        reportoutputs::EmailContents contents;
        if (const PatientPageState* patient = m_context.moduleHooks().patientState) {
            // The recipient is filled in only when the patient's record has an address, in the
            // form "Name <address>"; otherwise it is left empty.
            const QString address = GetRegStr(patient->RegFichaPaciente, QStringLiteral("Email"));
            if (!address.isEmpty())
                contents.recipient = m_window->Documento().NombrePaciente + QStringLiteral(" <") + address + u'>';
        }
        contents.subject = m_titulo;
        // Hands over a builder for the report and a callback that notes the file as the last PDF.
        // mostrarEmail is passed on as a hook, like the ones for the file and the preview.
        reportoutputs::EmailPdf(
            m_context, fileName, [this] { return Preparar(); }, OpcionesPdf(), contents,
            [this](const QString& file) { m_ultimoPdf = file; }, mostrarEmail,
            [this](const QString& t) { return Tra(t); });
    } else {
        // Any other sender gives no visible output, but preparing the report still refreshes
        // Metadata.
        Preparar();
    }
}
