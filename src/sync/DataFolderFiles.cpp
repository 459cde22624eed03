#include "sync/DataFolderFiles.h"

#include "core/Files.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "platform/text/AnsiCodec.h"
#include "shell/LocalDataFolderFiles.h"
#include "sync/LinkProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

DataFolderFiles::DataFolderFiles(const QString& dataRoot)
    : m_root(QDir::cleanPath(QDir(dataRoot).absolutePath()) + u'/')
{
}

QString DataFolderFiles::ApplyRule(const QString& dataRoot, Rule rule, const QString& path)
{
    QString root = dataRoot;
    root.replace(u'\\', u'/');
    QString p = path;
    p.replace(u'\\', u'/');
    switch (rule) {
    case RuleA:
        return p.contains(root, Qt::CaseInsensitive) ? p : root + p;
    case RuleB:
        return p.startsWith(root, Qt::CaseInsensitive) ? p : root + p;
    case RuleC:
        break;
    }
    return root + p;
}

QString DataFolderFiles::resolve(Rule rule, const QString& path) const
{
    QString full = ApplyRule(m_root, rule, path);
    if (full.startsWith(m_root, Qt::CaseInsensitive))
        full = m_root + full.mid(m_root.size());
    full = QDir::cleanPath(full);
    if (!full.startsWith(m_root))
        return {};
    return full;
}

bool DataFolderFiles::Remote_FileExists(const QString& Path_FileName, bool Excluir0Bytes) const
{
    const QFileInfo info(resolve(RuleA, Path_FileName));
    return !info.filePath().isEmpty() && info.isFile() && (!Excluir0Bytes || info.size() > 0);
}

qint32 DataFolderFiles::Remote_GetFileAge(const QString& Path_Filename) const
{
    const QString full = resolve(RuleA, Path_Filename);
    return full.isEmpty() ? -1 : wire::FileAgeOf(full);
}

bool DataFolderFiles::Remote_SetFileAge(const QString& Path_Filename, qint32 fa) const
{
    const QString full = resolve(RuleC, Path_Filename);
    return !full.isEmpty() && wire::SetFileAgeOf(full, fa);
}

bool DataFolderFiles::Remote_DeleteFile(const QString& Path_FileName) const
{
    if (const QString full = resolve(RuleA, Path_FileName); !full.isEmpty())
        QFile::remove(full);
    return true;
}

bool DataFolderFiles::Remote_GrabaFicheroBytes(const QString& Path_FileName, const QByteArray& Data) const
{
    const QString full = resolve(RuleA, Path_FileName);
    if (full.isEmpty())
        throw AppError(QStringLiteral("The path \"%1\" leaves the data folder").arg(Path_FileName));
    if (!MakeOwnerOnlyPath(QFileInfo(full).absolutePath()))
        throw AppError(QStringLiteral("Cannot create the folder of \"%1\"").arg(full));
    QSaveFile file(full);
    if (!file.open(QIODevice::WriteOnly) || !SetOwnerOnly(file) || file.write(Data) != Data.size() || !file.commit())
        throw AppError(QStringLiteral("Cannot write \"%1\": %2").arg(full, file.errorString()));
    return true;
}

bool DataFolderFiles::Remote_CargaFichero(const QString& Path_Filename, QByteArray& Data) const
{
    Data.clear();
    QFile file(resolve(RuleB, Path_Filename));
    if (file.fileName().isEmpty() || !QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    Data = file.readAll();
    return true;
}

bool DataFolderFiles::Remote_CargaFichero(const QString& Path_Filename, QString& Data) const
{
    QByteArray bytes;
    const bool found = Remote_CargaFichero(Path_Filename, bytes);
    Data = AnsiToUnicode(bytes);
    return found;
}

bool DataFolderFiles::Remote_CargaDeCache(const QString& Path_Filename, QString& Data) const
{
    if (!Remote_CargaFichero(Path_Filename, Data)) {
        // The reader's missing-file message; the caller goes on with an
        // empty text.
        const QString full = resolve(RuleB, Path_Filename);
        CallBeep();
        CallMessageDlgChoice(QCoreApplication::applicationName(),
                             QStringLiteral("ERROR FileToString: File Not exists: ")
                                 + u'"' + (full.isEmpty() ? Path_Filename : QDir::toNativeSeparators(full)) + u'"',
                             QStringLiteral("Aceptar"), 1, false);
    }
    return true;
}

QString DataFolderFiles::Remote_CargaDeCache(const QString& Path_Filename) const
{
    QFile file(resolve(RuleC, Path_Filename));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return AnsiToUnicode(file.readAll());
}

bool DataFolderFiles::Remote_ColocaEnCacheBytes(const QString&, bool) const
{
    return true;
}

bool DataFolderFiles::Remote_FileCopy(const QString& pOrigen, const QString& pDestino) const
{
    const QString from = resolve(RuleC, pOrigen);
    const QString to = resolve(RuleC, pDestino);
    if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isFile())
        return false;
    MakeOwnerOnlyPath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    QFile::copy(from, to);
    SetOwnerOnly(to);
    wire::SetFileAgeOf(to, wire::FileAgeOf(from));
    return QFileInfo::exists(to);
}

QString DataFolderFiles::Remote_HacerDir(const QString& Path_Filtro, bool Excluir0Bytes) const
{
    const QString full = resolve(RuleB, Path_Filtro);
    if (full.isEmpty())
        return {};
    return LocalDataFolderFiles(m_root).hacerDir(full, Excluir0Bytes);
}

bool DataFolderFiles::BorrarFichero_CeroBytes(const QString& Path_FileName) const
{
    return Remote_GrabaFicheroBytes(Path_FileName, QByteArray());
}
