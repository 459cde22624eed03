#pragma once
// The notes section of the record editor (`PnlNotas`): the patient's notes,
// or private notes, as formatted text in a rich-text editor (`Notas`) with a
// row of format buttons (style, colour, font, size, alignment) that show the
// format at the caret, and a right-click menu with the clipboard and text
// templates. The notes are a file of the data folder, not a record: opening
// adds the day's dated heading once a day; saving writes the file and posts
// the patient's card unchanged so that synchronisation carries the notes.

#include "patients/PatientNotes.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "shell/ChoiceMenus.h"

#include <QWidget>

#include <functional>

class QTextEdit;
class QGridLayout;

class TPnlNotas : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    explicit TPnlNotas(TDlgEditComun& editor);

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun&) override {}
    void Store(TDlgEditComun& editor) override;

    QTextEdit* Notas = nullptr;
    PaintedImageButton* BtnVrIcoBold = nullptr;
    PaintedImageButton* BtnVrIcoItalic = nullptr;
    PaintedImageButton* BtnVrIcoSub = nullptr;
    PaintedImageButton* BtnVrIcoTac = nullptr;
    PaintedImageButton* BtnVrIcoColor = nullptr;
    PaintedImageButton* BtnIcoFont = nullptr;
    PaintedImageButton* BtnIcoTam = nullptr;
    PaintedImageButton* BtnVrIcoLeft = nullptr;
    PaintedImageButton* BtnVrIcoCenter = nullptr;
    PaintedImageButton* BtnVrIcoRight = nullptr;
    QWidget* ColorGrid1 = nullptr;

    // The 16 colours of the colour grid.
    static const QList<QColor>& GridColours();

    // The toolbar's one handler.
    void BtnClick(PaintedImageButton* button);
    // A colour of the grid chosen: the selection's text colour.
    void ColorGridChoose(const QColor& colour);
    // `NotasChange`: the toolbar follows the format at the caret; buttons
    // are repainted only when their state or hint changed.
    void NotasChange();
    PatientNotes::ToolbarState ToolbarShown() const { return m_shown; }

    // The right-click menu at a point of the editor (`NotasMouseDown`).
    void NotasMouseDown(const QPoint& at);
    // The menu's enabling for the state now ("T"/"F" per item).
    QString MenuEnables() const;
    // Runs the menu item chosen (1 Cortar .. 6 Cargar plantilla...).
    void MenuAction(int item);

    // Seams: the pop-up menus (title, items, enables; 1-based choice, 0
    // none) and the template menu (kind, filter, save or open; the full path
    // or empty).
    std::function<int(const QString& title, const QStringList& items, const QString& enables)> ChooseMenu;
    std::function<QString(tMenuPlantilla mode)> ChooseTemplate;

    // The folder of the text templates (Recursos of the data root) and their filter.
    QString TemplateFilter() const;

private:
    QString patientId() const;
    void applyFormat(const QTextCharFormat& change);
    void setAlignment(Qt::Alignment a);
    void repaintIfChanged(PaintedImageButton* b, bool pressed);
    TDlgEditComun& m_editor;
    PatientNotes::ToolbarState m_shown;
    bool m_haveShown = false;
};
