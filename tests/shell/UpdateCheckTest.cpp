// The update check in a whole program context, its query replaced by a
// scripted source (the real query is tested against loopback servers in the
// synchronisation tests).
#include "shell/UpdateCheck.h"

#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsStore.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "core/ui/MessageDlgChoice.h"

#include <QPushButton>

#include <QUrl>

namespace {

class ScriptedSource : public SetupRevisionSource
{
public:
    void ask(const QString& pattern, QObject*, std::function<void(const QString&)> done) override
    {
        ++asked;
        lastPattern = pattern;
        pending = std::move(done);
    }
    void answer(const QString& name)
    {
        auto done = std::move(pending);
        pending = nullptr;
        done(name);
    }
    int asked = 0;
    QString lastPattern;
    std::function<void(const QString&)> pending;
};

struct Question
{
    QString title, text, buttons;
};

class UpdateCheckTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        UpdateCheckLinksOf(*context).revisions = &source;
        context->settings().Live().Instalacion.PortalWeb = QStringLiteral("portal.example.org");
        check = std::make_unique<UpdateCheck>(*context);
        check->today = [this] { return today; };
        check->programVersion = [] { return QStringLiteral("11.2.9.3"); };
        check->openPage = [this](const QString& url) {
            opened << url;
            return true;
        };
        check->closeProgram = [this] { ++closes; };
        realDialog = Hooks().messageDlgChoice;
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString& buttons, int,
                                          bool) {
            questions.push_back({title, text, buttons});
            return answerWith;
        };
    }
    void TearDown() override
    {
        check.reset();
        UpdateCheckLinksOf(*context).revisions = nullptr;
        ProgramFixture::TearDown();
    }
    int lastTest() { return context->appIni().ReadInteger(QStringLiteral("FrmMDI"), QStringLiteral("LastUpdateTest"), 0); }
    static int day(const QDate& d) { return int(QDate(1899, 12, 30).daysTo(d)); }

    MessageDlgChoiceFunction realDialog;
    ScriptedSource source;
    std::unique_ptr<UpdateCheck> check;
    QDate today = QDate(2026, 6, 15);
    QStringList opened;
    int closes = 0;
    int answerWith = 2; // "No"
    std::vector<Question> questions;
};

} // namespace

TEST_F(UpdateCheckTest, ThePeriodGateAndTheDayStoredBeforeAsking)
{
    context->appIni().WriteInteger(QStringLiteral("FrmMDI"), QStringLiteral("LastUpdateTest"), day(today) - 14);
    check->CompruebaActualizaciones(15);
    EXPECT_EQ(source.asked, 0);
    EXPECT_EQ(lastTest(), day(today) - 14);

    today = today.addDays(1); // 15 days
    check->CompruebaActualizaciones(15);
    ASSERT_EQ(source.asked, 1);
    EXPECT_EQ(source.lastPattern, QStringLiteral("Q11Setup.11.*"));
    EXPECT_EQ(lastTest(), day(today)); // stored before any answer
    EXPECT_TRUE(check->busy());
    source.answer(QString()); // the server did not answer: nothing shown at start
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(lastTest(), day(today));
    EXPECT_FALSE(check->busy());
}

TEST_F(UpdateCheckTest, AnswersAtStartAndOnDemand)
{
    struct Case
    {
        int period;
        const char* latest;
        const char* key; // the question's start, empty when none
    } cases[] = {
        {15, "Q11Setup.11.2.10.3.exe",
         "Su revisión de programa actual es \"11.2.9.3\" y esta disponible la revisión \"11.2.10.3\"."},
        {15, "Q11Setup.11.2.9.3.exe", ""},
        {15, "", ""},
        {0, "Q11Setup.11.2.9.3.exe", "Su revisión de programa actual es \"11.2.9.3\" y es la mas actual."},
        {0, "Q11Setup.11.2.8.30.exe", "Su revisión de programa actual es \"11.2.9.3\" y es la mas actual."},
        {0, "", "No se pudo determinar la revisión disponible."},
        {0, "Q11Setup.11.3.0.0.exe", "Su revisión de programa actual es \"11.2.9.3\" y esta disponible"},
    };
    for (const Case& c : cases) {
        questions.clear();
        context->appIni().WriteInteger(QStringLiteral("FrmMDI"), QStringLiteral("LastUpdateTest"), 0);
        check->CompruebaActualizaciones(c.period);
        source.answer(QString::fromUtf8(c.latest));
        const QString key = QString::fromUtf8(c.key);
        if (key.isEmpty()) {
            EXPECT_TRUE(questions.empty()) << c.latest;
        } else {
            ASSERT_EQ(questions.size(), 1u) << c.latest;
            EXPECT_TRUE(questions[0].text.startsWith(key)) << questions[0].text.toStdString();
            EXPECT_EQ(questions[0].title, QStringLiteral("Buscar Actualizaciones"));
        }
    }
    EXPECT_TRUE(opened.isEmpty()); // every question answered "No"
    EXPECT_EQ(closes, 0);
}

