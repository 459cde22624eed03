#include "shell/UnitData_Q11.h"

#include "core/ClinicalFormulas.h"
#include "core/DateText.h"
#include "core/TextRoutines.h"
#include "shell/RecordListQuery.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "shell/RecordKinds.h"
#include "shell/TextCommandService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>

#include <argon2.h>

#include <algorithm>
#include <cmath>

using db::Cursor;
using db::Database;
using db::Query;

namespace {

const QString TMain = QStringLiteral("Main");
const QString TBorrados = QStringLiteral("Borrados");
const QString TPacientes = QStringLiteral("Pacientes");
constexpr int AdultAge = 18;
constexpr int ArgonTimeCost = 2;
constexpr int ArgonMemoryKiB = 19456;
constexpr int ArgonLanes = 1;
constexpr int ArgonSaltBytes = 16;
constexpr int ArgonHashBytes = 32;

QString ThousandsText(qint64 value) { return FormatFloat(QStringLiteral("#,##0"), double(value)); }

QStringList columnNames(const QList<db::ColumnDef>& columns)
{
    QStringList names;
    for (const db::ColumnDef& c : columns)
        names << c.name;
    return names;
}

db::IndexDef indexId() { return {QStringLiteral("IndId"), QStringLiteral("Id"), true}; }

} // namespace

// ----- definitions

db::TableDef TData_Q11::MainDef()
{
    using namespace db;
    return {TMain,
            {intCol(QStringLiteral("Id"), true), memoCol(QStringLiteral("Campos")), intCol(QStringLiteral("Ref")),
             dateTimeCol(QStringLiteral("Fecha")), dateTimeCol(QStringLiteral("Cita")),
             dateTimeCol(QStringLiteral("FechaRecUtc")), textCol(QStringLiteral("TipoEquipo"), 8)},
            {indexId(),
             {QStringLiteral("IndRefId"), QStringLiteral("Ref;Id"), false, false, true},
             {QStringLiteral("IndRefFecha2"), QStringLiteral("Ref;Fecha")},
             {QStringLiteral("IndFechaRecUtc"), QStringLiteral("FechaRecUtc")},
             {QStringLiteral("IndCita"), QStringLiteral("Cita")},
             {QStringLiteral("IndTipoEquipo"), QStringLiteral("TipoEquipo")}}};
}

db::TableDef TData_Q11::BorradosDef()
{
    db::TableDef def = MainDef();
    def.name = TBorrados;
    def.indexes = {indexId(), {QStringLiteral("IndFechaRecUtc"), QStringLiteral("FechaRecUtc")}};
    return def;
}

db::TableDef TData_Q11::PacientesDef()
{
    using namespace db;
    return {TPacientes,
            {intCol(QStringLiteral("Id"), true), textCol(QStringLiteral("NombreApellidos"), 50),
             textCol(QStringLiteral("NombreApellidosSA"), 160), intCol(QStringLiteral("Estado")),
             intCol(QStringLiteral("GrupoEdad")), intCol(QStringLiteral("Consulta")),
             textCol(QStringLiteral("Cumpleaños"), 4)},
            {indexId(),
             {QStringLiteral("IndNombreApellidosSA"), QStringLiteral("NombreApellidosSA"), false, false, true},
             {QStringLiteral("IndCumpleaños"), QStringLiteral("Cumpleaños")}}};
}

QString TData_Q11::DataFilePath(const QString& dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral("Datos/Datos.QB11"));
}

QStringList TData_Q11::TableNames() { return {TMain, TBorrados, TPacientes}; }

// ----- lifecycle

TData_Q11::TData_Q11()
{
    m_modoGuardarBorrados = true;
    CheckStructure(columnNames(MainDef().columns), columnNames(BorradosDef().columns));
}

TData_Q11::~TData_Q11()
{
    Close();
}

