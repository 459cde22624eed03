#pragma once
// The web diet: which report selections it accepts, the file of named
// values the portal reads ("Menzora/<diet>.VM11W", Windows-1252, CR LF), the
// link to the portal's diet service and the message that carries it.

#include "reports/DietReportOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace dietreport {

// False when the selection cannot be published (message 427): a photo,
// collectivities, meals-planning or menu-of-the-day page without a menu, the
// meals planning without the days planning, or no menu, planning or list at all.
bool DietaWebAdmitida(const std::array<bool, KindCount>& kinds);

// "Menzora/" + the diet file's name (characters a file name may not hold
// dropped) with the extension ".VM11W".
QString FicheroDietaWeb(const QString& dietFile);

// The lines each followed by CR LF, in Windows-1252.
QByteArray BytesDietaWeb(const QStringList& metadata);

// The portal's copy of the diet logo, next to the web diets.
inline constexpr const char* kLogoWeb = "Menzora/Logo.jpg";
// The logo file as a JPEG picture: a JPEG file's bytes unchanged, any other
// picture converted; empty when the file cannot be read as a picture.
QByteArray BytesLogoWeb(const QString& logoFile);

// The seven pyramid levels, three decimals with the decimal comma, each followed by "|".
QString TextoPiramide(const std::array<double, 7>& niveles);

// The allergen ids of the web legend, in order.
const std::array<int, 16>& AlergenosLeyendaWeb();
// "id:name|" for each allergen of the legend that the bank has and does not hide.
QString TextoLeyendaAlergenos(const std::function<std::optional<std::pair<QString, bool>>(int id)>& alergeno);

// The token: account + "|" + patient id, and "|" + the card's password check
// value when the setting asks for it. With the setting on and no check value
// it raises the portal link's "E587ufp" error.
QString TokenDietaWeb(const QString& account, const QString& patientId, bool includePassword, const QString& hashClave);
QString LinkDietaWeb(const QString& host, const QString& token);

struct MensajeEmailWeb
{
    QString asunto;
    QString cuerpo;
};
// The template with "%1" the link and "<13>" the break between subject and
// body; a template without either raises its coded error.
MensajeEmailWeb MensajeEmailDietaWeb(const QString& plantilla, const QString& link);
QString MensajeWhatsAppDietaWeb(const QString& plantilla, const QString& link);

} // namespace dietreport
