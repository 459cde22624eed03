// The data module's text-command service on real files in a temporary folder.
#include "core/Files.h"
#include "core/TextChecksums.h"
#include "shell/TextCommandService.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TextCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        service = std::make_unique<TextCommandService>(dir.path());
        service->now = [this] { return clock; };
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QByteArray read(const QString& name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString cmd(const QString& s) { return service->ProcesaComando(s); }

    QTemporaryDir dir;
    QDateTime clock = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    std::unique_ptr<TextCommandService> service;
};

} // namespace

TEST_F(TextCommands, RepliesOfTheSimpleCommands)
{
    write(QStringLiteral("a.txt"), "hello");
    write(QStringLiteral("sub/b.dat"), "xy");
    service->attachmentsPath = QStringLiteral("//server/adjuntos");
    struct Case
    {
        const char* request;
        const char* reply;
    } cases[] = {
        {"Bogus|1", "Error|Comando \"Bogus\" desconocido"},
        {"FileExists|a.txt\r\n", "Ok|FileExists|a.txt"},
        {"fileexists|none.txt", "Error|fileexists|none.txt"},
        {"GetFileSize|a.txt", "Ok|GetFileSize|5"},
        {"GetFileSize|none.txt", "Ok|GetFileSize|-1"},
        {"GetFileAge|none.txt", "Ok|GetFileAge|-1"},
        {"HacerDir|sub/*.dat", "Ok|HacerDir|b.dat<124>"},
        {"GetFiltered", ""},
        {"GetDirAdjuntos", "Ok|GetDirAdjuntos|//server/adjuntos"},
        {"HacerBackUp", "Error|HacerBackUp|"},
        {"GetLine_OLD|5", "Error|GetLine_OLD|5|FindKey=False"},
        {"OpenFile|none.txt", "Error|Command \"OpenFile\", message \"ERROR FileToString: File Not exists: "},
        {"CloseFile|7", "Error|Command \"CloseFile\", message \"i>=Length(FileData)\"."},
    };
    for (const Case& c : cases) {
        const QString got = cmd(QString::fromUtf8(c.request));
        const QString want = QString::fromUtf8(c.reply);
        EXPECT_TRUE(want.isEmpty() ? got.isEmpty() : got.startsWith(want)) << c.request << " -> " << got.toStdString();
    }

    QByteArray bytes;
    EXPECT_EQ(service->ProcesaComandoBytes(QStringLiteral("Nope|1"), bytes), QStringLiteral("ProComByt?>>Nope|1"));
}

TEST_F(TextCommands, TextUploadWithBarsAndLineBreaksIsSavedOnlyWithTheRightChecks)
{
    EXPECT_EQ(cmd(QStringLiteral("FileCreate|0")), QStringLiteral("Ok|FileCreate|0|"));
    const QString block = QStringLiteral("a|b<KXR13><KXR10>c");
    EXPECT_EQ(cmd(QStringLiteral("FileBlock|0|%1|%2|%3").arg(block.size()).arg(StrChecksum(block)).arg(block)),
              QStringLiteral("Ok|FileBlock|0|"));
    EXPECT_EQ(cmd(QStringLiteral("FileBlock|0|%1|%2|%3").arg(block.size()).arg(StrChecksum(block) + 1).arg(block)),
              QStringLiteral("Error|FileBlock|"));
    EXPECT_EQ(cmd(QStringLiteral("FileBlock|+0|%1|%2|%3").arg(block.size()).arg(StrChecksum(block)).arg(block)),
              QStringLiteral("Error|FileBlock|"));
    const QString text = QStringLiteral("a|b\r\nc");
    ASSERT_EQ(service->entries().at(0).Data, text);

    // A wrong checksum: nothing written, the slot emptied, the figures named.
    write(QStringLiteral("out/t.txt"), "old");
    const QString bad = cmd(QStringLiteral("FileSave|0|%1|%2|out/t.txt").arg(text.size()).arg(StrChecksum(text) + 1));
    EXPECT_EQ(bad, QStringLiteral("Error|FileSave|Error en checksum o tamaño: %1 >> %1 : %2 >> %3")
                       .arg(text.size())
                       .arg(StrChecksum(text))
                       .arg(StrChecksum(text) + 1));
    EXPECT_EQ(read(QStringLiteral("out/t.txt")), QByteArray("old"));
    EXPECT_TRUE(service->entries().isEmpty()); // emptied, and trimmed as the last one

    cmd(QStringLiteral("FileCreate|0"));
    cmd(QStringLiteral("FileBlock|0|%1|%2|%3").arg(block.size()).arg(StrChecksum(block)).arg(block));
    EXPECT_EQ(cmd(QStringLiteral("FileSave|0|%1|%2|new/dir/t.txt").arg(text.size()).arg(StrChecksum(text))),
              QStringLiteral("Ok|FileSave|0|"));
    EXPECT_EQ(read(QStringLiteral("new/dir/t.txt")), QByteArray("a|b\r\nc"));
}

