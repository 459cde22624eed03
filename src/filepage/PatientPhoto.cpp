/*
 * Shrinks a picture to a maximum width and encodes it in memory as JPEG at quality 90.
 */
#include "filepage/PatientPhoto.h"

#include <QBuffer>
#include <QPainter>

QByteArray FotoJpeg(const QImage& image, int anchoMaximo)
{
    if (image.isNull())
        return {};
    // A picture already narrow enough keeps its size; one of 2600 x 1000 with a maximum of 1300
    // becomes 1300 x 500.
    QImage foto = image.width() > anchoMaximo ? image.scaledToWidth(anchoMaximo, Qt::SmoothTransformation) : image;
    // JPEG holds no transparency: what was transparent becomes white.
    if (foto.hasAlphaChannel()) {
        QImage opaque(foto.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter p(&opaque);
        p.drawImage(0, 0, foto);
        p.end();
        foto = opaque;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    foto.save(&buffer, "JPG", 90);
    return bytes;
}
