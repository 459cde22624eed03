#pragma once
// TDlgImprimirDieta ("Imprimir Informes de Dieta"): the dialog that turns the
// diet open in the diet window into reports. Fifteen report-kind thumbnails on
// the left, five tabs on the right (cover, style, advice sheets, options,
// family diet) in a scroll box, and the outputs in the bottom bar: printer,
// preview, PDF and e-mail. One instance lives for the whole run; its choices
// are kept in the application INI file.

#include "diet/ui/DietWindowView.h"
#include "platform/ini/IniFile.h"
#include "shell/ChoiceMenus.h"
#include "platform/report/PdfExport.h"
#include "reports/DietReportOptions.h"
#include "reports/DietReportRun.h"
#include "reports/ReportStyles.h"
#include "reports/ExclusionsForm.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class Canvas;
class QComboBox;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;
class ShellContext;
class TDlgEmail;
class TFamilyPanel;
class TVM_Q11;

class TDlgImprimirDieta : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgImprimirDieta(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgImprimirDieta() override;

    // ---- The calling contract of the diet window
    // The output to run without showing the dialog (one of the output buttons), or none.
    PaintedImageButton* BtnInmediato = nullptr;
    double kCal = 0;
    double kCalTotal = 0;
    double FactorFamilia = 1;
    bool HacerMenzora = false;
    QStringList Metadata;
    bool PDFLigero = false;
    QString PrefijoIdVinculado;
    QString StrDE = QStringLiteral(" de ");
    QString StrY = QStringLiteral(" y ");
    int FactorCalidadImagenes = 2;

    // The diet window whose diet the dialog reports; set before every show.
    void SetVentana(DietWindowView* window);
    // The show step without showing (`FormShow`): settings loaded from the INI.
    void FormShow();
    // Runs the preset output and closes the dialog (`InitTimer`).
    void InitTimer();
    // An output button's click (`BtnAClick`); false when a check stopped it.
    bool BtnAClick(PaintedImageButton* sender);

    // ---- State
    dietreport::DietReportChoices choices = dietreport::DietReportChoices::Defaults();
    dietreport::TextosPortada portada;
    dietreport::EstiloInforme estilo;
    // The chosen style's name (its file "Recursos\<name>.QBE"); empty: the built-in look.
    QString EstiloNombre;

    // ---- Controls
    std::array<PaintedImageButton*, dietreport::KindCount> miniaturas{};
    std::array<PaintedImageButton*, dietreport::OptionCount> BtnChkOption{};
    std::array<PaintedImageButton*, 5> tabs{};
    std::array<QWidget*, 5> paneles{};
    QScrollArea* Sbx = nullptr;
    QWidget* PnlPortada = nullptr;
    QWidget* PnlEstilo = nullptr;
    QWidget* PnlPremisas = nullptr;
    QWidget* PnlOpciones = nullptr;
    QWidget* PnlDietaFamiliar = nullptr;
    QLineEdit* TxtRedondeoGramos = nullptr;
    QSpinBox* UdnRedondeoGramos = nullptr;
    std::vector<PaintedImageButton*> BtnChkPremisa;
    std::vector<PaintedImageButton*> BtnVrPremisaEdit;
    // The advice-sheet switches and edit buttons, the switches' states read from the INI.
    void CargarListaDeConsejos(const ini::IniFile& ini);
    // A switch's click, after the press toggled it: stored at once; turned on, it selects the advice sheets.
    void PremisaClick(PaintedImageButton* b);
    PaintedImageButton* BtnVrImpresora = nullptr;
    PaintedImageButton* BtnVrPDF = nullptr;
    PaintedImageButton* BtnVrEmail = nullptr;
    PaintedImageButton* BtnVrPantalla = nullptr;
    PaintedImageButton* BtnVrMenzoraWhatsApp = nullptr;
    PaintedImageButton* BtnVrMenzoraEmail = nullptr;
    PaintedImageButton* BtnVrPlantillaLeer = nullptr;
    PaintedImageButton* BtnVrPlantillaGuardar = nullptr;
    PaintedImageButton* BtnVrPlantillaEliminar = nullptr;
    // The template chosen, new or to delete (the shell's template menu); empty: none.
    std::function<QString(tMenuPlantilla mode)> elegirPlantilla;
    // A template button's click: read, save or delete a template.
    void PlantillaClick(PaintedImageButton* sender);
    // "Leer Plantilla" and "Eliminar Plantilla" available exactly when a
    // non-empty template file exists.
    void ActualizarPlantillas();

    // ---- The "Estilos" tab: the nineteen values of the style behind their
    // buttons (named after the style file's keys), the style chosen, saved and deleted.
    dietreport::EstiloDieta estiloDieta;
    std::vector<PaintedImageButton*> BtnEstilo; // in the style file's key order
    PaintedImageButton* BtnEstiloElegir = nullptr;
    PaintedImageButton* BtnVrEstiloGuardar = nullptr;
    PaintedImageButton* BtnVrEstiloQuitar = nullptr;
    PaintedImageButton* BotonEstilo(const QString& clave) const;
    // Chooses a style file through the template menu (with `menu`); always refreshes the button's hint.
    void BtnEstiloElegirClick(bool menu);
    // Changes one style value through its colour dialog or menu; a cancel changes nothing.
    void BtnEstiloClick(PaintedImageButton* sender);
    // Reads the style file of `EstiloNombre` (the defaults when missing) into the buttons.
    void CargarEstiloDieta();
    void BtnVrEstiloGuardarClick();
    void BtnVrEstiloQuitarClick();
    // The colour chosen starting from a colour; invalid cancels.
    std::function<QColor(const QColor&)> elegirColor;
    // The style file chosen, new or to delete (the shell's template menu); empty: none.
    std::function<QString(tMenuPlantilla mode)> elegirEstilo;

    // ---- The "Portada" tab: cover texts, logo and style link
    std::array<QLineEdit*, 8> TxtLinea{};
    QLineEdit* TxtTextoAlternativoAPaciente = nullptr;
    QLineEdit* TxtTextoAPieDePagina = nullptr;
    QLineEdit* TxtLinkMenzora = nullptr;
    QComboBox* CbxImageQuality = nullptr;
    PaintedImageButton* BtnChkUsarLogotipo = nullptr;
    PaintedImageButton* BtnChkLogoALaDerecha = nullptr;
    PaintedImageButton* BtnVrBuscarLogotipo = nullptr;
    PaintedImageButton* BtnVrVincular = nullptr;
    // Mode 0 loads, mode 1 saves the cover keys: in `plantilla` when given,
    // else in the linked prefix's "EstiloDieta.INI", else in the application INI.
    void CargarGuardarPortada(int mode, ini::IniFile* plantilla = nullptr);
    // The link menu (with `menu`); always re-reads the link from the records.
    void BtnVrVincularClick(bool menu);
    void BtnVrBuscarLogotipoClick();
    void BtnChkLogoALaDerechaClick();
    // A cover text typed: kept, and the thumbnails repainted.
    void GenChange();
    void CbxImageQualityChange();
    // The logo file of the current link.
    QString FicheroLogo() const;
    // The picture menu on the logo file; true when it changed something.
    std::function<bool(const QString& title, const QString& file)> elegirLogo;
    // ---- Family diet: the persons who eat the diet, the patient first
    TFamilyPanel* FpFam = nullptr;
    // Rebuilds the persons from the diet's stored line and refreshes the patient's row.
    void CargarFamilia();
    // Stores the persons into the diet when they changed (undo step "Dieta de Familia").
    void GuardarFamilia();
    // Every person's need, the family's total and factor (after every change of a person).
    void RecalcularFamilia();

    // The exclusions form of the window's food bank in the preview, maximised
    // with option 0 (`RptExclusiones`).
    void MostrarFormularioExclusiones();
    // The form over the window's bank, its texts set (the tests prepare it).
    std::shared_ptr<dietreport::FormularioExclusiones> FormularioExclusiones();

    // ---- Web diet
    // A web-diet button's click (`BtnVrMenzoraClick`): the file written and
    // synchronised, the link sent by e-mail or WhatsApp.
    void BtnVrMenzoraClick(PaintedImageButton* sender);
    // With the logo shown, its JPEG copy "Menzora/Logo.jpg" for the portal,
    // written when its age differs from the logo's.
    void CopiarLogoWeb();
    // The link of the current patient's web diet (`ObtenerLinkMenzora`).
    QString ObtenerLinkMenzora();
    // The web diet file written last (relative to the data folder).
    QString UltimoFicheroWeb() const { return m_ultimoFicheroWeb; }
    // Seams: the synchronisation pass that sends the file, the WhatsApp
    // opener, and the web browser that opens the link under "Debug".
    std::function<void()> sincronizar;
    std::function<void(const QString& patientId, const QString& text)> abrirWhatsApp;
    std::function<void(const QString& link)> abrirEnNavegador;
    // How long the publication waits for the synchronisation pass that sends
    // the file before it goes on and says that the file is still to be sent.
    int esperaSincroMs = 180000;
    // The pass that sends the web diet file behind the wait panel: the
    // synchronisation window starting by itself and closing when done, or
    // without it one pass of the synchronisation service. False when the
    // pass did not end well within `esperaSincroMs` (the user was told).
    bool SincronizarDietaWeb();
    // The one-line question for a missing e-mail address; false cancels.
    std::function<bool(const QString& title, const QString& question, QString& text)> pedirTexto;

    // ---- Handlers, public so that the diet window and the tests drive them
    void MiniaturaMouseDown(int kind);
    void OpcionClick(int option);
    void BtnVrTabClick(int tab);
    void CargarOpciones();
    void GuardarOpciones();
    void SincronizarMiniaturas();
    void SincronizarBotonesOpciones();
    void BtnOKClick() override;
    void BtnCancelarClick() override;

    // ---- Seams of the outputs (the standard windows by default)
    // The PDF's file name, proposed as the title; empty cancels.
    std::function<QString(const QString& proposed)> pedirFicheroPdf;
    // Opens a written PDF.
    std::function<void(const QString& file)> abrirFichero;
    // The print dialog; false cancels.
    std::function<bool(QPrinter&)> elegirImpresora;
    // Shows the e-mail window with the PDF attached (modal).
    std::function<void(TDlgEmail&)> mostrarEmail;
    // Shows the preview of the prepared report.
    std::function<void(const std::function<report::PreparedReport()>& build)> mostrarVistaPrevia;
    // The date and time of the report's title.
    std::function<QDateTime()> ahora;

    // The inputs of a run over the window's diet (the tests prepare with them).
    dietreport::DietReportInputs Entradas();
    // The report's title of the run under way.
    QString Titulo() const { return m_titulo; }
    // The last PDF written (PDF output).
    QString UltimoPdf() const { return m_ultimoPdf; }

protected:
    void TraducirSiCambioIdioma() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void crearMiniaturas(QWidget* parent);
    void crearPaneles(QWidget* parent);
    void crearOpciones();
    void crearPremisas();
    void crearFamilia();
    QString ExclusionesEnVigorDeLaDieta(TVM_Q11& vm);
    QString FichaTecnica(TVM_Q11& vm);
    QString CarpetaPremisas() const;
    void PremisaEditClick(PaintedImageButton* button, bool add);
    void crearSalidas();
    void crearEstilos();
    void crearPortada();
    void PintarBotonEstilo(PaintedImageButton* b, Canvas& canvas, const QColor& line, const QColor& fill);
    void AplicarEstilo();
    void MostrarPortada();
    void ActualizarLogo();
    void ContenidoInformeDietaClick(int kindClicked);
    bool ComprobarBancoModificado();
    bool PrepararDatosInforme();
    bool ComprobarFinDeSemana();
    bool ComprobarAceite();
    report::PdfOptions OpcionesPdf() const;
    report::PreparedReport Preparar();
    void Salida(PaintedImageButton* sender);
    QStringList PremisasElegidas() const;

    ShellContext& m_context;
    DietWindowPtr m_window;
    std::unique_ptr<dietreport::DishBank> m_bank;
    std::unique_ptr<dietreport::NutrientSource> m_nutrientes;
    std::optional<std::set<int>> m_excluidas;
    QString m_titulo;
    QString m_ultimoPdf;
    bool m_kindsAvailabilityKnown = false;
    QString m_ultimoFicheroWeb;
};

// The kept dialog of the run, created on first use.
TDlgImprimirDieta& DlgImprimirDieta(ShellContext& context);
