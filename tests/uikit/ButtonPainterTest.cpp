// What the button painter draws for each kind and state, read from the
// recording canvas (text measured with the fixed-width fake font).
#include "uikit/ButtonPainter.h"

#include "platform/canvas/RecordingCanvas.h"
#include "core/ColourGeometry.h"

#include <gtest/gtest.h>

namespace {

using K = PaintedButtonKind;
using R = CanvasRecord::Kind;

struct RecordedIcon
{
    QString name;
    QRectF rect;
    IconStyle style;
};

// Icon source that notes the icons asked for.
struct IconRecorder : ButtonIconSource
{
    QList<RecordedIcon> icons;
    bool hasIcon(const QString&) const override { return true; }
    void paintIcon(Canvas&, const QString& name, const QRectF& rect, const IconStyle& style) override
    {
        icons << RecordedIcon{name, rect, style};
    }
};

struct HintDrawings : HintDrawingSource
{
    QStringList hints;
    void paintHintDrawing(Canvas&, const QString& hint, bool) override { hints << hint; }
};

class ButtonPainter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetButtonIconSource(&icons);
        SetHintDrawingSource(&drawings);
        look.fills.inactive = QColor(220, 220, 220);
        look.fills.rest = QColor(240, 240, 240);
        look.fills.hover = QColor(0, 120, 215);
        look.fills.pressed = QColor(90, 90, 90);
        look.fills.dialog = QColor(230, 230, 230);
        look.text = QColor(30, 30, 30);
        look.textInactive = QColor(160, 160, 160);
        look.colorTexto = QColor(48, 48, 48);
        look.line = QColor(10, 10, 10);
        look.font = QFont(QStringLiteral("DejaVu Sans"));
    }
    void TearDown() override
    {
        SetButtonIconSource(nullptr);
        SetHintDrawingSource(nullptr);
    }

    ButtonModel button(const QString& name, QSize size, const QString& hint = {}, const QString& icon = {})
    {
        return DeclaredButton(name, size, hint, icon);
    }

    RecordingCanvas paint(const ButtonModel& b)
    {
        RecordingCanvas canvas(b.size);
        GenericBtnBitmapResize(canvas, b, look);
        return canvas;
    }

    IconRecorder icons;
    HintDrawings drawings;
    ButtonLook look;
};

TEST_F(ButtonPainter, OkWithoutIconIsTextOnlyAndWithIconHasIconAndCaption)
{
    const RecordingCanvas plain = paint(button("BtnOk", QSize(80, 33), "Aceptar|"));
    EXPECT_TRUE(icons.icons.isEmpty());
    ASSERT_NE(plain.findText("Aceptar"), nullptr);
    EXPECT_EQ(plain.findText("Aceptar")->rect.left(), 8);

    const RecordingCanvas withIcon = paint(button("BtnOk", QSize(102, 33), "Cerrar|", "Salir"));
    ASSERT_EQ(icons.icons.size(), 1);
    EXPECT_EQ(icons.icons[0].name, "Salir");
    EXPECT_EQ(icons.icons[0].rect, QRectF(0, 0, 33, 33));
    ASSERT_NE(withIcon.findText("Cerrar"), nullptr);
    EXPECT_EQ(withIcon.findText("Cerrar")->rect.topLeft(), QPointF(33, 7));
}

TEST_F(ButtonPainter, IconBarShowsCaptionOnlyWhenWide)
{
    const RecordingCanvas narrow = paint(button("BtnVrImprimir", QSize(33, 33), "Imprimir|", "Impresora"));
    EXPECT_TRUE(narrow.texts().isEmpty());
    ASSERT_EQ(icons.icons.size(), 1);
    EXPECT_EQ(icons.icons[0].rect, QRectF(0, 0, 33, 33));

    const RecordingCanvas wide = paint(button("BtnVrImprimir", QSize(120, 33), "Imprimir|", "Impresora"));
    EXPECT_EQ(wide.texts(), QStringList{"Imprimir"});
    EXPECT_EQ(icons.icons.size(), 2);
}

