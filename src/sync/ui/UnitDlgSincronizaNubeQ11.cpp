/*
 * Builds and drives the window that starts one manual synchronisation pass, follows it and can
 * stop it. Sincronizar gathers the ticked operations, a pending wipe and the proxy settings into
 * one request; the service then reports through onEvent, which feeds the labels, bar, log and
 * summary until the Ended event leads to endOfPass. m_running is set only between an accepted
 * request and that event, and decides whether OK, Esc and the window's close button leave at once
 * or first ask through Cancelando. Wipes must pass ConfirmWipe, which comes before the one-shot
 * flag that Sincronizar reads and clears.
 */
#include "sync/ui/UnitDlgSincronizaNubeQ11.h"

#include "core/CommandLine.h"
#include "core/Errors.h"
#include "core/MachineInfo.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/ui/ProgressPanel.h"
#include "shell/SettingsStore.h"
#include "sync/ManualPass.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each text is both the caption, once translated, and the untranslated key that OperacionMarcada
// searches for, so changing one here means changing the lookups too. An entry starting with "---"
// becomes a separator.
const char* const Operations[] = {"Borrar Nube", "Borrar Datos", "Reset Fecha UTC", "No Sincro", "--------------",
                                  "<=> Lineas"};

// A command's icon from the program's vector icons (none before they are loaded).
QIcon MenuIcon(const QString& name)
{
    // The icons are looked up at each call, so a menu filled before they are loaded gets its icons
    // at the next show.
    TDlgVectorRenders* icons = DlgVectorRenders();
    if (!icons)
        return {};
    return QIcon(QPixmap::fromImage(icons->Icon(name, 20, 20)));
}

// Orange, QColor(255, 128, 0), gives "rgb(255,128,0)". ColorProgreso uses the text both in the
// style sheet and as the key that tells whether the colour has changed.
QString ColourCss(const QColor& c)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