TEST_F(UpdateCheckTest, AcceptingOpensTheHttpsDownloadsPageAndCloses)
{
    answerWith = 1;
    check->CompruebaActualizaciones(15);
    source.answer(QStringLiteral("Q11Setup.11.2.10.3.exe"));
    ASSERT_EQ(opened.size(), 1);
    const QUrl url(opened[0]);
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("portal.example.org"));
    EXPECT_EQ(url.port(), 9005);
    EXPECT_TRUE(url.query().startsWith(QStringLiteral("AE="))) << opened[0].toStdString();
    EXPECT_EQ(closes, 1);

    // A portal host that is no plain host name opens nothing and closes nothing.
    context->settings().Live().Instalacion.PortalWeb = QStringLiteral("evil.org/x?y");
    check->CompruebaActualizaciones(0);
    source.answer(QString());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(closes, 1);
}

TEST_F(UpdateCheckTest, WithoutAQueryTheCheckCountsAsUnanswered)
{
    UpdateCheckLinksOf(*context).revisions = nullptr;
    check->CompruebaActualizaciones(0);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.startsWith(QStringLiteral("No se pudo determinar")));
}

TEST_F(UpdateCheckTest, TheQuestionsAsTheUserSeesThem)
{
    Hooks().messageDlgChoice = realDialog;
    WhenShown([] {
        SaveScreenshot(MessageDlgChoiceWindow(), QStringLiteral("UpdateCheck-newer"));
        MessageDlgChoiceWindow()->button(1)->click(); // "Sí"
    });
    check->CompruebaActualizaciones(15);
    source.answer(QStringLiteral("Q11Setup.11.2.10.3.exe"));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(closes, 1);

    WhenShown([] {
        SaveScreenshot(MessageDlgChoiceWindow(), QStringLiteral("UpdateCheck-newest"));
        MessageDlgChoiceWindow()->button(1)->click();
    });
    check->CompruebaActualizaciones(0);
    source.answer(QStringLiteral("Q11Setup.11.2.9.3.exe"));
    EXPECT_EQ(opened.size(), 1);
}

// Revisions compare field by field as numbers: a five-digit field is newer
// than any four-digit one.
TEST_F(UpdateCheckTest, FiveDigitRevisionsCompareAsNumbers)
{
    struct Case
    {
        const char* installed;
        const char* latest;
        bool offered;
    } cases[] = {
        {"11.2.10000.0", "Q11Setup.11.2.9999.0.exe", false},
        {"11.2.10000.0", "Q11Setup.11.2.10000.0.exe", false},
        {"11.2.10000.0", "Q11Setup.11.2.10000.1.exe", true},
        {"11.2.9999.0", "Q11Setup.11.2.10000.0.exe", true},
        {"11.2.99999.0", "Q11Setup.11.3.0.0.exe", true},
        {"11.2.9.3", "Q11Setup.11.2.9.20000.exe", true},
    };
    for (const Case& c : cases) {
        questions.clear();
        const QString installed = QString::fromUtf8(c.installed);
        check->programVersion = [installed] { return installed; };
        context->appIni().WriteInteger(QStringLiteral("FrmMDI"), QStringLiteral("LastUpdateTest"), 0);
        check->CompruebaActualizaciones(15);
        source.answer(QString::fromUtf8(c.latest));
        EXPECT_EQ(questions.size(), c.offered ? 1u : 0u) << c.installed << " / " << c.latest;
    }
}
