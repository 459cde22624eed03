// Every "PDF" of the practice windows as a user meets it, through the
// preview's PDF button: the receipt, the invoice, the agenda and the
// statistics ask for their file in the program's one PDF save dialog, which
// starts in the data root's `Informes` with the document's name, and the
// PDF written there names the practice as author and the program as creator.

#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "diet/DemoData.h"
#include "practice/Statistics.h"
#include "practice/ui/UnitDlgAgendaAbs.h"
#include "practice/ui/UnitDlgEditApunte2.h"
#include "practice/ui/UnitDlgEstadisticasABS.h"
#include "reports/ui/UnitDlgVistaPrevia.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/FileOutputs.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Returns standard output only. A program that cannot be started gives an empty string rather than
// an error, so the failure shows up in the caller's checks.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes what follows the first "name:" up to the end of that line, so "Author:   X" followed by a
// Creator line gives "X". A colon inside the value is kept, and a missing property gives an empty
// string.
QString PdfProperty(const QString& info, const char* name)
{
    return info.section(QString::fromLatin1(name) + u':', 1).section(u'\n', 0, 0).trimmed();
}

// Runs with the demo practice's details and one patient, and replaces the two steps that would
// leave the program: the save dialog accepts the path it is offered, and opening a file only notes
// its name. What was asked, opened and said is kept in order for the tests to compare, and
// pdfFromPreview presses the preview's PDF button.
class PdfOutputsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The demo root's practice, as the program's demo run starts with it.
        DemoData::writePracticeDetails(context->appIni().fileName());
        // The session is built from the ini file, so the practice's details have to be written
        // there first; otherwise it would not carry the practice's name.
        context->session() = TSES(TSettingsStore::SessionInstalacion(TSettingsStore::ReadInstalacion(context->appIni())));
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u'|' + text;
            return 1;
        };
        // Returning the proposal acts as a user who saves without changing anything, so the
        // proposed path is also where the PDF is found later.
        fileoutputs::PdfFileDialogSeam() = [this](const QString& title, const QString& proposed) {
            asked.push_back({title, proposed});
            return proposed;
        };
        // Reports success without starting a viewer on the machine that runs the tests.
        fileoutputs::OpenFileSeam() = [this](const QString& file) {
            opened << file;
            return true;
        };
        QString ana;
        SetRegStr(ana, QStringLiteral("Nombre"), QStringLiteral("Ana"));
        SetRegStr(ana, QStringLiteral("Apellidos"), QStringLiteral("Gil Ruiz"));
        SetRegStr(ana, QStringLiteral("NIF"), QStringLiteral("12345678Z"));
        ASSERT_TRUE(context->facade().PostReg(QStringLiteral("12000001"), ana));
    }
    void TearDown() override
    {
        // Both seams are kept outside the fixture and their lambdas point to it, so they must be
        // emptied before it is destroyed or a later call would reach a dead object.
        fileoutputs::PdfFileDialogSeam() = {};
        fileoutputs::OpenFileSeam() = {};
        ProgramFixture::TearDown();
    }
    // Runs the action that shows the preview and presses its PDF button.
    void pdfFromPreview(const std::function<void()>& show)
    {
        // Registered before show() runs, because the preview is modal and show() does not return
        // while it is open.
        WhenShown([] {
            auto* preview = qobject_cast<TDlgVistaPrevia*>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            preview->BtnPDF->Click();
        });
        show();
    }

    struct Asked
    {
        QString title;
        QString proposed;
    };
    std::vector<Asked> asked;
    QStringList opened;
    QStringList messages;
};

} // namespace

