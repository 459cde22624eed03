#pragma once
// TDlgPersonalizarInformes ("Personalizar Informes"): the patient report's
// dialog. The content tree chooses the parts of the patient's file that go
// into the report; the choice, the title and two options are a style kept
// as a saved report (".QBI" under "Recursos"); the header lines, cover
// lines, logo and print options are the practice's or the linked user's
// settings. The bottom bar prints, previews, writes a PDF, sends it by
// e-mail or sends the patient a WhatsApp link. One instance lives for the
// whole run; the shell and the file page drive it without showing it.

#include "reports/PatientReportContent.h"
#include "reports/PatientReportLayout.h"
#include "reports/PatientReportRun.h"
#include "reports/PatientReportSelection.h"
#include "platform/report/PdfExport.h"
#include "uikit/ui/UnitPatronDlgConEstilos.h"

#include <QDateTime>
#include <QImage>
#include <QTimer>

#include <functional>
#include <memory>

class QLineEdit;
class QPrinter;
class QTreeWidget;
class QTreeWidgetItem;
class ShellContext;
class FilePageView;
class TDlgEmail;

class TDlgPersonalizarInformes : public TPatronDlgConEstilos
{
    Q_OBJECT
public:
    explicit TDlgPersonalizarInformes(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgPersonalizarInformes() override;

    // ---- Fields of the report
    QString PrefijoIdUsuarioVinculado;
    QString fnLogoInforme;
    int Calidad = 0;
    QColor ColorCabecera = QColor(0xA5, 0xC6, 0xEA);
    QString ListaDeGraficosEvolutivos;

    // ---- Controls
    QTreeWidget* TvwContenido = nullptr;
    QLineEdit* TxtTitulo = nullptr;
    QLineEdit* TxtLinea[7] = {};
    PaintedImageButton* BtnCbxIncluirExplicaciones = nullptr;
    PaintedImageButton* BtnCbxEvolutivosVertical = nullptr;
    PaintedImageButton* BtnChkOcultarBarraSuperior = nullptr;
    PaintedImageButton* BtnChkUsarLogo = nullptr;
    PaintedImageButton* BtnChkLogoDerecha = nullptr;
    PaintedImageButton* BtnChkSaltoDePagina = nullptr; // `BtnChkSaltoDePágina`
    PaintedImageButton* BtnCalidadGraficos = nullptr;  // `BtnCalidadGráficos`
    PaintedImageButton* BtnVrSelectLogo = nullptr;
    PaintedImageButton* BtnVrVincular = nullptr;
    PaintedImageButton* BtnVrCargar = nullptr;
    PaintedImageButton* BtnVrGuardar = nullptr;
    PaintedImageButton* BtnVrBorrar = nullptr;
    PaintedImageButton* BtnVrAImpresora = nullptr;
    PaintedImageButton* BtnVrPDF = nullptr;
    PaintedImageButton* BtnVrEmail = nullptr;
    PaintedImageButton* BtnVrATodaPantalla = nullptr;
    PaintedImageButton* BtnVrWhatsApp = nullptr;

    // ---- The model behind the tree
    patientreport::ContentTree tree;
    patientreport::StyleControls controles;
    patientreport::Selection seleccion;

    // ---- Operations other windows call
    void LlenarContenido();
    void GetSetEstiloString(bool Get);
    // Sender: the load button shows the menu; this dialog loads the current name.
    void BtnVrCargarClick(QObject* Sender);
    void AplicarCambios();
    void CargarGuardarEstiloSegunPrefijoDeVinculo(bool EsGuardar);
    // An output button's click; any other sender runs the common steps only.
    void BtnAClick(PaintedImageButton* Sender);
    void BtnVrWhatsAppClick();
    // The show steps (`FormShow`) without showing.
    void PrepararMostrar();
    // The option check of the header options.
    void ComprobarOpciones();
    // The change check: false when the user cancelled.
    bool ComprobarCambios();
    // A click on a tree entry (index of the model).
    void ClickEntrada(int index);
    // The file page's quick reports and the evolution panel's report.
    void ImprimirSeccion(const QString& estilo);
    // The shell's reports menu: a saved report printed to the preview.
    void ImprimirGuardado(const QString& nombre);
    // The last report printed (INI "Last"/"InformeImpreso"); false when
    // there is none. With directoAPdf the PDF is written without a dialog to
    // pdfFile, or under its own name into pdfFolder (the documents folder
    // when both are empty).
    bool ImprimirUltimo(bool directoAPdf = false, const QString& pdfFile = QString(), const QString& pdfFolder = QString());
    // The link state refreshed (`BtnVrVincularClick` without a menu).
    void RefrescarVinculo();
    void VincularUsuario(bool vincular);

    // ---- The report, kept for the run
    patientreport::PatientReportLayout& Layout() { return *m_layout; }
    // The environment of a run over the current patient.
    patientreport::RunEnv Entorno();
    report::PreparedReport Preparar();
    QString TextoInforme() const { return m_textoInforme; }
    QString UltimoPdf() const { return m_ultimoPdf; }

    // ---- Seams (the standard windows by default)
    std::function<QString(const QString& proposed)> pedirFicheroPdf;
    std::function<void(const QString& file)> abrirFichero;
    std::function<bool(QPrinter&)> elegirImpresora;
    std::function<void(TDlgEmail&)> mostrarEmail;
    std::function<void(const std::function<report::PreparedReport()>& build)> mostrarVistaPrevia;
    std::function<QDateTime()> ahora;
    // The change question: 1 overwrite, 2 rename, 3 don't save, 0 cancel.
    std::function<int()> preguntarCambios;
    // The WhatsApp link sender (the shell's by default): patient id, text.
    std::function<void(const QString& id, const QString& text)> enviarWhatsApp;

    void BtnOKClick() override;
    void BtnCancelarClick() override;

protected:
    void TraducirSiCambioIdioma() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void crearControles();
    void refrescarArbol();
    void alCerrar();
    QString iniSettingsFile() const;
    FilePageView* pagina() const;
    patientreport::ElementIndex indice() const;
    QImage iconoEstado(int state) const;
    void actualizarHintCalidad();
    void salida(PaintedImageButton* sender);
    // The selection applied to a new run: false, after saying so, when no
    // page of the report would print (nothing is then prepared or written).
    bool hayContenido();
    // The title as printed (TituloImpreso of the typed one).
    QString titulo() const;
    report::PdfOptions opcionesPdf() const;

    ShellContext& m_context;
    std::unique_ptr<patientreport::PatientReportLayout> m_layout;
    std::unique_ptr<patientreport::PatientReportRun> m_run;
    QTimer TimInit;
    QString m_textoInforme;
    QString m_ultimoPdf;
    bool m_cerrando = false;
};

// The kept dialog of the run, created on first use.
TDlgPersonalizarInformes& DlgPersonalizarInformes(ShellContext& context);
