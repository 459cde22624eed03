// The diet report dialog's web diet: the diet's file for the portal with
// its metadata, the logo's copy beside it, the synchronisation that sends
// them, and the patient's link by WhatsApp or e-mail.
#include "reports/ui/UnitDlgImprimirDieta.h"

#include "core/CommandLine.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/LocalServers.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/ui/DialogSupport.h"
#include "core/ui/ProgressPanel.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/DietFile.h"
#include "platform/desktop/DesktopShell.h"
#include "reports/WebDiet.h"
#include "shell/CloudSyncService.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientLinks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/StartupModules.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgEmail.h"
#include "shell/ui/UnitFrmMDI.h"
#include "uikit/ui/UnitDlgEdit.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

using namespace dietreport;

// ---------------------------------------------------------------- web diet

QString TDlgImprimirDieta::ObtenerLinkMenzora()
{
    // The link joins the portal host with a token made from the session number, the patient and,
    // if the setting asks for it, the password hash. When the hash is required but the patient has
    // none, the user is told and AbortError ends the whole operation, so a caller never receives a
    // link lacking it.
    const settings::TSettings& live = m_context.settings().Live();
    RecordFacade& facade = m_context.facade();
    const QString id = QString::number(facade.IdPacienteActual());
    const bool includePassword = live.OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks;
    const QString hash = includePassword ? GetRegStr(facade.GetReg(id), QStringLiteral("HashClave")) : QString();
    if (includePassword && hash.isEmpty()) {
        CallBeep();
        CallMessageDlgChoice(QString(),
                             QStringLiteral("E587ufp: El paciente no tiene Password. Asígnele uno en sus Datos Personales para "
                                            "enviarle el link."),
                             QString(), 2, false);
        throw AbortError();
    }
    return LinkDietaWeb(PortalHost(live.Instalacion.PortalWeb, LocalServers()),
                        TokenDietaWeb(m_context.session().Numero(), id, includePassword, hash));
}

// Returns true when the pass ended well or there is nothing to wait for, and false when it failed,
// timed out or was cancelled. On true the wait panel is left showing for the caller to hide; on
// false it is already hidden.
bool TDlgImprimirDieta::SincronizarDietaWeb()
{
    WaitPanelShow(WaitPanel, QStringLiteral("Data Sincro..."));
    if (sincronizar) {
        sincronizar();
        return true;
    }
    CloudSyncService* sync = m_context.moduleHooks().cloudSync;
    if (!sync)
        return true; // no synchronisation in this installation: nothing to wait for
    // Success needs both ended and done: a pass that reports failure sets ended alone. The other
    // two flags only choose what the user is told.
    bool ended = false, done = false, timedOut = false, cancelled = false;
    QTimer limit;
    limit.setSingleShot(true);
    // A negative limit is raised to 0, which expires as soon as events are processed.
    limit.setInterval(std::max(0, esperaSincroMs));
    if (SyncDialogHook* dialog = m_context.moduleHooks().syncDialog) {
        // The synchronisation window, starting by itself and closing when
        // done; what it reports at the end is passed on to whoever listened.
        const std::function<void(bool, bool)> before = dialog->onPassEnded;
        // The handler writes to this function's local variables, so the guard below must put the
        // earlier handler back before they go out of scope. The earlier one is captured by value
        // and still gets the same results.
        dialog->onPassEnded = [&, before](bool ok, bool tookWebTexts) {
            ended = true;
            done = ok;
            if (before)
                before(ok, tookWebTexts);
        };
        const auto restore = qScopeGuard([dialog, before] { dialog->onPassEnded = before; });
        // A pass that does not end in time is stopped; the window then closes.
        connect(&limit, &QTimer::timeout, this, [&timedOut, dialog] {
            timedOut = true;
            dialog->stopPass();
        });
        // The limit starts before the window opens, since the flags are read as soon as open
        // returns.
        limit.start();
        dialog->open(true, false);
    } else {
        // Without the window: one pass of the synchronisation service, waited
        // for behind the wait panel (Escape stops the waiting, not the pass).
        const qint64 patient = m_context.facade().IdPacienteActual();
        // A refused request still leads to waiting if a pass is already running. Only when neither
        // holds does this end at once, with done left false.
        if (!sync->requestBackgroundPass(patient) && !sync->backgroundRunning()) {
            ended = true; // the installation only sends, or the pass is not possible now
        } else {
            QEventLoop loop;
            QTimer poll;
            poll.setInterval(100);
            // The service is asked every 100 ms; on this path, done means that it is no longer
            // running. Both connections use the loop as context, so they end with it.
            connect(&poll, &QTimer::timeout, &loop, [&] {
                if (!sync->backgroundRunning()) {
                    ended = done = true;
                    loop.quit();
                } else if (WaitPanelCancelled(WaitPanel)) {
                    cancelled = true;
                    loop.quit();
                }
            });
            connect(&limit, &QTimer::timeout, &loop, [&] {
                timedOut = true;
                loop.quit();
            });
            poll.start();
            limit.start();
            loop.exec();
        }
    }
    // Stopped before any message is shown, because a message box processes events and the limit
    // could otherwise expire behind it.
    limit.stop();
    if (ended && done)
        return true;
    WaitPanelHide(WaitPanel);
    if (cancelled)
        return false; // the user stopped waiting: the pass goes on by itself
    // The limit is shown in whole seconds and never as 0: 90000 ms gives 90, and 500 ms gives 1.
    QString text =
        timedOut ? Tra(QStringLiteral("La sincronización no terminó en %1 segundos.")).arg(std::max(1, esperaSincroMs / 1000))
                 : Tra(QStringLiteral("La sincronización no se completó."));
    text += u' ' + Tra(QStringLiteral("La dieta en web se enviará al servidor en la próxima sincronización; hasta entonces "
                                        "el paciente no podrá verla con el enlace."));
    CallMessageDlgChoice(Tra(QStringLiteral("Atención")), text, Tra(QStringLiteral("Cerrar")), 1, false);
    return false;
}

