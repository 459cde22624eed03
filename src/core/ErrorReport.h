#pragma once
// The application's error report: every unhandled exception ends here. It
// appends one entry to the error log file, shows the report until the user
// answers it and, after a fatal error, ends the program.

#include <QString>

#include <exception>
#include <functional>

// Set by the shell when an error must end the program (during start-up, a
// refused login). Never reset during a run.
extern bool ErrorFatal;

// Support contact printed on the report: settings of the installation.
struct SupportContact
{
    QString Telefono;
    QString Email;
};
void SetSupportContact(const SupportContact& contact);
const SupportContact& GetSupportContact();

// The report of one exception, as text.
struct TExceptionReport
{
    QString Title;       // first line of the message
    QString Text;        // further lines, additional information, application and revision
    QString LogEntry;    // the entry appended to the error log file
    QString DialogTitle; // "ERROR " + title
    QString DialogText;  // the text with the support contact
    QString Button;      // the single button of the dialog
};

// Builds the report of an exception message; Info holds further lines
// separated by "|". Passwords in either are blanked out first.
TExceptionReport BuildExceptionReport(const QString& message, const QString& Info, bool fatal,
                                      const QString& applicationTitle, const QString& revision,
                                      const SupportContact& contact);

// Blanks out the value of every password item ("Clave", "HashClave",
// "Password" and the like, written "Name:Value" or "Name=Value") in a text.
QString RedactPasswords(const QString& text);

// The error log file: in the program's folder, named after the executable
// without extension followed by ".ErrorLog.Txt".
QString ErrorLogFileName();
// Where the error log goes instead (tests, a data root of its own); empty
// restores the default.
void SetErrorLogFileName(const QString& fileName);

// Shows the report for E (the message of a Q11Error, else what() read as
// UTF-8); Info is
// further text whose lines are separated by "|". Never raises.
void ShowExceptionReport(const std::exception& E, const QString& Info = QString());
void ShowExceptionReport(const QString& message, const QString& Info = QString());

// What ends the program after a fatal report is Hooks().terminateAfterFatalReport
// (core/ProcessHooks.h); by default the application is told to terminate
// (RequestApplicationTerminate) with exit code 1.
