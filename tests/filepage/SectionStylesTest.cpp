// The section buttons' styles, exactly as the chart and the report
// customiser read them.

#include "core/ColourGeometry.h"
#include "core/RecordText.h"
#include "filepage/SectionStyles.h"

#include <gtest/gtest.h>

namespace {

// The literals are decoded as UTF-8, so accented captions such as "Músculo" or "Sección" compare
// letter by letter with what the style functions return. A Latin-1 decoding would turn each
// accented letter into two characters and break the exact comparisons below.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// The tail that most of the evolution styles below end with. It opens with its own bar, which
// closes the title item before it. Where a style already ends in a bar, as the anthropometry one
// does, a doubled bar stands in the expected text and belongs to the comparison. The risk style is
// written out in full instead, since its chart type is 5 and not 0.
const QString Comun = U("|CbxFondoDeReferencia:False|CbxEscalaVertical:0|CbxEscalaHorizontal:7|CbxTipoDeGrafico:0|");

// Whole strings are compared, so the order of the items, repeated items and doubled bars count as
// much as the values do.
TEST(SectionStyles, EvolutionStylesOfEveryButton)
{
    SectionStyleInput in;
    // The translation leaves a visible T(...) around each text it is given. The expected strings
    // therefore show that the titles go through it while the Texto_n captions do not, and that the
    // calorimetry title is made of two translations joined by " + ".
    in.tra = [](const QString& s) { return U("T(") + s + u')'; };
    in.nombreMasaMuscular = U("Masa Muscular");
    // Most styles list their highest numbered series first and go down to 1; the risk and
    // calorimetry ones go up.
    const std::pair<const char*, QString> cases[] = {
        {"BtnIcoEvoViScan",
         U("|Color_3:128|Unidad_3:|Texto_3:Nivel de Grasa Visceral|Campo_3:If|Color_2:32896|Unidad_2:cm|Texto_2:Perímetro "
           "Cintura|Campo_2:Wc|Color_1:8388736|Unidad_1:%|Texto_1:% Grasa del Tronco|Campo_1:Ft|TxtTitulo:T(Composición "
           "Corporal ViScan)") + Comun},
        {"BtnIcoEvoCC",
         U("|Color_4:16744448|Unidad_4:kg|Texto_4:Agua Corporal Total|Campo_4:ACT|Color_3:33023|Unidad_3:kg|Texto_3:Masa "
           "Muscular|Campo_3:MasaMuscular|Color_2:255|Unidad_2:kg|Texto_2:Masa Grasa|Campo_2:MG|Color_1:0|Unidad_1:kg|"
           "Texto_1:Peso|Campo_1:Peso|TxtTitulo:T(Composición Corporal)") + Comun},
        {"BtnIcoEvoCP", U("|Color_1:0|Unidad_1:kg|Texto_1:Peso|Campo_1:Peso|TxtTitulo:T(Control de Peso)") + Comun},
        {"BtnIcoEvoRiesgo",
         U("|Color_1:0|Unidad_1:%|Texto_1:Framingham Test|Campo_1:Riesgo|Color_2:7936939|Unidad_2:cm|Texto_2:Perímetro "
           "Cintura|Campo_2:Cintura|TxtTitulo:T(Riesgo)|CbxFondoDeReferencia:False|CbxEscalaVertical:0|"
           "CbxEscalaHorizontal:7|CbxTipoDeGrafico:5|")},
        {"BtnIcoEvoMBC",
         U("|Color_1:0|Unidad_1:kcal|Texto_1:Met. Basal Calorimetría|Campo_1:MBC|CbxEscalaVertical:0|CbxEscalaHorizontal:0|"
           "CbxTipoDeGrafico:5|Color_2:7936939|Unidad_2:kg|Texto_2:Peso|Campo_2:Peso||Campo_1:MBC|TxtTitulo:T(Peso) + T(Met. "
           "Basal Calorimetría)") + Comun},
        // Girths in centimetres.
        {"BtnIcoEvoAntropometria",
         U("|Color_4:8388608|Unidad_4:cm|Texto_4:Muslo|Campo_4:Muslo|Color_3:255|Unidad_3:cm|Texto_3:Cadera|Campo_3:Cadera|"
           "Color_2:16512|Unidad_2:cm|Texto_2:Cintura|Campo_2:Cintura|Color_1:32768|Unidad_1:cm|Texto_1:Brazo|Campo_1:Brazo|"
           "TxtTitulo:T(Antropometría)|Color_5:0|Unidad_5:%|Texto_5:% Masa Grasa (Pliegues)|Campo_5:%Mg4sk|") + Comun},
        {"BtnIcoEvoSegmental",
         U("|Color_5:8421440|Unidad_5:%|Texto_5:MG del Brazo Izquierdo|Campo_5:labfp|Color_4:32896|Unidad_4:%|Texto_4:MG del "
           "Brazo Derecho|Campo_4:rabfp|Color_3:255|Unidad_3:%|Texto_3:MG de la Pierna Izquierda|Campo_3:llbfp|"
           "Color_2:32768|Unidad_2:%|Texto_2:MG de la Pierna Derecha|Campo_2:rlbfp|Color_1:16711680|Unidad_1:%|Texto_1:MG "
           "del Tronco|Campo_1:trbfp|TxtTitulo:T(Composición Corporal Segmental)") + Comun},
    };
    for (const auto& [boton, expected] : cases)
        EXPECT_EQ(EstiloEvolutivoDeSeccion(U(boton), in), expected) << boton;
    // The calorimetry style keeps its own chart type: items are read by their first occurrence.
    EXPECT_EQ(GetRegStr(EstiloEvolutivoDeSeccion(U("BtnIcoEvoMBC"), in), U("CbxTipoDeGrafico")), U("5"));
    // The trends button has no built-in style.
    EXPECT_EQ(EstiloEvolutivoDeSeccion(U("BtnIcoEvoTendencias"), in), QString());
}

// Each control value supplies its unit, name and identifier in that order, and they come out as
// Unidad_n, Texto_n and Campo_n, numbered from 1 in the order of the list. No translation is set
// here and the title appears as it is.
TEST(SectionStyles, ControlValuesByHueStepsAndTheOverrideFile)
{
    SectionStyleInput in;
    in.valores = {{U("mg/dl"), U("Glucosa"), U("17000001")},
                  {U("mg/dl"), U("Colesterol"), U("17000002")},
                  {U("%"), U("HbA1c"), U("17000003")}};
    const QString s = EstiloEvolutivoDeSeccion(U("BtnIcoEvoValores"), in);
    // The first argument grows by 25 with each value, giving 0, 25 and 50, while the other two
    // stay fixed. The expected colours come from the same conversion, so the comparison checks the
    // steps and not the conversion itself.
    const QString c1 = QString::number(HlsToColor(0, 120, 240));
    const QString c2 = QString::number(HlsToColor(25, 120, 240));
    const QString c3 = QString::number(HlsToColor(50, 120, 240));
    EXPECT_EQ(s, U("|Color_1:") + c1 + U("|Unidad_1:mg/dl|Texto_1:Glucosa|Campo_1:17000001|Color_2:") + c2
                     + U("|Unidad_2:mg/dl|Texto_2:Colesterol|Campo_2:17000002|Color_3:") + c3
                     + U("|Unidad_3:%|Texto_3:HbA1c|Campo_3:17000003|TxtTitulo:Valores de Control") + Comun);
    // If the conversion gave one colour for every hue, the comparison above would still hold;
    // these two lines would not.
    EXPECT_NE(c1, c2);
    EXPECT_NE(c2, c3);

    // The title is read up to the next bar, so the colon inside it does not end it. The colon and
    // the slash are then dropped and the space stays: "Peso: kg/día" becomes "Peso kgdía". A style
    // without a title gives no file name.
    EXPECT_EQ(FicheroEstiloDeSeccion(U("|TxtTitulo:Peso: kg/día|"), {}), U("Recursos\\Sección Peso kgdía.QBG"));
    EXPECT_EQ(FicheroEstiloDeSeccion(U("|Campo_1:Peso|"), {}), QString());
}

TEST(SectionStyles, ReportStylesOfEveryButton)
{
    const auto T = [](const QString& s) { return s; };
    // Each row holds the button, the report option, the expected style and the evolution button
    // whose chart goes with the report. The reduced reports carry a single item and no evolution
    // chart. The last column does not simply follow CbxEvolutivosAdjuntos: the calorimetry and
    // weight control reports name an evolution button although their style lacks that item.
    const std::tuple<const char*, OpcionInforme, const char*, const char*> cases[] = {
        {"BtnIcoRptCC", OpcionInforme::Completo,
         "|CbxIncluirExplicaciones:False|PtBIVA:1|PtMB:1|PtTM:1|PtEM:1|PtIndSarcopenia:1|PtGV:1|PtMO:1|PtMM3:1|PtMM:1|"
         "PtCalidadMuscular:1|PtAECACT:1|PtAEC:1|PtACT:1|PtPorMLG:1|PtPorMG:1|PtImc:1|PtCompo:1|TitCC1:1|PtProteinas:1|"
         "PtMinerales:1|PtMasaMuscularEsquelética:1|PtPeso:1|PtAF:1|PtMasaCelularCorporal:1|PtEstado:1|PtAIC:1|"
         "PtRatioECMeBCMe:1|PtRsc2:1|TxtTitulo:Composición Corporal|CbxEvolutivosAdjuntos:True|",
         "BtnIcoEvoCC"},
        {"BtnIcoRptCC", OpcionInforme::Reducido, "|CbxMCC:1|", ""},
        {"BtnIcoRptRiesgo", OpcionInforme::Completo, "|TiRiesgo:1|TxtTitulo:Riesgo|CbxEvolutivosAdjuntos:True|",
         "BtnIcoEvoRiesgo"},
        {"BtnIcoRptRiesgo", OpcionInforme::Reducido, "|CbxMRCV:1|", ""},
        {"BtnIcoRptSeg", OpcionInforme::Completo,
         "|TxtTitulo:Composición Corporal Segmental|TiCCS:1|CbxEvolutivosAdjuntos:True|", "BtnIcoEvoSegmental"},
        {"BtnIcoRptSeg", OpcionInforme::Reducido, "|CbxMCCS:1|", ""},
        {"BtnIcoRptValores", OpcionInforme::Unica, "|CbxValores:1|TxtTitulo:Valores de Control|CbxEvolutivosAdjuntos:True|",
         "BtnIcoEvoValores"},
        {"BtnIcoRptPA", OpcionInforme::Unica, "|TiPlanDeObjetivos:1|TxtTitulo:Plan de Objetivos|", ""},
        {"BtnIcoRptAntropometria", OpcionInforme::Unica,
         "|TiAntropometria:1|TxtTitulo:Antropometría|CbxEvolutivosAdjuntos:True|", "BtnIcoEvoAntropometria"},
        {"BtnIcoRptEje", OpcionInforme::Unica, "|TiPlanDeEjercicios:1|TxtTitulo:Plan de Ejercicios|", ""},
        {"BtnIcoRptTDD", OpcionInforme::Unica, "|TiTablaDeDatos:1|TxtTitulo:Tabla de Datos|", ""},
        {"BtnIcoRptTendencias", OpcionInforme::Unica, "|TiTendencias:1|TxtTitulo:Análisis de Tendencias|", ""},
        {"BtnIcoRptMBC", OpcionInforme::Unica, "|TiCalorimetría:1|TxtTitulo:Metabolismo Basal Calorimetría|",
         "BtnIcoEvoMBC"},
        {"BtnIcoRptCDP", OpcionInforme::Unica, "|TiControlDePeso:1|TxtTitulo:Control de Peso|", "BtnIcoEvoCP"},
        {"BtnIcoRptPed", OpcionInforme::Unica, "|TiPercentiles:1|TxtTitulo:Percentiles Pediátricos|", ""},
        {"BtnIcoRptViScan", OpcionInforme::Unica,
         "|TiViScan:1|TxtTitulo:Composición Corporal ViScan|CbxEvolutivosAdjuntos:True|", "BtnIcoEvoViScan"},
    };
    // The translation is the identity here, so titles are expected word for word. The false
    // argument means that billing is not hidden.
    for (const auto& [boton, opcion, estilo, evo] : cases) {
        EXPECT_EQ(EstiloInformeDeSeccion(U(boton), opcion, false, T), U(estilo)) << boton;
        EXPECT_EQ(EvolutivoAdjuntoDeInforme(U(boton), opcion), U(evo)) << boton;
    }
    // Kept apart from the table because this style depends on the billing flag. Between the two
    // calls only PtCaja goes, from between PtCitas and PtDatosPersonales, and a single bar is left
    // in its place.
    EXPECT_EQ(EstiloInformeDeSeccion(U("BtnIcoRptFP"), OpcionInforme::Unica, false, T),
              U("|TxtTitulo:Ficha del Paciente|PtEncuestaHabitos:1|PtNotasG:1|PtAdjuntos:1|PtCitas:1|PtCaja:1|"
                "PtDatosPersonales:1|PtFotoPaciente:1|TiFichaPaciente:1|PtCondicionesDieta:1|PtMedicamentos:1|"));
    // Billing hidden: the cash sheet stays out of the patient's report.
    EXPECT_EQ(EstiloInformeDeSeccion(U("BtnIcoRptFP"), OpcionInforme::Unica, true, T),
              U("|TxtTitulo:Ficha del Paciente|PtEncuestaHabitos:1|PtNotasG:1|PtAdjuntos:1|PtCitas:1|"
                "PtDatosPersonales:1|PtFotoPaciente:1|TiFichaPaciente:1|PtCondicionesDieta:1|PtMedicamentos:1|"));
    // An unknown button gives an empty style.
    EXPECT_EQ(EstiloInformeDeSeccion(U("BtnIcoRptNada"), OpcionInforme::Unica, false, T), QString());
    // The composition report has a complete and a reduced form in the table above, so there is
    // something to choose from; weight control has only the single form.
    EXPECT_TRUE(InformeConMenu(U("BtnIcoRptCC")));
    EXPECT_FALSE(InformeConMenu(U("BtnIcoRptCDP")));
}

} // namespace
