#pragma once
// The practice's agenda `TDlgAgendaAbs`: the continuous calendar `Cal` on
// the left, the appointment column `Cit` on the right and the bottom bar.
// Created on first use and kept for the run; shown modal from the menu bar
// and, in find-and-close mode, from the appointment editor. The data and the
// painting rules live in practice/AgendaData and practice/AgendaPainting.

#include "practice/AgendaData.h"
#include "practice/AgendaPainting.h"
#include "practice/AgendaReport.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

class QTimer;
class ShellContext;
class TDlgConfigurar;
class TDlgEditCita2;
class TDlgAvisarPorEmail;

// A painted image: the window paints its QImage and receives its mouse events.
class AgendaImage : public QWidget
{
    Q_OBJECT
public:
    explicit AgendaImage(QWidget* parent);
    QImage image;
    std::function<void()> onResize;
    std::function<void(QMouseEvent*)> onMove;
    std::function<void(QMouseEvent*)> onDown;
    std::function<void(QWheelEvent*)> onWheel;
    std::function<void()> onLeave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

class TDlgAgendaAbs : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgAgendaAbs(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgAgendaAbs() override;

    // Shows the agenda modal beside the anchor (none: where it was).
    void Execute(QWidget* anchor);

    void Recargar();
    void IrAFecha(TDateTime fecha);
    void PintarCalendario();
    void PintarCitas();
    bool EsDiaFestivo(TDateTime fecha) { return m_holidays.EsDiaFestivo(fecha); }
    void CargarCitasDelMes(TDateTime fecha) { m_agenda.CargarCitasDelMes(fecha); }
    // Refreshes the room filter's button; with a sender, first offers the menu.
    void BtnFiltroConsultasClick(bool fromSender);

    TDateTime DiaAgenda = 0;
    bool VerSoloCitasSinPaciente = false;
    // The consulting-room filter (the filter button's value), 0 = all rooms.
    int FiltroConsulta = 0;
    bool Cargando = true;
    bool SeleccionBloqueada = false;
    bool ModoBuscandoHora = false;
    bool ModoBuscaYCierra = false;
    TDateTime FechaHoraNuevaCita = 0;
    QString AsignaIdPaciente;
    int OffsetModo2 = 0;
    int PbxAgeCalLastRect = -1;
    int PbxAgeCitLastRect = -1;
    // The calendar steps still to run (the week-by-week scroll).
    QList<TDateTime> PendingSteps;

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    AgendaImage* Cal = nullptr;
    AgendaImage* Cit = nullptr;
    PaintedImageButton* BtnVrConfigurar = nullptr;
    PaintedImageButton* BtnVrImprimir = nullptr;
    PaintedImageButton* BtnVrHoy = nullptr;
    PaintedImageButton* BtnVrVerEnElMovil = nullptr;
    PaintedImageButton* BtnVrVerSoloCitasSinPacientes = nullptr;
    PaintedImageButton* BtnVrLoteEmails = nullptr;
    PaintedImageButton* BtnFiltroConsultas = nullptr;

    const agenda::AgendaTable& Agenda() const { return m_agenda; }
    const QList<agenda::tMouseRect>& CalendarZones() const { return AMRPbxAgeCal; }
    const QList<agenda::tMouseRect2>& ColumnZones() const { return PbxAgeCitArray; }
    agenda::HolidayList& Holidays() { return m_holidays; }

    // The user's actions, also called by tests.
    void CalMouseMove(const QPoint& p);
    void CalLeftClick(const QPoint& p);
    void CalWheel(int delta);
    void CitMouseMove(const QPoint& p);
    void CitWheel(int delta);
    // Runs the calendar's right-click menu command on a day (1, 3, 4, 5).
    void CalMenuCommand(TDateTime day, int entry);
    // Runs the appointment menu's entry on the zone.
    void CitMenuCommand(int zone, int entry);
    // Opens the appointment editor on the appointment (empty id: a new one,
    // from the clicked free slot or the day) beside the anchor (none: at the
    // mouse), saves it with its extra dates and reloads; true when saved.
    bool EditarCita(const QString& id, QWidget* anchor);
    TDlgEditCita2* EditorDeCitas();
    // The single reminders of an appointment from the reminder setting.
    void AvisarPorWhatsApp(const QString& id);
    // Opens the e-mail composer on the appointment, beside `anchor` (the
    // menu entry that asked for it) or, without one, beside the mouse.
    void AvisarPorEmail(const QString& id, QWidget* anchor = nullptr);
    // "Lote eMails": the batch reminders, then the agenda reloads to show
    // the new marks.
    void BtnVrLoteEmailsClick();
    TDlgAvisarPorEmail* DlgAvisarPorEmail();
    // The print: the days from DiaAgenda (every month of them loaded), the
    // title that names its PDF file, and the preview.
    int NumeroDiasAlImprimir() const;
    QString TituloImpresion() const;
    std::unique_ptr<agenda::AgendaReport> InformeAgenda();
    void BtnVrImprimirClick();

protected:
    void TraducirSiCambioIdioma() override;
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CalMouseDown(QMouseEvent* event);
    void CitMouseDown(QMouseEvent* event);
    void stepCalendar();
    void addAppointment();
    void notAvailable(const QString& what);
    void showPatient(const QString& id);
    void applySettings();
    void openSettings(const QString& page);
    agenda::AgendaColours colours() const;

    ShellContext& m_context;
    agenda::AgendaTable m_agenda;
    agenda::HolidayList m_holidays;
    QList<agenda::tMouseRect> AMRPbxAgeCal;
    QList<agenda::tMouseRect2> PbxAgeCitArray;
    QTimer* m_stepTimer = nullptr;
    QString LocalId;
    QPointer<TDlgConfigurar> m_settingsDialog;
    QPointer<TDlgEditCita2> m_editor;
    QPointer<TDlgAvisarPorEmail> m_avisos;
};
