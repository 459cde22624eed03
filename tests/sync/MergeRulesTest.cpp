// The merge of one id and the pure rules, on a record store and an account
// in memory.

#include "SyncFakes.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "core/TextChecksums.h"
#include "shell/CloudCycle.h"
#include "shell/CloudStatusLog.h"
#include "sync/SyncEngine.h"
#include "sync/SyncRules.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace synctest;
using namespace syncrules;

namespace {

// A record text with a stamp (0: none) and an identity token (empty: none).
QString Rec(const QString& items, double stamp, const QString& dna)
{
    // The token and stamp go in after the caller's items, so a case's text reads the same in the
    // table whether or not it carries them. An empty token or a zero stamp adds no item, which is
    // how the case of a text without a token builds its input.
    QString t = items;
    if (!dna.isEmpty())
        SetRegStr(t, QStringLiteral("Dna"), dna);
    if (stamp != 0)
        SetRegFloat(t, QStringLiteral("FechaRecUTC"), stamp);
    return t;
}

QString Item(const QString& text, const char* name)
{
    // The checks compare this with QString(), which in Qt equals an empty string as well as a null
    // one. Such a check therefore does not tell a missing item from a blank one.
    return GetRegStr(text, QLatin1String(name));
}

// What one engine works on. The loops below make a new one for each row, so records, files and
// post counts do not carry over. Options are set before the engine is built with them.
struct World
{
    FakeLocal local;
    FakeRemote remote;
    SyncOptions options;
};

// One row of the decision table: the two texts handed to ResuelveId for an id, what to set up
// first and what must hold afterwards.
struct MergeCase
{
    const char* name;
    qint64 id;
    // May be left empty, since the loop tests it before calling. It runs after L has been stored,
    // so it can add to that record or replace it.
    std::function<void(World&)> arrange;
    // The text held here. An empty one stands for an id this computer does not have, and a
    // deletion has to be put in borrados by arrange, because the loop does not store it.
    QString L;
    // The server's text, empty when the server has none for the id.
    QString R;
    // Must be set: it is called without a test, and calling an empty std::function throws.
    std::function<void(World&, SyncEngine&)> check;
};

// Equal tokens mark two texts as the same record, whatever their items say. With unequal ones the
// content decides whether they conflict. The length of 22 matches what the engine gives a text
// that arrives without a token.
const QString DnaA = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA");
const QString DnaB = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBB");

} // namespace

