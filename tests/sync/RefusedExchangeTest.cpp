// A pass whose exchange the server refuses ends as failed with the step's
// error code before the server's reply: the change page, the batch read and
// the changes sent.

#include "SyncFakes.h"

#include "core/RecordText.h"
#include "sync/SyncEngine.h"
#include "sync/SyncRules.h"

#include <gtest/gtest.h>

using namespace synctest;

namespace {

// One local patient changed since the cut-off, so that the pass reads and sends.
class ChangedLocal : public FakeLocal
{
public:
    bool scanChangedSince(TDateTime, const std::function<bool()>&,
                          const std::function<void(const LocalChangeRow&)>& row) override
    {
        for (auto it = main.cbegin(); it != main.cend(); ++it)
            row({it.key(), it.value(), GetRegFloat(it.value(), QStringLiteral("FechaRecUTC")), false});
        return true;
    }
};

// Refuses the named step with its reply.
class RefusingRemote : public FakeRemote
{
public:
    QString refused;
    const QString reply = QStringLiteral("Error: cuenta bloqueada");

    QString findChangesByTime(TDateTime, qint64, int, QByteArray&) override
    {
        return refused == u"find" ? reply : QStringLiteral("Ok");
    }
    QString readingRegs(const QByteArray&, QByteArray& block) override
    {
        // The server has the id with nothing in it: the local text goes up.
        block = syncrules::RecordsBlock({{12000001, QString()}});
        return refused == u"read" ? reply : QStringLiteral("Ok");
    }
    QString sendingChanges(const QByteArray&) override { return refused == u"send" ? reply : QStringLiteral("Ok"); }
};

} // namespace

TEST(RefusedExchangeTest, EachStepTellsItsCodeBeforeTheReply)
{
    const struct
    {
        const char* step;
        const char* expected;
    } cases[] = {{"find", "E580dsn: FindChanges >> Error: cuenta bloqueada"},
                 {"read", "E1516dsn: Error: cuenta bloqueada"},
                 {"send", "E1564dsn: Error: cuenta bloqueada"}};
    for (const auto& c : cases) {
        ChangedLocal local;
        local.main[12000001] = QStringLiteral("|Nombre:Ana|FechaRecUTC:46000,4|Dna:AAAAAAAAAAAAAAAAAAAAAA|");
        RefusingRemote remote;
        remote.refused = QString::fromLatin1(c.step);
        SyncEngine engine(local, remote, QStringLiteral("1"), SyncOptions{});
        EXPECT_EQ(engine.RunPass(46000.0), SyncEngine::PassEnd::Failed) << c.step;
        EXPECT_EQ(engine.lastFailure(), QString::fromLatin1(c.expected)) << c.step;
    }
}
