#include "shell/ui/MainMenuDispatch.h"

#include "shell/AccessRights.h"

#include "shell/ui/UnitDlgNovedades.h"

#include "core/ColourScheme.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/MessagingLinks.h"
#include "core/UnitModDic.h"
#include "core/ui/RunTimeWindows.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/ini/IniFile.h"
#include "shell/CloudSyncService.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientLinks.h"
#include "shell/PatientBarHost.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/BarraMenu.h"
#include "shell/StartupModules.h"
#include "shell/ui/BtnNubeRT.h"
#include "shell/ui/UnitFrmMDI.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgEmail.h"
#include "shell/ui/UnitDlgGestionDeActividadDeUsuarios.h"
#include "shell/SettingsDialogRules.h"
#include "shell/SettingsStore.h"
#include "core/Files.h"
#include "shell/ui/WhatsAppOpener.h"
#include "uikit/ui/ButtonAnimation.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLocale>
#include <QShortcut>

#include <algorithm>

namespace {

// The attached-file items of the loaded patient's records, newest first.
QStringList AttachedFiles(RecordFacade& facade, const QString& item)
{
    QStringList out;
    if (!facade.Registros().active())
        return out;
    dataset::DataSet rows;
    rows.cloneCursor(facade.Registros());
    for (rows.first(); !rows.eof(); rows.next())
        if (rows.fieldByName(u"Tabla").asString().compare(u"Fichero", Qt::CaseInsensitive) == 0) {
            const QString value = GetRegStr(rows.fieldByName(u"Campos").asString(), item);
            if (!value.isEmpty())
                out << value;
        }
    return out;
}

// Non-empty files of a mask in a data-root folder.
QStringList NonEmptyFiles(const QString& folder, const QString& mask)
{
    QStringList out;
    const QFileInfoList infos = QDir(folder).entryInfoList({mask}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : infos)
        if (info.size() > 0)
            out << info.fileName();
    return out;
}

} // namespace