TEST_F(PdfOutputsTest, EveryPreviewPdfAsksInTheReportsFolderAndNamesThePractice)
{
    // The author expected in each PDF is this name, so a session set up wrongly stops the test
    // here.
    ASSERT_EQ(context->session().Centro(), QStringLiteral("Centro de Nutrición Clínica Alameda"));
    const QString informes = QDir(root.path()).filePath(QStringLiteral("Informes"));

    TDlgEditApunte2 receipt(*context);
    // No Numero in the receipt's record; the invoice below has 12, which comes back in its file
    // name.
    receipt.StrReg = QStringLiteral("|Ref:12000001|Fecha:46068|Base:50|Debe:50|Paga:50|Concepto:Consulta^50~|");
    receipt.Cargar();
    pdfFromPreview([&] { receipt.Imprimir(TDlgEditApunte2::Output::Preview); });

    TDlgEditApunte2 invoice(*context);
    invoice.StrReg = QStringLiteral("|Ref:12000001|Fecha:46068|Numero:12|Base:50|Debe:50|Paga:50|Concepto:Consulta^50~|");
    invoice.SetEsFactura(true);
    invoice.Cargar();
    pdfFromPreview([&] { invoice.Imprimir(TDlgEditApunte2::Output::Preview); });

    TDlgAgendaAbs agenda(*context);
    // The day is chosen before printing, and the agenda's own print title is used further down as
    // the expected file name.
    agenda.DiaAgenda = EncodeDate(2024, 5, 20);
    pdfFromPreview([&] { agenda.BtnVrImprimir->Click(); });

    TDlgEstadisticasABS statistics(*context);
    statistics.Progress = [](int, int) { return true; };
    statistics.ChooseTipo(stats::CambioPesoKg);
    // The report is made from the calculated figures, so the calculation has to succeed before its
    // button is pressed.
    ASSERT_TRUE(statistics.CalcularEstadistica());
    pdfFromPreview([&] { statistics.BtnInforme->Click(); });

    // Stops here on any other count, because the loop pairs each request with the entry of names[]
    // at the same position, and there are four.
    ASSERT_EQ(asked.size(), 4u) << messages.join(u'\n').toStdString();
    // These are compared as beginnings. The receipt's ending is checked after the loop, and the
    // empty entry for the statistics means that its name is not checked.
    const QString names[] = {QStringLiteral("Apunte "), QStringLiteral("Factura 12 - Ana Gil Ruiz.PDF"),
                             agenda.TituloImpresion() + QStringLiteral(".PDF"), QString()};
    for (size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(asked[i].proposed.toStdString());
        const QFileInfo proposed(asked[i].proposed);
        EXPECT_EQ(proposed.absolutePath(), informes);
        if (!names[i].isEmpty()) {
            EXPECT_TRUE(proposed.fileName().startsWith(names[i])) << proposed.fileName().toStdString();
        }
        ASSERT_TRUE(proposed.exists());
        // Needs the pdfinfo tool on the path; without it the text is empty and the author check
        // fails.
        const QString info = RunTool(QStringLiteral("pdfinfo"), {proposed.filePath()});
        EXPECT_EQ(PdfProperty(info, "Author"), QStringLiteral("Centro de Nutrición Clínica Alameda")) << info.toStdString();
        // Compared as a beginning, so the creator may have more text after the application's name.
        EXPECT_TRUE(PdfProperty(info, "Creator").startsWith(QCoreApplication::applicationName())) << info.toStdString();
        EXPECT_FALSE(PdfProperty(info, "Producer").contains(QStringLiteral("HOST:"))) << info.toStdString();
    }
    // The receipt names its patient too, and every PDF written is opened.
    EXPECT_TRUE(asked[0].proposed.endsWith(QStringLiteral(" - Ana Gil Ruiz.PDF"))) << asked[0].proposed.toStdString();
    // One opening for each of the four documents, and no message along the way.
    EXPECT_EQ(opened.size(), 4);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// A desktop without a program for the file says so, naming the file, rather
// than doing nothing.
TEST_F(PdfOutputsTest, OpeningAFileNoProgramTakesSaysSoWithItsPath)
{
    // Replaces the fixture's opener, which always succeeds, with one that refuses, as a desktop
    // with no program for the file would.
    fileoutputs::OpenFileSeam() = [](const QString&) { return false; };
    const QString file = QDir(root.path()).filePath(QStringLiteral("Informes/Informe.PDF"));
    EXPECT_FALSE(fileoutputs::OpenOrTell(*context, file));
    ASSERT_EQ(messages.size(), 1);
    // The message shows the path in the platform's own form, so the expected text is converted in
    // the same way; on Windows the slashes become backslashes.
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(file))) << messages[0].toStdString();
}
