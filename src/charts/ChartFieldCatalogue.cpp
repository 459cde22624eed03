/*
 * Builds the list of measurements that can be charted and describes the groups they are offered
 * under. The catalogue is put together anew on each call: fixed rows first, then one row per named
 * control parameter. Group letters tie the parts together, since a row carries its letter, the
 * letter string sets the menu order, and the names and headings follow from it. Rows are not
 * stored in menu order, so a group has to be picked by its letter and not by position.
 */
#include "charts/ChartFieldCatalogue.h"

#include "core/ColourValues.h"

#include <algorithm>

namespace {

// Caps the percentage at 100 but not from below, so callers pass 0 or more.
TColor Mix(TColor a, int p, TColor b)
{
    return TColor(MixColor(a, std::min(p, 100), b));
}

} // namespace

std::vector<ChartCatalogueField> ChartFieldCatalogue(const QString& masaMuscular,
                                                     const std::vector<ControlParameter>& parametros)
{
    using F = ChartCatalogueField;
    const QString kg = QStringLiteral("kg");
    // Colours are written as $BBGGRR: 0x0000FF of "MG" is pure red and 0xFF8000 of "ACT" is mostly
    // blue. An empty unit marks an index without dimension.
    std::vector<F> c{
        {u'A', QStringLiteral("Peso"), {}, kg, 0},
        {u'A', QStringLiteral("Altura"), {}, QStringLiteral("cm"), 0x000080},
        {u'A', QStringLiteral("IMC"), QStringLiteral("Indice Masa Corporal"), {}, 0x008080},
        {u'A', QStringLiteral("MB"), QStringLiteral("Metabolismo Basal"), QStringLiteral("kcal"), Mix(0x008080, 10, 0)},
        {u'B', QStringLiteral("MG"), QStringLiteral("Masa Grasa"), kg, 0x0000FF},
        {u'B', QStringLiteral("MLG"), QStringLiteral("Masa Libre de Grasa"), kg, 0x008000},
        {u'B', QStringLiteral("MasaMuscular"), masaMuscular, kg, 0x0080FF},
        {u'B', QStringLiteral("IndiceMuscular"), QStringLiteral("Indice de Masa Muscular"), {}, 0xFF00FF},
        {u'B', QStringLiteral("CalidadMuscular"), QStringLiteral("Calidad Muscular"), {}, 0x3280EB},
        {u'B', QStringLiteral("iMMsKm2"), QStringLiteral("Riesgo de Sarcopenia"), {}, Mix(0xFF00FF, 10, 0)},
        {u'B', QStringLiteral("ACT"), QStringLiteral("Agua Corporal Total"), kg, 0xFF8000},
        {u'B', QStringLiteral("AIC"), QStringLiteral("Agua IntraCelular"), kg, Mix(0xFF8000, 30, 0xFFFFFF)},
        {u'B', QStringLiteral("AEC"), QStringLiteral("Agua ExtraCelular"), kg, Mix(0xFF8000, 30, 0)},
        {u'B', QStringLiteral("MasaOsea"), QStringLiteral("Mineral Óseo"), kg, 0x808080},
        {u'B', QStringLiteral("PorGrasaVisceral"), QStringLiteral("Indice de Grasa Visceral"), {}, Mix(0x0080FF, 30, 0)},
        {u'B', QStringLiteral("IndiceMB"), QStringLiteral("Indice de Tasa Metabólica"), {}, Mix(0x0080FF, 30, 0x0000FF)},
        {u'B', QStringLiteral("EdadMetabolica"), QStringLiteral("Edad Metabólica"), QStringLiteral("Años"),
         Mix(0x0080FF, 30, 0xFFFFFF)},
        {u'B', QStringLiteral("IndiceRohrer"), QStringLiteral("Indice Rohrer"), {}, Mix(0x008000, 10, 0)},
    };
    // One body segment, expanded below into three rows for fat, lean mass and muscle. The prefix
    // and a suffix form the record item, so "tr" and "bfp" give "trbfp".
    struct Segment
    {
        const char* prefix;
        const char* name;
        TColor fat, lean, muscle;
    };
    // The four limbs share one set of colours and only the trunk has its own, so limb curves of
    // the same kind cannot be told apart by their default colour.
    const Segment segments[] = {{"tr", "del Tronco", 0x0A80FF, 0x1E80FF, 0x3280FF},
                                {"rl", "de la Pierna Derecha", 0x0A80EB, 0x1E80EB, 0x3280EB},
                                {"ll", "de la Pierna Izquierda", 0x0A80EB, 0x1E80EB, 0x3280EB},
                                {"ra", "del Brazo Derecho", 0x0A80EB, 0x1E80EB, 0x3280EB},
                                {"la", "del Brazo Izquierdo", 0x0A80EB, 0x1E80EB, 0x3280EB}};
    for (const Segment& s : segments) {
        const QString prefix = QString::fromLatin1(s.prefix);
        const QString name = QString::fromUtf8(s.name);
        // Segment fat is offered as a percentage, whereas the lean and muscle rows are in
        // kilograms.
        c.push_back({u'S', prefix + QStringLiteral("bfp"), QStringLiteral("MG ") + name, QStringLiteral("%"), s.fat});
        c.push_back({u'S', prefix + QStringLiteral("ffm"), QStringLiteral("MLG ") + name, kg, s.lean});
        c.push_back({u'S', prefix + QStringLiteral("pmm"), QStringLiteral("MME ") + name, kg, s.muscle});
    }
    // Some of these names hold accented letters, which is why they are decoded as UTF-8; the
    // perimeter names are plain ASCII, and one word serves as both item and legend.
    const char* const pliegues[][2] = {{"PliegueBicipital", "Pliegue Bicipital"},
                                       {"PliegueSuprailiaco", "Pliegue SupraIlíaco"},
                                       {"PliegueSubEscapular", "Pliegue SubEscapular"},
                                       {"PliegueTriceps", "Pliegue Tricipital"}};
    // The four skinfolds are stepped 0, 20, 40 and 60 percent between two colours to keep them
    // distinct; the perimeters do the same from another start.
    for (int i = 0; i < 4; ++i)
        c.push_back({u'P', QString::fromUtf8(pliegues[i][0]), QString::fromUtf8(pliegues[i][1]), QStringLiteral("mm"),
                     Mix(0x808000, 20 * i, 0x0080FF)});
    const char* const perimetros[] = {"Brazo", "Cintura", "Cadera", "Muslo"};
    for (int i = 0; i < 4; ++i)
        c.push_back({u'Q', QString::fromLatin1(perimetros[i]), QString::fromLatin1(perimetros[i]), QStringLiteral("cm"),
                     Mix(0x000080, 20 * i, 0x0080FF)});
    c.push_back({u'O', QStringLiteral("PesoDeseado"), QStringLiteral("Peso Objetivo"), kg, 0x800080});
    c.push_back({u'O', QStringLiteral("PorFatObj"), QStringLiteral("Masa Grasa Objetivo"), QStringLiteral("%"), 0x008080});
    c.push_back({u'V', QStringLiteral("Ft"), QStringLiteral("% Grasa del Tronco"), QStringLiteral("%"), 0x800080});
    c.push_back({u'V', QStringLiteral("Wc"), QStringLiteral("Perímetro Cintura"), QStringLiteral("cm"), 0x008080});
    c.push_back({u'V', QStringLiteral("If"), QStringLiteral("Nivel de Grasa Visceral"), {}, 0x000080});
    // Counts accepted parameters only, so a blank name uses up no colour step. The percentages run
    // 0, 30, 60, 90, then 100 for the fifth to the ninth; the tenth has 270, whose low byte is 14.
    int i = 0;
    for (const ControlParameter& p : parametros) {
        if (p.nombre.trimmed().isEmpty())
            continue;
        // The percentage is the low byte of 30 i, at most 100.
        c.push_back({u'C', p.id, p.nombre.trimmed(), p.unidad, Mix(0x800080, (30 * i) & 0xFF, 0x0080FF)});
        ++i;
    }
    return c;
}

