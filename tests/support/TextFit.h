#pragma once
// Finds the controls of a window whose own text does not fit them: a label
// narrower than its text, a push, check or radio button narrower than its
// caption wants, a painted button that paints its caption shortened (with
// "...") or loses part of it. Painted buttons are painted into a recording
// canvas with the installed fonts' metrics, as the screen shows them.

#include "platform/canvas/FontMetricsSource.h"
#include "platform/canvas/RecordingCanvas.h"
#include "uikit/ButtonPainter.h"
#include "support/QStringPrinter.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace textfit {

inline QString Squeezed(QString s)
{
    s.remove(u' ');
    s.remove(u'-');
    s.remove(u'\n');
    s.remove(u'\r');
    return s;
}

// The caption the painted button paints, joined from its drawn lines; what
// it should show is its caption in full.
inline bool PaintedCaptionFits(const PaintedImageButton& b)
{
    const QString caption = b.Caption();
    if (caption.isEmpty() || b.CustomPainter)
        return true;
    RecordingCanvas canvas(b.size(), std::make_shared<QtFontMetrics>());
    GenericBtnBitmapResize(canvas, b.Model(), ButtonLookFromPalette());
    const QString drawn = canvas.texts().join(QString());
    if (drawn.isEmpty())
        return true; // an icon-only look (a narrow icon bar button)
    return Squeezed(drawn).contains(Squeezed(caption));
}

// The names and texts of the visible controls under `root` whose text is cut.
inline QStringList CutControls(QWidget* root)
{
    QStringList cut;
    const auto describe = [](const QWidget* w, const QString& text) {
        return w->objectName() + QStringLiteral(" \"") + text + QStringLiteral("\" width ") + QString::number(w->width());
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 0)
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text) || !label->pixmap().isNull())
                continue;
            int widest = 0;
            for (const QString& line : text.split(u'\n'))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
            if (widest > label->contentsRect().width())
                cut << describe(label, text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().isEmpty() && button->sizeHint().width() > button->width())
                cut << describe(button, button->text());
        } else if (auto* painted = qobject_cast<PaintedImageButton*>(w)) {
            if (!PaintedCaptionFits(*painted))
                cut << describe(painted, painted->Caption());
        }
    }
    return cut;
}

} // namespace textfit