TEST_F(ButtonPainter, DisabledButtonPaintsDisabledColoursAndGreyIcon)
{
    ButtonModel b = button("BtnMenuInformes", QSize(160, 41), "Informes|F4", "Informes");
    b.tag = -1;
    const RecordingCanvas canvas = paint(b);
    ASSERT_EQ(icons.icons.size(), 1);
    EXPECT_TRUE(icons.icons[0].style.disabled);
    EXPECT_EQ(icons.icons[0].rect, QRectF(5, 0, 41, 41));
    ASSERT_NE(canvas.findText("Informes"), nullptr);
    EXPECT_EQ(canvas.findText("Informes")->colour, look.textInactive);
    EXPECT_EQ(canvas.findText("Informes")->rect.left(), 51);
    // The chamfered background in the disabled fill.
    ASSERT_EQ(canvas.count(R::FillPolygon), 1);
    EXPECT_EQ(canvas.recordsOf(R::FillPolygon)[0].colour, look.fills.inactive);

    ButtonModel text = button("BtnTodo", QSize(60, 33), "<<|");
    text.tag = -1;
    EXPECT_EQ(paint(text).findText("<<")->colour, QColor(0x80, 0x80, 0x80));
}

TEST_F(ButtonPainter, FillFollowsTheState)
{
    const struct
    {
        int tag;
        QColor fill;
    } cases[] = {
        {0, PlainFillStart()},
        {50, MixColor(PlainFillStart(), 50, QColor(0, 120, 215))},
        {100, QColor(90, 90, 90)},
        {-1, QColor(220, 220, 220)},
    };
    for (const auto& c : cases) {
        ButtonModel b = button("BtnGuardar", QSize(80, 33), "Guardar|");
        b.tag = c.tag;
        const RecordingCanvas canvas = paint(b);
        ASSERT_EQ(canvas.count(R::FillPolygon), 1) << c.tag;
        EXPECT_EQ(canvas.recordsOf(R::FillPolygon)[0].colour, c.fill) << c.tag;
    }
    // A side bar's button fills the whole bitmap only above rest.
    ButtonModel side = button("BtnGuardar", QSize(80, 33), "Guardar|");
    side.setting.parentLeftAligned = true;
    side.setting.ownColour = QColor(50, 60, 70);
    EXPECT_EQ(paint(side).count(R::FillRect), 0);
    side.tag = 100;
    EXPECT_EQ(paint(side).recordsOf(R::FillRect).at(0).rect, QRectF(0, 0, 80, 33));
}

TEST_F(ButtonPainter, TextCaptionCutCentredAndPlaced)
{
    // 20 letters on a 100-pixel button are cut to fit with "...".
    const RecordingCanvas cut = paint(button("BtnTexto", QSize(100, 33), "abcdefghijklmnopqrst|"));
    ASSERT_EQ(cut.texts().size(), 1);
    const QString text = cut.texts().first();
    EXPECT_TRUE(text.endsWith("...")) << text.toStdString();
    EXPECT_LE(cut.metrics().width(cut.findText(text)->font, text), 84);
    EXPECT_EQ(cut.findText(text)->rect.left(), 8);

    // A two-letter caption is centred.
    const RecordingCanvas two = paint(button("BtnTexto", QSize(100, 33), "<<|"));
    const CanvasRecord* r = two.findText("<<");
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->rect.center().x(), 50, 1);
    EXPECT_EQ(r->rect.top(), std::round(33 / 2.0 - 0.6 * r->rect.height()));

    EXPECT_EQ(paint(button("BtnMas", QSize(30, 33), "Más|")).texts(), QStringList{"..."});
    EXPECT_EQ(paint(button("BtnGE_1", QSize(30, 33), "Grasas Esenciales")).texts(), QStringList{"GE"});
}

TEST_F(ButtonPainter, ShortcutMarkAndCountBadge)
{
    const RecordingCanvas f4 = paint(button("BtnInformes", QSize(120, 33), "Informes|F4"));
    const CanvasRecord* mark = f4.findText("F4");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->colour, look.textInactive);
    EXPECT_EQ(mark->font.pointSize(), 8);
    EXPECT_DOUBLE_EQ(mark->rect.right(), 117);
    EXPECT_EQ(mark->rect.top(), 3);

    const RecordingCanvas zero = paint(button("BtnMensajes", QSize(120, 33), "Mensajes|C0"));
    ASSERT_NE(zero.findText("0"), nullptr);
    EXPECT_EQ(zero.findText("0")->colour, look.colorTexto);
    EXPECT_EQ(zero.findText("0")->rect.top(), 16);

    const RecordingCanvas twelve = paint(button("BtnMensajes", QSize(120, 33), "Mensajes|C12"));
    ASSERT_NE(twelve.findText("+12"), nullptr);
    EXPECT_EQ(twelve.findText("+12")->colour, MixColor(look.colorTexto, 60, QColor(255, 0, 0)));
    EXPECT_DOUBLE_EQ(twelve.findText("+12")->rect.right(), 117);
}

