// The export and purge windows in a whole program context: reached from the
// settings dialog's buttons, a patient-mode export written to a CSV file and
// read back, the embedded mode over a filtered and sorted grid, the message
// for an empty selection, and a purge run with its confirmation and report.

#include "core/Errors.h"
#include "core/ui/PaintedButton.h"
#include "core/ProcessHooks.h"
#include "exchange/ui/UnitDlgExportar_Q11.h"
#include "exchange/ui/UnitDlgLimpiar.h"
#include "foodbank/ui/UnitDlgSelectCds.h"
#include "platform/dataset/DataSet.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/FileOutputs.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/UnitDlgGestionDeActividadDeUsuarios.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/DataSetGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Turns a calendar date into the day number the records use, counted from 30 December 1899.
// Day(1899, 12, 31) is 1 and Day(2024, 1, 2) is 45293. The result is a whole number, that is,
// midnight.
double Day(int y, int m, int d) { return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

// A program context with a session entered and a hook that keeps the text of each question and
// gives them all the same answer. A test that needs another button changes `answer` before the
// step that asks.
class ExchangeWindowsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        context->session().EntrarComoMasterKey();
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            messages.append(text);
            return answer;
        };
    }
    TData_Q11& data() { return context->data(); }
    // Gives the file as text, or an empty string when it cannot be opened. The bytes are read as
    // Latin-1 and line ends are left as they are, so the comparisons also check the encoding of
    // the accents and the line ending chosen in the dialog.
    QString readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // Runs action once the next modal window is up, then closes that window.
    void whenModalShows(const std::function<void(QWidget*)>& action)
    {
        // Must be called before the window is opened. The timer fires once an event loop runs,
        // which is then the modal window's own. The action is copied into the lambda because the
        // parameter is gone by that time; variables the action refers to must still exist.
        QTimer::singleShot(0, [action] {
            QWidget* modal = QApplication::activeModalWidget();
            // Leaves the lambda and not the test, which goes on with a failure recorded.
            ASSERT_NE(modal, nullptr);
            action(modal);
            // Without this the call that opened the window would never return.
            modal->close();
        });
    }

    QStringList messages;
    int answer = 1;
};

} // namespace

TEST_F(ExchangeWindowsTest, SettingsButtonsOpenExportAndPurge)
{
    TDlgConfigurar settings(*context);
    // AbrirVentana can be empty, and calling an empty function would throw, so it is checked
    // first.
    ASSERT_TRUE(settings.AbrirVentana);
    ASSERT_NE(settings.BtnLimpiar, nullptr);
    QString opened;
    whenModalShows([&opened](QWidget* w) { opened = w->objectName(); });
    // Returns after the window has been closed by the prepared action, so the name is already
    // recorded on the next line.
    settings.AbrirVentana(u"BtnExportar"_s, settings.BtnExportar);
    EXPECT_EQ(opened, u"DlgExportar_Q11"_s);
    whenModalShows([&opened](QWidget* w) {
        opened = w->objectName();
        SaveScreenshot(w, u"DlgLimpiar"_s);
    });
    settings.AbrirVentana(u"BtnLimpiar"_s, settings.BtnLimpiar);
    EXPECT_EQ(opened, u"DlgLimpiar"_s);
    // The import searches when it opens: nothing is found here, and "Cerrar" is chosen.
    answer = 3;
    whenModalShows([&opened](QWidget* w) { opened = w->objectName(); });
    settings.AbrirVentana(u"BtnImportar"_s, settings.BtnImportar);
    EXPECT_EQ(opened, u"DlgImportar"_s);
}

