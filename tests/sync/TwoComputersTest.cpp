// Computers, each with its own data root and record store, synchronising
// through our server on loopback over TLS: the manual pass, the background
// pass, conflicts, deletions, files, and passes cut off half-way.

#include "LoopbackRelay.h"
#include "SyncComputers.h"

#include "core/DateText.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include <list>
#include <unistd.h>

using namespace synctest;

namespace {

// A TCP relay on loopback that cuts every connection after a number of
// bytes sent by the client, drawn afresh for each connection.
class CuttingProxy
{
public:
    // Takes a target port and a function asked for a byte allowance; every connection accepted on
    // `port` gets its own allowance and its own onward connection to the target.
    CuttingProxy(quint16 target, std::function<qint64()> budget) : m_target(target), m_budget(std::move(budget))
    {
    }
    // Atomic because the relay's connection threads raise it while a test reads it. A connection
    // that ends by itself, or never reaches the target, is not counted.
    std::atomic<int> cuts{0};

private:
    // Pumps one connection in both directions with blocking calls until `stop` is set, one side
    // disconnects or the allowance is spent. Bytes from the target back to the client are not
    // charged.
    void relay(qintptr descriptor, const std::atomic<bool>& stop)
    {
        // Both sockets are made inside the function so that they belong to the thread that runs
        // it; a QTcpSocket must not be driven from another thread.
        QTcpSocket client;
        client.setSocketDescriptor(descriptor);
        QTcpSocket server;
        server.connectToHost(QHostAddress::LocalHost, m_target);
        if (!server.waitForConnected(2000))
            return;
        // Drawn once here, so the allowance holds for the whole life of this connection.
        qint64 left = m_budget();
        while (!stop && client.state() == QAbstractSocket::ConnectedState
               && server.state() == QAbstractSocket::ConnectedState) {
            // Short waits in turn on the two sockets let one thread serve both directions and look
            // at `stop` every few milliseconds even when nobody is sending.
            client.waitForReadyRead(2);
            if (client.bytesAvailable()) {
                QByteArray bytes = client.readAll();
                // With 500 bytes allowed, a chunk of 300 leaves 200; a following chunk of 250 is
                // cut to its first 200 bytes and ends the connection. A chunk that exactly fits
                // also cuts, so `left` stays positive after the subtraction below.
                if (bytes.size() >= left) {
                    server.write(bytes.left(left));
                    // The truncated part must get out before the abort below, which throws away
                    // anything still buffered. That is how the server comes to see a message
                    // broken off in the middle.
                    server.waitForBytesWritten(100);
                    ++cuts;
                    break;
                }
                left -= bytes.size();
                server.write(bytes);
                server.waitForBytesWritten(100);
            }
            server.waitForReadyRead(2);
            if (server.bytesAvailable()) {
                client.write(server.readAll());
                client.waitForBytesWritten(100);
            }
        }
        // An abort closes at once without flushing, so both ends see a lost connection rather than
        // an orderly goodbye.
        client.abort();
        server.abort();
    }

    quint16 m_target;
    // Called from the connection threads, so a function that uses shared state has to do its own
    // locking.
    std::function<qint64()> m_budget;
    // Last: its threads start once the members above are set, and end
    // before they go.
    LoopbackRelay m_listener{[this](qintptr d, const std::atomic<bool>& stop) { relay(d, stop); }};

public:
    // Declared after `m_listener` because members are initialised in order of declaration, and
    // this one reads the listener's port.
    const quint16 port = m_listener.port;
};

// Builds the record text of a patient, without an id. "Ana" gives
// "|Nombre:Ana|Apellidos:Prueba|FechaNacimiento:30000|". The name goes in unescaped, so it must
// not contain a bar.
QString Patient(const QString& nombre)
{
    return QStringLiteral("|Nombre:") + nombre + QStringLiteral("|Apellidos:Prueba|FechaNacimiento:30000|");
}

// Gives the tests computers that share the one server and store of the base fixture, so whatever
// one computer sends can be seen by the others or counted directly in `store`.
class TwoComputersTest : public ServerTest
{
protected:
    // The server's port is read at the moment of the call, so a computer keeps the old port if the
    // server is later replaced by one on another port.
    std::unique_ptr<Computer> computer(const char* machine, quint16 proxyPort = 0)
    {
        return std::make_unique<Computer>(QString::fromLatin1(machine), server->dataPort(), proxyPort);
    }
};

} // namespace

