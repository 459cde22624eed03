/*
 * Draws a patient's survey as rows of groups, questions and answers, and turns clicks on the drawn
 * text into edits. PaintPage gives each clickable piece of text a zone id made of a base plus its
 * row number; a mouse press hands that id to ZoneClick, which changes an answer or opens
 * CatalogueMenu to change the questions themselves. The row model and the editor's `sID` are
 * shared by these steps, so Load has to settle the patient before anything is filled or painted.
 * Edits show up through a repaint of the frame, and Store saves the model and then reloads the
 * patient.
 */
#include "patients/ui/PnlEncuesta.h"

#include "core/ColourScheme.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/ui/MessageDlgChoice.h"
#include "patients/ui/UnitDlgEditDefiniciones.h"
#include "platform/canvas/Canvas.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Bases of the zone ids: row n answers under 3000 + n and has its edit marker under 4000 + n. Row
// numbers start at 1 and must stay below 1000, or the two ranges would run into each other.
constexpr int ZonaRespuesta = 3000;
constexpr int ZonaMarcador = 4000;

void SetFontSize(Canvas& canvas, double size)
{
    // Changing a copy of the current font and setting it back keeps the family and style and
    // alters only the size.
    QFont f = canvas.font();
    f.setPointSizeF(size);
    canvas.setFont(f);
}

// Flags are matched to items by position, and a "-" separator takes up a position too. An item
// beyond the end of the flags counts as enabled; only an exact "F" disables.
int MenuAt(const QStringList& items, const QString& enables, QWidget* guard)
{
    TDlgMenu* menu = DlgMenu();
    menu->ResetMenu();
    const QStringList flags = enables.split(u'|');
    for (qsizetype i = 0; i < items.size(); ++i)
        menu->AddMenu(items[i], i >= flags.size() || flags[i] != QStringLiteral("F"), QString(), QString());
    menu->ColocaSegunRaton();
    return menu->ExecuteListas(guard);
}

} // namespace

