#include "patients/PatientSearch.h"

#include "core/TextRoutines.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/UnitData_Q11.h"

#include <QHash>
#include <QVariantList>
#include <QtCore/qnamespace.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {
constexpr int BlockRows = 64;
const tCache EmptyRow;

// Eight bytes of a key from `from` on as a number whose order is theirs (the
// first byte highest; past the key's end zero bytes): two keys whose numbers
// differ are in the order of their numbers.
quint64 keyPrefix(std::string_view key, std::size_t from)
{
    quint64 n = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        n = (n << 8) | (i < key.size() ? quint64(static_cast<unsigned char>(key[i])) : 0);
    return n;
}

// The first place of key (not empty) in [from, end), or null: the key's
// first byte looked for with memchr, which scans many bytes at a time, and
// the rest compared where it is found. (The C library's memmem walks a
// short key byte by byte over the whole text.)
const char* findKey(const char* from, const char* end, const QByteArray& key)
{
    const std::size_t k = std::size_t(key.size());
    const char first = key.front();
    while (std::size_t(end - from) >= k) {
        const void* found = memchr(from, first, std::size_t(end - from) - k + 1);
        if (!found)
            return nullptr;
        const char* at = static_cast<const char*>(found);
        if (std::memcmp(at + 1, key.constData() + 1, k - 1) == 0)
            return at;
        from = at + 1;
    }
    return nullptr;
}

// ASCII letters in capitals: the keys' order and matching ignore their case.
void foldAscii(QByteArray& key)
{
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = char(c - ('a' - 'A'));
}
} // namespace

QStringList PatientFilterKeys(const QString& typed)
{
    QStringList keys;
    const QString full = UpperStr(TData_Q11::Str2FFStr(StripAccents(typed))).trimmed();
    const QString plain = UpperStr(StripAccents(typed)).trimmed();
    if (!full.isEmpty())
        keys << full;
    if (!plain.isEmpty() && plain != full)
        keys << plain;
    // Text that normalises to nothing (only "%" or dots) still filters: it
    // must not turn into "every patient".
    if (keys.isEmpty() && !typed.trimmed().isEmpty())
        keys << typed.trimmed();
    return keys;
}

PatientSearch::Stamp PatientSearch::stampOf() const
{
    if (!m_data.IsOpen())
        return {};
    // Writes through this program's connection count only when they touched
    // the patient search table; another connection's writes always count.
    Stamp s = db::ChangeStamp::Of(m_data.Db());
    s.totalChanges = qint64(m_data.PacientesGeneration());
    return s;
}

void PatientSearch::loadKeys()
{
    m_loaded = true;
    m_stamp = stampOf();
    ++m_generation;
    if (!m_data.IsOpen()) {
        m_table.clear();
        m_tableText.clear();
        m_ids.clear();
        m_rooms.clear();
        m_text.clear();
        m_starts.clear();
        return;
    }
    ++m_fullReadings;
    // Read in the table's own order (much faster than through the name
    // index). When nothing in the table changed since the last reading (the
    // data file changed elsewhere), the list stays as it is.
    std::vector<TableRow> table;
    table.reserve(m_table.size());
    QByteArray raw;
    raw.reserve(m_tableText.size());
    {
        db::Query q(m_data.Db(), QStringLiteral("SELECT Id, Consulta, NombreApellidosSA FROM Pacientes"));
        while (q.next()) {
            const QByteArrayView key = q.utf8(2);
            table.push_back({q.integer(0), int(q.integer(1)), raw.size(), key.size()});
            raw.append(key);
        }
    }
    if (table == m_table && raw == m_tableText && !m_starts.empty())
        return;
    m_table = std::move(table);
    m_tableText = std::move(raw);

    // Sorted by the key, then the id. ASCII letters of the keys are kept in
    // capitals, so that a plain byte order is the name index's order without
    // regard to case, and the capital search keys find them.
    QByteArray folded = m_tableText;
    foldAscii(folded);
    const char* base = folded.constData();
    const auto keyOf = [base](const TableRow& e) { return std::string_view(base + e.offset, std::size_t(e.length)); };
    // The sort compares the first sixteen bytes of two keys as two numbers
    // (kept beside the row's position, without reaching into the text) and
    // reads the texts only when those are equal; the order is that of the
    // whole keys all the same.
    struct SortEntry
    {
        quint64 head;
        quint64 next;
        quint32 row;
    };
    std::vector<SortEntry> order(m_table.size());
    for (std::size_t i = 0; i < m_table.size(); ++i) {
        const std::string_view key = keyOf(m_table[i]);
        order[i] = {keyPrefix(key, 0), keyPrefix(key, 8), quint32(i)};
    }
    std::sort(order.begin(), order.end(), [this, &keyOf](const SortEntry& a, const SortEntry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        const TableRow& ra = m_table[a.row];
        const TableRow& rb = m_table[b.row];
        const int c = keyOf(ra).compare(keyOf(rb));
        return c != 0 ? c < 0 : ra.id < rb.id;
    });
    m_ids.clear();
    m_rooms.clear();
    m_text.clear();
    m_starts.clear();
    m_ids.reserve(order.size());
    m_rooms.reserve(order.size());
    m_starts.reserve(order.size() + 1);
    m_text.reserve(folded.size() + qsizetype(order.size()));
    for (const SortEntry& o : order) {
        const TableRow& e = m_table[o.row];
        m_ids.push_back(e.id);
        m_rooms.push_back(e.room);
        m_starts.push_back(m_text.size());
        m_text.append(base + e.offset, e.length);
        m_text.append('\n');
    }
    m_starts.push_back(m_text.size());
}

