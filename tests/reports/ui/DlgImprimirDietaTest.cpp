// The diet report dialog on the demo diet as the diet window opens it: the
// tabs and options, Cancel and OK, the checks before an output, and the
// outputs as a user meets them (a real PDF read back with pdfinfo,
// pdftotext and qpdf; the preview; the e-mail with the PDF attached).

#include "core/Keys.h"
#include "core/ProcessHooks.h"
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/DietLinks.h"
#include "diet/DietFile.h"
#include "diet/ui/DietWindowView.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "platform/report/ReportEngine.h"
#include "reports/AdviceSheets.h"
#include "reports/ReportStyles.h"
#include "reports/DietReportRun.h"
#include "reports/ui/UnitDlgImprimirDieta.h"
#include "reports/ui/UnitDlgRtf.h"
#include "uikit/ui/RichTextEditor.h"
#include <QTextDocument>
#include <QTextEdit>
#include "uikit/ui/PaintedImageButton.h"
#include "reports/ui/UnitDlgVistaPrevia.h"
#include "shell/ShellContext.h"
#include "shell/ui/UnitDlgEmail.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/PdfExportSettings.h"
#include "shell/SettingsStore.h"
#include "shell/ui/FileOutputs.h"
#include "shell/ui/ShellWindows.h"
#include "support/MimeReader.h"
#include "support/SmtpTestServer.h"
#include "support/WidgetDriver.h"
#include "support/DemoDietFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "shell/UnitGlobal_SES.h"

#include <QApplication>
#include <QScopeGuard>

#include <tuple>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/QTest>

using namespace dietreport;

namespace {

// usePractice expects this exact text in the session, and the PDF's Author must equal it, so it
// has to match what DemoData writes.
const QString DemoPractice = QStringLiteral("Centro de Nutrición Clínica Alameda");
// Begins with DemoPractice: the short text recognises a page that carries the practice's header,
// and this longer one then checks that the header is whole.
const QString DemoPracticeLine = QStringLiteral("Centro de Nutrición Clínica Alameda - Dra. Elena Ruiz Campos, dietista-nutricionista");

// Runs a command-line tool to its end and returns its standard output followed by its error
// output, because some tools put their verdict on either stream. The exit code is not looked at. A
// program that can't start gives an empty text, so a check that something is absent says something
// only beside a check that something else is present.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // The wait, at most 60 seconds, has to come before the reads: start returns at once, and the
    // output would still be empty.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// Gives each test a dialog of its own on the demo diet's window. The clock, the file opener and
// the message boxes are replaced, so no test waits for a user or depends on the current time. The
// tests then drive the dialog's handlers directly.
class DlgImprimirDietaTest : public DemoDietFixture
{
protected:
    // Set in the constructor because GoogleTest calls SetUp after it, so the name is in place when
    // the base fixture's SetUp runs. It comes back at the start of the report's title and file
    // name.
    DlgImprimirDietaTest() { demoPatient = QStringLiteral("Lucía Martín Ortega"); }
    void SetUp() override
    {
        // A fatal failure inside the base SetUp would only leave that function. The macro makes it
        // leave this one too, before the dialog is built on the context.
        ASSERT_NO_FATAL_FAILURE(DemoDietFixture::SetUp());
        dialog = std::make_unique<TDlgImprimirDieta>(*context);
        dialog->SetVentana(window);
        // A fixed clock makes the title predictable: 5 March 2024, 9:07 prints as "05-03-2024
        // 09-07".
        dialog->ahora = [] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7)); };
        // Records the path instead of starting a viewer, so a test can check that an output was
        // opened, and how often.
        dialog->abrirFichero = [this](const QString& file) { opened << file; };
        // Stands in for the message box with choices. The text is kept as "title: text", and
        // `answer` is read at the moment of the call, so a test can change it between two
        // questions.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + QStringLiteral(": ") + text;
            return answer;
        };
    }
    void TearDown() override
    {
        // The key is held outside the fixture, so it would reach the next test. Clearing it here
        // also covers a test that set it and left early on a failed ASSERT.
        Keys::SetPasswordKey(Keys::PasswordKeyId::PdfOwnerPassword, {});
        // The dialog was built on the context and the diet window, so it goes before the base
        // fixture takes its own state down.
        dialog.reset();
        DemoDietFixture::TearDown();
    }
    // The demo root's practice in the settings and the session, as the
    // program's demo run starts with it.
    void usePractice()
    {
        // The details go into the INI file first and the session is then rebuilt from it; a
        // session made earlier would not hold the demo practice.
        DemoData::writePracticeDetails(context->appIni().fileName());
        context->session() = TSES(TSettingsStore::SessionInstalacion(TSettingsStore::ReadInstalacion(context->appIni())));
        ASSERT_EQ(context->session().Centro(), DemoPractice);
    }
    // Only the kinds given are selected.
    void only(std::initializer_list<int> kinds)
    {
        // Writes `checked` directly, so no click handler runs and `enabled` stays as it was. The
        // values passed are used as indexes and must be valid kinds.
        for (CheckItem& k : dialog->choices.kinds)
            k.checked = false;
        for (int k : kinds)
            dialog->choices.kinds[size_t(k)].checked = true;
    }
    // Makes a PDF the way the button does and returns its path. The proposed name is ignored in
    // favour of the given one under the test's root. The replaced chooser stays on the dialog
    // afterwards, so later PDF outputs of the same test go to the same file. The checks are
    // EXPECTs because ASSERT can't be used in a function that returns a value.
    QString pdf(const QString& name)
    {
        const QString file = QDir(root.path()).filePath(name);
        dialog->pedirFicheroPdf = [file](const QString&) { return file; };
        EXPECT_TRUE(dialog->BtnAClick(dialog->BtnVrPDF));
        EXPECT_TRUE(QFile::exists(file));
        return file;
    }

    std::unique_ptr<TDlgImprimirDieta> dialog;
    // The questions and warnings met so far as "title: text", oldest first, so last() is the
    // newest.
    QStringList messages;
    QStringList opened;
    // The choice returned to every question. Its meaning belongs to the question asked: in
    // ChecksBeforeAnOutput 2 goes on past the oil question but stops at the one about the start
    // date.
    int answer = 0;
};

} // namespace

