/*
 * Rebuilds what the patient page shows for the current patient as of the selected date. Rellenar
 * fills the caller's PatientPageState with record texts and returns the decisions drawn from them:
 * visible headers, unavailable elements, trend rows, control values and exercise rows. Order
 * matters: the card comes first because sex and birth date feed the later tests, and the
 * bio-impedance record is loaded and adjusted before the elements judged by it. The file-local
 * helpers read numbers, unify separators and run the dated searches.
 */
#include "patients/CurrentPatientState.h"
#include "patients/ObjectivesPlan.h"

#include "core/ClinicalFormulas.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "patients/AnalyserFieldReaders.h"
#include "patients/TanitaFields.h"
#include "patients/TanitaReader.h"
#include "shell/RecordFacade.h"

#include <algorithm>
#include <cmath>

namespace {

// Numbers inside record items are read with either decimal mark (the
// amount reader would take the "." of "72.5" for a thousands mark).
double num(const QString& reg, const char* item)
{
    return GetRegFloat(reg, QString::fromUtf8(item));
}

// Replaces every ";" with "|", so a record using either mark can be read item by item. A ";"
// inside a value is changed too.
QString pipes(QString text)
{
    text.replace(u';', u'|');
    return text;
}

// The outcome of one search: the amount found, the whole text of its record and that record's id,
// which is 0 when no record text came back.
struct Found
{
    double value = 0;
    QString campos;
    qint64 id = 0;
};

// BuscaValor leaves the matching record's text and id in members of the facade, so it has to run
// first and both are copied at once, before another search can replace them.
Found search(RecordFacade& facade, const QString& item, const QString& kind, TDateTime desde, TDateTime hasta)
{
    Found f;
    f.value = facade.BuscaValor(item, kind, desde, hasta);
    f.campos = facade.BuscaValorRegistroCompleto;
    f.id = f.campos.isEmpty() ? 0 : facade.BuscaValorRegistroId;
    return f;
}

// The text serves as both key and default; without a translator it is returned unchanged.
QString translated(const RellenarOptions& o, const QString& text)
{
    return o.tra ? o.tra(text, text) : text;
}

} // namespace

// A header that was never decided counts as hidden, so a misspelt name reads as hidden rather than
// failing.
bool PatientPageDecisions::sectionVisible(const QString& header) const
{
    const auto it = sections.find(header);
    return it != sections.end() && it->second;
}

// These spellings must match the names Rellenar stores in the sections map, accents included
// ("TiCalorimetría"), since the map is searched by exact text.
const QStringList& SectionHeaders()
{
    static const QStringList headers = {
        QStringLiteral("TiFichaPaciente"),   QStringLiteral("TiTablaDeDatos"),    QStringLiteral("TiTendencias"),
        QStringLiteral("TiValoresDeControl"), QStringLiteral("TiControlDePeso"),  QStringLiteral("TiCalorimetría"),
        QStringLiteral("TiRiesgo"),          QStringLiteral("TiViScan"),          QStringLiteral("TitCC1"),
        QStringLiteral("TiCCS"),             QStringLiteral("TiPercentiles"),     QStringLiteral("TiPlanDeObjetivos"),
        QStringLiteral("TiAntropometria"),   QStringLiteral("TiPlanDeEjercicios"),
    };
    return headers;
}

const QStringList& CompactModeSheets()
{
    static const QStringList sheets = {
        QStringLiteral("PtDatosPersonales"), QStringLiteral("PtCaja"),           QStringLiteral("PtCitas"),
        QStringLiteral("PtAdjuntos"),        QStringLiteral("PtNotasPublicas"),  QStringLiteral("PtNotasPrivadas"),
        QStringLiteral("PtEncuestaHabitos"), QStringLiteral("PtEncuestaFitness"), QStringLiteral("PtCondicionesDieta"),
        QStringLiteral("PtMedicamentos"),
    };
    return sheets;
}

