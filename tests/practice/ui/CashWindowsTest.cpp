// The cash windows offscreen on a real data file, as a front-desk user meets
// them: a receipt and an invoice added through the cash-entry editor, the
// documents as PDF (read back with pdftotext, mailed to an SMTP server on
// 127.0.0.1), the cash book with its periods, types, column filter menu,
// sort, totals, layouts and listing, and the contact list with its computed
// columns, column chooser and patient removal.

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "foodbank/ui/UnitDlgSelectCds.h"
#include "platform/ini/IniFile.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"
#include "practice/ui/UnitDlgEditApunte2.h"
#include "practice/ui/UnitDlgGestionDeCaja.h"
#include "practice/ui/UnitDlgGestionDeContactos.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/ShellWindows.h"
#ifdef Q11_DEVELOPER_TOOLS
#include "shell/ui/FrmComunShowDatabases.h"
#endif
#include "shell/ui/UnitDlgEmail.h"
#include "support/MimeReader.h"
#include "support/PracticeGenerator.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/PaintedPixels.h"
#include "support/Screenshot.h"
#include "support/SmtpTestServer.h"
#include "support/WidgetDriver.h"
#include "uikit/ButtonPainter.h"
#include "uikit/PaintedButtonRules.h"
#include "uikit/StyleFiles.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QScreen>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

namespace {

// Chooses an item of the shared pop-up menu once it shows (after its
// screenshot when a name is given).
void WhenMenuChoose(int item, std::function<void()> then = {}, const QString& screenshot = {})
{
    // Must be called before the code that opens the menu, which then blocks. A zero timer looks
    // whether the menu is visible and, if not, queues the same request again, so the choice is
    // made on the first pass that finds it open. `then` runs right after the click, in time to
    // prepare for a window which that choice opens.
    QTimer::singleShot(0, qApp, [item, then = std::move(then), screenshot]() mutable {
        if (DlgMenu()->isVisible()) {
            if (!screenshot.isEmpty()) {
                // The menu opens with a short animation.
                WaitFor([] { return DlgMenu()->width() >= DlgMenu()->ColumnWidth() && DlgMenu()->height() > 100; });
                SaveScreenshot(DlgMenu(), screenshot);
            }
            DlgMenu()->ClickItem(item);
            if (then)
                then();
        } else {
            // Moving `then` on to the next attempt is why the lambda is mutable.
            WhenMenuChoose(item, std::move(then), screenshot);
        }
    });
}

// Gives the program 30 seconds and returns its standard output; the exit code is handed out when
// the caller passes a place for it, for tools whose verdict is the code and not the text.
QString RunProgram(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The report goes through preparation before writing, and the PDF stays at `path` after its text
// is read.
QString PdfText(report::Report& rep, const QString& path)
{
    report::writePdf(report::prepareReport(rep), path);
    return RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

class CashWindowsTest : public ProgramFixture
{
protected:
    // The base set-up comes first, since `context` is used right after it. Ana has a tax number,
    // an e-mail and an address; Luis has none of them, which the document and e-mail tests rely on
    // for their refusals.
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The hook looks up `answer` at the time of the question, so a test can change the reply
        // between two calls.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString& buttons, int, bool) {
            messages << title + u'|' + text;
            return answer(buttons);
        };
        // The last argument holds the privileges. With the "A" in it patients can be removed; the
        // contact list test signs in again without it.
        context->session().EntrarComoUsuario(QStringLiteral("Recepción"), 11000001, QStringLiteral("AG"));
        QString ana;
        SetRegStr(ana, QStringLiteral("Nombre"), QStringLiteral("Ana"));
        SetRegStr(ana, QStringLiteral("Apellidos"), QStringLiteral("Gil Ruiz"));
        SetRegStr(ana, QStringLiteral("NIF"), QStringLiteral("12345678Z"));
        SetRegStr(ana, QStringLiteral("Email"), QStringLiteral("ana@example.com"));
        SetRegStr(ana, QStringLiteral("Direccion"), QStringLiteral("Calle Mayor 1\r\n28001 Madrid"));
        SetRegStr(ana, QStringLiteral("Sexo"), QStringLiteral("2"));
        ASSERT_TRUE(context->facade().PostReg(QStringLiteral("12000001"), ana));
        QString luis;
        SetRegStr(luis, QStringLiteral("Nombre"), QStringLiteral("Luis"));
        SetRegStr(luis, QStringLiteral("Apellidos"), QStringLiteral("Martín"));
        ASSERT_TRUE(context->facade().PostReg(QStringLiteral("12000002"), luis));
    }

    // Adds an entry through the registered editor: the kind menu, then the
    // editor, where `fill` types and presses its buttons.
    bool AddEntry(const QString& patient, int kind, std::function<void(TDlgEditApunte2&)> fill)
    {
        // Two steps are prepared in the order they will happen: the menu choice first, and from
        // its callback the wait for the editor, which does not exist until the choice is made.
        // `fill` has to close the editor itself, because addEntry returns after that.
        WhenMenuChoose(kind, [fill] {
            WhenShown([fill] {
                auto* dlg = qobject_cast<TDlgEditApunte2*>(QApplication::activeModalWidget());
                ASSERT_NE(dlg, nullptr);
                fill(*dlg);
            });
        });
        return context->moduleHooks().cashEntryEditor->addEntry(patient, nullptr);
    }

    // Setting an item makes the editor work out its totals at once, so the tests read them
    // straight after this call. The grid owns the new items and deletes those they replace.
    static void SetLine(TDlgEditApunte2& dlg, int row, const QString& text, const QString& amount)
    {
        if (dlg.Grid->rowCount() <= row)
            dlg.Grid->setRowCount(row + 1);
        dlg.Grid->setItem(row, 0, new QTableWidgetItem(text));
        dlg.Grid->setItem(row, 1, new QTableWidgetItem(amount));
    }

    // The ids come back joined by bars; skipping empty parts makes an empty answer an empty list
    // and not a list with one blank id.
    QStringList Entries() { return context->facade().GetList(15000001, 15999999, {}, {}, {}).split(u'|', Qt::SkipEmptyParts); }

    // The default 1 accepts; the removal test returns 2 to say no.
    std::function<int(const QString& buttons)> answer = [](const QString&) { return 1; };
    QStringList messages;
};

} // namespace