TEST_F(ExchangeWindowsTest, PatientModeWritesTheChosenFieldsToCsv)
{
    // The surname holds a comma, the separator chosen below, to show what the export does with it
    // when cells are not quoted.
    ASSERT_TRUE(data().PostRecord(12000001, u"|Nombre:Ana|Apellidos:Pérez, Gil|Sexo:2|"_s));
    // Two measurements for the same patient: the export gives one row for each and repeats the
    // patient's fields.
    ASSERT_TRUE(data().PostRecord(13000001, u"|Ref:12000001|Tabla:BioImpedancia|Fecha:%1|Peso:70,5|"_s.arg(Day(2024, 1, 2))));
    ASSERT_TRUE(data().PostRecord(13000002, u"|Ref:12000001|Tabla:BioImpedancia|Fecha:%1|Peso:69|"_s.arg(Day(2024, 2, 2))));

    TDlgExportar_Q11 dialog(*context);
    const QString file = QDir(root.path()).filePath(u"salida.csv"_s);
    // The file picker and the question after the export are both replaced, as either would stop
    // the test on a modal window.
    dialog.PedirFichero = [&file](const QString&, const QString&, const QString&) { return file; };
    QString asked;
    dialog.PreguntarQueHacer = [&asked](const QString& f) { asked = f; };
    dialog.show();
    // The start timer adds the laboratory lines and reads the options.
    QElapsedTimer waited;
    // The wait ends as soon as the laboratory fields appear, or after 30 seconds. The assertion
    // after the loop tells the two endings apart.
    waited.start();
    while (!dialog.TxtListaCampos.contains(u"Valores.Fecha=Valores.Fecha"_s) && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(dialog.TxtListaCampos.contains(u"Valores.Fecha=Valores.Fecha"_s));

    // An empty selection is refused with its message.
    try {
        dialog.BtnCrearFicheroClick();
        FAIL() << "an empty selection is refused";
    } catch (const Q11Error& e) {
        EXPECT_EQ(e.message(), u"Debe primero seleccionar los campos que desea exportar"_s);
    }

    // The chooser gives the included names; the columns follow the list's order.
    dialog.ElegirCampos = [](const QStringList&, const QStringList&) -> std::optional<QStringList> {
        // The weight is given first on purpose: the result must follow the order of the dialog's
        // own list, with the patient's fields ahead of it.
        return QStringList{u"BioImpedancia.Peso"_s, u"Paciente.Nombre"_s, u"Paciente.Apellidos"_s};
    };
    dialog.BtnVrSeleccionarCamposClick();
    EXPECT_EQ(dialog.TxtCamposSeleccionados->toPlainText(),
              u"Paciente.Nombre; Paciente.Apellidos; BioImpedancia.Peso; "_s);
    // The selection is held twice, as shown text and in this string, and both must be changed
    // together.
    EXPECT_EQ(dialog.TxtCamposSeleccionadosReales, u"Paciente.Nombre; Paciente.Apellidos; BioImpedancia.Peso; "_s);
    dialog.SetFormato(TDlgExportar_Q11::FormatoCSV);
    // The expected file shows what the three indexes select: a comma as separator, no quotes, and
    // a bare line feed as line end.
    dialog.CbxCsvSeparador->setCurrentIndex(1);
    dialog.CbxCsvEntrecomillar->setCurrentIndex(0);
    dialog.CbxCsvFinalDeLinea->setCurrentIndex(2);
    SaveScreenshot(&dialog, u"DlgExportar_Q11-patients"_s);
    dialog.BtnCrearFicheroClick();
    EXPECT_EQ(asked, file);
    // Unquoted under ",", the weight takes a decimal point and stays one cell.
    EXPECT_EQ(readFile(file), u"Paciente.Nombre,Paciente.Apellidos,BioImpedancia.Peso,\n"
                              u"Ana,Pérez; Gil,70.5,\n"
                              u"Ana,Pérez; Gil,69,\n"_s);
    // The choices and the last file are kept in the settings.
    EXPECT_EQ(context->appIni().ReadString(u"DlgExportar_Q11"_s, u"LastCSVfile"_s, {}), file);
    // The default -1 cannot be mistaken for the saved index 0.
    EXPECT_EQ(context->appIni().ReadInteger(u"DlgExportar_Q11"_s, u"CbxCsvEntrecomillar"_s, -1), 0);

    // The same rows as XLSX and ODS packages.
    for (int format : {TDlgExportar_Q11::FormatoXLSX, TDlgExportar_Q11::FormatoODS}) {
        const QString package = QDir(root.path()).filePath(format == TDlgExportar_Q11::FormatoODS ? u"s.ods"_s : u"s.xlsx"_s);
        // Set again in each round, because the lambda refers to a path that exists for that round
        // alone.
        dialog.PedirFichero = [&package](const QString&, const QString&, const QString&) { return package; };
        dialog.SetFormato(format);
        dialog.BtnCrearFicheroClick();
        EXPECT_TRUE(QFile::exists(package));
        EXPECT_EQ(asked, package);
    }
}

TEST_F(ExchangeWindowsTest, EmbeddedModeKeepsTheGridsFilterAndOrder)
{
    dataset::DataSet cash;
    cash.addFieldDef(u"Concepto"_s, dataset::FieldType::String, 40);
    cash.addFieldDef(u"FormaDePago"_s, dataset::FieldType::String, 20);
    cash.addFieldDef(u"Importe"_s, dataset::FieldType::Currency);
    cash.addFieldDef(u"Fecha"_s, dataset::FieldType::Date);
    cash.createDataSet();
    const struct
    {
        const char* concepto;
        double importe;
        int day;
    } rows[] = {{"Consulta de seguimiento, Báscula", 40, 3}, {"Dieta", 25.5, 1}, {"Revisión", 0, 2}};
    // The rows go in with days 3, 1 and 2 and one amount of zero, so neither the order nor the
    // number of exported rows can be right by accident.
    for (const auto& r : rows) {
        cash.append();
        cash.fieldByName(u"Concepto").setAsString(QString::fromUtf8(r.concepto));
        cash.fieldByName(u"FormaDePago").setAsString(u"Tarjeta"_s);
        cash.fieldByName(u"Importe").setAsFloat(r.importe);
        cash.fieldByName(u"Fecha").setAsFloat(Day(2024, 5, r.day));
        cash.post();
    }
    cash.setIndexFieldNames(u"Fecha"_s);
    // Column 2 counts in the order in which the fields were defined, so it is Importe. "Revisión",
    // with 0, drops out.
    cash.setFilter([](const dataset::DataRow& row) { return row.value(2).toDouble() != 0; });
    cash.setFiltered(true);
    DataSetGrid grid(cash, {u"Fecha"_s, u"Concepto"_s, u"FormaDePago"_s, u"Importe"_s});
    grid.resize(500, 200);

    TDlgExportar_Q11 dialog(*context);
    // The table is taken from the grid as it stands, so the order and the filter have to be set
    // before this call.
    dialog.SetModoIncrustado(&grid);
    EXPECT_TRUE(dialog.ModoIncrustado());
    const exchange::ExportTable& table = dialog.Tabla();
    // Four columns in the grid's order, which begins with Fecha, while the data set begins with
    // Concepto.
    ASSERT_EQ(table.columns.size(), 4);
    EXPECT_EQ(table.columns[2].label, u"FormaDePago"_s);
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows[0][1].toString(), u"Dieta"_s);
    EXPECT_EQ(table.rows[1][1].toString(), u"Consulta de seguimiento, Báscula"_s);
    dialog.show();
    QCoreApplication::processEvents();
    SaveScreenshot(&dialog, u"DlgExportar_Q11-embedded"_s);

    const QString file = QDir(root.path()).filePath(u"caja.csv"_s);
    dialog.PedirFichero = [&file](const QString&, const QString&, const QString&) { return file; };
    dialog.PreguntarQueHacer = [](const QString&) {};
    dialog.SetFormato(TDlgExportar_Q11::FormatoCSV);
    // Index 3 gives ";" as separator, so the comma inside the first concept and the decimal comma
    // of 25,5 can stay as they are. In the patient export, separated by commas, both had to
    // change.
    dialog.CbxCsvSeparador->setCurrentIndex(3);
    dialog.CbxCsvEntrecomillar->setCurrentIndex(0);
    dialog.CbxCsvFinalDeLinea->setCurrentIndex(2);
    dialog.BtnCrearFicheroClick();
    EXPECT_EQ(readFile(file), u"Fecha;Concepto;FormaDePago;Importe;\n"
                              u"01/05/2024;Dieta;Tarjeta;25,5;\n"
                              u"03/05/2024;Consulta de seguimiento, Báscula;Tarjeta;40;\n"_s);
}

