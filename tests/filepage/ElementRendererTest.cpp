// The file page's element renderer on a recording canvas with fixed font
// metrics: the measuring pass gives the height the painting pass draws, the
// cursor's text primitives (cut values, paragraphs of four lines, cells),
// the title band left out for report pictures, the hot-zone frame, and the
// markup of the texts (tags in any case, bold variables, breaks, small
// font, unclosed brackets, values never scanned again).
#include "core/ColourGeometry.h"
#include "filepage/AssessmentVariables.h"
#include "filepage/ElementRenderer.h"
#include "filepage/HiddenElements.h"
#include "filepage/PageModel.h"
#include "platform/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Kind = CanvasRecord::Kind;

QFont PageFont()
{
    QFont font;
    font.setPointSize(10);
    return font;
}

std::vector<CanvasRecord> Texts(const RecordingCanvas& canvas) { return canvas.recordsOf(Kind::Text); }

// A canvas and cursor in pass 0 with the body font.
struct Painting
{
    explicit Painting(QSize size, int pass = 0) : canvas(size), cursor(canvas, pass)
    {
        canvas.setFont(PageFont());
        cursor.setFontSize(10);
    }
    RecordingCanvas canvas;
    TextCursor cursor;
};

TEST(ElementRenderer, MeasuringPassGivesTheHeightPaintingDraws)
{
    // Every text kept apart from the page, with every variable given a
    // value of typical length: pass 1 sets the height, pass 0 at that
    // height draws every line inside it and the last line ends 5 px (the
    // closing step) above the cursor's end.
    RenderEnv env;
    env.variable = [](const QString&, const QString&) { return QStringLiteral("23,4"); };
    int texts = 0;
    for (PageElement e : HiddenPageElements()) {
        if (!IsTextElement(e))
            continue;
        ++texts;
        RecordingCanvas measure(QSize(e.width, e.height));
        measure.setFont(PageFont());
        GenEndDrag(e, measure, 1, env);
        EXPECT_TRUE(measure.texts().isEmpty()) << e.name.toStdString();
        RecordingCanvas paint(QSize(e.width, e.height));
        paint.setFont(PageFont());
        PageElement again = e;
        GenEndDrag(again, paint, 0, env);
        qreal bottom = 0;
        for (const CanvasRecord& r : Texts(paint))
            bottom = std::max(bottom, r.rect.bottom());
        ASSERT_FALSE(Texts(paint).empty()) << e.name.toStdString();
        // Line heights are whole pixels: a line box of 13.3 px may reach
        // a third of a pixel into the next line.
        EXPECT_LE(bottom, e.height - 5 + 1) << e.name.toStdString();
        // The last line ends within one body line of the measured end.
        EXPECT_GT(bottom, e.height - 5 - paint.textHeight() - 1) << e.name.toStdString();
        EXPECT_EQ(e.maxHeight, 3 * e.height);
    }
    EXPECT_GT(texts, 20);
}

TEST(ElementRenderer, TitleBandAndReportPictures)
{
    PageElement e = *FindHiddenElement(QStringLiteral("PtImcH"));
    RenderEnv env;
    RecordingCanvas canvas(QSize(e.width, 200));
    canvas.setFont(PageFont());
    const int margin = GenEndDrag(e, canvas, 0, env);
    const CanvasRecord* title = canvas.findText(QStringLiteral("¿Qué es el IMC? "));
    ASSERT_NE(title, nullptr);
    EXPECT_GT(margin, 0);
    EXPECT_EQ(title->font.pointSize(), 12);
    // A help title is orange mixed half with black.
    EXPECT_EQ(title->colour, MixColor(QColor(0xFF, 0x80, 0), 50, QColor(Qt::black)));
    EXPECT_EQ(title->rect.top(), -3);

    for (const char* picture : {"Picture82", "Picture79"}) {
        env.graficoEnInforme = QString::fromLatin1(picture);
        RecordingCanvas report(QSize(e.width, 200));
        report.setFont(PageFont());
        EXPECT_EQ(GenEndDrag(e, report, 0, env), 0) << picture;
        EXPECT_EQ(report.findText(QStringLiteral("¿Qué es el IMC? ")), nullptr) << picture;
    }
    // A title of blanks draws no band.
    PageElement blank = *FindHiddenElement(QStringLiteral("PtImcT"));
    env.graficoEnInforme.clear();
    RecordingCanvas untitled(QSize(blank.width, 200));
    untitled.setFont(PageFont());
    EXPECT_EQ(GenEndDrag(blank, untitled, 0, env), 0);
}

