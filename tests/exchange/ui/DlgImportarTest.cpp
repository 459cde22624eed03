// The import of older data as a user walks it: the automatic search over the
// configured candidates, the source opened, counted captions, the option
// coupling, the run with its summary, and the background kept paused; the
// bank, photo, sheet and folder-diet steps after the records, and how each
// end of the run still shows the summary; the grid ordered by a column, the
// dialog in another language.
#include "exchange/ui/UnitDlgImportar.h"

#include "core/CommandLine.h"
#include "foodbank/TableStreamCodec.h"
#include "platform/dataset/DataSet.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "exchange/legacy/LegacyLineCodec.h"
#include "diet/OlderFilesWriter.h"
#include "exchange/legacy/LegacyTestKeys.h"
#include "platform/ini/IniFile.h"
#include "platform/text/AnsiCodec.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/FitnessPatterns.h"
#include "shell/StartupModules.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "uikit/ui/UnitDlgSelect.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QBuffer>
#include <algorithm>
#include <QtEndian>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

// Each test starts with a session already entered, a message hook that records and answers the
// dialogs, and a temporary folder holding a small version-7.0 installation. The hook appends to
// titles, messages and choices together, so an index found in one list is valid in the other two;
// the tests on error reports rely on that.
class DlgImportarTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the lines below already use its context.
        ProgramFixture::SetUp();
        context->session().EntrarComoMasterKey();
        // The returned number is the position of the button in the "|" separated list, counted
        // from 1: with "Sí|No", 2 is "No". The texts are recorded before the answer is given, so a
        // test can check even a question that ends the run.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString& buttons, int,
                                          bool) {
            titles.append(title);
            messages.append(text);
            choices.append(buttons);
            // The error report waits for its single button.
            if (title.startsWith(u"ERROR"_s))
                return 1;
            // An answer stored for the exact title wins over the general one. Without an entry the
            // question gets `answer`, which starts as 1, the first button.
            return answers.contains(title) ? answers.value(title) : answer;
        };
        // A failed assertion here leaves SetUp, and GoogleTest then skips the test body, so no
        // test runs on a half-written folder.
        ASSERT_TRUE(older.isValid());
        // Version-7.0 patient files are plain text files.
        write(u"Orvane7/Datos/ANA.BFF"_s, {u"Data=Tabla:Paciente;Nombre:Ana;Apellidos:Gil;FechaNacimiento:25000"_s,
                                          u"Data=Tabla:Visita;Fecha:45000;Peso:61"_s,
                                          u"Data=Tabla:Visita;Fecha:45001;Peso:60"_s});
        // The attachments folder needs at least one file: the dialog warns when it is absent or
        // empty, and that warning would add an entry to the recorded titles.
        write(u"Orvane7/Datos/Adjuntos/leeme.txt"_s, {u"x"_s});
        // Luis has no visit while Ana has two. The grid therefore shows 0/0 and 2/2, which gives
        // the ordering test two different values to sort.
        write(u"Orvane7/Datos/LUIS.BFF"_s, {u"Data=Tabla:Paciente;Nombre:Luis;FechaNacimiento:26000"_s});
        // Candidates are "name=path" pairs joined by "|", and a path may hold a wildcard. The
        // fixture writes no Datos.QBD, so the 7.1 entry finds nothing and the 7.0 entry is the one
        // that matches.
        context->appIni().WriteString(u"DlgImportar"_s, u"Candidatos"_s,
                                      u"Orvane 7.1="_s + older.filePath(u"Orvane7/Datos.QBD"_s) + u"|Orvane 7.0="_s
                                          + older.filePath(u"Orvane7/Datos/*.BFF"_s));
    }
    // Creates the missing parent folders, then replaces the file with the lines joined by CR LF,
    // with no line break after the last one. An assertion that fails here returns from this helper
    // and not from the calling test, though the test is still marked as failed.
    void write(const QString& name, const QStringList& lines)
    {
        QDir().mkpath(QFileInfo(older.filePath(name)).absolutePath());
        QFile f(older.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed, and its buffer flushed, when f goes out of scope, so the content is
        // on disk before the caller continues.
        f.write(UnicodeToAnsi(lines.join(u"\r\n"_s)));
    }

    // A version-8.0 installation with one patient, a bank, a recipe photo,
    // an advice sheet and a folder diet beside its data file.
    QString version8(bool withBank)
    {
        // The tests that call this helper create a LegacyTestKeys object first and keep it until
        // they end, so it covers both this encoding and the later reading by the dialog.
        legacy::LegacyLineCodec codec;
        write(u"O8/Datos/Datos.QB8"_s,
              {codec.EncodeFormat1Line(u"|Id:12000001|Nombre:Eva|Apellidos:Sol|FechaNacimiento:30000|"_s)});
        if (withBank)
            write(u"O8/Recursos/Bancos/Recetas.VM8B"_s, {u"older bank"_s});
        // The photo, the sheet and the diet are one file each, which is where the 3 in the
        // expected summaries comes from. The tests look at whether these files arrive, not at
        // their content.
        write(u"O8/Datos/Adjuntos/FotoReceta7.JPG"_s, {u"jpg"_s});
        write(u"O8/Recursos/Informes/Dieta.RTF"_s, {u"rtf"_s});
        write(u"O8/Datos/Dietas/Verano.VM8D"_s, {u"vm8d"_s});
        // The data file's path is enough for the caller: the dialog finds the folders beside it,
        // as the check on Carpetas() shows.
        return older.filePath(u"O8/Datos/Datos.QB8"_s);
    }
    // Looks in the program's own folder, where imported files arrive, and not in the older
    // installation.
    bool programFile(const QString& relative) const { return QFile::exists(root.filePath(relative)); }
    // Builds the closing message with its four numbers in the order patients, records, files,
    // others. Each arg() call fills the lowest marker still open, so the order of the calls must
    // stay that of the parameters.
    QString summary(int patients, int records, int files, int others) const
    {
        return u"Se importaron %1 Pacientes, %2 registros %3 ficheros y %4 otros."_s.arg(patients).arg(records).arg(files).arg(
            others);
    }

    // Removed with its content when the fixture is destroyed, so no test sees the older files of
    // another.
    QTemporaryDir older;
    QStringList titles;
    QStringList messages;
    QStringList choices;
    int answer = 1;
    QMap<QString, int> answers; // by the question's title
};

