/*
 * Holds the separate steps for publishing a diet on the web portal: checking the chosen report
 * kinds, naming and encoding the diet file, preparing the logo and legend texts, and building the
 * link and its messages. The functions share no state, and the caller chains them: TokenDietaWeb
 * gives the token for LinkDietaWeb, whose link goes into the e-mail or WhatsApp template. Missing
 * settings and unusable templates raise AppError, whereas an unreadable logo just gives empty
 * bytes.
 */
#include "reports/WebDiet.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/NumberText.h"
#include "core/Scramblers.h"
#include "platform/text/AnsiCodec.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace dietreport {

bool DietaWebAdmitida(const std::array<bool, KindCount>& k)
{
    const bool menu = k[3] || k[4] || k[5] || k[6] || k[7];
    // Kinds 10 to 13 depend on a menu page, so they are refused without one even when kind 8 or 9
    // is chosen.
    if ((k[10] || k[11] || k[12] || k[13]) && !menu)
        return false;
    if (k[14] && !k[8])
        return false;
    return menu || k[8] || k[9];
}

QString FicheroDietaWeb(const QString& dietFile)
{
    // completeBaseName drops only the last extension, so a dot inside the diet's name survives.
    const QString name = CleanFileName(QFileInfo(dietFile).completeBaseName(), QChar(0));
    return QStringLiteral("Menzora\\") + name + QStringLiteral(".VM11W");
}

QByteArray BytesDietaWeb(const QStringList& metadata)
{
    QString text;
    for (const QString& line : metadata)
        text += line + QStringLiteral("\r\n");
    return UnicodeToAnsi(text);
}

QByteArray BytesLogoWeb(const QString& logoFile)
{
    QImageReader reader(logoFile);
    // A JPEG is copied byte for byte, which avoids the loss of compressing it again.
    if (reader.format() == "jpeg" || reader.format() == "jpg") {
        QFile file(logoFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency, so the picture is brought to plain RGB before it is saved.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG"))
        return {};
    return bytes;
}

QString TextoPiramide(const std::array<double, 7>& niveles)
{
    QString out;
    for (double v : niveles)
        out += FormatFloat(QStringLiteral("0.###"), v) + u'|';
    return out;
}

const std::array<int, 16>& AlergenosLeyendaWeb()
{
    static const std::array<int, 16> ids = {1894745, 1788934, 1377310, 1501976, 1892035, 1716114, 1098399, 1740682,
                                            1787474, 1342070, 1184131, 1514896, 1017084, 1538999, 1329847, 1771835};
    return ids;
}

QString TextoLeyendaAlergenos(const std::function<std::optional<std::pair<QString, bool>>(int id)>& alergeno)
{
    QString out;
    for (int id : AlergenosLeyendaWeb()) {
        const auto a = alergeno(id);
        // The second value of the pair is the bank's hidden mark; allergens that are unknown or
        // hidden leave no trace in the text.
        if (a && !a->second)
            out += QString::number(id) + u':' + a->first + u'|';
    }
    return out;
}

QString TokenDietaWeb(const QString& account, const QString& patientId, bool includePassword, const QString& hashClave)
{
    QString text = account + u'|' + patientId;
    if (includePassword) {
        // Only the card's own check value: one derived from the id's default password would let anyone open the link.
        if (hashClave.isEmpty())
            throw AppError(QStringLiteral("E587ufp: El paciente no tiene Password. Asígnele uno en sus Datos Personales para "
                                          "enviarle el link."));
        text += u'|' + hashClave;
    }
    return LinkV2Code(text, 0);
}

QString LinkDietaWeb(const QString& host, const QString& token)
{
    if (host.isEmpty())
        throw AppError(QStringLiteral("No hay ningún servidor web configurado."));
    return QStringLiteral("http://") + host + QStringLiteral(":9004/?VM=") + token + QStringLiteral(".END");
}

MensajeEmailWeb MensajeEmailDietaWeb(const QString& plantilla, const QString& link)
{
    if (!plantilla.contains(QLatin1String("<13>")))
        throw AppError(QStringLiteral("E4195UFFRL: Text \"<13>\" not found in message."));
    if (!plantilla.contains(QLatin1String("%1")))
        throw AppError(QStringLiteral("E4197FFRL: Text \"%1\" not found in message."));
    QString s = plantilla;
    // The break becomes "|" so that section can split there: "Su dieta<13>Abra %1" gives the
    // subject "Su dieta" and a body of "Abra " plus the link. Only the first two sections are
    // used, so the body ends at any further "|".
    s.replace(QStringLiteral("%1"), link).replace(QStringLiteral("<13>"), QStringLiteral("|"));
    return {s.section(u'|', 0, 0), s.section(u'|', 1, 1)};
}

QString MensajeWhatsAppDietaWeb(const QString& plantilla, const QString& link)
{
    if (!plantilla.contains(QLatin1String("<13>")))
        throw AppError(QStringLiteral("E3604UFFRL: Text \"<13>\" not found in message."));
    if (!plantilla.contains(QLatin1String("%1")))
        throw AppError(QStringLiteral("E3606FFRL: Text \"%1\" not found in message."));
    QString s = plantilla;
    // A chat message has no subject, so here the break is just a new line.
    return s.replace(QStringLiteral("%1"), link).replace(QStringLiteral("<13>"), QStringLiteral("\r\n"));
}

} // namespace dietreport
