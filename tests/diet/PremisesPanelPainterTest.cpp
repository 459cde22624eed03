#include "diet/PremisesPanelPainter.h"

#include "platform/canvas/RecordingCanvas.h"
#include "uikit/FramePaint32Page.h"

#include <gtest/gtest.h>

using namespace PremisesPanel;

namespace {

tCcaRegQ11 range(int id, const char* name, double min, double max, double real, double fin = 100)
{
    tCcaRegQ11 row;
    row.Nut.Id = id;
    row.Nut.Nombre = QString::fromUtf8(name);
    row.Nut.Formato = QStringLiteral("0 kcal");
    row.Nut.FinEscala = fin;
    row.Hora = CcaMarker::HoraDia;
    row.Min = min;
    row.Max = max;
    row.Real = real;
    return row;
}

struct Painted
{
    RecordingCanvas canvas{QSize(330, 600)};
    FramePaint32Page page;
};

void paint(Painted& p, const Input& in)
{
    p.page.OnPaint = [&in](FramePaint32Page& page) { Paint(page, in); };
    p.page.PaintPage(p.canvas, Qt::white);
}

const tZona* zone(const FramePaint32Page& page, int id)
{
    const int i = page.Focos.BuscarPorId(id);
    return i < 0 ? nullptr : &page.Focos.Zonas[i];
}

} // namespace

TEST(PremisesPanelPainterTest, RangeRowsWordsBarsAndZones)
{
    Input in;
    in.cca = {range(1, "Energía (kcal)", 0, 999999, 1900, 5000), range(2, "Proteínas", 20, 999999, 25)};
    in.tot.resize(2);
    Painted p;
    paint(p, in);
    const QStringList texts = p.canvas.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Energía")));   // cut before "("
    EXPECT_TRUE(texts.contains(QStringLiteral(" (libre) ")));
    EXPECT_TRUE(texts.contains(QStringLiteral(" mayor a ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("el 20%")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Condición")));

    // Free row: a black middle bar across the whole usable width, grey marker.
    const int W = 330 - RightMargin;
    bool blackBar = false;
    for (const CanvasRecord& r : p.canvas.recordsOf(CanvasRecord::Kind::FillRect))
        if (r.colour == QColor(0, 0, 0, 50) && r.rect.left() == 2 && r.rect.right() == W - 2)
            blackBar = true;
    EXPECT_TRUE(blackBar);
    const auto markers = p.canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].colour, QColor(89, 89, 89, 64));
    EXPECT_EQ(markers[1].colour.red(), 0); // 25 % inside 20..free: green

    // Only a minimum: the maximum handle sits at the right end.
    const tZona* maxHandle = zone(p.page, 1000 + PartMaxHandle);
    ASSERT_NE(maxHandle, nullptr);
    EXPECT_EQ(maxHandle->r.left(), W - 9);
    ASSERT_NE(zone(p.page, 1000 + PartMinText), nullptr);
    EXPECT_EQ(zone(p.page, 1000 + PartMaxText), nullptr);
    ASSERT_NE(zone(p.page, LinkRepartoDias), nullptr);
    // The body is registered after the handles, so it wins where they overlap.
    const tZona* body = zone(p.page, 1000 + PartBody);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(p.page.Focos.Zonas[p.page.Focos.Buscar(body->r.left() + 1, body->r.center().y())].Id, 1000 + PartBody);
}

TEST(PremisesPanelPainterTest, MealStripColoursTargetsAndLabels)
{
    tCcaRegQ11 meal;
    meal.Nut.Id = 1;
    meal.Nut.Nombre = QStringLiteral("Energía");
    meal.SetTipo(tcRepartoComidas_Q11);
    meal.RepCom[0] = 18;
    meal.RepCom[1] = 18;
    Input in;
    in.cca = {meal};
    in.tot.resize(1);
    in.tot[0].Horas = {19.9, 20.0, 60.1};
    in.tot[0].Dia = 100;
    in.enUso = {true, true, true};
    in.mealName = [](int i) { return QStringList{"Desayuno", "Media mañana", "Comida"}.value(i); };
    for (int size : {10, 12}) {
        in.fontSize = size;
        Painted p;
        paint(p, in);
        EXPECT_TRUE(p.canvas.texts().contains(QStringLiteral("Reparto Comidas de Energía")));
        int green = 0, red = 0, black = 0;
        for (const CanvasRecord& r : p.canvas.recordsOf(CanvasRecord::Kind::FillRect)) {
            if (r.colour == QColor(0, 128, 0, 50)) ++green;
            if (r.colour == QColor(255, 0, 0, 50)) ++red;
            if (r.colour == QColor(0, 0, 0, 50)) ++black;
        }
        EXPECT_EQ(green, 1) << size; // 19.9 against 18
        EXPECT_EQ(red, 1) << size;   // 20.0 against 18: a difference of 2
        EXPECT_EQ(black, 1) << size; // no target
        const tZona* target = zone(p.page, PartTarget + 1);
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->Tx.contains(QStringLiteral("Objetivo=18%")));
        EXPECT_TRUE(target->Tx.endsWith(QStringLiteral("|1")));
        ASSERT_NE(zone(p.page, PartTarget + 2), nullptr); // point of the slot without target
        const bool labels = p.canvas.texts().contains(QStringLiteral("Desayuno"));
        EXPECT_EQ(labels, size >= 11) << size;
    }
}

TEST(PremisesPanelPainterTest, HelpersOfThePanel)
{
    EXPECT_EQ(FontSizeForWidth(200, 200, 400), 10);
    EXPECT_EQ(FontSizeForWidth(300, 200, 400), 11);
    EXPECT_EQ(FontSizeForWidth(900, 200, 400), 14);
    auto width = [](const QString& s) { return int(s.size()) * 7; };
    EXPECT_EQ(ShortLabel(QStringLiteral("Media mañana"), 30, 8, width), QStringLiteral("M.m."));
    EXPECT_EQ(ShortLabel(QStringLiteral("Comida"), 100, 8, width), QStringLiteral("Comida"));
    EXPECT_EQ(ShortLabel(QStringLiteral("Merienda de la tarde"), 100, 8, width), QStringLiteral("Merienda de..."));
    EXPECT_EQ(StripScale({10, 12}, 0, 12), 17);
    EXPECT_EQ(StripScale({30, 5}, 0, 12), 30);
}
