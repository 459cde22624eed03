// The web-portal links and the WhatsApp decision table.
#include "core/Errors.h"
#include "core/Scramblers.h"
#include "core/TextChecksums.h"
#include "shell/PatientLinks.h"
#include "support/LinkPayload.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

TEST(PatientLinks, PatientWebAreaLink)
{
    const QString link = PatientWebAreaLink("portal.example", "1234", "00000007", "secret1", true);
    EXPECT_TRUE(link.startsWith("http://portal.example:9006/?SW="));
    EXPECT_EQ(LinkPayload(link, "SW"), "1234|00000007|" + ChecksumText6("secret1"));
    EXPECT_FALSE(link.contains("secret1"));
    EXPECT_EQ(LinkPayload(PatientWebAreaLink("h", "1234", "00000007", "secret1", false), "SW"), "1234|00000007");
    // A password that stays out of the link need not exist.
    EXPECT_EQ(LinkPayload(PatientWebAreaLink("h", "1234", "00000007", "", false), "SW"), "1234|00000007");
    try {
        PatientWebAreaLink("h", "1", "2", "12345", true);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith("E587ufm"));
    }
    EXPECT_THROW(PatientWebAreaLink("", "1", "2", "123456", true), AppError);
}

TEST(PatientLinks, WebAgendaLinkCarriesUserOnlyWithPrivilegeW)
{
    EXPECT_EQ(LinkPayload(WebAgendaLink("h", "55", true, 9), "AW"), "55|9|" + ChecksumText6("55|9|"));
    EXPECT_EQ(LinkPayload(WebAgendaLink("h", "55", true, 0), "AW"), "55|" + ChecksumText6("55|"));
    EXPECT_EQ(LinkPayload(WebAgendaLink("h", "55", false, 9), "AW"), "55|" + ChecksumText6("55|"));
    EXPECT_TRUE(WebAgendaLink("h", "55", false, 9).startsWith("http://h:9003/?AW="));
}

TEST(PatientLinks, PortalHostTakesOnlyAPlainHost)
{
    EXPECT_EQ(PortalHost("portal.example.com", false), "portal.example.com");
    EXPECT_EQ(PortalHost("anything", true), "127.0.0.1");
    for (const char* bad : {"evil.com/x?", "user@host", "host:80", "http://h", "", "-h", "a b"})
        EXPECT_EQ(PortalHost(bad, false), "") << bad;
}

TEST(PatientLinks, WhatsAppDecisionTable)
{
    struct Case
    {
        const char* phone;
        bool withPatient;
        bool openNow;
        const char* digits;
        const char* buttons;
    };
    const Case cases[] = {
        {"+34 600 11 22 33", false, true, "34600112233", ""},
        {"34600112233", true, true, "34600112233", ""},
        {"+1 555 123 4567", false, true, "15551234567", ""},
        {"600112233", true, false, "34600112233", "Cancela|Editar|Añadir"},
        {"600112233", false, false, "34600112233", "Cancela|Añadir"},
        {"60011223", true, false, "", "Cancela|Editar"},
        {"60011223", false, false, "", "Cancela"},
        {"", true, false, "", "Cancela|Editar"},
    };
    for (const Case& c : cases) {
        const WhatsAppDecision d = DecideWhatsApp(QString::fromUtf8(c.phone), c.withPatient);
        SCOPED_TRACE(c.phone);
        EXPECT_EQ(d.openNow, c.openNow);
        EXPECT_EQ(d.digits, c.digits);
        EXPECT_EQ(d.buttons.join('|'), QString::fromUtf8(c.buttons));
    }
    const WhatsAppDecision d = DecideWhatsApp("600112233", true);
    EXPECT_EQ(WhatsAppAnswer(d, 2), "Editar");
    EXPECT_EQ(WhatsAppAnswer(d, 3), "Añadir");
    EXPECT_EQ(WhatsAppAnswer(d, 1), "");
    EXPECT_EQ(WhatsAppAnswer(d, 0), "");
}

TEST(PatientLinks, WhatsAppTextIsPercentEncoded)
{
    EXPECT_EQ(WhatsAppText("(Ref:1/2) Mi consulta es... \n&x=#"), "%28Ref%3A1%2F2%29%20Mi%20consulta%20es...%20%0A%26x%3D%23");
    EXPECT_EQ(WhatsAppText("ñ"), "%C3%B1");
}

} // namespace
