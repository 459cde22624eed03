// The legacy store's record-text operations, lookups, ids and backups, and
// its command interpreter, over stores filled in a temporary folder.
#include "exchange/legacy/LegacyTestKeys.h"
#include "exchange/legacy/UnitSDSdat.h"

#include "core/Errors.h"
#include "core/TextChecksums.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Runs a TSDSdat store in a new temporary folder for each fixture test and checks its answers as
// exact text. Rows go in through post, straight to the Main table, or as command lines through
// cmd; what comes back is read from replies whose first field is Ok, More or Error, from direct
// calls, or from the files left on disk. SetUp has to name the folder and data file before it
// loads the store. The record-text test needs no store, as those functions are static.
class LegacyStore : public ::testing::Test
{
protected:
    // The data file does not exist yet in the new folder, so loading leaves a store with no rows.
    // ProgramFolder is the root against which the file commands resolve their paths.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store.ProgramFolder = dir.path();
        store.fnDATOS = dir.filePath(QStringLiteral("DATOS.QB8"));
        store.LoadFileNew(tLfnOpciones::lfnNada);
    }
    // Bypasses the interpreter, so the text is written with real "|" signs; a command line has to
    // send them as <124>. A refused text throws here instead of giving an Error reply.
    void post(int id, const QString& text) { store.PostRow(TSDSdat::Table::Main, id, text); }
    // The user string is new and empty on each call, so nothing a command leaves in it reaches the
    // next one. What lasts between calls, such as an open transfer slot, lives in the store.
    QString cmd(const QString& s)
    {
        QString user;
        return store.ProcesaComando(s, user, QStringLiteral("XXX"));
    }

    // Members are built in this order and destroyed in reverse: the keys are in force before the
    // store exists, and the store is gone before its folder is removed and the keys are withdrawn.
    LegacyTestKeys keys;
    QTemporaryDir dir;
    TSDSdat store;
};

// Names are matched without regard to case, a record may lack its closing "|", and an absent name
// reads as empty text.
TEST(LegacyRecordText, ItemOperations)
{
    EXPECT_EQ(TSDSdat::GetValue(QStringLiteral("|Nombre:Ana|Edad:40|"), QStringLiteral("nombre")), QStringLiteral("Ana"));
    EXPECT_EQ(TSDSdat::GetValue(QStringLiteral("|Nombre:Ana|Edad:40"), QStringLiteral("Edad")), QStringLiteral("40"));
    EXPECT_TRUE(TSDSdat::GetValue(QStringLiteral("|Nombre:Ana|"), QStringLiteral("Peso")).isEmpty());

    struct Case
    {
        const char* name;
        const char* before;
        const char* after;
    };
    // An existing item is replaced in place and takes the caller's spelling of the name (A becomes
    // a). A new item goes to the front, not the end. A missing closing "|" is added on the way.
    for (const Case& c : {Case{"a", "|A:1|B:2|", "|a:9|B:2|"}, Case{"C", "|A:1|B:2|", "|C:9|A:1|B:2|"},
                          Case{"B", "|A:1|B:2", "|A:1|B:9|"}}) {
        QString s = QString::fromUtf8(c.before);
        TSDSdat::SetValue(s, QString::fromUtf8(c.name), QStringLiteral("9"));
        EXPECT_EQ(s, QString::fromUtf8(c.after)) << c.before << " " << c.name;
    }
    QString s = QStringLiteral("|A:1|B:2|C:3|");
    TSDSdat::DeleteValue(s, QStringLiteral("B"));
    EXPECT_EQ(s, QStringLiteral("|A:1|C:3|"));
    TSDSdat::DeleteValue(s, QStringLiteral("Z"));
    EXPECT_EQ(s, QStringLiteral("|A:1|C:3|"));
    EXPECT_EQ(TSDSdat::GetPaCount(QStringLiteral("|A:1|C:3|")), 2);

    // The title is dropped, Mª is written out as MARIA and accents go. Dots and hyphens vanish
    // without leaving a space, so Pérez-Gil becomes PEREZGIL and S.L. becomes SL.
    EXPECT_EQ(TSDSdat::Str2FFStr(QStringLiteral("  Sra. Mª José Pérez-Gil, S.L.  ")), QStringLiteral("MARIA JOSE PEREZGIL SL"));
    // The tilde of Ñ is kept while the accent of ú is lost: Núñez gives NUÑEZ.
    EXPECT_EQ(TSDSdat::Str2FFStr(QStringLiteral("Dr. Fco. Núñez")), QStringLiteral("FRANCISCO NUÑEZ"));
    EXPECT_EQ(TSDSdat::Str2FFStr(QStringLiteral("Aceites S.A")), QStringLiteral("ACEITES SA"));
}

