// The legacy store's data file in both formats, on real files in a temporary
// folder written with test keys.
#include "exchange/legacy/LegacyLineCodec.h"
#include "exchange/legacy/UnitSDSdat.h"
#include "exchange/legacy/LegacyTestKeys.h"

#include "core/Errors.h"
#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes small data files line by line, loads them with `TSDSdat` and checks the rows, counters
// and errors that come out. Live rows end up in `CdsMain` and deleted ones in `CdsBorrados`; a
// file is a history in which later lines change what earlier ones left. Format 1 lines are encoded
// whole with the keys from the keys file, while format 2 carries its own key in its second line. A
// test sets up the file at `store.fnDATOS` first and then loads it, because posts, deletions and
// saves work from the loaded state.
class LegacyDataFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store.ProgramFolder = dir.path();
        // Only names the file. It does not exist until a test writes it or the store appends to
        // it, which MissingFiles relies on.
        store.fnDATOS = dir.filePath(QStringLiteral("DATOS.QB8"));
    }
    void writeLines(const QString& path, const QStringList& lines)
    {
        // WriteOnly empties an existing file, so each call replaces the whole content. Lines must
        // keep to Latin-1, as other characters would be lost in the conversion below.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& line : lines)
            f.write(line.toLatin1() + "\r\n");
    }
    QString line1(const QString& record) { return codec.EncodeFormat1Line(record); }
    // The three events of one record: live, deleted, live again.
    QStringList liveDeletedLive()
    {
        // A deletion is one more line for the same id, marked BorradoREC:SI; nothing earlier in
        // the file is altered.
        return {line1(QStringLiteral("|Id:12000001|Nombre:Ana|")),
                line1(QStringLiteral("|Id:12000001|Nombre:Ana|BorradoREC:SI|")),
                line1(QStringLiteral("|Id:12000001|Nombre:Ana Maria|"))};
    }
    QString format2(const QString& key, const QStringList& records)
    {
        // The marker must be the first line and the key the second. Records scrambled with another
        // key than the one passed here would not read back.
        QStringList lines{QStringLiteral("Formato=2"), codec.EncodeDnaLine(key)};
        lines += records;
        const QString path = store.fnDATOS;
        writeLines(path, lines);
        return path;
    }
    qint64 size() { return FileSizeBytes(store.fnDATOS); }

    // Declared first so that the test keys are in place before the codec and the store are built,
    // and outlive both.
    LegacyTestKeys keys;
    QTemporaryDir dir;
    legacy::LegacyLineCodec codec;
    TSDSdat store;
};

TEST_F(LegacyDataFile, LineScramblersRoundTripKeepLengthAndPassForeignCharacters)
{
    const QString text = QStringLiteral("ABC|Id:12000001|Nombre:José Ñúñez|Nota:€ ~");
    const QString local = codec.EncriptaLocal(text, false);
    // The last argument gives the direction: false scrambles, true restores. The inequality checks
    // matter because a scrambler that changed nothing would pass the round trip too.
    const QString ascii = codec.EncriptaAsciiSDS(text, false);
    EXPECT_EQ(local.size(), text.size());
    EXPECT_NE(local, text);
    EXPECT_NE(local, ascii);
    EXPECT_EQ(local[text.indexOf(u'€')], u'€'); // outside the alphabet: unchanged
    EXPECT_EQ(local[text.indexOf(u'~')], u'~');
    EXPECT_EQ(codec.EncriptaLocal(local, true), text);
    EXPECT_EQ(codec.EncriptaAsciiSDS(ascii, true), text);
}