TEST_F(CashWindowsTest, ReceiptAndInvoiceThroughTheEditor)
{
    // A receipt: paid follows what is owed.
    ASSERT_TRUE(AddEntry(QStringLiteral("12000001"), 1, [](TDlgEditApunte2& dlg) {
        // Kind 1 of the menu is the receipt, which has no number field; kind 2, further down, is
        // the invoice.
        EXPECT_FALSE(dlg.EsFactura);
        EXPECT_FALSE(dlg.TxtNumero->isVisible());
        SetLine(dlg, 0, QStringLiteral("Consulta"), QStringLiteral("40"));
        SetLine(dlg, 1, QStringLiteral("Báscula"), QStringLiteral("5,5"));
        // 40 + 5,5 = 45,50. The paid amount was not typed: in a new entry it copies the owed one.
        EXPECT_EQ(dlg.TxtDebe->text(), QStringLiteral("45,50"));
        EXPECT_EQ(dlg.TxtPaga->text(), QStringLiteral("45,50"));
        dlg.ChoosePaymentMethod(2);
        SaveScreenshot(&dlg, QStringLiteral("DlgEditApunte2-receipt"));
        dlg.BtnOKClick();
    }));
    QStringList ids = Entries();
    ASSERT_EQ(ids.size(), 1);
    const QString receipt = context->facade().GetReg(ids.at(0));
    // Rows are stored as text^amount~ with the amount as typed, while the total is stored without
    // padding: 45,5 in the record against 45,50 on the screen.
    EXPECT_EQ(GetRegStr(receipt, QStringLiteral("Concepto")), QStringLiteral("Consulta^40~Báscula^5,5~"));
    EXPECT_EQ(GetRegStr(receipt, QStringLiteral("Debe")), QStringLiteral("45,5"));
    EXPECT_EQ(GetRegStr(receipt, QStringLiteral("Numero")), QString());
    EXPECT_EQ(GetRegStr(receipt, QStringLiteral("FormaDePago")), QStringLiteral("2"));
    EXPECT_EQ(GetRegStr(receipt, QStringLiteral("Usuario")), QStringLiteral("Recepción"));
    // A receipt must carry no tax field at all, not even a zero one.
    EXPECT_FALSE(receipt.contains(QStringLiteral("PorIva")));

    // Two earlier invoices numbered 9 and 10: the search proposes 11.
    ASSERT_TRUE(context->facade().PostReg(QStringLiteral("15000100"), QStringLiteral("|Ref:12000002|Numero:9|Fecha:46000|")));
    ASSERT_TRUE(context->facade().PostReg(QStringLiteral("15000101"), QStringLiteral("|Ref:12000002|Numero:10|Fecha:46001|")));
    ASSERT_TRUE(AddEntry(QStringLiteral("12000001"), 2, [this](TDlgEditApunte2& dlg) {
        EXPECT_TRUE(dlg.EsFactura);
        EXPECT_TRUE(dlg.BtnCbxImpuesto->isChecked());   // remembered on, default
        EXPECT_FALSE(dlg.BtnCbxImpuesto2->isChecked()); // remembered off, default
        EXPECT_EQ(dlg.TxtPorIva->text(), QStringLiteral("21"));
        // Takes the numbers as numbers: compared as text, "9" would come after "10" and the
        // proposal would be 10, which is already in use.
        dlg.BuscarSiguienteNumero();
        EXPECT_EQ(dlg.TxtNumero->text(), QStringLiteral("11"));
        SetLine(dlg, 0, QStringLiteral("Plan nutricional"), QStringLiteral("100"));
        // Switching the second tax on brings in its -15 % and recalculates: 100 + 21 - 15 = 106.
        // Switching it off below returns to 121, and the paid amount follows.
        dlg.BtnCbxImpuesto2->setChecked(true);
        EXPECT_EQ(dlg.TxtPorIva2->text(), QStringLiteral("-15"));
        EXPECT_EQ(dlg.TxtBase->text(), QStringLiteral("100,00")) << "the base shows as the amounts beside it";
        EXPECT_EQ(dlg.TxtImporteIva->text(), QStringLiteral("21,00"));
        EXPECT_EQ(dlg.TxtImporteIva2->text(), QStringLiteral("-15,00"));
        EXPECT_EQ(dlg.TxtDebe->text(), QStringLiteral("106,00"));
        dlg.BtnCbxImpuesto2->setChecked(false);
        EXPECT_EQ(dlg.TxtDebe->text(), QStringLiteral("121,00"));
        EXPECT_EQ(dlg.TxtPaga->text(), QStringLiteral("121,00"));
        // A number another entry holds is refused, naming it.
        dlg.TxtNumero->setText(QStringLiteral("10"));
        // Emptied so that the count after OK is of this refusal alone. The editor must stay open
        // after it, with the entered data still there to correct.
        messages.clear();
        dlg.BtnOKClick();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.at(0).contains(QStringLiteral("10 (Luis Martín"))) << messages.at(0).toStdString();
        EXPECT_TRUE(dlg.isVisible());
        dlg.TxtNumero->setText(QStringLiteral("11"));
        SaveScreenshot(&dlg, QStringLiteral("DlgEditApunte2-invoice"));
        dlg.BtnOKClick();
    }));
    ids = Entries();
    // The receipt, the two posted invoices and the new one. The refused attempt with number 10
    // must have left no entry behind.
    ASSERT_EQ(ids.size(), 4);
    QString invoiceId;
    // Found by its number, so the test does not depend on which id the editor gave it or on the
    // order of the list.
    for (const QString& id : ids)
        if (GetRegStr(context->facade().GetReg(id), QStringLiteral("Numero")) == u"11")
            invoiceId = id;
    ASSERT_FALSE(invoiceId.isEmpty());
    const QString invoice = context->facade().GetReg(invoiceId);
    EXPECT_EQ(GetRegStr(invoice, QStringLiteral("Numero")), QStringLiteral("11"));
    EXPECT_EQ(GetRegStr(invoice, QStringLiteral("Debe")), QStringLiteral("121"));
    EXPECT_EQ(GetRegStr(invoice, QStringLiteral("ImporteIva")), QStringLiteral("21"));
    // The second tax was on for a while in the editor but off when OK was pressed, so the record
    // must not keep its rate.
    EXPECT_FALSE(invoice.contains(QStringLiteral("PorIva2")));
    // The patient's tax number is copied into the invoice itself.
    EXPECT_EQ(GetRegStr(invoice, QStringLiteral("NIF")), QStringLiteral("12345678Z"));
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("DlgEditApunte2"), QStringLiteral("TxtPorIva"), {}),
              QStringLiteral("21"));
    // -15 is never remembered.
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("DlgEditApunte2"), QStringLiteral("TxtPorIva2"), {}), QString());

    // Editing the stored invoice keeps its paid amount when the items change.
    ASSERT_TRUE(context->facade().PostReg(invoiceId, [&] {
        // A part payment of 50 against 121 makes owed and paid differ before the editor opens, so
        // a paid amount that followed the total would be noticed.
        QString r = invoice;
        SetRegStr(r, QStringLiteral("Paga"), QStringLiteral("50"));
        return r;
    }()));
    // Prepared before editEntry, which does not return until the editor closes.
    WhenShown([] {
        auto* dlg = qobject_cast<TDlgEditApunte2*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Lines().size(), 1);
        SetLine(*dlg, 0, QStringLiteral("Plan nutricional"), QStringLiteral("200"));
        // 200 plus 21 % is 242, while the 50 already paid stands. In a new entry the same change
        // would have moved both.
        EXPECT_EQ(dlg->TxtDebe->text(), QStringLiteral("242,00"));
        EXPECT_EQ(dlg->TxtPaga->text(), QStringLiteral("50,00"));
        dlg->BtnOKClick();
    });
    ASSERT_TRUE(context->moduleHooks().cashEntryEditor->editEntry(invoiceId, nullptr));
    EXPECT_EQ(GetRegStr(context->facade().GetReg(invoiceId), QStringLiteral("Debe")), QStringLiteral("242"));
}

