// The banks, recipe photos, advice sheets and folder diets that lie beside an
// older data file, brought into a real program folder: the folders of each
// source kind, the questions of the bank and photo steps and what each answer
// does, the copies that never replace a file, and the registrations for
// synchronisation in the data file.
#include "exchange/ImportOlderFiles.h"

#include "core/Errors.h"
#include "core/RecordText.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace exchange;

namespace {

// Runs the import steps on temporary folders, with scripted answers in place of dialogs and
// recording stubs in place of the bank conversions; one test keeps the real conversion. SetUp
// derives the source folders and ties the question callbacks to the fixture's fields. A test then
// writes source files, sets the answers and calls a step on a fresh engine. State that outlives an
// engine sits in the fixture: the step updates folders and conFic there, and the callbacks append
// to lists that grow until a test clears them. Results are read back from the program folder and
// the data file's registrations.
class ImportOlderFilesTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(older.isValid());
        // A version-8.0 installation: Datos/Datos.QB8 with Recursos beside Datos.
        source = older.filePath(u"Orvane8/Datos/Datos.QB8"_s);
        // The folders follow from the path alone: no data file is ever written at source, and the
        // folders appear only when a test writes into them.
        folders = CarpetasDeOrigen(ttTipoOrigen::ttOrvane8, source);
        // Answers are button positions counted from 1 and are used up front to back; 0 stands for
        // closing the question. A script that runs out therefore behaves like a user who closes
        // each further question.
        questions.elegir = [this](const QString& title, const QString& text, const QString& buttons) {
            asked << title + u" / "_s + text;
            offered << buttons;
            return answers.isEmpty() ? 0 : answers.takeFirst();
        };
        // An empty picked, the default, plays a cancelled file dialog.
        questions.buscarBanco = [this](const QString& start, const QString& filter, const QString&) {
            searchedFrom << start + u' ' + filter;
            return picked;
        };
        // Accepts the whole offered list. Cancelling is nullopt, which is distinct from choosing
        // an empty list.
        questions.elegirBancos = [this](const QStringList& banks) -> std::optional<QStringList> {
            chooserOffered = banks;
            return chooserCancelled ? std::nullopt : std::optional<QStringList>(banks);
        };
        questions.mostrarBanco = [this](const QString& name) { shown << name; };
        // True means carry on. The text is logged before the test, so with escapeAt = 2 the calls
        // one and two return true and the third returns false; a negative escapeAt never stops the
        // run.
        questions.progreso = [this](const QString& text) {
            progress << text;
            return escapeAt < 0 || int(progress.size()) <= escapeAt;
        };
    }
    // Creates the parent folders first, because QFile does not, and truncates a file that is
    // already there. Empty bytes give a file of length zero, which several tests rely on.
    void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Takes a path relative to the program folder. The marker keeps an absent file apart from an
    // empty one, which would read as no bytes.
    QByteArray read(const QString& relative)
    {
        QFile f(QDir(root.path()).filePath(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Each call builds a new importer, so nothing but the fixture's fields links two steps. Set
    // folders before calling it with another source kind, since tipo does not change them.
    std::unique_ptr<ImportOlderFiles> engine(ttTipoOrigen tipo = ttTipoOrigen::ttOrvane8)
    {
        // folders and conFic are shared with the fixture rather than copied: tests see the new
        // bank folder and the count after the importer is gone.
        auto e = std::make_unique<ImportOlderFiles>(context->facade(), *context->moduleHooks().dataFolderFiles,
                                                    context->dictionary(), root.path(), tipo, folders, conFic);
        // Version-8.0 and 7 banks convert into a bank file that names its source.
        e->ConvertirBancoQ8 = [this](const QString& s, const QString& t) {
            converted << QFileInfo(s).fileName();
            write(t, "bank from " + QFileInfo(s).fileName().toUtf8());
        };
        // Unlike the version-8.0 stub, this one ignores the target it is given, works it out with
        // DestinoBanco and registers the file itself. Registered names use backslashes, so they
        // are turned into slashes before the name serves as a path on disk.
        e->ConvertirBanco70 = [this](const QString& s, const QString&) {
            converted << QFileInfo(s).fileName();
            write(QDir(root.path()).filePath(ImportOlderFiles::DestinoBanco(s)).replace(u'\\', u'/'), "v7 bank");
            context->facade().RegistrarFicheroParaSincro(ImportOlderFiles::DestinoBanco(s));
        };
        return e;
    }
    // The files registered for synchronisation (kind 26).
    QStringList registered()
    {
        QStringList files;
        for (const QString& id :
             context->facade().GetList(26000001, 26999999, QString(), u"Id"_s, QString()).split(u'|', Qt::SkipEmptyParts))
            files << GetRegStr(context->facade().GetReg(id), u"File"_s);
        // Sorted so that expectations do not depend on the order in which the files were
        // registered.
        files.sort();
        return files;
    }

    QTemporaryDir older;
    QString source;
    OlderFileFolders folders;
    OlderFileQuestions questions;
    int conFic = 0;
    QList<int> answers;
    QStringList asked, offered, searchedFrom, shown, progress, converted;
    QStringList chooserOffered;
    bool chooserCancelled = false;
    QString picked;
    // Number of progress calls to let through before Escape; -1 for no Escape.
    int escapeAt = -1;
};

TEST_F(ImportOlderFilesTest, EachSourceKindHasItsFoldersAndOnlyFilesWithBytesCount)
{
    const QString v8 = older.filePath(u"Orvane8"_s);
    EXPECT_EQ(folders.Bancos, v8 + u"/Recursos/Bancos/"_s);
    EXPECT_EQ(folders.MascaraBancos, u"*.VM8B"_s);
    EXPECT_EQ(folders.FotoRecetas, v8 + u"/Datos/Adjuntos/"_s);
    EXPECT_EQ(folders.Premisas, v8 + u"/Recursos/Informes/"_s);
    EXPECT_EQ(folders.DietasDeCarpeta, v8 + u"/Datos/Dietas/"_s);
    const OlderFileFolders v71 = CarpetasDeOrigen(ttTipoOrigen::ttOrvane71, older.filePath(u"O7/Datos.QBD"_s));
    // The version-7.1 data file lies directly in the installation folder, so the banks are beside
    // it; the version-7.0 source below is a mask inside Datos, so they are one level further up.
    EXPECT_EQ(v71.Bancos, older.filePath(u"O7/Bancos/"_s));
    EXPECT_EQ(v71.MascaraBancos, u"*.VMB"_s);
    EXPECT_TRUE(v71.FotoRecetas.isEmpty() && v71.Premisas.isEmpty() && v71.DietasDeCarpeta.isEmpty());
    const OlderFileFolders v70 = CarpetasDeOrigen(ttTipoOrigen::ttOrvane70, older.filePath(u"O7/Datos/*.BFF"_s));
    EXPECT_EQ(v70.Bancos, older.filePath(u"O7/Bancos/"_s));

    write(folders.Bancos + u"Recetas.VM8B"_s, "b");
    write(folders.Bancos + u"Vacio.VM8B"_s, "");
    write(folders.Bancos + u"Viejo.VMB"_s, "b");
    write(folders.FotoRecetas + u"FotoReceta1.JPG"_s, "j");
    write(folders.FotoRecetas + u"FotoReceta2.jpg"_s, "j"); // case ignored, as the older system did
    write(folders.FotoRecetas + u"12000001_FotoFicha.jpg"_s, "j");
    write(folders.Premisas + u"Dieta.RTF"_s, "r");
    write(folders.DietasDeCarpeta + u"Verano.VM8D"_s, "d");
    write(folders.DietasDeCarpeta + u"Nada.VM8D"_s, "");
    // Of the three bank files only Recetas.VM8B counts: Vacio is empty and Viejo has the extension
    // of another source kind. The patient photo in Adjuntos is likewise left out, which leaves two
    // recipe photos.
    const OlderFileCounts c = ContarFicheros(folders);
    EXPECT_EQ(c.Bancos, 1);
    EXPECT_EQ(c.FotosDeRecetas, 2);
    EXPECT_EQ(c.HojasDePremisas, 1);
    EXPECT_EQ(c.DietasDeCarpeta, 1);
    // This source kind has no photo folder, and an empty folder name counts as zero files.
    EXPECT_EQ(ContarFicheros(v71).FotosDeRecetas, 0);
}

TEST_F(ImportOlderFilesTest, WithoutBanksTheUserLooksForThemOrGivesUp)
{
    // "Cancelar", closing the question, or cancelling the file dialog: the remaining steps are skipped.
    for (const QList<int>& script : {QList<int>{2}, QList<int>{0}, QList<int>{1}}) {
        answers = script;
        asked.clear();
        EXPECT_EQ(engine()->ImportarBancos(questions), OlderBanksEnd::SinMasPasos);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first(), u"Buscar Bancos / No se encontraron bancos de recetas para importar. ¿Desea indicar "
                                 "manualmente donde se encuentran los bancos?"_s);
        EXPECT_EQ(offered.last(), u"Buscar|Cancelar"_s);
    }
    // One entry for three runs: only the last script, answer 1, reaches the file dialog, and
    // picked is still empty there.
    EXPECT_EQ(searchedFrom, QStringList{folders.Bancos + u" *.VM8B|*.VM8B"_s});

    // "Buscar" and a bank chosen elsewhere: its folder is the banks' folder from now on.
    write(older.filePath(u"Otros/A.VM8B"_s), "a");
    write(older.filePath(u"Otros/B.VM8B"_s), "b");
    picked = older.filePath(u"Otros/B.VM8B"_s);
    answers = {1};
    EXPECT_EQ(engine()->ImportarBancos(questions), OlderBanksEnd::Completo);
    EXPECT_EQ(folders.Bancos, older.filePath(u"Otros/"_s));
    // Picking B.VM8B offers its neighbour A.VM8B too, because the choice sets the folder and not
    // the single bank.
    EXPECT_EQ(chooserOffered, (QStringList{u"A.VM8B"_s, u"B.VM8B"_s}));
    EXPECT_EQ(shown, chooserOffered);
    EXPECT_EQ(converted, chooserOffered);
    EXPECT_EQ(conFic, 2);
    EXPECT_EQ(read(u"Bancos/A.VM11B"_s), "bank from A.VM8B");
    EXPECT_EQ(registered(), (QStringList{u"Bancos\\A.VM11B"_s, u"Bancos\\B.VM11B"_s}));
}

TEST_F(ImportOlderFilesTest, AnExistingBankIsReplacedOnlyWhenTheUserSaysSo)
{
    write(folders.Bancos + u"Recetas.VM8B"_s, "r");
    write(folders.Bancos + u"Zumos.VM8B"_s, "z");
    write(QDir(root.path()).filePath(u"Bancos/Recetas.VM11B"_s), "current");
    write(QDir(root.path()).filePath(u"Bancos/Zumos.VM11B"_s), "current");

    // The chooser cancelled: no bank, and the run goes on.
    chooserCancelled = true;
    // Cancelling the chooser differs from cancelling an overwrite question, which ends in
    // Cancelado.
    EXPECT_EQ(engine()->ImportarBancos(questions), OlderBanksEnd::Completo);
    EXPECT_TRUE(asked.isEmpty());
    chooserCancelled = false;

    struct Case
    {
        QList<int> answers;
        OlderBanksEnd end;
        QStringList converted;
    };
    const Case cases[] = {
        {{1, 1}, OlderBanksEnd::Completo, {}},                          // Saltar, Saltar
        {{0, 0}, OlderBanksEnd::Completo, {}},                          // closing keeps the bank there is
        {{3}, OlderBanksEnd::Cancelado, {}},                            // Cancelar: nothing after it
        {{1, 2}, OlderBanksEnd::Completo, {u"Zumos.VM8B"_s}},           // Saltar, Sobreescribir
        {{2, 3}, OlderBanksEnd::Cancelado, {u"Recetas.VM8B"_s}},        // what was converted stays
    };
    for (const Case& c : cases) {
        answers = c.answers;
        asked.clear();
        converted.clear();
        // The counter and both targets are put back for each case, since a case that overwrites
        // would otherwise leave a converted bank and its count to the next one.
        conFic = 0;
        write(QDir(root.path()).filePath(u"Bancos/Recetas.VM11B"_s), "current");
        write(QDir(root.path()).filePath(u"Bancos/Zumos.VM11B"_s), "current");
        EXPECT_EQ(engine()->ImportarBancos(questions), c.end);
        EXPECT_EQ(converted, c.converted);
        EXPECT_EQ(conFic, c.converted.size());
    }
    // asked holds only the last case's questions here. The message shows the file name in capitals
    // although the file on disk is Recetas.VM11B.
    EXPECT_EQ(asked.first(), u"Importando Bancos / El fichero \"RECETAS.VM11B\" ya existe. ¿Que desea hacer?"_s);
    EXPECT_TRUE(offered.last().startsWith(u"Saltar=No importar este fichero|Sobreescribir="_s));

    // A version-7 bank asks the same before the batch conversion replaces it.
    folders = CarpetasDeOrigen(ttTipoOrigen::ttOrvane71, older.filePath(u"O7/Datos.QBD"_s));
    write(folders.Bancos + u"Recetas.VMB"_s, "v7");
    write(QDir(root.path()).filePath(u"Bancos/Recetas.VM11B"_s), "current");
    answers = {0};
    converted.clear();
    // The source kind passed here has to match the folders set above; it leads to the
    // ConvertirBanco70 stub, whose "v7 bank" bytes are looked for below.
    EXPECT_EQ(engine(ttTipoOrigen::ttOrvane71)->ImportarBancos(questions), OlderBanksEnd::Completo);
    EXPECT_TRUE(converted.isEmpty());
    EXPECT_EQ(read(u"Bancos/Recetas.VM11B"_s), "current");
    answers = {2};
    EXPECT_EQ(engine(ttTipoOrigen::ttOrvane71)->ImportarBancos(questions), OlderBanksEnd::Completo);
    EXPECT_EQ(read(u"Bancos/Recetas.VM11B"_s), "v7 bank");
}

TEST_F(ImportOlderFilesTest, AFailingConversionRaisesAndLeavesTheTargetAsItWas)
{
    write(folders.Bancos + u"Recetas.VM8B"_s, "not a bank of this system");
    write(QDir(root.path()).filePath(u"Bancos/Recetas.VM11B"_s), "current");
    answers = {2}; // Sobreescribir
    // The diet engine's own conversion.
    ImportOlderFiles e(context->facade(), *context->moduleHooks().dataFolderFiles, context->dictionary(), root.path(),
                       ttTipoOrigen::ttOrvane8, folders, conFic);
    // Built without the stubs, so the real conversion meets bytes it cannot read. The overwrite
    // answer is needed to get that far: a skip would leave the same target without converting
    // anything.
    EXPECT_THROW(e.ImportarBancos(questions), AppError);
    EXPECT_EQ(conFic, 0);
    EXPECT_EQ(read(u"Bancos/Recetas.VM11B"_s), "current");
    EXPECT_TRUE(registered().isEmpty());
}

TEST_F(ImportOlderFilesTest, RecipePhotosFollowTheAnswersForExistingOnes)
{
    for (int i = 1; i <= 4; ++i)
        write(folders.FotoRecetas + u"FotoReceta%1.JPG"_s.arg(i), "older " + QByteArray::number(i));
    struct Case
    {
        const char* what;
        // Positions differ from those of the bank question: here 1 overwrites, 2 overwrites all, 3
        // skips, 4 skips all and 5 ends the step.
        QList<int> answers;
        int escapeAt;
        QByteArray expected; // Datos after the step, photos 1 to 4: o(lder), c(urrent), -(missing)
        int asked;
    };
    // Photos 1 and 3 exist already.
    const Case cases[] = {
        {"Saltar Todos at the first", {4}, -1, "coco", 1},
        {"Sobreescribir Todos", {2}, -1, "oooo", 1},
        {"Sobreescribir, then Saltar", {1, 3}, -1, "ooco", 2},
        {"closing skips", {0, 0}, -1, "coco", 2},
        {"Terminar Proceso", {5}, -1, "c-c-", 1},
        {"Escape at the third photo", {1}, 2, "ooc-", 1},
    };
    // Take {1, 3}: photo 1 is overwritten, photo 2 is copied without a question, photo 3 is kept
    // and photo 4 copied, giving "ooco" after two questions. In the Escape case photo 3 raises no
    // question, so progress is reported before the existing file is asked about.
    for (const Case& c : cases) {
        for (int i = 1; i <= 4; ++i)
            QFile::remove(QDir(root.path()).filePath(u"Datos/FotoReceta%1.JPG"_s.arg(i)));
        write(QDir(root.path()).filePath(u"Datos/FotoReceta1.JPG"_s), "current");
        write(QDir(root.path()).filePath(u"Datos/FotoReceta3.JPG"_s), "current");
        answers = c.answers;
        escapeAt = c.escapeAt;
        asked.clear();
        progress.clear();
        conFic = 0;
        engine()->ImportarFotosDeRecetas(questions);
        QByteArray got;
        for (int i = 1; i <= 4; ++i) {
            const QByteArray bytes = read(u"Datos/FotoReceta%1.JPG"_s.arg(i));
            got += bytes.startsWith("older") ? "o" : bytes == "current" ? "c" : "-";
        }
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(asked.size(), c.asked) << c.what;
        // Only photos really written are counted, whether new or overwritten; skipped ones are
        // not.
        EXPECT_EQ(conFic, got.count('o')) << c.what;
    }
    EXPECT_EQ(asked.first(), u"Aviso / El fichero \"FOTORECETA1.JPG\" ya existe. ¿Que desea hacer con este fichero y "
                             "otros ya existentes?"_s);
    EXPECT_EQ(offered.last(), u"Sobreescribir|Sobreescribir Todos|Saltar|Saltar Todos|Terminar Proceso"_s);
    // The record number is the count of photos already handled, so it starts at 0.
    EXPECT_EQ(progress.first(), u"Foto Receta: FotoReceta1.JPG\nRegistro: 0 / 4\nPulse \"Escape\" para cancelar"_s);
    // Registrations pile up in the data file over all the cases, hence a check for one entry and
    // not for the whole list.
    EXPECT_TRUE(registered().contains(u"Datos\\FotoReceta2.JPG"_s));
}

TEST_F(ImportOlderFilesTest, SheetsAndFolderDietsAreCopiedOnceAndNeverReplaced)
{
    write(folders.Premisas + u"Dieta.RTF"_s, "{\\rtf1 consejos}");
    // An empty source sheet is passed over, so no target appears for it.
    write(folders.Premisas + u"Vacia.RTF"_s, "");
    write(folders.DietasDeCarpeta + u"Verano.VM8D"_s, "older diet");
    write(folders.DietasDeCarpeta + u"Invierno.VM8D"_s, "older winter diet");
    // An emptied file counts as missing: it is written again.
    write(QDir(root.path()).filePath(u"DietasCarpeta/Invierno.VM8D"_s), "");
    // These two steps take no questions: an existing target with content is simply kept.
    engine()->ImportarHojasDePremisas();
    engine()->ImportarDietasDeCarpeta();
    EXPECT_EQ(read(u"Informes/Dieta.Premisa"_s), "{\\rtf1 consejos}");
    EXPECT_EQ(read(u"Informes/Vacia.Premisa"_s), "<missing>");
    EXPECT_EQ(read(u"DietasCarpeta/Verano.VM8D"_s), "older diet");
    EXPECT_EQ(read(u"DietasCarpeta/Invierno.VM8D"_s), "older winter diet");
    // One sheet and two diets, the refilled Invierno included.
    EXPECT_EQ(conFic, 3);
    EXPECT_EQ(registered(), (QStringList{u"DietasCarpeta\\Invierno.VM8D"_s, u"DietasCarpeta\\Verano.VM8D"_s,
                                         u"Informes\\Dieta.Premisa"_s}));

    // Again, with the source sheet changed: nothing is replaced, nothing counted.
    write(folders.Premisas + u"Dieta.RTF"_s, "{\\rtf1 otros consejos}");
    // Reset so that the zero below speaks for the second run alone.
    conFic = 0;
    engine()->ImportarHojasDePremisas();
    engine()->ImportarDietasDeCarpeta();
    EXPECT_EQ(read(u"Informes/Dieta.Premisa"_s), "{\\rtf1 consejos}");
    EXPECT_EQ(conFic, 0);
}

} // namespace
