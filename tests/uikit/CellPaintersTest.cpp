// The painters of grid cells, selection-list items and painted buttons, read
// from a recording canvas with the fixed-width fake font (10-pixel fonts:
// characters 5 pixels wide, lines 10 high).
#include "core/ui/DialogSupport.h"
#include "platform/canvas/RecordingCanvas.h"
#include "uikit/CellPainters.h"
#include "uikit/GridRules.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/PaintedImageButton.h"

#include <gtest/gtest.h>

namespace {

QFont tenPixels()
{
    QFont font;
    font.setPixelSize(10);
    return font;
}

GridCellLook cellWith(const QVariant& value, const QString& field = QStringLiteral("Nombre"))
{
    GridCellLook cell;
    cell.rect = QRectF(0, 20, 60, 20);
    cell.value = value;
    cell.field = field;
    cell.font = tenPixels();
    cell.background = Qt::white;
    cell.highlight = QColor(232, 196, 215);
    cell.fontColour = Qt::black;
    return cell;
}

} // namespace

TEST(CellPainters, GridTextIsCutAndAligned)
{
    RecordingCanvas canvas(QSize(200, 100));
    GridCellLook cell = cellWith(QStringLiteral("abcdefghijklmno"));
    cell.alignment = Qt::AlignRight;
    PaintGridCell(canvas, cell);
    ASSERT_EQ(canvas.texts(), QStringList({"abcdef..."}));
    const CanvasRecord* text = canvas.findText(QStringLiteral("abcdef..."));
    EXPECT_EQ(text->rect.topLeft(), QPointF(54 - 45, 25)); // right edge 6 pixels in, centred vertically
    EXPECT_TRUE(text->clipped);
    EXPECT_EQ(canvas.records().front().colour, QColor(Qt::white));
    EXPECT_EQ(canvas.font().pixelSize(), 12); // the canvas state is put back
}

TEST(CellPainters, GridMarksForYesNoAndState)
{
    struct Case
    {
        QVariant value;
        QString field;
        bool highlighted;
        QColor mark;
    };
    const QColor fill(232, 196, 215);
    const Case cases[] = {
        {true, QStringLiteral("Activo"), false, BooleanMarkColour(true, false)},
        {true, QStringLiteral("Bloqueado"), false, BooleanMarkColour(true, true)},
        {3, QStringLiteral("Estado"), true, EstadoMarkColour(3, fill)},
        {0, QStringLiteral("Estado"), false, EstadoMarkColour(0, Qt::white)},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas(QSize(200, 100));
        GridCellLook cell = cellWith(c.value, c.field);
        cell.highlighted = c.highlighted;
        PaintGridCell(canvas, cell);
        ASSERT_EQ(canvas.count(CanvasRecord::Kind::FillPath), 1) << c.field.toStdString();
        const CanvasRecord mark = canvas.recordsOf(CanvasRecord::Kind::FillPath).front();
        EXPECT_EQ(mark.colour, c.mark);
        EXPECT_EQ(mark.rect, QRectF(5, 25, 12, 13));
        EXPECT_TRUE(canvas.texts().isEmpty());
    }
    RecordingCanvas none(QSize(200, 100));
    PaintGridCell(none, cellWith(7, QStringLiteral("Estado"))); // no mark for other values
    EXPECT_EQ(none.count(CanvasRecord::Kind::FillPath), 0);
}

TEST(CellPainters, FocusedCellsAndItemsGetADottedFrame)
{
    RecordingCanvas canvas(QSize(200, 100));
    GridCellLook cell = cellWith(QStringLiteral("x"));
    cell.focused = true;
    PaintGridCell(canvas, cell);
    ASSERT_EQ(canvas.count(CanvasRecord::Kind::StrokeRect), 1);
    EXPECT_EQ(canvas.recordsOf(CanvasRecord::Kind::StrokeRect).front().pen.style(), Qt::DotLine);

    canvas.reset();
    ListItemLook item;
    item.rect = QRectF(0, 0, 40, 18);
    item.text = QStringLiteral("Perímetro de cintura");
    item.font = tenPixels();
    item.background = Qt::white;
    item.highlight = QColor(232, 196, 215);
    item.textColour = Qt::black;
    item.selected = true;
    item.focused = true;
    PaintSelectListItem(canvas, item);
    EXPECT_EQ(canvas.records().front().colour, item.highlight);
    ASSERT_EQ(canvas.texts().size(), 1);
    EXPECT_TRUE(canvas.texts().first().endsWith(QStringLiteral("..."))) << canvas.texts().first().toStdString();
    EXPECT_LE(canvas.findText(canvas.texts().first())->rect.right(), 40.0);
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::StrokeRect), 1);
}

TEST(CellPainters, PaintedButtonDrawsItsVectorIconAndCaption)
{
    PaintedImageButton button(QStringLiteral("BtnOK"), nullptr);
    button.resize(120, 33);
    button.SetHint(QStringLiteral("Guardar|Guarda los cambios"));
    button.IconName = QStringLiteral("_Guardar");
    CargaIconosVectoriales();
    UseVectorIconsOnButtons();
    const ButtonLook look = ButtonLookFromPalette();
    RecordingCanvas canvas(QSize(120, 33));
    GenericBtnBitmapResize(canvas, button.Model(), look);
    const auto images = canvas.recordsOf(CanvasRecord::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images.front().rect.size(), QSizeF(33, 33));
    EXPECT_EQ(canvas.texts(), QStringList({"Guardar"}));
    EXPECT_GE(canvas.findText(QStringLiteral("Guardar"))->rect.left(), 33.0);

    // Disabled: the icon's grey form and the disabled text colour.
    SetBtnImaEnabled(button, false);
    canvas.reset();
    GenericBtnBitmapResize(canvas, button.Model(), look);
    EXPECT_EQ(canvas.findText(QStringLiteral("Guardar"))->colour, look.textInactive);
    const QImage grey = canvas.recordsOf(CanvasRecord::Kind::Image).front().image;
    EXPECT_EQ(grey, DlgVectorRenders()->Icon(QStringLiteral("_Guardar"), 33, 33, true));

    // Without an icon name: text only, no icon.
    PaintedImageButton plain(QStringLiteral("BtnOK"), nullptr);
    plain.resize(80, 33);
    plain.SetHint(QStringLiteral("Aceptar|"));
    canvas.reset();
    GenericBtnBitmapResize(canvas, plain.Model(), look);
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::Image), 0);
    EXPECT_EQ(canvas.texts(), QStringList({"Aceptar"}));
    SetButtonIconSource(nullptr);
}