void TData_Q11::CheckStructure(const QStringList& mainFields, const QStringList& borradosFields)
{
    if (mainFields.size() != borradosFields.size())
        throw AppError(QStringLiteral("E136DQ11: Correlation Error 6"));
    for (int i = 0; i < mainFields.size(); ++i)
        if (mainFields[i].compare(borradosFields[i], Qt::CaseInsensitive) != 0)
            throw AppError(QStringLiteral("E126SDS: Correlation Error (%1)").arg(mainFields[i]));
    struct Fixed {
        const char16_t* name;
        int position;
        const char16_t* error;
    };
    static const Fixed fixed[] = {
        {u"Id", IxId, u"E127SDS: Correlation Error 0"},
        {u"Campos", IxCampos, u"E127SDS: Correlation Error 1"},
        {u"Ref", IxRef, u"E127SDS: Correlation Error 2"},
        {u"Fecha", IxFecha, u"E127SDS: Correlation Error 3"},
        {u"Cita", IxCita, u"E127SDS: Correlation Error 4"},
        {u"FechaRecUtc", IxFechaRecUtc, u"E147SDS: Correlation Error 5"},
    };
    for (const Fixed& f : fixed) {
        const bool inPlace = f.position < mainFields.size()
            && mainFields[f.position].compare(QStringView(f.name), Qt::CaseInsensitive) == 0;
        if (!inPlace)
            throw AppError(QString::fromUtf16(f.error));
    }
}

void TData_Q11::OpenDatabaseTRV(const QString& dataRoot)
{
    auto lock = LockStore();
    Close();
    notePacientesChange(0);
    m_db.open(DataFilePath(dataRoot), {.create = true, .ownerOnly = true});
    // The data file is the practice's largest and busiest: a batch of
    // thousands of deletions or received records keeps its changed pages in
    // memory instead of spilling them into the log before the commit.
    m_db.exec(QStringLiteral("PRAGMA cache_size=-65536")); // 64 MiB of pages
    try {
        m_upgradeSummary.clear();
        // The record store's tables keep exactly their defined columns.
        for (const db::TableDef& def : {MainDef(), BorradosDef(), PacientesDef()})
            m_upgradeSummary += m_db.upgradeTable(def, {.dropColumns = true}).summary;
        CheckStructure(columnNames(m_db.columns(TMain)), columnNames(m_db.columns(TBorrados)));
        repairPacientes();
        auto open = [this](const QString& table) {
            auto cursor = std::make_unique<Cursor>(m_db, table);
            cursor->setReadOnly(true);
            cursor->setIndexName(QStringLiteral("IndId"));
            return cursor;
        };
        m_tbMain = open(TMain);
        m_tbBorrados = open(TBorrados);
        m_tbPacientes = open(TPacientes);
    } catch (...) {
        Close();
        throw;
    }
}

void TData_Q11::notePacientesChange(qint64 id)
{
    // Enough for the writes between two keystrokes; a reader further behind
    // reads the whole table again.
    constexpr size_t Remembered = 256;
    const quint64 generation = ++m_pacientesGeneration;
    if (id == 0)
        m_pacientesChanges.clear();
    m_pacientesChanges.emplace_back(generation, id);
    while (m_pacientesChanges.size() > Remembered)
        m_pacientesChanges.pop_front();
}

