#include "shell/SettingsDialogRules.h"

#include "core/NumberText.h"
#include "core/RecordText.h"

#include <QDir>
#include <QUrl>

#include <qrencode.h>

#include <cmath>
#include <memory>
#include <vector>

namespace settings {

QImage QrCodeImage(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return {};
    const int width = code->width;
    QImage image(width, width, QImage::Format_RGB32);
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (code->data[y * width + x] & 1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

QSize QrScaledSize(const QSize& code, const QSize& box)
{
    if (code.isEmpty() || box.isEmpty())
        return {0, 0};
    double scale = std::min(double(box.width()) / code.width(), double(box.height()) / code.height());
    // Whole pixels per module keep every module the same size, which a
    // reader needs; only a box smaller than the code shrinks it.
    if (scale >= 1)
        scale = std::floor(scale);
    return {int(code.width() * scale), int(code.height() * scale)};
}

bool IsWebLink(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

const std::vector<ValueButtonInfo>& ValueButtons()
{
    static const char* const hours = "6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|23";
    static const std::vector<ValueButtonInfo> buttons{
        {"BtnDiferenciaInicial", "Diferencia inicial", "100|200|300|400|500|600|700|800|900|1000", "gramos"},
        {"BtnNumeroDeSemanas", "Número de Semanas", "1|2|3|4|5|6|7|8", ""},
        {"BtnHoraInicio", "Hora de Inicio de la Jornada", hours, ""},
        {"BtnHoraFinal", "Hora de Final de la Jornada", hours, ""},
        {"BtnRedondeoMinutos", "Redondeo en minutos", "0|5|10|15|20|25|30", ""},
        {"BtnMinutosPorVisita", "Minutos por Visita", "1|5|10|15|20|25|30|35|40|45|50|55|60", ""},
        {"BtnNumeroDiasAlImprimir", "Num. Días al imprimir", "1|3|5|7|14|21|28|35|42|49|56", ""},
    };
    return buttons;
}

QString ValueButtonHint(const QString& caption, int value, const QString& unit)
{
    QString hint = caption + QStringLiteral(": ") + NumToText(0, false, value);
    if (!unit.isEmpty())
        hint += u' ' + unit;
    return hint;
}

int ValueOfItem(const char* items, int item)
{
    const QString list = QString::fromUtf8(items);
    if (item < 1 || item > PipeCount(list))
        return 0;
    return PipeItemInt(list, item);
}

QStringList AdministratorControls()
{
    return {QStringLiteral("BtnCopiaDeSeguridad"), QStringLiteral("BtnUsuarios"), QStringLiteral("BtnImportar"),
            QStringLiteral("BtnExportar"), QStringLiteral("BtnAccessLog"), QStringLiteral("BtnVrVerPasswordEmail"),
            QStringLiteral("BtnChkTLS"), QStringLiteral("BtnVrSmtpConfig"), QStringLiteral("BtnVrLogoEmail"),
            QStringLiteral("TxtEmailPassword"), QStringLiteral("TxtEmailHost"), QStringLiteral("TxtEmailPort"),
            QStringLiteral("TxtEmailUser"), QStringLiteral("TxtEmailRemitente"), QStringLiteral("TxtEmailConCopia"),
            QStringLiteral("TxtFinalDeTexto"), QStringLiteral("BtnLimpiar")};
}

QString LogoFilePath(const QString& programFolder, const QString& fileName)
{
    return QDir(programFolder).filePath(QStringLiteral("Recursos/") + fileName);
}

} // namespace settings
