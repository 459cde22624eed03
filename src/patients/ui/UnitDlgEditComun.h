#pragma once
// TDlgEditComun: the one modal dialog through which a record of the current
// patient is created, viewed and changed. It holds one section per record
// kind; Execute shows exactly one, asks it to load the record, shows the
// dialog and, on OK, asks it to validate and then store. Sections are
// EditorSection objects (load, validate, store, cancel); the generic
// binding (GenDockDrop) moves the values of edit controls tagged with a
// "binding" property ("Item", "Item|D", "Item|F") to and from the record text.

#include "patients/RecordEditorRules.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QMap>
#include <QPointer>

#include <functional>

class QComboBox;
class QLineEdit;
class QScrollArea;
class QTimer;
class ShellContext;
class TDlgEditComun;

// A section of the editor. A validate or store that refuses raises
// AbortError (after its message); the dialog then stays open.
class EditorSection
{
public:
    virtual ~EditorSection() = default;
    virtual QWidget* Panel() = 0;
    virtual void Load(TDlgEditComun& editor) = 0;
    virtual void Validate(TDlgEditComun& editor) = 0;
    virtual void Store(TDlgEditComun& editor) = 0;
    virtual void Cancel(TDlgEditComun&) {}
    // A key pressed in the dialog while the section shows, before the
    // dialog's own Enter and Escape rules; true when the section used it.
    virtual bool KeyDown(QObject* receiver, QKeyEvent* key)
    {
        (void)receiver;
        (void)key;
        return false;
    }
};

class TDlgEditComun : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgEditComun(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgEditComun() override;

    ShellContext& Context() const { return m_context; }

    // Shows the section of the kind for the record; 1 after OK, 2 after
    // Cancel (or when the section closed the dialog while loading), 0 when
    // no section serves the kind.
    int Execute(const QString& s, qint64 id);
    // The steps of Execute before the dialog shows (tests show it themselves):
    // -1 when ready to show, else the result Execute gives at once.
    int Prepare(const QString& s, qint64 id);

    // Editor state shared with the sections.
    QString sID = QStringLiteral("0");
    QString sReg;
    QString Kind;
    bool EsEmpresa = false;
    bool EditandoNotasPrivadas = false;
    bool ElProximoSeraEmpresa = false;
    bool TanitaManual = false;
    // While a new record opened from a menu loads: that menu's entry.
    QPointer<QWidget> MenuEntry;
    EditorSection* ActivePanel = nullptr;

    PaintedImageButton* BtnEliminar = nullptr;
    PaintedImageButton* BtnCampos = nullptr;
    PaintedImageButton* BtnCAR = nullptr;
    PaintedImageButton* BtnCarFit = nullptr;
    PaintedImageButton* BtnCopiar = nullptr;
    PaintedImageButton* BtnVrWhatsAppEncuesta = nullptr;
    // A developer aid, shown only with the option "Debug".
    PaintedImageButton* BtnVerRegistro = nullptr;
    // The objectives plan's blinking (500 ms, started by that section) and
    // the one-shot timer started each time the dialog shows.
    QTimer* TimerParpadeo = nullptr;
    QTimer* TimerAfterShow = nullptr;
    // Set when a link to the patient's web area was sent from the dialog:
    // closing offers a synchronisation.
    bool RecordarSincroNube = false;
    QWidget* Sbx = nullptr;

    // Adds a section; its panel's object name is the section's name.
    void AddSection(std::unique_ptr<EditorSection> section);
    EditorSection* Section(const QString& panelName) const;

    // The generic binding of the active panel's tagged edit controls.
    void GenDockDrop(EditorMode mode);
    // The shared steps of the sections that write records of the current
    // patient (kind 13): load and store; Store draws the id into sID first,
    // so a save that fails later keeps it for the next attempt.
    // A new record starts dated now with the items of `carriedOver` (such
    // as "Altura" and "Peso") copied as written from the patient's newest
    // record that has them.
    void LoadPatientRecord(const QStringList& carriedOver = {});
    void StorePatientRecord(const QString& tabla, bool onePerDay);
    // Refuses the save (message, silent abort) when another record of the
    // same sub-kind exists on the record's day.
    void CompruebaUnicoPorFecha(const QString& reg, const QString& id);

    // `CbxConsultaDrawItem`: gives the combo box the editor's drawing of its
    // list items (ComboItemPainter.h); the chart and report customisation
    // dialogs use it for theirs.
    static void CbxConsultaDrawItem(QComboBox* control);

    // The field-error step: beep, focus, message, silent abort.
    [[noreturn]] void FieldError(const QString& text, QWidget* control);
    // The checks the sections share, each through the field-error step: a
    // date and time (an empty or unreadable text, or 0, fails); a number
    // other than 0 (decimal comma or point); a text that is not empty after
    // trimming. `caption` is the caption of the field's label. They give the
    // value read.
    TDateTime CheckDateField(QLineEdit* edit);
    double CheckNumberField(QLineEdit* edit, const QString& caption);
    QString CheckRequiredField(QLineEdit* edit, const QString& caption);

    // Seams for the tests.
    std::function<TDateTime()> Now;
    // The manual synchronisation (not a full one); by default the shell's.
    std::function<void()> SincronizaNube;
    // The web-area link of a patient id (the shell's
    // `ObtenerLinkAOrvaneWebDelPaciente`); links are refused while it is unset.
    // The patient's web-area link; `password` is the one an unsaved card will
    // carry, empty for the stored card's own.
    std::function<QString(const QString& patientId, const QString& password)> WebAreaLink;
    // The shell's WhatsApp opener: a patient id (its card's telephone) or a
    // telephone as typed, and the message.
    std::function<void(const QString& sId, const QString& sTelefono, const QString& text)> OpenWhatsApp;
    // The e-mail window filled in and shown modally; true when the message
    // went out.
    struct EmailRequest
    {
        QString caption, recipient, subject, body;
    };
    std::function<bool(const EmailRequest& request)> SendEmail;
    // The buttons of the toolbar whose sections run elsewhere: control-value
    // fields, survey questions, copying the body-composition grid.
    std::function<void(TDlgEditComun&)> OnCampos, OnCAR, OnCarFit, OnCopiar;

public slots:
    void BtnOKClick() override;
    void BtnCancelarClick() override;
    void BtnEliminarClick();
    void BtnVerRegistroClick();
    void BtnVrWhatsAppEncuestaClick();

    void done(int result) override;

protected:
    void TraducirSiCambioIdioma() override;
    void showEvent(QShowEvent* event) override;
    // Ctrl+Enter in a multi-line text of a section starts a new line (Enter
    // alone stays with the dialog).
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;

private:
    void runMode(EditorMode mode);
    // The INI keys of a resizable panel's size; empty for a fixed one.
    QString sizeKey() const;
    PaintedImageButton* addToolButton(const char* name, std::function<void()> click);
    void offerSync();

    ShellContext& m_context;
    std::vector<std::unique_ptr<EditorSection>> m_sections;
};

// The editor with every section the program has.
std::unique_ptr<TDlgEditComun> NewRecordEditor(ShellContext& context, QWidget* parent = nullptr);

// Runs the editor on a new personal-data record; the new patient's id, or 0
// when the user cancelled (the picker's "Nuevo Paciente").
qint64 CreatePatientWithEditor(TDlgEditComun& editor);
