#include "patients/TanitaFields.h"

#include "core/ClinicalFormulas.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "patients/UnitLibBio.h"
#include "patients/UnitModBio.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

struct Row
{
    const char* code;
    const char* analyserCaption;
    const char* item;
    const char* caption;
    const char* format;
    const char* unit;
    bool readings;
};

// Entries 1 to 134 ("@M" stands for the muscle-mass caption).
const Row kRows[] = {
    {"MO", "Model number", "", "", "0.##", "", false},
    {"ID", "ID number", "", "", "0.##", "", false},
    {"St", "Measurement status", "", "", "0.##", "", false},
    {"Da", "Date (dd/mm/yyyy)", "", "", "0.##", "", false},
    {"TI", "Time", "", "", "0.##", "", false},
    {"GE", "Gender", "", "", "0.##", "", false},
    {"AG", "Age", "", "", "0.##", "", false},
    {"Hm", "Height", "Altura", "", "0.00", "cm", true},
    {"Pt", "Clothes weight (Preset tare)", "", "", "0.##", "", false},
    {"Wk", "Weight", "Peso", "", "0.##", "kg", true},
    {"MI", "BMI", "IMC", "", "0.#", "", true},
    {"rB", "BMR kcal", "MB", "Metabolismo Basal", "#,##0", "kcal", true},
    {"", "", "Analiticas", "", "0.##", "", false},
    {"", "", "Brazo", "Perímetro Brazo", "0.#", "cm", true},
    {"", "", "Cintura", "Perímetro Cintura", "0.#", "cm", true},
    {"", "", "Cadera", "Perímetro Cadera", "0.#", "cm", true},
    {"", "", "Muslo", "Perímetro Muslo", "0.#", "cm", true},
    {"", "", "Gemelo", "Perímetro Gemelo", "0.#", "cm", true},
    {"", "", "BrazoContraido", "Perímetro Brazo Contraido", "0.#", "cm", true},
    {"", "", "PiernaMaxima", "Perímetro Pierna Máxima", "0.#", "cm", true},
    {"", "", "PliegueTriceps", "Pliegue Tricipital", "0.##", "mm", true},
    {"", "", "PliegueSubescapular", "Pliegue Subescapular", "0.##", "mm", true},
    {"", "", "PliegueBicipital", "Pliegue Bicipital", "0.##", "mm", true},
    {"", "", "PliegueSuprailiaco", "Pliegue Suprailíaco", "0.##", "mm", true},
    {"", "", "PliegueSupraespinal", "Pliegue Supraespinal", "0.##", "mm", true},
    {"", "", "PliegueAbdominal", "Pliegue Abdominal", "0.##", "mm", true},
    {"", "", "PliegueMusloMedio", "Pliegue Muslo Medio", "0.##", "mm", true},
    {"", "", "PlieguePantorrilla", "Pliegue Pantorrilla", "0.##", "mm", true},
    {"", "", "DiametroHumero", "Diámetro Húmero", "0.#", "cm", true},
    {"", "", "DiametroFemur", "Diámetro Fémur", "0.#", "cm", true},
    {"", "", "DiametroMuñeca", "Diámetro Muñeca", "0.#", "cm", true},
    {"", "", "IndCC", "Índice Cintura/Cadera", "0.0", "", true},
    {"", "", "IndCM", "Índice Cadera/Muslo", "0.0", "", true},
    {"", "", "MG4sk", "Masa Grasa (Pliegues)", "0.0", "kg", true},
    {"", "", "%MG4sk", "% Masa Grasa (Pliegues)", "0.0", "%", true},
    {"", "", "Suma6Pliegues", "Suma 6 Pliegues", "0.00", "mm", true},
    {"", "", "Suma7Pliegues", "Suma 7 Pliegues", "0.00", "mm", true},
    {"", "", "Suma8Pliegues", "Suma 8 Pliegues", "0.00", "mm", true},
    {"", "", "PorMgFaulkner", "%MG (Faulkner)", "0.0", "%", true},
    {"", "", "PorMgYuhasz", "%MG (Yuhasz)", "0.0", "%", true},
    {"", "", "PorMgCarter", "%MG (Carter)", "0.0", "%", true},
    {"", "", "MasaResidualWurch", "Masa Residual (Wurch)", "0.0", "kg", true},
    {"", "", "MasaOseaRocha", "Masa Ósea (Rocha)", "0.0", "kg", true},
    {"", "", "Endomorfia", "", "0.0", "", true},
    {"", "", "Mesomorfia", "", "0.0", "", true},
    {"", "", "Ectomorfia", "", "0.0", "", true},
    {"", "", "Riesgo", "Framingham Test", "0", "%", true},
    {"", "", "Consumo", "Consumo medio por día", "#,##0", "kcal", true},
    {"Bt", "Body type", "TipoCuerpo", "Tipo Cuerpo", "0.##", "", true},
    {"fW", "Fat mass", "MG", "Masa Grasa", "0.0", "kg", true},
    {"FW", "Body fat %", "PorFat", "% Masa Grasa", "0.0", "%", true},
    {"MW", "Fat free mass", "MLG", "Masa Libre de Grasa", "0.0", "kg", true},
    {"", "", "MLGRatio", "% Masa Libre de Grasa", "0.0", "%", true},
    {"mW", "Muscle mass", "MasaMuscular", "@M", "0.0", "kg", true},
    {"", "%Muscle mass", "PorMasaMuscular", "% @M", "0.0", "%", true},
    {"", "", "BCMe", "Masa Celular e.", "0.0", "kg", true},
    {"", "", "ECMe", "Masa ExtraCelular e.", "0.0", "kg", true},
    {"", "", "SMMe", "Masa Muscular Esquelética", "0.0", "kg", true},
    {"", "", "RatioECMeBCMe", "Índice ECMe/BCMe", "0.0", "", true},
    {"sW", "Muscle score", "IndiceMuscular", "Índice de Masa Muscular", "0", "", true},
    {"", "", "CalidadMuscular", "Calidad Muscular", "0", "", true},
    {"bW", "Bone mass", "MasaOsea", "Mineral Óseo", "0.0", "kg", true},
    {"Pr", "", "Proteinas", "Proteínas", "0.0", "kg", true},
    {"", "", "Minerales", "", "0.0", "kg", true},
    {"", "", "GrowthScore", "Grado de Crecimiento", "0.##", "", true},
    {"", "", "ObesityDegreeofaChild", "Grado de Crec. Infantil", "0.##", "%", false},
    {"", "", "ObesityDegree", "Grado de Obesidad", "0.##", "%", true},
    {"", "", "WaistHipRatio", "Índice Cintura-Cadera", "0.##", "", true},
    {"", "", "BodyCellMass", "Masa Celular Corporal", "0.##", "kg", true},
    {"", "", "WeightControl", "Control de Peso", "0.0", "kg", true},
    {"", "", "FfmControl", "Control de Músculo", "0.0", "kg", true},
    {"", "", "BfmControl", "Control de Grasa", "0.0", "kg", true},
    {"", "", "InBodyScore", "Puntuación Body", "0", "", true},
    {"", "", "VisceralFatLevel", "Nivel de Grasa Visceral", "0", "", true},
    {"OV", "Degree of obesity", "GradoObesidad", "Grado de Obesidad", "0.00%", "", true},
    {"wW", "TBW", "ACT", "Agua Corporal Total", "0.##", "kg", true},
    {"ww", "%TBW", "ACTRatio", "% ACT", "0.0", "%", true},
    {"wI", "Intracellular water (ICW)", "AIC", "Agua IntraCelular", "0.##", "kg", true},
    {"wO", "Extracellular water (ECW)", "AEC", "Agua ExtraCelular", "0.##", "kg", true},
    {"wo", "%ECW", "", "", "0.##", "", false},
    {"Sw", "Standard body weight", "PesoEstandar", "Peso Estándar", "0.##", "", false},
    {"Sf", "Standard fat %", "", "", "0.##", "%", false},
    {"SM", "Standard muscle mass", "", "", "0.##", "", false},
    {"IF", "Visceral fat rating", "PorGrasaVisceral", "Índice de Grasa Visceral", "0", "", true},
    {"LP", "Leg muscle score", "LP", "Índice Muscular Piernas", "0.##", "", true},
    {"rb", "BMR kJ", "", "", "0.##", "", false},
    {"rJ", "BMR score", "IndiceMB", "Índice de Tasa Metabólica", "0", "", true},
    {"rA", "Metabolic age", "EdadMetabolica", "Edad Metabólica", "0", "años", true},
    {"BA", "Muscle mass balance(arm)", "", "", "0.##", "", false},
    {"BF", "Muscle mass balance(leg)", "", "", "0.##", "", false},
    {"gF", "Target body fat %", "", "", "0.##", "", false},
    {"gW", "Predicted weight", "", "", "0.##", "", false},
    {"gf", "Predicted fat mass", "", "", "0.##", "", false},
    {"gt", "Fat to lose/gain", "", "", "0.##", "", false},
    {"RO", "Índice Rohrer", "IndiceRohrer", "Í.Rohrer", "0.##", "", false},
    {"", "", "SMMib", "Masa Muscular Esquelética", "0.0", "kg", true},
    {"", "", "SMM", "Masa Muscular Esq. apend.", "0.0", "kg", true},
    {"", "", "SMMpor", "% M. Muscular Esq. apend.", "0.0", "%", true},
    {"", "", "SMMFFMpor", "Ratio MMEa/MLG", "0.0", "%", true},
    {"", "", "iMMm2", "ÍMM/m²", "0.0", "", true},
    {"", "", "iMMk", "Índice MM/k", "0.0", "", true},
    {"", "", "iMMsKm2", "ÍMMsK/m²", "0.0", "", true},
    {"", "", "iMMsKk", "Índice MMsK/k", "0.0", "", true},
    {"FT", "Trunk Fat %", "trbfp", "%MG Tronco", "0.##", "%", true},
    {"fT", "Trunk Fat mass", "trfat", "MG Tronco", "0.##", "kg", true},
    {"MT", "Trunk Fat free mass", "trffm", "MLG Tronco", "0.##", "kg", true},
    {"mT", "Trunk Muscle mass", "trpmm", "MME Tronco", "0.##", "kg", true},
    {"ST", "Trunk Fat % score", "", "", "0.##", "", false},
    {"sT", "Trunk Muscle mass score", "", "", "0.##", "", false},
    {"FR", "Right Leg Fat %", "rlbfp", "%MG Pierna Derecha", "0.##", "%", true},
    {"fR", "Right Leg Fat mass", "rlfat", "MG Pierna Derecha", "0.##", "kg", true},
    {"MR", "Right Leg Fat free mass", "rlffm", "MLG Pierna Derecha", "0.##", "kg", true},
    {"mR", "Right Leg Muscle mass", "rlpmm", "MME Pierna Derecha", "0.##", "kg", true},
    {"SR", "Right Leg Fat % score", "", "", "0.##", "", false},
    {"sR", "Right Leg Muscle mass score", "", "", "0.##", "", false},
    {"FL", "Left Leg Fat %", "llbfp", "%MG Pierna Izquierda", "0.##", "%", true},
    {"fL", "Left Leg Fat mass", "llfat", "MG Pierna Izquierda", "0.##", "kg", true},
    {"ML", "Left Leg Fat free mass", "llffm", "MLG Pierna Izquierda", "0.##", "kg", true},
    {"mL", "Left Leg Muscle mass", "llpmm", "MME Pierna Izquierda", "0.##", "kg", true},
    {"SL", "Left Leg Fat % score", "", "", "0.##", "", false},
    {"sL", "Left Leg Muscle mass score", "", "", "0.##", "", false},
    {"Fr", "Right Arm Fat %", "rabfp", "%MG Brazo Derecho", "0.##", "%", true},
    {"fr", "Right Arm Fat mass", "rafat", "MG Brazo Derecho", "0.##", "kg", true},
    {"Mr", "Right Arm Fat free mass", "raffm", "MLG Brazo Derecho", "0.##", "kg", true},
    {"mr", "Right Arm Muscle mass", "rapmm", "MME Brazo Derecho", "0.##", "kg", true},
    {"Sr", "Right Arm Fat % score", "", "", "0.##", "", false},
    {"sr", "Right Arm Muscle mass score", "", "", "0.##", "", false},
    {"Fl", "Left Arm Fat %", "labfp", "%MG Brazo Izquierdo", "0.##", "%", true},
    {"fl", "Left Arm Fat mass", "lafat", "MG Brazo Izquierdo", "0.##", "kg", true},
    {"Ml", "Left Arm Fat free mass", "laffm", "MLG Brazo Izquierdo", "0.##", "kg", true},
    {"ml", "Left Arm Muscle mass", "lapmm", "MME Brazo Izquierdo", "0.##", "kg", true},
    {"Sl", "Left Arm Fat % score", "", "", "0.##", "", false},
    {"sl", "Left Arm Muscle mass score", "", "", "0.##", "", false},
    {"ZF", "Impedance (50kHz)", "Impedancia", "Impedancia (50kHz)", "0.##", "Ohms", true},
};

