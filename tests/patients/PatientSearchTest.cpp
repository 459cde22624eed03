// The patient list's search over a real data file: the filter keys, bound
// matching, the room filter, the lazy row cache and the list's keyboard
// arithmetic.
#include "patients/PatientSearch.h"

#include "core/RecordText.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/UnitData_Q11.h"

#include <QTemporaryDir>

#include <algorithm>
#include <string_view>
#include <vector>
#include <gtest/gtest.h>

namespace {

struct Patient
{
    qint64 id;
    QString nombre, apellidos, telefono, email, nif;
    int consulta = 0;
};

QString PatientText(const Patient& p)
{
    QString s;
    SetRegStr(s, QStringLiteral("Nombre"), p.nombre);
    SetRegStr(s, QStringLiteral("Apellidos"), p.apellidos);
    SetRegStr(s, QStringLiteral("Telefono"), p.telefono);
    SetRegStr(s, QStringLiteral("Email"), p.email);
    SetRegStr(s, QStringLiteral("NIF"), p.nif);
    SetRegStr(s, QStringLiteral("Consulta"), QString::number(p.consulta));
    return s;
}

class PatientSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        data.OpenDatabaseTRV(root.path());
        for (const Patient& p : {
                 Patient{12000001, QStringLiteral("José"), QStringLiteral("Núñez Pérez"), QStringLiteral("600-123-456"),
                         QStringLiteral("jose.nunez@example.com"), QStringLiteral("12345678-Z"), 1},
                 Patient{12000002, QStringLiteral("ANA"), QStringLiteral("GARCIA"), QString(),
                         QStringLiteral("ana@example.org"), QString(), 2},
                 Patient{12000003, QStringLiteral("Luis \"Lucho\""), QStringLiteral("100% Ruiz"), QString(), QString(),
                         QString(), 1},
                 Patient{12000004, QStringLiteral("Beatriz"), QStringLiteral("Alonso"), QString(), QString(), QString(), 0},
             })
            data.PostRecord(p.id, PatientText(p));
    }

    QList<qint64> Ids(PatientSearch& s)
    {
        QList<qint64> ids;
        for (int i = 1; i <= s.RecordCount(); ++i)
            ids << s.Row(i).Id;
        return ids;
    }

    QTemporaryDir root;
    TData_Q11 data;
};

TEST(PatientFilterKeysTest, NormalisesCaseAccentsAndPunctuation)
{
    EXPECT_EQ(PatientFilterKeys(QStringLiteral("  josé ")), QStringList{QStringLiteral("JOSE")});
    EXPECT_EQ(PatientFilterKeys(QStringLiteral("600-123")), QStringList{QStringLiteral("600123")}
                                                                << QStringLiteral("600-123"));
    // "Ñ" is a letter of its own, not an accented "N".
    EXPECT_EQ(PatientFilterKeys(QStringLiteral("Sr. Núñez")).first(), QStringLiteral("NUÑEZ"));
    EXPECT_TRUE(PatientFilterKeys(QString()).isEmpty());
    // Text that normalises to nothing still filters as typed.
    EXPECT_EQ(PatientFilterKeys(QStringLiteral("%")), QStringList{QStringLiteral("%")});
}