TEST_F(CashWindowsTest, ValidationMessagesAndGridTab)
{
    // Shown directly, without the menu or a modal loop, so the test can call validation step by
    // step.
    TDlgEditApunte2 dlg(*context);
    QString reg;
    SetRegStr(reg, QStringLiteral("Ref"), QStringLiteral("12000001"));
    dlg.StrReg = reg;
    dlg.SetEsFactura(true);
    dlg.show();
    dlg.TxtNumero->setText(QStringLiteral("5"));
    // A well-formed text for a day that does not exist: February 2026 ends on the 28th.
    dlg.TxtFecha->setText(QStringLiteral("31/02/2026"));
    EXPECT_FALSE(dlg.ValidarYGrabar());
    dlg.TxtFecha->setText(QStringLiteral("15/02/2026"));
    EXPECT_FALSE(dlg.ValidarYGrabar()); // every row empty: an invoice needs a line
    // One message for each failed call: validation stops at its first problem, and the empty lines
    // are reported once the date is right.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Error|Invalid Date in field \"Fecha\""),
                                     QStringLiteral("Error|Empty data in field \"Concepto\"")}));

    // Tab on a filled amount opens a new row; on an empty row it leaves the grid.
    SetLine(dlg, 0, QStringLiteral("Consulta"), QStringLiteral("30"));
    dlg.Grid->setFocus();
    dlg.Grid->setCurrentCell(0, 1);
    PressKey(dlg.Grid, Qt::Key_Tab);
    // Tab was pressed in the last cell of the last row, with 30 in it, so a second row appears and
    // becomes the current one.
    EXPECT_EQ(dlg.Grid->rowCount(), 2);
    EXPECT_EQ(dlg.Grid->currentRow(), 1);
    dlg.Grid->setCurrentCell(1, 1);
    PressKey(dlg.Grid, Qt::Key_Tab);
    // Leaving through the empty row also removes it, so no blank line remains in the entry.
    EXPECT_EQ(dlg.Grid->rowCount(), 1);
    EXPECT_TRUE(dlg.ValidarYGrabar());
    // Successful validation writes the fields back into `StrReg`; the base is the sum of the one
    // row left.
    EXPECT_EQ(GetRegStr(dlg.StrReg, QStringLiteral("Base")), QStringLiteral("30"));
}