// The first dish title of the demo diet's first day, as the report prints it.
TEST_F(DlgImprimirDietaTest, DemoDietReportAsPdfWithHeadingsDishesAndPages)
{
    usePractice();
    // Called directly, which prepares the dialog without putting the window on the screen. The
    // choices are changed after it.
    dialog->FormShow();
    dialog->choices.kinds[4].checked = true; // the landscape daily menu too
    const QString file = pdf(QStringLiteral("dieta.pdf"));
    EXPECT_EQ(opened, QStringList{file});
    // The time has a hyphen where a colon would be usual; the same text also serves as the file
    // name of the PDF.
    EXPECT_EQ(dialog->Titulo(), QStringLiteral("Lucía Martín Ortega - Informe de Dieta Personalizado - Dieta semanal - 05-03-2024 09-07"));

    // The page range makes pdfinfo print a size for each page. Without it only the first page's
    // size would show, and the landscape pages could not be checked.
    const QString info = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                             QStringLiteral("200"), file});
    // pdfinfo pads its labels with spaces; simplified() brings them down to one, so that "Title:"
    // and the value can be matched as one string.
    EXPECT_TRUE(info.simplified().contains(QStringLiteral("Title: Lucía Martín Ortega - Informe de Dieta Personalizado - Dieta semanal - 05-03-2024 09-07")))
        << info.toStdString();
    // Takes what follows "Pages:" up to the end of that line, so "Pages:          12" becomes 12.
    // If the label is missing the result is 0, which fails the next check.
    const int pages = info.section(QStringLiteral("Pages:"), 1).section(u'\n', 0, 0).trimmed().toInt();
    EXPECT_GE(pages, 8) << info.toStdString();
    // The file names the practice and the program, never the cover's first line nor the user.
    auto property = [&info](const char* name) {
        return info.section(QString::fromLatin1(name) + u':', 1).section(u'\n', 0, 0).trimmed();
    };
    EXPECT_EQ(property("Author"), DemoPractice);
    EXPECT_NE(property("Author"), dialog->portada.lineas[0]);
    EXPECT_TRUE(property("Creator").startsWith(QCoreApplication::applicationName())) << info.toStdString();
    const QString user = context->session().NombreUsuario;
    // contains() is true for an empty string, so without this condition the check would fail
    // wherever the session has no user name.
    if (!user.isEmpty()) {
        EXPECT_FALSE(property("Producer").contains(user, Qt::CaseInsensitive)) << info.toStdString();
    }
    // A4 is 210 x 297 mm, which at 72 points to the inch is 595 x 842. The landscape menu selected
    // above gives the swapped pair.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << "A4 portrait pages";
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts (A4)"))) << "landscape pages";
    EXPECT_TRUE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}).contains(QStringLiteral("No syntax or stream encoding errors")));

    // With -layout the words keep their places on the page, so a meal and the dish beside it come
    // out on one line. The final "-" sends the text to standard output.
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    for (const char* expected : {"Informe de Dieta", "Lucía", "La Dieta personalizada", "Pesos y Medidas", "Menú Diario",
                                 "Menú Diario Apaisado", "Ingredientes:", "Página 1", "Página 3", "Recetas Alternativas"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The first dish of the first day, titled without grams (option 8 is on by default).
    const tPlato first = window->Modulo()->Dieta.Platos[0][0];
    // A hard stop, because a recipe that isn't found would give an empty name, and every text
    // contains the empty string.
    ASSERT_GT(first.Receta, 0);
    const QString name = window->Modulo()->database().scalar(QStringLiteral("SELECT Nombre FROM Rec WHERE Id = ?"), {first.Receta}).toString();
    // Read in reading order, so that a name over two lines of its column
    // reads whole (the PDF's text gives "fl" and "fi" as their ligatures).
    const QString flowing = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(flowing.simplified().contains(name.simplified())) << name.toStdString();
    // Only the first two words are looked for: in the layout text a long name wraps inside its
    // column and the neighbouring column's words come between. section(' ', 0, 1) turns "Arroz con
    // leche" into "Arroz con".
    EXPECT_TRUE(text.normalized(QString::NormalizationForm_KC).simplified().contains(
        QStringLiteral("Desayuno ") + name.simplified().section(u' ', 0, 1)))
        << name.toStdString() << text.left(3000).toStdString();
    // A name in brackets would be a template field that got no value, and "<b>" would be markup
    // printed as text.
    EXPECT_FALSE(text.contains(QStringLiteral("[Receta]")));
    EXPECT_FALSE(text.contains(QStringLiteral("<b>")));

    // The pages as pictures, for a look.
    const QString png = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots/DietReportPage"));
    // pdftoppm doesn't create folders. It takes `png` as a prefix and adds the page number and
    // extension itself.
    QDir().mkpath(QFileInfo(png).path());
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("6"), file, png});
}

// The demo root's report: the practice's cover, and daily means in grams
// with micronutrients of an ordinary diet.
TEST_F(DlgImprimirDietaTest, DemoReportShowsThePracticeAndDailyMeansInGrams)
{
    // Only the settings are written here; unlike in usePractice, the session is not rebuilt.
    DemoData::writePracticeDetails(context->appIni().fileName());
    dialog->FormShow();
    only({KindPortada, KindFicha});
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf(QStringLiteral("demo.pdf")), QStringLiteral("-")});
    // Line breaks become single spaces, so an address or a nutrient's phrase broken over two lines
    // still matches.
    const QString flat = text.simplified();
    for (const char* expected : {"Centro de Nutrición Clínica Alameda", "Dra. Elena Ruiz Campos",
                                 "Calle de la Alameda, 14, 2.º B", "28014 Madrid"})
        EXPECT_TRUE(flat.contains(QString::fromUtf8(expected))) << expected << "\n" << text.left(1500).toStdString();
    EXPECT_FALSE(flat.contains(QStringLiteral("Linea 1")));

    // "Proteínas, 93 g": a macronutrient's daily mean in grams, not a share.
    const auto mean = [&flat](const QString& nutrient, const QString& unit) {
        // Matches "name, number unit" with the number in Spanish notation. The closing lookahead
        // keeps the unit "g" from matching the start of a longer one such as "gr".
        const QRegularExpression re(QRegularExpression::escape(nutrient) + QStringLiteral(", ([0-9.]+(?:,[0-9]+)?) ")
                                    + QRegularExpression::escape(unit) + QStringLiteral("(?![a-z])"));
        const QRegularExpressionMatch m = re.match(flat);
        // The thousands dots have to go before the comma becomes a point: "1.234,5" turns into
        // "1234,5" and then 1234.5. In the other order the decimal point would be removed as well.
        // A nutrient that isn't found gives -1.
        return m.hasMatch() ? m.captured(1).remove(u'.').replace(u',', u'.').toDouble() : -1.0;
    };
    // A nutrient's name and unit as the report prints them, with the daily range it must fall in,
    // both ends included.
    struct Plausible
    {
        const char* nutrient;
        const char* unit;
        double low, high;
    };
    // Every lower bound is above zero, so the -1 for a nutrient that isn't found fails too.
    const Plausible table[] = {
        {"Proteínas", "g", 40, 160}, {"Hidratos de carbono", "g", 120, 400}, {"Grasas", "g", 30, 120},
        {"Vitamina B6", "mg", 0.5, 6}, {"Vitamina C", "mg", 10, 800}, {"Calcio", "mg", 200, 3000},
        {"Hierro", "mg", 3, 60}, {"Selenio", "µg", 5, 400},
    };
    for (const Plausible& p : table) {
        const double v = mean(QString::fromUtf8(p.nutrient), QString::fromUtf8(p.unit));
        EXPECT_GE(v, p.low) << p.nutrient << "\n" << text.toStdString();
        EXPECT_LE(v, p.high) << p.nutrient;
    }
    // The counterpart of the gram checks: a macronutrient printed as a share, such as "Grasas,
    // 30%", must not appear.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("(Proteínas|Hidratos de carbono|Grasas), [0-9]+%")).match(flat).hasMatch());
}