// The survey kind picks the object names, the editor button and the colours; the rest of the
// behaviour is mostly common to both kinds. The dialogs and menus are set as replaceable
// functions, so the click handling depends only on their results.
TPnlEncuesta::TPnlEncuesta(TDlgEditComun& editor, SurveyKind kind)
    : m_editor(editor), m_kind(kind), m_model(editor.Context().facade(), kind)
{
    const bool habits = kind == SurveyKind::Habitos;
    setObjectName(habits ? QStringLiteral("PnlEncuesta") : QStringLiteral("PnlEncuestaFitness"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    Fpt = new TFramePaint32(this);
    Fpt->setObjectName(habits ? QStringLiteral("FptCAR") : QStringLiteral("FptCarFit"));
    Fpt->setMinimumSize(420, 360);
    Fpt->MargenSuperior = 10;
    Fpt->MargenIzquierdo = 10;
    Fpt->MargenDerecho = 24; // the frame's scroll bar
    column->addWidget(Fpt, 1);
    Fpt->OnPaint = [this](FramePaint32Page& page) { PaintPage(page); };
    Fpt->OnMouseDown = [this](TFramePaint32& frame, QMouseEvent* event) {
        // `ZonaBajoElRaton` is an index into the zone list, not a zone id, and is negative when
        // there is nothing to click. It is checked against the list before the id is looked up.
        if (event->button() != Qt::LeftButton || frame.ZonaBajoElRaton < 0
            || frame.ZonaBajoElRaton >= frame.Focos.Zonas.size())
            return;
        ZoneClick(frame.Focos.Zonas[frame.ZonaBajoElRaton].Id);
    };
    (habits ? editor.OnCAR : editor.OnCarFit) = [this](TDlgEditComun&) { ToggleEditMode(); };

    // No flags are passed here, so each answer in the menu can be chosen.
    ChooseAnswer = [this](const QStringList& items) { return MenuAt(items, QString(), this); };
    AskAnswer = [](const QString& title, const QString& prompt, QString& text) {
        TDlgEdit* dlg = DlgEdit();
        dlg->ColocaSegunRaton();
        return dlg->Texto(title, prompt, text);
    };
    ChooseMenu = [this](const QString&, const QStringList& items, const QString& enables) {
        return MenuAt(items, enables, this);
    };
    // The dialog is created at first use and then reused, so both fields are set on each call to
    // replace the previous texts. `nombre` and `valores` are written only when the dialog is
    // accepted; a group returns no values.
    EditElement = [this](const QString& caption, bool group, QString& nombre, QString& valores) {
        if (!m_dlgCaracteristicas)
            m_dlgCaracteristicas = std::make_unique<TDlgEditCaracteristicas>(this);
        TDlgEditCaracteristicas& dlg = *m_dlgCaracteristicas;
        dlg.TxtNombre->setText(nombre);
        dlg.TxtValores->setText(valores);
        dlg.EditarGrupo(group);
        dlg.ColocaSegunRaton();
        // The dialog sets its own caption as it shows; this one replaces it.
        QMetaObject::invokeMethod(&dlg, [&dlg, caption] { dlg.setWindowTitle(caption); }, Qt::QueuedConnection);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        nombre = dlg.TxtNombre->text().trimmed();
        valores = group ? QString() : dlg.TxtValores->text().trimmed();
        return true;
    };
    ConfirmDelete = [](const QString& title, const QString& text, const QString& buttons) {
        SetDialogAnchorFrom(nullptr);
        return CallMessageDlgChoice(title, text, buttons, 2, false);
    };
}

// Deleting the dialog held by `m_dlgCaracteristicas` needs its complete type, which is known here.
TPnlEncuesta::~TPnlEncuesta() = default;

PaintedImageButton* TPnlEncuesta::EditButton() const
{
    return m_kind == SurveyKind::Habitos ? m_editor.BtnCAR : m_editor.BtnCarFit;
}

bool TPnlEncuesta::EditMode() const
{
    // A property that was never set reads as false, so edit mode is off until the first toggle.
    return EditButton()->property("editMode").toBool();
}

void TPnlEncuesta::ToggleEditMode()
{
    // The mode lives with the button for the rest of the run: pressed (100)
    // when on, released (99) when off.
    PaintedImageButton* b = EditButton();
    const bool on = !EditMode();
    b->setProperty("editMode", on);
    b->BtnState = on ? PaintedButtonState::Pressed : PaintedButtonState::Released;
    b->RepaintButton();
    // Markers and their zones are made while painting, so the new mode takes effect only with a
    // repaint.
    Fpt->ImaBitmapResize();
}

// Read from the editor on each call and not cached, because Load may replace the id.
QString TPnlEncuesta::patientId() const
{
    return m_editor.sID;
}

void TPnlEncuesta::Load(TDlgEditComun& editor)
{
    // The section belongs to the patient: opened without a record (the Add
    // menu), it is the current patient's.
    if (editor.sID == QStringLiteral("0"))
        editor.sID = QString::number(editor.Context().facade().IdPacienteActual());
    // From here on `sID` must be final: the fill below reads it through patientId().
    editor.HelpContext = 1028;
    editor.TraHintsAndAutoSize(EditButton(), QStringLiteral("Editar Preguntas..."));
    // PaintPage also fills, on each paint, but without discarding; dropping the model's state
    // belongs to a fresh load only.
    m_model.discard();
    m_model.fill(patientId());
    Fpt->SetOffset(0);
    Fpt->ImaBitmapResize();
}

void TPnlEncuesta::Store(TDlgEditComun& editor)
{
    // The save comes first, so that the patient loaded again afterwards includes it.
    m_model.save(patientId());
    editor.Context().facade().CargarPacienteID(patientId(), true);
}

void TPnlEncuesta::wheelEvent(QWheelEvent* event)
{
    Fpt->ImaMouseWheel(event->angleDelta().y());
    // Accepting the event keeps the wheel from also scrolling a parent widget.
    event->accept();
}

void TPnlEncuesta::relayoutFilePage()
{
    // Without a registered file page there is nothing to lay out again.
    if (PatientFilePageHook* page = m_editor.Context().moduleHooks().filePage)
        page->relayout();
}

// Writes the rows from top to bottom and registers the click zones on the way. Group rows get a
// larger font and an empty line above, except the first; question rows hold the question, a colon
// and the answer.
void TPnlEncuesta::PaintPage(FramePaint32Page& page)
{
    m_model.fill(patientId());
    Canvas* canvas = page.CurrentCanvas();
    if (!canvas)
        return;
    const TPalette& pal = Palette();
    const bool habits = m_kind == SurveyKind::Habitos;
    const bool edit = EditMode();
    const QColor groupColour = habits ? pal.ColorTextoEtiquetas : pal.ColorTexto;
    const QColor groupMarker = habits ? QColor(Qt::red) : pal.ColorAviso;
    const QColor questionColour = pal.ColorTextoEtiquetas;
    const QColor answerColour = habits ? pal.ColorTexto : QColor(Qt::black);
    const QColor questionMarker = habits ? pal.ColorAviso : QColor(Qt::red);
    // Draws the "..." that opens the catalogue menu. The leading spaces are written without the
    // zone, and the font colour stays changed, so each later text sets its own.
    const auto marker = [&page](const QColor& colour, int zone) {
        page.WriteText(QStringLiteral("  "));
        page.FontColour = colour;
        page.WriteText(QStringLiteral("..."), zone);
    };
    const int right = page.Width() - page.MargenDerecho;
    for (int n = 1; n <= m_model.count(); ++n) {
        const SurveyRow& r = m_model.row(n);
        if (r.EsPadre) {
            if (n > 1)
                page.NewLine(1);
            SetFontSize(*canvas, 12);
            page.FontColour = groupColour;
            page.WriteText(r.Texto1);
            if (edit)
                marker(groupMarker, ZonaMarcador + n);
            page.NewLine(1);
            continue;
        }
        SetFontSize(*canvas, 10);
        page.FontColour = questionColour;
        const QStringList words = r.Texto1.split(u' ', Qt::SkipEmptyParts);
        // Words go out one at a time, each with its space except the last, so the colon follows
        // the question directly. Zone -1 falls outside both ranges of ZoneClick.
        for (qsizetype w = 0; w < words.size(); ++w)
            page.WriteText(w + 1 < words.size() ? words[w] + u' ' : words[w], -1, QStringLiteral("S"));
        page.WriteText(QStringLiteral(": "));
        // A blank answer is drawn as dashes, which leaves something to click when filling it in.
        const QString answer = r.Texto2.trimmed().isEmpty() ? QStringLiteral("- - -") : r.Texto2.trimmed();
        page.FontColour = answerColour;
        // An answer that fits the rest of the line is written whole. On a page 420 wide with a
        // right margin of 24 the limit is 396: a text 100 wide starting at 280 ends at 380 and
        // fits, while one starting at 300 would end at 400 and is written word by word. Those
        // words share one zone id, so clicking on any of them edits the same answer.
        if (page.CursorX + canvas->textWidth(answer) <= right) {
            page.WriteText(answer, ZonaRespuesta + n);
        } else {
            for (const QString& word : answer.split(u' ', Qt::SkipEmptyParts))
                page.WriteText(word + u' ', ZonaRespuesta + n, QStringLiteral("S"));
        }
        if (edit)
            marker(questionMarker, ZonaMarcador + n);
        page.NewLine(1);
    }
    // This last marker has row number 0 and belongs to no row, so the habits catalogue can be
    // reached even when the survey has no rows.
    if (habits && edit) {
        SetFontSize(*canvas, 10);
        marker(pal.ColorAviso, ZonaMarcador);
    }
}

// Splits the id back into its kind and row: 3007 edits the answer of row 7, 4007 opens the
// catalogue menu for row 7, and 4000 opens it for no row. Other ids change nothing and merely
// cause a repaint.
void TPnlEncuesta::ZoneClick(int zone)
{
    if (zone >= ZonaRespuesta && zone < ZonaMarcador) {
        const int n = zone - ZonaRespuesta;
        if (n < 1 || n > m_model.count())
            return;
        const SurveyRow& r = m_model.row(n);
        // Without a value the menu or dialog was dismissed; an empty string means the answer is to
        // be cleared. The model receives either one, so the two must stay distinct.
        std::optional<QString> value;
        // The first choice is the one that clears, hence 1 gives an empty value, and 3 gives
        // `choices[2]`. A question without choices is answered as free text instead.
        const QStringList choices = m_model.answerChoices(n, u'<' + m_editor.Tra(QStringLiteral("Vaciar")) + u'>');
        if (!choices.isEmpty()) {
            const int k = ChooseAnswer(choices);
            if (k == 1)
                value = QString();
            else if (k > 1 && k <= choices.size())
                value = choices[k - 1];
        } else {
            QString text = GetRegStr(r.LineaValor, QStringLiteral("Valor"));
            const QString title = m_kind == SurveyKind::Habitos ? QStringLiteral("Editar respuesta...")
                                                                 : QStringLiteral("Editar Características...");
            if (AskAnswer(m_editor.Tra(title), r.Texto1, text))
                value = text;
        }
        m_model.answer(n, value, patientId());
    } else if (zone >= ZonaMarcador && zone < ZonaMarcador + 1000) {
        CatalogueMenu(zone - ZonaMarcador);
    }
    Fpt->ImaBitmapResize();
}

// Offers adding, editing, deleting and moving for row n, or for no row when n is 0. The model is
// filled again first, so the range check uses the current row count.
void TPnlEncuesta::CatalogueMenu(int n)
{
    m_model.fill(patientId());
    if (n > m_model.count())
        return;
    const auto tra = [this](const QString& s) { return m_editor.Tra(s); };
    QString word;
    QString text;
    bool group = false;
    // Row numbers start at 1, so 0 must not reach row() and gets a placeholder text instead.
    if (n == 0) {
        word = text = tra(QStringLiteral("Vacio"));
    } else {
        group = m_model.row(n).EsPadre;
        word = tra(group ? QStringLiteral("el Grupo") : QStringLiteral("la pregunta"));
        text = m_model.row(n).Texto1;
    }
    const QString element = word + QStringLiteral(" \"") + text + u'"';
    // The position in this list is the menu result, separators included: 4 is edit, 5 delete, 7 up
    // and 8 down. The order must agree with the Menu constants in the switch and with the flags
    // from menuEnables().
    const QStringList items{tra(QStringLiteral("Añadir nuevo Grupo...")),
                            tra(QStringLiteral("Añadir nueva Pregunta...")),
                            QStringLiteral("-"),
                            tra(QStringLiteral("Editar")) + u' ' + element + QStringLiteral("..."),
                            tra(QStringLiteral("Eliminar")) + u' ' + element + QStringLiteral("..."),
                            QStringLiteral("-"),
                            tra(QStringLiteral("Subir")) + u' ' + element,
                            tra(QStringLiteral("Bajar")) + u' ' + element};
    const int k = ChooseMenu(tra(QStringLiteral("Menú")) + QStringLiteral(": ") + tra(QStringLiteral("Características...")),
                             items, m_model.menuEnables(n));
    const QStringList enables = m_model.menuEnables(n).split(u'|');
    // Refuses a dismissed menu, and also a disabled entry should ChooseMenu return one. A position
    // without a flag reads as empty and passes, as in MenuAt.
    if (k < 1 || k > items.size() || enables.value(k - 1) == QStringLiteral("F"))
        return;
    switch (k) {
    case MenuAddGroup:
    case MenuAddQuestion:
    case MenuEdit: {
        const bool editing = k == MenuEdit;
        // A new element's type comes from the menu entry, whatever row was clicked; an edited one
        // keeps the type of its row.
        const bool asGroup = k == MenuAddGroup || (editing && group);
        QString nombre;
        QString valores;
        if (editing) {
            // The texts to edit come from the stored record, not from the row as drawn.
            const QString reg = m_editor.Context().facade().GetReg(m_model.row(n).id);
            nombre = GetRegStr(reg, QStringLiteral("Nombre"));
            valores = GetRegStr(reg, QStringLiteral("Valores"));
        }
        // The chosen entry's own text becomes the dialog's caption. Cancelling leaves before the
        // model is touched.
        if (!EditElement(items[k - 1], asGroup, nombre, valores))
            return;
        if (editing)
            m_model.edit(n, nombre, valores);
        else
            m_model.add(n, asGroup, nombre, valores);
        break;
    }
    case MenuDelete: {
        const QString title = tra(QStringLiteral("Eliminar")) + u' '
                              + tra(group ? QStringLiteral("el Grupo") : QStringLiteral("el Campo")) + QStringLiteral("...");
        QString message = m_editor.Tra(
            QStringLiteral("145"),
            QStringLiteral("Se procede a eliminar de forma permanente e irrecuperable el elemento \"%s\" asi como todos "
                           "los valores introducidos en el mismo en cualquier paciente. Esta operación no es reversible."));
        // `remove` and `toUpper` work on a copy, so `text` itself stays as it was. The name goes
        // in after translation, which means a translated message needs to keep its "%s".
        message.replace(QStringLiteral("%s"), QString(text).remove(u'#').toUpper());
        const QString buttons = m_editor.Tra(QStringLiteral("146"),
                                             QStringLiteral("Sí=Elimina el campo y todos los valores introducidos en el "
                                                            "mismo.|No=Cancela la operación sin efectuar cambios|"));
        // 1 is the first button, "Sí"; with any other result nothing is deleted.
        if (ConfirmDelete(title, message, buttons) != 1)
            return;
        m_model.remove(n);
        break;
    }
    case MenuUp:
    case MenuDown:
        // Override cursors are stacked by Qt, so each one set must be restored before leaving this
        // case.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_model.move(n, k == MenuUp);
        QApplication::restoreOverrideCursor();
        break;
    default:
        return;
    }
    // Reached only after a catalogue operation was carried out, since cancelled and refused
    // choices have returned by now. The file page is laid out again along with this panel.
    relayoutFilePage();
    Fpt->ImaBitmapResize();
}