TDlgSincronizaNubeQ11::TDlgSincronizaNubeQ11(Environment env, QWidget* parent)
    : TPatronDlg2(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("DlgSincronizaNubeQ11"));
    GuardarTamanoAlSalir = false;
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(10, 8, 10, 4);
    column->setSpacing(4);

    LblEstado = new QLabel(Client);
    LblEstado->setObjectName(QStringLiteral("LblEstado"));
    LblEstado->setMinimumWidth(200);
    LblEstado->setTextFormat(Qt::PlainText);
    LblEstado2 = new QLabel(Client);
    LblEstado2->setObjectName(QStringLiteral("LblEstado2"));
    LblEstado2->hide();
    LbVelocidad = new QLabel(Client);
    LbVelocidad->setObjectName(QStringLiteral("LbVelocidad"));
    LbVelocidad->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbVelocidad->setMinimumWidth(90);
    auto* top = new QHBoxLayout;
    top->addWidget(LblEstado, 1);
    top->addWidget(LbVelocidad);
    column->addLayout(top);
    column->addWidget(LblEstado2);

    Pbr = new QProgressBar(Client);
    Pbr->setObjectName(QStringLiteral("Pbr"));
    Pbr->setTextVisible(false);
    Pbr->setFixedHeight(16);
    column->addWidget(Pbr);

    auto* middle = new QHBoxLayout;
    Mem = new QPlainTextEdit(Client);
    Mem->setObjectName(QStringLiteral("Mem"));
    Mem->setReadOnly(true);
    Mem->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemResumen = new QPlainTextEdit(Client);
    MemResumen->setObjectName(QStringLiteral("MemResumen"));
    MemResumen->setReadOnly(true);
    MemResumen->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemResumen->setTabStopDistance(66);
    MemResumen->setMinimumWidth(420);
    ClbOperaciones = new QListWidget(Client);
    ClbOperaciones->setObjectName(QStringLiteral("ClbOperaciones"));
    for (const char* caption : Operations) {
        auto* item = new QListWidgetItem(Tra(QString::fromUtf8(caption)), ClbOperaciones);
        // The key stays untranslated in UserRole, so lookups work in whatever language the caption
        // is shown.
        item->setData(Qt::UserRole, QString::fromUtf8(caption));
        if (QLatin1String(caption).startsWith(QLatin1String("---"))) {
            // Without flags the separator can be neither selected nor ticked, and it gets no check
            // box.
            item->setFlags(Qt::NoItemFlags);
            continue;
        }
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ClbOperaciones->setFixedWidth(170);
    // Connected after the list is filled, so setting the first check states does not call the
    // handler.
    connect(ClbOperaciones, &QListWidget::itemChanged, this, &TDlgSincronizaNubeQ11::ClbOperacionesClick);
    auto* right = new QVBoxLayout;
    right->addWidget(MemResumen, 1);
    middle->addWidget(Mem, 1);
    middle->addLayout(right);
    middle->addWidget(ClbOperaciones);
    column->addLayout(middle, 1);

    LblPulseEscParaDetener = new QLabel(Client);
    LblPulseEscParaDetener->setObjectName(QStringLiteral("LblPulseEscParaDetener"));
    LblPulseEscParaDetener->hide();

    BtnIniciar = new QPushButton(Client);
    BtnIniciar->setObjectName(QStringLiteral("BtnIniciar"));
    connect(BtnIniciar, &QPushButton::clicked, this, &TDlgSincronizaNubeQ11::Sincronizar);
    BtnPumComandos = new QPushButton(QStringLiteral("..."), Client);
    BtnPumComandos->setObjectName(QStringLiteral("BtnPumComandos"));
    BtnPumComandos->setFixedWidth(32);
    BtnDetalles = new PaintedImageButton(QStringLiteral("BtnDetalles"), this);
    connect(BtnDetalles, &PaintedImageButton::clicked, this, &TDlgSincronizaNubeQ11::BtnDetallesClick);
    BottomLayout()->insertWidget(0, LblPulseEscParaDetener, 1);
    BottomLayout()->insertWidget(1, BtnIniciar);
    BottomLayout()->insertWidget(2, BtnPumComandos);
    BottomLayout()->insertWidget(3, BtnDetalles);
    // The dialog is left through BtnOK, Esc or the window's close button; each has its own
    // override that handles a running pass.
    BtnCancelar->hide();

    PumComandos = new QMenu(this);
    PumComandos->setObjectName(QStringLiteral("PumComandos"));
    MnuResetUTCLastSincro = PumComandos->addAction(QString());
    MnuDeleteDataInRemote = PumComandos->addAction(QString());
    MnuDeleteFullRemoteData = PumComandos->addAction(QString());
    PumComandos->addSeparator();
    MnuHacerSincroAlIniciarYCerrarElPrograma = PumComandos->addAction(QString());
    MnuHacerSincroAlIniciarYCerrarElPrograma->setCheckable(true);
    connect(PumComandos, &QMenu::aboutToShow, this, &TDlgSincronizaNubeQ11::PumComandosPopup);
    connect(BtnPumComandos, &QPushButton::clicked, this, [this] { PumComandos->popup(QCursor::pos()); });
    // Ticking the operation is how a full pass is asked for: Sincronizar reads it from the list,
    // and endOfPass unticks it once a pass is done.
    connect(MnuResetUTCLastSincro, &QAction::triggered, this, [this] {
        OperacionMarcada(QStringLiteral("Reset Fecha UTC"))->setCheckState(Qt::Checked);
        Sincronizar();
    });
    connect(MnuDeleteDataInRemote, &QAction::triggered, this, [this] { RunWipe(false); });
    connect(MnuDeleteFullRemoteData, &QAction::triggered, this, [this] { RunWipe(true); });
    connect(MnuHacerSincroAlIniciarYCerrarElPrograma, &QAction::triggered, this,
            &TDlgSincronizaNubeQ11::ToggleStartAndClose);
#ifdef Q11_DEVELOPER_TOOLS
    MnuDebugRegistrarFicheros = PumComandos->addAction(QStringLiteral("[Debug] RegistrarFicheros..."));
    MnuDebugRegistrarFicheros->setObjectName(QStringLiteral("MnuDebugRegistrarFicheros"));
    MnuDebugRegistrarFicheros->setVisible(IsDebugOption());
    connect(MnuDebugRegistrarFicheros, &QAction::triggered, this, [this] { MnuDebugRegistrarFicherosClick(); });
#endif

    // OpenFor starts this timer just before exec(), whose event loop fires it about 100 ms later,
    // when the window is already up.
    TimerSincro.setInterval(100);
    TimerSincro.setSingleShot(true);
    // Closed before its start, the dialog starts nothing.
    connect(this, &QDialog::finished, &TimerSincro, &QTimer::stop);
    connect(&TimerSincro, &QTimer::timeout, this, [this] {
        if (!AutoStartAfterShow)
            return;
        // Cleared before the pass starts, so one OpenFor leads to one automatic start at most.
        AutoStartAfterShow = false;
        Sincronizar();
    });

    // The callback captures this dialog, so the service must outlive it for the destructor to take
    // the callback out again. Without a service the dialog still opens, but Sincronizar returns at
    // once.
    if (m_env.sync)
        m_env.sync->onManualEvent = [this](const ManualPassEvent& e) { onEvent(e); };

    setMinimumWidth(823);
    setMaximumWidth(823);
    resize(823, FullHeight);
    // The height is FullHeight at this point, so the toggle goes to the compact layout. With the
    // debug option the full layout stays.
    if (!m_env.debug)
        BtnDetallesClick();
    FormCreate();
}

