#include "diet/PremiseRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Premises;

namespace {

QString same(const QString& s) { return s; }

tCcaRegQ11 range(int id, double min, double max, double finEscala = 100)
{
    tCcaRegQ11 row;
    row.Nut.Id = id;
    row.Nut.FinEscala = finEscala;
    row.Hora = CcaMarker::HoraDia;
    row.Min = min;
    row.Max = max;
    return row;
}

tCcaRegQ11 meal(int id)
{
    tCcaRegQ11 row;
    row.Nut.Id = id;
    row.SetTipo(tcRepartoComidas_Q11);
    return row;
}

void loadFake(tRegNut& n)
{
    n.Nombre = QStringLiteral("Nut%1").arg(n.Id);
    n.FinEscala = n.Id == 1 ? 5000 : 100;
}

const QStringList kMeals{QStringLiteral("Desayuno"), QStringLiteral("Media mañana"),
                         QStringLiteral("Comida"), QStringLiteral("Cena.tarde~|<x>")};

MergeContext mergeContext(int inUse = 4)
{
    MergeContext context;
    context.loadNutrient = loadFake;
    context.mealName = [](int k) { return k < kMeals.size() ? kMeals[k] : QStringLiteral("Libre"); };
    context.mealsInUse = inUse;
    return context;
}

} // namespace

TEST(PremiseRulesTest, PercentageRuleFillsTheThirdRow)
{
    tArrayCCa cca{range(1, 1800, 2200, 5000), range(2, 20, 30), range(3, 45, 55), range(4, 0, 999999)};
    auto found = VerificaPorcentajesTotales(cca, true, false);
    EXPECT_EQ(found[0], 1);
    EXPECT_EQ(found[2], 3);
    EXPECT_EQ(found[3], -1);
    EXPECT_EQ(cca[3].Min, 15);
    EXPECT_EQ(cca[3].Max, 35);

    // Only minima: the third maximum follows; a maximum past the scale is free.
    tArrayCCa minima{range(2, 10, 999999), range(3, 5, 999999), range(4, 0, 999999, 50)};
    VerificaPorcentajesTotales(minima, true, false);
    EXPECT_EQ(minima[2].Max, 999999);
    EXPECT_EQ(minima[2].Min, 0);

    // Rule off, or fats without the setting: nothing changes.
    tArrayCCa off{range(2, 20, 30), range(3, 45, 55), range(4, 0, 999999)};
    VerificaPorcentajesTotales(off, false, false);
    EXPECT_EQ(off[2].Max, 999999);
    tArrayCCa fats{range(7, 10, 20), range(8, 30, 40), range(9, 0, 999999)};
    VerificaPorcentajesTotales(fats, true, false);
    EXPECT_EQ(fats[2].Min, 0);
    VerificaPorcentajesTotales(fats, true, true);
    EXPECT_EQ(fats[2].Min, 40);
    EXPECT_EQ(fats[2].Max, 60);
}

TEST(PremiseRulesTest, RangeDragClamps)
{
    struct Case { double min, max; int part; double change; double wantMin, wantMax; const char* what; };
    const Case cases[] = {
        {100, 999999, 12, -50, 100, 2000, "free maximum dragged left takes the scale end"},
        {100, 1900, 12, 200, 100, 999999, "maximum past the scale end becomes free"},
        {100, 500, 10, -300, 0, 500, "minimum stops at 0"},
        {100, 500, 10, 600, 500, 700, "crossing handles swap"},
        {100, 500, 11, 50, 150, 550, "body moves both"},
        {0, 999999, 11, 10, 10, 999999, "free range body keeps a free maximum"},
    };
    for (const Case& c : cases) {
        tCcaRegQ11 row = range(1, c.min, c.max, 2000);
        DragRange(row, c.part, c.change);
        EXPECT_EQ(row.Min, c.wantMin) << c.what;
        EXPECT_EQ(row.Max, c.wantMax) << c.what;
    }
    EXPECT_EQ(DragMealTarget(10, 15), 0);
    EXPECT_EQ(DragMealTarget(90, -20.4), 99);
    EXPECT_EQ(DragMealTarget(20, 2.6), 17);
    EXPECT_EQ(DragDayTarget(4900, -300), 5000);
    EXPECT_EQ(DragDayTarget(100, 200), 0);
}

