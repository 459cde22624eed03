// The family diet tab of the diet report dialog on the demo diet: the
// patient's row, persons added and edited through the list's zones, the
// persons stored into the diet with one undo step, and the family factor
// scaling the shopping list of the run.

#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/CommandLine.h"
#include "core/ui/ProgressPanel.h"
#include "shell/CloudSyncService.h"
#include "shell/ModuleHooks.h"
#include "shell/StartupModules.h"
#include "uikit/ui/UnitDlgValor.h"
#include "core/ui/PaintedButton.h"
#include "uikit/ui/PaintedImageButton.h"
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/ui/UnitDlgEmail.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFile>
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/DietFile.h"
#include "diet/ui/DietWindowView.h"
#include "platform/dataset/DataSet.h"
#include "shell/ModuleHooks.h"
#include "reports/DietReportRun.h"
#include "reports/FamilyDiet.h"
#include "reports/ui/FamilyPanel.h"
#include "platform/report/PdfExport.h"
#include "reports/ui/UnitDlgImprimirDieta.h"
#include "support/DemoDietFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QProcess>
#include <QtTest/QTest>
#include <QTemporaryDir>

using namespace dietreport;

namespace {

class DlgImprimirDietaFamiliaTest : public DemoDietFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoDietFixture::SetUp());
        dialog = std::make_unique<TDlgImprimirDieta>(*context);
        dialog->SetVentana(window);
        dialog->kCal = 1750;
        Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 1; };
    }
    void TearDown() override
    {
        dialog.reset();
        DemoDietFixture::TearDown();
    }
    // Adds a person with the given values through the list's zones.
    void addPerson(const QString& name, int sexItem, int peso, int edad, int altura, int actividad)
    {
        TFamilyPanel& fp = *dialog->FpFam;
        fp.ClickZona(ZonaAnyadir);
        const int row = int(fp.Fam.size());
        fp.pedirTexto = [name](const QString&, const QString&, QString& t) {
            t = name;
            return true;
        };
        fp.ClickZona(ZonaFam(ZonaNombre, row));
        fp.elegirMenu = [sexItem](const QString&) { return sexItem; };
        fp.ClickZona(ZonaFam(ZonaSexo, row));
        for (auto [col, v] : {std::pair{ZonaPeso, peso}, {ZonaEdad, edad}, {ZonaAltura, altura}}) {
            fp.pedirValor = [v = v](int, int, int& out, const QString&, const QString&) {
                out = v;
                return true;
            };
            fp.ClickZona(ZonaFam(col, row));
        }
        fp.elegirMenu = [actividad](const QString&) { return actividad; };
        fp.ClickZona(ZonaFam(ZonaActividad, row));
    }
    double shoppingGrams()
    {
        DietReportInputs in = dialog->Entradas();
        DietReportRun run(in);
        run.Construir();
        dataset::DataSet& cds = run.layout().CdsCompra;
        cds.emptyDataSet();
        in.calcularListaCompra(cds);
        double total = 0;
        for (cds.first(); !cds.eof(); cds.next())
            total += cds.fieldByName(u"Gramos").asFloat();
        return total;
    }

    std::unique_ptr<TDlgImprimirDieta> dialog;
};

} // namespace

