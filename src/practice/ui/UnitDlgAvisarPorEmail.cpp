/*
 * Lets the practice remind patients by e-mail of their appointments in a date range. A search over
 * the range fills the patient, appointment and name lists, and the page is painted from them with
 * clickable zones for the two dates and the text. Sample and batch both go through
 * `AvisarPaciente`, which fills the shell's shared e-mail dialog and runs it. The batch handles
 * one patient per timer shot; while `m_procesando` is set, page clicks and new runs are ignored
 * and closing only asks the batch to stop. Dates and text are saved after each page edit, the
 * check box when the window hides.
 */
#include "practice/ui/UnitDlgAvisarPorEmail.h"

#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "platform/canvas/Canvas.h"
#include "platform/ini/IniFile.h"
#include "practice/ReminderRules.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgEmail.h"
#include "uikit/ui/UnitDlgEditText.h"
#include "uikit/ui/UnitDlgFecha.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCursor>
#include <QHideEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

using namespace agenda;

namespace {

const QString Section = QStringLiteral("DlgAvisarPorEmail");
const QColor Navy(0, 0, 128);

// Batch e-mails go to the practice's own address only in a developer build
// run with the option "Debug"; a release build always writes to the patient.
bool LoteAlRemitente()
{
#ifdef Q11_DEVELOPER_TOOLS
    return IsDebugOption();
#else
    return false;
#endif
}

// The stored dates use one fixed day/month/year pattern, unlike the "ddddd" short date painted on
// the page.
QString IniDate(TDateTime d)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), d);
}

} // namespace

TDlgAvisarPorEmail::TDlgAvisarPorEmail(ShellContext& context, QWidget* parent)
    : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgAvisarPorEmail"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    setWindowTitle(QStringLiteral("Avisa por Email"));
    resize(520, 420);
    auto* layout = new QVBoxLayout(Client);
    layout->setContentsMargins(0, 0, 0, 0);
    Fpt = new TFramePaint32(Client);
    Fpt->setObjectName(QStringLiteral("Fpt"));
    Fpt->MargenIzquierdo = 12;
    Fpt->MargenSuperior = 16;
    Fpt->MargenDerecho = 12;
    layout->addWidget(Fpt);
    Fpt->OnPaint = [this](FramePaint32Page&) { paintPage(); };
    // Only a left click over a zone acts; `HoveredZone` gives null elsewhere on the page.
    Fpt->OnMouseDown = [this](TFramePaint32& frame, QMouseEvent* event) {
        if (event->button() != Qt::LeftButton)
            return;
        if (const tZona* zona = frame.HoveredZone())
            ClickZona(zona->Id);
    };

    CbxSoloVisitasEnELRango = new QCheckBox(QStringLiteral("Solo visitas en el rango"), ImaBottom);
    CbxSoloVisitasEnELRango->setObjectName(QStringLiteral("CbxSoloVisitasEnELRango"));
    BtnVrMuestra = new PaintedImageButton(QStringLiteral("BtnVrMuestra"), ImaBottom);
    BtnVrMuestra->IconName = QStringLiteral("Ojo");
    BottomLayout()->insertWidget(0, CbxSoloVisitasEnELRango);
    BottomLayout()->insertWidget(1, BtnVrMuestra);
    BtnOK->IconName = QStringLiteral("Email");
    BtnCancelar->IconName = QStringLiteral("Salir");
    connect(CbxSoloVisitasEnELRango, &QCheckBox::clicked, this, [this] { BuscarPacientesAAvisar(); });
    connect(BtnVrMuestra, &PaintedImageButton::clicked, this, [this] { BtnVrMuestraClick(); });

    // Single shot with no delay: each batch step runs from the event loop and must start the timer
    // again, so clicks and key presses are handled between two patients.
    m_timerLote = new QTimer(this);
    m_timerLote->setSingleShot(true);
    m_timerLote->setInterval(0);
    connect(m_timerLote, &QTimer::timeout, this, [this] { pasoDelLote(); });

    // Every "today" in this dialog goes through this function object, so replacing it moves the
    // default range and the earliest start date together.
    Hoy = [] { return Today(); };
    const TraFn tra = [this](const QString& key, const QString& def) { return Tra(key, def); };
    TextoEmail = TextoEmailCodificado(
        m_context.appIni().ReadString(Section, QStringLiteral("TextoEmail"), TextoEmailPorDefecto(tra)));
    // A first range of today and tomorrow, which `showEvent` replaces with the stored one.
    FechaInicial = Hoy();
    FechaFinal = FechaInicial + 1;
    // A lone separator is the empty list: splitting it with `SkipEmptyParts` yields no patients,
    // so the painted count is 0.
    ListaDeRef = ListaDeCitas = QStringLiteral("|");
    FormCreate();
}

