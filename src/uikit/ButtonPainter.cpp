#include "uikit/ButtonPainter.h"

#include "core/ColourScheme.h"
#include "platform/canvas/Canvas.h"
#include "core/ColourGeometry.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/UnitGlobal_GR32.h"

#include <QPolygonF>

#include <cmath>

namespace {

ButtonIconSource* iconSource = nullptr;
HintDrawingSource* hintDrawingSource = nullptr;

// Lines of the glyphs: navy, translucent.
const QColor GlyphLine(0, 0, 0x7F, 0x40);
const QColor ChevronLine(0, 0, 0x7F, 0xA4);

QFont sized(QFont font, int pointSize)
{
    font.setPointSize(pointSize);
    return font;
}

void paintIcon(Canvas& canvas, const QString& name, const QRectF& rect, const IconStyle& style)
{
    if (iconSource && !name.isEmpty())
        iconSource->paintIcon(canvas, name, rect, style);
}

// The icon renderer seen as the buttons' icon source.
class VectorIcons : public ButtonIconSource
{
public:
    bool hasIcon(const QString& name) const override
    {
        TDlgVectorRenders* renders = DlgVectorRenders();
        return renders && renders->HasIcon(name.section(u'+', 0, 0));
    }
    void paintIcon(Canvas& canvas, const QString& name, const QRectF& rect, const IconStyle& style) override
    {
        TDlgVectorRenders* renders = DlgVectorRenders();
        if (!renders)
            return;
        const TColor previous = renders->SustituirBlancoPor;
        if (style.whiteSubstitute.isValid())
            renders->SustituirBlancoPor = QColorToColor(style.whiteSubstitute);
        renders->RenderIcon(canvas, name, int(rect.width()), int(rect.height()), int(rect.left()), int(rect.top()),
                            style.disabled, false);
        renders->SustituirBlancoPor = previous;
    }
};

// The check box of a painted check button when no "On"/"Off" icon is drawn.
void paintCheckBox(Canvas& canvas, const QRectF& slot, bool on, bool disabled, const QColor& colour)
{
    const QRectF box(slot.left() + 9, slot.top() + (slot.height() - 15) / 2, 15, 15);
    canvas.fillRect(box, QColor(Qt::white));
    canvas.strokeRect(box, QPen(disabled ? QColor(0x80, 0x80, 0x80) : colour, 1));
    if (on)
        canvas.strokePolyline(QPolygonF({{box.left() + 3, box.center().y()},
                                         {box.left() + 6.5, box.bottom() - 3.5},
                                         {box.right() - 3, box.top() + 3.5}}),
                              QPen(disabled ? QColor(0x80, 0x80, 0x80) : colour, 2), false);
}

void line(Canvas& canvas, qreal x1, qreal y1, qreal x2, qreal y2, const QColor& colour = GlyphLine)
{
    canvas.drawLine(QPointF(x1, y1), QPointF(x2, y2), QPen(colour, 1));
}

void polyline(Canvas& canvas, const QPolygonF& points, const QColor& colour = GlyphLine)
{
    canvas.strokePolyline(points, QPen(colour, 1), false);
}

void paintGlyph(Canvas& canvas, PaintedButtonKind kind, qreal W, qreal H)
{
    const qreal w = W - 13;
    switch (kind) {
    case PaintedButtonKind::GlyphLineChart:
        line(canvas, 7, 6, 7, H - 5);
        line(canvas, 7, H - 5, W - 5, H - 5);
        polyline(canvas, QPolygonF({{7, 10}, {11, 13}, {20, 15}, {W - 5, H - 9}}));
        polyline(canvas, QPolygonF({{7, 20}, {11, 23}, {20, 12}, {W - 5, H - 19}}));
        break;
    case PaintedButtonKind::GlyphBox:
        line(canvas, 7, 6, 7, H - 5);
        line(canvas, 7, H - 5, W - 5, H - 5);
        canvas.strokeRect(QRectF(QPointF(14, H - 20), QPointF(23, H - 5)), QPen(GlyphLine, 1));
        line(canvas, 14, H - 10, 23, H - 10);
        line(canvas, 9, H - 20, 13, H - 20);
        line(canvas, 10, H - 17, 13, H - 17);
        line(canvas, 11, H - 20, 11, H - 17);
        break;
    case PaintedButtonKind::GlyphBalance:
        line(canvas, 7, 6, 7, H - 5);
        line(canvas, 7, H - 15, W - 5, H - 15);
        polyline(canvas, QPolygonF({{10, H - 15}, {10, H - 22}, {15, H - 22}, {15, H - 15}}));
        polyline(canvas, QPolygonF({{17, H - 15}, {17, H - 11}, {22, H - 11}, {22, H - 15}}));
        break;
    case PaintedButtonKind::GlyphChevronsUp:
        for (int i = 0; i < 3; ++i) {
            const qreal y = 6 + 5 * i;
            polyline(canvas, QPolygonF({{7, y + 4}, {7 + w / 2, y}, {7 + w, y + 4}}));
        }
        break;
    case PaintedButtonKind::GlyphDown:
        polyline(canvas, QPolygonF({{7, 11}, {7 + w / 2, 15}, {7 + w, 11}}));
        break;
    case PaintedButtonKind::GlyphUp:
        polyline(canvas, QPolygonF({{7, 15}, {7 + w / 2, 11}, {7 + w, 15}}));
        break;
    case PaintedButtonKind::GlyphRight:
        for (int i = 0; i < 3; ++i)
            polyline(canvas, QPolygonF({{11.0 + i, 6}, {18.0 + i, 13}, {11.0 + i, 20}}), ChevronLine);
        break;
    case PaintedButtonKind::GlyphLeft:
        for (int i = 0; i < 3; ++i)
            polyline(canvas, QPolygonF({{17.0 + i, 6}, {10.0 + i, 13}, {17.0 + i, 20}}), ChevronLine);
        break;
    default:
        break;
    }
}

void paintLetter(Canvas& canvas, PaintedButtonKind kind, const QSize& size, const QColor& colour)
{
    QFont font = canvas.font();
    font.setBold(kind == PaintedButtonKind::LetterBold);
    font.setItalic(kind == PaintedButtonKind::LetterItalic);
    font.setUnderline(kind == PaintedButtonKind::LetterUnderline);
    font.setStrikeOut(kind == PaintedButtonKind::LetterStrikeOut);
    canvas.setFont(font);
    const QString a = QStringLiteral("A");
    canvas.drawText(QPointF(std::floor((size.width() - canvas.textWidth(a)) / 2), 2), a, colour);
}

void paintSwatch(Canvas& canvas, const QSize& size, const QColor& colour)
{
    if (!colour.isValid())
        return;
    const TRect r{8, 6, size.width() - 8, size.height() - 5};
    QColor half = colour, quarter = colour;
    half.setAlpha(128);
    quarter.setAlpha(64);
    PintaRectanguloConBorde(canvas, r, QColorToColor32(half), QColorToColor32(quarter), QColorToColor32(colour));
}

// The caption of an icon-and-caption button beside its icon.
void paintIconAndParagraph(Canvas& canvas, const ButtonModel& b, const QString& icon, const QString& caption,
                           qreal iconSide, const QColor& textColour)
{
    const qreal W = b.size.width(), H = b.size.height();
    paintIcon(canvas, icon, QRectF(0, 0, iconSide, iconSide), {b.tag < 0, b.iconWhiteSubstitute});
    PintaParrafoSilabeado(canvas, TRect{int(iconSide), 7, int(W) - 5, int(H) - 5}, caption, textColour);
}

void paintTextOnly(Canvas& canvas, const ButtonModel& b, const ButtonLook& look)
{
    const qreal W = b.size.width(), H = b.size.height();
    const QColor colour = b.tag < 0 ? QColor(0x80, 0x80, 0x80) : look.text;
    QString caption = TextOnlyCaption(b.name, b.hint, b.labelText);
    caption = CutCaptionToWidth(caption, W - 16, 3, [&](const QString& s) { return canvas.textWidth(s); });
    const qreal textWidth = canvas.textWidth(caption);
    const qreal x = (caption.size() <= 2 || caption == QLatin1String("...")) ? std::floor((W - textWidth) / 2) : 8;
    const qreal y = std::round(H / 2 - 0.6 * canvas.textHeight());
    canvas.drawText(QPointF(x, y), caption, colour);

    const HintParts parts = SplitHint(b.hint);
    const QString mark = ShortcutMark(parts.longHint);
    const CountBadge badge = CountBadgeOf(parts.longHint);
    if (mark.isEmpty() && !badge.shown)
        return;
    canvas.setFont(sized(canvas.font(), 8));
    if (!mark.isEmpty())
        canvas.drawText(QPointF(W - 3 - canvas.textWidth(mark), 3), mark, look.textInactive);
    if (badge.shown) {
        const QColor badgeColour = badge.alert ? MixColor(look.colorTexto, 60, QColor(255, 0, 0)) : look.colorTexto;
        canvas.drawText(QPointF(W - 3 - canvas.textWidth(badge.text), 16), badge.text, badgeColour);
    }
}

} // namespace