// Refreshes the web copy of the logo only when the report uses a logo, the source file has content
// and its age differs from the copy's. On the other paths an existing copy stays as it is.
void TDlgImprimirDieta::CopiarLogoWeb()
{
    if (!(BtnChkIsOn(*BtnChkUsarLogotipo) && BtnImaEnabled(*BtnChkUsarLogotipo)))
        return;
    const QFileInfo logo(QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/") + PrefijoIdVinculado
                                                             + QStringLiteral("LogoDietas.JPG")));
    if (!logo.isFile() || logo.size() <= 0)
        return;
    // The copy carries the logo's age, so that an unchanged logo is not written again.
    const QString path = QDir(m_context.dataRoot()).filePath(QString::fromLatin1(kLogoWeb));
    const QDateTime age = logo.lastModified();
    const QFileInfo copy(path);
    // Ages are compared in whole seconds, so differences in stored fractions do not force a new
    // copy: 5.300 s and 5.900 s within the same minute count as equal.
    if (copy.isFile() && copy.lastModified().toSecsSinceEpoch() == age.toSecsSinceEpoch())
        return;
    const QByteArray bytes = BytesLogoWeb(logo.absoluteFilePath());
    if (bytes.isEmpty())
        return;
    // The hook takes the path relative to the data folder; without it the full path is used and
    // its folder is created first.
    if (DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles) {
        files->grabaFicheroBytes(QString::fromLatin1(kLogoWeb), bytes);
    } else {
        QDir().mkpath(QFileInfo(path).absolutePath());
        BytesToFile(path, bytes);
    }
    // The age is set last because writing gives the file a new one, and the next call's comparison
    // depends on it. ReadWrite opens the file without emptying it, as WriteOnly alone would.
    QFile written(path);
    if (written.open(QIODevice::ReadWrite))
        written.setFileTime(age, QFileDevice::FileModificationTime);
}

