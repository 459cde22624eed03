#pragma once
// The texts of memos: bracketed names replaced by their values, the
// HTML-lite markup read into styled runs, and the runs broken into lines
// for a width with the metrics of the report.

#include "platform/canvas/FontMetricsSource.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class QTextDocument;

#include <functional>
#include <vector>

namespace report {

// Replaces every "[name]" of the text with what resolve gives for the name
// (the brackets removed). The values are not expanded again, so a value
// holding brackets prints as it is. A "[" without a closing "]" stays.
QString expandText(const QString& text, const std::function<QString(const QString&)>& resolve);

struct TextRun
{
    QString text;
    QFont font;
    QColor colour;
    QImage image;           // an inline image instead of text
    bool lineBreak = false; // a forced line break instead of text
    // The horizontal alignment of the run's paragraph; none: the memo's.
    Qt::Alignment alignment = {};
};

// Plain text: one run per line, with breaks between them.
std::vector<TextRun> plainRuns(const QString& text, const QFont& font, const QColor& colour);
// HTML-lite: <b> <i> <u> <s> <br> <font color="#rrggbb"> <img src="name">
// and the entities &lt; &gt; &amp; &quot; &nbsp;. A tag it does not know
// stays as text. images gives the picture of an <img> name (a null image
// draws nothing).
std::vector<TextRun> htmlRuns(const QString& text, const QFont& font, const QColor& colour,
                              const std::function<QImage(const QString&)>& images);
// A rich-text document: a run per fragment with its font, size, styles and
// colour, tabs as blanks, a break after each paragraph but the last, and
// each paragraph's alignment on its runs.
std::vector<TextRun> documentRuns(const QTextDocument& document, const QFont& font, const QColor& colour);
// The text without its HTML-lite tags, entities decoded.
QString stripHtml(const QString& text);

struct LaidPiece
{
    QString text;
    QImage image;
    QFont font;
    QColor colour;
    qreal x = 0;
    qreal width = 0;
    qreal height = 0;
    qreal ascent = 0;
};

struct LaidLine
{
    std::vector<LaidPiece> pieces;
    Qt::Alignment alignment = {}; // the paragraph's; none: the memo's
    qreal width = 0;
    qreal height = 0;
    qreal ascent = 0;
};

// Breaks the runs into lines no wider than width (at spaces; a word wider
// than the width at characters). Without wrap only forced breaks count.
std::vector<LaidLine> layoutRuns(const std::vector<TextRun>& runs, qreal width, bool wrap,
                                 const FontMetricsSource& metrics);

} // namespace report
