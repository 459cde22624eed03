#include "platform/richtext/RtfCodec.h"

#include "platform/text/AnsiCodec.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <cmath>
#include <vector>

namespace RichText {

namespace {

// Character and paragraph state of one RTF group.
struct GroupState
{
    enum Destination { Text, FontTable, ColorTable, Skip };
    Destination dest = Text;
    bool bold = false, italic = false, underline = false, strike = false;
    int font = -1;      // index in the font table; -1 the default
    int halfPoints = 24; // \fs
    int color = 0;      // index in the colour table; 0 automatic
    int ucSkip = 1;     // characters after \uN that stand in for it
};

// Destinations whose text is not part of the document.
bool IsSkippedDestination(const QString& word)
{
    static const QStringList skipped = {
        QStringLiteral("stylesheet"), QStringLiteral("info"),       QStringLiteral("pict"),
        QStringLiteral("header"),     QStringLiteral("footer"),     QStringLiteral("headerl"),
        QStringLiteral("headerr"),    QStringLiteral("footerl"),    QStringLiteral("footerr"),
        QStringLiteral("footnote"),   QStringLiteral("object"),     QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"), QStringLiteral("rsidtbl"), QStringLiteral("generator"),
        QStringLiteral("xmlnstbl"),   QStringLiteral("themedata"),  QStringLiteral("colorschememapping"),
        QStringLiteral("latentstyles"), QStringLiteral("datastore"), QStringLiteral("filetbl"),
        QStringLiteral("revtbl"),     QStringLiteral("fldinst"),
    };
    return skipped.contains(word);
}

class Reader
{
public:
    Reader(const QString& rtf, QTextDocument& doc) : m_in(rtf), m_doc(doc), m_cursor(&doc) {}

    void run()
    {
        m_doc.clear();
        m_cursor = QTextCursor(&m_doc);
        m_stack.push_back(GroupState{});
        const qsizetype n = m_in.size();
        m_pos = 0;
        // The outer "{\rtf1" group is an ordinary group here.
        while (m_pos < n) {
            const QChar ch = m_in[m_pos];
            if (ch == u'{' || ch == u'}' || ch == u'\\')
                m_formatDirty = true;
            if (ch == u'{') {
                ++m_pos;
                flushText();
                m_stack.push_back(m_stack.back());
                m_groupStart = true;
                m_started = true;
                continue;
            }
            if (ch == u'}') {
                ++m_pos;
                flushText();
                endGroup();
                continue;
            }
            if (ch == u'\\') {
                controlSymbol();
                m_groupStart = false;
                continue;
            }
            ++m_pos;
            m_groupStart = false;
            if (ch == u'\r' || ch == u'\n')
                continue;
            if (m_pendingSkip > 0) {
                --m_pendingSkip;
                continue;
            }
            addChar(ch);
        }
        flushText();
        // The last paragraph mark is implied: a final empty paragraph that a
        // trailing "\par" opened is not part of the text.
        if (m_endedWithPar && m_cursor.block().length() <= 1 && m_doc.blockCount() > 1) {
            m_cursor.deletePreviousChar();
        } else {
            applyParagraph();
        }
    }

private:
    GroupState& state() { return m_stack.back(); }

    void endGroup()
    {
        // A font-table entry ends with its group; a group left without ";".
        if (state().dest == GroupState::FontTable && m_fontNumber >= 0 && !m_fontName.trimmed().isEmpty())
            commitFont();
        if (m_stack.size() > 1)
            m_stack.pop_back();
    }

    void commitFont()
    {
        QString name = m_fontName.trimmed();
        if (name.endsWith(u';'))
            name.chop(1);
        if (m_fontNumber >= 0 && !name.isEmpty())
            m_fonts.insert(m_fontNumber, name.trimmed());
        m_fontName.clear();
    }

    void addChar(QChar ch)
    {
        GroupState& s = state();
        switch (s.dest) {
        case GroupState::Skip: return;
        case GroupState::FontTable:
            if (ch == u';') {
                commitFont();
                m_fontNumber = -1;
            } else
                m_fontName += ch;
            return;
        case GroupState::ColorTable:
            if (ch == u';') {
                m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorSet = false;
            }
            return;
        case GroupState::Text: break;
        }
        // Text before the outer group belongs to no document; text after
        // an early extra "}" is kept.
        if (!m_started)
            return;
        // The format is looked at again only after a brace or a control word.
        if (m_formatDirty) {
            m_formatDirty = false;
            if (m_pendingFormat != currentFormat())
                flushText();
        }
        m_text += ch;
        m_endedWithPar = false;
    }

