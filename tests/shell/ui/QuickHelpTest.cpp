// The quick help: compaction with its copy, the summary, both refused while
// a program works on the data root, the connectivity report and its probes
// against loopback listeners, and the window's labels.
#include "shell/ui/UnitDlgQuickHelp.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "platform/os/SingleInstanceLock.h"
#include "shell/ProgramLock.h"
#include "shell/QuickHelpTools.h"
#include "shell/UnitData_Q11.h"
#include "shell/ui/UnderlineLabel.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The fixture posts ids 13000001 to 13000200 and deletes the first hundred, so 100 records, from
// 13000101 on, are what the counts below expect.
constexpr qint64 FirstRecord = 13000001;

// A data root with records, half of them deleted so the file has free pages.
class QuickHelpData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        TData_Q11 data;
        data.OpenDatabaseTRV(root.path());
        // 400 characters a record make at least 80,000 in all, so that deleting half of them frees
        // enough pages for the file to shrink measurably.
        for (int i = 0; i < 200; ++i)
            data.PostRecord(FirstRecord + i, QStringLiteral("|Tabla:Notas|Ref:12000001|Texto:%1|").arg(QString(400, u'x')));
        for (int i = 0; i < 100; ++i)
            data.DeleteRecord(FirstRecord + i);
        dataFile = data.FileName();
        // Closed before the test body runs, so the commands find a data file that this fixture no
        // longer holds open.
        data.Close();
    }
    // The hooks belong to the process, and a test sets lambdas that refer to its own locals; left
    // in place they would outlive those.
    void TearDown() override { ResetHooks(); }

    // Records of the table in a file, read with the sqlite3 program when
    // installed (else through a data module).
    static qint64 countMain(const QString& file)
    {
        const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (!sqlite.isEmpty()) {
            QProcess p;
            p.start(sqlite, {file, QStringLiteral("SELECT count(*) FROM Main")});
            // Waits ten seconds at most. A program that fails prints no number, which converts to
            // 0 and shows up as a wrong count.
            p.waitForFinished(10000);
            return p.readAllStandardOutput().trimmed().toLongLong();
        }
        db::Database copy;
        copy.open(file, {});
        return copy.scalar(QStringLiteral("SELECT count(*) FROM Main")).toLongLong();
    }

    QTemporaryDir root;
    QString dataFile;
    // A fixed moment makes the copy's name predictable and puts two compactions of one test in the
    // same second.
    const QDateTime now{QDate(2026, 12, 18), QTime(7, 5, 9)};
};

// The name is the data file's base name, the moment and the extension, in Backup under the root.
// The time is written with dashes, as a colon is not allowed in Windows file names, and padded:
// 7:05:09 gives 07-05-09. A data file without extension gives a copy without one, and no dot at
// the end.
TEST(QuickHelpTools, TheCopyIsNamedAfterTheDataFileAndTheMoment)
{
    const QDateTime at(QDate(2026, 12, 18), QTime(7, 5, 9));
    EXPECT_EQ(quickhelp::CompactionCopyPath(QStringLiteral("/d/Mi clínica"), QStringLiteral("/d/Mi clínica/Datos.QB11"), at),
              QStringLiteral("/d/Mi clínica/Backup/Datos (2026-12-18 07-05-09).QB11"));
    EXPECT_EQ(quickhelp::CompactionCopyPath(QStringLiteral("/d"), QStringLiteral("/d/Datos"), at),
              QStringLiteral("/d/Backup/Datos (2026-12-18 07-05-09)"));
}

TEST_F(QuickHelpData, CompactionCopiesEveryRecordOwnerOnlyThenShrinksTheFile)
{
    const qint64 before = QFileInfo(dataFile).size();
    QStringList told;
    // The callback runs inside the call, between the copy and the compaction, and opens the copy
    // by itself to count its records.
    const QString copy = quickhelp::CompactDataFile(root.path(), now, [&](const QString& path) {
        told << path;
        // Told before compacting: the copy is complete already.
        EXPECT_EQ(countMain(path), 100);
    });
    // Told exactly once, and of the same path that the call returns.
    EXPECT_EQ(told, QStringList{copy});
    EXPECT_EQ(copy, quickhelp::CompactionCopyPath(root.path(), dataFile, now));
    // The mask drops Qt's separate owner bits and keeps those for user, group and others, so
    // equality also proves that group and others have no access.
    EXPECT_EQ(QFile::permissions(copy) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser); // 0600
    EXPECT_EQ(countMain(copy), 100);
    EXPECT_EQ(countMain(dataFile), 100);
    // The same 100 records in fewer bytes: only the space of the deleted ones was given back.
    EXPECT_LT(QFileInfo(dataFile).size(), before);

    // A second compaction in the same second replaces the copy of that name.
    EXPECT_EQ(quickhelp::CompactDataFile(root.path(), now, {}), copy);
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("Backup"))).entryList(QDir::Files).size(), 1);
}