MainMenuDispatch::MainMenuDispatch(TFrmMDI& window, ShellContext& context)
    : QObject(&window), m_window(window), m_context(context)
{
    MainMenu = new TDlgMenu(&window);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    MainMenu->EsMainMenu = true;
    TBarraMenu* bar = window.BarraMenu;
    const std::pair<PaintedImageButton*, MenuButton> buttons[] = {
        {bar->BtnMenuPacientes, MenuButton::Pacientes}, {bar->BtnMenuAnadir, MenuButton::Anadir},
        {bar->BtnMenuAgenda, MenuButton::Agenda},       {bar->BtnMenuInformes, MenuButton::Informes},
        {bar->BtnMenuVelmora, MenuButton::Velmora},     {bar->BtnMenuUtilidades, MenuButton::Utilidades},
        {bar->BtnMenuSoporte, MenuButton::Soporte},
    };
    for (const auto& [btn, which] : buttons) {
        const MenuButton b = which;
        connect(btn, &PaintedImageButton::clicked, this, [this, b] { BtnMenuClick(b); });
        btn->installEventFilter(this);
    }
    auto shortcut = [&window](const QKeySequence& keys, std::function<void()> run) {
        auto* s = new QShortcut(keys, &window);
        QObject::connect(s, &QShortcut::activated, &window, std::move(run));
    };
    shortcut(QKeySequence(Qt::Key_F1), [this] { OpenGuide(); });
    shortcut(QKeySequence(Qt::Key_F2), [this] { BtnMenuClick(MenuButton::Pacientes); });
    shortcut(QKeySequence(Qt::Key_F3), [this] { BtnMenuClick(MenuButton::Agenda); });
    shortcut(QKeySequence(Qt::Key_F5), [this] { ActRefreshExecute(); });
    shortcut(QKeySequence(Qt::Key_F4), [this] { ActInformeExecute(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), [&window] { window.close(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SincronizaNube(false); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_A), [] {
        if (Hooks().showDictionaryEditor)
            Hooks().showDictionaryEditor();
    });
}

bool MainMenuDispatch::eventFilter(QObject* watched, QEvent* event)
{
    // Which button, if any, got the press that closed the pop-up menu.
    if (event->type() == QEvent::MouseButtonPress) {
        m_closingPressButton = -1;
        for (MenuButton b : {MenuButton::Pacientes, MenuButton::Anadir, MenuButton::Agenda, MenuButton::Informes,
                             MenuButton::Velmora, MenuButton::Utilidades, MenuButton::Soporte})
            if (watched == buttonOf(b) && MainMenu->ClosingPress())
                m_closingPressButton = int(b);
    }
    return QObject::eventFilter(watched, event);
}

QString MainMenuDispatch::tra(const QString& s) const
{
    return m_context.dictionary().Tra(s);
}

QString MainMenuDispatch::translatedHints(const QString& hints, const QString& alreadyTranslated) const
{
    QStringList out = hints.split(u'|');
    for (QString& hint : out)
        if (!hint.isEmpty() && hint != alreadyTranslated)
            hint = tra(hint);
    return out.join(u'|');
}

void MainMenuDispatch::NotAvailable(const QString& what)
{
    LastNotice = what;
    CallMessageDlgChoice(tra(QStringLiteral("Atención")), what, QString(), 1, false);
}

PaintedImageButton* MainMenuDispatch::buttonOf(MenuButton b) const
{
    TBarraMenu* bar = m_window.BarraMenu;
    switch (b) {
    case MenuButton::Pacientes: return bar->BtnMenuPacientes;
    case MenuButton::Anadir: return bar->BtnMenuAnadir;
    case MenuButton::Agenda: return bar->BtnMenuAgenda;
    case MenuButton::Informes: return bar->BtnMenuInformes;
    case MenuButton::Velmora: return bar->BtnMenuVelmora;
    case MenuButton::Utilidades: return bar->BtnMenuUtilidades;
    case MenuButton::Soporte: return bar->BtnMenuSoporte;
    }
    return bar->BtnMenuPacientes;
}

void MainMenuDispatch::release(MenuButton b)
{
    PaintedImageButton* btn = buttonOf(b);
    if (btn->BtnState != BtnTag::Disabled) {
        btn->BtnState = BtnTag::Released;
        btn->RepaintButton();
    }
    TimButtons().Start();
}

void MainMenuDispatch::BtnMenuClick(MenuButton button)
{
    m_window.HacerOberturaAutomatica = false;
    PaintedImageButton* btn = buttonOf(button);
    MenuPressState state;
    state.button = button;
    state.tag = btn->BtnState;
    // A click on the button of the open menu only closes it: a menu that
    // stays open for its sub-menus is still showing; a pop-up was closed by
    // the press of this very click. Any later click acts at once.
    state.pressClosedMenu = MainMenu->isVisible() || std::exchange(m_closingPressButton, -1) == int(button);
    state.menuOpenedBySameButton = m_lastButton == int(button);
    state.patientBarVisible = m_window.BarraPacientes->isVisible();
    const MenuPressPlan plan = PlanMenuPress(state);
    if (plan.start == MenuPressStart::Ignore)
        return;
    if (plan.start == MenuPressStart::CloseMenu) {
        MainMenu->hide();
        if (SubMenu)
            SubMenu->close(); // the sub-menu goes with the menu that opened it
        m_lastButton = -1;
        return;
    }
    MainMenu->hide();
    if (SubMenu)
        SubMenu->deleteLater();
    m_lastButton = int(button);
    if (plan.hidePatientBar)
        m_window.OcultaBarraPacientes();
    MainMenu->AutoClose = true;
    btn->BtnState = BtnTag::Pressed;
    btn->RepaintButton();
    for (MenuButton other : {MenuButton::Pacientes, MenuButton::Anadir, MenuButton::Agenda, MenuButton::Informes,
                             MenuButton::Velmora, MenuButton::Utilidades, MenuButton::Soporte})
        if (PaintedImageButton* b = buttonOf(other); b != btn && b->BtnState == BtnTag::Pressed) {
            b->BtnState = BtnTag::AtRest;
            b->RepaintButton();
        }
    if (plan.askSaveDiet && m_window.GuardarDietaActualTRV_SeCancela(plan.closeDietWindow)) {
        btn->BtnState = 0;
        btn->RepaintButton();
        return;
    }
    TimButtons().Start();
    try {
        switch (button) {
        case MenuButton::Pacientes: showPacientes(); break;
        case MenuButton::Anadir: MostrarMenuAnadir(); break;
        case MenuButton::Agenda:
            release(button);
            if (AgendaHook* agenda = m_context.moduleHooks().agenda)
                agenda->open(btn);
            else
                NotAvailable(tra(QStringLiteral("La agenda no está disponible.")));
            break;
        case MenuButton::Informes: showInformes(); break;
        case MenuButton::Velmora: showVelmora(); break;
        case MenuButton::Utilidades: showUtilidades(); break;
        case MenuButton::Soporte: showSoporte(); break;
        }
    } catch (const AbortError&) {
        release(button);
    }
}

void MainMenuDispatch::ActRefreshExecute()
{
    // Only while the patient's page is the module window in front.
    const qint64 id = m_context.facade().IdPacienteActual();
    FilePagePanelsHook* page = m_context.moduleHooks().filePagePanels;
    if (id <= 0 || !page || !page->isActive())
        return;
    ClientRedrawLocker lock(m_window.RedrawLock());
    m_context.facade().CargarPacienteID(QString::number(id), true);
}

void MainMenuDispatch::ActVerChdScrollExecute()
{
    ModuleHooks& hooks = m_context.moduleHooks();
    ClientRedrawLocker lock(m_window.RedrawLock());
    if (hooks.filePageWindow && !hooks.filePageWindow->exists())
        hooks.filePageWindow->create();
    if (PatientFilePageHook* page = hooks.filePage) {
        page->relayout();
        page->bringToFront();
    }
}

void MainMenuDispatch::ActInformeExecute()
{
    // The last report printed, again; a beep when the button is disabled or
    // no report was printed yet (or its style file is gone).
    if (RefuseAction(m_context, GuardedAction::Report))
        return;
    PatientReportsHook* reports = m_context.moduleHooks().patientReports;
    if (m_window.BarraMenu->BtnMenuInformes->BtnState == BtnTag::Disabled || !reports) {
        CallBeep();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool printed = false;
    try {
        printed = reports->printLast();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (!printed)
        CallBeep();
}

void MainMenuDispatch::showInformes()
{
    if (RefuseAction(m_context, GuardedAction::Report)) {
        release(MenuButton::Informes);
        return;
    }
    // While the diet window is in front its own report runs.
    if (DietWindowHook* diet = m_context.moduleHooks().dietWindow; diet && diet->isActive()) {
        release(MenuButton::Informes);
        diet->runReport();
        return;
    }
    PatientReportsHook* reports = m_context.moduleHooks().patientReports;
    if (!reports) {
        release(MenuButton::Informes);
        NotAvailable(tra(QStringLiteral("Los informes no están disponibles.")));
        return;
    }
    const QStringList saved = reports->savedReports();
    MainMenu->ResetMenu();
    MainMenu->BarraMaster = m_window.BarraMenu;
    MainMenu->ColocaSegunControl(m_window.BarraMenu->BtnMenuInformes, TAlign::alRight);
    popupKeepingOpen(MenuButton::Informes, tra(QStringLiteral("Menú: Informes")), InformesMenu(saved),
                     [this, saved, reports](int chosen) {
                         closeMainMenu();
                         if (RefuseAction(m_context, GuardedAction::Report))
                             return;
                         if (chosen >= 1 && chosen <= saved.size()) {
                             QString name = saved.at(chosen - 1);
                             if (name.startsWith(QStringLiteral(">> ")))
                                 name.remove(0, 3);
                             reports->printSaved(name);
                         } else if (chosen == saved.size() + 2) {
                             reports->customise(m_window.BarraMenu->BtnMenuInformes);
                         }
                     });
}

void MainMenuDispatch::showPacientes()
{
    if (m_window.BarraPacientes->isVisible()) {
        m_window.OcultaBarraPacientes();
        return;
    }
    if (!m_context.moduleHooks().patientListFrame) {
        release(MenuButton::Pacientes);
        NotAvailable(tra(QStringLiteral("La lista de pacientes no está disponible.")));
        return;
    }
    QWidget* bar = m_window.BarraMenu;
    QWidget* patients = m_window.BarraPacientes;
    if (!m_patientBarSetUp) {
        // The first opening: the bar takes the pressed buttons' colour.
        m_patientBarSetUp = true;
        QPalette colours = patients->palette();
        colours.setColor(QPalette::Window, Palette().ColorFondoSombra);
        patients->setPalette(colours);
        patients->setAutoFillBackground(true);
    }
    const int width = std::clamp(
        m_context.appIni().ReadInteger(m_window.objectName(), QStringLiteral("BarraPacientes_Width"), 400), 300, 600);
    patients->setGeometry(bar->x() + bar->width(), bar->y(), width, bar->height());
    patients->show();
    patients->raise();
    m_context.moduleHooks().patientListFrame->focusFilter();
}

TDlgMenu* MainMenuDispatch::newSubMenu()
{
    if (SubMenu)
        SubMenu->deleteLater();
    auto* menu = new TDlgMenu(&m_window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    SubMenu = menu;
    return menu;
}

void MainMenuDispatch::MostrarMenuAnadir()
{
    AddMenuContext c;
    RecordFacade& facade = m_context.facade();
    c.patientLoaded = facade.IdPacienteActual() > 0;
    const TSES& ses = m_context.session();
    c.hasPrivilege = [&ses](const QString& p) { return ses.TienePrivilegios(p); };
    RecordEditorHook* editor = m_context.moduleHooks().recordEditorWindow;
    if (c.patientLoaded && editor) {
        const QString id = QString::number(facade.IdPacienteActual());
        c.isCompany = editor->isCompany(id);
        c.age = editor->ageYears(id);
    }
    const QList<AddMenuItem> items = AddMenuItems(c);
    QStringList hints;
    MainMenu->ResetMenu();
    for (const AddMenuItem& item : items) {
        MainMenu->AddMenu(item.id == 0 ? QStringLiteral("-") : tra(item.caption), item.enabled, item.icon, QString());
        hints << (item.refusal.isEmpty() ? QString() : tra(item.refusal));
    }
    MainMenu->ListaDeHints = hints.join(u'|');
    MainMenu->BarraMaster = m_window.BarraMenu;
    MainMenu->ColocaSegunControl(m_window.BarraMenu->BtnMenuAnadir, TAlign::alRight);
    MainMenu->setWindowTitle(tra(QStringLiteral("Menú")) + QStringLiteral(": ") + tra(QStringLiteral("Añadir")));
    MainMenu->PopupListas([this, items](int chosen) {
        release(MenuButton::Anadir);
        if (chosen <= 0 || chosen > items.size())
            return;
        const AddMenuItem& item = items.at(chosen - 1);
        if (const std::optional<GuardedAction> action = AddMenuItemAction(item.id);
            action && RefuseAction(m_context, *action))
            return;
        if (item.id == 41) {
            CrearDietaDelPaciente();
            return;
        }
        if (item.id >= 51 && item.id <= 53) {
            // The file page's "+" buttons: a cash entry, an appointment, an
            // attachment; what they open appears beside the chosen entry.
            static const char* const buttons[] = {"BtnMasApunte", "BtnMasCita", "BtnMasAdjunto"};
            QWidget* entry = MainMenu->EntryAnchor(chosen);
            if (!entry)
                entry = m_window.BarraMenu->BtnMenuAnadir;
            PatientFilePageHook* page = m_context.moduleHooks().filePage;
            if (page && page->pressButton(QLatin1String(buttons[item.id - 51]), entry))
                return;
            if (CashEntryEditorHook* cash = m_context.moduleHooks().cashEntryEditor; item.id == 51 && cash) {
                cash->addEntry(QString::number(m_context.facade().IdPacienteActual()), entry);
                return;
            }
            NotAvailable(tra(QStringLiteral("La ficha del paciente no está disponible.")));
            return;
        }
        RecordEditorHook* recordEditor = m_context.moduleHooks().recordEditorWindow;
        if (!recordEditor) {
            NotAvailable(tra(QStringLiteral("El editor de registros no está disponible.")));
            return;
        }
        NewRecordRequest request;
        request.kind = item.recordKind;
        request.company = item.id == 91;
        request.tanitaManual = item.id == 22;
        request.entry = MainMenu->EntryAnchor(chosen);
        const QPoint anchor = m_window.BarraMenu->BtnMenuAnadir->mapToGlobal(QPoint(
            m_window.BarraMenu->BtnMenuAnadir->width() - m_window.BarraMenu->BtnMenuInformes->height() / 2,
            -m_window.BarraMenu->BtnMenuAnadir->height() / 2));
        request.left = anchor.x() + 20;
        request.top = anchor.y() + 20;
        // 0: no section of the editor serves the kind yet.
        const int result = recordEditor->newRecord(request);
        if (result == 0)
            NotAvailable(tra(QStringLiteral("El editor de este registro no está disponible.")));
        // Unless cancelled, the file page shows the new record's section.
        const QString title = AddMenuSectionTitle(item.id);
        if (result != 0 && result != 2 && !title.isEmpty())
            if (PatientFilePageHook* page = m_context.moduleHooks().filePage)
                page->showSection(title);
        // The patient list reads its table again when next shown.
        if (PatientListHook* list = m_context.moduleHooks().patientList)
            list->closeDataset();
    });
}

void MainMenuDispatch::popupKeepingOpen(MenuButton button, const QString& title, const MenuLists& lists,
                                        std::function<void(int)> chosen)
{
    MainMenu->ListaDeIconos = lists.icons + u'|';
    // Hints belong to the one showing they were given for.
    MainMenu->ListaDeHints = std::exchange(m_nextHints, {});
    MainMenu->AutoClose = false;
    auto link = std::make_shared<QMetaObject::Connection>();
    *link = connect(MainMenu, &TDlgMenu::itemChosen, this, [chosen = std::move(chosen)](int n) { chosen(n); });
    MainMenu->Popup(title, lists.items, lists.enables, [this, button, link](int) {
        disconnect(*link);
        release(button);
    });
}

void MainMenuDispatch::closeMainMenu()
{
    if (MainMenu->isVisible())
        MainMenu->close();
}

TDlgMenu* MainMenuDispatch::openSubMenu(const QString& title, const MenuLists& lists, std::function<void(int)> done)
{
    TDlgMenu* menu = newSubMenu();
    menu->ListaDeIconos = lists.icons.isEmpty() ? QString() : lists.icons + u'|';
    // Beside the entry that opened it, in the menu that stays open until the
    // sub-menu ends.
    QWidget* entry = MainMenu->EntryAnchor(MainMenu->LastBtnClick);
    menu->ColocaSegunControl(entry ? entry : static_cast<QWidget*>(MainMenu), TAlign::alRight);
    menu->Popup(title, lists.items, lists.enables, [this, done = std::move(done)](int c) {
        closeMainMenu();
        done(c);
    });
    return menu;
}

void MainMenuDispatch::showVelmora()
{
    const TSES& ses = m_context.session();
    const PrivilegeTest has = [&ses](const QString& p) { return ses.TienePrivilegios(p); };
    const MenuLists lists = VelmoraMenu(has);
    m_nextHints = translatedHints(VelmoraHints(has));
    MainMenu->ResetMenu();
    MainMenu->BarraMaster = m_window.BarraMenu;
    MainMenu->ColocaSegunControl(m_window.BarraMenu->BtnMenuVelmora, TAlign::alRight);
    popupKeepingOpen(MenuButton::Velmora, tra(QStringLiteral("Velmora")), lists, [this](int chosen) {
        const bool patient = m_context.facade().IdPacienteActual() > 0;
        const GuardedAction action = chosen <= 2 ? GuardedAction::Diet : GuardedAction::BankEditor;
        if (chosen >= 1 && chosen <= 4 && !MayDo(m_context.session(), action)) {
            closeMainMenu();
            RefuseAction(m_context, action);
            return;
        }
        if (chosen == 1) {
            openSubMenu(tra(QStringLiteral("Crear Dieta...:")), CrearDietaMenu(patient),
                        [this](int c) { crearDieta(c); });
        } else if (chosen == 2) {
            const QString folder = QDir(m_context.dataRoot()).filePath(QStringLiteral("DietasCarpeta"));
            const bool hasFiles = !QDir(folder).entryList(QDir::Files).isEmpty();
            openSubMenu(tra(QStringLiteral("Buscar Dieta de...:")), BuscarDietaMenu(patient, hasFiles),
                        [this](int c) { buscarDieta(c); });
        } else {
            closeMainMenu();
            if (chosen == 3)
                openBankEditor();
            else if (chosen == 4)
                openInteractionBank();
        }
    });
}

void MainMenuDispatch::openInteractionBank()
{
    if (RefuseAction(m_context, GuardedAction::BankEditor))
        return;
    if (InteractionBankHook* hook = m_context.moduleHooks().interactionBank)
        hook->open();
    else
        NotAvailable(tra(QStringLiteral("El banco de interacciones no está disponible.")));
}

void MainMenuDispatch::openBankEditor()
{
    if (RefuseAction(m_context, GuardedAction::BankEditor))
        return;
    ModuleHooks& hooks = m_context.moduleHooks();
    if (!hooks.bankEditor) {
        NotAvailable(tra(QStringLiteral("El editor de bancos de alimentos no está disponible.")));
        return;
    }
    if (hooks.dietWindow && hooks.dietWindow->exists() && hooks.dietWindow->editBank())
        return;
    // The editor opens the bank in use unless it has a bank loaded already.
    BankEditorRequest request;
    request.onlyWhenNoBankLoaded = true;
    try {
        request.bank = QFileInfo(m_window.ObtenerBancoActual_o_Preguntar()).fileName();
    } catch (const AbortError&) {
        return;
    } catch (const Q11Error& e) {
        NotAvailable(e.message());
        return;
    }
    hooks.bankEditor->open(request);
}

void MainMenuDispatch::crearDieta(int choice)
{
    release(MenuButton::Velmora);
    if (choice <= 0 || RefuseAction(m_context, GuardedAction::Diet))
        return;
    QDir(m_context.dataRoot()).mkpath(QStringLiteral("DietasCarpeta"));
    DietWindowHook* diet = m_context.moduleHooks().dietWindow;
    if (!diet) {
        NotAvailable(tra(QStringLiteral("La ventana de dietas no está disponible.")));
        return;
    }
    RecordFacade& facade = m_context.facade();
    int id = 0;
    if (choice == 1)
        id = int(facade.IdPacienteActual());
    else if (choice == 2)
        id = -1;
    else
        facade.CerrarPaciente();
    try {
        diet->newDietWizard(id, QString());
    } catch (const AbortError&) {
    } catch (const Q11Error& e) {
        NotAvailable(e.message());
    }
}

void MainMenuDispatch::chooseFromList(const QString& title, const QStringList& names,
                                      std::function<void(const QString&)> done)
{
    if (names.isEmpty())
        return;
    TDlgMenu* menu = newSubMenu();
    menu->ColocaSegunControl(m_window.BarraMenu->BtnMenuVelmora, TAlign::alRight);
    menu->Popup(title, names.join(u'|'), QString(), [names, done = std::move(done)](int c) {
        if (c >= 1 && c <= names.size())
            done(names.at(c - 1));
    });
}

void MainMenuDispatch::openDiet(const QString& path, bool borrarFechaCierre)
{
    if (RefuseAction(m_context, GuardedAction::Diet))
        return;
    if (!m_context.moduleHooks().dietWindow) {
        NotAvailable(tra(QStringLiteral("La ventana de dietas no está disponible.")));
        return;
    }
    try {
        m_window.AbrirVelmora(path, false, borrarFechaCierre);
    } catch (const AppError& e) {
        NotAvailable(e.message());
    }
}

void MainMenuDispatch::buscarDieta(int choice)
{
    release(MenuButton::Velmora);
    if (choice <= 0 || RefuseAction(m_context, GuardedAction::Diet))
        return;
    const qint64 id = m_context.facade().IdPacienteActual();
    if (choice == 1 && id > 0) {
        const QStringList names = PatientDietFiles(AttachedFiles(m_context.facade(), QStringLiteral("Nombre")));
        chooseFromList(tra(QStringLiteral("Lista de Ficheros")), names, [this, id](const QString& name) {
            openDiet(QStringLiteral("Datos\\") + QString::number(id) + u'_' + name);
        });
    } else if (choice == 2) {
        const QString folder = QDir(m_context.dataRoot()).filePath(QStringLiteral("DietasCarpeta"));
        const QStringList names = FolderDietNames(NonEmptyFiles(folder, QStringLiteral("*.VM11D")),
                                                  NonEmptyFiles(folder, QStringLiteral("*.VM8D")));
        chooseFromList(tra(QStringLiteral("Lista de Ficheros")), names, [this, folder](const QString& name) {
            const QString file = FolderDietFile(name, [&](const QString& f) {
                const QFileInfo info(QDir(folder).filePath(f.mid(f.indexOf(u'\\') + 1)));
                return info.isFile() && info.size() > 0;
            });
            if (!file.isEmpty())
                openDiet(file);
        });
    }
}

bool MainMenuDispatch::SyncActionEnabled() const
{
    // `ActSincronizarNubeUpdate`: a server copy, or live synchronisation
    // with privilege "A" or "D"; and someone to run it.
    const TSES& ses = m_context.session();
    return m_context.moduleHooks().cloudSync
        && (ses.ConServidorLocal()
            || (ses.SincroEnVivo()
                && (ses.TienePrivilegios(QStringLiteral("A")) || ses.TienePrivilegios(QStringLiteral("D")))));
}

QString MainMenuDispatch::SyncActionMissing() const
{
    const TSES& ses = m_context.session();
    if (!m_context.moduleHooks().cloudSync)
        return tra(QStringLiteral("La sincronización no está disponible en esta instalación."));
    if (!ses.ConServidorLocal() && !ses.SincroEnVivo())
        return tra(QStringLiteral("Esta instalación no está unida a la cuenta de la consulta: únala con "
                                  "\"q11 --join-cloud\" (cuenta, servidor, puerto, certificado y clave de la cuenta)."));
    if (!ses.ConServidorLocal() && !ses.TienePrivilegios(QStringLiteral("A")) && !ses.TienePrivilegios(QStringLiteral("D")))
        return tra(QStringLiteral("Su usuario no tiene el privilegio \"Permite Sincronizar Datos\" ni el de administrador."));
    return {};
}

void MainMenuDispatch::SincronizaNube(bool fullSincro, bool startAndClose)
{
    if (!SyncActionEnabled())
        return;
    if (SyncDialogHook* dialog = m_context.moduleHooks().syncDialog) {
        dialog->onPassEnded = [this](bool, bool tookWebTexts) {
            // Home measurements may have come down: counted again.
            if (HomeMeasurementsHook* home = m_context.moduleHooks().homeMeasurements)
                home->reset();
            // The cloud status follows shortly (a pass of its cycle in 100 ms).
            if (m_window.BtnNubeRT->isVisibleTo(&m_window))
                m_window.TimerNubeRT.start(100);
            if (tookWebTexts)
                m_context.settings().CargarTextosWeb();
            m_window.ActualizaBotones();
        };
        dialog->open(startAndClose, fullSincro, m_window.BarraMenu->BtnMenuUtilidades);
        // The dialog has closed: the cloud status follows shortly and, for a
        // user who reviews home measurements, their count is taken again
        // (also when no pass ran).
        if (m_window.BtnNubeRT->isVisibleTo(&m_window))
            m_window.TimerNubeRT.start(100);
        if (m_context.session().TienePrivilegios(QStringLiteral("D"))) {
            if (HomeMeasurementsHook* home = m_context.moduleHooks().homeMeasurements)
                home->reset();
            m_window.ActualizaBotones();
        }
        return;
    }
    if (CloudSyncService* sync = m_context.moduleHooks().cloudSync; !sync->requestManualPass(fullSincro)) {
        NotAvailable(tra(QStringLiteral("La sincronización no está disponible.")));
        return;
    }
    if (HomeMeasurementsHook* home = m_context.moduleHooks().homeMeasurements)
        home->reset();
    // The cloud status follows shortly (a pass of its cycle in 100 ms).
    if (m_window.BtnNubeRT->isVisibleTo(&m_window))
        m_window.TimerNubeRT.start(100);
    m_window.ActualizaBotones();
}

void MainMenuDispatch::showUtilidades()
{
    UtilidadesContext c;
    const TSES& ses = m_context.session();
    c.hasPrivilege = [&ses](const QString& p) { return ses.TienePrivilegios(p); };
    c.consultingRoom = ses.GetConsultaInt();
    c.serverCopy = ses.ConServidorLocal();
    c.syncEnabled = SyncActionEnabled();
    c.syncMissing = SyncActionMissing();
    c.languages = m_context.dictionary().IdiomasEnCarpeta().size();
    const MenuLists lists = UtilidadesMenu(c);
    m_nextHints = translatedHints(UtilidadesHints(c), c.syncMissing);
    MainMenu->ResetMenu();
    MainMenu->BarraMaster = m_window.BarraMenu;
    MainMenu->ColocaSegunControl(m_window.BarraMenu->BtnMenuUtilidades, TAlign::alRight);
    popupKeepingOpen(MenuButton::Utilidades, tra(QStringLiteral("Menú: Utilidades")), lists, [this](int chosen) {
        if (UtilidadesItem(chosen) == UtilidadesItem::Idioma) {
            showIdiomas();
            return;
        }
        closeMainMenu();
        if (const std::optional<GuardedAction> action = UtilidadesItemAction(UtilidadesItem(chosen));
            action && RefuseAction(m_context, *action))
            return;
        switch (UtilidadesItem(chosen)) {
        case UtilidadesItem::Configurar:
            if (m_window.GuardarDietaActualTRV_SeCancela(true))
                return;
            m_window.CierraVentanas();
            m_window.ShowSettingsDialog();
            return;
        case UtilidadesItem::Idioma: return;
        case UtilidadesItem::Contactos:
        case UtilidadesItem::Caja:
            if (PracticeListsHook* lists = m_context.moduleHooks().practiceLists) {
                if (UtilidadesItem(chosen) == UtilidadesItem::Contactos)
                    lists->openContacts(m_window.BarraMenu->BtnMenuUtilidades);
                else
                    lists->openCashBook(m_window.BarraMenu->BtnMenuUtilidades);
            } else {
                NotAvailable(tra(QStringLiteral("La gestión de la consulta no está disponible.")));
            }
            return;
        case UtilidadesItem::ActividadUsuarios:
            if (!m_actividad) {
                m_actividad = new TDlgGestionDeActividadDeUsuarios(m_context, &m_window);
                m_actividad->Init();
            }
            m_actividad->ColocaSegunControl(m_window.BarraMenu->BtnMenuUtilidades, TAlign::alRight);
            m_actividad->exec();
            return;
        case UtilidadesItem::Estadisticas:
            if (StatisticsHook* statistics = m_context.moduleHooks().statistics)
                statistics->openStatistics(m_window.BarraMenu->BtnMenuUtilidades,
                                           QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
            else
                NotAvailable(tra(QStringLiteral("Las estadísticas no están disponibles.")));
            return;
        case UtilidadesItem::Corvista:
            if (PhotoLibraryHook* photos = m_context.moduleHooks().photoLibrary)
                photos->openPhotoLibrary(&m_window);
            else
                NotAvailable(tra(QStringLiteral("La fototeca no está disponible.")));
            return;
        case UtilidadesItem::Actualizaciones:
            if (!m_updateCheck) {
                m_updateCheck = new UpdateCheck(m_context, &m_window);
                m_updateCheck->closeProgram = [this] { m_window.close(); };
            }
            m_updateCheck->CompruebaActualizaciones(0);
            return;
        case UtilidadesItem::Sincronizar: SincronizaNube(false); return;
        case UtilidadesItem::Ferlune: {
            HomeMeasurementsHook* home = m_context.moduleHooks().homeMeasurements;
            if (!home || !home->openList(m_window.BarraMenu->BtnMenuUtilidades, &m_window.RedrawLock())) {
                NotAvailable(tra(QStringLiteral("La lista de mediciones en casa no está disponible.")));
                return;
            }
            // Counted again after the list, and the alert mark follows.
            home->reset();
            m_window.ActualizaBotones();
            return;
        }
        }
    });
}

void MainMenuDispatch::showIdiomas()
{
    TModDic& dic = m_context.dictionary();
    const MenuLists lists = IdiomaMenu(dic.IdiomasEnCarpeta(), dic.Idioma);
    openSubMenu(tra(QStringLiteral("Idioma...")), {lists.items, QString(), lists.enables}, [this, lists](int c) {
        const QStringList names = lists.items.split(u'|');
        if (c < 1 || c > names.size())
            return;
        TModDic& d = m_context.dictionary();
        try {
            if (d.LoadFile(names.at(c - 1))) {
                m_context.appIni().WriteString(QStringLiteral("Last"), QStringLiteral("Idioma"), names.at(c - 1));
                m_window.AlCambiarDeIdioma(true);
            }
        } catch (const AppError& e) {
            // The language in use stays, and so does the INI file.
            NotAvailable(e.message());
        }
    });
}

void MainMenuDispatch::showSoporte()
{
    const settings::TInstalacion& inst = m_context.settings().Live().Instalacion;
    const QList<SupportItem> items = SoporteMenu();
    MainMenu->ResetMenu();
    for (int i = 0; i < items.size(); ++i) {
        QString text = tra(items.at(i).text);
        if (i == 0)
            text += u' ' + inst.SoporteTelefono;
        MainMenu->AddMenu(text, true, items.at(i).icon, items.at(i).mark);
    }
    MainMenu->setWindowTitle(m_window.BarraMenu->BtnMenuSoporte->objectName());
    MainMenu->ColocaSegunControl(m_window.BarraMenu->BtnMenuSoporte, TAlign::alRight);
    MainMenu->PopupListas([this](int chosen) {
        release(MenuButton::Soporte);
        SoporteItemClick(chosen);
    });
}

void MainMenuDispatch::SoporteItemClick(int item)
{
    const settings::TInstalacion& inst = m_context.settings().Live().Instalacion;
    const TSES& ses = m_context.session();
    const QString notConfigured = tra(QStringLiteral("Los datos de soporte no están configurados."));
    switch (item) {
    case 2:
        if (inst.SoporteWhatsApp.isEmpty())
            NotAvailable(notConfigured);
        else
            ::OpenWhatsApp(m_context, QString(), inst.SoporteWhatsApp, SupportChatText(ses.Cliente(), ses.Numero()));
        return;
    case 3: {
        auto* windows = dynamic_cast<TShellWindows*>(m_context.moduleHooks().settingsWindows);
        if (inst.SoporteEmail.isEmpty() || !windows) {
            NotAvailable(notConfigured);
            return;
        }
        TDlgEmail& email = windows->DlgEmail();
        email.TxtAsunto->clear();
        email.TxtCuerpo->clear();
        email.TxtDestinatario->setText(inst.SoporteEmail);
        email.TxtDestinatario->setEnabled(false);
        email.TextoEscondido = SupportEmailHiddenText(ses.Cliente(), FileVersionStr());
        email.exec();
        email.TxtDestinatario->setEnabled(true);
        return;
    }
    case 4: OpenGuide(); return;
    case 5: VerNovedades(m_context, &m_window, m_window.BarraMenu->BtnMenuSoporte); return;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10: {
        const QString pages[] = {inst.SoporteBlog, inst.SoporteFacebook, inst.SoporteYouTube, inst.SoporteInstagram,
                                 inst.SoporteTelegram};
        const QString& page = pages[item - 6];
        if (!settings::IsWebLink(page) || !os::OpenWithDefaultProgram(page.trimmed()))
            NotAvailable(notConfigured);
        return;
    }
    default: return; // 1: the number is read from the item
    }
}

void MainMenuDispatch::OpenGuide()
{
    const QString guide =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Orvane11 - Guia Rápida.pdf"));
    if (!QFileInfo::exists(guide) || !os::OpenWithDefaultProgram(guide))
        NotAvailable(tra(QStringLiteral("La guía rápida no está disponible.")));
}

void MainMenuDispatch::OpenWhatsApp(const QString& sId, const QString& sTelefono, const QString& sTexto)
{
    ::OpenWhatsApp(m_context, sId, sTelefono, sTexto);
}

void MainMenuDispatch::CrearDietaDelPaciente()
{
    RecordFacade& facade = m_context.facade();
    const qint64 id = facade.IdPacienteActual();
    DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
    if (id <= 0 || RefuseAction(m_context, GuardedAction::Diet))
        return;
    if (!m_context.moduleHooks().dietWindow || !files) {
        NotAvailable(tra(QStringLiteral("La ventana de dietas no está disponible.")));
        return;
    }
    const QStringList earlier = EarlierDiets(AttachedFiles(facade, QStringLiteral("File")));
    int choice = 1;
    if (!earlier.isEmpty()) {
        QString buttons = tra(QStringLiteral("Nueva Dieta=Se crea una nueva dieta basandose en el último \"Plan de "
                                             "Objetivos\" del paciente."))
            + u'|'
            + tra(QStringLiteral("Copia Ultima=Se copia la última dieta realizada, pudiendose cambiar posteriormente las "
                                 "condiciones de la misma y/o recalcularla para obtener una nueva combinación de platos."))
            + u'|';
        if (DietCreationChoiceCount(earlier.size()) == 3)
            buttons += tra(QStringLiteral("Elige Copia...=Se elige la dieta a copiar, pudiendose cambiar posteriormente "
                                          "las condiciones de la misma y/o recalcularla para obtener una nueva "
                                          "combinación de platos."))
                + u'|';
        choice = CallMessageDlgChoice(
            tra(QStringLiteral("Crear Dieta")),
            m_context.dictionary().Str(
                124, QStringLiteral("Este paciente ya dispone de una Dieta creada con anterioridad en la que se pueden "
                                    "haber establecido exclusiones de alimentos y otras condiciones para su elaboración. "
                                    "¿Desea copiar la dieta realizada anteriormente para mantener/modificar dichas "
                                    "condiciones, o prefiere crear una totalmente nueva basada en el último \"Plan de "
                                    "Objetivos\"?")),
            buttons, 1, false);
    }
    QString source;
    if (choice == 1) {
        try {
            m_context.moduleHooks().dietWindow->newDietWizard(int(id), QString());
        } catch (const AbortError&) {
        } catch (const Q11Error& e) {
            NotAvailable(e.message());
        }
        return;
    } else if (choice == 2) {
        source = earlier.first();
    } else if (choice == 3) {
        // Message 491 with the diet file's date and time.
        const auto dietDate = [this, files](const QString& diet) {
            const QDateTime when = ToQDateTime(files->fileDate(QStringLiteral("Datos\\") + diet));
            QString description = m_context.dictionary().Str(491, QStringLiteral("Con fecha: %s a las %s"));
            description.replace(description.indexOf(QStringLiteral("%s")), 2,
                                QLocale().toString(when.date(), QLocale::LongFormat));
            description.replace(description.indexOf(QStringLiteral("%s")), 2, when.toString(QStringLiteral("H:mm")));
            return description;
        };
        QString items;
        const int shown = std::min<int>(int(earlier.size()), 9);
        for (int i = 0; i < shown; ++i)
            items += DietCaption(earlier.at(i)) + u'=' + dietDate(earlier.at(i)) + u'|';
        if (earlier.size() > 9)
            items += m_context.dictionary().Str(490, QStringLiteral("Ver más...=Muestra todas las dietas del paciente."))
                + u'|';
        const int picked = CallMessageDlgChoice(
            tra(QStringLiteral("Elija Dieta a Copiar...")),
            m_context.dictionary().Str(489, QStringLiteral("Elija de la siguiente lista la dieta que desea usar como "
                                                           "base para la nueva dieta.")),
            items, 2, false);
        if (picked >= 1 && picked <= shown)
            source = earlier.at(picked - 1);
        else if (picked == 10) {
            ListPickerHook* picker = m_context.moduleHooks().listPicker;
            if (!picker) {
                NotAvailable(tra(QStringLiteral("La lista completa de dietas no está disponible.")));
                return;
            }
            // Every earlier diet, each caption with its date.
            QStringList all;
            for (const QString& diet : earlier)
                all << DietCaption(diet) + u' ' + dietDate(diet);
            const int row = picker->pick(tra(QStringLiteral("Lista de Dietas...")), all);
            if (row < 0)
                return;
            source = earlier.at(row);
        }
    } else {
        return;
    }
    if (source.isEmpty())
        return;
    const QString target = FirstFreeDietName(QString::number(id), tra(QStringLiteral("Dieta")),
                                             [files](const QString& f) { return files->fileExists(f, false); });
    if (!CopyDietFile(*files, QStringLiteral("Datos\\") + source, target)) {
        NotAvailable(tra(QStringLiteral("No se puede leer la dieta a copiar: ")) + source);
        return;
    }
    facade.AgregarRegistroDeAdjunto(target, 0);
    openDiet(target, true);
}