struct Imp
{
    const char* code;
    const char* kind; // "R" or "X"
    const char* freq;
};

const QString& s(const char* text)
{
    static thread_local QString value;
    value = QString::fromUtf8(text);
    return value;
}

void add(std::vector<tCamposTanita>& campos, const QString& code, const QString& analyser, const QString& item,
         const QString& caption, const QString& format, const QString& unit, bool readings)
{
    tCamposTanita e;
    e.CampoTanita = code;
    e.TextoTanita = analyser;
    e.CampoOrvane = item;
    e.TextoOrvane = !caption.isEmpty() ? caption : (!item.isEmpty() ? item : analyser);
    e.Formato = format;
    e.Unidad = unit;
    e.Visible = readings;
    campos.push_back(e);
}

void addSegment(std::vector<tCamposTanita>& campos, const char* segment, std::initializer_list<Imp> values)
{
    for (const Imp& v : values) {
        const QString code = QString::fromLatin1(v.code);
        const QString caption = QString::fromLatin1(segment) + u' ' + QString::fromLatin1(v.kind) + u' ' + u'('
                                + QString::fromLatin1(v.freq) + u')';
        QString item;
        QString shown = caption;
        if (code == u"RR") {
            item = QStringLiteral("RLimp");
            shown = QStringLiteral("Right Leg R(50kHz)");
        } else if (code == u"RL") {
            item = QStringLiteral("LLimp");
            shown = QStringLiteral("Left Leg R(50kHz)");
        } else if (code == u"Rr") {
            item = QStringLiteral("RAimp");
            shown = QStringLiteral("Right Arm R(50kHz)");
        } else if (code == u"Rl") {
            item = QStringLiteral("LAimp");
            shown = QStringLiteral("Left Arm R (50kHz)");
        }
        add(campos, code, caption, item, shown, QStringLiteral("0.##"), QStringLiteral("Ohms"), true);
    }
}