TEST(PremiseRulesTest, EditedLimitsAndCellColours)
{
    tCcaRegQ11 row = range(1, 100, 500, 2000);
    SetEditedMaximum(row, 0);
    EXPECT_EQ(row.Max, 999999);
    SetEditedMaximum(row, 50);
    EXPECT_EQ(row.Min, 50);
    EXPECT_EQ(row.Max, 100);
    SetEditedMinimum(row, 300);
    EXPECT_EQ(row.Min, 100);
    EXPECT_EQ(row.Max, 300);

    EXPECT_EQ(MealCellState(19.9, 18), 1);
    EXPECT_EQ(MealCellState(20.0, 18), 2);
    EXPECT_EQ(MealCellState(20.0, 0), 0);
    EXPECT_EQ(DayCellState(1880, 2000), 1);
    EXPECT_EQ(DayCellState(2120, 2000), 1);
    EXPECT_EQ(DayCellState(1879, 2000), 2);
    EXPECT_EQ(DayCellState(2121, 2000), 2);
}

TEST(PremiseRulesTest, ConditionText)
{
    tCcaRegQ11 prot = range(2, 20, 30);
    prot.Nut.Nombre = QStringLiteral("Proteínas");
    EXPECT_EQ(CCA_CondicionToStr(prot, same), QStringLiteral("Proteínas entre el 20% y el 30%"));
    tCcaRegQ11 kcal = range(1, 0, 999999, 5000);
    kcal.Nut.Nombre = QStringLiteral("Energía");
    kcal.Nut.Formato = QStringLiteral("0 kcal");
    EXPECT_EQ(CCA_CondicionToStr(kcal, same), QStringLiteral("Energía (Libre)"));
    kcal.Min = 1800;
    EXPECT_EQ(CCA_CondicionToStr(kcal, same), QStringLiteral("Energía mayor a 1800 kcal"));
    kcal.Max = 2200;
    EXPECT_EQ(CCA_CondicionToStr(kcal, same), QStringLiteral("Energía entre 1800 y 2200 kcal"));
    kcal.Min = 0;
    EXPECT_EQ(CCA_CondicionToStr(kcal, same), QStringLiteral("Energía menor a 2200 kcal"));
}

TEST(PremiseRulesTest, TokensRoundTripAnyMealName)
{
    for (const QString& name : kMeals + QStringList{QStringLiteral("a<46>b"), QStringLiteral("")})
        EXPECT_EQ(UnescapeField(EscapeField(name)), name) << name.toStdString();
    // An escaped name holds none of the list's separators.
    const QString escaped = EscapeField(kMeals[3]);
    EXPECT_FALSE(escaped.contains(u'.') || escaped.contains(u'~') || escaped.contains(u'|'));

    QString item = QStringLiteral("X~old.N~2~10~20.");
    item = WriteFixedToken(item, NTokenKey(2), MakeNToken(2, 0.4, 999999));
    EXPECT_EQ(item, QStringLiteral("X~old.N~2~0,4~999999."));
    item = WriteFixedToken(item, JTokenKey(3, kMeals[3]), MakeJToken(3, kMeals[3], 25));
    item = WriteFixedToken(item, JTokenKey(3, QStringLiteral("Cena")), MakeJToken(3, QStringLiteral("Cena"), 5));
    item = WriteFixedToken(item, JTokenKey(3, kMeals[3]), MakeJToken(3, kMeals[3], 30));
    // Each key once, newest last; "Cena" did not remove "Cena.tarde~|<x>".
    EXPECT_EQ(item.count(QStringLiteral("J~3~")), 2);
    EXPECT_TRUE(item.endsWith(MakeJToken(3, kMeals[3], 30) + u'.'));

    tArrayCCa cca{range(1, 1800, 2200, 5000), range(3, 40, 60)};
    CargarRepartosFijos(cca, item, mergeContext());
    ASSERT_EQ(cca.size(), 4u);
    EXPECT_EQ(cca[3].Nut.Id, 2);        // new range appended: the diet had no row of nutrient 2
    EXPECT_EQ(cca[3].Min, 0.4);         // decimals kept
    EXPECT_EQ(cca[3].Max, 999999);
    EXPECT_EQ(cca[2].Nut.Id, 3);        // per-meal row inserted after nutrient 3's first row
    EXPECT_TRUE(cca[2].EsRepartoComidas());
    EXPECT_EQ(cca[2].RepCom[3], 30);    // the escaped name found its slot
}