TEST_F(DlgImportarTest, AutomaticSearchOpensTheFoundSourceAndTheRunReports)
{
    ImportSuggestionHook* hook = context->moduleHooks().importData;
    ASSERT_NE(hook, nullptr);
    // Two .BFF files in one folder give a single entry, because a version-7.0 source is the folder
    // and not the single patient file. This is also why the message further down speaks of 1 file
    // while the grid has two rows.
    EXPECT_EQ(hook->automaticSearch(),
              u"*.BFF=Se encontró un fichero *.BFF en el directorio "_s
                  + QDir::toNativeSeparators(older.filePath(u"Orvane7/Datos"_s)) + u" de tipo Orvane 7.0.|"_s);

    TDlgImportar dialog(*context);
    dialog.show();
    dialog.BtnAutomaticoClick(true); // the first choice: the found folder
    EXPECT_EQ(messages.last(), u"Se localizaron 1 ficheros de datos. ¿Que desea hacer ahora?"_s);
    EXPECT_TRUE(choices.last().endsWith(u"|Cerrar|"_s));
    EXPECT_EQ(dialog.EdtOrigen->text(), QDir::toNativeSeparators(older.filePath(u"Orvane7/Datos/*.BFF"_s)));
    ASSERT_EQ(dialog.DBGrid1->rowCount(), 2);
    EXPECT_EQ(dialog.DBGrid1->item(0, 1)->text(), u"Ana Gil"_s);
    // The two Visita lines of ANA.BFF are the records counted here.
    EXPECT_EQ(dialog.DBGrid1->item(0, 3)->text(), u"2/2"_s);
    EXPECT_EQ(dialog.DBGrid1->item(0, 5)->text(), u"Añadir"_s);
    EXPECT_EQ(dialog.CbxIncluirPacientes->text(), u"2 x Pacientes"_s);
    EXPECT_EQ(dialog.CbxIncluirVisitas->text(), u"2 x Visitas"_s);
    EXPECT_EQ(dialog.CbxIncluirUsuarios->text(), u"0 x Usuarios"_s);
    SaveScreenshot(&dialog, u"DlgImportar-rows"_s);

    // Coupling: unchecking "Pacientes" unchecks the six; one of them checks it again.
    dialog.CbxIncluirPacientes->click();
    EXPECT_FALSE(dialog.CbxIncluirVisitas->isChecked());
    EXPECT_FALSE(dialog.CbxIncluirCitas->isChecked());
    // Checking one dependent box brings back "Pacientes" but not its siblings. "Citas" stays off,
    // and that is the value looked for in the settings at the end.
    dialog.CbxIncluirVisitas->click();
    EXPECT_TRUE(dialog.CbxIncluirPacientes->isChecked());
    EXPECT_FALSE(dialog.CbxIncluirCitas->isChecked());

    // No banks beside a version-7.0 folder: the user does not look for them.
    answers[u"Buscar Bancos"_s] = 2;
    dialog.BtnImportarClick();
    // The 2 records are Ana's visits; Luis adds a patient and no record.
    EXPECT_EQ(messages.last(), u"Se importaron 2 Pacientes, 2 registros 0 ficheros y 0 otros."_s);
    EXPECT_EQ(dialog.DBGrid1->item(0, 5)->text(), u"Ok"_s);
    // Each id in the returned list is followed by a bar, so counting the bars counts the patients
    // found.
    EXPECT_EQ(context->facade().GetList(12000001, 12999999, u"|Nombre:Ana|"_s, u"Id"_s, QString()).count(u'|'), 1);

    dialog.close();
    // The default passed is true, the opposite of what is expected, so a setting that was never
    // written fails the check.
    EXPECT_FALSE(context->appIni().ReadBool(u"DlgImportar"_s, u"CbxIncluirCitas"_s, true));
    EXPECT_EQ(context->appIni().ReadString(u"DlgImportar"_s, u"LastFile"_s, QString()),
              older.filePath(u"Orvane7/Datos/*.BFF"_s));
}

