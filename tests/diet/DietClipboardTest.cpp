// The cell block as clipboard text and its tiling over a selection.
#include "diet/DietClipboard.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace DietClipboard;

namespace {

const QString Marca = QStringLiteral("Velmora11:ABCDE");

TDieta_Q11 makeDiet(int days, int rows)
{
    TDieta_Q11 d;
    d.Comidas.assign(size_t(rows), cAlmuerzo_Q11);
    d.Platos.assign(size_t(days), std::vector<tPlato>(size_t(rows)));
    for (int x = 0; x < days; ++x)
        for (int r = 0; r < rows; ++r) {
            tPlato& p = d.Platos[size_t(x)][size_t(r)];
            p.Grupo = 100 * (x + 1) + r + 1;
            p.Receta = p.Grupo;
            p.Gramos = 10;
        }
    return d;
}

void select(TDieta_Q11& d, QPoint a, QPoint b)
{
    for (int x = a.x(); x <= b.x(); ++x)
        for (int y = a.y(); y <= b.y(); ++y)
            d.Platos[size_t(x)][size_t(y)].Selected = true;
}

Bloque roundTrip(const Bloque& b)
{
    const std::optional<Bloque> back = Decodificar(Codificar(Marca, b), Marca);
    EXPECT_TRUE(back.has_value());
    return back.value_or(Bloque{});
}

} // namespace

TEST(DietClipboardTest, TheDocumentedCellTextAndItsWayBack)
{
    Bloque b;
    b.W = b.H = 1;
    tPlato p;
    p.Grupo = 12;
    p.Receta = 345;
    p.Gramos = 150;
    p.Bloqueado = 1;
    p.Nota = QStringLiteral("uno, dos");
    b.celdas = {p};
    EXPECT_EQ(Codificar(Marca, b), Marca + QStringLiteral(",1,1,12,345,150,1,uno<44> dos,0,N,0,0,0,0,"));
    p.PremisasPlato[2].Objetivo = 0.1f;
    p.DiaLibre = true;
    p.Resaltar = 5;
    b.celdas = {p};
    const tPlato back = roundTrip(b).celdas.at(0);
    EXPECT_EQ(back.Nota, p.Nota);
    EXPECT_EQ(back.PremisasPlato[2].Objetivo, 0.1f);
    EXPECT_TRUE(back.DiaLibre);
    EXPECT_EQ(back.Resaltar, 5);
}

TEST(DietClipboardTest, EveryNoteReadsBackExactly)
{
    for (const QString& nota : {QStringLiteral("a,b,,c"), QStringLiteral("line\r\nnext\n"), QStringLiteral("\ttab"),
                                QStringLiteral("<44>"), QStringLiteral("<13><10><9>"), QStringLiteral("<"),
                                QStringLiteral("<<44>>,"), QStringLiteral("<60>"), QString()}) {
        EXPECT_EQ(LeerNota(EscaparNota(nota)), nota);
        EXPECT_FALSE(EscaparNota(nota).contains(u',')) << nota.toStdString();
        Bloque b;
        b.W = b.H = 1;
        b.celdas.resize(1);
        b.celdas[0].Nota = nota;
        EXPECT_EQ(roundTrip(b).celdas.at(0).Nota, nota);
    }
}

