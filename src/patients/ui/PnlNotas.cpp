/*
 * Edits a patient's notes, kept as a file of the data folder, in a rich-text control. Load reads
 * the file into the document, adds the day's heading and places the caret; Store writes the
 * document back, narrows the file's permissions and posts the card. The editor's
 * EditandoNotasPrivadas picks private or ordinary notes and has to be the same in Load and Store,
 * since both pass it on to choose the file. The constructor connects the text control's template
 * commands to the shell's menus.
 */
#include "patients/ui/PnlNotas.h"

#include "core/Errors.h"
#include "core/ui/DialogSupport.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/ui/SharedChoiceMenus.h"
#include "shell/ui/UnitFrmMDI.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

TPnlNotas::TPnlNotas(TDlgEditComun& editor) : m_editor(editor)
{
    setObjectName(QStringLiteral("PnlNotas"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    Editor = new TRichTextEditor(this);
    Notas = Editor->Notas;
    column->addWidget(Editor, 1);
    Editor->Tra = [this](const QString& s) { return m_editor.Tra(s); };
    ChooseTemplate = [this](tMenuPlantilla mode) -> QString {
        // The main window's menus are used when it has them; otherwise a set is built that lives
        // for this one call.
        auto* mdi = qobject_cast<TFrmMDI*>(DlgMainWindow());
        if (!mdi || !mdi->Choices) {
            SharedChoiceMenus own(m_editor.Context(), this);
            return own.MenuPlantilla(QStringLiteral("Plantilla Texto"), TemplateFilter(), mode, Notas);
        }
        return mdi->Choices->MenuPlantilla(QStringLiteral("Plantilla Texto"), TemplateFilter(), mode, Notas);
    };
    // ChooseTemplate is looked up at each call, so a replacement set later takes effect. If it is
    // unset, the result is an empty path.
    Editor->ChooseTemplate = [this](bool save) {
        return ChooseTemplate ? ChooseTemplate(save ? tMenuPlantilla::mmGuardar : tMenuPlantilla::mmAbrir) : QString();
    };
    Editor->TemplateExists = [this] {
        // QFileInfo splits the filter into the folder Recursos and the pattern "*.PDT", which
        // entryList then matches against plain files.
        const QFileInfo filter(TemplateFilter());
        return !QDir(filter.path()).entryList({filter.fileName()}, QDir::Files).isEmpty();
    };
    // A template written is registered for synchronisation with the data server.
    Editor->TemplateSaved = [this](const QString& path) { m_editor.Context().facade().RegistrarFicheroParaSincro(path); };
}

bool TPnlNotas::KeyDown(QObject* receiver, QKeyEvent* key)
{
    // Key events may arrive at the text control or at its viewport, so both count as the notes.
    if (receiver != Notas && receiver != Notas->viewport())
        return false;
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    QTextCursor c = Notas->textCursor();
    // A line separator stays within the paragraph, while insertBlock starts a new one.
    if (key->modifiers() & Qt::ShiftModifier)
        c.insertText(QString(QChar::LineSeparator));
    else
        c.insertBlock();
    // textCursor returned a copy, so it must be set back for the visible caret to follow.
    Notas->setTextCursor(c);
    Notas->ensureCursorVisible();
    return true;
}

QString TPnlNotas::patientId() const
{
    if (m_editor.sID != QStringLiteral("0") && !m_editor.sID.isEmpty())
        return m_editor.sID;
    return QString::number(m_editor.Context().facade().IdPacienteActual());
}

QString TPnlNotas::TemplateFilter() const
{
    return QDir(m_editor.Context().dataRoot()).filePath(QStringLiteral("Recursos/*.PDT"));
}

void TPnlNotas::Load(TDlgEditComun& editor)
{
    Editor->Translate();
    Notas->moveCursor(QTextCursor::Start);
    Notas->clear();
    QTextDocument& doc = *Notas->document();
    if (DataFolderFilesHook* files = editor.Context().moduleHooks().dataFolderFiles) {
        try {
            PatientNotes::Read(*files, patientId(), editor.EditandoNotasPrivadas, doc);
        } catch (const Q11Error&) {
            // A file that cannot be read leaves the notes empty; saving
            // replaces it.
            doc.clear();
        }
    }
    QFont base(QStringLiteral("Arial"));
    base.setPointSize(10);
    doc.setDefaultFont(base);
    const QString heading =
        PatientNotes::Heading(editor.Now(), [&editor](const QString& t) { return editor.Tra(t); });
    // A negative result gives no caret position, and the caret then goes to the start.
    const int caret = PatientNotes::AddDailyHeading(doc, heading);
    QTextCursor c(&doc);
    c.setPosition(caret >= 0 ? caret : 0);
    Notas->setTextCursor(c);
    // The heading and font set above do not count as the user's changes.
    doc.setModified(false);
    Editor->Reset();
    Editor->NotasChange();
}

// Load shows empty notes when the folder hook is absent, but saving throws, so that text is not
// lost silently.
void TPnlNotas::Store(TDlgEditComun& editor)
{
    DataFolderFilesHook* files = editor.Context().moduleHooks().dataFolderFiles;
    if (!files)
        throw AppError(editor.Tra(QStringLiteral("La carpeta de datos no está disponible.")));
    const QString id = patientId();
    PatientNotes::Write(*files, id, editor.EditandoNotasPrivadas, *Notas->document());
    // Owner-only: the scrambling is no protection against other users of
    // the computer.
    const QString path = QDir(editor.Context().dataRoot())
                             .filePath(QString(PatientNotes::FileName(id, editor.EditandoNotasPrivadas)).replace(u'\\', u'/'));
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (PatientFilePageHook* page = editor.Context().moduleHooks().filePage)
        page->relayout();
    // The card written back unchanged moves its change stamp, so that
    // synchronisation carries the notes along.
    RecordFacade& facade = editor.Context().facade();
    const QString card = facade.GetReg(id);
    if (!card.isEmpty())
        facade.PostReg(id, card, false);
}
