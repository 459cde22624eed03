#pragma once
// The title bar of the main window and the diet window
// (`BarraTituloBitmapResize`): the logo pieces from the left, the practice's
// centre and doctor right-aligned at the right bound, and the loaded
// patient's name centred in the space between them.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class Canvas;

struct TitleBarContent
{
    // The logo strip (`LogoOrvane11_75`); none: no logo is drawn and the
    // name's space starts after the logo's room.
    QImage logo;
    // The centre and doctor of the session (`Centro` + " - " + `Doctor`).
    QString centro;
    QString doctor;
    bool sessionExists = false;
    QString patientName; // `NombrePaciente`
    // The cloud button's left edge when it is visible on the main window; -1 otherwise.
    int cloudButtonLeft = -1;
    QColor background;
    QFont font;
};

// Paints the bar; the grey $606060 texts at sizes 12 and 14.
void BarraTituloPaint(Canvas& canvas, const TitleBarContent& content);

// The width of the logo pieces drawn from x 0: 0-215, 480-490, 5 pixels,
// 490-506 and 15 pixels, in units of a strip 600 wide scaled to the strip's
// real width (the pen's x where the name's space begins).
int TitleBarLogoWidth(int logoWidth);