TEST(DietClipboardTest, ForeignOrBadTextsAreRefusedWhole)
{
    EXPECT_TRUE(NuevaMarca().startsWith(QStringLiteral("Velmora11:")));
    EXPECT_EQ(NuevaMarca().size(), 15);
    EXPECT_TRUE(EsDeLaMarca(QStringLiteral("velmora11:abcde,1,1,"), Marca));
    for (const QString& t : {QStringLiteral("Velmora11:ABCDF,1,1,0,0,0,0,,0,N,0,0,0,0,"), QStringLiteral("hello"),
                             QString()}) {
        EXPECT_FALSE(EsDeLaMarca(t, Marca)) << t.toStdString();
        EXPECT_FALSE(Decodificar(t, Marca).has_value()) << t.toStdString();
    }
    QString error;
    for (const QString& t : {Marca + QStringLiteral(",1,1,12,x,150,1,,0,N,0,0,0,0,"),
                             Marca + QStringLiteral(",1,1,12,3,150,1,,0,N,0,0,zz,0,"),
                             Marca + QStringLiteral(",-1,1,"), Marca + QStringLiteral(",1000,1000,")}) {
        EXPECT_FALSE(Decodificar(t, Marca, &error).has_value()) << t.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    // Fields missing at the end read as zero, empty or off.
    const std::optional<Bloque> corto = Decodificar(Marca + QStringLiteral(",1,1,7"), Marca);
    ASSERT_TRUE(corto.has_value());
    EXPECT_EQ(corto->celdas.at(0).Grupo, 7);
    EXPECT_EQ(corto->celdas.at(0).Receta, 0);
}

TEST(DietClipboardTest, TilingOverTheSelection)
{
    TDieta_Q11 src = makeDiet(5, 3);
    // One cell onto 3 days by 2 rows: all six get it.
    {
        TDieta_Q11 d = src;
        select(d, {1, 0}, {3, 1});
        const auto w = Pegar(d, Extraer(src, {0, 2}, {0, 2}), {1, 0}, {3, 1}, false);
        EXPECT_EQ(w.size(), 6u);
        for (int x = 1; x <= 3; ++x)
            for (int y = 0; y <= 1; ++y)
                EXPECT_EQ(d.Platos[size_t(x)][size_t(y)].Grupo, 103);
        EXPECT_EQ(d.Platos[4][0].Grupo, 501);
    }
    // Two days by one row onto a single cell: only it changes, to the first day's cell.
    {
        TDieta_Q11 d = src;
        select(d, {3, 1}, {3, 1});
        Pegar(d, Extraer(src, {0, 0}, {1, 0}), {3, 1}, {3, 1}, false);
        EXPECT_EQ(d.Platos[3][1].Grupo, 101);
        EXPECT_EQ(d.Platos[4][1].Grupo, 502);
    }
    // Two days onto five: 1, 2, 1, 2, 1.
    {
        TDieta_Q11 d = src;
        select(d, {0, 0}, {4, 2});
        Pegar(d, Extraer(src, {0, 0}, {1, 2}), {0, 0}, {4, 2}, false);
        std::vector<int> days;
        for (const auto& day : d.Platos)
            days.push_back(day[2].Grupo / 100);
        EXPECT_EQ(days, (std::vector<int>{1, 2, 1, 2, 1}));
    }
    // A selection that is not a rectangle: tiled from the corner, only selected cells change.
    {
        TDieta_Q11 d = src;
        d.Platos[1][0].Selected = d.Platos[2][2].Selected = true;
        Pegar(d, Extraer(src, {0, 0}, {0, 0}), {1, 0}, {2, 2}, false);
        EXPECT_EQ(d.Platos[1][0].Grupo, 101);
        EXPECT_EQ(d.Platos[2][2].Grupo, 101);
        EXPECT_EQ(d.Platos[1][1].Grupo, 202);
        EXPECT_EQ(d.Platos[2][0].Grupo, 301);
    }
}

TEST(DietClipboardTest, NotesOnlyCutTwiceAndFreeDays)
{
    TDieta_Q11 src = makeDiet(3, 2);
    src.Platos[0][0].Nota = QStringLiteral("nota");
    src.Platos[0][0].Bloqueado = 1;
    {
        TDieta_Q11 d = src;
        select(d, {2, 0}, {2, 0});
        tPlato before = d.Platos[2][0];
        Pegar(d, roundTrip(Extraer(src, {0, 0}, {0, 0})), {2, 0}, {2, 0}, true);
        before.Nota = QStringLiteral("nota");
        EXPECT_EQ(d.Platos[2][0], before);
    }
    {
        TDieta_Q11 d = src;
        Cortar(d, {0, 0}, {1, 1});
        EXPECT_EQ(d.Platos[0][0].Receta, 0);
        EXPECT_EQ(d.Platos[0][0].Bloqueado, 0);
        EXPECT_EQ(d.Platos[0][0].Grupo, 101);
        Cortar(d, {0, 0}, {1, 1});
        EXPECT_EQ(d.Platos[1][1].Grupo, 0);
        EXPECT_EQ(d.Platos[2][0].Grupo, 301);
    }
    // A free-day block over days 1 and 2 (row 0 selected) marks exactly
    // those days, whatever day is active.
    {
        TDieta_Q11 free = makeDiet(1, 2);
        for (tPlato& p : free.Platos[0]) {
            p = tPlato{};
            p.DiaLibre = true;
        }
        TDieta_Q11 d = makeDiet(4, 2);
        select(d, {1, 0}, {2, 0});
        Pegar(d, Extraer(free, {0, 0}, {0, 0}), {1, 0}, {2, 0}, false);
        std::vector<bool> libres;
        for (const auto& day : d.Platos)
            libres.push_back(day[0].DiaLibre && day[1].DiaLibre);
        EXPECT_EQ(libres, (std::vector<bool>{false, true, true, false}));
        EXPECT_EQ(d.Platos[1][1].Grupo, 0);
        EXPECT_EQ(d.Platos[0][1].Grupo, 102);
    }
}