void SetButtonIconSource(ButtonIconSource* source)
{
    iconSource = source;
}

ButtonIconSource* GetButtonIconSource()
{
    return iconSource;
}

HintDrawingSource* GetHintDrawingSource()
{
    return hintDrawingSource;
}

ButtonIconSource* VectorIconButtonSource()
{
    static VectorIcons source;
    return &source;
}

void UseVectorIconsOnButtons()
{
    SetButtonIconSource(VectorIconButtonSource());
}

void SetHintDrawingSource(HintDrawingSource* source)
{
    hintDrawingSource = source;
}

ButtonModel DeclaredButton(const QString& name, QSize size, const QString& hint, const QString& iconName)
{
    ButtonModel b;
    b.name = name;
    b.kind = KindForName(name);
    b.size = size;
    b.hint = hint;
    b.iconName = iconName;
    b.parentColour = Qt::white;
    return b;
}

ButtonLook ButtonLookFromPalette()
{
    const TPalette& pal = Palette();
    ButtonLook look;
    look.fills.inactive = pal.ColorBotonInactivo;
    look.fills.rest = pal.ColorBoton;
    look.fills.hover = pal.ColorRelleno;
    look.fills.pressed = pal.ColorFondoSombra;
    look.fills.dialog = pal.ColorDialogo;
    look.text = pal.ColorTextoBoton;
    look.textInactive = pal.ColorTextoBotonInactivo;
    look.colorTexto = pal.ColorTexto;
    look.line = pal.ColorLinea;
    look.font = QFont(DesignFontFamily());
    return look;
}

