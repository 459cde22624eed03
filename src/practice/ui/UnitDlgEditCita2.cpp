/*
 * Edits one appointment: SetValues loads the fields, the buttons help to fill them, and Values
 * hands them back as a CitaEdit. OK accepts the dialog only when Validar passes; nothing is stored
 * at that point. The patient's id travels with the name field, the room lives in m_consulta, and
 * the repeat dates live in MasFechas. Those repeat dates are worked out from the date field, so a
 * change of its text, a change of patient or a new showing empties them. They must therefore be
 * chosen last, after the date and the patient.
 */
#include "practice/ui/UnitDlgEditCita2.h"

#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "patients/ui/UnitDlgPacientesSelect.h"
#include "practice/ui/UnitDlgAgendaAbs.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace agenda;

namespace {
// Dynamic property under which TxtPaciente carries the patient's id; 0 means no patient.
const char* const TagProperty = "tag";
} // namespace

TDlgEditCita2::TDlgEditCita2(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgEditCita2"));
    GuardarTamanoAlSalir = false;
    auto* grid = new QGridLayout(Client);
    grid->setContentsMargins(10, 10, 10, 10);
    // The object name matters: most of these labels have no member, and TraducirSiCambioIdioma
    // finds them by it to set their text.
    const auto label = [this](const char* name) {
        auto* l = new QLabel(Client);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto button = [this](const char* name, const char* icon) {
        auto* b = new PaintedImageButton(PaintedButtonKind::IconBar, Client);
        b->setObjectName(QString::fromLatin1(name));
        b->IconName = QString::fromLatin1(icon);
        b->setFixedSize(32, 28);
        return b;
    };
    TxtPaciente = new QLineEdit(Client);
    TxtPaciente->setObjectName(QStringLiteral("TxtPaciente"));
    TxtPaciente->setReadOnly(true);
    TxtPaciente->setEnabled(false);
    TxtPaciente->setProperty(TagProperty, qint64(0));
    BtnVrBuscarPaciente = button("BtnVrBuscarPaciente", "Lupa");
    TxtFecha = new QLineEdit(Client);
    TxtFecha->setObjectName(QStringLiteral("TxtFecha"));
    BtnVrFechaHora = button("BtnVrFechaHora", "Agenda");
    TxtMinutos = new QLineEdit(Client);
    TxtMinutos->setObjectName(QStringLiteral("TxtMinutos"));
    TxtMinutos->setMaximumWidth(70);
    BtnVrMinutos = button("BtnVrMinutos", "Reloj");
    TxtConcepto = new QPlainTextEdit(Client);
    TxtConcepto->setObjectName(QStringLiteral("TxtConcepto"));
    // Tab moves on to the next field instead of typing a tab into the text.
    TxtConcepto->setTabChangesFocus(true);
    TxtConcepto->setMinimumHeight(80);
    BtnConsultaCita = button("BtnConsultaCita", "Paciente");
    LblConsulta = label("LblConsulta");
    CbxTerminada = new QCheckBox(Client);
    CbxTerminada->setObjectName(QStringLiteral("CbxTerminada"));
    CbxAvisado = new QCheckBox(Client);
    CbxAvisado->setObjectName(QStringLiteral("CbxAvisado"));
    BtnMasFechas = button("BtnMasFechas", "Agenda_SI+Fade+Mas");
    LbMasFechas = label("LbMasFechas");
    LbMasFechas->setWordWrap(true);
    LbMasFechas->hide();

    // Current grid row. It is incremented only with the last item placed in a row, so a widget
    // inserted in a row must go before the one that carries the r++.
    int r = 0;
    grid->addWidget(label("LblPaciente"), r++, 0, 1, 4);
    grid->addWidget(TxtPaciente, r, 0, 1, 3);
    grid->addWidget(BtnVrBuscarPaciente, r++, 3);
    grid->addWidget(label("LblFecha"), r, 0);
    grid->addWidget(label("LblMinutos"), r++, 2);
    grid->addWidget(TxtFecha, r, 0);
    grid->addWidget(BtnVrFechaHora, r, 1);
    auto* minutes = new QHBoxLayout;
    minutes->addWidget(TxtMinutos);
    minutes->addWidget(BtnVrMinutos);
    minutes->addStretch();
    grid->addLayout(minutes, r++, 2, 1, 2);
    auto* marks = new QHBoxLayout;
    marks->addWidget(CbxTerminada);
    marks->addWidget(CbxAvisado);
    marks->addStretch();
    marks->addWidget(LblConsulta);
    marks->addWidget(BtnConsultaCita);
    grid->addLayout(marks, r++, 0, 1, 4);
    grid->addWidget(label("LblConcepto"), r++, 0, 1, 4);
    grid->addWidget(TxtConcepto, r++, 0, 1, 4);
    auto* extra = new QHBoxLayout;
    extra->addWidget(BtnMasFechas);
    extra->addWidget(LbMasFechas, 1);
    grid->addLayout(extra, r++, 0, 1, 4);
    grid->setColumnStretch(0, 1);
    TxtFecha->setMinimumWidth(150);

    Many2DateSeparatorKeyPress(TxtFecha);
    // textChanged also fires when code sets the text, so a date taken from the agenda drops the
    // repeat dates just as typing does.
    connect(TxtFecha, &QLineEdit::textChanged, this, [this] { BorrarMasFechas(); });
    connect(BtnVrBuscarPaciente, &PaintedImageButton::clicked, this, [this] { BtnVrBuscarPacienteClick(); });
    connect(BtnVrMinutos, &PaintedImageButton::clicked, this, [this] { BtnVrMinutosClick(); });
    connect(BtnVrFechaHora, &PaintedImageButton::clicked, this, [this] { BtnVrFechaHoraClick(); });
    connect(BtnConsultaCita, &PaintedImageButton::clicked, this, [this] { BtnConsultaCitaClick(true); });
    connect(BtnMasFechas, &PaintedImageButton::clicked, this, [this] { BtnMasFechasClick(); });
    // Has to come after the widgets are built, because it finds labels by name and uses several
    // members directly.
    TraducirSiCambioIdioma();
    resize(440, 380);
}

// Both helper dialogs are created on first use, so either may still be null here, which delete
// accepts. A QObject deleted this way leaves its parent's child list and is not deleted a second
// time.
TDlgEditCita2::~TDlgEditCita2()
{
    delete m_pacientes;
    delete m_agenda;
}

// Wraps Tra for the free functions that take a translator. The result captures this dialog and
// must not outlive it.
TraFn TDlgEditCita2::tra() const
{
    return [this](const QString& key, const QString& def) { return Tra(key, def); };
}

void TDlgEditCita2::TraducirSiCambioIdioma()
{
    setWindowTitle(Tra(QStringLiteral("Editar Cita")) + QStringLiteral("..."));
    const auto text = [this](const char* name, const char* spanish) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name)))
            l->setText(Tra(QString::fromUtf8(spanish)));
    };
    text("LblPaciente", "Nombre del Paciente");
    text("LblFecha", "Fecha y Hora");
    text("LblMinutos", "Minutos");
    text("LblConcepto", "Concepto");
    LblConsulta->setText(Tra(QStringLiteral("Asignado a la Consulta...")));
    CbxTerminada->setText(Tra(QStringLiteral("Terminada")));
    CbxAvisado->setText(Tra(QStringLiteral("Avisado")));
    TraHints(BtnMasFechas, QStringLiteral("Asignar más citas..."));
    TraducirGuardarYCancelar();
}

