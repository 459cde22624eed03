/*
 * Makes the record editor's decisions apart from its widgets: which panel, caption, toolbar and
 * guarded action suit a record, how a box's text is read from and written to the record text, and
 * how messages, dates and passwords are formed or checked. ResolveEditorKind turns a record into a
 * kind, EditorPanelFor turns the kind into a panel name, and that name is the key for the action,
 * the toolbar and the survey link. For single fields, FieldBinding::Parse yields the binding that
 * LoadText and StoreText both follow. Lookups and translations come in as functions, and the only
 * lasting data are constant tables.
 */
#include "patients/RecordEditorRules.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "core/TextRoutines.h"
#include "patients/UnitLibBio.h"
#include "platform/text/AnsiCodec.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace EditorCatalogue {

// Built on the first call and never changed, so references and pointers into it stay valid.
// Comparisons elsewhere ignore case but not accents, so an accented name has to be spelled with
// its accent.
const QList<EditorPanelInfo>& Panels()
{
    static const QList<EditorPanelInfo> panels{
        {QStringLiteral("PnlDatosPersonales")},
        {QStringLiteral("PnlControlDePeso")},
        {QStringLiteral("PnlBioimpedancia")},
        {QStringLiteral("PnlAntropometria")},
        {QStringLiteral("PnlPlanDeObjetivos")},
        {QStringLiteral("PnlPlanDeEjercicios")},
        {QStringLiteral("PnlValoresdeControl"), false, true, 500},
        {QStringLiteral("PnlRiesgo")},
        {QStringLiteral("PnlCalorimetría")},
        {QStringLiteral("PnlViscan")},
        {QStringLiteral("PnlPercentilesPediátricos")},
        {QStringLiteral("PnlNotas"), false, true, 800},
        {QStringLiteral("PnlFicherosAdjuntos"), true, true, 500},
        {QStringLiteral("PnlApuntesDeCaja"), true, false},
        {QStringLiteral("PnlCitasEnLaAgenda"), true, false},
        {QStringLiteral("PnlEncuesta"), true, true, 500},
        {QStringLiteral("PnlEncuestaFitness"), true, true, 500},
        {QStringLiteral("PnlCondicionesDieta"), true, true, 500},
        {QStringLiteral("PnlMedicamentos"), true, true, 500},
    };
    return panels;
}

// The result points into the static list and must not be deleted; null for an unknown name.
const EditorPanelInfo* FindPanel(const QString& name)
{
    for (const EditorPanelInfo& p : Panels())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Calorimetría is listed with and without its accent because the two spellings do not compare
// equal. Some rows leave a text empty: ViScan has no second one, and Pliegues no third.
const QList<SubKind>& SubKinds()
{
    static const QList<SubKind> kinds{
        {QStringLiteral("Antropometria"), QStringLiteral("Antropometría"), QStringLiteral("PnlAntropometria")},
        {QStringLiteral("BioImpedancia"), QStringLiteral("Composición Corporal"), QStringLiteral("PnlBioimpedancia")},
        {QStringLiteral("Calorimetría"), QStringLiteral("Calorimetría"), QStringLiteral("PnlCalorimetría")},
        {QStringLiteral("Calorimetria"), QStringLiteral("Calorimetría"), QStringLiteral("PnlCalorimetría")},
        {QStringLiteral("Fichero"), QStringLiteral("Fichero Adjunto"), QStringLiteral("PnlFicherosAdjuntos")},
        {QStringLiteral("Percentiles"), QStringLiteral("Percentiles Pediátricos"),
         QStringLiteral("PnlPercentilesPediátricos")},
        {QStringLiteral("PesoIdeal"), QStringLiteral("Control de Peso"), QStringLiteral("PnlControlDePeso")},
        {QStringLiteral("PlanDeObjetivos"), QStringLiteral("Plan de Objetivos"), QStringLiteral("PnlPlanDeObjetivos")},
        {QStringLiteral("PlanDieta4"), QStringLiteral("Plan de Objetivos"), QStringLiteral("PnlPlanDeObjetivos")},
        {QStringLiteral("PlanEjercicios"), QStringLiteral("Plan de Ejercicios"), QStringLiteral("PnlPlanDeEjercicios")},
        {QStringLiteral("Riesgo"), QStringLiteral("Riesgo"), QStringLiteral("PnlRiesgo")},
        {QStringLiteral("Valores"), QStringLiteral("Valores de Control"), QStringLiteral("PnlValoresdeControl")},
        {QStringLiteral("ViScan"), QString(), QStringLiteral("PnlViscan")},
        {QStringLiteral("Perimetros"), QStringLiteral("Perímetros"), QString()},
        {QStringLiteral("Pliegues"), QStringLiteral("Pliegues"), QString()},
        {QStringLiteral("PlanDieta"), QStringLiteral("Plan de Dieta"), QString()},
        {QStringLiteral("PlanDieta2"), QStringLiteral("Plan de Dieta (7.0)"), QString()},
        {QStringLiteral("Dynamic"), QStringLiteral("Velmora Dynamic"), QString()},
        {QStringLiteral("Dietas"), QStringLiteral("Dieta (Orvane 6)"), QString()},
    };
    return kinds;
}

} // namespace EditorCatalogue

