#include "core/Errors.h"
#include "core/Keys.h"
#include "core/Scramblers.h"
#include "platform/text/AnsiCodec.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString RandomText(QRandomGenerator& rng, QStringView alphabet, QStringView extra, int maxLength)
{
    QString text;
    const int length = rng.bounded(maxLength + 1);
    for (int i = 0; i < length; ++i) {
        const bool outside = !extra.isEmpty() && rng.bounded(5) == 0;
        QStringView from = outside ? extra : alphabet;
        text += from[rng.bounded(static_cast<int>(from.size()))];
    }
    return text;
}

bool AllIn(const QString& text, QStringView alphabet)
{
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return alphabet.contains(c); });
}

struct FamilyMember
{
    const char* name;
    QStringView alphabet;
    std::function<QString(const QString&, const QString&, bool)> run; // text, key, decode
};

std::vector<FamilyMember> Family()
{
    return {
        {"ScrambleDicText", Keys::DicAlphabet(),
         [](const QString& t, const QString& k, bool d) { return ScrambleDicText(t, k, d ? 1 : 0); }},
        {"ScrambleStoredText", Keys::StoredAlphabet(),
         [](const QString& t, const QString& k, bool d) { return ScrambleStoredText(t, k, d ? 1 : 0); }},
        {"ScrambleAlnum", Keys::AlnumAlphabet(),
         [](const QString& t, const QString& k, bool d) { return ScrambleAlnum(t, d ? 1 : 0, k); }},
        {"ScrambleLinkText", Keys::LinkTextAlphabet(),
         [](const QString& t, const QString&, bool d) { return ScrambleLinkText(t, d ? 1 : 0); }},
        {"ScrambleIdText", Keys::IdTextAlphabet(),
         [](const QString& t, const QString&, bool d) { return ScrambleIdText(t, d ? 1 : 0); }},
    };
}

} // namespace

TEST(ScramblersTest, AlphabetsAndKeysHaveTheirStatedForm)
{
    struct Case { QStringView value; qsizetype size; };
    for (const Case& c : {Case{Keys::DicAlphabet(), 69}, Case{Keys::StoredAlphabet(), 64},
                          Case{Keys::AlnumAlphabet(), 36}, Case{Keys::LinkV2Alphabet(), 36},
                          Case{Keys::LinkTextAlphabet(), 114}, Case{Keys::IdTextAlphabet(), 62}}) {
        EXPECT_EQ(c.value.size(), c.size) << c.value.toString().toStdString();
        QString sorted = c.value.toString();
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "repeated symbol";
    }
    EXPECT_EQ(Keys::DicKeyPhrase().size(), 33);
    EXPECT_TRUE(AllIn(Keys::DicKeyPhrase().toString(), Keys::DicAlphabet()));
    EXPECT_EQ(Keys::AlnumKey().size(), 12);
    EXPECT_TRUE(AllIn(Keys::AlnumKey().toString(), Keys::AlnumAlphabet()));
    EXPECT_EQ(Keys::LinkV2KeyPhrase().size(), 41);
    EXPECT_EQ(Keys::LinkTextKeyPhrase().size(), 41);
    EXPECT_EQ(Keys::IdTextKeyPhrase().size(), 37);
    EXPECT_EQ(Keys::DownloadTokenTag().size(), 8);
    EXPECT_EQ(Keys::ScrambleStrKey().size(), 32);
    EXPECT_EQ(Keys::AesDefaultKey().size(), 32);
    // Every symbol of the link table has a Windows-1252 byte, so tokens can be written as ANSI hex.
    for (QChar c : Keys::LinkTextAlphabet())
        EXPECT_LT(c.unicode(), 0x100);
}

TEST(ScramblersTest, EveryFamilyMemberRoundTripsRandomTextsAndKeys)
{
    QRandomGenerator rng(4711);
    const QString outside = QStringLiteral(" |<>\r\n\t~^ßçÇ€\u4e2d");
    for (const FamilyMember& member : Family()) {
        for (int round = 0; round < 300; ++round) {
            const QString text = RandomText(rng, member.alphabet, outside, 40);
            // Keys mix symbols of the alphabet with characters outside it; an empty key picks the default.
            const QString key = round % 10 == 0 ? QString() : RandomText(rng, member.alphabet, outside, 20);
            const QString scrambled = member.run(text, key, false);
            ASSERT_EQ(scrambled.size(), text.size()) << member.name;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const bool inside = member.alphabet.contains(text[i]);
                ASSERT_EQ(member.alphabet.contains(scrambled[i]), inside) << member.name;
                if (!inside) {
                    ASSERT_EQ(scrambled[i], text[i]) << member.name;
                }
            }
            ASSERT_EQ(member.run(scrambled, key, true), text) << member.name << " text " << text.toStdString()
                                                              << " key " << key.toStdString();
        }
    }
}