// The patient's own row, rebuilt at every showing, changes nothing in the
// diet (an output stores the family each time); a person added beside the
// patient is a change, with its undo step, stored once.
TEST_F(DlgImprimirDietaFamiliaTest, OnlyPersonsBesideThePatientChangeTheDiet)
{
    ASSERT_TRUE(window->Modulo()->Dieta.Familia.isEmpty());
    dialog->FormShow();
    ASSERT_EQ(dialog->FpFam->Fam.size(), 1u);
    EXPECT_EQ(dialog->FpFam->Fam[0].nombre, "Titular");
    EXPECT_TRUE(dialog->FpFam->RectDeZona(ZonaFam(ZonaEliminar, 1)).isEmpty()) << "the patient cannot be deleted";
    EXPECT_FALSE(dialog->FpFam->RectDeZona(ZonaAnyadir).isEmpty());
    window->Documento().saveEnabled = false;
    dialog->GuardarOpciones();
    EXPECT_TRUE(window->Modulo()->Dieta.Familia.isEmpty());
    EXPECT_FALSE(window->Documento().saveEnabled);
    EXPECT_FALSE(window->EditUndoUpdate());

    addPerson(QStringLiteral("Ana"), 2, 55, 12, 150, 3);
    dialog->GuardarOpciones();
    EXPECT_TRUE(window->Modulo()->Dieta.Familia.startsWith("Titular,"));
    EXPECT_TRUE(window->Modulo()->Dieta.Familia.contains("Ana,M,12,150,3,55,"));
    EXPECT_TRUE(window->Documento().saveEnabled);
    EXPECT_TRUE(window->EditUndoUpdate());
    // Reopened and closed unchanged: no further step.
    window->Documento().saveEnabled = false;
    dialog->FormShow();
    dialog->GuardarOpciones();
    EXPECT_FALSE(window->Documento().saveEnabled);
}

TEST_F(DlgImprimirDietaFamiliaTest, PersonsEditedThroughTheZonesScaleTheShoppingList)
{
    dialog->FormShow();
    const double alone = shoppingGrams();
    ASSERT_GT(alone, 0);
    addPerson(QStringLiteral("Pedro, hijo"), 1, 70, 40, 178, 2);
    addPerson(QStringLiteral("Ana"), 2, 55, 12, 150, 3);
    TFamilyPanel& fp = *dialog->FpFam;
    ASSERT_EQ(fp.Fam.size(), 3u);
    EXPECT_EQ(fp.Fam[1].nombre, "Pedro, hijo");
    EXPECT_EQ(fp.Fam[1].sexo, "H");
    EXPECT_EQ(fp.Fam[2].sexo, "M");
    EXPECT_EQ(fp.Fam[2].actividad, 3);
    EXPECT_GT(fp.Fam[1].consumo, 1500);
    double sum = 0;
    for (const PersonaFamilia& p : fp.Fam)
        sum += p.consumo;
    EXPECT_DOUBLE_EQ(dialog->kCalTotal, sum);
    EXPECT_DOUBLE_EQ(dialog->FactorFamilia, sum / 1750);
    EXPECT_NEAR(shoppingGrams(), alone * dialog->FactorFamilia, alone * 1e-9);

    // An empty name is refused and the row keeps its name.
    QString told;
    fp.error = [&told](const QString& t) { told = t; };
    fp.pedirTexto = [](const QString&, const QString&, QString& t) {
        t = QStringLiteral("  ");
        return true;
    };
    fp.ClickZona(ZonaFam(ZonaNombre, 2));
    EXPECT_EQ(told, "Error. No puede estar en blanco.");
    EXPECT_EQ(fp.Fam[1].nombre, "Pedro, hijo");

    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->BtnVrTabClick(4);
    EXPECT_TRUE(dialog->FpFam->isVisible());
    SaveScreenshot(dialog.get(), QStringLiteral("DlgImprimirDieta_DietaFamiliar-persons-edited"));
    // The column titles stand on a light navy band.
    const QColor band = dialog->FpFam->grab().toImage().pixelColor(10, 2);
    EXPECT_GT(band.blue(), band.red()) << band.name().toStdString();
    EXPECT_EQ(band.red(), band.green()) << band.name().toStdString();

    // Stored with the comma escaped, read back the same at the next show.
    dialog->GuardarOpciones();
    EXPECT_TRUE(window->Modulo()->Dieta.Familia.contains("Pedro<44> hijo,H,40,178,2,70,"));
    dialog->FormShow();
    ASSERT_EQ(dialog->FpFam->Fam.size(), 3u);
    EXPECT_EQ(dialog->FpFam->Fam[1].nombre, "Pedro, hijo");

    // Deleting row 2 renumbers the rows: the last delete zone is now 7002.
    dialog->FpFam->ClickZona(ZonaFam(ZonaEliminar, 2));
    ASSERT_EQ(dialog->FpFam->Fam.size(), 2u);
    EXPECT_EQ(dialog->FpFam->Fam[1].nombre, "Ana");
    EXPECT_FALSE(dialog->FpFam->RectDeZona(ZonaFam(ZonaEliminar, 2)).isEmpty());
    EXPECT_TRUE(dialog->FpFam->RectDeZona(ZonaFam(ZonaEliminar, 3)).isEmpty());
}