TEST_F(DlgImportarTest, SourcesThatCannotBeOpenedAreSaid)
{
    TDlgImportar dialog(*context);
    // A try block is used in place of EXPECT_THROW because the message is checked too. ADD_FAILURE
    // is reached when nothing was thrown.
    try {
        dialog.AbrirOrigen(older.filePath(u"no/Datos.QBD"_s));
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(u"E97UDI: File not found. \""_s)) << e.message().toStdString();
    }
    // This file exists but holds no usable data, so the opening gets past the search for the file
    // and must fail on its content.
    write(u"x/Datos.qbd"_s, {u"x"_s});
    EXPECT_THROW(dialog.AbrirOrigen(older.filePath(u"x/Datos.qbd"_s)), AppError); // E650
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 0);
    // A single ".bff" chosen by hand opens its whole folder.
    dialog.ElegirFichero = [this](const QString&) { return older.filePath(u"Orvane7/Datos/LUIS.BFF"_s); };
    // ElegirFichero stands in for the file picker and has to be set before the click, otherwise a
    // real window would wait for the user.
    dialog.BtnManualClick();
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 2);
}

TEST_F(DlgImportarTest, TheScanOffersWhatItFound)
{
    TDlgImportar dialog(*context);
    dialog.ElegirCarpeta = [this](const QString&) { return older.path(); };
    dialog.BtnScanClick();
    // The scan walks the whole temporary folder, and the two patient files again count as one
    // source. The general answer 1 then picks it.
    EXPECT_EQ(messages.last(), u"Se localizaron 1 ficheros de datos. ¿Cual elije?"_s);
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 2);
    EXPECT_EQ(context->appIni().ReadString(u"DlgImportar"_s, u"LastScanDir"_s, QString()), older.path());
}

// Two runs over the same source: the first is given up at the bank question, the second has the
// bank step unchecked. What the first one imported stays, which changes the counts of the second.
TEST_F(DlgImportarTest, TheFileStepsComeAfterTheRecordsAndGivingUpOnBanksSkipsThem)
{
    LegacyTestKeys keys;
    TDlgImportar dialog(*context);
    dialog.AbrirOrigen(version8(false));
    // From O8/Datos/Datos.QB8 the sheets are looked for in the sibling branch
    // O8/Recursos/Informes. The path ends with its slash.
    EXPECT_EQ(dialog.Carpetas().Premisas, older.filePath(u"O8/Recursos/Informes/"_s));
    EXPECT_EQ(dialog.CbxIncluirBancosDeRecetas->text(), u"0 x Bancos de Recetas"_s);
    EXPECT_EQ(dialog.CbxIncluirFotosDeRecetas->text(), u"1 x Fotos de Recetas"_s);
    EXPECT_EQ(dialog.CbxIncluirHojasDePremisas->text(), u"1 x Hojas de Premisas"_s);
    EXPECT_EQ(dialog.CbxIncluirDietasDeCarpeta->text(), u"1 x Dietas de Carpeta"_s);
    // The box stays enabled at a count of 0, since the run can still ask whether to look for banks
    // elsewhere.
    EXPECT_TRUE(dialog.CbxIncluirBancosDeRecetas->isEnabled());

    // No banks: "Cancelar" skips the photos, sheets and diets too, and the summary shows.
    answers[u"Buscar Bancos"_s] = 2;
    dialog.BtnImportarClick();
    // The list was not cleared beforehand, so comparing it whole also proves that opening the
    // source raised no question or warning.
    EXPECT_EQ(titles, (QStringList{u"Buscar Bancos"_s, u"Importación Finalizada"_s}));
    // The patient is written before the banks are asked about, so giving up there still leaves 1
    // patient in the count.
    EXPECT_EQ(messages.last(), summary(1, 0, 0, 0));
    EXPECT_FALSE(programFile(u"Informes/Dieta.Premisa"_s));

    // Without the bank step the three file steps run, each file registered.
    dialog.CbxIncluirBancosDeRecetas->setChecked(false);
    // Opening the source again compares its lines with the program's data as the first run left
    // it.
    dialog.AbrirOrigen(version8(false));
    titles.clear();
    dialog.BtnImportarClick();
    EXPECT_EQ(titles, QStringList{u"Importación Finalizada"_s});
    // Eva came in with the first run and is not counted again. The 3 files are the photo, the
    // sheet and the diet.
    EXPECT_EQ(messages.last(), summary(0, 0, 3, 0));
    EXPECT_TRUE(programFile(u"Datos/FotoReceta7.JPG"_s));
    // The sheet changes its extension on the way, from Dieta.RTF to Dieta.Premisa, while the photo
    // and the diet keep their names.
    EXPECT_TRUE(programFile(u"Informes/Dieta.Premisa"_s));
    EXPECT_TRUE(programFile(u"DietasCarpeta/Verano.VM8D"_s));
    // The registered path is relative to the program's folder and written with a backslash,
    // whatever the platform's separator.
    EXPECT_EQ(context->facade().GetList(26000001, 26999999, u"|File:Informes\\Dieta.Premisa|"_s, u"Id"_s, QString())
                  .count(u'|'),
              1);
    dialog.show();
    dialog.close();
    EXPECT_FALSE(context->appIni().ReadBool(u"DlgImportar"_s, u"CbxIncluirBancosDeRecetas"_s, true));
}

