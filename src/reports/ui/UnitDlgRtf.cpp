/*
 * Edits one rich-text file in a dialog. Cargar remembers the file name and fills the shared editor
 * from it, and the OK button calls Guardar, which writes back to that same name. UsarFragmentos
 * must be called separately to connect the editor's snippet menu to the shell.
 */
#include "reports/ui/UnitDlgRtf.h"

#include "platform/richtext/RtfCodec.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/ui/SharedChoiceMenus.h"
#include "uikit/ui/RichTextEditor.h"

#include <QDir>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QTextEdit>
#include <QVBoxLayout>

TDlgRtf::TDlgRtf(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgRtf"));
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);
    Notas = new TRichTextEditor(this);
    layout->addWidget(Notas, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // The dialog closes only when the write succeeded; after a failure it stays open with the text
    // still in the editor.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Guardar())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TDlgRtf::UsarFragmentos(ShellContext& context)
{
    const QString filtro = QDir(context.dataRoot()).filePath(QStringLiteral("Recursos/*.PDT"));
    // The callbacks hold the context by reference, so it must outlive this dialog.
    Notas->ChooseTemplate = [this, &context, filtro](bool save) {
        SharedChoiceMenus menus(context, this);
        return menus.MenuPlantilla(QStringLiteral("Plantilla Texto"), filtro, save ? tMenuPlantilla::mmGuardar : tMenuPlantilla::mmAbrir,
                                   Notas->Notas);
    };
    Notas->TemplateExists = [filtro] {
        const QFileInfo filter(filtro);
        // Empty files don't count, so a folder with only zero-byte snippets gives false.
        for (const QFileInfo& file : QDir(filter.path()).entryInfoList({filter.fileName()}, QDir::Files))
            if (file.size() > 0)
                return true;
        return false;
    };
    Notas->TemplateSaved = [&context](const QString& path) { context.facade().RegistrarFicheroParaSincro(path); };
}

bool TDlgRtf::Cargar(const QString& file)
{
    CurrentFileName = file;
    setWindowTitle(QFileInfo(file).completeBaseName());
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Latin-1 maps each byte to one character of the same value, so no byte is lost before
    // LoadStoredText interprets the content.
    RichText::LoadStoredText(QString::fromLatin1(f.readAll()), *Notas->Notas->document());
    return true;
}

bool TDlgRtf::Guardar()
{
    QFile f(CurrentFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = RichText::DocumentToRtf(*Notas->Notas->document()).toLatin1();
    return f.write(bytes) == bytes.size();
}