TEST_F(PatientSearchTest, FindsByNameTelephoneEmailAndIdNumber)
{
    PatientSearch s(data);
    struct Case
    {
        QString typed;
        int room;
        QList<qint64> ids;
    };
    const QList<Case> cases{
        {QString(), 0, {12000002, 12000004, 12000001, 12000003}}, // every patient in normalised-name order
        {QStringLiteral("josé núñez"), 0, {12000001}},
        {QStringLiteral("JOSE NUÑEZ"), 0, {12000001}},
        {QStringLiteral("jose nunez"), 0, {}},
        {QStringLiteral("600 123"), 0, {}},
        {QStringLiteral("600123456"), 0, {12000001}},
        {QStringLiteral("600-123-456"), 0, {12000001}},
        {QStringLiteral("jose.nunez@example.com"), 0, {12000001}},
        {QStringLiteral("ana@example"), 0, {12000002}},
        {QStringLiteral("12345678z"), 0, {12000001}},
        {QStringLiteral("\""), 0, {12000003}},          // a quote is a plain character
        {QStringLiteral("100%"), 0, {12000003}},        // so is "%"
        {QStringLiteral("%"), 0, {12000003}},           // never "everything"
        {QStringLiteral("' OR 1=1 --"), 0, {}},
        {QString(), 1, {12000001, 12000003}},          // room filter alone
        {QStringLiteral("a"), 2, {12000002}},           // joined with AND
        {QStringLiteral("zzz"), 0, {}},
        // The key's first letter earlier in a name without the rest after it.
        {QStringLiteral("ez"), 0, {12000001}},
        {QStringLiteral("ia"), 0, {12000002}},
    };
    for (const Case& c : cases) {
        s.Apply(c.typed, c.room);
        EXPECT_EQ(Ids(s), c.ids) << c.typed.toStdString() << " room " << c.room;
    }
}

TEST_F(PatientSearchTest, ReadsRowsLazilyOnceAndReloadsAfterClose)
{
    PatientSearch s(data);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.Row(1).Id, 0); // closed: nothing to read
    s.Apply(QString(), 0);
    EXPECT_EQ(s.RowsRead(), 0);
    EXPECT_EQ(s.Row(2).Nombre, QStringLiteral("Beatriz Alonso"));
    const int read = s.RowsRead();
    EXPECT_GT(read, 0);
    s.Row(1);
    s.Row(2);
    EXPECT_EQ(s.RowsRead(), read);
    EXPECT_EQ(s.RecNoOfId(12000004), 2);
    EXPECT_EQ(s.Row(0).Id, 0);
    EXPECT_EQ(s.Row(99).Id, 0);

    // A patient written meanwhile shows after the store closes the search.
    data.PostRecord(12000005, PatientText({12000005, QStringLiteral("Aaron"), QString(), QString(), QString(), QString()}));
    s.Close();
    EXPECT_FALSE(s.IsOpen());
    s.Apply(QString(), 0);
    EXPECT_EQ(s.RecordCount(), 5);
    EXPECT_EQ(s.Row(1).Id, 12000005);

    // A patient renamed in the data file without the search being closed
    // (another writer) is found by the next filter, and no longer by its old name.
    const quint64 generation = data.PacientesGeneration();
    data.PostRecord(12000004, PatientText({12000004, QStringLiteral("Zacarías"), QString(), QString(), QString(), QString()}));
    s.Apply(QStringLiteral("zacar"), 0);
    EXPECT_EQ(Ids(s), QList<qint64>{12000004});
    s.Apply(QStringLiteral("beatriz"), 0);
    EXPECT_EQ(s.RecordCount(), 0);
    EXPECT_GT(data.PacientesGeneration(), generation);
    // A visit written meanwhile changes nothing in the list (and does not
    // count as a change of the patient table).
    const quint64 afterRename = data.PacientesGeneration();
    data.PostRecord(13000001, QStringLiteral("|Ref:12000001|Tabla:PesoIdeal|"));
    EXPECT_EQ(data.PacientesGeneration(), afterRename);
    s.Apply(QString(), 0);
    EXPECT_EQ(Ids(s), (QList<qint64>{12000005, 12000002, 12000001, 12000003, 12000004}));
    EXPECT_EQ(s.RecNoOfId(12000003), 4);
    // A patient deleted is gone from the next filter.
    data.DeleteRecord(12000002, TData_Q11::Stamp::Now);
    s.Apply(QString(), 0);
    EXPECT_EQ(Ids(s), (QList<qint64>{12000005, 12000001, 12000003, 12000004}));
}

