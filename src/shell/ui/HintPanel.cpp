#include "shell/ui/HintPanel.h"

#include "core/ColourScheme.h"
#include "shell/HintPanelRules.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QFontMetricsF>
#include <QVBoxLayout>

THintPanel::THintPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PnlHintMenu"));
    setAutoFillBackground(true);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    BtnHintMenu = new PaintedImageButton(QStringLiteral("BtnHintMenu"), this);
    BtnHintMenu->Setting.isHintPanelButton = true;
    fill->addWidget(BtnHintMenu);
    hide();
}

void THintPanel::ShowHint_Q11(PaintedImageButton* vImage, int x, int y, const QString& vTexto)
{
    if (!vImage) {
        hide();
        return;
    }
    const QPoint at = vImage->mapTo(parentWidget(), QPoint(x, y));
    if (HidePopupMenu)
        HidePopupMenu();
    const TPalette& pal = Palette();
    ButtonColours fills;
    fills.hover = pal.ColorRelleno;
    fills.pressed = pal.ColorFondoSombra;
    QFont font(DesignFontFamily());
    font.setPointSize(10);
    const HintPanelPlacement p = HintPanelFor(vImage->BtnState, vImage->objectName(),
                                              vImage->palette().color(QPalette::Window), fills,
                                              QFontMetricsF(font).horizontalAdvance(vTexto), PacientesHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, p.panelColour);
    setPalette(colours);
    setGeometry(at.x(), at.y(), p.width, p.height);
    BtnHintMenu->BtnState = p.hintButtonTag;
    BtnHintMenu->HintPanelWhite = PacientesHeight > p.height;
    if (p.imageBackToRest) {
        vImage->BtnState = BtnTag::AtRest;
        vImage->RepaintButton();
    }
    BtnHintMenu->SetHint(vTexto);
    BtnHintMenu->RepaintButton();
    raise();
    show();
}