bool TData_Q11::PacientesChangedSince(quint64 generation, std::vector<qint64>& ids) const
{
    ids.clear();
    if (generation == m_pacientesGeneration.load())
        return true;
    // Every generation after the reader's must still be remembered.
    if (m_pacientesChanges.empty() || m_pacientesChanges.front().first > generation + 1)
        return false;
    for (const auto& [g, id] : m_pacientesChanges) {
        if (g <= generation)
            continue;
        if (id == 0)
            return false;
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return true;
}

void TData_Q11::repairPacientes()
{
    const QVariantList patients{RecordKinds::FirstIdOfKind(RecordKinds::Pacientes),
                                RecordKinds::LastIdOfKind(RecordKinds::Pacientes)};
    Database::Transaction tx(m_db);
    notePacientesChange(0);
    m_db.exec(QStringLiteral("DELETE FROM Pacientes WHERE NOT EXISTS (SELECT 1 FROM Main WHERE Main.Id = Pacientes.Id)"));
    std::vector<std::pair<qint64, QString>> missing;
    {
        Query q(m_db,
                QStringLiteral("SELECT Id, Campos FROM Main WHERE Id BETWEEN ? AND ? AND "
                               "NOT EXISTS (SELECT 1 FROM Pacientes WHERE Pacientes.Id = Main.Id)"),
                patients);
        while (q.next())
            missing.emplace_back(q.integer(0), q.text(1));
    }
    for (const auto& [id, campos] : missing)
        TbMainAfterPost(id, campos);
    tx.commit();
}

void TData_Q11::Close()
{
    auto lock = LockStore();
    m_indexCursors.clear();
    m_tbMain.reset();
    m_tbBorrados.reset();
    m_tbPacientes.reset();
    m_db.close();
}

void TData_Q11::requireOpen() const
{
    if (!m_db.isOpen())
        throw AppError(QStringLiteral("The data file is not open"));
}

void TData_Q11::SetAccessLogHook(AccessLogHook hook, BeforeChangeHook beforeChange)
{
    auto lock = LockStore();
    m_accessLog = std::move(hook);
    m_beforeChange = std::move(beforeChange);
}

// ----- the write path

void TData_Q11::bindColumnCopy(db::Query& query, int firstParam, const db::TableDef& def, const QString& campos)
{
    // Every column after Campos takes the record's item of the same name; a
    // missing item gives 0 or empty text. The items are found in one pass
    // over the text.
    constexpr qsizetype MaxColumns = 16;
    const qsizetype count = def.columns.size() - IxRef;
    if (count > MaxColumns)
        throw AppError(QStringLiteral("Too many columns copied from the record text of %1").arg(def.name));
    QStringView names[MaxColumns];
    qsizetype positions[MaxColumns];
    for (qsizetype i = 0; i < count; ++i)
        names[i] = def.columns[IxRef + i].name;
    RecordTextDetail::findItems(campos, names, count, positions);
    for (qsizetype i = 0; i < count; ++i) {
        const db::ColumnDef& c = def.columns[IxRef + i];
        const int param = firstParam + int(i);
        const QStringView raw = positions[i] < 0 ? QStringView() : RecordTextDetail::itemValue(campos, positions[i], c.name.size());
        if (c.type == db::FieldType::Text || (!db::isIntegerType(c.type) && !db::isFloatType(c.type))) {
            // The raw value, as GetValue gives it; text columns cut to their width.
            query.bindText(param, c.type == db::FieldType::Text ? raw.left(c.size) : raw);
            continue;
        }
        // The typed readers take the unescaped value (GetRegStr); an empty
        // one goes through GetRegStr itself, which also tries the aliases.
        QString value = RecordTextDetail::unescapeValue(raw);
        if (value.isEmpty())
            value = GetRegStr(campos, c.name);
        if (db::isIntegerType(c.type))
            query.bindInteger(param, RecordTextDetail::valueToInt(value, 0));
        else
            query.bindReal(param, StrToFloatAny(value, 0));
    }
}

namespace {

// The statements writing one table's row: Campos and the columns copied from
// it, then the id; the names come from our own definitions only. Made once
// per table.
struct RowStatements
{
    QString update;
    QString insert;
    QString insertIfNew; // nothing written when the id is taken
};

const RowStatements& rowStatements(const db::TableDef& def)
{
    // A node-based map: an entry stays where it is when others are added,
    // so the reference returned outlives later insertions.
    static std::map<QString, RowStatements> made;
    static QMutex madeLock;
    QMutexLocker locked(&madeLock);
    auto it = made.find(def.name);
    if (it == made.end()) {
        QStringList cols;
        for (int i = TData_Q11::IxCampos; i < def.columns.size(); ++i)
            cols << db::quoteIdent(def.columns[i].name);
        const QString table = db::quoteIdent(def.name);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2, Id) VALUES (%3?)")
                                   .arg(table, cols.join(QStringLiteral(", ")), QStringLiteral("?, ").repeated(cols.size()));
        it = made.emplace(def.name,
                          RowStatements{QStringLiteral("UPDATE %1 SET %2 = ? WHERE Id = ?").arg(table, cols.join(QStringLiteral(" = ?, "))),
                                        insert, insert + QStringLiteral(" ON CONFLICT(Id) DO NOTHING")})
                 .first;
    }
    return it->second;
}

} // namespace