TEST_F(DlgImportarTest, EveryEndOfTheRunShowsTheSummary)
{
    LegacyTestKeys keys;
    TDlgImportar dialog(*context);
    QStringList shownBanks;
    // Takes the place of the bank chooser and accepts all the banks offered, so each run reaches
    // the question about the existing file.
    dialog.PreguntasFicheros.elegirBancos = [](const QStringList& banks) { return std::optional<QStringList>(banks); };
    dialog.PreguntasFicheros.mostrarBanco = [&](const QString& name) { shownBanks << name; };
    QDir(root.path()).mkpath(u"Bancos"_s);
    // The older Recetas.VM8B would become Recetas.VM11B. A file of that name already in place is
    // what triggers the question, and its known text shows later whether it was touched.
    QFile current(root.filePath(u"Bancos/Recetas.VM11B"_s));
    ASSERT_TRUE(current.open(QIODevice::WriteOnly));
    current.write("current bank");
    current.close();

    struct Case
    {
        const char* what;
        int answer; // to "Importando Bancos"
        // Empty when the run is expected to go on to the file steps without an error report.
        QString error;
    };
    const Case cases[] = {
        {"Cancelar: L426", 3, u"L426: Canceled bu user"_s},
        // The fixture's bank is not a bank of that generation: the reader refuses it.
        {"Sobreescribir: the conversion fails", 2, u"no se encontró CheckSum"_s},
        {"closing skips the bank", 0, QString()},
    };
    // The order of the cases matters. The two with an error check that Dieta.Premisa is absent,
    // and the last one creates it, so moving that case forward would break the others.
    for (const Case& c : cases) {
        dialog.AbrirOrigen(version8(true));
        titles.clear();
        messages.clear();
        answers[u"Importando Bancos"_s] = c.answer;
        dialog.BtnImportarClick();
        // takeLast also removes the name, so the next case cannot pass on the call made in this
        // one.
        EXPECT_EQ(shownBanks.takeLast(), u"Recetas.VM8B"_s) << c.what;
        ASSERT_GE(titles.size(), 2) << c.what;
        EXPECT_EQ(titles.first(), u"Importando Bancos"_s) << c.what;
        EXPECT_EQ(messages.first(), u"El fichero \"RECETAS.VM11B\" ya existe. ¿Que desea hacer?"_s) << c.what;
        if (!c.error.isEmpty()) {
            // Exactly three dialogs: the question, the error report and the summary.
            ASSERT_EQ(titles.size(), 3) << c.what;
            EXPECT_TRUE(titles.at(1).startsWith(u"ERROR"_s)) << c.what;
            // The error text may stand in the title or in the body of the report, so both are
            // searched.
            EXPECT_TRUE(titles.at(1).contains(c.error) || messages.at(1).contains(c.error))
                << c.what << " " << messages.at(1).toStdString();
            // The run ends there: no photo, sheet or diet.
            EXPECT_FALSE(programFile(u"Informes/Dieta.Premisa"_s)) << c.what;
        } else {
            EXPECT_TRUE(programFile(u"Informes/Dieta.Premisa"_s)) << c.what;
        }
        EXPECT_EQ(titles.last(), u"Importación Finalizada"_s) << c.what;
        QFile bank(root.filePath(u"Bancos/Recetas.VM11B"_s));
        ASSERT_TRUE(bank.open(QIODevice::ReadOnly));
        // The existing bank keeps its bytes in all three cases, "Sobreescribir" included: a
        // conversion that fails must not cost the user the current file.
        EXPECT_EQ(bank.readAll(), "current bank") << c.what;
    }

    // Escape in a record step skips the rest, the files included.
    QFile::remove(root.filePath(u"Informes/Dieta.Premisa"_s));
    dialog.AbrirOrigen(version8(true));
    QStringList steps;
    // Called once per step with its name, position and total. Returning false is what pressing
    // Escape does, so the run should stop after this one call.
    dialog.ProgresoPasos = [&](const QString& step, int index, int total) {
        steps << u"%1 %2/%3"_s.arg(step).arg(index).arg(total);
        return false;
    };
    titles.clear();
    dialog.BtnImportarClick();
    EXPECT_EQ(steps, QStringList{u"Paciente 1/1"_s});
    EXPECT_EQ(titles, QStringList{u"Importación Finalizada"_s});
    EXPECT_EQ(messages.last(), summary(0, 0, 0, 0));
    // The last case had created this sheet and it was deleted before this run, so finding it here
    // would mean that the file steps ran after all.
    EXPECT_FALSE(programFile(u"Informes/Dieta.Premisa"_s));
}

