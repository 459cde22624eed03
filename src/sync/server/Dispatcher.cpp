/*
 * Turns one command text from a connection into its reply text, with payload bytes going in and
 * out beside it. execute splits the text at the bars, takes the first part that is not blank as
 * the command word and turns exceptions into error replies; run then tries the words from top to
 * bottom. That order is a rule: logins and the clock come first, then commands that need an
 * account, then those of the data role alone. The Session carries account, role and a change
 * listing from one command to the next, while records live in the store and open transfers in
 * m_handles. Connection threads share the login throttle and the counters under m_checksLock.
 */
#include "sync/server/Dispatcher.h"

#include "core/DateText.h"
#include "core/LogFile.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/SetupRevisions.h"
#include "core/TextChecksums.h"
#include "platform/text/AnsiCodec.h"
#include "sync/LinkProtocol.h"
#include "sync/server/OwnerOnly.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>

#include <QScopeGuard>

#include <algorithm>
#include <thread>

#include <malloc.h>

namespace server {

namespace {

// The whole ReadingRegs command is refused at id 10001; no partial answer goes out.
constexpr int MaxIdsPerRead = 10000;
// A request for a longer page is shortened to this many rows, not refused.
constexpr int MaxListingPage = 1000;
// Record ids are a kind's two digits and six more; this leaves ample room
// and keeps every sum made with an id far from the 64-bit limit.
constexpr qint64 MaxRecordId = 999999999999999LL;
// Positions in a listing of changes.
constexpr qint64 MaxListingPosition = 1000000000LL;

// Values are joined as they are, so a bar inside one would read as two fields. Callers must escape
// or replace bars first, as GetLine and GetList do. Ok("NextId", {"13000042"}) gives
// "Ok|NextId|13000042".
QString Ok(const QString& word, const QStringList& values = {})
{
    QString reply = QStringLiteral("Ok|") + word;
    for (const QString& v : values)
        reply += u'|' + v;
    return reply;
}

QString Refuse(const QString& word, const QString& why)
{
    return QStringLiteral("Error|") + word + u'|' + why;
}

// Counts from 1, without the command word. A missing argument reads as an empty string, which
// ParseId and WireNumber refuse.
QString Arg(const QStringList& args, int n)
{
    return args.value(n - 1);
}

// Zero, negative numbers and text that is no number are refused. The target is written even then,
// so a caller must go by the result and not by the value.
bool ParseId(const QString& text, qint64* id)
{
    bool ok = false;
    *id = text.trimmed().toLongLong(&ok);
    return ok && *id > 0 && *id <= MaxRecordId;
}

// A whole number from the wire within [low, high]; anything else (not a
// number, too large for 64 bits, out of the range) is refused.
bool WireNumber(const QString& text, qint64 low, qint64 high, qint64* value)
{
    bool ok = false;
    *value = text.trimmed().toLongLong(&ok);
    return ok && *value >= low && *value <= high;
}

QString OutOfRange(const QString& word)
{
    return QStringLiteral("Error|") + word + QStringLiteral("|Number out of range");
}

// Taken in UTC, to be compared with the time that HacerDirFUM receives from the client.
double SerialOfFile(const QFileInfo& info)
{
    return FromQDateTime(info.lastModified().toUTC());
}

} // namespace

Dispatcher::Dispatcher(const DispatcherOptions& options, std::shared_ptr<ServerStore> store)
    : m_options(options), m_store(std::move(store)),
      m_handles(QDir(options.dataFolder).filePath(QStringLiteral("transfers")), options.transferExpirySeconds,
                options.maxTransfersPerAccount),
      m_throttle(options.loginThrottle)
{
    // The callback holds this, so the dispatcher must keep its address for as long as the throttle
    // can call it.
    m_throttle.onThrottled = [this](const QString& what) {
        log(QStringLiteral("Repeated failed logins for %1: answers are delayed").arg(what));
    };
}

// Exceptions are swallowed because execute also logs from inside its catch block, where a second
// exception would escape to the connection's thread.
void Dispatcher::log(const QString& text) const
{
    try {
        const QString path = QDir(m_options.dataFolder).filePath(QStringLiteral("q11-server.log"));
        AppendToLog(text, path);
        // Repeated after each line, since the append may just have created the file.
        MakeOwnerFile(path);
    } catch (...) {
    }
}

// Sleeps in slices of at most 50 ms, so that a server stop is noticed soon: 120 ms becomes about
// 50, 50 and 20. With loginPause set, nothing sleeps here.
void Dispatcher::pause(int ms) const
{
    if (ms <= 0)
        return;
    if (m_options.loginPause) {
        m_options.loginPause(ms);
        return;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms && !(m_options.stopping && m_options.stopping->load()))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(50, ms - waited.elapsed())));
}