// The 16 values of an arm or a leg: suffix is the segment's letter, word the
// long segment code of the 20 kHz and 100 kHz resistances.
void addLimb(std::vector<tCamposTanita>& campos, const char* segment, const char* letter, const char* word)
{
    const QString l = QString::fromLatin1(letter);
    const QString w = QString::fromLatin1(word);
    const QByteArray c[] = {("a" + l).toLatin1(),   ("c" + l).toLatin1(),   ("G" + l).toLatin1(),
                            ("H" + l).toLatin1(),   ("U" + l).toLatin1(),   ("V" + l).toLatin1(),
                            ("R20" + w).toLatin1(), ("R" + l).toLatin1(),   ("X" + l).toLatin1(),
                            ("R100" + w).toLatin1(), ("J" + l).toLatin1(),  ("K" + l).toLatin1(),
                            ("L" + l).toLatin1(),   ("Q" + l).toLatin1(),   ("i" + l).toLatin1(),
                            ("j" + l).toLatin1()};
    addSegment(campos, segment,
               {{c[0].constData(), "R", "1kHz"},    {c[1].constData(), "X", "1kHz"},
                {c[2].constData(), "R", "5kHz"},    {c[3].constData(), "X", "5kHz"},
                {c[4].constData(), "R", "6.5kHz"},  {c[5].constData(), "X", "6.5kHz"},
                {c[6].constData(), "R", "20kHz"},   {c[7].constData(), "R", "50kHz"},
                {c[8].constData(), "X", "50kHz"},   {c[9].constData(), "R", "100kHz"},
                {c[10].constData(), "R", "250kHz"}, {c[11].constData(), "X", "250kHz"},
                {c[12].constData(), "R", "500kHz"}, {c[13].constData(), "X", "500kHz"},
                {c[14].constData(), "R", "1000kHz"}, {c[15].constData(), "X", "1000kHz"}});
}

} // namespace

