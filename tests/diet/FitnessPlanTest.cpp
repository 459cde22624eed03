/*
 * Checks the plan behind the fitness diets: the table of training kinds with its grams, the
 * placing of a dropped kind in the day's three slots, the upkeep of the day list, the saved text,
 * and the codes and words used to look up templates and recipes. Soltar and PonContenido fill a
 * plan, CompruebaDiasCompletos tests it for gaps, and EscribePVMF11 and LeePVMF11 write and read
 * it. Days, slots and kinds count from 0 in the code, while the error messages count days from 1.
 */
#include "diet/FitnessPlan.h"

#include "core/Errors.h"
#include "support/QStringPrinter.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace Fitness;

TEST(FitnessPlan, KindsTableAndGramsByBand)
{
    // An assertion that ends the test, because the lines below index the table directly.
    ASSERT_EQ(FormatosFitness().size(), 33u);
    EXPECT_EQ(FormatosFitness()[3].Nombre, QStringLiteral("Fuerza Inicio 45 Min."));
    EXPECT_EQ(FormatosFitness()[21].VectorIcon, FormatosFitness()[24].VectorIcon);
    EXPECT_EQ(FormatosFitness()[KindDescanso].VectorIcon, Descanso);

    // At weight 70 these grams are 2, 5 and 0.8 per unit of weight; the value 18 only picks the
    // band.
    const std::optional<Gramos> g = GramosDe(3, 70, 18);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->protidos, 140);
    EXPECT_EQ(g->glucidos, 350);
    EXPECT_EQ(g->lipidos, 56);
    // Plain factors of 4, 4 and 9 would give 2464, so do not replace Kcal with them.
    EXPECT_EQ(Kcal(140, 350, 56), 2485);
    // 15.4 rounds to 15 (first band), 15.6 to 16 (second band).
    EXPECT_EQ(GramosDe(3, 70, 15.4)->glucidos, 385);
    // The bands differ in carbohydrates: 385 is 5.5 times 70, and 350 is 5 times 70.
    EXPECT_EQ(GramosDe(3, 70, 15.6)->glucidos, 350);
    EXPECT_FALSE(GramosDe(3, 70, 99.6)) << "above every band";

    // The names shown are translated word by word; the table keeps its Spanish names.
    const QHash<QString, QString> ingles{{QStringLiteral("Fuerza Inicio"), QStringLiteral("Strength Start")},
                                         {QStringLiteral("Min."), QStringLiteral("min")},
                                         {QStringLiteral("Doble Resistencia"), QStringLiteral("Double Endurance")},
                                         {QStringLiteral("Descanso"), QStringLiteral("Rest")}};
    // A part without a translation comes back unchanged, which is how 45 and (45+45) pass through.
    const auto tra = [&](const QString& s) { return ingles.value(s, s); };
    EXPECT_EQ(NombreTraducido(FormatosFitness()[3].Nombre, tra), QStringLiteral("Strength Start 45 min"));
    EXPECT_EQ(NombreTraducido(FormatosFitness()[9].Nombre, tra), QStringLiteral("Double Endurance (45+45) 90 min"));
    EXPECT_EQ(NombreTraducido(FormatosFitness()[KindDescanso].Nombre, tra), QStringLiteral("Rest"));
    EXPECT_EQ(FormatosFitness()[3].Nombre, QStringLiteral("Fuerza Inicio 45 Min."));
}

TEST(FitnessPlan, DropTable)
{
    const QString T = SinEntreno;
    struct Caso { int kind, slot; std::array<QString, 3> esperado; };
    const QString r60 = QStringLiteral("FitnessResistencia+Fitness60");
    const QString f60 = QStringLiteral("FitnessFuerza+Fitness60");
    // A double or mixed kind takes two slots. Dropped on the first it fills 1 and 2, and dropped
    // on the middle one it goes round it. Kind 15 dropped on the third fills 2 and 3 and keeps its
    // order, strength before endurance. Rest fills the three slots wherever it lands, and a single
    // kind fills only its own.
    for (const Caso& c : {Caso{10, 1, {r60, T, r60}},                        // double on slot 2 -> 1 and 3
                          Caso{10, 0, {r60, r60, T}},
                          Caso{15, 2, {T, f60, r60}},                        // mixed on slot 3: strength, endurance
                          Caso{16, 0, {r60, f60, T}},
                          Caso{KindDescanso, 1, {Descanso, Descanso, Descanso}},
                          Caso{3, 2, {T, T, QStringLiteral("FitnessFuerza+Fitness45")}}})
        EXPECT_EQ(EjerciciosAlSoltar(c.kind, c.slot), c.esperado) << c.kind << " on " << c.slot;

    // Kinds 21 and 24 share their icon; both are offered by the cell menu.
    const QList<int> carrera = TiposConIcono(QStringLiteral("FitnessCarrera"));
    EXPECT_TRUE(carrera.contains(21) && carrera.contains(24));
    EXPECT_TRUE(TiposConIcono(QStringLiteral("FitnessFuerza")).contains(15)) << "mixed kinds are listed too";
}

