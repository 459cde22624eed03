#pragma once
// The rules of the settings dialog that need no window: the QR code of the
// web-agenda link and its scaling into the paint box, the links the dialog
// may open, the value buttons' lists and hints, the enabling tables and the
// logo files.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace settings {

// The QR code of the text (automatic encoding, error correction level L,
// quiet zone 0) as an image of one pixel per module, black on white; a
// null image when the text cannot be encoded (empty or too long).
QImage QrCodeImage(const QString& text);
// The size the code is drawn at in a box: scaled by the smaller of the two
// ratios, rounded down to a whole number of pixels per module when it is 1
// or more; each side truncated to whole pixels.
QSize QrScaledSize(const QSize& code, const QSize& box);

// True for an absolute http or https address with a host: the only links
// the dialog opens from a text that travels with synchronised data.
bool IsWebLink(const QString& link);

// The painted value buttons of the "Ajustes" page.
struct ValueButtonInfo
{
    const char* name;    // control (and INI key) name
    const char* caption; // Spanish caption of the hint
    const char* items;   // the menu's "|"-separated list
    const char* unit;    // written after the number, empty for none
};
const std::vector<ValueButtonInfo>& ValueButtons();
// Caption + ": " + number [+ " " + unit] (captions translated by the caller).
QString ValueButtonHint(const QString& caption, int value, const QString& unit);
// The value of the menu's item number (1-based); 0 when out of the list.
int ValueOfItem(const char* items, int item);

// Controls that only an administrator (privilege "A") may use.
QStringList AdministratorControls();

// The logo file of a setting under the program folder: "Recursos/" + name.
QString LogoFilePath(const QString& programFolder, const QString& fileName);
// Largest side of a stored logo.
constexpr int LogoMaxSide = 1300;

} // namespace settings