TEST_F(ExchangeWindowsTest, PurgeConfirmsWithItsCountsAndReports)
{
    // The record brings its own date of 2005 and is posted with Keep. The next one is posted
    // without it and has to count as recent.
    ASSERT_TRUE(data().PostRecord(12000001, u"|Nombre:Antigua|FechaRecUTC:%1|"_s.arg(Day(2005, 1, 1)),
                                  TData_Q11::Stamp::Keep));
    ASSERT_TRUE(data().PostRecord(12000002, u"|Nombre:Nueva|"_s));
    TDlgLimpiar dialog(*context);
    // The purge takes its current day from here, which keeps the age of the 2005 record
    // independent of the clock.
    dialog.Hoy = [] { return Day(2026, 12, 18); };
    dialog.show();
    QCoreApplication::processEvents();

    // Nothing chosen: message 344.
    dialog.ChkPacientes->setChecked(false);
    // All three boxes are cleared explicitly, so the check does not depend on how the dialog
    // opens.
    dialog.ChkVisitas->setChecked(false);
    dialog.ChkCitasAgenda->setChecked(false);
    EXPECT_THROW(dialog.BtnProcesarClick(), Q11Error);

    dialog.ChkPacientes->setChecked(true);
    dialog.CbxPacientes->setCurrentIndex(4);
    // Refusing the confirmation deletes nothing.
    answer = 2;
    dialog.BtnProcesarClick();
    // The question already carries the count, so the records are counted before anything is
    // deleted. It is 1 because the recent patient is not included.
    EXPECT_TRUE(messages.last().contains(u"1 Pacientes"_s));
    EXPECT_FALSE(data().GetRecord(12000001).isEmpty());
    answer = 1;
    dialog.BtnProcesarClick();
    EXPECT_TRUE(data().GetRecord(12000001).isEmpty());
    // The recent patient survives the accepted run as well, which shows that the age limit is
    // applied and not just the type of record.
    EXPECT_FALSE(data().GetRecord(12000002).isEmpty());
    EXPECT_TRUE(dialog.UltimoInforme.startsWith(u"El número total registros eliminados es:\n1 Pacientes\n0 "_s));
    // The choices are kept for the next opening.
    dialog.hide();
    // Both defaults differ from the expected values, so a choice that was not saved fails the
    // check.
    EXPECT_TRUE(context->appIni().ReadBool(u"DlgLimpiar"_s, u"ChkPacientes"_s, false));
    EXPECT_EQ(context->appIni().ReadInteger(u"DlgLimpiar"_s, u"CbxPacientes"_s, -1), 4);
}