bool PatientSearch::narrowsRows() const
{
    if (m_rowsGeneration != m_generation || m_rowsConsulta != m_consulta || !m_typed.startsWith(m_rowsTyped))
        return false;
    if (m_rowsKeys.isEmpty())
        return false; // every patient matched: one search over the whole text is quicker
    // A row that holds a new key holds an old key inside it too, so the new
    // matches are among the old ones.
    for (const QString& key : m_keys) {
        const bool holdsOld = std::any_of(m_rowsKeys.begin(), m_rowsKeys.end(),
                                          [&key](const QString& old) { return key.contains(old); });
        if (!holdsOld)
            return false;
    }
    return true;
}

void PatientSearch::filter()
{
    std::vector<QByteArray> keys;
    for (const QString& k : m_keys)
        if (!k.isEmpty())
            keys.push_back(k.toUtf8());
    const char* text = m_text.constData();
    const std::size_t size = std::size_t(m_text.size());
    const std::size_t n = m_ids.size();
    // Every row that holds the key, in the list's order, through one search
    // over the whole text. The first occurrence from a row's start either
    // lies inside that row (a match) or runs past its end, as every later one
    // in it would: either way the search goes on from the next row.
    const auto matches = [&](const QByteArray& key, auto&& take) {
        std::size_t pos = 0;
        std::size_t row = 0;
        while (pos < size) {
            const char* found = findKey(text + pos, text + size, key);
            if (!found)
                break;
            const std::size_t at = std::size_t(found - text);
            while (std::size_t(m_starts[row + 1]) <= at)
                ++row;
            const std::size_t rowEnd = std::size_t(m_starts[row + 1]) - 1; // the separator
            if (at + std::size_t(key.size()) <= rowEnd)
                take(row);
            pos = std::size_t(m_starts[row + 1]);
        }
    };
    // The rows that hold any of the keys, marked.
    const auto hits = [&] {
        std::vector<char> hit(n, 0);
        for (const QByteArray& key : keys)
            matches(key, [&](std::size_t row) { hit[row] = 1; });
        return hit;
    };

    if (!m_keys.isEmpty() && narrowsRows()) {
        if (m_keys == m_rowsKeys) {
            // The same keys (a space typed after the text): the same rows.
            m_rowsTyped = m_typed;
            return;
        }
        // Only the previous matches can match. Few of them are searched one
        // by one; many (after a first letter most rows match) through one
        // search of the whole text, which skips ahead far faster than a
        // search started at each row.
        std::vector<int> rows;
        rows.reserve(m_rows.size());
        if (m_rows.size() * 4 > n) {
            const std::vector<char> hit = hits();
            for (int i : m_rows)
                if (hit[std::size_t(i)])
                    rows.push_back(i);
        } else {
            for (int i : m_rows) {
                const std::size_t start = std::size_t(m_starts[std::size_t(i)]);
                const std::size_t length = std::size_t(m_starts[std::size_t(i) + 1]) - 1 - start;
                for (const QByteArray& key : keys) {
                    if (findKey(text + start, text + start + length, key)) {
                        rows.push_back(i);
                        break;
                    }
                }
            }
        }
        m_rows = std::move(rows);
        m_rowsTyped = m_typed;
        m_rowsKeys = m_keys;
        return;
    }
    m_rowsGeneration = m_generation;
    m_rowsConsulta = m_consulta;
    m_rowsTyped = m_typed;
    m_rowsKeys = m_keys;
    const auto inRoom = [this](std::size_t i) { return m_consulta <= 0 || m_rooms[i] == m_consulta; };
    m_rows.clear();
    if (m_keys.isEmpty()) {
        m_rows.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            if (inRoom(i))
                m_rows.push_back(int(i));
        return;
    }
    if (keys.size() == 1) {
        // One key: its rows are the list's rows as they are found.
        matches(keys.front(), [&](std::size_t row) {
            if (inRoom(row))
                m_rows.push_back(int(row));
        });
        return;
    }
    const std::vector<char> hit = hits();
    for (std::size_t i = 0; i < n; ++i)
        if (hit[i] && inRoom(i))
            m_rows.push_back(int(i));
}