TEST_F(CashWindowsTest, InvoiceAndReceiptDocuments)
{
    // A reference into the live settings: what is changed here applies to the documents built
    // afterwards, including the header replaced halfway through the test.
    settings::TFactura& f = context->settings().Live().Factura;
    f.txtCabeceraFactura = QStringLiteral("Consulta Norte\nCalle Sol 3");
    f.txtPieFactura = QStringLiteral("Gracias por su visita");
    f.BtnChkMonedasAlternativas = true;
    // Name, number format and rate. The total of 121 at rate 2 prints as $242,00; a rate of 0
    // gives no amount and prints question marks.
    f.CdsMonedas = {{QStringLiteral("Dolar"), QStringLiteral("$#,##0.00"), QStringLiteral("2")},
                    {QStringLiteral("Nada"), QStringLiteral("0.00"), QStringLiteral("0")}};
    TDlgEditApunte2 dlg(*context);
    dlg.StrReg = QStringLiteral("|Ref:12000001|Fecha:46068|Numero:7|Base:100|PorIva:21|ImporteIva:21|Debe:121|Paga:0|"
                                "Concepto:Plan nutricional^100~|");
    // The kind is set before loading, then Cargar fills the controls from `StrReg` and validation
    // writes them back; the document is built after that.
    dlg.SetEsFactura(true);
    dlg.Cargar();
    ASSERT_TRUE(dlg.ValidarYGrabar());
    std::unique_ptr<report::Report> invoice = dlg.BuildDocument();
    ASSERT_NE(invoice, nullptr);
    const QString text = PdfText(*invoice, root.filePath(QStringLiteral("factura.pdf")));
    // The texts cover the parts of the page in turn: number, header, patient with tax number and
    // address, the line, the tax, the total, the other currencies and the footer.
    for (const char* expected : {"Factura Número : 7", "Consulta Norte", "Ana Gil Ruiz", "NIF: 12345678Z", "28001 Madrid",
                                 "Plan nutricional", "100,00 €", "Base", "IVA 21 %", "21,00 €", "Total a Pagar", "121,00 €",
                                 "Dolar =", "$242,00", "Nada =", "????", "Gracias por su visita"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // The settings' mark of an unset header is not printed; the practice's details stand in for it.
    f.txtCabeceraFactura = context->settings().DefaultCabeceraFactura();
    TDlgEditApunte2 receiptDlg(*context);
    receiptDlg.StrReg = QStringLiteral("|Ref:12000002|Fecha:46068|Debe:30|Paga:30|Concepto:Consulta^30~|");
    receiptDlg.SetEsFactura(false);
    receiptDlg.Cargar();
    ASSERT_TRUE(receiptDlg.ValidarYGrabar());
    std::unique_ptr<report::Report> receipt = receiptDlg.BuildDocument();
    ASSERT_NE(receipt, nullptr);
    const QString r = PdfText(*receipt, root.filePath(QStringLiteral("recibo.pdf")));
    EXPECT_TRUE(r.contains(QStringLiteral("Recibo"))) << r.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("Luis Martín")));
    // A word from the unset-header mark; finding it would mean that the mark itself was printed.
    EXPECT_FALSE(r.contains(QStringLiteral("vacio"))) << r.toStdString();
    // Checked when the session has a practice name, as there is otherwise nothing to look for.
    if (!context->session().Centro().isEmpty()) {
        EXPECT_TRUE(r.contains(context->session().Centro())) << r.toStdString();
    }
    // The receipt leaves out both the tax breakdown and the invoice footer, although the footer
    // text is still set.
    EXPECT_FALSE(r.contains(QStringLiteral("Base")));
    EXPECT_FALSE(r.contains(QStringLiteral("Gracias")));

    // An invoice for a patient without a tax number stops the output.
    receiptDlg.SetEsFactura(true);
    receiptDlg.TxtNumero->setText(QStringLiteral("8"));
    messages.clear();
    EXPECT_EQ(receiptDlg.BuildDocument(), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).endsWith(QStringLiteral("No parece que la ficha del paciente incluya un \"NIF\"")));
}

TEST_F(CashWindowsTest, PdfByEmailReachesTheServerAndLeavesNoFile)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started());
    settings::TEmail& e = context->settings().Live().Email;
    // Turns the live mail settings to the local server's port before anything is sent.
    UseTestSmtpServer(e, server.port());
    ShellWindows(*context)->SmtpPrueba.useTLS = 3;

    TDlgEditApunte2 dlg(*context);
    dlg.StrReg = QStringLiteral("|Ref:12000001|Fecha:46068|Numero:12|Base:50|Debe:50|Paga:50|Concepto:Consulta^50~|");
    dlg.SetEsFactura(true);
    dlg.Cargar();
    // Prepared before Imprimir, which opens the mail window. Recipient and subject must already be
    // filled in from the patient and the invoice number, so the test just presses OK.
    WhenShown([this] {
        TDlgEmail& email = ShellWindows(*context)->DlgEmail();
        EXPECT_EQ(email.TxtDestinatario->text(), QStringLiteral("\"Ana Gil Ruiz\" <ana@example.com>"));
        EXPECT_EQ(email.TxtAsunto->text(), QStringLiteral("Envio Factura 12"));
        email.BtnOKClick();
    });
    dlg.Imprimir(TDlgEditApunte2::Output::PdfEmail);
    // Reading the message before it has fully arrived would fail, hence the wait for the first
    // one.
    ASSERT_TRUE(server.waitForMessage(1));
    // The attachment is picked out by its file name, which is built from the document kind and
    // number. The %PDF signature shows that it was decoded back to the real bytes.
    const MimePartRead pdf = FindMimePart(server.message(1), "filename=\"Factura 12.PDF\"");
    ASSERT_TRUE(pdf.body.startsWith("%PDF"));
    const QString copy = root.filePath(QStringLiteral("received.pdf"));
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf.body);
    // Closing flushes the copy to disk before qpdf opens it; its exit code 0 means the PDF came
    // through the mail undamaged.
    out.close();
    int exitCode = -1;
    RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), copy}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // The folder name must be known first, or the next check would say nothing about the folder
    // that was used.
    ASSERT_FALSE(dlg.LastPdfFolder().isEmpty());
    EXPECT_FALSE(QDir(dlg.LastPdfFolder()).exists()); // the private folder is gone with its file

    // A patient whose address fails the check: nothing is sent.
    QString luis = context->facade().GetReg(QStringLiteral("12000002"));
    SetRegStr(luis, QStringLiteral("Email"), QStringLiteral("luis@"));
    // With a tax number the invoice passes that check, which leaves the incomplete address as the
    // single reason to stop.
    SetRegStr(luis, QStringLiteral("NIF"), QStringLiteral("X1"));
    ASSERT_TRUE(context->facade().PostReg(QStringLiteral("12000002"), luis));
    dlg.StrReg = QStringLiteral("|Ref:12000002|Fecha:46068|Numero:13|Base:50|Debe:50|Paga:50|Concepto:Consulta^50~|");
    dlg.Cargar();
    try {
        dlg.Imprimir(TDlgEditApunte2::Output::PdfEmail);
        // Reached if Imprimir returns normally, so a missing error is reported and not passed
        // over.
        ADD_FAILURE() << "no error";
    } catch (const Q11Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("E192: Invalid Email \"luis@\""));
    }
    // Still the one message of the first invoice.
    EXPECT_EQ(server.messageCount(), 1);
}

