#pragma once
// The appointment editor `TDlgEditCita2`: patient, date and time, duration,
// concept, room, the finished and reminded marks and the extra dates that
// repeat the appointment. It only collects and checks the values; the caller
// writes the record (agenda::GuardarCita) and posts the extra dates.

#include "practice/AgendaData.h"
#include "practice/CitaRules.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class ShellContext;
class TDlgAgendaAbs;
class TDlgPacientesSelect;

class TDlgEditCita2 : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgEditCita2(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgEditCita2() override;

    QLineEdit* TxtPaciente = nullptr; // its "tag" property holds the patient id
    PaintedImageButton* BtnVrBuscarPaciente = nullptr;
    QLineEdit* TxtFecha = nullptr;
    PaintedImageButton* BtnVrFechaHora = nullptr;
    QLineEdit* TxtMinutos = nullptr;
    PaintedImageButton* BtnVrMinutos = nullptr;
    QPlainTextEdit* TxtConcepto = nullptr;
    PaintedImageButton* BtnConsultaCita = nullptr;
    QLabel* LblConsulta = nullptr;
    QCheckBox* CbxTerminada = nullptr;
    QCheckBox* CbxAvisado = nullptr;
    PaintedImageButton* BtnMasFechas = nullptr;
    QLabel* LbMasFechas = nullptr;

    QList<TDateTime> MasFechas;

    // The values the caller sets before showing and reads afterwards.
    void SetValues(const agenda::CitaEditorValues& values);
    agenda::CitaEdit Values() const;
    qint64 PacienteId() const;
    void SetPacienteId(qint64 id);
    int Consulta() const { return m_consulta; }
    void SetConsulta(int room);
    // Posts one copy of the saved record text per extra date.
    void AnadeMasFechasTRV(const QString& sReg);
    // With a sender, the room menu; without, only the hint refresh.
    void BtnConsultaCitaClick(bool fromSender);

    // The steps behind the buttons' menus, also called by tests.
    void AsignarPaciente(qint64 id);
    void ElegirMinutos(int entry);
    void ElegirConsulta(int entry);
    // Extra dates every stepDays for count appointments after the typed date;
    // false (after message 516) when the date cannot be read.
    bool AsignarMasFechas(int stepDays, int count);
    void BorrarMasFechas();
    // The save checks; true when the dialog may close with OK. askNoPatient
    // answers the no-patient question (1 = "Mantener").
    bool Validar();

public slots:
    void BtnOKClick() override;

protected:
    void TraducirSiCambioIdioma() override;
    void showEvent(QShowEvent* event) override;

private:
    void BtnVrBuscarPacienteClick();
    void BtnVrMinutosClick();
    void BtnVrFechaHoraClick();
    void BtnMasFechasClick();
    agenda::TraFn tra() const;

    ShellContext& m_context;
    int m_consulta = 0;
    QPointer<TDlgPacientesSelect> m_pacientes;
    QPointer<TDlgAgendaAbs> m_agenda;
};
