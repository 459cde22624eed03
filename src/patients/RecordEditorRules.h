#pragma once
// The rules of the record editor (`TDlgEditComun`) apart from its widgets:
// the catalogue of its sections and of the record sub-kinds, how a kind and
// a record id choose a section, the caption, the delete button, the generic
// binding of edit controls to record items, the shared date check, the
// personal-data rules and the one-record-per-day rule.

#include "core/DateTimeTypes.h"
#include "shell/AccessRights.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The section entry point's modes.
enum class EditorMode { Validate = 0, Load = 1, Store = 2, Cancel = 4 };

// A section (panel) of the editor.
struct EditorPanelInfo
{
    QString name;          // "PnlDatosPersonales"
    bool closeOnly = false; // OK reads "Cerrar" and Cancel is hidden
    bool resizable = false;
    int minWidth = 0;      // of a resizable panel
};

namespace EditorCatalogue {
const QList<EditorPanelInfo>& Panels();
// The panel of that name, compared without regard to case; null when none.
const EditorPanelInfo* FindPanel(const QString& name);

// One value of the item "Tabla" of patient records.
struct SubKind
{
    QString tabla;
    QString caption; // empty: none
    QString panel;   // empty: no section opens it
};
const QList<SubKind>& SubKinds();
} // namespace EditorCatalogue

// The kind of an `Execute`: `s` as given; when empty, "Valores de Control"
// for ids 18000001 to 18999998, else the record's "Tabla" up to the first
// ";", replaced by its caption (unless "BioImpedancia" or "Antropometria").
QString ResolveEditorKind(const QString& s, qint64 id, const std::function<QString(qint64)>& getReg,
                          const std::function<QString(const QString&)>& captionOfTabla);
// The panel name a kind reaches: "Pnl" + the kind without blanks, with the
// attachments and notes kinds folded; empty when no panel of the catalogue has it.
QString EditorPanelFor(const QString& kind);
// The right a section of the editor needs (shell/AccessRights.h): the
// measurements, plans and clinical values need the right to clinical
// records, the cash entries the right to billing; none for the others.
std::optional<GuardedAction> EditorPanelAction(const QString& panelName);
// "Añadir..." or "Editar...", a blank and the kind as shown (translated).
QString EditorCaption(const QString& kind, qint64 id, bool privateNotes,
                      const std::function<QString(const QString&)>& tra);
// The delete button: an existing record, and either personal data or a
// record other than the current patient's own.
bool EditorDeleteVisible(const QString& sID, const QString& kind, qint64 currentPatientId);

// The bottom bar's extra buttons for the panel shown.
struct EditorToolbar
{
    bool campos = false;     // control-value fields: control values only
    bool car = false;        // habits-survey questions
    bool carFit = false;     // fitness-survey questions
    bool surveyLink = false; // the survey link: either survey
    bool copiar = false;     // copy the body-composition grid
};
EditorToolbar EditorToolbarFor(const QString& panelName);

// The text the developer aid shows for the record under edit.
QString EditorRecordText(const QString& sID, const QString& sReg);

// The survey link sent to a patient from a survey section.
namespace SurveyLink {
// The patient's web-area link with its marker "/?SW=" turned into "/?SH="
// (habits survey) or "/?SF=" (fitness survey); empty for any other panel.
QString ForPanel(const QString& webAreaLink, const QString& panelName);
// The message of the template: every "<13>" a line break (CR LF), every
// "%1" the link. Raises AppError "E7255UDEC"/"E7257UDEC" when the template
// lacks "<13>" or "%1".
QString Message(const QString& messageTemplate, const QString& link);
} // namespace SurveyLink

