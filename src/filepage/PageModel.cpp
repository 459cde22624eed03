/*
 * Holds the file page as an ordered list of headers, bands and elements, and works out where each
 * one goes. The constructor fills the list from a fixed design table, applyDecisions sets what is
 * available and adds the control values, and RecolocaBandejas flows the result into rows under the
 * open headers. Order carries meaning: an element belongs to the nearest header before it, and its
 * index is its tab order. Inserting or erasing elements therefore shifts tab orders and can
 * invalidate pointers obtained from find or FindTabOrder.
 */
#include "filepage/PageModel.h"

#include "patients/CurrentPatientState.h"
#include "platform/ini/IniFile.h"

#include <cmath>

namespace {

// One entry of the design table. The constructor builds an element from it, and restoreDesignSize
// comes back to it for the size, so a name must stay unique in the table.
struct DesignElement
{
    const char16_t* name;
    // Zero for headers: the layout gives a visible header the full page width.
    int width;
    int height;
    // Lines of the form key=value, read later through PageElement::value. Slots that an entry
    // leaves out are null and the constructor skips them.
    const char16_t* lines[7];
    const char16_t* helpKeyword;
};

// The page's design: headers (height 30, their caption as the only line)
// and elements in page order with their sizes after creation.
const DesignElement Design[] = {
    {u"TiFichaPaciente", 0, 30, {u"Gestión Paciente"}, u""},
    {u"PtFotoPaciente", 185, 201, {u"Tipo=FotoPaciente", u"Título=Foto"}, u""},
    {u"PtDatosPersonales", 298, 25, {u"Título=Datos Personales"}, u""},
    {u"PtCaja", 300, 33, {u"Título=Apuntes de Caja"}, u""},
    {u"PtCitas", 300, 25, {u"Título=Citas en la Agenda"}, u""},
    {u"PtAdjuntos", 300, 33, {u"Título=Ficheros Adjuntos"}, u""},
    {u"PtNotasPublicas", 300, 33, {u"Título=Notas"}, u""},
    {u"PtNotasPrivadas", 300, 33, {u"Título=Notas Privadas"}, u""},
    {u"PtEncuestaHabitos", 300, 25, {u"Título=Encuesta"}, u""},
    {u"PtEncuestaFitness", 300, 25, {u"Título=Encuesta de Fitness"}, u""},
    {u"PtCondicionesDieta", 300, 33, {u"Título=Condiciones de la Dieta"}, u""},
    {u"PtMedicamentos", 300, 25, {u"Título=Medicamentos"}, u""},
    {u"TiControlDePeso", 0, 30, {u"Control de Peso"}, u""},
    {u"PtImc2", 469, 92, {u"Tipo=Gráfico", u"Título=Peso según el IMC", u"Clase=Termometro", u"Escala=IMC", u"Valor=Peso", u"Imc=Peso"}, u""},
    {u"TitCC1", 0, 30, {u"Composición Corporal por BIA"}, u""},
    {u"PtCompo", 530, 346, {u"Tipo=Gráfico", u"Título=Compartimentos Corporales", u"Clase=Compo"}, u""},
    {u"PtEstado", 346, 346, {u"Tipo=Gráfico", u"Título=Estado Fisiológico", u"Clase=Estado"}, u""},
    {u"PtBiva", 530, 346, {u"Tipo=Gráfico", u"Título=BIVA - Bioelectrical Impedance Vector Analysis", u"Clase=Biva"}, u""},
    {u"PtCsInbody", 469, 286, {u"Tipo=Gráfico", u"Título=Distribución Segmental", u"Clase=CSINBODY"}, u""},
    {u"PtPeso", 469, 92, {u"Tipo=Gráfico", u"Título=Peso", u"Clase=Termometro", u"Escala=Peso", u"Valor=Peso|Peso|Peso"}, u""},
    {u"PtImc", 469, 92, {u"Tipo=Gráfico", u"Título=Peso según el IMC", u"Clase=Termometro", u"Escala=IMC", u"Valor=Peso"}, u""},
    {u"PtPorMG", 469, 92, {u"Tipo=Gráfico", u"Título=Masa Grasa", u"Clase=Termometro", u"Escala=%MG", u"Valor=MG|MG|Masa Grasa"}, u""},
    {u"PtPorMLG", 469, 92, {u"Tipo=Gráfico", u"Título=Masa Libre de Grasa", u"Clase=Termometro", u"Escala=%MLG", u"Valor=MLG|MLG|Masa Libre de Grasa"}, u""},
    {u"PtMM3", 469, 92, {u"Tipo=Gráfico", u"Título=Masa Muscular Total", u"Clase=Termometro", u"Escala=MM3"}, u""},
    {u"PtMM", 469, 92, {u"Tipo=Gráfico", u"Título=Índice de Masa Muscular", u"Clase=Termometro", u"Escala=MM"}, u""},
    {u"PtCalidadMuscular", 469, 92, {u"Tipo=Gráfico", u"Título=Calidad Muscular", u"Clase=Termometro", u"Escala=CalidadMuscular"}, u""},
    {u"PtIndSarcopenia", 469, 92, {u"Tipo=Gráfico", u"Título=Índice de Riesgo de Sarcopenia", u"Clase=Termometro", u"Escala=IndSarcopenia"}, u""},
    {u"PtProteinas", 469, 92, {u"Tipo=Gráfico", u"Título=Proteínas", u"Clase=Termometro", u"Escala=Proteinas", u"Valor=Proteinas|Proteinas|Proteínas"}, u""},
    {u"PtMinerales", 469, 92, {u"Tipo=Gráfico", u"Título=Minerales", u"Clase=Termometro", u"Escala=Minerales", u"Valor=Minerales|Minerales|Minerales"}, u""},
    {u"PtMasaMuscularEsquelética", 469, 92, {u"Tipo=Gráfico", u"Título=Masa Muscular Esquelética", u"Clase=Termometro", u"Escala=MasaMuscularEsquelética", u"Valor=Peso|Peso|Peso"}, u""},
    {u"PtMasaCelularCorporal", 469, 92, {u"Tipo=Gráfico", u"Título=Masa Celular Corporal", u"Clase=Termometro", u"Escala=MasaCelularCorporal", u"Valor=Peso|Peso|Peso"}, u""},
    {u"PtACT", 469, 92, {u"Tipo=Gráfico", u"Título=Agua Corporal Total", u"Clase=Termometro", u"Escala=ACT", u"Valor=ACT|ACT|Agua Corporal Total"}, u""},
    {u"PtAEC", 469, 92, {u"Tipo=Gráfico", u"Título=Agua Extra Celular", u"Clase=Termometro", u"Escala=AEC"}, u""},
    {u"PtAIC", 469, 92, {u"Tipo=Gráfico", u"Título=Agua Intra Celular", u"Clase=Termometro", u"Escala=AIC"}, u""},
    {u"PtAECACT", 469, 92, {u"Tipo=Gráfico", u"Título=AEC/ACT", u"Clase=Termometro", u"Escala=AECACT"}, u""},
    {u"PtRatioECMeBCMe", 469, 92, {u"Tipo=Gráfico", u"Título=Índice ECMe/BCMe", u"Clase=Termometro", u"Escala=RatioECMeBCMe"}, u""},
    {u"PtRsc2", 469, 92, {u"Tipo=Gráfico", u"Título=Riesgo según Perímetro Cintura", u"Clase=Termometro", u"Escala=RSC"}, u""},
    {u"PtMO", 469, 92, {u"Tipo=Gráfico", u"Título=Mineral Óseo", u"Clase=Termometro", u"Escala=MO"}, u""},
    {u"PtGV", 469, 92, {u"Tipo=Gráfico", u"Título=Índice de Grasa Visceral", u"Clase=Termometro", u"Escala=GV"}, u""},
    {u"PtTM", 469, 92, {u"Tipo=Gráfico", u"Título=Índice de Tasa Metabólica", u"Clase=Termometro", u"Escala=TM"}, u""},
    {u"PtEM", 469, 92, {u"Tipo=Gráfico", u"Título=Edad Metabólica", u"Clase=Termometro", u"Escala=EM"}, u""},
    {u"PtMB", 469, 92, {u"Tipo=Gráfico", u"Título=Metabolismo Basal", u"Clase=Termometro", u"Escala=MB"}, u""},
    {u"PtAF", 469, 92, {u"Tipo=Gráfico", u"Título=Angulo de Fase", u"Clase=Termometro", u"Escala=AF50"}, u""},
    {u"TiCCS", 0, 30, {u"Composición Corporal Segmental por BIA"}, u""},
    {u"PtSeg", 175, 130, {u"Tipo=Gráfico", u"Título=Total Cuerpo", u"Clase=Distribución Segmental", u"Segmento=Tot"}, u""},
    {u"PtSegTr", 233, 130, {u"Tipo=Gráfico", u"Título=Tronco", u"Clase=Distribución Segmental", u"Segmento=Tr"}, u""},
    {u"PtSegLa", 233, 130, {u"Tipo=Gráfico", u"Título=Brazo Izquierdo", u"Clase=Distribución Segmental", u"Segmento=La"}, u""},
    {u"PtSegRa", 233, 130, {u"Tipo=Gráfico", u"Título=Brazo Derecho", u"Clase=Distribución Segmental", u"Segmento=Ra"}, u""},
    {u"PtSegLL", 233, 130, {u"Tipo=Gráfico", u"Título=Pierna Izquierda", u"Clase=Distribución Segmental", u"Segmento=Ll"}, u""},
    {u"PtSegRL", 233, 130, {u"Tipo=Gráfico", u"Título=Pierna Derecha", u"Clase=Distribución Segmental", u"Segmento=Rl"}, u""},
    {u"PtDMM", 369, 207, {u"Tipo=Gráfico", u"Título=Distribución de la Masa Muscular", u"Clase=Pentagono", u"Modo=DMM", u"Campo1=MLG|MLG|Brazo Izquierdo", u"Campo2=MG|MG|Brazo Derecho"}, u""},
    {u"PtDMG", 369, 207, {u"Tipo=Gráfico", u"Título=Distribución de la Masa Grasa", u"Clase=Pentagono", u"Modo=DMG", u"Campo1=MLG|MLG|Pierna Izquierda", u"Campo2=MG|MG|Pierna Derecha"}, u""},
    {u"PtBMM", 369, 207, {u"Tipo=Gráfico", u"Título=Balance de la Masa Muscular", u"Clase=Balance", u"Modo=BMM", u"Campo1=MLG|MLG|Brazo Izquierdo", u"Campo2=MG|MG|Brazo Derecho"}, u""},
    {u"PtBMG", 369, 207, {u"Tipo=Gráfico", u"Título=Balance de la Masa Grasa", u"Clase=Balance", u"Modo=BMG", u"Campo1=MLG|MLG|Pierna Izquierda", u"Campo2=MG|MG|Pierna Derecha"}, u""},
    {u"PtRMM", 235, 145, {u"Tipo=Gráfico", u"Título=Reparto de la Masa Muscular", u"Clase=Pastel", u"Modo=MMS", u"Campo1=MLG|MLG|Sector Superior", u"Campo2=MG|MG|Sector Inferior"}, u""},
    {u"PtRMG", 235, 145, {u"Tipo=Gráfico", u"Título=Reparto de la Masa Grasa", u"Clase=Pastel", u"Modo=MGS", u"Campo1=MLG|MLG|Sector Superior", u"Campo2=MG|MG|Sector Inferior"}, u""},
    {u"PtBar", 529, 191, {u"Tipo=Gráfico", u"Título=% relativo al segmento", u"Clase=Lineas", u"Modo=seg", u"Campo1=MLG|MLG|Sector Superior", u"Campo2=MG|MG|Sector Inferior"}, u""},
    {u"PtLMS", 529, 191, {u"Tipo=Gráfico", u"Título=Índice Muscular en las Piernas", u"Clase=Lineas", u"Modo=LMS"}, u""},
    {u"TiViScan", 0, 30, {u"Composición Corporal ViScan"}, u""},
    {u"PtViScanFT", 469, 92, {u"Tipo=Gráfico", u"Título=% de Grasa en el Tronco", u"Clase=Termometro", u"Escala=FT"}, u""},
    {u"PtViScanWC", 469, 92, {u"Tipo=Gráfico", u"Título=Perímetro Cintura", u"Clase=Termometro", u"Escala=WC"}, u""},
    {u"PtViScanIF", 469, 92, {u"Tipo=Gráfico", u"Título=Nivel de Grasa Visceral", u"Clase=Termometro", u"Escala=IF"}, u""},
    {u"TiCalorimetría", 0, 30, {u"Calorimetría"}, u""},
    {u"PtMBC", 469, 92, {u"Tipo=Gráfico", u"Título=Metabolismo Basal por Calorimetría", u"Clase=Termometro", u"Escala=MBC"}, u""},
    {u"TiPercentiles", 0, 30, {u"Percentiles Pediátricos"}, u""},
    {u"Ptccpp", 329, 174, {u"Tipo=Gráfico", u"Clase=Lineas", u"Título=Percentil del Peso", u"Modo=PPPeso"}, u""},
    {u"PtCcPa", 329, 174, {u"Tipo=Gráfico", u"Clase=Lineas", u"Título=Percentil de la Altura", u"Modo=PPAltura"}, u""},
    {u"PtPPimc", 329, 174, {u"Tipo=Gráfico", u"Clase=Lineas", u"Título=Percentil del IMC", u"Modo=PPimc"}, u""},
    {u"Ptpppbrazo", 329, 174, {u"Tipo=Gráfico", u"Clase=Lineas", u"Título=Percentil del Perímetro del Brazo", u"Modo=PPpbrazo"}, u""},
    {u"Ptppptri", 329, 174, {u"Tipo=Gráfico", u"Clase=Lineas", u"Título=Percentil del Pliegue Tricipital", u"Modo=PPpTri"}, u""},
    {u"Ptpppsub", 329, 174, {u"Tipo=Gráfico", u"Clase=Lineas", u"Título=Percentil del Pliegue Subescapular", u"Modo=PPpSub"}, u""},
    {u"PtCcPg", 329, 174, {u"Tipo=Gráfico", u"Clase=Lineas", u"Título=Percentil del % de Grasa", u"Modo=PPMasaGrasa"}, u""},
    {u"PtCcPffm", 329, 174, {u"Tipo=Gráfico", u"Clase=Lineas", u"Título=Percentil del % de Masa Libre de Grasa", u"Modo=PPffm"}, u""},
    {u"PtCcPmme", 329, 174, {u"Tipo=Gráfico", u"Clase=Lineas", u"Título=Percentil de la Masa Muscular Esquelética a.", u"Modo=PPmme"}, u""},
    {u"PtCcPmmepor", 329, 174, {u"Tipo=Gráfico", u"Clase=Lineas", u"Título=Percentil de % Masa Muscular Esquelética a.", u"Modo=PPmmepor"}, u""},
    {u"PtCcPmmeffm", 329, 174, {u"Tipo=Gráfico", u"Clase=Lineas", u"Título=Percentil de MMEa/MLG", u"Modo=PPmmeffm"}, u""},
    {u"TiPlanDeObjetivos", 0, 30, {u"Plan de Objetivos"}, u""},
    {u"PtPdoPeso", 469, 108, {u"Tipo=Gráfico", u"Título=Objetivo de Peso", u"Clase=Termometro", u"Escala=IMC", u"Valor=Peso", u"IncluirObjetivo=Si"}, u""},
    {u"PtPdoMG", 469, 108, {u"Tipo=Gráfico", u"Título=Objetivo de % de Masa Grasa", u"Clase=Termometro", u"Escala=%MG", u"Valor=MG|MG|Masa Grasa", u"IncluirObjetivo=Si"}, u""},
    {u"PtEstadoActual", 249, 361, {u"Título=Estado Actual"}, u"FSL"},
    {u"PtObjetivo", 249, 361, {u"Título=Objetivo"}, u""},
    {u"PtPlan", 249, 361, {u"Título=Plan"}, u""},
    {u"PtPdoEvo", 547, 350, {u"Tipo=Gráfico", u"Título=Evolución Prevista del Peso", u"Clase=Lineas", u"Modo=PdoEvo"}, u""},
    {u"TiAntropometria", 0, 30, {u"Antropometría"}, u""},
    {u"PtTipologia", 121, 288, {u"Tipo=Tipología", u"Título=Tipología"}, u""},
    {u"PtSomatotipo", 298, 298, {u"Tipo=Gráfico", u"Título=Somatotipo", u"Clase=Somatotipo"}, u""},
    {u"PtIndCC", 469, 92, {u"Tipo=Gráfico", u"Título=Relación Cintura/Cadera", u"Clase=Termometro", u"Escala=IndCC"}, u""},
    {u"PtIndCM", 469, 92, {u"Tipo=Gráfico", u"Título=Relación Cintura/Muslo", u"Clase=Termometro", u"Escala=IndCM"}, u""},
    {u"PtRsC", 469, 92, {u"Tipo=Gráfico", u"Título=Riesgo según Perímetro Cintura", u"Clase=Termometro", u"Escala=RSC"}, u""},
    {u"PtMg4SK", 469, 92, {u"Tipo=Gráfico", u"Título=Masa Grasa por Pliegues", u"Clase=Termometro", u"Escala=%MG4SK", u"Valor=MG4sk|MG4sk|Masa Grasa por Pliegues"}, u""},
    {u"TiRiesgo", 0, 30, {u"Riesgo"}, u""},
    {u"PtRcv", 469, 92, {u"Tipo=Gráfico", u"Título=Framingham Test", u"Clase=Termometro", u"Escala=RCV"}, u""},
    {u"PtRsc3", 469, 92, {u"Tipo=Gráfico", u"Título=Riesgo según Perímetro Cintura", u"Clase=Termometro", u"Escala=RSC"}, u""},
    {u"TiPlanDeEjercicios", 0, 30, {u"Plan de Ejercicios"}, u""},
    {u"PtEjercicios", 409, 33, {u"Título=Plan de Ejercicios"}, u""},
    {u"PtPulsaciones", 469, 92, {u"Tipo=Gráfico", u"Título=Pulsaciones por Minuto", u"Clase=Termometro", u"Escala=PPM"}, u""},
    {u"TiTendencias", 0, 30, {u"Análisis visual de Tendencias"}, u""},
    {u"PtTenPeso", 469, 177, {u"Tipo=Gráfico", u"Título=Tendencia del Peso", u"Clase=Lineas", u"Modo=Tendencias", u"Valor=Peso"}, u""},
    {u"PtTenMG", 469, 177, {u"Tipo=Gráfico", u"Título=Tendencia de la Masa Grasa", u"Clase=Lineas", u"Modo=Tendencias", u"Valor=MG"}, u""},
    {u"PtTenACT", 469, 177, {u"Tipo=Gráfico", u"Título=Tendencia del Agua", u"Clase=Lineas", u"Modo=Tendencias", u"Valor=ACT"}, u""},
    {u"PtTenMasaMuscular", 469, 177, {u"Tipo=Gráfico", u"Título=Tendencia de Masa Muscular", u"Clase=Lineas", u"Modo=Tendencias", u"Valor=MasaMuscular"}, u""},
    {u"PtTenAEC", 469, 177, {u"Tipo=Gráfico", u"Título=Tendencia del Agua Extracelular", u"Clase=Lineas", u"Modo=Tendencias", u"Valor=AEC"}, u""},
    {u"PtTenAF50", 469, 177, {u"Tipo=Gráfico", u"Título=Tendencia del Angulo de Fase 50 kHz", u"Clase=Lineas", u"Modo=Tendencias", u"Valor=AF50"}, u""},
    {u"PtTenMixto", 938, 354, {u"Tipo=Gráfico", u"Título=Conclusiones sobre las Tendencias", u"Clase=Lineas", u"Modo=Tendencias", u"Valor=Mixto"}, u""},
    {u"TiValoresDeControl", 0, 30, {u"Valores de Control"}, u""},
    {u"TiTablaDeDatos", 0, 30, {u"Tabla de Datos"}, u""},
    {u"PtTablaDeDatos", 161, 48, {u"Título=", u"Tipo=TablaDeDatos"}, u""},
};

// Reading and writing the open state of the headers share this section, with keys such as
// "TiRiesgo_Tag".
const QString IniSection = QStringLiteral("ChdScroll");

// A caption strip for compact mode. It is inserted directly before its anchor element and follows
// the anchor's availability, so FbACT shows only where PtACT is available.
struct Band
{
    const char* name;
    const char* anchor;
    const char* caption;
};
const Band Bands[] = {
    {"FbCompo", "PtImc", "Análisis General de Composición Corporal"},
    {"FbACT", "PtACT", "Hidratación Corporal"},
    {"FbMM", "PtMM", "Músculos"},
    {"FbOtros", "PtMO", "Otros"},
};

// Puts the edges in order so that a rectangle given from right to left can still be hit: left 50
// and right 20 become 20 and 50. A null QRect has its right edge at -1 and would come out as -1 to
// 0, no longer null.
QRect normalised(const QRect& r)
{
    const int l = std::min(r.left(), r.right());
    const int t = std::min(r.top(), r.bottom());
    const int ri = std::max(r.left(), r.right());
    const int b = std::max(r.top(), r.bottom());
    return QRect(QPoint(l, t), QPoint(ri, b));
}

// QRect::right() is the last pixel inside, so QRect(10, 0, 5, 5) accepts x from 10 to 14 here,
// while the half-open test stops at 13.
bool containsInclusive(const QRect& r, int x, int y)
{
    return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
}

// Left and top edges inside, right and bottom edges outside.
bool containsHalfOpen(const QRect& r, int x, int y)
{
    return x >= r.left() && x < r.right() && y >= r.top() && y < r.bottom();
}

} // namespace