TEST_F(LegacyStore, ListsIdsBackupsAndSummary)
{
    const QString empty = store.GetResumen();
    EXPECT_TRUE(empty.contains(QStringLiteral("EsFormato2 = NO\r\n")));
    EXPECT_TRUE(empty.contains(QStringLiteral("CdsMain.RecordCount = 0\r\n")));
    EXPECT_TRUE(empty.contains(QStringLiteral("  Pacientes[0]  Acciones[0]  Citas[0]")));

    post(12000001, QStringLiteral("|Nombre:Ana|"));
    post(12999999, QStringLiteral("|Nombre:Zoe|"));
    post(13000001, QStringLiteral("|Ref:12000001|"));
    // The first argument is the million of the id, so 12 takes 12000001 to 12999999 and leaves
    // 13000001 out. Each id is followed by "|", the last one too.
    EXPECT_EQ(store.SDSGetList(12, 0, QString(), QStringLiteral("Id"), QString(), QString(), QString(), QString()),
              QStringLiteral("12000001|12999999|"));
    EXPECT_TRUE(store.GetResumen().contains(QStringLiteral("  Pacientes[2]  Acciones[1]")));
    EXPECT_EQ(store.SDSGetReg(QStringLiteral("13000001")), QStringLiteral("|Ref:12000001|"));

    // New ids: the million of the kind, the first free draw, 0 when none.
    QList<int> draws{1, 0, 5};
    // Replaces chance with a fixed series; once it runs out, each further draw is 1. The upper
    // bound 999998 keeps an id inside its million: for 13 the highest is 13999998.
    store.Random = [&](int low, int high) {
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 999998);
        return draws.isEmpty() ? 1 : draws.takeFirst();
    };
    // Draw 1 gives 13000001, which is taken, so draw 0 is used.
    EXPECT_EQ(store.NextID(13), 13000000);
    // A full id serves as well as a bare kind: 13123456 is cut to 13, and draw 5 gives 13000005.
    EXPECT_EQ(store.NextID(13123456), 13000005);
    // Only 13000001 can be drawn now, so this also shows that the search gives up after a limited
    // number of tries.
    EXPECT_EQ(store.NextID(13), 0); // every draw is taken

    EXPECT_TRUE(store.HacerBackUp());
    // A second backup takes the next number instead of overwriting DATOS(1).QB8.
    EXPECT_TRUE(store.HacerBackUp());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("DATOS(1).QB8"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("DATOS(2).QB8"))));
    EXPECT_TRUE(store.HacerBackUpDia());
    // The daily backup succeeds again on the same day but leaves a single file. The mask below
    // needs a hyphen after "DATOS.", so neither the data file nor the numbered copies match it.
    EXPECT_TRUE(store.HacerBackUpDia());
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("DATOS.*-*.QB8")}, QDir::Files),
              QStringList{QStringLiteral("DATOS.") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))
                          + QStringLiteral(".QB8")});
}

TEST_F(LegacyStore, CommandWordsLineEndsAndUnknownWords)
{
    post(12000001, QStringLiteral("|Nombre:Ana|Nota:a<13><10>b|"));
    // The command word is matched without regard to case but echoed as typed, and the line end is
    // cut off. The record's bars leave as <124> so they cannot be taken for field separators;
    // <13><10> in the text passes unchanged.
    EXPECT_EQ(cmd(QStringLiteral("getline|12000001\r\n")),
              QStringLiteral("Ok|getline|12000001|<124>Nombre:Ana<124>Nota:a<13><10>b<124>|"));
    EXPECT_EQ(cmd(QStringLiteral("GetLine|12000002")), QStringLiteral("Error|GetLine|12000002|FindKey=False"));
    EXPECT_EQ(cmd(QStringLiteral("Vuela|1")), QStringLiteral("Error|Comando \"Vuela\" desconocido"));
    QByteArray data;
    // The bytes entry point answers an unknown word in its own form, without the Error field.
    EXPECT_EQ(store.ProcesaComandoBytes(QStringLiteral("Vuela|1"), data), QStringLiteral("ProComByt?>>Vuela|1"));
    EXPECT_EQ(cmd(QStringLiteral("RecordCount")), QStringLiteral("Ok|RecordCount|1|"));
    EXPECT_EQ(cmd(QStringLiteral("PostLine|12000003|<124>Nombre:Eva<124>")), QStringLiteral("Ok|PostLine|12000003"));
    EXPECT_EQ(store.SDSGetReg(QStringLiteral("12000003")), QStringLiteral("|Nombre:Eva|"));
    EXPECT_EQ(cmd(QStringLiteral("DeleteLine|12000003")), QStringLiteral("Ok|DeleteLine|12000003"));
    EXPECT_EQ(store.CdsMain.RecordCount(), 1);
    // An id that is not a number comes back as an Error reply; no exception leaves the
    // interpreter.
    EXPECT_TRUE(cmd(QStringLiteral("PostLine|abc|x")).startsWith(QStringLiteral("Error|Command \"PostLine\", message ")));
}

