#include "core/AppEvents.h"

#include "core/DateText.h"
#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"

#include <QLocale>

#include <clocale>

namespace {

constexpr int SlowCycleMs = 5000;

// Qt's locale with the decimal comma and "." thousands; dates are formatted
// by the program's own routines, never through it.
QLocale ForcedLocale()
{
    QLocale locale(QLocale::Spanish, QLocale::Spain);
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

} // namespace

const TRegionalFormats& ForcedRegionalFormats()
{
    static const TRegionalFormats formats{Regional::DateSeparator,   Regional::TimeSeparator,
                                          Regional::ShortDateFormat, Regional::ShortTimeFormat,
                                          Regional::LongTimeFormat,  u'.',
                                          u','};
    return formats;
}

void AppEvents::AppException(const std::exception& e)
{
    if (!Hooks().sessionExists || !Hooks().sessionExists())
        ErrorFatal = true;
    ShowExceptionReport(e, QString());
}

void AppEvents::AppSettingChange(const QString& section)
{
    if (section == QLatin1String("intl"))
        ForceRegionalFormats();
}

void AppEvents::AppActivate()
{
    CloudCycleState* cycle = Hooks().cloudCycle;
    if (cycle && cycle->ButtonVisible() && cycle->TimerEnabled() && cycle->TimerInterval() > SlowCycleMs)
        cycle->ResetTimer();
}

bool AppEvents::DeliverGuarded(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const AbortError&) {
        return false;
    } catch (const std::exception& e) {
        AppException(e);
    } catch (...) {
        AppException(AppError(QStringLiteral("Unknown exception in an event handler.")));
    }
    return false;
}

void AppEvents::ForceRegionalFormats()
{
    const QLocale forced = ForcedLocale();
    if (QLocale() != forced)
        QLocale::setDefault(forced);
    std::setlocale(LC_NUMERIC, "C");
}
