// Setup-file names, their compact revisions, the reply of the revision query
// and the period gate of the update check.
#include "core/SetupRevisions.h"

#include <gtest/gtest.h>

TEST(SetupRevisions, CompactRevisionOrdersFieldsAsNumbers)
{
    EXPECT_EQ(RevisionCompacta(QStringLiteral("Q11Setup.11.2.10.3.exe")), QStringLiteral("0011000200100003"));
    // A third field of 10 is newer than one of 9, which the dotted texts would not say.
    EXPECT_GT(RevisionCompacta(QStringLiteral("Q11Setup.11.2.10.3.exe")),
              RevisionCompacta(QStringLiteral("Q11Setup.11.2.9.3.EXE")));
    EXPECT_LT(QStringLiteral("11.2.10.3"), QStringLiteral("11.2.9.3"));
    // A field that is no number counts as 0; a missing one too.
    EXPECT_EQ(RevisionCompacta(QStringLiteral("Q11Setup.11.x.1.Exe")), QStringLiteral("0011000000010000"));
    EXPECT_EQ(RevisionMostrada(QStringLiteral("Q11Setup.11.2.10.3.exe")), QStringLiteral("11.2.10.3"));
}

TEST(SetupRevisions, RepliesAreTakenOnlyInThePatternsForm)
{
    const QString pattern = QStringLiteral("Q11Setup.11.*");
    struct Case
    {
        const char* reply;
        const char* name; // empty: refused
    } cases[] = {
        {"Q11_ABCD|Ok|GetLastSetupRevision|Q11Setup.11.2.10.3.exe\r\n", "Q11Setup.11.2.10.3.exe"},
        {"Q11_ABCD|Ok|GetLastSetupRevision|q11setup.11.0.0.1.EXE", "q11setup.11.0.0.1.EXE"},
        {"Q11_ABCD|Error|GetLastSetupRevision|No setup", ""},
        {"Q11_ABCD|Ok|GetNowUTC|46000", ""},
        {"garbage", ""},
        {"Q11_ABCD|Ok|GetLastSetupRevision|", ""},
        {"Q11_ABCD|Ok|GetLastSetupRevision|../evil/Q11Setup.11.2.10.3.exe", ""},
        {"Q11_ABCD|Ok|GetLastSetupRevision|C:\\Q11Setup.11.2.10.3.exe", ""},
        {"Q11_ABCD|Ok|GetLastSetupRevision|Other.11.2.10.3.exe", ""},
        {"Q11_ABCD|Ok|GetLastSetupRevision|Q11Setup.11.2.10.exe", ""},
        {"Q11_ABCD|Ok|GetLastSetupRevision|Q11Setup.11.2.10.3.msi", ""},
    };
    for (const Case& c : cases) {
        QString error;
        const QString name = SetupNameFromReply(QString::fromUtf8(c.reply), pattern, &error);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.reply;
        if (name.isEmpty()) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("Error in GetLastSetupRevision: "))) << c.reply;
        }
    }
    EXPECT_EQ(SetupRevisionRequest(QStringLiteral("WXYZ"), pattern),
              QStringLiteral("Q11_WXYZ|GetLastSetupRevision|Q11Setup.11.*"));
    EXPECT_FALSE(IsSetupPattern(QStringLiteral("../x.11.*")));
    EXPECT_FALSE(IsSetupPattern(QStringLiteral("Q11Setup.*")));
}

TEST(SetupRevisions, NewestOfAListAndThePeriodGate)
{
    EXPECT_EQ(NewestSetupName({QStringLiteral("Q11Setup.11.2.9.3.exe"), QStringLiteral(" Q11Setup.11.2.10.3.exe\r"),
                               QStringLiteral("Other.11.9.9.9.exe"), QStringLiteral("# note")},
                              QStringLiteral("Q11Setup.11.*")),
              QStringLiteral("Q11Setup.11.2.10.3.exe"));
    EXPECT_FALSE(UpdateCheckDue(1000, 1014, 15)); // 14 days
    EXPECT_TRUE(UpdateCheckDue(1000, 1015, 15));  // 15 days
    EXPECT_TRUE(UpdateCheckDue(0, 1015, 15));
    EXPECT_TRUE(UpdateCheckDue(5000, 1015, 0));   // asked by the user
}