TEST_F(DlgImportarTest, AFolderWithoutAttachmentsIsToldAndTheGridOrdersByAColumn)
{
    QDir(older.filePath(u"Orvane7/Datos/Adjuntos"_s)).removeRecursively();
    TDlgImportar dialog(*context);
    // One patient file is named, yet its whole folder is opened, as the two rows below show.
    dialog.AbrirOrigen(older.filePath(u"Orvane7/Datos/ANA.BFF"_s));
    EXPECT_EQ(titles.last(), u"Aviso"_s);
    EXPECT_EQ(messages.last(), u"Al no existir (o estar vacia) la carpeta \""_s
                                   + QDir::toNativeSeparators(older.filePath(u"Orvane7/Datos/Adjuntos"_s))
                                   + u"\" no podrán importarse los ficheros adjuntos de los pacientes."_s);

    // By "Registros": Luis (0/0) before Ana (2/2); the run and a double click follow the new order.
    ASSERT_EQ(dialog.DBGrid1->rowCount(), 2);
    // The header's signal is emitted directly, so the test needs no mouse position. Columns count
    // from 0, and 3 is "Registros".
    emit dialog.DBGrid1->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(dialog.DBGrid1->item(0, 1)->text(), u"Luis"_s);
    EXPECT_EQ(dialog.DBGrid1->item(1, 3)->text(), u"2/2"_s);
    dialog.DBGrid1DblClick(0);
    EXPECT_EQ(context->facade().GetList(12000001, 12999999, u"|Nombre:Luis|"_s, u"Id"_s, QString()).count(u'|'), 1);
    // Ana was in the first row when the source was opened. If the double click still used that
    // order, she would be the one imported, so her absence is checked as well.
    EXPECT_EQ(context->facade().GetList(12000001, 12999999, u"|Nombre:Ana|"_s, u"Id"_s, QString()).count(u'|'), 0);
    EXPECT_EQ(dialog.DBGrid1->item(0, 5)->text(), u"Ok"_s);
    dialog.OrdenarPorColumna(1);
    EXPECT_EQ(dialog.DBGrid1->item(0, 1)->text(), u"Ana Gil"_s);
    // Luis moves to the second row and takes his "Ok" with him: the state belongs to the line and
    // not to the position in the grid.
    EXPECT_EQ(dialog.DBGrid1->item(1, 5)->text(), u"Ok"_s);
}

TEST_F(DlgImportarTest, TheDialogFollowsAChangeOfLanguage)
{
    TDlgImportar dialog(*context);
    dialog.AbrirOrigen(older.filePath(u"Orvane7/Datos/*.BFF"_s));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), u"Importar Datos"_s);
    // Hidden and shown again around the change, because the new texts are expected when the dialog
    // next appears.
    dialog.hide();
    ModDic().SetEntries({u"Importar Datos=Import data"_s, u"Pacientes=Patients"_s, u"Nombre=Name"_s,
                         u"Añadir=Add"_s, u"Bancos de Recetas=Recipe banks"_s},
                        u"English"_s);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), u"Import data"_s);
    // The name is translated and the count in front of it is kept, so the caption must be built
    // again from its parts.
    EXPECT_EQ(dialog.CbxIncluirPacientes->text(), u"2 x Patients"_s);
    EXPECT_EQ(dialog.CbxIncluirBancosDeRecetas->text(), u"0 x Recipe banks"_s);
    EXPECT_EQ(dialog.DBGrid1->horizontalHeaderItem(1)->text(), u"Name"_s);
    EXPECT_EQ(dialog.DBGrid1->item(0, 5)->text(), u"Add"_s);
    SaveScreenshot(&dialog, u"DlgImportar-English"_s);
    dialog.hide();
}

