#include "uikit/PaintedButtonRules.h"

#include "core/ColourGeometry.h"

#include <QStringList>

#include <algorithm>

namespace {

bool startsWithNoCase(const QString& name, const char* prefix)
{
    return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

struct ExactKind
{
    const char* name;
    PaintedButtonKind kind;
};

// Names drawn by a fixed glyph; the whole name must match.
constexpr ExactKind exactKinds[] = {
    {"BtnA", PaintedButtonKind::GlyphLineChart},
    {"BtnB", PaintedButtonKind::GlyphBox},
    {"BtnC", PaintedButtonKind::GlyphBalance},
    {"BtnXX", PaintedButtonKind::GlyphChevronsUp},
    {"BtnX", PaintedButtonKind::GlyphChevronsUp},
    {"BtnDown", PaintedButtonKind::GlyphDown},
    {"BtnUp", PaintedButtonKind::GlyphUp},
    {"BtnV", PaintedButtonKind::GlyphRight},
    {"BtnW", PaintedButtonKind::GlyphLeft},
    {"BtnIcoColor", PaintedButtonKind::ColourSwatch},
    {"BtnIcoBold", PaintedButtonKind::LetterBold},
    {"BtnIcoItalic", PaintedButtonKind::LetterItalic},
    {"BtnIcoSub", PaintedButtonKind::LetterUnderline},
    {"BtnIcoTac", PaintedButtonKind::LetterStrikeOut},
    // The file page's chart-settings and section-report buttons draw the
    // drawing of their hint although their names start like icon bars.
    {"BtnVrConfigGraficos", PaintedButtonKind::HintVector},
    {"BtnVrRptEvo", PaintedButtonKind::HintVector},
};

} // namespace

PaintedButtonKind KindForName(const QString& name)
{
    for (const ExactKind& exact : exactKinds) {
        if (name == QLatin1String(exact.name))
            return exact.kind;
    }
    if (startsWithNoCase(name, "BtnOk"))
        return PaintedButtonKind::Ok;
    if (startsWithNoCase(name, "BtnCancelar"))
        return PaintedButtonKind::Cancel;
    if (startsWithNoCase(name, "BtnAyuda"))
        return PaintedButtonKind::Help;
    if (startsWithNoCase(name, "BtnCbx") || startsWithNoCase(name, "BtnChk"))
        return PaintedButtonKind::Check;
    if (startsWithNoCase(name, "BtnMenu"))
        return PaintedButtonKind::Menu;
    if (startsWithNoCase(name, "BtnVR"))
        return PaintedButtonKind::IconBar;
    if (startsWithNoCase(name, "BtnIco") && !startsWithNoCase(name, "BtnIcoTam") && !startsWithNoCase(name, "BtnIcoFont"))
        return PaintedButtonKind::HintVector;
    return PaintedButtonKind::Generic;
}

bool IsIconAndCaptionKind(PaintedButtonKind kind)
{
    return kind == PaintedButtonKind::Ok || kind == PaintedButtonKind::Cancel || kind == PaintedButtonKind::Help;
}

bool IconBarShowsCaption(int width, int height)
{
    return width > height + 10;
}

HintParts SplitHint(const QString& hint)
{
    const QStringList fields = hint.split(u'|');
    HintParts parts;
    parts.caption = fields.value(0);
    parts.longHint = fields.value(1);
    parts.replacement = fields.value(2);
    return parts;
}

QString ShortcutMark(const QString& longHint)
{
    const bool functionKey = (longHint.size() == 2 || longHint.size() == 3) && longHint.startsWith(u'F');
    if (functionKey || longHint.startsWith(QLatin1String("Ctrl")) || longHint.startsWith(QLatin1String("Shift")))
        return longHint;
    return {};
}

CountBadge CountBadgeOf(const QString& longHint)
{
    CountBadge badge;
    if (!((longHint.size() == 2 || longHint.size() == 3) && longHint.startsWith(u'C')))
        return badge;
    bool ok = false;
    int n = longHint.mid(1).toInt(&ok);
    if (!ok)
        n = 0;
    badge.shown = true;
    badge.text = n <= 0 ? QString::number(n) : QStringLiteral("+") + QString::number(n);
    badge.alert = n != 0;
    return badge;
}

QString NameCaption(const QString& name, const QString& hint)
{
    const QString shortHint = SplitHint(hint).caption;
    return shortHint.isEmpty() ? name.mid(3) : shortHint;
}

QString NameIcon(const QString& name, const QString& iconName)
{
    return iconName.isEmpty() ? name.mid(5) : iconName;
}

QString TextOnlyCaption(const QString& name, const QString& hint, const QString& labelText)
{
    if (!labelText.isEmpty())
        return labelText;
    const HintParts parts = SplitHint(hint);
    if (!parts.replacement.isEmpty())
        return parts.replacement;
    if (startsWithNoCase(name, "BtnMas"))
        return QStringLiteral("...");
    if (startsWithNoCase(name, "BtnGE_")) {
        QString letters = hint.left(1);
        const qsizetype blank = hint.indexOf(u' ');
        if (blank >= 0 && blank + 1 < hint.size())
            letters += hint.at(blank + 1);
        return letters;
    }
    return NameCaption(name, hint);
}

bool IsFading(int tag)
{
    return tag >= 1 && tag <= 99;
}

int NextFadeLevel(int tag, bool mouseOver)
{
    if (!IsFading(tag))
        return tag;
    const int next = mouseOver ? tag + BtnTag::FadeStep : tag - BtnTag::FadeStep;
    return std::clamp(next, 0, 99);
}

QColor PlainFillStart()
{
    // $EAC6A5 in the blue-green-red order of the original colour values.
    return MixColor(QColor(0xA5, 0xC6, 0xEA), 60, QColor(Qt::white));
}

bool PlainFill(const ButtonSetting& setting, const ButtonColours& colours)
{
    if (!setting.parentLeftAligned)
        return true;
    return setting.ownColour == colours.dialog || setting.ownColour == QColor(Qt::white);
}

QColor ButtonFill(int tag, const ButtonSetting& setting, const ButtonColours& colours)
{
    if (tag == BtnTag::Disabled)
        return colours.inactive;
    if (tag == BtnTag::Pressed)
        return colours.pressed;
    const bool plain = PlainFill(setting, colours);
    if (IsFading(tag)) {
        QColor start = plain ? PlainFillStart() : colours.rest;
        if (setting.isHintPanelButton)
            start = Qt::white;
        else if (setting.parentLeftAligned && setting.ownColour.isValid())
            start = setting.ownColour;
        return MixColor(start, tag, colours.hover);
    }
    return plain ? PlainFillStart() : colours.rest;
}

PressState PressStep(PaintedButtonKind kind, int tag, const QString& check)
{
    PressState next{tag, check};
    if (tag < 0)
        return next;
    if (kind == PaintedButtonKind::Check)
        next.check = check == QLatin1String("Off") ? QStringLiteral("On") : QStringLiteral("Off");
    else
        next.tag = BtnTag::Pressed;
    return next;
}

int ReleaseStep(int tag)
{
    return tag == BtnTag::Pressed ? BtnTag::Released : tag;
}

int ReleaseDelayMs(quint32 pressTick, quint32 now)
{
    const quint32 elapsed = now - pressTick;
    return elapsed >= quint32(MinimumPressMs) ? 0 : MinimumPressMs - int(elapsed);
}
