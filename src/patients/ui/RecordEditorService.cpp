#include "patients/ui/RecordEditorService.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "patients/UnitLibBio.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "shell/PatientLinks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"

#include <QCursor>

RecordEditorService::RecordEditorService(ShellContext& context) : m_context(context) {}

RecordEditorService::~RecordEditorService() = default;

void RecordEditorService::create()
{
    if (!m_editor) {
        m_editor = NewRecordEditor(m_context);
        m_editor->WebAreaLink = [this](const QString& id, const QString& password) {
            return ObtenerLinkAOrvaneWebDelPaciente(m_context, id, password);
        };
    }
}

TDlgEditComun& RecordEditorService::Editor()
{
    create();
    return *m_editor;
}

int RecordEditorService::newRecord(const NewRecordRequest& request)
{
    TDlgEditComun& editor = Editor();
    editor.ElProximoSeraEmpresa = request.company;
    editor.TanitaManual = request.tanitaManual;
    editor.move(request.left, request.top);
    editor.MenuEntry = request.entry;
    const int result = editor.Execute(request.kind, 0);
    editor.MenuEntry = nullptr;
    return result;
}

int RecordEditorService::openPatientSection(const QString& kind, qint64 patientId)
{
    if (patientId <= 0)
        return 0;
    return Editor().Execute(kind, patientId);
}

bool RecordEditorService::isCompany(const QString& patientId)
{
    return GetRegBool(m_context.facade().GetReg(patientId), QStringLiteral("EsEmpresa"), false);
}

int RecordEditorService::ageYears(const QString& patientId)
{
    const TDateTime born = GetRegDate(m_context.facade().GetReg(patientId), QStringLiteral("FechaNacimiento"));
    return born <= 0 ? -1 : AnyosEntreFechas(born, NowLocal());
}

TDlgEditComun* DlgEditComun(ShellContext& context)
{
    auto* service = dynamic_cast<RecordEditorService*>(context.moduleHooks().recordEditor);
    return service ? &service->Editor() : nullptr;
}

int EditRecordAtPointer(ShellContext& context, QWidget* parent, qint64 id)
{
    TDlgEditComun* editor = DlgEditComun(context);
    std::unique_ptr<TDlgEditComun> own;
    if (!editor) {
        own = NewRecordEditor(context, parent);
        editor = own.get();
    }
    editor->ColocaSegunCursor(QCursor::pos().x(), QCursor::pos().y());
    return editor->Execute(QString(), id);
}