TEST_F(DlgImportarTest, TheBanksAreOfferedInTheTwoListChooser)
{
    LegacyTestKeys keys;
    TDlgImportar dialog(*context);
    // elegirBancos is left alone on purpose in this test, so the program's own chooser opens; the
    // viewer is the part replaced.
    dialog.PreguntasFicheros.mostrarBanco = [](const QString&) {};
    dialog.AbrirOrigen(version8(true));
    EXPECT_EQ(dialog.CbxIncluirBancosDeRecetas->text(), u"1 x Bancos de Recetas"_s);
    // The real chooser, looked at once shown and then cancelled: no bank, the run goes on.
    QStringList seen;
    // Armed before the import starts, because the click does not return while the chooser is open.
    // The timer then fires inside the chooser's own event loop.
    QTimer::singleShot(200, [&] {
        TDlgSelect* d = DlgSelect();
        seen << d->windowTitle() << d->LblSi->text() << d->LblNO->text();
        for (int i = 0; i < d->LbxSi->count(); ++i)
            seen << d->LbxSi->item(i)->text();
        SaveScreenshot(d, u"DlgImportar-banks"_s);
        // Closes the chooser, which lets the blocked import continue.
        d->reject();
    });
    dialog.BtnImportarClick();
    // The bank already stands in the list of those to import, without any action by the user.
    EXPECT_EQ(seen, (QStringList{u"Seleccione los Bancos que desea importar..."_s, u"Bancos a Importar"_s,
                                 u"Bancos que no se importarán"_s, u"Recetas.VM8B"_s}));
    EXPECT_FALSE(programFile(u"Bancos/Recetas.VM11B"_s));
    EXPECT_TRUE(programFile(u"Informes/Dieta.Premisa"_s));
    // One patient and the three other files. Cancelling this chooser leaves out the banks and,
    // unlike "Cancelar" at "Buscar Bancos", does not skip the steps after them.
    EXPECT_EQ(messages.last(), summary(1, 0, 3, 0));
}

} // namespace

// A version-8 bank beside the older data file arrives as a current bank in
// "Bancos", with its rows, registered for synchronisation and counted.
TEST_F(DlgImportarTest, AVersion8BankBecomesACurrentBankWithItsRows)
{
    LegacyTestKeys keys;
    TDlgImportar dialog(*context);
    dialog.PreguntasFicheros.elegirBancos = [](const QStringList& banks) { return std::optional<QStringList>(banks); };
    dialog.PreguntasFicheros.mostrarBanco = [](const QString&) {};
    dialog.AbrirOrigen(version8(true));
    write(u"O8/Recursos/Bancos/Recetas.VM8B"_s, {});
    QFile bank(older.filePath(u"O8/Recursos/Bancos/Recetas.VM8B"_s));
    ASSERT_TRUE(bank.open(QIODevice::WriteOnly));
    // Two recipes and a group. The second recipe goes through Scrambled, so a bank mixing plain
    // and scrambled lines must give both rows.
    bank.write(OlderFilesTest::Q8File({u"R50|Nombre:Paella de verduras|"_s, u"G7|Nombre:Arroces|"_s,
                                       OlderFilesTest::Scrambled(u"R51|Nombre:Gazpacho|"_s)}));
    bank.close();
    // With the other file steps off, the single file in the summary can only be the bank.
    dialog.CbxIncluirFotosDeRecetas->setChecked(false);
    dialog.CbxIncluirHojasDePremisas->setChecked(false);
    dialog.CbxIncluirDietasDeCarpeta->setChecked(false);
    dialog.BtnImportarClick();

    EXPECT_EQ(titles.last(), u"Importación Finalizada"_s);
    EXPECT_EQ(messages.last(), summary(1, 0, 1, 0));
    const QString target = root.filePath(u"Bancos/Recetas.VM11B"_s);
    ASSERT_TRUE(QFile::exists(target));
    // A separate object opens the written bank, so the rows are read from the file and not from
    // anything the dialog still holds.
    TVM_Q11 vm(u"Comprobacion"_s, root.path());
    vm.OpenBDA(target, false);
    // The number after the letter in the older line becomes the row's key: R50 is found as recipe
    // 50.
    EXPECT_EQ(vm.GetRow(BankSchema::TagRec, 50).value(1).toString(), u"Paella de verduras"_s);
    EXPECT_EQ(vm.GetRow(BankSchema::TagRec, 51).value(1).toString(), u"Gazpacho"_s);
    vm.CloseBDA();
    EXPECT_EQ(context->facade().GetList(26000001, 26999999, u"|File:Bancos\\Recetas.VM11B|"_s, u"Id"_s, QString())
                  .count(u'|'),
              1);
}

