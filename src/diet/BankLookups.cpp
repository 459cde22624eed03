#include "diet/BankLookups.h"

#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/Errors.h"
#include "core/Identifiers.h"
#include "core/NumberText.h"
#include "core/Scramblers.h"
#include "platform/db/Cursor.h"
#include "platform/db/Query.h"
#include "platform/text/AnsiCodec.h"

#include <QFileInfo>

using namespace BankSchema;

namespace {

const QString Crlf = QStringLiteral("\r\n");

const Table& tableOfTag(int tag)
{
    const Table* t = tag >= 1 ? tableByTag(tag) : nullptr;
    if (!t)
        throw AppError(QStringLiteral("E3390UVM: Unknown table tag: ") + QString::number(tag));
    return *t;
}

// Texts of the dictionary keep line breaks as "<13>" and "<10>".
QString codificaSaltos(QString s)
{
    return s.replace(u'\r', QStringLiteral("<13>")).replace(u'\n', QStringLiteral("<10>"));
}

QString decodificaSaltos(QString s)
{
    return s.replace(QStringLiteral("<13>"), QStringLiteral("\r")).replace(QStringLiteral("<10>"), QStringLiteral("\n"));
}

} // namespace

// ------------------------------------------------------------ views

QString TableViews::viewName(const QString& table, const QString& vIndexFieldsNames, const QString& AditionalText)
{
    return table + AditionalText + u'_' + QString(vIndexFieldsNames).remove(u';');
}

std::unique_ptr<db::Cursor> TableViews::openView(const QString& table, const QString& fields) const
{
    const Table* t = tableByName(table);
    if (t && t->tag >= 1)
        return m_vm.TablaConTag(t->tag, fields);
    auto cursor = std::make_unique<db::Cursor>(m_vm.database(), t ? t->name : table);
    cursor->setIndexFieldNames(fields);
    return cursor;
}

db::Cursor& TableViews::GetTableWithIndex(const QString& table, const QString& vIndexFieldsNames,
                                          const QString& AditionalText)
{
    View& view = m_views[viewName(table, vIndexFieldsNames, AditionalText)];
    const QString file = m_vm.database().fileName();
    if (!view.cursor || view.file != file) {
        view.cursor = openView(table, vIndexFieldsNames);
        view.file = file;
    }
    view.cursor->cancelRange();
    view.cursor->first();
    return *view.cursor;
}

std::unique_ptr<db::Cursor> TableViews::GetTableWithIndexNew(const QString& table,
                                                             const QString& vIndexFieldsNames) const
{
    auto cursor = openView(table, vIndexFieldsNames);
    cursor->first();
    return cursor;
}

void TableViews::release(const QString& name)
{
    m_views.erase(name);
}

// ------------------------------------------------------------ names

std::optional<QString> FindRtlName(db::Database& database, const QString& table, int id)
{
    const Table* t = tableByName(table);
    if (!t || !database.isOpen())
        return std::nullopt;
    try {
        db::Query q(database, QStringLiteral("SELECT \"Nombre\" FROM %1 WHERE \"Id\" = ?").arg(db::quoteIdent(t->name)),
                    {id});
        if (q.next())
            return q.text(0);
    } catch (const std::exception&) {
        // a table without names or a damaged file
    }
    return std::nullopt;
}

QString GetRtlName(db::Database& database, const QString& table, int id)
{
    // Without a name, the placeholder says which row.
    return FindRtlName(database, table, id).value_or(u'<' + table + QString::number(id) + u'>');
}

QString GetRecPhotoFileName(int recipeId)
{
    return QStringLiteral("FotoReceta") + QString::number(recipeId) + QStringLiteral(".Jpg");
}

QString GetResumen(TVM_Q11& vm)
{
    db::Database& database = vm.database();
    const QString file = database.fileName();
    QString s = QStringLiteral("File = ") + file + Crlf + QStringLiteral("DatabaseName = ") + vm.nombreBaseDeDatos() +
                Crlf + QStringLiteral("FileSize = ") + FormatFloat(QStringLiteral("#,##0"), double(QFileInfo(file).size())) +
                QStringLiteral(" Bytes") + Crlf + Crlf + QStringLiteral("CONTENIDO:") + Crlf;
    for (int tag = 1; tag <= LastTag; ++tag) {
        const QString& name = tableByTag(tag)->name;
        const qint64 rows = database.tableExists(name)
                                ? database.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::quoteIdent(name))).toLongLong()
                                : 0;
        s += name + QStringLiteral("(x") + FormatFloat(QStringLiteral("#,##0"), double(rows)) + QStringLiteral(")   ");
    }
    return s;
}

// ------------------------------------------------------------ new ids

