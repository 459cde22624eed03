#pragma once
// The data-folder file operations (`Remote_*`): files of the data folders
// addressed by paths relative to the data root ("Datos\123_NOTAS.TXE"), the
// same paths that name them in the account on the data server. Three rules
// put the data root in front of a path:
//   A: unless the path contains the data root anywhere (ignoring case);
//   B: unless the path begins with the data root (ignoring case);
//   C: always.
// Whatever the rule gives must lie inside the data root: paths arrive from
// other computers through the synchronisation, so a path that would leave it
// (through "..", or an absolute path elsewhere) names no file here.
//
// A file's age is the packed UTC date and time of its last change (-1 when
// missing); a file of 0 bytes counts as deleted for synchronisation.

#include <QByteArray>
#include <QString>

class DataFolderFiles
{
public:
    enum Rule { RuleA, RuleB, RuleC };

    // The data root: the program's folder.
    explicit DataFolderFiles(const QString& dataRoot);
    QString dataRoot() const { return m_root; }

    // The path as the rule makes it, "\" read as "/", before the confinement.
    static QString ApplyRule(const QString& dataRoot, Rule rule, const QString& path);
    // The path the rule makes when it stays inside the data root; else empty.
    QString resolve(Rule rule, const QString& path) const;

    bool Remote_FileExists(const QString& Path_FileName, bool Excluir0Bytes) const;
    qint32 Remote_GetFileAge(const QString& Path_Filename) const;
    bool Remote_SetFileAge(const QString& Path_Filename, qint32 fa) const;
    bool Remote_DeleteFile(const QString& Path_FileName) const;
    // Raises AppError when the file system refuses the write.
    bool Remote_GrabaFicheroBytes(const QString& Path_FileName, const QByteArray& Data) const;
    bool Remote_CargaFichero(const QString& Path_Filename, QByteArray& Data) const;
    bool Remote_CargaFichero(const QString& Path_Filename, QString& Data) const;
    bool Remote_CargaDeCache(const QString& Path_Filename, QString& Data) const;
    QString Remote_CargaDeCache(const QString& Path_Filename) const;
    bool Remote_ColocaEnCacheBytes(const QString& Path_Filename, bool Reload) const;
    bool Remote_FileCopy(const QString& pOrigen, const QString& pDestino) const;
    QString Remote_HacerDir(const QString& Path_Filtro, bool Excluir0Bytes) const;
    // Writes the file empty: the form in which a file counts as deleted.
    bool BorrarFichero_CeroBytes(const QString& Path_FileName) const;

private:
    QString m_root; // with a closing "/"
};