// Follows a patient, an appointment, a note and files from A to B, an edit back from B to A, then
// a deletion. The order of the passes matters throughout: the sender's pass has to end before the
// receiver's starts, or there is nothing to collect yet.
TEST_F(TwoComputersTest, ChangesTravelBothWaysWithFilesAndDeletions)
{
    auto a = computer("A");
    auto b = computer("B");
    // Without a manual time the background pass only asks for one.
    EXPECT_FALSE(a->backgroundPass());
    EXPECT_TRUE(a->statusLines().join(u'\n').contains(QStringLiteral("Realice Primero una sincro normal!!")));
    ASSERT_TRUE(a->manualPass(true));
    ASSERT_TRUE(b->manualPass(true));

    a->put(12000001, Patient(QStringLiteral("Ana")));
    a->put(19000001, QStringLiteral("|Ref:12000001|Cita:46010,5|Texto:revisión|"));
    // A bar inside a value is written "<124>" in the record text.
    a->put(13000001, QStringLiteral("|Ref:12000001|Tabla:Nota|Fecha:46000|Texto:uno<124>dos|"));
    a->writeFile(QStringLiteral("Datos/12000001_NOTAS.TXE"), "notas de Ana");
    ASSERT_TRUE(a->backgroundPass());
    // The argument names the patient open on B, which is what lets the pass leave the mark read
    // further down.
    ASSERT_TRUE(b->backgroundPass(12000001));
    EXPECT_EQ(b->item(12000001, "Nombre"), QStringLiteral("Ana"));
    EXPECT_EQ(b->item(19000001, "Texto"), QStringLiteral("revisión"));
    EXPECT_EQ(b->get(13000001), a->get(13000001));
    EXPECT_TRUE(b->get(13000001).contains(QStringLiteral("Texto:uno<124>dos|")));
    EXPECT_EQ(b->file(QStringLiteral("Datos/12000001_NOTAS.TXE")), QStringLiteral("notas de Ana"));
    // The open patient was changed by the pass.
    // Only the patient it names takes the mark, and only once.
    EXPECT_EQ(b->sync->takeIdRegistroConCambios(12000002), 0);
    // Reading the mark also clears it. The question about another patient comes first to show that
    // a mismatch returns 0 without using the mark up.
    EXPECT_EQ(b->sync->takeIdRegistroConCambios(12000001), 12000001);
    EXPECT_EQ(b->sync->takeIdRegistroConCambios(12000001), 0);
    // Taken texts keep the stamp they were written with.
    EXPECT_EQ(b->item(12000001, "FechaRecUtc"), a->item(12000001, "FechaRecUtc"));

    // The stored text is fetched and one field replaced in it, so the other fields go back
    // unchanged with the edit.
    QString edited = b->get(12000001);
    SetRegStr(edited, QStringLiteral("Nombre"), QStringLiteral("Ana María"));
    b->put(12000001, edited);
    b->writeFile(QStringLiteral("Datos/12000001_FotoFicha.jpg"), "foto");
    ASSERT_TRUE(b->backgroundPass());
    ASSERT_TRUE(a->backgroundPass());
    EXPECT_EQ(a->item(12000001, "Nombre"), QStringLiteral("Ana María"));
    EXPECT_EQ(a->file(QStringLiteral("Datos/12000001_FotoFicha.jpg")), QStringLiteral("foto"));

    ASSERT_TRUE(a->facade->DeleteReg(QStringLiteral("19000001")));
    ASSERT_TRUE(a->backgroundPass());
    ASSERT_TRUE(b->backgroundPass());
    EXPECT_TRUE(b->get(19000001).isEmpty());
    // The deletion that arrives does not destroy the text on B: it leaves the main table and is
    // kept once among the deleted records.
    EXPECT_EQ(b->count(QStringLiteral("Borrados"), 19000001, 19000001), 1);

    // A further pass on either side finds nothing new and changes nothing.
    const QStringList before = b->texts(1, 99999999);
    ASSERT_TRUE(b->backgroundPass());
    ASSERT_TRUE(a->backgroundPass());
    EXPECT_EQ(b->texts(1, 99999999), before);
    // Equal lists mean that neither computer has a record in this range that the other lacks, and
    // that the texts agree as well.
    EXPECT_EQ(a->texts(12000000, 19999999), b->texts(12000000, 19999999));
}

