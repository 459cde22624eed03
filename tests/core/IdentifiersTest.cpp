#include "core/Identifiers.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <climits>

TEST(Identifiers, GuidAndShortIdShapes)
{
    const QRegularExpression hex32(QStringLiteral("^[0-9A-F]{32}$"));
    const QRegularExpression short22(QStringLiteral("^[#0-9@A-Za-z]{21}[#012]$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString guid = NewGuidText();
        EXPECT_TRUE(hex32.match(guid).hasMatch()) << guid.toStdString();
        const QString id = NewShortId();
        EXPECT_TRUE(short22.match(id).hasMatch()) << id.toStdString();
        seen << guid << id;
    }
    EXPECT_EQ(seen.size(), 400);

    EXPECT_EQ(ShortIdFromGuidText(QStringLiteral("0123456789ABCDEF0123456789ABCDEF")),
              QStringLiteral("#GB4NsafnSw07oJbWOjBv2"));
    EXPECT_EQ(ShortIdFromGuidText(QString(32, u'0')), QString(22, u'#'));
    EXPECT_EQ(ShortIdFromGuidText(QString(32, u'f')), QString(21, u'z') + u'2');
}

TEST(Identifiers, SeededSourcesRepeatTheirRuns)
{
    RandomSource a(42), b(42), c(43);
    QList<int> runA, runB, runC;
    for (int i = 0; i < 50; ++i) {
        runA << a.between(1, 1000);
        runB << b.between(1, 1000);
        runC << c.between(1, 1000);
    }
    EXPECT_EQ(runA, runB);
    EXPECT_NE(runA, runC);
    a.seed(7);
    b.seed(7);
    EXPECT_EQ(a.text(12, QStringLiteral("xyz")), b.text(12, QStringLiteral("xyz")));
    EXPECT_DOUBLE_EQ(a.real(), b.real());
}

TEST(Identifiers, RandomBoundsIncludedAndNoOverflow)
{
    RandomSource r(1);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = r.between(3, 5);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 5);
        sawLow |= v == 3;
        sawHigh |= v == 5;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(r.between(INT_MAX, INT_MAX), INT_MAX);
    EXPECT_EQ(RandomBetween(INT_MIN, INT_MIN), INT_MIN);
    const int any = RandomBetween(INT_MAX - 1, INT_MAX);
    EXPECT_GE(any, INT_MAX - 1);
    const int swapped = r.between(9, 7);
    EXPECT_TRUE(swapped >= 7 && swapped <= 9);

    const QString letters = RandomText(40);
    EXPECT_EQ(letters.size(), 40);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{40}$")).match(letters).hasMatch());
    EXPECT_EQ(RandomText(0, QStringLiteral("ab")), QString());
    EXPECT_EQ(RandomText(5, QStringLiteral("q")), QStringLiteral("qqqqq"));
}
