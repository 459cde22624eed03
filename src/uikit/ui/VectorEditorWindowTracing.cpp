// The icon editor's tracing picture under the canvas, its panel and the
// move panel.
#include "uikit/ui/VectorEditorWindowParts.h"

#ifdef Q11_DEVELOPER_TOOLS

#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/VectorEditorRules.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/ini/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

using namespace vectoredit;

// ----------------------------------------------------------------- tracing

void TDlgVectorRendersEdit::CargaCalco(const QString& fileName)
{
    // Loaded into a local first, so a file that can't be read leaves the present picture and its
    // name untouched.
    QImage image;
    if (!image.load(fileName))
        throw AppError(QStringLiteral("No se puede cargar la imagen \"%1\".").arg(fileName));
    m_calco = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_calcoFile = fileName;
    LbCalco->setText(LbCalco->fontMetrics().elidedText(fileName, Qt::ElideMiddle, 290));
    LbCalco->setToolTip(fileName);
    RepaintViews();
    // Written last, so only a picture that did load is remembered.
    Ini->WriteString(kSection, QStringLiteral("LastCalcoFile"), fileName);
}

void TDlgVectorRendersEdit::BtnPasteCalcoClick()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasImage())
        throw AppError(QStringLiteral("Not image in CLipboard!!"));
    // The icon is needed for the file name below, which comes from CurrentMacroName. A later paste
    // under the same name replaces the file.
    if (!LastIconLibClick)
        throw AppError(QStringLiteral("E134: Select icon First."));
    const QString folder = QFileInfo(Ini->fileName()).absolutePath() + QStringLiteral("/DlgVectorRenders_PastedImages");
    QDir().mkpath(folder);
    const QString file = folder + u'/' + CurrentMacroName + QStringLiteral(".JPG");
    // JPEG data is written byte for byte, which avoids the loss of a second compression; other
    // images are encoded. Leaving the block closes the file, so its content is complete when
    // CargaCalco reads it.
    if (mime->hasFormat(QStringLiteral("image/jpeg"))) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(mime->data(QStringLiteral("image/jpeg"))) < 0)
            throw AppError(QStringLiteral("No se pudo escribir ") + file);
    } else {
        SaveBitmapAsJpeg(qvariant_cast<QImage>(mime->imageData()), file);
    }
    CargaCalco(file);
    CbxVisibleCalco->setChecked(true);
}

void TDlgVectorRendersEdit::BtnResetCalcoClick()
{
    // Zoom and offsets return to their neutral values; the alpha slider keeps its setting.
    SbrCalcoZoom->setValue(100);
    SbrCalcoOffsetX->setValue(0);
    SbrCalcoOffsetY->setValue(0);
}

void TDlgVectorRendersEdit::SetCalcoVisible(bool on)
{
    CbxVisibleCalco->setChecked(on);
}

void TDlgVectorRendersEdit::SetCalco(int zoom, int offsetX, int offsetY, int alpha)
{
    SbrCalcoZoom->setValue(zoom);
    SbrCalcoOffsetX->setValue(offsetX);
    SbrCalcoOffsetY->setValue(offsetY);
    SbrCalcoAlpha->setValue(alpha);
}

void TDlgVectorRendersEdit::ToggleCalcoPanel()
{
    if (PnlCalco->isVisible()) {
        PnlCalco->hide();
        return;
    }
    const QPoint corner = BtnCalco->mapTo(this, QPoint(BtnCalco->width(), BtnCalco->height()));
    // Sized before it is moved and shown, near the button's lower right corner with an overlap of
    // 10 pixels.
    PnlCalco->adjustSize();
    PnlCalco->move(std::max(0, corner.x() - 10), std::max(0, corner.y() - 10));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // The clipboard is looked at on each opening, not while the panel stays open.
    BtnPasteCalco->setEnabled(mime && mime->hasImage());
    PnlCalco->raise();
    PnlCalco->show();
}

void TDlgVectorRendersEdit::ToggleMovePanel()
{
    if (PnlMove->isVisible()) {
        PnlMove->hide();
        return;
    }
    const QPoint b = BtnMove->mapTo(this, QPoint(0, BtnMove->height()));
    PnlMove->adjustSize();
    // Opens to the left of the button, so the width must be final: adjustSize has to come first.
    // With the button at x 400 and a width of 150, the panel lands at 240; the lower limit of 0
    // keeps it inside the window's left edge.
    PnlMove->move(std::max(0, b.x() - 10 - PnlMove->width()), std::max(0, b.y() - 10));
    PnlMove->raise();
    PnlMove->show();
}

#endif
