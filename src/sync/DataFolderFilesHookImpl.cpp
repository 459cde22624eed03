#include "sync/DataFolderFilesHookImpl.h"

#include "core/DateText.h"
#include "sync/LinkProtocol.h"

QString DataFolderFilesHookImpl::hacerDir(const QString& pathMask, bool excluir0Bytes)
{
    return m_files.Remote_HacerDir(pathMask, excluir0Bytes);
}

bool DataFolderFilesHookImpl::fileExists(const QString& path, bool excluir0Bytes)
{
    return m_files.Remote_FileExists(path, excluir0Bytes);
}

bool DataFolderFilesHookImpl::deleteFile(const QString& path)
{
    return m_files.Remote_DeleteFile(path);
}

TDateTime DataFolderFilesHookImpl::fileDate(const QString& path)
{
    const qint32 age = m_files.Remote_GetFileAge(path);
    if (age == -1)
        return 0;
    return FromQDateTime(wire::UtcFromFileAge(age).toLocalTime());
}

bool DataFolderFilesHookImpl::cargaFicheroBytes(const QString& path, QByteArray& bytes)
{
    return m_files.Remote_CargaFichero(path, bytes);
}

void DataFolderFilesHookImpl::grabaFicheroBytes(const QString& path, const QByteArray& bytes)
{
    m_files.Remote_GrabaFicheroBytes(path, bytes);
}
