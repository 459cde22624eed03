// Typed filters, deletion, navigation, change notification and the Qt model
// of the in-memory dataset.
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/DataSetModel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace dataset;

namespace {

class DataSetFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.addFieldDef(QStringLiteral("Id"), FieldType::Integer);
        ds.addFieldDef(QStringLiteral("Nombre"), FieldType::String, 20);
        ds.addIndexDef(QStringLiteral("Nombre"), QStringLiteral("Nombre"), {}, true);
        ds.createDataSet();
        ds.setIndexName(QStringLiteral("Nombre"));
        for (const auto& [id, name] : std::initializer_list<std::pair<int, const char*>>{
                 {1, "pera"}, {2, "Manzana"}, {3, "avena"}, {4, "Pan"}, {5, "uva"}})
            add(id, QString::fromUtf8(name));
    }

    void add(int id, const QString& nombre)
    {
        ds.append();
        ds.fieldByName(u"Id").setAsInteger(id);
        ds.fieldByName(u"Nombre").setAsString(nombre);
        ds.post();
    }

    QString names()
    {
        QStringList out;
        for (int i = 0; i < ds.recordCount(); ++i)
            out << ds.rowAt(i).at(1).toString();
        return out.join(u' ');
    }

    DataSet ds;
};

TEST_F(DataSetFilterTest, CaseInsensitiveIndexSortsWithoutRegardToCase)
{
    EXPECT_EQ(names(), "avena Manzana Pan pera uva");
}

TEST_F(DataSetFilterTest, FilterShowsPassingRowsInOrderAndFollowsPostsAndRemovals)
{
    QString sought = QStringLiteral("a");
    ds.setFilter([&sought](const DataRow& row) { return row.at(1).toString().contains(sought, Qt::CaseInsensitive); });
    ds.setFiltered(true);
    EXPECT_EQ(names(), "avena Manzana Pan pera uva");
    sought = QStringLiteral("an");
    ds.refilter();
    EXPECT_EQ(names(), "Manzana Pan");
    EXPECT_EQ(ds.recNo(), 1);

    // A new row that passes takes its place in the order; one that does not stays hidden.
    add(6, QStringLiteral("Banana"));
    add(7, QStringLiteral("kiwi"));
    EXPECT_EQ(names(), "Banana Manzana Pan");
    // Editing a row so that it no longer passes takes it out of the view.
    ds.first();
    ds.edit();
    ds.fieldByName(u"Nombre").setAsString(QStringLiteral("Coco"));
    ds.post();
    EXPECT_EQ(names(), "Manzana Pan");

    ds.setFiltered(false);
    EXPECT_EQ(names(), "avena Coco kiwi Manzana Pan pera uva");
}

TEST_F(DataSetFilterTest, RemoveGoesToTheFollowingRowOrTheNewLast)
{
    ds.setRecNo(2); // Manzana
    ds.remove();
    EXPECT_EQ(names(), "avena Pan pera uva");
    EXPECT_EQ(ds.fieldByName(u"Nombre").asString(), "Pan");
    ds.last();
    ds.remove();
    EXPECT_EQ(ds.fieldByName(u"Nombre").asString(), "pera");
    // A removed row stays out of a later filtered view.
    ds.setFilter([](const DataRow&) { return true; });
    ds.setFiltered(true);
    EXPECT_EQ(names(), "avena Pan pera");
    while (!ds.isEmpty())
        ds.remove();
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_THROW(ds.remove(), DataSetError);
}

TEST_F(DataSetFilterTest, MovesStopAtEitherEnd)
{
    ds.first();
    ds.moveBy(3);
    EXPECT_EQ(ds.recNo(), 4);
    ds.moveBy(6);
    EXPECT_EQ(ds.recNo(), 5);
    EXPECT_TRUE(ds.eof());
    ds.moveBy(-6);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.bof());
    ds.prior();
    EXPECT_EQ(ds.recNo(), 1);
    ds.setRecNo(99);
    EXPECT_EQ(ds.recNo(), 5);
}

TEST_F(DataSetFilterTest, DisabledControlsHearOneChangeAfterwards)
{
    QStringList heard;
    const int id = ds.subscribe([&heard](DataSetEvent e) {
        heard << (e == DataSetEvent::AboutToChangeRows ? "about" : e == DataSetEvent::RowsChanged ? "changed" : "moved");
    });
    add(8, QStringLiteral("lima"));
    EXPECT_EQ(heard, QStringList({"about", "changed"}));
    heard.clear();
    ds.next();
    EXPECT_EQ(heard, QStringList({"moved"}));
    heard.clear();
    ds.disableControls();
    add(9, QStringLiteral("mango"));
    add(10, QStringLiteral("nuez"));
    ds.first();
    EXPECT_TRUE(heard.isEmpty());
    ds.enableControls();
    EXPECT_EQ(heard, QStringList({"about", "changed"}));
    ds.unsubscribe(id);
    heard.clear();
    add(11, QStringLiteral("piña"));
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(DataSetFilterTest, ModelShowsTheViewAndSharesTheCursor)
{
    DataSetModel model(ds, {QStringLiteral("Nombre")});
    int resets = 0;
    int lastMove = -2;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    QObject::connect(&model, &DataSetModel::currentRowChanged, [&lastMove](int row) { lastMove = row; });
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Nombre");
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "Manzana");

    ds.setFilter([](const DataRow& row) { return row.at(1).toString().startsWith(u'P', Qt::CaseInsensitive); });
    ds.setFiltered(true);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "pera");
    EXPECT_FALSE(model.data(model.index(5, 0)).isValid());

    model.setCurrentRow(1);
    EXPECT_EQ(ds.fieldByName(u"Id").asInteger(), 1);
    EXPECT_EQ(lastMove, 1);
    ds.first();
    EXPECT_EQ(lastMove, 0);
}

TEST(DataSetModelLifetime, ADataSetGoneBeforeItsModelLeavesItEmpty)
{
    auto rows = std::make_unique<DataSet>();
    rows->addFieldDef(QStringLiteral("Nombre"), FieldType::String, 10);
    rows->createDataSet();
    rows->append();
    rows->field(0).setAsString(QStringLiteral("uno"));
    rows->post();
    DataSetModel model(*rows);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    EXPECT_EQ(model.rowCount(), 1);
    rows.reset();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_EQ(model.currentRow(), -1);
}

} // namespace