void PatientSearch::updateKeys(const std::vector<qint64>& ids)
{
    // The table-order copy only spares a full reading its sort; it is not
    // kept up to date here, so the next full reading sorts again.
    m_table.clear();
    m_tableText.clear();
    ++m_generation;
    for (qint64 id : ids) {
        const auto old = std::find(m_ids.begin(), m_ids.end(), id);
        if (old != m_ids.end())
            removeKey(std::size_t(old - m_ids.begin()));
        db::Query q(m_data.Db(), QStringLiteral("SELECT Consulta, NombreApellidosSA FROM Pacientes WHERE Id = ?"), {id});
        if (!q.next())
            continue;
        QByteArray key = q.utf8(1).toByteArray();
        foldAscii(key);
        insertKey(id, int(q.integer(0)), key);
    }
}

void PatientSearch::removeKey(std::size_t at)
{
    const qsizetype start = m_starts[at];
    const qsizetype length = m_starts[at + 1] - start; // the separator included
    m_text.remove(start, length);
    m_ids.erase(m_ids.begin() + std::ptrdiff_t(at));
    m_rooms.erase(m_rooms.begin() + std::ptrdiff_t(at));
    m_starts.erase(m_starts.begin() + std::ptrdiff_t(at));
    for (std::size_t k = at; k < m_starts.size(); ++k)
        m_starts[k] -= length;
}

void PatientSearch::insertKey(qint64 id, int room, const QByteArray& folded)
{
    // The place by key, then id: the order of a full reading.
    const std::string_view key(folded.constData(), std::size_t(folded.size()));
    std::size_t lo = 0, hi = m_ids.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const std::string_view other(m_text.constData() + m_starts[mid],
                                     std::size_t(m_starts[mid + 1] - m_starts[mid] - 1));
        const int c = other.compare(key);
        if (c < 0 || (c == 0 && m_ids[mid] < id))
            lo = mid + 1;
        else
            hi = mid;
    }
    const qsizetype start = m_starts[lo];
    const qsizetype length = folded.size() + 1;
    m_text.insert(start, folded + '\n');
    m_ids.insert(m_ids.begin() + std::ptrdiff_t(lo), id);
    m_rooms.insert(m_rooms.begin() + std::ptrdiff_t(lo), room);
    m_starts.insert(m_starts.begin() + std::ptrdiff_t(lo), start);
    for (std::size_t k = lo + 1; k < m_starts.size(); ++k)
        m_starts[k] += length;
}

void PatientSearch::refresh()
{
    {
        auto lock = m_data.LockStore();
        const Stamp now = stampOf();
        if (!m_loaded) {
            loadKeys();
        } else if (!(now == m_stamp)) {
            // Only this module's writes to the table since the last reading:
            // the patients it wrote are read again, each put in its place.
            Stamp same = now;
            same.totalChanges = m_stamp.totalChanges;
            std::vector<qint64> ids;
            if (same == m_stamp && !m_starts.empty()
                && m_data.PacientesChangedSince(quint64(m_stamp.totalChanges), ids)) {
                updateKeys(ids);
                m_stamp = now;
            } else {
                loadKeys();
            }
        }
    }
    filter();
    m_count = int(m_rows.size());
}

void PatientSearch::Apply(const QString& typed, int consulta)
{
    m_keys = typed.trimmed().isEmpty() ? QStringList() : PatientFilterKeys(typed);
    m_typed = m_keys.isEmpty() ? QString() : typed;
    m_consulta = consulta;
    Reload();
}