#ifdef Q11_DEVELOPER_TOOLS
// Collects the matching files first, so the total is known for the progress text, then hands them
// over one by one. The result counts the files handed over before the end or a cancel; it is 0
// when the callback or the data root is not set.
int TDlgSincronizaNubeQ11::MnuDebugRegistrarFicherosClick()
{
    if (!m_env.registrarFichero || m_env.dataRoot.isEmpty())
        return 0;
    static const char* const masks[] = {"Datos/FotoReceta*.JPG", "Recursos/LogoOrvaneWeb.JPG", "Menzora/*.VM11W",
                                        "Menzora/Logo.JPG",      "Bancos/*.VM11B",             "Recursos/*.VM8C",
                                        "DietasCarpeta/*.VM11D"};
    QStringList files;
    for (const char* mask : masks) {
        // Splits each mask into folder and name pattern: "Datos/FotoReceta*.JPG" becomes the
        // folder Datos under the data root and the pattern "FotoReceta*.JPG". Subfolders are not
        // searched, and a folder that does not exist adds no files.
        const QFileInfo pattern(QDir(m_env.dataRoot).filePath(QString::fromLatin1(mask)));
        const QDir folder(pattern.path());
        for (const QString& name : folder.entryList({pattern.fileName()}, QDir::Files, QDir::Name))
            files << folder.filePath(name);
    }
    const QString escape = Tra(QStringLiteral("Pulse \"Escape\" para cancelar"));
    qint64 shown = 0;
    int done = 0;
    for (const QString& file : files) {
        // The panel is refreshed at most every 250 ms, so that many small files do not spend their
        // time on repainting. Escape is noticed only at these refreshes, before the next file is
        // handed over.
        if (TickCountMs() - shown >= 250) {
            shown = TickCountMs();
            if (WaitPanelStep(WaitPanel, QStringLiteral("Registro: ") + QString::number(done) + QStringLiteral(" de ")
                                             + QString::number(files.size()) + QStringLiteral("\r\n\r\n") + escape))
                break;
        }
        m_env.registrarFichero(file);
        ++done;
    }
    WaitPanelHide(WaitPanel);
    return done;
}
#endif

TDlgSincronizaNubeQ11::~TDlgSincronizaNubeQ11()
{
    // The service would otherwise keep a callback into a destroyed dialog and call it at the next
    // event.
    if (m_env.sync)
        m_env.sync->onManualEvent = nullptr;
}