TEST_F(LegacyStore, ListPagesOrdersAndSearches)
{
    // Every seventh visit gets date 0, which counts as undated: 2500 / 7 gives 357 of them. The
    // others run upwards from 40001 with the id.
    for (int i = 1; i <= 2500; ++i)
        post(13000000 + i, QStringLiteral("|Ref:12000001|Tipo:Visita|Fecha:%1|").arg(i % 7 == 0 ? 0 : 40000 + i));
    post(13100000, QStringLiteral("|Ref:12000001|Tipo:Nota|Fecha:39000|"));
    // After the id range come the text to find, the order, the text to exclude, a column with its
    // low and high values, and the page, counted from 0.
    const QString base = QStringLiteral("GetList|13000001|13999999|Tipo:Visita|Fecha|||||%1|");
    EXPECT_TRUE(cmd(base.arg(0)).startsWith(QStringLiteral("More|GetList|")));
    EXPECT_TRUE(cmd(base.arg(1)).startsWith(QStringLiteral("More|GetList|")));
    // Pages hold 1000 ids, so 2500 visits fill pages 0 and 1, answered with More, and leave 500
    // for page 2, answered with Ok.
    const QString last = cmd(base.arg(2));
    ASSERT_TRUE(last.startsWith(QStringLiteral("Ok|GetList|")));
    const QStringList ids = last.section(u'|', 2).split(u'.', Qt::SkipEmptyParts);
    EXPECT_EQ(ids.size(), 500);
    // Undated records come after every dated one: the last 357 ids.
    auto undated = [](const QString& id) { return (id.toInt() - 13000000) % 7 == 0; };
    EXPECT_EQ(std::count_if(ids.cbegin(), ids.cend(), undated), 357);
    // The count alone would accept undated ids anywhere on the page; this check places them all at
    // the end.
    EXPECT_TRUE(std::all_of(ids.cend() - 357, ids.cend(), undated));
    const QString first = cmd(base.arg(0));
    EXPECT_EQ(first.section(u'|', 2).section(u'.', 0, 0), QStringLiteral("13000001"));

    // Sin, a value range and an explicit row range.
    EXPECT_EQ(cmd(QStringLiteral("GetList|13000001|13999999||Id|Visita|Fecha|39000|39500|0||")),
              QStringLiteral("Ok|GetList|13100000."));
    // The last two fields are the first and last row, counted from 1: rows 2 and 3 by date. More
    // says that rows remain after them.
    EXPECT_EQ(cmd(QStringLiteral("GetList|13000001|13999999|Tipo:Visita|Fecha|||||0|2|3")),
              QStringLiteral("More|GetList|13000002.13000003."));
    // FindText: terms without regard to case, only in its id range.
    post(12000001, QStringLiteral("|Nombre:Ana|Tipo:visita|"));
    // The visits also hold Tipo:Visita, but their ids lie outside the range.
    EXPECT_EQ(cmd(QStringLiteral("FindText|12000001|12999999|TIPO:VISITA;ana|Id|||||0|")),
              QStringLiteral("Ok|FindText|12000001."));
    // SDSGetList gathers every page.
    EXPECT_EQ(store.SDSGetList(13, 0, QStringLiteral("Tipo:Visita"), QStringLiteral("Id"), QString(), QString(),
                               QString(), QString())
                  .count(u'|'),
              2500);
}

