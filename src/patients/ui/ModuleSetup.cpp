#include "patients/ModuleSetup.h"

#include "patients/ui/PatientListHooks.h"
#include "patients/ui/UnitFramePacientes.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "patients/UnitLibBio.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "shell/PatientLinks.h"
#include "shell/RecordFacade.h"
#include "shell/ui/WhatsAppOpener.h"

#include <memory>

namespace {

// The record editor as the main window's Add menu opens it: one kept
// editor, created on first use.
class RecordEditorOpener : public RecordEditorHook
{
public:
    explicit RecordEditorOpener(ShellContext& context) : m_context(context) {}

    int newRecord(const NewRecordRequest& request) override
    {
        if (!m_editor) {
            m_editor = std::make_unique<TDlgEditComun>(m_context);
            // The survey link: the loaded patient's web area, sent by WhatsApp.
            m_editor->WebAreaLink = [this] { return ObtenerLinkAOrvaneWebDelPaciente(m_context, patient()); };
            m_editor->SendSurveyMessage = [this](const QString& text) { OpenWhatsApp(m_context, patient(), {}, text); };
        }
        m_editor->ElProximoSeraEmpresa = request.company;
        m_editor->TanitaManual = request.tanitaManual;
        m_editor->move(request.left, request.top);
        return m_editor->Execute(request.kind, 0);
    }
    bool isCompany(const QString& patientId) override
    {
        return GetRegBool(m_context.facade().GetReg(patientId), QStringLiteral("EsEmpresa"), false);
    }
    int ageYears(const QString& patientId) override
    {
        const TDateTime born = GetRegDate(m_context.facade().GetReg(patientId), QStringLiteral("FechaNacimiento"));
        return born <= 0 ? -1 : AnyosEntreFechas(born, NowLocal());
    }

private:
    QString patient() const { return QString::number(m_context.facade().IdPacienteActual()); }
    ShellContext& m_context;
    std::unique_ptr<TDlgEditComun> m_editor;
};

} // namespace

void SetupPatients(ShellContext& context)
{
    auto& frames = context.keep(std::make_unique<PatientListFrames>());
    context.moduleHooks().patientList = &frames;
    context.moduleHooks().patientListFrame = &context.keep(std::make_unique<MainPatientListFrame>(context, frames));
    context.moduleHooks().recordEditorWindow = &context.keep(std::make_unique<RecordEditorOpener>(context));
}
