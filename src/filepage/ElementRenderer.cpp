/*
 * Lays out and paints one page element on a Canvas. GenEndDrag sets up a TextCursor from the
 * RenderEnv, draws the title, hands the body to the text, sheet, table or chart painter that the
 * element calls for, and in pass 1 writes the height back. Text is placed by the cursor's X and Y
 * and the font held by the canvas, so a method that changes either affects what is written next.
 * Steps that move the cursor run when measuring and when painting, and only the drawing depends on
 * the pass; new code has to keep that split or the measured height stops matching the body.
 */
#include "filepage/ElementRenderer.h"

#include "charts/ChartPainter.h"
#include "core/ColourGeometry.h"
#include "platform/canvas/CutTexts.h"
#include "core/TextRoutines.h"
#include "filepage/AssessmentVariables.h"
#include "filepage/DataTable.h"
#include "filepage/HistoryPanel.h"
#include "filepage/PageModel.h"
#include "filepage/PagePainter.h"
#include "filepage/Sheets.h"
#include "platform/canvas/Canvas.h"

#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Control characters are shown as "$" and their hexadecimal code; every
// other character, accents and symbols included, is drawn as it is.
QString ControlesAHex(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 32)
            out += u'$' + QString::number(c.unicode(), 16).toUpper();
        else
            out += c;
    }
    return out;
}

// An empty text counts as blank too, as all_of holds for no characters; the paragraph and HTML
// loops rely on that to close their last line.
bool SoloBlancos(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Flattens a free text to one line: "a\r\n\r\nb" turns into "a\n\nb", then "a\nb", then "a. b".
// ControlesAHex comes last, or the line feeds would show as "$A" instead of ". ".
QString TextoParrafo(QString text)
{
    text.remove(u'\t');
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // One replace pass only halves a run (four spaces leave two), hence the loops here and below.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    while (text.contains(QStringLiteral("\n\n")))
        text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    while (text.startsWith(u'\n'))
        text.remove(0, 1);
    text.replace(QStringLiteral("\n"), QStringLiteral(". "));
    return ControlesAHex(text);
}

} // namespace

TextCursor::TextCursor(Canvas& c, int p) : canvas(c), pass(p)
{
    Right = canvas.size().width() - 1;
    Bottom = canvas.size().height() - 1;
}

// Rounded up so that a text is not given less room than it needs; the 1e-9 keeps rounding noise
// from adding a pixel, so 12.0000000001 gives 12 and 12.3 gives 13.
int TextCursor::width(const QString& text) const
{
    return int(std::ceil(canvas.textWidth(text) - 1e-9));
}

void TextCursor::draw(const QString& text, const QColor& colour)
{
    if (pass == 0)
        canvas.drawText(QPointF(X, Y), text, colour);
}

void TextCursor::setFontSize(int size)
{
    QFont font = canvas.font();
    font.setPointSize(EscalaPixeles(size));
    canvas.setFont(font);
}

// The factor scales the first line only; lines wrapped by EscribeCelda count in full. With a
// height of 15 and two extra lines, factor 1 moves Y by 15 + 30 = 45. The count is then cleared,
// so all cells of a row must be written before this call.
void TextCursor::NuevaLinea(double factor)
{
    X = 5;
    Y += int(std::lround(canvas.textHeight() * factor)) + m_lineasDeMas * int(std::lround(canvas.textHeight()));
    m_lineasDeMas = 0;
}

QString TextCursor::cutToWidth(QString text, int room) const
{
    if (width(text) <= room)
        return text;
    const QString whole = text;
    text = CutToWidth(whole, room, [this](const QString& t) { return qreal(width(t)); });
    // Said once, by the pass that paints it.
    if (pass == 0)
        NoteCutText(whole, text);
    return text;
}