TEST(ElementRenderer, HotZoneFrameOnlyOnTheHoveredElement)
{
    PageElement e = *FindHiddenElement(QStringLiteral("PtImcH"));
    RenderEnv env;
    RecordingCanvas plain(QSize(e.width, e.height));
    GenEndDrag(e, plain, 0, env);
    EXPECT_EQ(plain.count(Kind::StrokeRect), 0);
    env.zona = QRect(QPoint(1, 5), QPoint(40, 20));
    env.zonaExtra = QRect(QPoint(290, 10), QPoint(320, 20));
    RecordingCanvas hovered(QSize(e.width, e.height));
    GenEndDrag(e, hovered, 0, env);
    const auto frames = hovered.recordsOf(Kind::StrokeRect);
    ASSERT_EQ(frames.size(), 2u);
    // Grown by 2 px and cut at the bitmap's edges.
    EXPECT_EQ(frames[0].rect, QRectF(0.5, 3.5, 42, 19));
    EXPECT_EQ(frames[1].rect.right(), e.width - 0.5);
    EXPECT_EQ(frames[0].colour, MixColor(QColor(Qt::white), 50, QColor(0, 0, 0x80)));
}

TEST(TextCursor, CampoWrapsAndCutsWideValues)
{
    Painting p(QSize(200, 100));
    TextCursor& c = p.cursor;
    c.X = 5;
    c.EscribeCampo(QStringLiteral("Peso"), QStringLiteral("70 kg"));
    const int afterFirst = c.X;
    EXPECT_EQ(c.Y, 0);
    // Too wide for the rest of the line: a new line first.
    c.EscribeCampo(QStringLiteral("Altura"), QStringLiteral("170 cm y algo"));
    EXPECT_GT(c.Y, 0);
    EXPECT_LT(c.X, afterFirst + 200);
    // Wider than a whole line: cut with "..." to the right limit.
    c.EscribeCampo(QStringLiteral("Nota"), QString(60, u'x'));
    const CanvasRecord cut = Texts(p.canvas).back();
    EXPECT_TRUE(cut.text.endsWith(QStringLiteral("..."))) << cut.text.toStdString();
    EXPECT_LE(cut.rect.right(), c.Right);
    // Empty values are skipped unless "S" asks for them.
    const size_t drawn = Texts(p.canvas).size();
    c.EscribeCampo(QStringLiteral("Vacío"), QString());
    EXPECT_EQ(Texts(p.canvas).size(), drawn);
    c.EscribeCampo(QStringLiteral("Vacío"), QString(), QStringLiteral("s"));
    EXPECT_EQ(Texts(p.canvas).size(), drawn + 2);
}

TEST(TextCursor, MeasuringMovesTheCursorAsPaintingDoes)
{
    QPoint ends[2];
    for (int pass : {1, 0}) {
        Painting p(QSize(180, 100), pass);
        TextCursor& c = p.cursor;
        c.X = 5;
        c.EscribeCampo(QStringLiteral("Estado"), QStringLiteral("En tratamiento activo desde hace meses"));
        c.EscribeCampo(QStringLiteral("Edad"), QStringLiteral("41"));
        c.EscribeParrafo(QStringLiteral("Una nota libre que ocupa algo más de una línea de la hoja."));
        ends[pass] = QPoint(c.X, c.Y);
        if (pass == 1)
            EXPECT_TRUE(p.canvas.records().empty());
        else
            EXPECT_EQ(p.canvas.count(Kind::FillRect), 1); // the state's square
    }
    EXPECT_EQ(ends[0], ends[1]);
}

