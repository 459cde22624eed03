#include "patients/ui/UnitDlgPacientesSelect.h"

#include "core/UnitModDic.h"
#include "patients/ui/RecordEditorService.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "patients/ui/UnitFramePacientes.h"
#include "shell/ShellContext.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

TDlgPacientesSelect::TDlgPacientesSelect(ShellContext& context, QWidget* parent)
    : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgPacientesSelect"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(0, 0, 0, 0);
    FramePacientes1 = new TFramePacientes(context, Client);
    FramePacientes1->setObjectName(QStringLiteral("FramePacientes1"));
    column->addWidget(FramePacientes1);
    FramePacientes1->OnFilterChanged = [this] { FramePacientes1TxtFiltroChange(); };
    FramePacientes1->OnListMouseDown = [this](const QPoint& p, bool dbl) { listMouseDown(p, dbl); };

    BtnVrNuevoPaciente = new PaintedImageButton(QStringLiteral("BtnVrNuevoPaciente"), ImaBottom);
    BtnVrNuevoPaciente->IconName = QStringLiteral("NuevoPaciente");
    BottomLayout()->insertWidget(0, BtnVrNuevoPaciente);
    connect(BtnVrNuevoPaciente, &PaintedImageButton::clicked, this, [this] { BtnVrNuevoPacienteClick(); });
    // The run's record editor (one of the picker's own when the patient
    // module is not set up).
    CreatePatient = [this]() -> qint64 {
        TDlgEditComun* editor = DlgEditComun(m_context);
        if (!editor) {
            if (!m_editor)
                m_editor = NewRecordEditor(m_context, this);
            editor = m_editor.get();
        }
        editor->ColocaSegunControl(BtnVrNuevoPaciente, TAlign::alRight);
        return CreatePatientWithEditor(*editor);
    };
    resize(360, 520);
    TraducirSiCambioIdioma();
    FormCreate();
}

TDlgPacientesSelect::~TDlgPacientesSelect() = default;

qint64 TDlgPacientesSelect::SelectedId() const
{
    return FramePacientes1->AbsPacNA().IsOpen() ? FramePacientes1->SelectedId : 0;
}

void TDlgPacientesSelect::TraducirSiCambioIdioma()
{
    TraHintsAndAutoSize(BtnOK, QStringLiteral("Seleccionar"));
    TraHintsAndAutoSize(BtnCancelar, QStringLiteral("Cerrar"));
    TraHintsAndAutoSize(BtnVrNuevoPaciente, QStringLiteral("Nuevo Paciente"));
}

void TDlgPacientesSelect::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setWindowTitle(Tra(QStringLiteral("Pacientes")));
    if (!FramePacientes1->AbsPacNA().IsOpen())
        FramePacientes1->TxtFiltroChange();
    if (FramePacientes1->TxtFiltro->text().isEmpty())
        FramePacientes1->TxtFiltroChange();
    else
        FramePacientes1->TxtFiltro->clear();
    FramePacientes1->TxtFiltro->setFocus();
}

void TDlgPacientesSelect::FramePacientes1TxtFiltroChange()
{
    const bool empty = FramePacientes1->IdAt(1) <= 0;
    BtnOK->BtnState = empty ? BtnTag::Disabled : BtnTag::AtRest;
    BtnOK->RepaintButton();
}

void TDlgPacientesSelect::listMouseDown(const QPoint& point, bool doubleClick)
{
    FramePacientes1->FptListaImaMouseDown(point);
    FramePacientes1->TxtFiltro->setFocus();
    FramePacientes1->FptLista->QuitaFoco();
    FramePacientes1->FptLista->ImaBitmapResize();
    if (doubleClick && FramePacientes1->SelectedId > 0)
        accept();
}

bool TDlgPacientesSelect::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (FramePacientes1->SelectedId > 0)
            accept();
        return true;
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

void TDlgPacientesSelect::BtnVrNuevoPacienteClick()
{
    BtnVrNuevoPaciente->BtnState = BtnTag::Pressed;
    BtnVrNuevoPaciente->RepaintButton();
    const qint64 id = CreatePatient ? CreatePatient() : 0;
    BtnVrNuevoPaciente->BtnState = BtnTag::AtRest;
    BtnVrNuevoPaciente->RepaintButton();
    if (id <= 0)
        return;
    // The list is read again at once, so the new patient is listed and the
    // answer is read from an open list (a write may have closed it).
    FramePacientes1->ResetFiltros();
    FramePacientes1->SelectedId = id;
    accept();
}
