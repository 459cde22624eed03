#include "shell/ui/UnitFrmMDI.h"

#include "shell/AccessRights.h"

#include "core/ColourScheme.h"
#include "core/Files.h"
#include "core/LogFile.h"
#include "core/MachineInfo.h"
#include "core/UnitModDic.h"
#include "shell/ChatCounter.h"
#include "shell/CloudCycle.h"
#include "shell/CloudSyncService.h"
#include "shell/StartupModules.h"
#include "shell/UnitData_Q11.h"
#include "shell/ui/UnitFrmFondo.h"
#include "core/ProcessHooks.h"
#include "platform/canvas/ImageCanvas.h"
#include "core/UnitModDic.h"
#include "platform/ini/IniFile.h"
#include "shell/DietOpener.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/TitleBar.h"
#include "shell/PatientBarHost.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsDialogRules.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/BarraMenu.h"
#include "shell/ui/BtnNubeRT.h"
#include "shell/ui/PumDebug.h"
#include "shell/ui/HintPanel.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/SharedChoiceMenus.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/UnderlineLabel.h"
#include "shell/ui/WhatsAppOpener.h"
#include "shell/PatientLinks.h"
#include "shell/PostStartLinks.h"
#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Identifiers.h"
#include "core/NumberText.h"
#include "core/ui/ProgressPanel.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "shell/MainMenuRules.h"
#include "uikit/ui/ButtonAnimation.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QPointer>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QDir>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The title bar, painted from the session and the loaded patient.
class TitleBarWidget : public QWidget
{
public:
    QWidget* cloudButton = nullptr;

    TitleBarWidget(ShellContext& context, QWidget* parent) : QWidget(parent), m_context(context)
    {
        setObjectName(QStringLiteral("BarraTitulo"));
        setFixedHeight(41);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PainterCanvas canvas(p, size());
        TitleBarContent c;
        c.centro = m_context.session().Centro();
        c.doctor = m_context.session().Doctor();
        c.sessionExists = true;
        c.patientName = m_context.facade().NombrePaciente;
        if (cloudButton && cloudButton->isVisible())
            c.cloudButtonLeft = cloudButton->x();
        c.background = MainWindowScheme::BarraTitulo();
        c.font = QFont(DesignFontFamily());
        BarraTituloPaint(canvas, c);
    }

private:
    ShellContext& m_context;
};

// The patient bar's splitter (`BtnResizeBarraPacientes`): dragging with the
// left button sets the bar's width (300 to 600 pixels); the release stores it.
class BarSplitter : public QWidget
{
public:
    BarSplitter(QWidget* bar, std::function<void(int)> store) : QWidget(bar), m_bar(bar), m_store(std::move(store))
    {
        setObjectName(QStringLiteral("BtnResizeBarraPacientes"));
        setFixedWidth(8);
        setCursor(Qt::SizeHorCursor);
        setAutoFillBackground(true);
    }

protected:
    void enterEvent(QEnterEvent*) override { fill(Palette().ColorRelleno); }
    void leaveEvent(QEvent*) override { fill(m_bar->palette().color(QPalette::Window)); }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_grabX = event->position().toPoint().x();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const int width = std::clamp(m_bar->width() + event->position().toPoint().x() - m_grabX, 300, 600);
        m_bar->resize(width, m_bar->height());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_store(m_bar->width());
    }

private:
    void fill(const QColor& colour)
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
    }
    QWidget* m_bar;
    std::function<void(int)> m_store;
    int m_grabX = 0;
};

} // namespace