TEST_F(CashWindowsTest, CashBookPeriodsFiltersTotalsLayoutsAndListing)
{
    TData_Q11& data = context->data();
    // Writes one entry whose owed amount serves also as base and as the amount of its single line.
    // An empty `numero` leaves the field out, which makes the entry a receipt.
    const auto entry = [&](qint64 id, int d, int m, int y, const char* numero, const char* debe, const char* paga,
                           const char* ref) {
        QString r = QStringLiteral("|Ref:%1|Fecha:%2|Debe:%3|Paga:%4|Base:%3|Concepto:Consulta^%3~|Usuario:Ana|")
                        .arg(QString::fromLatin1(ref), FloatToStrComma(EncodeDate(y, m, d)), QString::fromLatin1(debe),
                             QString::fromLatin1(paga));
        if (*numero)
            SetRegStr(r, QStringLiteral("Numero"), QString::fromLatin1(numero));
        ASSERT_TRUE(data.PostRecord(id, r));
    };
    entry(15000001, 31, 1, 2026, "", "10", "10", "12000001");
    entry(15000002, 1, 2, 2026, "1", "121", "100", "12000001");
    // The longest concept of the visits: its column shows it whole.
    {
        QString r = data.GetRecord(15000002);
        SetRegStr(r, QStringLiteral("Concepto"), QString::fromUtf8("Consulta de seguimiento^116~Báscula^5~"));
        ASSERT_TRUE(data.PostRecord(15000002, r));
    }
    entry(15000003, 15, 2, 2026, "", "0,1", "0,2", "12000002");
    entry(15000004, 28, 2, 2026, "2", "50", "0", "12000002");
    entry(15000005, 1, 3, 2026, "x", "7", "7", "12000002"); // an unreadable number
    // Works on the same group of layout files as the cash book, so the test can save, read and
    // delete the layouts the window offers.
    StyleFiles styles(StyleFileOperationsOfTheRun(), QStringLiteral("QBK"));

    TDlgGestionDeCaja book(*context);
    book.resize(1100, 600);
    book.show();
    // Every button of the bottom bar lies within the window, and the window
    // within its screen (the list's buttons take two rows where one would not fit).
    const QRect room = book.screen()->availableGeometry();
    EXPECT_LE(book.width(), room.width()) << room.width();
    // Maps the right edge of the two buttons into window coordinates; a value beyond the window's
    // width would mean a button cut off.
    for (QWidget* b : {static_cast<QWidget*>(book.BtnVrWhatsApp), static_cast<QWidget*>(book.BtnOK)})
        EXPECT_LE(b->mapTo(&book, QPoint(b->width(), 0)).x(), book.width()) << b->objectName().toStdString();
    // The rows are loaded after the window shows, so nothing can be read until all five are there.
    ASSERT_TRUE(WaitFor([&] { return book.Cds.active() && book.Cds.recordCount() == 5; }));
    EXPECT_TRUE(book.Lbl->text().contains(QStringLiteral("1 apuntes con un número de factura no válido")))
        << book.Lbl->text().toStdString();
    // Owed: 10 + 121 + 0,1 + 50 + 7 = 188,10. Paid: 10 + 100 + 0,2 + 0 + 7 = 117,20. The balance
    // is paid minus owed, -70,90.
    EXPECT_EQ(book.DbgTotales->item(0, 3)->text(), QStringLiteral("188,10"));
    EXPECT_EQ(book.DbgTotales->item(0, 5)->text(), QStringLiteral("-70,90"));
    EXPECT_FALSE(book.BtnVrCargar->BtnState != BtnTag::Disabled); // no named layout yet

    // Any day inside the month will do as the start: from the 15th, the month still takes in the
    // entries of 1 and 28 February.
    book.FechaInicial = EncodeDate(2026, 2, 15);
    book.ChoosePeriod(int(cash::Period::Mes));
    EXPECT_EQ(book.Cds.recordCount(), 3);
    book.StepPeriod(-1); // January
    // Going back from February lands on 31 January, the date of the one January entry; the step
    // forward returns to February.
    EXPECT_EQ(book.FechaInicial, EncodeDate(2026, 1, 31));
    EXPECT_EQ(book.Cds.recordCount(), 1);
    book.StepPeriod(+1);
    book.ChooseEntryType(int(cash::EntryType::Factura));
    EXPECT_EQ(book.Cds.recordCount(), 2);
    // The two February invoices: 121 + 50 = 171 owed, 100 paid, balance -71. The receipt of the
    // 15th is left out and is the one row of the next choice.
    EXPECT_EQ(book.DbgTotales->item(0, 3)->text(), QStringLiteral("171,00"));
    EXPECT_EQ(book.DbgTotales->item(0, 5)->text(), QStringLiteral("-71,00"));
    book.ChooseEntryType(int(cash::EntryType::Recibo));
    EXPECT_EQ(book.Cds.recordCount(), 1);

    // The column filter menu, through the real menu: "Paciente = ..." twice keeps one copy.
    book.ChooseEntryType(0);
    // 0 lifts the limit on the type above and on the period here, so the filter starts from all
    // five entries.
    book.ChoosePeriod(0);
    const int pacienteColumn = book.Model->columns().indexOf(QStringLiteral("Paciente"));
    // The filter takes its value from the current row, so a row has to be chosen before the menu
    // opens.
    book.Dbg->setCurrentIndex(book.Model->index(0, pacienteColumn));
    WhenMenuChoose(3, {}, QStringLiteral("DlgGestionDeCaja-filter-menu"));
    QMetaObject::invokeMethod(book.BtnFiltrar, "clicked");
    const QString first = book.FiltroActual;
    // The same choice again, this time without the menu. Both ways must lead to the same filter
    // text, with the repeated condition dropped.
    book.FilterMenuChoice(pacienteColumn, 3);
    EXPECT_EQ(book.FiltroActual, first);
    EXPECT_EQ(listwin::FilterConditions(book.FiltroActual).size(), 1) << book.FiltroActual.toStdString();
    const QString name = book.Model->cellText(0, pacienteColumn);
    for (int r = 0; r < book.Cds.recordCount(); ++r)
        EXPECT_EQ(book.Model->cellText(r, pacienteColumn), name);
    // Choice 6 removes the filter, and the five entries are back.
    book.FilterMenuChoice(pacienteColumn, 6);
    EXPECT_EQ(book.Cds.recordCount(), 5);

    // Ctrl adds a sort field; both titles turn bold.
    book.SortBy(QStringLiteral("Paciente"), false);
    book.SortBy(QStringLiteral("Debe"), true);
    EXPECT_EQ(book.sortList(), QStringLiteral("Paciente;Debe"));
    const int debeColumn = book.Model->columns().indexOf(QStringLiteral("Debe"));
    EXPECT_TRUE(book.Model->headerData(debeColumn, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // The first column is not part of the sort, so its title must stay plain.
    EXPECT_FALSE(book.Model->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    SaveScreenshot(&book, QStringLiteral("DlgGestionDeCaja"));
    for (PaintedImageButton* arrow : {book.BtnVrPeriodoMenos, book.BtnVrPeriodoMas})
        if (arrow->BtnState == BtnTag::Disabled) {
            // A disabled arrow must still show its icon, greyed or not; the check is skipped for
            // arrows that are enabled.
            EXPECT_TRUE(paintedpixels::IconShows(arrow)) << arrow->objectName().toStdString() << " is a blank box";
        }

    // A named layout: saved, enabling the load button, and read back whole.
    book.FechaInicial = EncodeDate(2026, 2, 15);
    book.ChoosePeriod(int(cash::Period::Mes));
    // Three columns in a set order and an altered width give the layout something to carry besides
    // the month and the sort.
    book.ApplyChosenColumns({QStringLiteral("Fecha"), QStringLiteral("Paciente"), QStringLiteral("Debe")});
    book.Dbg->setColumnWidth(1, 150);
    styles.Guardar(QStringLiteral("Febrero"), book.BuildLayoutText());
    // Saving through the style files does not pass through the window, so it is told to look again
    // at which layouts exist.
    book.ActualizarBotonesDeEstilos();
    EXPECT_NE(book.BtnVrCargar->BtnState, BtnTag::Disabled);
    TDlgGestionDeCaja other(*context);
    // The start date is given by hand before the layout is applied, so that the restored month
    // period falls on February and shows its three entries.
    other.FechaInicial = EncodeDate(2026, 2, 15);
    other.ApplyLayoutText(styles.CargarEnString(QStringLiteral("Febrero")));
    EXPECT_EQ(other.Columns(), book.Columns());
    EXPECT_EQ(other.sortList(), QStringLiteral("Paciente;Debe"));
    EXPECT_EQ(other.Periodo, cash::Period::Mes);
    EXPECT_EQ(other.Cds.recordCount(), 3);
    styles.Borrar(QStringLiteral("Febrero")); // emptied to zero bytes
    // An emptied layout file must count as no layout, so the load button goes off again.
    book.ActualizarBotonesDeEstilos();
    EXPECT_EQ(book.BtnVrCargar->BtnState, BtnTag::Disabled);

    // The listing: title, filter line, rows and totals; three narrow columns print portrait in two columns.
    std::unique_ptr<report::Report> listing = book.BuildListing();
    // Read after BuildListing, which works out the page layout. The total expected in the text is
    // February's: 121 + 0,1 + 50 = 171,10.
    EXPECT_FALSE(book.LastListingLayout().landscape);
    const QString text = PdfText(*listing, root.filePath(QStringLiteral("listado.pdf")));
    for (const char* expected : {"Gestión de Caja", "Filtrado por", "Ana Gil Ruiz", "Total Debe", "171,10", "Saldo"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // The preview as the listing button shows it.
    WhenShown([] {
        QWidget* preview = QApplication::activeModalWidget();
        SaveScreenshot(preview, QStringLiteral("DlgGestionDeCaja-listing-preview"));
        // Closing the preview lets the click on the listing button return.
        preview->close();
    });
    QMetaObject::invokeMethod(book.BtnListado, "clicked");

    // Closing with its button keeps the working layout.
    QMetaObject::invokeMethod(book.BtnOK, "clicked");
    EXPECT_FALSE(styles.CargarEnString(QString()).isEmpty());
}

TEST_F(CashWindowsTest, CashBookShowsTheEntriesWrittenBeforeAndWhileItIsOpen)
{
    // Goes through the facade, as other windows' writes do, and dates the entry today. Posting an
    // id that exists replaces the entry, which is how the edit further down is made.
    const auto post = [&](const QString& id, const char* debe, const char* paga) {
        ASSERT_TRUE(context->facade().PostReg(
            id, QStringLiteral("|Ref:12000001|Fecha:%1|Debe:%2|Paga:%3|Base:%2|")
                    .arg(FloatToStrComma(Today()), QString::fromLatin1(debe), QString::fromLatin1(paga))));
    };
    // The book kept for the run, opened once before any entry.
    TDlgGestionDeCaja book(*context);
    book.show();
    ASSERT_TRUE(WaitFor([&] { return book.Loaded(); }));
    EXPECT_EQ(book.Cds.recordCount(), 0);
#ifdef Q11_DEVELOPER_TOOLS
    // The developer's database browser offers the book's table.
    bool browsable = false;
    // Looks for this very dataset by address as well as by name, so another table with a like name
    // does not count.
    for (const BrowsableDataset& entry : BrowsableDatasets().listing())
        browsable = browsable || (entry.memory == &book.Cds && entry.name.endsWith(QStringLiteral("Cds QBK")));
    EXPECT_TRUE(browsable);
#endif
    EXPECT_TRUE(book.TimerSeguirApuntes->isActive());
    book.hide();
    // The timer that follows the entries runs while the book is visible and stops when it is
    // hidden, so the entries posted next go unnoticed until it is shown again.
    EXPECT_FALSE(book.TimerSeguirApuntes->isActive());

    // Entries added from the patient page while it was closed show at its next opening.
    post(QStringLiteral("15000001"), "10", "10");
    post(QStringLiteral("15000002"), "25,5", "20");
    book.show();
    // No waiting this time: the second opening must have the new rows in place when show returns.
    // 10 + 25,5 = 35,50 owed and 30 paid leave -5,50.
    EXPECT_EQ(book.Cds.recordCount(), 2);
    EXPECT_EQ(book.DbgTotales->item(0, 3)->text(), QStringLiteral("35,50"));
    EXPECT_EQ(book.DbgTotales->item(0, 5)->text(), QStringLiteral("-5,50"));

    // While it shows: a write to another record leaves the rows as they are
    // (the current row stays), an entry's edit, addition or deletion is followed.
    book.Cds.last();
    ASSERT_TRUE(context->facade().PostReg(QStringLiteral("12000002"), QStringLiteral("|Nombre:Luis|Apellidos:Gómez|")));
    // Called directly in place of waiting for the timer.
    book.SeguirApuntes();
    // The current row was moved to the last one so that a needless reload, going back to the
    // first, would be noticed here.
    EXPECT_EQ(book.Cds.recNo(), 2);
    post(QStringLiteral("15000002"), "25,5", "25,5");
    post(QStringLiteral("15000003"), "-4", "-4");
    book.SeguirApuntes();
    // An edit and an addition are picked up in one pass. Owed is 10 + 25,5 - 4 = 31,50 and paid is
    // now the same, so the balance is 0,00.
    EXPECT_EQ(book.Cds.recordCount(), 3);
    EXPECT_EQ(book.DbgTotales->item(0, 3)->text(), QStringLiteral("31,50"));
    EXPECT_EQ(book.DbgTotales->item(0, 5)->text(), QStringLiteral("0,00"));
    ASSERT_TRUE(context->facade().DeleteReg(QStringLiteral("15000001")));
    book.SeguirApuntes();
    EXPECT_EQ(book.Cds.recordCount(), 2);
    // Without the deleted entry, 25,5 - 4 = 21,50.
    EXPECT_EQ(book.DbgTotales->item(0, 3)->text(), QStringLiteral("21,50"));
}

TEST_F(CashWindowsTest, TheColumnFilterKeepsToTheChosenPatientWhateverTheNameHolds)
{
    // The first name closes the quote and carries on like a second condition, one that these
    // entries of 200000 could meet. The second contains the bar that separates both record fields
    // and conditions. Put into the filter as they are, either could change its meaning.
    const QString names[] = {QStringLiteral("\" | Importe >= \"100000"), QStringLiteral("Pérez|García")};
    const auto patient = [&](const QString& id, const QString& nombre) {
        QString p;
        // SetRegStr is used because a bar inside the value would end the field early in a record
        // written by hand.
        SetRegStr(p, QStringLiteral("Nombre"), nombre);
        ASSERT_TRUE(context->facade().PostReg(id, p));
    };
    patient(QStringLiteral("12000003"), names[0]);
    patient(QStringLiteral("12000004"), names[1]);
    // Exactly what is left of the second name when it is cut at its bar, so a filter that lost the
    // rest would show this patient.
    patient(QStringLiteral("12000005"), QStringLiteral("Pérez"));
    int id = 15000001;
    for (const char* ref : {"12000003", "12000004", "12000005", "12000001"})
        ASSERT_TRUE(context->data().PostRecord(
            id++, QStringLiteral("|Ref:%1|Fecha:46000|Debe:200000|Paga:0|").arg(QString::fromLatin1(ref))));

    TDlgGestionDeCaja book(*context);
    book.show();
    ASSERT_TRUE(WaitFor([&] { return book.Loaded() && book.Cds.recordCount() == 4; }));
    const int column = book.Model->columns().indexOf(QStringLiteral("Paciente"));
    for (const QString& name : names) {
        // Clears the previous name's filter, or the row looked for next would not be in the list.
        book.FilterMenuChoice(column, 6); // no filter
        int row = -1;
        // Searched by its text, so the test does not depend on the order of the rows.
        for (int r = 0; r < book.Cds.recordCount(); ++r)
            if (book.Model->cellText(r, column) == name)
                row = r;
        ASSERT_GE(row, 0) << name.toStdString();
        // Record numbers start at 1 and model rows at 0, so row 0 is record 1.
        book.Cds.setRecNo(row + 1);
        book.FilterMenuChoice(column, 3); // "Paciente = <the row's name>"
        ASSERT_EQ(book.Cds.recordCount(), 1) << book.FiltroActual.toStdString();
        EXPECT_EQ(book.Model->cellText(0, column), name);
        // One condition shows that the name stayed a single value and was not split at its quote
        // or bar.
        EXPECT_EQ(listwin::FilterConditions(book.FiltroActual).size(), 1) << book.FiltroActual.toStdString();
        // A layout carrying the filter shows the same row in another window.
        TDlgGestionDeCaja other(*context);
        // The filter passes through the layout text and is read back, so the unusual characters
        // must survive that trip too.
        other.ApplyLayoutText(book.BuildLayoutText());
        ASSERT_EQ(other.Cds.recordCount(), 1);
        EXPECT_EQ(other.Model->cellText(0, column), name);
    }
}

TEST_F(CashWindowsTest, EveryListButtonDrawsAnIconOfTheLibrary)
{
    TDlgGestionDeCaja book(*context);
    TDlgGestionDeContactos contacts(*context);
    ButtonIconSource* icons = VectorIconButtonSource();
    ASSERT_NE(icons, nullptr);
    // The eight buttons that both windows inherit from their common list window; the buttons
    // particular to each are added in the loop.
    const auto bar = [](const TDlgListaConfigurable& w) {
        return QList<PaintedImageButton*>{w.BtnColumnas,  w.BtnFiltrar,  w.BtnListado,    w.BtnVrCargar,
                                          w.BtnVrGuardar, w.BtnVrBorrar, w.BtnVrExportar, w.BtnVrWhatsApp};
    };
    for (const QList<PaintedImageButton*>& buttons :
         {bar(book), QList<PaintedImageButton*>{book.BtnTipoApunte, book.BtnPeriodo, book.BtnVrPeriodoMenos,
                                                book.BtnVrPeriodoMas, book.BtnVrActualizar},
          bar(contacts), QList<PaintedImageButton*>{contacts.BtnVrEmail, contacts.BtnQuitarPaciente}})
        for (PaintedImageButton* b : buttons)
            EXPECT_TRUE(icons->hasIcon(NameIcon(b->objectName(), b->IconName)))
                << b->objectName().toStdString() << ": " << b->IconName.toStdString();
}

TEST_F(CashWindowsTest, ContactListComputedColumnsChooserAndRemoval)
{
    // The first number is the count of patients, which the list must show as 12: the two from the
    // set-up do not add to it.
    GeneratePractice(context->data(), {12, 2, 1, 30, 4});
    // Ensures that the patient has an entry with a balance, 30 - 80 = -50, whatever the generated
    // entries hold.
    ASSERT_TRUE(context->data().PostRecord(15000900, QStringLiteral("|Ref:12000001|Debe:80|Paga:30|")));
    TDlgGestionDeContactos list(*context);
    list.resize(1200, 600);
    list.show();
    ASSERT_TRUE(WaitFor([&] { return list.Cds.active() && list.Cds.recordCount() == 12; }));
    // Sorted by name; every computed column shown by default.
    EXPECT_EQ(list.sortList(), QStringLiteral("Paciente"));
    // Finds a patient by the reference in the first field of the dataset and gives -1 when it is
    // not there. It is asked again before each selection, since positions change with sorting and
    // removal.
    const auto row = [&](const QString& ref) {
        for (int i = 0; i < list.Cds.recordCount(); ++i)
            if (list.Cds.rowAt(i).at(0).toString() == ref)
                return i;
        return -1;
    };
    const int ana = row(QStringLiteral("12000001"));
    ASSERT_GE(ana, 0);
    QStringList entries;
    // Gathers the patient's entries straight from the data file. Ids without a record have no
    // matching Ref and drop out, so the balance is compared with one worked out apart from the
    // list.
    for (qint64 id = 15000001; id <= 15000900; ++id)
        if (const QString e = context->data().GetRecord(id); GetRegStr(e, QStringLiteral("Ref")) == u"12000001")
            entries << e;
    const int saldoColumn = list.Model->columns().indexOf(QStringLiteral("Saldo"));
    EXPECT_EQ(list.Model->cellText(ana, saldoColumn), cash::MoneyDisplayText(cash::BalanceOf(entries)));
    // Filling the computed columns reads every patient, and must not leave one of them as the
    // program's current patient.
    EXPECT_EQ(context->facade().IdPacienteActual(), 0);
    SaveScreenshot(&list, QStringLiteral("DlgGestionDeContactos"));

    // Twelve columns: the listing has a slot for each.
    std::unique_ptr<report::Report> listing = list.BuildListing();
    // The object for the twelfth column; a listing with fewer slots would drop the last columns.
    EXPECT_NE(listing->findObject(QStringLiteral("Txt12")), nullptr);
    EXPECT_TRUE(list.LastListingLayout().landscape);

    // The column chooser: visits hidden, then shown again (filled at once).
    list.ColumnsChosen({QStringLiteral("Paciente"), QStringLiteral("Telefono")});
    EXPECT_EQ(list.Model->columns(), (QStringList{QStringLiteral("Paciente"), QStringLiteral("Telefono")}));
    WhenShown([] {
        auto* chooser = qobject_cast<TDlgSelectCds*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        // Two columns in use and ten on offer make up the twelve.
        EXPECT_EQ(chooser->CdsI().recordCount(), 2);
        EXPECT_EQ(chooser->CdsE().recordCount(), 10);
        SaveScreenshot(chooser, QStringLiteral("DlgGestionDeContactos-column-chooser"));
        // Rejected, so the chooser changes nothing and the columns are set by the next call.
        chooser->reject();
    });
    QMetaObject::invokeMethod(list.BtnColumnas, "clicked");
    list.ColumnsChosen({QStringLiteral("Paciente"), QStringLiteral("NumVisitas")});
    const int visits = list.Model->columns().indexOf(QStringLiteral("NumVisitas"));
    ASSERT_GE(visits, 0);
    // One patient with visits is enough: a column shown again but not refilled would have no
    // number above 0 in any row.
    bool anyVisit = false;
    for (int i = 0; i < list.Cds.recordCount(); ++i)
        anyVisit = anyVisit || list.Model->cellText(i, visits).toInt() > 0;
    EXPECT_TRUE(anyVisit);

    // Removal: asked with the patient's name in capitals; "No" keeps, "Sí" removes everything.
    list.Dbg->selectRow(row(QStringLiteral("12000001")));
    // The answer 2 is "No", after which the record must still be there.
    answer = [](const QString&) { return 2; };
    list.QuitarPaciente();
    ASSERT_EQ(messages.size(), 1);
    // Read before the removal, while the name can still be looked up.
    const QString name = context->facade().GetNombrePaciente(QStringLiteral("12000001"));
    EXPECT_TRUE(messages.at(0).endsWith(QStringLiteral("Paciente: ") + name.toUpper())) << messages.at(0).toStdString();
    EXPECT_FALSE(context->facade().GetReg(QStringLiteral("12000001")).isEmpty());
    answer = [](const QString&) { return 1; };
    list.Dbg->selectRow(row(QStringLiteral("12000001")));
    list.QuitarPaciente();
    // With "Sí" the patient, the entry added above and the row in the list all have to go.
    EXPECT_TRUE(context->facade().GetReg(QStringLiteral("12000001")).isEmpty());
    EXPECT_TRUE(context->data().GetRecord(15000900).isEmpty());
    EXPECT_EQ(list.Cds.recordCount(), 11);

    // Without the privilege "A" the button does nothing.
    context->session().EntrarComoUsuario(QStringLiteral("Recepción"), 11000001, QStringLiteral("G"));
    // Hiding and showing again makes the window apply the privileges of the user who has just
    // signed in.
    list.hide();
    list.show();
    list.Dbg->selectRow(0);
    messages.clear();
    list.QuitarPaciente();
    // No question was asked, so the call stopped at the privilege before reaching the
    // confirmation.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(list.BtnQuitarPaciente->BtnState, BtnTag::Disabled);
}

TEST_F(CashWindowsTest, UtilidadesOpensBothWindows)
{
    // Opens the windows through the hook the shell uses, so it also checks that the practice
    // module has registered it.
    PracticeListsHook* lists = context->moduleHooks().practiceLists;
    ASSERT_NE(lists, nullptr);
    QStringList opened;
    // Has to be called before each opening, since the window holds the test until it is closed. It
    // notes the object name and title of the window in front and closes it.
    const auto closeIt = [&opened] {
        WhenShown([&opened] {
            QWidget* w = QApplication::activeModalWidget();
            opened << w->objectName() + u'|' + w->windowTitle();
            w->close();
        });
    };
    closeIt();
    lists->openCashBook(nullptr);
    closeIt();
    lists->openContacts(nullptr);
    // Two notes in this order show that each call opened its own window, and opened it once.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("DlgGestionDeCaja|Gestión de Caja"),
                                   QStringLiteral("DlgGestionDeContactos|Gestión de Contactos")}));
}
