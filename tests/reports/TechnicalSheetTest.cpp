// The diet's technical sheet: exclusion lists, ranges and distributions,
// the exercise plan's weekly average, sport-mode dish premises and the
// light PDF without tags.

#include "reports/TechnicalSheet.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace dietreport;

namespace {

// A small bank that answers for recipes, ingredients and allergens, told apart by the kind letter.
// No value means that the id is unknown, which the sheet prints as "Desconocida" with the token.
std::optional<QString> Recetas(QChar kind, const QString& id)
{
    if (kind == u'R' && id == "12")
        return QStringLiteral("Paella");
    if (kind == u'R' && id == "7")
        return QStringLiteral("Gazpacho");
    if (kind == u'I' && id == "5")
        return QStringLiteral("Huevo");
    if (kind == u'A' && id == "1892035")
        return QStringLiteral("Cacahuete");
    return std::nullopt;
}

// Returns each text unchanged, so the expectations can be written in Spanish.
const Traductor Same = [](const QString& s) { return s; };

// Builds a range condition on one nutrient. The default format "0" prints whole numbers, and the
// real value is the figure the sheet shows in brackets.
CondicionFicha Rango(int id, const QString& nombre, double min, double max, double real, const QString& formato = "0")
{
    CondicionFicha c;
    c.cca.Nut.Id = id;
    c.cca.Nut.Nombre = nombre;
    c.cca.Nut.Formato = formato;
    c.cca.SetTipo(tcRangoNutriente_Q11);
    c.cca.Min = min;
    c.cca.Max = max;
    c.cca.Real = real;
    return c;
}

} // namespace

