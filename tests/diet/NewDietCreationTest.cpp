/*
 * Checks how a new diet is built from a stored diet type and the values chosen in the new-diet
 * form. The first tests call the pure rules for ranges, exclusions and file names; the fixture
 * then stores two small types in a test bank, and its tests run CrearNormal and read the result in
 * vm->Dieta and vm->CCA. CrearNormal replaces that shared state, so anything to be compared later
 * is copied first. The last tests save a diet and read its file with sqlite3, and drag the energy
 * and macronutrient values of the form.
 */
#include "diet/DietFileFixture.h"
#include "diet/NewDietCreation.h"

#include "core/Errors.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>

using namespace NewDietCreation;

TEST(NewDietCreationRules, RangesAndMergedExclusions)
{
    // The top of the scale, 5000, is stored as 999999, which stands for no upper limit; 1600 lies
    // below it and is stored as it is.
    EXPECT_EQ(EnergiaMaxGuardada(5000), 999999.0);
    EXPECT_EQ(EnergiaMaxGuardada(1600), 1600.0);
    struct Caso { double share; int lo, hi; };
    // The range is the share minus and plus 5, with halves rounded to the even number: 22.5 gives
    // 17.5 and 27.5, so 18 and 28, while 27.5 gives 22.5 and 32.5, so 22 and 32. Plain rounding up
    // would give 23 and 33 there.
    for (const Caso c : {Caso{22.5, 18, 28}, {25, 20, 30}, {27.5, 22, 32}, {50, 45, 55}, {5, 0, 10}})
        EXPECT_EQ(RangoMacro(c.share), std::make_pair(c.lo, c.hi)) << c.share;
    // The first list keeps its order and the second adds just what is new: F2 and R1 are there
    // already, so S3 alone goes to the end.
    EXPECT_EQ(UnirExclusiones(QStringLiteral(".R1.F2."), QStringLiteral(".F2.S3.R1.")), QStringLiteral(".R1.F2.S3."));
    EXPECT_EQ(UnirExclusiones(QString(), QStringLiteral(".")), QStringLiteral("."));
}

TEST(NewDietCreationRules, FileNamesSkipExistingFilesAndCancelStops)
{
    // The names 57_Dieta and 57_Dieta 2 are taken, so the next free number for patient 57 is 3.
    // Lunes is taken in the other folder.
    const QSet<QString> existen{QStringLiteral("Datos\\57_Dieta.VM11D"), QStringLiteral("Datos\\57_Dieta 2.VM11D"),
                                QStringLiteral("DietasCarpeta\\Lunes.VM11D")};
    const auto existe = [&](const QString& r) { return existen.contains(r); };
    int preguntas = 0;
    // A patient id other than 0 puts the file under Datos with the id as prefix, and a taken name
    // gets a number from 2 up.
    EXPECT_EQ(ElegirRuta(57, {}, QStringLiteral("Dieta"), existe,
                         [&](const QString&) { ++preguntas; return std::optional<QString>(); }),
              QStringLiteral("Datos\\57_Dieta 3.VM11D"));
    EXPECT_EQ(preguntas, 0) << "a patient's diet is named without asking";

    QStringList ofrecidos;
    // With id 0 the name is asked for. The answer "Lu:nes " is cleaned to Lunes, which exists, so
    // the question comes again, this time offering the answer as it was typed. The same answer
    // again gives the numbered name, here with the number in brackets.
    EXPECT_EQ(ElegirRuta(0, QStringLiteral("Lunes"), QStringLiteral("Dieta"), existe,
                         [&](const QString& p) { ofrecidos << p; return std::optional<QString>(QStringLiteral("Lu:nes ")); }),
              QStringLiteral("DietasCarpeta\\Lunes (2).VM11D"));
    EXPECT_EQ(ofrecidos, (QStringList{QStringLiteral("Lunes"), QStringLiteral("Lu:nes ")}));
    // An answer of blanks is not a cancel: the default name Dieta is used, and it is free in this
    // folder.
    EXPECT_EQ(ElegirRuta(0, QStringLiteral("x"), QStringLiteral("Dieta"), existe,
                         [](const QString&) { return std::optional<QString>(QStringLiteral("  ")); }),
              QStringLiteral("DietasCarpeta\\Dieta.VM11D"));
    EXPECT_FALSE(ElegirRuta(0, QStringLiteral("x"), QStringLiteral("Dieta"), existe,
                            [](const QString&) { return std::optional<QString>(); }))
        << "a cancelled name stops the creation";
}

