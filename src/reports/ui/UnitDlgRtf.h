#pragma once
// The rich-text editor of the advice sheets: the shared editing widget over
// one file, loaded as rich text (or plain text when it is not RTF) and
// written as RTF only when the user confirms.

#include <QDialog>
#include <QString>

class ShellContext;
class TRichTextEditor;

class TDlgRtf : public QDialog
{
public:
    explicit TDlgRtf(QWidget* parent = nullptr);
    // The text snippets ("Recursos\*.PDT", plain Windows-1252 text) of the
    // editor's context menu, through the shell's template menu; each snippet
    // written is registered for synchronisation.
    void UsarFragmentos(ShellContext& context);

    TRichTextEditor* Notas = nullptr;
    QString CurrentFileName;

    // Loads the file; false when it cannot be read.
    bool Cargar(const QString& file);
    // Writes the text as RTF to CurrentFileName; false when it cannot be written.
    bool Guardar();
};
