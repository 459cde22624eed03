// The translators' master table: master file round trip with backups, the
// dictionary and work files, CSV import, the rules of Add, sorting, the
// automatic form of a translation and the source search.
#include "core/Errors.h"
#include "core/UnitModDic.h"
#include "core/ui/TraslateMaster.h"
#include "platform/text/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList Row(const QString& key, const QString& stat, const QString& es, const QString& ca = QString(),
                const QString& help = QString())
{
    QStringList r(TraslateMaster::ColumnCount);
    r[0] = key;
    r[1] = stat;
    r[2] = es;
    r[3] = ca;
    r[10] = help;
    return r;
}

class TraslateMasterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m.Ask = [this](const QString& title, const QString& text, const QString&) {
            asked.append(title + u'|' + text);
            return answers.isEmpty() ? 0 : answers.takeFirst();
        };
        m.Tell = [this](const QString& title, const QString& text) { told.append(title + u'|' + text); };
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    TraslateMaster m;
    QList<int> answers;
    QStringList asked;
    QStringList told;
};

TEST_F(TraslateMasterTest, MasterRoundTripDropsDeletedRowsAndKeepsBackups)
{
    m.Rows.append(Row(QStringLiteral("001"), QStringLiteral("T"), QStringLiteral("Hola"), QStringLiteral("Hola cat")));
    m.Rows.append(Row(QStringLiteral("002"), QStringLiteral("B"), QStringLiteral("Borrado")));
    m.Rows.append(Row(QStringLiteral("003"), QStringLiteral("N"), QStringLiteral("Línea<13><10>dos")));
    const QString master = path(QStringLiteral("MASTER.TRA"));
    m.HayCambios = true;
    m.GuardaMaster(master);
    EXPECT_FALSE(m.HayCambios);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("MASTER.001"))));
    m.GuardaMaster(master);
    m.GuardaMaster(master);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("MASTER.001"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("MASTER.002"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("MASTER.003"))));

    TraslateMaster back;
    back.LoadMaster(master);
    ASSERT_EQ(back.rowCount(), 3);
    EXPECT_EQ(back.Rows[0][2], QStringLiteral("Castellano"));
    EXPECT_EQ(back.Rows[0][6], QStringLiteral("Inglés"));
    EXPECT_EQ(back.Rows[1], m.Rows[1]);
    EXPECT_EQ(back.Rows[2][0], QStringLiteral("003"));
    EXPECT_EQ(back.Rows[2][2], QStringLiteral("Línea<13><10>dos"));
    // The file is in the ANSI code page.
    EXPECT_TRUE(ReadBytes(master).contains(UnicodeToAnsi(QStringLiteral("Idioma1=Hola cat"))));
}

TEST_F(TraslateMasterTest, MissingMasterGivesDefaultHeader)
{
    m.LoadMaster(path(QStringLiteral("none.TRA")));
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.Rows[0].mid(2, 5), (QStringList{QStringLiteral("Castellano"), QStringLiteral("Català"),
                                                 QStringLiteral("Francés"), QStringLiteral("Italiano"),
                                                 QStringLiteral("Inglés")}));
}

TEST_F(TraslateMasterTest, DictionaryAndWorkFiles)
{
    m.Rows.append(Row(QStringLiteral("001"), QStringLiteral("T"), QStringLiteral("Hola"), QStringLiteral("Hola cat")));
    m.Rows.append(Row(QStringLiteral("002"), QStringLiteral("T"), QStringLiteral("Adiós"), QString()));
    m.Rows.append(Row(QStringLiteral("003"), QStringLiteral("N"), QStringLiteral("Nuevo"), QStringLiteral("Nou")));
    m.Rows.append(Row(QStringLiteral("004"), QStringLiteral("T"), QStringLiteral("Interno"), QString(),
                      QStringLiteral("ST")));
    m.Rows.append(Row(QStringLiteral("005"), QStringLiteral("B"), QStringLiteral("Fuera"), QStringLiteral("Fora")));
    const QString exe = path(QStringLiteral("exe"));
    QDir().mkpath(exe);
    m.CrearFicheros(dir.path(), exe);

    // The Catalan dictionary holds only "T" rows with a non-blank cell, and loads.
    TModDic dic;
    dic.SetCarpeta(exe);
    ASSERT_TRUE(dic.LoadFile(QStringLiteral("Català")));
    EXPECT_EQ(dic.Diccionario, QStringList{QStringLiteral("001=Hola cat")});
    dic.SetCarpeta(dir.path());
    ASSERT_TRUE(dic.LoadFile(QStringLiteral("Castellano")));
    EXPECT_EQ(dic.Diccionario.size(), 3);

    // One changed byte is refused.
    QByteArray bytes = ReadBytes(path(QStringLiteral("Català.Traslate_Q11")));
    bytes[2] = char(bytes[2] ^ 1);
    WriteBytes(path(QStringLiteral("Català.Traslate_Q11")), bytes);
    EXPECT_THROW(dic.LoadFile(QStringLiteral("Català")), AppError);

    const QString work = AnsiToUnicode(ReadBytes(path(QStringLiteral("Traslate 2 Català.TXT"))));
    const QStringList lines = work.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Key & Comments\tCastellano\tCatalà"));
    EXPECT_EQ(lines[2], QStringLiteral("[KEY:002]\tAdiós\t"));
    const QString check = AnsiToUnicode(ReadBytes(path(QStringLiteral("CheckAndTraslate 2 Català.CSV"))));
    EXPECT_TRUE(check.contains(QStringLiteral("[KEY:001]\tHola\tHola cat")));
    EXPECT_FALSE(check.contains(QStringLiteral("004")));
    EXPECT_FALSE(check.contains(QStringLiteral("Fuera")));
    const QString plain = AnsiToUnicode(ReadBytes(path(QStringLiteral("Català.Traslate_Q11_NOENCRIP"))));
    EXPECT_TRUE(plain.startsWith(QStringLiteral("001=Hola cat\r\nCHECKSUM=")));
    // Files of an empty header column are written too (work files always).
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Traslate 2 Inglés.TXT"))));
}