TEST_F(TextCommands, ByteTransfersBothWays)
{
    QByteArray content;
    for (int i = 0; i < 256; ++i)
        content.append(char(i));
    write(QStringLiteral("bin/all.bin"), content);

    EXPECT_EQ(cmd(QStringLiteral("OpenFileRaw|bin/all.bin")),
              QStringLiteral("Ok|OpenFileRaw|0|256|%1").arg(BytesChecksum(content)));
    // Bytes 0 and 255 as letters.
    QString one = cmd(QStringLiteral("GetBlockRaw|0|1|1"));
    EXPECT_TRUE(one.endsWith(QStringLiteral("|KK"))) << one.toStdString();
    EXPECT_TRUE(cmd(QStringLiteral("GetBlockRaw|0|256|9")).endsWith(QStringLiteral("|2|%1|ZZ").arg(StrChecksum(QStringLiteral("ZZ")))));
    EXPECT_TRUE(cmd(QStringLiteral("GetBlockRaw|0|0|9")).startsWith(QStringLiteral("Error|Command \"GetBlockRaw\"")));

    QByteArray out;
    EXPECT_EQ(service->ProcesaComandoBytes(QStringLiteral("GetBlockBytes|0|200|100"), out),
              QStringLiteral("Ok|GetBlockBytes|0|57|%1|").arg(BytesChecksum(content.mid(199))));
    EXPECT_EQ(out, content.mid(199));

    // Upload into a new slot in two blocks; a block beyond the size is refused.
    EXPECT_EQ(cmd(QStringLiteral("FileCreate|256")), QStringLiteral("Ok|FileCreate|1|"));
    for (int at : {0, 128}) {
        QByteArray block = content.mid(at, 128);
        const QString request =
            QStringLiteral("FileBlockBytes|1|128|%1|%2").arg(at + 1).arg(BytesChecksum(block));
        EXPECT_EQ(service->ProcesaComandoBytes(request, block), QStringLiteral("Ok|FileBlockBytes|1|"));
        EXPECT_TRUE(block.isEmpty());
    }
    QByteArray beyond = content.mid(0, 2);
    EXPECT_EQ(service->ProcesaComandoBytes(
                  QStringLiteral("FileBlockBytes|1|2|256|%1").arg(BytesChecksum(beyond)), beyond),
              QStringLiteral("Error|FileBlockBytes|"));
    EXPECT_EQ(cmd(QStringLiteral("FileSaveRaw|1|256|%1|copy/all.bin").arg(BytesChecksum(content))),
              QStringLiteral("Ok|FileSaveRaw|1|"));
    EXPECT_EQ(read(QStringLiteral("copy/all.bin")), content);
}

