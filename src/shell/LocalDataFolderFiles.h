#pragma once
// The data-folder file operations on the local data folders under the
// program folder: what the facade uses when the synchronisation module has
// not registered its own.

#include "shell/ModuleHooks.h"

class LocalDataFolderFiles : public DataFolderFilesHook
{
public:
    explicit LocalDataFolderFiles(const QString& programFolder);

    QString hacerDir(const QString& pathMask, bool excluir0Bytes) override;
    bool fileExists(const QString& path, bool excluir0Bytes) override;
    bool deleteFile(const QString& path) override;
    TDateTime fileDate(const QString& path) override;
    bool cargaFicheroBytes(const QString& path, QByteArray& bytes) override;
    void grabaFicheroBytes(const QString& path, const QByteArray& bytes) override;

    // The absolute path of a path given absolute or relative to the program
    // folder, with "\" read as the folder separator; empty when the path
    // leaves the program folder (through "..").
    QString absolutePath(const QString& path) const;
    // The same for any program folder: a path that does not begin with the
    // folder (ignoring case) is taken relative to it, a leading separator
    // included, and the result must lie inside the folder, also once its
    // symbolic links are resolved.
    static QString InsideProgramFolder(const QString& programFolder, const QString& path);

private:
    QString m_programFolder;
};