void TData_Q11::bindRow(db::Query& row, const db::TableDef& def, qint64 id, const QString& campos)
{
    row.bindText(1, campos);
    bindColumnCopy(row, 2, def, campos);
    row.bindInteger(int(def.columns.size()), id);
}

void TData_Q11::writeRow(const db::TableDef& def, qint64 id, const QString& campos, bool exists)
{
    const RowStatements& sql = rowStatements(def);
    Query row(m_db, exists ? sql.update : sql.insert);
    bindRow(row, def, id, campos);
    row.exec();
}

bool TData_Q11::insertRowIfNew(const db::TableDef& def, qint64 id, const QString& campos)
{
    // The table's unique index on Id decides: one index search for a new
    // row instead of a search before the insert and another inside it.
    Query row(m_db, rowStatements(def).insertIfNew);
    bindRow(row, def, id, campos);
    row.exec();
    return m_db.changes() > 0;
}

bool TData_Q11::PostRecord(qint64 id, const QString& campos, Stamp stamp)
{
    if (id < 1)
        return false;
    auto lock = LockStore();
    requireOpen();
    QString text = campos;
    if (stamp == Stamp::Now)
        stampRecord(text, id);
    // Joined: inside a batch a record costs no savepoint, and a failed one
    // still cannot be committed in part.
    Database::Transaction tx(m_db, Database::Nesting::Joined);
    if (m_beforeChange)
        m_beforeChange(id);
    static const db::TableDef mainDef = MainDef();
    const bool exists = !insertRowIfNew(mainDef, id, text);
    if (exists)
        writeRow(mainDef, id, text, true);
    // In the same transaction: the record and its log row commit together.
    if (m_accessLog)
        m_accessLog(exists ? QStringLiteral("Edit") : QStringLiteral("Append"), id, text, true);
    if (RecordKinds::IsPatientId(id))
        TbMainAfterPost(id, text);
    tx.commit();
    return true;
}

void TData_Q11::stampRecord(QString& campos, qint64 id)
{
    // As SetRegFloat writes it, the number turned into text once per value.
    const double value = IsLocalOnlyId(QString::number(id)) ? 0.0 : NowUtc();
    if (value != m_stampValue || std::isnan(value)) {
        m_stampText = FloatToGeneralText(value);
        m_stampValue = value;
    }
    SetRegStr(campos, QStringLiteral("FechaRecUTC"), m_stampText);
}

