// The interaction bank's file: plain and scrambled lines, saving with its
// relation check and numbered copies, lines of unknown tables.

#include "foodbank/InteractionBank.h"

#include "core/Errors.h"
#include "platform/text/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray leer(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribir(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every table's rows as record texts, in order: what a load gives.
QStringList contenido(InteractionBank& b)
{
    QStringList out;
    for (const QByteArray& l : b.Serializar().split('\n'))
        if (!l.trimmed().isEmpty())
            out << LineaDecodificada(l.endsWith('\r') ? l.chopped(1) : l);
    return out;
}

class InteractionBankTest : public ::testing::Test
{
protected:
    QString path() const { return QDir(dir.path()).filePath(Tresmo::NombreFichero); }

    // Two drugs, three foods, two interactions; drug 1 relates to foods 10
    // and 11, drug 2 to food 10. One line plain, the others scrambled.
    QByteArray muestra()
    {
        QByteArray b;
        b += AnsiToUnicode("|Tabla:CdsF|Medicamentos:Sintrom<13><10>Aldocumar|Nombre:Acenocumarol|Id:1|").toLatin1() + "\r\n";
        auto cod = [](const char* s) { return LineaCodificada(QString::fromUtf8(s)) + "\r\n"; };
        b += cod("|Tabla:CdsF|Nombre:Levotiroxina|Id:2|");
        b += cod("|Tabla:CdsR|IdI:100|IdA:10|IdF:1|");
        b += cod("|Tabla:CdsR|IdI:101|IdA:11|IdF:1|");
        b += cod("|Tabla:CdsR|IdI:100|IdA:10|IdF:2|");
        b += cod("|Tabla:CdsA|Exclusiones:.I45.|Alimento:Espinacas|Id:10|");
        b += cod("|Tabla:CdsA|Alimento:Brócoli|Id:11|");
        b += cod("|Tabla:CdsA|Alimento:Pomelo|Id:12|");
        b += cod("|Tabla:CdsI|Recomendacion:Mantener la ingesta estable|Interaccion:Vitamina K reduce el efecto|Id:100|");
        b += cod("|Tabla:CdsI|Interaccion:Menor absorción|Id:101|");
        b += "\r\n";
        return b;
    }

    QTemporaryDir dir;
};

TEST_F(InteractionBankTest, PlainAndScrambledLinesLoadAndASavedFileHoldsOnlyScrambledLines)
{
    escribir(path(), muestra());
    InteractionBank b;
    b.Cargar(path());
    EXPECT_EQ(b.CdsF.recordCount(), 2);
    EXPECT_EQ(b.CdsR.recordCount(), 3);
    EXPECT_EQ(b.CdsA.recordCount(), 3);
    EXPECT_EQ(b.CdsI.recordCount(), 2);
    b.CdsF.first();
    EXPECT_EQ(b.CdsF.fieldByName(u"Nombre").asString(), QStringLiteral("Acenocumarol"));
    EXPECT_EQ(b.CdsF.fieldByName(u"Medicamentos").asString(), QStringLiteral("Sintrom\r\nAldocumar"));
    EXPECT_EQ(b.RevisarRelaciones(), -1);

    b.Guardar(path());
    const QByteArray guardado = leer(path());
    // Read as Windows-1252 text by another program: every line starts with the euro sign.
    QProcess py;
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys\nt=open(sys.argv[1],'rb').read().decode('cp1252', errors='replace')\n"
                             "ls=t.split('\\r\\n')\nassert ls[-1]==''\n"
                             "assert all(l.startswith('\\u20ac') for l in ls[:-1]), 'plain line'\nprint(len(ls)-1)"),
              path()});
    ASSERT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), "10");

    InteractionBank otra;
    otra.Cargar(path());
    EXPECT_EQ(contenido(otra), contenido(b));
    EXPECT_TRUE(contenido(b).first().startsWith(QStringLiteral("|Tabla:CdsF|Medicamentos:Sintrom<13><10>Aldocumar|Nombre:")));
    // Tables in the order drugs, relations, foods, interactions.
    const QStringList c = contenido(otra);
    EXPECT_TRUE(c[2].startsWith(QStringLiteral("|Tabla:CdsR|")));
    EXPECT_TRUE(c[5].startsWith(QStringLiteral("|Tabla:CdsA|")));
    EXPECT_TRUE(c[8].startsWith(QStringLiteral("|Tabla:CdsI|")));
}

