#pragma once
// The style files of the dialogs that keep named sets of their settings:
// "Recursos\<name>.<extension>", one per style, holding the style's text in
// the ANSI code page. The unnamed style ("Recursos\.<extension>") keeps a
// dialog's last-used settings and is never listed nor synchronised; a deleted
// style is a file of 0 bytes registered for synchronisation, so that the
// deletion reaches the other computers. Every file access goes through the
// data-folder file operations.

#include <QByteArray>
#include <QString>

// What the style files need of the data-folder file operations. Paths are
// relative to the program folder, with "\" as the folder separator.
class StyleFileOperations
{
public:
    virtual ~StyleFileOperations() = default;
    // `Remote_HacerDir`: the names of the files matching the mask, each followed by "|".
    virtual QString hacerDir(const QString& pathMask, bool excluir0Bytes) = 0;
    // `Remote_FileExists`.
    virtual bool fileExists(const QString& path, bool excluir0Bytes) = 0;
    // `Remote_ColocaEnCacheBytes` then `Remote_CargaDeCache`: false when the
    // file cannot be had.
    virtual bool cargaFichero(const QString& path, QByteArray& bytes) = 0;
    // `Remote_GrabaFicheroBytes`: writes the file, creating its folder; raises on failure.
    virtual void grabaFicheroBytes(const QString& path, const QByteArray& bytes) = 0;
    // `RegistrarFicheroParaSincro`.
    virtual void registrarFicheroParaSincro(const QString& path) = 0;
};

// The style-file operations of the process: the shell registers them at
// start-up. Until then nothing is listed and a write raises an error that
// says the style files are not available.
void SetStyleFileOperations(StyleFileOperations* operations);
StyleFileOperations& StyleFileOperationsOfTheRun();

class StyleFiles
{
public:
    StyleFiles(StyleFileOperations& files, const QString& extension) : m_files(files), m_extension(extension) {}

    // "Recursos\" + name + "." + extension.
    QString Path(const QString& name) const;
    // The names of the non-empty style files, each followed by "|", beginning
    // with a lone "|" when the unnamed style exists.
    QString ObtenerLista() const;
    // The names of the list, one per line (CR LF), without empty lines.
    QString ObtenerListaConCR() const;
    // The style's text; empty when the file does not exist (an empty file gives empty text).
    QString CargarEnString(const QString& name) const;
    // Whether the style's file exists; with excluir0Bytes a deleted style counts as absent.
    bool Existe(const QString& name, bool excluir0Bytes) const;
    // Writes the style; a named style is registered for synchronisation.
    void Guardar(const QString& name, const QString& content);
    // Leaves an empty file in the style's place, registered when named.
    void Borrar(const QString& name);

    // A typed style name as a file name: trimmed, and every character that
    // cannot be in a file name dropped ("Mi estilo: 2" gives "Mi estilo 2").
    static QString NombreDeFichero(const QString& typed);

private:
    StyleFileOperations& m_files;
    QString m_extension;
};