TEST(TextCursor, ParagraphShowsFourLinesThenTheRest)
{
    Painting p(QSize(120, 400));
    TextCursor& c = p.cursor;
    c.X = 5;
    // Words of 5 letters: with the fixed metrics three fit on a line.
    QStringList words;
    for (int i = 0; i < 18; ++i)
        words << QStringLiteral("pal%1").arg(i, 2, 10, QChar(u'0'));
    const QString text = words.join(u' ');
    c.EscribeParrafo(text);
    const QStringList drawn = p.canvas.texts();
    ASSERT_FALSE(drawn.isEmpty());
    const QString note = drawn.last();
    // The note counts the characters from the first word left out.
    const qsizetype firstLeft = text.indexOf(drawn[drawn.size() - 2].trimmed()) + 6;
    EXPECT_EQ(note, QStringLiteral("(... y %1 carácteres mas.)").arg(text.size() - firstLeft));
    EXPECT_EQ(Texts(p.canvas).back().colour, QColor(0x80, 0x80, 0x80));
    // Four lines of words, the note on a fifth.
    std::vector<qreal> tops;
    for (const CanvasRecord& r : Texts(p.canvas))
        if (std::find(tops.begin(), tops.end(), r.rect.top()) == tops.end())
            tops.push_back(r.rect.top());
    EXPECT_EQ(tops.size(), 5u);

    // Tabs, double blanks and blank lines are folded; a short text ends
    // with a new line.
    Painting q(QSize(400, 100));
    q.cursor.X = 5;
    q.cursor.EscribeParrafo(QStringLiteral("\r\n\tUno  dos\r\n\r\ntres\x01"));
    EXPECT_EQ(q.canvas.texts(), QStringList({"Uno ", "dos. ", "tres$1 "}));
    EXPECT_EQ(q.cursor.X, 5);
    EXPECT_GT(q.cursor.Y, 0);
}

TEST(TextCursor, EmptySheetMark)
{
    Painting p(QSize(300, 60));
    p.cursor.X = 5;
    p.cursor.NuevaLinea(1);
    const int line = p.cursor.Y;
    p.cursor.EscribeVacio(20, 20);
    ASSERT_EQ(p.canvas.texts(), QStringList({"<vacio>"}));
    const CanvasRecord mark = Texts(p.canvas).front();
    // On the title line, ending before the two buttons.
    EXPECT_LT(mark.rect.top(), line);
    EXPECT_LE(mark.rect.right(), p.cursor.Right - 40);
    EXPECT_GT(mark.rect.right(), p.cursor.Right - 40 - p.canvas.textWidth("  "));
}

TEST(ElementRenderer, DiagnosticFrameCountsPaints)
{
    PageElement e = *FindHiddenElement(QStringLiteral("PtImcH"));
    RenderEnv env;
    env.marcoDepuracion = true;
    for (int i = 0; i < 2; ++i) {
        RecordingCanvas canvas(QSize(e.width, e.height));
        GenEndDrag(e, canvas, 0, env);
        const auto frames = canvas.recordsOf(Kind::StrokeRect);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].pen.style(), Qt::DotLine);
    }
    EXPECT_EQ(e.pinturas, 2);
}

TEST(TextCursor, Cells)
{
    Painting p(QSize(400, 40));
    TextCursor& c = p.cursor;
    c.AnchoColumna(1, QStringLiteral("Fecha"));
    c.AnchoColumna(2, QStringLiteral("Peso kg"));
    const int w1 = c.columnas[1], w2 = c.columnas[2];
    struct Case
    {
        int column;
        const char* text;
        const char* options;
        qreal left;
        QColor colour;
        const char* drawn;
    };
    const QColor texto = c.colorTexto;
    const Case cases[] = {
        {1, "1/2", "", 5, texto, "1/2"},
        {2, "-1,5", "T", 5.0 + w1 + 2, Qt::red, "-1,5"},
        {2, "+1,5", "T", 5.0 + w1 + 2, Qt::black, "+1,5"},
        {2, "70", "D", 5.0 + w1 + 2 + w2 - c.canvas.textWidth("70") - 2, texto, "70"},
        {2, "70", "C", 5.0 + w1 + 2 + int(w2 - std::ceil(c.canvas.textWidth("70")) - 2) / 2, texto, "70"},
        {1, "muylargo", "", 5, texto, "m..."}, // one word wider than the column
    };
    for (const Case& k : cases) {
        RecordingCanvas canvas(QSize(400, 40));
        canvas.setFont(p.canvas.font());
        TextCursor cell(canvas, 0);
        cell.columnas = c.columnas;
        cell.EscribeCelda(k.column, QString::fromUtf8(k.text), QString::fromLatin1(k.options));
        ASSERT_EQ(canvas.texts().size(), 1);
        const CanvasRecord r = Texts(canvas).front();
        EXPECT_EQ(r.text, QString::fromUtf8(k.drawn)) << k.text << k.options;
        EXPECT_NEAR(r.rect.left(), k.left, 1) << k.text << k.options;
        EXPECT_EQ(r.colour, k.colour) << k.text << k.options;
    }

    // Words wider together than their column wrap onto the lines below, and
    // the next row starts under them.
    RecordingCanvas canvas(QSize(400, 80));
    canvas.setFont(p.canvas.font());
    TextCursor rows(canvas, 0);
    rows.columnas = {0, int(std::ceil(canvas.textWidth(QStringLiteral("seguimiento")))) + 2};
    rows.EscribeCelda(1, QStringLiteral("Consulta de seguimiento mensual"));
    rows.NuevaLinea(1);
    rows.EscribeCelda(1, QStringLiteral("Pago"));
    const auto drawn = Texts(canvas);
    const QStringList expected = {QStringLiteral("Consulta de"), QStringLiteral("seguimiento"),
                                  QStringLiteral("mensual"), QStringLiteral("Pago")};
    ASSERT_EQ(drawn.size(), size_t(expected.size()));
    const qreal line = std::lround(canvas.textHeight());
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].text, expected.at(qsizetype(i)));
        EXPECT_NEAR(drawn[i].rect.top(), i * line, 1) << i;
    }
}