void TDlgAvisarPorEmail::TraducirSiCambioIdioma()
{
    setWindowTitle(Tra(QStringLiteral("Avisa por Email")));
    TraHints(BtnOK, QStringLiteral("Procesar"));
    TraHints(BtnVrMuestra, QStringLiteral("Muestra"));
    TraHints(BtnCancelar, QStringLiteral("Cerrar"));
    CbxSoloVisitasEnELRango->setText(Tra(QStringLiteral("Solo visitas en el rango")));
    for (PaintedImageButton* b : {BtnOK, BtnVrMuestra, BtnCancelar})
        BtnVrAutoSize(b);
}

// Spontaneous show events come from the window system, for example on restoring a minimised
// window. They are skipped so that the range and the list on screen stay as they were.
void TDlgAvisarPorEmail::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    if (event->spontaneous())
        return;
    ini::IniFile& ini = m_context.appIni();
    CbxSoloVisitasEnELRango->setChecked(ini.ReadBool(Section, QStringLiteral("CbxSoloVisitasEnELRango"), false));
    const TDateTime hoy = Hoy();
    const TDateTime inicial = TextToDateDef(ini.ReadString(Section, QStringLiteral("FechaInicial"), QString()), hoy);
    // The end defaults to the day after today, and `RangoAlMostrar` then has the last word on both
    // dates, since a stored range may lie in the past by now.
    const TDateTime final_ =
        TextToDateDef(ini.ReadString(Section, QStringLiteral("FechaFinal"), QString()), hoy + 1);
    const RangoAviso rango = RangoAlMostrar(inicial, final_, hoy);
    FechaInicial = rango.fechaInicial;
    FechaFinal = rango.fechaFinal;
    BuscarPacientesAAvisar();
}

void TDlgAvisarPorEmail::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        m_context.appIni().WriteBool(Section, QStringLiteral("CbxSoloVisitasEnELRango"),
                                     CbxSoloVisitasEnELRango->isChecked());
    TPatronDlg2::hideEvent(event);
}

// The callers change the members first and then save; the check box is not included because
// `hideEvent` stores it.
void TDlgAvisarPorEmail::GuardarAjustesAviso()
{
    ini::IniFile& ini = m_context.appIni();
    ini.WriteString(Section, QStringLiteral("FechaInicial"), IniDate(FechaInicial));
    ini.WriteString(Section, QStringLiteral("FechaFinal"), IniDate(FechaFinal));
    ini.WriteString(Section, QStringLiteral("TextoEmail"), TextoEmailCodificado(TextoEmail));
}

// The three lists come from one search and are replaced together, so the count and the names on
// the page agree. The search takes only the range; the check box reaches the message through
// `AvisarPaciente`.
void TDlgAvisarPorEmail::BuscarPacientesAAvisar()
{
    const PacientesAAvisar p = agenda::BuscarPacientesAAvisar(m_context.facade(), FechaInicial, FechaFinal);
    ListaDeRef = p.ListaDeRef;
    ListaDeCitas = p.ListaDeCitas;
    ListaDeNombres = p.ListaDeNombres;
    Fpt->ImaBitmapResize();
}