void TextCursor::EscribeCampo(const QString& caption, const QString& valueIn, const QString& options)
{
    if (valueIn.isEmpty() && !options.contains(u'S', Qt::CaseInsensitive))
        return;
    // The three leading spaces reserve the place where the state's coloured square, two spaces
    // wide, is painted below.
    const bool estado = caption == QStringLiteral("Estado");
    QString value = estado ? QStringLiteral("   ") + valueIn : valueIn;
    const QString prefix = caption.isEmpty() ? QString() : caption + QStringLiteral(": ");
    // The pair needs 5 pixels to spare: with Right 302 and X 200, a pair 100 wide needs 305 and
    // moves to a new line. If it is too wide even there, its value is cut next.
    if (Right < X + width(prefix + value) + 5)
        NuevaLinea(1);
    if (!prefix.isEmpty()) {
        draw(prefix, Qt::black);
        X += width(prefix);
    }
    // The value is cut in every pass so that the measuring pass moves the
    // cursor exactly as the painting pass does.
    if (X + width(value) > Right)
        value = cutToWidth(value, Right - X);
    if (estado && pass == 0) {
        const int h = int(canvas.textHeight());
        const QColor square = MixColor(colorEstado, 50, colorPagina);
        // The square spans the middle half of the line: a height of 16 puts it from 4 to 12, 8
        // pixels high.
        const QRectF r(X, Y + std::lround(0.25 * h), width(QStringLiteral("  ")),
                       std::lround(0.75 * h) - std::lround(0.25 * h));
        canvas.fillRect(r, QBrush(square));
        canvas.strokeRect(r.adjusted(0.5, 0.5, -0.5, -0.5), QPen(square));
    }
    draw(value, colorTexto);
    X += width(value) + 10;
}

void TextCursor::EscribeLinea(const QString& caption, const QString& value, const QString& options)
{
    const bool title = options.contains(u'T', Qt::CaseInsensitive);
    if (title) {
        // The saved size is already scaled, so it is put back through QFont directly; setFontSize
        // would multiply it by the scale again. NuevaLinea runs before that, while size 12 still
        // sets the line height.
        const int size = canvas.font().pointSize();
        setFontSize(12);
        draw(caption, Qt::black);
        NuevaLinea(1);
        QFont font = canvas.font();
        font.setPointSize(size);
        canvas.setFont(font);
    } else {
        draw(caption, Qt::black);
    }
    if (pass == 0 && !value.isEmpty())
        canvas.drawText(QPointF(canvas.size().width() - width(value), Y), value, colorTexto);
}

void TextCursor::AnchoColumna(int n, const QString& sample)
{
    if (n < 1)
        return;
    if (int(columnas.size()) <= n)
        columnas.resize(size_t(n) + 1, 0);
    // The latest sample sets the width, even when it is narrower than the one before; 0 stands for
    // a column not yet measured.
    columnas[size_t(n)] = width(sample);
}

void TextCursor::EscribeCelda(int n, const QString& textIn, const QString& options)
{
    if (n < 1)
        return;
    if (int(columnas.size()) <= n || columnas[size_t(n)] == 0)
        AnchoColumna(n, textIn);
    // Columns are 2 pixels apart: with widths 60 and 40, column 3 starts at 5 + 62 + 42 = 109.
    int x = 5;
    for (int i = 1; i < n; ++i)
        x += columnas[size_t(i)] + 2;
    const int w = columnas[size_t(n)];
    const QStringList lines = wrapToWidth(textIn, w - 2);
    const int lineHeight = int(std::lround(canvas.textHeight()));
    m_lineasDeMas = std::max(m_lineasDeMas, int(lines.size()) - 1);
    for (int k = 0; k < lines.size(); ++k) {
        const QString text = cutToWidth(lines[k], w - 2);
        QColor colour = colorTexto;
        if (options.contains(u'T', Qt::CaseInsensitive))
            colour = textIn.startsWith(u'-') ? QColor(Qt::red) : QColor(Qt::black);
        // In a column 60 wide, a text of 38 is shifted by (60 - 38 - 2) / 2 = 10 when centred and
        // by 20 when right-aligned; "C" wins over "D".
        int left = x;
        if (options.contains(u'C', Qt::CaseInsensitive))
            left += (w - width(text) - 2) / 2;
        else if (options.contains(u'D', Qt::CaseInsensitive))
            left += w - width(text) - 2;
        if (pass == 0)
            canvas.drawText(QPointF(left, Y + k * lineHeight), text, colour);
    }
}