TEST_F(LegacyStore, NamesRelationsUsersAndNeighbours)
{
    post(12000001, QStringLiteral("|Nombre:José|Apellidos:García López|Consulta:2|"));
    post(12000002, QStringLiteral("|Nombre:Ana|Apellidos:Joseph|Consulta:1|"));
    post(12999999, QStringLiteral("|Nombre:Jose|Apellidos:Nunca|"));
    // The search ignores accents and case, looks in surnames as well as first names, and accepts
    // part of a word: "jose" finds both José and Joseph. 12999999 is left out although its name
    // matches.
    EXPECT_EQ(cmd(QStringLiteral("GetInNames|jose|0|0|0")), QStringLiteral("Ok|GetInNames|12000002.12000001."));
    // A last field of 2 keeps only records with Consulta:2, while 0 does not filter.
    EXPECT_EQ(cmd(QStringLiteral("GetInNames|jose|0|0|2")), QStringLiteral("Ok|GetInNames|12000001."));

    post(41000001, QStringLiteral("|Origen:12000001|Destino:12000002|"));
    post(41000002, QStringLiteral("|Origen:12000003|Destino:12000001|"));
    // Relations are followed from both ends: the first row gives its Destino, the second its
    // Origen. 12000003 is listed although it has no record of its own.
    EXPECT_EQ(cmd(QStringLiteral("GetRel|12000001")), QStringLiteral("Ok|GetRel|.12000002.12000003."));

    post(11000001, QStringLiteral("|Nombre:Admin|Clave:Secreta|"));
    // Both name and password are compared without regard to case.
    const QString ok = cmd(QStringLiteral("ValidaUsuario|admin|SECRETA"));
    EXPECT_TRUE(ok.startsWith(QStringLiteral("Ok|ValidaUsuario|11000001|"))) << ok.toStdString();
    const QString refused = cmd(QStringLiteral("ValidaUsuario|admin|otra"));
    EXPECT_EQ(refused, QStringLiteral("Error|ValidaUsuario|\"admin\" no existe"));
    // No reply that carries the user's record may show the password. BuscaIdAnterior steps back
    // from 11000002 to that same record, and ignoring case also catches an echo of the typed
    // SECRETA.
    for (const QString& reply : {ok, cmd(QStringLiteral("GetLine|11000001")), cmd(QStringLiteral("BuscaIdAnterior|11000002"))})
        EXPECT_FALSE(reply.contains(QStringLiteral("Secreta"), Qt::CaseInsensitive)) << reply.toStdString();
    EXPECT_TRUE(cmd(QStringLiteral("BuscaIdAnterior|12000002")).startsWith(QStringLiteral("Ok|BuscaIdAnterior|12000001|")));

    // Next id changed at a time or later.
    post(13000001, QStringLiteral("|FechaRecUtc:100|"));
    post(13000002, QStringLiteral("|FechaRecUtc:200|"));
    // The walk starts after the given id: 13000001 is stamped 100, below 150, and is passed over;
    // 13000002 with 200 is taken.
    EXPECT_EQ(store.BuscaSiguienteIdPosteriorA(QStringLiteral("13000000"), 150), QStringLiteral("13000002"));
    EXPECT_EQ(cmd(QStringLiteral("BuscaSiguienteId|13000001|150")), QStringLiteral("Ok|BuscaSiguienteId|13000002"));
    // A row never stamped stops the walk; a walk past an older last row
    // answers Ok with no id; nothing after the id answers nothing.
    EXPECT_EQ(cmd(QStringLiteral("BuscaSiguienteId|13000001|250")), QStringLiteral("Ok|BuscaSiguienteId|41000001"));
    post(50000000, QStringLiteral("|FechaRecUtc:100|"));
    EXPECT_EQ(cmd(QStringLiteral("BuscaSiguienteId|41000002|250")), QStringLiteral("Ok|BuscaSiguienteId|"));
    EXPECT_EQ(cmd(QStringLiteral("BuscaSiguienteId|50000000|0")), QString());
}

