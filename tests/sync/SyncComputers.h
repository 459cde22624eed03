#pragma once
// A computer of the practice for the synchronisation tests and benchmarks:
// its own data root, record store and cloud-sync service, pointed at a
// server on loopback over TLS.

#include "SyncFixture.h"

#include "core/RecordText.h"
#include "platform/db/Query.h"
#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "sync/CloudSync.h"
#include "sync/SyncRules.h"

#include <mutex>

namespace synctest {

// One computer of the practice.
struct Computer
{
    explicit Computer(const QString& machine, quint16 port, quint16 proxyPort = 0)
    {
        EXPECT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("Datos"));
        data = std::make_unique<TData_Q11>();
        data->OpenDatabaseTRV(root.path());
        log = std::make_unique<AccessLog>(AccessLog::FileNameFor(root.path(), Account));
        facade = std::make_unique<RecordFacade>(*data, *log, hooks, root.path());
        facade->AbrirRegistroDeAccesos();
        SyncSettingsSnapshot s;
        s.account = Account;
        s.accountSecret = Secret;
        s.serverFingerprint = Tls().fingerprint;
        s.serverHost = QStringLiteral("127.0.0.1");
        s.serverPort = proxyPort ? proxyPort : port;
        s.installationNumber = QStringLiteral("INS");
        s.pcid = syncrules::PcId(machine, root.path());
        s.readTimeoutMs = 5000;
        sync = std::make_unique<CloudSync>(*data, *facade, root.path(), s, [this](std::function<void()> call) {
            std::lock_guard lock(linesLock);
            call();
        });
        sync->onStatusLine = [this](const QString& line, bool) { lines << line; };
        sync->background().startWaitMs = 0;
        sync->background().failureWaitMs = 0;
    }
    ~Computer() { sync.reset(); }

    bool manualPass(bool full = false)
    {
        if (!sync->requestManualPass(full))
            return false;
        EXPECT_TRUE(sync->manual().waitIdle(60000));
        const bool done = sync->manual().lastEnd == int(SyncEngine::PassEnd::Done);
        if (!done)
            ADD_FAILURE() << statusLines().join(u'\n').right(2000).toStdString();
        return done;
    }
    bool backgroundPass(qint64 openPatient = 0)
    {
        if (!sync->requestBackgroundPass(openPatient))
            return false;
        EXPECT_TRUE(sync->background().waitIdle(60000)) << statusLines().join(u'\n').right(3000).toStdString();
        return sync->background().lastEnd == int(SyncEngine::PassEnd::Done);
    }
    QStringList statusLines()
    {
        std::lock_guard lock(linesLock);
        return lines;
    }

    QString get(qint64 id) { return facade->GetReg(id); }
    void put(qint64 id, const QString& text) { ASSERT_TRUE(facade->PostReg(QString::number(id), text)); }
    QString item(qint64 id, const char* name) { return GetRegStr(get(id), QLatin1String(name)); }
    QString file(const QString& relative)
    {
        QFile f(QDir(root.path()).filePath(relative));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
    void writeFile(const QString& relative, const QByteArray& bytes)
    {
        QFile f(QDir(root.path()).filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    int count(const QString& table, qint64 from, qint64 to)
    {
        return data->Db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE Id BETWEEN ? AND ?"),
                    {from, to})
            .toInt();
    }
    QStringList texts(qint64 from, qint64 to)
    {
        QStringList out;
        db::Query q(data->Db(), QStringLiteral("SELECT Id, Campos FROM Main WHERE Id BETWEEN ? AND ? ORDER BY Id"));
        q.bind(1, from);
        q.bind(2, to);
        while (q.next())
            out << QString::number(q.integer(0)) + u'=' + GetRegStr(q.text(1), QStringLiteral("Nombre"))
                       + u'/' + GetRegStr(q.text(1), QStringLiteral("Dna"));
        return out;
    }

    QTemporaryDir root;
    std::unique_ptr<TData_Q11> data;
    std::unique_ptr<AccessLog> log;
    ModuleHooks hooks;
    std::unique_ptr<RecordFacade> facade;
    std::unique_ptr<CloudSync> sync;
    std::mutex linesLock;
    QStringList lines;
};

} // namespace synctest