// Compares with the untranslated key and returns the first item that contains the text, so a
// search text must not also occur in an earlier entry. It throws rather than return null, which is
// why callers use the result unchecked.
QListWidgetItem* TDlgSincronizaNubeQ11::OperacionMarcada(const QString& text) const
{
    for (int i = 0; i < ClbOperaciones->count(); ++i) {
        QListWidgetItem* item = ClbOperaciones->item(i);
        if (item->data(Qt::UserRole).toString().contains(text, Qt::CaseInsensitive))
            return item;
    }
    throw AppError(QStringLiteral("E84dsn: Operation not found = \"") + text + u'"');
}

// Switches between the two layouts, judging by the current height: at 567 it goes to 131 and hides
// the log, summary and operations; at 131 it goes back to 567 and shows them.
void TDlgSincronizaNubeQ11::BtnDetallesClick()
{
    // The compact height shows the status line, the bar and the rate; the
    // full one the log, the summary and the operations too.
    const bool full = height() < FullHeight;
    // Minimum and maximum get the same value, so the user cannot drag the window to a height
    // between the two layouts.
    setMinimumHeight(full ? FullHeight : CompactHeight);
    setMaximumHeight(full ? FullHeight : CompactHeight);
    resize(width(), full ? FullHeight : CompactHeight);
    for (QWidget* w : {static_cast<QWidget*>(Mem), static_cast<QWidget*>(MemResumen),
                       static_cast<QWidget*>(ClbOperaciones)})
        w->setVisible(full);
}

// Blocks in exec() until the dialog closes. The tick for a full pass survives the reset in
// FormShow, which does not touch that operation.
void TDlgSincronizaNubeQ11::OpenFor(bool startAndClose, bool full)
{
    AutoStartAfterShow = startAndClose;
    CerrarAlTerminar = startAndClose;
    if (full)
        OperacionMarcada(QStringLiteral("Reset Fecha UTC"))->setCheckState(Qt::Checked);
    Mem->clear();
    // Starting and closing by itself, the dialog waits for no one (an
    // unattended run leaves it open until its pass ends).
    setProperty("closesItself", startAndClose);
    // Must come before exec(), which returns only when the dialog has closed.
    if (startAndClose)
        TimerSincro.start();
    exec();
}

void TDlgSincronizaNubeQ11::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    FormShow();
}

// Resets the window at each show, not just the first, and sets the texts here so that they follow
// the current language.
void TDlgSincronizaNubeQ11::FormShow()
{
    setWindowTitle(Tra(QStringLiteral("Sincronizar Datos")));
    // Shown again while a pass runs, the window must keep its log, bar and cancel state.
    if (m_running)
        return;
    LbVelocidad->clear();
    // QProgressBar shows a moving busy indicator for the range 0 to 0; the range 0 to 1 with value
    // 0 gives an empty bar.
    Pbr->setRange(0, 1);
    Pbr->setValue(0);
    Pbr->setStyleSheet(QString());
    // The style sheet and this property are reset together. If the property kept the old colour,
    // ColorProgreso would take it as already applied and leave the bar unstyled.
    Pbr->setProperty("colour", QVariant());
    Mem->clear();
    MemResumen->clear();
    LblEstado->clear();
    EstaCancelando = false;
    BtnDetalles->setVisible(false);
    BtnOK->SetHint(Tra(QStringLiteral("Cerrar")) + u'|');
    BtnVrAutoSize(BtnOK);
    HelpKeyword = QStringLiteral("Salir");
    BtnIniciar->setText(Tra(QStringLiteral("Iniciar &Sincro")));
    BtnDetalles->SetHint(Tra(QStringLiteral("Ver Detalles")) + u'|');
    LblPulseEscParaDetener->setText(Tra(QStringLiteral("Pulse \"Esc\" para detener el proceso.")));
    MnuResetUTCLastSincro->setText(Tra(QStringLiteral("Hacer Sincronización completa ahora")));
    MnuDeleteDataInRemote->setText(Tra(QStringLiteral("Borrar solo datos de la sincro")) + QStringLiteral("..."));
    MnuDeleteFullRemoteData->setText(Tra(QStringLiteral("Borrar datos y archivos de la sincro")) + QStringLiteral("..."));
    MnuHacerSincroAlIniciarYCerrarElPrograma->setText(Tra(QStringLiteral("Hacer Sincro al iniciar y al cerrar  el programa")));
    // The check mark has to be right before PonIconosDeComandos runs below, because the On or Off
    // icon is chosen from it.
    if (m_env.settings)
        MnuHacerSincroAlIniciarYCerrarElPrograma->setChecked(
            m_env.settings->Live().Ajustes.BtnChkSincroNubeAlIniciarYCerrar);
    // Exchanging records is ticked again at each show, so unticking it lasts only until the dialog
    // is next opened.
    OperacionMarcada(QStringLiteral("<=> Lineas"))->setCheckState(Qt::Checked);
    PonIconosDeComandos();
    AsegurateQueNoEsteFuera();
}