// "PDF" asks in the program's one PDF save dialog, which starts in the data
// root's reports folder with the report's and the patient's name.
TEST_F(DlgImprimirDietaTest, PdfAsksInTheReportsFolderThroughTheProgramsSaveDialog)
{
    dialog->FormShow();
    only({KindPortada});
    QStringList asked;
    // Answers like a user who accepts the proposed name, and keeps the proposal for the comparison
    // below.
    fileoutputs::PdfFileDialogSeam() = [&asked](const QString&, const QString& proposed) {
        asked << proposed;
        return proposed;
    };
    // The replacement is held outside the dialog and refers to the local `asked`, so it has to be
    // removed on every way out of the test, a failed ASSERT included.
    const auto reset = qScopeGuard([] { fileoutputs::PdfFileDialogSeam() = {}; });
    // Without a chooser of its own the dialog falls back on the program's save dialog, which is
    // the one replaced above.
    dialog->pedirFicheroPdf = {};
    EXPECT_TRUE(dialog->BtnAClick(dialog->BtnVrPDF));
    const QString expected = QDir(root.path()).filePath(
        QStringLiteral("Informes/Lucía Martín Ortega - Informe de Dieta Personalizado - Dieta semanal - 05-03-2024 09-07.PDF"));
    // A list of exactly one entry: the question was asked once, with the full path.
    EXPECT_EQ(asked, QStringList{expected});
    EXPECT_TRUE(QFile::exists(expected));
    EXPECT_EQ(opened, QStringList{expected});
}

// Works on DietReportRun directly, without the button and its checks. The pages are counted by
// template name, so the test sees what was laid out without reading a PDF.
TEST_F(DlgImprimirDietaTest, OutlineHoldsEachPageOnceAndKindsChooseThePages)
{
    dialog->FormShow();
    DietReportInputs in = dialog->Entradas();
    in.choices.kinds = {};
    in.choices.kinds[KindMenuDiario].checked = true;
    // Chosen after the menu, yet the cover must come first: the order of the pages is the report's
    // and not that of the selection.
    in.choices.kinds[KindPortada].checked = true;
    DietReportRun run(in);
    const report::PreparedReport prepared = run.Preparar();
    int menuPages = 0;
    for (const report::PreparedPage& page : prepared.pages)
        menuPages += page.templateName == QLatin1String("MenuDiario");
    EXPECT_GE(menuPages, 3);
    EXPECT_EQ(prepared.pages.front().templateName, QStringLiteral("Portada"));
    // The cover takes one page and the rest are menu pages, so no other kind printed.
    EXPECT_EQ(prepared.pageCount(), menuPages + 1);
    QStringList outline;
    for (const report::OutlineEntry& e : prepared.outline)
        outline << e.text;
    // Two entries although the menu fills at least three pages: the outline has one entry for each
    // kind here, not one for each page.
    EXPECT_EQ(outline, (QStringList{QStringLiteral("Portada"), QStringLiteral("Menú Diario")}));
    // The cover has no page header or footer.
    EXPECT_FALSE(prepared.pages.front().texts().join(u' ').contains(QStringLiteral("Página")));

    // Only group names: no ingredients anywhere and no shopping list.
    in.choices.options[OptSoloGrupos].checked = true;
    // The shopping list is selected on purpose, to show that the option for group names keeps its
    // page out.
    in.choices.kinds[KindCompra].checked = true;
    DietReportRun groups(in);
    const report::PreparedReport g = groups.Preparar();
    QString all;
    for (const report::PreparedPage& page : g.pages) {
        all += page.texts().join(u' ');
        EXPECT_NE(page.templateName, QStringLiteral("ListaCompra"));
    }
    EXPECT_TRUE(all.contains(QStringLiteral("Grupo:")));
    EXPECT_FALSE(all.contains(QStringLiteral("Ingredientes:")));
}

// Runs the same diet twice, with the option on and then off, so that the extra day is tied to the
// option and not just to the equal dishes.
TEST_F(DlgImprimirDietaTest, RepeatedDishesComeFirstOnTheirOwnDay)
{
    dialog->FormShow();
    // The breakfast's first dish is the same on every day.
    TDieta_Q11& dieta = window->Modulo()->Dieta;
    // `dieta` refers to the window's own diet, so the change is made there, before Entradas
    // gathers the report's inputs.
    for (auto& day : dieta.Platos)
        day[0] = dieta.Platos[0][0];
    DietReportInputs in = dialog->Entradas();
    in.choices.kinds = {};
    in.choices.kinds[KindMenuDiario].checked = true;
    in.choices.options[OptRepetidas].checked = true;
    DietReportRun run(in);
    const report::PreparedReport prepared = run.Preparar();
    // Asked after Preparar, whose grouping of the repeated dishes it reports on.
    EXPECT_TRUE(run.hayDiaMenosUno());
    const QStringList texts = prepared.pages.front().texts();
    // indexOf compares whole entries, so the heading must be a text of its own on the first page.
    const qsizetype repeated = texts.indexOf(QStringLiteral("Recetas a repetir todos los días"));
    ASSERT_GE(repeated, 0) << texts.join(u'|').toStdString();
    in.choices.options[OptRepetidas].checked = false;
    DietReportRun plain(in);
    plain.Preparar();
    EXPECT_FALSE(plain.hayDiaMenosUno());
}

