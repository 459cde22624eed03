// Fixed lists, display units, "|"-list normalising, the palette, the
// WhatsApp link and the default patient web password.
#include "core/ProcessHooks.h"
#include "core/ColourScheme.h"
#include "core/CommandLine.h"
#include "core/Errors.h"
#include "core/MessagingLinks.h"
#include "core/SharedLists.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(SharedLists, FixedListsInOrder)
{
    EXPECT_EQ(DiasDeLaSemana().first(), QStringLiteral("Lunes"));
    EXPECT_EQ(DiasDeLaSemana().at(2), QStringLiteral("Miércoles"));
    EXPECT_EQ(DiasDeLaSemana().last(), QStringLiteral("Domingo"));
    EXPECT_EQ(EstadosDePaciente().size(), IconosDeEstado().size());
    EXPECT_EQ(IconosDeEstado().at(EstadosDePaciente().indexOf(QStringLiteral("Alerta"))), QStringLiteral("BolaRoja"));
    EXPECT_EQ(FormasDePago().first(), QStringLiteral("- - -"));
    EXPECT_EQ(FormasDePago().size(), 6);
    EXPECT_EQ(TiposDeDocumento(), (QStringList{QStringLiteral("Cualquiera"), QStringLiteral("Recibo"), QStringLiteral("Factura")}));
}

TEST(SharedLists, PipeNormalize)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"a||c", "|a||c|"}, {"", ""}, {"|", ""}, {"|a|b|", "|a|b|"}, {"a", "|a|"}, {"||", "||"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PipeNormalize(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
}

TEST(SharedLists, DisplayUnits)
{
    EXPECT_EQ(HeightText(QStringLiteral("0"), QStringLiteral(" cm"), 172.4), QStringLiteral("172 cm"));
    EXPECT_EQ(WeightText(QString(), QStringLiteral(" kg"), true, 70.24), QStringLiteral("70,2 kg"));
    EXPECT_EQ(WeightText(QStringLiteral("0.00"), QString(), false, 70.256), QStringLiteral("70,26"));
    EXPECT_EQ(GramsWeightText(QString(), QStringLiteral(" g "), false, 150), QStringLiteral("150,0 g"));
    EXPECT_EQ(HeightForDisplay(180.5), 180.5);
    EXPECT_EQ(WeightForDisplay(80.5), 80.5);
    EXPECT_TRUE(OldVersionDataFolder().endsWith(QStringLiteral("Velmora/Orvane/8/")));
}

TEST(Palette, StartValuesAndSchemeInForce)
{
    const TPalette start = StartPalette();
    EXPECT_EQ(start.ColorLinea, QColor(168, 203, 255));
    EXPECT_EQ(start.ColorRelleno, QColor(189, 216, 255));
    EXPECT_EQ(start.ColorTexto, QColor(117, 122, 191));

    AplicaColores();
    const TPalette& p = Palette();
    EXPECT_EQ(p.ColorBoton, QColor(229, 229, 229));
    EXPECT_EQ(p.ColorBotonInactivo, p.ColorBoton);
    EXPECT_EQ(p.ColorDialogo, QColor(246, 249, 252));
    EXPECT_EQ(p.ColorLinea, QColor(80, 138, 178));
    EXPECT_EQ(p.ColorCabecera, p.ColorPrincipal);
    EXPECT_EQ(p.ColorFoco, QColor(138, 177, 204));
    EXPECT_EQ(p.ColorIconMain2, QColor(51, 51, 51));
    // Labels keep the main colour's hue and saturation at the lightness of (128, 0, 0).
    EXPECT_EQ(p.ColorTextoEtiquetas.hslHue(), p.ColorPrincipal.hslHue());
    EXPECT_NEAR(p.ColorTextoEtiquetas.lightnessF(), QColor(128, 0, 0).lightnessF(), 0.01);
}

TEST(MessagingLinks, ShortClickToChatForm)
{
    EXPECT_EQ(WhatsAppLink(QStringLiteral("34600111222"), QStringLiteral("Hola%20Ana")),
              QStringLiteral("https://wa.me/34600111222/?text=Hola%20Ana"));
}

TEST(MessagingLinks, UnderDebugTheLinkIsShownNotOpened)
{
    QStringList shown;
    Hooks().showText = ([&](const QString&, const QString& text) { shown << text; });
    tMyCommandLine& options = MyCommandLine();
    options.InicializaTRV();
    options.Elementos.append({QStringLiteral("Debug"), true});
    OpenWhatsAppLink(QStringLiteral("34600111222"), QStringLiteral("Hola"));
    options.Elementos.removeLast();
    Hooks().showText = nullptr;
    EXPECT_EQ(shown, QStringList{QStringLiteral("https://wa.me/34600111222/?text=Hola")});
}

class PatientKey : public ::testing::Test
{
protected:
    void SetUp() override { saved = GetPatientKeySettings(); }
    void TearDown() override { SetPatientKeySettings(saved); }
    PatientKeySettings saved;
};

TEST_F(PatientKey, DerivedFromTheIdWithTheInstallationSettings)
{
    SetPatientKeySettings({QStringLiteral("ABCDEFGHIJKLMNOPQabcdefghijklmnopq"), 0});
    // "12345678": codes 49..56 sum to 420; 420 reduces to 12 ("L"), then
    // each step adds the code of the id's character.
    const QString key = ClavePacientePorDefecto(QStringLiteral("12345678"));
    EXPECT_EQ(key.size(), 8);
    EXPECT_EQ(key.at(0), u'L');
    // 12 + 49 = 61 -> 27 ("j"); 27 + 50 = 77 -> 9 ("I").
    EXPECT_EQ(key.mid(1, 2), QStringLiteral("jI"));
    EXPECT_EQ(key, ClavePacientePorDefecto(QStringLiteral("12345678")));

    // Another installation's settings give another password.
    SetPatientKeySettings({QStringLiteral("ABCDEFGHIJKLMNOPQabcdefghijklmnopq"), 5});
    EXPECT_NE(key, ClavePacientePorDefecto(QStringLiteral("12345678")));
    EXPECT_EQ(ClavePacientePorDefecto(QStringLiteral("12345678")).at(0), u'Q');
}

TEST_F(PatientKey, RefusesBadIdsAndSettings)
{
    for (const QString& id : {QStringLiteral("1234567"), QStringLiteral("123456789"), QString()}) {
        try {
            ClavePacientePorDefecto(id);
            ADD_FAILURE() << id.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("E200ugb: Invalid Key Long."));
        }
    }
    EXPECT_THROW(SetPatientKeySettings({QStringLiteral("ABC"), 1}), AppError);
    EXPECT_THROW(SetPatientKeySettings({QStringLiteral("AACDEFGHIJKLMNOPQabcdefghijklmnopq"), 1}), AppError);
    EXPECT_THROW(SetPatientKeySettings({QStringLiteral("ABCDEFGHIJKLMNOPQRabcdefghijklmnop"), 1}), AppError);
    EXPECT_THROW(SetPatientKeySettings({QStringLiteral("ABCDEFGHIJKLMNOPQabcdefghijklmnopq"), -1}), AppError);
    EXPECT_EQ(GetPatientKeySettings().Tabla, saved.Tabla);

    // The default table is a valid one: 34 distinct letters.
    const QString table = saved.Tabla;
    EXPECT_EQ(QSet<QChar>(table.begin(), table.end()).size(), 34);
}

} // namespace
