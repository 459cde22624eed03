/*
 * Builds the style texts, runs of "|key:value" fields, that the section buttons hand on, each
 * chosen by the button's name. An evolution style is made of numbered series fields (Campo_n,
 * Texto_n, Unidad_n, Color_n) and a title, closed by settings common to all the sections.
 * FicheroEstiloDeSeccion reads the title back out of such a style to name the file that replaces
 * it, so the built-in style has to be built first. EvolutivoAdjuntoDeInforme leads from a report
 * button to the evolution button whose name EstiloEvolutivoDeSeccion accepts. For an unknown
 * button the style functions return an empty text.
 */
#include "filepage/SectionStyles.h"

#include "core/ColourGeometry.h"
#include "core/Files.h"
#include "core/RecordText.h"

namespace {

QString U(const char* s)
{
    // The literals hold accented letters as UTF-8 bytes, so they must be decoded as UTF-8 and not
    // as Latin-1.
    return QString::fromUtf8(s);
}

QString Same(const std::function<QString(const QString&)>& tra, const QString& s)
{
    // Calling an empty std::function throws, so without a translator the text is handed back as it
    // is.
    return tra ? tra(s) : s;
}

} // namespace

QString EstiloEvolutivoDeSeccion(const QString& boton, const SectionStyleInput& in)
{
    // Only titles pass through T in this function; the series names inside the literals go out
    // untranslated.
    const auto T = [&in](const char* s) { return Same(in.tra, U(s)); };
    QString s;
    if (boton == QStringLiteral("BtnIcoEvoViScan")) {
        s = U("|Color_3:128|Unidad_3:|Texto_3:Nivel de Grasa Visceral|Campo_3:If|Color_2:32896|Unidad_2:cm|Texto_2:Perímetro "
              "Cintura|Campo_2:Wc|Color_1:8388736|Unidad_1:%|Texto_1:% Grasa del Tronco|Campo_1:Ft|TxtTitulo:")
            + T("Composición Corporal ViScan");
    } else if (boton == QStringLiteral("BtnIcoEvoCC")) {
        // The caller's name becomes the value of Texto_3, and the "|" added after it closes that
        // field before Campo_3 begins.
        s = U("|Color_4:16744448|Unidad_4:kg|Texto_4:Agua Corporal Total|Campo_4:ACT|Color_3:33023|Unidad_3:kg|Texto_3:")
            + in.nombreMasaMuscular + U("|")
            + U("Campo_3:MasaMuscular|Color_2:255|Unidad_2:kg|Texto_2:Masa Grasa|Campo_2:MG|")
            + U("Color_1:0|Unidad_1:kg|Texto_1:Peso|Campo_1:Peso|TxtTitulo:") + T("Composición Corporal");
    } else if (boton == QStringLiteral("BtnIcoEvoCP")) {
        s = U("|Color_1:0|Unidad_1:kg|Texto_1:Peso|Campo_1:Peso|TxtTitulo:") + T("Control de Peso");
    } else if (boton == QStringLiteral("BtnIcoEvoRiesgo")) {
        s = U("|Color_1:0|Unidad_1:%|Texto_1:Framingham Test|Campo_1:Riesgo|Color_2:7936939|Unidad_2:cm|Texto_2:Perímetro "
              "Cintura|Campo_2:Cintura|TxtTitulo:")
            + T("Riesgo");
    } else if (boton == QStringLiteral("BtnIcoEvoMBC")) {
        s = U("|Color_1:0|Unidad_1:kcal|Texto_1:Met. Basal Calorimetría|Campo_1:MBC|CbxEscalaVertical:0|CbxEscalaHorizontal:0|"
              "CbxTipoDeGrafico:5|Color_2:7936939|Unidad_2:kg|Texto_2:Peso|Campo_2:Peso||Campo_1:MBC|TxtTitulo:")
            + T("Peso") + U(" + ") + T("Met. Basal Calorimetría");
    } else if (boton == QStringLiteral("BtnIcoEvoAntropometria")) {
        // Girths are measured in centimetres.
        s = U("|Color_4:8388608|Unidad_4:cm|Texto_4:Muslo|Campo_4:Muslo|Color_3:255|Unidad_3:cm|Texto_3:Cadera|Campo_3:Cadera|"
              "Color_2:16512|Unidad_2:cm|Texto_2:Cintura|Campo_2:Cintura|Color_1:32768|Unidad_1:cm|Texto_1:Brazo|Campo_1:Brazo|"
              "TxtTitulo:")
            + T("Antropometría") + U("|Color_5:0|Unidad_5:%|Texto_5:% Masa Grasa (Pliegues)") + U("|Campo_5:%Mg4sk|");
    } else if (boton == QStringLiteral("BtnIcoEvoSegmental")) {
        s = U("|Color_5:8421440|Unidad_5:%|Texto_5:MG del Brazo Izquierdo|Campo_5:labfp|Color_4:32896|Unidad_4:%|Texto_4:MG del "
              "Brazo Derecho|Campo_4:rabfp|Color_3:255|Unidad_3:%|Texto_3:MG de la Pierna Izquierda|Campo_3:llbfp|Color_2:32768|"
              "Unidad_2:%|Texto_2:MG de la Pierna Derecha|Campo_2:rlbfp|Color_1:16711680|Unidad_1:%|Texto_1:MG del "
              "Tronco|Campo_1:trbfp|TxtTitulo:")
            + T("Composición Corporal Segmental");
    } else if (boton == QStringLiteral("BtnIcoEvoValores")) {
        s = U("|");
        // Series are numbered from 1 in page order, and the number ties together the four fields
        // of one series.
        int n = 1;
        for (const ControlValueSeries& v : in.valores) {
            const QString k = QString::number(n);
            // The hue moves on by 25 for each series: 0, 25, 50 and so on. It wraps in quint8, so
            // the twelfth series gets 275 - 256 = 19 and not the 0 of the first.
            const TColor color = HlsToColor(quint8(25 * (n - 1)), 120, 240);
            s += U("Color_") + k + u':' + QString::number(color) + u'|' + U("Unidad_") + k + u':' + v.unidad + u'|'
                 + U("Texto_") + k + u':' + v.nombre + u'|' + U("Campo_") + k + u':' + v.campo + u'|';
            ++n;
        }
        // Each series closed its last field with "|", so the title follows directly. Without any
        // series the text is still not empty: it has the title and the common settings.
        s += U("TxtTitulo:") + T("Valores de Control");
    } else {
        // Leaves before the common settings are added, so that an unknown button gives an empty
        // text and not a style without series.
        return QString();
    }
    // The leading "|" closes the title, which is the last field in most of the branches above.
    s += U("|CbxFondoDeReferencia:False|CbxEscalaVertical:0|CbxEscalaHorizontal:7|CbxTipoDeGrafico:0|");
    // Has to follow the line above, since it replaces the chart type 0 just added with 5.
    if (boton == QStringLiteral("BtnIcoEvoRiesgo"))
        SetRegStr(s, QStringLiteral("CbxTipoDeGrafico"), QStringLiteral("5"));
    return s;
}

