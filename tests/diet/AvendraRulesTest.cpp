// The diet-adjustment dialog's rows, level menu, page and save texts.
#include "diet/AvendraRules.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Avendra;

namespace {

Textos Nombres()
{
    Textos t;
    t.tra = [](const QString& s) { return s; };
    t.nombre = [](QChar tipo, int id) { return QStringLiteral("%1-%2").arg(tipo).arg(id); };
    t.frasePremisa = [](int id, double min, double max) {
        return QStringLiteral("nut%1 entre %2 y %3").arg(id).arg(min).arg(max);
    };
    t.nombreNutriente = [](int id) { return QStringLiteral("nut%1").arg(id); };
    return t;
}

RecetaActiva Lentejas()
{
    RecetaActiva r;
    r.id = 10;
    r.nombre = QStringLiteral("Lentejas");
    r.ingredientes = {{1, QStringLiteral("Lenteja"), 80, {{5, QStringLiteral("Legumbres")}}},
                      {2, QStringLiteral("Chorizo"), 40, {{6, QStringLiteral("Embutidos")}, {7, QStringLiteral("Cerdo")}}},
                      {3, QStringLiteral("Morcilla"), 40, {{7, QStringLiteral("Cerdo")}}},
                      {4, QStringLiteral("Sal"), 2, {}}};
    r.tipologias = {{20, QStringLiteral("Guiso")}, {21, QStringLiteral("Cuchara")}};
    return r;
}

QStringList Ids(const std::vector<Fila>& filas)
{
    QStringList r;
    for (const Fila& f : filas)
        r << QStringLiteral("%1:%2").arg(f.origen).arg(f.tipoId);
    return r;
}

TEST(AvendraRules, FillingOrderSuggestionsAndStoredItems)
{
    const Textos t = Nombres();
    // Suggestions: the recipe, ingredients by grams down (the later of equal
    // grams first), each followed by its new families read from the last,
    // then the word types read from the last.
    std::vector<Fila> filas = LlenarAjustes(Lentejas(), false, {}, true, t);
    EXPECT_EQ(Ids(filas), (QStringList{"1:R10", "1:I1", "1:F5", "1:I3", "1:F7", "1:I2", "1:F6", "1:I4", "1:P21",
                                       "1:P20"}));
    EXPECT_EQ(filas[0].texto, QStringLiteral("Excluir la receta \"Lentejas\"."));
    EXPECT_EQ(filas[4].texto, QStringLiteral("Excluir la Familia \"Cerdo\"."));
    EXPECT_FALSE(filas[0].activa());

    // A recipe already excluded for the patient: once, in section 3. Stored
    // conditions keep their whole token; items without an id are skipped.
    Niveles n;
    n.exclusionesDieta = QStringLiteral(".F99.X0.");
    n.exclusionesPaciente = QStringLiteral(".R10.");
    n.condicionesPaciente = QStringLiteral("N~2~10~20.");
    n.exclusionesSiempre = QStringLiteral(".A3.G4.");
    n.condicionesSiempre = QStringLiteral("J~1~Desayuno~25.");
    filas = LlenarAjustes(Lentejas(), false, n, true, t);
    QStringList ids = Ids(filas);
    EXPECT_EQ(ids.count(QStringLiteral("1:R10")), 0);
    EXPECT_EQ(ids.mid(9), (QStringList{"2:F99", "3:R10", "3:N~2~10~20", "4:A3", "4:G4", "4:J~1~Desayuno~25"}));
    EXPECT_TRUE(filas[9].enDieta);
    EXPECT_TRUE(filas[10].enPaciente);
    EXPECT_EQ(filas[10].texto, QStringLiteral("Excluir la Receta \"R-10\"."));
    EXPECT_EQ(filas[11].texto, QStringLiteral("Fijar el Nutriente nut2 entre 10 y 20"));
    EXPECT_EQ(filas[11].id, 2);
    EXPECT_EQ(filas[12].texto, QStringLiteral("Excluir el Alérgeno \"A-3\"."));
    EXPECT_EQ(filas[13].texto, QStringLiteral("Excluir el Grupo \"G-4\"."));
    EXPECT_EQ(filas[14].texto, QStringLiteral("Fijar el Reparto de nut1 al 25% en Desayuno"));
    EXPECT_TRUE(filas[14].enSiempre);

    // No active cell (or the cell not wanted), no patient: stored items only,
    // the patient's left out.
    for (const bool sinReceta : {false, true}) {
        RecetaActiva receta = Lentejas();
        if (!sinReceta)
            receta.id = 0;
        EXPECT_EQ(Ids(LlenarAjustes(receta, sinReceta, n, false, t)),
                  (QStringList{"2:F99", "4:A3", "4:G4", "4:J~1~Desayuno~25"}));
    }
    EXPECT_EQ(IdDeItem(QStringLiteral("R123")), 123);
    EXPECT_EQ(IdDeItem(QStringLiteral("N~45~1~2")), 45);
    EXPECT_EQ(IdDeItem(QStringLiteral("AEG")), 0);
}

TEST(AvendraRules, LevelMenuEnabling)
{
    Fila receta;
    receta.tipo = QStringLiteral("R");
    receta.tipoId = QStringLiteral("R10");
    MenuNivel m = EstadoMenu(receta, true);
    EXPECT_FALSE(m.desactivar);
    EXPECT_TRUE(m.enDieta && m.enPaciente && m.siempre);
    EXPECT_FALSE(EstadoMenu(receta, false).enPaciente); // no patient open

    ElegirNivel(receta, 3);
    m = EstadoMenu(receta, true);
    EXPECT_TRUE(m.desactivar);
    EXPECT_FALSE(m.enPaciente);
    EXPECT_TRUE(m.enDieta && m.siempre);
    ElegirNivel(receta, 1);
    EXPECT_FALSE(receta.activa());

    for (const char* letra : {"N", "J"}) {
        Fila c;
        c.tipo = QString::fromLatin1(letra);
        c.enSiempre = true;
        m = EstadoMenu(c, true);
        EXPECT_FALSE(m.enDieta) << letra; // conditions are never the diet's
        EXPECT_FALSE(m.siempre);
        EXPECT_TRUE(m.desactivar && m.enPaciente);
    }
}

TEST(AvendraRules, SaveRebuildsTheFiveTexts)
{
    auto fila = [](const QString& tipoId, int nivel) {
        Fila f;
        f.tipoId = tipoId;
        f.tipo = tipoId.left(1);
        ElegirNivel(f, nivel);
        return f;
    };
    // A long meal name: the whole stored token survives.
    const QString largo = QStringLiteral("J~1~Merienda de media tarde en el trabajo de lunes~25");
    const std::vector<Fila> filas = {
        fila("R10", 2), fila("F5", 2), fila("R10", 2), // duplicates once
        fila("I1", 3),  fila("N~2~10~20", 3), fila(largo, 4),
        fila("P20", 4), fila("S7", 1),                 // switched off: removed
        fila("N~3~1~2", 2),                            // a condition never goes to the diet
    };
    const Niveles n = Reconstruir(filas);
    EXPECT_EQ(n.exclusionesDieta, QStringLiteral(".R10.F5."));
    EXPECT_EQ(n.exclusionesPaciente, QStringLiteral(".I1."));
    EXPECT_EQ(n.condicionesPaciente, QStringLiteral("N~2~10~20."));
    EXPECT_EQ(n.exclusionesSiempre, QStringLiteral(".P20."));
    EXPECT_EQ(n.condicionesSiempre, largo + u'.');

    // Stored texts read and written back unchanged.
    Niveles guardados;
    guardados.exclusionesDieta = QStringLiteral(".R10.F5.");
    guardados.exclusionesPaciente = QStringLiteral(".I1.");
    guardados.condicionesPaciente = QStringLiteral("N~2~10~20.N~3~1,5~2.");
    guardados.exclusionesSiempre = QStringLiteral(".P20.");
    guardados.condicionesSiempre = largo + u'.';
    const Niveles otra = Reconstruir(LlenarAjustes({}, false, guardados, true, Nombres()));
    EXPECT_EQ(otra.exclusionesDieta, guardados.exclusionesDieta);
    EXPECT_EQ(otra.exclusionesPaciente, guardados.exclusionesPaciente);
    EXPECT_EQ(otra.condicionesPaciente, guardados.condicionesPaciente);
    EXPECT_EQ(otra.exclusionesSiempre, guardados.exclusionesSiempre);
    EXPECT_EQ(otra.condicionesSiempre, guardados.condicionesSiempre);
}

TEST(AvendraRules, PageSectionsLevelsAndCollapsing)
{
    Niveles n;
    n.exclusionesDieta = QStringLiteral(".R10.");
    std::vector<Fila> filas = LlenarAjustes(Lentejas(), false, n, true, Nombres());
    bool contraidas[5] = {false, false, true, false, false};
    QList<Pieza> p = Pagina(filas, contraidas, [](const QString& s) { return s; });
    // The first section open: its first row is the first ingredient (the
    // stored recipe replaced the suggestion); the diet's section folded.
    ASSERT_GE(p.size(), 6);
    EXPECT_EQ(p[0].texto, QStringLiteral("> Respecto a la Receta Seleccionada"));
    EXPECT_EQ(p[0].zona, 1001);
    EXPECT_EQ(p[2].texto, QStringLiteral("Activar"));
    EXPECT_FALSE(p[2].activo);
    EXPECT_EQ(p[2].zona, 0);
    EXPECT_EQ(p[4].texto, QStringLiteral("Excluir el Ingrediente \"Lenteja\"."));
    EXPECT_EQ(p[p.size() - 2].texto, QStringLiteral("+ Condiciones para la Dieta"));
    EXPECT_EQ(p[p.size() - 2].zona, 1002);
    EXPECT_EQ(p[p.size() - 3].linea, 0.5);

    contraidas[2] = false;
    p = Pagina(filas, contraidas, [](const QString& s) { return s; });
    EXPECT_EQ(p[p.size() - 4].texto, QStringLiteral("En Dieta"));
    EXPECT_TRUE(p[p.size() - 4].activo);
    EXPECT_EQ(p[p.size() - 4].zona, int(filas.size()) - 1);
    EXPECT_EQ(p[p.size() - 2].texto, QStringLiteral("Excluido la Receta \"R-10\"."));
}

} // namespace