// Two computers change the same field of the same patient before either synchronises, and a third
// that changed nothing must end with the same answer.
TEST_F(TwoComputersTest, ConcurrentEditsResolveTheSameWayOnEveryComputer)
{
    auto a = computer("A");
    auto b = computer("B");
    auto c = computer("C");
    a->put(12000002, Patient(QStringLiteral("Eva")));
    ASSERT_TRUE(a->manualPass(true));
    ASSERT_TRUE(b->manualPass(true));
    ASSERT_TRUE(c->manualPass(true));
    ASSERT_EQ(c->item(12000002, "Nombre"), QStringLiteral("Eva"));

    QString onA = a->get(12000002);
    SetRegStr(onA, QStringLiteral("Apellidos"), QStringLiteral("desde A"));
    a->put(12000002, onA);
    // Separates the stamps of the two edits, so that B's is clearly the later one. Without the
    // pause both could fall in the same instant and the expected winner would be open.
    QThread::msleep(5);
    QString onB = b->get(12000002);
    SetRegStr(onB, QStringLiteral("Apellidos"), QStringLiteral("desde B"));
    b->put(12000002, onB);

    // B goes first on purpose: A's older edit reaches the server after B's newer one, so a rule of
    // "last to arrive wins" would end in "desde A". The second round carries the settled text to
    // whoever passed too early in the first.
    for (int round = 0; round < 2; ++round)
        for (Computer* pc : {b.get(), a.get(), c.get()})
            ASSERT_TRUE(pc->backgroundPass());
    for (Computer* pc : {a.get(), b.get(), c.get()})
        EXPECT_EQ(pc->item(12000002, "Apellidos"), QStringLiteral("desde B"));
}

// A sends first and so keeps 12000007. B's patient has to move to a new id, and everything that
// points to it has to follow: references, the file name inside the attachment record, and the
// files on disk.
TEST_F(TwoComputersTest, AnIdCollisionIsRelocatedWithItsAttachments)
{
    auto a = computer("A");
    auto b = computer("B");
    ASSERT_TRUE(a->manualPass(true));
    ASSERT_TRUE(b->manualPass(true));
    // Both computers made patient 12000007 while apart, each with an attachment.
    a->put(12000007, Patient(QStringLiteral("Alba")));
    a->put(13000007, QStringLiteral("|Ref:12000007|Tabla:Adjunto|Fecha:46000|File:12000007_a.pdf|"));
    a->writeFile(QStringLiteral("Datos/12000007_a.pdf"), "pdf de Alba");
    a->writeFile(QStringLiteral("Datos/12000007_NOTAS.TXE"), "notas de Alba");
    b->put(12000007, Patient(QStringLiteral("Bruno")));
    b->put(13000008, QStringLiteral("|Ref:12000007|Tabla:Adjunto|Fecha:46001|File:12000007_b.pdf|"));
    b->put(19000008, QStringLiteral("|Ref:12000007|Cita:46011|Texto:Bruno|"));
    b->writeFile(QStringLiteral("Datos/12000007_b.pdf"), "pdf de Bruno");
    b->writeFile(QStringLiteral("Datos/12000007_NOTAS.TXE"), "notas de Bruno");

    // A claims the id on the server, B then meets the collision, moves its own patient and sends
    // it, and A's second pass collects the moved one.
    ASSERT_TRUE(a->backgroundPass());
    ASSERT_TRUE(b->backgroundPass());
    ASSERT_TRUE(a->backgroundPass());

    EXPECT_EQ(b->item(12000007, "Nombre"), QStringLiteral("Alba"));
    // The new id is not known beforehand, so it is looked up by name. The list comes back as ids
    // between bars, hence the split that drops empty parts; exactly one hit also shows that no
    // copy of Bruno stayed behind.
    const QStringList patients = b->facade->GetList(12, 0, QStringLiteral("Bruno"), QStringLiteral("Id"), QString())
                                     .split(u'|', Qt::SkipEmptyParts);
    ASSERT_EQ(patients.size(), 1);
    const QString moved = patients.first();
    EXPECT_NE(moved, QStringLiteral("12000007"));
    for (Computer* pc : {a.get(), b.get()}) {
        SCOPED_TRACE(pc == a.get() ? "A" : "B");
        EXPECT_EQ(pc->item(12000007, "Nombre"), QStringLiteral("Alba"));
        EXPECT_EQ(pc->item(moved.toLongLong(), "Nombre"), QStringLiteral("Bruno"));
        EXPECT_EQ(pc->item(13000008, "Ref"), moved);
        // The id at the start of the file name changes with the patient: "12000007_b.pdf" becomes
        // the new id followed by "_b.pdf".
        EXPECT_EQ(pc->item(13000008, "File"), moved + QStringLiteral("_b.pdf"));
        EXPECT_EQ(pc->item(19000008, "Ref"), moved);
        EXPECT_EQ(pc->item(13000007, "Ref"), QStringLiteral("12000007"));
        EXPECT_EQ(pc->file(QStringLiteral("Datos/") + moved + QStringLiteral("_b.pdf")), QStringLiteral("pdf de Bruno"));
        EXPECT_EQ(pc->file(QStringLiteral("Datos/") + moved + QStringLiteral("_NOTAS.TXE")), QStringLiteral("notas de Bruno"));
        // Both patients had a notes file of the same name, so this and the line above would fail
        // if one had overwritten the other during the move.
        EXPECT_EQ(pc->file(QStringLiteral("Datos/12000007_NOTAS.TXE")), QStringLiteral("notas de Alba"));
        EXPECT_EQ(pc->file(QStringLiteral("Datos/12000007_a.pdf")), QStringLiteral("pdf de Alba"));
    }
}

