#pragma once
// Services that read and maintain an open food bank: index views of its tables
// that leave other cursors alone, names of rows by id, new row ids that never
// collide with deleted ones, copying of link rows, the bank's summary, the
// dictionary lookup and the display formats of nutrient fields.

#include "core/DateTimeTypes.h"
#include "platform/db/Cursor.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class TVM_Q11;

// Views of the bank's tables, each a cursor with its own order. A view is
// named by its table, an additional text and its order fields; asking again
// for the same name gives the same cursor (cached), opened again on the
// current database file when the module moved to another one. A view of a
// tagged table writes by the module's rules (stamps and deletion rows).
class TableViews
{
public:
    explicit TableViews(TVM_Q11& vm) : m_vm(vm) {}
    TableViews(const TableViews&) = delete;
    TableViews& operator=(const TableViews&) = delete;

    // The cached view, without range, on its first row.
    db::Cursor& GetTableWithIndex(const QString& table, const QString& vIndexFieldsNames,
                                  const QString& AditionalText = {});
    // A view of its own for the caller (ForceNew), without range, on its first row.
    std::unique_ptr<db::Cursor> GetTableWithIndexNew(const QString& table, const QString& vIndexFieldsNames) const;
    // Frees a cached view; the next call makes it again.
    void release(const QString& viewName);
    // Frees every cached view (the module closing its file).
    void releaseAll() { m_views.clear(); }
    int cachedCount() const { return int(m_views.size()); }

    // table + AditionalText + "_" + the order fields without ";".
    static QString viewName(const QString& table, const QString& vIndexFieldsNames, const QString& AditionalText);

private:
    struct View
    {
        QString file;
        std::unique_ptr<db::Cursor> cursor;
    };
    std::unique_ptr<db::Cursor> openView(const QString& table, const QString& fields) const;

    TVM_Q11& m_vm;
    std::map<QString, View> m_views;
};

// `Nombre` of the row of the table with that id; "<" + table + id + ">" when
// there is none or the lookup fails.
QString GetRtlName(db::Database& database, const QString& table, int id);
// The same name, or none when there is none or the lookup fails.
std::optional<QString> FindRtlName(db::Database& database, const QString& table, int id);

// File name of a recipe's photo.
QString GetRecPhotoFileName(int recipeId);

// The summary of the open file: its name, database name, size and the row
// count of every tagged table.
QString GetResumen(TVM_Q11& vm);

// Range of the random ids of bank rows.
constexpr int PrimerIdNuevo = 1000001;
constexpr int UltimoIdNuevo = 1999998;
constexpr int IntentosIdNuevo = 10001;
// Draws an integer from low to high, both included.
using IdDraw = std::function<int(int low, int high)>;

// A new id for the table of the tag: a random number that neither the table
// nor its deletion rows hold. After 10001 draws raises
// "E2075UVM: Invalid new id in table " + the table's name.
int NextIdABS(db::Database& database, int tag, const IdDraw& draw = {});

// Copies the rows of a link table whose field fn holds IdAct into rows that
// hold IdNew there; a pair that exists already is left alone.
void DuplicaRelaciones(TVM_Q11& vm, int tag, const QString& fn, int IdAct, int IdNew);

// The text of n in the bank's dictionary; def (or n) when the dictionary is
// closed, n is empty, holds "aa" or begins with "*", or has no entry.
QString TraVM(db::Database& database, const QString& n, const QString& def = {});

// Display format and label of a field named as a catalogue nutrient's column.
struct FormatoDeCampo
{
    QString campo;   // the field name as given
    QString formato; // the nutrient's `Formato`
    QString nombre;  // the nutrient's `Nombre`
};
// For each field name that is the `Campo` of a catalogue nutrient (case
// ignored), its format and label, in the order of the names.
QList<FormatoDeCampo> CargaFormatosDeCampos(db::Database& database, const QStringList& fieldNames);

// The scrambler of the scrambled lines of older bank files: scrambling puts
// three random letters in front, unscrambling removes them. An empty key
// selects the core services' own key.
QString EncriptaRapidoVM(const QString& s, bool DesEncripta, const QString& Key = {});

// The change-finding services that this bank never offered.
[[noreturn]] void DblFindChanges();
[[noreturn]] void DblSendChanges();