void TData_Q11::TbMainAfterPost(qint64 id, const QString& campos)
{
    const QString name = (GetValue(campos, QStringLiteral("Nombre")).trimmed() + u' '
                          + GetValue(campos, QStringLiteral("Apellidos")).trimmed())
                             .trimmed();
    const QString searchKey = StripAccents(name + u' ' + Str2FFStr(GetValue(campos, QStringLiteral("Telefono"))) + u' '
                                           + GetValue(campos, QStringLiteral("Email")).trimmed() + u' '
                                           + Str2FFStr(GetValue(campos, QStringLiteral("NIF"))))
                                  .toUpper();
    const TDateTime birth = GetRegFloat(campos, QStringLiteral("FechaNacimiento"));
    // Under age by the program's one age rule; a missing birth date counts as an adult.
    int ageGroup = 3;
    if (birth == 0 || (birth <= NowLocal() && CalculaEdad(birth, NowLocal()) >= AdultAge))
        ageGroup = GetRegInt(campos, QStringLiteral("Sexo"), 0) == 1 ? 1 : 2;
    const QVariantList values{name.left(50),
                              searchKey.left(160),
                              GetRegInt(campos, QStringLiteral("Estado"), 0),
                              ageGroup,
                              GetRegInt(campos, QStringLiteral("Consulta"), 0),
                              ToQDate(birth).toString(QStringLiteral("MMdd")),
                              id};
    notePacientesChange(id);
    m_db.exec(QStringLiteral("UPDATE Pacientes SET NombreApellidos = ?, NombreApellidosSA = ?, Estado = ?, "
                             "GrupoEdad = ?, Consulta = ?, \"Cumpleaños\" = ? WHERE Id = ?"),
              values);
    if (m_db.changes() == 0)
        m_db.exec(QStringLiteral("INSERT INTO Pacientes (NombreApellidos, NombreApellidosSA, Estado, GrupoEdad, "
                                 "Consulta, \"Cumpleaños\", Id) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  values);
}

bool TData_Q11::DeleteRecord(qint64 id, Stamp stamp, const QString* readText)
{
    auto lock = LockStore();
    requireOpen();
    Database::Transaction tx(m_db, Database::Nesting::Joined);
    std::optional<QString> read = readText ? std::optional<QString>(*readText) : ReadRecord(id);
    if (!read) {
        tx.commit(); // nothing written: no failure for an enclosing batch
        return false;
    }
    QString text = std::move(*read);
    if (stamp == Stamp::Now) {
        // The record is stamped as an edit would stamp it, and logged as
        // that edit and then as the deletion; the stamped text goes only
        // into the copy in `Borrados`: the row about to go is not rewritten.
        stampRecord(text, id);
        if (m_accessLog) {
            m_accessLog(QStringLiteral("Edit"), id, text, false);
            m_accessLog(QStringLiteral("Delete"), id, text, false);
        }
    }
    if (m_beforeChange)
        m_beforeChange(id);
    TbMainBeforeDelete(id, text);
    m_db.exec(QStringLiteral("DELETE FROM Main WHERE Id = ?"), {id});
    tx.commit();
    return true;
}

void TData_Q11::TbMainBeforeDelete(qint64 id, const QString& campos)
{
    if (!m_modoGuardarBorrados)
        return;
    if (RecordKinds::IsPatientId(id)) {
        notePacientesChange(id);
        m_db.exec(QStringLiteral("DELETE FROM Pacientes WHERE Id = ?"), {id});
    }
    QString copy = campos;
    SetValue(copy, QStringLiteral("BorradoREC"), QStringLiteral("SI"));
    upsertBorrados(id, copy);
}

void TData_Q11::upsertBorrados(qint64 id, const QString& campos)
{
    // A re-deleted id replaces the copy it left before.
    static const db::TableDef borradosDef = BorradosDef();
    if (!insertRowIfNew(borradosDef, id, campos))
        writeRow(borradosDef, id, campos, true);
}

// ----- reading

std::optional<QString> TData_Q11::ReadRecord(qint64 id)
{
    auto lock = LockStore();
    requireOpen();
    db::Query row(m_db, QStringLiteral("SELECT Campos FROM Main WHERE Id = ?"), {id});
    if (!row.next())
        return std::nullopt;
    return row.text(0);
}

QString TData_Q11::GetRecord(qint64 id)
{
    auto lock = LockStore();
    requireOpen();
    return m_db.scalar(QStringLiteral("SELECT Campos FROM Main WHERE Id = ?"), {id}).toString();
}

QString TData_Q11::SDSGetReg(const QString& id)
{
    bool ok = false;
    const qint64 value = id.trimmed().toLongLong(&ok);
    return ok ? GetRecord(value) : QString();
}

bool TData_Q11::WasDeleted(qint64 id)
{
    auto lock = LockStore();
    requireOpen();
    return m_db.scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM Borrados WHERE Id = ?)"), {id}).toBool();
}

bool TData_Q11::idTaken(qint64 id)
{
    return m_db
        .scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM Main WHERE Id = ?) OR EXISTS(SELECT 1 FROM Borrados WHERE Id = ?)"),
                {id, id})
        .toBool();
}

qint64 TData_Q11::NextID(qint64 IdMillion)
{
    auto lock = LockStore();
    requireOpen();
    return RecordKinds::NextID(IdMillion, [this](qint64 id) { return idTaken(id); });
}

QString TData_Q11::SDSGetList(qint64 Desde, qint64 Hasta, const QString& Con, const QString& Orden, const QString& Sin,
                              const QString& CampoRango, const QString& RangoDesde, const QString& RangoHasta)
{
    const ListQuery q = BuildListQuery(Desde, Hasta, Con, Orden, Sin, CampoRango, RangoDesde, RangoHasta, -1, {}, {});
    return OrderedIds(ReadListRows(q), Orden);
}

