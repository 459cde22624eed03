/*
 * Runs the agenda window: a calendar on the left and the appointments from the chosen day on the
 * right, each painted into an image together with a list of mouse zones. Mouse handlers look up
 * the zones of the last painting, then change the day, the filter or a record and paint again.
 * Recargar is the full refresh, handing settings and filter to `m_agenda` before both panes are
 * painted, while IrAFecha just changes the day. `Cargando` holds back painting until showEvent has
 * set the room filter. `SeleccionBloqueada` freezes the selection while a menu or editor opened
 * from the column is at work.
 */
#include "practice/ui/UnitDlgAgendaAbs.h"
#include "core/Errors.h"
#include "practice/AgendaReport.h"
#include "practice/ui/ReportPreview.h"
#include "practice/CitaRules.h"
#include "core/ui/DialogSupport.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/report/ReportEngine.h"
#include "shell/ui/UnitFrmMDI.h"
#include "practice/ui/UnitDlgEditCita2.h"
#include "practice/ui/UnitDlgAvisarPorEmail.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgEmail.h"
#include "shell/ui/WhatsAppOpener.h"

#include "core/ColourScheme.h"
#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "platform/canvas/ImageCanvas.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

using namespace agenda;

// ---- AgendaImage ----

AgendaImage::AgendaImage(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and the hover highlight
    // and the time hint would not follow the mouse.
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // widget, with white when there is no image yet.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void AgendaImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (image.isNull())
        p.fillRect(rect(), Qt::white);
    else
        p.drawImage(0, 0, image);
}

void AgendaImage::resizeEvent(QResizeEvent*)
{
    if (onResize)
        onResize();
}

void AgendaImage::mouseMoveEvent(QMouseEvent* event)
{
    if (onMove)
        onMove(event);
}

void AgendaImage::mousePressEvent(QMouseEvent* event)
{
    if (onDown)
        onDown(event);
}

void AgendaImage::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (onWheel)
        onWheel(event);
}

void AgendaImage::leaveEvent(QEvent*)
{
    if (onLeave)
        onLeave();
}

// ---- TDlgAgendaAbs ----

namespace {

PaintedImageButton* barButton(QWidget* parent, const QString& name, const QString& icon)
{
    auto* b = new PaintedImageButton(PaintedButtonKind::Generic, parent);
    b->setObjectName(name);
    b->IconName = icon;
    b->setFixedHeight(33);
    return b;
}

} // namespace