TEST_F(PatientSearchTest, FollowsOtherConnectionsAndUndoneWrites)
{
    PatientSearch s(data);
    s.Apply(QString(), 0);
    ASSERT_EQ(s.RecordCount(), 4);

    // Another connection to the same file (a second workstation) adds one
    // patient and deletes another: the next filter shows exactly that.
    {
        TData_Q11 other;
        other.OpenDatabaseTRV(root.path());
        other.PostRecord(12000009, PatientText({12000009, QStringLiteral("Aaron"), QString(), QString(), QString(), QString()}));
        other.DeleteRecord(12000003, TData_Q11::Stamp::Now);
    }
    s.Apply(QString(), 0);
    EXPECT_EQ(Ids(s), (QList<qint64>{12000009, 12000002, 12000004, 12000001}));

    // The list read while a batch of writes is under way must not keep the
    // batch's patients once the batch is undone.
    {
        db::Database::Transaction batch(data.Db());
        data.PostRecord(12000010, PatientText({12000010, QStringLiteral("Abel"), QString(), QString(), QString(), QString()}));
        data.DeleteRecord(12000002, TData_Q11::Stamp::Now);
        s.Apply(QString(), 0);
        EXPECT_EQ(Ids(s), (QList<qint64>{12000009, 12000010, 12000004, 12000001}));
    } // not committed: rolled back
    s.Apply(QString(), 0);
    EXPECT_EQ(Ids(s), (QList<qint64>{12000009, 12000002, 12000004, 12000001}));
}

// A write of this program updates the written patients' keys in place; the
// list then holds the same rows in the same order as a search that reads
// every key afresh, for every kind of change.
// Keys as other writers may leave them (lower case, letters beyond ASCII,
// long shared beginnings, short and empty keys): the list is in the order of
// the keys' bytes with ASCII letters in capitals, then of the ids.
TEST_F(PatientSearchTest, OpeningOrdersByWholeKeyThenId)
{
    const struct { qint64 id; const char* key; } rows[] = {
        {12000510, "ABCDEFGH1"}, {12000511, "ABCDEFGH"}, {12000512, "ABCDEFGH0"}, {12000513, "abcdefgh0"},
        {12000514, "ABC"},       {12000515, "ab"},       {12000516, "AB"},        {12000517, "\xC3\x91" "ANDU"},
        {12000518, "ZZ"},        {12000519, "A\x7F"},    {12000520, ""},          {12000509, "ABCDEFGHIJKLMNOP2"},
        {12000508, "ABCDEFGHIJKLMNOP1"}, {12000507, "abcdefghijklmnop1"}, {12000506, "_A"}, {12000505, "A_"},
    };
    struct Expected { QByteArray key; qint64 id; };
    std::vector<Expected> expected;
    for (const auto& r : rows) {
        data.Db().exec(QStringLiteral("INSERT INTO Pacientes (Id, NombreApellidos, NombreApellidosSA, Estado, GrupoEdad, "
                                      "Consulta, \"Cumplea\u00F1os\") VALUES (?, ?, ?, 0, 1, 0, '0101')"),
                       {r.id, QString::fromUtf8(r.key), QString::fromUtf8(r.key)});
        expected.push_back({QByteArray(r.key).toUpper(), r.id});
    }
    // The rows written in SetUp, by the keys the store made for them.
    {
        db::Query q(data.Db(), QStringLiteral("SELECT NombreApellidosSA, Id FROM Pacientes WHERE Id < 12000500"));
        while (q.next())
            expected.push_back({q.utf8(0).toByteArray(), q.integer(1)});
    }
    std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
        const int c = std::string_view(a.key.constData(), a.key.size()).compare(std::string_view(b.key.constData(), b.key.size()));
        return c != 0 ? c < 0 : a.id < b.id;
    });
    QList<qint64> ids;
    for (const Expected& e : expected)
        ids << e.id;
    PatientSearch s(data);
    s.Apply(QString(), 0);
    EXPECT_EQ(Ids(s), ids);
}

