// The fixed rules of the link: block checksums, the adaptive block size,
// file ages, reply fields, the three prefixing rules of the data-folder
// operations, and the transfer handles' expiry.

#include "core/ProcessHooks.h"
#include "core/TextChecksums.h"
#include "platform/ini/IniFile.h"
#include "sync/CloudLinkSettings.h"
#include "sync/DataFolderFiles.h"
#include "sync/LinkProtocol.h"
#include "sync/TxData.h"
#include "sync/server/Dispatcher.h"
#include "sync/server/TransferHandles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

// Compares the link's pure functions with literal expected values, and runs the classes that touch
// the disk inside temporary folders. The table tests loop over pairs of input and expected result
// and print the failing input, so a changed threshold or rounding shows at its row. The disk tests
// are sequences: later assertions rely on files, ages or handles left by earlier ones, so their
// order matters. The hook set through Hooks() reaches beyond a single test, so the test that
// installs it also clears it.
TEST(ProtocolTablesTest, BlockChecksums)
{
    struct Case
    {
        QByteArray bytes;
        qint32 expected;
    };
    // The sum starts at 13 and XORs in byte * (position % 5) * 10. For "abc" the a adds nothing, b
    // gives 980 and c gives 1980, so 13 ^ 980 = 985 and 985 ^ 1980 = 1125. Bytes holding zeros
    // need the explicit length, because a plain literal would end at the first zero.
    const Case cases[] = {
        {QByteArray(), 13},
        {QByteArray("\xff\0\0\0\0", 5), 13},        // the first byte has weight 0
        {QByteArray("\0\x01", 2), 13 ^ 10},         // 1 * 1 * 10
        {QByteArray("\0\0\0\0\x07", 5), 13 ^ 280},  // 7 * 4 * 10
        {QByteArray("\0\0\0\0\0\x09", 6), 13},      // position 5 has weight 0 again
        {QByteArray("abc"), 13 ^ (98 * 10) ^ (99 * 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BytesChecksum(c.bytes), c.expected) << c.bytes.toHex().toStdString();
    // Carried over pieces, the checksum is that of the whole.
    const QByteArray whole("The quick brown fox jumps over the lazy dog");
    qint32 r = 13;
    // Pieces of 7 do not line up with the weight cycle of 5, so the absolute offset must be
    // passed: the second piece starts at position 7 with weight 2, not 0. The 43 characters make
    // six full pieces and a last one of a single byte.
    for (qsizetype at = 0; at < whole.size(); at += 7)
        r = BytesChecksumUpdate(r, whole.constData() + at, std::min<qsizetype>(7, whole.size() - at), at);
    EXPECT_EQ(r, BytesChecksum(whole));
}

TEST(ProtocolTablesTest, AdaptiveBlockSize)
{
    struct Case
    {
        qint64 size, ms, expected;
    };
    // Under 1500 ms the size grows by a tenth, from 1500 to 2500 ms it stays, and above that it
    // shrinks by a tenth, rounded to the nearest: 5001 * 0.9 = 4500.9 gives 4501. Sizes of 5000 or
    // less do not shrink, however slow the block was.
    const Case cases[] = {
        {10000, 100, 11000}, {10000, 1499, 11000}, {10000, 1500, 10000}, {10000, 2500, 10000},
        {10000, 2501, 9000}, {5001, 3000, 4501},   {5000, 3000, 5000},   {4000, 9000, 4000},
        {11, 10, 12},        {1, 10, 1},           // 1.1 rounds to 1
        {4 * 1024 * 1024, 10, 4 * 1024 * 1024},    // the ceiling
    };
    for (const Case& c : cases)
        EXPECT_EQ(TxData::NextBlockSize(c.size, c.ms), c.expected) << c.size << " in " << c.ms << " ms";
}

TEST(ProtocolTablesTest, FileAgesPackTheUtcTime)
{
    const QDateTime when(QDate(2025, 6, 30), QTime(23, 59, 58), Qt::UTC);
    const qint32 age = wire::FileAgeFromUtc(when);
    // The packing is years since 1980, month, day, hour, minute and half seconds, from the high
    // bits down: 2025 gives 45 and second 58 gives 29. The cast keeps the comparison unsigned.
    EXPECT_EQ(quint32(age), (quint32(45) << 25) | (6u << 21) | (30u << 16) | (23u << 11) | (59u << 5) | 29u);
    EXPECT_EQ(wire::UtcFromFileAge(age), when);
    // Odd seconds fall to the even second below; the same instant in another zone gives the same age.
    EXPECT_EQ(wire::FileAgeFromUtc(when.addSecs(1)), age);
    // Two hours east this instant is already 01:59:58 on 1 July, so packing the local fields
    // without converting to UTC would change day and month.
    EXPECT_EQ(wire::FileAgeFromUtc(when.toOffsetFromUtc(7200)), age);
    // The year field cannot go below 1980, so the last day of 1979 gives -1, the same value a
    // missing file gets.
    EXPECT_EQ(wire::FileAgeFromUtc(QDateTime(QDate(1979, 12, 31), QTime(0, 0), Qt::UTC)), -1);
    // Zero unpacks to month 0 and day 0, which is no date.
    EXPECT_FALSE(wire::UtcFromFileAge(0).isValid());
    EXPECT_FALSE(wire::UtcFromFileAge(-1).isValid());
    EXPECT_EQ(wire::FileAgeOf(QStringLiteral("/no/such/file")), -1);
}

TEST(ProtocolTablesTest, ReplyFields)
{
    // Fields count from 1, and a leading bar does not shift them: "text" is field 4 with or
    // without it. An empty field and one past the end both compare equal to an empty string, so
    // callers cannot tell them apart this way.
    EXPECT_EQ(wire::Field(QStringLiteral("Ok|GetLine|7|text"), 1), QStringLiteral("Ok"));
    EXPECT_EQ(wire::Field(QStringLiteral("|Ok|GetLine|7|text"), 4), QStringLiteral("text"));
    EXPECT_EQ(wire::Field(QStringLiteral("Ok|GetLine|7|"), 4), QString());
    EXPECT_EQ(wire::Field(QStringLiteral("Ok"), 3), QString());
    EXPECT_EQ(wire::Field(QString(), 1), QString());
    // The text holds both real bars and something shaped like an escape, "<13>", which has to come
    // back untouched.
    EXPECT_EQ(wire::UnescapeBars(wire::EscapeBars(QStringLiteral("|a|<13>|"))), QStringLiteral("|a|<13>|"));
}

TEST(ProtocolTablesTest, PrefixingRules)
{
    const QString root = QStringLiteral("/srv/q11/");
    struct Case
    {
        DataFolderFiles::Rule rule;
        QString path, expected;
    };
    // All three turn backslashes into slashes and differ in when they put the root in front. A
    // skips it if the root occurs anywhere in the path, B only if the path starts with it, both
    // ignoring case; C adds it regardless, even twice. The "copia de" rows separate A from B.
    const Case cases[] = {
        {DataFolderFiles::RuleA, QStringLiteral("Datos\\1_NOTAS.TXE"), QStringLiteral("/srv/q11/Datos/1_NOTAS.TXE")},
        {DataFolderFiles::RuleA, QStringLiteral("/srv/q11/Datos/x"), QStringLiteral("/srv/q11/Datos/x")},
        {DataFolderFiles::RuleA, QStringLiteral("/SRV/Q11/Datos/x"), QStringLiteral("/SRV/Q11/Datos/x")},
        {DataFolderFiles::RuleA, QStringLiteral("copia de /srv/q11/x"), QStringLiteral("copia de /srv/q11/x")},
        {DataFolderFiles::RuleB, QStringLiteral("Datos\\x"), QStringLiteral("/srv/q11/Datos/x")},
        {DataFolderFiles::RuleB, QStringLiteral("/Srv/Q11/Datos\\x"), QStringLiteral("/Srv/Q11/Datos/x")},
        {DataFolderFiles::RuleB, QStringLiteral("copia de /srv/q11/x"), QStringLiteral("/srv/q11/copia de /srv/q11/x")},
        {DataFolderFiles::RuleC, QStringLiteral("Datos\\x"), QStringLiteral("/srv/q11/Datos/x")},
        {DataFolderFiles::RuleC, QStringLiteral("/srv/q11/x"), QStringLiteral("/srv/q11//srv/q11/x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFolderFiles::ApplyRule(root, c.rule, c.path), c.expected) << c.path.toStdString();

    const DataFolderFiles files(root);
    // Unlike ApplyRule, resolve also cleans the path and returns an empty string when the result
    // lies outside the root. A root typed in other letter case comes back in its configured
    // spelling.
    EXPECT_EQ(files.resolve(DataFolderFiles::RuleA, QStringLiteral("/SRV/Q11/Datos/x")), QStringLiteral("/srv/q11/Datos/x"));
    EXPECT_EQ(files.resolve(DataFolderFiles::RuleA, QStringLiteral("copia de /srv/q11/x")), QString());
    // The two ".." steps climb from /srv/q11/Datos to /srv, so the target would be
    // /srv/etc/passwd, outside the root.
    EXPECT_EQ(files.resolve(DataFolderFiles::RuleB, QStringLiteral("Datos\\..\\..\\etc\\passwd")), QString());
    EXPECT_EQ(files.resolve(DataFolderFiles::RuleC, QStringLiteral("/srv/q11/x")), QStringLiteral("/srv/q11/srv/q11/x"));
}

TEST(ProtocolTablesTest, DataFolderFiles)
{
    QTemporaryDir dir;
    const DataFolderFiles files(dir.path());
    EXPECT_FALSE(files.Remote_FileExists(QStringLiteral("Datos\\a.txt"), false));
    EXPECT_EQ(files.Remote_GetFileAge(QStringLiteral("Datos\\a.txt")), -1);
    QByteArray bytes("x");
    // A failed read also empties the caller's buffer, so the old "x" cannot pass for file content.
    EXPECT_FALSE(files.Remote_CargaFichero(QStringLiteral("Datos\\a.txt"), bytes));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(files.Remote_HacerDir(QStringLiteral("Datos\\*.txt"), false), QString());

    // Writing makes the folder; a 0-byte file is a deletion marker.
    EXPECT_TRUE(files.Remote_GrabaFicheroBytes(QStringLiteral("Datos\\a.txt"), QByteArray("ab\xe1")));
    EXPECT_TRUE(files.BorrarFichero_CeroBytes(QStringLiteral("Datos\\b.txt")));
    EXPECT_TRUE(files.Remote_FileExists(QStringLiteral("Datos\\b.txt"), false));
    // With true as second argument a 0-byte file counts as absent; the listing below filters the
    // same way.
    EXPECT_FALSE(files.Remote_FileExists(QStringLiteral("Datos\\b.txt"), true));
    EXPECT_EQ(files.Remote_HacerDir(QStringLiteral("Datos\\*.txt"), false), QStringLiteral("a.txt|b.txt|"));
    EXPECT_EQ(files.Remote_HacerDir(QStringLiteral("Datos\\*.txt"), true), QStringLiteral("a.txt|"));
    // A path already under the data root is not doubled by rules A and B.
    const QString full = dir.filePath(QStringLiteral("Datos/a.txt"));
    EXPECT_TRUE(files.Remote_FileExists(full, true));
    QString text;
    EXPECT_TRUE(files.Remote_CargaFichero(full, text));
    // The stored byte E1 comes back as the letter á: the text overload decodes single-byte ANSI,
    // not UTF-8, where a lone E1 would be invalid.
    EXPECT_EQ(text, QStringLiteral("ab\u00e1"));
    EXPECT_EQ(files.Remote_CargaDeCache(QStringLiteral("Datos\\a.txt")), QStringLiteral("ab\u00e1"));
    // A missing file: the reader's message, then an empty text.
    QStringList shown;
    // The lambda holds a reference to the local list, so the hook must be cleared before the test
    // returns or a later message would write to a dead object.
    Hooks().messageDlgChoice = [&](const QString&, const QString& t, const QString&, int, bool) {
        shown << t;
        return 1;
    };
    // The result is true even though the file is missing; only the message tells the user.
    EXPECT_TRUE(files.Remote_CargaDeCache(QStringLiteral("Datos\\none.txt"), text));
    EXPECT_EQ(text, QString());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("ERROR FileToString: File Not exists: \""))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("none.txt"))) << shown[0].toStdString();
    EXPECT_TRUE(files.Remote_CargaDeCache(QStringLiteral("Datos\\a.txt"), text));
    EXPECT_EQ(shown.size(), 1) << "a file that is there shows nothing";
    Hooks().messageDlgChoice = nullptr;

    // The second is even on purpose: ages have a two-second step, and an odd one would not survive
    // the round trip.
    const qint32 age = wire::FileAgeFromUtc(QDateTime(QDate(2023, 5, 4), QTime(3, 2, 10), Qt::UTC));
    EXPECT_TRUE(files.Remote_SetFileAge(QStringLiteral("Datos\\a.txt"), age));
    EXPECT_EQ(files.Remote_GetFileAge(QStringLiteral("Datos\\a.txt")), age);
    // The copy creates the missing Copia folder and keeps the source's age.
    EXPECT_TRUE(files.Remote_FileCopy(QStringLiteral("Datos\\a.txt"), QStringLiteral("Copia\\c.txt")));
    EXPECT_EQ(files.Remote_GetFileAge(QStringLiteral("Copia\\c.txt")), age);
    EXPECT_TRUE(files.Remote_DeleteFile(QStringLiteral("Copia\\c.txt")));
    // Deleting a file that is already gone still counts as success.
    EXPECT_TRUE(files.Remote_DeleteFile(QStringLiteral("Copia\\c.txt")));
    EXPECT_FALSE(files.Remote_FileExists(QStringLiteral("Copia\\c.txt"), false));

    // Nothing outside the data root is read, written or deleted.
    EXPECT_THROW(files.Remote_GrabaFicheroBytes(QStringLiteral("..\\evil.txt"), QByteArray("x")), std::exception);
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("../evil.txt"))));
    // A copy to a target outside the root returns false, whereas the write above throws.
    EXPECT_FALSE(files.Remote_FileCopy(QStringLiteral("Datos\\a.txt"), QStringLiteral("..\\evil.txt")));
}