TEST_F(TraslateMasterTest, CsvImport)
{
    m.Rows.append(Row(QStringLiteral("001"), QStringLiteral("T"), QStringLiteral("Hola")));
    m.Rows.append(Row(QStringLiteral("002"), QStringLiteral("Z"), QStringLiteral("Q11")));
    m.Rows.append(Row(QStringLiteral("Página [Page#] de [TotalPages#]"), QStringLiteral("T"), QStringLiteral("P")));
    const QString csv = path(QStringLiteral("in.CSV"));
    WriteBytes(csv, UnicodeToAnsi(QStringLiteral("Key & Comments\tCastellano\tCatalà\r\n"
                                                 "[KEY:001]\tHola\tSalut\r\n"
                                                 "[KEY:001]comentario\tHola\t\"Di \"\"hola\"\"\"\r\n"
                                                 "[KEY:002]\tQ11\tQ11 cat\r\n"
                                                 "sin key\tx\ty\r\n"
                                                 "[KEY:Página [Page#]\tP\tPàgina\r\n"
                                                 "[KEY:999]\tx\tz\r\n"
                                                 "[KEY:001]\tHola\tnunca\r\n")));
    answers = {1, 1, 1, 1};
    EXPECT_THROW(m.ImportCsv(csv, 3), AppError);
    // Header line skipped; quotes un-doubled; an unknown key ends the import.
    EXPECT_EQ(m.Rows[1][3], QStringLiteral("Di \"hola\""));
    EXPECT_EQ(m.Rows[2][3], QStringLiteral("Q11 cat"));
    EXPECT_EQ(m.Rows[3][3], QStringLiteral("Pàgina")) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Atención|El key \"002\" no debe traducirse.")));
    EXPECT_EQ(told.last(), QStringLiteral("Finalizo la importación de CSV|Se importaron 4 elementos al idioma Català"));
}

TEST_F(TraslateMasterTest, AddByStatusAndAnswer)
{
    struct Case {
        const char* stat; // empty: key absent
        int answer;
        QString wantStat; // status afterwards, "-" for no row
        bool abort;
        bool stopped;
    };
    const Case cases[] = {
        {"", 1, "N", false, false},  {"", 2, "-", false, false}, {"", 0, "-", false, false},
        {"", 3, "-", true, false},   {"", 4, "-", true, true},   {"T", 1, "T", false, false},
        {"A", 1, "A", false, false}, {"V", 1, "N", false, false}, {"V", 0, "V", false, false},
        {"V", 2, "V", false, false}, {"S", 3, "S", true, true},
    };
    for (const Case& c : cases) {
        TraslateMaster t;
        int asks = 0;
        int halts = 0;
        t.Halt = [&] { ++halts; };
        t.Ask = [&](const QString&, const QString&, const QString&) {
            ++asks;
            return c.answer;
        };
        if (*c.stat)
            t.Rows.append(Row(QStringLiteral("K1"), QString::fromUtf8(c.stat), QStringLiteral("Def")));
        bool aborted = false;
        try {
            t.Add(QStringLiteral("K1"), QStringLiteral("Def"));
        } catch (const AbortError&) {
            aborted = true;
        }
        const int row = t.FindKey(QStringLiteral("K1"));
        SCOPED_TRACE(std::string(c.stat) + " answer " + std::to_string(c.answer));
        EXPECT_EQ(row < 0 ? QStringLiteral("-") : t.Rows[row][1], c.wantStat);
        EXPECT_EQ(aborted, c.abort);
        EXPECT_EQ(t.AddStopped, c.stopped);
        // "Cerrar" ends the program, not only the offers.
        EXPECT_EQ(halts, c.stopped ? 1 : 0);
        EXPECT_EQ(t.HayCambios, c.wantStat == QStringLiteral("N") && QString::fromUtf8(c.stat) != QStringLiteral("N"));
        // After "Cerrar" no key is offered again.
        if (c.stopped) {
            t.Add(QStringLiteral("K2"), QString());
            EXPECT_EQ(asks, 1);
        }
    }
}

