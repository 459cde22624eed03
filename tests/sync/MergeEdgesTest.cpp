// Records and files changed on two computers between passes, through our
// server on loopback (on either store): a pass whose answer is lost after
// the server stored the batch, a computer whose clock runs ahead, an
// attachment named anew on the side whose text is older, notes changed on
// both computers, the bounded tables of losing versions, and the working
// layouts that each computer keeps for itself.

#include "SyncComputers.h"

#include "core/DateText.h"
#include "patients/PatientNotes.h"
#include "sync/RecordStoreSide.h"
#include "sync/ServerSide.h"
#include "sync/TxData.h"

#include <QTextDocument>

using namespace synctest;
using syncrules::StampOf;

namespace {

constexpr qint64 P = 12000031;

QString Patient(const QString& nombre)
{
    return QStringLiteral("|Nombre:") + nombre + QStringLiteral("|Apellidos:Prueba|FechaNacimiento:30000|");
}

// Sets one item of the record and writes it as a change made on the computer.
void Edit(Computer& pc, qint64 id, const char* item, const QString& value)
{
    QString text = pc.get(id);
    SetRegStr(text, QLatin1String(item), value);
    pc.put(id, text);
}

// The server's side as the engine uses it, whose sending of the changes is
// cut off: after the server stored them and before its answer (what a kill
// of this computer, or a connection lost between the two, leaves), or
// before they reach the server.
class SendingCutOff : public SyncRemoteSide
{
public:
    SendingCutOff(SyncRemoteSide& real, bool reachesServer) : m_real(real), m_reaches(reachesServer) {}
    QString getLine(qint64 id) override { return m_real.getLine(id); }
    bool postLine(qint64 id, const QString& text) override { return m_real.postLine(id, text); }
    QList<qint64> lastSyncRecordIds(const QString& pcid) override { return m_real.lastSyncRecordIds(pcid); }
    qint64 nextId(qint64 block) override { return m_real.nextId(block); }
    TDateTime nowUtc() override { return m_real.nowUtc(); }
    QString findChangesRT(TDateTime cutoff, qint64 first, qint64 last, QByteArray& block) override
    {
        return m_real.findChangesRT(cutoff, first, last, block);
    }
    QString findChangesByTime(TDateTime cutoff, qint64 offset, int page, QByteArray& block) override
    {
        return m_real.findChangesByTime(cutoff, offset, page, block);
    }
    QString readingRegs(const QByteArray& request, QByteArray& block) override { return m_real.readingRegs(request, block); }
    QString sendingChanges(const QByteArray& records) override
    {
        if (m_reaches)
            reply = m_real.sendingChanges(records);
        throw SyncRemoteFailure{QStringLiteral("connection lost")};
    }
    qint32 fileAge(const QString& path) override { return m_real.fileAge(path); }
    bool setFileAge(const QString& path, qint32 age) override { return m_real.setFileAge(path, age); }
    bool download(const QString& path, QByteArray& bytes) override { return m_real.download(path, bytes); }
    bool upload(const QString& path, const QByteArray& bytes) override { return m_real.upload(path, bytes); }