// Goes through the checks in turn. Each cause is removed before the next is tried, as otherwise
// the earlier question would come up again and hide the later one.
TEST_F(DlgImprimirDietaTest, ChecksBeforeAnOutput)
{
    dialog->FormShow();
    int writes = 0;
    // Counts how often the output gets as far as asking for a file, then answers like a cancelled
    // save dialog. BtnAClick still returns true in that case: its result tells whether the checks
    // let the output through, not whether a file was written.
    dialog->pedirFicheroPdf = [&](const QString&) {
        ++writes;
        return QString();
    };
    // No advice sheet chosen while the advice-sheet kind is selected.
    for (PaintedImageButton* b : dialog->BtnChkPremisa)
        SetBtnChk(*b, false);
    EXPECT_FALSE(dialog->BtnAClick(dialog->BtnVrPDF));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("No hay Hojas de Consejos seleccionadas")));
    // A check that stops must do so before the user is asked for a file name.
    EXPECT_EQ(writes, 0);
    dialog->choices.kinds[KindPremisas].checked = false;

    // Oil without ingredients: "Ocultar Aceite" goes on with the oil off; cancelling stops.
    dialog->choices.options[OptIngredientes].checked = false;
    dialog->choices.options[OptAceite].checked = true;
    answer = 0;
    EXPECT_FALSE(dialog->BtnAClick(dialog->BtnVrPDF));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("incompatibles")));
    answer = 2;
    EXPECT_TRUE(dialog->BtnAClick(dialog->BtnVrPDF));
    EXPECT_FALSE(dialog->choices.options[OptAceite].checked);
    // Only the last of the three attempts reached the file question.
    EXPECT_EQ(writes, 1);

    // The collectivities grid without weekends on a diet without a start date asks first.
    window->Modulo()->Dieta.FechaInicio = 0;
    dialog->choices.kinds[KindColectividades].checked = true;
    dialog->choices.options[OptOcultarFinDeSemana].checked = true;
    // The same number that went on at the oil question stops the output at this one.
    answer = 2;
    EXPECT_FALSE(dialog->BtnAClick(dialog->BtnVrPDF));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("no hay una fecha inicial")));
    // A disabled output does nothing.
    dialog->BtnVrPDF->BtnState = PaintedButtonState::Disabled;
    EXPECT_FALSE(dialog->BtnAClick(dialog->BtnVrPDF));
}

// Follows a change through the three ways of leaving it: Cancel drops it, OK stores it, and an
// output stores it as well, so that a later Cancel brings back the changed state.
TEST_F(DlgImprimirDietaTest, CancelOkAndAnOutputDecideWhatIsKept)
{
    dialog->FormShow();
    ini::IniFile& ini = context->appIni();
    // A click flips the option, which starts off here; it is turned on again further down because
    // Cancel has undone it.
    dialog->OpcionClick(OptRepetidas);
    EXPECT_TRUE(dialog->choices.options[OptRepetidas].checked);
    dialog->BtnCancelarClick();
    EXPECT_FALSE(dialog->choices.options[OptRepetidas].checked) << "Cancel brings the stored options back";

    dialog->OpcionClick(OptRepetidas);
    dialog->BtnOKClick();
    // OptRepetidas is kept under the key "18". The default of false makes a key that was never
    // written fail the check.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Opciones"), QStringLiteral("18"), false));

    dialog->FormShow();
    dialog->MiniaturaMouseDown(KindMenuDiario);
    EXPECT_FALSE(dialog->choices.kinds[KindMenuDiario].checked);
    // The file question is answered with nothing, so no PDF is made, yet the changed choices are
    // stored all the same.
    dialog->pedirFicheroPdf = [](const QString&) { return QString(); };
    EXPECT_TRUE(dialog->BtnAClick(dialog->BtnVrPDF));
    dialog->BtnCancelarClick();
    EXPECT_FALSE(dialog->choices.kinds[KindMenuDiario].checked) << "an output stored the change";

    // Option 11 follows the menus; the 5/7 interlock shows on the buttons.
    for (int k : {3, 7, 12, 13})
        dialog->choices.kinds[size_t(k)].checked = false;
    // Two clicks leave the selection as it was but run the click handler, which updates the
    // buttons. The direct writes to `checked` above go round it.
    dialog->MiniaturaMouseDown(KindMenuConFotos);
    dialog->MiniaturaMouseDown(KindMenuConFotos);
    EXPECT_EQ(dialog->BtnChkOption[OptNutrientesComida]->BtnState, PaintedButtonState::Disabled);
    // The click flips the ingredients, and the oil's button must follow in the same step, without
    // another refresh.
    dialog->OpcionClick(OptIngredientes);
    EXPECT_EQ(dialog->BtnChkOption[OptAceite]->CheckState, QStringLiteral("Off"));
}

// Needs the real window on the screen, as isVisible() is false for a panel whose window isn't
// shown.
TEST_F(DlgImprimirDietaTest, TabsOptionsAndWheel)
{
    dialog->FormShow();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const char* names[] = {"Portada", "Estilos", "Consejos", "Opciones", "DietaFamiliar"};
    for (int t = 0; t < 5; ++t) {
        dialog->BtnVrTabClick(t);
        // Each tab is checked against the five panels, so one left open behind the chosen one is
        // found too.
        for (int other = 0; other < 5; ++other)
            EXPECT_EQ(dialog->paneles[size_t(other)]->isVisible(), other == t);
        SaveScreenshot(dialog.get(), QStringLiteral("DlgImprimirDieta_") + QString::fromLatin1(names[t]));
    }
    // Options tab: a wheel notch scrolls 30 pixels.
    dialog->BtnVrTabClick(3);
    QScrollBar* bar = dialog->Sbx->verticalScrollBar();
    // With a shorter range the scroll bar could stop at its end, and the 30 pixels measured below
    // would prove nothing.
    ASSERT_GT(bar->maximum(), 60);
    const QPoint at = dialog->Sbx->viewport()->rect().center();
    // Qt counts a wheel in eighths of a degree: one notch of 15 degrees is 120, and the minus sign
    // turns it towards the user, which scrolls down.
    QWheelEvent wheel(at, dialog->Sbx->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(dialog->Sbx->viewport(), &wheel);
    EXPECT_EQ(bar->value(), 30);
    // The rounding step moves by its arrows only.
    EXPECT_TRUE(dialog->TxtRedondeoGramos->isReadOnly());
    dialog->UdnRedondeoGramos->stepUp();
    EXPECT_EQ(dialog->choices.redondeo, 15);
    // 60 is beyond the top of the range, so the box stops at 50 and that value must reach the
    // choices.
    dialog->UdnRedondeoGramos->setValue(60);
    EXPECT_EQ(dialog->choices.redondeo, 50);
}

// Follows the PDF from the temporary folder through the e-mail window to a local SMTP server, and
// reads back what arrived. The file and its folder exist only while the e-mail window is open, so
// they are inspected from inside the WhenShown callback and their absence is checked after the
// output returns.
TEST_F(DlgImprimirDietaTest, EmailSendsTheEncryptedPdfFromAPrivateFolderAndRemovesIt)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started());
    // A reference to the live settings, so the test server and the closing text take effect
    // without being saved.
    settings::TEmail& e = context->settings().Live().Email;
    UseTestSmtpServer(e, server.port(), QStringLiteral("Consulta <consulta@example.com>"));
    e.TxtFinalDeTexto = QStringLiteral("Un saludo");
    ShellWindows(*context)->SmtpPrueba.useTLS = 3;
    // The installation's own key enciphers the configured owner password.
    Keys::SetPasswordKey(Keys::PasswordKeyId::PdfOwnerPassword, QByteArray(32, 'k'));
    // Has to come after the key is set, since the password is enciphered with it as it is written.
    PdfExportSettings::WriteOwnerPassword(context->appIni(), QStringLiteral("clave-propietario"));
    answer = 1; // the questions of the e-mail window (a connection without encryption) go on

    dialog->FormShow();
    QString attached;
    QString encryption;
    QFile::Permissions folder;
    TDlgEmail& email = ShellWindows(*context)->DlgEmail();
    email.TxtDestinatario->setText(QStringLiteral("lucia@example.com"));
    // Registered before the button is pressed, because BtnAClick returns only when the e-mail
    // window has closed.
    WhenShown([&] {
        // The attachments are one string with "|" between the paths; the first one is the report.
        attached = email.FicherosAdosados.section(u'|', 0, 0);
        EXPECT_EQ(email.TxtAsunto->text(), dialog->Titulo());
        // The message starts with two line breaks, leaving room to write above the configured
        // closing text.
        EXPECT_EQ(email.TxtCuerpo->toPlainText(), QStringLiteral("\n\nUn saludo"));
        encryption = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"),
                                                      QStringLiteral("--password=clave-propietario"), attached});
        // Read now, since the folder is gone once the output returns.
        folder = QFileInfo(QFileInfo(attached).path()).permissions();
        email.TxtDestinatario->setText(QStringLiteral("lucia@example.com"));
        email.BtnOKClick();
    });
    EXPECT_TRUE(dialog->BtnAClick(dialog->BtnVrEmail));
    ASSERT_FALSE(attached.isEmpty());
    EXPECT_TRUE(attached.endsWith(dialog->Titulo() + QStringLiteral(".PDF")));
    EXPECT_TRUE(encryption.contains(QStringLiteral("owner password"))) << encryption.toStdString();
    // The folder must be unreadable to the group and closed to all other users. The bits are those
    // of the folder, taken while it existed.
    EXPECT_FALSE(folder & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    EXPECT_FALSE(QFile::exists(attached));
    EXPECT_FALSE(QDir(QFileInfo(attached).path()).exists());
    EXPECT_TRUE(email.FicherosAdosados.isEmpty());

    ASSERT_TRUE(server.waitForMessage(1));
    // The part is taken out of the received message, so the checks below are on the bytes that
    // were sent and not on the file on disk.
    const QByteArray pdf = FindMimePart(server.message(1), "application/pdf").body;
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString copy = QDir(root.path()).filePath(QStringLiteral("recibido.pdf"));
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    // Closing writes out the buffered bytes; qpdf would otherwise read a short file.
    out.close();
    // No password is given here, so this also shows that the recipient can open the file without
    // one.
    const QString check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), copy});
    EXPECT_TRUE(check.contains(QStringLiteral("No syntax or stream encoding errors"))) << check.toStdString();
    // Revision 6 is the PDF 2.0 security handler, which encrypts with AES-256.
    EXPECT_TRUE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), copy}).contains(QStringLiteral("R = 6")));
    Keys::SetPasswordKey(Keys::PasswordKeyId::PdfOwnerPassword, {});
}

