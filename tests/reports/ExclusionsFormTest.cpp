// The exclusions form over a small real bank file: the rows (ingredients of
// active recipes once, typologies first, unknown ingredients "<sin nombre>"),
// and the form as a real PDF read back with pdftotext and pdfinfo.

#include "reports/ExclusionsForm.h"
#include "platform/db/Database.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dietreport;

namespace {

// Builds a small bank file in a temporary directory before each test and checks the exclusions
// form on it at two levels. One test reads the rows straight from FilasFormularioExclusiones; the
// other prepares the whole report, writes it as a PDF and inspects it through RunTool. Both tests
// share the tables filled in SetUp, so a change to that data can move the expectations of both.
// The PDF test needs the pdftotext and pdfinfo programs to be installed.
class ExclusionsFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db::OpenOptions create;
        create.create = true;
        bank.open(dir.filePath("banco.db"), create);
        bank.exec("CREATE TABLE Rec (Id INTEGER PRIMARY KEY, Nombre TEXT, IdActivo INTEGER)");
        bank.exec("CREATE TABLE RecIng (IdReceta INTEGER, IdIngrediente INTEGER, Gramos REAL)");
        bank.exec("CREATE TABLE Ing (Id INTEGER PRIMARY KEY, Nombre TEXT)");
        bank.exec("CREATE TABLE Pal (Id INTEGER PRIMARY KEY, Nombre TEXT)");
        bank.exec("INSERT INTO Rec VALUES (1, 'Tortilla', 1), (2, 'Flan', 1), (3, 'Retirada', 0)");
        // Ingredient 9 has no row in Ing, which is what produces the "<sin nombre>" row. Recipe 3
        // is inactive and also uses 5, so that line must not add a second Huevo.
        bank.exec("INSERT INTO RecIng VALUES (1, 9, 100), (1, 5, 50), (2, 5, 80), (2, 9, 10), (3, 7, 30), (3, 5, 1)");
        bank.exec("INSERT INTO Ing VALUES (5, 'Huevo'), (7, 'Nata')");
        bank.exec("INSERT INTO Pal VALUES (1, 'Vegetariana'), (2, 'Asados')");
    }
    // Declared before the bank: members are destroyed in reverse order, so the bank goes before
    // its directory is removed.
    QTemporaryDir dir;
    db::Database bank;
    // Returns each text unchanged, so the expectations can compare with the Spanish literals.
    std::function<QString(const QString&)> same = [](const QString& s) { return s; };
};

// Returns standard output only and ignores the exit code. A program that cannot start gives an
// empty string, which then fails the checks for expected text.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(ExclusionsFormTest, RowsOfActiveRecipesTypologiesFirst)
{
    const std::vector<FilaExclusion> rows = FilasFormularioExclusiones(bank, same);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].familia, "<b>Tipologías");
    EXPECT_EQ(rows[0].ingrediente, "Asados");
    EXPECT_FALSE(rows[0].idIng);
    EXPECT_EQ(rows[1].ingrediente, "Vegetariana");
    // Ingredients 5 and 9, each used by both active recipes: two rows; 7 only by an inactive one.
    EXPECT_EQ(rows[2].familia, "Ingredientes");
    // The expected order is alphabetical, not by ascending id: "<" comes before "H", so 9 precedes
    // 5.
    EXPECT_EQ(rows[2].ingrediente, "<sin nombre>");
    EXPECT_EQ(rows[2].idIng, 9);
    EXPECT_EQ(rows[3].ingrediente, "Huevo");
}

TEST_F(ExclusionsFormTest, PdfWithTitleInstructionsGroupsAndNames)
{
    TextosExclusiones t;
    t.instrucciones = "<b>Instrucciones:</b> Marque con una cruz las familias e ingredientes que no desea que aparezcan en su dieta.";
    t.textoDerecha = "LUCÍA - 5 de marzo de 2024";
    t.centro = "Centro Demo";
    t.doctor = "Dra. Pérez";
    t.copyright = "Pie de página";
    FormularioExclusiones form(bank, t, same);
    const report::PreparedReport prepared = report::prepareReport(form.rpt);
    const QString file = dir.filePath("exclusiones.pdf");
    report::writePdf(prepared, file);
    const QString text = RunTool("pdftotext", {"-layout", file, "-"});
    // The -layout option keeps spacing by padding with blanks, so either gap is accepted.
    EXPECT_TRUE(text.contains("Formulario de  Exclusiones") || text.contains("Formulario de Exclusiones")) << text.toStdString();
    EXPECT_TRUE(text.contains("Centro Demo - Dra. Pérez")) << text.toStdString();
    EXPECT_TRUE(text.contains("LUCÍA - 5 de marzo de 2024")) << text.toStdString();
    EXPECT_TRUE(text.contains("Instrucciones: Marque con una cruz")) << text.toStdString();
    EXPECT_TRUE(text.contains("Tipologías")) << text.toStdString();
    EXPECT_FALSE(text.contains("<b>")) << text.toStdString();
    EXPECT_TRUE(text.contains("Ingredientes")) << text.toStdString();
    EXPECT_TRUE(text.contains("Huevo")) << text.toStdString();
    EXPECT_TRUE(text.contains("Página 1")) << text.toStdString();
    EXPECT_LT(text.indexOf("Vegetariana"), text.indexOf("Huevo"));
    const QString info = RunTool("pdfinfo", {file});
    // simplified() turns each run of blanks and line ends into one space. The space after the 1
    // keeps a count such as 10 from matching.
    EXPECT_TRUE(info.simplified().contains("Pages: 1 ")) << info.toStdString();
    EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
}
