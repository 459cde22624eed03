#pragma once
// The rich-text editor with its row of painted format buttons (bold, italic,
// underline, strike-through, colour, font, size, left, centre, right) that
// show the format at the caret, a 16-colour grid, and the right-click menu
// with the clipboard and text templates. The patients' notes and the report
// texts use it; the owner reads and writes the document and supplies the
// template menu.

#include "uikit/RichTextEditing.h"

#include <QWidget>

#include <functional>

class PaintedImageButton;
class QTextEdit;

class TRichTextEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TRichTextEditor(QWidget* parent = nullptr);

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

    // The texts of the buttons' hints, translated again.
    void Translate();

    // The toolbar's one handler.
    void BtnClick(PaintedImageButton* button);
    // A colour of the grid chosen: the selection's text colour.
    void ColorGridChoose(const QColor& colour);
    // `NotasChange`: the toolbar follows the format at the caret; buttons
    // are repainted only when their state or hint changed. `Reset` makes the
    // next call repaint all of them.
    void NotasChange();
    void Reset() { m_haveShown = false; }
    RichTextEditing::ToolbarState ToolbarShown() const { return m_shown; }

    // The right-click menu at a point of the editor (`NotasMouseDown`).
    void NotasMouseDown(const QPoint& at);
    // The menu's enabling for the state now ("T"/"F" per item).
    QString MenuEnables() const;
    // Runs the menu item chosen (1 Cortar .. 6 Cargar plantilla...).
    void MenuAction(int item);

    // Seams: the pop-up menus (title, items, enables; 1-based choice, 0
    // none; the context menu has no title); the template menu (true to save,
    // false to open; the full path or empty), whether a template exists, and
    // what follows a template written (its registration for synchronisation).
    std::function<int(const QString& title, const QStringList& items, const QString& enables)> ChooseMenu;
    std::function<QString(bool save)> ChooseTemplate;
    std::function<bool()> TemplateExists;
    std::function<void(const QString& path)> TemplateSaved;
    // The translation of a fixed text; the dialogs' by default.
    std::function<QString(const QString&)> Tra;

private:
    void applyFormat(const QTextCharFormat& change);
    void setAlignment(Qt::Alignment a);
    void repaintIfChanged(PaintedImageButton* b, bool pressed);
    RichTextEditing::ToolbarState m_shown;
    bool m_haveShown = false;
};
