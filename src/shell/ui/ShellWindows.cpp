/*
 * Keeps the mail and backup windows between uses and routes the settings dialog's buttons to them
 * or to the hooks of other modules. Attaching a dialog installs one callback that gets the
 * button's name, checks the user's rights and dispatches, and builds the SMTP option menu inside
 * that dialog. The live settings, the menu ticks, the TLS button and SmtpPrueba describe the same
 * choice: opening the menu refreshes the ticks from settings and button, and a click carries the
 * ticks to the other three. The mail window asks for these values through callbacks, so it gets
 * them as they stand when it asks.
 */
#include "shell/ui/ShellWindows.h"

#include "shell/AccessRights.h"
#include "shell/SettingsDialogRules.h"

#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/ProgressPanel.h"
#include "platform/ini/IniFile.h"
#include "platform/mail/SmtpClient.h"
#include "shell/BackupRules.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/StartupModules.h"
#include "shell/ui/CashExportAction.h"
#include "shell/ui/UnitDlgBackUp.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/UnitDlgEmail.h"
#include "shell/ui/UnitDlgLogAccess.h"
#include "shell/ui/UnitDlgUsuarios.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

// One row of the option menu. Rows with the same non-negative group exclude each other; a row with
// -1 is ticked on its own.
struct Entrada
{
    const char* menu;    // top entry
    const char* caption; // sub-entry
    const char* name;    // object name (the INI key for the "Yes" side and the flags)
    int group;           // radio group, -1 for independent checks
};

// The names here are repeated as literals in marcasDelMenu and PumEmailConfigPopup, so renaming
// one means changing all three places: a name not found reads as unticked in the first and yields
// a null action in the second. Each menu text must also occur in kTopEntries, because buildMenu
// looks the submenu up by it.
const Entrada kEntradas[] = {
    {"UseTLS", "Automatic", "MnuUseTLSAutomatic", 0},  {"UseTLS", "Explicit", "MnuUseTLSExplicit", 0},
    {"UseTLS", "Implicit", "MnuUseTLSImplicit", 0},    {"UseTLS", "None", "MnuUseTLSNone", 0},
    {"Tls Flags", "Use SSL2", "MnuTlsFlagsUseSSL2", -1}, {"Tls Flags", "Use SSL3", "MnuTlsFlagsUseSSL3", -1},
    {"Tls Flags", "Use TLS", "MnuTlsFlagsUseTLS", -1},   {"Tls Flags", "Use TLS 1.1", "MnuTlsFlagsUseTLS11", -1},
    {"Tls Flags", "Use TLS 1.2", "MnuTlsFlagsUseTLS12", -1},
    {"Use EHLO", "Yes", "MnuUseEHLOYes", 1},           {"Use EHLO", "No", "MnuUseEHLONo", 1},
    {"Use Sasl", "Yes", "MnuUseSaslYes", 2},           {"Use Sasl", "No", "MnuUseSaslNo", 2},
    {"Use Sasl Only", "Yes", "MnuUseSaslOnlyYes", 3},  {"Use Sasl Only", "No", "MnuUseSaslOnlyNo", 3},
};

// The order is the order on screen, and PumEmailConfigPopup pairs these entries by position with
// the captions from CaptionsDelMenu.
const char* const kTopEntries[] = {"UseTLS", "Tls Flags", "Use EHLO", "Use Sasl", "Use Sasl Only"};

} // namespace

// The downcast is unchecked: it holds as long as the registered settingsWindows hook is a
// TShellWindows. A null hook comes back as null, so callers must test the result.
TShellWindows* ShellWindows(ShellContext& context)
{
    return static_cast<TShellWindows*>(context.moduleHooks().settingsWindows);
}

// Fills SmtpPrueba from the settings at once, so that mail can be sent with the right options
// before a settings dialog has ever been attached.
TShellWindows::TShellWindows(ShellContext& context) : m_context(context)
{
    const settings::TEmail& email = context.settings().Live().Email;
    SmtpPrueba = smtpopt::MarcasDesdeAjustes(email.Opciones, email.BtnChkTLS);
    MostrarMenu = [](QMenu* menu, const QPoint& at) { menu->popup(at); };
}