// The technical sheet and the family's shopping list in a real PDF.
TEST_F(DlgImprimirDietaFamiliaTest, TechnicalSheetAndShoppingListInThePdf)
{
    dialog->FormShow();
    addPerson(QStringLiteral("Pedro"), 1, 70, 40, 178, 2);
    for (CheckItem& k : dialog->choices.kinds)
        k.checked = false;
    dialog->choices.kinds[KindFicha].checked = true;
    dialog->choices.kinds[KindCompra].checked = true;
    const QString file = QDir(root.path()).filePath(QStringLiteral("ficha.pdf"));
    dialog->pedirFicheroPdf = [file](const QString&) { return file; };
    dialog->abrirFichero = [](const QString&) {};
    ASSERT_TRUE(dialog->BtnAClick(dialog->BtnVrPDF));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Banco de Datos:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Exclusiones Realizadas:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Condiciones:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Valores Bromatológicos (Media Diaria):"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Lista de la Compra"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ingesta Total por Familias:"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("<b>")));
}

// The exclusions form of the demo bank from the dialog: the patient's name,
// the session's centre for a header left at its default, typologies and ingredients.
TEST_F(DlgImprimirDietaFamiliaTest, ExclusionsFormOfTheDemoBank)
{
    dialog->FormShow();
    std::function<report::PreparedReport()> shown;
    dialog->mostrarVistaPrevia = [&shown](const std::function<report::PreparedReport()>& build) { shown = build; };
    dialog->MostrarFormularioExclusiones();
    ASSERT_TRUE(shown);
    const QString file = QDir(root.path()).filePath(QStringLiteral("exclusiones.pdf"));
    report::writePdf(shown(), file);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("LUCÍA - "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Instrucciones:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ingredientes"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("<b>")));
}

// The web diet by e-mail for a patient without address: the selection
// checked, the file written (CR LF, "Final=Final" last), the address asked
// for and stored, and the message carrying the link.
TEST_F(DlgImprimirDietaFamiliaTest, WebDietByEmail)
{
    ASSERT_TRUE(context->facade().PostReg(DemoData::PatientId, QStringLiteral("|Nombre:Lucía|Apellidos:Gil|")));
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, false));
    context->settings().Live().Instalacion.PortalWeb = QStringLiteral("portal.example.org");
    context->settings().Live().OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks = false;
    dialog->FormShow();
    dialog->setProperty("testing", true);
    for (CheckItem& k : dialog->choices.kinds)
        k.checked = false;
    dialog->choices.kinds[KindMenuConFotos].checked = true;
    QStringList told;
    Hooks().messageDlgChoice = [&told](const QString&, const QString& text, const QString&, int, bool) {
        told << text;
        return 1;
    };
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraEmail);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("Los informes Menú Colectividades")) << told[0].toStdString();
    EXPECT_TRUE(dialog->UltimoFicheroWeb().isEmpty());

    dialog->choices.kinds[KindMenuDiario].checked = true;
    int syncs = 0;
    dialog->sincronizar = [&syncs] { ++syncs; };
    dialog->pedirTexto = [](const QString&, const QString& question, QString& text) {
        EXPECT_TRUE(question.endsWith("\"Lucía Gil\"")) << question.toStdString();
        text = QStringLiteral(" lucia@example.org ");
        return true;
    };
    QString to, subject, body;
    dialog->mostrarEmail = [&](TDlgEmail& email) {
        to = email.TxtDestinatario->text();
        subject = email.TxtAsunto->text();
        body = email.TxtCuerpo->toPlainText();
    };
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraEmail);
    EXPECT_EQ(syncs, 1);
    ASSERT_FALSE(dialog->UltimoFicheroWeb().isEmpty());
    QFile file(QDir(root.path()).filePath(QString(dialog->UltimoFicheroWeb()).replace(u'\\', u'/')));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("\r\nNumeroDias=7\r\n")) << bytes.left(200).toStdString();
    EXPECT_TRUE(bytes.endsWith("\r\nFinal=Final\r\n"));
    EXPECT_FALSE(bytes.contains("\n\n"));
    EXPECT_EQ(to, "lucia@example.org");
    EXPECT_EQ(subject, "Nueva Dieta.");
    EXPECT_TRUE(body.startsWith("Esta es su dieta personalizada: http://portal.example.org:9004/?VM=")) << body.toStdString();
    EXPECT_TRUE(body.endsWith(".END"));
    EXPECT_EQ(GetRegStr(context->facade().GetReg(DemoData::PatientId), "Email"), "lucia@example.org");
    const QString webLogo = QDir(root.path()).filePath(QStringLiteral("Menzora/Logo.jpg"));
    EXPECT_FALSE(QFileInfo::exists(webLogo)) << "no logo shown";

    // A logo shown (a PNG picture under the logo's name) goes to the portal as a JPEG with the logo's age.
    dialog->elegirLogo = [](const QString&, const QString& file) {
        QImage image(60, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QDir().mkpath(QFileInfo(file).path());
        return image.save(file, "PNG");
    };
    dialog->BtnVrBuscarLogotipoClick();
    ASSERT_TRUE(BtnChkIsOn(*dialog->BtnChkUsarLogotipo));
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraEmail);
    QFile copy(webLogo);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().startsWith("\xFF\xD8\xFF"));
    copy.close();
    const QFileInfo logo(QDir(root.path()).filePath(QStringLiteral("Recursos/") + dialog->PrefijoIdVinculado + "LogoDietas.JPG"));
    EXPECT_EQ(QFileInfo(webLogo).lastModified().toSecsSinceEpoch(), logo.lastModified().toSecsSinceEpoch());
}