TEST(PremiseRulesTest, TokenMergeTable)
{
    struct Case { const char* tokens; int inUse; const char* what; int rows; int row; int id; double min, max; };
    const Case cases[] = {
        {"N~2~10~20.N~2~12~18.", 4, "patient after general wins", 4, 3, 2, 12, 18},
        {"N~3~10~20.", 4, "new range before nutrient's first row", 4, 1, 3, 10, 20},
        {"N~x~10~20.", 4, "no nutrient id: skipped", 3, 1, 3, 0, 0},
        {"N~2~a~b.", 4, "unreadable limits: free", 4, 3, 2, 0, 999999},
        {"J~4~Comida~30.", 2, "meal not in use: skipped", 3, 2, 4, 0, 0},
        {"J~4~Merienda~30.", 4, "meal unknown: skipped", 3, 2, 4, 0, 0},
        {"Q~1~2~3.E~5.", 4, "other letters ignored", 3, 0, 1, 1800, 2200},
    };
    for (const Case& c : cases) {
        tArrayCCa cca{range(1, 1800, 2200, 5000), meal(3), range(4, 0, 0)};
        CargarRepartosFijos(cca, QString::fromUtf8(c.tokens), mergeContext(c.inUse));
        ASSERT_EQ(int(cca.size()), c.rows) << c.what;
        EXPECT_EQ(cca[c.row].Nut.Id, c.id) << c.what;
        if (cca[c.row].EsRangoNutriente()) {
            EXPECT_EQ(cca[c.row].Min, c.min) << c.what;
            EXPECT_EQ(cca[c.row].Max, c.max) << c.what;
        }
    }
    EXPECT_EQ(SituationItemToken(QStringLiteral("N5<124>10<124>20")), QStringLiteral("N~5~10~20"));
    EXPECT_EQ(SituationItemToken(QStringLiteral("J2~Cena~15")), QStringLiteral("J~2~Cena~15"));
    EXPECT_EQ(SituationItemToken(QStringLiteral("N")), QString());
}