TEST_F(TextCommands, PathsThatLeaveTheFolderAreRefusedBeforeAnythingIsTouched)
{
    QTemporaryDir outside;
    QFile::link(outside.path(), dir.filePath(QStringLiteral("out")));
    QFile secret(outside.filePath(QStringLiteral("x")));
    secret.open(QIODevice::WriteOnly);
    secret.write("secret");
    secret.close();
    write(QStringLiteral("a.txt"), "a");
    for (const char* p : {"..\\x", "../x", "sub/../../x", "C:\\x", "/etc/passwd", "\\\\host\\x", "out/x", ""}) {
        const QString path = QString::fromUtf8(p);
        EXPECT_TRUE(cmd(QStringLiteral("OpenFileRaw|") + path).startsWith(QStringLiteral("Error|Command")))
            << p;
        EXPECT_TRUE(cmd(QStringLiteral("FileKill|") + path).startsWith(QStringLiteral("Error|Command"))) << p;
        EXPECT_TRUE(cmd(QStringLiteral("FileCopy|a.txt|") + path).startsWith(QStringLiteral("Error|Command")))
            << p;
    }
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("x"))));
    EXPECT_TRUE(service->entries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("a.txt"))));
    // Inside the folder, back slashes are folder separators.
    EXPECT_EQ(cmd(QStringLiteral("FileCopy|a.txt|d\\e\\a2.txt")), QStringLiteral("Ok|FileCopy|a.txt|d\\e\\a2.txt"));
    EXPECT_EQ(read(QStringLiteral("d/e/a2.txt")), QByteArray("a"));
}

TEST_F(TextCommands, ClosingTrimsOnlyFromTheEndAndIdleSlotsLoseTheirBytes)
{
    write(QStringLiteral("f.bin"), QByteArray(1000, 'x'));
    for (int i = 0; i < 3; ++i)
        cmd(QStringLiteral("OpenFileRaw|f.bin"));
    clock = clock.addSecs(120);
    cmd(QStringLiteral("GetBlockRaw|0|1|1"));
    cmd(QStringLiteral("GetBlockRaw|2|1|1"));
    // Closing slot 1 keeps slot 2's number: only stale entries at the end go.
    EXPECT_EQ(cmd(QStringLiteral("CloseFile|1")), QStringLiteral("Ok|CloseFile|1|"));
    ASSERT_EQ(service->entries().size(), 3);
    EXPECT_TRUE(service->entries().at(1).RawBytes.isEmpty());
    // Closing the last one removes it and the closed one before it; slot 0,
    // used within the minute, stays.
    clock = clock.addSecs(5);
    cmd(QStringLiteral("CloseFile|2"));
    ASSERT_EQ(service->entries().size(), 1);
    EXPECT_EQ(service->entries().at(0).RawBytes.size(), 1000);

    // Ten idle minutes free slot 0's bytes; its number stays taken.
    clock = clock.addSecs(11 * 60);
    EXPECT_EQ(cmd(QStringLiteral("FileCreate|4")), QStringLiteral("Ok|FileCreate|1|"));
    EXPECT_TRUE(service->entries().at(0).RawBytes.isEmpty());
    EXPECT_EQ(service->entries().at(1).RawBytes.size(), 4);
}