namespace {

// The option /Debug for one test.
struct DebugOption
{
    DebugOption()
    {
        MyCommandLine().InicializaTRV();
        MyCommandLine().Elementos.append({u"Debug"_s, true});
    }
    // Takes away the last element, so nothing else may be appended and left there while this
    // object lives. Being a destructor, it also runs when an assertion ends the test early.
    ~DebugOption() { MyCommandLine().Elementos.removeLast(); }
};

} // namespace

TEST_F(DlgImportarTest, TheDebugMenuExistsOnlyInTheDeveloperBuild)
{
    // Set before the dialog is built, and removed after it is destroyed, since locals are
    // destroyed in reverse order.
    DebugOption debug;
    TDlgImportar dialog(*context);
    auto* button = dialog.findChild<QPushButton*>(u"BtnDebug"_s);
#ifdef Q11_DEVELOPER_TOOLS
    ASSERT_NE(button, nullptr);
    // isVisibleTo tells whether the button would appear with its dialog, which this test never
    // shows.
    EXPECT_TRUE(button->isVisibleTo(&dialog));
    QStringList captions;
    for (QAction* a : dialog.findChild<QMenu*>(u"PumDEBUG"_s)->actions())
        captions << a->text();
    EXPECT_EQ(captions, TDlgImportar::DebugEntries());
#else
    // Even with the option given, a build without the developer tools creates neither the button
    // nor the menu.
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(dialog.findChild<QMenu*>(u"PumDEBUG"_s), nullptr);
#endif
}