QColor ButtonModelFill(const ButtonModel& b, const ButtonLook& look)
{
    if (b.setting.isHintPanelButton && b.tag >= 0)
        return b.hintPanelWhite ? QColor(Qt::white) : look.fills.hover;
    return ButtonFill(b.tag, b.setting, look.fills);
}

void GenericBtnBitmapResize(Canvas& canvas, const ButtonModel& b, const ButtonLook& look)
{
    const QSize size = b.size;
    const qreal W = size.width(), H = size.height();
    canvas.clear(b.parentColour.isValid() ? b.parentColour : QColor(Qt::white));
    const bool plain = PlainFill(b.setting, look.fills);
    const int tag = (b.setting.isHintPanelButton && b.tag >= 0) ? BtnTag::Pressed : b.tag;
    const QColor fill = ButtonModelFill(b, look);
    canvas.setFont(sized(look.font, 10));
    const QColor textColour = tag == BtnTag::Disabled ? look.textInactive : look.text;

    if (b.customPainter) {
        b.customPainter(canvas, look.line, fill);
        return;
    }

    if (b.setting.parentLeftAligned || !plain) {
        if (tag > 0)
            canvas.fillRect(QRectF(0, 0, W, H), fill);
    } else if (!b.ownColourNone && !b.setting.isHintPanelButton) {
        PintaFondoBiselado(canvas, QColorToColor32(fill), kNoColour32);
    }

    const QString caption = NameCaption(b.name, b.hint);
    const QString icon = NameIcon(b.name, b.iconName);
    const IconStyle iconStyle{tag < 0, b.iconWhiteSubstitute};
    switch (b.kind) {
    case PaintedButtonKind::Ok:
    case PaintedButtonKind::Cancel:
    case PaintedButtonKind::Help:
        if (b.iconName.isEmpty())
            paintTextOnly(canvas, b, look);
        else
            paintIconAndParagraph(canvas, b, icon, caption, H, textColour);
        break;
    case PaintedButtonKind::Check: {
        const QString state = b.check == QLatin1String("On") ? QStringLiteral("On") : QStringLiteral("Off");
        const QRectF slot(0, 0, 33, 33);
        if (iconSource && iconSource->hasIcon(state))
            paintIcon(canvas, state, slot, iconStyle);
        else
            paintCheckBox(canvas, slot, state == QLatin1String("On"), tag < 0, textColour);
        PintaParrafoSilabeado(canvas, TRect{33, 7, int(W) - 5, int(H) - 5}, caption, textColour);
        break;
    }
    case PaintedButtonKind::Menu:
        PintaIconoVectorYTexto(canvas, icon, caption, tag < 0, textColour, b.iconWhiteSubstitute);
        break;
    case PaintedButtonKind::IconBar:
        if (IconBarShowsCaption(size.width(), size.height()))
            paintIconAndParagraph(canvas, b, icon, caption, H, textColour);
        else
            paintIcon(canvas, icon, QRectF(std::floor((W - H) / 2), 0, H, H), iconStyle);
        break;
    case PaintedButtonKind::GlyphLineChart:
    case PaintedButtonKind::GlyphBox:
    case PaintedButtonKind::GlyphBalance:
    case PaintedButtonKind::GlyphChevronsUp:
    case PaintedButtonKind::GlyphDown:
    case PaintedButtonKind::GlyphUp:
    case PaintedButtonKind::GlyphRight:
    case PaintedButtonKind::GlyphLeft:
        paintGlyph(canvas, b.kind, W, H);
        break;
    case PaintedButtonKind::ColourSwatch:
        paintSwatch(canvas, size, b.swatchColour);
        break;
    case PaintedButtonKind::LetterBold:
    case PaintedButtonKind::LetterItalic:
    case PaintedButtonKind::LetterUnderline:
    case PaintedButtonKind::LetterStrikeOut:
        paintLetter(canvas, b.kind, size, textColour);
        break;
    case PaintedButtonKind::HintVector:
        if (hintDrawingSource)
            hintDrawingSource->paintHintDrawing(canvas, b.hint, tag < 0);
        break;
    case PaintedButtonKind::Generic:
        paintTextOnly(canvas, b, look);
        break;
    }
    if (b.alertMark)
        PintaAlertaEnBotton(canvas, 0);
}