QString FicheroEstiloDeSeccion(const QString& estilo, const std::function<QString(const QString&)>& tra)
{
    // The title in the style is already translated, so the file looked for changes with the
    // language. A title left blank after cleaning gives no file name.
    const QString titulo = CleanFileName(GetRegStr(estilo, QStringLiteral("TxtTitulo")), QChar(0));
    if (titulo.trimmed().isEmpty())
        return QString();
    // Without a translator, the title "Control de Peso" gives "Recursos\Sección Control de
    // Peso.QBG".
    return U("Recursos\\") + Same(tra, U("Sección")) + u' ' + titulo + U(".QBG");
}

bool InformeConMenu(const QString& boton)
{
    // These are the buttons for which EstiloInformeDeSeccion has a separate reduced style; a
    // button given one there must be added here too.
    return boton == QStringLiteral("BtnIcoRptCC") || boton == QStringLiteral("BtnIcoRptRiesgo")
           || boton == QStringLiteral("BtnIcoRptSeg");
}

QString EstiloInformeDeSeccion(const QString& boton, OpcionInforme opcion, bool sinFacturacion,
                               const std::function<QString(const QString&)>& tra)
{
    // Unica and Completo give the same style; only Reducido selects another.
    const bool reducido = opcion == OpcionInforme::Reducido;
    // The cash sheet's piece has no closing "|", because the piece after it starts with one; the
    // text is well formed with or without it.
    if (boton == QStringLiteral("BtnIcoRptFP"))
        return U("|TxtTitulo:Ficha del Paciente|PtEncuestaHabitos:1|PtNotasG:1|PtAdjuntos:1|PtCitas:1")
               + (sinFacturacion ? QString() : U("|PtCaja:1")) + U("|PtDatosPersonales:1")
               + U("|PtFotoPaciente:1|TiFichaPaciente:1|") + U("PtCondicionesDieta:1|") + U("PtMedicamentos:1|");
    if (boton == QStringLiteral("BtnIcoRptCC"))
        // The reduced body-composition report is the customiser's option "CbxMCC".
        return reducido
                   ? U("|CbxMCC:1|")
                   : U("|CbxIncluirExplicaciones:False|PtBIVA:1|PtMB:1|PtTM:1|PtEM:1|PtIndSarcopenia:1|PtGV:1|PtMO:1|PtMM3:1|"
                       "PtMM:1|PtCalidadMuscular:1|PtAECACT:1|PtAEC:1|PtACT:1|PtPorMLG:1|PtPorMG:1|PtImc:1|PtCompo:1|TitCC1:1|"
                       "PtProteinas:1|PtMinerales:1|PtMasaMuscularEsquelética:1|PtPeso:1|PtAF:1|PtMasaCelularCorporal:1|"
                       "PtEstado:1|PtAIC:1|PtRatioECMeBCMe:1|PtRsc2:1|TxtTitulo:Composición Corporal|"
                       "CbxEvolutivosAdjuntos:True|");
    if (boton == QStringLiteral("BtnIcoRptRiesgo"))
        return reducido ? U("|CbxMRCV:1|") : U("|TiRiesgo:1|TxtTitulo:Riesgo|CbxEvolutivosAdjuntos:True|");
    if (boton == QStringLiteral("BtnIcoRptSeg"))
        return reducido ? U("|CbxMCCS:1|")
                        : U("|TxtTitulo:Composición Corporal Segmental|TiCCS:1|CbxEvolutivosAdjuntos:True|");
    // The only report title that is translated; the other styles carry theirs as fixed Spanish
    // text.
    if (boton == QStringLiteral("BtnIcoRptValores"))
        return U("|CbxValores:1|TxtTitulo:") + Same(tra, U("Valores de Control")) + U("|CbxEvolutivosAdjuntos:True|");
    // Reports with a single style, for which the option chosen makes no difference.
    static const std::pair<const char*, const char*> fixed[] = {
        {"BtnIcoRptPA", "|TiPlanDeObjetivos:1|TxtTitulo:Plan de Objetivos|"},
        {"BtnIcoRptAntropometria", "|TiAntropometria:1|TxtTitulo:Antropometría|CbxEvolutivosAdjuntos:True|"},
        {"BtnIcoRptEje", "|TiPlanDeEjercicios:1|TxtTitulo:Plan de Ejercicios|"},
        {"BtnIcoRptTDD", "|TiTablaDeDatos:1|TxtTitulo:Tabla de Datos|"},
        {"BtnIcoRptTendencias", "|TiTendencias:1|TxtTitulo:Análisis de Tendencias|"},
        {"BtnIcoRptMBC", "|TiCalorimetría:1|TxtTitulo:Metabolismo Basal Calorimetría|"},
        {"BtnIcoRptCDP", "|TiControlDePeso:1|TxtTitulo:Control de Peso|"},
        {"BtnIcoRptPed", "|TiPercentiles:1|TxtTitulo:Percentiles Pediátricos|"},
        {"BtnIcoRptViScan", "|TiViScan:1|TxtTitulo:Composición Corporal ViScan|CbxEvolutivosAdjuntos:True|"},
    };
    // The button names are plain ASCII, so a Latin-1 comparison is enough; the styles have accents
    // and go through U.
    for (const auto& [name, style] : fixed)
        if (boton == QLatin1String(name))
            return U(style);
    return QString();
}

