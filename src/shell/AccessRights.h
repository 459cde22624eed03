#pragma once
// The one table of what the user's privilege letters allow. Every way into a
// guarded action (a menu item, the Add menu, a page button, a shortcut, a
// double-click, a text command, a dialog that opens another) asks it, so that
// all of them refuse alike, and a greyed item says why in its hint.
//
// An action may need letters (one of them is enough) and may be barred by
// letters: "S" keeps the user to the agenda and the patients, "F" hides
// billing.

#include <QString>

#include <functional>
#include <optional>

class ShellContext;
class TSES;

enum class GuardedAction
{
    ClinicalRecord,   // a patient's measurements, plans and clinical values: made, opened, shown
    Diet,             // a diet: made, opened (the diet window)
    Report,           // a patient's or a diet's report: printed, customised
    PatientPhotos,    // the photos of a patient (photo library, the page's photo menu)
    ClinicalPanels,   // the file page's evolution and history panels
    CashEntry,        // a patient's amounts, receipts, invoices and cash entries
    CashBook,         // the practice's cash book
    Contacts,         // the contact list
    UserActivity,     // the users' activity window
    Statistics,       // the practice statistics
    UpdateCheck,      // the search for program updates
    BankEditor,       // the food-bank editor and the interaction bank
    HomeMeasurements, // the list of measurements taken at home (their clinical records)
    Administration,   // users, consulting rooms, imports, exports, backups, purge
};

// True when the session's privileges allow the action.
bool MayDo(const TSES& session, GuardedAction action);

// Why the action is refused, as the greyed item's hint and the refusal's
// message say it (untranslated; the caller translates it): the privilege
// that is lacking, or the one that bars it. Empty when allowed.
QString RefusalReason(const TSES& session, GuardedAction action);

// The same over a test of privilege letters (TSES::TienePrivilegios).
using PrivilegeTest = std::function<bool(const QString& letters)>;
QString RefusalReason(const PrivilegeTest& hasPrivilege, GuardedAction action);
bool MayDo(const PrivilegeTest& hasPrivilege, GuardedAction action);

// The action a command of the text-command service is guarded by (the
// copies of the data file are the administrator's); none for the others.
std::optional<GuardedAction> TextCommandAction(const QString& command);
// Why the session's user may not run the command; empty when allowed.
QString TextCommandRefusal(const TSES& session, const QString& command);

// The caption of a privilege letter as the user editor shows it ("S":
// "Solo Agenda y Pacientes"); empty for another letter.
QString PrivilegeCaption(QChar letter);

// For an entry point that acts: true when the action is refused, after
// telling the user why in a message box (title "Atención").
bool RefuseAction(ShellContext& context, GuardedAction action);