// Runs on each showing, so repeat dates set before the dialog is shown do not survive.
void TDlgEditCita2::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    // The agenda button is hidden when the editor was opened from an agenda that is still visible;
    // otherwise it opens an agenda of its own.
    BtnVrFechaHora->setVisible(!(parentWidget() && qobject_cast<TDlgAgendaAbs*>(parentWidget())
                                 && parentWidget()->isVisible()));
    LblConsulta->setVisible(m_context.session().GetNumConsultas() > 1);
    // The room can be changed only when the session's own room number is 0. BtnConsultaCitaClick
    // checks this enabled state again before it opens the menu.
    BtnConsultaCita->setEnabled(m_context.session().GetConsultaInt() == 0);
    BtnConsultaCitaClick(false);
    BorrarMasFechas();
}

// Uses SetPacienteId rather than AsignarPaciente, so the appointment keeps its own room instead of
// taking the patient's. The closing clear is needed because setting an identical date text emits
// no change signal.
void TDlgEditCita2::SetValues(const CitaEditorValues& v)
{
    SetPacienteId(v.pacienteId);
    TxtFecha->setText(v.fecha);
    TxtMinutos->setText(v.minutos);
    TxtConcepto->setPlainText(v.concepto);
    SetConsulta(v.consulta);
    CbxTerminada->setChecked(v.terminada);
    CbxAvisado->setChecked(v.avisado);
    BorrarMasFechas();
}

