// The purge of old data on a real data file: which patients, records and
// appointments each purge deletes, the order of the purges, what is kept
// and listed, the counts, and the copies left in `Borrados`.

#include "core/Errors.h"
#include "exchange/Purge.h"
#include "platform/db/Database.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"

#include <QDate>
#include <QDir>
#include <QFile>

using namespace exchange;
using namespace Qt::StringLiterals;

namespace {

double Day(int y, int m, int d) { return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

class PurgeTest : public ProgramFixture
{
protected:
    TData_Q11& data() { return context->data(); }
    void post(qint64 id, const QString& text) { ASSERT_TRUE(data().PostRecord(id, text)); }
    // A record written with a stamp of its own, as one received from another computer.
    void postStamped(qint64 id, const QString& text, double stamp)
    {
        ASSERT_TRUE(data().PostRecord(id, text + u"FechaRecUTC:"_s + QString::number(stamp) + u'|',
                                      TData_Q11::Stamp::Keep));
    }
    bool exists(qint64 id) { return !data().GetRecord(id).isEmpty(); }
    qint64 deletedCopies()
    {
        auto lock = data().LockStore();
        return data().Db().scalar(u"SELECT count(*) FROM Borrados"_s).toLongLong();
    }

    const double today = Day(2026, 12, 18);

    void seed()
    {
        // Old patient with an old visit; patient with a recent visit; old
        // patient without visits; patient created today without visits.
        postStamped(12000001, u"|Nombre:Antigua|"_s, Day(2010, 1, 1));
        post(13000001, u"|Ref:12000001|Tabla:Peso|Fecha:%1|"_s.arg(Day(2012, 5, 1)));
        post(15000001, u"|Ref:12000001|Fecha:%1|Importe:0|"_s.arg(Day(2012, 5, 1)));
        postStamped(12000002, u"|Nombre:Reciente|"_s, Day(2010, 1, 1));
        post(13000002, u"|Ref:12000002|Tabla:Peso|Fecha:%1|"_s.arg(Day(2008, 1, 1)));
        post(13000003, u"|Ref:12000002|Tabla:Peso|Fecha:%1|"_s.arg(Day(2026, 11, 1)));
        postStamped(12000003, u"|Nombre:SinVisitas|"_s, Day(2011, 1, 1));
        post(12000004, u"|Nombre:Nueva|"_s);
        // Balances of the recent patient: one of today without amount, one with.
        post(16000001, u"|Ref:12000002|Fecha:%1|Importe:0|"_s.arg(today));
        post(16000002, u"|Ref:12000002|Fecha:%1|Importe:25,5|"_s.arg(Day(2009, 1, 1)));
        // Appointments: an old one, a recent one, one without a time.
        post(19000001, u"|Ref:12000002|Fecha:%1|Cita:%1|"_s.arg(Day(2009, 3, 3)));
        post(19000002, u"|Ref:12000002|Fecha:%1|Cita:%1|"_s.arg(Day(2026, 12, 1)));
        post(19000003, u"|Ref:12000002|Fecha:%1|"_s.arg(Day(2009, 3, 3)));
    }

    void run(const PurgeChoice& choice, const QList<qint64>& gone, const QList<qint64>& kept, int patients, int others)
    {
        seed();
        const PurgePlan plan = PlanPurge(data(), choice, today);
        const qint64 copiesBefore = deletedCopies();
        const PurgeCounts counts = CarryOutPurge(context->facade(), data(), plan);
        EXPECT_EQ(counts.patients, patients);
        EXPECT_EQ(counts.others, others);
        for (qint64 id : gone) {
            EXPECT_FALSE(exists(id)) << id;
            EXPECT_TRUE(data().WasDeleted(id)) << id;
        }
        for (qint64 id : kept)
            EXPECT_TRUE(exists(id)) << id;
        EXPECT_GE(deletedCopies() - copiesBefore, qint64(gone.size()));
    }
};

} // namespace

TEST_F(PurgeTest, ThePatientPurgeKeepsRecentAndNewPatients)
{
    PurgeChoice choice;
    choice.patients = true;
    choice.patientYears = 5;
    // An old patient goes with its records, so does an old one without
    // visits; one created today without records and one with a recent visit stay.
    run(choice, {12000001, 13000001, 15000001, 12000003}, {12000002, 12000004, 13000002}, 2, 0);
}

TEST_F(PurgeTest, TheRecordPurgeKeepsRecordsWithAnAmount)
{
    PurgeChoice choice;
    choice.records = true;
    choice.recordYears = 5;
    // Old records of any kind go; balances are examined whatever their date;
    // a record with an amount stays; an appointment without time stays.
    run(choice, {13000001, 15000001, 13000002, 16000001, 19000001}, {13000003, 16000002, 19000002, 19000003, 12000001},
        0, 5);
}

TEST_F(PurgeTest, TheAppointmentPurgeTakesAppointmentsWithoutTime)
{
    PurgeChoice choice;
    choice.appointments = true;
    choice.appointmentYears = 5;
    run(choice, {19000001, 19000003}, {19000002, 13000002}, 0, 2);
}

TEST_F(PurgeTest, PatientsGoFirstAndOnlyDeletionsCount)
{
    seed();
    PurgeChoice all;
    all.patients = all.records = all.appointments = true;
    all.patientYears = all.recordYears = all.appointmentYears = 5;
    const PurgePlan plan = PlanPurge(data(), all, today);
    // The old patient's records are not planned again after the patient.
    EXPECT_FALSE(plan.records.contains(13000001));
    EXPECT_FALSE(plan.records.contains(15000001));
    // The balance with an amount is listed with its patient, not deleted.
    ASSERT_EQ(plan.keptWithAmount.size(), 1);
    EXPECT_EQ(plan.keptWithAmount.first(), qMakePair(qint64(16000002), qint64(12000002)));
    const PurgeCounts counts = CarryOutPurge(context->facade(), data(), plan);
    EXPECT_EQ(counts.patients, 2);
    // 13000002, 16000001, 19000001 by the record purge; 19000003 by the appointment purge.
    EXPECT_EQ(counts.others, 4);
    EXPECT_TRUE(exists(16000002));
    EXPECT_TRUE(exists(12000004));
}

TEST_F(PurgeTest, CancellingStopsAndKeepsWhatWasDeleted)
{
    // Enough old cash entries for several batches of deletions.
    const int Entries = 2 * PurgeBatchSize + 50;
    {
        auto lock = data().LockStore();
        db::Database::Transaction tx(data().Db());
        for (int i = 0; i < Entries; ++i)
            post(15000001 + i, u"|Ref:12000009|Fecha:%1|Importe:0|"_s.arg(Day(2001, 1, 1) + i % 1000));
        tx.commit();
    }
    PurgeChoice choice;
    choice.records = true;
    choice.recordYears = 5;
    const PurgePlan plan = PlanPurge(data(), choice, today);
    ASSERT_EQ(plan.records.size(), Entries);
    int calls = 0;
    const PurgeCounts counts = CarryOutPurge(context->facade(), data(), plan,
                                             [&calls](const QString&, int, int) { return ++calls < 2; });
    EXPECT_TRUE(counts.cancelled);
    // What was deleted before Escape stays deleted, and is counted.
    int gone = 0;
    for (qint64 id : plan.records)
        gone += exists(id) ? 0 : 1;
    EXPECT_GT(gone, 0);
    EXPECT_LT(gone, Entries);
    EXPECT_EQ(counts.others, gone);
    EXPECT_TRUE(exists(plan.records.last()));
}

TEST_F(PurgeTest, ARecordNamingAFileGoesWithItsFile)
{
    post(12000005, u"|Nombre:Foto|"_s);
    QDir(root.path()).mkpath(u"Datos"_s);
    const QString photo = QDir(root.path()).filePath(u"Datos/12000005_foto.jpg"_s);
    {
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpeg");
    }
    post(13000050, u"|Ref:12000005|Tabla:Foto|Fecha:%1|File:12000005_foto.jpg|"_s.arg(Day(2001, 1, 1)));
    post(13000051, u"|Ref:12000005|Tabla:Peso|Fecha:%1|"_s.arg(Day(2001, 1, 2)));
    PurgeChoice choice;
    choice.records = true;
    choice.recordYears = 5;
    const PurgeCounts counts = CarryOutPurge(context->facade(), data(), PlanPurge(data(), choice, today));
    EXPECT_EQ(counts.others, 2);
    EXPECT_FALSE(exists(13000050));
    EXPECT_FALSE(exists(13000051));
    EXPECT_FALSE(QFile::exists(photo));
}
