#pragma once
// The three list sections of the record editor over the current patient's
// records: attached files (`PnlFicherosAdjuntos`), cash entries
// (`PnlApuntesDeCaja`) and appointments (`PnlCitasEnLaAgenda`). They act on
// one record at a time, at once; the editor's OK only closes them. Cash
// entries and appointments are edited by the practice module's editors
// (through the shell's hooks); until that module is present their buttons
// say the editor is not available.

#include "patients/PatientListPanels.h"
#include "patients/ui/UnitDlgEditComun.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QTableWidget;

// What the three sections share: a grid, three buttons and the patient.
class TPnlListaPaciente : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    // `buttons`: the names of the add, edit (or open) and delete buttons.
    TPnlListaPaciente(TDlgEditComun& editor, const QString& name, const QStringList& buttons, const QString& grid,
                      const QStringList& columns);

    QWidget* Panel() override { return this; }
    void Validate(TDlgEditComun&) override {}
    void Store(TDlgEditComun&) override {}

    QTableWidget* Grd = nullptr;
    PaintedImageButton* BtnAdd = nullptr;
    PaintedImageButton* BtnEdit = nullptr;
    PaintedImageButton* BtnDelete = nullptr;

    // The id of the current row; empty when none.
    QString CurrentId() const;
    // Moves to the row of that id (or keeps the row number when it is gone).
    void SelectId(const QString& id);

    // The deletion question (1 "Sí"); the real dialog anchored at the button
    // unless a test sets its own.
    std::function<int(const QString& title, const QString& text, const QString& buttons)> ConfirmDelete;

protected:
    QString patientId() const;
    // Fills the grid from the rows (each row: id, then the shown cells).
    void setRows(const QList<QStringList>& rows);
    // The buttons follow the rows: edit and delete only with rows.
    void rowsChanged();
    // After a record changed: the patient is loaded again (the file page
    // rebuilds) and the list read again.
    void afterChange(const QString& selectId);
    virtual void refresh() = 0;
    void notAvailable(const QString& what);
    TDlgEditComun& m_editor;
    QVBoxLayout* m_column = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};

class TPnlFicherosAdjuntos : public TPnlListaPaciente
{
    Q_OBJECT
public:
    explicit TPnlFicherosAdjuntos(TDlgEditComun& editor);

    void Load(TDlgEditComun& editor) override;
    void Store(TDlgEditComun& editor) override { CompruebaFicherosAbiertos(editor); }
    void Cancel(TDlgEditComun& editor) override { CompruebaFicherosAbiertos(editor); }

    QLineEdit* TxtFiltroAdjuntos = nullptr;
    QLabel* LblAviso = nullptr;
    const QList<PatientLists::Attachment>& Rows() const { return m_rows; }
    // The stamp taken when the attachment was first opened in this showing;
    // 0 when it was not opened.
    TDateTime SelloDeApertura(const QString& id) const { return m_openedAges.value(id, 0); }

    void Abrir();
    void Borrar();
    // The add menu: 1 paste picture, 2 paste text, 3 picture file, 4 any
    // file, 5 from a template.
    void Anadir();
    void AnadirDesde(int entry);
    // The closing check: attachments opened here and changed since are
    // written again so that synchronisation sends them.
    void CompruebaFicherosAbiertos(TDlgEditComun& editor);

    // Seams: the add menu (1-based, 0 none), the name dialog, the file
    // chooser (a full path, empty for none; `images` for pictures, `folder`
    // the start), and the opening of a file or a folder by the system.
    std::function<int(const QStringList& items, const QString& enables)> ChooseAddEntry;
    std::function<bool(QString& name)> AskName;
    std::function<QString(bool images, const QString& folder)> ChooseFile;
    std::function<bool(const QString& path)> OpenWithSystem;
    std::function<void(const QString& relativeName)> OpenDiet;

protected:
    void refresh() override;

private:
    QString storeAttachment(const QString& base, const QString& ext, const QByteArray& bytes);
    QList<PatientLists::Attachment> m_rows;
    // The stamps taken when files were opened from the list, by record id.
    QHash<QString, TDateTime> m_openedAges;
};

class TPnlApuntesDeCaja : public TPnlListaPaciente
{
    Q_OBJECT
public:
    explicit TPnlApuntesDeCaja(TDlgEditComun& editor);

    void Load(TDlgEditComun& editor) override;
    QLabel* LbSaldo = nullptr;
    const QList<PatientLists::CashEntry>& Rows() const { return m_rows; }

    void Anadir();
    void Editar();
    void Borrar();

protected:
    void refresh() override;

private:
    QList<PatientLists::CashEntry> m_rows;
};

class TPnlCitasEnLaAgenda : public TPnlListaPaciente
{
    Q_OBJECT
public:
    explicit TPnlCitasEnLaAgenda(TDlgEditComun& editor);

    void Load(TDlgEditComun& editor) override;
    const QList<PatientLists::Appointment>& Rows() const { return m_rows; }

    void Anadir();
    void Editar();
    void Borrar();

protected:
    void refresh() override;

private:
    QList<PatientLists::Appointment> m_rows;
};
