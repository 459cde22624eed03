#pragma once
// The cash-entry editor (`TDlgEditApunte2`): creates and edits one receipt
// or invoice on a record text handed in by its caller (`StrReg`), which the
// caller stores on OK; prints the document, previews it or mails it as PDF.

#include "practice/CashEntry.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <memory>

class CheckedCellDelegate;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTemporaryDir;
class ShellContext;
namespace report {
class Report;
}

class TDlgEditApunte2 : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgEditApunte2(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgEditApunte2() override;

    QString StrReg;
    // The id the entry is stored under; empty for a new entry (the invoice
    // number check leaves the entry's own number alone).
    QString IdReg;
    bool EsFactura = false;
    bool EstaCargando = false;

    QLineEdit* TxtPaciente = nullptr;
    QLineEdit* TxtFecha = nullptr;
    QLineEdit* TxtNumero = nullptr;
    PaintedImageButton* BtnBuscarNumero = nullptr;
    QLineEdit* TxtPaga = nullptr;
    QLineEdit* TxtDebe = nullptr;
    QLineEdit* TxtBase = nullptr;
    QCheckBox* BtnCbxImpuesto = nullptr;
    QLineEdit* TxtPorIva = nullptr;
    QLineEdit* TxtImporteIva = nullptr;
    QCheckBox* BtnCbxImpuesto2 = nullptr;
    QLineEdit* TxtPorIva2 = nullptr;
    QLineEdit* TxtImporteIva2 = nullptr;
    PaintedImageButton* BtnFormaDePago = nullptr;
    QLineEdit* TxtUsuario = nullptr;
    QLineEdit* TxtNIF = nullptr;
    QTableWidget* Grid = nullptr;
    CheckedCellDelegate* m_celdas = nullptr;
    PaintedImageButton* BtnVistaPrevia = nullptr;
    PaintedImageButton* BtnImpresora = nullptr;
    PaintedImageButton* BtnPdfEmail = nullptr;
    int FormaDePago = 0;

    // Shows the number field, the base and the tax blocks only for an invoice.
    void SetEsFactura(bool invoice);
    // Fills the fields from StrReg (done on every showing).
    void Cargar();
    // The grid's lines, and setting them.
    QList<cash::ConceptLine> Lines() const;
    void SetLines(const QList<cash::ConceptLine>& lines);
    // The next invoice number into the number field.
    void BuscarSiguienteNumero();
    void ChoosePaymentMethod(int index);
    // Validates and writes StrReg; false (after its message) when a field is wrong.
    bool ValidarYGrabar();
    // The receipt or invoice, after ValidarYGrabar; null (after its message) when it cannot be made.
    std::unique_ptr<report::Report> BuildDocument();
    // Pdf: the preview's "PDF", saved where the user says (the program's PDF
    // save dialog) and opened.
    enum class Output { Preview, Printer, Pdf, PdfEmail };
    void Imprimir(Output output);
    // The document's name: "Factura <number>" or "Apunte <date>".
    QString DocumentName() const;
    // Writes the document's PDF into a private folder; the path (the folder
    // lives until the e-mail window closes).
    QString WriteDocumentPdf(const report::Report& document);
    // The folder of the last PDF (tests check it is gone).
    QString LastPdfFolder() const { return m_lastPdfFolder; }

    // Seam for tests: what the modal e-mail window does with the message
    // (recipient, subject, attachment path); by default the shell's e-mail window.
    std::function<void(const QString& to, const QString& subject, const QString& attachment)> SendEmail;

    void BtnOKClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    void TraducirSiCambioIdioma() override;

private:
    void applyTaxButtons();
    void recalculate();
    void recalculateBase();
    void owedChanged();
    void fitHeight();
    cash::EntryForm form() const;
    void fail(const QString& phrase, const QString& label);
    QString patientReg() const;
    void closePendingRow();

    ShellContext& m_context;
    QLabel* m_lblNumero = nullptr;
    QLabel* m_lblBase = nullptr;
    QList<QWidget*> m_tax1, m_tax2, m_invoiceOnly;
    QString m_lastPdfFolder;
    std::shared_ptr<QTemporaryDir> m_pdfFolder;
};
