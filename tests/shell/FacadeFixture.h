#pragma once
// A record store on a temporary data root with the facade over it, its
// access log, and hooks that count what the facade asks of later modules.

#include "core/DateText.h"
#include "platform/db/Database.h"
#include "shell/AccessLog.h"
#include "shell/LocalDataFolderFiles.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

struct CountingCloud : CloudStatusHook
{
    std::atomic<int> rearmed{0};
    void rearmAfterWrite() override { ++rearmed; }
};

struct CountingPatientList : PatientListHook
{
    std::atomic<int> closed{0};
    bool isDatasetOpen() const override { return closed == 0; }
    void closeDataset() override { ++closed; }
};

struct RecordingFilePage : PatientFilePageHook
{
    int hidden = 0;
    int tableClosed = 0;
    QList<PatientPageShow> shown;
    void hideChangesPanel() override { ++hidden; }
    void closeDataTable() override { ++tableClosed; }
    void showPatient(const PatientPageShow& request) override { shown << request; }
};

// Fixed local clock of the log rows: 15/12/2026 19:30.
constexpr TDateTime FixedLocal = 46371.8125;

// The current UTC time, to bound the store's stamps.
inline TDateTime utcNow()
{
    return NowUtc();
}

class FacadeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("Datos"));
        data = std::make_unique<TData_Q11>();
        data->OpenDatabaseTRV(root.path());
        log = std::make_unique<AccessLog>(AccessLog::FileNameFor(root.path(), QStringLiteral("1234")));
        files = std::make_unique<LocalDataFolderFiles>(root.path());
        hooks.cloudStatus = &cloud;
        hooks.patientList = &patientList;
        hooks.filePage = &filePage;
        hooks.dataFolderFiles = files.get();
        facade = std::make_unique<RecordFacade>(*data, *log, hooks, root.path());
        facade->setClock([] { return FixedLocal; });
    }

    db::Database& db() { return data->Db(); }

    QList<AccessLogRow> logRows() { return log->rows(db()); }
    QStringList logActions()
    {
        QStringList actions;
        for (const AccessLogRow& row : logRows())
            actions << row.Accion;
        return actions;
    }

    QString borrado(qint64 id)
    {
        return db().scalar(QStringLiteral("SELECT Campos FROM Borrados WHERE Id = ?"), {id}).toString();
    }

    void writeFile(const QString& relative)
    {
        QFile f(QDir(root.path()).filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    bool fileExists(const QString& relative) const { return QFile::exists(QDir(root.path()).filePath(relative)); }

    QTemporaryDir root;
    std::unique_ptr<TData_Q11> data;
    std::unique_ptr<AccessLog> log;
    std::unique_ptr<LocalDataFolderFiles> files;
    CountingCloud cloud;
    CountingPatientList patientList;
    RecordingFilePage filePage;
    ModuleHooks hooks;
    std::unique_ptr<RecordFacade> facade;
};
