#include "core/Errors.h"
#include "core/Files.h"
#include "core/LogFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(LogFileTest, LineForm)
{
    const QDateTime at(QDate(2026, 12, 15), QTime(19, 30, 5));
    EXPECT_EQ(LogLine(QStringLiteral("Inicio"), at), QStringLiteral("15/12/26 19:30:05 : Inicio"));
    EXPECT_EQ(LogLine(QString(), at), QString());
}

TEST(LogFileTest, DefaultLogIsCreatedThenAppended)
{
    QTemporaryDir dir;
    SetDataRootFolder(dir.path());
    const QString log = DefaultLogFileName();
    EXPECT_TRUE(log.startsWith(dir.path() + u'/'));
    EXPECT_TRUE(log.endsWith(QStringLiteral(".LOG")));
    EXPECT_FALSE(QFile::exists(log));
    AppendToLog(QStringLiteral("Conexión abierta"));
    AppendToLog(QString());
    AppendToLog(QStringLiteral("Fin"));
    const QList<QByteArray> lines = ReadBytes(log).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d : Conexi\\x{F3}n abierta\\r$"))
                    .match(QString::fromLatin1(lines[0]))
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QByteArray("\r"));
    EXPECT_TRUE(lines[2].endsWith(" : Fin\r"));
    SetDataRootFolder(QString());
}

TEST(LogFileTest, LinesFromSeveralThreadsNeverInterleave)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Transferencias.LOG"));
    constexpr int PerThread = 300;
    auto writer = [&log](char letter) {
        const QString text = QString(200, QLatin1Char(letter));
        for (int i = 0; i < PerThread; ++i)
            AppendToLog(text, log);
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    std::thread c(writer, 'c');
    a.join();
    b.join();
    c.join();
    const QList<QByteArray> lines = ReadBytes(log).split('\n');
    ASSERT_EQ(lines.size(), 3 * PerThread + 1);
    const QRegularExpression whole(QStringLiteral("^[0-9/: ]{17} : (a{200}|b{200}|c{200})\\r$"));
    for (int i = 0; i < 3 * PerThread; ++i)
        ASSERT_TRUE(whole.match(QString::fromLatin1(lines[i])).hasMatch()) << lines[i].toStdString();
}

TEST(LogFileTest, UnwritableLogRaises)
{
    QTemporaryDir dir;
    EXPECT_THROW(AppendToLog(QStringLiteral("x"), dir.filePath(QStringLiteral("no/existe.LOG"))), AppError);
}