TEST_F(PatientSearchTest, WritesUpdateKeysInPlaceAsAFreshReadingWould)
{
    const QStringList names{QStringLiteral("María"), QStringLiteral("josé"), QStringLiteral("Ana"), QStringLiteral("LUIS")};
    for (int n = 0; n < 40; ++n)
        data.PostRecord(12000100 + n, PatientText({12000100 + n, names[n % names.size()], QStringLiteral("Gómez %1").arg(n % 7),
                                                   QString(), QString(), QString(), n % 3}));
    PatientSearch s(data);
    s.Apply(QString(), 0);
    const int readings = s.FullReadings();

    struct Write
    {
        const char* what;
        qint64 id;
        Patient patient; // ignored for a deletion
        bool remove = false;
    };
    const Write writes[] = {
        {"new patient first in order", 12000200, {12000200, QStringLiteral("Aarón"), QString(), QString(), QString(), QString(), 1}},
        {"new patient last in order", 12000201, {12000201, QStringLiteral("Zoe"), QString(), QString(), QString(), QString(), 2}},
        {"rename moves it", 12000101, {12000101, QStringLiteral("Zacarías"), QStringLiteral("Gómez 1"), QString(), QString(), QString(), 1}},
        {"same key as another, ordered by id", 12000139, {12000139, QStringLiteral("Ana"), QStringLiteral("Gómez 2"), QString(), QString(), QString(), 0}},
        {"room change only", 12000102, {12000102, QStringLiteral("Ana"), QStringLiteral("Gómez 2"), QString(), QString(), QString(), 2}},
        {"telephone added", 12000103, {12000103, QStringLiteral("LUIS"), QStringLiteral("Gómez 3"), QStringLiteral("699 111 222"), QString(), QString(), 0}},
        {"deleted", 12000104, {}, true},
        {"written twice", 12000200, {12000200, QStringLiteral("Berta"), QString(), QString(), QString(), QString(), 1}},
    };
    const struct Filter { QString typed; int room; } filters[] = {
        {QString(), 0}, {QStringLiteral("ana"), 0}, {QStringLiteral("gomez 2"), 2}, {QStringLiteral("699"), 0}, {QString(), 1}};
    for (const Write& w : writes) {
        if (w.remove)
            data.DeleteRecord(w.id, TData_Q11::Stamp::Now);
        else
            data.PostRecord(w.id, PatientText(w.patient));
        for (const Filter& f : filters) {
            s.Apply(f.typed, f.room);
            PatientSearch fresh(data);
            fresh.Apply(f.typed, f.room);
            ASSERT_EQ(Ids(s), Ids(fresh)) << w.what << " / \"" << f.typed.toStdString() << "\" room " << f.room;
            for (int i = 1; i <= s.RecordCount(); ++i)
                ASSERT_EQ(s.Row(i).Nombre, fresh.Row(i).Nombre) << w.what;
        }
    }
    EXPECT_EQ(s.FullReadings(), readings);

    // Writes inside a batch that is undone, and more writes than are
    // remembered, make the search read every key again.
    {
        db::Database::Transaction batch(data.Db());
        data.PostRecord(12000300, PatientText({12000300, QStringLiteral("Abel"), QString(), QString(), QString(), QString()}));
    }
    {
        auto lock = data.LockStore();
        db::Database::Transaction batch(data.Db());
        for (int n = 0; n < 300; ++n)
            data.PostRecord(12000400 + n, PatientText({12000400 + n, QStringLiteral("Lote %1").arg(n), QString(), QString(), QString(), QString()}));
        batch.commit();
    }
    s.Apply(QString(), 0);
    PatientSearch fresh(data);
    fresh.Apply(QString(), 0);
    EXPECT_EQ(Ids(s), Ids(fresh));
    EXPECT_GT(s.FullReadings(), readings);
}