QStringList TextCursor::wrapToWidth(const QString& text, int room) const
{
    return WrapToWidth(text, room, [this](const QString& t) { return qreal(width(t)); });
}

void TextCursor::EscribeParrafo(const QString& textIn, const QString&)
{
    QString text = TextoParrafo(textIn);
    int lineas = 0;
    while (!text.isEmpty()) {
        const QString rest = text;
        QString token = CutTokenPlain(text, QStringLiteral(" -"));
        while (token.endsWith(u' '))
            token.chop(1);
        if (token.isEmpty())
            continue;
        const QString piece = token.endsWith(u'-') ? token : token + u' ';
        if (Right < X + width(piece) + 5) {
            NuevaLinea(1);
            ++lineas;
            // The fourth wrap ends the text: four lines hold words and the fifth takes the note.
            if (lineas >= 4) {
                // The characters from the token that did not fit to the end.
                const int left = int(rest.trimmed().size());
                QString note = tra ? tra(QStringLiteral("... y %d carácteres mas.")) : QStringLiteral("... y %d carácteres mas.");
                note.replace(QStringLiteral("%d"), QString::number(left));
                draw(u'(' + note + u')', QColor(0x80, 0x80, 0x80));
                NuevaLinea(1);
                return;
            }
        }
        draw(piece, colorTexto);
        X += width(piece);
        // Once only blanks are left the line is closed, so Y ends below the paragraph; tokens of
        // blanks that follow are skipped above and add no second line.
        if (SoloBlancos(text))
            NuevaLinea(1);
    }
}

// Walks the text token by token, with tags switching font and colour for the words that follow.
// Bold is off and the colour is colorTexto at the start, but the font size is whatever the canvas
// has.
void TextCursor::EscribeHTML(const QString& textIn)
{
    QFont font = canvas.font();
    font.setBold(false);
    canvas.setFont(font);
    const QColor base = colorTexto;
    QColor colour = base;
    // Control characters are made visible before the variables are filled in, so the values put in
    // afterwards do not pass through this step.
    QString text = ControlesAHex(textIn);
    if (variable)
        text = SustituyeVariables(text, variable);
    while (!text.isEmpty()) {
        const QString token = CutTokenOrTag(text, QStringLiteral(" "));
        if (token.isEmpty())
            break;
        const QString tag = token.toLower();
        const auto setBold = [this](bool on) {
            QFont f = canvas.font();
            f.setBold(on);
            canvas.setFont(f);
        };
        if (tag == QStringLiteral("<b>") || tag == QStringLiteral("<bold>")) {
            setBold(true);
        } else if (tag == QStringLiteral("</b>") || tag == QStringLiteral("</bold>")) {
            setBold(false);
        } else if (tag == QStringLiteral("<r>") || tag == QStringLiteral("<red>")) {
            colour = QColor(Qt::red);
        } else if (tag == QStringLiteral("</r>") || tag == QStringLiteral("</red>")) {
            colour = base;
        } else if (tag == QStringLiteral("<br>") || tag == QStringLiteral("<cr>")) {
            NuevaLinea(1);
        } else if (tag == QStringLiteral("<mbr>") || tag == QStringLiteral("<mcr>")) {
            NuevaLinea(0.5);
        } else if (tag == QStringLiteral("<sf>") || tag == QStringLiteral("<smallfont>")) {
            setFontSize(8);
        } else if (tag == QStringLiteral("</sf>") || tag == QStringLiteral("</smallfont>")) {
            setFontSize(10);
        } else {
            // Tags not listed above arrive here too and are written as text. The wrap test leaves
            // out the trailing space, which may hang over the limit, while draw and X use the
            // whole token.
            QString word = token;
            while (word.endsWith(u' '))
                word.chop(1);
            // A word wider than a whole line goes past the limit on a line
            // of its own instead of leaving an empty line above it.
            if (Right < X + width(word) && X > 5)
                NuevaLinea(1);
            draw(token, colour);
            X += width(token);
        }
        if (SoloBlancos(text))
            NuevaLinea(1);
    }
}