QString PageElement::value(const QString& line) const
{
    // The equals sign is part of the prefix, so a key never matches a longer key that begins with
    // it. The first matching line wins and everything after the sign is returned: "Valor" on
    // PtPeso gives "Peso|Peso|Peso". A missing key and an empty value both return an empty string.
    const QString prefix = line + u'=';
    for (const QString& l : label) {
        if (l.startsWith(prefix))
            return l.mid(prefix.size());
    }
    return {};
}

bool IsCappedInCompactMode(const QString& name)
{
    // The layout uses this list to force the compact size and restoreDesignSizes uses it to undo
    // that, so both must go by the same names. An element outside the list keeps its own size in
    // compact mode.
    static const QStringList capped = {
        QStringLiteral("PtImc2"), QStringLiteral("PtImc"), QStringLiteral("PtPorMG"), QStringLiteral("PtPorMLG"),
        QStringLiteral("PtMM3"), QStringLiteral("PtProteinas"), QStringLiteral("PtMinerales"), QStringLiteral("PtPeso"),
        QStringLiteral("PtMasaCelularCorporal"), QStringLiteral("PtTM"), QStringLiteral("PtMB"), QStringLiteral("PtAEC"),
        QStringLiteral("PtAIC"), QStringLiteral("PtIndSarcopenia"), QStringLiteral("PtRatioECMeBCMe"),
        QStringLiteral("PtAECACT"), QStringLiteral("PtEM"), QStringLiteral("PtAF"), QStringLiteral("PtMM"),
        QStringLiteral("PtMO"), QStringLiteral("PtCalidadMuscular"), QStringLiteral("PtGV"), QStringLiteral("PtACT"),
        QStringLiteral("PtPdoPeso"), QStringLiteral("PtPdoMG"), QStringLiteral("PtIndCC"), QStringLiteral("PtIndCM"),
        QStringLiteral("PtRsC"), QStringLiteral("PtPulsaciones"), QStringLiteral("PtMg4SK"), QStringLiteral("PtRcv"),
        QStringLiteral("PtRsc3"),
    };
    return name.startsWith(QStringLiteral("PtValor")) || capped.contains(name);
}