// A QTimer of the window seen by the cycles.
class TFrmMDI::Timer : public CycleTimer
{
public:
    explicit Timer(QTimer& timer) : m_timer(timer) {}
    void stop() override { m_timer.stop(); }
    void start(int intervalMs) override { m_timer.start(intervalMs); }
    int interval() const override { return m_timer.interval(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer& m_timer;
};

// What the cloud-status cycle reads and touches of the window and the program.
class TFrmMDI::CycleWorld : public CloudCycleWorld
{
public:
    explicit CycleWorld(TFrmMDI& window) : m_window(window) {}
    bool buttonVisible() const override { return m_window.BtnNubeRT->isVisibleTo(&m_window); }
    QPoint mousePosition() const override { return QCursor::pos(); }
    QString computeHashPcAndPath() const override
    {
        return HashPcAndPath(GetMachineId(), m_window.context().dataRoot());
    }
    QString record(qint64 id) override { return m_window.context().facade().GetReg(id); }
    qint64 countChangesSince(TDateTime since) override { return CountChangesSince(m_window.context().data(), since); }
    qint64 patientOnScreen() const override { return m_window.context().facade().IdPacienteActual(); }
    void repaintButton() override
    {
        TNubeRTCycle& c = m_window.NubeRT();
        CloudSyncService* w = workers();
        TModDic& dic = m_window.context().dictionary();
        m_window.BtnNubeRT->SetEstado(c.Estado, c.aSubir, w ? w->aBajar() : -1,
                                      [&dic](const QString& s) { return dic.Tra(s); },
                                      dic.Str(484, QStringLiteral("Hay %s para subir\r\ny %s para bajar")));
    }
    void showChangedElsewhere() override
    {
        if (PatientFilePageHook* page = m_window.context().moduleHooks().filePage)
            page->showChangesPanel(m_window.context().dictionary().Tra(QStringLiteral("Cambiado")));
    }
    CloudSyncService* workers() const override { return m_window.context().moduleHooks().cloudSync; }
    void log(const QString& line) override { AppendToLog(line); }

private:
    TFrmMDI& m_window;
};

TFrmMDI::TFrmMDI(ShellContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_redrawLock([this](bool on) {
          ClientArea->setUpdatesEnabled(on);
          if (on)
              ClientArea->repaint();
      })
{
    setObjectName(QStringLiteral("FrmMDI"));
    setWindowTitle(QStringLiteral("Q11"));
    auto* window = new QWidget(this);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new TitleBarWidget(context, window);
    BarraTitulo = title;
    column->addWidget(BarraTitulo);
    auto* titleRow = new QHBoxLayout(BarraTitulo);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addStretch(1);
#ifdef Q11_DEVELOPER_TOOLS
    if (IsDebugOption()) {
        auto* debug = new QPushButton(QStringLiteral("DEBUG"), BarraTitulo);
        debug->setObjectName(QStringLiteral("BtnDebug"));
        QMenu* pum = BuildPumDebug(*this, this);
        connect(debug, &QPushButton::clicked, this, [pum] { pum->popup(QCursor::pos()); });
        titleRow->addWidget(debug, 0, Qt::AlignTop);
    }
#endif
    BtnNubeRT = new TBtnNubeRT(BarraTitulo);
    titleRow->addWidget(BtnNubeRT, 0, Qt::AlignTop);
    BtnNubeRT->setVisible(context.session().ConServidorLocal() && context.session().SincroEnVivo());
    title->cloudButton = BtnNubeRT;
    BtnNubeRT->clicked = [this] { BtnNubeRTClick(); };
    auto* central = new QWidget(window);
    column->addWidget(central, 1);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BarraMenu = new TBarraMenu(central);
    row->addWidget(BarraMenu);
    ClientArea = new QWidget(central);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    // The module windows lie on top of each other in the module area, the
    // one in front covering the others, as the child windows of a frame do.
    auto* fill = new QStackedLayout(ClientArea);
    fill->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QDir::toNativeSeparators(context.dataRoot()), ClientArea);
    label->setObjectName(QStringLiteral("LblDataRoot"));
    label->setAlignment(Qt::AlignCenter);
    fill->addWidget(label);
    row->addWidget(ClientArea, 1);
    setCentralWidget(window);
    BarraPacientes = new QWidget(central);
    BarraPacientes->setObjectName(QStringLiteral("BarraPacientes"));
    BarraPacientes->hide();
    if (PatientListFrame* list = context.moduleHooks().patientListFrame) {
        PatientListEvents events;
        events.mouseDown = [this](const QPoint& p) { PatientBar().FptListaImaMouseDown(p); };
        events.keyDown = [this](int& key, Qt::KeyboardModifiers m) { PatientBar().FramePacientes2TxtFiltroKeyDown(key, m); };
        events.keyPress = [this](QChar& key) { PatientBar().FramePacientes2TxtFiltroKeyPress(key); };
        if (QWidget* frame = list->embed(BarraPacientes, std::move(events))) {
            auto* fill = new QHBoxLayout(BarraPacientes);
            fill->setContentsMargins(0, 0, 0, 0);
            fill->setSpacing(0);
            fill->addWidget(frame, 1);
            fill->addWidget(new BarSplitter(BarraPacientes, [this](int width) {
                m_context.appIni().WriteInteger(objectName(), QStringLiteral("BarraPacientes_Width"), width);
            }));
        }
    }
    PnlHintMenu = new THintPanel(central);
    PnlHintMenu->PacientesHeight = 43;
    // Underlined under the pointer; a click opens the support chat.
    auto* chats = new UnderlineLabel(BarraTitulo);
    chats->clicked = [this] { LblChatsClick(); };
    chats->setCursor(Qt::PointingHandCursor);
    LblChats = chats;
    LblChats->setObjectName(QStringLiteral("LblChats"));
    LblChats->hide();
    titleRow->insertWidget(1, LblChats, 0, Qt::AlignVCenter);
    MenuDispatch = new MainMenuDispatch(*this, context);
    DebugLog = new QPlainTextEdit(central);
    DebugLog->setObjectName(QStringLiteral("DebugLog"));
    DebugLog->setReadOnly(true);
    DebugLog->setFixedWidth(400);
    DebugLog->hide();
    DebugLog->viewport()->installEventFilter(this);
    row->addWidget(DebugLog);
    for (PaintedImageButton* b : BarraMenu->findChildren<PaintedImageButton*>())
        b->installEventFilter(this);
    connect(BarraMenu->BtnVrBarraHistorico, &PaintedImageButton::clicked, this, &TFrmMDI::BtnVrBarraHistoricoClick);
    connect(BarraMenu->BtnVrBarraDerecha, &PaintedImageButton::clicked, this, &TFrmMDI::BtnVrBarraDerechaClick);
    connect(BarraMenu->BtnVrBarraInferior, &PaintedImageButton::clicked, this, &TFrmMDI::BtnVrBarraInferiorClick);
    Choices = new SharedChoiceMenus(context, this);
    if (const auto& toPdf = context.moduleTable<PatientReportPdfLink>().toPdf)
        Choices->PatientReportToPdf = toPdf;
    SeleccionaUnBDA = [this] { return Choices->SeleccionaUnBDA(); };
    resize(1024, 700);
    setMinimumSize(1031, 590);

    for (QTimer* t : {&TimerNubeRT, &TimerChat, &TimerAfterShow})
        t->setSingleShot(true);
    TimerNubeRT.setInterval(3000);
    TimerChat.setInterval(ChatCounter::IntervalMs);
    TimerAfterShow.setInterval(1);
    m_nubeTimer = std::make_unique<Timer>(TimerNubeRT);
    m_chatTimer = std::make_unique<Timer>(TimerChat);
    m_cycleWorld = std::make_unique<CycleWorld>(*this);
    connect(&TimerNubeRT, &QTimer::timeout, this, &TFrmMDI::TimerNubeRTTimer);
    connect(&TimerChat, &QTimer::timeout, this, &TFrmMDI::TimerChatTimer);
    connect(&TimerAfterShow, &QTimer::timeout, this, [this] {
        TimerAfterShow.stop();
        if (AfterShow)
            AfterShow();
    });
    frxPDF.Read(context.appIni());
    // The title bar shows the loaded patient's name from the moment it is loaded.
    context.facade().patientChanged = [this] { BarraTitulo->update(); };
    GeneraCaption();
    ActualizaBotones();
}

TFrmMDI::~TFrmMDI()
{
    m_context.facade().patientChanged = nullptr;
    TimerNubeRT.stop();
    TimerChat.stop();
    TimerAfterShow.stop();
}

TNubeRTCycle& TFrmMDI::NubeRT()
{
    if (!m_nubeRT)
        m_nubeRT = std::make_unique<TNubeRTCycle>(*m_nubeTimer, *m_cycleWorld);
    return *m_nubeRT;
}

void TFrmMDI::TimerNubeRTTimer()
{
    NubeRT().Pass();
}

ChatCounter& TFrmMDI::Chat()
{
    if (!m_chat) {
        ChatCounter::View view;
        view.showCount = [this](int count) {
            LblChats->setText(QString::number(count) + QStringLiteral(" Chats"));
            QPalette palette = LblChats->palette();
            palette.setColor(QPalette::WindowText, count == 0 ? Qt::gray : Qt::red);
            LblChats->setPalette(palette);
            LblChats->show();
        };
        view.beep = [] { CallBeep(); };
        view.log = [](const QString& line) { AppendToLog(line); };
        m_chat = std::make_unique<ChatCounter>(*m_chatTimer, view);
    }
    return *m_chat;
}

void TFrmMDI::TimerChatTimer()
{
    Chat().Pass(m_context.moduleHooks().chat);
}

void TFrmMDI::CreaFrmFondo()
{
    auto* stack = static_cast<QStackedLayout*>(ClientArea->layout());
    if (!FrmFondo) {
        FrmFondo = new TFrmFondo(ClientArea);
        // The data root's label lies on the background window.
        if (auto* label = ClientArea->findChild<QLabel*>(QStringLiteral("LblDataRoot"))) {
            stack->removeWidget(label);
            auto* fill = new QHBoxLayout(FrmFondo);
            fill->addWidget(label);
            label->show();
        }
        stack->addWidget(FrmFondo);
    }
    stack->setCurrentWidget(FrmFondo);
    FrmFondo->show();
    FrmFondo->raise();
}

void TFrmMDI::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    if (CloseQuery && !CloseQuery()) {
        event->ignore();
        return;
    }
    m_closing = true;
    TimerNubeRT.stop();
    TimerChat.stop();
    if (OnClose)
        OnClose();
    frxPDF.Write(m_context.appIni());
    event->accept();
}

void TFrmMDI::ActualizaBotones()
{
    const ModuleHooks& hooks = m_context.moduleHooks();
    MenuBarContext c;
    if (hooks.dietWindow && hooks.dietWindow->isActive()) {
        c.active = ActiveWindow::Diet;
        c.dietBottomPanel = hooks.dietWindow->bottomPanelVisible();
        c.dietRightPanel = hooks.dietWindow->rightPanelVisible();
    } else if (hooks.filePagePanels && hooks.filePagePanels->isActive()) {
        c.active = ActiveWindow::Other;
        c.filePage = true;
        c.evolutionPanel = hooks.filePagePanels->evolutionPanelVisible();
        c.mapPanel = hooks.filePagePanels->mapPanelVisible();
        c.historyPanel = hooks.filePagePanels->historyPanelVisible();
    } else {
        c.active = ActiveWindow::Background;
    }
    c.patientLoaded = m_context.facade().IdPacienteActual() > 0;
    c.privilegeS = m_context.session().TienePrivilegios(QStringLiteral("S"));
    TModDic& dic = m_context.dictionary();
    BarraMenu->ActualizaBotones(c, [&dic](const QString& s) { return dic.Tra(s); });
    // The mark invites into the list, so it shows only to whom may open it.
    BarraMenu->SetAlertaUtilidades(MayDo(m_context.session(), GuardedAction::HomeMeasurements) && hooks.homeMeasurements
                                   && hooks.homeMeasurements->hasPending());
}

void TFrmMDI::OcultaBarraPacientes()
{
    BarraPacientes->hide();
    BarraPacientes->move(-BarraPacientes->width(), BarraPacientes->y());
    PaintedImageButton* pacientes = BarraMenu->BtnMenuPacientes;
    if (pacientes->BtnState == BtnTag::Pressed) {
        pacientes->BtnState = BtnTag::Released;
        pacientes->RepaintButton();
        TimButtons().Start();
    }
}

PatientBarHost& TFrmMDI::PatientBar()
{
    if (!m_patientBar) {
        PatientBarActions a;
        a.frame = m_context.moduleHooks().patientListFrame;
        a.redrawLock = &m_redrawLock;
        a.barVisible = [this] { return BarraPacientes->isVisible(); };
        a.hideBar = [this] { OcultaBarraPacientes(); };
        a.loadPatient = [this](const QString& id) { m_context.facade().CargarPacienteID(id, true); };
        a.patientOnScreen = [this] {
            const qint64 id = m_context.facade().IdPacienteActual();
            return id > 0 ? QString::number(id) : QString();
        };
        a.pressPatientsButton = [this] { MenuDispatch->BtnMenuClick(MenuButton::Pacientes); };
        m_patientBar = std::make_unique<PatientBarHost>(a);
    }
    return *m_patientBar;
}

DietOpener& TFrmMDI::dietOpener()
{
    if (!m_dietOpener) {
        DietOpenerContext c;
        c.dataRoot = QDir(m_context.dataRoot()).absolutePath() + u'/';
        c.facade = &m_context.facade();
        c.dietWindow = m_context.moduleHooks().dietWindow;
        c.filePage = m_context.moduleHooks().filePage;
        c.redrawLock = &m_redrawLock;
        if (DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles)
            c.fetchFile = [files](const QString& path) { return files->fileExists(path, false); };
        TModDic& dic = m_context.dictionary();
        c.tra = [&dic](const QString& s) { return dic.Tra(s); };
        c.showMessage = [](const QString& title, const QString& text) {
            CallMessageDlgChoice(title, text, QString(), 2, false);
        };
        c.afterOpen = [this] {
            activateWindow();
            ActualizaBotones();
        };
        m_dietOpener = std::make_unique<DietOpener>(c);
    }
    return *m_dietOpener;
}

void TFrmMDI::CargarFrmMainTRV()
{
    if (RefuseAction(m_context, GuardedAction::Diet))
        throw AbortError();
    dietOpener().CargarFrmMainTRV();
}

void TFrmMDI::AbrirVelmora(const QString& fn, bool Crear, bool BorrarFechaCierre)
{
    // Every way to a diet (menus, the history, the patient's lists, the
    // diet window's own list) comes through here.
    if (RefuseAction(m_context, GuardedAction::Diet))
        return;
    dietOpener().AbrirVelmora(fn, Crear, BorrarFechaCierre);
}

QString TFrmMDI::ObtenerBancoActual_o_Preguntar()
{
    const QString remembered =
        m_context.appIni().ReadString(QStringLiteral("Last"), QStringLiteral("VM11B"), QStringLiteral("Estandar2022.VM11B"));
    return ::ObtenerBancoActual_o_Preguntar(QDir(m_context.dataRoot()).absolutePath() + u'/', remembered,
                                            SeleccionaUnBDA);
}

bool TFrmMDI::GuardarDietaActualTRV_SeCancela(bool CerrarVentanaDieta)
{
    DietWindowHook* diet = m_context.moduleHooks().dietWindow;
    const bool active = diet && diet->exists() && diet->isActive();
    TModDic& dic = m_context.dictionary();
    const SaveBeforeLeavingOutcome out = GuardarDietaActualOutcome(
        active, active && diet->hasUnsavedChanges(), CerrarVentanaDieta,
        [&dic] {
            return CallMessageDlgChoice(
                dic.Tra(QStringLiteral("Antes de salir...")),
                dic.Tra(QStringLiteral("La dieta actual ha sido modificada y requiere ser almacenada en el disco si se "
                                       "desea un uso futuro. ¿Que desea hacer?")),
                dic.Tra(QStringLiteral("Guardar=La dieta será grabada en el disco.|No guardar=Se perderá la información "
                                       "de la Dieta actual|Cancelar=Se cancela la operación.")),
                1, false);
        },
        [diet] { return !diet->save(); });
    if (out.closeDietWindow) {
        m_redrawLock.LockClientWindowUpdate();
        diet->close();
        // Back to the patient's page when there is one, else the background window.
        PatientFilePageHook* page = m_context.moduleHooks().filePage;
        if (page && m_context.facade().IdPacienteActual() > 0)
            page->bringToFront();
        else
            CreaFrmFondo();
        m_redrawLock.UnLockClientWindowUpdate();
        ActualizaBotones();
    }
    return out.cancelled;
}

void TFrmMDI::ShowSettingsDialog()
{
    TDlgConfigurar dialog(m_context, this);
    dialog.MenuSelectImagenFile = [this](const QString& title, const QString& target) {
        return Choices->MenuSelectImagenFile(title, target, settings::LogoMaxSide);
    };
    dialog.ColocaSegunControl(BarraMenu->BtnMenuUtilidades, TAlign::alRight);
    dialog.exec();
}

QString TFrmMDI::ObtenerLinkAOrvaneWebDelPaciente(const QString& sId)
{
    return ::ObtenerLinkAOrvaneWebDelPaciente(m_context, sId);
}

QString TFrmMDI::ObtenerLinkParaAgendaWeb()
{
    return ::ObtenerLinkParaAgendaWeb(m_context);
}

void TFrmMDI::OpenWhatsApp(const QString& sId, const QString& sTelefono, const QString& sTexto)
{
    ::OpenWhatsApp(m_context, sId, sTelefono, sTexto);
}

QString TFrmMDI::Tra(const QString& s, const QString& def) const
{
    return m_context.dictionary().Tra(s, def.isEmpty() ? s : def, true);
}

QString TFrmMDI::Dic(const QString& Nombre, const QString& Texto) const
{
    return m_context.dictionary().Tra(Nombre, Texto, true);
}

void TFrmMDI::AlCambiarDeIdioma(bool)
{
    const std::pair<PaintedImageButton*, const char*> buttons[] = {
        {BarraMenu->BtnMenuPacientes, "Pacientes"},   {BarraMenu->BtnMenuAnadir, "Añadir"},
        {BarraMenu->BtnMenuAgenda, "Agenda"},         {BarraMenu->BtnMenuInformes, "Informes"},
        {BarraMenu->BtnMenuUtilidades, "Utilidades"}, {BarraMenu->BtnMenuSoporte, "Soporte"},
    };
    for (const auto& [button, word] : buttons) {
        const QString shortcut = button->Hint().section(u'|', 1);
        button->SetHint(Tra(QString::fromUtf8(word)) + u'|' + shortcut);
        button->RepaintButton();
    }
    UltimoIdiomaEnEsteForm = m_context.dictionary().Idioma;
    GeneraCaption();
    const qint64 id = m_context.facade().IdPacienteActual();
    if (id > 0)
        m_context.facade().CargarPacienteID(QString::number(id), true);
}

QString TFrmMDI::TextoTanitaPara(const QString& idioma)
{
    return idioma == QLatin1String("Italiano") ? QStringLiteral("Monitor") : QStringLiteral("Tanita®");
}

void TFrmMDI::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (event->oldSize().isValid() && event->oldSize() != event->size() && BarraPacientes
        && BarraPacientes->isVisible())
        OcultaBarraPacientes();
}