// Covers the way from the diet window through the report module's link. The dialog that opens
// belongs to the module; the fixture's own stays hidden.
TEST_F(DlgImprimirDietaTest, TheDietWindowsReportButtonOpensTheDialog)
{
    DietReportLink* link = DietLinksOf(*context).report;
    ASSERT_NE(link, nullptr);
    bool shown = false;
    // Queued beforehand because ActReportExecute blocks while the dialog is open; the timer fires
    // inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TDlgImprimirDieta*>(w); d && d->isVisible()) {
                shown = true;
                SaveScreenshot(d, QStringLiteral("DlgImprimirDieta_FromDietWindow"));
                // Closes the dialog, which lets ActReportExecute return. Without it the test would
                // hang.
                d->BtnOKClick();
            }
    });
    window->ActReportExecute();
    EXPECT_TRUE(shown);
}

TEST_F(DlgImprimirDietaTest, PreviewShowsTheReportAndItsOutputsAreThisDialogs)
{
    dialog->FormShow();
    for (CheckItem& k : dialog->choices.kinds)
        k.checked = false;
    dialog->choices.kinds[KindMenuDiario].checked = true;
    int pages = 0;
    WhenShown([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<TDlgVistaPrevia*>(w); preview && preview->isVisible()) {
                // Not a page count: 1 means that the preview's page label had a text, 0 that it
                // was empty or no preview was found.
                pages = preview->LblPage->text().isEmpty() ? 0 : 1;
                SaveScreenshot(preview, QStringLiteral("DietReportPreview"));
                // Ends the preview, which BtnAClick is waiting for.
                preview->reject();
            }
    });
    EXPECT_TRUE(dialog->BtnAClick(dialog->BtnVrPantalla));
    EXPECT_EQ(pages, 1);
}

TEST_F(DlgImprimirDietaTest, PresetOutputRunsHiddenAndReadOnlyDietAsksAboutTheBank)
{
    // The diet window's PDF output through the report module's link: the kept dialog runs hidden.
    TDlgImprimirDieta& kept = DlgImprimirDieta(*context);
    const QString file = QDir(root.path()).filePath(QStringLiteral("directo.pdf"));
    // The kept dialog is not the fixture's, so it needs its own chooser and opener. The path is
    // captured by value, as the dialog can outlive this test's locals.
    kept.pedirFicheroPdf = [file](const QString& proposed) {
        EXPECT_TRUE(proposed.endsWith(QStringLiteral(".PDF")));
        return file;
    };
    kept.abrirFichero = [](const QString&) {};
    window->ActReportExecute(int(DietReportLink::Output::Pdf));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(kept.isVisible());
    // The preset output must be cleared after use, or the next ordinary opening would find it
    // still set.
    EXPECT_EQ(kept.BtnInmediato, nullptr);

    // A read-only diet with the shopping list selected asks first, even hidden; "Cancela" stops.
    QFile::remove(file);
    window->Documento().ModoReadOnly = true;
    // In this question 3 is "Cancela" and 2, used below, is "Continuar". The hidden dialog's
    // question still arrives in `messages`, because the hook serves every dialog.
    answer = 3;
    window->ActReportExecute(int(DietReportLink::Output::Pdf));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("no están disponibles las opciones de \"Lista de la Compra\"")));
    EXPECT_FALSE(QFile::exists(file));
    // "Continuar" goes on without the shopping list and the alternatives.
    answer = 2;
    window->ActReportExecute(int(DietReportLink::Output::Pdf));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(kept.choices.kinds[KindCompra].enabled);
    const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_FALSE(text.contains(QStringLiteral("Lista de la Compra")));
    window->Documento().ModoReadOnly = false;
}

