#include "diet/UnitGlobal_ABS.h"

#include "core/CommandLine.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/Stopwatch.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>

namespace {
std::atomic<bool> g_tablaReestructurada{false};

std::atomic<bool>& mostrarResumen()
{
    static std::atomic<bool> flag{IsDebugOption()};
    return flag;
}

void enLaVentanaDeTexto(const QString& text)
{
    if (Hooks().showText)
        Hooks().showText(QString(), text);
}

std::function<void(const QString&)>& muestraResumen()
{
    static std::function<void(const QString&)> show = enLaVentanaDeTexto;
    return show;
}

bool isSupportedForRestructure(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Text:
    case db::FieldType::Integer:
    case db::FieldType::SmallInt:
    case db::FieldType::Boolean:
    case db::FieldType::Float:
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime:
    case db::FieldType::Memo:
        return true;
    default:
        return false;
    }
}

bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

void removeDatabaseFile(const QString& fileName)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(fileName + QLatin1String(suffix));
}
} // namespace

QString CambiaOrderBy(const QString& sql, const QString& orderBy)
{
    QString text = sql + QStringLiteral(" Order by");
    text.remove(u'\r');
    text.remove(u'\n');
    text = text.left(text.indexOf(QLatin1String("Order By"), 0, Qt::CaseInsensitive));
    if (!orderBy.isEmpty())
        text += QStringLiteral("Order By ") + orderBy;
    return text;
}

std::unique_ptr<db::Query> CambiaOrderByYAbre(db::Database& database, const QString& sql, const QString& orderBy)
{
    return std::make_unique<db::Query>(database, CambiaOrderBy(sql, orderBy));
}

bool AseguraIndice(db::Database& database, const QString& table, const QString& fields)
{
    QString name = fields;
    name.remove(u';');
    db::IndexDef index;
    index.name = QStringLiteral("Ind") + name;
    index.fields = fields;
    return database.ensureIndex(table, index);
}

void AbreTablaComoPlantilla(const db::Cursor& plantilla, std::unique_ptr<db::Cursor>& tabla, const QString& indexFields)
{
    if (!tabla || &tabla->database() != &plantilla.database() || tabla->tableName() != plantilla.tableName())
        tabla = std::make_unique<db::Cursor>(plantilla.database(), plantilla.tableName());
    if (!indexFields.isEmpty() && tabla->indexFieldNames() != indexFields)
        tabla->setIndexFieldNames(indexFields);
}

bool TablaReestructurada()
{
    return g_tablaReestructurada;
}

void SetTablaReestructurada(bool value)
{
    g_tablaReestructurada = value;
}

bool MostrarResumenReestructura()
{
    return mostrarResumen();
}

void SetMostrarResumenReestructura(bool value)
{
    mostrarResumen() = value;
}

void SetMuestraResumenReestructura(std::function<void(const QString& text)> show)
{
    muestraResumen() = show ? std::move(show) : enLaVentanaDeTexto;
}

QString ReestructureTableFileTRV(db::Database& database, const db::TableDef& table, bool allowDelete)
{
    for (const db::ColumnDef& c : table.columns)
        if (!isSupportedForRestructure(c.type))
            throw AppError(QStringLiteral("E189uga: Invalid Field \"%1\"").arg(c.name));

    db::UpgradeOptions options;
    options.dropColumns = allowDelete;
    const db::UpgradeResult result = database.upgradeTable(table, options);
    if (!result.changed())
        return {};
    SetTablaReestructurada(true);
    if (MostrarResumenReestructura())
        muestraResumen()(QStringLiteral("Resumen de \"ReestructureTableFileTRV\"\r\n\r\n") + result.summary);
    return result.summary;
}

bool CopiaBaseDeDatosABS(db::Database& database, const QString& fileName, bool /*samePassword*/,
                         const CopiaProgreso& progress)
{
    QElapsedTimer sinceShown;
    sinceShown.start();
    bool first = true;
    db::CopyProgressFn step;
    if (progress) {
        step = [&](const db::CopyProgress& p) {
            if (!first && sinceShown.elapsed() < 250)
                return true;
            first = false;
            sinceShown.restart();
            const QString text = QStringLiteral("Tabla %1 de %2 \"%3\"\nRegistro %4 de %5\n\nPulse \"Escape\" para cancelar")
                                     .arg(p.tableNo)
                                     .arg(p.tableCount)
                                     .arg(p.table)
                                     .arg(p.rowNo)
                                     .arg(p.rowCount);
            // Escape, or the caller's own cancel, ends the copy; the error's
            // text is the copy's failure text (lastCopyError).
            if (!progress(text) || KeyIsDown(Qt::Key_Escape))
                throw AppError(QStringLiteral("E111UGA: Canceled by user."));
            return true;
        };
    }
    bool copied = false;
    try {
        copied = database.copyTo(fileName, step);
    } catch (const std::exception&) {
        copied = false;
    }
    if (!copied)
        removeDatabaseFile(fileName);
    return copied;
}

void CopiaCamposDelRegistro(const ValoresDeFila& source, ValoresDeFila& target, const db::TableDef& targetTable)
{
    for (const auto& [name, value] : source) {
        const int column = targetTable.columnIndex(name);
        if (column < 0)
            continue;
        const db::ColumnDef& def = targetTable.columns[column];
        if (isEmptyValue(value) && !def.required)
            continue;
        QVariant converted = value;
        if (!isEmptyValue(value)) {
            if (db::isIntegerType(def.type))
                converted = value.toLongLong();
            else if (db::isFloatType(def.type))
                converted = value.toDouble();
            else if (db::isTextType(def.type))
                converted = value.toString();
        }
        auto it = std::find_if(target.begin(), target.end(),
                               [&](const auto& p) { return p.first.compare(def.name, Qt::CaseInsensitive) == 0; });
        if (it != target.end())
            it->second = converted;
        else
            target.append({def.name, converted});
    }
}
