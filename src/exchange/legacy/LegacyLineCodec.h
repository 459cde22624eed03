#pragma once
// The lines of the older generations' data files (versions 7.1 and 8.0), in
// their two formats, without the store around them: the importers and the
// legacy store share it.
//
// Format 1 ("DBf1"): one record event a line, either "StrAesB64:" + Base64 of
// the AES text cipher (older key) of three random capitals and the record
// text, or the whole line scrambled by EncriptaLocal. The record text starts
// at the first "|" once unscrambled; in a ".QBD" file its items are separated
// by ";".
// Format 2 ("DBf2"): "Formato=2", then "DNA=" + the file key enciphered with
// the older key text, then one line a record: "|" Id "|" state "|" Ref "|"
// Fecha "|" Cita "|" FechaRecUtc "|" content, the content "StrENRA:" + the
// keyed byte scrambler's Base64 of the text with "|" written "<124>", or the
// text in the clear with "|" written "<124>".
//
// The older keys come from the legacy keys file (core/LegacyKeys.h), fetched
// on first need: a file that needs a missing key is refused by the AppError
// naming it.

#include "core/DateTimeTypes.h"
#include "core/LegacyKeys.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace legacy {

inline constexpr QStringView Format2FirstLine = u"Formato=2";
inline constexpr QStringView AesLinePrefix = u"StrAesB64:";
inline constexpr QStringView ScrambledContentPrefix = u"StrENRA:";
inline constexpr int FileKeyLength = 68;

// Every "|:|" turned into "|", then every "||" into "|", twice.
QString CollapseSeparators(QString text);

// True for a ".QBD" file name (version 7.1), whose items are ";"-separated.
bool IsSemicolonFile(const QString& fileName);

// A record line of format 2, split.
struct Format2Line
{
    int Id = 0;
    int State = 0; // 1 deleted, anything else live
    int Ref = 0;
    TDateTime Fecha = 0;
    TDateTime Cita = 0;
    TDateTime FechaRecUtc = 0;
    QString Content; // as stored: scrambled or with "<124>"
};

// Parsed line; nullopt when the id is not a number above 0.
std::optional<Format2Line> ParseFormat2Line(const QString& line);
QString ComposeFormat2Line(const Format2Line& line);

// A date-time of a format-2 line: the general number form with a decimal
// comma, "0" when empty.
QString Format2Number(TDateTime value);

class LegacyLineCodec
{
public:
    // The two line scramblers (same form as the older generations': a chained
    // substitution over the 114-character alphabet, keyed by its sentence).
    QString EncriptaLocal(const QString& texto, bool desencripta);
    QString EncriptaAsciiSDS(const QString& texto, bool desencripta);

    // A format-1 line unscrambled, ";" turned into "|" in semicolon mode, cut
    // at its first "|" (empty when it holds none). Blank lines give empty.
    QString DecodeFormat1Line(const QString& line, bool semicolonMode);
    // The format-1 line of a record text (three random capitals in front).
    QString EncodeFormat1Line(const QString& recordText);

    // The file key of a "DNA=" line (the text between the first and the second
    // "=", padding not needed), and the line of a key.
    QString DecodeDnaLine(const QString& line);
    QString EncodeDnaLine(const QString& fileKey);
    // A new file key: 64 characters of the pool and "_END".
    static QString NewFileKey();

    // Contents of a format-2 line.
    static bool IsScrambledContent(const QString& content);
    static QString ScrambleContent(const QString& recordText, const QString& fileKey);
    static QString ClearContent(const QString& recordText);
    // The record text of a content (scrambled or clear).
    static QString ContentText(const QString& content, const QString& fileKey);

private:
    QString lineScramble(const QString& text, bool decode, std::optional<QString>& key, LegacyKeyId keyId);
    const QString& alphabet();
    QByteArray aesKey();
    QByteArray dnaKey();

    std::optional<QString> m_alphabet;
    std::optional<QString> m_localKey;
    std::optional<QString> m_asciiKey;
    std::optional<QByteArray> m_aesKey;
    std::optional<QByteArray> m_dnaKey;
};

} // namespace legacy
