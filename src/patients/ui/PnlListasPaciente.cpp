/*
 * Shows the current patient's attachments, cash entries and appointments as three grids, and adds,
 * opens or edits, and deletes single records from them. The refresh of a section reads its records
 * into m_rows and passes them in the same order to setRows, so a grid row number is also an index
 * into m_rows. A change is written at once through the record facade or a module hook; afterChange
 * then reloads the patient and reads the list again. Attachments also keep a stamp for files
 * opened since Load, which the closing check compares with the file's date. The constructors only
 * build widgets, so a section stays empty until Load.
 */
#include "patients/ui/PnlListasPaciente.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/ui/MessageDlgChoice.h"
#include "platform/ini/IniFile.h"
#include "platform/os/FileAccess.h"
#include "platform/text/AnsiCodec.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/ui/MainWindowLookup.h"
#include "shell/ui/UnitFrmMDI.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStringEncoder>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace PatientLists;

namespace {

// Sets the painted state and Qt's own enabled flag together, since Usable reads the first and Qt's
// click handling the second. If only one were changed, a button could look disabled and still
// click, or the reverse.
void SetEnabled(PaintedImageButton* b, bool on)
{
    b->BtnState = on ? PaintedButtonState::AtRest : PaintedButtonState::Disabled;
    b->setEnabled(on);
    b->RepaintButton();
}

// Lets an action check its button's state for itself: a double click on the grid, or a direct
// call, reaches the action without passing through the button.
bool Usable(const PaintedImageButton* b)
{
    return b->BtnState != PaintedButtonState::Disabled;
}

} // namespace

// ---- shared --------------------------------------------------------------