bool TFrmMDI::CierraVentanas()
{
    if (PatientFilePageHook* page = m_context.moduleHooks().filePage)
        page->hideChangesPanel();
    CreaFrmFondo();
    m_context.facade().CerrarPaciente();
    if (PatientListHook* list = m_context.moduleHooks().patientList)
        list->closeDataset();
    ActualizaBotones();
    BarraTitulo->update();
    OcultaBarraPacientes();
    ActualizaBotones();
    BarraTitulo->update();
    return true;
}

void TFrmMDI::ConfigurarFrxPdf(bool vShowDialog, bool vOpenAfterExport)
{
    frxPDF.ConfigurarFrxPdf(vShowDialog, vOpenAfterExport);
}

void TFrmMDI::GeneraCaption()
{
    CaptionParts p;
    p.version = FileVersionStr();
    const TSES& ses = m_context.session();
    // Before the login there is no user to name.
    p.sessionExists = !ses.NombreUsuario.isEmpty();
    p.usuarioWord = Tra(QStringLiteral("Usuario"));
    p.userName = ses.NombreUsuario;
    if (ses.ConServidorLocal())
        p.serverCopyHost = ses.ServidorLocalConectado();
    p.consultingRoom = ses.GetConsultaInt();
    if (p.consultingRoom > 0)
        p.roomName = m_context.facade().GetNombreConsulta(p.consultingRoom);
    p.showPath = MyCommandLine().FindCmd(QStringLiteral("ShowPath"));
    p.programFolder = QDir::toNativeSeparators(m_context.dataRoot());
    setWindowTitle(MainWindowCaption(p));
}