class NewDietCreationTest : public DietFileFixture
{
protected:
    void SetUp() override
    {
        DietFileFixture::SetUp();
        // Gives the recipes known portion limits; their sum 201 is odd, so the breakfast test can
        // tell a whole-number halving (100) from a rounded one (101). The base SetUp has to run
        // first, because it opens the bank.
        vm->database().exec(QStringLiteral("UPDATE \"Rec\" SET \"GrMax\" = 130, \"GrMin\" = 71"));
        // A one-day type: two breakfast columns, lunch and late night.
        tipo(QStringLiteral("Uno"), {cDesayuno_Q11, cDesayuno_Q11, cAlmuerzo_Q11, cNoche_Q11});
        tipo(QStringLiteral("Corto"), {cDesayuno_Q11, cAlmuerzo_Q11});
        // Storing a type leaves it as the current diet, so a new diet is loaded for the tests to
        // start from.
        CargarGuardarDietaABS(doc, *ctx, {}, cgNueva);
    }

    // Stores a one-day diet type with one dish for each entry of comidas. It works by filling the
    // current diet and saving it as a format, so it overwrites whatever diet was open.
    void tipo(const QString& nombre, const TArrayComidas_Q11& comidas)
    {
        // Starting from a new diet keeps the values of the type stored before out of this one.
        CargarGuardarDietaABS(doc, *ctx, {}, cgNueva);
        TDieta_Q11& d = vm->Dieta;
        d.Comidas = comidas;
        d.Exclusiones = QStringLiteral(".R102.");
        d.Platos.assign(1, std::vector<tPlato>(comidas.size()));
        for (size_t j = 0; j < comidas.size(); ++j) {
            tPlato& p = d.Platos[0][j];
            p.Grupo = 10;
            p.Receta = 100;
            // Grams and note differ by column (50 and n0, 51 and n1, and so on), so a dish copied
            // to the wrong column shows up.
            p.Gramos = 50 + int(j);
            p.Nota = QStringLiteral("n%1").arg(j);
            p.Alerta = QStringLiteral("alerta");
        }
        // The alert and the free-day mark are set here to prove later that they are not copied to
        // the added days.
        d.Platos[0][0].DiaLibre = true;
        CargarGuardarDietaABS(doc, *ctx, nombre, cgGuardarComoFormato);
    }

    // Finds the range row of a nutrient, or null when there is none. The pointer goes into
    // vm->CCA, so ask for it again after each CrearNormal instead of keeping it.
    const tCcaRegQ11* rango(int nut) const
    {
        const int i = vm->CcaFind(nut, tcRangoNutriente_Q11);
        return i < 0 ? nullptr : &vm->CCA[size_t(i)];
    }

    // Values shared by the creation tests: energy open at both ends (0 to 5000), shares that add
    // up to 100, and conditions that repeat R102 from the type, so that merging has a duplicate to
    // drop. NewNumDias is left at its default, which gives seven days.
    Inputs inputs()
    {
        Inputs in;
        in.Formato = QStringLiteral("Uno");
        in.kCaloriasMin = 0;
        in.kCaloriasMax = 5000;
        in.PorPro = 22.5;
        in.PorGlu = 50;
        in.PorLip = 27.5;
        in.Condiciones = QStringLiteral(".F600.R102.");
        in.Fecha = 46400;
        return in;
    }
};

TEST_F(NewDietCreationTest, OneDayTypeStretchedWithRangesExclusionsAndDate)
{
    CrearNormal(doc, *ctx, inputs(), {});
    const TDieta_Q11& d = vm->Dieta;
    ASSERT_EQ(d.GetNumDias(), 7);
    EXPECT_EQ(d.GetNumPlatos(), 4) << "every slot is on when its flag was never stored (late night too)";
    // Starts at the second day: the added days take recipe, grams and note from day 1 but neither
    // its alert nor its free-day mark.
    for (int k = 1; k < 7; ++k)
        for (int j = 0; j < 4; ++j) {
            const tPlato& p = d.Platos[size_t(k)][size_t(j)];
            EXPECT_EQ(p.Receta, 100);
            EXPECT_EQ(p.Gramos, 50 + j);
            EXPECT_EQ(p.Nota, QStringLiteral("n%1").arg(j));
            EXPECT_TRUE(p.Alerta.isEmpty());
            EXPECT_FALSE(p.DiaLibre);
        }
    EXPECT_TRUE(d.Platos[0][0].DiaLibre) << "day 1 stays as the type has it";
    ASSERT_TRUE(rango(1) && rango(2) && rango(3) && rango(4));
    EXPECT_EQ(rango(1)->Min, 0);
    EXPECT_EQ(rango(1)->Max, 999999);
    EXPECT_EQ(rango(2)->Min, 18);
    EXPECT_EQ(rango(2)->Max, 28);
    EXPECT_EQ(rango(3)->Min, 45);
    EXPECT_EQ(rango(4)->Min, 22);
    EXPECT_EQ(rango(4)->Max, 32);
    // The type's exclusions come first, then the new F600 from the conditions; R102 is in both and
    // is written once.
    EXPECT_EQ(d.Exclusiones, QStringLiteral(".R102.F600."));
    EXPECT_EQ(d.FechaInicio, 46400);

    // A second creation over the first one: with one day asked the type is not stretched, and a
    // maximum below 5000 is stored unchanged.
    Inputs uno = inputs();
    uno.NewNumDias = 1;
    uno.kCaloriasMin = 1400;
    uno.kCaloriasMax = 1600;
    CrearNormal(doc, *ctx, uno, {});
    EXPECT_EQ(vm->Dieta.GetNumDias(), 1);
    EXPECT_EQ(rango(1)->Min, 1400);
    EXPECT_EQ(rango(1)->Max, 1600);
}