// Works from a cursor just under the title: Y goes back up by one line of the current font plus 4
// and is not restored. The two spaces in front of the mark are measured but not written, which
// leaves slack at its right for EscribeCampo's own margin.
void TextCursor::EscribeVacio(int anchoBotonEditar, int anchoBotonMas)
{
    const QString vacio = tra ? tra(QStringLiteral("vacio")) : QStringLiteral("vacio");
    X = Right - anchoBotonEditar - anchoBotonMas - width(QStringLiteral("  <") + vacio + u'>');
    Y -= int(std::lround(canvas.textHeight())) + 4;
    EscribeCampo(QString(), u'<' + vacio + u'>');
}

// The dots make the match whole and case-sensitive: "Texto" is found as ".Texto.", while "Text"
// and "texto" are not.
bool IsTextElement(const PageElement& e)
{
    const QString tipo = e.value(QStringLiteral("Tipo"));
    return !tipo.isEmpty() && QStringLiteral(".Texto.Ayuda.").contains(u'.' + tipo + u'.');
}

bool IsDataTableElement(const PageElement& e)
{
    return e.name == QStringLiteral("PtTablaDeDatos")
           || e.value(QStringLiteral("Tipo")).compare(QStringLiteral("TablaDeDatos"), Qt::CaseInsensitive) == 0;
}

bool IsChartElement(const PageElement& e)
{
    return e.value(QStringLiteral("Tipo")).compare(QStringLiteral("Gráfico"), Qt::CaseInsensitive) == 0;
}

// Joins the pieces without adding anything, so the space that starts a continuation line is what
// separates the words: "HTML=a" and " b" give "a b". Without an "HTML=" line the result is empty.
QString ValorHTML(const PageElement& e)
{
    QString out;
    bool inValue = false;
    for (const QString& line : e.label) {
        if (!inValue && line.startsWith(QStringLiteral("HTML="))) {
            inValue = true;
            out = line.mid(5);
        } else if (inValue) {
            out += line;
        }
    }
    out.remove(u'\r');
    out.remove(u'\n');
    return out;
}

bool IsUntitledReportPicture(const QString& name)
{
    static const QStringList pictures = {
        QStringLiteral("Picture82"), QStringLiteral("Picture83"), QStringLiteral("Picture68"),
        QStringLiteral("Picture73"), QStringLiteral("Picture74"), QStringLiteral("Picture77"),
        QStringLiteral("Picture75"), QStringLiteral("Picture78"), QStringLiteral("Picture79"),
    };
    return pictures.contains(name);
}

