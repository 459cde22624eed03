#include "platform/report/ReportText.h"

#include <QTextBlock>
#include <QTextDocument>

#include <QRegularExpression>

namespace report {

namespace {

// Walks the text: the parts outside the delimiters go to onText, the part
// between an opening and the next closing delimiter (without them) to
// onMarked. An opening delimiter without a closing one is plain text.
void scanDelimited(const QString& text, QChar open, QChar close, const std::function<void(QStringView)>& onText,
                   const std::function<void(const QString&)>& onMarked)
{
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype start = text.indexOf(open, from);
        const qsizetype end = start < 0 ? -1 : text.indexOf(close, start + 1);
        if (end < 0) {
            onText(QStringView(text).mid(from));
            return;
        }
        onText(QStringView(text).mid(from, start - from));
        onMarked(text.mid(start + 1, end - start - 1));
        from = end + 1;
    }
}

} // namespace

QString expandText(const QString& text, const std::function<QString(const QString&)>& resolve)
{
    QString result;
    result.reserve(text.size());
    scanDelimited(
        text, QLatin1Char('['), QLatin1Char(']'), [&](QStringView plain) { result += plain; },
        [&](const QString& name) { result += resolve(name); });
    return result;
}

std::vector<TextRun> plainRuns(const QString& text, const QFont& font, const QColor& colour)
{
    std::vector<TextRun> runs;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            runs.push_back(TextRun{QString(), font, colour, QImage(), true});
        if (!lines[i].isEmpty())
            runs.push_back(TextRun{lines[i], font, colour, QImage(), false});
    }
    return runs;
}

namespace {

QString decodeEntities(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&nbsp;"), QString(QChar(0x00A0)))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString attribute(const QString& tag, const QString& name)
{
    const QRegularExpression pattern(name + QStringLiteral("\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(tag);
    if (!match.hasMatch())
        return {};
    for (int group = 2; group <= 4; ++group)
        if (match.capturedLength(group) > 0)
            return match.captured(group);
    return {};
}

struct HtmlStyle
{
    QFont font;
    QColor colour;
};

} // namespace

std::vector<TextRun> htmlRuns(const QString& text, const QFont& font, const QColor& colour,
                              const std::function<QImage(const QString&)>& images)
{
    std::vector<TextRun> runs;
    std::vector<HtmlStyle> colours; // the styles <font> pushed
    HtmlStyle style{font, colour};
    QString pending;
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        for (TextRun& run : plainRuns(decodeEntities(pending), style.font, style.colour))
            runs.push_back(std::move(run));
        pending.clear();
    };
    auto onTag = [&](const QString& inner) {
        const QString tag = inner.trimmed();
        const bool ending = tag.startsWith(QLatin1Char('/'));
        const QString name = (ending ? tag.mid(1) : tag).section(QLatin1Char(' '), 0, 0).toLower().remove(QLatin1Char('/'));
        if (name == QLatin1String("b") || name == QLatin1String("i") || name == QLatin1String("u")
            || name == QLatin1String("s")) {
            flush();
            if (name == QLatin1String("b"))
                style.font.setBold(!ending);
            else if (name == QLatin1String("i"))
                style.font.setItalic(!ending);
            else if (name == QLatin1String("u"))
                style.font.setUnderline(!ending);
            else
                style.font.setStrikeOut(!ending);
        } else if (name == QLatin1String("br")) {
            flush();
            runs.push_back(TextRun{QString(), style.font, style.colour, QImage(), true});
        } else if (name == QLatin1String("font")) {
            flush();
            if (ending) {
                if (!colours.empty()) {
                    style.colour = colours.back().colour;
                    colours.pop_back();
                }
            } else {
                colours.push_back(style);
                const QColor chosen = QColor::fromString(attribute(tag, QStringLiteral("color")));
                if (chosen.isValid())
                    style.colour = chosen;
            }
        } else if (name == QLatin1String("img") && !ending) {
            flush();
            QImage image = images ? images(attribute(tag, QStringLiteral("src"))) : QImage();
            const int width = attribute(tag, QStringLiteral("width")).toInt();
            const int height = attribute(tag, QStringLiteral("height")).toInt();
            if (!image.isNull() && width > 0 && height > 0)
                image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (!image.isNull())
                runs.push_back(TextRun{QString(), style.font, style.colour, image, false});
        } else {
            pending += QLatin1Char('<') + inner + QLatin1Char('>');
        }
    };
    scanDelimited(text, QLatin1Char('<'), QLatin1Char('>'), [&](QStringView plain) { pending += plain; }, onTag);
    flush();
    return runs;
}

QString stripHtml(const QString& text)
{
    QString result;
    for (const TextRun& run : htmlRuns(text, QFont(), QColor(), {}))
        result += run.lineBreak ? QStringLiteral("\n") : run.text;
    return result;
}

std::vector<TextRun> documentRuns(const QTextDocument& document, const QFont& font, const QColor& colour)
{
    std::vector<TextRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const Qt::Alignment align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        const Qt::Alignment alignment = align & (Qt::AlignHCenter | Qt::AlignRight) ? align : Qt::AlignLeft;
        if (block != document.begin())
            runs.push_back(TextRun{QString(), runs.empty() ? font : runs.back().font, colour, QImage(), true, alignment});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            QFont f = font;
            const QStringList families = format.fontFamilies().toStringList();
            if (!families.isEmpty() && !families.front().isEmpty())
                f.setFamily(families.front());
            if (format.fontPointSize() > 0)
                f.setPointSizeF(format.fontPointSize());
            f.setBold(format.fontWeight() >= QFont::Bold);
            f.setItalic(format.fontItalic());
            f.setUnderline(format.fontUnderline());
            f.setStrikeOut(format.fontStrikeOut());
            const QColor c = format.foreground().style() != Qt::NoBrush ? format.foreground().color() : colour;
            // Line separators inside a paragraph are forced breaks.
            const QStringList parts = fragment.text().replace(u'\t', QStringLiteral("    ")).split(QChar(0x2028));
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    runs.push_back(TextRun{QString(), f, c, QImage(), true, alignment});
                if (!parts[i].isEmpty())
                    runs.push_back(TextRun{parts[i], f, c, QImage(), false, alignment});
            }
        }
    }
    return runs;
}

