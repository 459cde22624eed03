// The evolution chart's style text as the customiser writes and reads it,
// the controls a chart type allows and the field list's reordering.
#include "charts/ChartFieldCatalogue.h"
#include "charts/ChartStyleFormat.h"
#include "core/ColourValues.h"

#include "core/RecordText.h"

#include <gtest/gtest.h>

// A round trip through the text: fields are numbered by their orden, not by their place in the
// vector, and come back sorted by it.
TEST(ChartStyleFormat, WrittenInReverseAndReadBack)
{
    ChartStyle s;
    s.tipo = 3;
    s.titulo = QStringLiteral("Peso y grasa");
    // Deliberately out of order: "MG" stands first with orden 2 and "Peso" second with orden 1, so
    // "Peso" must be written as Campo_1 and read back at index 0.
    s.campos = {{QStringLiteral("MG"), QStringLiteral("Masa Grasa"), QStringLiteral("kg"), 0x0000FF, 2},
                {QStringLiteral("Peso"), QStringLiteral("Peso"), QStringLiteral("kg"), 0, 1}};
    const QString text = WriteChartStyle(s);
    // Each item is matched with both its bars, so a longer key or value cannot pass for it.
    // Colours are written in decimal (0x0000FF as 255) and booleans as a word.
    for (const char* item : {"|Campo_1:Peso|", "|Texto_1:Peso|", "|Color_2:255|", "|CbxFondoDeReferencia:False|",
                             "|CbxTipoDeGrafico:3|"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(item))) << item << " in " << text.toStdString();
    // Each new item goes in front: the last field's colour leads, the type closes.
    EXPECT_TRUE(text.startsWith(QStringLiteral("|Color_2:255|"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("|CbxTipoDeGrafico:3|"))) << text.toStdString();

    // The name given here is only the fallback title; the text carries its own, which wins.
    const ChartStyle r = ReadChartStyle(text, QStringLiteral("Nombre"));
    EXPECT_EQ(r.tipo, 3);
    EXPECT_EQ(r.titulo, s.titulo);
    // The size is asserted because the lines below index both fields.
    ASSERT_EQ(r.campos.size(), 2u);
    EXPECT_EQ(r.campos[0].campo, QStringLiteral("Peso"));
    EXPECT_EQ(r.campos[1].color, 0x0000FF);
    EXPECT_EQ(r.campos[1].orden, 2);

    // A gap in the numbering ends the list; a missing style is the empty one
    // titled by its name.
    const ChartStyle gap = ReadChartStyle(QStringLiteral("|Campo_1:Peso|Campo_3:MG|"), QStringLiteral("X"));
    // Campo_2 is missing, so reading stops there and Campo_3 is never reached.
    EXPECT_EQ(gap.campos.size(), 1u);
    const ChartStyle empty = ReadChartStyle(QString(), QStringLiteral("Mi estilo"));
    EXPECT_EQ(empty.titulo, QStringLiteral("Mi estilo"));
    EXPECT_EQ(empty.tipo, 0);
    EXPECT_FALSE(empty.fondoDeReferencia);
    EXPECT_TRUE(empty.campos.empty());
}

// What a chart type allows depends on its number alone, and applying the type clears a scale it
// does not allow.
TEST(ChartStyleFormat, ChartTypeEnablesScalesAndBackground)
{
    struct Row
    {
        int tipo;
        bool h, v, fondo;
    };
    // Types 0, 4 and 7 allow everything; 1, 5 and 6 lose the time scale; 3 keeps only the time
    // scale and 2 nothing. The list has eight types counted from 0, so 8 lies past its end and
    // gets nothing either.
    const Row rows[] = {{0, true, true, true},   {4, true, true, true},    {7, true, true, true},
                        {1, false, true, true},  {5, false, true, true},   {6, false, true, true},
                        {2, false, false, false}, {3, true, false, false}, {8, false, false, false}};
    for (const Row& row : rows) {
        const ChartTypeControls c = ControlsForChartType(row.tipo);
        EXPECT_EQ(c.escalaHorizontal, row.h) << row.tipo;
        EXPECT_EQ(c.escalaVertical, row.v) << row.tipo;
        EXPECT_EQ(c.fondoDeReferencia, row.fondo) << row.tipo;
    }
    // "Barras" resets the time scale; "Lineas" afterwards allows it again.
    ChartStyle s;
    s.escalaHorizontal = 4;
    s.escalaVertical = 2;
    s.tipo = 1;
    // Type 1 refuses the time scale, so 4 falls back to 0, while the value scale it allows keeps
    // its 2.
    ApplyChartType(s);
    EXPECT_EQ(s.escalaHorizontal, 0);
    EXPECT_EQ(s.escalaVertical, 2);
    s.tipo = 0;
    EXPECT_TRUE(ControlsForChartType(s.tipo).escalaHorizontal);
    EXPECT_EQ(TiposDeGrafico().size(), 8);
    // QStringList::value gives an empty string for an index out of range, so a list that is too
    // short fails the comparison instead of stopping the program.
    EXPECT_EQ(EscalasDeTiempo().value(7), QStringLiteral("Ultimas 12 muestras"));
    EXPECT_EQ(EscalasDeValores().value(1), QStringLiteral("De Cero a Máximo"));
}

// Fields are addressed by orden, not by vector index; moving one changes the numbers and leaves
// the vector's sequence as it was.
TEST(ChartStyleFormat, DeleteAndMoveKeepOrderNumbers)
{
    ChartStyle s;
    for (int i = 1; i <= 3; ++i)
        s.campos.push_back({QStringLiteral("C") + QString::number(i), {}, {}, 0, i});
    ASSERT_TRUE(DeleteStyleField(s, 2));
    // Deleting does not renumber: C1 and C3 keep 1 and 3, so there is no longer a field 2 to
    // delete.
    EXPECT_FALSE(DeleteStyleField(s, 2));
    // With 2 free, C3 moves up into the gap and C1 keeps its 1; no numbers are exchanged.
    ASSERT_TRUE(MoveStyleField(s, 3, true));
    ASSERT_EQ(s.campos.size(), 2u);
    EXPECT_EQ(s.campos[0].orden, 1);
    EXPECT_EQ(s.campos[1].orden, 2);
    EXPECT_EQ(s.campos[1].campo, QStringLiteral("C3"));
    // Exchanging with a neighbour; the first cannot go up, the last not down.
    ASSERT_TRUE(MoveStyleField(s, 2, true));
    // C3 is still at index 1 but now holds orden 1, and C1 at index 0 holds 2.
    EXPECT_EQ(s.campos[1].orden, 1);
    EXPECT_EQ(s.campos[0].orden, 2);
    EXPECT_FALSE(MoveStyleField(s, 1, true));
    EXPECT_FALSE(MoveStyleField(s, 2, false));
    // Writing follows the numbers, so after the round trip C3 comes first in the vector too.
    EXPECT_EQ(ReadChartStyle(WriteChartStyle(s), {}).campos[0].campo, QStringLiteral("C3"));
}

// The first argument supplies the label of "MasaMuscular"; the list holds the control values as
// id, name and unit, and each id becomes the field's key.
TEST(ChartFieldCatalogue, GroupsColoursAndControlValues)
{
    const std::vector<ChartCatalogueField> c = ChartFieldCatalogue(
        QStringLiteral("Masa Magra"), {{QStringLiteral("17000001"), QStringLiteral(" Glucosa "), QStringLiteral("mg/dl")},
                                       {QStringLiteral("17000002"), QStringLiteral("   "), {}},
                                       {QStringLiteral("17000003"), QStringLiteral("Colesterol"), {}}});
    // Returns a pointer into the catalogue, valid while the vector lives, or null when the key is
    // absent.
    const auto find = [&](const char* campo) -> const ChartCatalogueField* {
        for (const ChartCatalogueField& f : c)
            if (f.campo == QLatin1String(campo))
                return &f;
        return nullptr;
    };
    ASSERT_NE(find("MasaMuscular"), nullptr);
    EXPECT_EQ(find("MasaMuscular")->texto, QStringLiteral("Masa Magra"));
    EXPECT_EQ(find("MG")->color, 0x0000FF);
    EXPECT_EQ(find("AEC")->color, TColor(MixColor(0xFF8000, 30, 0)));
    EXPECT_EQ(find("llpmm")->texto, QStringLiteral("MME de la Pierna Izquierda"));
    EXPECT_EQ(find("trbfp")->unidad, QStringLiteral("%"));
    EXPECT_EQ(find("PliegueTriceps")->color, TColor(MixColor(0x808000, 60, 0x0080FF)));
    EXPECT_EQ(find("If")->grupo, u'V');
    // Control values: blank names are passed over; the colour steps by 30 %.
    ASSERT_NE(find("17000003"), nullptr);
    // The blanks around the name are trimmed, and a name made of blanks alone therefore counts as
    // empty.
    EXPECT_EQ(find("17000001")->texto, QStringLiteral("Glucosa"));
    EXPECT_EQ(find("17000001")->color, 0x800080);
    EXPECT_EQ(find("17000002"), nullptr);
    // The skipped 17000002 uses up no colour step: 17000003 is the second field kept, so it is
    // mixed at 30 and not at 60.
    EXPECT_EQ(find("17000003")->color, TColor(MixColor(0x800080, 30, 0x0080FF)));
    // The group letters and their names are parallel lists, so a group added to one needs its
    // entry in the other.
    EXPECT_EQ(ChartCatalogueGroups().size(), ChartCatalogueGroupNames().size());
    EXPECT_EQ(ChartCatalogueGroupHeading(u'S'), QStringLiteral("Campos Compo. Segmental"));
}
