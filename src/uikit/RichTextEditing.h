#pragma once
// The rules of the rich-text editor with its format toolbar (the patients'
// notes and the report texts): the toolbar's state for the format at the
// caret, the context menu's enabling and the style toggles.

#include <QString>

class QTextCharFormat;
class QTextCursor;

namespace RichTextEditing {

// The toolbar's state for the format at the caret or selection.
struct ToolbarState
{
    bool bold = false, italic = false, underline = false, strike = false;
    bool left = false, center = false, right = false;
    QString sizeHint; // the size as a number
    QString fontHint; // "Fuente: <name>|abc"
    bool operator==(const ToolbarState&) const = default;
};
ToolbarState StateOf(const QTextCharFormat& format, Qt::Alignment alignment, const QString& defaultFamily,
                     double defaultSize, const QString& fuenteCaption);

// The context menu's enabling, "T"/"F" per item joined by "|", in the menu's
// order: Cortar, Copiar, Pegar, separator, Guardar selección..., Cargar plantilla...
QString MenuEnables(bool hasSelection, bool clipboardHasText, bool templateExists);

// Toggles a style on the selection's format: removed when the selection has
// it, else added; other styles stay.
enum class Style { Bold, Italic, Underline, Strike };
void ToggleStyle(QTextCursor& cursor, Style style);

} // namespace RichTextEditing