TEST_F(TextCommands, FileKillMovesToTheTrashAndFileAgeRoundTrips)
{
    const QString file = write(QStringLiteral("k.txt"), "k");
    const qint32 age = LocalFileAge(file);
    ASSERT_GT(age, 0);
    write(QStringLiteral("m.txt"), "m");
    EXPECT_EQ(cmd(QStringLiteral("SetFileAge|m.txt|%1").arg(age)), QStringLiteral("Ok|SetFileAge|%1").arg(age));
    EXPECT_EQ(cmd(QStringLiteral("GetFileAge|m.txt")), QStringLiteral("Ok|GetFileAge|%1").arg(age));
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    QDir().mkpath(dir.filePath(QStringLiteral("trash-home")));
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("trash-home")).toUtf8());
    EXPECT_EQ(cmd(QStringLiteral("FileKill|k.txt")), QStringLiteral("Ok|FileKill|k.txt"));
    if (oldHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldHome);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(DataModuleCommands, GetLineAndTheRecordWalk)
{
    QTemporaryDir root;
    TData_Q11 data;
    data.OpenDatabaseTRV(root.path());
    // 101 unstamped, 102 stamped early, 103 stamped late, 104 stamped early.
    data.PostRecord(101, QStringLiteral("|A:1|FechaRecUTC:0|"), TData_Q11::Stamp::Keep);
    data.PostRecord(102, QStringLiteral("|A:2|FechaRecUTC:40000|"), TData_Q11::Stamp::Keep);
    data.PostRecord(103, QStringLiteral("|A:3|FechaRecUTC:46000|"), TData_Q11::Stamp::Keep);
    data.PostRecord(104, QStringLiteral("|A:4|FechaRecUTC:40000|"), TData_Q11::Stamp::Keep);

    QStringList all;
    for (QString id = QStringLiteral("0"); !(id = data.BuscaSiguienteIdPosteriorA(id, 0)).isEmpty();)
        all << id;
    EXPECT_EQ(all, (QStringList{"101", "102", "103", "104"}));
    QStringList changed;
    for (QString id = QStringLiteral("0"); !(id = data.BuscaSiguienteIdPosteriorA(id, 45000)).isEmpty();)
        changed << id;
    EXPECT_EQ(changed, (QStringList{"101", "103"}));
    EXPECT_EQ(data.BuscaSiguienteIdPosteriorA(QStringLiteral("104"), 0), QString());

    dataset::DataSet cds;
    cds.addFieldDef(QStringLiteral("Id"), dataset::FieldType::String, 20);
    cds.addFieldDef(QStringLiteral("Campos"), dataset::FieldType::Memo);
    cds.createDataSet();
    cds.append();
    cds.field(0).setAsString(QStringLiteral("7"));
    cds.field(1).setAsString(QStringLiteral("|N:a\r\nb|"));
    cds.post();
    QString user;
    EXPECT_EQ(data.ProcesaComando(QStringLiteral("GetLine_OLD|7"), user, QString(), &cds),
              QStringLiteral("Ok|GetLine_OLD|7|<124>N:a<13><10>b<124>|"));
    EXPECT_EQ(data.ProcesaComando(QStringLiteral("GetLine_OLD|8"), user, QString(), &cds),
              QStringLiteral("Error|GetLine_OLD|8|FindKey=False"));

    // The backups go through the data module.
    EXPECT_EQ(data.ProcesaComando(QStringLiteral("HacerBackUpDia"), user, QString()),
              QStringLiteral("Ok|HacerBackUpDia|"));

    // They are the administrator's, as the backup button is: another user is
    // refused with the privilege needed and no copy is made; the other
    // commands run for every user.
    TSES session;
    data.setSession(&session);
    const QString backups = QDir(root.path()).filePath(QStringLiteral("Datos"));
    for (const char* privileges : {"S", "F", "G", "A"}) {
        session.EntrarComoUsuario(QStringLiteral("auxiliar"), 11000002, QLatin1String(privileges));
        const qsizetype filesBefore = QDir(backups).entryList(QDir::Files).size();
        for (const char* command : {"HacerBackUp", "HacerBackUpDia"}) {
            const QString reply = data.ProcesaComando(QLatin1String(command), user, QString());
            if (QLatin1String(privileges) == QLatin1String("A")) {
                EXPECT_TRUE(reply.startsWith(QStringLiteral("Ok|"))) << reply.toStdString();
            } else {
                EXPECT_EQ(reply, QStringLiteral("Error|") + QLatin1String(command)
                                     + QStringLiteral("|Su usuario no tiene el privilegio \"Administrador\"."));
            }
        }
        if (QLatin1String(privileges) != QLatin1String("A")) {
            EXPECT_EQ(QDir(backups).entryList(QDir::Files).size(), filesBefore) << privileges;
        }
        EXPECT_TRUE(data.ProcesaComando(QStringLiteral("GetLine_OLD|7"), user, QString(), &cds).startsWith("Ok|"));
    }
    data.setSession(nullptr);
}

