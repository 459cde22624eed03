#include "core/MessagingLinks.h"

#include "core/CommandLine.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/Files.h"
#include "core/Keys.h"

#include <QSet>

namespace {

const QString WhatsAppShortBase = QStringLiteral("https://wa.me/");
constexpr int TableSize = 34;
constexpr int IdLength = 8;

PatientKeySettings& Settings()
{
    static PatientKeySettings settings{Keys::PatientKeyTableDefault().toString(), Keys::PatientKeyAddendDefault()};
    return settings;
}

bool ValidTable(const QString& table)
{
    if (table.size() != TableSize)
        return false;
    QSet<QChar> seen;
    int upper = 0;
    int lower = 0;
    for (QChar c : table) {
        if (!c.isLetter() || c.unicode() > 127 || seen.contains(c))
            return false;
        seen.insert(c);
        (c.isUpper() ? upper : lower)++;
    }
    return upper == TableSize / 2 && lower == TableSize / 2;
}

} // namespace

QString WhatsAppLink(const QString& Phone, const QString& Text)
{
    return WhatsAppShortBase + Phone + QStringLiteral("/?text=") + Text;
}

void OpenWhatsAppLink(const QString& Phone, const QString& Text)
{
    const QString link = WhatsAppLink(Phone, Text);
    if (IsDebugOption() && Hooks().showText) {
        Hooks().showText(QStringLiteral("WhatsApp"), link);
        return;
    }
    OpenDocument(link);
}


const PatientKeySettings& GetPatientKeySettings()
{
    return Settings();
}

void SetPatientKeySettings(const PatientKeySettings& settings)
{
    if (!ValidTable(settings.Tabla))
        throw AppError(QStringLiteral("E201ugb: The patient key table must hold 34 distinct letters, 17 capital and 17 small."));
    if (settings.Sumando < 0)
        throw AppError(QStringLiteral("E202ugb: The patient key addend cannot be negative."));
    Settings() = settings;
}

QString ClavePacientePorDefecto(const QString& Id)
{
    if (Id.size() != IdLength)
        throw AppError(QStringLiteral("E200ugb: Invalid Key Long."));
    const PatientKeySettings& s = Settings();
    qint64 value = s.Sumando;
    for (QChar c : Id)
        value += c.unicode();
    QString result;
    result.reserve(IdLength);
    for (QChar c : Id) {
        // Into 1..34, as repeated subtraction of 34 would bring it.
        value = ((value - 1) % TableSize + TableSize) % TableSize + 1;
        result += s.Tabla.at(int(value - 1));
        value += c.unicode();
    }
    return result;
}
