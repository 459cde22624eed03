// The import of an older data file into a real data file: matching, counts,
// merging, duplicates per kind, attachments and a second run.
#include "exchange/legacy/ImportDe71.h"
#include "exchange/legacy/LegacyTestKeys.h"

#include "core/Errors.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using legacy::ImportAction;

namespace {

// Runs the import between two real stores: the current data file that ProgramFixture opens and an
// older one written through `oldStore` in a temporary folder. Tests fill the current side with
// `current` and the older side with `old` and `attachment`. `Load` then reads the older file by
// its path, matches its patients and sets an action for each row, and `ImportAll` carries the
// actions out. Results are read back through the facade, the counts and the files under `Datos`.
class ImportFrom71 : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Has to follow the base SetUp: the start-up sets a keys path of its own and would replace
        // the test one.
        SetLegacyKeysFile(keys.fileName()); // the start-up set the installation's (none)
        ASSERT_TRUE(older.isValid());
        // `Load` receives only the path of the data file, so the attachments folder has to lie
        // beside it.
        QDir(older.path()).mkpath(QStringLiteral("Adjuntos"));
        oldStore.fnDATOS = older.filePath(QStringLiteral("Datos.QB8"));
        oldStore.LoadFileNew(tLfnOpciones::lfnNada); // a new format-1 file
    }
    RecordFacade& facade() { return context->facade(); }
    DataFolderFilesHook& files() { return *context->moduleHooks().dataFolderFiles; }
    void old(int id, const QString& text) { oldStore.PostRow(TSDSdat::Table::Main, id, text); }
    void attachment(const QString& name, const QByteArray& bytes)
    {
        QFile f(QDir(older.filePath(QStringLiteral("Adjuntos"))).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString current(const QString& text)
    {
        // The store picks the number, so tests must go on with the returned id and not assume the
        // one used in the older file.
        const QString id = facade().GetNextId(QStringLiteral("12000000"));
        facade().PostReg(id, text);
        return id;
    }
    const legacy::ImportDe71Row& rowOf(const legacy::ImportDe71& import, int id)
    {
        for (const auto& row : import.rows())
            if (row.Id == id)
                return row;
        // Throwing ends the test here, where a reference to no row could not be returned.
        throw AppError(QStringLiteral("no row"));
    }
    QStringList recordsOf(const QString& patient)
    {
        // The range starts above the patients' 12000000 numbers, so the patient's own record is
        // not listed. The closing bar keeps one id from matching a longer one, and an empty answer
        // splits into an empty list.
        return facade().GetList(13000001, 25000000, QStringLiteral("|Ref:") + patient + u'|', QStringLiteral("Id"),
                                QString()).split(u'|', Qt::SkipEmptyParts);
    }

    LegacyTestKeys keys;
    QTemporaryDir older;
    TSDSdat oldStore;
};

TEST_F(ImportFrom71, MatchesOnNormalisedNameAndBirthDateOnly)
{
    // Matches the older "Mª José Pérez" only once case, accents, "Mª" and the separate surname
    // field are evened out; the birth date must then be equal, so 20001 fails against 20000.
    const QString maria = current(QStringLiteral("|Nombre:MARIA JOSE|Apellidos:Pérez|FechaNacimiento:20000|Email:m@x.es|"));
    current(QStringLiteral("|Nombre:Anabel Ruiz|FechaNacimiento:21000|"));
    current(QStringLiteral("|Nombre:Eva Gil|FechaNacimiento:22000|"));
    // Differs from the previous patient only by a second space. Both normalise to one name, so the
    // older Eva has two candidates and gets no `IdLocal`.
    current(QStringLiteral("|Nombre:Eva  Gil|FechaNacimiento:22000|"));
    old(12000001, QStringLiteral("|Nombre:Mª José Pérez|FechaNacimiento:20000|Telefono:600|Email:viejo@x.es|"));
    old(12000002, QStringLiteral("|Nombre:Ana|FechaNacimiento:21000|"));
    old(12000003, QStringLiteral("|Nombre:Eva Gil|FechaNacimiento:22000|"));
    // Shares its birth date with both Evas: a date without a name must not match.
    old(12000004, QStringLiteral("|Nombre:|FechaNacimiento:22000|"));
    old(12000005, QStringLiteral("|Nombre:Mª José Pérez|FechaNacimiento:20001|"));

    legacy::ImportDe71 import(facade(), files());
    QList<std::pair<int, int>> seen;
    import.Load(oldStore.fnDATOS, [&](int i, int n) {
        // Progress counts from 1, so the third call reports 3 of 5; returning true lets the load
        // go on.
        seen.append({i, n});
        return true;
    });
    ASSERT_EQ(import.rows().size(), 5);
    EXPECT_EQ(seen.at(2), std::make_pair(3, 5));
    EXPECT_EQ(rowOf(import, 12000001).IdLocal, maria);
    EXPECT_EQ(rowOf(import, 12000001).Accion, ImportAction::Mezclar);
    EXPECT_EQ(rowOf(import, 12000002).Accion, ImportAction::Nuevo); // "Ana" is not "Anabel Ruiz"
    EXPECT_EQ(rowOf(import, 12000003).Accion, ImportAction::Ambiguo);
    EXPECT_TRUE(rowOf(import, 12000003).IdLocal.isEmpty());
    EXPECT_EQ(rowOf(import, 12000004).Accion, ImportAction::Nuevo);
    EXPECT_EQ(rowOf(import, 12000005).Accion, ImportAction::Nuevo); // another birth date

    import.ImportAll();
    const QString merged = facade().GetReg(maria);
    // On a conflict the current value wins; only fields the current patient lacks, such as the
    // telephone, are filled in.
    EXPECT_TRUE(merged.contains(QStringLiteral("|Email:m@x.es|")));
    EXPECT_TRUE(merged.contains(QStringLiteral("|Telefono:600|")));
    EXPECT_EQ(import.counts().patients, 4); // merged one, three new; the ambiguous one waits
    EXPECT_EQ(rowOf(import, 12000003).Accion, ImportAction::Ambiguo);
    EXPECT_EQ(rowOf(import, 12000001).Accion, ImportAction::Ok);
}

TEST_F(ImportFrom71, RecordsAndFilesComeOnceAndOnlyIntoTheDataFolder)
{
    const QString luisNow = current(QStringLiteral("|Nombre:Luis|FechaNacimiento:30000|"));
    // Occupies time 100 beforehand, making the older appointment 19000001 a duplicate while
    // 19000002 at 200 is still free.
    facade().PostReg(facade().GetNextId(QStringLiteral("19000000")), QStringLiteral("|Ref:%1|Cita:100|").arg(luisNow));
    old(12000007, QStringLiteral("|Nombre:Luis|FechaNacimiento:30000|"));
    old(13000001, QStringLiteral("|Ref:12000007|Tabla:Visita|Fecha:45000|Peso:70|"));
    old(16000001, QStringLiteral("|Ref:12000007|Saldo:10|"));
    old(19000001, QStringLiteral("|Ref:12000007|Cita:100|"));
    old(19000002, QStringLiteral("|Ref:12000007|Cita:200|"));
    old(18000001, QStringLiteral("|Ref:12000007|Fecha:45000|Valor:1|"));
    old(18000002, QStringLiteral("|Ref:12000007|Fecha:450001|Valor:2|"));
    old(13000002, QStringLiteral("|Ref:12000007|Tabla:Fichero|Fecha:45001|File:12000007_foto.jpg|"));
    old(13000003, QStringLiteral("|Ref:12000007|Tabla:Fichero|Fecha:45002|File:12000007_falta.jpg|"));
    old(13000004, QStringLiteral("|Ref:12000007|Tabla:Fichero|Fecha:45003|File:../../fuera.txt|"));
    attachment(QStringLiteral("12000007_foto.jpg"), "JPEGDATA");
    // No record names this file; it is found by the patient number that starts its name.
    attachment(QStringLiteral("12000007_FotoFicha.jpg"), "FICHA");
    QFile outside(QDir(older.path()).filePath(QStringLiteral("../fuera.txt")));

    legacy::ImportDe71 import(facade(), files());
    import.Load(oldStore.fnDATOS);
    const legacy::ImportDe71Row& row = rowOf(import, 12000007);
    EXPECT_EQ(row.IdLocal, luisNow);
    // Every older record of the patient counts here, including the four that `ImportAll` will
    // leave behind.
    EXPECT_EQ(row.RegTotales, 9);
    EXPECT_EQ(row.Registros(), QStringLiteral("9/9"));
    EXPECT_EQ(row.Adjuntos(), QStringLiteral("2/2"));

    import.ImportAll();
    // Visit, appointment at 200, two lab values (the closed key tells 45000
    // from 450001), the photo record: 5 records; the balance, the booked
    // time, the missing file and the path out of the folder stay behind.
    EXPECT_EQ(import.counts().records, 5);
    EXPECT_EQ(import.counts().files, 2);
    const QStringList records = recordsOf(luisNow);
    EXPECT_EQ(records.size(), 6); // with the appointment already booked
    QString photo;
    for (const QString& id : records)
        if (facade().GetReg(id).contains(QStringLiteral("Tabla:Fichero")))
            photo = facade().GetReg(id);
    // The older id in the file name gives way to the local one, in the record and on disk alike,
    // or the record would point to a file that is not there.
    EXPECT_TRUE(photo.contains(QStringLiteral("|File:%1_foto.jpg|").arg(luisNow))) << photo.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(root.path()).filePath(QStringLiteral("Datos/%1_foto.jpg").arg(luisNow))));
    EXPECT_TRUE(QFile::exists(QDir(root.path()).filePath(QStringLiteral("Datos/%1_FotoFicha.jpg").arg(luisNow))));
    EXPECT_FALSE(QFileInfo::exists(QDir(root.path()).filePath(QStringLiteral("fuera.txt"))));

    // A second run adds nothing.
    legacy::ImportDe71 again(facade(), files());
    // The photo record has to be recognised as present although its `File` value was rewritten by
    // the first run.
    again.Load(oldStore.fnDATOS);
    again.ImportAll();
    EXPECT_EQ(again.counts().records, 0);
    EXPECT_EQ(again.counts().files, 0);
    EXPECT_EQ(recordsOf(luisNow).size(), 6);
}

} // namespace
