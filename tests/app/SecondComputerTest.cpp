// Two computers of one practice as a user sets them up: two data roots, the
// q11-server program on loopback, each installation joined to the account
// with the program's set-up command, and the program started unattended with
// its synchronisation at start and at close. What one computer writes (a
// patient, a weight check, a diet, a note written through the notes' own
// path, a photo) is read on the other; the account's users arrive with the
// join, so the second computer never makes an administrator of its own.
// The set-up command at its edges: no display, no server, a data root that
// cannot be written, a secret too long.
#include "../sync/SyncFixture.h"

#include "core/PatientFileNames.h"
#include "core/MachineInfo.h"
#include "core/RecordText.h"
#include "patients/PatientNotes.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/AccessLog.h"
#include "shell/CloudCycle.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsModel.h"
#include "shell/UnitData_Q11.h"
#include "sync/DataFolderFilesHookImpl.h"
#include "sync/SyncRules.h"

#include <QDateTime>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include <unistd.h>

#include "shell/MainMenuRules.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"

namespace {

class SyncItemHintTest : public ProgramFixture
{
};

// The greyed "Sincronizar Datos" says in its hint what it lacks.
TEST_F(SyncItemHintTest, TheGreyedSynchronisationSaysWhatIsMissing)
{
    TFrmMDI window(*context);
    struct Case
    {
        bool live;
        const char* privileges;
        const char* says; // empty: the item is on and has no hint
    };
    for (const Case& c : {Case{false, "AD", "--join-cloud"}, Case{true, "G", "Permite Sincronizar Datos"},
                          Case{true, "D", ""}, Case{true, "A", ""}}) {
        TSESInstalacion inst;
        inst.SincroEnVivo = c.live;
        context->session() = TSES(inst);
        context->session().Privilegios = QLatin1String(c.privileges);
        const QString missing = window.MenuDispatch->SyncActionMissing();
        EXPECT_EQ(window.MenuDispatch->SyncActionEnabled(), missing.isEmpty()) << c.privileges;
        EXPECT_TRUE(missing.contains(QLatin1String(c.says))) << missing.toStdString();
        UtilidadesContext menu;
        menu.syncEnabled = missing.isEmpty();
        menu.syncMissing = missing;
        const QStringList hints = UtilidadesHints(menu).split(u'|');
        const QStringList items = UtilidadesMenu(menu).items.split(u'|');
        EXPECT_EQ(hints.value(items.indexOf(QStringLiteral("Sincronizar Datos"))), missing) << c.privileges;
    }
}

} // namespace

#if defined(Q11_PROGRAM_EXE) && defined(Q11_SERVER_EXE)

using namespace synctest;

namespace {

const QByteArray Password = "clave-de-prueba-1";

struct ServerProcess
{
    QTemporaryDir folder;
    QProcess process;
    quint16 port = 0;

    bool start()
    {
        QProcess add;
        add.start(QStringLiteral(Q11_SERVER_EXE), {QStringLiteral("--data"), folder.path(), QStringLiteral("--add-account"), Account});
        if (!add.waitForStarted(5000))
            return false;
        add.write(Secret.toUtf8() + '\n');
        add.closeWriteChannel();
        if (!add.waitForFinished(30000) || add.exitCode() != 0)
            return false;
        process.start(QStringLiteral(Q11_SERVER_EXE),
                      {QStringLiteral("--data"), folder.path(), QStringLiteral("--cert"), Tls().certFile,
                       QStringLiteral("--key"), Tls().keyFile, QStringLiteral("--address"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("--data-port"), QStringLiteral("0"), QStringLiteral("--link-port"),
                       QStringLiteral("-1")});
        if (!process.waitForStarted(5000))
            return false;
        port = synctest::ListeningPort(process);
        return port != 0;
    }
    ~ServerProcess()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
};

struct ProgramRun
{
    int code = -1;
    QString out;
    QString err;
};

QProcessEnvironment Offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// A plain terminal or an SSH session: no display of any kind.
QProcessEnvironment Headless()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

ProgramRun RunProgram(const QStringList& arguments, const QByteArray& input, const QProcessEnvironment& env = Offscreen())
{
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(Q11_PROGRAM_EXE), arguments);
    EXPECT_TRUE(program.waitForStarted(10000));
    program.write(input);
    program.closeWriteChannel();
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished(5000);
        ADD_FAILURE() << "the program did not end";
    }
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

// One computer: its data root, opened here only while the program is closed.
struct Computer
{
    QTemporaryDir root;

