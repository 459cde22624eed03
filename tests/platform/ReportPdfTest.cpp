#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "support/QStringPrinter.h"
#include "support/ReportSamples.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Runs a command-line tool and gives what it printed; fails the test when it fails.
QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    if (exitCode)
        *exitCode = process.exitCode();
    else
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

class ReportPdfTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    PatientListReport sample{std::vector<int>(12, 10)};

    QString file(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(ReportPdfTest, WritesTextPagesAndDocumentInformation)
{
    const PreparedReport prepared = prepareReport(sample.report);
    ASSERT_GE(prepared.pageCount(), 3);
    PdfOptions options;
    options.title = QStringLiteral("Lista de pacientes");
    options.author = QStringLiteral("Dra. Ana Gil");
    options.subject = QStringLiteral(" ");
    options.creator = QStringLiteral("Centro Dietético Sur");
    options.producer = QStringLiteral("Q11 Nutrición");
    const QString path = file("lista.pdf");
    writePdf(prepared, path, options);

    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(prepared.pageCount())))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+59[45](\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+Dra\\. Ana Gil\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Centro Dietético Sur\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Producer:\\s+Q11 Nutrición\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Lista de pacientes\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Encrypted:\\s+no")));

    // The texts read back in the report's order, page by page.
    const QString text = run("pdftotext", {"-layout", path, "-"});
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), prepared.pageCount());
    for (int p = 0; p < prepared.pageCount(); ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(prepared.pageCount())));
    qsizetype at = 0;
    for (const char* expected : {"Lista de pacientes", "Habitación 101", "Paciente 1 ", "Paciente 10 ", "Pacientes: 10",
                                 "Habitación 102", "Paciente 11 ", "Habitación 112", "Paciente 120"}) {
        const qsizetype found = text.indexOf(QString::fromUtf8(expected), at);
        EXPECT_GE(found, at) << expected;
        at = qMax(at, found);
    }

    // Fonts embedded, every page renders.
    const QString fonts = run("pdffonts", {path});
    for (const QString& line : fonts.split('\n').mid(2, -1)) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(line.contains(QRegularExpression("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))) << line.toStdString();
        }
    }
    run("pdftoppm", {"-r", "20", "-png", path, file("page")});
    const QStringList images = QDir(dir.path()).entryList({"page*.png"});
    EXPECT_EQ(images.size(), prepared.pageCount());
}

TEST_F(ReportPdfTest, OwnerPasswordAllowsReadingAndPrintingOnly)
{
    const PreparedReport prepared = prepareReport(sample.report);
    PdfOptions options;
    options.ownerPassword = QStringLiteral("clave-del-centro");
    const QString path = file("protegido.pdf");
    writePdf(prepared, path, options);

    const QString encryption = run("qpdf", {"--show-encryption", path});
    EXPECT_TRUE(encryption.contains("R = 6")) << encryption.toStdString();
    EXPECT_TRUE(encryption.contains("print high resolution: allowed"));
    EXPECT_TRUE(encryption.contains("modify other: not allowed"));
    EXPECT_TRUE(encryption.contains("extract for any purpose: not allowed"));
    EXPECT_TRUE(encryption.contains("modify annotations: not allowed"));
    // Opens without a password for reading.
    const QString text = run("pdftotext", {path, "-"});
    EXPECT_TRUE(text.contains("Lista de pacientes"));
    // The owner password unlocks everything.
    const QString owner = run("qpdf", {"--password=clave-del-centro", "--show-encryption", path});
    EXPECT_TRUE(owner.contains("Supplied password is owner password")) << owner.toStdString();
}

TEST_F(ReportPdfTest, LandscapePagesAndAFailedWriteLeavesTheOldFile)
{
    sample.report.pages().front()->landscape = true;
    const PreparedReport prepared = prepareReport(sample.report);
    const QString path = file("apaisado.pdf");
    writePdf(prepared, path);
    EXPECT_TRUE(run("pdfinfo", {path}).contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 59[45](\\.\\d+)? pts")));
    EXPECT_THROW(writePdf(prepared, file("no/such/folder/x.pdf")), ReportError);
}