// The mail window goes first, because its callbacks capture this object and read the settings
// dialog. The dialog made here goes last, and takes its child menu with it.
TShellWindows::~TShellWindows()
{
    m_email.reset();
    m_backUp.reset();
    m_ownConfig.reset();
}

QString TShellWindows::tra(const QString& text) const
{
    return m_context.dictionary().Tra(text);
}

// Looks a phrase up by number and passes the Spanish wording along with it; tra looks up by the
// text itself.
QString TShellWindows::str(int number, const QString& spanish) const
{
    return m_context.dictionary().Str(number, spanish);
}

// May run again for a later dialog: m_config then follows the newest one and the menu is rebuilt
// for it. The dialog is not owned here, and the QPointer turns null when it is destroyed.
void TShellWindows::attachSettingsDialog(TDlgConfigurar& dialog)
{
    m_config = &dialog;
    dialog.AbrirVentana = [this](const QString& button, QWidget* sender) {
        // The administrator's windows open for an administrator only, by
        // whichever way the button was pressed.
        static const QStringList administratorWindows =
            settings::AdministratorControls()
            + QStringList{QStringLiteral("BtnConsultas"), QStringLiteral("BtnImportar71"),
                          QStringLiteral("BtnImportarOtros"), QStringLiteral("BtnExportarApuntes")};
        // RefuseAction answers true when the action is denied, so the click ends here before a
        // window is made.
        if (administratorWindows.contains(button) && RefuseAction(m_context, GuardedAction::Administration))
            return;
        // This button is in the administrator list too, so it has to pass both checks:
        // administration first, then cash entry.
        if (button == QLatin1String("BtnExportarApuntes") && RefuseAction(m_context, GuardedAction::CashEntry))
            return;
        // Dispatch goes by object name. Names not matched here fall through to
        // AbrirVentanaDeUsuarios, which opens one of its own windows or tells the user that the
        // function is not available.
        if (button == QLatin1String("BtnCopiaDeSeguridad"))
            BtnCopiaDeSeguridadClick(sender);
        else if (button == QLatin1String("BtnProbarSMTP"))
            BtnProbarSMTPClick(sender);
        else if (button == QLatin1String("BtnVrSmtpConfig"))
            BtnVrSmtpConfigClick(sender);
        else if (button == QLatin1String("BtnExportar") || button == QLatin1String("BtnImportar")
                 || button == QLatin1String("BtnLimpiar"))
            AbrirVentanaDeIntercambio(button, sender);
        else if (button == QLatin1String("BtnImportar71") || button == QLatin1String("BtnImportarOtros"))
            AbrirImportacionAntigua(button, sender);
        else if (button == QLatin1String("BtnExportarApuntes"))
            ExportarApuntes(m_context, m_config ? m_config->BtnExportarApuntes->Hint() : QString());
        else
            AbrirVentanaDeUsuarios(button, sender);
    };
    // The three steps depend on their order: the entries must exist before they can be ticked, and
    // must be ticked before marcasDelMenu can read them.
    buildMenu(dialog);
    // As the dialog's loading does: the marks from the settings give the live options.
    PumEmailConfigPopup();
    SmtpPrueba = marcasDelMenu();
}

// Each button needs its own hook: export and purge use the exchange module, import uses
// importData. When the hook is null, control drops to the message at the end.
void TShellWindows::AbrirVentanaDeIntercambio(const QString& button, QWidget* sender)
{
    ExchangeHook* exchange = m_context.moduleHooks().exchange;
    if (exchange && button == QLatin1String("BtnExportar"))
        return exchange->openExport(sender);
    if (exchange && button == QLatin1String("BtnLimpiar"))
        return exchange->openPurge(sender);
    if (ImportSuggestionHook* import = m_context.moduleHooks().importData; import && button == QLatin1String("BtnImportar"))
        return import->showWithSearch();
    const QString what = button == QLatin1String("BtnImportar")
                             ? tra(QStringLiteral("La importación de datos no está disponible."))
                             : tra(QStringLiteral("La exportación de datos no está disponible."));
    if (Hooks().messageDlgChoice)
        Hooks().messageDlgChoice(tra(QStringLiteral("Atención")), what, QString(), 1, false);
}