TEST_F(LegacyStore, FilteredListsTakeOnlyPlainComparisons)
{
    post(13000001, QStringLiteral("|Ref:5|Fecha:100|"));
    post(13000002, QStringLiteral("|Ref:5|Fecha:50|"));
    post(13000003, QStringLiteral("|Ref:6|Fecha:10|"));
    // The limit 50 is included, and the order by Fecha puts 13000002 before 13000001.
    EXPECT_EQ(cmd(QStringLiteral("GetFiltered|Ref = 5 and Fecha >= 50|Fecha")),
              QStringLiteral("Ok|GetFiltered|13000002.13000001."));
    // Campos is compared with the whole record text, its bars written as <124>.
    EXPECT_EQ(cmd(QStringLiteral("GetFiltered|Campos = '<124>Ref:6<124>Fecha:10<124>'|Id")),
              QStringLiteral("Ok|GetFiltered|13000003."));
    // Each one breaks a different rule: another joining word, a second statement, a name that is
    // not a column, a quoted value for a number column, and another operator.
    for (const char* hostile : {"Ref = 5 or 1=1", "Ref = 5; DROP TABLE Main", "Nombre = 'x'", "Ref = '5'", "Ref in (5)"}) {
        const QString s = QStringLiteral("GetFiltered|%1|Id").arg(QString::fromUtf8(hostile));
        EXPECT_TRUE(cmd(s).startsWith(QStringLiteral("Error|") + s + u'|')) << hostile;
    }
}

TEST_F(LegacyStore, FileTransfersStayInTheProgramFolder)
{
    // A text block holding "|" keeps everything after the fourth separator.
    const QString created = cmd(QStringLiteral("FileCreate|0"));
    ASSERT_EQ(created, QStringLiteral("Ok|FileCreate|0|"));
    const QString block = QStringLiteral("a|b<KXR13><KXR10>c");
    // Length and checksum here cover the block as sent, with its markers unexpanded: 18
    // characters.
    EXPECT_EQ(cmd(QStringLiteral("FileBlock|0|%1|%2|%3").arg(block.size()).arg(StrChecksum(block)).arg(block)),
              QStringLiteral("Ok|FileBlock|0|"));
    const QString text = QStringLiteral("a|b\r\nc");
    // Here they cover the text after <KXR13><KXR10> has become a line end: 6 characters. Saving
    // also creates the folder "sub", which nothing made before.
    EXPECT_EQ(cmd(QStringLiteral("FileSave|0|%1|%2|sub/out.txt").arg(text.size()).arg(StrChecksum(text))),
              QStringLiteral("Ok|FileSave|0|"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sub/out.txt"))));

    // A wrong checksum writes nothing.
    cmd(QStringLiteral("FileCreate|0"));
    cmd(QStringLiteral("FileBlock|0|1|%1|x").arg(StrChecksum(QStringLiteral("x"))));
    // The length 1 is right, so only the checksum can cause the refusal.
    const QString wrong = cmd(QStringLiteral("FileSave|0|1|12345|sub/wrong.txt"));
    EXPECT_TRUE(wrong.startsWith(QStringLiteral("Error|FileSave|Error en checksum o tamaño: 1 >> 1 : ")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("sub/wrong.txt"))));

    // Bytes as letters.
    QFile raw(dir.filePath(QStringLiteral("raw.bin")));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    // The length is given because the first byte is zero and would otherwise end the text at once.
    raw.write(QByteArray("\x00\xff", 2));
    raw.close();
    const QString opened = cmd(QStringLiteral("OpenFileRaw|raw.bin"));
    ASSERT_TRUE(opened.startsWith(QStringLiteral("Ok|OpenFileRaw|")));
    const QString slot = opened.section(u'|', 2, 2);
    // Each byte travels as two letters: 0 as KK and 255 as ZZ.
    EXPECT_TRUE(cmd(QStringLiteral("GetBlockRaw|%1|1|2").arg(slot)).endsWith(QStringLiteral("|KKZZ")));

    // Paths out of the folder, through a link, and a missing file.
    const QString outside = QDir(dir.path()).filePath(QStringLiteral("../fuera.txt"));
    // Three ways out: a step to the parent, an absolute path, and a link inside the folder. The
    // last looks local as text, so it is refused only if links are resolved first.
    for (const QString& path : {QStringLiteral("../fuera.txt"), QStringLiteral("/etc/passwd"), QStringLiteral("enlace/passwd")}) {
        if (path.startsWith(QStringLiteral("enlace"))) {
            ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), dir.filePath(QStringLiteral("enlace"))));
        }
        EXPECT_TRUE(cmd(QStringLiteral("OpenFile|") + path).startsWith(QStringLiteral("Error|Command \"OpenFile\"")))
            << path.toStdString();
        EXPECT_TRUE(cmd(QStringLiteral("FileExists|") + path).startsWith(QStringLiteral("Error|Command \"FileExists\"")));
    }
    EXPECT_FALSE(QFile::exists(outside));
    // A missing file inside the folder gets a plain Error with its name, unlike the "Command"
    // message of a refused path.
    EXPECT_EQ(cmd(QStringLiteral("OpenFile|no-esta.txt")), QStringLiteral("Error|OpenFile|no-esta.txt"));
}

} // namespace

