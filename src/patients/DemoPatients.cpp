/*
 * Writes a fixed set of demo patients into the record store so that a new root has files to show.
 * Seed picks the entries whose card is neither stored nor deleted, makes sure the control
 * parameters exist, then runs SeedOne for each patient inside its own transaction. SeedOne posts
 * the card first, then walks the visits in date order, working out each visit's figures from the
 * Course and letting Writer turn them into records. The same weight and fat percentage feed every
 * record of a visit, so the records agree with each other. The notes go to a file outside the
 * database, which Seed deletes if the transaction fails.
 */
#include "patients/DemoPatients.h"

#include "core/ClinicalFormulas.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "patients/Anthropometry.h"
#include "patients/ExerciseCatalogue.h"
#include "patients/ExercisePlan.h"
#include "patients/MeasurementRecords.h"
#include "patients/ObjectivesPlan.h"
#include "patients/PatientNotes.h"
#include "patients/TanitaFields.h"
#include "patients/TanitaReader.h"
#include "patients/UnitLibBio.h"
#include "platform/text/AnsiCodec.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"

#include <QHash>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace DemoPatients {

namespace {

// What a demo patient's file carries.
enum Content : unsigned {
    // Single bits, joined with | in Entries and tested with & in SeedOne, so a new kind needs the
    // next free bit and its own test there.
    WeightChecks = 1u << 0,
    BodyComposition = 1u << 1,   // whole-body analyser readings
    Segmental = 1u << 2,         // segmental analyser readings (with BodyComposition)
    Anthropometry = 1u << 3,
    Somatotype = 1u << 4,        // skinfolds and diameters (with Anthropometry)
    ControlValues = 1u << 5,
    Risk = 1u << 6,
    Calorimetry = 1u << 7,
    AbdominalScan = 1u << 8,
    Percentiles = 1u << 9,
    ObjectivesPlan = 1u << 10,
    ExercisePlan = 1u << 11,
    Notes = 1u << 12,
};

// The identity and fixed traits of a patient. Writer reads sex, birth date and height from here
// for each derived record, so they have to match what SeedOne puts on the card.
struct DemoPatient
{
    QString id;          // the patient card's id
    QString nombre;
    QString apellidos;
    bool hombre = false;
    TDateTime nacimiento = 0;
    double altura = 0;   // cm
    // Content bits. SeedOne looks only at these bits and not at the figures: the last two entries
    // leave their control values as {}, which means zeros, and setting ControlValues or Risk for
    // them would write records full of zeros.
    unsigned content = 0;
};

// The blocks handed to GetNextId: all dated records of a patient take ids from the first one, new
// control parameters from the second. The patient cards use neither, as their ids are fixed in
// Entries.
const QString PatientBlock = QStringLiteral("13000000");
const QString ParameterBlock = QStringLiteral("17000000");

// How a patient changes over the visits: each value goes from its first to
// its last figure, with a little unevenness in between so that the charts do
// not draw ruler lines.
struct Course
{
    // Entries fills this struct by position, so a field added in the middle shifts all later
    // figures of every patient. With 6 visits 28 days apart the first visit lies 140 days before
    // the last.
    int visits = 6;
    int everyDays = 28;
    double peso[2];
    double grasa[2];   // body fat %
    double cintura[2];
    double cadera[2];
    double muslo[2];
    double brazo[2];
    double gemelo;
    // Control values at the first and the last visit, in the order of the
    // parameters.
    double glucosa[2];
    double colesterol[2];
    double hdl[2];
    double trigliceridos[2];
    double hba1c[2];
    double sistolica[2];
    double diastolica[2];
    bool fumador;
    const char* diagnostico;
    // Null when the patient has no plan; SeedOne tests for that as well as for the ExercisePlan
    // bit. Ids are offsets that exercisePlan adds to FirstExerciseId.
    const char* ejercicios; // exercise id, minutes, days; "|" between fields
    int minuteOfDay;        // the time of the visits
    const char* notas[3];   // the notes of the first, a middle and the last visit
};

// Pairs the patient with the course of the visits. Seed keeps pointers to these entries and Writer
// a reference to the patient, so the vector from Entries must outlive the seeding.
struct Entry
{
    DemoPatient patient;
    Course course;
};

// The unevenness of visit k: a fixed small wave.
double wobble(int k)
{
    // Deterministic, so that seeding on the same day gives the same figures again. The table
    // repeats after eight visits.
    static const double w[] = {0, 0.35, -0.2, 0.25, -0.1, 0.15, -0.25, 0.1};
    return w[k % 8];
}

// Straight line from range[0] to range[1], plus the wobble on inner visits only, so the first and
// last figures come out exactly as listed. For a weight from 71.4 to 66.1 over 6 visits, k = 2
// gives t = 0.4, 69.28 on the line and 69.28 - 0.2 * 0.6 = 69.16 with scale 0.6. A single visit
// takes the last figure, which also avoids a division by zero.
double along(const double (&range)[2], int k, int visits, double scale = 1)
{
    const double t = visits > 1 ? double(k) / (visits - 1) : 1;
    const double value = range[0] + (range[1] - range[0]) * t;
    return (k == 0 || k == visits - 1) ? value : value + wobble(k) * scale;
}

// QString::number writes a decimal point whatever the user's locale. The analyser line needs that,
// because its fields are separated by commas.
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// The demo patients for a root seeded on `hoy` (the child's birth date
// follows the day, so that the child stays a child). The first one is the
// patient of the demo diet and has the fullest file.
std::vector<Entry> Entries(TDateTime hoy)
{
    // Only the child's birth date uses these parts. Ten years before a leap year is never a leap
    // year, so 29 February becomes 1 March to keep EncodeDate on a real day. The further 120 days
    // make the child about ten years and four months old at seeding, and still nine at the first
    // visit, 129 days back.
    int year = 0, month = 0, day = 0;
    DecodeDate(hoy, year, month, day);
    std::vector<Entry> e;
    e.push_back({{QStringLiteral("12000001"), QStringLiteral("Lucía"), QStringLiteral("Martín Ortega"), false,
                  EncodeDate(1992, 3, 14), 165,
                  WeightChecks | BodyComposition | Segmental | Anthropometry | Somatotype | ControlValues | Risk
                      | Calorimetry | AbdominalScan | ObjectivesPlan | ExercisePlan | Notes},
                 {6, 28, {71.4, 66.1}, {33.5, 29.8}, {86, 80}, {106, 102}, {63, 60}, {30.5, 29}, 36,
                  {98, 91}, {212, 196}, {52, 57}, {128, 104}, {5.6, 5.4}, {128, 121}, {82, 76}, false,
                  "Sobrepeso", "2000|45|L-X-V--|8003|50|-M-J---", 9 * 60 + 30,
                  {"Primera visita. Quiere perder peso antes del verano. Cena tarde y pica entre horas.",
                   "Buena adherencia. Camina tres días por semana y ha empezado pilates.",
                   "Ha alcanzado casi el peso deseado. Se pasa a mantenimiento con revisiones cada dos meses."}}});
    e.push_back({{QStringLiteral("12000002"), QStringLiteral("Javier"), QStringLiteral("Robles Peña"), true,
                  EncodeDate(1978, 9, 2), 178,
                  WeightChecks | BodyComposition | ControlValues | Risk | ObjectivesPlan | ExercisePlan | Notes},
                 {7, 21, {98.6, 91.2}, {31.2, 27.4}, {108, 101}, {109, 106}, {64, 62}, {35, 34}, 40,
                  {118, 104}, {246, 219}, {38, 42}, {210, 168}, {6.1, 5.8}, {146, 134}, {94, 86}, true,
                  "Obesidad grado I, hipertensión", "2000|60|LMXJV--|5100|20|-M-J---", 18 * 60 + 15,
                  {"Deriva su médico por obesidad e hipertensión. Fumador de diez cigarrillos al día.",
                   "Ha reducido el pan y el alcohol del fin de semana. Se anima a subir escaleras.",
                   "Ha bajado más de siete kilos. Sigue fumando: se le recuerda el programa de ayuda."}}});
    e.push_back({{QStringLiteral("12000003"), QStringLiteral("Carmen"), QStringLiteral("Ibáñez Soler"), false,
                  EncodeDate(1961, 11, 23), 158,
                  WeightChecks | Anthropometry | ControlValues | Risk | Calorimetry | AbdominalScan | Notes},
                 {5, 35, {74.3, 70.6}, {38.4, 36.1}, {94, 90}, {104, 102}, {57, 56}, {31, 30.5}, 35,
                  {112, 101}, {238, 221}, {55, 58}, {165, 140}, {6.0, 5.7}, {138, 130}, {86, 82}, false,
                  "Prediabetes", nullptr, 11 * 60,
                  {"Glucosa alta en la última analítica. Poca actividad por dolor de rodilla.",
                   "Ha cambiado el zumo del desayuno por fruta entera. Sin dolor al caminar.",
                   "La glucosa ha bajado. Mantener pautas y repetir la analítica en seis meses."}}});
    e.push_back({{QStringLiteral("12000004"), QStringLiteral("Andrés"), QStringLiteral("Vidal Campos"), true,
                  EncodeDate(1995, 1, 30), 183,
                  WeightChecks | BodyComposition | Segmental | Anthropometry | Somatotype | ExercisePlan | Notes},
                 {5, 28, {77.8, 80.4}, {16.2, 14.1}, {81, 80}, {96, 97}, {56, 58}, {32, 34}, 38,
                  {}, {}, {}, {}, {}, {}, {}, false,
                  "Ganancia de masa muscular", "4300|60|L-X-V--|2730|40|-M-J-S-", 19 * 60,
                  {"Deportista aficionado. Busca ganar masa muscular sin aumentar la grasa.",
                   "Reparte mejor las proteínas a lo largo del día. Entrena cinco días por semana.",
                   "Ha ganado dos kilos y medio con menos grasa. Se mantiene el plan."}}});
    // The child is ten years old on the day of the seeding.
    e.push_back({{QStringLiteral("12000005"), QStringLiteral("Pablo"), QStringLiteral("Herrero Gil"), true,
                  EncodeDate(year - 10, month == 2 && day == 29 ? 3 : month, month == 2 && day == 29 ? 1 : day)
                      - 120,
                  141, WeightChecks | Percentiles | Notes},
                 {4, 42, {41.5, 42.1}, {26, 24}, {70, 69}, {78, 78}, {44, 44}, {23.5, 23}, 29,
                  {}, {}, {}, {}, {}, {}, {}, false,
                  "Sobrepeso infantil", nullptr, 17 * 60 + 30,
                  {"Viene con su madre. Merienda bollería a diario y pasa muchas horas sentado.",
                   "Ha empezado fútbol dos tardes por semana. Desayuna en casa.",
                   "Crece sin ganar apenas peso: el índice de masa corporal baja. Muy bien."}}});
    return e;
}

// The texts are UTF-8 and must be read with fromUtf8 where accents can occur, as in
// "Triglicéridos".
struct Parameter
{
    const char* nombre;
    const char* unidad;
    const char* formato;
    double escMin, escMax, refMin, refMax;
};

// The order is binding: EnsureParameters returns the ids in this order and Writer::controlValues
// pairs them by index with the figures of the Course. Inserting or moving a row without changing
// the ranges array there would store values under the wrong parameter.
const Parameter Parameters[] = {
    {"Glucosa", "mg/dl", "#,##0", 50, 200, 70, 110},
    {"Colesterol Total", "mg/dl", "#,##0", 100, 320, 120, 200},
    {"Colesterol HDL", "mg/dl", "#,##0", 20, 100, 40, 90},
    {"Triglicéridos", "mg/dl", "#,##0", 40, 400, 50, 150},
    {"Hemoglobina Glicosilada", "%", "0.0", 4, 9, 4, 5.7},
};

// The ids of the parameters, found by name or written when missing.
QStringList EnsureParameters(RecordFacade& facade)
{
    // Names are compared trimmed and in lower case, so a parameter the user already has is reused
    // even if typed differently. When two records share a name, the later one in the list replaces
    // the earlier.
    QHash<QString, QString> byName;
    const QString ids = facade.GetList(17000001, 17999999, {}, {}, {});
    for (int i = 1; i <= PipeCount(ids); ++i) {
        const QString id = PipeItem(ids, i);
        byName.insert(GetRegStr(facade.GetReg(id), QStringLiteral("Nombre")).trimmed().toLower(), id);
    }
    QStringList result;
    int orden = 0;
    for (const Parameter& p : Parameters) {
        // Counted for found parameters too, so a newly written one gets its place in the table: if
        // only the third is missing, it is stored with "Orden" 3.
        ++orden;
        const QString nombre = QString::fromUtf8(p.nombre);
        QString id = byName.value(nombre.toLower());
        // An existing parameter keeps its own unit, format and reference range; the table's
        // figures are used only for a new record.
        if (id.isEmpty()) {
            QString reg = QStringLiteral("|");
            SetRegStr(reg, QStringLiteral("Nombre"), nombre);
            SetRegStr(reg, QStringLiteral("Formato"), QString::fromLatin1(p.formato));
            SetRegStr(reg, QStringLiteral("Unidad"), QString::fromUtf8(p.unidad));
            SetRegFloat(reg, QStringLiteral("EscMin"), p.escMin);
            SetRegFloat(reg, QStringLiteral("EscMax"), p.escMax);
            SetRegFloat(reg, QStringLiteral("RefMin"), p.refMin);
            SetRegFloat(reg, QStringLiteral("RefMax"), p.refMax);
            SetRegStr(reg, QStringLiteral("Orden"), QString::number(orden));
            id = facade.GetNextId(ParameterBlock);
            if (!facade.PostReg(id, reg))
                throw AppError(QStringLiteral("E9811DEMO: Demo control value not written. ") + nombre);
        }
        // Each parameter adds exactly one id, found or new, which keeps the index in the result
        // equal to the index in Parameters.
        result << id;
    }
    return result;
}

// The analyser's result line of one reading, as a Tanita sends it: the
// segmental MC-780MA or the whole-body DC-240.
QString AnalyserLine(const DemoPatient& p, TDateTime fecha, double peso, double grasa, bool segmental)
{
    // The age on the day of the reading, not today's, so it can change between two visits of the
    // same patient.
    const int edad = CalculaEdad(p.nacimiento, fecha);
    // The masses all follow from weight and fat percentage, so they add up. At 71.4 kg and 33.5 %
    // the fat is 23.9 kg, the fat-free mass 47.5, the muscle 45.2, the bone 2.3 and the water
    // 34.8.
    const double fat = peso * grasa / 100;
    const double ffm = peso - fat;
    const double muscle = ffm * 0.951;
    const double bone = ffm - muscle;
    const double water = ffm * 0.732;
    const double metros = p.altura / 100;
    const double standard = 22 * metros * metros;
    // For that same reading 370 + 21.6 * 47.481 rounds to 1396. calorimetry uses the same slope
    // with 340 as its base, so its figure lands about 30 lower.
    const double bmr = std::round(370 + 21.6 * ffm);
    // The fat percentage at which the scores below are neutral. The distance from it moves the
    // impedance, the muscle score, LP, rJ and rA together. A woman at 33.5 % is 6.5 over: her
    // muscle score is 10 - 5.2 = 4.8, rounded to 5, and rJ drops to 3.
    const double ideal = p.hombre ? 18 : 27;
    // Leg-to-leg impedance at 50 kHz and the reactance of a usual phase angle.
    const double r = (p.hombre ? 430 : 540) + (grasa - ideal) * 3 - (p.altura - 170) * 1.5;
    // Negative, as the reactance of body tissue is capacitive. For a woman of 165 cm at 33.5 %
    // fat, r is 540 + 19.5 + 7.5 = 567 and x about -58.6, which gives back the phase angle of 5.9
    // degrees.
    const double x = -r * std::tan((p.hombre ? 7.1 : 5.9) * std::numbers::pi / 180);

    int year = 0, month = 0, day = 0;
    DecodeDate(fecha, year, month, day);
    // Rounded rather than cut off, because a time stored as a fraction of a day is seldom exact in
    // binary and 9:35 could otherwise turn into 9:34.
    const int minutes = int(std::round((fecha - std::floor(fecha)) * 24 * 60));
    QStringList f;
    // Codes and values go into one flat list in turn, so the join below yields
    // code,value,code,value. Text values carry their own double quotes.
    const auto add = [&](const char* code, const QString& value) { f << QString::fromLatin1(code) << value; };
    add("MO", segmental ? QStringLiteral("\"MC-780MA\"") : QStringLiteral("\"DC-240\""));
    add(segmental ? "ID" : "SN", QStringLiteral("\"0000%1\"").arg(p.id.right(4)));
    // Only the segmental layout states the date and time of the reading; for the whole-body one
    // they are just in the record's "Fecha".
    if (segmental) {
        add("St", QStringLiteral("0"));
        add("Da", QStringLiteral("\"%1/%2/%3\"").arg(day, 2, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0')).arg(year));
        add("TI", QStringLiteral("\"%1:%2\"").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0')));
    }
    add("Bt", QStringLiteral("0"));
    add("GE", p.hombre ? QStringLiteral("1") : QStringLiteral("2"));
    add("AG", QString::number(edad));
    add("Hm", fixed(p.altura, 1));
    add("Pt", QStringLiteral("0.5"));
    add("Wk", fixed(peso, 1));
    add("FW", fixed(grasa, 1));
    add("fW", fixed(fat, 1));
    add("MW", fixed(ffm, 1));
    add("mW", fixed(muscle, 1));
    // The muscle score (1 to 24; up to 8.6 low, up to 16.6 medium).
    add("sW", QString::number(std::clamp(int(std::round((p.hombre ? 12 : 10) + (ideal - grasa) * 0.8)), 1, 24)));
    add("bW", fixed(bone, 1));
    add("wW", fixed(water, 1));
    add("ww", fixed(water / peso * 100, 1));
    if (segmental) {
        add("wI", fixed(water * 0.61, 1));
        add("wO", fixed(water * 0.39, 1));
        add("wo", fixed(39.0, 1));
    }
    add("MI", fixed(peso / (metros * metros), 1));
    add("Sw", fixed(standard, 1));
    add("OV", fixed((peso / standard - 1) * 100, 1));
    // The same formula as in abdominalScan, so both records of a visit show the same level: (33.5
    // - 8) / 4.2 = 6.07 gives 6. The floor of 1 catches very lean patients, whose result would
    // round to 0 or below.
    add("IF", QString::number(std::max(1, int(std::round((grasa - 8) / (p.hombre ? 1.8 : 4.2))))));
    if (segmental)
        add("LP", QString::number(int(std::round(90 + (ideal - grasa)))));
    add("rb", QString::number(int(bmr * 4.184)));
    add("rB", QString::number(int(bmr)));
    add("rJ", QString::number(grasa > ideal + 4 ? 3 : 8));
    add("rA", QString::number(std::max(12, int(std::round(edad + (grasa - ideal) * 1.2)))));
    if (segmental) {
        // Legs, arms and trunk: their shares of the fat and of the fat-free
        // mass; the fat % of a segment follows from its two masses.
        struct Share
        {
            const char* fatP;
            const char* fat;
            const char* ffm;
            const char* muscle;
            double fatShare;
            double ffmShare;
        };
        // Each column of shares adds up to 1, so the five segments together make up the whole
        // body's fat and fat-free mass. Changing one share means adjusting another. For the first
        // row at 71.4 kg and 33.5 % the masses are 4.07 and 8.31 kg, hence 32.9 % fat.
        const Share shares[] = {{"FR", "fR", "MR", "mR", 0.17, 0.175}, {"FL", "fL", "ML", "mL", 0.168, 0.172},
                                {"Fr", "fr", "Mr", "mr", 0.055, 0.052}, {"Fl", "fl", "Ml", "ml", 0.054, 0.05},
                                {"FT", "fT", "MT", "mT", 0.553, 0.551}};
        for (const Share& s : shares) {
            const double sf = fat * s.fatShare;
            const double sm = ffm * s.ffmShare;
            add(s.fatP, fixed(sf / (sf + sm) * 100, 1));
            add(s.fat, fixed(sf, 1));
            add(s.ffm, fixed(sm, 1));
            add(s.muscle, fixed(sm * 0.951, 1));
        }
    }
    if (!segmental) {
        add("UF", fixed(r * 1.22, 1));
        add("VF", fixed(x * 0.55, 1));
    }
    add("RF", fixed(r, 1));
    add("XF", fixed(x, 1));
    // The trailing comma belongs to the bytes that are summed, so it has to be added before the
    // checksum is taken.
    QString line = QStringLiteral("{0,16,~0,1,~1,1,~2,1,") + f.join(u',') + u',';
    // The closing checksum: the exclusive or of the bytes before it.
    const QByteArray bytes = line.toLatin1();
    quint8 sum = 0;
    for (const char c : bytes)
        sum ^= quint8(c);
    // Two upper-case hexadecimal digits, padded with a zero: a sum of 10 is written as 0A.
    return line + QStringLiteral("CS,") + QStringLiteral("%1").arg(sum, 2, 16, QChar(u'0')).toUpper();
}

// Builds and posts the dated records of one patient. Each method fills the measured items first
// and then calls the derivation that works on them, where there is one; post adds the owner and
// the table last. The object holds references only, so facade, patient and parameter list must
// outlive it.
class Writer
{
public:
    Writer(RecordFacade& facade, const DemoPatient& patient, const QStringList& parameters)
        : m_facade(facade), m_p(patient), m_parameters(parameters)
    {
    }

    static QString record(TDateTime fecha)
    {
        QString reg = QStringLiteral("|");
        SetRegDate(reg, QStringLiteral("Fecha"), fecha);
        return reg;
    }

    // Takes the record by value and completes its own copy. The table name is read as UTF-8, which
    // "Calorimetría" needs. A refused write throws, so that the surrounding transaction is given
    // up instead of leaving half a patient.
    void post(QString reg, const char* tabla)
    {
        SetRegStr(reg, QStringLiteral("Ref"), m_p.id);
        SetRegStr(reg, QStringLiteral("Tabla"), QString::fromUtf8(tabla));
        if (!m_facade.PostReg(m_facade.GetNextId(PatientBlock), reg))
            throw AppError(QStringLiteral("E9812DEMO: Demo record not written. ") + m_p.id);
    }

    void weightCheck(TDateTime fecha, double peso)
    {
        QString reg = record(fecha);
        SetRegStr(reg, QStringLiteral("Peso"), FloatToGeneralText(peso));
        SetRegStr(reg, QStringLiteral("Altura"), FloatToGeneralText(m_p.altura));
        DerivaRegistroDeMedidas(MeasurementKind::ControlDePeso, reg, m_p.hombre, m_p.nacimiento);
        post(reg, "PesoIdeal");
    }

    // The flag chooses the equipment type, the layout of the line and the device name together;
    // they have to describe the same device. The values reach the record by parsing the generated
    // line, the way a real reading would.
    void bodyComposition(TDateTime fecha, double peso, double grasa, bool segmental)
    {
        QString reg = record(fecha);
        SetRegFloat(reg, QStringLiteral("Altura"), m_p.altura);
        SetRegStr(reg, QStringLiteral("TipoEquipo"), QString::number(segmental ? ttMC780 : ttDC240));
        ProcesaResultadoTanita(reg, AnalyserLine(m_p, fecha, peso, grasa, segmental),
                               segmental ? QStringLiteral("Tanita MC-780MA") : QStringLiteral("Tanita DC-240MA"),
                               BioPatient{m_p.hombre, m_p.nacimiento});
        post(reg, "BioImpedancia");
    }

    void anthropometry(TDateTime fecha, double peso, double grasa, const Course& c, int k, bool pliegues)
    {
        QString reg = record(fecha);
        // Rounds to one decimal before storing. Item names pass through fromUtf8 because
        // "DiametroMuñeca" is not plain ASCII.
        const auto put = [&](const char* item, double value) {
            SetRegStr(reg, QString::fromUtf8(item), FloatToGeneralText(RoundToDigits(value, -1)));
        };
        put("Peso", peso);
        put("Altura", m_p.altura);
        put("Brazo", along(c.brazo, k, c.visits, 0.3));
        put("Cintura", along(c.cintura, k, c.visits));
        put("Cadera", along(c.cadera, k, c.visits));
        put("Muslo", along(c.muslo, k, c.visits, 0.3));
        put("Gemelo", c.gemelo);
        // Without this flag the record holds only weight, height and girths. The folds scale with
        // body fat relative to 15 % for a man and 28 % for a woman: at 33.5 % the triceps fold of
        // a woman is 19 * 33.5 / 28 = 22.7.
        if (pliegues) {
            // Skinfolds follow the body fat.
            const double f = grasa / (m_p.hombre ? 15.0 : 28.0);
            // Repeats the call used for "Brazo", so the contracted arm stays 1.8 above the relaxed
            // one at each visit.
            put("BrazoContraido", along(c.brazo, k, c.visits, 0.3) + 1.8);
            put("PliegueTriceps", (m_p.hombre ? 9 : 19) * f);
            put("PliegueSubescapular", (m_p.hombre ? 11 : 15) * f);
            put("PliegueSuprailiaco", (m_p.hombre ? 12 : 17) * f);
            put("PliegueBicipital", (m_p.hombre ? 4 : 9) * f);
            put("PlieguePantorrilla", (m_p.hombre ? 7 : 16) * f);
            put("PliegueSupraespinal", (m_p.hombre ? 8 : 12) * f);
            put("PliegueAbdominal", (m_p.hombre ? 14 : 22) * f);
            put("PliegueMusloMedio", (m_p.hombre ? 10 : 24) * f);
            put("DiametroHumero", m_p.hombre ? 7.1 : 6.1);
            put("DiametroFemur", m_p.hombre ? 9.8 : 8.9);
            put("DiametroMuñeca", m_p.hombre ? 5.8 : 5.0);
        }
        CalculaAntropometria(reg, m_p.hombre, m_p.nacimiento);
        post(reg, "Antropometria");
    }

    void controlValues(TDateTime fecha, const Course& c, int k)
    {
        QString reg = record(fecha);
        const double* ranges[] = {c.glucosa, c.colesterol, c.hdl, c.trigliceridos, c.hba1c};
        // The second bound guards the five-element ranges array, should the parameter list ever
        // grow.
        for (int i = 0; i < m_parameters.size() && i < 5; ++i) {
            // A plain straight line without the wobble. At k = 3 of 6 visits a glucose from 98 to
            // 91 gives 93.8, stored as 94. Only the fifth parameter keeps a decimal, as its range
            // spans just a few tenths.
            const double value = ranges[i][0] + (ranges[i][1] - ranges[i][0]) * (c.visits > 1 ? double(k) / (c.visits - 1) : 1);
            SetRegStr(reg, m_parameters[i], FloatToGeneralText(RoundToDigits(value, i == 4 ? -1 : 0)));
        }
        post(reg, "Valores");
    }

    void risk(TDateTime fecha, double cintura, const Course& c, int k)
    {
        QString reg = record(fecha);
        const double t = c.visits > 1 ? double(k) / (c.visits - 1) : 1;
        // Cholesterol and HDL come from the same ranges as in controlValues and are rounded to
        // whole numbers in both, so the two records of a visit show equal figures.
        const auto at = [&](const double (&range)[2]) { return std::round(range[0] + (range[1] - range[0]) * t); };
        SetRegFloat(reg, QStringLiteral("Cintura"), RoundToDigits(cintura, -1));
        SetRegFloat(reg, QStringLiteral("Sistolica"), at(c.sistolica));
        SetRegFloat(reg, QStringLiteral("Diastolica"), at(c.diastolica));
        SetRegFloat(reg, QStringLiteral("ColesterolTotal"), at(c.colesterol));
        SetRegFloat(reg, QStringLiteral("ColesterolHdl"), at(c.hdl));
        SetRegStr(reg, QStringLiteral("TabaquismoId"), c.fumador ? QStringLiteral("1") : QStringLiteral("2"));
        SetRegStr(reg, QStringLiteral("IdDiabetes"), QStringLiteral("2"));
        DerivaRegistroDeRiesgo(reg, m_p.hombre, m_p.nacimiento);
        post(reg, "Riesgo");
    }

    void calorimetry(TDateTime fecha, double peso, double grasa)
    {
        QString reg = record(fecha);
        // Measured a little under the prediction from the lean mass.
        const double mbc = std::round(340 + 21.6 * peso * (100 - grasa) / 100);
        SetRegFloat(reg, QStringLiteral("Peso"), peso);
        SetRegFloat(reg, QStringLiteral("Altura"), m_p.altura);
        SetRegFloat(reg, QStringLiteral("MBC"), mbc);
        DerivaRegistroDeMedidas(MeasurementKind::Calorimetria, reg, m_p.hombre, m_p.nacimiento);
        post(reg, "Calorimetría");
    }

    void abdominalScan(TDateTime fecha, double cintura, double grasa)
    {
        QString reg = record(fecha);
        SetRegFloat(reg, QStringLiteral("WC"), RoundToDigits(cintura, -1));
        SetRegFloat(reg, QStringLiteral("IF"), std::max(1.0, std::round((grasa - 8) / (m_p.hombre ? 1.8 : 4.2))));
        SetRegFloat(reg, QStringLiteral("FT"), RoundToDigits(grasa * 1.08, -1));
        post(reg, "ViScan");
    }

    void percentiles(TDateTime fecha, double peso, double grasa, const Course& c, int k)
    {
        QString reg = record(fecha);
        // The child grows about half a centimetre a month.
        const double altura = m_p.altura - (c.visits - 1 - k) * c.everyDays / 30.0 * 0.5;
        SetRegFloat(reg, QStringLiteral("Peso"), peso);
        SetRegFloat(reg, QStringLiteral("Altura"), RoundToDigits(altura, -1));
        SetRegFloat(reg, QStringLiteral("PerimetroBrazo"), RoundToDigits(along(c.brazo, k, c.visits, 0.2), -1));
        SetRegFloat(reg, QStringLiteral("PliegueTriceps"), RoundToDigits(grasa * 0.62, -1));
        SetRegFloat(reg, QStringLiteral("PliegueSubEscapular"), RoundToDigits(grasa * 0.45, -1));
        DerivaRegistroDeMedidas(MeasurementKind::Percentiles, reg, m_p.hombre, m_p.nacimiento);
        post(reg, "Percentiles");
    }

    void exercisePlan(TDateTime fecha, double peso, const QString& rows, ExerciseCatalogue& catalogue)
    {
        QString reg = record(fecha);
        SetRegFloat(reg, QStringLiteral("Peso"), peso);
        const QStringList fields = rows.split(u'|');
        std::vector<ExercisePlanRow> plan;
        // Three fields make one row, and an incomplete group at the end is dropped.
        // "2000|45|L-X-V--|8003|50|-M-J---" yields two rows, the first with exercise
        // FirstExerciseId + 2000, 45 minutes and the days L, X and V.
        for (qsizetype i = 0; i + 2 < fields.size(); i += 3) {
            ExercisePlanRow row;
            row.IdEje = FirstExerciseId + fields[i].toLongLong();
            row.Minutos = fields[i + 1].toInt();
            row.Dias = fields[i + 2];
            // Has to come before push_back, which copies the row; changes made to it afterwards
            // would not reach the plan.
            ConsumoDeFila(row, catalogue);
            plan.push_back(row);
        }
        ActualizaConsumoDelPlan(reg, plan);
        DerivaPlanDeEjercicios(reg, plan, m_p.nacimiento, QStringLiteral("Entre %.0f y %.0f p.p.m."));
        post(reg, "PlanEjercicios");
    }

    // Unlike the other methods this one loads the patient through the facade, so the card must
    // already be posted. SeedOne calls it last in the first visit, when that visit's measurements
    // are stored and the plan's sources can find them.
    void objectivesPlan(TDateTime fecha)
    {
        if (!m_facade.CargarPacienteID(m_p.id, false))
            throw AppError(QStringLiteral("E9813DEMO: Demo patient not found. ") + m_p.id);
        FacadePlanSources sources(m_facade);
        // Keeps a bare pointer to the local sources object, so the context must not be used beyond
        // this method.
        PlanContext context;
        context.sources = &sources;
        context.hombre = m_p.hombre;
        context.nacimiento = m_p.nacimiento;
        context.numeroDeSemanas = 12;
        context.diferenciaInicial = 500;
        const PlanLoad plan = NuevoPlanDeObjetivos(context, fecha, m_p.id);
        if (!plan.ok)
            throw AppError(QStringLiteral("E9814DEMO: Demo objectives plan not made. ") + plan.message);
        // Goes around post: the plan's record is stored as NuevoPlanDeObjetivos returned it for
        // this patient id, with no owner or table added here.
        if (!m_facade.PostReg(m_facade.GetNextId(PatientBlock), plan.reg))
            throw AppError(QStringLiteral("E9812DEMO: Demo record not written. ") + m_p.id);
    }

private:
    RecordFacade& m_facade;
    const DemoPatient& m_p;
    const QStringList& m_parameters;
};

// The notes file as the notes editor keeps it: RTF, one dated heading per
// visit with the newest first, scrambled as stored text.
QByteArray NotesFile(const std::vector<std::pair<TDateTime, QString>>& entries)
{
    QTextDocument doc;
    QFont base(QStringLiteral("Arial"));
    base.setPointSize(10);
    doc.setDefaultFont(base);
    QTextCursor c(&doc);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bool first = true;
    // The entries arrive in visit order, so walking them backwards puts the newest on top.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!first)
            c.insertBlock(QTextBlockFormat(), plain);
        first = false;
        c.insertText(PatientNotes::Heading(it->first, {}), bold);
        // The new block is given the plain format explicitly so that the bold of the heading does
        // not carry over into the text.
        c.insertBlock(QTextBlockFormat(), plain);
        c.insertText(it->second, plain);
        // Leaves an empty paragraph after the text; together with the block inserted before the
        // next heading this gives one blank line between visits.
        c.insertBlock(QTextBlockFormat(), plain);
    }
    return PatientNotes::Encode(doc);
}

// Expects to run inside a transaction and throws on the first failed write. A null files hook only
// means that no notes are written.
void SeedOne(RecordFacade& facade, DataFolderFilesHook* files, const Entry& entry, TDateTime hoy,
             const QStringList& parameters, ExerciseCatalogue& catalogue)
{
    const DemoPatient& p = entry.patient;
    const Course& c = entry.course;
    const unsigned has = p.content;
    // The last visit three days ago, the earlier ones at the course's interval.
    const auto visitDate = [&](int k) {
        // Dates count in days, so the minutes are divided by 1440. With 6 visits every 28 days at
        // 9:30, k = 5 falls three days before hoy and k = 0 143 days before it, both at 9:30
        // whatever the time of day in hoy.
        return std::floor(hoy) - 3 - (c.visits - 1 - k) * c.everyDays + c.minuteOfDay / (24.0 * 60);
    };

    QString ficha = QStringLiteral("|");
    SetRegStr(ficha, QStringLiteral("Tabla"), QStringLiteral("Paciente"));
    SetRegStr(ficha, QStringLiteral("Nombre"), p.nombre);
    SetRegStr(ficha, QStringLiteral("Apellidos"), p.apellidos);
    SetRegDate(ficha, QStringLiteral("FechaNacimiento"), p.nacimiento);
    SetRegFloat(ficha, QStringLiteral("Altura"), p.altura);
    SetRegStr(ficha, QStringLiteral("Sexo"), p.hombre ? QStringLiteral("1") : QStringLiteral("2"));
    SetRegStr(ficha, QStringLiteral("SS"), QString::fromUtf8(c.diagnostico));
    SetRegStr(ficha, QStringLiteral("Telefono"), QStringLiteral("600 000 0") + p.id.right(2));
    SetRegStr(ficha, QStringLiteral("Email"),
              p.nombre.left(1).toLower() + QStringLiteral(".demo") + p.id.right(2) + QStringLiteral("@example.org"));
    SetRegStr(ficha, QStringLiteral("Estado"), QStringLiteral("0"));
    SetRegDate(ficha, QStringLiteral("FechaRGPD"), visitDate(0));
    SetRegBool(ficha, QStringLiteral("SinAvisos"), false);
    // The first patient takes a drug of the demo interaction bank (Levotiroxina).
    if (p.id == QStringLiteral("12000001"))
        SetRegStr(ficha, QStringLiteral("Medicamentos"), QStringLiteral("2~"));
    // The card goes first because the records below refer to its id and objectivesPlan has to load
    // the patient.
    if (!facade.PostReg(p.id, ficha))
        throw AppError(QStringLiteral("E9810DEMO: Demo patient not written. ") + p.id);

    Writer w(facade, p, parameters);
    std::vector<std::pair<TDateTime, QString>> notes;
    for (int k = 0; k < c.visits; ++k) {
        const TDateTime fecha = visitDate(k);
        const bool first = k == 0;
        const bool last = k == c.visits - 1;
        // For 6 or 7 visits this is k = 3, for 5 or 4 it is k = 2. From three visits on, first,
        // middle and last are three different visits.
        const bool middle = k == c.visits / 2;
        // Rounded once, before any record is made. Rounding in each method instead could let the
        // weight differ between the records of one visit.
        const double peso = RoundToDigits(along(c.peso, k, c.visits, 0.6), -1);
        const double grasa = RoundToDigits(along(c.grasa, k, c.visits, 0.4), -1);
        const double cintura = along(c.cintura, k, c.visits);
        if (has & WeightChecks)
            w.weightCheck(fecha, peso);
        // Each further device is set some minutes after the start of the visit, from 5 here to 30
        // for the objectives plan, so these records have their own times and a natural order.
        if (has & BodyComposition)
            w.bodyComposition(fecha + 5.0 / (24 * 60), peso, grasa, (has & Segmental) != 0);
        // Every second visit and always the last: of 6 visits k = 0, 2, 4 and 5 are measured.
        if ((has & Anthropometry) && (k % 2 == 0 || last))
            w.anthropometry(fecha + 10.0 / (24 * 60), peso, grasa, c, k, (has & Somatotype) != 0);
        if ((has & ControlValues) && (first || middle || last))
            w.controlValues(fecha, c, k);
        if ((has & Risk) && (first || last))
            w.risk(fecha, cintura, c, k);
        if ((has & Calorimetry) && (first || last))
            w.calorimetry(fecha + 15.0 / (24 * 60), peso, grasa);
        if ((has & AbdominalScan) && (first || middle || last))
            w.abdominalScan(fecha + 20.0 / (24 * 60), cintura, grasa);
        if (has & Percentiles)
            w.percentiles(fecha, peso, grasa, c, k);
        if ((has & ExercisePlan) && c.ejercicios && first)
            w.exercisePlan(fecha + 25.0 / (24 * 60), peso, QString::fromUtf8(c.ejercicios), catalogue);
        if ((has & ObjectivesPlan) && first)
            w.objectivesPlan(fecha + 30.0 / (24 * 60));
        // The same three visits that carry control values, so a note about a blood test has
        // figures on its date. The index tests first before last, so a course with a single visit
        // would use the first note.
        if (first || middle || last)
            notes.emplace_back(fecha, QString::fromUtf8(c.notas[first ? 0 : (last ? 2 : 1)]));
    }
    // Comes after all the records, so a failed record means that this file was not yet written. A
    // later failure in the caller's alongside step can still happen, which is why Seed removes the
    // file.
    if ((has & Notes) && files)
        files->grabaFicheroBytes(RecordFacade::GetFileNameTXE(p.id), NotesFile(notes));
}

} // namespace

// In the order of the Parameters table, so each name stands at the index of its id in the list
// from EnsureParameters.
QStringList ControlParameterNames()
{
    QStringList names;
    for (const Parameter& p : Parameters)
        names << QString::fromUtf8(p.nombre);
    return names;
}

// Returns the ids written in this call, an empty list when there was nothing to do. alongside may
// be empty; it runs inside the patient's transaction after the records, so an exception from it
// undoes that patient too.
QStringList Seed(RecordFacade& facade, DataFolderFilesHook* files, TDateTime hoy,
                 const std::function<void(const QString& id)>& alongside)
{
    QStringList written;
    const std::vector<Entry> entries = Entries(hoy);
    // Pointers into entries, which stays unchanged for the rest of the call. A patient whose card
    // exists is not topped up, even if some of its records were removed.
    std::vector<const Entry*> missing;
    for (const Entry& e : entries) {
        // A demo patient the user deleted stays deleted.
        if (facade.GetReg(e.patient.id).isEmpty() && !facade.WasDeleted(e.patient.id))
            missing.push_back(&e);
    }
    // Leaves before EnsureParameters, so a call with nothing to seed does not bring back control
    // parameters the user has deleted.
    if (missing.empty())
        return written;
    // Runs before the transactions of the patients. The parameters are shared, so they stay even
    // when a patient fails.
    const QStringList parameters = EnsureParameters(facade);
    ExerciseCatalogue catalogue(facade);
    catalogue.LlenarEjerciciosABS_TRV(false);
    for (const Entry* e : missing) {
        const QString id = e->patient.id;
        try {
            // One transaction per patient: if the third fails, the first two stay stored. The
            // exception then ends the loop, and the next call finds the remaining ones still
            // missing and tries them again.
            facade.InOneTransaction([&] {
                SeedOne(facade, files, *e, hoy, parameters, catalogue);
                if (alongside)
                    alongside(id);
            });
        } catch (...) {
            // The patient's records are gone with the transaction; so goes
            // its notes file.
            if (files)
                files->deleteFile(RecordFacade::GetFileNameTXE(id));
            throw;
        }
        // Reached only after the transaction has ended without an exception, so the list never
        // names a patient that was rolled back.
        written << id;
    }
    return written;
}

} // namespace DemoPatients