TEST_F(ExchangeWindowsTest, ActivityExportKeepsTheGridsOrder)
{
    for (int i = 0; i < 3; ++i) {
        QString reg;
        SetRegStr(reg, u"Session"_s, u"SES_TESTTEST"_s);
        SetRegStr(reg, u"Acción"_s, QString::number(2));
        // The names are out of alphabetical order while the dates rise, so sorting by name would
        // give a different sequence from sorting by date.
        SetRegStr(reg, u"Name"_s, QStringList{u"Carla"_s, u"Ana"_s, u"Bea"_s}.at(i));
        SetRegDate(reg, u"Fecha"_s, Day(2026, 5, 10 + i));
        context->facade().PostReg(QString::number(28000001 + i), reg);
    }
    TDlgGestionDeActividadDeUsuarios activity(*context);
    // The clock and the reference date are set before Init, which fills the grid; all three
    // records lie in the days just before them.
    activity.Ahora = [] { return Day(2026, 5, 14); };
    activity.FechaReferencia = Day(2026, 5, 13);
    activity.Init();
    ASSERT_NE(activity.BtnVrExportar, nullptr);
    ASSERT_EQ(activity.Dbg->rowCount(), 3);
    // The order the grid shows, whatever it is, is the order exported.
    QStringList shown;
    // The name has the same position in the grid and in an exported row, so one index serves both
    // readings.
    const int nameColumn = 2;
    for (int r = 0; r < activity.Dbg->rowCount(); ++r)
        shown << activity.Dbg->item(r, nameColumn)->text();
    QStringList exported;
    // Prepared before the click, which does not return while the export window is open. The list
    // is filled by reference and the index is copied.
    whenModalShows([&exported, nameColumn](QWidget* w) {
        auto* dialog = qobject_cast<TDlgExportar_Q11*>(w);
        // A cast to another kind of window gives null, so the test stops here before using it.
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->ModoIncrustado());
        for (const auto& row : dialog->Tabla().rows)
            exported << row.at(nameColumn).toString();
        SaveScreenshot(w, u"DlgExportar_Q11-activity"_s);
    });
    activity.BtnVrExportar->Click();
    EXPECT_EQ(exported, shown);
}