// The two imports report differently: openImportFrom71 counts as handled once called, whereas
// importFromOthers returns a flag, and false leads to the same message as a null hook.
void TShellWindows::AbrirImportacionAntigua(const QString& button, QWidget* sender)
{
    LegacyImportHook* imports = m_context.moduleHooks().legacyImport;
    if (imports && button == QLatin1String("BtnImportar71"))
        return imports->openImportFrom71(sender);
    if (imports && button == QLatin1String("BtnImportarOtros") && imports->importFromOthers(sender))
        return;
    const QString what = button == QLatin1String("BtnImportar71")
                             ? tra(QStringLiteral("La importación de la versión 7.1 no está disponible."))
                             : tra(QStringLiteral("La importación de otros programas no está disponible."));
    if (Hooks().messageDlgChoice)
        Hooks().messageDlgChoice(tra(QStringLiteral("Atención")), what, QString(), 1, false);
}

// Maps the button name to a new window, or to a message when the name has none. The window lives
// until this method returns.
void TShellWindows::AbrirVentanaDeUsuarios(const QString& button, QWidget* sender)
{
    // Made for each opening, owned by the settings dialog, placed beside the button.
    std::unique_ptr<TPatronDlg2> dlg;
    if (button == QLatin1String("BtnUsuarios"))
        dlg = std::make_unique<TDlgUsuarios>(m_context, m_config);
    else if (button == QLatin1String("BtnConsultas"))
        dlg = std::make_unique<TDlgConsultas>(m_context, m_config);
    else if (button == QLatin1String("BtnAccessLog"))
        dlg = std::make_unique<TDlgLogAccess>(m_context, m_config);
    if (!dlg) {
        // A button whose window is not built yet says so.
        const auto* painted = qobject_cast<PaintedImageButton*>(sender);
        // Uses the visible caption when the sender is a painted button, otherwise the bare object
        // name, so the message names something even with a null sender.
        const QString caption = painted ? painted->Caption() : button;
        SetDialogAnchor(sender);
        CallMessageDlgChoice(tra(QStringLiteral("Atención")),
                             caption + QStringLiteral(": ") + tra(QStringLiteral("no está disponible.")), QString(), 1,
                             false);
        return;
    }
    // A function put in MostrarVentana must be finished with the window when it returns, since dlg
    // is destroyed right after. The default exec blocks until the user closes it.
    dlg->ColocaSegunControl(sender, TAlign::alRight);
    if (MostrarVentana)
        MostrarVentana(*dlg);
    else
        dlg->exec();
}

// Builds the menu as a child of the dialog, so Qt deletes it together with that dialog. The
// actions are created unticked; PumEmailConfigPopup sets their state.
void TShellWindows::buildMenu(TDlgConfigurar& dialog)
{
    // The old entries point to actions of the previously attached dialog and must not be mixed
    // with the new ones.
    MenuEntries.clear();
    PumEmailConfig = new QMenu(&dialog);
    PumEmailConfig->setObjectName(QStringLiteral("PumEmailConfig"));
    std::map<QString, QMenu*> subMenus;
    std::map<int, QActionGroup*> groups;
    for (const char* top : kTopEntries) {
        QMenu* sub = PumEmailConfig->addMenu(QString::fromLatin1(top));
        sub->setObjectName(QString::fromLatin1(top));
        subMenus[QString::fromLatin1(top)] = sub;
    }
    for (const Entrada& e : kEntradas) {
        QMenu* sub = subMenus[QString::fromLatin1(e.menu)];
        QAction* action = sub->addAction(QString::fromLatin1(e.caption));
        action->setObjectName(QString::fromLatin1(e.name));
        action->setCheckable(true);
        if (e.group >= 0) {
            // The reference is to the slot in the map, so the group created for the first row of a
            // number is found again by the next. With group 1, "Yes" creates the QActionGroup and
            // "No" joins it; such a group is exclusive by default.
            QActionGroup*& group = groups[e.group];
            if (!group)
                group = new QActionGroup(sub);
            group->addAction(action);
        }
        // The signal is triggered and not toggled: triggered comes from a user's choice, while
        // setChecked does not emit it. PumEmailConfigPopup can therefore set the ticks without
        // causing a save.
        connect(action, &QAction::triggered, this, [this] { PumEmailConfigClick(); });
        MenuEntries[action->objectName()] = action;
    }
    connect(PumEmailConfig, &QMenu::aboutToShow, this, [this] { PumEmailConfigPopup(); });
}

