#include "platform/text/AnsiCodec.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

TEST(AnsiCodec, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = AnsiToUnicode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(UnicodeToAnsi(text), all);
}

TEST(AnsiCodec, AgreesWithTheSystemDecoderOnDefinedBytes)
{
    QStringDecoder system("windows-1252");
    if (!system.isValid())
        GTEST_SKIP() << "no windows-1252 decoder in this Qt";
    QByteArray defined;
    for (int b = 0; b < 256; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            defined.append(char(b));
    EXPECT_EQ(AnsiToUnicode(defined), system.decode(defined));
}

TEST(AnsiCodec, SpanishTextAndUnmappableCharacters)
{
    const QString text = QString::fromUtf8("Año €5 «ñú» \u2013 \u0101 \u4e00 \U0001F600");
    const QByteArray bytes = UnicodeToAnsi(text);
    EXPECT_EQ(bytes, QByteArray("A\xF1o \x80" "5 \xAB\xF1\xFA\xBB \x96 ? ? ?"));
    EXPECT_EQ(AnsiToUnicode("A\xF1o \x80"), QString::fromUtf8("Año €"));
}