int GenEndDrag(PageElement& e, Canvas& canvas, int pass, const RenderEnv& env)
{
    TextCursor c(canvas, pass);
    c.colorTexto = env.colorTexto;
    c.colorPagina = env.colorPagina;
    c.escala = env.escala;
    static const QColor estados[] = {QColor(0, 0x80, 0), QColor(0xFF, 0x80, 0), QColor(0x80, 0x80, 0x80),
                                     QColor(0xFF, 0, 0)};
    // States out of range fall on the nearest end: -1 is painted as 0 and 7 as 3.
    c.colorEstado = estados[std::clamp(env.estadoPaciente, 0, 3)];
    if (env.tra)
        c.tra = [&env](const QString& key) { return env.tra(key, key); };
    if (env.variable)
        c.variable = [&env, &e](const QString& name) { return env.variable(name, e.name); };

    canvas.clear(QColor(0xFF, 0, 0xFF));
    const QString tipo = e.value(QStringLiteral("Tipo"));
    int margenSuperior = 0;
    int pxFinalTitulo = 0;
    if (pass == 1 || pass == 0) {
        if (pass == 0)
            canvas.clear(Qt::white);
        c.setFontSize(12);
        QString titulo = e.value(QStringLiteral("Título"));
        if (env.titulo)
            titulo = env.titulo(titulo);
        // The added space is part of the measured title, so pxFinalTitulo lies a little past the
        // last letter. An untitled picture is cleared after it, which leaves the margin at 0.
        titulo += u' ';
        if (IsUntitledReportPicture(env.graficoEnInforme))
            titulo.clear();
        if (!titulo.trimmed().isEmpty()) {
            const QColor colour =
                tipo == QStringLiteral("Ayuda") ? MixColor(QColor(0xFF, 0x80, 0), 50, QColor(Qt::black)) : QColor(Qt::black);
            if (pass == 0)
                canvas.drawText(QPointF(c.X, c.Y - c.EscalaPixeles(3)), titulo, colour);
            pxFinalTitulo = c.X + int(std::ceil(canvas.textWidth(titulo)));
            margenSuperior = int(std::lround(canvas.textHeight()));
            c.NuevaLinea(1);
            c.Y += 3;
        }
        c.setFontSize(10);
    }

    // The bodies: texts and help texts.
    if (IsTextElement(e) && (pass == 1 || pass == 0)) {
        QString text = ValorHTML(e);
        if (env.tra) {
            // The label's own text is the default for this key. The key contains the element's
            // name, so renaming an element changes where its translation is looked up.
            const QString key = QStringLiteral("HTML_") + e.name;
            if (env.esInBody && e.name == QStringLiteral("PtImcT"))
                text = env.tra(
                    QStringLiteral("HTML_ib_") + e.name,
                    QStringLiteral("El IMC resultante es de <b>[IMC]</b> y su Metabolismo Basal diario es de <b>[MB]</b> "
                                   "kcal<cr>Se considera <b>[EstadoIMCib]</b>."));
            else
                text = env.tra(key, text);
        }
        c.EscribeHTML(text);
    }

    // The text sheets' bodies (their loaders run in pass 2).
    if (env.hojas && IsSheetElement(e))
        RenderSheet(e, c, pass, *env.hojas);
    if (env.tablaDeDatos && IsDataTableElement(e) && (pass == 1 || pass == 0))
        PintaTablaDeDatos(c, pass, *env.tablaDeDatos);

    // Charts keep their size: their painter draws in the area under the
    // title; a chart without a painter keeps a plain frame.
    if (IsChartElement(e)) {
        const bool lineas = e.value(QStringLiteral("Clase")).compare(QStringLiteral("Lineas"), Qt::CaseInsensitive) == 0;
        // The plain frame of the chart's area first, for the classes that
        // no chart painter draws (the line charts have their own frame).
        if (pass == 0 && ChartClassOf(e.value(QStringLiteral("Clase"))) == ChartClass::None
            && !(lineas && env.graficoLineas)) {
            const QSize size = canvas.size();
            canvas.strokeRect(QRectF(0.5, margenSuperior + 0.5, size.width() - 1, size.height() - margenSuperior - 1),
                              QPen(QColor(0xD0, 0xD0, 0xD0)));
        }
        // In pass 2 the title block was skipped, so the painter gets 0 for both the margin and the
        // title's end.
        if (!lineas && env.grafico && (pass == 0 || pass == 2))
            env.grafico(e, canvas, pass, margenSuperior, pxFinalTitulo);
        if (lineas && env.graficoLineas && pass == 0)
            env.graficoLineas(e, canvas);
        // Offsets the closing step below so that a chart measures to its own height: with
        // maxHeight 435, Y is 140, then 145, and pass 1 sets 145 and 435 again.
        c.Y = e.maxHeight / 3 - 5;
    }

    // Closing steps.
    c.Y += 5;
    if (pass == 1) {
        // A body that ends at Y 52 gives a height of 57 and a maximum of 171; the factor 3 must
        // match the division in the chart branch.
        e.height = std::max(c.Y, 23);
        e.maxHeight = 3 * e.height;
    }
    if (pass == 0) {
        for (const QRect& r : {env.zona, env.zonaExtra})
            PintaMarcoDeZona(canvas, r);
        if (env.marcoDepuracion) {
            c.setFontSize(14);
            ++e.pinturas;
            QPen pen(QColor(Qt::red));
            pen.setStyle(Qt::DotLine);
            const QSize size = canvas.size();
            canvas.strokeRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), pen);
        }
    }
    return margenSuperior;
}
