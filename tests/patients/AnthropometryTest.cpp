// The derived items of the anthropometry record.
#include "patients/Anthropometry.h"

#include "core/DateText.h"
#include "core/RecordText.h"

#include <gtest/gtest.h>

#include <QMap>

#include <cmath>

namespace {

QString item(const QString& reg, const char* name)
{
    return GetRegStr(reg, QString::fromUtf8(name));
}

bool has(const QString& reg, const char* name)
{
    return reg.contains(u'|' + QString::fromUtf8(name) + u':');
}

const QString FullRecord = QStringLiteral(
    "|Tabla:Antropometria|Fecha:46000|Peso:80|Altura:180|Cintura:90|Cadera:100|Muslo:60|Gemelo:38|"
    "BrazoContraido:34|PliegueTriceps:12|PliegueSubescapular:15|PliegueSuprailiaco:18|PliegueBicipital:6|"
    "PlieguePantorrilla:10|PliegueSupraespinal:11|PliegueAbdominal:20|PliegueMusloMedio:14|DiametroHumero:7|"
    "DiametroFemur:10|DiametroMuñeca:5,8|");

TEST(Anthropometry, FatDistributionType)
{
    struct Case
    {
        bool man;
        double cc, cm;
        const char* type;
    };
    const Case cases[] = {
        {true, 1.05, 1.7, "Androide"}, {true, 0.95, 1.5, "Ginoide"},  {true, 1.0, 1.7, "Mixto"},
        {true, 1.0, 1.0, "Mixto"},     {false, 0.95, 1.5, "Androide"}, {false, 0.85, 1.3, "Ginoide"},
        {false, 0.95, 1.3, "Mixto"},   {true, 0.9, 0, ""},             {false, 0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TipologiaGrasa(c.man, c.cc, c.cm), QString::fromUtf8(c.type)) << c.man << " " << c.cc << " " << c.cm;
}

TEST(Anthropometry, FullRecordOfAMan)
{
    QString reg = FullRecord;
    CalculaAntropometria(reg, true, EncodeDate(1980, 5, 1));
    EXPECT_EQ(item(reg, "IndCC"), QStringLiteral("0,9"));
    EXPECT_EQ(item(reg, "IndCM"), QStringLiteral("1,5"));
    EXPECT_EQ(item(reg, "Tipologia"), QStringLiteral("Ginoide"));
    EXPECT_EQ(item(reg, "TipologiaImagen"), QStringLiteral("HGI"));
    EXPECT_FALSE(item(reg, "RiesgoCintura").isEmpty());
    EXPECT_TRUE(has(reg, "%MG4sk"));
    EXPECT_EQ(item(reg, "Suma6Pliegues"), QStringLiteral("82"));
    EXPECT_EQ(item(reg, "Suma7Pliegues"), QStringLiteral("100"));
    EXPECT_EQ(item(reg, "Suma8Pliegues"), QStringLiteral("106"));
    // 0.153 x 58 + 5.738 = 14.612
    EXPECT_EQ(item(reg, "PorMgFaulkner"), QStringLiteral("14,61"));
    // 82 x 0.097 + 3.64 = 11.594; 82 x 0.1051 + 2.585 = 11.2032
    EXPECT_EQ(item(reg, "PorMgYuhasz"), QStringLiteral("11,59"));
    EXPECT_EQ(item(reg, "PorMgCarter"), QStringLiteral("11,2"));
    EXPECT_EQ(item(reg, "MasaResidualWurch"), QStringLiteral("19,28"));
    EXPECT_TRUE(has(reg, "MasaOseaRocha"));
    // X = 38: -0.7182 + 5.5138 - 0.98192 + 0.0768208 = 3.8905
    EXPECT_EQ(item(reg, "Endomorfia"), QStringLiteral("3,89"));
    // 6.006 + 6.01 + 0.188 x 32.8 + 0.161 x 37 - 23.58 + 4.5 = 5.0594
    EXPECT_EQ(item(reg, "Mesomorfia"), QStringLiteral("5,06"));
    EXPECT_TRUE(has(reg, "Ectomorfia"));
}

TEST(Anthropometry, MissingInputsRemoveTheirItems)
{
    // Waist and hip without thigh: no type.
    QString reg = QStringLiteral("|Tabla:Antropometria|Cintura:90|Cadera:100|");
    CalculaAntropometria(reg, true, 0);
    EXPECT_EQ(item(reg, "IndCM"), QStringLiteral("0"));
    EXPECT_EQ(item(reg, "Tipologia"), QString());
    EXPECT_EQ(item(reg, "TipologiaImagen"), QStringLiteral("I"));
    // Only three folds: endomorphy, but no sums and no fat equations.
    reg = QStringLiteral("|PliegueTriceps:12|PliegueSubescapular:15|PliegueSupraespinal:11|");
    CalculaAntropometria(reg, false, 0);
    EXPECT_TRUE(has(reg, "Endomorfia"));
    for (const char* name : {"Suma6Pliegues", "PorMgFaulkner", "PorMgYuhasz", "PorMgCarter", "Mesomorfia", "Ectomorfia"})
        EXPECT_FALSE(has(reg, name)) << name;
    EXPECT_EQ(item(reg, "RiesgoCintura"), QStringLiteral("Bajo"));

    // Weight 0: no ectomorphy nor residual mass, fat mass 0, sums kept.
    reg = FullRecord;
    SetRegStr(reg, QStringLiteral("Peso"), QStringLiteral("0"));
    CalculaAntropometria(reg, true, EncodeDate(1980, 5, 1));
    EXPECT_FALSE(has(reg, "Ectomorfia"));
    EXPECT_FALSE(has(reg, "MasaResidualWurch"));
    EXPECT_EQ(item(reg, "MG4sk"), QStringLiteral("0"));
    EXPECT_TRUE(has(reg, "Suma8Pliegues"));

    // An old record whose derived items are now incomputable loses them.
    QString old = FullRecord;
    CalculaAntropometria(old, true, EncodeDate(1980, 5, 1));
    for (const char* fold : {"PliegueTriceps", "DiametroFemur", "Altura"})
        SetRegStr(old, QString::fromUtf8(fold), QStringLiteral("0"));
    CalculaAntropometria(old, true, EncodeDate(1980, 5, 1));
    for (const char* name : {"Suma6Pliegues", "PorMgFaulkner", "MasaOseaRocha", "Endomorfia", "Mesomorfia",
                             "Ectomorfia", "%MG4sk", "MG4sk"})
        EXPECT_FALSE(has(old, name)) << name;
}

TEST(Anthropometry, EctomorphyBelowTheCut)
{
    // HWR 38: weight so that 152 / weight^0.3333 = 38.
    const double peso = std::pow(152.0 / 38.0, 1 / 0.3333);
    QString reg = QStringLiteral("|Altura:152|");
    SetRegFloat(reg, QStringLiteral("Peso"), peso);
    CalculaAntropometria(reg, true, 0);
    EXPECT_EQ(item(reg, "Ectomorfia"), QStringLiteral("-0,04"));
}

TEST(Anthropometry, NumbersWithADecimalPointAreRead)
{
    QString reg = QStringLiteral("|Cintura:72.5|Cadera:100|Muslo:50|");
    CalculaAntropometria(reg, false, 0);
    EXPECT_EQ(item(reg, "IndCC"), QStringLiteral("0,725"));
}

TEST(Anthropometry, TheSaveCheckNamesTheFirstFieldThatIsNotANumber)
{
    QMap<QString, QString> edits;
    for (const AnthropometryField& f : AnthropometryFields())
        edits[QString::fromUtf8(f.item)] = QStringLiteral("0");
    const auto text = [&](const QString& item) { return edits.value(item); };
    EXPECT_EQ(PrimerCampoNoNumerico(text), nullptr);
    // Unchecked fields may hold anything.
    edits[QStringLiteral("PliegueAbdominal")] = QStringLiteral("x");
    edits[QStringLiteral("BrazoContraido")] = QString();
    EXPECT_EQ(PrimerCampoNoNumerico(text), nullptr);
    edits[QStringLiteral("Cintura")] = QStringLiteral("72.5");
    edits[QStringLiteral("DiametroMuñeca")] = QString();
    edits[QStringLiteral("Gemelo")] = QStringLiteral("3a");
    const AnthropometryField* bad = PrimerCampoNoNumerico(text);
    ASSERT_NE(bad, nullptr);
    EXPECT_STREQ(bad->label, "Gemelo");
    edits[QStringLiteral("Gemelo")] = QStringLiteral("33,5");
    EXPECT_STREQ(PrimerCampoNoNumerico(text)->item, "DiametroMuñeca");
}

} // namespace