// Repeats interrupted passes until they complete, then compares the two computers record by
// record. Lost work would lower the counts; a record sent again after a cut and stored under a
// second id would raise them.
TEST_F(TwoComputersTest, PassesCutOffAtRandomPointsLoseAndDuplicateNothing)
{
    auto a = computer("A");
    auto b = computer("B");
    ASSERT_TRUE(a->manualPass(true));
    ASSERT_TRUE(b->manualPass(true));
    // A works offline: 250 patients, some with notes; B changes some of its own.
    for (int i = 1; i <= 250; ++i) {
        a->put(12100000 + i, Patient(QStringLiteral("A%1").arg(i)));
        // Patients 50, 100, 150, 200 and 250 get notes of 20000 equal letters. The letter depends
        // on the patient (50 % 26 = 24 gives 'y', 100 % 26 = 22 gives 'w'), so swapped or
        // truncated files show up.
        if (i % 50 == 0)
            a->writeFile(QStringLiteral("Datos/%1_NOTAS.TXE").arg(12100000 + i), QByteArray(20000, char('a' + i % 26)));
    }
    for (int i = 1; i <= 120; ++i)
        b->put(12200000 + i, Patient(QStringLiteral("B%1").arg(i)));

    // Their passes go through a relay that cuts each connection after a
    // random number of bytes; the passes are repeated until they complete.
    QRandomGenerator random(7);
    // The proxy asks for allowances from its own threads, and the generator is not made for
    // simultaneous use.
    std::mutex randomLock;
    // Declared after the generator and the lock, so it is destroyed first and its threads have
    // ended before the things they refer to go.
    CuttingProxy proxy(server->dataPort(), [&] {
        std::lock_guard lock(randomLock);
        // `bounded` excludes its limit, so the allowance lies between 200 and 60199 bytes: from a
        // cut very early in a connection to one well into the data.
        return qint64(200 + random.bounded(60000));
    });
    for (Computer* pc : {a.get(), b.get()}) {
        // Works on a copy of the current settings and hands the whole back, so nothing but the
        // port changes.
        auto s = *pc->sync->settings();
        s.serverPort = proxy.port;
        pc->sync->setSettings(s);
    }
    bool aDone = false;
    bool bDone = false;
    // A computer that has completed a pass is not run again, and the limit of 200 tries turns a
    // pass that never gets further into a failure instead of an endless loop.
    for (int tries = 0; tries < 200 && !(aDone && bDone); ++tries) {
        if (!aDone)
            aDone = a->backgroundPass();
        if (!bDone)
            bDone = b->backgroundPass();
    }
    ASSERT_TRUE(aDone && bDone);
    // Without a single cut the test would have shown nothing about interruptions.
    EXPECT_GT(proxy.cuts.load(), 0);
    // Then a direct pass each to collect what the other sent meanwhile.
    for (Computer* pc : {a.get(), b.get()}) {
        auto s = *pc->sync->settings();
        s.serverPort = server->dataPort();
        pc->sync->setSettings(s);
    }
    // A's first pass collects what B sent, B's collects what A sent, and A's second picks up
    // anything B still had to send.
    ASSERT_TRUE(a->backgroundPass());
    ASSERT_TRUE(b->backgroundPass());
    ASSERT_TRUE(a->backgroundPass());
    // 250 patients from A and 120 from B, each present exactly once.
    EXPECT_EQ(a->count(QStringLiteral("Main"), 12000001, 12999999), 370);
    EXPECT_EQ(b->count(QStringLiteral("Main"), 12000001, 12999999), 370);
    EXPECT_EQ(a->texts(12000001, 12999999), b->texts(12000001, 12999999));
    // Subtracting the remainder rounds down to a full thousand, so this holds for fewer than 1000
    // records: 372 gives 0, while 1200 would give 1000 and fail.
    EXPECT_EQ(store->recordCount(Account) - store->recordCount(Account) % 1000, 0); // sanity: a small account
    for (int i = 50; i <= 250; i += 50)
        EXPECT_EQ(b->file(QStringLiteral("Datos/%1_NOTAS.TXE").arg(12100000 + i)),
                  QString(20000, QChar(u'a' + i % 26)));
}

