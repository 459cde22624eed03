/*
 * Turns single lines of the older data files into record text and back, without touching a file
 * itself. A format-1 line is decoded whole, by AES or by the chained scrambler according to its
 * prefix. A format-2 line is first split into fields, and its content is then opened with the file
 * key taken from the DNA line, so that line has to be decoded before scrambled contents. The codec
 * object keeps the older keys once fetched; the splitting and content functions hold no state and
 * take the file key as an argument.
 */
#include "exchange/legacy/LegacyLineCodec.h"

#include "core/AesText.h"
#include "core/Identifiers.h"
#include "core/NumberText.h"
#include "core/Scramblers.h"
#include "platform/text/AnsiCodec.h"

#include <QFileInfo>

namespace legacy {

namespace {

constexpr int SaltLetters = 3;
const QString CapitalLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString FileKeyPool = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnñopqrstuvwxyz123456789");

// Base64 with its padding restored, since the older writers may leave it off.
QString PadBase64(QString text)
{
    // Decoding needs whole groups of four: six characters get two "=", seven get one, eight none.
    while (text.size() % 4 != 0)
        text += u'=';
    return text;
}

double NumberOr(const QString& text, double fallback)
{
    return StrToFloatAny(text.trimmed(), fallback);
}

} // namespace

QString CollapseSeparators(QString text)
{
    // The "|:|" go first because replacing them can bring bars together: "||:||" becomes "|||",
    // then "||" after the first pass and "|" after the second.
    text.replace(QStringLiteral("|:|"), QStringLiteral("|"));
    for (int pass = 0; pass < 2; ++pass)
        text.replace(QStringLiteral("||"), QStringLiteral("|"));
    return text;
}

bool IsSemicolonFile(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(QStringLiteral("QBD"), Qt::CaseInsensitive) == 0;
}

QString Format2Number(TDateTime value)
{
    return value == 0 ? QStringLiteral("0") : FloatToStrComma(value);
}

std::optional<Format2Line> ParseFormat2Line(const QString& line)
{
    // The leading "|" opens no field; the content is everything after the
    // seventh field's separator, so a content with "|" in it stays whole.
    const QStringView rest = QStringView(line).startsWith(u'|') ? QStringView(line).mid(1) : QStringView(line);
    QStringView fields[6];
    qsizetype at = 0;
    for (int i = 0; i < 6; ++i) {
        const qsizetype bar = rest.indexOf(u'|', at);
        // A line that ends early is still accepted: the field at hand takes what is left, and
        // moving to the end makes the later fields and the content empty.
        if (bar < 0) {
            fields[i] = rest.mid(at);
            at = rest.size();
            continue;
        }
        fields[i] = rest.mid(at, bar - at);
        at = bar + 1;
    }
    bool ok = false;
    Format2Line out;
    // "|11000005|0|7|1,5|0|0|text" gives Id 11000005, State 0, Ref 7 and Content "text". An id
    // such as "x", "0" or "-3" refuses the line, while a bad Ref only becomes 0.
    out.Id = fields[0].trimmed().toInt(&ok);
    if (!ok || out.Id <= 0)
        return std::nullopt;
    out.State = fields[1].trimmed().toInt();
    out.Ref = fields[2].trimmed().toInt(&ok);
    if (!ok)
        out.Ref = 0;
    out.Fecha = NumberOr(fields[3].toString(), 0);
    out.Cita = NumberOr(fields[4].toString(), 0);
    out.FechaRecUtc = NumberOr(fields[5].toString(), 0);
    out.Content = at < rest.size() ? rest.mid(at).toString() : QString();
    return out;
}

QString ComposeFormat2Line(const Format2Line& line)
{
    return u'|' + QString::number(line.Id) + u'|' + QString::number(line.State == 1 ? 1 : 0) + u'|'
           + QString::number(line.Ref) + u'|' + Format2Number(line.Fecha) + u'|' + Format2Number(line.Cita) + u'|'
           + Format2Number(line.FechaRecUtc) + u'|' + line.Content;
}

const QString& LegacyLineCodec::alphabet()
{
    if (!m_alphabet)
        m_alphabet = RequireLegacyKeyText(LegacyKeyId::LineAlphabet);
    return *m_alphabet;
}

QString LegacyLineCodec::lineScramble(const QString& text, bool decode, std::optional<QString>& key, LegacyKeyId keyId)
{
    // The caller passes its own cache slot in key, so the two scramblers share the alphabet but
    // keep separate keys.
    const QString& letters = alphabet();
    if (!key)
        key = RequireLegacyKeyText(keyId);
    return ChainScrambleText(text, letters, *key, decode);
}

QString LegacyLineCodec::EncriptaLocal(const QString& texto, bool desencripta)
{
    return lineScramble(texto, desencripta, m_localKey, LegacyKeyId::EncriptaLocalKey);
}

QString LegacyLineCodec::EncriptaAsciiSDS(const QString& texto, bool desencripta)
{
    return lineScramble(texto, desencripta, m_asciiKey, LegacyKeyId::EncriptaAsciiSDSKey);
}

QByteArray LegacyLineCodec::aesKey()
{
    if (!m_aesKey)
        m_aesKey = RequireLegacyKeyBytes(LegacyKeyId::OlderAesKey);
    return *m_aesKey;
}

QByteArray LegacyLineCodec::dnaKey()
{
    if (!m_dnaKey)
        m_dnaKey = RequireLegacyKeyBytes(LegacyKeyId::DnaKeyText);
    return *m_dnaKey;
}

QString LegacyLineCodec::DecodeFormat1Line(const QString& line, bool semicolonMode)
{
    if (line.trimmed().isEmpty())
        return {};
    QString text;
    if (line.startsWith(AesLinePrefix, Qt::CaseInsensitive))
        text = AnsiToUnicode(DecryptStrAES(line.mid(AesLinePrefix.size()), aesKey()));
    else
        text = EncriptaLocal(line, true);
    // Done after decoding, as the separators exist only in the plain text, and before the cut
    // below, which looks for "|".
    if (semicolonMode)
        text.replace(u';', u'|');
    // The cut drops the random letters in front: "QXZ|abc|" gives "|abc|".
    const qsizetype bar = text.indexOf(u'|');
    return bar < 0 ? QString() : text.mid(bar);
}

QString LegacyLineCodec::EncodeFormat1Line(const QString& recordText)
{
    // The record text has to begin with "|", since decoding discards what stands ahead of the
    // first bar, salt included.
    const QString salted = RandomText(SaltLetters, CapitalLetters) + recordText;
    return AesLinePrefix.toString() + EncryptStrAES(UnicodeToAnsi(salted), aesKey());
}

QString LegacyLineCodec::DecodeDnaLine(const QString& line)
{
    // Stopping at the second "=" loses the Base64 padding: "DNA=abcdef==" yields "abcdef", and
    // PadBase64 puts the two signs back before decryption.
    const QString cipher = line.section(u'=', 1, 1);
    return AnsiToUnicode(DecryptStrAES(PadBase64(cipher), dnaKey()));
}

QString LegacyLineCodec::EncodeDnaLine(const QString& fileKey)
{
    return QStringLiteral("DNA=") + EncryptStrAES(UnicodeToAnsi(fileKey), dnaKey());
}

QString LegacyLineCodec::NewFileKey()
{
    return RandomText(FileKeyLength - 4, FileKeyPool) + QStringLiteral("_END");
}

bool LegacyLineCodec::IsScrambledContent(const QString& content)
{
    return content.startsWith(ScrambledContentPrefix);
}

QString LegacyLineCodec::ScrambleContent(const QString& recordText, const QString& fileKey)
{
    const QByteArray base64 = ScrambleToBase64(UnicodeToAnsi(ClearContent(recordText)), UnicodeToAnsi(fileKey));
    return ScrambledContentPrefix.toString() + QString::fromLatin1(base64);
}

QString LegacyLineCodec::ClearContent(const QString& recordText)
{
    return QString(recordText).replace(u'|', QStringLiteral("<124>"));
}

QString LegacyLineCodec::ContentText(const QString& content, const QString& fileKey)
{
    QString text = content;
    if (IsScrambledContent(content))
        text = AnsiToUnicode(ScrambleFromBase64(content.mid(ScrambledContentPrefix.size()).toLatin1(),
                                                UnicodeToAnsi(fileKey)));
    return text.replace(QStringLiteral("<124>"), QStringLiteral("|"));
}

} // namespace legacy