TEST_F(ButtonPainter, CheckButtonDrawsItsStateIcon)
{
    ButtonModel b = button("BtnChkTodos", QSize(150, 33), "Todos|");
    b.check = "On";
    const RecordingCanvas on = paint(b);
    ASSERT_EQ(icons.icons.size(), 1);
    EXPECT_EQ(icons.icons[0].name, "On");
    EXPECT_EQ(icons.icons[0].rect, QRectF(0, 0, 33, 33));
    EXPECT_EQ(on.findText("Todos")->rect.topLeft(), QPointF(33, 7));
    b.check.clear();
    paint(b);
    EXPECT_EQ(icons.icons[1].name, "Off");

    // Without an icon service the check box itself shows the state.
    SetButtonIconSource(nullptr);
    b.check = "On";
    const RecordingCanvas box = paint(b);
    EXPECT_EQ(box.count(R::StrokePolyline), 1);
    b.check = "Off";
    EXPECT_EQ(paint(b).count(R::StrokePolyline), 0);
}

TEST_F(ButtonPainter, GlyphsAtTheirPoints)
{
    const RecordingCanvas a = paint(button("BtnA", QSize(40, 33)));
    const auto lines = a.recordsOf(R::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points(), QPolygonF({{7, 6}, {7, 28}}));
    EXPECT_EQ(lines[1].points(), QPolygonF({{7, 28}, {35, 28}}));
    const auto polylines = a.recordsOf(R::StrokePolyline);
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines[0].points(), QPolygonF({{7, 10}, {11, 13}, {20, 15}, {35, 24}}));
    EXPECT_EQ(polylines[1].colour, QColor(0, 0, 0x7F, 0x40));

    const auto v = paint(button("BtnV", QSize(30, 30))).recordsOf(R::StrokePolyline);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2].points(), QPolygonF({{13, 6}, {20, 13}, {13, 20}}));
    EXPECT_EQ(v[0].colour.alpha(), 0xA4);

    EXPECT_EQ(paint(button("BtnXX", QSize(33, 33))).count(R::StrokePolyline), 3);
    EXPECT_EQ(paint(button("BtnDown", QSize(33, 33))).recordsOf(R::StrokePolyline)[0].points().first(), QPointF(7, 11));
    EXPECT_EQ(paint(button("BtnB", QSize(40, 33))).count(R::StrokeRect), 1);
    EXPECT_EQ(paint(button("BtnC", QSize(40, 33))).count(R::StrokePolyline), 2);
}

TEST_F(ButtonPainter, LettersSwatchAndHintDrawing)
{
    const RecordingCanvas bold = paint(button("BtnIcoBold", QSize(30, 30)));
    ASSERT_NE(bold.findText("A"), nullptr);
    EXPECT_TRUE(bold.findText("A")->font.bold());
    EXPECT_EQ(bold.findText("A")->rect.top(), 2);
    EXPECT_TRUE(paint(button("BtnIcoTac", QSize(30, 30))).findText("A")->font.strikeOut());

    ButtonModel swatch = button("BtnIcoColor", QSize(40, 30));
    swatch.swatchColour = QColor(200, 0, 0);
    const RecordingCanvas s = paint(swatch);
    const auto fills = s.recordsOf(R::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, QRectF(QPointF(8, 6), QPointF(32, 25)));
    EXPECT_EQ(fills[0].colour.alpha(), 128);

    paint(button("BtnIcoAlinear", QSize(30, 30), "L:10:10:90:90"));
    EXPECT_EQ(drawings.hints, QStringList{"L:10:10:90:90"});
}

