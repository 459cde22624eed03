// The rules behind the record editor's exercise dialogs, objectives plan
// clicks, diet-conditions page and control-values grid.
#include "patients/ControlValuesGrid.h"
#include "patients/DietConditionsPage.h"
#include "patients/ExerciseEditing.h"
#include "patients/PatientListPanels.h"
#include "patients/PlanClicks.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "shell/FacadeFixture.h"
#include "support/QStringPrinter.h"

namespace {

// ---- Exercise plan line ----

TEST(ExercisePlanLine, DaysComeFromTheButtonsWithPaddedLetters)
{
    // Four letters are given for seven buttons, so the last three positions fall back to the
    // padding letter X. A pressed button always yields some letter.
    const std::array<bool, 7> all{true, true, true, true, true, true, true};
    EXPECT_EQ(DiasDeBotones(all, QStringLiteral("LMXJ")), QStringLiteral("LMXJXXX"));
    // A released button becomes a dash at its own position, so the field keeps seven characters
    // and the index of a character is the index of its day.
    EXPECT_EQ(DiasDeBotones({true, false, true, false, false, false, true}, QStringLiteral("MTWTFSS")),
              QStringLiteral("M-W---S"));
    // The day index counts from 0: in "L-X" index 2 is the X, which is on, and index 1 is the
    // dash, which is off. Any character but a dash in range is thus not read as a weekday name;
    // here the padding X would count as practised too.
    EXPECT_TRUE(DiaPracticado(QStringLiteral("L-X"), 2));
    EXPECT_FALSE(DiaPracticado(QStringLiteral("L-X"), 1));
    EXPECT_FALSE(DiaPracticado(QStringLiteral("L-X"), 5)); // shorter field: off
}

// Each refused case breaks one rule and keeps the other two fields valid, so the message shows
// which check fired. An empty refusal means the line is accepted; one practised day is enough for
// that.
TEST(ExercisePlanLine, RefusalsInOrder)
{
    struct Case
    {
        qint64 id;
        int minutos;
        const char* dias;
        const char* refusal;
    };
    // A field of seven dashes and an empty field get the same refusal, because neither holds a
    // practised day.
    const Case cases[] = {
        {0, 30, "L------", "No parece que el \"EJERCICIO\" sea correcto."},
        {27002000, 0, "L------", "No parece que los \"MINUTOS\" sean correctos."},
        {27002000, 30, "-------", "No parece que los días de la semana sean correctos."},
        {27002000, 30, "", "No parece que los días de la semana sean correctos."},
        {27002000, 30, "--X----", ""},
    };
    for (const Case& c : cases) {
        ExercisePlanRow row;
        row.IdEje = c.id;
        row.Minutos = c.minutos;
        row.Dias = QString::fromUtf8(c.dias);
        // The days text is streamed so that a failure names the case by its input.
        EXPECT_EQ(RechazoDeLineaDePlan(row), QString::fromUtf8(c.refusal)) << c.dias;
    }
}

TEST(ExercisePlanLine, MinutesFromMenuItemsAndTypedText)
{
    // The unit passed in is appended to the numbers of the menu. The list holds the free-entry
    // item first and then twelve lengths, 13 in all; the size is asserted before the items are
    // indexed.
    const QStringList items = OpcionesDeMinutos(QStringLiteral("Min."));
    ASSERT_EQ(items.size(), 13);
    EXPECT_EQ(items[0], QStringLiteral("Otro..."));
    EXPECT_EQ(items[12], QStringLiteral("180 Min."));
    // The parser has to accept a menu item with its unit as well as a bare typed number, since
    // both kinds of text reach it.
    EXPECT_EQ(MinutosDeTexto(items[3]), 15);
    EXPECT_EQ(MinutosDeTexto(QStringLiteral("42")), 42);
    EXPECT_EQ(MinutosDeTexto(QStringLiteral("mucho")), 0); // refused later by OK
}

// The rows hold the cases that matter to grouping: two spellings of one group, one exercise
// without a group, and members of Suaves that are not in name order.
TEST(ExercisePlanLine, GroupsAreDistinctIgnoringCaseWithOwnExercisesLast)
{
    const std::vector<Exercise> builtIn{{27001000, QStringLiteral("Yoga"), 3, QStringLiteral("Suaves")},
                                        {27002000, QStringLiteral("Caminar"), 5, QStringLiteral("Caminar")},
                                        {27001001, QStringLiteral("Pilates"), 5, QStringLiteral("SUAVES")},
                                        {27001002, QStringLiteral("Nada"), 1, QString()},
                                        {27001003, QStringLiteral("Estirar"), 2, QStringLiteral("Suaves")}};
    // This translator hands back the default text, so the expected names are the ones in the
    // table.
    const TranslateWithDefault same = [](const QString&, const QString& d) { return d; };
    // Groups keep the order and spelling of their first appearance: "SUAVES" folds into the
    // earlier "Suaves", the empty group is dropped, and Caminar stays second although it sorts
    // first. The flag set to true adds the last entry.
    EXPECT_EQ(GruposDeEjercicios(builtIn, same, true, QStringLiteral("Personalizados")),
              (QStringList{QStringLiteral("Suaves"), QStringLiteral("Caminar"), QStringLiteral("Personalizados")}));
    // Picking the members compares the group text as written: Yoga and Estirar match, while
    // Pilates under "SUAVES" does not, hence two results.
    const std::vector<Exercise> suaves = EjerciciosDelGrupo(builtIn, QStringLiteral("Suaves"), same);
    ASSERT_EQ(suaves.size(), 2u);
    EXPECT_EQ(suaves[0].Nombre, QStringLiteral("Estirar")); // name order
    // The translation key is "Eje_" followed by the exercise id. Other keys fall through to the
    // default, so a wrongly built key would show up as the untranslated name.
    const TranslateWithDefault en = [](const QString& key, const QString& d) {
        return key == QStringLiteral("Eje_27001000") ? QStringLiteral("Yoga EN") : d;
    };
    EXPECT_EQ(NombreDeEjercicioTraducido(en, 27001000, QStringLiteral("Yoga")), QStringLiteral("Yoga EN"));
}

class UserExercisesTest : public FacadeFixture
{
protected:
    // Returns the raw stored field text of one record, so a test can tell an untouched record from
    // one that was rewritten with equal values. An id with no record gives an empty string.
    QString row(qint64 id)
    {
        return db().scalar(QStringLiteral("SELECT Campos FROM Main WHERE Id = ?"), {id}).toString();
    }
};

// The saves below share one vector on purpose: ids assigned by a save are written back into it,
// and the rows keep their positions, so the later indexes depend on the order of the push_back
// calls.
TEST_F(UserExercisesTest, SaveSkipsEmptyRowsRefusesHalfRowsAndIgnoresCaseOnlyRenames)
{
    // One id lies inside the built-in range and the other above it; the reader has to return the
    // second record alone.
    ASSERT_TRUE(facade->PostReg(QStringLiteral("27001000"), QStringLiteral("|Nombre:Calentamiento|Consumo:3,4|Grupo:Suaves|")));
    ASSERT_TRUE(facade->PostReg(QStringLiteral("27010005"), QStringLiteral("|Nombre:Aquagym|Consumo:4,5|")));
    std::vector<UserExerciseRow> rows = LeeEjerciciosDeUsuario(*facade);
    ASSERT_EQ(rows.size(), 1u); // built-in exercises are not the practice's own
    EXPECT_EQ(rows[0].Nombre, QStringLiteral("Aquagym"));

    // The record text and the log size are both captured before the save, because an ignored
    // rename must leave neither a changed record nor a new log entry.
    const QString before = row(27010005);
    const int logBefore = int(logRows().size());
    rows[0].Nombre = QStringLiteral("AQUAGYM");
    rows.push_back({0, QStringLiteral("  "), 0}); // left empty: skipped
    // The name differs from the stored one in case only and the other row is blank with
    // consumption 0, so nothing is left to write and no column is reported.
    UserExerciseSave saved = GuardaEjerciciosDeUsuario(*facade, rows);
    EXPECT_TRUE(saved.badColumn.isEmpty());
    EXPECT_EQ(saved.written, 0);
    EXPECT_EQ(row(27010005), before);
    EXPECT_EQ(int(logRows().size()), logBefore);

    // The vector is now AQUAGYM, blank, Zumba, Bicicleta. In name order Bicicleta comes before
    // Zumba, so it is written before Zumba's consumption of 0 stops the save.
    rows.push_back({0, QStringLiteral("Zumba"), 0});
    rows.push_back({0, QStringLiteral("Bicicleta"), 7.5});
    saved = GuardaEjerciciosDeUsuario(*facade, rows);
    EXPECT_EQ(saved.badColumn, QStringLiteral("Consumo"));
    // Rows before the refused one in name order are saved, with ids above
    // the built-in range.
    const UserExerciseRow& bici = rows[3];
    // The id was 0 when the row was added; a value above the limit shows that the save assigned
    // one and handed it back through the vector.
    EXPECT_GT(bici.Id, LastBuiltInExerciseId);
    EXPECT_EQ(GetRegStr(row(bici.Id), QStringLiteral("Nombre")), QStringLiteral("Bicicleta"));
    // The refused row keeps id 0, which still marks it as not stored.
    EXPECT_EQ(rows[2].Id, 0);

    // The opposite half row: a consumption without a name. It is refused rather than skipped,
    // since a row counts as empty only when both parts are.
    rows[2].Nombre.clear();
    rows[2].Consumo = 3;
    EXPECT_EQ(GuardaEjerciciosDeUsuario(*facade, rows).badColumn, QStringLiteral("Nombre"));
}

// ---- Objectives plan clicks ----

struct ScriptedDialogs
{
    // The fields down to the weeks are answers a test sets before a click; the offered items, the
    // caption and the beep count record what the click asked for.
    double number = 0;
    // Shared by the date and number dialogs; false plays a cancelled dialog. The two menus signal
    // that through their return value instead.
    bool ok = true;
    QString date;
    // A zero-based index into the offered items, with -1 for no choice.
    int choice = -1;
    // Counts from 1, unlike the other menu, because 0 stands for a menu closed without a choice.
    int weeks = 0;
    QStringList offered;
    QString caption;
    int beeps = 0;
    // The callbacks capture this object by pointer, so it must outlive the returned struct. They
    // read the fields when called, not when built.
    PlanClickDialogs dialogs()
    {
        PlanClickDialogs d;
        d.askDate = [this](QString& t) {
            t = date;
            return ok;
        };
        // On cancel the value is left as the caller passed it, so a test can see whether the
        // caller ignores it. The two limits are not recorded here.
        d.askNumber = [this](const QString& c, double, double, double& v) {
            caption = c;
            if (ok)
                v = number;
            return ok;
        };
        // Both menus store their items in the same list, so it holds those of the latest menu
        // only.
        d.choose = [this](const QString&, const QStringList& items) {
            offered = items;
            return choice;
        };
        d.chooseWeeks = [this](const QStringList& items) {
            offered = items;
            return weeks;
        };
        d.beep = [this] { ++beeps; };
        return d;
    }
};

TEST(PlanClicks, BodyFatSetsWaterAndMarksBothAsTyped)
{
    PlanDeObjetivos row;
    ScriptedDialogs s;
    s.number = 30;
    ASSERT_TRUE(EditaLineaDelPlan(row, PlanFrame::Actual, 4, s.dialogs(), {}, {}, 45000));
    EXPECT_DOUBLE_EQ(row.PorFat, 30);
    EXPECT_NEAR(row.PorACT, 51.702, 1e-9);
    // The derived water takes the same origin mark as the typed fat, so an older mark cannot stay
    // beside a new number.
    EXPECT_EQ(row.PorFatMo, QStringLiteral("Entrada del Usuario"));
    EXPECT_EQ(row.PorACTMo, QStringLiteral("Entrada del Usuario"));
    EXPECT_EQ(ComoSeObtuvoLinea(row, PlanFrame::Actual, 4), QStringLiteral("Entrada del Usuario"));
}

// The typed 200 is above the upper limit and is stored as 180 rather than refused. The basal mark
// is set beforehand to show that this edit does not overwrite it.
TEST(PlanClicks, DesiredWeightIsClampedAndLeavesTheBasalMark)
{
    PlanDeObjetivos row;
    row.KcBasalMo = QStringLiteral("Harris Benedict");
    row.KcDietaMO = QStringLiteral("Cálculo");
    ScriptedDialogs s;
    s.number = 200;
    EditaLineaDelPlan(row, PlanFrame::Objetivos, 3, s.dialogs(), {}, {}, 45000);
    EXPECT_DOUBLE_EQ(row.PesoDeseado, 180);
    EXPECT_EQ(s.caption, QStringLiteral("Peso Deseado"));
    EXPECT_EQ(row.KcBasalMo, QStringLiteral("Harris Benedict"));
    // The diet consumption's hint is on the diet line, not on line 6.
    EXPECT_EQ(ComoSeObtuvoLinea(row, PlanFrame::Objetivos, 9), QStringLiteral("Cálculo"));
    EXPECT_TRUE(ComoSeObtuvoLinea(row, PlanFrame::Objetivos, 6).isNull());
}

// The starting value of 6 differs from each outcome of a choice made here, so a kept value and a
// written one cannot be confused.
TEST(PlanClicks, WeeksMenuAndCancelledDialogs)
{
    PlanDeObjetivos row;
    row.SemanasPlan = 6;
    ScriptedDialogs s;
    s.weeks = 0; // closed without a choice
    EditaLineaDelPlan(row, PlanFrame::Plan, 12, s.dialogs(), {}, {}, 45000);
    EXPECT_DOUBLE_EQ(row.SemanasPlan, 6);
    EXPECT_EQ(s.offered.size(), 13);
    // The menu result is one more than the item's position, so 1 picks the first item and stores 0
    // weeks. Mixing this up with the closed result 0 would lose the difference between "zero
    // weeks" and "no change".
    s.weeks = 1; // the item "0"
    EditaLineaDelPlan(row, PlanFrame::Plan, 12, s.dialogs(), {}, {}, 45000);
    EXPECT_DOUBLE_EQ(row.SemanasPlan, 0);

    // A cancelled number dialog must keep the origin mark as well as the weight; marking it as
    // typed would misstate where the 80 came from.
    s.ok = false;
    row.PesoInicial = 80;
    row.PesoMo = QStringLiteral("Báscula");
    EditaLineaDelPlan(row, PlanFrame::Actual, 3, s.dialogs(), {}, {}, 45000);
    EXPECT_DOUBLE_EQ(row.PesoInicial, 80);
    EXPECT_EQ(row.PesoMo, QStringLiteral("Báscula"));
}

// The last argument is the current day, passed in so that the result does not depend on the clock.
TEST(PlanClicks, DateClickFillsTodayAndBeepsOnUnreadableText)
{
    PlanDeObjetivos row;
    ScriptedDialogs s;
    s.date = QStringLiteral("no es fecha");
    // The row starts without a date. The click puts in the current day before the typed text is
    // judged, so the date is set although the call returns false.
    EXPECT_FALSE(EditaLineaDelPlan(row, PlanFrame::Actual, 1, s.dialogs(), {}, {}, EncodeDate(2026, 3, 2)));
    EXPECT_EQ(s.beeps, 1);
    EXPECT_DOUBLE_EQ(row.Fecha, EncodeDate(2026, 3, 2));
    // Typed dates are read day first: 5/4/2026 is 5 April, not 4 May.
    s.date = QStringLiteral("5/4/2026");
    EXPECT_TRUE(EditaLineaDelPlan(row, PlanFrame::Actual, 1, s.dialogs(), {}, {}, EncodeDate(2026, 3, 2)));
    EXPECT_DOUBLE_EQ(row.Fecha, EncodeDate(2026, 4, 5));
}

TEST(PlanClicks, SpecialSituationsOfferTheExercisePlanOnlyWhenItSpends)
{
    PlanDeObjetivos row;
    ScriptedDialogs s;
    s.choice = 2;
    // With an empty exercise plan there are three items, and the chosen index 2 is stored as it
    // stands.
    EditaLineaDelPlan(row, PlanFrame::Actual, 8, s.dialogs(), {}, {}, 45000);
    EXPECT_EQ(s.offered.size(), 3);
    EXPECT_EQ(row.SitEspecial, 2);
    s.choice = 3;
    // A spending of 350 adds a fourth item, so index 3 becomes a possible choice. Its text carries
    // the date of the plan.
    EditaLineaDelPlan(row, PlanFrame::Objetivos, 8, s.dialogs(), {}, {350, EncodeDate(2026, 1, 10)}, 45000);
    // This has to stop the test on failure, because the next line reads the fourth item.
    ASSERT_EQ(s.offered.size(), 4);
    EXPECT_TRUE(s.offered[3].startsWith(QStringLiteral("Según Plan de Ejercicios del 10/01/2026="))) << s.offered[3].toStdString();
    EXPECT_EQ(row.SitEspecialObj, 3);
    // Storing -1 as it comes would replace the level 2, so the click has to test for it first.
    s.choice = -1; // no choice keeps the level
    row.ActividadFisica = 2;
    EditaLineaDelPlan(row, PlanFrame::Actual, 7, s.dialogs(), {}, {}, 45000);
    EXPECT_EQ(row.ActividadFisica, 2);
    EXPECT_EQ(s.offered.size(), 5);
}

// ---- Diet conditions page ----

using namespace DietConditionsPage;

// Reduces a layout to its clickable parts as "text@zone". Items with a negative zone are plain
// text and are left out, so the checks do not depend on headings.
QStringList Zones(const QList<Item>& items)
{
    QStringList z;
    for (const Item& i : items)
        if (i.zone >= 0)
            z << i.text + u'@' + QString::number(i.zone);
    return z;
}

// Zone numbers carry the meaning of a click: from 1 for entries, from 1001 for the add links by
// category, 9998 for the base diet and 9999 for clearing.
TEST(DietConditions, EmptyPatientShowsAddInEachListedCategoryAndNoClearAll)
{
    const QList<Item> items = Layout(QString(), QString(), QStringLiteral("BancoBase"), {}, {});
    const QStringList zones = Zones(items);
    EXPECT_EQ(zones.first(), QStringLiteral("BancoBase@9998"));
    // One zone for the base diet plus one add link for each of the seven listed categories.
    EXPECT_EQ(zones.size(), 1 + 7); // G and J are not listed
    EXPECT_TRUE(zones.contains(QStringLiteral("Añadir@1001")));
    EXPECT_FALSE(zones.contains(QStringLiteral("Añadir@1005"))); // G
    EXPECT_FALSE(zones.join(u' ').contains(QStringLiteral("Borrar todo")));
}

// The J entry is not shown itself, yet it counts as content: without the clear-all link a patient
// who has nothing else could not remove it from this page.
TEST(DietConditions, DistributionOnlyPatientShowsNutrientAddAndClearAll)
{
    const QStringList zones = Zones(Layout(QString(), QStringLiteral("J~208~Desayuno~20."), QString(), {}, {}));
    EXPECT_TRUE(zones.contains(QStringLiteral("Añadir@1008")));
    EXPECT_TRUE(zones.contains(QStringLiteral("Borrar todo@9999")));
    EXPECT_FALSE(zones.join(u' ').contains(QStringLiteral("J~")));
}

// Each entry ends with a dot. Entries are numbered from 1 through the exclusions and then on
// through the conditions, so here F12 is 1, A3 is 2 and the nutrient is 3.
TEST(DietConditions, TokensAreZonesAndOnlyNutrientsKeepAdd)
{
    const QString excl = QStringLiteral("F12..A3.");
    const QString cond = QStringLiteral("N~208~0~2000.");
    const auto describe = [](const QString& t) { return QStringLiteral("Familia ") + t; };
    const QStringList zones = Zones(Layout(excl, cond, QString(), describe, {}));
    EXPECT_TRUE(zones.contains(QStringLiteral("F12, @1")));
    EXPECT_TRUE(zones.contains(QStringLiteral("Añadir@1001"))) << zones.join(u' ').toStdString();
    EXPECT_FALSE(zones.contains(QStringLiteral("Añadir@1002"))); // F has an entry
    EXPECT_TRUE(zones.contains(QStringLiteral("Añadir@1008"))); // N keeps "Añadir"
    // The token list must come from the same two strings as the layout, because an entry's zone is
    // a position in this list.
    const QStringList tokens = Tokens(excl, cond);
    EXPECT_EQ(tokens, (QStringList{QStringLiteral("F12"), QStringLiteral("A3"), QStringLiteral("N~208~0~2000")}));
    // An entry zone is resolved through the token's first letter, zone 2 giving A3 and so A; an
    // add zone gives its category from the number itself.
    EXPECT_EQ(CategoriaDeZona(2, tokens), QChar(u'A'));
    EXPECT_EQ(CategoriaDeZona(1008, tokens), QChar(u'N'));
    // The base diet link belongs to no category, so a null character comes back.
    EXPECT_TRUE(CategoriaDeZona(9998, tokens).isNull());
}

TEST(DietConditions, NutrientRangeEdits)
{
    // The three entries look alike on purpose: nutrients 13 and 3 share the same limits, and the J
    // entry also names 3. An edit of one must not touch the others.
    QString cond = QStringLiteral("N~13~0~10.N~3~0~10.J~3~Comida~5.");
    // A limit that cannot be read becomes 0 for the minimum, and an empty token reads as the
    // widest range, whose maximum 999999 means no upper limit.
    EXPECT_EQ(LeeRango(QStringLiteral("N~3~x~10")).minimo, 0);
    EXPECT_EQ(LeeRango(QString()).maximo, 999999);
    // OK replaces the token (the whole token only, not N~13's tail).
    EXPECT_TRUE(AplicaRango(cond, QStringLiteral("N~3~0~10"), 1, {3, 5, 50}));
    // The old token is taken out and the new one goes to the end, so the order changes. Zones
    // computed before the edit no longer fit the string.
    EXPECT_EQ(cond, QStringLiteral("N~13~0~10.J~3~Comida~5.N~3~5~50."));
    // A range without limits beeps and leaves no token.
    EXPECT_FALSE(AplicaRango(cond, QString(), 1, {7, 0, 999999}));
    // An empty old token means a new entry. The range 0 to 999999 limits nothing, so it is refused
    // with false.
    EXPECT_FALSE(cond.contains(QStringLiteral("N~7")));
    // The dialog's delete result removes it; any other result keeps all.
    EXPECT_TRUE(AplicaRango(cond, QStringLiteral("N~13~0~10"), 3, {}));
    EXPECT_EQ(cond, QStringLiteral("J~3~Comida~5.N~3~5~50."));
    // Result 2 is neither OK nor delete: it returns true without a change, so true does not mean
    // that the string was edited.
    EXPECT_TRUE(AplicaRango(cond, QStringLiteral("N~3~5~50"), 2, {}));
    EXPECT_EQ(cond, QStringLiteral("J~3~Comida~5.N~3~5~50."));
}

// ---- Control values grid ----

using namespace ControlValuesGrid;

// Glucosa is stored under its id and Colesterol under its name, so both lookups are needed to fill
// the grid; Urea is stored under neither.
TEST(ControlValues, RowsReadByIdThenNameAndAbsentOnesAreEmpty)
{
    const QList<Definition> defs{{QStringLiteral("17000001"), QStringLiteral("|Nombre:Glucosa|Formato:#,##0.##|Unidad:mg/dl|")},
                                 {QStringLiteral("17000002"), QStringLiteral("|Nombre:Colesterol|Unidad:mg/dl|")},
                                 {QStringLiteral("17000003"), QStringLiteral("|Nombre:Urea|")}};
    QString reg = QStringLiteral("|17000001:1234,5|Colesterol:180|");
    SetRegDate(reg, QStringLiteral("Fecha"), EncodeDateTime(2026, 5, 4, 9, 30, 0, 0));
    const QList<Row> rows = Rows(reg, defs, {});
    // The date row comes first, followed by one row per definition in the given order, whether or
    // not a value exists.
    ASSERT_EQ(rows.size(), 4);
    // The first column packs caption, record key and type code, separated by bars.
    EXPECT_EQ(rows[0].Column0(), QStringLiteral("Fecha|Fecha|DT"));
    EXPECT_EQ(rows[0].value, QStringLiteral("04/05/26 09:30"));
    // The field's format adds the thousands point for display, turning the stored 1234,5 into
    // 1.234,5. Colesterol has no format and shows its text as stored.
    EXPECT_EQ(rows[1].value, QStringLiteral("1.234,5"));
    EXPECT_EQ(rows[2].value, QStringLiteral("180"));
    EXPECT_TRUE(rows[3].value.isEmpty());
}

// The second value uses a point on purpose: rewriting the whole record would normalise it, so its
// unchanged text shows that other items were left alone.
TEST(ControlValues, WriteBackTouchesOnlyTheEditedCell)
{
    QString reg = QStringLiteral("|Fecha:46000|17000001:1234,5|17000002:7.25|");
    const Row glucosa{QStringLiteral("Glucosa"), QStringLiteral("17000001"), TipoDecimal, {}, {}};
    // The display form is turned back before storing: the thousands point goes and the decimal
    // comma stays.
    WriteCell(reg, glucosa, QStringLiteral("1.234,5"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("17000001")), QStringLiteral("1234,5"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("17000002")), QStringLiteral("7.25")); // untouched text
    EXPECT_TRUE(GetRegStr(reg, QStringLiteral("17000003")).isEmpty());
    WriteCell(reg, glucosa, QStringLiteral("-1"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("17000001")), QStringLiteral("-1"));
    WriteCell(reg, glucosa, QStringLiteral("  "));
    EXPECT_FALSE(reg.contains(QStringLiteral("17000001"))); // an empty cell leaves no item
    const Row fecha{QStringLiteral("Fecha"), QStringLiteral("Fecha"), TipoFechaHora, {}, {}};
    // The same text must come back after being stored as a date, so the minutes have to survive as
    // well as the day.
    WriteCell(reg, fecha, QStringLiteral("04/05/26 09:30"));
    EXPECT_EQ(DateText(GetRegDate(reg, QStringLiteral("Fecha"))), QStringLiteral("04/05/26 09:30"));
}

// The flag is an output of the key mapping. It starts false and is checked after accepted keys, so
// a stray beep is caught.
TEST(ControlValues, KeysAndTypedErrorsPerType)
{
    bool beep = false;
    for (QChar c : QStringLiteral("/*-+.")) {
        EXPECT_EQ(MapKey(TipoFechaHora, c, beep), QChar(u'/'));
        EXPECT_FALSE(beep);
    }
    // A typed point becomes the decimal comma, so either key enters a decimal.
    EXPECT_EQ(MapKey(TipoDecimal, u'.', beep), QChar(u','));
    // A whole-number cell keeps a typed decimal mark, to be refused on Enter
    // with its reason rather than dropped ("4,5" would read as 45).
    for (QChar c : QStringLiteral(",.7")) {
        EXPECT_EQ(MapKey(TipoEntero, c, beep), c);
        EXPECT_FALSE(beep);
    }
    // An empty result means the text is accepted; otherwise it is the message to show.
    EXPECT_EQ(TypedError(TipoDecimal, QStringLiteral("12,5"), false), QString());
    EXPECT_EQ(TypedError(TipoDecimal, QStringLiteral("abc"), false),
              QStringLiteral("No parece ser un \"NUMERO CON DECIMALES\" valido"));
    EXPECT_EQ(TypedError(TipoEntero, QStringLiteral("1,5"), false), QStringLiteral("No parece ser un \"NUMERO ENTERO\" valido"));
    // A leading sign is accepted, while the "1-2" below, with a sign between digits, is not.
    EXPECT_EQ(TypedError(TipoEntero, QStringLiteral("-1"), false), QString());
    // A thousands point stands only between groups of three digits.
    for (const char* whole : {"1650", "1.650", "12.345.678", "+3"})
        EXPECT_EQ(TypedError(TipoEntero, QString::fromLatin1(whole), false), QString()) << whole;
    // "1.65" fails because only two digits follow the point, and "12.34.567" because its middle
    // group has two.
    for (const char* notWhole : {"4,5", "4.5", "2.4", "1.65", "12.34.567", "abc", "1-2"})
        EXPECT_EQ(TypedError(TipoEntero, QString::fromLatin1(notWhole), true),
                  QStringLiteral("No parece ser un \"NUMERO ENTERO\" valido"))
            << notWhole;
    QString reg = QStringLiteral("|");
    // The points are dropped once the grouping is valid, so 1.650 is stored as 1650 and later
    // reads need not know about grouping.
    WriteCell(reg, Row{QStringLiteral("MB"), QStringLiteral("MB"), TipoEntero, {}, {}}, QStringLiteral("1.650"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("MB")), QStringLiteral("1650"));
    // The write checks the text itself and leaves the old value in place when it is not a whole
    // number.
    WriteCell(reg, Row{QStringLiteral("MB"), QStringLiteral("MB"), TipoEntero, {}, {}}, QStringLiteral("2,4"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("MB")), QStringLiteral("1650")); // never stored as 24
    // Day 32 and month 13 are both out of range. The flag selects the longer message of several
    // lines; without it a single line comes back.
    EXPECT_TRUE(TypedError(TipoFechaHora, QStringLiteral("32/13/26"), true).startsWith(QStringLiteral("No parece ser una FECHA valida\n")));
    EXPECT_EQ(TypedError(TipoFechaHora, QStringLiteral("32/13/26"), false), QStringLiteral("No parece ser una FECHA/HORA valida"));
}

TEST(ControlValues, FieldsMenuEnablingByRowAndRenumbering)
{
    // add, separator, edit, delete, separator, up, down on a grid of titles,
    // date and three fields (rows 0..4).
    EXPECT_EQ(FieldsMenuEnables(1, 5), (QList<bool>{true, true, false, false, true, false, false}));
    // Row 2 is the first field, so it cannot move up past the date row; row 4 is the last and
    // cannot move down. The date row allows neither editing nor deleting.
    EXPECT_EQ(FieldsMenuEnables(2, 5), (QList<bool>{true, true, true, true, true, false, true}));
    EXPECT_EQ(FieldsMenuEnables(3, 5), (QList<bool>{true, true, true, true, true, true, true}));
    EXPECT_EQ(FieldsMenuEnables(4, 5), (QList<bool>{true, true, true, true, true, true, false}));
    // After a move (b before a) and an add (c, "9999"), each changed one is written.
    const QList<Definition> order{{QStringLiteral("2"), QStringLiteral("|Orden:0002|")},
                                  {QStringLiteral("1"), QStringLiteral("|Orden:0001|")},
                                  {QStringLiteral("3"), QStringLiteral("|Orden:9999|")},
                                  {QStringLiteral("4"), QStringLiteral("|Orden:0004|")}};
    // The new number is the position from 1, padded to four digits. Definition 4 already holds
    // 0004 and is left out, so only real changes are written.
    EXPECT_EQ(Renumber(order), (QList<QPair<QString, QString>>{{QStringLiteral("2"), QStringLiteral("0001")},
                                                               {QStringLiteral("1"), QStringLiteral("0002")},
                                                               {QStringLiteral("3"), QStringLiteral("0003")}}));
}

} // namespace