// The room-name function given to `m_agenda` holds the context by reference, so the context must
// outlive this window.
TDlgAgendaAbs::TDlgAgendaAbs(ShellContext& context, QWidget* parent)
    : TPatronDlg2(parent), m_context(context),
      m_agenda(context.data(), context.facade(), [&context](int n) { return context.facade().GetNombreConsulta(n); }),
      m_holidays(context.moduleHooks().dataFolderFiles)
{
    setObjectName(QStringLiteral("DlgAgendaAbs"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    setMinimumHeight(660);
    setMaximumWidth(1200);
    resize(1000, 700);

    auto* row = new QHBoxLayout(Client);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Panel1 = new QWidget(Client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(340);
    Panel2 = new QWidget(Client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    row->addWidget(Panel1);
    row->addWidget(Panel2, 1);
    for (QWidget* panel : {Panel1, Panel2}) {
        auto* fill = new QVBoxLayout(panel);
        fill->setContentsMargins(0, 0, 0, 0);
        // Qt paints a child widget's palette background only if auto-fill is on; without it the
        // white set below would have no effect.
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, Qt::white);
        panel->setPalette(pal);
    }
    Cal = new AgendaImage(Panel1);
    Cal->setObjectName(QStringLiteral("Cal"));
    Panel1->layout()->addWidget(Cal);
    Cit = new AgendaImage(Panel2);
    Cit->setObjectName(QStringLiteral("Cit"));
    Panel2->layout()->addWidget(Cit);

    // Positions arrive in the pane's own coordinates and the image is drawn at 0,0, so they can be
    // compared with the painted zones unchanged.
    Cal->onResize = [this] { PintarCalendario(); };
    Cal->onMove = [this](QMouseEvent* e) { CalMouseMove(e->position().toPoint()); };
    Cal->onDown = [this](QMouseEvent* e) { CalMouseDown(e); };
    Cal->onWheel = [this](QWheelEvent* e) { CalWheel(e->angleDelta().y()); };
    Cit->onResize = [this] { PintarCitas(); };
    Cit->onMove = [this](QMouseEvent* e) { CitMouseMove(e->position().toPoint()); };
    Cit->onDown = [this](QMouseEvent* e) { CitMouseDown(e); };
    Cit->onWheel = [this](QWheelEvent* e) { CitWheel(e->angleDelta().y()); };

    BtnVrConfigurar = barButton(ImaBottom, QStringLiteral("BtnVrConfigurar"), QStringLiteral("Configurar"));
    BtnVrImprimir = barButton(ImaBottom, QStringLiteral("BtnVrImprimir"), QStringLiteral("Impresora"));
    BtnVrHoy = barButton(ImaBottom, QStringLiteral("BtnVrHoy"), QStringLiteral("Agenda"));
    BtnVrVerEnElMovil = barButton(ImaBottom, QStringLiteral("BtnVrVerEnElMovil"), QStringLiteral("Movil"));
    BtnVrVerSoloCitasSinPacientes =
        barButton(ImaBottom, QStringLiteral("BtnVrVerSoloCitasSinPacientes"), QStringLiteral("Agenda_SI"));
    BtnVrLoteEmails = barButton(ImaBottom, QStringLiteral("BtnVrLoteEmails"), QStringLiteral("eMail"));
    BtnFiltroConsultas = barButton(ImaBottom, QStringLiteral("BtnFiltroConsultas"), QString());
    int at = 0;
    for (PaintedImageButton* b : {BtnVrConfigurar, BtnVrImprimir, BtnVrHoy, BtnVrVerEnElMovil,
                                  BtnVrVerSoloCitasSinPacientes, BtnVrLoteEmails, BtnFiltroConsultas})
        BottomLayout()->insertWidget(at++, b);
    BtnCancelar->hide();
    HelpKeyword = QStringLiteral("Salir");

    connect(BtnVrConfigurar, &PaintedImageButton::clicked, this, [this] {
        openSettings(QStringLiteral("Ajustes"));
        // The hours, minutes and rounding may have changed in the settings dialog, so they are
        // read again whichever way it closed.
        Recargar();
    });
    connect(BtnVrImprimir, &PaintedImageButton::clicked, this, [this] { BtnVrImprimirClick(); });
    connect(BtnVrHoy, &PaintedImageButton::clicked, this, [this] { IrAFecha(Today()); });
    connect(BtnVrVerEnElMovil, &PaintedImageButton::clicked, this, [this] { openSettings(QStringLiteral("Programa")); });
    connect(BtnVrVerSoloCitasSinPacientes, &PaintedImageButton::clicked, this, [this] {
        VerSoloCitasSinPaciente = !VerSoloCitasSinPaciente;
        BtnVrVerSoloCitasSinPacientes->BtnState = VerSoloCitasSinPaciente ? BtnTag::Pressed : BtnTag::AtRest;
        BtnVrVerSoloCitasSinPacientes->RepaintButton();
        Recargar();
    });
    connect(BtnVrLoteEmails, &PaintedImageButton::clicked, this, [this] { BtnVrLoteEmailsClick(); });
    connect(BtnFiltroConsultas, &PaintedImageButton::clicked, this, [this] { BtnFiltroConsultasClick(true); });

    m_stepTimer = new QTimer(this);
    // One calendar step every 40 ms: a jump of six steps takes about a quarter of a second.
    m_stepTimer->setInterval(40);
    connect(m_stepTimer, &QTimer::timeout, this, &TDlgAgendaAbs::stepCalendar);

    DiaAgenda = Today();
    TraducirSiCambioIdioma();
}

TDlgAgendaAbs::~TDlgAgendaAbs() = default;

AgendaColours TDlgAgendaAbs::colours() const
{
    const TPalette& p = Palette();
    AgendaColours c;
    c.ColorDiaActual = p.ColorPrincipal;
    c.ColorTexto = p.ColorTexto;
    c.ColorRelleno = p.ColorRelleno;
    c.Linea = p.ColorLinea;
    c.Resalte = p.ColorFoco;
    c.AcentoOscuro = p.ColorTextoEtiquetas;
    return c;
}

void TDlgAgendaAbs::TraducirSiCambioIdioma()
{
    TraHints(BtnVrConfigurar, QStringLiteral("Configurar"));
    TraHints(BtnVrImprimir, QStringLiteral("Imprimir"));
    TraHints(BtnVrHoy, QStringLiteral("Hoy"));
    TraHints(BtnVrVerEnElMovil, QStringLiteral("Ver agenda en el móvil..."));
    TraHints(BtnVrVerSoloCitasSinPacientes, QStringLiteral("Ver solo citas sin paciente"));
    TraHints(BtnVrLoteEmails, QStringLiteral("Lote eMails"));
    TraHints(BtnOK, QStringLiteral("Cerrar"));
    for (PaintedImageButton* b : {BtnVrConfigurar, BtnVrImprimir, BtnVrHoy, BtnVrVerEnElMovil,
                                  BtnVrVerSoloCitasSinPacientes, BtnVrLoteEmails, BtnOK})
        BtnVrAutoSize(b);
    // False refreshes the filter button's hint and size without opening its menu.
    BtnFiltroConsultasClick(false);
}

void TDlgAgendaAbs::applySettings()
{
    const auto& a = m_context.settings().Live().Ajustes;
    AgendaSettings s;
    s.BtnHoraInicio = a.BtnHoraInicio;
    s.BtnHoraFinal = a.BtnHoraFinal;
    s.BtnMinutosPorVisita = a.BtnMinutosPorVisita;
    s.BtnRedondeoMinutos = a.BtnRedondeoMinutos;
    s.BtnChkAniversariosEnLaAgenda = a.BtnChkAniversariosEnLaAgenda;
    m_agenda.setSettings(s);
}

void TDlgAgendaAbs::Execute(QWidget* anchor)
{
    if (anchor)
        ColocaSegunControl(anchor, TAlign::alRight);
    exec();
}

void TDlgAgendaAbs::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    QToolTip::hideText();
    setWindowTitle(ModoBuscandoHora ? Tra(QStringLiteral("101"), QStringLiteral("Asignando próxima cita para")) + u' '
                                          + m_context.facade().NombrePaciente
                                    : Tra(QStringLiteral("103"), QStringLiteral("Consultando")) + u' '
                                          + Tra(QStringLiteral("Agenda")));
    const int room = m_context.session().GetConsultaInt();
    // Room 0 stands for all rooms and leaves the filter button usable. A user tied to room 2 gets
    // filter 2 and a disabled button, whose menu then does not open. A filter picked in an earlier
    // showing is replaced here.
    FiltroConsulta = room;
    BtnFiltroConsultas->BtnState = room == 0 ? BtnTag::AtRest : BtnTag::Disabled;
    BtnFiltroConsultasClick(false);
    if (VerSoloCitasSinPaciente) {
        // The option survives between showings, so the button is drawn to match it.
        BtnVrVerSoloCitasSinPacientes->BtnState = BtnTag::Pressed;
        BtnVrVerSoloCitasSinPacientes->RepaintButton();
    }
    // Must come before Recargar, because both painting methods return at once while it is set.
    Cargando = false;
    Recargar();
}

void TDlgAgendaAbs::hideEvent(QHideEvent* event)
{
    TPatronDlg2::hideEvent(event);
    // A step still due must not run on the hidden window, so timer and queue are both cleared; the
    // emptied cache makes the next showing read the appointments afresh.
    m_stepTimer->stop();
    PendingSteps.clear();
    m_agenda.VaciarCache();
}

bool TDlgAgendaAbs::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    if (key->key() == Qt::Key_F5) {
        Recargar();
        return true;
    }
    // The cancel button is hidden, so Escape presses the OK button instead.
    if (key->key() == Qt::Key_Escape) {
        BtnOK->Click();
        return true;
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

void TDlgAgendaAbs::Recargar()
{
    QToolTip::hideText();
    // Settings and filter go in first because the paintings work from `m_agenda`. The calendar
    // comes before the column because its painting loads the appointments of the months it shows.
    applySettings();
    m_agenda.setFilter({FiltroConsulta, VerSoloCitasSinPaciente});
    PintarCalendario();
    PintarCitas();
    AsignaIdPaciente.clear();
}

void TDlgAgendaAbs::IrAFecha(TDateTime fecha)
{
    // The whole part is the day and the fraction the time, so 45000.75 becomes 45000.
    DiaAgenda = std::floor(fecha);
    PintarCalendario();
    PintarCitas();
}

void TDlgAgendaAbs::PintarCalendario()
{
    // An image without width or height would be null and could not be painted on.
    if (Cargando || Cal->width() <= 0 || Cal->height() <= 0)
        return;
    QImage image(Cal->size(), QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends the canvas before the image is handed to the pane, so nothing is
        // still painting on it when it is shared.
        ImageCanvas canvas(image);
        canvas.setFont(font());
        CalendarInput in;
        in.DiaAgenda = DiaAgenda;
        in.today = Today();
        in.hover = PbxAgeCalLastRect;
        in.colours = colours();
        in.esDiaFestivo = [this](TDateTime d) { return m_holidays.EsDiaFestivo(d); };
        in.cargarCitasDelMes = [this](TDateTime d) { m_agenda.CargarCitasDelMes(d); };
        in.monthLabel = [this](TDateTime d) {
            return m_context.dictionary().TraFecha(QStringLiteral("mmm yyyy"), d);
        };
        // The zones describe this very picture and are replaced with it; mouse handlers index into
        // them, and an older list would lead to the wrong dates.
        AMRPbxAgeCal = agenda::PintarCalendario(canvas, in);
    }
    Cal->image = image;
    Cal->update();
}

void TDlgAgendaAbs::PintarCitas()
{
    if (Cargando || Cit->width() <= 0 || Cit->height() <= 0)
        return;
    QImage image(Cit->size(), QImage::Format_ARGB32_Premultiplied);
    ColumnResult result;
    {
        ImageCanvas canvas(image);
        ColumnInput in;
        in.DiaAgenda = DiaAgenda;
        in.today = Today();
        in.OffsetModo2 = OffsetModo2;
        in.hover = PbxAgeCitLastRect;
        in.ModoBuscandoHora = ModoBuscandoHora;
        in.settings = m_agenda.settings();
        in.colours = colours();
        in.agenda = &m_agenda;
        in.font = font();
        in.esDiaFestivo = [this](TDateTime d) { return m_holidays.EsDiaFestivo(d); };
        in.birthdays = [this](TDateTime d) { return BirthdaysOfDay(m_context.data(), d, m_agenda.filter()); };
        TModDic& dic = m_context.dictionary();
        in.traFecha = [&dic](const QString& f, TDateTime d) { return dic.TraFecha(f, d); };
        in.tra = [&dic](const QString& s) { return dic.Tra(s); };
        in.drawIcon = [](Canvas& c, const QString& name, int size, int x, int y) {
            if (TDlgVectorRenders* icons = DlgVectorRenders())
                icons->RenderIcon(c, name, size, size, x, y, false, false);
        };
        result = agenda::PintarCitas(canvas, in);
    }
    PbxAgeCitArray = result.zones;
    // The painting asks for the next day to come first: the picture just made is dropped, the
    // offset goes back to 0 and both panes are painted again. With day 45000 on top, the inner
    // call paints from 45001, and its zones replace those stored above.
    if (result.snapToNextDay) {
        OffsetModo2 = 0;
        DiaAgenda += 1;
        PintarCalendario();
        PintarCitas();
        return;
    }
    Cit->image = image;
    Cit->update();
}

// ---- Calendar ----

void TDlgAgendaAbs::CalMouseMove(const QPoint& p)
{
    if (Cargando)
        return;
    const int zone = CalendarZoneAt(AMRPbxAgeCal, p);
    Cal->setCursor(zone >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A highlight costs a painting of the whole calendar, so it is done only when the zone under
    // the mouse changes.
    if (zone != PbxAgeCalLastRect) {
        PbxAgeCalLastRect = zone;
        PintarCalendario();
    }
}

void TDlgAgendaAbs::CalMouseDown(QMouseEvent* event)
{
    if (Cargando)
        return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        CalLeftClick(p);
        return;
    }
    if (event->button() != Qt::RightButton)
        return;
    const int zone = CalendarZoneAt(AMRPbxAgeCal, p);
    if (zone < 0)
        return;
    const TDateTime day = AMRPbxAgeCal[zone].Fecha;
    const CalendarMenuState s = CalendarMenuFor(day, Today(), m_holidays.ListaDeFestivos());
    TDlgMenu* menu = DlgMenu();
    menu->ResetMenu();
    const QString marcar = Tra(QStringLiteral("Marcar como festivo"));
    menu->AddMenu(Tra(QStringLiteral("Añadir nueva cita")), s.addEnabled, QStringLiteral("Agenda_SI+Fade+Mas"), {});
    // The separator counts as an entry, so the results are 1 add, 3 annual, 4 single day and 5
    // unmark; CalMenuCommand relies on this order.
    menu->AddMenu(QStringLiteral("-"), true, {}, {});
    menu->AddMenu(marcar + QStringLiteral(" (") + Tra(QStringLiteral("Anual")) + u')', s.annualEnabled,
                  QStringLiteral("DiaFestivo+Fade+Inicial"), {});
    menu->AddMenu(marcar, s.oneOffEnabled, QStringLiteral("DiaFestivo+Fade+Mas"), {});
    menu->AddMenu(Tra(QStringLiteral("Desmarcar como festivo")), s.unmarkEnabled, QStringLiteral("DiaFestivo+Fade+Menos"),
                  {});
    menu->ColocaSegunRaton();
    CalMenuCommand(day, menu->ExecuteListas(this));
}

void TDlgAgendaAbs::CalMenuCommand(TDateTime day, int entry)
{
    switch (entry) {
    case 1:
        // The day is changed first because the editor is given DiaAgenda as its day. IrAFecha has
        // painted, and a saved appointment reloads, so no painting follows.
        IrAFecha(day);
        addAppointment();
        return;
    case 3:
        m_holidays.Marcar(day, HolidayMark::Anual);
        break;
    case 4:
        m_holidays.Marcar(day, HolidayMark::Puntual);
        break;
    case 5:
        m_holidays.Marcar(day, HolidayMark::Desmarcar);
        break;
    // Closing the menu without a choice also lands here and changes nothing.
    default:
        return;
    }
    PintarCalendario();
    PintarCitas();
}

void TDlgAgendaAbs::CalLeftClick(const QPoint& p)
{
    if (Cargando)
        return;
    const int zone = CalendarZoneAt(AMRPbxAgeCal, p);
    if (zone < 0)
        return;
    const TDateTime clicked = AMRPbxAgeCal[zone].Fecha;
    QList<TDateTime> steps = CalendarClickSteps(DiaAgenda, clicked);
    const QDate a = ToQDate(DiaAgenda);
    const QDate b = ToQDate(clicked);
    // Counts whole months between the two dates: December 2023 to January 2024 gives 12 + 1 - 12 =
    // 1 and is left to the steps below, while January to March gives 2 and shows the first step at
    // once. takeFirst needs at least one step in the list.
    if (std::abs(12 * (b.year() - a.year()) + b.month() - a.month()) > 1)
        IrAFecha(steps.takeFirst());
    // The calendar moves under the mouse, so the old zone index would highlight another date.
    PbxAgeCalLastRect = -1;
    m_stepTimer->stop();
    // A click during a running animation replaces the steps left over from the earlier one.
    PendingSteps = steps;
    if (PendingSteps.size() == 1)
        stepCalendar();
    else
        m_stepTimer->start();
}

void TDlgAgendaAbs::stepCalendar()
{
    if (PendingSteps.isEmpty()) {
        m_stepTimer->stop();
        return;
    }
    IrAFecha(PendingSteps.takeFirst());
    if (PendingSteps.isEmpty())
        m_stepTimer->stop();
}

void TDlgAgendaAbs::CalWheel(int delta)
{
    // Turning the wheel towards the user gives a negative delta and goes a week forward: from day
    // 45000, -120 leads to 45007 and 120 to 44993. A delta of 0 also counts as forward.
    IrAFecha(DiaAgenda + (delta <= 0 ? 7 : -7));
}

// ---- Column ----

void TDlgAgendaAbs::CitMouseMove(const QPoint& p)
{
    // While a menu or editor opened from the column is at work, moves are ignored, so the zone and
    // the time it uses stay as they were at the click.
    if (Cargando || SeleccionBloqueada)
        return;
    // Takes away the highlight left behind in the calendar when the mouse has crossed over.
    if (p.x() >= 0 && PbxAgeCalLastRect != -1) {
        PbxAgeCalLastRect = -1;
        PintarCalendario();
    }
    const int zone = ColumnZoneAt(PbxAgeCitArray, p);
    bool drag = false;
    if (zone < 0) {
        Cit->setCursor(Qt::ArrowCursor);
    } else if (PbxAgeCitArray[zone].Fecha > 0) {
        Cit->setCursor(Qt::DragCopyCursor);
        drag = true;
    } else if (!ModoBuscandoHora) {
        Cit->setCursor(Qt::PointingHandCursor);
    } else {
        Cit->setCursor(Qt::ArrowCursor);
    }
    // 0 means that no time is under the mouse; CitMouseDown then adds nothing.
    FechaHoraNuevaCita = 0;
    if (drag) {
        const tMouseRect2& z = PbxAgeCitArray[zone];
        const AgendaSettings& s = m_agenda.settings();
        const TDateTime time = HoraSegunX(p.x(), z.Zona.left(), z.Zona.left() + z.Zona.width(), s.BtnHoraInicio,
                                          s.BtnHoraFinal, s.BtnRedondeoMinutos);
        // Day plus fraction gives the full moment: 45000 + 0.4375 is 10:30 on day 45000.
        FechaHoraNuevaCita = z.Fecha + time;
        const QString hint = Tra(ModoBuscaYCierra ? QStringLiteral("Asignar cita al") : QStringLiteral("Añadir cita el"))
                             + u' ' + m_context.dictionary().TraFecha(QStringLiteral("d mmmm yyyy"), z.Fecha) + u'\n'
                             + Tra(QStringLiteral("a las")) + u' ' + FormatDateTime(QStringLiteral("h:nn"), time);
        Cit->setToolTip(hint);
        // The longest possible display time keeps the hint up while the mouse rests; otherwise Qt
        // would hide it after a while.
        QToolTip::showText(Cit->mapToGlobal(p), hint, Cit, QRect(), std::numeric_limits<int>::max());
    } else {
        Cit->setToolTip(QString());
        QToolTip::hideText();
    }
    // The hint follows every move, since the time changes within a zone, but the picture is
    // repainted only for a new zone.
    if (zone != PbxAgeCitLastRect) {
        PbxAgeCitLastRect = zone;
        PintarCitas();
    }
}

void TDlgAgendaAbs::CitMouseDown(QMouseEvent* event)
{
    if (Cargando)
        return;
    const QPoint p = event->position().toPoint();
    // Brings the zone and the time up to date for the exact click position, since the code below
    // reads them. While the selection is locked it returns without a change.
    CitMouseMove(p);
    const int zone = PbxAgeCitLastRect;
    // The move may have repainted the column with a shorter zone list, so the index is checked
    // before use.
    if (zone < 0 || zone >= PbxAgeCitArray.size())
        return;
    // A copy, because reloading further down replaces the list.
    const tMouseRect2 z = PbxAgeCitArray[zone];
    if (z.isFreeDay()) {
        if (event->button() != Qt::LeftButton || FechaHoraNuevaCita == 0)
            return;
        SeleccionBloqueada = true;
        if (ModoBuscaYCierra) {
            // Unlocked before closing: the window may be shown again, and would otherwise ignore
            // mouse moves. The chosen moment stays in FechaHoraNuevaCita.
            SeleccionBloqueada = false;
            accept();
            return;
        }
        addAppointment();
        Recargar();
        SeleccionBloqueada = false;
        return;
    }
    // While a time is being sought, just the free days react to clicks.
    if (ModoBuscandoHora)
        return;
    if (event->button() == Qt::LeftButton && z.isBirthday()) {
        AsignaIdPaciente = z.IdPaciente;
        showPatient(z.IdPaciente);
        return;
    }
    if (!z.isAppointment() || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
        return;
    SeleccionBloqueada = true;
    AsignaIdPaciente = z.IdPaciente;
    const QString reg = m_context.facade().GetReg(z.IdReg);
    const bool terminada = GetRegBool(reg, QStringLiteral("Terminada"), false);
    const bool avisado = GetRegBool(reg, QStringLiteral("Avisado"), false);
    const QString como = Tra(QStringLiteral("Marcar como"));
    const QString comoNo = Tra(QStringLiteral("Marcar como no"));
    TDlgMenu* menu = DlgMenu();
    // The menu is shared, so entries from its last use are removed first.
    menu->ResetMenu();
    menu->AddMenu(Tra(QStringLiteral("Ver Paciente")) + QStringLiteral("..."), true, QStringLiteral("Paciente"), {});
    menu->AddMenu(Tra(QStringLiteral("Editar Cita")) + QStringLiteral("..."), true,
                  QStringLiteral("Agenda_SI+Fade+Editar"), {});
    menu->AddMenu(Tra(QStringLiteral("Eliminar Cita")) + QStringLiteral("..."), true,
                  QStringLiteral("Agenda_SI+Fade+Menos"), {});
    menu->AddMenu(QStringLiteral("-"), true, {}, {});
    // The entry offers the opposite of the present state; choosing it toggles the field in
    // CitMenuCommand.
    menu->AddMenu((terminada ? comoNo : como) + u' ' + Tra(QStringLiteral("Terminada")), true,
                  terminada ? QStringLiteral("Lista_SI+vb_id") : QStringLiteral("Lista_SI"), {});
    menu->AddMenu((avisado ? comoNo : como) + u' ' + Tra(QStringLiteral("Avisado")), true,
                  avisado ? QStringLiteral("Campana+vb_id") : QStringLiteral("Campana"), {});
    // Both separators count as entries, so the results are 1 to 3, 5 and 6, 8 and 9, and
    // CitMenuCommand must keep to these numbers.
    menu->AddMenu(QStringLiteral("-"), true, {}, {});
    menu->AddMenu(QStringLiteral("WhatsApp"), true, QStringLiteral("WhatsApp"), {});
    menu->AddMenu(QStringLiteral("eMail"), true, QStringLiteral("eMail"), {});
    menu->ColocaSegunRaton();
    const int entry = menu->ExecuteListas(this);
    CitMenuCommand(zone, entry);
    // Released after the command, so the lock also covers the windows that the command opens.
    SeleccionBloqueada = false;
}

void TDlgAgendaAbs::CitMenuCommand(int zone, int entry)
{
    if (zone < 0 || zone >= PbxAgeCitArray.size())
        return;
    const tMouseRect2 z = PbxAgeCitArray[zone];
    // An id shorter than two characters counts as no record, and the entries that act on the
    // appointment then do nothing.
    const bool hasId = z.IdReg.size() >= 2;
    RecordFacade& facade = m_context.facade();
    switch (entry) {
    case 1: {
        QString id = z.IdPaciente;
        // The zone may carry an appointment's id in place of a patient's; the patient is then read
        // from that record's Ref, and an empty result just beeps.
        if (IsCitaId(id.toLongLong()))
            id = GetRegStr(facade.GetReg(id), QStringLiteral("Ref"));
        if (id.isEmpty())
            CallBeep();
        else
            showPatient(id);
        break;
    }
    case 2:
        LocalId = z.IdReg;
        if (hasId)
            EditarCita(LocalId, nullptr);
        break;
    case 3: {
        if (!hasId)
            break;
        const QString reg = facade.GetReg(z.IdReg);
        const QString text = Tra(QStringLiteral("147"),
                                 QStringLiteral("Esta seguro que desea borrar la \"Cita en la Agenda\" siguiente"))
                             + QStringLiteral(":\n") + Tra(QStringLiteral("Fecha")) + QStringLiteral(": ")
                             + FormatDateTime(QStringLiteral("dd/mm/yyyy h:nn"), GetRegFloat(reg, QStringLiteral("Cita")))
                             + QStringLiteral("   ") + Tra(QStringLiteral("Texto")) + QStringLiteral(": ")
                             + z.NombrePaciente;
        // Answer 1 is Sí; with any other answer the record stays.
        if (CallMessageDlgChoice(Tra(QStringLiteral("Borrar Cita en la Agenda")), text,
                                 Tra(QStringLiteral("148"), QStringLiteral("Sí=Borra la Cita.|No=No Borra la Cita.|")), 2,
                                 false)
            == 1) {
            facade.BorraRegistroYRelacionados(z.IdReg);
            Recargar();
        }
        break;
    }
    case 5:
    case 6:
        if (!hasId)
            break;
        ToggleCitaItem(facade, z.IdReg, entry == 5 ? QStringLiteral("Terminada") : QStringLiteral("Avisado"));
        Recargar();
        break;
    case 8:
    case 9:
        if (hasId) {
            if (entry == 8)
                AvisarPorWhatsApp(z.IdReg);
            else
                AvisarPorEmail(z.IdReg, DlgMenu()->EntryAnchor(entry));
        }
        break;
    default:
        break;
    }
}

void TDlgAgendaAbs::CitWheel(int delta)
{
    const WheelStep step = WheelOverColumn(OffsetModo2, delta);
    OffsetModo2 = step.offset;
    // IrAFecha paints the column itself, so PintarCitas is called just when the day stays. Going
    // forward past a day is settled in PintarCitas through snapToNextDay.
    if (step.goBack)
        IrAFecha(DiaAgenda - 1);
    else
        PintarCitas();
}

void TDlgAgendaAbs::showPatient(const QString& id)
{
    m_context.facade().CargarPacienteID(id, true);
    // The window may be shown again, so the highlight is dropped before it closes.
    PbxAgeCitLastRect = -1;
    accept();
}

void TDlgAgendaAbs::addAppointment()
{
    EditarCita(QString(), nullptr);
}

TDlgEditCita2* TDlgAgendaAbs::EditorDeCitas()
{
    if (!m_editor)
        m_editor = new TDlgEditCita2(m_context, this);
    return m_editor;
}

bool TDlgAgendaAbs::EditarCita(const QString& id, QWidget* anchor)
{
    TDlgEditCita2* editor = EditorDeCitas();
    editor->BtnVrFechaHora->hide();
    if (anchor)
        editor->ColocaSegunControl(anchor, TAlign::alRight);
    else
        editor->ColocaSegunRaton();
    RecordFacade& facade = m_context.facade();
    CitaEditorCaller caller;
    if (!id.isEmpty())
        caller.citaReg = facade.GetReg(id);
    // For a new appointment the record is empty, so there is no Ref and the patient record stays
    // empty too.
    const QString ref = GetRegStr(caller.citaReg, QStringLiteral("Ref"));
    if (!ref.isEmpty())
        caller.pacienteReg = facade.GetReg(ref);
    // Set by the last mouse position over a free day, or 0; InitialCitaValues also gets the day
    // shown, the room filter and the user's room to work from.
    caller.fechaHoraNuevaCita = FechaHoraNuevaCita;
    caller.diaAgenda = DiaAgenda;
    caller.filtroConsulta = FiltroConsulta;
    caller.consultaUsuario = m_context.session().GetConsultaInt();
    editor->SetValues(InitialCitaValues(caller, !id.isEmpty()));
    if (editor->exec() != QDialog::Accepted)
        return false;
    CitaEdit edit = editor->Values();
    edit.id = id;
    GuardarCita(facade, edit);
    // The cache holds appointments as read before the save, so it is emptied before the reload.
    m_agenda.VaciarCache();
    Recargar();
    return true;
}

// The message text comes from the settings with the appointment's date worked in; the recipient is
// found through the patient id in Ref.
void TDlgAgendaAbs::AvisarPorWhatsApp(const QString& id)
{
    RecordFacade& facade = m_context.facade();
    const QString reg = facade.GetReg(id);
    TModDic& dic = m_context.dictionary();
    const QString text = TextoWhatsAppCita(m_context.settings().Live().Mensajes.TxtTextoWhatsAppCitas,
                                           GetRegFloat(reg, QStringLiteral("Cita")),
                                           [&dic](const QString& f, TDateTime d) { return dic.TraFecha(f, d); });
    OpenWhatsApp(m_context, GetRegStr(reg, QStringLiteral("Ref")), QString(), text);
}

void TDlgAgendaAbs::AvisarPorEmail(const QString& id, QWidget* anchor)
{
    // Without the shell's windows there is no mail dialog to use, and the user is told so.
    TShellWindows* windows = ShellWindows(m_context);
    if (!windows) {
        notAvailable(QStringLiteral("eMail"));
        return;
    }
    RecordFacade& facade = m_context.facade();
    const QString reg = facade.GetReg(id);
    const QString paciente = facade.GetReg(GetRegStr(reg, QStringLiteral("Ref")));
    TModDic& dic = m_context.dictionary();
    const auto& live = m_context.settings().Live();
    // The same message text as for WhatsApp serves here, with the e-mail settings' closing text
    // passed along.
    const EmailAviso mail = EmailAvisoCita(live.Mensajes.TxtTextoWhatsAppCitas, GetRegFloat(reg, QStringLiteral("Cita")),
                                           live.Email.TxtFinalDeTexto,
                                           [&dic](const QString& f, TDateTime d) { return dic.TraFecha(f, d); });
    // The dialog belongs to the shell and may hold an earlier message, so each field used here is
    // set or cleared.
    TDlgEmail& dlg = windows->DlgEmail();
    dlg.TxtDestinatario->setEnabled(true);
    dlg.TxtRemitente->setText(live.Email.TxtEmailRemitente);
    dlg.TextoEscondido.clear();
    dlg.ModoAutomatico = false;
    dlg.TxtAsunto->setText(mail.asunto);
    dlg.TxtCuerpo->setPlainText(mail.cuerpo);
    dlg.TxtDestinatario->setText(GetRegStr(paciente, QStringLiteral("email")));
    // Beside the menu entry that asked for it, else beside the mouse.
    if (anchor)
        dlg.ColocaSegunControl(anchor, TAlign::alRight);
    else
        dlg.ColocaSegunRaton();
    dlg.exec();
}

TDlgAvisarPorEmail* TDlgAgendaAbs::DlgAvisarPorEmail()
{
    if (!m_avisos)
        m_avisos = new TDlgAvisarPorEmail(m_context, this);
    return m_avisos;
}

void TDlgAgendaAbs::BtnVrLoteEmailsClick()
{
    TDlgAvisarPorEmail* dlg = DlgAvisarPorEmail();
    dlg->ColocaSegunControl(BtnVrLoteEmails, TAlign::alRight);
    dlg->exec();
    m_agenda.VaciarCache();
    Recargar();
}

int TDlgAgendaAbs::NumeroDiasAlImprimir() const
{
    // A setting of 0 or less still prints one day.
    return std::max(1, m_context.settings().Live().Ajustes.BtnNumeroDiasAlImprimir);
}

QString TDlgAgendaAbs::TituloImpresion() const
{
    return TituloImpresionAgenda(Tra(QStringLiteral("DlgStr023"), QStringLiteral("Citas en la Agenda del %s al %s")),
                                 DiaAgenda, NumeroDiasAlImprimir());
}

std::unique_ptr<AgendaReport> TDlgAgendaAbs::InformeAgenda()
{
    const int n = NumeroDiasAlImprimir();
    // Every month of the printed range, not only those the calendar painted.
    for (TDateTime day = DateOf(DiaAgenda); day <= DateOf(DiaAgenda) + n - 1;) {
        m_agenda.CargarCitasDelMes(day);
        int y = 0, m = 0, d = 0;
        DecodeDate(day, y, m, d);
        // Jumps to the first of the next month, so each month is loaded once: five days from 30
        // January end on 3 February, which loads January, then February, and stops at 1 March.
        // December leads to January of the next year.
        day = m == 12 ? EncodeDate(y + 1, 1, 1) : EncodeDate(y, m + 1, 1);
    }
    TModDic& dic = m_context.dictionary();
    const TraFn tra = [this](const QString& key, const QString& def) { return Tra(key, def); };
    const TraFechaFn traFecha = [&dic](const QString& f, TDateTime d) { return dic.TraFecha(f, d); };
    RecordFacade& facade = m_context.facade();
    const QList<AgendaPrintRow> rows = FilasDeImpresion(
        m_agenda, DiaAgenda, n,
        [&facade](qint64 ref) { return GetRegStr(facade.GetReg(QString::number(ref)), QStringLiteral("telefono")); }, tra);
    const QString room = FiltroConsulta > 0 ? facade.GetNombreConsulta(FiltroConsulta) : QString();
    return BuildAgendaReport(rows, RangoImpresionAgenda(DiaAgenda, n, room, tra, traFecha),
                             m_context.session().Centro() + QStringLiteral(" - ") + m_context.session().Doctor(),
                             Tra(QStringLiteral("Página [Page#] de [TotalPages#]")), tra, traFecha);
}

void TDlgAgendaAbs::BtnVrImprimirClick()
{
    std::unique_ptr<AgendaReport> rep = InformeAgenda();
    const QString title = TituloImpresion();
    // `rep` is captured by reference and stays alive until the preview has returned; the report is
    // laid out anew at each call.
    practice::ShowReportPreview(m_context, this, [&rep] { return report::prepareReport(rep->report); }, title,
                                practice::PreviewEmail::Hidden);
}

void TDlgAgendaAbs::notAvailable(const QString& what)
{
    CallMessageDlgChoice(what, Tra(QStringLiteral("Esta función no está disponible.")), QString(), 1, false);
}

void TDlgAgendaAbs::openSettings(const QString& page)
{
    if (!m_settingsDialog)
        m_settingsDialog = new TDlgConfigurar(m_context, this);
    m_settingsDialog->PaginaAMostrar = page;
    m_settingsDialog->exec();
}

// With `fromSender` true it opens the room menu and applies the choice; with false it goes
// straight to bringing the button's hint and size in line with FiltroConsulta.
void TDlgAgendaAbs::BtnFiltroConsultasClick(bool fromSender)
{
    RecordFacade& facade = m_context.facade();
    const QString solo = Tra(QStringLiteral("Solo"));
    if (fromSender && BtnFiltroConsultas->BtnState != BtnTag::Disabled) {
        QString entries = Tra(QStringLiteral("Todas las consultas")) + u'|';
        const int n = std::max(1, m_context.session().GetNumConsultas());
        for (int i = 1; i <= n; ++i)
            entries += solo + QStringLiteral(": ") + facade.GetNombreConsulta(i) + u'|';
        TDlgMenu menu(this);
        menu.ColocaSegunControl(BtnFiltroConsultas, TAlign::alRight);
        const int k = menu.Execute(QString(), entries, QString(), this);
        if (k > 0) {
            // The first entry is all rooms, so the entry number less one is the room: entry 1
            // gives 0 and entry 3 gives room 2. A result of 0 or less leaves the filter alone.
            FiltroConsulta = k - 1;
            Recargar();
        }
    }
    const int room = FiltroConsulta;
    BtnFiltroConsultas->SetHint(room != 0 ? solo + QStringLiteral(": ") + facade.GetNombreConsulta(room)
                                          : Tra(QStringLiteral("Todas las consultas")));
    BtnVrAutoSize(BtnFiltroConsultas);
    BtnFiltroConsultas->RepaintButton();
}