TEST(MergeRulesTest, DecisionTable)
{
    // Serves both as the id under test and as the patient open on screen for every case, which the
    // appointment case relies on.
    const qint64 P = 12000001;
    const QString ana = QStringLiteral("|Nombre:Ana|Apellidos:Ruiz|FechaNacimiento:30000|");
    const QString luis = QStringLiteral("|Nombre:Luis|Apellidos:Gil|FechaNacimiento:31000|");
    // Stamps are days with a fraction, and the larger one is the newer text: 46000.3 beats
    // 46000.1. The lambdas capture the texts above by reference, so the table has to be run inside
    // this function.
    const QList<MergeCase> cases = {
        {"newer local text is sent, the server's never written", P, {}, Rec(ana, 46000.2, DnaA),
         Rec(ana, 46000.1, DnaA),
         [&](World& w, SyncEngine& e) {
             // An ASSERT returns from this lambda alone. A wrong size skips the remaining checks
             // of the case, which would index an empty list, and the loop goes on to the next
             // case.
             ASSERT_EQ(e.CdsCambiosAEnviar.size(), 1);
             EXPECT_EQ(e.CdsCambiosAEnviar[0].first, P);
             // The expected stamp goes through Rec too, so both sides have had the same conversion
             // to text and back and can be compared exactly.
             EXPECT_EQ(StampOf(e.CdsCambiosAEnviar[0].second), StampOf(Rec(ana, 46000.2, DnaA)));
             // Queuing a text for the server must not write it here again.
             EXPECT_EQ(w.local.posts, 0);
         }},
        {"newer server text is taken without a new stamp", P, {}, Rec(ana, 46000.1, DnaA),
         Rec(QStringLiteral("|Nombre:Ana María|"), 46000.3, DnaA),
         [&](World& w, SyncEngine& e) {
             // The server's text has lost the surname and the birth date, yet the equal tokens
             // make it the same record. It is taken in place and no id moves.
             EXPECT_TRUE(e.CdsCambiosAEnviar.isEmpty());
             EXPECT_EQ(Item(w.local.main[P], "Nombre"), QStringLiteral("Ana María"));
             // Writing the record with the current time instead would make the text just taken
             // look like a change made here, newer than the server's.
             EXPECT_DOUBLE_EQ(StampOf(w.local.main[P]), 46000.3);
         }},
        {"a server text unknown here is taken", P, {}, QString(), Rec(ana, 46000.3, DnaA),
         [&](World& w, SyncEngine&) { EXPECT_EQ(Item(w.local.main[P], "Nombre"), QStringLiteral("Ana")); }},
        {"different tokens, same patient in another case: the newer wins", P, {}, Rec(ana, 46000.1, DnaA),
         Rec(QStringLiteral("|Nombre:ANA|Apellidos:ruiz|FechaNacimiento:30000|"), 46000.3, DnaB),
         [&](World& w, SyncEngine& e) {
             // Ana and ANA, Ruiz and ruiz, and the same birth date count as one patient, so no new
             // id is made. The server's text replaces the local one whole, including its token.
             EXPECT_TRUE(e.CdsCambiosAEnviar.isEmpty());
             EXPECT_EQ(Item(w.local.main[P], "Dna"), DnaB);
         }},
        {"different patients: the local one moves with its references and files", P,
         [&](World& w) {
             // Six records of different kinds point at the patient through Ref, and 19000006
             // points at another patient as the control. The first also shows the id in its file
             // name and in free text, which have to be treated differently.
             w.local.main[13000005] = QStringLiteral("|Ref:12000001|Tabla:Foto|File:12000001_foto.jpg|Texto:ver 12000001|");
             w.local.main[19000005] = QStringLiteral("|Ref:12000001|Cita:46001|");
             w.local.main[15000005] = QStringLiteral("|Ref:12000001|Debe:10|");
             w.local.main[18000005] = QStringLiteral("|Ref:12000001|Fecha:46000|");
             w.local.main[22000005] = QStringLiteral("|Ref:12000001|IdCar:21000001|");
             w.local.main[24000005] = QStringLiteral("|Ref:12000001|IdCar:23000001|");
             w.local.main[19000006] = QStringLiteral("|Ref:12000002|Cita:46001|");
             // The photo is named by record 13000005, while the notes file is named by no record
             // here and is tied to the patient by the id in its name.
             w.local.files[QStringLiteral("Datos\\12000001_foto.jpg")] = {"jpg", 100};
             w.local.files[QStringLiteral("Datos\\12000001_NOTAS.TXE")] = {"notas", 100};
         },
         Rec(luis, 46000.1, DnaA), Rec(ana, 46000.3, DnaB),
         [&](World& w, SyncEngine& e) {
             // The new id expected from the fakes is the kind's base plus 777: 12000777 for this
             // patient, 17000777 for the laboratory parameter further down.
             const qint64 N = 12000777;
             // The server's patient keeps the disputed id, since other computers may already know
             // it by that id. The local one moves, and its own Id item has to follow.
             EXPECT_EQ(Item(w.local.main[P], "Nombre"), QStringLiteral("Ana"));
             EXPECT_EQ(Item(w.local.main[N], "Nombre"), QStringLiteral("Luis"));
             EXPECT_EQ(Item(w.local.main[N], "Id"), QStringLiteral("12000777"));
             // The call queues the moved patient alone. The six records whose Ref was rewritten
             // are changed in the local store but are not in this list.
             ASSERT_EQ(e.CdsCambiosAEnviar.size(), 1);
             EXPECT_EQ(e.CdsCambiosAEnviar[0].first, N);
             for (qint64 ref : {13000005, 19000005, 15000005, 18000005, 22000005, 24000005})
                 EXPECT_EQ(Item(w.local.main[ref], "Ref"), QStringLiteral("12000777")) << ref;
             EXPECT_EQ(Item(w.local.main[19000006], "Ref"), QStringLiteral("12000002"));
             // Only the reference items change, not other text that shows the id.
             EXPECT_EQ(Item(w.local.main[13000005], "Texto"), QStringLiteral("ver 12000001"));
             // The record's file name and the file itself must change together, or the attachment
             // would point at a name that no longer exists.
             EXPECT_EQ(Item(w.local.main[13000005], "File"), QStringLiteral("12000777_foto.jpg"));
             EXPECT_TRUE(w.local.files.contains(QStringLiteral("Datos\\12000777_foto.jpg")));
             EXPECT_FALSE(w.local.files.contains(QStringLiteral("Datos\\12000001_foto.jpg")));
             EXPECT_TRUE(w.local.files.contains(QStringLiteral("Datos\\12000777_NOTAS.TXE")));
             // The files reach the server under their new names within the same call, before the
             // queued patient text has been sent.
             EXPECT_TRUE(w.remote.files.contains(QStringLiteral("Datos\\12000777_NOTAS.TXE")));
             EXPECT_TRUE(w.remote.files.contains(QStringLiteral("Datos\\12000777_foto.jpg")));
         }},
        {"a users conflict changes nothing", 11000003, {}, Rec(QStringLiteral("|Nombre:pepe|"), 46000.1, DnaA),
         Rec(QStringLiteral("|Nombre:juan|"), 46000.3, DnaB),
         [&](World& w, SyncEngine& e) {
             // The names differ and the server's text is newer, but a user is neither moved to a
             // new id nor overwritten.
             EXPECT_TRUE(e.CdsCambiosAEnviar.isEmpty());
             EXPECT_EQ(w.local.posts, 0);
         }},
        {"consulting rooms never conflict: the newer wins", 20000003, {},
         Rec(QStringLiteral("|Nombre:Sala 1|"), 46000.1, DnaA), Rec(QStringLiteral("|Nombre:Sala A|"), 46000.3, DnaB),
         [&](World& w, SyncEngine&) { EXPECT_EQ(Item(w.local.main[20000003], "Nombre"), QStringLiteral("Sala A")); }},
        {"a newer local deletion travels as a deletion", 19000009,
         [&](World& w) { w.local.borrados[19000009] = Rec(QStringLiteral("|Ref:1|BorradoREC:SI|"), 46000.4, DnaA); },
         Rec(QStringLiteral("|Ref:1|BorradoREC:SI|"), 46000.4, DnaA), Rec(QStringLiteral("|Ref:1|"), 46000.1, DnaA),
         [&](World&, SyncEngine& e) {
             // The loop does not store deletions, so arrange has put this one in borrados, and
             // nothing is left in main under the id.
             ASSERT_EQ(e.CdsCambiosAEnviar.size(), 1);
             EXPECT_TRUE(IsDeletion(e.CdsCambiosAEnviar[0].second));
             EXPECT_EQ(e.counters.deleteRemote, 1);
             EXPECT_EQ(e.counters.addRemote, 1);
         }},
        {"a newer server deletion deletes here, keeping the server's stamp", 19000009, {},
         Rec(QStringLiteral("|Ref:1|"), 46000.1, DnaA), Rec(QStringLiteral("|Ref:1|BorradoREC:SI|"), 46000.4, DnaA),
         [&](World& w, SyncEngine& e) {
             // The deletion has two halves: the record leaves main and its deletion text goes to
             // borrados. Keeping 46000.4 there stops it from looking like a later deletion made
             // here.
             EXPECT_FALSE(w.local.main.contains(19000009));
             EXPECT_DOUBLE_EQ(StampOf(w.local.borrados[19000009]), 46000.4);
             EXPECT_EQ(e.counters.deleteLocal, 1);
         }},
        {"a server deletion of an id never seen here does nothing", 19000010, {}, QString(),
         Rec(QStringLiteral("|Ref:1|BorradoREC:SI|"), 46000.4, DnaA),
         [&](World& w, SyncEngine& e) {
             // No deletion text is stored either. The id was not here, so there is nothing to
             // remember about it.
             EXPECT_TRUE(w.local.main.isEmpty());
             EXPECT_TRUE(w.local.borrados.isEmpty());
             EXPECT_TRUE(e.CdsCambiosAEnviar.isEmpty());
         }},
        {"equal stamps, the local one only from FechaRec: stamped now", 19000011,
         [&](World& w) { w.local.main[19000011] = QStringLiteral("|Ref:1|FechaRec:46000,25|Dna:") + DnaA + u'|'; },
         QStringLiteral("|Ref:1|FechaRec:46000,25|Dna:") + DnaA + u'|', Rec(QStringLiteral("|Ref:1|"), 46000.25, DnaA),
         [&](World& w, SyncEngine& e) {
             // The local text has a FechaRec of 46000,25, with a decimal comma, and no
             // FechaRecUTC. That equals the server's 46000.25, so neither side wins and the local
             // record merely gains the missing item, set to the fake's clock.
             EXPECT_DOUBLE_EQ(GetRegFloat(w.local.main[19000011], QStringLiteral("FechaRecUtc")), w.local.now);
             EXPECT_TRUE(e.CdsCambiosAEnviar.isEmpty());
         }},
        {"equal stamped texts: nothing, not even the file step", P,
         [&](World& w) { w.remote.files[QStringLiteral("Datos\\12000001_NOTAS.TXE")] = {"n", 100}; },
         Rec(ana, 46000.2, DnaA), Rec(ana, 46000.2, DnaA),
         [&](World& w, SyncEngine& e) {
             EXPECT_TRUE(e.CdsCambiosAEnviar.isEmpty());
             EXPECT_EQ(w.local.posts, 0);
             // The server holds a notes file that is missing here. Its absence afterwards shows
             // that equal texts end the work before files are compared.
             EXPECT_TRUE(w.local.files.isEmpty());
         }},
        {"a text without a token gets one and keeps its stamp", P,
         [&](World& w) { w.local.main[P] = Rec(ana, 46000.2, {}); }, Rec(ana, 46000.2, {}), QString(),
         [&](World& w, SyncEngine& e) {
             // The token is written to the local record as well as to the text being sent. If the
             // two differed, the next comparison would see two different records.
             EXPECT_EQ(Item(w.local.main[P], "Dna").size(), 22);
             // Gaining a token is not an edit. A new stamp here could beat a real change made
             // elsewhere after 46000.2.
             EXPECT_DOUBLE_EQ(StampOf(w.local.main[P]), 46000.2);
             ASSERT_EQ(e.CdsCambiosAEnviar.size(), 1);
             EXPECT_EQ(Item(e.CdsCambiosAEnviar[0].second, "Dna"), Item(w.local.main[P], "Dna"));
         }},
        {"a cash entry taken resets the patient's balance", 15000020,
         [&](World& w) { w.local.main[16000001] = QStringLiteral("|Ref:12000001|Importe:25,0000|"); }, QString(),
         Rec(QStringLiteral("|Ref:12000001|Debe:10|"), 46000.3, DnaA),
         [&](World& w, SyncEngine&) { EXPECT_EQ(Item(w.local.main[16000001], "Importe"), QStringLiteral("0,0000")); }},
        {"a remote change to the open patient's appointment marks the patient", 19000030, {}, QString(),
         Rec(QStringLiteral("|Ref:12000001|Cita:46001|"), 46000.3, DnaA),
         [&](World&, SyncEngine& e) { EXPECT_EQ(e.IdRegistroConCambios.load(), P); }},
        {"a laboratory parameter moves with the values named by it", 17000001,
         [&](World& w) { w.local.main[18000001] = QStringLiteral("|Ref:12000001|17000001:5,5|Fecha:46000|"); },
         Rec(QStringLiteral("|Tabla:Lab|Nombre:Hierro|"), 46000.1, DnaA),
         Rec(QStringLiteral("|Tabla:Lab|Nombre:Zinc|"), 46000.3, DnaB),
         [&](World& w, SyncEngine&) {
             // Here the id is the name of an item and not a value of Ref: 17000001:5,5 has to
             // become 17000777:5,5. Otherwise the iron result would be read as zinc, which now
             // owns the old id.
             EXPECT_EQ(Item(w.local.main[18000001], "17000777"), QStringLiteral("5,5"));
             EXPECT_EQ(Item(w.local.main[17000001], "Nombre"), QStringLiteral("Zinc"));
             EXPECT_EQ(Item(w.local.main[17000777], "Nombre"), QStringLiteral("Hierro"));
         }},
        {"a newer patient file on the server is downloaded with its age", P,
         [&](World& w) {
             w.remote.files[QStringLiteral("Datos\\12000001_FotoFicha.jpg")] = {"photo", 300};
             w.local.files[QStringLiteral("Datos\\12000001_NOTAS.TXE")] = {"notes", 200};
         },
         Rec(ana, 46000.1, DnaA), Rec(ana, 46000.3, DnaA),
         [&](World& w, SyncEngine&) {
             // Files are settled one by one, whichever text won. The photo exists on the server
             // alone and comes down with age 300, while the notes exist here alone and go up with
             // age 200, although the server's text is the newer.
             EXPECT_EQ(w.local.files[QStringLiteral("Datos\\12000001_FotoFicha.jpg")], qMakePair(QByteArray("photo"), 300));
             EXPECT_EQ(w.remote.files[QStringLiteral("Datos\\12000001_NOTAS.TXE")], qMakePair(QByteArray("notes"), 200));
         }},
    };
    // The order matters: the local text is stored, arrange completes the scene, and then the
    // engine is built and given the open patient before it resolves the id.
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // A deletion kept in main would make the record look alive, so those cases place it in
        // borrados themselves.
        if (!c.L.isEmpty() && !IsDeletion(c.L) && !w.local.main.contains(c.id))
            w.local.main[c.id] = c.L;
        if (c.arrange)
            c.arrange(w);
        SyncEngine engine(w.local, w.remote, QStringLiteral("1"), w.options);
        // Set before ResuelveId, which compares the patient named by an incoming appointment with
        // this one and reports a match in IdRegistroConCambios.
        engine.IdRegistroActual = P;
        engine.ResuelveId(c.id, c.L, c.R);
        c.check(w, engine);
    }
}

