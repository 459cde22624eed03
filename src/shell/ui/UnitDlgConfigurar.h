#pragma once
// TDlgConfigurar, the window in which the practice edits its settings: a
// left bar of page buttons and the pages "Programa", "Ajustes", "Email",
// "Factura", "Velmora", "Orvane Web", "Mensajes" and "Proxy". Its controls
// show the live settings model of the run (shell/SettingsStore.h): Cargar
// reloads the model from the files and shows it, Grabar takes the controls
// into the model and saves it. Controls carry the names of the settings they
// show (objectName), so that the dictionary and tests find them by name.
//
// Every button is a painted button declared by its name (painted check
// buttons "BtnChk...", bar buttons "BtnMenu...", icon buttons "BtnVr...");
// the proxy's two switches are plain check boxes.
//
// The dialog's frame is in UnitDlgConfigurar.cpp; each page, with its
// controls, its part of the model and its handlers, in its own file
// DlgConfigurar<Page>.cpp.

#include "uikit/ui/UnitPatronDlg2.h"

#include <QPointer>

#include <functional>
#include <map>

class CheckedCellDelegate;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QTimer;
class ShellContext;
class TSettingsStore;
namespace settings {
struct TSettings;
}

// The paint box of the web-agenda QR code: white, with the code of its hint
// drawn from the top-left corner at the largest whole-pixel size that fits.
class TQrPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TQrPaintBox(QWidget* parent = nullptr);
    void SetLink(const QString& link);
    const QString& Link() const { return m_link; }
signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_link;
    QImage m_code;
};

