/*
 * Works out what the patient report prints and returns it as one Selection value, without touching
 * the report itself. Each report page first gets a hidden state and a sheet rule, and the work
 * stops there if the content tree has no entries. After that the tree says what was chosen and the
 * page's element index says what is available, with incl joining the two tests. Values from the
 * bioimpedance record settle only bands that stand in for one another.
 */
#include "reports/PatientReportSelection.h"

#include "core/RecordTextLib.h"

namespace patientreport {

// The spelling, accents included, is the key of the pages and continues hashes, so a name written
// differently in a setPage call would add a second key.
const char* const ReportPages[] = {"Portada",         "FichaPaciente", "MiniFicha",    "ControlDePeso",    "Calorimetría",
                                   "Compo",           "Percentiles",   "PlanDeObjetivos", "Antropometria", "Riesgo",
                                   "PlanDeEjercicios", "Valores",      "Firma",        "TablaDeDatos",     "Evolutivos",
                                   "ModeloRiesgo",    "ModeloCCS",     "ModeloCCTarvex"};
// The length can only be taken here, where the initialiser fixes it; the header declares the array
// without one.
const int ReportPageCount = int(sizeof(ReportPages) / sizeof(ReportPages[0]));

Selection AplicarCambios(const SelectionInput& in)
{
    Selection s;
    s.evolutivosApaisado = !in.evolutivosVertical;
    // Pages that keep their own start: the signature always continues, the
    // card, basic data, data table and the two one-page reports always start
    // a new sheet.
    for (int i = 0; i < ReportPageCount; ++i) {
        const QString p = QString::fromUtf8(ReportPages[i]);
        // With the page-break option off a page may continue by default; the branches below
        // override that in either direction, whatever the option says.
        bool continues = !in.saltoDePagina;
        if (p == QLatin1String("Firma"))
            continues = true;
        else if (p == QLatin1String("FichaPaciente") || p == QLatin1String("MiniFicha") || p == QLatin1String("ModeloCCTarvex")
                 || p == QLatin1String("ModeloRiesgo") || p == QLatin1String("TablaDeDatos"))
            continues = false;
        s.continues.insert(p, continues);
        s.pages.insert(p, false);
    }
    s.child3Stretch = !in.esInBody;
    // Without tree entries the pages stay hidden and no band is recorded, so empty() is true and
    // band() answers with the caller's default.
    if (!in.tree || in.tree->entries.empty())
        return s;
    const ContentTree& tree = *in.tree;
    const auto avail = [&](const char* n) { return in.page.available(QString::fromUtf8(n)); };
    const auto chosen = [&](const char* n) { return tree.elementChosen(QString::fromUtf8(n)); };
    const auto incl = [&](const char* n) { return avail(n) && chosen(n); };
    const auto setPage = [&](const char* n, bool v) { s.pages.insert(QString::fromUtf8(n), v); };
    const auto setBand = [&](const char* n, bool v) { s.bands.insert(QString::fromUtf8(n), v); };

    setPage("Portada", tree.coverState() == 1);
    setPage("MiniFicha", tree.codeState(CodeDatosBasicos) == 1);
    setPage("ModeloRiesgo", avail("TiRiesgo") && tree.codeChosen(CodeReducidoRiesgo));
    setPage("ModeloCCS", avail("TiCCS") && tree.codeChosen(CodeReducidoSegmental));
    const bool tarvex = tree.codeState(CodeReducidoComposicion) == 1;
    setPage("ModeloCCTarvex", tarvex);
    {
        // Exactly one of MD30, MasterData30, MD39 and MasterData29 is shown: the first of AIC,
        // IndiceMuscular and MasaOsea that has a value wins, and MasterData29 is left when none
        // has. With AIC 0, no IndiceMuscular and MasaOsea 2.9, only MD39 shows. Md29 and Md38 look
        // at IndiceMuscular alone, so Md29 can show together with MD30.
        const QString& r = in.regBioimpedancia;
        const double aic = GetRegImporteLib(r, QStringLiteral("AIC"));
        const bool indiceMuscular = !GetRegStrLib(r, QStringLiteral("IndiceMuscular")).isEmpty();
        const double masaOsea = GetRegImporteLib(r, QStringLiteral("MasaOsea"));
        const double trFat = GetRegImporteLib(r, QStringLiteral("TrFat"));
        const bool md30 = aic > 0;
        const bool md28 = !md30 && indiceMuscular;
        const bool md39 = !md30 && !md28 && masaOsea > 0;
        setBand("MD30", md30);
        setBand("MasterData30", md28);
        setBand("MD39", md39);
        setBand("MasterData29", !md30 && !md28 && !md39);
        setBand("Md29", indiceMuscular);
        setBand("Md38", !indiceMuscular);
        setBand("MasterData31", trFat > 0);
        setBand("MasterData32", trFat > 0);
        setBand("MasterData33", !(trFat > 0));
    }

    setPage("FichaPaciente", incl("TiFichaPaciente"));
    setPage("ControlDePeso", incl("TiControlDePeso"));
    setPage("Calorimetría", incl("TiCalorimetría"));
    // One of the two titles must be available, and one of them or the segments entry chosen; the
    // available title and the chosen one need not be the same.
    setPage("Compo", (avail("TitCC1") || avail("TiCCS"))
                         && (chosen("TitCC1") || chosen("TiCCS") || tree.codeChosen(CodeSegmentos)));
    setPage("Percentiles", incl("TiPercentiles"));
    setPage("PlanDeObjetivos", incl("TiPlanDeObjetivos"));
    setPage("Antropometria", incl("TiAntropometria"));
    setPage("Riesgo", incl("TiRiesgo"));
    setPage("PlanDeEjercicios", incl("TiPlanDeEjercicios"));
    setPage("Valores", tree.codeState(CodeValores) == 1);
    setPage("TablaDeDatos", incl("TiTablaDeDatos"));

    // Bands of "Compo".
    const bool compo1 = incl("PtCompo") || incl("PtEstado");
    setBand("MdCompo1", compo1);
    setBand("Picture14", incl("PtEstado"));
    setBand("MdCompoBIVA", incl("PtBiva"));
    // Being chosen is enough here, without the availability test that the single bands below add
    // through incl.
    bool interpretacion = false;
    for (const char* n : {"PtImc", "PtPorMG", "PtPorMLG", "PtProteinas", "PtACT", "PtAIC", "PtAF", "PtAEC", "PtAECACT",
                          "PtRatioECMeBCMe", "PtMM", "PtCalidadMuscular", "PtMM3", "PtMO", "PtGV", "PtTM", "PtEM",
                          "PtIndSarcopenia", "PtMB"})
        interpretacion = interpretacion || chosen(n);
    setBand("MdCompo2", interpretacion);
    // No separate choice is read for PtPeso: its band follows compo1, as do the bands of the other
    // elements tested with avail and compo1.
    setBand("MdPeso", avail("PtPeso") && compo1);
    setBand("MdIMC", incl("PtImc"));
    setBand("MdProteinas", incl("PtProteinas"));
    setBand("MdMinerales", avail("PtMinerales") && compo1);
    setBand("MdMasaMuscularEsqueletica", avail("PtMasaMuscularEsquelética") && compo1);
    setBand("MdMasaCelularCorporal", avail("PtMasaCelularCorporal") && compo1);
    static const char* const pairs[][2] = {
        {"MdMG", "PtPorMG"},         {"MdMLG", "PtPorMLG"},       {"MdACT", "PtACT"},
        {"MdAec", "PtAEC"},          {"MdAic", "PtAIC"},          {"MdAECACT", "PtAECACT"},
        {"MdRatioEcmeBcme", "PtRatioECMeBCMe"}, {"MdMM", "PtMM"}, {"MdCalidadMuscular", "PtCalidadMuscular"},
        {"MdMM3", "PtMM3"},          {"MDMo", "PtMO"},            {"MdGv", "PtGV"},
        {"MdTm", "PtTM"},            {"MdEM", "PtEM"},            {"MdIndSarcopenia", "PtIndSarcopenia"},
        {"MdMB", "PtMB"},            {"MdAF", "PtAF"}};
    for (const auto& p : pairs)
        setBand(p[0], incl(p[1]));
    setBand("MdSegmental", incl("TiCCS"));
    setBand("MdSegmentalHomo", tree.codeState(CodeSegmentos) == 1 && avail("TiCCS"));

    // Evolution charts.
    setPage("Evolutivos", tree.codeChosen(CodeEvolutivos));
    const int evo = tree.findCode(CodeEvolutivos);
    if (evo >= 0) {
        // Each chosen chart adds its caption with a closing bar and one row, so the count matches
        // the list: charts A and B give "A|B|" and 2.
        for (int k : tree.children(evo)) {
            const ContentEntry& e = tree.entries[size_t(k)];
            if (e.state < 3) {
                s.listaDeGraficosEvolutivos += e.caption + u'|';
                ++s.filasEvolutivos;
            }
        }
    }
    setPage("Firma", tree.codeChosen(CodeFirma));
    // Reads the page state set above, so it must stay after the PlanDeObjetivos line.
    s.renderObjetivos = s.page(QStringLiteral("PlanDeObjetivos")) && !in.page.visible(QStringLiteral("PtEstadoActual"));
    // Anthropometry pictures follow the page's elements.
    const bool mg4 = in.page.visible(QStringLiteral("PtMg4SK"));
    const bool somato = in.page.visible(QStringLiteral("PtSomatotipo"));
    setBand("Picture49", mg4);
    setBand("Picture50", somato);
    s.child34Stretch = mg4 || somato;
    // Cash entries.
    const bool caja = incl("PtCaja");
    setBand("MdCaja", caja);
    setBand("Header1", caja);
    setBand("Footer1", caja);
    return s;
}

} // namespace patientreport
