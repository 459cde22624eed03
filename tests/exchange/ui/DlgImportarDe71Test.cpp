// The import from version 7.1 as a user walks it: the settings button opens
// it, the older file is chosen, the rows show, OK imports and reports.
#include "exchange/legacy/LegacyTestKeys.h"
#include "exchange/legacy/UnitSDSdat.h"
#include "exchange/ui/UnitDlgImportarDe71.h"

#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Walks the import dialog over the program context of ProgramFixture. SetUp writes an older store
// with two patients and a visit each, and puts one of those patients in the current records under
// another id. The tests replace the file chooser, call the click handlers directly and read the
// outcome from the grid, the collected messages and the current records. Choosing the file must
// come before OK, since it fills the rows that OK imports.
class DlgImportarDe71Test : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The keys object set this file when it was built; setting it again after the base SetUp
        // makes it the one in force.
        SetLegacyKeysFile(keys.fileName());
        context->session().EntrarComoMasterKey();
        // Answers each message box with 1 and keeps its text, so no box waits for a user.
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            messages.append(text);
            return 1;
        };
        ASSERT_TRUE(older.isValid());
        // This store ends with SetUp; the dialog later reads the file it leaves, through fileName.
        TSDSdat store;
        store.fnDATOS = older.filePath(u"Datos.QB8"_s);
        store.LoadFileNew(tLfnOpciones::lfnNada);
        store.PostRow(TSDSdat::Table::Main, 12000001, u"|Nombre:Carmen Ruiz|FechaNacimiento:25000|Telefono:611|"_s);
        store.PostRow(TSDSdat::Table::Main, 12000002, u"|Nombre:Pedro Sanz|FechaNacimiento:26000|"_s);
        store.PostRow(TSDSdat::Table::Main, 13000001, u"|Ref:12000001|Tabla:Visita|Fecha:45000|Peso:61|"_s);
        store.PostRow(TSDSdat::Table::Main, 13000002, u"|Ref:12000002|Tabla:Visita|Fecha:45010|Peso:80|"_s);
        fileName = store.fnDATOS;
        // Same name and birth date as the older 12000001 but another id and no telephone, which
        // makes that row a merge.
        context->facade().PostReg(u"12000500"_s, u"|Nombre:Carmen Ruiz|FechaNacimiento:25000|"_s);
    }

    LegacyTestKeys keys;
    QTemporaryDir older;
    QString fileName;
    QStringList messages;
};

TEST_F(DlgImportarDe71Test, ChosenFileListsRowsAndOkImportsThem)
{
    TDlgImportarDe71 dialog(*context);
    dialog.ElegirFichero = [this](const QString&) { return fileName; };
    // A child widget counts as visible only while its window is shown, so the grid check below
    // needs this.
    dialog.show();
    dialog.txtdirClick();
    ASSERT_TRUE(dialog.DBGrid1->isVisible());
    ASSERT_EQ(dialog.DBGrid1->rowCount(), 2);
    EXPECT_EQ(dialog.DBGrid1->item(0, 2)->text(), u"12000500"_s);
    EXPECT_EQ(dialog.DBGrid1->item(0, 5)->text(), u"Mezclar"_s);
    EXPECT_EQ(dialog.DBGrid1->item(1, 3)->text(), u"1/1"_s);
    EXPECT_EQ(dialog.DBGrid1->item(1, 5)->text(), u"Nuevo"_s);
    // The path is remembered on choosing the file, before OK.
    EXPECT_EQ(context->appIni().ReadString(u"DlgImportarDe71"_s, u"LastDirImport71"_s, {}), fileName);
    SaveScreenshot(&dialog, u"DlgImportarDe71-rows"_s);

    dialog.BtnOkClick();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), u"Se importaron 2 Pacientes con 2 registros y 0 ficheros."_s);
    EXPECT_EQ(dialog.DBGrid1->item(0, 5)->text(), u"Ok"_s);
    // The merge keeps the current id 12000500 and brings in the telephone from the older record.
    EXPECT_TRUE(context->facade().GetReg(u"12000500"_s).contains(u"|Telefono:611|"_s));
}

TEST_F(DlgImportarDe71Test, AMissingFileIsSaidAndTheSettingsButtonOpensTheDialog)
{
    TDlgImportarDe71 dialog(*context);
    dialog.ElegirFichero = [this](const QString&) { return older.filePath(u"no/DATOS.QBD"_s); };
    dialog.txtdirClick();
    EXPECT_FALSE(dialog.DBGrid1->isVisible());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(u"No se encontro un fichero con el nombre \"DATOS.QBD\""_s));

    TDlgConfigurar settings(*context);
    ASSERT_NE(settings.BtnImportar71, nullptr);
    QString opened;
    // Queued beforehand because the call below returns only when the modal window closes; the
    // timer fires inside that window's event loop, notes its name and closes it.
    QTimer::singleShot(0, [&opened] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        opened = modal->objectName();
        modal->close();
    });
    settings.AbrirVentana(u"BtnImportar71"_s, settings.BtnImportar71);
    EXPECT_EQ(opened, u"DlgImportarDe71"_s);
}

} // namespace