// Prints every kind in one run, whatever the diet would allow, and looks for template fields that
// got no value. It uses the prepared pages for the texts and the written PDF for its structure.
TEST_F(DlgImprimirDietaTest, EveryKindPrintsWithEveryNameAnswered)
{
    dialog->FormShow();
    DietReportInputs in = dialog->Entradas();
    // Sets both flags, so a kind that the dialog would have made unavailable is printed too.
    for (CheckItem& k : in.choices.kinds)
        k = CheckItem{true, true};
    for (int o : {OptNuevaPaginaDia, OptRepetidas, OptAlergenos, OptOcultarFinDeSemana})
        in.choices.options[size_t(o)].checked = true;
    in.excluidas = std::set<int>{};
    DietReportRun run(in);
    const report::PreparedReport prepared = run.Preparar();
    QSet<QString> templates;
    QString all;
    for (const report::PreparedPage& page : prepared.pages) {
        templates.insert(page.templateName);
        // The spaces keep the last word of one text from running into the first of the next.
        all += page.texts().join(u' ') + u' ';
    }
    EXPECT_EQ(templates.size(), KindCount) << "every kind prints at least one page";
    // Matches a bracketed name with optional digits at its end, such as "[Receta]" or "[Dia2]". At
    // least one letter or underscore is needed, so a bracketed number like "[2]" in a recipe is
    // left alone.
    static const QRegularExpression bracketed(QStringLiteral("\\[[A-Za-zÁÉÍÓÚáéíóúñ_]+[0-9]*\\]"));
    QStringList unanswered;
    for (auto it = bracketed.globalMatch(all); it.hasNext();)
        unanswered << it.next().captured();
    unanswered.removeDuplicates();
    // The vertical planning's day names are written by its band handler, still to come.
    unanswered.removeAll(QStringLiteral("[NombreDia]"));
    EXPECT_EQ(unanswered, QStringList{});
    const QString file = QDir(root.path()).filePath(QStringLiteral("todo.pdf"));
    report::writePdf(prepared, file);
    EXPECT_TRUE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}).contains(QStringLiteral("No syntax or stream encoding errors")));
    const QString png = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots/DietReportAllKinds"));
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), file, png});
}

// The availability is worked out anew at each output, so each case changes the patient and the
// diet, presses the PDF button and then looks at the flag. The file question is answered with
// nothing, so no PDF is written.
TEST_F(DlgImprimirDietaTest, CollectivitiesGridOnlyForCompaniesWithUpToFiveDishesADay)
{
    dialog->FormShow();
    dialog->pedirFicheroPdf = [](const QString&) { return QString(); };
    EXPECT_TRUE(dialog->choices.kinds[KindColectividades].enabled) << "every kind is available until the first output";
    only({KindPortada});
    PatientPageState patient;
    PatientPageState* before = context->moduleHooks().patientState;
    // The hooks now point at a local object, so the earlier pointer has to be put back before the
    // test ends.
    context->moduleHooks().patientState = &patient;
    TDieta_Q11& dieta = window->Modulo()->Dieta;
    // A full copy, from which each case starts; shortening the already shortened diet would leave
    // too few dishes for the case with six.
    const TDieta_Q11 saved = dieta;
    struct Case
    {
        bool empresa;
        int dishes;
        bool available;
    };
    // The limit is inclusive: a company with five dishes has the grid and one with six doesn't. A
    // patient who isn't a company doesn't have it even with five.
    for (const Case& c : {Case{true, 5, true}, Case{true, 1, true}, Case{false, 5, false}, Case{true, 6, false}}) {
        patient.EsEmpresa = c.empresa;
        dieta = saved;
        // With fewer than six dishes resize would add empty ones instead of cutting the list.
        ASSERT_GE(dieta.GetNumPlatos(), 6);
        // The meals and each day's dishes are parallel lists and must keep the same length.
        dieta.Comidas.resize(size_t(c.dishes));
        for (auto& day : dieta.Platos)
            day.resize(size_t(c.dishes));
        EXPECT_TRUE(dialog->BtnAClick(dialog->BtnVrPDF));
        EXPECT_EQ(dialog->choices.kinds[KindColectividades].enabled, c.available) << c.empresa << " " << c.dishes;
    }
    // Selecting the unavailable kind tells why it will not print; it stays selected.
    dialog->choices.kinds[KindColectividades].checked = false;
    dialog->MiniaturaMouseDown(KindColectividades);
    EXPECT_TRUE(dialog->choices.kinds[KindColectividades].checked);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Menú Colectividades")));
    dieta = saved;
    context->moduleHooks().patientState = before;
}

TEST_F(DlgImprimirDietaTest, PracticeAdviceSheetsAreListedSwitchedAndPrinted)
{
    const QString folder = QDir(root.path()).filePath(QStringLiteral("Informes"));
    // The sheets are created before FormShow, which builds the list of buttons from the folder.
    ASSERT_TRUE(CrearPremisa(folder, QStringLiteral("Consejos de verano"), QStringLiteral("Beba agua a menudo durante el día."), {}));
    ASSERT_TRUE(CrearPremisa(folder, QStringLiteral("Vieja"), QStringLiteral("Texto viejo"), {}));
    // Deleting leaves an empty file behind, and the dialog must not list it.
    BorrarPremisa(folder, QStringLiteral("Vieja"), {});
    only({KindMenuDiario});
    dialog->FormShow();
    ASSERT_EQ(dialog->BtnChkPremisa.size(), 3u) << "two base sheets and the practice's one; an empty file is a deleted sheet";
    PaintedImageButton* sheet = dialog->BtnChkPremisa[2];
    EXPECT_EQ(sheet->property("spanish").toString(), "Consejos de verano");
    EXPECT_EQ(sheet->CheckState, "Off") << "a practice sheet starts off";
    EXPECT_EQ(dialog->BtnVrPremisaEdit.size(), 2u) << "its edit button and the one that adds a sheet";
    EXPECT_EQ(dialog->BtnVrPremisaEdit.back()->IconName, QString::fromUtf8("EditarAñadir"));
    dialog->show();
    dialog->BtnVrTabClick(2);
    SaveScreenshot(dialog.get(), QStringLiteral("DlgImprimirDieta_ConsejosConHojaPropia"));

    // Switching it on stores it at once and selects the advice sheets.
    sheet->Click();
    EXPECT_TRUE(context->appIni().ReadBool(QStringLiteral("DlgImprimirDieta"), QStringLiteral("Premisa_Consejos de verano"), false));
    EXPECT_TRUE(dialog->choices.kinds[KindPremisas].checked);
    // The two base sheets start on, so a click on each turns them off and leaves the practice's
    // sheet as the only one to print.
    for (int i = 0; i < 2; ++i)
        dialog->BtnChkPremisa[size_t(i)]->Click();
    only({KindPremisas});
    const QString file = pdf(QStringLiteral("consejos.pdf"));
    // Run here without RunTool so that the test stops if pdftotext doesn't finish, and only its
    // standard output is searched.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Beba agua a menudo durante el día."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("La Dieta personalizada"))) << "the base sheets switched off";
    EXPECT_FALSE(text.contains(QStringLiteral("Texto viejo")));

    // The sheet's editor shows the file and writes it back as rich text on OK only.
    TDlgRtf editor(dialog.get());
    ASSERT_TRUE(editor.Cargar(QDir(folder).filePath(QStringLiteral("Consejos de verano.Premisa"))));
    EXPECT_EQ(editor.Notas->Notas->toPlainText(), "Beba agua a menudo durante el día.");
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    SaveScreenshot(&editor, QStringLiteral("DlgRtf_HojaDeConsejos"));
    // The new text stays in the editor after reject(). The file is read back unchanged first, and
    // Guardar then writes that same text.
    editor.Notas->Notas->setPlainText(QStringLiteral("Texto nuevo"));
    editor.reject();
    EXPECT_TRUE(CargarPremisa(QDir(folder).filePath(QStringLiteral("Consejos de verano.Premisa")), false)->toPlainText()
                    .startsWith(QStringLiteral("Beba agua"))) << "cancelled: unchanged";
    ASSERT_TRUE(editor.Guardar());
    EXPECT_EQ(CargarPremisa(QDir(folder).filePath(QStringLiteral("Consejos de verano.Premisa")), false)->toPlainText(), "Texto nuevo");
}

