#include "uikit/RichTextEditing.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>

#include <cmath>

namespace RichTextEditing {

ToolbarState StateOf(const QTextCharFormat& format, Qt::Alignment alignment, const QString& defaultFamily,
                     double defaultSize, const QString& fuenteCaption)
{
    ToolbarState s;
    s.bold = format.fontWeight() >= QFont::DemiBold;
    s.italic = format.fontItalic();
    s.underline = format.fontUnderline();
    s.strike = format.fontStrikeOut();
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    s.center = h & Qt::AlignHCenter;
    s.right = !s.center && (h & Qt::AlignRight);
    s.left = !s.center && !s.right && !(h & Qt::AlignJustify);
    const double size = format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0
                            ? format.fontPointSize()
                            : defaultSize;
    s.sizeHint = QString::number(int(std::lround(size)));
    QString family = defaultFamily;
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty() && !families.first().isEmpty())
            family = families.first();
    }
    s.fontHint = fuenteCaption + QStringLiteral(": ") + family + QStringLiteral("|abc");
    return s;
}

QString MenuEnables(bool hasSelection, bool clipboardHasText, bool templateExists)
{
    const auto b = [](bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); };
    return QStringList{b(hasSelection), b(hasSelection), b(clipboardHasText), b(true), b(hasSelection),
                       b(templateExists)}
        .join(u'|');
}

void ToggleStyle(QTextCursor& cursor, Style style)
{
    const QTextCharFormat current = cursor.charFormat();
    QTextCharFormat change;
    switch (style) {
    case Style::Bold:
        change.setFontWeight(current.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
        break;
    case Style::Italic: change.setFontItalic(!current.fontItalic()); break;
    case Style::Underline: change.setFontUnderline(!current.fontUnderline()); break;
    case Style::Strike: change.setFontStrikeOut(!current.fontStrikeOut()); break;
    }
    // Only the one property changes: the other styles of every run stay.
    cursor.mergeCharFormat(change);
}

} // namespace RichTextEditing