TEST_F(QuickHelpData, WithoutItsCopyNothingIsCompacted)
{
    // A file where the copies' folder should be: no copy can be made.
    QFile blocker(root.filePath(QStringLiteral("Backup")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const qint64 before = QFileInfo(dataFile).size();
    try {
        // The callback must not run, since it announces a finished copy; reaching the line after
        // this call means that no error was raised.
        quickhelp::CompactDataFile(root.path(), now, [](const QString&) { ADD_FAILURE() << "told of a copy"; });
        ADD_FAILURE() << "compacted without a copy";
    } catch (const AppError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("E159UDQH: No se pudo hacer el backup."));
    }
    // An unchanged size and count show that the failure came before the data file was touched.
    EXPECT_EQ(QFileInfo(dataFile).size(), before);
    EXPECT_EQ(countMain(dataFile), 100);
}

TEST_F(QuickHelpData, BothDatabaseCommandsWaitForTheProgramToClose)
{
    // Nothing holds the lock yet, so the summary works and mentions the 100 records left.
    EXPECT_TRUE(quickhelp::DataFileSummary(root.path()).contains(QStringLiteral("100")));
    {
        // Plays the running program by holding the lock of the same name on the same root. The
        // block's end releases it.
        os::SingleInstanceLock running(root.path(), QString::fromLatin1(ProgramLockName));
        ASSERT_TRUE(running.tryAcquire());
        EXPECT_THROW(quickhelp::DataFileSummary(root.path()), AppError);
        EXPECT_THROW(quickhelp::CompactDataFile(root.path(), now, {}), AppError);
        // The refusal comes before any work: not even the folder for the copies has been made.
        EXPECT_FALSE(QDir(root.filePath(QStringLiteral("Backup"))).exists());
    }
    // The program closed: both work again and leave the lock free.
    EXPECT_NO_THROW(quickhelp::CompactDataFile(root.path(), now, {}));
    // This lock can only be taken if both commands gave theirs back.
    os::SingleInstanceLock next(root.path(), QString::fromLatin1(ProgramLockName));
    EXPECT_TRUE(next.tryAcquire());
}

TEST(QuickHelpTools, TheReportHasALinePerStepAndEndsAtAnException)
{
    QStringList shown;
    // Every probe is a fake, so the report is built without a network. Only the address answers
    // pings and serves a page, and only port 9002 accepts a connection.
    quickhelp::ConnectivityProbes probes;
    probes.ping = [](const QString& host) { return host == QStringLiteral("10.0.0.1") ? QStringLiteral("Ok") : QStringLiteral("FAIL"); };
    probes.tcp = [](const QString&, int port) { return port == 9002; };
    probes.httpGet = [](const QString& host) -> QByteArray {
        // The doctype is in mixed case and still has to count as a page.
        if (host == QStringLiteral("10.0.0.1"))
            return "<!doctype HTML><html></html>";
        // The message of this error must reach the report's last line word for word.
        throw AppError(QStringLiteral("Socket Error # 10061"));
    };
    probes.progress = [&](const QString& text) { shown << text; };

    const QString report = quickhelp::ConnectivityReport(QStringLiteral("Firewall Check"), QStringLiteral("datos.example.org"),
                                                         QStringLiteral("10.0.0.1"), probes);
    // The address is pinged before the host name, and each line starts with its result.
    QStringList expected{QStringLiteral("Firewall Check"), QString(), QStringLiteral("Ok >> Ping to 10.0.0.1"),
                         QStringLiteral("FAIL >> Ping to datos.example.org")};
    // Built from the program's own port list, so changing that list doesn't break the test; 9002
    // has to stay in it for the "Ok" line to be covered.
    for (int port : quickhelp::CheckedPorts())
        expected << (port == 9002 ? QStringLiteral("Ok") : QStringLiteral("FAIL!!")) + QStringLiteral(" >> TCP to datos.example.org:")
                        + QString::number(port);
    expected << QStringLiteral("Ok >> HTML Get from 10.0.0.1") << QString()
             << QStringLiteral("HTML Get from datos.example.org >> Exception: Socket Error # 10061");
    EXPECT_EQ(report.split(u'\n'), expected);
    // Two pings, one line for each port and two page requests. The last request is counted
    // although it throws, so progress is told before a probe runs; the first text accordingly has
    // no result in it.
    EXPECT_EQ(shown.size(), 2 + quickhelp::CheckedPorts().size() + 2);
    EXPECT_EQ(shown.first(), QStringLiteral("Ping to 10.0.0.1"));
}

// The system's probes against loopback: a listener and a closed port, and a
// page served by a small HTTP server on its own thread.
TEST(QuickHelpTools, SystemProbesOnLoopback)
{
    const quickhelp::ConnectivityProbes probes = quickhelp::SystemProbes({});
    QTcpServer listener;
    // Without a port given, the system picks a free one, so parallel runs don't collide.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    // No accept is needed: the system completes the connection for a listening socket.
    EXPECT_TRUE(probes.tcp(QStringLiteral("127.0.0.1"), listener.serverPort()));
    // Taking a free port and releasing it gives a number on which nothing is listening.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    EXPECT_FALSE(probes.tcp(QStringLiteral("127.0.0.1"), closedPort));
    // A refused connection has to arrive as an AppError, the type the fake above throws as well.
    EXPECT_THROW(probes.httpGet(QStringLiteral("127.0.0.1:") + QString::number(closedPort)), AppError);

    quint16 port = 0;
    QByteArray request;
    // httpGet blocks its caller, so the page must be served from another thread. The server and
    // its socket are created there because Qt's sockets belong to the thread that uses them.
    std::thread server([&port, &request] {
        QTcpServer http;
        http.listen(QHostAddress::LocalHost);
        port = http.serverPort();
        if (!http.waitForNewConnection(5000))
            return;
        QTcpSocket* client = http.nextPendingConnection();
        // The request may arrive in pieces; the empty line ends its headers.
        while (!request.contains("\r\n\r\n") && client->waitForReadyRead(5000))
            request += client->readAll();
        // There is no Content-Length, so the end of the page is the closing of the connection,
        // done just below.
        client->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<!DOCTYPE html><html><body>Hola</body></html>");
        client->waitForBytesWritten(5000);
        client->disconnectFromHost();
        // The socket may be closed already, and then there is nothing to wait for.
        if (client->state() != QAbstractSocket::UnconnectedState)
            client->waitForDisconnected(5000);
    });
    while (port == 0)
        std::this_thread::yield();
    const QByteArray page = probes.httpGet(QStringLiteral("127.0.0.1:") + QString::number(port));
    // Joined before request is read, since the server thread writes to it until it ends.
    server.join();
    EXPECT_TRUE(request.startsWith("GET / HTTP/1.0\r\n")) << request.constData();
    EXPECT_TRUE(page.contains("<!DOCTYPE html>")) << page.constData();

    const QString ping = probes.ping(QStringLiteral("127.0.0.1"));
    // "n/a" passes as well, so the test doesn't require a working ping on the machine.
    EXPECT_TRUE(ping == QStringLiteral("Ok") || ping == QStringLiteral("n/a")) << ping.toStdString();
    // A host that would read as an option never reaches the ping program.
    EXPECT_EQ(probes.ping(QStringLiteral("-f")), QStringLiteral("n/a"));
}

TEST_F(QuickHelpData, TheWindowOpensItsFoldersAndRunsItsCommands)
{
    TDlgQuickHelp dlg;
    QStringList opened;
    // Records what would be opened and starts no other program.
    dlg.Abrir = [&](const QString& document) {
        opened << document;
        return true;
    };
    const QString folder = root.filePath(QStringLiteral("Carpeta con espacios"));
    QDir().mkpath(folder);
    // The window learns the data root through this label; the database commands further down then
    // work on the fixture's real file.
    dlg.LblDirData->setText(root.path());
    dlg.LblIniFile->setText(folder + QStringLiteral("/Orvane11.INI"));
    dlg.ServerHost = QStringLiteral("datos.example.org");
    dlg.ServerAddress = QStringLiteral("10.0.0.1");
    dlg.show();
    // The mouse clicks below need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    SaveScreenshot(&dlg, QStringLiteral("DlgQuickHelp"));

    QTest::mouseClick(dlg.LblIniFile, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{folder + QStringLiteral("/Orvane11.INI")});

    QStringList texts;
    // Both hooks write to one list, so the checks see the order of the texts as well as their
    // number.
    Hooks().showText = [&](const QString& title, const QString& text) { texts << title + u'|' + text; };
    Hooks().messageDlgChoice = [&](const QString& title, const QString& text, const QString&, int, bool) {
        texts << title + u'|' + text;
        return 1; // "Sí", then "Aceptar"
    };
    QString asked;
    // Replaces the real report, but still calls progress, so the callback that the window passes
    // is exercised too.
    dlg.InformeConexion = [&](const QString& caption, const QString& host, const QString& address,
                              const std::function<void(const QString&)>& progress) {
        progress(QStringLiteral("Ping to ") + address);
        asked = caption + u'|' + host + u'|' + address;
        return QStringLiteral("Firewall Check\n\nOk >> Ping to ") + address;
    };
    QTest::mouseClick(dlg.LbPingCheck, Qt::LeftButton);
    // The caption comes from the window itself, host and address from the two fields set above.
    EXPECT_EQ(asked, QStringLiteral("Firewall Check|datos.example.org|10.0.0.1"));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("Ok >> Ping to 10.0.0.1")));

    texts.clear();
    QTest::mouseClick(dlg.LblCompactarBD, Qt::LeftButton);
    // The question, the notice of the copy and the closing message, in the order in which
    // CompactDataFile works.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Compactar BD|El proceso de compactación de la Base Datos")));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Compactar BD|Se realizó una copia del fichero de datos en \"")));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Compactar BD|El proceso de compactación finalizó.")));
    // Only the dialogs are replaced: the compaction really ran and left its copy.
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("Backup"))).entryList(QDir::Files).size(), 1);

    texts.clear();
    // Run after the compaction, so it also needs that command to have released the lock.
    QTest::mouseClick(dlg.LblResumenBD, Qt::LeftButton);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Resumen BD|")));
}

} // namespace
