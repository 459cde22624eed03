#include "diet/UnitGlobal_ABS.h"

#include "diet/SyntheticBankWriter.h"

#include "core/Errors.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

db::TableDef plato(int nombreWidth)
{
    db::TableDef t;
    t.name = QStringLiteral("Plato");
    t.columns = {db::intCol(QStringLiteral("Id")), db::textCol(QStringLiteral("Nombre"), nombreWidth),
                 db::floatCol(QStringLiteral("GrasaSatC4:0/C10:0"))};
    t.indexes = {db::IndexDef{QStringLiteral("IndId"), QStringLiteral("Id"), true, true, false}};
    return t;
}

QStringList columnNames(db::Database& d, const QString& table)
{
    QStringList names;
    for (const db::ColumnDef& c : d.columns(table))
        names << c.name;
    return names;
}

int widthOf(db::Database& d, const QString& table, const QString& column)
{
    for (const db::ColumnDef& c : d.columns(table))
        if (c.name == column)
            return c.size;
    return -1;
}

class TableHelpers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db::OpenOptions o;
        o.create = true;
        database.open(QDir(root.path()).filePath(QStringLiteral("t.VM11B")), o);
        database.createTable(plato(20));
        database.exec(QStringLiteral("INSERT INTO \"Plato\" VALUES (1, 'Lentejas estofadas', 1.5), (2, 'Pan', NULL)"));
        SetTablaReestructurada(false);
    }
    QTemporaryDir root;
    db::Database database;
};

} // namespace

TEST(TableHelpersText, CambiaOrderBy)
{
    struct Case { const char* sql; const char* orderBy; const char* expected; };
    const Case cases[] = {
        {"select * from Rec order by Nombre", "Id", "select * from Rec Order By Id"},
        {"select * from Rec order by Nombre", "", "select * from Rec "},
        {"select * from Rec", "Nombre", "select * from Rec Order By Nombre"},
        {"select *\r\nfrom Rec\nORDER BY Nombre DESC", "Id", "select *from RecOrder By Id"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CambiaOrderBy(QString::fromLatin1(c.sql), QString::fromLatin1(c.orderBy)).toStdString(), c.expected);
}

TEST_F(TableHelpers, AseguraIndiceAddsOnce)
{
    EXPECT_TRUE(AseguraIndice(database, QStringLiteral("Plato"), QStringLiteral("Nombre;Id")));
    EXPECT_TRUE(database.indexExists(QStringLiteral("Plato"), QStringLiteral("IndNombreId")));
    EXPECT_FALSE(AseguraIndice(database, QStringLiteral("Plato"), QStringLiteral("Nombre;Id")));
}

TEST_F(TableHelpers, RestructureAddsWidensNarrowsAndDrops)
{
    // Unchanged: nothing happens and the flag stays as it was.
    EXPECT_TRUE(ReestructureTableFileTRV(database, plato(20), false).isEmpty());
    EXPECT_FALSE(TablaReestructurada());

    db::TableDef wider = plato(60);
    wider.columns << db::memoCol(QStringLiteral("Notas")) << db::boolCol(QStringLiteral("EsSuplemento"));
    const QString summary = ReestructureTableFileTRV(database, wider, false);
    EXPECT_TRUE(TablaReestructurada());
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Plato en ")));
    EXPECT_TRUE(summary.contains(QStringLiteral("NEWFIELD IN Plato >> Notas")));
    EXPECT_EQ(widthOf(database, QStringLiteral("Plato"), QStringLiteral("Nombre")), 60);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT \"GrasaSatC4:0/C10:0\" FROM \"Plato\" WHERE \"Id\" = 1")).toDouble(), 1.5);
    EXPECT_TRUE(database.scalar(QStringLiteral("SELECT \"GrasaSatC4:0/C10:0\" FROM \"Plato\" WHERE \"Id\" = 2")).isNull());

    // Narrower, without allowDelete: extra fields stay, values are cut to the width.
    db::TableDef narrow = plato(8);
    ReestructureTableFileTRV(database, narrow, false);
    EXPECT_EQ(widthOf(database, QStringLiteral("Plato"), QStringLiteral("Nombre")), 8);
    EXPECT_TRUE(columnNames(database, QStringLiteral("Plato")).contains(QStringLiteral("Notas")));
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT \"Nombre\" FROM \"Plato\" WHERE \"Id\" = 1")).toString(), QStringLiteral("Lentejas"));

    // With the summary flag ("Debug") the summary of a change is shown.
    QStringList shown;
    SetMuestraResumenReestructura([&](const QString& text) { shown << text; });
    SetMostrarResumenReestructura(true);
    ReestructureTableFileTRV(database, narrow, true);
    ReestructureTableFileTRV(database, narrow, true); // nothing changes: nothing shown
    SetMostrarResumenReestructura(false);
    SetMuestraResumenReestructura({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Resumen de \"ReestructureTableFileTRV\"\r\n\r\nPlato en ")));
    EXPECT_TRUE(shown[0].contains(QStringLiteral("KILLFIELD IN Plato >> EsSuplemento")));
    EXPECT_EQ(columnNames(database, QStringLiteral("Plato")),
              QStringList({QStringLiteral("Id"), QStringLiteral("Nombre"), QStringLiteral("GrasaSatC4:0/C10:0")}));
}

