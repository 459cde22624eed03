// The variables of the file page's texts worked out from a patient state:
// names in any case (the segmental family only as written), unknown names
// in red, the waist rule, the cut-off cases, the number formats of the
// forced regional settings, the InBody ranges and their defaults.
#include "filepage/AssessmentVariables.h"

#include "shell/PatientPageState.h"

#include <QStringList>

#include <map>

#include <gtest/gtest.h>

namespace {

// Builds a reading of 180 fields joined by "#", with "0" in those not given. The keys count from
// 1, so {158, "23"} lands in out[157]; a key outside 1 to 180 would index past the list. Key 1
// would replace the "12" set below.
QString InBodySerial(std::map<int, QString> fields)
{
    QStringList out(180, QStringLiteral("0"));
    out[0] = QStringLiteral("12");
    for (const auto& [n, v] : fields)
        out[n - 1] = v;
    return out.join(u'#');
}

// One row of the table: a variable's name, the patient state it is worked out from and the text
// expected. criterio comes last with a default, so rows that don't depend on it can leave it out.
struct Case
{
    const char* name;
    PatientPageState state;
    const char* expected;
    int criterio = 0;
};

// The base state the other helpers build on. Records are "|Name:value|" texts with a decimal
// comma. The birth date and the selected date are 17300 days apart, a little over 47 years, so the
// patient is an adult.
PatientPageState Man(const QString& bio, const QString& antro = QString())
{
    PatientPageState s;
    s.Ficha_EsMasculino = true;
    s.RegBioimpedancia = bio;
    s.RegAntropometria = antro;
    s.Ficha_FechaEnQueNacio = 29000;
    s.setFechaRegistroSel(46300);
    return s;
}

// Differs from Man in the sex alone, so when the same record gives another result in the table,
// the sex is what changed it.
PatientPageState Woman(const QString& bio, const QString& antro = QString())
{
    PatientPageState s = Man(bio, antro);
    s.Ficha_EsMasculino = false;
    return s;
}

// With an empty map the range fields stay "0", which is how the table reaches the default limits.
PatientPageState InBody(const QString& bio, std::map<int, QString> fields)
{
    PatientPageState s = Man(bio);
    s.EsInBody = true;
    s.SerialBioimpedancia = InBodySerial(std::move(fields));
    return s;
}

TEST(AssessmentVariables, Table)
{
    // The figures are chosen for round results against a weight of 80: MG 20 is 25%, MLG 60 is 75%
    // and ACT 44 is 55%. AEC 17,6 over ACT 44 gives 0,40.
    const QString bio = QStringLiteral("|Peso:80|MG:20|MLG:60|ACT:44|AEC:17,6|IMC:24,7|PorGrasaVisceral:13|MB:1650|");
    // An upper value of 30 against 20 for the legs gives 30 / 50 = 60,0% and 20 / 50 = 40,0%.
    // Adding up the five fields would instead give 90 / 130, or 69,2%.
    const QString seg = QStringLiteral("|trbfp:30|labfp:30|rabfp:30|llbfp:20|rlbfp:20|");
    // Several rows pin a limit. A value equal to the upper limit already counts as above it: IMC
    // 25 and AEC 15 both give "Alto". The lean range is the fat range taken from 100, so 10 to 20
    // becomes 80 to 90. Against the bone reference of 1,95, a gap of 0,95 is still "dentro", while
    // 1,05 below and 1,15 above are outside.
    const Case cases[] = {
        {"Peso", Man(bio), "80"},
        {"pEsO", Man(bio), "80"},
        {"PorFat", Man(bio), "25"},
        {"PORFFM", Man(bio), "75"},
        {"PorTBW", Man(bio), "55"},
        {"AECACT", Man(bio), "0,40"},
        {"MB", Man(bio), "1.650"},
        {"MB", Man(QString()), "0.000"},
        {"EstIGV", Man(bio), "Bajo"},
        {"EstIGV", Man(QStringLiteral("|PorGrasaVisceral:13,5|")), "Alto"},
        {"LOSHOMLASMUJ", Woman(bio), "las mujeres"},
        {"DENTROFUERATBW", Man(bio), "dentro"},
        {"PORTBWMIN", Man(bio), "50"},
        {"PORTBWMAX", Woman(bio), "60"},
        // Segmental fat: trunk and arms 30, legs 20.
        {"418SUPINF", Man(seg), "superior"},
        {"418SUPINF2", Man(seg), "inferior"},
        {"418PMC/TB", Man(seg), "en brazos, tronco y abdomen"},
        {"418POR", Man(seg), "60,0%"},
        {"418RES", Man(seg), "40,0%"},
        {"418POR", Man(QString()), "0,0%"},
        {"418supinf", Man(seg), "<red>418supinf?</red>"},
        {"NoExiste", Man(bio), "<red>NoExiste?</red>"},
        // The waist rule; no anthropometry keeps the red default.
        {"RiexPerCin", Man(bio), "<red>RiexPerCin?</red>"},
        {"CmCin", Man(bio), "0"},
        {"CmCin", Man(bio, QStringLiteral("|Cintura:92,5|")), "92,5"},
        {"RiexPerCin", Man(bio, QStringLiteral("|Cintura:90|")), "Bajo"},
        {"RiexPerCin", Man(bio, QStringLiteral("|Cintura:96|")), "Normal"},
        {"RiexPerCin", Man(bio, QStringLiteral("|Cintura:103|")), "Alto"},
        {"RiexPerCin", Woman(bio, QStringLiteral("|Cintura:91|")), "Alto"},
        // Bone mass against the reference (a woman under 50 kg: 1,95).
        {"MoEstado", Woman(QStringLiteral("|Peso:45|MasaOsea:2,9|")), "dentro"},
        {"MoEstado", Woman(QStringLiteral("|Peso:45|MasaOsea:3,1|")), "por encima"},
        {"MoEstado", Woman(QStringLiteral("|Peso:45|MasaOsea:0,9|")), "por debajo"},
        // The body-mass index of an InBody reading: its own range, 18,5 and
        // 25 when the fields are 0; other analysers give "???".
        {"EstadoIMCib", InBody(QStringLiteral("|IMC:24,9|"), {}), "Normal"},
        {"EstadoIMCib", InBody(QStringLiteral("|IMC:25|"), {}), "Alto"},
        {"EstadoIMCib", InBody(QStringLiteral("|IMC:18,4|"), {}), "Bajo"},
        {"EstadoIMCib", InBody(QStringLiteral("|IMC:22|"), {{158, "23"}, {157, "27"}}), "Bajo"},
        {"EstadoIMCib", Man(QStringLiteral("|IMC:22|")), "???"},
        {"AECESTADO", InBody(QStringLiteral("|AEC:10|ACT:40|"), {{146, "12"}, {145, "15"}}), "Bajo"},
        {"AECESTADO", InBody(QStringLiteral("|AEC:15|ACT:40|"), {{146, "12"}, {145, "15"}}), "Alto"},
        {"PORFATREC", InBody(bio, {{169, "10"}, {170, "20"}}), "entre el 10 y el 20%"},
        {"PORFFMREC", InBody(bio, {{169, "10"}, {170, "20"}}), "entre el 80 y el 90%"},
        {"ConFat", InBody(QStringLiteral("|PorFat:25|"), {{169, "10"}, {170, "20"}}), "Alto"},
        {"ConFFM", InBody(QStringLiteral("|PorFat:25|"), {{169, "10"}, {170, "20"}}), "Bajo"},
        {"EscalaIMC", Man(bio), "Criterio SEEDO 2000", 1},
        {"EscalaIMC", Man(bio), "<red>EscalaIMC?</red>", 7},
    };
    for (const Case& c : cases) {
        // A new context for each row keeps one row's settings from reaching the next. It holds a
        // pointer to the state, which stays valid because the cases array outlives the loop.
        VariableContext context;
        context.state = &c.state;
        context.criterioObesidad = c.criterio;
        EXPECT_EQ(CalculaVariable(QString::fromUtf8(c.name), context), QString::fromUtf8(c.expected))
            << c.name << " / " << c.state.RegBioimpedancia.toStdString();
    }
}

TEST(AssessmentVariables, FatClassesFollowTheCutOffs)
{
    // A 46-year-old man: the fat class and the lean-mass class are mirror
    // images, and the range text holds the two cut-offs.
    PatientPageState s = Man(QStringLiteral("|Peso:80|MG:8|PorFat:10|"));
    VariableContext c;
    c.state = &s;
    // The checks look at the shape of the text, not its numbers, so they hold if the cut-offs are
    // changed.
    const QString rango = CalculaVariable(QStringLiteral("PORFATREC"), c);
    EXPECT_TRUE(rango.startsWith(QStringLiteral("entre el "))) << rango.toStdString();
    EXPECT_TRUE(rango.endsWith(u'%'));
    const QString fat = CalculaVariable(QStringLiteral("ConFat"), c);
    const QString lean = CalculaVariable(QStringLiteral("ConFFM"), c);
    // Maps each fat class to the lean class expected with it: much fat means little lean mass, so
    // "Obesidad" pairs with "Deficiente".
    const std::map<QString, QString> mirror = {{"Bajo", "Alto"}, {"Saludable", "Saludable"}, {"Alto", "Bajo"},
                                               {"Obesidad", "Deficiente"}};
    // Has to be an ASSERT: with an unlisted class, mirror.at() on the next line would throw.
    ASSERT_TRUE(mirror.count(fat)) << fat.toStdString();
    EXPECT_EQ(lean, mirror.at(fat));
    // The sport-nutrition cut-offs give their own range.
    c.UsarGrasaDir = true;
    EXPECT_TRUE(CalculaVariable(QStringLiteral("PORFATREC"), c).startsWith(QStringLiteral("entre el ")));
}

// The two records hold different values under similar names, so the result shows which one was
// read: 30 from the bioimpedance record, 22,5 from the weight control record.
TEST(AssessmentVariables, WeightControlElementReadsItsOwnRecord)
{
    PatientPageState s = Man(QStringLiteral("|IMC:30|Peso:90|"));
    s.RegControlDePeso = QStringLiteral("|Imc:22,5|Peso:70|");
    VariableContext c;
    c.state = &s;
    c.alturaCm = 170;
    EXPECT_EQ(CalculaVariable(QStringLiteral("IMC"), c), QStringLiteral("30"));
    // Kept from before the element name is set, to compare with the class found afterwards for
    // 22,5.
    const QString obeso = CalculaVariable(QStringLiteral("EstadoIMC"), c);
    // Naming the element being drawn is what switches the source; the state and the variable asked
    // for stay the same.
    c.elementoEnRender = QStringLiteral("PtImc2t");
    EXPECT_EQ(CalculaVariable(QStringLiteral("IMC"), c), QStringLiteral("22,5"));
    EXPECT_NE(CalculaVariable(QStringLiteral("EstadoIMC"), c), obeso);
    // Words are translated through the hook.
    c.tra = [](const QString& t) { return QStringLiteral("T:") + t; };
    EXPECT_EQ(CalculaVariable(QStringLiteral("LOSHOMLASMUJ"), c), QStringLiteral("T:los hombres"));
}

// Text put in for a variable is not searched again, so a value that happens to contain brackets
// appears as it is and cannot start a loop.
TEST(AssessmentVariables, SubstitutionIsOnePass)
{
    const auto calc = [](const QString& n) {
        return n == QStringLiteral("A") ? QStringLiteral("[B]") : QStringLiteral("<") + n + QStringLiteral(">");
    };
    // The later rows cover unpaired brackets: a "[" with no "]" after it is copied with the rest
    // of the text, and a "]" on its own is ordinary text. "[]" is still a variable, looked up with
    // an empty name.
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"x [A] y", "x [B] y"},
        {"[B][C]", "<B><C>"},
        {"abierto [B sin fin", "abierto [B sin fin"},
        {"[B] y [", "<B> y ["},
        {"] suelto [B]", "] suelto <B>"},
        {"[]", "<>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SustituyeVariables(QString::fromUtf8(c.text), calc), QString::fromUtf8(c.expected)) << c.text;
}

} // namespace