void TDlgAvisarPorEmail::paintPage()
{
    Canvas* canvas = Fpt->CurrentCanvas();
    if (!canvas)
        return;
    const QString shortDate = QStringLiteral("ddddd");
    Fpt->WriteField(Tra(QStringLiteral("Fecha Inicial")) + QStringLiteral(": "), FormatDateTime(shortDate, FechaInicial),
                    ZonaFechaInicial);
    Fpt->WriteField(QStringLiteral("     ") + Tra(QStringLiteral("Fecha Final")) + QStringLiteral(": "),
                    FormatDateTime(shortDate, FechaFinal), ZonaFechaFinal);

    Fpt->NewLine(1.5);
    Fpt->FontColour = Navy;
    Fpt->WriteText(Tra(QStringLiteral("Texto del Email")) + QStringLiteral(": "));
    Fpt->NewLine();
    const int h = qRound(canvas->textHeight());
    // The top left corner is taken before the text is written, because writing moves the cursor.
    const int x0 = Fpt->CursorX;
    const int y0 = Fpt->CursorY - qRound(0.2 * h);
    Fpt->FontColour = Qt::black;
    Fpt->WriteText(TextoEmailParaMemo(TextoEmail), -1, QStringLiteral("P"));
    // The clickable area can only be added once the text is written, when its last line is known.
    // It spans from 0.2 of a line above the first cursor position to 0.8 below the last: with a
    // line height of 20, 4 pixels above and 16 below.
    Fpt->Focos.Append(EdgesRect(x0, y0, Fpt->Width() - Fpt->MargenDerecho, Fpt->CursorY + qRound(0.8 * h)),
                      ZonaTextoEmail, Tra(QStringLiteral("Editar texto email...")));

    Fpt->NewLine(1.5);
    Fpt->FontColour = Navy;
    Fpt->WriteText(Tra(QStringLiteral("Pacientes con email pendientes de avisar")) + QStringLiteral(":    (")
                   + QString::number(ListaDeRef.split(u'|', Qt::SkipEmptyParts).size()) + u')');
    Fpt->NewLine();
    Fpt->FontColour = Qt::black;
    Fpt->WriteText(ListaDeNombres, -1, QStringLiteral("P"));
    Fpt->NewLine(1.5);
}

// Clicks are ignored during a batch, which reads the same dates and text for each patient. An
// unknown zone returns before anything is saved; a cancelled edit still saves and repaints, with
// unchanged values.
void TDlgAvisarPorEmail::ClickZona(int zone)
{
    if (m_procesando)
        return;
    if (zone == ZonaFechaInicial || zone == ZonaFechaFinal) {
        editarFecha(zone);
        BuscarPacientesAAvisar();
    } else if (zone == ZonaTextoEmail) {
        editarTexto();
    } else {
        return;
    }
    QToolTip::hideText();
    GuardarAjustesAviso();
    Fpt->ImaBitmapResize();
}

void TDlgAvisarPorEmail::editarFecha(int zone)
{
    TDlgFecha* dlg = DlgFecha();
    const bool final_ = zone == ZonaFechaFinal;
    // The start may not be before today, nor the end before the start.
    const TDateTime earliest = final_ ? FechaInicial : Hoy();
    const QDate previousMinimum = dlg->Cal->minimumDate();
    dlg->CaptionAlternativo = final_ ? QStringLiteral("Fecha Final") : QString();
    dlg->Txt->setText(FormatDateTime(QStringLiteral("ddddd"), final_ ? FechaFinal : FechaInicial));
    dlg->Txt->selectAll();
    dlg->Cal->setMinimumDate(ToQDate(earliest));
    dlg->ColocaSegunRaton();
    const bool ok = dlg->exec() == QDialog::Accepted;
    const QString typed = dlg->Txt->text();
    // The date dialog is obtained from `DlgFecha()` and used again later, so its minimum date and
    // caption are put back before the result is looked at, also on cancel.
    dlg->Cal->setMinimumDate(previousMinimum);
    dlg->CaptionAlternativo.clear();
    if (!ok)
        return;
    TDateTime date = 0;
    // An unreadable date, or one before the earliest allowed, keeps the old one.
    if (!TryTextToDate(typed, date) || DateOf(date) < DateOf(earliest)) {
        CallBeep();
        return;
    }
    date = DateOf(date);
    if (final_) {
        FechaFinal = date;
    } else {
        // Moving the start keeps the length of the range: from 10–12, a new start of 15 gives an
        // end of 15 + 2 = 17. The end must be computed first, while `FechaInicial` still holds the
        // old start.
        FechaFinal = date + (FechaFinal - FechaInicial);
        FechaInicial = date;
    }
}