    QString reply;

private:
    SyncRemoteSide& m_real;
    bool m_reaches;
};

QByteArray NoteBytes(const QString& text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return PatientNotes::Encode(doc);
}

QString NoteText(const QByteArray& bytes)
{
    QTextDocument doc;
    PatientNotes::Decode(bytes, doc);
    return doc.toPlainText();
}

// A small PDF, as an attachment is.
QByteArray Pdf(const char* text)
{
    return QByteArray("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                      "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n% ")
           + text + "\ntrailer<</Root 1 0 R>>\n%%EOF\n";
}

class MergeEdgesTest : public ServerTest
{
protected:
    std::unique_ptr<Computer> computer(const char* machine)
    {
        return std::make_unique<Computer>(QString::fromLatin1(machine), server->dataPort());
    }
    // Two computers that share patient P.
    void SetUp() override
    {
        ServerTest::SetUp();
        a = computer("A");
        b = computer("B");
        a->put(P, Patient(QStringLiteral("Ana")));
        ASSERT_TRUE(a->manualPass(true));
        ASSERT_TRUE(b->manualPass(true));
        ASSERT_EQ(b->item(P, "Nombre"), QStringLiteral("Ana"));
    }
    QByteArray bytes(Computer& pc, const QString& relative)
    {
        QFile f(QDir(pc.root.path()).filePath(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString agreedOn(Computer& pc, qint64 id)
    {
        return pc.data->Db().scalar(QStringLiteral("SELECT Campos FROM SyncAgreed WHERE Id = ?"), {id}).toString();
    }

    std::unique_ptr<Computer> a;
    std::unique_ptr<Computer> b;
};

} // namespace

TEST_F(MergeEdgesTest, AMergeWhoseSendingWasCutOffLeavesTheRightBaseForTheNextMerge)
{
    // The merged batch stored by the server with its answer lost, or lost
    // on its way to the server: either way A never hears of it.
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored, answer lost" : "lost before the server");
        const qint64 id = stored ? 12000041 : 12000042;
        a->put(id, Patient(QStringLiteral("Eva")));
        ASSERT_TRUE(a->manualPass());
        ASSERT_TRUE(b->manualPass());
        Edit(*b, id, "NIF", QStringLiteral("NIF-1"));
        ASSERT_TRUE(b->manualPass());
        Edit(*a, id, "Telefono", QStringLiteral("600111222"));
        const QString agreedBefore = agreedOn(*a, id);
        {
            RecordStoreSide local(*a->data, *a->facade, a->root.path());
            auto c = client();
            ServerSide real(*c);
            SendingCutOff remote(real, stored);
            SyncEngine engine(local, remote, syncrules::PcId(QStringLiteral("A"), a->root.path()), {});
            EXPECT_EQ(engine.RunPass(engine.GetFRUbyPcID()), SyncEngine::PassEnd::Failed);
            EXPECT_EQ(engine.counters.mergedItems, 1);
            if (stored) {
                EXPECT_TRUE(remote.reply.startsWith(QStringLiteral("Ok"))) << remote.reply.toStdString();
            }
        }
        // The agreed row is at the text before the pass, as a kill leaves it.
        EXPECT_EQ(agreedOn(*a, id), agreedBefore);
        ASSERT_TRUE(b->manualPass());
        EXPECT_EQ(b->item(id, "Telefono"), stored ? QStringLiteral("600111222") : QString());
        Edit(*b, id, "NIF", QStringLiteral("NIF-2"));
        ASSERT_TRUE(b->manualPass());
        Edit(*a, id, "Email", QStringLiteral("eva@example.es"));
        ASSERT_TRUE(a->manualPass());
        ASSERT_TRUE(b->manualPass());
        for (Computer* pc : {a.get(), b.get()}) {
            SCOPED_TRACE(pc == a.get() ? "A" : "B");
            EXPECT_EQ(pc->item(id, "NIF"), QStringLiteral("NIF-2"));
            EXPECT_EQ(pc->item(id, "Telefono"), QStringLiteral("600111222"));
            EXPECT_EQ(pc->item(id, "Email"), QStringLiteral("eva@example.es"));
        }
    }
}

TEST_F(MergeEdgesTest, AMergeIsNotUndoneByAComputerWhoseClockRunsAhead)
{
    // B's clock is 4 minutes ahead (within the clock check's allowance).
    QString onB = b->get(P);
    SetRegStr(onB, QStringLiteral("NIF"), QStringLiteral("12345678Z"));
    SetRegFloat(onB, QStringLiteral("FechaRecUTC"), NowUtc() + 4.0 / 1440.0);
    ASSERT_TRUE(b->facade->PostReg(QString::number(P), onB, true));
    Edit(*a, P, "Telefono", QStringLiteral("600111222"));
    for (int round = 0; round < 2; ++round)
        for (Computer* pc : {b.get(), a.get()})
            ASSERT_TRUE(pc->manualPass());
    for (Computer* pc : {a.get(), b.get()}) {
        SCOPED_TRACE(pc == a.get() ? "A" : "B");
        EXPECT_EQ(pc->item(P, "NIF"), QStringLiteral("12345678Z"));
        EXPECT_EQ(pc->item(P, "Telefono"), QStringLiteral("600111222"));
    }
    // The agreed text now carries a stamp ahead of A's clock; A's next edit,
    // stamped earlier by that clock, is still the change.
    Edit(*a, P, "Email", QStringLiteral("ana@example.es"));
    ASSERT_LT(StampOf(a->get(P)), StampOf(b->get(P)));
    ASSERT_TRUE(a->manualPass());
    ASSERT_TRUE(b->manualPass());
    for (Computer* pc : {a.get(), b.get()}) {
        SCOPED_TRACE(pc == a.get() ? "A" : "B");
        EXPECT_EQ(pc->item(P, "Email"), QStringLiteral("ana@example.es"));
        EXPECT_EQ(pc->item(P, "NIF"), QStringLiteral("12345678Z"));
    }
}

TEST_F(MergeEdgesTest, AnAttachmentNamedAnewOnTheOlderSideReachesBothAfterAMerge)
{
    // Whoever passes first, the merge happens on the other computer.
    for (const bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "A passes first" : "B passes first");
        const qint64 id = aFirst ? 13000031 : 13000032;
        const QString base = QString::number(id);
        a->put(id, QStringLiteral("|Ref:%1|Tabla:Adjunto|Fecha:46000|File:%2_uno.pdf|Texto:informe|").arg(P).arg(base));
        a->writeFile(QStringLiteral("Datos/") + base + QStringLiteral("_uno.pdf"), Pdf("uno"));
        ASSERT_TRUE(a->manualPass());
        ASSERT_TRUE(b->manualPass());
        ASSERT_EQ(bytes(*b, QStringLiteral("Datos/") + base + QStringLiteral("_uno.pdf")), Pdf("uno"));

        // A attaches a new file; B then edits the description.
        a->writeFile(QStringLiteral("Datos/") + base + QStringLiteral("_dos.pdf"), Pdf("dos"));
        Edit(*a, id, "File", base + QStringLiteral("_dos.pdf"));
        Edit(*b, id, "Texto", QStringLiteral("informe revisado"));
        Computer* first = aFirst ? a.get() : b.get();
        Computer* second = aFirst ? b.get() : a.get();
        ASSERT_TRUE(first->manualPass());
        ASSERT_TRUE(second->manualPass());
        ASSERT_TRUE(first->manualPass());
        for (Computer* pc : {a.get(), b.get()}) {
            SCOPED_TRACE(pc == a.get() ? "on A" : "on B");
            EXPECT_EQ(pc->item(id, "File"), base + QStringLiteral("_dos.pdf"));
            EXPECT_EQ(pc->item(id, "Texto"), QStringLiteral("informe revisado"));
            EXPECT_EQ(bytes(*pc, QStringLiteral("Datos/") + base + QStringLiteral("_dos.pdf")), Pdf("dos"));
        }
    }
}

TEST_F(MergeEdgesTest, NotesChangedOnBothComputersKeepBothVersionsOnBoth)
{
    const QString notes = QStringLiteral("Datos/") + QString::number(P) + QStringLiteral("_NOTAS.TXE");
    a->writeFile(notes, NoteBytes(QStringLiteral("primera nota")));
    Edit(*a, P, "Apellidos", QStringLiteral("Prueba"));
    ASSERT_TRUE(a->manualPass());
    ASSERT_TRUE(b->manualPass());
    ASSERT_EQ(NoteText(bytes(*b, notes)), QStringLiteral("primera nota"));

    // Both change the note; the patient's record goes with it. The two
    // writes fall within the same two seconds of file age, so they are
    // given their ages: B's is the newer.
    const auto write = [&](Computer& pc, const QString& text, int seconds) {
        pc.writeFile(notes, NoteBytes(text));
        QFile f(QDir(pc.root.path()).filePath(notes));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
        pc.put(P, pc.get(P));
    };
    write(*a, QStringLiteral("cambio en A: dieta sin gluten"), 10);
    write(*b, QStringLiteral("cambio en B: control en 15 días"), 20);
    ASSERT_TRUE(a->manualPass());
    ASSERT_TRUE(b->manualPass());
    ASSERT_TRUE(a->manualPass());

    const QString onB = NoteText(bytes(*b, notes));
    EXPECT_EQ(NoteText(bytes(*a, notes)), onB);
    // The newer version on top, the other under a dated line saying where
    // it was written.
    const qsizetype newer = onB.indexOf(QStringLiteral("cambio en B: control en 15 días"));
    const qsizetype line = onB.indexOf(QStringLiteral(">>> Versión de la nota cambiada a la vez en otro ordenador ("));
    const qsizetype older = onB.indexOf(QStringLiteral("cambio en A: dieta sin gluten"));
    EXPECT_EQ(newer, 0) << onB.toStdString();
    EXPECT_GT(line, newer) << onB.toStdString();
    EXPECT_GT(older, line) << onB.toStdString();
    // The pass that settled it says so in its log.
    EXPECT_TRUE(b->statusLines().join(u'\n').contains(
        QStringLiteral("Notas cambiadas en los dos lados, guardadas con las dos versiones: 1")))
        << b->statusLines().join(u'\n').right(2000).toStdString();

    // Settled: further passes change the note no more.
    const QByteArray settled = bytes(*a, notes);
    ASSERT_TRUE(b->manualPass());
    ASSERT_TRUE(a->manualPass());
    EXPECT_EQ(bytes(*a, notes), settled);
    EXPECT_EQ(bytes(*b, notes), settled);
}

TEST_F(MergeEdgesTest, LosingVersionsAreKeptForTheLatestMergesOfEachRecordOnly)
{
    RecordStoreSide local(*a->data, *a->facade, a->root.path());
    for (int k = 1; k <= 8; ++k) {
        local.keepMergeLoser(P, QStringLiteral("|Nombre:v%1|").arg(k));
        local.keepLosingFile(QStringLiteral("Datos\\12000031_NOTAS.TXE"), QByteArray::number(k), k);
    }
    local.keepMergeLoser(12000032, QStringLiteral("|Nombre:otro|"));
    const auto column = [&](const char* sql, qint64 id) {
        QStringList out;
        db::Query q(a->data->Db(), QLatin1String(sql), {id});
        while (q.next())
            out << q.text(0);
        return out;
    };
    EXPECT_EQ(column("SELECT Campos FROM SyncMergeLosers WHERE Id = ? ORDER BY Seq", P),
              (QStringList{QStringLiteral("|Nombre:v4|"), QStringLiteral("|Nombre:v5|"), QStringLiteral("|Nombre:v6|"),
                           QStringLiteral("|Nombre:v7|"), QStringLiteral("|Nombre:v8|")}));
    EXPECT_EQ(column("SELECT Campos FROM SyncMergeLosers WHERE Id = ?", 12000032), QStringList{QStringLiteral("|Nombre:otro|")});
    EXPECT_EQ(column("SELECT CAST(Bytes AS TEXT) FROM SyncLosingFiles WHERE Age > ? ORDER BY Seq", 0),
              (QStringList{QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                           QStringLiteral("8")}));
}

TEST_F(MergeEdgesTest, WorkingLayoutsStayOnTheirComputerAndAreNotReported)
{
    QDir(a->root.path()).mkpath(QStringLiteral("Recursos"));
    a->writeFile(QStringLiteral("Recursos/.QBK"), "columnas de trabajo");
    a->writeFile(QStringLiteral("Recursos/.QBI"), "informe de trabajo");
    a->writeFile(QStringLiteral("Recursos/Caja.QBK"), "columnas de caja");
    // A registration an earlier version made of a working layout.
    a->put(26000050, QStringLiteral("|File:Recursos\\.QBI|"));
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(a->manualPass(true));
        ASSERT_TRUE(b->manualPass(true));
    }
    EXPECT_EQ(b->file(QStringLiteral("Recursos/Caja.QBK")), QStringLiteral("columnas de caja"));
    EXPECT_EQ(b->file(QStringLiteral("Recursos/.QBK")), QStringLiteral("<missing>"));
    EXPECT_EQ(a->facade->GetList(26, 0, QStringLiteral("Recursos\\.QBK"), QStringLiteral("Id"), QString()), QString());
    for (Computer* pc : {a.get(), b.get()}) {
        SCOPED_TRACE(pc == a.get() ? "A" : "B");
        EXPECT_FALSE(pc->file(QStringLiteral("ERROR.LOG")).contains(QStringLiteral("Recursos\\.")))
            << pc->file(QStringLiteral("ERROR.LOG")).toStdString();
    }
}