    QTextCharFormat currentFormat() const
    {
        const GroupState& s = m_stack.back();
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        f.setFontPointSize(s.halfPoints / 2.0);
        const int font = s.font >= 0 ? s.font : m_defaultFont;
        if (m_fonts.contains(font))
            f.setFontFamilies(QStringList{m_fonts.value(font)});
        if (s.color > 0 && s.color < int(m_colors.size()) && m_colors[size_t(s.color)].isValid())
            f.setForeground(m_colors[size_t(s.color)]);
        return f;
    }

    void flushText()
    {
        if (!m_text.isEmpty())
            m_cursor.insertText(m_text, m_pendingFormat);
        m_text.clear();
        m_pendingFormat = currentFormat();
        m_formatDirty = false;
    }

    void applyParagraph()
    {
        QTextBlockFormat bf = m_cursor.blockFormat();
        bf.setAlignment(m_align);
        m_cursor.setBlockFormat(bf);
    }

    void paragraph()
    {
        flushText();
        applyParagraph();
        m_cursor.insertBlock(m_cursor.blockFormat(), currentFormat());
        m_endedWithPar = true;
    }

    void controlSymbol()
    {
        const qsizetype n = m_in.size();
        if (m_pos + 1 >= n) {
            ++m_pos;
            return;
        }
        const QChar next = m_in[m_pos + 1];
        if (next == u'\'') {
            const QString hex = m_in.mid(m_pos + 2, 2);
            bool ok = hex.size() == 2;
            const int code = ok ? hex.toInt(&ok, 16) : 0;
            m_pos += 2 + hex.size();
            if (m_pendingSkip > 0) {
                --m_pendingSkip;
                return;
            }
            if (ok)
                addChar(AnsiToUnicode(QByteArray(1, char(code))).at(0));
            return;
        }
        if (!next.isLetter()) {
            m_pos += 2;
            if (next == u'*') {
                state().dest = GroupState::Skip;
                return;
            }
            if (m_pendingSkip > 0) {
                --m_pendingSkip;
                return;
            }
            if (next == u'\\' || next == u'{' || next == u'}')
                addChar(next);
            else if (next == u'~')
                addChar(QChar(0x00A0));
            else if (next == u'_')
                addChar(QChar(0x2011));
            else if (next == u'\r' || next == u'\n')
                paragraph();
            else if (next == u'\t')
                addChar(u'\t');
            // "\-" (optional hyphen) and others write nothing.
            return;
        }
        // A control word: letters, an optional signed number, one optional blank.
        qsizetype i = m_pos + 1;
        while (i < n && m_in[i].isLetter() && m_in[i].unicode() < 128)
            ++i;
        const QString word = m_in.mid(m_pos + 1, i - m_pos - 1);
        bool hasParam = false;
        int param = 0;
        qsizetype j = i;
        if (j < n && (m_in[j] == u'-' || m_in[j].isDigit())) {
            qsizetype k = j + (m_in[j] == u'-' ? 1 : 0);
            while (k < n && m_in[k].isDigit())
                ++k;
            bool ok = false;
            const qlonglong v = m_in.mid(j, k - j).toLongLong(&ok);
            if (ok) {
                hasParam = true;
                param = int(std::clamp<qlonglong>(v, -2147483647LL, 2147483647LL));
            }
            j = k;
        }
        if (j < n && m_in[j] == u' ')
            ++j;
        m_pos = j;
        const bool atGroupStart = m_groupStart;
        m_groupStart = false;
        controlWord(word, hasParam, param, atGroupStart);
    }

