#pragma once
// The notes section of the record editor (`PnlNotas`): the patient's notes,
// or private notes, as formatted text in the rich-text editor with its
// format buttons and right-click menu (templates through the shell's
// template menu, kind "Plantilla Texto"). The notes are a file of the data
// folder, not a record: opening adds the day's dated heading once a day;
// saving writes the file and posts the patient's card unchanged so that
// synchronisation carries the notes.

#include "patients/PatientNotes.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "shell/ChoiceMenus.h"
#include "uikit/ui/RichTextEditor.h"

#include <QWidget>

#include <functional>

class TPnlNotas : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    explicit TPnlNotas(TDlgEditComun& editor);

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun&) override {}
    void Store(TDlgEditComun& editor) override;
    // Enter in the notes starts a new paragraph (Shift+Enter a new line)
    // instead of pressing the dialog's OK.
    bool KeyDown(QObject* receiver, QKeyEvent* key) override;

    TRichTextEditor* Editor = nullptr;
    // The editor's text control (`Notas`).
    QTextEdit* Notas = nullptr;

    // The template menu (kind, filter, save or open; the full path or
    // empty); the shell's by default.
    std::function<QString(tMenuPlantilla mode)> ChooseTemplate;
    // The text templates: Recursos of the data root, "*.PDT".
    QString TemplateFilter() const;

private:
    QString patientId() const;
    TDlgEditComun& m_editor;
};