// Reads the fields without checking them: cita is 0 when the date text can't be read, and the
// minutes stay as trimmed text. Call it once Validar has passed.
CitaEdit TDlgEditCita2::Values() const
{
    CitaEdit e;
    e.concepto = TxtConcepto->toPlainText();
    e.pacienteId = PacienteId();
    e.cita = LeeFechaCita(TxtFecha->text());
    e.minutos = TxtMinutos->text().trimmed();
    e.consulta = m_consulta;
    e.terminada = CbxTerminada->isChecked();
    e.avisado = CbxAvisado->isChecked();
    e.masFechas = MasFechas;
    return e;
}

qint64 TDlgEditCita2::PacienteId() const
{
    return TxtPaciente->property(TagProperty).toLongLong();
}

// Keeps the id and the displayed name together. The name is looked up only for an id above 0;
// otherwise the field is left blank.
void TDlgEditCita2::SetPacienteId(qint64 id)
{
    TxtPaciente->setProperty(TagProperty, id);
    TxtPaciente->setText(id > 0 ? m_context.facade().GetNombrePaciente(QString::number(id)) : QString());
}

// A negative room becomes 0, which means unassigned. The call with false only refreshes the
// button's hint.
void TDlgEditCita2::SetConsulta(int room)
{
    m_consulta = std::max(0, room);
    BtnConsultaCitaClick(false);
}

void TDlgEditCita2::AnadeMasFechasTRV(const QString& sReg)
{
    AnadeMasFechas(m_context.facade(), sReg, MasFechas);
}

// With true it offers the room menu and then refreshes the hint; with false it only refreshes the
// hint, which is how SetConsulta and showEvent use it.
void TDlgEditCita2::BtnConsultaCitaClick(bool fromSender)
{
    RecordFacade& facade = m_context.facade();
    if (fromSender && BtnConsultaCita->isEnabled()) {
        QString entries = Tra(QStringLiteral("Sin Asignar"));
        // Offers at least one room, even if the session reports none.
        const int n = std::max(1, m_context.session().GetNumConsultas());
        for (int i = 1; i <= n; ++i)
            entries += u'|' + facade.GetNombreConsulta(i);
        TDlgMenu menu(this);
        menu.ColocaSegunControl(BtnConsultaCita, TAlign::alRight);
        ElegirConsulta(menu.Execute(QString(), entries, QString(), this));
    }
    BtnConsultaCita->SetHint(m_consulta > 0 ? facade.GetNombreConsulta(m_consulta) : Tra(QStringLiteral("Sin Asignar")));
    BtnConsultaCita->RepaintButton();
}

// Menu entries count from 1 and the first is "Sin Asignar", so entry 1 gives room 0 and entry 3
// gives room 2. An entry of 0 or less leaves the room as it was.
void TDlgEditCita2::ElegirConsulta(int entry)
{
    if (entry > 0)
        m_consulta = entry - 1;
}

void TDlgEditCita2::BtnVrBuscarPacienteClick()
{
    if (!m_pacientes)
        m_pacientes = new TDlgPacientesSelect(m_context, this);
    m_pacientes->ColocaSegunControl(BtnVrBuscarPaciente, TAlign::alRight);
    if (m_pacientes->exec() != QDialog::Accepted)
        return;
    const qint64 id = m_pacientes->SelectedId();
    if (id > 0)
        AsignarPaciente(id);
}

// Choosing a patient also replaces the appointment's room with the one in the patient's record,
// with 0 as the fallback, and drops the repeat dates.
void TDlgEditCita2::AsignarPaciente(qint64 id)
{
    SetPacienteId(id);
    const QString paciente = m_context.facade().GetReg(QString::number(id));
    SetConsulta(GetRegInt(paciente, QStringLiteral("Consulta"), 0));
    BorrarMasFechas();
}

void TDlgEditCita2::BtnVrMinutosClick()
{
    QStringList entries;
    const QString minutos = Tra(QStringLiteral("Minutos"));
    for (int k = 1; k <= 12; ++k)
        entries << QString::number(k * 5) + u' ' + minutos;
    ElegirMinutos(ElegirDeDlgMenu(entries.join(u'|'), BtnVrMinutos));
}

// Entry 3 writes 15 and entry 12 writes 60, matching the menu built in BtnVrMinutosClick. Outside
// 1 to 12 the typed minutes stay.
void TDlgEditCita2::ElegirMinutos(int entry)
{
    if (entry >= 1 && entry <= 12)
        TxtMinutos->setText(QString::number(entry * 5));
}

