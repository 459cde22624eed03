/*
 * Turns a fixed table of texts, help paragraphs and charts into PageElements and hands them out as
 * a list or by name. Build converts the rows on the first request, HiddenPageElements keeps the
 * result for the rest of the run, and FindHiddenElement searches that same list. The elements are
 * shared and const, while GenEndDrag writes the height into the element it renders, so rendering
 * one takes a copy.
 */
#include "filepage/HiddenElements.h"

namespace {

// One row of the table below. It holds plain pointers to string literals, which live as long as
// the program, so the table itself owns nothing. The rows are filled by position: a field added in
// the middle, or two fields swapped, means changing every row.
struct HiddenDesign
{
    // The key FindHiddenElement compares, so it has to be unique: of two equal names only the
    // first would be found. GenEndDrag also builds the translation key from it ("HTML_PtImcH" for
    // PtImcH) and treats PtImcT by name, so a rename reaches further than this table.
    const char16_t* name;
    int width;
    // For a text this is a starting value, replaced when GenEndDrag measures the body in pass 1. A
    // chart keeps it: 145 here is still 145 after measuring.
    int height;
    // Each line is a "key=value" pair, and "Tipo" decides which body GenEndDrag draws. A "Título"
    // of blanks alone leaves no title band unless the renderer's titulo callback supplies a text.
    const char16_t* lines;  // label lines separated by "\n"
    // Null for the charts, which have no text. ValorHTML later joins the pieces with nothing
    // between them, so a break needs a space on one side: "equivale\r\n a" reads "equivale a".
    // After a "<cr>" none is needed, as the tag starts a new line. Names in square brackets are
    // variables, and tags may be in capitals because EscribeHTML compares them in lower case.
    const char16_t* html;   // the "HTML=" text; "\r\n" breaks it into label lines
};

// Help paragraphs say what a measurement is; explanatory texts put the
// patient's values into words.
const HiddenDesign Hidden[] = {
    {u"PtImcT2", 309, 45, u"Tipo=Texto\nTítulo=Valoración del Riesgo de Salud según su IMC",
     u"Con un IMC de <b>[IMC]</b> el riesgo relativo de mortalidad es de <b>[RESBMIMOR]</b>,\r\n"
     u" un riesgo <b>[RESBMIMORTXT]</b> frente al de una persona con un peso saludable."},
    {u"PtImcH", 303, 28, u"Tipo=Ayuda\nTítulo=¿Qué es el IMC?",
     u"El Índice de Masa Corporal es el peso en kilos dividido por el cuadrado de la altura en metros.\r\n"
     u" Sirve para clasificar el peso de un adulto como bajo, normal, sobrepeso u obesidad."},
    {u"PtPorMGH", 303, 44, u"Tipo=Ayuda\nTítulo=¿Qué es el Porcentaje de Grasa Corporal?",
     u"Es la parte del peso total que corresponde a la masa grasa.\r\n"
     u" Un exceso de grasa aumenta el riesgo de enfermedades cardiovasculares y metabólicas."},
    {u"PtACTH", 612, 44, u"Tipo=Ayuda\nTítulo=¿Qué es el Porcentaje de Agua Corporal Total?",
     u"Es la parte del peso total que corresponde al agua del cuerpo, dentro y fuera de las células.\r\n"
     u" Un nivel adecuado de hidratación es necesario para el buen funcionamiento del organismo."},
    {u"Image326", 471, 44, u"Tipo=Texto\nTítulo=Valoración de la Masa Grasa",
     u"Sus <b>[KGFAT]</b> Kg. de masa grasa suponen un <b>[PORFAT]%</b> de sus [PESO] Kg. de peso,\r\n"
     u" un estado <b>[CONFAT]</b>, [FATDENENCDEB] del rango saludable, que está [PORFATREC]."},
    {u"Image327", 471, 44, u"Tipo=Texto\nTítulo=Valoración del Agua Corporal Total",
     u"Sus <b>[KGTBW]</b> Kg. de agua suponen un <b>[PORTBW]%</b> del peso, <b>[DENTROFUERATBW]</b>\r\n"
     u" del rango de referencia en [LOSHOMLASMUJ], que es entre [PORTBWMIN] y [PORTBWMAX]% del peso."},
    {u"PtEstadoH", 355, 44, u"Tipo=Ayuda\nTítulo=¿Qué es el Estado Fisiógico?",
     u"Combina el índice muscular y el porcentaje de grasa para describir la complexión física,\r\n"
     u" de obesa oculta a muy musculosa."},
    {u"PtMMh", 327, 44, u"Tipo=Ayuda\nTítulo=¿Qué es la Masa Muscular?",
     u"Es el peso de los músculos del cuerpo, incluida el agua que contienen.\r\n"
     u" Aumenta con el ejercicio y ayuda a mantener un metabolismo activo."},
    {u"PtMOh", 431, 44, u"Tipo=Ayuda\nTítulo=¿Qué es la Masa Ósea?",
     u"Es el peso estimado del mineral de los huesos. Cambia muy lentamente;\r\n"
     u" el ejercicio y una dieta rica en calcio y vitamina D ayudan a conservarla."},
    {u"PtGVh", 431, 44, u"Tipo=Ayuda\nTítulo=¿Qué es el Nivel de Grasa Visceral?",
     u"Indica la grasa que rodea los órganos del abdomen. Un nivel alto\r\n"
     u" aumenta el riesgo de diabetes, hipertensión y enfermedades cardiovasculares."},
    {u"PtEMh", 431, 44, u"Tipo=Ayuda\nTítulo=¿Qué es la Edad Metabólica?",
     u"Compara el metabolismo basal con la media de las personas de cada edad.\r\n"
     u" Una edad metabólica mayor que la real indica que conviene mejorar la composición corporal."},
    {u"PtMBh", 496, 44, u"Tipo=Ayuda\nTítulo=¿Qué es el Metabolismo Basal?",
     u"Es la energía que el cuerpo gasta en reposo para mantener sus funciones vitales.\r\n"
     u" Depende sobre todo de la masa muscular, la edad y el sexo."},
    {u"PtTipologiaTAndroide", 469, 47, u"Tipo=Texto\nTítulo=Descripción de la Tipología Androide",
     u"La grasa se acumula sobre todo en el abdomen y el tronco (forma de manzana).\r\n"
     u" Esta distribución se asocia a un <b>mayor riesgo</b> cardiovascular y metabólico."},
    {u"PtTipologiaTGinoide", 469, 44, u"Tipo=Texto\nTítulo=Descripción de la Tipología Ginoide",
     u"La grasa se acumula sobre todo en caderas, glúteos y muslos (forma de pera).\r\n"
     u" Esta distribución tiene un riesgo cardiovascular menor que la androide."},
    {u"Image328", 848, 44, u"Tipo=Texto\nTítulo=Consejos para la realización del ejercicio físico",
     u"Caliente antes de empezar y estire al terminar; aumente la intensidad poco a poco,\r\n"
     u" beba agua durante el ejercicio y deténgase si nota dolor, mareo o falta de aire."},
    {u"PtSegSupt", 374, 44, u"Tipo=Texto\nTítulo=Valoración de la Masa Grasa por Segmentos",
     u"El porcentaje medio de su grasa\r\n corporal esta situada mayormente en el <b>sector [418SUPINF]</b>,\r\n"
     u" es decir [418PMC/TB]. En concreto el [418POR].<cr><mcr>El resto,\r\n"
     u" el [418RES] en el sector [418SUPINF2], es decir [418PMC/TB2]."},
    {u"PtSegSup", 329, 145,
     u"Tipo=Gráfico\nTítulo=Distribución de la Masa Grasa por Sectores\nClase=Pastel\nModo=MGS\n"
     u"Campo1=MLG|MLG|Masa Grasa en Sector Superior\nCampo2=MG|MG|Masa Grasa en Sector Inferior",
     nullptr},
    {u"PtSegMM", 329, 145,
     u"Tipo=Gráfico\nTítulo=Distribución de la Masa Muscular por Sectores\nClase=Pastel\nModo=MMS\n"
     u"Campo1=MLG|MLG|Masa Muscular en Sector Superior\nCampo2=MG|MG|Masa Muscular en Sector Inferior",
     nullptr},
    {u"PtEES", 329, 145,
     u"Tipo=Gráfico\nTítulo=Balance Muscular en Extremidades Sup.\nClase=Pastel\nModo=EES\n"
     u"Campo1=MLG|MLG|Brazo Izquierdo\nCampo2=MG|MG|Brazo Derecho",
     nullptr},
    {u"PtEEI", 329, 145,
     u"Tipo=Gráfico\nTítulo=Balance Muscular en  Extremidades Inf.\nClase=Pastel\nModo=EEI\n"
     u"Campo1=MLG|MLG|Pierna Izquierda\nCampo2=MG|MG|Pierna Derecha",
     nullptr},
    {u"PtImc2h", 303, 92, u"Tipo=Ayuda\nTítulo=¿Qué es el IMC?",
     u"El Índice de Masa Corporal relaciona el peso con la altura: peso en kilos entre la altura en metros\r\n"
     u" al cuadrado. No distingue la grasa del músculo, por eso se completa con la composición corporal."},
    {u"PtPastelMLGMG", 235, 92,
     u"Tipo=Gráfico\nTítulo=Masa Libre de Grasa / Masa Grasa\nClase=Pastel\n"
     u"Campo1=MLG|MLG|Masa Libre de Grasa\nCampo2=MG|MG|Masa Grasa",
     nullptr},
    {u"PtGrasaIdeal", 235, 92, u"Tipo=Gráfico\nTítulo=Masa Grasa Recomendada\nClase=GrasaIdeal", nullptr},
    {u"PtImcT", 303, 64, u"Tipo=Texto\nTítulo= \nTítulo2=IMC",
     u"El IMC resultante es de <b>[IMC]</b> y su Metabolismo Basal diario es de <b>[MB]</b> kCal.<cr>\r\n"
     u"Según el <b>[EscalaIMC]</b> se considera <b>[EstadoIMC]</b>."},
    {u"PtPorMGT", 303, 44, u"Tipo=Texto\nTítulo2=Masa Grasa\nTítulo=   ",
     u"[KGFAT] Kg. de Masa Grasa supone un <B>[PORFAT]%</B> de su peso. \r\nEsto le sitúa en un estado "
     u"<B>[CONFAT]</B>.<cr>\r\nEl rango saludable está <b>[PORFATREC]</b>."},
    {u"PtACTT", 303, 44, u"Tipo=Texto\nTítulo2=Agua Corporal Total\nTítulo= ",
     u"El <b>[PORTBW]%</b> equivale\r\n a [KGTBW] Kg. Se encuentra <b>[DENTROFUERATBW]</b> del rango de referencia "
     u"en [LOSHOMLASMUJ] que es entre\r\n [PORTBWMIN] y [PORTBWMAX]% del peso."},
    {u"PtMBt", 303, 44, u"Tipo=Texto\nTítulo2=Metabolismo Basal\nTítulo= ",
     u"Se determina que su metabolismo basal diario es de <b>[MB]</b> kCal."},
    {u"PtEstadoT", 303, 44, u"Tipo=Texto\nTítulo2=Estado Fisiógico\nTítulo= ",
     u"El Estado Fisiógico es <b>[ComplexionFisica]</b>.\r\n"},
    {u"PtMMt", 303, 44, u"Tipo=Texto\nTítulo2=Masa Muscular\nTítulo= ",
     u"La Masa Muscular es de <b>[MasaMuscular] Kg.</b> que equivale a un Índice Muscular de "
     u"<b>[IndiceMuscular]</b>.\r\n"},
    {u"PtMOt", 303, 44, u"Tipo=Texto\nTítulo2=Masa Ósea\nTítulo= ",
     u"La masa ósea  es de <b>[MasaOsea] Kg.</b>, encontrándose el mismo <b>[MOEstado]</b> del rango.\r\n"},
    {u"PtGVt", 303, 44, u"Tipo=Texto\nTítulo2=Nivel de Grasa Visceral\nTítulo= ",
     u"El índice de Grasa Visceral es <b>[GRAVIS]</b> lo\r\n que lo sitúa en un estado de <b>[EstIGV]</b>."},
    {u"PtEMt", 303, 42, u"Tipo=Texto\nTítulo2=Edad Metabólica\nTítulo= ",
     u"De su Índice de Tasa Metabólica de <b>[IndiceMB]</b> se\r\n determina que su edad metabólica equivale a una "
     u"persona de <b>[EdadMetabolica]</b> años.<br>\r\n"},
    {u"PtAECt", 303, 44, u"Tipo=Texto\nTítulo2=Agua Extra Celular\nTítulo= ",
     u"El agua extra-celular es de [AEC] kg., un <b>[AECPOR]%</b> del ACT.\r\n Este valor se considera "
     u"<b>[AECestado]</b>.\r\n"},
    {u"PtImc2t", 303, 64, u"Tipo=Texto\nTítulo2=IMC\nTítulo= ",
     u"El IMC resultante es de <b>[IMC]</b> y su Metabolismo Basal diario es de <b>[MB]</b> kCal.<cr>\r\n"
     u"Según el <b>[EscalaIMC]</b> se considera <b>[EstadoIMC]</b>."},
    {u"PtVsFtt", 303, 64, u"Tipo=Texto\nTítulo2=TIT", u"Texto Viscan."},
    {u"PtVsWct", 303, 64, u"Tipo=Texto\nTítulo=TIT", u"Texto Viscan."},
    {u"PtVsIft", 303, 64, u"Tipo=Texto\nTítulo=TIT", u"Texto Viscan."},
    {u"PtRscT", 303, 64, u"Tipo=Texto\nTítulo= \nTítulo2=Riesgo según el Perímetro de Cintura",
     u"Su perímetro de cintura es de [CmCin] cm. y su IMC es de [IMC].\r\n Con estos datos se estima que el nivel "
     u"de riesgo de presentar problemas de Diabetes II, HTA y enfermedades Cardiovasculares \r\nes "
     u"<b>[RiexPerCin]</b>."},
    {u"PtPorMLGT", 303, 44, u"Tipo=Texto\nTítulo2=Masa Libre de Grasa\nTítulo=   ",
     u"[KGFFM] Kg. de Masa Libre de Grasa supone un <B>[PORFFM]%</B> de su peso.\r\n Su estado es "
     u"<B>[CONFFM]</B>.<cr>\r\nEl rango saludable está <b>[PORFFMREC]</b>."},
    {u"PtAECACTT", 303, 44, u"Tipo=Texto\nTítulo2=Ratio AEC/ACT\nTítulo= ",
     u"La relación entre el ACT y la AEC puede ser un indicativo de la calidad de la Masa Libre de Grasa."},
    {u"PtMbcT", 303, 77, u"Tipo=Texto\nTítulo= \nTítulo2=Met. Basal Calorimetría",
     u"Su perímetro de cintura es de [CmCin] cm. y su IMC es de [IMC].\r\n Con estos datos se estima que el nivel "
     u"de riesgo de presentar problemas de Diabetes II, HTA y enfermedades Cardiovasculares \r\nes "
     u"<b>[RiexPerCin]</b>."},
    {u"PtMG4skT", 303, 44, u"Tipo=Texto\nTítulo2=Masa Grasa\nTítulo=   ",
     u"[MG4sk] Kg. de Masa Grasa supone un <B>[%MG4sk]%</B> de su peso. \r\nEsto le situa en un estado "
     u"<B>[CONFAT4sk]</B>.<cr>\r\nEl rango saludable está <b>[PORFATREC]</b>."},
};

// Keeps the order of the table. Fields of PageElement that are not set here stay at their
// defaults.
std::vector<PageElement> Build()
{
    std::vector<PageElement> out;
    for (const HiddenDesign& d : Hidden) {
        PageElement e;
        e.name = QString::fromUtf16(d.name);
        // These lines must come before the "HTML=" line: ValorHTML takes everything after that one
        // as text, so a key placed behind it would be painted as part of the body.
        e.label = QString::fromUtf16(d.lines).split(u'\n');
        if (d.html) {
            // The label holds the text as written, its lines broken at each
            // "\r\n" (continuation lines start with a space).
            const QStringList lines = QString::fromUtf16(d.html).split(QStringLiteral("\r\n"));
            // Split returns at least one piece, so first() is valid even for an empty text.
            // PtSegSupt has three breaks and gets the "HTML=" line and three more, six label lines
            // with its type and title. A text that ends in "\r\n", such as PtEstadoT, yields an
            // empty last piece, which is left out.
            e.label << QStringLiteral("HTML=") + lines.first();
            for (qsizetype i = 1; i < lines.size(); ++i)
                if (!lines[i].isEmpty())
                    e.label << lines[i];
        }
        e.width = d.width;
        e.height = d.height;
        // The factor 3 is the one GenEndDrag works with: it takes a chart's height as maxHeight /
        // 3, so 92 is stored as 276 and comes back as 92. With another factor here, charts would
        // change size on their first measuring.
        e.maxWidth = 3 * d.width;
        e.maxHeight = 3 * d.height;
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace

// The list does not change once built, so references and pointers to its elements stay valid until
// the program ends.
const std::vector<PageElement>& HiddenPageElements()
{
    // Built on the first call and once only, even if several threads arrive together, as the
    // language guarantees for a local static.
    static const std::vector<PageElement> elements = Build();
    return elements;
}

// Compares names exactly, capitals included, and goes through the list from the start. Returns
// null for an unknown name, so the caller has to test the result; the pointer leads into the
// shared list and must not be deleted.
const PageElement* FindHiddenElement(const QString& name)
{
    for (const PageElement& e : HiddenPageElements())
        if (e.name == name)
            return &e;
    return nullptr;
}