TEST_F(NewDietCreationTest, BreakfastDrinkAndDishAndTheStopThatKeepsTheDiet)
{
    Inputs in = inputs();
    // The drink goes to the first breakfast column and the dish to the second, on all days,
    // replacing the recipe of the type and locking the dish.
    in.IdBebidaDesayuno = 101;
    in.IdPlatoDesayuno = 102;
    CrearNormal(doc, *ctx, in, {});
    for (const auto& dia : vm->Dieta.Platos) {
        EXPECT_EQ(dia[0].Receta, 101);
        EXPECT_EQ(dia[1].Receta, 102);
        EXPECT_EQ(dia[0].Bloqueado, 1);
        EXPECT_EQ(dia[1].Gramos, 100) << "(130 + 71) div 2";
        EXPECT_EQ(dia[0].Grupo, 10) << "the group stays";
    }

    // Copies, not references, because CrearNormal writes to these same members.
    const TDieta_Q11 antes = vm->Dieta;
    const tArrayCCa ccaAntes = vm->CCA;
    // This type has a single breakfast column. The drink takes it, so there is no place for the
    // dish and the creation must stop before it touches the open diet.
    in.Formato = QStringLiteral("Corto");
    try {
        // The translator puts the key before the text, which lets the test check both the message
        // number and the default wording.
        CrearNormal(doc, *ctx, in, [](const QString& key, const QString& t) { return key + u':' + t; });
        FAIL() << "the dish has no breakfast column";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("188:El formato no dispone de espacio para el \"Plato Desayuno\""));
    }
    EXPECT_EQ(vm->Dieta, antes) << "the window keeps the diet it had";
    EXPECT_EQ(vm->CCA, ccaAntes);
    // The name of the last loaded type must not change either, or it would no longer match the
    // diet that stays open.
    EXPECT_EQ(doc.UltimoTipoCargado, QStringLiteral("Uno"));

    in.Formato = QString();
    EXPECT_THROW(CrearNormal(doc, *ctx, in, {}), AppError);
    in.Formato = QStringLiteral("Falta");
    try {
        CrearNormal(doc, *ctx, in, {});
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E400UDD3A: Format \"Falta\" not found."));
    }
}

TEST_F(NewDietCreationTest, SlotsSwitchedOffGoAndPerMealSharesOfSlotsInUse)
{
    Inputs in = inputs();
    // The callback is asked by slot name; refusing Noche drops its column, and the two breakfasts
    // and lunch remain.
    in.comidaActiva = [](const QString& nombre) { return nombre != QStringLiteral("Noche"); };
    // The first index of Repartos is one less than the nutrient id: index 0 is read back below as
    // nutrient 1 and index 2 as nutrient 3.
    in.Repartos[0][cAlmuerzo_Q11] = 40;
    in.Repartos[2][cNoche_Q11] = 10; // slot removed: no share
    CrearNormal(doc, *ctx, in, {});
    EXPECT_EQ(vm->Dieta.Comidas, (TArrayComidas_Q11{cDesayuno_Q11, cDesayuno_Q11, cAlmuerzo_Q11}));
    const int e = vm->CcaFind(1, tcRepartoComidas_Q11);
    ASSERT_GE(e, 0);
    EXPECT_EQ(vm->CCA[size_t(e)].RepCom[cAlmuerzo_Q11], 40);
    const int g = vm->CcaFind(3, tcRepartoComidas_Q11);
    // Nutrient 3 had a share for the removed slot alone, so its row may be absent; if there is
    // one, that slot must hold 0.
    if (g >= 0) {
        EXPECT_EQ(vm->CCA[size_t(g)].RepCom[cNoche_Q11], 0);
    }
}