void TDlgAvisarPorEmail::editarTexto()
{
    TDlgEditText* dlg = DlgEditText();
    dlg->resize(400, dlg->height());
    dlg->setWindowTitle(Tra(QStringLiteral("Editar texto email...")));
    dlg->M->setPlainText(TextoEmailParaMemo(TextoEmail));
    dlg->Tag = 0;
    dlg->ColocaSegunRaton();
    if (dlg->exec() == QDialog::Accepted)
        TextoEmail = TextoEmailDesdeMemo(dlg->M->toPlainText());
}

// Composes one patient's reminder and runs the e-mail dialog on it. Outside a batch the message is
// addressed to the practice's own sender address and no appointment is marked. The result steers
// the batch: `Fallo` stops it, the other values let it go on to the next patient.
TDlgAvisarPorEmail::Resultado TDlgAvisarPorEmail::AvisarPaciente(const QString& pacienteId, bool enLote)
{
    TShellWindows* windows = ShellWindows(m_context);
    if (!windows) {
        CallMessageDlgChoice(Tra(QStringLiteral("Avisa por Email")), Tra(QStringLiteral("Esta función no está disponible.")),
                             QString(), 1, false);
        return Resultado::Fallo;
    }
    const auto& live = m_context.settings().Live();
    AvisoParametros p;
    p.fechaInicial = FechaInicial;
    p.fechaFinal = FechaFinal;
    p.soloVisitasEnElRango = CbxSoloVisitasEnELRango->isChecked();
    p.textoEmail = TextoEmail;
    p.finalDeTexto = live.Email.TxtFinalDeTexto;
    TModDic& dic = m_context.dictionary();
    const AvisoPaciente aviso = ComponerAvisoPaciente(
        m_context.facade(), pacienteId, p, [this](const QString& key, const QString& def) { return Tra(key, def); },
        [&dic](const QString& f, TDateTime d) { return dic.TraFecha(f, d); });

    const QString destinatario = enLote && !LoteAlRemitente() ? aviso.email : live.Email.TxtEmailRemitente;
    // One malformed address would fail the send and stop the whole batch:
    // that patient is skipped instead.
    if (enLote && !DestinatarioValido(destinatario))
        return Resultado::DireccionMala;

    TDlgEmail& dlg = windows->DlgEmail();
    dlg.TxtDestinatario->setText(destinatario);
    dlg.TxtAsunto->setReadOnly(true);
    dlg.TxtCuerpo->setReadOnly(true);
    dlg.TxtAsunto->setText(aviso.asunto);
    dlg.TxtCuerpo->setPlainText(aviso.cuerpo);
    dlg.TxtDestinatario->setEnabled(false);
    dlg.TextoEscondido.clear();
    // In a batch the dialog works in automatic mode. The dialog is shared, so this flag and the
    // locked fields are reset right after `exec`, before any return.
    dlg.ModoAutomatico = enLote;
    dlg.exec();
    dlg.ModoAutomatico = false;
    dlg.TxtDestinatario->setEnabled(true);
    dlg.TxtAsunto->setReadOnly(false);
    dlg.TxtCuerpo->setReadOnly(false);

    // When nothing was sent, `ModoAutomaticoFinalizar` tells whether the whole batch must end or
    // only this patient is passed over.
    if (!dlg.aSidoEnviado)
        return dlg.ModoAutomaticoFinalizar ? Resultado::Fallo : Resultado::NoEnviado;
    // Marking waits until the message has been sent, so a patient whose send failed is not marked
    // as reminded.
    if (enLote)
        MarcarAvisadas(m_context.facade(), aviso.aMarcar);
    return Resultado::Enviado;
}

// The sample uses the first pending patient, or an empty id when there is none.
void TDlgAvisarPorEmail::BtnVrMuestraClick()
{
    if (m_procesando)
        return;
    const QStringList refs = ListaDeRef.split(u'|', Qt::SkipEmptyParts);
    AvisarPaciente(refs.isEmpty() ? QString() : refs.first(), false);
    BuscarPacientesAAvisar();
}

// The close button is left out on purpose: it has to stay usable to stop a running batch.
void TDlgAvisarPorEmail::habilitarBotones(bool enabled)
{
    SetBtnImaEnabled(*BtnOK, enabled);
    SetBtnImaEnabled(*BtnVrMuestra, enabled);
    CbxSoloVisitasEnELRango->setEnabled(enabled);
}

