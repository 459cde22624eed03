#include "platform/os/SingleInstanceLock.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SingleInstanceLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    QTemporaryDir dir;
    auto first = std::make_unique<os::SingleInstanceLock>(dir.path(), QStringLiteral("Orvane11"));
    os::SingleInstanceLock second(dir.path(), QStringLiteral("Orvane11"));
    EXPECT_TRUE(first->tryAcquire());
    EXPECT_TRUE(first->tryAcquire());
    EXPECT_TRUE(QFile::exists(first->filePath()));
    EXPECT_FALSE(second.tryAcquire());
    first.reset();
    EXPECT_TRUE(second.tryAcquire());
}

TEST(SingleInstanceLockTest, LockLeftByADeadProcessIsTakenOver)
{
    QTemporaryDir dir;
    QFile stale(dir.filePath(QStringLiteral("Orvane11.lock")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("999999999\nq11\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    os::SingleInstanceLock lock(dir.path(), QStringLiteral("Orvane11"));
    EXPECT_TRUE(lock.tryAcquire());
}