#ifdef Q11_DEVELOPER_TOOLS
TEST_F(DlgImportarTest, DebugMenuAsksBeforeEmptyingOrRestoringAndReloadsTheLines)
{
    const QString datos = QDir(root.path()).filePath(u"Datos"_s);
    const auto put = [&](const QString& name) {
        QFile f(QDir(datos).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    TDlgImportar dialog(*context);
    dialog.show();
    dialog.BtnAutomaticoClick(true);
    answers[u"Buscar Bancos"_s] = 2;
    dialog.BtnImportarClick();
    ASSERT_EQ(dialog.DBGrid1->item(0, 5)->text(), u"Ok"_s);
    // The source is read again so that its lines are compared with the patients just imported.
    // Without a state other than "Añadir" here, the return to it after the emptying would prove
    // nothing.
    dialog.AbrirOrigen(context->appIni().ReadString(u"DlgImportar"_s, u"LastFile"_s, QString()));
    ASSERT_NE(dialog.DBGrid1->item(0, 5)->text(), u"Añadir"_s); // already imported
    put(u"12000001_foto.jpg"_s);
    // A dated data file beside the patient's photo: the emptying must delete the photo and leave
    // this one.
    put(u"Datos.01-02-2024.QB11"_s);
    const auto patients = [&] {
        return context->facade().GetList(12000001, 12999999, QString(), u"Id"_s, QString()).count(u'|');
    };
    ASSERT_GT(patients(), 0);

    // The caption of a menu entry is also the title of its question, so it serves as the key for
    // the answer.
    const QString emptying = TDlgImportar::DebugEntries().at(0);
    answers[emptying] = 2; // "No"
    titles.clear();
    dialog.DebugAction(emptying);
    EXPECT_EQ(messages.last(), u"Borrará todo el fichero y creará uno en blanco. ¿Esta seguro?"_s);
    EXPECT_EQ(choices.last(), u"Sí|No"_s);
    EXPECT_GT(patients(), 0);
    EXPECT_TRUE(QFile::exists(QDir(datos).filePath(u"12000001_foto.jpg"_s)));

    answers[emptying] = 1; // "Sí"
    dialog.DebugAction(emptying);
    EXPECT_EQ(titles.last(), emptying);
    // The closing notice uses the same title as the question, so it is answered by the same entry.
    EXPECT_EQ(messages.last(), u"Finalizado!!"_s);
    EXPECT_EQ(patients(), 0);
    EXPECT_FALSE(QFile::exists(QDir(datos).filePath(u"12000001_foto.jpg"_s)));
    EXPECT_TRUE(QFile::exists(QDir(datos).filePath(u"Datos.01-02-2024.QB11"_s)));
    // The lines were read again against the empty file.
    EXPECT_EQ(dialog.DBGrid1->item(0, 5)->text(), u"Añadir"_s);

    // The installation file: one patient, no fitness patterns.
    QTemporaryDir installation;
    {
        // The inner block flushes, closes and destroys this second database before the dialog
        // restores from its file.
        TData_Q11 other;
        other.OpenDatabaseTRV(installation.path());
        // This id does not come from the import, so finding it later shows that the installation
        // file was really taken over.
        ASSERT_TRUE(other.PostRecord(12000077, u"|Nombre:Instalada|"_s));
        other.FlushAllData();
        other.Close();
    }
    context->appIni().WriteString(u"DlgImportar"_s, u"DatosDeInstalacion"_s, TData_Q11::DataFilePath(installation.path()));
    const QString restoring = TDlgImportar::DebugEntries().at(4);
    answers[restoring] = 2;
    dialog.DebugAction(restoring);
    EXPECT_EQ(messages.last(), u"¿Esta seguro?"_s);
    EXPECT_TRUE(context->facade().GetReg(12000077).isEmpty());
    answers[restoring] = 1;
    dialog.DebugAction(restoring);
    EXPECT_EQ(messages.last(), u"Finalizado!!"_s);
    EXPECT_FALSE(context->facade().GetReg(12000077).isEmpty());
    // The installation file was written without these records, so the restoring itself has to add
    // them.
    for (const auto& [id, text] : FitnessPatternRecords())
        EXPECT_FALSE(context->facade().GetReg(id.toLongLong()).isEmpty()) << id.toStdString();
    EXPECT_EQ(dialog.DBGrid1->item(0, 5)->text(), u"Añadir"_s);

    // The deleted-records table: counted before and after.
    const QString borrados = TDlgImportar::DebugEntries().at(2);
    // A deletion made just before gives the table something to count and clear. The number it had
    // is not fixed by the test, which checks the start and the end of the message.
    ASSERT_TRUE(context->facade().DeleteReg(u"12000077"_s));
    dialog.DebugAction(borrados);
    EXPECT_TRUE(messages.last().startsWith(u"La tabla BORRADOS tenia "_s)) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().endsWith(u" registros y ahora tiene 0"_s));
}
#endif

// A version-7 bank whose table stream names a field twice is a damaged bank:
// the run reports it through the error report, writes no bank and still ends
// with its summary.
TEST_F(DlgImportarTest, AVersion7BankNamingAFieldTwiceIsReportedAsDamaged)
{
    dataset::DataSet table;
    table.addFieldDef(u"Id"_s, dataset::FieldType::Integer, 0);
    // "Ix" is as long as "ID", so the bytes can be exchanged below without shifting or resizing
    // anything in the stream.
    table.addFieldDef(u"Ix"_s, dataset::FieldType::Integer, 0);
    table.createDataSet();
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    BankTableStreamCodec().write(stream, table);
    QByteArray bytes = stream.data();
    // A second match elsewhere in the stream would be overwritten too, so the test stops unless
    // the name occurs exactly once.
    ASSERT_EQ(bytes.count("Ix"), 1);
    // The fields are now "Id" and "ID". The reader must take them as the same name, since field
    // names are compared without regard to case.
    bytes.replace("Ix", "ID");
    QByteArray header(400, '\0');
    // The offset equals the header's own size. It is stored with the lowest byte first, so 400
    // becomes 90 01 00 00 in hexadecimal.
    qToLittleEndian<qint32>(400, header.data()); // the first table's stream right after the header
    QDir().mkpath(older.filePath(u"Orvane7/Bancos"_s));
    QFile bank(older.filePath(u"Orvane7/Bancos/Roto.VMB"_s));
    ASSERT_TRUE(bank.open(QIODevice::WriteOnly));
    bank.write(header + bytes);
    bank.close();

    TDlgImportar dialog(*context);
    dialog.PreguntasFicheros.elegirBancos = [](const QStringList& banks) { return std::optional<QStringList>(banks); };
    dialog.PreguntasFicheros.mostrarBanco = [](const QString&) {};
    dialog.AbrirOrigen(older.filePath(u"Orvane7/Datos/*.BFF"_s));
    // The bank is counted when the folder is opened; the damage comes to light when the run reads
    // it.
    EXPECT_EQ(dialog.CbxIncluirBancosDeRecetas->text(), u"1 x Bancos de Recetas"_s);
    dialog.BtnImportarClick();

    const auto found = std::find_if(titles.cbegin(), titles.cend(), [](const QString& t) { return t.startsWith(u"ERROR"_s); });
    // A position of -1 stands for no report, and the assertion after it stops the test before the
    // lists are indexed with it.
    const qsizetype report = found == titles.cend() ? -1 : found - titles.cbegin();
    ASSERT_GE(report, 0) << titles.join(u" / "_s).toStdString();
    EXPECT_TRUE(titles[report].contains(u"está dañada"_s)) << titles[report].toStdString();
    EXPECT_TRUE((titles[report] + messages[report]).contains(u"campo repetido (ID)"_s))
        << (titles[report] + messages[report]).toStdString();
    EXPECT_FALSE(programFile(u"Bancos/Roto.VM11B"_s));
    EXPECT_EQ(titles.last(), u"Importación Finalizada"_s);
    // The patients and visits were written before the bank failed, so they stay in the count.
    EXPECT_EQ(messages.last(), summary(2, 2, 0, 0));
}