TEST(FitnessPlan, RemoveDayCompletenessAndTemplateRoundTrip)
{
    Plan p;
    for (int d = 0; d < 5; ++d) {
        // Day d gets kind d, so a day can be recognised by its Tipo after the list has moved.
        // PonContenido then splits the content, with the _I part for lunch and the _D part for
        // dinner.
        Soltar(p, d, 0, d, 70, 18, QStringLiteral("<Personalizada>"));
        PonContenido(p, d, QStringLiteral("Carne_I+Pescado_D"));
    }
    EXPECT_EQ(p.dias[0].Almuerzo, QStringLiteral("Carne"));
    EXPECT_EQ(p.dias[0].Cena, QStringLiteral("Pescado"));
    const Dia cuarto = p.dias[3], quinto = p.dias[4];
    // Later days move up one place with their kind, and the last place, 13, is left as an empty
    // day.
    QuitaDia(p, 2);
    EXPECT_EQ(p.dias[2], cuarto);
    EXPECT_EQ(p.dias[3], quinto);
    EXPECT_EQ(p.dias[3].Tipo, 4);
    EXPECT_EQ(p.dias[13], Dia{});
    EXPECT_FALSE(CompruebaDiasCompletos(p, false));

    // Day 2 empty, day 3 filled: refused, day 2's four cells marked.
    Plan q = p;
    q.dias[1] = Dia{};
    // True means the plan is refused. Only gaps before the last filled day are marked, so the
    // empty day 5 keeps Vacio.
    EXPECT_TRUE(CompruebaDiasCompletos(q, false));
    EXPECT_EQ(q.dias[1].Ejercicio[0], Alerta);
    EXPECT_EQ(q.dias[1].Contenido, Alerta);
    EXPECT_EQ(q.dias[4].Contenido, Vacio) << "days after the last used one are not marked";
    // With true as second argument the marks are taken away again.
    CompruebaDiasCompletos(q, true);
    EXPECT_EQ(q.dias[1].Contenido, Vacio);
    Plan vacio;
    EXPECT_TRUE(CompruebaDiasCompletos(vacio, false)) << "an untouched plan fails";

    p.NombresFilas[1] = QStringLiteral("Tarde");
    p.NombrePlantillaActual.clear();
    // Reading needs the same 70 and 18 that filled the plan, because the grams of a day with a
    // kind are worked out again and would otherwise differ.
    EXPECT_EQ(LeePVMF11(EscribePVMF11(p), 70, 18), p);
    EXPECT_EQ(LeePVMF11(QString(), 70, 18), Plan{}) << "a missing file is an empty plan";
    // Damaged text: lines without "=", keys of another section and numbers
    // that are not numbers take the defaults.
    const Plan roto = LeePVMF11(QStringLiteral("basura\r\n[]\r\nBtnProtidos0=abc\r\n[Otra]\r\nBtnDia0=3\r\n"), 70, 18);
    EXPECT_EQ(roto, Plan{});

    // Grams typed into a day with a kind are replaced on reading.
    Plan t = p;
    // Wrong on purpose: the kind of the day decides the grams, so 999 must not survive the
    // reading.
    t.dias[0].Protidos = 999;
    const Plan leido = LeePVMF11(EscribePVMF11(t), 70, 18);
    EXPECT_EQ(leido.dias[0].Protidos, p.dias[0].Protidos);
}

TEST(FitnessPlan, FilterCodeAndTrainingWords)
{
    Dia d;
    d.Ejercicio = {QStringLiteral("FitnessFuerza+Fitness60"), QStringLiteral("FitnessCarrera+Fitness60+Fitness10kmh"),
                   SinEntreno};
    d.Contenido = QStringLiteral("Carne_I+Pescado_D");
    // One letter per slot, F for strength, R for running and D for no training, then the lunch
    // content, cut short for Legumbres. The dinner content is not used.
    EXPECT_EQ(CodigoFiltro(d, 0), QStringLiteral("FRD (Carne"));
    d.Contenido = QStringLiteral("Legumbres_I+Huevos_D");
    EXPECT_EQ(CodigoFiltro(d, 0), QStringLiteral("FRD (Legumb"));
    d.Contenido = Vacio;
    try {
        CodigoFiltro(d, 4);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E636: Invalid Content in day 5"));
    }
    // Vacio is not the same as SinEntreno: a slot without training is valid, an unset one is an
    // error. The content is still Vacio here too, so the message shows that the slots are checked
    // first.
    d.Ejercicio[2] = Vacio;
    try {
        CodigoFiltro(d, 1);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E649: Invalid format in day 2 BtnEjercicioTre1 \"Vacio\""));
    }

    struct Caso { const char* keyword; const char* palabra; const char* duracion; };
    // The duration comes from the number after the training word, and a speed such as Fitness10kmh
    // is dropped. An empty slot counts as rest, without a duration, and some words become a longer
    // phrase, such as Fuerza Mantenimiento.
    for (const Caso c : {Caso{"FitnessCarrera+Fitness60+Fitness10kmh", "Carrera", "60"},
                         {"FitnessDescanso", "Descanso", ""},
                         {"TresPuntos+Fade", "Descanso", ""},
                         {"FitnessMantenimiento+Fitness45", "Fuerza Mantenimiento", "45"},
                         {"FitnessPerderPeso+Fitness60", "Perder Peso", "60"}}) {
        const Entreno e = PalabraYDuracion(QString::fromLatin1(c.keyword));
        EXPECT_EQ(e.palabra, QString::fromLatin1(c.palabra)) << c.keyword;
        EXPECT_EQ(e.duracion, QString::fromLatin1(c.duracion)) << c.keyword;
    }
}