TEST(ProtocolTablesTest, TransferHandlesExpireAndBelongToTheirAccount)
{
    QTemporaryDir dir;
    // With a lifetime of 0 a handle is overdue at the first sweep after a short sleep.
    server::TransferHandles handles(dir.filePath(QStringLiteral("t")), 0);
    QString reason;
    const QString handle = handles.create(QStringLiteral("A"), QStringLiteral("A"), 4, &reason);
    ASSERT_FALSE(handle.isEmpty());
    EXPECT_FALSE(handles.writeBlock(QStringLiteral("B"), handle, 1, QByteArray("abcd"), &reason));
    // Blocks count from 1, and this 4-byte transfer fits in block 1, so block 2 is refused.
    // Neither refusal harms the handle: the right call still succeeds next.
    EXPECT_FALSE(handles.writeBlock(QStringLiteral("A"), handle, 2, QByteArray("abcd"), &reason));
    EXPECT_TRUE(handles.writeBlock(QStringLiteral("A"), handle, 1, QByteArray("abcd"), &reason));
    EXPECT_TRUE(handles.create(QStringLiteral("A"), QStringLiteral("A"), -1, &reason).isEmpty());
    // One file stands for the one live handle; the refused negative size left none behind.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("t"))).entryList(QDir::Files).size(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    handles.sweep();
    EXPECT_EQ(handles.count(), 0);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("t"))).entryList(QDir::Files).size(), 0);
    QByteArray out;
    EXPECT_FALSE(handles.readBlock(QStringLiteral("A"), handle, 1, 4, &out));
}