namespace {

// The synchronisation window as the web diet opens it: it notes what the
// wait panel shows, then ends its pass, fails it, or keeps it running until
// asked to stop.
class FakeSyncDialog : public SyncDialogHook
{
public:
    enum class Pass { Ends, Fails, Hangs };
    Pass pass = Pass::Ends;
    int opened = 0;
    bool startAndClose = false;
    bool stopAsked = false;
    QString panel;
    void open(bool start, bool, QWidget*) override
    {
        ++opened;
        startAndClose = start;
        panel = WaitPanel.Form && WaitPanel.Form->isVisible() ? WaitPanel.Label->text() : QString();
        if (pass == Pass::Hangs) {
            QEventLoop loop;
            m_loop = &loop;
            loop.exec();
            m_loop = nullptr;
        }
        if (onPassEnded)
            onPassEnded(pass == Pass::Ends, false);
    }
    void stopPass() override
    {
        stopAsked = true;
        if (m_loop)
            m_loop->quit();
    }

private:
    QEventLoop* m_loop = nullptr;
};

// The synchronisation service without its window: a background pass that
// runs for `runsMs` (forever when negative).
class FakeCloudSync : public CloudSyncService
{
public:
    int runsMs = 200;
    int requested = 0;
    bool running = false;
    bool requestProbe(TDateTime) override { return false; }
    bool probeRunning() const override { return false; }
    int aBajar() const override { return 0; }
    bool ultimoFueOk() const override { return true; }
    bool requestBackgroundPass(qint64) override
    {
        ++requested;
        running = true;
        if (runsMs >= 0)
            QTimer::singleShot(runsMs, [this] { running = false; });
        return true;
    }
    bool backgroundRunning() const override { return running; }
    qint64 takeIdRegistroConCambios(qint64) override { return 0; }
    bool requestManualPass(bool) override { return false; }
    bool manualRunning() const override { return false; }
    void setBackgroundPaused(bool) override {}
    bool backgroundPaused() const override { return false; }
    bool syncInProgress() const override { return running; }
    TDateTime lastSyncTime() override { return 0; }
    int localChangesSince(TDateTime) override { return 0; }
};

// The data folder's files, noting what the wait panel shows when the web
// diet file is written.
class NotingFiles : public DataFolderFilesHook
{
public:
    explicit NotingFiles(DataFolderFilesHook& real) : m_real(real) {}
    QString panel;
    QString hacerDir(const QString& mask, bool excluir0Bytes) override { return m_real.hacerDir(mask, excluir0Bytes); }
    bool fileExists(const QString& path, bool excluir0Bytes) override { return m_real.fileExists(path, excluir0Bytes); }
    bool deleteFile(const QString& path) override { return m_real.deleteFile(path); }
    TDateTime fileDate(const QString& path) override { return m_real.fileDate(path); }
    bool cargaFicheroBytes(const QString& path, QByteArray& bytes) override { return m_real.cargaFicheroBytes(path, bytes); }
    void grabaFicheroBytes(const QString& path, const QByteArray& bytes) override
    {
        panel = WaitPanel.Form && WaitPanel.Form->isVisible() ? WaitPanel.Label->text() : QString();
        m_real.grabaFicheroBytes(path, bytes);
    }

private:
    DataFolderFilesHook& m_real;
};

class WebDietPublication : public DlgImprimirDietaFamiliaTest
{
protected:
    void SetUp() override
    {
        DlgImprimirDietaFamiliaTest::SetUp();
        ASSERT_TRUE(context->facade().PostReg(DemoData::PatientId,
                                              QStringLiteral("|Nombre:Lucía|Apellidos:Gil|Email:lucia@example.org|")));
        ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, false));
        context->settings().Live().Instalacion.PortalWeb = QStringLiteral("portal.example.org");
        context->settings().Live().OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks = false;
        dialog->FormShow();
        dialog->setProperty("testing", true);
        for (CheckItem& k : dialog->choices.kinds)
            k.checked = false;
        dialog->choices.kinds[KindMenuDiario].checked = true;
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            told << text;
            return 1;
        };
        dialog->mostrarEmail = [this](TDlgEmail& email) { body = email.TxtCuerpo->toPlainText(); };
        hooks.syncDialog = context->moduleHooks().syncDialog;
        hooks.cloudSync = context->moduleHooks().cloudSync;
        hooks.dataFolderFiles = context->moduleHooks().dataFolderFiles;
    }
    void TearDown() override
    {
        context->moduleHooks().syncDialog = hooks.syncDialog;
        context->moduleHooks().cloudSync = hooks.cloudSync;
        context->moduleHooks().dataFolderFiles = hooks.dataFolderFiles;
        DlgImprimirDietaFamiliaTest::TearDown();
    }
    QByteArray written() const
    {
        QFile file(QDir(root.path()).filePath(QString(dialog->UltimoFicheroWeb()).replace(u'\\', u'/')));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList told;
    QString body;
    struct
    {
        SyncDialogHook* syncDialog = nullptr;
        CloudSyncService* cloudSync = nullptr;
        DataFolderFilesHook* dataFolderFiles = nullptr;
    } hooks;
};

} // namespace

