// The version-7 bank module (file, repair, exclusions, nutrients) and the
// conversion of version-7 banks into current bank files, on real files; the
// new banks are read back with the sqlite3 program.
#include "diet/OlderFilesWriter.h"

#include "foodbank/OlderBanks.h"
#include "foodbank/UnitVM7.h"
#include "support/QStringPrinter.h"
#include "support/Sqlite3.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace BankEditor;

namespace {

void fila(dataset::DataSet& t, const QList<QPair<const char*, QVariant>>& values)
{
    t.append();
    for (const auto& [name, v] : values) {
        dataset::Field& f = t.fieldByName(QString::fromLatin1(name));
        if (f.valueClass() == dataset::ValueClass::Text)
            f.setAsString(v.toString());
        else if (f.valueClass() == dataset::ValueClass::Number)
            f.setAsFloat(v.toDouble());
        else
            f.setAsInteger(v.toLongLong());
    }
    t.post();
}

// Family 1 holds ingredient 5, which recipes 12 and 40 contain; situations
// 1 and 2 name each other and themselves.
void llenaBanco(TVM7& vm)
{
    fila(vm.Fam, {{"ID", 1}, {"Nombre", "Legumbres"}});
    fila(vm.Ing, {{"Id", 5}, {"Nombre", "Garbanzo"}, {"kcalorias", 364.0}, {"NivelPiramide", 3}, {"Referencia", "R-5"}});
    fila(vm.Ing, {{"Id", 6}, {"Nombre", "Arroz"}, {"kcalorias", 350.0}});
    fila(vm.IngFam, {{"IdIngrediente", 5}, {"IdFamilia", 1}});
    fila(vm.Rec, {{"Id", 12}, {"Nombre", "Cocido"}, {"IdIngrediente", 5}, {"GrMax", 300.0}});
    fila(vm.Rec, {{"Id", 40}, {"Nombre", "Hummus"}, {"IdIngrediente", 6}});
    fila(vm.RecIng, {{"IdReceta", 12}, {"IdIngrediente", 5}, {"Gramos", 80.0}});
    fila(vm.RecIng, {{"IdReceta", 40}, {"IdIngrediente", 5}, {"Gramos", 60.0}});
    fila(vm.Gru, {{"ID", 3}, {"Nombre", "Primeros"}});
    fila(vm.RecGru, {{"IdReceta", 12}, {"IdGrupo", 3}});
    fila(vm.Nut, {{"Id", 1}, {"Nombre", "Energía"}, {"Campo", "kcalorias"}, {"Formato", "0 kcal"}, {"Orden", 1}});
    fila(vm.Nut, {{"Id", 2}, {"Nombre", "Proteínas"}, {"Campo", "Protidos"}, {"FinEscala", 150.0}, {"Orden", 2}});
    fila(vm.Sit, {{"ID", 1}, {"Nombre", "Celiaca"}, {"Exclusiones", ".F1.S2.S1."}});
    fila(vm.Sit, {{"ID", 2}, {"Nombre", "Renal"}, {"Exclusiones", ".S1.R40."}});
    fila(vm.Dic, {{"Key", "Hola"}, {"Texto", "Hello"}});
    fila(vm.Dic, {{"Key", "Adios"}, {"Texto", "Bye"}});
}

QString filas(dataset::DataSet& t)
{
    QString s;
    for (int p = 0; p < t.recordCount(); ++p) {
        QStringList v;
        for (const QVariant& x : t.rowAt(p))
            v << x.toString();
        s += v.join(u'|') + u'\n';
    }
    return s;
}

class VM7Test : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(VM7Test, WhatIsSavedLoadsBackEqual)
{
    TVM7 vm;
    llenaBanco(vm);
    vm.GrabarBanco(path("Base.VMB"));
    EXPECT_FALSE(vm.Modificado);
    EXPECT_EQ(vm.BancoActual, path("Base.VMB"));

