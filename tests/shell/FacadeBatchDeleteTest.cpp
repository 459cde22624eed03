// The facade's deletion of many records in one transaction against the same
// deletions one by one: two equal stores, the same ids, and the same records
// left, the same copies in `Borrados`, the same access-log rows, the same
// patient search table and the same files removed.
#include "FacadeFixture.h"

#include "core/Errors.h"
#include "core/RecordText.h"
#include "platform/db/Query.h"

using namespace Qt::StringLiterals;

namespace {

struct Store
{
    QTemporaryDir root;
    TData_Q11 data;
    std::unique_ptr<AccessLog> log;
    std::unique_ptr<LocalDataFolderFiles> files;
    CountingCloud cloud;
    CountingPatientList patientList;
    ModuleHooks hooks;
    std::unique_ptr<RecordFacade> facade;

    Store()
    {
        QDir(root.path()).mkpath(u"Datos"_s);
        data.OpenDatabaseTRV(root.path());
        log = std::make_unique<AccessLog>(AccessLog::FileNameFor(root.path(), u"1234"_s));
        files = std::make_unique<LocalDataFolderFiles>(root.path());
        hooks.cloudStatus = &cloud;
        hooks.patientList = &patientList;
        hooks.dataFolderFiles = files.get();
        facade = std::make_unique<RecordFacade>(data, *log, hooks, root.path());
        facade->setClock([] { return FixedLocal; });
        // Two patients with records and files, a loose appointment and a cash entry.
        post(12000001, u"|Nombre:Ana|Apellidos:Gil|File:12000001_FotoFicha.jpg|"_s);
        post(13000001, u"|Ref:12000001|Tabla:Peso|Fecha:45000|"_s);
        post(13000002, u"|Ref:12000001|Tabla:Fichero|Fecha:45001|File:12000001_analitica.pdf|"_s);
        post(19000001, u"|Ref:12000001|Fecha:45002|Cita:45002,5|"_s);
        post(12000002, u"|Nombre:Luis|"_s);
        post(13000003, u"|Ref:12000002|Tabla:Peso|Fecha:45003|"_s);
        post(15000001, u"|Ref:12000002|Fecha:45004|Importe:0|"_s);
        post(19000002, u"|Ref:0|Fecha:45005|Cita:45005|"_s);
        post(13000004, u"|Ref:12000002|Tabla:Fichero|File:../Datos.QB11|"_s);
        for (const char* name : {"12000001_FotoFicha.jpg", "12000001_analitica.pdf", "12000002_NOTAS.TXE"}) {
            QFile f(QDir(root.path()).filePath(u"Datos/"_s + QLatin1String(name)));
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
    }
    void post(qint64 id, const QString& text) { facade->PostReg(QString::number(id), text); }

    // The table's rows, "id=text", each stamp written as "<stamp>"; in
    // `Borrados` the stamps are the deletions' and must lie in [from, to].
    QStringList rows(const QString& table, TDateTime from, TDateTime to)
    {
        QStringList out;
        db::Query q(data.Db(), u"SELECT Id, Campos FROM %1 ORDER BY Id"_s.arg(table));
        while (q.next()) {
            QString text = q.text(1);
            const double stamp = GetRegFloat(text, u"FechaRecUTC"_s);
            if (table == u"Borrados") {
                // A second of leeway for the stamp's written decimals.
                EXPECT_GE(stamp, from - 1.0 / 86400);
                EXPECT_LE(stamp, to + 1.0 / 86400);
            }
            if (stamp > 0)
                SetRegStr(text, u"FechaRecUTC"_s, u"<stamp>"_s);
            out << QString::number(q.integer(0)) + u'=' + text;
        }
        return out;
    }
    QStringList logRows()
    {
        QStringList out;
        for (AccessLogRow row : log->rows(data.Db())) {
            if (GetRegFloat(row.Texto, u"FechaRecUTC"_s) > 0)
                SetRegStr(row.Texto, u"FechaRecUTC"_s, u"<stamp>"_s);
            out << QString::number(row.Fecha) + u' ' + row.User + u' ' + row.Accion + u' ' + row.Texto;
        }
        return out;
    }
    QStringList patients()
    {
        QStringList out;
        db::Query q(data.Db(), u"SELECT * FROM Pacientes ORDER BY Id"_s);
        while (q.next())
            out << q.text(0) + u'|' + q.text(1);
        return out;
    }
    // The files of the data folder besides the store's own.
    QStringList dataFiles() const
    {
        QStringList out;
        for (const QString& name : QDir(root.filePath(u"Datos"_s)).entryList(QDir::Files, QDir::Name))
            if (!RecordFacade::IsStoreFileName(name))
                out << name;
        return out;
    }
};

TEST(FacadeBatchDelete, DeletesAsTheDeletionsOneByOneDo)
{
    // A patient with its records and files, one of its records again (gone
    // by then), a record of the other patient, a loose appointment.
    const QList<qint64> ids = {12000001, 13000001, 13000003, 19000002, 13000004};
    Store one;
    Store batch;
    const int rearmedBefore = batch.cloud.rearmed;
    const int closedBefore = batch.patientList.closed;
    const TDateTime from = NowUtc();
    int oneByOne = 0;
    for (qint64 id : ids)
        if (!one.data.GetRecord(id).isEmpty() && one.facade->BorraRegistroYRelacionados(QString::number(id)))
            ++oneByOne;
    EXPECT_EQ(batch.facade->BorraRegistrosYRelacionados(ids), oneByOne);
    EXPECT_EQ(oneByOne, 4);
    const TDateTime to = NowUtc();

    EXPECT_EQ(batch.rows(u"Main"_s, from, to), one.rows(u"Main"_s, from, to));
    EXPECT_EQ(batch.rows(u"Borrados"_s, from, to), one.rows(u"Borrados"_s, from, to));
    const QStringList copies = batch.rows(u"Borrados"_s, from, to);
    EXPECT_EQ(copies.size(), 7) << copies.join(u'\n').toStdString(); // the patient's four, three others
    EXPECT_EQ(batch.logRows(), one.logRows());
    EXPECT_EQ(batch.patients(), one.patients());
    EXPECT_EQ(batch.dataFiles(), one.dataFiles());
    EXPECT_EQ(batch.dataFiles(), QStringList{u"12000002_NOTAS.TXE"_s});
    for (qint64 id : {12000001, 13000002, 19000001, 13000004})
        EXPECT_TRUE(batch.data.WasDeleted(id)) << id;
    // The windows hear of the batch once.
    EXPECT_EQ(batch.cloud.rearmed - rearmedBefore, 1);
    EXPECT_EQ(batch.patientList.closed - closedBefore, 1);
}

TEST(FacadeBatchDelete, TheLogRowsOfABatchCarryItsOneTime)
{
    Store s;
    // A clock that moves on at every reading.
    TDateTime clock = FixedLocal + 1; // after the setup's rows: the log lists rows by time
    s.facade->setClock([&clock] { return clock += 0.001; });
    const qsizetype before = s.log->rows(s.data.Db()).size();
    ASSERT_EQ(s.facade->BorraRegistrosYRelacionados({13000001, 13000003, 19000002}), 3);
    QSet<double> times;
    const QList<AccessLogRow> rows = s.log->rows(s.data.Db());
    for (qsizetype i = before; i < rows.size(); ++i)
        times.insert(rows[i].Fecha);
    EXPECT_EQ(rows.size() - before, 6); // an edit and a deletion each
    EXPECT_EQ(times.size(), 1);
    // The next write reads the clock again.
    s.post(13000009, u"|Ref:12000002|Tabla:Peso|"_s);
    EXPECT_GT(s.log->rows(s.data.Db()).last().Fecha, *times.begin());
}

TEST(FacadeBatchDelete, AHeaderOrFixedIdRefusesTheWholeBatch)
{
    Store s;
    EXPECT_THROW(s.facade->BorraRegistrosYRelacionados({13000001, 13000000}), AppError);
    EXPECT_THROW(s.facade->BorraRegistrosYRelacionados({13000001, 14000001}), AppError);
    EXPECT_FALSE(s.data.GetRecord(13000001).isEmpty());
    EXPECT_EQ(s.facade->BorraRegistrosYRelacionados({}), 0);
}

} // namespace