// The file is written behind the wait panel ("Grabando fichero Menzora..."),
// then the synchronisation window runs, starting by itself and closing when
// done, behind "Data Sincro..."; whoever listened to the window's end still
// hears it. The e-mail follows; the file's title is the cover's title.
TEST_F(WebDietPublication, WaitsForTheSynchronisationWindow)
{
    FakeSyncDialog sync;
    int listened = 0;
    sync.onPassEnded = [&listened](bool, bool) { ++listened; };
    NotingFiles files(*hooks.dataFolderFiles);
    context->moduleHooks().syncDialog = &sync;
    context->moduleHooks().dataFolderFiles = &files;
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraEmail);
    EXPECT_EQ(files.panel, "Grabando fichero Menzora...");
    EXPECT_EQ(sync.opened, 1);
    EXPECT_TRUE(sync.startAndClose);
    EXPECT_EQ(sync.panel, "Data Sincro...");
    EXPECT_EQ(listened, 1);
    ASSERT_TRUE(sync.onPassEnded);
    sync.onPassEnded(true, false);
    EXPECT_EQ(listened, 2) << "the earlier listener is put back";
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("http://portal.example.org:9004/?VM="))) << body.toStdString();
    EXPECT_FALSE(WaitPanel.Form && WaitPanel.Form->isVisible());
    const QByteArray bytes = written();
    EXPECT_TRUE(bytes.startsWith("Titulo=" + dialog->portada.lineas[7].toLatin1() + "\r\n")) << bytes.left(120).toStdString();
    EXPECT_FALSE(dialog->portada.lineas[7].isEmpty());

    // A cover title left empty: the report's own title.
    dialog->portada.lineas[7].clear();
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraEmail);
    EXPECT_TRUE(written().startsWith("Titulo=Informe de Dieta Personalizado\r\nFechaInicio=")) << written().left(120).toStdString();
}