    QString ini() const
    {
        return QDir(root.path()).filePath(QFileInfo(QStringLiteral(Q11_PROGRAM_EXE)).baseName() + QStringLiteral(".INI"));
    }

    ProgramRun join(quint16 port, const QByteArray& secret, const QString& fingerprintFrom = Tls().certFile)
    {
        return Join(root.path(), port, secret + '\n', fingerprintFrom);
    }

    static ProgramRun Join(const QString& dataRoot, quint16 port, const QByteArray& input,
                           const QString& fingerprintFrom = Tls().certFile,
                           const QProcessEnvironment& env = Offscreen())
    {
        return RunProgram({QStringLiteral("--data-root"), dataRoot, QStringLiteral("--join-cloud"),
                           QStringLiteral("--account"), Account, QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("--port"), QString::number(port), QStringLiteral("--fingerprint-from"),
                           fingerprintFrom},
                          input, env);
    }

    // The switch "synchronise at start and close" and no other start-up dialog.
    void synchroniseAtStartAndClose()
    {
        ini::IniFile file(ini());
        file.WriteBool(QStringLiteral("DlgConfigurar"), QStringLiteral("BtnChkSincroNubeAlIniciarYCerrar"), true);
        file.WriteBool(QStringLiteral("DlgConfigurar"), QStringLiteral("BtnChkAlIniciarBuscarActualizaciones"), false);
        file.WriteBool(QStringLiteral("DlgConfigurar"), QStringLiteral("BtnChkAlIniciarMostrarNovedades"), false);
        file.WriteInteger(QStringLiteral("DlgConfigurar"), QStringLiteral("BackUpAvisar"), settings::baNunca);
    }

    // Logs in as Admin (on a root without users: makes that first
    // administrator), synchronises at start, closes and synchronises again.
    void run()
    {
        const ProgramRun r = RunProgram({QStringLiteral("--data-root"), root.path(), QStringLiteral("--close-after-ms"),
                                  QStringLiteral("1000"), QStringLiteral("--login-user"), QStringLiteral("Admin"),
                                  QStringLiteral("--password-stdin")},
                                 Password + '\n');
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
    }

    // The record store and data folder as the program's parts reach them.
    struct Open
    {
        explicit Open(const QString& path)
            : log(AccessLog::FileNameFor(path, Account)), facade(data, log, hooks, path), files(path)
        {
            data.OpenDatabaseTRV(path);
        }
        TData_Q11 data;
        AccessLog log;
        ModuleHooks hooks;
        RecordFacade facade;
        DataFolderFilesHookImpl files;
    };
    std::unique_ptr<Open> open() { return std::make_unique<Open>(root.path()); }