TEST(TechnicalSheetTest, ExclusionLists)
{
    // Exclusions are tokens made of a kind letter and an id, joined by dots. Tokens of another
    // kind are skipped, and if none is left the text is "Ninguna". "y" goes before the last name
    // and commas between the others. An unknown or non-numeric id keeps its token, so the reader
    // still sees that something is excluded.
    const struct
    {
        const char* exclusiones;
        QChar kind;
        const char* expected;
    } cases[] = {
        {"", u'R', "<i>Ninguna.</i>"},
        {"I5", u'R', "<i>Ninguna.</i>"},
        {"R12.R7", u'R', "Paella y Gazpacho."},
        {"R12.R7.R99", u'R', "Paella, Gazpacho y (Desconocida R99)."},
        {"I5", u'I', "Huevo."},
        {"RX", u'R', "(Desconocida RX)."},
        {"AEG5.GEN2", u'A', "<i>Ninguna.</i>"}, // interaction lists are no allergens
        {"AEG5.A1892035", u'A', "Cacahuete."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObtenerTextoExclusiones(QString::fromUtf8(c.exclusiones), c.kind, Recetas, Same), QString::fromUtf8(c.expected))
            << c.exclusiones;
    // A token in the diet and in the patient's record is listed once.
    const QString all = ExclusionesEnVigor("R12.R7", "R7.I5", "");
    EXPECT_EQ(ObtenerTextoExclusiones(all, u'R', Recetas, Same), "Paella y Gazpacho.");
}

TEST(TechnicalSheetTest, RangesDistributionsAndTheBank)
{
    FichaTecnicaEntrada in;
    in.banco = "Demo.BDA";
    in.nombre = Recetas;
    in.numDias = 2;
    in.strY = " y ";
    // These four ranges cover the four wordings. Two real limits give "entre", a minimum of 0
    // gives "menor a", a maximum of 999999 gives "mayor a", and both extremes together give
    // "libre". Prótidos is printed in percent while Sodio and Fibra are not.
    in.condiciones.push_back(Rango(2, "Prótidos", 15, 20, 17));
    in.condiciones.push_back(Rango(1, "Energía", 0, 999999, 1800));
    in.condiciones.push_back(Rango(20, "Sodio", 0, 2000, 1500));
    in.condiciones.push_back(Rango(21, "Fibra", 25, 999999, 30));
    CondicionFicha reparto;
    reparto.cca.Nut.Id = 1;
    reparto.cca.Nut.Nombre = "Energía";
    reparto.cca.SetTipo(tcRepartoComidas_Q11);
    // Meal slot 0 has a target of 20 and slot 2 has none, so slot 2 is printed as "libre". The
    // shares in brackets come from the totals: 250 / 1000 = 25% and 750 / 1000 = 75%.
    reparto.cca.RepCom[0] = 20;
    reparto.totalComida[0] = 250;
    reparto.totalComida[2] = 750;
    reparto.totalDia = 1000;
    in.condiciones.push_back(reparto);
    // Slot 1 is not in use and is left out of the distribution; the slots keep their own numbers,
    // which is why the name function is asked for 0 and 2.
    in.comidasEnUso[0] = in.comidasEnUso[2] = true;
    in.nombreComida = [](int slot) { return slot == 0 ? QStringLiteral("Desayuno") : QStringLiteral("Almuerzo"); };
    const QString s = ObtenerFichaTecnica(in);
    EXPECT_TRUE(s.startsWith("\rBanco de Datos:  <b>Demo.BDA</b>\r\r")) << s.toStdString();
    EXPECT_TRUE(s.contains("<b>Alérgenos: </b><i>Ninguna.</i>\r")) << s.toStdString();
    EXPECT_TRUE(s.contains("<b>Recetas: </b><i>Ninguna.</i>\r")) << s.toStdString();
    EXPECT_TRUE(s.contains("<b>Tipología: </b><i>Ninguna.</i>\r\r")) << s.toStdString();
    EXPECT_TRUE(s.contains("<b>Prótidos</b>, entre 15% y 20% (17%)\r")) << s.toStdString();
    EXPECT_TRUE(s.contains("<b>Energía</b>, libre (1800)\r")) << s.toStdString();
    EXPECT_TRUE(s.contains("<b>Sodio</b>, menor a 2000 (1500)\r")) << s.toStdString();
    EXPECT_TRUE(s.contains("<b>Fibra</b>, mayor a 25 (30)\r")) << s.toStdString();
    EXPECT_TRUE(s.contains("con reparto: Desayuno = 20% (25%), Almuerzo = <i>libre</i> (75%).\r\n")) << s.toStdString();
    EXPECT_TRUE(s.endsWith("\r<b><u>Valores Bromatológicos (Media Diaria):</u></b>")) << s.toStdString();
    // With no exercise plan and no diet in the input, these sections vanish together with their
    // headings.
    EXPECT_FALSE(s.contains("Plan de Ejercicios"));
    EXPECT_FALSE(s.contains("Premisas Plato"));

    // The patient's allergens are listed among the exclusions, by their names.
    in.exclusiones = ExclusionesEnVigor("R12", "A1892035.A77", "");
    const QString allergic = ObtenerFichaTecnica(in);
    EXPECT_TRUE(allergic.contains("<b>Familias de Ingredientes: </b><i>Ninguna.</i>\r<b>Alérgenos: </b>Cacahuete y "
                                  "(Desconocida A77).\r<b>Ingredientes: </b>"))
        << allergic.toStdString();
    EXPECT_TRUE(allergic.contains("<b>Recetas: </b>Paella.\r")) << allergic.toStdString();

    // The input is otherwise unchanged, so the light sheet carries the same wording as before,
    // just without the bold marks.
    in.pdfLigero = true;
    const QString light = ObtenerFichaTecnica(in);
    EXPECT_FALSE(light.contains('<') && light.contains("<b>")) << light.toStdString();
    EXPECT_TRUE(light.contains("Prótidos, entre 15% y 20% (17%)")) << light.toStdString();
}

TEST(TechnicalSheetTest, ExercisePlanAverageAndSportPremises)
{
    FichaTecnicaEntrada in;
    // The week has seven positions and a dash is a day without exercise. Three days at 300 kcal
    // make 900, and 900 / 7 = 128.6, printed as 129: the average is over the whole week, not over
    // the training days.
    in.ejercicios = std::vector<EjercicioFicha>{{"Correr", 30, "L-X-V--", 300}};
    TDieta_Q11 dieta;
    dieta.Comidas = {cDesayuno_Q11};
    dieta.Platos.assign(1, std::vector<tPlato>(1));
    // One meal, one day and one dish. Entry 1 holds target, real value and error, and is printed
    // as Prótidos with the error rounded to -6,67%. The entries left at their defaults produce no
    // line, as the last check on kCalorías shows.
    dieta.Platos[0][0].PremisasPlato[1] = {30, 28, -6.666f};
    // The input keeps a pointer, so the diet has to stay alive through both calls.
    in.dieta = &dieta;
    in.nombreComida = [](int) { return QStringLiteral("Desayuno"); };
    in.nombreDia = [](int) { return QStringLiteral("Lunes"); };
    QString s = ObtenerFichaTecnica(in);
    EXPECT_TRUE(s.contains("<b>Ejercicio:</b> CORRER durante 30 minutos (L-X-V--) con un consumo de 300 kcal/día\r\n")) << s.toStdString();
    EXPECT_TRUE(s.contains("Con un consumo medio por día de la semana de <b>129 kcal</b>\r\n\r\n")) << s.toStdString();
    EXPECT_FALSE(s.contains("Premisas Plato")) << "outside sport mode";
    // The diet was already set in the first call; this switch alone brings the dish premises out.
    in.modoDeportivo = true;
    s = ObtenerFichaTecnica(in);
    EXPECT_TRUE(s.contains("\r\nPremisas Plato:\r\n\r\n   Ingesta: Desayuno / Lunes\r\n")) << s.toStdString();
    EXPECT_TRUE(s.contains("      Prótidos:   Objetivo = 30 g.   Real = 28 g.   Error = -6,67%\r\n")) << s.toStdString();
    EXPECT_FALSE(s.contains("kCalorías"));
}

TEST(TechnicalSheetTest, ColumnsSplitTotalsAndFamilyIntake)
{
    // With three totals, two go to the first column and one to the second. 80.25 is exact in
    // binary and must print as 80,3, so halves are rounded up and not to the even digit.
    const std::vector<TotalFicha> totales = {{"Energía", "0", 1800}, {"Prótidos", "0.0", 80.25}, {"Lípidos", "0.0", 60}};
    const std::vector<FilaResFam> familias = {{3, "Verduras y hortalizas de temporada", 500}, {2, "Carnes", 300}, {1, "Lácteos", 200}};
    const auto [c1, c2] = ColumnasFichaTecnica(totales, familias, 1000,
                                               [](const QString& key, const QString& def) { return def.isEmpty() ? key : def; });
    // In both columns the families start on the fifth line: here after two totals, a blank line
    // and the heading, in the second column after one total and the extra line breaks. Changing
    // the number of breaks would put the two columns out of step.
    EXPECT_TRUE(c1.startsWith("<b>Energía</b>, 1800\r<b>Prótidos</b>, 80,3\r\r<b><u>Ingesta Total por Familias:</u></b>\r"))
        << c1.toStdString();
    // Three families: record numbers 3 and 2 (most grams) in column 1, the last in column 2.
    EXPECT_TRUE(c1.contains("50,00% de <b>Verduras y hortalizas de tem.</b> (500\u00a0gr.)\r30,00% de <b>Carnes</b> (300\u00a0gr.)\r\n\r"))
        << c1.toStdString();
    EXPECT_TRUE(c1.endsWith("Resultados obtenidos con la información disponible\ren la base de datos actual."));
    EXPECT_EQ(c2, "<b>Lípidos</b>, 60,0\r\r\r\r20,00% de <b>Lácteos</b> (200\u00a0gr.)\r");
    // No grams at all: shares of 0.
    const auto empty = ColumnasFichaTecnica({}, {{1, "A", 0}}, 0, [](const QString& k, const QString& d) { return d.isEmpty() ? k : d; });
    EXPECT_TRUE(empty.first.contains("0,00% de <b>A</b> (0\u00a0gr.)")) << empty.first.toStdString();
    // Summed grams carry long fractions: whole grams with thousands marks.
    const auto raw = ColumnasFichaTecnica({}, {{1, "A", 6940.15116640634}}, 6940.15116640634,
                                          [](const QString& k, const QString& d) { return d.isEmpty() ? k : d; });
    EXPECT_TRUE(raw.first.contains("100,00% de <b>A</b> (6.940\u00a0gr.)")) << raw.first.toStdString();
}