// The sources are tried in order: a kind already given, the id's range, then the record's own
// table name. The record is fetched only when the first two do not decide.
QString ResolveEditorKind(const QString& s, qint64 id, const std::function<QString(qint64)>& getReg,
                          const std::function<QString(const QString&)>& captionOfTabla)
{
    if (!s.isEmpty())
        return s;
    // Ids from 18000001 to 18999998 are decided by number alone: the last one gives 999997, still
    // below 999998, while 18999999 gives 999998 and falls through.
    if (id - 18000001 >= 0 && id - 18000001 < 999998)
        return QStringLiteral("Valores de Control");
    // Only the part before the first ";" names the table. Without getReg the record text is empty
    // and so is the kind, unless captionOfTabla has a caption for an empty name.
    QString kind = GetRegStr(getReg ? getReg(id) : QString(), QStringLiteral("Tabla")).section(u';', 0, 0);
    // These two keep their table name because EditorPanelFor needs it: "BioImpedancia" finds its
    // panel when case is ignored, but "Composición Corporal" or an accented "Antropometría" would
    // match no panel name.
    if (kind != QStringLiteral("BioImpedancia") && kind != QStringLiteral("Antropometria") && captionOfTabla) {
        const QString caption = captionOfTabla(kind);
        if (!caption.isEmpty())
            kind = caption;
    }
    return kind;
}

// Relies on captions and panel names differing only in blanks and case: "Plan de Objetivos"
// becomes "PnlPlandeObjetivos", which matches PnlPlanDeObjetivos.
QString EditorPanelFor(const QString& kind)
{
    QString k = kind;
    k.remove(u' ');
    // A prefix is enough for these two, since their kinds vary: "Fichero Adjunto" is singular
    // while the panel is plural, and "Notas Privadas" shares the panel of "Notas".
    if (k.startsWith(QStringLiteral("Fichero"), Qt::CaseInsensitive))
        k = QStringLiteral("FicherosAdjuntos");
    else if (k.startsWith(QStringLiteral("Notas"), Qt::CaseInsensitive))
        k = QStringLiteral("Notas");
    // Returns the catalogue's spelling, not the one built here, or an empty string when the kind
    // has no panel.
    const EditorPanelInfo* panel = EditorCatalogue::FindPanel(QStringLiteral("Pnl") + k);
    return panel ? panel->name : QString();
}