// A pass that does not end in time is stopped; the user is told that the
// diet goes to the server at the next synchronisation, and the link is sent.
// A failed pass says so too.
TEST_F(WebDietPublication, APassThatDoesNotEndInTimeIsStoppedAndTold)
{
    FakeSyncDialog sync;
    sync.pass = FakeSyncDialog::Pass::Hangs;
    context->moduleHooks().syncDialog = &sync;
    dialog->esperaSincroMs = 300;
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraEmail);
    EXPECT_TRUE(sync.stopAsked);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("La sincronización no terminó en 1 segundos.")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("próxima sincronización"));
    EXPECT_FALSE(body.isEmpty());
    EXPECT_TRUE(written().endsWith("Final=Final\r\n"));

    told.clear();
    sync.pass = FakeSyncDialog::Pass::Fails;
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraEmail);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("La sincronización no se completó.")) << told[0].toStdString();
}

// Without the synchronisation window: one background pass, waited for
// behind the wait panel, with the same time limit.
TEST_F(WebDietPublication, WithoutTheWindowWaitsForOneBackgroundPass)
{
    FakeCloudSync service;
    context->moduleHooks().syncDialog = nullptr;
    context->moduleHooks().cloudSync = &service;
    bool runningAtEmail = true;
    dialog->mostrarEmail = [&](TDlgEmail&) { runningAtEmail = service.running; };
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraEmail);
    EXPECT_EQ(service.requested, 1);
    EXPECT_FALSE(runningAtEmail) << "the e-mail waits for the pass";
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();

    service.runsMs = -1;
    dialog->esperaSincroMs = 300;
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraEmail);
    EXPECT_EQ(service.requested, 2);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("La sincronización no terminó en")) << told[0].toStdString();
}

// Under "Debug" the WhatsApp button opens the link itself in the browser.
TEST_F(WebDietPublication, DebugOpensTheLinkInTheBrowser)
{
    FakeSyncDialog sync;
    context->moduleHooks().syncDialog = &sync;
    QString opened, whatsApp;
    dialog->abrirEnNavegador = [&opened](const QString& link) { opened = link; };
    dialog->abrirWhatsApp = [&whatsApp](const QString&, const QString& text) { whatsApp = text; };
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraWhatsApp);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(whatsApp.contains("http://portal.example.org:9004/?VM="));

    whatsApp.clear();
    tMyCommandLine& options = MyCommandLine();
    options.InicializaTRV();
    options.Elementos.append({QStringLiteral("Debug"), true});
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraWhatsApp);
    options.Elementos.removeLast();
    EXPECT_TRUE(opened.startsWith("http://portal.example.org:9004/?VM=")) << opened.toStdString();
    EXPECT_TRUE(opened.endsWith(".END"));
    EXPECT_TRUE(whatsApp.isEmpty());
}