TEST(ProtocolTablesTest, LinkServerBlockSize)
{
    struct Case
    {
        int size;
        qint64 ms;
        int expected;
    };
    // Here growth is 30 percent under 150 ms and shrinking 30 percent at 251 ms, and the result is
    // then held between 5000 and 800000. So 6000 * 0.7 = 4200 becomes 5000, 700000 * 1.3 = 910000
    // becomes 800000, and 4000 is raised to 5000 even at a steady 200 ms.
    const Case cases[] = {
        {10000, 100, 13000}, {10000, 149, 13000}, {10000, 150, 10000}, {10000, 251, 7000},
        {6000, 300, 5000},   {5000, 300, 5000},   {700000, 10, 800000}, {4000, 200, 5000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TxData::NextLinkBlockSize(c.size, c.ms), c.expected) << c.size << " in " << c.ms << " ms";
}

TEST(ProtocolTablesTest, CloudLinkSettingsKeepTheSecretOutOfTheClearText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.ini"));
    {
        ini::IniFile ini(path);
        CloudLinkSettings settings;
        settings.accountSecret = QStringLiteral("the-secret-of-account-42");
        settings.serverFingerprint = "ABCDEF0123";
        settings.Write(ini);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("the-secret-of-account-42"));
    const CloudLinkSettings read = CloudLinkSettings::Read(ini::IniFile(path));
    EXPECT_EQ(read.accountSecret, QStringLiteral("the-secret-of-account-42"));
    EXPECT_EQ(read.serverFingerprint, QByteArray("abcdef0123"));
    TxData client;
    // Set to true first, so that the check below proves ApplyTo switches it off rather than
    // finding a default.
    client.Security.plain = true;
    read.ApplyTo(client);
    EXPECT_FALSE(client.Security.plain);
    EXPECT_EQ(client.Security.pinnedSha256, QByteArray("abcdef0123"));
    EXPECT_EQ(client.AccountSecret, read.accountSecret);
}