TEST(PremiseRulesTest, SetFileRoundTripAndOlderForm)
{
    tArrayCCa source{range(1, 1800, 2200, 5000), range(2, 20.5, 30), meal(2), range(5, 0, 999999)};
    source[2].RepCom = {20, 10, 35, 15, 20};
    tCcaRegQ11 days;
    days.Nut.Id = 1;
    days.SetTipo(tcRepartoDias_Q11);
    days.RepDia[0] = 2000;
    days.RepDia[41] = 1500;
    source.push_back(days);
    const QString text = CondicionesFileText(QStringLiteral("A12.S3."), source);
    EXPECT_TRUE(text.contains(QStringLiteral("CCA2=2|5|1000000005|~20~10~35~15~20~0~0~0~0~0~0~0\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("CCA1=2|-1|20,5|30")));

    std::array<bool, MealSlotCount> inUse{};
    inUse.fill(true);
    tArrayCCa target{range(1, 1500, 1700, 5000)};
    QString exclusiones;
    ASSERT_TRUE(ReadCondicionesText(text, exclusiones, target, loadFake, inUse));
    EXPECT_EQ(exclusiones, QStringLiteral("A12.S3."));
    ASSERT_EQ(target.size(), source.size());
    EXPECT_EQ(target[0].Min, 1500); // the diet keeps its energy range
    for (size_t i = 1; i < source.size(); ++i) {
        EXPECT_EQ(target[i].Nut.Id, source[i].Nut.Id);
        EXPECT_EQ(target[i].Min, source[i].Min);
        EXPECT_EQ(target[i].RepCom, source[i].RepCom);
        EXPECT_EQ(target[i].RepDia, source[i].RepDia);
        if (source[i].EsRangoNutriente()) {
            EXPECT_EQ(target[i].Max, source[i].Max);
        }
    }
    // Hour 5 for a nutrient that already has a per-meal row updates it.
    ASSERT_TRUE(ReadCondicionesText(QStringLiteral("CCA0=2|5|1000000005|~1~2"), exclusiones, target,
                                    loadFake, inUse));
    EXPECT_EQ(target.size(), source.size());
    EXPECT_EQ(target[2].RepCom[1], 2);
    EXPECT_EQ(exclusiones, QString());

    // Older packed form: slots 0..5 in use.
    tArrayCCa older;
    ASSERT_TRUE(ReadCondicionesText(QStringLiteral("Exclusiones=\r\nCCA0=3|5|1000000005|203520150010"),
                                    exclusiones, older, loadFake, inUse));
    ASSERT_EQ(older.size(), 1u);
    const std::array<double, MealSlotCount> want{20, 35, 20, 15, 0, 10};
    EXPECT_EQ(older[0].RepCom, want);
}

TEST(PremiseRulesTest, MissingOrDeletedSetIsRefused)
{
    tArrayCCa cca{range(1, 1800, 2200, 5000)};
    QString exclusiones = QStringLiteral("A1.");
    std::array<bool, MealSlotCount> inUse{};
    for (const QString& text : {QString(), QStringLiteral("\r\n"), QStringLiteral("basura")}) {
        EXPECT_FALSE(ReadCondicionesText(text, exclusiones, cca, loadFake, inUse));
        EXPECT_EQ(exclusiones, QStringLiteral("A1."));
        EXPECT_EQ(cca.size(), 1u);
    }
}

TEST(PremiseRulesTest, BuiltInSetsAndMenu)
{
    tArrayCCa cca{range(2, 1, 2), range(1, 1800.4, 2199.6, 5000), range(1, 1900.5, 2100.5, 5000)};
    CondicionesSoloKcal(cca, loadFake);
    ASSERT_EQ(cca.size(), 1u);
    EXPECT_EQ(cca[0].Min, 1900);
    EXPECT_EQ(cca[0].Max, 2100);
    EXPECT_EQ(cca[0].Nut.FinEscala, 5000);
    CondicionesBase(cca, loadFake);
    ASSERT_EQ(cca.size(), 8u);
    EXPECT_EQ(cca[0].Min, 1900);
    EXPECT_TRUE(cca[1].EsRepartoComidas());
    EXPECT_EQ(cca[4].Nut.Id, 3);
    EXPECT_EQ(cca[4].Min, 45);
    EXPECT_EQ(cca[6].Max, 30);
    EXPECT_TRUE(cca[7].EsRepartoComidas());
    EXPECT_EQ(cca[7].Nut.Id, 4);
    tArrayCCa none;
    CondicionesSoloKcal(none, loadFake);
    EXPECT_EQ(none[0].Max, 999999);

    auto entries = ConditionsMenuEntries({}, same);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.back().text, QStringLiteral("Condiciones Base"));
    EXPECT_TRUE(entries.back().enabled);
    entries = ConditionsMenuEntries({QStringLiteral("Mia")}, same);
    EXPECT_EQ(entries[0].text, QStringLiteral("Cargar: Mia"));
    EXPECT_EQ(entries[1].text, QStringLiteral("-"));

    EXPECT_EQ(CleanSetName(QStringLiteral(" ../a\\b:c*d?e\"f<g>h|i¿\r\n")), QStringLiteral("..abcdefghi"));

    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("Bajo.VM8C"), "Exclusiones=");
    write(QStringLiteral("Borrado.VM8C"), "");
    write(QStringLiteral("alto.v.vm8c"), "Exclusiones=");
    write(QStringLiteral("otro.txt"), "x");
    EXPECT_EQ(ListSetNames(dir.path()), (QStringList{QStringLiteral("alto.v"), QStringLiteral("Bajo")}));
}

TEST(PremiseRulesTest, EditorRules)
{
    tCcaRegQ11 fresh = range(-1, 0, 999999);
    fresh.Hora = 0;
    EXPECT_FALSE(EditorAccept(fresh)); // no nutrient
    tCcaRegQ11 r = range(5, 0, 999999, 1000);
    r.Hora = 0;
    r.Nut.Formato = QStringLiteral("0 mg");
    EditorSetValue(r, EditorZoneMin, 80);
    EditorSetValue(r, EditorZoneMax, 60);
    ASSERT_TRUE(EditorAccept(r));
    EXPECT_EQ(r.Min, 60);
    EXPECT_EQ(r.Max, 80);
    EXPECT_EQ(r.Hora, -1);
    EditorSetValue(r, EditorZoneMax, 1000); // the scale end: free
    EXPECT_EQ(r.Max, 999999);
    std::array<bool, MealSlotCount> inUse{};
    auto fields = EditorFields(r, 7, inUse, {}, {}, same);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].value, QStringLiteral("60 mg"));
    EXPECT_EQ(fields[1].value, QStringLiteral("Libre"));

    tCcaRegQ11 m = meal(2);
    m.RepCom[2] = 30;
    inUse[0] = inUse[2] = true;
    fields = EditorFields(m, 7, inUse, [](int k) { return QStringLiteral("C%1").arg(k); }, {}, same);
    ASSERT_EQ(fields.size(), 2u); // only the slots in use
    EXPECT_EQ(fields[0].value, QStringLiteral("Libre"));
    EXPECT_EQ(fields[1].label, QStringLiteral("C2"));
    EXPECT_EQ(fields[1].value, QStringLiteral("30%"));
    EXPECT_EQ(fields[1].zone, EditorZoneTarget + 2);

    tRegNut n;
    n.Id = 3;
    n.Formato = QStringLiteral("0.0 g");
    n.FinEscala = 300;
    EditorPrepareNutrient(n, false);
    EXPECT_EQ(n.Formato, QStringLiteral("0%"));
    EXPECT_EQ(n.FinEscala, 100);
    EditorPrepareNutrient(n, true);
    EXPECT_EQ(n.FinEscala, 5000);
}
