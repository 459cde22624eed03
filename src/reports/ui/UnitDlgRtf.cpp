#include "reports/ui/UnitDlgRtf.h"

#include "platform/richtext/RtfCodec.h"
#include "uikit/ui/RichTextEditor.h"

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
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Guardar())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TDlgRtf::Cargar(const QString& file)
{
    CurrentFileName = file;
    setWindowTitle(QFileInfo(file).completeBaseName());
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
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
