#include "patients/PatientSearch.h"

#include "core/TextRoutines.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/UnitData_Q11.h"

#include <QVariantList>
#include <QtCore/qnamespace.h>

#include <algorithm>

namespace {
constexpr int BlockRows = 64;
const tCache EmptyRow;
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

QString PatientSearch::whereClause(QVariantList& params) const
{
    QStringList conditions;
    if (!m_keys.isEmpty()) {
        QStringList any;
        for (const QString& key : m_keys) {
            any << QStringLiteral("instr(NombreApellidosSA, ?) > 0");
            params << key;
        }
        conditions << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    if (m_consulta > 0) {
        conditions << QStringLiteral("Consulta = ?");
        params << m_consulta;
    }
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

void PatientSearch::Apply(const QString& typed, int consulta)
{
    m_keys = typed.trimmed().isEmpty() ? QStringList() : PatientFilterKeys(typed);
    m_consulta = consulta;
    Reload();
}

void PatientSearch::Reload()
{
    QVariantList params;
    const QString where = whereClause(params);
    {
        auto lock = m_data.LockStore();
        m_count = m_data.IsOpen() ? int(m_data.Db()
                                             .scalar(QStringLiteral("SELECT count(*) FROM Pacientes") + where, params)
                                             .toLongLong())
                                  : 0;
    }
    m_open = true;
    BorrarCache();
}

void PatientSearch::Close()
{
    m_open = false;
    m_count = 0;
    m_cache.clear();
}

void PatientSearch::BorrarCache()
{
    m_cache = QList<tCache>(m_count + 1);
    m_rowsRead = 0;
}

const tCache& PatientSearch::Row(int i)
{
    if (!m_open || i < 1 || i > m_count)
        return EmptyRow;
    if (m_cache.size() != m_count + 1)
        m_cache.resize(m_count + 1);
    if (m_cache[i].Id == 0)
        readBlock(i);
    return m_cache[i];
}

void PatientSearch::readBlock(int first)
{
    // Rows are read a block at a time, starting a little before the one
    // asked for so that scrolling up also finds its rows read.
    const int start = std::max(1, first - BlockRows / 4);
    QVariantList params;
    const QString sql = QStringLiteral("SELECT Id, NombreApellidos, Estado FROM Pacientes") + whereClause(params)
                        + QStringLiteral(" ORDER BY NombreApellidosSA COLLATE NOCASE LIMIT ? OFFSET ?");
    params << BlockRows << start - 1;
    auto lock = m_data.LockStore();
    if (!m_data.IsOpen())
        return;
    db::Query q(m_data.Db(), sql, params);
    for (int i = start; i <= m_count && q.next(); ++i) {
        if (m_cache[i].Id != 0)
            continue;
        m_cache[i] = tCache{q.integer(0), q.text(1), int(q.integer(2))};
        ++m_rowsRead;
    }
}

int PatientSearch::RecNoOfId(qint64 id) const
{
    if (id <= 0)
        return 0;
    for (int i = 1; i < m_cache.size(); ++i)
        if (m_cache[i].Id == id)
            return i;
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