class TDlgConfigurar : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgConfigurar(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgConfigurar() override;

    // Caption of the page shown at the next showing (callers set it).
    QString PaginaAMostrar;

    // Makes the page of that caption (any letter case) active; an empty
    // caption does nothing. Raises AppError "No existe "<caption>"" when no
    // page has it.
    void MostrarPagina(const QString& caption);
    QString PaginaActiva() const;

    // Reloads every setting from the files and shows it.
    void Cargar();
    // Takes every control into the settings model and saves it.
    void Grabar();
    int GetCriterioObesidad() const;

    // Privilege enabling of the showing (runs 100 ms after each showing).
    void InitTimer();

    // ---- Seams filled by the shell and tests ----
    // The web-agenda link of the main window.
    std::function<QString()> ObtenerLinkParaAgendaWeb;
    // Opens a file, folder or address with the desktop (OpenDocument).
    std::function<void(const QString&)> AbrirConShell;
    // Offers a menu of "|"-separated items beside a control; the 1-based
    // item chosen, 0 for none (the shared pop-up menu by default).
    std::function<int(const QString& items, QWidget* at)> ElegirDeMenu;
    // The image-file chooser of the main window for a logo: stores the
    // chosen picture as the target file; true when a file was stored.
    std::function<bool(const QString& title, const QString& targetFile)> MenuSelectImagenFile;
    // Windows of other parts opened from the "Programa" page, by button
    // name ("BtnUsuarios", "BtnConsultas", "BtnExportar", "BtnImportar",
    // "BtnAccessLog", "BtnCopiaDeSeguridad", "BtnExportarApuntes",
    // "BtnLimpiar") and of
    // the "Email" page ("BtnVrSmtpConfig", "BtnProbarSMTP").
    std::function<void(const QString& button, QWidget* sender)> AbrirVentana;

    // ---- Controls ----
    QWidget* BarraMenu = nullptr;
    QStackedWidget* PageControl = nullptr;
    QList<PaintedImageButton*> BtnMenu;

    // Programa
    QLabel* LblVersion = nullptr;
    QLabel* LblAgendaWeb = nullptr;
    QLabel* TxtLinkAgendaWeb = nullptr;
    TQrPaintBox* PbxQR_Agenda = nullptr;
    QLabel* LbAyudaQrAgendaWeb = nullptr;
    QLabel* txtDirPlantillas = nullptr;
    PaintedImageButton* BtnUsuarios = nullptr;
    PaintedImageButton* BtnConsultas = nullptr;
    PaintedImageButton* BtnExportar = nullptr;
    PaintedImageButton* BtnImportar = nullptr;
    PaintedImageButton* BtnCopiaDeSeguridad = nullptr;
    PaintedImageButton* BtnAccessLog = nullptr;
    PaintedImageButton* BtnExportarApuntes = nullptr;
    PaintedImageButton* BtnLimpiar = nullptr;
    // The imports from the older generations (administrators only).
    PaintedImageButton* BtnImportar71 = nullptr;
    PaintedImageButton* BtnImportarOtros = nullptr;

    // Ajustes: check buttons by name, value buttons by name
    std::map<QString, PaintedImageButton*> Checks;
    std::map<QString, PaintedImageButton*> ValueButtons;
    PaintedImageButton* BtnChkCriterioWHO_OMS = nullptr;
    PaintedImageButton* BtnChkCriterioSEEDO2000 = nullptr;
    PaintedImageButton* BtnChkCriterioNIH = nullptr;
    PaintedImageButton* BtnChkModoAbreviado = nullptr;
    PaintedImageButton* BtnChkSoloNutrientes = nullptr;

    // Email
    QLineEdit* TxtEmailHost = nullptr;
    QLineEdit* TxtEmailPort = nullptr;
    QLineEdit* TxtEmailUser = nullptr;
    QLineEdit* TxtEmailPassword = nullptr;
    QLineEdit* TxtEmailRemitente = nullptr;
    QLineEdit* TxtEmailConCopia = nullptr;
    QPlainTextEdit* TxtFinalDeTexto = nullptr;
    PaintedImageButton* BtnChkTLS = nullptr;
    PaintedImageButton* BtnVrSmtpConfig = nullptr;
    PaintedImageButton* BtnVrVerPasswordEmail = nullptr;
    PaintedImageButton* BtnProbarSMTP = nullptr;
    PaintedImageButton* BtnVrLogoEmail = nullptr;

    // Factura
    QPlainTextEdit* txtCabeceraFactura = nullptr;
    QPlainTextEdit* txtPieFactura = nullptr;
    QLineEdit* TxtNombreDelImpuesto = nullptr;
    QLineEdit* TxtNombreDelImpuesto2 = nullptr;
    PaintedImageButton* BtnVrLogoFactura = nullptr;
    PaintedImageButton* BtnChkMonedasAlternativas = nullptr;
    QTableWidget* DbgMonedas = nullptr;
    CheckedCellDelegate* m_monedas = nullptr;

    // Orvane Web
    QLineEdit* TxtTextoOrvaneWeb = nullptr;
    QLineEdit* TxtLinkOrvaneWeb = nullptr;
    PaintedImageButton* BtnProbarLinkOrvaneWeb = nullptr;
    PaintedImageButton* BtnVrLogoOrvaneWeb = nullptr;

    // Mensajes: the six texts and their revert buttons, by text name
    std::map<QString, QLineEdit*> Mensajes;
    std::map<QString, PaintedImageButton*> BtnVrRevertir;

    // Proxy
    QCheckBox* CbxProxyEnabled = nullptr;
    QLineEdit* TxtProxyHost = nullptr;
    QLineEdit* TxtProxyPort = nullptr;
    QCheckBox* CbxProxyRequireAuthentication = nullptr;
    QLineEdit* TxtProxyUser = nullptr;
    QLineEdit* TxtProxyPassword = nullptr;
    PaintedImageButton* BtnVrVerPasswordProxy = nullptr;

    // ---- Handlers (public so that the shell and tests can run them) ----
    void BtnMenuClick(PaintedImageButton* button);
    // A value button: from a click it offers its list; the hint is rebuilt.
    void BtnValorClick(PaintedImageButton* button, bool fromClick);
    // After a click has toggled the button (the painted buttons toggle themselves).
    void BtnChkCriterioClick(PaintedImageButton* clicked);
    void BtnChkExclusivoClick(PaintedImageButton* clicked);
    void BtnChkMonedasAlternativasClick();
    void TxtTextoWhatsAppChange(QLineEdit* text);
    // Shared by the six revert buttons; raises "E2245UDC: Internal Error"
    // for any other sender.
    void BtnVrRevertirTexto(QWidget* sender);
    void CbxProxyEnabledClick();
    void CbxProxyRequireAuthenticationClick();
    void BtnVrLogoClick(PaintedImageButton* button);
    void TxtLinkAgendaWebClick();
    void BtnProbarLinkOrvaneWebClick();
    void TxtDirPlantillasClick();
    void BtnVentanaClick(PaintedImageButton* button);

public slots:
    void BtnOKClick() override;
    void BtnCancelarClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    // ---- Shared by the pages (UnitDlgConfigurar.cpp) ----
    // A scrolling box filling the page; gives its inner widget, laid out in a column.
    QWidget* scrollingBox(QWidget* page, const QString& name);
    PaintedImageButton* addCheck(QWidget* page, const QString& name);
    PaintedImageButton* addButton(QWidget* parent, const QString& name, const QString& caption);
    QLineEdit* addEdit(QWidget* parent, const QString& name);
    void traducir();
    void modelToControls(const settings::TSettings& s);
    void controlsToModel(settings::TSettings& s);
    QString tra(const QString& text) const;
    QString str(int number, const QString& spanish) const;
    // A check's text: its message when it has a number, else its Spanish text translated.
    QString checkText(int message, const QString& spanish) const;

    // ---- Each page in its file (DlgConfigurar<Page>.cpp): building its
    // controls, showing the model in them, taking them into the model and
    // translating its own texts ----
    void buildPrograma(QWidget* page);
    void loadPrograma(const settings::TSettings& s);
    void traducirPrograma();
    void showAgendaWeb();
    void buildAjustes(QWidget* page);
    void loadAjustes(const settings::TSettings& s);
    void saveAjustes(settings::TSettings& s);
    void traducirAjustes();
    void buildEmail(QWidget* page);
    void loadEmail(const settings::TSettings& s);
    void saveEmail(settings::TSettings& s);
    void traducirEmail();
    void buildFactura(QWidget* page);
    void loadFactura(const settings::TSettings& s);
    void saveFactura(settings::TSettings& s);
    void traducirFactura();
    void buildVelmora(QWidget* page);
    void loadVelmora(const settings::TSettings& s);
    void saveVelmora(settings::TSettings& s);
    void traducirVelmora();
    void buildOrvaneWeb(QWidget* page);
    void loadOrvaneWeb(const settings::TSettings& s);
    void saveOrvaneWeb(settings::TSettings& s);
    void traducirOrvaneWeb();
    void buildMensajes(QWidget* page);
    void loadMensajes(const settings::TSettings& s);
    void saveMensajes(settings::TSettings& s);
    void traducirMensajes();
    void buildProxy(QWidget* page);
    void loadProxy(const settings::TSettings& s);
    void saveProxy(settings::TSettings& s);
    void traducirProxy();

    ShellContext& m_context;
    TSettingsStore& m_store;
    QTimer* m_init = nullptr;
    QList<QScrollArea*> m_scrollBoxes;
    std::map<QString, int> m_values;
    std::map<QString, QString> m_defaultTexts;
    QStringList m_pageCaptions;
};
