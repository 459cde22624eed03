// Two threads write and read through one facade at once, as the user
// interface and the background synchronisation do: nothing is lost, every
// write has its log row, and neither thread waits for ever.
#include "FacadeFixture.h"

#include "core/RecordText.h"

#include <QCoreApplication>
#include <thread>

namespace {

using FacadeThreads = FacadeFixture;

TEST_F(FacadeThreads, TwoThreadsPostingAndReadingLoseNothing)
{
    constexpr int PerThread = 150;
    std::atomic<int> readMismatches{0};
    const auto worker = [&](qint64 firstId) {
        for (int i = 0; i < PerThread; ++i) {
            const QString id = QString::number(firstId + i);
            const QString text = QStringLiteral("|Ref:12000001|N:") + QString::number(i) + u'|';
            facade->PostReg(id, text);
            if (GetRegInt(facade->GetReg(id), QStringLiteral("N"), -1) != i)
                ++readMismatches;
            if (i % 10 == 0)
                facade->GetList(firstId / 1000000, 0, QStringLiteral("<124>Ref:12000001<124>"), QStringLiteral("N"), {});
        }
    };
    std::thread background(worker, 15000001);
    worker(13000001);
    background.join();
    // Effects queued by the worker run on this (the user-interface) thread.
    QCoreApplication::processEvents();

    EXPECT_EQ(readMismatches, 0);
    EXPECT_EQ(PipeCount(facade->GetList(13, 0, {}, {}, {})), PerThread);
    EXPECT_EQ(PipeCount(facade->GetList(15, 0, {}, {}, {})), PerThread);
    EXPECT_EQ(logRows().size(), 1 + 2 * PerThread);
    EXPECT_EQ(cloud.rearmed, 2 * PerThread);
}

} // namespace