int NextIdABS(db::Database& database, int tag, const IdDraw& draw)
{
    const Table& table = tableOfTag(tag);
    const bool conBorrados = database.tableExists(QStringLiteral("Borrados"));
    const QString enTabla = QStringLiteral("SELECT 1 FROM %1 WHERE \"Id\" = ?").arg(db::quoteIdent(table.name));
    const QString enBorrados = QStringLiteral("SELECT 1 FROM \"Borrados\" WHERE \"TagTabla\" = ? AND \"Id1\" = ?");
    for (int i = 0; i < IntentosIdNuevo; ++i) {
        const int id = draw ? draw(PrimerIdNuevo, UltimoIdNuevo) : RandomBetween(PrimerIdNuevo, UltimoIdNuevo);
        if (db::Query(database, enTabla, {id}).next())
            continue;
        if (conBorrados && db::Query(database, enBorrados, {tag, id}).next())
            continue;
        return id;
    }
    throw AppError(QStringLiteral("E2075UVM: Invalid new id in table ") + table.name);
}

// ------------------------------------------------------------ link rows

void DuplicaRelaciones(TVM_Q11& vm, int tag, const QString& fn, int IdAct, int IdNew)
{
    const Table& table = tableOfTag(tag);
    const int at = table.fieldIndex(fn);
    if (at != 0 && at != 1)
        throw AppError(QStringLiteral("E3393UVM: %1 is not a key field of table %2").arg(fn, table.name));
    const int other = 1 - at;
    db::Database& database = vm.database();

    QList<QList<QVariant>> rows;
    {
        db::Query q(database, QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3")
                                  .arg(db::quoteIdent(table.name), db::quoteIdent(table.fields[at].name),
                                       db::quoteIdent(table.fields[other].name)),
                    {IdAct});
        while (q.next()) {
            QList<QVariant> row;
            for (int c = 0; c < q.columnCount() && c < table.fields.size(); ++c)
                row << q.value(c);
            rows << row;
        }
    }
    const QString exists = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 = ?")
                               .arg(db::quoteIdent(table.name), db::quoteIdent(table.fields[0].name),
                                    db::quoteIdent(table.fields[1].name));
    db::Database::Transaction tx(database);
    for (QList<QVariant>& row : rows) {
        row[at] = IdNew;
        if (db::Query(database, exists, {row[0], row[1]}).next())
            continue;
        TVM_Q11::Valores values;
        for (int c = 0; c < row.size(); ++c)
            if (!row[c].isNull())
                values.append({table.fields[c].name, row[c]});
        vm.PostRow(tag, values);
    }
    tx.commit();
}

// ------------------------------------------------------------ dictionary

QString TraVM(db::Database& database, const QString& n, const QString& def)
{
    const QString untranslated = def.isEmpty() ? n : def;
    if (!database.isOpen() || n.isEmpty() || n.contains(QStringLiteral("aa"), Qt::CaseInsensitive) ||
        n.startsWith(u'*') || !database.tableExists(QStringLiteral("Dic")))
        return untranslated;

    QString key = n;
    for (const char* tail : {"\n ", "\r ", "\r", "\n", "\r"})
        if (key.endsWith(QLatin1String(tail)))
            key.chop(int(qstrlen(tail)));
    key = codificaSaltos(key);
    const QString fallback = def.isEmpty() ? key : codificaSaltos(def);

    db::Query q(database, QStringLiteral("SELECT \"Texto\", \"Key\" FROM \"Dic\" WHERE \"Key\" = ?"), {key});
    if (!q.next())
        return decodificaSaltos(fallback);
    return decodificaSaltos(q.text(0).isEmpty() ? q.text(1) : q.text(0));
}

// ------------------------------------------------------------ formats

QList<FormatoDeCampo> CargaFormatosDeCampos(db::Database& database, const QStringList& fieldNames)
{
    QList<FormatoDeCampo> result;
    if (!database.isOpen() || !database.tableExists(QStringLiteral("Nut")))
        return result;
    QHash<QString, QPair<QString, QString>> byCampo;
    db::Query q(database, QStringLiteral("SELECT \"Campo\", \"Formato\", \"Nombre\" FROM \"Nut\" ORDER BY \"Id\""));
    while (q.next()) {
        const QString campo = q.text(0).toLower();
        if (!campo.isEmpty() && !byCampo.contains(campo))
            byCampo.insert(campo, {q.text(1), q.text(2)});
    }
    for (const QString& name : fieldNames) {
        const auto it = byCampo.constFind(name.toLower());
        if (it != byCampo.cend())
            result.append({name, it->first, it->second});
    }
    return result;
}

QString EncriptaRapidoVM(const QString& s, bool DesEncripta, const QString& Key)
{
    return AnsiToUnicode(ScrambleStr(UnicodeToAnsi(s), DesEncripta ? 1 : 0, UnicodeToAnsi(Key)));
}

void DblFindChanges()
{
    throw AppError(QStringLiteral("E3046: not implemented"));
}

void DblSendChanges()
{
    throw AppError(QStringLiteral("E3001: not implemented"));
}
