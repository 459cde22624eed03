// The layers the build relies on, checked on every include of src/: an
// include points to the same or a lower layer (platform, core, uikit, shell,
// then the module folders in the order of Q11_MODULE_ORDER, then app), never
// from engine code into a ui folder, and engine code names no Qt Widgets
// header. The two central windows (the diet window, the patient file page)
// are reached from other modules through their views and the module hooks:
// their headers are included only by their own module and by app, and the
// same holds for the tests (tests/<module>/, tests/app as app) and for the
// benchmarks, which belong to no module. Each rule is first shown to catch
// deliberate faults written here.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString SourceDir = QStringLiteral(Q11_SOURCE_DIR);

// The module order of the top-level CMakeLists.txt.
QStringList ModuleOrder()
{
    QFile file(SourceDir + QStringLiteral("/CMakeLists.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression order(QStringLiteral(R"(set\(Q11_MODULE_ORDER ([^)]*)\))"));
    const QRegularExpressionMatch m = order.match(QString::fromUtf8(file.readAll()));
    return m.hasMatch() ? m.captured(1).split(u' ', Qt::SkipEmptyParts) : QStringList();
}

struct Place
{
    int layer = -1;   // position in the module order; -1 outside src's modules
    QString library;  // "core", "platform/db": what a ui folder belongs to
    bool ui = false;
};

// Where a path below src/ ("diet/ui/X.h") lies. A platform part is a library of
// its own, so its ui folder is one level deeper.
Place PlaceOf(const QString& path, const QStringList& order)
{
    const QStringList parts = path.split(u'/');
    Place place;
    place.layer = static_cast<int>(order.indexOf(parts.value(0)));
    const int libraryDepth = parts.value(0) == QLatin1String("platform") ? 2 : 1;
    place.library = parts.mid(0, libraryDepth).join(u'/');
    place.ui = parts.size() > libraryDepth + 1 && parts.value(libraryDepth) == QLatin1String("ui");
    return place;
}

bool IsQtWidgetsHeader(const QString& name)
{
    const QString headers = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    return QFileInfo(headers + QStringLiteral("/QtWidgets/") + QFileInfo(name).fileName()).isFile()
           && !QFileInfo(headers + QStringLiteral("/QtGui/") + QFileInfo(name).fileName()).isFile();
}

// The central windows' headers and the module each belongs to.
struct WindowHeader
{
    QLatin1String header;
    QLatin1String module;
};
const WindowHeader WindowHeaders[] = {
    {QLatin1String("diet/ui/UnitFrmMainABS.h"), QLatin1String("diet")},
    {QLatin1String("filepage/ui/UnitChdScroll.h"), QLatin1String("filepage")},
};

// The module whose window header target is, or empty.
QString WindowModuleOf(const QString& target)
{
    for (const WindowHeader& w : WindowHeaders)
        if (target == w.header)
            return w.module;
    return {};
}

// The faults of one file's text: "file: include" lines.
QStringList Violations(const QString& file, const QString& text, const QStringList& order)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    const Place from = PlaceOf(file, order);
    const bool root = from.library == QLatin1String("app");
    QStringList faults;
    auto it = include.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString target = m.captured(2);
        if (m.captured(1) == QLatin1String("<")) {
            if (!from.ui && !root && IsQtWidgetsHeader(target))
                faults << file + QStringLiteral(": <") + target + QStringLiteral("> is Qt Widgets in engine code");
            continue;
        }
        const Place to = PlaceOf(target, order);
        if (to.layer < 0)
            continue;   // a header beside the file, not a path from src/
        if (to.layer > from.layer)
            faults << file + QStringLiteral(": \"") + target + QStringLiteral("\" points upward");
        else if (to.ui && !from.ui && !root)
            faults << file + QStringLiteral(": \"") + target + QStringLiteral("\" is ui code included by engine code");
        else if (const QString owner = WindowModuleOf(target); !owner.isEmpty() && !root && from.library != owner)
            faults << file + QStringLiteral(": \"") + target
                          + QStringLiteral("\" is a central window's header outside its module (use its view)");
    }
    return faults;
}