// Keeps one row per day, from the first "BioImpedancia" reading of that day met with a weight
// above 0. The comparison is with the last kept day alone, so it relies on readings of the same
// day standing together in the dataset.
std::vector<TrendRow> LlenarTendencias(const dataset::DataSet& registros)
{
    std::vector<TrendRow> rows;
    if (!registros.active())
        return rows;
    // Walking a cloned cursor leaves the caller's dataset on its current row.
    dataset::DataSet cursor;
    cursor.cloneCursor(registros);
    double lastDay = 0;
    bool any = false;
    for (cursor.first(); !cursor.eof(); cursor.next()) {
        if (cursor.fieldByName(u"Tabla").asString() != QStringLiteral("BioImpedancia"))
            continue;
        const QString t = pipes(cursor.fieldByName(u"Campos").asString());
        const double fecha = num(t, "Fecha");
        // The whole part of the date is the day: 45000.25 and 45000.75 both give 45000, so the
        // second reading met is skipped. The flag any keeps a first reading with day 0 from
        // matching the initial lastDay.
        const double day = std::floor(fecha);
        if (!(num(t, "Peso") > 0) || (any && day == lastDay))
            continue;
        TrendRow row;
        row.Fecha = fecha;
        row.Peso = num(t, "Peso");
        row.MG = num(t, "Mg");
        row.MasaMuscular = num(t, "MasaMuscular");
        row.ACT = num(t, "ACT");
        row.AEC = num(t, "AEC");
        // The raw line's "#pF#<value>#" becomes the item "pF".
        QString raw = t;
        // The marker has to be rewritten before the remaining "#" become "|". For example
        // "#pF#-5.6#" turns into "#pF:-5.6#" and then "|pF:-5.6|", which reads as -5.6 and is
        // stored as 5.6.
        raw.replace(QStringLiteral("#pF#"), QStringLiteral("#pF:"));
        raw.replace(u'#', u'|');
        row.AF50 = std::abs(num(raw, "pF"));
        rows.push_back(row);
        lastDay = day;
        any = true;
    }
    return rows;
}