void TFrmMDI::GenBtnMenu(PaintedImageButton* Sender, PaintedImageButton* Btn, const QString& Lista,
                         const QString& Prefijo)
{
    if (!Btn)
        return;
    if (Sender && Sender->BtnState != BtnTag::Disabled) {
        TDlgMenu menu(this);
        Sender->BtnState = BtnTag::Pressed;
        Sender->RepaintButton();
        QString enables;
        for (int i = 0, n = int(Lista.split(u'|').size()); i < n; ++i)
            enables += QStringLiteral("T|");
        menu.ColocaSegunControl(Btn, TAlign::alRight);
        menu.ListaDeIconos.clear();
        // The buttons belong to the caller's window, which may close while
        // the menu waits: the wait ends with it, and nothing is touched after.
        const QPointer<PaintedImageButton> sender(Sender), btn(Btn);
        const int k = menu.Execute(QString(), Lista, enables, Btn->window());
        if (!btn || !sender)
            return;
        if (k > 0)
            Btn->HelpContext = k - 1;
        Sender->BtnState = BtnTag::Released;
        Sender->RepaintButton();
    }
    Btn->SetHint(GenBtnMenuHint(Lista, Btn->HelpContext, Prefijo));
    Btn->RepaintButton();
}

void TFrmMDI::toggleView(void (DietWindowHook::*dietPanel)(), void (FilePagePanelsHook::*pagePanel)())
{
    const ModuleHooks& hooks = m_context.moduleHooks();
    if (hooks.dietWindow && hooks.dietWindow->isActive()) {
        if (dietPanel)
            (hooks.dietWindow->*dietPanel)();
    } else if (hooks.filePagePanels) {
        (hooks.filePagePanels->*pagePanel)();
    }
    ActualizaBotones();
}