// Orders by a column on an empty store answer an empty list (no row is read),
// and an unknown column is still refused.
TEST_F(LegacyStore, OrderedListsOfAnEmptyStore)
{
    store.EsFormato2 = true; // the appointment view by "Cita" is a format-2 view
    EXPECT_EQ(cmd(QStringLiteral("GetFiltered||Ref")), QStringLiteral("Ok|GetFiltered|"));
    EXPECT_EQ(cmd(QStringLiteral("GetFiltered||Cita;Fecha")), QStringLiteral("Ok|GetFiltered|"));
    // Cita is both the order and the column limited to 0 to 99999, so both uses are accepted with
    // no rows.
    EXPECT_EQ(cmd(QStringLiteral("GetList|19000001|19999999||Cita||Cita|0|99999|0|")), QStringLiteral("Ok|GetList|"));
    EXPECT_TRUE(cmd(QStringLiteral("GetFiltered||Nombre")).startsWith(QStringLiteral("Error|GetFiltered||Nombre|")));
}

// A posted text is kept only when the file can hold it as it is: memory and
// file never disagree.
TEST_F(LegacyStore, PostedTextsOutsideTheFileCharacterSetAreRefused)
{
    // The euro sign and Œ are accepted, so the file's character set reaches beyond Latin-1.
    EXPECT_EQ(cmd(QStringLiteral("PostLine|12000001|<124>Nombre:Añón € Œ<124>")), QStringLiteral("Ok|PostLine|12000001"));
    for (const QString& text : {QStringLiteral("Ωmega"), QStringLiteral("Łódź"), QStringLiteral("emoji \U0001F600")}) {
        const QString reply = cmd(QStringLiteral("PostLine|12000002|<124>Nombre:%1<124>").arg(text));
        EXPECT_TRUE(reply.startsWith(QStringLiteral("Error|"))) << reply.toStdString();
        // Writes over a record that exists; the refusal must leave its earlier text as it was,
        // which is checked after the loop.
        EXPECT_THROW(post(12000001, QStringLiteral("|Nombre:%1|").arg(text)), AppError);
    }
    EXPECT_TRUE(cmd(QStringLiteral("GetLine|12000002")).startsWith(QStringLiteral("Error|")));
    EXPECT_TRUE(store.CamposAsString(TSDSdat::Table::Main, 12000001).contains(QStringLiteral("Nombre:Añón € Œ")));

    TSDSdat again;
    again.ProgramFolder = dir.path();
    again.fnDATOS = store.fnDATOS;
    // A second store reads the same file while the first is still open, with no save called: the
    // accepted post had already reached the disk.
    again.LoadFileNew(tLfnOpciones::lfnNada);
    EXPECT_EQ(again.CdsMain.RecordCount(), 1);
    const QString name = QStringLiteral("Nombre");
    EXPECT_EQ(TSDSdat::GetValue(again.CamposAsString(TSDSdat::Table::Main, 12000001), name),
              TSDSdat::GetValue(store.CamposAsString(TSDSdat::Table::Main, 12000001), name));
    EXPECT_EQ(TSDSdat::GetValue(again.CamposAsString(TSDSdat::Table::Main, 12000001), name), QStringLiteral("Añón € Œ"));
}

// The interpreter's file commands leave the program folder, its folders and
// the data file alone.
TEST_F(LegacyStore, FileCommandsRefuseFoldersAndTheDataFile)
{
    post(12000001, QStringLiteral("|Nombre:Ana|"));
    QDir().mkpath(dir.filePath(QStringLiteral("Datos")));
    // The program folder itself, a folder inside it, and the data file by deletion, renaming and
    // raw reading.
    for (const char* request : {"FileKill|.", "FileKill|Datos", "RenameFile|Datos|Old", "FileKill|DATOS.QB8",
                                "RenameFile|DATOS.QB8|otro.txt", "OpenFileRaw|DATOS.QB8"})
        EXPECT_TRUE(cmd(QString::fromLatin1(request)).startsWith(QStringLiteral("Error|"))) << request;
    // An Error reply does not prove that nothing was touched, so the disk is checked too.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Datos"))).isDir());
    EXPECT_TRUE(QFileInfo(store.fnDATOS).isFile());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("otro.txt"))));
}
