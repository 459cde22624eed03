// The import of older data as a user walks it: the automatic search over the
// configured candidates, the source opened, counted captions, the option
// coupling, the run with its summary, and the background kept paused.
#include "exchange/ui/UnitDlgImportar.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "platform/text/AnsiCodec.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "shell/UnitGlobal_SES.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class DlgImportarTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        context->session().EntrarComoMasterKey();
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString& buttons, int, bool) {
            messages.append(text);
            choices.append(buttons);
            return answer;
        };
        ASSERT_TRUE(older.isValid());
        // Version-7.0 patient files are plain text files.
        write(u"Orvane7/Datos/ANA.BFF"_s, {u"Data=Tabla:Paciente;Nombre:Ana;Apellidos:Gil;FechaNacimiento:25000"_s,
                                          u"Data=Tabla:Visita;Fecha:45000;Peso:61"_s,
                                          u"Data=Tabla:Visita;Fecha:45001;Peso:60"_s});
        write(u"Orvane7/Datos/LUIS.BFF"_s, {u"Data=Tabla:Paciente;Nombre:Luis;FechaNacimiento:26000"_s});
        context->appIni().WriteString(u"DlgImportar"_s, u"Candidatos"_s,
                                      u"Orvane 7.1="_s + older.filePath(u"Orvane7/Datos.QBD"_s) + u"|Orvane 7.0="_s
                                          + older.filePath(u"Orvane7/Datos/*.BFF"_s));
    }
    void write(const QString& name, const QStringList& lines)
    {
        QDir().mkpath(QFileInfo(older.filePath(name)).absolutePath());
        QFile f(older.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(UnicodeToAnsi(lines.join(u"\r\n"_s)));
    }

    QTemporaryDir older;
    QStringList messages;
    QStringList choices;
    int answer = 1;
};

TEST_F(DlgImportarTest, AutomaticSearchOpensTheFoundSourceAndTheRunReports)
{
    ImportSuggestionHook* hook = context->moduleHooks().importData;
    ASSERT_NE(hook, nullptr);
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
    dialog.CbxIncluirVisitas->click();
    EXPECT_TRUE(dialog.CbxIncluirPacientes->isChecked());
    EXPECT_FALSE(dialog.CbxIncluirCitas->isChecked());

    dialog.BtnImportarClick();
    EXPECT_EQ(messages.last(), u"Se importaron 2 Pacientes, 2 registros 0 ficheros y 0 otros."_s);
    EXPECT_EQ(dialog.DBGrid1->item(0, 5)->text(), u"Ok"_s);
    EXPECT_EQ(context->facade().GetList(12000001, 12999999, u"|Nombre:Ana|"_s, u"Id"_s, QString()).count(u'|'), 1);

    dialog.close();
    EXPECT_FALSE(context->appIni().ReadBool(u"DlgImportar"_s, u"CbxIncluirCitas"_s, true));
    EXPECT_EQ(context->appIni().ReadString(u"DlgImportar"_s, u"LastFile"_s, QString()),
              older.filePath(u"Orvane7/Datos/*.BFF"_s));
}

TEST_F(DlgImportarTest, SourcesThatCannotBeOpenedAreSaid)
{
    TDlgImportar dialog(*context);
    try {
        dialog.AbrirOrigen(older.filePath(u"no/Datos.QBD"_s));
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(u"E97UDI: File not found. \""_s)) << e.message().toStdString();
    }
    write(u"x/Datos.qbd"_s, {u"x"_s});
    EXPECT_THROW(dialog.AbrirOrigen(older.filePath(u"x/Datos.qbd"_s)), AppError); // E650
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 0);
    // A single ".bff" chosen by hand opens its whole folder.
    dialog.ElegirFichero = [this](const QString&) { return older.filePath(u"Orvane7/Datos/LUIS.BFF"_s); };
    dialog.BtnManualClick();
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 2);
}

TEST_F(DlgImportarTest, TheScanOffersWhatItFound)
{
    TDlgImportar dialog(*context);
    dialog.ElegirCarpeta = [this](const QString&) { return older.path(); };
    dialog.BtnScanClick();
    EXPECT_EQ(messages.last(), u"Se localizaron 1 ficheros de datos. ¿Cual elije?"_s);
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 2);
    EXPECT_EQ(context->appIni().ReadString(u"DlgImportar"_s, u"LastScanDir"_s, QString()), older.path());
}

} // namespace