// Reads the ticks back into a value. For the Yes/No pairs the "Yes" entry is enough, because the
// group keeps "No" opposite to it.
smtpopt::Marcas TShellWindows::marcasDelMenu() const
{
    // A missing entry counts as unticked, so this also works before a menu has been built.
    const auto on = [this](const char* name) {
        const auto it = MenuEntries.find(QString::fromLatin1(name));
        return it != MenuEntries.end() && it->second->isChecked();
    };
    smtpopt::Marcas m;
    // The number is the position in kModes of PumEmailConfigPopup. With "Explicit" ticked the
    // first test fails and the second gives 1; with no mode ticked the result is 3, the same as
    // "None".
    m.useTLS = on("MnuUseTLSAutomatic") ? 0 : on("MnuUseTLSExplicit") ? 1 : on("MnuUseTLSImplicit") ? 2 : 3;
    m.ssl2 = on("MnuTlsFlagsUseSSL2");
    m.ssl3 = on("MnuTlsFlagsUseSSL3");
    m.tls = on("MnuTlsFlagsUseTLS");
    m.tls11 = on("MnuTlsFlagsUseTLS11");
    m.tls12 = on("MnuTlsFlagsUseTLS12");
    m.ehlo = on("MnuUseEHLOYes");
    m.sasl = on("MnuUseSaslYes");
    m.saslOnly = on("MnuUseSaslOnlyYes");
    return m;
}

// Sets the ticks from the live options combined with the TLS button as it shows now, which may not
// be saved yet. Runs on attaching and each time the menu is about to show.
void TShellWindows::PumEmailConfigPopup()
{
    if (!m_config || !PumEmailConfig)
        return;
    const bool tlsOn = m_config->BtnChkTLS->CheckState == QLatin1String("On");
    const smtpopt::Marcas m = smtpopt::MarcasDesdeAjustes(m_context.settings().Live().Email.Opciones, tlsOn);
    static const char* const kModes[] = {"MnuUseTLSAutomatic", "MnuUseTLSExplicit", "MnuUseTLSImplicit", "MnuUseTLSNone"};
    // The index must lie between 0 and 3. With useTLS at 2, "Implicit" is ticked and its group
    // clears the mode ticked before.
    MenuEntries[QString::fromLatin1(kModes[m.useTLS])]->setChecked(true);
    MenuEntries[QStringLiteral("MnuTlsFlagsUseSSL2")]->setChecked(m.ssl2);
    MenuEntries[QStringLiteral("MnuTlsFlagsUseSSL3")]->setChecked(m.ssl3);
    MenuEntries[QStringLiteral("MnuTlsFlagsUseTLS")]->setChecked(m.tls);
    MenuEntries[QStringLiteral("MnuTlsFlagsUseTLS11")]->setChecked(m.tls11);
    MenuEntries[QStringLiteral("MnuTlsFlagsUseTLS12")]->setChecked(m.tls12);
    // Ticks the side that applies and leaves the unticking to the group. Setting one side to false
    // would not tick the other.
    MenuEntries[m.ehlo ? QStringLiteral("MnuUseEHLOYes") : QStringLiteral("MnuUseEHLONo")]->setChecked(true);
    MenuEntries[m.sasl ? QStringLiteral("MnuUseSaslYes") : QStringLiteral("MnuUseSaslNo")]->setChecked(true);
    MenuEntries[m.saslOnly ? QStringLiteral("MnuUseSaslOnlyYes") : QStringLiteral("MnuUseSaslOnlyNo")]->setChecked(true);
    const QStringList captions = smtpopt::CaptionsDelMenu(m);
    const QList<QAction*> tops = PumEmailConfig->actions();
    // Pairs entries and captions by position and stops at the shorter list, so a differing length
    // leaves texts unchanged and reads nothing out of range.
    for (int i = 0; i < tops.size() && i < captions.size(); ++i)
        tops[i]->setText(captions[i]);
}