TEST(ScramblersTest, ScramblingHidesTheText)
{
    const QString plain = QStringLiteral("Dieta de mantenimiento 2026");
    EXPECT_NE(ScrambleDicText(plain, QString(), 0), plain);
    EXPECT_NE(ScrambleStoredText(plain, QString(), 0), plain);
    EXPECT_NE(ScrambleLinkText(plain, 0), plain);
    // Keys pick different outputs.
    EXPECT_NE(ScrambleStoredText(plain, QStringLiteral("Clave"), 0), ScrambleStoredText(plain, QString(), 0));
}

TEST(ScramblersTest, KeyTermsFollowEachMembersOffset)
{
    const QString text = QStringLiteral("Pacientes de la consulta 12");
    // The stored-text family never uses the key's last character ...
    EXPECT_EQ(ScrambleStoredText(text, QStringLiteral("abcQ"), 0), ScrambleStoredText(text, QStringLiteral("abcR"), 0));
    EXPECT_EQ(ScrambleAlnum(QStringLiteral("ABC123XYZ"), 0, QStringLiteral("K1Z")),
              ScrambleAlnum(QStringLiteral("ABC123XYZ"), 0, QStringLiteral("K1Y")));
    EXPECT_NE(ScrambleStoredText(text, QStringLiteral("abcQ"), 0), ScrambleStoredText(text, QStringLiteral("Xbcq"), 0));
    // ... while the dictionary scrambler starts at the key's second character and uses all of it.
    EXPECT_NE(ScrambleDicText(text, QStringLiteral("abcQ"), 0), ScrambleDicText(text, QStringLiteral("abcR"), 0));
    EXPECT_EQ(ScrambleDicText(QStringLiteral("x"), QStringLiteral("ab"), 0),
              ScrambleDicText(QStringLiteral("x"), QStringLiteral("Qb"), 0));
    // A one-character text has no chain term: only its key term moves it.
    EXPECT_NE(ScrambleStoredText(QStringLiteral("x"), QStringLiteral("ab"), 0),
              ScrambleStoredText(QStringLiteral("x"), QStringLiteral("bb"), 0));
}

TEST(ScramblersTest, DirectionsOutsideTheirRangeLeaveTheText)
{
    const QString text = QStringLiteral("Hola Mundo");
    EXPECT_EQ(ScrambleDicText(text, QString(), 2), text);
    EXPECT_EQ(ScrambleStoredText(text, QString(), -1), text);
    // ScrambleAlnum decodes for any direction but 0; blank keys select the default.
    const QString id = QStringLiteral("0A1B2C3D4E5F");
    EXPECT_EQ(ScrambleAlnum(ScrambleAlnum(id, 0, QStringLiteral("   ")), 7), id);
}

TEST(ScramblersTest, LinkV2CodeFramesAndRejects)
{
    for (int round = 0; round < 50; ++round) {
        const QString payload = QStringLiteral("12|AB");
        const QString token = LinkV2Code(payload, 0);
        ASSERT_EQ(token.size(), 8);
        ASSERT_TRUE(AllIn(token, Keys::LinkV2Alphabet()));
        ASSERT_EQ(LinkV2Code(token, 1), payload);
    }
    const QString longer = QStringLiteral("98765|12003456|ABC|45123|MARCA|");
    EXPECT_EQ(LinkV2Code(LinkV2Code(longer, 0), 1), longer);

    struct Bad { QString text; QString message; };
    for (const Bad& bad : {Bad{QStringLiteral("AZ1"), QStringLiteral("E7447LDF:  Invalid char \"Z\" in link v2.")},
                           Bad{QStringLiteral("AB1a"), QStringLiteral("E7460LDF: Invalid char in link v2. chr97")},
                           Bad{QStringLiteral("1 2"), QStringLiteral("E7460LDF: Invalid char in link v2. chr32")}}) {
        try {
            LinkV2Code(bad.text, 0);
            ADD_FAILURE() << "no error for " << bad.text.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), bad.message);
        }
    }
    // Decoding never fails; characters outside the alphabet pass.
    EXPECT_NO_THROW(LinkV2Code(QStringLiteral("ab c"), 1));
}