PageModel::PageModel()
{
    for (const DesignElement& d : Design) {
        PageElement e;
        e.name = QString::fromUtf16(d.name);
        e.width = d.width;
        e.height = d.height;
        e.helpKeyword = QString::fromUtf16(d.helpKeyword);
        for (const char16_t* line : d.lines) {
            if (line)
                e.label << QString::fromUtf16(line);
        }
        // A header's single line is its caption, not a key=value line, so it moves out of the
        // label. Tag -1 means closed and 0 open; headers start closed until the stored state is
        // read.
        if (e.isHeader()) {
            e.caption = e.label.value(0);
            e.label.clear();
            e.tag = -1;
        }
        m_elements.push_back(e);
    }
}

void PageModel::restoreDesignSize(PageElement& e)
{
    // A control value's thermometer is made in the likeness of "PtImc".
    const QString designName = e.name.startsWith(QStringLiteral("PtValor")) ? QStringLiteral("PtImc") : e.name;
    // A name that is not in the design, such as a band's, leaves the element untouched.
    for (const DesignElement& d : Design) {
        if (designName != QString::fromUtf16(d.name))
            continue;
        e.width = d.width;
        e.height = d.height;
        // The layout prefers the maximum size over width and height once it is set. Zeroing it
        // makes the next layout derive it again from the design size; otherwise the compact size
        // would survive.
        e.maxWidth = 0;
        e.maxHeight = 0;
        e.iconTile = false;
    }
}