// An exception in the store while a batch is being written must make the pass report failure, and
// the following pass must deliver all the patients without doubles.
TEST_F(TwoComputersTest, AFailingBatchOnTheServerStoresNothingAndTheNextPassCompletes)
{
    auto a = computer("A");
    auto b = computer("B");
    ASSERT_TRUE(a->manualPass(true));
    ASSERT_TRUE(b->manualPass(true));
    for (int i = 1; i <= 150; ++i)
        a->put(12300000 + i, Patient(QStringLiteral("P%1").arg(i)));
    // The server fails half-way through storing the second batch.
    std::atomic<int> stored{0};
    // Counts across batches, not within one, and the equality is met a single time, so the hook
    // throws once. The counter is atomic because the hook runs on the server's side while the test
    // waits.
    store->afterBatchRecord = [&](int, int) {
        if (++stored == 150)
            throw std::runtime_error("server down");
    };
    EXPECT_FALSE(a->backgroundPass());
    // Besides ending the fault, this drops a hook that refers to a local variable; it must not
    // stay in the store after the test returns.
    store->afterBatchRecord = nullptr;
    ASSERT_TRUE(a->backgroundPass());
    ASSERT_TRUE(b->backgroundPass());
    EXPECT_EQ(b->count(QStringLiteral("Main"), 12300001, 12399999), 150);
}

// A send-only computer passes on its patients under a made-up name while its own records stay as
// they were.
TEST_F(TwoComputersTest, SendOnlyComputerSendsAnonymisedPatientsAndTakesNothing)
{
    auto a = computer("A");
    auto b = computer("B");
    // The flag has to be set before B's first pass; otherwise that pass would already take A's
    // patient and send Berta under her real name.
    auto s = *b->sync->settings();
    s.sendOnly = true;
    b->sync->setSettings(s);
    a->put(12000031, Patient(QStringLiteral("Ana")));
    ASSERT_TRUE(a->manualPass(true));
    b->put(12000032, Patient(QStringLiteral("Berta")));
    ASSERT_TRUE(b->manualPass(true));
    // Send-only runs no background pass.
    EXPECT_FALSE(b->sync->requestBackgroundPass(0));
    // A had sent this patient before B's pass, so it was there to be taken and its absence comes
    // from the setting.
    EXPECT_TRUE(b->get(12000031).isEmpty());
    EXPECT_EQ(b->item(12000032, "Nombre"), QStringLiteral("Berta"));
    ASSERT_TRUE(a->backgroundPass());
    // The name is replaced by "INS-" and the record's id, and the surname is emptied. The previous
    // check on B shows that this is done to what is sent, not to the local record.
    EXPECT_EQ(a->item(12000032, "Nombre"), QStringLiteral("INS-12000032"));
    EXPECT_EQ(a->item(12000032, "Apellidos"), QString());
}