void TDlgSincronizaNubeQ11::PonIconosDeComandos()
{
    MnuResetUTCLastSincro->setIcon(MenuIcon(QStringLiteral("Sincronizar")));
    MnuDeleteDataInRemote->setIcon(MenuIcon(QStringLiteral("Datos+_Eliminar")));
    MnuDeleteFullRemoteData->setIcon(MenuIcon(QStringLiteral("Nube+_Eliminar")));
    PonIconoDeInicioYCierre();
}

void TDlgSincronizaNubeQ11::PonIconoDeInicioYCierre()
{
    // The switch shows its state in its icon too.
    MnuHacerSincroAlIniciarYCerrarElPrograma->setIcon(MenuIcon(
        MnuHacerSincroAlIniciarYCerrarElPrograma->isChecked() ? QStringLiteral("On") : QStringLiteral("Off")));
}

// Sets or extends the status line and, with toLog, also the log. With append the text continues
// the last log line; otherwise it starts a new one.
void TDlgSincronizaNubeQ11::MostrarEstado(const QString& text, bool append, bool toLog)
{
    LblEstado->setText(append ? LblEstado->text() + text : text);
    if (!toLog)
        return;
    // An empty log has no line to continue, so the text goes in as its first line. The cursor is a
    // copy, so moving it to the end leaves the one in the view where it was.
    if (append && !Mem->document()->isEmpty()) {
        QTextCursor cursor = Mem->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    } else {
        Mem->appendPlainText(text);
    }
}

void TDlgSincronizaNubeQ11::MostrarResumen(const ManualPassSummary& summary)
{
    QString text = ManualSummaryText(summary);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    MemResumen->setPlainText(text.trimmed());
}

void TDlgSincronizaNubeQ11::ColorProgreso(ManualPassEvent::Colour colour)
{
    QColor c;
    switch (colour) {
    // Keep leaves the bar as it is, so progress can be reported without a change of colour.
    case ManualPassEvent::Colour::Keep: return;
    case ManualPassEvent::Colour::Orange: c = QColor(255, 128, 0); break;
    case ManualPassEvent::Colour::Green: c = QColor(0, 128, 0); break;
    case ManualPassEvent::Colour::Red: c = QColor(Qt::red); break;
    }
    // The end states colour bar and background alike, so that a stopped pass
    // (its bar at 0) reads red at a glance; while records are exchanged the
    // orange bar runs over white.
    if (Pbr->property("colour").toString() == ColourCss(c))
        return; // a style sheet is costly to apply again
    const QString background = colour == ManualPassEvent::Colour::Orange ? QStringLiteral("white") : ColourCss(c);
    Pbr->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid gray; background: %1; } "
                                      "QProgressBar::chunk { background: %2; }")
                           .arg(background, ColourCss(c)));
    Pbr->setProperty("colour", ColourCss(c));
}

void TDlgSincronizaNubeQ11::onEvent(const ManualPassEvent& e)
{
    switch (e.kind) {
    case ManualPassEvent::Kind::Status:
        MostrarEstado(e.text, e.append, e.toLog);
        break;
    case ManualPassEvent::Kind::Rate:
        // A rate of zero or less empties the label instead of showing "0/s".
        LbVelocidad->setText(e.value > 0 ? SizeToText(e.value) + QStringLiteral("/s") : QString());
        break;
    case ManualPassEvent::Kind::Progress:
        ColorProgreso(e.colour);
        // QProgressBar works with int, so 64-bit counts are capped at INT_MAX, 2147483647, rather
        // than wrapping to negative numbers.
        Pbr->setRange(0, int(std::min<qint64>(e.maximum, INT_MAX)));
        Pbr->setValue(int(std::min<qint64>(e.value, INT_MAX)));
        break;
    case ManualPassEvent::Kind::Summary:
        MostrarResumen(e.summary);
        break;
    case ManualPassEvent::Kind::Ended:
        endOfPass(e);
        break;
    }
}