// The manual pass's counters: a sent text counts Add REMOTE and, as a
// deletion, Delete REMOTE, else Refresh REMOTE; a taken text Add LOCAL, a
// taken deletion Delete LOCAL (only when something was deleted here).
TEST(MergeRulesTest, CountersOfEachDecision)
{
    struct Row
    {
        const char* name;
        QString L, R;
        // Says where L is stored: in borrados when it is a deletion made here, otherwise in main.
        bool localDeletion;
        // addRemote, refreshRemote, deleteRemote, addLocal, deleteLocal
        std::array<int, 5> counts;
    };
    const QString t = QStringLiteral("|Ref:1|");
    const QString del = QStringLiteral("|Ref:1|BorradoREC:SI|");
    // A sent text counts twice, once as sent and once by its nature: a change gives {1, 1, 0, 0,
    // 0} and a deletion {1, 0, 1, 0, 0}. A taken deletion does not count as a taken text.
    const Row rows[] = {
        {"send a change", Rec(t, 46000.4, DnaA), Rec(t, 46000.1, DnaA), false, {1, 1, 0, 0, 0}},
        {"send a deletion", Rec(del, 46000.4, DnaA), Rec(t, 46000.1, DnaA), true, {1, 0, 1, 0, 0}},
        {"take a change", Rec(t, 46000.1, DnaA), Rec(t, 46000.4, DnaA), false, {0, 0, 0, 1, 0}},
        {"take a new text", QString(), Rec(t, 46000.4, DnaA), false, {0, 0, 0, 1, 0}},
        {"take a deletion", Rec(t, 46000.1, DnaA), Rec(del, 46000.4, DnaA), false, {0, 0, 0, 0, 1}},
        {"a deletion of nothing here", QString(), Rec(del, 46000.4, DnaA), false, {0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        World w;
        const qint64 id = 19000009;
        if (r.localDeletion)
            w.local.borrados[id] = r.L;
        else if (!r.L.isEmpty())
            w.local.main[id] = r.L;
        SyncEngine e(w.local, w.remote, QStringLiteral("1"), w.options);
        e.ResuelveId(id, r.L, r.R);
        // The casts are needed because a braced list does not compile with a narrowing conversion
        // to int.
        const std::array<int, 5> got{int(e.counters.addRemote), int(e.counters.refreshRemote), int(e.counters.deleteRemote),
                                     int(e.counters.addLocal), int(e.counters.deleteLocal)};
        EXPECT_EQ(got, r.counts) << r.name;
    }
}

TEST(MergeRulesTest, SendOnlyModeGivesAnonymisedPatientsAndTakesNothing)
{
    // Two patients cover both directions: the first is newer here and would be sent, the second is
    // newer on the server and would normally be taken.
    World w;
    w.options.sendOnly = true;
    w.options.installationNumber = QStringLiteral("INS7");
    const QString mine = Rec(QStringLiteral("|Nombre:Ana|Apellidos:Ruiz|"), 46000.3, DnaA);
    w.local.main[12000001] = mine;
    w.local.main[12000002] = Rec(QStringLiteral("|Nombre:Eva|"), 46000.1, DnaA);
    w.remote.files[QStringLiteral("Datos\\12000002_NOTAS.TXE")] = {"server notes", 500};
    SyncEngine engine(w.local, w.remote, QStringLiteral("1"), w.options);
    engine.ResuelveId(12000001, mine, Rec(QStringLiteral("|Nombre:Ana|Apellidos:Ruiz|"), 46000.1, DnaA));
    engine.ResuelveId(12000002, w.local.main[12000002], Rec(QStringLiteral("|Nombre:Eva Luna|"), 46000.4, DnaA));
    // Checked after both calls, so it also shows that the second one queued nothing.
    ASSERT_EQ(engine.CdsCambiosAEnviar.size(), 1);
    // The name sent is the installation number, a hyphen and the id, and the surname is empty.
    EXPECT_EQ(Item(engine.CdsCambiosAEnviar[0].second, "Nombre"), QStringLiteral("INS7-12000001"));
    EXPECT_EQ(Item(engine.CdsCambiosAEnviar[0].second, "Apellidos"), QString());
    // The names are replaced in the outgoing copy; the local record must keep the real ones. The
    // second patient stays Eva, though the server's Eva Luna is newer.
    EXPECT_EQ(Item(w.local.main[12000001], "Nombre"), QStringLiteral("Ana"));
    EXPECT_EQ(Item(w.local.main[12000002], "Nombre"), QStringLiteral("Eva"));
    EXPECT_FALSE(w.local.files.contains(QStringLiteral("Datos\\12000002_NOTAS.TXE")));
}

TEST(MergeRulesTest, SameContentByKind)
{
    struct Row
    {
        qint64 id;
        const char* a;
        const char* b;
        bool same;
    };
    // The id's millions choose which items are compared. Users match by name whatever their Clave,
    // attachments match though File differs, and appointments differ by Consulta. A birth date
    // present on one side alone makes two patients. Some answers do not depend on the texts:
    // 14000001 matches with different values, while 14000003 and 26000001 fail with identical
    // ones.
    const Row rows[] = {
        {11000001, "|Nombre:pepe|Clave:1|", "|Nombre:PEPE|Clave:2|", true},
        {12000001, "|Nombre:Ana|Apellidos:Ruiz|FechaNacimiento:1|", "|Nombre:ana|Apellidos:RUIZ|FechaNacimiento:1|", true},
        {12000001, "|Nombre:Ana|Apellidos:Ruiz|", "|Nombre:Ana|Apellidos:Ruiz|FechaNacimiento:1|", false},
        {12000001, "|Nombre:Ana|", "|Nombre:Eva|", false},
        // Only the ASCII letters' case is ignored.
        {12000001, "|Nombre:José|Apellidos:Núñez|", "|Nombre:JOSé|Apellidos:NúñEZ|", true},
        {12000001, "|Nombre:José|", "|Nombre:JOSÉ|", false},
        {12000001, "|Nombre:Íñigo|", "|Nombre:íñigo|", false},
        {13000001, "|Ref:1|Tabla:T|Fecha:5|File:a|", "|Ref:1|Tabla:T|Fecha:5|File:b|", true},
        {14000001, "|A:1|", "|A:2|", true},
        {14000003, "|A:1|", "|A:1|", false},
        {15000001, "|Ref:1|Tabla:C|Fecha:5|Debe:1|Paga:0|Concepto:x|", "|Ref:1|Tabla:C|Fecha:5|Debe:2|Paga:0|Concepto:x|", false},
        {17000001, "|Tabla:L|Unidad:mg|Formato:0|Nombre:Fe|", "|Tabla:L|Unidad:MG|Formato:0|Nombre:fe|", true},
        {18000001, "|Ref:1|Fecha:5|X:1|", "|Ref:1|Fecha:5|X:2|", true},
        {19000001, "|Ref:1|Cita:5|Consulta:1|Texto:a|", "|Ref:1|Cita:5|Consulta:2|Texto:a|", false},
        {20000001, "|Nombre:a|", "|Nombre:b|", true},
        {21000001, "|Nombre:a|Valores:1|Padre:0|Texto:t|", "|Nombre:a|Valores:1|Padre:0|Texto:t|", true},
        {23000001, "|Nombre:a|Valores:1|Padre:0|Texto:t|", "|Nombre:a|Valores:2|Padre:0|Texto:t|", false},
        {22000001, "|Ref:1|IdCar:2|Valor:3|", "|Ref:1|IdCar:2|Valor:3|", true},
        {24000001, "|Ref:1|IdCar:2|Valor:3|", "|Ref:1|IdCar:2|Valor:4|", false},
        {27000001, "|Consumo:1|Nombre:a|Grupo:g|", "|Consumo:1|Nombre:A|Grupo:G|", true},
        {26000001, "|File:a|", "|File:a|", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MismoContenido(r.id, QString::fromUtf8(r.a), QString::fromUtf8(r.b)), r.same) << r.id << " " << r.a;
}

TEST(MergeRulesTest, RemotePathMapping)
{
    // A path through the MENZORA folder is cut to start there, with the folder's name respelt.
    // Datos is dropped before Adjuntos, except for a FotoReceta file, and an Adjuntos folder under
    // Dietas stays as it is. Other paths pass unchanged.
    const std::pair<const char*, const char*> rows[] = {
        {"C:\\Prog\\MENZORA\\x.VM11W", "Menzora\\x.VM11W"},
        {"Datos\\Adjuntos\\informe.pdf", "Adjuntos\\informe.pdf"},
        {"Datos\\Adjuntos\\FotoReceta1.jpg", "Datos\\Adjuntos\\FotoReceta1.jpg"},
        {"X\\Dietas\\Adjuntos\\d.pdf", "X\\Dietas\\Adjuntos\\d.pdf"},
        {"Datos\\12_NOTAS.TXE", "Datos\\12_NOTAS.TXE"},
        {"sinCarpeta.txt", "sinCarpeta.txt"},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(RutaRemota(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(MergeRulesTest, RecordBlocksKeepBarsInsideTexts)
{
    // These texts hold what could break a block apart: bars and colons of their own, codes in
    // angle brackets that must not be decoded on the way, a lone angle bracket, and an empty text,
    // which must come back as a record and not vanish.
    const QList<QPair<qint64, QString>> records = {
        {12000001, QStringLiteral("|Nombre:Ana|Notas:a:b:c|")},
        {13000001, QStringLiteral("|Texto:uno<13>dos|")},
        {13000002, QString()},
        {13000003, QStringLiteral("|Con:a<124>b|Raro:<60>x<<124>|")},
    };
    EXPECT_EQ(ParseRecordsBlock(RecordsBlock(records)), records);
    EXPECT_EQ(ReadingRegsRequest({1, 2}), QByteArray("|1|2|"));
    // The fields are id, token, stamp and size, split by colons, with a decimal comma in the
    // stamp. The entry x:y is dropped, whereas 13000001 is kept despite its empty token and
    // missing size, so two changes remain.
    const QList<RemoteChange> changes = ParseRemoteChanges("12000001:" + DnaA.toLatin1() + ":46000,5:77|x:y|13000001::1|");
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0].id, 12000001);
    EXPECT_EQ(changes[0].dna, DnaA);
    EXPECT_DOUBLE_EQ(changes[0].stamp, 46000.5);
    EXPECT_EQ(changes[0].size, 77);
}

TEST(MergeRulesTest, PcIdDependsOnMachineAndFolder)
{
    EXPECT_EQ(PcId(QStringLiteral("M1"), QStringLiteral("/a/")), PcId(QStringLiteral("M1"), QStringLiteral("/a/")));
    EXPECT_NE(PcId(QStringLiteral("M1"), QStringLiteral("/a/")), PcId(QStringLiteral("M1"), QStringLiteral("/b/")));
    // The id has to read as an unsigned decimal number that fits toUInt.
    bool ok = false;
    PcId(QStringLiteral("M1"), QStringLiteral("/a/")).toUInt(&ok);
    EXPECT_TRUE(ok);
    // The shell's cloud-status cycle reads the synchronisation's records
    // with its own id: the same text, also for a hash with the top bit set.
    QString root;
    // Looks for a folder whose hash is negative, the case where signed and unsigned printing
    // differ. The limit of 1000 keeps a hash that is never negative from looping forever, and the
    // ASSERT below then reports it.
    for (int i = 0; root.isEmpty() && i < 1000; ++i)
        if (TextHash(QStringLiteral("M1_/data/%1").arg(i)) < 0)
            root = QStringLiteral("/data/%1").arg(i);
    ASSERT_FALSE(root.isEmpty());
    // If one side printed the hash with a sign and the other without, the shell would look for
    // records under an id that the synchronisation never wrote. As an unsigned number, -1 reads
    // 4294967295.
    EXPECT_EQ(HashPcAndPath(QStringLiteral("M1"), root), PcId(QStringLiteral("M1"), root));
    EXPECT_FALSE(PcId(QStringLiteral("M1"), root).startsWith(u'-'));
}

TEST(CloudStatusLogTest, RepeatsRefreshAndTheLogKeepsOneHundredLines)
{
    CloudStatusLog log;
    // The same text added twice keeps one line, and the later time replaces the earlier: 46000.5
    // is noon and 46000.6 is 14:24.
    log.add(QStringLiteral("Conected"), false, 46000.5);
    log.add(QStringLiteral("Conected"), false, 46000.6);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(FormatDateTime(QStringLiteral("hh:nn:ss"), 46000.6)));
    // Unlike the line above, this repeated text is kept twice, which gives 1 + 2 = 3 lines.
    log.add(QStringLiteral("Processed 3"), false, 46000.6);
    log.add(QStringLiteral("Processed 3"), false, 46000.6);
    EXPECT_EQ(log.lines().size(), 3);
    // The number makes each text different, so none counts as a repeat. With the 3 lines already
    // there, 98 more would make 101, one over the limit, and the last line becomes the notice.
    for (int i = 0; i < 98; ++i)
        log.add(QStringLiteral("line %1 x").arg(i), false, 46000.7);
    EXPECT_EQ(log.lines().size(), 100);
    EXPECT_EQ(log.lines().last(), QStringLiteral("... and more."));
    // With true as the second argument the log is emptied first, so the new line stands alone.
    log.add(QStringLiteral("fresh"), true, 46000.7);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(MergeRulesTest, ChangesOfBothSidesMergeItemByItem)
{
    // The base of the merge: an item that differs from it was changed on that side. Without it, a
    // removed item could not be told from one the other side added.
    const QString agreed = QStringLiteral("|Nombre:Ana|Telefono:600|NIF:|Notas:a<124>b|");
    struct Case
    {
        const char* what;
        QString local;
        QString remote;
        bool localNewer;
        QString expected;
    };
    // In the first case Telefono differs from the base here and NIF on the server, so both changes
    // are kept. When both changed Telefono, to 611 and 622, localNewer decides. In the third,
    // Email survives though its text is older, and Notas goes because the older side had left it
    // as agreed. In the last, the value Anabel arrives under the local spelling of the item's
    // name.
    const Case cases[] = {
        {"one item on each side", QStringLiteral("|Nombre:Ana|Telefono:611|NIF:|Notas:a<124>b|"),
         QStringLiteral("|Nombre:Ana|Telefono:600|NIF:123X|Notas:a<124>b|"), true,
         QStringLiteral("|Nombre:Ana|Telefono:611|NIF:123X|Notas:a<124>b|")},
        {"the same item on both: the newer text's value", QStringLiteral("|Nombre:Ana|Telefono:611|NIF:|Notas:a<124>b|"),
         QStringLiteral("|Nombre:Ana|Telefono:622|NIF:|Notas:a<124>b|"), false,
         QStringLiteral("|Nombre:Ana|Telefono:622|NIF:|Notas:a<124>b|")},
        {"an item added on the older side and one removed on the newer",
         QStringLiteral("|Nombre:Ana|Telefono:600|NIF:|Notas:a<124>b|Email:a@b.es|"),
         QStringLiteral("|Nombre:Ana|Telefono:600|NIF:|"), false,
         QStringLiteral("|Nombre:Ana|Telefono:600|NIF:|Email:a@b.es|")},
        {"names without regard to case", QStringLiteral("|nombre:Ana|TELEFONO:611|NIF:|Notas:a<124>b|"),
         QStringLiteral("|Nombre:Anabel|Telefono:600|NIF:|Notas:a<124>b|"), true,
         QStringLiteral("|nombre:Anabel|TELEFONO:611|NIF:|Notas:a<124>b|")},
    };
    // Both sides are turned into std::string so that a failing case prints as readable text.
    for (const Case& c : cases)
        EXPECT_EQ(MergeItems(agreed, c.local, c.remote, c.localNewer).toStdString(), c.expected.toStdString()) << c.what;
}

TEST(MergeRulesTest, WhetherATextDescendsFromOneSentWithoutAnAnswer)
{
    // Sent: the phone added to what the server held (whose stamp differs).
    const QString before = QStringLiteral("|Nombre:Ana|NIF:1|FechaRecUtc:46000,1|");
    // Compared with before, the change that counts is Telefono:600; the new stamp is ignored.
    const QString sent = QStringLiteral("|Nombre:Ana|NIF:1|Telefono:600|FechaRecUtc:46000,2|");
    struct Case
    {
        const char* what;
        QString now;
        bool descends;
    };
    // The first text still holds Telefono:600, so it descends from the one sent, even though NIF
    // has changed since. The second lacks the phone and the third has 611 in its place, so neither
    // shows that the sent change arrived.
    const Case cases[] = {
        {"taken elsewhere and changed again", QStringLiteral("|Nombre:Ana|NIF:2|Telefono:600|FechaRecUtc:46000,3|"), true},
        {"changed elsewhere without it", QStringLiteral("|Nombre:Ana|NIF:2|FechaRecUtc:46000,3|"), false},
        {"its change overwritten elsewhere", QStringLiteral("|Nombre:Ana|NIF:1|Telefono:611|FechaRecUtc:46000,3|"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CarriesChangesOf(sent, before, c.now), c.descends) << c.what;
    // A text that changed nothing but its stamp tells nothing apart.
    EXPECT_TRUE(CarriesChangesOf(before, QStringLiteral("|Nombre:Ana|NIF:1|FechaRecUtc:46000|"),
                                 QStringLiteral("|Nombre:Eva|FechaRecUtc:46001|")));
}