// Publishes the diet and then offers its link. The order matters: check the kinds and message
// template, run the report to gather Metadata, write the diet file and logo, build the link,
// synchronise, and only then open WhatsApp or the e-mail dialog. The sender decides the channel:
// the WhatsApp button, or e-mail for any other.
void TDlgImprimirDieta::BtnVrMenzoraClick(PaintedImageButton* sender)
{
    std::array<bool, KindCount> kinds{};
    for (int i = 0; i < KindCount; ++i)
        kinds[size_t(i)] = choices.kind(i);
    if (!DietaWebAdmitida(kinds)) {
        CallMessageDlgChoice(Tra(QStringLiteral("Atención")),
                             Tra(QStringLiteral("Los informes Menú Colectividades, Menú con Fotos, Planning Comidas y Menú del día no "
                                                "son compatibles con la Dieta en Web. Seleccione alguno de los menús: diario, "
                                                "columnas, distribuido o Planning Días para poder continuar.")),
                             Tra(QStringLiteral("Cerrar")), 1, false);
        // If the dialog is hidden it is opened so that another kind can be chosen; the "testing"
        // property prevents this modal wait. The publication still ends here and needs a new
        // click.
        if (!isVisible() && !property("testing").toBool())
            exec();
        return;
    }
    if (!m_window || !m_window->Modulo())
        throw AppError(Tra(QStringLiteral("No hay ninguna dieta abierta.")));
    // The message template is checked before anything is written.
    const settings::TSettings& live = m_context.settings().Live();
    const QString plantilla = live.Mensajes.TxtTextoWhatsAppMenzora;
    const bool whatsApp = sender == BtnVrMenzoraWhatsApp;
    // The message is built with an empty link and discarded; only an error raised by the template
    // matters here. The real text is built later, once the link exists.
    if (whatsApp)
        MensajeWhatsAppDietaWeb(plantilla, QString());
    else
        MensajeEmailDietaWeb(plantilla, QString());

    TVM_Q11& vm = *m_window->Modulo();
    // The flag stays on while the report runs and its metadata is completed. Each way out of that
    // stretch turns it off: a stopped run, an exception and the normal end.
    HacerMenzora = true;
    const auto hideWait = qScopeGuard([] { WaitPanelHide(WaitPanel); });
    try {
        // A run stopped by its checks ends the publication before any file is written.
        if (!BtnAClick(sender)) {
            HacerMenzora = false;
            return;
        }
        WaitPanelShow(WaitPanel, Tra(QStringLiteral("303"), QStringLiteral("Creando fichero Menzora...")));
        // A cover title left empty gives the file the report's own title, the
        // one the printed diet's name takes, so that the portal has one to show.
        const bool conTitulo = std::any_of(Metadata.cbegin(), Metadata.cend(), [](const QString& l) {
            return l.startsWith(QLatin1String("Titulo="), Qt::CaseInsensitive);
        });
        if (!conTitulo)
            Metadata.prepend(QStringLiteral("Titulo=") + Tra(QStringLiteral("Informe de Dieta Personalizado")));
        if (choices.option(OptPiramideWeb)) {
            vm.Piramide_Borrar();
            vm.Piramide_Llenar();
            std::array<double, 7> levels{};
            for (size_t i = 0; i < 7; ++i)
                levels[i] = vm.Piramide[i];
            AnyadirMetadato(Metadata, QStringLiteral("Piramide"), TextoPiramide(levels));
        }
        // The legend goes only with the two planning kinds. The lookup returns a name and hidden
        // flag for each id the bank knows, and nullopt for one it does not.
        if (choices.option(OptAlergenos) && (choices.kind(KindPlanning) || choices.kind(KindPlanningVertical))) {
            SqlDishBank bank(vm.database());
            AnyadirMetadato(Metadata, QStringLiteral("LeyendaAlergenos"),
                            TextoLeyendaAlergenos([&bank](int id) -> std::optional<std::pair<QString, bool>> {
                                const std::optional<Alergeno> a = bank.alergeno(id);
                                if (!a)
                                    return std::nullopt;
                                return std::make_pair(a->nombre, a->oculto);
                            }));
        }
        // This closing entry must stay last, so further metadata has to be added above it.
        Metadata << QStringLiteral("Final=Final");
    } catch (...) {
        HacerMenzora = false;
        throw;
    }
    HacerMenzora = false;
    WaitPanelShow(WaitPanel, Tra(QStringLiteral("302"), QStringLiteral("Grabando fichero Menzora...")));
    const QString file = FicheroDietaWeb(m_window->Documento().FullFilePath);
    const QByteArray bytes = BytesDietaWeb(Metadata);
    if (DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles) {
        files->grabaFicheroBytes(file, bytes);
    } else {
        // The name may contain backslashes, so "a\b" becomes "a/b" before it is joined to the data
        // folder. The hook receives the name unchanged.
        const QString path = QDir(m_context.dataRoot()).filePath(QString(file).replace(u'\\', u'/'));
        QDir().mkpath(QFileInfo(path).absolutePath());
        BytesToFile(path, bytes);
    }
    CopiarLogoWeb();
    m_ultimoFicheroWeb = file;
    // Built before synchronising, so a patient without a required password ends the click here,
    // with no pass started.
    const QString link = ObtenerLinkMenzora();
    // The file must reach the server before the patient opens the link.
    SincronizarDietaWeb();
    WaitPanelHide(WaitPanel);

    const QString id = QString::number(m_context.facade().IdPacienteActual());
    if (whatsApp) {
        const QString text = MensajeWhatsAppDietaWeb(plantilla, link);
        // Under "Debug" the developer opens the link itself to look at the diet.
        if (IsDebugOption()) {
            if (abrirEnNavegador)
                abrirEnNavegador(link);
            else
                OpenDocument(link);
        } else if (abrirWhatsApp)
            abrirWhatsApp(id, text);
        else if (auto* mdi = qobject_cast<TFrmMDI*>(DlgMainWindow()))
            mdi->OpenWhatsApp(id, QString(), text);
        return;
    }
    RecordFacade& facade = m_context.facade();
    QString reg = facade.GetReg(id);
    QString address = GetRegStr(reg, QStringLiteral("Email")).trimmed();
    // A patient without an address is asked for one, and it is saved in the record. Cancelling or
    // entering only blanks ends the click with the record unchanged; the diet file has already
    // been written by then.
    if (address.isEmpty()) {
        QString answer;
        const QString who = (GetRegStr(reg, QStringLiteral("Nombre")) + u' ' + GetRegStr(reg, QStringLiteral("Apellidos"))).trimmed();
        const QString question = Tra(QStringLiteral("Introduzca un correo electrónico para el paciente")) + QStringLiteral(" \"")
                                 + who + u'"';
        const bool ok = pedirTexto ? pedirTexto(Tra(QStringLiteral("Email")), question, answer)
                                   : DlgEdit()->Texto(Tra(QStringLiteral("Email")), question, answer);
        if (!ok || answer.trimmed().isEmpty())
            return;
        SetRegStr(reg, QStringLiteral("email"), answer.trimmed());
        facade.PostReg(id, reg);
        // The address used is the one read back from the saved record, not the typed text.
        reg = facade.GetReg(id);
        address = GetRegStr(reg, QStringLiteral("Email")).trimmed();
        if (address.isEmpty())
            return;
    }
    TShellWindows* windows = ShellWindows(m_context);
    if (!windows)
        return;
    const MensajeEmailWeb m = MensajeEmailDietaWeb(plantilla, link);
    // The dialog is borrowed by reference from the shell's windows and not created here, so its
    // fields are filled again and its attachment list emptied before it is shown.
    TDlgEmail& email = windows->DlgEmail();
    email.ModoAutomatico = false;
    email.TxtDestinatario->setText(address);
    email.TxtAsunto->setText(m.asunto);
    email.TxtCuerpo->setPlainText(m.cuerpo);
    email.FicherosAdosados.clear();
    email.ActualizaLblAdjunto();
    if (mostrarEmail)
        mostrarEmail(email);
    else
        email.exec();
}
