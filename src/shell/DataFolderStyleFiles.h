#pragma once
// The style files of the dialogs over the shell's data-folder file
// operations and its registration of files for synchronisation. The start-up
// hands one instance to `TPatronDlgConEstilos::SetStyleFileOperations`.

#include "uikit/StyleFiles.h"

class DataFolderFilesHook;
class RecordFacade;

class DataFolderStyleFiles : public StyleFileOperations
{
public:
    DataFolderStyleFiles(DataFolderFilesHook& files, RecordFacade& facade) : m_files(files), m_facade(facade) {}

    QString hacerDir(const QString& pathMask, bool excluir0Bytes) override;
    bool fileExists(const QString& path, bool excluir0Bytes) override;
    bool cargaFichero(const QString& path, QByteArray& bytes) override;
    void grabaFicheroBytes(const QString& path, const QByteArray& bytes) override;
    void registrarFicheroParaSincro(const QString& path) override;

private:
    DataFolderFilesHook& m_files;
    RecordFacade& m_facade;
};