// ---- List sections ----

namespace {

// The filter is trimmed and compared without case, and a blank one lets everything through.
// Characters with a meaning in SQL are plain text: "%" matches only a title that contains it.
TEST(PatientListRules, FilterIsAPlainSubstring)
{
    using PatientLists::PassesFilter;
    EXPECT_TRUE(PassesFilter(QStringLiteral("Analítica marzo"), QStringLiteral("   ")));
    EXPECT_TRUE(PassesFilter(QStringLiteral("Analítica marzo"), QStringLiteral(" MARZO ")));
    EXPECT_FALSE(PassesFilter(QStringLiteral("Analítica marzo"), QStringLiteral("%")));
    EXPECT_TRUE(PassesFilter(QStringLiteral("Descuento 10%"), QStringLiteral("10%")));
    EXPECT_FALSE(PassesFilter(QStringLiteral("informe_a"), QStringLiteral("e_b")));
    EXPECT_FALSE(PassesFilter(QStringLiteral("dieta"), QStringLiteral("' OR '1'='1")));
    EXPECT_TRUE(PassesFilter(QStringLiteral("carta \"urgente\""), QStringLiteral("\"urgente\"")));
}

// The file name must start with the patient's id and an underscore and hold no path. After that
// the extension decides, without regard to case: programs and scripts lead to their folder instead
// of being run.
TEST(PatientListRules, OnlyThePatientsOwnPlainFilesOpen)
{
    using PatientLists::DecideOpen;
    using PatientLists::OpenAction;
    const QString me = QStringLiteral("12000001");
    EXPECT_EQ(DecideOpen(QStringLiteral("12000001_informe.pdf"), me), OpenAction::OpenFile);
    EXPECT_EQ(DecideOpen(QStringLiteral("12000001_dieta.vm11d"), me), OpenAction::OpenDiet);
    EXPECT_EQ(DecideOpen(QStringLiteral("12000001_setup.EXE"), me), OpenAction::OpenFolder);
    EXPECT_EQ(DecideOpen(QStringLiteral("12000001_run.sh"), me), OpenAction::OpenFolder);
    EXPECT_EQ(DecideOpen(QStringLiteral("12000002_informe.pdf"), me), OpenAction::Refuse);
    EXPECT_EQ(DecideOpen(QStringLiteral("../12000001_informe.pdf"), me), OpenAction::Refuse);
    // The prefix is right here, but the rest contains path separators, so the prefix alone is not
    // enough to open a file.
    EXPECT_EQ(DecideOpen(QStringLiteral("12000001_..\\..\\x.pdf"), me), OpenAction::Refuse);
    EXPECT_EQ(DecideOpen(QStringLiteral("Datos.QB11"), me), OpenAction::Refuse);
}

// The check for existing files is passed in as a function that receives the name with its
// extension, so the naming rule runs without a disk.
TEST(PatientListRules, ProposedNamesAvoidExistingFiles)
{
    const QStringList taken{QStringLiteral("Texto.Txt"), QStringLiteral("Texto 2.Txt")};
    const auto exists = [&taken](const QString& n) { return taken.contains(n); };
    // The bare name is tried first, then numbers from 2: Texto and Texto 2 are taken, so Texto 3
    // is proposed, without the extension.
    EXPECT_EQ(PatientLists::ProposedName(QStringLiteral("Texto"), QStringLiteral(".Txt"), exists), QStringLiteral("Texto 3"));
    EXPECT_EQ(PatientLists::ProposedName(QStringLiteral("Imagen"), QStringLiteral(".Jpg"), exists), QStringLiteral("Imagen"));
    const QStringList one{QStringLiteral("informe 1.pdf")};
    // An existing "informe 1.pdf" counts as the start of a series, so the proposal is number 2
    // although the bare name is free.
    EXPECT_EQ(PatientLists::ProposedName(QStringLiteral("informe"), QStringLiteral(".pdf"),
                                         [&one](const QString& n) { return one.contains(n); }),
              QStringLiteral("informe 2"));
    // The pairs are joined by three spaces, and a line break inside a value becomes "; " so the
    // details stay on one line.
    EXPECT_EQ(PatientLists::DeletionDetails({{QStringLiteral("Fecha"), QStringLiteral("01/02/2026")},
                                             {QStringLiteral("Texto"), QStringLiteral("a\nb")}}),
              QStringLiteral("Fecha: 01/02/2026   Texto: a; b"));
}

} // namespace
