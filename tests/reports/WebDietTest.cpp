// The web diet: the selections it accepts, the file's bytes, the link's
// token (read back with the coder's reverse direction) and the messages.

#include "reports/DietReportRules.h"
#include "reports/WebDiet.h"
#include "core/Errors.h"
#include "core/Scramblers.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace dietreport;

TEST(WebDietTest, SelectionsRefusedAndAccepted)
{
    const struct
    {
        std::initializer_list<int> kinds;
        bool accepted;
    } cases[] = {
        {{12}, false},     // photo menu alone
        {{12, 3}, true},   // with the daily menu
        {{14}, false},     // meals planning without the days planning
        {{14, 8}, true},
        {{9}, true},       // the shopping list alone
        {{0}, false},      // the cover alone
        {{11, 13}, false},
        {{2, 7}, true},
    };
    for (const auto& c : cases) {
        // Built anew for each case with every kind off, so no selection leaks into the next one.
        std::array<bool, KindCount> k{};
        for (int i : c.kinds)
            k[size_t(i)] = true;
        // The message names just the first kind of the selection, so a failure on 12 or 14 may
        // belong to either of two cases.
        EXPECT_EQ(DietaWebAdmitida(k), c.accepted) << *c.kinds.begin();
    }
}

TEST(WebDietTest, FileNameAndBytes)
{
    // The diet's folder and extension are replaced, and characters that a file name cannot hold
    // are dropped while accents stay.
    EXPECT_EQ(FicheroDietaWeb("C:/Dietas/Lucía: semana?.VM11D"), "Menzora\\Lucía semana.VM11W");
    QStringList metadata;
    AnyadirMetadato(metadata, "Titulo", "Dieta de Lucía");
    AnyadirMetadato(metadata, "RecetaP:1:1", "Tortilla\r\ncon patatas");
    // Keys are compared without regard to case and the first value wins, so "Otro" is ignored. The
    // blank value after it adds no line either.
    AnyadirMetadato(metadata, "titulo", "Otro");
    AnyadirMetadato(metadata, "Vacio", "  ");
    metadata << "Final=Final";
    const QByteArray bytes = BytesDietaWeb(metadata);
    // The file is written in a single-byte encoding, where í is the byte ED. The literal is split
    // after it because the "a" that follows is also a hexadecimal digit and would be read as part
    // of the escape. Line breaks inside a value become <br>, since a real one would end the entry.
    EXPECT_EQ(bytes, QByteArray("Titulo=Dieta de Luc\xED" "a\r\nRecetaP:1:1=Tortilla<br>con patatas\r\nFinal=Final\r\n"));
}

TEST(WebDietTest, PyramidAndAllergenLegend)
{
    // Up to three decimals with a comma, zeros kept so the positions hold, and a bar after the
    // last value too.
    EXPECT_EQ(TextoPiramide({1, 2.5, 0.1234, 0, 3, 4, 5}), "1|2,5|0,123|0|3|4|5|");
    // The lookup answers with a name and a flag. A flag of true keeps the allergen out of the
    // legend, as does an id without an answer.
    const QString legend = TextoLeyendaAlergenos([](int id) -> std::optional<std::pair<QString, bool>> {
        if (id == 1894745)
            return std::make_pair(QStringLiteral("Gluten"), false);
        if (id == 1788934)
            return std::make_pair(QStringLiteral("Oculto"), true);
        if (id == 1771835)
            return std::make_pair(QStringLiteral("Sulfitos"), false);
        return std::nullopt;
    });
    EXPECT_EQ(legend, "1894745:Gluten|1771835:Sulfitos|");
}

TEST(WebDietTest, TokenWithAndWithoutThePasswordSetting)
{
    // A password is supplied but the setting is off, so it must not appear in the decoded token.
    const QString plain = TokenDietaWeb("1234", "10000001", false, "654321");
    EXPECT_EQ(LinkV2Code(plain, 1), "1234|10000001");
    const QString withPassword = TokenDietaWeb("1234", "10000001", true, "654321");
    EXPECT_EQ(LinkV2Code(withPassword, 1), "1234|10000001|654321");
    try {
        // With the setting on, an empty password is an error and not a token of two parts.
        TokenDietaWeb("1234", "10000001", true, "");
        FAIL() << "no password";
    } catch (const AppError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("E587ufp")) << e.what();
    }
    const QString link = LinkDietaWeb("portal.example.com", plain);
    EXPECT_EQ(link, "http://portal.example.com:9004/?VM=" + plain + ".END");
}

TEST(WebDietTest, TemplateByEmailAndWhatsApp)
{
    const QString t = "Nueva Dieta.<13>Esta es su dieta personalizada: %1";
    const MensajeEmailWeb m = MensajeEmailDietaWeb(t, "http://h:9004/?VM=X.END");
    // The text before <13> becomes the subject and the rest the body, so the mark itself
    // disappears. WhatsApp has no subject and keeps both parts, joined by CR LF.
    EXPECT_EQ(m.asunto, "Nueva Dieta.");
    EXPECT_EQ(m.cuerpo, "Esta es su dieta personalizada: http://h:9004/?VM=X.END");
    EXPECT_EQ(MensajeWhatsAppDietaWeb(t, "L"), "Nueva Dieta.\r\nEsta es su dieta personalizada: L");
    // The code depends on the channel and on what the template lacks, the break or the place of
    // the link.
    const struct
    {
        const char* plantilla;
        bool email;
        const char* code;
    } errors[] = {{"Sin salto %1", true, "E4195UFFRL"}, {"Sin link<13>", true, "E4197FFRL"},
                  {"Sin salto %1", false, "E3604UFFRL"}, {"Sin link<13>", false, "E3606FFRL"}};
    for (const auto& e : errors) {
        try {
            if (e.email)
                MensajeEmailDietaWeb(e.plantilla, "L");
            else
                MensajeWhatsAppDietaWeb(e.plantilla, "L");
            // Records the failure without leaving the test, so the remaining templates are still
            // tried.
            ADD_FAILURE() << e.plantilla;
        } catch (const AppError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(e.code)) << error.what();
        }
    }
}