// Takes the whole menu after a choice, not just the entry clicked, since a choice in a group
// changes two ticks. By the time triggered is emitted, the new state is already in place.
void TShellWindows::PumEmailConfigClick()
{
    if (!m_config)
        return;
    const smtpopt::Marcas m = marcasDelMenu();
    TSettingsStore& store = m_context.settings();
    // The live options are replaced before the save, because GrabarOpcionesSmtp takes no argument
    // and works from what the store holds.
    store.Live().Email.Opciones = smtpopt::AjustesDesdeMarcas(m);
    store.GrabarOpcionesSmtp();
    // The button has to follow the chosen mode: the next PumEmailConfigPopup derives the ticks
    // from it as well, and an old state could bring back another mode.
    m_config->BtnChkTLS->CheckState = smtpopt::TlsActivo(m) ? QStringLiteral("On") : QStringLiteral("Off");
    m_config->BtnChkTLS->RepaintButton();
    SmtpPrueba = m;
}

void TShellWindows::BtnVrSmtpConfigClick(QWidget* sender)
{
    if (!PumEmailConfig)
        return;
    // The menu opens at the button's top right corner: for a button 80 pixels wide that is the
    // local point (80, 0) turned into screen coordinates. Without a sender it opens at the mouse
    // pointer.
    const QPoint at = sender ? sender->mapToGlobal(QPoint(sender->width(), 0)) : QCursor::pos();
    MostrarMenu(PumEmailConfig, at);
}

// Starts from a copy of the live settings and overlays what is typed in the dialog, so nothing is
// changed by asking. Opciones has no field in the overlay and comes from the store in both cases.
settings::TEmail TShellWindows::AjustesEmail() const
{
    settings::TEmail e = m_context.settings().Live().Email;
    if (m_config && m_config->isVisible()) {
        e.TxtEmailHost = m_config->TxtEmailHost->text();
        e.TxtEmailPort = m_config->TxtEmailPort->text();
        e.TxtEmailUser = m_config->TxtEmailUser->text();
        e.TxtEmailPassword = m_config->TxtEmailPassword->text();
        e.TxtEmailRemitente = m_config->TxtEmailRemitente->text();
        e.TxtEmailConCopia = m_config->TxtEmailConCopia->text();
        e.TxtFinalDeTexto = m_config->TxtFinalDeTexto->toPlainText();
        e.BtnChkTLS = m_config->BtnChkTLS->CheckState == QLatin1String("On");
    }
    return e;
}

// Lists the missing fields to the user and opens the settings if they agree. An answer other than
// 1 stops the pending message.
bool TShellWindows::VerificaSMTP()
{
    const QStringList missing = smtpopt::CamposSmtpQueFaltan(AjustesEmail());
    if (missing.isEmpty())
        return true;
    QStringList names;
    for (const QString& field : missing)
        names << tra(field);
    const int answer = CallMessageDlgChoice(
        tra(QStringLiteral("Configurar servidor SMTP")),
        str(178, QStringLiteral("Es necesario configurar el servidor de correo saliente (o SMTP) antes de poder "
                                "enviar emails desde el programa."))
            + QStringLiteral("\r\n\r\n") + tra(QStringLiteral("Falta")) + QStringLiteral(": ")
            + names.join(QStringLiteral(", ")),
        str(179, QStringLiteral("Continuar=Configurar ahora el servidor SMTP|Cancelar=Detiene la operación en curso")),
        1, false);
    if (answer != 1)
        return false;
    // Must be read before the next call, which changes the dialog's visibility.
    const bool alreadyOpen = m_config && m_config->isVisible();
    MostrarConfiguracionEmail();
    // The user completed the settings: the pending message goes on.
    return !alreadyOpen && smtpopt::AjustesSmtpCompletos(AjustesEmail());
}

// A visible dialog is turned to the page directly; a hidden one gets the page name before exec,
// because exec does not return until it is closed.
void TShellWindows::MostrarConfiguracionEmail()
{
    TDlgConfigurar& dialog = DlgConfigurar();
    if (dialog.isVisible()) {
        dialog.MostrarPagina(QStringLiteral("Email"));
        return;
    }
    dialog.PaginaAMostrar = QStringLiteral("Email");
    dialog.exec();
}