// Starts a pass from the state of the list and the wipe flags. It does nothing while a pass runs
// or without a service; callers that need to know whether it started look at m_running afterwards.
void TDlgSincronizaNubeQ11::Sincronizar()
{
    if (m_running || !m_env.sync)
        return;
    ManualPassRequest r;
    r.full = OperacionMarcada(QStringLiteral("Reset Fecha UTC"))->checkState() == Qt::Checked;
    r.listOnly = OperacionMarcada(QStringLiteral("No Sincro"))->checkState() == Qt::Checked;
    r.records = OperacionMarcada(QStringLiteral("<=> Lineas"))->checkState() == Qt::Checked;
    // If both flags are set, the wider wipe wins.
    if (BorrarNube)
        r.wipe = ManualPassRequest::Wipe::RecordsAndFiles;
    else if (BorrarNubeSoloDatos)
        r.wipe = ManualPassRequest::Wipe::RecordsOnly;
    // Cleared before the request is made, so one confirmation covers one attempt: if the service
    // refuses it, the wipe is not carried over to a later ordinary pass.
    BorrarNube = false;
    BorrarNubeSoloDatos = false;
    if (m_env.settings) {
        const auto& proxy = m_env.settings->Live().Proxy;
        r.proxyEnabled = proxy.CbxProxyEnabled;
        r.proxyHost = proxy.TxtProxyHost;
        r.proxyPort = proxy.TxtProxyPort;
        r.proxyAuthentication = proxy.CbxProxyRequireAuthentication;
        r.proxyUser = proxy.TxtProxyUser;
        r.proxyPassword = proxy.TxtProxyPassword;
    }
    if (m_env.userName)
        r.userName = m_env.userName();
    r.machineGuid = GetMachineGuid();

    // A cancel left over from the last pass would make Detener return without stopping this one.
    EstaCancelando = false;
    LblEstado2->clear();
    Mem->clear();
    Pbr->setStyleSheet(QString());
    Pbr->setProperty("colour", QVariant());
    AsegurateQueNoEsteFuera();
    // A refused request leaves m_running false and the buttons enabled, so the user can try again.
    // The notice goes to the status line only.
    if (!m_env.sync->requestDialogPass(r)) {
        MostrarEstado(Tra(QStringLiteral("Hay una sincronización en curso.")), false, false);
        return;
    }
    m_running = true;
    BtnIniciar->setEnabled(false);
    BtnPumComandos->setEnabled(false);
    LblPulseEscParaDetener->show();
}

// Runs once per accepted pass. The state and buttons are released first, because the error message
// below is modal and the user must find a dialog that is no longer busy. Closing comes last, after
// onPassEnded has been told.
void TDlgSincronizaNubeQ11::endOfPass(const ManualPassEvent& e)
{
    m_running = false;
    LbVelocidad->clear();
    BtnIniciar->setEnabled(true);
    BtnPumComandos->setEnabled(true);
    LblPulseEscParaDetener->hide();
    // After a failed or stopped pass the tick stays, so the next start is again a full one.
    if (e.end == ManualPassEvent::End::Done)
        OperacionMarcada(QStringLiteral("Reset Fecha UTC"))->setCheckState(Qt::Unchecked);
    // The caption is set only by the menu's wipes. It is cleared here so that the next pass does
    // not report the same wipe as finished.
    if (!m_wipeCaption.isEmpty()) {
        MostrarEstado(m_wipeCaption + QStringLiteral(" FINALIZADO"), false, true);
        m_wipeCaption.clear();
    }
    if (e.end == ManualPassEvent::End::Failed)
        CallMessageDlgChoice(QStringLiteral("Error in Synchro"), e.text, Tra(QStringLiteral("Cerrar")), 1, false);
    if (onPassEnded)
        onPassEnded(e.end == ManualPassEvent::End::Done, e.tookWebTexts);
    // Closes either because the dialog was opened to close itself or because the user asked to
    // leave during the pass.
    if ((CerrarAlTerminar || m_closeWhenEnded) && isVisible()) {
        m_closeWhenEnded = false;
        accept();
    }
}