std::vector<ListRow> TData_Q11::ReadListRows(const ListQuery& q)
{
    auto lock = LockStore();
    requireOpen();
    QString sql;
    QVariantList params;
    switch (q.cursor) {
    case ListCursor::ByRefId:
        sql = QStringLiteral("SELECT Id, Campos FROM Main WHERE Ref = ? AND Id BETWEEN ? AND ? ORDER BY Ref, Id");
        params = {q.ref, q.idFrom, q.idTo};
        break;
    case ListCursor::ByCita:
        sql = QStringLiteral("SELECT Id, Campos FROM Main WHERE Cita BETWEEN ? AND ? AND Id BETWEEN ? AND ? "
                             "ORDER BY Cita, Id");
        params = {q.citaFrom, q.citaTo, q.idFrom, q.idTo};
        break;
    case ListCursor::ById:
        sql = QStringLiteral("SELECT Id, Campos FROM Main WHERE Id BETWEEN ? AND ? ORDER BY Id");
        params = {q.idFrom, q.idTo};
        break;
    }
    std::vector<ListRow> rows;
    Query query(m_db, sql, params);
    while (query.next()) {
        ListRow row{query.integer(0), query.text(1)};
        if (RowPasses(q, row))
            rows.push_back(std::move(row));
    }
    return rows;
}

QString TData_Q11::ValidaUsuario(const QString& sUsuario, const QString& sPassword)
{
    // The users of that name, read under the lock; the slow hash checks run
    // after it is released, so a login does not hold up the worker.
    const QString wanted = sUsuario.toUpper();
    std::vector<std::pair<qint64, QString>> candidates;
    {
        auto lock = LockStore();
        requireOpen();
        std::unique_ptr<Cursor> users = NewTbWithIndex(QStringLiteral("Id"));
        users->setRange({RecordKinds::FirstIdOfKind(RecordKinds::Usuarios)},
                        {RecordKinds::LastIdOfKind(RecordKinds::Usuarios)});
        for (users->first(); !users->eof(); users->next()) {
            const QString text = users->value(IxCampos).toString();
            if (GetValue(text, QStringLiteral("Nombre")).toUpper() == wanted)
                candidates.emplace_back(users->value(IxId).toLongLong(), text);
        }
    }
    bool hashChecked = false;
    for (auto& [id, text] : candidates) {
        // A password kept in the clear is never accepted.
        const QString stored = GetValue(text, QStringLiteral("Clave"));
        if (!IsPasswordHash(stored))
            continue;
        hashChecked = true;
        if (PasswordMatches(stored, sPassword)) {
            SetValue(text, QStringLiteral("Id"), QString::number(id));
            return text;
        }
    }
    if (!hashChecked) {
        // The same work as for a known user, so the time taken does not tell
        // which user names exist or how their passwords are kept.
        static const QString dummy = HashPassword(QStringLiteral("-"));
        PasswordMatches(dummy, sPassword);
    }
    return {};
}

QString TData_Q11::GetResumen()
{
    auto lock = LockStore();
    requireOpen();
    QStringList counts;
    for (const RecordKinds::Kind& kind : RecordKinds::AllKinds()) {
        const qint64 n = m_db.scalar(QStringLiteral("SELECT count(*) FROM Main WHERE Id BETWEEN ? AND ?"),
                                     {RecordKinds::FirstIdOfKind(kind.number), RecordKinds::LastIdOfKind(kind.number)})
                             .toLongLong();
        counts << kind.caption + u'[' + ThousandsText(n) + u']';
    }
    const auto count = [this](const QString& table) {
        return ThousandsText(m_db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db::quoteIdent(table))).toLongLong());
    };
    const QString crlf = QStringLiteral("\r\n");
    // The file has no extents; its page count stands in that line.
    return QStringLiteral("Fichero = ") + QDir::toNativeSeparators(FileName()) + crlf
        + QStringLiteral("FileSize = ") + ThousandsText(QFileInfo(FileName()).size()) + QStringLiteral(" Bytes") + crlf
        + QStringLiteral("AbsMain.RecordCount = ") + count(TMain) + crlf
        + QStringLiteral("AbsBorrados.RecordCount = ") + count(TBorrados) + crlf
        + QStringLiteral("PageCountInExtent = ") + ThousandsText(m_db.pageCount()) + crlf
        + QStringLiteral("PageSize = ") + ThousandsText(m_db.pageSize()) + crlf
        + crlf
        + QStringLiteral("CONTENIDO:") + crlf
        + counts.join(QStringLiteral("  ")) + crlf;
}

