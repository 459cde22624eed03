#pragma once
// The program's main window: its painted chrome (the menu bar on the left
// edge, the hint panel, the redraw lock of the module area, the diet opener),
// the background window, and the timers of the cloud-status cycle and the
// chat count. The program's start-up (app/ProgramStartup) fills it in and
// gives it its closing sequence.

#include "shell/PdfExportSettings.h"
#include "shell/RedrawLock.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class ChatCounter;
class DietOpener;
class DietWindowHook;
class FilePagePanelsHook;
class MainMenuDispatch;
class SharedChoiceMenus;
class QLabel;
class QPlainTextEdit;
class TFrmFondo;
class TNubeRTCycle;
class PaintedImageButton;
class PatientBarHost;
class ShellContext;
class TBarraMenu;
class QMenu;
class TBtnNubeRT;
class THintPanel;

class TFrmMDI : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMDI(ShellContext& context, QWidget* parent = nullptr);
    ~TFrmMDI() override;

    ShellContext& context() const { return m_context; }

    // The top bar with the logo, the practice and the patient's name.
    QWidget* BarraTitulo = nullptr;
    // Shown only for an installation that works through a server copy of
    // the program with live synchronisation.
    TBtnNubeRT* BtnNubeRT = nullptr;
    TBarraMenu* BarraMenu = nullptr;
    THintPanel* PnlHintMenu = nullptr;
    // The side bar that slides in over the module windows with the patient
    // list frame (registered by the patient-records module).
    QWidget* BarraPacientes = nullptr;
    // The area of the module windows.
    QWidget* ClientArea = nullptr;
    // The background window in the module area (created by the start-up).
    TFrmFondo* FrmFondo = nullptr;
    // The count of unread support-chat messages.
    QLabel* LblChats = nullptr;

    // The timers of the main window (each handler first stops its own
    // timer): the cloud-status cycle, the chat count and the developer's
    // post-start command.
    QTimer TimerNubeRT;
    QTimer TimerChat;
    QTimer TimerAfterShow;
    // The cloud-status cycle (`NubeRT`), run by TimerNubeRT.
    TNubeRTCycle& NubeRT();
    // The cloud button's menu: live synchronisation on or off, and a manual
    // synchronisation now (`BtnNubeRTClick` shows it beside the button).
    QMenu* CloudButtonMenu();
    void BtnNubeRTClick();
    void TimerNubeRTTimer();
    void TimerChatTimer();
    ChatCounter& Chat();
    // Run once by TimerAfterShow (the developer's post-start command).
    std::function<void()> AfterShow;

    // Creates the background window when missing and brings it to the front.
    void CreaFrmFondo();

    // The closing sequence, filled by the program's start-up: CloseQuery may
    // refuse the closing (false); Close runs once it is allowed.
    std::function<bool()> CloseQuery;
    std::function<void()> OnClose;

    // Refreshes the menu-bar buttons after a change of context.
    void ActualizaBotones();
    void LockClientWindowUpdate() { m_redrawLock.LockClientWindowUpdate(); }
    void UnLockClientWindowUpdate() { m_redrawLock.UnLockClientWindowUpdate(); }
    ClientRedrawLock& RedrawLock() { return m_redrawLock; }

    // Hides the patient bar; a patients button showing pressed fades back.
    void OcultaBarraPacientes();
    // The click and key handling of the patient list in the bar.
    PatientBarHost& PatientBar();

    void CargarFrmMainTRV();
    void AbrirVelmora(const QString& fn, bool Crear, bool BorrarFechaCierre);
    QString ObtenerBancoActual_o_Preguntar();
    // The bank chooser (`SeleccionaUnBDA`), registered by the window that
    // offers it; without one nothing can be chosen.
    std::function<QString()> SeleccionaUnBDA;

    // The menu bar's dispatch: its pop-up menus, module windows and keys.
    MainMenuDispatch* MenuDispatch = nullptr;
    // The choice menus and services that other windows share (bank
    // choosers, picture and template menus, CSV export, DAT import).
    SharedChoiceMenus* Choices = nullptr;
    // The save-before-leaving question; true when the user cancelled.
    bool GuardarDietaActualTRV_SeCancela(bool CerrarVentanaDieta);
    // Closes the module windows and shows the settings dialog modally.
    void ShowSettingsDialog();

    // ---- Patient web links and messaging ----
    // The loaded or given patient's web-area link; aborts (AbortError)
    // after its message for a password under 6 characters; AppError when no
    // portal host is set.
    QString ObtenerLinkAOrvaneWebDelPaciente(const QString& sId);
    QString ObtenerLinkParaAgendaWeb();
    void OpenWhatsApp(const QString& sId, const QString& sTelefono, const QString& sTexto);

    // ---- Services of the main window ----
    // Re-translates the menu-bar buttons and the caption, and loads the
    // patient on screen again so that its page shows in the new language.
    void AlCambiarDeIdioma(bool PrimeraVez);
    // The language the buttons were last translated to.
    QString UltimoIdiomaEnEsteForm;
    // The name shown for body-composition analysers in this language
    // ("Monitor" in Italian, else "Tanita®"); set by the start-up.
    QString TextoTanita = QStringLiteral("Tanita®");
    static QString TextoTanitaPara(const QString& idioma);
    // The start-up opens a first module while this holds; any menu-bar
    // button press clears it.
    bool HacerOberturaAutomatica = true;
    // Closes the patient context: no patient loaded, the background window
    // in front, the patient bar hidden. Always true.
    bool CierraVentanas();
    // The PDF export options (`frxPDF`) and `ConfigurarFrxPdf`.
    PdfExportSettings frxPDF;
    void ConfigurarFrxPdf(bool vShowDialog, bool vOpenAfterExport);
    // Set while a report is to go straight to a PDF file.
    bool DirectoAPDF = false;
    // Translation lookups: `Tra` gives `def` (or `s` itself) as default.
    QString Tra(const QString& s, const QString& def = QString()) const;
    QString Dic(const QString& Nombre, const QString& Texto) const;
    // Rebuilds the window caption from the version, the user and the room.
    void GeneraCaption();
    // The generic choice button: with a sender (not disabled), a menu of
    // `Lista` beside `Btn` stores the choice in Btn's HelpContext; in every
    // case Btn's hint becomes Prefijo + ": " + the chosen field.
    void GenBtnMenu(PaintedImageButton* Sender, PaintedImageButton* Btn, const QString& Lista,
                    const QString& Prefijo);
    // The view toggles at the foot of the menu bar.
    void BtnVrBarraHistoricoClick();
    void BtnVrBarraDerechaClick();
    void BtnVrBarraInferiorClick();
    // The chats label: opens the support chat and counts again.
    void LblChatsClick();
    // The hint panel beside a menu-bar button under the pointer (the seven
    // buttons and the three toggles); not while the button shows pressed.
    void BtnMenuMouseEnter(PaintedImageButton* button);
    void BtnMenuMouseLeave();

    // ---- Developer tools (reached only from a build with them, under "Debug") ----
    // The trace memo beside the module area, hidden until the developer shows it.
    QPlainTextEdit* DebugLog = nullptr;
    // Adds ">> (+elapsed) s" to the trace while the memo shows (option "Debug").
    void DebugLogAppend(const QString& s);
    // The pre-start window's post-start command: every command the chosen
    // text starts with, in the list's order.
    void EjecutaPostArranque(const QString& chosen);
    // Writes n test cash entries for the patients of the data file; Escape stops.
    void CrearApuntesDePrueba(int n);

protected:
    void closeEvent(QCloseEvent* event) override;
    // `FormResize`: the patient bar slides away when the window is resized.
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Keys no control of the window took go to the file page's keyboard while it is in front.
    void keyPressEvent(QKeyEvent* event) override;

private:
    DietOpener& dietOpener();
    // A view toggle: the diet window's panel while it is in front, else the file page's.
    void toggleView(void (DietWindowHook::*dietPanel)(), void (FilePagePanelsHook::*pagePanel)());
    class CycleWorld;
    class Timer;

    ShellContext& m_context;
    ClientRedrawLock m_redrawLock;
    std::unique_ptr<DietOpener> m_dietOpener;
    std::unique_ptr<PatientBarHost> m_patientBar;
    std::unique_ptr<Timer> m_nubeTimer;
    std::unique_ptr<Timer> m_chatTimer;
    std::unique_ptr<CycleWorld> m_cycleWorld;
    std::unique_ptr<TNubeRTCycle> m_nubeRT;
    std::unique_ptr<ChatCounter> m_chat;
    bool m_closing = false;
};