namespace {

struct Token
{
    enum class Kind { Word, Space, Image };
    Kind kind;
    QString text;
    int run;
    qreal width;
};

class LineBuilder
{
public:
    LineBuilder(const std::vector<TextRun>& runs, const FontMetricsSource& metrics)
        : m_runs(runs), m_metrics(metrics)
    {
    }

    bool empty() const { return m_tokens.empty(); }
    qreal width() const { return m_width; }
    bool hasContent() const
    {
        for (const Token& token : m_tokens)
            if (token.kind != Token::Kind::Space)
                return true;
        return false;
    }
    void add(Token token)
    {
        m_width += token.width;
        m_tokens.push_back(std::move(token));
    }

    // Whether the token continues the line's last one without a place to
    // break between them: a non-breaking space at the seam joins the two
    // (an icon and its name, a number and its unit).
    bool joinsLast(const Token& token) const
    {
        if (m_tokens.empty() || m_tokens.back().kind == Token::Kind::Space)
            return false;
        const QChar nbsp(0x00A0);
        return m_tokens.back().text.endsWith(nbsp) || token.text.startsWith(nbsp);
    }

    // Takes off the tokens after the line's last space, so that a joined
    // group moves to the next line as a whole; nothing when the line has no
    // space with content before it.
    std::vector<Token> takeJoinedTail()
    {
        qsizetype space = -1;
        for (qsizetype i = qsizetype(m_tokens.size()) - 1; i > 0 && space < 0; --i)
            if (m_tokens[size_t(i)].kind == Token::Kind::Space)
                space = i;
        std::vector<Token> tail;
        if (space < 0)
            return tail;
        bool content = false;
        for (qsizetype i = 0; i < space; ++i)
            content = content || m_tokens[size_t(i)].kind != Token::Kind::Space;
        if (!content)
            return tail;
        for (qsizetype i = space + 1; i < qsizetype(m_tokens.size()); ++i) {
            m_width -= m_tokens[size_t(i)].width;
            tail.push_back(std::move(m_tokens[size_t(i)]));
        }
        m_tokens.resize(size_t(space + 1));
        return tail;
    }