// The faults of a test's or a benchmark's text: "file: include" lines for the
// central windows' headers it includes outside their module. path is the
// file's path from the source folder ("tests/foodbank/ui/X.cpp",
// "bench/X.cpp"); a test belongs to the module of its folder below tests/,
// tests/app is the program's own, and bench/ and tests/support belong to none.
QStringList WindowHeaderFaults(const QString& path, const QString& text)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    const QStringList parts = path.split(u'/');
    const QString module = parts.value(0) == QLatin1String("tests") ? parts.value(1) : QString();
    QStringList faults;
    auto it = include.globalMatch(text);
    while (it.hasNext()) {
        const QString target = it.next().captured(1);
        const QString owner = WindowModuleOf(target);
        if (!owner.isEmpty() && module != QLatin1String("app") && module != owner)
            faults << path + QStringLiteral(": \"") + target
                          + QStringLiteral("\" is a central window's header outside its module (use its view)");
    }
    return faults;
}

TEST(Layering, CatchesUpwardIncludesUiFromEngineAndWidgetsInEngine)
{
    const QStringList order = ModuleOrder();
    ASSERT_GE(order.size(), 5);
    ASSERT_EQ(order.first(), QStringLiteral("platform"));
    ASSERT_EQ(order.last(), QStringLiteral("app"));
    ASSERT_LT(order.indexOf(QStringLiteral("patients")), order.indexOf(QStringLiteral("charts")));
    ASSERT_LT(order.indexOf(QStringLiteral("charts")), order.indexOf(QStringLiteral("filepage")));

    struct Case { const char* file; const char* text; int faults; };
    const Case cases[] = {
        {"core/Files.cpp", "#include \"shell/RecordFacade.h\"", 1},            // upward
        {"platform/db/Query.cpp", "#include \"core/Errors.h\"", 1},            // upward out of platform
        {"diet/DietModel.cpp", "#include \"patients/Body.h\"", 1},             // a later module
        {"shell/RecordFacade.cpp", "  #  include \"app/ProgramContext.h\"", 1}, // spaced directive
        {"diet/DietModel.cpp", "#include \"diet/ui/DietWindow.h\"", 1},        // own ui from engine
        {"shell/Foo.cpp", "#include \"core/ui/MessageDlgChoice.h\"", 1},       // lower ui from engine
        {"platform/report/Band.cpp", "#include \"platform/report/ui/Preview.h\"", 1},
        {"core/Files.cpp", "#include <QWidget>", 1},                              // Widgets in engine
        {"core/Files.cpp", "#include <QImage>\n#include <QString>", 0},           // Gui and Core are fine
        {"diet/ui/DietWindow.cpp", "#include \"diet/DietModel.h\"\n#include \"core/ui/DialogSupport.h\"\n"
                                   "#include <QDialog>", 0},
        {"diet/DietModel.cpp", "#include \"shell/RecordFacade.h\"\n#include \"core/Errors.h\"\n#include \"BankFolder.h\"", 0},
        {"app/main.cpp", "#include \"shell/ui/UnitFrmMDI.h\"\n#include <QApplication>", 0},
        // The file page lies above the charts, both above the patient windows.
        {"charts/ui/EvolutionChart.cpp", "#include \"filepage/PageModel.h\"", 1},
        {"patients/ui/UnitDlgEditComun.cpp", "#include \"filepage/ui/UnitChdScroll.h\"", 1},
        {"patients/ObjectivesPlan.cpp", "#include \"charts/Thermometer.h\"", 1},
        {"filepage/PageModel.cpp", "#include \"filepage/ui/UnitChdScroll.h\"", 1},
        {"filepage/PagePainter.cpp", "#include \"charts/ui/EvolutionChart.h\"", 1},
        {"filepage/ui/UnitChdScroll.cpp", "#include \"charts/ui/EvolutionChart.h\"\n"
                                          "#include \"patients/ui/PatientsLinks.h\"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Violations(QString::fromUtf8(c.file), QString::fromUtf8(c.text), order).size(), c.faults)
            << c.file << " | " << c.text;
}

TEST(Layering, CatchesCentralWindowHeadersOutsideTheirModule)
{
    const QStringList order = ModuleOrder();
    ASSERT_LT(order.indexOf(QStringLiteral("diet")), order.indexOf(QStringLiteral("foodbank")));
    ASSERT_LT(order.indexOf(QStringLiteral("filepage")), order.indexOf(QStringLiteral("reports")));

    struct Case { const char* file; const char* text; int faults; };
    const Case cases[] = {
        {"foodbank/ui/ModuleSetup.cpp", "#include \"diet/ui/UnitFrmMainABS.h\"", 1},
        {"reports/ui/UnitDlgImprimirDieta.h", "#include \"diet/ui/UnitFrmMainABS.h\"", 1},
        {"reports/ui/DietReportSheets.cpp", "#include \"filepage/ui/UnitChdScroll.h\"\n"
                                            "#include \"diet/ui/UnitFrmMainABS.h\"", 2},
        // Their views and the small windows beside them are for everyone.
        {"reports/ui/ModuleSetup.cpp", "#include \"diet/ui/DietWindowView.h\"\n"
                                       "#include \"filepage/ui/FilePageView.h\"\n"
                                       "#include \"filepage/ui/PageSheets.h\"\n"
                                       "#include \"diet/ui/UnitFrameGridDietaABS.h\"", 0},
        // Their own module and the program's set-up.
        {"diet/ui/DietWindowFile.cpp", "#include \"diet/ui/UnitFrmMainABS.h\"", 0},
        {"filepage/ui/SectionButtons.cpp", "#include \"filepage/ui/UnitChdScroll.h\"", 0},
        {"app/ProgramContext.cpp", "#include \"diet/ui/UnitFrmMainABS.h\"\n"
                                   "#include \"filepage/ui/UnitChdScroll.h\"", 0},
        // An include that already points upward is one fault, not two.
        {"patients/ui/UnitDlgEditComun.cpp", "#include \"filepage/ui/UnitChdScroll.h\"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Violations(QString::fromUtf8(c.file), QString::fromUtf8(c.text), order).size(), c.faults)
            << c.file << " | " << c.text;
}

TEST(Layering, CatchesCentralWindowHeadersInOtherModulesTestsAndInBenchmarks)
{
    struct Case { const char* file; const char* text; int faults; };
    const Case cases[] = {
        {"tests/foodbank/ui/RecipeFinderWindowTest.cpp", "#include \"diet/ui/UnitFrmMainABS.h\"", 1},
        {"tests/reports/ui/DlgPersonalizarInformesTest.cpp", "  #  include \"filepage/ui/UnitChdScroll.h\"", 1},
        {"tests/reports/ui/DietReportTest.cpp", "#include \"diet/ui/UnitFrmMainABS.h\"\n"
                                              "#include \"filepage/ui/UnitChdScroll.h\"", 2},
        {"bench/DietWindowBench.cpp", "#include \"diet/ui/UnitFrmMainABS.h\"", 1},
        {"bench/FilePageBench.cpp", "#include \"filepage/ui/UnitChdScroll.h\"", 1},
        {"tests/support/WindowDriver.h", "#include \"diet/ui/UnitFrmMainABS.h\"", 1},
        // The views, the module's own tests and the program's tests.
        {"bench/DietWindowBench.cpp", "#include \"diet/ui/DietWindowView.h\"\n"
                                      "#include \"filepage/ui/FilePageView.h\"", 0},
        {"tests/diet/ui/DietWindowFileTest.cpp", "#include \"diet/ui/UnitFrmMainABS.h\"", 0},
        {"tests/filepage/ui/FilePageTest.cpp", "#include \"filepage/ui/UnitChdScroll.h\"", 0},
        {"tests/app/ProgramWalkTest.cpp", "#include \"diet/ui/UnitFrmMainABS.h\"\n"
                                          "#include \"filepage/ui/UnitChdScroll.h\"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowHeaderFaults(QString::fromUtf8(c.file), QString::fromUtf8(c.text)).size(), c.faults)
            << c.file << " | " << c.text;
}

TEST(Layering, TestsAndBenchmarksReachTheCentralWindowsThroughTheirViews)
{
    const QDir top(SourceDir);
    QStringList faults;
    int files = 0;
    for (const QString& folder : {QStringLiteral("tests"), QStringLiteral("bench")}) {
        QDirIterator it(top.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            faults << WindowHeaderFaults(top.relativeFilePath(path), QString::fromUtf8(file.readAll()));
            ++files;
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST(Layering, EveryIncludeOfTheTreePointsDownward)
{
    const QStringList order = ModuleOrder();
    ASSERT_FALSE(order.isEmpty());
    const QDir src(SourceDir + QStringLiteral("/src"));
    QStringList faults;
    int files = 0;
    QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        faults << Violations(src.relativeFilePath(path), QString::fromUtf8(file.readAll()), order);
        ++files;
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
