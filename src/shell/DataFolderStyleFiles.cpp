#include "shell/DataFolderStyleFiles.h"

#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"

QString DataFolderStyleFiles::hacerDir(const QString& pathMask, bool excluir0Bytes)
{
    return m_files.hacerDir(pathMask, excluir0Bytes);
}

bool DataFolderStyleFiles::fileExists(const QString& path, bool excluir0Bytes)
{
    return m_files.fileExists(path, excluir0Bytes);
}

bool DataFolderStyleFiles::cargaFichero(const QString& path, QByteArray& bytes)
{
    return m_files.cargaFicheroBytes(path, bytes);
}

void DataFolderStyleFiles::grabaFicheroBytes(const QString& path, const QByteArray& bytes)
{
    m_files.grabaFicheroBytes(path, bytes);
}

void DataFolderStyleFiles::registrarFicheroParaSincro(const QString& path)
{
    m_facade.RegistrarFicheroParaSincro(path);
}