// Prefers the attached dialog and makes one of its own only when there is none, or when the
// attached one has been destroyed and the QPointer has become null.
TDlgConfigurar& TShellWindows::DlgConfigurar()
{
    if (!m_config) {
        m_ownConfig = std::make_unique<TDlgConfigurar>(m_context);
        m_config = m_ownConfig.get();
    }
    return *m_config;
}

// The callbacks are set once, at creation, and read the current state on each call, so later
// changes in the dialog or in SmtpPrueba reach the kept window.
TDlgEmail& TShellWindows::DlgEmail()
{
    if (!m_email) {
        m_email = std::make_unique<TDlgEmail>(m_context);
        m_email->VerificaSMTP = [this] { return VerificaSMTP(); };
        m_email->MostrarConfiguracionEmail = [this] { MostrarConfiguracionEmail(); };
        m_email->AjustesEmail = [this] { return AjustesEmail(); };
        m_email->OpcionesSmtp = [this] { return smtpopt::MarcasEfectivas(SmtpPrueba, AjustesEmail().BtnChkTLS); };
                // Unlike the callbacks, this is assigned once: changing TimeoutEnvioMs after the
                // first call has no effect on the existing window.
                m_email->TimeoutMs = TimeoutEnvioMs;
    }
    return *m_email;
}

// Keeps one window for the run, so its state carries over to the next opening;
// BtnCopiaDeSeguridadClick resets what must be fresh.
TDlgBackUp& TShellWindows::DlgBackUp()
{
    if (!m_backUp)
        m_backUp = std::make_unique<TDlgBackUp>(m_context);
    return *m_backUp;
}

// Tests the server with the values on screen, then offers a trial message. Each step that fails or
// is declined ends the method.
void TShellWindows::BtnProbarSMTPClick(QWidget* sender)
{
    if (!m_config)
        return;
    // One copy serves the connection, the error text and the trial message, so these agree with
    // each other even if the fields change during the test.
    const settings::TEmail email = AjustesEmail();
    bool portOk = false;
    // "Requiere TLS" as ticked now: unticked, the test neither starts TLS
    // nor asks for STARTTLS.
    const mail::SmtpOptions options = smtpopt::OpcionesCliente(
        email, smtpopt::MarcasEfectivas(SmtpPrueba, email.BtnChkTLS), TimeoutPruebaMs, &portOk);
    // Updates the progress panel with an empty text before the error appears beside the button.
    // Without a showText hook the error goes unshown.
    const auto showText = [&](const QString& text) {
        ShowProgress(QString(), ProgressShowText);
        SetDialogAnchor(sender);
        if (Hooks().showText)
            Hooks().showText(tra(QStringLiteral("Error")), text);
    };
    // Checked before connecting, since the options then carry no usable port. The message repeats
    // the text as typed.
    if (!portOk) {
        showText(tra(QStringLiteral("Error")) + u'\n' + tra(QStringLiteral("El puerto del servidor SMTP no es válido"))
                 + QStringLiteral(": ") + email.TxtEmailPort);
        return;
    }
    if (!AceptaLoginSinCifrar(options))
        return;
    ShowProgress(tra(QStringLiteral("Se conecta al servidor SMTP")) + QStringLiteral("..."), ProgressShowText);
    mail::SmtpHooks hooks;
    // An empty answer from the panel to ProgressCancelTest means that the user has cancelled; the
    // mail client gets this as its cancel test.
    hooks.cancelled = [] { return ShowProgress(QString(), ProgressCancelTest).isEmpty(); };
    const mail::SmtpResult r = mail::SmtpTestConnection(options, hooks);
    ShowProgress(QString(), ProgressShowText);
    if (!r.ok) {
        showText(smtpopt::TextoDeFallo(r, [this](const QString& t) { return tra(t); }));
        return;
    }
    CallMessageDlgChoice(tra(QStringLiteral("Prueba servidor SMTP")),
                         tra(QStringLiteral("El servidor SMTP respondió correctamente.")), tra(QStringLiteral("Aceptar")),
                         1, false);
    SetDialogAnchor(nullptr);
    if (CallMessageDlgChoice(QStringLiteral("Email Check"), tra(QStringLiteral("¿Quiere enviar un email de prueba al remitente?,)")),
                             tra(QStringLiteral("Sí|No")), 1, false)
        != 1)
        return;
    // This is the kept mail window, so a recipient, subject and body left in it are overwritten.
    // The user still sends the message from there.
    TDlgEmail& dlg = DlgEmail();
    dlg.TxtDestinatario->setText(email.TxtEmailRemitente);
    dlg.TxtAsunto->setText(QStringLiteral("Email Check"));
    dlg.TxtCuerpo->setPlainText(QStringLiteral("Check ") + FormatDateTime(QStringLiteral("c"), NowLocal())
                                + QStringLiteral("\n\n") + email.TxtFinalDeTexto);
    dlg.exec();
}