// With no pass running it asks nothing and returns the last cancel state. Choosing to stop only
// requests it: m_running stays true until the Ended event arrives. Answering No keeps an earlier
// cancel, so the result can still be true.
bool TDlgSincronizaNubeQ11::Cancelando()
{
    if (!m_running)
        return EstaCancelando;
    const int answer = CallMessageDlgChoice(
        Tra(QStringLiteral("381"), QStringLiteral("Detener Proceso")),
        Tra(QStringLiteral("382"), QStringLiteral("¿Desea detener el proceso de Sincronización de Datos sin haber sido "
                                                  "terminado?. (Podrá reiniciarlo mas tarde).")),
        Tra(QStringLiteral("383"), QStringLiteral("Sí=Detiene el proceso sin terminar|No=Continua el proceso")), 1,
        false);
    // The pass can end while the question is open, since events are still handled then; in that
    // case there is nothing left to stop and the answer is dropped.
    if (answer == 1 && m_running) {
        EstaCancelando = true;
        m_env.sync->stopDialogPass();
    }
    return EstaCancelando;
}

void TDlgSincronizaNubeQ11::Detener()
{
    // A stop that is already under way is not requested a second time.
    if (!m_running || EstaCancelando)
        return;
    EstaCancelando = true;
    m_closeWhenEnded = true;
    m_env.sync->stopDialogPass();
}

void TDlgSincronizaNubeQ11::BtnOKClick()
{
    if (!m_running) {
        accept();
        return;
    }
    // During a pass the dialog closes once the pass has stopped.
    if (Cancelando())
        m_closeWhenEnded = true;
}

void TDlgSincronizaNubeQ11::BtnCancelarClick()
{
    if (m_running)
        Cancelando();
    else
        TPatronDlg2::BtnCancelarClick();
}

// Esc arrives here. Unlike OK and the window's close button it only offers to stop the pass and
// does not ask for the dialog to close afterwards.
void TDlgSincronizaNubeQ11::reject()
{
    if (m_running) {
        Cancelando();
        return;
    }
    TPatronDlg2::reject();
}

void TDlgSincronizaNubeQ11::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        // The close is refused first, since the window has to stay to receive the Ended event;
        // m_closeWhenEnded then lets endOfPass close it.
        event->ignore();
        if (Cancelando())
            m_closeWhenEnded = true;
        return;
    }
    TPatronDlg2::closeEvent(event);
}

void TDlgSincronizaNubeQ11::PumComandosPopup()
{
    // A callback that is not set counts as no server copy, so the commands stay enabled. It is
    // asked each time the menu opens, so the answer is current.
    const bool serverCopy = m_env.serverCopy && m_env.serverCopy();
    MnuDeleteDataInRemote->setEnabled(!serverCopy);
    MnuDeleteFullRemoteData->setEnabled(!serverCopy);
    MnuHacerSincroAlIniciarYCerrarElPrograma->setEnabled(!serverCopy);
}

bool TDlgSincronizaNubeQ11::ConfirmWipe()
{
    const QString text =
        Tra(QStringLiteral("186"),
            QStringLiteral("El borrado de los datos de la sincro no implica el borrado de los datos que existan en su "
                           "ordenador. Si desea borrar los datos del mismo deberá hacerlo manualmente en el directorio "
                           "de datos que se indica y reinstalar el programa.\r\n\r\nLas opciones de sincronización "
                           "automática se desactivarán para evitar la misma al cerrar o abrir el programa.\r\n"));
    const int answer = CallMessageDlgChoice(
        Tra(QStringLiteral("185"), QStringLiteral("Borrar Datos")), text,
        Tra(QStringLiteral("187"), QStringLiteral("Continuar=Borra Datos|Cancelar=Detiene el proceso de borrado.")), 2,
        false);
    if (answer != 1)
        return false;
    // Accepting also switches off and saves automatic synchronisation, as the question announces.
    // This happens before the wipe starts and is not undone if the pass is then refused or fails.
    SwitchOffStartAndClose();
    return true;
}