// Starts from an empty state at each call, so nothing of a previously shown patient remains; an
// item not found leaves its default. Elements are shown unless listed in unavailable, whereas
// headers need a decision to be visible.
PatientPageDecisions Rellenar(RecordFacade& facade, PatientPageState& state, const RellenarOptions& options)
{
    PatientPageDecisions d;
    if (options.modoCompacto)
        d.iconSheets = CompactModeSheets();
    d.resetOffsets = !options.mantenerOffset;
    // These two values are inputs rather than results: they are held aside while the state is
    // replaced, and the date then bounds most of the searches below.
    const TDateTime fechaSel = state.FechaRegistroSel;
    const double cajaSaldo = state.Caja_Saldo;
    state = PatientPageState();
    state.FechaRegistroSel = fechaSel;
    state.Caja_Saldo = cajaSaldo;

    // A header decided visible is hidden again for users of agenda and
    // patients only; the record texts are kept all the same.
    const auto decide = [&](const char* header, bool visible) {
        d.sections[QString::fromUtf8(header)] = visible && !options.privilegioS;
    };
    // Names are added and never taken out, so one failed test is enough to make an element
    // unavailable.
    const auto unavailableIf = [&](std::initializer_list<const char*> names, bool unavailable) {
        if (!unavailable)
            return;
        for (const char* n : names)
            d.unavailable.insert(QString::fromUtf8(n));
    };

    // Patient card: the first row of Registros.
    dataset::DataSet& registros = facade.Registros();
    bool hasDatedRecords = false;
    if (registros.active()) {
        dataset::DataSet cursor;
        cursor.cloneCursor(registros);
        cursor.first();
        if (!cursor.eof())
            state.RegFichaPaciente = pipes(cursor.fieldByName(u"Campos").asString());
        const TDateTime from = EncodeDate(1900, 1, 1);
        const TDateTime to = EncodeDate(2099, 1, 1);
        // The scan starts at the card's own row and stops at the first row that is not a "Fichero"
        // and is dated from 1 January 1900 to 1 January 2099.
        for (; !cursor.eof(); cursor.next()) {
            const TDateTime fecha = cursor.fieldByName(u"Fecha").asDateTime();
            if (cursor.fieldByName(u"Tabla").asString() != QStringLiteral("Fichero") && fecha >= from && fecha <= to) {
                hasDatedRecords = true;
                break;
            }
        }
    }
    const QString& ficha = state.RegFichaPaciente;
    state.EsEmpresa = GetRegBool(ficha, QStringLiteral("EsEmpresa"), false);
    // The list is stored with "~" between its parts because "|" separates the items of the record
    // itself.
    state.ListaMedicamentos = GetRegStr(ficha, QStringLiteral("Medicamentos")).replace(u'~', u'|');
    const SexoYNacimiento sexo = SexoYNacimientoDeFicha(ficha);
    state.Ficha_FechaEnQueNacio = sexo.fechaNacimiento;
    state.Ficha_EsMasculino = sexo.esMasculino;

    // Set directly rather than through decide, so the card's header stays visible even with
    // privilegioS.
    d.sections[QStringLiteral("TiFichaPaciente")] = true;
    decide("TiTablaDeDatos", hasDatedRecords);
    d.sections[QStringLiteral("TiTendencias")] = false;
    d.trends = LlenarTendencias(registros);

    // Control values: one thermometer per measured parameter.
    const Found valores = search(facade, QStringLiteral("Fecha"), QStringLiteral("Valores"), 1, fechaSel);
    state.RegValores = valores.campos;
    decide("TiValoresDeControl", valores.value != 0);
    if (d.sectionVisible(QStringLiteral("TiValoresDeControl"))) {
        const QStringList items = state.RegValores.split(u'|', Qt::SkipEmptyParts);
        int n = 0;
        // Items are taken from last to first and numbered in that order, skipped ones using no
        // number: "1701:5|1702:0|1703:7" gives 1703 the number 1 and 1701 the number 2. Splitting
        // at the first colon leaves later colons in the value.
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            const qsizetype colon = items[i].indexOf(u':');
            if (colon < 0)
                continue;
            const QString name = items[i].left(colon);
            const QString value = items[i].mid(colon + 1);
            if (!name.startsWith(QStringLiteral("17")) || value == QStringLiteral("0"))
                continue;
            ControlValueElement e;
            e.n = ++n;
            e.paramId = name;
            e.valor = value;
            const QString param = facade.GetReg(name);
            e.titulo = GetRegStr(param, QStringLiteral("Nombre"));
            e.helpKeyword = name + u'|' + value + u'|' + param;
            d.controlValues.push_back(e);
        }
    }

    // Searches from day 1 up to the selected date and stores the record text whatever the header's
    // visibility; an amount of 0 hides the header.
    const auto section = [&](const char* header, const char* item, const char* kind, QString& reg) {
        const Found f = search(facade, QString::fromUtf8(item), QString::fromUtf8(kind), 1, fechaSel);
        reg = pipes(f.campos);
        decide(header, f.value != 0);
        return f;
    };
    section("TiControlDePeso", "Peso", "PesoIdeal", state.RegControlDePeso);
    section("TiCalorimetría", "MBC", "Calorimetría", state.RegCalorimetria);
    section("TiRiesgo", "Riesgo", "Riesgo", state.RegRiesgo);
    section("TiViScan", "WC", "ViScan", state.RegViScan);

    // Bio-impedance and the analyser of its reading.
    section("TitCC1", "mg", "BioImpedancia", state.RegBioimpedancia);
    // A reference, so the changes made below for one model land in the state and are seen by each
    // later test on bio.
    QString& bio = state.RegBioimpedancia;
    state.SerialBioimpedancia = GetRegStr(bio, QStringLiteral("Serial"));
    state.TipoEquipo = static_cast<int>(num(bio, "TipoEquipo"));
    // The range test relies on the order of the tTipoTanita values: a model placed between ttIB570
    // and ttIB370 would count as InBody. The serial's prefix is the other way in.
    state.EsInBody = (state.TipoEquipo >= ttIB570 && state.TipoEquipo <= ttIB370)
                     || state.SerialBioimpedancia.startsWith(QStringLiteral("12"))
                     || state.SerialBioimpedancia.startsWith(QStringLiteral("##"));
    // Both copies are zeroed, the record items and the analyser line, so that reading either gives
    // 0. This precedes the tests below, which then make PtProteinas and PtMinerales unavailable.
    if (state.TipoEquipo == ttIB230) {
        SetRegStr(bio, QStringLiteral("Proteinas"), QStringLiteral("0"));
        SetRegStr(bio, QStringLiteral("Minerales"), QStringLiteral("0"));
        // The protein and mineral fields, numbered as the readers by position
        // number them (field 1 before the first "#").
        QStringList fields = state.SerialBioimpedancia.split(u'#');
        for (const int n : {15, 16}) {
            // Field n sits at index n - 1, so field 15 is fields[14]. A line too short for a field
            // is left as it is.
            if (fields.size() >= n)
                fields[n - 1] = QStringLiteral("0");
        }
        state.SerialBioimpedancia = fields.join(u'#');
    }

    // Body-composition elements.
    const auto raw = [&](const char* code) { return GetTanitaFieldFromSerial(state, QString::fromLatin1(code)); };
    const auto rawAt = [&](int n) { return GetTanitaFieldByIndex(state, bio, n); };
    // The age is taken at the reading's date, not today's, so an old reading of a person now grown
    // up is still judged as a minor's.
    const bool adult = CalculaEdad(state.Ficha_FechaEnQueNacio, num(bio, "Fecha")) >= 18;
    const bool hasIndiceMuscular = !GetRegStr(bio, QStringLiteral("IndiceMuscular")).isEmpty();
    unavailableIf({"PtEstado", "PtEstadoT", "PtEstadoH", "PtMM", "PtMMt", "PtMMh"}, !hasIndiceMuscular);
    double r = raw("RF");
    double x = std::abs(raw("XF"));
    // The two values are replaced as a pair, so r and x come from the same set of codes; with RF
    // at 0, an XF that was read is discarded.
    if (r == 0) {
        r = raw("RA");
        x = std::abs(raw("XA"));
    }
    unavailableIf({"PtBiva"}, !(num(bio, "Altura") > 0 && r > 0 && x > 0));
    unavailableIf({"PtCsInbody"}, !(state.EsInBody && num(bio, "TrFFM") > 0));
    unavailableIf({"PtDMM", "PtBMG", "PtBMM", "PtDMG"}, state.EsInBody);
    unavailableIf({"PtRMM", "PtRMG", "PtBar"}, true);
    unavailableIf({"PtImc", "PtImcT", "PtImcH"}, !(num(bio, "IMC") != 0 && adult));
    unavailableIf({"PtACT", "PtACTT", "PtACTH"}, !(num(bio, "ACT") != 0 && adult));
    unavailableIf({"PtCalidadMuscular", "PtAF"}, raw("pF") == 0);
    // The rounded amount is tested, so 0.4 and 0.5 count as none while 0.6 rounds to 1 and keeps
    // the element.
    unavailableIf({"PtMM3"}, RoundHalfEven(num(bio, "MasaMuscular")) == 0);
    unavailableIf({"PtPeso"}, !(num(bio, "Peso") != 0 && rawAt(154) != 0));
    unavailableIf({"PtProteinas"}, num(bio, "Proteinas") == 0);
    unavailableIf({"PtMinerales"}, num(bio, "Minerales") == 0);
    unavailableIf({"PtMasaMuscularEsquelética"}, rawAt(20) == 0);
    unavailableIf({"PtMasaCelularCorporal"}, rawAt(26) == 0);
    unavailableIf({"PtMO", "PtMOt", "PtMOh"}, !(num(bio, "MasaOsea") != 0 && adult));
    unavailableIf({"PtGV", "PtGVt", "PtGVh"}, num(bio, "PorGrasaVisceral") == 0);
    unavailableIf({"PtTM"}, num(bio, "IndiceMB") == 0);
    unavailableIf({"PtEM", "PtEMt", "PtEMh"}, num(bio, "EdadMetabolica") == 0);
    unavailableIf({"PtIndSarcopenia"}, !(num(bio, "iMMsKm2") != 0 && adult));
    unavailableIf({"PtMB"}, num(bio, "MB") == 0);
    unavailableIf({"PtRatioECMeBCMe"}, num(bio, "RatioECMeBCMe") == 0);
    unavailableIf({"PtAEC", "PtAECt", "PtAECACT"}, num(bio, "AEC") == 0);
    unavailableIf({"PtAIC"}, num(bio, "AIC") == 0);
    unavailableIf({"PtLMS"}, num(bio, "LP") == 0);

    decide("TiCCS", num(bio, "trbfp") != 0);

    // Paediatric percentiles, from the weights before the 18th birthday.
    const TDateTime nacio = state.Ficha_FechaEnQueNacio;
    // 18 times 365.25 is 6574.5 days: a birth date of 36526 gives 43100.5. A birth date of 0 means
    // unknown and skips the percentile searches.
    const TDateTime mayoria = nacio + 18 * 365.25;
    if (nacio != 0) {
        // The earlier of the selected date and the 18th birthday, but at least 1. With a limit of
        // 43100.5, a selected date of 40000 gives 40000 and one of 45000 gives 43100.5.
        const TDateTime hasta = std::max<TDateTime>(1, std::min(fechaSel, mayoria));
        const Found f = search(facade, QStringLiteral("peso"), {}, std::max<TDateTime>(1, nacio), hasta);
        state.RegOrigenPercentiles = pipes(f.campos);
        decide("TiPercentiles", f.value != 0);
    } else {
        decide("TiPercentiles", false);
    }
    // One non-zero amount between birth and the 18th birthday is enough, and the search stops at
    // the first item that has one; "brazo" is tried when "perimetrobrazo" gives 0.
    const auto percentile = [&](const char* element, std::initializer_list<const char*> items) {
        bool found = false;
        if (nacio != 0) {
            for (const char* item : items) {
                if (search(facade, QString::fromLatin1(item), {}, std::max<TDateTime>(1, nacio), mayoria).value != 0) {
                    found = true;
                    break;
                }
            }
        }
        unavailableIf({element}, !found);
    };
    percentile("Ptccpp", {"peso"});
    percentile("PtCcPa", {"altura"});
    percentile("PtPPimc", {"imc"});
    percentile("Ptpppbrazo", {"perimetrobrazo", "brazo"});
    percentile("Ptppptri", {"PLIEGUETRICEPS"});
    percentile("Ptpppsub", {"PLIEGUESUBESCAPULAR"});
    percentile("PtCcPg", {"porfat"});
    percentile("PtCcPffm", {"mlgratio"});
    percentile("PtCcPmme", {"smm"});
    percentile("PtCcPmmepor", {"smmpor"});
    percentile("PtCcPmmeffm", {"smmffmpor"});

    // Objectives plan, its initial weight normalised.
    {
        const Found f = search(facade, QStringLiteral("PesoDeseado"), {}, 1, fechaSel);
        QString plan = pipes(f.campos);
        NormalizaPesoDelPlan(plan);
        state.RegPlanDeObjetivos = plan;
        decide("TiPlanDeObjetivos", f.value != 0);
        unavailableIf({"PtPdoEvo"}, num(plan, "SemanasPlan") == 0);
    }

    // Anthropometry and the fat-distribution texts.
    section("TiAntropometria", "Fecha", "Antropometria", state.RegAntropometria);
    {
        const QString& a = state.RegAntropometria;
        const double cintura = num(a, "Cintura");
        unavailableIf({"PtTipologia"}, GetRegStr(a, QStringLiteral("Tipologia")).isEmpty());
        unavailableIf({"PtMg4SK"}, num(a, "%MG4sk") == 0);
        unavailableIf({"PtSomatotipo"},
                      num(a, "Endomorfia") == 0 || num(a, "Mesomorfia") == 0 || num(a, "Ectomorfia") == 0);
        unavailableIf({"PtIndCC"}, cintura == 0 || num(a, "Cadera") == 0);
        unavailableIf({"PtIndCM"}, cintura == 0 || num(a, "Muslo") == 0);
        unavailableIf({"PtRsC"}, cintura == 0);
        // Unlike PtRsC, this element takes Cintura from the bio-impedance record, not from the
        // anthropometry one.
        unavailableIf({"PtRsc2"}, num(bio, "Cintura") == 0);
        const double icc = SafeDiv(cintura, num(a, "Cadera"));
        const double icm = SafeDiv(cintura, num(a, "Muslo"));
        const double corteCC = state.Ficha_EsMasculino ? 1.0 : 0.9;
        const double corteCM = state.Ficha_EsMasculino ? 1.6 : 1.4;
        // Both ratios must exist: a record with only a waist has no type.
        const bool ratios = icc > 0 && icm > 0;
        // Both ratios must lie strictly on the same side of their cut-offs. For a man, Cintura
        // 102, Cadera 100 and Muslo 60 give 1.02 and 1.7, above 1.0 and 1.6, so android; Cintura
        // 90 gives 0.9 and 1.5, so gynoid. Mixed or equal results leave both unavailable.
        unavailableIf({"PtTipologiaTAndroide"}, !(ratios && icc > corteCC && icm > corteCM));
        unavailableIf({"PtTipologiaTGinoide"}, !(ratios && icc < corteCC && icm < corteCM));
    }

    // Exercise plan rows.
    {
        const Found f = search(facade, QStringLiteral("Fecha"), QStringLiteral("PlanEjercicios"), 1, fechaSel);
        decide("TiPlanDeEjercicios", f.value != 0);
        // The catalogue is filled before the rows that look things up in it, and even when the
        // section is hidden. Without a catalogue the plan's text is kept but no rows are made.
        if (options.catalogue)
            options.catalogue->LlenarEjerciciosABS_TRV(false);
        if (d.sectionVisible(QStringLiteral("TiPlanDeEjercicios"))) {
            state.RegPlanDeEjercicios =
                pipes(f.campos) + QStringLiteral("|Id:") + QString::number(f.id) + QStringLiteral("|");
            if (options.catalogue) {
                const TranslateWithDefault tra =
                    options.tra ? options.tra : [](const QString&, const QString& def) { return def; };
                // Detalles is read from the text as found, not from the copy with its separators
                // replaced, so a ";" inside it survives.
                d.exerciseRows = FilasDelPlanDeEjercicios(GetRegStr(f.campos, QStringLiteral("Detalles")),
                                                          *options.catalogue, tra);
            }
        }
    }

    // The muscle-mass trend's title, in the wording of this reading.
    d.trendMuscleTitle = translated(options, QStringLiteral("Tendencia de "))
                         + GetFieldNameInBody(QStringLiteral("Masa Muscular Total"), false,
                                              options.usarMasaMuscularTotal, state.EsInBody);
    return d;
}

// The time of day is dropped from the birth date, so ages count from midnight. A Sexo other than
// "1" after trimming, a missing one included, gives esMasculino false.
SexoYNacimiento SexoYNacimientoDeFicha(const QString& ficha)
{
    SexoYNacimiento s;
    s.fechaNacimiento = std::floor(GetRegFloat(ficha, QStringLiteral("FechaNacimiento")));
    s.esMasculino = GetRegStr(ficha, QStringLiteral("Sexo")).trimmed() == QStringLiteral("1");
    return s;
}

// Without a current patient (an id of 0 or less) no record is read and the default values are
// returned.
SexoYNacimiento SexoYNacimientoDelPacienteActual(RecordFacade& facade)
{
    const qint64 id = facade.IdPacienteActual();
    return id > 0 ? SexoYNacimientoDeFicha(facade.GetReg(QString::number(id))) : SexoYNacimiento{};
}
