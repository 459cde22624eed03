#pragma once
// Application events for the whole process: every exception that escapes an
// event handler goes to the error report (a user's cancellation passes
// silently), the regional formats are forced whenever the system reports a
// change of them, and coming back to the program wakes a slowed cloud-status
// cycle. Qt has no application-wide exception handler: the program's
// application object, TApplicationQ11 (core/ui/ApplicationQ11.h), catches at
// its notify() and hands every delivery to DeliverGuarded.

#include <QString>

#include <exception>
#include <functional>

// The forced regional formats: whatever the system says, the program writes
// "12,5" and "05/03/2025".
struct TRegionalFormats
{
    QChar DateSeparator;
    QChar TimeSeparator;
    QString ShortDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QChar ThousandSeparator;
    QChar DecimalSeparator;
};
const TRegionalFormats& ForcedRegionalFormats();

// What the main window's cloud-status cycle shows to the activation handler.
class CloudCycleState
{
public:
    virtual ~CloudCycleState() = default;
    virtual bool ButtonVisible() const = 0;
    virtual bool TimerEnabled() const = 0;
    virtual int TimerInterval() const = 0;
    // Restarts the cycle at its short end (1000 ms).
    virtual void ResetTimer() = 0;
};

namespace AppEvents {

// Sends an unhandled exception to the error report; before the session object
// exists (Hooks().sessionExists) the error is fatal. A cancellation (AbortError) is not reported.
void AppException(const std::exception& e);
// Forces the regional formats when section is exactly "intl".
void AppSettingChange(const QString& section);
// Restarts the cloud-status cycle (Hooks().cloudCycle) at 1 s when its button
// is visible and its timer runs slower than every 5 s.
void AppActivate();

// Runs one event delivery, sending what escapes it to AppException; the
// delivery then counts as not handled.
bool DeliverGuarded(const std::function<bool()>& deliver);

// Puts the forced formats in force for everything outside the program's own
// formatter: Qt's default locale (spin boxes, validators) gets the decimal
// comma and "." thousands, and the C library's numeric locale is "C".
void ForceRegionalFormats();

} // namespace AppEvents