void TDlgSincronizaNubeQ11::SwitchOffStartAndClose()
{
    // setChecked does not emit triggered, so ToggleStartAndClose and its message do not run; the
    // setting has to be stored by the next call.
    MnuHacerSincroAlIniciarYCerrarElPrograma->setChecked(false);
    setStartAndClose(false);
}

// The icon is taken from the check mark, not from the parameter, so callers must have set the mark
// first. Without a settings store only the icon changes.
void TDlgSincronizaNubeQ11::setStartAndClose(bool on)
{
    PonIconoDeInicioYCierre();
    if (!m_env.settings)
        return;
    m_env.settings->Live().Ajustes.BtnChkSincroNubeAlIniciarYCerrar = on;
    m_env.settings->Grabar();
}

// True means that the user confirmed, not that a pass is running: the service may still have
// refused it.
bool TDlgSincronizaNubeQ11::RunWipe(bool recordsAndFiles)
{
    if (m_running || !ConfirmWipe())
        return false;
    QAction* item = recordsAndFiles ? MnuDeleteFullRemoteData : MnuDeleteDataInRemote;
    (recordsAndFiles ? BorrarNube : BorrarNubeSoloDatos) = true;
    // Set before Sincronizar so that it is there when the pass ends, but written to the log only
    // afterwards, because Sincronizar clears the log. The closing line then reads, untranslated,
    // "Borrar solo datos de la sincro... FINALIZADO".
    m_wipeCaption = item->text();
    Sincronizar();
    // The caption is the first line of the pass's log.
    if (m_running)
        MostrarEstado(m_wipeCaption, false, true);
    else
        m_wipeCaption.clear();
    return true;
}

void TDlgSincronizaNubeQ11::ToggleStartAndClose()
{
    // The action has toggled its own check mark already.
    const bool on = MnuHacerSincroAlIniciarYCerrarElPrograma->isChecked();
    setStartAndClose(on);
    CallMessageDlgChoice(Tra(QStringLiteral("433"), QStringLiteral("Sincronización Automática")),
                         Tra(QStringLiteral("434"), QStringLiteral("La función que realiza una sincronización de datos "
                                                                   "al iniciar y finalizar el programa esta ahora"))
                             + u' ' + Tra(on ? QStringLiteral("ACTIVA") : QStringLiteral("INACTIVA")),
                         Tra(QStringLiteral("Cerrar")), 1, false);
}

// Makes the two wipe entries work like buttons: ticking one asks, removes the tick whatever the
// answer, and starts the pass if confirmed. Other entries just keep their state until Sincronizar
// reads it.
void TDlgSincronizaNubeQ11::ClbOperacionesClick(QListWidgetItem* item)
{
    if (m_listGuard || !item)
        return;
    const QString key = item->data(Qt::UserRole).toString();
    const bool wipeItem = key == u"Borrar Nube" || key == u"Borrar Datos";
    if (!wipeItem || item->checkState() != Qt::Checked)
        return;
    // A wipe from the list asks first, as the commands do.
    const bool all = OperacionMarcada(QStringLiteral("Borrar Nube"))->checkState() == Qt::Checked;
    const bool go = !m_running && ConfirmWipe();
    // The two changes below emit itemChanged again; the guard makes the handler ignore them. The
    // choice between the wipes was read beforehand, as both ticks are gone after this.
    m_listGuard = true;
    OperacionMarcada(QStringLiteral("Borrar Nube"))->setCheckState(Qt::Unchecked);
    OperacionMarcada(QStringLiteral("Borrar Datos"))->setCheckState(Qt::Unchecked);
    m_listGuard = false;
    if (!go)
        return;
    (all ? BorrarNube : BorrarNubeSoloDatos) = true;
    Sincronizar();
}