void LlenarCamposTanitaTRV(std::vector<tCamposTanita>& campos, const QString& muscleCaption)
{
    if (!campos.empty())
        return;
    campos.reserve(256);
    for (const Row& r : kRows) {
        QString caption = QString::fromUtf8(r.caption);
        caption.replace(QStringLiteral("@M"), muscleCaption);
        add(campos, s(r.code), QString::fromUtf8(r.analyserCaption), QString::fromUtf8(r.item), caption,
            QString::fromLatin1(r.format), QString::fromUtf8(r.unit), r.readings);
    }
    addLimb(campos, "Right Leg", "R", "rl");
    addLimb(campos, "Left Leg", "L", "ll");
    addLimb(campos, "Right Arm", "r", "ra");
    addLimb(campos, "Left Arm", "l", "la");
    addSegment(campos, "Trunk",
               {{"R5tr", "R", "5kHz"},
                {"R20tr", "R", "20kHz"},
                {"R50tr", "R", "50kHz"},
                {"R100tr", "R", "100kHz"},
                {"R250tr", "R", "250kHz"},
                {"R500tr", "R", "500kHz"}});
    addSegment(campos, "RA-LA (DC13)",
               {{"UA", "R", "6.25KHz"}, {"VA", "X", "6.25kHz"}, {"RA", "R", "50kHz"}, {"XA", "X", "50kHz"}});
    addSegment(campos, "LL-LA",
               {{"aH", "R", "1kHz"},
                {"cH", "X", "1kHz"},
                {"GH", "R", "5kHz"},
                {"HH", "X", "5kHz"},
                {"UH", "R", "6.5kHz"},
                {"VH", "X", "6.5kHz"},
                {"RH", "R", "50kHz"},
                {"XH", "X", "50kHz"},
                {"JH", "R", "250kHz"},
                {"KH", "X", "250kHz"},
                {"LH", "R", "500kHz"},
                {"QH", "X", "500kHz"},
                {"iH", "R", "1000kHz"},
                {"jH", "X", "1000kHz"}});
    addSegment(campos, "RL-LL",
               {{"aF", "R", "1kHz"},
                {"cF", "X", "1kHz"},
                {"GF", "R", "5kHz"},
                {"HF", "X", "5kHz"},
                {"UF", "R", "6.25KHz"},
                {"VF", "X", "6.25kHz"},
                {"RF", "R", "50kHz"},
                {"XF", "X", "50kHz"},
                {"JF", "R", "250kHz"},
                {"KF", "X", "250kHz"},
                {"LF", "R", "500kHz"},
                {"QF", "X", "500kHz"},
                {"iF", "R", "1000kHz"},
                {"jF", "X", "1000kHz"}});
    addSegment(campos, "RL-RA",
               {{"aM", "R", "1kHz"},
                {"cM", "X", "1kHz"},
                {"GM", "R", "5kHz"},
                {"HM", "X", "5kHz"},
                {"RM", "R", "50kHz"},
                {"XM", "X", "50kHz"},
                {"JM", "R", "250kHz"},
                {"KM", "X", "250kHz"},
                {"LM", "R", "500kHz"},
                {"QM", "X", "500kHz"},
                {"iM", "R", "1000kHz"},
                {"jM", "X", "1000kHz"}});
    const std::pair<const char*, const char*> phases[] = {{"pR", "Right Leg"}, {"pL", "Left Leg"},
                                                          {"pr", "Right Arm"}, {"pl", "Left Arm"},
                                                          {"pH", "LL-LA"},     {"pF", "RL-LL"},
                                                          {"pM", "RL-RA"}};
    for (const auto& [code, segment] : phases) {
        const QString caption = QStringLiteral("Phase angle ") + QString::fromLatin1(segment) + QStringLiteral(" (50kHz)");
        add(campos, QString::fromLatin1(code), caption, QString(), caption, QStringLiteral("0.##"),
            QStringLiteral("°"), true);
    }
    add(campos, QStringLiteral("CS"), QStringLiteral("CheckSum"), QString(), QString(), QStringLiteral("0.##"),
        QString(), false);
}