// Covers both ways of holding back the background worker: the explicit pause, and the one a manual
// pass brings with it.
TEST_F(TwoComputersTest, ABackgroundPassGivesWayToAManualPass)
{
    auto a = computer("A");
    ASSERT_TRUE(a->manualPass(true));
    for (int i = 1; i <= 30; ++i)
        a->put(12400000 + i, Patient(QStringLiteral("P%1").arg(i)));
    // Paused (a manual pass or the import is running): the pass gives up and
    // stores no new time.
    const TDateTime before = a->sync->lastSyncTime();
    a->sync->setBackgroundPaused(true);
    EXPECT_FALSE(a->backgroundPass());
    EXPECT_EQ(a->sync->lastSyncTime(), before);
    EXPECT_EQ(store->recordCount(Account), 1); // only the manual time's record
    a->sync->setBackgroundPaused(false);
    // The 30 patients still go out now because the refused pass left the last time where it was;
    // had it moved forward, they would have counted as already sent. With the manual time's record
    // that makes 31.
    ASSERT_TRUE(a->backgroundPass());
    EXPECT_GT(a->sync->lastSyncTime(), before);
    EXPECT_EQ(store->recordCount(Account), 31);
    // A manual pass pauses the background worker for its length.
    EXPECT_TRUE(a->sync->requestManualPass(false));
    // The manual pass runs on its own worker and may already be over here, so the check accepts
    // either a pause in force or a pass that has ended.
    EXPECT_TRUE(a->sync->backgroundPaused() || !a->sync->manualRunning());
    // Asks first and looks second: the failure is a background request accepted while the manual
    // pass is still running.
    EXPECT_FALSE(a->sync->requestBackgroundPass(0) && a->sync->manualRunning());
    // Both workers must be idle before the last check, since the pause is lifted only once the
    // manual pass is through.
    a->sync->manual().waitIdle(60000);
    a->sync->background().waitIdle(60000);
    EXPECT_FALSE(a->sync->backgroundPaused());
}

// Drives the probe through its outcomes in a fixed order, because the interval it asks for depends
// on what the previous probe met: a good reply after a failure differs from one after a good
// reply.
TEST_F(TwoComputersTest, ThePresenceProbe)
{
    auto a = computer("A");
    std::vector<CloudProbeOutcome> outcomes;
    a->sync->onProbeDone = [&](const CloudProbeOutcome& o) { outcomes.push_back(o); };
    // Applies the settings, runs one probe to its end and returns a copy of the newest outcome.
    // Waiting for idle comes before reading `outcomes`, which the callback fills; the settings
    // stay in force after the return.
    auto probe = [&](const SyncSettingsSnapshot& s) {
        a->sync->setSettings(s);
        EXPECT_TRUE(a->sync->requestProbe(0));
        EXPECT_TRUE(a->sync->probe().waitIdle(20000));
        return outcomes.back();
    };
    const SyncSettingsSnapshot good = *a->sync->settings();
    // No account: nothing is sent.
    SyncSettingsSnapshot none = good;
    none.account.clear();
    CloudProbeOutcome o = probe(none);
    EXPECT_EQ(o.aBajar, -1);
    EXPECT_EQ(o.interval, CloudProbeOutcome::Interval::Keep);
    EXPECT_EQ(server->openConnections(), 0);
    // A failed connection lengthens the interval by 10 s.
    SyncSettingsSnapshot down = good;
    // No server is expected to listen on port 1, so the connection attempt fails.
    down.serverPort = 1;
    o = probe(down);
    EXPECT_EQ(o.interval, CloudProbeOutcome::Interval::AddTenSeconds);
    EXPECT_FALSE(o.ultimoFueOk);
    // The first good reply brings it back to 1 s; later ones leave it alone.
    a->put(12000041, Patient(QStringLiteral("Ana")));
    // The last probe left the settings pointing at the dead port, so they must be restored before
    // the manual pass.
    a->sync->setSettings(good);
    ASSERT_TRUE(a->manualPass(true));
    o = probe(good);
    EXPECT_EQ(o.interval, CloudProbeOutcome::Interval::OneSecond);
    EXPECT_TRUE(o.ultimoFueOk);
    EXPECT_EQ(o.aBajar, 2); // the patient and the manual time's record arrived after time 0
    o = probe(good);
    EXPECT_EQ(o.interval, CloudProbeOutcome::Interval::Keep);
    // Still 2 after a second probe: a probe counts what is waiting but does not take it.
    EXPECT_EQ(a->sync->aBajar(), 2);
}