// ----- cursors

db::Cursor& TData_Q11::baseCursor(const QString& base)
{
    requireOpen();
    if (base.compare(u"TbMain", Qt::CaseInsensitive) == 0)
        return *m_tbMain;
    if (base.compare(u"TbBorrados", Qt::CaseInsensitive) == 0)
        return *m_tbBorrados;
    if (base.compare(u"TbPacientes", Qt::CaseInsensitive) == 0)
        return *m_tbPacientes;
    throw AppError(QStringLiteral("Unknown table component %1").arg(base));
}

db::Cursor& TData_Q11::TbMain()
{
    auto lock = LockStore();
    return baseCursor(QStringLiteral("TbMain"));
}

db::Cursor& TData_Q11::TbBorrados()
{
    auto lock = LockStore();
    return baseCursor(QStringLiteral("TbBorrados"));
}

db::Cursor& TData_Q11::TbPacientes()
{
    auto lock = LockStore();
    return baseCursor(QStringLiteral("TbPacientes"));
}

db::Cursor& TData_Q11::GetTbWithIndex(const QString& vIndexFieldNames, const QString& base)
{
    auto lock = LockStore();
    const QString table = baseCursor(base).tableName();
    const QString name = (base + u'_' + QString(vIndexFieldNames).remove(u';')).toLower();
    auto it = m_indexCursors.find(name);
    if (it == m_indexCursors.end()) {
        it = m_indexCursors.emplace(name, NewTbWithIndex(vIndexFieldNames, base)).first;
    } else {
        it->second->cancelRange();
    }
    return *it->second;
}

std::unique_ptr<db::Cursor> TData_Q11::NewTbWithIndex(const QString& vIndexFieldNames, const QString& base)
{
    auto lock = LockStore();
    auto cursor = std::make_unique<Cursor>(m_db, baseCursor(base).tableName());
    cursor->setReadOnly(true);
    cursor->setIndexFieldNames(vIndexFieldNames);
    return cursor;
}

dataset::DataSet& TData_Q11::GetCdsWithIndex(dataset::DataSet& vCds, const QString& vIndexFieldsNames)
{
    const QString fields = QString(vIndexFieldsNames).remove(u';');
    if (fields.compare(u"Id", Qt::CaseInsensitive) == 0)
        return vCds;
    std::unique_ptr<dataset::DataSet>& clone = m_cdsClones[{&vCds, vIndexFieldsNames.toUpper()}];
    if (!clone) {
        clone = std::make_unique<dataset::DataSet>();
        clone->cloneCursor(vCds);
        if (vCds.hasIndexDef(vIndexFieldsNames))
            clone->setIndexName(vIndexFieldsNames);
        else
            clone->setIndexFieldNames(vIndexFieldsNames);
        clone->first();
    }
    return *clone;
}

QString TData_Q11::CamposAsString(db::Cursor* cursor)
{
    auto lock = LockStore();
    Cursor& c = cursor ? *cursor : baseCursor(QStringLiteral("TbMain"));
    return c.value(IxCampos).toString();
}

// ----- copies

QString TData_Q11::BackUpFileName(const QString& dataFile, const QDateTime& localTime, bool daily)
{
    const QFileInfo info(dataFile);
    const QString stamp = localTime.toString(daily ? QStringLiteral("dd-MM-yyyy") : QStringLiteral("dd-MM-yyyy hh-mm-ss"));
    return info.dir().filePath(info.completeBaseName() + u'.' + stamp + QStringLiteral(".QB11"));
}