const std::vector<tCamposTanita>& CamposTanita()
{
    static const std::vector<tCamposTanita> campos = [] {
        std::vector<tCamposTanita> c;
        LlenarCamposTanitaTRV(c);
        return c;
    }();
    return campos;
}

// --- readers of a raw line --------------------------------------------------

namespace {

// The text after the first sep+key+sep up to the next sep; absent when the key
// is missing or no separator follows the value.
bool valueAfter(const QString& line, const QString& key, QChar sep, QString& value)
{
    const QString marker = sep + key + sep;
    const qsizetype p = line.indexOf(marker);
    if (p < 0)
        return false;
    const qsizetype start = p + marker.size();
    const qsizetype end = line.indexOf(sep, start);
    if (end < 0)
        return false;
    value = line.mid(start, end - start);
    return true;
}

double readNumber(const QString& text)
{
    return StrToFloatAny(text.trimmed(), 0);
}

} // namespace

QString GetTanitaFieldFromSerialString(const QString& key, const QString& line)
{
    QString value;
    if (!valueAfter(QString(line).replace(u',', u'#'), key, u'#', value))
        return {};
    return value.remove(u'"');
}

double GetTanitaFieldFromSerial(const QString& code, const QString& serial)
{
    QString value;
    if (!valueAfter(serial, code, u'#', value))
        return 0;
    return readNumber(value);
}

bool SerialHasCode(const QString& code, const QString& serial)
{
    return serial.contains(u'#' + code + u'#');
}

bool IsInBodySerial(const QString& serial)
{
    if (serial.startsWith(u"12") || serial.startsWith(u"##"))
        return true;
    return serial.startsWith(u'0') && !serial.contains(QStringLiteral("#MO#"))
           && serial.count(u'#') + 1 >= kMinInBodyFields;
}

double GetTanitaFieldByIndex(const QString& serial, int n)
{
    if (n < 1 || !IsInBodySerial(serial))
        return 0;
    const QStringList fields = serial.split(u'#');
    if (n > fields.size())
        return 0;
    return readNumber(fields.at(n - 1));
}

// --- derivations --------------------------------------------------------------

namespace {

double get(const QString& reg, const char* item)
{
    return GetRegImporte(reg, QString::fromLatin1(item));
}

void setText(QString& reg, const char* item, const char* picture, double value)
{
    SetRegStr(reg, QString::fromLatin1(item), FormatFloat(QString::fromLatin1(picture), value));
}

void setFloat(QString& reg, const char* item, double value)
{
    SetRegFloat(reg, QString::fromLatin1(item), value);
}

// The raw lines of the analysers whose muscle indices are kept: the model code
// as the reading protocol names it ("MC-780MA", "MC-980MA", "MC-180", ...),
// a quoted text whose model number is one of 980, 180, 190, 580 or 780 with at
// most letters after it.
bool isMuscleIndexModel(const QString& serial)
{
    static const QRegularExpression model(QStringLiteral("\"[^\"#]*[A-Z]-?(980|180|190|580|780)[A-Z]*\""),
                                          QRegularExpression::CaseInsensitiveOption);
    return model.match(serial).hasMatch();
}

} // namespace