// The messages sent to a patient from the personal-data section.
namespace PatientMessages {
// A settings template filled in: every "<13>" a line break (CR LF), every
// "%1" the value, in one pass (a "%1" inside the value stays). Raises AppError
// with `noBreak` or `noPlace` as its text when "<13>" or "%1" is missing.
QString Fill(const QString& messageTemplate, const QString& value, const QString& noBreak, const QString& noPlace);
// The WhatsApp texts: a link (web area or survey) with the reports' or the
// surveys' template, and the password with the passwords' template.
QString LinkText(const QString& messageTemplate, const QString& link);
QString PasswordText(const QString& messageTemplate, const QString& password);

// An e-mail with the link of the patient's web area: the template's first
// line is the subject and the rest the body, "%1" the link; the body ends
// with two line breaks and the closing text. Raises AppError "E677UDAA" /
// "E679UDAA" when the template lacks "<13>" or "%1".
struct Email
{
    QString subject;
    QString body;
};
Email LinkEmail(const QString& messageTemplate, const QString& link, const QString& closing);
// The recipient "Name <address>" of the name and surname joined by a blank.
// Characters that would end or split the address list are dropped from the
// name, which is quoted when it holds a separator.
QString Recipient(const QString& nombre, const QString& apellidos, const QString& address);
} // namespace PatientMessages

// The binding of a control: an item name, alone or with "|D" (date) or "|F" (number).
struct FieldBinding
{
    enum Type { None, Text, Date, Number };
    QString item;
    Type type = None;
    static FieldBinding Parse(const QString& text);
};

namespace EditorBinding {
// Mode 1: the control's text. Dates show "dd/MM/yyyy" plus " h:mm:ss" when
// they hold a time, empty for 0; numbers the general format with the decimal
// comma ("0" when missing); a multi-line text its lines joined by "\n".
QString LoadText(const QString& sReg, const FieldBinding& binding, bool multiLine);
// Mode 2: stores the text. A date is stored as its serial with the decimal
// comma; a number is stored in that same fixed form whatever separator was
// typed (text that is not a number is stored as typed); line breaks of a
// multi-line text as "<13><10>".
void StoreText(QString& sReg, const FieldBinding& binding, const QString& text, bool multiLine);
// Mode 0: a date from 1 January 1900 up to `now`; empty or unreadable text
// reads as 0 and fails.
bool DateInRange(const QString& text, TDateTime now);
// Whether the text of a number field reads as a number ("," or "." as the
// decimal mark); an empty text does.
bool NumberTextReads(const QString& text);
} // namespace EditorBinding

// Personal data.
namespace PersonalData {
// The age in whole years shown for a birth-date text, or "???" when the date
// cannot be read or the age is not below 131.
QString AgeText(const QString& birthText, TDateTime today);
// A birth date with a two-digit year: a year in the 2000s after the current
// year belongs to the 1900s. False when the text is no date.
bool ReadBirthDate(const QString& text, int currentYear, TDateTime& value);
// The consent item after a save: a stored date stays while the button is
// on, the present moment when it was 0; 0 when the button is off.
TDateTime ConsentDate(TDateTime stored, bool buttonOn, TDateTime now);
} // namespace PersonalData

// One record per sub-kind and day: the id of the other record of that kind
// on the record's day, found by `find` (day start, day end); 0 when the rule
// holds (no date, none found, or the record itself).
qint64 OtherRecordOnSameDay(const QString& sReg, const QString& sID,
                            const std::function<qint64(const QString& tabla, TDateTime from, TDateTime to)>& find);

// The patient's web password.
namespace PatientPassword {
// The shortest password a user may type.
constexpr int MinLength = 6;
// A new patient's password: random letters and digits, longer than the minimum.
constexpr int GeneratedLength = 10;
QString Generate();
// Whether a typed password is long enough after trimming.
bool Acceptable(const QString& typed);
// Whether the stored form (8-bit text of the practice's code page) holds the
// password unchanged.
bool Storable(const QString& password);
} // namespace PatientPassword

// The definition dialogs of the control values and the survey characteristics.
namespace DefinitionChecks {
// The first fault of a control-value definition: the untranslated text
// "El \"Nombre\" no puede estar en blanco", or "Invalid Value in \"<box>\""
// for an optional number box that holds something else; empty when none.
// `numbers` are the boxes' names and texts in the order they are checked.
QString ControlValue(const QString& name, const QList<QPair<QString, QString>>& numbers);
} // namespace DefinitionChecks