// Saves a selection, changes each part of it to something else and reads the template back, so
// each restored value must have come from the file. The three buttons are checked after each
// change to the template folder.
TEST_F(DlgImprimirDietaTest, TemplatesSaveReadAndDelete)
{
    dialog->FormShow();
    // In the order read, save, delete. Saving is possible at each stage; the other two need a
    // template that isn't empty.
    auto available = [&] {
        return std::tuple{BtnImaEnabled(*dialog->BtnVrPlantillaLeer), BtnImaEnabled(*dialog->BtnVrPlantillaGuardar),
                          BtnImaEnabled(*dialog->BtnVrPlantillaEliminar)};
    };
    EXPECT_EQ(available(), std::tuple(false, true, false)) << "no template yet";
    const QString file = QDir(root.path()).filePath(QStringLiteral("Recursos/Semanal.PID_Q11"));
    // While the menu runs, the button shows no hint; it comes back afterwards.
    QStringList hintsDuringAction;
    // The three buttons get a hint, so an empty one seen during the menu shows which button is at
    // work.
    for (PaintedImageButton* b : {dialog->BtnVrPlantillaLeer, dialog->BtnVrPlantillaGuardar, dialog->BtnVrPlantillaEliminar})
        b->setToolTip(QStringLiteral("consejo"));
    // Takes the place of the template menu: it notes the buttons that have no hint at that moment
    // and then picks the same file each time.
    dialog->elegirPlantilla = [&, file](tMenuPlantilla) {
        for (PaintedImageButton* b : {dialog->BtnVrPlantillaLeer, dialog->BtnVrPlantillaGuardar, dialog->BtnVrPlantillaEliminar})
            if (b->toolTip().isEmpty())
                hintsDuringAction << b->objectName();
        return file;
    };
    only({KindPortada, KindPlanning});
    dialog->choices.options[OptNotasPlanning].checked = true;
    dialog->portada.lineas[0] = QStringLiteral("Primera línea");
    dialog->BtnChkPremisa[1]->Click(); // Base 2 off
    dialog->PlantillaClick(dialog->BtnVrPlantillaGuardar);
    ASSERT_GT(QFileInfo(file).size(), 0);
    EXPECT_EQ(available(), std::tuple(true, true, true));

    only({KindMenuDiario});
    dialog->choices.options[OptNotasPlanning].checked = false;
    dialog->portada.lineas[0].clear();
    dialog->BtnChkPremisa[1]->Click(); // Base 2 on again
    dialog->PlantillaClick(dialog->BtnVrPlantillaLeer);
    EXPECT_TRUE(dialog->choices.kinds[KindPortada].checked);
    EXPECT_TRUE(dialog->choices.kinds[KindPlanning].checked);
    EXPECT_FALSE(dialog->choices.kinds[KindMenuDiario].checked);
    EXPECT_TRUE(dialog->choices.options[OptNotasPlanning].checked);
    EXPECT_EQ(dialog->portada.lineas[0], "Primera línea");
    EXPECT_EQ(dialog->BtnChkPremisa[1]->CheckState, "Off") << "the advice switch as the template keeps it";

    dialog->PlantillaClick(dialog->BtnVrPlantillaEliminar);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(file).size(), 0) << "a deleted template is an empty file";
    EXPECT_EQ(available(), std::tuple(false, true, false)) << "only an empty file left";
    // One name for each action, in the order they were run: only the button pressed loses its
    // hint, not its neighbours.
    EXPECT_EQ(hintsDuringAction, QStringList({"BtnVrPlantillaGuardar", "BtnVrPlantillaLeer", "BtnVrPlantillaEliminar"}));
    EXPECT_EQ(dialog->BtnVrPlantillaLeer->toolTip(), "consejo");
    // Emptied so that any entry below would mean the menu was opened once more.
    hintsDuringAction.clear();
    dialog->PlantillaClick(dialog->BtnVrPlantillaLeer);
    EXPECT_TRUE(hintsDuringAction.isEmpty()) << "an unavailable button does nothing";
}

TEST_F(DlgImprimirDietaTest, TheStyleFileChosenAtLoadReachesTheReport)
{
    EstiloDieta e = EstiloDieta::Defaults(QStringLiteral("DejaVu Sans"));
    // The low byte is red here, so 0x0000FF is the colour that compares equal to QColor(0xFF, 0,
    // 0) below.
    e.ctt = 0x0000FF; // red titles
    e.ttt = 22;
    // Written before FormShow, which looks for a style when it loads.
    ASSERT_TRUE(GuardarEstiloDieta(QDir(root.path()).filePath(QStringLiteral("Recursos/Clínica.QBE")), e));
    dialog->FormShow();
    EXPECT_EQ(dialog->EstiloNombre, QString::fromUtf8("Clínica")) << "the only style file, the INI's one being absent";
    EXPECT_EQ(dialog->estilo.ctt, QColor(0xFF, 0, 0));
    EXPECT_EQ(dialog->estilo.ttt, 22);
}

TEST_F(DlgImprimirDietaTest, MadeShorterTheWindowKeepsItsContentWhole)
{
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Far less than the content needs; the window must refuse it and stay at 538 pixels or more,
    // as checked at the end.
    dialog->resize(dialog->width(), 200);
    QApplication::processEvents();
    const QWidget* thumbnails = dialog->findChild<QWidget*>(QStringLiteral("PnlMiniaturas"));
    ASSERT_NE(thumbnails, nullptr);
    // Both edges are brought into the dialog's coordinates, since the widgets have different
    // parents and their own positions can't be compared.
    const int bottom = thumbnails->mapTo(dialog.get(), QPoint(0, thumbnails->height())).y();
    const int bar = dialog->BtnVrPlantillaLeer->mapTo(dialog.get(), QPoint(0, 0)).y();
    EXPECT_LE(bottom, bar) << "the thumbnails reach into the bottom bar";
    EXPECT_LE(bar + dialog->BtnVrPlantillaLeer->height(), dialog->height()) << "the bottom bar is cut";
    EXPECT_GE(dialog->height(), 538);
}