    QFile f(path("Base.VMB"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData()), 400) << "the first stream at byte 400";
    EXPECT_EQ(bytes.mid(16 * 4, 84 * 4), QByteArray(84 * 4, '\0')) << "entries 16 to 99 are 0";

    TVM7 otro;
    otro.CargarBanco(path("Base.VMB"));
    for (const QString& name : TVM7::NombresDeTablas())
        EXPECT_EQ(filas(*otro.Tabla(name)), filas(*vm.Tabla(name))) << name.toStdString();
    EXPECT_EQ(otro.NutXOrden.recordCount(), 2);
    EXPECT_EQ(otro.FormatoDe(otro.Ing, "KCALORIAS").Formato, "0 kcal");
    EXPECT_EQ(otro.FormatoDe(otro.Ing, "kcalorias").Etiqueta, "Energía");
}

TEST_F(VM7Test, HeaderEntriesOfZeroAndShortFilesGiveEmptyTables)
{
    TVM7 vm;
    llenaBanco(vm);
    vm.GrabarBanco(path("Base.VMB"));
    QFile f(path("Base.VMB"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(5 * 4);
    f.write(QByteArray(4, '\0')); // no `Ing` stream
    f.close();
    TVM7 sinIng;
    sinIng.CargarBanco(path("Base.VMB"));
    EXPECT_EQ(sinIng.Ing.recordCount(), 0);
    EXPECT_EQ(sinIng.Rec.recordCount(), 2);
    EXPECT_TRUE(sinIng.Ing.findField(u"NivelPiramide")) << "an empty table in the module's layout";

    OlderFilesTest::WriteFile(path("Corto.VMB"), QByteArray(12, '\0'));
    TVM7 corto;
    corto.CargarBanco(path("Corto.VMB"));
    for (const QString& name : TVM7::NombresDeTablas())
        EXPECT_EQ(corto.Tabla(name)->recordCount(), 0) << name.toStdString();
}

// A bank file whose `Ing` stream lacks the given columns.
QString bancoConIng(const QString& file, const QStringList& sinColumnas)
{
    TVM7 vm;
    llenaBanco(vm);
    dataset::DataSet ing;
    for (const dataset::FieldDef& d : vm.Ing.fieldDefs())
        if (!sinColumnas.contains(d.name))
            ing.addFieldDef(d.name, d.type, d.size);
    ing.createDataSet();
    ing.append();
    ing.fieldByName(u"Id").setAsInteger(5);
    ing.fieldByName(u"Nombre").setAsString("Garbanzo");
    ing.fieldByName(u"kcalorias").setAsFloat(364);
    ing.post();
    vm.GrabarBanco(file);

    // Ing goes to the end of the file, its header entry pointing at it.
    QFile f(file);
    (void)f.open(QIODevice::ReadWrite);
    const qint64 at = f.size();
    f.seek(at);
    BankTableStreamCodec().write(f, ing);
    f.seek(5 * 4);
    QByteArray entry(4, '\0');
    qToLittleEndian<qint32>(qint32(at), entry.data());
    f.write(entry);
    return file;
}

TEST_F(VM7Test, AnIngStreamOfTheOlderLayoutIsAdapted)
{
    TVM7 vm;
    QStringList textos;
    vm.progreso = [&](const QString& t) { textos << t; };
    vm.CargarBanco(bancoConIng(path("Viejo.VMB"), {"NivelPiramide", "Referencia"}));
    ASSERT_EQ(vm.Ing.recordCount(), 1);
    EXPECT_EQ(vm.Ing.fieldByName(u"Id").asInteger(), 5);
    EXPECT_EQ(vm.Ing.fieldByName(u"Nombre").asString(), "Garbanzo");
    EXPECT_EQ(vm.Ing.fieldByName(u"kcalorias").asFloat(), 364);
    EXPECT_TRUE(vm.Ing.fieldByName(u"NivelPiramide").isNull());
    EXPECT_EQ(vm.Ing.fieldCount(), 4 + 136 + 2);
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_EQ(textos.front(), "Añadiendo Campos en la tabla \"Ing\".");
    EXPECT_EQ(vm.Rec.recordCount(), 2) << "the tables after it load as usual";
}

TEST_F(VM7Test, ADamagedTableEndsTheLoadNamingIt)
{
    const auto error = [](const QString& file) {
        TVM7 vm;
        try {
            vm.CargarBanco(file);
        } catch (const AppError& e) {
            return e.message();
        }
        return QString();
    };
    // A stream missing a column that no older layout lacked.
    EXPECT_EQ(error(bancoConIng(path("SinActivo.VMB"), {"NivelPiramide", "Activo"})),
              "EL banco de datos no se ha podido cargar: la tabla \"Ing\" de \"SinActivo.VMB\" está dañada "
              "(Ing: Field 'Activo' not found).");

    TVM7 vm;
    llenaBanco(vm);
    vm.GrabarBanco(path("Cortado.VMB"));
    QFile f(path("Cortado.VMB"));
    (void)f.open(QIODevice::ReadWrite);
    f.seek(10 * 4);
    const qint32 nut = qFromLittleEndian<qint32>(f.read(4).constData());
    f.resize(nut + 30);
    f.close();
    EXPECT_TRUE(error(path("Cortado.VMB")).contains("la tabla \"Nut\" de \"Cortado.VMB\" está dañada"));

    EXPECT_TRUE(error(path("NoExiste.VMB")).contains("NoExiste.VMB"));
}

TEST_F(VM7Test, RevisarMendsBrokenReferencesOnce)
{
    TVM7 vm;
    llenaBanco(vm);
    fila(vm.Sit, {{"ID", 3}, {"Nombre", "Prueba"}, {"Exclusiones", ".R1.R12.S3.R123."}, {"Condiciones", ".X2|1|2.X77|0.X1|3."}});
    fila(vm.RecGru, {{"IdReceta", 99}, {"IdGrupo", 98}});
    fila(vm.IngFam, {{"IdIngrediente", 5}, {"IdFamilia", 7}});
    fila(vm.SitCon, {{"IdPropietario", 1}, {"ID", 1}});
    fila(vm.Nut, {{"Id", 5}, {"Nombre", "Retirado"}});
    vm.Modificado = false;

    const QString informe = vm.Revisar();
    EXPECT_EQ(informe,
              "Se elimina el parametro \"1\" de la SIT \"Celiaca\" por referencia circular al mismo.\r\n"
              "Se elimina el parametro \"1\" de la SIT \"Prueba\" por ID desconocido.\r\n"
              "Se elimina el parametro \"3\" de la SIT \"Prueba\" por referencia circular al mismo.\r\n"
              "Se elimina el parametro \"123\" de la SIT \"Prueba\" por ID desconocido.\r\n"
              "Se elimina el parametro \"77\" de la SIT \"Prueba\" por ID desconocido.\r\n"
              "En INGFAM se elimina un registro por hacer referencia a la familia con ID desconocido \"7\".\r\n"
              "En RECGRU se borra reg por ID Receta \"99\".\r\n"
              "En RECGRU se borra reg por ID Grupo \"98\".\r\n"
              "Se vació el fichero SITCON.\r\n"
              "Se borro nutriente con ID \"5\".\r\n");
    EXPECT_TRUE(vm.Modificado);
    vm.Sit.last();
    EXPECT_EQ(vm.Sit.fieldByName(u"Exclusiones").asString(), ".R12.");
    EXPECT_EQ(vm.Sit.fieldByName(u"Condiciones").asString(), ".X2|1|2.X1|3.");
    EXPECT_EQ(vm.RecGru.recordCount(), 1);
    EXPECT_EQ(vm.IngFam.recordCount(), 1);
    EXPECT_EQ(vm.Revisar(), "") << "a second repair finds nothing";
}

TEST_F(VM7Test, ImpliedExclusionsEndOnCycles)
{
    TVM7 vm;
    llenaBanco(vm);
    EXPECT_EQ(vm.ExclusionesImplicitas(".F1."), ".F1.I5.R12.R40.");
    EXPECT_EQ(vm.ExclusionesImplicitas(".S1."), ".S1.F1.I5.R12.R40.S2.");
    EXPECT_EQ(vm.ExclusionesImplicitas(".G3.X9.P4."), ".G3.R12.P4.");
    vm.ExcluirSoloIngredientePrincipal = true;
    EXPECT_EQ(vm.ExclusionesImplicitas(".I5."), ".I5.R12.");
}

TEST_F(VM7Test, NutrientsAndConditions)
{
    TVM7 vm;
    llenaBanco(vm);
    QDir::setCurrent(dir.path());
    EXPECT_EQ(vm.AgregarNutriente("Yodo"), 0);
    EXPECT_EQ(vm.AgregarNutriente("YODO"), 0);
    EXPECT_EQ(vm.Nut.recordCount(), 3);
    EXPECT_EQ(vm.Ing.fieldDefs().last().name, "Yodo");
    EXPECT_EQ(vm.Ing.recordCount(), 2);
    vm.Ing.first();
    EXPECT_EQ(vm.Ing.fieldByName(u"Referencia").asString(), "R-5") << "rows carried over";
    EXPECT_FALSE(QFile::exists(dir.filePath("Temp.cds"))) << "rebuilt in memory";
    EXPECT_EQ(vm.NextId(vm.Nut), 4);

    ::vm7::tRegNut n;
    for (const auto& [id, fin] : {std::pair{1, 5000.0}, {2, 150.0}, {3, 1000.0}, {77, 0.0}}) {
        n.Id = id;
        vm.CargaNutriente(n);
        EXPECT_EQ(n.FinEscala, fin) << id;
    }
    vm.CcaAdd(2, 0, 10, 20);
    vm.CcaAdd(2, 0, 15, 25);
    vm.CcaAdd(2, 1, 1, 2);
    ASSERT_EQ(vm.CCA.size(), 2u);
    EXPECT_EQ(vm.CCA[0].Min, 15);
    EXPECT_EQ(vm.CCA[0].Nut.Nombre, "Proteínas");
    EXPECT_EQ(vm.CcaFind(2), 0);
    vm.CcaKill(0);
    EXPECT_EQ(vm.CCA[0].Hora, 1);
    EXPECT_EQ(vm.Tra("Hola", "x"), "Hello");
    EXPECT_EQ(vm.Tra("Nada\r\n", "Por defecto"), "Por defecto");
}

// ---------------------------------------------------------------- conversion

class ImportarBancoDe70Test : public ::testing::Test
{
protected:
    ImportarBancoDe70Test()
    {
        QDir(root.path()).mkpath("Orvane7/Bancos");
        QDir(root.path()).mkpath("Orvane7/Formatos");
        QDir(root.path()).mkpath("Datos");
        origen = root.filePath("Orvane7/Bancos/Base 7.VMB");
        TVM7 vm;
        llenaBanco(vm);
        vm.GrabarBanco(origen);
        vmp(root.filePath("Orvane7/Formatos/Verano.vmp"));
        vmp(root.filePath("Orvane7/Formatos/Invierno.VMP"));
    }
    static void vmp(const QString& file, const QString& exclusiones = ".R12.")
    {
        OlderFilesTest::WriteFile(file, OlderFilesTest::VmpFile(exclusiones, {}, {0}, {{{"1", "12", "100", "S"}}}, "|D|"));
    }
    QString dataRoot() const { return root.filePath("Datos"); }
    QString destino() const { return root.filePath("Datos/Bancos/Base 7.VM11B"); }

    QTemporaryDir root;
    QString origen;
    QStringList registrados;
};

TEST_F(ImportarBancoDe70Test, TheBatchModeTakesEveryTemplateOfFormatos)
{
    const QString escrito = ImportarBancoDe70EnLote(dataRoot(), origen, [&](const QString& r) { registrados << r; });
    EXPECT_EQ(escrito, destino());
    EXPECT_EQ(registrados, QStringList{"Bancos/Base 7.VM11B"});
    EXPECT_EQ(Sqlite3(escrito, "SELECT Id, Nombre, GrMax FROM Rec ORDER BY Id;"), "12|Cocido|300.0\n40|Hummus|");
    EXPECT_EQ(Sqlite3(escrito, "SELECT Id, NivelPiramide, Referencia, kcalorias FROM Ing ORDER BY Id;"),
              "5|3|R-5|364.0\n6|||350.0");
    EXPECT_EQ(Sqlite3(escrito, "SELECT Id, Key, Texto FROM Dic ORDER BY Id;"), "1|Adios|Bye\n2|Hola|Hello");
    EXPECT_EQ(Sqlite3(escrito, "SELECT IdReceta, IdGrupo FROM RecGru; SELECT Exclusiones FROM Sit WHERE ID = 2;"),
              "12|3\n.S1.R40.");
    EXPECT_EQ(Sqlite3(escrito, "SELECT Nombre, Exclusiones FROM Formatos ORDER BY Nombre;"),
              "Invierno|.R12.\nVerano|.R12.");
    EXPECT_EQ(Sqlite3(escrito, "SELECT count(*) FROM Rec WHERE FechaRecUtc IS NULL;"), "0");
    EXPECT_EQ(QFile::permissions(escrito) & 0x0077, 0) << "owner-only";
    EXPECT_EQ(QDir(dataRoot() + "/Temp").entryList(QDir::Files), QStringList{}) << "no working copy left";
}

TEST_F(ImportarBancoDe70Test, WithoutFormatosTheBanksOwnFolderHoldsTheTemplates)
{
    QDir(root.filePath("Orvane7/Formatos")).removeRecursively();
    vmp(root.filePath("Orvane7/Bancos/Propio.vmp"));
    const PlantillasDe70 p = BuscaPlantillasDe70(origen);
    EXPECT_EQ(p.carpeta, root.filePath("Orvane7/Bancos"));
    EXPECT_EQ(p.ficheros, QStringList{"Propio.vmp"});
    ImportarBancoDe70EnLote(dataRoot(), origen, {});
    EXPECT_EQ(Sqlite3(destino(), "SELECT Nombre FROM Formatos;"), "Propio");
}

TEST_F(ImportarBancoDe70Test, EscapeADamagedTableOrABadTemplateWriteNoBank)
{
    const PlantillasDe70 todas = BuscaPlantillasDe70(origen);
    EXPECT_EQ(ConvierteBancoDe70(dataRoot(), origen, todas, "Nuevo", [](const QString&) { return true; }),
              ResultadoDe70::Cancelado);
    EXPECT_FALSE(QFile::exists(root.filePath("Datos/Bancos/Nuevo.VM11B")));

    QByteArray malo = OlderFilesTest::VmpFile(".R1.", {}, {0}, {}, "");
    malo.replace(".R1.", ".R9.");
    OlderFilesTest::WriteFile(root.filePath("Orvane7/Formatos/Malo.vmp"), malo);
    try {
        ImportarBancoDe70EnLote(dataRoot(), origen, [&](const QString& r) { registrados << r; });
        ADD_FAILURE() << "a bad template is refused";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "E1456: Invalid ChkSum " + root.filePath("Orvane7/Formatos/Malo.vmp"));
    }
    QFile::remove(root.filePath("Orvane7/Formatos/Malo.vmp"));

    QFile f(origen);
    (void)f.open(QIODevice::ReadWrite);
    f.resize(f.size() - 10); // the last table, `Dic`, is cut short
    f.close();
    try {
        ImportarBancoDe70EnLote(dataRoot(), origen, [&](const QString& r) { registrados << r; });
        ADD_FAILURE() << "a damaged table is refused";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains("la tabla \"Dic\"")) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(destino()));
    EXPECT_TRUE(registrados.isEmpty());
    EXPECT_EQ(QDir(dataRoot() + "/Temp").entryList(QDir::Files), QStringList{});
}

} // namespace