// The slow stamp is older than B's last pass, so choosing what to send purely by "stamped after
// the last pass" would leave this record behind for good.
TEST_F(TwoComputersTest, AComputerWhoseClockIsFourMinutesSlowLosesNothing)
{
    auto a = computer("A");
    auto b = computer("B");
    ASSERT_TRUE(a->manualPass(true));
    ASSERT_TRUE(b->manualPass(true));
    ASSERT_TRUE(b->backgroundPass());
    // Written after B's last pass, but stamped by a clock 4 minutes behind.
    QString slow = Patient(QStringLiteral("Lenta"));
    // Times are counted in days, and a day has 1440 minutes, so 4.0 / 1440.0 is four minutes. The
    // record is then posted through the facade with this stamp already in its text.
    SetRegFloat(slow, QStringLiteral("FechaRecUTC"), NowUtc() - 4.0 / 1440.0);
    ASSERT_TRUE(b->facade->PostReg(QStringLiteral("12000051"), slow, true));
    ASSERT_TRUE(b->backgroundPass());
    ASSERT_TRUE(a->backgroundPass());
    EXPECT_EQ(a->item(12000051, "Nombre"), QStringLiteral("Lenta"));
}

// A full pass creates a record for a file that fits the masks, and the file travels with it.
// "Listado.QBK" fits; "otro.txt" in the same folder does not and must stay at home.
TEST_F(TwoComputersTest, AFullPassRegistersTheFilesOfTheMasksOnceAndTheyTravel)
{
    auto a = computer("A");
    auto b = computer("B");
    QDir(a->root.path()).mkpath(QStringLiteral("Recursos"));
    a->writeFile(QStringLiteral("Recursos/Listado.QBK"), "columnas");
    a->writeFile(QStringLiteral("Recursos/otro.txt"), "no viaja");
    ASSERT_TRUE(a->manualPass(true));
    // The second pass meets the same file again; the count of 1 below shows that it does not
    // register it anew.
    ASSERT_TRUE(a->manualPass(true));
    EXPECT_EQ(a->count(QStringLiteral("Main"), 26000001, 26999999), 1);
    ASSERT_TRUE(b->manualPass(true));
    EXPECT_EQ(b->file(QStringLiteral("Recursos/Listado.QBK")), QStringLiteral("columnas"));
    EXPECT_EQ(b->file(QStringLiteral("Recursos/otro.txt")), QStringLiteral("<missing>"));
    // What arrives is owner-only on the receiving computer, as its folder.
    const QDir broot(b->root.path());
    // In Qt's permission bits 0x0070 is the group and 0x0007 everyone else. 0x6600 masked gives 0
    // and passes; 0x6644 would leave 0x0044 and fail.
    EXPECT_EQ(QFile::permissions(broot.filePath(QStringLiteral("Recursos/Listado.QBK"))) & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(broot.filePath(QStringLiteral("Recursos"))) & 0x0077, QFileDevice::Permissions());
}

TEST_F(TwoComputersTest, AnErrorInsideABackgroundPassLeavesTheWorkerAlive)
{
    auto a = computer("A");
    ASSERT_TRUE(a->manualPass(true));
    a->put(12000061, Patient(QStringLiteral("Ana")));
    // Makes the engine throw at the point where it asks whether to stop, which puts the error
    // inside a running pass. The worker has to turn it into a failed pass and a status line, and
    // then accept further work.
    a->sync->background().configureEngine = [](SyncEngine& engine) {
        engine.shouldStop = []() -> bool { throw SyncError(QStringLiteral("E520dsn: Error Message")); };
    };
    EXPECT_FALSE(a->backgroundPass());
    EXPECT_TRUE(a->statusLines().join(u'\n').contains(QStringLiteral("E520dsn")));
    // Removed so that the next pass, which shows the worker still usable, runs without the fault.
    a->sync->background().configureEngine = nullptr;
    // With the option "Debug" every line tells the time since the previous one and the worker.
    auto s = *a->sync->settings();
    s.debug = true;
    a->sync->setSettings(s);
    // Earlier lines were written without the option and would not match the pattern.
    a->lines.clear();
    ASSERT_TRUE(a->backgroundPass());
    EXPECT_EQ(store->recordCount(Account), 2);
    const QStringList lines = a->statusLines();
    // With no lines the loop below would check nothing and pass.
    ASSERT_FALSE(lines.isEmpty());
    // Matches a start such as "(+12 ms) TH0003 ": the milliseconds may have any number of digits,
    // the number after TH has exactly four.
    const QRegularExpression debugLine(QStringLiteral("^\\(\\+\\d+ ms\\) TH\\d{4} "));
    for (const QString& line : lines)
        EXPECT_TRUE(debugLine.match(line).hasMatch()) << line.toStdString();
}