TEST_F(InteractionBankTest, EachSaveKeepsTheFormerFileAsANumberedCopy)
{
    escribir(path(), muestra());
    InteractionBank b;
    b.Cargar(path());
    const QByteArray original = leer(path());
    EXPECT_EQ(b.Guardar(path()), QDir(dir.path()).filePath(QStringLiteral("BancoTresmo_2022 (1).Tresmo")));
    const QByteArray primera = leer(path());
    EXPECT_EQ(b.Guardar(path()), QDir(dir.path()).filePath(QStringLiteral("BancoTresmo_2022 (2).Tresmo")));
    EXPECT_EQ(leer(QDir(dir.path()).filePath(QStringLiteral("BancoTresmo_2022 (1).Tresmo"))), original);
    EXPECT_EQ(leer(QDir(dir.path()).filePath(QStringLiteral("BancoTresmo_2022 (2).Tresmo"))), primera);
}

TEST_F(InteractionBankTest, ADuplicateOrMissingFoodFailsTheCheckAndLeavesTheFileUntouched)
{
    struct Case
    {
        const char* nombre;
        int idA;
    } cases[] = {{"duplicate food", 10}, {"missing food", 99}};
    for (const Case& c : cases) {
        escribir(path(), muestra());
        const QByteArray antes = leer(path());
        InteractionBank b;
        b.Cargar(path());
        // A second relation of drug 2.
        b.CdsR.append();
        b.CdsR.fieldByName(u"IdF").setAsInteger(2);
        b.CdsR.fieldByName(u"IdA").setAsInteger(c.idA);
        b.CdsR.fieldByName(u"IdI").setAsInteger(101);
        b.CdsR.post();
        EXPECT_EQ(b.RevisarRelaciones(), 1) << c.nombre;
        EXPECT_EQ(b.CdsF.fieldByName(u"Id").asInteger(), 2) << "the cursor stays on the failing drug";
        try {
            b.Guardar(path());
            ADD_FAILURE() << c.nombre;
        } catch (const Q11Error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), Tresmo::ErrorRelaciones);
        }
        EXPECT_EQ(leer(path()), antes) << c.nombre;
        EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("BancoTresmo_2022 (1).Tresmo"))));
    }
}

TEST_F(InteractionBankTest, EscapeDuringTheCheckWritesNothing)
{
    escribir(path(), muestra());
    const QByteArray antes = leer(path());
    InteractionBank b;
    b.Cargar(path());
    // Escape held when the wait panel first shows.
    int llamadas = 0;
    EXPECT_THROW(b.Guardar(path(), [&](const QString&) { return ++llamadas >= 0; }), AbortError);
    EXPECT_EQ(leer(path()), antes);
}

TEST_F(InteractionBankTest, UnknownTablesAreKeptAndAMissingFileGivesEmptyTables)
{
    InteractionBank b;
    b.Cargar(path());
    EXPECT_EQ(b.CdsF.recordCount() + b.CdsA.recordCount() + b.CdsI.recordCount() + b.CdsR.recordCount(), 0);
    QByteArray m = muestra();
    const QByteArray ajena = LineaCodificada(QStringLiteral("|Tabla:CdsX|Id:5|"));
    m += ajena + "\r\n" + "|Tabla:Notas|Texto:plain|\r\n";
    escribir(path(), m);
    b.Cargar(path());
    ASSERT_EQ(b.lineasAjenas().size(), 2);
    b.Guardar(path());
    const QByteArray guardado = leer(path());
    EXPECT_TRUE(guardado.contains(ajena + "\r\n"));
    EXPECT_TRUE(guardado.contains("|Tabla:Notas|Texto:plain|\r\n"));

    // A save with no file creates it.
    QFile::remove(path());
    b.Guardar(path());
    InteractionBank c;
    c.Cargar(path());
    EXPECT_EQ(contenido(c), contenido(b));
}

} // namespace