TEST_F(PatientSearchTest, TypingNarrowsThePreviousMatchesAsAFreshSearchWould)
{
    for (int n = 0; n < 30; ++n)
        data.PostRecord(12000100 + n, PatientText({12000100 + n, n % 2 ? QStringLiteral("Ana María") : QStringLiteral("Anabel"),
                                                   QStringLiteral("Gómez %1").arg(n % 5), QString(),
                                                   QStringLiteral("ana%1@example.org").arg(n), QString(), n % 3}));
    PatientSearch s(data);
    // Each step: the text in the box, the room, and a patient written first (0: none).
    const struct Step { const char* typed; int room; qint64 write; } steps[] = {
        {"a", 0, 0},   {"an", 0, 0},      {"ana", 0, 0},      {"ana ", 0, 0},   {"ana m", 0, 0},
        {"ana", 0, 0}, {"ana.", 0, 0},    {"ana@", 0, 0},     {"ana", 2, 0},    {"anab", 2, 0},
        {"anab", 0, 0}, {"anabe", 0, 12000101}, {"anabel", 0, 0}, {"", 0, 0},    {"z", 0, 0},
        {"zz", 0, 0},  {"\"lucho", 0, 0}, {"\"lucho\"", 0, 0},
    };
    for (const Step& step : steps) {
        if (step.write)
            data.PostRecord(step.write, PatientText({step.write, QStringLiteral("Anabel"), QStringLiteral("Nueva"),
                                                     QString(), QString(), QString(), 0}));
        s.Apply(QString::fromUtf8(step.typed), step.room);
        PatientSearch fresh(data);
        fresh.Apply(QString::fromUtf8(step.typed), step.room);
        EXPECT_EQ(Ids(s), Ids(fresh)) << "\"" << step.typed << "\" room " << step.room;
    }
}

TEST(PatientListNavTest, KeysClampAndConsume)
{
    using namespace PatientListNav;
    struct Case
    {
        int key, selected, count, expected;
    };
    for (const Case& c : QList<Case>{{Qt::Key_Down, 0, 50, 1},
                                     {Qt::Key_Down, 1, 50, 2},
                                     {Qt::Key_Up, 1, 50, 1},
                                     {Qt::Key_PageDown, 45, 50, 50},
                                     {Qt::Key_PageDown, 5, 50, 15},
                                     {Qt::Key_PageUp, 5, 50, 1},
                                     {Qt::Key_Home, 30, 50, 1},
                                     {Qt::Key_End, 3, 50, 50},
                                     {Qt::Key_Down, 0, 0, 0},
                                     {Qt::Key_End, 0, 0, 0}})
        EXPECT_EQ(MoveSelection(c.key, c.selected, c.count), c.expected) << c.key << " " << c.selected;
    EXPECT_TRUE(IsNavigationKey(Qt::Key_PageUp));
    EXPECT_FALSE(IsNavigationKey(Qt::Key_Return));
    EXPECT_FALSE(IsNavigationKey(Qt::Key_A));
}

TEST(PatientListNavTest, SelectedRowStaysThreeRowsFromTheEdges)
{
    using namespace PatientListNav;
    const int h = 20, listHeight = 200; // ten rows visible
    int offset = 0;
    for (int selected = 1; selected <= 100; selected += 10) {
        offset = KeepVisible(offset, selected, h, listHeight);
        const int rowTop = offset + (selected - 1) * h;
        EXPECT_LE(offset, 0);
        if (selected > 3) {
            EXPECT_GE(rowTop, 3 * h) << selected;
        }
        EXPECT_LE(rowTop, listHeight - 3 * h) << selected;
    }
    // Back up: the row is kept three rows below the top.
    offset = KeepVisible(offset, 80, h, listHeight);
    EXPECT_EQ(offset + 79 * h, 3 * h);
    // A list too short for both margins: the bottom margin wins.
    EXPECT_EQ(KeepVisible(0, 10, h, 100), -9 * h + 100 - 3 * h);
}

TEST(PatientListNavTest, TypingGuardAndShortenedNames)
{
    using namespace PatientListNav;
    EXPECT_TRUE(RefuseTyping(QChar(u'a'), 0, false));
    EXPECT_FALSE(RefuseTyping(QChar(u'a'), 0, true));
    EXPECT_FALSE(RefuseTyping(QChar(u'a'), 3, false));
    EXPECT_FALSE(RefuseTyping(QChar(8), 0, false)); // Backspace still works

    auto width = [](const QString& s) { return int(s.size()) * 10; };
    EXPECT_EQ(ShortenName(QStringLiteral("Ana"), 100, width), QStringLiteral("Ana"));
    EXPECT_EQ(ShortenName(QStringLiteral("Bartolomeo Alonso"), 100, width), QStringLiteral("Bartolo..."));
    // At least four characters stay before the dots.
    EXPECT_EQ(ShortenName(QStringLiteral("Bartolomeo Alonso"), 20, width), QStringLiteral("Bar..."));
}

} // namespace
