#include "reports/ModuleSetup.h"

#include "diet/ui/DietLinks.h"
#include "diet/DietFile.h"
#include "diet/ui/DietWindowView.h"
#include "reports/ui/UnitDlgImprimirDieta.h"
#include "reports/ui/UnitDlgPersonalizarInformes.h"
#include "filepage/SectionReports.h"
#include "platform/ini/IniFile.h"
#include "shell/AccessRights.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"
#include "uikit/ui/UnitPatronDlg2.h"
#include "shell/DietWindowHook.h"
#include "patients/ui/PatientsLinks.h"
#include "shell/RecordFacade.h"
#include "shell/ui/SharedChoiceMenus.h"

#include <QDir>

namespace {

// Every way into a report below asks the rights table itself, whoever calls
// it, as the diet window and the record editor do.

// The diet window's report action: the kept dialog shown for the window's
// diet, or one output run at once without showing it.
class DietReportOpener : public DietReportLink
{
public:
    explicit DietReportOpener(ShellContext& context) : m_context(context) {}

    void run(DietWindowView& window, Output output, double kCal) override
    {
        if (RefuseAction(m_context, GuardedAction::Report))
            return;
        TDlgImprimirDieta& dialog = DlgImprimirDieta(m_context);
        dialog.SetVentana(&window);
        dialog.kCal = kCal;
        PaintedImageButton* button = nullptr;
        switch (output) {
        case Output::Dialog:
            break;
        case Output::Printer:
            button = dialog.BtnVrImpresora;
            break;
        case Output::Preview:
            button = dialog.BtnVrPantalla;
            break;
        case Output::Pdf:
            button = dialog.BtnVrPDF;
            break;
        case Output::Email:
            button = dialog.BtnVrEmail;
            break;
        case Output::WebWhatsApp:
            button = dialog.BtnVrMenzoraWhatsApp;
            break;
        case Output::WebEmail:
            button = dialog.BtnVrMenzoraEmail;
            break;
        }
        dialog.BtnInmediato = button;
        if (!button) {
            dialog.FormShow();
            dialog.exec();
            return;
        }
        dialog.FormShow();
        dialog.hide();
        dialog.InitTimer();
    }

private:
    ShellContext& m_context;
};

// The menu bar's reports over the one customiser dialog of the run.
class PatientReports : public PatientReportsHook
{
public:
    explicit PatientReports(ShellContext& context) : m_context(context) {}

    QStringList savedReports() override
    {
        const QString current =
            m_context.appIni().ReadString(QStringLiteral("Last"), QStringLiteral("InformeImpreso"), QString());
        QStringList names = DlgPersonalizarInformes(m_context).Estilo_ObtenerLista().split(u'|', Qt::SkipEmptyParts);
        for (QString& name : names) {
            name = name.trimmed();
            if (!current.isEmpty() && name.compare(current, Qt::CaseInsensitive) == 0)
                name.prepend(QStringLiteral(">> "));
        }
        names.removeAll(QString());
        return names;
    }
    void printSaved(const QString& name) override
    {
        if (!RefuseAction(m_context, GuardedAction::Report))
            DlgPersonalizarInformes(m_context).ImprimirGuardado(name);
    }
    void customise(QWidget* anchor) override
    {
        if (RefuseAction(m_context, GuardedAction::Report))
            return;
        TDlgPersonalizarInformes& dialog = DlgPersonalizarInformes(m_context);
        dialog.PrepararMostrar();
        if (anchor)
            dialog.ColocaSegunControl(anchor, TAlign::alRight);
        dialog.exec();
    }
    bool printLast() override
    {
        return !RefuseAction(m_context, GuardedAction::Report) && DlgPersonalizarInformes(m_context).ImprimirUltimo();
    }

private:
    ShellContext& m_context;
};

} // namespace

void SetupReports(ShellContext& context)
{
    DietLinksOf(context).report = &context.keep(std::make_unique<DietReportOpener>(context));
    // The file page's quick reports and the evolution panel's report.
    context.moduleTable<SectionReportLink>().imprimirSeccion = [&context](const QString& estilo) {
        if (!RefuseAction(context, GuardedAction::Report))
            DlgPersonalizarInformes(context).ImprimirSeccion(estilo);
    };
    // The menu bar's "Informes" and F4.
    context.moduleHooks().patientReports = &context.keep(std::make_unique<PatientReports>(context));
    // The DAT import's report per patient: the patient loaded and shown, his
    // last printed report written straight to a PDF in the program folder.
    context.moduleTable<PatientReportPdfLink>().toPdf = [&context](const QString& patientId) {
        if (!context.facade().CargarPacienteID(patientId, true))
            return false;
        return DlgPersonalizarInformes(context).ImprimirUltimo(true, QString(), QDir(context.dataRoot()).absolutePath());
    };
    // The record editor's exclusions form: the diet window created when
    // missing, given the current patient's name, and the form of its bank.
    PatientsLinksOf(context).formularioExclusiones = [&context] {
        if (RefuseAction(context, GuardedAction::Report))
            return;
        DietWindowHook* hook = context.moduleHooks().dietWindow;
        if (hook && !hook->exists())
            hook->create();
        DietWindowView* window = CurrentDietWindow(context);
        if (!window)
            return;
        window->Documento().NombrePaciente = context.facade().NombrePaciente;
        TDlgImprimirDieta& dialog = DlgImprimirDieta(context);
        dialog.SetVentana(window);
        dialog.CargarOpciones();
        dialog.MostrarFormularioExclusiones();
    };
}