    // Ends the line; emptyRun gives the height of a line without tokens.
    void finish(std::vector<LaidLine>& lines, int emptyRun)
    {
        while (!m_tokens.empty() && m_tokens.back().kind == Token::Kind::Space)
            m_tokens.pop_back();
        LaidLine line;
        qreal x = 0;
        for (const Token& token : m_tokens) {
            const TextRun& run = m_runs[size_t(token.run)];
            const bool joins = !line.pieces.empty() && token.kind != Token::Kind::Image
                               && line.pieces.back().image.isNull() && m_lastRun == token.run;
            if (joins) {
                line.pieces.back().text += token.text;
                line.pieces.back().width += token.width;
            } else {
                LaidPiece piece;
                piece.text = token.text;
                piece.image = run.image;
                piece.font = run.font;
                piece.colour = run.colour;
                piece.x = x;
                piece.width = token.width;
                // An inline image takes its size in layout units from its device pixel
                // ratio, so that a finer image keeps its detail in the PDF.
                const qreal imageHeight = run.image.deviceIndependentSize().height();
                piece.height = run.image.isNull() ? m_metrics.height(run.font) : imageHeight;
                piece.ascent = run.image.isNull() ? m_metrics.ascent(run.font) : imageHeight;
                line.pieces.push_back(std::move(piece));
            }
            m_lastRun = token.run;
            x += token.width;
        }
        line.width = x;
        if (!m_tokens.empty())
            line.alignment = m_runs[size_t(m_tokens.front().run)].alignment;
        else if (emptyRun >= 0)
            line.alignment = m_runs[size_t(emptyRun)].alignment;
        for (const LaidPiece& piece : line.pieces)
            line.ascent = qMax(line.ascent, piece.ascent);
        for (const LaidPiece& piece : line.pieces)
            line.height = qMax(line.height, line.ascent - piece.ascent + piece.height);
        if (line.pieces.empty() && emptyRun >= 0) {
            line.height = m_metrics.height(m_runs[size_t(emptyRun)].font);
            line.ascent = m_metrics.ascent(m_runs[size_t(emptyRun)].font);
        }
        lines.push_back(std::move(line));
        m_tokens.clear();
        m_width = 0;
        m_lastRun = -1;
    }

private:
    const std::vector<TextRun>& m_runs;
    const FontMetricsSource& m_metrics;
    std::vector<Token> m_tokens;
    qreal m_width = 0;
    int m_lastRun = -1;
};

std::vector<Token> tokensOf(const TextRun& run, int index, const FontMetricsSource& metrics)
{
    std::vector<Token> tokens;
    if (!run.image.isNull()) {
        tokens.push_back(Token{Token::Kind::Image, QString(), index, run.image.deviceIndependentSize().width()});
        return tokens;
    }
    qsizetype start = 0;
    const QString& text = run.text;
    while (start < text.size()) {
        const bool space = text[start] == QLatin1Char(' ');
        qsizetype end = start + 1;
        while (end < text.size() && (text[end] == QLatin1Char(' ')) == space)
            ++end;
        const QString piece = text.mid(start, end - start);
        tokens.push_back(Token{space ? Token::Kind::Space : Token::Kind::Word, piece, index,
                               metrics.width(run.font, piece)});
        start = end;
    }
    return tokens;
}

} // namespace

std::vector<LaidLine> layoutRuns(const std::vector<TextRun>& runs, qreal width, bool wrap,
                                 const FontMetricsSource& metrics)
{
    std::vector<LaidLine> lines;
    LineBuilder line(runs, metrics);
    for (int index = 0; index < int(runs.size()); ++index) {
        const TextRun& run = runs[size_t(index)];
        if (run.lineBreak) {
            line.finish(lines, index);
            continue;
        }
        for (Token& token : tokensOf(run, index, metrics)) {
            if (token.kind == Token::Kind::Space) {
                if (!(wrap && line.empty() && !lines.empty()))
                    line.add(std::move(token));
                continue;
            }
            if (wrap && line.hasContent() && line.width() + token.width > width) {
                std::vector<Token> joined = line.joinsLast(token) ? line.takeJoinedTail() : std::vector<Token>();
                line.finish(lines, index);
                for (Token& carried : joined)
                    line.add(std::move(carried));
            }
            if (wrap && token.kind == Token::Kind::Word && token.width > width) {
                // A word wider than the line: as many characters as fit on each line.
                QString rest = token.text;
                while (!rest.isEmpty()) {
                    qsizetype count = 1;
                    while (count < rest.size() && line.width() + metrics.width(run.font, rest.left(count + 1)) <= width)
                        ++count;
                    const QString part = rest.left(count);
                    line.add(Token{Token::Kind::Word, part, index, metrics.width(run.font, part)});
                    rest = rest.mid(count);
                    if (!rest.isEmpty())
                        line.finish(lines, index);
                }
                continue;
            }
            line.add(std::move(token));
        }
    }
    if (!line.empty())
        line.finish(lines, -1);
    return lines;
}

} // namespace report