void PatientSearch::Reload()
{
    refresh();
    m_open = true;
    BorrarCache();
}

void PatientSearch::Close()
{
    m_open = false;
    m_count = 0;
    m_cache.clear();
    m_rows.clear();
    // Read again at the next opening, whatever the data file says.
    m_loaded = false;
}

void PatientSearch::BorrarCache()
{
    m_cache.clear();
    m_cache.resize(std::size_t(m_count / CacheBlock + 1));
    m_rowsRead = 0;
}

tCache& PatientSearch::cached(int i)
{
    const std::size_t block = std::size_t(i / CacheBlock);
    if (m_cache.size() <= block)
        m_cache.resize(block + 1);
    std::unique_ptr<tCache[]>& rows = m_cache[block];
    if (!rows)
        rows = std::make_unique<tCache[]>(CacheBlock);
    return rows[std::size_t(i % CacheBlock)];
}

const tCache& PatientSearch::Row(int i)
{
    if (!m_open || i < 1 || i > m_count)
        return EmptyRow;
    if (cached(i).Id == 0)
        readBlock(i);
    return cached(i);
}

void PatientSearch::readBlock(int first)
{
    // Rows are read a block at a time, starting a little before the one
    // asked for so that scrolling up also finds its rows read. One statement
    // of a fixed size serves every block (unused places ask for id 0).
    const int start = std::max(1, first - BlockRows / 4);
    static const QString sql = [] {
        QStringList marks;
        for (int k = 0; k < BlockRows; ++k)
            marks << QStringLiteral("?");
        return QStringLiteral("SELECT Id, NombreApellidos, Estado FROM Pacientes WHERE Id IN (")
               + marks.join(u',') + u')';
    }();
    QVariantList params;
    QHash<qint64, int> wanted;
    for (int i = start; i <= m_count && params.size() < BlockRows; ++i) {
        tCache& row = cached(i);
        if (row.Id != 0)
            continue;
        const qint64 id = m_ids[std::size_t(m_rows[std::size_t(i - 1)])];
        params << id;
        wanted.insert(id, i);
        // A patient deleted meanwhile keeps its id and shows no name.
        row.Id = id;
        ++m_rowsRead;
    }
    while (params.size() < BlockRows)
        params << 0;
    auto lock = m_data.LockStore();
    if (!m_data.IsOpen())
        return;
    db::Query q(m_data.Db(), sql, params);
    while (q.next()) {
        const auto it = wanted.constFind(q.integer(0));
        if (it == wanted.constEnd())
            continue;
        tCache& row = cached(it.value());
        row.Nombre = q.text(1);
        row.Estado = int(q.integer(2));
    }
}

int PatientSearch::RecNoOfId(qint64 id) const
{
    if (id <= 0 || !m_open)
        return 0;
    for (std::size_t k = 0; k < m_rows.size(); ++k)
        if (m_ids[std::size_t(m_rows[k])] == id)
            return int(k) + 1;
    return 0;
}

namespace PatientListNav {

bool IsNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

int MoveSelection(int key, int selected, int count)
{
    int s = selected;
    switch (key) {
    case Qt::Key_PageUp: s -= 10; break;
    case Qt::Key_PageDown: s += 10; break;
    case Qt::Key_End: s = count; break;
    case Qt::Key_Home: s = 1; break;
    case Qt::Key_Up: s -= 1; break;
    case Qt::Key_Down: s += 1; break;
    default: break;
    }
    if (count <= 0)
        return 0;
    return std::clamp(s, 1, count);
}

int KeepVisible(int offset, int selected, int rowHeight, int listHeight)
{
    const int top = -(selected - 1) * rowHeight;
    const int low = top + 3 * rowHeight;
    const int high = top + listHeight - 3 * rowHeight;
    int o = offset;
    if (o < low)
        o = low;
    if (o > high)
        o = high; // the upper bound wins when the range is empty
    return std::min(o, 0);
}

bool RefuseTyping(QChar key, int recordCount, bool hasSelection)
{
    return key.unicode() >= 32 && recordCount == 0 && !hasSelection;
}

} // namespace PatientListNav

QString ShortenName(const QString& name, int room, const std::function<int(const QString&)>& width)
{
    if (width(name) <= room)
        return name;
    QString s = name;
    while (s.size() >= 4 && width(s + QStringLiteral("...")) > room)
        s.chop(1);
    return s + QStringLiteral("...");
}