// The markup, drawn on a wide line with a fixed variable table.
struct Markup
{
    explicit Markup(const QString& text, int width = 600) : p(QSize(width, 200))
    {
        p.cursor.X = 5;
        p.cursor.variable = [](const QString& name) {
            if (name == QStringLiteral("IMC"))
                return QStringLiteral("23,4");
            if (name == QStringLiteral("Loop"))
                return QStringLiteral("[IMC]");
            return QStringLiteral("<red>") + name + QStringLiteral("?</red>");
        };
        p.cursor.EscribeHTML(text);
    }
    std::vector<CanvasRecord> texts() const { return Texts(p.canvas); }
    Painting p;
};

TEST(Markup, TagsInAnyCaseAndBoldVariables)
{
    Markup m(QStringLiteral("El IMC es <b>[IMC]</b>. Muy <B>bien</B> dicho"));
    const auto t = m.texts();
    QStringList words;
    for (const CanvasRecord& r : t)
        words << r.text + (r.font.bold() ? QStringLiteral("*") : QString());
    EXPECT_EQ(words, QStringList({"El ", "IMC ", "es ", "23,4*", ". ", "Muy ", "bien*", " ", "dicho"}));
    // All on one line, each word after the one before.
    for (size_t i = 1; i < t.size(); ++i) {
        EXPECT_EQ(t[i].rect.top(), t[0].rect.top());
        EXPECT_GE(t[i].rect.left(), t[i - 1].rect.right() - 1);
    }
}

TEST(Markup, BreaksSmallFontAndColour)
{
    // "<cr>" at the end: its own break, then the text's closing one.
    Markup end(QStringLiteral("Fin<cr>"));
    const int line = int(std::lround(end.p.canvas.textHeight()));
    EXPECT_EQ(end.p.cursor.Y, 2 * line);
    Markup half(QStringLiteral("a<mbr>b"));
    EXPECT_EQ(half.texts()[1].rect.top(), std::lround(line * 0.5));

    Markup small(QStringLiteral("normal <sf>chico</sf> otra <red>roja</red> fin"));
    std::vector<CanvasRecord> t;
    for (const CanvasRecord& r : small.texts())
        if (!r.text.trimmed().isEmpty())
            t.push_back(r);
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].font.pointSize(), 10);
    EXPECT_EQ(t[1].font.pointSize(), 8);
    EXPECT_EQ(t[2].font.pointSize(), 10);
    EXPECT_EQ(t[3].colour, QColor(Qt::red));
    EXPECT_EQ(t[4].colour, small.p.cursor.colorTexto);
    // An unknown tag is drawn as text.
    Markup other(QStringLiteral("<i>x"));
    EXPECT_EQ(other.p.canvas.texts().first(), QStringLiteral("<i>"));
}