TEST_F(ExchangeWindowsTest, TemplatesKeepTheSelection)
{
    TDlgExportar_Q11 dialog(*context);
    const QString file = QDir(root.path()).filePath(u"Recursos/Peso.PEX_Q11"_s);
    // The same path is returned for saving, reading and deleting, and the mask is checked on each
    // call.
    dialog.ElegirPlantilla = [&file](const QString&, const QString& mask, tMenuPlantilla, QWidget*) {
        EXPECT_TRUE(mask.endsWith(u"Recursos/*.PEX_Q11"_s));
        return file;
    };
    // Both forms of the selection are filled by hand because this test does not go through the
    // field chooser.
    dialog.TxtCamposSeleccionados->setPlainText(u"Paciente.Nombre; BioImpedancia.Peso; "_s);
    dialog.TxtCamposSeleccionadosReales = u"Paciente.Nombre; BioImpedancia.Peso; "_s;
    // The button passed in decides the action: the same method saves, reads or deletes.
    dialog.BtnVrPlantillaClick(dialog.BtnVrPlantillaGuardar);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(BtnImaEnabled(*dialog.BtnVrPlantillaLeer));

    // Both are emptied, so what the next checks find can only come from the template file.
    dialog.TxtCamposSeleccionados->clear();
    dialog.TxtCamposSeleccionadosReales.clear();
    dialog.BtnVrPlantillaClick(dialog.BtnVrPlantillaLeer);
    EXPECT_EQ(dialog.TxtCamposSeleccionados->toPlainText(), u"Paciente.Nombre; BioImpedancia.Peso; "_s);
    EXPECT_EQ(dialog.TxtCamposSeleccionadosReales, u"Paciente.Nombre; BioImpedancia.Peso; "_s);

    // A deleted template is a file of zero bytes, no longer offered.
    dialog.BtnVrPlantillaClick(dialog.BtnVrPlantillaEliminar);
    EXPECT_EQ(QFileInfo(file).size(), 0);
    // The file still exists, so the buttons must go by its content: a template of zero bytes does
    // not count as one to read or delete.
    EXPECT_FALSE(BtnImaEnabled(*dialog.BtnVrPlantillaLeer));
    EXPECT_FALSE(BtnImaEnabled(*dialog.BtnVrPlantillaEliminar));
}

namespace {

// The field chooser the export offers, typed into as a user does: the filter
// keeps the point of "paciente.n", an empty match leaves the lists taking
// keys, and the first field offered moves by Enter and by a double click.
TEST_F(ExchangeWindowsTest, TheFieldChooserFiltersWithThePointAndMovesEveryField)
{
    TDlgExportar_Q11 dialog(*context);
    const QStringList offered{u"Paciente.Nombre"_s, u"Paciente.Apellidos"_s, u"BioImpedancia.Peso"_s};
    std::optional<QStringList> chosen;
    QStringList filters;
    // Registered before the chooser is opened further down, since that call does not return until
    // the chooser closes.
    WhenShown([&] {
        TDlgSelectCds* chooser = DlgSelectCds();
        DataSetGrid* right = chooser->DbgE;
        right->setFocus();
        const auto type = [&](const QString& text) {
            for (QChar c : text) {
                // For these characters Qt's key code equals the code of the upper-case letter: "p"
                // is sent as 0x50 with the text "p", and the point as 0x2E. The event needs both,
                // the code and the text.
                QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
                // sendEvent delivers the key at once, so the filter can be checked on the next
                // line without running the event loop.
                QApplication::sendEvent(right, &press);
            }
        };
        const auto key = [&](int k) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(right, &press);
        };
        type(u"paciente.n"_s);
        filters << chooser->Filtro();
        // "Paciente.Nombre" matches without regard to case; "Paciente.Apellidos" has an "a" after
        // the point, and "BioImpedancia.Peso" does not match at all.
        EXPECT_EQ(chooser->CdsE().recordCount(), 1);
        // No field holds "paciente.nx": the lists stay empty and Backspace still works.
        type(u"x"_s);
        EXPECT_EQ(chooser->CdsE().recordCount(), 0);
        key(Qt::Key_Backspace);
        // Backspace takes off the "x" alone, so the filter is recorded a second time with the same
        // text.
        filters << chooser->Filtro();
        EXPECT_EQ(chooser->CdsE().recordCount(), 1);
        // Enter moves "Paciente.Nombre", the first field offered.
        key(Qt::Key_Return);
        // With the first field moved, no field left matches "paciente.n". Delete comes before the
        // double click, which needs a row to act on.
        key(Qt::Key_Delete);
        EXPECT_EQ(chooser->CdsI().recordCount(), 1);
        // A double click moves another one.
        chooser->CdsE().first();
        const QModelIndex first = right->model()->index(0, 0);
        emit right->doubleClicked(first);
        EXPECT_EQ(chooser->CdsI().recordCount(), 2);
        // Accepts the choice and closes the chooser, so ElegirCampos can return its value.
        chooser->BtnOKClick();
    });
    chosen = dialog.ElegirCampos(offered, {});
    EXPECT_EQ(filters, (QStringList{u"paciente.n"_s, u"paciente.n"_s}));
    ASSERT_TRUE(chosen.has_value());
    ASSERT_EQ(chosen->size(), 2);
    // The field moved by Enter comes first. Which one the double click moved is left open, and the
    // size alone is checked.
    EXPECT_EQ(chosen->at(0), u"Paciente.Nombre"_s);
}

} // namespace