// Works in a fixed order: the delay due for the peer, a place among the running checks, the check
// itself, then the delay for a failure. Both delays are served without holding a place. The
// session is only read; setting the account or the proven flag is left to the caller.
bool Dispatcher::login(const Session& session, const QString& account, const QString& secret)
{
    pause(m_throttle.delayBeforeCheck(session.peer));
    // A malformed account name costs the same check as any other.
    const bool valid = ValidAccountName(account);
    bool matches = false;
    {
        // A few checks at once; the others wait in line, so a flood of
        // logins costs time, not memory.
        std::unique_lock lock(m_checksLock);
        ++m_checksWaiting;
        // The wait ends every 100 ms to look at the stop flag, because a stop need not signal
        // m_checkEnded. A limit below 1 counts as 1, otherwise no login could ever start its
        // check. With a limit of 4 and 4 running, the fifth waits until the count is 3.
        while (m_checksRunning >= std::max(1, m_options.maxSecretChecks)
               && !(m_options.stopping && m_options.stopping->load()))
            m_checkEnded.wait_for(lock, std::chrono::milliseconds(100));
        --m_checksWaiting;
        ++m_checksRunning;
    }
    {
        // The place in line is given back as soon as the check ends: a failed
        // login serves its delay below without holding up anyone else's check.
        const auto ended = qScopeGuard([this] {
            // Runs on an exception from checkSecret too; without that, each such exception would
            // cost one place for good.
            std::unique_lock lock(m_checksLock);
            // The last check out hands the freed hash memory back to the system.
            if (--m_checksRunning == 0)
                ::malloc_trim(0);
            m_checkEnded.notify_one();
        });
        matches = m_store->checkSecret(valid ? account : QString(), secret);
    }
    // Both must hold: a malformed name was checked as the empty account, and a match there must
    // not log anyone in.
    if (valid && matches)
        return true;
    // Cut to 40 characters, the longest valid name, so that a login text of any length hands the
    // throttle only a short one.
    pause(m_throttle.delayAfterFailure(account.left(40), session.peer));
    return false;
}

// Both counts are read under one lock, so a check just moving from waiting to running is counted
// once.
int Dispatcher::secretChecksInLine()
{
    std::unique_lock lock(m_checksLock);
    return m_checksWaiting + m_checksRunning;
}

// The name becomes a folder name under accounts/ and backups/, so slashes, dots and colons must
// stay out of the pattern.
bool Dispatcher::ValidAccountName(const QString& account)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    return pattern.match(account).hasMatch();
}

// Gives the absolute path below root, or an empty string when refused; the target need not exist
// yet. It judges the text first and the file system second. With root /d/files, "docs\a.txt"
// becomes /d/files/docs/a.txt, while "/a.txt", "c:a.txt" and "../a.txt" are refused.
QString Dispatcher::ConfinedPath(const QString& root, const QString& wirePath)
{
    QString relative = wirePath.trimmed();
    relative.replace(u'\\', u'/');
    if (relative.isEmpty() || relative.startsWith(u'/') || relative.contains(u':') || relative.contains(QChar(0)))
        return {};
    // Whole parts are compared, so "a..b" passes, while "a/../b" is refused although it would end
    // up inside the root.
    for (const QString& part : relative.split(u'/'))
        if (part == QLatin1String(".."))
            return {};
    const QString cleanRoot = QDir::cleanPath(QDir(root).absolutePath());
    const QString full = QDir::cleanPath(cleanRoot + u'/' + relative);
    // The slash matters: without it /d/files2 would pass for the root /d/files. It also refuses
    // ".", which cleans to the root itself.
    if (!full.startsWith(cleanRoot + u'/'))
        return {};
    // Links: the deepest part that exists must resolve inside the root.
    const QString canonicalRoot = QFileInfo(cleanRoot).canonicalFilePath();
    // A link is judged as the link itself, dangling or not: the deepest part
    // that is there at all, link or file, must not be a link.
    QString probe = full;
    // Climbs one level at a time from a target that is not there yet, at most up to the root.
    // exists() follows links and is false for a dangling one, so isSymLink is needed to stop the
    // climb at it.
    while (!QFileInfo::exists(probe) && !QFileInfo(probe).isSymLink() && probe.size() > cleanRoot.size())
        probe = QFileInfo(probe).path();
    if (QFileInfo(probe).isSymLink())
        return {};
    const QString canonical = QFileInfo(probe).canonicalFilePath();
    // Resolving the path also catches a link further up that leads out of the root.
    // canonicalFilePath is empty for a folder that is missing, so a root not yet made refuses
    // everything; run takes its root from filesFolder, which sees to the folder first.
    if (canonicalRoot.isEmpty() || (canonical != canonicalRoot && !canonical.startsWith(canonicalRoot + u'/')))
        return {};
    return full;
}