void PageModel::restoreDesignSizes()
{
    for (PageElement& e : m_elements) {
        // Only elements that were made icon tiles or can be capped are reset. This has to run
        // before applyIconSheets, since it would turn the tiles back into full-size elements.
        if (e.iconTile || IsCappedInCompactMode(e.name))
            restoreDesignSize(e);
    }
}

PageElement* PageModel::FindTabOrder(int n)
{
    // The tab order is simply the index in the list; a number outside it gives null.
    return n >= 0 && n < int(m_elements.size()) ? &m_elements[n] : nullptr;
}

PageElement* PageModel::find(const QString& name)
{
    const int n = tabOrderOf(name);
    return n < 0 ? nullptr : &m_elements[n];
}

int PageModel::tabOrderOf(const QString& name) const
{
    // Compares names with case, so "PtRsC" and "Ptrsc" would be different elements. Returns -1
    // when nothing matches.
    for (size_t i = 0; i < m_elements.size(); ++i) {
        if (m_elements[i].name == name)
            return int(i);
    }
    return -1;
}

void PageModel::applyDecisions(const PatientPageDecisions& decisions)
{
    // Control values from an earlier call go first, so that repeated calls replace them instead of
    // piling them up.
    std::erase_if(m_elements, [](const PageElement& e) { return e.name.startsWith(QStringLiteral("PtValor")); });
    for (PageElement& e : m_elements) {
        if (e.isHeader())
            e.available = decisions.sectionVisible(e.name);
        else if (!e.isBand())
            e.available = decisions.available(e.name);
    }
    const int header = tabOrderOf(QStringLiteral("TiValoresDeControl"));
    const PageElement* model = find(QStringLiteral("PtImc"));
    // Without the header or the model element no control values are added, though the old ones are
    // already gone and availability is already set.
    if (header < 0 || !model)
        return;
    // A copy, because the insertions below can move the elements and leave the pointer dangling.
    const PageElement like = *model;
    int at = header;
    for (const ControlValueElement& c : decisions.controlValues) {
        PageElement e;
        e.name = c.name();
        e.width = like.width;
        e.height = like.height;
        // The maximum size is copied too, as it overrides width and height in the layout. A
        // control value thus comes out the same size as PtImc.
        e.maxWidth = like.maxWidth;
        e.maxHeight = like.maxHeight;
        e.helpKeyword = c.helpKeyword;
        // The same keys as a thermometer in the design table, so the element can be read through
        // value() like the others.
        e.label = {QStringLiteral("Tipo=Gráfico"), QStringLiteral("Título=") + c.titulo,
                   QStringLiteral("Clase=Termometro"), QStringLiteral("Escala=") + c.paramId,
                   QStringLiteral("Valor=") + c.valor};
        // The index is raised before each insertion, which keeps the values in their given order:
        // with the header at 90 they land at 91, 92 and so on.
        m_elements.insert(m_elements.begin() + (++at), e);
    }
}