// The file proposed is named after what is exported, in the folder of the
// last export: a patient export after a cash-book export proposes no
// "caja.csv". "Abrir" where the desktop has no program for the file says
// so, naming it.
TEST_F(ExchangeWindowsTest, TheProposedNameFollowsWhatIsExportedAndAbrirSaysWhenNothingOpens)
{
    dataset::DataSet cash;
    cash.addFieldDef(u"Concepto"_s, dataset::FieldType::String, 40);
    cash.createDataSet();
    cash.append();
    cash.fieldByName(u"Concepto").setAsString(u"Consulta"_s);
    cash.post();
    QWidget window;
    window.setWindowTitle(u"Libro de Caja"_s);
    // The window owns the grid and is destroyed before the data set, which was declared earlier,
    // so the grid never outlives its data.
    auto* grid = new DataSetGrid(cash, {u"Concepto"_s}, &window);
    Q_UNUSED(grid);
    QStringList proposed;
    const QString folder = QDir(root.path()).filePath(u"Export"_s);
    QDir().mkpath(folder);
    {
        TDlgExportar_Q11 embedded(*context);
        embedded.SetModoIncrustado(window.findChild<DataSetGrid*>());
        embedded.PedirFichero = [&](const QString&, const QString& p, const QString&) {
            proposed << p;
            // Saving into "Export" makes it the folder of the last export, which the second dialog
            // has to propose.
            return QDir(folder).filePath(u"caja.csv"_s);
        };
        embedded.PreguntarQueHacer = [](const QString&) {};
        embedded.SetFormato(TDlgExportar_Q11::FormatoCSV);
        embedded.BtnCrearFicheroClick();
    }
    ASSERT_TRUE(data().PostRecord(12000001, u"|Nombre:Ana|Apellidos:Pérez|Sexo:2|"_s));
    TDlgExportar_Q11 patients(*context);
    patients.show();
    QElapsedTimer waited;
    waited.start();
    // The start timer adds the laboratory lines and reads the options.
    while (!patients.TxtListaCampos.contains(u"Valores.Fecha=Valores.Fecha"_s) && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(patients.TxtListaCampos.contains(u"Valores.Fecha=Valores.Fecha"_s));
    patients.ElegirCampos = [](const QStringList&, const QStringList&) -> std::optional<QStringList> {
        return QStringList{u"Paciente.Nombre"_s};
    };
    patients.BtnVrSeleccionarCamposClick();
    patients.SetFormato(TDlgExportar_Q11::FormatoCSV);
    const QString written = QDir(folder).filePath(u"pacientes.csv"_s);
    patients.PedirFichero = [&](const QString&, const QString& p, const QString&) {
        proposed << p;
        return written;
    };
    QStringList opened;
    // Plays a desktop without a program for the file: the path is recorded and false means that
    // nothing was opened. PreguntarQueHacer is not replaced here, so the real question is asked
    // and the hook answers it.
    fileoutputs::OpenFileSeam() = [&opened](const QString& f) {
        opened << f;
        return false;
    };
    answer = 1; // "Abrir"
    messages.clear();
    patients.BtnCrearFicheroClick();
    // The seam outlives the dialog and refers to a local list, so it is cleared before any
    // assertion can end the test.
    fileoutputs::OpenFileSeam() = {};
    // The first proposal takes the title of the grid's window and the program's folder; the second
    // takes "Pacientes" and the folder just used.
    EXPECT_EQ(proposed, (QStringList{QDir(root.path()).filePath(u"Libro de Caja.CSV"_s), QDir(folder).filePath(u"Pacientes.CSV"_s)}));
    EXPECT_EQ(opened, QStringList{written});
    ASSERT_FALSE(messages.isEmpty());
    // The path is shown to the user with the platform's separators, so it is converted before the
    // comparison.
    EXPECT_TRUE(messages.last().contains(QDir::toNativeSeparators(written))) << messages.join(u'\n').toStdString();
}
