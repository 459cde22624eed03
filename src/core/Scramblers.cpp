#include "core/Scramblers.h"

#include "core/Errors.h"
#include "core/Identifiers.h"
#include "core/Keys.h"
#include "core/TextRoutines.h"
#include "platform/text/AnsiCodec.h"


namespace {

// Where the key term of position p is read: the dictionary scrambler starts at
// the key's second character and uses all of it; the others start at the first
// and skip the key's last character (p a multiple of the key length adds 0).
enum class KeyTerm { FromNextCharacter, FromSameCharacter };

int AlphabetIndex(QStringView alphabet, QChar c)
{
    return static_cast<int>(alphabet.indexOf(c)) + 1; // 0 when absent
}

int KeyTermAt(QStringView alphabet, QStringView key, qsizetype p, KeyTerm mode)
{
    if (key.isEmpty())
        return 0;
    const qsizetype rest = p % key.size();
    if (mode == KeyTerm::FromNextCharacter)
        return AlphabetIndex(alphabet, key[rest]);
    return rest == 0 ? 0 : AlphabetIndex(alphabet, key[rest - 1]);
}

QString ChainScramble(const QString& text, QStringView alphabet, QStringView key, bool decode, KeyTerm mode)
{
    const int n = static_cast<int>(alphabet.size());
    QString out = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int own = AlphabetIndex(alphabet, text[i]);
        if (own == 0)
            continue;
        const qsizetype p = i + 1;
        const int keyTerm = KeyTermAt(alphabet, key, p, mode);
        const int chainTerm = i == 0 ? 0 : AlphabetIndex(alphabet, decode ? text[i - 1] : out[i - 1]);
        int v = decode ? own - keyTerm - chainTerm : own + keyTerm + chainTerm;
        while (v > n)
            v -= n;
        while (v < 1)
            v += n;
        out[i] = alphabet[v - 1];
    }
    return out;
}

QString RandomLetters(int count, char last)
{
    QString letters;
    for (char c = 'A'; c <= last; ++c)
        letters += QLatin1Char(c);
    return RandomText(count, letters);
}

constexpr int ScrambleLow = 32;
constexpr int ScrambleModulus = 223; // bytes 32..254; 255 is the same class as 32
constexpr char ScrambledByte255 = ' '; // never produced by a regular byte, see ScrambleStr
constexpr int SaltLength = 3;

} // namespace

QString ScrambleDicText(const QString& text, const QString& key, int direction)
{
    if (direction != 0 && direction != 1)
        return text;
    const QStringView k = key.isEmpty() ? Keys::DicKeyPhrase() : QStringView(key);
    return ChainScramble(text, Keys::DicAlphabet(), k, direction == 1, KeyTerm::FromNextCharacter);
}

QString ScrambleStoredText(const QString& text, const QString& key, int direction)
{
    if (direction != 0 && direction != 1)
        return text;
    const QStringView k = key.isEmpty() ? Keys::DicKeyPhrase() : QStringView(key);
    return ChainScramble(text, Keys::StoredAlphabet(), k, direction == 1, KeyTerm::FromSameCharacter);
}

QString ScrambleAlnum(const QString& text, int direction, const QString& key)
{
    const QStringView k = key.trimmed().isEmpty() ? Keys::AlnumKey() : QStringView(key);
    return ChainScramble(text, Keys::AlnumAlphabet(), k, direction != 0, KeyTerm::FromSameCharacter);
}

QString LinkV2Code(const QString& text, int direction)
{
    const QStringView alphabet = Keys::LinkV2Alphabet();
    if (direction == 1) {
        QString plain = ChainScramble(text, alphabet, Keys::LinkV2KeyPhrase(), true, KeyTerm::FromSameCharacter);
        return plain.mid(SaltLength).replace(u'Z', u'|');
    }
    if (text.contains(u'Z'))
        throw AppError(QStringLiteral("E7447LDF:  Invalid char \"Z\" in link v2."));
    QString framed = RandomLetters(SaltLength, 'X') + QString(text).replace(u'|', u'Z');
    for (QChar c : framed) {
        if (!alphabet.contains(c))
            throw AppError(QStringLiteral("E7460LDF: Invalid char in link v2. chr%1").arg(c.unicode()));
    }
    return ChainScramble(framed, alphabet, Keys::LinkV2KeyPhrase(), false, KeyTerm::FromSameCharacter);
}

QString ScrambleLinkText(const QString& text, int decodeFlag)
{
    return ChainScramble(text, Keys::LinkTextAlphabet(), Keys::LinkTextKeyPhrase(), decodeFlag == 1,
                         KeyTerm::FromSameCharacter);
}

QString ChainScrambleText(const QString& text, QStringView alphabet, QStringView key, bool decode)
{
    return ChainScramble(text, alphabet, key, decode, KeyTerm::FromSameCharacter);
}

QString DownloadLinkToken(const QString& accountNumber)
{
    const QString scrambledAccount = ScrambleStoredText(ReverseText(accountNumber), QString(), 0).toUpper();
    const QString payload = accountNumber + u'|' + scrambledAccount + u'|' + Keys::DownloadTokenTag().toString() + u'|';
    const QString token = RandomLetters(SaltLength, 'Z') + ScrambleLinkText(payload, 0);
    return QStringLiteral("AE=") + QString::fromLatin1(UnicodeToAnsi(token).toHex().toUpper());
}

QString ScrambleIdText(const QString& text, int decodeFlag)
{
    return ChainScramble(text, Keys::IdTextAlphabet(), Keys::IdTextKeyPhrase(), decodeFlag == 1,
                         KeyTerm::FromSameCharacter);
}

// The running key reduces modulo 223 over 32..254, so a plain byte 255 would
// come back as a blank. Every regular byte scrambles to 33..255 (the salt and
// the chain keep the sum above 32), which leaves the blank free: a plain 255
// is written as a blank, outside the key and the chain, and decodes back to
// 255. Texts scrambled without a 255 read exactly as before.
QByteArray ScrambleStr(const QByteArray& text, int direction, const QByteArray& key)
{
    const QByteArray k = key.isEmpty() ? Keys::ScrambleStrKey() : key;
    const bool decode = direction != 0;
    const QByteArray input = decode ? text : RandomLetters(SaltLength, 'Z').toLatin1() + text;
    QByteArray out;
    out.reserve(input.size());
    qsizetype j = 0;
    int chain = 0;
    for (char ch : input) {
        const int b = static_cast<unsigned char>(ch);
        if (b < ScrambleLow) {
            out += ch;
            continue;
        }
        if (!decode && b == 255) {
            out += ScrambledByte255;
            continue;
        }
        if (decode && ch == ScrambledByte255) {
            out += char(255);
            continue;
        }
        const int keyByte = static_cast<unsigned char>(k[j]);
        int v;
        if (decode) {
            v = b - keyByte - chain;
            while (v < ScrambleLow)
                v += ScrambleModulus;
            chain = b;
        } else {
            v = b + keyByte + chain;
            while (v > 255)
                v -= ScrambleModulus;
            chain = v;
        }
        out += static_cast<char>(v);
        j = (j + 1) % k.size();
    }
    return decode ? out.mid(SaltLength) : out;
}

QByteArray ScrambleToBase64(const QByteArray& text, const QByteArray& key)
{
    return ScrambleStr(text, 0, key).toBase64();
}

QByteArray ScrambleFromBase64(const QByteArray& base64, const QByteArray& key)
{
    QByteArray compact = base64;
    compact.replace('\r', "").replace('\n', "");
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return ScrambleStr(*decoded, 1, key);
}
