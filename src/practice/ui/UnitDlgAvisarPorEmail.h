#pragma once
// TDlgAvisarPorEmail ("Avisa por Email"): the batch appointment reminders.
// The page shows the date range, the reminder text and the patients with
// pending appointments in the range; "Procesar" sends one e-mail per patient
// through the e-mail dialog's automatic mode, a patient per timer step, and
// marks the appointments reminded; "Muestra" shows the first patient's
// e-mail addressed to the practice itself. The rules live in
// practice/ReminderRules.

#include "core/DateTimeTypes.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace mail {
struct SmtpOptions;
}

class QCheckBox;
class QTimer;
class ShellContext;
class TFramePaint32;

class TDlgAvisarPorEmail : public TPatronDlg2
{
    Q_OBJECT
public:
    // The page's click zones.
    static constexpr int ZonaFechaInicial = 1;
    static constexpr int ZonaFechaFinal = 2;
    static constexpr int ZonaTextoEmail = 11;

    explicit TDlgAvisarPorEmail(ShellContext& context, QWidget* parent = nullptr);

    TFramePaint32* Fpt = nullptr;
    QCheckBox* CbxSoloVisitasEnELRango = nullptr;
    PaintedImageButton* BtnVrMuestra = nullptr;

    TDateTime FechaInicial = 0;
    TDateTime FechaFinal = 0;
    QString TextoEmail;
    QString ListaDeRef;
    QString ListaDeCitas;
    QString ListaDeNombres;

    // Today's date (tests fix it).
    std::function<TDateTime()> Hoy;

    // How one patient's reminder ended.
    enum class Resultado
    {
        Enviado,       // sent (and, in a batch, its appointments marked)
        NoEnviado,     // the e-mail dialog closed without sending
        Fallo,         // the e-mail dialog reported a failure: the batch stops
        DireccionMala, // the patient's address does not pass the check: skipped
    };

    void BuscarPacientesAAvisar();
    Resultado AvisarPaciente(const QString& pacienteId, bool enLote);
    void GuardarAjustesAviso();
    // A left click on a zone of the page, at the global mouse position.
    void ClickZona(int zone);
    void BtnOKClick() override;        // "Procesar"
    void BtnCancelarClick() override;  // "Cerrar", or during a batch: stop after the current patient
    // Closing the window during a batch stops it after the current patient instead.
    void reject() override;
    void BtnVrMuestraClick();
    bool Procesando() const { return m_procesando; }
    // Names of the patients skipped for a malformed address in the last batch.
    QStringList OmitidosPorDireccion() const { return m_omitidos; }

signals:
    // A batch ended (completed or stopped), after the list was rebuilt.
    void loteTerminado();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    void paintPage();
    void editarFecha(int zone);
    void editarTexto();
    void pasoDelLote();
    void terminarLote(bool detenido);
    void habilitarBotones(bool enabled);

    ShellContext& m_context;
    QTimer* m_timerLote = nullptr;
    QStringList m_pendientes;
    QStringList m_omitidos;
    bool m_procesando = false;
    bool m_cancelar = false;
    // The e-mail dialog's question before a login over a plain connection,
    // asked once per batch: the answer holds for the batch's other patients.
    std::function<bool(const mail::SmtpOptions&)> m_aceptaSinCifrarOriginal;
    std::optional<bool> m_sinCifrarAceptado;
};