void TDlgAvisarPorEmail::BtnOKClick()
{
    if (m_procesando)
        return;
    // The batch works on its own copy of the list, so a later search that replaces `ListaDeRef`
    // does not disturb it. An empty list is fine: the first step finishes the batch at once.
    m_pendientes = ListaDeRef.split(u'|', Qt::SkipEmptyParts);
    m_omitidos.clear();
    m_cancelar = false;
    m_procesando = true;
    if (TShellWindows* windows = ShellWindows(m_context)) {
        TDlgEmail& email = windows->DlgEmail();
        m_aceptaSinCifrarOriginal = email.AceptaSinCifrar;
        m_sinCifrarAceptado.reset();
        // Wraps the dialog's callback for the length of the batch: the first call settles the
        // answer and later patients reuse it, so the question is not repeated for each message.
        // `terminarLote` puts the original back.
        email.AceptaSinCifrar = [this](const mail::SmtpOptions& options) {
            if (!m_sinCifrarAceptado)
                m_sinCifrarAceptado = !m_aceptaSinCifrarOriginal || m_aceptaSinCifrarOriginal(options);
            return *m_sinCifrarAceptado;
        };
    }
    habilitarBotones(false);
    m_timerLote->start();
}

void TDlgAvisarPorEmail::BtnCancelarClick()
{
    // During a batch, "Cerrar" and Escape stop it after the current patient.
    if (m_procesando) {
        m_cancelar = true;
        return;
    }
    TPatronDlg2::BtnCancelarClick();
}

// Qt calls this for Escape and for the window's close button, which do not pass through
// `BtnCancelarClick`, so the same check is needed here to keep the dialog open during a batch.
void TDlgAvisarPorEmail::reject()
{
    if (m_procesando) {
        m_cancelar = true;
        return;
    }
    TPatronDlg2::reject();
}

// The empty list is tested before the cancel flag, so a stop requested during the last patient
// still counts as a complete batch. Each patient is taken off the list before sending and is
// therefore tried once per batch.
void TDlgAvisarPorEmail::pasoDelLote()
{
    if (m_pendientes.isEmpty()) {
        terminarLote(false);
        return;
    }
    if (m_cancelar) {
        terminarLote(true);
        return;
    }
    const QString id = m_pendientes.takeFirst();
    const Resultado r = AvisarPaciente(id, true);
    // A bad address does not end the batch; the patient is noted as "Name Surname <address>" for
    // the message shown at the end.
    if (r == Resultado::DireccionMala) {
        const QString paciente = m_context.facade().GetReg(id);
        m_omitidos << (GetRegStr(paciente, QStringLiteral("Nombre")) + u' '
                       + GetRegStr(paciente, QStringLiteral("Apellidos"))).trimmed()
                          + QStringLiteral(" <") + GetRegStr(paciente, QStringLiteral("email")).trimmed() + u'>';
    }
    if (r == Resultado::Fallo) {
        terminarLote(true);
        return;
    }
    m_timerLote->start();
}

// Common end of the batch, complete or stopped. The flag is cleared and the callback and buttons
// are restored before the message box and the signal, so whoever reacts to them finds the dialog
// idle again.
void TDlgAvisarPorEmail::terminarLote(bool detenido)
{
    m_procesando = false;
    m_pendientes.clear();
    if (TShellWindows* windows = ShellWindows(m_context))
        windows->DlgEmail().AceptaSinCifrar = m_aceptaSinCifrarOriginal;
    m_aceptaSinCifrarOriginal = nullptr;
    habilitarBotones(true);
    // Searches again so that the page reflects the appointments marked during the batch.
    BuscarPacientesAAvisar();
    if (!m_omitidos.isEmpty())
        CallMessageDlgChoice(Tra(QStringLiteral("Avisa por Email")),
                             Tra(QStringLiteral("No se avisó a estos pacientes porque su dirección de email no es "
                                                "válida"))
                                 + QStringLiteral(":\n") + m_omitidos.join(u'\n'),
                             QString(), 1, false);
    emit loteTerminado();
    // Only a batch that ran through its list closes the dialog; after a stop or a failure it stays
    // open with the refreshed list.
    if (!detenido)
        done(QDialog::Accepted);
}
