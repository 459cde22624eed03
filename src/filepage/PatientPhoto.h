#pragma once
// The patient's photo of the file page: "Datos\" + patient id +
// "_FotoFicha.jpg", stored as JPEG at most 1300 pixels wide. A removed photo
// is an empty file (so that the removal reaches the other computers), which
// counts as no photo.

#include "core/PatientFileNames.h"

#include <QByteArray>
#include <QImage>
#include <QString>

inline constexpr int AnchoMaximoFoto = 1300;

// The photo's file name after the patient's attachment prefix.
inline QString NombreFotoFicha()
{
    return patientfiles::PhotoSuffix().mid(1);
}

// The picture as JPEG bytes, scaled down proportionally when wider than the
// maximum; empty for a null picture.
QByteArray FotoJpeg(const QImage& image, int anchoMaximo = AnchoMaximoFoto);
