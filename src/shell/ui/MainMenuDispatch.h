#pragma once
// The main window's menu-bar dispatch (`BtnMenuClick`): each of the seven
// buttons opens its pop-up menu or its module window. A module window whose
// module has not registered its interface yet is not faked: the command says
// plainly that it is not available. Also the Add menu and the keyboard
// actions of the main window.

#include "shell/MainMenuRules.h"
#include "shell/UpdateCheck.h"

#include <QObject>
#include <QPointer>

class PaintedImageButton;
class ShellContext;
class TDlgGestionDeActividadDeUsuarios;
class TDlgMenu;
class TFrmMDI;

class MainMenuDispatch : public QObject
{
    Q_OBJECT
public:
    MainMenuDispatch(TFrmMDI& window, ShellContext& context);

    // The kept pop-up menu of the bar (`MainMenu`).
    TDlgMenu* MainMenu = nullptr;
    // The sub-menu open at the moment, if any.
    QPointer<TDlgMenu> SubMenu;

    void BtnMenuClick(MenuButton button);
    void MostrarMenuAnadir();
    // `CrearDietaDelPaciente`: a copy of an earlier diet of the loaded
    // patient, or a new one through the new-diet wizard.
    void CrearDietaDelPaciente();
    // The message of a command whose module window is not there.
    void NotAvailable(const QString& what);
    // "Personalizar BDA": the food-bank editor, through the diet window when it exists.
    void openBankEditor();
    // "Banco de Interacciones...": the interaction bank's window.
    void openInteractionBank();
    // `OpenWhatsApp`: a chat with the patient `sId` (its telephone) or with
    // the telephone `sTelefono`, prefilled with `sTexto`; asks when the
    // number is not in international form. Both given raise AppError.
    void OpenWhatsApp(const QString& sId, const QString& sTelefono, const QString& sTexto);
    // The support menu's item (1-based): chat, e-mail, guide, pages.
    void SoporteItemClick(int item);
    // Opens the quick guide of the program folder.
    void OpenGuide();
    // `ActSincronizarNubeUpdate`: whether a manual synchronisation can run.
    bool SyncActionEnabled() const;
    // Why the synchronisation action is off; empty when it is on.
    QString SyncActionMissing() const;
    // `SincronizaNube`: a manual synchronisation pass; nothing while the
    // action is disabled.
    void SincronizaNube(bool fullSincro, bool startAndClose = false);
    // `ActRefreshExecute` (F5): loads the patient on screen again.
    void ActRefreshExecute();
    // `ActVerChdScrollExecute`: the file page (made when missing) laid out
    // again and brought in front of the other module windows.
    void ActVerChdScrollExecute();
    // `ActInformeExecute` (F4): prints the last report style.
    void ActInformeExecute();
    // Set while the dispatch shows a message (tests read it).
    QString LastNotice;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaintedImageButton* buttonOf(MenuButton b) const;
    void release(MenuButton b);
    void showPacientes();
    void showVelmora();
    void showInformes();
    void crearDieta(int choice);
    void buscarDieta(int choice);
    void showUtilidades();
    void showIdiomas();
    void showSoporte();
    void chooseFromList(const QString& title, const QStringList& names, std::function<void(const QString&)> done);
    void openDiet(const QString& path, bool borrarFechaCierre = false);
    TDlgMenu* newSubMenu();
    // Shows the kept menu so that a choice leaves it open (a sub-menu then
    // opens beside it); `chosen` runs at the choice. The button is released
    // when the menu closes.
    void popupKeepingOpen(MenuButton button, const QString& title, const MenuLists& lists,
                          std::function<void(int)> chosen);
    void closeMainMenu();
    // A sub-menu beside the kept menu; both close when it ends, then `done` runs.
    TDlgMenu* openSubMenu(const QString& title, const MenuLists& lists, std::function<void(int)> done);
    QString tra(const QString& s) const;
    // A "|"-list of hints translated item by item (one already translated left as it is).
    QString translatedHints(const QString& hints, const QString& alreadyTranslated = {}) const;

    TFrmMDI& m_window;
    ShellContext& m_context;
    int m_lastButton = -1;
    // The menu-bar button whose press closed the pop-up menu; -1 for none.
    int m_closingPressButton = -1;
    bool m_patientBarSetUp = false;
    // The user-activity window, created on first use and kept.
    QPointer<TDlgGestionDeActividadDeUsuarios> m_actividad;
    QPointer<UpdateCheck> m_updateCheck;
    // The hover hints of the next main-menu showing.
    QString m_nextHints;
};
