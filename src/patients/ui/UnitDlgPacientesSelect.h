#pragma once
// TDlgPacientesSelect: chooses one patient, or creates one, wherever a
// patient must be named. It embeds the patient list (FramePacientes1); its
// SelectedId is the answer. One instance serves the whole run, so the room
// filter and the selection survive between uses; each showing empties the
// filter box.

#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>
#include <memory>

class ShellContext;
class TDlgEditComun;
class TFramePacientes;

class TDlgPacientesSelect : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgPacientesSelect(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgPacientesSelect() override;

    TFramePacientes* FramePacientes1 = nullptr;
    PaintedImageButton* BtnVrNuevoPaciente = nullptr;

    // The chosen patient after an OK result; 0 when none.
    qint64 SelectedId() const;

    // Creates a patient through the record editor (a new "Datos Personales"
    // record) and gives its id, or 0 when the user cancelled.
    std::function<qint64()> CreatePatient;

    void BtnVrNuevoPacienteClick();
    void FramePacientes1TxtFiltroChange();

protected:
    void showEvent(QShowEvent* event) override;
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    void TraducirSiCambioIdioma() override;

private:
    void listMouseDown(const QPoint& point, bool doubleClick);
    ShellContext& m_context;
    std::unique_ptr<TDlgEditComun> m_editor;
};