    QString path(const QString& relative) const
    {
        return QDir(root.path()).filePath(QString(relative).replace(u'\\', u'/'));
    }
    QByteArray bytes(const QString& relative) const
    {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    int users()
    {
        auto o = open();
        return o->data.Db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Main WHERE Id BETWEEN 11000000 AND 11999999"))
            .toInt();
    }
};

// The notes written as the record editor's notes section stores them: the
// file through the data folder, then the card written back so that it moves.
void WriteNote(Computer::Open& pc, const QString& patient, const QString& text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    PatientNotes::Write(pc.files, patient, false, doc);
    ASSERT_TRUE(pc.facade.PostReg(patient, pc.facade.GetReg(patient), false));
}

QString ReadNote(Computer& pc, const QString& patient)
{
    auto o = pc.open();
    QTextDocument doc;
    PatientNotes::Read(o->files, patient, false, doc);
    return doc.toPlainText().trimmed();
}

} // namespace

TEST(SecondComputerTest, JoinedComputersShareRecordsFilesAndUsers)
{
    ServerProcess server;
    ASSERT_TRUE(server.start());
    Computer a;
    Computer b;

    // A wrong secret: refused by the server, nothing written.
    const ProgramRun refused = a.join(server.port, "not-the-secret");
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("refused"))) << refused.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(a.ini()));
    EXPECT_FALSE(QFileInfo::exists(a.path(QStringLiteral("Datos/Datos.QB11"))));

    const ProgramRun joined = a.join(server.port, Secret.toUtf8());
    ASSERT_EQ(joined.code, 0) << joined.err.toStdString();
    {
        ini::IniFile ini(a.ini());
        EXPECT_EQ(ini.ReadString(QStringLiteral("Instalacion"), QStringLiteral("Numero"), {}), Account);
        EXPECT_TRUE(ini.ReadBool(QStringLiteral("Instalacion"), QStringLiteral("SincroEnVivo"), false));
        const QString stored = ini.ReadString(QStringLiteral("Nube"), QStringLiteral("Secreto"), {});
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_FALSE(stored.contains(Secret));
        EXPECT_EQ(ini.ReadString(QStringLiteral("Nube"), QStringLiteral("HuellaServidor"), {}).toLatin1(),
                  Tls().fingerprint);
    }
    a.synchroniseAtStartAndClose();
    a.run(); // makes A's administrator, who goes up with the first pass

    // A writes a patient, a weight check, a diet, a note and a photo.
    QString patient;
    const QByteArray photo = QByteArray("\xFF\xD8\xFF\xE0 photo of Ana", 18);
    {
        auto o = a.open();
        patient = o->facade.GetNextId(QStringLiteral("12000000"));
        ASSERT_TRUE(o->facade.PostReg(patient, QStringLiteral("|Nombre:Ana|Apellidos:Ruiz|FechaNacimiento:30000|")));
        const QString check = o->facade.GetNextId(QStringLiteral("13000000"));
        ASSERT_TRUE(o->facade.PostReg(check, QStringLiteral("|Ref:") + patient + QStringLiteral("|Tabla:Control|Fecha:46000|Peso:71,5|")));
        QDir(a.root.path()).mkpath(QStringLiteral("DietasCarpeta"));
        o->files.grabaFicheroBytes(QStringLiteral("DietasCarpeta\\Ana.VM11D"), "diet of Ana");
        o->facade.RegistrarFicheroParaSincro(QStringLiteral("DietasCarpeta\\Ana.VM11D"));
        o->files.grabaFicheroBytes(QStringLiteral("Datos\\") + patient + patientfiles::PhotoSuffix(), photo);
        WriteNote(*o, patient, QStringLiteral("first note on A"));
    }
    a.run();

    // B joins: it takes the account's users, so its first start logs in
    // with A's administrator instead of asking for its own.
    const ProgramRun joinedB = b.join(server.port, Secret.toUtf8(), QString::fromLatin1(Tls().fingerprint));
    ASSERT_EQ(joinedB.code, 0) << joinedB.err.toStdString();
    EXPECT_TRUE(joinedB.out.contains(QStringLiteral("1 users taken"))) << joinedB.out.toStdString();
    b.synchroniseAtStartAndClose();
    b.run();

    {
        auto o = b.open();
        EXPECT_EQ(GetRegStr(o->facade.GetReg(patient), QStringLiteral("Nombre")), QStringLiteral("Ana"));
        const QStringList checks = o->facade.GetList(13, 0, QStringLiteral("<124>Ref:") + patient + QStringLiteral("<124>"),
                                                      QStringLiteral("Id"), QString())
                                       .split(u'|', Qt::SkipEmptyParts);
        ASSERT_EQ(checks.size(), 1);
        EXPECT_EQ(GetRegStr(o->facade.GetReg(checks.first()), QStringLiteral("Peso")), QStringLiteral("71,5"));
    }
    EXPECT_EQ(b.bytes(QStringLiteral("DietasCarpeta/Ana.VM11D")), QByteArray("diet of Ana"));
    EXPECT_EQ(b.bytes(QStringLiteral("Datos/") + patient + patientfiles::PhotoSuffix()), photo);
    EXPECT_EQ(ReadNote(b, patient), QStringLiteral("first note on A"));

    // The note changed on both: the newer version stays on top on both
    // computers and the older change follows it in the note; its bytes are
    // kept as well. (The two writes come within the same two seconds of
    // file age, so the test gives them their ages.)
    const QString notes = QStringLiteral("Datos/") + patient + patientfiles::NotesSuffix();
    const QDateTime now = QDateTime::currentDateTime();
    const auto age = [](Computer& pc, const QString& file, const QDateTime& when) {
        QFile f(pc.path(file));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    {
        auto o = a.open();
        WriteNote(*o, patient, QStringLiteral("older change on A"));
    }
    age(a, notes, now.addSecs(10));
    const QByteArray olderBytes = a.bytes(notes);
    {
        auto o = b.open();
        WriteNote(*o, patient, QStringLiteral("newer change on B"));
    }
    age(b, notes, now.addSecs(20));
    a.run();
    b.run();
    a.run();
    const QString both = ReadNote(b, patient);
    EXPECT_TRUE(both.startsWith(QStringLiteral("newer change on B"))) << both.toStdString();
    EXPECT_TRUE(both.endsWith(QStringLiteral("older change on A"))) << both.toStdString();
    EXPECT_EQ(ReadNote(a, patient), both);
    {
        auto o = b.open();
        EXPECT_EQ(o->data.Db()
                      .scalar(QStringLiteral("SELECT Bytes FROM SyncLosingFiles WHERE Path = ?"),
                              {QStringLiteral("Datos\\") + patient + patientfiles::NotesSuffix()})
                      .toByteArray(),
                  olderBytes);
    }

    // The patient edited on both between passes: the NIF on B, then the
    // phone on A, which had not taken B's version. Both changes survive on
    // both computers; A keeps B's older whole text, whose items lost.
    {
        auto o = b.open();
        QString card = o->facade.GetReg(patient);
        SetRegStr(card, QStringLiteral("NIF"), QStringLiteral("12345678Z"));
        ASSERT_TRUE(o->facade.PostReg(patient, card));
    }
    b.run();
    {
        auto o = a.open();
        QString card = o->facade.GetReg(patient);
        SetRegStr(card, QStringLiteral("Telefono"), QStringLiteral("600111222"));
        ASSERT_TRUE(o->facade.PostReg(patient, card));
    }
    a.run();
    b.run();
    for (Computer* pc : {&a, &b}) {
        auto o = pc->open();
        const QString card = o->facade.GetReg(patient);
        EXPECT_EQ(GetRegStr(card, QStringLiteral("NIF")), QStringLiteral("12345678Z")) << card.toStdString();
        EXPECT_EQ(GetRegStr(card, QStringLiteral("Telefono")), QStringLiteral("600111222")) << card.toStdString();
        EXPECT_EQ(GetRegStr(card, QStringLiteral("Nombre")), QStringLiteral("Ana"));
    }
    {
        auto o = a.open();
        const QString lost = o->data.Db()
                                 .scalar(QStringLiteral("SELECT Campos FROM SyncMergeLosers WHERE Id = ?"), {patient.toLongLong()})
                                 .toString();
        EXPECT_EQ(GetRegStr(lost, QStringLiteral("NIF")), QStringLiteral("12345678Z")) << lost.toStdString();
    }

    // One administrator on both; each computer synchronised as itself.
    EXPECT_EQ(a.users(), 1);
    EXPECT_EQ(b.users(), 1);
    QString pcA;
    QString pcB;
    {
        auto o = a.open();
        pcA = GetRegStr(o->facade.GetReg(QStringLiteral("14000007")), QStringLiteral("PCID"));
    }
    {
        auto o = b.open();
        pcB = GetRegStr(o->facade.GetReg(QStringLiteral("14000007")), QStringLiteral("PCID"));
    }
    EXPECT_FALSE(pcA.isEmpty());
    EXPECT_NE(pcA, pcB);
    // The cloud-status cycle finds the synchronisation's record as its own.
    EXPECT_EQ(pcA, HashPcAndPath(GetMachineId(), QDir(a.root.path()).absolutePath()));
}