void PintaIconoVectorYTexto(Canvas& canvas, const QString& sIconoName, const QString& sTexto, bool sDisabled,
                            const QColor& textColour, const QColor& whiteSubstitute)
{
    const QSize size = canvas.size();
    const qreal H = size.height();
    paintIcon(canvas, sIconoName, QRectF(5, 0, H, H), {sDisabled, whiteSubstitute});
    const QString text = RecortaTextoAlAnchoDelBitmap(canvas, sTexto, int(H) + 10);
    canvas.drawText(QPointF(H + 10, std::round((H - canvas.textHeight()) / 2)), text, textColour);
}

void PintaAlertaEnBotton(Canvas& canvas, int des)
{
    const qreal w = canvas.size().width() + des - 17;
    const QPolygonF triangle({{w + 4, des + 5.0}, {w + 8, des + 13.0}, {w, des + 13.0}});
    canvas.fillPolygon(triangle, QColor(255, 128, 0, 164), Qt::WindingFill);
    canvas.strokePolyline(triangle, QPen(QColor(255, 128, 0), 1), true);
    canvas.drawLine(QPointF(w + 4, des + 9), QPointF(w + 4, des + 11), QPen(QColor(0, 0, 0, 94), 1));
}

void NewGenericIma32Resize(Canvas& canvas, const ButtonModel& b, const ButtonLook& look)
{
    const qreal W = b.size.width(), H = b.size.height();
    QColor fill = b.setting.ownColour.isValid() ? b.setting.ownColour : QColor(Qt::white);
    if (b.name.startsWith(QLatin1String("Btn"), Qt::CaseInsensitive)) {
        if (b.tag == BtnTag::Disabled)
            fill = look.fills.inactive;
        else if (b.tag == BtnTag::Pressed)
            fill = look.fills.pressed;
        else if (IsFading(b.tag))
            fill = MixColor(look.fills.rest, b.tag, look.fills.hover);
        else
            fill = look.fills.rest;
    }
    canvas.clear(fill);
    canvas.setFont(look.font);
    if (b.customPainter) {
        b.customPainter(canvas, look.line, fill);
        return;
    }
    const HintParts parts = SplitHint(b.hint);
    QString caption = parts.caption.isEmpty() ? b.name.mid(3) : parts.caption;
    if (!parts.replacement.isEmpty())
        caption = parts.replacement;
    if (!b.labelText.isEmpty())
        caption = b.labelText;
    caption = CutCaptionToWidth(caption, W - 10, 3, [&](const QString& t) { return canvas.textWidth(t); });
    const qreal x = caption == QLatin1String("...") ? 5 : std::floor((W - canvas.textWidth(caption)) / 2);
    const qreal y = std::round(H / 2 - canvas.textHeight() * 0.6);
    canvas.drawText(QPointF(x, y), caption, b.tag == BtnTag::Disabled ? QColor(128, 128, 128) : look.text);
}

void TextoConBorde(Canvas& canvas, qreal x, qreal y, const QString& s, const QColor& colorBorde,
                   const QColor& colorRelleno, int desp)
{
    if (colorBorde.isValid() && colorBorde.alpha() > 0) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx != 0 || dy != 0)
                    canvas.drawText(QPointF(x + dx * desp, y + dy * desp), s, colorBorde);
            }
        }
    }
    canvas.drawText(QPointF(x, y), s, colorRelleno);
}
