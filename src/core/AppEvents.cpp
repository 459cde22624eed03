#include "core/AppEvents.h"

#include "core/DateText.h"
#include "core/ErrorReport.h"
#include "core/Errors.h"

#include <QEvent>
#include <QLocale>

#include <clocale>

namespace {

constexpr int SlowCycleMs = 5000;

std::function<bool()>& SessionExistsHook()
{
    static std::function<bool()> hook;
    return hook;
}

CloudCycleState*& Cycle()
{
    static CloudCycleState* cycle = nullptr;
    return cycle;
}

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
    if (!SessionExistsHook() || !SessionExistsHook()())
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
    CloudCycleState* cycle = Cycle();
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

void AppEvents::SetSessionExistsHook(std::function<bool()> sessionExists)
{
    SessionExistsHook() = std::move(sessionExists);
}

void AppEvents::SetCloudCycle(CloudCycleState* cycle)
{
    Cycle() = cycle;
}

void AppEvents::ForceRegionalFormats()
{
    const QLocale forced = ForcedLocale();
    if (QLocale() != forced)
        QLocale::setDefault(forced);
    std::setlocale(LC_NUMERIC, "C");
}

TApplicationQ11::TApplicationQ11(int& argc, char** argv) : QApplication(argc, argv)
{
    AppEvents::ForceRegionalFormats();
    connect(this, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            AppEvents::AppActivate();
    });
}

bool TApplicationQ11::notify(QObject* receiver, QEvent* event)
{
    return AppEvents::DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

bool TApplicationQ11::event(QEvent* event)
{
    const bool handled = QApplication::event(event);
    if (event->type() == QEvent::LocaleChange)
        AppEvents::AppSettingChange(QStringLiteral("intl"));
    return handled;
}
