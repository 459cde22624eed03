// The developer's database browser (developer builds only): the listing by
// kind, a live table edited through the record store's write path, read-only
// tables, a sorted copy of an in-memory dataset and widths kept by field name.
#ifdef Q11_DEVELOPER_TOOLS

#include "shell/FacadeFixture.h"

#include "core/RecordText.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Query.h"
#include "shell/ui/FrmComunShowDatabases.h"
#include "support/Screenshot.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Runs the database browser over four hand-built entries and checks what it lists, edits, sorts
// and remembers. SetUp fills an in-memory dataset and registers it beside a database and two
// tables of the fixture's data file. The tests hand the registry's listing to a browser form and
// then pick entries by their place in that listing, not by the order of addition. The entries
// point at mem and db() without owning them, so both must outlive a form that shows them.
class ShowDatabases : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        mem.addFieldDef(QStringLiteral("Nombre"), dataset::FieldType::String, 40);
        mem.addFieldDef(QStringLiteral("Orden"), dataset::FieldType::Integer);
        mem.createDataSet();
        // Carmen, Ana, Berta is neither name order nor Orden order, so a sort on either field
        // shows as a change of the first row.
        for (const auto& [n, o] : {std::pair{"Carmen", 3}, {"Ana", 1}, {"Berta", 2}}) {
            mem.append();
            mem.fieldByName(u"Nombre").setAsString(QString::fromLatin1(n));
            mem.fieldByName(u"Orden").setAsInteger(o);
            mem.post();
        }
        // Kinds are mixed here (Memory, Table, Database, Table), while listing() returns Database,
        // Table, Table, Memory and keeps the order of addition within a kind. Hence index 1 is
        // TbPacientes, 2 is TbMain and 3 is CdsPrueba. TbMain alone has a write function, which
        // makes it the editable one.
        entries = {
            {QStringLiteral("CdsPrueba"), BrowsableDataset::Memory, nullptr, {}, &mem, {}, {}},
            {QStringLiteral("TbPacientes"), BrowsableDataset::Table, &db(), QStringLiteral("Pacientes"), nullptr, {}, {}},
            {QStringLiteral("Datos"), BrowsableDataset::Database, &db(), {}, nullptr, {}, {}},
            {QStringLiteral("TbMain"), BrowsableDataset::Table, &db(), QStringLiteral("Main"), nullptr,
             [this](const QVariant& id, const QString& field, const QString& text) {
                 // Just the record text is written back, through the same PostReg that seeds the
                 // test record; an edit to another column has no effect.
                 if (field == QLatin1String("Campos"))
                     facade->PostReg(id.toString(), text);
             },
             QStringLiteral("Id")},
        };
        registry.clear();
        for (const auto& e : entries)
            registry.add(e);
    }

    int columnOf(QTableWidget* t, const QString& name)
    {
        // Each column needs a header item, as the pointer is used without a check. A name that is
        // not found gives -1, to be tested before it is used as a column.
        for (int c = 0; c < t->columnCount(); ++c)
            if (t->horizontalHeaderItem(c)->text() == name)
                return c;
        return -1;
    }

    dataset::DataSet mem;
    std::vector<BrowsableDataset> entries;
    BrowsableRegistry registry;
};

TEST_F(ShowDatabases, ListsByKindAndEditsThroughTheWritePath)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("13000010"), QStringLiteral("|Tabla:X|Peso:70|")));
    // Counted after the seeding PostReg, so the later difference covers the edit alone.
    const int logBefore = int(logActions().size());
    TFrmComunShowDatabases frm(root.filePath(QStringLiteral("FrmComunShowDatabases.INI")));
    frm.Fill(QStringLiteral("Data_Q11:TData_Q11"), registry.listing());
    QStringList listed;
    for (int i = 0; i < frm.contents()->count(); ++i)
        listed.append(frm.contents()->item(i)->text());
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Datos:tAbsDatabase"), QStringLiteral("TbPacientes:TABSTable"),
                                   QStringLiteral("TbMain:TABSTable"), QStringLiteral("CdsPrueba:TClientDataSet")}));
    EXPECT_TRUE(frm.tables()->count() >= 3); // the first entry chosen: the data file's tables

    frm.ChooseEntry(2);
    QTableWidget* t = frm.table();
    const int campos = columnOf(t, QStringLiteral("Campos"));
    const int idCol = columnOf(t, QStringLiteral("Id"));
    ASSERT_GE(campos, 0);
    int row = -1;
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, idCol)->text() == QStringLiteral("13000010"))
            row = r;
    ASSERT_GE(row, 0);
    frm.ShowMemo(row, campos);
    // The form has not been shown yet, so isVisible() would be false for its children; isVisibleTo
    // asks whether the button would appear once the form does.
    EXPECT_TRUE(frm.memoSave()->isVisibleTo(&frm));
    frm.memo()->setPlainText(QStringLiteral("|Tabla:X|Peso:71|"));
    frm.SaveMemo();
    // The record carries a new stamp and the access log a row for it.
    const QString reg = facade->GetReg(13000010);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Peso")), QStringLiteral("71"));
    // Neither the seeded text nor the typed one has FechaRecUTC, so a positive value shows that
    // the save went through PostReg and not straight to the table.
    EXPECT_GT(GetRegFloat(reg, QStringLiteral("FechaRecUTC")), 0);
    EXPECT_EQ(int(logActions().size()), logBefore + 1);
    frm.resize(1000, 500);
    SaveScreenshot(&frm, QStringLiteral("FrmComunShowDatabases"));

    // A table without a write path is read-only.
    frm.ChooseEntry(1);
    frm.ShowMemo(0, 0);
    EXPECT_TRUE(frm.memo()->isReadOnly());
    EXPECT_FALSE(frm.memoSave()->isVisibleTo(&frm));
}