// A new person under "Debug" gets five random capitals after "Nuevo"; the
// value dialog opens over the list, not at the mouse.
TEST_F(DlgImprimirDietaFamiliaTest, NewPersonNamesAndValueDialogPlacement)
{
    dialog->FormShow();
    TFamilyPanel& fp = *dialog->FpFam;
    fp.depuracion = false;
    fp.ClickZona(ZonaAnyadir);
    EXPECT_EQ(fp.Fam.back().nombre, "Nuevo");
    fp.depuracion = true;
    fp.ClickZona(ZonaAnyadir);
    fp.ClickZona(ZonaAnyadir);
    const QRegularExpression debugName(QStringLiteral("^Nuevo [A-Z]{5}$"));
    EXPECT_TRUE(debugName.match(fp.Fam[fp.Fam.size() - 2].nombre).hasMatch()) << fp.Fam[fp.Fam.size() - 2].nombre.toStdString();
    EXPECT_TRUE(debugName.match(fp.Fam.back().nombre).hasMatch());

    // The real value dialog, with the pointer far from the list.
    QWidget host;
    host.setGeometry(0, 0, 420, 330);
    TFamilyPanel list(&host);
    list.setGeometry(0, 0, 420, 330);
    list.Fam = fp.Fam;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCursor::setPos(790, 590);
    ASSERT_EQ(QCursor::pos(), QPoint(790, 590));
    QRect placed;
    QTimer::singleShot(50, [&placed] {
        placed = DlgValor()->frameGeometry();
        DlgValor()->reject();
    });
    list.ClickZona(ZonaFam(ZonaPeso, 2));
    const QRect area(list.mapToGlobal(QPoint(0, 0)), list.size());
    EXPECT_TRUE(area.contains(placed.center())) << placed.center().x() << "," << placed.center().y();
}

// The program's own synchronisation window on an installation without a
// cloud account: it opens by itself, its pass fails and it closes; the
// publication says the diet is still to be sent and sends the link.
TEST_F(WebDietPublication, TheProgramsSynchronisationWindowWithoutAccount)
{
    ASSERT_NE(context->moduleHooks().syncDialog, nullptr);
    dialog->esperaSincroMs = 60000;
    QStringList titles;
    Hooks().messageDlgChoice = [&](const QString& title, const QString& text, const QString&, int, bool) {
        titles << title;
        told << text;
        return 1;
    };
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraEmail);
    ASSERT_EQ(titles.size(), 2) << told.join(u'\n').toStdString();
    EXPECT_EQ(titles[0], "Error in Synchro");
    EXPECT_TRUE(told[1].startsWith("La sincronización no se completó.")) << told[1].toStdString();
    EXPECT_FALSE(body.isEmpty());
    EXPECT_FALSE(QApplication::activeModalWidget());
}

// A run stopped by the report's own checks (advice sheets chosen but none
// switched on) ends the publication: no file, no synchronisation, no message.
TEST_F(WebDietPublication, ARunStoppedByItsChecksWritesNothing)
{
    FakeSyncDialog sync;
    context->moduleHooks().syncDialog = &sync;
    dialog->choices.kinds[KindPremisas].checked = true;
    for (PaintedImageButton* b : dialog->BtnChkPremisa)
        SetBtnChk(*b, false);
    dialog->BtnVrMenzoraClick(dialog->BtnVrMenzoraEmail);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], "No hay Hojas de Consejos seleccionadas");
    EXPECT_TRUE(dialog->UltimoFicheroWeb().isEmpty());
    EXPECT_EQ(sync.opened, 0);
    EXPECT_TRUE(body.isEmpty());
    EXPECT_FALSE(dialog->HacerMenzora);
}