TEST(ScramblersTest, ScrambleStrRoundTripsEveryByte)
{
    QRandomGenerator rng(99);
    for (int round = 0; round < 300; ++round) {
        QByteArray text(rng.bounded(60), '\0');
        for (char& c : text)
            c = static_cast<char>(rng.bounded(256));
        QByteArray key(rng.bounded(40), '\0');
        for (char& c : key)
            c = static_cast<char>(1 + rng.bounded(255));
        const QByteArray scrambled = ScrambleStr(text, 0, key);
        ASSERT_EQ(scrambled.size(), text.size() + 3);
        ASSERT_EQ(ScrambleStr(scrambled, 1, key), text);
    }
    const QByteArray all255("\xff\xff a\xff", 5);
    EXPECT_EQ(ScrambleStr(ScrambleStr(all255, 0), 1), all255);
}

TEST(ScramblersTest, ScrambleStrKeepsControlBytesAndTheOldForm)
{
    // Bytes below 32 stay in place and do not move the key: decoding with and
    // without a line break between two scrambled bytes gives the same letters.
    const QByteArray a = ScrambleStr(QByteArray("QRS") + "ab", 1);
    const QByteArray b = ScrambleStr(QByteArray("QRS") + "a\r\nb", 1);
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(b, a.left(1) + "\r\n" + a.mid(1));
    const QByteArray scrambled = ScrambleStr("Linea 1\r\nLinea 2", 0);
    EXPECT_EQ(scrambled.mid(3 + 7, 2), QByteArray("\r\n"));
    EXPECT_EQ(ScrambleStr("", 1), QByteArray());
    EXPECT_EQ(ScrambleStr("AB", 1), QByteArray());

    // A text without byte 255 scrambles to bytes 33..255 only, as stored files
    // always did, so the blank that stands for 255 never clashes with old data.
    QRandomGenerator rng(5);
    for (int round = 0; round < 200; ++round) {
        QByteArray text(50, '\0');
        for (char& c : text)
            c = static_cast<char>(32 + rng.bounded(223));
        const QByteArray out = ScrambleStr(text, 0);
        ASSERT_FALSE(out.contains(' '));
        ASSERT_TRUE(std::all_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) >= 33; }));
    }
    // The salt makes two encodings differ.
    QSet<QByteArray> outputs;
    for (int i = 0; i < 6; ++i)
        outputs.insert(ScrambleStr("mismo texto", 0));
    EXPECT_GT(outputs.size(), 1);
}

TEST(ScramblersTest, Base64WrappersRoundTripAndRejectDamage)
{
    const QByteArray text = QByteArray("Registro|Nombre:Ana|Peso:70,5|").repeated(10) + "\xe1\xf1\xff";
    const QByteArray encoded = ScrambleToBase64(text, "clave");
    EXPECT_FALSE(encoded.contains('\n'));
    EXPECT_FALSE(encoded.contains('\r'));
    EXPECT_EQ(ScrambleFromBase64(encoded, "clave"), text);
    // Line breaks from a wrapped copy are accepted.
    QByteArray wrapped = encoded;
    wrapped.insert(64, "\r\n");
    EXPECT_EQ(ScrambleFromBase64(wrapped, "clave"), text);
    EXPECT_EQ(ScrambleFromBase64("no es base64!", "clave"), QByteArray());
}

TEST(ScramblersTest, DownloadLinkTokenCarriesTheScrambledAccount)
{
    const QString account = QStringLiteral("20461");
    const QString token = DownloadLinkToken(account);
    ASSERT_TRUE(token.startsWith(QStringLiteral("AE=")));
    const QString hex = token.mid(3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2})+$")).match(hex).hasMatch());
    const QString joined = AnsiToUnicode(QByteArray::fromHex(hex.toLatin1()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{3}")).match(joined).hasMatch());
    const QString payload = ScrambleLinkText(joined.mid(3), 1);
    const QString reversedScrambled = ScrambleStoredText(QStringLiteral("16402"), QString(), 0).toUpper();
    EXPECT_EQ(payload, account + u'|' + reversedScrambled + u'|' + Keys::DownloadTokenTag().toString() + u'|');
    EXPECT_NE(joined.mid(3), payload);
}
