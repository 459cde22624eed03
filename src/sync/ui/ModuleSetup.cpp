/*
 * Connects the cloud synchronisation and the support chat to the shell. SetupSync builds the hook
 * objects, hands them to the context to keep and leaves their addresses in moduleHooks. The two
 * dialog hooks start out empty and build their window on first use, from the session and settings
 * of that moment, so the context must outlive them.
 */
#include "sync/ModuleSetup.h"

#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/StartupModules.h"
#include "shell/UnitGlobal_SES.h"
#include "sync/CloudSync.h"
#include "sync/DataFolderFilesHookImpl.h"
#include "sync/CloudLinkSettings.h"
#include "sync/SetupRevisionQuery.h"
#include "sync/ui/UnitDlgChatOrvane.h"
#include "sync/ui/UnitDlgSincronizaNubeQ11.h"

#include <QApplication>

namespace {

// The manual synchronisation dialog, made on first use and kept for the run.
class SyncDialog : public SyncDialogHook
{
public:
    explicit SyncDialog(ShellContext& context) : m_context(context) {}

    TDlgSincronizaNubeQ11& dialog()
    {
        // Built late because SetupSync fills moduleHooks().cloudSync after this hook is made; read
        // in the constructor, the pointer would not be set yet.
        if (!m_dialog) {
            TDlgSincronizaNubeQ11::Environment env;
            env.sync = m_context.moduleHooks().cloudSync;
            env.settings = &m_context.settings();
            // The session is asked at each call, so the dialog sees later changes in it; dataRoot
            // below is taken once.
            env.serverCopy = [this] { return m_context.session().ConServidorLocal(); };
            env.userName = [this] { return m_context.session().NombreUsuario; };
            env.dataRoot = m_context.dataRoot();
            env.registrarFichero = [this](const QString& file) { m_context.facade().RegistrarFicheroParaSincro(file); };
            m_dialog = std::make_unique<TDlgSincronizaNubeQ11>(env);
            m_dialog->onPassEnded = [this](bool done, bool tookWebTexts) {
                // This is the hook's own onPassEnded, looked up when a pass ends: it may be set
                // after the dialog was made, and an empty one is skipped.
                if (onPassEnded)
                    onPassEnded(done, tookWebTexts);
            };
        }
        return *m_dialog;
    }

    void open(bool startAndClose, bool full, QWidget* anchor) override
    {
        TDlgSincronizaNubeQ11& dlg = dialog();
        if (anchor)
            dlg.ColocaSegunControl(anchor, TAlign::alRight);
        dlg.OpenFor(startAndClose, full);
    }
    void stopPass() override
    {
        // Goes to m_dialog and not through dialog(), so that stopping does not build a window when
        // none was opened before.
        if (m_dialog && m_dialog->running())
            m_dialog->Detener();
    }

private:
    ShellContext& m_context;
    std::unique_ptr<TDlgSincronizaNubeQ11> m_dialog;
};

// The support chat, made on first use (by the chat counter or its label) and
// kept for the run with its connection and conversation.
class SupportChatHook : public ChatHook
{
public:
    explicit SupportChatHook(ShellContext& context) : m_context(context) {}

    TDlgChatOrvane& dialog()
    {
        if (!m_dialog) {
            // Read here, on the interface thread; the worker gets a copy.
            const SetupRevisionEndpoint link = SetupRevisionEndpoint::Read(m_context.appIni());
            chat::ChatEndpoint endpoint;
            endpoint.host = link.host;
            endpoint.port = link.port;
            endpoint.security = link.security;
            endpoint.account = m_context.session().Numero();
            endpoint.accountSecret = CloudLinkSettings::Read(m_context.appIni()).accountSecret;
            endpoint.customerCode = m_context.session().Cliente();
            // The endpoint is captured by value: a number, customer or secret changed later does
            // not reach a chat that already exists.
            m_dialog = std::make_unique<TDlgChatOrvane>([endpoint] { return endpoint; });
        }
        return *m_dialog;
    }

    // Asking for the count builds the dialog if need be, whereas dialogVisible leaves it alone.
    int unreadCount() override { return dialog().NumeroDeMensajesXLeer(); }
    bool dialogVisible() const override { return m_dialog && m_dialog->isVisible(); }
    bool openDialog() override
    {
        dialog().exec();
        return true;
    }

private:
    ShellContext& m_context;
    std::unique_ptr<TDlgChatOrvane> m_dialog;
};

} // namespace

void SetupSync(ShellContext& context)
{
    // The dialog is kept before the service it shows, so that it goes first.
    context.moduleHooks().syncDialog = &context.keep(std::make_unique<SyncDialog>(context));
    context.moduleHooks().chat = &context.keep(std::make_unique<SupportChatHook>(context));
    context.moduleHooks().dataFolderFiles = &context.keep(std::make_unique<DataFolderFilesHookImpl>(context.dataRoot()));
    context.moduleHooks().cloudSync = &context.keep(std::make_unique<CloudSync>(
        context.data(), context.facade(), context.dataRoot(),
        CloudSync::ReadSettings(context.appIni(), context.session(), context.dataRoot())));
    // The update check's revision query, over the installation's link server.
    ShellContext* shell = &context;
    // Reads the settings again whenever the source asks for its endpoint, unlike CloudSync above,
    // which gets its settings once, here at setup.
    UpdateCheckLinksOf(context).revisions = &context.keep(std::make_unique<LinkSetupRevisionSource>(
        [shell] { return SetupRevisionEndpoint::Read(shell->appIni()); }));
}