// Through the data module's dispatch on a real data root: the file commands
// touch ordinary files only, never a folder (the root itself included) and
// never the data file; "FileCreate" is bounded in size and in open transfers.
TEST(DataModuleCommands, FileCommandsLeaveFoldersAndTheDataFileAlone)
{
    QTemporaryDir root;
    TData_Q11 data;
    data.OpenDatabaseTRV(root.path());
    data.PostRecord(101, QStringLiteral("|A:1|"), TData_Q11::Stamp::Keep);
    const QString dataFile = TData_Q11::DataFilePath(root.path());
    const QByteArray homeBefore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("trash-home")).toUtf8());
    QDir().mkpath(root.filePath(QStringLiteral("Fotos")));
    QFile photo(root.filePath(QStringLiteral("Fotos/a.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("jpg");
    photo.close();

    QString user;
    auto run = [&](const QString& request) { return data.ProcesaComando(request, user, QString()); };
    for (const char* request : {"FileKill|.", "FileKill|Datos", "FileKill|Datos/", "FileKill|Fotos\\",
                                "RenameFile|Datos|Old", "RenameFile|Fotos|Datos/x", "FileCopy|Datos|Copia",
                                "SetFileAge|Datos|1000000", "FileKill|Datos/Datos.QB11",
                                "RenameFile|Datos/Datos.QB11|robado.txt",
                                "FileCopy|Datos/Datos.QB11|robado.txt", "FileCopy|Fotos/a.jpg|Datos/Datos.QB11",
                                "OpenFileRaw|Datos/Datos.QB11", "OpenFile|Datos/Datos.QB11-wal",
                                "FileSaveRaw|0|0|0|Datos/Datos.QB11", "FileCreate|268435457", "FileCreate|-1"}) {
        EXPECT_TRUE(run(QString::fromLatin1(request)).startsWith(QStringLiteral("Error|"))) << request;
    }
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("Datos"))).isDir());
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("Fotos/a.jpg"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("robado.txt"))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("Old"))));
    EXPECT_TRUE(data.FileData().entries().isEmpty());
    // The store still works on its file.
    EXPECT_TRUE(data.GetRecord(101).contains(QStringLiteral("A:1")));
    EXPECT_TRUE(QFileInfo(dataFile).isFile());

    // Ordinary files still move.
    EXPECT_EQ(run(QStringLiteral("RenameFile|Fotos/a.jpg|Fotos/b.jpg")), QStringLiteral("Ok|RenameFile|Fotos/a.jpg|Fotos/b.jpg"));
    EXPECT_EQ(run(QStringLiteral("FileKill|Fotos/b.jpg")), QStringLiteral("Ok|FileKill|Fotos/b.jpg"));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("Fotos/b.jpg"))));

    // At most MaxSlots transfers open at once; closing one makes room again.
    for (qsizetype i = 0; i < TextCommandService::MaxSlots; ++i)
        ASSERT_EQ(run(QStringLiteral("FileCreate|1")), QStringLiteral("Ok|FileCreate|%1|").arg(i));
    EXPECT_TRUE(run(QStringLiteral("FileCreate|1")).startsWith(QStringLiteral("Error|")));
    EXPECT_EQ(run(QStringLiteral("CloseFile|%1").arg(TextCommandService::MaxSlots - 1)),
              QStringLiteral("Ok|CloseFile|%1|").arg(TextCommandService::MaxSlots - 1));
    EXPECT_EQ(run(QStringLiteral("FileCreate|1")),
              QStringLiteral("Ok|FileCreate|%1|").arg(TextCommandService::MaxSlots - 1));
    if (homeBefore.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", homeBefore);
}