// Called by the button and, with a null sender, by the reminder. A disabled button is ignored; a
// null sender passes the check and leaves the window where it is.
void TShellWindows::BtnCopiaDeSeguridadClick(QWidget* sender)
{
    if (sender && !sender->isEnabled())
        return;
    TDlgBackUp& dlg = DlgBackUp();
    if (sender)
        dlg.ColocaSegunControl(sender, TAlign::alRight);
    TSettingsStore& store = m_context.settings();
    dlg.Avisar = store.Live().Otros.BackUpAvisar;
    // With false no menu opens; the call just rewrites the button's text for the value assigned
    // above.
    dlg.BtnAvisarClick(false);
    dlg.exec();
    // Runs after the window closes, whether or not a copy was made: a postponed reminder is
    // dropped and the chosen frequency is kept.
    store.Live().Otros.NoAvisarBackupHasta = 0;
    store.Live().Otros.BackUpAvisar = dlg.Avisar;
    // Both saves are needed: as in SugiereBackUpTRV, the frequency goes with Grabar and the
    // postponement with GrabarOtros.
    store.Grabar();
    store.GrabarOtros();
}

// Decides from the frequency, the postponement and the time of the last copy whether to ask, then
// carries out the answer. A copy never made is passed on as time 0.
void TShellWindows::SugiereBackUpTRV(bool cerrando)
{
    TSettingsStore& store = m_context.settings();
    settings::TOtros& otros = store.Live().Otros;
    const TDateTime backUpTime = settings::IniToDateTime(
        m_context.appIni().ReadString(QStringLiteral("Last"), QStringLiteral("BackUpTime"), QString()), 0);
    // Read once, so that the decision and the new postponement date start from the same moment.
    const TDateTime now = NowLocal();
    if (!backup::DebeSugerirBackUp(otros.BackUpAvisar, otros.NoAvisarBackupHasta, backUpTime, now, cerrando))
        return;
    // The choices are separated by "|" and each has the form caption=explanation. Two share the
    // caption "Ahora no", so they can be told apart only by position: 2 is tomorrow, 3 is in seven
    // days.
    const QString buttons =
        tra(QStringLiteral("Sí")) + u'='
        + str(92, QStringLiteral("Realiza una copia de seguridad según las opciones presentes en la Ventana de "
                                 "Configuración. Se recomienda almacenar el fichero fuera de este ordenador y en lugar "
                                 "seguro"))
        + u'|' + tra(QStringLiteral("Ahora no")) + u'=' + tra(QStringLiteral("Recuérdamelo mañana.")) + u'|'
        + tra(QStringLiteral("Ahora no")) + u'=' + tra(QStringLiteral("Recuérdamelo en 7 días.")) + u'|'
        + tra(QStringLiteral("Nunca")) + u'='
        + str(94, QStringLiteral("Y no volverlo a recordar en proximas ocasiones."));
    const int answer = CallMessageDlgChoice(str(90, QStringLiteral("Hacer Copia de Seguridad")),
                                            str(91, QStringLiteral("Desea realizar ahora una copia de seguridad")),
                                            buttons, 1, false);
    const backup::RespuestaRecordatorio r = backup::RespuestaAlRecordatorio(answer, now);
    // The copy comes before the postponement is stored, because BtnCopiaDeSeguridadClick sets that
    // date to 0 and would wipe a value written earlier.
    if (r.abrirBackUp)
        BtnCopiaDeSeguridadClick(nullptr);
    if (r.cambiaNoAvisarHasta) {
        otros.NoAvisarBackupHasta = r.noAvisarHasta;
        store.GrabarOtros();
    }
    if (r.nunca) {
        otros.BackUpAvisar = settings::baNunca;
        store.Grabar();
    }
}