void PageModel::applyIconSheets(const QStringList& sheets)
{
    for (const QString& name : sheets) {
        // Sheet names that match no element are ignored.
        if (PageElement* e = find(name)) {
            e->iconTile = true;
            // With the maximum cleared, the layout sets it to 144 by 144 and divides by 3, which
            // gives 48 by 48 again.
            e->maxWidth = 0;
            e->maxHeight = 0;
            e->width = 48;
            e->height = 48;
        }
    }
}

void PageModel::ensureBands()
{
    for (const Band& b : Bands) {
        const QString name = QString::fromLatin1(b.name);
        // Looked up afresh for each band, since inserting the previous one shifted the indexes
        // after it.
        const int anchor = tabOrderOf(QString::fromLatin1(b.anchor));
        if (anchor < 0)
            continue;
        // A band is created once and then reused, so repeated layouts do not add a second copy.
        if (find(name) == nullptr) {
            PageElement band;
            band.name = name;
            band.caption = QString::fromUtf8(b.caption);
            m_elements.insert(m_elements.begin() + anchor, band);
        }
        // Found again by name, because the insertion may have moved the elements.
        PageElement& band = *find(name);
        // Bands follow the page width at each layout. Were the old maximum kept, a page going from
        // 1000 to 1200 would leave the band at 950 instead of 1150.
        band.maxWidth = 0;
        band.maxHeight = 0;
        band.width = SbxWidth - 50;
        band.height = 35;
        band.available = find(QString::fromLatin1(b.anchor))->available;
    }
}