QString EvolutivoAdjuntoDeInforme(const QString& boton, OpcionInforme opcion)
{
    // A reduced report attaches no chart, whichever button it comes from.
    if (opcion == OpcionInforme::Reducido)
        return QString();
    // The pairs are spelled out because the names do not always correspond: BtnIcoRptSeg goes with
    // BtnIcoEvoSegmental and BtnIcoRptCDP with BtnIcoEvoCP. A report button missing here, such as
    // BtnIcoRptPA, attaches nothing.
    static const std::pair<const char*, const char*> attached[] = {
        {"BtnIcoRptCC", "BtnIcoEvoCC"},         {"BtnIcoRptRiesgo", "BtnIcoEvoRiesgo"},
        {"BtnIcoRptSeg", "BtnIcoEvoSegmental"}, {"BtnIcoRptValores", "BtnIcoEvoValores"},
        {"BtnIcoRptAntropometria", "BtnIcoEvoAntropometria"}, {"BtnIcoRptMBC", "BtnIcoEvoMBC"},
        {"BtnIcoRptCDP", "BtnIcoEvoCP"},        {"BtnIcoRptViScan", "BtnIcoEvoViScan"},
    };
    for (const auto& [rpt, evo] : attached)
        if (boton == QLatin1String(rpt))
            return QLatin1String(evo);
    return QString();
}