TEST_F(ShowDatabases, SortedCopyLeavesTheSourceAndWidthsAreKeptByFieldName)
{
    const QString iniPath = root.filePath(QStringLiteral("FrmComunShowDatabases.INI"));
    {
        // The inner scope destroys this browser before the second one is built on the same path,
        // so the width has to reach it through the INI file.
        TFrmComunShowDatabases frm(iniPath);
        frm.Fill(QStringLiteral("Prueba"), registry.listing());
        frm.ChooseEntry(3);
        ASSERT_EQ(frm.table()->rowCount(), 3);
        frm.SortCopy(0);
        EXPECT_EQ(frm.table()->item(0, 0)->text(), QStringLiteral("Ana"));
        // Had the source itself been sorted, its first record would now be Ana.
        mem.first();
        EXPECT_EQ(mem.fieldByName(u"Nombre").asString(), QStringLiteral("Carmen"));
        frm.table()->setColumnWidth(0, 177);
    }
    // Any dataset with a field of that name gets the width.
    dataset::DataSet other;
    // Field size, dataset name and window title differ from the first browser and there are no
    // records; the field name Nombre is what brings back 177.
    other.addFieldDef(QStringLiteral("Nombre"), dataset::FieldType::String, 10);
    other.createDataSet();
    TFrmComunShowDatabases frm(iniPath);
    frm.Fill(QStringLiteral("Otro"), {{QStringLiteral("CdsOtro"), BrowsableDataset::Memory, nullptr, {}, &other, {}, {}}});
    EXPECT_EQ(frm.table()->columnWidth(0), 177);
}

TEST_F(ShowDatabases, WindowsOfferTheirInMemoryDatasetsWhileTheyExist)
{
    auto* window = new QObject;
    window->setObjectName(QStringLiteral("DlgEstadisticasABS"));
    auto* second = new QObject;
    second->setObjectName(QStringLiteral("DlgEstadisticasABS"));
    dataset::DataSet other;
    RegisterBrowsable(window, QStringLiteral("Cds"), mem);
    RegisterBrowsable(second, QStringLiteral("Cds"), other);
    auto names = [] {
        QStringList n;
        for (const BrowsableDataset& e : BrowsableDatasets().listing())
            if (e.kind == BrowsableDataset::Memory)
                n << e.name;
        return n;
    };
    EXPECT_TRUE(names().contains(QStringLiteral("DlgEstadisticasABS:Cds")));
    EXPECT_TRUE(names().contains(QStringLiteral("DlgEstadisticasABS:Cds (2)"))) << "a second window keeps its own entry";
    // The second entry keeps its suffix: it is not renumbered when the plain name becomes free.
    delete window;
    EXPECT_FALSE(names().contains(QStringLiteral("DlgEstadisticasABS:Cds"))) << "the entry goes with its window";
    EXPECT_TRUE(names().contains(QStringLiteral("DlgEstadisticasABS:Cds (2)")));
    delete second;
    EXPECT_FALSE(names().contains(QStringLiteral("DlgEstadisticasABS:Cds (2)")));

    // A module's own database: itself and its tables, all read-only; opened
    // through ShowDatabasesLive, which frees the browser afterwards.
    const std::vector<BrowsableDataset> own = DatabaseEntries(QStringLiteral("LocalVm"), db());
    ASSERT_GT(own.size(), 1u);
    EXPECT_EQ(own.front().kind, BrowsableDataset::Database);
    for (const BrowsableDataset& e : own)
        EXPECT_FALSE(e.write) << e.name.toStdString();
    // -1 cannot equal a size, so the last check also fails if the observer is not called.
    int listed = -1;
    SetShowDatabasesObserver([&](TFrmComunShowDatabases& frm) { listed = frm.contents()->count(); });
    ShowDatabasesLive(QStringLiteral("LocalVm:TVM_Q11"), own);
    // The observer refers to a local of this test and must be removed before that goes out of
    // scope.
    SetShowDatabasesObserver(nullptr);
    EXPECT_EQ(listed, int(own.size()));
}

} // namespace

#endif