// Sets the left edges of a finished row by sharing the leftover width equally before, between and
// after its columns. The row holds indexes in placement order, and their tops must already be
// final, because the tops tell which elements open a column.
void PageModel::distributeRow(std::vector<int>& row, int columns, int freeWidth, int rowTop)
{
    if (row.empty())
        return;
    // Two columns leave three spaces, so 300 free pixels add 100 to the normal gap at each.
    // Integer division leaves any remainder at the right.
    const int share = freeWidth / (columns + 1);
    const int gapX = gap();
    PageElement* q = nullptr;
    for (const int t : row) {
        PageElement& c = m_elements[t];
        if (!q)
            c.left = gapX + share;
        else if (c.top == rowTop)
            c.left = q->left + q->width + gapX + share;
        else
            c.left = q->left;
        q = &c;
    }
    // Emptied here so that the caller can start collecting the next row at once.
    row.clear();
}

void PageModel::RecolocaBandejas(bool /*mantenerPosicion*/, bool repintar, const RenderHandler& render)
{
    // Bands must be inserted before the loop, which keeps indexes and a header pointer that an
    // insertion would upset.
    if (ModoCompacto)
        ensureBands();
    if (PageElement* s = find(QStringLiteral("PtSomatotipo"))) {
        s->width = 298;
        s->height = 298;
    }
    // Bands and the somatotype size are brought up to date even when the layout itself is held
    // back.
    if (NoRecoloques)
        return;
    // Zones are dropped only for a repaint, when painting can register them again. A plain
    // relayout keeps them.
    if (repintar)
        Zonas.clear();

    const int gapX = gap();
    const int gapY = gap();
    const int w = SbxWidth;
    // The scroll offset is built into each top: an offset of -200 starts the page at -190.
    // Positions are thus relative to the view and go stale when the offset changes.
    int y = SbxOfsetY + 10;
    int rowBottom = y + gapY;
    int x = gapX;
    int columns = 0;
    std::vector<int> row;
    int previous = -1;
    const PageElement* header = nullptr;

    for (int t = 0; t < int(m_elements.size()); ++t) {
        PageElement& e = m_elements[t];
        if (e.isHeader()) {
            // A header closes the row above it, even if the header itself turns out to be hidden.
            // The row must be spread before y and x move on, since both describe the finished row.
            if (!row.empty()) {
                distributeRow(row, columns, w - x, y);
                y = rowBottom + gapY;
                x = gapX;
                rowBottom = y;
            }
            columns = 0;
            e.visible = e.available;
            if (e.visible) {
                e.left = 0;
                e.width = w;
                e.top = y;
                // A closed header is followed by just 5 pixels, so closed headers of height 30 sit
                // 35 apart.
                y += e.height + (e.tag == -1 ? 5 : gapY);
                e.maxHeight = 0;
                if (repintar && render)
                    render(e, 0);
                rowBottom = y;
            }
            header = &e;
            continue;
        }
        // An element before the first header, or under a hidden one, is never shown, whatever its
        // own availability.
        if (!e.available || !header || !header->visible) {
            e.visible = false;
            continue;
        }
        // An open header has tag 0. Hidden elements leave the loop before sizing and placing, so
        // they keep their old geometry and take no room.
        e.visible = header->tag == 0;
        if (!e.visible)
            continue;
        // The layout divides the maximum by 3, so these elements come out 500 by 75 instead of,
        // for example, 469 by 92.
        if (ModoCompacto && IsCappedInCompactMode(e.name)) {
            e.maxHeight = 225;
            e.maxWidth = 1500;
        }
        // The data table keeps the width and height it has; its maximum is neither set nor used
        // here.
        if (e.name != QStringLiteral("PtTablaDeDatos")) {
            // First layout, or first after a reset: the maximum is taken as three times the
            // current size, so dividing by 3 changes nothing. Later layouts ignore width and
            // height and start from the maximum.
            if (e.maxWidth == 0) {
                e.maxWidth = 3 * e.width;
                e.maxHeight = 3 * e.height;
            }
            e.width = e.maxWidth / 3;
            e.height = e.maxHeight / 3;
        }
        // An element is rendered in passes 2, 1 and 0, a header only in pass 0. The size is set by
        // now, but top and left are not, so the handler can't rely on the element's position.
        if (repintar && render) {
            for (const int pass : {2, 1, 0})
                render(e, pass);
        }
        const PageElement* p = previous >= 0 ? &m_elements[previous] : nullptr;
        // Stacks the element under the previous one if both are equally wide and the row is
        // already tall enough. In a row 286 tall, a 92-high element fits under another of 92 while
        // the gap is at most 102. The test on x keeps it from stacking onto an element of an
        // earlier row.
        if (x > gapX && !e.startsRow() && p && p->width == e.width
            && p->top + p->height + gapY + e.height <= rowBottom) {
            e.top = p->top + p->height + gapY;
        } else {
            // A new row is needed when the element asks for one or would pass the right edge. An
            // element wider than the page is still placed if the row is empty, so the loop can't
            // get stuck.
            if (x > gapX && (e.startsRow() || x + e.width + gapX > w)) {
                distributeRow(row, columns, w - x, y);
                y = rowBottom + gapY;
                x = gapX;
                rowBottom = y;
                columns = 0;
            }
            e.top = y;
            // Only an element that opens a column counts and uses up width; stacked ones add
            // neither. distributeRow relies on this for its share.
            ++columns;
            rowBottom = std::max(rowBottom, y + e.height);
            x += e.width + gapX;
        }
        // Hidden elements never get here, so this is the last element placed, which may itself be
        // a stacked one.
        previous = t;
        row.push_back(t);
    }
    // The last row has no header or wider element after it to close it.
    distributeRow(row, columns, w - x, y);
    // Taking the offset away again makes the result independent of the scroll position. With a
    // view height of 800, a bottom at 2000 with offset 0 and one at 1800 with offset -200 both
    // give 1235. It turns negative when the page is well short of the view.
    SbxOfsetYMax = rowBottom - SbxOfsetY - SbxHeight + 35;
}

