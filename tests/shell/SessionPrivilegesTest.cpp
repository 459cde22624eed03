#include "shell/UnitGlobal_SES.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TSES sessionWith(const QString& privileges)
{
    TSES session;
    session.EntrarComoUsuario(QStringLiteral("Ana"), 11000001, privileges);
    return session;
}

struct PrivilegeCase
{
    const char* granted;
    const char* asked;
    bool expected;
};

TEST(SessionPrivileges, EveryAskedLetterMustBeGrantedIgnoringCase)
{
    const PrivilegeCase cases[] = {
        {"AGE", "A", true},   {"AGE", "ag", true},  {"AGE", "AD", false}, {"AGE", "", false},
        {"age", "GE", true},  {"SC07", "C", true},  {"SC07", "S", true},  {"", "A", false},
    };
    for (const auto& c : cases) {
        const TSES session = sessionWith(QString::fromLatin1(c.granted));
        EXPECT_EQ(session.TienePrivilegios(QString::fromLatin1(c.asked)), c.expected)
            << c.granted << " asked " << c.asked;
    }
}

TEST(SessionPrivileges, BeforeLoginEverythingIsRefused)
{
    const TSES session;
    EXPECT_TRUE(session.NombreUsuario.isEmpty());
    EXPECT_FALSE(session.TienePrivilegios(QStringLiteral("A")));
    EXPECT_FALSE(session.TienePrivilegios(QStringLiteral("S")));
}

TEST(SessionPrivileges, ConsultingRoomComesFromTheTwoDigitsAfterC)
{
    const struct
    {
        const char* privileges;
        const char* room;
        int number;
    } cases[] = {
        {"SC07", "07", 7}, {"AC12G", "12", 12}, {"C", "", 0},  {"CA", "", 0},
        {"C00", "", 0},    {"GC5", "05", 5},    {"c07", "", 0}, {"AGE", "", 0},
    };
    for (const auto& c : cases) {
        const TSES session = sessionWith(QString::fromLatin1(c.privileges));
        EXPECT_EQ(session.GetConsultaStrDelUsuario(), QString::fromLatin1(c.room)) << c.privileges;
        EXPECT_EQ(session.GetConsultaInt(), c.number) << c.privileges;
    }
}

TEST(SessionPrivileges, MasterKeyIsAnAdministratorWithoutRecord)
{
    TSES session;
    session.EntrarComoMasterKey();
    EXPECT_EQ(session.NombreUsuario, QStringLiteral("MasterKey"));
    EXPECT_EQ(session.IdUsuario, 0);
    EXPECT_TRUE(session.TienePrivilegios(QStringLiteral("AGEPD")));
    EXPECT_FALSE(session.TienePrivilegios(QStringLiteral("S")));
}

TEST(SessionInstallation, RoomCountStaysWithinOneAndNinetyNine)
{
    for (const auto& [given, expected] : {std::pair{0, 1}, {1, 1}, {7, 7}, {99, 99}, {150, 99}}) {
        TSESInstalacion inst;
        inst.NumConsultas = given;
        EXPECT_EQ(TSES(inst).GetNumConsultas(), expected) << given;
    }
    EXPECT_EQ(TSES().GetNumConsultas(), 1);
}

TEST(SessionActivity, OneRunSharesOneActivityIdAndANewRunMakesAnother)
{
    TSES run1;
    const QString id = run1.SesionActividad();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^SES_[A-Z]{8}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(run1.SesionActividad(), id);
    TSES run2;
    EXPECT_NE(run2.SesionActividad(), id);
}

} // namespace
