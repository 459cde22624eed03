#include "diet/BankFiles.h"

#include "core/Errors.h"
#include "core/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace BankFiles {

bool EsNombreDeDieta(const QString& path)
{
    return path.endsWith(QLatin1String("VM11D"), Qt::CaseInsensitive);
}

QString RutaBancoDeDieta(const QString& dirBancos, const QString& nombreEnLaDieta)
{
    QString name = nombreEnLaDieta.trimmed();
    const int cut = qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u':'))
        return {};
    if (!name.endsWith(QLatin1String(".VM11B"), Qt::CaseInsensitive) || name.size() <= 6)
        return {};
    return QDir(dirBancos).filePath(name);
}

QString RutaCopiaTemporal(const QString& dirTemp, const QString& extra, const QString& fichero)
{
    const QFileInfo info(fichero);
    const QByteArray digest = QCryptographicHash::hash(QDir::cleanPath(info.absoluteFilePath()).toUtf8(),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(12);
    const QString path
        = PlainFileInFolder(dirTemp, extra + u'_' + QString::fromLatin1(digest) + u'_' + info.fileName());
    if (path.isEmpty())
        throw AppError(QStringLiteral("E1729UVMS: Invalid working copy name: ") + extra + u'_' + info.fileName());
    return path;
}

} // namespace BankFiles