std::optional<GuardedAction> EditorPanelAction(const QString& panelName)
{
    // Kept separately from the catalogue: a new clinical panel has to be added here too, or it
    // falls through to no action.
    static const QStringList clinical{
        QStringLiteral("PnlControlDePeso"),    QStringLiteral("PnlBioimpedancia"),
        QStringLiteral("PnlAntropometria"),    QStringLiteral("PnlPlanDeObjetivos"),
        QStringLiteral("PnlPlanDeEjercicios"), QStringLiteral("PnlValoresdeControl"),
        QStringLiteral("PnlRiesgo"),           QStringLiteral("PnlCalorimetría"),
        QStringLiteral("PnlViscan"),           QStringLiteral("PnlPercentilesPediátricos"),
    };
    if (clinical.contains(panelName, Qt::CaseInsensitive))
        return GuardedAction::ClinicalRecord;
    if (panelName.compare(QStringLiteral("PnlApuntesDeCaja"), Qt::CaseInsensitive) == 0)
        return GuardedAction::CashEntry;
    return std::nullopt;
}

QString EditorCaption(const QString& kind, qint64 id, bool privateNotes,
                      const std::function<QString(const QString&)>& tra)
{
    // An id of 0 means a new record. Unlike the lookups of ResolveEditorKind, tra is called
    // without a test, so it must be set.
    const QString head = tra(id == 0 ? QStringLiteral("Añadir...") : QStringLiteral("Editar..."));
    QString shown = kind;
    const QString compact = QString(kind).remove(u' ');
    if (compact.startsWith(QStringLiteral("Notas"), Qt::CaseInsensitive))
        shown = privateNotes ? QStringLiteral("Notas Privadas") : QStringLiteral("Notas");
    else if (kind == QStringLiteral("BioImpedancia"))
        shown = QStringLiteral("Composición Corporal");
    else if (kind.compare(QStringLiteral("EncuestaFitness"), Qt::CaseInsensitive) == 0)
        shown = QStringLiteral("Encuesta de Fitness");
    else if (kind.compare(QStringLiteral("Antropometria"), Qt::CaseInsensitive) == 0)
        shown = QStringLiteral("Antropometría");
    return head + u' ' + tra(shown);
}

bool EditorDeleteVisible(const QString& sID, const QString& kind, qint64 currentPatientId)
{
    // "0" or an empty id belongs to a record not yet stored, so there is nothing to delete.
    if (sID == QStringLiteral("0") || sID.isEmpty())
        return false;
    // An id equal to the patient's own hides the button unless the kind is exactly "Datos
    // Personales", so the patient cannot be deleted from another panel.
    return kind == QStringLiteral("Datos Personales") || sID != QString::number(currentPatientId);
}

// Reads "item" or "item|type": "Peso|F" is a number, "Fecha|D" a date and a bare "Nombre" a text.
// Only the first letter after the bar counts, in either case; another letter leaves the default
// type. With no item before the bar the type is not read at all.
FieldBinding FieldBinding::Parse(const QString& text)
{
    FieldBinding b;
    if (text.isEmpty())
        return b;
    const qsizetype bar = text.indexOf(u'|');
    b.item = bar < 0 ? text : text.left(bar);
    if (b.item.isEmpty())
        return b;
    if (bar < 0) {
        b.type = Text;
        return b;
    }
    const QString kind = text.mid(bar + 1);
    if (kind.startsWith(u'D', Qt::CaseInsensitive))
        b.type = Date;
    else if (kind.startsWith(u'F', Qt::CaseInsensitive))
        b.type = Number;
    return b;
}

