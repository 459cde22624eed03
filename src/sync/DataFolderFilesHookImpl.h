#pragma once
// The data-folder file operations as the shell's hook sees them.

#include "shell/ModuleHooks.h"
#include "sync/DataFolderFiles.h"

class DataFolderFilesHookImpl : public DataFolderFilesHook
{
public:
    explicit DataFolderFilesHookImpl(const QString& dataRoot) : m_files(dataRoot) {}

    QString hacerDir(const QString& pathMask, bool excluir0Bytes) override;
    bool fileExists(const QString& path, bool excluir0Bytes) override;
    bool deleteFile(const QString& path) override;
    TDateTime fileDate(const QString& path) override;
    bool cargaFicheroBytes(const QString& path, QByteArray& bytes) override;
    void grabaFicheroBytes(const QString& path, const QByteArray& bytes) override;

private:
    DataFolderFiles m_files;
};