namespace {

// A port on the loopback that no server listens on.
quint16 PortWithoutServer()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Every path under a folder with its size: what a refused join must leave as it was.
QStringList Contents(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        found << QDir(folder).relativeFilePath(it.filePath()) + u' ' + QString::number(it.fileInfo().size());
    }
    found.sort();
    return found;
}

bool Succeeds(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

} // namespace

// The set-up command needs no display: it runs from a plain terminal or over
// SSH, and a join the server does not take makes nothing.
TEST(JoinCloudCommandTest, WithoutADisplayTheJoinRunsAndARefusalMakesNothing)
{
    QTemporaryDir parent;
    const QString fresh = QDir(parent.path()).filePath(QStringLiteral("pc3"));
    const quint16 nobody = PortWithoutServer();
    const ProgramRun noServer = Computer::Join(fresh, nobody, Secret.toUtf8() + '\n', Tls().certFile, Headless());
    EXPECT_EQ(noServer.code, 1) << noServer.err.toStdString();
    EXPECT_TRUE(noServer.err.contains(QStringLiteral("No connection to 127.0.0.1:%1").arg(nobody)))
        << noServer.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fresh)) << "the data root is made only after the login";

    Computer existing;
    const ProgramRun again = existing.join(nobody, Secret.toUtf8());
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(Contents(existing.root.path()), QStringList()) << "not even the lock file is left";

    ServerProcess server;
    ASSERT_TRUE(server.start());
    const ProgramRun joined = Computer::Join(fresh, server.port, Secret.toUtf8() + '\n', Tls().certFile, Headless());
    ASSERT_EQ(joined.code, 0) << joined.err.toStdString();
    ini::IniFile ini(QDir(fresh).filePath(QFileInfo(QStringLiteral(Q11_PROGRAM_EXE)).baseName() + QStringLiteral(".INI")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Instalacion"), QStringLiteral("Numero"), {}), Account);
    EXPECT_TRUE(QFileInfo::exists(QDir(fresh).filePath(QStringLiteral("Datos/Datos.QB11"))));
    EXPECT_TRUE(QDir(fresh).entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty());
}

// What the join would write is checked before the login: the server takes
// the secret here, and still nothing is written and the reason is the disk's.
TEST(JoinCloudCommandTest, ADataRootThatCannotBeWrittenIsRefusedBeforeTheLogin)
{
    ServerProcess server;
    ASSERT_TRUE(server.start());
    struct Case
    {
        const char* name;
        std::function<bool(Computer&)> spoil; // false: this machine cannot make the case
        std::function<void(Computer&)> mend;
        const char* reason;
    };
    // A user the permission bits bind; the superuser is bound by an
    // immutable folder only.
    const bool superuser = ::geteuid() == 0;
    const Case cases[] = {
        {"read-only data root",
         [superuser](Computer& pc) {
             QFile::setPermissions(pc.root.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             if (superuser && !Succeeds(QStringLiteral("chattr"), {QStringLiteral("+i"), pc.root.path()}))
                 return false;
             return ::access(QFile::encodeName(pc.root.path()).constData(), W_OK) != 0;
         },
         [superuser](Computer& pc) {
             if (superuser)
                 Succeeds(QStringLiteral("chattr"), {QStringLiteral("-i"), pc.root.path()});
             QFile::setPermissions(pc.root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
         },
         "The data root cannot be written"},
        {"Datos is a file",
         [](Computer& pc) {
             QFile f(pc.path(QStringLiteral("Datos")));
             return f.open(QIODevice::WriteOnly) && f.write("not a folder") > 0;
         },
         [](Computer&) {}, "The data folder cannot be written"},
        {"the INI file is a folder", [](Computer& pc) { return QDir().mkpath(pc.ini()); }, [](Computer&) {},
         "The file cannot be written"},
    };
    for (const Case& c : cases) {
        Computer pc;
        {
            ini::IniFile before(QDir(pc.root.path()).filePath(QStringLiteral("other.INI")));
            before.WriteString(QStringLiteral("Instalacion"), QStringLiteral("Numero"), QStringLiteral("77"));
        }
        if (!c.spoil(pc)) {
            c.mend(pc);
            std::cout << "[ SKIPPED CASE ] " << c.name << ": this machine cannot make it\n";
            continue;
        }
        const QStringList before = Contents(pc.root.path());
        const ProgramRun r = pc.join(server.port, Secret.toUtf8());
        const QStringList after = Contents(pc.root.path());
        c.mend(pc);
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.reason))) << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("running"))) << c.name;
        EXPECT_EQ(after, before) << c.name;
    }
}

// The secret is one line of a few KiB at most: a longer one (or input that
// never ends its line) is refused without being read whole.
TEST(JoinCloudCommandTest, AnOverLongSecretIsRefused)
{
    QTemporaryDir parent;
    const QString fresh = QDir(parent.path()).filePath(QStringLiteral("pc4"));
    for (const QByteArray& input : {QByteArray(4097, 's') + '\n', QByteArray(8 << 20, 's')}) {
        const ProgramRun r = Computer::Join(fresh, PortWithoutServer(), input);
        EXPECT_EQ(r.code, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("longer than 4096 bytes"))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(fresh));
    }
    // A secret of the longest length is read and goes on to the login.
    const ProgramRun longest = Computer::Join(fresh, PortWithoutServer(), QByteArray(4096, 's') + "\r\n");
    EXPECT_EQ(longest.code, 1);
    EXPECT_TRUE(longest.err.contains(QStringLiteral("No connection"))) << longest.err.toStdString();
}

#endif