void PageModel::LeeEstadoSecciones(const ini::IniFile& ini)
{
    for (PageElement& e : m_elements) {
        // Only a stored 0 opens a section. A missing key or any other number closes it, which
        // keeps the tag to the two values the layout tests for.
        if (e.isHeader())
            e.tag = ini.ReadInteger(IniSection, e.name + QStringLiteral("_Tag"), -1) == 0 ? 0 : -1;
    }
}

void PageModel::BtnExpandClick(const QString& header, bool shift, ini::IniFile& ini)
{
    PageElement* h = find(header);
    if (!h || !h->isHeader())
        return;
    h->tag = h->tag == 0 ? -1 : 0;
    // With shift, all headers take the clicked header's new state instead of each being toggled.
    if (shift) {
        for (PageElement& e : m_elements) {
            if (e.isHeader())
                e.tag = h->tag;
        }
    }
    ini.WriteInteger(IniSection, header + QStringLiteral("_Tag"), h->tag);
    // Positions change but nothing is rendered and the zones stay, since their rectangles are
    // matched per element and not by page position.
    RecolocaBandejas(true, false);
}

void PageModel::AgregaZona(const QRect& rect, int localTabOrder, int id, const QString& texto)
{
    AgregaZonaConExtra(rect, localTabOrder, QRect(), id, texto);
}