bool TData_Q11::HacerBackUpEn(const QDateTime& localTime, bool daily)
{
    auto lock = LockStore();
    requireOpen();
    const QString target = BackUpFileName(FileName(), localTime, daily);
    // A copy of that name counts only when it is complete; a cut one is made again.
    if (QFileInfo::exists(target) && Database::isCompleteDatabase(target, TableNames()))
        return true;
    try {
        m_db.backupTo(target);
    } catch (const db::DbError&) {
        return false;
    }
    return QFileInfo::exists(target);
}

bool TData_Q11::CopiaOnline(const QString& target)
{
    auto lock = LockStore();
    requireOpen();
    try {
        m_db.backupTo(target);
    } catch (const db::DbError&) {
        QFile::remove(target);
        return false;
    }
    return QFileInfo::exists(target);
}

bool TData_Q11::HacerBackUp() { return HacerBackUpEn(QDateTime::currentDateTime(), false); }

bool TData_Q11::HacerBackUpDia() { return HacerBackUpEn(QDateTime::currentDateTime(), true); }

void TData_Q11::FlushAllData()
{
    auto lock = LockStore();
    requireOpen();
    m_db.checkpoint();
}

// ----- record text helpers

QString TData_Q11::GetValue(const QString& s, const QString& f)
{
    const qsizetype pos = RecordTextDetail::findItem(s, f, Qt::CaseInsensitive);
    return pos < 0 ? QString() : RecordTextDetail::itemValue(s, pos, f.size()).toString();
}

void TData_Q11::SetValue(QString& s, const QString& t, const QString& v)
{
    RecordTextDetail::setItem(s, t, v, 1);
}

void TData_Q11::SetDate(QString& s, const QString& t, TDateTime v)
{
    SetValue(s, t, FloatToGeneralText(v));
}

void TData_Q11::DeleteValue(QString& s, const QString& t) { DelRegKeyNorm(s, t); }

int TData_Q11::GetPaCount(const QString& s) { return PipeCount(s); }

QString TData_Q11::Str2FFStr(const QString& s)
{
    QString t = StripAccents(s.toUpper());
    t.replace(QStringLiteral("Mª"), QStringLiteral("MARIA"));
    t.replace(QStringLiteral("FCO."), QStringLiteral("FRANCISCO"));
    for (const char16_t* title : {u"SRA.", u"SR.", u"DRA.", u"DR."})
        t.remove(QString::fromUtf16(title));
    t.replace(QStringLiteral("S.L."), QStringLiteral("SL"));
    t.replace(QStringLiteral("S.L"), QStringLiteral("SL"));
    t.replace(QStringLiteral("S.A."), QStringLiteral("SA"));
    t.replace(QStringLiteral("S.A"), QStringLiteral("SA"));
    t.remove(u'%');
    t.remove(u'-');
    t.remove(u'+');
    t.replace(u',', u' ');
    t.remove(u'.');
    t.replace(QStringLiteral("  "), QStringLiteral(" "));
    return t.trimmed();
}

// ----- passwords

QString TData_Q11::HashPassword(const QString& secret)
{
    const QByteArray plain = secret.toUtf8();
    QByteArray salt(ArgonSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + salt.size()));
    const size_t length = argon2_encodedlen(ArgonTimeCost, ArgonMemoryKiB, ArgonLanes, ArgonSaltBytes, ArgonHashBytes,
                                            Argon2_id);
    QByteArray encoded(qsizetype(length), '\0');
    const int rc = argon2id_hash_encoded(ArgonTimeCost, ArgonMemoryKiB, ArgonLanes, plain.constData(), size_t(plain.size()),
                                         salt.constData(), size_t(salt.size()), ArgonHashBytes, encoded.data(), length);
    if (rc != ARGON2_OK)
        throw AppError(QStringLiteral("Cannot hash the password: %1").arg(QString::fromUtf8(argon2_error_message(rc))));
    return QString::fromLatin1(encoded.constData());
}

bool TData_Q11::IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QStringLiteral("$argon2id$"));
}

bool TData_Q11::PasswordMatches(const QString& stored, const QString& secret)
{
    if (!IsPasswordHash(stored))
        return false;
    const QByteArray encoded = stored.toLatin1();
    const QByteArray plain = secret.toUtf8();
    return argon2id_verify(encoded.constData(), plain.constData(), size_t(plain.size())) == ARGON2_OK;
}