TEST_F(TraslateMasterTest, AddRefusesEqualsAndKeepsDefaultForm)
{
    EXPECT_THROW(m.Add(QStringLiteral("a=b"), QStringLiteral("x")), AbortError);
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(told.last(), QStringLiteral("Error|El key \"a=b\" no debe contener el signo igual!!."));
    answers = {1, 1};
    m.Add(QStringLiteral("k"), QStringLiteral("uno\r\ndos"));
    m.Add(QStringLiteral("solo"), QString());
    EXPECT_EQ(m.Rows[1][2], QStringLiteral("uno<13><10>dos"));
    EXPECT_EQ(m.Rows[2][2], QStringLiteral("solo"));
    m.Add(QStringLiteral("   "), QStringLiteral("x"));
    m.Add(QString(QChar(0x00B0)) + QStringLiteral("k"), QStringLiteral("x"));
    EXPECT_EQ(m.rowCount(), 3);
}

TEST_F(TraslateMasterTest, SortMovesWholeRowsAndMarksChanged)
{
    m.Rows.append(Row(QStringLiteral("2"), QStringLiteral("T"), QStringLiteral("b")));
    m.Rows.append(Row(QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("a")));
    m.OrdenaPorColumna(2);
    EXPECT_EQ(m.Rows[0][2], QStringLiteral("Castellano"));
    EXPECT_EQ(m.Rows[1][0], QStringLiteral("1"));
    EXPECT_EQ(m.Rows[1][1], QStringLiteral("N"));
    EXPECT_EQ(m.LastOrdenCol, 2);
    EXPECT_TRUE(m.HayCambios);
    EXPECT_EQ(m.NextNumericKey(), QStringLiteral("003"));
    m.MarcarVelmora(1);
    EXPECT_EQ(m.Rows[1][10], QStringLiteral("-vm"));
    m.MarcarVelmora(1);
    EXPECT_EQ(m.Rows[1][10], QString());
}

TEST_F(TraslateMasterTest, AutoFormato)
{
    const struct {
        const char* es;
        const char* tr;
        const char* want;
    } cases[] = {
        {" Peso", "weight", " Weight"},
        {"peso ", "weight", "weight "},
        {"PESO", "weight", "WEIGHT"},
        {"Peso (kg)", "weight", "Weight (kg)"},
        {"Peso (kg)", "weight (kilo)", "Weight (kilo)"},
        {"peso", "Weight", "Weight"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TraslateMaster::AutoFormato(QString::fromUtf8(c.es), QString::fromUtf8(c.tr)), QString::fromUtf8(c.want))
            << c.es;
}

TEST_F(TraslateMasterTest, SourceSearchOffersEveryCall)
{
    QDir(dir.path()).mkpath(QStringLiteral("src/sub"));
    WriteBytes(path(QStringLiteral("src/a.cpp")),
               QByteArray("x = Tra(QStringLiteral(\"Hola\"));\n"
                          "y = tra(QStringLiteral(\"337\"), QStringLiteral(\"Uno \") + CRLF + QStringLiteral(\"dos\"));\n"
                          "z = Tra(u\"Peso\", u\"Peso (kg)\");\n"
                          "w = Tra(variable);\n"));
    WriteBytes(path(QStringLiteral("src/sub/b.h")), QByteArray("q = DlgTra(QStringLiteral(\"Q \\\"x\\\"\"));\n"));
    const auto calls = TraslateMaster::TranslationCalls(QString::fromUtf8(ReadBytes(path(QStringLiteral("src/a.cpp")))));
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[1].first, QStringLiteral("337"));
    EXPECT_EQ(calls[1].second, QStringLiteral("Uno \r\ndos"));
    EXPECT_EQ(calls[2].second, QStringLiteral("Peso (kg)"));
    answers = {1, 1, 1, 1};
    EXPECT_EQ(m.BuscarEnCodigo(path(QStringLiteral("src"))), 2);
    ASSERT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.Rows[2][2], QStringLiteral("Uno <13><10>dos"));
    EXPECT_EQ(m.Rows[4][0], QStringLiteral("Q \"x\""));
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("DICCIONARIO|En \"a\", Desea")));
    EXPECT_TRUE(m.TextoAdicionalBuscarLineas.isEmpty());
}

} // namespace