void TFrmMDI::BtnVrBarraDerechaClick()
{
    toggleView(&DietWindowHook::toggleRightPanel, &FilePagePanelsHook::toggleMapPanel);
}

void TFrmMDI::BtnVrBarraHistoricoClick()
{
    // The diet window has no history panel.
    toggleView(nullptr, &FilePagePanelsHook::toggleHistoryPanel);
}

void TFrmMDI::BtnVrBarraInferiorClick()
{
    toggleView(&DietWindowHook::toggleBottomPanel, &FilePagePanelsHook::toggleEvolutionPanel);
}

void TFrmMDI::LblChatsClick()
{
    ChatHook* chat = m_context.moduleHooks().chat;
    if (!chat || !chat->openDialog()) {
        MenuDispatch->NotAvailable(Tra(QStringLiteral("El chat de soporte no está disponible.")));
        return;
    }
    TimerChatTimer();
}

void TFrmMDI::keyPressEvent(QKeyEvent* event)
{
    FilePagePanelsHook* page = m_context.moduleHooks().filePagePanels;
    if (page && page->keyDown(event->key(), event->modifiers(), QApplication::focusWidget())) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TFrmMDI::eventFilter(QObject* watched, QEvent* event)
{
    if (DebugLog && watched == DebugLog->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        DebugLog->clear();
        return true;
    }
    if (auto* button = qobject_cast<PaintedImageButton*>(watched); button && button->parent() == BarraMenu) {
        if (event->type() == QEvent::Enter)
            BtnMenuMouseEnter(button);
        else if (event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress)
            BtnMenuMouseLeave();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFrmMDI::BtnMenuMouseEnter(PaintedImageButton* button)
{
    const bool toggle = button == BarraMenu->BtnVrBarraHistorico || button == BarraMenu->BtnVrBarraDerecha
        || button == BarraMenu->BtnVrBarraInferior;
    if ((button->width() != 53 && !toggle) || button->BtnState == BtnTag::Pressed)
        return;
    PaintedImageButton* hint = PnlHintMenu->BtnHintMenu;
    QPalette colours = PnlHintMenu->palette();
    colours.setColor(QPalette::Window, BarraMenu->Colour());
    PnlHintMenu->setPalette(colours);
    const QFontMetrics metrics(hint->font());
    const QPoint at = button->mapTo(PnlHintMenu->parentWidget(), QPoint(button->width(), 0));
    PnlHintMenu->setGeometry(at.x(), at.y(), metrics.horizontalAdvance(button->Hint()) + 20, 33);
    hint->HintPanelWhite = false;
    hint->BtnState = button->BtnState == BtnTag::Disabled ? BtnTag::Disabled : BtnTag::Released;
    hint->SetHint(button->Hint());
    hint->RepaintButton();
    PnlHintMenu->raise();
    PnlHintMenu->show();
}

void TFrmMDI::BtnMenuMouseLeave()
{
    PnlHintMenu->hide();
}

void TFrmMDI::DebugLogAppend(const QString& s)
{
    static QElapsedTimer previous;
    if (!IsDebugOption() || !DebugLog || !DebugLog->isVisible())
        return;
    const double ms = previous.isValid() ? previous.nsecsElapsed() / 1e6 : 0.0;
    if (!s.isEmpty())
        DebugLog->appendPlainText(QStringLiteral(">> (+") + FormatFloat(QStringLiteral("#,##0.0 ms"), ms)
                                  + QStringLiteral(") ") + s);
    previous.start();
}

void TFrmMDI::EjecutaPostArranque(const QString& chosen)
{
    if (BarraMenu->BtnMenuPacientes->BtnState == BtnTag::Pressed)
        MenuDispatch->BtnMenuClick(MenuButton::Pacientes);
    const auto lastPatient = [this] {
        const QString id = m_context.appIni().ReadString(QStringLiteral("Last"), QStringLiteral("IDPaciente"), {});
        if (!id.isEmpty())
            m_context.facade().CargarPacienteID(id, true);
    };
    for (const QString& command : PostStartCommands(chosen)) {
        if (command == u"Agenda") {
            MenuDispatch->BtnMenuClick(MenuButton::Agenda);
        } else if (command == u"DlgConfigurar") {
            CierraVentanas();
            ShowSettingsDialog();
        } else if (command == u"Personalizar BDA") {
            MenuDispatch->openBankEditor();
        } else if (command == u"Ultimo Paciente") {
            lastPatient();
        } else if (PracticeListsHook* lists = m_context.moduleHooks().practiceLists;
                   lists && command.startsWith(u"Gestión de C")) {
            if (command.startsWith(u"Gestión de Caj"))
                lists->openCashBook(BarraMenu->BtnMenuUtilidades);
            else
                lists->openContacts(BarraMenu->BtnMenuUtilidades);
        } else if (command == u"Importar") {
            if (ImportSuggestionHook* import = m_context.moduleHooks().importData)
                import->showWithSearch();
            else
                MenuDispatch->NotAvailable(command + QStringLiteral(": ") + Tra(QStringLiteral("no está disponible.")));
        } else if (command == u"Estadísticas") {
            if (StatisticsHook* statistics = m_context.moduleHooks().statistics)
                statistics->openStatistics(BarraMenu->BtnMenuUtilidades, false);
            else
                MenuDispatch->NotAvailable(command + QStringLiteral(": ") + Tra(QStringLiteral("no está disponible.")));
        } else if (command == u"DlgPacientes") {
            if (const auto& choose = m_context.moduleTable<PostStartLinks>().choosePatient) {
                choose(BarraMenu->BtnMenuPacientes);
                ActualizaBotones();
            } else {
                MenuDispatch->NotAvailable(command + QStringLiteral(": ") + Tra(QStringLiteral("no está disponible.")));
            }
        } else if (command == u"Una Dieta") {
            try {
                AbrirVelmora(QStringLiteral("Datos\\Adjuntos\\12000283_Dieta 3.VM11D"), false, false);
            } catch (const AppError& e) {
                MenuDispatch->NotAvailable(e.message());
            }
        } else {
            if (command == u"Corvista" || command == u"Editar Ultimo Registro" || command.startsWith(u"Crear")
                || command.startsWith(u"Personalizar I") || command.startsWith(u"Personalizar G"))
                lastPatient();
            if (command == u"Corvista" && m_context.moduleHooks().photoLibrary) {
                m_context.moduleHooks().photoLibrary->openPhotoLibrary(this);
                continue;
            }
            MenuDispatch->NotAvailable(command + QStringLiteral(": ") + Tra(QStringLiteral("no está disponible.")));
        }
    }
}

void TFrmMDI::CrearApuntesDePrueba(int n)
{
    RecordFacade& facade = m_context.facade();
    const QStringList patients =
        facade.GetList(12000001, 12999999, {}, {}, {}).split(u'|', Qt::SkipEmptyParts);
    RandomSource random;
    WaitPanelShow(WaitPanel, QString());
    for (int i = 1; i <= n; ++i) {
        if (WaitPanelElapsed(WaitPanel, 250))
            WaitPanelStep(WaitPanel, QStringLiteral("Creando Apuntes: ") + FormatFloat(QStringLiteral("#,##0"), i)
                                         + QStringLiteral(" de ") + FormatFloat(QStringLiteral("#,##0"), n)
                                         + QStringLiteral("\r\n\r\nPulse \"Escape\" para cancelar"));
        if (WaitPanelCancelled(WaitPanel))
            break;
        facade.PostReg(facade.GetNextId(QStringLiteral("15000000")), TestCashEntry(patients, NowLocal(), random));
    }
    WaitPanelHide(WaitPanel);
}
