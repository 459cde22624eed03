#pragma once
// The string toolbox: search and replace with and without case, edits,
// separator-delimited fields, token cutters for word wrapping, hex and binary
// conversions. Positions are 1-based, 0 meaning "not found", as everywhere in
// the system. "ASCII case" ignores the case of A to Z only; "locale case"
// compares the upper-case forms, so that á matches Á. ANSI texts are
// Windows-1252 (platform/text/AnsiCodec.h).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// --- Search and compare ----------------------------------------------------

bool StartsText(const QString& prefix, const QString& text); // ASCII case
bool EndsText(const QString& suffix, const QString& text);   // ASCII case
int PosText(const QString& sought, const QString& text);     // locale case
// First occurrence at or after start (0 means 1); locale case when asked.
int PosFrom(const QString& sought, const QString& text, int start, bool ignoreCase);
// Last occurrence (locale case) that begins at or before start; -1 is the end.
int LastPosText(const QString& sought, const QString& text, int start = -1);
// Occurrences, overlapping ones included: "aa" occurs twice in "aaa".
int CountOccurrences(const QString& text, const QString& sought);
// First character of the text that is one of chars, outside single-quoted
// stretches; -1 when none or when chars is empty.
int PosOutsideQuotes(const QString& chars, const QString& text);
bool IsHexText(const QString& text);
// The value of item key in "|name:value|..." (locale case), up to the next
// "|"; empty when absent.
QString TaggedValue(const QString& recordText, const QString& key);
// The value of the first line "name=value" of a multi-line text.
QString ValueFromText(const QString& lines, const QString& name);

// --- Replace and edit --------------------------------------------------------

QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText);
QString ReplaceAllText(const QString& text, const QString& oldText, const QString& newText);
QString ReplaceLastText(const QString& text, const QString& oldText, const QString& newText);
// oldChar replaced by newChar only inside double-quoted stretches.
QString ReplaceCharInQuotes(const QString& text, QChar oldChar, QChar newChar);
// Vowels with acute, grave accent or diaeresis to their plain letters; ñ and ç
// stay.
QString StripAccents(const QString& text);
// Lower case, with the first character and every one after " " or "(" upper.
QString CapitalizeWords(const QString& text);
QString UpperStr(const QString& text);
QString ReverseText(const QString& text);
// The last n characters; the whole text when n < 0 or n exceeds its length.
QString RightText(const QString& text, int n);
QString DropLastChars(const QString& text, int n);
// The first n characters and the suffix when the text is longer than n.
QString TruncateText(const QString& text, int n, const QString& suffix);
// The part after the first start mark and before the first end mark after it;
// an empty mark is not applied, a missing one gives empty text.
QString TextBetween(const QString& text, const QString& startMark, const QString& endMark);
QString RemoveChars(const QString& text, const QString& chars);
QString RemoveDashes(const QString& text);
// The suffix (ASCII case) removed from the end once, or while it ends with it.
QString RemoveSuffix(const QString& text, const QString& suffix, bool repeat);
int StrLength(const QString& text);
// Carriage return and line feed written "<KXR13>" and "<KXR10>", the result
// stopping once it reaches maximum characters; consumed tells how many source
// characters it holds (see the .cpp for the exact count).
QString EscapeLineBreaksMax(const QString& text, int maximum, int& consumed);

// --- Separated fields ----------------------------------------------------------
// The text is framed with a separator at each end when it lacks one; field n
// (1-based) lies between the n-th and the next separator: "a|b", "|a|b" and
// "|a|b|" hold a and b; "" and "|" hold no field, "||" one empty field.

QString SepField(const QString& text, int n, QChar separator);
int SepFieldInt(const QString& text, int n, QChar separator);
int SepFieldCount(const QString& text, QChar separator);
// Sets field n without framing, adding separators up to n.
QString SepFieldSet(const QString& text, int n, const QString& value, QChar separator);
// Appends a field to a list framed by separators: ".a.b." becomes ".a.b.v.".
QString SepFieldAppend(const QString& text, const QString& value, QChar separator);
inline QString PipeField(const QString& text, int n) { return SepField(text, n, u'|'); }
inline int PipeFieldCount(const QString& text) { return SepFieldCount(text, u'|'); }

// --- Tokens for word wrapping -------------------------------------------------------
// Each cuts a token off the front of text and returns it.

// Up to and including the first delimiter (the whole text when none). A "-"
// that ends a word inside the text is also repeated at the start of the rest,
// as Spanish typesetting repeats the hyphen of a compound broken at a line end;
// a "-" at the start of the text is part of the token's word, never a token
// of its own (so the cutting always ends).
QString CutToken(QString& text, const QString& delimiters);
// As CutToken, without repeating the "-".
QString CutTokenPlain(QString& text, const QString& delimiters);
// As CutToken, but "<" opens a tag: a token starting with "<" runs to the
// first ">", any other token stops before the first "<"; a word's final "-"
// is repeated even at the end of the text.
QString CutTokenOrTag(QString& text, const QString& delimiters);

// --- Conversions ----------------------------------------------------------------

// Two upper-case hex digits per ANSI byte.
QString StrToHex(const QString& text);
inline QString AnsiToHex(const QString& text) { return StrToHex(text); }
QString BytesToHexText(const QByteArray& bytes);
// One ANSI character per pair of hex digits, stopping at the first bad pair.
QString HexToStr(const QString& hex);
// Four binary digits per hex digit ("$" in front is allowed); throws AppError
// "Is not a valid hex string character (HexToBinStr)".
QString HexToBinStr(const QString& hex);
// Binary digits to their value; throws AppError on more than 32 digits or a
// character other than 0 and 1; empty text is 0.
qint64 BinToInt(const QString& binary);
// Bytes above 31 kept, the others written "$" and their hex value ($D, $0).
QString ControlCharsToHex(const QByteArray& bytes);
// Mode 1: #0 as space; 2: the same, trimmed; 3: ControlCharsToHex; else plain.
QString BytesToStr(const QByteArray& bytes, int mode);
QByteArray StrToBytes(const QString& text);

// --- Small general routines ----------------------------------------------------

template <typename T>
void FreeAndNilObj(T*& object)
{
    T* old = object;
    object = nullptr;
    delete old;
}
inline void SwapInt(int& a, int& b) { std::swap(a, b); }
inline bool NotBool(bool value) { return !value; }
inline void DoNothing() {}