QString CalculaLoQuePuedas(QString& sReg, const BioPatient& patient, bool modoAmpliado)
{
    QString r = sReg;
    QString serial = GetRegStr(r, QStringLiteral("Serial"));
    const double pesoEntrada = get(r, "Peso");
    const double alturaEntrada = get(r, "Altura");
    if (!(pesoEntrada > 0))
        return serial;
    const double peso = pesoEntrada;

    if (get(r, "MG") > 0 && get(r, "PorFAT") == 0)
        setText(r, "PorFAT", "0.00", get(r, "MG") * (100 / peso));
    if (get(r, "PorFAT") > 0 && get(r, "MG") == 0)
        setText(r, "MG", "0.00", get(r, "PorFAT") * (peso / 100));
    if (get(r, "MG") > 0 && get(r, "MLG") == 0)
        setText(r, "MLG", "0.00", peso - get(r, "MG"));
    if (get(r, "MLG") > 0 && get(r, "MLGratio") == 0)
        setText(r, "MLGratio", "0.00", get(r, "MLG") * (100 / peso));
    if (get(r, "ACT") > 0 && get(r, "MasaMuscular") > 0 && get(r, "Proteinas") == 0)
        setText(r, "Proteinas", "0.00", get(r, "MasaMuscular") - get(r, "ACT"));
    if (get(r, "ACT") > 0 && get(r, "ACTratio") == 0)
        setText(r, "ACTratio", "0.00", get(r, "ACT") * (100 / peso));
    if (get(r, "ACTratio") > 0 && get(r, "ACT") == 0)
        setText(r, "ACT", "0.00", get(r, "ACTratio") * (peso / 100));
    const double altura = get(r, "Altura");
    if (altura > 0 && get(r, "MB") == 0) {
        // The age on the record's date (today for a record without one).
        TDateTime fecha = GetRegDate(r, QStringLiteral("Fecha"));
        if (fecha <= 0)
            fecha = NowLocal();
        const int edad = patient.fechaNacimiento > 0 ? AnyosEntreFechas(patient.fechaNacimiento, fecha) : 0;
        setText(r, "MB", "0", HarrisBenedict(patient.esMasculino, peso, altura, edad));
    }
    if (altura > 0 && get(r, "IMC") == 0)
        setText(r, "IMC", "0.0", CalculaIMC(peso, altura));
    if (get(r, "MasaMuscular") == 0 && get(r, "lapmm") > 0 && get(r, "rapmm") > 0 && get(r, "llpmm") > 0
        && get(r, "rlpmm") > 0 && get(r, "trpmm") > 0)
        setFloat(r, "MasaMuscular",
                 get(r, "rlpmm") + get(r, "llpmm") + get(r, "rapmm") + get(r, "lapmm") + get(r, "trpmm"));
    if (get(r, "MasaMuscular") > 0 && get(r, "MLG") > 0 && get(r, "MasaOsea") == 0)
        setFloat(r, "MasaOsea", get(r, "MLG") - get(r, "MasaMuscular"));
    if (get(r, "MasaMuscular") > 0)
        setFloat(r, "PorMasaMuscular", RoundToDigits(get(r, "MasaMuscular") * (100 / pesoEntrada), -2));
    if (modoAmpliado) {
        if (get(r, "AIC") > 0 && get(r, "Proteinas") > 0 && get(r, "BCMe") == 0)
            setFloat(r, "BCMe", get(r, "AIC") + get(r, "Proteinas"));
        if (get(r, "BCMe") > 0 && get(r, "MLG") > 0 && get(r, "ECMe") == 0)
            setFloat(r, "ECMe", get(r, "MLG") - get(r, "BCMe"));
        if (get(r, "SMMe") == 0) {
            const double smme = get(r, "MLG") * 0.566;
            if (smme > 0)
                setFloat(r, "SMMe", smme);
        }
        if (get(r, "BCMe") > 0 && get(r, "ECMe") > 0)
            setFloat(r, "RatioECMeBCMe", get(r, "ECMe") / get(r, "BCMe"));
    }
    for (const char* prefix : {"la", "ra", "tr", "ll", "rl"}) {
        const QByteArray p(prefix);
        const double ffm = get(r, (p + "ffm").constData());
        const double fat = get(r, (p + "fat").constData());
        if (ffm > 0 && fat > 0 && get(r, (p + "bfp").constData()) == 0)
            setFloat(r, (p + "bfp").constData(), fat * (100 / (fat + ffm)));
    }
    if (get(r, "lapmm") > 0 && get(r, "rapmm") > 0 && get(r, "llpmm") > 0 && get(r, "rlpmm") > 0) {
        const double smm = get(r, "lapmm") + get(r, "rapmm") + get(r, "llpmm") + get(r, "rlpmm");
        setFloat(r, "SMM", smm);
        if (get(r, "Peso") > 0)
            setFloat(r, "SMMpor", smm / get(r, "Peso") * 100);
        if (get(r, "MLG") > 0)
            setFloat(r, "SMMFFMpor", smm / get(r, "MLG") * 100);
    }
    serial = GetRegStr(r, QStringLiteral("Serial"));
    if (isMuscleIndexModel(serial)) {
        const double m = get(r, "MasaMuscular");
        const double metros2 = (alturaEntrada / 100) * (alturaEntrada / 100);
        if (m > 0) {
            if (alturaEntrada > 0)
                setFloat(r, "iMMm2", m / metros2);
            setFloat(r, "iMMk", m / pesoEntrada);
        }
        const double smm = get(r, "SMM");
        if (smm > 0) {
            if (alturaEntrada > 0)
                setFloat(r, "iMMsKm2", smm / metros2);
            setFloat(r, "iMMsKk", smm / pesoEntrada);
        }
    }
    // The phase angle is added once: whether the line reports one is told by
    // the code's presence, so an angle that rounds to 0 is not added again.
    if (!SerialHasCode(QStringLiteral("pF"), serial)) {
        double res = GetTanitaFieldFromSerial(QStringLiteral("RF"), serial);
        double rea = GetTanitaFieldFromSerial(QStringLiteral("XF"), serial);
        if (res == 0 && rea == 0) {
            res = GetTanitaFieldFromSerial(QStringLiteral("RA"), serial);
            rea = GetTanitaFieldFromSerial(QStringLiteral("XA"), serial);
        }
        if (res != 0 && rea != 0 && serial.contains(QStringLiteral("#CS#"))) {
            const double phi = RoundToDigits(PhaseAngleDegrees(res, rea), -1);
            serial.replace(QStringLiteral("#CS#"), QStringLiteral("#pF#") + FloatToStrDot(phi) + QStringLiteral("#CS#"));
            SetRegStr(r, QStringLiteral("Serial"), serial);
            serial = GetRegStr(r, QStringLiteral("Serial"));
        }
    }
    if (get(r, "CalidadMuscular") == 0) {
        const double v = std::clamp<double>(
            RoundHalfEven(std::fabs(GetTanitaFieldFromSerial(QStringLiteral("pF"), serial) * 10)), 0, 100);
        if (v > 0)
            setFloat(r, "CalidadMuscular", v);
    }
    sReg = r;
    return serial;
}