// Reads the file anew for each request, so a changed announcement counts from the next request on,
// without a restart.
QString Dispatcher::lastSetupRevision(const QString& word, const QString& pattern) const
{
    if (!IsSetupPattern(pattern))
        return Refuse(word, QStringLiteral("Invalid pattern"));
    QFile file(QDir(m_options.dataFolder).filePath(QStringLiteral("setup-revisions.txt")));
    // A missing file has size 0 and is caught by open. One above 1 MiB is treated like a missing
    // one, which bounds what a request without a login can make the server read.
    if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly))
        return Refuse(word, QStringLiteral("No announcement"));
    const QString newest = NewestSetupName(QString::fromUtf8(file.readAll()).split(u'\n'), pattern);
    if (newest.isEmpty())
        return Refuse(word, QStringLiteral("No setup of that kind"));
    return Ok(word, {newest});
}

// Takes one fault from a counter that several connection threads share. A failed exchange reloads
// pending and the loop tests it again, so 2 pending faults give true exactly twice and the counter
// never drops below zero.
bool Dispatcher::takeInjectedFault()
{
    int pending = injectBlockFaults.load();
    while (pending > 0)
        if (injectBlockFaults.compare_exchange_weak(pending, pending - 1))
            return true;
    return false;
}

// All link logins share one record space; a data login has the space of its own account.
QString Dispatcher::space(const Session& session) const
{
    return session.role == Role::Link ? LinkSpace : session.account;
}

// Needs a logged-in session: the account name goes into the path as it is and was checked by
// login.
QString Dispatcher::filesFolder(const Session& session) const
{
    const QString folder = session.role == Role::Link ? QStringLiteral("link")
                                                      : QStringLiteral("accounts/") + session.account;
    const QString path = QDir(m_options.dataFolder).filePath(folder + QStringLiteral("/files"));
    MakeOwnerFolder(m_options.dataFolder, path);
    return path;
}

// Gives 0 for no limit, the record id of the one customer the login may see, or -1 when its
// customer code has no record, which InLinkScope turns into seeing nothing.
qint64 Dispatcher::linkScope(const Session& session)
{
    if (session.role != Role::Link || m_options.supportAccounts.contains(session.account))
        return 0;
    const QString code = m_store->boundCustomer(session.account);
    if (code.isEmpty())
        return 0;
    // Searched on every command that gets past the account test, so a changed binding takes effect
    // at the next command. The first record with the code wins.
    for (const ListRow& row : m_store->recordsInRange(LinkSpace, 13000001, 13999999))
        if (GetRegStr(row.campos, QStringLiteral("Código")) == code)
            return row.id;
    return -1;
}

// With scope 13000005 the record 13000005 passes, and so does 67000012 if its Ref is "13000005";
// the same id with another Ref does not. The id's leading digits are tested as well, because Ref
// in another kind of record must not open it.
bool Dispatcher::InLinkScope(qint64 scope, qint64 id, const QString& campos)
{
    if (scope == 0)
        return true;
    if (scope < 0)
        return false;
    if (id == scope)
        return true;
    return id / 1000000 == 67 && GetRegStr(campos, QStringLiteral("Ref")) == QString::number(scope);
}