EditorToolbar EditorToolbarFor(const QString& panelName)
{
    // QLatin1String reads the literal byte by byte, so only plain ASCII names can be compared this
    // way; an accented panel name in UTF-8 would not match.
    const auto is = [&panelName](const char* name) {
        return panelName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    EditorToolbar t;
    t.campos = is("PnlValoresdeControl");
    t.car = is("PnlEncuesta");
    t.carFit = is("PnlEncuestaFitness");
    t.surveyLink = t.car || t.carFit;
    t.copiar = is("PnlBioimpedancia");
    return t;
}

QString EditorRecordText(const QString& sID, const QString& sReg)
{
    return QStringLiteral("sId=") + sID + QStringLiteral("\n\nsReg=") + sReg;
}

namespace SurveyLink {

QString ForPanel(const QString& webAreaLink, const QString& panelName)
{
    const EditorToolbar t = EditorToolbarFor(panelName);
    if (!t.surveyLink)
        return {};
    QString link = webAreaLink;
    // The link is the general one with its parameter swapped: SH for the survey, SF for the
    // fitness survey. A link without "/?SW=" comes back unchanged.
    link.replace(QStringLiteral("/?SW="), t.car ? QStringLiteral("/?SH=") : QStringLiteral("/?SF="));
    return link;
}

QString Message(const QString& messageTemplate, const QString& link)
{
    // The two error texts carry codes of their own, so a faulty template can be traced to this
    // message and not to the others that use Fill.
    return PatientMessages::Fill(messageTemplate, link,
                                 QStringLiteral("E7255UDEC: Text \"<13>\" not found in message."),
                                 QStringLiteral("E7257UDEC: Text \"%1\" not found in message."));
}

} // namespace SurveyLink

namespace PatientMessages {

namespace {
// Every "%1" of the text becomes the value, in one pass.
QString PutValue(const QString& s, const QString& value)
{
    QString out;
    // An inserted value is not scanned again, so a link that itself holds "%1", as in the escape
    // "%12", stays whole. In the template, "%10" reads as the mark followed by a 0.
    for (qsizetype i = 0; i < s.size();) {
        if (s.mid(i, 2) == QStringLiteral("%1")) {
            out += value;
            i += 2;
        } else {
            out += s.at(i++);
        }
    }
    return out;
}
} // namespace

// Both marks are required, and a template lacking either throws the caller's error before any text
// is built.
QString Fill(const QString& messageTemplate, const QString& value, const QString& noBreak, const QString& noPlace)
{
    if (!messageTemplate.contains(QStringLiteral("<13>")))
        throw AppError(noBreak);
    if (!messageTemplate.contains(QStringLiteral("%1")))
        throw AppError(noPlace);
    QString s = messageTemplate;
    // Breaks are replaced before the value goes in, so a "<13>" inside the value would stay as
    // text.
    s.replace(QStringLiteral("<13>"), QStringLiteral("\r\n"));
    return PutValue(s, value);
}

QString LinkText(const QString& messageTemplate, const QString& link)
{
    return Fill(messageTemplate, link, QStringLiteral("E1577UDEC: Text \"<13>\" not found in message."),
                QStringLiteral("E1579UDEC: Text \"%1\" not found in message."));
}

QString PasswordText(const QString& messageTemplate, const QString& password)
{
    return Fill(messageTemplate, password, QStringLiteral("E1595UDEC: Text \"<13>\" not found in message."),
                QStringLiteral("E1597UDEC: Text \"%1\" not found in message."));
}

// The first "<13>" separates subject from body: "Survey<13>Open %1<13>Thanks" gives the subject
// "Survey" and a body of two lines before the closing. The "%1" may stand in either part. Lines
// here end in "\n", whereas Fill uses "\r\n".
Email LinkEmail(const QString& messageTemplate, const QString& link, const QString& closing)
{
    if (!messageTemplate.contains(QStringLiteral("<13>")))
        throw AppError(QStringLiteral("E677UDAA: Text \"<13>\" not found in message."));
    if (!messageTemplate.contains(QStringLiteral("%1")))
        throw AppError(QStringLiteral("E679UDAA: Text \"%1\" not found in message."));
    const qsizetype cut = messageTemplate.indexOf(QStringLiteral("<13>"));
    Email e;
    e.subject = PutValue(messageTemplate.left(cut), link);
    // Further lines of the template stay lines of the body.
    QString body = messageTemplate.mid(cut + 4);
    body.replace(QStringLiteral("<13>"), QStringLiteral("\n"));
    // The closing is added after the filling, so a "%1" in it is left alone.
    e.body = PutValue(body, link) + QStringLiteral("\n\n") + closing;
    return e;
}

QString Recipient(const QString& nombre, const QString& apellidos, const QString& address)
{
    QString name;
    // Control characters would break the header line, and quotes, angle brackets and backslashes
    // would upset the quoting below. With them dropped, the name needs no escaping.
    for (QChar c : (nombre.trimmed() + u' ' + apellidos.trimmed()).trimmed())
        if (c.unicode() >= 32 && c != u'"' && c != u'<' && c != u'>' && c != u'\\')
            name += c;
    // These characters have a meaning of their own in an address list, so a name holding one is
    // put in quotes: Ana (B) becomes "Ana (B)".
    static const QString separators = QStringLiteral(",;:()@[]");
    const bool quote = std::any_of(name.begin(), name.end(), [](QChar c) { return separators.contains(c); });
    if (quote)
        name = u'"' + name + u'"';
    return name + QStringLiteral(" <") + address.trimmed() + u'>';
}

} // namespace PatientMessages

namespace EditorBinding {

QString LoadText(const QString& sReg, const FieldBinding& binding, bool multiLine)
{
    const QString raw = GetRegStr(sReg, binding.item);
    switch (binding.type) {
    case FieldBinding::None:
        return {};
    case FieldBinding::Date: {
        // Dates are stored as serial numbers, the day before the decimal mark and the time after
        // it. A missing, unreadable or invalid one leaves the box empty.
        const double v = StrToFloatAny(raw, 0);
        if (v == 0 || !IsValidSerial(v))
            return {};
        QString text = FormatDateTime(Regional::ShortDateFormat, v);
        // The time is added only when there is one, so a plain date does not show midnight.
        if (TimeOf(v) > 0)
            text += u' ' + FormatDateTime(QStringLiteral("h:nn:ss"), v);
        return text;
    }
    case FieldBinding::Number:
        // A missing or unreadable number reads as 0, so the box shows a figure and not a blank.
        return FloatToGeneralText(StrToFloatAny(raw, 0));
    case FieldBinding::Text:
        break;
    }
    // The box gets bare "\n" breaks; StoreText turns them back into the record's "\r\n".
    if (multiLine) {
        QString text = raw;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return text;
    }
    return raw;
}

bool NumberTextReads(const QString& text)
{
    const QString t = text.trimmed();
    double v = 0;
    // Tries the same two readings as StoreText, so any text accepted here, blanks apart, is stored
    // as a number.
    return t.isEmpty() || TryTextToFloat(t, v) || TryTextToFloat(t, v, u'.');
}

void StoreText(QString& sReg, const FieldBinding& binding, const QString& text, bool multiLine)
{
    switch (binding.type) {
    case FieldBinding::None:
        return;
    case FieldBinding::Date:
        // Unreadable text is stored as 0, which LoadText shows as an empty box.
        SetRegStr(sReg, binding.item, FloatToGeneralText(TextToDateTimeDef(text.trimmed(), 0)));
        return;
    case FieldBinding::Number: {
        // The amount readers take "." for a thousands mark, so a number is
        // always stored with the decimal comma.
        double v = 0;
        const QString t = text.trimmed();
        // Text that neither reading accepts is kept as typed, not replaced by 0, so an emptied box
        // stays empty in the record.
        if (TryTextToFloat(t, v) || TryTextToFloat(t, v, u'.'))
            SetRegStr(sReg, binding.item, FloatToGeneralText(v));
        else
            SetRegStr(sReg, binding.item, text);
        return;
    }
    case FieldBinding::Text:
        break;
    }
    if (multiLine) {
        QString t = text;
        // The order matters: pairs shrink to "\n" first, then lone "\r", and only then does each
        // "\n" grow into "\r\n". Without the first step a pair would become two breaks.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\r', u'\n');
        t.replace(u'\n', QStringLiteral("\r\n"));
        SetRegStr(sReg, binding.item, t);
        return;
    }
    SetRegStr(sReg, binding.item, text);
}

bool DateInRange(const QString& text, TDateTime now)
{
    const TDateTime v = TextToDateTimeDef(text.trimmed(), 0);
    // Unreadable text counts as 0 and fails the lower limit. The upper limit includes the time of
    // day, so a later hour today is refused.
    return v >= EncodeDate(1900, 1, 1) && v <= now;
}

} // namespace EditorBinding

namespace PersonalData {

bool ReadBirthDate(const QString& text, int currentYear, TDateTime& value)
{
    // Anything after the first blank, such as a time, is dropped before the date is split.
    const QStringList parts = text.trimmed().section(u' ', 0, 0).split(u'/');
    if (parts.size() == 3 && parts[2].size() <= 2) {
        bool okD = false, okM = false, okY = false;
        const int d = parts[0].toInt(&okD), m = parts[1].toInt(&okM), y = parts[2].toInt(&okY);
        if (!okD || !okM || !okY)
            return false;
        // A short year is put in the 2000s unless that lies in the future: with a current year of
        // 2024, 24 gives 2024 and 25 gives 1925.
        const int year = 2000 + y > currentYear ? 1900 + y : 2000 + y;
        return TryEncodeDate(year, m, d, value);
    }
    return TryTextToDate(text.trimmed(), value);
}

QString AgeText(const QString& birthText, TDateTime today)
{
    TDateTime birth = 0;
    // A birth date of 0 counts as unset, even when it reads as a valid date.
    if (!ReadBirthDate(birthText, YearOf(today), birth) || birth == 0)
        return QStringLiteral("???");
    const int age = AnyosEntreFechas(birth, today);
    // 130 is the highest age shown; beyond it the date is taken as mistaken.
    if (age >= 131)
        return QStringLiteral("???");
    return QString::number(age);
}

TDateTime ConsentDate(TDateTime stored, bool buttonOn, TDateTime now)
{
    if (!buttonOn)
        return 0;
    // Keeps the first consent date on later saves. Switching the button off returns 0, so once
    // that is stored, switching it on again takes the current time.
    return stored > 0 ? stored : now;
}

} // namespace PersonalData

qint64 OtherRecordOnSameDay(const QString& sReg, const QString& sID,
                            const std::function<qint64(const QString& tabla, TDateTime from, TDateTime to)>& find)
{
    const double fecha = StrToFloatAny(GetRegStr(sReg, QStringLiteral("Fecha")), 0);
    if (fecha == 0)
        return 0;
    const double day = std::floor(fecha);
    const QString tabla = GetRegStr(sReg, QStringLiteral("Tabla")).section(u';', 0, 0);
    // The range covers one calendar day: 45000.75 searches from 45000 to 45000.99999, which is
    // within the last second before midnight.
    const qint64 found = find ? find(tabla, day, day + 0.99999) : 0;
    // Finding the very record being edited is no clash, so its own id counts as none.
    if (found <= 0 || QString::number(found) == sID)
        return 0;
    return found;
}

namespace PatientPassword {

QString Generate()
{
    // Leaves out I, O, l, o, 0 and 1, which are easily confused when read aloud or copied. The 56
    // characters left are plain ASCII.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    QString s;
    for (int i = 0; i < GeneratedLength; ++i)
        s += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return s;
}

// Blanks at the ends do not count towards the length, though inner ones do. The password itself is
// not trimmed here.
bool Acceptable(const QString& typed) { return typed.trimmed().size() >= MinLength; }

// A character the ANSI code page lacks is changed by the round trip, so the comparison fails and
// the password is refused before it could be stored altered.
bool Storable(const QString& password) { return AnsiToUnicode(UnicodeToAnsi(password)) == password; }

} // namespace PatientPassword

namespace DefinitionChecks {

// Returns the first problem found, the name before the numbers, or an empty string when there is
// none. A blank number box is accepted; only text that does not read as a number is reported.
QString ControlValue(const QString& name, const QList<QPair<QString, QString>>& numbers)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("El \"Nombre\" no puede estar en blanco");
    for (const auto& [box, text] : numbers)
        if (!text.trimmed().isEmpty() && !IsFloatText(text.trimmed()))
            return QStringLiteral("Invalid Value in \"") + box + u'"';
    return {};
}

} // namespace DefinitionChecks