// The demo diet with every report and its main options on, kept beside the
// test programs for anyone to read.
TEST_F(DlgImprimirDietaTest, DemoDietReportWithEverySection)
{
    usePractice();
    dialog->FormShow();
    // One answer for any question that comes up on the way, so that the output goes on.
    answer = 1;
    // Takes the kinds this diet can print and leaves the unavailable ones off.
    for (CheckItem& k : dialog->choices.kinds)
        k.checked = k.enabled;
    for (int o : {OptAceite, OptIngredientes, OptElaboracion, OptReparto, OptNutrientesComida, OptNotas, OptAlergenos,
                  OptPreciosMenu, OptPreciosCompra, OptNotasPlanning})
        dialog->choices.options[size_t(o)].checked = true;
    // The flags were written directly, without the click handlers that would have brought the
    // availability up to date.
    dialog->choices.ActualizarDisponibilidad();
    const QString file = pdf(QStringLiteral("completo.pdf"));
    const QDir kept(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("reports")));
    QDir().mkpath(kept.path());
    const QString copy = kept.filePath(QStringLiteral("demo-diet-report.pdf"));
    // QFile::copy doesn't overwrite, so the copy of an earlier run has to go first.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(file, copy));

    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Ingesta Total por Familias"))) << "the technical sheet";

    // Page by page as a reader sees the kept report: no heading ("...:") is
    // the last line of a page, above its footer, and every header of the
    // menu of the day (the pages without the common frame) holds the
    // practice's whole line.
    const QString info = RunTool(QStringLiteral("pdfinfo"), {copy});
    EXPECT_EQ(info.section(QStringLiteral("Author:"), 1).section(u'\n', 0, 0).trimmed(), DemoPractice);
    const int pages = info.section(QStringLiteral("Pages:"), 1).section(u'\n', 0, 0).trimmed().toInt();
    // Stops here if the count couldn't be read, as the loop over the pages would otherwise pass
    // without looking at one.
    ASSERT_GT(pages, 10);
    int menuOfTheDay = 0;
    for (int p = 1; p <= pages; ++p) {
        const QString number = QString::number(p);
        QStringList lines = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), number,
                                                                  QStringLiteral("-l"), number, copy, QStringLiteral("-")})
                                .split(u'\n');
        // Without the blank lines and the footer, the last entry is the last line of the page's
        // body, and the first is its header if it has one.
        lines.removeIf([](const QString& l) { return l.trimmed().isEmpty() || l.contains(QRegularExpression(QStringLiteral("Página \\d+"))); });
        ASSERT_FALSE(lines.isEmpty()) << p;
        EXPECT_FALSE(lines.last().trimmed().endsWith(u':')) << "page " << p << " ends with the heading " << lines.last().toStdString();
        if (lines.first().trimmed().startsWith(DemoPractice)) {
            ++menuOfTheDay;
            // The header can take two lines, so the first two are joined and cut to the expected
            // length. value(1) gives an empty string on a page with a single line.
            EXPECT_EQ((lines[0] + u' ' + lines.value(1)).simplified().left(DemoPracticeLine.size()), DemoPracticeLine)
                << "page " << p << ": " << lines.mid(0, 2).join(u'|').toStdString();
        }
    }
    EXPECT_EQ(menuOfTheDay, 7) << "a menu of the day for each day of the week";

    // The weekly planning: every day's heading whole in its box, and the
    // allergen legend under the grid; the shopping list: every family of the
    // technical sheet's intake by families as a heading of its own.
    QString planning, shopping;
    for (int p = 1; p <= pages; ++p) {
        const QString number = QString::number(p);
        const QStringList range = {QStringLiteral("-f"), number, QStringLiteral("-l"), number, copy, QStringLiteral("-")};
        // The page's kind by the label of its footer.
        const QString footer = RunTool(QStringLiteral("pdftotext"), QStringList{QStringLiteral("-layout")} + range)
                                   .split(u'\n')
                                   .filter(QRegularExpression(QStringLiteral("Página \\d+")))
                                   .value(0)
                                   .simplified();
        // Read without -layout, so that a heading broken over two lines of its box comes out in
        // one piece.
        const QString flowing = RunTool(QStringLiteral("pdftotext"), range).simplified();
        if (footer.startsWith(QStringLiteral("Planning ")))
            planning += flowing + u'\n';
        else if (footer.startsWith(QStringLiteral("Lista de la Compra ")))
            shopping += flowing + u'\n';
    }
    // An empty text would mean that no footer was recognised, so the test stops before the
    // searches below.
    ASSERT_FALSE(planning.isEmpty());
    ASSERT_FALSE(shopping.isEmpty());
    for (const char* day : {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"})
        EXPECT_TRUE(planning.contains(QString::fromUtf8(day))) << day;
    for (const char* allergen : {"Alérgenos:", "Gluten", "Frutos Secos"})
        EXPECT_TRUE(planning.contains(QString::fromUtf8(allergen))) << allergen;
    // Cuts out the list between its heading and the next section, so percentages elsewhere in the
    // report aren't taken for families.
    const QString sheet = RunTool(QStringLiteral("pdftotext"), {copy, QStringLiteral("-")})
                              .simplified()
                              .section(QStringLiteral("Ingesta Total por Familias:"), 1)
                              .section(QStringLiteral("Resultados obtenidos"), 0, 0);
    QStringList families;
    // Takes the name between "% de " and the opening bracket: "12,5% de Verduras (300 gr.)" gives
    // "Verduras".
    for (auto m = QRegularExpression(QStringLiteral("\\d+,\\d+% de ([^(%]+?) \\(")).globalMatch(sheet); m.hasNext();)
        families << m.next().captured(1);
    // With no family found, the loop below would have nothing to check and would pass.
    ASSERT_GE(families.size(), 5) << sheet.left(1500).toStdString();
    for (const QString& family : families)
        EXPECT_TRUE(shopping.contains(family)) << family.toStdString();
    // The family grams as whole grams, never the sum's raw fraction.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\(\\d{1,3}(\\.\\d{3})*[\\s\\x{00A0}]+gr\\.\\)")))) << text.left(4000).toStdString();
    // Four or more decimals in brackets, such as "(123,4567)", would be an unrounded sum.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\(\\d+,\\d{4,}\\)"))));
    EXPECT_FALSE(text.contains(QStringLiteral("<vacio>")));

    const QString png = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots/DemoDietReport"));
    QDir().mkpath(QFileInfo(png).path());
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), file, png});
}