    void controlWord(const QString& w, bool hasParam, int p, bool atGroupStart)
    {
        GroupState& s = state();
        const bool on = !hasParam || p != 0;
        if (s.dest == GroupState::Skip)
            return;
        if (atGroupStart && IsSkippedDestination(w)) {
            flushText();
            s.dest = GroupState::Skip;
            return;
        }
        if (w == QLatin1String("fonttbl")) {
            flushText();
            s.dest = GroupState::FontTable;
            return;
        }
        if (w == QLatin1String("colortbl")) {
            flushText();
            s.dest = GroupState::ColorTable;
            return;
        }
        if (s.dest == GroupState::FontTable) {
            if (w == QLatin1String("f") && hasParam) {
                m_fontNumber = p;
                m_fontName.clear();
            }
            return;
        }
        if (s.dest == GroupState::ColorTable) {
            if (w == QLatin1String("red"))
                m_red = std::clamp(p, 0, 255), m_colorSet = true;
            else if (w == QLatin1String("green"))
                m_green = std::clamp(p, 0, 255), m_colorSet = true;
            else if (w == QLatin1String("blue"))
                m_blue = std::clamp(p, 0, 255), m_colorSet = true;
            return;
        }
        if (w == QLatin1String("u") && hasParam) {
            const int code = p < 0 ? p + 65536 : p;
            if (m_pendingSkip > 0)
                m_pendingSkip = 0;
            addChar(QChar(char16_t(code & 0xFFFF)));
            m_pendingSkip = s.ucSkip;
            return;
        }
        if (m_pendingSkip > 0)
            m_pendingSkip = 0;
        if (w == QLatin1String("par")) {
            paragraph();
        } else if (w == QLatin1String("line")) {
            addChar(QChar::LineSeparator);
        } else if (w == QLatin1String("tab")) {
            addChar(u'\t');
        } else if (w == QLatin1String("b")) {
            s.bold = on;
        } else if (w == QLatin1String("i")) {
            s.italic = on;
        } else if (w == QLatin1String("ul")) {
            s.underline = on;
        } else if (w == QLatin1String("ulnone")) {
            s.underline = false;
        } else if (w == QLatin1String("strike")) {
            s.strike = on;
        } else if (w == QLatin1String("fs")) {
            s.halfPoints = hasParam && p > 0 ? p : 24;
        } else if (w == QLatin1String("f")) {
            s.font = hasParam ? p : -1;
        } else if (w == QLatin1String("deff")) {
            m_defaultFont = p;
        } else if (w == QLatin1String("cf")) {
            s.color = std::max(0, p);
        } else if (w == QLatin1String("uc")) {
            s.ucSkip = std::max(0, p);
        } else if (w == QLatin1String("plain")) {
            s.bold = s.italic = s.underline = s.strike = false;
            s.halfPoints = 24;
            s.font = -1;
            s.color = 0;
        } else if (w == QLatin1String("pard")) {
            m_align = Qt::AlignLeft;
        } else if (w == QLatin1String("ql")) {
            m_align = Qt::AlignLeft;
        } else if (w == QLatin1String("qc")) {
            m_align = Qt::AlignHCenter;
        } else if (w == QLatin1String("qr")) {
            m_align = Qt::AlignRight;
        } else if (w == QLatin1String("qj")) {
            m_align = Qt::AlignJustify;
        } else if (w == QLatin1String("emdash")) {
            addChar(QChar(0x2014));
        } else if (w == QLatin1String("endash")) {
            addChar(QChar(0x2013));
        } else if (w == QLatin1String("bullet")) {
            addChar(QChar(0x2022));
        } else if (w == QLatin1String("lquote")) {
            addChar(QChar(0x2018));
        } else if (w == QLatin1String("rquote")) {
            addChar(QChar(0x2019));
        } else if (w == QLatin1String("ldblquote")) {
            addChar(QChar(0x201C));
        } else if (w == QLatin1String("rdblquote")) {
            addChar(QChar(0x201D));
        }
        // Other words (document settings, languages...) change nothing kept here.
    }

    const QString& m_in;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    std::vector<GroupState> m_stack;
    qsizetype m_pos = 0;
    bool m_groupStart = false;
    bool m_started = false;
    bool m_formatDirty = true;
    int m_pendingSkip = 0;
    bool m_endedWithPar = false;
    QString m_text;
    QTextCharFormat m_pendingFormat;
    Qt::Alignment m_align = Qt::AlignLeft;
    QHash<int, QString> m_fonts;
    int m_defaultFont = 0;
    int m_fontNumber = -1;
    QString m_fontName;
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;
};

QString EscapeText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += ch;
        } else if (c == u'\t') {
            out += QStringLiteral("\\tab ");
        } else if (c == 0x2028 || c == u'\n' || c == 0x000B) {
            out += QStringLiteral("\\line ");
        } else if (c == 0x00A0) {
            out += QStringLiteral("\\~");
        } else if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else if (c < 0x20) {
            // Other control characters have no place in the text.
        } else {
            const QByteArray ansi = UnicodeToAnsi(QString(ch));
            if (ansi.size() == 1 && !(ansi[0] == '?')) {
                out += QStringLiteral("\\'") + QString::asprintf("%02x", unsigned(uchar(ansi[0])));
            } else {
                // A character the code page lacks: its code unit, "?" for readers
                // that do not know \u.
                const int signedCode = c > 32767 ? int(c) - 65536 : int(c);
                out += QStringLiteral("\\u") + QString::number(signedCode) + u'?';
            }
        }
    }
    return out;
}

int HalfPoints(double points)
{
    return int(std::lround(points * 2));
}

} // namespace

void RtfToDocument(const QString& rtf, QTextDocument& doc)
{
    Reader reader(rtf, doc);
    reader.run();
}