TEST_F(LegacyDataFile, AnOlderFileWithoutItsKeysIsRefusedNamingTheKey)
{
    // Written while the full set of keys is still in force; the block below swaps in a set that
    // lacks one.
    writeLines(store.fnDATOS, liveDeletedLive());
    {
        LegacyTestKeys without(QStringLiteral("ClaveAes"));
        TSDSdat other;
        other.fnDATOS = store.fnDATOS;
        try {
            other.LoadFileNew(tLfnOpciones::lfnNada);
            FAIL() << "loaded without its key";
        } catch (const LegacyKeyMissing& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"ClaveAes\""))) << e.message().toStdString();
        }
        // The refusal comes before any row is taken, so the caller is not left with half a file.
        EXPECT_EQ(other.CdsMain.RecordCount(), 0);
    }
    SetLegacyKeysFile(QString());
    TSDSdat noFile;
    noFile.fnDATOS = store.fnDATOS;
    // `LoadFile` refuses in the same way as `LoadFileNew`, here with no keys file set at all.
    EXPECT_THROW(noFile.LoadFile(false), LegacyKeyMissing);
}

TEST_F(LegacyDataFile, KeysFileIsMadeOwnerOnly)
{
    QFile file(keys.fileName());
    file.setPermissions(file.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    // Asking for a key is what takes the extra permissions away again: it is the only call between
    // widening them and checking them.
    EXPECT_TRUE(HasLegacyKey(LegacyKeyId::DnaKeyText));
    EXPECT_EQ(QFile(keys.fileName()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // A key absent from the file gives false, not an exception.
    EXPECT_FALSE(HasLegacyKey(LegacyKeyId::Vm8dKey));
}

TEST_F(LegacyDataFile, LiveDeletedLiveAgainLoadsOneRecordWithEachLoadsCount)
{
    writeLines(store.fnDATOS, liveDeletedLive());
    store.LoadFile(false);
    ASSERT_EQ(store.CdsMain.RecordCount(), 1);
    // Of the two later lines for this id `LoadFile` counts one as a re-edit, `LoadFileNew` both.
    EXPECT_EQ(store.NumRegistrosReEditados, 1);
    EXPECT_EQ(store.CdsMain.Find(12000001)->Campos, QStringLiteral("|Nombre:Ana Maria|"));

    store.LoadFileNew(tLfnOpciones::lfnNada);
    ASSERT_EQ(store.CdsMain.RecordCount(), 1);
    // The last live line takes the record out of the deleted table again.
    EXPECT_EQ(store.CdsBorrados.RecordCount(), 0);
    // Each load starts its counters afresh: 2 here, not 1 + 2.
    EXPECT_EQ(store.NumRegistrosReEditados, 2);
    EXPECT_EQ(store.NumLineasEnFichero, 3);

    store.LoadFile(true);
    ASSERT_EQ(store.CdsMain.RecordCount(), 1);
    // With true, the row carries the deletion mark even though a live line follows it in the file.
    EXPECT_TRUE(store.CdsMain.Find(12000001)->Campos.contains(QStringLiteral("BorradoREC:SI")));
}

TEST_F(LegacyDataFile, OlderLinesSemicolonFilesAndUntakableLines)
{
    store.fnDATOS = dir.filePath(QStringLiteral("DATOS.QBD"));
    // An older line has no encoding prefix. The three characters before its first separator are
    // dropped and the semicolons become bars, giving `|Id:12000002|Nombre:Luis|Ref:7|`.
    writeLines(store.fnDATOS, {codec.EncriptaLocal(QStringLiteral("XYZ;Id:12000002;Nombre:Luis;Ref:7;"), false),
                               QStringLiteral("   "), line1(QStringLiteral("|Id:9000000|Nota:vieja|")),
                               QStringLiteral("StrAesB64:not base64 at all")});
    store.LoadFileNew(tLfnOpciones::lfnNada);
    ASSERT_NE(store.CdsMain.Find(12000002), nullptr);
    EXPECT_EQ(store.CdsMain.Find(12000002)->Campos, QStringLiteral("|Id:12000002|Nombre:Luis|Ref:7|"));
    EXPECT_EQ(store.CdsMain.Find(12000002)->Ref, 7);
    // Counted as incorrect and stored all the same, so the counter does not tell how many lines
    // were dropped.
    ASSERT_NE(store.CdsMain.Find(9000000), nullptr);
    EXPECT_EQ(store.NumLineasIncorrectas, 3); // the blank line, id 9000000, the damaged line
    EXPECT_EQ(store.NumLineasEnFichero, 4);
}

TEST_F(LegacyDataFile, Format2IsToldByItsFirstLineAndRefusedByLoadFile)
{
    const QString key = legacy::LegacyLineCodec::NewFileKey();
    writeLines(store.fnDATOS, {QStringLiteral("FORMATO=2"), codec.EncodeDnaLine(key),
                               QStringLiteral("|12000001|0|0|0|0|0|") + legacy::LegacyLineCodec::ScrambleContent(
                                   QStringLiteral("|Nombre:Eva|"), key)});
    // `LoadFileNew` accepts the marker in capitals. With `lfnTodo` contents are unscrambled during
    // the load, so `Campos` can be compared directly; `lfnNada` would leave them scrambled.
    store.LoadFileNew(tLfnOpciones::lfnTodo);
    EXPECT_TRUE(store.EsFormato2);
    EXPECT_EQ(store.ClaveFichero, key);
    EXPECT_EQ(store.CdsMain.Find(12000001)->Campos, QStringLiteral("|Nombre:Eva|"));

    // LoadFile does not know "FORMATO=2": its lines hold no record for it.
    store.LoadFile(false);
    EXPECT_EQ(store.CdsMain.RecordCount(), 0);

    // In this exact spelling `LoadFile` does recognise the marker, and refuses the file instead of
    // reading it as empty.
    format2(key, {});
    try {
        store.LoadFile(false);
        FAIL() << "format 2 taken by LoadFile";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E326us: Data in Format 2 not supported."));
    }
    // The store goes on working.
    store.LoadFileNew(tLfnOpciones::lfnNada);
    EXPECT_TRUE(store.EsFormato2);

    // The second line is no key line, and without a key no content could be read, so the load
    // fails as a whole.
    writeLines(store.fnDATOS, {QStringLiteral("Formato=2"), QStringLiteral("nada")});
    EXPECT_THROW(store.LoadFileNew(tLfnOpciones::lfnNada), AppError);
}

TEST_F(LegacyDataFile, Format2StateOneMovesARecordAndContentsUnscrambleLazilyWithoutAWrite)
{
    const QString key = legacy::LegacyLineCodec::NewFileKey();
    // The columns used here are id, state, `Ref`, `Fecha` and, in sixth place, `FechaRecUtc`,
    // followed by the content. Decimals are written with a comma: 45000,5 loads as 45000.5.
    format2(key, {QStringLiteral("|13000001|0|12000001|45000,5|0|46000,25|")
                      + legacy::LegacyLineCodec::ScrambleContent(QStringLiteral("|Ref:12000001|Peso:70,5|"), key),
                  QStringLiteral("|13000002|0|0|0|0|0|") + legacy::LegacyLineCodec::ClearContent(QStringLiteral("|A:1|")),
                  QStringLiteral("|13000002|1|0|0|0|0|") + legacy::LegacyLineCodec::ClearContent(QStringLiteral("|A:1|")),
                  QStringLiteral("|x|0|0|0|0|0|ignored")});
    store.LoadFileNew(tLfnOpciones::lfnNada);
    // 13000002 comes first with state 0 and then with state 1, which moves it to the deleted table
    // and counts as one re-edit. The line whose id is "x" adds no row.
    ASSERT_EQ(store.CdsMain.RecordCount(), 1);
    ASSERT_EQ(store.CdsBorrados.RecordCount(), 1);
    EXPECT_EQ(store.NumRegistrosReEditados, 1);
    const TSDSRow* row = store.CdsMain.Find(13000001);
    EXPECT_EQ(row->Ref, 12000001);
    EXPECT_DOUBLE_EQ(row->Fecha, 45000.5);
    EXPECT_DOUBLE_EQ(row->FechaRecUtc, 46000.25);
    // The prefix shows that the content is still scrambled after the load.
    EXPECT_TRUE(row->Campos.startsWith(QStringLiteral("StrENRA:")));

    const qint64 before = size();
    EXPECT_EQ(store.CamposAsString(TSDSdat::Table::Main, 13000001), QStringLiteral("|Ref:12000001|Peso:70,5|"));
    // The first reading stored the plain text back in the row. The second reading must notice this
    // and not unscramble it again.
    EXPECT_EQ(store.CdsMain.Find(13000001)->Campos, QStringLiteral("|Ref:12000001|Peso:70,5|"));
    EXPECT_EQ(store.CamposAsString(TSDSdat::Table::Main, 13000001), QStringLiteral("|Ref:12000001|Peso:70,5|"));
    // The unscrambled text stays in memory; appending it would make a file grow just by being
    // read.
    EXPECT_EQ(size(), before);
}

TEST_F(LegacyDataFile, SaveFileAsRoundTripsInBothFormatsUnderANewKey)
{
    const QString key = legacy::LegacyLineCodec::NewFileKey();
    format2(key, {QStringLiteral("|12000001|0|0|0|0|0|")
                      + legacy::LegacyLineCodec::ScrambleContent(QStringLiteral("|Nombre:Íñigo|"), key),
                  QStringLiteral("|12000002|1|0|0|0|0|")
                      + legacy::LegacyLineCodec::ScrambleContent(QStringLiteral("|Nombre:Borrado|BorradoREC:SI|"), key)});
    store.LoadFileNew(tLfnOpciones::lfnNada);

    const QString as2 = dir.filePath(QStringLiteral("copia2.QB8"));
    store.SaveFileAs(as2, true);
    // Saving writes a copy: the store keeps its own key and path, while the copy gets a new key
    // and has its contents scrambled under that.
    EXPECT_EQ(store.ClaveFichero, key);
    EXPECT_EQ(store.fnDATOS, dir.filePath(QStringLiteral("DATOS.QB8")));
    TSDSdat back2;
    back2.fnDATOS = as2;
    back2.LoadFileNew(tLfnOpciones::lfnTodo);
    EXPECT_NE(back2.ClaveFichero, key);
    EXPECT_EQ(back2.CdsMain.Find(12000001)->Campos, QStringLiteral("|Nombre:Íñigo|"));
    ASSERT_NE(back2.CdsBorrados.Find(12000002), nullptr);

    const QString as1 = dir.filePath(QStringLiteral("copia1.QB8"));
    store.SaveFileAs(as1, false);
    TSDSdat back1;
    back1.fnDATOS = as1;
    back1.LoadFileNew(tLfnOpciones::lfnNada);
    EXPECT_FALSE(back1.EsFormato2);
    ASSERT_EQ(back1.CdsMain.RecordCount(), 1);
    // Format 1 copies leave deleted records out, unlike the format 2 copy above.
    EXPECT_EQ(back1.CdsBorrados.RecordCount(), 0);
    // Format 1 has no id column, so the id travels inside the text and shows up in `Campos`.
    EXPECT_EQ(back1.CdsMain.Find(12000001)->Campos, QStringLiteral("|Id:12000001|Nombre:Íñigo|"));

    EXPECT_THROW(store.LoadFile(false), AppError); // format 2: refused, and no longer a LoadFileNew store
    try {
        // Even a refused `LoadFile` changes the store's state, so both copies have to be saved
        // before it.
        store.SaveFileAs(as1, false);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E497:Format2 require LoadFileNew"));
    }
}

TEST_F(LegacyDataFile, PostsAndDeletionsAppendLinesThatLoadBack)
{
    for (const bool formato2 : {false, true}) {
        SCOPED_TRACE(formato2);
        // Gives each pass a file of its own. Without one, `LoadFileNew` starts an empty format 1
        // store, which is what the first pass needs.
        QFile::remove(store.fnDATOS);
        if (formato2)
            format2(legacy::LegacyLineCodec::NewFileKey(), {});
        store.LoadFileNew(tLfnOpciones::lfnNada);
        store.PostRow(TSDSdat::Table::Main, 12000005, QStringLiteral("|Nombre:Pau|Ref:3|"));
        store.PostRow(TSDSdat::Table::Main, 12000006, QStringLiteral("|Nombre:Iu|"));
        store.DeleteRow(12000006);
        EXPECT_EQ(store.CdsMain.Find(12000005)->Ref, 3);
        ASSERT_NE(store.CdsBorrados.Find(12000006), nullptr);

        // A second store knows only what is on disk, so it shows that each post and the deletion
        // were appended and not just kept in memory.
        TSDSdat back;
        back.fnDATOS = store.fnDATOS;
        // `lfnTodo` is needed for the format 2 pass, where `Campos` would otherwise still be
        // scrambled.
        back.LoadFileNew(tLfnOpciones::lfnTodo);
        ASSERT_EQ(back.CdsMain.RecordCount(), 1);
        EXPECT_TRUE(back.CdsMain.Find(12000005)->Campos.contains(QStringLiteral("|Nombre:Pau|")));
        ASSERT_EQ(back.CdsBorrados.RecordCount(), 1);
        EXPECT_TRUE(back.CdsBorrados.Find(12000006)->Campos.contains(QStringLiteral("BorradoREC:SI")));
    }
}

TEST_F(LegacyDataFile, AWriteRefusedBySizeGuardReloadsAndAFailedLineRollsTheRowBack)
{
    writeLines(store.fnDATOS, {line1(QStringLiteral("|Id:12000001|Nombre:Ana|"))});
    store.LoadFileNew(tLfnOpciones::lfnNada);
    // Another writer appends a record.
    {
        QFile f(store.fnDATOS);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(line1(QStringLiteral("|Id:12000002|Nombre:Otro|")).toLatin1() + "\r\n");
    }
    try {
        // The file has grown since the load, so the post is refused and the file read again.
        // Record 12000002 then appears, but 12000003 is not retried: the caller has to post it
        // again.
        store.PostRow(TSDSdat::Table::Main, 12000003, QStringLiteral("|Nombre:Mio|"));
        FAIL() << "write taken over another writer's";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("File Size Error. SD305."))) << e.message().toStdString();
    }
    EXPECT_NE(store.CdsMain.Find(12000002), nullptr);
    EXPECT_EQ(store.CdsMain.Find(12000003), nullptr);

    // A file that cannot be appended to: the row goes back to what it was.
    store.DataFileSizeGuard = false;
    // A folder cannot be opened for appending. The size guard is off so that the post gets as far
    // as the write.
    store.fnDATOS = dir.path();
    try {
        store.PostRow(TSDSdat::Table::Main, 12000001, QStringLiteral("|Nombre:Cambiada|"));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Error: SDSDAT/301"));
    }
    // An edited row gets its old text back, whereas a new row, 12000009 below, is removed.
    EXPECT_TRUE(store.CamposAsString(TSDSdat::Table::Main, 12000001).contains(QStringLiteral("Nombre:Ana")));
    EXPECT_THROW(store.PostRow(TSDSdat::Table::Main, 12000009, QStringLiteral("|Nombre:Nuevo|")), AppError);
    EXPECT_EQ(store.CdsMain.Find(12000009), nullptr);
}

TEST_F(LegacyDataFile, MissingFiles)
{
    store.LoadFileNew(tLfnOpciones::lfnNada);
    EXPECT_EQ(store.CdsMain.RecordCount(), 0);
    try {
        // Still not found after `LoadFileNew`, which took the missing file as an empty store and
        // did not create it.
        store.LoadFile(false);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("File Not Found: \"%1\"").arg(store.fnDATOS));
    }
}

} // namespace