void PageModel::AgregaZonaConExtra(const QRect& rect, int localTabOrder, const QRect& extra, int id,
                                   const QString& texto)
{
    for (const tTmZonas& z : Zonas) {
        // Duplicates are compared on the rectangle as given.
        if (z.LocalTabOrder == localTabOrder && z.LocalRect == rect)
            return;
    }
    // The extra rectangle is stored as given, because putting its edges in order would make a null
    // one look real to the isNull test in ZonaEnPunto.
    Zonas.push_back({normalised(rect), localTabOrder, texto, id, extra});
}

int PageModel::ZonaEnPunto(int x, int y, bool ignorarActual, int localTabOrder)
{
    // The remembered index may date from before the list was cleared.
    if (ZonaBajoElRaton >= int(Zonas.size()))
        ZonaBajoElRaton = -1;
    // The current zone keeps the pointer while it is inside its main rectangle, even if a later
    // zone overlaps it. The extra rectangle doesn't count for this.
    if (!ignorarActual && ZonaBajoElRaton >= 0) {
        const tTmZonas& z = Zonas[ZonaBajoElRaton];
        if (z.LocalTabOrder == localTabOrder && containsInclusive(z.LocalRect, x, y))
            return ZonaBajoElRaton;
    }
    // Goes backwards so that the zone added last wins. If zone 0 spans x 0 to 100 and zone 1 spans
    // 40 to 60 at the same height, x 50 gives zone 1, unless zone 0 is current and not ignored.
    for (int i = int(Zonas.size()) - 1; i >= 0; --i) {
        const tTmZonas& z = Zonas[i];
        if (z.LocalTabOrder != localTabOrder)
            continue;
        if (containsInclusive(z.LocalRect, x, y) || (!z.ZonaExtra.isNull() && containsHalfOpen(z.ZonaExtra, x, y)))
            return i;
    }
    return -1;
}

int PageModel::EscalaPixeles(int pixels)
{
    // An unset or negative factor is corrected in the model itself, so later readers see 1 too.
    if (FactorDeEscalaDeGraficos <= 0)
        FactorDeEscalaDeGraficos = 1;
    return pixels * FactorDeEscalaDeGraficos;
}

QPointF PageModel::PuntoEnCirculo(const QPointF& centro, double fraccion, float radio)
{
    // The quarter turn taken off puts fraction 0 at the top, and with y growing downwards the
    // fractions run clockwise. Around (100, 100) with radius 50, 0 gives (100, 50), 0.25 gives
    // (150, 100) and 0.5 gives (100, 150).
    const double angle = fraccion * 2 * M_PI - M_PI / 2;
    return {centro.x() + radio * std::cos(angle), centro.y() + radio * std::sin(angle)};
}