TPnlListaPaciente::TPnlListaPaciente(TDlgEditComun& editor, const QString& name, const QStringList& buttons,
                                     const QString& grid, const QStringList& columns)
    : m_editor(editor)
{
    setObjectName(name);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_buttons = new QHBoxLayout;
    // value() gives an empty name when the list is short, so a missing entry leaves a nameless
    // button instead of an out-of-range read.
    BtnAdd = new PaintedImageButton(buttons.value(0), this);
    BtnEdit = new PaintedImageButton(buttons.value(1), this);
    BtnDelete = new PaintedImageButton(buttons.value(2), this);
    for (PaintedImageButton* b : {BtnAdd, BtnEdit, BtnDelete}) {
        b->setMinimumSize(120, 30);
        m_buttons->addWidget(b);
    }
    m_buttons->addStretch(1);
    // The button row is item 0 of the column and the grid becomes item 1. The attachments section
    // relies on this when it inserts its filter row at position 1, which pushes the grid down to
    // 2.
    m_column->addLayout(m_buttons);
    Grd = new QTableWidget(0, int(columns.size()), this);
    Grd->setObjectName(grid);
    Grd->verticalHeader()->hide();
    Grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grd->setSelectionMode(QAbstractItemView::SingleSelection);
    // The text column takes the room the others leave.
    for (int c = 0; c < Grd->columnCount(); ++c)
        Grd->horizontalHeader()->setSectionResizeMode(c, c == 1 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    Grd->setMinimumSize(460, 260);
    m_column->addWidget(Grd, 1);
    // Moving the current cell rechecks the buttons. Filling an empty list moves no cell, which is
    // why setRows also calls rowsChanged itself.
    connect(Grd, &QTableWidget::currentCellChanged, this, [this] { rowsChanged(); });
    // The default question, replaceable from outside. Callers go on only when it returns 1.
    ConfirmDelete = [this](const QString& title, const QString& text, const QString& buttons) {
        SetDialogAnchorFrom(BtnDelete);
        return CallMessageDlgChoice(title, text, buttons, 2, false);
    };
}

// Asked of the facade on each call and not stored, so the section follows the patient that is
// current at that moment.
QString TPnlListaPaciente::patientId() const
{
    return QString::number(m_editor.Context().facade().IdPacienteActual());
}

// The id travels in the UserRole data of the first column's item, where setRows puts it; the
// visible text of that cell is only the date.
QString TPnlListaPaciente::CurrentId() const
{
    const int r = Grd->currentRow();
    QTableWidgetItem* item = r >= 0 ? Grd->item(r, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Looks the id up row by row. When it is not found, the current row number is kept within the new
// bounds: row 4 in a list of 3 rows becomes qBound(0, 4, 2) = 2, and -1 (no row) becomes 0. An
// empty grid is left alone.
void TPnlListaPaciente::SelectId(const QString& id)
{
    const int keep = Grd->currentRow();
    for (int r = 0; r < Grd->rowCount(); ++r)
        if (Grd->item(r, 0)->data(Qt::UserRole).toString() == id) {
            Grd->setCurrentCell(r, 0);
            return;
        }
    if (Grd->rowCount() > 0)
        Grd->setCurrentCell(qBound(0, keep, Grd->rowCount() - 1), 0);
}

// Field 0 of each row is the id and is not shown; field c goes to grid column c - 1, so {id, date,
// text} fills columns 0 and 1. Each row needs at least one shown cell, because the id hangs on the
// first one and SelectId reads that item without a null check.
void TPnlListaPaciente::setRows(const QList<QStringList>& rows)
{
    // Dropping to zero rows first deletes the old items, so no cell or id of the previous list
    // survives in a row that is filled again.
    Grd->setRowCount(0);
    Grd->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 1; c < rows[r].size() && c - 1 < Grd->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            if (c == 1)
                item->setData(Qt::UserRole, rows[r][0]);
            Grd->setItem(r, c - 1, item);
        }
    }
    if (Grd->rowCount() > 0)
        Grd->setCurrentCell(0, 0);
    // Needed for the empty list, where the current cell may not move and no signal would disable
    // the edit and delete buttons.
    rowsChanged();
}

void TPnlListaPaciente::rowsChanged()
{
    const bool rows = Grd->rowCount() > 0;
    SetEnabled(BtnEdit, rows);
    SetEnabled(BtnDelete, rows);
}

// With an id, the selection follows that record even if the new order moved it. With an empty id
// the row number is kept: after deleting row 2 of 5, the record that followed it is selected;
// after deleting the last row, 4, the bound gives row 3.
void TPnlListaPaciente::afterChange(const QString& selectId)
{
    // Read before refresh, because setRows puts the current cell back on row 0.
    const int keep = Grd->currentRow();
    RecordFacade& facade = m_editor.Context().facade();
    // The reload comes before refresh: the cash section shows the balance held in the file page's
    // state, and would otherwise show the one from before the change.
    facade.CargarPacienteID(patientId(), true);
    refresh();
    if (!selectId.isEmpty())
        SelectId(selectId);
    else if (Grd->rowCount() > 0)
        Grd->setCurrentCell(qBound(0, keep, Grd->rowCount() - 1), 0);
}

// The text in `what` becomes the translated title; the message itself is the same for every
// caller.
void TPnlListaPaciente::notAvailable(const QString& what)
{
    CallMessageDlgChoice(m_editor.Tra(what), m_editor.Tra(QStringLiteral("Esta función no está disponible.")), QString(),
                         1, false);
}

// ---- attachments ---------------------------------------------------------

TPnlFicherosAdjuntos::TPnlFicherosAdjuntos(TDlgEditComun& editor)
    : TPnlListaPaciente(editor, QStringLiteral("PnlFicherosAdjuntos"),
                        {QStringLiteral("BtnAdjuntos"), QStringLiteral("BtnAbrirAdjunto"), QStringLiteral("BtnBorrarAdjunto")},
                        QStringLiteral("GrdAdjuntos"), {QStringLiteral("Fecha"), QStringLiteral("Fichero")})
{
    auto* filterRow = new QHBoxLayout;
    auto* lblFiltro = new QLabel(this);
    lblFiltro->setObjectName(QStringLiteral("LblFiltroAdjuntos"));
    lblFiltro->setText(editor.Tra(QStringLiteral("Texto Filtro")));
    TxtFiltroAdjuntos = new QLineEdit(this);
    TxtFiltroAdjuntos->setObjectName(QStringLiteral("TxtFiltroAdjuntos"));
    filterRow->addWidget(lblFiltro);
    filterRow->addWidget(TxtFiltroAdjuntos, 1);
    m_column->insertLayout(1, filterRow);
    LblAviso = new QLabel(this);
    LblAviso->setWordWrap(true);
    m_column->addWidget(LblAviso);
    // Each change of the filter text reads the list again, and refresh keeps the selected
    // attachment if the filter still lets it through.
    connect(TxtFiltroAdjuntos, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(BtnAdd, &PaintedImageButton::clicked, this, [this] { Anadir(); });
    connect(BtnEdit, &PaintedImageButton::clicked, this, [this] { Abrir(); });
    connect(BtnDelete, &PaintedImageButton::clicked, this, [this] { Borrar(); });
    connect(Grd, &QTableWidget::cellDoubleClicked, this, [this] { Abrir(); });

    // `enables` holds one flag per item, split by bars. Only "F" disables an entry; a missing flag
    // reads as an empty string and leaves it enabled. The result is the 1-based entry that
    // AnadirDesde expects.
    ChooseAddEntry = [this](const QStringList& items, const QString& enables) {
        TDlgMenu* menu = DlgMenu();
        menu->ResetMenu();
        const QStringList flags = enables.split(u'|');
        for (qsizetype i = 0; i < items.size(); ++i)
            menu->AddMenu(items[i], flags.value(i) != QStringLiteral("F"), QStringLiteral("Carpeta+_Añadir"), QString());
        menu->ColocaSegunControl(BtnAdd, TAlign::alRight);
        return menu->ExecuteListas(this);
    };
    AskName = [this](QString& name) {
        TDlgEdit* dlg = DlgEdit();
        dlg->SoloCaracteresDeFileName = true;
        dlg->ColocaSegunControl(BtnAdd, TAlign::alRight);
        return dlg->Texto(m_editor.Tra(QStringLiteral("Guardar como...")),
                          m_editor.Tra(QStringLiteral("Escriba un nombre para el fichero")), name);
    };
    ChooseFile = [this](bool images, const QString& folder) {
        const QString filter = images ? m_editor.Tra(QStringLiteral("Ficheros de Imágenes")) + QStringLiteral(" (*.jpg *.bmp *.jpeg *.JPG *.BMP *.JPEG)")
                                      : m_editor.Tra(QStringLiteral("Todos los ficheros")) + QStringLiteral(" (*)");
        return QFileDialog::getOpenFileName(this, QString(), folder, filter);
    };
    // The returned bool matters: Abrir shows its error message when the system could not open the
    // path.
    OpenWithSystem = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    OpenDiet = [this](const QString& relativeName) {
        if (TFrmMDI* mdi = FindMainWindow())
            mdi->AbrirVelmora(relativeName, false, false);
        else
            notAvailable(QStringLiteral("Abrir..."));
    };
}

// Starts a new showing of the section: the filter is emptied and the stamps of an earlier showing
// are forgotten, so the closing check covers only files opened from now on.
void TPnlFicherosAdjuntos::Load(TDlgEditComun& editor)
{
    // With signals on, clear() would run refresh through textChanged, before the headers are set
    // and again at the end. Blocking them leaves the single refresh below.
    TxtFiltroAdjuntos->blockSignals(true);
    TxtFiltroAdjuntos->clear();
    TxtFiltroAdjuntos->blockSignals(false);
    m_openedAges.clear();
    Grd->setHorizontalHeaderLabels({editor.Tra(QStringLiteral("Fecha")), editor.Tra(QStringLiteral("Fichero"))});
    editor.TraHintsAndAutoSize(BtnAdd, QStringLiteral("Añadir nuevo..."));
    editor.TraHintsAndAutoSize(BtnEdit, QStringLiteral("Abrir..."));
    editor.TraHintsAndAutoSize(BtnDelete, QStringLiteral("Eliminar..."));
    LblAviso->setText(editor.Tra(QStringLiteral("Str_0001"),
                                 QStringLiteral("Mantenga esta ventana abierta mientras edita ficheros adjuntos.")));
    refresh();
}

// The selected id is taken before the rows are replaced and looked up afterwards, so typing in the
// filter does not lose the selection while that attachment is still listed.
void TPnlFicherosAdjuntos::refresh()
{
    const QString keep = CurrentId();
    m_rows = Attachments(m_editor.Context().facade(), patientId(), TxtFiltroAdjuntos->text());
    QList<QStringList> rows;
    for (const Attachment& a : m_rows)
        rows << QStringList{a.id, a.fecha > 0 ? ShortDateText(a.fecha) : QString(), a.texto};
    setRows(rows);
    if (!keep.isEmpty())
        SelectId(keep);
}

// Decides from the file name and the patient whether the attachment goes to the program's own diet
// window, to its folder in the system, or to the system's program for that file. The row is
// checked against m_rows because that list is indexed directly.
void TPnlFicherosAdjuntos::Abrir()
{
    if (!Usable(BtnEdit) || Grd->currentRow() < 0 || Grd->currentRow() >= m_rows.size())
        return;
    const Attachment& a = m_rows[Grd->currentRow()];
    const auto fail = [this] {
        CallMessageDlgChoice(m_editor.Tra(QStringLiteral("304"), QStringLiteral("El Fichero no se pudo abrir")),
                             m_editor.Tra(QStringLiteral("305"), QStringLiteral("Posiblemente el fichero está en uso o ya no existe.")),
                             m_editor.Tra(QStringLiteral("Cerrar")), 1, false);
    };
    const OpenAction action = DecideOpen(a.file, patientId());
    DataFolderFilesHook* files = m_editor.Context().moduleHooks().dataFolderFiles;
    const QString relative = QStringLiteral("Datos\\") + a.file;
    // A refused name, an absent file hook and a file that is not there all end in the same
    // message, before a stamp is taken. The closing check can therefore count on the hook having
    // existed for each stamped file.
    if (action == OpenAction::Refuse || !files || !files->fileExists(relative, true)) {
        fail();
        return;
    }
    // The stamp is taken the first time only: closing compares it.
    if (!m_openedAges.contains(a.id))
        m_openedAges.insert(a.id, a.fileAge > 0 ? a.fileAge : files->fileDate(relative));
    const QString full = QDir(m_editor.Context().dataRoot()).filePath(QStringLiteral("Datos/") + a.file);
    // The stamp has to be in place before anything is launched: taken later, it could already
    // include a change saved by the other program, and the closing check would see no difference.
    switch (action) {
    case OpenAction::OpenDiet:
        OpenDiet(relative);
        break;
    case OpenAction::OpenFolder:
        if (!OpenWithSystem(QFileInfo(full).absolutePath()))
            fail();
        break;
    default:
        if (!OpenWithSystem(full))
            fail();
        break;
    }
}

// The question names the date and text of the record, so the user can tell which one goes. Any
// answer but 1 leaves everything as it was.
void TPnlFicherosAdjuntos::Borrar()
{
    if (!Usable(BtnDelete) || Grd->currentRow() < 0 || Grd->currentRow() >= m_rows.size())
        return;
    const Attachment& a = m_rows[Grd->currentRow()];
    const QString text =
        m_editor.Tra(QStringLiteral("139"), QStringLiteral("Esta seguro que desea borrar el Fichero Adjunto siguiente"))
        + QStringLiteral(":\n")
        + DeletionDetails({{m_editor.Tra(QStringLiteral("Fecha")), a.fecha > 0 ? ShortDateText(a.fecha) : QString()},
                           {m_editor.Tra(QStringLiteral("Texto")), a.texto}});
    const QString buttons = m_editor.Tra(QStringLiteral("140"), QStringLiteral("Sí=Borra el fichero.|No=No Borra el fichero.|"));
    if (ConfirmDelete(m_editor.Tra(QStringLiteral("Borrar Fichero Adjunto")), text, buttons) != 1)
        return;
    m_editor.Context().facade().BorraRegistroYRelacionados(a.id);
    // Without this the closing check would still look up a deleted record. Both uses of `a` must
    // stay above afterChange, since `a` refers into m_rows and refresh replaces that list.
    m_openedAges.remove(a.id);
    afterChange(QString());
}

// Offers the five sources; the two clipboard entries are enabled only when the clipboard holds a
// picture or text at this moment. The order of `items` and `enables` must match the entry numbers
// that AnadirDesde tests.
void TPnlFicherosAdjuntos::Anadir()
{
    const QClipboard* clip = QGuiApplication::clipboard();
    const QMimeData* mime = clip ? clip->mimeData() : nullptr;
    const bool image = mime && mime->hasImage();
    const bool text = mime && mime->hasText();
    const QStringList items{m_editor.Tra(QStringLiteral("Pegar Imagen del Portapapeles...")),
                            m_editor.Tra(QStringLiteral("Pegar Texto del Portapapeles...")),
                            m_editor.Tra(QStringLiteral("Adquirir Fichero de Imagen...")),
                            m_editor.Tra(QStringLiteral("Adquirir Fichero...")),
                            m_editor.Tra(QStringLiteral("Crear fichero desde Plantilla..."))};
    const QString enables = QStringList{image ? QStringLiteral("T") : QStringLiteral("F"),
                                        text ? QStringLiteral("T") : QStringLiteral("F"), QStringLiteral("T"),
                                        QStringLiteral("T"), QStringLiteral("T")}
                                .join(u'|');
    if (TFrmMDI* mdi = FindMainWindow()) {
        // The shell's main menu is not left open behind this one.
        if (QWidget* main = mdi->findChild<TDlgMenu*>())
            main->hide();
    }
    const int k = ChooseAddEntry(items, enables);
    // The choice is checked again against the flags, because ChooseAddEntry can be replaced and
    // might return a disabled entry. 0, for no choice, fails the range test.
    if (k >= 1 && k <= 5 && enables.split(u'|').value(k - 1) == QStringLiteral("T"))
        AnadirDesde(k);
}

// Asks for a name, writes the bytes and registers the file for the patient. Returns the file name
// without the leading "Datos\", in the form Attachment::file has, or an empty string when the user
// cancels or the name is refused; nothing is written in those cases.
QString TPnlFicherosAdjuntos::storeAttachment(const QString& base, const QString& ext, const QByteArray& bytes)
{
    RecordFacade& facade = m_editor.Context().facade();
    DataFolderFilesHook* files = m_editor.Context().moduleHooks().dataFolderFiles;
    if (!files) {
        notAvailable(QStringLiteral("Añadir nuevo..."));
        return {};
    }
    const QString prefix = facade.GetPathAdjuntosWID(patientId());
    // The proposal is given a test for names already taken, so it is checked against the patient's
    // own prefix and not against the bare name.
    QString name = ProposedName(base, ext, [&](const QString& n) { return files->fileExists(prefix + n, true); });
    if (!AskName(name))
        return {};
    // The typed name loses the characters a file name may not hold; only a
    // plain name inside the patient's prefix is written.
    name = CleanFileName(name, QChar()).trimmed();
    if (name.isEmpty())
        return {};
    // The extension is added only after the name dialog, so the typed name cannot change the file
    // type: "Nota" with ".Txt" ends as prefix + "Nota.Txt".
    const QString dest = prefix + name + ext;
    // Cuts the six characters of "Datos\", which relies on the facade's prefix beginning with that
    // folder.
    const QString fileName = dest.mid(QStringLiteral("Datos\\").size());
    // The complete name is tested, prefix included: it must belong to this patient and be a plain
    // file name. Otherwise there is only a beep and no file.
    if (!RecordFacade::IsAttachmentOf(fileName, patientId()) || !RecordFacade::IsPlainDataFileName(fileName)) {
        CallBeep();
        return {};
    }
    // An existing file is replaced only when the user says so.
    if (files->fileExists(dest, false)) {
        SetDialogAnchorFrom(BtnAdd);
        if (CallMessageDlgChoice(m_editor.Tra(QStringLiteral("Guardar como...")),
                                 m_editor.Tra(QStringLiteral("Ya existe un fichero con ese nombre. ¿Desea reemplazarlo?"))
                                     + QStringLiteral("\n") + name + ext,
                                 m_editor.Tra(QStringLiteral("Sí|No")), 2, false)
            != 1)
            return {};
    }
    // The bytes are written before the record is added, so the record is not created ahead of the
    // file it points to.
    files->grabaFicheroBytes(dest, bytes);
    facade.AgregarRegistroDeAdjunto(dest, 0);
    return fileName;
}

// Brings each source down to a base name, an extension and bytes for storeAttachment, then selects
// the new row. Entries 1 and 2 read the clipboard; 3, 4 and 5 read a file chosen by the user.
void TPnlFicherosAdjuntos::AnadirDesde(int entry)
{
    ini::IniFile& ini = m_editor.Context().appIni();
    QString stored;
    if (entry == 1 || entry == 2) {
        // Read anew, since the clipboard may have changed while the menu was open.
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        if (!mime)
            return;
        if (mime->hasText()) {
            // In the Windows ANSI code page, without a byte-order mark.
            const QByteArray bytes = UnicodeToAnsi(mime->text());
            stored = storeAttachment(m_editor.Tra(QStringLiteral("Texto")), QStringLiteral(".Txt"), bytes);
        } else if (mime->hasImage()) {
            // The picture is encoded as JPG in memory, so it reaches storeAttachment as bytes,
            // just like a file read from disk.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            qvariant_cast<QImage>(mime->imageData()).save(&buffer, "JPG");
            stored = storeAttachment(m_editor.Tra(QStringLiteral("Imagen")), QStringLiteral(".Jpg"), bytes);
        }
    } else {
        const bool images = entry == 3;
        const QString key = images ? QStringLiteral("DirImagenes") : QStringLiteral("DirAdquirirAdjunto");
        // Templates start in their fixed folder under the data root; the other two entries start
        // where the last file of their kind was picked, each under its own key.
        const QString folder = entry == 5 ? QDir(m_editor.Context().dataRoot()).filePath(QStringLiteral("Recursos/Plantillas"))
                                          : ini.ReadString(QStringLiteral("Last"), key, QString());
        const QString path = ChooseFile(images, folder);
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        // Only the last suffix counts as the extension: "informe.v2.pdf" gives the base
        // "informe.v2" and ".pdf". A file without a suffix gets no dot.
        const QFileInfo info(path);
        stored = storeAttachment(info.completeBaseName(), info.suffix().isEmpty() ? QString() : u'.' + info.suffix(),
                                 file.readAll());
        // The picture folder is remembered once the file could be read, even if naming was then
        // cancelled; the general folder only after a file was stored. Entry 5 writes nothing, as
        // its start folder is fixed.
        if (images || (entry == 4 && !stored.isEmpty()))
            ini.WriteString(QStringLiteral("Last"), key, info.absolutePath());
    }
    if (stored.isEmpty())
        return;
    // m_rows must be read again before the search below, which finds the new record by file name
    // because storeAttachment returns no record id.
    afterChange(QString());
    for (const Attachment& a : m_rows)
        if (a.file.compare(stored, Qt::CaseInsensitive) == 0) {
            // Selecting comes first, since Abrir works on the current row.
            SelectId(a.id);
            if (entry == 5)
                Abrir(); // a document made from a template opens at once
            break;
        }
}

// Runs on OK and on cancel alike, through Store and Cancel. Files that can be settled leave the
// watch list here; files still in use are gathered for one question at the end, and AbortError
// stops the closing if the user wants to wait.
void TPnlFicherosAdjuntos::CompruebaFicherosAbiertos(TDlgEditComun& editor)
{
    DataFolderFilesHook* files = editor.Context().moduleHooks().dataFolderFiles;
    RecordFacade& facade = editor.Context().facade();
    if (!files)
        return;
    QString stillOpen;
    // erase() returns the next entry, so the iterator is advanced by hand only where an entry
    // stays in the list.
    for (auto it = m_openedAges.begin(); it != m_openedAges.end();) {
        const QString reg = facade.GetReg(it.key());
        const QString file = GetRegStr(reg, QStringLiteral("File"));
        if (reg.isEmpty() || !RecordFacade::IsPlainDataFileName(file)) {
            // A record that no longer exists, or whose file name is not plain, has nothing to
            // compare or send, so its stamp is dropped.
            it = m_openedAges.erase(it);
            continue;
        }
        // A file still held by its program (a lock on it) is only reported;
        // it stays on the watch list for the next closing.
        const QString full = QDir(editor.Context().dataRoot()).filePath(QStringLiteral("Datos/") + file);
        if (QFileInfo::exists(full) && !os::CanOpenExclusively(full)) {
            stillOpen += file + u'\n';
            ++it;
            continue;
        }
        // A file changed since it was opened is written again unchanged, so
        // that synchronisation sends it.
        if (files->fileDate(QStringLiteral("Datos\\") + file) != it.value())
            facade.PostReg(it.key(), reg);
        // Reached for changed and unchanged files alike; either way this one is settled and is not
        // looked at again if the closing is cancelled.
        it = m_openedAges.erase(it);
    }
    if (stillOpen.isEmpty())
        return;
    const int answer = CallMessageDlgChoice(
        editor.Tra(QStringLiteral("306"), QStringLiteral("Ficheros Adjuntos sin actualizar")),
        editor.Tra(QStringLiteral("307"),
                   QStringLiteral("Se detectó que algunos ficheros no pudieron ser enviados al servidor, posiblemente "
                                  "por que se mantienen abiertos por sus aplicaciones. Se recomienda no cerrar esta "
                                  "ventana hasta que los ficheros esten cerrados y puedan ser enviados al servidor. "
                                  "Los ficheros son:"))
            + QStringLiteral("\n\n") + stillOpen,
        editor.Tra(QStringLiteral("308"),
                   QStringLiteral("Cerrar=Cierra la ventana y los ficheros no serán enviados al servidor|Cancelar=Cancela "
                                  "el cierre de la ventana y permite el cierre de los ficheros en sus aplicaciones|")),
        2, false);
    // The stamps of the files in use are kept on this path, so the next attempt to close checks
    // them again.
    if (answer == 2)
        throw AbortError();
    // The user closes anyway: the remaining files are given up and will not be reported again.
    m_openedAges.clear();
}

// ---- cash entries --------------------------------------------------------

TPnlApuntesDeCaja::TPnlApuntesDeCaja(TDlgEditComun& editor)
    : TPnlListaPaciente(editor, QStringLiteral("PnlApuntesDeCaja"),
                        {QStringLiteral("BtnAnadirApunte"), QStringLiteral("BtnEditarApunte"), QStringLiteral("BtnBorrarApunte")},
                        QStringLiteral("GrdCaja"),
                        {QStringLiteral("Fecha"), QStringLiteral("Concepto"), QStringLiteral("Debe"), QStringLiteral("Paga")})
{
    LbSaldo = new QLabel(this);
    LbSaldo->setObjectName(QStringLiteral("LbSaldo"));
    m_buttons->addWidget(LbSaldo);
    connect(BtnAdd, &PaintedImageButton::clicked, this, [this] { Anadir(); });
    connect(BtnEdit, &PaintedImageButton::clicked, this, [this] { Editar(); });
    connect(BtnDelete, &PaintedImageButton::clicked, this, [this] { Borrar(); });
    connect(Grd, &QTableWidget::cellDoubleClicked, this, [this] { Editar(); });
}

void TPnlApuntesDeCaja::Load(TDlgEditComun& editor)
{
    Grd->setHorizontalHeaderLabels({editor.Tra(QStringLiteral("Fecha")), editor.Tra(QStringLiteral("Concepto")),
                                    editor.Tra(QStringLiteral("Debe")), editor.Tra(QStringLiteral("Paga"))});
    editor.TraHintsAndAutoSize(BtnAdd, QStringLiteral("Añadir nuevo..."));
    editor.TraHintsAndAutoSize(BtnEdit, QStringLiteral("Editar..."));
    editor.TraHintsAndAutoSize(BtnDelete, QStringLiteral("Eliminar..."));
    refresh();
}

// Fills the grid and works out the balance in one pass, then lets the file page's figure replace
// it when there is one.
void TPnlApuntesDeCaja::refresh()
{
    m_rows = CashEntries(m_editor.Context().facade(), patientId());
    QList<QStringList> rows;
    double saldo = 0;
    for (const CashEntry& c : m_rows) {
        rows << QStringList{c.id, c.fecha > 0 ? ShortDateText(c.fecha) : QString(), c.concepto, CurrencyText(c.debe),
                            CurrencyText(c.paga)};
        // Payments count up and charges down: an entry of Debe 50 and Paga 30 adds -20.
        saldo += c.paga - c.debe;
    }
    setRows(rows);
    // The balance the file page keeps for the patient; the entries' own sum
    // while the page has not computed it.
    const PatientPageState* state = m_editor.Context().moduleHooks().patientState;
    // Zero is read as "not computed yet", so a page balance of exactly 0 also shows the sum of the
    // entries.
    if (state && state->Caja_Saldo != 0)
        saldo = state->Caja_Saldo;
    LbSaldo->setText(m_editor.Tra(QStringLiteral("Saldo")) + u' ' + CurrencyText(saldo));
}

// The entry is made by the hook's own editor, placed at the button; a false result leaves the list
// unread. The hook returns no id, so afterChange keeps the row number instead of selecting the new
// entry.
void TPnlApuntesDeCaja::Anadir()
{
    CashEntryEditorHook* cash = m_editor.Context().moduleHooks().cashEntryEditor;
    if (!cash) {
        notAvailable(QStringLiteral("Apuntes de Caja"));
        return;
    }
    if (cash->addEntry(patientId(), BtnAdd))
        afterChange(QString());
}

void TPnlApuntesDeCaja::Editar()
{
    if (!Usable(BtnEdit) || CurrentId().isEmpty())
        return;
    CashEntryEditorHook* cash = m_editor.Context().moduleHooks().cashEntryEditor;
    if (!cash) {
        notAvailable(QStringLiteral("Apuntes de Caja"));
        return;
    }
    // Kept as a copy from before the editor opens, so the same entry can be selected again after
    // the reload, even if a new date moved it.
    const QString id = CurrentId();
    if (cash->editEntry(id, BtnEdit))
        afterChange(id);
}

void TPnlApuntesDeCaja::Borrar()
{
    if (!Usable(BtnDelete) || Grd->currentRow() < 0 || Grd->currentRow() >= m_rows.size())
        return;
    const CashEntry& c = m_rows[Grd->currentRow()];
    const QString text =
        m_editor.Tra(QStringLiteral("141"), QStringLiteral("Esta seguro que desea borrar el apunte de caja siguiente"))
        + QStringLiteral(":\n")
        + DeletionDetails({{m_editor.Tra(QStringLiteral("Fecha")), c.fecha > 0 ? ShortDateText(c.fecha) : QString()},
                           {m_editor.Tra(QStringLiteral("Debe")), CurrencyText(c.debe)},
                           {m_editor.Tra(QStringLiteral("Paga")), CurrencyText(c.paga)},
                           {m_editor.Tra(QStringLiteral("Concepto")), c.concepto}});
    const QString buttons = m_editor.Tra(QStringLiteral("142"),
                                         QStringLiteral("Sí=Borra el apunte de caja.|No=No Borra el apunte de caja.|"));
    if (ConfirmDelete(m_editor.Tra(QStringLiteral("Borrar Apunte de Caja")), text, buttons) != 1)
        return;
    // `c` refers into m_rows, which afterChange replaces, so the id has to be used before that
    // call.
    m_editor.Context().facade().BorraRegistroYRelacionados(c.id);
    afterChange(QString());
}

// ---- appointments --------------------------------------------------------

TPnlCitasEnLaAgenda::TPnlCitasEnLaAgenda(TDlgEditComun& editor)
    : TPnlListaPaciente(editor, QStringLiteral("PnlCitasEnLaAgenda"),
                        {QStringLiteral("BtnCita"), QStringLiteral("BtnCitaEdit"), QStringLiteral("BtnCitaDelete")},
                        QStringLiteral("GrdAgenda"), {QStringLiteral("Fecha"), QStringLiteral("Texto")})
{
    connect(BtnAdd, &PaintedImageButton::clicked, this, [this] { Anadir(); });
    connect(BtnEdit, &PaintedImageButton::clicked, this, [this] { Editar(); });
    connect(BtnDelete, &PaintedImageButton::clicked, this, [this] { Borrar(); });
    connect(Grd, &QTableWidget::cellDoubleClicked, this, [this] { Editar(); });
}

void TPnlCitasEnLaAgenda::Load(TDlgEditComun& editor)
{
    Grd->setHorizontalHeaderLabels({editor.Tra(QStringLiteral("Fecha")), editor.Tra(QStringLiteral("Texto"))});
    editor.TraHintsAndAutoSize(BtnAdd, QStringLiteral("Añadir nuevo..."));
    editor.TraHintsAndAutoSize(BtnEdit, QStringLiteral("Editar..."));
    editor.TraHintsAndAutoSize(BtnDelete, QStringLiteral("Eliminar..."));
    refresh();
}

void TPnlCitasEnLaAgenda::refresh()
{
    m_rows = Appointments(m_editor.Context().facade(), patientId());
    QList<QStringList> rows;
    // Line breaks in the text become "; " so that it fits one grid line: two lines "Control" and
    // "Ayunas" show as "Control; Ayunas". The replacement works on a copy; m_rows keeps the
    // breaks, and the deletion question shows them.
    for (const Appointment& a : m_rows)
        rows << QStringList{a.id, a.fecha > 0 ? FormatDateTime(QStringLiteral("ddddd hh:nn"), a.fecha) : QString(),
                            QString(a.texto).replace(u'\n', QStringLiteral("; "))};
    setRows(rows);
}

void TPnlCitasEnLaAgenda::Anadir()
{
    AppointmentEditorHook* agenda = m_editor.Context().moduleHooks().appointmentEditor;
    if (!agenda) {
        notAvailable(QStringLiteral("Citas en la Agenda"));
        return;
    }
    // An empty id asks the editor for a new appointment; Editar makes the same call with the id of
    // the selected one.
    if (agenda->edit(BtnAdd, patientId().toLongLong(), QString()))
        afterChange(QString());
}

// Also reached by a double click, hence the check of the button and of the id, which is empty when
// no row is current.
void TPnlCitasEnLaAgenda::Editar()
{
    if (!Usable(BtnEdit) || CurrentId().isEmpty())
        return;
    AppointmentEditorHook* agenda = m_editor.Context().moduleHooks().appointmentEditor;
    if (!agenda) {
        notAvailable(QStringLiteral("Citas en la Agenda"));
        return;
    }
    const QString id = CurrentId();
    if (agenda->edit(BtnEdit, patientId().toLongLong(), id))
        afterChange(id);
}

// Takes the appointment by row number from m_rows, asks with its date, time and full text, and
// deletes only on answer 1. The selection then stays at the same row number, or moves to the new
// last row.
void TPnlCitasEnLaAgenda::Borrar()
{
    if (!Usable(BtnDelete) || Grd->currentRow() < 0 || Grd->currentRow() >= m_rows.size())
        return;
    const Appointment& a = m_rows[Grd->currentRow()];
    const QString text =
        m_editor.Tra(QStringLiteral("147"), QStringLiteral("Esta seguro que desea borrar la \"Cita en la Agenda\" siguiente"))
        + QStringLiteral(":\n")
        + DeletionDetails({{m_editor.Tra(QStringLiteral("Fecha")),
                            a.fecha > 0 ? FormatDateTime(QStringLiteral("ddddd hh:nn"), a.fecha) : QString()},
                           {m_editor.Tra(QStringLiteral("Texto")), a.texto}});
    const QString buttons = m_editor.Tra(QStringLiteral("148"), QStringLiteral("Sí=Borra la Cita.|No=No Borra la Cita.|"));
    if (ConfirmDelete(m_editor.Tra(QStringLiteral("Borrar Cita en la Agenda")), text, buttons) != 1)
        return;
    m_editor.Context().facade().BorraRegistroYRelacionados(a.id);
    afterChange(QString());
}
