#pragma once
// The on-screen preview of a report: the pages in the report preview, a
// toolbar with the thumbnail switch, the zoom modes and steps, page
// navigation and a language list that rebuilds the report in another
// language, and buttons that leave the preview and print, export to PDF or
// send the same report through the report dialog that showed it.
//
// The report dialog hands the preview a function that prepares the report
// (it runs again after a language change) and one that produces the
// output the user asked for.

#include "platform/report/PreparedReport.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class QComboBox;
class QLabel;
class QToolButton;
class ShellContext;

namespace report {
class ReportPreview;
}

class TDlgVistaPrevia : public TPatronDlg2
{
    Q_OBJECT
public:
    enum class Output { Printer, Pdf, Email };

    explicit TDlgVistaPrevia(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgVistaPrevia() override;

    // Prepares the report with build, shows it modally, and leaves the preview empty afterwards.
    int Preview(std::function<report::PreparedReport()> build);
    // What the printer, PDF and e-mail buttons do (the report dialog's outputs).
    std::function<void(Output)> OnOutput;

    report::ReportPreview* Pvw = nullptr;
    QToolButton* BtnMiniaturas = nullptr;
    QToolButton* BtnZoom = nullptr;
    QToolButton* BtnAncho = nullptr;
    QToolButton* BtnPagina = nullptr;
    QToolButton* BtnMulti = nullptr;
    QToolButton* BtnMas = nullptr;
    QToolButton* BtnMenos = nullptr;
    QLabel* LblZoom = nullptr;
    QToolButton* BtnInicio = nullptr;
    QToolButton* BtnAnterior = nullptr;
    QToolButton* BtnSiguiente = nullptr;
    QToolButton* BtnFinal = nullptr;
    QLabel* LblPage = nullptr;
    QLabel* LblIdioma = nullptr;
    QComboBox* CbxIdioma = nullptr;
    PaintedImageButton* BtnAImpresora = nullptr;
    PaintedImageButton* BtnPDF = nullptr;
    PaintedImageButton* BtnEmail = nullptr;

    // Scroll position built up by the mouse wheel.
    int LastTop = 0;
    // The dictionary language in force when the window was shown.
    QString IdiomaEnElShow;
    // Which report dialog the outputs act on; the patient report's (false) is the only one in use.
    bool VistaPreviaVM = false;
    // Shows maximised (the full-screen preview option), once the window has
    // shown and been placed.
    bool PantallaCompleta = false;

    // Handlers, public so that the report dialog and the tests can drive them.
    void BtnZoomClick(QToolButton* sender);
    void BtnMasClick(QToolButton* sender);
    void PvwPageChanged();
    void CbxIdiomaChange();
    void OutputClick(Output output, PaintedImageButton* sender);
    // The wheel over the window: true when handled.
    bool PreviewMouseWheel(int delta, bool ctrl);

    // The INI section of the window's settings.
    static QString SettingsSection() { return QStringLiteral("DlgVistaPrevia"); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    QToolButton* toolButton(const QString& name, const QString& caption, bool checkable);
    // The dictionary files' language names, in the list's order.
    QStringList languages() const;
    bool loadLanguage(const QString& name);

    ShellContext& m_context;
    std::function<report::PreparedReport()> m_build;
};