TEST_F(NewDietCreationTest, SavedDietReadBackWithSqlite3)
{
    CrearNormal(doc, *ctx, inputs(), {});
    // The path chosen is relative and written with a backslash, so the callback turns it into a
    // real path under the test folder before looking for the file.
    const std::optional<QString> ruta = ElegirRuta(57, {}, QStringLiteral("Dieta"), [this](const QString& r) {
        return QFileInfo::exists(DietFile::absolutePath(root.path(), r));
    }, {});
    ASSERT_TRUE(ruta);
    CargarGuardarDietaABS(doc, *ctx, *ruta, cgGuardar);
    const QString file = path(QStringLiteral("Datos/57_Dieta.VM11D"));
    ASSERT_TRUE(QFileInfo::exists(file));
    // The skip ends the test here, so without the program the second ElegirRuta call below is not
    // checked either.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "the sqlite3 program is not installed";
    const auto sqlite3 = [&](const QString& sql) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file, sql});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // Days are numbered from 0 in the keys: Plato6 is the seventh day with its four dishes, and a
    // Plato7 would be an eighth.
    EXPECT_EQ(sqlite3(QStringLiteral("SELECT COUNT(*) FROM Lineas WHERE Key LIKE 'Plato6:%'")), QStringLiteral("4"));
    EXPECT_EQ(sqlite3(QStringLiteral("SELECT COUNT(*) FROM Lineas WHERE Key LIKE 'Plato7:%'")), QStringLiteral("0"));
    EXPECT_TRUE(sqlite3(QStringLiteral("SELECT Texto FROM Lineas WHERE Key LIKE 'Cca%' AND Key <> 'CcaCount'"))
                    .contains(QStringLiteral("999999")));
    // The same question as before the save now meets the saved file and moves on to number 2.
    EXPECT_EQ(ElegirRuta(57, {}, QStringLiteral("Dieta"), [this](const QString& r) {
                  return QFileInfo::exists(DietFile::absolutePath(root.path(), r));
              }, {}),
              QStringLiteral("Datos\\57_Dieta 2.VM11D"));
}

TEST(NewDietFormRules, EnergyAndDistributionDrags)
{
    using namespace NewDietForm;
    Valores v;
    CargaKcalDelPaciente(v, 0);
    EXPECT_EQ(v.kCaloriasMin, 1400) << "no KcDieta";
    EXPECT_EQ(v.kCaloriasMax, 1600);
    AjustaFinEscalaIngesta(v);
    EXPECT_EQ(v.FinEscalaIngesta, 2000);
    // Moving the minimum by 450 takes it from 1400 to 1850, past the maximum of 1600, which is
    // pushed to 1950 to stay 100 above it.
    ArrastraMinimo(v, 450);
    EXPECT_EQ(v.kCaloriasMin, 1850);
    EXPECT_EQ(v.kCaloriasMax, 1950);
    // The maximum of 1950 no longer fits well under a scale end of 2000, so the scale grows to
    // 3000; the result true tells that it changed.
    EXPECT_TRUE(AjustaFinEscalaIngesta(v));
    EXPECT_EQ(v.FinEscalaIngesta, 3000);

    // The drag would reach 80 but stops at 75, where the other two are down to 20 and 5 and the
    // three still add up to 100.
    ArrastraProtidos(v, 55); // to 80 %
    EXPECT_EQ(v.PorPro, 75);
    EXPECT_EQ(v.PorGlu, 20);
    EXPECT_EQ(v.PorLip, 5);

    Valores e{0, 1600};
    EXPECT_EQ(TextoEnergia(e, {}), QStringLiteral("< 1,600 kcal").replace(u',', QLocale().groupSeparator()));
    // A maximum of 5000 counts as open, so the text shows just the lower limit, and the mean is
    // that limit, not the 3100 halfway.
    e = Valores{1200, 5000};
    EXPECT_TRUE(TextoEnergia(e, {}).startsWith(QStringLiteral("> ")));
    EXPECT_EQ(kCalMedia(e), 1200);
    // With both ends open the mean is the middle of the scale, (0 + 5000) / 2 = 2500.
    e.kCaloriasMin = 0;
    EXPECT_EQ(kCalMedia(e), 2500);
    EXPECT_TRUE(TextoEnergia(e, {}).startsWith(QStringLiteral("< ")));
}