// Letter i belongs to entry i of ChartCatalogueGroupNames, so "C" in second place pairs with
// "Valores de Control". A new group needs its letter, name and heading added in step.
QString ChartCatalogueGroups()
{
    return QStringLiteral("ACBSPOQV");
}

const QStringList& ChartCatalogueGroupNames()
{
    // Built on the first call and kept for the whole run, which keeps the returned reference
    // valid.
    static const QStringList names{
        QStringLiteral("Antropométrico"), QStringLiteral("Valores de Control"), QStringLiteral("Composición"),
        QStringLiteral("Composición Segmental"), QStringLiteral("Pliegues"), QStringLiteral("Plan de Objetivos"),
        QStringLiteral("Perímetros"), QStringLiteral("ViScan")};
    return names;
}

QString ChartCatalogueGroupHeading(QChar grupo)
{
    switch (grupo.unicode()) {
    case u'A':
        return QStringLiteral("Campos Antropométricos");
    case u'C':
        return QStringLiteral("Campos de Analiticas");
    case u'B':
        return QStringLiteral("Campos de Composición");
    case u'S':
        return QStringLiteral("Campos Compo. Segmental");
    case u'P':
        return QStringLiteral("Campos de Pliegues");
    case u'O':
        return QStringLiteral("Campos de Plan de Objetivos");
    case u'Q':
        return QStringLiteral("Campos de Perímetros");
    case u'V':
        return QStringLiteral("Campos de ViScan");
    // An unknown letter yields a null string, not an error.
    default:
        return {};
    }
}