// Stops the server while a batch is half stored, then brings it back on the same store. The half
// batch must have left no trace, and the client must send it again in full.
TEST_F(TwoComputersTest, TheServerStoppedInTheMiddleOfABatchLosesNothing)
{
    auto a = computer("A");
    auto b = computer("B");
    ASSERT_TRUE(a->manualPass(true));
    ASSERT_TRUE(b->manualPass(true));
    for (int i = 1; i <= 150; ++i)
        a->put(12500000 + i, Patient(QStringLiteral("S%1").arg(i)));
    // Two flags for a handshake: `inBatch` tells the test that the server has reached the chosen
    // record, and `killing` lets the server go on from there.
    std::atomic<bool> inBatch{false};
    std::atomic<bool> killing{false};
    store->afterBatchRecord = [&](int stored, int) {
        // The exchange lets only the first arrival at record 50 wait and throw; a batch sent again
        // would pass through.
        if (stored == 50 && !inBatch.exchange(true)) {
            while (!killing)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            throw std::runtime_error("killed");
        }
    };
    // Only requested, not waited for: the pass will hang in the hook, and the test needs this
    // thread free to stop the server.
    ASSERT_TRUE(a->sync->requestBackgroundPass(0));
    for (int i = 0; i < 20000 && !inBatch; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(inBatch) << a->statusLines().join(u'\n').right(3000).toStdString();
    // Taken before the stop, because the computers go on using this port and the new server has to
    // listen there.
    const quint16 port = server->dataPort();
    // Stopping runs on a thread of its own because the batch is still held in the hook. If
    // `stop()` waits for that work, calling it here would never reach the line that releases it.
    std::thread stopper([&] { server->stop(); });
    killing = true;
    stopper.join();
    ASSERT_TRUE(a->sync->background().waitIdle(30000));
    EXPECT_NE(a->sync->background().lastEnd.load(), int(SyncEngine::PassEnd::Done));
    // Only the two computers' manual times.
    EXPECT_EQ(store->recordCount(Account), 2);

    // The server comes back on the same port.
    store->afterBatchRecord = nullptr;
    server::ServerConfig config;
    config.dataFolder = dir.path();
    config.dataPort = port;
    config.security = Tls().security;
    // The store object is the same one as before, so the new server starts from what the stopped
    // one had really kept.
    server = std::make_unique<server::DataServer>(config, store);
    ASSERT_TRUE(server->start());
    bool done = false;
    // Allows a few attempts, as the first pass after the break may still fail.
    for (int tries = 0; tries < 3 && !done; ++tries)
        done = a->backgroundPass();
    ASSERT_TRUE(done);
    ASSERT_TRUE(b->backgroundPass());
    EXPECT_EQ(b->count(QStringLiteral("Main"), 12500001, 12599999), 150);
    // 150 patients and the two manual times; anything stored from the broken batch and then sent
    // again under another id would raise this.
    EXPECT_EQ(store->recordCount(Account), 152);
}

// "Admin" and "admin" count as the same user despite the capital, so one of the two records has to
// give way. Marta exists only on B and must survive on both.
TEST_F(TwoComputersTest, AUserMadeOnBothComputersEndsAsOne)
{
    auto a = computer("A");
    auto b = computer("B");
    // Each computer made its own first administrator, under its own id.
    a->put(11000002, QStringLiteral("|Nombre:Admin|Privilegios:AGEPD|Clave:a|"));
    b->put(11000009, QStringLiteral("|Nombre:admin|Privilegios:AGEPD|Clave:b|"));
    b->put(11000005, QStringLiteral("|Nombre:Marta|Privilegios:G|"));
    // In the first round A sends its user, then B meets the double and sends Marta; A needs the
    // second round to receive her.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(a->manualPass(true));
        ASSERT_TRUE(b->manualPass(true));
    }
    for (Computer* pc : {a.get(), b.get()}) {
        EXPECT_EQ(pc->count(QStringLiteral("Main"), 11000000, 11999999), 2);
        // A's record reached the server first and is the one kept, with its own Clave, also on B.
        EXPECT_EQ(pc->item(11000002, "Clave"), QStringLiteral("a"));
        EXPECT_TRUE(pc->get(11000009).isEmpty());
        EXPECT_EQ(pc->item(11000005, "Nombre"), QStringLiteral("Marta"));
    }
    // The doubled user's text is kept with the deleted records.
    EXPECT_EQ(b->count(QStringLiteral("Borrados"), 11000009, 11000009), 1);
}