void MarcaLecturaDeMuestra(QString& sReg)
{
    SetRegBool(sReg, QStringLiteral("Muestra"), true);
}

bool EsLecturaDeMuestra(const QString& sReg)
{
    return GetRegBool(sReg, QStringLiteral("Muestra"), false);
}

// --- mapping a reading ----------------------------------------------------------

namespace {

// The first comma-separated field of the working line as a number ("." the
// decimal point); the field and its comma leave the line.
double TomaNumero(QString& line)
{
    const qsizetype comma = line.indexOf(u',');
    const QString field = comma < 0 ? line : line.left(comma);
    line = comma < 0 ? QString() : line.mid(comma + 1);
    double value = 0;
    if (!TryTextToFloat(field.trimmed(), value, u'.'))
        return 0;
    return value;
}

double ValorDeCodigo(const QString& line, const QString& code)
{
    QString value;
    if (!valueAfter(line, code, u',', value))
        return 0;
    double number = 0;
    if (!TryTextToFloat(value.trimmed().replace(u'.', u','), number))
        return StrToFloatAny(value.trimmed(), 0);
    return number;
}


} // namespace

QString ProcesaResultadoTanita(QString& sReg, const QString& line, const QString& strTipoTanita,
                               const BioPatient& patient)
{
    Q_UNUSED(strTipoTanita);
    if (line.startsWith(QStringLiteral("$2"), Qt::CaseInsensitive)) {
        const qsizetype bar = line.indexOf(u'|');
        const QString working = QStringLiteral("0") + (bar < 0 ? QString() : line.mid(bar + 1));
        const int tipo = GetRegInt(sReg, QStringLiteral("TipoEquipo"), 0);
        const bool inBodyModel = tipo == 9 || tipo == 10 || tipo == 11;
        SetRegStr(sReg, QStringLiteral("Serial"), QString(working).replace(u'|', u'#'));
        const QStringList fields = line.split(u'|');
        static const std::pair<int, const char*> positions[] = {
            {3, "Altura"},          {5, "Peso"},           {13, "AIC"},         {14, "AEC"},
            {15, "Proteinas"},      {16, "Minerales"},     {17, "MG"},          {18, "ACT"},
            {19, "MLG"},            {20, "SMMib"},         {21, "MasaMuscular"}, {22, "IMC"},
            {24, "WaistHipRatio"},  {25, "MasaOsea"},      {26, "BodyCellMass"}, {27, "MB"},
            {36, "VisceralFatLevel"}, {103, "raffm"},      {104, "laffm"},      {105, "trffm"},
            {106, "rlffm"},         {107, "llffm"},        {108, "rafat"},      {109, "lafat"},
            {110, "trfat"},         {111, "rlfat"},        {112, "llfat"},      {204, "WeightControl"},
            {205, "BfmControl"},    {206, "FfmControl"},   {207, "InBodyScore"}, {306, "GrowthScore"},
            {307, "ObesityDegreeofaChild"}, {308, "ObesityDegree"}, {358, "RAimp"}, {359, "LAimp"},
            {361, "RLimp"},         {362, "LLimp"}};
        for (const auto& [n, item] : positions) {
            double value = n < fields.size() ? StrToFloatAny(fields.at(n).trimmed(), 0) : 0;
            if (inBodyModel && n >= 204 && n <= 206)
                value += 0.01;
            SetRegFloat(sReg, QString::fromLatin1(item), value);
        }
        return CalculaLoQuePuedas(sReg, patient);
    }

    QString working = line;
    working.remove(u'\r').remove(u'\n');
    // The DC-240's 6.25 kHz leg-to-leg values keep their own codes (UF, VF),
    // which the catalogue holds: the line is stored as the analyser sent it.
    SetRegStr(sReg, QStringLiteral("Serial"), QString(working).replace(u',', u'#'));
    if (working.contains(QStringLiteral(",MO,"))) {
        for (const tCamposTanita& e : CamposTanita()) {
            if (e.CampoTanita.isEmpty() || e.CampoOrvane.isEmpty() || !e.Visible)
                continue;
            double value = ValorDeCodigo(working, e.CampoTanita);
            if (e.CampoTanita == u"sW" && working.contains(QStringLiteral(",sW,")) && value == 0)
                value = 0.001;
            if (value != 0)
                SetRegFloat(sReg, e.CampoOrvane, value);
        }
    } else {
        // Cut to the first of "0,", "1," and "2,": a leading quoted date and time go.
        qsizetype start = -1;
        for (const char* marker : {"0,", "1,", "2,"}) {
            const qsizetype p = working.indexOf(QString::fromLatin1(marker));
            if (p >= 0 && (start < 0 || p < start))
                start = p;
        }
        QString w = start < 0 ? working : working.mid(start);
        const qsizetype rawLength = line.size();
        // A line of 200 characters or fewer follows the short layout.
        const bool segmental = rawLength > 200;
        auto put = [&](const char* item, double value) { SetRegFloat(sReg, QString::fromLatin1(item), value); };
        put("TipoCuerpo", TomaNumero(w));
        TomaNumero(w);
        put("Altura", TomaNumero(w));
        put("Peso", TomaNumero(w));
        if (!segmental)
            put("Impedancia", TomaNumero(w));
        TomaNumero(w);
        put("MG", TomaNumero(w));
        put("MLG", TomaNumero(w));
        put("ACT", TomaNumero(w));
        TomaNumero(w);
        put("IMC", TomaNumero(w));
        put("MB", RoundHalfEven(TomaNumero(w) / 4.184));
        if (segmental) {
            static const char* items[] = {"Impedancia", "RLimp", "LLimp", "RAimp", "LAimp", "rlbfp", "rlfat",
                                          "rlffm",      "rlpmm", "llbfp", "llfat", "llffm", "llpmm", "rabfp",
                                          "rafat",      "raffm", "rapmm", "labfp", "lafat", "laffm", "lapmm",
                                          "trbfp",      "trfat", "trffm", "trpmm", "PorGrasaVisceral"};
            for (const char* item : items)
                put(item, TomaNumero(w));
            const double muscle = GetRegFloat(sReg, QStringLiteral("rlpmm")) + GetRegFloat(sReg, QStringLiteral("llpmm"))
                                  + GetRegFloat(sReg, QStringLiteral("rapmm")) + GetRegFloat(sReg, QStringLiteral("lapmm"))
                                  + GetRegFloat(sReg, QStringLiteral("trpmm"));
            put("MasaMuscular", muscle);
            put("MasaOsea", GetRegFloat(sReg, QStringLiteral("MLG")) - muscle);
        }
    }
    return CalculaLoQuePuedas(sReg, patient);
}
