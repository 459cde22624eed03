// Record kinds and the drawing of new ids.
#include "core/Errors.h"
#include "shell/RecordKinds.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace RecordKinds;

TEST(RecordKinds, NextIdBaseFromAKindOrAnyIdOfIt)
{
    struct Case { qint64 in; qint64 base; };
    const Case cases[] = {{13, 13000000}, {13000000, 13000000}, {13654321, 13000000}, {99, 99000000},
                          {100, 0},       {999999, 0},          {1000000, 1000000},   {28999999, 28000000}};
    for (const Case& c : cases)
        EXPECT_EQ(NextIdBase(c.in), c.base) << c.in;
}

TEST(RecordKinds, NewIdsStayInsideTheKindsBlock)
{
    std::mt19937 generator(7);
    for (qint64 kind : {qint64(13), qint64(13000000), qint64(13999999)}) {
        for (int i = 0; i < 2000; ++i) {
            const qint64 id = NextID(kind, [](qint64) { return false; }, generator);
            EXPECT_GE(id, 13000001);
            EXPECT_LE(id, 13999998);
        }
    }
}

TEST(RecordKinds, TakenCandidatesAreSkippedAndTheSearchEnds)
{
    std::mt19937 generator(42);
    std::mt19937 replay = generator;
    const qint64 first = NextID(12, [](qint64) { return false; }, replay);
    const qint64 second = NextID(12, [first](qint64 id) { return id == first; }, generator);
    EXPECT_NE(second, first);

    int draws = 0;
    try {
        NextID(12, [&draws](qint64) { ++draws; return true; }, generator);
        FAIL() << "a full kind must raise";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E978: Not Find Id in \"NextID\""));
    }
    EXPECT_EQ(draws, MaxNextIdDraws);
}

TEST(RecordKinds, KindsAndCaptions)
{
    ASSERT_EQ(AllKinds().size(), 18);
    EXPECT_EQ(AllKinds()[3].caption, QStringLiteral("Citas"));
    EXPECT_EQ(AllKinds()[4].number, Registros);
    EXPECT_EQ(KindCaption(28), QStringLiteral("RegistroActividadDeUsuario"));
    EXPECT_TRUE(KindCaption(29).isEmpty());
    EXPECT_EQ(KindOfId(12000001), Pacientes);
    EXPECT_TRUE(IsPatientId(12999999));
    EXPECT_FALSE(IsPatientId(12000000));
    EXPECT_EQ(CaptionOfTabla(QStringLiteral("BioImpedancia")), QStringLiteral("Composición Corporal"));
    EXPECT_EQ(CaptionOfTabla(QStringLiteral("Calorimetría")), QStringLiteral("Calorimetría"));
    EXPECT_TRUE(CaptionOfTabla(QStringLiteral("Otra")).isEmpty());
}
