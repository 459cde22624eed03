#pragma once
// A small rich-text-format (RTF) codec for the texts the program keeps as
// formatted text (patients' notes, report texts). It reads and writes the
// subset a RichEdit control produces: bold, italic, underline and
// strike-through, font sizes, fonts (`\fonttbl`), text colours
// (`\colortbl`), paragraph alignment, paragraph and line breaks, tabs, and
// characters as Windows-1252 bytes (`\'hh`) or Unicode (`\uN`). Groups it does
// not know as text (`{\*...}`, style sheets, pictures, document information)
// are skipped. The written text is plain ASCII, so it can be stored as 8-bit
// text.

#include <QString>

class QTextDocument;

namespace RichText {

// Fills the document with the RTF text (the document is cleared first).
// Unbalanced braces are tolerated: a missing "}" ends at the end of the text
// and an extra one is ignored, so no text is lost.
void RtfToDocument(const QString& rtf, QTextDocument& doc);

// The document as RTF: a font table and a colour table of what the text
// uses, then every paragraph with its alignment and every run with its
// font, size, colour and styles, each paragraph ended by "\par".
QString DocumentToRtf(const QTextDocument& doc);

// The plain text of an RTF text (paragraphs joined by "\n").
QString RtfToPlain(const QString& rtf);

// True when the text is RTF (it starts with "{\rtf", blanks before it ignored).
bool IsRtf(const QString& text);

// Loads a stored formatted text: RTF through the codec, text that looks like
// HTML as HTML, anything else as plain text.
void LoadStoredText(const QString& text, QTextDocument& doc);

} // namespace RichText