void TDlgEditCita2::BtnVrFechaHoraClick()
{
    if (!m_agenda)
        m_agenda = new TDlgAgendaAbs(m_context, this);
    m_agenda->ModoBuscandoHora = true;
    m_agenda->ModoBuscaYCierra = true;
    // The agenda dialog is reused, so the previous choice is cleared first; otherwise it could
    // pass for a new one below.
    m_agenda->FechaHoraNuevaCita = 0;
    m_agenda->Recargar();
    const bool chosen = m_agenda->exec() == QDialog::Accepted && m_agenda->FechaHoraNuevaCita > 0;
    if (chosen)
        TxtFecha->setText(FormatDateTime(QStringLiteral("ddddd hh:nn"), m_agenda->FechaHoraNuevaCita));
    // Reset whether or not a time was chosen, because the same agenda object serves the next call.
    m_agenda->ModoBuscandoHora = false;
    m_agenda->ModoBuscaYCierra = false;
}

void TDlgEditCita2::BorrarMasFechas()
{
    MasFechas.clear();
    LbMasFechas->clear();
    LbMasFechas->hide();
}

// Clears first, so a failed call leaves no old dates behind. Without a readable start date it
// shows the message and returns false.
bool TDlgEditCita2::AsignarMasFechas(int stepDays, int count)
{
    BorrarMasFechas();
    const TDateTime start = LeeFechaCita(TxtFecha->text());
    if (start == 0) {
        CallMessageDlgChoice(QStringLiteral("Error"), Tra(QStringLiteral("516"), QStringLiteral("Indique primero la fecha inicial")),
                             QString(), 1, false);
        return false;
    }
    MasFechas = MasFechasDe(start, stepDays, count);
    LbMasFechas->setText(LbMasFechasText(MasFechas, tra()));
    LbMasFechas->setVisible(!MasFechas.isEmpty());
    return true;
}

// The old repeat dates go as soon as the button is pressed, so leaving either menu without a
// choice ends with none.
void TDlgEditCita2::BtnMasFechasClick()
{
    BorrarMasFechas();
    if (LeeFechaCita(TxtFecha->text()) == 0) {
        // Called only for its message: the date reads as 0 here, so it returns before the 7 and
        // the 0 are used.
        AsignarMasFechas(7, 0); // says 516
        return;
    }
    const int step = ElegirDeDlgMenu(Tra(QStringLiteral("517"), QStringLiteral("Cada 7 días|Cada 14 Días|Cada 28 días")),
                                     BtnMasFechas);
    if (step < 1 || step > 3)
        return;
    QStringList counts;
    const QString citas = Tra(QStringLiteral("Citas"));
    for (int c = 1; c <= 12; ++c)
        counts << QString::number(c) + u' ' + citas;
    const int count = ElegirDeDlgMenu(counts.join(u'|'), nullptr);
    if (count < 1 || count > 12)
        return;
    // Second step entry with count 3 calls AsignarMasFechas(14, 3).
    AsignarMasFechas(step == 1 ? 7 : step == 2 ? 14 : 28, count);
}

// Checks date, then minutes, then patient, and stops at the first refusal. A missing patient is
// not an error but a question, so an appointment without one can still be accepted.
bool TDlgEditCita2::Validar()
{
    // A refused field: the error at the field, which gets the focus.
    const auto fieldError = [this](const QString& text, QWidget* control) {
        CallBeep();
        control->setFocus(Qt::OtherFocusReason);
        CallMessageDlgChoice(Tra(QStringLiteral("Error")), text, QString(), 1, false);
        return false;
    };
    if (LeeFechaCita(TxtFecha->text()) == 0)
        return fieldError(Tra(QStringLiteral("No parece que la \"FECHA\" sea válida")) + u'\n'
                              + Tra(QStringLiteral("El formato de fecha debe ser \"d/m/aaaa hh:mm\"")),
                          TxtFecha);
    if (!MinutosValidos(TxtMinutos->text()))
        return fieldError(Tra(QStringLiteral("El valor del campo \"%s\" no parece válido."))
                              .replace(QStringLiteral("%s"), Tra(QStringLiteral("Minuto"))),
                          TxtMinutos);
    if (PacienteId() == 0) {
        const int answer = CallMessageDlgChoice(
            Tra(QStringLiteral("Atención")),
            Tra(QStringLiteral("183"), QStringLiteral("La cita no está asociada a ningún paciente, la misma aparecerá solo "
                                                      "cuando consulte la agenda.")),
            Tra(QStringLiteral("184"), QStringLiteral("Mantener=La cita se guarda como está ahora.|Editar=Permite asignar "
                                                      "la cita a un paciente.")),
            2, false);
        // Only the first choice, "Mantener", goes on; another answer returns to the editor with
        // the fields untouched.
        if (answer != 1)
            return false;
    }
    return true;
}

void TDlgEditCita2::BtnOKClick()
{
    if (Validar())
        accept();
}