QString DocumentToRtf(const QTextDocument& doc)
{
    const QFont base = doc.defaultFont();
    const QString baseFamily = base.family();
    const double baseSize = base.pointSizeF() > 0 ? base.pointSizeF() : 10;
    QStringList fonts{baseFamily};
    QList<QRgb> colors;
    const auto familyOf = [&](const QTextCharFormat& f) {
        if (f.hasProperty(QTextFormat::FontFamilies)) {
            const QStringList families = f.fontFamilies().toStringList();
            if (!families.isEmpty() && !families.first().isEmpty())
                return families.first();
        }
        return baseFamily;
    };
    const auto colorOf = [&](const QTextCharFormat& f) -> int {
        if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
            return 0;
        const QRgb rgb = f.foreground().color().rgb() & 0xFFFFFF;
        qsizetype at = colors.indexOf(rgb);
        if (at < 0) {
            colors.push_back(rgb);
            at = colors.size() - 1;
        }
        return int(at) + 1;
    };
    const auto fontOf = [&](const QTextCharFormat& f) -> int {
        const QString family = familyOf(f);
        qsizetype at = fonts.indexOf(family);
        if (at < 0) {
            fonts.push_back(family);
            at = fonts.size() - 1;
        }
        return int(at);
    };

    QString body;
    body.reserve(doc.characterCount() * 2 + 64);
    // The state written so far; -1 forces the first run to write everything.
    bool bold = false, italic = false, underline = false, strike = false;
    int font = -1, size = -1, color = -1;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        body += QStringLiteral("\\pard");
        if (a & Qt::AlignHCenter)
            body += QStringLiteral("\\qc");
        else if (a & (Qt::AlignRight | Qt::AlignAbsolute) && !(a & Qt::AlignLeft))
            body += QStringLiteral("\\qr");
        else if (a & Qt::AlignJustify)
            body += QStringLiteral("\\qj");
        else
            body += QStringLiteral("\\ql");
        bool wroteWord = true;
        const auto word = [&](const QString& w) {
            body += w;
            wroteWord = true;
        };
        // An empty paragraph still carries the size of its mark, so that the
        // empty lines keep their height.
        std::vector<std::pair<QTextCharFormat, QString>> runs;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                runs.emplace_back(fragment.charFormat(), fragment.text());
        }
        if (runs.empty())
            runs.emplace_back(block.charFormat(), QString());
        for (const auto& [fmt, text] : runs) {
            const bool b = fmt.fontWeight() >= QFont::DemiBold;
            const bool i = fmt.fontItalic();
            const bool u = fmt.fontUnderline();
            const bool s = fmt.fontStrikeOut();
            const int f = fontOf(fmt);
            const double pt = fmt.hasProperty(QTextFormat::FontPointSize) && fmt.fontPointSize() > 0
                                  ? fmt.fontPointSize()
                                  : baseSize;
            const int hp = HalfPoints(pt);
            const int c = colorOf(fmt);
            const bool first = size < 0;
            if (first || f != font)
                word(QStringLiteral("\\f") + QString::number(f));
            if (first || hp != size)
                word(QStringLiteral("\\fs") + QString::number(hp));
            if (first || c != color)
                word(QStringLiteral("\\cf") + QString::number(c));
            if (first || b != bold)
                word(b ? QStringLiteral("\\b") : QStringLiteral("\\b0"));
            if (first || i != italic)
                word(i ? QStringLiteral("\\i") : QStringLiteral("\\i0"));
            if (first || u != underline)
                word(u ? QStringLiteral("\\ul") : QStringLiteral("\\ulnone"));
            if (first || s != strike)
                word(s ? QStringLiteral("\\strike") : QStringLiteral("\\strike0"));
            bold = b, italic = i, underline = u, strike = s, font = f, size = hp, color = c;
            if (!text.isEmpty()) {
                if (wroteWord)
                    body += u' ';
                wroteWord = false;
                body += EscapeText(text);
                // A text ending in a control word already carries its blank.
            }
        }
        body += QStringLiteral("\\par\r\n");
    }

    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (qsizetype k = 0; k < fonts.size(); ++k)
        out += QStringLiteral("{\\f") + QString::number(k) + QStringLiteral("\\fnil ") + EscapeText(fonts[k])
               + QStringLiteral(";}");
    out += QStringLiteral("}\r\n{\\colortbl ;");
    for (const QRgb rgb : colors)
        out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
    out += QStringLiteral("}\r\n\\viewkind4\\uc1\r\n");
    out += body;
    out += QStringLiteral("}\r\n");
    return out;
}

QString RtfToPlain(const QString& rtf)
{
    QTextDocument doc;
    RtfToDocument(rtf, doc);
    return doc.toPlainText();
}

bool IsRtf(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.mid(i, 5) == QLatin1String("{\\rtf");
}

void LoadStoredText(const QString& text, QTextDocument& doc)
{
    if (IsRtf(text))
        RtfToDocument(text, doc);
    else if (text.trimmed().startsWith(u'<') && Qt::mightBeRichText(text))
        doc.setHtml(text);
    else
        doc.setPlainText(text);
}

} // namespace RichText