TEST_F(ButtonPainter, CustomPainterDrawsAlone)
{
    ButtonModel b = button("BtnTema", QSize(50, 33), "Tema|");
    b.tag = 100;
    QColor gotLine, gotFill;
    b.customPainter = [&](Canvas&, const QColor& line, const QColor& fill) {
        gotLine = line;
        gotFill = fill;
    };
    const RecordingCanvas canvas = paint(b);
    EXPECT_EQ(gotLine, look.line);
    EXPECT_EQ(gotFill, look.fills.pressed);
    EXPECT_TRUE(canvas.texts().isEmpty());
}

TEST_F(ButtonPainter, HintPanelButtonAndAlertMark)
{
    ButtonModel hint = button("BtnHintMenu", QSize(120, 23), "Ver Mapa");
    hint.setting.isHintPanelButton = true;
    hint.tag = 99;
    EXPECT_EQ(ButtonModelFill(hint, look), look.fills.hover);
    hint.hintPanelWhite = true;
    EXPECT_EQ(ButtonModelFill(hint, look), QColor(Qt::white));
    hint.tag = -1;
    EXPECT_EQ(ButtonModelFill(hint, look), look.fills.inactive);
    // No background shape on the hint panel's button.
    EXPECT_EQ(paint(hint).count(R::FillPolygon), 0);

    ButtonModel util = button("BtnMenuUtilidades", QSize(160, 41), "Utilidades|");
    util.alertMark = true;
    const RecordingCanvas canvas = paint(util);
    const auto triangles = canvas.recordsOf(R::FillPolygon);
    ASSERT_EQ(triangles.size(), 2u); // background and triangle
    EXPECT_EQ(triangles[1].points(), QPolygonF({{147, 5}, {151, 13}, {143, 13}}));
    EXPECT_EQ(triangles[1].colour, QColor(255, 128, 0, 164));
}

} // namespace

namespace {

TEST_F(ButtonPainter, GenericImageButton)
{
    ButtonModel theme = button("BtnTemaVerano", QSize(120, 30), "Verano|");
    theme.tag = 40;
    RecordingCanvas canvas(theme.size);
    NewGenericIma32Resize(canvas, theme, look);
    EXPECT_EQ(canvas.records().front().colour, MixColor(look.fills.rest, 40, look.fills.hover));
    const CanvasRecord* text = canvas.findText("Verano");
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->rect.center().x(), 60, 1);
    EXPECT_EQ(text->colour, look.text);

    // Not a button: its own colour; caption from the name; disabled grey.
    ButtonModel image = button("ImgFondo", QSize(200, 30));
    image.setting.ownColour = QColor(1, 2, 3);
    image.tag = -1;
    RecordingCanvas plain(image.size);
    NewGenericIma32Resize(plain, image, look);
    EXPECT_EQ(plain.records().front().colour, QColor(1, 2, 3));
    ASSERT_NE(plain.findText("Fondo"), nullptr);
    EXPECT_EQ(plain.findText("Fondo")->colour, QColor(128, 128, 128));

    // Too long for the button: cut with "..."; three characters never cut.
    ButtonModel narrow = button("BtnX1", QSize(40, 30), "Primavera|");
    RecordingCanvas cut(narrow.size);
    NewGenericIma32Resize(cut, narrow, look);
    ASSERT_EQ(cut.texts().size(), 1);
    EXPECT_TRUE(cut.texts().first().endsWith("..."));
    narrow.hint = "abc|";
    RecordingCanvas three(narrow.size);
    NewGenericIma32Resize(three, narrow, look);
    EXPECT_EQ(three.texts(), QStringList{"abc"});
}

TEST_F(ButtonPainter, OutlinedText)
{
    RecordingCanvas canvas(QSize(100, 40));
    TextoConBorde(canvas, 10, 10, "12", QColor(255, 255, 255), QColor(0, 0, 0), 1);
    const auto texts = canvas.recordsOf(R::Text);
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[0].rect.topLeft(), QPointF(9, 9));
    EXPECT_EQ(texts[8].rect.topLeft(), QPointF(10, 10));
    EXPECT_EQ(texts[8].colour, QColor(0, 0, 0));
    canvas.reset();
    TextoConBorde(canvas, 10, 10, "12", QColor(), QColor(0, 0, 0), 1);
    EXPECT_EQ(canvas.count(R::Text), 1);
}

} // namespace