TEST(Markup, VariablesOnePassAndUnclosedBrackets)
{
    // A value holding "[IMC]" is not scanned again.
    Markup loop(QStringLiteral("v [Loop] ok"));
    EXPECT_TRUE(loop.p.canvas.texts().contains(QStringLiteral("[IMC] ")));
    // An unclosed "[" is drawn as it is, after the names before it.
    Markup open(QStringLiteral("[IMC] y [sin cierre"));
    EXPECT_EQ(open.p.canvas.texts(), QStringList({"23,4 ", "y ", "[sin ", "cierre"}));
    // An unknown name comes back red with a question mark.
    Markup unknown(QStringLiteral("[Nada]"));
    ASSERT_EQ(unknown.texts().size(), 1u);
    EXPECT_EQ(unknown.texts()[0].text, QStringLiteral("Nada?"));
    EXPECT_EQ(unknown.texts()[0].colour, QColor(Qt::red));
    // Unicode is drawn as it is; control characters as "$" and hex.
    Markup accents(QStringLiteral("Según\x02 €"));
    EXPECT_EQ(accents.p.canvas.texts(), QStringList({"Según$2 ", "€"}));
}

TEST(Markup, WrapsAtTheRightLimit)
{
    Markup m(QStringLiteral("uno dos tres cuatro cinco seis siete ocho"), 120);
    const auto t = m.texts();
    for (const CanvasRecord& r : t) {
        QString word = r.text;
        word.chop(word.endsWith(u' ') ? 1 : 0);
        EXPECT_LE(r.rect.left() + m.p.canvas.textWidth(word), m.p.cursor.Right + 1) << r.text.toStdString();
    }
    EXPECT_GT(t.back().rect.top(), t.front().rect.top());
    // A word wider than a line stands on a line of its own.
    Markup wide(QStringLiteral("a ") + QString(40, u'w') + QStringLiteral(" b"), 120);
    const auto w = wide.texts();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_GT(w[1].rect.top(), w[0].rect.top());
    EXPECT_GT(w[2].rect.top(), w[1].rect.top());
}

TEST(HiddenElements, LabelsAndContinuationLines)
{
    const PageElement* seg = FindHiddenElement(QStringLiteral("PtSegSupt"));
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(seg->width, 374);
    EXPECT_EQ(ValorHTML(*seg),
              QStringLiteral("El porcentaje medio de su grasa corporal esta situada mayormente en el <b>sector "
                             "[418SUPINF]</b>, es decir [418PMC/TB]. En concreto el [418POR].<cr><mcr>El resto, el "
                             "[418RES] en el sector [418SUPINF2], es decir [418PMC/TB2]."));
    for (const char* chart : {"PtSegSup", "PtSegMM", "PtEES", "PtEEI", "PtPastelMLGMG", "PtGrasaIdeal"}) {
        const PageElement* e = FindHiddenElement(QString::fromLatin1(chart));
        ASSERT_NE(e, nullptr) << chart;
        EXPECT_EQ(e->value(QStringLiteral("Tipo")), QStringLiteral("Gráfico"));
        EXPECT_FALSE(IsTextElement(*e));
    }
    // Every help text has a paragraph of its own.
    for (const PageElement& e : HiddenPageElements()) {
        if (IsTextElement(e)) {
            EXPECT_FALSE(ValorHTML(e).isEmpty()) << e.name.toStdString();
        }
    }
}

} // namespace

namespace {

TEST(ElementRenderer, ChartsKeepTheirSizeAndGoToTheirPainter)
{
    PageElement e = *FindHiddenElement(QStringLiteral("PtPastelMLGMG"));
    e.maxHeight = 3 * 92;
    std::vector<std::pair<int, int>> calls; // pass, top margin
    RenderEnv env;
    env.grafico = [&](PageElement& el, Canvas&, int pass, int top, int px) {
        EXPECT_EQ(el.name, e.name);
        if (pass == 0) {
            EXPECT_GT(px, 0); // the title's end
        }
        calls.emplace_back(pass, top);
    };
    for (int pass : {2, 1, 0}) {
        RecordingCanvas canvas(QSize(e.width, e.height));
        canvas.setFont(PageFont());
        GenEndDrag(e, canvas, pass, env);
    }
    // Painted in passes 2 and 0 under the title band; the height stays.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, 2);
    EXPECT_EQ(calls[1].first, 0);
    EXPECT_GT(calls[1].second, 0);
    EXPECT_EQ(e.height, 92);
    // A line chart does not go to this painter.
    PageElement lines = e;
    lines.label << QStringLiteral("Clase=Lineas");
    lines.label.removeAll(QStringLiteral("Clase=Pastel"));
    calls.clear();
    RecordingCanvas canvas(QSize(e.width, e.height));
    GenEndDrag(lines, canvas, 0, env);
    EXPECT_TRUE(calls.empty());
}

} // namespace