TEST_F(TableHelpers, RestructureRefusesUnknownFieldTypesBeforeWriting)
{
    db::TableDef bad = plato(20);
    bad.columns << db::ColumnDef{QStringLiteral("Foto"), db::FieldType::Blob, 0, false};
    try {
        ReestructureTableFileTRV(database, bad, false);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E189uga: Invalid Field \"Foto\""));
    }
    EXPECT_FALSE(columnNames(database, QStringLiteral("Plato")).contains(QStringLiteral("Foto")));
}

TEST_F(TableHelpers, CopyOfAWholeBankAndACancelledCopy)
{
    TVM_Q11 vm(QStringLiteral("A"), root.path());
    vm.OpenBDA(QDir(root.path()).filePath(QStringLiteral("Origen.VM11B")), true);
    writeSyntheticBank(vm, makeSyntheticBank(syntheticSpec(30)));

    const QString copy = QDir(root.path()).filePath(QStringLiteral("Copia.VM11B"));
    QStringList texts;
    EXPECT_TRUE(CopiaBaseDeDatosABS(vm.database(), copy, true, [&](const QString& t) { texts << t; return true; }))
        << vm.database().lastCopyError().toStdString();
    ASSERT_FALSE(texts.isEmpty());
    const QRegularExpression shape(QStringLiteral("^Tabla \\d+ de 20 \"\\w+\"\nRegistro 1 de \\d+\n\nPulse \"Escape\" para cancelar$"));
    EXPECT_TRUE(shape.match(texts.front()).hasMatch()) << texts.front().toStdString();
    {
        TVM_Q11 other(QStringLiteral("B"), root.path());
        other.OpenBDA(copy, false);
        EXPECT_FALSE(other.Modificado);
        for (const char* t : {"Rec", "Ing", "RecIng", "RecGru", "Nut", "Gru"}) {
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(t));
            EXPECT_EQ(other.database().scalar(sql), vm.database().scalar(sql)) << t;
        }
        EXPECT_EQ(other.RegToStrWithTags(BankSchema::TagRec, SyntheticIds::Recipe, 0),
                  vm.RegToStrWithTags(BankSchema::TagRec, SyntheticIds::Recipe, 0));
    }

    const QString cancelled = QDir(root.path()).filePath(QStringLiteral("Cancelada.VM11B"));
    EXPECT_FALSE(CopiaBaseDeDatosABS(vm.database(), cancelled, true, [](const QString&) { return false; }));
    EXPECT_EQ(vm.database().lastCopyError(), QStringLiteral("E111UGA: Canceled by user."));
    EXPECT_FALSE(QFileInfo::exists(cancelled));
    EXPECT_FALSE(QFileInfo::exists(cancelled + QStringLiteral("-wal")));

    // Escape pressed while the progress shows cancels the copy the same way.
    QObject target;
    int shown = 0;
    EXPECT_FALSE(CopiaBaseDeDatosABS(vm.database(), cancelled, true, [&](const QString&) {
        if (shown++ == 0)
            QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        return true;
    }));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(vm.database().lastCopyError(), QStringLiteral("E111UGA: Canceled by user."));
    EXPECT_FALSE(QFileInfo::exists(cancelled));
}

TEST(TableHelpersRows, CopiaCamposDelRegistro)
{
    db::TableDef target;
    target.name = QStringLiteral("T");
    target.columns = {db::intCol(QStringLiteral("Id"), true), db::textCol(QStringLiteral("Nombre"), 20, true),
                      db::textCol(QStringLiteral("Nota"), 20), db::floatCol(QStringLiteral("Kcal"))};
    ValoresDeFila row{{QStringLiteral("Id"), 1}, {QStringLiteral("Nombre"), QStringLiteral("viejo")},
                      {QStringLiteral("Nota"), QStringLiteral("queda")}, {QStringLiteral("Kcal"), 5.0}};
    const ValoresDeFila source{{QStringLiteral("id"), QStringLiteral("7")}, {QStringLiteral("Nombre"), QString()},
                               {QStringLiteral("Nota"), QString()}, {QStringLiteral("Kcal"), QVariant()},
                               {QStringLiteral("Otro"), 3}};
    CopiaCamposDelRegistro(source, row, target);
    EXPECT_EQ(row, (ValoresDeFila{{QStringLiteral("Id"), qint64(7)}, {QStringLiteral("Nombre"), QString()},
                                  {QStringLiteral("Nota"), QStringLiteral("queda")}, {QStringLiteral("Kcal"), 5.0}}));
}