QString Dispatcher::execute(Session& session, const QString& command, const QByteArray& bytesIn, QByteArray& bytesOut)
{
    QStringList parts = command.split(u'|');
    // Only leading blanks are dropped, so "|GetLine|13000001" works. Later empty parts stay, since
    // arguments go by position.
    while (!parts.isEmpty() && parts.first().trimmed().isEmpty())
        parts.removeFirst();
    if (parts.isEmpty())
        return QStringLiteral("Error||Empty command");
    const QString word = parts.takeFirst().trimmed();
    try {
        return run(session, word, parts, bytesIn, bytesOut);
    } catch (const RefusedBatch& e) {
        // Drops a payload that was begun, so that none travels with an error reply.
        bytesOut.clear();
        // The text of a RefusedBatch is meant for the client and goes into the reply; the text of
        // other exceptions goes to the log alone.
        return Refuse(word, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        bytesOut.clear();
        log(QStringLiteral("Command %1 failed for %2: %3").arg(word, session.peer, QString::fromUtf8(e.what())));
        return Refuse(word, QStringLiteral("Internal error"));
    }
}

QString Dispatcher::run(Session& session, const QString& wordIn, const QStringList& args, const QByteArray& bytesIn,
                        QByteArray& bytesOut)
{
    const QString word = wordIn;
    // Ignores case, while replies repeat the word as the client wrote it.
    auto is = [&](const char* name) { return word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };

    // ----- without a login
    if (is("AccedeANube") || is("AccedeANubeQ11")) {
        const QString account = Arg(args, 1).trimmed();
        if (!login(session, account, Arg(args, 3))) {
            // A refused login also ends an earlier one on the same connection.
            session.account.clear();
            session.proven = false;
            log(QStringLiteral("Login refused for account \"%1\" from %2").arg(account.left(40), session.peer));
            return Refuse(word, QStringLiteral("Invalid account or secret"));
        }
        session.account = account;
        session.proven = true;
        // The key holds only the kind of listing and its start time, not the account. Left in
        // place, it would let a new login page on through the rows of the account before.
        session.listingKey.clear();
        return Ok(word);
    }
    if (is("ConectaRT")) {
        const QString account = Arg(args, 1).trimmed();
        // This login never sets session.account. A connection without an account is unproven while
        // the check runs, and after success it still gets "No account" for the commands further
        // down.
        session.proven = !session.account.isEmpty();
        if (!login(session, account, Arg(args, 4)))
            return Refuse(word, QStringLiteral("Invalid account or secret"));
        session.proven = true;
        const double lastSync = StrToFloatAny(Arg(args, 3), 0);
        // Counts for the account named in this command, which need not be the session's.
        return Ok(word, {QString::number(m_store->countChangesAfter(account, lastSync))});
    }
    if (is("GetNowUTC"))
        return Ok(word, {NumToText(99, false, NowUtc())});
    // The link role answers the update check before any login: the newest
    // setup-file name of the pattern's kind listed in the announcement file.
    if (session.role == Role::Link && is("GetLastSetupRevision"))
        return lastSetupRevision(word, Arg(args, 1));
    if (session.account.isEmpty())
        return Refuse(word, QStringLiteral("No account"));

    const QString acc = space(session);
    const bool dataRole = session.role == Role::Data;

    // ----- records
    // A link login bound to a customer sees that customer's record and its
    // chat messages only.
    const qint64 scope = dataRole ? 0 : linkScope(session);
    if (is("GetLine")) {
        qint64 id = 0;
        QString campos;
        if (ParseId(Arg(args, 1), &id))
            m_store->getRecord(acc, id, &campos);
        // An unreadable id or a missing record is answered with Ok and an empty text, so there is
        // only something to test when a text was found.
        if (!campos.isEmpty() && !InLinkScope(scope, id, campos))
            return Refuse(word, QStringLiteral("Not allowed"));
        return Ok(word, {Arg(args, 1), wire::EscapeBars(campos)});
    }
    if (is("PostLine")) {
        qint64 id = 0;
        if (!ParseId(Arg(args, 1), &id))
            return OutOfRange(word);
        if (scope != 0) {
            // Only the customer's own chat messages, new or already its own.
            QString existing;
            m_store->getRecord(acc, id, &existing);
            // The new text and the stored one must both name this customer; testing only the new
            // text would let a login take over another customer's message by sending its own Ref.
            // The test for 67 also keeps it from rewriting its customer record, which InLinkScope
            // alone would allow.
            if (id / 1000000 != 67 || !InLinkScope(scope, id, wire::UnescapeBars(Arg(args, 2)))
                || (!existing.isEmpty() && !InLinkScope(scope, id, existing)))
                return Refuse(word, QStringLiteral("Not allowed"));
        }
        m_store->putRecords(acc, {{id, wire::UnescapeBars(Arg(args, 2))}}, NowUtc());
        return Ok(word, {QString::number(id)});
    }
    if (is("RecordCount"))
        return Ok(word, {QString::number(m_store->recordCount(acc))});
    if (is("NextId")) {
        qint64 block = 0;
        if (!ParseId(Arg(args, 1), &block))
            return OutOfRange(word);
        // Any id of a block names the block: 13000057 becomes 13000000, and the ids tried run from
        // 13000001 to 13999998. After 1000 taken ones the command gives up, so a nearly full block
        // cannot hold the thread.
        block = block / 1000000 * 1000000;
        for (int tries = 0; tries < 1000; ++tries) {
            const qint64 id = block + 1 + QRandomGenerator::global()->bounded(999998);
            if (!m_store->idTaken(acc, id))
                return Ok(word, {QString::number(id)});
        }
        return Refuse(word, QStringLiteral("No free id"));
    }
    if (is("GetList")) {
        qint64 from = 0;
        qint64 to = 0;
        if (!WireNumber(Arg(args, 1), 0, MaxRecordId, &from) || !WireNumber(Arg(args, 2), 0, MaxRecordId, &to))
            return OutOfRange(word);
        const ListQuery query = BuildListQuery(from, to, Arg(args, 3),
                                               Arg(args, 4), Arg(args, 5), Arg(args, 6), Arg(args, 7), Arg(args, 8),
                                               -1, QString(), QString());
        std::vector<ListRow> passing;
        // The scope test comes before the client's own filter, so no filter can bring in rows of
        // another customer.
        for (ListRow& row : m_store->recordsInRange(acc, query.idFrom, query.idTo))
            if (InLinkScope(scope, row.id, row.campos) && RowPasses(query, row))
                passing.push_back(std::move(row));
        // The ids become one reply field, so their bars turn into dots: "13000001|13000002" is
        // sent as "13000001.13000002".
        return Ok(word, {OrderedIds(std::move(passing), query.orden).replace(u'|', u'.')});
    }
    if (is("GetNowUTC"))
        return Ok(word, {NumToText(99, false, NowUtc())});

    // ----- uploads (both roles)
    if (is("FileCreate")) {
        qint64 size = 0;
        if (!WireNumber(Arg(args, 1), 0, wire::MaxFileSize, &size))
            return OutOfRange(word);
        QString reason;
        const QString handle = m_handles.create(acc, session.account, size, &reason);
        if (handle.isEmpty())
            return Refuse(word, reason);
        return Ok(word, {handle});
    }
    if (is("FileBlockBytes")) {
        qint64 length = 0;
        qint64 position = 0;
        qint64 checksum = 0;
        // Positions count from 1, so MaxFileSize + 1 is the place just behind the last byte of the
        // largest file.
        if (!WireNumber(Arg(args, 2), 0, wire::MaxTransferBlock, &length)
            || !WireNumber(Arg(args, 3), 1, wire::MaxFileSize + 1, &position)
            || !WireNumber(Arg(args, 4), INT32_MIN, INT32_MAX, &checksum))
            return OutOfRange(word);
        // The injected fault strikes before writeBlock, so the refused block leaves the transfer
        // untouched.
        if (takeInjectedFault())
            return Refuse(word, QStringLiteral("Refused"));
        // Length and checksum are compared before anything is written, so a damaged block never
        // reaches the transfer.
        if (length != bytesIn.size() || checksum != BytesChecksum(bytesIn))
            return Refuse(word, QStringLiteral("Block checksum differs"));
        QString reason;
        if (!m_handles.writeBlock(acc, Arg(args, 1), position, bytesIn, &reason))
            return Refuse(word, reason);
        return Ok(word, {Arg(args, 1), QString::number(position)});
    }
    if (is("FileSaveRaw")) {
        const QString path = ConfinedPath(filesFolder(session), Arg(args, 4));
        if (path.isEmpty())
            return Refuse(word, QStringLiteral("Invalid path"));
        qint64 size = 0;
        qint64 checksum = 0;
        if (!WireNumber(Arg(args, 2), 0, wire::MaxFileSize, &size)
            || !WireNumber(Arg(args, 3), INT32_MIN, INT32_MAX, &checksum))
            return OutOfRange(word);
        QString reason;
        // The range test above makes the cast of the checksum to 32 bits lossless.
        if (!m_handles.save(acc, Arg(args, 1), size, qint32(checksum), Arg(args, 5).trimmed().toLatin1(), path,
                            &reason))
            return Refuse(word, reason);
        return Ok(word);
    }
    if (is("GetBlockBytes")) {
        qint64 position = 0;
        qint64 asked = 0;
        if (!WireNumber(Arg(args, 2), 1, wire::MaxFileSize + 1, &position)
            || !WireNumber(Arg(args, 3), 0, std::numeric_limits<qint32>::max(), &asked))
            return OutOfRange(word);
        // A request for more is cut to one block. The reply carries the size really read, and the
        // client must move on by that size, not by the one it asked for.
        const qint64 length = std::min<qint64>(asked, wire::MaxTransferBlock);
        if (!m_handles.readBlock(acc, Arg(args, 1), position, length, &bytesOut))
            return Refuse(word, QStringLiteral("Unknown handle"));
        qint32 checksum = BytesChecksum(bytesOut);
        // Here the fault leaves the bytes right and flips one bit of the checksum, so the client
        // sees a mismatch.
        if (takeInjectedFault())
            checksum ^= 1;
        return Ok(word, {Arg(args, 1).trimmed(), QString::number(bytesOut.size()), QString::number(checksum)});
    }
    if (is("CloseFile"))
        return m_handles.close(acc, Arg(args, 1)) ? Ok(word) : Refuse(word, QStringLiteral("Unknown handle"));

    // A gate: everything below may rely on acc being the session's own account. A link login gets
    // the same answer as for a word that does not exist.
    if (!dataRole)
        return Refuse(word, QStringLiteral("Unknown command"));

    // ----- data server only
    if (is("BorrarNube") || is("BorrarNubeSoloDatos")) {
        m_store->wipeRecords(acc);
        if (is("BorrarNube"))
            QDir(filesFolder(session)).removeRecursively();
        // Logged last, so a wipe that ends in an exception leaves no entry claiming it was done.
        m_store->appendLog(acc, QStringLiteral("Wipe"), word);
        return Ok(word);
    }
    if (is("LogAppendNube") || is("LogText")) {
        m_store->appendLog(acc, word, args.join(u'|'));
        return Ok(word);
    }
    if (is("BuscaSiguienteId")) {
        qint64 after = 0;
        if (!WireNumber(Arg(args, 1), 0, MaxRecordId, &after))
            return OutOfRange(word);
        const qint64 next = m_store->nextIdAfter(acc, after, StrToFloatAny(Arg(args, 2), 0));
        // When no id follows, the reply is still Ok, with an empty value.
        return Ok(word, {next > 0 ? QString::number(next) : QString()});
    }
    if (is("LlenarCache")) {
        const QList<CacheItem> items = m_store->stampedFrom(acc, StrToFloatAny(Arg(args, 1), 0));
        // Each record takes 40 bytes, little-endian: the id at 0, the stamp at 8, the dna text at
        // 16 and the deleted flag at 38. The buffer starts as zeros, so the gaps at 4 and 39 and
        // the rest of a short dna stay zero.
        bytesOut = QByteArray(items.size() * 40, '\0');
        for (qsizetype i = 0; i < items.size(); ++i) {
            char* rec = bytesOut.data() + i * 40;
            qToLittleEndian<qint32>(qint32(items[i].id), rec);
            qToLittleEndian<double>(items[i].stamp, rec + 8);
            // 22 bytes are the room between 16 and the flag at 38; a longer text would run into
            // the flag.
            const QByteArray dna = UnicodeToAnsi(items[i].dna).left(22);
            memcpy(rec + 16, dna.constData(), size_t(dna.size()));
            rec[38] = items[i].deleted ? 1 : 0;
        }
        return Ok(word, {QString::number(items.size())});
    }
    if (is("FindChangesByTime") || is("FindChangesRT")) {
        const bool byTime = is("FindChangesByTime");
        qint64 first = 0;
        qint64 third = 0;
        if (!WireNumber(Arg(args, 2), 0, MaxListingPosition, &first)
            || !WireNumber(Arg(args, 3), 0, MaxListingPosition + MaxListingPage, &third))
            return OutOfRange(word);
        // The third argument is a count for FindChangesByTime and the last position for
        // FindChangesRT. From 2000, a count of 500 and a last position of 2499 both give rows 2000
        // to 2499. From 0, a third argument of 5000 ends at row 999 either way, and a count of 0
        // gives no rows.
        const qint64 last = byTime ? first + std::min<qint64>(third, MaxListingPage) - 1
                                   : std::min<qint64>(third, first + MaxListingPage - 1);
        const QString key = (byTime ? QStringLiteral("T|") : QStringLiteral("R|")) + Arg(args, 1);
        // Position 0 takes a new listing; later pages reuse it, so rows do not shift between pages
        // while records change. The T or R in the key keeps the two commands from sharing one.
        if (first == 0 || session.listingKey != key) {
            session.listing = m_store->changesAfter(acc, StrToFloatAny(Arg(args, 1), 0));
            session.listingKey = key;
        }
        QString list;
        // A start beyond the end gives an empty payload with Ok, by which a client can tell that
        // the listing is finished.
        for (qint64 i = first; i <= last && i < session.listing.size(); ++i) {
            const ChangeItem& item = session.listing[i];
            list += QString::number(item.id) + u':' + item.dna + u':' + item.stamp;
            if (byTime)
                list += u':' + QString::number(item.size);
            list += u'|';
        }
        bytesOut = UnicodeToAnsi(list);
        return Ok(word);
    }
    if (is("ReadingRegs")) {
        QString out;
        int count = 0;
        for (const QString& idText : AnsiToUnicode(bytesIn).split(u'|', Qt::SkipEmptyParts)) {
            if (++count > MaxIdsPerRead)
                return Refuse(word, QStringLiteral("Too many ids"));
            qint64 id = 0;
            QString campos;
            if (ParseId(idText, &id))
                m_store->getRecord(acc, id, &campos);
            // Every id is echoed in the order asked, with an empty text if it is unreadable or
            // unknown, so the client can match the answers. Asking for "13000001|13000002" gives
            // "|13000001:...|13000002:...|".
            out += u'|' + idText.trimmed() + u':' + wire::EscapeBars(campos);
        }
        if (!out.isEmpty())
            out += u'|';
        bytesOut = UnicodeToAnsi(out);
        return Ok(word, {QString::number(count)});
    }
    if (is("SendingChanges")) {
        // Item by item, so that no second copy of the whole batch is made.
        QList<QPair<qint64, QString>> records;
        for (qsizetype from = 0; from < bytesIn.size();) {
            qsizetype bar = bytesIn.indexOf('|', from);
            if (bar < 0)
                bar = bytesIn.size();
            // Empty items, such as those made by a bar at the start or the end, are skipped.
            if (bar > from) {
                const QByteArrayView item(bytesIn.constData() + from, bar - from);
                const qsizetype colon = item.indexOf(':');
                qint64 id = 0;
                // One bad item refuses the whole batch; nothing has been stored by then. Only the
                // first colon divides id and text, so later colons belong to the text, whereas a
                // bar inside the text must arrive escaped.
                if (colon < 0 || !ParseId(AnsiToUnicode(item.first(colon).toByteArray()), &id))
                    return Refuse(word, QStringLiteral("Invalid item"));
                records << qMakePair(id, wire::UnescapeBars(AnsiToUnicode(item.sliced(colon + 1).toByteArray())));
            }
            from = bar + 1;
        }
        // The batch goes to the store in one call and under one time.
        m_store->putRecords(acc, records, NowUtc());
        return Ok(word, {QString::number(records.size())});
    }
    if (is("FileExists") || is("GetFileAge") || is("SetFileAge") || is("FileEsTipoLinea") || is("OpenFileRaw")) {
        const QString path = ConfinedPath(filesFolder(session), Arg(args, 1));
        if (path.isEmpty())
            return Refuse(word, QStringLiteral("Invalid path"));
        if (is("FileExists"))
            return QFileInfo(path).isFile() ? Ok(word) : Refuse(word, QStringLiteral("Not found"));
        if (is("GetFileAge"))
            return Ok(word, {QString::number(wire::FileAgeOf(path))});
        if (is("SetFileAge")) {
            qint64 age = 0;
            if (!WireNumber(Arg(args, 2), INT32_MIN, INT32_MAX, &age))
                return OutOfRange(word);
            // Only the age of a file that is there: never a new empty one.
            const QFileInfo target(path);
            if (!target.isFile() || target.isSymLink())
                return Refuse(word, QStringLiteral("Not found"));
            return wire::SetFileAgeOf(path, qint32(age)) ? Ok(word) : Refuse(word, QStringLiteral("Failed"));
        }
        if (is("FileEsTipoLinea")) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return Refuse(word, QStringLiteral("Not found"));
            // A zero byte within the first 64 KiB makes a file binary; an empty file passes as
            // text.
            return file.read(65536).contains('\0') ? Refuse(word, QStringLiteral("Binary")) : Ok(word);
        }
        qint64 size = 0;
        qint32 checksum = 0;
        QByteArray sha;
        QString reason;
        const QString handle = m_handles.openRead(acc, session.account, path, &size, &checksum, &sha, &reason);
        if (handle.isEmpty())
            return Refuse(word, reason);
        return Ok(word, {handle, QString::number(size), QString::number(checksum), QString::fromLatin1(sha)});
    }
    if (is("FileCopy")) {
        const QString from = ConfinedPath(filesFolder(session), Arg(args, 1));
        const QString to = ConfinedPath(filesFolder(session), Arg(args, 2));
        if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isFile())
            return Refuse(word, QStringLiteral("Invalid path"));
        MakeOwnerFolder(m_options.dataFolder, QFileInfo(to).absolutePath());
        QFile::remove(to);
        if (!QFile::copy(from, to))
            return Refuse(word, QStringLiteral("Failed"));
        // The copy is a new file with a time of its own, so it is given the age of its source.
        wire::SetFileAgeOf(to, wire::FileAgeOf(from));
        return Ok(word);
    }
    if (is("HacerDir") || is("HacerDirFUM")) {
        QString mask = Arg(args, 1);
        mask.replace(u'\\', u'/');
        // "docs\*.txt" lists *.txt in docs. Without a slash the whole mask is the pattern and the
        // account's root folder is listed.
        const qsizetype cut = mask.lastIndexOf(u'/');
        const QString folderPart = cut < 0 ? QString() : mask.left(cut);
        const QString pattern = mask.mid(cut + 1);
        const QString root = filesFolder(session);
        const QString folder = folderPart.isEmpty() ? root : ConfinedPath(root, folderPart);
        if (folder.isEmpty() || pattern.isEmpty() || pattern.contains(u'/'))
            return Refuse(word, QStringLiteral("Invalid path"));
        // Plain HacerDir gets a bound so low that the time test below lets every file through.
        const double since = is("HacerDirFUM") ? StrToFloatAny(Arg(args, 2), 0) : -1e300;
        QString names;
        // Links and subfolders are left out. Each name is followed by a written mark instead of a
        // real bar, which would split the reply into fields.
        for (const QFileInfo& info : QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::NoSymLinks, QDir::Name))
            if (SerialOfFile(info) >= since)
                names += info.fileName() + QStringLiteral("<124>");
        return Ok(word, {names});
    }
    if (is("HacerBackUp") || is("HacerBackUpDia")) {
        const QDir backups(QDir(m_options.dataFolder).filePath(QStringLiteral("backups/") + acc));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString name = is("HacerBackUpDia") ? QStringLiteral("day-") + now.toString(QStringLiteral("yyyyMMdd"))
                                                  : now.toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
        const QString target = backups.filePath(name + QStringLiteral(".db"));
        MakeOwnerFolder(m_options.dataFolder, backups.absolutePath());
        // The daily backup is made once per UTC day: a later call that day finds the file and
        // answers Ok without writing. The other command has milliseconds in its name and makes a
        // backup at each call.
        if (!(is("HacerBackUpDia") && QFileInfo::exists(target)))
            m_store->backupAccount(acc, target);
        return Ok(word);
    }
    if (is("GetExeVersion") || is("GetProductVersion"))
        return Ok(word, {m_options.version});
    if (is("FindLastSetup"))
        return Ok(word);
    return Refuse(word, QStringLiteral("Unknown command"));
}

} // namespace server
