#pragma once
// The one record editor of the run (`DlgEditComun`): the start-up's
// record-editor step creates it, and it is kept until the program ends with
// its state (sizes, the fields callers set). The main window's Add menu, the
// patient picker and the file page all open records in it.

#include "shell/ModuleHooks.h"
#include "shell/StartupModules.h"

#include <memory>

class ShellContext;
class TDlgEditComun;

class RecordEditorService : public StartupModuleHook, public RecordEditorHook
{
public:
    explicit RecordEditorService(ShellContext& context);
    ~RecordEditorService() override;

    // The start-up step.
    bool exists() const override { return bool(m_editor); }
    void create() override;
    // The editor, created when the start-up did not run (tests, tools).
    TDlgEditComun& Editor();

    // The Add menu: a new record of a kind, placed at the corner given.
    int newRecord(const NewRecordRequest& request) override;
    bool isCompany(const QString& patientId) override;
    int ageYears(const QString& patientId) override;
    // The file page's sheet buttons: a section of the patient's lists.
    int openPatientSection(const QString& kind, qint64 patientId) override;

private:
    ShellContext& m_context;
    std::unique_ptr<TDlgEditComun> m_editor;
};

// The run's record editor; null while the patient module is not set up.
TDlgEditComun* DlgEditComun(ShellContext& context);

class QWidget;
// Opens record `id` in the run's record editor (in an editor of its own on
// `parent` while the patient module is not set up), placed at the mouse
// pointer; the editor's result.
int EditRecordAtPointer(ShellContext& context, QWidget* parent, qint64 id);
