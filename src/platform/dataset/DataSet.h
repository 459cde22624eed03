#pragma once
// An in-memory typed table with one cursor (the "client dataset"): field
// definitions, rows, a current row and the browse/edit/insert states.
//
// The rows live in a DataTable shared through a pointer; this class keeps only
// the cursor: the view (which stored rows it shows, in which order), the
// position and the edit buffer. Sort orders, filters and clones build on that
// split by changing the view or sharing the table.

#include "platform/dataset/DataTable.h"
#include "platform/dataset/Field.h"

#include <QList>
#include <QStringView>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace dataset {

enum class DataSetState { Inactive, Browse, Edit, Insert };

// What a dataset tells the controls that show it: the rows are about to
// change and have changed (a whole new view: rows added, removed, edited,
// sorted or filtered), the cursor moved to another row, or the dataset is
// going away (a control then lets go of it).
enum class DataSetEvent { AboutToChangeRows, RowsChanged, CurrentChanged, Destroyed };

// A typed filter: whether a stored row (values in field order) is shown.
using RowFilter = std::function<bool(const DataRow&)>;

class DataSet
{
public:
    DataSet() = default;
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // Structure. Field definitions change only while the dataset is closed;
    // the Field objects follow the definitions and stay valid across
    // open and close.
    const QList<FieldDef>& fieldDefs() const { return m_fieldDefs; }
    void addFieldDef(const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    void clearFieldDefs();

    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int index) { return *m_fields.at(size_t(index)); }
    const Field& field(int index) const { return *m_fields.at(size_t(index)); }
    Field* findField(QStringView name);
    Field& fieldByName(QStringView name);

    // Life cycle. createDataSet makes a new empty table from the field
    // definitions; close discards the rows; open on a closed dataset creates it.
    void createDataSet();
    void open();
    void close();
    void emptyDataSet();
    bool active() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }

    // Editing. append starts a new row after the last one; edit copies the
    // current row (on an empty dataset it appends); post stores the buffer;
    // cancel drops it. Moving the cursor or appending posts a pending change.
    void append();
    void edit();
    void post();
    void cancel();

    // Deletes the current row; the cursor goes to the row that followed it,
    // or to the new last row when it was the last.
    void remove();

    // Navigation.
    void first();
    void next();
    void prior();
    void last();
    // Moves by `distance` rows (negative: back), stopping at either end.
    void moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    int recordCount() const { return int(m_view.size()); }
    // 1-based position of the current row in the view; 0 when there is none.
    int recNo() const { return m_position + 1; }
    // Goes to the row at the 1-based position (clamped to the view).
    void setRecNo(int recNo);
    // The values of the row at a 0-based view position, without moving the
    // cursor (the controls read every visible row this way).
    const DataRow& rowAt(int position) const;

    // Typed filters. While filtered, the view holds only the stored rows the
    // predicate passes, in the active order; the cursor goes to the first.
    // refilter() applies the predicate again after what it reads changed.
    void setFilter(RowFilter filter);
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }
    void refilter();

    // Controls that show the dataset. While controls are disabled (nested
    // calls count) nothing is sent; enabling them again sends one change of
    // rows when anything changed meanwhile.
    int subscribe(std::function<void(DataSetEvent)> listener);
    void unsubscribe(int id);
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Sort orders (DataSetOrder.cpp). An index orders the rows by its
    // ";"-separated fields, those also named in `descFields` descending;
    // nulls come first in an ascending field, rows with equal keys keep
    // their insertion order. The active order is kept on every post, and the
    // cursor stays on the row it posted. An empty name is insertion order.
    // A case-insensitive index compares texts without regard to case.
    void addIndexDef(const QString& name, const QString& fields, const QString& descFields = {},
                     bool caseInsensitive = false);
    void setIndexName(const QString& name);
    bool hasIndexDef(const QString& name) const;
    const QString& indexName() const { return m_indexName; }
    // An ascending order on the listed fields, without a named index.
    void setIndexFieldNames(const QString& fields);

    // A second cursor on the source's rows: the same fields, indexes and
    // active order, its own position (on the first row) and edit buffer. It
    // shows the rows the source held when it was made.
    void cloneCursor(const DataSet& source);

    // Called by post before a row in edit or insert state is stored, so that
    // the handler can still set its fields.
    std::function<void(DataSet&)> beforePost;

private:
    struct IndexDef
    {
        QString name;
        QList<int> fields;
        QList<bool> descending;
        bool caseInsensitive = false;
    };
    IndexDef makeIndexDef(const QString& name, const QString& fields, const QString& descFields);
    void sortView();
    void rebuildView();
    bool passesFilter(int rowId) const;
    void placeInOrder(int rowId);
    bool rowLess(int a, int b) const;
    void assignAutoInc();

    QList<IndexDef> m_indexDefs;
    QString m_indexName;
    IndexDef m_order;           // the active order; no fields means insertion order

    friend class Field;
    const FieldDef& fieldDef(int index) const { return m_fieldDefs.at(index); }
    QVariant fieldValue(int index) const;
    void setFieldValue(int index, QVariant value);

    void checkActive() const;
    void checkInactive(const char* action) const;
    void checkBrowseMode();

    // Change notification: every change of rows is bracketed by
    // aboutToChangeRows and rowsChanged; cursor moves by currentChanged.
    void aboutToChangeRows();
    void rowsChanged();
    void currentChanged();
    void send(DataSetEvent event);

    QList<FieldDef> m_fieldDefs;
    std::vector<std::unique_ptr<Field>> m_fields;

    std::shared_ptr<DataTable> m_table;
    QList<int> m_view;      // row ids of m_table in cursor order
    int m_position = -1;    // index into m_view
    bool m_eof = true;
    bool m_bof = true;
    DataSetState m_state = DataSetState::Inactive;
    DataRow m_buffer;       // the row being edited or inserted

    RowFilter m_filter;
    bool m_filtered = false;
    // Every stored row in the active order, kept between filterings so that
    // a new filter only walks it; dropped when rows or the order change.
    QList<int> m_ordered;
    bool m_orderedValid = false;

    std::map<int, std::function<void(DataSetEvent)>> m_listeners;
    int m_nextListener = 1;
    int m_disabled = 0;
    int m_changing = 0;          // nesting of aboutToChangeRows
    bool m_changedWhileDisabled = false;
};

// Holds a dataset's controls disabled for a scope (also when it is left by
// an exception).
class ControlsDisabled
{
public:
    explicit ControlsDisabled(DataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.disableControls(); }
    ~ControlsDisabled() { m_dataSet.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSet& m_dataSet;
};

} // namespace dataset
